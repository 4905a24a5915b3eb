/*
 * Works out how much of a full post each employee filled in a period, from pay records. Records
 * are read newest first within an employee, and appending relies on that order to cut an older
 * record before the newer one. Rows can be appended for several databases in turn; finishing comes
 * last, as it computes all rows at once and then adds the employees that have none.
 */
#include "uAbsPayScale.h"

#include "Database.h"
#include "UnityId.h"

#include <QDateTime>
#include <QSet>
#include <cmath>

namespace absrep {

namespace { namespace KESTRUM_UNITY_ID {

// A null or unreadable value gives an invalid date, which the code below tests with isValid().
QDate dateOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return v.toDateTime().date();
}

// Zero, and text that is no number, count as not filled, so a value that passes can be divided by.
bool filled(const QVariant &v)
{
    if (v.isNull())
        return false;
    const QString text = CellText(v).trimmed();
    return !text.isEmpty() && text.toDouble() != 0;
}

} } // namespace KESTRUM_UNITY_ID

QList<PayRecord> ReadPayRecords(Database &db, const QDate &start, const QDate &end)
{
    // The two tests keep the records that overlap the period: for March, a record must start
    // before 1 April 00:00 and either be open or end after 1 March 00:00.
    const ResultSet rs = db.select(
        QStringLiteral("select master.staffno, master.nwte, payhist.contractualhours, payhist.fromdate, payhist.dtodate, "
                       "payhist.agrade from master join payhist on master.staffno = payhist.staffno "
                       "where (payhist.dtodate is null or payhist.dtodate > :start) and (payhist.fromdate < :after) "
                       "order by master.staffno, payhist.fromdate desc"),
        {{QStringLiteral("start"), QDateTime(start, QTime(0, 0))}, {QStringLiteral("after"), QDateTime(end.addDays(1), QTime(0, 0))}});
    QList<PayRecord> out;
    for (int r = 0; r < rs.rows.size(); ++r) {
        PayRecord p;
        p.staffNo = rs.value(r, QStringLiteral("staffno")).toString();
        p.nwte = rs.value(r, QStringLiteral("nwte"));
        p.contractHours = rs.value(r, QStringLiteral("contractualhours"));
        p.from = KESTRUM_UNITY_ID::dateOf(rs.value(r, QStringLiteral("fromdate")));
        p.to = KESTRUM_UNITY_ID::dateOf(rs.value(r, QStringLiteral("dtodate")));
        p.grade = rs.value(r, QStringLiteral("agrade")).toString();
        out << p;
    }
    return out;
}

QHash<QString, double> ReadPayScaleHours(Database &global)
{
    const ResultSet rs = global.select(QStringLiteral("select grade, bweeklyhours from payscale"));
    QHash<QString, double> out;
    for (int r = 0; r < rs.rows.size(); ++r)
        out.insert(rs.value(r, QStringLiteral("grade")).toString(), rs.value(r, QStringLiteral("bweeklyhours")).toDouble());
    return out;
}

QStringList PayScaleHeaders()
{
    return {QStringLiteral("Emp No"),      QStringLiteral("Contract hours"), QStringLiteral("From"),
            QStringLiteral("To"),          QStringLiteral("Payscale Hours"), QStringLiteral("Calc WTE"),
            QStringLiteral("Total Days"),  QStringLiteral("Used Days"),      QStringLiteral("P. WTE"),
            QStringLiteral("Current WTE"), QStringLiteral("Used WTE")};
}

void AppendPayScaleRows(ResultTable &table, const QList<PayRecord> &records, const QHash<QString, double> &weeklyHours,
                        const QDate &periodEnd)
{
    if (table.headers.isEmpty())
        table.headers = PayScaleHeaders();
    QString previousStaff;
    QDate dayBeforeNewer;
    for (const PayRecord &p : records) {
        QDate to;
        const bool endsInPeriod = p.to.isValid() && p.to <= periodEnd;
        if (p.staffNo != previousStaff)
            to = endsInPeriod ? p.to : periodEnd;
        else
            to = endsInPeriod ? std::min(p.to, dayBeforeNewer) : periodEnd;
        QVariantList row(11);
        row[0] = p.staffNo;
        row[1] = p.contractHours.isNull() ? QVariant() : QVariant(p.contractHours.toDouble());
        row[2] = p.from.isValid() ? QVariant(p.from) : QVariant();
        row[3] = to;
        // A grade the scale does not hold shows a plain "0" (no hours to divide by).
        auto it = weeklyHours.constFind(p.grade);
        row[4] = it == weeklyHours.constEnd() ? QVariant(QStringLiteral("0")) : QVariant(it.value());
        row[9] = p.nwte.isNull() ? QVariant() : QVariant(p.nwte.toDouble());
        table.rows << row;
        previousStaff = p.staffNo;
        dayBeforeNewer = p.from.addDays(-1);
    }
}

void FinishPayScaleTable(ResultTable &table, const ResultTable &employees, const QDate &start, const QDate &end)
{
    if (table.headers.isEmpty())
        table.headers = PayScaleHeaders();
    const double totalDays = double(start.daysTo(end) + 1);
    for (QVariantList &row : table.rows) {
        row.resize(11);
        QDate from = row[2].typeId() == QMetaType::QDate ? row[2].toDate() : start;
        QDate to = row[3].typeId() == QMetaType::QDate ? row[3].toDate() : end;
        if (!from.isValid())
            from = start;
        if (!to.isValid())
            to = end;
        to = std::min(to, end);
        from = std::max(from, start);
        // Both ends count: 16 to 30 April is 15 days, and in a period of 30 days the ratio is 0.5.
        const double usedDays = double(from.daysTo(to) + 1);
        row[6] = totalDays;
        row[7] = usedDays;
        const double ratio = totalDays > 0 ? usedDays / totalDays : 0.0;
        if (KESTRUM_UNITY_ID::filled(row[1]) && KESTRUM_UNITY_ID::filled(row[4])) {
            const double calc = row[1].toDouble() / row[4].toDouble();
            row[5] = calc;
            row[8] = calc * ratio;
            // Contract hours of 19.5 against 39 weekly hours over half the period give 0.25. The
            // step below works in whole hundredths: 0.99 becomes 1, 0.98 stays, and a value above
            // 1 becomes 1 too. Column 8 keeps the figure from before this step.
            double used = calc * ratio;
            // Within 0.02 of a whole post counts as a whole post (compared as shown).
            if (std::llround(used * 100) + 2 > 100)
                used = 1;
            row[10] = used;
        } else {
            row[1] = 0.0;
            row[5] = 0.0;
            row[8] = 0.0;
            // Without usable hours on both sides, the employee's own WTE is prorated instead, or 0
            // is used when it is not set.
            row[10] = row[9].isNull() || CellText(row[9]).isEmpty() ? 0.0 : row[9].toDouble() * ratio;
        }
    }
    // An employee with pay records, in however many rows, is not added again. Numbers added below
    // join the set, so a duplicate in the employee table still gives one row.
    QSet<QString> listed;
    for (const QVariantList &row : table.rows)
        listed.insert(CellText(row.value(0)));
    for (const QVariantList &e : employees.rows) {
        const QString staff = CellText(e.value(0));
        if (staff.isEmpty() || listed.contains(staff))
            continue;
        QVariantList row(11);
        row[0] = staff;
        // There is no pay record to take dates from, so the WTE is used whole and not prorated.
        row[9] = e.value(22);
        row[10] = e.value(22);
        table.rows << row;
        listed.insert(staff);
    }
}

} // namespace absrep
