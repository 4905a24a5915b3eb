#include "Clock.h"
#include "UnityId.h"

#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "logfile.h"
#include "uChangeEmail.h"
#include "uConnections.h"
#include "uEmpPay.h"
#include "uGlobPay.h"
#include "uPayScale.h"
#include "uSettings.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

QDateTime at(int y, int m, int d, int h = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

// --- Arithmetic and checks ------------------------------------------------------------------

TEST(PayRules, RaisedAmountsRoundHalvesToEven)
{
    struct Case
    {
        double amount, percent;
        bool rounding;
        double expected;
    } cases[] = {
        {101.25, 2, true, 103},    {101.25, 2, false, 103.275}, {100, 0.5, true, 100}, {300, 0.5, true, 302},
        {0, 5, true, 0},           {1000, 3.5, true, 1035},     {1070, 3.5, true, 1107}, {1070, 3.5, false, 1107.45},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(payscale::RaisedAmount(c.amount, c.percent, c.rounding), c.expected, 1e-9) << c.amount << " " << c.percent;
    EXPECT_EQ(payscale::RoundHalfEven(2.5), 2);
    EXPECT_EQ(payscale::RoundHalfEven(3.5), 4);
    EXPECT_DOUBLE_EQ(globpay::NewPay(globpay::PercentRounded, 1070, 3.5), 1107);
    EXPECT_DOUBLE_EQ(globpay::NewPay(globpay::PercentIncrease, 1000, 3.5), 1035);
    EXPECT_DOUBLE_EQ(globpay::NewPay(globpay::FixedIncrease, 1000, 20), 1020);
}

TEST(PayRules, InputChecksNameTheirMessages)
{
    double p = -1;
    EXPECT_EQ(payscale::CheckPercentage(QStringLiteral(" "), p), 575);
    EXPECT_EQ(payscale::CheckPercentage(QStringLiteral("2,x"), p), 577);
    EXPECT_EQ(payscale::CheckPercentage(QStringLiteral("2.5"), p), 0);
    EXPECT_DOUBLE_EQ(p, 2.5);
    const QDateTime now = wallclock::now();
    EXPECT_EQ(globpay::CheckInput(-1, QStringLiteral("1"), now), 197);
    EXPECT_EQ(globpay::CheckInput(globpay::FixedIncrease, QString(), now), 785);
    EXPECT_EQ(globpay::CheckInput(globpay::PayScales, QString(), now), 0); // no amount box
    EXPECT_EQ(globpay::CheckInput(globpay::NewRecord, QString(), QDateTime()), 199);
    EXPECT_EQ(emppay::SumDailyHours({QStringLiteral("7.5"), QStringLiteral(""), QStringLiteral("2")}), 9.5);
    EXPECT_EQ(emppay::SumDailyHours({QStringLiteral("7.5"), QStringLiteral("x")}), 0);
}

TEST(PayRules, ContractualHoursFollowTheBasis)
{
    EXPECT_DOUBLE_EQ(emppay::ContractualHoursForBasis(QStringLiteral("Daily"), 37.5, 1), 7.5);
    EXPECT_DOUBLE_EQ(emppay::ContractualHoursForBasis(QStringLiteral("Shift"), 40, 1), 8);
    EXPECT_DOUBLE_EQ(emppay::ContractualHoursForBasis(QStringLiteral("Salary"), 39, 1), 39);
    EXPECT_DOUBLE_EQ(emppay::ContractualHoursForBasis(QStringLiteral("Piece"), 39, 12), 12);
}

// --- Against a site ----------------------------------------------------------------------------

class PayRulesSite : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override
    {
        return {.systemDatabases = true, .registered = {{QStringLiteral("Employee"), {}}}, .globalModule = true};
    }
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        SaveCurrentUserName(QStringLiteral("ANNE"));
        log.setLogFileName(testenv::newDir(QStringLiteral("audit")) + QStringLiteral("/20100101.kol"));
        if (setup().scalar(QStringLiteral("select count(*) from SYSNO")).toInt() == 0)
            setup().execute(QStringLiteral("insert into SYSNO (iUnique) values (100)"));
        emppay::EnsurePointLabels(setup());
    }
    static Database &setup() { return RequireSystemDatabase(QStringLiteral("Vezoza-VU")); }
    void master(const QString &staffNo, double pay)
    {
        testsupport::TestSite::insertRow(employee(), QStringLiteral("Master"),
                                         {{QStringLiteral("StaffNo"), staffNo}, {QStringLiteral("Surname"), staffNo}, {QStringLiteral("NPay"), pay}});
    }
    void pay(const QString &staffNo, int key, double amount, const QDateTime &from, const QString &active = QStringLiteral("True"),
             const QVariantMap &more = {})
    {
        QVariantMap row{{QStringLiteral("StaffNo"), staffNo},          {QStringLiteral("IKey"), 90000 + key},
                        {QStringLiteral("NPay"), amount},              {QStringLiteral("FromDate"), from},
                        {QStringLiteral("LActive"), active},           {QStringLiteral("PayBasis"), QStringLiteral("Salary")},
                        {QStringLiteral("PayPeriod"), QStringLiteral("Monthly")}, {QStringLiteral("ContractualHours"), 39.0}};
        row.insert(more);
        testsupport::TestSite::insertRow(employee(), QStringLiteral("PayHist"), row);
    }
    void grade(const QString &name, double point3)
    {
        testsupport::TestSite::insertRow(setup(), QStringLiteral("PayScale"),
                                         {{QStringLiteral("Grade"), name}, {QStringLiteral("Point3"), point3}, {QStringLiteral("Point25"), 500.0},
                                          {QStringLiteral("ACurrency"), QStringLiteral("EUR")}, {QStringLiteral("BWeeklyHours"), 37.5}});
    }
    int count(const QString &sql) { return employee().scalar(sql).toInt(); }
    double masterPay(const QString &staffNo)
    {
        return employee().scalar(QStringLiteral("select NPay from Master where StaffNo = :s"), {{QStringLiteral("s"), staffNo}}).toDouble();
    }
    globpay::Options options(int kind, double amount)
    {
        globpay::Options o;
        o.kind = kind;
        o.amount = amount;
        o.date = at(2026, 4, 1);
        o.reason = QStringLiteral("Annual rise");
        return o;
    }
    TLogFile log;
};

