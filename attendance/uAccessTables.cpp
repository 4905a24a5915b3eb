/*
 * Works out which clocks and doors each employee may use, and when, and refills ClkEmp and ACCCTL
 * from that. RebuildAccessTables selects the access entries joined to their rules, expands them in
 * memory into one access list and one rule list, and then copies the rows of each employee's group
 * into the two tables. SaveClockAccessGroup changes one employee's group first and then runs the
 * same full rebuild. Everything is read as text by column position, so the select and the code
 * that reads it must stay in step.
 */
#include "uAccessTables.h"

#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "logfile.h"
#include "UnityId.h"

#include <QDateTime>

namespace { namespace KESTRUM_UNITY_ID {

// The port and type columns are left open because the multi-access query needs aggregates there.
// %1 is the port and %2 the type, although %2 stands first in the select list, so the port is the
// first argument passed to arg().
const QString entrySql = QStringLiteral(
    "select g.aGroupName, %2, g.aTypeName, %1, r.ADAYOFWEEK, r.LALLDAY, r.TSTART, r.TEND, r.LPINREQ, g.iAccType, g.aAccName "
    "from AccGroup g, AccRule r where g.iRuleId = r.iRuleNum");

// Takes the columns purely by position in entrySql; adding or moving a column there means
// renumbering here. A null port or access number becomes an empty string, which
// RebuildAccessTables later uses to leave the row out. Start and end stay QVariant so that their
// validity can be tested at insert time.
QList<attendance::AccessEntry> entriesOf(const ResultSet &rs)
{
    QList<attendance::AccessEntry> out;
    for (const QVariantList &row : rs.rows) {
        attendance::AccessEntry e;
        e.group = row.value(0).toString();
        e.type = row.value(1).toString();
        e.typeName = row.value(2).toString();
        e.port = row.value(3).isNull() ? QString() : row.value(3).toString();
        e.day = row.value(4).toString();
        e.allDay = row.value(5).toString();
        e.start = row.value(6);
        e.end = row.value(7);
        e.pin = row.value(8).toString();
        e.accessNumber = row.value(9).isNull() ? QString() : row.value(9).toString();
        e.accessName = row.value(10).toString();
        out << e;
    }
    return out;
}

// The join repeats an entry for each row of its rule, so the rule list takes every call while the
// access list takes only new combinations. An entry with five weekday rows gives five rule rows
// but one access row.
void addOne(attendance::AccessLists &lists, const attendance::AccessEntry &e, const QString &unit, const QString &port)
{
    lists.rules << attendance::AccessRuleRow{e.group, unit, port, e.day, e.allDay, e.start, e.end, e.pin};
    if (!attendance::AccessRowExists(lists.access, e.group, unit, e.accessName, e.accessNumber, port))
        lists.access << attendance::AccessRow{e.group, unit, port, e.accessNumber, e.accessName};
}

} } // namespace KESTRUM_UNITY_ID

