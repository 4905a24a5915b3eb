#pragma once

#include <QList>
#include <QString>

#include <functional>

// Settings-file switches that alone decide whether a function of the program can be used, and
// that a site would otherwise have to write by hand. Each switch names the file, section and
// key the function reads; the "Site Switches" window lists every registered switch, and an
// administrator turns them on and off there. A unit adds its own switch with Register().
namespace siteswitches {

enum class File { Global, Reraru }; // Global.ini of the global folder; Reraru.Ini of the machine

struct Switch
{
    QString name;        // object name of its box in the window ("chk" + name)
    QString caption;     // the box's text
    QString explanation; // what turning it on does, shown under the box
    File file = File::Global;
    QString section;
    QString key;
    // Run after the switch is written (the new value given): makes it take effect at once.
    std::function<void(bool)> applied;
    bool defaultOn = false; // what the function reads when the key is missing
    // Why the switch may not be set so now (the new value given), said to the administrator;
    // empty (or no function): it may.
    std::function<QString(bool)> refusal;
};

// A whole-number setting of the same kind (a length of time the program works with), shown as
// a spin box under the switches.
struct Value
{
    QString name; // object name of its spin box ("spn" + name)
    QString caption;
    QString explanation;
    File file = File::Global;
    QString section;
    QString key;
    int defaultValue = 0; // what the function reads when the key is missing
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    QString suffix; // shown after the number, " min"
};

// Adds a switch, or replaces the one of the same name.
void Register(const Switch &entry);
const QList<Switch> &Registered();
// The switches of this package: the automatic log-in (not turned off while the user at the
// keyboard has no password, who could not log in at the next start), the holiday planner grid, screen-text
// translation and the screens in the user's language, the machine's own menu entries,
// user-defined screens and File Locations, the RSI number kept by the payroll and the headcount
// name of the turnover report.
void RegisterStandardSwitches();

bool IsOn(const Switch &entry);
// Writes the switch's key ("1"/"0" as the settings files keep booleans) and runs applied.
void Set(const Switch &entry, bool on);
// The full name of the settings file of a switch.
QString FileName(File file);

// A text setting of the same kind, shown as an edit box under the values.
struct Text
{
    QString name; // object name of its edit box ("edt" + name)
    QString caption;
    QString explanation;
    File file = File::Global;
    QString section;
    QString key;
    QString heading; // the group it is shown under (texts of one heading are shown together)
};
// Adds a value, or replaces the one of the same name.
void RegisterValue(const Value &entry);
const QList<Value> &RegisteredValues();
// The stored number, the default when missing, kept within the value's range.
int ValueOf(const Value &entry);
void SetValue(const Value &entry, int value);

// Adds a text setting, or replaces the one of the same name.
void RegisterText(const Text &entry);
const QList<Text> &RegisteredTexts();
QString TextOf(const Text &entry);
// Writes the text as typed, without its surrounding blanks.
void SetText(const Text &entry, const QString &value);
} // namespace siteswitches
