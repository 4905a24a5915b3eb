/*
 * Loads and saves the preferences through two ini files: Reraru.Ini for the workstation and the
 * global ini file for one user's reminder switch. The screen size travels as an index into kSizes,
 * found from the stored Scaling on loading and turned back into it on saving. The caller keeps the
 * loaded index and passes it to SaveUserPreferences, which uses it to tell whether the size
 * changed.
 */
#include "uUserPrefs.h"

#include "IniFile.h"
#include "UnityId.h"
#include "uSettings.h"

namespace { namespace KESTRUM_UNITY_ID {

// The row number is the choice, so the order matters. Scaling is the width in percent of 800: 1024
// / 800 gives 128.
const ScreenSize kSizes[4] = {{100, 800, 600}, {128, 1024, 768}, {144, 1152, 864}, {160, 1280, 1024}};
const QString kReraru = QStringLiteral("Reraru.Ini");

} } // namespace KESTRUM_UNITY_ID

ScreenSize ScreenSizeOfChoice(int choice)
{
    // An index outside 0 to 3 falls back to the first size instead of reading past the array.
    return KESTRUM_UNITY_ID::kSizes[choice >= 0 && choice < 4 ? choice : 0];
}

int ScreenChoiceOfScaling(int scaling)
{
    for (int i = 0; i < 4; ++i) {
        if (KESTRUM_UNITY_ID::kSizes[i].scaling == scaling)
            return i;
    }
    return 0;
}

UserPreferences LoadUserPreferences(const QString &currentUser)
{
    const IniFile reraru(KESTRUM_UNITY_ID::kReraru);
    UserPreferences p;
    p.resolution = ScreenChoiceOfScaling(reraru.readInteger(QStringLiteral("Resolution"), QStringLiteral("Scaling"), 100));
    p.globalDirectory = reraru.readString(QStringLiteral("Program"), QStringLiteral("GlobalSystemDirectory"));
    p.localDirectory = reraru.readString(QStringLiteral("Program"), QStringLiteral("LocalDataDirectory"));
    p.showOverdueTraining = reraru.readBool(QStringLiteral("General"), QStringLiteral("ShowOverdueTraining"), false);
    p.useDefaultToolBarButtons = reraru.readBool(QStringLiteral("General"), QStringLiteral("UseDefaultToolBarButtons"), true);
    p.showLocations = reraru.readBool(QStringLiteral("General"), QStringLiteral("ShowPrefLocations"), false);
    if (!currentUser.isEmpty())
        p.anniversaryReminders = IniFile(GlobalIniFileName()).readBool(QStringLiteral("ANNREM"), currentUser, false);
    return p;
}

bool SaveUserPreferences(const UserPreferences &p, int resolutionRead, const QString &currentUser)
{
    IniFile reraru(KESTRUM_UNITY_ID::kReraru);
    bool changed = false;
    // An unlisted Scaling such as 150 loads as choice 0; if the user leaves that choice, nothing
    // is written here and the 150 stays.
    if (p.resolution != resolutionRead) {
        const ScreenSize size = ScreenSizeOfChoice(p.resolution);
        reraru.writeInteger(QStringLiteral("Resolution"), QStringLiteral("Scaling"), size.scaling);
        reraru.writeInteger(QStringLiteral("Resolution"), QStringLiteral("Width"), size.width);
        reraru.writeInteger(QStringLiteral("Resolution"), QStringLiteral("Height"), size.height);
        changed = true;
    }
    reraru.writeString(QStringLiteral("Program"), QStringLiteral("GlobalSystemDirectory"), p.globalDirectory);
    reraru.writeString(QStringLiteral("Program"), QStringLiteral("LocalDataDirectory"), p.localDirectory);
    reraru.writeBool(QStringLiteral("General"), QStringLiteral("ShowOverdueTraining"), p.showOverdueTraining);
    reraru.writeBool(QStringLiteral("General"), QStringLiteral("UseDefaultToolBarButtons"), p.useDefaultToolBarButtons);
    // The global folder as Reraru.Ini now names it, so a changed folder receives the switch.
    if (!currentUser.isEmpty())
        IniFile(GlobalIniFileName()).writeBool(QStringLiteral("ANNREM"), currentUser, p.anniversaryReminders);
    // True only for a new screen size; changes to the other preferences are not reported.
    return changed;
}
