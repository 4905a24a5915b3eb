/*
 * Tests the issuing of numbers from the counter columns of the SYSNO table, singly, in blocks and
 * as formatted staff numbers. A column holds the last number issued, so tests compare the returned
 * number with the stored value. Contention is produced in two ways: a second connection that holds
 * the row in an open transaction, and two child processes that draw at the same time. The children
 * are this same executable, started with a filter for the last test and given their connection
 * through environment variables.
 */
#include "uSysNo.h"

#include "Database.h"
#include "IniFile.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "uConnections.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

class uSysNoTest : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override
    {
        return {.schemas = testsupport::SiteOptions::Schemas::Core, .registered = {{QStringLiteral("Vezoza-VU"), {}}}};
    }
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        db = &vezoza();
        // Kept so that a test can open a second connection, or a child process its own, to the
        // same database.
        target = testsupport::TestSite::target(*db);
        // The retry policy is shared by the whole process, so it is put back to the default before
        // and after each test; otherwise a shortened wait would carry over.
        SetSystemNumberRetryPolicy(SystemNumberRetry());
    }
    void TearDown() override
    {
        DriverSiteTest::TearDown();
        SetSystemNumberRetryPolicy(SystemNumberRetry());
    }

    // Reads the column straight from the table, without drawing a number.
    int stored(const QString &column) { return db->scalar(QStringLiteral("SELECT %1 FROM SYSNO").arg(column)).toInt(); }

    void staffNoSettings(bool on, int padding, const QString &prefix, const QString &suffix)
    {
        IniFile ini = globalIni();
        ini.writeBool(QStringLiteral("StaffNo"), QStringLiteral("GenerateStaffNo"), on);
        ini.writeInteger(QStringLiteral("StaffNo"), QStringLiteral("StaffNoPadding"), padding);
        ini.writeString(QStringLiteral("StaffNo"), QStringLiteral("Prefix"), prefix);
        ini.writeString(QStringLiteral("StaffNo"), QStringLiteral("lsSuffix"), suffix);
    }

    dbtest::Target target;
    Database *db = nullptr;
};

TEST_P(uSysNoTest, SuccessiveCallsAreConsecutiveAndStored)
{
    EXPECT_EQ(NextSystemNumber(QStringLiteral("iUnique")), 1);
    // Column names are matched without regard to case, so this continues the same counter. StaffNo
    // below starts at 1, because each column counts on its own.
    EXPECT_EQ(NextSystemNumber(QStringLiteral("IUNIQUE")), 2);
    EXPECT_EQ(stored(QStringLiteral("iUnique")), 2);
    EXPECT_EQ(NextSystemNumber(QStringLiteral("StaffNo")), 1);
    EXPECT_EQ(stored(QStringLiteral("iUnique")), 2);
}

TEST_P(uSysNoTest, ABlockIsReservedInOneStep)
{
    EXPECT_EQ(NextSystemNumber(QStringLiteral("iUnique")), 1);
    // The first number of the block is returned: 2 stands for 2 to 6, and the counter then holds
    // 6. A block of zero returns 0 and leaves the counter as it was.
    EXPECT_EQ(NextSystemNumbers(QStringLiteral("iUnique"), 5), 2);
    EXPECT_EQ(stored(QStringLiteral("iUnique")), 6);
    EXPECT_EQ(NextSystemNumber(QStringLiteral("iUnique")), 7);
    EXPECT_EQ(NextSystemNumbers(QStringLiteral("iUnique"), 0), 0);
    EXPECT_EQ(stored(QStringLiteral("iUnique")), 7);
}

TEST_P(uSysNoTest, OnlyRealColumnsAreAccepted)
{
    for (const QString &column : {QStringLiteral("NoSuchColumn"), QStringLiteral("iUnique = 0 --"),
                                  QStringLiteral("iUnique; DROP TABLE SYSNO"), QString()})
        EXPECT_THROW(NextSystemNumber(column), DbError) << column.toStdString();
    // Reading the counter also proves that the table still exists and that none of the refused
    // names changed it.
    EXPECT_EQ(stored(QStringLiteral("iUnique")), 0);
}

TEST_P(uSysNoTest, EmptyCounterTableIsAnError)
{
    db->execute(QStringLiteral("DELETE FROM SYSNO"));
    // The row is not created on demand: without it there is no last number to count from, so the
    // call raises an error.
    EXPECT_THROW(NextSystemNumber(QStringLiteral("iUnique")), DbError);
}

