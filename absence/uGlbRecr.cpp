/*
 * Turns a recurrence pattern into dated occurrences, with the arithmetic that sizes each one.
 * BuildOccurrences drives the core: it asks NthStart for one start after another, adds
 * DurationSpan to reach each end, and cuts a range that crosses the leave-year end. Starts are
 * computed afresh from the pattern's own start and an index, so no state passes between calls.
 * Daily and weekly starts count on from that start as it stands, while monthly and yearly ones
 * take the day or weekday from the pattern. The remaining functions read the typed duration,
 * convert days and hours, and word the messages for refused or interrupted runs.
 */
#include "uGlbRecr.h"

#include <QLocale>
#include <cmath>
#include <stdexcept>

namespace { namespace KESTRUM_UNITY_ID {

// Qt's day of week (Monday 1 .. Sunday 7) as 1 = Sunday .. 7 = Saturday.
int sundayFirst(const QDate &date)
{
    // Sunday is 7 in Qt, and 7 % 7 + 1 gives 1; Monday gives 2 and Saturday 7.
    return date.dayOfWeek() % 7 + 1;
}

QDate monthsOn(const QDate &start, int months, int day)
{
    // Months are added to the first of the month, which exists in every month, so day N is clamped
    // only once, in the target month. From 31 January, one month on gives the last of February and
    // two months on gives 31 March again.
    const QDate first = QDate(start.year(), start.month(), 1).addMonths(months);
    return ClampedDay(first.year(), first.month(), day);
}

} } // namespace KESTRUM_UNITY_ID

std::optional<double> ParseRecurrenceDuration(const QString &text)
{
    bool ok = false;
    const double value = QLocale::system().toDouble(text.trimmed(), &ok);
    // Text the system locale can't read gets a second try with a decimal point, so "1.5" works
    // where the locale writes a comma.
    const double plain = ok ? value : text.trimmed().toDouble(&ok);
    // Written as not greater than 0, so a value that is not a number is refused as well.
    if (!ok || !(plain > 0))
        return std::nullopt;
    return plain;
}

int DurationSpan(double duration)
{
    // A whole 3 gives 2 (first day plus two), and 2.5 also gives 2, because the half day needs a
    // third date. A duration of 0.5 gives 0 and stays on one date.
    const double whole = std::floor(duration);
    return whole == duration ? int(whole) - 1 : int(whole);
}

double RecurrenceDays(double duration, double hoursPerDay)
{
    return hoursPerDay > 0 ? duration / hoursPerDay : duration;
}

QDate NthWeekdayOfMonth(int year, int month, WeekOrder order, int weekday)
{
    if (order == WeekOrder::Last) {
        // The weekday must be 1 to 7, since both searches stop only on a match.
        QDate day = QDate(year, month, 1).addMonths(1).addDays(-1);
        while (KESTRUM_UNITY_ID::sundayFirst(day) != weekday)
            day = day.addDays(-1);
        return day;
    }
    QDate day(year, month, 1);
    while (KESTRUM_UNITY_ID::sundayFirst(day) != weekday)
        day = day.addDays(1);
    // The order's position in WeekOrder is the number of weeks to add, so First to Fourth must
    // keep the values 0 to 3. The first match falls on the 7th at the latest, and 21 days more
    // reach the 28th, so the result stays within the month.
    return day.addDays(7 * int(order));
}

QDate ClampedDay(int year, int month, int day)
{
    const QDate first(year, month, 1);
    return QDate(year, month, qBound(1, day, first.daysInMonth()));
}

QDate AlignedStart(const RecurrencePattern &p)
{
    const QDate s = p.start;
    switch (p.kind) {
    case RecurrenceKind::Daily:
    case RecurrenceKind::Weekly:
        return s;
    case RecurrenceKind::Monthly:
        // The result stays in the start's own month, so it can fall before the given start: the
        // 20th with day 5 gives the 5th.
        return p.byDay ? ClampedDay(s.year(), s.month(), p.day) : NthWeekdayOfMonth(s.year(), s.month(), p.order, p.weekday);
    case RecurrenceKind::Yearly:
        if (p.byDay) {
            // The day is tested and not clamped here, so 29 February is also refused when the
            // start's year is not a leap year. NthStart clamps it in the years that follow.
            const QDate day(s.year(), p.month, p.day);
            if (!day.isValid())
                throw std::invalid_argument(QStringLiteral("%1 %2 is not a valid date")
                                                .arg(p.day)
                                                .arg(QLocale::system().monthName(p.month))
                                                .toStdString());
            return day;
        }
        return NthWeekdayOfMonth(s.year(), p.month, p.order, p.weekday);
    }
    return s;
}

QDate NthStart(const RecurrencePattern &p, double duration, int k)
{
    const QDate s0 = p.start;
    switch (p.kind) {
    case RecurrenceKind::Daily:
        if (p.everyWeekday)
            return s0.addDays(7 * k);
        // N days between the end of one occurrence and the start of the next.
        return s0.addDays(qint64(k) * (DurationSpan(duration) + 1 + p.everyDays));
    case RecurrenceKind::Weekly:
        return s0.addDays(qint64(k) * 7 * p.everyWeeks);
    case RecurrenceKind::Monthly: {
        // Each start from N (or the order weekday) in its own month, so no drift after a short month.
        const QDate month = QDate(s0.year(), s0.month(), 1).addMonths(k * p.everyMonths);
        return p.byDay ? KESTRUM_UNITY_ID::monthsOn(s0, k * p.everyMonths, p.day)
                       : NthWeekdayOfMonth(month.year(), month.month(), p.order, p.weekday);
    }
    case RecurrenceKind::Yearly:
        // Calendar years: the same day (the last of February for 29 February) or the order
        // weekday of the chosen month in each year.
        return p.byDay ? ClampedDay(s0.year() + k, p.month, p.day) : NthWeekdayOfMonth(s0.year() + k, p.month, p.order, p.weekday);
    }
    return s0;
}

