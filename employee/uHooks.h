#pragma once

#include <QString>

// Extension hooks of the employee screens: Global.ini [FutureDlls] (read afresh at every
// call) names, per screen and button, an automation object called before and/or after the
// button's work ("<form>.<button>.Before" / ".After", Boolean), whether the button's own work
// is skipped (".Override") and the object's ProgID (".dll"). Nothing a hook does or fails to
// do ever reaches the user.

bool HookEnabled(const QString &globalIniFile, const QString &formName, const QString &buttonName, const QString &moment);
bool HookOverrides(const QString &globalIniFile, const QString &formName, const QString &buttonName);
// One call: sets StaffNo, IniFile ("Reraru.Ini"), IKey, TableName, Group and FormName in this
// order (an error stops the setting, not the call), then FutureFunction. Raises when the object
// cannot be created or FutureFunction fails; nothing without a ".dll" entry.
void CallHook(const QString &globalIniFile, const QString &formName, const QString &buttonName, int iKey,
              const QString &dataSetName, const QString &group, const QString &staffNo);
// HookEnabled, then CallHook; a failed call is tried once more with IKey 0; errors are dropped.
void RunHook(const QString &globalIniFile, const QString &formName, const QString &buttonName, int iKey,
             const QString &dataSetName, const QString &group, const QString &staffNo, const QString &moment);
