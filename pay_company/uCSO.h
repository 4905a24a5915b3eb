#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>
#include <stdexcept>

class Database;
class IniFile;

// The quarterly statistics-office return without a window: its settings files, the set-up
// lists that classify job titles, contract values, absence categories and pay elements, the
// payroll condition, every figure of the return and the cells of the workbook. The screen
// TfrmCSO shows these tables and lets the user edit them; tests drive them directly.
//
// Result grids are tables of texts, as the screen shows them: row 0 (and 1 where a grid has
// two) the headers, column 0 the row captions, columns 1 to 3 the occupational groups
// "Type 1", "Type 2", "Type 3".
namespace cso {

using Grid = QList<QStringList>;

// A value the return cannot work with (a period or tax year that is no whole number, a
// number box that is no number); the message is the one the user sees.
class CsoError : public std::runtime_error
{
public:
    explicit CsoError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// --- Classes of the return --------------------------------------------------------------

// The drop-down items of the set-up grids, in order; the trailing empty items clear a setting.
const QStringList &JobTitleItems();    // "Type 1", "Type 2", "Type 3", ""
const QStringList &ContractItems();    // "Full-Time", "Part-Time", "Apprentice", "Other", "", ""
const QStringList &AbsenceItems();     // "Annual Leave", "Maternity Leave", "Sick Leave", "Other Leave", ""
const QStringList &PayElementItems();  // "Regular Wages & Salaries", "Overtime", "Bonuses & Allowances", "", ""

// One row of a set-up grid: the value (job title, contract value, category, element code)
// and its setting (a drop-down item; empty for none).
struct SettingRow
{
    QString value;
    QString setting;
    bool operator==(const SettingRow &) const = default;
};
using SettingRows = QList<SettingRow>;

// One row of the payroll grid: the code, the first and last period of the quarter as typed,
// and whether it is ticked (included).
struct PayrollRow
{
    QString code;
    QString from;
    QString to;
    bool ticked = true;
    bool operator==(const PayrollRow &) const = default;
};

// The setting of the row whose value equals `value` without regard to case; the last such
// row wins; empty when none matches.
QString SettingOf(const SettingRows &rows, const QString &value);
// The values of the rows whose setting equals `setting` without regard to case.
QStringList ValuesWithSetting(const SettingRows &rows, const QString &setting);

// --- Settings -------------------------------------------------------------------------

// Global.ini [CSO]: the columns the set-up lists and the figures read, and how untyped
// absences count. Column names pass the dialect's identifier check before they reach SQL.
struct Columns
{
    QString jobTitle = QStringLiteral("JobTitle");
    QString contract = QStringLiteral("FPTime");
    QString category = QStringLiteral("ACategory");
    QString payroll = QStringLiteral("APayRoll");
    QString daysHours = QStringLiteral("HOURS");
};
Columns ReadColumns();

// CSO.ini in the global folder (one file whatever the spelling of its name).
QString CsoIniFileName();
// <global folder>cso.xls, the office's template (an .xlsx workbook under that name).
QString TemplateFileName();

// The quarter proposed from a date: September to December propose July to September,
// June to August April to June, March to May January to March, January and February
// October to December of the year before. The tax year is the year before in January and
// February, else the year.
struct ProposedPeriod
{
    QDate start;
    QDate end;
    int taxYear = 0;
};
ProposedPeriod ProposePeriod(const QDate &today);
// The years of the tax-year list: today's year + 5 down to today's year - 5.
QStringList TaxYearItems(const QDate &today);

// What the screen takes from CSO.ini [CSO] when it opens.
struct StoredOptions
{
    QString hoursPerDay = QStringLiteral("7.5");
    QString taxYear;
    bool useWte = false;
    bool amalgamate = true;
    bool showDefineButtons = true;
};
StoredOptions ReadStoredOptions(const QString &proposedTaxYear);
void WriteAmalgamate(bool on);

// The declaration of the export page: CSO.ini [CONTACT].
struct Contact
{
    QString name, phone, email, date, position, differ, enterpriseNo;
    bool operator==(const Contact &) const = default;
};
Contact ReadContact();
void WriteContact(const Contact &contact);

// Creates IDX_STAFFNO on the payroll headers; an existing index or a missing table is no error.
void EnsureStaffNoIndex(Database &db);

// The five set-up lists read from the employee database, each with its setting from CSO.ini.
// The payroll lists need the payroll product's tables; when they cannot be read the lists
// stay empty and payrollFailures counts the failed reads (one message each).
struct SetupLists
{
    SettingRows jobTitles;
    SettingRows contracts;
    SettingRows absences;
    SettingRows payElements;
    QList<PayrollRow> payrolls;
    int payrollFailures = 0;
};
SetupLists LoadSetupLists(Database &db, const Columns &columns);

// The defined pay-element lists: "IncCont", "Redundancy", "OtherPayments".
const QStringList &DefineKinds();
// The tick list of a kind: every element of the pay-element grid with its tick from CSO.ini.
QList<QPair<QString, bool>> LoadDefinedElements(const QString &kind, const SettingRows &payElements);
// The list as the figures use it: "(" each ticked element in double quotes, ", " between, ")";
// empty when none is ticked.
QString DefinedElementList(const QList<QPair<QString, bool>> &ticks);
void SaveDefinedElements(const QString &kind, const QList<QPair<QString, bool>> &ticks);

// --- A run ------------------------------------------------------------------------------

// Everything a run reads from the screen.
struct Setup
{
    SettingRows jobTitles;
    SettingRows contracts;
    SettingRows absences;
    SettingRows payElements;
    QList<PayrollRow> payrolls;
    QString taxYear;
    QDate start;
    QDate end;
    QString hoursPerDay = QStringLiteral("7.5");
    QString minimumWage = QStringLiteral("8.65");
    bool useWte = false;
    bool showDefineButtons = true;
    Columns columns;
};

// An included payroll with its periods as numbers.
struct IncludedPayroll
{
    QString code;
    int from = 0;
    int to = 0;
};

// The ticked payrolls in grid order. Throws CsoError naming the payroll when its "From" or
// "To" or the tax year is no whole number.
QList<IncludedPayroll> IncludedPayrolls(const Setup &setup);
// The tax year as a number; throws CsoError when it is no whole number.
int TaxYearOf(const Setup &setup);

// The payroll condition: the employees with a payslip header of an included payroll in its
// periods of the tax year. `sql` is " and <staffNo> in ( select staffno from temppdtsh where
// ... )" with every value bound in `params`; both empty when no payroll is included.
struct PayrollCondition
{
    QString sql;
    QVariantMap params;
    bool isEmpty() const { return sql.isEmpty(); }
};
PayrollCondition BuildPayrollCondition(const QList<IncludedPayroll> &payrolls, int taxYear,
                                       const QString &staffNoColumn = QStringLiteral("master.staffno"));

// Writes what a run keeps in CSO.ini: [CSO] HOURS, Taxyear, UseWTE, every set-up row's
// setting and every payroll's periods, ticked or not.
void SaveRunSettings(const Setup &setup);

// Checks the number boxes and the payroll cells before anything is computed; throws
// CsoError with the message for the user.
void ValidateSetup(const Setup &setup);

// The quarter number of a date (1 to 4).
int QuarterOf(const QDate &start);

// The company record of the export page.
struct Company
{
    QString name;
    QStringList address; // five lines
};
Company ReadCompany(Database &vezoza);

// --- Figures ----------------------------------------------------------------------------

// The result grids with their header rows and row captions, figures empty.
Grid NewResultGrid(const QString &name);
const QStringList &ResultGridNames();

// Head counts and minimum wage.
struct HeadCounts
{
    Grid jobs;       // the job-title listing (13 columns)
    Grid fullTime;   // grdFullTime
    Grid partTime;   // grdPartTime
};
// The job-title listing and the full-time and part-time counts (cmdJobTitleClick).
HeadCounts JobTitleReport(Database &db, const Setup &setup);
// The employees of the job-title listing employed in the quarter (start, end or hired) that
// no count takes, because their job title has no Type or their contract type no setting, and
// what would count them; empty when every such employee is counted. `contractField` is the
// caption of the employee field the return reads as the contract type (Setup::columns.contract,
// "Full \ Part Time" by default): an employee with that field empty is told to fill it in.
QString LeftOutOfCounts(const Grid &jobs, const QString &contractField = QStringLiteral("Full \\ Part Time"));
// Rows of the listing of group and basis whose cell in `column` is "Y".
QString CountJobListing(const Grid &jobs, const QString &group, const QString &basis, int column);
// Employees of the job title employed at `date` whose contract value has `basis`.
int CountEmployedAt(Database &db, const Setup &setup, const PayrollCondition &condition, const QString &jobTitle,
                    const QString &basis, const QDate &date);
// (start sum + end sum) / 2 per group for a basis, as grdAvgApprentices / grdAvgOtherEmployees row 1.
QStringList AverageEmployed(Database &db, const Setup &setup, const PayrollCondition &condition, const QString &basis);
// "2.5", "3": a number without trailing zeros.
QString PlainNumber(double value);

struct MinimumWage
{
    Grid listing;      // grdMin: Emp No, Forenames, Surname, DOJ, DOL, Min, Pay
    QStringList counts; // per group, whole-number texts
};
MinimumWage CountOnMinimumWage(Database &db, const Setup &setup, const PayrollCondition &condition);

// Hours listing (grdEmp, 13 columns) and paid contracted hours (grdPaidConHrs).
struct HoursListing
{
    Grid listing;
    Grid paidConHrs;
};
HoursListing HoursReport(Database &db, const Setup &setup, const PayrollCondition &condition);

// Every figure of a run.
struct Figures
{
    HeadCounts heads;
    QMap<QString, Grid> grids; // by grid name
    Grid minimumListing;
    Grid hoursListing;
};
// Runs the whole return; throws CsoError for bad numbers, DbError for a failing statement.
Figures RunReturn(Database &db, const Setup &setup);

// Parts of a run, as the screen's buttons call them.
void ComputeHeadCounts(Database &db, const Setup &setup, const PayrollCondition &condition, Figures &figures);
void ComputeHours(Database &db, const Setup &setup, const QList<IncludedPayroll> &payrolls, const PayrollCondition &condition,
                  Figures &figures);
void ComputePayTotals(Database &db, const Setup &setup, const QList<IncludedPayroll> &payrolls, Figures &figures);

// A grid cell read as a number: empty or "-" is 0; throws CsoError naming the cell otherwise.
double CellNumber(const QString &text, const QString &where);

// --- The workbook ---------------------------------------------------------------------

// The export page's fields.
struct ExportFields
{
    QString year, quarter, name;
    QStringList address; // five lines
    Contact contact;
};

struct CellWrite
{
    QString sheet;
    int row = 0;
    int column = 0;
    QString text;
    bool typed = false; // a field the user typed (name, address, contact), not a figure
    bool operator==(const CellWrite &) const = default;
};

// The cells of the return, sheet by sheet in the order they are written. `defineShown`
// holds whether each of the three "Define >" buttons is shown (IncCont, Redundancy,
// OtherPayments).
QList<CellWrite> ExportCells(const ExportFields &fields, const QMap<QString, Grid> &grids, bool amalgamate,
                             const std::array<bool, 3> &defineShown);

// Whether a typed field would be read as a formula if entered as it is ("=", "+", "-", "@").
bool ReadAsFormula(const QString &text);

// The export: stores the contact, copies the template to `fileName` (never over an existing
// file), fills the cells through "Excel.Application", saves the copy and shows it. A typed
// field that would be read as a formula is written as text. Returns
// the message for the user when it stops early ("Please enter a filename", "File Already
// exists, unable to overwrite"); empty when done. Automation and file errors propagate.
QString ExportWorkbook(const QString &fileName, const ExportFields &fields, const QMap<QString, Grid> &grids,
                       bool amalgamate, const std::array<bool, 3> &defineShown);

} // namespace cso
