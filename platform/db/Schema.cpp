#include "Schema.h"

#include "Database.h"
#include "SqlDialect.h"
#include "SqlText.h"
#include "UnityId.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QVarLengthArray>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace { namespace KESTRUM_UNITY_ID {

// The registration running on its own thread, if any: `pending` is set while it may still run.
struct BackgroundLoad
{
    std::atomic<bool> pending{false};
    std::mutex mutex;
    std::thread thread;
    std::exception_ptr error;
};

BackgroundLoad &backgroundLoad()
{
    static BackgroundLoad load;
    return load;
}

thread_local bool t_loadingInBackground = false;

} } // namespace KESTRUM_UNITY_ID

Schema &Schema::instance()
{
    static Schema schema;
    if (KESTRUM_UNITY_ID::backgroundLoad().pending.load(std::memory_order_acquire)
        && !KESTRUM_UNITY_ID::t_loadingInBackground)
        waitForBackgroundLoad();
    return schema;
}

void Schema::loadInBackground(std::function<void()> registration)
{
    auto &load = KESTRUM_UNITY_ID::backgroundLoad();
    waitForBackgroundLoad();
    const std::lock_guard lock(load.mutex);
    load.pending.store(true, std::memory_order_release);
    load.thread = std::thread([registration = std::move(registration), &load] {
        KESTRUM_UNITY_ID::t_loadingInBackground = true;
        try {
            registration();
        } catch (...) {
            load.error = std::current_exception();
        }
    });
}

void Schema::waitForBackgroundLoad()
{
    auto &load = KESTRUM_UNITY_ID::backgroundLoad();
    if (!load.pending.load(std::memory_order_acquire) || KESTRUM_UNITY_ID::t_loadingInBackground)
        return;
    std::exception_ptr error;
    {
        const std::lock_guard lock(load.mutex);
        if (load.thread.joinable())
            load.thread.join();
        error = std::exchange(load.error, nullptr);
        load.pending.store(false, std::memory_order_release);
    }
    if (error)
        std::rethrow_exception(error);
}

QString Schema::tableKey(QStringView database, QStringView table)
{
    QString key = sqltext::foldedName(database);
    key += QChar(u'\x1f');
    key += sqltext::foldedName(table);
    return key;
}

void Schema::add(const TableDef &table)
{
    const QString key = tableKey(table.database, table.name);
    if (const auto at = m_index.constFind(key); at != m_index.cend()) {
        m_tables[*at] = table;
        return;
    }
    m_index.insert(key, m_tables.size());
    m_tables.append(table);
}

QList<TableDef> Schema::tables(const QString &database) const
{
    QList<TableDef> result;
    for (const TableDef &t : m_tables) {
        if (t.database.compare(database, Qt::CaseInsensitive) == 0)
            result.append(t);
    }
    return result;
}

const TableDef *Schema::find(const QString &database, const QString &table) const
{
    const auto at = m_index.constFind(tableKey(database, table));
    return at == m_index.cend() ? nullptr : &m_tables.at(*at);
}

TableDef *Schema::find(const QString &database, const QString &table)
{
    const auto at = m_index.constFind(tableKey(database, table));
    return at == m_index.cend() ? nullptr : &m_tables[*at];
}

namespace { namespace KESTRUM_UNITY_ID {

// A seed value as the column's type wants it.
QVariant kestrumSeedValue(const ColumnDef &column, const QString &text)
{
    const QString type = column.type.trimmed().toUpper();
    if (type == QLatin1String("I") || type.startsWith(QLatin1String("INT"))) {
        bool ok = false;
        const qlonglong v = text.toLongLong(&ok);
        return ok ? QVariant(v) : QVariant(text);
    }
    if (type == QLatin1String("N") || type.startsWith(QLatin1String("NUMERIC")) || type.startsWith(QLatin1String("DECIMAL"))
        || type.startsWith(QLatin1String("DOUBLE"))) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        return ok ? QVariant(v) : QVariant(text);
    }
    if (type == QLatin1String("D") || type == QLatin1String("T") || type.startsWith(QLatin1String("TIMESTAMP"))) {
        QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
        if (!dt.isValid()) {
            const QDate date = QDate::fromString(text, Qt::ISODate);
            if (date.isValid())
                dt = QDateTime(date, QTime(0, 0));
        }
        return dt.isValid() ? QVariant(dt) : QVariant(text);
    }
    return text;
}

// A blank between words: ASCII ones without a table look-up (the files are nearly all ASCII).
inline bool schemaBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x80 ? (u == u' ' || (u >= u'\t' && u <= u'\r')) : c.isSpace();
}

// The words of a line: its runs of characters other than blanks. Kept on the stack: a schema
// line has a handful of words, and the start reads some three thousand lines.
using SchemaWords = QVarLengthArray<QStringView, 16>;

