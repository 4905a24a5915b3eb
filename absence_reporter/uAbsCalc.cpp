/*
 * Turns absences into monthly report rows and adds those rows up into the report's tables.
 * AddAbsenceToReport clips an absence to the period and splits it by calendar month; the finished
 * rows then go to BuildReportTables, which totals them by employee, by field 1 value and by pair
 * of values, and derives the percentages from those totals. Month names link the two halves: a
 * row's label is matched against the twelve headers ending at the period end, and a label that
 * matches none, such as OLD, is added to "Before". Employee totals must exist before group totals,
 * which take head counts and working time from them.
 */
#include "UnityId.h"
#include "uAbsCalc.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

namespace absrep {

namespace { namespace KESTRUM_UNITY_ID {

// Where the length of an absence comes from: the amount entered with it, or a count of all days or
// of weekdays between its dates. The counted modes can recount after each cut; Stored has to share
// its amount out in proportion.
enum class CountMode { Stored, Calendar, Working };

// With both options set, calendar days win.
CountMode countMode(const RunOptions &o)
{
    if (o.calendarDays)
        return CountMode::Calendar;
    if (o.workingDays)
        return CountMode::Working;
    return CountMode::Stored;
}

// Whether the absence's report field 1 value is ticked in the value list; the last
// occurrence of a value decides, a value missing from the list is not ticked.
bool fieldValueTicked(const QString &value, const RunOptions &o)
{
    const QString wanted = value.toUpper();
    bool found = false;
    bool ticked = false;
    for (const auto &entry : o.fieldValues) {
        if (entry.first.toUpper() == wanted) {
            found = true;
            ticked = entry.second;
        }
    }
    return found && ticked;
}

// Marks a percentage that has no divisor, to tell it from a real 0.
double nan()
{
    return std::numeric_limits<double>::quiet_NaN();
}

// Month names are compared without case and without making upper-case copies: a run looks
// up the month of every absence row several times.
int monthIndex(const QString &name)
{
    // Months are numbered from 1 but the result from 0, ready as an index into monthWorkDays:
    // "Mar" gives 2, and "OLD" gives -1.
    for (int m = 1; m <= 12; ++m)
        if (ShortMonthName(m).compare(name, Qt::CaseInsensitive) == 0)
            return m - 1;
    return -1;
}

// The column of a month name among the headers, or -1 ("Before").
int headerIndex(const std::array<QString, 12> &headers, const QString &month)
{
    for (int i = 0; i < 12; ++i)
        if (headers[size_t(i)].compare(month, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The working days of the twelve header months and of "Before".
std::array<int, 12> headerWorkDays(const std::array<QString, 12> &headers, const RunOptions &o, int &beforeDays)
{
    std::array<int, 12> days{};
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        days[size_t(i)] = MonthWorkingDays(headers[size_t(i)], o);
        sum += days[size_t(i)];
    }
    // What the year's working days leave after the twelve months: 260 a year against months adding
    // up to 255 leaves 5. When nothing is left, the "Before" percentages come out as 0.
    beforeDays = o.annualWorkDays - sum;
    return days;
}

} } // namespace KESTRUM_UNITY_ID

double RoundHalfEven(double x)
{
    // The program never changes the floating-point rounding mode, which starts as
    // round-to-nearest-even.
    return std::nearbyint(x);
}

double RoundTo2(double x)
{
    // Exact halves go to the even digit: 0.125 becomes 12.5, then 12, then 0.12.
    return RoundHalfEven(x * 100.0) / 100.0;
}

// Counts Monday to Friday with both ends included; holidays are not considered. Invalid or
// reversed dates give 0.
int WorkingDaysBetween(const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid() || to < from)
        return 0;
    const qint64 span = from.daysTo(to) + 1;
    const qint64 weeks = span / 7;
    // Seven days in a row hold five weekdays whatever day they start on. Monday 1 to Wednesday 10
    // January 2024 spans 10 days: one whole week gives 5, and the loop adds the 8th, 9th and 10th,
    // making 8.
    int count = int(weeks * 5);
    // The remaining days after whole weeks, one by one (fewer than seven).
    for (QDate d = from.addDays(weeks * 7); d <= to; d = d.addDays(1))
        if (d.dayOfWeek() <= 5)
            ++count;
    return count;
}

// The single source of month names. Row labels, table headers and the working-day lookup are all
// matched by this text, so a changed or translated name has to be changed here and nowhere else. A
// number outside 1 to 12 gives an empty string.
QString ShortMonthName(int month)
{
    static const QString names[] = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
                                    QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
                                    QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    if (month < 1 || month > 12)
        return {};
    return names[month - 1];
}

// The last day that still counts as before the twelve months, one year back from the period end.
// 29 February is handled apart because the year before has no such date, and QDate would be
// invalid.
QDate OldLimit(const QDate &periodEnd)
{
    if (periodEnd.month() == 2 && periodEnd.day() == 29)
        return QDate(periodEnd.year() - 1, 2, 28);
    QDate y(periodEnd.year() - 1, periodEnd.month(), periodEnd.day());
    const QDate next = y.addDays(1);
    // Moves the limit to the end of a leap February: a period ending 28 February 2025 gets 29
    // February 2024, so the twelve months start on 1 March.
    if (next.month() == 2 && next.day() == 29)
        y = next;
    return y;
}

// Labels a part by the date it ends. The name carries no year, so anything up to the limit must
// become OLD first; otherwise an older March would fall into this year's March column.
QString MonthLabel(const QDate &partEnd, const QDate &periodEnd)
{
    static const QString old = QStringLiteral("OLD");
    if (partEnd <= OldLimit(periodEnd))
        return old;
    return ShortMonthName(partEnd.month());
}

std::array<QString, 12> MonthHeaders(const QDate &periodEnd)
{
    std::array<QString, 12> headers;
    for (int i = 0; i < 12; ++i) {
        // Index 11 is the period end's month, each earlier index one month before.
        const int month = ((periodEnd.month() - 1 - (11 - i)) % 12 + 12) % 12 + 1;
        headers[size_t(i)] = ShortMonthName(month);
    }
    return headers;
}

// Weekly hours over five days: 37.5 gives 7.5, and with wteUsed a wte of 0.6 brings that to 4.5.
// Contractual hours of 0 mean none are known, so the typed default stands in, or 37.5 if that text
// is not a number.
double HoursPerDay(double contractualHours, double wte, const RunOptions &o)
{
    double hours = contractualHours;
    if (hours == 0) {
        // The typed default is read again only when its text changes: every absence row of a
        // run without contractual hours asks for it.
        thread_local QString typedText;
        thread_local double typedHours = 37.5;
        // A null typedText means nothing has been read yet on this thread. That is why a null
        // default is stored below as an empty, non-null string: it compares equal next time and is
        // not parsed again.
        if (typedText.isNull() || o.defaultHours != typedText) {
            bool ok = false;
            const double typed = o.defaultHours.trimmed().toDouble(&ok);
            typedHours = ok ? typed : 37.5;
            typedText = o.defaultHours.isNull() ? QStringLiteral("") : o.defaultHours;
        }
        hours = typedHours;
    }
    hours /= 5.0;
    if (o.wteUsed)
        hours *= wte;
    return hours;
}

// Appends one row for each calendar month the absence touches within the period, or none. It
// writes the row of the first month and calls itself with the remainder. The order is fixed: clip
// the start, clip the end, then split, since each step works on the dates and the length d left by
// the one before.
void AddAbsenceToReport(const AbsenceInput &a, const RunOptions &o, QList<AbsenceRow> &rows)
{
    const KESTRUM_UNITY_ID::CountMode mode = KESTRUM_UNITY_ID::countMode(o);
    double d = 0;
    switch (mode) {
    case KESTRUM_UNITY_ID::CountMode::Calendar:
        // Both the first and the last day count, so 1 to 3 March is 3 days.
        d = double(a.start.daysTo(a.end) + 1);
        break;
    case KESTRUM_UNITY_ID::CountMode::Working:
        d = WorkingDaysBetween(a.start, a.end);
        break;
    case KESTRUM_UNITY_ID::CountMode::Stored:
        d = a.amount;
        break;
    }

    if (!o.showAll && !KESTRUM_UNITY_ID::fieldValueTicked(a.field1, o))
        return;

    // Start clipping.
    QDate p = a.start;
    if (o.periodStart > p) {
        switch (mode) {
        case KESTRUM_UNITY_ID::CountMode::Calendar:
            p = o.periodStart;
            d = double(p.daysTo(a.end) + 1);
            break;
        case KESTRUM_UNITY_ID::CountMode::Working:
            p = o.periodStart;
            d = WorkingDaysBetween(p, a.end);
            break;
        case KESTRUM_UNITY_ID::CountMode::Stored: {
            // The divisor is 0 when the end lies one day before the start; such an absence is
            // dropped further down.
            const double divisor = double(a.start.daysTo(a.end) + 1);
            const double f = divisor == 0 ? 0 : double(a.start.daysTo(o.periodStart)) / divisor;
            // Takes off the rounded share lying before the period. With 9.5 stored for 1 to 10
            // March and a period from 4 March, 3 of 10 days are lost: 2.85 rounds to 3, leaving
            // 6.5.
            d = d - RoundHalfEven(d * f);
            p = o.periodStart;
            break;
        }
        }
    }
    // Drops an absence that ended before the period, and one whose end lies before its start.
    if (a.end < p)
        return;

    // End clipping.
    QDate m = a.end;
    if (o.periodEnd < m) {
        switch (mode) {
        case KESTRUM_UNITY_ID::CountMode::Calendar:
            m = o.periodEnd;
            d = double(p.daysTo(m) + 1);
            break;
        case KESTRUM_UNITY_ID::CountMode::Working:
            m = o.periodEnd;
            d = WorkingDaysBetween(p, m);
            break;
        case KESTRUM_UNITY_ID::CountMode::Stored: {
            // Measured from p, not from a.start, because d has already lost the part before the
            // period. Going on with 6.5 for 4 to 10 March and a period end of 8 March, 5 of 7 days
            // remain: 4.64 rounds to 5.
            const double divisor = double(p.daysTo(a.end) + 1);
            const double f = divisor == 0 ? 0 : double(p.daysTo(o.periodEnd) + 1) / divisor;
            d = RoundHalfEven(d * f);
            m = o.periodEnd;
            break;
        }
        }
    }
    // Drops an absence that starts after the period. The d worked out just above is then
    // meaningless, but it is not used.
    if (a.start > m)
        return;

    AbsenceRow row;
    row.staffNo = a.staffNo;
    row.forenames = a.forenames;
    row.surname = a.surname;
    row.field1 = a.field1;
    row.category = a.category;
    row.field2 = a.field2;
    row.reason = a.reason;
    row.start = p;
    row.wte = a.wte;
    row.hoursPerDay = HoursPerDay(a.contractualHours, a.wte, o);
    row.extra = a.extra;

    // This part's row goes in before the rest of the absence, so the parts stay in month order.
    const qsizetype index = rows.size();
    rows.append(std::move(row));

    double u = 0;
    double amount = 0;
    // The last or only month takes all that is left, and this ends the recursion. Year and month
    // are both compared, so an absence of over a year is not taken for a single month.
    if (p.year() == m.year() && p.month() == m.month()) {
        rows[index].end = m;
        amount = d;
        u = d;
    } else {
        const QDate last(p.year(), p.month(), p.daysInMonth());
        rows[index].end = last;
        // The first month's share by calendar days. 28 January to 3 February has 7 days, 4 of them
        // in January, so f is 4/7; a stored amount of 7 gives 4 to January and passes 3 on.
        const double f = double(p.daysTo(last) + 1) / double(p.daysTo(m) + 1);
        u = std::min(d * f, d);
        // The remainder starts on the first of the next month and ends at the clipped end. It lies
        // inside the period, so the nested call clips nothing more.
        AbsenceInput rest = a;
        rest.start = last.addDays(1);
        rest.end = m;
        switch (mode) {
        case KESTRUM_UNITY_ID::CountMode::Calendar:
            amount = RoundHalfEven(d * f);
            AddAbsenceToReport(rest, o, rows);
            break;
        case KESTRUM_UNITY_ID::CountMode::Working:
            amount = RoundHalfEven(d * f);
            AddAbsenceToReport(rest, o, rows);
            // Weekdays are not spread evenly, so the days of this part are counted from its own
            // dates instead of taken from the share.
            u = WorkingDaysBetween(p, last);
            break;
        case KESTRUM_UNITY_ID::CountMode::Stored:
            // The nested call reads its length from the amount in Stored mode, so it must get what
            // this part leaves over; the parts then add up to d. The counted modes work from the
            // dates and ignore it.
            rest.amount = d - u;
            AddAbsenceToReport(rest, o, rows);
            amount = u;
            break;
        }
    }

    // The reference is taken only now because the nested calls append to the same list and may
    // move its rows. Until here the row is reached by index.
    AbsenceRow &r = rows[index];
    r.amount = amount;
    r.month = MonthLabel(r.end, o.periodEnd);
    static const QString daysType = QStringLiteral("Days"), hoursType = QStringLiteral("Hours");
    r.type = o.reportOnlyDays ? daysType : hoursType;
    // Counted lengths are days and have to be turned into hours; a stored amount is taken as hours
    // unless the report is in days only.
    const bool counted = mode != KESTRUM_UNITY_ID::CountMode::Stored;
    if (o.reportOnlyDays) {
        r.days = counted ? u : r.amount;
    } else if (o.useContractualHours) {
        if (counted) {
            // Without hours per day there is nothing to convert with: days become 0 and the amount
            // stays as it was. Otherwise 3 days at 7.5 become an amount of 22.5.
            if (r.hoursPerDay == 0) {
                r.days = 0;
            } else {
                r.days = r.amount;
                r.amount = r.amount * r.hoursPerDay;
            }
        } else {
            // The reverse direction for stored hours: 15 at 7.5 a day are 2 days.
            r.days = r.hoursPerDay == 0 ? 0 : r.amount / r.hoursPerDay;
        }
    } else {
        r.days = (counted ? u : r.amount) / o.dayLength;
    }
}

// ---- Totals -------------------------------------------------------------------------

double RowHours(const AbsenceRow &row)
{
    if (row.type.toUpper() == QLatin1String("HOURS"))
        return row.amount;
    return row.days * row.hoursPerDay;
}

// The figure that enters the totals. reportInHours chooses the unit for totals, percentages and
// threshold alike, so they must all be built with the same options.
double RowAmount(const AbsenceRow &row, const RunOptions &o)
{
    return o.reportInHours ? RowHours(row) : row.days;
}

int MonthWorkingDays(const QString &monthName, const RunOptions &o)
{
    const int i = KESTRUM_UNITY_ID::monthIndex(monthName);
    return i < 0 ? 0 : o.monthWorkDays[size_t(i)];
}

// Adds each row to its employee. Listed employees stay in front, with or without absences, and
// those known only from rows are appended behind them. Rows without a staff number are left out.
QList<EmployeeTotal> FillEmployeeTotals(const QList<AbsenceRow> &rows, const RunOptions &o,
                                        QList<EmployeeTotal> listed)
{
    const auto headers = MonthHeaders(o.periodEnd);
    QList<EmployeeTotal> employees = std::move(listed);
    const qsizetype listedCount = employees.size();
    // The listed employees come in staff-number order from each database's statement: while
    // they are so, each is found by halving the list rather than through a hash of them all.
    // The employees added here for rows of their own are kept in a hash.
    const auto before = [](const EmployeeTotal &a, const EmployeeTotal &b) { return a.staffNo < b.staffNo; };
    // Equal neighbours count as out of order too, so halving is used only for strictly rising
    // numbers. With the hash, the last of several equal numbers is the one found.
    const bool listedInOrder = std::adjacent_find(employees.cbegin(), employees.cend(), [&](const EmployeeTotal &a, const EmployeeTotal &b) {
                                   return !before(a, b);
                               }) == employees.cend();
    QHash<QString, qsizetype> listedAt, addedAt;
    if (!listedInOrder) {
        listedAt.reserve(listedCount);
        for (qsizetype i = 0; i < listedCount; ++i)
            listedAt.insert(employees.at(i).staffNo, i);
    }
    const auto find = [&](const QString &staffNo) -> qsizetype {
        if (listedInOrder) {
            // The search ends at the listed part. Employees appended since then follow in row
            // order, which would break the halving.
            const auto end = employees.cbegin() + listedCount;
            const auto it = std::lower_bound(employees.cbegin(), end, staffNo,
                                             [](const EmployeeTotal &e, const QString &s) { return e.staffNo < s; });
            if (it != end && it->staffNo == staffNo)
                return it - employees.cbegin();
        } else {
            const auto found = listedAt.constFind(staffNo);
            if (found != listedAt.constEnd())
                return found.value();
        }
        const auto found = addedAt.constFind(staffNo);
        return found == addedAt.constEnd() ? -1 : found.value();
    };
    qsizetype last = -1; // the employee of the row before: the rows of one employee follow each other
    for (const AbsenceRow &row : rows) {
        if (row.staffNo.isEmpty())
            continue;
        qsizetype index = last >= 0 && employees.at(last).staffNo == row.staffNo ? last : find(row.staffNo);
        if (index < 0) {
            index = employees.size();
            addedAt.insert(row.staffNo, index);
            EmployeeTotal e;
            e.staffNo = row.staffNo;
            e.forenames = row.forenames;
            e.surname = row.surname;
            e.field1 = row.field1;
            e.field2 = row.field2;
            e.wte = row.wte;
            if (o.useContractualHours)
                e.hoursPerDay = row.hoursPerDay;
            // Working time in the unit of the report: 260 days at a wte of 0.5 are 130, and in
            // hours at 7.5 a day 975. Listed employees arrive with theirs set.
            e.workDays = o.includeWte ? o.annualWorkDays * e.wte : o.annualWorkDays;
            if (o.reportInHours)
                e.workDays *= e.hoursPerDay;
            employees.append(std::move(e));
        }
        last = index;
        EmployeeTotal &e = employees[index];
        const double amount = RowAmount(row, o);
        e.cost += row.cost;
        e.total += amount;
        const int col = KESTRUM_UNITY_ID::headerIndex(headers, row.month);
        if (col >= 0)
            e.months[size_t(col)] += amount;
        else
            e.before += amount;
    }
    // Worked out once all rows are in: 13 days lost of 260 are 5 percent. No working time gives 0.
    for (EmployeeTotal &e : employees)
        e.percentLost = e.workDays != 0 ? e.total / e.workDays * 100.0 : 0;
    return employees;
}

namespace { namespace KESTRUM_UNITY_ID {

// Head counts, whole-time equivalents, working time and summed hours of the employees of
// each field 1 value (or pair of values), matched as they stand without case; summed in
// employee order once for all group rows.
struct EmployeeFigures
{
    double emps = 0, noOfEmp = 0, workDays = 0, hours = 0;
};

QString figuresKey(const QString &v1, const QString &v2, bool pair)
{
    // The null character keeps pairs apart that would otherwise join to the same text, such as AB
    // with C and A with BC.
    return pair ? v1.toUpper() + QChar(0) + v2.toUpper() : v1.toUpper();
}

QHash<QString, EmployeeFigures> employeeFigures(const QList<EmployeeTotal> &employees, const RunOptions &o, bool pair)
{
    QHash<QString, EmployeeFigures> figures;
    // Employees with the same values one after the other share the figures found for the first.
    const EmployeeTotal *previous = nullptr;
    EmployeeFigures *current = nullptr;
    for (const EmployeeTotal &e : employees) {
        // The pointer into the hash is used only until the next lookup, which may insert an entry
        // and move the others. A change of case alone leads to a fresh lookup that finds the same
        // entry.
        if (!previous || e.field1 != previous->field1 || (pair && e.field2 != previous->field2))
            current = &figures[figuresKey(e.field1, e.field2, pair)];
        previous = &e;
        EmployeeFigures &f = *current;
        f.emps += 1;
        f.noOfEmp += o.includeWte ? e.wte : 1;
        f.workDays += e.workDays;
        f.hours += e.hoursPerDay;
    }
    return figures;
}

void fillEmployeeFigures(GroupTotal &g, const QHash<QString, EmployeeFigures> &figures, bool pair)
{
    const EmployeeFigures f = figures.value(figuresKey(g.value1, g.value2, pair));
    g.emps = f.emps;
    g.noOfEmp = f.noOfEmp;
    g.workDays = f.workDays;
    g.avgHours = g.emps != 0 ? f.hours / g.emps : 0;
}

// Builds the group table, or with pair the table of value pairs. Groups come out in the order
// first met, rows before employees, and the spelling met first becomes the one shown.
QList<GroupTotal> fillTotals(const QList<AbsenceRow> &rows, const QList<EmployeeTotal> &employees,
                             const RunOptions &o, bool pair)
{
    const auto headers = MonthHeaders(o.periodEnd);
    const QHash<QString, EmployeeFigures> figures = employeeFigures(employees, o, pair);
    QList<GroupTotal> groups;
    QHash<QString, qsizetype> byKey;
    // Field 1 values match trimmed in the group table and as they stand in the pair
    // table; both match without case.
    auto key = [pair](const QString &v1, const QString &v2) {
        return pair ? v1.toUpper() + QChar(0) + v2.toUpper() : v1.trimmed().toUpper();
    };
    auto find = [&](const QString &v1, const QString &v2) {
        auto found = byKey.constFind(key(v1, v2));
        return found == byKey.constEnd() ? groups.end() : groups.begin() + *found;
    };
    auto add = [&](const QString &v1, const QString &v2) {
        byKey.insert(key(v1, v2), groups.size());
        GroupTotal g;
        g.value1 = v1;
        g.value2 = pair ? v2 : QString();
        fillEmployeeFigures(g, figures, pair);
        groups.append(std::move(g));
        return groups.end() - 1;
    };
    // Rows with the same values one after the other (the rows of one employee) go to the group
    // found for the first of them.
    const AbsenceRow *previous = nullptr;
    // An index rather than an iterator, because adding a group may move the list.
    qsizetype index = -1;
    for (const AbsenceRow &row : rows) {
        if (row.staffNo.isEmpty())
            continue;
        if (!previous || row.field1 != previous->field1 || (pair && row.field2 != previous->field2)) {
            auto found = find(row.field1, row.field2);
            if (found == groups.end())
                found = add(row.field1, row.field2);
            index = found - groups.begin();
            previous = &row;
        }
        const auto it = groups.begin() + index;
        // The pair table works hours out from the days, so 2 days at 7.5 add 15; the group table
        // takes RowAmount.
        const double amount = pair && o.reportInHours ? row.days * row.hoursPerDay : RowAmount(row, o);
        it->total += amount;
        const int col = headerIndex(headers, row.month);
        if (col >= 0)
            it->months[size_t(col)] += amount;
        else
            it->before += amount;
        it->totalCost += row.cost;
    }
    const EmployeeTotal *previousEmployee = nullptr;
    // Values that occur only among employees without absences still get a group with zero totals,
    // so their head count and working time appear in the table and its total.
    for (const EmployeeTotal &e : employees) {
        const bool same = previousEmployee && e.field1 == previousEmployee->field1 && (!pair || e.field2 == previousEmployee->field2);
        previousEmployee = &e;
        if (!same && find(e.field1, e.field2) == groups.end())
            add(e.field1, e.field2);
    }
    for (GroupTotal &g : groups) {
        g.avgCost = g.noOfEmp != 0 ? g.totalCost / g.noOfEmp : 0;
        g.percentLost = g.workDays != 0 ? g.total / g.workDays * 100.0 : 0;
    }
    return groups;
}

} } // namespace KESTRUM_UNITY_ID

QList<GroupTotal> FillGroupTotals(const QList<AbsenceRow> &rows, const QList<EmployeeTotal> &employees,
                                  const RunOptions &o)
{
    return KESTRUM_UNITY_ID::fillTotals(rows, employees, o, false);
}

QList<GroupTotal> FillPairTotals(const QList<AbsenceRow> &rows, const QList<EmployeeTotal> &employees,
                                 const RunOptions &o)
{
    return KESTRUM_UNITY_ID::fillTotals(rows, employees, o, true);
}

// Sets each month's total against the working days of that month. In days, 2 of 20 are 10 percent;
// in hours, 15 of 20 times 7.5 are 10 percent as well. A month without working days gives 0, while
// missing hours give no number. The year's percentage is copied from the totals.
QList<PercentRow> FillEmployeePercentages(const QList<EmployeeTotal> &employees, const RunOptions &o)
{
    const auto headers = MonthHeaders(o.periodEnd);
    int beforeDays = 0;
    const auto days = KESTRUM_UNITY_ID::headerWorkDays(headers, o, beforeDays);
    auto percent = [&](double value, int wd, double hoursPerDay) {
        if (wd == 0)
            return 0.0;
        const double divisor = o.reportInHours ? wd * hoursPerDay : double(wd);
        return divisor == 0 ? KESTRUM_UNITY_ID::nan() : value / divisor * 100.0;
    };
    QList<PercentRow> result;
    result.reserve(employees.size());
    for (const EmployeeTotal &e : employees) {
        PercentRow p;
        p.value1 = e.staffNo;
        p.forenames = e.forenames;
        p.surname = e.surname;
        p.field1 = e.field1;
        p.field2 = e.field2;
        p.before = percent(e.before, beforeDays, e.hoursPerDay);
        for (int i = 0; i < 12; ++i)
            p.months[size_t(i)] = percent(e.months[size_t(i)], days[size_t(i)], e.hoursPerDay);
        p.percentLost = e.percentLost;
        result.append(std::move(p));
    }
    return result;
}

QList<PercentRow> FillGroupPercentages(const QList<GroupTotal> &groups, const RunOptions &o)
{
    const auto headers = MonthHeaders(o.periodEnd);
    int beforeDays = 0;
    const auto days = KESTRUM_UNITY_ID::headerWorkDays(headers, o, beforeDays);
    auto percent = [&](double value, int wd, const GroupTotal &g) {
        if (wd == 0 || g.noOfEmp == 0)
            return 0.0;
        // Scaled by the group's size: 20 days, 3 employees and mean hours of 7.5 make 450, so 45
        // hours lost are 10 percent.
        const double divisor = o.reportInHours ? wd * g.noOfEmp * g.avgHours : wd * g.noOfEmp;
        // A group whose mean hours are 0 has no hours to compare with: the cell stays empty.
        return divisor == 0 ? KESTRUM_UNITY_ID::nan() : value / divisor * 100.0;
    };
    QList<PercentRow> result;
    result.reserve(groups.size());
    for (const GroupTotal &g : groups) {
        PercentRow p;
        p.value1 = g.value1;
        p.value2 = g.value2;
        p.before = percent(g.before, beforeDays, g);
        for (int i = 0; i < 12; ++i)
            p.months[size_t(i)] = percent(g.months[size_t(i)], days[size_t(i)], g);
        p.percentLost = g.percentLost;
        result.append(std::move(p));
    }
    return result;
}

QList<EmployeeTotal> FillThresholdReport(const QList<EmployeeTotal> &employees, const RunOptions &o)
{
    QList<EmployeeTotal> result;
    for (const EmployeeTotal &e : employees)
        if (e.total >= o.threshold)
            result.append(e);
    return result;
}

namespace { namespace KESTRUM_UNITY_ID {

GroupTotal sumGroups(const QList<GroupTotal> &groups, bool averages)
{
    GroupTotal t;
    t.value1 = QStringLiteral("Total");
    for (const GroupTotal &g : groups) {
        t.before += g.before;
        for (int i = 0; i < 12; ++i)
            t.months[size_t(i)] += g.months[size_t(i)];
        t.total += g.total;
        t.noOfEmp += g.noOfEmp;
        t.workDays += g.workDays;
        t.percentLost += g.percentLost;
        t.avgHours += g.avgHours;
        t.emps += g.emps;
        t.totalCost += g.totalCost;
        t.avgCost += g.avgCost;
    }
    if (averages) {
        // A table without rows still holds its one empty row, so the mean divides by 1.
        const double n = std::max<qsizetype>(1, groups.size());
        // Replaces the summed percentages by the share of all working time. The other two are
        // plain means over the groups, whatever their size: mean hours of 7.5 and 6 give 6.75.
        t.percentLost = t.workDays != 0 ? t.total / t.workDays * 100.0 : 0;
        t.avgHours /= n;
        t.avgCost /= n;
    }
    return t;
}

} } // namespace KESTRUM_UNITY_ID

// Runs the steps in the order they depend on each other and returns all tables together. The rows
// are taken by value, sorted here and handed on in the result.
ReportTables BuildReportTables(QList<AbsenceRow> rows, const RunOptions &o, bool hasField2,
                               QList<EmployeeTotal> listed)
{
    ReportTables t;
    t.periodEnd = o.periodEnd;
    t.hasField2 = hasField2;
    // The rows of one database come in staff-number order already: sorting them again would
    // only move them.
    const auto byStaffNo = [](const AbsenceRow &a, const AbsenceRow &b) { return a.staffNo < b.staffNo; };
    if (!std::is_sorted(rows.begin(), rows.end(), byStaffNo))
        std::stable_sort(rows.begin(), rows.end(), byStaffNo);
    t.employees = FillEmployeeTotals(rows, o, std::move(listed));
    // Employees found only through rows were appended at the end and are merged into staff-number
    // order here, before the groups, percentages and threshold list take over that order.
    std::stable_sort(t.employees.begin(), t.employees.end(),
                     [](const EmployeeTotal &a, const EmployeeTotal &b) { return a.staffNo < b.staffNo; });
    t.groups = FillGroupTotals(rows, t.employees, o);
    if (hasField2) {
        t.pairs = FillPairTotals(rows, t.employees, o);
        t.pairPercent = FillGroupPercentages(t.pairs, o);
    }
    t.employeePercent = FillEmployeePercentages(t.employees, o);
    t.threshold = FillThresholdReport(t.employees, o);
    std::stable_sort(t.groups.begin(), t.groups.end(), [](const GroupTotal &a, const GroupTotal &b) {
        return QString::compare(a.value1, b.value1, Qt::CaseInsensitive) < 0;
    });
    // Percentages follow the sorted order of their group rows.
    t.groupPercent = FillGroupPercentages(t.groups, o);

    EmployeeTotal &e = t.employeeTotal;
    e.staffNo = QStringLiteral("Total");
    // Everything is summed, including percentages, hours per day and wte; unlike the group total,
    // no averages are formed.
    for (const EmployeeTotal &x : t.employees) {
        e.before += x.before;
        for (int i = 0; i < 12; ++i)
            e.months[size_t(i)] += x.months[size_t(i)];
        e.total += x.total;
        e.workDays += x.workDays;
        e.percentLost += x.percentLost;
        e.hoursPerDay += x.hoursPerDay;
        e.wte += x.wte;
        e.cost += x.cost;
    }
    t.groupTotal = KESTRUM_UNITY_ID::sumGroups(t.groups, true);
    // Without field 2 there are no pairs, and the total row holds nothing but its caption and
    // zeros.
    t.pairTotal = KESTRUM_UNITY_ID::sumGroups(t.pairs, hasField2);
    // Moved last, since the totals above still read the rows.
    t.absences = std::move(rows);
    return t;
}

} // namespace absrep
