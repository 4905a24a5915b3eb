/*
 * Moves records from one database to another: the row of a main table and the rows of the other
 * tables that share its key column. Transfer moves one key and throws when it cannot; TransferSet
 * moves many, reading in blocks and reporting refused keys with a reason. Both commit the target
 * before they delete from the source, so a failure in between leaves a record in both databases
 * and not in neither. The automation method checks its arguments, opens both databases through
 * Connect and calls Transfer. Connect needs the parameter maker, shared by the whole process, to
 * be set beforehand.
 */
#include "DBSyncTransfer.h"

#include "Automation.h"
#include "AutomationError.h"
#include "Database.h"
#include "IniFile.h"
#include "SqlDialect.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace { namespace KESTRUM_UNITY_ID {

// The function-local static is built on first use, so setting it during start-up does not depend
// on the order in which other statics are initialised. It stays empty until SetParamsMaker is
// called, which callers must test for.
TDBSyncTransfer::ParamsMaker &paramsMaker()
{
    static TDBSyncTransfer::ParamsMaker maker;
    return maker;
}

// Table and column names cannot be bound as parameters and become part of the SQL text, so a name
// that is no plain identifier is refused before it is quoted in the dialect of the given database.
QString quoted(Database &db, const QString &name)
{
    if (!SqlDialect::isIdentifier(name))
        throw AutomationError(QStringLiteral("\"%1\" is not a table or column name.").arg(name));
    return db.dialect().quoteIdentifier(name);
}

// Keys are read and removed by blocks: a server takes a bounded number of values in one list.
constexpr qsizetype kKeyBlock = 500;

// "<column> in (:k0, :k1, ...)" over keys[from .. from + kKeyBlock), their values in params.
QString keyBlock(const QString &column, const QStringList &keys, qsizetype from, QVariantMap &params)
{
    // The column must arrive quoted. Names start again at k0 in each block: with 1200 keys, from =
    // 1000 gives k0 to k199. Calls with the same keys and start therefore yield the same names and
    // values, and conditions for two databases can share one params map.
    QStringList marks;
    for (qsizetype i = from; i < std::min(from + kKeyBlock, keys.size()); ++i) {
        const QString name = QStringLiteral("k") + QString::number(i - from);
        marks << QLatin1Char(':') + name;
        params.insert(name, keys.at(i));
    }
    return column + QStringLiteral(" in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The tables holding the key, the main one first: every table of the source with the key
// column that the target has too.
QStringList keyTables(Database &source, Database &target, const QString &table, const QString &keyField)
{
    QStringList tables{table};
    for (const QString &name : source.tableNames()) {
        // The main table is already in the list, so it is passed over here whatever its case.
        // Other names that quoted would refuse are left out, so one odd table does not stop the
        // transfer.
        if (name.compare(table, Qt::CaseInsensitive) != 0 && SqlDialect::isIdentifier(name) && source.fieldExists(name, keyField)
            && target.tableExists(name))
            tables << name;
    }
    return tables;
}

// The columns of a table that both databases have, as the source spells them.
QStringList sharedColumns(Database &source, Database &target, const QString &table)
{
    const QStringList targetColumns = target.columnNames(table);
    QStringList columns;
    for (const QString &c : source.columnNames(table)) {
        if (SqlDialect::isIdentifier(c) && targetColumns.contains(c, Qt::CaseInsensitive))
            columns << c;
    }
    return columns;
}

} } // namespace KESTRUM_UNITY_ID

using namespace KESTRUM_UNITY_ID;

TDBSyncTransfer::TDBSyncTransfer()
{
    // The method is reached by name through the automation layer, which passes the arguments as
    // one list.
    members().method("LoadDBSyncTransfer", [this](QVariantList &args) { loadDBSyncTransfer(args); });
}

void TDBSyncTransfer::SetParamsMaker(ParamsMaker maker)
{
    paramsMaker() = std::move(maker);
}

