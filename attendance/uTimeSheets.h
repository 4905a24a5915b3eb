#pragma once

#include <QDate>
#include <QString>
#include <functional>

class Database;
class Query;
class TdmEmpDts;
class TdmEmpHst;
class TLogFile;

// Weekly time sheets: a week row in TIMES with activity lines in TmeSheet, hours as decimal
// numbers. The generation builds the current work week's sheet of each listed employee from
// the week's clocked events (TempHrs), one line per pay code (and per cost code or area when
// asked), replacing a sheet of the same week. The page's rules (week totals, leave earned
// from the hours of the leave year) are here too, so that they run without a window.
namespace attendance {

// Global.ini [Dravolt] PopulateTS: the payroll export generates time sheets first.
bool PopulateTimeSheetsEnabled();

// The column of `table` named `name` (case-insensitive) as the catalogue spells it; empty
// for an empty name. A name that is not a column of the table raises DbError naming the
// setting, so that a settings value never reaches SQL unchecked.
QString CheckedColumn(Database &db, const QString &table, const QString &name, const QString &setting);

// Replaces the employee's sheet of the week from `weekDate` to weekDate + 6 by one built from
// that week's events, on hst's sheet and line datasets; the old sheet's removal, the new
// sheet and its lines are written in one transaction through the change log. projectField
// names a column of TempHrs (empty: none); a line also ends where the cost code ("ICode") or
// area ("IArea") changes when breakOnProject is set.
void BuildTimeSheet(TdmEmpHst &hst, TLogFile &log, Database &employee, const QString &staffNo,
                    const QString &projectField, const QDate &weekDate, bool breakOnProject);

// Called before each employee of a run: the staff number, the position (1-based) and the count.
using TimeSheetProgress = std::function<void(const QString &staffNo, int position, int count)>;

// Generates the current work week's sheet of every employee of the employee list
// (dm.qryEmpDts), in list order, reading [Dravolt] ProjField (default "ICode") and
// BreakOnProject. A ProjField that is not a column of TempHrs is shown and nothing runs
// (false). Each employee's sheet is committed when done; an error ends the run and
// propagates. The list's position and the sheet datasets' state are restored afterwards.
bool CreateTimeSheets(TdmEmpDts &dm, TdmEmpHst &hst, TLogFile &log, Database &employee, const QDate &weekDate,
                      const TimeSheetProgress &progress = {});
// The same over the program's modules, for the current work week.
bool CreateTimeSheets();

// --- The sheet's totals -------------------------------------------------------------------
struct WeekTotals
{
    float total = 0;
    float weekdayOvertime = 0;
    float weekend = 0;
};
// Over every line of `lines`: weekday hours (Monday to Friday) above `contractual` are
// weekday overtime, Saturday and Sunday hours all go to the weekend figure.
WeekTotals CalculateWeekTotals(Query &lines, float contractual);
// Writes the totals into the sheet row being added or edited (TOTALHOURS, WDOVERTIME,
// WEOVERTIME), with the employee's contractual hours at the sheet's week end.
void wpCalculateWeekTotals(Query &sheet, Query &lines);
// The sum of the seven day columns of the current line.
double LineWeekTotal(Query &lines);

// --- Leave earned from hours worked -------------------------------------------------------
// Hours of the employee's sheets between two dates (both included): a week wholly inside
// counts its TOTALHOURS, a week cut by either end counts its lines' days inside.
double HoursWorkedBetween(Database &employee, const QString &staffNo, const QDate &until, const QDate &since);
// Hours of the sheet's lines on the days from `from` to `to` (both included).
double SheetHoursBetween(Database &employee, int iTimesNo, const QDate &from, const QDate &to);
// `credit` for every whole calendar month from `from`'s month on (a month whose second day
// is not after `until`) in which the employee worked at least `threshold` hours.
double QualifyingMonthsHours(Database &employee, const QString &staffNo, double credit, double threshold,
                             const QDate &until, const QDate &from);

// The seven values of the leave calculation.
struct LeaveSettings
{
    double maxHourPerYear = 1365;
    double percentOfWorkHour = 0.08;
    double hourPerMonth = 117;
    double hourPerDay = 8;
    double hourPerWeek = 37.5;
    double daysPerWeek = 7;
    double maxDaysPerYear = 20;
};
// Global.ini [HolidayAllowance], with the defaults above for missing keys.
LeaveSettings GlobalLeaveSettings();
// The values for a holiday scheme: a variable scheme whose row says to use its own values
// gives the row's; any other (also a variable scheme without a row) the Global.ini values.
LeaveSettings LeaveSettingsForScheme(int schemeId);
// "" when the settings can be used; else the message naming the setting that would divide
// by zero.
QString LeaveSettingsFault(const LeaveSettings &settings);

struct LeaveOffer
{
    QString text;            // the question shown to the user
    double newAllowance = 0; // days, or hours in a scheme counted in hours
};
// The allowance earned by `worked` hours since the leave-year start, with the minimum of a
// third of a working week for each qualifying month (`qualifyingHours`).
LeaveOffer CalculateLeave(const LeaveSettings &settings, bool days, double worked, double qualifyingHours,
                          double currentAllowance);
// A number in its shortest decimal form.
QString ShortNumber(double value);

} // namespace attendance
