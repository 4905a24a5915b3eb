/*
 * Checks the database layer against live databases, then its settings, dialect and parsing helpers
 * without one. The fixture cases run once for each driver kind that dbtest::kindVector() gives;
 * SetUp makes a target holding an empty People table and opens db on it. Cases open further
 * connections to the same target, so that what is committed or changed in the catalogue can be
 * told from what one connection remembers. Transactions go through TransactionGuard, which rolls
 * back on destruction unless commit ran. The alias cases first write aliases.ini into the folder
 * named by KESTRUM_WINDOWS_DIR and then resolve names from it.
 */
#include "ColumnCatalog.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "SqlDialect.h"
#include "TestEnv.h"
#include "UnityId.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>

namespace { namespace KESTRUM_UNITY_ID {

// The parameter is the driver kind as text, such as "sqlite" or "firebird". Cases whose outcome
// differs between drivers compare GetParam() with these strings.
class DatabaseTest : public ::testing::TestWithParam<QString>
{
protected:
    // People is created here for each case, and several cases create a table called Counter of
    // their own, so the target has to come without these tables; a target kept from one case to
    // the next would make the CREATE statements fail.
    void SetUp() override
    {
        target = dbtest::newTarget(GetParam());
        db = dbtest::connect(target);
        // The type of MNotes is asked from the dialect because drivers spell a long text column
        // differently. The order of the columns matters too: the catalogue cases compare the
        // column list with exactly this order.
        db->execute(QStringLiteral("CREATE TABLE People (StaffNo VARCHAR(10), AName VARCHAR(60), "
                                   "DDOB TIMESTAMP, NPay NUMERIC(15,2), MNotes %1, IKey INTEGER)")
                        .arg(db->dialect().columnType(QStringLiteral("M"))));
    }

    // The condition is pasted into the statement as text and only the values in params are bound.
    // The default condition 1 = 1 keeps the WHERE clause valid when a caller wants all rows. Since
    // it runs a query, a call on a closed connection also opens it.
    int count(Database &on, const QString &where = QStringLiteral("1 = 1"), const QVariantMap &params = {})
    {
        return on.scalar(QStringLiteral("SELECT count(*) FROM People WHERE ") + where, params).toInt();
    }

    // Fills just two columns; DDOB, NPay, MNotes and IKey stay NULL. The connection is an argument
    // so that cases can write through a second connection, or from inside first-open work.
    void insert(Database &on, const QString &staffNo, const QString &name)
    {
        on.execute(QStringLiteral("INSERT INTO People (StaffNo, AName) VALUES (:s, :n)"),
                   {{QStringLiteral("s"), staffNo}, {QStringLiteral("n"), name}});
    }

