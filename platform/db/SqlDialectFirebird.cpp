/*
 * Supplies the Firebird side of the dialect in two ways. Catalogue queries and ordinary
 * transactions run on Qt's connection, mostly through the helpers of the base class, while the
 * counter and the creating, configuring and dropping of databases call the client library directly
 * through lazyfbclient. Direct calls report into a status array, which failed() tests and
 * throwFirebird() turns into a DbError. The wording of an error, more than its code, decides
 * whether it counts as a conflict or a lost connection. The cache of result fields is shared by
 * every connection in the process and is guarded by recordLock.
 */
#include "SqlDialectFirebird.h"

#include "Database.h"
#include "LazyFbClient.h"
#include "UnityId.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

constexpr int kStatusSize = 20;

// Joins all the messages of a status array into one line, such as "first - second". fb_interpret
// moves the cursor on by one message at each call and returns 0 at the end, so the array itself
// stays unchanged and can be read again.
QString errorText(const ISC_STATUS *status)
{
    QString text;
    char buffer[512];
    const ISC_STATUS *cursor = status;
    while (lazyfbclient::api().fb_interpret(buffer, sizeof buffer, &cursor)) {
        if (!text.isEmpty())
            text += QLatin1String(" - ");
        text += QString::fromUtf8(buffer);
    }
    return text;
}

// An error needs both parts: the leading 1 that marks an error entry and a code other than zero.
// After a success the second element is 0, so testing the first alone would report every call as
// failed.
bool failed(const ISC_STATUS *status)
{
    return status[0] == 1 && status[1] != 0;
}

