/*
 * Builds the surroundings a program start finds, in folders and databases of the test's own: table
 * registry, ini files, system databases, registered aliases and, if asked for, the global module.
 * The constructor runs these steps in a fixed order, since databases are made from the registry
 * and the ini files point at the folders. Aliases are handed out as plain pointers to databases
 * that the site owns, so release() takes them back before it destroys the databases. SiteTest
 * makes one such site for each test and ends it in TearDown().
 */
#include "TestSite.h"

#include "CaseRunner.h"
#include "CoreSchema.h"
#include "Database.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "SiteSchemas.h"
#include "TestEnv.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "uConnections.h"

#include <QDir>
#include <QSqlDatabase>

namespace testsupport {

namespace { namespace KESTRUM_UNITY_ID {

QString newFolder(const QString &hint)
{
    // The closing slash is part of the result, so callers append a file name directly, as
    // globalIni() does.
    return QDir(testenv::newDir(hint)).absolutePath() + QLatin1Char('/');
}

// The two registries a site registers (the core's tables, or every subsystem's), read from the
// program's resources once by the case runner before it forks the cases, so that each case's
// site takes a copy instead of reading them again. Not under the leak checker: it scans the
// whole heap at the end of every case, which the registries would enlarge for each case
// whether it makes a site or not.
struct RegisteredSchemas
{
    Schema core;
    Schema every;
    // Stays false when the shared start has not run, as in a run without forked cases;
    // registerSchemas() then registers the tables itself.
    bool ready = false;
};

RegisteredSchemas &registeredSchemas()
{
    static RegisteredSchemas schemas;
    return schemas;
}

#ifndef KESTRUM_TEST_LEAK_CHECK
// Initialising this constant only hands the function over; runSharedStart() runs it later. It
// fills the one Schema::instance() twice, copying it after the core's tables and again after the
// subsystems' are added, and then puts back what the registry held before.
[[maybe_unused]] const bool g_schemasShared = caserunner::addSharedStart([] {
    Schema &schema = Schema::instance();
    const Schema kept = schema;
    schema.clear();
    registerCoreSchema();
    registeredSchemas().core = schema;
    RegisterSiteSchemas();
    registeredSchemas().every = schema;
    schema = kept;
    // Set last, so that copies are used only once both are complete.
    registeredSchemas().ready = true;
});
#endif

void registerSchemas(SiteOptions::Schemas which)
{
    Schema &schema = Schema::instance();
    const RegisteredSchemas &shared = registeredSchemas();
    // The copy replaces the whole registry, so it is taken only while that is empty; tables a test
    // registered beforehand would otherwise be lost. In that case the registration below runs on
    // top of them.
    if (shared.ready && schema.databases().isEmpty()) {
        schema = which == SiteOptions::Schemas::Every ? shared.every : shared.core;
        return;
    }
    if (which == SiteOptions::Schemas::Every)
        RegisterSiteSchemas();
    else
        registerCoreSchema();
}

// The tables listed of those declared for an alias; an unknown table raises DbError.
Schema tableSubset(const QString &alias, const QStringList &tables)
{
    // An empty list gives an empty schema, not all tables; registerDatabase() and createTables()
    // therefore test for an empty list before they call this.
    Schema subset;
    for (const QString &table : tables) {
        const TableDef *def = Schema::instance().find(alias, table);
        if (!def)
            throw DbError(QStringLiteral("No table %1 in %2").arg(table, alias));
        subset.add(*def);
    }
    return subset;
}

} } // namespace KESTRUM_UNITY_ID

TestSite::TestSite(const QString &kind, const SiteOptions &options)
    : m_kind(kind)
    , m_options(options)
{
    // Must come before any database is made: newDatabase() and tableSubset() read the tables from
    // Schema::instance().
    KESTRUM_UNITY_ID::registerSchemas(m_options.schemas);
    m_windowsFolder = KESTRUM_UNITY_ID::newFolder(QStringLiteral("win"));
    // Replaces the folder that testenv::prepare() set for the process. The variable is not put
    // back when the site ends.
    qputenv("KESTRUM_WINDOWS_DIR", m_windowsFolder.toUtf8());
    m_globalFolder = KESTRUM_UNITY_ID::newFolder(QStringLiteral("global"));
    reraru().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), m_globalFolder);
    m_dialogs = &ScriptedDialogService::installNew();
    try {
        if (m_options.systemDatabases) {
            createSystemDatabases();
            if (m_options.systemTables)
                createSystemTables();
        }
        for (const auto &[alias, tables] : m_options.registered)
            registerDatabase(alias, tables);
        for (const QStringList &aliases : m_options.shared)
            registerShared(aliases);
        if (m_options.globalModule)
            startGlobalModule();
    } catch (...) {
        // A constructor that throws gets no destructor call, so the aliases registered so far are
        // withdrawn here; otherwise they would point at databases destroyed with the members.
        release();
        throw;
    }
}

