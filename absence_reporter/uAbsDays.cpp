/*
 * Builds three kinds of absence report from the stored day rows of the ticked employee databases:
 * sick leave per employee against an allowance set by service, weekly totals per value of a chosen
 * Master field, and totals per weekday. Each report walks the ticked databases in list order,
 * opens one at a time, tells the progress callbacks, and takes its day rows from one shared reader
 * whose sort order the grouping steps depend on. The weekly report works on the list that
 * FillWeekList numbers and WeekSelection narrows, and AddGrandTotals sums trend rows. Weekdays are
 * numbered 1 for Sunday to 7 for Saturday throughout.
 */
#include "uAbsDays.h"

#include "Database.h"
#include "IniFile.h"
#include "SqlDialect.h"
#include "UnityId.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <stdexcept>

namespace absrep {

namespace { namespace KESTRUM_UNITY_ID {

// Date limits are bound as the start of the day. As an upper limit this takes in the last day's
// rows when their stored time is midnight.
QDateTime midnight(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// A null column gives an invalid QDate, which orders before every valid date; the comparisons
// further down rely on that.
QDate dateOf(const QVariant &v)
{
    return v.isNull() ? QDate() : v.toDateTime().date();
}

// Column names are put into the SQL text with arg(), because a bound parameter can stand only for
// a value. A name that is no identifier therefore throws before a database is opened.
void requirePlain(const QString &name)
{
    if (!SqlDialect::isIdentifier(name))
        throw std::invalid_argument("Not a column name: " + name.toStdString());
}

// "(:c0, :c1, ...)" with the categories bound in upper case.
QString categoryList(const QStringList &categories, QVariantMap &params)
{
    // Two categories give "(:c0, :c1)" and add c0 and c1 to params, so this must run before params
    // is handed to select, and the caller's own parameters need other names. An empty list would
    // give "()", which SQL does not accept; CheckDayReportSource turns that case down beforehand.
    QStringList names;
    for (qsizetype i = 0; i < categories.size(); ++i) {
        params.insert(QStringLiteral("c%1").arg(i), categories.at(i).toUpper());
        names << QStringLiteral(":c%1").arg(i);
    }
    return QLatin1Char('(') + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The absence and its day row each carry a staff number. SickLeaveTracking groups by the
// absence's, while the weekly and weekday reports look up the employee by the day row's.
struct DayRow
{
    QString staffNo;    // of the absence
    QString dayStaffNo; // of the day row
    qint64 absence = 0;
    QDate start, end, day;
    double duration = 0;
};

// The day rows between two dates of the absences of the ticked categories, ordered by
// absence staff number, start and day.
QList<DayRow> readDayRows(Database &db, const QStringList &categories, const QDate &from, const QDate &to)
{
    // The sort keeps the rows of one absence together and its days ascending. The merging of
    // consecutive days, the announcing of absences and the employee rows of the trends all need
    // this order.
    QVariantMap params{{QStringLiteral("dfrom"), midnight(from)}, {QStringLiteral("dto"), midnight(to)}};
    const QString sql = QStringLiteral("select a.StaffNo, d.StaffNo, a.IKey, a.StartDate, a.EndDate, d.DDate, d.NDuration "
                                       "from TAbsDate d, Absence a where a.IKey = d.IAbsNo "
                                       "and upper(a.ACategory) in %1 and d.DDate >= :dfrom and d.DDate <= :dto "
                                       "order by a.StaffNo, a.StartDate, a.IKey, d.DDate")
                            .arg(categoryList(categories, params));
    QList<DayRow> rows;
    for (const QVariantList &r : db.select(sql, params).rows)
        rows << DayRow{r.value(0).toString(), r.value(1).toString(), r.value(2).toLongLong(),
                       dateOf(r.value(3)), dateOf(r.value(4)), dateOf(r.value(5)), r.value(6).toDouble()};
    return rows;
}

QList<TickItem> tickedOf(const QList<TickItem> &databases)
{
    QList<TickItem> ticked;
    for (const TickItem &t : databases)
        if (t.ticked)
            ticked << t;
    return ticked;
}

// Announces a ticked database; false when the report is to end.
bool announceDatabase(const DayReportProgress &progress, qsizetype index, qsizetype count, const QString &name)
{
    // Without a callback the run goes on. When the callback returns false the report loops break,
    // and the rows gathered from earlier databases are still returned.
    return !progress.database || progress.database(int(index), int(count), QStringLiteral("Processing Database : ") + name);
}

void announceItem(const DayReportProgress &progress, qsizetype index, qsizetype count, const QString &text)
{
    if (progress.item)
        progress.item(int(index), int(count), text);
}

} } // namespace KESTRUM_UNITY_ID

// The index covers the join on IAbsNo and the DDate range of readDayRows. It only affects speed,
// so a database error here does not stop the report.
void EnsureAbsDateIndex(Database &db)
{
    try {
        if (!db.indexExists(QStringLiteral("IDX_TABSDATE_1")))
            db.execute(QStringLiteral("CREATE INDEX IDX_TABSDATE_1 ON TABSDATE(IABSNO, DDATE)"));
    } catch (const DbError &) {
        // Made meanwhile by another user, or not allowed: the reports run without it.
    }
}

int EbiWeekDayOf(const QDate &date)
{
    // Qt counts Monday as 1 and Sunday as 7. Sunday becomes 7 % 7 + 1 = 1, Monday 2 and Saturday
    // 7, so the result less 1 is an index into a seven-day array.
    return date.dayOfWeek() % 7 + 1;
}

// "Sick" and "Flu" give ("SICK","FLU"); with nothing ticked the text is empty, without brackets.
// The queries here use categoryList with bound values instead.
QString SelectedCategoryList(const QStringList &tickedCategories)
{
    if (tickedCategories.isEmpty())
        return {};
    QStringList quoted;
    for (const QString &c : tickedCategories)
        quoted << QLatin1Char('"') + c.toUpper() + QLatin1Char('"');
    return QLatin1Char('(') + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Returns the first problem found as a message for the user; an empty text means the report can
// run.
QString CheckDayReportSource(const DayReportSource &s)
{
    if (s.categories.isEmpty())
        return QStringLiteral("Please select at least one absence type.");
    if (s.fieldColumn.isEmpty())
        return QStringLiteral("Please select an Analysis Field");
    return {};
}

bool ParseAllowances(const QStringList &texts, Allowances &allowances)
{
    // The four numbers are gathered first, so allowances keeps its old values when one text fails.
    // A missing text reads as empty and fails as well.
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = texts.value(i).trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    allowances = {values[0], values[1], values[2], values[3]};
    return true;
}

// The last day of the month before today: 15 March 2024 gives 29 February 2024. In January it
// falls in December, so the report year goes back by one too.
QDate SltReportDate(const QDate &today)
{
    return QDate(today.year(), today.month(), 1).addDays(-1);
}

int ServiceMonths(int serviceDays)
{
    return int(RoundHalfEven(serviceDays / 30.0));
}

// Both ends of a band belong to it, so 6 months still takes the first allowance and 7 the second.
// Less than one month, a negative service or more than 999 months gives 0.
int BandAllowance(int months, const Allowances &a)
{
    if (months >= 1 && months <= 6)
        return a.upTo6;
    if (months >= 7 && months <= 24)
        return a.upTo24;
    if (months >= 25 && months <= 60)
        return a.upTo60;
    if (months >= 61 && months <= 999)
        return a.over60;
    return 0;
}

// For each employee, whole absences up to the end of last year form the opening figure, and the
// day rows of the report year are added to it month by month. The running sum is then held against
// the allowance for the length of service.
SltReport SickLeaveTracking(const DayReportSource &s, const Allowances &allowances, const QDate &today,
                            const DayReportProgress &progress)
{
    using namespace KESTRUM_UNITY_ID;
    requirePlain(s.fieldColumn);
    requirePlain(s.amountColumn);
    SltReport report;
    report.reportDate = SltReportDate(today);
    report.reportMonth = report.reportDate.month();
    report.reportYear = report.reportDate.year();
    const QDate lastYearEnd(report.reportYear - 1, 12, 31);
    const QList<TickItem> ticked = tickedOf(s.databases);
    for (qsizetype i = 0; i < ticked.size(); ++i) {
        if (!announceDatabase(progress, i, ticked.size(), ticked.at(i).text))
            break;
        // The connection belongs to this pass of the loop and is released before the next database
        // is opened.
        std::unique_ptr<Database> db = s.connect(ticked.at(i).location);
        EnsureAbsDateIndex(*db);
        const ResultSet master = db->select(
            QStringLiteral("select StaffNo, PostName, DateOfJoin, %1 from Master order by StaffNo").arg(s.fieldColumn));
        // Whole absences of the ticked categories up to the end of last year, by employee.
        QVariantMap params{{QStringLiteral("lastYearEnd"), midnight(lastYearEnd)}};
        const QString spanSql = QStringLiteral("select StaffNo, StartDate, EndDate, %1 from Absence "
                                               "where upper(ACategory) in %2 and EndDate <= :lastYearEnd")
                                    .arg(s.amountColumn, categoryList(s.categories, params));
        // Absences and day rows are read once per database and keyed by staff number, so the
        // employee loop below needs no queries of its own.
        QHash<QString, QList<QPair<QPair<QDate, QDate>, double>>> spans;
        for (const QVariantList &r : db->select(spanSql, params).rows)
            spans[r.value(0).toString()] << qMakePair(qMakePair(dateOf(r.value(1)), dateOf(r.value(2))), r.value(3).toDouble());
        // The day rows of the report year up to the report date, by absence staff number.
        QHash<QString, QList<DayRow>> days;
        for (const DayRow &d : readDayRows(*db, s.categories, QDate(report.reportYear, 1, 1), report.reportDate))
            days[d.staffNo] << d;

        for (qsizetype e = 0; e < master.rows.size(); ++e) {
            const QVariantList &m = master.rows.at(e);
            SltRow row;
            row.staffNo = m.value(0).toString();
            row.postName = m.value(1).toString();
            announceItem(progress, e, master.rows.size(), QStringLiteral("Analysing Employee : ") + row.staffNo + QStringLiteral(" - ") + row.postName);
            row.joined = dateOf(m.value(2));
            row.field = m.value(3).toString();
            // Service, allowance and both counting limits derive from the join date. Without one
            // the employee is still listed, with those figures left at their defaults.
            if (!row.joined.isValid()) {
                report.rows << row;
                continue;
            }
            row.serviceDays = int(row.joined.daysTo(report.reportDate));
            row.serviceMonths = ServiceMonths(row.serviceDays);
            row.allowance = BandAllowance(row.serviceMonths, allowances);
            // A whole absence counts only if it began at least 180 days after joining; one that
            // began earlier is left out entirely, not cut at the limit.
            const QDate spanFrom = row.joined.addDays(180);
            for (const auto &a : spans.value(row.staffNo))
                if (a.first.first >= spanFrom && a.first.second <= lastYearEnd)
                    row.toLastYear += a.second;
            double running = row.toLastYear;
            // Day rows count from 182 days after joining. Someone who joined on 10 January 2024 is
            // counted from 10 July: June is skipped and keeps its counted flag unset, and July is
            // summed from the 10th.
            const QDate countFrom = row.joined.addDays(182);
            const QList<DayRow> &mine = days[row.staffNo];
            for (int month = 1; month <= report.reportMonth; ++month) {
                const QDate first(report.reportYear, month, 1);
                const QDate last = first.addMonths(1).addDays(-1);
                if (last < countFrom)
                    continue;
                const QDate from = std::max(first, countFrom);
                double sum = 0;
                // The weekday sums and the detail lines cover the report month alone; earlier
                // months only add to the sums.
                const bool detail = month == report.reportMonth;
                // Reset for each employee and month, so the first day row opens a new detail line
                // and cannot extend the line of the employee before.
                qint64 absence = -1;
                QDate previous;
                for (const DayRow &d : mine) {
                    // Day rows of absences overlapping the stretch, inside the stretch.
                    if (d.start > last || d.end < from || d.day < from || d.day > last)
                        continue;
                    sum += d.duration;
                    if (!detail)
                        continue;
                    report.weekdays[size_t(EbiWeekDayOf(d.day) - 1)] += d.duration;
                    // A detail line grows only while the same absence goes on to the very next
                    // date. Stored days on Friday the 5th and Monday the 8th, with none between,
                    // give two lines.
                    if (d.absence == absence && previous.isValid() && previous.addDays(1) == d.day) {
                        report.detail.last().last = d.day;
                        report.detail.last().sum += d.duration;
                    } else {
                        report.detail << SltDetail{row.staffNo, row.postName, row.field, d.day, d.day, d.duration};
                    }
                    absence = d.absence;
                    previous = d.day;
                }
                row.months[size_t(month - 1)] = sum;
                row.counted[size_t(month - 1)] = true;
                row.anyMonth = true;
                running += sum;
                // Overwritten in each counted month, so the last one stands. The total includes
                // the years before, and a sum equal to the allowance is still "OK". With no
                // counted month, total and check keep their defaults.
                row.total = running;
                row.check = row.allowance >= running ? QStringLiteral("OK") : QStringLiteral("Problem");
            }
            report.rows << row;
        }
    }
    return report;
}

// Numbers the dates that fall on weekDay, counting from 1 at the first one in the year. For 2024
// and weekday 7, 6 January is week 1 and 13 January week 2. Today is included; a year that has not
// begun gives an empty list.
QList<WeekEntry> FillWeekList(int reportYear, const QDate &today, int weekDay)
{
    QList<WeekEntry> weeks;
    for (QDate d(reportYear, 1, 1); d <= today; d = d.addDays(1))
        if (EbiWeekDayOf(d) == weekDay)
            weeks << WeekEntry{int(weeks.size()) + 1, d};
    return weeks;
}

QList<WeekSelectRow> WeekSelection(const QList<WeekEntry> &weeks, const QDate &reportDate, const QDate &today,
                                   const QString &larveshIni)
{
    const IniFile ini(larveshIni);
    const QDate first(reportDate.year(), reportDate.month(), 1);
    QList<WeekSelectRow> rows;
    for (const WeekEntry &w : weeks) {
        // Weeks from the first of the report month up to yesterday are offered; a week dated today
        // is not.
        if (w.date < first || w.date >= today)
            continue;
        // The key is the report year directly followed by the date, such as "202413/01/2024" for
        // 13 January 2024. A key absent from the ini file reads as "Pending".
        const QString key = QString::number(reportDate.year()) + w.date.toString(QStringLiteral("dd/MM/yyyy"));
        rows << WeekSelectRow{w.number, w.date,
                              ini.readBool(QStringLiteral("EBISettings"), key, false) ? QStringLiteral("Done")
                                                                                      : QStringLiteral("Pending")};
    }
    return rows;
}

// A week is its listed date and the six days before, so 13 January covers the 7th to the 13th. The
// same value in two databases gives separate rows, and a value without absence in a week gives
// none.
QList<EbiRow> EmergingIssues(const DayReportSource &s, const QList<WeekSelectRow> &weeks, const DayReportProgress &progress)
{
    using namespace KESTRUM_UNITY_ID;
    requirePlain(s.fieldColumn);
    QList<EbiRow> entries;
    if (weeks.isEmpty())
        return entries;
    // One range around all the chosen weeks lets the day rows be read once per database. The
    // minimum and maximum are searched for, so the weeks need not be in date order.
    QDate from = weeks.first().date.addDays(-6), to = weeks.first().date;
    for (const WeekSelectRow &w : weeks) {
        from = std::min(from, w.date.addDays(-6));
        to = std::max(to, w.date);
    }
    const QList<TickItem> ticked = tickedOf(s.databases);
    for (qsizetype i = 0; i < ticked.size(); ++i) {
        if (!announceDatabase(progress, i, ticked.size(), ticked.at(i).text))
            break;
        std::unique_ptr<Database> db = s.connect(ticked.at(i).location);
        EnsureAbsDateIndex(*db);
        QStringList values;
        for (const QVariantList &r : db->select(QStringLiteral("select distinct %1 from Master where %1 <> '' order by 1")
                                                    .arg(s.fieldColumn))
                                         .rows)
            values << r.value(0).toString();
        // Upper case on both sides makes the match ignore case. A staff number not in Master gives
        // an empty text, which equals none of the non-blank values.
        QHash<QString, QString> valueOfStaff; // upper-case value of each employee
        for (const QVariantList &r : db->select(QStringLiteral("select StaffNo, %1 from Master").arg(s.fieldColumn)).rows)
            valueOfStaff.insert(r.value(0).toString(), r.value(1).toString().toUpper());
        const QList<DayRow> days = readDayRows(*db, s.categories, from, to);
        for (qsizetype v = 0; v < values.size(); ++v) {
            const QString &value = values.at(v);
            announceItem(progress, v, values.size(), QStringLiteral("Analysing Department : ") + value);
            const QString upper = value.toUpper();
            for (const WeekSelectRow &w : weeks) {
                double total = 0;
                for (const DayRow &d : days)
                    if (d.day >= w.date.addDays(-6) && d.day <= w.date && valueOfStaff.value(d.dayStaffNo) == upper)
                        total += d.duration;
                if (total > 0)
                    entries << EbiRow{w.number, w.date, value, total};
            }
        }
    }
    // Week by week in list order, each week's entries in the order they were made.
    QList<EbiRow> rows;
    // Entries were made by database, then value, then week. This pass puts the week first and
    // relies on the week numbers being distinct.
    for (const WeekSelectRow &w : weeks)
        for (const EbiRow &e : entries)
            if (e.week == w.number)
                rows << e;
    return rows;
}

// The last day of the month before the period end's month, even when the period end closes its own
// month: 31 March 2024 gives 29 February 2024.
QDate TrendsEnd(const QDate &periodEnd)
{
    return QDate(periodEnd.year(), periodEnd.month(), 1).addDays(-1);
}

// Turns the day rows into entries first, then sums them into seven weekday columns: by employee in
// reading order, or by field value in sorted order. With overall set there is one "Total" label in
// place of the months.
QList<TrendRow> DayOfWeekTrends(const DayReportSource &s, const QDate &from, const QDate &to, const TrendOptions &o,
                                const DayReportProgress &progress)
{
    using namespace KESTRUM_UNITY_ID;
    requirePlain(s.fieldColumn);
    struct Entry
    {
        QString staffNo, value, name, key;
        QDate day;
        double duration = 0;
    };
    const QLocale c = QLocale::c();
    QList<Entry> entries;
    const QList<TickItem> ticked = tickedOf(s.databases);
    for (qsizetype i = 0; i < ticked.size(); ++i) {
        if (!announceDatabase(progress, i, ticked.size(), ticked.at(i).text))
            break;
        std::unique_ptr<Database> db = s.connect(ticked.at(i).location);
        EnsureAbsDateIndex(*db);
        QHash<QString, QPair<QString, QString>> master; // staff -> value, post name
        for (const QVariantList &r : db->select(QStringLiteral("select StaffNo, PostName, %1 from Master").arg(s.fieldColumn)).rows)
            master.insert(r.value(0).toString(), {r.value(2).toString(), r.value(1).toString()});
        QPair<QString, QString> current; // a staff number missing from Master keeps the last one found
        const QList<DayRow> days = readDayRows(*db, s.categories, from, to);
        QSet<qint64> absences; // each absence is announced once, with the count of them
        for (const DayRow &d : days)
            if (d.start <= to && d.end >= from)
                absences.insert(d.absence);
        qsizetype announced = 0;
        qint64 lastAbsence = -1;
        for (const DayRow &d : days) {
            if (d.start > to || d.end < from)
                continue;
            // The rows of an absence stand together, so a change of number marks the next one to
            // announce.
            if (d.absence != lastAbsence) {
                announceItem(progress, announced++, absences.size(), QStringLiteral("Analysing Employee : ") + d.staffNo);
                lastAbsence = d.absence;
            }
            const auto it = master.constFind(d.dayStaffNo);
            if (it != master.constEnd())
                current = *it;
            Entry e{d.dayStaffNo, current.first, current.second, QString(), d.day, d.duration};
            e.key = o.overall ? e.value + QStringLiteral(" / ")
                              : e.value + QStringLiteral(" / ") + d.day.toString(QStringLiteral("yyyyMM")) + QStringLiteral(" \\ ")
                                    + c.toString(d.day, QStringLiteral("MMM - yy"));
            entries << e;
        }
    }
    QList<TrendRow> rows;
    if (o.byEmployee) {
        for (const Entry &e : entries) {
            const QString label = o.overall ? QStringLiteral("Total") : c.toString(e.day, QStringLiteral("MMM - yy"));
            // Only the last row is compared, so this depends on the reading order. A staff number
            // that returns after another has come between opens a new row.
            if (rows.isEmpty() || rows.last().staffNo != e.staffNo || rows.last().month != label)
                rows << TrendRow{e.staffNo, e.name, label, {}};
            rows.last().days[size_t(EbiWeekDayOf(e.day) - 1)] += e.duration;
        }
        return rows;
    }
    QStringList keys;
    for (const Entry &e : entries)
        if (!keys.contains(e.key))
            keys << e.key;
    std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // The rows are created in sorted key order first, and the map then leads each entry to its
    // row, whatever order the entries have.
    QHash<QString, qsizetype> rowOf;
    for (const QString &key : keys) {
        rowOf.insert(key, rows.size());
        const qsizetype slash = key.indexOf(QStringLiteral(" / "));
        const qsizetype back = key.indexOf(QStringLiteral(" \\ "));
        rows << TrendRow{QString(), key.left(slash), o.overall ? QStringLiteral("Total") : key.mid(back + 3), {}};
    }
    for (const Entry &e : entries)
        rows[rowOf.value(e.key)].days[size_t(EbiWeekDayOf(e.day) - 1)] += e.duration;
    return rows;
}

TrendRow AddGrandTotals(const QList<TrendRow> &rows)
{
    TrendRow totals;
    totals.name = QStringLiteral("Totals");
    for (const TrendRow &r : rows)
        for (size_t d = 0; d < 7; ++d)
            totals.days[d] += r.days[d];
    // Rounding comes after the summing, so the rounding differences of single rows do not add up
    // in the totals.
    for (double &d : totals.days)
        d = RoundTo2(d);
    return totals;
}

} // namespace absrep
