#include "SqlDialectSqlite.h"
#include "Paths.h"

#include "Database.h"
#include "UnityId.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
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

QString SqliteDialect::limitRows(const QString &select, int rows) const
{
    return select.trimmed() + QStringLiteral(" LIMIT ") + QString::number(rows);
}

bool SqliteDialect::tableExists(QSqlDatabase &db, const QString &table) const
{
    return single(db,
                  QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table', 'view') "
                                 "AND upper(name) = ?"),
                  {table.trimmed().toUpper()})
               .toInt()
        > 0;
}

bool SqliteDialect::indexExists(QSqlDatabase &db, const QString &index) const
{
    return single(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND upper(name) = ?"),
                  {index.trimmed().toUpper()})
               .toInt()
        > 0;
}

QStringList SqliteDialect::columnNames(QSqlDatabase &db, const QString &table) const
{
    return column(db, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table.trimmed()});
}

QStringList SqliteDialect::tableNames(QSqlDatabase &db) const
{
    return column(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' "
                                     "ESCAPE '!' ORDER BY name"));
}

QString SqliteDialect::widenColumnSql(const QString &, const QString &, const QString &) const
{
    return {}; // SQLite does not enforce declared widths.
}

void SqliteDialect::configureConnection(QSqlDatabase &db) const
{
    sqlite3 *handle = KESTRUM_UNITY_ID::sqliteHandle(db);
    // String literals in double quotes would be accepted silently and then fail on Firebird.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    run(db, QStringLiteral("PRAGMA foreign_keys = OFF"));
    QSqlQuery q(db);
    // WAL lets readers and one writer work at once; it is a property of the file. Its index
    // lives in shared memory of one host, so a file on a network file system (a server
    // site's shared database list) keeps a rollback journal, which file locks guard.
    const bool network = paths::isNetworkFileSystem(db.databaseName());
    if (!q.exec(network ? QStringLiteral("PRAGMA journal_mode = DELETE") : QStringLiteral("PRAGMA journal_mode = WAL")))
        raise(q.lastError());
    q.finish();
    run(db, QStringLiteral("PRAGMA synchronous = NORMAL"));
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

QVariant SqliteDialect::toDriver(const QVariant &value) const
{
    // Dates are stored as timestamps, so that a date compares equal to the same day's
    // midnight stored from a date-time (as on Firebird).
    if (value.typeId() == QMetaType::QDate) {
        const QDate date = value.toDate();
        if (!date.isValid())
            return QVariant(QMetaType(QMetaType::QString));
        return QDateTime(date, QTime(0, 0)).toString(Qt::ISODateWithMs);
    }
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return QVariant(QMetaType(QMetaType::QString));
        return QDateTime(dt.date(), dt.time()).toString(Qt::ISODateWithMs);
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
