#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <stdexcept>

// The encodings of the time-and-attendance tables, in one place for every unit of the
// subsystem:
// - durations are whole minutes, whatever a column's name;
// - a time of day (T columns) is a date-time on the zero date 30/12/1899, so its stored number
//   is a fraction of a day (06:00 = 0.25); an event end of 24:00 is the following midnight,
//   the whole value 1.0, and a start at midnight is 0;
// - ASTART/AEND mirror the times as "hh:nn" text;
// - day names are the English long weekday names, compared without regard to case;
// - logical columns hold "TRUE"/"FALSE" text in either case.
namespace attendance {

// A text time that does not convert ("" included).
class TimeTextError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// 30/12/1899, the date of every stored time of day.
QDate ZeroDate();

// The day fraction of a stored time of day: days after the zero date plus the time's share
// of a day (31/12/1899 00:00 is 1.0). A null value is 0.
double DayFraction(const QDateTime &value);
double DayFraction(const QTime &time);
// The stored value of a day fraction (1.0 gives 31/12/1899 00:00), to the millisecond.
QDateTime TimeValue(double fraction);
// The stored value of a time given in minutes after midnight; 1440 is an end of 24:00 (1.0).
QDateTime TimeValueOfMinutes(int minutes);

// The minutes rule: whole days x 1440 + hours x 60 + minutes of a day fraction, seconds
// dropped (0.25 gives 360, 1.0 gives 1440). Negative fractions count down the same way.
int WholeMinutes(double fraction);
int WholeMinutes(const QDateTime &value);

// "hh:nn" of a stored time of day, as the date format writes it (an end of 24:00 gives
// "00:00"); empty for a null value.
QString TimeText(const QDateTime &value);
QString TimeText(double fraction);
// A text time ("h:nn", "hh:nn" or "hh:nn:ss") as a day fraction. Empty or malformed text
// raises TimeTextError ("<text> is not a valid time").
double TextToDayFraction(const QString &text);
// The same, but an empty text is midnight (a template day without a row).
double TextToDayFractionOrMidnight(const QString &text);

// The date's long weekday name in English ("Monday"), whatever the locale.
QString LongDayName(const QDate &date);
// Day numbers 1 (Sunday) to 7 (Saturday): "SUNDAY" .. "SATURDAY"; empty for other numbers.
void DayNameOfWeek(int dayNumber, QString &name);
QString DayNameOfWeek(int dayNumber);
// The day number (1 = Sunday) of a date.
int DayNumberOf(const QDate &date);
// Whether two day names are the same day (case ignored).
bool SameDayName(const QString &a, const QString &b);

// Rounds to a whole number, halves to the even number (2.5 gives 2, 3.5 gives 4).
double RoundHalfEven(double value);
// Truncates value x 10^(places + 1) to a whole number, divides by 10, rounds that to a whole
// number with halves to even and divides by 10^places. Used with 3 places to compare times.
double RoundToDecimals(int places, double value);
// Cuts a value to `places` decimals (towards zero), ignoring the representation error of
// the last bit (0.29 x 100 stays 29).
double TruncateToDecimals(double value, int places);

// Logical columns: "TRUE" in any case is true, anything else false; written "TRUE"/"FALSE".
bool IsTrue(const QString &text);
QString LogicalText(bool value);

// The paid minutes of an event: its length plus the day's rounding adjustment IDAYNO.
int PaidMinutes(int eventMinutes, int dayAdjustment);

} // namespace attendance