// One match is enough. The phrases matter on their own because isLockConflict passes 0 when the
// driver's code is not a number. The last phrase also takes in conflicts with a change already
// committed, so isCommittedConflict has to be asked to tell the two apart.
bool lockConflict(const QString &text, long sqlcode)
{
    return sqlcode == -913 || text.contains(QLatin1String("lock conflict"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("lock time-out"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("deadlock"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("update conflicts"), Qt::CaseInsensitive);
}

// The status array must still be the one the failed call filled: another client call with the same
// array would overwrite the cause before it is read here.
[[noreturn]] void throwFirebird(const ISC_STATUS *status)
{
    const QString text = errorText(status);
    const long sqlcode = lazyfbclient::api().isc_sqlcode(status);
    throw DbError(text.isEmpty() ? QStringLiteral("Firebird error") : text, QString::number(sqlcode),
                  lockConflict(text, sqlcode));
}

// Doubling the inner quotes keeps the value inside its literal: O'Neil becomes 'O''Neil'. CREATE
// DATABASE is sent as plain text without parameters, so its location, user and password all pass
// through here.
QByteArray quotedLiteral(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return (QLatin1Char('\'') + escaped + QLatin1Char('\'')).toUtf8();
}

// Each item is a tag, one length byte and the value. One byte counts to 255 at most, so length and
// value are cut at the same place: 300 bytes go in as length 255 and the first 255 bytes. If the
// two differed, the items after it would be read from the wrong position.
void appendDpbItem(QByteArray &dpb, char item, const QByteArray &value)
{
    dpb.append(item);
    dpb.append(char(qMin<qsizetype>(value.size(), 255)));
    dpb.append(value.left(255));
}

// The result is a copy of the handle Qt's driver holds. The connection stays the owner, so the
// callers must not detach it and may use it only while the connection is open. The size is checked
// before the cast because another driver's handle may be of a different type.
isc_db_handle attachmentOf(QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || v.metaType().sizeOf() != int(sizeof(isc_db_handle)))
        throw DbError(QStringLiteral("The connection is not a Firebird connection"));
    return *static_cast<const isc_db_handle *>(v.constData());
}

// A transaction of our own on the connection's attachment, rolled back unless committed.
class OwnTransaction
{
public:
    // When the start fails, the exception leaves the constructor, so the destructor does not run;
    // there is no transaction to roll back then.
    OwnTransaction(isc_db_handle *db, const QByteArray &tpb)
    {
        ISC_STATUS status[kStatusSize];
        lazyfbclient::api().isc_start_transaction(status, &m_handle, 1, db, static_cast<unsigned short>(tpb.size()), tpb.constData());
        if (failed(status))
            throwFirebird(status);
    }
    // The status of the rollback is not looked at, since a destructor that may run during another
    // exception must not throw.
    ~OwnTransaction()
    {
        if (m_handle) {
            ISC_STATUS status[kStatusSize];
            lazyfbclient::api().isc_rollback_transaction(status, &m_handle);
        }
    }
    // The handle is cleared only after a successful commit. If the commit fails it stays set, and
    // the destructor rolls the transaction back.
    void commit()
    {
        ISC_STATUS status[kStatusSize];
        lazyfbclient::api().isc_commit_transaction(status, &m_handle);
        if (failed(status))
            throwFirebird(status);
        m_handle = 0;
    }
    isc_tr_handle *handle() { return &m_handle; }
    OwnTransaction(const OwnTransaction &) = delete;
    OwnTransaction &operator=(const OwnTransaction &) = delete;

private:
    isc_tr_handle m_handle = 0;
};

// The shape of an executed statement's result, from the descriptors the client library
// keeps since the statement was prepared (no round trip): for each column its name, alias,
// relation, type, subtype, scale, length and nullability. Empty when it cannot be read.
QByteArray resultShape(const QSqlQuery &query)
{
    const QSqlResult *result = query.result();
    const QVariant h = result ? result->handle() : QVariant();
    if (!h.isValid() || h.metaType().sizeOf() != int(sizeof(isc_stmt_handle)))
        return {};
    isc_stmt_handle statement = *static_cast<const isc_stmt_handle *>(h.constData());
    if (!statement)
        return {};
    // The number of columns is not known beforehand, so the first pass has room for one and learns
    // the count. With 12 columns it finds sqld 12 against sqln 1, and the second pass allocates
    // 12. A single-column result is finished in the first pass.
    short columns = 1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // XSQLDA ends in an array whose real length is set at run time, so it is allocated as raw
        // memory of the computed size. The owner frees it on every way out, including the
        // continue.
        std::unique_ptr<void, void (*)(void *)> memory(::operator new(XSQLDA_LENGTH(columns)),
                                                       [](void *p) { ::operator delete(p); });
        auto *descriptors = static_cast<XSQLDA *>(memory.get());
        descriptors->version = SQLDA_VERSION1;
        descriptors->sqln = columns;
        ISC_STATUS status[kStatusSize];
        if (lazyfbclient::api().isc_dsql_describe(status, &statement, SQL_DIALECT_V6, descriptors) != 0 || failed(status))
            return {};
        if (descriptors->sqld > descriptors->sqln) {
            columns = descriptors->sqld;
            continue;
        }
        // A statement that returns no columns leaves this empty, which the caller treats like a
        // shape that could not be read.
        QByteArray shape;
        for (int i = 0; i < descriptors->sqld; ++i) {
            const XSQLVAR &v = descriptors->sqlvar[i];
            shape += QByteArray::number(v.sqltype) + ',' + QByteArray::number(v.sqlsubtype) + ','
                + QByteArray::number(v.sqlscale) + ',' + QByteArray::number(v.sqllen) + ','
                + QByteArray(v.relname, v.relname_length) + '.' + QByteArray(v.sqlname, v.sqlname_length) + ' '
                + QByteArray(v.aliasname, v.aliasname_length) + ';';
        }
        return shape;
    }
    return {};
}

// The fields of results by database and shape. Qt's driver reads the catalogue once for each
// scaled numeric column of every result it describes (a round trip each: a table with a dozen
// money columns costs a dozen statements at each opening); the fields of a shape seen before
// are the same.
QMutex recordLock;
// Read and written only under recordLock, as queries on different threads may ask at once. The
// entries carry field descriptions without row values.
QHash<QByteArray, QSqlRecord> records;
constexpr int kMaxRecords = 512;

} } // namespace KESTRUM_UNITY_ID

