#include "DbTestEnv.h"

#include "DbTemplates.h"
#include "TestEnv.h"
#include "UnityId.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace dbtest {

namespace { namespace KESTRUM_UNITY_ID {

constexpr int kCloseWaitMs = 30000;
// How long the process waits at exit, in all, for the server to close its databases.
constexpr int kExitWaitMs = 2000;

QString envOr(const char *name, const QString &fallback)
{
    const QString v = qEnvironmentVariable(name).trimmed();
    return v.isEmpty() ? fallback : v;
}

QString paramOf(const Target &target, const QString &name)
{
    for (const QString &line : target.params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

// What the fixtures did before templates: the tables made on the database itself.
void createMissing(const Target &target, const QStringList &aliases, const Schema &schema)
{
    auto db = connect(target);
    for (const QString &alias : aliases)
        createMissingTables(*db, alias, schema);
}

bool isLoopback(const QString &host)
{
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1")
        || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

// SQLite templates: <run folder>/<key>/kestrum.db. Built in a folder of their own and renamed
// into place, so that a process sees a template whole or not at all.
QString sqliteTemplate(const QStringList &aliases, const Schema &schema)
{
    if (!templates::enabled())
        return {};
    const QString folder = templates::runFolder(QStringLiteral("sqlite"), QDir::tempPath());
    const QString dir = QDir(folder).filePath(templates::key(QStringLiteral("sqlite"), {}, aliases, schema));
    const QString file = QDir(dir).filePath(QStringLiteral("kestrum.db"));
    if (QFileInfo::exists(file))
        return file;
    const QString build = dir + QStringLiteral(".build-%1-%2").arg(::getpid()).arg(QRandomGenerator::global()->generate(), 0, 16);
    Database::createStandardDatabase(build);
    createMissing({QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + build}}, aliases, schema);
    // Closing the last connection folded the write-ahead log into the file and removed it.
    const bool whole = QFileInfo::exists(QDir(build).filePath(QStringLiteral("kestrum.db")))
        && !QFileInfo::exists(QDir(build).filePath(QStringLiteral("kestrum.db-wal")));
    if (!whole || ::rename(QFile::encodeName(build).constData(), QFile::encodeName(dir).constData()) != 0)
        QDir(build).removeRecursively(); // another process was first, or the template is not usable
    return QFileInfo::exists(file) ? file : QString();
}

// A SQLite folder whose database is still as createStandardDatabase left it (an empty file
// nobody has opened), or that holds none yet, gets a copy of the template.
bool fillSqliteFolder(const QString &folder, const QStringList &aliases, const Schema &schema)
{
    const QString file = Database::standardDatabaseFile(folder);
    const QFileInfo existing(file);
    if ((existing.exists() && existing.size() > 0) || QFileInfo::exists(file + QStringLiteral("-wal")))
        return false;
    const QString source = sqliteTemplate(aliases, schema);
    if (source.isEmpty())
        return false;
    Database::createStandardDatabase(folder);
    // Copied beside it and renamed over it, so the file keeps the database's mode.
    const QString copy = file + QStringLiteral(".template");
    QFile::remove(copy);
    if (!QFile::copy(source, copy))
        return false;
    QFile(copy).setPermissions(QFile(file).permissions());
    return ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()) == 0;
}

// The Firebird databases of this process: copies of the run's templates where the server's
// files can be reached from here (a server on this machine, this process root or in the
// server's group), else created through the server. Dropped when the process ends.
class KestrumFirebirdTestDatabases
{
public:
    KestrumFirebirdTestDatabases()
        : m_host(qEnvironmentVariable("KESTRUM_TEST_FIREBIRD").trimmed())
        , m_user(envOr("KESTRUM_TEST_FIREBIRD_USER", QStringLiteral("quivren")))
        , m_password(envOr("KESTRUM_TEST_FIREBIRD_PASSWORD", QStringLiteral("pomtalk")))
        , m_base(envOr("KESTRUM_TEST_FIREBIRD_DIR", QDir::tempPath()))
        , m_local(isLoopback(m_host))
        , m_useTemplates(m_local && templates::enabled())
    {
    }

    ~KestrumFirebirdTestDatabases()
    {
        // The server may take a moment after the last detach to close a file.
        QElapsedTimer exiting;
        exiting.start();
        for (const QString &location : std::as_const(m_locations)) {
            const QString path = pathOf(location);
            if (m_local && QFileInfo::exists(path)
                && templates::isClosed(path, int(qMax<qint64>(0, kExitWaitMs - exiting.elapsed())))
                && templates::removeClosedFile(path))
                continue;
            try {
                Database::dropFirebirdDatabase(location, m_user, m_password);
            } catch (const DbError &) {
                // Still attached somewhere: the file stays for the server's owner to remove.
            }
        }
        if (!m_folder.isEmpty())
            QDir().rmdir(m_folder);
    }

    Target target(const QString &location) const
    {
        return {QStringLiteral("INTRBASE"),
                {QStringLiteral("Server Name=") + location, QStringLiteral("User Name=") + m_user,
                 QStringLiteral("PASSWORD=") + m_password}};
    }

    Target newTarget(const QStringList &aliases, const Schema &schema)
    {
        QMutexLocker lock(&m_mutex);
        const QString source = templateFile(aliases, schema);
        const QString path = newPath();
        const QString location = locationOf(path);
        if (!source.isEmpty()) {
            if (templates::copyClosedFile(source, path) == templates::Copy::Done) {
                m_locations << location;
                if (aliases.isEmpty())
                    m_fresh.insert(location, templates::Stamp::of(path));
                return target(location);
            }
            m_useTemplates = false;
        }
        templates::createFirebirdDatabase(location, m_user, m_password);
        m_locations << location;
        if (!aliases.isEmpty())
            createMissing(target(location), aliases, schema);
        return target(location);
    }

    // Replaces a database that is still the empty copy newTarget made (nothing has written to
    // it, and nobody has it open) with a copy of the template for the tables.
    bool replaceWithTemplate(const QString &location, const QStringList &aliases, const Schema &schema)
    {
        QMutexLocker lock(&m_mutex);
        const auto fresh = m_fresh.constFind(location);
        if (fresh == m_fresh.constEnd())
            return false;
        const QString path = pathOf(location);
        const bool untouched = templates::Stamp::of(path) == *fresh;
        m_fresh.erase(fresh);
        if (!untouched)
            return false;
        const QString source = templateFile(aliases, schema);
        if (source.isEmpty())
            return false;
        const QString replacement = path + QStringLiteral(".new");
        if (templates::copyClosedFile(source, replacement) != templates::Copy::Done) {
            m_useTemplates = false;
            return false;
        }
        if (templates::replaceClosedFile(replacement, path))
            return true;
        templates::removeClosedFile(replacement);
        return false;
    }

private:
    QString locationOf(const QString &path) const { return m_host + QLatin1Char(':') + path; }
    QString pathOf(const QString &location) const { return location.mid(m_host.size() + 1); }

    QString newPath()
    {
        if (m_folder.isEmpty()) {
            // A new folder of its own: a folder named by the process id alone may be left over
            // (with its files) from an earlier process that had the same id. With templates
            // it lies in the run's folder, so that what a process could not drop goes with
            // the run.
            const QString parent = m_useTemplates ? templates::runFolder(QStringLiteral("firebird"), m_base) : m_base;
            QDir().mkpath(parent);
            QByteArray pattern = QFile::encodeName(QDir(parent).filePath(QStringLiteral("kestrum-fb-XXXXXX")));
            if (!::mkdtemp(pattern.data()))
                throw DbError(QStringLiteral("Cannot create a folder for the test databases in %1").arg(parent));
            m_folder = QFile::decodeName(pattern);
            // The server runs as its own user and must create files here.
            ::chmod(QFile::encodeName(m_folder).constData(), 01777);
        }
        return QDir(m_folder).filePath(QStringLiteral("db%1.fdb").arg(++m_counter));
    }

    // The run's template for the tables (built when missing), "" when templates cannot be
    // used here. A template is built by one process while the others wait, under a file
    // name of its own (a build that died leaves only a file nobody names); the marker file
    // names the template once the server has let go of it.
    QString templateFile(const QStringList &aliases, const Schema &schema)
    {
        if (!m_useTemplates)
            return {};
        const QString folder = templates::runFolder(QStringLiteral("firebird"), m_base);
        const QString key = templates::key(QStringLiteral("firebird"), m_host + QLatin1Char('|') + m_user, aliases, schema);
        const QString marker = QDir(folder).filePath(key + QStringLiteral(".ready"));
        const auto built = [&] {
            const QString name = templates::readMarker(marker);
            return name.isEmpty() ? QString() : QDir(folder).filePath(name);
        };
        QString file = built();
        if (!file.isEmpty())
            return file;
        templates::FileLock building(QDir(folder).filePath(key + QStringLiteral(".lock")), true);
        file = built();
        if (!file.isEmpty())
            return file;
        file = QDir(folder).filePath(
            QStringLiteral("%1-%2-%3.fdb").arg(key).arg(::getpid()).arg(QRandomGenerator::global()->generate(), 0, 16));
        if (aliases.isEmpty()) {
            templates::createFirebirdDatabase(locationOf(file), m_user, m_password);
            if (!templates::canRead(file)) {
                // The server's files are not this process's to copy: no templates here.
                Database::dropFirebirdDatabase(locationOf(file), m_user, m_password);
                m_useTemplates = false;
                return {};
            }
        } else {
            const QString empty = templateFile({}, schema);
            if (empty.isEmpty())
                return {};
            if (templates::copyClosedFile(empty, file) != templates::Copy::Done) {
                m_useTemplates = false;
                return {};
            }
            createMissing(target(locationOf(file)), aliases, schema);
        }
        if (!templates::isClosed(file, kCloseWaitMs))
            throw DbError(QStringLiteral("The server keeps the template %1 open").arg(file));
        templates::writeMarker(marker, QFileInfo(file).fileName());
        return file;
    }

    const QString m_host;
    const QString m_user;
    const QString m_password;
    const QString m_base;
    // The server's files are this machine's files.
    const bool m_local;
    bool m_useTemplates;
    QMutex m_mutex;
    QString m_folder;
    QStringList m_locations;
    // Empty copies nothing has written to yet, with their stamp when copied.
    QHash<QString, templates::Stamp> m_fresh;
    int m_counter = 0;
};

KestrumFirebirdTestDatabases &firebirdDatabases()
{
    static KestrumFirebirdTestDatabases databases;
    return databases;
}

QString firebirdHost()
{
    return qEnvironmentVariable("KESTRUM_TEST_FIREBIRD").trimmed();
}

} } // namespace KESTRUM_UNITY_ID

QStringList kinds()
{
    QStringList result{QStringLiteral("sqlite")};
    if (!KESTRUM_UNITY_ID::firebirdHost().isEmpty())
        result << QStringLiteral("firebird");
    return result;
}

std::vector<QString> kindVector()
{
    const QStringList k = kinds();
    return std::vector<QString>(k.begin(), k.end());
}

Target newTarget(const QString &kind, const QStringList &aliases, const Schema &schema)
{
    if (kind == QLatin1String("sqlite")) {
        const QString folder = testenv::newDir(QStringLiteral("db"));
        const Target target{QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + folder}};
        Database::createStandardDatabase(folder);
        if (!aliases.isEmpty() && !KESTRUM_UNITY_ID::fillSqliteFolder(folder, aliases, schema))
            KESTRUM_UNITY_ID::createMissing(target, aliases, schema);
        return target;
    }
    if (kind == QLatin1String("firebird")) {
        if (KESTRUM_UNITY_ID::firebirdHost().isEmpty())
            throw std::logic_error("no Firebird server: KESTRUM_TEST_FIREBIRD is not set");
        return KESTRUM_UNITY_ID::firebirdDatabases().newTarget(aliases, schema);
    }
    throw std::invalid_argument("unknown database kind: " + kind.toStdString());
}

