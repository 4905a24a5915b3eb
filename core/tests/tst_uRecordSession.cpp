/*
 * Runs saves of one staff record through RecordSession and checks what is left in the tables, the
 * edit buffers, the audit file and the lock table. A test edits the cached People query, begins a
 * save, queues follow-on steps, writes for other databases and an announcement, and then calls
 * save, which works through them. Steps and checks share the fixture's employee database, its two
 * data sets and one log. Writes elsewhere and the announcement come after the employee database
 * has committed, so a failed save leaves both undone.
 */
#include "uRecordSession.h"

#include "Common.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Query.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "logfile.h"
#include "uConnections.h"
#include "uLocks.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QFile>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// An employee database with its lock table and two tables a save writes: the record and a
// follow-on table; a second database stands for the register a save writes after its commit.
const char *const kSessionSchema = R"(
table TLock @Employee
  ALockID        A 100  key
  ALockRecord    A 100  key
  ALockUser      A 100
  ALockCopy      A 100

table People @Employee
  StaffNo    A 20 key
  Name       A 50

table Hist @Employee
  IKey       I key
  StaffNo    A 20
  Event      A 50

table Register @Other
  StaffNo    A 20 key
  Name       A 50
)";

// One schema text serves both test databases. The local statics make the parse run once, on the
// first call, because the lambda's result initialises parsed; later calls return the same object.
Schema &sessionSchema()
{
    static Schema schema;
    static const bool parsed = [] {
        schema.parse(QString::fromLatin1(kSessionSchema), QStringLiteral("sessiontest"));
        return true;
    }();
    (void)parsed;
    return schema;
}

// Gives each test a freshly filled site: staff member E1, Ann Murphy, and one history row with key
// 1. The checks read the tables by SQL through emp and other, so they see what is stored and not
// what a query still holds back.
class RecordSessionTest : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override
    {
        return {.schemas = testsupport::SiteOptions::Schemas::Core,
                .registered = {{QStringLiteral("Vezoza-VU"), {}}, {QStringLiteral("Global-Prod"), {}}}};
    }
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        ReloadMessages();
        SaveCurrentUserName(QStringLiteral("jsmith"));
        SetCurrentDatabase(QStringLiteral("Company"), testenv::newDir(QStringLiteral("company")));
        emp = &site->newDatabase({QStringLiteral("Employee")}, sessionSchema());
        site->registerAs(QStringLiteral("Employee"), *emp);
        other = &site->newDatabase({QStringLiteral("Other")}, sessionSchema());
        log.setLogFileName(testenv::newDir(QStringLiteral("audit")) + QStringLiteral("/20260102.kol"));
        // These rows go in by plain SQL, past the data sets and their log, so the audit file has
        // no entry for them.
        emp->execute(QStringLiteral("INSERT INTO People (StaffNo, Name) VALUES ('E1', 'Ann Murphy')"));
        emp->execute(QStringLiteral("INSERT INTO Hist (IKey, StaffNo, Event) VALUES (1, 'E1', 'Joined')"));
        people = dataSet(QStringLiteral("qryPeople"), QStringLiteral("SELECT * FROM People"), QStringLiteral("People"),
                         QStringLiteral("StaffNo"));
        hist = dataSet(QStringLiteral("qryHist"), QStringLiteral("SELECT * FROM Hist"), QStringLiteral("Hist"),
                       QStringLiteral("IKey"));
    }
    void TearDown() override
    {
        // The queries work on emp, so they are let go before the base class takes down the site it
        // came from.
        people.reset();
        hist.reset();
        DriverSiteTest::TearDown();
        CurrentLogin = 0;
    }

    // Builds a query whose posts stay in memory until they are applied: with cached updates on,
    // updatesPending tells whether an edit still waits. The table and key say where a changed row
    // is written back.
    std::unique_ptr<Query> dataSet(const QString &name, const QString &sql, const QString &table, const QString &key)
    {
        auto q = std::make_unique<Query>(emp, &owner);
        q->setObjectName(name);
        q->setSql(sql);
        q->setCachedUpdates(true);
        q->setUpdateTable(table, {key});
        AttachChangeLog(*q, log);
        q->open();
        return q;
    }

    // The user's edit of the record.
    void editName(const QString &name)
    {
        people->edit();
        people->fieldByName(QStringLiteral("Name")).setAsString(name);
        people->post();
    }
    // A follow-on step: one history row with the key given (1 is taken: the insert fails).
    RecordSession::Step addHistory(int key)
    {
        // Nothing happens to hist when the step is made: the lambda holds the key by value and
        // appends the row when the save runs it. It also holds this, so it must not outlive the
        // fixture.
        return [this, key] {
            hist->append();
            hist->fieldByName(QStringLiteral("IKey")).setAsInteger(key);
            hist->fieldByName(QStringLiteral("StaffNo")).setAsString(QStringLiteral("E1"));
            hist->fieldByName(QStringLiteral("Event")).setAsString(QStringLiteral("Renamed"));
            hist->post();
            // The row has to be applied inside the step: save is given only people, so hist would
            // otherwise keep it cached.
            log.ApplyAndLog(*emp, {hist.get()});
        };
    }
    QString storedName() { return emp->scalar(QStringLiteral("SELECT Name FROM People WHERE StaffNo = 'E1'")).toString(); }
    int count(Database &db, const QString &table) { return db.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(); }
    QStringList audit() { return QFile::exists(log.LogFileName()) ? ReadAuditFile(log.LogFileName()) : QStringList(); }

    Database *emp = nullptr;
    Database *other = nullptr;
    // Declared before the queries: members are destroyed in reverse order, so the queries go while
    // the owner and log they were given still exist.
    QObject owner;
    TLogFile log;
    std::unique_ptr<Query> people;
    std::unique_ptr<Query> hist;
};

