/*
 * Splits worked minutes into basic time, up to three overtime bands and morning time, following a
 * scheme row read from toverTme. SplitBasicAndOvertime starts from one day's events, while
 * TargetOvertime and WeekOvertime start from totals already summed. All three cut the excess with
 * SplitBands and, when the scheme rounds, pass the parts through RoundMinutes. The remaining
 * functions work out expected minutes, holidays to leave out and paid minutes over a span of days.
 */
#include "uOvertime.h"

#include "Database.h"
#include "UnityId.h"
#include "uMessages.h"
#include "uTaCodec.h"
#include "uTemplates.h"

#include <QDateTime>
#include <cmath>

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;

// The stored rule is compared with the translated English word, so it matches in the language
// TranslateMessage gives, ignoring case and outer blanks.
bool sameRule(const QString &rule, const char *english)
{
    return rule.trimmed().compare(TranslateMessage(QString::fromLatin1(english)), Qt::CaseInsensitive) == 0;
}

// Rounds towards minus infinity where plain int division goes towards zero: -20 by 15 gives -2,
// not -1. Needs b above 0.
int floorDiv(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The highest band that is not 0, rounded with the rule.
void roundHighestBand(OvertimeSplit &split, const RoundRule &rule)
{
    // When SplitBands fills a higher band the lower ones sit at their limits, so rounding just the
    // top one leaves those limits intact.
    double *band = split.band3 != 0 ? &split.band3 : split.band2 != 0 ? &split.band2 : split.band1 != 0 ? &split.band1 : nullptr;
    if (band)
        *band = RoundMinutes(rule, *band);
}

// A band equal to its minimum stays; a smaller one drops to 0 and its minutes are not moved to
// basic.
void applyMinimums(const OvertimeScheme &s, OvertimeSplit &split)
{
    if (!s.minimums)
        return;
    if (split.band1 < s.band1Minimum)
        split.band1 = 0;
    if (split.band2 < s.band2Minimum)
        split.band2 = 0;
    if (split.band3 < s.band3Minimum)
        split.band3 = 0;
    if (split.morning < s.morningMinimum)
        split.morning = 0;
}

} } // namespace KESTRUM_UNITY_ID

