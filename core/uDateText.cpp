/*
 * Calculates with dates, clock times and texts, mostly as functions that depend on their arguments
 * alone. The exceptions are an empty end date, which is read as today, the rounding band taken
 * from the global settings file, and the random number. Periods and date differences count both
 * their first and last day, which explains the single days added and subtracted. Invalid dates and
 * unknown names give an empty or zero result instead of an exception. Signed values are worked out
 * as magnitudes, with the sign put in front at the end.
 */
#include "uDateText.h"

#include "Clock.h"
#include "UnityId.h"
#include "uSettings.h"

#include <IniFile.h>

#include <QRandomGenerator>

#include <cmath>
#include <cstdlib>
#include <utility>

namespace { namespace KESTRUM_UNITY_ID {

// The position is the day number minus one, with Sunday first. QDate::dayOfWeek counts from Monday
// = 1 to Sunday = 7, so its result does not fit this table without conversion.
const char *const kDayNames[] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                 "THURSDAY", "FRIDAY", "SATURDAY"};

// The unit word with its count: "1 year  ", "3 years  ".
QString unit(int count, const char *singular, const char *plural)
{
    // Only 1 takes the singular, so a zero reads "0 months  ". The words bring their own blanks,
    // two at the end to separate the parts.
    return QString::number(count) + QLatin1String(count == 1 ? singular : plural);
}

} } // namespace KESTRUM_UNITY_ID

// --- Dates ---

int DaysInMonth(int year, int month)
{
    if (year >= 0 && year <= 50)
        year += 2000;
    else if (year >= 51 && year <= 99)
        year += 1900;
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2: {
        // Century years are leap years only when divisible by 400: 2000 has 29 days in February,
        // 1900 has 28.
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    default:
        return 31;
    }
}

QDate AddMonthsClamped(int months, const QDate &date)
{
    // QDate limits the day to the length of the target month.
    return date.isValid() ? date.addMonths(months) : QDate();
}

QDate AddMonthsClamped(int months, const QDateTime &dateTime)
{
    return AddMonthsClamped(months, dateTime.date());
}

QDate AddYearsClamped(int years, const QDate &date)
{
    return date.isValid() ? date.addYears(years) : QDate();
}

QDate AddYearsClamped(int years, const QDateTime &dateTime)
{
    return AddYearsClamped(years, dateTime.date());
}

// Both ends belong to the period, hence the added day: one week ending on the 14th starts on the
// 8th, and one day starts on endDate itself. Months and years step back first and add the day
// afterwards, so one month ending on 31 March goes to the last day of February and then to 1
// March.
QDate PeriodStartDate(int count, const QString &unit, const QDate &endDate)
{
    if (!endDate.isValid())
        return QDate();
    const QString u = unit.toUpper();
    if (u == QLatin1String("DAYS"))
        return endDate.addDays(-qint64(count) + 1);
    if (u == QLatin1String("WEEKS"))
        return endDate.addDays(-7 * qint64(count) + 1);
    if (u == QLatin1String("YEARS"))
        return AddYearsClamped(-count, endDate).addDays(1);
    if (u == QLatin1String("MONTHS"))
        return AddMonthsClamped(-count, endDate).addDays(1);
    return endDate;
}

// The mirror of PeriodStartDate: one week from the 8th ends on the 14th, and one month from 15
// March ends on 14 April.
QDate PeriodEndDate(int count, const QString &unit, const QDate &startDate)
{
    if (!startDate.isValid())
        return QDate();
    const QString u = unit.toUpper();
    if (u == QLatin1String("DAYS"))
        return startDate.addDays(qint64(count) - 1);
    if (u == QLatin1String("WEEKS"))
        return startDate.addDays(7 * qint64(count) - 1);
    if (u == QLatin1String("YEARS"))
        return AddYearsClamped(count, startDate).addDays(-1);
    if (u == QLatin1String("MONTHS"))
        return AddMonthsClamped(count, startDate).addDays(-1);
    return startDate;
}

float ServiceYears(const QDate &startDate, const QDate &endDate)
{
    if (!startDate.isValid())
        return 0.0f;
    const QDate end = endDate.isValid() ? endDate : wallclock::today();
    if (startDate > end)
        return 0.0f;
    // The divisor is a flat 365, so leap days add up: 1 January 2020 to 1 January 2024 is 1461
    // days, which gives slightly more than 4.
    return float(startDate.daysTo(end)) / 365.0f;
}

