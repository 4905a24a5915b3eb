/*
 * Pins down the date, clock time, rounding and text helpers of uDateText, mostly through tables of
 * input and expected output that run in a loop. The functions are called directly and need no
 * fixture. Two things come from outside: today's date, which stands in for an empty end date, and
 * the global ini file, which picks the rounding when the caller names none. Many rows sit on a
 * boundary, such as a month end, a leap day or the edge of a rounding band, so a changed result
 * there usually means a changed rule.
 */
#include "Clock.h"
#include "UnityId.h"
#include "uDateText.h"

#include "uSettings.h"

#include <IniFile.h>
#include <TestEnv.h>

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <ostream>

// Readable dates in failure messages.
inline void PrintTo(const QDate &date, std::ostream *os)
{
    *os << (date.isValid() ? date.toString(Qt::ISODate).toStdString() : std::string("(empty)"));
}

namespace { namespace KESTRUM_UNITY_ID {

QDate d(int y, int m, int day) { return QDate(y, m, day); }

// Clock times are fractions of a day, so 8:00 is 480 / 1440, a third. The divisor must stay a
// double, as whole numbers would give 0 for each time before midnight.
double clock(int hours, int minutes) { return (hours * 60 + minutes) / 1440.0; }

// --- Dates ---

TEST(uDateText, DaysInMonth)
{
    struct Case { int year, month, days; };
    // A century is a leap year only when 400 divides it: 1900 and 100 have 28 days in February,
    // 2000 and 0 have 29. Years below 100 follow the usual rule of four, so 24 and 96 are leap
    // years and 50 and 51 are not.
    const Case cases[] = {
        {2000, 2, 29}, {1900, 2, 28}, {2024, 2, 29}, {2023, 2, 28}, {24, 2, 29}, {99, 12, 31},
        {0, 2, 29},    {50, 2, 28},   {51, 2, 28},   {52, 2, 29},   {96, 2, 29}, {100, 2, 28},
        {2023, 4, 30}, {2023, 6, 30}, {2023, 9, 30}, {2023, 11, 30}, {2023, 1, 31}, {2023, 7, 31},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST(uDateText, AddMonthsAndYearsClampTheDay)
{
    // The first field holds months in the first table and years in the second.
    struct Case { int months; QDate from, to; };
    // The month is moved first and the day is then cut to the length of the new month. For example
    // 127 months are 10 years and 7 months, which takes 31 January 2000 to 31 August 2010; -128
    // months take 31 May 2020 to September 2009, where the 31st becomes the 30th.
    const Case monthCases[] = {
        {1, d(2023, 1, 31), d(2023, 2, 28)},    {-1, d(2024, 3, 31), d(2024, 2, 29)},
        {13, d(2023, 12, 15), d(2025, 1, 15)},  {-13, d(2025, 1, 31), d(2023, 12, 31)},
        {127, d(2000, 1, 31), d(2010, 8, 31)},  {-128, d(2020, 5, 31), d(2009, 9, 30)},
        {0, d(2023, 5, 17), d(2023, 5, 17)},
    };
    for (const Case &c : monthCases)
        EXPECT_EQ(AddMonthsClamped(c.months, c.from), c.to) << c.months << " " << c.from.toString().toStdString();

    // Only 29 February needs clamping here: one year on it becomes the 28th, four years on it is
    // kept.
    const Case yearCases[] = {
        {1, d(2024, 2, 29), d(2025, 2, 28)},
        {4, d(2024, 2, 29), d(2028, 2, 29)},
        {-1, d(2023, 3, 31), d(2022, 3, 31)},
    };
    for (const Case &c : yearCases)
        EXPECT_EQ(AddYearsClamped(c.months, c.from), c.to) << c.months << " " << c.from.toString().toStdString();

    // A time part is dropped; an empty date stays empty.
    const QDateTime withTime(d(2023, 1, 31), QTime(17, 45));
    EXPECT_EQ(AddMonthsClamped(1, withTime), d(2023, 2, 28));
    EXPECT_EQ(AddYearsClamped(1, withTime), d(2024, 1, 31));
    EXPECT_TRUE(AddMonthsClamped(3, QDate()).isNull());
    EXPECT_TRUE(AddYearsClamped(3, QDate()).isNull());
}

TEST(uDateText, PeriodStartAndEndDates)
{
    struct Case { int count; const char *unit; QDate given, start, end; };
    // start: the period ending on `given`; end: the period starting on `given`.
    const Case cases[] = {
        {3, "months", d(2023, 3, 31), d(2023, 1, 1), d(2023, 6, 29)},
        {3, "MONTHS", d(2023, 3, 31), d(2023, 1, 1), d(2023, 6, 29)},
        {3, "Months", d(2023, 4, 1), d(2023, 1, 2), d(2023, 6, 30)},
        {1, "Months", d(2023, 1, 31), d(2023, 1, 1), d(2023, 2, 27)},
        {10, "days", d(2023, 3, 10), d(2023, 3, 1), d(2023, 3, 19)},
        {2, "Weeks", d(2023, 3, 14), d(2023, 3, 1), d(2023, 3, 27)},
        {1, "years", d(2024, 2, 29), d(2023, 3, 1), d(2025, 2, 27)},
        {1, "YEARS", d(2023, 12, 31), d(2023, 1, 1), d(2024, 12, 30)},
        {5, "fortnights", d(2023, 3, 14), d(2023, 3, 14), d(2023, 3, 14)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PeriodStartDate(c.count, QString::fromLatin1(c.unit), c.given), c.start) << c.count << " " << c.unit;
        EXPECT_EQ(PeriodEndDate(c.count, QString::fromLatin1(c.unit), c.given), c.end) << c.count << " " << c.unit;
    }
    EXPECT_TRUE(PeriodStartDate(3, QStringLiteral("DAYS"), QDate()).isNull());
    EXPECT_TRUE(PeriodEndDate(3, QStringLiteral("DAYS"), QDate()).isNull());
}

TEST(uDateText, ServiceYears)
{
    // The years are the days between the dates divided by 365, also in a leap year. From 1 January
    // to 31 December 2020 are 365 days, which makes exactly 1.
    const float one = ServiceYears(d(2020, 1, 1), d(2020, 12, 31));
    EXPECT_FLOAT_EQ(one, 1.0f);
    // 366 days of 2020 and 182 of 2021 make 548.
    EXPECT_FLOAT_EQ(ServiceYears(d(2020, 1, 1), d(2021, 7, 2)), 548.0f / 365.0f);
    EXPECT_FLOAT_EQ(ServiceYears(d(2020, 1, 1), d(2020, 1, 1)), 0.0f);
    // An empty start or an end before the start counts as no service, never as a negative figure.
    EXPECT_FLOAT_EQ(ServiceYears(QDate(), d(2020, 1, 1)), 0.0f);
    EXPECT_FLOAT_EQ(ServiceYears(d(2021, 1, 1), d(2020, 1, 1)), 0.0f);
    // An empty end means today.
    const QDate start = wallclock::today().addDays(-730);
    EXPECT_FLOAT_EQ(ServiceYears(start, QDate()), 2.0f);
}

TEST(uDateText, DateDifferenceText)
{
    struct Case { QDate start, end; const char *text; };
    // Both end days are counted, so 15 March 2020 to 14 March 2023 is three full years. From one
    // year up the text has years and months and the days are dropped: 15 November 2020 to 20
    // February 2023 shows no trace of its 6 extra days. Below a year it has months and days. Each
    // part ends in two spaces, and only 1 takes the singular.
    const Case cases[] = {
        {d(2020, 3, 15), d(2023, 3, 14), "3 years  0 months  "},
        {d(2020, 3, 15), d(2023, 5, 20), "3 years  2 months  "},
        {d(2023, 6, 1), d(2023, 8, 10), "2 months  10 days  "},
        {d(2023, 3, 14), d(2020, 3, 15), "- 3 years  0 months  "},
        {d(2023, 5, 20), d(2020, 3, 15), "- 3 years  2 months  "},
        {d(2023, 8, 10), d(2023, 6, 1), "- 2 months  10 days  "},
        {d(2022, 3, 15), d(2023, 3, 14), "1 year  0 months  "},
        {d(2023, 1, 1), d(2023, 1, 1), "0 months  1 day  "},
        {d(2023, 1, 1), d(2023, 1, 31), "0 months  31 days  "},
        {d(2023, 1, 1), d(2023, 2, 1), "1 month  1 day  "},
        {d(2020, 11, 15), d(2023, 2, 20), "2 years  3 months  "},
        // Borrowing a month: 20 Jan .. 19 Feb is a month, then 20 Feb .. 5 Mar.
        {d(2023, 1, 20), d(2023, 3, 5), "1 month  14 days  "},
        {d(2024, 1, 20), d(2024, 3, 5), "1 month  15 days  "},
        {d(2023, 3, 20), d(2024, 3, 5), "11 months  15 days  "},
        {d(2023, 4, 20), d(2023, 5, 5), "0 months  16 days  "},
        // Swapped dates borrow the same month: only the sign differs.
        {d(2023, 3, 5), d(2023, 1, 20), "- 1 month  14 days  "},
        {d(2024, 3, 5), d(2024, 1, 20), "- 1 month  15 days  "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DateDifferenceText(c.start, c.end), QString::fromLatin1(c.text))
            << c.start.toString(Qt::ISODate).toStdString() << " " << c.end.toString(Qt::ISODate).toStdString();

    // Without a start there is nothing to measure and the text is empty; an empty end is taken as
    // today.
    EXPECT_EQ(DateDifferenceText(QDate(), d(2023, 1, 1)), QString());
    const QDate today = wallclock::today();
    EXPECT_EQ(DateDifferenceText(today.addYears(-2), QDate()), DateDifferenceText(today.addYears(-2), today));
}

TEST(uDateText, SqlDateText)
{
    // The month comes first and is padded to two digits, as 7 March shows. An empty date gives an
    // empty text, so callers have to deal with that before they build a statement from it.
    EXPECT_EQ(SqlDateText(d(2023, 3, 7)), QStringLiteral("03/07/2023"));
    EXPECT_EQ(SqlDateText(d(1999, 12, 31)), QStringLiteral("12/31/1999"));
    EXPECT_EQ(SqlDateText(QDate()), QString());
}

// --- Clock times and minutes ---

TEST(uDateText, ElapsedHours)
{
    struct Case { double in1, out1, in2, out2, hours; };
    // A zero means that the time was not clocked. With all four times the two spans are added, 4 +
    // 4 hours. With only the first in and the last out, the whole stretch counts, 9 hours.
    // Otherwise just a complete pair counts, so a second in without its out adds nothing, and an
    // out followed by an in gives 0.
    const Case cases[] = {
        {clock(8, 0), clock(12, 0), clock(13, 0), clock(17, 0), 8.0},
        {clock(8, 0), 0, 0, clock(17, 0), 9.0},
        {clock(8, 0), clock(12, 0), clock(13, 0), 0, 4.0},
        {clock(8, 0), clock(12, 30), 0, 0, 4.5},
        {0, 0, clock(13, 0), clock(17, 15), 4.25},
        {0, clock(12, 0), clock(13, 0), 0, 0.0},
        {0, 0, 0, 0, 0.0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(ElapsedHours(c.in1, c.out1, c.in2, c.out2), c.hours, 1e-9);
}

TEST(uDateText, NormaliseTimeText)
{
    struct Case { const char *typed, *time, *error; };
    // More than five characters are refused, and the message quotes the text as typed, including a
    // trailing space. Minutes are filled up on the right and hours on the left: "1:3" becomes
    // 01:30 and ":5" becomes 00:50. With three digits the first is the hour, wherever the colon
    // stands, so "93:0" is 09:30. Blank input and a lone colon clear the time without an error,
    // while "::" comes back as it is.
    const Case cases[] = {
        {":", "", ""},
        {"   ", "", ""},
        {"", "", ""},
        {"123456", "", "123456 is not a valid time."},
        {"09:30 ", "", "09:30  is not a valid time."},
        {":5", "00:50", ""},
        {"5", "05:00", ""},
        {"5:", "05:00", ""},
        {":30", "00:30", ""},
        {"1:3", "01:30", ""},
        {"12", "12:00", ""},
        {"12:", "12:00", ""},
        {"930", "09:30", ""},
        {"9:30", "09:30", ""},
        {"93:0", "09:30", ""},
        {"0930", "09:30", ""},
        {"09:30", "09:30", ""},
        {"::", "::", ""},
        {"1 2 3", "01:23", ""},
    };
    for (const Case &c : cases) {
        // Both results start with a leftover value, so the test fails if the function leaves
        // either of them unwritten.
        QString error = QStringLiteral("stale");
        QString time = QStringLiteral("stale");
        NormaliseTimeText(QString::fromLatin1(c.typed), error, time);
        EXPECT_EQ(time, QString::fromLatin1(c.time)) << "typed '" << c.typed << "'";
        EXPECT_EQ(error, QString::fromLatin1(c.error)) << "typed '" << c.typed << "'";
    }
}

TEST(uDateText, MinutesAsText)
{
    struct Case { int minutes; const char *clock, *hours; };
    // The sign stands before the whole text, which keeps it when the hours are zero: -30 is
    // "-0:30". Hours run on past a day, so 1500 minutes are 25:00. The second form leaves out a
    // part that is zero and puts a space after each part it has; no minutes at all is a plain "0"
    // without that space.
    const Case cases[] = {
        {-75, "-1:15", "-1H 15M "}, {0, "0:00", "0"},       {425, "7:05", "7H 5M "},
        {65, "1:05", "1H 5M "},     {45, "0:45", "45M "},    {60, "1:00", "1H "},
        {-30, "-0:30", "-30M "},    {1500, "25:00", "25H "},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MinutesToClock(c.minutes), QString::fromLatin1(c.clock)) << c.minutes;
        EXPECT_EQ(MinutesToHoursText(c.minutes), QString::fromLatin1(c.hours)) << c.minutes;
    }
}

TEST(uDateText, DayNamesAndNumbers)
{
    const char *names[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
    // Numbers run from 1 for Sunday to 7 for Saturday. Qt's QDate::dayOfWeek() starts with Monday
    // as 1, so the two can't be swapped for each other.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(DayNumberToName(i + 1), QString::fromLatin1(names[i]));
        EXPECT_EQ(DayNameToNumber(QString::fromLatin1(names[i])), i + 1);
        EXPECT_EQ(DayNameToNumber(QString::fromLatin1(names[i]).toLower()), i + 1);
    }
    EXPECT_EQ(DayNameToNumber(QStringLiteral("Wednesday")), 4);
    // Only full names match. An abbreviation or an empty text gives 0, which is no day's number
    // and turns back into an empty name.
    EXPECT_EQ(DayNameToNumber(QStringLiteral("Mon")), 0);
    EXPECT_EQ(DayNameToNumber(QString()), 0);
    EXPECT_EQ(DayNumberToName(0), QString());
    EXPECT_EQ(DayNumberToName(8), QString());
}

TEST(uDateText, RoundDecimalPartBands)
{
    struct Case { double value, tenths, twentieths; };
    // Tenths round halves up: 7.14 goes to 7.1 and 7.15 to 7.2. Twentieths go by the hundredths:
    // up to 2 goes down, 3 to 7 becomes 5, and 8 or more goes up, so 7.47 gives 7.45 and 7.48
    // gives 7.5. Values such as 1.15 guard against plain cutting, since 1.15 * 100 is slightly
    // under 115 in binary and would lose a hundredth.
    const Case cases[] = {
        {7.46, 7.5, 7.45},   {7.97, 8.0, 7.95},   {2.5, 2.5, 2.5},     {7.0, 7.0, 7.0},
        {7.04, 7.0, 7.05},   {7.02, 7.0, 7.0},    {7.03, 7.0, 7.05},   {7.05, 7.1, 7.05},
        {7.14, 7.1, 7.15},   {7.15, 7.2, 7.15},   {7.47, 7.5, 7.45},   {7.48, 7.5, 7.5},
        {7.52, 7.5, 7.5},    {7.53, 7.5, 7.55},   {7.94, 7.9, 7.95},   {7.95, 8.0, 7.95},
        {7.98, 8.0, 8.0},    {7.469, 7.5, 7.45},  {0.0, 0.0, 0.0},     {0.05, 0.1, 0.05},
        // Decimal values held inexactly in binary keep their hundredths.
        {2.15, 2.2, 2.15},   {1.15, 1.2, 1.15},   {4.35, 4.4, 4.35},   {0.29, 0.3, 0.3},
        {8.95, 9.0, 8.95},   {1.005, 1.0, 1.0},
        // Negative values are rounded as their magnitude.
        {-7.46, -7.5, -7.45}, {-7.97, -8.0, -7.95}, {-2.15, -2.2, -2.15}, {-0.04, 0.0, -0.05},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(RoundDecimalPart(c.value, 1), c.tenths) << c.value;
        EXPECT_DOUBLE_EQ(RoundDecimalPart(c.value, 2), c.twentieths) << c.value;
        // A band of 0 rounds the same way as 2.
        EXPECT_DOUBLE_EQ(RoundDecimalPart(c.value, 0), c.twentieths) << c.value;
    }
}

TEST(uDateText, RoundDecimalPartReadsTheBandFromGlobalIni)
{
    const QString global = testenv::newDir(QStringLiteral("global"));
    // The global ini file is found through this entry, so it must be written before
    // GlobalIniFileName() is asked.
    IniFile reraru(QStringLiteral("Reraru.Ini"));
    reraru.writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), global);
    const QString globalIni = GlobalIniFileName();
    // Stops the test before it writes anything when the name does not lie in the folder made for
    // it.
    ASSERT_TRUE(globalIni.startsWith(global)) << globalIni.toStdString();

    // No key: tenths.
    EXPECT_DOUBLE_EQ(RoundDecimalPart(7.46), 7.5);
    IniFile ini(globalIni);
    // The value is changed between calls and each call follows it, so a setting remembered from
    // the first call would fail here.
    ini.writeInteger(QStringLiteral("Absence"), QStringLiteral("Remplaces"), 2);
    EXPECT_DOUBLE_EQ(RoundDecimalPart(7.46), 7.45);
    ini.writeInteger(QStringLiteral("Absence"), QStringLiteral("Remplaces"), 1);
    EXPECT_DOUBLE_EQ(RoundDecimalPart(7.46), 7.5);
}

// --- Texts ---

TEST(uDateText, TextPieces)
{
    // A count beyond the end gives the whole text. Zero and negative counts give nothing, unlike
    // QString::left(), which returns the whole text for a negative count.
    EXPECT_EQ(LeftPart(QStringLiteral("Kestrum"), 3), QStringLiteral("Kes"));
    EXPECT_EQ(LeftPart(QStringLiteral("Kes"), 10), QStringLiteral("Kes"));
    EXPECT_EQ(LeftPart(QStringLiteral("Kes"), 0), QString());
    EXPECT_EQ(LeftPart(QStringLiteral("Kes"), -1), QString());

    struct AfterCase { QString text, separator, after; };
    // The result starts one character after the first place where the separator begins, whatever
    // the separator's length; that is why " - " leaves "- Location". Only the first 255 characters
    // are searched: a separator after 254 characters is found, one after 255 is not.
    const AfterCase afterCases[] = {
        {QStringLiteral("Name - Location"), QStringLiteral("-"), QStringLiteral(" Location")},
        {QStringLiteral("a=b=c"), QStringLiteral("="), QStringLiteral("b=c")},
        {QStringLiteral("Name - Location"), QStringLiteral(" - "), QStringLiteral("- Location")},
        {QStringLiteral("Name"), QStringLiteral("-"), QString()},
        {QStringLiteral("Name"), QString(), QString()},
        {QString(254, QLatin1Char('x')) + QStringLiteral("|tail"), QStringLiteral("|"), QStringLiteral("tail")},
        {QString(255, QLatin1Char('x')) + QStringLiteral("|tail"), QStringLiteral("|"), QString()},
    };
    for (const AfterCase &c : afterCases)
        EXPECT_EQ(TextAfter(c.text, c.separator), c.after) << c.text.left(20).toStdString();

    EXPECT_EQ(LastChar(QStringLiteral("abc")), QStringLiteral("c"));
    EXPECT_EQ(LastChar(QString()), QString());

    struct DigitsCase { const char *text; int length; const char *digits; };
    // The length is a minimum. Shorter results are filled with zeros on the left, and longer ones
    // are kept whole, so "123456" with 4 stays at six digits.
    const DigitsCase digitCases[] = {
        {"12-34 5", 8, "00012345"}, {"A1B2", 2, "12"}, {"123456", 4, "123456"}, {"abc", 3, "000"}, {"", 0, ""},
    };
    for (const DigitsCase &c : digitCases)
        EXPECT_EQ(DigitsOnlyPadded(QString::fromLatin1(c.text), c.length), QString::fromLatin1(c.digits)) << c.text;
}

TEST(uDateText, RandomFourDigits)
{
    const QRegularExpression fourDigits(QStringLiteral("^\\d{4}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        // Small numbers keep their leading zeros, so the result is a text and has to be stored as
        // one.
        const QString n = RandomFourDigits();
        ASSERT_TRUE(fourDigits.match(n).hasMatch()) << n.toStdString();
        ASSERT_LE(n.toInt(), 9998);
        seen.insert(n);
    }
    // Numbers drawn in quick succession differ.
    EXPECT_GT(seen.size(), 150);
}

TEST(uDateText, CutAtMarker)
{
    struct Case { const char *marker, *text, *cut; bool found; };
    // The text is put in lower case for the search only, and the piece returned keeps its own
    // capitals. A marker therefore has to be given in lower case to match at all. The first
    // occurrence counts, and an empty marker is never found.
    const Case cases[] = {
        {"#", "Hello#World", "Hello", true},
        {"#", "Hello World", "Hello World", false},
        {"<end>", "Body text<END>trailer", "Body text", true},
        {"<end>", "Body<end>one<end>two", "Body", true},
        {"<END>", "Body<END>", "Body<END>", false}, // the text is searched in lower case
        {"", "Body", "Body", false},
    };
    for (const Case &c : cases) {
        // Starts as the opposite of the expected answer, so the function has to set it in both
        // cases.
        bool found = !c.found;
        EXPECT_EQ(CutAtMarker(QString::fromLatin1(c.marker), QString::fromLatin1(c.text), found),
                  QString::fromLatin1(c.cut))
            << c.text;
        EXPECT_EQ(found, c.found) << c.text;
    }
}

} } // namespace KESTRUM_UNITY_ID
