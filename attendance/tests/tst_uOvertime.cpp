/*
 * Checks how paid minutes are divided into morning, basic and overtime bands, in day, target and
 * week mode, and how a scheme and a week's minutes are read from the database. The calculating
 * tests work on plain lists of OvertimeEvent and a scheme whose switches are changed step by step,
 * so later checks in a test build on the switches set before. The store tests run once for each
 * database kind.
 */
#include "UnityId.h"
#include "uOvertime.h"

#include "AttendanceSite.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;

OvertimeEvent ev(int fromH, int fromM, int toH, int toM, bool paid = true)
{
    const int s = fromH * 60 + fromM, e = toH * 60 + toM;
    return {s, e, double(e - s), paid, false};
}

// Template 08:00-16:00 (480); paid 07:00-12:00 and 12:30-18:00.
const QList<OvertimeEvent> kDay{ev(7, 0, 12, 0), ev(12, 30, 18, 0)};

OvertimeScheme dayScheme()
{
    OvertimeScheme s;
    s.day = true;
    s.band1Hours = 2;
    s.band2Hours = 4;
    return s;
}

TEST(Overtime, RoundMinutesFollowsItsRule)
{
    // UP and Down go to the neighbouring multiple of the step, and a value already on one stays:
    // 480 remains 480. With nearest, 487 is 7 above 480 and 8 below 495, so it falls, while 488
    // rises. A step of 0 switches rounding off and keeps even the half minute.
    const struct
    {
        int step, margin;
        const char *rule;
        double value, result;
    } cases[] = {
        {15, 0, "UP", 487, 495},        {15, 0, "Down", 487, 480},     {15, 0, "nearest", 487, 480},
        {15, 0, "up", 487.5, 495},      {15, 5, "Up/Down", 487, 480},  {15, 0, "UP", 538, 540},
        {15, 0, "nearest", 488, 495},   {15, 0, "", 487.5 + 0.0, 495}, {0, 0, "UP", 487.5, 487.5},
        {15, 0, "UP", 480, 480},        {15, 5, "Up/Down", 515, 500},  {15, 0, "Down", 59, 45},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " " + std::to_string(c.value));
        EXPECT_DOUBLE_EQ(RoundMinutes(c.step, c.margin, QString::fromLatin1(c.rule), 0, c.value), c.result);
    }
}

TEST(Overtime, DayModeSplitsMorningBasicAndLateMinutes)
{
    EXPECT_DOUBLE_EQ(MinutesBeforeStart(kDay, 480), 60);
    EXPECT_DOUBLE_EQ(MinutesAfterEnd(kDay, 960), 120);
    EXPECT_EQ(TotalPaidMinutes(kDay), 630);

    OvertimeScheme s = dayScheme();
    // Of the 630 paid minutes, 60 lie before 08:00 and 120 after 16:00, which leaves 450 as basic.
    OvertimeSplit split = SplitBasicAndOvertime(s, kDay, 480, 960, 480);
    EXPECT_DOUBLE_EQ(split.morning, 60);
    EXPECT_DOUBLE_EQ(split.basic, 450);
    EXPECT_DOUBLE_EQ(split.band1, 120);
    EXPECT_DOUBLE_EQ(split.band2, 0);

    // Basic is 30 short of the expected 480, so 30 of the 60 morning minutes are moved into it.
    // The late minutes are not touched, and the total stays 630.
    s.mustWorkBasicMorning = true;
    split = SplitBasicAndOvertime(s, kDay, 480, 960, 480);
    EXPECT_DOUBLE_EQ(split.basic, 480);
    EXPECT_DOUBLE_EQ(split.morning, 30);
    EXPECT_DOUBLE_EQ(split.band1, 120);

    // Unpaid events count nowhere; a late event wholly after the end counts whole.
    const QList<OvertimeEvent> unpaid{ev(7, 0, 12, 0, false), ev(12, 30, 18, 0)};
    EXPECT_DOUBLE_EQ(MinutesBeforeStart(unpaid, 480), 0);
    // The unworked hour from 16:00 to 17:00 adds nothing; the 120 minutes are those of the second
    // event.
    const QList<OvertimeEvent> late{ev(8, 0, 16, 0), ev(17, 0, 19, 0)};
    EXPECT_DOUBLE_EQ(MinutesAfterEnd(late, 960), 120);
    // An end of 24:00 counts as after the end, also against a later template end.
    const QList<OvertimeEvent> midnight{ev(22, 0, 24, 0)};
    EXPECT_DOUBLE_EQ(MinutesAfterEnd(midnight, 1439), 1);
}

