/*
 * Drives a Query with cached updates against each database kind in turn and checks both what the
 * dataset shows and what the table holds. Edits, inserts and deletes pile up in the query's cache;
 * applyUpdates() turns them into statements through an UpdateSql object, and commitUpdates() then
 * makes the written values the new old values. That order, with the transaction committed in
 * between, is what lets a failed save be repeated. Handlers can take over the writing of a record
 * or decide what a failed write means. Old values find the row again, so a change saved by
 * somebody else in the meantime is noticed instead of overwritten.
 */
#include "DataSetTestTables.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Query.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "UpdateSql.h"

#include <QScopeGuard>
#include <functional>
#include <gtest/gtest.h>

using namespace datasettest;

namespace { namespace KESTRUM_UNITY_ID {

// The parameter is a database kind, handed to newDatabase(). GoogleTest builds a new fixture
// object for each test and kind, so neither cached changes nor handlers carry over from one test
// to the next.
class CachedUpdatesTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        db = dbtest::newDatabase(GetParam());
        fillCars(*db);
        q = std::make_unique<Query>(db.get());
        // The object name is what a refused apply puts in front of its error message ("qryCars:
        // "), which a later test looks for.
        q->setObjectName(QStringLiteral("qryCars"));
        q->setSql(QStringLiteral("SELECT * FROM Cars ORDER BY AREG"));
        q->setCachedUpdates(true);
        // These tests drive the write path itself: no change log exists at this layer.
        q->setUnaudited(QStringLiteral("platform test table"));
        q->setUpdateTable(QStringLiteral("Cars"), {QStringLiteral("AREG")});
        q->open();
    }

    // Reads through the database and not through q, so it shows what has been written, whatever is
    // waiting in the cache. Each entry is "key=make", for example "A1=Ford".
    QStringList makes() { return stored(*db, QStringLiteral("Cars"), QStringLiteral("AREG"), QStringLiteral("AMAKE")); }

    // Leaves the cursor on the changed record, which callers rely on when they ask for
    // updateStatus() or call revertRecord() next. A failed ASSERT_TRUE here leaves this helper
    // only; the calling test goes on.
    void setMake(const QString &reg, const QString &make)
    {
        ASSERT_TRUE(q->locate(QStringLiteral("AREG"), reg));
        q->edit();
        q->fieldByName(QStringLiteral("AMAKE")).setAsString(make);
        q->post();
    }

    // Adds to the cache of q and leaves the cursor on the new record. This member hides
    // datasettest::addCar, which puts a row straight into the table; tests that need that one must
    // write the namespace out.
    void addCar(const QString &reg, const QString &make)
    {
        q->append();
        q->fieldByName(QStringLiteral("AREG")).setAsString(reg);
        q->fieldByName(QStringLiteral("AMAKE")).setAsString(make);
        q->post();
    }

    // The order matters. If applyUpdates() throws, the guard goes out of scope without a commit
    // and rolls back, and commitUpdates() is not reached, so the cache still holds the changes.
    // Clearing the cache before the commit would lose them if the commit failed.
    void save()
    {
        TransactionGuard guard(*db);
        q->applyUpdates();
        guard.commit();
        q->commitUpdates();
    }

    // The rows SetUp starts from, in key order. Comparing makes() with this list is how the tests
    // show that nothing was written.
    const QStringList original{QStringLiteral("A1=Ford"), QStringLiteral("B2=Audi"), QStringLiteral("C3=ford"),
                               QStringLiteral("D4=Volvo")};
    // Declared before q so that it is destroyed after it: the query holds a plain pointer to the
    // database.
    std::unique_ptr<Database> db;
    std::unique_ptr<Query> q;
};

TEST_P(CachedUpdatesTest, ChangesWaitInTheCacheAndAreWrittenWithTheirOldValues)
{
    // A key change: the row is found by its old key.
    ASSERT_TRUE(q->locate(QStringLiteral("AREG"), QStringLiteral("A1")));
    q->edit();
    q->fieldByName(QStringLiteral("AREG")).setAsString(QStringLiteral("A9"));
    q->post();
    // The record now shows A9, but the table still has A1. The old value is what the statement's
    // :OLD_AREG takes, so a modify that looked for the new key would find no row.
    EXPECT_EQ(q->fieldByName(QStringLiteral("AREG")).oldValue().toString(), QStringLiteral("A1"));
    EXPECT_EQ(q->updateStatus(), usModified);
    setMake(QStringLiteral("A9"), QStringLiteral("Ford Ka")); // a second edit keeps the first old values
    EXPECT_EQ(q->fieldByName(QStringLiteral("AREG")).oldValue().toString(), QStringLiteral("A1"));
    addCar(QStringLiteral("E5"), QStringLiteral("Kia"));
    EXPECT_EQ(q->updateStatus(), usInserted);
    // An inserted record was not read from the table, so it has no old values to offer.
    EXPECT_TRUE(q->fieldByName(QStringLiteral("AMAKE")).oldValue().isNull());
    ASSERT_TRUE(q->locate(QStringLiteral("AREG"), QStringLiteral("B2")));
    q->deleteRecord();
    // Four rows read, plus E5, minus B2. The deleted record leaves the view at once although its
    // row is still stored.
    EXPECT_EQ(q->recordCount(), 4);
    EXPECT_TRUE(q->updatesPending());
    EXPECT_EQ(makes(), original) << "nothing is written before the apply";

    save();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(makes(), (QStringList{QStringLiteral("A9=Ford Ka"), QStringLiteral("C3=ford"), QStringLiteral("D4=Volvo"),
                                    QStringLiteral("E5=Kia")}));
    q->first();
    EXPECT_EQ(q->updateStatus(), usUnmodified);
    // After the commit the written values count as read: the old key is now A9. Were it still A1,
    // the next change of this record would look for a row that no longer exists.
    EXPECT_EQ(q->fieldByName(QStringLiteral("AREG")).oldValue().toString(), QStringLiteral("A9"));
}

