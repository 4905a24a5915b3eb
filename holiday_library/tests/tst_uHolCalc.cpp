#include "UnityId.h"
#include "uGlobalUp.h"
#include "uHolCalc.h"

#include <gtest/gtest.h>

using namespace vasselin;

namespace { namespace KESTRUM_UNITY_ID {

QDate d(int y, int m, int day) { return QDate(y, m, day); }

LeaveYear calendarYear(int y) { return {d(y, 1, 1), d(y, 12, 31)}; }

HolidayScheme bandScheme()
{
    HolidayScheme s;
    s.id = 1;
    s.name = QStringLiteral("Standard");
    s.allowancePerMonthServed = true;
    return s;
}

AllowanceInput bandInput()
{
    AllowanceInput in;
    in.staffNo = QStringLiteral("E1");
    in.scheme = bandScheme();
    in.bands = {{20, 0, 1}, {22, 2, 4}, {25, 5, 99}};
    in.leaveYear = calendarYear(2026);
    in.leaveYearEnd = d(2026, 12, 31);
    in.joinDate = d(2020, 7, 1);
    return in;
}

TEST(RoundAllowance, EveryTypeOnTheTableOfValues)
{
    struct Case { int type; double value, expected; };
    const Case cases[] = {
        {0, 2.3, 2}, {0, 2.5, 2}, {0, 2.75, 3}, {1, 2.3, 2.5}, {1, 2.5, 2.5}, {1, 2.75, 3},
        {2, 2.3, 3}, {2, 2.5, 3}, {2, 2.75, 3}, {3, 2.3, 2.5}, {3, 2.5, 3}, {3, 2.75, 3},
        {4, 2.3, 2}, {4, 2.5, 2}, {4, 2.75, 2}, {5, 2.3, 2}, {5, 2.5, 2.5}, {5, 2.75, 2.5},
        {9, 2.3, 0}, {2, 3.0, 3}, {9, 3.0, 3},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(RoundAllowance(c.type, c.value), c.expected) << "type " << c.type << " value " << c.value;
}

TEST(DateHelpers, ServiceYearsMonthsAndFirstMonth)
{
    EXPECT_EQ(ServiceYearAt(d(2020, 3, 15), d(2020, 3, 14)), 0);
    EXPECT_EQ(ServiceYearAt(d(2020, 3, 15), d(2020, 3, 15)), 1);
    EXPECT_EQ(ServiceYearAt(d(2020, 3, 15), d(2021, 3, 15)), 2);
    // From 29 February the anniversary is 28 February, in later leap years too.
    EXPECT_EQ(ServiceYearAt(d(2020, 2, 29), d(2021, 2, 27)), 1);
    EXPECT_EQ(ServiceYearAt(d(2020, 2, 29), d(2021, 2, 28)), 2);
    EXPECT_EQ(ServiceYearAt(d(2020, 2, 29), d(2024, 2, 27)), 4);
    EXPECT_EQ(ServiceYearAt(d(2020, 2, 29), d(2024, 2, 28)), 5);
    EXPECT_EQ(MonthsBetween(d(2026, 3, 15), d(2026, 12, 31)), 9);
    EXPECT_EQ(MonthsBetween(d(2025, 3, 15), d(2026, 12, 31)), 12);
    EXPECT_EQ(MonthsBetween(d(2026, 12, 1), d(2026, 3, 1)), 0);
    EXPECT_EQ(CountWorkingDays(false, d(2026, 1, 3), d(2026, 1, 4)), 0); // Saturday to Sunday
    EXPECT_EQ(CountWorkingDays(true, d(2026, 1, 3), d(2026, 1, 4)), 2);
    EXPECT_TRUE(FirstMonthCounts(0, 0, false, d(2026, 3, 1)));
    EXPECT_FALSE(FirstMonthCounts(0, 0, false, d(2026, 3, 2)));
    EXPECT_TRUE(FirstMonthCounts(1, 15, false, d(2026, 3, 15)));  // 17 days left
    EXPECT_FALSE(FirstMonthCounts(1, 18, false, d(2026, 3, 15)));
    EXPECT_TRUE(FirstMonthCounts(2, 12, false, d(2026, 3, 15)));  // 12 working days left
    EXPECT_FALSE(FirstMonthCounts(2, 13, false, d(2026, 3, 15)));
    EXPECT_FALSE(FirstMonthCounts(7, 0, false, d(2026, 3, 1)));
    EXPECT_EQ(TruncToInt(0.29 * 100), 29);
    EXPECT_EQ(TruncToInt(-2.7), -2);
}

TEST(AllowancePeriodEnd, LeavingAndContractEndDates)
{
    const QDate ps = d(2026, 1, 1), end = d(2026, 12, 31);
    EXPECT_EQ(AllowancePeriodEnd(ps, end, {}, {}), end);
    EXPECT_EQ(AllowancePeriodEnd(ps, end, d(2026, 6, 30), {}), d(2026, 6, 30));
    EXPECT_EQ(AllowancePeriodEnd(ps, end, d(2027, 6, 30), {}), end);
    EXPECT_EQ(AllowancePeriodEnd(ps, end, {}, d(2026, 9, 30)), d(2026, 9, 30));
    EXPECT_EQ(AllowancePeriodEnd(ps, end, {}, d(2025, 9, 30)), end);
}

TEST(SplitLeaveYearAtAnniversary, Cases)
{
    const LeaveYear y = calendarYear(2026); // 365 days
    // Whole-year steps of 365 or 366 days by the year each starts in: from 1 July 2020 the
    // anniversary drifts to 2 July (366 days from 2020, 365 from 2023 across 29 February 2024).
    AnniversarySplit s = SplitLeaveYearAtAnniversary(d(2020, 7, 1), d(2026, 12, 31), y);
    EXPECT_EQ(s.k, 6);
    EXPECT_NEAR(s.f1, 182.0 / 365.0, 1e-12);
    EXPECT_NEAR(s.f2, 1.0 - 182.0 / 365.0, 1e-12);
    // Leaving on 30 September: the second part ends there.
    s = SplitLeaveYearAtAnniversary(d(2020, 7, 1), d(2026, 9, 30), y);
    EXPECT_NEAR(s.f2, 273.0 / 365.0 - 182.0 / 365.0, 1e-12);
    // Without a leap day in between the anniversary keeps its date.
    s = SplitLeaveYearAtAnniversary(d(2025, 7, 1), d(2026, 12, 31), y);
    EXPECT_EQ(s.k, 1);
    EXPECT_NEAR(s.f1, 181.0 / 365.0, 1e-12);
    // Service starting after the leave year start: k = 0, the start day not counted.
    s = SplitLeaveYearAtAnniversary(d(2026, 3, 1), d(2026, 12, 31), y);
    EXPECT_EQ(s.k, 0);
    EXPECT_NEAR(s.f1, 305.0 / 365.0, 1e-12);
    EXPECT_EQ(s.f2, 0.0);
    // No anniversary inside a period that ends before it.
    s = SplitLeaveYearAtAnniversary(d(2020, 7, 1), d(2026, 5, 31), y);
    EXPECT_NEAR(s.f1, 151.0 / 365.0, 1e-12);
    EXPECT_EQ(s.f2, 0.0);
}

TEST(CalcLeaveAllowance, TableOfCases)
{
    struct Case
    {
        const char *name;
        std::function<void(AllowanceInput &)> set;
        double expected;
        bool error;
    };
    const std::vector<Case> cases = {
        // Years 6 and 7 both in band 5..99.
        {"later year in one band", [](AllowanceInput &) {}, 25, false},
        {"WTE 0 counts as 1", [](AllowanceInput &in) { in.wte = 0; }, 25, false},
        {"WTE one half, cut to two decimals", [](AllowanceInput &in) { in.wte = 0.5; }, 12.5, false},
        {"WTE one half with rounding to whole", [](AllowanceInput &in) { in.wte = 0.5; in.scheme->rounding = true; in.scheme->roundingType = 2; }, 13, false},
        // Anniversary on 1 July from year 2 to year 3: 22 x 181/365 + 22 x 184/365.
        {"weighted across bands", [](AllowanceInput &in) { in.joinDate = d(2024, 7, 1); }, 22, false},
        {"weighted, first to second band", [](AllowanceInput &in) { in.joinDate = d(2025, 7, 1); },
         double(TruncToInt((20 * 181.0 / 365.0 + 22 * 184.0 / 365.0) * 100)) / 100, false},
        {"scheme effective date before join date", [](AllowanceInput &in) { in.schemeEffectiveDate = d(2025, 7, 1); },
         double(TruncToInt((20 * 181.0 / 365.0 + 22 * 184.0 / 365.0) * 100)) / 100, false},
        {"first year per month served", [](AllowanceInput &in) {
             in.joinDate = d(2026, 3, 15); in.scheme->allowancePerMonthServed = false; in.scheme->daysPerMonthServed = 2;
             in.scheme->monthlyType = 1; in.scheme->monthConsidered = 15; }, 20, false},
        {"first year months never above 12", [](AllowanceInput &in) {
             in.leaveYear = {d(2025, 6, 20), d(2026, 6, 19)}; in.joinDate = d(2025, 6, 15); in.leaveYearEnd = d(2026, 6, 14);
             in.scheme->allowancePerMonthServed = false; in.scheme->daysPerMonthServed = 2; in.scheme->monthlyType = 1;
             in.scheme->monthConsidered = 1; }, 24, false},
        {"first year from before the leave year start", [](AllowanceInput &in) {
             in.joinDate = d(2025, 11, 1); in.leaveYearEnd = d(2026, 6, 30); in.scheme->allowancePerMonthServed = false;
             in.scheme->daysPerMonthServed = 2; in.scheme->monthlyType = 0; }, 2 * (1 + 5), false},
        {"grades in later years", [](AllowanceInput &in) { in.scheme->useGrades = true; in.gradeLeave = 30; }, 30, false},
        {"grade without payscale row", [](AllowanceInput &in) { in.scheme->useGrades = true; }, 0, true},
        {"overlapping bands", [](AllowanceInput &in) { in.bands.append({30, 6, 6}); }, 0, true},
        {"no first-year band", [](AllowanceInput &in) { in.joinDate = d(2025, 7, 1); in.bands = {{22, 2, 4}}; }, 0, true},
        {"leaving date in the year ends the period", [](AllowanceInput &in) {
             in.joinDate = d(2024, 7, 1); in.leaveDate = d(2026, 6, 30); }, double(TruncToInt(22 * 181.0 / 365.0 * 100)) / 100, false},
    };
    for (const Case &c : cases) {
        AllowanceInput in = bandInput();
        in.wte = 1;
        c.set(in);
        const AllowanceResult r = CalcLeaveAllowance(in);
        EXPECT_NEAR(r.allowance, c.expected, 1e-9) << c.name;
        EXPECT_EQ(!r.errorText.isEmpty(), c.error) << c.name << ": " << r.errorText.toStdString();
    }
}

// Service from 29 February gives an allowance in every leave year. The service year counts
// anniversaries on 28 February; the split at the anniversary keeps its whole-year steps of
// 365 or 366 days, which from 29 February 2020 reach 1 March.
TEST(CalcLeaveAllowance, ServiceFrom29FebruaryInEveryLeaveYear)
{
    struct Case
    {
        int year;
        double expected;
    };
    auto cut = [](double value) { return double(TruncToInt(value * 100)) / 100; };
    const Case cases[] = {
        {2020, cut(20 * 306.0 / 366)},                  // first year: k = 0 from the start, day not counted
        {2021, cut(20 * 59.0 / 365 + 22 * 306.0 / 365)}, // k = 1, anniversary 1 March 2021
        {2023, cut(22 * 59.0 / 365 + 22 * 306.0 / 365)}, // k = 3, anniversary 1 March 2023
        {2024, cut(22 * 59.0 / 366 + 22 * 307.0 / 366)}, // k = 4, anniversary 29 February 2024
        {2026, cut(22 * 59.0 / 365 + 25 * 306.0 / 365)}, // k = 6, anniversary 1 March 2026
    };
    for (const Case &c : cases) {
        AllowanceInput in = bandInput();
        in.wte = 1;
        in.bands = {{20, 0, 1}, {22, 2, 6}, {25, 7, 99}};
        in.joinDate = d(2020, 2, 29);
        in.leaveYear = calendarYear(c.year);
        in.leaveYearEnd = d(c.year, 12, 31);
        const AllowanceResult r = CalcLeaveAllowance(in);
        EXPECT_TRUE(r.errorText.isEmpty()) << c.year << ": " << r.errorText.toStdString();
        EXPECT_NEAR(r.allowance, c.expected, 1e-9) << c.year;
    }
}

TEST(CalcLeaveAllowance, MissingSchemeGivesZeroAndItsMessage)
{
    AllowanceInput in = bandInput();
    in.scheme.reset();
    const AllowanceResult r = CalcLeaveAllowance(in);
    EXPECT_EQ(r.allowance, 0.0);
    EXPECT_EQ(r.schemeMissingText, QStringLiteral("The Scheme does not exist for StaffNo : E1"));
}

TEST(CalcLeaveAllowance, BandErrorNamesYearsAndScheme)
{
    AllowanceInput in = bandInput();
    in.bands = {};
    EXPECT_EQ(CalcLeaveAllowance(in).errorText, QStringLiteral("Allowance for 6 years does not exist for Scheme : Standard"));
}

TEST(AbsenceCostFromPay, ByUnitsAndPayBasis)
{
    struct Case { const char *basis; float pay, hours, rate; const char *duration, *units; float expected; };
    const Case cases[] = {
        {"Salary", 26000, 0, 0, "1", "Days", 100},
        {"Salary", 26000, 0, 0, "2.5", "", 250},
        {"Hourly", 10, 40, 0, "1", "Days", 80},
        {"Daily", 120, 0, 0, "2", "Days", 240},
        {"Weekly", 500, 40, 12.5f, "1", "Days", 100}, // contractual hours / 5 x hourly rate
        {"Salary", 26000, 0, 15, "3", "Hours", 45},
        {"Salary", 26000, 0, 15, "1", "hours", 100},  // not "Hours": by pay basis
        {"Salary", 26000, 0, 0, "x", "Days", 0},
    };
    for (const Case &c : cases) {
        const PayRecord p{QString::fromLatin1(c.basis), c.pay, c.hours, c.rate};
        EXPECT_FLOAT_EQ(AbsenceCostFromPay(p, QString::fromLatin1(c.duration), QString::fromLatin1(c.units)), c.expected)
            << c.basis << " " << c.duration << " " << c.units;
    }
    EXPECT_FLOAT_EQ(AbsenceCostFromPay(PayRecord{}, QStringLiteral("3"), QString()), 0.0f);
}

TEST(ServiceDays, LeaverEndsAtLeavingDateCurrentGrowsDuringTheDay)
{
    const QDateTime start(d(2026, 1, 1), QTime(0, 0));
    EXPECT_DOUBLE_EQ(ServiceDaysFrom(start, QDateTime(d(2026, 1, 31), QTime(0, 0)), QDateTime(d(2026, 6, 1), QTime(12, 0)), 0), 31);
    EXPECT_DOUBLE_EQ(ServiceDaysFrom(start, {}, QDateTime(d(2026, 1, 31), QTime(12, 0)), 2), 29.5);
}

TEST(SplitEmployeeKeys, CountAndSeparators)
{
    EXPECT_EQ(SplitEmployeeKeys(QStringLiteral("A||B||"), 2), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_TRUE(SplitEmployeeKeys(QStringLiteral("A||B||"), 0).isEmpty());
    EXPECT_EQ(SplitEmployeeKeys(QStringLiteral("A||B"), 2), QStringList{QStringLiteral("A")});
    EXPECT_EQ(SplitEmployeeKeys(QStringLiteral("A||B||C||"), 2), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST(AbsenceDayRows, WeekendsExceptionsAndPartDays)
{
    DayRowRules rules;
    // Thursday 1 January to Monday 5 January 2026; 1 January is a company holiday.
    rules.exceptionDates = {d(2026, 1, 1)};
    auto durations = [&](const QString &daysLost) {
        QList<double> out;
        for (const DayRow &r : AbsenceDayRows(rules, d(2026, 1, 1), d(2026, 1, 5), daysLost))
            out << r.duration;
        return out;
    };
    EXPECT_EQ(durations(QStringLiteral("2")), (QList<double>{1, 1})); // Friday and Monday
    rules.includeExceptions = true;
    EXPECT_EQ(durations(QStringLiteral("3")), (QList<double>{1, 1, 1}));
    rules.includeWeekends = true;
    EXPECT_EQ(AbsenceDayRows(rules, d(2026, 1, 1), d(2026, 1, 5), QStringLiteral("5")).size(), 5);
    rules = {};
    rules.partDay = true;
    EXPECT_EQ(durations(QStringLiteral("1.5")), (QList<double>{1, 1, 0.5})); // Thu, Fri, Mon: last day part
    rules.firstDayIsPart = true;
    EXPECT_EQ(durations(QStringLiteral("2.5")), (QList<double>{0.5, 1, 1}));
    // A whole duration has no part day.
    EXPECT_EQ(durations(QStringLiteral("3")), (QList<double>{1, 1, 1}));
    EXPECT_EQ(durations(QStringLiteral("2,5")), (QList<double>{0.5, 1, 1}));
}

// A week template's days decide the rows: its days off have none, weekend or not, and in hours
// mode each day gets the template's hours, the start day taking the difference.
TEST(AbsenceDayRows, AWeekTemplateDecidesTheDaysAndTheirHours)
{
    // Monday 5 to Sunday 11 January 2026: eight hours Monday to Thursday, four on Saturday.
    QHash<QDate, double> hours;
    for (int i = 0; i < 7; ++i)
        hours.insert(d(2026, 1, 5 + i), QList<double>{8, 8, 8, 8, 0, 4, 0}.at(i));
    const struct
    {
        bool hoursMode;
        const char *stated;
        QList<double> expected;
    } cases[] = {
        {false, "5", {1, 1, 1, 1, 1}},
        {true, "36", {8, 8, 8, 8, 4}},
        {true, "30", {2, 8, 8, 8, 4}},
        {true, "20", {0, 8, 8, 8, 4}},
    };
    for (const auto &c : cases) {
        DayRowRules rules;
        rules.templateHours = hours;
        rules.hoursMode = c.hoursMode;
        rules.hoursPerDay = 7.5; // the working-day rule, not used with a template
        QList<double> got;
        QList<int> weekdays;
        for (const DayRow &r : AbsenceDayRows(rules, d(2026, 1, 5), d(2026, 1, 11), QString::fromLatin1(c.stated))) {
            got << r.duration;
            weekdays << r.date.dayOfWeek();
        }
        EXPECT_EQ(got, c.expected) << c.stated;
        EXPECT_EQ(weekdays, (QList<int>{1, 2, 3, 4, 6})) << c.stated;
    }
}

TEST(SplitIntoPayBands, DaysAlreadyPaidPushIntoReducedBands)
{
    const QList<PayBand> bands = {{5, 365, 50}, {10, 365, 0}};
    struct Case { double days, paid, expectedPay; };
    const Case cases[] = {
        {3, 0, 300},          // all full pay at 100 a day
        {3, 4, 100 + 100},    // 1 full, 2 at half
        {4, 8, 100 + 0},      // 2 at half, 2 unpaid
        {2, 12, 0},           // beyond the last threshold
        {0, 0, 0},
    };
    for (const Case &c : cases) {
        double pay = 0;
        EXPECT_DOUBLE_EQ(SplitIntoPayBands(bands, pay, 100, c.days, c.paid), c.days);
        EXPECT_DOUBLE_EQ(pay, c.expectedPay) << c.days << " after " << c.paid;
    }
    double pay = 10;
    SplitIntoPayBands({}, pay, 100, 2, 0);
    EXPECT_DOUBLE_EQ(pay, 210); // added to what was there
}

TEST(PayConfirmation, QuarterDaySteps)
{
    double v = 0;
    QList<double> seen;
    for (int i = 0; i < 6; ++i) {
        v = StepDaysToPayUp(v, 1.0);
        seen << v;
    }
    EXPECT_EQ(seen, (QList<double>{0.25, 0.5, 0.75, 1.0, 1.0, 1.0}));
    EXPECT_DOUBLE_EQ(StepDaysToPayDown(0.25), 0);
    EXPECT_DOUBLE_EQ(StepDaysToPayDown(0.1), 0.1);
    EXPECT_DOUBLE_EQ(CalcTotalCost(100, 10, 20, 5), 125);
}

TEST(PayConfirmation, DaysToPayAboveTheDurationAreRefusedAndKeepTheFigures)
{
    struct Case
    {
        const char *name;
        double daysToPay;
        int refusals;
        double pay, payDeducted, days;
    };
    // Cost 100 over 2 days (50 a day); the absence holds pay 40 and pay deducted 5.
    const Case cases[] = {
        {"within the duration", 1, 0, 50, 50, 1},
        {"the whole duration", 2, 0, 100, 0, 2},
        {"above the duration", 3, 1, 40, 5, 3},
    };
    for (const Case &c : cases) {
        int refusals = 0;
        TAbsConfModel model(QStringLiteral("Sick"), 100, QStringLiteral("2"), c.daysToPay, 40, 5, {}, 0, [&refusals] { ++refusals; });
        EXPECT_EQ(refusals, c.refusals) << c.name;
        EXPECT_DOUBLE_EQ(model.pay(), c.pay) << c.name;
        EXPECT_DOUBLE_EQ(model.payDeducted(), c.payDeducted) << c.name;
        EXPECT_DOUBLE_EQ(model.daysToPay(), c.days) << c.name;
    }
    // Stepping down from above the duration is refused until it is within it.
    int refusals = 0;
    TAbsConfModel model(QStringLiteral("Sick"), 100, QStringLiteral("2"), 2.5, 40, 5, {}, 0, [&refusals] { ++refusals; });
    model.stepDown();
    EXPECT_EQ(refusals, 2);
    EXPECT_DOUBLE_EQ(model.daysToPay(), 2.25);
    EXPECT_DOUBLE_EQ(model.pay(), 40);
    model.stepDown();
    EXPECT_EQ(refusals, 2);
    EXPECT_DOUBLE_EQ(model.daysToPay(), 2);
    EXPECT_DOUBLE_EQ(model.pay(), 100);
    EXPECT_DOUBLE_EQ(model.payDeducted(), 0);
}

// A rule that pays at most 3 days: 11 days to pay, as the confirmation starts, are placed up to
// the 3 (each at 100 a day, the band beyond 10 days not reached); fewer days stay as set.
TEST(PayConfirmation, ThePayableLimitPlacesTheDaysUpToIt)
{
    TAbsConfModel model(QStringLiteral("Sick"), 1100, QStringLiteral("11"), 11, 0, 0, {{10, 365, 50.0}}, 0);
    EXPECT_DOUBLE_EQ(model.daysToPay(), 11);
    model.setPayableLimit(3);
    EXPECT_DOUBLE_EQ(model.daysToPay(), 3);
    EXPECT_DOUBLE_EQ(model.pay(), 300);
    EXPECT_DOUBLE_EQ(model.payDeducted(), 800);
    model.stepUp();
    EXPECT_DOUBLE_EQ(model.daysToPay(), 3);
    EXPECT_TRUE(model.setDaysToPay(2));
    EXPECT_DOUBLE_EQ(model.daysToPay(), 2);
    EXPECT_DOUBLE_EQ(model.pay(), 200);
}

} } // namespace KESTRUM_UNITY_ID

TEST(AbsenceDayRows, HoursModeGivesTheStartDayTheDifference)
{
    DayRowRules rules;
    rules.hoursMode = true;
    rules.hoursPerDay = 7.5;
    const struct
    {
        const char *stated;
        QList<double> expected;
    } cases[] = {
        {"37.5", {7.5, 7.5, 7.5, 7.5, 7.5}},
        {"30", {0, 7.5, 7.5, 7.5, 7.5}},
        {"20", {0, 7.5, 7.5, 7.5, 7.5}}, // never below 0
        {"40", {10, 7.5, 7.5, 7.5, 7.5}},
    };
    for (const auto &c : cases) {
        QList<double> got;
        // Monday 5 to Sunday 11 January 2026: the weekend has no rows.
        for (const DayRow &r : AbsenceDayRows(rules, QDate(2026, 1, 5), QDate(2026, 1, 11), QString::fromLatin1(c.stated)))
            got << r.duration;
        EXPECT_EQ(got, c.expected) << c.stated;
    }
}

