/*
 * Describes a table's columns and primary key as plain field types and names, whichever database
 * engine is behind the connection. columns() and primaryKey() take the same path: the snapshot of
 * an open catalogue scope answers first, then SQL on the engine's own catalogue for SQLite and
 * Firebird, and for other kinds the Qt driver's description. Three mappers produce ColumnInfo,
 * from Firebird type codes, from declared type text and from a result field's Qt type. The SQL
 * reads go through catalogueQuery(), which may run its work twice. The only changing state kept
 * between calls is the per-thread cache in fromDeclaration().
 */
#include "ColumnCatalog.h"

#include "Database.h"
#include "SqlDialectFirebird.h"
#include "UnityId.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <iterator>

namespace { namespace KESTRUM_UNITY_ID {

// The catalogue's rows for one question, read whole on the connection: a connection the server
// dropped meanwhile is asked again on a new one (as every statement is), and a read cut off
// halfway raises rather than answering with part of the columns.
QList<QVariantList> catalogueQuery(Database &db, const QString &sql, const QVariantList &values)
{
    QList<QVariantList> rows;
    db.runReconnecting([&] {
        // The block may run a second time after a lost connection; without this, rows read before
        // the loss would appear twice.
        rows.clear();
        // Made inside the block, because a second run needs a query on the new connection; one
        // made outside would still belong to the dropped one.
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw db.errorFrom(q.lastError());
        for (const QVariant &value : values)
            q.addBindValue(value);
        if (!q.exec())
            throw db.errorFrom(q.lastError());
        const int count = q.record().count();
        while (q.next()) {
            QVariantList row;
            row.reserve(count);
            for (int i = 0; i < count; ++i)
                row.append(q.value(i));
            rows.append(std::move(row));
        }
        // next() returns false both at the end of the rows and on a failure, so only the error
        // tells a whole answer from a broken one.
        if (q.lastError().isValid())
            throw db.errorFrom(q.lastError());
    });
    return rows;
}

// The table's columns as an open CatalogueScope read them; null outside a scope, where the
// driver reads table by table, or for a table the snapshot leaves to the per-table question.
const QList<SqlDialect::CatalogueSnapshot::Column> *scopedColumns(Database &db, const QString &table)
{
    const SqlDialect::CatalogueSnapshot *catalogue = db.scopedCatalogue();
    if (!catalogue)
        return nullptr;
    // Static because its address is returned and must outlive the call.
    static const QList<SqlDialect::CatalogueSnapshot::Column> none;
    // The snapshot is looked up by trimmed upper-case name, so " orders" and "Orders" find the
    // same table.
    const auto found = catalogue->tables.constFind(table.trimmed().toUpper());
    // The pointer leads into the snapshot, which the connection may replace after a schema change:
    // use it at once and don't keep it.
    if (found != catalogue->tables.cend())
        return &*found;
    // A snapshot holding every table proves that a missing one doesn't exist, hence the empty
    // list. Otherwise null sends the caller on to ask for this table alone.
    return catalogue->holdsEveryTable ? &none : nullptr;
}

// Firebird's RDB$FIELDS type codes.
columncatalog::ColumnInfo catalogueFirebirdColumn(const QString &name, int type, int subType, int scale, int length)
{
    columncatalog::ColumnInfo c;
    c.name = name;
    switch (type) {
    case 7:  // smallint
    case 8:  // integer
    case 16: // bigint
        // Firebird stores exact numerics as scaled integers with a negative scale: numeric(15,2)
        // arrives as type 16 with scale -2 and becomes ftBCD with scale 2. With scale 0 the same
        // type is a plain ftLargeint.
        if (scale < 0) {
            c.type = ftBCD;
            c.scale = -scale;
        } else {
            c.type = type == 16 ? ftLargeint : ftInteger;
        }
        break;
    case 10: // float
    case 27: // double precision
        c.type = ftFloat;
        break;
    case 12:
        c.type = ftDate;
        break;
    case 13:
        c.type = ftTime;
        break;
    case 35:
        c.type = ftDateTime;
        break;
    case 14: // char
        c.type = ftString;
        c.size = length;
        c.fixedChar = true;
        break;
    case 37: // varchar
        c.type = ftString;
        c.size = length;
        break;
    case 261:
        // Subtype 1 is text; all other subtypes are treated as binary.
        c.type = subType == 1 ? ftMemo : ftBlob;
        break;
    case 23:
        c.type = ftBoolean;
        break;
    default:
        c.type = ftUnknown;
        break;
    }
    return c;
}

} } // namespace KESTRUM_UNITY_ID