TEST_P(CachedUpdatesTest, AFailedApplyIsRolledBackAndTheCacheKept)
{
    setMake(QStringLiteral("A1"), QStringLiteral("Changed"));
    // B2 is already a key in the table, so the insert is rejected while the update of A1 is part
    // of the same open transaction.
    addCar(QStringLiteral("B2"), QStringLiteral("Duplicate key")); // fails after the modify was written
    try {
        save();
        FAIL() << "the duplicate key was accepted";
    } catch (const DbError &) {
    }
    // The guard inside save() was destroyed while the exception travelled up, so the rollback is
    // done before these checks run.
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(makes(), original) << "nothing half-written";
    EXPECT_TRUE(q->updatesPending());
    ASSERT_TRUE(q->locate(QStringLiteral("AREG"), QStringLiteral("A1")));
    // A1's own statement succeeded before the rollback, yet the record still counts as modified.
    // Were its status cleared as soon as it was written, the second save would skip A1 and lose
    // "Changed".
    EXPECT_EQ(q->updateStatus(), usModified);
    EXPECT_EQ(q->fieldByName(QStringLiteral("AMAKE")).asString(), QStringLiteral("Changed"));

    // The user corrects the new record and saves again: everything is written.
    ASSERT_TRUE(q->locate(QStringLiteral("AMAKE"), QStringLiteral("Duplicate key")));
    // Editing a record that is itself still waiting to be inserted keeps it an insert, now with
    // key E5, so the second save sends the new key and does not look for a stored B2 to update.
    q->edit();
    q->fieldByName(QStringLiteral("AREG")).setAsString(QStringLiteral("E5"));
    q->post();
    save();
    EXPECT_EQ(makes(), (QStringList{QStringLiteral("A1=Changed"), QStringLiteral("B2=Audi"), QStringLiteral("C3=ford"),
                                    QStringLiteral("D4=Volvo"), QStringLiteral("E5=Duplicate key")}));
}

TEST_P(CachedUpdatesTest, UpdateHandlerSeesEachChangeThenLetsTheUpdateObjectWrite)
{
    // The data modules' shared handler: one log line per change, then the update object writes.
    QStringList log;
    // Called during applyUpdates() once for each changed record, with the dataset in state dsApply
    // and placed on that record, so fields give both the old and the new value. Here one line is
    // built per change, for example "1,C3>C3,ford>Fiat".
    q->onUpdateRecord = [&log](Query &x, UpdateKind kind) {
        EXPECT_EQ(x.state(), dsApply);
        // The log has its own numbering, 0 for insert, 1 for modify and 2 for delete, spelled out
        // here so that it does not depend on the values of the UpdateKind enumerators.
        const int logKind = kind == ukInsert ? 0 : (kind == ukModify ? 1 : 2);
        QString line = QString::number(logKind);
        for (const QString &f : {QStringLiteral("AREG"), QStringLiteral("AMAKE")})
            line += QLatin1Char(',') + x.fieldByName(f).oldValue().toString() + QLatin1Char('>')
                + x.fieldByName(f).newValue().toString();
        log.append(line);
        // Runs the statement for this kind with the current record's values. Returning uaApplied
        // reports the record as written, so the handler has to have done the writing itself.
        x.updateObject()->apply(kind);
        return uaApplied;
    };
    setMake(QStringLiteral("C3"), QStringLiteral("Fiat"));
    addCar(QStringLiteral("E5"), QStringLiteral("Kia"));
    ASSERT_TRUE(q->locate(QStringLiteral("AREG"), QStringLiteral("D4")));
    q->deleteRecord();
    // Moves to E5, the last record left. Applying visits the other changed records too, and the
    // check at the end of the test shows that the cursor comes back here.
    q->last();
    save();
    // The lines come in the order in which the changes were made. An insert has empty old values
    // (">E5"), while a delete shows its unchanged values on both sides ("D4>D4").
    EXPECT_EQ(log, (QStringList{QStringLiteral("1,C3>C3,ford>Fiat"), QStringLiteral("0,>E5,>Kia"),
                                QStringLiteral("2,D4>D4,Volvo>Volvo")}));
    EXPECT_EQ(makes(), (QStringList{QStringLiteral("A1=Ford"), QStringLiteral("B2=Audi"), QStringLiteral("C3=Fiat"),
                                    QStringLiteral("E5=Kia")}));
    EXPECT_EQ(q->fieldByName(QStringLiteral("AREG")).asString(), QStringLiteral("E5")) << "the cursor stays";
}