// Subtracts year, month and day separately, then repairs negative parts from the smallest unit
// upwards: days borrow from months before months borrow from years. 15 January to 10 March 2024
// starts as 2 months and -4 days; borrowing February's 29 days makes it 1 month and 25 days.
QString DateDifferenceText(const QDate &startDate, const QDate &endDate)
{
    if (!startDate.isValid())
        return QString();
    QDate earlier = startDate;
    QDate later = endDate.isValid() ? endDate : wallclock::today();
    QString text;
    if (earlier > later) {
        // Counted the other way round, so that swapping the dates only adds the sign.
        std::swap(earlier, later);
        text = QStringLiteral("- ");
    }

    int years = later.year() - earlier.year();
    int months = later.month() - earlier.month();
    int days = later.day() - earlier.day() + 1; // the end day counts
    if (days < 0) {
        // Borrow the month before the later date's month, at its real length.
        months -= 1;
        days += later.addMonths(-1).daysInMonth();
    }
    // A difference of exactly zero months also passes through here and is undone by the next step:
    // 1 year 0 months becomes 0 years 12 months, then 1 year 0 months again. A negative one stays
    // converted: November to February of the next year is 1 year and -9 months, hence 3 months.
    if (months <= 0) {
        months += 12;
        years -= 1;
    }
    if (months == 12) {
        months = 0;
        years += 1;
    }
    if (years == 0 && months == 0 && days == 0)
        return QString();

    if (years > 0)
        text += KESTRUM_UNITY_ID::unit(years, " year  ", " years  ");
    // Months are written even when zero, so a single day reads "0 months  1 day  ".
    text += KESTRUM_UNITY_ID::unit(months, " month  ", " months  ");
    if (days > 0 && years == 0)
        text += KESTRUM_UNITY_ID::unit(days, " day  ", " days  ");
    return text;
}

QString SqlDateText(const QDate &date)
{
    if (!date.isValid())
        return QString();
    // Literal separators: the format is fixed whatever the locale's date separator.
    return date.toString(QStringLiteral("MM'/'dd'/'yyyy"));
}

// --- Clock times and minutes ---

double ElapsedHours(double in1, double out1, double in2, double out2)
{
    // The order of the cases matters: a pair is used alone only when no wider span is clocked.
    // With In1, Out1 and Out2 but no In2, the time runs from In1 to Out2 with no break taken off.
    // For 0.25, 0.5, 0.625 and 0.75 the pairs give 0.25 + 0.125 = 0.375 of a day, which is 9
    // hours.
    double worked = 0.0;
    if (in1 != 0.0 && out1 != 0.0 && in2 != 0.0 && out2 != 0.0)
        worked = (out1 - in1) + (out2 - in2);
    else if (in1 != 0.0 && out2 != 0.0)
        worked = out2 - in1;
    else if (in1 != 0.0 && out1 != 0.0)
        worked = out1 - in1;
    else if (in2 != 0.0 && out2 != 0.0)
        worked = out2 - in2;
    return worked * 24.0;
}

void NormaliseTimeText(const QString &typed, QString &error, QString &time)
{
    error.clear();
    time = typed;
    const QString trimmed = typed.trimmed();
    // Tested before the length, so that a long run of blanks gives an empty time and not an error.
    // The length test below counts the text as typed, blanks and colon included.
    if (trimmed.isEmpty() || trimmed == QLatin1String(":")) {
        time.clear();
        return;
    }
    if (typed.size() > 5) {
        error = typed + QStringLiteral(" is not a valid time.");
        time.clear();
        return;
    }

    const qsizetype colon = typed.indexOf(QLatin1Char(':')) + 1; // 1-based, 0 when none
    QString d;
    for (const QChar ch : typed)
        if (ch != QLatin1Char(':') && ch != QLatin1Char(' '))
            d += ch;

    // One or two characters are ambiguous, so the colon decides: in front it marks minutes,
    // otherwise the first character belongs to the hour. ":45" gives "00:45", "9:3" gives "09:30"
    // and "12" gives "12:00".
    switch (d.size()) {
    case 1:
        time = colon == 1 ? QStringLiteral("00:") + d + QLatin1Char('0') : QLatin1Char('0') + d + QStringLiteral(":00");
        break;
    case 2:
        if (colon == 1)
            time = QStringLiteral("00:") + d;
        else if (colon == 2)
            time = QLatin1Char('0') + d.left(1) + QLatin1Char(':') + d.mid(1, 1) + QLatin1Char('0');
        else
            time = d + QStringLiteral(":00");
        break;
    case 3:
        time = QLatin1Char('0') + d.left(1) + QLatin1Char(':') + d.mid(1, 2);
        break;
    case 4:
        time = d.left(2) + QLatin1Char(':') + d.mid(2, 2);
        break;
    default:
        break; // left as typed
    }
}

QString MinutesToClock(int minutes)
{
    // Widened before the sign is removed, because the smallest int has no positive counterpart in
    // an int. The sign is written separately, so -5 still shows it: "-0:05".
    const qint64 magnitude = std::llabs(qint64(minutes));
    QString text = minutes < 0 ? QStringLiteral("-") : QString();
    text += QString::number(magnitude / 60) + QLatin1Char(':')
        + QStringLiteral("%1").arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    return text;
}

