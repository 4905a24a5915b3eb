#include "DbTestEnv.h"

#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace dbtest {

namespace {

QString envOr(const char *name, const QString &fallback)
{
    const QString v = qEnvironmentVariable(name).trimmed();
    return v.isEmpty() ? fallback : v;
}

// The Firebird databases this process created, dropped through the server at exit.
class KestrumFirebirdTestDatabases
{
public:
    ~KestrumFirebirdTestDatabases()
    {
        for (const QString &location : std::as_const(m_locations)) {
            try {
                Database::dropFirebirdDatabase(location, m_user, m_password);
            } catch (const DbError &) {
                // Still attached somewhere: the file stays for the server's owner to remove.
            }
        }
        if (!m_folder.isEmpty())
            QDir().rmdir(m_folder);
    }

    QString newLocation(const QString &host, const QString &user, const QString &password)
    {
        QMutexLocker lock(&m_mutex);
        if (m_folder.isEmpty()) {
            const QString base = envOr("KESTRUM_TEST_FIREBIRD_DIR", QDir::tempPath());
            // A new folder of its own: a folder named by the process id alone may be left over
            // (with its files) from an earlier process that had the same id.
            QDir().mkpath(base);
            QByteArray pattern = QFile::encodeName(QDir(base).filePath(QStringLiteral("kestrum-fb-XXXXXX")));
            if (!::mkdtemp(pattern.data()))
                throw DbError(QStringLiteral("Cannot create a folder for the test databases in %1").arg(base));
            m_folder = QFile::decodeName(pattern);
            // The server runs as its own user and must create files here.
            ::chmod(QFile::encodeName(m_folder).constData(), 01777);
        }
        m_user = user;
        m_password = password;
        const QString path = QDir(m_folder).filePath(QStringLiteral("db%1.fdb").arg(++m_counter));
        const QString location = host + QLatin1Char(':') + path;
        Database::createFirebirdDatabase(location, user, password);
        m_locations << location;
        return location;
    }

private:
    QMutex m_mutex;
    QString m_folder;
    QString m_user;
    QString m_password;
    QStringList m_locations;
    int m_counter = 0;
};

KestrumFirebirdTestDatabases &firebirdDatabases()
{
    static KestrumFirebirdTestDatabases databases;
    return databases;
}

} // namespace

QStringList kinds()
{
    QStringList result{QStringLiteral("sqlite")};
    if (!qEnvironmentVariable("KESTRUM_TEST_FIREBIRD").trimmed().isEmpty())
        result << QStringLiteral("firebird");
    return result;
}

std::vector<QString> kindVector()
{
    const QStringList k = kinds();
    return std::vector<QString>(k.begin(), k.end());
}

Target newTarget(const QString &kind)
{
    if (kind == QLatin1String("sqlite"))
        return {QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + testenv::newDir(QStringLiteral("db"))}};
    if (kind == QLatin1String("firebird")) {
        const QString host = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD").trimmed();
        if (host.isEmpty())
            throw std::logic_error("no Firebird server: KESTRUM_TEST_FIREBIRD is not set");
        const QString user = envOr("KESTRUM_TEST_FIREBIRD_USER", QStringLiteral("quivren"));
        const QString password = envOr("KESTRUM_TEST_FIREBIRD_PASSWORD", QStringLiteral("pomtalk"));
        const QString location = firebirdDatabases().newLocation(host, user, password);
        return {QStringLiteral("INTRBASE"),
                {QStringLiteral("Server Name=") + location, QStringLiteral("User Name=") + user,
                 QStringLiteral("PASSWORD=") + password}};
    }
    throw std::invalid_argument("unknown database kind: " + kind.toStdString());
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

} // namespace dbtest
