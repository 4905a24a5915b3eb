#pragma once

#include <QString>
#include <QVariantMap>

class Database;

// Writing single rows by column name, with the statements the update object makes
// (UpdateSql::insertStatement / modifyStatement): every value is bound, never pasted, and
// each call is one unit in a TransactionGuard that joins the caller's open transaction.
// Table and column names pass SqlDialect::isIdentifier; a name that does not raises DbError.
// A null key value is matched with "IS NULL".
//
//   rows::upsert(db, QStringLiteral("LABEL"), {{QStringLiteral("AFIELD"), 12}},
//                {{QStringLiteral("CAPTION"), caption}});
namespace rows {

// How key columns are compared with the key's values.
enum class KeyMatch {
    Exact,     // column = :OLD_column
    IgnoreCase // upper(column) = upper(:OLD_column), for text keys typed by users
};

enum class Upserted { Updated, Inserted };

// Inserts one row of column -> value.
void insertRow(Database &db, const QString &table, const QVariantMap &values);

// Sets `values` in the rows whose key columns hold `key`'s values; returns how many rows
// matched. A column in both maps changes the key: rows are found by the old value (key)
// and given the new one (values). Raises DbError when `values` is empty.
int updateRow(Database &db, const QString &table, const QVariantMap &key, const QVariantMap &values,
              KeyMatch match = KeyMatch::Exact);

// Updates the rows with the key, or, when none has it, inserts one row of the key, the
// values and `insertOnly` (defaults for a new row; a column in values or insertOnly wins over
// the key's value). With no values, an existing row is left as it is.
Upserted upsert(Database &db, const QString &table, const QVariantMap &key, const QVariantMap &values,
                KeyMatch match = KeyMatch::Exact, const QVariantMap &insertOnly = {});

} // namespace rows
