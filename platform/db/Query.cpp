#include "Query.h"

#include "ColumnCatalog.h"
#include "DataSource.h"
#include "Database.h"
#include "FilterExpression.h"
#include "SqlDialect.h"
#include "SqlText.h"
#include "UnityId.h"
#include "UpdateSql.h"

#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QScopeGuard>
#include <QTimer>
#include <QVarLengthArray>
#include <QtDebug>
#include <algorithm>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

struct Query::Row
{
    QList<QVariant> values; // data fields, then calculated fields
    QList<QVariant> old;    // the row as read, while a cached modify or delete is pending
    quint64 id = 0;
    UpdateStatus status = usUnmodified;
    bool calcValid = false;
    bool applied = false;   // written by the last applyUpdates()
    bool inChanges = false;
};

struct Query::Private
{
    QPointer<Database> db;
    QString sql;
    Params params;
    QString sqlFilter;
    QVariantMap sqlFilterValues;
    int rowsAffected = -1;
    bool readOnly = false;
    bool requestLive = false;
    DataSetState state = dsInactive;

    // Fields: every Field ever made lives in the pool; `fields` is the open layout.
    std::vector<std::unique_ptr<Field>> pool;
    QList<Field *> fields;
    int dataCount = 0;
    int calcCount = 0;
    // Fields by name, made when a name is first asked for after the layout changed.
    QHash<QString, Field *> byUpper;
    QHash<QString, Field *> byExact; // spellings already asked for
    bool fieldIndexValid = false;
    // The layout of the open result (shared with other datasets of the same statement).
    std::shared_ptr<const Database::ResultLayout> layout;
    QString layoutSql;

    // Rows: `store` owns them; `all` is the dataset order including cached deletions;
    // `view` is what the cursor walks (no deletions, filtered).
    std::deque<Row> store;
    std::vector<Row *> all;
    std::vector<Row *> view;
    int cur = -1;
    bool bof = true;
    bool eof = true;
    quint64 nextId = 0;

    // Reading on demand: the reader connection while rows remain to be read, and the cursor
    // while it is in use. A cursor left unused for cursorHoldMs is let go (an open read holds
    // back other users' commits on a shared file and the log's checkpoints); the next read
    // runs the statement again from the row after the last one read.
    int packetRecords = 0;
    std::unique_ptr<Database> reader;
    std::unique_ptr<QSqlQuery> pending;
    bool pendingOnOwnConnection = false; // the first packet's cursor, on the dataset's connection
    bool resumable = false;     // rows remain, the cursor was let go
    QString readSql;            // the statement as run, with its bound values
    QVariantList readValues;
    int rowsTaken = 0;          // rows the statement gave since the open
    // Where the statement is ordered by plain columns, reading resumes from the order values
    // of the last row read (found through the columns' indexes) instead of counting the rows
    // read off again: the columns (index, descending), the statement without its order, the
    // order, and the last row's values with how many rows read last share them.
    struct OrderColumn
    {
        int index;
        QString name;
        bool descending;
    };
    QList<OrderColumn> resumeOrder;
    QString resumeHead;
    QString resumeOrderText;
    QVariantList lastOrderValues;
    int lastOrderTies = 0;
    int cursorHoldMs = 2000;
    QTimer *releaseTimer = nullptr;
    // A statement kept prepared for the next open of the same text (setKeepStatement).
    bool keepStatement = false;
    std::unique_ptr<QSqlQuery> kept;
    QString keptSql;
    QString keptConnection; // the connection it was prepared on
    bool fetching = false; // a view told of appended rows may ask for more: not then
    int countedRows = -1; // the statement's rows as the database counted them
    // Rows this dataset added and saved while rows remained to be read. The dataset holds them
    // where they were added; the statement gives them again where they sort, and there they
    // are passed over (neither shown again nor counted as rows taken). `addedKeys` tells them:
    // the update's key columns, else every plain column.
    std::vector<Row *> added;
    QList<const Field *> addedKeys;

    Row *editRow = nullptr;
    QList<QVariant> editBackup;
    quint64 insertPrevId = 0;
    bool modified = false;

    // While a calculation, filter or apply handler runs, fields read this row.
    Row *overrideRow = nullptr;
    DataSetState overrideState = dsInactive;

    QString filterText;
    FilterExpression filterExpr;
    bool filtered = false;
    FilterOptions filterOptions;

    bool cached = false;
    std::vector<Row *> changes; // cached changes in the order first made
    QString unauditedReason;    // why these rows need no audit line; empty: audited
    UpdateSql *updateObject = nullptr;
    std::unique_ptr<UpdateSql> ownUpdate;
    std::unique_ptr<UpdateSql> autoUpdate;

    QPointer<DataSource> master;
    QList<QPointer<DataSource>> sources;

    int disableCount = 0;
    bool controlsDirty = false;

    // Makes `row` the active record (and `state` the state) for the scope's life.
    struct Scope
    {
        Private *d;
        Row *savedRow;
        DataSetState savedState;
        Scope(Private *p, Row *row, DataSetState state)
            : d(p)
            , savedRow(p->overrideRow)
            , savedState(p->overrideState)
        {
            d->overrideRow = row;
            d->overrideState = state;
        }
        ~Scope()
        {
            d->overrideRow = savedRow;
            d->overrideState = savedState;
        }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
    };

    int positionOf(const Row *row) const
    {
        if (!row)
            return -1;
        if (cur >= 0 && cur < int(view.size()) && view[size_t(cur)] == row)
            return cur;
        const auto it = std::find(view.begin(), view.end(), row);
        return it == view.end() ? -1 : int(it - view.begin());
    }

    int positionOfId(quint64 id) const
    {
        if (id == 0)
            return -1;
        for (size_t i = 0; i < view.size(); ++i) {
            if (view[i]->id == id)
                return int(i);
        }
        return -1;
    }

    bool rowsRemain() const
    {
        return pending || resumable;
    }

    // Whether `values`, a row as the statement gives it, is one of the rows added.
    bool isAdded(const QVariant *values) const
    {
        for (const Row *r : added) {
            const QList<QVariant> &held = r->old.isEmpty() ? r->values : r->old; // as saved
            bool same = true;
            for (int k = 0; same && k < addedKeys.size(); ++k) {
                const Field *f = addedKeys.at(k);
                same = fieldvalue::normalise(values[f->m_index], f->m_type, f->m_scale, f->m_fixedChar)
                       == fieldvalue::normalise(held.at(f->m_index), f->m_type, f->m_scale, f->m_fixedChar);
            }
            if (same)
                return true;
        }
        return false;
    }

    // Whether the row the query stands on is one of the rows added.
    bool isAdded(const QSqlQuery &q) const
    {
        if (added.empty())
            return false;
        QVarLengthArray<QVariant, 64> values(dataCount);
        for (int i = 0; i < dataCount; ++i)
            values[i] = q.value(i);
        return isAdded(values.data());
    }

    // A row saved while the statement has not been counted: the cursor is let go, as an open
    // one may still see the rows as they were, so that the count, when asked, sees the change.
    void countAfterSave()
    {
        if (countedRows >= 0 || !pending)
            return;
        pending.reset();
        resumable = true;
        if (releaseTimer)
            releaseTimer->stop();
    }

    // A row added and saved: the count follows it, and while rows remain to be read, reading
    // on passes over it.
    void rowAdded(Query &q, Row *r)
    {
        countAfterSave();
        if (countedRows >= 0)
            ++countedRows;
        if (!rowsRemain())
            return;
        if (addedKeys.isEmpty()) {
            if (UpdateSql *u = q.effectiveUpdateObject()) {
                for (const QString &k : u->keyFields()) {
                    const Field *f = q.findField(k);
                    if (f && !f->m_calculated && f->m_index >= 0 && f->m_index < dataCount)
                        addedKeys.append(f);
                }
            }
            if (addedKeys.isEmpty()) {
                for (const Field *f : std::as_const(fields)) {
                    if (!f->m_calculated && !f->isBlob() && f->m_index >= 0 && f->m_index < dataCount)
                        addedKeys.append(f);
                }
            }
        }
        added.push_back(r);
    }

    // A row read that was deleted and saved: reading that resumes has it no more.
    void rowDeleted(const Row *r)
    {
        const QList<QVariant> &held = r->old.isEmpty() ? r->values : r->old;
        countAfterSave();
        if (countedRows >= 0)
            --countedRows;
        const auto it = std::find(added.begin(), added.end(), r);
        if (it != added.end()) {
            added.erase(it);
            return;
        }
        if (rowsTaken > 0)
            --rowsTaken;
        if (lastOrderTies > 0 && !lastOrderValues.isEmpty()) {
            bool same = true;
            for (int k = 0; same && k < resumeOrder.size(); ++k)
                same = held.at(resumeOrder.at(k).index) == lastOrderValues.at(k);
            if (same)
                --lastOrderTies;
        }
    }

    void endCursor()
    {
        pending.reset();
        pendingOnOwnConnection = false;
        reader.reset();
        resumable = false;
        if (releaseTimer)
            releaseTimer->stop();
    }

    void clearRows()
    {
        endCursor();
        countedRows = -1;
        added.clear();
        addedKeys.clear();
        store.clear();
        all.clear();
        view.clear();
        changes.clear();
        cur = -1;
        bof = eof = true;
        editRow = nullptr;
        editBackup.clear();
        modified = false;
    }
};

