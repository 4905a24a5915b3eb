/*
 * Checks that the databases handed out by dbtest are separate from each other and match the schema
 * passed in, once per driver kind. The fixture parses a sample of three tables spread over two
 * database names, and each test then asks for a filled database or a bare target and looks at its
 * tables, columns and seed row. Several tests ask twice for the same names, so that content
 * carried over from one request to the next would show.
 */
#include "Database.h"
#include "DbTestEnv.h"
#include "Schema.h"
#include "UnityId.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// The text ends inside table Other, and a later test relies on that by appending one more field
// line. The seed row gives Counter the values 0 and 41, which tell a seeded table from one that
// was merely created.
const char *const kSampleSchema = R"(
table People @Vezoza-VU
  StaffNo   A 10   key
  AName     A 60
  unique idx_people_name AName

table Counter @Vezoza-VU
  iUnique   I
  StaffNo   I
seed Counter iUnique=0 StaffNo=41

table Other @Global-Prod
  x         I
)";

class DbTestEnvTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override { schema.parse(QString::fromUtf8(kSampleSchema), QStringLiteral("sample")); }
    Schema schema;
};

TEST_P(DbTestEnvTest, DatabasesWithTablesHoldWhatCreateMissingTablesMakesEachOfItsOwn)
{
    auto first = dbtest::newDatabase(GetParam(), {QStringLiteral("Vezoza-VU")}, schema);
    auto second = dbtest::newDatabase(GetParam(), {QStringLiteral("Vezoza-VU")}, schema);
    for (Database *db : {first.get(), second.get()}) {
        EXPECT_TRUE(db->tableExists(QStringLiteral("People")));
        EXPECT_FALSE(db->tableExists(QStringLiteral("Other")));
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT StaffNo FROM Counter")).toInt(), 41);
    }
    // Only first is written to. second must still show the seeded 0 and no people, or the two
    // would share storage.
    first->execute(QStringLiteral("UPDATE Counter SET iUnique = 7"));
    first->execute(QStringLiteral("INSERT INTO People (StaffNo, AName) VALUES ('1', 'O''Brien')"));
    EXPECT_EQ(second->scalar(QStringLiteral("SELECT iUnique FROM Counter")).toInt(), 0);
    EXPECT_EQ(second->scalar(QStringLiteral("SELECT count(*) FROM People")).toInt(), 0);
    // The unique index came along.
    EXPECT_THROW(first->execute(QStringLiteral("INSERT INTO People (StaffNo, AName) VALUES ('2', 'O''Brien')")), DbError);

    auto both = dbtest::newDatabase(GetParam(), {QStringLiteral("Vezoza-VU"), QStringLiteral("Global-Prod")}, schema);
    EXPECT_TRUE(both->tableExists(QStringLiteral("People")));
    EXPECT_TRUE(both->tableExists(QStringLiteral("Other")));
}

TEST_P(DbTestEnvTest, AChangedDeclarationIsNeverServedTheOldTables)
{
    auto before = dbtest::newDatabase(GetParam(), {QStringLiteral("Global-Prod")}, schema);
    Schema changed;
    // The added line continues Other, the last table of the sample, so only its columns differ
    // while the names asked for stay the same.
    changed.parse(QString::fromUtf8(kSampleSchema) + QStringLiteral("  y A 5\n"), QStringLiteral("changed"));
    auto after = dbtest::newDatabase(GetParam(), {QStringLiteral("Global-Prod")}, changed);
    EXPECT_FALSE(before->fieldExists(QStringLiteral("Other"), QStringLiteral("y")));
    EXPECT_TRUE(after->fieldExists(QStringLiteral("Other"), QStringLiteral("y")));
}

TEST_P(DbTestEnvTest, CreateTablesKeepsWhatATestAlreadyWrote)
{
    const dbtest::Target fresh = dbtest::newTarget(GetParam());
    dbtest::createTables(fresh, {QStringLiteral("Vezoza-VU"), QStringLiteral("Global-Prod")}, schema);
    auto db = dbtest::connect(fresh);
    EXPECT_TRUE(db->tableExists(QStringLiteral("Other")));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT StaffNo FROM Counter")).toInt(), 41);

    const dbtest::Target used = dbtest::newTarget(GetParam());
    // Counter exists with one column before createTables runs. It must neither gain StaffNo nor
    // receive the seed row, while the absent People is still created.
    dbtest::connect(used)->execute(QStringLiteral("CREATE TABLE Counter (iUnique INTEGER)"));
    dbtest::createTables(used, {QStringLiteral("Vezoza-VU")}, schema);
    auto again = dbtest::connect(used);
    EXPECT_TRUE(again->tableExists(QStringLiteral("People")));
    EXPECT_FALSE(again->fieldExists(QStringLiteral("Counter"), QStringLiteral("StaffNo")));
    EXPECT_EQ(again->scalar(QStringLiteral("SELECT count(*) FROM Counter")).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, DbTestEnvTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
