/*
 * Checks how an employee's pay row is turned into pay figures and then copied to the Master
 * record. The fixture seeds one employee, each test adds a pay row through addPay, and the two
 * data modules act on it while the tests read the results back through SQL and the audit log. The
 * copy tests depend on the master list being open on that employee, which the set-up arranges. One
 * test covers the formulas per pay basis, one the copy and its logging, and one the copy while
 * another user holds the record.
 */
#include "UnityId.h"
#include "d_EmpHst.h"

#include "Common.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "FirstStartSite.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "logfile.h"
#include "uConnections.h"
#include "uLocks.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QFile>

#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// On a copy of the site the first start makes: E1 with one pay row (key 7) per test; the
// master list open on E1.
class EmpHstPayDb : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it provides the site and the modules that emp()
        // reaches. If it skips the test, the remaining steps are left out, as they would work on a
        // site that was not prepared.
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        SaveCurrentUserName(QStringLiteral("ann"));
        CurrentGroup.clear();
        // NWTE is 0.5 so that a pay scaled by it differs visibly from one that is not: a salary of
        // 30,000 has to arrive as 15,000 in the copy test.
        emp().execute(QStringLiteral("INSERT INTO Master (StaffNo, Surname, NWTE) VALUES ('E1', 'Smith', 0.5)"));
        hst = std::make_unique<TdmEmpHst>();
        dts = std::make_unique<TdmEmpDts>();
        dts->OpenEmployeeList(QString());
    }
    // Runs after a skipped set-up too, when both pointers are still empty and reset does nothing.
    // The data modules go before the base tear-down so that they do not outlive the site they work
    // on.
    void TearDown() override
    {
        dts.reset();
        hst.reset();
        FirstStartSiteTest::TearDown();
    }
    Database &emp() { return *modules->employee().dbsEmp; }
    // The employee's pay rows, open, on the row with key 7.
    Query &addPay(const QString &basis, double pay, double hours)
    {
        testsupport::TestSite::insertRow(emp(), QStringLiteral("PayHist"),
                                         {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), 7},
                                          {QStringLiteral("PayBasis"), basis}, {QStringLiteral("PayPeriod"), QStringLiteral("Monthly")},
                                          {QStringLiteral("NPay"), pay}, {QStringLiteral("ContractualHours"), hours},
                                          {QStringLiteral("LActive"), QStringLiteral("TRUE")}, {QStringLiteral("APoint"), QStringLiteral("3")},
                                          {QStringLiteral("MonthlyPay"), 1}, {QStringLiteral("HourlyRate"), 2},
                                          {QStringLiteral("TimeHalf"), 3}, {QStringLiteral("DoubleTime"), 4}});
        // The result is a reference to the module's own query, not a copy, so edits made through
        // it are what CalcPayFigures sees. It is valid only as long as hst lives.
        Query &q = hst->qryEmpPay;
        q.paramByName(QStringLiteral("EmpNo")).setAsString(QStringLiteral("E1"));
        q.open();
        return q;
    }
    QStringList audit() const
    {
        // The log file may not exist before something has been logged. That counts as an empty
        // list, so tests can compare sizes before and after an action.
        const QString file = modules->employee().zqLogFile->LogFileName();
        return QFile::exists(file) ? ReadAuditFile(file) : QStringList();
    }
    // The statement has no WHERE clause, so it relies on the fixture's single Master row. A column
    // that is still null reads as 0.
    double master(const char *column)
    {
        return emp().scalar(QStringLiteral("SELECT ") + QLatin1String(column) + QStringLiteral(" FROM Master")).toDouble();
    }

    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dts;
};

TEST_P(EmpHstPayDb, PayFiguresFollowThePayBasis)
{
    IniFile(GetGlobalSystemDirectory() + QStringLiteral("paytypes.ini"))
        .writeString(QStringLiteral("Piece"), QStringLiteral("Monthly"), QStringLiteral("FORMULA"));
    IniFile payTypes(GetGlobalSystemDirectory() + QStringLiteral("paytypes.ini"));
    // These two keys make the monthly step a multiplication by 2, so a piece pay of 100 gives a
    // monthly pay of 200.
    payTypes.writeString(QStringLiteral("Piece"), QStringLiteral("Monthly1"), QStringLiteral("Multiply"));
    payTypes.writeString(QStringLiteral("Piece"), QStringLiteral("MonthlyFig1"), QStringLiteral("2"));
    // The weekly formula reads the monthly pay just written.
    payTypes.writeString(QStringLiteral("Piece"), QStringLiteral("Weekly"), QStringLiteral("CALC"));
    // The weekly step starts from MonthlyPay and divides by 4: 200 / 4 = 50, the hourly figure
    // expected for Piece. Had it read the seeded MonthlyPay of 1, the result would be 0.25, so the
    // case also proves the order of the two steps.
    payTypes.writeString(QStringLiteral("Piece"), QStringLiteral("Weeklyfield1"), QStringLiteral("MonthlyPay"));
    payTypes.writeString(QStringLiteral("Piece"), QStringLiteral("Weeklyfield2"), QStringLiteral("*none*"));
    payTypes.writeString(QStringLiteral("Piece"), QStringLiteral("Weekly2"), QStringLiteral("DIVIDED"));
    payTypes.writeString(QStringLiteral("Piece"), QStringLiteral("WeeklyFig2"), QStringLiteral("4"));
    const struct
    {
        const char *basis;
        double pay;
        double hours;
        // A negative value means the case does not check the monthly pay.
        double monthly;
        // Salary is divided by 52 weeks and the contractual hours, 31200 / 52 / 40 = 15. Shift
        // divides by the hours only, 400 / 40 = 10, and gives 0 instead of dividing when the hours
        // are 0. An empty basis sets the figures to 0, whereas an unknown one such as Commission
        // keeps the seeded values.
        double hourly;
    } cases[] = {
        {"Hourly", 12.5, 39, -1, 12.5},        {"Shift", 400, 40, 400, 10}, {"Shift", 400, 0, 400, 0},
        {"Salary", 31200, 40, -1, 15},         {"Piece", 100, 0, 200, 50},  {"", 100, 10, 0, 0},
        {"Commission", 100, 10, 1, 2}, // no rules: unchanged
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.basis);
        // The row and the open query of the previous case both have to go: addPay inserts key 7
        // again and must open the query on the new row.
        emp().execute(QStringLiteral("DELETE FROM PayHist"));
        hst->qryEmpPay.close();
        Query &pay = addPay(QLatin1String(c.basis), c.pay, c.hours);
        // CalcPayFigures writes into the current record, so the row is put into edit state first.
        // The cancel at the end of the loop discards the figures, and nothing is posted.
        pay.edit();
        hst->CalcPayFigures();
        if (c.monthly >= 0) {
            EXPECT_DOUBLE_EQ(pay.fieldByName(QStringLiteral("MonthlyPay")).asFloat(), c.monthly);
        }
        EXPECT_DOUBLE_EQ(pay.fieldByName(QStringLiteral("HourlyRate")).asFloat(), c.hourly);
        // Time and a half and double time follow from the new hourly rate, for example 12.5 gives
        // 18.75 and 25. Commission keeps the seeded 3 and 4.
        EXPECT_DOUBLE_EQ(pay.fieldByName(QStringLiteral("TimeHalf")).asFloat(), c.basis == QLatin1String("Commission") ? 3 : c.hourly * 1.5);
        EXPECT_DOUBLE_EQ(pay.fieldByName(QStringLiteral("DoubleTime")).asFloat(), c.basis == QLatin1String("Commission") ? 4 : c.hourly * 2);
        pay.cancel();
    }
}

