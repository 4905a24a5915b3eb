#include "ColumnCatalog.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "Query.h"
#include "ServerProxy.h"
#include "UnityId.h"
#include "UpdateSql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <csignal>
#include <functional>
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

// A copy left idle while the server restarted: whatever statement it runs first, by whichever
// path (a screen's read, a save, a statement of a dataset, rows written in bulk), runs on a new
// connection and succeeds at the first try.
TEST_F(Reconnect, EveryStatementPathOfAnIdleCopyRunsOnANewConnectionAfterARestart)
{
    for (int i = 0; i < 30; ++i)
        insert(QString::number(1000 + i));
    const auto count = [&] { return stored().size(); };
    Query screen(db.get());
    screen.setSql(QStringLiteral("SELECT StaffNo, AName FROM People WHERE StaffNo = '1000'"));
    screen.setCachedUpdates(true);
    screen.setUpdateTable(QStringLiteral("People"), {QStringLiteral("StaffNo")});
    screen.setUnaudited(QStringLiteral("a test of the connection"));
    Query kept(db.get());
    kept.setSql(QStringLiteral("SELECT count(*) AS N FROM People"));
    kept.setKeepStatement(true);
    Query onDemand(db.get());
    onDemand.setSql(QStringLiteral("SELECT StaffNo FROM People ORDER BY StaffNo"));
    onDemand.setPacketRecords(5);
    struct Case
    {
        const char *path;
        std::function<void()> before; // while the server runs
        std::function<void()> after;   // the first use after the restart
    };
    const Case cases[] = {
        {"a screen's read", [] {},
         [&] {
             Query q(db.get());
             q.setSql(QStringLiteral("SELECT StaffNo FROM People ORDER BY StaffNo"));
             q.open();
             EXPECT_EQ(q.recordCount(), count());
         }},
        {"a kept statement opened again", [&] { kept.open(); kept.close(); },
         [&] {
             kept.open();
             EXPECT_EQ(kept.fieldByName(QStringLiteral("N")).asInteger(), count());
             kept.close();
         }},
        {"rows read on demand", [&] { onDemand.open(); onDemand.fetchAllRows(); onDemand.close(); },
         [&] {
             onDemand.open();
             onDemand.fetchAllRows();
             EXPECT_EQ(onDemand.recordCount(), count());
             onDemand.close();
         }},
        {"a screen's save",
         [&] {
             screen.open();
             screen.edit();
             screen.fieldByName(QStringLiteral("AName")).setAsString(QStringLiteral("Saved"));
             screen.post();
         },
         [&] {
             Query::applyUpdates(*db, {&screen});
             EXPECT_FALSE(screen.updatesPending());
             auto other = dbtest::connect(target);
             EXPECT_EQ(other->scalar(QStringLiteral("SELECT AName FROM People WHERE StaffNo = '1000'")).toString(), QStringLiteral("Saved"));
         }},
        {"a dataset's statement", [] {},
         [&] {
             Query q(db.get());
             q.setSql(QStringLiteral("UPDATE People SET AName = 'y' WHERE StaffNo = '1001'"));
             EXPECT_EQ(q.execSql(), 1);
         }},
        {"rows written in bulk", [] {},
         [&] {
             const int before = count();
             db->executeEach(QStringLiteral("INSERT INTO People (StaffNo, AName) VALUES (:s, 'b')"),
                             {{{QStringLiteral("s"), QStringLiteral("b1")}}, {{QStringLiteral("s"), QStringLiteral("b2")}}});
             EXPECT_EQ(count(), before + 2);
         }},
        {"a transaction's first statement", [] {},
         [&] {
             TransactionGuard guard(*db);
             insert(QStringLiteral("t1"));
             guard.commit();
             EXPECT_TRUE(stored().contains(QStringLiteral("t1")));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        c.before();
        restartServer();
        try {
            c.after();
        } catch (const DbError &e) {
            ADD_FAILURE() << "refused after the server came back: " << e.message().toStdString();
        }
    }
}

// A table with a memo column, saved through a dataset whose handler writes the change log's
// audit line as the program's does: every column of the row but those read as bytes.
class ReconnectMemo : public Reconnect
{
protected:
    void SetUp() override
    {
        Reconnect::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->execute(QStringLiteral("CREATE TABLE Notes (StaffNo VARCHAR(10) NOT NULL PRIMARY KEY, MNotes BLOB SUB_TYPE TEXT)"));
        db->execute(QStringLiteral("CREATE TABLE Audit (StaffNo VARCHAR(10), Line VARCHAR(200))"));
        db->execute(QStringLiteral("INSERT INTO Notes (StaffNo, MNotes) VALUES ('1', 'first')"));
    }

    // A screen over the row with its memo typed and posted; no key named, so the save reads
    // the table's key and columns. `round` makes its statement one the connection has not laid
    // out yet.
    std::unique_ptr<Query> editedScreen(int round, const QString &typed)
    {
        auto screen = std::make_unique<Query>(db.get());
        screen->setSql(QStringLiteral("SELECT StaffNo, MNotes FROM Notes WHERE StaffNo = '1' AND %1 = %1").arg(round));
        screen->setCachedUpdates(true);
        screen->setUpdateTable(QStringLiteral("Notes"), {});
        screen->onUpdateRecord = [](Query &x, UpdateKind kind) {
            QStringList logged;
            for (Field *f : x.fields()) {
                if (f->fieldNo() > 0 && f->dataType() != ftBlob)
                    logged << f->fieldName().toUpper();
            }
            x.updateObject()->apply(kind);
            x.database()->execute(QStringLiteral("INSERT INTO Audit (StaffNo, Line) VALUES (:s, :l)"),
                                  {{QStringLiteral("s"), x.fieldByName(QStringLiteral("StaffNo")).asString()},
                                   {QStringLiteral("l"), logged.join(QLatin1Char(','))}});
            return uaApplied;
        };
        screen->open();
        screen->edit();
        screen->fieldByName(QStringLiteral("MNotes")).setAsString(typed);
        screen->post();
        return screen;
    }

    void save(Query &screen) { Query::applyUpdates(*db, {&screen}); }

    QString storedNotes()
    {
        auto other = dbtest::connect(target);
        return other->scalar(QStringLiteral("SELECT MNotes FROM Notes WHERE StaffNo = '1'")).toString();
    }

    QStringList auditLines()
    {
        auto other = dbtest::connect(target);
        QStringList lines;
        for (const QVariantList &row : other->select(QStringLiteral("SELECT Line FROM Audit")).rows)
            lines << row.at(0).toString();
        return lines;
    }
};

// Whatever an idle copy asks the catalogue first after a restart (a table's columns or key,
// a statement prepared, a save that reads them) runs on a new connection at the first try.
TEST_F(ReconnectMemo, EveryCatalogueReadOfAnIdleCopyRunsOnANewConnectionAfterARestart)
{
    std::unique_ptr<Query> screen;
    std::unique_ptr<Query> list;
    struct Case
    {
        const char *path;
        std::function<void()> before; // while the server runs
        std::function<void()> after;  // the first use after the restart
    };
    const Case cases[] = {
        {"a table's columns", [] {},
         [&] {
             const QList<columncatalog::ColumnInfo> cols = columncatalog::columns(*db, QStringLiteral("Notes"));
             ASSERT_EQ(cols.size(), 2);
             EXPECT_EQ(cols.at(1).type, ftMemo);
         }},
        {"a table's key", [] {},
         [&] { EXPECT_EQ(columncatalog::primaryKey(*db, QStringLiteral("Notes")), QStringList{QStringLiteral("STAFFNO")}); }},
        {"whether a table, a column and an index exist, and the tables' names", [] {},
         [&] {
             EXPECT_TRUE(db->tableExists(QStringLiteral("Notes")));
             restartServer();
             EXPECT_TRUE(db->fieldExists(QStringLiteral("Notes"), QStringLiteral("MNotes")));
             restartServer();
             EXPECT_FALSE(db->indexExists(QStringLiteral("NO_SUCH_INDEX")));
             restartServer();
             EXPECT_TRUE(db->tableNames().contains(QStringLiteral("NOTES"), Qt::CaseInsensitive));
             restartServer();
             EXPECT_EQ(db->columnNames(QStringLiteral("Notes")).size(), 2);
         }},
        {"a statement prepared", [] {},
         [&] {
             Query q(db.get());
             q.setSql(QStringLiteral("SELECT MNotes FROM Notes WHERE StaffNo = :s"));
             q.prepare();
         }},
        {"a save that reads the table's key and columns", [&] { screen = editedScreen(1, QStringLiteral("idle")); },
         [&] {
             save(*screen);
             EXPECT_EQ(storedNotes(), QStringLiteral("idle"));
         }},
        {"a list read on from where it stopped",
         [&] {
             for (int i = 0; i < 12; ++i)
                 insert(QString::number(100 + i));
             list = std::make_unique<Query>(db.get());
             list->setSql(QStringLiteral("SELECT StaffNo FROM People ORDER BY StaffNo"));
             list->setPacketRecords(5);
             list->open();
             list->fetchMoreRows(); // the rest waits on the list's own connection
         },
         [&] {
             list->fetchAllRows();
             EXPECT_EQ(list->recordCount(), 12);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        c.before();
        restartServer();
        try {
            c.after();
        } catch (const DbError &e) {
            ADD_FAILURE() << "refused after the server came back: " << e.message().toStdString();
        }
    }
}

// The network dropped at each request in turn while a result with a memo is laid out: the
// read runs again on a new connection, and the memo is a memo (never bytes, which would drop
// it out of the audit line).
TEST_F(ReconnectMemo, AColumnReadCutOffIsReadAgainAndNeverLaysAMemoOutAsBytes)
{
    int cuts = 0;
    for (int request = 1; request <= 16; ++request) {
        SCOPED_TRACE(request);
        // On a connection that works before the drop (the last round's may have dropped after
        // its read, as the statement was let go): one drop in the read, not two.
        db->scalar(QStringLiteral("SELECT count(*) FROM Notes"));
        proxy.cutAtRequest(request);
        {
            Query q(db.get());
            q.setSql(QStringLiteral("SELECT n.StaffNo, n.MNotes FROM Notes n WHERE %1 = %1").arg(request));
            try {
                q.open();
                EXPECT_EQ(q.fieldByName(QStringLiteral("MNotes")).dataType(), ftMemo);
                EXPECT_EQ(q.fieldByName(QStringLiteral("MNotes")).asString(), QStringLiteral("first"));
            } catch (const DbError &e) {
                ADD_FAILURE() << "a read outside a transaction refused for a dropped connection: " << e.message().toStdString();
            }
        }
        if (!proxy.cutPending())
            ++cuts;
        proxy.cutAtRequest(0);
    }
    EXPECT_GE(cuts, 4) << "the drops fell after the read";
}

// An idle copy's first save after a restart, 20 rounds, and saves with the network dropped at
// each request in turn: the first is stored at the first try; a save cut off is refused in
// words and stored whole at the next try; every audit line names the memo.
TEST_F(ReconnectMemo, ASaveAfterARestartOrACutIsStoredWithItsWholeAuditLine)
{
    int round = 0;
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const QString typed = QStringLiteral("idle %1").arg(i);
        std::unique_ptr<Query> screen = editedScreen(++round, typed);
        restartServer();
        try {
            save(*screen);
        } catch (const DbError &e) {
            ADD_FAILURE() << "the idle copy's first save was refused: " << e.message().toStdString();
        }
        EXPECT_EQ(storedNotes(), typed);
    }
    int refused = 0;
    int saves = 20;
    for (int request = 1; request <= 16; ++request) {
        SCOPED_TRACE(request);
        const QString typed = QStringLiteral("cut %1").arg(request);
        std::unique_ptr<Query> screen = editedScreen(++round, typed);
        db->scalar(QStringLiteral("SELECT count(*) FROM Notes")); // a working connection first
        proxy.cutAtRequest(request);
        try {
            save(*screen);
        } catch (const DbError &e) {
            EXPECT_TRUE(e.isConnectionLost()) << e.message().toStdString();
            ++refused;
            save(*screen); // saved again, as its user would
        }
        proxy.cutAtRequest(0);
        ++saves;
        EXPECT_EQ(storedNotes(), typed);
    }
    const QStringList lines = auditLines();
    EXPECT_EQ(lines.size(), saves);
    for (const QString &line : lines)
        EXPECT_EQ(line, QStringLiteral("STAFFNO,MNOTES"));
    std::cout << "[ figures  ] 20 first saves of an idle copy after a restart stored; " << refused
              << " of 16 saves cut off were refused and stored at the next try; " << lines.size()
              << " audit lines, each naming the memo" << std::endl;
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

// A copy of the program saving without pause: each save its change and the change's audit
// line in one transaction, saved again after a refusal as its user would. Prints each save it
// stored, and each refusal with whether it was for the lost connection and what it said.
TEST(BusyCopyChild, Saves)
{
    const QString server = qEnvironmentVariable("KESTRUM_BUSY_COPY_SERVER");
    if (server.isEmpty())
        GTEST_SKIP() << "child process of another test";
    Database db;
    db.setDriverName(QStringLiteral("INTRBASE"));
    db.setParams({QStringLiteral("Server Name=") + server, QStringLiteral("User Name=") + qEnvironmentVariable("KESTRUM_BUSY_COPY_USER"),
                  QStringLiteral("PASSWORD=") + qEnvironmentVariable("KESTRUM_BUSY_COPY_PASSWORD")});
    const int count = qEnvironmentVariableIntValue("KESTRUM_BUSY_COPY_COUNT");
    // Whether the save is there, looked at as its user would, until the server answers.
    const auto isStored = [&](const QVariantMap &row) {
        for (;;) {
            try {
                return db.scalar(QStringLiteral("SELECT count(*) FROM People WHERE StaffNo = :s"), row).toInt() > 0;
            } catch (const DbError &) {
                // still out of reach: looked at again
            }
        }
    };
    for (int i = 0; i < count; ++i) {
        const QVariantMap row{{QStringLiteral("s"), QStringLiteral("c%1").arg(i)}};
        for (bool saved = false; !saved;) {
            try {
                TransactionGuard guard(db);
                db.execute(QStringLiteral("INSERT INTO People (StaffNo, AName) VALUES (:s, 'busy')"), row);
                db.execute(QStringLiteral("INSERT INTO Audit (StaffNo, Line) VALUES (:s, 'saved')"), row);
                guard.commit();
                saved = true;
            } catch (const DbError &e) {
                std::printf("refused %d %s\n", e.isConnectionLost() ? 1 : 0, qPrintable(e.message().simplified()));
                std::fflush(stdout);
                // A commit whose answer was lost: the user looks whether the save is there.
                if (e.message().contains(QLatin1String("cannot be told whether")))
                    saved = isStored(row);
            }
        }
        std::printf("committed %d\n", i);
        std::fflush(stdout);
    }
}

// The server stopped and started again under two copies: one saving without pause in a process
// of its own, one idle with an edit on its screen. The busy copy's saves that the stop cut off
// are refused in words and stored at the next try, none lost and none twice; the idle copy's
// first read and save after the restart go through at the first try.
TEST_F(Reconnect, AServerRestartUnderABusyCopyAndAnIdleOneLosesNoSaveAndRefusesNoneAfterwards)
{
    db->execute(QStringLiteral("CREATE TABLE Audit (StaffNo VARCHAR(10), Line VARCHAR(40))"));
    insert(QStringLiteral("1"));
    Query screen(db.get());
    screen.setSql(QStringLiteral("SELECT StaffNo, AName FROM People WHERE StaffNo = '1'"));
    screen.setCachedUpdates(true);
    screen.setUpdateTable(QStringLiteral("People"), {QStringLiteral("StaffNo")});
    screen.setUnaudited(QStringLiteral("a test of the connection"));
    screen.open();
    screen.edit();
    screen.fieldByName(QStringLiteral("AName")).setAsString(QStringLiteral("Idle"));
    screen.post();

    constexpr int kSaves = 120;
    QProcess busy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString server = [&] {
        for (const QString &param : target.params) {
            if (param.startsWith(QLatin1String("Server Name="), Qt::CaseInsensitive))
                return param.mid(12);
        }
        return QString();
    }();
    const auto param = [&](const QString &name) {
        for (const QString &p : target.params) {
            if (p.startsWith(name + QLatin1Char('='), Qt::CaseInsensitive))
                return p.mid(name.size() + 1);
        }
        return QString();
    };
    env.insert(QStringLiteral("KESTRUM_BUSY_COPY_SERVER"), server);
    env.insert(QStringLiteral("KESTRUM_BUSY_COPY_USER"), param(QStringLiteral("User Name")));
    env.insert(QStringLiteral("KESTRUM_BUSY_COPY_PASSWORD"), param(QStringLiteral("PASSWORD")));
    env.insert(QStringLiteral("KESTRUM_BUSY_COPY_COUNT"), QString::number(kSaves));
    busy.setProcessEnvironment(env);
    busy.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=BusyCopyChild.Saves")});
    ASSERT_TRUE(busy.waitForStarted());
    QByteArray said;
    const auto waitFor = [&](const QByteArray &words) {
        while (!said.contains(words) && busy.state() == QProcess::Running) {
            busy.waitForReadyRead(30000);
            said += busy.readAllStandardOutput();
        }
        return said.contains(words);
    };
    ASSERT_TRUE(waitFor("committed 20\n"));
    proxy.stop(); // under the busy copy's saves
    ASSERT_TRUE(waitFor("refused ")) << "the busy copy saved through a stopped server";
    ASSERT_TRUE(proxy.start());
    ASSERT_TRUE(busy.waitForFinished(120000));
    said += busy.readAllStandardOutput();
    EXPECT_EQ(busy.exitCode(), 0) << said.right(2000).toStdString();

    // Each refusal was for the lost connection and said that nothing of the save was stored.
    int refusals = 0;
    for (const QByteArray &line : said.split('\n')) {
        if (!line.startsWith("refused "))
            continue;
        ++refusals;
        EXPECT_TRUE(line.startsWith("refused 1 ")) << line.toStdString();
        EXPECT_TRUE(line.contains("othing of this step was stored") || line.contains("nothing of it was stored")
                    || line.contains("cannot be told whether the server stored it"))
            << line.toStdString();
    }
    EXPECT_GE(refusals, 1);
    auto reader = dbtest::connect(target);
    EXPECT_EQ(reader->scalar(QStringLiteral("SELECT count(*) FROM People WHERE AName = 'busy'")).toInt(), kSaves);
    EXPECT_EQ(reader->scalar(QStringLiteral("SELECT count(DISTINCT StaffNo) FROM People WHERE AName = 'busy'")).toInt(), kSaves);
    EXPECT_EQ(reader->scalar(QStringLiteral("SELECT count(*) FROM Audit")).toInt(), kSaves);

    // The idle copy: its save and its next read at the first try.
    try {
        Query::applyUpdates(*db, {&screen});
        Query list(db.get());
        list.setSql(QStringLiteral("SELECT StaffNo FROM People"));
        list.open();
        EXPECT_EQ(list.recordCount(), kSaves + 1);
    } catch (const DbError &e) {
        ADD_FAILURE() << "the idle copy was refused after the server came back: " << e.message().toStdString();
    }
    EXPECT_EQ(reader->scalar(QStringLiteral("SELECT AName FROM People WHERE StaffNo = '1'")).toString(), QStringLiteral("Idle"));
    std::cout << "[ figures  ] busy copy: " << kSaves << " saves across a server restart, " << refusals
              << " refusal(s) while it was down, none lost, none twice; idle copy saved at the first try" << std::endl;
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
    stored:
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
