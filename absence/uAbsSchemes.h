#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class TLogFile;

// The rules of the absence scheme set-up, the scheme manager, its period and rolling reports,
// the end of period and the update of past absences, below the widgets. Schemes, bands and
// criteria live on Vezoza-VU; ABSSCHEMES, absSchemesH, Master and Absence on the current
// employee database. Every value is bound; every write goes through the change log, one
// transaction per save. Database errors are DbError and reach the caller.

// --- Names and captions ---------------------------------------------------------------------

// The two Master columns of the reports: Global.ini [AbsScheme] field1 ("Division") and
// field2 ("Department").
struct SchemeReportFields
{
    QString field1, field2;
};
SchemeReportFields ReadSchemeReportFields();
// The caption of a field (LABEL of Vezoza-VU by table and field name, ignoring case); empty
// when missing.
QString TableFieldCaption(const QString &table, const QString &field);
// The caption of a field number (LABEL); empty when missing.
QString FieldNumberCaption(int fieldNo);

struct AbsenceSchemeEntry
{
    int id = 0;
    QString name;
    bool rolling = false;
};
// Every scheme of tCmpASch in name order.
QList<AbsenceSchemeEntry> ListAbsenceSchemes();

// --- Set-up: criteria and bands ------------------------------------------------------------------

// The absence columns a scheme can count by, in the order of the criteria list (captions of
// field numbers 307, 308 and 321).
QStringList CriteriaFieldNames();
QList<int> CriteriaFieldNumbers();

struct CriteriaRow
{
    QString value;
    bool selected = false;
};
// The distinct pick-list entries whose list type begins with the prefix (ignoring case).
QStringList PickListEntries(const QString &typePrefix);
// The distinct entries of one pick list (its type compared ignoring case).
QStringList PickListEntriesOf(const QString &listName);
// The list the absence screen keeps a category in when the category was entered without an
// absence type (the category list depends on the type, and the type was blank).
QString UntypedCategoryList();
// The criteria grid of a field: the pick-list entries of its list types, blanks left out and
// each value once; a value is selected when the stored rows hold it (ignoring case) allowed.
// The categories are those of "Absence Category", of the "Absence" type's lists and of the
// untyped list, so that a category booked without a type can be counted.
QList<CriteriaRow> CriteriaRowsFor(const QString &fieldName, const QList<CriteriaRow> &stored);
// The same over given entries (the rule without the database).
void AddCriteriaEntries(QList<CriteriaRow> &rows, const QStringList &entries, const QList<CriteriaRow> &stored);
// The scheme's stored criteria values (tCmpAValues), by value.
QList<CriteriaRow> StoredCriteria(int schemeId);
// Writes the grid as the scheme's criteria: each value updated or inserted with its selection,
// and the stored values no longer listed deleted. Runs in the caller's change-log unit when
// one is open on Vezoza-VU. New rows take keys from firstKey on (drawn before the caller's
// transaction; 0: each drawn here).
// keepUntilCommit, when given, owns the datasets written, so that they outlive the caller's
// change-log unit until it commits.
void SaveSchemeCriteria(TLogFile &log, int schemeId, const QList<CriteriaRow> &rows, int firstKey = 0,
                        QObject *keepUntilCommit = nullptr);
// How many rows of the grid the scheme does not store yet.
int NewCriteriaCount(int schemeId, const QList<CriteriaRow> &rows);
// Deletes the scheme's bands and criteria values (with the scheme, in its delete's unit).
void DeleteSchemeChildren(TLogFile &log, int schemeId, QObject *keepUntilCommit = nullptr);

struct SchemeBand
{
    int key = 0;
    double allowance = 0;
    double from = 0;
    double to = 0;
};
QList<SchemeBand> ReadSchemeBands(int schemeId);
// Inserts the band (key 0) or writes it over the band of that key; false when that band is gone.
bool SaveSchemeBand(TLogFile &log, int schemeId, const SchemeBand &band);
void DeleteSchemeBand(TLogFile &log, int schemeId, int key);
// The check of "Add Allowance": the message and the index of the edit to focus (0 allowance,
// 1 from, 2 to), or an empty message when the three values pass.
struct AllowanceCheck
{
    QString message;
    int focus = -1;
};
AllowanceCheck CheckAllowanceInput(const QString &allowance, const QString &from, const QString &to);

// --- The manager's figures ---------------------------------------------------------------------

struct SchemeReportRow
{
    QString staffNo, forenames, surname, field1, field2;
    double extra = 0, carried = 0, allowance = 0, taken = 0, remaining = 0, carryNext = 0;
    QDate start, end;
    QString type;
};

// staff number and scheme id of every ABSSCHEMES row.
QList<QPair<QString, int>> AssignedSchemes();
struct AssignmentChange
{
    QString staffNo;
    int schemeId = 0;
    bool assigned = false;
};
// Ticked: the scheme recalculation (which adds the row); unticked: the row is deleted through
// the change log. `step` is told each change before it is applied.
void ApplyAssignmentChanges(TLogFile &log, const QList<AssignmentChange> &changes,
                            const std::function<void(const AssignmentChange &)> &step = {});
// Recalculates one employee's scheme (the employee tracking module's recalculation).
void RecalculateScheme(const QString &staffNo, int schemeId);

