/*
 * Creates the declared tables of each system and employee alias in new databases, and checks that
 * a second run adds nothing and that the leave year row is seeded. Each test calls
 * RegisterSiteSchemas first, as the declarations in the shared Schema are what createMissingTables
 * works from.
 */
#include "AbsenceSchema.h"
#include "Clock.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Schema.h"
#include "SiteSchemas.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

// A new site gets every declared table of every subsystem, on every driver under test.
class SiteSchemas : public ::testing::TestWithParam<QString>
{
};

// createMissingTables returns the names of the tables it made. The first call must return as many
// as the alias declares, the second none, as they are all there by then.
TEST_P(SiteSchemas, EveryDatabaseGetsItsTablesOnceAndOnlyOnce)
{
    RegisterSiteSchemas();
    const Schema &schema = Schema::instance();
    for (const QString &alias : {QStringLiteral("Employee"), QStringLiteral("Vezoza-VU"),
                                 QStringLiteral("Global-Prod"), QStringLiteral("CentralGlobal")}) {
        // A new database for each alias, so a table made for one cannot count as present for the
        // next.
        auto db = dbtest::newDatabase(GetParam());
        const QStringList created = createMissingTables(*db, alias);
        EXPECT_EQ(created.size(), schema.tables(alias).size()) << alias.toStdString();
        EXPECT_TRUE(createMissingTables(*db, alias).isEmpty()) << alias.toStdString();
    }
    EXPECT_TRUE(schema.find(QStringLiteral("Employee"), QStringLiteral("Master")));
    EXPECT_TRUE(schema.find(QStringLiteral("Employee"), QStringLiteral("Absence")));
    EXPECT_TRUE(schema.find(QStringLiteral("Global-Prod"), QStringLiteral("TButtons")));
}

// A new site's leave year is the calendar year it is set up in.
TEST_P(SiteSchemas, NewSiteStartsInTheCurrentLeaveYear)
{
    RegisterSiteSchemas();
    auto db = dbtest::newDatabase(GetParam());
    createMissingTables(*db, QStringLiteral("Vezoza-VU"));
    const ResultSet params = db->select(QStringLiteral("SELECT CurrentLeaveYear, LeaveYearStartMonth, LeaveYearStartDay, "
                                                       "LeaveYearEndDate, LeaveYearEndMonth, LeaveYearEndDay FROM Params"));
    // The test inserts nothing itself: this one row comes from createMissingTables.
    ASSERT_EQ(params.rows.size(), 1);
    const int year = wallclock::today().year();
    const QVariantList row = params.rows.first();
    EXPECT_EQ(row.at(0).toInt(), year);
    EXPECT_EQ(row.at(1).toInt(), 1);
    EXPECT_EQ(row.at(2).toInt(), 1);
    EXPECT_EQ(row.at(3).toDateTime().date(), QDate(year, 12, 31));
    EXPECT_EQ(row.at(4).toInt(), 12);
    EXPECT_EQ(row.at(5).toInt(), 31);

    // Whatever the year: a site set up on 6 May 2031 starts in 2031.
    const TableDef *declared = Schema::instance().find(QStringLiteral("Vezoza-VU"), QStringLiteral("Params"));
    ASSERT_TRUE(declared);
    // The values come in the order of the declared columns, so a column's position in the
    // declaration finds its value. Units is no part of the leave year and stays null.
    const QVariantList seeded = NewSiteLeaveYear(*declared, QDate(2031, 5, 6));
    QStringList columns;
    for (const ColumnDef &c : declared->columns)
        columns << c.name;
    EXPECT_EQ(seeded.at(columns.indexOf(QStringLiteral("CurrentLeaveYear"))).toInt(), 2031);
    EXPECT_EQ(seeded.at(columns.indexOf(QStringLiteral("LeaveYearEndDate"))).toDateTime().date(), QDate(2031, 12, 31));
    EXPECT_TRUE(seeded.at(columns.indexOf(QStringLiteral("Units"))).isNull());
}

INSTANTIATE_TEST_SUITE_P(Drivers, SiteSchemas, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
