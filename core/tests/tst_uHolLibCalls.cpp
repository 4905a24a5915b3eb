/*
 * Checks pay per period, the hourly and overtime rates derived from it, and the allowance and cost
 * figures taken from an automation library. The pay tests first point the global folder at ini
 * files of their own, because the rules are read from there. The library tests run on every driver
 * against two small tables, and replace the library by an object that logs its calls or by a
 * factory that fails. The fixed results of that object tell a library answer from a locally worked
 * out one.
 */
#include "UnityId.h"
#include "uHolLibCalls.h"

#include "Automation.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "TestEnv.h"
#include "uPayFigures.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// A global folder with the given pay period files.
void useGlobalFolder(const QByteArray &payper, const QByteArray &periods)
{
    const QString folder = testenv::newDir(QStringLiteral("global"));
    IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), folder);
    // Empty content means that the file is not written, which is how a test asks for the behaviour
    // without it.
    if (!payper.isEmpty())
        testenv::writeFile(folder + QStringLiteral("/PAYPER.INI"), payper);
    if (!periods.isEmpty())
        testenv::writeFile(folder + QStringLiteral("/payperiods.ini"), periods);
}

// A stand-in library object recording the names set on it.
class FakeAbsence : public AutomationObject
{
public:
    QStringList *log;
    // The log belongs to the test and must outlive this object, since every handler writes through
    // the pointer.
    explicit FakeAbsence(QStringList *l) : log(l)
    {
        // The lambda copies the name pointer, as the loop variable is gone by the time a setter
        // runs. The names are literals, so the pointer stays valid.
        for (const char *name : {"IniFile", "Product", "Database", "StaffNo", "Duration", "Units", "SchEffDate", "JoinDate",
                                 "LeaveDate", "ContEndDate"})
            members().setter(QLatin1String(name), [this, name](const QVariant &v) { log->append(QLatin1String(name) + QLatin1Char('=') + v.toString()); });
        members()
            .method("OpenDatabase", [this] { log->append(QStringLiteral("Open")); })
            .method("CloseDatabase", [this] { log->append(QStringLiteral("Close")); })
            .method("CalcAllowance", 8, [this](QVariantList &a) { log->append(QStringLiteral("Calc wte=") + a[5].toString()); })
            .getter("Allowance", [] { return 21.5; })
            .getter("Cost", [] { return 42.0; });
    }
};

TEST(PayPerPeriod, DefaultsRulesAndUnknownPeriods)
{
    useGlobalFolder({}, "[Monthly]\nSalaryFig=12\nSalary=Divided\nSalaryrounded=1\n[4 Weekly]\nSalaryFig=0\nSalary=divided\n");
    // No rule is given for this period, so the built-in one applies: 26000 / 26 = 1000.
    EXPECT_FLOAT_EQ(PayPerPeriod(QStringLiteral("Salary"), QStringLiteral("2 Weekly"), 26000, 0), 1000);
    // The rule divides by 12 and rounds to pennies. The tolerance is narrow enough to refuse the
    // unrounded 2166.6667.
    EXPECT_NEAR(PayPerPeriod(QStringLiteral("Salary"), QStringLiteral("Monthly"), 26000, 0), 2166.67, 1e-3);
    // A figure of 0 gives no pay instead of a division by zero.
    EXPECT_FLOAT_EQ(PayPerPeriod(QStringLiteral("Salary"), QStringLiteral("4 Weekly"), 26000, 0), 0);
    EXPECT_FLOAT_EQ(PayPerPeriod(QStringLiteral("Daily"), QStringLiteral("Monthly"), 100, 0), 0); // the Monthly rule has no Daily figure
    EXPECT_FLOAT_EQ(PayPerPeriod(QStringLiteral("Hourly"), QStringLiteral("Weekly"), 10, 40), 400);
    EXPECT_FLOAT_EQ(PayPerPeriod(QStringLiteral("Salary"), QStringLiteral("Yearly"), 26000, 0), 0);
    // The precise form does not follow the Monthly rule that made the same input 0 above: 100 *
    // 260 / 12 = 2166.667.
    EXPECT_NEAR(PayPerPeriodPrecise(QStringLiteral("Daily"), QStringLiteral("Monthly"), 100, 0), 2166.667, 1e-3);
    EXPECT_EQ(PayPerPeriodPrecise(QStringLiteral("Salary"), QStringLiteral("Yearly"), 26000, 0), 0);
    EXPECT_EQ(HourlyRateFromPay(QStringLiteral("Salary"), QStringLiteral("Yearly"), 26000, 40), 0);
    // 20800 over 52 weeks is 400, and over 40 hours 10. With no hours, as in the next check, the
    // rate is 0.
    EXPECT_DOUBLE_EQ(HourlyRateFromPay(QStringLiteral("Salary"), QStringLiteral("Weekly"), 20800, 40), 10);
    EXPECT_DOUBLE_EQ(HourlyRateFromPay(QStringLiteral("Daily"), QStringLiteral("Weekly"), 80, 0), 0);
}

