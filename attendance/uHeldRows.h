#pragma once

#include "ColumnCatalog.h"
#include "Clock.h"
#include "DataSetTypes.h"
#include "Database.h"
#include "Field.h"
#include "Params.h"
#include "SqlDialect.h"
#include "UpdateSql.h"
#include "logfile.h"
#include "uSettings.h"
#include "uTaCodec.h"

#include <QBitArray>
#include <QHash>
#include <QList>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <map>
#include <memory>

// Rows of a table held in memory apart from any dataset and written back by prepared statements
// kept across a run, with the change-log lines the datasets' own saves would give.
namespace attendance::held {

// A table's columns as a run reads them (the layout of `select *` through a dataset), for
// rows held in memory apart from any dataset and written back by prepared statements.
struct Layout
{
    QString table;
    QList<FieldType> types;
    QList<int> sizes, scales;
    QBitArray fixed, key, blob;
    QStringList quoted, logNames;
    QHash<QString, int> byName; // in upper case
    int firstKey = -1;
    QString insertSql, deleteSql;
    QHash<QBitArray, QString> modifySql; // by the columns changed

    bool ready() const { return !types.isEmpty(); }
    int size() const { return int(types.size()); }
    int at(const QString &name) const
    {
        const auto it = byName.constFind(name.toUpper());
        if (it == byName.cend())
            throw DbError(QStringLiteral("%1 has no column %2").arg(table, name));
        return *it;
    }
    // The plain value of a stored one, as the dataset's field gives it.
    QVariant plain(const QVariant &raw, int i) const { return fieldvalue::normalise(raw, types.at(i), scales.at(i), fixed.testBit(i)); }
    // A value given by the rules, as the dataset's field stores it.
    QVariant stored(const QVariant &value, int i) const { return fieldvalue::convert(value, types.at(i), sizes.at(i), scales.at(i)); }
};

// A row the run holds: its values as stored (as read, or as last written) and as the run
// leaves them, both as read from the driver or as set, and both in their plain form.
struct HeldRow
{
    QList<QVariant> old, now;
    QList<QVariant> oldPlain, nowPlain;
    bool inserted = false, deleted = false;
};

// The field accessors' readings of a held value.
inline const QVariant &plainAt(const Layout &, const HeldRow &r, int i)
{
    return r.nowPlain.at(i);
}

inline QString textAt(const Layout &l, const HeldRow &r, int i)
{
    const QVariant &raw = r.now.at(i);
    if (raw.isNull())
        return {};
    const FieldType type = l.types.at(i);
    if ((type == ftString || type == ftMemo) && raw.typeId() == QMetaType::QString) {
        if (!l.fixed.testBit(i))
            return raw.toString();
        QString s = raw.toString();
        while (!s.isEmpty() && s.back().isSpace())
            s.chop(1);
        return s;
    }
    return fieldvalue::toText(l.plain(raw, i), type);
}

inline int integerAt(const Layout &l, const HeldRow &r, int i)
{
    return int(fieldvalue::toLargeInt(r.now.at(i), l.types.at(i), l.scales.at(i), l.fixed.testBit(i)));
}

inline QDateTime dateTimeAt(const Layout &l, const HeldRow &r, int i)
{
    if (r.nowPlain.at(i).typeId() == QMetaType::QDateTime && !r.now.at(i).isNull())
        return r.nowPlain.at(i).toDateTime();
    return fieldvalue::toDateTime(r.now.at(i), l.types.at(i), l.scales.at(i), l.fixed.testBit(i));
}

inline QDate dateAt(const Layout &l, const HeldRow &r, int i)
{
    return r.now.at(i).isNull() ? QDate() : dateTimeAt(l, r, i).date();
}

inline int minutesAt(const Layout &l, const HeldRow &r, int i)
{
    return r.now.at(i).isNull() ? 0 : WholeMinutes(dateTimeAt(l, r, i));
}

inline double floatAt(const Layout &l, const HeldRow &r, int i)
{
    const QVariant &raw = r.now.at(i);
    if (raw.isNull())
        return 0.0;
    if (l.types.at(i) == ftFloat && raw.typeId() == QMetaType::Double)
        return raw.toDouble();
    const QVariant v = l.plain(raw, i);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        return s.trimmed().isEmpty() ? 0.0 : fieldvalue::parseNumber(s);
    }
    return v.toDouble();
}

// Sets a column as a field's setter does.
inline void setAt(const Layout &l, HeldRow &r, int i, const QVariant &value)
{
    r.now[i] = l.stored(value, i);
    r.nowPlain[i] = l.plain(r.now.at(i), i);
}

// Sets a column only when its plain value differs; true when set.
inline bool setIfChanged(const Layout &l, HeldRow &r, int i, const QVariant &value)
{
    if (plainAt(l, r, i) == value)
        return false;
    setAt(l, r, i, value);
    return true;
}


