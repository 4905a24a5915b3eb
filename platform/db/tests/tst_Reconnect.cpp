#include "Database.h"
#include "DbTestEnv.h"
#include "Query.h"
#include "ServerProxy.h"
#include "UnityId.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/types.h>

namespace { namespace KESTRUM_UNITY_ID {

// A connection to a Firebird server reached through a port of the test's own, whose
// connections the test cuts and refuses as a stopped server would.
class Reconnect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!dbtest::kinds().contains(QStringLiteral("firebird")))
            GTEST_SKIP() << "no Firebird server under test ($KESTRUM_TEST_FIREBIRD)";
        ASSERT_NE(proxy.port(), 0);
        target = dbtest::newTarget(QStringLiteral("firebird"));
        for (QString &param : target.params) {
            if (param.startsWith(QLatin1String("Server Name="), Qt::CaseInsensitive))
                param = QStringLiteral("Server Name=") + proxy.firebirdLocation(param.mid(12));
        }
        db = dbtest::connect(target);
        db->execute(QStringLiteral("CREATE TABLE People (StaffNo VARCHAR(10), AName VARCHAR(60))"));
    }

    void insert(const QString &staffNo)
    {
        db->execute(QStringLiteral("INSERT INTO People (StaffNo, AName) VALUES (:s, 'x')"), {{QStringLiteral("s"), staffNo}});
    }

    QStringList stored()
    {
        auto other = dbtest::connect(target);
        QStringList staff;
        for (const QVariantList &row : other->select(QStringLiteral("SELECT StaffNo FROM People ORDER BY StaffNo")).rows)
            staff << row.at(0).toString();
        return staff;
    }

    // The server stops and starts again: every open connection is cut.
    void restartServer()
    {
        proxy.stop();
        ASSERT_TRUE(proxy.start());
    }

    ServerProxy proxy;
    dbtest::Target target;
    std::unique_ptr<Database> db;
};

TEST_F(Reconnect, AStatementAfterTheServerCameBackRunsOnANewConnection)
{
    insert(QStringLiteral("1"));
    const int before = proxy.connectionsSeen();
    restartServer();
    insert(QStringLiteral("2")); // outside a transaction: once more on a new connection
    EXPECT_GT(proxy.connectionsSeen(), before);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM People")).toInt(), 2);

    // The first use of a transaction after the cut starts it on a new connection.
    restartServer();
    {
        TransactionGuard guard(*db);
        insert(QStringLiteral("3"));
        guard.commit();
    }
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

TEST_F(Reconnect, WhileTheServerIsDownTheUserIsToldInWordsAndTheNextUseAfterItWorks)
{
    proxy.stop();
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            insert(QStringLiteral("1"));
            ADD_FAILURE() << "written with the server down";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.isConnectionLost()) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String("The database server cannot be reached"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String("still on the screen"))) << e.message().toStdString();
        }
    }
    ASSERT_TRUE(proxy.start());
    insert(QStringLiteral("2"));
    EXPECT_EQ(stored(), QStringList{QStringLiteral("2")});
}

TEST_F(Reconnect, ATransactionThatHadWrittenIsNeverRunAgainOnANewConnection)
{
    try {
        TransactionGuard guard(*db);
        insert(QStringLiteral("1"));
        restartServer();
        insert(QStringLiteral("2")); // would be stored alone if it ran again on a new connection
        guard.commit();
        ADD_FAILURE() << "committed across a cut connection";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.isConnectionLost()) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QLatin1String("nothing of it was stored"))) << e.message().toStdString();
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(stored(), QStringList());

    // Saved again, the change is stored whole.
    {
        TransactionGuard guard(*db);
        insert(QStringLiteral("1"));
        insert(QStringLiteral("2"));
        guard.commit();
    }
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

    // A cut just before the commit loses the transaction too, and says so.
    db->startTransaction();
    insert(QStringLiteral("3"));
    restartServer();
    try {
        db->commit();
        ADD_FAILURE() << "committed across a cut connection";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.isConnectionLost()) << e.message().toStdString();
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

