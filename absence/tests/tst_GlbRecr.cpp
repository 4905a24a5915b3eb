/*
 * Checks the rules that turn a recurrence pattern and a duration into dated absences. A test fills
 * a RecurrencePattern, moves its start with AlignedStart where the rule names another day, and
 * hands it to BuildOccurrences, whose starts, ends and split comments are compared with fixed
 * calendar dates. The later tests follow an occurrence further: its working days become a duration
 * and hours, a part day is taken off, and a run that stops halfway is put into words. No database
 * is needed and the tests share no state.
 */
#include "uGlbRecr.h"
#include "UnityId.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// Keeps the start dates only, so that a whole list can be compared in one expression; ends and
// comments need their own checks.
std::vector<QDate> starts(const QList<Occurrence> &list)
{
    std::vector<QDate> result;
    for (const Occurrence &o : list)
        result.push_back(o.start);
    return result;
}

// Fields not set here keep the defaults of RecurrencePattern, so a test sets just those its rule
// depends on.
RecurrencePattern from(RecurrenceKind kind, const QDate &start, int count)
{
    RecurrencePattern p;
    p.kind = kind;
    p.start = start;
    p.occurrences = count;
    return p;
}

TEST(Recurrence, TheDurationMustBeAPositiveNumber)
{
    for (const char *bad : {"", " ", "0", "-1", "x"})
        EXPECT_FALSE(ParseRecurrenceDuration(QLatin1String(bad)).has_value()) << bad;
    EXPECT_EQ(*ParseRecurrenceDuration(QStringLiteral("0.5")), 0.5);
    // The span is what is added to the first day to reach the last. A part day still occupies a
    // date, so 1.5 rounds up to 2 days and gives 1.
    EXPECT_EQ(DurationSpan(1), 0);
    EXPECT_EQ(DurationSpan(2), 1);
    EXPECT_EQ(DurationSpan(0.5), 0);
    EXPECT_EQ(DurationSpan(1.5), 1);
}

TEST(Recurrence, DailyAndWeeklyStep)
{
    // Monday 1 June 2026, every 1 day between, 3 occurrences.
    RecurrencePattern daily = from(RecurrenceKind::Daily, QDate(2026, 6, 1), 3);
    daily.kind = RecurrenceKind::Daily;
    EXPECT_EQ(starts(BuildOccurrences(daily, 1, {})), (std::vector<QDate>{QDate(2026, 6, 1), QDate(2026, 6, 3), QDate(2026, 6, 5)}));
    // The end date lies one day past the last start, 5 June. Used as the end-by limit it must give
    // the same three occurrences, since the next start would be 7 June.
    EXPECT_EQ(RecurrenceEndDate(daily, 1), QDate(2026, 6, 6));
    daily.endAfter = false;
    daily.endBy = RecurrenceEndDate(daily, 1);
    EXPECT_EQ(BuildOccurrences(daily, 1, {}).size(), 3);

    // Every weekday from Wednesday 3 June with duration 2: Wednesday to Thursday each week.
    RecurrencePattern weekday = from(RecurrenceKind::Daily, QDate(2026, 6, 3), 2);
    weekday.everyWeekday = true;
    // The second run starts a week after the first, on Wednesday the 10th, and does not follow on
    // directly from Thursday the 4th.
    const QList<Occurrence> weeks = BuildOccurrences(weekday, 2, {});
    ASSERT_EQ(weeks.size(), 2);
    EXPECT_EQ(weeks[1].start, QDate(2026, 6, 10));
    EXPECT_EQ(weeks[1].end, QDate(2026, 6, 11));

    RecurrencePattern weekly = from(RecurrenceKind::Weekly, QDate(2026, 6, 6), 3);
    // Two weeks are 14 days from start to start, and the Saturday start is kept as it is.
    weekly.everyWeeks = 2;
    EXPECT_EQ(starts(BuildOccurrences(weekly, 1, {})), (std::vector<QDate>{QDate(2026, 6, 6), QDate(2026, 6, 20), QDate(2026, 7, 4)}));
}

