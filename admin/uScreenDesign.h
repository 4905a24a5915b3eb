#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// The rules of the screen designer that need no window: the kinds of objects it knows, the
// property rows each kind lists, the names of placed controls, and how it stores a control
// (tdvcomp) and a property setting (tdvprop) of a screen in Global-Prod, where the screens
// read them.
namespace screendesign {

// Kind numbers: 0 "TDbEdit", 1 "TDbMemo", 2 "TDbCheckBox", 3 "TLabel", 4 "TpageControl",
// 5 "TRadioButton", 6 "TControl", 7 "TKOPopupList".
enum Kind { kEdit = 0, kMemo, kCheckBox, kLabel, kPageControl, kRadioButton, kControl, kPopupList };
QString KindText(int kind);
// The number of a kind text; `previous` for a text that is not a kind.
int KindNumber(const QString &text, int previous);

// Property numbers 0-23 in the list's order.
enum Property {
    pAlignment = 0, pCaption, pColour, pDataField, pDataSource, pEnabled, pFieldNo, pFont, pHeight, pHint, pLeft, pObjectName,
    pObjectType, pPages, pParent, pReadOnly, pTable, pTabOrder, pTabsPerRow, pTabStop, pTitle, pTop, pVisible, pWidth,
    pCount
};
// The name a property is listed under ("Colour", "Height", ...).
QString ListedName(int property);
// The name a change of the property is stored under ("Color", "Heigth", ...); empty when the
// designer stores nothing for it.
QString StoredName(int property);
// The property numbers listed for a kind, in list order.
QList<int> PropertiesOf(int kind);
// Whether the row's value is chosen with the "..." button rather than typed.
bool ChosenWithButton(int property);

// An entry of the object box: "name: kind".
QString Entry(const QString &name, const QString &kindText);
// Name and kind text of an entry (the text before the first ":", and from the second
// character after it).
QString EntryName(const QString &entry);
QString EntryKind(const QString &entry);

// The first of prefix + 1, prefix + 2, ... not in `used` (compared ignoring case).
QString NextName(const QString &prefix, const QStringList &used);

// The key of a screen's rows: its form name, but the caption of a user-defined screen.
QString ScreenKey(const QString &formName, const QString &caption);

// A colour as stored: the decimal value of blue-green-red ("255" is red).
QString ColourValue(int red, int green, int blue);

// Stores a property setting: edits the screen's row of the object and property name
// (compared ignoring case) or inserts one. Raises DbError.
void StoreProperty(Database &db, const QString &screen, const QString &object, const QString &kindText, int property,
                   const QString &value);
// Stores a placed control with the next creation order of the whole table. Raises DbError.
void StoreControl(Database &db, const QString &screen, const QString &object, const QString &kindText, int left, int top);

// The statements of the development view's three lists: a screen's property settings and its
// controls (parameter tsScreen), and every user-defined screen.
QString ViewPropertiesSql();
QString ViewControlsSql();
QString ViewScreensSql();

} // namespace screendesign
