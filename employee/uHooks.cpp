/*
 * Runs a site's own automation objects around the work of a button. An ini entry made of form,
 * button and a suffix holds either a switch or the ProgID of the object. RunHook tests the switch
 * for the given moment, then leaves it to CallHook to find the object, hand over the context as
 * properties and start it; exceptions derived from std::exception end in RunHook. Nothing is kept
 * between calls, as the ini file is opened anew for each lookup.
 */
#include "uHooks.h"

#include "Automation.h"
#include "AutomationObject.h"
#include "IniFile.h"

namespace { namespace KESTRUM_UNITY_ID {

const QString &section()
{
    static const QString name = QStringLiteral("FutureDlls");
    return name;
}

QString key(const QString &formName, const QString &buttonName, const QString &suffix)
{
    // Form "Pay", button "Save" and suffix "After" give the entry Pay.Save.After.
    return formName + QLatin1Char('.') + buttonName + QLatin1Char('.') + suffix;
}

} } // namespace KESTRUM_UNITY_ID

using namespace KESTRUM_UNITY_ID;

bool HookEnabled(const QString &globalIniFile, const QString &formName, const QString &buttonName, const QString &moment)
{
    // An empty path ends the test before a file is opened, and a missing entry reads as false, so
    // a hook has to be switched on explicitly.
    return !globalIniFile.isEmpty() && IniFile(globalIniFile).readBool(section(), key(formName, buttonName, moment), false);
}

bool HookOverrides(const QString &globalIniFile, const QString &formName, const QString &buttonName)
{
    return HookEnabled(globalIniFile, formName, buttonName, QStringLiteral("Override"));
}

void CallHook(const QString &globalIniFile, const QString &formName, const QString &buttonName, int iKey,
              const QString &dataSetName, const QString &group, const QString &staffNo)
{
    if (globalIniFile.isEmpty())
        return;
    const QString progId = IniFile(globalIniFile).readString(section(), key(formName, buttonName, QStringLiteral("dll")), QString());
    if (progId.isEmpty())
        return;
    const AutomationHandle hook = automation::createOrGetActiveObject(progId);
    try {
        hook->setProperty(QStringLiteral("StaffNo"), staffNo);
        hook->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
        hook->setProperty(QStringLiteral("IKey"), iKey);
        hook->setProperty(QStringLiteral("TableName"), dataSetName);
        hook->setProperty(QStringLiteral("Group"), group);
        hook->setProperty(QStringLiteral("FormName"), formName);
    } catch (const std::exception &) {
        // A property the object does not know stops the setting; the call still runs.
    }
    // Stands outside the try block so that a failure here reaches the caller; RunHook needs that
    // exception to start its second attempt.
    hook->call(QStringLiteral("FutureFunction"));
}

void RunHook(const QString &globalIniFile, const QString &formName, const QString &buttonName, int iKey,
             const QString &dataSetName, const QString &group, const QString &staffNo, const QString &moment)
{
    if (!HookEnabled(globalIniFile, formName, buttonName, moment))
        return;
    try {
        CallHook(globalIniFile, formName, buttonName, iKey, dataSetName, group, staffNo);
    } catch (const std::exception &) {
        try {
            CallHook(globalIniFile, formName, buttonName, 0, dataSetName, group, staffNo);
        } catch (const std::exception &) {
            // A site hook that fails never reaches the user: the screen goes on without it.
        }
    }
}