TEST_P(EmpHstPayDb, CopyingThePayKeepsTheAdjustedPayAndWritesOnlyChanges)
{
    const struct
    {
        const char *basis;
        double pay;
        double hours;
        // Hourly pay is annualised from the contractual hours, 12.5 * 39 * 52 = 25,350, without
        // applying NWTE. Salary is scaled by it, 30,000 * 0.5 = 15,000.
        double adjusted;
    } cases[] = {{"Hourly", 12.5, 39, 25350},
                 {"Salary", 30000, 39, 15000},
                 // 24,361.558 a year: the master's two-decimal column holds 24,361.56.
                 {"Hourly", 12.55, 37.33, 24361.56}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.basis);
        emp().execute(QStringLiteral("DELETE FROM PayHist"));
        hst->qryEmpPay.close();
        addPay(QLatin1String(c.basis), c.pay, c.hours);
        // The lower-case staff number must still find the row stored under E1.
        EXPECT_EQ(hst->ActivePayKey(QStringLiteral("e1")), 7);
        // Counted afresh for each case because the log keeps growing through the loop. Each case
        // changes the pay held in Master, so exactly one more line is expected.
        const int lines = int(audit().size());
        ASSERT_TRUE(hst->CopyPayToMaster(0));
        // The tolerance is just over half a cent, enough for a figure rounded to two decimals but
        // not for one that is a whole cent out.
        EXPECT_NEAR(master("NAdjPay"), c.adjusted, 0.0051);
        EXPECT_DOUBLE_EQ(master("NPay"), c.pay);
        EXPECT_EQ(emp().scalar(QStringLiteral("SELECT PointOnScale FROM Master")).toString(), QStringLiteral("3"));
        EXPECT_EQ(audit().size(), lines + 1);
        // The same figures again: nothing written, nothing logged.
        ASSERT_TRUE(hst->CopyPayToMaster(7));
        // The last case is the critical one: comparing the unrounded 24,361.558 with the stored
        // 24,361.56 would look like a change and add a second line.
        EXPECT_EQ(audit().size(), lines + 1);
    }
}

TEST_P(EmpHstPayDb, WhileAnotherUserEditsTheMasterRowTheCopyWaitsForRetryOrCancel)
{
    addPay(QStringLiteral("Shift"), 400, 40);
    ASSERT_TRUE(LockEmployeeRecord(QStringLiteral("E1"), QStringLiteral("-ALL-"), QStringLiteral("BOB")));
    // The answers are used in order: Retry makes the copy try the lock again and fail again, then
    // Cancel ends it with false. That is why two boxes are expected.
    dialogs->enqueue(ScriptedDialogService::Retry);
    dialogs->enqueue(ScriptedDialogService::Cancel);
    EXPECT_FALSE(hst->CopyPayToMaster(0));
    ASSERT_EQ(dialogs->boxes().size(), 2);
    EXPECT_TRUE(dialogs->boxes().at(1).text.startsWith(MessageHeading(514) + MessageText(514) + QStringLiteral("\n\r")));
    EXPECT_TRUE(dialogs->boxes().at(1).text.endsWith(QStringLiteral(" BOB")));
    // Nothing was written: NPay was never set for this employee, so it still reads as 0.
    EXPECT_DOUBLE_EQ(master("NPay"), 0);
    // A refused copy must not leave the master query in edit state.
    EXPECT_EQ(dts->qryEmpDts.state(), dsBrowse);
    // Once the other user is done, the copy goes through.
    emp().execute(QStringLiteral("DELETE FROM TLock"));
    EXPECT_TRUE(hst->CopyPayToMaster(0));
    EXPECT_DOUBLE_EQ(master("NPay"), 400);
}

// Runs each TEST_P above once for each database kind in kindVector, with KindName supplying the
// suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Drivers, EmpHstPayDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
