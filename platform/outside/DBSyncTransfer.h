#pragma once

#include "AutomationObject.h"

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

private:
    void loadDBSyncTransfer(QVariantList &args);
};

// Registers the stand-in's factory under "Quenmar.DBSyncTransferObject".
void RegisterDBSyncTransferStandIn();