TEST(Overtime, BandsUseWholeHoursOnlyInDayMode)
{
    const struct
    {
        // Day mode rounds the band length to whole hours, a half going to the even number, so 1.5
        // and 2.5 both become 2 hours. Target and week mode take the length as it is, 90 and 150
        // minutes.
        double hours, dayBand, targetBand;
    } cases[] = {{1.5, 120, 90}, {2.5, 120, 150}, {2, 120, 120}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hours);
        OvertimeScheme s = dayScheme();
        s.band1Hours = c.hours;
        s.band2Hours = 10;
        // There are 300 minutes after 16:00, and as many above the target, so the first band fills
        // up whatever its length and the result shows the limit itself.
        const QList<OvertimeEvent> longDay{ev(8, 0, 21, 0)};
        EXPECT_DOUBLE_EQ(SplitBasicAndOvertime(s, longDay, 480, 960, 480).band1, c.dayBand);
        s.target = true;
        EXPECT_DOUBLE_EQ(TargetOvertime(s, 780, 780, 480).band1, c.targetBand);
        s.day = false;
        EXPECT_DOUBLE_EQ(WeekOvertime(s, 2700, 2250, 2700, 0).band1, c.targetBand);
    }
}

TEST(Overtime, TargetAndWeekModesMeasureTheExcess)
{
    OvertimeScheme s = dayScheme();
    s.target = true;
    s.band1Hours = 2;
    s.band2Hours = 1;
    // The excess is 630 - 480 = 150. The first band takes its 120 and the remaining 30 fit in the
    // second, so the third gets nothing.
    OvertimeSplit t = TargetOvertime(s, 630, 630, 480);
    EXPECT_DOUBLE_EQ(t.band1, 120);
    EXPECT_DOUBLE_EQ(t.band2, 30);
    EXPECT_DOUBLE_EQ(t.band3, 0);
    EXPECT_DOUBLE_EQ(t.basic, 480);
    t = TargetOvertime(s, 400, 400, 480);
    EXPECT_DOUBLE_EQ(t.band1, 0);
    EXPECT_DOUBLE_EQ(t.basic, 400);

    s.day = false;
    const OvertimeSplit w = WeekOvertime(s, 2400, 2250, 2400, 0);
    EXPECT_DOUBLE_EQ(w.band1 + w.band2 + w.band3, 150);
    EXPECT_DOUBLE_EQ(w.band1, 120);
    // A week below the expected minutes gives zero overtime, not a negative amount.
    EXPECT_DOUBLE_EQ(WeekOvertime(s, 2000, 2250, 2000, 0).band1, 0);
    // The date is a Monday, so the seven days hold five of 450 minutes.
    EXPECT_EQ(WeekExpectedMinutes(QDate(2026, 12, 7), [](const QDate &d) { return d.dayOfWeek() <= 5 ? 450 : 0; }), 2250);
}

TEST(Overtime, MinimumsRoundingAndTheBasicMaximum)
{
    OvertimeScheme s = dayScheme();
    s.minimums = true;
    // A band below its minimum is dropped to zero, not raised to it: 120 is under 150, and 60 is
    // just under 61.
    s.band1Minimum = 150;
    s.morningMinimum = 61;
    OvertimeSplit split = SplitBasicAndOvertime(s, kDay, 480, 960, 480);
    EXPECT_DOUBLE_EQ(split.band1, 0);
    EXPECT_DOUBLE_EQ(split.morning, 0);
    s = dayScheme();
    s.round = true;
    s.overtimeRule = {60, 0, QStringLiteral("UP")};
    s.normalRule = {15, 0, QStringLiteral("Down")};
    // The day has 50 minutes after 16:00, which the overtime rule lifts to 60. The 480 before it
    // are a multiple of 15 and stay.
    const QList<OvertimeEvent> day{ev(8, 0, 16, 50)};
    split = SplitBasicAndOvertime(s, day, 480, 960, 480);
    EXPECT_DOUBLE_EQ(split.band1, 60);
    EXPECT_DOUBLE_EQ(split.basic, 480);
    s.round = false;
    s.maxBasicExpected = true;
    s.mustWorkBasicLate = true;
    // From 09:00 to 16:00 there are 420 minutes, 60 short. They are made up from the 120 late
    // minutes, and basic stops at the expected 480.
    EXPECT_DOUBLE_EQ(SplitBasicAndOvertime(s, QList<OvertimeEvent>{ev(9, 0, 18, 0)}, 480, 960, 480).basic, 480);
}