TestSite::~TestSite()
{
    release();
}

void TestSite::release()
{
    // The order matters: the module ends while its databases still exist, then each alias is set
    // to null, and only then are the databases destroyed.
    stopGlobalModule();
    for (const auto &entry : m_registered)
        SetSystemDatabase(entry.first, nullptr);
    m_registered.clear();
    m_databases.clear();
}

IniFile TestSite::reraru()
{
    return IniFile(QStringLiteral("Reraru.Ini"));
}

IniFile TestSite::zelquor()
{
    return IniFile(QStringLiteral("Zelquor.INI"));
}

IniFile TestSite::globalIni() const
{
    return IniFile(m_globalFolder + QStringLiteral("Global.ini"));
}

void TestSite::createSystemDatabases()
{
    // The central settings (centglb.ini) lie in a folder of the test's own on every driver.
    m_centralFolder = KESTRUM_UNITY_ID::newFolder(QStringLiteral("central"));
    zelquor().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), m_centralFolder);
    if (m_kind == QLatin1String("sqlite")) {
        // In STANDARD mode the databases are the folders, and Global-Prod is the alias of the
        // global folder.
        IniFile(QStringLiteral("aliases.ini")).writeString(QStringLiteral("Global-Prod"), QStringLiteral("Path"), m_globalFolder);
        m_globalTarget = {QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + m_globalFolder}};
        m_centralTarget = {QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + m_centralFolder}};
        // Empty, as the set-up makes them before it gives them their tables.
        Database::createStandardDatabase(m_globalFolder);
        Database::createStandardDatabase(m_centralFolder);
        return;
    }
    // On the other drivers the ini files name a database instead of a folder: location() takes
    // that name out of the target's parameters.
    m_globalTarget = dbtest::newTarget(m_kind);
    m_centralTarget = dbtest::newTarget(m_kind);
    reraru().writeString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("INTRBASE"));
    zelquor().writeString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("INTRBASE"));
    reraru().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), location(m_globalTarget));
    zelquor().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), location(m_centralTarget));
}

void TestSite::createSystemTables()
{
    // Through the test's connections when it holds them, else as copies of the templates (a
    // database not yet used), as the first start leaves no connection behind.
    const QStringList global{QStringLiteral("Vezoza-VU"), QStringLiteral("Global-Prod")};
    const QStringList central{QStringLiteral("CentralGlobal")};
    if (m_globalDatabase) {
        for (const QString &alias : global)
            createMissingTables(*m_globalDatabase, alias);
    } else {
        dbtest::createTables(m_globalTarget, global);
    }
    if (m_centralDatabase)
        createMissingTables(*m_centralDatabase, central.first());
    else
        dbtest::createTables(m_centralTarget, central);
}

Database &TestSite::globalDatabase()
{
    // Connected on first use and kept for later calls. The target must have been filled by
    // createSystemDatabases() before.
    if (!m_globalDatabase)
        m_globalDatabase = dbtest::connect(m_globalTarget, QStringLiteral("Global-Prod"));
    return *m_globalDatabase;
}

Database &TestSite::centralDatabase()
{
    if (!m_centralDatabase)
        m_centralDatabase = dbtest::connect(m_centralTarget, QStringLiteral("CentralGlobal"));
    return *m_centralDatabase;
}

Database &TestSite::registerDatabase(const QString &alias, const QStringList &tables)
{
    // Without a list the database gets the alias's tables from the whole registry; with one, only
    // the tables named, and an unknown name throws before a database is made.
    Database &db = tables.isEmpty() ? newDatabase({alias}) : newDatabase({alias}, KESTRUM_UNITY_ID::tableSubset(alias, tables));
    registerAs(alias, db);
    return db;
}

