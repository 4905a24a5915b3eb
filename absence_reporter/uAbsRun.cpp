/*
 * Builds one SQL statement from the user's selection and runs it against each ticked employee
 * database in turn. Filter values travel as bound parameters, while column names, which cannot be
 * bound, must pass an identifier check before they enter the text. The rows of all databases
 * gather in one list, each marked with its database, and the tables are built once after the loop.
 * Point-in-time data is gathered the same way and applied to the rows before the tables take them
 * over.
 */
#include "uAbsRun.h"

#include <algorithm>

#include "Aliases.h"
#include "Database.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "uReporter.h"
#include "uStaffKey.h"

#include <algorithm>
#include <stdexcept>

namespace absrep {

namespace { namespace KESTRUM_UNITY_ID {

// Column names become part of the SQL text. Anything but an identifier ends the build with an
// exception, which in a report run happens before a database is opened.
void requirePlain(const QString &name)
{
    if (!SqlDialect::isIdentifier(name))
        throw std::invalid_argument("Not a column name: " + name.toStdString());
}

// " and upper(<column>) in (:p0, :p1, ...)" over the values in upper case; a list without
// values selects nothing.
QString inList(const QString &column, const QStringList &values, const QString &prefix, QVariantMap &params)
{
    if (values.isEmpty())
        return QStringLiteral("and 1 = 0");
    QStringList names;
    // With the prefix "cat", the values Sick and Flu give (:cat0, :cat1) bound to SICK and FLU.
    // The lists of a query share one parameter map, so each needs its own prefix or a later list
    // would overwrite an earlier one.
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString name = prefix + QString::number(i);
        params.insert(name, values.at(i).toUpper());
        names << QLatin1Char(':') + name;
    }
    return QStringLiteral("and upper(%1) in (%2)").arg(column, names.join(QStringLiteral(", ")));
}

} } // namespace KESTRUM_UNITY_ID

QString BuildFilterCondition(const QuickFilter &f, const QString &paramPrefix, QVariantMap &params)
{
    // An unknown operator or a missing column gives an empty condition, which the caller leaves
    // out, so the filter then restricts nothing.
    const QString op = f.operatorCaption.trimmed().toUpper();
    QString sqlOp;
    if (op == QLatin1String("IS EQUAL TO"))
        sqlOp = QStringLiteral(" = ");
    else if (op == QLatin1String("IS GREATER THAN OR EQUAL TO"))
        sqlOp = QStringLiteral(" >= ");
    else if (op == QLatin1String("IS LESS THAN OR EQUAL TO"))
        sqlOp = QStringLiteral(" <= ");
    else if (op == QLatin1String("IS NOT EQUAL TO"))
        sqlOp = QStringLiteral(" <> ");
    else
        return {};
    if (f.column.isEmpty())
        return {};
    KESTRUM_UNITY_ID::requirePlain(f.column);
    const QString column = QStringLiteral("master.") + f.column;
    const QString name = paramPrefix + QStringLiteral("v");
    params.insert(name, f.value);
    QString condition = column + sqlOp + QLatin1Char(':') + name;
    // A comparison with null is never true in SQL, so rows without a value need their own test.
    // The brackets keep the "or" inside this condition when it is joined to the others by "and".
    if (f.blanks)
        condition = QStringLiteral("(%1 or (%2 is null or %2 = ''))").arg(condition, column);
    return condition;
}

