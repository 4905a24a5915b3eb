#include "UnityId.h"
#include "uGlobalInsert.h"

#include "Common.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "FirstStartSite.h"
#include "Query.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "logfile.h"
#include "uConnections.h"
#include "uLocks.h"
#include "uMessages.h"
#include "uSettings.h"

#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// A global insert of a bank row on the bank page's dataset, on a copy of the site the first
// start makes, with employees added through the employee list's dataset as the details screen
// adds them.
class GlobalInsertTest : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        SaveCurrentUserName(QStringLiteral("ann"));
        CurrentGroup.clear();
        dm = std::make_unique<TdmEmpDts>();
        dm->OpenEmployeeList(QString());
        for (const char *staff : {"E1", "E2", "E3", "E4", "E5"}) {
            Query &list = dm->qryEmpDts;
            list.append();
            list.fieldByName(QStringLiteral("StaffNo")).setAsString(QLatin1String(staff));
            list.fieldByName(QStringLiteral("Surname")).setAsString(QStringLiteral("Name ") + QLatin1String(staff));
            list.post();
            log().ApplyAndLog(emp(), {&list});
        }
        linesBefore = auditLines().size();
        // Bob holds E3 on his bank page.
        ASSERT_TRUE(LockEmployeeRecord(QStringLiteral("E3"), QStringLiteral("frmEmpBnk"), QStringLiteral("BOB")));
        firstKey = RequireSystemDatabase(QStringLiteral("Vezoza-VU")).scalar(QStringLiteral("select iUnique from SYSNO")).toInt() + 1;
        Query &bank = dm->qryEmpBnk;
        bank.paramByName(QStringLiteral("EmpNo")).setAsString(QStringLiteral("E1"));
        bank.open();
    }

    void TearDown() override
    {
        dm.reset();
        FirstStartSiteTest::TearDown();
    }

    Database &emp() { return *modules->employee().dbsEmp; }
    TLogFile &log() { return *modules->employee().zqLogFile; }
    QStringList auditLines() { return ReadAuditFile(log().LogFileName()); }

    // The row entered on the screen for the first employee.
    void enterRow()
    {
        Query &bank = dm->qryEmpBnk;
        bank.append();
        bank.fieldByName(QStringLiteral("StaffNo")).setAsString(QStringLiteral("E1"));
        bank.fieldByName(QStringLiteral("AName")).setAsString(QStringLiteral("First Bank, Main St"));
        bank.fieldByName(QStringLiteral("SortCode")).setAsString(QStringLiteral("10-20-30"));
        bank.fieldByName(QStringLiteral("LEMTS")).setAsString(QStringLiteral("True"));
    }

    GlobalInsertEnv env()
    {
        GlobalInsertEnv e;
        e.log = &log();
        e.employeeDb = &emp();
        e.lockId = e.lockTestId = QStringLiteral("frmEmpBnk");
        e.user = CurrentUserName();
        e.report = [this](const QString &text) { reports << text; };
        return e;
    }

    // The bank rows stored, keys counted from the first key the insert drew.
    QStringList bankRows()
    {
        QStringList rows;
        for (const QVariantList &r : emp().select(QStringLiteral("select StaffNo, IKey, AName, SortCode, LEMTS, AIBAN from Bank order by IKey")).rows)
            rows << QStringLiteral("%1|+%2|%3|%4|%5|%6").arg(r.value(0).toString()).arg(r.value(1).toInt() - firstKey)
                        .arg(r.value(2).toString(), r.value(3).toString(), r.value(4).toString(), r.value(5).toString());
        return rows;
    }
    // The lines the insert wrote, their moment left out.
    QStringList newLines()
    {
        QStringList lines;
        for (const QString &line : auditLines().mid(linesBefore)) {
            QStringList cells = line.split(QLatin1Char(','));
            cells[1] = cells[2] = QStringLiteral("*");
            lines << cells.join(QLatin1Char(','));
        }
        return lines;
    }
    QStringList locks()
    {
        QStringList rows;
        for (const QVariantList &r : emp().select(QStringLiteral("select ALockID, ALockRecord, ALockUser from TLock order by ALockRecord")).rows)
            rows << r.value(0).toString() + QLatin1Char('|') + r.value(1).toString() + QLatin1Char('|') + r.value(2).toString();
        return rows;
    }

    std::unique_ptr<TdmEmpDts> dm;
    qsizetype linesBefore = 0;
    int firstKey = 0;
    QStringList reports;
};