SchemaWords schemaWords(QStringView line)
{
    SchemaWords words;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && schemaBlank(line.at(i)))
            ++i;
        const qsizetype start = i;
        while (i < n && !schemaBlank(line.at(i)))
            ++i;
        if (i > start)
            words.append(line.mid(start, i - start));
    }
    return words;
}

// The words of a seed line, where a value with blanks is written column="value with blanks"
// (the word is then column=value with blanks): a word that holds =" before any blank runs to
// the next quote, where there is one.
QStringList seedWords(QStringView line)
{
    QStringList words;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        if (line.at(i).isSpace()) {
            ++i;
            continue;
        }
        qsizetype runEnd = i;
        while (runEnd < n && !line.at(runEnd).isSpace())
            ++runEnd;
        qsizetype end = runEnd;
        for (qsizetype j = i + 1; j + 1 < runEnd; ++j) {
            if (line.at(j) != QLatin1Char('=') || line.at(j + 1) != QLatin1Char('"'))
                continue;
            const qsizetype close = line.indexOf(QLatin1Char('"'), j + 2);
            if (close >= 0) {
                end = close + 1;
                break;
            }
        }
        QString word = line.mid(i, end - i).toString();
        const qsizetype eq = word.indexOf(QLatin1Char('='));
        if (eq > 0 && word.size() >= eq + 3 && word.at(eq + 1) == QLatin1Char('"') && word.endsWith(QLatin1Char('"')))
            word = word.left(eq + 1) + word.mid(eq + 2, word.size() - eq - 3);
        words.append(word);
        i = end;
    }
    return words;
}

} } // namespace KESTRUM_UNITY_ID

void Schema::parse(const QString &text, const QString &origin)
{
    TableDef current;
    bool inTable = false;
    // The columns of the table the last seed line filled, by case-folded name (the first of
    // a name winning); a table added or replaced makes it be worked out again.
    qsizetype seedTable = -1;
    QHash<QString, int> seedColumns;
    auto flush = [&] {
        if (inTable) {
            add(current);
            seedTable = -1;
        }
        inTable = false;
    };
    auto fail = [&](int line, const QString &why) {
        throw DbError(QStringLiteral("%1:%2: %3").arg(origin).arg(line + 1).arg(why));
    };
    const QStringView all(text);
    qsizetype lineStart = 0;
    for (int i = 0; lineStart <= all.size(); ++i) {
        qsizetype lineEnd = all.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd < 0)
            lineEnd = all.size();
        QStringView line = all.mid(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        const qsizetype hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const KESTRUM_UNITY_ID::SchemaWords words = KESTRUM_UNITY_ID::schemaWords(line);
        const QStringView keyword = words.first();
        if (keyword.compare(QLatin1String("table"), Qt::CaseInsensitive) == 0) {
            flush();
            if (words.size() != 3 || !words.at(2).startsWith(QLatin1Char('@')) || words.at(2).size() < 2)
                fail(i, QStringLiteral("expected \"table <name> @<database>\""));
            current = TableDef(words.at(2).mid(1).toString(), words.at(1).toString());
            inTable = true;
        } else if (keyword.compare(QLatin1String("seed"), Qt::CaseInsensitive) == 0) {
            flush();
            // A seed value with blanks is written column="value with blanks".
            const QStringList tokens = line.contains(QLatin1Char('"')) ? KESTRUM_UNITY_ID::seedWords(line) : [&] {
                QStringList plain;
                plain.reserve(words.size());
                for (QStringView w : words)
                    plain.append(w.toString());
                return plain;
            }();
            if (tokens.size() < 3)
                fail(i, QStringLiteral("expected \"seed <table> <column>=<value> ...\""));
            qsizetype found = -1;
            for (qsizetype t = m_tables.size() - 1; t >= 0 && found < 0; --t) {
                if (m_tables[t].name.compare(tokens.at(1), Qt::CaseInsensitive) == 0)
                    found = t;
            }
            if (found < 0)
                fail(i, QStringLiteral("seed for an undeclared table %1").arg(tokens.at(1)));
            TableDef *table = &m_tables[found];
            if (seedTable != found) {
                seedColumns.clear();
                for (int c = int(table->columns.size()) - 1; c >= 0; --c)
                    seedColumns.insert(sqltext::foldedName(table->columns.at(c).name), c);
                seedTable = found;
            }
            QVariantList row(table->columns.size());
            for (int t = 2; t < tokens.size(); ++t) {
                const int eq = tokens.at(t).indexOf(QLatin1Char('='));
                if (eq <= 0)
                    fail(i, QStringLiteral("expected <column>=<value>, got %1").arg(tokens.at(t)));
                const QStringView name = QStringView(tokens.at(t)).left(eq);
                const int c = seedColumns.value(sqltext::foldedName(name), -1);
                if (c < 0)
                    fail(i, QStringLiteral("table %1 has no column %2").arg(table->name, name.toString()));
                row[c] = KESTRUM_UNITY_ID::kestrumSeedValue(table->columns.at(c), tokens.at(t).mid(eq + 1));
            }
            table->seedRows.append(row);
        } else if (keyword.compare(QLatin1String("index"), Qt::CaseInsensitive) == 0
                   || keyword.compare(QLatin1String("unique"), Qt::CaseInsensitive) == 0) {
            const bool unique = keyword.compare(QLatin1String("unique"), Qt::CaseInsensitive) == 0;
            if (!inTable)
                fail(i, QStringLiteral("index outside a table"));
            if (words.size() < 3)
                fail(i, QStringLiteral("expected \"%1 <name> <column> ...\"").arg(keyword.toString().toLower()));
            QStringList columns;
            columns.reserve(words.size() - 2);
            for (qsizetype w = 2; w < words.size(); ++w)
                columns.append(words.at(w).toString());
            current.index(words.at(1).toString(), columns, unique);
        } else {
            if (!inTable)
                fail(i, QStringLiteral("column outside a table"));
            if (words.size() < 2)
                fail(i, QStringLiteral("column %1 has no type").arg(keyword.toString()));
            qsizetype restEnd = words.size(); // the type and width are words 1 .. restEnd-1
            bool isKey = false;
            if (words.last().compare(QLatin1String("key"), Qt::CaseInsensitive) == 0) {
                isKey = true;
                --restEnd;
            }
            int width = 0;
            bool numeric = false;
            if (restEnd - 1 > 1) {
                width = words.at(restEnd - 1).toInt(&numeric);
                if (numeric)
                    --restEnd;
            }
            if (restEnd <= 1)
                fail(i, QStringLiteral("column %1 has no type").arg(keyword.toString()));
            QString type = words.at(1).toString();
            for (qsizetype w = 2; w < restEnd; ++w) {
                type += QLatin1Char(' ');
                type += words.at(w);
            }
            if (type.size() == 1 && !QStringLiteral("ADNIMLTG").contains(type.toUpper()))
                fail(i, QStringLiteral("unknown type letter %1").arg(type));
            if (type.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0 && width <= 0)
                fail(i, QStringLiteral("text column %1 has no width").arg(keyword.toString()));
            const QString name = keyword.toString();
            current.column(name, type, width);
            if (isKey)
                current.primaryKey << name;
        }
    }
    flush();
}