TEST_P(PayRulesSite, CopyToMasterTakesTheLatestActiveRecordAndFollowsADelete)
{
    master(QStringLiteral("E1"), 0);
    pay(QStringLiteral("E1"), 1, 1000, at(2024, 1, 1));
    pay(QStringLiteral("E1"), 2, 1100, at(2025, 1, 1));
    pay(QStringLiteral("E1"), 3, 1300, at(2030, 1, 1), QStringLiteral("False")); // future, not yet current
    ASSERT_TRUE(emppay::CopyPayToMaster(employee(), log, QStringLiteral("E1")));
    EXPECT_DOUBLE_EQ(masterPay(QStringLiteral("E1")), 1100);
    EXPECT_EQ(employee().scalar(QStringLiteral("select PayBasis from Master")).toString(), QStringLiteral("Salary"));

    // A chosen record goes over at once (a future record confirmed on save).
    emppay::CopyPayToMaster(employee(), log, QStringLiteral("E1"), 90003);
    EXPECT_DOUBLE_EQ(masterPay(QStringLiteral("E1")), 1300);

    // Deleting the current record promotes the next active one.
    employee().execute(QStringLiteral("delete from PayHist where IKey = 90002"));
    emppay::CopyPayToMaster(employee(), log, QStringLiteral("E1"));
    EXPECT_DOUBLE_EQ(masterPay(QStringLiteral("E1")), 1000);

    employee().execute(QStringLiteral("delete from PayHist"));
    emppay::CopyPayToMaster(employee(), log, QStringLiteral("E1"));
    EXPECT_DOUBLE_EQ(masterPay(QStringLiteral("E1")), 0);
    EXPECT_EQ(employee().scalar(QStringLiteral("select PayBasis from Master")).toString(), QString());
}

