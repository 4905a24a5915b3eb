#pragma once

#include <QObject>
#include <QString>

class Database;
class DataSource;
class Table;

// The local data module: the machine's local data folder (alias "Tavren-Localdat", table
// Menu of the custom menus) and the shared database list (alias "Tavren-DBlist", the
// folder <global folder>dblist/, table DBLIST: one row per employee database). One
// instance for the program (dmLocalDat), created at start after the employee data modules.
//
// Each row names the kind of database in its column "type"; every database this program
// creates or lists is an employee database, DatabaseListEmployeeType. A list written before
// rows carried their type gets it when the module is created.
//
// Both are STANDARD databases: a folder whose tables live in its kestrum.db, made by the
// site's set-up. Creating the module connects both (a failure, such as a missing database,
// raises DbError naming its file), creating the declared tables they lack.
// The first machine that starts while the shared folder has no list moves its own list
// there (making the shared list: the one database this module makes): the rows of the
// DBLIST table of its local database are copied to the shared list and the local table is
// renamed "old_DBLIST", so that no later start copies it again.

// The type of an employee database's row in the database list.
const QString &DatabaseListEmployeeType();

class TdmLocalDat : public QObject
{
    Q_OBJECT
public:
    explicit TdmLocalDat(QObject *parent = nullptr);
    ~TdmLocalDat() override;
    TdmLocalDat(const TdmLocalDat &) = delete;
    TdmLocalDat &operator=(const TdmLocalDat &) = delete;

    // Copies the local list's rows to the shared list (rows whose Name the shared list
    // already has are left out; a row without a type is an employee database) and renames the local table "old_DBLIST". Nothing happens
    // when the local database has no DBLIST table. Raises DbError; the copy is one
    // transaction.
    void MoveDbListToGlobal();

    // <global folder>dblist/ and the file that holds the shared list.
    static QString DbListFolder();
    static QString DbListFile();

    Table *tblDBList = nullptr;
    DataSource *dsDBList = nullptr;
    Database *dbsLocaldat = nullptr;
    Table *tblMenu = nullptr;
    DataSource *dsMenu = nullptr;
    Database *dbsDbList = nullptr;
};

extern TdmLocalDat *dmLocalDat;
