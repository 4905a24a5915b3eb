/*
 * Tests the way from schema text to tables: parsing the declarations, creating a database's
 * missing tables with their seed rows, and the SQL that differs between drivers. The SchemaTest
 * cases take the driver kind as parameter and work on new databases, with a sample schema parsed
 * afresh for each test. The SchemaFile and SqlDialect cases need no database and compare parsed
 * definitions or SQL strings. Most parsing cases use a Schema of their own; the background loading
 * case works on the shared Schema::instance() and has to clear it first.
 */
#include "Database.h"
#include "DbTestEnv.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "UnityId.h"

#include <QDateTime>
#include <QDir>
#include <array>
#include <latch>
#include <mutex>
#include <thread>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// Used by the database tests and by a parsing test, which count on its contents: nine columns in
// People, two tables in the first database and one seed row. A table line gives the name and,
// after @, the database; the indented lines below it give a column's name, type, width where
// needed and the word key. A change here means a change in those checks.
const char *const kSampleSchema = R"(
# A small schema in the file format.
table People @Vezoza-VU
  StaffNo   A 10   key
  AName     A 60
  DStart    D
  NPay      N
  MNotes    M      # free text
  LActive   L
  IKey      I
  GPhoto    G
  NRate     numeric(15,6)
  unique idx_people_name AName

table Counter @Vezoza-VU
  iUnique   I
  StaffNo   I
seed Counter iUnique=0 StaffNo=41

table Other @Global-Prod
  x         I
)";

class SchemaTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        // The second argument names the source of the text; the parser puts it in front of its
        // error messages, as ErrorsNameTheLine checks.
        schema.parse(QString::fromUtf8(kSampleSchema), QStringLiteral("sample"));
        db = dbtest::newDatabase(GetParam());
    }
    Schema schema;
    std::unique_ptr<Database> db;
};

TEST_P(SchemaTest, CreatesOnlyTheDatabasesTablesAndSeedsThem)
{
    // The database name is given in lower case although it is declared in mixed case, so the match
    // must ignore case. The result lists the tables made, in the order and spelling of their
    // declarations.
    const QStringList created = createMissingTables(*db, QStringLiteral("vezoza-vu"), schema);
    EXPECT_EQ(created, (QStringList{QStringLiteral("People"), QStringLiteral("Counter")}));
    EXPECT_FALSE(db->tableExists(QStringLiteral("Other")));
    const ResultSet rs = db->select(QStringLiteral("SELECT iUnique, StaffNo FROM Counter"));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.value(0, QStringLiteral("iUnique")).toInt(), 0);
    EXPECT_EQ(rs.value(0, QStringLiteral("StaffNo")).toInt(), 41);
}

TEST_P(SchemaTest, SecondRunChangesNothing)
{
    createMissingTables(*db, QStringLiteral("Vezoza-VU"), schema);
    // The changed number tells the two possible mistakes apart: seeding again would make the count
    // 2, and resetting the row would bring iUnique back to 0.
    db->execute(QStringLiteral("UPDATE Counter SET iUnique = 9"));
    EXPECT_TRUE(createMissingTables(*db, QStringLiteral("Vezoza-VU"), schema).isEmpty());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Counter")).toInt(), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT iUnique FROM Counter")).toInt(), 9);
}

TEST_P(SchemaTest, AnExistingTableIsLeftAsItIs)
{
    // The table has the declared name but lacks the StaffNo column. It must be neither completed
    // nor seeded, since createMissingTables goes by the table's name and seeds the tables it has
    // made itself.
    db->execute(QStringLiteral("CREATE TABLE Counter (iUnique INTEGER)"));
    createMissingTables(*db, QStringLiteral("Vezoza-VU"), schema);
    EXPECT_FALSE(db->fieldExists(QStringLiteral("Counter"), QStringLiteral("StaffNo")));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Counter")).toInt(), 0);
}