void TDBSyncTransfer::Transfer(Database &source, Database &target, const QString &table, const QString &keyField, const QString &key)
{
    // The key is bound as :Key in each statement below, while the column name is filled into the
    // condition, quoted for the database in question.
    const QVariantMap value{{QStringLiteral("Key"), key}};
    const QString condition = QStringLiteral(" where %1 = :Key");
    // Both checks come before any write, so a key that is taken in the target or absent in the
    // source leaves both databases untouched.
    if (target.scalar(QStringLiteral("select count(*) from ") + quoted(target, table) + condition.arg(quoted(target, keyField)), value).toInt() > 0)
        throw AutomationError(QStringLiteral("The target database already has a record with %1 %2.").arg(keyField, key));
    if (source.scalar(QStringLiteral("select count(*) from ") + quoted(source, table) + condition.arg(quoted(source, keyField)), value).toInt() == 0)
        throw AutomationError(QStringLiteral("The source database has no record with %1 %2.").arg(keyField, key));

    // The main table first, then every other table of the source that has the key column.
    const QStringList tables = keyTables(source, target, table, keyField);
    {
        // The enclosing block ends this guard before the source's transaction begins. An exception
        // on the way leaves it uncommitted, so the target gets all of the record's rows or none.
        TransactionGuard guard(target);
        for (const QString &name : std::as_const(tables)) {
            const QStringList columns = sharedColumns(source, target, name);
            QStringList quotedColumns, params;
            for (int i = 0; i < columns.size(); ++i) {
                quotedColumns << quoted(source, columns.at(i));
                // Parameters are named after the column's position, so :p0 takes the first
                // selected value. The select list, the insert list and the bound values all follow
                // the order of `columns`.
                params << QStringLiteral(":p%1").arg(i);
            }
            const ResultSet rows = source.select(QStringLiteral("select ") + quotedColumns.join(QLatin1Char(',')) + QStringLiteral(" from ")
                                                     + quoted(source, name) + condition.arg(quoted(source, keyField)),
                                                 value);
            // The names are quoted a second time for the target, whose dialect may differ from the
            // source's.
            QStringList targetQuoted;
            for (const QString &c : std::as_const(columns))
                targetQuoted << quoted(target, c);
            const QString insert = QStringLiteral("insert into ") + quoted(target, name) + QStringLiteral(" (") + targetQuoted.join(QLatin1Char(','))
                                   + QStringLiteral(") values (") + params.join(QLatin1Char(',')) + QLatin1Char(')');
            for (const QVariantList &row : rows.rows) {
                QVariantMap bound;
                for (int i = 0; i < columns.size(); ++i)
                    bound.insert(QStringLiteral("p%1").arg(i), row.value(i));
                target.execute(insert, bound);
            }
        }
        guard.commit();
    }
    // Only once the target holds everything are the source rows removed.
    TransactionGuard guard(source);
    for (const QString &name : std::as_const(tables))
        source.execute(QStringLiteral("delete from ") + quoted(source, name) + condition.arg(quoted(source, keyField)), value);
    guard.commit();
}

