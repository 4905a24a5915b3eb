#pragma once

#include "uCreate.h"

#include <QList>
#include <QLockFile>
#include <QSize>
#include <QString>
#include <QStringList>

class Database;
class IniFile;

// The set-up of a new site at the first start on a machine, in place of an installer: when
// Reraru.Ini names no global folder, a site folder is made with the global, central, local
// and database-list folders and one employee database; the settings files point at them; the
// system databases and the employee database get every declared table; the employee
// database is entered in the database list; and the user running the program becomes an
// administrator of the product with automatic log-in on, so that the first start opens the
// main window without questions. Running it again changes nothing.

// The folders of a site, each ending in "/".
struct SiteFolders
{
    QString site;
    QString global;   // Vezoza-VU and Global-Prod (one database), Global.ini
    QString central;  // CentralGlobal
    QString local;    // the machine's local database
    QString dblist;   // the shared database list (global/dblist/)
    QString audit;    // the daily audit files (global/audit/)
    QString employee; // the first employee database (employees/default/)

    static SiteFolders under(const QString &siteDirectory);
};

// Global.ini's settings of a new site, each where it has no value: the staff-number settings
// (generation off, padding 3, as the staff-number generation reads them when they are missing,
// so System Preferences shows what Add does), and [General] PartDayOn on, so that the
// calculation library's global absence entry writes its copies' day rows as every other
// absence writer of the program does.
void WriteGlobalIniDefaults(IniFile &global);

// The main window's size on a new machine (Reraru.Ini [Resolution] Width and Height): the
// screen's free area (the window then keeps its frame on the screen), 800 x 600 when the area
// is not known. A screen size chosen later in User Preferences replaces it.
QSize FirstStartWindowSize(const QSize &available);
// Writes that size for the screen the program runs on, where Reraru.Ini has none yet; nothing
// without a screen (a start from the command line).
void WriteFirstStartWindowSize(IniFile &reraru);

// Name and description of the first employee database in the database list.
inline constexpr const char *FirstEmployeeDatabaseName = "Default";
inline constexpr const char *FirstEmployeeDatabaseDescription = "Default company";

// $KESTRUM_SITE_DIR when set, else $XDG_DATA_HOME/kestrum/site (~/.local/share/kestrum/site).
QString DefaultSiteDirectory();

// The log-in name of the user running the process; empty when it cannot be found.
QString GetWindowsUserName();

// Whether Reraru.Ini [PROGRAM] GlobalSystemDirectory is empty.
bool SiteSetUpNeeded();

// Holds a folder's set-up lock file (".site-setup.lock") while it lives: another copy of the
// program setting up the same site or the same machine's settings at the same moment waits
// for it, up to WaitMs, then throws IniFileError saying the site is being set up. A lock
// left by a process that has ended is taken over.
class SiteSetUpLock
{
public:
    static constexpr int WaitMs = 120000;
    explicit SiteSetUpLock(const QString &folder);
    ~SiteSetUpLock();
    SiteSetUpLock(const SiteSetUpLock &) = delete;
    SiteSetUpLock &operator=(const SiteSetUpLock &) = delete;

private:
    QString whyNoLock() const;

    QString m_path;
    QLockFile m_lock;
};

// Sets up a site in DefaultSiteDirectory() when SiteSetUpNeeded(); true when it did. A machine
// whose site is set up but that has no window size yet gets it (WriteFirstStartWindowSize). Two
// copies started at once set it up once: the set-up holds the locks of the machine's settings
// folder and of the site folder, and the copy that waited finds the site set up.
// Throws DbError or IniFileError when a database or settings file cannot be written.
bool EnsureSite();

// Every step of the set-up for the site in the folder. Each step leaves what is already
// there as it is (settings keys that have a value, tables that exist, rows that exist), so
// it can run again after an interruption. Reraru.Ini's global folder is written last. Runs
// under the same locks as EnsureSite.
void SetUpSite(const QString &siteDirectory);

// The databases of a site, open: the one of Vezoza-VU and Global-Prod, CentralGlobal, the first
// employee database, the shared database list and the machine's local database.
struct SiteDatabases
{
    Database &global;
    Database &central;
    Database &employee;
    Database &dblist;
    Database &local;
};

// What a new site's databases hold, on any driver: every declared table, the dictionary
// seeds, the first employee database in the list (at `employeeLocation`, a folder or a
// server location) and `osUser` as an administrator. Leaves what is there as it is.
void FillSiteDatabases(const SiteDatabases &dbs, const QString &employeeLocation, const QString &osUser);
// The dictionary rows of the employee record's own date columns (Master), numbers 2390000 to
// 2390010, with the captions of the Employee Details screen. A site's dictionary comes with
// them; without them the screens that offer a date column by its dictionary row (the
// anniversary reminders, the query tools) would offer only the extra dates the upgrades add.
QList<LabelRegistration> MasterDateLabels();
// Registers them in the dictionary, each only when its number is missing. Throws DbError.
void SeedMasterDateLabels(Database &dictionary);
// Registers the employee record's table (master, shown by Employee Details through dataset
// qryEmpDts) in the dictionary's TABLES, unless a row names it. Without it Mandatory Fields
// offers none of the record's fields and Employee Details finds none of its mandatory fields.
// Throws DbError.
void SeedMasterTableRow(Database &dictionary);
// The dictionary rows of the employee record's own text columns (Master) with the numbers
// and captions of the Employee Details screen (Title 4, Department 100, ...). The screens
// that offer a text column by its dictionary row (the absence reporter's report fields, the
// field filters) offer them on a new site as on an established one.
QList<LabelRegistration> MasterTextLabels();
// The dictionary rows of the absence record's category and reason (307, 308), which the absence
// schemes offer as fields to count by.
QList<LabelRegistration> AbsenceTextLabels();
// Registers both lists in the dictionary, each row only when its number is missing. Throws DbError.
void SeedMasterTextLabels(Database &dictionary);
// The data dictionary (LABEL, TABLES) of a new site in the database of Vezoza-VU: every row
// the seeds above and the record and company screens' dictionaries give. Leaves what is there.
// Throws DbError.
void SeedSiteDictionary(Database &dictionary);
// An employee database as the first start makes its own: every subsystem's tables and their
// seeds. New Database fills the databases it makes with it too. Leaves what is there as it is.
void FillEmployeeDatabase(Database &employee);
// The files a new site's global folder starts with: the company logo, the Hay templates and
// settings, the statistics-return form, the absence reporter's summary definition and the help
// pages with kHelp.ini; and in this machine's reports folder the reporter's starter reports.
void WriteSiteStarterFiles(const QString &globalFolder);
// The machine's local database: its declared tables.
void FillLocalDatabase(Database &local);
// `osUser` as a user of the product in USERS, unless already one (no-op when empty): an
// administrator when the product has none yet (the account that sets the site up), else an
// ordinary user (an account joining the site), whose rights an administrator sets.
void AddAdministrator(Database &central, const QString &osUser);

// Enters the program's own server libraries (libVasselin.so, libCrandor.so), lying beside
// the executable or in the installed library folder (paths::programLibraryDirs), in
// automation.ini (made when missing) when it names none of them from there: never
// registered on this machine, or the program has moved. A library already
// named from its place is not loaded, so the check costs one read of automation.ini and
// runs at every start. A library that cannot be registered is left out with a warning.
// Answers the paths it registered. Throws IniFileError when automation.ini cannot be made.
QStringList RegisterProgramLibraries();
