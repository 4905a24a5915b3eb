#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class Database;
class Query;
class SqlDialect;
class TLogFile;

// Hay evaluation workbooks: the download of evaluations (or employee data) into a copy of a
// template workbook and the upload of a filled-in workbook into HayEval. What goes where is
// site data in the global system folder: a settings file (one column per workbook column), a
// translation file (workbook text, stored value) and HayLoc.ini (where the data starts).

// The six ways the employee Hay pages open the two dialogs.
enum class HayVariant { EvaluationDownload, EmployeeDownload, RoundTableDownload, EvaluationUpload, PayUpload, RoundTableUpload };

struct HayVariantSettings
{
    QString caption;
    bool useTranslation = false;
    QString translationFile;
    QString settingsFile;
    QString templateFile; // empty for the uploads
    QString iniSection;
    bool download = false;
};
HayVariantSettings HayVariantFor(HayVariant variant);
// A file of the global system folder, its name matched without case.
QString HayFilePath(const QString &name);

// --- Comma-separated files ------------------------------------------------------------------
// One line per row, one field per column, in the form of csv::text (an empty line is a row of
// one empty field). The rows of a file; none when it does not exist. Raises std::runtime_error
// when it cannot be read or written.
QList<QStringList> ReadCsvFile(const QString &path);
void WriteCsvFile(const QString &path, const QList<QStringList> &rows);

// --- Settings -------------------------------------------------------------------------------
// One workbook column: row 1 of the settings (a column name, or a query text for kind SQL),
// row 2 (the kind) and row 3 (the upload's heading, a whole number also giving the width).
struct HaySetting
{
    QString name;
    QString kind;
    QString heading;

    bool isMaster() const { return kind.trimmed().toUpper() == QLatin1String("MASTER"); }
    bool isSql() const { return kind.trimmed().toUpper() == QLatin1String("SQL"); }
    bool isImport() const { return kind.trimmed().toUpper() == QLatin1String("IMPORT"); }
    // The preview's column width: the heading when it is a whole number, else 100.
    int width() const;
};
// The columns of a settings grid (as many as its widest row).
QList<HaySetting> HaySettingsColumns(const QList<QStringList> &grid);

// Translation: to the workbook, a stored value becomes column 1 of the last row whose column
// 2 equals it; from the workbook, a text becomes column 2 of the last row whose column 1
// equals it. Case is ignored; a value without a match stays as it is.
QString HayTranslate(const QList<QStringList> &table, const QString &value, bool toWorkbook);

// HayLoc.ini: where the first employee's first cell is. Downloads read Col as letters ("A" to
// "ZZ", default "A"), uploads as a number (default 1); Row defaults to 5.
struct HayLocation
{
    int column = 1;
    int row = 5;
};
HayLocation ReadHayLocation(const QString &iniPath, const QString &section, bool download);

// --- Cell queries ---------------------------------------------------------------------------
// The placeholders of the Dates page, as their text ("%LastS%", "%LastE%", "%2S%", ... "%4E%")
// with the date chosen; a placeholder without a date is left in the text.
using HayDates = QMap<QString, QDate>;
QStringList HayDatePlaceholders();
// The site's query text with "%Staffno%" as a quoted literal and each dated placeholder as a
// date literal, in the driver's escaping, so that no value can change the statement.
QString HayCellSql(const SqlDialect &dialect, const QString &sql, const QString &staffNo, const HayDates &dates);
// The first column of the first row, as text; no row, or any error, gives the empty text.
QString RunCellQuery(Database &employee, const QString &sql, const QString &staffNo, const HayDates &dates);

// --- Download -------------------------------------------------------------------------------
// The evaluation periods: distinct start days, and the end days of a start, as "dd/mm/yyyy".
QStringList HayPeriodStarts(Database &employee);
QStringList HayPeriodEnds(Database &employee, const QDate &start);
// A "dd/mm/yyyy" text as a date (invalid when it is none).
QDate HayDateFromText(const QString &text);

// Whether the employee is a member of the group (name compared without case).
bool IsGroupMember(Database &employee, const QString &staffNo, const QString &group);

// Which employees the employee data variant takes.
enum class HayEmployees { All, Current, Group };
struct HayFillOptions
{
    HayEmployees employees = HayEmployees::All;
    QString startStaffNo;
    QString group;
    bool translate = false;
    QList<QStringList> translation;
    HayDates dates;
};

// The employee list walked from its first row with its controls disabled and its after-scroll
// handler suspended; its position and handler are put back afterwards, also on an error.
// New evaluations: one row per employee, only the MASTER columns filled.
QList<QStringList> FillFromMaster(Query &employees, const QList<HaySetting> &settings);
// Existing evaluations of the period: one row per listed employee with an evaluation in it
// (and, as the options say, the current employee or a group's members only).
QList<QStringList> FillFromEvaluations(Query &employees, Database &employee, const QList<HaySetting> &settings, const QDate &from,
                                       const QDate &to, const HayFillOptions &options);

// Copies the template to the file, replacing a file of that name. Raises std::runtime_error.
void CopyHayTemplate(const QString &templatePath, const QString &fileName);
// Writes the rows into the workbook through the spreadsheet export, without a header, the
// first row at the location's row and column, and leaves it open in the spreadsheet. Raises
// AutomationError (std::runtime_error).
void WriteHayWorkbook(const QString &fileName, const QList<QStringList> &rows, const HayLocation &at);

// --- Upload ---------------------------------------------------------------------------------
// The active sheet of the workbook, row by row from the location while the first column is not
// empty, `columns` cells a row (a formula in R1C1 notation, any other cell its value as text),
// each passed through `translate` when given. The spreadsheet's workbooks are closed after.
// Raises AutomationError (std::runtime_error).
QList<QStringList> ReadHayWorkbook(const QString &fileName, const HayLocation &at, int columns,
                                   const std::function<QString(const QString &)> &translate = {});

// Preview rows: the Type, then one cell per settings column, the staff number first.
// Marks each row "Update" when the period has an evaluation of its staff number, else "New",
// and drops the rows whose staff number is not an employee.
void MarkImportRows(Database &employee, QList<QStringList> &rows, const QDate &from, const QDate &to);

// What the colour of a preview column says: yellow for MASTER, white for a HayEval column,
// red for a column that is not stored.
enum class HayColumnUse { Master, Stored, Ignored };
HayColumnUse HayPreviewUse(const HaySetting &setting, const QStringList &hayEvalColumns);

// Stores the preview rows, each committed on its own through the change log: "Update" edits
// the employee's first evaluation of the period (reading `evaluations`, a dataset over HayEval
// with parameter EmpNo), any other Type (or an update whose evaluation has gone) inserts one;
// the period and the IMPORT columns that are HayEval columns are set. `afterRow` runs after
// each row. An error is raised with the rows before it stored.
void StoreHayRows(Query &evaluations, TLogFile &log, Database &employee, const QList<HaySetting> &settings,
                  const QList<QStringList> &rows, const QDate &from, const QDate &to, const std::function<void(int row)> &afterRow = {});
