/*
 * Turns lists of column names and values into parameterised INSERT, UPDATE and DELETE statements
 * for one table, runs them row by row and logs what was written. The static builders fix the order
 * of the placeholders and run() binds by position, so the lists passed to a write must follow that
 * order. The column list of a method's first call shapes the statement that its later calls reuse.
 * A row reaches the log after its statement has succeeded.
 */
#include "uBulkWrite.h"

#include "Clock.h"
#include "Database.h"
#include "SqlDialect.h"
#include "uErrorText.h"
#include "uSettings.h"

#include <QSqlError>

namespace { namespace KESTRUM_UNITY_ID {

// Names cannot be bound as parameters and go into the SQL text itself, so one that fails the
// identifier test throws before a statement is built.
QString checked(Database &db, const QString &name)
{
    if (!SqlDialect::isIdentifier(name))
        throw DbError(QStringLiteral("'%1' is not a column or table name").arg(name));
    return db.dialect().quoteIdentifier(name);
}

} } // namespace KESTRUM_UNITY_ID

BulkWriter::BulkWriter(Database &db, TLogFile &log, const QString &owner, const QString &table, const QStringList &keys)
    : m_db(db)
    , m_log(log)
    , m_owner(owner)
    , m_table(table)
    , m_keys(keys)
    , m_user(CurrentUserName())
    , m_database(GetCurrentDatabaseName())
    , m_moment(wallclock::now())
{
}

BulkWriter::~BulkWriter() = default;

QString BulkWriter::insertSql(Database &db, const QString &table, const QStringList &columns)
{
    QStringList names;
    for (const QString &column : columns)
        names << KESTRUM_UNITY_ID::checked(db, column);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(KESTRUM_UNITY_ID::checked(db, table), names.join(QStringLiteral(", ")),
             QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
}

// With key K and columns A and B the text is SET A = ?, B = ? WHERE K = ? plus a null-safe test of
// A and of B: five placeholders, filled by new A, new B, K, old A, old B.
QString BulkWriter::modifySql(Database &db, const QString &table, const QStringList &keys, const QStringList &columns)
{
    QStringList sets;
    QStringList where;
    for (const QString &key : keys)
        where << KESTRUM_UNITY_ID::checked(db, key) + QStringLiteral(" = ?");
    for (const QString &column : columns) {
        const QString name = KESTRUM_UNITY_ID::checked(db, column);
        sets << name + QStringLiteral(" = ?");
        where << db.dialect().nullSafeEqual(name, QStringLiteral("?"));
    }
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
        .arg(KESTRUM_UNITY_ID::checked(db, table), sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
}

QString BulkWriter::removeSql(Database &db, const QString &table, const QStringList &keys, const QStringList &columns)
{
    QStringList where;
    for (const QString &key : keys)
        where << KESTRUM_UNITY_ID::checked(db, key) + QStringLiteral(" = ?");
    // A plain = does not match NULL in SQL, so a column that was read as NULL needs the null-safe
    // form for its row to be found.
    for (const QString &column : columns)
        where << db.dialect().nullSafeEqual(KESTRUM_UNITY_ID::checked(db, column), QStringLiteral("?"));
    return QStringLiteral("DELETE FROM %1 WHERE %2").arg(KESTRUM_UNITY_ID::checked(db, table), where.join(QStringLiteral(" AND ")));
}

void BulkWriter::run(QSqlQuery &query, const QVariantList &values)
{
    const SqlDialect &dialect = m_db.dialect();
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, dialect.toDriver(values.at(i)));
    if (!query.exec())
        throw m_db.errorFrom(query.lastError());
}

void BulkWriter::modify(const QStringList &columns, const QVariantList &old, const QVariantList &values)
{
    if (!m_modify) {
        m_modify = std::make_unique<QSqlQuery>(m_db.newQuery());
        m_db.prepare(*m_modify, modifySql(m_db, m_table, m_keys, columns));
    }
    // The new values, then the key, then the values as read.
    m_modify->finish();
    // With one key and two columns, values holds 2 entries and old holds 3, which gives the 5
    // positions modifySql() laid out.
    run(*m_modify, values + old);
    if (m_modify->numRowsAffected() == 0)
        throw BulkJobChangedError();
    QList<TLogFile::LoggedColumn> logged;
    logged.reserve(m_keys.size() + columns.size());
    // Keys are logged with the same value before and after. The columns' old values start behind
    // the keys in old: with one key, column 0 is old.value(1).
    for (int i = 0; i < m_keys.size(); ++i)
        logged.append({m_keys.at(i), old.value(i), old.value(i)});
    for (int i = 0; i < columns.size(); ++i)
        logged.append({columns.at(i), old.value(m_keys.size() + i), values.value(i)});
    m_log.LogRow(ltModified, m_user, m_database, m_owner, m_table, logged, m_moment);
}

void BulkWriter::insert(const QStringList &columns, const QVariantList &values)
{
    if (!m_insert) {
        m_insert = std::make_unique<QSqlQuery>(m_db.newQuery());
        m_db.prepare(*m_insert, insertSql(m_db, m_table, columns));
    }
    run(*m_insert, values);
    QList<TLogFile::LoggedColumn> logged;
    logged.reserve(columns.size());
    for (int i = 0; i < columns.size(); ++i)
        logged.append({columns.at(i), {}, values.value(i)});
    m_log.LogRow(ltInserted, m_user, m_database, m_owner, m_table, logged, m_moment);
}

void BulkWriter::remove(const QStringList &columns, const QVariantList &old)
{
    if (!m_remove) {
        m_remove = std::make_unique<QSqlQuery>(m_db.newQuery());
        m_db.prepare(*m_remove, removeSql(m_db, m_table, m_keys, columns));
    }
    // Releases the previous row's execution but keeps the statement prepared.
    m_remove->finish();
    run(*m_remove, old);
    // Checked before logging, so a row that was not found leaves no line in the log.
    if (m_remove->numRowsAffected() == 0)
        throw BulkJobChangedError();
    QList<TLogFile::LoggedColumn> logged;
    logged.reserve(m_keys.size() + columns.size());
    for (int i = 0; i < m_keys.size(); ++i)
        logged.append({m_keys.at(i), old.value(i), old.value(i)});
    for (int i = 0; i < columns.size(); ++i)
        logged.append({columns.at(i), old.value(m_keys.size() + i), old.value(m_keys.size() + i)});
    m_log.LogRow(ltDeleted, m_user, m_database, m_owner, m_table, logged, m_moment);
}
