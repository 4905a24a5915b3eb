#include "uSiteSwitches.h"

#include "IniFile.h"
#include "UnityId.h"
#include "uSettings.h"

namespace { namespace KESTRUM_UNITY_ID {
QList<siteswitches::Switch> &switchList()
{
    static QList<siteswitches::Switch> switches;
    return switches;
}
} } // namespace KESTRUM_UNITY_ID

namespace siteswitches {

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
    return KESTRUM_UNITY_ID::switchList();
}

void RegisterStandardSwitches()
{
    Register({QStringLiteral("NewAbsences"), QStringLiteral("Holiday planner grid"),
              QStringLiteral("Shows \"New Absence Entry\" in the Tools menu: the planner grid of every employee's "
                             "holidays and absences. For every user of the site."),
              File::Global, QStringLiteral("mnuNewAbsences"), QStringLiteral("on"), {}});
    Register({QStringLiteral("Translate"), QStringLiteral("Screen-text translation"),
              QStringLiteral("A right click on a screen offers \"Translate\" and \"Translate Form\", to change the "
                             "texts a screen shows in the user's language. On this computer."),
              File::Reraru, QStringLiteral("General"), QStringLiteral("Translate"), {}});
    Register({QStringLiteral("NewMenu"), QStringLiteral("This computer's own menu entries"),
              QStringLiteral("Shows the entries that \"Add Menu Items\" made on this computer, from the next start. "
                             "On this computer."),
              File::Reraru, QStringLiteral("General"), QStringLiteral("NewMenu"), {}});
}

QString FileName(File file)
{
    return file == File::Global ? GlobalIniFileName() : QStringLiteral("Reraru.Ini");
}

bool IsOn(const Switch &entry)
{
    return IniFile(FileName(entry.file)).readBool(entry.section, entry.key, false);
}

void Set(const Switch &entry, bool on)
{
    IniFile(FileName(entry.file)).writeBool(entry.section, entry.key, on);
    if (entry.applied)
        entry.applied(on);
}

} // namespace siteswitches