BuiltQuery BuildAbsenceQuery(const RunSelection &s, bool absenceMode, const QStringList &employeeColumns)
{
    BuiltQuery q;
    QStringList lines;
    const RunOptions &o = s.options;
    if (absenceMode) {
        KESTRUM_UNITY_ID::requirePlain(s.field1Column);
        if (!s.field2Column.isEmpty())
            KESTRUM_UNITY_ID::requirePlain(s.field2Column);
        const QString amount = s.useSpecialField ? s.hoursFieldName : QStringLiteral("DaysLost");
        KESTRUM_UNITY_ID::requirePlain(amount);
        QStringList columns{QStringLiteral("master.StaffNo"), QStringLiteral("master.Surname"),
                            QStringLiteral("master.Forenames"), QStringLiteral("master.NWTE"),
                            QStringLiteral("master.ContractualHours"),
                            QStringLiteral("master.%1 AS Field1Value").arg(s.field1Column),
                            QStringLiteral("absence.ACategory"), QStringLiteral("absence.AReason"),
                            QStringLiteral("absence.StartDate"), QStringLiteral("absence.EndDate"),
                            QStringLiteral("absence.ISchemeID"), QStringLiteral("absence.%1 AS AmountValue").arg(amount)};
        if (!s.field2Column.isEmpty())
            columns << QStringLiteral("master.%1 AS Field2Value").arg(s.field2Column);
        for (qsizetype i = 0; i < s.extraFields.size(); ++i) {
            // The alias carries the position, Extra0, Extra1 and so on, and RunAbsenceReport looks
            // the columns up by the same count.
            KESTRUM_UNITY_ID::requirePlain(s.extraFields.at(i).column);
            columns << QStringLiteral("master.%1 AS Extra%2").arg(s.extraFields.at(i).column).arg(i);
        }
        // The employees in key order, each one's absences found by the absence key's first
        // column: read through the start-date index instead, every absence of the period
        // would be looked up in master and the whole result sorted afterwards.
        lines << QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from master cross join absence")
              << QStringLiteral("where absence.staffno = master.staffno")
              << QStringLiteral("and absence.enddate >= :periodStart")
              << QStringLiteral("and absence.startdate < :periodEndNext");
        // An absence belongs if it overlaps the period: for March, one from 27 February to 2 March
        // ends on or after 1 March and starts before 1 April, so it is read. Excluding the day
        // after the end also lets in a start with a time on the last day.
        q.params.insert(QStringLiteral("periodStart"), QDateTime(o.periodStart, QTime(0, 0)));
        q.params.insert(QStringLiteral("periodEndNext"), QDateTime(o.periodEnd.addDays(1), QTime(0, 0)));
        lines << KESTRUM_UNITY_ID::inList(QStringLiteral("absence.ACategory"), s.categories, QStringLiteral("cat"), q.params);
    } else {
        QStringList selected;
        for (const QString &column : employeeColumns) {
            KESTRUM_UNITY_ID::requirePlain(column);
            selected << QStringLiteral("master.") + column;
        }
        // Selects the employees in post at the end of the period: joined by its last day, with no
        // leaving date or one later than midnight at the start of that day. If no columns are
        // named, whole rows are read.
        lines << QStringLiteral("select %1 from master ").arg(selected.isEmpty() ? QStringLiteral("*") : selected.join(QStringLiteral(", ")))
              << QStringLiteral("where dateofjoin < :periodEndNext")
              << QStringLiteral("and (dateofleaving is null or dateofleaving > :periodEnd)");
        q.params.insert(QStringLiteral("periodEndNext"), QDateTime(o.periodEnd.addDays(1), QTime(0, 0)));
        q.params.insert(QStringLiteral("periodEnd"), QDateTime(o.periodEnd, QTime(0, 0)));
    }
    if (s.filter1.on) {
        const QString c = BuildFilterCondition(s.filter1, QStringLiteral("f1"), q.params);
        if (!c.isEmpty())
            lines << QStringLiteral("and ") + c;
    }
    if (s.filter2.on) {
        const QString c = BuildFilterCondition(s.filter2, QStringLiteral("f2"), q.params);
        if (!c.isEmpty())
            lines << QStringLiteral("and ") + c;
    }
    // The named filter: each condition's values bound one by one, compared in upper case.
    for (qsizetype i = 0; i < s.namedFilter.size(); ++i) {
        // Conditions are joined by "and", so an employee has to match each of them. One with a
        // column but no values becomes "1 = 0", and the query finds nothing.
        const FilterCondition &c = s.namedFilter.at(i);
        if (c.column.trimmed().isEmpty())
            continue;
        KESTRUM_UNITY_ID::requirePlain(c.column.trimmed());
        // The underscore keeps the names apart: without it, value 10 of condition 1 and value 0 of
        // condition 11 would both be nf110.
        lines << KESTRUM_UNITY_ID::inList(QStringLiteral("master.") + c.column.trimmed(), ParseValueList(c.valueList),
                                          QStringLiteral("nf%1_").arg(i), q.params);
    }
    // One employee: by the key, and in any case by a second statement run only when the key
    // finds nothing (SelectBuilt).
    if (!s.employee.isEmpty()) {
        // The text is kept once with this marker and handed to staffkey::Statement twice below, so
        // both statements share all other conditions.
        lines << QStringLiteral("and {staff}");
        q.params.insert(QStringLiteral("employee"), s.employee);
    }
    if (!s.group.isEmpty()) {
        lines << QStringLiteral("and master.staffno in (select staffno from groups where upper(groupname) = :grp)");
        q.params.insert(QStringLiteral("grp"), s.group.toUpper());
    }
    // Restricting by reason with no reason chosen finds nothing. The employee query does not read
    // the absence table, so it cannot take this test.
    if (absenceMode && s.restrictByReason)
        lines << KESTRUM_UNITY_ID::inList(QStringLiteral("absence.AReason"), s.reasons, QStringLiteral("rsn"), q.params);
    // Absences of one employee that start at the same time are ordered by ikey.
    lines << (absenceMode ? QStringLiteral("order by master.staffno, absence.startdate, absence.ikey")
                          : QStringLiteral("order by master.staffno"));
    const QString sql = lines.join(QLatin1Char('\n'));
    q.sql = staffkey::Statement(sql, false, QStringLiteral("master.staffno"), QStringLiteral("employee"));
    if (!s.employee.isEmpty())
        q.anyCaseSql = staffkey::Statement(sql, true, QStringLiteral("master.staffno"), QStringLiteral("employee"));
    return q;
}

