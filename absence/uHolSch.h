#pragma once

#include "uDBBrowser.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class Database;
class IniFile;
class Query;
class TLogFile;

// The rules of the holiday allowance schemes page (tCmpHSch with its service bands tCmpHall
// and paid-leave rules TCmpHRu / tCmpHRes) that need no window.

// The scheme kept for the settings of an earlier version: never edited on the page.
const QString &ReservedSchemeName();
bool IsReservedScheme(const QString &name);

// Whether another scheme has the name, compared without regard to case.
bool HolidaySchemeNameTaken(Database &vezoza, const QString &name);
// The name of the holiday scheme with the id; empty when there is none.
QString HolidaySchemeName(Database &vezoza, int schemeId);
// Takes the default mark off every scheme but the one given.
void ClearOtherDefaultSchemes(Database &vezoza, int schemeId);
// Removes the paid-leave rules of schemes that no longer exist, then the bands of rules that
// no longer exist, in one transaction.
void RemoveOrphanRules(Database &vezoza);
// Once a scheme's row is gone, its bands (tCmpHall) go too, through the change log; a scheme
// still there (the delete was refused) keeps them.
void DeleteBandsOfDeletedScheme(Database &vezoza, TLogFile &log, int schemeId);

// The one-time change of tCmpHall.IALLOWANCE to numeric(15,2): runs once per global
// database (Global.ini [cmphsch] <global database file name>update), through the dialect's
// column change (nothing to do on SQLite); a failure of the change itself is ignored, the key
// is set either way. True when the change was run now.
bool ChangeAllowanceColumnOnce(Database &vezoza, IniFile &globalIni, const QString &globalDatabaseFile);

// The "Variable Settings" tab shows for a variable scheme (any case of "TRUE") when
// Global.ini [General] ShowVarSettingsTab is on.
bool VariableSettingsTabVisible(const QString &variableScheme, bool showVarSettingsTab);

// Captions that follow the scheme's unit ("Days", "Hours").
struct SchemeUnitCaptions
{
    QString rounding;  // "Round Allowance Days/Hours"
    QString exceeded;  // first title of the pay-band grid
    QString rollover;  // second title of the pay-band grid
};
SchemeUnitCaptions UnitCaptionsFor(const QString &unit);

// --- In-use check ----------------------------------------------------------------------------

// Opens an employee database of the list by its location, with the driver of the settings.
// The employee databases of the shared database list (the local data module's connection to
// it when the module exists, else a connection of its own to the list's folder).
QList<DatabaseListEntry> ListedDatabases();

using EmployeeDatabaseOpener = std::function<std::unique_ptr<Database>(const QString &location)>;
std::unique_ptr<Database> OpenListedEmployeeDatabase(const QString &location);

// Where a scheme is used: the name of the last listed database whose employees use it, and the
// name of the first database that could not be read (so the scheme may be in use there).
struct SchemeUse
{
    QString usedIn;
    QString unreadable;
    bool deletable() const { return usedIn.isEmpty() && unreadable.isEmpty(); }
};
SchemeUse FindSchemeUse(const QList<DatabaseListEntry> &databases, int schemeId, const EmployeeDatabaseOpener &open = {});

// --- Recalculating the members of a saved scheme ------------------------------------------------

// What a recalculation did, for the summary.
struct SchemeRecalcSummary
{
    int members = 0;       // employees of the database in the scheme
    int recalculated = 0;  // of them, updated
    int notInList = 0;     // of them, passed over: not in the current employee list
    QString error;         // the error that stopped the loop; empty when none
};

// The progress of the loop: begin with the number of members, a step per member, end.
struct SchemeRecalcProgress
{
    std::function<void(int members)> begin;
    std::function<void()> step;
    std::function<void()> end;
};

// Recalculates every employee of the employee database in the scheme (read in one query)
// through one "Vasselin.koAbsence" object: on the employee's row of the employee list, a
// missing DSchEffDate becomes DateOfJoin; LeaveAllowance comes from CalcAllowance unless the
// allowance is manual (LManHol) on a variable scheme; LeaveRemaining = LeaveCF +
// LeaveAllowance + nExtraDays - LeaveTaken. The rows are applied through the change log every
// 50 members and at the end. Members the list does not hold are counted and passed over. A
// scheme without members opens no library object. An error of the library or of a row ends
// the loop and is returned in the summary; rows already applied keep their values.
SchemeRecalcSummary RecalculateSchemeMembers(Database &employeeDb, Query &employeeList, TLogFile &log, int schemeId,
                                             const QDate &leaveYearStart, const QDate &leaveYearEnd,
                                             const SchemeRecalcProgress &progress = {});

// The summary after an edited scheme was saved: messages 165, 166 and 167, and a line naming
// the members that were passed over when there are any.
QString SchemeSaveSummaryText(const SchemeRecalcSummary &summary);
