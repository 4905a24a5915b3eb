/*
 * Checks absence allowances, from single roundings and date counts up to the figures shown to a
 * user. The first part calls the calculation functions on plain values, most of them in tables of
 * cases, and then runs the whole allowance calculation on settings and service bands held in
 * memory. The second part stores schemes, bands and absences through small insert helpers and
 * calls the functions that read them back, once per database kind. Scheme definitions go through
 * one connection and staff rows through another, and the scheme id joins the two. Expected
 * messages are read from the recorded dialog boxes.
 */
#include "UnityId.h"
#include "uAbsScheme.h"

#include "ScriptedDialogService.h"
#include "TestSite.h"
#include "uConnections.h"

#include <cmath>

namespace { namespace KESTRUM_UNITY_ID {

// An impossible date such as 30 February gives an invalid QDate, and tests here also use an
// invalid date to mean "no date". A mistyped date therefore shows up as an odd result and not as
// an error.
QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

// ------------------------------------------------------------------------------------------
// Plain calculations

TEST(RoundAllowance, TypesOnTheSpecifiedValues)
{
    struct Case
    {
        int type;
        double at23, at25, at275;
    };
    // Columns are the type, then the results for 2.3, 2.5 and 2.75. Type 0 goes to the nearest
    // whole number, 1 up to a half, 2 up to a whole, 4 down to a whole and 5 down to a half. Type
    // 3 moves an exact half on as well: 2.3 gives 2.5, but 2.5 gives 3. The unknown types 6 and -1
    // give 0.
    const QList<Case> cases{
        {0, 2, 2, 3}, {1, 2.5, 2.5, 3}, {2, 3, 3, 3}, {3, 2.5, 3, 3}, {4, 2, 2, 2}, {5, 2, 2.5, 2.5}, {6, 0, 0, 0}, {-1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(RoundAllowance(c.type, 2.3), c.at23) << "type " << c.type;
        EXPECT_DOUBLE_EQ(RoundAllowance(c.type, 2.5), c.at25) << "type " << c.type;
        EXPECT_DOUBLE_EQ(RoundAllowance(c.type, 2.75), c.at275) << "type " << c.type;
        // This holds for types 6 and -1 too, which turn a fraction into 0, so a whole value must
        // be returned whatever the type is.
        EXPECT_DOUBLE_EQ(RoundAllowance(c.type, 3), 3) << "a whole value stays, type " << c.type;
    }
    EXPECT_DOUBLE_EQ(RoundAllowance(0, 3.5), 4); // halves to the even neighbour
}

TEST(TruncToInt, TakesTheIntegerPartOfTheDecimalText)
{
    // In binary floating point 0.29 * 100 is slightly below 29, and a plain cast to int would give
    // 28. Going through the decimal text gives 29.
    EXPECT_EQ(TruncToInt(0.29 * 100), 29);
    EXPECT_EQ(TruncToInt(1228.9), 1228);
    EXPECT_EQ(TruncToInt(0), 0);
    EXPECT_EQ(TruncToInt(-2.5), -2);
    // A value too large for an int gives 0, not a clipped or wrapped number.
    EXPECT_EQ(TruncToInt(1e20), 0);
}

TEST(ServiceYearAt, CountsAnniversaries)
{
    struct Case
    {
        QDate start, at;
        int expected;
    };
    // The count starts at 1 on the first day of service and is 0 before it or when either date is
    // missing. From 15 March 2020 to 1 January 2026 five anniversaries have passed, so the result
    // is 6.
    const QList<Case> cases{
        {d(2020, 3, 15), d(2020, 3, 14), 0},
        {d(2020, 3, 15), d(2020, 3, 15), 1},
        {d(2020, 3, 15), d(2021, 3, 14), 1},
        {d(2020, 3, 15), d(2021, 3, 15), 2},
        {d(2020, 3, 15), d(2026, 1, 1), 6},
        {d(2020, 2, 29), d(2021, 2, 27), 1},
        {d(2020, 2, 29), d(2021, 2, 28), 2}, // 29 February turns 28 February
        {d(2020, 2, 29), d(2024, 2, 28), 5}, // and stays there in a leap year
        {QDate(), d(2024, 2, 28), 0},
        {d(2020, 3, 15), QDate(), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ServiceYearAt(c.start, c.at), c.expected) << c.start.toString().toStdString() << " at "
                                                            << c.at.toString().toStdString();
}

TEST(SplitServiceYears, SplitsAtTheAnniversaryInsideThePeriod)
{
    const QDate ps = d(2026, 1, 1), pe = d(2026, 12, 31);
    struct Case
    {
        const char *what;
        QDate start, end;
        int year1;
        double share1, share2;
    };
    // Shares are parts of a 365-day year. With service from 2 July 2020, 1 January to 1 July 2026
    // is 182 days in year 6, and 2 July to 31 December is 183 days in year 7. Leaving on 30
    // September cuts the second part to 91 days. Service starting on 15 March 2026 is year 0 with
    // 291 days, the plain difference to 31 December; counting both ends would give 292.
    const QList<Case> cases{
        {"anniversary inside, to the leave-year end", d(2020, 7, 2), pe, 6, 182.0 / 365, 183.0 / 365},
        {"anniversary inside, leaving earlier", d(2020, 7, 2), d(2026, 9, 30), 6, 182.0 / 365, 91.0 / 365},
        {"anniversary after the allowance end", d(2020, 7, 2), d(2026, 5, 31), 6, 151.0 / 365, 0},
        {"service starts inside the period", d(2026, 3, 15), pe, 0, 291.0 / 365, 0},
        {"anniversary on the period start", d(2020, 1, 1), pe, 7, 1, 0},
    };
    for (const Case &c : cases) {
        const ServiceSplit split = SplitServiceYears(c.start, c.end, ps, pe, pe);
        EXPECT_EQ(split.year1, c.year1) << c.what;
        // The second year is the first plus one even when its share is 0, so callers have to look
        // at the share and not at the year.
        EXPECT_EQ(split.year2, c.year1 + 1) << c.what;
        EXPECT_NEAR(split.share1, c.share1, 1e-12) << c.what;
        EXPECT_NEAR(split.share2, c.share2, 1e-12) << c.what;
    }
    // Here the period starts on 31 December and ends on 1 January of the same year. A reversed
    // period must give a share of 0, not a negative one.
    const ServiceSplit empty = SplitServiceYears(d(2020, 1, 1), pe, pe, ps, pe);
    EXPECT_EQ(empty.share1, 0);
}

TEST(FirstMonthCounts, ByMonthlyType)
{
    struct Case
    {
        int type, n;
        bool weekends;
        QDate date;
        bool expected;
    };
    // Type 0 counts the month only when service starts on the 1st. Type 1 needs at least n
    // calendar days left, the start day included: 15 to 31 March is 17, so 17 passes and 18 fails.
    // Type 2 needs n working days, or calendar days when weekends is set: from Monday 16 March
    // that is 12 or 16. An unknown type or a missing date fails even with n at 0.
    const QList<Case> cases{
        {0, 0, false, d(2026, 3, 1), true},
        {0, 0, false, d(2026, 3, 2), false},
        {1, 15, false, d(2026, 3, 15), true}, // 17 days left
        {1, 17, false, d(2026, 3, 15), true},
        {1, 18, false, d(2026, 3, 15), false},
        {1, 20, false, d(2026, 3, 15), false},
        {2, 12, false, d(2026, 3, 16), true}, // 12 working days left
        {2, 13, false, d(2026, 3, 16), false},
        {2, 16, true, d(2026, 3, 16), true},
        {1, 1, false, d(2024, 2, 29), true},  // leap day, one day left
        {7, 0, true, d(2026, 3, 1), false},
        {1, 0, true, QDate(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FirstMonthCounts(c.type, c.n, c.weekends, c.date), c.expected)
            << "type " << c.type << " n " << c.n << " " << c.date.toString().toStdString();
    // Here the count stops at the given end date and not at the end of the month: Monday 16 to
    // Friday 20 March holds 5 working days, so 5 passes and 6 fails.
    EXPECT_TRUE(FirstMonthCountsUntil(2, 5, false, d(2026, 3, 16), d(2026, 3, 20)));
    EXPECT_FALSE(FirstMonthCountsUntil(2, 6, false, d(2026, 3, 16), d(2026, 3, 20)));
}

TEST(MonthsBetween, OneYearOfDifferenceLimitedToTwelve)
{
    // Only the months matter, not the days: 30 November to 1 February gives 3. January 2024 to
    // December 2026 is 35 months apart and gives 12, and a reversed pair gives 0.
    EXPECT_EQ(MonthsBetween(d(2026, 3, 15), d(2026, 12, 31)), 9);
    EXPECT_EQ(MonthsBetween(d(2025, 11, 30), d(2026, 2, 1)), 3);
    EXPECT_EQ(MonthsBetween(d(2024, 1, 1), d(2026, 12, 31)), 12);
    EXPECT_EQ(MonthsBetween(d(2026, 5, 1), d(2026, 3, 1)), 0);
}

TEST(EffectiveDateInPeriod, Candidates)
{
    const QDate ps = d(2026, 1, 1), pe = d(2026, 12, 31);
    // The earlier of the two optional dates wins if it lies in the period, whichever argument
    // carries it. Dates outside the period are ignored, and with none left the period end is used.
    EXPECT_EQ(EffectiveDateInPeriod(ps, pe, QDate(), QDate()), pe);
    EXPECT_EQ(EffectiveDateInPeriod(ps, pe, QDate(), d(2026, 6, 30)), d(2026, 6, 30));
    EXPECT_EQ(EffectiveDateInPeriod(ps, pe, d(2026, 8, 31), d(2026, 6, 30)), d(2026, 6, 30));
    EXPECT_EQ(EffectiveDateInPeriod(ps, pe, d(2026, 4, 30), d(2026, 6, 30)), d(2026, 4, 30));
    EXPECT_EQ(EffectiveDateInPeriod(ps, pe, d(2027, 4, 30), d(2025, 6, 30)), pe);
}

TEST(ProrateToPeriod, ShareOfTheDaysInside)
{
    const QDate ps = d(2026, 3, 1), pe = d(2026, 3, 31);
    // The last argument is the amount for the whole absence, and the result is the part that falls
    // inside by calendar days. 1 February to 30 April is 89 days with 31 in March, so 89 becomes
    // 31. An absence that ends before it starts gives 0.
    EXPECT_DOUBLE_EQ(ProrateToPeriod(ps, pe, d(2026, 3, 1), d(2026, 3, 3), 3), 3);
    EXPECT_DOUBLE_EQ(ProrateToPeriod(ps, pe, d(2026, 2, 27), d(2026, 3, 1), 3), 1);
    EXPECT_DOUBLE_EQ(ProrateToPeriod(ps, pe, d(2026, 3, 31), d(2026, 4, 1), 2), 1);
    EXPECT_DOUBLE_EQ(ProrateToPeriod(ps, pe, d(2026, 2, 1), d(2026, 4, 30), 89), 31);
    EXPECT_DOUBLE_EQ(ProrateToPeriod(ps, pe, d(2026, 4, 1), d(2026, 4, 2), 2), 0);
    EXPECT_DOUBLE_EQ(ProrateToPeriod(ps, pe, d(2026, 3, 5), d(2026, 3, 4), 2), 0);
}

// The allowance calculation over plain settings.
class SchemeAllowance : public ::testing::Test
{
protected:
    // Gives staff member E1 the calendar year 2026 as both period and leave year. Working time and
    // the two end dates keep their defaults, so a test sets only what it is about.
    SchemeAllowanceInput input(const QDate &join)
    {
        SchemeAllowanceInput in;
        in.staffNo = QStringLiteral("E1");
        in.periodStart = d(2026, 1, 1);
        in.periodEnd = d(2026, 12, 31);
        in.leaveYearEnd = d(2026, 12, 31);
        in.joinDate = join;
        return in;
    }
    AbsenceSchemeSettings scheme;
    // Each band is first service year, last service year and allowance, with both years included.
    // GoogleTest builds a new fixture for each test, so changes to the bands or the scheme don't
    // carry over to the next one.
    QList<ServiceBand> bands{{1, 2, 20}, {3, 5, 25}, {6, 99, 30}};
};

TEST_F(SchemeAllowance, FirstYearByMonthsServed)
{
    scheme.monthlyType = 1;
    scheme.monthConsidered = 15;
    scheme.allowancePerMonth = 2;
    SchemeAllowanceResult r = CalcSchemeAllowance(input(d(2026, 3, 15)), scheme, bands);
    // March has 17 days left from the 15th, which meets the minimum of 15. That makes 9 months to
    // December plus March itself, 10 x 2 = 20. With a minimum of 20 below, March drops out and 9 x
    // 2 = 18 remains.
    EXPECT_DOUBLE_EQ(r.allowance, 20);
    EXPECT_TRUE(r.trace.contains(QStringLiteral("Number of months:10")));
    EXPECT_TRUE(r.trace.contains(QStringLiteral("First year allowance(months):20.00")));

    scheme.monthConsidered = 20;
    r = CalcSchemeAllowance(input(d(2026, 3, 15)), scheme, bands);
    EXPECT_DOUBLE_EQ(r.allowance, 18);
}

TEST_F(SchemeAllowance, TraceLinesInOrder)
{
    scheme.monthlyType = 0;
    scheme.allowancePerMonth = 2;
    scheme.rounding = true;
    scheme.roundingType = 1;
    SchemeAllowanceInput in = input(d(2026, 3, 1));
    in.wte = 0.55;
    const SchemeAllowanceResult r = CalcSchemeAllowance(in, scheme, bands);
    // The whole list is compared, so a change in wording, spacing, date format or order fails
    // here. The share 0.84 is 305 / 365 for 1 March to 31 December. The rounding line appears
    // twice before the working time is applied, and 20 x 0.55 then gives 11.
    EXPECT_EQ(r.trace, (QStringList{
                           QStringLiteral("Scheme Effective date:01/03/2026"),
                           QStringLiteral("End of allowance date:31/12/2026"),
                           QStringLiteral("Service length:1"),
                           QStringLiteral("Service length 1:0 0.84"),
                           QStringLiteral("Service length 2:1 0.00"),
                           QStringLiteral("First Year of service"),
                           QStringLiteral("Number of months:10"),
                           QStringLiteral("First year allowance(months):20.00"),
                           QStringLiteral("After rounding:20.00"),
                           QStringLiteral("After rounding:20.00"),
                           QStringLiteral("WTE: 0.55"),
                           QStringLiteral("New Allowance : 11.00"),
                           QStringLiteral("New Allowance(after rounding): 11.00"),
                       }));
    EXPECT_NEAR(r.allowance, 11, 1e-9);
}

TEST_F(SchemeAllowance, LaterYearsTakeTheBandReachedAtTheEnd)
{
    // The third year of service starts on 1 June 2026: the band holding 3 applies in full.
    EXPECT_DOUBLE_EQ(CalcSchemeAllowance(input(d(2024, 6, 1)), scheme, bands).allowance, 25);
    // The first-year rule switched off: the band of year 1.
    scheme.noFirstYearRule = true;
    scheme.allowancePerMonth = 2;
    EXPECT_DOUBLE_EQ(CalcSchemeAllowance(input(d(2026, 3, 15)), scheme, bands).allowance, 20);
}

TEST_F(SchemeAllowance, WholeTimeEquivalent)
{
    SchemeAllowanceInput in = input(d(2020, 1, 1));
    in.wte = 0.5;
    // By the end of 2026 service is in its seventh year, so the band from year 6 gives 30 and half
    // time makes it 15. A variable scheme leaves out the working-time factor, and a factor of 0
    // counts as not set instead of wiping out the allowance.
    EXPECT_DOUBLE_EQ(CalcSchemeAllowance(in, scheme, bands).allowance, 15);
    scheme.variable = true;
    EXPECT_DOUBLE_EQ(CalcSchemeAllowance(in, scheme, bands).allowance, 30);
    scheme.variable = false;
    in.wte = 0;
    EXPECT_DOUBLE_EQ(CalcSchemeAllowance(in, scheme, bands).allowance, 30);
}

TEST_F(SchemeAllowance, RoundingOrTruncation)
{
    bands = {{1, 99, 12.289}};
    SchemeAllowanceInput in = input(d(2020, 1, 1));
    // With rounding off, the result is cut to two decimals and not rounded, so 12.289 gives 12.28
    // and not 12.29.
    EXPECT_DOUBLE_EQ(CalcSchemeAllowance(in, scheme, bands).allowance, 12.28);
    scheme.rounding = true;
    scheme.roundingType = 0;
    EXPECT_DOUBLE_EQ(CalcSchemeAllowance(in, scheme, bands).allowance, 12);
    bands = {{1, 99, 21}};
    in.wte = 0.5;
    EXPECT_DOUBLE_EQ(CalcSchemeAllowance(in, scheme, bands).allowance, 10); // 10.5, halves to even
}

TEST_F(SchemeAllowance, LeavingDateInsideThePeriodEndsTheAllowance)
{
    SchemeAllowanceInput in = input(d(2020, 1, 1));
    in.leavingDate = d(2026, 9, 30);
    in.contractEndDate = d(2026, 6, 30);
    const SchemeAllowanceResult r = CalcSchemeAllowance(in, scheme, bands);
    // The leaving date is used although the contract ends earlier, unlike EffectiveDateInPeriod,
    // where the earlier date wins. The contract end counts only once the leaving date is cleared.
    EXPECT_TRUE(r.trace.contains(QStringLiteral("End of allowance date:30/09/2026")));
    in.leavingDate = QDate();
    EXPECT_TRUE(CalcSchemeAllowance(in, scheme, bands).trace.contains(QStringLiteral("End of allowance date:30/06/2026")));
}

TEST_F(SchemeAllowance, FirstYearInProportionToTimeServed)
{
    scheme.perMonthServed = true;
    // Joined inside the period: the days served weighed with the band of year 0, which the
    // scheme must have besides the band of year 1.
    const struct
    {
        const char *name;
        QList<ServiceBand> bands;
        bool missing;
        double allowance;
    } joinedInside[] = {
        {"bands for years 0 and 1", {{0, 0, 12}, {1, 2, 20}, {3, 99, 25}}, false, TruncToInt(12.0 * 291 / 365 * 100) / 100.0},
        {"one band from year 0", {{0, 2, 20}, {3, 99, 25}}, false, TruncToInt(20.0 * 291 / 365 * 100) / 100.0},
        {"no band for year 0", {{1, 2, 20}, {3, 99, 25}}, true, 0},
        {"no band for year 1", {{0, 0, 12}, {3, 99, 25}}, true, 0},
    };
    for (const auto &c : joinedInside) {
        const SchemeAllowanceResult r = CalcSchemeAllowance(input(d(2026, 3, 15)), scheme, c.bands);
        EXPECT_EQ(r.bandMissing, c.missing) << c.name;
        EXPECT_DOUBLE_EQ(r.allowance, c.allowance) << c.name;
    }
    // Joined last year and leaving before the first anniversary: still the first year.
    bands = {{1, 1, 10}, {2, 99, 20}};
    SchemeAllowanceInput in = input(d(2025, 7, 2));
    in.leavingDate = d(2026, 5, 31);
    EXPECT_DOUBLE_EQ(CalcSchemeAllowance(in, scheme, bands).allowance, 4.13); // 10 x 151 / 365, truncated
    // Past the anniversary at the end: the band of the second year in full.
    EXPECT_DOUBLE_EQ(CalcSchemeAllowance(input(d(2025, 7, 2)), scheme, bands).allowance, 20);
}

TEST_F(SchemeAllowance, MissingBandGivesZeroAndStillTraces)
{
    bands = {{1, 2, 20}};
    const SchemeAllowanceResult r = CalcSchemeAllowance(input(d(2020, 1, 1)), scheme, bands);
    // Service is in year 7 and the only band ends at year 2. The flag tells this 0 apart from an
    // allowance that really is 0.
    EXPECT_TRUE(r.bandMissing);
    EXPECT_DOUBLE_EQ(r.allowance, 0);
    EXPECT_EQ(r.trace.last(), QStringLiteral("New Allowance : 0.00"));
    bands = {{1, 9, 20}, {5, 99, 25}}; // ambiguous
    // Year 7 lies in both 1 to 9 and 5 to 99. Two matching bands are treated like none, so bands
    // must not overlap.
    EXPECT_TRUE(CalcSchemeAllowance(input(d(2020, 1, 1)), scheme, bands).bandMissing);
}

// ------------------------------------------------------------------------------------------
// Against a database

class uAbsSchemeDb : public testsupport::DriverSiteTest
{
protected:
    // Names the tables by database. The ones the insert helpers below write to are all in this
    // list.
    testsupport::SiteOptions siteOptions() const override
    {
        return {.registered = {{QStringLiteral("Vezoza-VU"),
                                {QStringLiteral("Params"), QStringLiteral("tCmpASch"), QStringLiteral("tCmpAAll"), QStringLiteral("tCmpAValues")}},
                               {QStringLiteral("Global-Prod"), {QStringLiteral("messages")}},
                               {QStringLiteral("Employee"), {QStringLiteral("Absence"), QStringLiteral("AbsSchemes")}}}};
    }
    void TearDown() override
    {
        // The recalculator is held outside the fixture and outlives a test. One test installs a
        // lambda that refers to its own local list, so it must be cleared before a later test
        // could call it.
        SetSchemeAllowanceRecalculator({});
        DriverSiteTest::TearDown();
    }
    void addScheme(int id, const QString &name, const QString &rolling = QStringLiteral("FALSE"))
    {
        // Flags are stored as text. IALLPERMTHSERVED, the number set here, differs only in its
        // first letter from LALLPERMTHSERVED, the flag for allowance in proportion to time served,
        // which a later test switches on itself.
        vezoza().execute(QStringLiteral("INSERT INTO tCmpASch (ISCHEMEID, ASCHEME, LROUNDING, LINCLUDEEXCEPTIONS, lrolling,"
                                        " IMONTHLYTYPE, IALLPERMTHSERVED) VALUES (:id, :name, 'FALSE', 'FALSE', :rolling, 0, 2)"),
                         {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("rolling"), rolling}});
    }
    void addBand(int scheme, int key, int from, int to, double allowance)
    {
        vezoza().execute(QStringLiteral("INSERT INTO tCmpAAll (ISchemeID, IKEY, ISERVICEFROM, ISERVICETO, IALLOWANCE)"
                                        " VALUES (:s, :k, :f, :t, :a)"),
                         {{QStringLiteral("s"), scheme}, {QStringLiteral("k"), key}, {QStringLiteral("f"), from},
                          {QStringLiteral("t"), to}, {QStringLiteral("a"), allowance}});
    }
    void addValue(int scheme, int key, const QString &value, const QString &allow)
    {
        // The last column is text and is read without regard to case: the tests store True, TRUE
        // and true for a category that counts.
        vezoza().execute(QStringLiteral("INSERT INTO tCmpAValues (ISchemeID, IKEY, Avalue, aAllow) VALUES (:s, :k, :v, :a)"),
                         {{QStringLiteral("s"), scheme}, {QStringLiteral("k"), key}, {QStringLiteral("v"), value},
                          {QStringLiteral("a"), allow}});
    }
    void addAbsence(int key, const QString &category, const QDate &start, const QDate &end, double days,
                    const QString &staffNo = QStringLiteral("E1"))
    {
        // NDays and DaysLost receive the same number, so these tests can't tell which of the two a
        // sum was read from. Hours are set at 8 a day.
        employee().execute(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, ACategory, StartDate, EndDate, NDays, NHours,"
                                          " DaysLost) VALUES (:s, :k, :c, :st, :en, :d, :h, :d)"),
                           {{QStringLiteral("s"), staffNo}, {QStringLiteral("k"), key}, {QStringLiteral("c"), category},
                            {QStringLiteral("st"), start}, {QStringLiteral("en"), end}, {QStringLiteral("d"), days},
                            {QStringLiteral("h"), days * 8}});
    }
    void addMembership(int key, int scheme, const QString &name, const QString &staffNo = QStringLiteral("E1"))
    {
        // The five figures all differ, so a swapped column shows up in the summary test, which
        // expects exactly these values.
        employee().execute(QStringLiteral("INSERT INTO AbsSchemes (staffno, ikey, ischemeid, aname, nextra, nCF, nAllowance,"
                                          " ntaken, nremaining) VALUES (:s, :k, :id, :n, 1, 2.5, 10, 3, 9.5)"),
                           {{QStringLiteral("s"), staffNo}, {QStringLiteral("k"), key}, {QStringLiteral("id"), scheme},
                            {QStringLiteral("n"), name}});
    }
};

TEST_P(uAbsSchemeDb, AllowanceFromTheStoredScheme)
{
    addScheme(1, QStringLiteral("Sick"));
    addBand(1, 1, 1, 2, 20);
    addBand(1, 2, 3, 99, 25);
    QStringList trace;
    // Service from 1 May 2020 is in year 7 at the end of 2026, which the band from year 3 covers
    // with 25. A service start of 1 May 2025 makes it year 2 and gives 20.
    EXPECT_DOUBLE_EQ(CalcAbsenceSchemeAllowance(QStringLiteral("E1"), 1, 1, d(2026, 1, 1), d(2026, 12, 31), QDate(),
                                                d(2020, 5, 1), QDate(), QDate(), &trace),
                     25);
    EXPECT_EQ(trace.first(), QStringLiteral("Scheme Effective date:01/05/2020"));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    // The service start wins over the join date.
    EXPECT_DOUBLE_EQ(CalcAbsenceSchemeAllowance(QStringLiteral("E1"), 1, 1, d(2026, 1, 1), d(2026, 12, 31), d(2025, 5, 1),
                                                d(2020, 5, 1), QDate(), QDate()),
                     20);
    EXPECT_DOUBLE_EQ(SchemeAllowanceForService(1, 3), 25);
    EXPECT_EQ(SchemeIdByName(QStringLiteral("Sick")), QStringLiteral("1"));
    // An unknown name gives an empty string, and the apostrophe must not break the SQL statement.
    EXPECT_EQ(SchemeIdByName(QStringLiteral("O'Brien's")), QString());
}

TEST_P(uAbsSchemeDb, MissingSchemeOrBandIsReportedAndGivesZero)
{
    EXPECT_DOUBLE_EQ(CalcAbsenceSchemeAllowance(QStringLiteral("E7"), 4, 1, d(2026, 1, 1), d(2026, 12, 31), QDate(),
                                                d(2020, 5, 1), QDate(), QDate()),
                     0);
    // Boxes pile up over the whole test, so the expected size grows from step to step. ASSERT
    // stops the test here because calling last() on an empty list isn't allowed.
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().last().text, QStringLiteral("The Scheme does not exist for StaffNo : E7"));
    EXPECT_EQ(dialogs->boxes().last().caption, QStringLiteral("Kestrum"));

    addScheme(1, QStringLiteral("Sick"));
    addBand(1, 1, 1, 2, 20);
    EXPECT_DOUBLE_EQ(CalcAbsenceSchemeAllowance(QStringLiteral("E1"), 1, 1, d(2026, 1, 1), d(2026, 12, 31), QDate(),
                                                d(2020, 5, 1), QDate(), QDate()),
                     0);
    ASSERT_EQ(dialogs->boxes().size(), 2);
    EXPECT_TRUE(dialogs->boxes().last().text.endsWith(QStringLiteral("No single allowance band matches this service year.")))
        << dialogs->boxes().last().text.toStdString();
    // The direct lookup throws when no band fits, while the full calculation above shows a message
    // and returns 0.
    EXPECT_THROW(SchemeAllowanceForService(1, 3), DbError);

    // In proportion to the time served, service that starts inside the period needs the band
    // of year 0.
    vezoza().execute(QStringLiteral("UPDATE tCmpASch SET LALLPERMTHSERVED = 'TRUE' WHERE ISCHEMEID = 1"));
    EXPECT_DOUBLE_EQ(CalcAbsenceSchemeAllowance(QStringLiteral("E1"), 1, 1, d(2026, 1, 1), d(2026, 12, 31), QDate(),
                                                d(2026, 3, 15), QDate(), QDate()),
                     0);
    ASSERT_EQ(dialogs->boxes().size(), 3);
    EXPECT_TRUE(dialogs->boxes().last().text.endsWith(QStringLiteral("No single allowance band matches this service year.")));
    addBand(1, 2, 0, 0, 12);
    // With a band for year 0 stored the same call succeeds with 9.56, and the number of boxes
    // stays at 3.
    EXPECT_DOUBLE_EQ(CalcAbsenceSchemeAllowance(QStringLiteral("E1"), 1, 1, d(2026, 1, 1), d(2026, 12, 31), QDate(),
                                                d(2026, 3, 15), QDate(), QDate()),
                     TruncToInt(12.0 * 291 / 365 * 100) / 100.0);
    EXPECT_EQ(dialogs->boxes().size(), 3);
}

TEST_P(uAbsSchemeDb, SumAbsenceInPeriodCountsTheSchemesValuesProrated)
{
    addScheme(1, QStringLiteral("Sick"));
    addValue(1, 1, QStringLiteral("Sick"), QStringLiteral("True"));
    addValue(1, 2, QStringLiteral("O'Brien leave"), QStringLiteral("TRUE"));
    addValue(1, 3, QStringLiteral("Holiday"), QStringLiteral("False"));
    addScheme(2, QStringLiteral("Everything"));
    addAbsence(1, QStringLiteral("Sick"), d(2026, 3, 2), d(2026, 3, 3), 2);
    addAbsence(2, QStringLiteral("SICK"), d(2026, 2, 27), d(2026, 3, 1), 3);       // one day of three inside
    addAbsence(3, QStringLiteral("o'brien LEAVE"), d(2026, 3, 31), d(2026, 4, 1), 2); // half inside
    addAbsence(4, QStringLiteral("Holiday"), d(2026, 3, 10), d(2026, 3, 10), 1);
    addAbsence(5, QStringLiteral("Sick"), d(2026, 4, 2), d(2026, 4, 2), 1);           // outside
    addAbsence(6, QStringLiteral("Sick"), d(2026, 3, 10), d(2026, 3, 10), 5, QStringLiteral("E2"));
    const QString emp = QStringLiteral("Employee");
    const QDate ps = d(2026, 3, 1), pe = d(2026, 3, 31);
    // Scheme 1 counts 2 days in full, 1 of the 3 that began in February and 1 of the 2 that run
    // into April, which makes 4. The holiday is not allowed, and the last row belongs to E2.
    EXPECT_DOUBLE_EQ(SumAbsenceInPeriod(QStringLiteral("E1"), emp, QStringLiteral("ACategory"), QStringLiteral("Ndays"), 1, ps, pe), 4);
    EXPECT_DOUBLE_EQ(SumAbsenceInPeriod(QStringLiteral("E1"), emp, QStringLiteral("acategory"), QStringLiteral("NHours"), 1, ps, pe), 32);
    // Scheme 2 has no category values stored, and that means no filter: the holiday is added and
    // the sum is 5. An empty category column gives the same.
    EXPECT_DOUBLE_EQ(SumAbsenceInPeriod(QStringLiteral("E1"), emp, QStringLiteral("ACategory"), QStringLiteral("Ndays"), 2, ps, pe), 5);
    EXPECT_DOUBLE_EQ(SumAbsenceInPeriod(QStringLiteral("E1"), emp, QString(), QStringLiteral("Ndays"), 2, ps, pe), 5);
    EXPECT_DOUBLE_EQ(SumAbsenceInPeriod(QStringLiteral("E1"), emp, QStringLiteral("ACategory"), QStringLiteral("Ndays"), 1, pe, ps), 0);
    // Column names can't be bound as SQL parameters, so anything that isn't a plain known column
    // has to be refused with DbError.
    EXPECT_THROW(SumAbsenceInPeriod(QStringLiteral("E1"), emp, QStringLiteral("ACategory) or (1=1"), QStringLiteral("Ndays"), 1, ps, pe),
                 DbError);
    EXPECT_THROW(SumAbsenceInPeriod(QStringLiteral("E1"), emp, QStringLiteral("ACategory"), QStringLiteral("nosuch"), 1, ps, pe), DbError);

    const SqlStatement sql = AbsenceOverlapSql(QStringLiteral("E1"), QStringLiteral("ACategory"), 1, ps, pe);
    // Categories are bound as parameters, so the apostrophe needs no escaping. They come in order
    // of their text and not of their key, and the holiday, which isn't allowed, gets no parameter.
    EXPECT_EQ(sql.params.value(QStringLiteral("value0")).toString(), QStringLiteral("O'Brien leave"));
    EXPECT_EQ(sql.params.value(QStringLiteral("value1")).toString(), QStringLiteral("Sick"));
    EXPECT_FALSE(sql.params.contains(QStringLiteral("value2")));
}

TEST_P(uAbsSchemeDb, RecalcEmployeeSchemesSkipsRollingAndUnknownSchemes)
{
    addScheme(1, QStringLiteral("Sick"));
    addScheme(2, QStringLiteral("Rolling"), QStringLiteral("true"));
    addScheme(3, QStringLiteral("Special"));
    addMembership(1, 3, QStringLiteral("Special"));
    addMembership(2, 2, QStringLiteral("Rolling"));
    addMembership(3, 9, QStringLiteral("Gone"));
    addMembership(4, 1, QStringLiteral("Sick"));
    addMembership(5, 1, QStringLiteral("Sick"), QStringLiteral("E2"));
    // With no recalculator installed the call throws instead of silently leaving the allowances as
    // they are.
    EXPECT_THROW(RecalcEmployeeSchemes(QStringLiteral("E1")), DbError);
    QStringList calls;
    SetSchemeAllowanceRecalculator([&calls](const QString &staffNo, int id) { calls << staffNo + QString::number(id); });
    // The order follows the membership key, not the scheme id, so scheme 3 comes before 1. Scheme
    // 2 is rolling and scheme 9 doesn't exist; both are passed over without an error. "E13" below
    // is staff member E1 with scheme 3.
    EXPECT_EQ(RecalcEmployeeSchemes(QStringLiteral("E1")), (QList<int>{3, 1}));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("E13"), QStringLiteral("E11")}));
    EXPECT_TRUE(RecalcEmployeeSchemes(QStringLiteral("nobody")).isEmpty());
}

