#pragma once

#include "AutomationObject.h"

#include <QList>
#include <QString>
#include <functional>

class Database;

// The database browser "Quenmar.DBBrowser": the component through which the main window
// creates an employee database (NewDB) and lets the user choose one from the shared database
// list DBLIST (Execute, then Database.Name and Database.Location).

// One row of DBLIST.
struct DatabaseListEntry
{
    QString name;
    QString description;
    QString location;
    QString type = {}; // the kind of database; empty: an employee database
};

// The rows of DBLIST that are shown (Display not false), by name.
QList<DatabaseListEntry> ReadDatabaseList(Database &dbList);
// Adds a row (AllowDelete and Display true; the entry's type, DatabaseListEmployeeType when it
// has none). A name the list already has (ignoring case) is
// refused with std::runtime_error; database errors raise DbError.
void AddDatabaseToList(Database &dbList, const DatabaseListEntry &entry);
// Creates an employee database at a location of the driver type (STANDARD: a folder; the
// Firebird server: "host:/folder/name.fdb"; an MSSQL database is made by its server's
// administrator and raises std::runtime_error) and fills it through the installed maker (without
// one, with the tables declared so far). Throws DbError.
void CreateEmployeeDatabase(const QString &driverType, const QString &location);

// How New Database makes an employee database on this site. The program installs the site's
// own (core/app): every subsystem's tables with the seeds the first start gives its employee
// database, and on a server site the server's folder for the new file.
struct EmployeeDatabaseMaker
{
    // Fills a new, empty employee database.
    std::function<void(Database &employee)> fill;
    // Where a new database named `name` goes on a server site; empty when the site has no server.
    std::function<QString(const QString &name)> serverLocation;
};
void SetEmployeeDatabaseMaker(EmployeeDatabaseMaker maker);
// Where a new database named `name` of this site goes on its server, as the installed maker
// places one; empty when the site has no server.
QString NewServerDatabaseLocation(const QString &name);

// Lets the user pick a database of the list; false when the user cancelled. The program
// installs its dialog; without one nothing can be chosen.
using DatabaseChooser = std::function<bool(const QList<DatabaseListEntry> &entries, bool allowMaintenance, DatabaseListEntry &chosen)>;
void SetDatabaseChooser(DatabaseChooser chooser);
// The rows of the database list the program works with (the local data module's list when it
// is open, else the shared folder's).
QList<DatabaseListEntry> SharedDatabaseList();
// The installed chooser's answer; std::runtime_error when the program has none.
bool ChooseDatabase(const QList<DatabaseListEntry> &entries, bool allowMaintenance, DatabaseListEntry &chosen);
// What the chooser's window says: empty texts for opening a database; a choice made for
// something else (the database an employee moves into) gives its own while it runs.
struct DatabaseChoiceText
{
    QString title;
    QString prompt;
};
bool ChooseDatabase(const QList<DatabaseListEntry> &entries, bool allowMaintenance, DatabaseListEntry &chosen, const DatabaseChoiceText &text);
// The texts of the choice being made; empty outside one.
DatabaseChoiceText CurrentDatabaseChoiceText();

class TDBBrowser : public AutomationObject
{
public:
    TDBBrowser();

    bool allowMaintenance() const { return m_allowMaintenance; }

    // The list's database: the local data module's when it exists, else the shared folder's.
    template<class F>
    static auto withDatabaseList(F &&work);

private:
    void newDB();
    bool execute();

    QString m_appName;
    QString m_localDat;
    QString m_globalDir;
    bool m_allowMaintenance = true;
    QString m_iniFile;
    QString m_databaseType;
    DatabaseListEntry m_chosen;
};

// Registers TDBBrowser under "Quenmar.DBBrowser".
void RegisterDBBrowser();