TEST_P(PayRulesSite, EarlierRecordOfTodayWithATimeIsFound)
{
    const QDate today = wallclock::today();
    pay(QStringLiteral("E1"), 1, 1000, QDateTime(today, QTime(15, 30)), QStringLiteral("True"),
        {{QStringLiteral("NMON"), 8.0}, {QStringLiteral("NFRI"), 7.0}});
    pay(QStringLiteral("E1"), 2, 1000, QDateTime(today.addDays(1), QTime(0, 0)), QStringLiteral("True"), {{QStringLiteral("NMON"), 1.0}});
    const auto hours = emppay::EarlierWeekdayHours(employee(), QStringLiteral("E1"), 39, today);
    ASSERT_TRUE(hours.has_value());
    EXPECT_DOUBLE_EQ(hours->at(0).toDouble(), 8.0);
    EXPECT_DOUBLE_EQ(hours->at(4).toDouble(), 7.0);
    EXPECT_FALSE(emppay::EarlierWeekdayHours(employee(), QStringLiteral("E1"), 40, today).has_value());
}

TEST_P(PayRulesSite, GradeAndPointGiveThePay)
{
    grade(QStringLiteral("G1"), 2500);
    const auto p = emppay::GradePointPay(setup(), QStringLiteral("G1"), QStringLiteral("Point 3"));
    ASSERT_TRUE(p.has_value());
    EXPECT_DOUBLE_EQ(p->amount, 2500);
    EXPECT_EQ(p->currency, QStringLiteral("EUR"));
    EXPECT_FALSE(emppay::GradePointPay(setup(), QStringLiteral("G1"), QString()).has_value());
    EXPECT_FALSE(emppay::GradePointPay(setup(), QStringLiteral("NONE"), QStringLiteral("Point 3")).has_value());
    EXPECT_DOUBLE_EQ(emppay::GradeWeeklyHours(setup(), QStringLiteral("G1")).value_or(0), 37.5);
    EXPECT_EQ(emppay::PointCaptions().size(), 25);
}

TEST_P(PayRulesSite, WizardRaisesPointsOneToTwentyFourOfTheChosenGrades)
{
    grade(QStringLiteral("A"), 101.25);
    grade(QStringLiteral("B"), 300);
    const auto point = [this](const char *g, int n) {
        return setup().scalar(QStringLiteral("select Point%1 from PayScale where Grade = :g").arg(n), {{QStringLiteral("g"), QLatin1String(g)}}).toDouble();
    };
    TLogFile log;
    log.setLogFileName(testenv::newDir(QStringLiteral("audit")) + QStringLiteral("/scales.kol"));
    // An empty list raises nothing; an unknown grade is passed over.
    EXPECT_TRUE(payscale::RaiseScales(setup(), log, payscale::Scope::Listed, QString(), {}, 2, true).isEmpty());
    EXPECT_EQ(payscale::RaiseScales(setup(), log, payscale::Scope::Listed, QString(), {QStringLiteral("b"), QStringLiteral("Z")}, 0.5, true),
              QStringList{QStringLiteral("B")});
    EXPECT_DOUBLE_EQ(point("B", 3), 302);
    // The raised grade leaves its audit line: each point with its old and its new amount.
    const QStringList lines = ReadAuditFile(log.LogFileName());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().contains(QStringLiteral(",frmScaleWizard,PayScale,Grade,B,B,"))) << lines.first().toStdString();
    EXPECT_TRUE(lines.first().contains(QStringLiteral(",Point3,300,302,"))) << lines.first().toStdString();
    EXPECT_DOUBLE_EQ(point("A", 3), 101.25);
    QStringList seen;
    payscale::RaiseScales(setup(), log, payscale::Scope::All, QString(), {}, 2, true, [&](const QString &g, int, int) { seen << g; });
    EXPECT_EQ(seen.size(), 2);
    EXPECT_DOUBLE_EQ(point("A", 3), 103);
    EXPECT_DOUBLE_EQ(point("A", 25), 500); // points 25-30 are never raised
    EXPECT_DOUBLE_EQ(point("A", 1), 0);
}

