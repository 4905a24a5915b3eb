#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Database;
class TLogFile;

// The supervisor sheets: one HTML table per employee and week that a foreman fills in by hand,
// with the expected time of each day, optionally last week's figures, the annual-leave days,
// the planned (or last week's clocked) events of each day and the employee's allowances.
// Texts from the data are escaped; the pages are UTF-8 and say so.
namespace attendance {

// Last week's figures of an employee (hours, rounded to two decimals half to even).
struct LastWeekTotals
{
    bool found = false;
    double day[7] = {0, 0, 0, 0, 0, 0, 0};
    double total = 0, morningOT = 0, ot1 = 0, ot2 = 0, ot3 = 0;
};

struct SheetAllowance
{
    QString code, description;
    double occurrence = 0, rate = 0;
};

// Everything one employee's table shows.
struct SheetEmployee
{
    QString staffNo, name;
    QDate start;                 // S: the first day of the sheet's week
    bool lastWeek = false;       // LW
    LastWeekTotals last;
    double expected[7] = {0, 0, 0, 0, 0, 0, 0}; // hours of the week template's days
    bool holiday[7] = {false, false, false, false, false, false, false};
    double holidayAmount[7] = {0, 0, 0, 0, 0, 0, 0};
    QStringList events[7];
    QList<SheetAllowance> allowances;
};

// The sheet's start: the week-beginning date moved forward (at most six days) to the weekday
// of the cycle's start; the date itself when it already falls on it or there is no cycle.
QDate SheetStartDate(const QDate &weekBeginning, const QDate &cycleStart);
// Hours of minutes with two decimals, half to even (450 -> 7.5).
double SheetHours(double minutes);
// Shortest decimal text of a number (7.5, 450, 0).
QString SheetNumber(double value);

// Reads what the employee's table shows. templateName: the employee's cycle template
// (tweektpl.ATEMPLATE); a template naming no cycle is taken as the week template itself.
// lastWeek: the employee's "Last Week" setting; without day rows in the week before, the
// sheet shows plain cells (and the result's lastWeek is false).
SheetEmployee LoadSheetEmployee(Database &employee, Database &production, const QString &staffNo, const QString &name,
                                const QString &templateName, bool lastWeek, const QDate &weekBeginning);

// LastWeekFigures: the employee's day rows of the week (ttplWeek), at most eight, in day order.
LastWeekTotals LastWeekFigures(Database &employee, const QString &staffNo, const QDate &weekDate);
// TemplateDayEvents: the day template's rows of the day ("hh:nn<br>hh:nn", breaks in bold).
QStringList TemplateDayEvents(Database &production, const QString &dayName, const QString &weekTemplate);
// LastWeekDayEvents: the employee's clocked events of the day of the week, formatted as above.
QStringList LastWeekDayEvents(Database &employee, const QString &staffNo, const QString &dayName, const QDate &weekDate);
// AnnualLeaveOnDate: the duration of the first annual-leave day on the date; false when none.
bool AnnualLeaveOnDate(Database &employee, const QString &staffNo, const QDate &date, double &duration);

// The file's header and footer lines.
QStringList SheetHeader(const QString &userName, const QDateTime &now);
QStringList SheetFooter(const QString &foreman, const QString &userName, const QDateTime &now);
// AppendEmployeeSheet: the employee's table.
void AppendEmployeeSheet(QStringList &lines, const SheetEmployee &employee);

// The folder of one foreman's individual sheets: <local data>Sheets/<name>/<ddmmyyyy>/, the
// name without blanks, apostrophes or slashes.
QString SheetFolder(const QString &localDataFolder, const QString &foremanName, const QDate &today);
// The individual file of an employee: "<name> <staff number>.html", slashes left out.
QString SheetFileName(const QString &name, const QString &staffNo);
// Writes the lines, each ending in CR LF, as UTF-8.
void WriteSheetFile(const QString &fileName, const QStringList &lines);

// CreateGroupFromList: a group of type "AType" named `name` (trimmed; refused when empty)
// holding the staff numbers, saved through the change log in one transaction.
void CreateGroupFromList(Database &employee, TLogFile &log, const QString &name, const QStringList &staffNos);
// SaveSubordinateList: the foreman's subordinates replaced by the staff numbers, through the
// change log in one transaction (a failure keeps the old list).
void SaveSubordinateList(Database &employee, TLogFile &log, const QString &foreman, const QStringList &staffNos);
// The staff numbers of the foreman's subordinates and of a group's members.
QStringList SubordinatesOf(Database &employee, const QString &foreman);
QStringList GroupMembers(Database &employee, const QString &group);
QStringList GroupNames(Database &employee);

} // namespace attendance