TEST(Overtime, OnlyFalseSwitchesASchemeOffAndOnlyARealRowCountsByTheWeek)
{
    const struct
    {
        const char *flag;
        bool off;
    } cases[] = {{"false", true}, {"FALSE", true}, {"", false}, {"TRUE", false}, {"no", false}};
    for (const auto &c : cases) {
        OvertimeScheme s;
        s.overrideFlag = QString::fromLatin1(c.flag);
        EXPECT_EQ(s.switchedOff(), c.off) << c.flag;
    }
    EXPECT_FALSE(IsWeekOvertimeScheme(std::nullopt));
    OvertimeScheme week;
    // A scheme with neither day nor target set counts by the week, so a default object qualifies
    // while a missing row does not.
    EXPECT_TRUE(IsWeekOvertimeScheme(week));
    week.day = true;
    EXPECT_FALSE(IsWeekOvertimeScheme(week));
}

TEST(Overtime, OnlyAWeekSchemeWithAHolidaySchemeLeavesHolidaysOut)
{
    const auto holiday = [](const QDate &d) { return d == QDate(2026, 12, 9); };
    OvertimeScheme s;
    s.holidayScheme = QStringLiteral("Holiday");
    // The last day is passed before the first. The holiday is returned because the scheme counts
    // by the week and names a holiday scheme; the checks below take away one condition at a time.
    EXPECT_EQ(CompanyHolidayExclusion(s, QDate(2026, 12, 13), QDate(2026, 12, 7), holiday), QList<QDate>{QDate(2026, 12, 9)});
    s.day = true;
    EXPECT_TRUE(CompanyHolidayExclusion(s, QDate(2026, 12, 13), QDate(2026, 12, 7), holiday).isEmpty());
    s.day = false;
    s.holidayScheme.clear();
    EXPECT_TRUE(CompanyHolidayExclusion(s, QDate(2026, 12, 13), QDate(2026, 12, 7), holiday).isEmpty());
}

class OvertimeStore : public attendancetest::AttendanceSiteTest
{
};

TEST_P(OvertimeStore, SchemesAndTheWeeksPaidMinutesAreReadWithBoundValues)
{
    // The quote in the name and the capitals in the search below prove that the value is bound and
    // compared without case.
    prod().execute(QStringLiteral("insert into toverTme (ASCHEME, LOVERRIDE, LDAY, LTARGET, BOT1HOURS, BOT2HOURS, LROUNDOT, "
                                  "AROUNDRULE, IROUNDMINS, APAYOT1) values ('Day''s Hours', '', 'True', 'false', 1.5, 2, 'TRUE', 'UP', 15, 'OT1')"));
    const std::optional<OvertimeScheme> s = ReadOvertimeScheme(prod(), QStringLiteral("DAY'S HOURS"));
    ASSERT_TRUE(s.has_value());
    EXPECT_TRUE(s->day);
    EXPECT_FALSE(s->target);
    EXPECT_FALSE(s->switchedOff());
    EXPECT_DOUBLE_EQ(s->band1Hours, 1.5);
    EXPECT_EQ(s->overtimeRule.step, 15);
    EXPECT_EQ(s->payBand1, QStringLiteral("OT1"));
    EXPECT_FALSE(ReadOvertimeScheme(prod(), QStringLiteral("None")).has_value());
    EXPECT_FALSE(ReadOvertimeScheme(prod(), QString()).has_value());

    const auto add = [this](int key, const QDate &day, int minutes, int adjustment, const char *paid) {
        employeeDb().execute(QStringLiteral("insert into TempHrs (StaffNo, IKey, DEvent, DRealEvent, IEventMins, IDayNo, LPaid, DWeekDate) "
                                            "values ('E\"1', :k, :d, :d, :m, :a, :p, :w)"),
                             {{QStringLiteral("k"), key},
                              {QStringLiteral("d"), QDateTime(day, QTime(0, 0))},
                              {QStringLiteral("m"), minutes},
                              {QStringLiteral("a"), adjustment},
                              {QStringLiteral("p"), QString::fromLatin1(paid)},
                              {QStringLiteral("w"), QDateTime(monday, QTime(0, 0))}});
    };
    add(1, monday, 480, 0, "TRUE");
    add(2, monday.addDays(2), 300, -10, "true");
    add(3, monday.addDays(3), 200, 0, "FALSE");
    // This row carries the same week date as the others, but its own day is a week later, so it
    // must be left out by day.
    add(4, monday.addDays(7), 100, 0, "TRUE");
    // 480 + (300 - 10) = 770: adjustments count and the unpaid 200 do not. With Wednesday
    // excluded, 480 remain.
    EXPECT_EQ(PaidMinutesInWeek(employeeDb(), QStringLiteral("E\"1"), monday.addDays(6), monday, {}), 770);
    EXPECT_EQ(PaidMinutesInWeek(employeeDb(), QStringLiteral("E\"1"), monday.addDays(6), monday, {monday.addDays(2)}), 480);
}

INSTANTIATE_TEST_SUITE_P(Drivers, OvertimeStore, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
