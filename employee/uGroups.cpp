/*
 * Maintains employee groups, whose names are in GrpNames and whose memberships are in Groups, and
 * supplies the rows and filter tests used to pick employees. Changes go through TLogFile so that
 * data and change-log lines are written together: datasets of the history module by ApplyAndLog,
 * bulk additions by a prepared insert inside WriteLogged. Reads are mostly plain selects returned
 * as strings. The chosen group and the field filter are globals shared with the employee list, so
 * their values must be in place before the list is filtered or read.
 */
#include "uGroups.h"

#include "Clock.h"
#include "Common.h"
#include "DataSetTypes.h"
#include "Database.h"
#include "uStaffKey.h"
#include "Field.h"
#include "Query.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "logfile.h"
#include "uSettings.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

#include <QSet>

namespace groups {

// Returns 0 for a usable name, otherwise the code of the first test that fails. The database is
// asked last, and without regard to case: "payroll" gives 203 when "Payroll" is stored. Trimming
// serves the blank test only; the name is otherwise taken as typed.
int CheckNewGroupName(Database &employee, const QString &name)
{
    if (name.trimmed().isEmpty())
        return 202;
    if (name.contains(QLatin1Char('\'')))
        return 851;
    if (name.contains(QLatin1Char('"')))
        return DoubleQuoteRefused;
    const QVariant found = employee.scalar(QStringLiteral("select count(*) from GrpNames where upper(GroupName) = upper(:name)"),
                                           {{QStringLiteral("name"), name}});
    return found.toInt() > 0 ? 203 : 0;
}

QString DoubleQuoteText()
{
    return QStringLiteral("The name cannot contain a double quote.");
}

void CreateGroupName(TdmEmpHst &history, TLogFile &log, const QString &name)
{
    // The name is not checked here, so it must have passed CheckNewGroupName first. The dataset is
    // opened if need be and stays open afterwards.
    Query &names = history.qryGrpNames;
    if (!names.active())
        names.open();
    names.append();
    names.fieldByName(QStringLiteral("AType")).setAsString(QStringLiteral("AType"));
    names.fieldByName(QStringLiteral("GroupName")).setAsString(name);
    names.post();
    log.ApplyAndLog(*history.employeeDatabase(), {&names});
}

namespace {

// Closes first so that the new group name takes effect when the dataset is opened again. The
// dataset is left open, and callers must close it on failure as well as on success.
void openMembers(Query &members, const QString &group)
{
    members.close();
    members.paramByName(QStringLiteral("tsGroupName")).setAsString(group);
    members.open();
}

} // namespace

int AddMembers(TdmEmpHst &history, TLogFile &log, const QString &group, const QStringList &staff, int batch)
{
    Query &members = history.qryGroups;
    Database &employee = *history.employeeDatabase();
    if (staff.isEmpty())
        return 0;
    // Each row's line names the columns of qryGroups, as the dataset's own lines do.
    QStringList columns;
    QString owner;
    // The dataset is opened only to learn its column names and owner; the rows themselves are
    // inserted by a separate statement. It is closed on both paths so that a failed open does not
    // leave it half used.
    try {
        openMembers(members, group);
        owner = members.parent() ? members.parent()->objectName() : QString();
        for (const Field *field : members.fields()) {
            if (field->fieldNo() > 0 && field->dataType() != ftBlob)
                columns << field->fieldName();
        }
    } catch (...) {
        members.close();
        throw;
    }
    members.close();
    QList<int> staffColumn; // per column: 1 the group, 2 the staff number, 0 empty
    QStringList declared;
    // For columns GroupName and StaffNo this gives 1 and 2. A column marked 0 is still named in
    // the log line, but with a null value, because the insert does not set it.
    for (const QString &c : std::as_const(columns)) {
        staffColumn << (c.compare(QLatin1String("GroupName"), Qt::CaseInsensitive) == 0 ? 1
                        : c.compare(QLatin1String("StaffNo"), Qt::CaseInsensitive) == 0 ? 2 : 0);
        declared << DeclaredColumnName(QStringLiteral("Groups"), c);
    }
    // Read once before the transaction, since every line of the run carries the same user and
    // database name.
    const QString user = CurrentUserName();
    const QString database = GetCurrentDatabaseName();
    // Every row in one transaction with its line, in list order.
    log.WriteLogged(employee, [&] {
        QSqlQuery insert = employee.newQuery();
        employee.prepare(insert, QStringLiteral("INSERT INTO Groups (GroupName, StaffNo) VALUES (:g, :s)"));
        const QVariant groupValue = employee.dialect().toDriver(group);
        // One moment is shared by all lines, so the additions of one run carry the same time.
        const QDateTime moment = wallclock::now();
        const QString dataSet = members.objectName();
        // One line's columns, the staff number's value changed for each row.
        QList<TLogFile::LoggedColumn> logged;
        for (int c = 0; c < declared.size(); ++c)
            logged.append({declared.at(c), QVariant(), staffColumn.at(c) == 1 ? QVariant(group) : QVariant()});
        for (const QString &staffNo : staff) {
            insert.bindValue(0, groupValue);
            insert.bindValue(1, employee.dialect().toDriver(staffNo));
            // A refused row ends the run: the exception leaves the callback, and no later row or
            // line is attempted.
            if (!insert.exec())
                throw DbError(insert.lastError().text());
            for (int c = 0; c < declared.size(); ++c)
                if (staffColumn.at(c) == 2)
                    logged[c].value = staffNo;
            log.LogRow(ltInserted, user, database, owner, dataSet, logged, moment);
        }
    });
    // Number of batches, rounded up: 250 staff with a batch of 100 give 349 / 100 = 3. The batch
    // size affects only this count, not how rows are written, and must be above zero.
    return int((staff.size() + batch - 1) / batch);
}

void RemoveMembers(TdmEmpHst &history, TLogFile &log, const QString &group, const QStringList &staff)
{
    Query &members = history.qryGroups;
    try {
        openMembers(members, group);
        bool any = false;
        // Each entry removes at most one row, matched without case, and unknown staff numbers are
        // passed over. A member stored twice therefore goes completely only if listed twice, as
        // GroupMembers lists it. If nothing was found, nothing is applied or logged.
        for (const QString &staffNo : staff) {
            if (members.locate(QStringLiteral("StaffNo"), staffNo, loCaseInsensitive)) {
                members.deleteRecord();
                any = true;
            }
        }
        if (any)
            log.ApplyAndLog(*history.employeeDatabase(), {&members});
    } catch (...) {
        members.close();
        throw;
    }
    members.close();
}

void DeleteGroup(TdmEmpHst &history, TLogFile &log, const QString &name)
{
    // The group as stored, found ignoring case.
    QString group = name;
    // Without a stored match the name stays as given, so memberships left under it are still
    // removed below.
    for (const QString &stored : GroupNames(*history.employeeDatabase()))
        if (stored.compare(name, Qt::CaseInsensitive) == 0)
            group = stored;
    // Members go before the name, in a separate write. If removing them fails, the exception
    // leaves the name in place and the deletion can be repeated.
    RemoveMembers(history, log, group, GroupMembers(*history.employeeDatabase(), group));
    Query &names = history.qryGrpNames;
    // Reopened to read the current rows, because CreateGroupName may have left the dataset open
    // from earlier.
    names.close();
    names.open();
    if (names.locate(QStringLiteral("GroupName"), group, loCaseInsensitive)) {
        names.deleteRecord();
        log.ApplyAndLog(*history.employeeDatabase(), {&names});
    }
    names.close();
}

QStringList GroupNames(Database &employee)
{
    QStringList names;
    for (const QVariantList &row : employee.select(QStringLiteral("select GroupName from GrpNames order by GroupName")).rows)
        names << row.value(0).toString();
    return names;
}

QStringList GroupMembers(Database &employee, const QString &group)
{
    QStringList staff;
    // The left join keeps members that have no row in Master. Staff number settles the order
    // between equal surnames.
    const ResultSet rows = employee.select(QStringLiteral("select Groups.StaffNo from Groups left join Master on "
                                                          "Master.StaffNo = Groups.StaffNo where Groups.GroupName = :g "
                                                          "order by Master.Surname, Groups.StaffNo"),
                                           {{QStringLiteral("g"), group}});
    for (const QVariantList &row : rows.rows)
        staff << row.value(0).toString();
    return staff;
}

namespace {

// Columns are taken by position, so each statement passed through here must select staff number,
// forenames and surname in that order. Nulls become empty strings.
QList<QStringList> rowsOf(const ResultSet &rows)
{
    QList<QStringList> result;
    for (const QVariantList &row : rows.rows)
        result.append({row.value(0).toString(), row.value(1).toString(), row.value(2).toString()});
    return result;
}

} // namespace

QList<QStringList> MemberRows(Database &employee, const QString &group)
{
    return rowsOf(employee.select(QStringLiteral("select Groups.StaffNo, Master.Forenames, Master.Surname from Groups "
                                                 "left join Master on Master.StaffNo = Groups.StaffNo "
                                                 "where Groups.GroupName = :g order by Master.Surname, Groups.StaffNo"),
                                  {{QStringLiteral("g"), group}}));
}

QList<QStringList> NonMemberRows(Database &employee, const QString &group, const QString &client)
{
    // The client is compared without case, but the group name must be as stored. Membership of
    // other groups does not exclude an employee.
    return rowsOf(employee.select(QStringLiteral("select StaffNo, Forenames, Surname from Master where upper(absclass) = upper(:c) "
                                                 "and StaffNo not in (select StaffNo from Groups where GroupName = :g) "
                                                 "order by Surname, StaffNo"),
                                  {{QStringLiteral("g"), group}, {QStringLiteral("c"), client}}));
}

QList<QStringList> EmployeeRows(Database &employee)
{
    return rowsOf(employee.select(QStringLiteral("select StaffNo, Forenames, Surname from Master order by Surname, StaffNo")));
}

QStringList GroupsOf(Database &employee, const QString &staffNo)
{
    // Distinct lists a group once even if the employee has several rows in it. Names come from
    // Groups itself, so one without a row in GrpNames is included too.
    QStringList names;
    for (const QVariantList &row :
         employee.select(QStringLiteral("select distinct GroupName from Groups where StaffNo = :s order by GroupName"),
                         {{QStringLiteral("s"), staffNo}})
             .rows)
        names << row.value(0).toString();
    return names;
}

QStringList GroupsOffered(Database &employee, const QString &staffNo, bool add)
{
    QSet<QString> holding;
    for (const QVariantList &row :
         staffkey::Select(employee, QStringLiteral("select GroupName from Groups where {staff}"), {{QStringLiteral("s"), staffNo}}).rows)
        holding.insert(row.value(0).toString().toUpper());
    QStringList offered;
    // With add set, the groups the employee is not in are offered; otherwise those the employee is
    // in. For stored groups A and B and an employee in A, adding offers B and removing offers A.
    // Both sides are upper-cased, so a difference in case does not hide a membership.
    for (const QString &name : GroupNames(employee))
        if (holding.contains(name.toUpper()) != add)
            offered << name;
    return offered;
}

int ApplyEmployeeGroup(TdmEmpDts &details, const QString &group, const QString &securityCode)
{
    // Set before the filter is applied, because ApplyEmployeeFilter is not passed the group. The
    // global keeps this value after the call, and the list stays open on its first record.
    CurrentGroup = group;
    Query &list = details.qryEmpDts;
    list.close();
    details.ApplyEmployeeFilter(list, securityCode);
    list.open();
    list.first();
    return list.recordCount();
}

FilterLookup ReadFilterLookup(Database &vezoza)
{
    FilterLookup lookup;
    // Captions and field names are trimmed so that padding in the table does not defeat the
    // comparison in FieldNameForCaption.
    const ResultSet rows = vezoza.select(QStringLiteral("select Caption, Fieldname from LABEL where upper(atype) = :type "
                                                        "and upper(tablename) = :table"),
                                         {{QStringLiteral("type"), QStringLiteral("A")}, {QStringLiteral("table"), QStringLiteral("MASTER")}});
    for (const QVariantList &row : rows.rows)
        lookup.append({row.value(0).toString().trimmed(), row.value(1).toString().trimmed()});
    return lookup;
}

QString FieldNameForCaption(const FilterLookup &lookup, const QString &caption)
{
    // The first entry wins when captions repeat, and an empty result means the caption is unknown.
    for (const auto &[text, field] : lookup)
        if (text.compare(caption, Qt::CaseInsensitive) == 0)
            return field;
    return QString();
}

QStringList FilterValues(Database &employee, const QString &table, const QString &field)
{
    // The names go into the statement: only plain identifiers, quoted by the driver.
    if (!SqlDialect::isIdentifier(field) || !SqlDialect::isIdentifier(table))
        return {};
    const SqlDialect &dialect = employee.dialect();
    QStringList values;
    for (const QVariantList &row : employee.select(QStringLiteral("select distinct upper(") + dialect.quoteIdentifier(field)
                                                   + QStringLiteral(") from ") + dialect.quoteIdentifier(table))
                                       .rows) {
        // A field never set and one stored empty are both offered as the one empty value.
        const QString value = row.value(0).toString();
        // Distinct treats null and an empty string as two values where the database tells them
        // apart, yet both become an empty string here, so the list is checked again. Upper-casing
        // in the statement already merges "Leeds" and "LEEDS".
        if (!values.contains(value))
            values << value;
    }
    return values;
}

bool FilterPasses(const QString &value, const QString &filterValue, bool partial)
{
    // "Leeds North" passes the filter "leeds" only when partial is set. An empty filter value
    // passes everything when partial, but otherwise only empty values.
    const QString v = value.toUpper(), f = filterValue.toUpper();
    return partial ? v.contains(f) : v == f;
}

QList<QStringList> SelectionRows(Query &employeeList)
{
    Database *db = employeeList.database();
    if (!db)
        return {};
    // Runs the list's statement again with its current parameter values, so the rows come from the
    // database and not from the records the list holds.
    QVariantMap values;
    for (int i = 0; i < employeeList.params().count(); ++i)
        values.insert(employeeList.params()[i].name(), employeeList.params()[i].value());
    const ResultSet rows = db->select(employeeList.sql(), values);
    // The field filter is not part of the statement, so it is applied to the rows here. A negative
    // column index switches it off and keeps every row.
    const int filterColumn = EmployeeFilterField.isEmpty() ? -1 : rows.columnIndex(EmployeeFilterField);
    QList<QStringList> result;
    for (int r = 0; r < rows.rows.size(); ++r) {
        if (filterColumn >= 0 && !FilterPasses(rows.rows.at(r).value(filterColumn).toString(), EmployeeFilterValue, EmployeeFilterPartial))
            continue;
        result.append({QStringLiteral("Y"), rows.value(r, QStringLiteral("StaffNo")).toString(),
                       rows.value(r, QStringLiteral("Forenames")).toString(), rows.value(r, QStringLiteral("Surname")).toString()});
    }
    return result;
}

} // namespace groups