// The writes of held rows: each change becomes a prepared statement (kept for the run, one
// per table, kind and set of changed columns) and the change-log line a dataset's own save
// would give, the row's every column with its old and new value. As a screen's save, a
// modify sets the changed columns where the key and those columns still hold what was read,
// a delete where every column does; a row not found so is another user's change and fails.
// The lines wait in the writer until the caller keeps them (keepLines) with the rows, or
// drops them with a rolled-back part.
class HeldWriter
{
public:
    // `owner`: the screen the lines name, with each row's table.
    HeldWriter(Database &db, TLogFile &log, const QString &owner)
        : m_db(db)
        , m_log(log)
        , m_user(CurrentUserName())
        , m_database(GetCurrentDatabaseName())
        , m_owner(owner)
    {
    }
    ~HeldWriter()
    {
        for (auto &[sql, query] : m_statements) {
            try {
                m_db.keepPrepared(sql, std::move(query));
            } catch (const std::exception &) {
                // Not kept: the next run prepares it again.
            }
        }
    }
    HeldWriter(const HeldWriter &) = delete;
    HeldWriter &operator=(const HeldWriter &) = delete;

    void write(Layout &l, HeldRow &r, UpdateKind kind)
    {
        const SqlDialect &dialect = m_db.dialect();
        const auto driver = [&dialect](const QVariant &v) { return dialect.toDriver(Param::driverValue(v)); };
        const int n = l.size();
        Line line;
        line.columns.reserve(n);
        QSqlQuery *statement = nullptr;
        switch (kind) {
        case ukInsert: {
            statement = &prepared(l.insertSql);
            for (int i = 0; i < n; ++i) {
                statement->bindValue(i, driver(r.now.at(i)));
                if (!l.blob.testBit(i))
                    line.columns.append({l.logNames.at(i), {}, r.nowPlain.at(i)});
            }
            line.kind = ltInserted;
            break;
        }
        case ukDelete: {
            statement = &prepared(l.deleteSql);
            int at = 0;
            for (int i = 0; i < n; ++i) {
                if (l.key.testBit(i))
                    statement->bindValue(at++, driver(r.old.at(i)));
            }
            for (int i = 0; i < n; ++i) {
                if (!l.key.testBit(i))
                    statement->bindValue(at++, driver(r.old.at(i)));
                if (!l.blob.testBit(i))
                    line.columns.append({l.logNames.at(i), {}, r.oldPlain.at(i)});
            }
            line.kind = ltDeleted;
            break;
        }
        case ukModify: {
            QBitArray changed(n);
            for (int i = 0; i < n; ++i) {
                const QVariant &now = r.nowPlain.at(i), &old = r.oldPlain.at(i);
                if (!l.key.testBit(i) && ((now.isNull() || old.isNull()) ? now.isNull() != old.isNull() : now != old))
                    changed.setBit(i);
                if (!l.blob.testBit(i))
                    line.columns.append({l.logNames.at(i), old, now});
            }
            statement = &prepared(modifySql(l, changed));
            int at = 0;
            bool anySet = false;
            for (int i = 0; i < n; ++i) {
                if (changed.testBit(i)) {
                    statement->bindValue(at++, driver(r.now.at(i)));
                    anySet = true;
                }
            }
            if (!anySet && l.firstKey >= 0) // nothing changed: the row must still be there
                statement->bindValue(at++, driver(r.old.at(l.firstKey)));
            for (int i = 0; i < n; ++i) {
                if (l.key.testBit(i))
                    statement->bindValue(at++, driver(r.old.at(i)));
            }
            for (int i = 0; i < n; ++i) {
                if (changed.testBit(i))
                    statement->bindValue(at++, driver(r.old.at(i)));
            }
            line.kind = ltModified;
            break;
        }
        }
        if (!statement->exec())
            throw m_db.errorFrom(statement->lastError());
        if (kind != ukInsert && statement->numRowsAffected() == 0)
            throw DbError::recordChanged();
        statement->finish();
        line.moment = wallclock::now();
        line.table = l.table;
        m_lines.append(std::move(line));
        r.old = r.now;
        r.oldPlain = r.nowPlain;
        r.inserted = false;
    }

    // The lines of the rows written since the last keepLines or dropLines, into the log's
    // buffer (committed with the rows), or dropped with rows rolled back.
    void keepLines()
    {
        for (const Line &line : std::as_const(m_lines))
            m_log.LogRow(line.kind, m_user, m_database, m_owner, line.table, line.columns, line.moment);
        m_lines.clear();
    }
    void dropLines() { m_lines.clear(); }

    // A savepoint of the open transaction, and its release or rollback.
    void mark() { run(QStringLiteral("SAVEPOINT DAYRECALC")); }
    void release() { run(QStringLiteral("RELEASE SAVEPOINT DAYRECALC")); }
    void rollBack() { run(QStringLiteral("ROLLBACK TO SAVEPOINT DAYRECALC")); }

    // The text under which the connection keeps a table's column types (Database::resultLayout):
    // while it answers the same layout, a Layout worked out from it still holds.
    static QString layoutKeyOf(const QString &table) { return QStringLiteral("select * from %1 /* held rows */").arg(table); }

