#include "UpdateSql.h"

#include "ColumnCatalog.h"
#include "Database.h"
#include "Query.h"
#include "SqlDialect.h"
#include "SqlText.h"
#include "UnityId.h"

#include <QHash>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>

namespace { namespace KESTRUM_UNITY_ID {
// The slot of the modify that finds the row only while every column the dataset read from
// the table still holds what was read (beside the three kinds).
constexpr int kRowAsRead = 3;
constexpr int kSlots = 4;
} } // namespace KESTRUM_UNITY_ID

struct UpdateSql::Private
{
    struct Statement
    {
        QString text;
        QString positional;    // `text` with "?" for its parameters
        QPointer<Database> database; // the connection's owner, which keeps it between saves
        QString given;         // the statement before the driver's check was added to it
        int check = 0;         // how the rows it touched are checked (Check)
        QList<int> paramIndex; // for each "?", its parameter in params[kind] (-1: none)
        std::unique_ptr<QSqlQuery> query;
        QString connection;
    };
    // Which field fills each parameter, worked out once per statement and column layout.
    struct Plan
    {
        QString text;
        QList<Field *> layout;
        QList<const Field *> fields; // per parameter; nullptr: the handler's own
        QList<bool> old;
    };

    QString sql[3];
    Params params[KESTRUM_UNITY_ID::kSlots];
    QString paramsFor[KESTRUM_UNITY_ID::kSlots]; // the text the parameter list was made for
    QString current[KESTRUM_UNITY_ID::kSlots];   // the text setParams filled the parameters for
    Statement statements[KESTRUM_UNITY_ID::kSlots];
    Plan plans[KESTRUM_UNITY_ID::kSlots];
    QPointer<Query> dataSet;

    // forTable
    bool generated = false;
    QString table;
    QStringList keys;
    QStringList onlyColumns; // the columns forTable was limited to (empty: the table's)
    QList<Field *> generatedFor; // the dataset's columns the statements were made for
    const SqlDialect *dialect = nullptr; // ... and the driver
    QStringList columns;  // written by an insert; a modify sets those changed
    QStringList checked;  // compared with their old values by a delete
    QStringList keyColumns;
    QString generatedSql[3];
    QList<const Field *> checkedFields; // the fields of `checked`, in its order
    // The dataset's columns of the table that a change-log line writes (blobs left out):
    // compared as read by the modify of kRowAsRead. Empty when the table's columns are unknown.
    QStringList rowColumns;
    // The modify statements made for the last set of changed columns.
    QStringList lastChanged;
    QString lastModify, lastRowAsRead;
    bool wroteRowAsRead = false;
};

UpdateSql::UpdateSql()
    : d(std::make_unique<Private>())
{
}

UpdateSql::UpdateSql(const QString &modifySql, const QString &insertSql, const QString &deleteSql)
    : UpdateSql()
{
    d->sql[ukModify] = modifySql;
    d->sql[ukInsert] = insertSql;
    d->sql[ukDelete] = deleteSql;
}

UpdateSql UpdateSql::forTable(const QString &table, const QStringList &keyFields, const QStringList &columns)
{
    UpdateSql u;
    u.d->generated = true;
    u.d->table = table.trimmed();
    u.d->keys = keyFields;
    u.d->onlyColumns = columns;
    return u;
}

UpdateSql::~UpdateSql() = default;

UpdateSql::UpdateSql(UpdateSql &&other) noexcept
    : d(std::move(other.d))
{
}

UpdateSql &UpdateSql::operator=(UpdateSql &&other) noexcept
{
    if (this == &other)
        return *this;
    // A dataset that points at this object keeps using it.
    QPointer<Query> attached = d ? d->dataSet : QPointer<Query>();
    d = std::move(other.d);
    if (d && !d->dataSet)
        d->dataSet = attached;
    return *this;
}

namespace { namespace KESTRUM_UNITY_ID {

void checkKind(UpdateKind kind)
{
    if (kind < ukModify || kind > ukDelete)
        throw DbError(QStringLiteral("Unknown update kind"));
}

} } // namespace KESTRUM_UNITY_ID

void UpdateSql::setSql(UpdateKind kind, const QString &sql)
{
    KESTRUM_UNITY_ID::checkKind(kind);
    d->generated = false;
    d->sql[kind] = sql;
}

QString UpdateSql::tableName() const
{
    return d->table;
}

QStringList UpdateSql::keyFields() const
{
    return d->generated && !d->keyColumns.isEmpty() ? d->keyColumns : d->keys;
}

Query *UpdateSql::dataSet() const
{
    return d->dataSet;
}