// A save of several writes with a fault injected after the first, at each later point: the
// employee database keeps nothing, the user's edit and the lock stay, the error is reported,
// and nothing is written to the other database or announced.
TEST_P(RecordSessionTest, AFaultAfterTheFirstWriteLeavesNothingStoredAndKeepsTheEditAndTheLock)
{
    const struct Case
    {
        const char *name;
        QList<int> historyKeys; // key 1 is taken: its insert fails
        bool faultAfter;        // a step that raises after the rows
        const char *error;
    } cases[] = {
        {"second write refused", {2, 1}, false, ""},
        {"fault after the writes", {2}, true, "injected fault"},
    };
    // One session serves both failing cases and the successful save, so begin must be able to
    // start again after a failure, with the lock taken just once.
    RecordSession session(RecordSession::LockTable::Employee);
    QString holder;
    ASSERT_EQ(session.lock(QStringLiteral("E1"), QStringLiteral("frmEmpDts"), QStringLiteral("frmEmpDts"),
                           QStringLiteral("jsmith"), holder),
              RecordSession::LockOutcome::Taken);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editName(QStringLiteral("Ann Walsh"));
        session.begin(RecordSession::Operation::Save);
        // In the first case key 2 is inserted and key 1 then hits the seeded row; the rollback
        // must take key 2 out again, or the second case could not insert it.
        for (int key : c.historyKeys)
            session.addStep(addHistory(key));
        if (c.faultAfter)
            session.addStep([] { throw DbError(QStringLiteral("injected fault")); });
        // The step appends its row anew at each save, so a row left pending in hist after a
        // failure would be written along with the new one.
        session.discardOnFailure(hist.get());
        int announced = 0;
        session.afterCommit(*other, [](Database &db) {
            db.execute(QStringLiteral("INSERT INTO Register (StaffNo, Name) VALUES ('E1', 'Ann Walsh')"));
        });
        session.onCommitted([&announced] { ++announced; });

        EXPECT_THROW(session.save(&log, emp, {people.get()}), DbError);

        EXPECT_EQ(session.state(), RecordSession::State::Failed);
        EXPECT_FALSE(session.lastError().isEmpty());
        if (*c.error) {
            EXPECT_EQ(session.lastError(), QString::fromLatin1(c.error));
        }
        EXPECT_EQ(storedName(), QStringLiteral("Ann Murphy"));
        EXPECT_EQ(count(*emp, QStringLiteral("Hist")), 1);
        EXPECT_EQ(count(*other, QStringLiteral("Register")), 0);
        EXPECT_EQ(announced, 0);
        EXPECT_TRUE(audit().isEmpty());
        EXPECT_FALSE(emp->inTransaction());
        // The edit waits for the next save; the follow-on rows are made again by it.
        EXPECT_TRUE(people->updatesPending());
        EXPECT_EQ(people->fieldByName(QStringLiteral("Name")).asString(), QStringLiteral("Ann Walsh"));
        EXPECT_FALSE(hist->updatesPending());
        EXPECT_TRUE(session.holdsLock());
        EXPECT_EQ(count(*emp, QStringLiteral("TLock")), 1);
    }

    // The next save of the same edit writes it all once.
    session.begin(RecordSession::Operation::Save);
    session.addStep(addHistory(2));
    session.discardOnFailure(hist.get());
    int announced = 0;
    session.afterCommit(*other, [](Database &db) {
        db.execute(QStringLiteral("INSERT INTO Register (StaffNo, Name) VALUES ('E1', 'Ann Walsh')"));
    });
    session.onCommitted([&announced] { ++announced; });
    // No new edit is made before this save: people still holds Ann Walsh from the loop, and that
    // pending change is what gets written.
    session.save(&log, emp, {people.get()});
    EXPECT_TRUE(session.committed());
    EXPECT_EQ(storedName(), QStringLiteral("Ann Walsh"));
    EXPECT_EQ(count(*emp, QStringLiteral("Hist")), 2);
    EXPECT_EQ(count(*other, QStringLiteral("Register")), 1);
    EXPECT_EQ(announced, 1);
    // Two changes went through the log, the edited People row and the Hist row; the Register row
    // was inserted by plain SQL and is not among them.
    EXPECT_EQ(audit().size(), 2);
    EXPECT_FALSE(people->updatesPending());
    session.releaseLock();
    EXPECT_EQ(count(*emp, QStringLiteral("TLock")), 0);
}

