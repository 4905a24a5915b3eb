#include "Database.h"

#include "ColumnCatalog.h"
#include "IniFile.h"
#include "Paths.h"
#include "SqlDialect.h"
#include "SqlDialectFirebird.h"
#include "SqlText.h"
#include "UnityId.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QUrl>
#include <QUuid>
#include <QVarLengthArray>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

DbError::DbError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

DbError::DbError(const QString &message, const QString &nativeCode, bool lockConflict)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_nativeCode(nativeCode)
    , m_lockConflict(lockConflict)
{
}

DbError::DbError(const QString &message, const QString &nativeCode, bool lockConflict, bool connectionLost)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_nativeCode(nativeCode)
    , m_lockConflict(lockConflict)
    , m_connectionLost(connectionLost)
{
}

DbError DbError::recordChanged()
{
    DbError error(QStringLiteral("The record has been changed or deleted by another user since you opened it. Your changes "
                                 "have not been saved; close and reopen the record to see the other change."));
    error.m_recordChanged = true;
    return error;
}

DbError DbError::openDatabaseFile(const QString &path)
{
    return DbError(QStringLiteral("The file %1 is a database that the program has open, not a picture or document. "
                                  "Please choose another file.")
                       .arg(QDir::toNativeSeparators(path)));
}

int ResultSet::columnIndex(const QString &name) const
{
    // Looked up for every cell a caller reads by name: the record's own search compares the
    // names in place, where fieldName(i) copies a field for each column passed.
    if (name.contains(QLatin1Char('.'))) {
        for (int i = 0; i < record.count(); ++i) {
            if (record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
    return int(record.indexOf(name));
}

QVariant ResultSet::value(int row, const QString &column) const
{
    const int c = columnIndex(column);
    if (row < 0 || row >= rows.size() || c < 0)
        return {};
    return rows.at(row).value(c);
}

namespace { namespace KESTRUM_UNITY_ID {

const QString kStandard = QStringLiteral("STANDARD");
const QString kMssql = QStringLiteral("MSSQL");
const QString kSqliteFile = QStringLiteral("kestrum.db");
constexpr int kDefaultLockTimeoutMs = 10000;

Database::ServerLoginHook &serverLoginHook()
{
    static Database::ServerLoginHook hook;
    return hook;
}

QString paramIn(const QStringList &params, const QString &name)
{
    for (const QString &line : params) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

// "server - database"; without the separator the whole text is the database.
void splitServerLocation(const QString &location, QString &server, QString &database)
{
    const int sep = location.indexOf(QLatin1String(" - "));
    if (sep < 0) {
        server.clear();
        database = location;
    } else {
        server = location.left(sep);
        database = location.mid(sep + 3);
    }
}

bool isDdl(const QString &sql)
{
    const QString head = sql.trimmed().left(6).toUpper();
    return head.startsWith(QLatin1String("CREATE")) || head.startsWith(QLatin1String("ALTER"))
        || head.startsWith(QLatin1String("DROP"));
}

bool isTimestampDeclType(const QString &declared)
{
    const QString t = declared.toUpper();
    return t.contains(QLatin1String("TIMESTAMP")) || t.contains(QLatin1String("DATE"))
        || t == QLatin1String("TIME");
}

// Schema changes made through the connections of this program, counted by database
// location: a catalogue read before a change is read again (Database::CatalogueScope).
QMutex generationLock;
QHash<QString, quint64> generations;

quint64 schemaGeneration(const QString &location)
{
    QMutexLocker lock(&generationLock);
    return generations.value(location);
}

quint64 schemaChangeCount = 0; // guarded by generationLock

void schemaChanged(const QString &location)
{
    QMutexLocker lock(&generationLock);
    ++generations[location];
}

// Connections opened, by location.
QHash<QString, int> openedConnections; // guarded by generationLock

void connectionOpened(const QString &location)
{
    QMutexLocker lock(&generationLock);
    ++openedConnections[location];
}

// The catalogue readings that open scopes hold, by database location, with the schema
// generation each was read at: a second connection to the same database (two aliases of one
// server database) answers from the reading of the first while that is still held, instead
// of reading the whole catalogue again.
struct HeldCatalogue
{
    std::weak_ptr<const SqlDialect::CatalogueSnapshot> snapshot;
    quint64 generation = 0;
};
QHash<QString, HeldCatalogue> heldCatalogues; // guarded by generationLock

std::shared_ptr<const SqlDialect::CatalogueSnapshot> heldCatalogue(const QString &location, quint64 generation)
{
    QMutexLocker lock(&generationLock);
    const auto held = heldCatalogues.constFind(location);
    if (held == heldCatalogues.constEnd() || held->generation != generation)
        return {};
    return held->snapshot.lock();
}

void holdCatalogue(const QString &location, quint64 generation, const std::shared_ptr<const SqlDialect::CatalogueSnapshot> &snapshot)
{
    QMutexLocker lock(&generationLock);
    heldCatalogues.insert(location, {snapshot, generation});
}

QDateTime parseStoredDateTime(const QString &text)
{
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            dt = QDateTime(date, QTime(0, 0));
    }
    return dt;
}

// How many statement texts and result layouts a connection keeps; past that it starts again.
constexpr size_t kKeptStatements = 400;
constexpr qsizetype kKeptLayouts = 400;

} } // namespace KESTRUM_UNITY_ID

struct Database::Private
{
    QString alias;
    QString driver = KESTRUM_UNITY_ID::kStandard;
    QStringList params;
    bool loginPrompt = false;
    TransIsolation isolation = TransIsolation::DirtyRead;
    bool exclusive = false;
    QString connectionName = QStringLiteral("kestrum-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase db;
    bool inTransaction = false;
    bool rollbackOnly = false; // a joined unit of the open transaction failed
    // The connection to the server broke: the next use opens a new one. A transaction that
    // was open then is lost with it; it ends by rollback before the connection is used again.
    bool broken = false;
    bool transactionLost = false;
    // A statement of the open transaction has reached the connection (the transaction may
    // have written): a broken connection then ends the transaction instead of starting it
    // again on a new connection.
    bool transactionUsed = false;
    int statementDepth = 0; // statement paths running (see runAgainOnNewConnection)
    int lockTimeout = KESTRUM_UNITY_ID::kDefaultLockTimeoutMs;
    std::function<void(Database &)> firstOpenWork; // see setFirstOpenWork
    bool fileChecked = false;  // see setFileCheckedBeforeWriting
    QString acceptedLocation;  // the location acceptFile() last accepted
    bool lookOnly = false;     // the open connection reads a file not yet accepted, as it lies
    bool looking = false;      // openToCheck() is opening the connection

    // Resolved from the parameters or the alias.
    std::unique_ptr<SqlDialect> dialect = SqlDialect::create(SqlDialect::Kind::Sqlite);
    QString location;
    QString shownLocation; // the location as messages name it (no password)
    QString user;
    QString password;

    // Per-table column facts used to turn raw values into plain ones (cleared after DDL).
    QHash<QString, QSet<QString>> textBlobColumns; // Firebird, upper-case names
    QHash<QString, QSet<QString>> timestampColumns; // SQLite, upper-case names

    // The whole catalogue while a CatalogueScope is open, read when first asked.
    int catalogueScopes = 0;
    std::shared_ptr<const SqlDialect::CatalogueSnapshot> catalogue;
    quint64 catalogueGeneration = 0; // the location's schema generation it was read at
    bool catalogueUnreadable = false; // the driver reads its catalogue table by table
    // A catalogue with a schema version is kept after its scope, and taken again by the next
    // scope when the database's version is still the one it was read at.
    bool catalogueChecked = false;
    bool ddlInTransaction = false;    // the open transaction changed the schema
    quint64 catalogueSerial = 0;      // counts the catalogue readings this connection took

    // Statements kept prepared (takePrepared), by their text; one with "*" with the schema
    // version it was kept at.
    struct KeptStatement
    {
        std::unique_ptr<QSqlQuery> query;
        qint64 version = -1;
    };
    std::unordered_map<QString, KeptStatement> kept;
    // Result layouts (keepResultLayout) by statement text, with the schema mark they hold for.
    QHash<QString, std::pair<qint64, std::shared_ptr<const ResultLayout>>> layouts;
    // SQLite's schema version as read inside the open transaction: while this connection holds
    // its write transaction no other connection can change the schema.
    qint64 transactionVersion = -1;

    void clearCaches()
    {
        textBlobColumns.clear();
        timestampColumns.clear();
        catalogue.reset();
        catalogueUnreadable = false;
        kept.clear();
        layouts.clear();
        transactionVersion = -1;
    }

    // A mark that stays the same while the tables and columns this connection sees stay the
    // same; -1 where that cannot be told. SQLite: its schema version (read once per transaction,
    // at every question outside one). A server: the open CatalogueScope's reading, which
    // answers every question about the schema while the scope lasts.
    qint64 schemaMark()
    {
        if (!connected())
            return -1;
        if (dialect->kind() == SqlDialect::Kind::Sqlite) {
            if (inTransaction && transactionVersion >= 0)
                return transactionVersion;
            const qint64 version = dialect->catalogueVersion(db);
            if (inTransaction)
                transactionVersion = version;
            return version;
        }
        if (catalogueScopes == 0 || !scopedCatalogue())
            return -1;
        return qint64(catalogueSerial);
    }

    // A schema change of this connection: every connection of the program to the same
    // database reads its catalogue again, now and, for a change inside a transaction, once
    // the transaction has ended (before, other connections do not see it).
    void schemaChanged()
    {
        clearCaches();
        KESTRUM_UNITY_ID::schemaChanged(location);
        if (inTransaction)
            ddlInTransaction = true;
    }

    void transactionEnded()
    {
        transactionVersion = -1;
        if (ddlInTransaction) {
            ddlInTransaction = false;
            schemaChanged();
        }
    }

    const SqlDialect::CatalogueSnapshot *scopedCatalogue()
    {
        if (catalogueScopes == 0 || catalogueUnreadable)
            return nullptr;
        const quint64 generation = KESTRUM_UNITY_ID::schemaGeneration(location);
        if (catalogue && catalogueGeneration == generation) {
            if (catalogueChecked)
                return catalogue.get();
            if (catalogue->version >= 0 && dialect->catalogueVersion(db) == catalogue->version) {
                catalogueChecked = true;
                return catalogue.get();
            }
        }
        // Inside a transaction the catalogue may show its own uncommitted changes: such a
        // reading is neither shared nor replaced by another's. A reading kept after its scope
        // (one with a schema version) is shared only while the database still has that version.
        const QString key = QString::number(int(dialect->kind())) + QLatin1Char('|') + location;
        auto held = inTransaction ? nullptr : KESTRUM_UNITY_ID::heldCatalogue(key, generation);
        if (held && (held->version < 0 || dialect->catalogueVersion(db) == held->version)) {
            catalogue = std::move(held);
            ++catalogueSerial;
            catalogueGeneration = generation;
            catalogueChecked = true;
            return catalogue.get();
        }
        auto read = std::make_shared<SqlDialect::CatalogueSnapshot>();
        if (!dialect->readCatalogue(db, *read)) {
            catalogueUnreadable = true;
            catalogue.reset();
            return nullptr;
        }
        catalogue = std::move(read);
        ++catalogueSerial;
        catalogueGeneration = generation;
        catalogueChecked = true;
        if (!inTransaction)
            KESTRUM_UNITY_ID::holdCatalogue(key, generation, catalogue);
        return catalogue.get();
    }

    QString qtDriver() const
    {
        switch (dialect->kind()) {
        case SqlDialect::Kind::Sqlite:
            return QStringLiteral("QSQLITE");
        case SqlDialect::Kind::Firebird:
            return QStringLiteral("QIBASE");
        case SqlDialect::Kind::Odbc:
            return QStringLiteral("QODBC");
        }
        return {};
    }

    void resolve()
    {
        QString type = driver.trimmed().toUpper();
        QStringList list = params;
        const bool standard = type.isEmpty() || type == KESTRUM_UNITY_ID::kStandard;
        if (list.isEmpty() || (standard && KESTRUM_UNITY_ID::paramIn(list, QStringLiteral("PATH")).trimmed().isEmpty())) {
            if (alias.trimmed().isEmpty())
                throw DbError(QStringLiteral("No database alias and no connection parameters are given"));
            IniFile ini(QStringLiteral("aliases.ini"));
            if (!ini.sectionExists(alias))
                throw DbError(QStringLiteral("Unknown database: %1").arg(alias));
            type = ini.readString(alias, QStringLiteral("Type"), KESTRUM_UNITY_ID::kStandard).trimmed().toUpper();
            const QString path = ini.readString(alias, QStringLiteral("Path"));
            const QString aliasUser = ini.readString(alias, QStringLiteral("User Name"));
            const QString aliasPassword = ini.readString(alias, QStringLiteral("Password"));
            if (type.isEmpty() || type == KESTRUM_UNITY_ID::kStandard) {
                list = {QStringLiteral("PATH=") + path};
            } else if (type == KESTRUM_UNITY_ID::kMssql) {
                QString server, database;
                KESTRUM_UNITY_ID::splitServerLocation(path, server, database);
                list = {QStringLiteral("Server Name=") + server, QStringLiteral("Database Name=") + database,
                        QStringLiteral("User Name=") + aliasUser, QStringLiteral("PASSWORD=") + aliasPassword};
            } else {
                list = {QStringLiteral("Server Name=") + path, QStringLiteral("User Name=") + aliasUser,
                        QStringLiteral("PASSWORD=") + aliasPassword};
            }
        }

        SqlDialect::Kind kind;
        if (type.isEmpty() || type == KESTRUM_UNITY_ID::kStandard) {
            kind = SqlDialect::Kind::Sqlite;
            const QString folder = paths::normalise(KESTRUM_UNITY_ID::paramIn(list, QStringLiteral("PATH")).trimmed());
            // A missing folder setting reads as the root folder (a bare backslash on the original): never
            // create a database there.
            if (folder.isEmpty() || QDir::cleanPath(folder) == QStringLiteral("/"))
                throw DbError(QStringLiteral("No folder is given for database %1").arg(alias));
            location = QDir::cleanPath(QDir(folder).absoluteFilePath(KESTRUM_UNITY_ID::kSqliteFile));
            shownLocation = location;
            user.clear();
            password.clear();
        } else if (type == KESTRUM_UNITY_ID::kMssql) {
            kind = SqlDialect::Kind::Odbc;
            user = KESTRUM_UNITY_ID::paramIn(list, QStringLiteral("User Name"));
            password = KESTRUM_UNITY_ID::paramIn(list, QStringLiteral("PASSWORD"));
            location = odbcConnectionString(KESTRUM_UNITY_ID::paramIn(list, QStringLiteral("Server Name")),
                                            KESTRUM_UNITY_ID::paramIn(list, QStringLiteral("Database Name")), user, password);
            shownLocation = KESTRUM_UNITY_ID::paramIn(list, QStringLiteral("Server Name")) + QStringLiteral(" - ")
                            + KESTRUM_UNITY_ID::paramIn(list, QStringLiteral("Database Name"));
        } else {
            kind = SqlDialect::Kind::Firebird;
            location = KESTRUM_UNITY_ID::paramIn(list, QStringLiteral("Server Name")).trimmed();
            shownLocation = location;
            user = KESTRUM_UNITY_ID::paramIn(list, QStringLiteral("User Name"));
            password = KESTRUM_UNITY_ID::paramIn(list, QStringLiteral("PASSWORD"));
            if (location.isEmpty())
                throw DbError(QStringLiteral("No server name is given for database %1").arg(alias));
            if (const Database::ServerLoginHook &hook = KESTRUM_UNITY_ID::serverLoginHook())
                hook(location, user, password);
        }
        if (dialect->kind() != kind)
            dialect = SqlDialect::create(kind);
    }

    bool connected() const { return db.isValid() && db.isOpen() && !broken; }

    // Gives up a broken connection: its statements and any transaction die with it, and the
    // next connection gets a name of its own, so that statements prepared on this one are
    // prepared again (prepared statements are kept by connection name).
    void dropConnection()
    {
        kept.clear();
        if (db.isValid() && db.isOpen())
            db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        connectionName = QStringLiteral("kestrum-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        broken = false;
        clearCaches();
    }

    // A statement or transaction call failed: a lost connection marks the connection broken
    // (and the open transaction lost).
    void noteFailure(const DbError &e)
    {
        if (!e.isConnectionLost())
            return;
        broken = true;
        if (inTransaction)
            transactionLost = true;
    }

    // Runs a call of the dialect on the connection, noting a lost connection.
    template <typename F>
    auto guarded(F call) -> decltype(call())
    {
        try {
            return call();
        } catch (const DbError &e) {
            noteFailure(e);
            throw;
        }
    }

    DbError transactionLostError() const
    {
        return DbError(QStringLiteral("The connection to the database server %1 was lost during this change, and the "
                                      "change with it: nothing of it was stored. What you entered is still on the "
                                      "screen; save it again once the server can be reached.")
                           .arg(shownLocation),
                       QString(), false, true);
    }

    // Resolves when not connected, keeping the last resolution when that fails.
    void resolveQuietly()
    {
        if (connected())
            return;
        try {
            resolve();
        } catch (const DbError &) {
            // Reported by open(); until then the last resolution stands.
        }
    }
};

Database::Database(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
}

Database::~Database()
{
    close();
    d->db = QSqlDatabase();
    QSqlDatabase::removeDatabase(d->connectionName);
}

void Database::setDatabaseName(const QString &alias) { d->alias = alias; }
QString Database::databaseName() const { return d->alias; }
void Database::setDriverName(const QString &driver) { d->driver = driver; }
QString Database::driverName() const { return d->driver; }
QStringList &Database::params() { return d->params; }
void Database::setParams(const QStringList &params) { d->params = params; }
QString Database::param(const QString &name) const { return KESTRUM_UNITY_ID::paramIn(d->params, name); }
// No log-in prompt exists here: user and password always come from the parameters.
void Database::setLoginPrompt(bool on) { d->loginPrompt = on; }
void Database::setTransIsolation(TransIsolation isolation) { d->isolation = isolation; }
Database::TransIsolation Database::transIsolation() const { return d->isolation; }
// Exclusive use has no counterpart on SQLite or Firebird; the request is kept and ignored.
void Database::setExclusive(bool on) { d->exclusive = on; }

void Database::resolve() { d->resolve(); }

void Database::open()
{
    if (connected())
        return;
    d->kept.clear();
    if (d->transactionLost)
        throw d->transactionLostError();
    if (d->broken)
        d->dropConnection();
    resolve();
    const QString qtDriver = d->qtDriver();
    if (d->db.isValid() && d->db.driverName() != qtDriver) {
        d->db = QSqlDatabase();
        QSqlDatabase::removeDatabase(d->connectionName);
    }
    if (!d->db.isValid())
        d->db = QSqlDatabase::addDatabase(qtDriver, d->connectionName);
    if (!d->db.isValid() || !d->db.driver())
        throw DbError(QStringLiteral("The database driver %1 is not available").arg(qtDriver));

    d->lookOnly = false;
    switch (d->dialect->kind()) {
    case SqlDialect::Kind::Sqlite: {
        // SQLite would make a missing file: only createStandardDatabase makes databases.
        const QString folder = QFileInfo(d->location).absolutePath();
        if (!QFileInfo(folder).isDir())
            throw openError(QStringLiteral("the folder %1 does not exist").arg(folder));
        if (!QFileInfo(d->location).isFile())
            throw openError(QString::fromLocal8Bit(std::strerror(ENOENT)));
        // A file not yet known to be ours is read as it lies: immutable, so that SQLite makes
        // no -wal or -shm file beside it and takes no lock in it. Only while it has no -wal
        // file: then every change is in the file itself (another copy using it keeps one).
        d->lookOnly = d->looking && d->fileChecked && d->acceptedLocation != d->location
                      && !QFileInfo::exists(d->location + QStringLiteral("-wal"));
        if (d->lookOnly) {
            QUrl file = QUrl::fromLocalFile(d->location);
            file.setQuery(QStringLiteral("immutable=1"));
            d->db.setDatabaseName(file.toString(QUrl::FullyEncoded));
            d->db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
        } else {
            d->db.setDatabaseName(d->location);
            d->db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(d->lockTimeout));
        }
        break;
    }
    case SqlDialect::Kind::Firebird:
        d->db.setDatabaseName(d->location);
        d->db.setUserName(d->user);
        d->db.setPassword(d->password);
        break;
    case SqlDialect::Kind::Odbc:
        d->db.setDatabaseName(d->location);
        break;
    }
    if (!d->db.open()) {
        const DbError e = d->dialect->errorFrom(d->db.lastError());
        // The server's own text tells the administrator to set up a login: say whose log-in
        // was refused, and why that may be.
        if (d->dialect->kind() == SqlDialect::Kind::Firebird
            && e.message().contains(QLatin1String("user name and password are not defined"), Qt::CaseInsensitive))
            throw openError(QStringLiteral("the server refused the log-in of the database user %1: the password is wrong, "
                                           "or the server has no such user")
                                .arg(d->user),
                            e.nativeCode());
        const DbError error = openError(e.message(), e.nativeCode(), e.isLockConflict());
        throw DbError(error.message(), error.nativeCode(), error.isLockConflict(), e.isConnectionLost());
    }
    d->db.setNumericalPrecisionPolicy(d->dialect->precisionPolicy());
    try {
        // The first statements read the file: a file that is no database fails here.
        d->dialect->configureConnection(d->db);
        if (!d->fileChecked || d->acceptedLocation == d->location)
            d->dialect->configureFile(d->db);
        if (d->dialect->kind() != SqlDialect::Kind::Sqlite && d->lockTimeout != KESTRUM_UNITY_ID::kDefaultLockTimeoutMs)
            d->dialect->setLockTimeout(d->db, d->lockTimeout);
    } catch (const DbError &e) {
        d->db.close();
        throw openError(e.message(), e.nativeCode(), e.isLockConflict());
    }
    d->inTransaction = false;
    d->transactionLost = false;
    d->clearCaches();
    KESTRUM_UNITY_ID::connectionOpened(d->location);
    if (d->firstOpenWork) {
        std::function<void(Database &)> work = std::exchange(d->firstOpenWork, nullptr);
        try {
            work(*this);
        } catch (...) {
            d->firstOpenWork = std::move(work);
            close();
            throw;
        }
    }
}

void Database::setFirstOpenWork(std::function<void(Database &)> work)
{
    d->firstOpenWork = std::move(work);
}

void Database::setFileCheckedBeforeWriting(bool on)
{
    d->fileChecked = on;
}

void Database::acceptFile()
{
    // The look at the file as it lies gives way to a connection for use.
    if (connected() && d->lookOnly)
        close();
    if (!connected())
        open();
    if (d->acceptedLocation == d->location)
        return;
    try {
        d->dialect->configureFile(d->db);
    } catch (const DbError &e) {
        throw openError(e.message(), e.nativeCode(), e.isLockConflict());
    }
    d->acceptedLocation = d->location;
}

void Database::openToCheck()
{
    if (connected())
        return;
    d->looking = true;
    try {
        open();
    } catch (...) {
        d->looking = false;
        throw;
    }
    d->looking = false;
}

bool Database::fileAccepted() const
{
    if (!d->fileChecked)
        return true;
    d->resolveQuietly();
    return !d->location.isEmpty() && d->acceptedLocation == d->location;
}

int Database::connectionsOpened(const QString &location)
{
    QMutexLocker lock(&KESTRUM_UNITY_ID::generationLock);
    if (!location.isEmpty())
        return KESTRUM_UNITY_ID::openedConnections.value(location);
    int total = 0;
    for (const int n : std::as_const(KESTRUM_UNITY_ID::openedConnections))
        total += n;
    return total;
}

quint64 Database::schemaChangesMade()
{
    QMutexLocker lock(&KESTRUM_UNITY_ID::generationLock);
    return KESTRUM_UNITY_ID::schemaChangeCount;
}

bool Database::isOpenDatabaseFile(const QString &path)
{
    const std::filesystem::path candidate(QFile::encodeName(paths::normalise(path)).toStdString());
    std::error_code error;
    if (path.trimmed().isEmpty() || !std::filesystem::exists(candidate, error))
        return false;
    for (const QString &name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isValid() || !db.isOpen() || db.driverName() != QLatin1String("QSQLITE"))
            continue;
        // The same file by its device and inode: another spelling, a link or a relative path.
        for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
            const std::filesystem::path file(QFile::encodeName(db.databaseName() + QLatin1String(suffix)).toStdString());
            if (std::filesystem::equivalent(candidate, file, error))
                return true;
        }
    }
    return false;
}

std::unique_ptr<Database> Database::openReader() const
{
    auto reader = std::make_unique<Database>();
    reader->d->alias = d->alias;
    reader->d->driver = d->driver;
    reader->d->params = d->params;
    reader->d->isolation = d->isolation;
    reader->d->lockTimeout = d->lockTimeout;
    reader->d->fileChecked = d->fileChecked;
    reader->d->acceptedLocation = d->acceptedLocation;
    reader->open();
    return reader;
}

bool Database::takeOverConnection(Database &from)
{
    if (&from == this || connected() || !from.connected() || from.d->inTransaction || from.d->transactionLost)
        return false;
    // The same database: its settings resolve to the same kind, place and user.
    try {
        d->resolve();
    } catch (const DbError &) {
        return false; // open() reports it
    }
    if (d->dialect->kind() != from.d->dialect->kind() || d->location != from.d->location || d->user != from.d->user
        || d->password != from.d->password || d->lockTimeout != from.d->lockTimeout)
        return false;
    // A look at a file as it lies serves only a connection that has not accepted the file yet.
    if (from.d->lookOnly && (!d->fileChecked || d->acceptedLocation == d->location))
        return false;
    // The connection moves with its name (statements prepared on it are kept by name), its
    // dialect (which knows the connection's catalogue) and what its settings resolved to.
    std::swap(d->db, from.d->db);
    std::swap(d->connectionName, from.d->connectionName);
    std::swap(d->dialect, from.d->dialect);
    std::swap(d->lookOnly, from.d->lookOnly);
    d->inTransaction = false;
    d->rollbackOnly = false;
    d->broken = false;
    d->transactionLost = false;
    d->transactionUsed = false;
    d->clearCaches();
    // What `from` is left with is this one's former, unopened handle.
    if (from.d->db.isValid() && from.d->db.isOpen())
        from.d->db.close();
    from.d->clearCaches();
    return true;
}

void Database::moveConnectionToThread(QThread *thread)
{
    if (d->db.isValid() && d->db.driver())
        d->db.driver()->moveToThread(thread);
}

void Database::close()
{
    if (d->broken) {
        d->dropConnection();
        d->inTransaction = false;
        d->transactionLost = false;
        d->transactionEnded();
        return;
    }
    if (d->inTransaction && connected()) {
        try {
            d->dialect->rollbackTransaction(d->db);
        } catch (const DbError &) {
            // Closing the connection ends the transaction all the same.
        }
    }
    d->inTransaction = false;
    d->transactionEnded();
    d->kept.clear();
    if (d->db.isValid() && d->db.isOpen())
        d->db.close();
}

bool Database::connected() const { return d->connected(); }

void Database::setConnected(bool on)
{
    if (on)
        open();
    else
        close();
}

void Database::startTransaction()
{
    open();
    if (d->inTransaction)
        throw DbError(QStringLiteral("A transaction is already active on %1").arg(d->alias));
    try {
        d->dialect->beginTransaction(d->db);
    } catch (const DbError &e) {
        // The first use after the server went away: nothing was written, so the transaction
        // starts on a new connection (or the server is still out of reach, and open says so).
        if (!e.isConnectionLost())
            throw;
        d->broken = true;
        open();
        d->dialect->beginTransaction(d->db);
    }
    d->inTransaction = true;
    d->rollbackOnly = false;
    d->transactionUsed = false;
    d->transactionVersion = -1;
}

void Database::commit()
{
    if (d->inTransaction && d->transactionLost) {
        d->inTransaction = false;
        d->transactionLost = false;
        d->rollbackOnly = false;
        d->transactionEnded();
        throw d->transactionLostError();
    }
    if (!d->inTransaction || !connected())
        throw DbError(QStringLiteral("No transaction is active on %1").arg(d->alias));
    if (d->rollbackOnly) {
        rollback();
        throw DbError(QStringLiteral("The transaction on %1 was rolled back: a part of it failed").arg(d->alias));
    }
    try {
        d->dialect->commitTransaction(d->db);
    } catch (const DbError &e) {
        if (e.isConnectionLost()) {
            d->broken = true;
            d->inTransaction = false;
            d->transactionLost = false;
            d->transactionEnded();
            // The commit may have reached the server before the connection broke: only the
            // server's answer was lost, and with it the knowledge of what was stored.
            throw DbError(QStringLiteral("The connection to the database server %1 was lost while this change was being "
                                         "stored, so it cannot be told whether the server stored it. Open the record "
                                         "again to see whether the change is there before you enter it again.")
                              .arg(d->shownLocation),
                          e.nativeCode(), false, true);
        }
        try {
            d->dialect->rollbackTransaction(d->db);
        } catch (const DbError &) {
            // The commit's error is the one to report.
        }
        d->inTransaction = false;
        d->transactionEnded();
        throw;
    }
    d->inTransaction = false;
    d->transactionEnded();
}

void Database::rollback()
{
    d->rollbackOnly = false;
    d->transactionLost = false;
    if (!d->inTransaction || !connected()) {
        d->inTransaction = false;
        d->transactionEnded();
        return;
    }
    d->inTransaction = false;
    d->transactionEnded();
    d->dialect->rollbackTransaction(d->db);
}

bool Database::inTransaction() const { return d->inTransaction; }

void Database::setRollbackOnly()
{
    if (d->inTransaction)
        d->rollbackOnly = true;
}

bool Database::isRollbackOnly() const { return d->inTransaction && d->rollbackOnly; }

Database::ParsedSql Database::parseParameters(const QString &sql)
{
    ParsedSql result;
    result.sql.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    auto isNameStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A literal or quoted identifier, doubled quotes inside.
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            result.sql += sql.mid(i, qMin(j + 1, n) - i);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            int j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            result.sql += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            result.sql += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql.at(i + 1))
                   && (i == 0 || (!isNameChar(sql.at(i - 1)) && sql.at(i - 1) != QLatin1Char(':')))) {
            int j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            result.names << sql.mid(i + 1, j - i - 1);
            result.sql += QLatin1Char('?');
            i = j;
        } else {
            result.sql += c;
            ++i;
        }
    }
    return result;
}