void UpdateSql::setDataSet(Query *dataSet)
{
    if (d->dataSet != dataSet)
        unprepare();
    d->dataSet = dataSet;
}

namespace { namespace KESTRUM_UNITY_ID {

bool isKey(const UpdateSql::Private &p, const QString &column)
{
    return p.keyColumns.contains(column, Qt::CaseInsensitive);
}

// A column compared with its value when the record was read, null or not.
QString unchanged(const UpdateSql::Private &p, const QString &column)
{
    return p.dialect->nullSafeEqual(column, QStringLiteral(":OLD_") + column);
}

// The WHERE of a modify or delete: the key by its old values, and the columns listed as they
// were read, so that a row another user changed (or deleted) since is not found. Without a
// key every column identifies the row.
QString updateSqlWhere(const UpdateSql::Private &p, const QStringList &checked)
{
    QStringList where;
    for (const QString &k : p.keyColumns)
        where.append(k + QStringLiteral(" = :OLD_") + k);
    for (const QString &c : p.keyColumns.isEmpty() ? p.checked : checked) {
        if (!isKey(p, c))
            where.append(unchanged(p, c));
    }
    return where.join(QStringLiteral(" AND "));
}

// The SET list of a modify of `changed`: each column to its new value; with none changed, the
// first key (or checked) column to its own old value, so that the statement still finds the row.
QStringList modifySets(const UpdateSql::Private &p, const QStringList &changed)
{
    QStringList sets;
    for (const QString &c : changed)
        sets.append(c + QStringLiteral(" = :") + c);
    if (sets.isEmpty()) {
        const QString first = p.keyColumns.isEmpty() ? p.checked.first() : p.keyColumns.first();
        sets.append(first + QStringLiteral(" = :OLD_") + first);
    }
    return sets;
}

// The modify of a record whose `changed` columns differ from what was read: only those are
// set (a column another user changed meanwhile and this user did not is left as it is now),
// and only those are compared with their old values besides the key. A record posted
// without a change writes nothing but must still be there.
QString modify(const UpdateSql::Private &p, const QStringList &changed)
{
    const QStringList sets = modifySets(p, changed);
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(p.table, sets.join(QStringLiteral(", ")), updateSqlWhere(p, changed));
}

// Whether a field's value differs from the value read: null against a value counts; equal
// values of different variant types may count as changed, which only compares one more column.
bool fieldChanged(const Field &f)
{
    const QVariant now = f.value();
    const QVariant old = f.oldValue();
    if (now.isNull() || old.isNull())
        return now.isNull() != old.isNull();
    return now != old;
}

// The modify of `changed` that finds the row only while the key and every column of
// rowColumns (and each changed one) still hold the values that were read: when it touches the
// row, the row as stored now is the record as written.
QString modifyAsRead(const UpdateSql::Private &p, const QStringList &changed)
{
    const QStringList sets = modifySets(p, changed);
    QStringList where;
    for (const QString &k : p.keyColumns)
        where.append(k + QStringLiteral(" = :OLD_") + k);
    QStringList compared = p.rowColumns;
    for (const QString &c : changed) {
        if (!compared.contains(c, Qt::CaseInsensitive))
            compared.append(c);
    }
    for (const QString &c : std::as_const(compared)) {
        if (!isKey(p, c))
            where.append(unchanged(p, c));
    }
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(p.table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
}

// Makes the three statements of a table for the dataset's columns.
void generate(UpdateSql::Private &p, Query &q)
{
    Database *db = q.database();
    if (!db)
        throw DbError(QStringLiteral("No database"));
    if (q.fields() == p.generatedFor && p.dialect == &db->dialect() && !p.generatedSql[ukInsert].isEmpty())
        return;
    p.dialect = &db->dialect();
    p.columns.clear();
    p.checked.clear();
    QList<columncatalog::ColumnInfo> catalogue;
    if (!p.onlyColumns.isEmpty()) {
        // The listed columns alone, as spelled in the list.
        p.columns = p.onlyColumns;
        for (const QString &c : std::as_const(p.onlyColumns)) {
            if (const Field *f = q.findField(c); f && !f->isCalculated())
                p.checked.append(c);
        }
    } else {
        catalogue = columncatalog::columns(*db, p.table);
        for (Field *f : q.fields()) {
            if (f->isCalculated())
                continue;
            bool inTable = false;
            if (catalogue.isEmpty()) {
                inTable = f->origin().isEmpty() || f->origin().compare(p.table, Qt::CaseInsensitive) == 0;
            } else {
                for (const columncatalog::ColumnInfo &c : catalogue) {
                    if (c.name.compare(f->fieldName(), Qt::CaseInsensitive) == 0) {
                        inTable = true;
                        break;
                    }
                }
            }
            if (inTable)
                p.columns.append(f->fieldName());
        }
        p.checked = p.columns;
    }
    if (p.checked.isEmpty())
        throw DbError(QStringLiteral("The dataset has no column of table %1").arg(p.table));
    p.keyColumns = p.keys.isEmpty() ? columncatalog::primaryKey(*db, p.table) : p.keys;

    p.generatedSql[ukInsert] = UpdateSql::insertStatement(p.table, p.columns);
    // As shown for the dataset: the modify of a record whose every column changed.
    p.generatedSql[ukModify] = modify(p, p.checked);
    // A delete finds the row only as it was read.
    p.generatedSql[ukDelete] = QStringLiteral("DELETE FROM %1 WHERE %2").arg(p.table, updateSqlWhere(p, p.checked));
    p.checkedFields.clear();
    for (const QString &c : std::as_const(p.checked))
        p.checkedFields.append(q.findField(c));
    p.rowColumns.clear();
    try {
        const QList<columncatalog::ColumnInfo> table = catalogue.isEmpty() ? columncatalog::columns(*db, p.table) : catalogue;
        for (const Field *f : q.fields()) {
            if (f->isCalculated() || f->dataType() == ftBlob || !SqlDialect::isIdentifier(f->fieldName()))
                continue;
            for (const columncatalog::ColumnInfo &c : table) {
                if (c.name.compare(f->fieldName(), Qt::CaseInsensitive) == 0) {
                    p.rowColumns.append(f->fieldName());
                    break;
                }
            }
        }
    } catch (const DbError &) {
        // Unknown columns: a modify is followed by a read of the row instead.
        p.rowColumns.clear();
    }
    p.lastModify.clear();
    p.lastRowAsRead.clear();
    p.generatedFor = q.fields();
}

// The statement for the record being written (a slot: a kind, or kRowAsRead): a modify sets
// and compares the columns that the record changed. The statements of the last set of changed
// columns are kept, since a screen saves the same columns again and again.
QString statement(UpdateSql::Private &p, int slot)
{
    if (!p.generated)
        return slot == kRowAsRead ? QString() : p.sql[slot];
    Query *q = p.dataSet;
    if (!q)
        throw DbError(QStringLiteral("The update object has no dataset"));
    generate(p, *q);
    if (slot != ukModify && slot != kRowAsRead)
        return p.generatedSql[slot];
    QStringList changed;
    for (qsizetype i = 0; i < p.checked.size(); ++i) {
        if (const Field *f = p.checkedFields.value(i); f && fieldChanged(*f))
            changed.append(p.checked.at(i));
    }
    if (p.lastModify.isEmpty() || changed != p.lastChanged) {
        p.lastModify = modify(p, changed);
        p.lastRowAsRead = p.rowColumns.isEmpty() ? QString() : modifyAsRead(p, changed);
        p.lastChanged = changed;
    }
    return slot == kRowAsRead ? p.lastRowAsRead : p.lastModify;
}

} } // namespace KESTRUM_UNITY_ID

QString UpdateSql::insertStatement(const QString &table, const QStringList &columns)
{
    QStringList values;
    for (const QString &c : columns)
        values.append(QLatin1Char(':') + c);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

QString UpdateSql::modifyStatement(const QString &table, const QStringList &columns, const QList<KeyColumn> &keys)
{
    QStringList sets;
    for (const QString &c : columns)
        sets.append(c + QStringLiteral(" = :") + c);
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QStringLiteral(", ")), keyCondition(keys));
}

