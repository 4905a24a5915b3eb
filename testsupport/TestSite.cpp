#include "TestSite.h"

#include "CoreSchema.h"
#include "Database.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "SiteSchemas.h"
#include "TestEnv.h"
#include "d_GblHR.h"
#include "uConnections.h"

#include <QDir>

namespace testsupport {

namespace {

QString newFolder(const QString &hint)
{
    return QDir(testenv::newDir(hint)).absolutePath() + QLatin1Char('/');
}

} // namespace

TestSite::TestSite(const QString &kind, const SiteOptions &options)
    : m_kind(kind)
    , m_options(options)
{
    if (m_options.schemas == SiteOptions::Schemas::Every)
        RegisterSiteSchemas();
    else
        registerCoreSchema();
    m_windowsFolder = newFolder(QStringLiteral("win"));
    qputenv("KESTRUM_WINDOWS_DIR", m_windowsFolder.toUtf8());
    m_globalFolder = newFolder(QStringLiteral("global"));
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
        if (m_options.globalModule)
            startGlobalModule();
    } catch (...) {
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
    stopGlobalModule();
    for (const auto &entry : m_registered)
        SetSystemDatabase(entry.first, nullptr);
    m_registered.clear();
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
    m_centralFolder = newFolder(QStringLiteral("central"));
    zelquor().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), m_centralFolder);
    if (m_kind == QLatin1String("sqlite")) {
        // In STANDARD mode the databases are the folders, and Global-Prod is the alias of the
        // global folder.
        IniFile(QStringLiteral("aliases.ini")).writeString(QStringLiteral("Global-Prod"), QStringLiteral("Path"), m_globalFolder);
        m_globalTarget = {QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + m_globalFolder}};
        m_centralTarget = {QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + m_centralFolder}};
        return;
    }
    m_globalTarget = dbtest::newTarget(m_kind);
    m_centralTarget = dbtest::newTarget(m_kind);
    reraru().writeString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("INTRBASE"));
    zelquor().writeString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("INTRBASE"));
    reraru().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), location(m_globalTarget));
    zelquor().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), location(m_centralTarget));
}

void TestSite::createSystemTables()
{
    // Through the test's connections when it holds them, else through connections closed again
    // at once, as the first start leaves no connection behind.
    std::unique_ptr<Database> global = m_globalDatabase ? nullptr : dbtest::connect(m_globalTarget);
    std::unique_ptr<Database> central = m_centralDatabase ? nullptr : dbtest::connect(m_centralTarget);
    Database &g = global ? *global : *m_globalDatabase;
    createMissingTables(g, QStringLiteral("Vezoza-VU"));
    createMissingTables(g, QStringLiteral("Global-Prod"));
    createMissingTables(central ? *central : *m_centralDatabase, QStringLiteral("CentralGlobal"));
}

Database &TestSite::globalDatabase()
{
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
    auto db = dbtest::newDatabase(m_kind);
    createTables(*db, alias, tables);
    SetSystemDatabase(alias, db.get());
    Database &result = *db;
    m_registered[alias] = std::move(db);
    return result;
}

Database &TestSite::db(const QString &alias) const
{
    return *m_registered.at(alias);
}

TdmGlobal &TestSite::startGlobalModule()
{
    m_globalModule = std::make_unique<TdmGlobal>();
    return *m_globalModule;
}

void TestSite::stopGlobalModule()
{
    m_globalModule.reset();
}

TdmGlobal &TestSite::globalModule() const
{
    return *m_globalModule;
}

void TestSite::createTables(Database &db, const QString &alias, const QStringList &tables)
{
    if (tables.isEmpty()) {
        createMissingTables(db, alias);
        return;
    }
    Schema subset;
    for (const QString &table : tables) {
        const TableDef *def = Schema::instance().find(alias, table);
        if (!def)
            throw DbError(QStringLiteral("No table %1 in %2").arg(table, alias));
        subset.add(*def);
    }
    createMissingTables(db, alias, subset);
}

QString TestSite::location(const dbtest::Target &target)
{
    for (const QString &param : target.params) {
        for (const QLatin1String key : {QLatin1String("PATH="), QLatin1String("Server Name=")}) {
            if (param.startsWith(key, Qt::CaseInsensitive))
                return param.mid(key.size());
        }
    }
    return {};
}

void SiteTest::SetUp()
{
    site = std::make_unique<TestSite>(kind(), siteOptions());
    dialogs = &site->dialogs();
}

void SiteTest::TearDown()
{
    site.reset();
}

} // namespace testsupport