QString Database::odbcConnectionString(const QString &server, const QString &database, const QString &user,
                                       const QString &password)
{
    // Values with separators or braces are enclosed in braces, closing braces doubled.
    auto value = [](const QString &v) {
        if (v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('{')) || v.contains(QLatin1Char('}'))
            || v != v.trimmed()) {
            QString escaped = v;
            escaped.replace(QLatin1Char('}'), QLatin1String("}}"));
            return QLatin1Char('{') + escaped + QLatin1Char('}');
        }
        return v;
    };
    return QStringLiteral("DRIVER={FreeTDS};SERVER=") + value(server) + QStringLiteral(";DATABASE=") + value(database)
        + QStringLiteral(";UID=") + value(user) + QStringLiteral(";PWD=") + value(password)
        + QStringLiteral(";TDS_Version=7.4;ClientCharset=UTF-8;");
}

QString Database::describedLocation() const
{
    d->resolveQuietly();
    return d->shownLocation;
}

DbError Database::openError(const QString &cause, const QString &nativeCode, bool lockConflict) const
{
    // The database as its user knows it: its file or server location, and on a server the
    // database user that logged in. An alias is the program's inside name for a connection.
    const QString where = d->dialect->kind() == SqlDialect::Kind::Firebird && !d->user.isEmpty()
                              ? QStringLiteral("%1 (database user %2)").arg(d->shownLocation, d->user)
                              : d->shownLocation;
    return DbError(QStringLiteral("Cannot open the database %1: %2").arg(where, cause), nativeCode, lockConflict);
}

