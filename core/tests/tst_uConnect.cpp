/*
 * Checks how the type and location settings become parameters for the three system connections,
 * Vezoza-VU, Global-Prod and CentralGlobal. The first tests hand a filled ConnectionSettings to
 * BuildConnectionParams and compare the resulting lists, so they need neither ini files nor a
 * database. The later ones write ini files into a folder of their own and then configure, connect
 * or verify the databases from them. The settings are read during those calls, so each test writes
 * them first.
 */
#include "UnityId.h"
#include "uConnect.h"

#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// Fills the folders as well as the server locations whatever the type, so the tests also show that
// the type decides which of them are used.
ConnectionSettings settings(const QString &type)
{
    ConnectionSettings s;
    s.driverType = type;
    s.globalFolder = QStringLiteral("/srv/hr/global/");
    s.location = QStringLiteral("sqlhost - KestrumHR");
    s.centralFolder = QStringLiteral("/srv/hr/central/");
    s.centralLocation = QStringLiteral("centralhost - Central");
    s.sqlUser = QStringLiteral("hruser");
    s.sqlPassword = QStringLiteral("s3cret");
    return s;
}

TEST(BuildConnectionParams, Standard)
{
    // An empty or blank type counts as STANDARD, and letter case does not matter.
    for (const QString &type : {QStringLiteral("STANDARD"), QStringLiteral("standard"), QString(), QStringLiteral("  ")}) {
        const SystemConnectionParams p = BuildConnectionParams(settings(type));
        EXPECT_EQ(p.globalHR.alias, QStringLiteral("Vezoza-VU"));
        EXPECT_EQ(p.globalHR.driver, QStringLiteral("STANDARD"));
        EXPECT_EQ(p.globalHR.params, (QStringList{QStringLiteral("PATH=/srv/hr/global/"), QStringLiteral("DEFAULT DRIVER=PARADOX"),
                                                  QStringLiteral("ENABLE BCD=FALSE")}));
        // Global-Prod keeps its design-time list and is resolved through its alias.
        EXPECT_EQ(p.globalProd.alias, QStringLiteral("Global-Prod"));
        EXPECT_EQ(p.globalProd.driver, QStringLiteral("STANDARD"));
        // False goes with a list that is not built from the settings and names no folder. For SQL
        // Server the flag is true and the list equals that of globalHR.
        EXPECT_FALSE(p.globalProd.replaced);
        EXPECT_EQ(p.globalProd.params, (QStringList{QStringLiteral("Server Name="), QStringLiteral("User Name=quivren"),
                                                    QStringLiteral("PASSWORD=pomtalk"), QStringLiteral("ENABLE BCD=True")}));
        EXPECT_EQ(p.centralGlobal.alias, QStringLiteral("CentralGlobal"));
        EXPECT_EQ(p.centralGlobal.params,
                  (QStringList{QStringLiteral("PATH=/srv/hr/central/"), QStringLiteral("DEFAULT DRIVER=PARADOX"),
                               QStringLiteral("ENABLE BCD=FALSE")}));
    }
}

TEST(BuildConnectionParams, SqlServer)
{
    const SystemConnectionParams p = BuildConnectionParams(settings(QStringLiteral("mssql")));
    // The location sqlhost - KestrumHR is split into server and database, and the login comes from
    // the settings. The central list takes its names from centralLocation but shares that login.
    const QStringList global{QStringLiteral("Server Name=sqlhost"), QStringLiteral("Database Name=KestrumHR"),
                             QStringLiteral("User Name=hruser"), QStringLiteral("PASSWORD=s3cret"),
                             QStringLiteral("ENABLE BCD=FALSE")};
    EXPECT_EQ(p.globalHR.driver, QStringLiteral("MSSQL"));
    EXPECT_EQ(p.globalHR.params, global);
    EXPECT_EQ(p.globalProd.params, global);
    EXPECT_TRUE(p.globalProd.replaced);
    EXPECT_EQ(p.centralGlobal.params,
              (QStringList{QStringLiteral("Server Name=centralhost"), QStringLiteral("Database Name=Central"),
                           QStringLiteral("User Name=hruser"), QStringLiteral("PASSWORD=s3cret"),
                           QStringLiteral("ENABLE BCD=FALSE")}));
}