TEST_P(PayRulesSite, GlobalUpdateWritesEveryKindInOneRun)
{
    grade(QStringLiteral("G1"), 2500);
    for (const char *s : {"E1", "E2", "E3", "E4"})
        master(QLatin1String(s), 1);
    pay(QStringLiteral("E1"), 1, 1000, at(2024, 1, 1));
    // The newest record, although future-dated and inactive, is the base.
    pay(QStringLiteral("E2"), 2, 900, at(2024, 1, 1));
    pay(QStringLiteral("E2"), 3, 1070, at(2027, 1, 1), QStringLiteral("False"));
    pay(QStringLiteral("E3"), 4, 500, at(2024, 1, 1), QStringLiteral("True"), {{QStringLiteral("AGrade"), QStringLiteral("G1")}});
    // E4 has no pay record: passed over.
    const QStringList staff{QStringLiteral("e1"), QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("E4")};
    globpay::Outcome out = globpay::Run(employee(), setup(), log, staff, options(globpay::PercentRounded, 3.5));
    EXPECT_TRUE(out.error.isEmpty()) << out.error.toStdString();
    EXPECT_EQ(out.updated, 3);
    EXPECT_DOUBLE_EQ(masterPay(QStringLiteral("E1")), 1035);
    EXPECT_DOUBLE_EQ(masterPay(QStringLiteral("E2")), 1107);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PayHist where AReason = 'Annual rise' and upper(LActive) = 'TRUE'")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(distinct IKey) from PayHist")), 7);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TLock")), 0);
    EXPECT_EQ(ReadAuditFile(log.LogFileName()).size(), 6);

    // Kind 3: E3 has a grade but no point (nothing written, nothing said); with a point, the scale's pay.
    out = globpay::Run(employee(), setup(), log, staff, options(globpay::PayScales, 0));
    EXPECT_EQ(out.updated, 0);
    EXPECT_TRUE(out.skipped.isEmpty());
    employee().execute(QStringLiteral("update PayHist set APoint = 'Point 3' where StaffNo = 'E3'"));
    employee().execute(QStringLiteral("update PayHist set AGrade = 'GONE', APoint = 'Point 3' where StaffNo = 'E1'"));
    out = globpay::Run(employee(), setup(), log, staff, options(globpay::PayScales, 0));
    EXPECT_EQ(out.updated, 1);
    ASSERT_EQ(out.skipped.size(), 1);
    EXPECT_TRUE(out.skipped.first().contains(QStringLiteral("e1")));
    EXPECT_DOUBLE_EQ(masterPay(QStringLiteral("E3")), 2500);

    out = globpay::Run(employee(), setup(), log, {QStringLiteral("E2")}, options(globpay::FixedIncrease, 10));
    EXPECT_DOUBLE_EQ(masterPay(QStringLiteral("E2")), 1080); // still on the newest (future) record
}