namespace attendance {

using namespace KESTRUM_UNITY_ID;

bool OvertimeScheme::switchedOff() const
{
    return overrideFlag.trimmed().compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0;
}

QStringList OvertimeSchemeNames(Database &db)
{
    QStringList names;
    for (const QVariantList &r : db.select(QStringLiteral("select ASCHEME from toverTme order by ASCHEME")).rows)
        names << r.value(0).toString();
    return names;
}

// The name is trimmed and matched in any case. A blank name or no matching row gives nullopt; of
// several matches the first row is used.
std::optional<OvertimeScheme> ReadOvertimeScheme(Database &db, const QString &name)
{
    if (name.trimmed().isEmpty())
        return std::nullopt;
    // The columns named, so that the connection keeps the statement for the next day's read.
    const ResultSet rows = db.select(QStringLiteral("select ASCHEME, ATEMPLATE, LOVERRIDE, LDAY, LTARGET, BOT1HOURS, BOT2HOURS, "
                                                    "LMUSTWORKBASICMORN, LMUSTWORKBASICOT, LBEFOREMIN, IOT1MIN, IOT2MIN, IOT3MIN, "
                                                    "IMORNMIN, LROUNDOT, IROUNDMINS, IROUNDUPMINS, AROUNDRULE, INORMALROUNDMINS, "
                                                    "INORMALROUNDUPMINS, ANORMALROUNDRULE, IMORNROUNDMINS, IMORNROUNDUPMINS, "
                                                    "AMORNROUNDRULE, LMAXBASICEXPECTED, APAYOT1, APAYOT2, APAYOT3, APAYPREOT "
                                                    "from toverTme where upper(ASCHEME) = upper(:s)"),
                                     {{QStringLiteral("s"), name.trimmed()}});
    if (rows.isEmpty())
        return std::nullopt;
    const auto text = [&rows](const char *column) { return rows.value(0, QString::fromLatin1(column)).toString(); };
    const auto flag = [&text](const char *column) { return IsTrue(text(column).trimmed()); };
    const auto number = [&rows](const char *column) { return rows.value(0, QString::fromLatin1(column)).toDouble(); };
    const auto whole = [&rows](const char *column) { return rows.value(0, QString::fromLatin1(column)).toInt(); };
    OvertimeScheme s;
    s.name = text("ASCHEME");
    s.holidayScheme = text("ATEMPLATE").trimmed();
    s.overrideFlag = text("LOVERRIDE");
    s.day = flag("LDAY");
    s.target = flag("LTARGET");
    s.band1Hours = number("BOT1HOURS");
    s.band2Hours = number("BOT2HOURS");
    s.mustWorkBasicMorning = flag("LMUSTWORKBASICMORN");
    s.mustWorkBasicLate = flag("LMUSTWORKBASICOT");
    s.minimums = flag("LBEFOREMIN");
    s.band1Minimum = whole("IOT1MIN");
    s.band2Minimum = whole("IOT2MIN");
    s.band3Minimum = whole("IOT3MIN");
    s.morningMinimum = whole("IMORNMIN");
    s.round = flag("LROUNDOT");
    s.overtimeRule = {whole("IROUNDMINS"), whole("IROUNDUPMINS"), text("AROUNDRULE")};
    s.normalRule = {whole("INORMALROUNDMINS"), whole("INORMALROUNDUPMINS"), text("ANORMALROUNDRULE")};
    s.morningRule = {whole("IMORNROUNDMINS"), whole("IMORNROUNDUPMINS"), text("AMORNROUNDRULE")};
    s.maxBasicExpected = flag("LMAXBASICEXPECTED");
    s.payBand1 = text("APAYOT1");
    s.payBand2 = text("APAYOT2");
    s.payBand3 = text("APAYOT3");
    s.payMorning = text("APAYPREOT");
    return s;
}

bool IsWeekOvertimeScheme(const std::optional<OvertimeScheme> &scheme)
{
    return scheme.has_value() && !scheme->day;
}

// Only the minutes past the hour are rounded and the hours are added back, so m may become 60 and
// carry over. A step of 0 or less, or a value on the full hour, returns unchanged and without the
// offset.
double RoundMinutes(int step, int margin, const QString &rule, int offset, double value)
{
    if (step <= 0)
        return value;
    const double hours = std::trunc(value / 60.0);
    int m = int(RoundHalfEven(value)) % 60;
    if (m == 0)
        return value;
    if (sameRule(rule, "UP")) {
        m = floorDiv(m + step - 1, step) * step;
    } else if (sameRule(rule, "Down")) {
        m = floorDiv(m, step) * step;
    } else if (sameRule(rule, "Up/Down")) {
        // Looks for a multiple of step plus margin going down from m: 50 by 15 with margin 5 tries
        // 50 to 36 and stops at 40.
        const int q = step + margin;
        bool found = false;
        for (int k = m; k > m - step && q > 0; --k) {
            if (k % q == 0) {
                m = k;
                found = true;
                break;
            }
        }
        if (!found && q > 0) {
            // Up from m - Step, that value included (8:35 by 15 with margin 5 gives 8:20).
            int k = m - step;
            while (k % q != 0)
                ++k;
            m = k;
        }
    } else {
        // Any other rule text rounds to the nearest step, halves up: by 15, 37 goes to 30 and 38
        // to 45.
        const int below = floorDiv(m, step) * step;
        m = (m - below) * 2 >= step ? below + step : below;
    }
    return hours * 60 + m + offset;
}

double RoundMinutes(const RoundRule &rule, double value)
{
    return RoundMinutes(rule.step, rule.margin, rule.rule, 0, value);
}

// Events must be in start order, as the loop ends at the first one starting at or after start. An
// event running past start counts just its part before: 480 to 600 with start 540 adds 60.
double MinutesBeforeStart(const QList<OvertimeEvent> &events, int start)
{
    double sum = 0;
    for (const OvertimeEvent &e : events) {
        if (e.start >= start)
            break;
        if (!e.paid)
            continue;
        sum += e.end > start ? double(start - e.start) : e.minutes;
    }
    return RoundHalfEven(sum);
}

double MinutesAfterEnd(const QList<OvertimeEvent> &events, int end)
{
    double sum = 0;
    // Walks back from the last event and stops at the first that ends by end. An event on another
    // date counts in full; one from 960 to 1080 with end 1020 adds 60.
    for (qsizetype i = events.size() - 1; i >= 0; --i) {
        const OvertimeEvent &e = events.at(i);
        const bool after = e.otherDate || e.end >= 1440 || e.end > end;
        if (!after)
            break;
        if (e.paid)
            sum += (e.start >= end || e.otherDate) ? e.minutes : double(e.end - end);
    }
    return RoundHalfEven(sum);
}

int TotalPaidMinutes(const QList<OvertimeEvent> &events)
{
    double sum = 0;
    for (const OvertimeEvent &e : events) {
        if (e.paid)
            sum += e.minutes;
    }
    return int(std::trunc(sum));
}

// With limits 120 and 60 an excess of 200 gives 120, 60 and 20. A negative excess would land in
// band1 as it is, so TargetOvertime and WeekOvertime pass at least 0.
void SplitBands(double excess, double l1, double l2, double &band1, double &band2, double &band3)
{
    if (excess > l1) {
        band1 = l1;
        band2 = excess - l1;
    } else {
        band1 = excess;
        band2 = 0;
    }
    if (band2 > l2) {
        band3 = band2 - l2;
        band2 = l2;
    } else {
        band3 = 0;
    }
}

OvertimeSplit SplitBasicAndOvertime(const OvertimeScheme &s, const QList<OvertimeEvent> &events, int start, int end, int expected)
{
    // Day mode counts its bands in whole hours.
    const double l1 = RoundHalfEven(s.band1Hours) * 60;
    const double l2 = RoundHalfEven(s.band2Hours) * 60;
    const double x = expected;
    double m = MinutesBeforeStart(events, start);
    double a = MinutesAfterEnd(events, end);
    // What lies between start and end: one paid event from 480 to 1080, with start 540 and end
    // 1020, is 600 minutes less 60 and 60, so 480.
    double b = TotalPaidMinutes(events) - (a + m);
    // Basic short of the expected minutes is filled from the morning first, then from the late
    // time, and the surplus goes back: expected 480, basic 450 and morning 40 give basic 480 and
    // morning 10.
    if (b < x) {
        if (s.mustWorkBasicMorning) {
            b += m;
            m = 0;
            if (b > x) {
                m = b - x;
                b = x;
            }
        }
        if (s.mustWorkBasicLate) {
            b += a;
            a = 0;
            if (b > x) {
                a = b - x;
                b = x;
            }
        }
    }
    double o1 = 0, o2 = 0, o3 = 0;
    SplitBands(a, l1, l2, o1, o2, o3);
    const double unroundedMorning = m;
    // Tested before rounding too, else 25 minutes rounded UP by 30 would reach a minimum of 30.
    if (s.minimums) {
        if (o1 < s.band1Minimum)
            o1 = 0;
        if (o2 < s.band2Minimum)
            o2 = 0;
        if (o3 < s.band3Minimum)
            o3 = 0;
        if (m < s.morningMinimum)
            m = 0;
    }
    OvertimeSplit split;
    if (s.round) {
        const auto overtime = [&s](double v) { return v != 0 ? std::trunc(RoundMinutes(s.overtimeRule, v)) : 0.0; };
        split.band3 = overtime(o3);
        split.band2 = overtime(o2);
        split.band1 = overtime(o1);
        split.basic = b != 0 ? RoundMinutes(s.normalRule, b) : 0;
        split.morning = m != 0 ? RoundMinutes(s.morningRule, m) : 0;
    } else {
        split.band1 = o1;
        split.band2 = o2;
        split.band3 = o3;
        split.basic = b;
        split.morning = m;
    }
    // Rounding can take a band below its minimum: 25 rounded Down by 15 is 15 and fails a minimum
    // of 20. The morning is judged by its unrounded minutes, so the same 25 stays as 15.
    if (s.minimums) {
        if (split.band1 < s.band1Minimum)
            split.band1 = 0;
        if (split.band2 < s.band2Minimum)
            split.band2 = 0;
        if (split.band3 < s.band3Minimum)
            split.band3 = 0;
        if (unroundedMorning < s.morningMinimum)
            split.morning = 0;
    }
    if (s.maxBasicExpected && split.basic > x)
        split.basic = x;
    if (split.basic < 0)
        split.basic = 0;
    return split;
}

OvertimeSplit TargetOvertime(const OvertimeScheme &s, double actual, double paid, double expected)
{
    const double l1 = s.band1Hours * 60, l2 = s.band2Hours * 60;
    OvertimeSplit split;
    // The paid minutes decide whether there is overtime at all, the actual minutes how much.
    if (paid >= expected) {
        split.basic = actual;
        const double excess = std::max(actual - expected, 0.0);
        SplitBands(excess, l1, l2, split.band1, split.band2, split.band3);
        if (s.round) {
            roundHighestBand(split, s.overtimeRule);
            if (split.basic != 0)
                split.basic = RoundMinutes(s.overtimeRule, split.basic);
        }
        // Basic still holds the whole actual time here, so the bands come off it. Actual 500,
        // expected 480, UP by 15: band1 20 becomes 30, basic 500 becomes 510, and 510 less 30
        // leaves 480.
        split.basic -= split.band1 + split.band2 + split.band3 + split.morning;
        if (s.round)
            split.basic = RoundMinutes(s.overtimeRule, split.basic);
    } else {
        split.basic = s.round ? RoundMinutes(s.overtimeRule, actual) : actual;
    }
    applyMinimums(s, split);
    return split;
}

OvertimeSplit WeekOvertime(const OvertimeScheme &s, double paid, double expected, double weekHours, double morning)
{
    const double l1 = s.band1Hours * 60, l2 = s.band2Hours * 60;
    OvertimeSplit split;
    // weekHours is in minutes, as RoundMinutes takes it, and the bands are not taken off it.
    split.basic = weekHours;
    split.morning = morning;
    SplitBands(expected > paid ? 0 : paid - expected, l1, l2, split.band1, split.band2, split.band3);
    if (s.round) {
        roundHighestBand(split, s.overtimeRule);
        if (split.basic != 0)
            split.basic = RoundMinutes(s.overtimeRule, split.basic);
        if (split.morning != 0)
            split.morning = RoundMinutes(s.overtimeRule, split.morning);
    }
    return split;
}

int WeekExpectedMinutes(const QDate &weekDate, const std::function<int(const QDate &)> &dayMinutes)
{
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += dayMinutes(weekDate.addDays(i));
    return sum;
}

int WeekExpectedMinutes(const QString &templ, const QDate &weekDate)
{
    return WeekExpectedMinutes(weekDate, [&templ](const QDate &d) {
        return TemplateDayMinutes(templ, LongDayName(d), QDateTime(d, QTime(0, 0)));
    });
}

// Note that last comes before first in the arguments; both days are included.
QList<QDate> CompanyHolidayExclusion(const OvertimeScheme &scheme, const QDate &last, const QDate &first,
                                     const std::function<bool(const QDate &)> &isCompanyHoliday)
{
    QList<QDate> dates;
    if (scheme.day || scheme.holidayScheme.isEmpty())
        return dates;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        if (isCompanyHoliday(d))
            dates << d;
    }
    return dates;
}

