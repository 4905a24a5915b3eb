#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class Database;
class TLogFile;
class TdmEmpDts;

// The rules behind the main window's time-and-attendance commands.
namespace attendance {

// The current week date: Global.ini [Dravolt] Current (a date and time, "dd/mm/yyyy"), today
// at midnight when the key is missing or not a date.
QDateTime CurrentWeekDate();
// The week date of the payroll export: the same setting.
QDateTime ExportWeekDate();

// "Assign Employee Templates" without its window: opens the employee settings (qryCreWeek),
// puts the employee's row in edit (found without regard to case) or inserts one with the
// defaults (the default work template of Global.ini [Dravolt] template, "FALSE" for the last
// week, allowance and clock flags, overtime scheme "Day Hours"), runs the dialog, and when it
// answers true posts the row and saves it alone through the change log on the employee
// database; otherwise the row is cancelled. The settings are closed afterwards, also after an
// error, which reaches the caller. True when the row was saved. Nothing happens without a
// staff number.
bool AssignEmployeeTemplates(TdmEmpDts &dm, TLogFile &log, Database &employee, const QString &staffNo,
                             const std::function<bool()> &runDialog);
// The same on the program's employee data module, change log and employee database.
bool AssignEmployeeTemplates(const QString &staffNo, const std::function<bool()> &runDialog);

// The payroll export of the current area (Reraru.Ini [Dravolt] CurrentArea) and export week:
// the area must be signed off (Global.ini [AreaSignedOff]); the week number is Global.ini
// [Dravolt] <database name>CurrentWeekNo. The whole file is built and checked before it
// replaces the old one. employeeList: the staff numbers whose payments count in the header.
enum class ExportResult { NotSignedOff, Written };
ExportResult RunPayrollExport(Database &employee, Database &dictionary, Database &production, const QStringList &employeeList,
                              const QString &fileName, QStringList *warnings = nullptr);

// The pay sheet of the current area and export week (no signed-off test) written to fileName;
// false, and nothing written, when the area's week has no employee.
bool RunPaySheet(Database &employee, Database &dictionary, Database &production, const QString &fileName);

} // namespace attendance