QString Database::standardDatabaseFile(const QString &folder)
{
    return QDir::cleanPath(QDir(paths::normalise(folder)).absoluteFilePath(KESTRUM_UNITY_ID::kSqliteFile));
}

void Database::createStandardDatabase(const QString &folder)
{
    QString why;
    if (!paths::createFolders(folder, paths::SiteFolderMode, &why))
        throw DbError(QStringLiteral("Cannot create the database folder %1: %2").arg(folder, why));
    const QString file = standardDatabaseFile(folder);
    const QByteArray native = QFile::encodeName(file);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(paths::SiteFileMode));
    if (fd < 0) {
        if (errno == EEXIST)
            return;
        throw DbError(QStringLiteral("Cannot create the database file %1: %2")
                          .arg(file, QString::fromLocal8Bit(std::strerror(errno))));
    }
    // The umask took bits off; the file is for its owner and the site's group, as asked.
    const int rc = ::fchmod(fd, mode_t(paths::SiteFileMode));
    const int code = errno;
    ::close(fd);
    if (rc != 0)
        throw DbError(QStringLiteral("Cannot create the database file %1: %2")
                          .arg(file, QString::fromLocal8Bit(std::strerror(code))));
}

void Database::createFirebirdDatabase(const QString &location, const QString &user, const QString &password)
{
    FirebirdDialect::createDatabase(location, user, password);
}

