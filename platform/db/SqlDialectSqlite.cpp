#include "SqlDialectSqlite.h"
#include "Paths.h"

#include "Database.h"
#include "SqlText.h"
#include "UnityId.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <functional>
#include <sqlite3.h>

namespace { namespace KESTRUM_UNITY_ID {
sqlite3 *sqliteHandle(QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("The connection is not an SQLite connection"));
    sqlite3 *handle = *static_cast<sqlite3 *const *>(v.constData());
    if (!handle)
        throw DbError(QStringLiteral("The SQLite connection is not open"));
    return handle;
}
} } // namespace KESTRUM_UNITY_ID

SqliteDialect::SqliteDialect()
    : SqlDialect(Kind::Sqlite,
                 TypeNames{QStringLiteral("VARCHAR(%1)"), QStringLiteral("TIMESTAMP"), QStringLiteral("NUMERIC(15,2)"),
                           QStringLiteral("INTEGER"), QStringLiteral("TEXT"), QStringLiteral("VARCHAR(5)"),
                           QStringLiteral("BLOB"), QStringLiteral("DOUBLE")},
                 QStringLiteral("||"), QStringLiteral("length"), IdentifierQuotes{QLatin1Char('"'), QLatin1Char('"'), false})
{
}

QString SqliteDialect::substring(const QString &expr, const QString &start, const QString &count) const
{
    return QStringLiteral("substr(%1, %2, %3)").arg(expr, start, count);
}

QString SqliteDialect::nullSafeEqual(const QString &left, const QString &right) const
{
    return QStringLiteral("%1 IS %2").arg(left, right);
}

QString SqliteDialect::caseBlind(const QString &expr) const
{
    return expr + QStringLiteral(" COLLATE NOCASE");
}

QString SqliteDialect::limitRows(const QString &select, int rows) const
{
    return select.trimmed() + QStringLiteral(" LIMIT ") + QString::number(rows);
}

namespace { namespace KESTRUM_UNITY_ID {
// One statement's rows through the C interface; false when the statement fails.
bool eachRow(sqlite3 *handle, const char *sql, const std::function<void(sqlite3_stmt *)> &row)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        row(statement);
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

QString columnText(sqlite3_stmt *statement, int column)
{
    const auto *text = static_cast<const char16_t *>(sqlite3_column_text16(statement, column));
    return text ? QString::fromUtf16(text, sqlite3_column_bytes16(statement, column) / 2) : QString();
}
} } // namespace KESTRUM_UNITY_ID

namespace { namespace KESTRUM_UNITY_ID {
// The catalogue of each database file as last read by any connection of the program, by the
// file's schema version: a further connection to an unchanged file takes the names and column
// lists from here instead of reading them again. The schema version is read from the file
// itself, so a change by another connection or another program is always seen. Only what was
// read outside a transaction is kept (a schema change that is rolled back would otherwise
// leave a catalogue under a version the file may later reach with another schema).
struct SharedCatalogue
{
    int schemaVersion = 0;
    // The number of schema entries and the length of their SQL: a file replaced by another one
    // at the same path (a restored copy) may have reached the same schema version with another
    // schema, and is then told apart by these.
    QPair<qint64, qint64> fingerprint;
    QSet<QString> tables;
    QSet<QString> indexes;
    QHash<QString, QStringList> columns;
};

QMutex &sharedCatalogueLock()
{
    static QMutex lock;
    return lock;
}

QHash<QString, SharedCatalogue> &sharedCatalogues()
{
    static QHash<QString, SharedCatalogue> catalogues;
    return catalogues;
}

// The key of the connection's file, or empty when its catalogue is not shared (a database in
// memory, or a connection inside a transaction).
QString sharedCatalogueKey(QSqlDatabase &db, sqlite3 *handle)
{
    const QString file = db.databaseName();
    if (file.isEmpty() || file == QLatin1String(":memory:") || file.startsWith(QLatin1String("file:"))
        || !sqlite3_get_autocommit(handle))
        return {};
    return file;
}
} } // namespace KESTRUM_UNITY_ID