TDBSyncTransfer::SetResult TDBSyncTransfer::TransferSet(Database &source, Database &target, const QString &table, const QString &keyField,
                                                        const QStringList &keys, const SetOptions &options)
{
    // Unlike Transfer, a key that cannot be moved ends up in `skipped` with its reason and the
    // others go on.
    SetResult result;
    QStringList wanted; // each key once, in the order given
    {
        QSet<QString> seen;
        for (const QString &key : keys)
            if (!key.isEmpty() && !seen.contains(key)) {
                seen.insert(key);
                wanted << key;
            }
    }
    if (wanted.isEmpty())
        return result;

    // The tables and their columns, once; the rows of each table by key.
    struct TableRows
    {
        QString name;
        QStringList columns;
        // Position of the key in `columns`, and so in each row read; -1 while it has not been
        // found.
        int keyColumn = -1;
        // Grouped by the trimmed key text. Keys are trimmed on lookup too, so one padded with
        // blanks by a fixed-width column still matches.
        QHash<QString, QList<QVariantList>> rows;
    };
    QList<TableRows> tables;
    for (const QString &name : keyTables(source, target, table, keyField)) {
        TableRows t;
        t.name = name;
        t.columns = sharedColumns(source, target, name);
        for (qsizetype c = 0; c < t.columns.size(); ++c)
            if (t.columns.at(c).compare(keyField, Qt::CaseInsensitive) == 0)
                t.keyColumn = int(c);
        if (t.keyColumn < 0)
            continue; // the target's table lacks the key column: nothing of it can be found again there
        tables << t;
    }
    const QString sourceKey = quoted(source, keyField), targetKey = quoted(target, keyField);
    // A source without this table simply has no record locks to respect.
    const bool lockTable = source.tableExists(QStringLiteral("TLock"));
    QSet<QString> inTarget;
    QHash<QString, QString> heldBy; // key -> the user of another user's record lock
    for (qsizetype from = 0; from < wanted.size(); from += kKeyBlock) {
        QVariantMap params;
        // Both conditions bind the same names to the same values and differ only in how the column
        // is quoted, so one map serves both databases.
        const QString sourceCondition = keyBlock(sourceKey, wanted, from, params);
        const QString targetCondition = keyBlock(targetKey, wanted, from, params);
        for (const QVariantList &row : target.select(QStringLiteral("select ") + targetKey + QStringLiteral(" from ") + quoted(target, table)
                                                         + QStringLiteral(" where ") + targetCondition,
                                                     params)
                                           .rows)
            inTarget.insert(row.value(0).toString().trimmed());
        for (TableRows &t : tables) {
            QStringList quotedColumns;
            for (const QString &c : std::as_const(t.columns))
                quotedColumns << quoted(source, c);
            const ResultSet rs = source.select(QStringLiteral("select ") + quotedColumns.join(QLatin1Char(',')) + QStringLiteral(" from ")
                                                   + quoted(source, t.name) + QStringLiteral(" where ") + sourceCondition,
                                               params);
            for (const QVariantList &row : rs.rows)
                t.rows[row.value(t.keyColumn).toString().trimmed()] << row;
        }
        if (lockTable) {
            // The condition binds the names already in params to the same values again, so it
            // makes no difference which argument is evaluated first.
            for (const QVariantList &row :
                 source.select(QStringLiteral("select ALockRecord, ALockUser from TLock where ") + keyBlock(QStringLiteral("ALockRecord"), wanted, from, params),
                               params)
                     .rows) {
                const QString user = row.value(1).toString().trimmed();
                // The caller's own locks do not hold a record back. With no user given, every lock
                // counts as someone else's.
                if (options.user.isEmpty() || user.compare(options.user.trimmed(), Qt::CaseInsensitive) != 0)
                    heldBy.insert(row.value(0).toString().trimmed(), user);
            }
        }
    }

    // The target's rows, a savepoint per key so that a refused key leaves the others.
    TransactionGuard guard(target);
    // One prepared insert per table, at the same index as its table. The marks are positional, so
    // values are bound by column index and the statement is reused for every row.
    QList<QSqlQuery> inserts;
    for (const TableRows &t : std::as_const(tables)) {
        QStringList targetQuoted, marks;
        for (const QString &c : std::as_const(t.columns)) {
            targetQuoted << quoted(target, c);
            marks << QStringLiteral("?");
        }
        QSqlQuery insert = target.newQuery();
        target.prepare(insert, QStringLiteral("insert into ") + quoted(target, t.name) + QStringLiteral(" (") + targetQuoted.join(QLatin1Char(','))
                                   + QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
        inserts << insert;
    }
    QSqlQuery savepoint = target.newQuery(), release = target.newQuery(), undo = target.newQuery();
    target.prepare(savepoint, QStringLiteral("savepoint moved_key"));
    target.prepare(release, QStringLiteral("release savepoint moved_key"));
    target.prepare(undo, QStringLiteral("rollback to savepoint moved_key"));
    // Turns a failed statement into an exception. Inside the try block below this costs one key;
    // the savepoint is set outside it, so a failure there ends the whole transfer with nothing
    // committed.
    const auto run = [&target](QSqlQuery &q) {
        if (!q.exec())
            throw target.errorFrom(q.lastError());
    };
    const SqlDialect &dialect = target.dialect();
    const int count = int(wanted.size());
    for (int i = 0; i < count; ++i) {
        // Called with the number of keys dealt with so far. Cancelling clears the lists as well,
        // because keys already noted as moved are rolled back with the rest.
        if (options.progress && !options.progress(i, count)) {
            result = {};
            result.cancelled = true;
            return result; // the guard rolls the target back
        }
        const QString &key = wanted.at(i);
        const QString trimmedKey = key.trimmed();
        // The three checks run before a savepoint is set, and the first that applies gives the
        // reason reported.
        if (inTarget.contains(trimmedKey)) {
            result.skipped.push_back({key, QStringLiteral("The target database already has a record with %1 %2.").arg(keyField, key)});
            continue;
        }
        // The first table decides whether the record exists; rows found only in another table are
        // not enough to move a key.
        if (tables.isEmpty() || !tables.first().rows.contains(trimmedKey)) {
            result.skipped.push_back({key, QStringLiteral("The source database has no record with %1 %2.").arg(keyField, key)});
            continue;
        }
        if (const auto held = heldBy.constFind(trimmedKey); held != heldBy.constEnd()) {
            result.skipped.push_back({key, QStringLiteral("%1 %2 is in use by %3.").arg(keyField, key, held.value())});
            continue;
        }
        run(savepoint);
        try {
            for (qsizetype t = 0; t < tables.size(); ++t) {
                QSqlQuery &insert = inserts[t];
                // A table without rows for this key yields an empty list, so nothing is inserted
                // there.
                for (const QVariantList &row : tables.at(t).rows.value(trimmedKey)) {
                    for (qsizetype c = 0; c < row.size(); ++c)
                        insert.bindValue(int(c), dialect.toDriver(row.at(c)));
                    run(insert);
                }
            }
            run(release);
            // Noted only after all rows went in and the savepoint was released, since this list
            // later decides what is deleted from the source.
            result.moved << key;
        } catch (const DbError &error) {
            // Rolling back to a savepoint removes the key's rows but keeps the savepoint defined,
            // so it is released as well before the next key sets one of the same name.
            run(undo);
            run(release);
            result.skipped.push_back({key, QString::fromUtf8(error.what())});
        }
    }
    // The last chance to cancel: after this the target is committed and the copies stay.
    if (options.progress && !options.progress(count, count)) {
        result = {};
        result.cancelled = true;
        return result;
    }
    guard.commit();
    if (result.moved.isEmpty())
        return result;

    // Only once the target holds everything are the source rows removed; a row the copy did
    // not take (another user added it meanwhile) undoes the removal.
    qint64 copied = 0;
    for (const TableRows &t : std::as_const(tables))
        for (const QString &key : std::as_const(result.moved))
            copied += t.rows.value(key.trimmed()).size();
    qint64 removed = 0;
    TransactionGuard sourceGuard(source);
    for (qsizetype from = 0; from < result.moved.size(); from += kKeyBlock) {
        QVariantMap params;
        const QString condition = keyBlock(sourceKey, result.moved, from, params);
        for (const TableRows &t : std::as_const(tables))
            removed += source.execute(QStringLiteral("delete from ") + quoted(source, t.name) + QStringLiteral(" where ") + condition, params);
    }
    // Rows deleted must equal rows copied. If a key had 1 main and 2 detail rows, 3 were copied; a
    // detail row added since makes the delete take 4, and throwing before the commit leaves all 4
    // in the source.
    if (removed != copied)
        throw DbError(QStringLiteral("Records of the moved employees were changed while they were copied; they were copied but not removed here."));
    sourceGuard.commit();
    return result;
}

void TDBSyncTransfer::Connect(Database &db, const QString &location, const QString &iniFile)
{
    const QString driverType = IniFile(iniFile).readString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("STANDARD")).toUpper();
    if (!paramsMaker())
        throw AutomationError(QStringLiteral("The database transfer is not set up in this program."));
    // A fresh name for each connection keeps two databases that are open at the same time, as in
    // loadDBSyncTransfer, from being taken for one.
    db.setDatabaseName(QStringLiteral("Transfer") + QUuid::createUuid().toString(QUuid::Id128));
    db.setDriverName(driverType);
    // The maker turns driver type and location into connection parameters, so the type has to be
    // read from the ini file first and everything set before open.
    db.setParams(paramsMaker()(driverType, location));
    db.open();
}

void TDBSyncTransfer::loadDBSyncTransfer(QVariantList &args)
{
    if (args.size() < 8)
        throw AutomationError(QStringLiteral("Invalid number of parameters."), AutomationError::Kind::BadParamCount);
    // Positions 0 to 2 are the table, the key field and the key. Positions 3 and 5 are the
    // locations of source and target, and 7 is the ini file, which gives both connections the same
    // driver type.
    const QString table = args.at(0).toString(), keyField = args.at(1).toString(), key = args.at(2).toString();
    if (!paramsMaker())
        throw AutomationError(QStringLiteral("The database transfer is not set up in this program."));
    Database source, target;
    Connect(source, args.at(3).toString(), args.at(7).toString());
    Connect(target, args.at(5).toString(), args.at(7).toString());
    Transfer(source, target, table, keyField, key);
}

void RegisterDBSyncTransferStandIn()
{
    // Each request through the automation layer gets a new object; the parameter maker is the one
    // thing these objects share.
    automation::registerFactory(QStringLiteral("Quenmar.DBSyncTransferObject"), [] { return std::make_shared<TDBSyncTransfer>(); });
}
