#pragma once

#include <QString>
#include <QStringList>

class Database;
class DbError;

// The connection rule of the system databases: the driver type of Reraru.Ini [Database]
// Type decides the parameter list of each connection.

// The values the rule reads from the settings files.
struct ConnectionSettings
{
    QString driverType;      // Reraru.Ini [Database] Type (any case; empty means "STANDARD")
    QString globalFolder;    // GetGlobalSystemDirectory
    QString location;        // GetGlobalSystemFile: a Firebird database, or "server - database"
    QString centralFolder;   // GetCentralSystemDirectory
    QString centralLocation; // GetCentralSystemFile
    QString sqlUser;         // GetSqlUser (SQL Server only)
    QString sqlPassword;     // GetSqlPassword (SQL Server only)
};

// One connection's driver name and parameter list ("NAME=value" lines in order).
struct ConnectionParams
{
    QString alias;
    QString driver;
    QStringList params;
    bool replaced = true; // false: the design-time list stays (Global-Prod in STANDARD mode)
};

struct SystemConnectionParams
{
    ConnectionParams globalHR;      // "Vezoza-VU"
    ConnectionParams globalProd;    // "Global-Prod"
    ConnectionParams centralGlobal; // "CentralGlobal"
};

// The fixed database user and password of the server databases.
inline constexpr const char *ServerDatabaseUser = "quivren";
inline constexpr const char *ServerDatabasePassword = "pomtalk";

// A log-in of the database server.
struct ServerLogin
{
    QString user;
    QString password;
    bool isEmpty() const { return user.trimmed().isEmpty(); }
};

// The system's fixed database user, which sibling products share.
ServerLogin FixedServerLogin();

// A site's own database login is named in Global.ini [ServerSite] DatabaseUser; its password
// is kept in DatabaseLogin.ini beside it, a file of the site's (for its owner and group alone,
// as every site file). The password there is only scrambled, with a key the program carries:
// whoever can read the file can recover it. What keeps it from others is the file's mode, so
// every account of the site's group can reach the site's databases with a database tool. A
// site without DatabaseUser shares the fixed user. Raises IniFileError.
void WriteSiteServerLogin(const QString &globalFolder, const ServerLogin &login);
// Whether the site in globalFolder names a database login of its own (see above): its
// connections then take the password from DatabaseLogin.ini alone.
bool SiteHasOwnServerLogin(const QString &globalFolder);
// The login a site's connections use: its own, else the fixed one. Raises DbError, in words,
// when the site names a user of its own but its password file is missing or unreadable.
ServerLogin SiteServerLogin(const QString &globalFolder);
// The login of the site whose global folder is given, or, without one, of the site this
// machine's settings name (GetGlobalSystemDirectory); the fixed one where no site is named.
// Raises DbError as SiteServerLogin.
ServerLogin CurrentServerLogin(const QString &globalFolder = {});
// The one parameter list of a connection to a server database at `location` ("host:/file"):
// the location and the login of CurrentServerLogin(globalFolder). Every server connection of
// the programs, the libraries they load and the absence reporter is given it, so that none
// names a user or password of its own.
QStringList ServerConnectionParams(const QString &location, const QString &globalFolder = {});
// Makes every server connection of this program whose parameters name the fixed user log in
// with CurrentServerLogin() instead: the connections named only by an alias of aliases.ini,
// which holds no password of a site with its own login. The programs install it at their start.
void InstallSiteServerLogin();

// The parameters the server connections are declared with before the rule replaces them.
QStringList DesignTimeServerParams();

// Splits "server - database" at the first " - "; without it the server is empty and the
// whole location is the database.
void SplitServerLocation(const QString &location, QString &server, QString &database);

// The parameter lists of the three system connections for the given settings.
SystemConnectionParams BuildConnectionParams(const ConnectionSettings &settings);

// Reraru.Ini [Database] Type in upper case, "STANDARD" when missing or empty.
QString GetDatabaseDriverType();
// The rule's values read from the settings files.
ConnectionSettings ReadConnectionSettings();

// Applies the rule read from the settings files to the three connections: alias, driver,
// parameters, no log-in prompt, "dirty read" isolation, exclusive use asked for Global-Prod.
// The connections are closed first and not opened.
void ConfigureSystemConnections(Database &globalHR, Database &globalProd, Database &centralGlobal);
// ConfigureSystemConnections, then opens the three (throws DbError).
void ConnectSystemDatabases(Database &globalHR, Database &globalProd, Database &centralGlobal);

// The tables the schema declares for the database `alias` that are not among `present` (a
// database's tableNames()), as declared, apart from `madeLater` (tables an upgrade step or
// their first use makes when missing).
QStringList MissingDeclaredTables(const QStringList &present, const QString &alias, const QStringList &madeLater);
// The error that a database lost part of its tables: names `name` (the database as the user
// knows it), its file or server location, the tables missing and what to do.
DbError LostTablesError(const Database &db, const QString &name, const QStringList &missing);

// The check a start of a set-up site makes before anything uses the system databases: each
// of them, as the settings give it, opens and its catalogue can be read. Opening never makes
// a database, so a missing or damaged one stops the start instead of being replaced by an
// empty one. Throws DbError naming the database's file (or server location) and the cause.
void VerifySystemDatabases();
// The same check on the three connections already open (ConnectSystemDatabases), so that a
// start that checks more of them opens each file once.
void VerifySystemDatabases(Database &globalHR, Database &globalProd, Database &centralGlobal);
