#pragma once

// A site of its own for a test: a private Windows folder whose Reraru.Ini names a new global
// folder, the declared tables, the scripted dialog service and, as the test asks, the system
// databases the settings files point at, databases registered under an alias, and the global
// data module. Every database is of the kind under test ("sqlite", or "firebird" when a server
// is given), so one test runs on each driver.

#include "DbTestEnv.h"
#include "IniFile.h"
#include "TestEnv.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

class Database;
class Schema;
class ScriptedDialogService;
class TdmEmpCom;
class TdmGlobal;

namespace testsupport {

struct SiteOptions
{
    // The tables a new database gets: the core's, or those of every subsystem.
    enum class Schemas { Core, Every };
    Schemas schemas = Schemas::Every;

    // Reraru.Ini and Zelquor.INI (and aliases.ini on STANDARD) point at a new global and a new
    // central database, as the first start leaves them.
    bool systemDatabases = false;
    // ... holding every declared table; when false the test calls createSystemTables() itself.
    bool systemTables = true;

    // New databases registered as the system databases of their alias (SetSystemDatabase),
    // each with the tables listed (an empty list: every table declared for the alias).
    std::map<QString, QStringList> registered = {};
    // New databases each registered under several aliases, holding every table declared for
    // them (one database serving Vezoza-VU and Global-Prod, as the server modes keep them).
    std::vector<QStringList> shared = {};

    // The global data module, created last (it connects to the system databases).
    bool globalModule = false;
};

class TestSite
{
public:
    explicit TestSite(const QString &kind, const SiteOptions &options = {});
    ~TestSite();
    TestSite(const TestSite &) = delete;
    TestSite &operator=(const TestSite &) = delete;

    const QString &kind() const { return m_kind; }
    ScriptedDialogService &dialogs() const { return *m_dialogs; }

    // Folders end in "/": the Windows folder, the global folder of Reraru.Ini and the central
    // folder of Zelquor.INI (written with the system databases).
    const QString &windowsFolder() const { return m_windowsFolder; }
    const QString &globalFolder() const { return m_globalFolder; }
    const QString &centralFolder() const { return m_centralFolder; }

    static IniFile reraru();
    static IniFile zelquor();
    IniFile globalIni() const;

    // The system databases and the settings that name them.
    void createSystemDatabases();
    // What the first-start set-up does: the system databases get every declared table.
    void createSystemTables();
    const dbtest::Target &globalTarget() const { return m_globalTarget; }
    const dbtest::Target &centralTarget() const { return m_centralTarget; }
    // Connections of the test's own to them ("Global-Prod", "CentralGlobal"), opened on first use.
    Database &globalDatabase();
    Database &centralDatabase();

    // A new database registered under `alias` with the tables listed (empty: all of them).
    Database &registerDatabase(const QString &alias, const QStringList &tables = {});
    // A new database registered under every alias listed, with every table declared for each.
    Database &registerShared(const QStringList &aliases);
    // A new database of the site's kind, kept until the site ends and registered under no
    // alias, holding what `schema` declares for each alias listed (a test's own tables).
    Database &newDatabase(const QStringList &aliases = {});
    Database &newDatabase(const QStringList &aliases, const Schema &schema);
    // Registers a database as the system database of one more alias, until the site ends.
    void registerAs(const QString &alias, Database &db);
    // The database registered under an alias.
    Database &db(const QString &alias) const;

    // The global data module over the system databases.
    TdmGlobal &startGlobalModule();
    void stopGlobalModule();
    TdmGlobal &globalModule() const;

    // Creates the tables listed (empty: every table declared for the alias); an unknown table
    // raises DbError.
    static void createTables(Database &db, const QString &alias, const QStringList &tables = {});
    // Inserts one row, its values bound by column name (a null QVariant of a type for NULL).
    static void insertRow(Database &db, const QString &table, const QVariantMap &values);
    // The file of an SQLite database one of this process's connections has open; empty when none is.
    static QString openSqliteFile();
    // The driver and parameters of a database, for more connections to it (dbtest::connect).
    static dbtest::Target target(Database &db);
    // The location of a database as the settings and the database list give it: the folder of a
    // STANDARD database, the "host:path" of a server database.
    static QString location(const dbtest::Target &target);

private:
    // Unregisters and closes what the site opened.
    void release();

    QString m_kind;
    SiteOptions m_options;
    ScriptedDialogService *m_dialogs = nullptr;
    QString m_windowsFolder;
    QString m_globalFolder;
    QString m_centralFolder;
    dbtest::Target m_globalTarget;
    dbtest::Target m_centralTarget;
    std::unique_ptr<Database> m_globalDatabase;
    std::unique_ptr<Database> m_centralDatabase;
    std::vector<std::unique_ptr<Database>> m_databases;
    std::map<QString, Database *> m_registered;
    std::unique_ptr<TdmGlobal> m_globalModule;
};

// The employee data module as the program makes it (its change log, its connection
// registered as "Employee"), that connection open on the database given.
std::unique_ptr<TdmEmpCom> newEmployeeModule(const dbtest::Target &database);

// GoogleTest fixture: a site of its own for every test, on SQLite. Override siteOptions() for
// what the site holds.
class SiteTest : public ::testing::Test
{
protected:
    virtual SiteOptions siteOptions() const { return {}; }
    // The kind of database under test.
    virtual QString kind() const { return QStringLiteral("sqlite"); }

    void SetUp() override;
    void TearDown() override;

    Database &db(const QString &alias) const { return site->db(alias); }
    Database &vezoza() const { return db(QStringLiteral("Vezoza-VU")); }
    Database &employee() const { return db(QStringLiteral("Employee")); }
    Database &globalProd() const { return db(QStringLiteral("Global-Prod")); }
    Database &centralGlobal() const { return db(QStringLiteral("CentralGlobal")); }
    IniFile globalIni() const { return site->globalIni(); }
    QString globalFolder() const { return site->globalFolder(); }

    std::unique_ptr<TestSite> site;
    ScriptedDialogService *dialogs = nullptr;
};

// The same on every driver under test:
// INSTANTIATE_TEST_SUITE_P(Drivers, MyTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
class DriverSiteTest : public SiteTest, public ::testing::WithParamInterface<QString>
{
protected:
    QString kind() const override { return GetParam(); }
};

} // namespace testsupport