void Database::setFirebirdForcedWrites(const QString &location, const QString &user, const QString &password, bool on)
{
    FirebirdDialect::setForcedWrites(location, user, password, on);
}

void Database::runFirebirdAdministration(const QString &location, const QString &user, const QString &password,
                                         const QStringList &statements)
{
    FirebirdDialect::runAsServerAdministrator(location, user, password, statements);
}

void Database::setServerLoginHook(ServerLoginHook hook)
{
    KESTRUM_UNITY_ID::serverLoginHook() = std::move(hook);
}

void Database::dropFirebirdDatabase(const QString &location, const QString &user, const QString &password)
{
    FirebirdDialect::dropDatabase(location, user, password);
}

DbError Database::errorFrom(const QSqlError &error) const
{
    const DbError e = d->dialect->errorFrom(error);
    d->noteFailure(e);
    if (e.isConnectionLost() && d->transactionLost)
        return d->transactionLostError();
    if (!d->dialect->isFileError(error))
        return e;
    return DbError(QStringLiteral("Database file %1: %2").arg(describedLocation(), e.message()), e.nativeCode(),
                   e.isLockConflict());
}

QSqlQuery Database::newQuery()
{
    open();
    if (d->inTransaction)
        d->transactionUsed = true;
    QSqlQuery q(d->db);
    prepareQuery(q);
    return q;
}