// A screen's edit saved while the server is down: the save fails in words, the edit stays in
// the dataset, and the same save once the server is back stores it.
TEST_F(Reconnect, AnEditSavedWhileTheServerIsDownIsKeptAndSavedLater)
{
    db->execute(QStringLiteral("INSERT INTO People (StaffNo, AName) VALUES ('1', 'Before')"));
    Query q(db.get());
    q.setSql(QStringLiteral("SELECT StaffNo, AName FROM People"));
    q.setCachedUpdates(true);
    q.setUpdateTable(QStringLiteral("People"), {QStringLiteral("StaffNo")});
    q.setUnaudited(QStringLiteral("a test of the connection"));
    q.open();
    q.edit();
    q.fieldByName(QStringLiteral("AName")).setAsString(QStringLiteral("Typed"));
    q.post();
    proxy.stop();
    try {
        Query::applyUpdates(*db, {&q});
        ADD_FAILURE() << "saved with the server down";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("cannot be reached"))) << e.message().toStdString();
    }
    EXPECT_TRUE(q.updatesPending());
    EXPECT_EQ(q.fieldByName(QStringLiteral("AName")).asString(), QStringLiteral("Typed"));
    ASSERT_TRUE(proxy.start());
    Query::applyUpdates(*db, {&q});
    EXPECT_FALSE(q.updatesPending());
    auto other = dbtest::connect(target);
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT AName FROM People WHERE StaffNo = '1'")).toString(), QStringLiteral("Typed"));
}

// A load of saves by two copies, each save two rows in one transaction (the change and its
// audit line), with the server restarted in the middle: a save that was cut off is saved
// again, as its user would; nothing is lost and nothing is stored twice.
TEST_F(Reconnect, SavesOfTwoCopiesAcrossAServerRestartLoseNothingAndStoreNothingTwice)
{
    db->execute(QStringLiteral("CREATE TABLE Audit (StaffNo VARCHAR(10), Line VARCHAR(40))"));
    auto second = dbtest::connect(target);
    Database *copies[] = {db.get(), second.get()};
    constexpr int kSaves = 400;
    int again = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kSaves; ++i) {
        Database &copy = *copies[i % 2];
        const QString staff = QString::number(i);
        for (int attempt = 1;; ++attempt) {
            try {
                TransactionGuard guard(copy);
                copy.execute(QStringLiteral("INSERT INTO People (StaffNo, AName) VALUES (:s, 'x')"), {{QStringLiteral("s"), staff}});
                if (i == kSaves / 2 && attempt == 1)
                    restartServer(); // between the change and its audit line
                copy.execute(QStringLiteral("INSERT INTO Audit (StaffNo, Line) VALUES (:s, 'saved')"), {{QStringLiteral("s"), staff}});
                guard.commit();
                break;
            } catch (const DbError &e) {
                ASSERT_TRUE(e.isConnectionLost()) << e.message().toStdString();
                ASSERT_LT(attempt, 3) << "the save did not go through on a new connection";
                ++again;
            }
        }
    }
    const qint64 ms = timer.elapsed();
    auto reader = dbtest::connect(target);
    EXPECT_EQ(reader->scalar(QStringLiteral("SELECT count(*) FROM People")).toInt(), kSaves);
    EXPECT_EQ(reader->scalar(QStringLiteral("SELECT count(DISTINCT StaffNo) FROM People")).toInt(), kSaves);
    EXPECT_EQ(reader->scalar(QStringLiteral("SELECT count(*) FROM Audit")).toInt(), kSaves);
    EXPECT_EQ(reader->scalar(QStringLiteral("SELECT count(*) FROM People p WHERE NOT EXISTS "
                                            "(SELECT 1 FROM Audit a WHERE a.StaffNo = p.StaffNo)")).toInt(), 0);
    EXPECT_EQ(again, 1); // only the save that was cut off
    std::cout << "[ figures  ] " << kSaves << " saves by two copies across a server restart in " << ms << " ms; "
              << again << " save(s) saved again, none lost, none twice" << std::endl;
}

// The driver's bare "database is locked" reaches the user as what happened and what to do.
TEST(DriverTexts, ABusyDatabaseIsExplainedInWords)
{
    const dbtest::Target target = dbtest::newTarget(QStringLiteral("sqlite"));
    auto holder = dbtest::connect(target);
    holder->execute(QStringLiteral("CREATE TABLE People (StaffNo VARCHAR(10))"));
    Database waiter;
    waiter.setDriverName(target.driver);
    waiter.setParams(target.params);
    waiter.setLockTimeout(50);
    waiter.open();
    holder->startTransaction();
    holder->execute(QStringLiteral("INSERT INTO People VALUES ('1')"));
    try {
        waiter.execute(QStringLiteral("INSERT INTO People VALUES ('2')"));
        ADD_FAILURE() << "written past another connection's write";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.isLockConflict());
        EXPECT_TRUE(e.message().startsWith(QLatin1String("Another user or program kept the database busy"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QLatin1String("try again in a moment"))) << e.message().toStdString();
    }
    holder->rollback();
}