TEST_P(CachedUpdatesTest, TheUpdateErrorHandlerDecides)
{
    // One answer the error handler can give, with the exception that should leave applyUpdates()
    // and whether B2 should still be a pending change afterwards.
    struct Case
    {
        const char *name;
        UpdateAction action;
        const char *outcome; // "ok", "DbError", "AbortError"
        bool b2Pending;      // the failed change still in the cache after commitUpdates
    };
    // Fail and abort both stop the save but raise different exceptions. Skip lets the save succeed
    // and keeps the change, applied drops the change as if it had been written, and retry runs the
    // statement again.
    const Case cases[] = {
        {"fail", uaFail, "DbError", true},
        {"abort", uaAbort, "AbortError", true},
        {"skip", uaSkip, "ok", true},
        {"applied", uaApplied, "ok", false},
        {"retry", uaRetry, "ok", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db->execute(QStringLiteral("DELETE FROM Cars"));
        datasettest::addCar(*db, QStringLiteral("A1"), QStringLiteral("Ford"), 1, 1.0, QDateTime(), QStringLiteral("TRUE"));
        datasettest::addCar(*db, QStringLiteral("B2"), QStringLiteral("Audi"), 2, 2.0, QDateTime(), QStringLiteral("TRUE"));
        // Reopening reads the two fresh rows and drops what the case before left in the cache,
        // since fail, abort and skip all leave B2 pending.
        q->close();
        q->open();
        setMake(QStringLiteral("B2"), QStringLiteral("Seat"));
        // A1 is the change nothing is wrong with. Whenever the outcome is "ok" it has to be stored
        // as Saab, so what is decided about B2 must not cost A1 its write.
        setMake(QStringLiteral("A1"), QStringLiteral("Saab"));
        // Someone else deletes B2 meanwhile: its modify finds no row.
        db->execute(QStringLiteral("DELETE FROM Cars WHERE AREG = 'B2'"));
        int calls = 0;
        q->onUpdateError = [&](Query &x, const DbError &error, UpdateKind kind) {
            ++calls;
            EXPECT_EQ(kind, ukModify);
            EXPECT_EQ(x.fieldByName(QStringLiteral("AREG")).asString(), QStringLiteral("B2"));
            EXPECT_TRUE(error.isRecordChanged()) << error.message().toStdString();
            // For a retry, B2 is put back with the make that was read, Audi, so the second attempt
            // finds its row and the handler is called just once. The condition on calls keeps a
            // second call from inserting the same key again.
            if (c.action == uaRetry && calls == 1) {
                datasettest::addCar(*db, QStringLiteral("B2"), QStringLiteral("Audi"), 2, 2.0, QDateTime(), QStringLiteral("TRUE"));
            }
            return c.action;
        };
        QString outcome = QStringLiteral("ok");
        {
            // The exceptions are caught inside this block, so the guard is still alive in the
            // catch clauses and rolls back at the closing brace, before the table is queried
            // below.
            TransactionGuard guard(*db);
            try {
                q->applyUpdates();
                guard.commit();
                q->commitUpdates();
            } catch (const DbError &) {
                outcome = QStringLiteral("DbError");
            } catch (const AbortError &) {
                outcome = QStringLiteral("AbortError");
            }
        }
        // The lambda refers to c and calls, which end with this pass of the loop, so it must not
        // stay attached beyond it.
        q->onUpdateError = nullptr;
        EXPECT_EQ(outcome, QLatin1String(c.outcome));
        ASSERT_TRUE(q->locate(QStringLiteral("AREG"), QStringLiteral("B2")));
        // With "applied" B2 counts as unmodified although the table has no such row: the dataset
        // takes the handler's word. With "skip" commitUpdates() runs but leaves B2 modified, so a
        // later save can try it again.
        EXPECT_EQ(q->updateStatus() == usModified, c.b2Pending);
        if (outcome == QLatin1String("ok")) {
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT AMAKE FROM Cars WHERE AREG = 'A1'")).toString(),
                      QStringLiteral("Saab"));
        }
        if (c.action == uaRetry) {
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT AMAKE FROM Cars WHERE AREG = 'B2'")).toString(),
                      QStringLiteral("Seat"));
        }
    }
}

TEST_P(CachedUpdatesTest, CancelUpdatesRestoresTheRowsAsRead)
{
    setMake(QStringLiteral("C3"), QStringLiteral("Fiat"));
    addCar(QStringLiteral("E5"), QStringLiteral("Kia"));
    ASSERT_TRUE(q->locate(QStringLiteral("AREG"), QStringLiteral("B2")));
    q->deleteRecord();
    // One change of each kind is waiting here, so cancelling has to put back a value, remove a new
    // record and bring a deleted one back to its old place.
    q->cancelUpdates();
    EXPECT_FALSE(q->updatesPending());
    // Compares both columns at once: the four keys in order, followed by the four makes.
    EXPECT_EQ(column(*q, QStringLiteral("AREG")) + column(*q, QStringLiteral("AMAKE")),
              (QStringList{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3"), QStringLiteral("D4"),
                           QStringLiteral("Ford"), QStringLiteral("Audi"), QStringLiteral("ford"), QStringLiteral("Volvo")}));
    EXPECT_EQ(makes(), original);
}

TEST_P(CachedUpdatesTest, RevertRecordUndoesOneRecord)
{
    setMake(QStringLiteral("A1"), QStringLiteral("Fiat"));
    setMake(QStringLiteral("B2"), QStringLiteral("Seat"));
    // Works on the current record, where setMake() left the cursor. The change to A1 stays in the
    // cache and is written by the save below.
    q->revertRecord(); // B2
    EXPECT_EQ(q->fieldByName(QStringLiteral("AMAKE")).asString(), QStringLiteral("Audi"));
    EXPECT_EQ(q->updateStatus(), usUnmodified);
    addCar(QStringLiteral("E5"), QStringLiteral("Kia"));
    // Undoing an insert removes the record altogether, which brings the count from five back to
    // four.
    q->revertRecord(); // the new record goes
    EXPECT_EQ(q->recordCount(), 4);
    save();
    EXPECT_EQ(makes(), (QStringList{QStringLiteral("A1=Fiat"), QStringLiteral("B2=Audi"), QStringLiteral("C3=ford"),
                                    QStringLiteral("D4=Volvo")}));
}