void Database::prepareQuery(QSqlQuery &query)
{
    query.setNumericalPrecisionPolicy(d->dialect->precisionPolicy());
    query.setForwardOnly(true);
}

QStringList Database::prepare(QSqlQuery &query, const QString &sql)
{
    const ParsedSql parsed = parseParameters(sql);
    d->dialect->beforePrepare(d->db, parsed.sql);
    if (!query.prepare(parsed.sql))
        throw errorFrom(query.lastError());
    return parsed.names;
}

void Database::bindValues(QSqlQuery &query, const QStringList &names, const QVariantMap &params)
{
    // A parameter named as the statement spells it is found directly; the others (another
    // case, a leading ':') through a table made only when one is needed, so that a statement
    // run for every row of a bulk write does not build it each time.
    QHash<QString, const QVariant *> byName;
    bool byNameMade = false;
    // Each value is turned into the driver's form once, however often the statement uses it:
    // the values already turned, by the entry of params they came from.
    QVarLengthArray<const QVariant *, 32> sources;
    QVarLengthArray<QVariant, 32> converted;
    constexpr qsizetype kScannedSources = 16;
    QHash<const QVariant *, qsizetype> sourceIndex;
    for (int i = 0; i < names.size(); ++i) {
        const QVariant *source = nullptr;
        const auto direct = params.constFind(names.at(i));
        if (direct != params.constEnd()) {
            source = &direct.value();
        } else {
            if (!byNameMade) {
                for (auto it = params.cbegin(); it != params.cend(); ++it) {
                    QString key = it.key();
                    if (key.startsWith(QLatin1Char(':')))
                        key.remove(0, 1);
                    byName.insert(key.toUpper(), &it.value());
                }
                byNameMade = true;
            }
            const auto it = byName.constFind(names.at(i).toUpper());
            if (it == byName.constEnd())
                throw DbError(QStringLiteral("No value for parameter '%1'").arg(names.at(i)));
            source = it.value();
        }
        // A few values are looked for one by one, many through a table.
        qsizetype known = 0;
        if (sources.size() <= kScannedSources) {
            while (known < sources.size() && sources[known] != source)
                ++known;
        } else {
            known = sourceIndex.value(source, sources.size());
        }
        if (known == sources.size()) {
            sources.append(source);
            converted.append(d->dialect->toDriver(*source));
            if (sources.size() > kScannedSources) {
                if (sourceIndex.isEmpty()) {
                    for (qsizetype k = 0; k < sources.size(); ++k)
                        sourceIndex.insert(sources[k], k);
                } else {
                    sourceIndex.insert(source, known);
                }
            }
        }
        query.bindValue(i, converted[known]);
    }
}

