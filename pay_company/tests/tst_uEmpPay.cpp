/*
 * Tests the pay rules in two layers: plain functions without a database, then the same rules and
 * the global pay update against a site with employee and setup databases. The site tests seed
 * Master, PayHist and PayScale rows, call an operation, and read back the tables, the locks and
 * the audit file. A global run reads the newest record per employee, plans the new ones, writes
 * history and master under locks, and commits; audit lines and mails appear only for a committed
 * run. Several tests stop it at one of these points and expect no trace. User name and log are set
 * before each site test, since locks and audit lines depend on them.
 */
#include "Clock.h"
#include "UnityId.h"

#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "IniFile.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "logfile.h"
#include "uChangeEmail.h"
#include "uConnections.h"
#include "uEmpPay.h"
#include "uGlobPay.h"
#include "uMessages.h"
#include "uPayFormula.h"
#include "uPayScale.h"
#include "uSettings.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <iterator>
#include <tuple>

namespace { namespace KESTRUM_UNITY_ID {

// Builds midnight unless an hour is given. That matters where a new record is looked up again by a
// FromDate equal to the date passed in, as the staff number test does.
QDateTime at(int y, int m, int d, int h = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

// --- Arithmetic and checks ------------------------------------------------------------------

TEST(PayRules, RaisedAmountsRoundHalvesToEven)
{
    // The exact halves separate this rule from ordinary rounding: 100 raised by 0.5 percent is
    // 100.5 and goes down to 100, while 300 gives 301.5 and goes up to 302, in both cases to the
    // even neighbour. 1070 at 3.5 percent is 1107.45, kept as it is without rounding and 1107 with
    // it.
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
    // The kinds read the amount differently: two as a percentage, with or without rounding to
    // whole units, and the fixed kind as a sum added to the pay, 1000 + 20.
    EXPECT_DOUBLE_EQ(globpay::NewPay(globpay::PercentRounded, 1070, 3.5), 1107);
    EXPECT_DOUBLE_EQ(globpay::NewPay(globpay::PercentIncrease, 1000, 3.5), 1035);
    EXPECT_DOUBLE_EQ(globpay::NewPay(globpay::FixedIncrease, 1000, 20), 1020);
}

TEST(PayRules, InputChecksNameTheirMessages)
{
    double p = -1;
    // The checks return a message number, with 0 for accepted input. A blank percentage and one
    // that is not a number have different messages.
    EXPECT_EQ(payscale::CheckPercentage(QStringLiteral(" "), p), 575);
    EXPECT_EQ(payscale::CheckPercentage(QStringLiteral("2,x"), p), 577);
    EXPECT_EQ(payscale::CheckPercentage(QStringLiteral("2.5"), p), 0);
    EXPECT_DOUBLE_EQ(p, 2.5);
    const QDateTime now = wallclock::now();
    EXPECT_EQ(globpay::CheckInput(-1, QStringLiteral("1"), now), 197);
    EXPECT_EQ(globpay::CheckInput(globpay::FixedIncrease, QString(), now), 785);
    EXPECT_EQ(globpay::CheckInput(globpay::PayScales, QString(), now), 0); // no amount box
    EXPECT_EQ(globpay::CheckInput(globpay::NewRecord, QString(), QDateTime()), 199);
    // An empty day counts as nothing: 7.5 + 0 + 2 = 9.5. One entry that is not a number makes the
    // whole sum 0 instead of a partial 7.5.
    EXPECT_EQ(emppay::SumDailyHours({QStringLiteral("7.5"), QStringLiteral(""), QStringLiteral("2")}), 9.5);
    EXPECT_EQ(emppay::SumDailyHours({QStringLiteral("7.5"), QStringLiteral("x")}), 0);
}

// The closing words of a run: how many records, and each kind of employee left out with why;
// a long list is cut to its first twenty names.
TEST(PayRules, TheGlobalUpdateSaysWhatItMadeAndWhomItLeftOut)
{
    // 23 names are three past the limit, so the text has to end in "N20 and 3 more" while the
    // count in front stays 23.
    QStringList many;
    for (int i = 1; i <= 23; ++i)
        many << QStringLiteral("N%1").arg(i);
    globpay::Outcome cancelled;
    cancelled.cancelled = true;
    globpay::Outcome all;
    all.updated = 1;
    globpay::Outcome mixed;
    mixed.updated = 2;
    // Three lists are filled at once to pin their order in the text: no pay record, no grade or
    // point, then the skipped lines taken over word for word.
    mixed.withoutPayRecord = many;
    mixed.withoutGradeOrPoint = {QStringLiteral("G1")};
    mixed.skipped = {QStringLiteral("The pay of employee E9 was not updated: the record is in use by BOB")};
    const struct
    {
        globpay::Outcome outcome;
        QString text;
    } cases[] = {
        {cancelled, QStringLiteral("The global pay update was cancelled before it was saved: no pay record was added or changed.")},
        {all, QStringLiteral("The global pay update added 1 new pay record. No chosen employee was left out.")},
        {mixed, QStringLiteral("The global pay update added 2 new pay records.\n\nLeft out:\n"
                               "23 without a pay record to raise (N1, N2, N3, N4, N5, N6, N7, N8, N9, N10, N11, N12, N13, N14, N15, N16, N17, "
                               "N18, N19, N20 and 3 more): add their first record on their own Pay Details.\n"
                               "1 whose newest pay record has no grade or no point on scale (G1): the pay scales give them no pay.\n"
                               "The pay of employee E9 was not updated: the record is in use by BOB")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(globpay::ClosingText(c.outcome), c.text);
}

TEST(PayRules, ContractualHoursFollowTheBasis)
{
    // Daily and Shift divide the weekly hours by five: 37.5 / 5 = 7.5 and 40 / 5 = 8. Salary keeps
    // the weekly figure. Piece returns the last argument, 12, and disregards the 39.
    EXPECT_DOUBLE_EQ(emppay::ContractualHoursForBasis(QStringLiteral("Daily"), 37.5, 1), 7.5);
    EXPECT_DOUBLE_EQ(emppay::ContractualHoursForBasis(QStringLiteral("Shift"), 40, 1), 8);
    EXPECT_DOUBLE_EQ(emppay::ContractualHoursForBasis(QStringLiteral("Salary"), 39, 1), 39);
    EXPECT_DOUBLE_EQ(emppay::ContractualHoursForBasis(QStringLiteral("Piece"), 39, 12), 12);
}

// --- Against a site ----------------------------------------------------------------------------

class PayRulesSite : public testsupport::DriverSiteTest
{
protected:
    // Asks for what the tests reach: the system databases behind RequireSystemDatabase, a
    // registered Employee database and the global module.
    testsupport::SiteOptions siteOptions() const override
    {
        return {.systemDatabases = true, .registered = {{QStringLiteral("Employee"), {}}}, .globalModule = true};
    }
    void SetUp() override
    {
        // The base has to build the site first, because the lines after it already open a system
        // database. The user name goes into the run's locks and audit lines, where tests look for
        // ANNE.
        DriverSiteTest::SetUp();
        SaveCurrentUserName(QStringLiteral("ANNE"));
        log.setLogFileName(testenv::newDir(QStringLiteral("audit")) + QStringLiteral("/20100101.kol"));
        emppay::EnsurePointLabels(setup());
    }
    static Database &setup() { return RequireSystemDatabase(QStringLiteral("Vezoza-VU")); }
    // Surname repeats the staff number, which lets the mail test recognise an employee in the
    // message text.
    void master(const QString &staffNo, double pay)
    {
        testsupport::TestSite::insertRow(employee(), QStringLiteral("Master"),
                                         {{QStringLiteral("StaffNo"), staffNo}, {QStringLiteral("Surname"), staffNo}, {QStringLiteral("NPay"), pay}});
    }
    void pay(const QString &staffNo, int key, double amount, const QDateTime &from, const QString &active = QStringLiteral("True"),
             const QVariantMap &more = {})
    {
        // IKey is lifted by 90000 so that seeded rows stay clear of the keys the update hands out,
        // which start at 1 in the mixed-site text. A test that names a seeded record by its key
        // has to add the 90000 as well.
        QVariantMap row{{QStringLiteral("StaffNo"), staffNo},          {QStringLiteral("IKey"), 90000 + key},
                        {QStringLiteral("NPay"), amount},              {QStringLiteral("FromDate"), from},
                        {QStringLiteral("LActive"), active},           {QStringLiteral("PayBasis"), QStringLiteral("Salary")},
                        {QStringLiteral("PayPeriod"), QStringLiteral("Monthly")}, {QStringLiteral("ContractualHours"), 39.0}};
        // Entries in more replace the defaults of the same column, since inserting one QMap into
        // another overwrites equal keys; that is how a test turns a Salary record into an Hourly
        // one.
        row.insert(more);
        testsupport::TestSite::insertRow(employee(), QStringLiteral("PayHist"), row);
    }
    void grade(const QString &name, double point3)
    {
        // Only points 3 and 25 get a value. The others are left unset, and the scale wizard test
        // reads Point1 as 0 for that reason.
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
    // Record 2 wins with 1100: record 3 is later but inactive, record 1 is active but older.
    ASSERT_TRUE(emppay::CopyPayToMaster(employee(), log, QStringLiteral("E1")));
    EXPECT_DOUBLE_EQ(masterPay(QStringLiteral("E1")), 1100);
    // The audit names the pay page and the master row.
    const QStringList audit = ReadAuditFile(log.LogFileName());
    ASSERT_FALSE(audit.isEmpty());
    EXPECT_TRUE(audit.last().startsWith(QLatin1String("RM,")) && audit.last().contains(QLatin1String(",frmEmpPay,Master,"))) << audit.last().toStdString();
    EXPECT_EQ(employee().scalar(QStringLiteral("select PayBasis from Master")).toString(), QStringLiteral("Salary"));

    // A chosen record goes over at once (a future record confirmed on save).
    emppay::CopyPayToMaster(employee(), log, QStringLiteral("E1"), 90003);
    // 90003 is inactive and lies in the future, yet naming its key bypasses the choice by date and
    // by LActive.
    EXPECT_DOUBLE_EQ(masterPay(QStringLiteral("E1")), 1300);

    // Deleting the current record promotes the next active one.
    employee().execute(QStringLiteral("delete from PayHist where IKey = 90002"));
    // With 90002 gone the choice is between the active 90001 and the inactive 90003, so the pay
    // falls to 1000 although the master held 1300 a moment before.
    emppay::CopyPayToMaster(employee(), log, QStringLiteral("E1"));
    EXPECT_DOUBLE_EQ(masterPay(QStringLiteral("E1")), 1000);

    employee().execute(QStringLiteral("delete from PayHist"));
    // Having no record left is not a no-op: the pay goes to 0 and the basis is emptied, or the
    // master would keep showing a deleted record.
    emppay::CopyPayToMaster(employee(), log, QStringLiteral("E1"));
    EXPECT_DOUBLE_EQ(masterPay(QStringLiteral("E1")), 0);
    EXPECT_EQ(employee().scalar(QStringLiteral("select PayBasis from Master")).toString(), QString());
}

TEST_P(PayRulesSite, EarlierRecordOfTodayWithATimeIsFound)
{
    // Taken once, so that both records and the query use the same day even if the test runs over
    // midnight.
    const QDate today = wallclock::today();
    // 15:30 today is later than today's midnight, so comparing the full timestamp with the bare
    // date would miss this record.
    pay(QStringLiteral("E1"), 1, 1000, QDateTime(today, QTime(15, 30)), QStringLiteral("True"),
        {{QStringLiteral("NMON"), 8.0}, {QStringLiteral("NFRI"), 7.0}});
    // Tomorrow's record has to stay out. Its Monday of 1.0 would replace the 8.0 expected below if
    // the limit were a day too wide.
    pay(QStringLiteral("E1"), 2, 1000, QDateTime(today.addDays(1), QTime(0, 0)), QStringLiteral("True"), {{QStringLiteral("NMON"), 1.0}});
    // 39 matches the ContractualHours that pay() gives its records. The same call with 40 finds
    // none and returns no value, so a weekday split is reused only for equal weekly hours. Index 0
    // is Monday and index 4 is Friday.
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
    // A missing point and an unknown grade both give no value, which a caller can tell apart from
    // a pay of 0.
    EXPECT_FALSE(emppay::GradePointPay(setup(), QStringLiteral("G1"), QString()).has_value());
    EXPECT_FALSE(emppay::GradePointPay(setup(), QStringLiteral("NONE"), QStringLiteral("Point 3")).has_value());
    EXPECT_DOUBLE_EQ(emppay::GradeWeeklyHours(setup(), QStringLiteral("G1")).value_or(0), 37.5);
    EXPECT_EQ(emppay::PointCaptions().size(), 25);
}

TEST_P(PayRulesSite, WizardRaisesPointsOneToTwentyFourOfTheChosenGrades)
{
    // 101.25 and 300 are useful for their raises: 2 percent gives 103.275, rounded to 103, and 0.5
    // percent gives 301.5, rounded to the even 302.
    grade(QStringLiteral("A"), 101.25);
    grade(QStringLiteral("B"), 300);
    // The point number is put into the column name with arg, as a column cannot be a bound
    // parameter; the grade is bound.
    const auto point = [this](const char *g, int n) {
        return setup().scalar(QStringLiteral("select Point%1 from PayScale where Grade = :g").arg(n), {{QStringLiteral("g"), QLatin1String(g)}}).toDouble();
    };
    // This local log hides the fixture's member of the same name, so the single line expected
    // below comes from the calls in this test.
    TLogFile log;
    log.setLogFileName(testenv::newDir(QStringLiteral("audit")) + QStringLiteral("/scales.kol"));
    // An empty list raises nothing; an unknown grade is passed over.
    EXPECT_TRUE(payscale::RaiseScales(setup(), log, payscale::Scope::Listed, QString(), {}, 2, true).isEmpty());
    // The grade is asked for as b and comes back as stored, B. Z is simply missing from the
    // result, with no error.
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
    // E3 has a grade but no point, which does not matter for a percentage run and keeps it out of
    // the first pay scale run.
    pay(QStringLiteral("E3"), 4, 500, at(2024, 1, 1), QStringLiteral("True"), {{QStringLiteral("AGrade"), QStringLiteral("G1")}});
    // E4 has no pay record: passed over, and named.
    const QStringList staff{QStringLiteral("e1"), QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("E4")};
    globpay::Outcome out = globpay::Run(employee(), setup(), log, staff, options(globpay::PercentRounded, 3.5));
    EXPECT_TRUE(out.error.isEmpty()) << out.error.toStdString();
    EXPECT_EQ(out.updated, 3);
    EXPECT_EQ(out.withoutPayRecord, QStringList{QStringLiteral("E4")});
    EXPECT_EQ(globpay::ClosingText(out), QStringLiteral("The global pay update added 3 new pay records.\n\nLeft out:\n"
                                                        "1 without a pay record to raise (E4): add their first record on their own Pay Details."));
    EXPECT_DOUBLE_EQ(masterPay(QStringLiteral("E1")), 1035);
    // 1070 times 1.035 is 1107.45, rounded to 1107. Had the run started from the active 900 of
    // 2024, the result would be 932.
    EXPECT_DOUBLE_EQ(masterPay(QStringLiteral("E2")), 1107);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PayHist where AReason = 'Annual rise' and upper(LActive) = 'TRUE'")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(distinct IKey) from PayHist")), 7);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TLock")), 0);
    // Two lines for each of the three updated employees, one for the added pay record and one for
    // the changed master row.
    EXPECT_EQ(ReadAuditFile(log.LogFileName()).size(), 6);

    // Kind 3: E3 has a grade but no point, the others neither (nothing written, each named
    // with why); with a point, the scale's pay.
    out = globpay::Run(employee(), setup(), log, staff, options(globpay::PayScales, 0));
    // The names come back as they were listed, hence the small e1. Employees without a grade or
    // point have their own list and do not appear in skipped.
    EXPECT_EQ(out.updated, 0);
    EXPECT_TRUE(out.skipped.isEmpty());
    EXPECT_EQ(out.withoutGradeOrPoint, (QStringList{QStringLiteral("e1"), QStringLiteral("E2"), QStringLiteral("E3")}));
    EXPECT_EQ(out.withoutPayRecord, QStringList{QStringLiteral("E4")});
    EXPECT_TRUE(globpay::ClosingText(out).contains(QStringLiteral("3 whose newest pay record has no grade or no point on scale (e1, E2, E3)")))
        << globpay::ClosingText(out).toStdString();
    // Changes both of E3's records, the seeded one and the one the first run added, so whichever
    // is newest now has its point.
    employee().execute(QStringLiteral("update PayHist set APoint = 'Point 3' where StaffNo = 'E3'"));
    // E1 now has a grade and a point, but no PayScale row is called GONE. The lookup itself finds
    // nothing, and that lands in skipped and not in withoutGradeOrPoint.
    employee().execute(QStringLiteral("update PayHist set AGrade = 'GONE', APoint = 'Point 3' where StaffNo = 'E1'"));
    out = globpay::Run(employee(), setup(), log, staff, options(globpay::PayScales, 0));
    EXPECT_EQ(out.updated, 1);
    ASSERT_EQ(out.skipped.size(), 1);
    EXPECT_TRUE(out.skipped.first().contains(QStringLiteral("e1")));
    EXPECT_DOUBLE_EQ(masterPay(QStringLiteral("E3")), 2500);

    // E2's newest record is still the one dated 2027 with 1070, as the first run's 1107 is dated
    // April 2026. So the result is 1070 + 10 = 1080 and not 1117.
    out = globpay::Run(employee(), setup(), log, {QStringLiteral("E2")}, options(globpay::FixedIncrease, 10));
    EXPECT_DOUBLE_EQ(masterPay(QStringLiteral("E2")), 1080); // still on the newest (future) record
}

TEST_P(PayRulesSite, GlobalUpdatePassesOverLockedEmployeesAndFailsWhole)
{
    master(QStringLiteral("E1"), 1000);
    master(QStringLiteral("E2"), 2000);
    pay(QStringLiteral("E1"), 1, 1000, at(2024, 1, 1));
    pay(QStringLiteral("E2"), 2, 2000, at(2024, 1, 1));
    // The lock row is written by hand as another copy of the program would leave it: the lock name
    // and staff number the run looks for, but another user and another ALockCopy.
    testsupport::TestSite::insertRow(employee(), QStringLiteral("TLock"),
                                     {{QStringLiteral("ALockID"), QStringLiteral("frmEmpPay")}, {QStringLiteral("ALockRecord"), QStringLiteral("E2")},
                                      {QStringLiteral("ALockUser"), QStringLiteral("BOB")}, {QStringLiteral("ALockCopy"), QStringLiteral("elsewhere/1/boot/1")}});
    // Made to fail at the last write: nothing stays, not even our lock or an audit line.
    globpay::Options failing = options(globpay::PercentIncrease, 10);
    // The hook runs after the writes and before the commit, so the rollback has to undo
    // everything. The exception must not leave Run: its text comes back in error.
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

// The newest record is the first by date, newest first, then by key: undated records come
// after every dated one (all undated: the highest key). Staff numbers are found by the key as
// listed, and in any case only where the key finds nothing. Each case is run over a short list
// (bound) and a long one (the table read in one pass); a run given a read taken before another
// run leaves every employee alone.
TEST_P(PayRulesSite, GlobalUpdateRaisesTheNewestRecordWhateverItsDateOrTheCaseOfItsStaffNumber)
{
    // Each case gives the stored and the listed spelling, the records, and the pay the first run
    // must start from. N2 shows that the dated 3000 beats the undated 5000 in spite of its lower
    // key, N3 that key 6 with 1500 beats key 5 on the same date, and M5 that even a record of 2022
    // beats an undated one.
    const struct Case
    {
        const char *stored, *listed;
        QList<std::tuple<int, double, QDateTime>> records; // key, pay, from (null: undated)
        double newest;
    } cases[] = {
        {"N1", "N1", {{1, 1000, QDateTime()}, {2, 2000, QDateTime()}}, 2000},
        {"N2", "N2", {{3, 3000, at(2024, 1, 1)}, {4, 5000, QDateTime()}}, 3000},
        {"N3", "N3", {{5, 1000, at(2024, 1, 1)}, {6, 1500, at(2024, 1, 1)}, {7, 900, at(2023, 1, 1)}}, 1500},
        {"n4", "N4", {{8, 800, at(2024, 1, 1)}}, 800},
        {"M5", "m5", {{9, 1000, QDateTime()}, {10, 700, at(2022, 1, 1)}}, 700},
    };
    QStringList shortList;
    for (const Case &c : cases) {
        master(QLatin1String(c.stored), 1);
        for (const auto &[key, amount, from] : c.records)
            pay(QLatin1String(c.stored), key, amount, from);
        shortList << QLatin1String(c.listed);
    }
    QStringList longList = shortList;
    // 201 further names bring the long list to 206. Having no record puts them in a list other
    // than skipped, which stays empty, and updated is still five.
    for (int i = 1; i <= 201; ++i)
        longList << QStringLiteral("X%1").arg(i); // no pay record: left out
    // Computes the expected pay with the update's own formula, rounded to two decimals. M5, for
    // example, goes from 700 to 770 in the first pass and to 847 in the second.
    const auto raised = [](double pay) { return fieldvalue::roundTo(globpay::NewPay(globpay::PercentIncrease, pay, 10), 2); };
    double expected[std::size(cases)];
    for (size_t i = 0; i < std::size(cases); ++i)
        expected[i] = cases[i].newest;
    // Each pass uses up two months, one for the real run and one for the stale run. The later date
    // makes the added record the newest, so the second pass builds on the pay of the first.
    int month = 4;
    for (const QStringList &staff : {shortList, longList}) {
        SCOPED_TRACE(staff.size());
        globpay::Options o = options(globpay::PercentIncrease, 10);
        o.date = at(2026, month++, 1);
        const globpay::Outcome out = globpay::Run(employee(), setup(), log, staff, o);
        EXPECT_TRUE(out.error.isEmpty()) << out.error.toStdString();
        EXPECT_TRUE(out.skipped.isEmpty()) << out.skipped.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(out.updated, int(std::size(cases)));
        for (size_t i = 0; i < std::size(cases); ++i) {
            expected[i] = raised(expected[i]);
            const QString stored = QLatin1String(cases[i].stored);
            EXPECT_DOUBLE_EQ(masterPay(stored), expected[i]) << cases[i].stored;
            // Looks under the stored spelling: a record filed under the listed N4 instead of n4
            // would not be counted where the database compares by case. Expecting exactly one also
            // rules out a double insert.
            EXPECT_EQ(employee()
                          .scalar(QStringLiteral("select count(*) from PayHist where StaffNo = :s and FromDate = :d"),
                                  {{QStringLiteral("s"), stored}, {QStringLiteral("d"), o.date}})
                          .toInt(),
                      1)
                << cases[i].stored;
        }
        // Read, then another run adds a record for everyone: this run leaves them all alone.
        globpay::Options stale = options(globpay::PercentIncrease, 10);
        stale.date = at(2026, month++, 1);
        // The read is taken now and handed to the run further down, which has to notice that the
        // table has moved on since.
        stale.read = globpay::ReadPay(employee(), staff);
        // An increase of 0 adds a record for each employee without changing the amount, so the pay
        // cannot give the change away.
        globpay::Options other = options(globpay::FixedIncrease, 0);
        other.date = at(2020, 1, 1); // behind the newest: only the count and highest key show it
        EXPECT_EQ(globpay::Run(employee(), setup(), log, staff, other).updated, int(std::size(cases)));
        const globpay::Outcome late = globpay::Run(employee(), setup(), log, staff, stale);
        EXPECT_EQ(late.updated, 0);
        // A single line names the five employees who have records; the X names of the long list
        // are not part of it.
        EXPECT_EQ(late.skipped, QStringList{globpay::ChangedMeanwhileText(shortList)});
        for (size_t i = 0; i < std::size(cases); ++i)
            expected[i] = masterPay(QLatin1String(cases[i].stored)); // the other run's, on the newest
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from TLock")), 0);
}

// Employees kept from the run by other users' locks are named on one line per holder: held
// before the run read them, or taken by another copy after its read (refused to its locks).
TEST_P(PayRulesSite, GlobalUpdateNamesEachLockHolderOnOneLine)
{
    QStringList staff;
    for (int i = 1; i <= 10; ++i) {
        staff << QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0'));
        master(staff.last(), 1000);
        pay(staff.last(), i, 1000, at(2024, 1, 1));
    }
    // Positions count from 1 and include both ends, hence at(i - 1). The user name is also part of
    // ALockCopy, so each holder looks like a separate copy of the program.
    const auto hold = [&](const QString &user, int from, int to) {
        for (int i = from; i <= to; ++i)
            testsupport::TestSite::insertRow(employee(), QStringLiteral("TLock"),
                                             {{QStringLiteral("ALockID"), QStringLiteral("frmEmpPay")}, {QStringLiteral("ALockRecord"), staff.at(i - 1)},
                                              {QStringLiteral("ALockUser"), user}, {QStringLiteral("ALockCopy"), user + QStringLiteral("/1/boot/1")}});
    };
    // BOB holds seven: five are named, the other two are counted, and the total follows in
    // brackets. CAROL's single employee gets neither a count nor brackets.
    const QString bob = MessageHeading(516) + QStringLiteral("The pay of employee E01, E02, E03, E04, E05 and 2 more was not updated: the record "
                                                             "is in use by BOB (7 employees)");
    const QString carol = MessageHeading(516) + QStringLiteral("The pay of employee E08 was not updated: the record is in use by CAROL");
    const struct
    {
        const char *road;
        bool afterRead; // the locks taken once the run has read the employees
    } roads[] = {{"held before the run", false}, {"taken after its read", true}};
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        // Removes the rows of the previous round, which would otherwise already be held when the
        // second round does its read.
        employee().execute(QStringLiteral("delete from TLock"));
        globpay::Options o = options(globpay::PercentIncrease, 0);
        if (road.afterRead)
            o.listed = [&] {
                // listed is called inside Run once the employees have been read, so these locks
                // come too late for the read and must be met when the run takes its own. Capturing
                // by reference holds because Run is called in the same scope.
                hold(QStringLiteral("BOB"), 1, 7);
                hold(QStringLiteral("CAROL"), 8, 8);
            };
        else {
            hold(QStringLiteral("BOB"), 1, 7);
            hold(QStringLiteral("CAROL"), 8, 8);
        }
        const globpay::Outcome out = globpay::Run(employee(), setup(), log, staff, o);
        EXPECT_TRUE(out.error.isEmpty()) << out.error.toStdString();
        EXPECT_EQ(out.updated, 2);
        EXPECT_EQ(out.skipped, (QStringList{bob, carol}));
        EXPECT_EQ(out.lockedByOthers, staff.mid(0, 8));
        // Counts ANNE's rows alone, because the rows of BOB and CAROL are not the run's to remove.
        EXPECT_EQ(count(QStringLiteral("select count(*) from TLock where ALockUser = 'ANNE'")), 0);
        // The closing box stays a few lines long.
        EXPECT_LE(globpay::ClosingText(out).count(QLatin1Char('\n')), 8) << globpay::ClosingText(out).toStdString();
    }
}

// A run cancelled while it plans, while it writes or just before its commit leaves no pay
// record, no master change, no lock and no audit line; the same run then goes through.
TEST_P(PayRulesSite, GlobalUpdateCancelledBeforeItsCommitWritesNothing)
{
    const QStringList staff{QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")};
    for (int i = 0; i < staff.size(); ++i) {
        master(staff.at(i), 1000);
        pay(staff.at(i), i + 1, 1000, at(2024, 1, 1));
    }
    // Asked before each of the three is planned (1-3), before each is written (4-6) and
    // before the commit (7).
    for (const int cancelAt : {1, 3, 5, 7}) {
        SCOPED_TRACE(cancelAt);
        // With three employees, 1 and 3 stop the planning at its first and last, 5 stops the
        // writing with one employee already written, and 7 stops with all three written. The last
        // two need a rollback to pass the checks below.
        int asked = 0;
        globpay::Options o = options(globpay::FixedIncrease, 10);
        // Answers yes exactly once. A run that ignored the answer and asked again would hear no
        // and go on to update, and the checks would fail.
        o.cancelled = [&] { return ++asked == cancelAt; };
        const globpay::Outcome out = globpay::Run(employee(), setup(), log, staff, o);
        EXPECT_TRUE(out.cancelled);
        EXPECT_TRUE(out.error.isEmpty()) << out.error.toStdString();
        EXPECT_EQ(out.updated, 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from PayHist")), 3);
        EXPECT_DOUBLE_EQ(masterPay(QStringLiteral("E2")), 1000);
        EXPECT_EQ(count(QStringLiteral("select count(*) from TLock")), 0);
        // The audit file must not even exist. The earlier rounds of this loop were cancelled too,
        // so nothing can have created it before.
        EXPECT_FALSE(QFile::exists(log.LogFileName()));
    }
    const globpay::Outcome out = globpay::Run(employee(), setup(), log, staff, options(globpay::FixedIncrease, 10));
    EXPECT_FALSE(out.cancelled);
    EXPECT_EQ(out.updated, 3);
    EXPECT_DOUBLE_EQ(masterPay(QStringLiteral("E2")), 1010);
}

// The pay page's change e-mail of an added record follows each committed update, one per
// employee written; a run rolled back mails nothing.
TEST_P(PayRulesSite, GlobalUpdateMailsEachEmployeeAfterTheCommit)
{
    const QString emails = GetCentralGlobalDirectory() + QStringLiteral("Emails/");
    ASSERT_TRUE(QDir().mkpath(emails));
    // The file name joins the query name and the action, so these settings belong to a record
    // added through qryEmpPay. The section gives the subject and, under the number 0, a recipient.
    IniFile(emails + QStringLiteral("qryEmpPay.Insert.ini")).writeString(QStringLiteral("email"), QStringLiteral("subject"), QStringLiteral("Pay"));
    IniFile(emails + QStringLiteral("qryEmpPay.Insert.ini")).writeString(QStringLiteral("email"), QStringLiteral("0"), QStringLiteral("hr@example.org"));
    QFile txt(emails + QStringLiteral("qryEmpPay.Insert.txt"));
    ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
    // The words between percent signs are field names, replaced by values. The prefix master.
    // takes the field from the employee's Master row; the others come from the new pay record.
    txt.write("%master.Surname% %NPay% %AReason%");
    txt.close();
    Database &central = RequireSystemDatabase(QStringLiteral("CentralGlobal"));
    auto bodies = [&central] {
        QStringList out;
        // The table may not exist before a first mail is filed. No table counts as no mail, so the
        // check after the failed run works either way.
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
    // The mails are kept in another database than the pay, so rolling back the pay would not take
    // them back. This holds only if nothing is filed before the commit.
    EXPECT_TRUE(bodies().isEmpty());

    const globpay::Outcome out = globpay::Run(employee(), setup(), log, staff, options(globpay::FixedIncrease, 10));
    EXPECT_TRUE(out.mailError.isEmpty()) << out.mailError.toStdString();
    // Each body shows the new pay and not the old one: 1000 + 10 and 2000 + 10. E3 has no pay
    // record to raise, so there is no third mail.
    EXPECT_EQ(bodies(), (QStringList{QStringLiteral("E1 1010 Annual rise"), QStringLiteral("E2 2010 Annual rise")}));

    // Kind 4: the typed record, mailed for every employee it was added to.
    globpay::CopyRecordToAll(employee(), log, {QStringLiteral("E1"), QStringLiteral("E2")},
                             {{QStringLiteral("NPay"), 3000}, {QStringLiteral("AReason"), QStringLiteral("New")}}, QStringLiteral("ANNE"));
    // mid(2) skips the two mails of the run before. CopyRecordToAll gives both employees the typed
    // 3000, whatever their former pay.
    EXPECT_EQ(bodies().mid(2), (QStringList{QStringLiteral("E1 3000 New"), QStringLiteral("E2 3000 New")}));
}

// What the global pay update writes, row by row and line by line, over a mixed site: pay bases
// with adjusted-pay rules, a record of a locked employee, an employee without a pay record,
// a pay record without a master row, a grade without the point, and three kinds in turn.
// The expected text is what the update wrote when it looked each employee up on its own.
QString cellText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("-");
    // Drivers may hand the same column back as different types; 12 significant digits bring
    // floating point and whole numbers to one spelling, such as 39 for 39.0.
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(v.toDouble(), 'g', 12);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODate);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    default:
        break;
    }
    // The server hands a double column back as text: its last binary digit is not a difference.
    const QString text = v.toString().trimmed();
    // Only a numeric text of more than 15 characters is rewritten: 2673.8299999999999 becomes
    // 2673.83. Shorter texts, and texts that are not numbers, stay as they are.
    bool number = false;
    const double value = text.toDouble(&number);
    return number && text.size() > 15 ? QString::number(value, 'g', 12) : text;
}

TEST_P(PayRulesSite, GlobalUpdateWritesTheSameRowsAndLinesOverAMixedSite)
{
    // The adjusted-pay rules have to be in place before the first run. They account for NAdjPay in
    // the expected text: for E1 on Salary, 32086 times its nWte of 0.8 is 25668.8; for E2 on
    // Hourly, 13 times 37.5 times 52 is 25350, in which its nWte of 0.5 plays no part.
    IniFile adjPay(GetGlobalSystemDirectory() + QStringLiteral("AdjPay.ini"));
    WriteDefaultAdjPaySettings(adjPay);
    grade(QStringLiteral("G1"), 2500);
    for (const char *s : {"E1", "E2", "E3", "E4", "E5", "E7"})
        master(QLatin1String(s), 1);
    employee().execute(QStringLiteral("update Master set nWte = 0.8 where StaffNo = 'E1'"));
    employee().execute(QStringLiteral("update Master set nWte = 0.5 where StaffNo = 'E2'"));
    pay(QStringLiteral("E1"), 1, 30000, at(2024, 1, 1), QStringLiteral("True"),
        {{QStringLiteral("AGrade"), QStringLiteral("G1")}, {QStringLiteral("APoint"), QStringLiteral("Point 3")}, {QStringLiteral("Pension"), 5.0}});
    // This is the newer of E1's two records, so the first run starts here: 31000.5 times 1.035 is
    // 32085.52, rounded to 32086.
    pay(QStringLiteral("E1"), 2, 31000.5, at(2025, 1, 1), QStringLiteral("True"),
        {{QStringLiteral("AGrade"), QStringLiteral("G1")}, {QStringLiteral("APoint"), QStringLiteral("Point 3")}, {QStringLiteral("Pension"), 5.0}});
    pay(QStringLiteral("E2"), 3, 12.37, at(2024, 6, 1), QStringLiteral("True"),
        {{QStringLiteral("PayBasis"), QStringLiteral("Hourly")}, {QStringLiteral("PayPeriod"), QStringLiteral("Weekly")},
         {QStringLiteral("ContractualHours"), 37.5}, {QStringLiteral("AllowOvertime"), QStringLiteral("Yes")}});
    // Point 4 has no value on G1. The percentage and fixed runs do not depend on it; E3 is moved
    // to Point 3 before the pay scale run.
    pay(QStringLiteral("E3"), 4, 151.25, at(2024, 6, 1), QStringLiteral("True"),
        {{QStringLiteral("PayBasis"), QStringLiteral("Daily")}, {QStringLiteral("AGrade"), QStringLiteral("G1")},
         {QStringLiteral("APoint"), QStringLiteral("Point 4")}});
    pay(QStringLiteral("E4"), 5, 800, at(2024, 6, 1), QStringLiteral("True"),
        {{QStringLiteral("PayBasis"), QStringLiteral("Shift")}, {QStringLiteral("ContractualHours"), 8.0}});
    // The history record is still added, so E6 counts as updated and has RI lines in the audit,
    // but no RM line.
    pay(QStringLiteral("E6"), 6, 999.99, at(2024, 6, 1)); // no master row
    pay(QStringLiteral("E7"), 7, 2000, at(2024, 6, 1)); // held by another user
    testsupport::TestSite::insertRow(employee(), QStringLiteral("TLock"),
                                     {{QStringLiteral("ALockID"), QStringLiteral("frmEmpPay")}, {QStringLiteral("ALockRecord"), QStringLiteral("E7")},
                                      {QStringLiteral("ALockUser"), QStringLiteral("BOB")}, {QStringLiteral("ALockCopy"), QStringLiteral("elsewhere/1/boot/1")}});
    // E5 has a master row and no pay record. It shows in none of the run lines, as only skipped is
    // written out, and its master pay stays at 1.
    const QStringList staff{QStringLiteral("e1"), QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("E4"),
                            QStringLiteral("E5"), QStringLiteral("E6"), QStringLiteral("E7")};
    QStringList text;
    // Adds a line with the kind, the count and the error, then the skipped messages. The kind is
    // printed as its number, which is why the last run, PercentIncrease, appears as run 0.
    const auto run = [&](int kind, double amount, const QDateTime &date) {
        globpay::Options o = options(kind, amount);
        o.date = date;
        const globpay::Outcome out = globpay::Run(employee(), setup(), log, staff, o);
        text << QStringLiteral("run %1: %2 updated, error '%3'").arg(kind).arg(out.updated).arg(out.error);
        // Loops over copies because replace changes the string in place. Each carriage return or
        // line feed becomes a slash, which keeps a message on one line of the text.
        for (QString line : out.skipped)
            text << QStringLiteral("  skipped ") + line.replace(QLatin1Char('\r'), QLatin1Char('/')).replace(QLatin1Char('\n'), QLatin1Char('/'));
    };
    // Each run is dated a month after the one before, so its records are the newest when the next
    // run reads. E1 shows the chain: 32086, then 32086 + 10.25 = 32096.25, then the scale's 2500,
    // then 2500 times 1.015 = 2537.5.
    run(globpay::PercentRounded, 3.5, at(2026, 4, 1));
    run(globpay::FixedIncrease, 10.25, at(2026, 5, 1));
    employee().execute(QStringLiteral("update PayHist set APoint = 'Point 3' where StaffNo = 'E3'"));
    // Only E1 and E3 have a grade with a paid point, so two are updated. E7 is not reported as
    // locked this time, as it has no grade and is left out for that reason.
    run(globpay::PayScales, 0, at(2026, 6, 1));
    run(globpay::PercentIncrease, 1.5, at(2026, 7, 1));

    // Every cell goes through cellText, so that both drivers give the same text, one line per row
    // with bars between the columns.
    const auto rows = [&](const QString &sql, const QVariantMap &params = {}) {
        const ResultSet set = employee().select(sql, params);
        for (const QVariantList &row : set.rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << cellText(v);
            text << cells.join(QLatin1Char('|'));
        }
    };
    // The date limit leaves out the seeded records. The rates show where rounding happens: in May
    // E1 has 32096.25 / 52 / 39 = 15.8266, stored as 15.83, but its double time is 31.65, twice
    // the unrounded rate, and not 31.66.
    rows(QStringLiteral("select StaffNo, IKey, NPay, PayBasis, PayPeriod, ContractualHours, AllowOvertime, AGrade, APoint, Pension,"
                        " ACurrency, MonthlyPay, HourlyRate, TimeHalf, DoubleTime, LActive, FromDate, SDay, SMonth, SYear, DayName,"
                        " AReason from PayHist where FromDate >= :d order by IKey"),
         {{QStringLiteral("d"), at(2026, 1, 1)}});
    // E6 does not come up here, as no master row was made for it. E5 and E7 keep their first pay
    // of 1.
    rows(QStringLiteral("select StaffNo, NPay, NAdjPay, PayBasis, PayPeriod, ContractualHours, AllowOvertime, AGrade, Spare4"
                        " from Master order by StaffNo"));
    rows(QStringLiteral("select ALockRecord, ALockUser from TLock order by ALockRecord"));
    // The RM lines differ by kind: the pay scale run lists only NAdjPay and NPay, while the other
    // runs also list grade, basis, period and hours, even where old and new are equal.
    for (QString line : ReadAuditFile(log.LogFileName())) {
        QStringList cells = line.split(QLatin1Char(','));
        cells[1] = cells[2] = QStringLiteral("*"); // the moment of the run
        text << cells.join(QLatin1Char(','));
    }
    // Both drivers keep the new numbers at their declared scale.
    const QString expected = QStringLiteral(R"(
run 1: 5 updated, error ''
  skipped Error 516//The pay of employee E7 was not updated: the record is in use by BOB
run 2: 5 updated, error ''
  skipped Error 516//The pay of employee E7 was not updated: the record is in use by BOB
run 3: 2 updated, error ''
run 0: 5 updated, error ''
  skipped Error 516//The pay of employee E7 was not updated: the record is in use by BOB
E1|1|32086|Salary|Monthly|39|-|G1|Point 3|5|-|2673.83|15.82|23.73|31.64|True|2026-04-01T00:00:00|1|4|2026|Wed|Annual rise
E2|2|13|Hourly|Weekly|37.5|Yes|-|-|-|-|487.5|13|19.5|26|True|2026-04-01T00:00:00|1|4|2026|Wed|Annual rise
E3|3|157|Daily|Monthly|39|-|G1|Point 3|-|-|3140|4.03|6.04|8.05|True|2026-04-01T00:00:00|1|4|2026|Wed|Annual rise
E4|4|828|Shift|Monthly|8|-|-|-|-|-|828|103.5|155.25|207|True|2026-04-01T00:00:00|1|4|2026|Wed|Annual rise
E6|5|1035|Salary|Monthly|39|-|-|-|-|-|86.25|0.51|0.77|1.02|True|2026-04-01T00:00:00|1|4|2026|Wed|Annual rise
E1|6|32096.25|Salary|Monthly|39|-|G1|Point 3|5|-|2674.69|15.83|23.74|31.65|True|2026-05-01T00:00:00|1|5|2026|Fri|Annual rise
E2|7|23.25|Hourly|Weekly|37.5|Yes|-|-|-|-|871.88|23.25|34.88|46.5|True|2026-05-01T00:00:00|1|5|2026|Fri|Annual rise
E3|8|167.25|Daily|Monthly|39|-|G1|Point 3|-|-|3345|4.29|6.43|8.58|True|2026-05-01T00:00:00|1|5|2026|Fri|Annual rise
E4|9|838.25|Shift|Monthly|8|-|-|-|-|-|838.25|104.78|157.17|209.56|True|2026-05-01T00:00:00|1|5|2026|Fri|Annual rise
E6|10|1045.25|Salary|Monthly|39|-|-|-|-|-|87.1|0.52|0.77|1.03|True|2026-05-01T00:00:00|1|5|2026|Fri|Annual rise
E1|11|2500|Salary|Monthly|39|-|G1|Point 3|5|-|208.33|1.23|1.85|2.47|True|2026-06-01T00:00:00|1|6|2026|Mon|Annual rise
E3|12|2500|Daily|Monthly|39|-|G1|Point 3|-|-|50000|64.1|96.15|128.21|True|2026-06-01T00:00:00|1|6|2026|Mon|Annual rise
E1|13|2537.5|Salary|Monthly|39|-|G1|Point 3|5|-|211.46|1.25|1.88|2.5|True|2026-07-01T00:00:00|1|7|2026|Wed|Annual rise
E2|14|23.6|Hourly|Weekly|37.5|Yes|-|-|-|-|885|23.6|35.4|47.2|True|2026-07-01T00:00:00|1|7|2026|Wed|Annual rise
E3|15|2537.5|Daily|Monthly|39|-|G1|Point 3|-|-|50750|65.06|97.6|130.13|True|2026-07-01T00:00:00|1|7|2026|Wed|Annual rise
E4|16|850.82|Shift|Monthly|8|-|-|-|-|-|850.82|106.35|159.53|212.71|True|2026-07-01T00:00:00|1|7|2026|Wed|Annual rise
E6|17|1060.93|Salary|Monthly|39|-|-|-|-|-|88.41|0.52|0.78|1.05|True|2026-07-01T00:00:00|1|7|2026|Wed|Annual rise
E1|2537.5|2030|Salary|Monthly|39|-|G1|5
E2|23.6|46020|Hourly|Weekly|37.5|Yes|-|-
E3|2537.5|16915.6|Daily|Monthly|39|-|G1|-
E4|850.82|44241.6|Shift|Monthly|8|-|-|-
E5|1|-|-|-|-|-|-|-
E7|1|-|-|-|-|-|-|-
E7|BOB
RI,*,*,ANNE,,frmEmpPay,qryEmpPay,ACurrency,,AGrade,G1,AllowOvertime,,APoint,Point 3,AReason,Annual rise,ContractualHours,39,DayName,Wed,DoubleTime,31.64,FromDate,01/04/2026,HourlyRate,15.82,IKey,1,LActive,True,MonthlyPay,2673.83,NPay,32086,PayBasis,Salary,PayPeriod,Monthly,Pension,5,SDay,1,SMonth,4,StaffNo,E1,SYear,2026,TimeHalf,23.73,UserCurr1,,UserCurr2,,UserCurr3,,UserCurr4,,UserCurr5,,UserCurr6,,UserCurr7,,UserText1,,UserText2,,UserText3,
RM,*,*,ANNE,,frmEmpPay,Master,StaffNo,E1,E1,AGrade,,G1,AllowOvertime,,,ContractualHours,,39,NAdjPay,,25668.8,NPay,1,32086,PayBasis,,Salary,PayPeriod,,Monthly,Spare4,,5
RI,*,*,ANNE,,frmEmpPay,qryEmpPay,ACurrency,,AGrade,,AllowOvertime,Yes,APoint,,AReason,Annual rise,ContractualHours,37.5,DayName,Wed,DoubleTime,26,FromDate,01/04/2026,HourlyRate,13,IKey,2,LActive,True,MonthlyPay,487.5,NPay,13,PayBasis,Hourly,PayPeriod,Weekly,Pension,,SDay,1,SMonth,4,StaffNo,E2,SYear,2026,TimeHalf,19.5,UserCurr1,,UserCurr2,,UserCurr3,,UserCurr4,,UserCurr5,,UserCurr6,,UserCurr7,,UserText1,,UserText2,,UserText3,
RM,*,*,ANNE,,frmEmpPay,Master,StaffNo,E2,E2,AGrade,,,AllowOvertime,,Yes,ContractualHours,,37.5,NAdjPay,,25350,NPay,1,13,PayBasis,,Hourly,PayPeriod,,Weekly,Spare4,,
RI,*,*,ANNE,,frmEmpPay,qryEmpPay,ACurrency,,AGrade,G1,AllowOvertime,,APoint,Point 4,AReason,Annual rise,ContractualHours,39,DayName,Wed,DoubleTime,8.05,FromDate,01/04/2026,HourlyRate,4.03,IKey,3,LActive,True,MonthlyPay,3140,NPay,157,PayBasis,Daily,PayPeriod,Monthly,Pension,,SDay,1,SMonth,4,StaffNo,E3,SYear,2026,TimeHalf,6.04,UserCurr1,,UserCurr2,,UserCurr3,,UserCurr4,,UserCurr5,,UserCurr6,,UserCurr7,,UserText1,,UserText2,,UserText3,
RM,*,*,ANNE,,frmEmpPay,Master,StaffNo,E3,E3,AGrade,,G1,AllowOvertime,,,ContractualHours,,39,NAdjPay,,1047.8,NPay,1,157,PayBasis,,Daily,PayPeriod,,Monthly,Spare4,,
RI,*,*,ANNE,,frmEmpPay,qryEmpPay,ACurrency,,AGrade,,AllowOvertime,,APoint,,AReason,Annual rise,ContractualHours,8,DayName,Wed,DoubleTime,207,FromDate,01/04/2026,HourlyRate,103.5,IKey,4,LActive,True,MonthlyPay,828,NPay,828,PayBasis,Shift,PayPeriod,Monthly,Pension,,SDay,1,SMonth,4,StaffNo,E4,SYear,2026,TimeHalf,155.25,UserCurr1,,UserCurr2,,UserCurr3,,UserCurr4,,UserCurr5,,UserCurr6,,UserCurr7,,UserText1,,UserText2,,UserText3,
RM,*,*,ANNE,,frmEmpPay,Master,StaffNo,E4,E4,AGrade,,,AllowOvertime,,,ContractualHours,,8,NAdjPay,,43056,NPay,1,828,PayBasis,,Shift,PayPeriod,,Monthly,Spare4,,
RI,*,*,ANNE,,frmEmpPay,qryEmpPay,ACurrency,,AGrade,,AllowOvertime,,APoint,,AReason,Annual rise,ContractualHours,39,DayName,Wed,DoubleTime,1.02,FromDate,01/04/2026,HourlyRate,0.51,IKey,5,LActive,True,MonthlyPay,86.25,NPay,1035,PayBasis,Salary,PayPeriod,Monthly,Pension,,SDay,1,SMonth,4,StaffNo,E6,SYear,2026,TimeHalf,0.77,UserCurr1,,UserCurr2,,UserCurr3,,UserCurr4,,UserCurr5,,UserCurr6,,UserCurr7,,UserText1,,UserText2,,UserText3,
RI,*,*,ANNE,,frmEmpPay,qryEmpPay,ACurrency,,AGrade,G1,AllowOvertime,,APoint,Point 3,AReason,Annual rise,ContractualHours,39,DayName,Fri,DoubleTime,31.65,FromDate,01/05/2026,HourlyRate,15.83,IKey,6,LActive,True,MonthlyPay,2674.69,NPay,32096.25,PayBasis,Salary,PayPeriod,Monthly,Pension,5,SDay,1,SMonth,5,StaffNo,E1,SYear,2026,TimeHalf,23.74,UserCurr1,,UserCurr2,,UserCurr3,,UserCurr4,,UserCurr5,,UserCurr6,,UserCurr7,,UserText1,,UserText2,,UserText3,
RM,*,*,ANNE,,frmEmpPay,Master,StaffNo,E1,E1,AGrade,G1,G1,AllowOvertime,,,ContractualHours,39,39,NAdjPay,25668.8,25677,NPay,32086,32096.25,PayBasis,Salary,Salary,PayPeriod,Monthly,Monthly,Spare4,5,5
RI,*,*,ANNE,,frmEmpPay,qryEmpPay,ACurrency,,AGrade,,AllowOvertime,Yes,APoint,,AReason,Annual rise,ContractualHours,37.5,DayName,Fri,DoubleTime,46.5,FromDate,01/05/2026,HourlyRate,23.25,IKey,7,LActive,True,MonthlyPay,871.88,NPay,23.25,PayBasis,Hourly,PayPeriod,Weekly,Pension,,SDay,1,SMonth,5,StaffNo,E2,SYear,2026,TimeHalf,34.88,UserCurr1,,UserCurr2,,UserCurr3,,UserCurr4,,UserCurr5,,UserCurr6,,UserCurr7,,UserText1,,UserText2,,UserText3,
RM,*,*,ANNE,,frmEmpPay,Master,StaffNo,E2,E2,AGrade,,,AllowOvertime,Yes,Yes,ContractualHours,37.5,37.5,NAdjPay,25350,45337.5,NPay,13,23.25,PayBasis,Hourly,Hourly,PayPeriod,Weekly,Weekly,Spare4,,
RI,*,*,ANNE,,frmEmpPay,qryEmpPay,ACurrency,,AGrade,G1,AllowOvertime,,APoint,Point 4,AReason,Annual rise,ContractualHours,39,DayName,Fri,DoubleTime,8.58,FromDate,01/05/2026,HourlyRate,4.29,IKey,8,LActive,True,MonthlyPay,3345,NPay,167.25,PayBasis,Daily,PayPeriod,Monthly,Pension,,SDay,1,SMonth,5,StaffNo,E3,SYear,2026,TimeHalf,6.43,UserCurr1,,UserCurr2,,UserCurr3,,UserCurr4,,UserCurr5,,UserCurr6,,UserCurr7,,UserText1,,UserText2,,UserText3,
RM,*,*,ANNE,,frmEmpPay,Master,StaffNo,E3,E3,AGrade,G1,G1,AllowOvertime,,,ContractualHours,39,39,NAdjPay,1047.8,1115.4,NPay,157,167.25,PayBasis,Daily,Daily,PayPeriod,Monthly,Monthly,Spare4,,
RI,*,*,ANNE,,frmEmpPay,qryEmpPay,ACurrency,,AGrade,,AllowOvertime,,APoint,,AReason,Annual rise,ContractualHours,8,DayName,Fri,DoubleTime,209.56,FromDate,01/05/2026,HourlyRate,104.78,IKey,9,LActive,True,MonthlyPay,838.25,NPay,838.25,PayBasis,Shift,PayPeriod,Monthly,Pension,,SDay,1,SMonth,5,StaffNo,E4,SYear,2026,TimeHalf,157.17,UserCurr1,,UserCurr2,,UserCurr3,,UserCurr4,,UserCurr5,,UserCurr6,,UserCurr7,,UserText1,,UserText2,,UserText3,
RM,*,*,ANNE,,frmEmpPay,Master,StaffNo,E4,E4,AGrade,,,AllowOvertime,,,ContractualHours,8,8,NAdjPay,43056,43588.48,NPay,828,838.25,PayBasis,Shift,Shift,PayPeriod,Monthly,Monthly,Spare4,,
RI,*,*,ANNE,,frmEmpPay,qryEmpPay,ACurrency,,AGrade,,AllowOvertime,,APoint,,AReason,Annual rise,ContractualHours,39,DayName,Fri,DoubleTime,1.03,FromDate,01/05/2026,HourlyRate,0.52,IKey,10,LActive,True,MonthlyPay,87.1,NPay,1045.25,PayBasis,Salary,PayPeriod,Monthly,Pension,,SDay,1,SMonth,5,StaffNo,E6,SYear,2026,TimeHalf,0.77,UserCurr1,,UserCurr2,,UserCurr3,,UserCurr4,,UserCurr5,,UserCurr6,,UserCurr7,,UserText1,,UserText2,,UserText3,
RI,*,*,ANNE,,frmEmpPay,qryEmpPay,ACurrency,,AGrade,G1,AllowOvertime,,APoint,Point 3,AReason,Annual rise,ContractualHours,39,DayName,Mon,DoubleTime,2.47,FromDate,01/06/2026,HourlyRate,1.23,IKey,11,LActive,True,MonthlyPay,208.33,NPay,2500,PayBasis,Salary,PayPeriod,Monthly,Pension,5,SDay,1,SMonth,6,StaffNo,E1,SYear,2026,TimeHalf,1.85,UserCurr1,,UserCurr2,,UserCurr3,,UserCurr4,,UserCurr5,,UserCurr6,,UserCurr7,,UserText1,,UserText2,,UserText3,
RM,*,*,ANNE,,frmEmpPay,Master,StaffNo,E1,E1,NAdjPay,25677,2000,NPay,32096.25,2500
RI,*,*,ANNE,,frmEmpPay,qryEmpPay,ACurrency,,AGrade,G1,AllowOvertime,,APoint,Point 3,AReason,Annual rise,ContractualHours,39,DayName,Mon,DoubleTime,128.21,FromDate,01/06/2026,HourlyRate,64.1,IKey,12,LActive,True,MonthlyPay,50000,NPay,2500,PayBasis,Daily,PayPeriod,Monthly,Pension,,SDay,1,SMonth,6,StaffNo,E3,SYear,2026,TimeHalf,96.15,UserCurr1,,UserCurr2,,UserCurr3,,UserCurr4,,UserCurr5,,UserCurr6,,UserCurr7,,UserText1,,UserText2,,UserText3,
RM,*,*,ANNE,,frmEmpPay,Master,StaffNo,E3,E3,NAdjPay,1115.4,16666,NPay,167.25,2500
RI,*,*,ANNE,,frmEmpPay,qryEmpPay,ACurrency,,AGrade,G1,AllowOvertime,,APoint,Point 3,AReason,Annual rise,ContractualHours,39,DayName,Wed,DoubleTime,2.5,FromDate,01/07/2026,HourlyRate,1.25,IKey,13,LActive,True,MonthlyPay,211.46,NPay,2537.5,PayBasis,Salary,PayPeriod,Monthly,Pension,5,SDay,1,SMonth,7,StaffNo,E1,SYear,2026,TimeHalf,1.88,UserCurr1,,UserCurr2,,UserCurr3,,UserCurr4,,UserCurr5,,UserCurr6,,UserCurr7,,UserText1,,UserText2,,UserText3,
RM,*,*,ANNE,,frmEmpPay,Master,StaffNo,E1,E1,AGrade,G1,G1,AllowOvertime,,,ContractualHours,39,39,NAdjPay,2000,2030,NPay,2500,2537.5,PayBasis,Salary,Salary,PayPeriod,Monthly,Monthly,Spare4,5,5
RI,*,*,ANNE,,frmEmpPay,qryEmpPay,ACurrency,,AGrade,,AllowOvertime,Yes,APoint,,AReason,Annual rise,ContractualHours,37.5,DayName,Wed,DoubleTime,47.2,FromDate,01/07/2026,HourlyRate,23.6,IKey,14,LActive,True,MonthlyPay,885,NPay,23.6,PayBasis,Hourly,PayPeriod,Weekly,Pension,,SDay,1,SMonth,7,StaffNo,E2,SYear,2026,TimeHalf,35.4,UserCurr1,,UserCurr2,,UserCurr3,,UserCurr4,,UserCurr5,,UserCurr6,,UserCurr7,,UserText1,,UserText2,,UserText3,
RM,*,*,ANNE,,frmEmpPay,Master,StaffNo,E2,E2,AGrade,,,AllowOvertime,Yes,Yes,ContractualHours,37.5,37.5,NAdjPay,45337.5,46020,NPay,23.25,23.6,PayBasis,Hourly,Hourly,PayPeriod,Weekly,Weekly,Spare4,,
RI,*,*,ANNE,,frmEmpPay,qryEmpPay,ACurrency,,AGrade,G1,AllowOvertime,,APoint,Point 3,AReason,Annual rise,ContractualHours,39,DayName,Wed,DoubleTime,130.13,FromDate,01/07/2026,HourlyRate,65.06,IKey,15,LActive,True,MonthlyPay,50750,NPay,2537.5,PayBasis,Daily,PayPeriod,Monthly,Pension,,SDay,1,SMonth,7,StaffNo,E3,SYear,2026,TimeHalf,97.6,UserCurr1,,UserCurr2,,UserCurr3,,UserCurr4,,UserCurr5,,UserCurr6,,UserCurr7,,UserText1,,UserText2,,UserText3,
RM,*,*,ANNE,,frmEmpPay,Master,StaffNo,E3,E3,AGrade,G1,G1,AllowOvertime,,,ContractualHours,39,39,NAdjPay,16666,16915.6,NPay,2500,2537.5,PayBasis,Daily,Daily,PayPeriod,Monthly,Monthly,Spare4,,
RI,*,*,ANNE,,frmEmpPay,qryEmpPay,ACurrency,,AGrade,,AllowOvertime,,APoint,,AReason,Annual rise,ContractualHours,8,DayName,Wed,DoubleTime,212.71,FromDate,01/07/2026,HourlyRate,106.35,IKey,16,LActive,True,MonthlyPay,850.82,NPay,850.82,PayBasis,Shift,PayPeriod,Monthly,Pension,,SDay,1,SMonth,7,StaffNo,E4,SYear,2026,TimeHalf,159.53,UserCurr1,,UserCurr2,,UserCurr3,,UserCurr4,,UserCurr5,,UserCurr6,,UserCurr7,,UserText1,,UserText2,,UserText3,
RM,*,*,ANNE,,frmEmpPay,Master,StaffNo,E4,E4,AGrade,,,AllowOvertime,,,ContractualHours,8,8,NAdjPay,43588.48,44241.6,NPay,838.25,850.82,PayBasis,Shift,Shift,PayPeriod,Monthly,Monthly,Spare4,,
RI,*,*,ANNE,,frmEmpPay,qryEmpPay,ACurrency,,AGrade,,AllowOvertime,,APoint,,AReason,Annual rise,ContractualHours,39,DayName,Wed,DoubleTime,1.05,FromDate,01/07/2026,HourlyRate,0.52,IKey,17,LActive,True,MonthlyPay,88.41,NPay,1060.93,PayBasis,Salary,PayPeriod,Monthly,Pension,,SDay,1,SMonth,7,StaffNo,E6,SYear,2026,TimeHalf,0.78,UserCurr1,,UserCurr2,,UserCurr3,,UserCurr4,,UserCurr5,,UserCurr6,,UserCurr7,,UserText1,,UserText2,,UserText3,
)");
    // trimmed() removes the line breaks just inside the raw string's brackets. The whole text is
    // compared in one go, so the order of rows and audit lines counts as much as their content,
    // and std::string lets the test library show the lines that differ.
    EXPECT_EQ(text.join(QLatin1Char('\n')).toStdString(), expected.trimmed().toStdString());
}

INSTANTIATE_TEST_SUITE_P(Drivers, PayRulesSite, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
