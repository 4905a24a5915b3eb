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
};

// Adds a switch, or replaces the one of the same name.
void Register(const Switch &entry);
const QList<Switch> &Registered();
// The switches of this package: the holiday planner grid, screen-text translation and the
// machine's own menu entries.
void RegisterStandardSwitches();

bool IsOn(const Switch &entry);
// Writes the switch's key ("1"/"0" as the settings files keep booleans) and runs applied.
void Set(const Switch &entry, bool on);
// The full name of the settings file of a switch.
QString FileName(File file);

} // namespace siteswitches