namespace { namespace KESTRUM_UNITY_ID {

// Rows read per step by a search through rows not read yet (locate, refresh to the same row):
// the caller waits for the whole search, so larger steps cost less.
constexpr int kSearchPacket = 2000;

// A list of more rows than this that is closed is freed beside the program rather than at
// once: a whole workforce of 100,000 rows took a quarter of a second to free.
constexpr size_t kFreedBeside = 5000;

// The freeing of closed long lists. One list at a time is freed, on a thread that ends when it
// is done: a list closed while the one before is still being freed waits for that one first,
// so that however often a long list is opened and closed, no more than one closed list is held
// beside the open one. The rows are plain values (the fields' QVariants, whose shared data
// counts its users atomically): nothing of Qt's objects is touched on that thread.
class ClosedRows
{
public:
    // `rows` owns the closed list: its last owner, the thread, frees it.
    static void free(std::shared_ptr<void> rows)
    {
        ClosedRows &self = instance();
        const std::lock_guard<std::mutex> lock(self.m_mutex);
        if (self.m_thread.joinable())
            self.m_thread.join();
        self.m_thread = std::thread([held = std::move(rows)]() mutable { held.reset(); });
    }
    ~ClosedRows()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    static ClosedRows &instance()
    {
        static ClosedRows closed;
        return closed;
    }
    std::mutex m_mutex;
    std::thread m_thread;
};

const QVariant &nullValue()
{
    static const QVariant null;
    return null;
}

bool isText(FieldType t)
{
    return t == ftString || t == ftMemo || t == ftUnknown;
}

// Whether a record's value equals a locate key under the options.
bool locateEquals(const QVariant &value, FieldType type, const QVariant &key, LocateOptions options)
{
    if (key.isNull())
        return value.isNull();
    if (value.isNull())
        return false;
    const Qt::CaseSensitivity cs = options.testFlag(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (isText(type) || type == ftBlob) {
        const QString v = fieldvalue::toText(value, type);
        const QString k = fieldvalue::toText(key, ftUnknown);
        if (options.testFlag(loPartialKey))
            return v.startsWith(k, cs);
        return v.compare(k, cs) == 0;
    }
    switch (type) {
    case ftInteger:
    case ftLargeint:
    case ftFloat:
    case ftBCD: {
        const double k = key.typeId() == QMetaType::QString ? fieldvalue::parseNumber(key.toString()) : key.toDouble();
        return value.toDouble() == k;
    }
    case ftDateTime:
    case ftDate:
    case ftTime:
        return fieldvalue::same(value, fieldvalue::convert(key, type));
    case ftBoolean:
        return value.toBool() == (key.typeId() == QMetaType::QString ? fieldvalue::textIsTrue(key.toString()) : key.toBool());
    default:
        return fieldvalue::same(value, key);
    }
}

QStringList splitFields(const QString &fields)
{
    QStringList result;
    for (const QString &part : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            result.append(name);
    }
    return result;
}

} } // namespace KESTRUM_UNITY_ID

// ----------------------------------------------------------------------------------------
// Construction and statement

Query::Query(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
}

Query::Query(Database *database, QObject *parent)
    : Query(parent)
{
    d->db = database;
}

Query::~Query()
{
    releaseStatements();
    if (d->master)
        d->master->removeDetail(this);
    for (const QPointer<DataSource> &source : std::as_const(d->sources)) {
        if (source && source->m_dataSet == this)
            source->m_dataSet = nullptr;
    }
    if (d->updateObject && d->updateObject->dataSet() == this)
        d->updateObject->setDataSet(nullptr);
}

void Query::setDatabase(Database *database)
{
    if (database == d->db)
        return;
    close();
    d->db = database;
    d->layout.reset();
    d->kept.reset();
}

Database *Query::database() const
{
    return d->db;
}

void Query::setSql(const QString &sql)
{
    close();
    d->sql = sql;
    d->params.setNames(sqltext::parameterNames(sql));
    d->autoUpdate.reset();
}

QString Query::sql() const
{
    return d->sql;
}

Params &Query::params()
{
    return d->params;
}

const Params &Query::params() const
{
    return d->params;
}

Param &Query::paramByName(const QString &name)
{
    Param *p = d->params.findParam(name);
    if (!p)
        throw DbError(prefix() + QStringLiteral("Parameter '%1' not found").arg(name));
    return *p;
}

void Query::setSqlFilter(const QString &condition, const QVariantMap &values)
{
    close();
    d->sqlFilter = condition;
    d->sqlFilterValues = values;
}

void Query::clearSqlFilter()
{
    setSqlFilter(QString());
}

QString Query::sqlFilter() const
{
    return d->sqlFilter;
}

QString Query::effectiveSql() const
{
    if (d->sqlFilter.trimmed().isEmpty())
        return d->sql;
    return sqltext::addCondition(d->sql, d->sqlFilter);
}

Database &Query::requireDatabase() const
{
    if (!d->db)
        throw DbError(prefix() + QStringLiteral("No database"));
    return *d->db;
}

QString Query::prefix() const
{
    return objectName().isEmpty() ? QString() : objectName() + QStringLiteral(": ");
}

namespace { namespace KESTRUM_UNITY_ID {

// Binds the statement's "?"s from the SQL filter's values first, then from the parameters.
void bind(QSqlQuery &q, const QStringList &names, const Params &params, const QVariantMap &extra,
               const SqlDialect &dialect)
{
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        QVariant v;
        bool found = false;
        for (auto it = extra.constBegin(); it != extra.constEnd(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                v = it.value();
                found = true;
                break;
            }
        }
        if (!found) {
            if (const Param *p = params.findParam(name))
                v = p->value();
        }
        q.bindValue(i, dialect.toDriver(Param::driverValue(v)));
    }
}

} } // namespace KESTRUM_UNITY_ID

DbError Query::queryError(Database &db, const QSqlQuery &q) const
{
    const DbError e = db.errorFrom(q.lastError());
    return DbError(prefix() + e.message(), e.nativeCode(), e.isLockConflict(), e.isConnectionLost());
}

void Query::prepare()
{
    Database &db = requireDatabase();
    const sqltext::ParsedSql parsed = sqltext::parseParameters(effectiveSql());
    db.runReconnecting([&] {
        QSqlQuery q(db.connection());
        if (!q.prepare(parsed.sql))
            throw queryError(db, q);
    });
}

int Query::execSql()
{
    Database &db = requireDatabase();
    paramsFromMaster();
    const sqltext::ParsedSql parsed = sqltext::parseParameters(effectiveSql());
    db.runReconnecting([&] {
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        if (!q.prepare(parsed.sql))
            throw queryError(db, q);
        KESTRUM_UNITY_ID::bind(q, parsed.names, d->params, d->sqlFilterValues, db.dialect());
        if (!q.exec())
            throw queryError(db, q);
        d->rowsAffected = q.numRowsAffected();
    });
    return d->rowsAffected;
}

int Query::rowsAffected() const
{
    return d->rowsAffected;
}

// ----------------------------------------------------------------------------------------
// Open and close

bool Query::active() const
{
    return d->state != dsInactive;
}

void Query::setActive(bool active)
{
    active ? open() : close();
}

DataSetState Query::state() const
{
    return d->overrideRow ? d->overrideState : d->state;
}

bool Query::readOnly() const
{
    return d->readOnly;
}

void Query::setReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
}

bool Query::requestLive() const
{
    return d->requestLive;
}

void Query::setRequestLive(bool live)
{
    d->requestLive = live;
    d->autoUpdate.reset();
}

bool Query::canModify() const
{
    if (d->readOnly)
        return false;
    return d->updateObject || d->ownUpdate || d->requestLive || (d->cached && onUpdateRecord);
}

