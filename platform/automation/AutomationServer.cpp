#include "AutomationServer.h"

#include "IniFile.h"
#include "UnityId.h"

#include <QFileInfo>
#include <dlfcn.h>
#include <exception>

namespace { namespace KESTRUM_UNITY_ID {

// Its address lies in whichever module (library or program) this code is linked into.
void anchor()
{
}

QString canonicalPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} } // namespace KESTRUM_UNITY_ID

namespace automation {

QString automationIniName()
{
    return QStringLiteral("automation.ini");
}

QString libraryKey()
{
    return QStringLiteral("Library");
}

QString serverModulePath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&KESTRUM_UNITY_ID::anchor), &info) == 0 || !info.dli_fname)
        return {};
    return KESTRUM_UNITY_ID::canonicalPath(QString::fromLocal8Bit(info.dli_fname));
}

int serverGetClassObject(std::span<const ServerClass> classes, const char *progId,
                         AutomationObject **object)
{
    if (!object)
        return AutomationFailed;
    *object = nullptr;
    if (!progId)
        return AutomationClassNotAvailable;
    const QString wanted = QString::fromUtf8(progId);
    for (const ServerClass &c : classes) {
        if (wanted.compare(QString::fromUtf8(c.progId), Qt::CaseInsensitive) != 0)
            continue;
        try {
            *object = c.create();
        } catch (...) {
            // The caller learns of the failure from the status; nothing may cross the C boundary.
            *object = nullptr;
        }
        return *object ? AutomationOk : AutomationFailed;
    }
    return AutomationClassNotAvailable;
}

int serverCanUnloadNow()
{
    return AutomationObject::instanceCount() == 0 ? AutomationOk : AutomationFalse;
}

int serverRegister(std::span<const ServerClass> classes)
{
    try {
        const QString path = serverModulePath();
        if (path.isEmpty())
            return AutomationFailed;
        IniFile ini(automationIniName());
        for (const ServerClass &c : classes)
            ini.writeString(QString::fromUtf8(c.progId), libraryKey(), path);
        return AutomationOk;
    } catch (...) {
        // Reported to the caller as a failed registration; nothing may cross the C boundary.
        return AutomationFailed;
    }
}

int serverUnregister(std::span<const ServerClass> classes)
{
    try {
        const QString path = serverModulePath();
        IniFile ini(automationIniName());
        for (const ServerClass &c : classes) {
            const QString progId = QString::fromUtf8(c.progId);
            const QString registered = ini.readString(progId, libraryKey());
            // A section naming another copy of the library belongs to that copy.
            if (!registered.isEmpty() && KESTRUM_UNITY_ID::canonicalPath(registered) != path)
                continue;
            ini.eraseSection(progId);
        }
        return AutomationOk;
    } catch (...) {
        // Reported to the caller as a failed unregistration; nothing may cross the C boundary.
        return AutomationFailed;
    }
}

} // namespace automation
