#include "FirstStartSite.h"

#include "ColumnCatalog.h"
#include "DbTemplates.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "Paths.h"
#include "ServerFolder.h"
#include "SiteSchemas.h"
#include "TestEnv.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "Automation.h"
#include "AutomationObject.h"
#include "ScriptedDialogService.h"
#include "uConnect.h"
#include "uDBBrowser.h"
#include "uFirstStart.h"
#include "uServerSite.h"
#include "uSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstring>
#include <link.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace { namespace KESTRUM_UNITY_ID {

namespace templates = dbtest::templates;

QString firebirdHost()
{
    return qEnvironmentVariable("KESTRUM_TEST_FIREBIRD");
}

// The folder the run's Firebird files go in, as the database fixtures choose it.
QString firebirdBase()
{
    const QString dir = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_DIR");
    return dir.isEmpty() ? QDir::tempPath() : dir;
}

// What the template is made by: every shared library loaded from outside the system's
// folders (the program's own code and tables), by path, size and time of change, so that a
// library built again within one run of tests never meets a template of its former self.
// The system's libraries and the plug-ins they load on first use do not change in a run.
QString loadedLibraries()
{
    QByteArray listed;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            const char *name = info->dlpi_name;
            struct stat st;
            if (name && name[0] == '/' && std::strncmp(name, "/usr/", 5) != 0 && std::strncmp(name, "/lib", 4) != 0 && ::stat(name, &st) == 0) {
                auto &out = *static_cast<QByteArray *>(data);
                out += name;
                out += ' ' + QByteArray::number(qint64(st.st_size)) + ' ' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.'
                    + QByteArray::number(qint64(st.st_mtim.tv_nsec)) + '\n';
            }
            return 0;
        },
        &listed);
    return QString::fromLatin1(QCryptographicHash::hash(listed, QCryptographicHash::Sha1).toHex().left(16));
}

MachineFolders machineUnder(const QString &base, const QString &kind)
{
    MachineFolders m{base + QStringLiteral("/windows"), base + QStringLiteral("/site"), base + QStringLiteral("/data"), {}};
    if (kind == QLatin1String("firebird"))
        m.server = base + QStringLiteral("/server");
    return m;
}

QStringList roots(const MachineFolders &m)
{
    QStringList list{m.windows, m.site, m.data};
    if (!m.server.isEmpty())
        list << m.server;
    return list;
}

void makeFolder(const QString &folder, mode_t mode)
{
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), mode);
}

// The program's own first start on the machine: the settings folder and data folder are
// the machine's while it runs. A server site is made as the README says, by the program's
// command line with the server administrator's login, so that it has a database user of its
// own (the fixed user shared with other products has tests of its own).
void runFirstStart(const QString &kind, const MachineFolders &m)
{
    qputenv("KESTRUM_WINDOWS_DIR", m.windows.toUtf8());
    paths::setDataDir(m.data);
    if (kind == QLatin1String("firebird")) {
        const ServerLogin admin{qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_ADMIN_USER"),
                                qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_ADMIN_PASSWORD")};
        // The template's user chose automatic log-in at set-up, as the embedded site has it.
        QStringList command{QStringLiteral("Kestrum"), QStringLiteral("--setup-server-site"), firebirdHost() + QLatin1Char(':') + m.server,
                            QStringLiteral("--site"), m.site, QStringLiteral("--autologin")};
        command << (admin.isEmpty() ? QStringList{QStringLiteral("--shared-login")} : QStringList{QStringLiteral("--server-admin"), admin.user});
        QStringList errors;
        const int code = RunServerSiteCommand(
            command, [](const QString &) {}, [&errors](const QString &line) { errors << line; },
            [&admin](const QString &) { return admin.password; });
        if (code != 0)
            throw DbError(QStringLiteral("The server site could not be set up: ") + errors.join(QLatin1Char('\n')));
    } else {
        SetUpSite(m.site);
    }
}

// The login of a machine's server site, as its program reads it.
ServerLogin siteLogin(const MachineFolders &m)
{
    return CurrentServerLogin(SiteFolders::under(m.site).global);
}

dbtest::Target serverTarget(const QString &file, const ServerLogin &login)
{
    return {QStringLiteral("INTRBASE"),
            {QStringLiteral("Server Name=") + firebirdHost() + QLatin1Char(':') + file, QStringLiteral("User Name=") + login.user,
             QStringLiteral("PASSWORD=") + login.password}};
}

// The databases of a machine, by their path relative to the machine's folder: the embedded
// ones (folders holding the database file) and the server's files.
QStringList databasesOf(const QString &base)
{
    QStringList found;
    QDirIterator it(base, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".fdb")) || path == Database::standardDatabaseFile(QFileInfo(path).absolutePath()))
            found << QDir(base).relativeFilePath(path);
    }
    found.sort();
    return found;
}

