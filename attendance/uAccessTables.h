#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class Database;
class TLogFile;

// The clock and door download tables (ClkEmp, ACCCTL) of Global-Prod, derived from the
// access groups, their time rules and clock groups, and each clock employee's access group.
namespace attendance {

// A clock-group row: group name, clock id, port.
struct ClockGroupRow
{
    QString group, clockId, port;
};

// An access-group entry joined with one row of its rule.
struct AccessEntry
{
    QString group, type, typeName, port, day, allDay;
    QVariant start, end;
    QString pin, accessNumber, accessName;
};

// Rule list row: group, unit, port, day, all day, start, end, PIN required.
struct AccessRuleRow
{
    QString group, unit, port, day, allDay;
    QVariant start, end;
    QString pin;
};

// Access list row: group, unit, port, access level number and name.
struct AccessRow
{
    QString group, unit, port, number, name;
};

struct AccessLists
{
    QList<AccessRuleRow> rules;
    QList<AccessRow> access;
};

// True when the access list has a row with exactly these five values (text compared with case).
bool AccessRowExists(const QList<AccessRow> &access, const QString &group, const QString &unit, const QString &name,
                     const QString &number, const QString &port);

// Adds the entries: a clock, unit or biometric entry (type without case) adds itself; any
// other entry names a clock group and adds one row per clock of that group (name without
// case). An access row is added once per group, unit, port, number and name.
void AddAccessEntries(AccessLists &lists, const QList<AccessEntry> &entries, const QList<ClockGroupRow> &clockGroups);
// Adds multi-access unit rows whose ports are already summed per group, unit, rule row and level.
void AddMultiAccessEntries(AccessLists &lists, const QList<AccessEntry> &entries);

// Replaces ClkEmp and ACCCTL in one transaction on production: for each clock employee of
// CONTROLLER_EMP_INFO, the access rows and rule rows of its access group (upper case on
// both sides), complete rows only, one key counter over both tables whose first row gets 2.
// A failure rolls back and keeps the earlier rows. progress(label, done, total) is told
// about each row.
void RebuildAccessTables(Database &production, const std::function<void(const QString &, int, int)> &progress = {});

// Gives the clock employee of the staff number (exact match) the access group, saved through
// the change log, and then rebuilds the download tables. False (nothing written) when the
// staff number has no clock-employee row.
bool SaveClockAccessGroup(Database &production, TLogFile &log, const QString &staffNo, const QString &group,
                          const std::function<void(const QString &, int, int)> &progress = {});

} // namespace attendance