namespace attendance {


// Name comes before number here, the reverse of the fields in AccessRow. Both are strings, so
// swapped arguments would compile and simply never match.
bool AccessRowExists(const QList<AccessRow> &access, const QString &group, const QString &unit, const QString &name,
                     const QString &number, const QString &port)
{
    for (const AccessRow &a : access)
        if (a.group == group && a.unit == unit && a.port == port && a.number == number && a.name == name)
            return true;
    return false;
}

// For a clock group, the unit and port come from the clock row and the entry's own port is
// ignored. An entry naming Doors, with clock rows (DOORS, 4, 1) and (doors, 5, 2), adds unit 4
// port 1 and unit 5 port 2. An entry whose name matches no clock group adds nothing.
void AddAccessEntries(AccessLists &lists, const QList<AccessEntry> &entries, const QList<ClockGroupRow> &clockGroups)
{
    for (const AccessEntry &e : entries) {
        const QString type = e.type.toUpper();
        if (type == QLatin1String("CLOCK") || type == QLatin1String("UNIT") || type == QLatin1String("BIOMETRIC")) {
            KESTRUM_UNITY_ID::addOne(lists, e, e.typeName, e.port);
            continue;
        }
        for (const ClockGroupRow &c : clockGroups)
            if (c.group.compare(e.typeName, Qt::CaseInsensitive) == 0)
                KESTRUM_UNITY_ID::addOne(lists, e, c.clockId, c.port);
    }
}

// No type test is needed because the caller's query has already selected only MAU entries;
// typeName serves directly as the unit.
void AddMultiAccessEntries(AccessLists &lists, const QList<AccessEntry> &entries)
{
    for (const AccessEntry &e : entries)
        KESTRUM_UNITY_ID::addOne(lists, e, e.typeName, e.port);
}

void RebuildAccessTables(Database &db, const std::function<void(const QString &, int, int)> &progress)
{
    // Calling an empty std::function throws, so the optional callback is tested in this one place.
    auto tell = [&progress](const QString &label, int done, int total) {
        if (progress)
            progress(label, done, total);
    };
    QList<ClockGroupRow> groups;
    for (const QVariantList &row : db.select(QStringLiteral("select aGroupName, iClockID, iPortid from ClkGroup")).rows)
        groups << ClockGroupRow{row.value(0).toString(), row.value(1).toString(), row.value(2).toString()};
    AccessLists lists;
    const QList<AccessEntry> entries = KESTRUM_UNITY_ID::entriesOf(db.select(KESTRUM_UNITY_ID::entrySql.arg(QStringLiteral("g.iPortNum"), QStringLiteral("g.aType"))));
    tell(QStringLiteral("Updating Access Units"), 0, entries.size());
    AddAccessEntries(lists, entries, groups);
    // Summing the ports folds a unit's entries into one row: ports 1 and 2 with the same rule row
    // and access level become port 3. The type needs max() because it is not in the group by list.
    const QList<AccessEntry> mau = KESTRUM_UNITY_ID::entriesOf(
        db.select(KESTRUM_UNITY_ID::entrySql.arg(QStringLiteral("sum(g.iPortNum)"), QStringLiteral("max(g.aType)")) +
                  QStringLiteral(" and upper(g.aType) = 'MAU' group by g.aGroupName, g.aTypeName, r.ADAYOFWEEK, r.LALLDAY, "
                                 "r.TSTART, r.TEND, r.LPINREQ, g.iAccType, g.aAccName")));
    tell(QStringLiteral("Updating Multi-Access Units"), 0, mau.size());
    AddMultiAccessEntries(lists, mau);

    // The lists are complete before the transaction starts, so an error while reading them leaves
    // both tables untouched.
    TransactionGuard guard(db);
    db.execute(QStringLiteral("delete from ClkEmp"));
    db.execute(QStringLiteral("delete from ACCCTL"));
    const ResultSet employees = db.select(QStringLiteral("select STAFFNO, aAccGroup, EMP_NUM from CONTROLLER_EMP_INFO"));
    // The counter is raised before use and is not reset per employee. A first employee with two
    // access rows and three rules gets keys 2 to 3 in ClkEmp and 4 to 6 in ACCCTL.
    int key = 1;
    for (int r = 0; r < employees.rows.size(); ++r) {
        tell(QStringLiteral("Updating Time Units"), r + 1, employees.rows.size());
        const QVariantList &emp = employees.rows.at(r);
        const QString group = emp.value(1).toString().toUpper();
        for (const AccessRow &a : lists.access) {
            if (a.group.toUpper() != group || a.unit.isEmpty() || a.port.isEmpty() || a.name.isEmpty() || a.number.isEmpty())
                continue;
            db.execute(QStringLiteral("insert into ClkEmp (EMP_NUM, STAFFNO, IKEY, CONTROLLER_NUM, READER_SIDE_RIGHTS, IACCESSLEVEL, "
                                      "AACCESSLEVEL) values (:e, :s, :k, :u, :p, :n, :a)"),
                       {{QStringLiteral("e"), emp.value(2)}, {QStringLiteral("s"), emp.value(0)}, {QStringLiteral("k"), ++key},
                        {QStringLiteral("u"), a.unit}, {QStringLiteral("p"), a.port}, {QStringLiteral("n"), a.number.toInt()},
                        {QStringLiteral("a"), a.name}});
        }
        for (const AccessRuleRow &rule : lists.rules) {
            if (rule.group.toUpper() != group || rule.unit.isEmpty() || rule.port.isEmpty() || rule.day.isEmpty())
                continue;
            // All-day rules need valid times too. The test runs only for rules that reach an
            // employee, so a rule without times in a group nobody uses does not stop the rebuild.
            if (!rule.start.toDateTime().isValid() || !rule.end.toDateTime().isValid())
                throw DbError(QStringLiteral("The access rule of group \"%1\" on %2 has no start or end time.").arg(rule.group, rule.day));
            db.execute(QStringLiteral("insert into ACCCTL (EMP_NUM, STAFFNO, IKEY, CONTROLLER_NUM, READER_SIDE_RIGHTS, ADAYOFWEEK, "
                                      "LALLDAY, TSTART, TEND, LPINREQ) values (:e, :s, :k, :u, :p, :d, :l, :ts, :te, :pin)"),
                       {{QStringLiteral("e"), emp.value(2)}, {QStringLiteral("s"), emp.value(0)}, {QStringLiteral("k"), ++key},
                        {QStringLiteral("u"), rule.unit}, {QStringLiteral("p"), rule.port}, {QStringLiteral("d"), rule.day},
                        {QStringLiteral("l"), rule.allDay}, {QStringLiteral("ts"), rule.start.toDateTime()},
                        {QStringLiteral("te"), rule.end.toDateTime()}, {QStringLiteral("pin"), rule.pin}});
        }
    }
    guard.commit();
}

bool SaveClockAccessGroup(Database &db, TLogFile &log, const QString &staffNo, const QString &group,
                          const std::function<void(const QString &, int, int)> &progress)
{
    Query q(&db);
    q.setSql(QStringLiteral("select * from CONTROLLER_EMP_INFO where STAFFNO = :s"));
    q.setCachedUpdates(true);
    q.setUpdateTable(QStringLiteral("CONTROLLER_EMP_INFO"), {QStringLiteral("EMP_NUM"), QStringLiteral("NAME")});
    AttachChangeLog(q, log);
    q.paramByName(QStringLiteral("s")).setValue(staffNo);
    q.open();
    // Leaves before the rebuild as well, so an unknown staff number costs no table refill.
    if (q.isEmpty())
        return false;
    q.edit();
    q.fieldByName(QStringLiteral("aAccGroup")).setAsString(group);
    q.post();
    {
        // The inner block ends the logged change before the rebuild begins. RebuildAccessTables
        // selects the employees again and must find the new group there.
        ChangeLogUnit unit(log, db);
        log.ApplyAndLog(db, {&q});
        unit.commit();
    }
    RebuildAccessTables(db, progress);
    return true;
}

} // namespace attendance