QString UpdateSql::deleteStatement(const QString &table, const QList<KeyColumn> &keys)
{
    return QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, keyCondition(keys));
}

QString UpdateSql::keyCondition(const QList<KeyColumn> &keys)
{
    QStringList where;
    for (const KeyColumn &k : keys) {
        if (k.oldIsNull)
            where.append(k.name + QStringLiteral(" IS NULL"));
        else if (k.ignoreCase)
            where.append(QStringLiteral("upper(%1) = upper(:OLD_%1)").arg(k.name));
        else
            where.append(k.name + QStringLiteral(" = :OLD_") + k.name);
    }
    return where.join(QStringLiteral(" AND "));
}

QString UpdateSql::sql(UpdateKind kind) const
{
    KESTRUM_UNITY_ID::checkKind(kind);
    if (!d->generated)
        return d->sql[kind];
    if (!d->dataSet || !d->dataSet->active())
        return {};
    KESTRUM_UNITY_ID::generate(*d, *d->dataSet);
    return d->generatedSql[kind];
}

Params &UpdateSql::params(UpdateKind kind)
{
    KESTRUM_UNITY_ID::checkKind(kind);
    return slotParams(kind);
}

Params &UpdateSql::slotParams(int slot)
{
    const QString text = d->current[slot].isEmpty() ? KESTRUM_UNITY_ID::statement(*d, slot) : d->current[slot];
    if (d->paramsFor[slot] != text) {
        d->params[slot].setNames(sqltext::parameterNames(text));
        d->paramsFor[slot] = text;
    }
    return d->params[slot];
}

