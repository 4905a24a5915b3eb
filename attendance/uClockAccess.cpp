/*
 * Answers three read-only questions about the clocking controllers and their employees. Each
 * function runs its own selects on the database it is handed and returns trimmed text, so they
 * share no state and need no order of calls.
 */
#include "uClockAccess.h"

#include "Database.h"

namespace attendance {

QList<ClockUnitAccess> ClockUnitsOfEmployee(Database &db, const QString &staffNo)
{
    QList<ClockUnitAccess> units;
    for (const QVariantList &row : db.select(QStringLiteral("select NUMBER, NAME from CONTROLLER_INFO order by NUMBER")).rows)
        units << ClockUnitAccess{row.value(0).toString().trimmed(), row.value(1).toString().trimmed(), {}};
    // Fetched once for all units and matched in memory below; the IKEY order decides the order of
    // the joined names.
    const ResultSet levels = db.select(QStringLiteral("select CONTROLLER_NUM, AACCESSLEVEL from ClkEmp where STAFFNO = :s order by IKEY"),
                                       {{QStringLiteral("s"), staffNo}});
    for (ClockUnitAccess &unit : units) {
        QStringList names;
        for (const QVariantList &level : levels.rows) {
            const QString name = level.value(1).toString().trimmed();
            // Both numbers are compared trimmed, so padding does not hide a match. Rows "A",
            // blank, "A" and "B" of one unit give "A, B".
            if (level.value(0).toString().trimmed() == unit.number && !name.isEmpty() && !names.contains(name))
                names << name;
        }
        unit.accessLevel = names.join(QStringLiteral(", "));
    }
    return units;
}

QStringList AccessGroupNames(Database &db)
{
    QStringList names;
    for (const QVariantList &row : db.select(QStringLiteral("select distinct aGroupName from AccGroup order by aGroupName")).rows) {
        const QString name = row.value(0).toString().trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

bool ClockEmployeeGroup(Database &db, const QString &staffNo, QString &group)
{
    const ResultSet rows = db.select(QStringLiteral("select aAccGroup from CONTROLLER_EMP_INFO where STAFFNO = :s"), {{QStringLiteral("s"), staffNo}});
    // Without a row `group` keeps the caller's value; a true result can still bring an empty
    // group.
    if (rows.rows.isEmpty())
        return false;
    group = rows.rows.first().value(0).toString().trimmed();
    return true;
}

} // namespace attendance
