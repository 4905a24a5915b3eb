#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class Database;
class Query;
class TdmEmpDts;
class TdmEmpHst;
class TLogFile;

// Employee groups (GrpNames, Groups of the employee database) and the field filter, below the
// widgets: naming and creating a group with its members, adding and removing one employee,
// choosing the group that narrows the employee list, and the filter's captions and values.
// Every write goes through the history module's qryGrpNames and qryGroups and the change log.
namespace groups {

// The message that refuses a new group name, 0 when it is acceptable: 202 for an empty
// (trimmed) name, 851 for an apostrophe, DoubleQuoteRefused for a double quote, 203 when a
// group of the same name ignoring case exists. Raises DbError.
constexpr int DoubleQuoteRefused = -1;
int CheckNewGroupName(Database &employee, const QString &name);
QString DoubleQuoteText();

// Posts the GrpNames row (AType "AType") and applies it through the change log; a database
// error raises DbError (the caller shows message 203).
void CreateGroupName(TdmEmpHst &history, TLogFile &log, const QString &name);
// Inserts a Groups row per staff number in list order with a prepared statement, all in one
// transaction that carries the rows' audit lines (each naming the columns of qryGroups, as
// that dataset's own lines do); qryGroups is left closed. Answers the number of `batch`-row
// blocks written. Raises DbError, nothing of the members written.
int AddMembers(TdmEmpHst &history, TLogFile &log, const QString &group, const QStringList &staff, int batch = 100);
// Deletes the members listed (staff numbers ignoring case) of the group.
void RemoveMembers(TdmEmpHst &history, TLogFile &log, const QString &group, const QStringList &staff);
// Deletes every member and then the group's name row (found ignoring case).
void DeleteGroup(TdmEmpHst &history, TLogFile &log, const QString &group);

// Group names in name order.
QStringList GroupNames(Database &employee);
// The staff numbers of a group's members, by surname.
QStringList GroupMembers(Database &employee, const QString &group);
// Rows of staff number, forenames and surname: the group's members (by surname), and the
// employees of a client class (ignoring case) that are not members (by surname).
QList<QStringList> MemberRows(Database &employee, const QString &group);
QList<QStringList> NonMemberRows(Database &employee, const QString &group, const QString &client);
// Every employee as staff number, forenames and surname, by surname (all client classes).
QList<QStringList> EmployeeRows(Database &employee);
// The distinct groups of an employee.
QStringList GroupsOf(Database &employee, const QString &staffNo);
// The groups offered to add the employee to (those without the employee) or to remove the
// employee from (those with), in name order; staff numbers compared ignoring case.
QStringList GroupsOffered(Database &employee, const QString &staffNo, bool add);

// Makes the group the one that narrows the employee list (empty: all employees), rebuilds and
// re-opens the list on its first row, and answers its row count.
int ApplyEmployeeGroup(TdmEmpDts &details, const QString &group, const QString &securityCode);

// --- The field filter ------------------------------------------------------------------------
// (caption, field name) pairs of the data dictionary's Master fields, in stored order.
using FilterLookup = QList<QPair<QString, QString>>;
FilterLookup ReadFilterLookup(Database &vezoza);
// The field of the first pair whose caption equals the text ignoring case; empty when none.
QString FieldNameForCaption(const FilterLookup &lookup, const QString &caption);
// The distinct upper-cased values of a field of a table; none when the field or the table is
// not a plain identifier. Raises DbError.
QStringList FilterValues(Database &employee, const QString &table, const QString &field);
// Whether a value passes the filter: upper-cased, containing the filter value (partial) or
// equal to it.
bool FilterPasses(const QString &value, const QString &filterValue, bool partial);

// The rows of the employee selection grid: every row of the employee list's statement (with
// its bound values) that passes the filter variables, as "Y", staff number, forenames and
// surname. A filter field that is not a column of the result filters nothing.
QList<QStringList> SelectionRows(Query &employeeList);

} // namespace groups
