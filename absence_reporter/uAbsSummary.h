#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <stdexcept>

// The summary reports of the reporter: the named result tables of a run, the column
// definitions a site writes by hand (absSumRep.ini, absSumRepGrp.ini) and the engine that
// turns the tables into one summary row per employee (or per pair of report-field values).
// Everything here works on plain tables; the windows only show them.
namespace absrep {

// One result table: its headers and data rows. A cell is a number (double), a date
// (QDate) or a text. Data row i is the table's row i + 1 when row 0 is the header.
struct ResultTable
{
    QStringList headers;
    QList<QVariantList> rows;
    QList<int> widths; // column widths in pixels (may be shorter than headers)

    int columnCount() const { return int(headers.size()); }
    int rowCount() const { return int(rows.size()); }
    QVariant cell(int row, int column) const;
    void setCell(int row, int column, const QVariant &value);
    // Appends a column headed `header`, empty in every row.
    void appendColumn(const QString &header, int width = 0);
};

// The tables of a run by their names ("grdAbsReport", "grdEmp", "grdGroup", "grdCombine",
// "grdEmpPer", "grdPayScale", ...).
using ResultTables = QMap<QString, ResultTable>;

// A cell as shown: numbers with two decimals, dates "dd/mm/yyyy".
QString CellText(const QVariant &value);
// Text with two decimals (halves as the display rounds them).
QString TwoDecimals(double value);

// A cell that the summary cannot read: names the table, row and column.
class SummaryError : public std::runtime_error
{
public:
    explicit SummaryError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// ---- Definition files ------------------------------------------------------------------

enum class SummaryType { Field, Total, Count, Math, LastXCount, LastXTotal, DayCount, DayTotal };
// The type of a definition's `type` text: any case; anything unknown is TOTAL.
SummaryType SummaryTypeOf(const QString &text);

// One step of a MATH chain: the operation joining the running result with the operand.
struct MathStep
{
    QString operation;
    QString operandType;
    QString operand;
};

// One column definition (a numbered section of a definition file).
struct SummaryDefinition
{
    int number = 0;
    QString title;
    int width = 0;
    SummaryType type = SummaryType::Total;
    QString fieldName;
    QString grid;
    int empnoCol = -1;
    int group1Col = -1;
    int group2Col = -1;
    int column = -1;
    int restrictCol = -1;
    QString restrictList;
    int dateFrom = -1;
    int dateTo = -1;
    int restrictDate = -1;
    QString day;
    // Operand 1, then the chain of operations with the following operands.
    QString figure1Type;
    QString figure1 = QStringLiteral("0");
    QList<MathStep> math;
    int numberOfPlaces = 2;
    // The hide sets: hide set 0 is key "hide", set n key "hide<n>".
    QMap<int, bool> hide;
    bool convert = false;
    bool hasConvertLabel = false;
    QString convertLabel;

