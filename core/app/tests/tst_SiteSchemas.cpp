#include "Database.h"
#include "DbTestEnv.h"
#include "Schema.h"
#include "SiteSchemas.h"

#include <gtest/gtest.h>

// A new site gets every declared table of every subsystem, on every driver under test.
class SiteSchemas : public ::testing::TestWithParam<QString>
{
};

TEST_P(SiteSchemas, EveryDatabaseGetsItsTablesOnceAndOnlyOnce)
{
    RegisterSiteSchemas();
    const Schema &schema = Schema::instance();
    for (const QString &alias : {QStringLiteral("Employee"), QStringLiteral("Vezoza-VU"),
                                 QStringLiteral("Global-Prod"), QStringLiteral("CentralGlobal")}) {
        auto db = dbtest::newDatabase(GetParam());
        const QStringList created = createMissingTables(*db, alias);
        EXPECT_EQ(created.size(), schema.tables(alias).size()) << alias.toStdString();
        EXPECT_TRUE(createMissingTables(*db, alias).isEmpty()) << alias.toStdString();
    }
    EXPECT_TRUE(schema.find(QStringLiteral("Employee"), QStringLiteral("Master")));
    EXPECT_TRUE(schema.find(QStringLiteral("Employee"), QStringLiteral("Absence")));
    EXPECT_TRUE(schema.find(QStringLiteral("Global-Prod"), QStringLiteral("TButtons")));
}

INSTANTIATE_TEST_SUITE_P(Drivers, SiteSchemas, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