ResultSet SelectBuilt(Database &db, const BuiltQuery &query)
{
    ResultSet rows = db.select(query.sql, query.params);
    // The second statement is empty unless one employee is asked for, so other queries that find
    // nothing are not run twice.
    if (rows.isEmpty() && !query.anyCaseSql.isEmpty())
        rows = db.select(query.anyCaseSql, query.params);
    return rows;
}

DatabaseConnector DefaultConnector()
{
    return [](const QString &location) {
        // Each call makes a new Database that the caller owns; in a report run it lives for one
        // pass of the loop and is gone before the next one is opened.
        auto db = std::make_unique<Database>();
        db->setDatabaseName(aliases::EmpAbsAnl());
        ConnectEmployeeDatabase(*db, location);
        return db;
    };
}

QString CheckRunSelection(const RunSelection &s)
{
    // Without a category the list condition would be "1 = 0" and the report empty.
    // RunAbsenceReport does not call this check itself, so the caller has to.
    if (s.categories.isEmpty())
        return QStringLiteral("Please select at least one absence type.");
    // A run over no database would show empty tables as if nobody had been absent.
    if (std::none_of(s.databases.cbegin(), s.databases.cend(), [](const TickItem &d) { return d.ticked; }))
        return QStringLiteral("Please select at least one database.");
    return {};
}

