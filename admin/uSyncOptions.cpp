/*
 * Keeps the file synchronisation options in the global settings file and starts a run through an
 * automation object. Nothing is held between Read and Save: Save finds each key by the number Read
 * put into the Option, so that number must come back unchanged. RunNow reads none of these options
 * itself; it hands over the database details and calls the component.
 */
#include "uSyncOptions.h"

#include "Automation.h"
#include "IniFile.h"
#include "uSettings.h"

namespace syncoptions {

namespace { namespace KESTRUM_UNITY_ID {
const QString kSection = QStringLiteral("FileSyncOptions");
} } // namespace KESTRUM_UNITY_ID

Options Read()
{
    using KESTRUM_UNITY_ID::kSection;
    const IniFile ini(GlobalIniFileName());
    Options options;
    options.count = ini.readInteger(kSection, QStringLiteral("Options"), 0);
    options.runAtStart = ini.readBool(kSection, QStringLiteral("RunAtStart"), false);
    // Numbers may have gaps: with Options=3 and an empty Option2, shown holds numbers 1 and 3, and
    // a later Save leaves RunOption2 alone.
    for (int n = 1; n <= options.count; ++n) {
        const QString caption = ini.readString(kSection, QStringLiteral("Option%1").arg(n));
        if (!caption.isEmpty())
            options.shown << Option{n, caption, ini.readBool(kSection, QStringLiteral("RunOption%1").arg(n), false)};
    }
    return options;
}

void Save(bool runAtStart, const QList<Option> &options)
{
    using KESTRUM_UNITY_ID::kSection;
    IniFile ini(GlobalIniFileName());
    ini.writeBool(kSection, QStringLiteral("RunAtStart"), runAtStart);
    for (const Option &option : options)
        ini.writeBool(kSection, QStringLiteral("RunOption%1").arg(option.number), option.run);
}

void RunNow()
{
    AutomationHandle sync = automation::createOrGetActiveObject(QStringLiteral("Vontrel.Vontrel"));
    sync->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
    sync->setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
    sync->setProperty(QStringLiteral("DBName"), GetCurrentDatabaseName());
    sync->setProperty(QStringLiteral("DBLocation"), GetCurrentDatabaseLocation());
    sync->setProperty(QStringLiteral("DBType"), QStringLiteral("Employee"));
    sync->setProperty(QStringLiteral("DBBackup"), GetVerifyBackupDatabase());
    sync->setProperty(QStringLiteral("SysBackup"), GetSysBackupSetting());
    // Covers a failing open as well as a failing run; the bare throw passes on the original error.
    try {
        sync->call(QStringLiteral("OpenDatabase"));
        sync->call(QStringLiteral("RunSyncOption"));
    } catch (...) {
        sync->call(QStringLiteral("CloseDatabase"));
        throw;
    }
    sync->call(QStringLiteral("CloseDatabase"));
}

} // namespace syncoptions