template <class Run>
auto Database::runAgainOnNewConnection(Run run) -> decltype(run())
{
    // A statement that finds the connection broken runs once more on a new one when nothing
    // can be lost by that: outside a transaction, or as the first statement of one (which
    // then starts again on the new connection).
    open();
    // A statement run inside another's (the column read of a result being laid out) leaves a
    // lost connection to the outer one: only that can run again whole on a new connection.
    if (d->statementDepth > 0)
        return run();
    struct Depth
    {
        int &n;
        explicit Depth(int &depth) : n(depth) { ++n; }
        ~Depth() { --n; }
    } depth(d->statementDepth);
    const bool firstOfTransaction = d->inTransaction && !d->transactionUsed;
    try {
        return run();
    } catch (const DbError &e) {
        if (!e.isConnectionLost() || (d->inTransaction && !firstOfTransaction))
            throw;
    }
    if (d->inTransaction) {
        d->inTransaction = false;
        d->transactionLost = false;
        open();
        d->dialect->beginTransaction(d->db);
        d->inTransaction = true;
        d->transactionUsed = false;
    }
    return run();
}

void Database::runReconnecting(const std::function<void()> &statement)
{
    runAgainOnNewConnection([&] {
        try {
            statement();
        } catch (const DbError &e) {
            d->noteFailure(e);
            throw;
        }
    });
}

bool Database::onConnection(const QString &connectionName) const
{
    return d->connected() && d->db.connectionName() == connectionName;
}

QSqlQuery Database::exec(const QString &sql, const QVariantMap &params)
{
    return runAgainOnNewConnection([&] {
        QSqlQuery q = newQuery();
        const QStringList names = prepare(q, sql);
        bindValues(q, names, params);
        if (!q.exec())
            throw errorFrom(q.lastError());
        return q;
    });
}

std::unique_ptr<QSqlQuery> Database::execKept(const QString &sql, const QVariantMap &params, QString &positional)
{
    const ParsedSql parsed = parseParameters(sql);
    positional = parsed.sql;
    return runAgainOnNewConnection([&] {
        std::unique_ptr<QSqlQuery> q = takePrepared(parsed.sql, d->dialect->precisionPolicy());
        bindValues(*q, parsed.names, params);
        if (!q->exec())
            throw errorFrom(q->lastError());
        return q;
    });
}

int Database::execute(const QString &sql, const QVariantMap &params)
{
    if (KESTRUM_UNITY_ID::isDdl(sql)) {
        QSqlQuery q = exec(sql, params);
        {
            QMutexLocker lock(&KESTRUM_UNITY_ID::generationLock);
            ++KESTRUM_UNITY_ID::schemaChangeCount;
        }
        d->schemaChanged();
        return 0;
    }
    QString positional;
    std::unique_ptr<QSqlQuery> q = execKept(sql, params, positional);
    const int affected = q->numRowsAffected();
    keepPrepared(positional, std::move(q));
    return affected;
}

void Database::executeEach(const QString &sql, const QList<QVariantMap> &valueSets)
{
    if (valueSets.isEmpty())
        return;
    const ParsedSql parsed = parseParameters(sql);
    std::unique_ptr<QSqlQuery> query;
    // On a new connection after a lost one: outside a transaction the rows written before
    // the loss are stored and the rest follow; a transaction starts again from the first.
    qsizetype done = 0;
    runAgainOnNewConnection([&] {
        if (d->inTransaction)
            done = 0;
        query = takePrepared(parsed.sql, d->dialect->precisionPolicy());
        for (; done < valueSets.size(); ++done) {
            bindValues(*query, parsed.names, valueSets.at(done));
            if (!query->exec()) {
                const DbError error = errorFrom(query->lastError());
                query.reset();
                throw error;
            }
        }
    });
    keepPrepared(parsed.sql, std::move(query));
}

std::unique_ptr<QSqlQuery> Database::takePrepared(const QString &positionalSql, QSql::NumericalPrecisionPolicy policy)
{
    open();
    if (d->inTransaction)
        d->transactionUsed = true;
    std::unique_ptr<QSqlQuery> q;
    if (const auto found = d->kept.find(positionalSql); found != d->kept.end()) {
        Private::KeptStatement kept = std::move(found->second);
        d->kept.erase(found);
        // Without "*" a statement prepared again by SQLite reads the same columns; with one,
        // only while the schema it was kept at holds.
        if (kept.version < 0 || (d->inTransaction && kept.version == d->schemaMark()))
            q = std::move(kept.query);
    }
    if (q) {
        q->setNumericalPrecisionPolicy(policy);
        return q;
    }
    q = std::make_unique<QSqlQuery>(d->db);
    q->setForwardOnly(true);
    q->setNumericalPrecisionPolicy(policy);
    d->dialect->beforePrepare(d->db, positionalSql);
    if (!q->prepare(positionalSql))
        throw errorFrom(q->lastError());
    return q;
}

void Database::keepPrepared(const QString &positionalSql, std::unique_ptr<QSqlQuery> query)
{
    if (!query || d->dialect->kind() != SqlDialect::Kind::Sqlite || !d->connected())
        return;
    query->finish();
    Private::KeptStatement kept;
    if (sqltext::mayListColumns(positionalSql)) {
        if (!d->inTransaction)
            return;
        kept.version = d->schemaMark();
        if (kept.version < 0)
            return;
    }
    if (d->kept.size() >= KESTRUM_UNITY_ID::kKeptStatements)
        d->kept.clear();
    kept.query = std::move(query);
    d->kept.insert_or_assign(positionalSql, std::move(kept));
}

std::shared_ptr<const Database::ResultLayout> Database::resultLayout(const QString &sqlText)
{
    const auto found = d->layouts.constFind(sqlText);
    if (found == d->layouts.cend())
        return {};
    const qint64 mark = d->schemaMark();
    if (mark < 0 || found->first != mark) {
        d->layouts.erase(found);
        return {};
    }
    return found->second;
}

void Database::keepResultLayout(const QString &sqlText, std::shared_ptr<const ResultLayout> layout)
{
    const qint64 mark = d->schemaMark();
    if (mark < 0)
        return;
    if (d->layouts.size() >= KESTRUM_UNITY_ID::kKeptLayouts)
        d->layouts.clear();
    d->layouts.insert(sqlText, {mark, std::move(layout)});
}