SqliteDialect::Catalogue *SqliteDialect::currentCatalogue(QSqlDatabase &db) const
{
    sqlite3 *handle = nullptr;
    try {
        handle = KESTRUM_UNITY_ID::sqliteHandle(db);
    } catch (const DbError &) {
        return nullptr;
    }
    // The schema version changes with every change of the file's schema, by any connection;
    // reading it costs next to nothing.
    int version = -1;
    if (!KESTRUM_UNITY_ID::eachRow(handle, "PRAGMA schema_version", [&](sqlite3_stmt *s) { version = sqlite3_column_int(s, 0); })
        || version < 0)
        return nullptr;
    if (m_catalogue.valid && m_catalogue.handle == handle && m_catalogue.schemaVersion == version)
        return &m_catalogue;
    QString key = KESTRUM_UNITY_ID::sharedCatalogueKey(db, handle);
    QPair<qint64, qint64> fingerprint{-1, -1};
    if (!key.isEmpty()
        && !KESTRUM_UNITY_ID::eachRow(handle, "SELECT count(*), total(length(sql)) FROM sqlite_master", [&](sqlite3_stmt *s) {
               fingerprint = {sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1)};
           }))
        key.clear();
    if (!key.isEmpty()) {
        QMutexLocker shared(&KESTRUM_UNITY_ID::sharedCatalogueLock());
        const auto known = KESTRUM_UNITY_ID::sharedCatalogues().constFind(key);
        if (known != KESTRUM_UNITY_ID::sharedCatalogues().cend() && known->schemaVersion == version
            && known->fingerprint == fingerprint) {
            Catalogue taken;
            taken.valid = true;
            taken.handle = handle;
            taken.schemaVersion = version;
            taken.tables = known->tables;
            taken.indexes = known->indexes;
            taken.columns = known->columns;
            m_catalogue = std::move(taken);
            return &m_catalogue;
        }
    }
    Catalogue read;
    read.handle = handle;
    read.schemaVersion = version;
    const bool namesRead = KESTRUM_UNITY_ID::eachRow(
        handle, "SELECT type, name FROM sqlite_master WHERE type IN ('table', 'view', 'index')", [&](sqlite3_stmt *s) {
            const QString name = KESTRUM_UNITY_ID::columnText(s, 1).toUpper();
            if (qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)), "index") == 0)
                read.indexes.insert(name);
            else
                read.tables.insert(name);
        });
    if (!namesRead)
        return nullptr;
    read.valid = true;
    if (!key.isEmpty()) {
        QMutexLocker shared(&KESTRUM_UNITY_ID::sharedCatalogueLock());
        KESTRUM_UNITY_ID::sharedCatalogues().insert(key, {version, fingerprint, read.tables, read.indexes, {}});
    }
    m_catalogue = std::move(read);
    return &m_catalogue;
}

bool SqliteDialect::tableExists(QSqlDatabase &db, const QString &table) const
{
    {
        QMutexLocker lock(&m_catalogueLock);
        if (const Catalogue *catalogue = currentCatalogue(db))
            return catalogue->tables.contains(table.trimmed().toUpper());
    }
    return single(db,
                  QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table', 'view') "
                                 "AND upper(name) = ?"),
                  {table.trimmed().toUpper()})
               .toInt()
        > 0;
}

bool SqliteDialect::indexExists(QSqlDatabase &db, const QString &index) const
{
    {
        QMutexLocker lock(&m_catalogueLock);
        if (const Catalogue *catalogue = currentCatalogue(db))
            return catalogue->indexes.contains(index.trimmed().toUpper());
    }
    return single(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND upper(name) = ?"),
                  {index.trimmed().toUpper()})
               .toInt()
        > 0;
}

