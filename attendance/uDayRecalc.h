#pragma once

#include "uCompanyRules.h"
#include "uEngineState.h"
#include "uEventCoding.h"
#include "uOvertime.h"
#include "uWorkTimeChecks.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Database;
class TLogFile;
class TdmEmpDts;

// The day recalculation: which day each event counts for, the day row's first-in, last-out,
// paid, holiday and basic minutes, the day's overtime by scheme or by pay codes with the
// events re-coded to match, and the working-time checks. The rules are plain functions over
// the day's events; RecalcEmployeeDay reads an employee's rows, runs them and writes the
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

// The checks and company rules of one day, which the recalculation also runs on the day
// after (its events may have changed day, and its rest rule looks at the day before).
struct DayChecks
{
    QDate day;
    QList<TaEvent> events;          // the following day's events (those counting for it), in clocking order
    QList<WorkTimeEvent> arrears;   // the day's arrears rows (LARREARS true), checked with its events
    int previousDayEnd = 0;         // PreviousDayLastEnd of the day before
    int templateStart = 0, templateEnd = 0; // the day's week template
    QList<CompanyRule> companyRules; // the scheme's company rules for the day (RulesForDay)
};
struct DayChecksResult
{
    QList<TaEvent> events; // as the overrides left them
    QList<WorkTimeFinding> findings;
    QList<CompanyException> companyExceptions;
};

// The working-time checks (when switched on; events and arrears together) and the company
// rules (unless the day details screen runs them itself) over a day's events, which the
// rules' overrides may re-code.
DayChecksResult CheckDay(const DayChecks &day, const QList<TaEvent> &events, bool checkWorkingTime, bool companyRules,
                         const NewEventKey &newKey);

// The stages a day's recalculation passes through, reported as it reaches each so that a
// progress display can follow: the day row, the overtime by scheme (only for a day with
// events), the events' pay codes, then the checks, company rules and week totals.
enum class DayStage
{
    DayRow,
    Overtime,
    Events,
    Exceptions,
};
using DayProgress = std::function<void(DayStage)>;

// What a day's recalculation needs besides its events.
struct DayInput
{
    QDate day;
    std::optional<OvertimeScheme> scheme; // the employee's scheme row, none when it has none
    // The scheme whose pay codes give the day's bands, when not `scheme`: on a company
    // holiday whose holiday scheme is missing or switched off, the employee's own.
    std::optional<OvertimeScheme> payCodeScheme;
    bool usesScheme = true;               // the week row's LUSESCHEME
    int templateStart = 0, templateEnd = 0, expected = 0; // the week template's day
    QString basicPayCode;                 // the employee's basic pay code
    bool noCombine = false;               // [WorkServ] NoCombine
    bool checkWorkingTime = false;        // [Dravolt] CheckWTCalcs
    int gapMinutes = 240;                 // [Mingap] Minutes
    int previousDayEnd = 0;               // PreviousDayLastEnd of the day before
    QList<CompanyRule> companyRules;      // the scheme's company rules for the day (RulesForDay)
    QList<WorkTimeEvent> arrears;         // the day's arrears rows (LARREARS true)
    bool templateKnown = true;            // the week template has a row for the day
    bool overtimeByScreen = false;        // OvertimeDoneByScreen: no scheme overtime, no company rules
    bool bypassCalcDay = false;           // [Dravolt] BypassCalcDay: no final pay-code step for the day
    std::optional<DayChecks> following;   // the day after: its checks and company rules run too
    DayProgress progress;                 // told of each stage as the run reaches it (may be empty)
};

struct DayResult
{
    DayRow row;
    QList<TaEvent> events; // the day's events as re-coded (splits carry new keys)
    QList<WorkTimeFinding> findings;
    QList<CompanyException> companyExceptions;
    std::optional<DayChecksResult> following; // the day after's rows and events
};