TEST_P(uAbsSchemeDb, SummaryShowsTheSchemeCountingTheCategory)
{
    addScheme(1, QStringLiteral("Sick"));
    addValue(1, 1, QStringLiteral("Sick"), QStringLiteral("TRUE"));
    addScheme(2, QStringLiteral("Sick too"));
    addValue(2, 1, QStringLiteral("sick"), QStringLiteral("true"));
    addMembership(1, 2, QStringLiteral("Sick too"));

    EXPECT_FALSE(ShowSchemeSummary(QStringLiteral("Sick"), QStringLiteral("E1"), true).showSummary);
    // Both schemes count this category, but E1 belongs only to the second, so that one is shown.
    // The category matches without regard to case.
    const SchemeSummary s = ShowSchemeSummary(QStringLiteral("SICK"), QStringLiteral("E1"), false);
    EXPECT_TRUE(s.showSummary);
    EXPECT_EQ(s.captions, (QStringList{QStringLiteral("Scheme"), QStringLiteral("Leave Carried Forward"),
                                       QStringLiteral("Leave Allowance"), QStringLiteral("Leave Taken"),
                                       QStringLiteral("Leave remaining"), QStringLiteral("Extra Days")}));
    EXPECT_EQ(s.values, (QStringList{QStringLiteral("Sick too"), QStringLiteral("2.5"), QStringLiteral("10"), QStringLiteral("3"),
                                     QStringLiteral("9.5"), QStringLiteral("1")}));
}