void UpdateSql::setParams(UpdateKind kind)
{
    KESTRUM_UNITY_ID::checkKind(kind);
    fill(kind);
}

void UpdateSql::fill(int slot, const QString *text)
{
    Query *q = d->dataSet;
    if (!q)
        throw DbError(QStringLiteral("The update object has no dataset"));
    d->current[slot] = text ? *text : KESTRUM_UNITY_ID::statement(*d, slot);
    Params &ps = slotParams(slot);
    Private::Plan &plan = d->plans[slot];
    if (plan.text != d->current[slot] || plan.layout != q->fields()) {
        static const QLatin1String oldPrefix("OLD_");
        plan.fields.clear();
        plan.old.clear();
        for (const Param &p : ps) {
            const bool old = p.name().startsWith(oldPrefix, Qt::CaseInsensitive);
            plan.fields.append(q->findField(old ? p.name().mid(oldPrefix.size()) : p.name()));
            plan.old.append(old);
        }
        plan.text = d->current[slot];
        plan.layout = q->fields();
    }
    // Values go back as they were read, so that unchanged values match what is stored.
    for (int i = 0; i < ps.count(); ++i) {
        if (const Field *f = plan.fields.at(i))
            ps[i].setValue(plan.old.at(i) ? f->rawOldValue() : f->rawValue());
    }
}

namespace { namespace KESTRUM_UNITY_ID {

enum class Check { None, Count, Returning };

[[noreturn]] void notFound()
{
    throw DbError::recordChanged();
}

} } // namespace KESTRUM_UNITY_ID

int UpdateSql::execSql(UpdateKind kind)
{
    KESTRUM_UNITY_ID::checkKind(kind);
    return run(kind, false);
}

