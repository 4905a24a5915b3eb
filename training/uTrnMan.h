#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtGlobal>

class Database;
class Query;

// The Training Manager's model: the mandatory courses of every employee of the list (from
// the job titles that require them), one status row per employee and course with each
// subject's status, and the rows' progress. The statuses live here, not in the grids'
// colours, so that commands and reports read them whatever the legend shows.

enum class TrnStatus { NoRecord, Planned, PlanCom, Complete, Expired };

// The legend entry of a status: its square's name (the key in Reraru.Ini [TrainingManager]),
// its caption and its default colour as 0xRRGGBB.
struct TrnLegendEntry
{
    TrnStatus status;
    QString square;
    QString caption;
    quint32 rgb;
};
// In the legend's order: Planned, Complete, No Record, Expired, Planned but not yet Expired.
const QList<TrnLegendEntry> &TrnLegend();

// The colour text of a colour (0xRRGGBB): a colour name where the colour has one
// ("clAqua"), else "$00BBGGRR" ("$007171FF" for light red).
QString TrnColourText(quint32 rgb);

// The bar colour of a progress value: red up to 33, yellow up to 66, green above.
enum class ProgressBand { Red, Yellow, Green };
ProgressBand ProgressBandOf(int percent);

// A subject's status from what was found for the employee and subject: the plan row, the
// history row and its expiry (a null expiry never expires). `now` carries the time of day,
// so an expiry stored as today's date has passed.
TrnStatus DecideTrainingStatus(bool planFound, bool historyFound, const QDateTime &expiry, const QDateTime &now);
// Whether the status counts as done for the progress.
bool TrnStatusDone(TrnStatus status);

// The status page's cell buttons that fit a cell: a subject cell by its status; any other
// cell (names, course, progress) none.
struct TrnCellButtons
{
    bool complete = false;
    bool view = false;
    bool history = false;
    bool planner = false;
    bool editHistory = false;
    bool operator==(const TrnCellButtons &) const = default;
};
TrnCellButtons TrnCellButtonsFor(TrnStatus status, bool subjectCell);

struct TrnManCourse
{
    QString name;
    QStringList subjects;
};

struct TrnManJob
{
    QString jobTitle;
    QStringList courses;
};

struct TrnManEmployee
{
    QString staffNo;
    QString forenames;
    QString surname;
    QString jobTitle;
    QStringList courses;     // the required courses, in job grid order
    QList<int> progress;     // per course: the progress of its status row (0 without one)
    QVariantMap fields;      // the employee list's values, by upper-case column name
};

struct TrnManCell
{
    QString subject;
    TrnStatus status = TrnStatus::NoRecord;
    int key = 0;          // the IKey of the plan or history row that decided; 0 for none
    QDate expiry;         // the history row's expiry where it is shown (Complete, Expired)
};

struct TrnManRow
{
    QString staffNo;
    QString forenames;
    QString surname;
    QString jobTitle;
    QString course;
    QList<TrnManCell> cells;
    int progress = -1; // -1 when the course has no subjects
};

// --- The mandatory reports: the status rows' subjects of one status ------------------------

// In the order of the report list: "Planned Training Report", "Complete Training Report",
// "Missing Training Report", "Expired Training Report", "Planned but not yet Expired Report",
// "Missing & Expired Training Report".
QStringList MandatoryReportKinds();
// Whether the report's "Expired" column shows (kind 5 lists expired rows with their dates
// first, then the missing ones, and hides the column).
bool MandatoryReportShowsExpiry(int kind);

struct TrnReportRow
{
    QString staffNo;
    QString forenames;
    QString surname;
    QString jobTitle;
    QString course;
    QString subject;
    QDate expiry; // shown only where the kind shows expiry
};

class TrnManModel;
// The report of a kind over the model's statuses. A restriction given (non-null) keeps only
// the courses or subjects it names (case ignored).
QList<TrnReportRow> MandatoryReport(const TrnManModel &model, int kind, const QStringList *courses = nullptr,
                                    const QStringList *subjects = nullptr);

// --- The expired subjects report ------------------------------------------------------------

struct ExpiredReportOptions
{
    QDateTime runAt;           // expiries before this moment have passed
    QDate since;               // null: no limit; else only subjects with an expiry after it
    const QStringList *subjects = nullptr; // non-null: only these subjects
    const QStringList *courses = nullptr;  // non-null: only these courses
};
// Per employee of the list, course and subject of the history: the latest row's (by DDATE)
// expiry when it has passed; ordered by staff number, course and subject. Rows without an
// expiry never expire.
QList<TrnReportRow> ExpiredSubjectsReport(Database &employeeDb, const QList<TrnManEmployee> &employees,
                                          const ExpiredReportOptions &options);
// The distinct non-empty subjects (or courses) of the history, in order.
QStringList HistoryNames(Database &employeeDb, bool courses);

// Appends (cached, posted) a history row for an employee who did the subject that
// `subject` stands on, on `date`: the subject's provider, location, currency, cost and
// contribution, whole duration and expiry, and the date parts.
void AddQuickHistoryRow(Query &history, const Query &subject, const QString &course, const QString &staffNo,
                        const QDate &date);

class TrnManModel
{
public:
    // Reads the courses with their subjects and the job titles with their courses.
    void LoadCatalogue(Database &vezoza);
    // The employees' required courses and status rows (statuses not yet computed).
    void Build(const QList<TrnManEmployee> &employees);
    // Reads the plan and the history once each and decides every cell; then the rows'
    // progress and the employees' course progress.
    void ComputeStatuses(Database &employeeDb, const QDateTime &now);

    const TrnManCourse *FindCourse(const QString &name) const;

    QList<TrnManCourse> courses;
    QList<TrnManJob> jobs;
    QList<TrnManEmployee> employees;
    QList<TrnManRow> rows;
};