namespace { namespace KESTRUM_UNITY_ID {
// Turns the raw values of one result into plain values; the column facts are read once.
class KestrumValueReader
{
public:
    // query: the executed query (for SQLite's declared column types), or nullptr.
    KestrumValueReader(Database &db, const QSqlQuery *query, QSqlRecord &record,
                       QHash<QString, QSet<QString>> &textBlobCache)
    {
        const int n = record.count();
        m_kinds.fill(Plain, n);
        if (db.kind() == QLatin1String("sqlite")) {
            const QVariant h = query && query->result() ? query->result()->handle() : QVariant();
            sqlite3_stmt *stmt = nullptr;
            if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
                stmt = *static_cast<sqlite3_stmt *const *>(h.constData());
            for (int i = 0; stmt && i < n; ++i) {
                const char *decl = sqlite3_column_decltype(stmt, i);
                if (decl && isTimestampDeclType(QString::fromUtf8(decl))) {
                    m_kinds[i] = SqliteTimestamp;
                    QSqlField f = record.field(i);
                    f.setMetaType(QMetaType(QMetaType::QDateTime));
                    record.replace(i, f);
                }
            }
        } else if (db.kind() == QLatin1String("firebird")) {
            const auto &dialect = static_cast<const FirebirdDialect &>(db.dialect());
            for (int i = 0; i < n; ++i) {
                QSqlField f = record.field(i);
                const int type = f.typeID() & ~1;
                if (type == SQL_TEXT_TYPE) {
                    m_kinds[i] = PaddedText;
                } else if (type == SQL_BLOB_TYPE && !f.tableName().isEmpty()) {
                    const QString table = f.tableName().trimmed().toUpper();
                    auto it = textBlobCache.find(table);
                    if (it == textBlobCache.end()) {
                        const QStringList cols = dialect.textBlobColumns(db.connection(), table);
                        it = textBlobCache.insert(table, QSet<QString>(cols.begin(), cols.end()));
                    }
                    if (it->contains(f.name().trimmed().toUpper())) {
                        m_kinds[i] = TextBlob;
                        f.setMetaType(QMetaType(QMetaType::QString));
                        record.replace(i, f);
                    }
                }
            }
        }
    }

    QVariant read(const QVariant &raw, int column) const
    {
        switch (m_kinds.value(column, Plain)) {
        case SqliteTimestamp:
            if (raw.typeId() == QMetaType::QString) {
                if (raw.isNull() || raw.toString().isEmpty())
                    return QVariant(QMetaType(QMetaType::QDateTime));
                const QDateTime dt = parseStoredDateTime(raw.toString());
                return dt.isValid() ? QVariant(dt) : raw;
            }
            return raw;
        case PaddedText:
            if (raw.isNull())
                return raw;
            return raw.toString().remove(kTrailingBlanks());
        case TextBlob:
            if (raw.isNull())
                return QVariant(QMetaType(QMetaType::QString));
            return QString::fromUtf8(raw.toByteArray());
        case Plain:
            break;
        }
        return raw;
    }

    static const QRegularExpression &kTrailingBlanks()
    {
        static const QRegularExpression re(QStringLiteral(" +$"));
        return re;
    }

    // Firebird's SQL_TEXT and SQL_BLOB type codes (ibase.h is not needed here).
    static constexpr int SQL_TEXT_TYPE = 452;
    static constexpr int SQL_BLOB_TYPE = 520;

private:
    enum Kind { Plain, SqliteTimestamp, PaddedText, TextBlob };
    QList<Kind> m_kinds;
};
} } // namespace KESTRUM_UNITY_ID

ResultSet Database::fetchAll(QSqlQuery &query)
{
    ResultSet result;
    result.record = d->dialect->resultRecord(d->db, query);
    KESTRUM_UNITY_ID::KestrumValueReader reader(*this, &query, result.record, d->textBlobColumns);
    const int n = result.record.count();
    while (query.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << reader.read(query.value(i), i);
        result.rows << row;
    }
    if (query.lastError().isValid())
        throw errorFrom(query.lastError());
    for (int i = 0; i < n; ++i) {
        QSqlField f = result.record.field(i);
        f.clear();
        result.record.replace(i, f);
    }
    return result;
}

ResultSet Database::select(const QString &sql, const QVariantMap &params)
{
    QString positional;
    std::unique_ptr<QSqlQuery> q = execKept(sql, params, positional);
    ResultSet rows = fetchAll(*q);
    keepPrepared(positional, std::move(q));
    return rows;
}

QVariant Database::scalar(const QString &sql, const QVariantMap &params)
{
    QString positional;
    std::unique_ptr<QSqlQuery> q = execKept(sql, params, positional);
    QSqlRecord record = d->dialect->resultRecord(d->db, *q);
    KESTRUM_UNITY_ID::KestrumValueReader reader(*this, q.get(), record, d->textBlobColumns);
    if (!q->next()) {
        if (q->lastError().isValid())
            throw errorFrom(q->lastError());
        keepPrepared(positional, std::move(q));
        return {};
    }
    const QVariant value = reader.read(q->value(0), 0);
    keepPrepared(positional, std::move(q));
    return value;
}

QVariant Database::fromDriver(const QSqlField &field, const QVariant &value)
{
    switch (d->dialect->kind()) {
    case SqlDialect::Kind::Firebird: {
        QSqlRecord record;
        record.append(field);
        KESTRUM_UNITY_ID::KestrumValueReader reader(*this, nullptr, record, d->textBlobColumns);
        return reader.read(value, 0);
    }
    case SqlDialect::Kind::Sqlite: {
        if (value.typeId() != QMetaType::QString || field.tableName().isEmpty())
            return value;
        const QString table = field.tableName().trimmed().toUpper();
        auto it = d->timestampColumns.find(table);
        if (it == d->timestampColumns.end()) {
            QSet<QString> columns;
            QSqlQuery q = exec(QStringLiteral("SELECT name, type FROM pragma_table_info(:t)"), {{QStringLiteral("t"), table}});
            while (q.next()) {
                if (KESTRUM_UNITY_ID::isTimestampDeclType(q.value(1).toString()))
                    columns.insert(q.value(0).toString().toUpper());
            }
            it = d->timestampColumns.insert(table, columns);
        }
        if (!it->contains(field.name().toUpper()))
            return value;
        if (value.isNull() || value.toString().isEmpty())
            return QVariant(QMetaType(QMetaType::QDateTime));
        const QDateTime dt = KESTRUM_UNITY_ID::parseStoredDateTime(value.toString());
        return dt.isValid() ? QVariant(dt) : value;
    }
    case SqlDialect::Kind::Odbc:
        break;
    }
    return value;
}

Database::CatalogueScope::CatalogueScope(Database &db)
    : m_db(db)
{
    ++m_db.d->catalogueScopes;
}

Database::CatalogueScope::~CatalogueScope()
{
    if (--m_db.d->catalogueScopes > 0)
        return;
    // Changes by other programs are seen from the next scope on: a catalogue is kept only where
    // its version tells whether it still holds.
    m_db.d->catalogueChecked = false;
    m_db.d->catalogueUnreadable = false;
    if (m_db.d->catalogue && m_db.d->catalogue->version < 0)
        m_db.d->catalogue.reset();
}

const SqlDialect::CatalogueSnapshot *Database::scopedCatalogue()
{
    open();
    return d->scopedCatalogue();
}

// The catalogue reads below run as a statement does: after the server went away, once more on a
// new connection where nothing of a transaction can be lost by that.
bool Database::tableExists(const QString &table)
{
    open();
    if (const SqlDialect::CatalogueSnapshot *catalogue = d->scopedCatalogue())
        return catalogue->tables.contains(table.trimmed().toUpper());
    return runAgainOnNewConnection([&] {
        open();
        return d->guarded([&] { return d->dialect->tableExists(d->db, table); });
    });
}