void Schema::loadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Cannot read the schema file %1").arg(path));
    parse(QString::fromUtf8(file.readAll()), path);
}

void Schema::loadDirectory(const QString &folder)
{
    const QDir dir(folder);
    // Picked by their ending rather than by a name filter, which would compile a pattern for
    // every folder the start reads.
    for (const QString &f : dir.entryList(QDir::Files, QDir::Name)) {
        if (f.endsWith(QLatin1String(".schema"), Qt::CaseInsensitive))
            loadFile(dir.filePath(f));
    }
}

QStringList Schema::databases() const
{
    QStringList result;
    for (const TableDef &t : m_tables) {
        if (!result.contains(t.database, Qt::CaseInsensitive))
            result << t.database;
    }
    return result;
}

bool Schema::firstRegistration(const QString &key)
{
    if (m_registered.contains(key))
        return false;
    m_registered << key;
    return true;
}

void Schema::clear()
{
    m_tables.clear();
    m_index.clear();
    m_registered.clear();
}

QStringList Schema::createStatements(const SqlDialect &dialect, const TableDef &table)
{
    QStringList parts;
    for (const ColumnDef &c : table.columns) {
        QString part = c.name + QLatin1Char(' ') + dialect.columnType(c.type, c.width);
        if (table.primaryKey.contains(c.name, Qt::CaseInsensitive) && !part.endsWith(QLatin1String(" NOT NULL")))
            part += QStringLiteral(" NOT NULL");
        parts << part;
    }
    if (!table.primaryKey.isEmpty())
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(table.primaryKey.join(QStringLiteral(", ")));
    QStringList statements{QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, parts.join(QStringLiteral(", ")))};
    for (const IndexDef &index : table.indexes) {
        if (const QString sql = indexStatement(dialect, table, index); !sql.isEmpty())
            statements << sql;
    }
    return statements;
}

