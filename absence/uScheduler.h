#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Database;
class TdmEmpDts;
class Query;
class TEmpAbsRules;
class TLogFile;

// The rules of the absence planner chart that need no window: its queries (every value
// bound), the colours of its bar types, its stored colours and the rewrite of an absence
// whose bar the user moved or stretched.
namespace scheduler {

inline const QString AllText = QStringLiteral("<All>");

// The employee filters of the chart, each "<All>" or a value; `extra` is handed to the
// filter dialog and back unchanged.
struct EmployeeFilters
{
    QString group = AllText;
    QString division = AllText;
    QString department = AllText;
    QString jobTitle = AllText;
    QString extra = QStringLiteral("IN");
};

struct Statement
{
    QString sql;
    QVariantMap values;
};

// The chart rows: `base` (the employee list's statement over Master with its bound values)
// narrowed by the filters that are not "<All>", in the order division, department, job
// title, group.
Statement RowsStatement(const Statement &base, const EmployeeFilters &filters);
// One row of the chart: its caption (PostName, else forenames and surname) and staff number.
struct ChartRow
{
    QString caption;
    QString staffNo;
};
// The chart's employee rows in staff-number order: Master narrowed by the employee list's own
// filter and the user's view restriction (when the employee data module is there), then by
// the chart's filters.
QList<ChartRow> EmployeeRows(Database &employee, const EmployeeFilters &filters, TdmEmpDts *dm, const QString &userCode);
// The absences of one employee (allEmployees false) or of every employee the filters let
// through, optionally restricted to `categories` (restricted with none selected: no rows).
Statement BarsStatement(bool allEmployees, const QString &staffNo, const EmployeeFilters &filters, bool restricted,
                        const QStringList &categories);
// Every category used by an absence, in order.
QStringList AllCategories(Database &employee);

// The fill colour of the bar type made for the j-th absence: the sixteen standard colours
// in turn.
QColor PaletteColour(int j);

// A colour as an integer 00BBGGRR and back.
int ColourToBgr(const QColor &colour);
QColor ColourFromBgr(int value);

// The chart's stored colours, in Reraru.Ini [AbsenceChart].
struct ChartColours
{
    int chartBack = 0;
    int axisBack = 0;
    int axisText = 0;
    int legendBack = 0;
    int monthNumber = 0;
    int nonWork = 0xFFFFFF;
};
ChartColours ReadChartColours();
void WriteChartColours(const ChartColours &colours);

// What the chart knows of a changed bar: its absence and its new days (end exclusive, as
// the chart draws it).
struct BarChange
{
    QString staffNo;
    int absenceKey = 0;
    QDate start;
    QDate endExclusive;
};
struct MoveResult
{
    bool found = false;   // false: the absence is gone and nothing was written
    bool cut = false;     // the end was cut at the leave-year end (message 179 shown)
    QDate end;            // the stored end date
    double daysLost = 0;
};
// Rewrites the changed bar's absence: dates, days lost (working days of the employee's
// scheme, times hoursPerDay when the unit is hours), cost from the pay record in force at
// the start, total cost; then, in the same transaction, its day rows, the scheme totals
// and the employee's leave figures, as the absence screen does on a save (no dialogs).
// The employee list (the rules' master query) is moved to the absence's employee.
// `absences` is the history module's absence query (parameter EmpNo), `master` the
// employee list the rules work on.
MoveResult MoveAbsence(TEmpAbsRules &rules, Query &absences, Query &master, Database &employee, TLogFile &log,
                       const BarChange &change, const QDate &leaveYearEnd, double hoursPerDay, const QString &unitText);

} // namespace scheduler
