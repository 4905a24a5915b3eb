#pragma once

#include "uConnect.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

class Database;

// A site on a shared Firebird server, for an office whose users work on several machines (the
// embedded site is for one machine: SQLite's write-ahead log needs shared memory on one host).
//
// A server site has
//  - its databases on the server: "global.fdb" (Vezoza-VU and Global-Prod), "central.fdb"
//    (CentralGlobal) and one file per employee database ("default.fdb" first), reached as
//    "host:/folder/name.fdb" with the system's fixed database user;
//  - a shared site folder that every machine reaches (a network share): "global/" with
//    Global.ini, the database list (global/dblist/), the audit files and the logo, and
//    "central/"; Global.ini [ServerSite] says where the databases are, so other machines
//    can join;
//  - per machine: the settings files of the Windows folder and the local database under the
//    machine's data folder.
//
//   Kestrum --setup-server-site <host>:<folder> [--site <shared folder>] [--autologin]
//           [--server-admin <user> | --shared-login]
//   Kestrum --join-server-site <shared folder>
//   Kestrum --move-site-to-server <host>:<folder> --site <new shared folder>
//           (--server-admin <user> | --shared-login)

class ServerSiteError : public std::runtime_error
{
public:
    explicit ServerSiteError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// "host:/folder" (a port as "host/3051:/folder").
struct ServerLocation
{
    QString host;
    QString folder; // absolute, without a trailing separator

    // Raises ServerSiteError for text that is not "host:/absolute/folder".
    static ServerLocation parse(const QString &text);
    QString text() const;
    // "host:/folder/<name>.fdb".
    QString database(const QString &name) const;
};

// The driver type of a server site's settings: any type but "STANDARD" and "MSSQL" is the
// Firebird server.
inline constexpr const char *ServerSiteDriverType = "INTRBASE";

using SiteProgress = std::function<void(const QString &line)>;

// A new database user of a site's own: "KST_" and ten random hexadecimal digits, with a
// random password of 24 letters and digits.
ServerLogin GenerateServerLogin();

// Adds a database user on the server and lets it create databases, through the server
// administrator's login (a user with the administrator role of the server, or its SYSDBA),
// on a scratch database made and dropped in the server's folder. Raises ServerSiteError.
void CreateServerUser(const ServerLocation &server, const ServerLogin &admin, const ServerLogin &user);
// Removes such a user. Raises ServerSiteError.
void DropServerUser(const ServerLocation &server, const ServerLogin &admin, const QString &user);

struct ServerSiteOptions
{
    ServerLocation server;
    QString siteFolder; // the shared site folder
    SiteProgress progress;
    // A new site lets its administrator in by the machine's login name without a password
    // only when asked (Global.ini [Autologin] On); otherwise the log-in asks for the password
    // that --set-password sets.
    bool autoLogin = false;
    // The server administrator's login: a new site gets a database user of its own, made with
    // it. Empty: the site shares the fixed user with the sibling products.
    ServerLogin admin;
};

// Sets up a new site with its databases on the server (made when missing, with every table,
// the first-start seeds, the first employee database in the list and the running user as an
// administrator) and points this machine at it. Automatic log-in is switched on only with
// options.autoLogin (a site that has it already keeps it). With options.admin the site's
// databases are made by, and belong to, a database user of the site's own (made first, or
// the one the site folder names already). Running it again changes nothing.
void SetUpServerSite(const ServerSiteOptions &options);

// Where a new employee database named `name` goes on this machine's server site: the server's
// folder, the name in lower case with anything but letters, digits, "-" and "_" as "_", and
// ".fdb". Empty when the site is not a server site.
QString ServerSiteDatabaseLocation(const QString &name);

// Points this machine at the server site of a shared folder: settings files and the
// machine's local database; no site database changes. Raises ServerSiteError when the
// folder holds no server site or its server cannot be reached.
void JoinServerSite(const QString &siteFolder, const SiteProgress &progress = {});

// One table copied: rows and the checksum of its rows, read back from both databases.
struct CopiedTable
{
    QString database;
    QString table;
    qint64 sourceRows = 0;
    qint64 targetRows = 0;
    quint64 sourceChecksum = 0;
    quint64 targetChecksum = 0;
    bool matches() const { return sourceRows == targetRows && sourceChecksum == targetChecksum; }
};

// Copies this machine's embedded site (system databases, every employee database of the list
// that is a folder, the list itself and the machine's local database) into a new server site
// in the shared folder `options.siteFolder`, then points this machine at it. The embedded site
// is left as it is. With options.admin the new databases are made by, and belong to, a database
// user of the site's own that the administrator adds, kept as a set-up site keeps it; without,
// the site shares the fixed user. A move run again after a stop goes on as the user it began
// with. Refuses, before writing anything, a target database on the server that already holds
// rows (with a user of the site's own: one that exists at all). Every table is copied in sets inside one transaction per database and
// checked afterwards (rows and checksum); a mismatch raises. Answers what was copied.
QList<CopiedTable> MoveSiteToServer(const ServerSiteOptions &options);

// Copies every table of `source` into `target` (tables and columns the target lacks are
// made from the source's; the rows of the target's tables are replaced by the source's), in
// one transaction of the target, then checks each table.
// `label` names the database in progress lines ("<label>: <table> <n> rows").
QList<CopiedTable> CopyDatabaseTables(Database &source, Database &target, const QString &label,
                                      const SiteProgress &progress = {});

// The order-independent checksum of the rows of a table's columns, with values in one
// canonical form whatever the driver (numbers, times, texts, blobs, nulls).
quint64 TableChecksum(Database &db, const QString &table, const QStringList &columns);

// An embedded (STANDARD) site must not run from a network file system: raises
// ServerSiteError naming the folder and pointing to the shared server. A server site passes.
void CheckEmbeddedSiteIsLocal();
// The same check for a folder about to hold an embedded site.
void CheckEmbeddedFolderIsLocal(const QString &folder);

// The three commands of the program's command line; `arguments` are the program's. Prints
// progress on `out` and errors on `err`. Returns the exit code: 0 done, 1 failed (nothing
// changed where the check came first), 2 a wrong command line.
// The set-up and the move read the server administrator's password (--server-admin) from
// $KESTRUM_SERVER_ADMIN_PASSWORD, else through `readSecret`, which shows the prompt and reads
// a line without showing it.
int RunServerSiteCommand(const QStringList &arguments, const SiteProgress &out, const SiteProgress &err,
                         const std::function<QString(const QString &prompt)> &readSecret = {});
// Whether the first argument is one of those commands.
bool IsServerSiteCommand(const QStringList &arguments);