// A writing copy on SQLite killed in the middle of its saves: every save it finished stays,
// none is half stored, the file stays sound and the other copy goes on to its end.
TEST(KilledWriterChild, Saves)
{
    const QString path = qEnvironmentVariable("KESTRUM_KILLED_WRITER_DB");
    if (path.isEmpty())
        GTEST_SKIP() << "child process of another test";
    Database db;
    db.setDriverName(QStringLiteral("STANDARD"));
    db.setParams({QStringLiteral("PATH=") + path});
    db.open();
    const QString writer = qEnvironmentVariable("KESTRUM_KILLED_WRITER");
    const int count = qEnvironmentVariableIntValue("KESTRUM_KILLED_WRITER_COUNT");
    for (int i = 0; i < count; ++i) {
        const QVariantMap row{{QStringLiteral("w"), writer}, {QStringLiteral("n"), i}};
        TransactionGuard guard(db);
        db.execute(QStringLiteral("INSERT INTO Saves (Writer, N) VALUES (:w, :n)"), row);
        db.execute(QStringLiteral("INSERT INTO Audit (Writer, N) VALUES (:w, :n)"), row);
        guard.commit();
        std::printf("committed %d\n", i);
        std::fflush(stdout);
    }
}

TEST(KilledWriter, SavesOfAKilledCopyAreWholeAndTheOtherCopyGoesOn)
{
    const dbtest::Target target = dbtest::newTarget(QStringLiteral("sqlite"));
    QString folder;
    for (const QString &param : target.params) {
        if (param.startsWith(QLatin1String("PATH="), Qt::CaseInsensitive))
            folder = param.mid(5);
    }
    ASSERT_FALSE(folder.isEmpty());
    {
        auto db = dbtest::connect(target);
        db->execute(QStringLiteral("CREATE TABLE Saves (Writer VARCHAR(1), N INTEGER)"));
        db->execute(QStringLiteral("CREATE TABLE Audit (Writer VARCHAR(1), N INTEGER)"));
    }
    constexpr int kOtherSaves = 600;
    constexpr int kKilledAfter = 150;
    QProcess killed, other;
    const auto start = [&](QProcess &p, const QString &writer, int count) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KESTRUM_KILLED_WRITER_DB"), folder);
        env.insert(QStringLiteral("KESTRUM_KILLED_WRITER"), writer);
        env.insert(QStringLiteral("KESTRUM_KILLED_WRITER_COUNT"), QString::number(count));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=KilledWriterChild.Saves")});
        ASSERT_TRUE(p.waitForStarted());
    };
    QElapsedTimer timer;
    timer.start();
    start(killed, QStringLiteral("K"), 1000000);
    start(other, QStringLiteral("O"), kOtherSaves);
    // The killed copy reports each save once it is committed.
    QByteArray reported;
    int lastReported = -1;
    while (lastReported < kKilledAfter && killed.state() == QProcess::Running) {
        killed.waitForReadyRead(10000);
        reported += killed.readAllStandardOutput();
        const qsizetype at = reported.lastIndexOf("committed ");
        if (at >= 0)
            lastReported = reported.mid(at + 10, reported.indexOf('\n', at) - at - 10).toInt();
    }
    ASSERT_GE(lastReported, kKilledAfter);
    ASSERT_EQ(::kill(pid_t(killed.processId()), SIGKILL), 0); // in the middle of its saves
    killed.waitForFinished(30000);
    ASSERT_TRUE(other.waitForFinished(300000));
    EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardOutput().right(2000).toStdString();
    const qint64 ms = timer.elapsed();
    reported += killed.readAllStandardOutput();
    const int killedReported = int(reported.count("committed "));

    auto db = dbtest::connect(target);
    EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    const int killedSaves = db->scalar(QStringLiteral("SELECT count(*) FROM Saves WHERE Writer = 'K'")).toInt();
    // Every save it reported is there; at most the one it was committing when killed besides.
    EXPECT_GE(killedSaves, killedReported);
    EXPECT_LE(killedSaves, killedReported + 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(DISTINCT N) FROM Saves WHERE Writer = 'K'")).toInt(), killedSaves);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT max(N) FROM Saves WHERE Writer = 'K'")).toInt(), killedSaves - 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Saves WHERE Writer = 'O'")).toInt(), kOtherSaves);
    // No save half stored: each change has its audit line and no audit line is alone.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Audit")).toInt(),
              db->scalar(QStringLiteral("SELECT count(*) FROM Saves")).toInt());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Saves s WHERE NOT EXISTS (SELECT 1 FROM Audit a "
                                        "WHERE a.Writer = s.Writer AND a.N = s.N)")).toInt(),
              0);
    // And the file takes further saves.
    db->execute(QStringLiteral("INSERT INTO Saves (Writer, N) VALUES ('P', 1)"));
    std::cout << "[ figures  ] SQLite: " << killedSaves << " saves of the killed copy kept (" << killedReported
              << " reported), " << kOtherSaves << " of the other copy, in " << ms << " ms; integrity ok" << std::endl;
}

} } // namespace KESTRUM_UNITY_ID