// The type names are filled in by position, so they must keep the order of the fields in
// TypeNames; two swapped strings would still compile. The final true says that an unquoted name
// stands for its upper-case spelling.
FirebirdDialect::FirebirdDialect()
    : SqlDialect(Kind::Firebird,
                 TypeNames{QStringLiteral("VARCHAR(%1)"), QStringLiteral("TIMESTAMP"), QStringLiteral("NUMERIC(15,2)"),
                           QStringLiteral("INTEGER"), QStringLiteral("BLOB SUB_TYPE TEXT"), QStringLiteral("VARCHAR(5)"),
                           QStringLiteral("BLOB SUB_TYPE BINARY"), QStringLiteral("DOUBLE PRECISION")},
                 QStringLiteral("||"), QStringLiteral("char_length"),
                 IdentifierQuotes{QLatin1Char('"'), QLatin1Char('"'), true})
{
}

QString FirebirdDialect::substring(const QString &expr, const QString &start, const QString &count) const
{
    return QStringLiteral("SUBSTRING(%1 FROM %2 FOR %3)").arg(expr, start, count);
}

QString FirebirdDialect::nullSafeEqual(const QString &left, const QString &right) const
{
    return QStringLiteral("%1 IS NOT DISTINCT FROM %2").arg(left, right);
}

QString FirebirdDialect::expressionIndexSql(const QString &name, const QString &table, const QString &expression, bool unique) const
{
    // The word UNIQUE brings its own trailing space, so both forms are spaced correctly: "CREATE
    // UNIQUE INDEX X ON T COMPUTED BY (upper(KEY))" and "CREATE INDEX X ON T COMPUTED BY
    // (upper(KEY))".
    return QStringLiteral("CREATE %1INDEX %2 ON %3 COMPUTED BY (%4)").arg(unique ? QStringLiteral("UNIQUE ") : QString(), name, table, expression);
}

