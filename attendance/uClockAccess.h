#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// What the clock-access dialog shows of one employee: the units on the clocks' network and
// the employee's access level on each, and the access groups to choose from.
namespace attendance {

struct ClockUnitAccess
{
    QString number, name, accessLevel; // accessLevel: empty where the employee has none
};

// Every CONTROLLER_INFO unit in number order with the employee's ClkEmp access level there
// (the levels of several rows of one unit joined by ", ").
QList<ClockUnitAccess> ClockUnitsOfEmployee(Database &production, const QString &staffNo);
// The access group names of AccGroup, each once, in name order.
QStringList AccessGroupNames(Database &production);
// Whether the staff number has a clock-employee row (exact match), and its access group.
bool ClockEmployeeGroup(Database &production, const QString &staffNo, QString &group);

} // namespace attendance
