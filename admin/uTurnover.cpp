/*
 * Works out staff turnover from the master table: head count, leavers and starters per week or
 * month, if wanted for certain classes and for the values of one field. RunReport drives it:
 * Periods cuts the range, CountPeriod runs three counts for each piece and value, and PeriodRow
 * turns them into text. GroupingCaptions, GroupingField and GroupingValues supply, in that order,
 * the field and values a caller can pass to RunReport. Values are bound as parameters, but a field
 * name becomes part of the SQL and must pass checkedColumn first.
 */
#include "uTurnover.h"

#include "UnityId.h"

#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "SqlDialect.h"
#include "uDateText.h"
#include "uSettings.h"

#include <QVariantMap>

#include <stdexcept>

namespace turnover {

namespace { namespace KESTRUM_UNITY_ID {

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// "upper(absclass) in (:c0, :c1, ...)" with the classes bound; empty without classes.
QString classCondition(const QStringList &classes, QVariantMap &params)
{
    // No classes means no restriction, so callers test for the empty text before adding "and" or
    // "where". Two classes give upper(absclass) in (:c0, :c1) and add c0 and c1 to params, names
    // the caller must not use itself.
    if (classes.isEmpty())
        return {};
    QStringList names;
    for (int i = 0; i < classes.size(); ++i) {
        const QString name = QStringLiteral("c%1").arg(i);
        names << QLatin1Char(':') + name;
        params.insert(name, classes.at(i).toUpper());
    }
    return QStringLiteral("upper(absclass) in (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString checkedColumn(Database &db, const QString &field)
{
    if (!SqlDialect::isIdentifier(field.trimmed()))
        throw std::invalid_argument(QStringLiteral("\"%1\" is not a field name").arg(field).toStdString());
    return db.dialect().quoteIdentifier(field.trimmed());
}

// params is taken by value, so the class and group parameters added here stay out of the caller's
// map. Rows without a staffno are not counted.
int count(Database &db, const QString &condition, const Narrowing &narrowing, QVariantMap params)
{
    QString sql = QStringLiteral("select count(staffno) from master where ") + condition;
    const QString classes = classCondition(narrowing.classes, params);
    if (!classes.isEmpty())
        sql += QStringLiteral(" and ") + classes;
    if (!narrowing.field.isEmpty()) {
        sql += QStringLiteral(" and ") + checkedColumn(db, narrowing.field) + QStringLiteral(" = :groupValue");
        params.insert(QStringLiteral("groupValue"), narrowing.value);
    }
    return db.scalar(sql, params).toInt();
}

} } // namespace KESTRUM_UNITY_ID

QList<Period> Periods(const QDate &start, const QDate &end, bool weekly)
{
    QList<Period> periods;
    QDate s = start;
    // Only the first month can begin late: monthly from 15 January to 10 March gives 15 to 31
    // January, all of February and 1 to 10 March. Weeks run from the weekday of start, whichever
    // it is.
    QDate e = weekly ? s.addDays(6) : QDate(s.year(), s.month(), s.daysInMonth());
    // An invalid start, or one after end, gives no periods. The last piece is cut at end, so the
    // pieces cover the range without gap or overlap.
    while (s.isValid() && s <= end) {
        periods << Period{s, e > end ? end : e};
        if (weekly) {
            s = s.addDays(7);
            e = s.addDays(6);
        } else {
            s = QDate(s.year(), s.month(), 1).addMonths(1);
            e = QDate(s.year(), s.month(), s.daysInMonth());
        }
    }
    return periods;
}

QString TurnoverText(int leavers, int staff)
{
    if (staff == 0)
        return QStringLiteral("0%");
    // Whole hundredths of a percent are cut, not rounded: 2 of 3 gives 6666, shown as 66.66%. The
    // 64-bit type is needed because leavers * 10000 would overflow a 32-bit int from 214749
    // leavers on.
    const qint64 hundredths = qint64(leavers) * 10000 / staff;
    QString text = QString::number(hundredths / 100);
    const qint64 fraction = hundredths % 100;
    if (fraction != 0) {
        // The leading zero keeps 1.05 apart from 1.5: 105 has the fraction 05, while 1250 has 50,
        // which is shortened to give 12.5%.
        QString digits = QStringLiteral("%1").arg(qAbs(fraction), 2, 10, QLatin1Char('0'));
        if (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return text + QLatin1Char('%');
}

QString ClassRestrictionText(const QStringList &classes)
{
    QStringList quoted;
    for (const QString &c : classes)
        quoted << QLatin1Char('"') + c.toUpper() + QLatin1Char('"');
    return quoted.join(QLatin1Char(','));
}

Counts CountPeriod(Database &employee, const QDate &start, const QDate &end, const Narrowing &narrowing)
{
    using namespace KESTRUM_UNITY_ID;
    // The upper bound is the following day, itself excluded, so a date stored with a time on the
    // last day still counts.
    const QDate dayAfter = end.addDays(1);
    Counts counts;
    // Staff is the head count as the period opens: someone leaving on the first day is in both
    // staff and leavers, someone joining that day is not in staff. Joining and leaving within the
    // period counts as starter and leaver but not as staff, so turnover can exceed 100%.
    counts.staff = count(employee, QStringLiteral("dateofjoin < :s and (dateofleaving is null or dateofleaving >= :s)"), narrowing,
                         {{QStringLiteral("s"), start}});
    counts.leavers = count(employee, QStringLiteral("dateofleaving >= :s and dateofleaving < :e"), narrowing,
                           {{QStringLiteral("s"), start}, {QStringLiteral("e"), dayAfter}});
    counts.starters = count(employee, QStringLiteral("dateofjoin >= :s and dateofjoin < :e"), narrowing,
                            {{QStringLiteral("s"), start}, {QStringLiteral("e"), dayAfter}});
    return counts;
}

QStringList PeriodRow(const Period &period, const Counts &counts, const QString &value)
{
    using namespace KESTRUM_UNITY_ID;
    return {dateText(period.start),           dateText(period.end),
            QString::number(counts.staff),    QString::number(counts.leavers),
            QString::number(counts.starters), TurnoverText(counts.leavers, counts.staff),
            value};
}

QStringList GroupingCaptions(Database &dictionary, Database &employee)
{
    QStringList columns;
    for (const QString &c : employee.columnNames(QStringLiteral("Master")))
        columns << c.toUpper();
    const ResultSet rows = dictionary.select(
        QStringLiteral("select fieldname,caption from label where upper(tablename) = 'MASTER' and upper(atype) = 'A' order by caption"));
    QStringList captions;
    for (int i = 0; i < rows.rows.size(); ++i) {
        // Only labels whose column exists in Master are offered, since a query on an absent column
        // would fail.
        if (columns.contains(rows.value(i, QStringLiteral("fieldname")).toString().trimmed().toUpper()))
            captions << rows.value(i, QStringLiteral("caption")).toString();
    }
    return captions;
}

QString GroupingField(Database &dictionary, const QString &caption)
{
    const ResultSet rows = dictionary.select(
        QStringLiteral("select fieldname,caption from label where upper(tablename) = 'MASTER' and upper(atype) = 'A' order by Fieldname"));
    // If captions repeat, the first by field name is taken. The empty result for an unknown
    // caption makes RunReport give an ungrouped report.
    for (int i = 0; i < rows.rows.size(); ++i) {
        if (rows.value(i, QStringLiteral("caption")).toString().compare(caption, Qt::CaseInsensitive) == 0)
            return rows.value(i, QStringLiteral("fieldname")).toString().trimmed();
    }
    return {};
}

QStringList GroupingValues(Database &employee, const QString &field, const QStringList &classes)
{
    using namespace KESTRUM_UNITY_ID;
    QVariantMap params;
    QString sql = QStringLiteral("Select Distinct ") + checkedColumn(employee, field) + QStringLiteral(" from Master");
    const QString restriction = classCondition(classes, params);
    if (!restriction.isEmpty())
        sql += QStringLiteral(" where ") + restriction;
    const ResultSet rows = employee.select(sql, params);
    QStringList values;
    for (const QVariantList &row : rows.rows)
        values << row.value(0).toString();
    return values;
}

QStringList Classes(Database &employee)
{
    const ResultSet rows = employee.select(QStringLiteral("select distinct absclass from master order by 1"));
    QStringList values;
    for (const QVariantList &row : rows.rows)
        values << row.value(0).toString();
    return values;
}

QList<ReportRow> RunReport(Database &employee, const QDate &start, const QDate &end, bool weekly, const QString &field,
                           const QStringList &values, const QStringList &classes)
{
    QList<ReportRow> rows;
    const bool grouped = !field.isEmpty() && !values.isEmpty();
    for (const Period &period : Periods(start, end, weekly)) {
        if (grouped) {
            for (const QString &value : values)
                rows << ReportRow{PeriodRow(period, CountPeriod(employee, period.start, period.end, {classes, field, value}), value)};
        } else {
            rows << ReportRow{PeriodRow(period, CountPeriod(employee, period.start, period.end, {classes, {}, {}}), {})};
        }
    }
    // The total is counted afresh over the whole range, not added up from the periods: staff is a
    // head count, and adding would count the same person once per period.
    const Period whole{start, end};
    if (!grouped) {
        rows << ReportRow{PeriodRow(whole, CountPeriod(employee, start, end, {classes, {}, {}}), {})};
        return rows;
    }
    // The grand total covers the listed values only, and its percentage comes from the summed
    // counts: 1 of 10 and 1 of 30 make 2 of 40, so 5%. A value listed twice would count twice.
    Counts sum;
    for (const QString &value : values) {
        const Counts c = CountPeriod(employee, start, end, {classes, field, value});
        rows << ReportRow{PeriodRow(whole, c, value + QStringLiteral(" Total"))};
        sum.staff += c.staff;
        sum.leavers += c.leavers;
        sum.starters += c.starters;
    }
    rows << ReportRow{PeriodRow(whole, sum, {})};
    return rows;
}

QString ReasonField()
{
    return IniFile(GlobalIniFileName()).readString(QStringLiteral("turnover"), QStringLiteral("reason"));
}

QList<QStringList> ListLeavers(Database &employee, const QDate &start, const QDate &end, const QStringList &classes,
                               const QString &reasonField)
{
    using namespace KESTRUM_UNITY_ID;
    // The same date bounds as the leavers count in CountPeriod; change both together, or the list
    // and the figure will disagree.
    QVariantMap params{{QStringLiteral("s"), start}, {QStringLiteral("e"), end.addDays(1)}};
    QString sql = QStringLiteral("select * from master where dateofleaving >= :s and dateofleaving < :e");
    const QString restriction = classCondition(classes, params);
    if (!restriction.isEmpty())
        sql += QStringLiteral(" and ") + restriction;
    sql += QStringLiteral(" order by Staffno");
    Query master(&employee);
    master.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        master.paramByName(it.key()).setValue(it.value());
    master.open();
    // Looked up once and read again for each row in the loop. With an empty setting, or a column
    // the table lacks, it stays null and the last entry of each row is empty.
    Field *reason = reasonField.isEmpty() ? nullptr : master.findField(reasonField.trimmed());
    QList<QStringList> rows;
    for (master.first(); !master.eof(); master.next()) {
        const QDate joined = master.fieldByName(QStringLiteral("DateOfJoin")).asDate();
        const QDate left = master.fieldByName(QStringLiteral("DateOfLeaving")).asDate();
        rows << QStringList{master.fieldByName(QStringLiteral("StaffNo")).asString(),
                            master.fieldByName(QStringLiteral("Forenames")).asString(),
                            master.fieldByName(QStringLiteral("Surname")).asString(),
                            master.fieldByName(QStringLiteral("Department")).asString(),
                            master.fieldByName(QStringLiteral("Division")).asString(),
                            dateText(joined),
                            dateText(left),
                            DateDifferenceText(joined, left),
                            reason ? reason->asString() : QString()};
    }
    return rows;
}

} // namespace turnover
