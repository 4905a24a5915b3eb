/*
 * Checks the conversions between minutes, day fractions, stored date-times and text, along with
 * day names, rounding, logical texts and paid minutes. A time of day is a fraction of 24 hours
 * counted from 30 December 1899, so one value can be followed through several forms and back. The
 * tests share no state and can run in any order.
 */
#include "UnityId.h"
#include "uTaCodec.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;

TEST(TaCodec, TimesOfDayAreDayFractionsOnTheZeroDate)
{
    // Each row holds one moment in four forms. Minutes 0 and 1440 both read "00:00", so only the
    // date, one day later for 1440, tells an end of 24:00 from a start at midnight.
    const struct
    {
        int minutes;
        double fraction;
        QDateTime stored;
        const char *text;
    } cases[] = {
        {0, 0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0)), "00:00"},       // a start at midnight
        {360, 0.25, QDateTime(QDate(1899, 12, 30), QTime(6, 0)), "06:00"},
        {1320, 1320.0 / 1440.0, QDateTime(QDate(1899, 12, 30), QTime(22, 0)), "22:00"},
        {1440, 1.0, QDateTime(QDate(1899, 12, 31), QTime(0, 0)), "00:00"},    // an end of 24:00
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(TimeValueOfMinutes(c.minutes), c.stored);
        EXPECT_DOUBLE_EQ(DayFraction(c.stored), c.fraction);
        EXPECT_EQ(TimeValue(c.fraction), c.stored);
        EXPECT_EQ(WholeMinutes(c.stored), c.minutes);
        EXPECT_EQ(TimeText(c.stored), QString::fromLatin1(c.text));
    }
    // An invalid date-time gives empty text but the fraction 0.0, so the number alone cannot tell
    // it from midnight.
    EXPECT_EQ(TimeText(QDateTime()), QString());
    EXPECT_DOUBLE_EQ(DayFraction(QDateTime()), 0.0);
}

TEST(TaCodec, MinutesRuleCountsDaysHoursAndMinutesAndDropsSeconds)
{
    EXPECT_EQ(WholeMinutes(1.5), 2160);                                     // 1 day 12 h
    EXPECT_EQ(WholeMinutes((9 * 3600 + 30 * 60 + 59) / 86400.0), 570);      // 09:30:59
    // 1020 - 540 = 480: neither fraction is exact in binary, so cutting off without a tolerance
    // could lose a minute.
    EXPECT_EQ(WholeMinutes(17.0 / 24.0) - WholeMinutes(9.0 / 24.0), 480);   // no representation loss
    EXPECT_EQ(WholeMinutes(-0.25), -360);
}

TEST(TaCodec, TextTimesConvertAndEmptyTextFails)
{
    EXPECT_DOUBLE_EQ(TextToDayFraction(QStringLiteral("06:00")), 0.25);
    EXPECT_DOUBLE_EQ(TextToDayFraction(QStringLiteral("9:30")), 570.0 / 1440.0);
    // The same number as a stored time of the same moment, so times compare exactly.
    EXPECT_EQ(TextToDayFraction(QStringLiteral("17:00")), DayFraction(QTime(17, 0)));
    // "24:00" is refused as text, although 1440 minutes is a valid stored end.
    for (const char *bad : {"", " ", "24:00", "9", "ab:cd", "12:60"})
        EXPECT_THROW(TextToDayFraction(QString::fromLatin1(bad)), TimeTextError) << bad;
    // Only the handling of empty text differs here; malformed text still throws.
    EXPECT_DOUBLE_EQ(TextToDayFractionOrMidnight(QString()), 0.0);
    EXPECT_THROW(TextToDayFractionOrMidnight(QStringLiteral("x")), TimeTextError);
}

TEST(TaCodec, DayNamesAreFixedEnglishNames)
{
    const char *names[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
    // Numbers run from 1 for Sunday to 7 for Saturday, unlike QDate::dayOfWeek(), where Monday is
    // 1; numbers outside the range give an empty name.
    for (int n = 1; n <= 7; ++n) {
        QString name;
        DayNameOfWeek(n, name);
        EXPECT_EQ(name, QString::fromLatin1(names[n - 1]));
    }
    EXPECT_EQ(DayNameOfWeek(0), QString());
    EXPECT_EQ(DayNameOfWeek(8), QString());
    const QDate monday(2026, 12, 7);
    EXPECT_EQ(LongDayName(monday), QStringLiteral("Monday"));
    EXPECT_EQ(LongDayName(monday.addDays(6)), QStringLiteral("Sunday"));
    EXPECT_EQ(DayNumberOf(monday), 2);
    EXPECT_EQ(DayNumberOf(monday.addDays(6)), 1);
    EXPECT_TRUE(SameDayName(QStringLiteral("monday "), QStringLiteral("MONDAY")));
}

TEST(TaCodec, RoundingTakesHalvesToEven)
{
    // At two places 1.375 goes up to 1.38 and 1.385 down to 1.38, as 138 is the even neighbour of
    // both 137.5 and 138.5.
    const struct
    {
        int places;
        double value, rounded;
    } cases[] = {{0, 2.5, 2.0}, {0, 3.5, 4.0}, {0, 2.45, 2.0}, {1, 0.25, 0.2},
                 {3, 17.0 / 24.0, 0.708}, {3, 0.0, 0.0}, {2, 1.375, 1.38}, {2, 1.385, 1.38}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(RoundToDecimals(c.places, c.value), c.rounded) << c.places << " " << c.value;
    EXPECT_DOUBLE_EQ(RoundHalfEven(-2.5), -2.0);
    EXPECT_DOUBLE_EQ(TruncateToDecimals(1.375, 2), 1.37);
    // In binary, 0.29 * 100 falls just below 29, so a bare truncation would give 0.28.
    EXPECT_DOUBLE_EQ(TruncateToDecimals(0.29, 2), 0.29);
    EXPECT_DOUBLE_EQ(TruncateToDecimals(10.0 / 3.0, 2), 3.33);
}

TEST(TaCodec, LogicalsAreComparedInUpperCaseAndPaidMinutesIncludeTheAdjustment)
{
    for (const char *yes : {"TRUE", "True", "true", " tRuE "})
        EXPECT_TRUE(IsTrue(QString::fromLatin1(yes))) << yes;
    // Just the word itself counts as true, after trimming and ignoring case; "1" and "T" do not.
    for (const char *no : {"FALSE", "False", "", "1", "T"})
        EXPECT_FALSE(IsTrue(QString::fromLatin1(no))) << no;
    EXPECT_EQ(LogicalText(true), QStringLiteral("TRUE"));
    EXPECT_EQ(LogicalText(false), QStringLiteral("FALSE"));
    EXPECT_EQ(PaidMinutes(475, 5), 480);
    // The adjustment is signed, so a negative one shortens the paid time.
    EXPECT_EQ(PaidMinutes(480, -3), 477);
}

} } // namespace KESTRUM_UNITY_ID