TEST(Recurrence, MonthlyDaysAreClampedWithoutDrift)
{
    // Each month is worked out from day 31 afresh. Stepping on from the clamped 28 February would
    // give 28 March instead of the 31st.
    RecurrencePattern p = from(RecurrenceKind::Monthly, QDate(2026, 1, 31), 4);
    p.day = 31;
    EXPECT_EQ(starts(BuildOccurrences(p, 1, {})),
              (std::vector<QDate>{QDate(2026, 1, 31), QDate(2026, 2, 28), QDate(2026, 3, 31), QDate(2026, 4, 30)}));
    p.start = QDate(2026, 4, 10);
    EXPECT_EQ(AlignedStart(p), QDate(2026, 4, 30));

    RecurrencePattern last = from(RecurrenceKind::Monthly, QDate(2026, 1, 1), 3);
    last.byDay = false;
    last.order = WeekOrder::Last;
    // Weekdays count from Sunday as 1, unlike QDate::dayOfWeek, where Monday is 1. Hence Thursday
    // is 5 here and Monday is 2.
    last.weekday = 6; // Friday
    last.start = AlignedStart(last);
    // January 2026 has five Fridays (the 30th), February four (the 27th), March four (the 27th).
    EXPECT_EQ(starts(BuildOccurrences(last, 1, {})), (std::vector<QDate>{QDate(2026, 1, 30), QDate(2026, 2, 27), QDate(2026, 3, 27)}));
    EXPECT_EQ(NthWeekdayOfMonth(2026, 5, WeekOrder::Last, 6), QDate(2026, 5, 29));
    EXPECT_EQ(NthWeekdayOfMonth(2026, 6, WeekOrder::Second, 2), QDate(2026, 6, 8));
}

TEST(Recurrence, YearlyStepsAreCalendarYears)
{
    // A step of 365 days would miss both dates: 1 March 2023 would lead to 29 February 2024, and
    // 15 January 2024 to 14 January 2025.
    RecurrencePattern p = from(RecurrenceKind::Yearly, QDate(2023, 3, 1), 2);
    p.month = 3;
    p.day = 1;
    EXPECT_EQ(starts(BuildOccurrences(p, 1, {})), (std::vector<QDate>{QDate(2023, 3, 1), QDate(2024, 3, 1)}));
    p.start = QDate(2024, 1, 15);
    p.month = 1;
    p.day = 15;
    EXPECT_EQ(NthStart(p, 1, 1), QDate(2025, 1, 15));

    RecurrencePattern the = from(RecurrenceKind::Yearly, QDate(2026, 1, 1), 2);
    the.byDay = false;
    the.month = 11;
    the.order = WeekOrder::Fourth;
    the.weekday = 5; // Thursday
    the.start = AlignedStart(the);
    EXPECT_EQ(starts(BuildOccurrences(the, 1, {})), (std::vector<QDate>{QDate(2026, 11, 26), QDate(2027, 11, 25)}));

    // A yearly date that does not exist is refused, whereas a monthly day past the month's end is
    // clamped.
    RecurrencePattern bad = from(RecurrenceKind::Yearly, QDate(2026, 1, 1), 1);
    bad.month = 2;
    bad.day = 30;
    EXPECT_THROW(AlignedStart(bad), std::invalid_argument);
}

TEST(Recurrence, AnOccurrenceOverTheYearEndIsSplit)
{
    // Four days from 30 December run to 2 January, so one occurrence becomes two pieces that meet
    // at the year end. With two days it ends on 31 December itself and stays whole.
    RecurrencePattern p = from(RecurrenceKind::Weekly, QDate(2026, 12, 30), 1);
    const QList<Occurrence> split = BuildOccurrences(p, 4, QDate(2026, 12, 31));
    ASSERT_EQ(split.size(), 2);
    EXPECT_EQ(split[0].end, QDate(2026, 12, 31));
    EXPECT_EQ(split[0].comment, QStringLiteral("Split Before Year End"));
    EXPECT_EQ(split[1].start, QDate(2027, 1, 1));
    EXPECT_EQ(split[1].end, QDate(2027, 1, 2));
    EXPECT_EQ(split[1].comment, QStringLiteral("Split After Year End"));
    EXPECT_EQ(BuildOccurrences(p, 2, QDate(2026, 12, 31)).size(), 1);
}

