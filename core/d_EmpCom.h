#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class Database;
class TLogFile;

// The employee-common data module: the connection of the current employee database (alias
// "Employee", registered in uConnections), the program's one change log and the catalogue
// helpers. One instance for the program (dmEmpCom), created at start after the global data
// module.
//
// Creating it empties the employee connection's parameters, creates <global folder>audit/
// and fixes the change log's file as <global folder>audit/yyyymmdd.kol of the creation day.
// Destroying it disconnects the employee database and removes the private folder "main".
class TdmEmpCom : public QObject
{
    Q_OBJECT
public:
    explicit TdmEmpCom(QObject *parent = nullptr);
    ~TdmEmpCom() override;
    TdmEmpCom(const TdmEmpCom &) = delete;
    TdmEmpCom &operator=(const TdmEmpCom &) = delete;

    // Connects the employee database named in Reraru.Ini [CURRENTEmployeeDATABASE] LOCATION
    // ("<<NONE>>": none is open), lets the file-synchronisation component "Vontrel.Vontrel"
    // check it first when Global.ini says a run is due (its Corrupt answer true: not
    // connected), writes audit lines an earlier run left pending in it, runs the connected
    // upgrade steps (absence type, clock tables, training payroll cost; dictionary
    // "Vezoza-VU"), shows message 644 (naming the database) when any of that fails, and then
    // runs the employee schema upgrade (skipped when nothing is connected). A database that
    // fails before it is usable, or whose schema cannot be brought up to date, is shown the
    // same way and left unconnected. True when the database was connected.
    bool OpenEmployeeDatabase();

    // The connection parameters of the employee database for a driver type (upper case) and
    // location: STANDARD "PATH=" + location; MSSQL server and database split at " - " (no
    // " - ": empty server, the whole location as database) with "ENABLE BCD=TRUE"; any other
    // type a server database with the fixed user.
    static QStringList EmployeeConnectionParams(const QString &driverType, const QString &location,
                                                const QString &sqlUser, const QString &sqlPassword);

    // <global folder>Background.bmp (in its stored spelling) when it exists, else empty: the
    // screens then use their built-in picture.
    static QString BackgroundPicturePath();

    // Catalogue helpers on the registered connection of an alias ("Employee", "Vezoza-VU",
    // ...). TableExists and FieldExists raise DbError; AddField answers false when the
    // statement failed.
    bool TableExists(const QString &databaseName, const QString &tableName);
    bool FieldExists(const QString &databaseName, const QString &tableName, const QString &fieldName);
    bool AddField(const QString &databaseName, const QString &tableName, const QString &fieldName,
                  const QString &fieldType);

    Database *dbsEmp = nullptr;
    TLogFile *zqLogFile = nullptr;

private:
    // Runs the file-synchronisation component; its Corrupt answer.
    bool RunFileSync();
    void ShowOpenError(const QString &errorText);
};

extern TdmEmpCom *dmEmpCom;

// The current employee database connected ahead, on a thread of its own, while the start
// builds the main window: reading a database's schema is most of a connection's cost. The
// first OpenEmployeeDatabase while it exists takes the connection over instead of opening
// one (waiting for it if need be); when that opening reports an error or finds the file to
// be no employee database, it does so as ever. Nothing is opened ahead when no database is
// current or a file synchronisation is due first. What is not taken is closed when this goes.
class EmployeeConnectionAhead
{
public:
    EmployeeConnectionAhead();
    ~EmployeeConnectionAhead();
    EmployeeConnectionAhead(const EmployeeConnectionAhead &) = delete;
    EmployeeConnectionAhead &operator=(const EmployeeConnectionAhead &) = delete;

    struct Private;

private:
    std::unique_ptr<Private> d;
};

// The program's change log (dmEmpCom's zqLogFile); nullptr while the module does not exist.
TLogFile *ChangeLog();
// Today's audit file of the site, <global folder>audit/yyyymmdd.kol, its folder made when
// missing (CreateAuditFolder): the file the change log writes to.
QString TodaysAuditFileName();
// The same for a save that must leave its audit lines: raises DbError ("<what>: the change
// log is not available", or without the prefix when `what` is empty) when there is none.
TLogFile &RequireChangeLog(const QString &what = {});