TEST(BuildConnectionParams, SqlServerLocationIsSplitAtTheFirstSeparator)
{
    struct Case
    {
        QString location, server, database;
    };
    // Only a hyphen with a space on each side splits: a - b - c gives a and b - c, while host-db
    // stays whole as the database. An empty location still gives both entries, with nothing after
    // the equals sign.
    const QList<Case> cases{
        {QStringLiteral("sqlhost - KestrumHR"), QStringLiteral("sqlhost"), QStringLiteral("KestrumHR")},
        {QStringLiteral("a - b - c"), QStringLiteral("a"), QStringLiteral("b - c")},
        // Without the separator the whole location is the database (and no server is named).
        {QStringLiteral("KestrumHR"), QString(), QStringLiteral("KestrumHR")},
        {QStringLiteral("host-db"), QString(), QStringLiteral("host-db")},
        {QString(), QString(), QString()},
    };
    for (const Case &c : cases) {
        ConnectionSettings s = settings(QStringLiteral("MSSQL"));
        s.location = c.location;
        const SystemConnectionParams p = BuildConnectionParams(s);
        EXPECT_EQ(p.globalHR.params.at(0), QStringLiteral("Server Name=") + c.server) << c.location.toStdString();
        EXPECT_EQ(p.globalHR.params.at(1), QStringLiteral("Database Name=") + c.database) << c.location.toStdString();
    }
}

TEST(BuildConnectionParams, ServerDriverUsesTheFixedDatabaseUser)
{
    // settings() fills sqlUser and sqlPassword, but they must not turn up in the lists for this
    // driver. The location goes into Server Name unsplit, host and path together.
    ConnectionSettings s = settings(QStringLiteral("intrbase"));
    s.location = QStringLiteral("dbhost:/data/global.fdb");
    s.centralLocation = QStringLiteral("/data/central.fdb");
    const SystemConnectionParams p = BuildConnectionParams(s);
    const QStringList global{QStringLiteral("Server Name=dbhost:/data/global.fdb"), QStringLiteral("User Name=quivren"),
                             QStringLiteral("PASSWORD=pomtalk"), QStringLiteral("ENABLE BCD=TRUE")};
    EXPECT_EQ(p.globalHR.driver, QStringLiteral("INTRBASE"));
    EXPECT_EQ(p.globalHR.params, global);
    EXPECT_EQ(p.globalProd.driver, QStringLiteral("INTRBASE"));
    EXPECT_EQ(p.globalProd.params, global);
    // Unlike the global lists, this one has no ENABLE BCD entry.
    EXPECT_EQ(p.centralGlobal.params, (QStringList{QStringLiteral("Server Name=/data/central.fdb"),
                                                   QStringLiteral("User Name=quivren"), QStringLiteral("PASSWORD=pomtalk")}));
}

// --- The rule applied from the settings files -------------------------------------------

class ConnectFromSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The ini files are looked up in the folder that KESTRUM_WINDOWS_DIR names, so a new
        // folder for each test keeps the settings of one out of the next.
        windows = testenv::newDir(QStringLiteral("win"));
        qputenv("KESTRUM_WINDOWS_DIR", windows.toUtf8());
    }
    // Reraru.Ini holds the global location and the database type, Zelquor.INI the central location
    // under the same section and key names.
    static IniFile reraru() { return IniFile(QStringLiteral("Reraru.Ini")); }
    static IniFile zelquor() { return IniFile(QStringLiteral("Zelquor.INI")); }
    QString windows;
};

TEST_F(ConnectFromSettings, StandardFoldersAndAlias)
{
    const QString global = testenv::newDir(QStringLiteral("global"));
    const QString central = testenv::newDir(QStringLiteral("central"));
    const QString prod = testenv::newDir(QStringLiteral("prod"));
    for (const QString &folder : {global, central, prod})
        Database::createStandardDatabase(folder);
    reraru().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), global);
    zelquor().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), central);
    // With the standard type, Global-Prod gets its folder from the entry of its alias and not from
    // Reraru.Ini. Three different folders make a mix-up show in the locations below.
    IniFile(QStringLiteral("aliases.ini")).writeString(QStringLiteral("Global-Prod"), QStringLiteral("Path"), prod);

    Database hr, gp, cg;
    ConnectSystemDatabases(hr, gp, cg);
    EXPECT_EQ(hr.databaseName(), QStringLiteral("Vezoza-VU"));
    EXPECT_EQ(hr.location(), QDir(global).filePath(QStringLiteral("kestrum.db")));
    EXPECT_EQ(gp.location(), QDir(prod).filePath(QStringLiteral("kestrum.db")));
    EXPECT_EQ(cg.location(), QDir(central).filePath(QStringLiteral("kestrum.db")));
    EXPECT_TRUE(hr.connected() && gp.connected() && cg.connected());
}