TEST_P(CachedUpdatesTest, SeveralDatasetsAreSavedAllOrNothing)
{
    db->execute(QStringLiteral("CREATE TABLE Trips (IKEY INTEGER NOT NULL PRIMARY KEY, AREG VARCHAR(10))"));
    db->execute(QStringLiteral("INSERT INTO Trips VALUES (1, 'A1')"));
    // A second dataset on the same database, set up like q, so that one transaction can cover
    // both.
    Query trips(db.get());
    trips.setSql(QStringLiteral("SELECT * FROM Trips"));
    trips.setCachedUpdates(true);
    trips.setUnaudited(QStringLiteral("platform test table"));
    trips.setUpdateTable(QStringLiteral("Trips"), {QStringLiteral("IKEY")});
    trips.open();
    setMake(QStringLiteral("A1"), QStringLiteral("Fiat"));
    trips.append();
    trips.fieldByName(QStringLiteral("IKEY")).setAsInteger(1); // duplicate
    trips.post();
    // The static form takes the datasets in writing order and handles the transaction and the
    // clearing of the caches itself, so no guard is needed here. The update of A1 is undone when
    // the key 1 in Trips is refused, and both datasets keep their changes.
    EXPECT_THROW(Query::applyUpdates(*db, {q.get(), &trips}), DbError);
    EXPECT_EQ(makes(), original);
    EXPECT_TRUE(q->updatesPending());
    EXPECT_TRUE(trips.updatesPending());

    // The cursor is still on the refused record. Correcting its key to 2 is enough, as the change
    // to A1 is still waiting in q and is sent again with it.
    trips.edit();
    trips.fieldByName(QStringLiteral("IKEY")).setAsInteger(2);
    trips.post();
    Query::applyUpdates(*db, {q.get(), &trips});
    EXPECT_FALSE(q->updatesPending());
    EXPECT_FALSE(trips.updatesPending());
    EXPECT_EQ(makes().first(), QStringLiteral("A1=Fiat"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Trips")).toInt(), 2);
}

TEST_P(CachedUpdatesTest, StatementsForATableUseItsKey)
{
    UpdateSql *upd = q->updateObject();
    ASSERT_NE(upd, nullptr);
    // Joining with ", :" and putting one colon in front turns the field list into placeholders:
    // AREG and AMAKE become ":AREG, :AMAKE".
    EXPECT_EQ(upd->insertSql(), QStringLiteral("INSERT INTO Cars (%1) VALUES (%2)")
                                    .arg(q->fieldNames().join(QStringLiteral(", ")),
                                         QLatin1Char(':') + q->fieldNames().join(QStringLiteral(", :"))));
    // In SQL a plain "=" is not true when either side is null, so a column read as null would not
    // match its own row. The null-aware spelling differs between databases, which is why the
    // dialect is asked for it.
    const QString makeAsRead = db->dialect().nullSafeEqual(QStringLiteral("AMAKE"), QStringLiteral(":OLD_AMAKE"));
    EXPECT_TRUE(upd->modifySql().contains(QStringLiteral(" WHERE AREG = :OLD_AREG AND ") + makeAsRead))
        << upd->modifySql().toStdString();
    EXPECT_TRUE(upd->deleteSql().startsWith(QStringLiteral("DELETE FROM Cars WHERE AREG = :OLD_AREG AND ") + makeAsRead))
        << upd->deleteSql().toStdString();

    // Without a key the primary key serves; without one, every plain column (null-aware).
    db->execute(QStringLiteral("CREATE TABLE Notes (ANAME VARCHAR(20), IVALUE INTEGER, MBODY BLOB SUB_TYPE TEXT)"));
    // Both rows have the same ANAME and differ only in IVALUE, where one is null. Without a
    // null-aware comparison the first could not be found, and without IVALUE in the condition the
    // two could not be told apart.
    db->execute(QStringLiteral("INSERT INTO Notes (ANAME, IVALUE) VALUES ('a', NULL)"));
    db->execute(QStringLiteral("INSERT INTO Notes (ANAME, IVALUE) VALUES ('a', 2)"));
    Query notes(db.get());
    notes.setSql(QStringLiteral("SELECT * FROM Notes ORDER BY IVALUE"));
    notes.setCachedUpdates(true);
    notes.setUnaudited(QStringLiteral("platform test table"));
    // No update table or key is named for this query, so its statements have to be worked out from
    // the SELECT.
    notes.setRequestLive(true);
    notes.open();
    // Relies on the row with the null coming first in the ORDER BY; the delete below then meets
    // ('a', 2).
    notes.edit(); // ('a', null)
    notes.fieldByName(QStringLiteral("MBODY")).setAsString(QStringLiteral("first"));
    notes.post();
    notes.next();
    notes.deleteRecord(); // ('a', 2)
    // The same sequence as save(), written out because that helper works on q.
    TransactionGuard guard(*db);
    notes.applyUpdates();
    guard.commit();
    notes.commitUpdates();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Notes")).toInt(), 1);
    Query check(db.get());
    check.setSql(QStringLiteral("SELECT MBODY FROM Notes WHERE IVALUE IS NULL"));
    check.open();
    EXPECT_EQ(check.fieldByName(QStringLiteral("MBODY")).asString(), QStringLiteral("first"));
}

// Another user's change saved between this user's read and save is never overwritten: the
// modify finds the row only while the columns it changes hold what was read, the delete
// only while every column does; a column the other user changed and this one did not keeps
// their value. Every column type round-trips its old value, so an untouched row is found.
TEST_P(CachedUpdatesTest, AChangeSavedMeanwhileByAnotherUserIsNeverOverwritten)
{
    // Wraps a function that sets fields into a complete edit and post on the current record. The
    // inner lambda keeps its own copy of it, so the result can be stored in the case table and
    // called later.
    const auto edit = [](std::function<void(Query &)> set) {
        return [set](Query &x) {
            x.edit();
            set(x);
            x.post();
        };
    };
    // Hides the fixture's setMake() within this test. It only sets the field, and a null string
    // stands for emptying the column.
    const auto setMake = [](const QString &make) {
        return [make](Query &x) {
            if (make.isNull())
                x.fieldByName(QStringLiteral("AMAKE")).clear();
            else
                x.fieldByName(QStringLiteral("AMAKE")).setAsString(make);
        };
    };
    // Gives every column except the key a new value, so that each type has to survive being
    // written and then compared as an old value: null, whole number, decimal, date with time,
    // text, a memo of 5000 characters and binary data.
    const auto everyColumn = [](Query &x) {
        x.fieldByName(QStringLiteral("AMAKE")).clear();
        x.fieldByName(QStringLiteral("IMILES")).setAsInteger(7);
        x.fieldByName(QStringLiteral("NCOST")).setAsFloat(99.99);
        x.fieldByName(QStringLiteral("DBOUGHT")).setAsDateTime(QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15)));
        x.fieldByName(QStringLiteral("LACTIVE")).setAsString(QStringLiteral("FALSE"));
        x.fieldByName(QStringLiteral("MNOTES")).setAsString(QString(5000, QLatin1Char('n')));
        // The length is given because the data begins with a zero byte, which would otherwise end
        // the string at once: two control bytes and the seven letters of "picture" make 9.
        x.fieldByName(QStringLiteral("GPICTURE")).setValue(QByteArray("\x00\x01picture", 9));
    };
    const auto remove = [](Query &x) { x.deleteRecord(); };
    struct Case
    {
        const char *name;
        std::function<void(Query &)> change; // this user's change of A1
        const char *meanwhile;               // another user's statement on A1, saved first
        // True where the statement must find no row, so that the save throws and leaves the other
        // user's values in place.
        bool refused;
        // The row was found with every column as this user read it (a modify nobody else
        // disturbed): what is stored is the record as written.
        bool asRead = false;
    };
    // A modify is refused when a column it changes no longer holds what was read: Ford against
    // Theirs or null, an empty MNOTES that was filled, 12.34 against 12.35. A change to IMILES
    // leaves a modify of AMAKE alone but stops a delete, which compares every column. A record
    // posted without a change has nothing to conflict with.
    const QList<Case> cases{
        {"same column changed", edit(setMake(QStringLiteral("Mine"))), "UPDATE Cars SET AMAKE = 'Theirs' WHERE AREG = 'A1'", true},
        {"same column emptied", edit(setMake(QStringLiteral("Mine"))), "UPDATE Cars SET AMAKE = NULL WHERE AREG = 'A1'", true},
        {"empty column filled",
         edit([](Query &x) { x.fieldByName(QStringLiteral("MNOTES")).setAsString(QStringLiteral("Mine")); }),
         "UPDATE Cars SET MNOTES = 'Theirs' WHERE AREG = 'A1'", true},
        {"money changed", edit([](Query &x) { x.fieldByName(QStringLiteral("NCOST")).setAsFloat(1); }),
         "UPDATE Cars SET NCOST = 12.35 WHERE AREG = 'A1'", true},
        {"record deleted", edit(setMake(QStringLiteral("Mine"))), "DELETE FROM Cars WHERE AREG = 'A1'", true},
        {"delete after a change", remove, "UPDATE Cars SET IMILES = 9 WHERE AREG = 'A1'", true},
        {"delete after a delete", remove, "DELETE FROM Cars WHERE AREG = 'A1'", true},
        {"another column changed", edit(setMake(QStringLiteral("Mine"))), "UPDATE Cars SET IMILES = 9 WHERE AREG = 'A1'", false},
        {"posted unchanged", edit([](Query &) {}), "UPDATE Cars SET AMAKE = 'Theirs' WHERE AREG = 'A1'", false},
        {"every column, nobody else", edit(everyColumn), nullptr, false, true},
        {"emptied, nobody else", edit(setMake(QString())), nullptr, false, true},
        {"delete, nobody else", remove, nullptr, false},
    };
    // Gives A1's seven columns, or an empty list when the row is gone. Null is written as "<null>"
    // so that it cannot be mistaken for an empty text.
    const auto row = [this] {
        const ResultSet rs = db->select(QStringLiteral("SELECT AMAKE, IMILES, NCOST, DBOUGHT, LACTIVE, MNOTES, GPICTURE "
                                                       "FROM Cars WHERE AREG = 'A1'"));
        QStringList values;
        for (const QVariantList &r : rs.rows) {
            for (const QVariant &v : r)
                values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        return values;
    };
    // Each case written as the dataset writes by itself, and as the change log's handler
    // writes (looking for the row as read first, whose row needs no reading back then).
    for (const bool findAsRead : {false, true}) {
        // The first round leaves the handler unset so that the dataset writes by itself; the
        // second sets it and it then stays for all the cases.
        if (findAsRead)
            q->onUpdateRecord = [](Query &x, UpdateKind kind) {
                x.updateObject()->applyFindingRowAsRead(kind);
                return uaApplied;
            };
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (findAsRead ? " (as read first)" : ""));
            db->execute(QStringLiteral("DELETE FROM Cars"));
            datasettest::addCar(*db, QStringLiteral("A1"), QStringLiteral("Ford"), 1000, 12.34,
                                QDateTime(QDate(2020, 1, 2), QTime(9, 8, 7)), QStringLiteral("TRUE"));
            // Drops the change that a refused case left in the cache and reads the fresh row, so
            // the old values are those just stored.
            q->close();
            q->open();
            ASSERT_TRUE(q->locate(QStringLiteral("AREG"), QStringLiteral("A1")));
            c.change(*q);
            if (c.meanwhile)
                db->execute(QString::fromLatin1(c.meanwhile));
            // Taken after the other user's statement and before the save, so a refused save can be
            // compared with exactly what that user stored.
            const QStringList theirs = row();
            bool recordChanged = false;
            try {
                save();
            } catch (const DbError &e) {
                recordChanged = e.isRecordChanged();
                EXPECT_TRUE(recordChanged) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QLatin1String("changed or deleted by another user"))) << e.message().toStdString();
            }
            EXPECT_EQ(recordChanged, c.refused);
            // True only when the row was looked for as read and the case expects a match on every
            // column. The delete cases expect false, even when nobody else touched the row.
            EXPECT_EQ(q->updateObject()->wroteRowAsRead(), findAsRead && c.asRead);
            if (c.refused) {
                EXPECT_EQ(row(), theirs) << "nothing overwritten";
                EXPECT_TRUE(q->updatesPending()) << "the user's change is still there";
                continue;
            }
            if (!c.meanwhile) {
                // What was written reads back as its old value: the next save finds the row.
                if (q->locate(QStringLiteral("AREG"), QStringLiteral("A1"))) {
                    // Makes the same change again on top of what was just saved, then sets IMILES
                    // to 8. If a stored value had come back differently, through rounding or
                    // cut-off text for instance, its old value would not match and this save would
                    // be refused. After a delete there is no A1 to locate, so this part is
                    // skipped.
                    c.change(*q);
                    q->edit();
                    q->fieldByName(QStringLiteral("IMILES")).setAsInteger(8);
                    q->post();
                    EXPECT_NO_THROW(save());
                    EXPECT_EQ(row().value(1), QStringLiteral("8"));
                }
                continue;
            }
            // Both changes are kept: theirs in the column this user left alone.
            const QStringList now = row();
            ASSERT_EQ(now.size(), 7);
            // Where AMAKE was changed by this user it holds "Mine"; where the record was posted
            // untouched, the other user's "Theirs" has to remain.
            EXPECT_EQ(now.at(0), QString::fromLatin1(QByteArray(c.name) == "posted unchanged" ? "Theirs" : "Mine"));
            // IMILES was stored as 1000 and not changed by this user, so it is 9 only in the case
            // where the other user set it.
            EXPECT_EQ(now.at(1), QByteArray(c.name) == "another column changed" ? QStringLiteral("9") : QStringLiteral("1000"));
        }
    }
}