TEST(Recurrence, EachOccurrenceCountsItsHoursByFiveOrSevenDaysAndAFailedRunNamesWhatWasWritten)
{
    // A day is a fifth of the weekly hours, or a seventh when weekends count: 2 days of 37.5 hours
    // are 15 hours or about 10.71. For an hours scheme the duration is that same hours figure.
    const struct
    {
        double days, weekly;
        bool hours, weekends;
        double duration, nhours;
    } cases[] = {{2, 37.5, false, false, 2, 15}, {2, 37.5, false, true, 2, 37.5 * 2 / 7}, {2, 37.5, true, false, 15, 15},
                 {7, 35, true, true, 35, 35}};
    for (const auto &c : cases) {
        const OccurrenceFigures f = OccurrenceFiguresOf(c.days, c.weekly, c.hours, c.weekends);
        EXPECT_DOUBLE_EQ(f.duration, c.duration) << c.days << c.hours << c.weekends;
        EXPECT_DOUBLE_EQ(f.hours, c.nhours) << c.days << c.hours << c.weekends;
    }
    // The 2 is the number already written, so the text gives 18/03 as the last date reached and
    // the third entry as the one that failed.
    const QList<Occurrence> list{{QDate(2026, 3, 4), QDate(2026, 3, 4), {}}, {QDate(2026, 3, 18), QDate(2026, 3, 18), {}},
                                 {QDate(2026, 4, 1), QDate(2026, 4, 1), {}}};
    const QString text = RecurrenceRunError(list, 2, QStringLiteral("locked"));
    EXPECT_TRUE(text.contains(QStringLiteral("2 of 3"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("18/03/2026"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("01/04/2026 to 01/04/2026 could not be written: locked"))) << text.toStdString();
}

// A part-day occurrence counts its part day as its part, on the day the user chose; a piece of a
// split occurrence without that day stays whole.
TEST(Recurrence, APartDayOccurrenceCountsItsPart)
{
    const Occurrence whole{QDate(2026, 3, 4), QDate(2026, 3, 4), {}};
    const Occurrence before{QDate(2026, 12, 30), QDate(2026, 12, 31), QStringLiteral("Split Before Year End")};
    const Occurrence after{QDate(2027, 1, 1), QDate(2027, 1, 1), QStringLiteral("Split After Year End")};
    // The piece holding the part day loses one whole day and gains the fraction of the duration: 2
    // working days of a 2.5-day absence give 2 - 1 + 0.5 = 1.5. The piece before the year end
    // holds the first day, the piece after it the last. No working days stay 0.
    const struct
    {
        double workingDays, duration;
        Occurrence occurrence;
        bool firstDayIsPart;
        double days;
    } cases[] = {{1, 0.5, whole, true, 0.5},   {2, 1.5, whole, false, 1.5},  {3, 2.25, whole, true, 2.25},
                 {1, 1, whole, true, 1},       {0, 0.5, whole, true, 0},     {2, 2.5, before, true, 1.5},
                 {2, 2.5, before, false, 2},   {1, 2.5, after, false, 0.5},  {1, 2.5, after, true, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.occurrence.comment.toStdString());
        EXPECT_DOUBLE_EQ(PartDayOccurrenceDays(c.workingDays, c.duration, c.occurrence, c.firstDayIsPart), c.days)
            << c.workingDays << " " << c.duration << " " << c.firstDayIsPart;
    }
    // Half a day of a 39-hour week: 3.9 hours.
    EXPECT_DOUBLE_EQ(OccurrenceFiguresOf(PartDayOccurrenceDays(1, 0.5, whole, true), 39, false, false).hours, 3.9);
}

// With part days switched off a duration that makes part of a day is refused, in days or in
// hours (a day of 7.8 hours here); whole days pass.
TEST(Recurrence, WithoutPartDaysOnlyWholeDaysPass)
{
    // Zero hours per day means that the duration is in days. Otherwise it must be a multiple of
    // the day: 15.6 is twice 7.8 and passes, 8 is not. An empty text means no refusal.
    const struct
    {
        double duration, hoursPerDay;
        bool refused;
    } cases[] = {{1, 0, false}, {3, 0, false}, {0.5, 0, true}, {2.25, 0, true}, {7.8, 7.8, false}, {15.6, 7.8, false}, {3.9, 7.8, true}, {8, 7.8, true}};
    for (const auto &c : cases)
        EXPECT_EQ(!WholeDaysOnlyRefusal(c.duration, c.hoursPerDay).isEmpty(), c.refused) << c.duration << " " << c.hoursPerDay;
    EXPECT_TRUE(WholeDaysOnlyRefusal(3.9, 7.8).contains(QStringLiteral("a multiple of 7.80 hours")));
}

} } // namespace KESTRUM_UNITY_ID
