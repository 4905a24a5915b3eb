/*
 * Turns maps of column names and values into INSERT and UPDATE statements and runs them on a
 * Database. Names become part of the SQL text, so they pass checkName first, while values travel
 * in a parameter map: new ones under the column name, key ones under OLD_ plus the name. upsert is
 * built on updateRow and insertRow, whose guards join the transaction it holds.
 */
#include "RowWriter.h"

#include "Database.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "UpdateSql.h"

#include <QList>
#include <QPair>
#include <algorithm>

namespace { namespace KESTRUM_UNITY_ID {

using Columns = QList<QPair<QString, QVariant>>;

void checkName(const QString &name)
{
    if (!SqlDialect::isIdentifier(name))
        throw DbError(QStringLiteral("Not a table or column name: %1").arg(name));
}

// The maps' columns in order, a later map's value replacing an earlier one's for the same
// column (names compared without case).
Columns rowWriterColumns(std::initializer_list<const QVariantMap *> maps)
{
    Columns columns;
    for (const QVariantMap *map : maps) {
        for (auto it = map->constBegin(); it != map->constEnd(); ++it) {
            checkName(it.key());
            // A map keeps AField and AFIELD as two entries, since its keys are case-sensitive.
            // Here they become one column, with the first spelling and place and the last value,
            // so that a statement does not name a column twice.
            auto same = std::find_if(columns.begin(), columns.end(), [&](const QPair<QString, QVariant> &c) {
                return c.first.compare(it.key(), Qt::CaseInsensitive) == 0;
            });
            if (same != columns.end())
                same->second = it.value();
            else
                columns.append({it.key(), it.value()});
        }
    }
    return columns;
}

QStringList rowWriterNames(const Columns &columns)
{
    QStringList names;
    for (const auto &c : columns)
        names << c.first;
    return names;
}

// The key columns as the update object compares them; their values go into params as
// ":OLD_column" (none for a null value, compared with "IS NULL").
QList<UpdateSql::KeyColumn> rowWriterKeys(const Columns &key, rows::KeyMatch match, QVariantMap &params)
{
    QList<UpdateSql::KeyColumn> keys;
    for (const auto &k : key) {
        keys.append({k.first, k.second.isNull(), match == rows::KeyMatch::IgnoreCase});
        // The prefix keeps old and new values apart: moving AFIELD from 12 to 13 binds OLD_AFIELD
        // = 12 and AFIELD = 13.
        if (!k.second.isNull())
            params.insert(QStringLiteral("OLD_") + k.first, k.second);
    }
    return keys;
}

} } // namespace KESTRUM_UNITY_ID

namespace rows {

void insertRow(Database &db, const QString &table, const QVariantMap &values)
{
    KESTRUM_UNITY_ID::checkName(table);
    const KESTRUM_UNITY_ID::Columns columns = KESTRUM_UNITY_ID::rowWriterColumns({&values});
    if (columns.isEmpty())
        throw DbError(QStringLiteral("No values to insert into %1").arg(table));
    QVariantMap params;
    for (const auto &c : columns)
        params.insert(c.first, c.second);
    // Opened after the checks, so a bad name or an empty map raises before the guard exists.
    TransactionGuard guard(db, TransactionGuard::JoinOpen);
    db.execute(UpdateSql::insertStatement(table, KESTRUM_UNITY_ID::rowWriterNames(columns)), params);
    guard.commit();
}

int updateRow(Database &db, const QString &table, const QVariantMap &key, const QVariantMap &values, KeyMatch match)
{
    KESTRUM_UNITY_ID::checkName(table);
    const KESTRUM_UNITY_ID::Columns keyColumns = KESTRUM_UNITY_ID::rowWriterColumns({&key});
    const KESTRUM_UNITY_ID::Columns columns = KESTRUM_UNITY_ID::rowWriterColumns({&values});
    // Without a key the update would have no condition to limit it to some rows.
    if (keyColumns.isEmpty())
        throw DbError(QStringLiteral("No key to find the rows of %1").arg(table));
    if (columns.isEmpty())
        throw DbError(QStringLiteral("No values to set in %1").arg(table));
    QVariantMap params;
    for (const auto &c : columns)
        params.insert(c.first, c.second);
    const QList<UpdateSql::KeyColumn> keys = KESTRUM_UNITY_ID::rowWriterKeys(keyColumns, match, params);
    TransactionGuard guard(db, TransactionGuard::JoinOpen);
    const int changed = db.execute(UpdateSql::modifyStatement(table, KESTRUM_UNITY_ID::rowWriterNames(columns), keys), params);
    guard.commit();
    return changed;
}

Upserted upsert(Database &db, const QString &table, const QVariantMap &key, const QVariantMap &values, KeyMatch match,
                const QVariantMap &insertOnly)
{
    KESTRUM_UNITY_ID::checkName(table);
    const KESTRUM_UNITY_ID::Columns keyColumns = KESTRUM_UNITY_ID::rowWriterColumns({&key});
    if (keyColumns.isEmpty())
        throw DbError(QStringLiteral("No key to find the rows of %1").arg(table));
    // Holds the search and the insert together as one unit; the nested calls join it.
    TransactionGuard guard(db, TransactionGuard::JoinOpen);
    bool found;
    // An UPDATE needs something to set, and updateRow raises on empty values, so here a count
    // tells whether the row exists.
    if (values.isEmpty()) {
        QVariantMap params;
        const QList<UpdateSql::KeyColumn> keys = KESTRUM_UNITY_ID::rowWriterKeys(keyColumns, match, params);
        found = db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, UpdateSql::keyCondition(keys)), params)
                    .toLongLong()
                > 0;
    } else {
        found = updateRow(db, table, key, values, match) > 0;
    }
    if (!found) {
        QVariantMap row;
        // Later maps win: key A = 1, insertOnly B = 0 and values B = 5 give a row with A = 1 and B
        // = 5. Under IgnoreCase a key value that no other map replaces is inserted as the caller
        // wrote it.
        for (const auto &c : KESTRUM_UNITY_ID::rowWriterColumns({&key, &insertOnly, &values}))
            row.insert(c.first, c.second);
        insertRow(db, table, row);
    }
    guard.commit();
    return found ? Upserted::Updated : Upserted::Inserted;
}

} // namespace rows