// An update object limited to some columns: the others of the dataset (here a derived one and
// the table's cost) are never written; a modify sets the listed columns it changed and finds
// the row only while they hold what was read; the delete checks the listed columns alone.
TEST_P(CachedUpdatesTest, ForTableWithColumnsWritesOnlyThoseAndChecksTheirOldValues)
{
    // The arguments are the table, its key columns and the columns this object may write. NCOST is
    // left out on purpose although the query below reads it.
    UpdateSql upd = UpdateSql::forTable(QStringLiteral("Cars"), {QStringLiteral("AREG")},
                                        {QStringLiteral("AREG"), QStringLiteral("AMAKE"), QStringLiteral("IMILES")});
    Query cars(db.get());
    // UMAKE is calculated and is no column of Cars, so a statement built from all the dataset's
    // fields would not run.
    cars.setSql(QStringLiteral("SELECT c.*, upper(c.AMAKE) AS UMAKE FROM Cars c ORDER BY AREG"));
    cars.setCachedUpdates(true);
    cars.setUnaudited(QStringLiteral("platform test table"));
    cars.setUpdateObject(&upd);
    // As the change log's handler writes: the row as read first.
    cars.onUpdateRecord = [&upd](Query &, UpdateKind kind) {
        upd.applyFindingRowAsRead(kind);
        return uaApplied;
    };
    // Declared after both upd and cars, so it runs before either is destroyed, also when a failed
    // assertion leaves the test early. The query then no longer points to the local update object.
    const auto detach = qScopeGuard([&cars] { cars.setUpdateObject(nullptr); });
    cars.open();
    EXPECT_EQ(upd.insertSql(), QStringLiteral("INSERT INTO Cars (AREG, AMAKE, IMILES) VALUES (:AREG, :AMAKE, :IMILES)"));
    const SqlDialect &sql = db->dialect();
    EXPECT_EQ(upd.deleteSql(), QStringLiteral("DELETE FROM Cars WHERE AREG = :OLD_AREG AND %1 AND %2")
                                   .arg(sql.nullSafeEqual(QStringLiteral("AMAKE"), QStringLiteral(":OLD_AMAKE")),
                                        sql.nullSafeEqual(QStringLiteral("IMILES"), QStringLiteral(":OLD_IMILES"))));

    // Each change also sets NCOST to 5, so a statement that wrote an unlisted column would show up
    // as 5 in the row read back.
    const auto edit = [](const char *column, QVariant value) {
        return [column, value](Query &x) {
            ASSERT_TRUE(x.locate(QStringLiteral("AREG"), QStringLiteral("A1")));
            x.edit();
            x.fieldByName(QLatin1String(column)).setValue(value);
            x.fieldByName(QStringLiteral("NCOST")).setAsFloat(5); // never written
            x.post();
        };
    };
    struct Case
    {
        const char *name;
        std::function<void(Query &)> change;
        const char *meanwhile; // another user's statement, saved first
        bool refused;
        // For example "Mine/9/12.34": the make from this user, the miles from the other one, and
        // the cost as first stored. A null is shown as "-".
        QString row; // A1 afterwards: AMAKE/IMILES/NCOST; E5 after an insert
        bool asRead = false; // found with every column of the table it read as read
    };
    // Only listed columns can cause a refusal. A changed NCOST stops neither the modify nor the
    // delete, but it does mean the row was not found wholly as read, so asRead is left false
    // there.
    const QList<Case> cases{
        {"one column changed", edit("AMAKE", QStringLiteral("Mine")), nullptr, false, QStringLiteral("Mine/1000/12.34"), true},
        {"same column changed meanwhile", edit("AMAKE", QStringLiteral("Mine")), "UPDATE Cars SET AMAKE = 'Theirs' WHERE AREG = 'A1'",
         true, QStringLiteral("Theirs/1000/12.34")},
        {"same column emptied meanwhile", edit("AMAKE", QStringLiteral("Mine")), "UPDATE Cars SET AMAKE = NULL WHERE AREG = 'A1'", true,
         QStringLiteral("-/1000/12.34")},
        {"another listed column changed meanwhile", edit("AMAKE", QStringLiteral("Mine")),
         "UPDATE Cars SET IMILES = 9 WHERE AREG = 'A1'", false, QStringLiteral("Mine/9/12.34")},
        {"an unlisted column changed meanwhile", edit("IMILES", 7), "UPDATE Cars SET NCOST = 1 WHERE AREG = 'A1'", false,
         QStringLiteral("Ford/7/1")},
        {"deleted meanwhile", edit("IMILES", 7), "DELETE FROM Cars WHERE AREG = 'A1'", true, QString()},
        {"delete after a listed change", [](Query &x) { ASSERT_TRUE(x.locate(QStringLiteral("AREG"), QStringLiteral("A1"))); x.deleteRecord(); },
         "UPDATE Cars SET IMILES = 9 WHERE AREG = 'A1'", true, QStringLiteral("Ford/9/12.34")},
        {"delete after an unlisted change", [](Query &x) { ASSERT_TRUE(x.locate(QStringLiteral("AREG"), QStringLiteral("A1"))); x.deleteRecord(); },
         "UPDATE Cars SET NCOST = 1 WHERE AREG = 'A1'", false, QString()},
        {"insert writes the listed columns",
         [](Query &x) {
             // Of the values set here only AREG and AMAKE reach the table. NCOST is not listed, so
             // the stored row reads "Kia/-/-" despite the 5.
             x.append();
             x.fieldByName(QStringLiteral("AREG")).setAsString(QStringLiteral("E5"));
             x.fieldByName(QStringLiteral("AMAKE")).setAsString(QStringLiteral("Kia"));
             x.fieldByName(QStringLiteral("NCOST")).setAsFloat(5);
             x.post();
         },
         nullptr, false, QStringLiteral("Kia/-/-")},
    };
    const auto row = [this](const QString &reg) {
        const ResultSet rs = db->select(QStringLiteral("SELECT AMAKE, IMILES, NCOST FROM Cars WHERE AREG = :r"), {{QStringLiteral("r"), reg}});
        QStringList values;
        // Gives an empty list when no row was found, which joins to an empty text and so equals
        // the QString() expected after a delete.
        const QVariantList r = rs.rows.value(0);
        for (int i = 0; i < r.size(); ++i)
            values << (r.at(i).isNull() ? QStringLiteral("-") : i == 0 ? r.at(i).toString() : QString::number(r.at(i).toDouble()));
        return values.join(QLatin1Char('/'));
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db->execute(QStringLiteral("DELETE FROM Cars"));
        datasettest::addCar(*db, QStringLiteral("A1"), QStringLiteral("Ford"), 1000, 12.34, QDateTime(QDate(2020, 1, 2), QTime(9, 8, 7)),
                            QStringLiteral("TRUE"));
        cars.close();
        cars.open();
        c.change(cars);
        if (c.meanwhile)
            db->execute(QString::fromLatin1(c.meanwhile));
        bool refused = false;
        try {
            // Declared inside the try block, so the rollback has happened by the time the catch
            // clause runs and the row read below shows only committed values.
            TransactionGuard guard(*db);
            cars.applyUpdates();
            guard.commit();
            cars.commitUpdates();
        } catch (const DbError &e) {
            refused = e.isRecordChanged();
            EXPECT_TRUE(refused) << e.message().toStdString();
        }
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(upd.wroteRowAsRead(), c.asRead);
        // The cache is emptied exactly when the save went through; a refused change has to stay
        // for the user to deal with.
        EXPECT_EQ(refused, cars.updatesPending());
        EXPECT_EQ(row(QByteArray(c.name).startsWith("insert") ? QStringLiteral("E5") : QStringLiteral("A1")), c.row);
    }
}