// Firebird takes the limit directly after SELECT, so it is inserted there: "select a from t" with
// 10 rows becomes "select FIRST 10 a from t". Text that does not begin with SELECT, for example
// one that begins with WITH, comes back without a limit.
QString FirebirdDialect::limitRows(const QString &select, int rows) const
{
    static const QRegularExpression selectRe(QStringLiteral("^\\s*select\\s+"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = selectRe.match(select);
    if (!m.hasMatch())
        return select;
    return select.left(m.capturedEnd()) + QStringLiteral("FIRST %1 ").arg(rows) + select.mid(m.capturedEnd());
}

// Builds a condition with three placeholders, which must be bound with catalogueNameValues in the
// same order. The first two compare the stored name directly, so an index can serve them; the
// third has to compute UPPER(TRIM()) for the rows it reads. When all three find nothing, COALESCE
// gives null, the comparison is not true and no row matches.
QString FirebirdDialect::catalogueNameIs(const QString &column, const QString &kind)
{
    const QString table = kind == QLatin1String("INDEX") ? QStringLiteral("RDB$INDICES") : QStringLiteral("RDB$RELATIONS");
    const QString name = QStringLiteral("RDB$%1_NAME").arg(kind);
    // COALESCE evaluates its arguments in turn, so the scan runs only when both look-ups miss.
    return QStringLiteral("%1 = COALESCE((SELECT %3 FROM %2 WHERE %3 = ?), (SELECT %3 FROM %2 WHERE %3 = ?), "
                          "(SELECT FIRST 1 %3 FROM %2 WHERE UPPER(TRIM(%3)) = ?))")
        .arg(column, table, name);
}

// The three values in the order of the placeholders: as given, in capitals for the direct look-up,
// and in capitals for the scan. " customer " gives "customer", "CUSTOMER", "CUSTOMER". A name
// created in quotes as "Customer" is then found by the scan.
QVariantList FirebirdDialect::catalogueNameValues(const QString &name)
{
    const QString given = name.trimmed();
    return {given, given.toUpper(), given.toUpper()};
}

bool FirebirdDialect::tableExists(QSqlDatabase &db, const QString &table) const
{
    return single(db,
                  QStringLiteral("SELECT count(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE ")
                      + catalogueNameIs(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("RELATION")),
                  catalogueNameValues(table))
               .toInt()
        > 0;
}

bool FirebirdDialect::indexExists(QSqlDatabase &db, const QString &index) const
{
    return single(db,
                  QStringLiteral("SELECT count(RDB$INDEX_NAME) FROM RDB$INDICES WHERE ")
                      + catalogueNameIs(QStringLiteral("RDB$INDEX_NAME"), QStringLiteral("INDEX")),
                  catalogueNameValues(index))
               .toInt()
        > 0;
}

// The three values for the table come first and the field's value last, because positional
// parameters follow the order of the text; moving the field condition ahead of the table condition
// would mean moving its value too.
bool FirebirdDialect::fieldExists(QSqlDatabase &db, const QString &table, const QString &field) const
{
    // The table's own few columns are compared without regard to case.
    return single(db,
                  QStringLiteral("SELECT count(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE ")
                      + catalogueNameIs(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("RELATION"))
                      + QStringLiteral(" AND UPPER(TRIM(RDB$FIELD_NAME)) = ?"),
                  catalogueNameValues(table) << field.trimmed().toUpper())
               .toInt()
        > 0;
}

QStringList FirebirdDialect::columnNames(QSqlDatabase &db, const QString &table) const
{
    return column(db,
                  QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE ")
                      + catalogueNameIs(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("RELATION"))
                      + QStringLiteral(" ORDER BY RDB$FIELD_POSITION"),
                  catalogueNameValues(table));
}

// A null system flag counts as 0, so such a table is listed as a user table. Views are told from
// tables by their stored definition, RDB$VIEW_BLR, which is null for a table.
QStringList FirebirdDialect::tableNames(QSqlDatabase &db) const
{
    return column(db, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                     "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                                     "ORDER BY RDB$RELATION_NAME"));
}

// Three kinds of row come back in one result: 0 for a relation with one of its columns, 1 for an
// index, 2 for a column of a primary key. The loop relies on ORDER BY 1, 2, 4: columns arrive in
// their position, and the keys come after every column they refer to. The unused places are filled
// with NULL because all parts of a UNION need the same number of columns.
bool FirebirdDialect::readCatalogue(QSqlDatabase &db, CatalogueSnapshot &into) const
{
    // Relations with their fields and types, then the indexes, in one statement: a server
    // answers it with a few fetches instead of a round trip for each question of an upgrade.
    QSqlQuery q = executed(db,
                           QStringLiteral("SELECT 0, TRIM(r.RDB$RELATION_NAME), TRIM(f.RDB$FIELD_NAME), f.RDB$FIELD_POSITION, "
                                          "b.RDB$FIELD_TYPE, b.RDB$FIELD_SUB_TYPE, b.RDB$FIELD_SCALE, b.RDB$CHARACTER_LENGTH "
                                          "FROM RDB$RELATIONS r "
                                          "LEFT JOIN RDB$RELATION_FIELDS f ON f.RDB$RELATION_NAME = r.RDB$RELATION_NAME "
                                          "LEFT JOIN RDB$FIELDS b ON b.RDB$FIELD_NAME = f.RDB$FIELD_SOURCE "
                                          "UNION ALL SELECT 1, TRIM(RDB$INDEX_NAME), NULL, NULL, NULL, NULL, NULL, NULL "
                                          "FROM RDB$INDICES "
                                          "UNION ALL SELECT 2, TRIM(c.RDB$RELATION_NAME), TRIM(s.RDB$FIELD_NAME), s.RDB$FIELD_POSITION, "
                                          "NULL, NULL, NULL, NULL FROM RDB$RELATION_CONSTRAINTS c "
                                          "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                                          "WHERE c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY 1, 2, 4"),
                           {});
    while (q.next()) {
        const QString name = q.value(1).toString().toUpper();
        const int kind = q.value(0).toInt();
        if (kind == 1) {
            into.indexes.insert(name);
            continue;
        }
        // The entry is created even when the relation has no fields. The outer join returns such a
        // relation once with a null field name, so it still counts as existing, with an empty
        // column list.
        QList<CatalogueSnapshot::Column> &columns = into.tables[name];
        if (kind == 2) {
            // A primary-key segment, after all the columns (ordered by kind).
            const QString field = q.value(2).toString();
            for (CatalogueSnapshot::Column &c : columns) {
                // Both names come trimmed from the same catalogue, so an exact comparison is
                // enough. Segment positions count from 0 while the snapshot counts from 1: the
                // first key column has position 0 and is stored as 1, leaving 0 for columns
                // outside the key.
                if (c.name == field)
                    c.primaryKeyPosition = q.value(3).toInt() + 1;
            }
            continue;
        }
        // The values fill Column by position: name, type, subType, scale, length. A null number,
        // such as the character length of an integer column, becomes 0. The declared type and the
        // key position keep their defaults here.
        if (!q.value(2).isNull())
            columns.append({q.value(2).toString(), q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt(),
                            q.value(7).toInt()});
    }
    return true;
}

// Returns the names in capitals, unlike columnNames, which keeps the catalogue's spelling; a
// caller comparing the two has to ignore case.
QStringList FirebirdDialect::textBlobColumns(QSqlDatabase &db, const QString &table) const
{
    return column(db,
                  QStringLiteral("SELECT UPPER(TRIM(a.RDB$FIELD_NAME)) FROM RDB$RELATION_FIELDS a "
                                 "JOIN RDB$FIELDS b ON b.RDB$FIELD_NAME = a.RDB$FIELD_SOURCE "
                                 "WHERE b.RDB$FIELD_TYPE = 261 AND b.RDB$FIELD_SUB_TYPE = 1 AND ")
                      + catalogueNameIs(QStringLiteral("a.RDB$RELATION_NAME"), QStringLiteral("RELATION")),
                  catalogueNameValues(table));
}

// The type passes through columnType, so a caller may give it as the system writes it:
// "varchar(80)" for column C of table T gives "ALTER TABLE T ALTER C TYPE VARCHAR(80)".
QString FirebirdDialect::widenColumnSql(const QString &table, const QString &column, const QString &type) const
{
    return QStringLiteral("ALTER TABLE %1 ALTER %2 TYPE %3").arg(table.trimmed(), column.trimmed(), columnType(type));
}

void FirebirdDialect::beginTransaction(QSqlDatabase &db) const
{
    if (!db.transaction())
        raise(db.lastError());
}

void FirebirdDialect::commitTransaction(QSqlDatabase &db) const
{
    if (!db.commit())
        raise(db.lastError());
}

void FirebirdDialect::rollbackTransaction(QSqlDatabase &db) const
{
    if (!db.rollback())
        raise(db.lastError());
}

// The flag for a surrounding transaction is ignored: a number taken here stays taken when the
// caller rolls back, which leaves a gap. The caller's open transaction must not have written this
// table itself, since to the server it is a competitor like any other and the call would wait for
// it until the timeout. With a counter at 10 and step 5 the result is 15, and the block is 11 to
// 15.
qint64 FirebirdDialect::incrementCounter(QSqlDatabase &db, const QString &table, const QString &column,
                                         int lockWaitMs, bool, qint64 step) const
{
    // Qt starts every transaction in the client's default mode (snapshot, wait without end).
    // The counter runs in a transaction of its own instead: read committed, reserving the
    // table for protected write (competitors queue at the start instead of failing with an
    // update conflict), and waiting at most lockWaitMs (in whole seconds, at least one).
    // Being separate from any transaction of the connection, the number is committed at
    // once, like the engine's table post.
    isc_db_handle attachment = KESTRUM_UNITY_ID::attachmentOf(db);
    // The name in the parameter block is compared as stored, without the folding that unquoted SQL
    // names get, so it is put in capitals here. Its length has to fit the single byte written
    // before it.
    const QByteArray relation = table.trimmed().toUpper().toUtf8();
    // Rounds up, so the wait is never shorter than asked: 2500 ms gives (2500 + 999) / 1000 = 3
    // seconds, and 0 ms gives the minimum of 1.
    const qint32 seconds = qMax(1, (lockWaitMs + 999) / 1000);
    QByteArray tpb;
    tpb.append(char(isc_tpb_version3));
    tpb.append(char(isc_tpb_write));
    tpb.append(char(isc_tpb_read_committed));
    tpb.append(char(isc_tpb_rec_version));
    tpb.append(char(isc_tpb_wait));
    tpb.append(char(isc_tpb_lock_timeout));
    tpb.append(char(4));
    // The number goes in with its lowest byte first, whatever the byte order of the machine, after
    // the length byte 4: 3 seconds are 3, 0, 0, 0 and 300 seconds are 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        tpb.append(char((seconds >> (8 * i)) & 0xff));
    // The reservation is read as one sequence: the lock kind, the length of the name, the name,
    // then the protection level. These four must stay together and in this order.
    tpb.append(char(isc_tpb_lock_write));
    tpb.append(char(relation.size()));
    tpb.append(relation);
    tpb.append(char(isc_tpb_protected));

    KESTRUM_UNITY_ID::OwnTransaction tr(&attachment, tpb);

    // The step is a number formatted here, never text from outside.
    const QByteArray sql =
        QStringLiteral("UPDATE %1 SET %2 = %2 + %3 RETURNING %2").arg(table, column).arg(qMax<qint64>(1, step)).toUtf8();
    ISC_INT64 value = 0;
    short nullIndicator = 0;
    XSQLDA *out = static_cast<XSQLDA *>(::operator new(XSQLDA_LENGTH(1)));
    std::unique_ptr<void, void (*)(void *)> outOwner(out, [](void *p) { ::operator delete(p); });
    out->version = SQLDA_VERSION1;
    out->sqln = 1;
    out->sqld = 1;
    XSQLVAR &var = out->sqlvar[0];
    // The added 1 marks the value as nullable, which makes the client report a null through
    // sqlind. The result is written straight into value and nullIndicator, so both must outlive
    // the call below.
    var.sqltype = SQL_INT64 + 1;
    var.sqlscale = 0;
    var.sqlsubtype = 0;
    var.sqllen = sizeof(ISC_INT64);
    var.sqldata = reinterpret_cast<ISC_SCHAR *>(&value);
    var.sqlind = &nullIndicator;

    ISC_STATUS status[KESTRUM_UNITY_ID::kStatusSize];
    lazyfbclient::api().isc_dsql_exec_immed2(status, &attachment, tr.handle(), 0, sql.constData(), SQL_DIALECT_V6, nullptr, out);
    if (KESTRUM_UNITY_ID::failed(status))
        KESTRUM_UNITY_ID::throwFirebird(status);
    // An update that meets no row still succeeds, but its RETURNING value is null. Throwing before
    // the commit lets the transaction roll back as it goes out of scope.
    if (nullIndicator < 0)
        throw DbError(QStringLiteral("Table %1 holds no row").arg(table));
    tr.commit();
    return value;
}

// Returns the fields without values, whether they come from the cache or are read now; only the
// fallback for an unreadable shape returns the query's record as it is. The host and database are
// part of the key because equal shapes in two databases need not have the same fields.
QSqlRecord FirebirdDialect::resultRecord(QSqlDatabase &db, const QSqlQuery &query) const
{
    const QByteArray shape = KESTRUM_UNITY_ID::resultShape(query);
    if (shape.isEmpty())
        return query.record();
    const QByteArray key = db.hostName().toUtf8() + ':' + db.databaseName().toUtf8() + '|' + shape;
    {
        QMutexLocker lock(&KESTRUM_UNITY_ID::recordLock);
        const auto known = KESTRUM_UNITY_ID::records.constFind(key);
        if (known != KESTRUM_UNITY_ID::records.constEnd())
            return *known;
    }
    // Done outside the lock, since describing the fields may cost round trips and would hold up
    // other threads. Two threads may therefore read the same shape at once; the later insert just
    // replaces an equal entry.
    QSqlRecord record = query.record();
    record.clearValues();
    QMutexLocker lock(&KESTRUM_UNITY_ID::recordLock);
    // A full cache is emptied as a whole instead of entry by entry. The shapes still in use come
    // back at their next query, at the cost of one more reading each.
    if (KESTRUM_UNITY_ID::records.size() >= KESTRUM_UNITY_ID::kMaxRecords)
        KESTRUM_UNITY_ID::records.clear();
    KESTRUM_UNITY_ID::records.insert(key, record);
    return record;
}

bool FirebirdDialect::isLockConflict(const QSqlError &error) const
{
    bool ok = false;
    const long code = error.nativeErrorCode().toLong(&ok);
    return KESTRUM_UNITY_ID::lockConflict(error.databaseText(), ok ? code : 0);
}

// An error recognised here also satisfies isLockConflict, because that one accepts the shorter
// phrase "update conflicts". Code that handles the two differently has to ask this question first.
bool FirebirdDialect::isCommittedConflict(const QSqlError &error) const
{
    // A statement that waited for the other writer and then met its committed version is
    // refused as an update conflict; one that gave up waiting, or would not wait, says
    // "lock time-out" or "lock conflict" first.
    const QString text = error.databaseText();
    return text.contains(QLatin1String("update conflicts with concurrent update"), Qt::CaseInsensitive)
        && !text.contains(QLatin1String("lock time-out"), Qt::CaseInsensitive)
        && !text.contains(QLatin1String("lock conflict"), Qt::CaseInsensitive);
}

// Searches the database's text and the driver's text together, as either may carry the words; the
// space keeps the end of one from running into the start of the other.
bool FirebirdDialect::isConnectionLost(const QSqlError &error) const
{
    // The client's words for a broken or refused network connection (code -902, which
    // also covers other faults, so the words decide). A server that is stopping or starting
    // refuses a new connection with its log-in error before it refuses the connection itself:
    // the same outage in other words.
    const QString text = error.databaseText() + QLatin1Char(' ') + error.driverText();
    static const char *const lost[] = {"Error writing data to the connection", "Error reading data from the connection",
                                       "connection shutdown", "Unable to complete network request",
                                       "connection lost", "Connection refused", "Failed to establish a connection",
                                       "Error occurred during login"};
    for (const char *words : lost) {
        if (text.contains(QLatin1String(words), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// A lost connection is tested first, so a text that matches both groups is explained as an outage.
// Errors of neither kind keep the driver's text unchanged.
QString FirebirdDialect::explained(const QSqlError &error, const QString &text) const
{
    if (isConnectionLost(error))
        return QStringLiteral("The database server cannot be reached: it has stopped or the network is down. Nothing "
                              "of this step was stored; what you entered is still on the screen. Try again in a "
                              "moment; if the server stays out of reach, tell the administrator. (")
            + text + QLatin1Char(')');
    if (isLockConflict(error))
        return QStringLiteral("Another user is changing the same data. Nothing was changed by this step; try again in "
                              "a moment. (")
            + text + QLatin1Char(')');
    return text;
}

// The statement runs with empty handles because no connection exists yet; when it succeeds, db
// holds an attachment to the new database. It is detached at once, so callers open their own
// connection afterwards.
void FirebirdDialect::createDatabase(const QString &location, const QString &user, const QString &password)
{
    const QByteArray sql = "CREATE DATABASE " + KESTRUM_UNITY_ID::quotedLiteral(location) + " USER " + KESTRUM_UNITY_ID::quotedLiteral(user)
        + " PASSWORD " + KESTRUM_UNITY_ID::quotedLiteral(password) + " PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8";
    ISC_STATUS status[KESTRUM_UNITY_ID::kStatusSize];
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    lazyfbclient::api().isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), SQL_DIALECT_V6, nullptr);
    if (KESTRUM_UNITY_ID::failed(status))
        KESTRUM_UNITY_ID::throwFirebird(status);
    lazyfbclient::api().isc_detach_database(status, &db);
    if (KESTRUM_UNITY_ID::failed(status))
        KESTRUM_UNITY_ID::throwFirebird(status);
}

// No statement is run: the setting travels in the attach parameters and is applied by attaching,
// so the connection can be closed straight away. The item is a tag, length 1 and the value 1 or 0.
void FirebirdDialect::setForcedWrites(const QString &location, const QString &user, const QString &password, bool on)
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    KESTRUM_UNITY_ID::appendDpbItem(dpb, char(isc_dpb_user_name), user.toUtf8());
    KESTRUM_UNITY_ID::appendDpbItem(dpb, char(isc_dpb_password), password.toUtf8());
    dpb.append(char(isc_dpb_force_write));
    dpb.append(char(1));
    dpb.append(char(on ? 1 : 0));
    const QByteArray path = location.toUtf8();
    ISC_STATUS status[KESTRUM_UNITY_ID::kStatusSize];
    isc_db_handle db = 0;
    lazyfbclient::api().isc_attach_database(status, 0, path.constData(), &db, static_cast<short>(dpb.size()), dpb.constData());
    if (KESTRUM_UNITY_ID::failed(status))
        KESTRUM_UNITY_ID::throwFirebird(status);
    lazyfbclient::api().isc_detach_database(status, &db);
    if (KESTRUM_UNITY_ID::failed(status))
        KESTRUM_UNITY_ID::throwFirebird(status);
}

// Creates a database at the location only to obtain a connection with the role, runs the
// statements there and drops it again. The location must therefore be free, as CREATE DATABASE
// fails on an existing file. The statements share one transaction: the first failure ends the run
// and rolls back those before it.
void FirebirdDialect::runAsServerAdministrator(const QString &location, const QString &user, const QString &password,
                                               const QStringList &statements)
{
    // The role is granted to the connection that makes the database, not to a later one.
    const QByteArray create = "CREATE DATABASE " + KESTRUM_UNITY_ID::quotedLiteral(location) + " USER "
        + KESTRUM_UNITY_ID::quotedLiteral(user) + " PASSWORD " + KESTRUM_UNITY_ID::quotedLiteral(password) + " ROLE RDB$ADMIN";
    ISC_STATUS status[KESTRUM_UNITY_ID::kStatusSize];
    isc_db_handle db = 0;
    isc_tr_handle none = 0;
    lazyfbclient::api().isc_dsql_execute_immediate(status, &db, &none, 0, create.constData(), SQL_DIALECT_V6, nullptr);
    if (KESTRUM_UNITY_ID::failed(status))
        KESTRUM_UNITY_ID::throwFirebird(status);
    QString error;
    // The error is kept as text so that the database is removed in either case. Leaving the try
    // block destroys the transaction first, which matters because the database cannot be dropped
    // while it is still open. The text from throwFirebird is never empty, so an empty error
    // afterwards means success.
    try {
        KESTRUM_UNITY_ID::OwnTransaction tr(&db, QByteArray(1, char(isc_tpb_version3)));
        for (const QString &sql : statements) {
            const QByteArray text = sql.toUtf8();
            lazyfbclient::api().isc_dsql_execute_immediate(status, &db, tr.handle(), 0, text.constData(), SQL_DIALECT_V6, nullptr);
            if (KESTRUM_UNITY_ID::failed(status))
                KESTRUM_UNITY_ID::throwFirebird(status);
        }
        tr.commit();
    } catch (const DbError &e) {
        error = e.message();
    }
    ISC_STATUS dropped[KESTRUM_UNITY_ID::kStatusSize];
    lazyfbclient::api().isc_drop_database(dropped, &db);
    // When the drop fails the attachment is still open, so it is closed here. This failure is not
    // reported; only an error of the statements reaches the caller.
    if (KESTRUM_UNITY_ID::failed(dropped)) {
        ISC_STATUS ignored[KESTRUM_UNITY_ID::kStatusSize];
        lazyfbclient::api().isc_detach_database(ignored, &db);
    }
    if (!error.isEmpty())
        throw DbError(error);
}

// Dropping works on an attachment, so the database is attached first, and a successful drop ends
// that attachment too. Only a failed drop leaves something to detach.
void FirebirdDialect::dropDatabase(const QString &location, const QString &user, const QString &password)
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    KESTRUM_UNITY_ID::appendDpbItem(dpb, char(isc_dpb_user_name), user.toUtf8());
    KESTRUM_UNITY_ID::appendDpbItem(dpb, char(isc_dpb_password), password.toUtf8());
    const QByteArray path = location.toUtf8();
    ISC_STATUS status[KESTRUM_UNITY_ID::kStatusSize];
    isc_db_handle db = 0;
    lazyfbclient::api().isc_attach_database(status, 0, path.constData(), &db, static_cast<short>(dpb.size()), dpb.constData());
    if (KESTRUM_UNITY_ID::failed(status))
        KESTRUM_UNITY_ID::throwFirebird(status);
    lazyfbclient::api().isc_drop_database(status, &db);
    if (KESTRUM_UNITY_ID::failed(status)) {
        // The detach gets a status array of its own and its outcome is ignored, so that the error
        // thrown is the reason the drop failed.
        ISC_STATUS ignored[KESTRUM_UNITY_ID::kStatusSize];
        const QString text = KESTRUM_UNITY_ID::errorText(status);
        lazyfbclient::api().isc_detach_database(ignored, &db);
        throw DbError(text);
    }
}
