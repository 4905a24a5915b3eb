#include "Automation.h"

#include "AutomationServer.h"
#include "IniFile.h"
#include "Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <exception>
#include <mutex>
#include <vector>

namespace {

// A server library loaded for objects. `objects` counts the objects the program holds
// from it, and creations under way, so that it is not unloaded beneath them.
struct KestrumServerLibrary
{
    QString path;
    QLibrary library;
    automation::DllGetClassObjectFunction getClassObject = nullptr;
    automation::DllCanUnloadNowFunction canUnloadNow = nullptr;
    int objects = 0;
};
using KestrumServerLibraryPtr = std::shared_ptr<KestrumServerLibrary>;

struct KestrumAutomationRegistry
{
    // Recursive: a factory or a library's load may reach the register again.
    std::recursive_mutex mutex;
    QHash<QString, automation::Factory> factories;
    QHash<QString, AutomationHandle> active;
    QHash<QString, KestrumServerLibraryPtr> libraries;
};

// Never destroyed: objects released during the program's exit still find it.
KestrumAutomationRegistry &kestrumAutomationRegistry()
{
    static auto *registry = new KestrumAutomationRegistry;
    return *registry;
}

QString kestrumProgIdKey(const QString &progId)
{
    return progId.trimmed().toCaseFolded();
}

QString kestrumLibraryPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Object handles pass between the program and its libraries inside values; the program
// registers the type first, so that Qt's type register never points into a library that
// is later unloaded.
void kestrumRegisterHandleType()
{
    qRegisterMetaType<AutomationHandle>();
}

automation::Factory kestrumExchangeFactory(const QString &progId, automation::Factory factory)
{
    auto &reg = kestrumAutomationRegistry();
    const std::lock_guard lock(reg.mutex);
    const QString key = kestrumProgIdKey(progId);
    automation::Factory previous = reg.factories.value(key);
    if (factory)
        reg.factories.insert(key, std::move(factory));
    else
        reg.factories.remove(key);
    return previous;
}

void kestrumUnload(const std::vector<KestrumServerLibraryPtr> &libraries)
{
    for (const KestrumServerLibraryPtr &lib : libraries)
        lib->library.unload();
}

// Called when an object of the library has been destroyed (or its creation failed).
void kestrumReleaseLibraryObject(const KestrumServerLibraryPtr &lib)
{
    std::vector<KestrumServerLibraryPtr> unload;
    {
        auto &reg = kestrumAutomationRegistry();
        const std::lock_guard lock(reg.mutex);
        if (--lib->objects == 0 && lib->canUnloadNow() == AutomationOk
            && reg.libraries.value(lib->path) == lib) {
            reg.libraries.remove(lib->path);
            unload.push_back(lib);
        }
    }
    kestrumUnload(unload);
}

// The loaded library at the path, loaded now when needed, with one object reserved.
KestrumServerLibraryPtr kestrumAcquireLibrary(const QString &progId, const QString &libraryPath)
{
    auto &reg = kestrumAutomationRegistry();
    const QString path = kestrumLibraryPath(libraryPath);
    const std::lock_guard lock(reg.mutex);
    if (const KestrumServerLibraryPtr lib = reg.libraries.value(path)) {
        ++lib->objects;
        return lib;
    }
    kestrumRegisterHandleType();
    auto lib = std::make_shared<KestrumServerLibrary>();
    lib->path = path;
    lib->library.setFileName(path);
    if (!lib->library.load()) {
        throw AutomationError(QStringLiteral("Class not registered (%1)").arg(lib->library.errorString()),
                              AutomationError::Kind::ClassNotRegistered, progId);
    }
    lib->getClassObject = reinterpret_cast<automation::DllGetClassObjectFunction>(
        lib->library.resolve("DllGetClassObject"));
    lib->canUnloadNow = reinterpret_cast<automation::DllCanUnloadNowFunction>(
        lib->library.resolve("DllCanUnloadNow"));
    if (!lib->getClassObject || !lib->canUnloadNow) {
        lib->library.unload();
        throw AutomationError(QStringLiteral("Class not registered (%1 is no automation server)").arg(path),
                              AutomationError::Kind::ClassNotRegistered, progId);
    }
    lib->objects = 1;
    reg.libraries.insert(path, lib);
    return lib;
}

AutomationHandle kestrumCreateFromLibrary(const QString &progId, const QString &libraryPath)
{
    const KestrumServerLibraryPtr lib = kestrumAcquireLibrary(progId, libraryPath);
    AutomationObject *raw = nullptr;
    const int status = lib->getClassObject(progId.trimmed().toUtf8().constData(), &raw);
    if (status != AutomationOk || !raw) {
        delete raw;
        kestrumReleaseLibraryObject(lib);
        throw AutomationError::standard(status == AutomationClassNotAvailable
                                            ? AutomationError::Kind::ClassNotAvailable
                                            : AutomationError::Kind::Failed,
                                        progId);
    }
    return AutomationHandle(raw, [lib](AutomationObject *object) {
        delete object;
        kestrumReleaseLibraryObject(lib);
    });
}

bool kestrumIsKnownProgId(const QString &progId)
{
    {
        auto &reg = kestrumAutomationRegistry();
        const std::lock_guard lock(reg.mutex);
        if (reg.factories.contains(kestrumProgIdKey(progId)))
            return true;
    }
    return !automation::registeredLibrary(progId).isEmpty();
}

// Loads a library for its registration entry points and calls one of them.
void kestrumCallRegistration(const QString &libraryPath, const char *entry)
{
    kestrumRegisterHandleType();
    const QString path = kestrumLibraryPath(libraryPath);
    QLibrary library(path);
    if (!library.load()) {
        throw AutomationError(QStringLiteral("The module \"%1\" failed to load.\n%2")
                                  .arg(libraryPath, library.errorString()),
                              AutomationError::Kind::Failed, libraryPath);
    }
    const auto fn = reinterpret_cast<automation::DllRegisterServerFunction>(library.resolve(entry));
    const int status = fn ? fn() : AutomationFailed;
    library.unload();
    if (!fn) {
        throw AutomationError(QStringLiteral("The module \"%1\" was loaded but the entry-point %2 was not found.")
                                  .arg(libraryPath, QString::fromLatin1(entry)),
                              AutomationError::Kind::Failed, libraryPath);
    }
    if (status != AutomationOk) {
        throw AutomationError(QStringLiteral("The module \"%1\" was loaded but the call to %2 failed.")
                                  .arg(libraryPath, QString::fromLatin1(entry)),
                              AutomationError::Kind::Failed, libraryPath);
    }
}

} // namespace