// Two copies of the program make the same tables at the same moment, round after round, each
// on a new database: as two users' first saves do (the tables alone), and as two first starts
// of one site do (the tables, then the seeds of any table still empty). Both go on, and the
// seed rows are written once.
TEST_P(SchemaTest, TwoConnectionsCreatingTheSameTablesAtOnceBothGoOn)
{
    // A clash of timing shows up in some rounds and not in others, hence the repetition. SQLite
    // runs 40 rounds for each of two cases, 80 in all; another driver runs 8.
    const int rounds = GetParam() == QLatin1String("sqlite") ? 40 : 8;
    // Seeding at one moment is sound on SQLite (a writing transaction there is exclusive from its
    // start). A Firebird snapshot cannot see the other copy's rows; the program's only caller
    // of the seeding of empty tables, the first start, runs one copy at a time (the site's
    // set-up lock), so there the case stands for the tables alone.
    const QList<bool> firstStarts = GetParam() == QLatin1String("sqlite") ? QList<bool>{false, true} : QList<bool>{false};
    for (const bool firstStart : firstStarts)
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(firstStart ? "tables and seeds of empty tables" : "tables");
        const dbtest::Target target = dbtest::newTarget(GetParam());
        // Holds both threads until both have tried to connect, so that the table creation starts
        // at the same moment and not after one copy has finished.
        std::latch ready(2);
        std::mutex connecting; // each connection is made in its own thread, one at a time
        // No lock is needed: each thread writes its own element, and the test reads them after
        // both joins.
        std::array<QString, 2> errors;
        const auto copy = [&](int i) {
            // Declared outside the try block because the connection is used after the latch. It is
            // also closed in the thread that opened it.
            std::unique_ptr<Database> own;
            try {
                const std::lock_guard lock(connecting);
                own = dbtest::connect(target, QStringLiteral("Copy%1").arg(i));
            } catch (const DbError &e) {
                // The error is noted and the thread goes on to the latch. Leaving here would keep
                // the other thread waiting for ever, as the latch needs two arrivals.
                errors[i] = e.message();
            }
            ready.arrive_and_wait();
            try {
                if (own)
                    createMissingTables(*own, QStringLiteral("Vezoza-VU"), schema);
                if (own && firstStart)
                    seedEmptyTables(*own, QStringLiteral("Vezoza-VU"), schema);
            } catch (const DbError &e) {
                // This cannot overwrite a connection error: own is null in that case and neither
                // call above is made.
                errors[i] = e.message();
            }
        };
        std::thread first(copy, 0), second(copy, 1);
        // Both threads must be joined before the checks, and also before target, ready and errors
        // go out of scope, since the lambda holds them by reference.
        first.join();
        second.join();
        EXPECT_EQ(errors[0], QString()) << "round " << round;
        EXPECT_EQ(errors[1], QString()) << "round " << round;
        // A third connection, opened after both copies have closed theirs, sees what was really
        // stored.
        const std::unique_ptr<Database> check = dbtest::connect(target);
        EXPECT_TRUE(check->tableExists(QStringLiteral("People")));
        // One row, although two copies ran: if both had seeded Counter, the count would be 2.
        EXPECT_EQ(check->scalar(QStringLiteral("SELECT count(*) FROM Counter")).toInt(), 1) << "round " << round;
        // Leaves the inner loop alone. The outer loop may still start its next case, which then
        // stops after one round because the failure stays recorded.
        if (HasFailure())
            break;
    }
}