ReportTables RunAbsenceReport(const RunSelection &s, const DatabaseConnector &connect, const RunProgress &progress,
                              RunExtras *extras)
{
    if (s.field1Column.isEmpty())
        throw std::invalid_argument("Please select a Report Field");
    const BuiltQuery query = BuildAbsenceQuery(s, true);
    const bool hasField2 = !s.field2Column.isEmpty();
    QList<AbsenceRow> rows;
    QList<EmployeeTotal> listed;
    QList<PointInTimeRow> pointInTime;
    QList<TickItem> ticked;
    for (const TickItem &item : s.databases)
        if (item.ticked)
            ticked << item;
    for (qsizetype i = 0; i < ticked.size(); ++i) {
        // A progress callback that returns false ends the loop, not the run: the tables are still
        // built from the databases read so far.
        if (progress && !progress(int(i), int(ticked.size()), ticked.at(i).text))
            break;
        std::unique_ptr<Database> db = connect(ticked.at(i).location);
        // This writes to the employee database itself, and comes before the select so that the
        // rows read already carry the 1.
        if (s.options.includeWte)
            db->execute(QStringLiteral("UPDATE master SET nwte = 1 WHERE nwte IS NULL"));
        const ResultSet rs = SelectBuilt(*db, query);
        const int cStaff = rs.columnIndex(QStringLiteral("StaffNo"));
        const int cSurname = rs.columnIndex(QStringLiteral("Surname"));
        const int cForenames = rs.columnIndex(QStringLiteral("Forenames"));
        const int cWte = rs.columnIndex(QStringLiteral("NWTE"));
        const int cHours = rs.columnIndex(QStringLiteral("ContractualHours"));
        const int cField1 = rs.columnIndex(QStringLiteral("Field1Value"));
        const int cField2 = rs.columnIndex(QStringLiteral("Field2Value"));
        const int cCategory = rs.columnIndex(QStringLiteral("ACategory"));
        const int cReason = rs.columnIndex(QStringLiteral("AReason"));
        const int cStart = rs.columnIndex(QStringLiteral("StartDate"));
        const int cEnd = rs.columnIndex(QStringLiteral("EndDate"));
        const int cAmount = rs.columnIndex(QStringLiteral("AmountValue"));
        QList<int> cExtra;
        for (qsizetype e = 0; e < s.extraFields.size(); ++e)
            cExtra << rs.columnIndex(QStringLiteral("Extra%1").arg(e));
        // One absence can add several rows, so this position, not the number of absences, marks
        // where the current database's rows begin for the steps below.
        const qsizetype firstRow = rows.size();
        // Most absences make one row, those across a month end one more each.
        rows.reserve(rows.size() + rs.rows.size() + rs.rows.size() / 2);
        for (const QVariantList &r : rs.rows) {
            AbsenceInput a;
            a.staffNo = r.value(cStaff).toString();
            a.surname = r.value(cSurname).toString();
            a.forenames = r.value(cForenames).toString();
            a.wte = r.value(cWte).toDouble();
            a.contractualHours = r.value(cHours).toDouble();
            a.field1 = r.value(cField1).toString();
            if (cField2 >= 0)
                a.field2 = r.value(cField2).toString();
            a.category = r.value(cCategory).toString();
            a.reason = r.value(cReason).toString();
            a.start = r.value(cStart).toDateTime().date();
            a.end = r.value(cEnd).toDateTime().date();
            a.amount = r.value(cAmount).toDouble();
            for (int c : cExtra)
                a.extra << r.value(c).toString();
            if (!a.start.isValid() || !a.end.isValid())
                continue; // an absence without both dates covers no day
            AddAbsenceToReport(a, s.options, rows);
        }
        for (qsizetype r = firstRow; r < rows.size(); ++r)
            rows[r].database = ticked.at(i).location;
        if (s.options.showAll)
            AddEmployeesWithoutAbsences(*db, s, listed);
        if (s.showPay)
            AddPayCosts(*db, rows, firstRow, s.costIncrease);
        if (s.pointInTime)
            pointInTime << ReadPointInTime(*db, s.field1Column, s.field2Column, s.pitDate, s.pitEvent1, s.pitEvent2);
    }
    // This has to wait until the loop has gathered its data, and must come before the rows are
    // moved into BuildReportTables, after which the list's content can no longer be relied on.
    if (s.pointInTime)
        ApplyPointInTime(rows, pointInTime);
    ReportTables tables = BuildReportTables(std::move(rows), s.options, hasField2, std::move(listed));
    // The extras are optional, and a null pointer skips this work. Pairs need two fields, so
    // without a second one an empty list replaces whatever the caller's structure held.
    if (extras) {
        extras->pointInTime = pointInTime;
        extras->pitValues = FillPointInTimeValueTotals(pointInTime, s.options.periodStart, s.options.periodEnd);
        extras->pitPairs = hasField2 ? FillPointInTimePairTotals(pointInTime, s.options.periodStart, s.options.periodEnd)
                                     : QList<PointInTimeTotal>();
        extras->certified = FillCertifiedReport(tables.absences);
    }
    return tables;
}

} // namespace absrep
