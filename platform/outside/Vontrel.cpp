/*
 * Stores the text properties a caller sets and, on a run, writes today's date into an ini file in
 * a shared folder. The run finds that folder through the settings file named by IniFile and makes
 * the key from DBName and DBType, so these must be set before RunSyncOption is called.
 */
#include "Vontrel.h"

#include "Automation.h"
#include "Clock.h"
#include "IniFile.h"
#include "Paths.h"

#include <QDate>
#include <memory>

TVontrel::TVontrel()
{
    // The setters only convert and store; a wrong path or name has no effect until the run.
    members()
        .property("IniFile", [this] { return m_iniFile; },
                  [this](const QVariant &v) { m_iniFile = automation::toString(v); })
        .property("Product", [this] { return m_product; },
                  [this](const QVariant &v) { m_product = automation::toString(v); })
        .property("DBName", [this] { return m_dbName; },
                  [this](const QVariant &v) { m_dbName = automation::toString(v); })
        .property("DBLocation", [this] { return m_dbLocation; },
                  [this](const QVariant &v) { m_dbLocation = automation::toString(v); })
        .property("DBType", [this] { return m_dbType; },
                  [this](const QVariant &v) { m_dbType = automation::toString(v); })
        .property("DBBackup", [this] { return m_dbBackup; },
                  [this](const QVariant &v) { m_dbBackup = automation::toString(v); })
        .property("SysBackup", [this] { return m_sysBackup; },
                  [this](const QVariant &v) { m_sysBackup = automation::toString(v); })
        .method("OpenDatabase", [this] { m_open = true; })
        .method("RunSyncOption", [this] { runSyncOption(); })
        .method("CloseDatabase", [this] { m_open = false; })
        .method("Corrupt", [] { return false; });
}

void TVontrel::runSyncOption()
{
    // Without IniFile there is no file to read, and without DBName the key would be the type
    // alone. The run then ends with nothing written and no error to the caller.
    if (m_iniFile.isEmpty() || m_dbName.isEmpty())
        return;
    // The settings file names the shared global folder, which holds Global.ini.
    const QString globalFolder =
        IniFile(m_iniFile).readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"));
    if (globalFolder.isEmpty())
        return;
    // Name and type are joined with no separator: "Staff" and "X" give the key "StaffX", and an
    // empty type leaves "Staff". Whatever reads the date must build the key the same way.
    IniFile(paths::join(globalFolder, QStringLiteral("Global.ini")))
        .writeDate(QStringLiteral("Database"), m_dbName + m_dbType, wallclock::today());
}

void RegisterVontrelStandIn()
{
    automation::registerFactory(QStringLiteral("Vontrel.Vontrel"), [] { return std::make_shared<TVontrel>(); });
}
