#pragma once

#include <QList>
#include <QString>

class Database;

// The rules of the tool bar tables TBars and TButtons for one user's navigation bar, as the
// bar manager changes them. Every user code is compared and written in upper case; every
// change runs in one transaction of its own and is stored when the function returns.
// Database errors raise DbError and leave the tables as they were.
namespace crandor {

// The prefix of TBars.AList before the bar's name.
inline QString BarListPrefix()
{
    return QStringLiteral("olbbtnlst");
}
// The name shown for a bar: AList with its first "olbbtnlst" removed, ignoring case.
QString BarNameOfList(const QString &aList);
// LVisible as readers take it: a text beginning with T, t, Y or y is true.
bool IsVisibleText(const QString &lVisible);
inline QString LogicalText(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

struct BarRow
{
    int barNo = 0;
    QString list; // AList
};

struct ButtonRow
{
    QString text; // AText, the button's identity within its bar
    int position = 0;
    int imageIndex = 0;
    int tag = 0;
    bool visible = true;
};

// What the bar manager's list holds of a button when it saves a bar, in list order.
struct ButtonState
{
    QString text;
    int imageIndex = 0;
    bool visible = true;
};

// The user's bars by IBarNo, and the buttons of one bar by IPosition.
QList<BarRow> ReadBars(Database &db, const QString &user);
QList<ButtonRow> ReadButtons(Database &db, const QString &user, int barNo);

// Writes the list order (IPosition = list index from 0), visibility and icon of each listed
// button of the bar, found by caption ignoring case; buttons not found are skipped.
void SaveBarButtons(Database &db, const QString &user, int barNo, const QList<ButtonState> &buttons);

// Moves the button with the caption (ignoring case) from one bar to the end of another:
// IPosition becomes the target's highest position + 1 (1 for an empty target). False when
// the source bar has no such button.
bool MoveBarButton(Database &db, const QString &user, int sourceBar, int targetBar, const QString &caption);

// Appends a bar after the user's last one; returns its number.
int AddBar(Database &db, const QString &user, const QString &name);

// Deletes a bar that holds no buttons in the table and renumbers the user's remaining bars
// 1, 2, 3 ... in order, their buttons following their bars. False (nothing changed) when
// the bar still holds buttons or does not exist.
bool DeleteBar(Database &db, const QString &user, int barNo);

// Deletes the user's button with the caption (ignoring case) from the bar; false when none.
bool DeleteBarButton(Database &db, const QString &user, int barNo, const QString &caption);

// Replaces the user's bars and buttons by copies of the template user's ("DEFAUL"),
// every column copied unchanged but AUser.
void RestoreTemplateLayout(Database &db, const QString &user);

// The template user's code.
inline QString TemplateUser()
{
    return QStringLiteral("DEFAUL");
}

} // namespace crandor