Target newTarget(const QString &kind)
{
    return newTarget(kind, {});
}

std::unique_ptr<Database> connect(const Target &target, const QString &alias)
{
    auto db = std::make_unique<Database>();
    db->setDatabaseName(alias);
    db->setDriverName(target.driver);
    db->setParams(target.params);
    db->open();
    return db;
}

std::unique_ptr<Database> newDatabase(const QString &kind)
{
    return connect(newTarget(kind));
}

std::unique_ptr<Database> newDatabase(const QString &kind, const QStringList &aliases, const Schema &schema)
{
    return connect(newTarget(kind, aliases, schema));
}

void createTables(const Target &target, const QStringList &aliases, const Schema &schema)
{
    if (target.driver.compare(QLatin1String("STANDARD"), Qt::CaseInsensitive) == 0) {
        const QString folder = KESTRUM_UNITY_ID::paramOf(target, QStringLiteral("PATH"));
        if (!folder.isEmpty() && KESTRUM_UNITY_ID::fillSqliteFolder(folder, aliases, schema))
            return;
    } else if (!KESTRUM_UNITY_ID::firebirdHost().isEmpty()) {
        const QString location = KESTRUM_UNITY_ID::paramOf(target, QStringLiteral("Server Name"));
        if (KESTRUM_UNITY_ID::firebirdDatabases().replaceWithTemplate(location, aliases, schema))
            return;
    }
    KESTRUM_UNITY_ID::createMissing(target, aliases, schema);
}

QByteArray writeOtherProgramFile(const QString &file, const QString &createStatement)
{
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
    testenv::writeFile(file, QByteArray());
    if (!createStatement.isEmpty()) {
        const QString name = QStringLiteral("other-program");
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            other.setDatabaseName(file);
            if (!other.open() || !QSqlQuery(other).exec(createStatement))
                throw std::runtime_error("cannot make another program's database file");
            other.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    return testenv::readFile(file);
}

} // namespace dbtest