    // Works out a table's columns (those of a statement's result, typed as the catalogue
    // declares them, as a dataset types them), key and statements.
    static void describe(Database &db, Layout &l, const QString &table, const QStringList &keys, const QSqlRecord &record)
    {
        l = Layout();
        l.table = table;
        const SqlDialect &dialect = db.dialect();
        const int n = int(record.count());
        // The columns' types (and the change log's names of them) as worked out before, kept by
        // the connection while the schema holds: a day at a time reads the same tables again
        // and again.
        const QString layoutKey = layoutKeyOf(table);
        std::shared_ptr<const Database::ResultLayout> known = db.resultLayout(layoutKey);
        if (known && known->columns.size() == n) {
            for (int i = 0; i < n && known; ++i) {
                if (known->columns.at(i) != record.fieldName(i))
                    known.reset();
            }
        } else {
            known.reset();
        }
        if (!known) {
            auto worked = std::make_shared<Database::ResultLayout>();
            const QList<columncatalog::ColumnInfo> declared = columncatalog::columns(db, table);
            for (int i = 0; i < n; ++i) {
                const QSqlField f = record.field(i);
                const QString name = f.name();
                columncatalog::ColumnInfo info;
                bool found = false;
                for (const columncatalog::ColumnInfo &c : declared) {
                    if (c.name.compare(name, Qt::CaseInsensitive) == 0) {
                        info = c;
                        found = true;
                        break;
                    }
                }
                if (!found || info.type == ftUnknown)
                    info = columncatalog::fromResultField(f);
                worked->columns << name;
                worked->names << DeclaredColumnName(table, name); // as the change log spells it
                worked->upperNames << name.toUpper();
                worked->infos << info;
                worked->origins << table;
            }
            db.keepResultLayout(layoutKey, worked);
            known = std::move(worked);
        }
        l.key.resize(n);
        l.blob.resize(n);
        l.fixed.resize(n);
        for (int i = 0; i < n; ++i) {
            const QString &name = known->columns.at(i);
            const columncatalog::ColumnInfo &info = known->infos.at(i);
            l.types << info.type;
            l.sizes << info.size;
            l.scales << info.scale;
            l.fixed.setBit(i, info.fixedChar);
            l.quoted << dialect.quoteIdentifier(name);
            l.logNames << known->names.at(i);
            l.byName.insert(name.toUpper(), i);
            if (std::any_of(keys.cbegin(), keys.cend(), [&name](const QString &k) { return k.compare(name, Qt::CaseInsensitive) == 0; })) {
                l.key.setBit(i);
                if (l.firstKey < 0)
                    l.firstKey = i;
            }
            if (info.type == ftBlob)
                l.blob.setBit(i);
        }
        QStringList where;
        for (int i = 0; i < n; ++i) {
            if (l.key.testBit(i))
                where << l.quoted.at(i) + QStringLiteral(" = ?");
        }
        for (int i = 0; i < n; ++i) {
            if (!l.key.testBit(i))
                where << dialect.nullSafeEqual(l.quoted.at(i), QStringLiteral("?"));
        }
        l.insertSql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + l.quoted.join(QStringLiteral(", "))
            + QStringLiteral(") VALUES (") + QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")) + QStringLiteral(")");
        l.deleteSql = QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    }

private:
    struct Line
    {
        TLogType kind = ltModified;
        QString table;
        QList<TLogFile::LoggedColumn> columns;
        QDateTime moment;
    };

    // As a screen's save: the changed columns set where the key and those columns still hold
    // what was read; with nothing changed, the first key set to itself.
    const QString &modifySql(Layout &l, const QBitArray &changed)
    {
        auto it = l.modifySql.find(changed);
        if (it != l.modifySql.end())
            return *it;
        const SqlDialect &dialect = m_db.dialect();
        QStringList sets, keyWhere, where;
        for (int i = 0; i < l.size(); ++i) {
            if (l.key.testBit(i)) {
                keyWhere << l.quoted.at(i) + QStringLiteral(" = ?");
            } else if (changed.testBit(i)) {
                sets << l.quoted.at(i) + QStringLiteral(" = ?");
                where << dialect.nullSafeEqual(l.quoted.at(i), QStringLiteral("?"));
            }
        }
        if (sets.isEmpty() && !keyWhere.isEmpty())
            sets << keyWhere.first();
        return *l.modifySql.insert(changed, QStringLiteral("UPDATE ") + l.table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                                                + QStringLiteral(" WHERE ") + (keyWhere + where).join(QStringLiteral(" AND ")));
    }

    // A statement prepared once for the writer, taken from those the connection keeps from an
    // earlier run (a day at a time, the same few statements run again) and handed back to it
    // when the writer ends.
    QSqlQuery &prepared(const QString &sql)
    {
        auto it = m_statements.find(sql);
        if (it == m_statements.end())
            it = m_statements.emplace(sql, m_db.takePrepared(sql, m_db.dialect().precisionPolicy())).first;
        return *it->second;
    }

    void run(const QString &sql)
    {
        QSqlQuery &q = prepared(sql);
        if (!q.exec())
            throw m_db.errorFrom(q.lastError());
        q.finish();
    }

    Database &m_db;
    TLogFile &m_log;
    QString m_user, m_database, m_owner;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_statements;
    QList<Line> m_lines;
};


} // namespace attendance::held