TEST_P(CachedUpdatesTest, AChangeMatchingSeveralRowsIsRefused)
{
    // Without a key two equal rows cannot be told apart: deleting one must not delete both.
    db->execute(QStringLiteral("CREATE TABLE Pairs (ANAME VARCHAR(20), IVALUE INTEGER)"));
    db->execute(QStringLiteral("INSERT INTO Pairs VALUES ('same', 1)"));
    db->execute(QStringLiteral("INSERT INTO Pairs VALUES ('same', 1)"));
    Query pairs(db.get());
    pairs.setSql(QStringLiteral("SELECT * FROM Pairs"));
    // Cached updates are off here, so deleteRecord() writes at once and the error comes from that
    // call and not from a later apply.
    pairs.setRequestLive(true);
    pairs.open();
    EXPECT_THROW(pairs.deleteRecord(), DbError);
    // The condition matches both rows. The refusal has to leave the two records in the dataset as
    // well as the two rows in the table.
    EXPECT_EQ(pairs.recordCount(), 2);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Pairs")).toInt(), 2);
}

TEST_P(CachedUpdatesTest, HandWrittenStatementsTakeExtraParameters)
{
    // The statements are given in the order modify, insert, delete. The casts give both parameters
    // a type, since in a concatenation there is no column to take one from.
    UpdateSql upd(QStringLiteral("UPDATE Cars SET AMAKE = CAST(:AMAKE AS VARCHAR(30)) || CAST(:suffix AS VARCHAR(20)) WHERE AREG = :OLD_AREG"),
                  QStringLiteral("INSERT INTO Cars (AREG, AMAKE) VALUES (:AREG, :AMAKE)"),
                  QStringLiteral("DELETE FROM Cars WHERE AREG = :OLD_AREG"));
    q->setUpdateObject(&upd);
    q->onUpdateRecord = [](Query &x, UpdateKind kind) {
        UpdateSql *u = x.updateObject();
        // Fills the parameters from the current record, including the OLD_ ones. It knows no field
        // called suffix, so the handler sets that afterwards and before execSql(), whose result is
        // the number of rows changed.
        u->setParams(kind);
        if (kind == ukModify)
            u->params(kind).paramByName(QStringLiteral("suffix")).setAsString(QStringLiteral(" (checked)"));
        EXPECT_EQ(u->execSql(kind), 1);
        return uaApplied;
    };
    // The make is set to the value it already has. The posted record is still written as a modify,
    // which shows in the added " (checked)".
    setMake(QStringLiteral("D4"), QStringLiteral("Volvo"));
    addCar(QStringLiteral("E5"), QStringLiteral("Kia"));
    save();
    // Skips the first three entries, A1, B2 and C3, which this test leaves alone.
    EXPECT_EQ(makes().mid(3), (QStringList{QStringLiteral("D4=Volvo (checked)"), QStringLiteral("E5=Kia")}));
    // The query belongs to the fixture and outlives the local update object, so the pointer has to
    // be taken back before the test ends.
    q->setUpdateObject(nullptr);
}

