#pragma once

#include "uCreate.h"

#include <QList>
#include <QStringList>

class Database;

// The upgrade of the system databases that runs at every start, and the database version gate.
//
// Every start brings "Vezoza-VU" (hr), "Global-Prod" (prod) and "CentralGlobal" (central) up
// to the structure this program expects: missing tables are created, missing columns added,
// a few columns widened, data-dictionary rows (LABEL) and security functions seeded, and the
// pay-code table of the older layout converted. Catalogue tests make the upgrade repeatable;
// six steps that the catalogue cannot detect run once per site, switched by Global.ini
// [update] CmpCarUpd1, RunUsersUpd, ot1, updManClk1, Update1 and AbsCatList1 (absent means
// true; each is written false after its step, whether or not its statements succeeded).
// AbsCatList1 puts the categories of the absence defaults (tabsSet) that the pick list
// "Absence Category" lacks on that list.
//
// A table the upgrade creates takes its declared structure when the table is declared in
// Schema::instance() for that database (so an old site ends with the same table as a new
// one), else the upgrade's own column list. Statements marked "guarded" ignore their own
// error; an unguarded catalogue test or statement that fails ends the rest of the upgrade.

// The tables of a system database ("Vezoza-VU", "Global-Prod", "CentralGlobal") that a step of
// the upgrade creates when the database lacks them: a site made before they existed has
// them from its first start with this program on.
QStringList UpgradeMadeTables(const QString &database);

// The program's own version number (file version 8.5.0.6).
inline constexpr int ProgramVersionNumber = 8506;

// The 13 security functions of the time-and-attendance product (ASYSTEM "Dravolt",
// ASECTION "T  A", ISTATECODE 1, LUSERMOD "True") in CentralGlobal TSecFns. Each insert is
// guarded: a function that is already there is left as it is. Runs in the connection block
// of the global data module, before RunSystemSchemaUpgrade.
void SeedAttendanceFunctions(Database &central);

// The time-and-attendance commands that have Tags of their own so that a bar can carry them:
// "Assign Employee Templates" 7001, "Supervisor Sheet" 7021 and "Clock Access" 7022 had no
// Tag, "Print Pay Sheets" 7034 shared 7033 with "Lates and Absences". A site set up before
// gets what a new site seeds: a rights row for each (when the site's catalogue is built;
// the security codes that denied 7033 deny 7034 too, as before) and, for every user who has
// bar buttons, a hidden button on the Company bar. Rows already there are left as they are.
void AddRetaggedAttendanceCommands(Database &prod, Database &central);

// Adds TEmpClkIns.APaidBreak varchar(30) on Global-Prod; guarded, no catalogue test.
void AddPaidBreakColumn(Database &prod);

// The schema upgrade proper, in order: TEmpClkIns.APaidBreak, the widening of the dictionary
// tables, the one-shot steps, the Hay tables, pay-scale columns, the Global-Prod columns, the
// training-subject user fields with their LABEL rows, the tables created when missing, the
// overtime, holiday-expiry, clock, access-control, holiday-scheme and reader-side columns,
// the widening statements, and the pay-code conversion. SeedAttendanceFunctions is not part
// of it (it runs in the connection block).
//
// The three connections are opened first: one that cannot be opened ends the upgrade before
// any step (so the one-shot flags stay for the next start).
// An unguarded failure (database error, or Global.ini that cannot be written) ends the
// remaining steps of this start, the pay-code conversion included: the error text is shown
// in an error box (caption "Kestrum") and false is returned; start-up goes on, and the next
// start tries again from the beginning. True when every step ran.
//
// A run that changed no schema (every table and column was there) marks the three databases
// with SystemUpgradeIdentity (Database::setSchemaMark). The next run, while all three still
// hold that mark and no one-shot step waits, checks nothing and runs only the steps on rows
// (AddRetaggedAttendanceCommands): a schema change by anyone, another version of the upgrade
// or a flag set back to true makes it check everything again.
bool RunSystemSchemaUpgrade(Database &hr, Database &prod, Database &central);
// The number naming this upgrade for the mark: the program's version, the revision of the
// upgrade's steps and the tables declared for the three system databases.
quint32 SystemUpgradeIdentity();

// Converts a pay-code table of the older layout (ICategory, ADescription) in Vezoza-VU to
// the current one (APayCode, ADesc, LFixed, IRate, LDefault): the old rows are copied to the
// backup table TPayCdBk in one transaction; only when the backup holds every row is the old
// table dropped and the new one created and filled from the backup (APayCode = ICategory as
// text, ADesc = ADescription, LFixed and LDefault "FALSE"; a repeated category keeps its first
// row, a row without a category stays only in the backup), again in one transaction. A start
// that stopped after the drop finishes the conversion from the backup. A table of the
// current layout is left alone. Errors are swallowed; when the backup cannot be made, the
// message "An error occurred while attempting to make a backup of TPayCode - Please contact
// the Pelmora Support Desk" is shown and the old table is kept. Part of RunSystemSchemaUpgrade.
void ConvertPayCodeTable(Database &hr);

// A data-dictionary row that the upgrade writes: a plain insert (ALLOWQUERY "TRUE", LMANDATORY
// "False", IFIELDSIZE and AMASK null) or, when registered, RegisterLabel's row (ALLOWQUERY
// "True", IFIELDSIZE as given).
struct SystemUpgradeLabel
{
    LabelRegistration row;
    bool registered = false;
};

// Every LABEL row of the upgrade's steps, in the order the upgrade writes them: the company-car
// columns (620-623), the Hay tables (62000-62006, 62100-62101) and the training subjects' user
// fields (6731-6736). The steps write their rows from this same data.
QList<SystemUpgradeLabel> SystemUpgradeLabels();

// Writes each of those rows that the dictionary lacks (by number), as its step writes it. A
// new site's tables are created with the columns the steps add, so the steps find nothing to
// add and register nothing: the site is seeded with their rows instead. Raises DbError.
void SeedSystemDictionary(Database &dictionary);

// Creates tversionNo (icurrent integer) on Global-Prod when the catalogue finds it missing;
// the creation is guarded, the catalogue test raises DbError.
void EnsureVersionTable(Database &globalProd);

// The version gate. Reads icurrent of the first tversionNo row (0 when there is no row or it
// is null). Lower than version: the row is replaced by one holding version (delete and
// insert in one transaction), Global.ini [Program] CheckZelquor is written true, and true is
// returned. Equal: true, nothing written. Higher (a newer program has used the database):
// false, nothing written. Errors (DbError, IniFileError) reach the caller.
bool CheckDatabaseVersion(Database &globalProd, int version);

// Global.ini [Program] CheckZelquor (default true): the main window rebuilds the
// security-function catalogue while it is true.
bool CheckZelquor();
void SetCheckZelquor(bool on);