TEST_P(uAbsSchemeDb, SummaryWithoutSchemeShowsDaysLostSince)
{
    // A fixed time keeps the result independent of the day the test runs. Six months before 31
    // August is 28 February, as QDate moves to the last day of a shorter month.
    const QDateTime now(d(2026, 8, 31), QTime(10, 0));
    addAbsence(1, QStringLiteral("Flu"), d(2026, 8, 3), d(2026, 8, 4), 1.5);    // last 6 months
    addAbsence(2, QStringLiteral("flu"), d(2026, 1, 5), d(2026, 1, 6), 2);      // this year
    addAbsence(3, QStringLiteral("Flu"), d(2025, 9, 1), d(2025, 9, 1), 1);      // last 12 months
    addAbsence(4, QStringLiteral("Flu"), d(2023, 12, 1), d(2023, 12, 1), 4);    // last 4 years
    addAbsence(5, QStringLiteral("Other"), d(2026, 8, 3), d(2026, 8, 3), 7);
    addAbsence(6, QStringLiteral("Flu"), d(2026, 2, 28), d(2026, 2, 28), 0.25); // on the 6-month boundary
    const SchemeSummary s = ShowSchemeSummary(QStringLiteral("Flu"), QStringLiteral("E1"), false, now);
    EXPECT_TRUE(s.showSummary);
    EXPECT_EQ(s.captions, (QStringList{QStringLiteral("Type"), QStringLiteral("Since start of year"), QStringLiteral("Last year"),
                                       QStringLiteral("last 2 years"), QStringLiteral("Last 4 years"),
                                       QStringLiteral("Last 6 months")}));
    // Since the start of the year: 1.5 + 2 + 0.25 = 3.75. Twelve months add the day in September
    // 2025, 4.75; two years add nothing more; four years add the 4 days of 2023, 8.75. Six months
    // take 1.5 + 0.25 = 1.75, so the boundary day itself counts.
    EXPECT_EQ(s.values, (QStringList{QStringLiteral("Flu"), QStringLiteral("3.75"), QStringLiteral("4.75"), QStringLiteral("4.75"),
                                     QStringLiteral("8.75"), QStringLiteral("1.75")}));
    EXPECT_EQ(AbsenceDaysSince(QStringLiteral("FLU"), QStringLiteral("E1"), d(2026, 2, 28)), QStringLiteral("1.75"));
    EXPECT_EQ(AbsenceDaysSince(QStringLiteral("none"), QStringLiteral("E1"), d(2000, 1, 1)), QStringLiteral("0"));
}

// GoogleTest runs the TEST_P cases only through this line, once for each kind in the vector.
// KindName supplies the suffix that tells the runs apart in the test names.
INSTANTIATE_TEST_SUITE_P(Drivers, uAbsSchemeDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