QStringList SqliteDialect::columnNames(QSqlDatabase &db, const QString &table) const
{
    const QString name = table.trimmed();
    QMutexLocker lock(&m_catalogueLock);
    Catalogue *catalogue = currentCatalogue(db);
    // Not a table of the file (a temporary table, or none): the database says which.
    if (!catalogue || !catalogue->tables.contains(name.toUpper()))
        return column(db, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {name});
    auto known = catalogue->columns.find(name.toUpper());
    if (known == catalogue->columns.end()) {
        known = catalogue->columns.insert(name.toUpper(),
                                          column(db, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {name}));
        // Kept for the other connections while the file's schema is the one this list was read on.
        sqlite3 *handle = KESTRUM_UNITY_ID::sqliteHandle(db);
        const QString key = KESTRUM_UNITY_ID::sharedCatalogueKey(db, handle);
        if (!key.isEmpty()) {
            QMutexLocker shared(&KESTRUM_UNITY_ID::sharedCatalogueLock());
            auto entry = KESTRUM_UNITY_ID::sharedCatalogues().find(key);
            if (entry != KESTRUM_UNITY_ID::sharedCatalogues().end() && entry->schemaVersion == catalogue->schemaVersion)
                entry->columns.insert(known.key(), *known);
        }
    }
    return *known;
}

QStringList SqliteDialect::tableNames(QSqlDatabase &db) const
{
    return column(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' "
                                     "ESCAPE '!' ORDER BY name"));
}

qint64 SqliteDialect::catalogueVersion(QSqlDatabase &db) const
{
    qint64 version = -1;
    try {
        KESTRUM_UNITY_ID::eachRow(KESTRUM_UNITY_ID::sqliteHandle(db), "PRAGMA schema_version",
                                  [&](sqlite3_stmt *s) { version = sqlite3_column_int64(s, 0); });
    } catch (const DbError &) {
        return -1;
    }
    return version;
}

bool SqliteDialect::readCatalogue(QSqlDatabase &db, CatalogueSnapshot &into) const
{
    sqlite3 *handle = nullptr;
    try {
        handle = KESTRUM_UNITY_ID::sqliteHandle(db);
    } catch (const DbError &) {
        return false;
    }
    // Tables and views with their columns in order, then the indexes, in one statement. The
    // columns come from pragma_table_info without a schema, as the per-table questions ask,
    // so a temporary table that shadows one of the file answers the same here. A statement
    // that fails (a view over a dropped table) leaves the questions to be asked table by table.
    CatalogueSnapshot read;
    read.holdsEveryTable = false;
    // Read before the names: a change in between makes the version older than what was read,
    // which only costs another reading.
    read.version = catalogueVersion(db);
    if (read.version < 0)
        return false;
    const bool done = KESTRUM_UNITY_ID::eachRow(
        handle,
        "SELECT 0, m.name, p.cid, p.name, p.type, p.pk FROM sqlite_master m LEFT JOIN pragma_table_info(m.name) p "
        "WHERE m.type IN ('table', 'view') "
        "UNION ALL SELECT 1, name, NULL, NULL, NULL, NULL FROM sqlite_master WHERE type = 'index' ORDER BY 1, 2, 3",
        [&](sqlite3_stmt *s) {
            const QString name = KESTRUM_UNITY_ID::columnText(s, 1).toUpper();
            if (sqlite3_column_int(s, 0) == 1) {
                read.indexes.insert(name);
                return;
            }
            QList<CatalogueSnapshot::Column> &columns = read.tables[name];
            if (sqlite3_column_type(s, 2) == SQLITE_NULL)
                return;
            CatalogueSnapshot::Column c;
            c.name = KESTRUM_UNITY_ID::columnText(s, 3);
            c.declaredType = KESTRUM_UNITY_ID::columnText(s, 4);
            c.primaryKeyPosition = sqlite3_column_int(s, 5);
            columns.append(std::move(c));
        });
    if (!done)
        return false;
    into = std::move(read);
    return true;
}