    // Kept after SetUp so that a case can open more connections to the same database.
    dbtest::Target target;
    // Declared after target, so it is destroyed before it. Guards in a test body refer to *db and
    // are locals, so they end before the fixture's connection does.
    std::unique_ptr<Database> db;
};

// The inner blocks matter: each guard ends at its closing brace, and the checks after the brace
// see what its destructor left.
TEST_P(DatabaseTest, GuardRollsBackUnlessCommitted)
{
    {
        // This guard goes out of scope without a commit, so the row "Lost" has to vanish again.
        TransactionGuard guard(*db);
        insert(*db, QStringLiteral("1"), QStringLiteral("Lost"));
        EXPECT_TRUE(db->inTransaction());
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(count(*db), 0);
    {
        TransactionGuard guard(*db);
        insert(*db, QStringLiteral("2"), QStringLiteral("Kept"));
        guard.commit();
    }
    // A second connection sees only committed rows. Asking through it shows that the commit
    // reached the database, which db's own view of its changes would not prove.
    auto other = dbtest::connect(target);
    EXPECT_EQ(count(*other), 1);
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT AName FROM People")).toString(), QStringLiteral("Kept"));
}

// A connection's first-use work runs once, before the first statement reads the connection; a
// failing one fails that use, leaves the connection closed and runs again at the next.
TEST_P(DatabaseTest, FirstOpenWorkRunsOnceBeforeTheFirstUseAndAgainAfterAFailure)
{
    // Closed before the work is installed, so that the next use is one that has to open the
    // connection and thereby run the work.
    auto later = dbtest::connect(target);
    later->close();
    int runs = 0;
    bool fail = true;
    // The work uses the connection that is just being opened. Its own insert must not start the
    // work again, which the final count of runs would show.
    later->setFirstOpenWork([&](Database &on) {
        ++runs;
        if (fail)
            throw DbError(QStringLiteral("not ready"));
        insert(on, QStringLiteral("1"), QStringLiteral("Made first"));
    });
    // Installing the work does not open the connection by itself.
    EXPECT_FALSE(later->connected());
    // The error comes out of the query that needed the connection, as a DbError, although the
    // query itself has not run.
    EXPECT_THROW(count(*later), DbError);
    EXPECT_FALSE(later->connected());
    fail = false;
    // The count is already 1 because the work's insert runs before the SELECT that caused the
    // opening.
    EXPECT_EQ(count(*later), 1);
    // Once the work has succeeded, opening again must not repeat it: a second success would insert
    // another row and give a count of 2.
    later->close();
    EXPECT_EQ(count(*later), 1);
    // One run that threw and one that succeeded; the reopening after close() adds none.
    EXPECT_EQ(runs, 2);
}

// The exception destroys the guard while the stack unwinds, before the handler runs, so the
// rollback needs no code in the handler.
TEST_P(DatabaseTest, ErrorInsideGuardLeavesNothingBehind)
{
    try {
        TransactionGuard guard(*db);
        insert(*db, QStringLiteral("1"), QStringLiteral("Half"));
        db->execute(QStringLiteral("INSERT INTO NoSuchTable (x) VALUES (1)"));
        guard.commit();
        FAIL() << "the second statement should fail";
    } catch (const DbError &e) {
        // Compared without regard to case, because a server may report an unquoted name in
        // capitals, as NOSUCHTABLE.
        EXPECT_TRUE(e.message().contains(QLatin1String("NoSuchTable"), Qt::CaseInsensitive)) << e.what();
    }
    // The first insert had succeeded before the second statement failed, so a count of 0 shows
    // that it was taken back with the rest.
    EXPECT_EQ(count(*db), 0);
}

// Nesting has to be asked for with JoinOpen; by default both startTransaction and a second guard
// throw. As the constructor of the second guard throws, its destructor does not run, so it cannot
// roll back the transaction that the first guard owns.
TEST_P(DatabaseTest, SecondTransactionOnOneConnectionIsRefused)
{
    TransactionGuard guard(*db);
    EXPECT_THROW(db->startTransaction(), DbError);
    EXPECT_THROW(TransactionGuard again(*db), DbError);
}

TEST_P(DatabaseTest, JoinedGuardLeavesTheCommitToTheOuterTransaction)
{
    // An independent connection, used below to see what has really been committed at each stage.
    auto other = dbtest::connect(target);
    TransactionGuard outer(*db);
    insert(*db, QStringLiteral("1"), QStringLiteral("Outer"));
    {
        TransactionGuard inner(*db, TransactionGuard::JoinOpen);
        // joined() tells whether the guard took part in an open transaction or started its own,
        // and so what its commit will do.
        EXPECT_TRUE(inner.joined());
        insert(*db, QStringLiteral("2"), QStringLiteral("Inner"));
        inner.commit();
    }
    // The inner commit ends only the inner guard's share: the transaction stays open and, since
    // that guard was committed, is not marked for rollback.
    EXPECT_TRUE(db->inTransaction());
    EXPECT_FALSE(db->isRollbackOnly());
    EXPECT_EQ(count(*other), 0); // nothing committed yet
    outer.commit();
    EXPECT_FALSE(db->inTransaction());
    // Both rows appear together with the outer commit, "Outer" and "Inner".
    EXPECT_EQ(count(*other), 2);

    // With no transaction open, a joining guard is a transaction of its own.
    {
        TransactionGuard alone(*db, TransactionGuard::JoinOpen);
        EXPECT_FALSE(alone.joined());
        insert(*db, QStringLiteral("3"), QStringLiteral("Alone"));
        alone.commit();
    }
    EXPECT_FALSE(db->inTransaction());
    // The lone guard's commit is a real one, so the other connection sees the third row without
    // any further step.
    EXPECT_EQ(count(*other), 3);
}

// A joined guard cannot undo just its own statements, so a failure inside it dooms the whole
// transaction. The mark stays until the owner tries to commit, and that commit turns into a
// rollback with an error.
TEST_P(DatabaseTest, ErrorInsideAJoinedGuardRollsBackEverything)
{
    TransactionGuard outer(*db);
    insert(*db, QStringLiteral("1"), QStringLiteral("Outer"));
    try {
        // By the time the handler runs, this guard has been destroyed without a commit. The
        // transaction is then still open, but marked rollback-only.
        TransactionGuard inner(*db, TransactionGuard::JoinOpen);
        insert(*db, QStringLiteral("2"), QStringLiteral("Inner"));
        db->execute(QStringLiteral("INSERT INTO NoSuchTable (x) VALUES (1)"));
        inner.commit();
        FAIL() << "the statement should fail";
    } catch (const DbError &) {
        // The caller goes on as if the error did not matter; its commit must not keep half a unit.
    }
    EXPECT_TRUE(db->inTransaction());
    EXPECT_TRUE(db->isRollbackOnly());
    // A marked transaction still accepts statements; it is the commit that is refused. This row
    // has to disappear with the two before it.
    insert(*db, QStringLiteral("3"), QStringLiteral("After"));
    // The refused commit also ends the transaction and clears the mark. Without that, the
    // connection could not start the next one.
    EXPECT_THROW(outer.commit(), DbError);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_FALSE(db->isRollbackOnly());
    // The connection made here lives until the end of this statement, so it reads the database
    // afresh and does not linger beside the next transaction.
    EXPECT_EQ(count(*dbtest::connect(target)), 0);

    // The next transaction starts clean.
    TransactionGuard next(*db);
    insert(*db, QStringLiteral("4"), QStringLiteral("Next"));
    next.commit();
    // Only "Next" is counted. "Outer", "Inner" and "After" are gone, and the mark has not spread
    // to this transaction.
    EXPECT_EQ(count(*db), 1);
}

// Each name holds something that means more than itself in SQL text: a quote, a semicolon, a
// comment start or a parameter name. Bound as values they must come through unchanged, each
// matching exactly one row.
TEST_P(DatabaseTest, BoundValuesKeepQuotesAndMatchExactly)
{
    const QStringList names{QStringLiteral("O'Brien \"Jr\""), QStringLiteral("Ó Súilleabháin"),
                            QStringLiteral("semi;colon -- not a comment"), QStringLiteral(":notAParameter")};
    for (int i = 0; i < names.size(); ++i)
        insert(*db, QString::number(i), names.at(i));
    for (int i = 0; i < names.size(); ++i) {
        // The key is NAME while the statements say :name and :Name, so this also checks that
        // values are matched to parameters without regard to case.
        const QVariantMap p{{QStringLiteral("NAME"), names.at(i)}};
        EXPECT_EQ(count(*db, QStringLiteral("AName = :name"), p), 1) << names.at(i).toStdString();
        // StaffNo was stored as the index i, so getting i back shows that the right row matched
        // and not merely one row.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT StaffNo FROM People WHERE AName = :Name"), p).toString(),
                  QString::number(i));
    }
}

TEST_P(DatabaseTest, DatesCompareAsTimestamps)
{
    // A plain date is stored as midnight of that day, which is why the comparison below with
    // 1980-02-29 00:00 finds the row.
    db->execute(QStringLiteral("INSERT INTO People (StaffNo, DDOB) VALUES ('a', :d)"),
                {{QStringLiteral("d"), QDate(1980, 2, 29)}});
    db->execute(QStringLiteral("INSERT INTO People (StaffNo, DDOB) VALUES ('b', :d)"),
                {{QStringLiteral("d"), QDateTime(QDate(1990, 7, 1), QTime(13, 45))}});
    EXPECT_EQ(count(*db, QStringLiteral("DDOB = :d"), {{QStringLiteral("d"), QDateTime(QDate(1980, 2, 29), QTime(0, 0))}}), 1);
    // The bound 1990-07-01 means midnight. Row a from 1980 lies before it and row b at 13:45 on
    // that day lies after it, so each of the two comparisons finds one row.
    EXPECT_EQ(count(*db, QStringLiteral("DDOB < :d"), {{QStringLiteral("d"), QDate(1990, 7, 1)}}), 1);
    EXPECT_EQ(count(*db, QStringLiteral("DDOB > :d"), {{QStringLiteral("d"), QDate(1990, 7, 1)}}), 1);
    const ResultSet rs = db->select(QStringLiteral("SELECT StaffNo, DDOB FROM People ORDER BY StaffNo"));
    ASSERT_EQ(rs.rows.size(), 2);
    // value() finds a column by name in any case: the two lookups spell it ddob and DDOB.
    EXPECT_EQ(rs.value(0, QStringLiteral("ddob")).toDateTime(), QDateTime(QDate(1980, 2, 29), QTime(0, 0)));
    EXPECT_EQ(rs.value(1, QStringLiteral("DDOB")).toDateTime(), QDateTime(QDate(1990, 7, 1), QTime(13, 45)));
}

TEST_P(DatabaseTest, ValuesComeBackInPlainForm)
{
    // A line break, accented letters, a dash and curly quotes, so that a wrong encoding on the way
    // in or out changes the text.
    const QString notes = QStringLiteral("Line one\nLíne twö – with “quotes”");
    db->execute(QStringLiteral("INSERT INTO People (StaffNo, NPay, MNotes, IKey) VALUES ('x', :pay, :notes, :key)"),
                {{QStringLiteral("pay"), 1234.56}, {QStringLiteral("notes"), notes}, {QStringLiteral("key"), 42}});
    const ResultSet rs = db->select(QStringLiteral("SELECT NPay, MNotes, IKey FROM People"));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_DOUBLE_EQ(rs.value(0, QStringLiteral("NPay")).toDouble(), 1234.56);
    // The type is checked besides the text, because a driver may hand over a long text column as
    // bytes; callers are to receive a string.
    EXPECT_EQ(rs.value(0, QStringLiteral("MNotes")).typeId(), QMetaType::QString);
    EXPECT_EQ(rs.value(0, QStringLiteral("MNotes")).toString(), notes);
    EXPECT_EQ(rs.value(0, QStringLiteral("IKey")).toInt(), 42);
    // scalar() has to give the same plain text as select() does.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT MNotes FROM People")).toString(), notes);
}

// A server pads CHAR(8) with blanks, so 'AB' would come back followed by six of them. Both
// scalar() and select() have to remove the padding.
TEST_P(DatabaseTest, FixedWidthTextIsTrimmed)
{
    db->execute(QStringLiteral("CREATE TABLE Codes (ACode CHAR(8))"));
    db->execute(QStringLiteral("INSERT INTO Codes (ACode) VALUES ('AB')"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT ACode FROM Codes")).toString(), QStringLiteral("AB"));
    EXPECT_EQ(db->select(QStringLiteral("SELECT ACode FROM Codes")).value(0, QStringLiteral("ACode")).toString(),
              QStringLiteral("AB"));
}

// By default SQLite reads a double-quoted name that matches no column as a text literal. The
// condition would then compare with the text Somebody and count 0 without an error; an exception
// shows that the fallback is off.
TEST_P(DatabaseTest, DoubleQuotedTextIsAnIdentifierNotALiteral)
{
    insert(*db, QStringLiteral("1"), QStringLiteral("AName"));
    // With double-quoted literals switched off, "AName" names the column on every driver.
    EXPECT_THROW(count(*db, QStringLiteral("AName = \"Somebody\"")), DbError);
}

// Firebird stores an unquoted name in capitals, so a quoted name must be put in capitals to mean
// the same column. SQLite matches names in any case. The dialect hides this difference, so callers
// may quote a name however it was spelled.
TEST_P(DatabaseTest, QuotedIdentifierMeansWhatTheUnquotedNameMeans)
{
    insert(*db, QStringLiteral("1"), QStringLiteral("O'Brien"));
    const SqlDialect &dialect = db->dialect();
    // Written in any case, as a user or a settings file spells it.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :n")
                            .arg(dialect.quoteIdentifier(QStringLiteral("staffno")), dialect.quoteIdentifier(QStringLiteral("people")),
                                 dialect.quoteIdentifier(QStringLiteral("AName")));
    EXPECT_EQ(db->scalar(sql, {{QStringLiteral("n"), QStringLiteral("O'Brien")}}).toString(), QStringLiteral("1"));
    // A quote inside is doubled: it names a column that does not exist, it does not end the name.
    EXPECT_THROW(db->scalar(QStringLiteral("SELECT %1 FROM People").arg(dialect.quoteIdentifier(QStringLiteral("AName\" FROM People --")))),
                 DbError);
}

// Run with a NULL in the missing value's place, the statement would match nothing and count 0,
// which looks like a valid answer. Hence the error.
TEST_P(DatabaseTest, MissingParameterValueIsAnError)
{
    EXPECT_THROW(count(*db, QStringLiteral("AName = :name")), DbError);
}

// A statement has one positional mark for each use of a name, so a value must be bound as often as
// its name appears. If a repeated use were left out, the values after it would move to the wrong
// marks.
TEST_P(DatabaseTest, AParameterUsedSeveralTimesHasItsValueAtEachUse)
{
    db->execute(QStringLiteral("INSERT INTO People (StaffNo, DDOB) VALUES ('a', :d)"), {{QStringLiteral("d"), QDate(1980, 2, 29)}});
    db->execute(QStringLiteral("INSERT INTO People (StaffNo, DDOB) VALUES ('b', :d)"),
                {{QStringLiteral("d"), QDateTime(QDate(1990, 7, 1), QTime(13, 45))}});
    // Twenty values and some of them again: more than are looked for one by one.
    QStringList many;
    // p0 holds "a" and p3 holds "b", the two staff numbers stored above. Each other value is its
    // own number as text, such as "19" for p19, and matches no row.
    QVariantMap manyValues;
    for (int i = 0; i < 20; ++i) {
        many << QStringLiteral(":p%1").arg(i);
        manyValues.insert(QStringLiteral("p%1").arg(i), i == 0 ? QStringLiteral("a") : i == 3 ? QStringLiteral("b") : QString::number(i));
    }
    // The expected counts follow from the two rows. In the first case the date finds row a, and zz
    // finds nobody, giving 1. In the third, only row a lies between 28 February and 1 March 1980.
    // In the fourth, p0 and P3 name both rows, giving 2; in the last, p19 finds nobody and p3
    // finds row b, giving 1.
    const struct
    {
        QString where;
        QVariantMap params;
        int rows;
    } cases[] = {
        {QStringLiteral("DDOB = :d OR DDOB = :d OR StaffNo = :s"),
         {{QStringLiteral("d"), QDate(1980, 2, 29)}, {QStringLiteral("s"), QStringLiteral("zz")}}, 1},
        // Spelled in another case and with a leading ':' in the values: still one value.
        {QStringLiteral("DDOB >= :d AND DDOB <= :D AND :D = DDOB"), {{QStringLiteral(":D"), QDateTime(QDate(1990, 7, 1), QTime(13, 45))}}, 1},
        {QStringLiteral("DDOB > :from AND DDOB < :to AND DDOB <> :from"),
         {{QStringLiteral("from"), QDate(1980, 2, 28)}, {QStringLiteral("to"), QDate(1980, 3, 1)}}, 1},
        {QStringLiteral("StaffNo IN (%1) AND StaffNo IN (:p19, :p0, :P3, :p0)").arg(many.join(QStringLiteral(", "))), manyValues, 2},
        {QStringLiteral("StaffNo IN (%1) AND StaffNo IN (:p19, :p3)").arg(many.join(QStringLiteral(", "))), manyValues, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(count(*db, c.where, c.params), c.rows) << c.where.toStdString();
    // A bulk write binds each set's own values at every use.
    db->executeEach(QStringLiteral("UPDATE People SET AName = :n, DDOB = :d WHERE StaffNo = :n OR (StaffNo = 'b' AND DDOB = :d)"),
                    {{{QStringLiteral("n"), QStringLiteral("a")}, {QStringLiteral("d"), QDate(2001, 1, 1)}},
                     {{QStringLiteral("n"), QStringLiteral("zz")}, {QStringLiteral("d"), QDateTime(QDate(1990, 7, 1), QTime(13, 45))}}});
    // The first set has n = 'a' and the date 2001-01-01: it changes row a by its number and leaves
    // row b, whose date differs. The second has n = 'zz', which is nobody's number, but its date
    // equals row b's, so row b gets the name zz. Values left over from the first set would change
    // the wrong rows.
    const ResultSet rs = db->select(QStringLiteral("SELECT StaffNo, AName, DDOB FROM People ORDER BY StaffNo"));
    ASSERT_EQ(rs.rows.size(), 2);
    EXPECT_EQ(rs.value(0, QStringLiteral("AName")).toString(), QStringLiteral("a"));
    EXPECT_EQ(rs.value(0, QStringLiteral("DDOB")).toDateTime(), QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
    EXPECT_EQ(rs.value(1, QStringLiteral("AName")).toString(), QStringLiteral("zz"));
    EXPECT_EQ(rs.value(1, QStringLiteral("DDOB")).toDateTime(), QDateTime(QDate(1990, 7, 1), QTime(13, 45)));
}

TEST_P(DatabaseTest, CatalogueTests)
{
    EXPECT_TRUE(db->tableExists(QStringLiteral("people")));
    // A trailing blank is ignored along with the case of the name.
    EXPECT_TRUE(db->tableExists(QStringLiteral("PEOPLE ")));
    EXPECT_FALSE(db->tableExists(QStringLiteral("Peoples")));
    EXPECT_TRUE(db->fieldExists(QStringLiteral("People"), QStringLiteral("aname")));
    EXPECT_FALSE(db->fieldExists(QStringLiteral("People"), QStringLiteral("ANames")));
    // A missing table answers false instead of raising an error, so callers need not ask for the
    // table first.
    EXPECT_FALSE(db->fieldExists(QStringLiteral("Nothing"), QStringLiteral("AName")));
    // Put in capitals before comparing, because drivers report the names in different case:
    // Firebird in capitals, SQLite as written. The list must come in the order of creation.
    QStringList upper;
    for (const QString &c : db->columnNames(QStringLiteral("People")))
        upper << c.toUpper();
    EXPECT_EQ(upper, (QStringList{QStringLiteral("STAFFNO"), QStringLiteral("ANAME"), QStringLiteral("DDOB"),
                                  QStringLiteral("NPAY"), QStringLiteral("MNOTES"), QStringLiteral("IKEY")}));
    // For a table that does not exist the list is empty; no error is raised.
    EXPECT_TRUE(db->columnNames(QStringLiteral("Nothing")).isEmpty());

    // A table another program made under a quoted name of mixed case is found by the name as
    // the catalogue spells it and by the same letters in any case.
    db->execute(QStringLiteral("CREATE TABLE \"Zz Odd\" (\"StaffNo\" VARCHAR(20), Other INTEGER)"));
    db->execute(QStringLiteral("CREATE INDEX \"Zz Idx\" ON \"Zz Odd\" (Other)"));
    for (const QString &name : {QStringLiteral("Zz Odd"), QStringLiteral("ZZ ODD"), QStringLiteral("zz odd")}) {
        EXPECT_TRUE(db->tableExists(name)) << name.toStdString();
        EXPECT_TRUE(db->fieldExists(name, QStringLiteral("staffno"))) << name.toStdString();
        // Two columns show that the name led to this table's own list, one column quoted at
        // creation and one not.
        EXPECT_EQ(db->columnNames(name).size(), 2) << name.toStdString();
    }
    EXPECT_TRUE(db->indexExists(QStringLiteral("Zz Idx")));
    EXPECT_TRUE(db->indexExists(QStringLiteral("zz idx")));
    // "Zz" is merely the beginning of the index name; names have to match as a whole.
    EXPECT_FALSE(db->indexExists(QStringLiteral("Zz")));
}

// The catalogue answers of a connection follow schema changes made through another
// connection to the same database, whatever the connection asked before.
TEST_P(DatabaseTest, CatalogueFollowsChangesMadeByAnotherConnection)
{
    auto other = dbtest::connect(target);
    const QString people = QStringLiteral("People");
    // These questions come before the change on purpose: they give db the chance to keep the
    // answers, so that an answer not refreshed later would show as a failure.
    EXPECT_FALSE(db->fieldExists(people, QStringLiteral("AGrade")));
    EXPECT_FALSE(db->tableExists(QStringLiteral("Grades")));
    EXPECT_FALSE(db->indexExists(QStringLiteral("idx_people_grade")));
    const int columns = db->columnNames(people).size();

    // addField returns true when it has added the column.
    EXPECT_TRUE(other->addField(people, QStringLiteral("AGrade"), QStringLiteral("Varchar(10)")));
    other->execute(QStringLiteral("CREATE TABLE Grades (AGrade VARCHAR(10))"));
    other->execute(QStringLiteral("CREATE INDEX idx_people_grade ON People (AGrade)"));
    EXPECT_TRUE(db->fieldExists(people, QStringLiteral("agrade")));
    // The count is compared with the one taken earlier on the same connection, so the list has to
    // have grown by exactly the new column.
    EXPECT_EQ(db->columnNames(people).size(), columns + 1);
    EXPECT_TRUE(db->tableExists(QStringLiteral("GRADES")));
    EXPECT_TRUE(db->fieldExists(QStringLiteral("Grades"), QStringLiteral("AGrade")));
    EXPECT_TRUE(db->indexExists(QStringLiteral("IDX_PEOPLE_GRADE")));

    // Now the other direction: db has just found these things, and its positive answers have to
    // end as well.
    other->execute(QStringLiteral("DROP INDEX idx_people_grade"));
    other->execute(QStringLiteral("DROP TABLE Grades"));
    EXPECT_FALSE(db->indexExists(QStringLiteral("idx_people_grade")));
    EXPECT_FALSE(db->tableExists(QStringLiteral("Grades")));
    EXPECT_FALSE(db->fieldExists(QStringLiteral("Grades"), QStringLiteral("AGrade")));
}

// A schema mark holds for the upgrade that set it while nobody changes the schema: a change
// through another connection, or another upgrade asking, finds it ended. A database without a
// version number of its own for that (a server) never holds one.
TEST_P(DatabaseTest, SchemaMarkHoldsUntilTheSchemaChanges)
{
    // The mark is set and asked for by this number. upgrade + 1 below is a number for which no
    // mark was set.
    constexpr quint32 upgrade = 4711;
    EXPECT_FALSE(db->schemaMarkHolds(upgrade)); // never marked
    // Both counters are static and keep counting through the whole run, so the checks compare with
    // the values noted here and not with fixed numbers.
    const int opened = Database::connectionsOpened(db->location());
    const quint64 changes = Database::schemaChangesMade();
    db->setSchemaMark(upgrade);
    EXPECT_EQ(Database::schemaChangesMade(), changes); // the mark is no schema change
    // True for SQLite alone. With another driver the mark is expected not to hold even right after
    // it was set, so a caller must be ready to do its work again.
    const bool kept = GetParam() == QLatin1String("sqlite");
    auto other = dbtest::connect(target);
    // Connecting added exactly one to the count for this location.
    EXPECT_EQ(Database::connectionsOpened(db->location()), opened + 1);
    EXPECT_EQ(other->schemaMarkHolds(upgrade), kept);
    EXPECT_EQ(db->schemaMarkHolds(upgrade), kept);
    EXPECT_FALSE(db->schemaMarkHolds(upgrade + 1));

    EXPECT_TRUE(other->addField(QStringLiteral("People"), QStringLiteral("AGrade"), QStringLiteral("Varchar(10)")));
    // Changes made through any connection of the program raise this count; here it was the other
    // one's addField.
    EXPECT_GT(Database::schemaChangesMade(), changes);
    EXPECT_FALSE(db->schemaMarkHolds(upgrade));
    EXPECT_FALSE(other->schemaMarkHolds(upgrade));
    // A new mark belongs to the schema as it stands now, so it holds again after the change that
    // ended the first one, and the other connection sees it too.
    db->setSchemaMark(upgrade);
    EXPECT_EQ(other->schemaMarkHolds(upgrade), kept);
}

// Reading a whole table keeps a SQLite connection's page cache small: the pages a count or a
// scan passes over do not stay in the process (a site of many employees is read so at start).
TEST_P(DatabaseTest, WholeTableReadKeepsTheSqlitePageCacheSmall)
{
    if (GetParam() != QLatin1String("sqlite"))
        GTEST_SKIP() << "the page cache is SQLite's";
    {
        // One transaction around the loop, since without it each of the 3000 inserts would be
        // committed on its own.
        TransactionGuard guard(*db);
        const QString notes(1000, QLatin1Char('x'));
        for (int i = 0; i < 3000; ++i) // about 3 MB of pages
            db->execute(QStringLiteral("INSERT INTO People (StaffNo, MNotes) VALUES (:s, :m)"),
                        {{QStringLiteral("s"), QString::number(i)}, {QStringLiteral("m"), notes}});
        guard.commit();
    }
    // A new connection, whose page cache holds nothing from the writing above.
    auto reader = dbtest::connect(target, QStringLiteral("Reader"));
    // Adding up the lengths makes the scan read the text of each row. The result, 3000 rows of
    // 1000 characters, confirms that the whole table was read before the cache is measured.
    EXPECT_EQ(reader->scalar(QStringLiteral("SELECT sum(length(MNotes)) FROM People")).toLongLong(), 3000LL * 1000);
    const QVariant driverHandle = reader->connection().driver()->handle();
    // The driver's handle arrives in a QVariant. Its type name is checked before the cast below,
    // which would not notice another type.
    ASSERT_STREQ(driverHandle.typeName(), "sqlite3*");
    // constData() points at the stored pointer and not at the database object, hence the one
    // dereference. The handle still belongs to the driver and must not be closed here.
    sqlite3 *handle = *static_cast<sqlite3 *const *>(driverHandle.constData());
    ASSERT_NE(handle, nullptr);
    int used = 0, highest = 0;
    // SQLite writes the bytes held by the connection's page cache into used. The final 0 asks it
    // not to reset the highest value.
    ASSERT_EQ(sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0), SQLITE_OK);
    // The limit is 524,288 bytes, about a sixth of the text that was read, so a cache that kept
    // the pages it passed would exceed it.
    EXPECT_LT(used, 512 * 1024);
}

// A connection opened after others have read the catalogue answers as the file stands: a
// change made through another connection is seen, and one rolled back leaves no trace (also
// where the catalogue is kept for all connections of the program to one file).
TEST_P(DatabaseTest, NewConnectionAnswersAsTheFileStands)
{
    const QString people = QStringLiteral("People");
    // Asked first so that a catalogue kept for the file is filled before anything changes.
    EXPECT_FALSE(db->fieldExists(people, QStringLiteral("AGrade")));
    const int columns = db->columnNames(people).size();
    auto changing = dbtest::connect(target);
    {
        TransactionGuard guard(*changing);
        EXPECT_TRUE(changing->addField(people, QStringLiteral("AGrade"), QStringLiteral("Varchar(10)")));
        // Inside its own transaction the connection sees the new column at once. The guard then
        // ends without a commit, which removes the column again.
        EXPECT_TRUE(changing->fieldExists(people, QStringLiteral("AGrade")));
    }
    // Opened after the rollback: it must not take over what the changing connection knew during
    // its transaction.
    auto later = dbtest::connect(target);
    EXPECT_FALSE(later->fieldExists(people, QStringLiteral("AGrade")));
    EXPECT_EQ(later->columnNames(people).size(), columns);

    // This change is made outside a guard and stays. later was already open and had answered,
    // while after is opened afterwards; both have to find it.
    EXPECT_TRUE(db->addField(people, QStringLiteral("AStep"), QStringLiteral("Varchar(10)")));
    auto after = dbtest::connect(target);
    for (Database *each : {later.get(), after.get()}) {
        EXPECT_TRUE(each->fieldExists(people, QStringLiteral("AStep")));
        EXPECT_FALSE(each->fieldExists(people, QStringLiteral("AGrade")));
        // One column more than at the start: AStep counts, the rolled-back AGrade does not.
        EXPECT_EQ(each->columnNames(people).size(), columns + 1);
    }
}

// Within a catalogue scope (one reading of the catalogue on a server) the answers are the
// catalogue's: names in any case, schema changes made through this or another connection of
// the program, and a change seen by the others only once its transaction has ended.
TEST_P(DatabaseTest, CatalogueScopeAnswersAsTheCatalogueDoes)
{
    auto other = dbtest::connect(target);
    const QString people = QStringLiteral("People");
    // Taken before the scope is opened, as the reference for the answers given inside it.
    const QList<columncatalog::ColumnInfo> typesOutside = columncatalog::columns(*db, people);
    // The scope lasts to the end of the test, so all questions below are asked within it.
    Database::CatalogueScope scope(*db);
    const QList<columncatalog::ColumnInfo> typesInside = columncatalog::columns(*db, people);
    ASSERT_EQ(typesInside.size(), typesOutside.size());
    // The list sizes were asserted equal, so the index fits both lists. Type, size and scale are
    // compared too, because a reading of the whole catalogue gets them in another way than a
    // question about one table might.
    for (qsizetype i = 0; i < typesInside.size(); ++i) {
        EXPECT_EQ(typesInside[i].name.toUpper(), typesOutside[i].name.toUpper());
        EXPECT_EQ(typesInside[i].type, typesOutside[i].type) << typesInside[i].name.toStdString();
        EXPECT_EQ(typesInside[i].size, typesOutside[i].size) << typesInside[i].name.toStdString();
        EXPECT_EQ(typesInside[i].scale, typesOutside[i].scale) << typesInside[i].name.toStdString();
    }
    EXPECT_TRUE(db->tableExists(QStringLiteral(" people")));
    EXPECT_TRUE(db->fieldExists(people, QStringLiteral("aname ")));
    EXPECT_FALSE(db->fieldExists(people, QStringLiteral("ANames")));
    EXPECT_FALSE(db->fieldExists(QStringLiteral("Nothing"), QStringLiteral("AName")));
    EXPECT_TRUE(db->columnNames(QStringLiteral("Nothing")).isEmpty());
    QStringList upper;
    for (const QString &c : db->columnNames(QStringLiteral("PEOPLE")))
        upper << c.toUpper();
    EXPECT_EQ(upper, (QStringList{QStringLiteral("STAFFNO"), QStringLiteral("ANAME"), QStringLiteral("DDOB"),
                                  QStringLiteral("NPAY"), QStringLiteral("MNOTES"), QStringLiteral("IKEY")}));

    // Changes through this connection.
    EXPECT_TRUE(db->addField(people, QStringLiteral("AGrade"), QStringLiteral("Varchar(10)")));
    EXPECT_TRUE(db->fieldExists(people, QStringLiteral("agrade")));
    // Asking for a column that is already there returns false and raises no error. Inside a scope
    // this also shows that the column just added is known.
    EXPECT_FALSE(db->addField(people, QStringLiteral("AGrade"), QStringLiteral("Varchar(10)")));
    db->execute(QStringLiteral("CREATE TABLE \"Zz Odd\" (\"StaffNo\" VARCHAR(20), Other INTEGER)"));
    db->execute(QStringLiteral("CREATE INDEX \"Zz Idx\" ON \"Zz Odd\" (Other)"));
    EXPECT_TRUE(db->fieldExists(QStringLiteral("zz odd"), QStringLiteral("STAFFNO")));
    EXPECT_TRUE(db->indexExists(QStringLiteral("ZZ IDX")));
    // Part of an index name does not count as the name within a scope either.
    EXPECT_FALSE(db->indexExists(QStringLiteral("Zz")));

    // Changes through another connection of the program.
    other->execute(QStringLiteral("CREATE TABLE Grades (AGrade VARCHAR(10))"));
    other->execute(QStringLiteral("CREATE INDEX idx_people_grade ON People (AGrade)"));
    // The statement was run by the other connection, so this scope has to learn of the change
    // without a statement of its own.
    EXPECT_TRUE(db->tableExists(QStringLiteral("grades")));
    EXPECT_TRUE(db->indexExists(QStringLiteral("IDX_PEOPLE_GRADE")));
    other->execute(QStringLiteral("DROP TABLE Grades"));
    EXPECT_FALSE(db->tableExists(QStringLiteral("Grades")));

    // A table made in another connection's transaction: not there while the transaction is
    // open, gone after its rollback, there after its commit.
    other->startTransaction();
    other->execute(QStringLiteral("CREATE TABLE Pending (AKey VARCHAR(10))"));
    // The question is put while the table exists only in the other connection's transaction. The
    // "no" must hold now, yet must not be kept once that transaction commits.
    EXPECT_FALSE(db->tableExists(QStringLiteral("Pending")));
    other->rollback();
    EXPECT_FALSE(db->tableExists(QStringLiteral("Pending")));
    other->startTransaction();
    other->execute(QStringLiteral("CREATE TABLE Pending (AKey VARCHAR(10))"));
    EXPECT_FALSE(db->tableExists(QStringLiteral("Pending")));
    other->commit();
    // The same question that was answered "no" one statement before the commit.
    EXPECT_TRUE(db->tableExists(QStringLiteral("Pending")));
    EXPECT_TRUE(db->fieldExists(QStringLiteral("Pending"), QStringLiteral("akey")));
}

// Two connections to one database (two aliases of a server database) answer from one reading
// of its catalogue while both scopes are open; a change through either is seen by both, and a
// table made in one's transaction is not seen by the other before it commits.
TEST_P(DatabaseTest, ConnectionsToOneDatabaseShareACatalogueReadingAndSeeEachOthersChanges)
{
    auto other = dbtest::connect(target);
    const QString people = QStringLiteral("People");
    // Both scopes stay open to the end of the test. They are destroyed in reverse order, and
    // before other, the connection that the second one refers to.
    Database::CatalogueScope scope(*db);
    Database::CatalogueScope otherScope(*other);
    EXPECT_TRUE(db->fieldExists(people, QStringLiteral("AName")));
    EXPECT_TRUE(other->fieldExists(people, QStringLiteral("AName")));
    // A "no" asked for in advance, so that the table made below has to replace an answer already
    // given.
    EXPECT_FALSE(other->tableExists(QStringLiteral("Grades")));

    EXPECT_TRUE(other->addField(people, QStringLiteral("AGrade"), QStringLiteral("Varchar(10)")));
    other->execute(QStringLiteral("CREATE TABLE Grades (AGrade VARCHAR(10))"));
    for (Database *each : {db.get(), other.get()}) {
        EXPECT_TRUE(each->fieldExists(people, QStringLiteral("AGrade")));
        EXPECT_TRUE(each->tableExists(QStringLiteral("Grades")));
    }
    // This time the change is made through db and has to reach the other connection.
    db->execute(QStringLiteral("DROP TABLE Grades"));
    EXPECT_FALSE(other->tableExists(QStringLiteral("Grades")));

    other->startTransaction();
    other->execute(QStringLiteral("CREATE TABLE Pending (AKey VARCHAR(10))"));
    EXPECT_FALSE(db->tableExists(QStringLiteral("Pending")));
    other->rollback();
    EXPECT_FALSE(db->tableExists(QStringLiteral("Pending")));
    // After the rollback the connection that made the table must forget it as well, though it
    // could see the table during its transaction.
    EXPECT_FALSE(other->tableExists(QStringLiteral("Pending")));
}

// Every catalogue question of a few names, in one text: what the scope answers is compared
// with what the catalogue answers table by table.
QString catalogueAnswers(Database &db, const QStringList &tables, const QStringList &indexes)
{
    // One line of text for each table and each index, so that two sets of answers can be compared
    // as a whole and a difference can be read in the failure message.
    QStringList out;
    for (const QString &table : tables) {
        // Each column becomes name:type:size:scale:fixedChar, so a difference in a single property
        // changes the text.
        QStringList columns;
        for (const columncatalog::ColumnInfo &c : columncatalog::columns(db, table))
            columns << QStringLiteral("%1:%2:%3:%4:%5").arg(c.name).arg(int(c.type)).arg(c.size).arg(c.scale).arg(c.fixedChar);
        QStringList fields;
        // One name as declared, one padded and in small letters, and one that no table here has.
        // The answers are written as 1 or 0, so a table with the first two columns gives 1,1,0.
        for (const QString &field : {QStringLiteral("StaffNo"), QStringLiteral(" bstep "), QStringLiteral("Missing")})
            fields << QString::number(db.fieldExists(table, field));
        // All texts go into one arg() call. It replaces the marks in a single pass, so a percent
        // sign within a name is not taken for a further mark.
        out << QStringLiteral("[%1] exists %2 fields %3 names %4 columns %5 key %6")
                   .arg(table, QString::number(db.tableExists(table)), fields.join(QLatin1Char(',')),
                        db.columnNames(table).join(QLatin1Char(',')), columns.join(QLatin1Char(',')),
                        columncatalog::primaryKey(db, table).join(QLatin1Char(',')));
    }
    for (const QString &index : indexes)
        out << QStringLiteral("index [%1] %2").arg(index, QString::number(db.indexExists(index)));
    return out.join(QLatin1Char('\n'));
}

// A scope answers every question as the catalogue does table by table (names in any case and
// padded, views, composite keys in key order, system tables, tables it does not hold), and
// follows changes: through its own connection, through another one of the program, and by
// another program once the scope has ended.
TEST_P(DatabaseTest, CatalogueScopeAnswersAsEachTableDoes)
{
    const bool sqlite = db->kind() == QLatin1String("sqlite");
    const SqlDialect::TypeNames &types = db->dialect().typeNames();
    // The key is declared as BStep, StaffNo while the columns stand the other way round. An answer
    // that listed key columns in table order would therefore differ. The money, timestamp and long
    // text types come from the dialect, since their spelling depends on the driver.
    db->execute(QStringLiteral("CREATE TABLE \"Grade Steps\" (\"StaffNo\" VARCHAR(20) NOT NULL, BStep INTEGER NOT NULL, "
                               "NRate %1, DFrom %2, CCode CHAR(3), MNote %3, PRIMARY KEY (BStep, \"StaffNo\"))")
                    .arg(types.money, types.timestamp, types.textBlob));
    db->execute(QStringLiteral("CREATE VIEW StepView AS SELECT \"StaffNo\", BStep, NRate FROM \"Grade Steps\""));
    db->execute(QStringLiteral("CREATE INDEX \"Steps By Rate\" ON \"Grade Steps\" (NRate)"));
    // The same table in three spellings and the view in two, together with a plain table and a
    // name that does not exist. Each spelling must get the same answer with and without a scope.
    QStringList tables{QStringLiteral("Grade Steps"), QStringLiteral(" grade steps "), QStringLiteral("GRADE STEPS"),
                       QStringLiteral("StepView"),    QStringLiteral("stepview"),      QStringLiteral("People"),
                       QStringLiteral("Nothing")};
    if (sqlite) {
        // AUTOINCREMENT makes SQLite create its own table sqlite_sequence, which is among the
        // names asked for below.
        db->execute(QStringLiteral("CREATE TABLE Counters (IKey INTEGER PRIMARY KEY AUTOINCREMENT, AName VARCHAR(10))"));
        // Another key whose order, B then A, is not that of the columns, this time in a table
        // without a rowid.
        db->execute(QStringLiteral("CREATE TABLE Pairs (A VARCHAR(5), B INTEGER, StaffNo VARCHAR(10), PRIMARY KEY (B, A)) WITHOUT ROWID"));
        // A temporary table belongs to this connection alone and is listed apart from the file's
        // own tables, so a reading of the main catalogue does not contain it.
        db->execute(QStringLiteral("CREATE TEMP TABLE Scratch (StaffNo VARCHAR(10), BStep INTEGER PRIMARY KEY)"));
        tables << QStringLiteral("Counters") << QStringLiteral("Pairs") << QStringLiteral("sqlite_sequence")
               << QStringLiteral("sqlite_master") << QStringLiteral("Scratch");
    } else {
        // Firebird's own system tables, one of them in small letters.
        tables << QStringLiteral("RDB$RELATIONS") << QStringLiteral("rdb$relation_fields");
    }
    const QStringList indexes{QStringLiteral("Steps By Rate"), QStringLiteral(" STEPS BY RATE"), QStringLiteral("Steps")};
    const QString unscoped = catalogueAnswers(*db, tables, indexes);
    // Looks into the reference text itself, since two texts that were wrong in the same way would
    // compare equal. The key must appear in key order and the index must be found; case is ignored
    // because a server reports BStep in capitals.
    EXPECT_TRUE(unscoped.contains(QLatin1String("key BStep,StaffNo"), Qt::CaseInsensitive) && unscoped.contains(QLatin1String("index [Steps By Rate] 1")))
        << unscoped.toStdString();
    auto other = dbtest::connect(target);
    {
        Database::CatalogueScope scope(*db);
        // Makes sure the scope really has a catalogue of its own; otherwise the comparison below
        // would just repeat the unscoped questions.
        ASSERT_NE(db->scopedCatalogue(), nullptr);
        EXPECT_EQ(catalogueAnswers(*db, tables, indexes).toStdString(), unscoped.toStdString());

        // A column added inside the scope, through this connection and through another.
        db->execute(QStringLiteral("ALTER TABLE \"Grade Steps\" ADD AExtra VARCHAR(10)"));
        EXPECT_TRUE(db->fieldExists(QStringLiteral("grade steps"), QStringLiteral("aextra")));
        // A column added by ALTER TABLE comes last in the list, so its name is looked for there.
        EXPECT_EQ(columncatalog::columns(*db, QStringLiteral("Grade Steps")).constLast().name.toUpper(), QStringLiteral("AEXTRA"));
        EXPECT_TRUE(other->addField(QStringLiteral("People"), QStringLiteral("AOther"), QStringLiteral("Varchar(10)")));
        EXPECT_TRUE(db->columnNames(QStringLiteral("PEOPLE")).constLast().compare(QLatin1String("AOther"), Qt::CaseInsensitive) == 0);
    }
    // A change the program's connections do not report (as another program's): seen by the
    // next scope.
    {
        // Running the statement through a plain QSqlQuery passes by Database, so no connection
        // object learns of the change. The block destroys the query before the next scope is
        // opened.
        QSqlQuery raw(other->connection());
        ASSERT_TRUE(raw.exec(QStringLiteral("ALTER TABLE People ADD ALater INTEGER"))) << raw.lastError().text().toStdString();
    }
    // The earlier scope has ended, so this one reads the catalogue anew and finds the column that
    // nobody reported.
    Database::CatalogueScope scope(*db);
    EXPECT_TRUE(db->fieldExists(QStringLiteral("People"), QStringLiteral("ALater")));
    EXPECT_EQ(columncatalog::columns(*db, QStringLiteral("People")).constLast().type, ftInteger);
}

// The fields of a result are the driver's description of it, kept for a result of the same
// shape: a column added by this or another connection shows in the next result that has it.
TEST_P(DatabaseTest, AConnectionIsTakenOverOnlyFromAnIdleOneToTheSameDatabase)
{
    // The row gives the taker something to count through the connection it has taken over.
    insert(*db, QStringLiteral("1"), QStringLiteral("Shared"));
    // A database of the same driver kind, so that in the last case the two connections differ only
    // in the database they reach.
    const dbtest::Target elsewhere = dbtest::newTarget(GetParam());
    // The three flags set up a case and taken is the expected result. Only the first row meets all
    // conditions: the taker is closed, the source has no open transaction, and both name the same
    // database.
    const struct
    {
        const char *name;
        bool takerOpen;
        bool fromInTransaction;
        bool sameDatabase;
        bool taken;
    } cases[] = {
        {"an idle connection to the same database", false, false, true, true},
        {"a connection inside a transaction", false, true, true, false},
        {"a taker that is already connected", true, false, true, false},
        {"a connection to another database", false, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round makes both connections afresh, because a successful takeover leaves them
        // changed.
        std::unique_ptr<Database> from = dbtest::connect(c.sameDatabase ? target : elsewhere, QStringLiteral("From"));
        std::unique_ptr<Database> taker = dbtest::connect(target, QStringLiteral("Taker"));
        if (!c.takerOpen)
            taker->close();
        // Declared after from, so a guard started here rolls back while its connection still
        // exists.
        std::optional<TransactionGuard> guard;
        if (c.fromInTransaction)
            guard.emplace(*from);
        // (Asking for a connection opens it: the taker is asked only after.)
        const QString fromConnection = from->connection().connectionName();
        // A refusal is a plain false, not an exception, and the checks below show that it leaves
        // both connections as they were.
        EXPECT_EQ(taker->takeOverConnection(*from), c.taken);
        EXPECT_EQ(from->connected(), !c.taken);
        // After a refusal the taker is connected only if it was open before; after a takeover it
        // is open through the other's connection.
        EXPECT_EQ(taker->connected(), c.taken || c.takerOpen);
        // Comes after the checks of connected(), since asking a closed taker for its connection
        // opens it.
        EXPECT_EQ(taker->connection().connectionName() == fromConnection, c.taken);
        if (c.taken) {
            // The connection works on as the taker's, and the one left behind opens anew.
            EXPECT_EQ(count(*taker), 1);
            // The old Qt connection now belongs to the taker, so the source must open one under a
            // different name. Sharing the name would let one object close the connection of the
            // other.
            from->open();
            EXPECT_EQ(count(*from), 1);
            EXPECT_NE(from->connection().connectionName(), fromConnection);
        }
    }
}

TEST_P(DatabaseTest, ResultFieldsFollowTheShapeOfEachResult)
{
    // Names are compared in capitals because drivers report them in different case.
    const auto upperNames = [](const QSqlRecord &record) {
        QStringList names;
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i).toUpper();
        return names;
    };
    const QString all = QStringLiteral("SELECT * FROM People");
    // exec() hands back the driver's own query, whose record serves as the reference. finish()
    // releases the statement, so that it does not stand in the way of the schema changes below.
    QSqlQuery raw = db->exec(all);
    const QSqlRecord described = raw.record();
    raw.finish();
    // The same text is selected twice on purpose: the second result can use a description kept
    // from the first and must not differ from it.
    const QSqlRecord first = db->select(all).record;
    ASSERT_EQ(upperNames(first), upperNames(described));
    const QSqlRecord again = db->select(all).record;
    ASSERT_EQ(upperNames(again), upperNames(described));
    // The second result is held against the first for the types, and against the driver's own
    // record for precision and table name.
    for (int i = 0; i < again.count(); ++i) {
        EXPECT_EQ(again.field(i).metaType(), first.field(i).metaType()) << again.fieldName(i).toStdString();
        EXPECT_EQ(again.field(i).precision(), described.field(i).precision()) << again.fieldName(i).toStdString();
        EXPECT_EQ(again.field(i).tableName().toUpper(), described.field(i).tableName().toUpper());
    }
    // The result was described while the table was empty. Now that there is a row, the amount
    // still has to come back as a number with its decimals.
    insert(*db, QStringLiteral("1"), QStringLiteral("Ann"));
    db->execute(QStringLiteral("UPDATE People SET NPay = 1234.56"));
    EXPECT_DOUBLE_EQ(db->scalar(QStringLiteral("SELECT NPay FROM People")).toDouble(), 1234.56);

    EXPECT_TRUE(db->addField(QStringLiteral("People"), QStringLiteral("AGrade"), QStringLiteral("Varchar(10)")));
    // The statement text has not changed, only the table. A description kept by the text alone
    // would still show the old columns.
    EXPECT_EQ(upperNames(db->select(all).record).size(), described.count() + 1);
    auto other = dbtest::connect(target);
    EXPECT_TRUE(other->addField(QStringLiteral("People"), QStringLiteral("NBonus"), QStringLiteral("Numeric(15,2)")));
    const QSqlRecord widened = db->select(all).record;
    // mid() skips the columns that the table had at first, leaving the two added ones in the order
    // of their creation.
    EXPECT_EQ(upperNames(widened).mid(described.count()), (QStringList{QStringLiteral("AGRADE"), QStringLiteral("NBONUS")}));
    db->execute(QStringLiteral("UPDATE People SET NBonus = 10.25"));
    // The same fields in another selection and order form a different shape, so each value has to
    // be found under its own name.
    const ResultSet money = db->select(QStringLiteral("SELECT NBonus, NPay FROM People"));
    EXPECT_DOUBLE_EQ(money.value(0, QStringLiteral("NBonus")).toDouble(), 10.25);
    EXPECT_DOUBLE_EQ(money.value(0, QStringLiteral("NPay")).toDouble(), 1234.56);
}

// A connection opened again on another file forgets what it knew of the first, even when
// both files have made the same number of schema changes.
TEST(StandardDatabase, CatalogueOfAReopenedConnectionIsTheNewFiles)
{
    const QString first = testenv::newDir(QStringLiteral("catalogue-a"));
    const QString second = testenv::newDir(QStringLiteral("catalogue-b"));
    // Both files are made by the same steps, one CREATE TABLE after the database is created, so
    // they have seen equally many schema changes. Only the column name tells them apart. The maker
    // ends with each round and with it its connection.
    for (const auto &[folder, column] : {std::pair{first, QStringLiteral("AFirst")}, std::pair{second, QStringLiteral("ASecond")}}) {
        Database::createStandardDatabase(folder);
        Database maker;
        maker.setDriverName(QStringLiteral("STANDARD"));
        maker.setParams({QStringLiteral("PATH=") + folder});
        maker.execute(QStringLiteral("CREATE TABLE T (%1 INTEGER)").arg(column));
    }
    Database db;
    db.setDriverName(QStringLiteral("STANDARD"));
    db.setParams({QStringLiteral("PATH=") + first});
    // Lets db learn the first file's catalogue, the knowledge it has to drop later.
    EXPECT_TRUE(db.fieldExists(QStringLiteral("T"), QStringLiteral("AFirst")));
    // Closed before the path is changed; the new parameters take effect with the open() that
    // follows.
    db.close();
    db.setParams({QStringLiteral("PATH=") + second});
    db.open();
    EXPECT_FALSE(db.fieldExists(QStringLiteral("T"), QStringLiteral("AFirst")));
    EXPECT_TRUE(db.fieldExists(QStringLiteral("T"), QStringLiteral("ASecond")));
    // The whole list is compared, so a mixture of both files' columns would fail as well.
    EXPECT_EQ(db.columnNames(QStringLiteral("T")), QStringList{QStringLiteral("ASecond")});
}

// A file replaced by another one at the same path, with as many schema changes made, is read
// as the new file stands by a later connection (not as the catalogue known of the old one).
TEST(StandardDatabase, CatalogueOfAFileReplacedAtItsPathIsTheNewFiles)
{
    const QString folder = testenv::newDir(QStringLiteral("catalogue-replaced"));
    // In the second round the folder is removed and built again at the same path by the same
    // steps. A catalogue remembered by path and number of changes would answer AFirst.
    for (const QString &column : {QStringLiteral("AFirst"), QStringLiteral("ALongerSecond")}) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        Database::createStandardDatabase(folder);
        Database maker;
        maker.setDriverName(QStringLiteral("STANDARD"));
        maker.setParams({QStringLiteral("PATH=") + folder});
        maker.execute(QStringLiteral("CREATE TABLE T (%1 INTEGER)").arg(column));
        // Both connections of a round are closed explicitly, so that no open file remains when the
        // next round removes the folder.
        maker.close();
        Database reader;
        reader.setDriverName(QStringLiteral("STANDARD"));
        reader.setParams({QStringLiteral("PATH=") + folder});
        EXPECT_EQ(reader.columnNames(QStringLiteral("T")), QStringList{column});
        reader.close();
    }
}

TEST_P(DatabaseTest, AddFieldAndWidenColumn)
{
    EXPECT_TRUE(db->addField(QStringLiteral("People"), QStringLiteral("aPeriod"), QStringLiteral("Varchar(5)")));
    EXPECT_TRUE(db->fieldExists(QStringLiteral("People"), QStringLiteral("APERIOD")));
    // An existing column and a missing table both give false without an error, so the result alone
    // does not tell the two apart.
    EXPECT_FALSE(db->addField(QStringLiteral("People"), QStringLiteral("aPeriod"), QStringLiteral("Varchar(5)")));
    EXPECT_FALSE(db->addField(QStringLiteral("Nothing"), QStringLiteral("x"), QStringLiteral("integer")));

    // The text stored next has 40 characters: too long for the first width of 5 on a server that
    // enforces it, but within 50.
    db->widenColumn(QStringLiteral("People"), QStringLiteral("aPeriod"), QStringLiteral("VarChar(50)"));
    const QString longText(40, QLatin1Char('w'));
    db->execute(QStringLiteral("INSERT INTO People (StaffNo, aPeriod) VALUES ('1', :p)"), {{QStringLiteral("p"), longText}});
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT aPeriod FROM People")).toString(), longText);

    // Asked again, or for less, the column stays as it is: on a server every alteration is a
    // new format of the table, of which it keeps a limited number.
    const auto format = [this] {
        // The table was created under an unquoted name, so Firebird's catalogue lists it in
        // capitals. For other drivers the function gives 0 each time, which makes the comparison
        // below hold without saying anything about them.
        return GetParam() == QLatin1String("firebird")
                   ? db->scalar(QStringLiteral("SELECT RDB$FORMAT FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PEOPLE'")).toInt()
                   : 0;
    };
    const int widened = format();
    db->widenColumn(QStringLiteral("People"), QStringLiteral("aPeriod"), QStringLiteral("VarChar(50)"));
    // A width of 20 is less than the 50 already there. Narrowing the column would not only add a
    // table format but would leave no room for the 40 characters stored.
    db->widenColumn(QStringLiteral("People"), QStringLiteral("APERIOD"), QStringLiteral("varchar(20)"));
    EXPECT_EQ(format(), widened);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT aPeriod FROM People")).toString(), longText);
    if (GetParam() == QLatin1String("firebird")) { // SQLite keeps no widths: nothing to alter
        EXPECT_THROW(db->widenColumn(QStringLiteral("People"), QStringLiteral("NoSuchColumn"), QStringLiteral("varchar(20)")),
                     DbError);
    }
}

TEST_P(DatabaseTest, LimitRows)
{
    // Staff numbers "0" to "4".
    for (int i = 0; i < 5; ++i)
        insert(*db, QString::number(i), QStringLiteral("n"));
    // The limit must apply after the sorting: the two rows are then "0" and "1", and the second
    // one is checked below.
    const QString sql = db->dialect().limitRows(QStringLiteral("SELECT StaffNo FROM People ORDER BY StaffNo"), 2);
    const ResultSet rs = db->select(sql);
    ASSERT_EQ(rs.rows.size(), 2);
    EXPECT_EQ(rs.rows.at(1).at(0).toString(), QStringLiteral("1"));
}

TEST_P(DatabaseTest, CommittedChangesAreSeenByAnOpenConnection)
{
    // The reader asks once before the change. If it held on to the state of that first reading, as
    // a transaction left open on a server could, the second count would still be 0.
    auto reader = dbtest::connect(target);
    EXPECT_EQ(count(*reader), 0);
    TransactionGuard guard(*db);
    insert(*db, QStringLiteral("1"), QStringLiteral("New"));
    guard.commit();
    EXPECT_EQ(count(*reader), 1);
}

TEST_P(DatabaseTest, CounterIncrementsAndWaitsOutAShortLock)
{
    // Two counters in one row, starting at 0 and 7. Each call returns the value after the
    // increment, 1 and 2 for the first and 8 for the second, and leaves the other column alone.
    db->execute(QStringLiteral("CREATE TABLE Counter (iUnique INTEGER, StaffNo INTEGER)"));
    db->execute(QStringLiteral("INSERT INTO Counter (iUnique, StaffNo) VALUES (0, 7)"));
    EXPECT_EQ(db->incrementCounter(QStringLiteral("Counter"), QStringLiteral("iUnique"), 1000), 1);
    EXPECT_EQ(db->incrementCounter(QStringLiteral("Counter"), QStringLiteral("iUnique"), 1000), 2);
    EXPECT_EQ(db->incrementCounter(QStringLiteral("Counter"), QStringLiteral("StaffNo"), 1000), 8);
    auto other = dbtest::connect(target);
    // Another connection sees the increments, so they were committed although the caller opened no
    // transaction.
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT iUnique FROM Counter")).toInt(), 2);
}

TEST_P(DatabaseTest, CounterHeldByAnotherWriterIsALockConflict)
{
    db->execute(QStringLiteral("CREATE TABLE Counter (iUnique INTEGER)"));
    db->execute(QStringLiteral("INSERT INTO Counter (iUnique) VALUES (0)"));
    // This connection changes the row and keeps its transaction open, which holds the lock while
    // db tries the same row.
    auto holder = dbtest::connect(target);
    holder->startTransaction();
    holder->execute(QStringLiteral("UPDATE Counter SET iUnique = 100"));
    try {
        db->incrementCounter(QStringLiteral("Counter"), QStringLiteral("iUnique"), 100);
        FAIL() << "the counter is held by another transaction";
    } catch (const DbError &e) {
        // The conflict has to be recognisable as such, so that a caller can tell a busy counter,
        // worth another try, from a real error.
        EXPECT_TRUE(e.isLockConflict()) << e.what();
    }
    holder->rollback();
    // The holder's 100 was rolled back, so counting goes on from 0 and gives 1. The failed attempt
    // left nothing behind on db that would hinder this one.
    EXPECT_EQ(db->incrementCounter(QStringLiteral("Counter"), QStringLiteral("iUnique"), 100), 1);
}

// An UPDATE that finds no row succeeds in SQL. The counter must report this as an error, because
// no number was drawn that a caller could use.
TEST_P(DatabaseTest, CounterWithoutRowIsAnError)
{
    db->execute(QStringLiteral("CREATE TABLE Counter (iUnique INTEGER)"));
    EXPECT_THROW(db->incrementCounter(QStringLiteral("Counter"), QStringLiteral("iUnique"), 100), DbError);
}

// The kinds are worked out when the program starts; each fixture case is listed once for each of
// them, with KindName making the suffix of its name.
INSTANTIATE_TEST_SUITE_P(Drivers, DatabaseTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

// --- Connection by alias --------------------------------------------------------------

TEST(DatabaseAlias, StandardAliasesNamingOneFolderShareTheFile)
{
    const QString folder = testenv::newDir(QStringLiteral("global"));
    Database::createStandardDatabase(folder);
    // Both sections get the same folder, the second with a slash at its end and without a Type.
    // They still have to lead to one and the same file.
    testenv::writeFile(QDir(qEnvironmentVariable("KESTRUM_WINDOWS_DIR")).filePath(QStringLiteral("aliases.ini")),
                       QStringLiteral("[Global-Prod]\nType=STANDARD\nPath=%1\n\n[vezoza-vu]\nPath=%1/\n").arg(folder).toUtf8());
    Database prod;
    prod.setDatabaseName(QStringLiteral("Global-Prod"));
    prod.open();
    EXPECT_EQ(prod.kind(), QStringLiteral("sqlite"));
    // An alias gives a folder; the file name within it is fixed.
    EXPECT_EQ(prod.location(), QDir(folder).filePath(QStringLiteral("kestrum.db")));
    prod.execute(QStringLiteral("CREATE TABLE Shared (x INTEGER)"));
    prod.execute(QStringLiteral("INSERT INTO Shared (x) VALUES (5)"));

    // Driver STANDARD with the design-time server parameters (no PATH) resolves its alias too.
    Database hr;
    // The name is spelled with other capitals than the section in the file, and is found all the
    // same.
    hr.setDatabaseName(QStringLiteral("Vezoza-VU"));
    hr.setDriverName(QStringLiteral("STANDARD"));
    // Server settings that mean nothing to a database in a folder must not get in the way. As no
    // PATH is among them, the alias decides on the folder.
    hr.setParams({QStringLiteral("Server Name="), QStringLiteral("User Name=quivren"),
                  QStringLiteral("PASSWORD=pomtalk"), QStringLiteral("ENABLE BCD=True")});
    // The value was written through the other alias, whose connection is still open, so both names
    // reach one file.
    EXPECT_EQ(hr.scalar(QStringLiteral("SELECT x FROM Shared")).toInt(), 5);
}

// Opens a STANDARD database in the folder and answers the error it raised (empty: none).
QString standardOpenError(const QString &folder)
{
    // Sets both an alias name and a PATH; the folder comes from the PATH, and the alias is there
    // to see whether it turns up in the message.
    Database db;
    db.setDatabaseName(QStringLiteral("Vezoza-VU"));
    db.setParams({QStringLiteral("PATH=") + folder});
    try {
        db.open();
        // SQLite may open a file without reading it, so damage in the header can stay unnoticed
        // until the first question. This one forces the read.
        db.tableExists(QStringLiteral("messages"));
    } catch (const DbError &e) {
        return e.message();
    }
    return {};
}

// The mask keeps the permission bits and drops the file type, so results can be compared with
// values such as 0660. A stat that fails is recorded as a test failure and names the path.
mode_t fileMode(const QString &path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << qPrintable(path);
    return st.st_mode & 07777;
}

TEST(StandardDatabase, OpeningNeverMakesADatabaseAndNamesTheFileThatFails)
{
    const QString root = testenv::newDir(QStringLiteral("open"));
    const QString missingFolder = root + QStringLiteral("/gone");
    const QString emptyFolder = root + QStringLiteral("/empty");
    const QString garbage = root + QStringLiteral("/garbage");
    QDir().mkpath(emptyFolder);
    // 8192 bytes of x lack the header of a SQLite file, so SQLite itself refuses it.
    testenv::writeFile(garbage + QStringLiteral("/kestrum.db"), QByteArray(8192, 'x'));
    struct Case
    {
        QString folder;
        QString cause;
    };
    // Each way of failing has its own wording: a missing folder is reported as such, a missing
    // file with the system's text for ENOENT, and a foreign file with SQLite's message.
    const Case cases[] = {
        {missingFolder, QStringLiteral("does not exist")},
        {emptyFolder, QString::fromLocal8Bit(std::strerror(ENOENT))},
        {garbage, QStringLiteral("not a database")},
    };
    for (const Case &c : cases) {
        const QString error = standardOpenError(c.folder);
        // Whatever the cause, the message has to carry the full path of the database file, as that
        // is what a user can look for.
        EXPECT_TRUE(error.contains(Database::standardDatabaseFile(c.folder))) << qPrintable(error);
        EXPECT_TRUE(error.contains(c.cause)) << qPrintable(error);
        // The file names the database; the connection's alias is the program's inside name.
        EXPECT_FALSE(error.contains(QStringLiteral("Vezoza-VU"))) << qPrintable(error);
    }
    // A failed open leaves the disk as it was: the missing folder is not made and the empty one
    // stays empty. Hidden files are listed too, so that a leftover with a dot name would show.
    EXPECT_FALSE(QFileInfo::exists(missingFolder));
    EXPECT_EQ(QDir(emptyFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TEST(StandardDatabase, AStatementMeetingADamagedFileNamesTheFile)
{
    const QString folder = testenv::newDir(QStringLiteral("damaged"));
    Database::createStandardDatabase(folder);
    const QString file = Database::standardDatabaseFile(folder);
    {
        // The block ends this connection before the file is damaged. When its last connection
        // closes, SQLite moves the write-ahead log into the main file, so the rows lie where the
        // damage is done.
        Database db;
        db.setParams({QStringLiteral("PATH=") + folder});
        db.execute(QStringLiteral("CREATE TABLE Rows (x varchar(400))"));
        // 100 rows of 300 characters are some 30,000 bytes, enough to fill several pages of 4096
        // bytes.
        for (int i = 0; i < 100; ++i)
            db.execute(QStringLiteral("INSERT INTO Rows (x) VALUES (:x)"), {{QStringLiteral("x"), QString(300, QLatin1Char('a' + i % 26))}});
    }
    // The header and the catalogue stay; the pages of the rows are overwritten.
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The file must be larger than 32,768 bytes, so that the bytes written below replace
        // existing pages and do not extend the file.
        ASSERT_GT(f.size(), 8 * 4096);
        // Writing starts at byte 8192 and covers 16,384 bytes. The first two blocks of 4096
        // remain, so the file still opens and the damage shows only when rows are read.
        ASSERT_TRUE(f.seek(2 * 4096));
        f.write(QByteArray(4 * 4096, '\xff'));
    }
    Database db;
    db.setDatabaseName(QStringLiteral("Employee"));
    db.setParams({QStringLiteral("PATH=") + folder});
    db.open();
    try {
        // Without an index the condition has to look at each row, which leads the scan into the
        // overwritten pages.
        db.scalar(QStringLiteral("SELECT count(*) FROM Rows WHERE x LIKE 'z%'"));
        FAIL() << "the damage went unnoticed";
    } catch (const DbError &e) {
        // The path is added to SQLite's own text, which speaks of a malformed image but does not
        // say in which file.
        EXPECT_TRUE(e.message().contains(file)) << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains(QStringLiteral("malformed"))) << qPrintable(e.message());
    }
    // An error of the statement itself names no file.
    try {
        // The unknown column is noticed from the catalogue, which is intact, so this is a fault of
        // the statement and naming the file would mislead.
        db.execute(QStringLiteral("SELECT nosuchcolumn FROM Rows"));
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_FALSE(e.message().contains(file)) << qPrintable(e.message());
    }
}

TEST(StandardDatabase, CreatingMakesAnEmptyDatabaseForOwnerAndGroupOnly)
{
    // With this mask, modes left to the system would lose the group's write permission: 0770 would
    // become 0750 and 0660 would become 0640. The expected values show that the modes are set
    // explicitly. The mask belongs to the whole process, so it is put back at the end.
    const mode_t saved = ::umask(022);
    // Neither of the two last folders exists yet; both are made, and both must get the same mode.
    const QString folder = testenv::newDir(QStringLiteral("create")) + QStringLiteral("/new/db");
    Database::createStandardDatabase(folder);
    EXPECT_EQ(fileMode(folder), 0770u);
    EXPECT_EQ(fileMode(QFileInfo(folder).path()), 0770u);
    EXPECT_EQ(fileMode(Database::standardDatabaseFile(folder)), 0660u);
    {
        Database db;
        db.setParams({QStringLiteral("PATH=") + folder});
        db.open();
        // A write makes SQLite create its two side files. They are checked while the connection is
        // open, because SQLite removes them when the last one closes.
        db.execute(QStringLiteral("CREATE TABLE Kept (x INTEGER)"));
        // The write-ahead log and its index take the database's mode.
        EXPECT_EQ(fileMode(Database::standardDatabaseFile(folder) + QStringLiteral("-wal")), 0660u);
        EXPECT_EQ(fileMode(Database::standardDatabaseFile(folder) + QStringLiteral("-shm")), 0660u);
    }
    // A database already there is left as it is.
    Database::createStandardDatabase(folder);
    // Finding the table shows that the second call to createStandardDatabase neither replaced nor
    // emptied the file.
    Database db;
    db.setParams({QStringLiteral("PATH=") + folder});
    EXPECT_TRUE(db.tableExists(QStringLiteral("Kept")));
    ::umask(saved);
}

TEST(StandardDatabase, AnOpenDatabaseFileIsKnownWithoutOpeningIt)
{
    const QString folder = testenv::newDir(QStringLiteral("openfile")) + QStringLiteral("/db");
    Database::createStandardDatabase(folder);
    const QString file = Database::standardDatabaseFile(folder);
    // A file that exists but is no database, next to the database folder.
    const QString other = QFileInfo(folder).path() + QStringLiteral("/picture.bmp");
    testenv::writeFile(other, QByteArray("BM"));
    EXPECT_FALSE(Database::isOpenDatabaseFile(file)); // on disk, but no connection has it open
    {
        Database db;
        db.setParams({QStringLiteral("PATH=") + folder});
        db.open();
        db.execute(QStringLiteral("CREATE TABLE Kept (x INTEGER)"));
        // Leads out of the folder and back to the same file, so the answer has to depend on the
        // file meant and not on how its path is written.
        const QString spelledOtherwise = folder + QStringLiteral("/../db/kestrum.db");
        // The write-ahead log and its index belong to the open database and count as open with it.
        for (const QString &path : {file, spelledOtherwise, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")})
            EXPECT_TRUE(Database::isOpenDatabaseFile(path)) << qPrintable(path);
        // An unrelated file, the folder itself, an empty path and a missing file each give a plain
        // false, even while a database is open.
        for (const QString &path : {other, folder, QString(), folder + QStringLiteral("/missing.db")})
            EXPECT_FALSE(Database::isOpenDatabaseFile(path)) << qPrintable(path);
        db.close();
        // Once closed, the file is no longer known as open, although it still lies on the disk.
        EXPECT_FALSE(Database::isOpenDatabaseFile(file));
    }
}

TEST(DatabaseAlias, UnknownAliasIsAnError)
{
    // No driver and no parameters are given, so the alias is all there is to go by, and the
    // message has to name it.
    Database db;
    db.setDatabaseName(QStringLiteral("NoSuchAlias"));
    try {
        db.open();
        FAIL() << "an unknown alias must not open";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("NoSuchAlias"))) << e.what();
    }
}

TEST(DatabaseAlias, MissingFolderSettingNeverOpensTheRootFolder)
{
    // An unset folder reads as the root folder; no database may be created there.
    for (const QString &path : {QStringLiteral("/"), QStringLiteral("\\"), QStringLiteral("")}) {
        // The path is the only setting that says where the database is, so nothing else can supply
        // a usable folder. All three spellings must be refused at open().
        Database db;
        db.setDriverName(QStringLiteral("STANDARD"));
        db.setParams({QStringLiteral("PATH=") + path});
        EXPECT_THROW(db.open(), DbError) << path.toStdString();
    }
}

TEST(DatabaseAlias, ServerAliasGivesFirebirdLocation)
{
    // The alias type INTRBASE leads to the firebird driver, and the Path is passed on unchanged as
    // the location, host included.
    testenv::writeFile(QDir(qEnvironmentVariable("KESTRUM_WINDOWS_DIR")).filePath(QStringLiteral("aliases.ini")),
                       QByteArrayLiteral("[Remote]\nType=INTRBASE\nPath=db-host:/data/hr.fdb\nUser Name=quivren\n"));
    Database db;
    db.setDatabaseName(QStringLiteral("remote"));
    // open() is not called: kind and location follow from the settings alone, so no server is
    // needed here.
    EXPECT_EQ(db.kind(), QStringLiteral("firebird"));
    EXPECT_EQ(db.location(), QStringLiteral("db-host:/data/hr.fdb"));
}

TEST(DatabaseAlias, FirebirdAliasConnects)
{
    // Needs a live server; without one the test is skipped and does not count as failed.
    if (!dbtest::kinds().contains(QStringLiteral("firebird")))
        GTEST_SKIP() << "no Firebird server given";
    const dbtest::Target t = dbtest::newTarget(QStringLiteral("firebird"));
    // Takes the target's parameters and gives them back one by one through param(), so that the
    // alias written below leads to exactly the same database.
    Database direct;
    direct.setDriverName(t.driver);
    direct.setParams(t.params);
    testenv::writeFile(QDir(qEnvironmentVariable("KESTRUM_WINDOWS_DIR")).filePath(QStringLiteral("aliases.ini")),
                       QStringLiteral("[Employee]\nType=INTRBASE\nPath=%1\nUser Name=%2\nPassword=%3\n")
                           .arg(direct.param(QStringLiteral("Server Name")), direct.param(QStringLiteral("User Name")),
                                direct.param(QStringLiteral("PASSWORD")))
                           .toUtf8());
    direct.execute(QStringLiteral("CREATE TABLE T (x INTEGER)"));
    Database byAlias;
    byAlias.setDatabaseName(QStringLiteral("Employee"));
    // The table was made through the direct connection. Finding it by alias proves that both reach
    // the same database, not just that the alias connects.
    EXPECT_TRUE(byAlias.tableExists(QStringLiteral("T")));
}

// --- Pure helpers ---------------------------------------------------------------------

TEST(DatabaseOdbc, ConnectionString)
{
    struct Case
    {
        QString server, database, user, password, expected;
    };
    // A value that holds a semicolon or a closing brace, or begins with a blank, is put in braces,
    // with a closing brace inside it doubled; " spaced" becomes { spaced}. Without this, the rest
    // of such a value would be read as further settings. Empty values keep their key with nothing
    // after it.
    const QList<Case> cases{
        {QStringLiteral("sqlhost\\HR"), QStringLiteral("Payroll"), QStringLiteral("sa"), QStringLiteral("secret"),
         QStringLiteral("DRIVER={FreeTDS};SERVER=sqlhost\\HR;DATABASE=Payroll;UID=sa;PWD=secret;"
                        "TDS_Version=7.4;ClientCharset=UTF-8;")},
        {QString(), QStringLiteral("Payroll"), QStringLiteral("u"), QStringLiteral("p;w}d"),
         QStringLiteral("DRIVER={FreeTDS};SERVER=;DATABASE=Payroll;UID=u;PWD={p;w}}d};"
                        "TDS_Version=7.4;ClientCharset=UTF-8;")},
        {QStringLiteral("h"), QStringLiteral("db"), QStringLiteral(" spaced"), QString(),
         QStringLiteral("DRIVER={FreeTDS};SERVER=h;DATABASE=db;UID={ spaced};PWD=;TDS_Version=7.4;ClientCharset=UTF-8;")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Database::odbcConnectionString(c.server, c.database, c.user, c.password), c.expected);
}

TEST(DatabaseOdbc, MssqlParametersMakeTheLocation)
{
    Database db;
    // Driver MSSQL is reached through ODBC, and the whole connection string serves as the
    // location. A blank in the middle of the database name needs no braces, and the ENABLE BCD
    // parameter does not appear in the string.
    db.setDriverName(QStringLiteral("MSSQL"));
    db.setParams({QStringLiteral("Server Name=sqlhost"), QStringLiteral("Database Name=Kestrum HR"),
                  QStringLiteral("User Name=hr"), QStringLiteral("PASSWORD=pw"), QStringLiteral("ENABLE BCD=FALSE")});
    EXPECT_EQ(db.kind(), QStringLiteral("odbc"));
    EXPECT_EQ(db.location(), QStringLiteral("DRIVER={FreeTDS};SERVER=sqlhost;DATABASE=Kestrum HR;UID=hr;PWD=pw;"
                                            "TDS_Version=7.4;ClientCharset=UTF-8;"));
}

TEST(DatabaseOdbc, UnreachableServerRaisesTheDriversError)
{
    Database db;
    db.setDriverName(QStringLiteral("MSSQL"));
    db.setParams({QStringLiteral("Server Name=127.0.0.1"), QStringLiteral("Database Name=KestrumHR"),
                  QStringLiteral("User Name=hr"), QStringLiteral("PASSWORD=pw")});
    try {
        db.open();
        FAIL() << "no SQL Server listens here";
    } catch (const DbError &e) {
        // Only the presence of a text is checked, because the wording depends on the driver and on
        // what is installed.
        EXPECT_FALSE(e.message().isEmpty());
    }
    // A failed open must leave the object closed, so that a later use tries again instead of
    // working on a broken connection.
    EXPECT_FALSE(db.connected());
}

TEST(SqlDialectIdentifiers, OneCheckForNamesFromSettingsOrData)
{
    // A plain name starts with an ASCII letter or an underscore and goes on with letters, digits,
    // underscores or $. So A$B passes while $x, 1x and Dépt do not. An empty name, a name with a
    // dot and one that is already quoted are refused as well.
    const struct
    {
        const char *name;
        bool plain;
    } cases[] = {
        {"ALocation", true}, {"_x1", true},   {"A$B", true},       {"DateOfJoin", true}, {"", false},
        {"1x", false},       {"$x", false},   {"a b", false},      {"a;drop", false},    {"master.Dept", false},
        {"\"Dept\"", false}, {"Dépt", false}, {"a-b", false},      {"x'", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SqlDialect::isIdentifier(QString::fromUtf8(c.name)), c.plain) << c.name;
}

// Each dialect doubles the character that would end the name: a"b becomes "a""b" in SQLite, and
// a]b becomes [a]]b] for ODBC. Firebird also puts the name in capitals, as it stores unquoted
// names that way.
TEST(SqlDialectIdentifiers, QuotingPerDriver)
{
    const auto sqlite = SqlDialect::create(SqlDialect::Kind::Sqlite);
    const auto firebird = SqlDialect::create(SqlDialect::Kind::Firebird);
    const auto odbc = SqlDialect::create(SqlDialect::Kind::Odbc);
    EXPECT_EQ(sqlite->quoteIdentifier(QStringLiteral("Dept")), QStringLiteral("\"Dept\""));
    EXPECT_EQ(firebird->quoteIdentifier(QStringLiteral("Dept")), QStringLiteral("\"DEPT\""));
    EXPECT_EQ(odbc->quoteIdentifier(QStringLiteral("Dept")), QStringLiteral("[Dept]"));
    EXPECT_EQ(sqlite->quoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(odbc->quoteIdentifier(QStringLiteral("a]b")), QStringLiteral("[a]]b]"));
}

// Puts the process in another time zone for a scope (local date-times follow it) and back.
class ScopedTimeZone
{
public:
    // The old state is read in the initialisers, before the body overwrites it. The variable is
    // the process's own, so other code that uses local time is affected until the object goes.
    explicit ScopedTimeZone(const char *zone)
        : m_had(qEnvironmentVariableIsSet("TZ")), m_before(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // The C library may go on using the zone it read earlier; tzset() makes it read the
        // variable again.
        tzset();
    }
    // An unset variable is removed again and not set to an empty text, since the two can stand for
    // different zones.
    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // Needed besides m_before, because qgetenv gives an empty value both for an unset and for an
    // empty variable.
    bool m_had;
    QByteArray m_before;
};

QString sqliteText(const QVariant &value)
{
    // Made once and kept, as this function is called thousands of times. The type check holds for
    // values stored as NULL too: they come as a null string, which callers recognise with
    // isNull().
    static const auto sqlite = SqlDialect::create(SqlDialect::Kind::Sqlite);
    const QVariant v = sqlite->toDriver(value);
    EXPECT_EQ(v.typeId(), QMetaType::QString) << value.toString().toStdString();
    return v.toString();
}

TEST(SqlDialectValues, SqliteWritesDatesAsTheTextItAlwaysWrote)
{
    // Where the local time keeps the wall clock given, the text is what Qt's ISO form of the
    // same local date-time is; in UTC it always does.
    const ScopedTimeZone utc("UTC");
    // A fixed seed gives the same 3000 values on each run, so a failure can be repeated.
    QRandomGenerator random(20240229);
    for (int i = 0; i < 3000; ++i) {
        // The upper bound of bounded() is exclusive, hence the added 1: both 0001-01-01 and
        // 9999-12-31 can come up.
        const QDate date = QDate(1, 1, 1).addDays(random.bounded(int(QDate(1, 1, 1).daysTo(QDate(9999, 12, 31))) + 1));
        // Whole seconds and midnight often, as most stored values are.
        const int kind = random.bounded(4);
        // One value in four is midnight, one in four a whole second, and the rest are any
        // millisecond of the day.
        const QTime time = QTime::fromMSecsSinceStartOfDay(kind == 0 ? 0 : kind == 1 ? random.bounded(86400) * 1000 : random.bounded(86400000));
        const QString expected = QDateTime(date, time).toString(Qt::ISODateWithMs);
        // Ten characters of date, the T and twelve of time, as in 0001-01-01T00:00:00.000. Texts
        // of one length and with leading zeros sort in the order of time, which comparisons in
        // SQLite rely on.
        ASSERT_EQ(expected.size(), 23);
        EXPECT_EQ(sqliteText(QDateTime(date, time)), expected);
        // The text holds the wall clock alone. Neither a UTC value nor one with an offset gets a
        // suffix or is converted.
        EXPECT_EQ(sqliteText(QDateTime(date, time, Qt::UTC)), expected);
        // The offset runs from -14 to +14 hours, as bounded(29) gives 0 to 28.
        EXPECT_EQ(sqliteText(QDateTime(date, time, Qt::OffsetFromUTC, (random.bounded(29) - 14) * 3600)), expected);
        EXPECT_EQ(sqliteText(date), QDateTime(date, QTime(0, 0)).toString(Qt::ISODateWithMs));
    }
}

TEST(SqlDialectValues, SqliteDateTextEdgeCases)
{
    const struct
    {
        const char *zone;
        // A function and not a finished value: a local date-time depends on the time zone, so it
        // must be made after the loop has set the zone of its case.
        QVariant (*value)();
        const char *text; // null: stored as NULL
    } cases[] = {
        {"UTC", [] { return QVariant(QDate(1, 1, 1)); }, "0001-01-01T00:00:00.000"},
        {"UTC", [] { return QVariant(QDate(999, 3, 4)); }, "0999-03-04T00:00:00.000"},
        {"UTC", [] { return QVariant(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999))); }, "9999-12-31T23:59:59.999"},
        {"UTC", [] { return QVariant(QDateTime(QDate(2024, 2, 29), QTime(7, 5, 9, 40))); }, "2024-02-29T07:05:09.040"},
        {"UTC", [] { return QVariant(QDateTime(QDate(2024, 2, 29), QTime(7, 5))); }, "2024-02-29T07:05:00.000"},
        // A time zone's wall clock as the value holds it.
        {"UTC", [] { return QVariant(QDateTime(QDate(2021, 3, 28), QTime(23, 59, 59, 999), Qt::OffsetFromUTC, 3600)); },
         "2021-03-28T23:59:59.999"},
        {"Europe/Berlin", [] { return QVariant(QDateTime(QDate(2021, 10, 31), QTime(2, 30), Qt::LocalTime)); },
         "2021-10-31T02:30:00.000"},
        // A wall clock that the local time skips (the clocks go forward) is still that wall
        // clock, and a day whose local midnight is skipped is still that day.
        {"Europe/Berlin", [] { return QVariant(QDateTime(QDate(2021, 3, 28), QTime(2, 30, 15, 7), Qt::UTC)); },
         "2021-03-28T02:30:15.007"},
        {"America/Sao_Paulo", [] { return QVariant(QDate(2018, 11, 4)); }, "2018-11-04T00:00:00.000"},
        {"America/Sao_Paulo", [] { return QVariant(QDateTime(QDate(2018, 11, 4), QTime(0, 30), Qt::UTC)); },
         "2018-11-04T00:30:00.000"},
        // No value, a local time that does not exist, a year four digits cannot hold.
        {"UTC", [] { return QVariant(QDate()); }, nullptr},
        {"UTC", [] { return QVariant(QDateTime()); }, nullptr},
        {"Europe/Berlin", [] { return QVariant(QDateTime(QDate(2021, 3, 28), QTime(2, 30))); }, nullptr},
        {"UTC", [] { return QVariant(QDate(10000, 1, 1)); }, nullptr},
        {"UTC", [] { return QVariant(QDate(-1, 12, 31)); }, nullptr},
    };
    for (const auto &c : cases) {
        // Has to come before c.value(), so that the value is made and converted in the zone of the
        // case.
        const ScopedTimeZone zone(c.zone);
        const QVariant value = c.value();
        const QString text = sqliteText(value);
        // Checks both directions: a value that should be NULL gives no text, and one that should
        // have a text is not lost.
        EXPECT_EQ(text.isNull(), c.text == nullptr) << c.zone << " " << value.toString().toStdString();
        if (c.text) {
            EXPECT_EQ(text, QLatin1String(c.text)) << c.zone;
        }
    }
    // Other values go to the driver as they are.
    const auto sqlite = SqlDialect::create(SqlDialect::Kind::Sqlite);
    // The type is compared as well as the value, because variants holding numbers of different
    // types can compare equal.
    for (const QVariant &v : {QVariant(QTime(12, 34, 56, 789)), QVariant(QStringLiteral("2021-03-28")), QVariant(42), QVariant()}) {
        EXPECT_EQ(sqlite->toDriver(v).typeId(), v.typeId());
        EXPECT_EQ(sqlite->toDriver(v), v);
    }
}

TEST(SqlDialectErrors, AServerOutageIsSaidInWordsWhateverTheClientCallsIt)
{
    const auto firebird = SqlDialect::create(SqlDialect::Kind::Firebird);
    // All cases are given the same error type and the same code, so lost can follow only from the
    // driver's text. A key violation and a wrong login must not pass for an outage.
    const struct
    {
        const char *text;
        bool lost;
    } cases[] = {
        {"Unable to complete network request to host \"127.0.0.1\". Failed to establish a connection.", true},
        {"Error reading data from the connection.", true},
        {"connection shutdown", true},
        {"Error occurred during login, please check server firebird.log for details", true},
        {"violation of PRIMARY or UNIQUE KEY constraint \"PK_T\" on table \"T\"", false},
        {"Your user name and password are not defined. Ask your database administrator to set up a Firebird login.", false},
    };
    for (const auto &c : cases) {
        const DbError e = firebird->errorFrom(QSqlError(QStringLiteral("Unable to open database"), QString::fromUtf8(c.text),
                                                        QSqlError::ConnectionError, QStringLiteral("-902")));
        EXPECT_EQ(e.isConnectionLost(), c.lost) << c.text;
        // The plain sentence is put in front for an outage only; with other errors it would send
        // the reader looking at the network.
        EXPECT_EQ(e.message().startsWith(QLatin1String("The database server cannot be reached")), c.lost) << e.message().toStdString();
        // The driver's own text stays in the message in both cases, so the detail is not lost.
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.text))) << e.message().toStdString();
    }
}

TEST(DatabaseParameters, NamesOutsideLiteralsAndCommentsBecomePositional)
{
    struct Case
    {
        QString sql, expected;
        QStringList names;
    };
    // A colon starts a parameter only where a name can follow in plain SQL: '12:30', the quoted
    // "col:x", both kinds of comment, a double colon and :1x stay as they are. The doubled quote
    // in 'it''s :no' does not end the literal, so the name behind it is left alone too.
    const QList<Case> cases{
        {QStringLiteral("select * from t where a = :A and b = :b_2"), QStringLiteral("select * from t where a = ? and b = ?"),
         {QStringLiteral("A"), QStringLiteral("b_2")}},
        {QStringLiteral("update t set x = :x where k = :OLD_k and y = :x"),
         QStringLiteral("update t set x = ? where k = ? and y = ?"),
         {QStringLiteral("x"), QStringLiteral("OLD_k"), QStringLiteral("x")}},
        {QStringLiteral("select '12:30', 'it''s :no' from t where a = :yes"),
         QStringLiteral("select '12:30', 'it''s :no' from t where a = ?"), {QStringLiteral("yes")}},
        {QStringLiteral("select \"col:x\" -- :comment\nfrom t /* :block */ where a=:v"),
         QStringLiteral("select \"col:x\" -- :comment\nfrom t /* :block */ where a=?"), {QStringLiteral("v")}},
        {QStringLiteral("select a::text from t where b = :1x"), QStringLiteral("select a::text from t where b = :1x"), {}},
    };
    for (const Case &c : cases) {
        const Database::ParsedSql p = Database::parseParameters(c.sql);
        // The names are listed once for each question mark, in order and as spelled. A name used
        // twice, such as :x in the second case, appears twice, so the list can be walked alongside
        // the marks when values are bound.
        EXPECT_EQ(p.sql, c.expected) << c.sql.toStdString();
        EXPECT_EQ(p.names, c.names) << c.sql.toStdString();
    }
}

} } // namespace KESTRUM_UNITY_ID
