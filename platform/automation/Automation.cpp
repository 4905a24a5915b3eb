/*
 * Creates automation objects by ProgID and keeps the process-wide register of factories, running
 * objects and loaded server libraries. Creation tries a registered factory first and otherwise
 * loads the library named in the ini file, reserves a place in its object count and wraps the new
 * object in a handle whose deleter gives that place back. A library can be unloaded only when its
 * count is 0 and it agrees itself. The register's tables are touched only under its one mutex,
 * while factories, object creation through a library and the unloading of idle libraries run after
 * this file's lock on it is released.
 */
#include "Automation.h"

#include "AutomationServer.h"
#include "IniFile.h"
#include "Paths.h"
#include "UnityId.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <exception>
#include <mutex>
#include <vector>

namespace { namespace KESTRUM_UNITY_ID {

// A server library loaded for objects. `objects` counts the objects the program holds
// from it, and creations under way, so that it is not unloaded beneath them.
struct ServerLibrary
{
    QString path;
    QLibrary library;
    // Both entry points are null only while acquireLibrary is still loading; a library enters the
    // register once both are found, so later code calls them without a test.
    automation::DllGetClassObjectFunction getClassObject = nullptr;
    automation::DllCanUnloadNowFunction canUnloadNow = nullptr;
    int objects = 0;
};
using ServerLibraryPtr = std::shared_ptr<ServerLibrary>;

// Factories and active objects are keyed by progIdKey, libraries by canonicalPath. A lookup with a
// raw ProgID or path would miss entries.
struct Registry
{
    // Recursive: a factory or a library's load may reach the register again.
    std::recursive_mutex mutex;
    QHash<QString, automation::Factory> factories;
    QHash<QString, AutomationHandle> active;
    QHash<QString, ServerLibraryPtr> libraries;
};

// Never destroyed: objects released during the program's exit still find it.
Registry &registry()
{
    static auto *registry = new Registry;
    return *registry;
}

QString progIdKey(const QString &progId)
{
    // Trimming and case folding make " Abc.Doc " and "ABC.DOC" the same key, "abc.doc".
    return progId.trimmed().toCaseFolded();
}

QString canonicalPath(const QString &path)
{
    // Resolving links and relative parts gives one file one key, so its objects share one count.
    // For a file that does not exist the canonical path is empty; the absolute path then stands
    // in, and the load that follows reports the error.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Object handles pass between the program and its libraries inside values; the program
// registers the type first, so that Qt's type register never points into a library that
// is later unloaded.
void registerHandleType()
{
    qRegisterMetaType<AutomationHandle>();
}

// Swaps in one locked step and returns the factory that was there, empty if none. An empty
// `factory` removes the entry, so registering, unregistering and the restore in ScopedFactory
// share this one path.
automation::Factory exchangeFactory(const QString &progId, automation::Factory factory)
{
    auto &reg = registry();
    const std::lock_guard lock(reg.mutex);
    const QString key = progIdKey(progId);
    automation::Factory previous = reg.factories.value(key);
    if (factory)
        reg.factories.insert(key, std::move(factory));
    else
        reg.factories.remove(key);
    return previous;
}

// Callers take the libraries out of the register under the lock and call this after releasing it,
// so that a library's shutdown code does not run while they hold the mutex.
void unloadLibraries(const std::vector<ServerLibraryPtr> &libraries)
{
    for (const ServerLibraryPtr &lib : libraries)
        lib->library.unload();
}

// Called when an object of the library has been destroyed (or its creation failed).
void releaseLibraryObject(const ServerLibraryPtr &lib)
{
    std::vector<ServerLibraryPtr> unload;
    {
        auto &reg = registry();
        const std::lock_guard lock(reg.mutex);
        // The count drops first, and the library is asked only when it reaches 0. If it declines,
        // it stays registered with a count of 0 for a later object or for freeUnusedLibraries. The
        // last test removes the entry only if it is this very library and not another one loaded
        // from the same path.
        if (--lib->objects == 0 && lib->canUnloadNow() == AutomationOk
            && reg.libraries.value(lib->path) == lib) {
            reg.libraries.remove(lib->path);
            unload.push_back(lib);
        }
    }
    unloadLibraries(unload);
}

// The loaded library at the path, loaded now when needed, with one object reserved.
ServerLibraryPtr acquireLibrary(const QString &progId, const QString &libraryPath)
{
    auto &reg = registry();
    const QString path = canonicalPath(libraryPath);
    // The lock is held across the whole load, so two threads asking for the same path cannot both
    // load it and split its object count.
    const std::lock_guard lock(reg.mutex);
    if (const ServerLibraryPtr lib = reg.libraries.value(path)) {
        // The place is reserved before the object exists; otherwise another thread could find a
        // count of 0 and unload the library during the creation.
        ++lib->objects;
        return lib;
    }
    registerHandleType();
    auto lib = std::make_shared<ServerLibrary>();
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
    // Both entry points are required, since the release code calls canUnloadNow unchecked. On
    // failure nothing has been registered yet, so unloading here is the whole cleanup.
    if (!lib->getClassObject || !lib->canUnloadNow) {
        lib->library.unload();
        throw AutomationError(QStringLiteral("Class not registered (%1 is no automation server)").arg(path),
                              AutomationError::Kind::ClassNotRegistered, progId);
    }
    lib->objects = 1;
    reg.libraries.insert(path, lib);
    return lib;
}

AutomationHandle createFromLibrary(const QString &progId, const QString &libraryPath)
{
    const ServerLibraryPtr lib = acquireLibrary(progId, libraryPath);
    AutomationObject *raw = nullptr;
    // The library gets the ProgID trimmed but in the caller's spelling, as UTF-8 text that lives
    // only until the call returns.
    const int status = lib->getClassObject(progId.trimmed().toUtf8().constData(), &raw);
    if (status != AutomationOk || !raw) {
        // The object goes before the library's place is released, because its destructor is
        // library code that may be unloaded straight afterwards. A status of AutomationOk without
        // an object also ends here and is reported as Failed.
        delete raw;
        releaseLibraryObject(lib);
        throw AutomationError::standard(status == AutomationClassNotAvailable
                                            ? AutomationError::Kind::ClassNotAvailable
                                            : AutomationError::Kind::Failed,
                                        progId);
    }
    // The deleter's copy of `lib` keeps the library's record alive as long as the object. The same
    // order applies as above: delete first, then release the count.
    return AutomationHandle(raw, [lib](AutomationObject *object) {
        delete object;
        releaseLibraryObject(lib);
    });
}

bool isKnownProgId(const QString &progId)
{
    {
        auto &reg = registry();
        const std::lock_guard lock(reg.mutex);
        if (reg.factories.contains(progIdKey(progId)))
            return true;
    }
    return !automation::registeredLibrary(progId).isEmpty();
}

// Loads a library for its registration entry points and calls one of them.
void callRegistration(const QString &libraryPath, const char *entry)
{
    registerHandleType();
    // This load bypasses the register: no object is counted, and the library does not show up in
    // loadedLibraries.
    const QString path = canonicalPath(libraryPath);
    QLibrary library(path);
    if (!library.load()) {
        throw AutomationError(QStringLiteral("The module \"%1\" failed to load.\n%2")
                                  .arg(libraryPath, library.errorString()),
                              AutomationError::Kind::Failed, libraryPath);
    }
    const auto fn = reinterpret_cast<automation::DllRegisterServerFunction>(library.resolve(entry));
    const int status = fn ? fn() : AutomationFailed;
    // The outcome is stored before unloading, so the library is released on the failing paths too.
    // After this point `fn` is only compared with null; calling it would jump into unloaded code.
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

} } // namespace KESTRUM_UNITY_ID

namespace automation {

AutomationHandle createOleObject(const QString &progId)
{
    // The factory is copied under the lock and called outside it, so a slow factory does not block
    // other threads, and one that is replaced meanwhile still finishes from the copy.
    Factory factory;
    {
        auto &reg = KESTRUM_UNITY_ID::registry();
        const std::lock_guard lock(reg.mutex);
        factory = reg.factories.value(KESTRUM_UNITY_ID::progIdKey(progId));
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
    return KESTRUM_UNITY_ID::createFromLibrary(progId, library);
}

AutomationHandle getActiveOleObject(const QString &progId)
{
    {
        auto &reg = KESTRUM_UNITY_ID::registry();
        const std::lock_guard lock(reg.mutex);
        if (AutomationHandle object = reg.active.value(KESTRUM_UNITY_ID::progIdKey(progId)))
            return object;
    }
    // Nothing is running at this point; the check only chooses between the error for an unknown
    // ProgID and the one for a known ProgID without a running object.
    if (!KESTRUM_UNITY_ID::isKnownProgId(progId))
        throw AutomationError::standard(AutomationError::Kind::InvalidClassString, progId);
    throw AutomationError::standard(AutomationError::Kind::OperationUnavailable, progId);
}

AutomationHandle createOrGetActiveObject(const QString &progId)
{
    {
        auto &reg = KESTRUM_UNITY_ID::registry();
        const std::lock_guard lock(reg.mutex);
        if (AutomationHandle object = reg.active.value(KESTRUM_UNITY_ID::progIdKey(progId)))
            return object;
    }
    // The new object is not entered as the running one here. Unless it gets registered through
    // registerActiveObject, the next call creates another.
    return createOleObject(progId);
}

void registerActiveObject(const QString &progId, const AutomationHandle &object)
{
    // Declared outside the locked block on purpose. Dropping the last handle runs the object's
    // destructor and, for a library object, releaseLibraryObject, which may unload the library;
    // that should not happen under the lock.
    AutomationHandle previous;
    {
        auto &reg = KESTRUM_UNITY_ID::registry();
        const std::lock_guard lock(reg.mutex);
        const QString key = KESTRUM_UNITY_ID::progIdKey(progId);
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
    // An empty handle takes the removing branch; revoking a ProgID that has no running object does
    // nothing.
    registerActiveObject(progId, {});
}

void registerFactory(const QString &progId, Factory factory)
{
    KESTRUM_UNITY_ID::exchangeFactory(progId, std::move(factory));
}

void unregisterFactory(const QString &progId)
{
    KESTRUM_UNITY_ID::exchangeFactory(progId, {});
}

// Scopes for the same ProgID nest if they end in reverse order. With A registered, an outer scope
// setting B and an inner one setting C, the inner end brings back B and the outer end A.
ScopedFactory::ScopedFactory(const QString &progId, Factory factory)
    : m_progId(progId)
    , m_previous(KESTRUM_UNITY_ID::exchangeFactory(progId, std::move(factory)))
{
}

ScopedFactory::~ScopedFactory()
{
    // If there was no factory before, m_previous is empty and the exchange removes the entry.
    // Whatever is registered for the ProgID at this moment is replaced, even if it was set after
    // the constructor ran.
    KESTRUM_UNITY_ID::exchangeFactory(m_progId, std::move(m_previous));
}

QString registeredLibrary(const QString &progId)
{
    // The ini section is the trimmed ProgID with its case kept, unlike the folded keys of the
    // register. A blank ProgID returns before the file is read.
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
    KESTRUM_UNITY_ID::callRegistration(libraryPath, "DllRegisterServer");
}

void unregisterServer(const QString &libraryPath)
{
    KESTRUM_UNITY_ID::callRegistration(libraryPath, "DllUnregisterServer");
}

void freeUnusedLibraries()
{
    std::vector<KESTRUM_UNITY_ID::ServerLibraryPtr> unload;
    {
        auto &reg = KESTRUM_UNITY_ID::registry();
        const std::lock_guard lock(reg.mutex);
        for (auto it = reg.libraries.begin(); it != reg.libraries.end();) {
            const KESTRUM_UNITY_ID::ServerLibraryPtr &lib = it.value();
            if (lib->objects == 0 && lib->canUnloadNow() == AutomationOk) {
                // `lib` refers to the entry inside the table, so it must be copied into `unload`
                // before the erase destroys that entry. The copy also keeps the library's record
                // alive until it is unloaded below.
                unload.push_back(lib);
                it = reg.libraries.erase(it);
            } else {
                ++it;
            }
        }
    }
    KESTRUM_UNITY_ID::unloadLibraries(unload);
}

QStringList loadedLibraries()
{
    auto &reg = KESTRUM_UNITY_ID::registry();
    const std::lock_guard lock(reg.mutex);
    // The list includes idle libraries with a count of 0 that have not been unloaded yet, and its
    // order is not fixed, as the paths come from a hash table.
    return reg.libraries.keys();
}

} // namespace automation
