/*
 * Converts between the stored forms of times, durations, day names and flags. Times pass through
 * one common form, a double counting days from the zero date: text and date-times are turned into
 * it, and minutes or clock text are read back from it. Fractions are rounded to whole milliseconds
 * before they are split into fields, so binary error cannot cost a minute. The rounding helpers
 * work on plain numbers.
 */
#include "uTaCodec.h"

#include "uDateText.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <cstdlib>

#include "UnityId.h"

namespace { namespace KESTRUM_UNITY_ID {

constexpr qint64 msPerDay = 86400000;

} } // namespace KESTRUM_UNITY_ID

namespace attendance {


QDate ZeroDate()
{
    return QDate(1899, 12, 30);
}

double DayFraction(const QDateTime &value)
{
    if (!value.isValid())
        return 0.0;
    // Days and time apart: the zero date's distance never goes through a time zone.
    return double(ZeroDate().daysTo(value.date())) + double(value.time().msecsSinceStartOfDay()) / double(KESTRUM_UNITY_ID::msPerDay);
}

double DayFraction(const QTime &time)
{
    return time.isValid() ? double(time.msecsSinceStartOfDay()) / double(KESTRUM_UNITY_ID::msPerDay) : 0.0;
}

QDateTime TimeValue(double fraction)
{
    // floor, not truncation, keeps the time part non-negative: -0.25 gives day -1 and 18:00, which
    // DayFraction turns back into -0.25.
    qint64 days = qint64(std::floor(fraction));
    qint64 ms = std::llround((fraction - double(days)) * double(KESTRUM_UNITY_ID::msPerDay));
    // A fraction just below a whole day can round up to 86400000 ms, which QTime cannot hold, so
    // it carries into midnight of the next day.
    if (ms >= KESTRUM_UNITY_ID::msPerDay) {
        ++days;
        ms -= KESTRUM_UNITY_ID::msPerDay;
    }
    return QDateTime(ZeroDate().addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QDateTime TimeValueOfMinutes(int minutes)
{
    // Rounds the day count down for negative minutes too: -30 gives day -1 and rest 1410, so 23:30
    // on the day before.
    const int days = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
    const int rest = minutes - days * 1440;
    return QDateTime(ZeroDate().addDays(days), QTime(rest / 60, rest % 60));
}

int WholeMinutes(double fraction)
{
    // Works on the magnitude and restores the sign at the end, so -0.25 gives -360 and dropped
    // seconds shorten the value towards zero.
    const qint64 ms = std::llround(std::fabs(fraction) * double(KESTRUM_UNITY_ID::msPerDay));
    const qint64 days = ms / KESTRUM_UNITY_ID::msPerDay;
    const qint64 rest = ms % KESTRUM_UNITY_ID::msPerDay;
    const int minutes = int(days * 1440 + (rest / 3600000) * 60 + (rest % 3600000) / 60000);
    return fraction < 0 ? -minutes : minutes;
}

int WholeMinutes(const QDateTime &value)
{
    return WholeMinutes(DayFraction(value));
}

QString TimeText(const QDateTime &value)
{
    return value.isValid() ? value.time().toString(QStringLiteral("hh:mm")) : QString();
}

QString TimeText(double fraction)
{
    return TimeText(TimeValue(fraction));
}

double TextToDayFraction(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    // Text that does not match leaves h and m at -1, so the single range test below rejects it
    // together with values such as 24:00.
    const int h = match.hasMatch() ? match.captured(1).toInt() : -1;
    const int m = match.hasMatch() ? match.captured(2).toInt() : -1;
    const int s = match.hasMatch() && match.hasCaptured(3) ? match.captured(3).toInt() : 0;
    if (h < 0 || h > 23 || m < 0 || m > 59 || s > 59)
        throw TimeTextError(QStringLiteral("'%1' is not a valid time").arg(text).toStdString());
    return double(h * 3600 + m * 60 + s) / 86400.0;
}

double TextToDayFractionOrMidnight(const QString &text)
{
    return text.trimmed().isEmpty() ? 0.0 : TextToDayFraction(text);
}

QString LongDayName(const QDate &date)
{
    return date.isValid() ? QLocale::c().dayName(date.dayOfWeek(), QLocale::LongFormat) : QString();
}

void DayNameOfWeek(int dayNumber, QString &name)
{
    name = DayNumberToName(dayNumber);
}

QString DayNameOfWeek(int dayNumber)
{
    return DayNumberToName(dayNumber);
}

int DayNumberOf(const QDate &date)
{
    // Qt counts Monday as 1 to Sunday as 7; the remainder turns Sunday into 0, hence 1, and
    // Saturday into 7. The date must be valid.
    return date.dayOfWeek() % 7 + 1;
}

bool SameDayName(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

double RoundHalfEven(double value)
{
    return std::nearbyint(value); // the default rounding mode rounds halves to even
}

double RoundToDecimals(int places, double value)
{
    const double scale = std::pow(10.0, places);
    // Digits past the first extra decimal are cut before rounding: 0.12459 at 3 places becomes
    // 124.5, then 124, giving 0.124 where direct rounding gives 0.125.
    const double tenths = std::trunc(value * scale * 10.0) / 10.0;
    return RoundHalfEven(tenths) / scale;
}

double TruncateToDecimals(double value, int places)
{
    const double scale = std::pow(10.0, places);
    const double scaled = value * scale;
    // The nudge follows the sign, so a negative product just short of a whole number is also kept.
    return std::trunc(scaled + (scaled >= 0 ? 1e-7 : -1e-7)) / scale;
}

bool IsTrue(const QString &text)
{
    return text.trimmed().toUpper() == QLatin1String("TRUE");
}

QString LogicalText(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

int PaidMinutes(int eventMinutes, int dayAdjustment)
{
    return eventMinutes + dayAdjustment;
}

} // namespace attendance
