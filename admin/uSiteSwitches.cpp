/*
 * Keeps three lists that describe site settings, on/off switches, whole numbers and texts, and
 * reads or writes each setting through its description. An entry names its file, section and key;
 * the lists hold no current values, which stay in the ini files. RegisterStandardSwitches fills in
 * the built-in entries and must run before a caller expects them in the lists. Reading and writing
 * take the entry itself, so they work from its fields without searching the lists.
 */
#include "uSiteSwitches.h"

#include "Aliases.h"
#include "IniFile.h"
#include "UnityId.h"
#include "uConnections.h"
#include "uSettings.h"
#include "uUserAdmin.h"

#include <algorithm>

namespace { namespace KESTRUM_UNITY_ID {
QList<siteswitches::Switch> &switchList()
{
    // Created at the first call, so an entry can be registered at any moment, even while other
    // static objects are still being set up. The reference gives Register the list itself to
    // change. The two lists below work the same way.
    static QList<siteswitches::Switch> switches;
    return switches;
}

QList<siteswitches::Value> &valueList()
{
    static QList<siteswitches::Value> values;
    return values;
}

QList<siteswitches::Text> &textList()
{
    static QList<siteswitches::Text> texts;
    return texts;
}
} } // namespace KESTRUM_UNITY_ID