std::unique_ptr<Database> connectTo(const QString &path, const ServerLogin &login)
{
    if (path.endsWith(QLatin1String(".fdb")))
        return dbtest::connect(serverTarget(path, login));
    return dbtest::connect({QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + QFileInfo(path).absolutePath()}});
}

// The text columns, as "database|table|column", whose rows name one of the folders.
QStringList columnsNaming(const QString &base, const QStringList &folders, const ServerLogin &login)
{
    QStringList found;
    for (const QString &database : databasesOf(base)) {
        auto db = connectTo(QDir(base).filePath(database), login);
        for (const QString &table : db->tableNames()) {
            QStringList textColumns;
            for (const columncatalog::ColumnInfo &c : columncatalog::columns(*db, table)) {
                if (c.type == ftString || c.type == ftMemo)
                    textColumns << c.name;
            }
            for (const QString &column : textColumns) {
                QStringList tests;
                QVariantMap params;
                for (int i = 0; i < folders.size(); ++i) {
                    tests << QStringLiteral("%1 like cast(:p%2 as varchar(1000))").arg(column).arg(i);
                    params.insert(QStringLiteral("p%1").arg(i), QLatin1Char('%') + folders[i] + QLatin1Char('%'));
                }
                if (db->scalar(QStringLiteral("select count(*) from %1 where %2").arg(table, tests.join(QStringLiteral(" or "))), params).toInt() > 0)
                    found << database + QLatin1Char('|') + table + QLatin1Char('|') + column;
            }
        }
    }
    return found;
}

QByteArray replaced(QByteArray text, const QStringList &from, const QStringList &to)
{
    for (int i = 0; i < from.size(); ++i)
        text.replace(from[i].toUtf8(), to[i].toUtf8());
    return text;
}

// Copies a folder's files; a text file naming a folder of the template names the copy's instead.
void copyTree(const QString &from, const QString &to, const QStringList &oldRoots, const QStringList &newRoots)
{
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(source));
        if (info.isDir()) {
            makeFolder(target, info.permissions() & QFileDevice::ExeOther ? 0777 : 0770);
            continue;
        }
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("Cannot read %1").arg(source));
        const QByteArray content = in.readAll();
        const bool text = !content.left(8192).contains('\0');
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(text ? replaced(content, oldRoots, newRoots) : content) < 0)
            throw DbError(QStringLiteral("Cannot write %1").arg(target));
        out.close();
        out.setPermissions(in.permissions());
    }
}

struct Template
{
    QString base;
    MachineFolders machine;
    QStringList columns; // "database|table|column" whose rows name a folder of the template
};

