#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class Database;
class SqlDialect;

// User-defined employee screens and the controls and settings that the screen designer adds
// to any employee screen, as the tables of Global-Prod hold them: tdvscrn (the screens),
// tdvcomp (added controls) and tdvprop (property settings). Everything here needs no window,
// so that the screen that builds them and the tests read the rows the same way.
namespace userscreen {

// One row of tdvscrn.
struct ScreenRow
{
    QString caption;
    QString table;
    QString orderBy;
};
// The row whose caption equals the text ignoring case; false when none.
bool FindScreen(Database &globalProd, const QString &caption, ScreenRow &row);

// The statements of a user-defined screen. The table enters only as a plain identifier and
// the order only as column names, each with an optional ASC or DESC; anything else raises
// std::invalid_argument naming the text.
QString SelectSql(const SqlDialect &dialect, const ScreenRow &row);
QString ModifySql(const QString &table, const QStringList &fields);
QString InsertSql(const QString &table, const QStringList &fields);
QString DeleteSql(const QString &table);

// The pairing of a pick-list button with its edit: "edt" + the name from its fourth
// character (at most 20 characters).
QString PairedEditName(const QString &buttonName);

// Control kinds of tdvcomp (compared in upper case).
enum class ControlKind { None, Edit, ComboBox, DateTimePicker, Memo, CheckBox, Label, PageControl, RadioButton, PopupList, TabSheet };
ControlKind KindOf(const QString &objectType);

// One row of tdvcomp.
struct ComponentRow
{
    QString name;
    QString type;
    QVariant left;
    QVariant top;
    QString parent;
};
// The rows of a screen key (compared ignoring case), by IORDER then AOBJECTNAME.
QList<ComponentRow> ComponentRows(Database &globalProd, const QString &screenKey);

// One row of tdvprop.
struct PropertyRow
{
    QString object;
    QString property;
    QString objectType;
    int number = -1;
    QString value;
};
// The rows of a screen key (exactly), by AOBJECTNAME.
QList<PropertyRow> PropertyRows(Database &globalProd, const QString &screenKey);

// A whole number as the rows hold them ("12", "12.0"); false for anything else.
bool WholeNumber(const QVariant &value, int &out);

// A calculation (property 24): "%"-enclosed field names and one-character operators,
// combined left to right without precedence. `field` gives a field's value as text (or
// false when the screen has no such field). False when a value is not a number; else the
// result rounded to two decimals (halves to even).
bool EvaluateFormula(const QString &formula, const std::function<bool(const QString &field, QString &value)> &field, double &result);

} // namespace userscreen