namespace siteswitches {

// The name identifies an entry. Registering a known name replaces the entry at its place, so the
// order of the list stays and no name appears twice.
void Register(const Switch &entry)
{
    for (Switch &s : KESTRUM_UNITY_ID::switchList()) {
        if (s.name == entry.name) {
            s = entry;
            return;
        }
    }
    KESTRUM_UNITY_ID::switchList().append(entry);
}

const QList<Switch> &Registered()
{
    // This is the live list, not a copy: it shows later registrations, and iterators into it
    // should not be kept across one that appends.
    return KESTRUM_UNITY_ID::switchList();
}

// Calling this again replaces the entries instead of doubling them, but also overwrites changes
// made since under the same names. New names are appended in the order written here.
void RegisterStandardSwitches()
{
    Register({QStringLiteral("Autologin"), QStringLiteral("Automatic log-in"),
              QStringLiteral("The program starts without asking for a user name and password when the computer's log-in "
                             "name is a user of the program. Turn it off to log in as another user with a password (the "
                             "screen designer's user QOR), from the next start."),
              File::Global, QStringLiteral("Autologin"), QStringLiteral("On"), {}, false, [](bool on) -> QString {
                  // Turned off, every start asks for a password: the user at the keyboard needs one.
                  const QString user = CurrentUserName();
                  // Turning the switch on is allowed without touching the database, as the test
                  // stops at the first condition. An empty result permits the change; a text is
                  // the reason to refuse it. Set does not run this check, so it has to be asked
                  // before Set is called.
                  if (on || useradmin::HasPassword(RequireSystemDatabase(aliases::CentralGlobal()), user))
                      return {};
                  // A single arg() fills all three %1 places with the user name.
                  return QStringLiteral("Automatic log-in stays on: your user %1 has no password, so with automatic log-in "
                                        "off the next start would shut you out.\n\nSet your password first: File > User "
                                        "Maintenance ..., choose %1, type the password in \"New password\" and \"Repeat\" "
                                        "and click \"Set Password\" (or run Kestrum --set-password %1). Then turn "
                                        "automatic log-in off.")
                      .arg(user);
              }});
    Register({QStringLiteral("NewAbsences"), QStringLiteral("Holiday planner grid"),
              QStringLiteral("Shows \"New Absence Entry\" in the Tools menu: the planner grid of every employee's "
                             "holidays and absences."),
              File::Global, QStringLiteral("mnuNewAbsences"), QStringLiteral("on"), {}});
    // Kept in Reraru.Ini, so it applies to one computer, while the entries marked File::Global are
    // shared by the site.
    Register({QStringLiteral("Translate"), QStringLiteral("Screen-text translation"),
              QStringLiteral("A right click on a screen offers \"Translate\" and \"Translate Form\", to change the "
                             "texts a screen shows in the user's language."),
              File::Reraru, QStringLiteral("General"), QStringLiteral("Translate"), {}});
    Register({QStringLiteral("LanguageOn"), QStringLiteral("Main and record screens in the user's language"),
              QStringLiteral("The main window and the employee and company screens show their texts in the user's "
                             "language from the translation table, as the other screens always do."),
              File::Reraru, QStringLiteral("Program"), QStringLiteral("LanguageON"), {}});
    Register({QStringLiteral("NewMenu"), QStringLiteral("This computer's own menu entries"),
              QStringLiteral("Shows the entries that \"Add Menu Items\" made on this computer, from the next start."),
              File::Reraru, QStringLiteral("General"), QStringLiteral("NewMenu"), {}});
    Register({QStringLiteral("UserScreens"), QStringLiteral("User-defined screens"),
              QStringLiteral("Employee screens show the fields that \"User Screens\" added to them."),
              File::Reraru, QStringLiteral("Program"), QStringLiteral("RunTimeOn"), {}});
    Register({QStringLiteral("RsiNumberFromPayroll"), QStringLiteral("RSI number kept by the payroll"),
              QStringLiteral("The RSI number on Employee Details cannot be changed there: the payroll keeps it."),
              File::Global, QStringLiteral("Settings"), QStringLiteral("PPSNOINPAYROLL"), {}});
    Register({QStringLiteral("Headcount"), QStringLiteral("Turnover report called \"Headcount Report\""),
              QStringLiteral("The Reports menu and the report itself call the turnover report \"Headcount Report\", "
                             "from the next start."),
              File::Global, QStringLiteral("Headcount"), QStringLiteral("On"), {}});
    Register({QStringLiteral("ShowPrefLocations"), QStringLiteral("File Locations in User Preferences"),
              QStringLiteral("User Preferences shows its \"File Locations\" page, where the shared and local folders "
                             "are chosen."),
              File::Reraru, QStringLiteral("General"), QStringLiteral("ShowPrefLocations"), {}});
    // The language "Translate" writes: without both, the translation editor does not open.
    RegisterText({QStringLiteral("ToLang"), QStringLiteral("Translation language code:"),
                  QStringLiteral("The language that \"Translate\" writes, by the code that names its column in the "
                                 "translation table (for example GA)."),
                  File::Reraru, QStringLiteral("General"), QStringLiteral("ToLang"), QStringLiteral("Screen-text translation")});
    // The last text repeats the title of the Translate switch, as in the entry above, and ties
    // both texts to it; a new title there has to be carried over to both.
    RegisterText({QStringLiteral("ToLangDescription"), QStringLiteral("Translation language name:"),
                  QStringLiteral("The name of that language (for example Irish)."), File::Reraru, QStringLiteral("General"),
                  QStringLiteral("ToLangDescription"), QStringLiteral("Screen-text translation")});
}

QString FileName(File file)
{
    // Has to stay the one place that maps an entry to its file: the reads and writes below all go
    // through it, so a setting is read from where it was written.
    return file == File::Global ? GlobalIniFileName() : QStringLiteral("Reraru.Ini");
}

bool IsOn(const Switch &entry)
{
    // The entry's own default applies while the key is missing, so a switch that was never set
    // follows defaultOn.
    return IniFile(FileName(entry.file)).readBool(entry.section, entry.key, entry.defaultOn);
}

// The value is written before the callback runs, so a callback that reads the switch with IsOn
// finds the new state. Entries without a callback take effect through the file alone.
void Set(const Switch &entry, bool on)
{
    IniFile(FileName(entry.file)).writeBool(entry.section, entry.key, on);
    if (entry.applied)
        entry.applied(on);
}

// Follows the same rule as Register: a known name is replaced in place, a new one appended.
void RegisterValue(const Value &entry)
{
    for (Value &v : KESTRUM_UNITY_ID::valueList()) {
        if (v.name == entry.name) {
            v = entry;
            return;
        }
    }
    KESTRUM_UNITY_ID::valueList().append(entry);
}

const QList<Value> &RegisteredValues()
{
    return KESTRUM_UNITY_ID::valueList();
}

int ValueOf(const Value &entry)
{
    const int stored = IniFile(FileName(entry.file)).readInteger(entry.section, entry.key, entry.defaultValue);
    // A number edited by hand in the file is brought into range: with 1 to 10, a stored 50 reads
    // as 10 and a 0 as 1. The inner max() is needed because std::clamp is undefined when the upper
    // bound lies below the lower; a minimum of 5 with a maximum of 3 then simply gives 5.
    return std::clamp(stored, entry.minimum, std::max(entry.minimum, entry.maximum));
}

void SetValue(const Value &entry, int value)
{
    // Stored as given; the limits are applied when ValueOf reads it back, so 50 stays in the file
    // although 10 is returned.
    IniFile(FileName(entry.file)).writeInteger(entry.section, entry.key, value);
}

// Names are compared only within the list of texts, so a text may share its name with a switch or
// a value.
void RegisterText(const Text &entry)
{
    for (Text &t : KESTRUM_UNITY_ID::textList()) {
        if (t.name == entry.name) {
            t = entry;
            return;
        }
    }
    KESTRUM_UNITY_ID::textList().append(entry);
}

const QList<Text> &RegisteredTexts()
{
    return KESTRUM_UNITY_ID::textList();
}

QString TextOf(const Text &entry)
{
    // No default is passed, as a Text entry, unlike a switch or a value, is read without one.
    return IniFile(FileName(entry.file)).readString(entry.section, entry.key);
}

void SetText(const Text &entry, const QString &value)
{
    // Surrounding blanks are dropped so that a code typed as " GA " is stored as "GA"; a text of
    // blanks only is stored as empty.
    IniFile(FileName(entry.file)).writeString(entry.section, entry.key, value.trimmed());
}

} // namespace siteswitches
