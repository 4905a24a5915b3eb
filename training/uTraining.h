#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class Database;
class Query;
class TLogFile;

// Employees' training: a plan row (TEmpTpl) becomes a history row (Training) when it is
// completed; the subjects of the company's courses (tCmpTSub) give both their defaults.
// Plain rules over the datasets, so that tests drive them without a window.

// --- Dates and amounts -----------------------------------------------------------------------

// The expiry date of a training completed on `date` that stays valid `period` days
// (calendar days); no date (null QDate) when the period is empty or not above 0.
QDate TrainingExpiryDate(const QDate &date, const QVariant &period);

// Day, month, year and the locale's short weekday name of a date.
struct TrainingDateParts
{
    int day = 0;
    int month = 0;
    int year = 0;
    QString dayName;
};
TrainingDateParts TrainingDatePartsOf(const QDate &date);
// Writes SDAY, SMONTH, SYEAR and DAYNAME of a history row from DDATE; an error (no date,
// a missing column) leaves them as they are.
void SetTrainingDateParts(Query &history);

// An amount picked by the user as a whole unit: rounded to the nearest, a half to the even.
double WholeAmount(double amount);

// --- Subject defaults ------------------------------------------------------------------------

enum class TrainingRowKind { Plan, History };
enum class AmountCopy { Whole, Exact };

// Copies the set-up values of the subject row that `subject` stands on into `row` (being
// inserted or edited): provider, location, expiry (the plan's period; the history's date
// from DDATE, only when its expiry date is empty and the period is above 0), currency, cost,
// contribution (whole or exact) and duration (whole days). A column the row lacks is skipped.
void ApplySubjectDefaults(Query &row, TrainingRowKind kind, const Query &subject, AmountCopy amounts);

// A subject picked for a history row on its page, where walking the subject list by keys picks
// every subject on the way: the subject's defaults as above, except that an expiry date still
// equal to `filledExpiry` (the date an earlier pick of this edit filled) came from a subject
// the user went past, so it gives way to the picked subject's expiry (or to none). A date the
// user entered stays. Returns the expiry date this pick filled, or an invalid date when the
// row keeps the user's own date or has none.
QDate ApplyPickedHistorySubject(Query &row, const Query &subject, AmountCopy amounts, const QDate &filledExpiry);

// --- Completion ------------------------------------------------------------------------------

struct CompletionValues
{
    QDate date;
    QString completed;
    QString assessment;
    QString additionalCost; // "0" when the user left it empty
    QString notes;
    QString courseType;
    QString durationUnit; // the unit the payroll cost takes the duration in
};

// The payroll cost of a duration of one employee from a date.
using TrainingCostFunction =
    std::function<double(const QString &staffNo, const QDate &date, const QString &duration, const QString &unit)>;
// The program's: CostOfDuration on the employee database.
TrainingCostFunction PayrollCost(Database &employeeDb);

// Whether an additional-cost text can be stored ("" counts as 0).
bool IsValidAdditionalCost(const QString &text);

// Completes the plan row that `plan` stands on: a new history row in `history` (open, in
// browse state) filled from the plan row and the values, the payroll cost of the plan row's
// employee when `calcCost` (message box when the history has no NCALCCOST), then the plan
// row deleted in `plan` and both applied in one transaction of `employeeDb` through the
// change log. When the apply fails both cached changes are dropped (the plan row stays and
// no history is written) and message 814 is shown: false. An error while the row is being
// filled (a column refusing a value, the cost) discards the new row and reaches the caller.
// `onFailure`, when given, reports a failed apply (with the error's text) instead of message 814.
bool CompletePlannedCourse(Query &plan, Query &history, const CompletionValues &values, TLogFile &log,
                           Database &employeeDb, bool calcCost, const TrainingCostFunction &cost,
                           const std::function<void(const QString &error)> &onFailure = {});

// Completes the plan row with this key: reads it on the employee database into a dataset
// of its own that deletes it through the change log, in the completion's transaction.
// Notes are the plan row's followed directly by `values.notes`; the course type is the plan
// row's. False when the row is gone (completed by another user) or the apply failed. The
// deletion's audit line names `screen`, the screen that completes the row.
bool CompletePlanRowByKey(int iKey, Query &history, const CompletionValues &values, TLogFile &log, Database &employeeDb,
                          bool calcCost, const TrainingCostFunction &cost, const QString &screen);

// --- Planning a course for many employees ----------------------------------------------------

struct CoursePlan
{
    QString course;
    QStringList subjects; // captions, located in the course's subjects ignoring case
    QStringList staffNos;
    QDate completeBy;
    QDate scheduled; // null: not scheduled
};

// Inserts one plan row per subject and employee into `plan` (cached): complete by = the
// date + the subject's completion period, the subject's values with their decimals.
// `subjects` holds the course's subjects. The rows are applied through the change log
// after the 2nd, 22nd, 42nd ... employee of each subject (`batchApplied` runs after each:
// the caller re-reads its dataset) and once at the end; `step` runs before each row. A
// failure of the last apply shows message 508 and answers false; any other error stops
// the run and reaches the caller (earlier batches stay saved). Returns the rows made.
struct PlanRunResult
{
    int rows = 0;
    bool lastApplyFailed = false;
};
PlanRunResult PlanCourse(Query &plan, Query &subjects, const CoursePlan &request, TLogFile &log, Database &employeeDb,
                         const std::function<void(const QString &staffNo)> &step = {},
                         const std::function<void()> &batchApplied = {});

// --- The course and subject boxes of the plan and history pages ------------------------------

// Every course name of the catalogue, in course order.
QStringList TrainingCourseNames(Database &vezoza);
// The id of the course with exactly this name; 0 when none.
int TrainingCourseId(Database &vezoza, const QString &course);
// Opens `subjects` on the subjects of a course, in subject order.
void OpenCourseSubjects(Query &subjects, Database &vezoza, int courseId);