TEST_P(CachedUpdatesTest, ClosingOrSwitchingOffDropsTheCache)
{
    setMake(QStringLiteral("A1"), QStringLiteral("Fiat"));
    // Switching the cache off discards what is waiting instead of writing it, so the record shows
    // Ford again.
    q->setCachedUpdates(false);
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(q->fieldByName(QStringLiteral("AMAKE")).asString(), QStringLiteral("Ford"));
    q->setCachedUpdates(true);
    setMake(QStringLiteral("A1"), QStringLiteral("Fiat"));
    q->close();
    q->open();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(makes(), original);
}

TEST_P(CachedUpdatesTest, ChangesWithoutAnUpdateHandlerOrAReasonAreRefusedAndNothingIsWritten)
{
    // Replaces the reason given in SetUp. With neither a reason nor an update handler, applying
    // has to be refused before a statement is sent.
    q->setUnaudited(QString());
    setMake(QStringLiteral("A1"), QStringLiteral("Fiat"));
    q->edit(); // an edit still to post counts as a change
    q->fieldByName(QStringLiteral("AMAKE")).setAsString(QStringLiteral("Seat"));
    // Tries both ways of applying, the method inside a transaction of its own and the static form
    // for a list, as each has to make the check.
    for (const bool several : {false, true}) {
        try {
            if (several) {
                Query::applyUpdates(*db, {q.get()});
            } else {
                TransactionGuard guard(*db);
                q->applyUpdates();
                guard.commit();
            }
            ADD_FAILURE() << "applied";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("qryCars: "))) << e.message().toStdString();
        }
        EXPECT_EQ(makes(), original);
        EXPECT_TRUE(q->updatesPending());
    }
    // An update handler (the change log's) writes them.
    q->onUpdateRecord = [](Query &x, UpdateKind kind) {
        x.updateObject()->apply(kind);
        return uaApplied;
    };
    // The edit to "Seat" is not posted by the test itself, so applying has to post it first;
    // otherwise "Fiat" would be stored.
    Query::applyUpdates(*db, {q.get()});
    EXPECT_EQ(makes().first(), QStringLiteral("A1=Seat"));
}

// Repeats every test above for each database kind that kindVector() returns, with KindName
// supplying the readable part of the test names.
INSTANTIATE_TEST_SUITE_P(Drivers, CachedUpdatesTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
