#include "uBulkWrite.h"

#include "Database.h"
#include "SqlDialect.h"
#include "uSettings.h"

#include <QSqlError>

namespace { namespace KESTRUM_UNITY_ID {

QString checked(Database &db, const QString &name)
{
    if (!SqlDialect::isIdentifier(name))
        throw DbError(QStringLiteral("'%1' is not a column or table name").arg(name));
    return db.dialect().quoteIdentifier(name);
}

QVariant valueOf(const QVariantMap &values, const QString &name)
{
    const auto found = values.constFind(name);
    return found == values.constEnd() ? QVariant() : found.value();
}

} } // namespace KESTRUM_UNITY_ID

BulkStatement::BulkStatement(Database &db, const QString &sql)
    : m_db(db)
    , m_query(db.newQuery())
{
    m_names = db.prepare(m_query, sql);
}

int BulkStatement::run(const QVariantMap &params)
{
    m_db.bindValues(m_query, m_names, params);
    if (!m_query.exec())
        throw m_db.errorFrom(m_query.lastError());
    return m_query.numRowsAffected();
}

QString BulkInsertSql(Database &db, const QString &table, const QStringList &columns)
{
    QStringList names;
    QStringList params;
    for (const QString &column : columns) {
        names << KESTRUM_UNITY_ID::checked(db, column);
        params << QLatin1Char(':') + column;
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(KESTRUM_UNITY_ID::checked(db, table), names.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
}

QString BulkModifySql(Database &db, const QString &table, const QStringList &keys, const QStringList &columns)
{
    QStringList sets;
    QStringList where;
    for (const QString &key : keys)
        where << KESTRUM_UNITY_ID::checked(db, key) + QStringLiteral(" = :OLD_") + key;
    for (const QString &column : columns) {
        const QString name = KESTRUM_UNITY_ID::checked(db, column);
        sets << name + QStringLiteral(" = :") + column;
        where << db.dialect().nullSafeEqual(name, QStringLiteral(":OLD_") + column);
    }
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
        .arg(KESTRUM_UNITY_ID::checked(db, table), sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
}

void BulkModify(BulkStatement &statement, TLogFile &log, const QString &owner, const QString &table, const QStringList &keys,
                const QVariantMap &oldValues, const QVariantMap &values)
{
    QVariantMap params = values;
    for (auto it = oldValues.constBegin(); it != oldValues.constEnd(); ++it)
        params.insert(QStringLiteral("OLD_") + it.key(), it.value());
    if (statement.run(params) == 0)
        throw DbError::recordChanged();
    QList<TLogFile::LoggedColumn> logged;
    for (const QString &key : keys) {
        const QVariant old = KESTRUM_UNITY_ID::valueOf(oldValues, key);
        logged.append({key, old, values.contains(key) ? values.value(key) : old});
    }
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (!keys.contains(it.key()))
            logged.append({it.key(), KESTRUM_UNITY_ID::valueOf(oldValues, it.key()), it.value()});
    }
    log.LogRow(ltModified, CurrentUserName(), GetCurrentDatabaseName(), owner, table, logged);
}

void BulkInsert(BulkStatement &statement, TLogFile &log, const QString &owner, const QString &table, const QStringList &columns,
                const QVariantMap &values)
{
    statement.run(values);
    QList<TLogFile::LoggedColumn> logged;
    for (const QString &column : columns)
        logged.append({column, {}, KESTRUM_UNITY_ID::valueOf(values, column)});
    log.LogRow(ltInserted, CurrentUserName(), GetCurrentDatabaseName(), owner, table, logged);
}