QDate RecurrenceEndDate(const RecurrencePattern &p, double duration)
{
    const int count = qMax(1, p.occurrences);
    // The end takes in the gap after the last occurrence and stops the day before the next start.
    // Three one-day occurrences with everyDays 1 start on days 0, 2 and 4 and give day 5, so
    // ending by that date yields the same three.
    if (p.kind == RecurrenceKind::Daily && !p.everyWeekday)
        return p.start.addDays(qint64(count) * (DurationSpan(duration) + 1 + p.everyDays) - 1);
    return NthStart(p, duration, count - 1).addDays(DurationSpan(duration));
}

QList<Occurrence> BuildOccurrences(const RecurrencePattern &p, double duration, const QDate &leaveYearEnd)
{
    QList<Occurrence> list;
    const QDate last = p.endAfter ? QDate() : p.endBy;
    for (int k = 0;; ++k) {
        if (p.endAfter && k >= qMax(1, p.occurrences))
            break;
        const QDate start = NthStart(p, duration, k);
        // Only the start is held against the end date, so an occurrence that begins on or before
        // it is kept whole even if it finishes later. Without a valid end date the list stays
        // empty.
        if (!p.endAfter && (!last.isValid() || start > last))
            break;
        const QDate end = start.addDays(DurationSpan(duration));
        // An occurrence that ends exactly on the leave-year end is not cut. With a year end of 31
        // March, 30 March to 2 April becomes 30 to 31 March and 1 to 2 April.
        if (leaveYearEnd.isValid() && start <= leaveYearEnd && leaveYearEnd < end) {
            list.append({start, leaveYearEnd, QStringLiteral("Split Before Year End")});
            list.append({leaveYearEnd.addDays(1), end, QStringLiteral("Split After Year End")});
        } else {
            list.append({start, end, QString()});
        }
        if (k > 100000)
            break; // a guard against an end date centuries away
    }
    return list;
}

OccurrenceFigures OccurrenceFiguresOf(double workingDays, double weeklyHours, bool hoursScheme, bool includeWeekends)
{
    // Three working days at 37.5 weekly hours without weekends make 3 * 37.5 / 5 = 22.5 hours.
    const double hours = workingDays * weeklyHours / (includeWeekends ? 7.0 : 5.0);
    return {hoursScheme ? hours : workingDays, hours};
}

double PartDayOccurrenceDays(double workingDays, double duration, const Occurrence &occurrence, bool firstDayIsPart)
{
    const double part = duration - std::floor(duration);
    // Below one working day there is no full day to shorten, and taking the fraction off could
    // make the result negative.
    if (part <= 0.0 || workingDays < 1.0)
        return workingDays;
    // A split occurrence's first piece holds its first day, the second piece its last.
    if (occurrence.comment == QLatin1String("Split Before Year End") && !firstDayIsPart)
        return workingDays;
    if (occurrence.comment == QLatin1String("Split After Year End") && firstDayIsPart)
        return workingDays;
    // For 1.5 days over two working days, 2 - (1 - 0.5) = 1.5.
    return workingDays - (1.0 - part);
}

QString WholeDaysOnlyRefusal(double duration, double hoursPerDay)
{
    const double days = RecurrenceDays(duration, hoursPerDay);
    // The tolerance absorbs rounding in the division, so hours that make a whole number of days
    // are not refused for a tiny remainder.
    if (std::abs(days - std::round(days)) <= 1e-9)
        return QString();
    QString text = QStringLiteral("%1 is part of a day. Part days are switched off (Preferences, \"Enable Absence Part Day "
                                  "Checking\"), so a recurring absence is booked in whole days only.")
                       .arg(hoursPerDay > 0 ? QString::number(duration) + QStringLiteral(" hours") : QString::number(duration));
    if (hoursPerDay > 0)
        text += QStringLiteral(" Enter a multiple of %1 hours, or switch part days on.").arg(QString::number(hoursPerDay, 'f', 2));
    else
        text += QStringLiteral(" Enter a whole number of days, or switch part days on.");
    return text;
}

QString RecurrenceRunError(const QList<Occurrence> &occurrences, int failed, const QString &error)
{
    const QString format = QStringLiteral("dd/MM/yyyy");
    // The index of the failed occurrence is also the number written before it: 2 means that
    // entries 0 and 1 are stored, and entry 1 supplies the last dates.
    QString text = failed == 0 ? QStringLiteral("No absence was written.")
                               : QStringLiteral("%1 of %2 absences were written, the last from %3 to %4.")
                                     .arg(failed)
                                     .arg(occurrences.size())
                                     .arg(occurrences.at(failed - 1).start.toString(format), occurrences.at(failed - 1).end.toString(format));
    // An index equal to the list's size means each occurrence was written, so no failing one is
    // named, though an error text is still appended.
    if (failed >= 0 && failed < occurrences.size())
        text += QStringLiteral("\nThe absence from %1 to %2 could not be written").arg(occurrences.at(failed).start.toString(format),
                                                                                          occurrences.at(failed).end.toString(format));
    if (!error.isEmpty())
        text += QStringLiteral(": ") + error;
    return text;
}
