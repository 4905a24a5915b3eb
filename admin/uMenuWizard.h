#pragma once

#include <QString>

class Database;
struct CustomMenuRow;

// The rules of the menu wizard and the machine's Menu table that need no window.
namespace menuwizard {

enum Page { pgDefault = 0, pgAddReplace, pgNewButton, pgOutlook, pgExecutable, pgName, pgFinish };

// The page after `page` once its checks pass: a take-over skips the navigation bar and the
// caption pages.
int NextPage(int page, bool replace);
// The page before `page`.
int BackPage(int page, bool replace);

// The main image list's index of the icon at position k of the picker, which holds the
// list's even positions only.
int ImageIndexOfIcon(int pickerPosition);

// What the wizard says once it has stored an entry: message 803, and, while this computer
// does not show its own entries (the Site Switch "This computer's own menu entries"), where
// they are switched on.
QString SavedText(bool machineEntriesShown);

// Appends a row to a Menu table.
void AppendRow(Database &db, const CustomMenuRow &row);

// The rows of a Menu table as the delete window lists them.
struct Listed
{
    QString menu;
    QString item;
    QString outlookItem;
    int index = 0;
};
// Deletes the rows equal to `row` in menu, caption, navigation caption and position.
int DeleteRow(Database &db, const Listed &row);

} // namespace menuwizard
