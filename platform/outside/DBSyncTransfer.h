#pragma once

#include "AutomationObject.h"

#include <QList>
#include <QStringList>
#include <functional>

class Database;

// Stand-in of the maker's database transfer component "Quenmar.DBSyncTransferObject", doing
// the one thing the employee screen asks of it: LoadDBSyncTransfer(table, key field, key
// value, source location, database type, target location, global folder, settings file,
// flag) moves the row of `table` with that key and every row with that key in any other table
// of the source database that has the key column into the target database: the target's
// transaction is committed first, then the source rows are removed in one transaction. A key
// the target already has is refused with an error and nothing moves.
class TDBSyncTransfer : public AutomationObject
{
public:
    TDBSyncTransfer();

    // Makes a connection's parameters from the driver type ([Database] Type of the settings
    // file) and a database location; the program installs the employee databases' maker.
    using ParamsMaker = std::function<QStringList(const QString &driverType, const QString &location)>;
    static void SetParamsMaker(ParamsMaker maker);

    // The transfer itself, on open connections.
    static void Transfer(Database &source, Database &target, const QString &table, const QString &keyField, const QString &key);

    // Opens a connection to a database location as LoadDBSyncTransfer does (driver type from
    // [Database] Type of the settings file). Throws AutomationError when no maker is set up.
    static void Connect(Database &db, const QString &location, const QString &iniFile);

    // Many keys moved at once. Everything is read in a few set queries (the tables and their
    // columns once, the keys the target already holds, the source's rows by blocks of keys,
    // the record locks), the target's rows written by statements prepared once in one
    // transaction with a savepoint per key: a key the target already holds, that the source
    // lacks, that another user's record lock holds, or whose rows the target refuses, is
    // skipped with its reason and the others go on. Progress is reported per key; a false
    // answer cancels before the target's commit and nothing is written. After the target's
    // commit the moved keys' source rows are removed in one transaction, which is undone (and
    // DbError raised) when it would remove a row that was not copied (one added meanwhile).
    struct SetOptions
    {
        QString user;                                              // whose own locks do not hold a key
        std::function<bool(int done, int count)> progress;         // false: cancel
    };
    struct SetResult
    {
        QStringList moved;
        QList<std::pair<QString, QString>> skipped; // key, reason
        bool cancelled = false;
    };
    static SetResult TransferSet(Database &source, Database &target, const QString &table, const QString &keyField,
                                 const QStringList &keys, const SetOptions &options = {});

private:
    void loadDBSyncTransfer(QVariantList &args);
};

// Registers the stand-in's factory under "Quenmar.DBSyncTransferObject".
void RegisterDBSyncTransferStandIn();
