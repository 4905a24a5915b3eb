#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Database;
class TChildLibrary;

// The rules of the custom menu entries that need no window: the rows of a Menu table (the
// site's in Global-Prod, the machine's in the local database), the row a chosen menu item or
// navigation item stands for, and what running a row does.

// One row of a Menu table.
struct CustomMenuRow
{
    QString item;              // Aitem: caption of the new menu item
    int tag = 0;               // Itag
    QString className;         // AclassName: ProgID of an automation object
    QString dllName;           // AdllName: plug-in library
    QString exeName;           // AExeName: command line of a program
    QString menu;              // Amenu: component name of the parent (or taken-over) item
    int index = 0;             // IIndex
    bool replace = false;      // lreplace
    bool outlookBar = false;   // LOutlookBar
    QString outlookList;       // AoutLookBar: item list of the group that gets the item
    QString outlookItem;       // AoutLookItem: text of the navigation item
    int outlookPosition = 0;   // iOutLookPos
    int image = 0;             // IImage

    // Whether an item built from the row gets a command: any action column is filled.
    bool HasAction() const;
};

// Every row of the table Menu of the database, in table order. Raises DbError.
QList<CustomMenuRow> ReadCustomMenuRows(Database &db);

// The component name of a new menu item: "NewMnu" + Aitem with every blank removed,
// trimmed; empty when that is not a valid component name (letters, digits and "_", not
// beginning with a digit), so that the item stays unnamed.
QString CustomMenuItemName(const QString &caption);

// The row of a navigation item: the first whose AoutLookItem equals the item's text (exact).
// -1 when none.
int FindCustomNavigationRow(const QList<CustomMenuRow> &rows, const QString &itemText);
// The row of a menu item: the first whose Amenu equals the component name (exact), else the
// first whose Aitem equals the caption. The machine's table compares the caption as it
// stands; the site's compares both with every "&" removed, so a row whose caption carries an
// accelerator is found as well. -1 when none.
int FindCustomMenuRow(const QList<CustomMenuRow> &rows, const QString &componentName, const QString &caption, bool site);

// A program's command line split into the program and its arguments (double quotes group
// words); the program is looked for as a path (stored "\" taken as "/", case ignored) and
// else on the PATH. Empty program when the line is empty.
struct CustomProgramCall
{
    QString program;
    QStringList arguments;
};
CustomProgramCall ParseCustomCommandLine(const QString &commandLine);

// Runs the action of a row: the first non-empty of
//  - AdllName: loads the plug-in library, gives it the settings file, product, staff number,
//    version and group, and shows its window;
//  - AclassName: the running automation object of that ProgID (else a new one) gets
//    inifile "Reraru.Ini", product "Kestrum" and staffno, each ignoring its own error, then
//    showmessage is called and the object released;
//  - AExeName: starts the program without waiting.
// A library that cannot be loaded and a program that cannot be started raise
// std::runtime_error naming them, as do the errors of the library and the object that reach
// the caller (see TChildLibrary).
void RunCustomMenuAction(const CustomMenuRow &row, TChildLibrary &library, const QString &staffNo, const QString &group);