    bool hidden(int set) const { return hide.value(set, false); }
};

// A whole definition file.
struct SummaryDefinitions
{
    QString fileName;
    bool runPayscale = false;
    int convert = 0;
    QString title = QStringLiteral("%start% to %end%");
    QList<SummaryDefinition> definitions;
};

// The file names in the global folder.
inline constexpr const char *SummaryFileName = "absSumRep.ini";
inline constexpr const char *GroupSummaryFileName = "absSumRepGrp.ini";
// Reads a definition file (a missing file has no definitions).
SummaryDefinitions ReadSummaryDefinitions(const QString &fileName);
// Whether a restriction list accepts a cell: "%" + cell + "%" occurs in the list, any case.
bool RestrictionAccepts(const QString &restrictList, const QString &cell);
// The title with every "%start%" and "%end%" (any case) replaced by the dates "dd/mm/yyyy".
QString SummaryTitle(const QString &title, const QDate &start, const QDate &end);

// ---- Engine ----------------------------------------------------------------------------

// What the engine reads besides the definitions.
struct SummaryContext
{
    const ResultTables *tables = nullptr;
    QDate periodStart;
    QDate periodEnd;
    bool calendarDays = false; // "Convert from 5 day to 7 day": rows spread over calendar days
    int workingDays = 0;       // the "Working Days" box ("%Days%")
};

// The rows of a source table that belong to one summary row, found through an index built
// once per definition.
struct SourceRows
{
    const ResultTable *table = nullptr;
    QList<int> rows;
    // Per row of the table, whether it passes the definition's restriction, worked out once for
    // all the columns that ask the same (null: each row is asked when summed).
    const QList<bool> *accepted = nullptr;
};

// TOTAL (total on) and COUNT over the rows.
double SumMatchingRows(const SourceRows &source, const SummaryDefinition &definition, bool total);
// LASTXTOTAL and LASTXCOUNT: the days later than `threshold`.
double SumLastDays(const SourceRows &source, const SummaryDefinition &definition, const QDate &threshold,
                   bool calendarDays, bool total);
// DAYTOTAL and DAYCOUNT: the days whose full weekday name is definition.day.
double SumNamedWeekdays(const SourceRows &source, const SummaryDefinition &definition, bool calendarDays,
                        bool total);

double ApplyMathOperation(const QString &operation, double result, double operand);
// An operand of row `row` (data row index) of the table being built.
double MathOperand(const QString &operandType, const QString &operand, int row, const ResultTable &table,
                   int keyOffset, int workingDays);
double EvaluateMath(const SummaryDefinition &definition, int row, const ResultTable &table, int keyOffset,
                    int workingDays);

// Fills column `column` of the summary for every row by the definition's type. The key
// columns of a row are column 0 (staff number) or, with keyOffset 2, columns 0 and 1 (the
// report-field pair). Raises SummaryError for a source cell that is not a number or date.
void ComputeSummaryColumn(ResultTable &summary, int column, const SummaryDefinition &definition,
                          const SummaryContext &context, int keyOffset);

// The values of one Master column by staff number over every ticked database (later ones
// win). Raises on a database error.
using MasterFieldReader = std::function<QHash<QString, QString>(const QString &column)>;
void FillFieldColumn(ResultTable &summary, int column, const QHash<QString, QString> &values);

// Called before each definition: its position and title. Returning false stops the build.
using SummaryProgress = std::function<bool(int index, int count, const QString &title)>;

// The employee summary: five key columns from grdEmp (its "Total" row and any staff
// number reading total left out), then one column per definition. `summary` keeps the
// columns built so far when a definition fails (SummaryError or a database error).
void BuildSummary(ResultTable &summary, const SummaryDefinitions &definitions, const SummaryContext &context,
                  const QString &field1Caption, const QString &field2Caption, const MasterFieldReader &readField,
                  const SummaryProgress &progress = {});

// The group summary: the report-field pairs of grdCombine (its "Total" row left out), then
// one column per definition of absSumRepGrp.ini (a FIELD definition counts as TOTAL),
// source rows matched on Group1Col and Group2Col.
void BuildGroupSummary(ResultTable &summary, const SummaryDefinitions &definitions, const SummaryContext &context,
                       const QString &field1Caption, const QString &field2Caption, const SummaryProgress &progress = {});
// ComputeSummaryColumn for the group summary.
void ComputeGroupSummaryColumn(ResultTable &summary, int column, const SummaryDefinition &definition,
                               const SummaryContext &context);

// The displayed summary: the title, the headers, then the rows as text. `definitionOfColumn`
// maps each shown column to its definition number (-1 for a key column).
struct SummaryDisplay
{
    QString title;
    QStringList headers;
    QList<QStringList> rows;
    QList<int> widths;
    QList<int> definitionOfColumn;
    int keyColumns = 5;
};

// The display of a summary: every column, or without the definitions hidden in hide set
// `hideSet` when `hide` is set.
SummaryDisplay ShowSummaryTable(const ResultTable &summary, const SummaryDefinitions &definitions, bool hide,
                                int hideSet, const QDate &start, const QDate &end, int keyColumns = 5);
// Removes the hidden definition columns of a display.
void HideSummaryColumns(SummaryDisplay &display, const SummaryDefinitions &definitions, int hideSet);
// Convert to Days over a full display: the converted columns divided by the divisor
// column, rows with a zero divisor left as they are.
void ConvertSummaryToDays(SummaryDisplay &display, const SummaryDefinitions &definitions);
// The "Working Days" of a period: (end - (start + 1)) * 5 / 7, truncated.
int WorkingDaysOfPeriod(const QDate &start, const QDate &end);

} // namespace absrep

// ---- Outputs ---------------------------------------------------------------------------

namespace absrep {

// The display as file rows: the title row (title in the first cell), the headers, the rows.
QList<QStringList> SummaryFileRows(const SummaryDisplay &display);

// The managers of a display: the distinct report-field-1 values (column 3), upper-cased,
// in order of first appearance, each with its rows.
struct ManagerRows
{
    QString manager;
    QList<QStringList> rows;
};
QList<ManagerRows> SummaryManagers(const SummaryDisplay &display);
// A manager's file name: its letters A to Z ("1" when none).
QString ManagerFileBase(const QString &manager);
// The dated exports folder: <base>/Exports/yyyy/mm/dd.
QString ExportsFolder(const QString &base, const QDate &today);
// folder/base + extension, or with 1, 2, ... after the base while such a file exists.
QString FreeExportFile(const QString &folder, const QString &base, const QString &extension);
// Writes one CSV file per manager into the folder (made when missing); returns the paths.
QStringList WriteManagerCsvFiles(const SummaryDisplay &display, const QString &folder);

} // namespace absrep

// ---- Drill-down ------------------------------------------------------------------------

namespace absrep {

// The source rows whose key column equals the key exactly and that pass the restriction
// (only when restrictColumn is not -1 and the list not empty); none without a table or
// without a value column.
QList<QVariantList> CopyMatchingRows(const QString &key, const ResultTable *source, int keyColumn, int valueColumn,
                                     int restrictColumn, const QString &restrictList);
// The same with two keys.
QList<QVariantList> CopyMatchingPairRows(const QString &key1, const QString &key2, const ResultTable *source,
                                         int key2Column, int key1Column, int valueColumn, int restrictColumn,
                                         const QString &restrictList);

// The absence rows behind one cell of the employee ("grdEmp"), group ("grdGroup") or pair
// ("grdCombine") table: restricted to the clicked month ("Before" is "Old"), all of them
// from the total column on; none for a key column.
QList<QVariantList> DrillDownRows(const ResultTables &tables, const QString &tableName, int row, int column);
// The source rows behind one cell of a summary display (TOTAL and COUNT columns only; the
// clicked column mapped to its definition). With keyColumns 2 the row's pair is the key.
QList<QVariantList> SummaryDrillDownRows(const ResultTables &tables, const SummaryDefinitions &definitions,
                                         const SummaryDisplay &display, int row, int column);

} // namespace absrep

// ---- Rolling counter -------------------------------------------------------------------

class Database;

namespace absrep {

// The calendar days of an employee's absences of the categories between `from` and `to`
// (each absence clipped to the window). Raises DbError.
double AbsenceDaysInWindow(Database &db, const QString &staffNo, const QStringList &categories, const QDate &to,
                           const QDate &from);

// "Days to Count From" as a whole number of days; false for any other text.
bool ParseCountFrom(const QString &text, int &days);

// What the counter reads of one absence row.
struct CounterRow
{
    QString staffNo;
    QString database; // where the row was read
    QDate end;
    QString type;     // "Days" or "Hours"
    double days = 0;
    double hoursPerDay = 0;
};
// Counts one employee's window in one database.
using WindowCounter = std::function<double(const QString &database, const QString &staffNo, const QDate &to,
                                           const QDate &from)>;
// The "Rolling Total" of every row: on the last row of each staff number, the absence days
// of the `days` days up to that row's end, counted in that row's database; then every row
// of type Hours converted (by its hours per day with contractual hours, else its days plus
// the value over the day length). NaN marks an empty cell.
QList<double> RollingTotals(const QList<CounterRow> &rows, int days, bool contractualHours, double dayLength,
                            const WindowCounter &count);

} // namespace absrep

// ---- Group manager report --------------------------------------------------------------

namespace absrep {

inline constexpr const char *GroupManagerFileName = "abssumgrp.ini";

// abssumgrp.ini: where the month labels stand, how many earlier months, the row of each
// report-field pair and the master workbook.
struct GroupManagerSettings
{
    int datesRow = 3;
    int datesHeader = 8;
    QString location;
};
GroupManagerSettings ReadGroupManagerSettings(const QString &fileName);
// The pair key: the report-field-1 value, "-" and the report-field-2 value.
QString PairKey(const QString &value1, const QString &value2);
// The row a pair is placed at (0: not placed).
int PairRow(const QString &fileName, const QString &pairKey);
// Stores the rows of the pairs and the master workbook. Raises IniFileError.
void WriteGroupManagerSettings(const QString &fileName, const QList<QPair<QString, QString>> &pairRows,
                               const QString &location);
// A month's label "mmm yy" (March 2009: "Mar 09").
QString HistoryMonthLabel(const QDate &month);
// The history file of a month label in the folder ("%" removed from the label).
QString HistoryFile(const QString &folder, const QString &label);

// The manager report grid: 10 rows (more when a pair is placed lower), eight columns then
// one per month label; the labels of the period's first month and datesHeader earlier ones
// in row datesRow from column 7; each placed pair's field-2 value and summary columns
// (definitions 0 to 2 and 5 to 8) from column 0, then its earlier months from the history
// files. Writes the first month's history file with column 10 of every pair. Raises
// IniFileError.
QList<QStringList> BuildGroupManagerReport(const ResultTable &groupSummary, const QString &folder,
                                           const QDate &periodStart);

} // namespace absrep

namespace absrep {

// Writes the manager report grid (its rows from 1, non-empty cells; grid row a, column i to
// sheet row a, column i + 1) into the active sheet of the target workbook. A target that
// does not exist yet starts as a copy of the master workbook. Raises SummaryError when
// neither exists, office::OfficeError when a workbook cannot be read or written.
void WriteGroupManagerWorkbook(const QList<QStringList> &grid, const QString &target, const QString &master);

} // namespace absrep

namespace absrep {

// The display as an HTML table for printing: the title, the headers, the rows.
QString SummaryHtml(const SummaryDisplay &display);
// printset.ini of the machine's data folder, section [grdSumShow]: the page orientation.
QString PrintSettingsFile();
bool ReadSummaryLandscape(const QString &fileName);
void WriteSummaryLandscape(const QString &fileName, bool landscape);

} // namespace absrep
