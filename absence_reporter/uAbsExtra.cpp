/*
 * Adds to an absence run what the absence rows alone do not give: employees without absences,
 * costs from pay history, field values as they stood at a date, and summary tables. The functions
 * taking a Database read from it, and those given a list by reference change it in place.
 * ReadPointInTime joins current values with career changes, and its result feeds both
 * ApplyPointInTime and the two totals functions. FillCertifiedReport groups by field 1 of the rows
 * it is given, so applying point-in-time values first changes its columns.
 */
#include "uAbsExtra.h"

#include "Database.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "uAbsRun.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <stdexcept>

namespace absrep {

namespace { namespace KESTRUM_UNITY_ID {

// Day limits are bound as 00:00 of the day, so a stored time later on that same day counts as
// after the limit.
QDateTime midnight(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// A null column becomes an invalid date, which callers test with isValid to mean "no date".
QDate dateOf(const QVariant &v)
{
    return v.isNull() ? QDate() : v.toDateTime().date();
}

// Tests whether employment overlaps the period, both ends included: someone who left on the start
// day still counts. Without a join date the employee never counts; without a leaving date
// employment is taken as still running.
bool employedIn(const PointInTimeRow &e, const QDate &start, const QDate &end)
{
    return e.joined.isValid() && e.joined <= end && (!e.left.isValid() || e.left >= start);
}

// Groups employees by their point-in-time values and sums their WTE, one entry per value or pair.
// Grouping respects case while the sort ignores it, so "Sales" and "SALES" are separate entries
// that end up side by side. Without pair, value2 stays empty.
QList<PointInTimeTotal> totals(const QList<PointInTimeRow> &employees, const QDate &start, const QDate &end, bool pair)
{
    QList<PointInTimeTotal> out;
    for (const PointInTimeRow &e : employees) {
        if (!employedIn(e, start, end))
            continue;
        auto it = std::find_if(out.begin(), out.end(), [&](const PointInTimeTotal &t) {
            return t.value1 == e.field1At && (!pair || t.value2 == e.field2At);
        });
        if (it == out.end()) {
            out << PointInTimeTotal{e.field1At, pair ? e.field2At : QString(), 0};
            // Appending may move the list's storage, so the iterator is taken again rather than
            // reused.
            it = out.end() - 1;
        }
        it->total += e.wte;
    }
    std::stable_sort(out.begin(), out.end(), [](const PointInTimeTotal &a, const PointInTimeTotal &b) {
        const int c = QString::compare(a.value1, b.value1, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : QString::compare(a.value2, b.value2, Qt::CaseInsensitive) < 0;
    });
    return out;
}

// "uncertified" contains "certified", so it has to be tested first; in the other order every
// uncertified row would count as certified.
void addDays(CertifiedFigures &f, const AbsenceRow &row)
{
    const QString category = row.category.toLower();
    const double days = row.days;
    if (category.contains(QLatin1String("uncertified"))) {
        f.overall += days;
        f.uncertified += days;
    } else if (category.contains(QLatin1String("certified"))) {
        // Exactly 28 days is short term and 29 is long term. Each certified row goes to one of the
        // two, so together they add up to the certified figure.
        f.overall += days;
        f.certified += days;
        (days > 28 ? f.longTerm : f.shortTerm) += days;
    }
}

} } // namespace KESTRUM_UNITY_ID

void AddEmployeesWithoutAbsences(Database &db, const RunSelection &s, QList<EmployeeTotal> &employees)
{
    // Only the columns an employee row takes, each found once, and the staff numbers listed
    // from earlier databases in a set: a site's employees are looked up, not searched.
    QStringList columns{QStringLiteral("StaffNo"),  QStringLiteral("Forenames"),    QStringLiteral("Surname"),
                        QStringLiteral("NWTE"),     QStringLiteral("ContractualHours"), QStringLiteral("DateOfJoin"),
                        QStringLiteral("DateOfLeaving"), s.field1Column};
    if (!s.field2Column.isEmpty())
        columns << s.field2Column;
    const BuiltQuery q = BuildAbsenceQuery(s, false, columns);
    const ResultSet rs = SelectBuilt(db, q);
    const int cStaff = rs.columnIndex(QStringLiteral("StaffNo"));
    const int cForenames = rs.columnIndex(QStringLiteral("Forenames"));
    const int cSurname = rs.columnIndex(QStringLiteral("Surname"));
    const int cWte = rs.columnIndex(QStringLiteral("NWTE"));
    const int cHours = rs.columnIndex(QStringLiteral("ContractualHours"));
    const int cJoin = rs.columnIndex(QStringLiteral("DateOfJoin"));
    const int cLeft = rs.columnIndex(QStringLiteral("DateOfLeaving"));
    const int cField1 = rs.columnIndex(s.field1Column);
    // -1 marks a run without a second field; the row loop tests for it before reading the column.
    const int cField2 = s.field2Column.isEmpty() ? -1 : rs.columnIndex(s.field2Column);
    const RunOptions &o = s.options;
    // With no employee listed before (the first database), the staff numbers come in order,
    // so a number listed twice would follow itself: only later databases need the set.
    const bool first = employees.isEmpty();
    QSet<QString> listed;
    for (const EmployeeTotal &e : std::as_const(employees))
        listed.insert(e.staffNo);
    QString previous;
    for (const QVariantList &row : rs.rows) {
        const QString staff = row.value(cStaff).toString();
        // Qt treats a null and an empty string as equal, so the isNull test keeps a first row with
        // an empty staff number from passing as a repeat.
        if (first ? (!previous.isNull() && staff == previous) : listed.contains(staff))
            continue;
        const QDate joined = KESTRUM_UNITY_ID::dateOf(row.value(cJoin));
        const QDate left = KESTRUM_UNITY_ID::dateOf(row.value(cLeft));
        // A missing date excludes nobody here, unlike employedIn, which requires a join date.
        if ((joined.isValid() && o.periodEnd < joined) || (left.isValid() && o.periodStart > left))
            continue;
        EmployeeTotal e;
        e.staffNo = staff;
        e.forenames = row.value(cForenames).toString();
        e.surname = row.value(cSurname).toString();
        e.field1 = row.value(cField1).toString();
        if (cField2 >= 0)
            e.field2 = row.value(cField2).toString();
        const double storedWte = row.value(cWte).toDouble();
        // The stored figure is kept beside the adjusted one because the working time below uses
        // either. With WTE included, 220 annual days and a stored WTE of 0, the contractual-hours
        // branch gives 220 and the other gives 0.
        e.wte = storedWte == 0 ? 1 : storedWte;
        if (o.useContractualHours) {
            e.hoursPerDay = HoursPerDay(row.value(cHours).toDouble(), e.wte, o);
            e.workDays = o.includeWte ? o.annualWorkDays * e.wte : o.annualWorkDays;
        } else {
            e.workDays = o.includeWte ? o.annualWorkDays * storedWte : o.annualWorkDays;
        }
        // Has to come before the conversion to hours, which would otherwise multiply by zero.
        if (e.hoursPerDay == 0)
            e.hoursPerDay = o.dayLength;
        // Replaces the days worked out above instead of scaling them: 220 days at 7.5 hours give
        // 1650.
        if (o.reportInHours)
            e.workDays = o.annualWorkDays * e.hoursPerDay;
        // The number is remembered only once its row is accepted, so a row dropped by the date
        // test does not block a later row of the same employee.
        if (first)
            previous = staff;
        else
            listed.insert(staff);
        employees << e;
    }
}

// Records come newest first, so the first row holds the rate in force on the date. This runs one
// statement per call; AddPayCosts applies the same rule to many rows from a single read.
double HourlyRateAt(Database &db, const QString &staffNo, const QDate &date)
{
    const ResultSet rs = db.select(QStringLiteral("select HOURLYRATE from payhist where staffno = :staff and FROMDATE <= :d "
                                                  "order by fromdate desc"),
                                   {{QStringLiteral("staff"), staffNo}, {QStringLiteral("d"), KESTRUM_UNITY_ID::midnight(date)}});
    return rs.rows.isEmpty() ? 0.0 : rs.rows.first().value(0).toDouble();
}

// A rate of 10 with "5" gives 10.5, and a negative percentage lowers the rate. Text such as "5%"
// is not a number and leaves the rate as it is.
double PayPerHour(double rate, const QString &costIncrease)
{
    bool ok = false;
    const double percent = costIncrease.trimmed().toDouble(&ok);
    return ok ? rate + rate * (percent / 100.0) : rate;
}

// Rows before `first` are left alone, so a caller can cost just the rows it appended from this
// database. When there are none, the pay history is not read.
void AddPayCosts(Database &db, QList<AbsenceRow> &rows, qsizetype first, const QString &costIncrease)
{
    if (first >= rows.size())
        return;
    // The pay history of the whole database in one statement, newest first per employee.
    const ResultSet rs = db.select(
        QStringLiteral("select staffno, fromdate, hourlyrate from payhist where fromdate is not null "
                       "order by staffno, fromdate desc"));
    // Appending keeps the statement's order, so each employee's list stays newest first, which the
    // search below relies on.
    QHash<QString, QList<QPair<QDate, double>>> history;
    for (const QVariantList &r : rs.rows)
        history[r.value(0).toString()] << qMakePair(KESTRUM_UNITY_ID::dateOf(r.value(1)), r.value(2).toDouble());
    for (qsizetype i = first; i < rows.size(); ++i) {
        AbsenceRow &row = rows[i];
        // Without a start date no rate can be chosen, so the row keeps the pay and cost it had.
        if (!row.start.isValid())
            continue;
        double rate = 0;
        // The first entry not after the start wins: with rates from 1 April and 1 January, an
        // absence starting 10 March takes the January one. If none qualifies, the rate and the
        // cost become 0.
        for (const auto &entry : history.value(row.staffNo))
            if (entry.first <= row.start) {
                rate = entry.second;
                break;
            }
        row.payPerHour = PayPerHour(rate, costIncrease);
        // Rows of type "Days" are turned into hours first: 2 days of 7.5 hours at 10 cost 150. For
        // other types the amount is multiplied directly, so it has to be in hours.
        row.cost = row.type.toUpper() != QLatin1String("DAYS") ? row.amount * row.payPerHour
                                                                : row.days * row.hoursPerDay * row.payPerHour;
    }
}

// Works backwards from later changes: the old value of the first change on or after the date is
// what applied until then. If A became B in May and B became C in July, a date in March gives A. A
// blank event returns an empty table, so ValueAtDate then falls back to the current value.
QHash<QString, QString> CareerValuesAt(Database &db, const QString &event, const QDate &date)
{
    QHash<QString, QString> values;
    if (event.trimmed().isEmpty())
        return values;
    const ResultSet rs = db.select(QStringLiteral("select staffno, oldvalue, newvalue from career where upper(AEVENT) = :ev "
                                                  "and DDATE >= :d order by staffno, ddate asc"),
                                   {{QStringLiteral("ev"), event.toUpper()}, {QStringLiteral("d"), KESTRUM_UNITY_ID::midnight(date)}});
    for (const QVariantList &r : rs.rows) {
        const QString staff = r.value(0).toString();
        // Rows come in date order per employee, so the first one seen is the earliest change and
        // later ones must not overwrite it.
        if (values.contains(staff))
            continue;
        const QString old = r.value(1).toString();
        values.insert(staff, old.isEmpty() ? r.value(2).toString() : old);
    }
    return values;
}

QString ValueAtDate(const QString &value, const QString &staffNo, const QHash<QString, QString> &changes)
{
    const auto it = changes.constFind(staffNo);
    return it == changes.constEnd() ? value : *it;
}

QList<PointInTimeRow> ReadPointInTime(Database &db, const QString &field1Column, const QString &field2Column,
                                      const QDate &date, const QString &event1, const QString &event2)
{
    // Column names cannot be bound as parameters and are placed in the statement text, so a name
    // that is no identifier throws before any query runs. The second field may be empty.
    for (const QString &c : {field1Column, field2Column})
        if (!c.isEmpty() && !SqlDialect::isIdentifier(c))
            throw std::invalid_argument("Not a column name: " + c.toStdString());
    const QHash<QString, QString> changes1 = CareerValuesAt(db, event1, date);
    const QHash<QString, QString> changes2 = field2Column.isEmpty() ? QHash<QString, QString>() : CareerValuesAt(db, event2, date);
    QString sql = QStringLiteral("select staffno, nwte, forenames, surname, DATEOFJOIN, DATEOFLEAVING, %1 AS Field1Value")
                      .arg(field1Column);
    if (!field2Column.isEmpty())
        sql += QStringLiteral(", %1 AS Field2Value").arg(field2Column);
    sql += QStringLiteral(" from master order by staffno");
    const ResultSet rs = db.select(sql);
    QList<PointInTimeRow> out;
    // Values are read by position, so these indexes must follow the order of the select list;
    // position 7 exists only when a second field was asked for.
    for (const QVariantList &r : rs.rows) {
        PointInTimeRow p;
        p.staffNo = r.value(0).toString();
        p.wte = r.value(1).toDouble();
        p.forenames = r.value(2).toString();
        p.surname = r.value(3).toString();
        p.joined = KESTRUM_UNITY_ID::dateOf(r.value(4));
        p.left = KESTRUM_UNITY_ID::dateOf(r.value(5));
        p.field1 = r.value(6).toString();
        p.field1At = ValueAtDate(p.field1, p.staffNo, changes1);
        if (!field2Column.isEmpty()) {
            p.field2 = r.value(7).toString();
            p.field2At = ValueAtDate(p.field2, p.staffNo, changes2);
        }
        out << p;
    }
    return out;
}

// Rows whose staff number is not among the employees keep their values. For matched rows both
// fields are replaced, so a list read without a second field empties field2.
void ApplyPointInTime(QList<AbsenceRow> &rows, const QList<PointInTimeRow> &employees)
{
    // Filled from the end backwards: each insert overwrites the previous one, which leaves the
    // lowest index for a repeated staff number.
    QHash<QString, qsizetype> first;
    for (qsizetype i = employees.size() - 1; i >= 0; --i)
        first.insert(employees.at(i).staffNo, i);
    for (AbsenceRow &row : rows) {
        const auto it = first.constFind(row.staffNo);
        if (it == first.constEnd())
            continue;
        row.field1 = employees.at(*it).field1At;
        row.field2 = employees.at(*it).field2At;
    }
}

QList<PointInTimeTotal> FillPointInTimeValueTotals(const QList<PointInTimeRow> &employees, const QDate &start,
                                                   const QDate &end)
{
    return KESTRUM_UNITY_ID::totals(employees, start, end, false);
}

QList<PointInTimeTotal> FillPointInTimePairTotals(const QList<PointInTimeRow> &employees, const QDate &start,
                                                  const QDate &end)
{
    return KESTRUM_UNITY_ID::totals(employees, start, end, true);
}

// Works on a sorted copy, so the caller's order is kept. Values and columns grow together, and
// columnOf holds the index they share.
CertifiedTable FillCertifiedReport(const QList<AbsenceRow> &rows)
{
    QList<AbsenceRow> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [](const AbsenceRow &a, const AbsenceRow &b) {
        return QString::compare(a.field1, b.field1, Qt::CaseInsensitive) < 0;
    });
    CertifiedTable t;
    QHash<QString, qsizetype> columnOf;
    for (const AbsenceRow &row : sorted) {
        // The upper-case key matches the case-blind sort, so "sales" and "Sales" share one column,
        // headed by the spelling that comes first in the input.
        const QString key = row.field1.toUpper();
        auto it = columnOf.constFind(key);
        if (it == columnOf.constEnd()) {
            it = columnOf.insert(key, t.values.size());
            t.values << row.field1;
            t.columns << CertifiedFigures{};
        }
        // Each row is added to its column and to the total by the same function, so both follow
        // the same category rules.
        KESTRUM_UNITY_ID::addDays(t.columns[*it], row);
        KESTRUM_UNITY_ID::addDays(t.total, row);
    }
    return t;
}

// The empty strings hold the places of the even rows: list index i is table row i + 1, and
// removing one would shift the labels after it.
QStringList CertifiedRowLabels()
{
    return {QStringLiteral("Overall Sick Leave"), QString(), QStringLiteral("Certified Long + Short"), QString(),
            QStringLiteral("Long Term Certified"), QString(), QStringLiteral("Short Term Certified"), QString(),
            QStringLiteral("Uncertified Days"), QString(), QStringLiteral("Overall Sick Leave")};
}

} // namespace absrep
