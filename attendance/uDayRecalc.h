#pragma once

#include "uCompanyRules.h"
#include "uEngineState.h"
#include "uEventCoding.h"
#include "uOvertime.h"
#include "uWorkTimeChecks.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class Database;
class TLogFile;

// The day recalculation: which day each event counts for, the day row's first-in, last-out,
// paid, holiday and basic minutes, the day's overtime by scheme or by pay codes with the
// events re-coded to match, and the working-time checks. The rules are plain functions over
// the day's events; RecalcEmployeeDay reads an employee's events, runs them and writes the
// day row and the events in one transaction through the change log.
namespace attendance {

// Events with no real-event date, clocked after day - 6, count for their clocking date.
void FixShiftEventDates(QList<TaEvent> &events, const QDate &day);
// The night-shift rule: when the first event clocked on `day` (in order of start) starts at
// 00:00, it and every following one that starts at most 90 minutes after the one before
// ended count for the day before.
void AttachOvernightEvents(QList<TaEvent> &events, const QDate &day);

// First in and last out with the gap rule ([Mingap] Minutes, default 240): without a longer
// gap the start and end of the last event; with one the start of the first event after the
// first long gap and the end of the event before it. A first start of 00:00 ends at 0.
struct ClockSpan
{
    int start = 0;
    int end = 0;
};
ClockSpan DayClockSpan(const QList<TaEvent> &events, int gapMinutes);

// The day row's values.
struct DayRow
{
    int start = 0;      // TSTART, minutes (1440: 24:00)
    int end = 0;        // TEND
    int actual = 0;     // IACTUALHOURS: paid minutes
    double hours = 0;   // IHOURS: basic minutes
    int holiday = 0;    // IHOLIDAY
    double morning = 0, band1 = 0, band2 = 0, band3 = 0; // NMORNINGOT, NOT1..3
};

// What a day's recalculation needs besides its events.
struct DayInput
{
    QDate day;
    std::optional<OvertimeScheme> scheme; // the employee's scheme row, none when it has none
    bool usesScheme = true;               // the week row's LUSESCHEME
    int templateStart = 0, templateEnd = 0, expected = 0; // the week template's day
    QString basicPayCode;                 // the employee's basic pay code
    bool noCombine = false;               // [WorkServ] NoCombine
    bool checkWorkingTime = false;        // [Dravolt] CheckWTCalcs
    int gapMinutes = 240;                 // [Mingap] Minutes
    int previousDayEnd = 0;               // PreviousDayLastEnd of the day before
    QList<CompanyRule> companyRules;      // the scheme's company rules for the day (RulesForDay)
};

struct DayResult
{
    DayRow row;
    QList<TaEvent> events; // the day's events as re-coded (splits carry new keys)
    QList<WorkTimeFinding> findings;
    QList<CompanyException> companyExceptions;
};

// Stages 2 to 4 of the day over its events (those whose real-event date is the day, in
// clocking order): the day row, then the overtime by the day or target scheme with the
// events' re-coding, or (without a scheme in use) the bands from the events' pay codes, and
// the working-time checks when switched on, the company work-time rules (whose overrides
// re-code the events before the day's bands are taken from their pay codes). A week scheme leaves the bands to the week. An
// empty or unknown scheme, or one switched off, gives the day no overtime.
DayResult RecalcDay(const DayInput &input, const QList<TaEvent> &events, const NewEventKey &newKey);

// Recalculates the employee's day on the employee database: dates the events of the day and
// the night shift run into it, recomputes the day's ttplWeek row and its TempHrs events and
// writes them all in one transaction through the change log (a failure changes nothing and
// is raised), and returns the working-time findings. The day's "Work Time" (when the checks
// run) and "Company Work Time" exception rows are replaced in the same transaction. The scheme (toverTme), pay codes
// (tpaycode) and template times are read from the program's system databases. Nothing is
// done without a day row for the day.
QList<WorkTimeFinding> RecalcEmployeeDay(TLogFile &log, Database &employee, const QString &staffNo, const QDate &day);

// The recalculation as the day details screen runs it: nothing is raised; a failure is
// recorded as the engine's action item (step 2003) and returned with the run's other failures.
struct DayRecalcOutcome
{
    QList<WorkTimeFinding> findings;
    QList<EngineFailure> failures;
};
DayRecalcOutcome RunDayRecalculation(TLogFile &log, Database &employee, const QString &staffNo, const QDate &day);

} // namespace attendance
