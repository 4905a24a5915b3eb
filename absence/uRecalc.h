#pragma once

#include "Clock.h"
#include "uHolCalc.h"
#include "uLeave.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class Database;
class TdmEmpDts;
class TLogFile;
class YearEndAllowances;

// Re-deriving the stored, calculated columns of an employee database in bulk. Each section
// reads its rows in one query, computes the new values, and writes only the rows whose values
// differ, in one transaction per section through the change log. The values depend only on
// the rows themselves, so a run broken off is finished by running it again, and a second run
// changes nothing.

enum class RecalcSection {
    Absences,        // "Holiday & Absence"
    Accidents,       // "Accident History"
    Employment,      // "Employment Details"
    PayHistory,      // "Pay History"
    Benefits,        // "Employee Benefits"
    TrainingPlans,   // "Training Planner"
    ExitInterviews,  // "Exit Interview"
    TimeSheets,      // "Time Sheets"
    MasterDetails,   // "Master Details"
};
constexpr int RecalcSectionCount = 9;
// The list caption and the progress message number of a section.
QString RecalcSectionCaption(RecalcSection section);
int RecalcSectionMessage(RecalcSection section);

struct RecalcOptions
{
    bool allRecords = true; // false: only rows dated within from..to
    QString group;          // empty: every employee
    QDate from;
    QDate to;
    // The employees the user may see: a statement selecting their StaffNo from Master (the
    // employee-list filter of the user's security code) and its values; empty: every employee.
    QString visibleStaff;
    QVariantMap visibleValues;
};

// Restricts the run to the employees of the user's employee list (the security code's hidden
// staff, the view restriction and the current group): fills visibleStaff and its values.
// False when the list cannot be restricted.
bool RestrictToVisibleStaff(TdmEmpDts &dm, const QString &userCode, RecalcOptions &options);

// The points of a run where a test may break it off: after each written batch.
using RecalcFault = std::function<void(RecalcSection section, int written)>;
using RecalcProgress = std::function<void(const QString &staffNo, int done, int count)>;
// Asked before each section, at each row while the rows are worked out, before each batch is
// written and once more just before the commit: true ends the run there, and what the
// running step had written is rolled back.
using RecalcCancel = std::function<bool()>;

// Raised inside a section cancelled before its commit.
class RecalcCancelled : public std::runtime_error
{
public:
    RecalcCancelled();
};

// What the master section takes from the calculation library; replaced in tests.
struct RecalcLibrary
{
    YearEndAllowances *allowances = nullptr; // none: the allowance is kept
    // The service days of an employee; raises on failure (the value is then kept).
    std::function<double(const QString &staffNo)> serviceDays;
};

// The calculation library as the master section uses it over a run: the absence object,
// opened once for the run, and the service object, which has no OpenDatabase or CloseDatabase
// of its own and is served by the data modules the absence object opened. The library keeps
// one pair of data modules per process, so a CloseDatabase of the service object would free
// them under the absence object for every employee after the first.
struct RecalcLibraryObjects
{
    std::unique_ptr<YearEndAllowances> allowances;
    RecalcLibrary library;
};
// Through "Vasselin.koAbsence" and "Vasselin.koService".
RecalcLibraryObjects LibraryRecalcObjects();

struct RecalcContext
{
    Database &employeeDb;
    Database &vezoza;
    TLogFile &log;
    RecalcOptions options;
    RecalcLibrary library;
    QString defaultCurrency;
    bool absencePartDay = false;
    // Which company holiday exceptions apply to an employee (the location rule of Global.ini).
    HolidayExceptionRule exceptionRule;
    QDate today = wallclock::today();
    QDate leaveYearStart;
    QDate leaveYearEnd;
    int batchSize = 500;
    RecalcProgress progress;
    RecalcFault fault;
    RecalcCancel cancelled;
    // Told as a run starts each section.
    std::function<void(RecalcSection section)> sectionStarted;
};

// --- Rules of one row -------------------------------------------------------------------

// The abbreviated day name of a date in the system's locale.
QString RecalcDayName(const QDate &date);
// Part-day flags of an absence: none unless part days are on and the duration text is not a
// whole number; then the part day is the last day.
struct PartDayFlags
{
    bool partDay = false;
    bool firstDayIsPart = false;
};
PartDayFlags GetPartDayFlags(bool absencePartDay, const QString &daysLostText);
// Whether a date gets a day row: a weekday or weekends included, and not an exception date
// unless exceptions are included.
bool IsRecalcWorkingDay(bool includeWeekends, bool includeExceptions, const QList<QDate> &exceptions, const QDate &date);

// The scheme facts the day rows of an employee depend on.
struct RecalcScheme
{
    bool includeWeekends = false;
    bool includeExceptions = false;
    QString type; // "Days" or "Hours"
};
// The day rows of an absence: the shared builder with the employee's scheme, part-day flags
// and, for an hours scheme, the daily hours (weekly hours / 5, or / 7 with weekends); for an
// employee who works a week template, the hours it expects on each date decide the days.
QList<vasselin::DayRow> RebuildAbsenceDays(const RecalcScheme &scheme, double weeklyHours, bool absencePartDay,
                                           const QList<QDate> &exceptions, const QDate &start, const QDate &end,
                                           const QString &daysLostText,
                                           const std::optional<QHash<QDate, double>> &templateHours = std::nullopt);
// A time sheet's week: the seven days, each taken as a whole number.
double RecalcWeekTotal(const QList<double> &days);

// --- Sections ----------------------------------------------------------------------------
// Each returns the rows written. A section reads its rows, works out every new value, then
// writes the changed rows in one transaction through the change log: a database error or a
// cancel before the commit raises and leaves the section's rows as they were. The pay-history
// and master sections first mark the records that have started (ended) active, as a step
// committed of its own, so that what the section then reads (the calculation library reads
// through its own connection) sees them active.

int RecalcAbsences(RecalcContext &context);
int RecalcAccidents(RecalcContext &context);
int RecalcEmployment(RecalcContext &context);
int RecalcPayHistory(RecalcContext &context);
int RecalcBenefits(RecalcContext &context);
int RecalcTrainingPlans(RecalcContext &context);
int RecalcExitInterviews(RecalcContext &context);
int RecalcTimeSheets(RecalcContext &context);
// The master: post name, age, pay summary of the latest active pay record, allowance (kept
// with LManHol on), extra days, leave taken, leave remaining and service days. Errors of
// single employees (allowance, service days) are added to `employeeErrors`, the figure that
// failed keeps its stored value and the employee's other figures are still written.
int RecalcMasterDetails(RecalcContext &context, QStringList *employeeErrors = nullptr);

// The report line of an employee whose allowance the library could not calculate.
QString RecalcAllowanceFailure(const QString &staffNo, double kept, const QString &reason);

struct RecalcRunResult
{
    QList<RecalcSection> done;
    QList<QPair<RecalcSection, QString>> failed; // the section and its error text
    QStringList employeeErrors;
    // The section a cancel stopped, if any: it and the sections after it were not run to their
    // commit (the sections in `done` stay written).
    std::optional<RecalcSection> cancelledIn;
};
// The ticked sections in list order, each committed when it is done; a failing section is
// recorded and the next one runs; a cancel ends the run (RecalcCancelled is not raised).
RecalcRunResult RunRecalculation(RecalcContext &context, const QList<RecalcSection> &sections);

// Global.ini [FileSyncOptions]: each OptionN whose Calls is "SRVDYSUPD" gets LastRun := today.
void MarkServiceDaysSyncRun(const QString &globalIniFile, const QDate &today);