// Stages 2 to 4 of the day over its events (those whose real-event date is the day, in
// clocking order): the day row, then the overtime by the day or target scheme with the
// events' re-coding, or (without a scheme in use) the bands from the events' pay codes, and
// the working-time checks when switched on, the company work-time rules (whose overrides
// re-code the events before the day's bands are taken from their pay codes), then the same
// checks and rules for the following day. A week scheme leaves the bands to the week. An
// empty or unknown scheme, or one switched off, gives the day no overtime. Each step that
// fails is recorded under its number (2004 to 2013) and leaves the events as they were
// before it; the run goes on as the step's failure says.
DayResult RecalcDay(const DayInput &input, const QList<TaEvent> &events, const NewEventKey &newKey);

// Recalculates the employee's day on the employee database: dates the events of the day and
// the night shift run into it, recomputes the day's ttplWeek row and its TempHrs events and
// writes them all in one transaction through the change log (a failure changes nothing and
// is raised as EngineStageError: 2002 while the events are read and dated, 2003 after), and
// returns the working-time findings. The "Work Time" (when the checks run) and "Company Work
// Time" exception rows of the day and of the day after are replaced in the same transaction,
// and the day after's events as its override rules leave them. The scheme (toverTme), pay
// codes (tpaycode) and template times are read from the program's system databases. Nothing
// is done without a day row for the day.
// `progress` is told of each stage as the run reaches it.
QList<WorkTimeFinding> RecalcEmployeeDay(TLogFile &log, Database &employee, const QString &staffNo, const QDate &day,
                                         const DayProgress &progress = {});

// The recalculation as the day details screen runs it: nothing is raised; a failure is
// recorded as the engine's action item (step 2003) and returned with the run's other failures.
struct DayRecalcOutcome
{
    QList<WorkTimeFinding> findings;
    QList<EngineFailure> failures;
};
DayRecalcOutcome RunDayRecalculation(TLogFile &log, Database &employee, const QString &staffNo, const QDate &day,
                                     const DayProgress &progress = {});

// The recalculation of many employees' days, each as RecalcEmployeeDay does it, a week of
// days at a time, employee by employee and day by day from `first` to `last`, in one
// transaction through the change log (the same rows and lines as a day at a time): the
// settings, templates, schemes and pay codes are read once for the run, and the rows of the
// days (events, day and week rows, exception and arrears rows) a statement per table for each
// block of employees and week of days, held in memory while the rules run; the changed rows
// are written by prepared statements that check the values read. `progress` is told after
// each day how many of how many are done (a caller that repaints throttles it by time); when
// it answers false the run stops and nothing is written. An employee whose day fails (another
// user changed a row meanwhile, say) keeps his rows of that week of days as they were and his
// later days are not recalculated; the failure is recorded naming the employee and the day
// (step 2002 or 2003), and the run goes on with the next. The findings and the engine's
// recorded failures of all the days are returned.
struct DayRunOutcome
{
    int days = 0;
    bool cancelled = false;
    QList<WorkTimeFinding> findings;
    QList<EngineFailure> failures;
};
using DayRunProgress = std::function<bool(int done, int total)>;
DayRunOutcome RecalcEmployeeDays(TLogFile &log, Database &employee, const QStringList &staffNos, const QDate &first,
                                 const QDate &last, const DayRunProgress &progress = {});

// Leaves the employee data module's datasets as the screen that ran the recalculation of the
// employee's day expects them: the day rows (qryEmpWeek) reread on the day's week and on the
// day's row, the events (qryEmpNDay) and the exceptions (qryExpWeek) reread for the week's
// first date, the clockings (qryTimes) closed. A week row (qryEmpWork) being inserted takes
// the week's totals; one being edited is reread with the stored totals and the user's own
// changes kept, so that saving it later meets no conflict; one browsed is reread on its row.
// Nothing happens when the employee has no day row for the day.
void PositionEmployeeDataSets(TdmEmpDts &dm, const QString &staffNo, const QDate &day);

} // namespace attendance