// The rows, the audit lines and the locks a global insert leaves: every chosen employee but
// the one another user holds (reported) and the one whose row the database refuses
// (reported, the others stored), each under a key of its own in list order.
TEST_P(GlobalInsertTest, StoresTheSameRowsAndLinesForEveryEmployeeItCouldLock)
{
    Query &bank = dm->qryEmpBnk;
    const UpdateRecordEvent stored = bank.onUpdateRecord;
    bank.onUpdateRecord = [stored](Query &q, UpdateKind kind) {
        if (q.fieldByName(QStringLiteral("StaffNo")).asString() == QLatin1String("E4"))
            throw DbError(QStringLiteral("refused"));
        return stored(q, kind);
    };
    enterRow();
    const GlobalInsertResult result = StoreGlobalInsert(bank, {QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("E4"), QStringLiteral("E5")}, env());
    EXPECT_EQ(result.stored, (QStringList{QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E5")}));
    EXPECT_EQ(result.skipped, QStringList{QStringLiteral("E3")});
    EXPECT_EQ(result.failed, QStringList{QStringLiteral("E4")});
    EXPECT_EQ(reports, (QStringList{MessageHeading(19) + MessageText(19) + QStringLiteral(" E3") + MessageText(20) + QStringLiteral(" BOB"),
                                    MessageText(182) + QStringLiteral(" E4. ") + MessageText(183) + QStringLiteral(" refused")}));
    EXPECT_EQ(bankRows(), (QStringList{QStringLiteral("E1|+0|First Bank, Main St|10-20-30|True|"), QStringLiteral("E2|+1|First Bank, Main St|10-20-30|True|"),
                                       QStringLiteral("E5|+3|First Bank, Main St|10-20-30|True|")}));
    // Only Bob's lock is left.
    EXPECT_EQ(locks(), QStringList{QStringLiteral("frmEmpBnk|E3|BOB")});
    const QString head = QStringLiteral("RI,*,*,ann,%1,%2,qryEmpBnk,").arg(GetCurrentDatabaseName(), dm->objectName());
    // The columns as the table declares them, on every driver.
    const QString columns =
        QStringLiteral("StaffNo,%1,IKey,%2,AName,\"First Bank, Main St\",AAddress,,AccountNumber,,ABranch,,SortCode,10-20-30,AType,,LEMTS,True,AIBAN,,ABIC,");
    EXPECT_EQ(newLines(), (QStringList{head + columns.arg(QStringLiteral("E1")).arg(firstKey), head + columns.arg(QStringLiteral("E2")).arg(firstKey + 1),
                                       head + columns.arg(QStringLiteral("E5")).arg(firstKey + 3)}));
}

// A cancel, during the writes or after the last employee before the commit, leaves nothing:
// no row, no audit line, no lock of this user, no message.
TEST_P(GlobalInsertTest, ACancelBeforeTheCommitLeavesNothingWritten)
{
    const struct
    {
        const char *name;
        int cancelAtAsk; // the question that answers yes: one per employee, then one before the commit
    } cases[] = {{"at the second employee", 2}, {"before the commit", 6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        int asked = 0;
        GlobalInsertEnv e = env();
        e.cancelled = [&asked, &c] { return ++asked == c.cancelAtAsk; };
        enterRow();
        const QStringList staff{QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("E4"), QStringLiteral("E5")};
        const GlobalInsertResult result = StoreGlobalInsert(dm->qryEmpBnk, staff, e);
        EXPECT_TRUE(result.cancelled);
        EXPECT_EQ(asked, c.cancelAtAsk);
        EXPECT_TRUE(result.stored.isEmpty());
        EXPECT_TRUE(reports.isEmpty());
        EXPECT_TRUE(bankRows().isEmpty());
        EXPECT_TRUE(newLines().isEmpty());
        EXPECT_EQ(locks(), QStringList{QStringLiteral("frmEmpBnk|E3|BOB")});
        EXPECT_EQ(dm->qryEmpBnk.state(), dsBrowse);
        EXPECT_FALSE(dm->qryEmpBnk.updatesPending());
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, GlobalInsertTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