namespace automation {

AutomationHandle createOleObject(const QString &progId)
{
    Factory factory;
    {
        auto &reg = kestrumAutomationRegistry();
        const std::lock_guard lock(reg.mutex);
        factory = reg.factories.value(kestrumProgIdKey(progId));
    }
    if (factory) {
        AutomationHandle object;
        try {
            object = factory();
        } catch (const AutomationError &) {
            throw;
        } catch (const std::exception &e) {
            throw AutomationError(QString::fromUtf8(e.what()), AutomationError::Kind::Failed, progId);
        }
        if (!object)
            throw AutomationError::standard(AutomationError::Kind::ClassNotAvailable, progId);
        return object;
    }
    const QString library = registeredLibrary(progId);
    if (library.isEmpty())
        throw AutomationError::standard(AutomationError::Kind::InvalidClassString, progId);
    return kestrumCreateFromLibrary(progId, library);
}

AutomationHandle getActiveOleObject(const QString &progId)
{
    {
        auto &reg = kestrumAutomationRegistry();
        const std::lock_guard lock(reg.mutex);
        if (AutomationHandle object = reg.active.value(kestrumProgIdKey(progId)))
            return object;
    }
    if (!kestrumIsKnownProgId(progId))
        throw AutomationError::standard(AutomationError::Kind::InvalidClassString, progId);
    throw AutomationError::standard(AutomationError::Kind::OperationUnavailable, progId);
}

AutomationHandle createOrGetActiveObject(const QString &progId)
{
    {
        auto &reg = kestrumAutomationRegistry();
        const std::lock_guard lock(reg.mutex);
        if (AutomationHandle object = reg.active.value(kestrumProgIdKey(progId)))
            return object;
    }
    return createOleObject(progId);
}

void registerActiveObject(const QString &progId, const AutomationHandle &object)
{
    AutomationHandle previous;
    {
        auto &reg = kestrumAutomationRegistry();
        const std::lock_guard lock(reg.mutex);
        const QString key = kestrumProgIdKey(progId);
        previous = reg.active.value(key);
        if (object)
            reg.active.insert(key, object);
        else
            reg.active.remove(key);
    }
    // `previous` is released here, outside the lock.
}

void revokeActiveObject(const QString &progId)
{
    registerActiveObject(progId, {});
}

void registerFactory(const QString &progId, Factory factory)
{
    kestrumExchangeFactory(progId, std::move(factory));
}

void unregisterFactory(const QString &progId)
{
    kestrumExchangeFactory(progId, {});
}

ScopedFactory::ScopedFactory(const QString &progId, Factory factory)
    : m_progId(progId)
    , m_previous(kestrumExchangeFactory(progId, std::move(factory)))
{
}

ScopedFactory::~ScopedFactory()
{
    kestrumExchangeFactory(m_progId, std::move(m_previous));
}

QString registeredLibrary(const QString &progId)
{
    const QString key = progId.trimmed();
    if (key.isEmpty())
        return {};
    const IniFile ini(automationIniName());
    const QString value = paths::normalise(ini.readString(key, libraryKey()).trimmed());
    if (value.isEmpty())
        return {};
    // A relative path is taken from the program folder.
    return QDir::isRelativePath(value) ? paths::join(paths::programDir(), value) : value;
}

void registerServer(const QString &libraryPath)
{
    kestrumCallRegistration(libraryPath, "DllRegisterServer");
}

void unregisterServer(const QString &libraryPath)
{
    kestrumCallRegistration(libraryPath, "DllUnregisterServer");
}

void freeUnusedLibraries()
{
    std::vector<KestrumServerLibraryPtr> unload;
    {
        auto &reg = kestrumAutomationRegistry();
        const std::lock_guard lock(reg.mutex);
        for (auto it = reg.libraries.begin(); it != reg.libraries.end();) {
            const KestrumServerLibraryPtr &lib = it.value();
            if (lib->objects == 0 && lib->canUnloadNow() == AutomationOk) {
                unload.push_back(lib);
                it = reg.libraries.erase(it);
            } else {
                ++it;
            }
        }
    }
    kestrumUnload(unload);
}

QStringList loadedLibraries()
{
    auto &reg = kestrumAutomationRegistry();
    const std::lock_guard lock(reg.mutex);
    return reg.libraries.keys();
}

} // namespace automation