// Runs a kind's statement. With oneRow, a modify or delete must touch exactly one row. On
// Firebird asking for the count costs a second round trip to the server per row, so the
// statement instead returns a constant ("RETURNING 1": null when no row matched, an error
// when several did), which comes back with the execution. With missingOk a modify or delete
// that touches no row returns 0 instead of failing.
int UpdateSql::run(int kind, bool oneRow, bool missingOk)
{
    Query *q = d->dataSet;
    if (!q || !q->database())
        throw DbError(QStringLiteral("The update object has no dataset"));
    Database &db = *q->database();
    QString text = d->current[kind].isEmpty() ? KESTRUM_UNITY_ID::statement(*d, kind) : d->current[kind];
    if (text.trimmed().isEmpty())
        throw DbError(QStringLiteral("No statement to %1 the record")
                          .arg(kind == ukInsert ? QStringLiteral("insert")
                                                : (kind == ukDelete ? QStringLiteral("delete") : QStringLiteral("modify"))));
    Private::Statement &s = d->statements[kind];
    KESTRUM_UNITY_ID::Check check = KESTRUM_UNITY_ID::Check::None;
    if (oneRow && kind != ukInsert) {
        if (!s.given.isEmpty() && s.given == text && s.connection == db.connection().connectionName()) {
            // As the last time: its check was worked out then.
            check = KESTRUM_UNITY_ID::Check(s.check);
            text = s.text;
        } else {
            const QString given = text;
            const QString plain = text.trimmed();
            const QString head = plain.left(6).toUpper();
            // Only a plain statement gets the clause: none that ends in a comment or a semicolon
            // or returns something already.
            if (db.dialect().kind() == SqlDialect::Kind::Firebird
                && (head == QLatin1String("UPDATE") || head == QLatin1String("DELETE"))
                && !plain.contains(QLatin1String("RETURNING"), Qt::CaseInsensitive) && !plain.contains(QLatin1String("--"))
                && !plain.contains(QLatin1String("/*")) && !plain.contains(QLatin1Char(';'))) {
                check = KESTRUM_UNITY_ID::Check::Returning;
                text = plain + QStringLiteral(" RETURNING 1");
            } else {
                check = KESTRUM_UNITY_ID::Check::Count;
            }
            s.given = given;
            s.check = int(check);
        }
    } else {
        s.given.clear();
    }
    const Params &ps = slotParams(kind);
    // Once more on a new connection when the server dropped this one and nothing of a
    // transaction is lost by it (see Database::runReconnecting).
    db.runReconnecting([&] {
        QSqlDatabase &connection = db.connection();
        if (s.text != text) {
            const sqltext::ParsedSql parsed = sqltext::parseParameters(text);
            s.query.reset();
            s.positional = parsed.sql;
            s.text = text;
            QHash<QString, int> byName;
            for (int i = ps.count() - 1; i >= 0; --i) // the first of a name counts
                byName.insert(ps[i].name().toUpper(), i);
            s.paramIndex.clear();
            for (const QString &name : parsed.names)
                s.paramIndex.append(byName.value(name.toUpper(), -1));
        }
        if (!s.query || s.connection != connection.connectionName()) {
            // A statement the connection kept from an earlier save of the same text is used
            // again rather than prepared anew.
            s.query.reset();
            s.query = db.takePrepared(s.positional, connection.numericalPrecisionPolicy());
            s.database = &db;
            s.connection = connection.connectionName();
        }
        const SqlDialect &dialect = db.dialect();
        for (int i = 0; i < s.paramIndex.size(); ++i) {
            const int index = s.paramIndex.at(i);
            s.query->bindValue(i, index < 0 ? QVariant() : dialect.toDriver(Param::driverValue(ps[index].value())));
        }
        if (!s.query->exec()) {
            const QSqlError sqlError = s.query->lastError();
            const DbError error = db.errorFrom(sqlError);
            if (error.isConnectionLost())
                s.query.reset(); // its connection is given up next
            // The record as read was changed by another user who saved first (the server
            // refuses the row rather than finding no row for the old values): the user is
            // told so, not asked to try again, which would meet the same change.
            if (oneRow && kind != ukInsert && db.dialect().isCommittedConflict(sqlError))
                throw DbError::recordChanged();
            throw error;
        }
    });
    d->current[kind].clear();
    switch (check) {
    case KESTRUM_UNITY_ID::Check::Returning:
        if (!s.query->next() || s.query->value(0).isNull()) {
            if (missingOk)
                return 0;
            KESTRUM_UNITY_ID::notFound();
        }
        return 1;
    case KESTRUM_UNITY_ID::Check::Count: {
        const int affected = s.query->numRowsAffected();
        // -1: the driver cannot tell.
        if (affected == 0) {
            if (missingOk)
                return 0;
            KESTRUM_UNITY_ID::notFound();
        }
        if (affected > 1)
            throw DbError(QStringLiteral("Update failed: %1 records matched instead of one").arg(affected));
        return affected;
    }
    case KESTRUM_UNITY_ID::Check::None:
        break;
    }
    return oneRow ? 1 : s.query->numRowsAffected();
}

void UpdateSql::apply(UpdateKind kind)
{
    KESTRUM_UNITY_ID::checkKind(kind);
    d->wroteRowAsRead = false;
    fill(kind);
    run(kind, true);
}

void UpdateSql::applyFindingRowAsRead(UpdateKind kind)
{
    KESTRUM_UNITY_ID::checkKind(kind);
    d->wroteRowAsRead = false;
    if (kind == ukModify && d->generated && d->dataSet) {
        // First as read: when the row still holds every column as this user read it, the
        // row written is the record as it stands (a change-log line needs no read of it).
        // Else the usual modify, which merges into a row another user changed in columns
        // this user did not.
        if (const QString asRead = KESTRUM_UNITY_ID::statement(*d, KESTRUM_UNITY_ID::kRowAsRead); !asRead.isEmpty()) {
            fill(KESTRUM_UNITY_ID::kRowAsRead, &asRead);
            if (run(KESTRUM_UNITY_ID::kRowAsRead, true, true) == 1) {
                d->wroteRowAsRead = true;
                return;
            }
        }
    }
    fill(kind);
    run(kind, true);
}

bool UpdateSql::wroteRowAsRead() const
{
    return d->wroteRowAsRead;
}

void UpdateSql::unprepare()
{
    if (!d)
        return;
    for (Private::Statement &s : d->statements) {
        // Handed to its connection, which keeps it for the next save (where it may).
        if (s.query && s.database && s.database->onConnection(s.connection))
            s.database->keepPrepared(s.positional, std::move(s.query));
        s.query.reset();
    }
}