TEST(PayPerPeriod, DailyMonthlyWithoutRules)
{
    useGlobalFolder("[PayPeriods]\nWeekly=52\n", {});
    // Without any rule for the month, a daily rate counts 20 times. This differs from the precise
    // figure of 2166.667 for the same pay.
    EXPECT_FLOAT_EQ(PayPerPeriod(QStringLiteral("Daily"), QStringLiteral("Monthly"), 100, 0), 2000);
}

TEST(PayFigures, StandardBasesDeriveTheRatesAndASitesOwnTypeIsLeftToItsRules)
{
    useGlobalFolder("[PayPeriods]\nWeekly=52\n", {});
    struct Case
    {
        const char *basis;
        const char *period;
        double pay;
        double hours;
        double hourly;
        double monthly; // < 0: the pay per period of the rules
    };
    // A shift's pay is divided by its hours, 300 / 8 = 37.5, and is itself the monthly figure. An
    // empty basis is accepted and gives zeros throughout.
    const Case cases[] = {
        {"Salary", "Weekly", 20800, 40, 10, -1}, {"Hourly", "Weekly", 10, 40, 10, -1}, {"Shift", "Weekly", 300, 8, 37.5, 300},
        {"Daily", "Monthly", 100, 0, 0, -1}, // no hours: no rate rather than an error
        {"", "Monthly", 100, 40, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.basis);
        const QString basis = QLatin1String(c.basis);
        const QString period = QLatin1String(c.period);
        for (const bool precise : {false, true}) {
            const std::optional<PayFigures> f = StandardPayFigures(basis, period, c.pay, c.hours, precise);
            // The value is read through the optional right after this, so the test may not go on
            // without one.
            ASSERT_TRUE(f.has_value());
            EXPECT_DOUBLE_EQ(f->hourlyRate, c.hourly);
            EXPECT_DOUBLE_EQ(f->timeHalf, c.hourly * 1.5);
            EXPECT_DOUBLE_EQ(f->doubleTime, c.hourly * 2);
            // The expected pay comes from the very functions the figures should agree with. The
            // single precision result is widened to double, which changes nothing in its value.
            const double rules = basis.isEmpty() ? 0
                                 : precise        ? PayPerPeriodPrecise(basis, period, c.pay, c.hours)
                                                  : double(PayPerPeriod(basis, period, c.pay, c.hours));
            EXPECT_DOUBLE_EQ(f->monthlyPay, c.monthly < 0 ? rules : c.monthly);
        }
    }
    // The precise pay per period is not cut to single precision.
    EXPECT_DOUBLE_EQ(StandardPayFigures(QStringLiteral("Salary"), QStringLiteral("Monthly"), 26000, 39, true)->monthlyPay, 26000.0 / 12);
    EXPECT_NE(StandardPayFigures(QStringLiteral("Salary"), QStringLiteral("Monthly"), 26000, 39, false)->monthlyPay, 26000.0 / 12);
    // An unknown basis gives no figures at all, unlike an empty one, so the caller can tell that
    // it has to apply its own rules.
    EXPECT_FALSE(StandardPayFigures(QStringLiteral("Commission"), QStringLiteral("Monthly"), 100, 40, true).has_value());
}