TEST_F(ConnectFromSettings, ServerTypeReadsBothLocations)
{
    // A server type reads its location from GlobalSystemFile, where the standard type reads
    // GlobalSystemDirectory. The type written here in mixed case comes back in capitals.
    reraru().writeString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("Intrbase"));
    reraru().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), QStringLiteral("h:/g.fdb"));
    zelquor().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), QStringLiteral("h:/c.fdb"));
    EXPECT_EQ(GetDatabaseDriverType(), QStringLiteral("INTRBASE"));
    Database hr, gp, cg;
    // Sets the parameters without connecting, so no server has to answer at these locations; the
    // last check confirms it.
    ConfigureSystemConnections(hr, gp, cg);
    EXPECT_EQ(hr.driverName(), QStringLiteral("INTRBASE"));
    // Parameter names are matched in any letter case.
    EXPECT_EQ(hr.param(QStringLiteral("server name")), QStringLiteral("h:/g.fdb"));
    EXPECT_EQ(gp.param(QStringLiteral("Server Name")), QStringLiteral("h:/g.fdb"));
    EXPECT_EQ(cg.param(QStringLiteral("Server Name")), QStringLiteral("h:/c.fdb"));
    // A parameter that is not in the list reads as an empty string.
    EXPECT_EQ(cg.param(QStringLiteral("ENABLE BCD")), QString());
    EXPECT_EQ(hr.kind(), QStringLiteral("firebird"));
    EXPECT_FALSE(hr.connected());
}

TEST_F(ConnectFromSettings, FirebirdServerConnects)
{
    if (!dbtest::kinds().contains(QStringLiteral("firebird")))
        GTEST_SKIP() << "no Firebird server given";
    // The INTRBASE parameters carry a fixed user, not one from the environment, so a server set up
    // for another user cannot be used here. An unset variable counts as the fixed user.
    if (qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_USER", QStringLiteral("quivren")) != QLatin1String("quivren"))
        GTEST_SKIP() << "the test server does not use the system's database user";
    // Never connected: it only takes in the parameters of each target so that Server Name can be
    // read from them and written to the ini files.
    Database probe;
    const dbtest::Target global = dbtest::newTarget(QStringLiteral("firebird"));
    const dbtest::Target central = dbtest::newTarget(QStringLiteral("firebird"));
    probe.setParams(global.params);
    const QString globalLocation = probe.param(QStringLiteral("Server Name"));
    probe.setParams(central.params);
    const QString centralLocation = probe.param(QStringLiteral("Server Name"));
    reraru().writeString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("INTRBASE"));
    reraru().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), globalLocation);
    zelquor().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), centralLocation);

    Database hr, gp, cg;
    ConnectSystemDatabases(hr, gp, cg);
    hr.execute(QStringLiteral("CREATE TABLE Shared (x INTEGER)"));
    // The row is read back over another connection than the one that writes it, so execute() must
    // have committed it by then.
    hr.execute(QStringLiteral("INSERT INTO Shared (x) VALUES (3)"));
    // Vezoza-VU and Global-Prod are two connections to one database.
    EXPECT_EQ(gp.scalar(QStringLiteral("SELECT x FROM Shared")).toInt(), 3);
    // The central database is a target of its own, so a table made in the global one must not be
    // there.
    EXPECT_FALSE(cg.tableExists(QStringLiteral("Shared")));
}

TEST_F(ConnectFromSettings, VerifyingTheSystemDatabasesNamesTheOneMissingOrDamaged)
{
    const QString global = testenv::newDir(QStringLiteral("global"));
    const QString central = testenv::newDir(QStringLiteral("central"));
    reraru().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), global);
    zelquor().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), central);
    // Global-Prod points at the global folder, so two database files serve all three connections.
    IniFile(QStringLiteral("aliases.ini")).writeString(QStringLiteral("Global-Prod"), QStringLiteral("Path"), global);
    // Turns the outcome into text: the message of the DbError, or an empty string when the check
    // passes. An exception of another type would leave the lambda and fail the test.
    const auto failure = [] {
        try {
            VerifySystemDatabases();
        } catch (const DbError &e) {
            return e.message();
        }
        return QString();
    };

    // Neither database exists: the first one checked is named, and nothing is made.
    QString error = failure();
    EXPECT_TRUE(error.contains(Database::standardDatabaseFile(global))) << qPrintable(error);
    EXPECT_FALSE(QFileInfo::exists(Database::standardDatabaseFile(global)));
    EXPECT_FALSE(QFileInfo::exists(Database::standardDatabaseFile(central)));

    Database::createStandardDatabase(global);
    Database::createStandardDatabase(central);
    // With both files in place the same settings pass, so the error before came from the databases
    // and not from the ini files.
    EXPECT_EQ(failure(), QString());

    // A central database that is not a database at all.
    QFile::remove(Database::standardDatabaseFile(central));
    // The file exists, so a check for its presence alone would pass; the damage shows only when
    // the content is read.
    testenv::writeFile(Database::standardDatabaseFile(central), QByteArray(4096, '\x5a'));
    error = failure();
    EXPECT_TRUE(error.contains(Database::standardDatabaseFile(central))) << qPrintable(error);
    EXPECT_FALSE(error.contains(QStringLiteral("CentralGlobal"))) << "an alias is no name of the user's: " << qPrintable(error);
}

} } // namespace KESTRUM_UNITY_ID