// The members of a scheme with their ABSSCHEMES figures, by staff number; type = the unit.
QList<SchemeReportRow> SchemeMembers(int schemeId, const SchemeReportFields &fields, const QString &unit = {});
// The saved period names of a scheme.
QStringList HistoricalNames(int schemeId);
// The rows of one saved period of the scheme (name ignoring case).
QList<SchemeReportRow> HistoricalRows(int schemeId, const QString &name, const SchemeReportFields &fields);
// "Edit Information": writes extra and carried forward on the employee's row, then recalculates.
void SetExtraAndCarryForward(TLogFile &log, const QString &staffNo, int schemeId, double extra, double carried);

struct SchemeDates
{
    bool found = false;
    QString name, unit;
    bool rolling = false, carryOver = false;
    int carryMax = 0, length = 0;
    QString periodUnit;
    QDateTime start, end;
};
SchemeDates ReadSchemeDates(int schemeId);

// One absence of the list "Show Absences": the stored amount and the part used in the period.
struct SchemeAbsence
{
    QDate start, end;
    QString type, category, reason;
    double amount = 0, used = 0;
};
QList<SchemeAbsence> SchemeAbsences(const QString &staffNo, int schemeId, const QDate &start, const QDate &end);

// --- End of period -------------------------------------------------------------------------------

// What is carried: nothing without carry-over or for a negative remainder, else the remainder
// up to the maximum.
double CarryForwardFor(bool carryOver, int maximum, double remaining);
// Fills carryNext of each row; the rows with a negative remainder (with carry-over only).
QList<SchemeReportRow> ApplyCarryForwardRule(QList<SchemeReportRow> &rows, bool carryOver, int maximum);
// The next period: from the day after the end, as many days as the closing one plus one.
struct PeriodDates
{
    QDate start, end;
};
PeriodDates ProposeNextPeriod(const QDate &start, const QDate &end);
// "<scheme> mm/yy to mm/yy".
QString HistoricalPeriodName(const QString &scheme, const QDate &start, const QDate &end);

struct EndOfPeriodResult
{
    enum Outcome { SchemeMissing, MembersFailed, DatesFailed, Done };
    Outcome outcome = SchemeMissing;
    QString error;
    // The closing period had been saved already: no history row and no carry were written.
    bool alreadyClosed = false;
};
// Saves every row as history of the closing period, carries its carryNext into ABSSCHEMES
// (extra cleared), in one transaction on the employee database, then moves the scheme's dates.
// A period already saved for the scheme is not saved or carried again. `step` is told each row.
EndOfPeriodResult RunEndOfPeriod(TLogFile &log, int schemeId, const QList<SchemeReportRow> &rows, const QString &historicalName,
                                 const QDate &nextStart, const QDate &nextEnd, const QDateTime &now,
                                 const std::function<void(const SchemeReportRow &)> &step = {});
// Writes the scheme's period dates through the change log on Vezoza-VU.
void WriteSchemeDates(TLogFile &log, int schemeId, const QDate &start, const QDate &end);

// --- Rolling report ------------------------------------------------------------------------------

struct RollingReport
{
    bool found = false;
    QString scheme;
    int schemeId = 0;
    QDate start, end;
    QString unit;
    QList<SchemeReportRow> rows;
};
// The rolling report of the scheme for the window ending on `end`.
RollingReport BuildRollingRows(const QString &schemeName, const QDate &end, const SchemeReportFields &fields,
                               const std::function<void(const SchemeReportRow &)> &step = {});
// Whether any scheme's saved period has the name (ignoring case).
bool HistoricalNameInUse(const QString &name);
// Saves the report's rows as one period, in one transaction; the number of rows written.
int SaveRollingHistory(TLogFile &log, const RollingReport &report, const QString &name, const QDate &today);
// Deletes the saved period's rows of the listed employees, in one transaction.
void RemoveHistoricalPeriod(TLogFile &log, int schemeId, const QString &name, const QStringList &staffNos);
// The trace of an employee's allowance under the scheme for the window ending on `end`.
struct CalculationTrace
{
    bool found = false;
    QStringList lines;
    QString employee; // "staff - forenames surname"
};
CalculationTrace SchemeCalculationTrace(const QString &staffNo, const QString &schemeName, const QDate &end);

// --- E-mail and matrix ---------------------------------------------------------------------------

// The text padded with blanks on the right to the width; a longer text stays whole.
QString PadRight(const QString &text, int width);
// One e-mail line of a report row: the nine cells, five padded to 20 and four to 10, then LF CR.
QString EmailLine(const QStringList &cells);
// Field2, forename, surname to 20; allowance, taken, remaining and type to 10; then LF CR.
QString EmailLineAlternative(const QStringList &cells);
// The report rows' figures into the matrix columns column..column+2: an employee's row is
// found by staff number or added with the five fixed cells.
void MergeIntoMatrix(QList<QStringList> &matrix, int column, const QList<SchemeReportRow> &rows);

// --- Update past absences ------------------------------------------------------------------------

// Hours of a working day, truncated to two decimals.
double HoursPerDay(bool useWte, double wte, double contractualHours, double hoursPerWeek, bool includeWeekends);
// Fills missing absence units from the holiday schemes, then recomputes NDays and NHours of
// every employee's absences. `progress` gets the caption and the current item; a failed
// statement of an employee goes to `failed` (its error and statement) and the run goes on.
void UpdatePastAbsences(bool useWte, const std::function<void(const QString &caption, const QString &item)> &progress,
                        const std::function<void(const QString &error, const QString &statement)> &failed);