TEST(RoundToDecimals, Halves)
{
    // 0.125 is exact in binary and so a true half. It goes up to 0.13, where rounding to even
    // would give 0.12.
    EXPECT_DOUBLE_EQ(RoundToDecimals(2, 0.125), 0.13);
    EXPECT_DOUBLE_EQ(RoundToDecimals(2, 0.124), 0.12);
}

class HolLibCallsTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        db = dbtest::newDatabase(GetParam());
        db->execute(QStringLiteral("create table master (staffno varchar(20), DSchEffDate timestamp, DateOfJoin timestamp, "
                                   "DateofLeaving timestamp, ContractEndDate timestamp, NWTE numeric(15,2))"));
        db->execute(QStringLiteral("create table PayHist (StaffNo varchar(20), NPay numeric(15,2), PayBasis varchar(50), "
                                   "ContractualHours numeric(15,2), HourlyRate numeric(15,2), FromDate timestamp)"));
        // The other dates stay null, as do the hours and the hourly rate in PayHist, so the
        // library calls have to cope with missing values.
        db->execute(QStringLiteral("insert into master (staffno, DateOfJoin, NWTE) values ('E1', :j, 0.5)"),
                    {{QStringLiteral("j"), QDateTime(QDate(2020, 1, 1), QTime(0, 0))}});
        db->execute(QStringLiteral("insert into PayHist (StaffNo, NPay, PayBasis, FromDate) values ('E1', 26000, 'Salary', :f)"),
                    {{QStringLiteral("f"), QDateTime(QDate(2020, 1, 1), QTime(0, 0))}});
    }
    std::unique_ptr<Database> db;
};

TEST_P(HolLibCallsTest, CostFallsBackToTheLocalRuleWithoutTheLibrary)
{
    // The factory fails as it would for a class that is not registered. The return type is spelled
    // out because a body that only throws would otherwise give void.
    automation::ScopedFactory none(QStringLiteral("Vasselin.koAbsence"), [] () -> AutomationHandle {
        throw AutomationError::standard(AutomationError::Kind::InvalidClassString, QStringLiteral("Vasselin.koAbsence"));
    });
    // The failure does not reach the caller. The cost is worked out from the pay history instead:
    // 26000 over 260 days is 100 a day, times 2.5.
    EXPECT_FLOAT_EQ(CostOfDuration(*db, QStringLiteral("E1"), QDate(2026, 3, 1), QStringLiteral("2.5"), QStringLiteral("Days")), 250);
    EXPECT_FLOAT_EQ(LocalCostOfDuration(QStringLiteral("Weekly"), 500, 40, 12.5f, QStringLiteral("1"), QStringLiteral("Days")), 0);
}

TEST_P(HolLibCallsTest, CallsTheLibraryInTheGivenOrder)
{
    // Declared before the factory so that the log outlives the objects writing to it.
    QStringList log;
    automation::ScopedFactory fake(QStringLiteral("Vasselin.koAbsence"), [&log] { return std::make_shared<FakeAbsence>(&log); });
    EXPECT_FLOAT_EQ(AllowanceFromLibrary(*db, QStringLiteral("E1"), 1, QString(), 0, QDate(2026, 1, 1), QDate(2026, 12, 31)), 21.5f);
    EXPECT_EQ(log.mid(0, 3), (QStringList{QStringLiteral("IniFile=Reraru.Ini"), QStringLiteral("Product=Kestrum"), QStringLiteral("Database=Employee")}));
    // The four entries between are left unchecked. What matters is that the properties are set
    // before the database is opened, and that it is closed after the calculation. The 0.5 is the
    // NWTE of the master row.
    EXPECT_EQ(log.mid(7), (QStringList{QStringLiteral("Open"), QStringLiteral("Calc wte=0.5"), QStringLiteral("Close")}));
    log.clear();
    // 42 is the library's cost; the local rule would have given 100 for one day.
    EXPECT_FLOAT_EQ(CostOfDuration(*db, QStringLiteral("E1"), QDate(2026, 3, 1), QStringLiteral("1"), QStringLiteral("Days")), 42);
    EXPECT_EQ(log.last(), QStringLiteral("Close"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, HolLibCallsTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
