#pragma once

#include "AutomationError.h"
#include "AutomationObject.h"

#include <QString>
#include <QStringList>
#include <functional>

// Creating automation objects by ProgID, the running-object register, and the server
// libraries behind the ProgIDs. ProgIDs are matched without regard to case.
//
// An object of a ProgID comes from, in this order:
//  1. a factory registered in the running program (registerFactory): the stand-ins of
//     outside components and test doubles;
//  2. the server library that automation.ini in the Windows folder names for the ProgID
//     (AutomationServer.h). The library stays loaded while any object it made is alive and
//     is unloaded when the last object the program holds is released and the library's
//     DllCanUnloadNow agrees, or later by freeUnusedLibraries().
namespace automation {

using Factory = std::function<AutomationHandle()>;

// A new object of the ProgID. Raises AutomationError: "Invalid class string" when the
// ProgID is not known, "Class not registered" when its library cannot be loaded or is no
// server library, "ClassFactory cannot supply requested class" when the library or factory
// does not make the object, or the factory's own error.
AutomationHandle createOleObject(const QString &progId);

// The running object registered for the ProgID. Raises "Operation unavailable" when none
// is running, "Invalid class string" when the ProgID is not known at all.
AutomationHandle getActiveOleObject(const QString &progId);

// The running object of the ProgID when there is one, else a new one.
AutomationHandle createOrGetActiveObject(const QString &progId);

// Registers an object as the running object of a ProgID (replacing any earlier one); the
// register holds it until it is revoked.
void registerActiveObject(const QString &progId, const AutomationHandle &object);
void revokeActiveObject(const QString &progId);

void registerFactory(const QString &progId, Factory factory);
void unregisterFactory(const QString &progId);

// Registers a factory for its own lifetime and puts back the one it replaced.
class ScopedFactory
{
public:
    ScopedFactory(const QString &progId, Factory factory);
    ~ScopedFactory();
    ScopedFactory(const ScopedFactory &) = delete;
    ScopedFactory &operator=(const ScopedFactory &) = delete;

private:
    QString m_progId;
    Factory m_previous;
};

// The library path automation.ini holds for the ProgID (empty when none).
QString registeredLibrary(const QString &progId);

// Load the server library at the path and call its DllRegisterServer or
// DllUnregisterServer; raise AutomationError when it cannot be loaded or the call fails.
void registerServer(const QString &libraryPath);
void unregisterServer(const QString &libraryPath);

// Unloads every server library of which the program holds no object and whose
// DllCanUnloadNow agrees.
void freeUnusedLibraries();

// Canonical paths of the server libraries currently loaded for objects.
QStringList loadedLibraries();

} // namespace automation