// Counts from the start of first up to the day after last, so rows at any time on last are in. A
// null sum, when no row matches, reads as 0.
int PaidMinutesInWeek(Database &employee, const QString &staffNo, const QDate &last, const QDate &first, const QList<QDate> &excluded)
{
    QString sql = QStringLiteral("select sum(IEventMins + coalesce(IDayNo, 0)) from TempHrs where StaffNo = :s "
                                 "and DRealEvent >= :f and DRealEvent < :l and upper(LPaid) = 'TRUE'");
    QVariantMap params{{QStringLiteral("s"), staffNo},
                       {QStringLiteral("f"), QDateTime(first, QTime(0, 0))},
                       {QStringLiteral("l"), QDateTime(last.addDays(1), QTime(0, 0))}};
    for (int i = 0; i < excluded.size(); ++i) {
        // Each excluded day needs its own parameter pair, x0a and x0b for the first, and the names
        // bound must match those in the text.
        const QString name = QStringLiteral("x%1").arg(i);
        // A day is its whole date, whatever time of it a row carries.
        sql += QStringLiteral(" and not (DRealEvent >= :%1a and DRealEvent < :%1b)").arg(name);
        params.insert(name + QLatin1Char('a'), QDateTime(excluded.at(i), QTime(0, 0)));
        params.insert(name + QLatin1Char('b'), QDateTime(excluded.at(i).addDays(1), QTime(0, 0)));
    }
    return int(std::trunc(employee.scalar(sql, params).toDouble()));
}

} // namespace attendance
