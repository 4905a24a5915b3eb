#pragma once

#include "DataSetTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

class Database;
class QSqlField;

// Declared column types and primary keys read from a database's catalogue, so that a
// dataset knows a money column from a double, a text blob from a binary one and a
// timestamp from text (SQLite stores timestamps as text, Firebird returns text blobs as bytes).
namespace columncatalog {

struct ColumnInfo
{
    QString name;        // as the catalogue spells it
    FieldType type = ftUnknown;
    int size = 0;        // characters of a text column
    int scale = 0;       // decimals of a numeric column
    bool fixedChar = false; // CHAR: values come back blank-padded
};

// The columns of a table in their order; empty when the table is unknown. Throws DbError.
QList<ColumnInfo> columns(Database &db, const QString &table);

// The primary-key columns of a table in key order; empty when it has none. Throws DbError.
QStringList primaryKey(Database &db, const QString &table);

// The field type of a declared SQL type ("varchar(30)", "numeric(15,2)", "timestamp",
// "blob sub_type text", "TEXT", "BLOB", ...).
ColumnInfo fromDeclaration(const QString &name, const QString &declaredType);

// The field type of a result column the catalogue does not describe (an expression).
ColumnInfo fromResultField(const QSqlField &field);

} // namespace columncatalog
