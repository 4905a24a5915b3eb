#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class Database;
class Query;
class TdmEmpDts;

// The employees a global update applies to, below the widgets: all employees the user may
// see, the members of a group, or the records of a filtered employee query; as rows of staff
// number and post name for the list the user trims, or as the staff numbers of the result.
namespace globup {

using StaffRow = QPair<QString, QString>; // staff number, post name

// The employees the user of the security code may see, in the order of the statement built
// from `base` (the employee list's own text for the result). Raises DbError.
QList<StaffRow> VisibleRows(TdmEmpDts &details, const QString &base, const QString &securityCode);
// The group's members in surname order with the post name of the employee list's row of
// the same staff number (empty when the list does not hold it).
QList<StaffRow> GroupRows(Database &employee, const QString &group, Query &employeeList);
// The group's members that the query (the employees the user may see, filtered) holds.
QStringList VisibleGroupStaff(Database &employee, const QString &group, Query &visible);
// Staff number and post name of every record of an open query.
QList<StaffRow> QueryRows(Query &query);
QStringList StaffOf(const QList<StaffRow> &rows);

} // namespace globup