Database &TestSite::registerShared(const QStringList &aliases)
{
    // One database stands behind all the aliases, so a row written through one is seen through the
    // others.
    Database &db = newDatabase(aliases);
    for (const QString &alias : aliases)
        registerAs(alias, db);
    return db;
}

Database &TestSite::newDatabase(const QStringList &aliases)
{
    return newDatabase(aliases, Schema::instance());
}

Database &TestSite::newDatabase(const QStringList &aliases, const Schema &schema)
{
    m_databases.push_back(dbtest::newDatabase(m_kind, aliases, schema));
    return *m_databases.back();
}

void TestSite::registerAs(const QString &alias, Database &db)
{
    SetSystemDatabase(alias, &db);
    // Registering an alias again redirects it; the earlier database stays in m_databases until
    // release(), so references to it remain valid.
    m_registered[alias] = &db;
}

Database &TestSite::db(const QString &alias) const
{
    // An alias that was not registered through this site makes at() throw std::out_of_range.
    return *m_registered.at(alias);
}

TdmGlobal &TestSite::startGlobalModule()
{
    // On a second call the new module is constructed before the assignment destroys the old one,
    // so both exist for a moment, and references to the old one end here.
    m_globalModule = std::make_unique<TdmGlobal>();
    return *m_globalModule;
}

void TestSite::stopGlobalModule()
{
    m_globalModule.reset();
}

TdmGlobal &TestSite::globalModule() const
{
    // Valid only between startGlobalModule() and stopGlobalModule(); the pointer is null
    // otherwise.
    return *m_globalModule;
}

void TestSite::createTables(Database &db, const QString &alias, const QStringList &tables)
{
    if (tables.isEmpty())
        createMissingTables(db, alias);
    else
        createMissingTables(db, alias, KESTRUM_UNITY_ID::tableSubset(alias, tables));
}

void TestSite::insertRow(Database &db, const QString &table, const QVariantMap &values)
{
    QStringList columns, params;
    QVariantMap bound;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << it.key();
        // The number of values bound so far names the next parameter: {aCode: "X", nId: 5} gives
        // the columns "aCode, nId", the parameters ":p0, :p1" and bound p0 = "X", p1 = 5. Only
        // values are bound; table and column names go into the statement as text.
        params << QStringLiteral(":p%1").arg(bound.size());
        bound.insert(QStringLiteral("p%1").arg(bound.size()), it.value());
    }
    // The three texts are filled in by one arg() call, so a % sign inside one of them is not taken
    // for a placeholder.
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
               bound);
}

dbtest::Target TestSite::target(Database &db)
{
    return {db.driverName(), db.params()};
}

QString TestSite::location(const dbtest::Target &target)
{
    for (const QString &param : target.params) {
        for (const QLatin1String key : {QLatin1String("PATH="), QLatin1String("Server Name=")}) {
            // "PATH=/tmp/a/" gives "/tmp/a/". The first parameter that starts with either key
            // decides, in any letter case; with none the result is empty.
            if (param.startsWith(key, Qt::CaseInsensitive))
                return param.mid(key.size());
        }
    }
    return {};
}

std::unique_ptr<TdmEmpCom> newEmployeeModule(const dbtest::Target &database)
{
    auto module = std::make_unique<TdmEmpCom>();
    // Driver and parameters must be in place before open(). The caller owns the module; if open()
    // throws, the module is destroyed on the way out.
    module->dbsEmp->setDriverName(database.driver);
    module->dbsEmp->params() = database.params;
    module->dbsEmp->open();
    return module;
}

void SiteTest::SetUp()
{
    site = std::make_unique<TestSite>(kind(), siteOptions());
    dialogs = &site->dialogs();
}

void SiteTest::TearDown()
{
    // Ends the site here, before the fixture's own members are destroyed; references taken from it
    // are invalid afterwards.
    site.reset();
}

QString TestSite::openSqliteFile()
{
    for (const QString &name : QSqlDatabase::connectionNames()) {
        // The false keeps database() from opening a closed connection, which would then be
        // reported as open. The answer is definite only while a single SQLite connection is open.
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen() && db.driverName() == QLatin1String("QSQLITE"))
            return db.databaseName();
    }
    return {};
}

} // namespace testsupport