// A write to another database fails after the commit: the employee database is complete, the
// failure names the database, the others still run and the change is announced.
TEST_P(RecordSessionTest, AFailedWriteElsewhereAfterTheCommitIsNamedAndLeavesTheSaveWhole)
{
    RecordSession session(RecordSession::LockTable::Employee);
    editName(QStringLiteral("Ann Walsh"));
    session.begin(RecordSession::Operation::Save);
    session.addStep(addHistory(2));
    // Takes a name instead of a database, and the name becomes the prefix of the recorded failure.
    // It is queued before the Register write, so the row found there shows that a failure does not
    // stop the other work.
    session.afterCommit(QStringLiteral("kcensus"), [] { throw DbError(QStringLiteral("census is offline")); });
    session.afterCommit(*other, [](Database &db) {
        db.execute(QStringLiteral("INSERT INTO Register (StaffNo, Name) VALUES ('E1', 'Ann Walsh')"));
    });
    bool announced = false;
    session.onCommitted([&announced] { announced = true; });
    // This call must return normally: the employee data is committed by then, so a later failure
    // is collected in laterFailures instead of being thrown.
    session.save(&log, emp, {people.get()});

    EXPECT_TRUE(session.committed());
    EXPECT_EQ(session.laterFailures(), QStringList{QStringLiteral("kcensus: census is offline")});
    EXPECT_EQ(storedName(), QStringLiteral("Ann Walsh"));
    EXPECT_EQ(count(*emp, QStringLiteral("Hist")), 2);
    EXPECT_EQ(count(*other, QStringLiteral("Register")), 1);
    EXPECT_TRUE(announced);
}

// Nothing is applied without the change log: the save is refused and the edit waits.
TEST_P(RecordSessionTest, ASaveWithoutTheChangeLogIsRefusedAndWritesNothing)
{
    RecordSession session(RecordSession::LockTable::Employee);
    editName(QStringLiteral("Ann Walsh"));
    session.begin(RecordSession::Operation::Save);
    session.addStep(addHistory(2));
    EXPECT_THROW(session.save(nullptr, emp, {people.get()}), DbError);
    EXPECT_EQ(session.state(), RecordSession::State::Failed);
    EXPECT_TRUE(session.lastError().contains(QStringLiteral("change log")));
    EXPECT_EQ(storedName(), QStringLiteral("Ann Murphy"));
    // addHistory uses the fixture's own log, so it could write even when the session has none; a
    // count of 1 shows that nothing of the step was kept.
    EXPECT_EQ(count(*emp, QStringLiteral("Hist")), 1);
    EXPECT_TRUE(people->updatesPending());
}

// A user releases only the lock that user's session took: a refused lock leaves the holder's
// row, and releasing twice removes nothing more.
TEST_P(RecordSessionTest, ASessionReleasesOnlyTheLockItTook)
{
    RecordSession mine(RecordSession::LockTable::Employee);
    RecordSession theirs(RecordSession::LockTable::Employee);
    QString holder;
    ASSERT_EQ(theirs.lock(QStringLiteral("E1"), QStringLiteral("frmEmpDts"), QStringLiteral("frmEmpDts"),
                          QStringLiteral("mbrown"), holder),
              RecordSession::LockOutcome::Taken);
    EXPECT_EQ(mine.lock(QStringLiteral("E1"), QStringLiteral("frmEmpDts"), QStringLiteral("frmEmpDts"),
                        QStringLiteral("jsmith"), holder),
              RecordSession::LockOutcome::Held);
    EXPECT_EQ(holder, QStringLiteral("mbrown"));
    EXPECT_FALSE(mine.holdsLock());
    // mine holds nothing at this point, so this must leave the E1 row alone even though mine asked
    // for the same record.
    mine.releaseLock();
    EXPECT_EQ(count(*emp, QStringLiteral("TLock")), 1);

    ASSERT_EQ(mine.lock(QStringLiteral("E2"), QStringLiteral("frmEmpDts"), QStringLiteral("frmEmpDts"),
                        QStringLiteral("jsmith"), holder),
              RecordSession::LockOutcome::Taken);
    EXPECT_EQ(count(*emp, QStringLiteral("TLock")), 2);
    mine.releaseLock();
    mine.releaseLock();
    // Of the two rows, E1 for mbrown and E2 for jsmith, one remains, so the query needs no WHERE.
    // Had the second release taken a row too, the result would be empty.
    EXPECT_EQ(emp->scalar(QStringLiteral("SELECT ALockUser FROM TLock")).toString(), QStringLiteral("mbrown"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, RecordSessionTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