namespace columncatalog {

// Matches words anywhere in the lower-cased declaration, and the first branch that fits wins, so
// the order of the tests is part of the rule. Text that fits none gives ftUnknown.
ColumnInfo fromDeclaration(const QString &name, const QString &declaredType)
{
    // A database declares few distinct types, asked about for every column of every dataset
    // opened: each is worked out once per thread.
    thread_local QHash<QString, ColumnInfo> known;
    // The key is the text exactly as passed, so "INTEGER" and "integer" take an entry each, with
    // equal results.
    if (const auto found = known.constFind(declaredType); found != known.cend()) {
        ColumnInfo c = *found;
        c.name = name;
        return c;
    }
    // Bounds the cache if declarations keep differing: a new text arriving when more than 1000 are
    // held empties it first.
    if (known.size() > 1000)
        known.clear();
    static const QRegularExpression sizes(QStringLiteral("\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
    ColumnInfo c;
    const QString t = declaredType.trimmed().toLower();
    const QRegularExpressionMatch m = sizes.match(t);
    const int first = m.hasMatch() ? m.captured(1).toInt() : 0;
    // The second group is absent in "varchar(30)", which gives first 30 and second 0;
    // "numeric(15,2)" gives 15 and 2.
    const int second = m.hasMatch() && m.lastCapturedIndex() >= 2 ? m.captured(2).toInt() : 0;
    // Tested before "char", since "blob sub_type text character set utf8" contains that word too
    // and would otherwise become a string.
    if (t.contains(QLatin1String("blob"))) {
        c.type = (t.contains(QLatin1String("text")) || t.contains(QLatin1String("sub_type 1"))) ? ftMemo : ftBlob;
    } else if (t.contains(QLatin1String("char")) || t.contains(QLatin1String("clob"))) {
        c.type = ftString;
        c.size = first;
        c.fixedChar = t.startsWith(QLatin1String("char")) || t.startsWith(QLatin1String("nchar"));
    } else if (t.contains(QLatin1String("text")) || t.contains(QLatin1String("memo"))) {
        c.type = ftMemo;
    } else if (t.contains(QLatin1String("numeric")) || t.contains(QLatin1String("decimal"))) {
        // Without decimals the value is whole: "numeric(10)" and "numeric(10,0)" both leave second
        // at 0 and become ftLargeint, while "numeric(15,2)" becomes ftBCD with scale 2.
        if (second > 0) {
            c.type = ftBCD;
            c.scale = second;
        } else {
            c.type = ftLargeint;
        }
    } else if (t.contains(QLatin1String("bigint")) || t.contains(QLatin1String("int64"))) {
        // Has to precede the "int" test, which "bigint" would also pass and so come out as
        // ftInteger.
        c.type = ftLargeint;
    } else if (t.contains(QLatin1String("int"))) {
        c.type = ftInteger;
    } else if (t.contains(QLatin1String("double")) || t.contains(QLatin1String("float"))
               || t.contains(QLatin1String("real"))) {
        c.type = ftFloat;
    } else if (t.contains(QLatin1String("timestamp")) || t.contains(QLatin1String("datetime"))) {
        // Has to precede the two tests below: "timestamp" contains "time" and "datetime" contains
        // "date".
        c.type = ftDateTime;
    } else if (t.contains(QLatin1String("date"))) {
        c.type = ftDate;
    } else if (t.contains(QLatin1String("time"))) {
        c.type = ftTime;
    } else if (t.contains(QLatin1String("bool"))) {
        c.type = ftBoolean;
    } else {
        c.type = ftUnknown;
    }
    // Stored before the name is set, because one entry serves every column of this type; a cache
    // hit fills in its own name.
    known.insert(declaredType, c);
    c.name = name;
    return c;
}

ColumnInfo fromResultField(const QSqlField &field)
{
    ColumnInfo c;
    c.name = field.name();
    switch (field.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt:
        c.type = ftInteger;
        break;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        c.type = ftLargeint;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        // Firebird reports the scale of a numeric expression as the precision.
        if (field.precision() > 0) {
            // Here the decimals arrive as a positive number, unlike the negative scale in
            // Firebird's catalogue: precision 2 gives scale 2.
            c.type = ftBCD;
            c.scale = field.precision();
        } else {
            c.type = ftFloat;
        }
        break;
    case QMetaType::QDateTime:
        c.type = ftDateTime;
        break;
    case QMetaType::QDate:
        c.type = ftDate;
        break;
    case QMetaType::QTime:
        c.type = ftTime;
        break;
    case QMetaType::Bool:
        c.type = ftBoolean;
        break;
    case QMetaType::QByteArray:
        // A text blob can't be told from a binary one by this type, so this function never answers
        // ftMemo.
        c.type = ftBlob;
        break;
    case QMetaType::QString:
        c.type = ftString;
        // Firebird's CHAR (SQL_TEXT, with or without its null flag) comes back blank-padded.
        c.fixedChar = (field.typeID() & ~1) == 452;
        break;
    default:
        c.type = ftUnknown;
        break;
    }
    return c;
}

QList<ColumnInfo> columns(Database &db, const QString &table)
{
    QList<ColumnInfo> result;
    const QString kind = db.kind();
    // An empty list is an answer too: the table is then known not to exist, and no query follows.
    // Only null falls through to the reads below.
    if (const QList<SqlDialect::CatalogueSnapshot::Column> *scoped = KESTRUM_UNITY_ID::scopedColumns(db, table)) {
        for (const SqlDialect::CatalogueSnapshot::Column &c : *scoped)
            result.append(kind == QLatin1String("firebird")
                              ? KESTRUM_UNITY_ID::catalogueFirebirdColumn(c.name, c.type, c.subType, c.scale, c.length)
                              : fromDeclaration(c.name, c.declaredType));
        return result;
    }
    if (kind == QLatin1String("sqlite")) {
        for (const QVariantList &row : KESTRUM_UNITY_ID::catalogueQuery(
                 db, QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"), {table.trimmed()}))
            result.append(fromDeclaration(row.at(0).toString(), row.at(1).toString()));
    } else if (kind == QLatin1String("firebird")) {
        // RDB$RELATION_FIELDS lists the table's columns, and RDB$FIELD_SOURCE leads to the
        // RDB$FIELDS row that holds the type. The order of the selected values must match the
        // row.at() indexes below.
        const QList<QVariantList> rows = KESTRUM_UNITY_ID::catalogueQuery(
            db,
            QStringLiteral("SELECT TRIM(a.RDB$FIELD_NAME), b.RDB$FIELD_TYPE, b.RDB$FIELD_SUB_TYPE, "
                           "b.RDB$FIELD_SCALE, b.RDB$CHARACTER_LENGTH "
                           "FROM RDB$RELATION_FIELDS a JOIN RDB$FIELDS b ON b.RDB$FIELD_NAME = a.RDB$FIELD_SOURCE "
                           "WHERE ")
                + FirebirdDialect::catalogueNameIs(QStringLiteral("a.RDB$RELATION_NAME"), QStringLiteral("RELATION"))
                + QStringLiteral(" ORDER BY a.RDB$FIELD_POSITION"),
            FirebirdDialect::catalogueNameValues(table));
        // Null catalogue values read as 0 here, such as the character length of a number column.
        for (const QVariantList &row : rows)
            result.append(KESTRUM_UNITY_ID::catalogueFirebirdColumn(row.at(0).toString().trimmed(), row.at(1).toInt(),
                                                                    row.at(2).toInt(), row.at(3).toInt(), row.at(4).toInt()));
    } else {
        // Other engines have no catalogue SQL here; the driver's fields for the table are mapped
        // the way a query result's are.
        const QSqlRecord rec = db.connection().record(table.trimmed());
        for (int i = 0; i < rec.count(); ++i)
            result.append(fromResultField(rec.field(i)));
    }
    return result;
}

// Returns the columns in key order, which may differ from their order in the table.
QStringList primaryKey(Database &db, const QString &table)
{
    QStringList result;
    if (const QList<SqlDialect::CatalogueSnapshot::Column> *scoped = KESTRUM_UNITY_ID::scopedColumns(db, table)) {
        QList<SqlDialect::CatalogueSnapshot::Column> key;
        // Position 0 means outside the key. With a at 2, b at 0 and c at 1, a and c are kept and
        // the sort below gives c, a.
        std::copy_if(scoped->begin(), scoped->end(), std::back_inserter(key),
                     [](const SqlDialect::CatalogueSnapshot::Column &c) { return c.primaryKeyPosition > 0; });
        std::stable_sort(key.begin(), key.end(), [](const auto &a, const auto &b) { return a.primaryKeyPosition < b.primaryKeyPosition; });
        for (const SqlDialect::CatalogueSnapshot::Column &c : key)
            result.append(c.name);
        return result;
    }
    const QString kind = db.kind();
    if (kind == QLatin1String("sqlite")) {
        // SQLite's pk is 0 outside the key and otherwise the column's place in it, counted from 1.
        for (const QVariantList &row : KESTRUM_UNITY_ID::catalogueQuery(
                 db, QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"), {table.trimmed()}))
            result.append(row.at(0).toString());
    } else if (kind == QLatin1String("firebird")) {
        // The constraint names the index that enforces it, and that index's segments are the key
        // columns, ordered by their position.
        const QList<QVariantList> rows = KESTRUM_UNITY_ID::catalogueQuery(
            db,
            QStringLiteral("SELECT TRIM(s.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS c "
                           "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                           "WHERE c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND ")
                + FirebirdDialect::catalogueNameIs(QStringLiteral("c.RDB$RELATION_NAME"), QStringLiteral("RELATION"))
                + QStringLiteral(" ORDER BY s.RDB$FIELD_POSITION"),
            FirebirdDialect::catalogueNameValues(table));
        for (const QVariantList &row : rows)
            result.append(row.at(0).toString().trimmed());
    } else {
        const QSqlIndex index = db.connection().primaryIndex(table.trimmed());
        for (int i = 0; i < index.count(); ++i)
            result.append(index.fieldName(i));
    }
    return result;
}

} // namespace columncatalog