QList<SqlDialect::ResultColumnOrigin> SqliteDialect::resultColumnOrigins(const QSqlQuery &query) const
{
    const QVariant v = query.result() ? query.result()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3_stmt*") != 0)
        return {};
    sqlite3_stmt *statement = *static_cast<sqlite3_stmt *const *>(v.constData());
    if (!statement)
        return {};
    auto text = [](const void *utf16) {
        return utf16 ? QString::fromUtf16(static_cast<const char16_t *>(utf16)) : QString();
    };
    const int count = sqlite3_column_count(statement);
    QList<ResultColumnOrigin> origins(count);
    for (int i = 0; i < count; ++i) {
        ResultColumnOrigin &o = origins[i];
        o.table = text(sqlite3_column_table_name16(statement, i));
        o.column = text(sqlite3_column_origin_name16(statement, i));
        o.declaredType = text(sqlite3_column_decltype16(statement, i));
    }
    return origins;
}

QString SqliteDialect::widenColumnSql(const QString &, const QString &, const QString &) const
{
    return {}; // SQLite does not enforce declared widths.
}

void SqliteDialect::configureConnection(QSqlDatabase &db) const
{
    {
        // A connection opened again may be on another file: what was known of the last goes.
        QMutexLocker lock(&m_catalogueLock);
        m_catalogue = Catalogue();
    }
    sqlite3 *handle = KESTRUM_UNITY_ID::sqliteHandle(db);
    // String literals in double quotes would be accepted silently and then fail on Firebird.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    run(db, QStringLiteral("PRAGMA foreign_keys = OFF"));
    // Reads the file's header and writes nothing: a file that is no database fails here.
    run(db, QStringLiteral("PRAGMA schema_version"));
    run(db, QStringLiteral("PRAGMA synchronous = NORMAL"));
    // A small page cache (256 KiB, not the default 2 MB) per connection: the system keeps
    // every file read in memory anyway, and a count or scan over a large table (the employee
    // list's count at start) would otherwise leave 2 MB of its pages on every connection.
    run(db, QStringLiteral("PRAGMA cache_size = -256"));
}

void SqliteDialect::configureFile(QSqlDatabase &db) const
{
    // WAL lets readers and one writer work at once; it is a property of the file. Its index
    // lives in shared memory of one host, so a file on a network file system (a server
    // site's shared database list) keeps a rollback journal, which file locks guard.
    const bool network = paths::isNetworkFileSystem(db.databaseName());
    QSqlQuery q(db);
    if (!q.exec(network ? QStringLiteral("PRAGMA journal_mode = DELETE") : QStringLiteral("PRAGMA journal_mode = WAL")))
        raise(q.lastError());
    q.finish();
}

void SqliteDialect::beforePrepare(QSqlDatabase &db, const QString &sql) const
{
    // A statement prepared on a schema that another connection has changed since this one last
    // read it is prepared again by its first step, and Qt's driver then reads the columns of
    // the new version into room made for the old: a "*" that now stands for more columns
    // corrupts memory. A statement on a table first makes the connection notice the change.
    if (!sqltext::mayListColumns(sql))
        return;
    sqlite3 *handle = nullptr;
    try {
        handle = KESTRUM_UNITY_ID::sqliteHandle(db);
    } catch (const DbError &) {
        return; // not open: the prepare reports it
    }
    sqlite3_exec(handle, "SELECT 1 FROM sqlite_master WHERE 0", nullptr, nullptr, nullptr);
}

void SqliteDialect::beginTransaction(QSqlDatabase &db) const
{
    run(db, QStringLiteral("BEGIN IMMEDIATE"));
}

void SqliteDialect::commitTransaction(QSqlDatabase &db) const
{
    run(db, QStringLiteral("COMMIT"));
}

void SqliteDialect::rollbackTransaction(QSqlDatabase &db) const
{
    run(db, QStringLiteral("ROLLBACK"));
}

