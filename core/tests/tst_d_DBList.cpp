#include "d_DBList.h"

#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "Schema.h"
#include "Table.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "uDBBrowser.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

#include <gtest/gtest.h>

// The local data and the database list are STANDARD (SQLite) databases whatever the driver
// of the employee databases, so these tests run on SQLite only.
namespace { namespace KESTRUM_UNITY_ID {

class LocalDatTest : public testsupport::SiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override { return {.schemas = testsupport::SiteOptions::Schemas::Core}; }
    void SetUp() override
    {
        SiteTest::SetUp();
        localFolder = testenv::newDir(QStringLiteral("local")) + QLatin1Char('/');
        testsupport::TestSite::reraru().writeString(QStringLiteral("PROGRAM"), QStringLiteral("LocalDataDirectory"), localFolder);
        // The machine's local database, as the site's set-up makes it.
        Database::createStandardDatabase(localFolder);
    }
    // The module's error, empty when it was created.
    static QString creationError()
    {
        try {
            TdmLocalDat module;
        } catch (const DbError &e) {
            return e.message();
        }
        return {};
    }

    static std::unique_ptr<Database> open(const QString &folder)
    {
        return dbtest::connect({QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + folder}});
    }
    // A machine's local list from before the shared one and its type column (AllowDelete true,
    // Display false, no type): no unit of this version writes such a list.
    static void addList(Database &db, const QStringList &names)
    {
        createMissingTables(db, QStringLiteral("DBList"));
        for (const QString &name : names)
            db.execute(QStringLiteral("INSERT INTO DBLIST (Name, Description, Location, AllowDelete, Display) "
                                      "VALUES (:n, :d, :l, 'TRUE', 'FALSE')"),
                       {{QStringLiteral("n"), name}, {QStringLiteral("d"), name + QStringLiteral(" Ltd")},
                        {QStringLiteral("l"), QStringLiteral("/data/") + name}});
    }
    static QStringList types(Database &db)
    {
        QStringList result;
        for (const QVariantList &row : db.select(QStringLiteral("SELECT Name, type FROM DBLIST ORDER BY Name")).rows)
            result << row.at(0).toString() + QLatin1Char('=') + row.at(1).toString();
        return result;
    }
    static QStringList names(Database &db, const QString &table = QStringLiteral("DBLIST"))
    {
        QStringList result;
        for (const QVariantList &row : db.select(QStringLiteral("SELECT Name FROM %1 ORDER BY Name").arg(table)).rows)
            result << row.at(0).toString();
        return result;
    }

    QString localFolder;
};

TEST_F(LocalDatTest, FirstStartMovesTheLocalListToTheSharedFolder)
{
    addList(*open(localFolder), {QStringLiteral("Acme"), QStringLiteral("O'Neill")});
    TdmLocalDat module;
    EXPECT_EQ(dmLocalDat, &module);
    EXPECT_TRUE(module.dbsDbList->connected());
    EXPECT_TRUE(module.dbsLocaldat->connected());
    EXPECT_EQ(module.dbsDbList->databaseName(), QStringLiteral("Tavren-DBlist"));
    EXPECT_EQ(module.dbsLocaldat->databaseName(), QStringLiteral("Tavren-Localdat"));
    EXPECT_TRUE(QFileInfo::exists(globalFolder() + QStringLiteral("dblist/kestrum.db")));

    module.tblDBList->open();
    EXPECT_EQ(module.tblDBList->recordCount(), 2);
    ASSERT_TRUE(module.tblDBList->locate(QStringLiteral("Name"), QStringLiteral("O'Neill")));
    EXPECT_EQ(module.tblDBList->fieldByName(QStringLiteral("Location")).asString(), QStringLiteral("/data/O'Neill"));
    EXPECT_TRUE(module.tblDBList->fieldByName(QStringLiteral("AllowDelete")).asBoolean());
    EXPECT_FALSE(module.tblDBList->fieldByName(QStringLiteral("Display")).asBoolean());
    // A list of the time before rows carried their type names employee databases.
    EXPECT_EQ(types(*module.dbsDbList), (QStringList{QStringLiteral("Acme=Employee"), QStringLiteral("O'Neill=Employee")}));

    // The local list is kept under its old name and is not read again.
    EXPECT_FALSE(module.dbsLocaldat->tableExists(QStringLiteral("DBLIST")));
    EXPECT_EQ(names(*module.dbsLocaldat, QStringLiteral("old_DBLIST")), (QStringList{QStringLiteral("Acme"), QStringLiteral("O'Neill")}));
    module.tblMenu->open();
    EXPECT_EQ(module.tblMenu->recordCount(), 0);
}

