/*
 * Gathers the employees for a global update from three kinds of source: a select built by the
 * details module, the group table, or a query that is already open. VisibleRows runs its own
 * statement, while the functions given a Query read the records it already holds.
 * VisibleGroupStaff takes its set of visible staff from QueryRows, and StaffOf reduces a list of
 * rows to its staff numbers.
 */
#include "uGlobUp.h"

#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "d_EmpDts.h"
#include "uGroups.h"

#include <QSet>

namespace globup {

QList<StaffRow> VisibleRows(TdmEmpDts &details, const QString &base, const QString &securityCode)
{
    const EmployeeFilter filter = details.BuildEmployeeFilter(base, securityCode);
    QList<StaffRow> rows;
    // A filter that could not be built gives an empty list without running a select, so callers
    // see it as no visible employees.
    if (!filter.ok)
        return rows;
    const ResultSet result = details.qryEmpDts.database()->select(filter.sql, filter.values);
    for (int r = 0; r < result.rows.size(); ++r)
        rows.append({result.value(r, QStringLiteral("StaffNo")).toString(), result.value(r, QStringLiteral("PostName")).toString()});
    return rows;
}

QList<StaffRow> GroupRows(Database &employee, const QString &group, Query &employeeList)
{
    // Post names come from the list passed in, not from the database, so with a closed list each
    // member is still returned, with an empty name. If a staff number occurs twice, the later
    // row's name replaces the earlier.
    QHash<QString, QString> postNames;
    if (employeeList.active()) {
        const int staff = employeeList.fieldByName(QStringLiteral("StaffNo")).index();
        const Field *post = employeeList.findField(QStringLiteral("PostName"));
        for (int r = 0; r < employeeList.recordCount(); ++r)
            postNames.insert(employeeList.valueAt(r, staff).toString(), post ? employeeList.valueAt(r, post->index()).toString() : QString());
    }
    QList<StaffRow> rows;
    for (const QString &staffNo : groups::GroupMembers(employee, group))
        rows.append({staffNo, postNames.value(staffNo)});
    return rows;
}

QStringList VisibleGroupStaff(Database &employee, const QString &group, Query &visible)
{
    // The set only answers membership; the order of the result comes from GroupMembers. Staff
    // numbers must match exactly, including case, and a closed query gives an empty result.
    QSet<QString> seen;
    for (const StaffRow &row : QueryRows(visible))
        seen.insert(row.first);
    QStringList staff;
    for (const QString &staffNo : groups::GroupMembers(employee, group))
        if (seen.contains(staffNo))
            staff << staffNo;
    return staff;
}

QList<StaffRow> QueryRows(Query &query)
{
    QList<StaffRow> rows;
    if (!query.active())
        return rows;
    // StaffNo must be a column of the query, but PostName may be absent, which leaves the second
    // half of each pair empty.
    const int staff = query.fieldByName(QStringLiteral("StaffNo")).index();
    const Field *post = query.findField(QStringLiteral("PostName"));
    for (int r = 0; r < query.recordCount(); ++r)
        rows.append({query.valueAt(r, staff).toString(), post ? query.valueAt(r, post->index()).toString() : QString()});
    return rows;
}

QStringList StaffOf(const QList<StaffRow> &rows)
{
    QStringList staff;
    for (const StaffRow &row : rows)
        staff << row.first;
    return staff;
}

} // namespace globup