bool Database::indexExists(const QString &index)
{
    open();
    if (const SqlDialect::CatalogueSnapshot *catalogue = d->scopedCatalogue())
        return catalogue->indexes.contains(index.trimmed().toUpper());
    return runAgainOnNewConnection([&] {
        open();
        return d->guarded([&] { return d->dialect->indexExists(d->db, index); });
    });
}

bool Database::fieldExists(const QString &table, const QString &field)
{
    open();
    const SqlDialect::CatalogueSnapshot *catalogue = d->scopedCatalogue();
    if (catalogue && (catalogue->holdsEveryTable || catalogue->tables.contains(table.trimmed().toUpper()))) {
        const QString name = field.trimmed();
        const QList<SqlDialect::CatalogueSnapshot::Column> columns = catalogue->tables.value(table.trimmed().toUpper());
        return std::any_of(columns.begin(), columns.end(), [&name](const SqlDialect::CatalogueSnapshot::Column &c) {
            return c.name.compare(name, Qt::CaseInsensitive) == 0;
        });
    }
    return runAgainOnNewConnection([&] {
        open();
        return d->guarded([&] { return d->dialect->fieldExists(d->db, table, field); });
    });
}

QStringList Database::tableNames()
{
    open();
    return runAgainOnNewConnection([&] {
        open();
        return d->guarded([&] { return d->dialect->tableNames(d->db); });
    });
}

QStringList Database::columnNames(const QString &table)
{
    open();
    const SqlDialect::CatalogueSnapshot *catalogue = d->scopedCatalogue();
    if (catalogue && (catalogue->holdsEveryTable || catalogue->tables.contains(table.trimmed().toUpper()))) {
        QStringList names;
        for (const SqlDialect::CatalogueSnapshot::Column &c : catalogue->tables.value(table.trimmed().toUpper()))
            names << c.name;
        return names;
    }
    return runAgainOnNewConnection([&] {
        open();
        return d->guarded([&] { return d->dialect->columnNames(d->db, table); });
    });
}

namespace { namespace KESTRUM_UNITY_ID {

// The file header's user version that marks an upgrade at a schema version: never 0 (a file
// that was never marked) and positive (the header keeps a signed number).
qint64 schemaMarkValue(quint32 upgrade, qint64 schemaVersion)
{
    const quint32 mixed = quint32(qHashMulti(0x6b657374u, upgrade, schemaVersion)) & 0x7fffffffu;
    return mixed == 0 ? 1 : mixed;
}

} } // namespace KESTRUM_UNITY_ID

bool Database::schemaMarkHolds(quint32 upgrade)
{
    open();
    if (d->dialect->kind() != SqlDialect::Kind::Sqlite)
        return false;
    const qint64 version = d->dialect->catalogueVersion(d->db);
    if (version < 0)
        return false;
    return scalar(QStringLiteral("PRAGMA user_version")).toLongLong() == KESTRUM_UNITY_ID::schemaMarkValue(upgrade, version);
}

void Database::setSchemaMark(quint32 upgrade)
{
    open();
    if (d->dialect->kind() != SqlDialect::Kind::Sqlite)
        return;
    const qint64 version = d->dialect->catalogueVersion(d->db);
    if (version < 0)
        return;
    // The user version is a header field: setting it leaves the schema version as it is.
    QSqlQuery q = exec(QStringLiteral("PRAGMA user_version = %1").arg(KESTRUM_UNITY_ID::schemaMarkValue(upgrade, version)));
    q.finish();
}

bool Database::addField(const QString &table, const QString &field, const QString &type)
{
    try {
        open();
        // Asked first: a statement that fails costs a server a transaction and its undoing.
        if (fieldExists(table, field))
            return false;
        execute(d->dialect->addFieldSql(table, field, type));
        return true;
    } catch (const DbError &) {
        return false; // the caller decides; failing to add a column is reported as false
    }
}

void Database::widenColumn(const QString &table, const QString &column, const QString &type)
{
    open();
    const QString sql = d->dialect->widenColumnSql(table, column, type);
    if (sql.isEmpty())
        return;
    // A text column already as wide stays as it is: each alteration makes a new format of the
    // table, of which a server keeps only a limited number, and the upgrade widens at every start.
    const columncatalog::ColumnInfo wanted = columncatalog::fromDeclaration(column, type);
    if (wanted.type == ftString && wanted.size > 0) {
        for (const columncatalog::ColumnInfo &present : columncatalog::columns(*this, table)) {
            if (present.name.compare(column.trimmed(), Qt::CaseInsensitive) != 0)
                continue;
            if (present.type == ftString && present.size >= wanted.size)
                return;
            break;
        }
    }
    execute(sql);
}

qint64 Database::incrementCounter(const QString &table, const QString &column, int lockWaitMs, qint64 step)
{
    open();
    const bool firstOfTransaction = d->inTransaction && !d->transactionUsed;
    if (d->inTransaction)
        d->transactionUsed = true;
    const auto once = [&] {
        d->dialect->setLockTimeout(d->db, lockWaitMs);
        try {
            const qint64 value = d->dialect->incrementCounter(d->db, table, column, lockWaitMs, d->inTransaction, step);
            d->dialect->setLockTimeout(d->db, d->lockTimeout);
            return value;
        } catch (const DbError &e) {
            if (e.isConnectionLost())
                throw;
            try {
                d->dialect->setLockTimeout(d->db, d->lockTimeout);
            } catch (const DbError &) {
                // The counter's error is the one to report.
            }
            throw;
        }
    };
    try {
        return once();
    } catch (const DbError &e) {
        d->noteFailure(e);
        // Once more on a new connection where nothing of a transaction can be lost by it.
        if (!e.isConnectionLost() || (d->inTransaction && !firstOfTransaction))
            throw;
    }
    const bool inTransaction = d->inTransaction;
    d->inTransaction = false;
    d->transactionLost = false;
    open();
    if (inTransaction) {
        d->dialect->beginTransaction(d->db);
        d->inTransaction = true;
        d->transactionUsed = true;
    }
    return d->guarded(once);
}

void Database::setLockTimeout(int milliseconds)
{
    d->lockTimeout = milliseconds;
    if (connected())
        d->dialect->setLockTimeout(d->db, milliseconds);
}

int Database::lockTimeout() const { return d->lockTimeout; }

QSqlDatabase &Database::connection()
{
    open();
    if (d->inTransaction)
        d->transactionUsed = true;
    return d->db;
}

const SqlDialect &Database::dialect() const
{
    d->resolveQuietly();
    return *d->dialect;
}

QString Database::kind() const { return dialect().name(); }

QString Database::location() const
{
    d->resolveQuietly();
    return d->location;
}

TransactionGuard::TransactionGuard(Database &db, Mode mode)
    : m_db(db)
{
    if (mode == JoinOpen && m_db.inTransaction() && m_db.connected()) {
        m_joined = true;
        return;
    }
    m_db.startTransaction();
}

TransactionGuard::~TransactionGuard()
{
    if (m_done || !m_db.inTransaction())
        return;
    if (m_joined) {
        // The caller's transaction must not keep half of this unit.
        m_db.setRollbackOnly();
        return;
    }
    try {
        m_db.rollback();
    } catch (const DbError &) {
        // The connection is gone; nothing was committed.
    }
}

void TransactionGuard::commit()
{
    // A joined unit is done; the outer transaction commits it with the rest.
    if (!m_joined)
        m_db.commit();
    m_done = true;
}