TEST_F(LocalDatTest, WithoutAnyListTheSharedListMadeByTheSetUpStartsEmpty)
{
    Database::createStandardDatabase(TdmLocalDat::DbListFolder());
    TdmLocalDat module;
    EXPECT_TRUE(names(*module.dbsDbList).isEmpty());
    EXPECT_TRUE(module.dbsDbList->connected());
    EXPECT_FALSE(module.dbsLocaldat->tableExists(QStringLiteral("old_DBLIST")));
}

// The program's start needs neither database: with the shared list in place each connects at
// its first use, and makes the tables it lacks then.
TEST_F(LocalDatTest, WithTheSharedListInPlaceEachDatabaseConnectsAtItsFirstUse)
{
    Database::createStandardDatabase(TdmLocalDat::DbListFolder());
    const QString listFile = TdmLocalDat::DbListFile();
    const QString localFile = Database::standardDatabaseFile(localFolder);
    const int listOpened = Database::connectionsOpened(listFile);
    const int localOpened = Database::connectionsOpened(localFile);
    TdmLocalDat module;
    EXPECT_FALSE(module.dbsDbList->connected());
    EXPECT_FALSE(module.dbsLocaldat->connected());
    EXPECT_EQ(Database::connectionsOpened(listFile), listOpened);
    EXPECT_EQ(Database::connectionsOpened(localFile), localOpened);

    // The first use finds the tables made: a new list takes an entry, the machine's menu reads.
    AddDatabaseToList(*module.dbsDbList, {QStringLiteral("Acme"), QStringLiteral("Acme Ltd"), QStringLiteral("/data/Acme")});
    module.tblDBList->open();
    EXPECT_EQ(module.tblDBList->recordCount(), 1);
    module.tblMenu->open();
    EXPECT_EQ(module.tblMenu->recordCount(), 0);
    EXPECT_EQ(Database::connectionsOpened(listFile), listOpened + 1);
    EXPECT_EQ(Database::connectionsOpened(localFile), localOpened + 1);
}

TEST_F(LocalDatTest, AMissingDatabaseIsAnErrorNamingItsFileAndIsNotMade)
{
    // No shared list and no local list to move into one.
    QString error = creationError();
    EXPECT_TRUE(error.contains(TdmLocalDat::DbListFile())) << qPrintable(error);
    EXPECT_FALSE(QFileInfo::exists(TdmLocalDat::DbListFolder()));

    // The machine's local database is gone.
    Database::createStandardDatabase(TdmLocalDat::DbListFolder());
    QDir(localFolder).removeRecursively();
    error = creationError();
    EXPECT_TRUE(error.contains(Database::standardDatabaseFile(localFolder))) << qPrintable(error);
    EXPECT_FALSE(QFileInfo::exists(localFolder));
}

TEST_F(LocalDatTest, AnExistingSharedListIsNeverReplaced)
{
    Database::createStandardDatabase(TdmLocalDat::DbListFolder());
    {
        // The shared list holds an entry the administrator added through the list's own unit.
        auto shared = open(globalFolder() + QStringLiteral("dblist/"));
        createMissingTables(*shared, QStringLiteral("DBList"));
        AddDatabaseToList(*shared, {QStringLiteral("Shared"), QStringLiteral("Shared Ltd"), QStringLiteral("/data/Shared")});
    }
    addList(*open(localFolder), {QStringLiteral("Mine")});
    {
        TdmLocalDat module;
        EXPECT_EQ(names(*module.dbsDbList), QStringList{QStringLiteral("Shared")});
        EXPECT_EQ(types(*module.dbsDbList), QStringList{QStringLiteral("Shared=Employee")});
        EXPECT_EQ(names(*module.dbsLocaldat), QStringList{QStringLiteral("Mine")});
    }
    EXPECT_EQ(dmLocalDat, nullptr);
}

} } // namespace KESTRUM_UNITY_ID