TEST_P(PayRulesSite, GlobalUpdatePassesOverLockedEmployeesAndFailsWhole)
{
    master(QStringLiteral("E1"), 1000);
    master(QStringLiteral("E2"), 2000);
    pay(QStringLiteral("E1"), 1, 1000, at(2024, 1, 1));
    pay(QStringLiteral("E2"), 2, 2000, at(2024, 1, 1));
    testsupport::TestSite::insertRow(employee(), QStringLiteral("TLock"),
                                     {{QStringLiteral("ALockID"), QStringLiteral("frmEmpPay")}, {QStringLiteral("ALockRecord"), QStringLiteral("E2")},
                                      {QStringLiteral("ALockUser"), QStringLiteral("BOB")}, {QStringLiteral("ALockCopy"), QStringLiteral("elsewhere/1/boot/1")}});
    // Made to fail at the last write: nothing stays, not even our lock or an audit line.
    globpay::Options failing = options(globpay::PercentIncrease, 10);
    failing.beforeCommit = [] { throw DbError(QStringLiteral("disk full")); };
    globpay::Outcome out = globpay::Run(employee(), setup(), log, {QStringLiteral("E1"), QStringLiteral("E2")}, failing);
    EXPECT_EQ(out.error, QStringLiteral("disk full"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from PayHist")), 2);
    EXPECT_DOUBLE_EQ(masterPay(QStringLiteral("E1")), 1000);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TLock")), 1);
    EXPECT_TRUE(log.Lines().isEmpty());

    out = globpay::Run(employee(), setup(), log, {QStringLiteral("E1"), QStringLiteral("E2")}, options(globpay::PercentIncrease, 10));
    EXPECT_EQ(out.updated, 1);
    ASSERT_EQ(out.skipped.size(), 1);
    EXPECT_TRUE(out.skipped.first().endsWith(QStringLiteral(" BOB")));
    EXPECT_DOUBLE_EQ(masterPay(QStringLiteral("E1")), 1100);
    EXPECT_DOUBLE_EQ(masterPay(QStringLiteral("E2")), 2000);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TLock")), 1);
}

// The pay page's change e-mail of an added record follows each committed update, one per
// employee written; a run rolled back mails nothing.
TEST_P(PayRulesSite, GlobalUpdateMailsEachEmployeeAfterTheCommit)
{
    const QString emails = GetCentralGlobalDirectory() + QStringLiteral("Emails/");
    ASSERT_TRUE(QDir().mkpath(emails));
    IniFile(emails + QStringLiteral("qryEmpPay.Insert.ini")).writeString(QStringLiteral("email"), QStringLiteral("subject"), QStringLiteral("Pay"));
    IniFile(emails + QStringLiteral("qryEmpPay.Insert.ini")).writeString(QStringLiteral("email"), QStringLiteral("0"), QStringLiteral("hr@example.org"));
    QFile txt(emails + QStringLiteral("qryEmpPay.Insert.txt"));
    ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
    txt.write("%master.Surname% %NPay% %AReason%");
    txt.close();
    Database &central = RequireSystemDatabase(QStringLiteral("CentralGlobal"));
    auto bodies = [&central] {
        QStringList out;
        if (!central.tableExists(QStringLiteral("EmailDetails")))
            return out;
        const ResultSet rows = central.select(QStringLiteral("SELECT aBody FROM EmailDetails ORDER BY ikey"));
        for (int i = 0; i < rows.rows.size(); ++i)
            out << rows.value(i, QStringLiteral("aBody")).toString().trimmed();
        return out;
    };
    master(QStringLiteral("E1"), 1000);
    master(QStringLiteral("E2"), 2000);
    pay(QStringLiteral("E1"), 1, 1000, at(2024, 1, 1));
    pay(QStringLiteral("E2"), 2, 2000, at(2024, 1, 1));
    const QStringList staff{QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")};

    globpay::Options failing = options(globpay::FixedIncrease, 10);
    failing.beforeCommit = [] { throw DbError(QStringLiteral("disk full")); };
    EXPECT_FALSE(globpay::Run(employee(), setup(), log, staff, failing).error.isEmpty());
    EXPECT_TRUE(bodies().isEmpty());

    const globpay::Outcome out = globpay::Run(employee(), setup(), log, staff, options(globpay::FixedIncrease, 10));
    EXPECT_TRUE(out.mailError.isEmpty()) << out.mailError.toStdString();
    EXPECT_EQ(bodies(), (QStringList{QStringLiteral("E1 1010 Annual rise"), QStringLiteral("E2 2010 Annual rise")}));

    // Kind 4: the typed record, mailed for every employee it was added to.
    globpay::CopyRecordToAll(employee(), log, {QStringLiteral("E1"), QStringLiteral("E2")},
                             {{QStringLiteral("NPay"), 3000}, {QStringLiteral("AReason"), QStringLiteral("New")}}, QStringLiteral("ANNE"));
    EXPECT_EQ(bodies().mid(2), (QStringList{QStringLiteral("E1 3000 New"), QStringLiteral("E2 3000 New")}));
}

INSTANTIATE_TEST_SUITE_P(Drivers, PayRulesSite, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
