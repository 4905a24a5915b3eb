#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <functional>

class Database;
class Query;

// The rules behind the main window's start completion, its employee database commands, the
// commands it hands to the maker's outside components and its remaining commands: everything
// that needs no window, so that tests drive it without a display.

// --- Start completion ------------------------------------------------------------------------

// Reraru.Ini [General] ShowOverdueTraining.
bool ReadShowOverdueTraining();
// Overdue training plans of the employee database: TEmpTPl rows of existing employees whose
// dCompleteBy is earlier than today (a plan due today is not overdue).
int CountOverdueTraining(Database &employee, const QDate &today);
// Rows of Master.
int CountEmployees(Database &employee);

// --- The employee list ------------------------------------------------------------------------
// The window's count panel and its "no employees" state follow the employee list as the user
// sees it: the employee master module's list (CurrentEmployeeMaster), narrowed to the selected
// group and the user's restrictions. The module registers how the list's statement is rebuilt
// with them; until then, and without a list, the statement is left as it is.
using EmployeeListFilter = std::function<void(Query &list, const QString &securityCode)>;
void SetEmployeeListFilter(EmployeeListFilter filter);
// Closes the list and rebuilds its statement with the filter of the security code.
void RebuildEmployeeListFilter(const QString &securityCode);
// Closes the list (its database is being closed).
void CloseEmployeeList();
// Takes the after-scroll handler off the list (the screen that set it is gone).
void DetachEmployeeListScroll();
// The employees in the list: a list that is not open is rebuilt with the filter of the
// security code and counted by the database, without opening it. A window without the
// employee master module has no list and counts the rows of Master. Raises DbError.
int CountEmployeeList(Database &employee, const QString &securityCode);

// A date text in the forced short date format "dd/mm/yyyy"; a text that is no such date raises
// std::runtime_error naming it.
QDate ConvertDateText(const QString &text);
// Reraru.Ini [WebLocation] lastUpdate (default "01/01/2000").
QDate ReadLastUpdateDate();
// <global folder>update/wuapp.inf [Update] Date (default "01/01/2000", also without the file).
QDate ReadSharedUpdateDate();
// Whether the shared update folder holds a newer update than this machine took: the shared
// date is later than the whole day of the last update.
bool IsSharedUpdateNewer(const QDate &lastUpdate, const QDate &sharedDate);

// --- Employee database commands -----------------------------------------------------------------

// The database the user chose in the database browser.
struct ChosenDatabase
{
    QString name;
    QString location;
};
// Open Database switches only to a chosen database (name and location not empty) that is not
// the current one (names compared with case).
bool ShouldSwitchDatabase(const ChosenDatabase &chosen, const QString &currentName);
// Message 588 + " " + the current database's name + ", User : " + the user name.
QString DatabasePanelText();

// --- Rights helpers -------------------------------------------------------------------------------

// Whether the security code is not denied the function: no tSecAcc row of the code (compared
// without case) and the function number. Raises DbError.
bool IsFunctionAllowed(Database &central, const QString &securityCode, int function);
// Whether the user of the security code sees only part of the employees: never when
// <global folder>global.ini [ReportsSec] TurnOff is on; otherwise when tsecrec has a row of
// the code, or the code's users row of Kestrum has a non-blank ARESTRICTVIEWFIELD. Raises
// DbError.
bool IsViewRestricted(Database &central, const QString &securityCode);

// --- Outside components ------------------------------------------------------------------------

// How a command of an outside component reports an error.
enum class OutsideErrorReport {
    MessageWithError, // heading and text of the message, LF CR, the error's text
    MessageOnly,      // heading and text of the message
    ErrorAlone,       // a plain box with the error's text
};

// A command handed to an outside component: create by ProgID, set the properties in order,
// call the method, release.
struct OutsideCall
{
    QString progId;
    QList<QPair<QString, QVariant>> properties;
    QString method;
    QVariantList arguments;
    int message = 0;
    OutsideErrorReport report = OutsideErrorReport::ErrorAlone;
    bool restricted = false;        // refused with message 598 while the view is restricted
    bool administratorOnly = false; // refused with message 754 to other users
    bool attachToRunning = false;   // a running instance is used when there is one
};

// What the calls take from the window: the current employee's StaffNo and whether the
// "Create New &Graph..." item is enabled.
struct OutsideCallContext
{
    QString currentStaffNo;
    bool graphAllowed = true;
};

// The call of a menu item's or tool button's command by the component's name ("mnuPurge",
// "tbnImport", ...); false when the name has no outside component.
bool OutsideCallFor(const QString &componentName, const OutsideCallContext &context, OutsideCall &call);
// Runs the call and reports an error of it as the call says; true when the method ran.
// The guards are the caller's (they need the central database).
bool RunOutsideCall(const OutsideCall &call);

// --- Remaining commands -------------------------------------------------------------------------

// The scale of ApplyWindowResolution: the integer part of target / current x 100.
int ResolutionScale(int currentWidth, int targetWidth);

// The stored rights of the user's security code on a table (tSecTbl of CentralGlobal, aTable compared in upper
// case); false when there is no row.
bool ReadTableRights(Database &central, const QString &securityCode, const QString &table, QString &rights);
// Rights that refuse a data-entry screen: "NONE", "READ ONLY", "UPDATE ONLY" (any case).
bool TableRightsRefuseEntry(const QString &rights);

// The text of the close question: message 622, " ", "Kestrum", "?".
QString CloseQuestionText();
// The start-failure box of a separate program: message 638, " ", the result, message 639, " ",
// the program's path.
QString ProgramStartFailureText(int result, const QString &path);
// What the Diary button says when the diary program is not in the central program folder.
QString DiaryNotInstalledText();
// What the home-page command says when no web browser opens the address.
QString HomePageNotOpenedText(const QString &address);

// The grid of the SEPA tool, header row first. Convert: bank rows without an IBAN, columns
// "Y"/"N", staffno, forenames, surname, SORTCODE, ACCOUNTNUMBER, ikey; "N" when the sort code
// is empty or the account number is not exactly 8 characters. Verify: bank rows with an IBAN,
// columns staffno, forenames, surname, abic, aIBAN, SORTCODE, ACCOUNTNUMBER. Both by surname.
// The first row is the (empty) heading row the tool fixes when rows follow.
QList<QStringList> ReadSepaConvertRows(Database &employee);
QList<QStringList> ReadSepaVerifyRows(Database &employee);

// One entry of the custom menus (table Menu of the local database).
struct CustomMenuEntry
{
    QString menu;        // AMenu: where the entry goes
    QString caption;     // Aitem
    bool replace = false;
    int index = 0;
    QString program;     // AexeName, when the entry runs a program
    QString library;     // AdllName, otherwise
    bool runsProgram = true;
    bool navigationItem = false;
    QString navigationList; // Aoutlookbar
    QString navigationCaption;
    int image = 0;
    int navigationPosition = 0;
};
// Inserts the entry (Itag 0; the navigation columns only for a navigation item). Raises DbError.
void InsertCustomMenuEntry(Database &local, const CustomMenuEntry &entry);