// The run's template of the kind, made when missing: one process makes it while the others
// of the run wait; a marker names it once whole (and, on Firebird, once the server has let
// go of its files).
Template firstStartTemplate(const QString &kind)
{
    const bool server = kind == QLatin1String("firebird");
    const QString folder = templates::runFolder(kind, server ? firebirdBase() : QDir::tempPath());
    const QString key = QStringLiteral("firststart-") + KESTRUM_UNITY_ID::loadedLibraries();
    const QString marker = QDir(folder).filePath(key + QStringLiteral(".ready"));
    const auto built = [&]() -> std::optional<Template> {
        const QString name = templates::readMarker(marker);
        if (name.isEmpty())
            return std::nullopt;
        const QString base = QDir(folder).filePath(name);
        QFile list(QDir(base).filePath(QStringLiteral("columns.txt")));
        QStringList columns;
        if (list.open(QIODevice::ReadOnly))
            columns = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return Template{base, machineUnder(base, kind), columns};
    };
    if (auto t = built())
        return *t;
    templates::FileLock building(QDir(folder).filePath(key + QStringLiteral(".lock")), true);
    if (auto t = built())
        return *t;

    const QString name = QStringLiteral("%1-%2-%3").arg(key).arg(::getpid()).arg(QRandomGenerator::global()->generate(), 0, 16);
    const QString base = QDir(folder).filePath(name);
    const MachineFolders m = machineUnder(base, kind);
    makeFolder(base, server ? 0755 : 0700);
    for (const QString &root : {m.windows, m.site, m.data})
        makeFolder(root, 0700);
    if (server)
        makeFolder(m.server, 01777); // the server writes its files there
    const QByteArray windows = qgetenv("KESTRUM_WINDOWS_DIR");
    const QString data = paths::dataDir();
    runFirstStart(kind, m);
    const ServerLogin login = server ? siteLogin(m) : ServerLogin{};
    // The case goes on with its own folders, not the template's.
    qputenv("KESTRUM_WINDOWS_DIR", windows);
    paths::setDataDir(data);
    // The program registers its libraries for the folder it runs from at every start.
    QFile::remove(QDir(m.windows).filePath(QStringLiteral("automation.ini")));
    if (server) {
        // As every test database: the server writes each page without waiting for the disk,
        // and opens each copy with a small page cache.
        for (const QString &file : QDir(m.server).entryList({QStringLiteral("*.fdb")}, QDir::Files)) {
            const QString path = QDir(m.server).filePath(file);
            templates::setTestDatabaseOptions(firebirdHost() + QLatin1Char(':') + path, login.user, login.password);
        }
    }
    const QStringList columns = columnsNaming(base, roots(m), login);
    testenv::writeFile(QDir(base).filePath(QStringLiteral("columns.txt")), columns.join(QLatin1Char('\n')).toUtf8());
    if (server) {
        for (const QString &file : QDir(m.server).entryList({QStringLiteral("*.fdb")}, QDir::Files)) {
            if (!templates::isClosed(QDir(m.server).filePath(file), 10000))
                throw DbError(QStringLiteral("The server keeps the template %1 open").arg(file));
        }
    }
    templates::writeMarker(marker, name);
    return {base, m, columns};
}

} } // namespace KESTRUM_UNITY_ID

void copyFirstStartSite(const QString &kind, const MachineFolders &to)
{
    namespace here = KESTRUM_UNITY_ID;
    if (!dbtest::templates::enabled()) {
        // Every case makes its own, as a user's first start does.
        const QByteArray windows = qgetenv("KESTRUM_WINDOWS_DIR");
        here::runFirstStart(kind, to);
        qputenv("KESTRUM_WINDOWS_DIR", windows);
        QFile::remove(QDir(to.windows).filePath(QStringLiteral("automation.ini")));
        return;
    }
    const here::Template t = here::firstStartTemplate(kind);
    // The first start declares every subsystem's tables in the process that runs it; a copy
    // leaves the process as that start would, whichever process built the template.
    RegisterSiteSchemas();
    // The copy's databases belong to the template's site user, whose login the copy keeps.
    const ServerLogin login = t.machine.server.isEmpty() ? ServerLogin{} : here::siteLogin(t.machine);
    const QStringList oldRoots = here::roots(t.machine);
    const QStringList newRoots = here::roots(to);
    here::copyTree(t.machine.windows, to.windows, oldRoots, newRoots);
    here::copyTree(t.machine.site, to.site, oldRoots, newRoots);
    here::copyTree(t.machine.data, to.data, oldRoots, newRoots);
    if (!t.machine.server.isEmpty()) {
        for (const QString &file : QDir(t.machine.server).entryList({QStringLiteral("*.fdb")}, QDir::Files)) {
            if (dbtest::templates::copyClosedFile(QDir(t.machine.server).filePath(file), QDir(to.server).filePath(file))
                != dbtest::templates::Copy::Done)
                throw DbError(QStringLiteral("Cannot copy the template database %1").arg(file));
        }
    }
    // The rows that name a folder of the template name the copy's.
    for (const QString &entry : t.columns) {
        const QStringList parts = entry.split(QLatin1Char('|'));
        const QString path = QDir(t.base).filePath(parts.value(0));
        // The database's path in the copy: under the copy's folder of the same role.
        QString copied;
        for (int i = 0; i < oldRoots.size(); ++i) {
            if (path.startsWith(oldRoots[i] + QLatin1Char('/')))
                copied = newRoots[i] + path.mid(oldRoots[i].size());
        }
        if (copied.isEmpty())
            continue;
        auto db = here::connectTo(copied, login);
        for (int i = 0; i < oldRoots.size(); ++i) {
            db->execute(QStringLiteral("update %1 set %2 = replace(%2, cast(:old as varchar(1000)), cast(:new as varchar(1000))) "
                                       "where %2 like cast(:pattern as varchar(1000))")
                            .arg(parts.value(1), parts.value(2)),
                        {{QStringLiteral("old"), oldRoots[i]}, {QStringLiteral("new"), newRoots[i]},
                         {QStringLiteral("pattern"), QLatin1Char('%') + oldRoots[i] + QLatin1Char('%')}});
        }
    }
    // The program folder the settings name is the one of the running program.
    for (const QString &file : {QStringLiteral("Reraru.Ini"), QStringLiteral("Zelquor.INI")}) {
        IniFile ini(QDir(to.windows).filePath(file));
        if (!ini.readString(QStringLiteral("PROGRAM"), QStringLiteral("PATH")).isEmpty())
            ini.writeString(QStringLiteral("PROGRAM"), QStringLiteral("PATH"), paths::withTrailingSeparator(paths::programDir()));
    }
}