// Parts that are zero are left out: 120 gives "2H " and -45 gives "-45M ". Zero needs its own
// case, since both parts would be missing.
QString MinutesToHoursText(int minutes)
{
    if (minutes == 0)
        return QStringLiteral("0");
    const qint64 magnitude = std::llabs(qint64(minutes));
    QString text = minutes < 0 ? QStringLiteral("-") : QString();
    if (magnitude / 60 > 0)
        text += QString::number(magnitude / 60) + QStringLiteral("H ");
    if (magnitude % 60 > 0)
        text += QString::number(magnitude % 60) + QStringLiteral("M ");
    return text;
}

int DayNameToNumber(const QString &dayName)
{
    // Only the case is evened out; blanks around the name or a shortened name give 0, which
    // DayNumberToName in turn answers with an empty text.
    const QString upper = dayName.toUpper();
    for (int i = 0; i < 7; ++i)
        if (upper == QLatin1String(KESTRUM_UNITY_ID::kDayNames[i]))
            return i + 1;
    return 0;
}

QString DayNumberToName(int dayNumber)
{
    if (dayNumber < 1 || dayNumber > 7)
        return QString();
    return QString::fromLatin1(KESTRUM_UNITY_ID::kDayNames[dayNumber - 1]);
}

double RoundDecimalPart(double value, int remplaces)
{
    // Infinities and NaN have no whole-number form for the steps below, so they are handed back as
    // they came.
    if (!std::isfinite(value))
        return value;
    const bool negative = value < 0.0;
    // Whole hundredths of the magnitude, truncated, taken from the value rounded to
    // millionths so that binary representation error (2.15 held as 2.14999...) does
    // not lose a hundredth.
    const qint64 millionths = std::llround(std::fabs(value) * 1e6);
    const qint64 hundredths = millionths / 10000;
    const qint64 whole = hundredths / 100;
    const qint64 h = hundredths % 100;

    double magnitude;
    if (remplaces == 1) {
        // 2.15 gives whole 2 and h 15, so tenths is 20 / 10 = 2 and the result 22 / 10 = 2.2.
        // Counting in whole tenths lets .95 and above carry into the next whole number without a
        // special case.
        const qint64 tenths = (h + 5) / 10; // 5..14 -> 1, ..., 85..94 -> 9, 95.. -> 10
        magnitude = double(whole * 10 + tenths) / 10.0;
    } else {
        // As h is a whole number, 3 to 7 give 1, 8 to 12 give 2, and 98 and 99 give 20, a full
        // unit. 2.15 stays 2.15: (30 + 5) / 10 = 3, then 43 / 20.
        const qint64 twentieths = (2 * h + 5) / 10; // bands start at 2.5, 7.5, ..., 97.5
        magnitude = double(whole * 20 + twentieths) / 20.0;
    }
    // A negative value that rounds to nothing, such as -0.02, gives plain 0 and not a negative
    // zero.
    return negative && magnitude != 0.0 ? -magnitude : magnitude;
}

// Looks the setting up on each call; a loop over many values can read it once and use the other
// overload.
double RoundDecimalPart(double value)
{
    const int remplaces = IniFile(GlobalIniFileName()).readInteger(QStringLiteral("Absence"), QStringLiteral("Remplaces"), 1);
    return RoundDecimalPart(value, remplaces);
}

// --- Texts ---

QString LeftPart(const QString &text, int count)
{
    // The test is needed for negative counts, for which QString::left returns the whole text.
    return count <= 0 ? QString() : text.left(count);
}

QString TextAfter(const QString &text, const QString &separator)
{
    if (separator.isEmpty())
        return QString();
    // The limit applies to the search alone: the separator must lie wholly within the first 255
    // characters, but the result runs to the end of the full text.
    const qsizetype at = text.left(255).indexOf(separator);
    if (at < 0)
        return QString();
    return text.mid(at + 1);
}

QString LastChar(const QString &text)
{
    return text.right(1);
}

QString DigitsOnlyPadded(const QString &text, int length)
{
    QString digits;
    for (const QChar ch : text)
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            digits += ch;
    return digits.rightJustified(length, QLatin1Char('0'));
}

QString RandomFourDigits()
{
    // The global generator is seeded once from the system's entropy; reseeding from
    // the clock on every call would repeat numbers drawn within the same tick.
    const quint32 n = QRandomGenerator::global()->bounded(9999u);
    // The bound itself is never drawn. Numbers can repeat between calls, so a caller that needs a
    // unique one has to check for it.
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

// The marker itself is not lower-cased, so one with a capital letter is not found in ordinary
// text. "from" in "Name FROM list" gives "Name ", with its blank and the original case kept. An
// empty marker counts as not found.
QString CutAtMarker(const QString &marker, const QString &text, bool &found)
{
    found = false;
    if (marker.isEmpty())
        return text;
    // Lower-cased one code unit at a time so that positions match the original text.
    QString lowered = text;
    for (QChar &ch : lowered)
        ch = ch.toLower();
    const qsizetype at = lowered.indexOf(marker);
    if (at < 0)
        return text;
    found = true;
    return text.left(at);
}
