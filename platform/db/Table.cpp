/*
 * Turns a table name, key fields and an order into the SELECT and update settings of the
 * underlying Query. Each of the three setters stores its value and rebuilds both, so they may be
 * called in any order; until a table name is set, the statement stays empty.
 */
#include "Table.h"

#include "ColumnCatalog.h"
#include "Database.h"
#include "UpdateSql.h"

Table::Table(QObject *parent)
    : Query(parent)
{
    setRequestLive(true);
}

Table::Table(Database *database, QObject *parent)
    : Table(parent)
{
    setDatabase(database);
}

void Table::setTableName(const QString &table)
{
    m_table = table.trimmed();
    rebuild();
}

QString Table::tableName() const
{
    return m_table;
}

void Table::setKeyFields(const QStringList &keyFields)
{
    m_keys = keyFields;
    rebuild();
}

QStringList Table::keyFields() const
{
    return m_keys;
}

void Table::setIndexFieldNames(const QString &fields)
{
    m_index = fields;
    rebuild();
}

QString Table::indexFieldNames() const
{
    return m_index;
}

void Table::rebuild()
{
    if (m_table.isEmpty()) {
        setSql(QString());
        return;
    }
    // Table and column names come from code, never from data.
    QString sql = QStringLiteral("SELECT * FROM ") + m_table;
    QStringList order;
    // "A; B;" becomes "ORDER BY A, B": empty parts are dropped and blanks trimmed.
    for (const QString &f : m_index.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        order.append(f.trimmed());
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    setSql(sql);
    setUpdateTable(m_table, m_keys);
}

bool Table::findKey(const QVariantList &keyValues)
{
    QStringList keys = m_keys;
    // The primary key looked up here is not stored, so keyFields() still returns what was given.
    if (keys.isEmpty() && database())
        keys = columncatalog::primaryKey(*database(), m_table);
    if (keys.isEmpty())
        throw DbError(QStringLiteral("Table %1 has no key").arg(m_table));
    // Values must follow the order of the key fields; a single one is passed bare rather than as a
    // list.
    return locate(keys.join(QLatin1Char(';')), keyValues.size() == 1 ? keyValues.first() : QVariant(keyValues));
}