FirstStartSite::FirstStartSite(const QString &kind)
    : m_kind(kind)
{
    m_machine.windows = testenv::newDir(QStringLiteral("win"));
    m_machine.site = testenv::newDir(QStringLiteral("site"));
    m_machine.data = testenv::newDir(QStringLiteral("data"));
    if (kind == QLatin1String("firebird")) {
        m_server = std::make_unique<ServerFolder>(QStringLiteral("firststart"));
        m_machine.server = m_server->path();
    }
    qputenv("KESTRUM_WINDOWS_DIR", m_machine.windows.toUtf8());
    qputenv("KESTRUM_SITE_DIR", m_machine.site.toUtf8());
    paths::setDataDir(m_machine.data);
    copyFirstStartSite(kind, m_machine);
}

FirstStartSite::~FirstStartSite()
{
    // The server's databases are dropped by their owner, the user of this machine's site.
    qputenv("KESTRUM_WINDOWS_DIR", m_machine.windows.toUtf8());
    m_server.reset();
    paths::setDataDir({});
}

ProgramDataModules::ProgramDataModules()
{
    m_global = std::make_unique<TdmGlobal>();
    m_employee = std::make_unique<TdmEmpCom>();
    m_employee->OpenEmployeeDatabase();
}

ProgramDataModules::~ProgramDataModules()
{
    m_employee.reset();
    m_global.reset();
}

void FirstStartSiteTest::SetUp()
{
    if (GetParam() == QLatin1String("firebird") && qEnvironmentVariableIsEmpty("KESTRUM_TEST_FIREBIRD"))
        GTEST_SKIP();
    dialogs = &ScriptedDialogService::installNew();
    site = std::make_unique<FirstStartSite>(GetParam());
    // The program's automatic log-in of the account that ran the first start.
    SaveCurrentUserName(GetWindowsUserName());
    modules = std::make_unique<ProgramDataModules>();
}

void FirstStartSiteTest::TearDown()
{
    modules.reset();
    site.reset();
}

QString FirstStartSiteTest::newListedEmployeeDatabase(const QString &name)
{
    RegisterDBBrowser();
    SetEmployeeDatabaseMaker({FillEmployeeDatabase, ServerSiteDatabaseLocation});
    dialogs->enqueue(name);
    dialogs->enqueue(name);
    if (GetDatabaseDriverType() == QLatin1String("STANDARD"))
        dialogs->enqueue(testenv::newDir(QStringLiteral("databases")));
    automation::createOleObject(QStringLiteral("Quenmar.DBBrowser"))->call(QStringLiteral("NewDB"));
    dialogs->clear();
    for (const DatabaseListEntry &entry : SharedDatabaseList()) {
        if (entry.name == name)
            return entry.location;
    }
    ADD_FAILURE() << "the database list has no " << name.toStdString();
    return {};
}

} // namespace testsupport