void Query::checkActive() const
{
    if (!active())
        throw DbError(prefix() + QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void Query::checkCanModify() const
{
    if (!canModify())
        throw DbError(prefix() + QStringLiteral("Cannot modify a read-only dataset"));
}

void Query::open()
{
    if (active())
        return;
    fire(beforeOpen);
    const bool announce = notifying();
    if (announce)
        emit dataSetAboutToChange();
    try {
        openCursor();
    } catch (...) {
        d->clearRows();
        if (announce)
            emit dataSetChanged();
        throw;
    }
    d->cur = d->view.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->view.empty();
    d->state = dsBrowse;
    if (announce)
        emit dataSetChanged();
    else
        d->controlsDirty = true;
    notifyState();
    notifyRecord();
    fire(afterOpen);
    if (!isEmpty())
        fire(afterScroll);
}

void Query::openCursor()
{
    Database &db = requireDatabase();
    paramsFromMaster();
    const QString text = effectiveSql();
    const sqltext::ParsedSql parsed = sqltext::parseParameters(text);
    // A result read on demand keeps its cursor open on a connection of its own (see
    // resumeCursor), opened when rows past the first packet are wanted: the first packet is
    // read here, and a result that fits in it never needs one. Inside a transaction only this
    // connection sees the transaction's changes, so all is read here.
    const bool onDemand = d->packetRecords > 0 && !db.inTransaction();
    const bool keep = d->keepStatement && !onDemand;
    std::unique_ptr<QSqlQuery> q;
    // A connection the server dropped while the dataset was idle is found here: the
    // statement runs once more on a new one (see Database::runReconnecting).
    db.runReconnecting([&] {
        if (keep && d->kept && d->keptSql == parsed.sql && db.onConnection(d->keptConnection)) {
            q = std::move(d->kept);
        } else {
            d->kept.reset();
            // Money columns keep their decimals on Firebird only as text.
            try {
                q = db.takePrepared(parsed.sql, QSql::HighPrecision);
            } catch (const DbError &e) {
                throw DbError(prefix() + e.message(), e.nativeCode(), e.isLockConflict(), e.isConnectionLost());
            }
        }
        KESTRUM_UNITY_ID::bind(*q, parsed.names, d->params, d->sqlFilterValues, db.dialect());
        if (!q->exec()) {
            const DbError e = queryError(db, *q);
            q.reset(); // its connection may be given up next
            throw e;
        }
        if (!q->isSelect())
            throw DbError(prefix() + QStringLiteral("The statement returns no rows"));
        d->clearRows();
        setupFields(db.dialect().resultRecord(db.connection(), *q), text, *q);
        if (onDemand)
            return;
        // A statement prepared before may run without a word to the server: a lost connection
        // then shows at the first row read.
        readRows(*q);
        if (q->lastError().isValid()) {
            const DbError e = queryError(db, *q);
            d->clearRows();
            q.reset();
            throw e;
        }
    });
    if (!onDemand) {
        if (keep) {
            q->finish();
            d->kept = std::move(q);
            d->keptSql = parsed.sql;
            d->keptConnection = db.connection().connectionName();
        } else {
            db.keepPrepared(parsed.sql, std::move(q));
        }
        rebuildView();
        return;
    }
    d->readSql = parsed.sql;
    d->readValues = q->boundValues();
    d->rowsTaken = 0;
    // How reading resumes after the cursor was let go: from the order values of the last row
    // read, where the statement is ordered by plain columns.
    [&] {
        d->resumeOrder.clear();
        d->lastOrderValues.clear();
        d->lastOrderTies = 0;
        const QString head = sqltext::withoutTrailingOrderBy(d->readSql);
        if (head.size() == d->readSql.size())
            return; // no order of its own, or one the text cannot be cut at
        static const QRegularExpression orderBy(QStringLiteral("^\\s*order\\s+by\\s+(.*)$"),
                                                QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = orderBy.match(d->readSql.mid(head.size()));
        if (!m.hasMatch())
            return;
        static const QRegularExpression item(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)(?:\\s+(asc|desc))?\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
        QList<Private::OrderColumn> order;
        for (const QString &part : m.captured(1).split(QLatin1Char(','))) {
            const QRegularExpressionMatch im = item.match(part);
            const Field *f = im.hasMatch() ? findField(im.captured(1)) : nullptr;
            // Columns compared as stored on both drivers: text, whole numbers and dates.
            if (!f || f->m_calculated || f->m_index < 0 || f->m_index >= d->dataCount
                || !(f->m_type == ftString || f->m_type == ftInteger || f->m_type == ftLargeint || f->m_type == ftDate
                     || f->m_type == ftDateTime))
                return;
            order.append({f->m_index, im.captured(1), im.captured(2).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0});
        }
        d->resumeOrder = order;
        d->resumeHead = head;
        d->resumeOrderText = m.captured(1).trimmed();
    }();
    d->pending = std::move(q);
    d->pendingOnOwnConnection = true;
    rebuildView(); // reads the first packet
}

void Query::readRows(QSqlQuery &q)
{
    const int n = d->dataCount;
    const int total = n + d->calcCount;
    while (q.next()) {
        Row &row = d->store.emplace_back();
        row.id = ++d->nextId;
        row.values.resize(total);
        QVariant *out = row.values.data();
        for (int i = 0; i < n; ++i)
            out[i] = q.value(i);
        d->all.push_back(&row);
    }
}

void Query::fetchRows(int rows, bool announce) const
{
    if (!d->rowsRemain() || d->fetching)
        return;
    d->fetching = true;
    const auto done = qScopeGuard([this] { d->fetching = false; });
    auto *self = const_cast<Query *>(this);
    if (!d->pending)
        self->resumeCursor();
    const int n = d->dataCount;
    const int total = n + d->calcCount;
    const size_t firstNew = d->all.size();
    bool failed = false;
    QString failure;
    for (int read = 0; rows < 0 || read < rows; ++read) {
        if (!d->pending->next()) {
            if (d->pending->lastError().isValid()) {
                failed = true;
                failure = d->pending->lastError().text();
            }
            d->endCursor();
            break;
        }
        Row &row = d->store.emplace_back();
        row.id = ++d->nextId;
        row.values.resize(total);
        QVariant *out = row.values.data();
        for (int i = 0; i < n; ++i)
            out[i] = d->pending->value(i);
        if (!d->added.empty() && d->isAdded(out)) {
            d->store.pop_back(); // held where it was added
            --read;
            continue;
        }
        d->all.push_back(&row);
        ++d->rowsTaken;
        if (!d->resumeOrder.isEmpty()) {
            bool same = d->lastOrderTies > 0;
            for (int k = 0; same && k < d->resumeOrder.size(); ++k)
                same = out[d->resumeOrder.at(k).index] == d->lastOrderValues.at(k);
            if (same) {
                ++d->lastOrderTies;
            } else {
                d->lastOrderValues.clear();
                for (const auto &c : std::as_const(d->resumeOrder))
                    d->lastOrderValues.append(out[c.index]);
                d->lastOrderTies = 1;
            }
        }
    }
    if (d->pending && d->pendingOnOwnConnection) {
        // The first packet was read on the dataset's own connection, which must stay free for
        // its transactions: the rest is read on a reader, from the row after the last one.
        d->pendingOnOwnConnection = false;
        requireDatabase().keepPrepared(d->readSql, std::move(d->pending));
        d->pending.reset();
        d->resumable = true;
    } else if (d->pending) {
        self->holdCursor();
    }
    std::vector<Row *> shown;
    shown.reserve(d->all.size() - firstNew);
    const bool filtering = d->filtered && (!d->filterExpr.isEmpty() || onFilterRecord);
    if (filtering && !d->filterExpr.isEmpty())
        d->filterExpr.bind(*self);
    for (size_t i = firstNew; i < d->all.size(); ++i) {
        if (!filtering || passesFilter(d->all[i]))
            shown.push_back(d->all[i]);
    }
    if (!shown.empty()) {
        const int first = int(d->view.size());
        const bool tell = announce && notifying();
        if (tell)
            emit self->rowsAboutToBeAppended(first, first + int(shown.size()) - 1);
        d->view.insert(d->view.end(), shown.begin(), shown.end());
        if (tell)
            emit self->rowsAppended();
        else if (announce)
            d->controlsDirty = true;
    }
    if (failed)
        throw DbError(prefix() + QStringLiteral("Reading the rows failed: ") + failure);
}

void Query::fetchUntil(int count) const
{
    while (d->rowsRemain() && int(d->view.size()) < count)
        fetchRows(std::max(d->packetRecords, count - int(d->view.size())));
}

namespace { namespace KESTRUM_UNITY_ID {

// The SELECT without its first `rows` rows; empty where the dialect has no such clause.
QString skippingRows(const SqlDialect &dialect, const QString &select, int rows)
{
    switch (dialect.kind()) {
    case SqlDialect::Kind::Sqlite:
        return select.trimmed() + QStringLiteral(" LIMIT -1 OFFSET %1").arg(rows);
    case SqlDialect::Kind::Firebird: {
        static const QRegularExpression selectRe(QStringLiteral("^\\s*select\\s+"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = selectRe.match(select);
        if (!m.hasMatch())
            return {};
        return select.left(m.capturedEnd()) + QStringLiteral("SKIP %1 ").arg(rows) + select.mid(m.capturedEnd());
    }
    case SqlDialect::Kind::Odbc:
        break;
    }
    return {};
}

} } // namespace KESTRUM_UNITY_ID

void Query::resumeCursor()
{
    if (!d->reader)
        d->reader = requireDatabase().openReader();
    Database &source = *d->reader;
    QSqlError error;
    const auto run = [&](const QString &text) -> std::unique_ptr<QSqlQuery> {
        auto q = std::make_unique<QSqlQuery>(source.connection());
        q->setForwardOnly(true);
        q->setNumericalPrecisionPolicy(QSql::HighPrecision);
        source.dialect().beforePrepare(source.connection(), text);
        bool ok = q->prepare(text);
        for (int i = 0; ok && i < d->readValues.size(); ++i)
            q->bindValue(i, d->readValues.at(i));
        if (ok && q->exec())
            return q;
        error = q->lastError();
        return nullptr;
    };
    // The reader's connection may have been dropped by the server while the rows waited: the
    // cursor opens once more on a new one.
    std::unique_ptr<QSqlQuery> q;
    try {
        source.runReconnecting([&] {
            q.reset();
            // From the last row's order values where the statement is ordered by plain columns (nulls
            // come first going up and last going down, on both drivers); the rows read that share them
            // come first and are stepped over.
            if (!d->resumeOrder.isEmpty() && !d->lastOrderValues.isEmpty()) {
                QStringList names;
                for (const auto &c : std::as_const(d->resumeOrder))
                    names.append(c.name);
                QStringList terms;
                QVariantList extra;
                QStringList equalSoFar;
                QVariantList equalValues;
                for (int k = 0; k < d->resumeOrder.size(); ++k) {
                    const QString &c = names.at(k);
                    const QVariant &v = d->lastOrderValues.at(k);
                    QString after;
                    QVariantList afterValues;
                    if (v.isNull()) {
                        if (!d->resumeOrder.at(k).descending)
                            after = c + QStringLiteral(" is not null");
                    } else if (d->resumeOrder.at(k).descending) {
                        after = QStringLiteral("(%1 < ? or %1 is null)").arg(c);
                        afterValues = {v};
                    } else {
                        after = c + QStringLiteral(" > ?");
                        afterValues = {v};
                    }
                    if (!after.isEmpty()) {
                        terms.append(QStringLiteral("(") + QStringList(equalSoFar + QStringList{after}).join(QStringLiteral(" and "))
                                     + QStringLiteral(")"));
                        extra += equalValues + afterValues;
                    }
                    if (v.isNull()) {
                        equalSoFar.append(c + QStringLiteral(" is null"));
                    } else {
                        equalSoFar.append(c + QStringLiteral(" = ?"));
                        equalValues.append(v);
                    }
                }
                terms.append(QStringLiteral("(") + equalSoFar.join(QStringLiteral(" and ")) + QStringLiteral(")"));
                extra += equalValues;
                const QString text = QStringLiteral("select * from (%1) resumed where %2 order by %3")
                                         .arg(d->resumeHead, terms.join(QStringLiteral(" or ")), d->resumeOrderText);
                const QVariantList opened = d->readValues;
                for (const QVariant &v : std::as_const(extra))
                    d->readValues.append(source.dialect().toDriver(v));
                q = run(text);
                d->readValues = opened;
                for (int i = 0; q && i < d->lastOrderTies && q->next();) {
                    if (!d->isAdded(*q))
                        ++i;
                }
            }
            // Otherwise the database skips the rows already read where it can, or they are stepped over
            // (so where rows were added, which may sort among them).
            const QString skipping =
                q || !d->added.empty() ? QString() : KESTRUM_UNITY_ID::skippingRows(source.dialect(), d->readSql, d->rowsTaken);
            if (!q && !skipping.isEmpty())
                q = run(skipping);
            if (!q) {
                q = run(d->readSql);
                if (!q) {
                    const DbError e = source.errorFrom(error);
                    throw DbError(prefix() + e.message(), e.nativeCode(), e.isLockConflict(), e.isConnectionLost());
                }
                for (int i = 0; i < d->rowsTaken && q->next();) {
                    if (!d->isAdded(*q))
                        ++i;
                }
            }
        });
    } catch (const DbError &) {
        d->endCursor();
        throw;
    }
    d->pending = std::move(q);
    d->pendingOnOwnConnection = false;
    d->resumable = false;
}

void Query::holdCursor() const
{
    if (!d->releaseTimer) {
        auto *self = const_cast<Query *>(this);
        d->releaseTimer = new QTimer(self);
        d->releaseTimer->setSingleShot(true);
        connect(d->releaseTimer, &QTimer::timeout, self, [this] {
            if (!d->pending || d->fetching)
                return;
            d->pending.reset();
            d->resumable = true;
        });
    }
    d->releaseTimer->start(d->cursorHoldMs);
}

void Query::setCursorHoldTime(int milliseconds)
{
    d->cursorHoldMs = std::max(milliseconds, 0);
}

int Query::cursorHoldTime() const
{
    return d->cursorHoldMs;
}

bool Query::cursorOpen() const
{
    return d->pending != nullptr;
}

void Query::setPacketRecords(int rows)
{
    d->packetRecords = std::max(rows, 0);
}

int Query::packetRecords() const
{
    return d->packetRecords;
}

void Query::setKeepStatement(bool keep)
{
    d->keepStatement = keep;
    if (!keep)
        d->kept.reset();
}

bool Query::moreRowsToFetch() const
{
    return d->rowsRemain();
}

void Query::fetchMoreRows()
{
    fetchRows(std::max(d->packetRecords, 1));
}

void Query::fetchAllRows()
{
    fetchRows(-1);
}

int Query::fetchedRecordCount() const
{
    return int(d->view.size());
}

int Query::totalRecordCount() const
{
    return recordCount();
}

int Query::countOverStatement(const QString &condition, const QVariantList &values) const
{
    // Over the statement as it was opened (its values then), on the reader's connection, and
    // without the order: sorting every row only to count them is most of the cost.
    // Before a reader is needed the dataset's own connection counts, outside a transaction
    // (whose changes a reader would not see).
    Database &own = requireDatabase();
    if (!d->reader && own.inTransaction())
        d->reader = own.openReader();
    Database &source = d->reader ? *d->reader : own;
    const QString counted = sqltext::withoutTrailingOrderBy(d->readSql);
    // All the rows of one table are counted as the table's rows, which the engine counts
    // without reading each row.
    static const QRegularExpression wholeTable(QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+([A-Za-z_][A-Za-z0-9_$]*)\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch table = wholeTable.match(counted);
    QString text = table.hasMatch() && d->readValues.isEmpty()
                       ? QStringLiteral("select count(*) from %1 counted").arg(table.captured(1))
                       : QStringLiteral("select count(*) from (%1) counted").arg(counted);
    if (!condition.isEmpty())
        text += QStringLiteral(" where ") + condition;
    int count = 0;
    source.runReconnecting([&] {
        QSqlQuery q(source.connection());
        q.setForwardOnly(true);
        source.dialect().beforePrepare(source.connection(), text);
        if (!q.prepare(text))
            throw queryError(source, q);
        int i = 0;
        for (const QVariant &v : std::as_const(d->readValues))
            q.bindValue(i++, v);
        for (const QVariant &v : values)
            q.bindValue(i++, source.dialect().toDriver(v));
        if (!q.exec() || !q.next())
            throw queryError(source, q);
        count = q.value(0).toInt();
    });
    return count;
}

namespace { namespace KESTRUM_UNITY_ID {

// The layout of a result: field names (a second column of the same name, as in a join, is
// called NAME_1, NAME_2, ...) and types from the declared columns of the tables read;
// expressions fall back to what the driver reports.
std::shared_ptr<const Database::ResultLayout> makeLayout(Database &db, const QSqlRecord &record, const QSqlQuery &query,
                                                         const QStringList &columns, const QString &sqlText)
{
    // Each table's declared columns by case-folded name, the first of a name winning (as a
    // case-insensitive search through them in order would find): a wide table would
    // otherwise compare every result column with every declared one.
    using Declared = QHash<QString, columncatalog::ColumnInfo>;
    QHash<QString, Declared> catalogue;
    auto columnsOf = [&](const QString &table) -> const Declared & {
        const QString key = table.toUpper();
        auto it = catalogue.find(key);
        if (it == catalogue.end()) {
            Declared byName;
            try {
                const QList<columncatalog::ColumnInfo> cols = columncatalog::columns(db, table);
                byName.reserve(cols.size());
                for (const columncatalog::ColumnInfo &c : cols) {
                    const QString folded = sqltext::foldedName(c.name);
                    if (!byName.contains(folded))
                        byName.insert(folded, c);
                }
            } catch (const DbError &e) {
                // A lost connection leaves the types unknown: the statement reading the
                // result runs again (or fails), never laid out with the driver's guesses (a
                // memo read as bytes would drop out of the save's audit line).
                if (e.isConnectionLost())
                    throw;
                // A name that is no table (a view of another schema, a procedure): the
                // driver's types serve.
            }
            it = catalogue.insert(key, std::move(byName));
        }
        return it.value();
    };
    auto layout = std::make_shared<Database::ResultLayout>();
    layout->columns = columns;
    QSet<QString> used;
    auto appendName = [&](int i) {
        QString name = columns.at(i);
        for (int k = 1; used.contains(name.toUpper()); ++k)
            name = columns.at(i) + QLatin1Char('_') + QString::number(k);
        const QString upper = name.toUpper();
        used.insert(upper);
        layout->names.append(name);
        layout->upperNames.append(upper);
    };
    const QStringList fromTables = sqltext::fromTables(sqlText);
    // A column read straight from a table column of its own name has that column's declared
    // type, as the statement tells it: the table's columns need not be asked for.
    QList<SqlDialect::ResultColumnOrigin> origins = db.dialect().resultColumnOrigins(query);
    if (origins.size() != record.count())
        origins.clear();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        if (!origins.isEmpty()) {
            const SqlDialect::ResultColumnOrigin &o = origins.at(i);
            if (!o.declaredType.isEmpty() && !f.tableName().isEmpty()
                && o.table.compare(f.tableName(), Qt::CaseInsensitive) == 0
                && o.column.compare(f.name(), Qt::CaseInsensitive) == 0) {
                columncatalog::ColumnInfo info = columncatalog::fromDeclaration(f.name(), o.declaredType);
                if (info.type == ftUnknown)
                    info = columncatalog::fromResultField(f);
                info.name = f.name();
                layout->infos.append(info);
                layout->origins.append(f.tableName());
                appendName(i);
                continue;
            }
        }
        QStringList candidates;
        if (!f.tableName().isEmpty())
            candidates.append(f.tableName());
        for (const QString &t : fromTables) {
            if (!candidates.contains(t, Qt::CaseInsensitive))
                candidates.append(t);
        }
        columncatalog::ColumnInfo info;
        QString origin = f.tableName();
        bool found = false;
        const QString folded = sqltext::foldedName(f.name());
        for (const QString &table : std::as_const(candidates)) {
            const Declared &declared = columnsOf(table);
            if (const auto c = declared.constFind(folded); c != declared.cend()) {
                info = *c;
                found = true;
            }
            if (found) {
                if (origin.isEmpty())
                    origin = table;
                break;
            }
        }
        if (!found || info.type == ftUnknown)
            info = columncatalog::fromResultField(f);
        info.name = f.name();
        layout->infos.append(info);
        layout->origins.append(origin);
        appendName(i);
    }
    return layout;
}

} } // namespace KESTRUM_UNITY_ID

void Query::setupFields(const QSqlRecord &record, const QString &sqlText, const QSqlQuery &query)
{
    QStringList columns;
    columns.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        columns.append(record.fieldName(i));

    if (!d->layout || columns != d->layout->columns || sqlText != d->layoutSql) {
        // Another dataset of this connection may have laid out the same statement already.
        Database &db = requireDatabase();
        std::shared_ptr<const Database::ResultLayout> layout = db.resultLayout(sqlText);
        if (!layout || layout->columns != columns) {
            layout = KESTRUM_UNITY_ID::makeLayout(db, record, query, columns, sqlText);
            db.keepResultLayout(sqlText, layout);
        }
        d->layout = std::move(layout);
        d->layoutSql = sqlText;
    }
    const Database::ResultLayout &layout = *d->layout;
    const int count = int(columns.size());

    QList<Field *> dataFields;
    dataFields.reserve(count);
    // The same fields as the last open, in the same order: kept as they are.
    bool same = d->dataCount == count;
    for (int i = 0; same && i < count; ++i)
        same = d->fields.at(i)->m_name == layout.names.at(i);
    if (same) {
        dataFields = d->fields.mid(0, count);
    } else {
        for (Field *f : std::as_const(d->fields)) {
            if (!f->m_calculated)
                f->m_index = -1;
        }
        // The pool's data fields by upper-case name, the first of a name winning: a wide table
        // would otherwise compare every column with every field.
        QHash<QString, Field *> pooled;
        pooled.reserve(qsizetype(d->pool.size()));
        for (const auto &p : d->pool) {
            if (p->m_calculated)
                continue;
            const QString upper = p->m_name.toUpper();
            if (!pooled.contains(upper))
                pooled.insert(upper, p.get());
        }
        for (int i = 0; i < count; ++i) {
            Field *field = pooled.isEmpty() ? nullptr : pooled.value(layout.upperNames.at(i));
            if (!field) {
                d->pool.push_back(std::unique_ptr<Field>(new Field(this, layout.names.at(i), layout.infos.at(i).type, false)));
                field = d->pool.back().get();
            }
            dataFields.append(field);
        }
    }
    for (int i = 0; i < count; ++i) {
        Field *field = dataFields.at(i);
        const columncatalog::ColumnInfo &info = layout.infos.at(i);
        field->m_name = layout.names.at(i);
        field->m_type = info.type;
        field->m_size = info.size;
        field->m_scale = info.scale;
        field->m_fixedChar = info.fixedChar;
        field->m_origin = layout.origins.at(i);
        field->m_index = i;
    }
    QList<Field *> calcFields;
    for (const auto &p : d->pool) {
        if (!p->m_calculated)
            continue;
        if (layout.upperNames.contains(p->m_name.toUpper()))
            throw DbError(prefix() + QStringLiteral("Duplicate field name '%1'").arg(p->m_name));
        p->m_index = int(dataFields.size() + calcFields.size());
        calcFields.append(p.get());
    }
    d->fields = dataFields + calcFields;
    d->dataCount = int(dataFields.size());
    d->calcCount = int(calcFields.size());
    rebuildFieldIndex();
}

void Query::rebuildFieldIndex()
{
    // Made again when a field is next looked up by name: many datasets never are.
    d->byUpper.clear();
    d->byExact.clear();
    d->fieldIndexValid = false;
}

void Query::close()
{
    if (!active())
        return;
    fire(beforeClose);
    const bool announce = notifying();
    if (announce)
        emit dataSetAboutToChange();
    // A long list read to its end is freed on a thread of its own, so that closing it (and so
    // opening it again) does not wait for it.
    if (d->store.size() > KESTRUM_UNITY_ID::kFreedBeside) {
        KESTRUM_UNITY_ID::ClosedRows::free(std::shared_ptr<void>(new std::deque<Row>(std::move(d->store))));
        d->store = std::deque<Row>();
    }
    d->clearRows();
    d->state = dsInactive;
    releaseStatements();
    if (announce)
        emit dataSetChanged();
    else
        d->controlsDirty = true;
    notifyState();
    notifyRecord();
    fire(afterClose);
}

void Query::refresh()
{
    checkActive();
    checkBrowseMode();
    if (updatesPending())
        throw DbError(prefix() + QStringLiteral("Cannot refresh while cached updates are pending"));
    fire(beforeRefresh);
    // The current record is found again by its key columns (else by all its plain values).
    QList<Field *> keys;
    if (UpdateSql *u = effectiveUpdateObject()) {
        for (const QString &k : u->keyFields()) {
            if (Field *f = findField(k))
                keys.append(f);
        }
    }
    if (keys.isEmpty()) {
        for (Field *f : std::as_const(d->fields)) {
            if (!f->m_calculated && !f->isBlob())
                keys.append(f);
        }
    }
    QVariantList keyValues;
    for (Field *f : std::as_const(keys))
        keyValues.append(f->value());
    const bool hadRecord = currentRowPtr() != nullptr;
    const int oldCur = d->cur;

    const bool announce = notifying();
    if (announce)
        emit dataSetAboutToChange();
    try {
        openCursor();
    } catch (...) {
        d->clearRows();
        d->state = dsInactive;
        if (announce)
            emit dataSetChanged();
        notifyState();
        notifyRecord();
        throw;
    }
    int pos = -1;
    if (hadRecord) {
        for (size_t i = 0; pos < 0;) {
            for (; i < d->view.size() && pos < 0; ++i) {
                if (matchRow(d->view[i], keys, keyValues, {}))
                    pos = int(i);
            }
            if (pos >= 0 || !d->rowsRemain())
                break;
            fetchRows(std::max(d->packetRecords, KESTRUM_UNITY_ID::kSearchPacket), false);
        }
    }
    if (pos < 0)
        pos = d->view.empty() ? -1 : std::clamp(oldCur, 0, int(d->view.size()) - 1);
    d->cur = pos;
    d->bof = d->view.empty() || pos == 0;
    d->eof = d->view.empty();
    if (announce)
        emit dataSetChanged();
    else
        d->controlsDirty = true;
    notifyRecord();
    fire(afterRefresh);
}

// ----------------------------------------------------------------------------------------
// Fields

const QList<Field *> &Query::fields() const
{
    return d->fields;
}

int Query::fieldCount() const
{
    return int(d->fields.size());
}

Field &Query::field(int index) const
{
    if (index < 0 || index >= d->fields.size())
        throw DbError(prefix() + QStringLiteral("Field index %1 out of range").arg(index));
    return *d->fields.at(index);
}

Field *Query::findField(const QString &name) const
{
    const auto it = d->byExact.constFind(name);
    if (it != d->byExact.constEnd())
        return it.value();
    if (!d->fieldIndexValid) {
        d->byUpper.reserve(d->fields.size());
        for (Field *f : std::as_const(d->fields)) {
            const QString key = f->m_name.toUpper();
            if (!d->byUpper.contains(key))
                d->byUpper.insert(key, f);
        }
        d->fieldIndexValid = true;
    }
    Field *f = d->byUpper.value(name.trimmed().toUpper());
    if (f)
        d->byExact.insert(name, f);
    return f;
}

Field &Query::fieldByName(const QString &name) const
{
    Field *f = findField(name);
    if (!f)
        throw DbError(prefix() + QStringLiteral("Field '%1' not found").arg(name));
    return *f;
}

QStringList Query::fieldNames() const
{
    QStringList names;
    for (Field *f : std::as_const(d->fields))
        names.append(f->m_name);
    return names;
}

Field &Query::addCalculatedField(const QString &name, FieldType type, int size)
{
    if (active())
        throw DbError(prefix() + QStringLiteral("Cannot add a field to an open dataset"));
    for (const auto &p : d->pool) {
        if (p->m_calculated && p->m_name.compare(name, Qt::CaseInsensitive) == 0)
            throw DbError(prefix() + QStringLiteral("Duplicate field name '%1'").arg(name));
    }
    d->pool.push_back(std::unique_ptr<Field>(new Field(this, name, type, true)));
    Field *f = d->pool.back().get();
    f->m_size = size;
    f->m_index = int(d->fields.size());
    d->fields.append(f);
    ++d->calcCount;
    rebuildFieldIndex();
    return *f;
}

Query::Row *Query::currentRowPtr() const
{
    if (d->cur < 0 || d->cur >= int(d->view.size()))
        return nullptr;
    return d->view[size_t(d->cur)];
}

Query::Row *Query::activeRow() const
{
    return d->overrideRow ? d->overrideRow : currentRowPtr();
}

const QVariant &Query::activeRaw(int index) const
{
    Row *r = activeRow();
    if (!r || index < 0 || index >= r->values.size())
        return KESTRUM_UNITY_ID::nullValue();
    if (index >= d->dataCount && !r->calcValid)
        computeCalcFields(r);
    return r->values.at(index);
}

QVariant Query::activeOld(int index) const
{
    Row *r = activeRow();
    if (!r || index < 0 || index >= r->values.size())
        return {};
    if (index >= d->dataCount)
        return activeRaw(index);
    if (r->status == usModified || r->status == usDeleted)
        return r->old.value(index);
    if (r->status == usInserted || (d->state == dsInsert && r == d->editRow))
        return {};
    if (d->state == dsEdit && r == d->editRow)
        return d->editBackup.value(index);
    return r->values.at(index);
}

void Query::assignField(Field &field, const QVariant &value)
{
    checkActive();
    const int idx = field.m_index;
    if (idx < 0)
        throw DbError(prefix() + QStringLiteral("Field '%1' is not in the dataset").arg(field.m_name));
    Row *r = activeRow();
    const DataSetState st = state();
    if (field.m_calculated) {
        if (st != dsCalcFields || !r)
            throw DbError(prefix() + QStringLiteral("Field '%1' cannot be modified").arg(field.m_name));
        r->values[idx] = value;
        return;
    }
    if ((st != dsEdit && st != dsInsert) || !r)
        throw DbError(prefix() + QStringLiteral("Dataset not in edit or insert mode"));
    if (field.m_readOnly)
        throw DbError(prefix() + QStringLiteral("Field '%1' cannot be modified").arg(field.m_name));
    if (field.onValidate)
        field.onValidate(field, value);
    r->values[idx] = value;
    d->modified = true;
    if (d->calcCount > 0) {
        r->calcValid = false;
        computeCalcFields(r);
    }
    notifyRowChanged(r);
    if (notifying())
        emit fieldChanged(&field);
    if (field.onChange)
        field.onChange(field);
}

void Query::announceFieldLook(const Field *field)
{
    if (notifying())
        emit fieldLookChanged(const_cast<Field *>(field));
}

void Query::computeCalcFields(Row *row) const
{
    row->calcValid = true; // before the handler, so that reading a calculated field there is no loop
    if (d->calcCount == 0)
        return;
    for (int i = d->dataCount; i < row->values.size(); ++i)
        row->values[i] = QVariant();
    if (!onCalcFields)
        return;
    Query *self = const_cast<Query *>(this);
    Private::Scope scope(d.get(), row, dsCalcFields);
    self->onCalcFields(*self);
}

// ----------------------------------------------------------------------------------------
// Cursor

bool Query::eof() const
{
    return d->eof;
}

bool Query::bof() const
{
    return d->bof;
}

bool Query::isEmpty() const
{
    return d->view.empty();
}

int Query::recNo() const
{
    return d->cur + 1;
}

int Query::recordCount() const
{
    // While rows remain to be read the database counts the statement's rows (once per open),
    // with the rows added and deleted and not saved yet, unless a filter makes the count one
    // of the rows themselves.
    const bool filtering = d->filtered && (!d->filterExpr.isEmpty() || onFilterRecord);
    if (d->rowsRemain() && !filtering) {
        if (d->countedRows < 0)
            d->countedRows = countOverStatement();
        int rows = d->countedRows + (d->state == dsInsert ? 1 : 0);
        for (const Row *r : d->changes)
            rows += r->status == usInserted ? 1 : (r->status == usDeleted ? -1 : 0);
        return std::max(rows, int(d->view.size()));
    }
    fetchRows(-1);
    return int(d->view.size());
}

int Query::currentRow() const
{
    return d->cur;
}

void Query::first()
{
    checkActive();
    checkBrowseMode();
    fire(beforeScroll);
    d->cur = d->view.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->view.empty();
    notifyRecord();
    fire(afterScroll);
}

void Query::last()
{
    checkActive();
    checkBrowseMode();
    fetchRows(-1);
    fire(beforeScroll);
    d->cur = int(d->view.size()) - 1;
    d->eof = true;
    d->bof = d->view.empty();
    notifyRecord();
    fire(afterScroll);
}

void Query::next()
{
    moveBy(1);
}

void Query::prior()
{
    moveBy(-1);
}

int Query::moveBy(int distance)
{
    checkActive();
    checkBrowseMode();
    fire(beforeScroll);
    if (distance > 0 && !d->eof)
        fetchUntil(d->cur + distance + 1);
    const int n = int(d->view.size());
    int moved = 0;
    if (distance > 0 && !d->eof) {
        d->bof = false;
        const int target = std::min(d->cur + distance, n - 1);
        moved = target - d->cur;
        d->cur = target;
        d->eof = moved < distance;
    } else if (distance < 0 && !d->bof) {
        d->eof = false;
        const int target = std::max(d->cur + distance, n > 0 ? 0 : -1);
        moved = target - d->cur;
        d->cur = target;
        d->bof = moved > distance;
    }
    if (moved != 0)
        notifyRecord();
    fire(afterScroll);
    return moved;
}

void Query::setRecNo(int recNo)
{
    checkActive();
    checkBrowseMode();
    fetchUntil(recNo);
    if (d->view.empty())
        return;
    const int target = std::clamp(recNo, 1, int(d->view.size())) - 1;
    if (target == d->cur)
        return;
    fire(beforeScroll);
    d->cur = target;
    d->bof = false;
    d->eof = false;
    notifyRecord();
    fire(afterScroll);
}

Bookmark Query::bookmarkAt(int row) const
{
    if (row < 0 || row >= int(d->view.size()))
        return {};
    return Bookmark{d->view[size_t(row)]->id};
}

void Query::moveTo(int row)
{
    setRecNo(row + 1);
}

// ----------------------------------------------------------------------------------------
// Editing

bool Query::modified() const
{
    return d->modified;
}

void Query::checkBrowseMode()
{
    checkActive();
    if (d->state == dsEdit || d->state == dsInsert) {
        emit updateDataRequested();
        if (d->modified)
            post();
        else
            cancel();
    }
}

void Query::insert()
{
    doInsert(false);
}

void Query::append()
{
    doInsert(true);
}

void Query::doInsert(bool append)
{
    checkActive();
    checkBrowseMode();
    checkCanModify();
    // A row appended while rows remain to be read comes after the rows read, where the user
    // sees it, and reads no more of them.
    fire(beforeInsert);
    fire(beforeScroll);
    Row *prev = currentRowPtr();
    Row &row = d->store.emplace_back();
    row.id = ++d->nextId;
    row.values.resize(d->fields.size());
    const int pos = append || d->cur < 0 ? int(d->view.size()) : d->cur;
    size_t allPos = d->all.size();
    if (pos < int(d->view.size())) {
        const auto it = std::find(d->all.begin(), d->all.end(), d->view[size_t(pos)]);
        allPos = size_t(it - d->all.begin());
    }
    const bool announce = notifying();
    if (announce)
        emit rowAboutToBeInserted(pos);
    d->view.insert(d->view.begin() + pos, &row);
    d->all.insert(d->all.begin() + qsizetype(allPos), &row);
    if (announce)
        emit rowInserted(pos);
    else
        d->controlsDirty = true;
    d->cur = pos;
    d->bof = d->eof = false;
    d->editRow = &row;
    d->editBackup.clear();
    d->insertPrevId = prev ? prev->id : 0;
    d->state = dsInsert;
    try {
        fire(onNewRecord);
    } catch (...) {
        d->editRow = nullptr;
        removeFromView(d->positionOf(&row), true);
        const int back = d->positionOfId(d->insertPrevId);
        d->cur = back >= 0 ? back : (d->view.empty() ? -1 : 0);
        d->bof = d->eof = d->view.empty();
        d->state = dsBrowse;
        notifyState();
        notifyRecord();
        throw;
    }
    d->modified = false;
    row.calcValid = false;
    notifyRowChanged(&row);
    notifyState();
    notifyRecord();
    fire(afterInsert);
    fire(afterScroll);
}

void Query::edit()
{
    checkActive();
    if (d->state == dsEdit || d->state == dsInsert)
        return;
    if (d->view.empty()) {
        insert();
        return;
    }
    checkCanModify();
    fire(beforeEdit);
    Row *r = currentRowPtr();
    d->editBackup = r->values;
    d->editRow = r;
    d->modified = false;
    d->state = dsEdit;
    notifyState();
    fire(afterEdit);
}

void Query::post()
{
    checkActive();
    if (d->state != dsEdit && d->state != dsInsert)
        return;
    emit updateDataRequested();
    fire(beforePost);
    Row *r = d->editRow;
    const bool inserting = d->state == dsInsert;
    if (d->cached) {
        if (inserting) {
            r->status = usInserted;
            addChange(r);
        } else if (r->status == usUnmodified) {
            r->old = d->editBackup;
            r->status = usModified;
            addChange(r);
        }
    } else {
        // Written at once; on failure the dataset stays in its mode with the values typed.
        if (inserting) {
            r->status = usInserted;
        } else {
            r->old = d->editBackup;
            r->status = usModified;
        }
        try {
            writeLive(r, inserting ? ukInsert : ukModify);
        } catch (...) {
            r->status = usUnmodified;
            r->old.clear();
            releaseStatements();
            throw;
        }
        r->status = usUnmodified;
        r->old.clear();
        releaseStatements();
        if (inserting)
            d->rowAdded(*this, r);
    }
    d->editRow = nullptr;
    d->editBackup.clear();
    d->modified = false;
    d->state = dsBrowse;
    r->calcValid = false;
    notifyRowChanged(r);
    notifyState();
    notifyRecord();
    fire(afterPost);
}

void Query::cancel()
{
    checkActive();
    if (d->state != dsEdit && d->state != dsInsert)
        return;
    fire(beforeCancel);
    Row *r = d->editRow;
    if (d->state == dsEdit) {
        r->values = d->editBackup;
        r->calcValid = false;
        d->editRow = nullptr;
        d->editBackup.clear();
        d->state = dsBrowse;
        notifyRowChanged(r);
    } else {
        d->editRow = nullptr;
        d->state = dsBrowse;
        removeFromView(d->positionOf(r), true);
        const int back = d->positionOfId(d->insertPrevId);
        d->cur = back >= 0 ? back : (d->view.empty() ? -1 : std::clamp(d->cur, 0, int(d->view.size()) - 1));
        d->bof = d->eof = d->view.empty();
    }
    d->modified = false;
    notifyState();
    notifyRecord();
    fire(afterCancel);
}

void Query::deleteRecord()
{
    checkActive();
    if (d->state == dsInsert) {
        cancel();
        return;
    }
    if (d->view.empty())
        throw DbError(prefix() + QStringLiteral("Cannot perform this operation on an empty dataset"));
    checkCanModify();
    fire(beforeDelete);
    fire(beforeScroll);
    Row *r = currentRowPtr();
    if (d->state == dsEdit) {
        // The record goes as it was read; the typed values are dropped.
        r->values = d->editBackup;
        d->editRow = nullptr;
        d->editBackup.clear();
        d->modified = false;
        d->state = dsBrowse;
    }
    const int pos = d->cur;
    if (d->cached) {
        if (r->status == usInserted) {
            dropChange(r);
            removeFromView(pos, true);
        } else {
            if (r->status == usUnmodified)
                r->old = r->values;
            r->status = usDeleted;
            addChange(r);
            removeFromView(pos, false);
        }
    } else {
        r->old = r->values;
        r->status = usDeleted;
        try {
            writeLive(r, ukDelete);
        } catch (...) {
            r->status = usUnmodified;
            r->old.clear();
            releaseStatements();
            notifyState();
            throw;
        }
        releaseStatements();
        d->rowDeleted(r);
        removeFromView(pos, true);
    }
    d->cur = d->view.empty() ? -1 : std::min(pos, int(d->view.size()) - 1);
    d->bof = d->eof = d->view.empty();
    notifyState();
    notifyRecord();
    fire(afterDelete);
    fire(afterScroll);
}

void Query::removeFromView(int pos, bool alsoFromAll)
{
    if (pos < 0 || pos >= int(d->view.size()))
        return;
    Row *r = d->view[size_t(pos)];
    const bool announce = notifying();
    if (announce)
        emit rowAboutToBeRemoved(pos);
    d->view.erase(d->view.begin() + pos);
    if (alsoFromAll) {
        const auto it = std::find(d->all.begin(), d->all.end(), r);
        if (it != d->all.end())
            d->all.erase(it);
    }
    if (announce)
        emit rowRemoved(pos);
    else
        d->controlsDirty = true;
}

// ----------------------------------------------------------------------------------------
// Searching and filtering

bool Query::matchRow(Row *row, const QList<Field *> &fields, const QVariantList &values, LocateOptions options) const
{
    for (int k = 0; k < fields.size(); ++k) {
        const Field *f = fields.at(k);
        if (f->m_index < 0)
            return false;
        if (f->m_calculated && !row->calcValid)
            computeCalcFields(row);
        const QVariant v = fieldvalue::normalise(row->values.at(f->m_index), f->m_type, f->m_scale, f->m_fixedChar);
        if (!KESTRUM_UNITY_ID::locateEquals(v, f->m_type, values.at(k), options))
            return false;
    }
    return true;
}

int Query::findRow(const QString &keyFields, const QVariant &keyValues, LocateOptions options) const
{
    const QStringList names = KESTRUM_UNITY_ID::splitFields(keyFields);
    if (names.isEmpty())
        throw DbError(prefix() + QStringLiteral("No key fields given"));
    QList<Field *> fields;
    for (const QString &name : names)
        fields.append(&fieldByName(name));
    QVariantList values;
    if (fields.size() == 1) {
        values.append(keyValues.typeId() == QMetaType::QVariantList && keyValues.toList().size() == 1
                          ? keyValues.toList().first()
                          : keyValues);
    } else {
        values = keyValues.toList();
        if (values.size() != fields.size())
            throw DbError(prefix() + QStringLiteral("%1 key values given for %2 key fields")
                                         .arg(values.size())
                                         .arg(fields.size()));
    }
    // The rows read first, then, when the database has a matching row, further packets while
    // rows remain: a key that matches no row reads none.
    bool asked = false;
    for (size_t i = 0;;) {
        for (; i < d->view.size(); ++i) {
            if (matchRow(d->view[i], fields, values, options))
                return int(i);
        }
        if (!d->rowsRemain())
            return -1;
        if (!asked) {
            asked = true;
            if (!statementMayMatch(fields, values, options))
                return -1;
        }
        fetchRows(std::max(d->packetRecords, KESTRUM_UNITY_ID::kSearchPacket));
    }
}

bool Query::statementMayMatch(const QList<Field *> &fields, const QVariantList &values, LocateOptions options) const
{
    // Asked only where the database compares as the rows are matched here: exact (or, for
    // plain ASCII keys, case-insensitive) text keys on columns of variable length.
    if (options.testFlag(loPartialKey))
        return true;
    const bool caseless = options.testFlag(loCaseInsensitive);
    QStringList conditions;
    QVariantList bound;
    for (int k = 0; k < fields.size(); ++k) {
        const Field *f = fields.at(k);
        const QVariant &v = values.at(k);
        if (f->m_calculated || f->m_type != ftString || f->m_fixedChar || v.typeId() != QMetaType::QString)
            return true;
        const QString key = v.toString();
        static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (!plainName.match(f->m_name).hasMatch())
            return true;
        if (caseless) {
            for (const QChar c : key) {
                if (c.unicode() > 127)
                    return true;
            }
            conditions << QStringLiteral("upper(%1) = ?").arg(f->m_name);
            bound << key.toUpper();
        } else {
            conditions << QStringLiteral("%1 = ?").arg(f->m_name);
            bound << key;
        }
    }
    try {
        return countOverStatement(conditions.join(QStringLiteral(" and ")), bound) > 0;
    } catch (const DbError &) {
        return true; // a statement the database cannot narrow so: its rows are searched
    }
}

bool Query::locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    fire(beforeScroll);
    const int pos = findRow(keyFields, keyValues, options);
    if (pos < 0)
        return false;
    d->cur = pos;
    d->bof = d->eof = false;
    notifyRecord();
    fire(afterScroll);
    return true;
}

QVariant Query::lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields) const
{
    checkActive();
    const int pos = findRow(keyFields, keyValues, {});
    if (pos < 0)
        return {};
    const QStringList names = KESTRUM_UNITY_ID::splitFields(resultFields);
    QVariantList result;
    for (const QString &name : names)
        result.append(valueAt(pos, fieldByName(name).m_index));
    if (result.size() == 1)
        return result.first();
    return result;
}

void Query::setFilter(const QString &expression)
{
    d->filterExpr = FilterExpression::parse(expression);
    d->filterText = expression;
    if (active() && d->filtered)
        setFiltered(true);
}

QString Query::filter() const
{
    return d->filterText;
}

bool Query::filtered() const
{
    return d->filtered;
}

void Query::setFilterOptions(FilterOptions options)
{
    d->filterOptions = options;
    if (active() && d->filtered)
        setFiltered(true);
}

FilterOptions Query::filterOptions() const
{
    return d->filterOptions;
}

void Query::setFiltered(bool filtered)
{
    d->filtered = filtered;
    if (!active())
        return;
    checkBrowseMode();
    fire(beforeScroll);
    const bool announce = notifying();
    if (announce)
        emit dataSetAboutToChange();
    try {
        rebuildView();
    } catch (...) {
        d->filtered = false;
        rebuildView();
        d->cur = d->view.empty() ? -1 : 0;
        d->bof = true;
        d->eof = d->view.empty();
        if (announce)
            emit dataSetChanged();
        throw;
    }
    d->cur = d->view.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->view.empty();
    if (announce)
        emit dataSetChanged();
    else
        d->controlsDirty = true;
    notifyRecord();
    fire(afterScroll);
}

bool Query::passesFilter(Row *row) const
{
    Private::Scope scope(d.get(), row, dsFilter);
    if (!d->filterExpr.matches(d->filterOptions))
        return false;
    if (onFilterRecord)
        return onFilterRecord(*const_cast<Query *>(this));
    return true;
}

void Query::rebuildView()
{
    d->view.clear();
    d->view.reserve(d->all.size());
    const bool filtering = d->filtered && (!d->filterExpr.isEmpty() || onFilterRecord);
    if (filtering && !d->filterExpr.isEmpty())
        d->filterExpr.bind(*this);
    for (Row *r : d->all) {
        if (r->status == usDeleted)
            continue;
        if (filtering && !passesFilter(r))
            continue;
        d->view.push_back(r);
    }
    // Callers announce the whole change: rows read here join it quietly.
    while (d->view.empty() && d->rowsRemain())
        fetchRows(std::max(d->packetRecords, 1), false);
}

// ----------------------------------------------------------------------------------------
// Bookmarks

Bookmark Query::bookmark() const
{
    const Row *r = currentRowPtr();
    return r ? Bookmark{r->id} : Bookmark{};
}

bool Query::bookmarkValid(const Bookmark &bookmark) const
{
    return d->positionOfId(bookmark.id) >= 0;
}

void Query::gotoBookmark(const Bookmark &bookmark)
{
    checkActive();
    checkBrowseMode();
    const int pos = d->positionOfId(bookmark.id);
    if (pos < 0)
        throw DbError(prefix() + QStringLiteral("Record not found"));
    fire(beforeScroll);
    d->cur = pos;
    d->bof = d->eof = false;
    notifyRecord();
    fire(afterScroll);
}

void Query::freeBookmark(Bookmark &bookmark)
{
    bookmark = Bookmark{};
}

// ----------------------------------------------------------------------------------------
// Master-detail

void Query::setMasterSource(DataSource *source)
{
    if (source == d->master)
        return;
    if (d->master)
        d->master->removeDetail(this);
    d->master = source;
    if (source)
        source->addDetail(this);
}

DataSource *Query::masterSource() const
{
    return d->master;
}

void Query::paramsFromMaster()
{
    Query *master = d->master ? d->master->dataSet() : nullptr;
    if (!master || !master->active() || master == this)
        return;
    for (Param &p : d->params) {
        if (const Field *f = master->findField(p.name()))
            p.setValue(f->value());
    }
}

void Query::masterRecordChanged()
{
    if (!active())
        return;
    Query *master = d->master ? d->master->dataSet() : nullptr;
    if (!master || !master->active() || master == this)
        return;
    bool changed = false;
    for (const Param &p : std::as_const(d->params)) {
        if (const Field *f = master->findField(p.name())) {
            if (!fieldvalue::same(f->value(), p.value())) {
                changed = true;
                break;
            }
        }
    }
    if (!changed)
        return;
    close();
    open();
}

// ----------------------------------------------------------------------------------------
// Controls and notifications

void Query::disableControls()
{
    ++d->disableCount;
}

void Query::enableControls()
{
    if (d->disableCount == 0)
        return;
    if (--d->disableCount > 0 || !d->controlsDirty)
        return;
    d->controlsDirty = false;
    emit dataSetAboutToChange();
    emit dataSetChanged();
    emit stateChanged();
    notifyRecord();
}

bool Query::controlsDisabled() const
{
    return d->disableCount > 0;
}

bool Query::notifying() const
{
    return d->disableCount == 0;
}

void Query::notifyState()
{
    if (notifying())
        emit stateChanged();
    else
        d->controlsDirty = true;
}

void Query::notifyRecord()
{
    if (!notifying()) {
        d->controlsDirty = true;
        return;
    }
    emit currentChanged();
    const QList<QPointer<DataSource>> sources = d->sources;
    for (const QPointer<DataSource> &source : sources) {
        if (source)
            source->masterRecordChanged();
    }
}

void Query::notifyRowChanged(Row *row)
{
    if (!notifying()) {
        d->controlsDirty = true;
        return;
    }
    const int pos = d->positionOf(row);
    if (pos >= 0)
        emit rowChanged(pos);
}

void Query::fire(const DataSetNotifyEvent &event)
{
    if (event)
        event(*this);
}

void Query::registerSource(DataSource *source)
{
    if (!d->sources.contains(source))
        d->sources.append(source);
}

void Query::unregisterSource(DataSource *source)
{
    d->sources.removeAll(source);
}

// ----------------------------------------------------------------------------------------
// Cached updates

void Query::setCachedUpdates(bool on)
{
    if (on == d->cached)
        return;
    if (!on && active())
        cancelUpdates();
    d->cached = on;
}

bool Query::cachedUpdates() const
{
    return d->cached;
}

bool Query::updatesPending() const
{
    return !d->changes.empty();
}

UpdateStatus Query::updateStatus() const
{
    const Row *r = activeRow();
    return r ? r->status : usUnmodified;
}

UpdateStatus Query::updateStatusAt(int row) const
{
    if (row < 0 || row >= int(d->view.size()))
        return usUnmodified;
    return d->view[size_t(row)]->status;
}

void Query::addChange(Row *row)
{
    if (row->inChanges)
        return;
    row->inChanges = true;
    d->changes.push_back(row);
}

void Query::dropChange(Row *row)
{
    if (!row->inChanges)
        return;
    row->inChanges = false;
    d->changes.erase(std::find(d->changes.begin(), d->changes.end(), row));
}

void Query::restoreRow(Row *row)
{
    if (row->status == usModified || row->status == usDeleted)
        row->values = row->old;
    row->old.clear();
    row->status = usUnmodified;
    row->calcValid = false;
    row->applied = false;
}

void Query::setUnaudited(const QString &reason)
{
    d->unauditedReason = reason.trimmed();
}

QString Query::unauditedReason() const
{
    return d->unauditedReason;
}

void Query::checkAudited() const
{
    if (!d->cached || onUpdateRecord || !d->unauditedReason.isEmpty())
        return;
    if (d->changes.empty() && d->state != dsEdit && d->state != dsInsert)
        return;
    QString name = objectName();
    if (name.isEmpty())
        name = sqltext::fromTables(d->sql).join(QStringLiteral(", "));
    if (name.isEmpty())
        name = QStringLiteral("(unnamed dataset)");
    throw DbError(name + QStringLiteral(": its changes have no change log to leave their audit lines, so they are not saved"));
}

void Query::applyUpdates()
{
    checkActive();
    checkAudited();
    checkBrowseMode();
    if (!d->cached)
        return;
    const std::vector<Row *> changes = d->changes;
    for (Row *r : changes)
        r->applied = false;
    try {
        for (Row *r : changes) {
            const UpdateKind kind = r->status == usInserted ? ukInsert : (r->status == usDeleted ? ukDelete : ukModify);
            r->applied = applyCached(r, kind) == uaApplied;
        }
    } catch (...) {
        releaseStatements();
        throw;
    }
    releaseStatements();
}

UpdateAction Query::applyCached(Row *row, UpdateKind kind)
{
    for (;;) {
        try {
            Private::Scope scope(d.get(), row, dsApply);
            if (onUpdateRecord) {
                const UpdateAction action = onUpdateRecord(*this, kind);
                switch (action) {
                case uaApplied:
                case uaSkip:
                    return action;
                case uaAbort:
                    throw AbortError();
                case uaRetry:
                    continue;
                case uaFail:
                    throw DbError(prefix() + QStringLiteral("Update failed"));
                }
            }
            writeRow(row, kind);
            return uaApplied;
        } catch (const DbError &error) {
            UpdateAction action = uaFail;
            if (onUpdateError) {
                Private::Scope scope(d.get(), row, dsApply);
                action = onUpdateError(*this, error, kind);
            }
            switch (action) {
            case uaFail:
                throw;
            case uaAbort:
                throw AbortError();
            case uaSkip:
            case uaApplied:
                return action;
            case uaRetry:
                continue;
            }
        }
    }
}

void Query::writeRow(Row *row, UpdateKind kind)
{
    UpdateSql *update = effectiveUpdateObject();
    if (!update)
        throw DbError(prefix() + QStringLiteral("Cannot write the record: the dataset has no update object"));
    Private::Scope scope(d.get(), row, dsApply);
    update->apply(kind);
}

void Query::writeLive(Row *row, UpdateKind kind)
{
    // The write is one unit (of the caller's transaction when one is open), so that a
    // statement that touched more rows than the one (found only afterwards) is undone.
    TransactionGuard guard(requireDatabase(), TransactionGuard::JoinOpen);
    writeRow(row, kind);
    guard.commit();
}

void Query::commitUpdates()
{
    std::vector<Row *> kept;
    bool removedDeleted = false;
    for (Row *r : d->changes) {
        if (!r->applied) {
            kept.push_back(r);
            continue;
        }
        r->inChanges = false;
        // While rows remain to be read, the statement's count follows the rows saved, and
        // reading on passes over a row added here and counts a row read and deleted no more.
        if (r->status == usInserted)
            d->rowAdded(*this, r);
        if (r->status == usDeleted) {
            d->rowDeleted(r);
            r->status = usUnmodified;
            r->old.clear();
            r->applied = false;
            r->id = 0; // marks it for removal below
            removedDeleted = true;
            continue;
        }
        r->status = usUnmodified;
        r->old.clear();
        r->applied = false;
    }
    d->changes = std::move(kept);
    if (removedDeleted)
        d->all.erase(std::remove_if(d->all.begin(), d->all.end(), [](const Row *r) { return r->id == 0; }),
                     d->all.end());
}

void Query::cancelUpdates()
{
    if (!active())
        return;
    if (d->state == dsEdit || d->state == dsInsert)
        cancel();
    if (d->changes.empty())
        return;
    const Row *keep = currentRowPtr();
    const bool announce = notifying();
    if (announce)
        emit dataSetAboutToChange();
    for (Row *r : d->changes) {
        r->inChanges = false;
        if (r->status == usInserted) {
            const auto it = std::find(d->all.begin(), d->all.end(), r);
            if (it != d->all.end())
                d->all.erase(it);
            r->status = usUnmodified;
            if (r == keep)
                keep = nullptr;
        } else {
            restoreRow(r);
        }
    }
    d->changes.clear();
    rebuildView();
    const int pos = d->positionOf(keep);
    d->cur = pos >= 0 ? pos : (d->view.empty() ? -1 : std::clamp(d->cur, 0, int(d->view.size()) - 1));
    d->bof = d->view.empty() || d->cur == 0;
    d->eof = d->view.empty();
    if (announce)
        emit dataSetChanged();
    else
        d->controlsDirty = true;
    notifyRecord();
}

void Query::revertRecord()
{
    checkActive();
    if (d->state == dsEdit || d->state == dsInsert)
        cancel();
    Row *r = currentRowPtr();
    if (!r || r->status == usUnmodified)
        return;
    dropChange(r);
    if (r->status == usInserted) {
        const int pos = d->cur;
        removeFromView(pos, true);
        d->cur = d->view.empty() ? -1 : std::min(pos, int(d->view.size()) - 1);
        d->bof = d->eof = d->view.empty();
    } else {
        restoreRow(r);
        notifyRowChanged(r);
    }
    notifyRecord();
}

void Query::setUpdateObject(UpdateSql *update)
{
    if (d->updateObject && d->updateObject != update && d->updateObject->dataSet() == this)
        d->updateObject->setDataSet(nullptr);
    d->updateObject = update;
    if (update)
        update->setDataSet(this);
}

UpdateSql *Query::updateObject() const
{
    return const_cast<Query *>(this)->effectiveUpdateObject();
}

void Query::setUpdateTable(const QString &table, const QStringList &keyFields)
{
    d->ownUpdate = std::make_unique<UpdateSql>(UpdateSql::forTable(table, keyFields));
    d->ownUpdate->setDataSet(this);
}

UpdateSql *Query::effectiveUpdateObject()
{
    if (d->updateObject)
        return d->updateObject;
    if (d->ownUpdate)
        return d->ownUpdate.get();
    if (!d->requestLive)
        return nullptr;
    if (!d->autoUpdate) {
        // A live query writes the one table its columns come from.
        QString table;
        const QStringList origins = d->layout ? d->layout->origins : QStringList();
        for (int i = 0; i < d->dataCount && i < origins.size(); ++i) {
            const QString origin = origins.at(i);
            if (origin.isEmpty())
                continue;
            if (table.isEmpty())
                table = origin;
            else if (table.compare(origin, Qt::CaseInsensitive) != 0)
                return nullptr;
        }
        if (table.isEmpty()) {
            const QStringList tables = sqltext::fromTables(d->sql);
            if (tables.size() != 1)
                return nullptr;
            table = tables.first();
        }
        d->autoUpdate = std::make_unique<UpdateSql>(UpdateSql::forTable(table));
        d->autoUpdate->setDataSet(this);
    }
    return d->autoUpdate.get();
}

void Query::releaseStatements()
{
    for (UpdateSql *u : {d->updateObject, d->ownUpdate.get(), d->autoUpdate.get()}) {
        if (u)
            u->unprepare();
    }
}

void Query::applyUpdates(Database &database, const QList<Query *> &dataSets)
{
    for (const Query *q : dataSets)
        q->checkAudited();
    {
        TransactionGuard guard(database);
        for (Query *q : dataSets)
            q->applyUpdates();
        guard.commit();
    }
    for (Query *q : dataSets)
        q->commitUpdates();
}

// ----------------------------------------------------------------------------------------
// Grid access

QVariant Query::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= int(d->view.size()) || fieldIndex < 0 || fieldIndex >= d->fields.size())
        return {};
    Row *r = d->view[size_t(row)];
    if (fieldIndex >= r->values.size())
        return {};
    if (fieldIndex >= d->dataCount && !r->calcValid)
        computeCalcFields(r);
    const Field *f = d->fields.at(fieldIndex);
    return fieldvalue::normalise(r->values.at(fieldIndex), f->m_type, f->m_scale, f->m_fixedChar);
}

QString Query::displayTextAt(int row, int fieldIndex) const
{
    const QVariant v = valueAt(row, fieldIndex);
    if (v.isNull())
        return {};
    const Field *f = d->fields.at(fieldIndex);
    switch (f->m_type) {
    case ftBCD:
        return QString::number(v.toDouble(), 'f', f->m_scale);
    case ftBlob:
        return QStringLiteral("(BLOB)");
    default:
        return fieldvalue::toText(v, f->m_type);
    }
}
