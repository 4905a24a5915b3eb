#include "SqlDialectOdbc.h"

#include "Database.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>

OdbcDialect::OdbcDialect()
    : SqlDialect(Kind::Odbc,
                 TypeNames{QStringLiteral("NVARCHAR(%1)"), QStringLiteral("DATETIME2"), QStringLiteral("NUMERIC(15,2)"),
                           QStringLiteral("INT"), QStringLiteral("NVARCHAR(MAX)"), QStringLiteral("NVARCHAR(5)"),
                           QStringLiteral("VARBINARY(MAX)"), QStringLiteral("FLOAT")},
                 QStringLiteral("+"), QStringLiteral("len"), IdentifierQuotes{QLatin1Char('['), QLatin1Char(']'), false})
{
}

QString OdbcDialect::limitRows(const QString &select, int rows) const
{
    static const QRegularExpression selectRe(QStringLiteral("^\\s*select\\s+(distinct\\s+)?"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = selectRe.match(select);
    if (!m.hasMatch())
        return select;
    return select.left(m.capturedEnd()) + QStringLiteral("TOP %1 ").arg(rows) + select.mid(m.capturedEnd());
}

bool OdbcDialect::tableExists(QSqlDatabase &db, const QString &table) const
{
    return single(db, QStringLiteral("SELECT count(*) FROM INFORMATION_SCHEMA.TABLES WHERE upper(TABLE_NAME) = ?"),
                  {table.trimmed().toUpper()})
               .toInt()
        > 0;
}

bool OdbcDialect::indexExists(QSqlDatabase &db, const QString &index) const
{
    return single(db, QStringLiteral("SELECT count(*) FROM sys.indexes WHERE upper(name) = ?"), {index.trimmed().toUpper()})
               .toInt()
        > 0;
}

QStringList OdbcDialect::columnNames(QSqlDatabase &db, const QString &table) const
{
    return column(db,
                  QStringLiteral("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE upper(TABLE_NAME) = ? "
                                 "ORDER BY ORDINAL_POSITION"),
                  {table.trimmed().toUpper()});
}

QStringList OdbcDialect::tableNames(QSqlDatabase &db) const
{
    return column(db, QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = 'BASE TABLE' "
                                     "ORDER BY TABLE_NAME"));
}

QString OdbcDialect::widenColumnSql(const QString &table, const QString &column, const QString &type) const
{
    return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 %3").arg(table.trimmed(), column.trimmed(), columnType(type));
}

void OdbcDialect::beginTransaction(QSqlDatabase &db) const
{
    if (!db.transaction())
        raise(db.lastError());
}

void OdbcDialect::commitTransaction(QSqlDatabase &db) const
{
    if (!db.commit())
        raise(db.lastError());
}

void OdbcDialect::rollbackTransaction(QSqlDatabase &db) const
{
    if (!db.rollback())
        raise(db.lastError());
}

void OdbcDialect::setLockTimeout(QSqlDatabase &db, int milliseconds) const
{
    run(db, QStringLiteral("SET LOCK_TIMEOUT %1").arg(milliseconds));
}

bool OdbcDialect::isLockConflict(const QSqlError &error) const
{
    // 1222: lock request time out; 1205: chosen as deadlock victim.
    const QString code = error.nativeErrorCode();
    return code.contains(QLatin1String("1222")) || code.contains(QLatin1String("1205"));
}
