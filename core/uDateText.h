#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Small pure functions on dates, clock times and texts used by screens of every
// subsystem. A null QDate is the empty date. Clock times are fractions of a day,
// minutes are integers. Day numbers run 1 = Sunday to 7 = Saturday.

// --- Dates ---

// Days in a month of the Gregorian calendar. Years 0..50 mean 2000..2050 and
// 51..99 mean 1951..1999; larger years are taken as they are. Months other than
// 2, 4, 6, 9 and 11 have 31 days.
int DaysInMonth(int year, int month);

// The date moved by whole months (years carried), the day limited to the length of
// the target month; a time part is dropped. An empty date stays empty.
QDate AddMonthsClamped(int months, const QDate &date);
QDate AddMonthsClamped(int months, const QDateTime &dateTime);

// The date moved by whole years; 29 February becomes 28 February in a non-leap year.
// A time part is dropped. An empty date stays empty.
QDate AddYearsClamped(int years, const QDate &date);
QDate AddYearsClamped(int years, const QDateTime &dateTime);

// First day of a period of `count` units ("DAYS", "WEEKS", "MONTHS", "YEARS", in any
// case) that ends on endDate; any other unit gives endDate. An empty date stays empty.
QDate PeriodStartDate(int count, const QString &unit, const QDate &endDate);
// Last day of a period of `count` units that starts on startDate; any other unit gives
// startDate. An empty date stays empty.
QDate PeriodEndDate(int count, const QString &unit, const QDate &startDate);

// Years of service, (end - start) / 365 days: 0 for an empty start or a start after
// the end; an empty end means today.
float ServiceYears(const QDate &startDate, const QDate &endDate);

// The difference of two dates in words, counting the end day: "3 years  2 months  ",
// "2 months  10 days  " (days only while there are no whole years), prefixed "- " when
// the start is after the end. Empty for an empty start; an empty end means today.
QString DateDifferenceText(const QDate &startDate, const QDate &endDate);

// The date as "mm/dd/yyyy" with "/" separators whatever the locale; empty for an empty date.
QString SqlDateText(const QDate &date);

// --- Clock times and minutes ---

// Hours worked from two clock pairs (fractions of a day, 0 when not clocked): both
// pairs when all four are clocked, else In1..Out2, else In1..Out1, else In2..Out2.
double ElapsedHours(double in1, double out1, double in2, double out2);

// Turns a typed time into "hh:mm" ("930" and "9:30" give "09:30", "5" gives "05:00",
// ":5" gives "00:50"). A text longer than 5 characters sets error to
// "<typed> is not a valid time." and time to empty; ":" or blank gives an empty time.
// error is empty unless the text was too long.
void NormaliseTimeText(const QString &typed, QString &error, QString &time);

// "-" for a negative value, whole hours, ":" and two-digit minutes: 425 gives "7:05",
// -75 gives "-1:15".
QString MinutesToClock(int minutes);

// "-" for a negative value, "<h>H " when there are whole hours, "<m>M " when there are
// remaining minutes; "0" for zero (65 gives "1H 5M ").
QString MinutesToHoursText(int minutes);

// "SUNDAY" 1 .. "SATURDAY" 7, in any case; 0 for anything else.
int DayNameToNumber(const QString &dayName);
// 1 "SUNDAY" .. 7 "SATURDAY"; empty for other numbers.
QString DayNumberToName(int dayNumber);

// Rounds the decimal part of a value, judged on its first two decimals, to tenths
// (remplaces = 1: .05 and up gives .1, .15 and up gives .2, ..., .95 and up gives 1)
// or to twentieths (any other remplaces: .025 and up gives .05, .075 and up gives .1,
// ..., .975 and up gives 1). Negative values are rounded as their magnitude.
double RoundDecimalPart(double value, int remplaces);
// The same with the band read from Global.ini [Absence] Remplaces (default 1).
double RoundDecimalPart(double value);

// --- Texts ---

// The first `count` characters (empty for count <= 0).
QString LeftPart(const QString &text, int count);

// The text after the first character of the first occurrence of separator; empty when
// the separator is empty or does not occur within the first 255 characters.
QString TextAfter(const QString &text, const QString &separator);

// The last character; empty for an empty text.
QString LastChar(const QString &text);

// The digits 0-9 of text in order, padded on the left with "0" to `length` (never cut).
QString DigitsOnlyPadded(const QString &text, int length);

// A random number from 0 to 9998 as four digits with leading zeros.
QString RandomFourDigits();

// The part of text before the first occurrence of marker (expected in lower case) in
// the lower-case form of text, or all of text; found tells whether it occurs.
QString CutAtMarker(const QString &marker, const QString &text, bool &found);