TEST_P(uSysNoTest, CounterHeldLongerThanTheRetriesRaisesInsteadOfGuessing)
{
    // Three attempts with short waits. The fourth value is left out and keeps its default, so it
    // is the attempts that run out here, as the message confirms.
    SetSystemNumberRetryPolicy({3, 10, 100});
    // It has to be a separate connection: the uncommitted update then blocks the draw, which runs
    // on the fixture's own connection.
    auto holder = dbtest::connect(target, QStringLiteral("Vezoza-VU"));
    holder->startTransaction();
    holder->execute(QStringLiteral("UPDATE SYSNO SET iUnique = 500"));
    try {
        NextSystemNumber(QStringLiteral("iUnique"));
        FAIL() << "a number was issued while the counter was held";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.isLockConflict()) << e.what();
        EXPECT_TRUE(e.message().contains(QLatin1String("3 attempts"))) << e.what();
    }
    holder->commit();
    // Once 500 is committed the draw continues from it, so the failed attempt used up no number.
    EXPECT_EQ(NextSystemNumber(QStringLiteral("iUnique")), 501);
}

// However many attempts and however long each may wait, a held counter fails after about
// the whole wait: about five seconds unless shortened, as here.
TEST_P(uSysNoTest, HeldCounterFailsAfterTheWholeWait)
{
    const SystemNumberRetry standard;
    EXPECT_EQ(standard.attempts, 51);
    EXPECT_EQ(standard.waitMs, 100);
    EXPECT_EQ(standard.totalWaitMs, 5000);

    // The attempts alone could take 51 x (100 + 1000) ms, about 56 seconds; the last value ends
    // them after about 1.5 seconds.
    SetSystemNumberRetryPolicy({51, 100, 1000, 1500});
    auto holder = dbtest::connect(target, QStringLiteral("Vezoza-VU"));
    holder->startTransaction();
    holder->execute(QStringLiteral("UPDATE SYSNO SET iUnique = 500"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(NextSystemNumber(QStringLiteral("iUnique")), DbError);
    const qint64 elapsed = clock.elapsed();
    holder->commit();
    // Slightly below 1500 to leave room for timer tolerance.
    EXPECT_GE(elapsed, 1400);
    // Well short of what the attempts alone would wait (51 of up to 1.1 s); Firebird waits for a
    // lock in whole seconds, and a busy machine adds to every step.
    EXPECT_LE(elapsed, 20000);
    EXPECT_EQ(NextSystemNumber(QStringLiteral("iUnique")), 501);
}

TEST_P(uSysNoTest, StaffNumbersArePaddedAndSkipTakenOnes)
{
    db->execute(QStringLiteral("UPDATE SYSNO SET StaffNo = 41"));
    staffNoSettings(true, 5, QStringLiteral("E"), QStringLiteral("X"));
    EXPECT_EQ(GenerateStaffNumber(QStringLiteral("StaffNo")), QStringLiteral("E00042X"));
    // Stored in lower case to show that taken numbers are compared without regard to case. 43 is
    // passed over and stays used up, so the counter ends at 44.
    db->execute(QStringLiteral("INSERT INTO t_HRLnk (STAFFNO) VALUES ('e00043x')"));
    EXPECT_EQ(GenerateStaffNumber(QStringLiteral("StaffNo")), QStringLiteral("E00044X"));
    EXPECT_EQ(stored(QStringLiteral("StaffNo")), 44);
}

TEST_P(uSysNoTest, LongCounterIsUsedInFull)
{
    db->execute(QStringLiteral("UPDATE SYSNO SET StaffNo = 123456"));
    staffNoSettings(true, 3, QString(), QString());
    // The padding is a minimum width: six digits are kept although only three are asked for.
    EXPECT_EQ(GenerateStaffNumber(QStringLiteral("StaffNo")), QStringLiteral("123457"));
}

TEST_P(uSysNoTest, NoStaffNumberWhenGenerationIsOff)
{
    staffNoSettings(false, 5, QStringLiteral("E"), QString());
    EXPECT_EQ(GenerateStaffNumber(QStringLiteral("StaffNo")), QString());
    // The setting is checked before the counter is touched, so switching generation off leaves no
    // gap.
    EXPECT_EQ(stored(QStringLiteral("StaffNo")), 0);
}

// The block a child process reserves at its n-th draw: single numbers and blocks in turn, so
// that blocks and single draws of the two processes meet.
int childBlock(int n)
{
    // Gives 1, 2, 3, 1, 2, 3 and so on. Parent and child both use it, which lets the parent work
    // out how many numbers to expect.
    return 1 + n % 3;
}

// Two processes draw 1,000 times each at the same time, one number or a block of numbers at a
// time; no number is issued twice and none is skipped.
TEST_P(uSysNoTest, TwoProcessesNeverShareANumber)
{
    constexpr int draws = 1000;
    int perProcess = 0;
    // 333 full rounds of 1+2+3 make 1998, and the last draw adds 1: 1999 numbers per process, 3998
    // together.
    for (int n = 0; n < draws; ++n)
        perProcess += childBlock(n);
    QList<QProcess *> children;
    QStringList outputs;
    for (int i = 0; i < 2; ++i) {
        auto *child = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString out = QDir(testenv::newDir(QStringLiteral("child"))).filePath(QStringLiteral("numbers.txt"));
        env.insert(QStringLiteral("KESTRUM_SYSNO_CHILD_DRIVER"), target.driver);
        // Joined with line breaks, and split at them again in the child.
        env.insert(QStringLiteral("KESTRUM_SYSNO_CHILD_PARAMS"), target.params.join(QLatin1Char('\n')));
        env.insert(QStringLiteral("KESTRUM_SYSNO_CHILD_COUNT"), QString::number(draws));
        env.insert(QStringLiteral("KESTRUM_SYSNO_CHILD_OUT"), out);
        child->setProcessEnvironment(env);
        // Error output is merged in, so that the readAll below shows everything a failed child
        // wrote.
        child->setProcessChannelMode(QProcess::MergedChannels);
        child->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=SysNoChild.DISABLED_DrawNumbers")});
        children << child;
        outputs << out;
    }
    // Both children are started before either is waited for; otherwise they would run one after
    // the other and not compete.
    for (QProcess *child : children) {
        ASSERT_TRUE(child->waitForFinished(240000)) << "child still running";
        EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
        delete child;
    }
    QSet<int> seen;
    int total = 0;
    for (const QString &out : outputs) {
        const QStringList lines = QString::fromUtf8(testenv::readFile(out)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(lines.size(), perProcess) << out.toStdString();
        for (const QString &line : lines) {
            seen.insert(line.toInt());
            ++total;
        }
    }
    // The total counts lines and the set counts distinct values, so equal sizes rule out
    // duplicates. With the counter at the same figure, and 1 and the highest number present, there
    // are no gaps either.
    EXPECT_EQ(total, 2 * perProcess);
    EXPECT_EQ(seen.size(), 2 * perProcess);
    EXPECT_EQ(stored(QStringLiteral("iUnique")), 2 * perProcess);
    EXPECT_TRUE(seen.contains(1) && seen.contains(2 * perProcess));
}

INSTANTIATE_TEST_SUITE_P(Drivers, uSysNoTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

// Run in a child process by TwoProcessesNeverShareANumber (disabled in a normal run).
TEST(SysNoChild, DISABLED_DrawNumbers)
{
    const QString out = qEnvironmentVariable("KESTRUM_SYSNO_CHILD_OUT");
    // Protects a run by hand with disabled tests switched on, where no parent has supplied a
    // connection.
    if (out.isEmpty())
        GTEST_SKIP() << "only run as a child process";
    Database db;
    db.setDatabaseName(QStringLiteral("Vezoza-VU"));
    db.setDriverName(qEnvironmentVariable("KESTRUM_SYSNO_CHILD_DRIVER"));
    db.setParams(qEnvironmentVariable("KESTRUM_SYSNO_CHILD_PARAMS").split(QLatin1Char('\n')));
    db.open();
    // NextSystemNumber finds its database through this registration. The pointer is to a local
    // object, so it is withdrawn again before the function ends.
    SetSystemDatabase(QStringLiteral("Vezoza-VU"), &db);
    const int count = qEnvironmentVariableIntValue("KESTRUM_SYSNO_CHILD_COUNT");
    QByteArray numbers;
    for (int n = 0; n < count; ++n) {
        const int block = childBlock(n);
        // Uses both entry points, so that single draws and blocks compete for the same counter.
        const int first = block == 1 ? NextSystemNumber(QStringLiteral("iUnique")) : NextSystemNumbers(QStringLiteral("iUnique"), block);
        for (int i = 0; i < block; ++i)
            numbers += QByteArray::number(first + i) + '\n';
    }
    SetSystemDatabase(QStringLiteral("Vezoza-VU"), nullptr);
    // Written once at the end, so drawing is not slowed by file access.
    testenv::writeFile(out, numbers);
}

} } // namespace KESTRUM_UNITY_ID