TEST_P(SchemaTest, EveryColumnTypeStoresItsValues)
{
    createMissingTables(*db, QStringLiteral("Vezoza-VU"), schema);
    // The length is given because the data begins with a zero byte, where a C string would end.
    // The literal has 11 bytes and 12 are taken, so the closing zero belongs to the value too:
    // zeros at both ends must survive.
    const QByteArray photo("\x00\x01\xff\x7f binary", 12);
    // 12 characters and 5000 more make 5012, far beyond the width of the VARCHAR columns, so the
    // text has to go through the driver's long text type.
    const QString notes = QStringLiteral("Long notes: ") + QString(5000, QLatin1Char('n'));
    db->execute(QStringLiteral("INSERT INTO People (StaffNo, AName, DStart, NPay, MNotes, LActive, IKey, GPhoto, NRate) "
                               "VALUES (:s, :n, :d, :p, :m, :l, :i, :g, :r)"),
                {{QStringLiteral("s"), QStringLiteral("00042")}, {QStringLiteral("n"), QStringLiteral("Ann")},
                 {QStringLiteral("d"), QDate(2024, 2, 29)}, {QStringLiteral("p"), 9999999.99},
                 {QStringLiteral("m"), notes}, {QStringLiteral("l"), QStringLiteral("TRUE")},
                 {QStringLiteral("i"), 7}, {QStringLiteral("g"), photo}, {QStringLiteral("r"), 1.234567}});
    const ResultSet rs = db->select(QStringLiteral("SELECT * FROM People"));
    ASSERT_EQ(rs.rows.size(), 1);
    // The leading zeros would be lost if the staff number were taken for a number anywhere on the
    // way.
    EXPECT_EQ(rs.value(0, QStringLiteral("StaffNo")).toString(), QStringLiteral("00042"));
    EXPECT_EQ(rs.value(0, QStringLiteral("DStart")).toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(rs.value(0, QStringLiteral("NPay")).toDouble(), 9999999.99);
    EXPECT_EQ(rs.value(0, QStringLiteral("MNotes")).toString(), notes);
    EXPECT_EQ(rs.value(0, QStringLiteral("LActive")).toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(rs.value(0, QStringLiteral("IKey")).toInt(), 7);
    EXPECT_EQ(rs.value(0, QStringLiteral("GPhoto")).toByteArray(), photo);
    // All six decimals of numeric(15,6) are used. If the written type were treated like the letter
    // N, with two decimals, 1.23 could come back.
    EXPECT_DOUBLE_EQ(rs.value(0, QStringLiteral("NRate")).toDouble(), 1.234567);
}

TEST_P(SchemaTest, KeysAndUniqueIndexesRejectDuplicates)
{
    createMissingTables(*db, QStringLiteral("Vezoza-VU"), schema);
    const QString insert = QStringLiteral("INSERT INTO People (StaffNo, AName) VALUES (:s, :n)");
    db->execute(insert, {{QStringLiteral("s"), QStringLiteral("1")}, {QStringLiteral("n"), QStringLiteral("A")}});
    // The name is new and the number is not, so the primary key alone can refuse this row. The
    // next insert turns it round: a new number with the name A already taken, which
    // idx_people_name must refuse.
    EXPECT_THROW(db->execute(insert, {{QStringLiteral("s"), QStringLiteral("1")}, {QStringLiteral("n"), QStringLiteral("B")}}),
                 DbError);
    EXPECT_THROW(db->execute(insert, {{QStringLiteral("s"), QStringLiteral("2")}, {QStringLiteral("n"), QStringLiteral("A")}}),
                 DbError);
}

TEST_P(SchemaTest, RefusedInsideATransaction)
{
    TransactionGuard guard(*db);
    // The database is new and its tables are missing, so there would be work to do; the open
    // transaction is what makes the call throw.
    EXPECT_THROW(createMissingTables(*db, QStringLiteral("Vezoza-VU"), schema), DbError);
}

// Every schema file of the source tree creates on this driver (reserved words, types, keys).
TEST_P(SchemaTest, EveryDeclaredTableOfTheSystemCreates)
{
    // One Schema collects the files of all folders, so a database whose tables are declared in
    // several folders is created as a whole.
    Schema all;
    const QDir root(QStringLiteral(KESTRUM_SOURCE_DIR));
    int files = 0;
    for (const QString &folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir schemaDir(root.filePath(folder + QStringLiteral("/schema")));
        if (schemaDir.exists()) {
            all.loadDirectory(schemaDir.path());
            // Counted to tell a tree without schema files, which skips the test, from one whose
            // tables are really checked.
            files += int(schemaDir.entryList({QStringLiteral("*.schema")}).size());
        }
    }
    if (files == 0)
        GTEST_SKIP() << "no schema files in the source tree";
    for (const QString &database : all.databases()) {
        auto fresh = dbtest::newDatabase(GetParam());
        const QStringList created = createMissingTables(*fresh, database, all);
        // In a new database every declared table is missing, so the list of created tables must be
        // as long as the list of declared ones.
        EXPECT_EQ(created.size(), all.tables(database).size()) << database.toStdString();
        for (const TableDef &t : all.tables(database)) {
            // A missing column ends the test at once, because ASSERT_TRUE returns from the
            // function; the message names the table and the column.
            for (const ColumnDef &c : t.columns)
                ASSERT_TRUE(fresh->fieldExists(t.name, c.name)) << t.name.toStdString() << "." << c.name.toStdString();
            if (!t.seedRows.isEmpty()) {
                EXPECT_EQ(fresh->scalar(QStringLiteral("SELECT count(*) FROM ") + t.name).toInt(), t.seedRows.size());
            }
        }
    }
}

// The parameter reaches the TEST_P cases above. The TEST cases below run once, whatever drivers
// are there.
INSTANTIATE_TEST_SUITE_P(Drivers, SchemaTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

// --- Declarations and DDL without a database ---------------------------------------------

TEST(SchemaFile, ErrorsNameTheLine)
{
    struct Case
    {
        const char *text;
        const char *where;
    };
    const Case cases[]{
        {"table T Vezoza-VU\n", "f:1:"},
        {"# c\ntable T @X\n  col\n", "f:3:"},
        {"table T @X\n  name A\n", "f:2:"},
        {"table T @X\n  name Q 5\n", "f:2:"},
        {"  orphan I\n", "f:1:"},
        {"table T @X\n  a I\nseed T b=1\n", "f:3:"},
        {"seed Nothing a=1\n", "f:1:"},
    };
    for (const Case &c : cases) {
        Schema s;
        try {
            s.parse(QString::fromUtf8(c.text), QStringLiteral("f"));
            // Reached when the parser accepts a faulty text. ADD_FAILURE records the failure and
            // the loop goes on to the next case.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().startsWith(QLatin1String(c.where))) << e.what();
        }
    }
}

TEST(SchemaFile, DeclarationsKeepOrderKeysAndReplaceByName)
{
    Schema s;
    s.parse(QString::fromUtf8(kSampleSchema));
    const TableDef *people = s.find(QStringLiteral("VEZOZA-VU"), QStringLiteral("people"));
    ASSERT_NE(people, nullptr);
    EXPECT_EQ(people->columns.size(), 9);
    // The ninth column, NRate. A type written out is kept as text with its brackets, while a
    // letter with a number, such as A 60, is split into type and width.
    EXPECT_EQ(people->columns.at(8).type, QStringLiteral("numeric(15,6)"));
    EXPECT_EQ(people->columns.at(1).width, 60);
    EXPECT_EQ(people->primaryKey, QStringList{QStringLiteral("StaffNo")});
    ASSERT_EQ(people->indexes.size(), 1);
    EXPECT_TRUE(people->indexes.at(0).unique);
    // The databases come in the order in which they first appear, spelled as declared, although
    // find() above was given another case.
    EXPECT_EQ(s.databases(), (QStringList{QStringLiteral("Vezoza-VU"), QStringLiteral("Global-Prod")}));

    // PEOPLE replaces People instead of standing beside it: there are still 2 tables, and the
    // columns drop from 9 to 1. The pointer taken before belongs to the old declaration, so the
    // checks call find() again.
    s.parse(QStringLiteral("table PEOPLE @Vezoza-VU\n  x I\n"));
    EXPECT_EQ(s.tables(QStringLiteral("Vezoza-VU")).size(), 2);
    EXPECT_EQ(s.find(QStringLiteral("Vezoza-VU"), QStringLiteral("People"))->columns.size(), 1);

    // The same name in another database is another table; words may be parted by tabs.
    s.parse(QStringLiteral("table people\t@global-prod\r\n\ty \t I\tkey\r\n"));
    // This text ends its lines with a carriage return too. It must not stick to the last word, or
    // key would not be recognised and the primary key would be empty.
    const TableDef *other = s.find(QStringLiteral("Global-Prod"), QStringLiteral("PEOPLE"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->columns.at(0).name, QStringLiteral("y"));
    EXPECT_EQ(other->primaryKey, QStringList{QStringLiteral("y")});
    EXPECT_EQ(s.find(QStringLiteral("Vezoza-VU"), QStringLiteral("people"))->columns.at(0).name, QStringLiteral("x"));
    EXPECT_EQ(s.find(QStringLiteral("Vezoza-VU"), QStringLiteral("nobody")), nullptr);

    // Cleared, nothing is found; declared again, the table is found anew.
    s.clear();
    EXPECT_EQ(s.find(QStringLiteral("Vezoza-VU"), QStringLiteral("people")), nullptr);
    s.parse(QStringLiteral("table People @Vezoza-VU\n  z I\n"));
    ASSERT_NE(s.find(QStringLiteral("VEZOZA-VU"), QStringLiteral("PEOPLE")), nullptr);
    EXPECT_EQ(s.find(QStringLiteral("VEZOZA-VU"), QStringLiteral("PEOPLE"))->columns.at(0).name, QStringLiteral("z"));
    // The count is 1 and not 2, since clear() dropped Counter as well.
    EXPECT_EQ(s.tables(QStringLiteral("Vezoza-VU")).size(), 1);
}

TEST(SchemaFile, ARegistrationOnItsOwnThreadIsWholeAtTheFirstUse)
{
    // Repeated: the first use meets the registration at any point of its work.
    for (int round = 0; round < 20; ++round) {
        // Needed for the check to mean something: a new declaration replaces one of the same name,
        // so tables left from the round before would keep the count at 200 even if the
        // registration were read half done.
        Schema::instance().clear();
        Schema::loadInBackground([] {
            Schema &schema = Schema::instance(); // the registration's own uses do not wait
            for (int i = 0; i < 200; ++i)
                schema.parse(QStringLiteral("table T%1 @Bg\n  x I\n").arg(i));
        });
        // instance() waits here until the registration has ended. Without the wait the count could
        // be any number from 0 to 200.
        ASSERT_EQ(Schema::instance().tables(QStringLiteral("Bg")).size(), 200) << "round " << round;
    }
    // An error of the registration is raised by the first use, once; later uses go on.
    Schema::loadInBackground([] { throw DbError(QStringLiteral("no declarations")); });
    // The exception is thrown in the background thread and has to be carried over to the thread
    // that asks first.
    EXPECT_THROW(Schema::instance(), DbError);
    EXPECT_NO_THROW(Schema::instance());
    EXPECT_NO_THROW(Schema::waitForBackgroundLoad());
}

TEST(SchemaFile, SeedColumnsAreFoundWithoutCaseInTheTableAsLastDeclared)
{
    Schema s;
    // The second declaration of T turns the columns round and drops the seed B=1 A=x that was
    // given to the first one. Two seeds follow it, so two rows are expected.
    s.parse(QStringLiteral("table T @X\n  a A 40\n  b I\nseed T B=1 A=x\n"
                           "table T @X\n  b I\n  a A 40\nseed t a=y b=2\nseed T A=z\n"),
            QStringLiteral("f"));
    const TableDef *t = s.find(QStringLiteral("X"), QStringLiteral("T"));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->seedRows.size(), 2);
    // A seed row holds its values in column order, not in the order written: a=y b=2 becomes 2, y,
    // because b is now the first column. In the next row b is not named, so its place is filled
    // with a null QVariant.
    EXPECT_EQ(t->seedRows.at(0), (QVariantList{2, QStringLiteral("y")}));
    EXPECT_EQ(t->seedRows.at(1), (QVariantList{QVariant(), QStringLiteral("z")}));
}

TEST(SchemaFile, SeedValuesWithBlanksAreReadWhole)
{
    // Quotes keep blanks and equals signs inside a value, and blanks at its ends are not trimmed.
    // Pairs may be parted by several blanks or a tab. The fields a and b are the expected values
    // by column, whatever order the line has.
    const struct
    {
        const char *line;
        const char *a;
        const char *b;
    } cases[] = {
        {"seed T a=\"two words\" b=x", "two words", "x"},
        {"seed T   b=\"x y z\"\ta=\"\"", "", "x y z"},
        {"seed T a=\"one = two\" b=\"it's\"", "one = two", "it's"},
        {"seed T a=plain b=\"  padded  \"", "plain", "  padded  "},
    };
    for (const auto &c : cases) {
        Schema s;
        // The seed line is added without a line break, so the last line of a text must be read
        // without one.
        s.parse(QStringLiteral("table T @X\n  a A 40\n  b A 40\n") + QString::fromUtf8(c.line), QStringLiteral("f"));
        const TableDef *t = s.find(QStringLiteral("X"), QStringLiteral("T"));
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->seedRows.size(), 1) << c.line;
        EXPECT_EQ(t->seedRows.at(0).at(0).toString(), QString::fromUtf8(c.a)) << c.line;
        EXPECT_EQ(t->seedRows.at(0).at(1).toString(), QString::fromUtf8(c.b)) << c.line;
    }
}

TEST(SqlDialectTypes, LettersAndWrittenTypesPerDriver)
{
    struct Case
    {
        QString type;
        int width;
        QString sqlite, firebird, odbc;
    };
    // The first eight rows are type letters, of which A alone uses the width. The others are
    // written types, brought to one form: case and inner blanks are evened out, Decimal becomes
    // NUMERIC, a segment size is dropped and NOT NULL is kept. VarChar(50) takes its length from
    // the brackets, so its width is 0.
    const QList<Case> cases{
        {QStringLiteral("A"), 30, QStringLiteral("VARCHAR(30)"), QStringLiteral("VARCHAR(30)"), QStringLiteral("NVARCHAR(30)")},
        {QStringLiteral("D"), 0, QStringLiteral("TIMESTAMP"), QStringLiteral("TIMESTAMP"), QStringLiteral("DATETIME2")},
        {QStringLiteral("T"), 0, QStringLiteral("TIMESTAMP"), QStringLiteral("TIMESTAMP"), QStringLiteral("DATETIME2")},
        {QStringLiteral("N"), 0, QStringLiteral("NUMERIC(15,2)"), QStringLiteral("NUMERIC(15,2)"), QStringLiteral("NUMERIC(15,2)")},
        {QStringLiteral("I"), 0, QStringLiteral("INTEGER"), QStringLiteral("INTEGER"), QStringLiteral("INT")},
        {QStringLiteral("M"), 0, QStringLiteral("TEXT"), QStringLiteral("BLOB SUB_TYPE TEXT"), QStringLiteral("NVARCHAR(MAX)")},
        {QStringLiteral("L"), 0, QStringLiteral("VARCHAR(5)"), QStringLiteral("VARCHAR(5)"), QStringLiteral("NVARCHAR(5)")},
        {QStringLiteral("G"), 0, QStringLiteral("BLOB"), QStringLiteral("BLOB SUB_TYPE BINARY"), QStringLiteral("VARBINARY(MAX)")},
        {QStringLiteral("VarChar(50)"), 0, QStringLiteral("VARCHAR(50)"), QStringLiteral("VARCHAR(50)"), QStringLiteral("NVARCHAR(50)")},
        {QStringLiteral("Numeric (15, 2)"), 0, QStringLiteral("NUMERIC(15,2)"), QStringLiteral("NUMERIC(15,2)"), QStringLiteral("NUMERIC(15,2)")},
        {QStringLiteral("Decimal(15,2)"), 0, QStringLiteral("NUMERIC(15,2)"), QStringLiteral("NUMERIC(15,2)"), QStringLiteral("NUMERIC(15,2)")},
        {QStringLiteral("timeStamp"), 0, QStringLiteral("TIMESTAMP"), QStringLiteral("TIMESTAMP"), QStringLiteral("DATETIME2")},
        {QStringLiteral("text blob"), 0, QStringLiteral("TEXT"), QStringLiteral("BLOB SUB_TYPE TEXT"), QStringLiteral("NVARCHAR(MAX)")},
        {QStringLiteral("BLOB SUB_TYPE TEXT SEGMENT SIZE 80"), 0, QStringLiteral("TEXT"), QStringLiteral("BLOB SUB_TYPE TEXT"),
         QStringLiteral("NVARCHAR(MAX)")},
        {QStringLiteral("Integer not null"), 0, QStringLiteral("INTEGER NOT NULL"), QStringLiteral("INTEGER NOT NULL"),
         QStringLiteral("INT NOT NULL")},
    };
    const auto sqlite = SqlDialect::create(SqlDialect::Kind::Sqlite);
    const auto firebird = SqlDialect::create(SqlDialect::Kind::Firebird);
    const auto odbc = SqlDialect::create(SqlDialect::Kind::Odbc);
    for (const Case &c : cases) {
        EXPECT_EQ(sqlite->columnType(c.type, c.width), c.sqlite) << c.type.toStdString();
        EXPECT_EQ(firebird->columnType(c.type, c.width), c.firebird) << c.type.toStdString();
        EXPECT_EQ(odbc->columnType(c.type, c.width), c.odbc) << c.type.toStdString();
    }
    // An unknown letter throws instead of passing into the CREATE TABLE text as if it were a
    // written type.
    EXPECT_THROW(sqlite->columnType(QStringLiteral("Q")), DbError);
}

TEST(SqlDialectStatements, DifferencesPerDriver)
{
    const auto sqlite = SqlDialect::create(SqlDialect::Kind::Sqlite);
    const auto firebird = SqlDialect::create(SqlDialect::Kind::Firebird);
    const auto odbc = SqlDialect::create(SqlDialect::Kind::Odbc);
    // The word distinct is there because the row limit goes to a different place on each driver:
    // at the end on SQLite, before distinct on Firebird, after it on ODBC.
    const QString select = QStringLiteral("select distinct a from t order by a");
    EXPECT_EQ(sqlite->limitRows(select, 3), QStringLiteral("select distinct a from t order by a LIMIT 3"));
    EXPECT_EQ(firebird->limitRows(select, 3), QStringLiteral("select FIRST 3 distinct a from t order by a"));
    EXPECT_EQ(odbc->limitRows(select, 3), QStringLiteral("select distinct TOP 3 a from t order by a"));

    // SQLite does not enforce the length of a VARCHAR, so there is nothing to widen and the
    // statement is empty. The other two give the new type in the driver's own form, for example
    // NVARCHAR(250) for ODBC.
    EXPECT_TRUE(sqlite->widenColumnSql(QStringLiteral("users"), QStringLiteral("X"), QStringLiteral("varchar(250)")).isEmpty());
    EXPECT_EQ(firebird->widenColumnSql(QStringLiteral("users"), QStringLiteral("X"), QStringLiteral("varchar(250)")),
              QStringLiteral("ALTER TABLE users ALTER X TYPE VARCHAR(250)"));
    EXPECT_EQ(odbc->widenColumnSql(QStringLiteral("users"), QStringLiteral("X"), QStringLiteral("varchar(250)")),
              QStringLiteral("ALTER TABLE users ALTER COLUMN X NVARCHAR(250)"));

    // The blank after the table name is trimmed, and the type is put through the same conversion
    // as in a CREATE TABLE.
    EXPECT_EQ(firebird->addFieldSql(QStringLiteral("tCmpTSub "), QStringLiteral("Userdef1"), QStringLiteral("varchar(100)")),
              QStringLiteral("alter table tCmpTSub add Userdef1 VARCHAR(100)"));
    EXPECT_EQ(sqlite->quoteString(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    // Start and length are passed as text because they are SQL expressions and may be more than
    // plain numbers. Positions count from 1.
    EXPECT_EQ(sqlite->substring(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("2")), QStringLiteral("substr(a, 1, 2)"));
    EXPECT_EQ(firebird->substring(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("2")),
              QStringLiteral("SUBSTRING(a FROM 1 FOR 2)"));
    EXPECT_EQ(odbc->concatOperator(), QStringLiteral("+"));
}

} } // namespace KESTRUM_UNITY_ID