void SqliteDialect::setLockTimeout(QSqlDatabase &db, int milliseconds) const
{
    sqlite3_busy_timeout(KESTRUM_UNITY_ID::sqliteHandle(db), milliseconds);
}

namespace { namespace KESTRUM_UNITY_ID {
// Writes a value's digits right-aligned into count characters, zero-padded.
inline void putDigits(QChar *at, int value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        at[i] = QChar(char16_t(u'0' + value % 10));
        value /= 10;
    }
}

// "yyyy-MM-ddTHH:mm:ss.zzz": the date and the wall-clock time as given, whatever the value's
// time zone, with milliseconds always. A null string (stored as NULL) for a year outside
// 0..9999, which the text cannot hold in four digits.
QString timestampText(QDate date, int msecsOfDay)
{
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    if (year < 0 || year > 9999)
        return QString();
    QString text(23, Qt::Uninitialized);
    QChar *c = text.data();
    putDigits(c, year, 4);
    c[4] = u'-';
    putDigits(c + 5, month, 2);
    c[7] = u'-';
    putDigits(c + 8, day, 2);
    c[10] = u'T';
    putDigits(c + 11, msecsOfDay / 3600000, 2);
    c[13] = u':';
    putDigits(c + 14, msecsOfDay / 60000 % 60, 2);
    c[16] = u':';
    putDigits(c + 17, msecsOfDay / 1000 % 60, 2);
    c[19] = u'.';
    putDigits(c + 20, msecsOfDay % 1000, 3);
    return text;
}
} } // namespace KESTRUM_UNITY_ID

QVariant SqliteDialect::toDriver(const QVariant &value) const
{
    // Dates are stored as timestamps, so that a date compares equal to the same day's
    // midnight stored from a date-time (as on Firebird). The text is written by hand: every
    // date of every write passes here.
    if (value.typeId() == QMetaType::QDate) {
        const QDate date = value.toDate();
        if (!date.isValid())
            return QVariant(QMetaType(QMetaType::QString));
        return KESTRUM_UNITY_ID::timestampText(date, 0);
    }
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return QVariant(QMetaType(QMetaType::QString));
        const QTime time = dt.time();
        return KESTRUM_UNITY_ID::timestampText(dt.date(), time.isValid() ? time.msecsSinceStartOfDay() : 0);
    }
    return value;
}

bool SqliteDialect::isLockConflict(const QSqlError &error) const
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (ok && ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED))
        return true;
    return error.databaseText().contains(QLatin1String("database is locked"), Qt::CaseInsensitive);
}

bool SqliteDialect::isFileError(const QSqlError &error) const
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (!ok)
        return false;
    switch (code) {
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

QString SqliteDialect::explained(const QSqlError &error, const QString &text) const
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    QString words;
    if (isLockConflict(error)) {
        words = QStringLiteral("Another user or program kept the database busy for longer than this program waits. "
                               "Nothing was changed by this step; try again in a moment. If it happens again and "
                               "again, ask the other users whether a long task is running.");
    } else if (ok) {
        switch (code) {
        case SQLITE_IOERR:
            words = QStringLiteral("The database file could not be read or written: the disk or the network share that "
                                   "holds it failed. Nothing was changed by this step. Check that the share is "
                                   "reachable and the disk works, then try again.");
            break;
        case SQLITE_FULL:
            words = QStringLiteral("The disk that holds the database is full. Nothing was changed by this step. "
                                   "Free some space on it, then try again.");
            break;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            words = QStringLiteral("The database file may not be written by this user. Nothing was changed. Ask the "
                                   "administrator to give your account write access to the site's folders.");
            break;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            words = QStringLiteral("The database file is damaged or is not a database. Stop working with it and ask "
                                   "the administrator to restore it from the last backup.");
            break;
        default:
            break;
        }
    }
    if (words.isEmpty())
        return text;
    return words + QStringLiteral(" (") + text + QLatin1Char(')');
}