QString Schema::indexStatement(const SqlDialect &dialect, const TableDef &table, const IndexDef &index)
{
    // Firebird 3 takes names of at most 31 characters: a longer one is cut and made unique
    // again with a hash of the table and the declared name.
    QString indexName = index.name;
    if (indexName.size() > 31) {
        const QByteArray hash = QCryptographicHash::hash((table.name + QLatin1Char('.') + index.name).toUtf8(), QCryptographicHash::Sha1)
                                    .toHex()
                                    .left(8);
        indexName = indexName.left(22) + QLatin1Char('_') + QString::fromLatin1(hash);
    }
    // An entry with a bracket is an expression ("upper(STAFFNO)"), an index of its own.
    if (index.columns.size() == 1 && index.columns.first().contains(QLatin1Char('(')))
        return dialect.expressionIndexSql(indexName, table.name, index.columns.first(), index.unique);
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), indexName, table.name, index.columns.join(QStringLiteral(", ")));
}

namespace { namespace KESTRUM_UNITY_ID {

// Writes a table's seed rows in one transaction while the table holds no row; false when it
// has none or the table is no longer empty. The test is made inside the writing transaction
// (on SQLite a write transaction from its start), so that of two copies seeding a new table at
// the same moment (two first starts of one site) the second finds the first one's rows.
bool seedTable(Database &db, const TableDef &table)
{
    QList<QVariantList> rows = table.seedRows;
    if (table.seedSource)
        rows += table.seedSource();
    if (rows.isEmpty())
        return false;
    QStringList names, holders;
    for (int i = 0; i < table.columns.size(); ++i) {
        names << table.columns.at(i).name;
        holders << QStringLiteral(":p%1").arg(i);
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table.name, names.join(QStringLiteral(", ")), holders.join(QStringLiteral(", ")));
    QList<QVariantMap> valueSets;
    for (const QVariantList &row : std::as_const(rows)) {
        QVariantMap values;
        for (int i = 0; i < table.columns.size(); ++i)
            values.insert(QStringLiteral("p%1").arg(i), row.value(i));
        valueSets << values;
    }
    TransactionGuard guard(db);
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table.name).toLongLong() > 0)
        return false; // seeded meanwhile by another copy
    db.executeEach(insert, valueSets); // the messages alone are hundreds
    guard.commit();
    return true;
}

} } // namespace KESTRUM_UNITY_ID

QStringList createMissingTables(Database &db, const QString &databaseAlias, const Schema &schema)
{
    if (db.inTransaction())
        throw DbError(QStringLiteral("Tables cannot be created inside a transaction"));
    db.open();
    const QList<TableDef> declared = schema.tables(databaseAlias);
    // A server answers each table question with a round trip, and reads its whole catalogue in
    // about the time of a dozen of them: a schema of many tables is checked against one reading,
    // the few tables of a module's own (a journal or lock table checked at every start) each
    // by its question.
    constexpr qsizetype kTablesForOneReading = 12;
    std::optional<Database::CatalogueScope> catalogue;
    if (declared.size() > kTablesForOneReading)
        catalogue.emplace(db);
    const auto missingTables = [&] {
        QList<const TableDef *> missing;
        for (const TableDef &table : declared) {
            if (!db.tableExists(table.name))
                missing << &table;
        }
        return missing;
    };
    QList<const TableDef *> missing = missingTables();
    if (missing.isEmpty())
        return {};
    // Every missing table in one transaction: one commit for a site's few hundred tables (a
    // server syncs each commit), and none of them when one fails. Seeds follow once the
    // tables are committed (Firebird cannot use a table in the transaction that made it).
    // Another copy of the program may create the same tables at the same moment (two users'
    // first saves on a new database): when the creation fails, what that copy made is left
    // to it (seeds included) and only what is still missing is tried once more.
    for (int attempt = 1;; ++attempt) {
        try {
            TransactionGuard guard(db);
            for (const TableDef *table : std::as_const(missing)) {
                for (const QString &sql : Schema::createStatements(db.dialect(), *table))
                    db.execute(sql);
            }
            guard.commit();
            break;
        } catch (const DbError &) {
            catalogue.reset(); // the tables as they stand now, not as first read
            const QList<const TableDef *> still = missingTables();
            if (attempt >= 3 || still.size() == missing.size())
                throw;
            missing = still;
            if (missing.isEmpty())
                return {};
        }
    }
    QStringList created;
    for (const TableDef *table : std::as_const(missing)) {
        created << table->name;
        KESTRUM_UNITY_ID::seedTable(db, *table);
    }
    return created;
}

QStringList seedEmptyTables(Database &db, const QString &databaseAlias, const Schema &schema)
{
    QStringList seeded;
    for (const TableDef &table : schema.tables(databaseAlias)) {
        if ((table.seedRows.isEmpty() && !table.seedSource) || !db.tableExists(table.name))
            continue;
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table.name).toLongLong() > 0)
            continue;
        if (KESTRUM_UNITY_ID::seedTable(db, table))
            seeded << table.name;
    }
    return seeded;
}