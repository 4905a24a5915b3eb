#pragma once

#include "AutomationObject.h"

#include <QString>
#include <span>

// The entry points of an automation server library (a shared library of ours that
// provides objects by ProgID), and the helper that implements them from a table.
//
// Every server library exports these four functions with C linkage. The program and its
// libraries are built by the same compiler, so C++ objects cross the boundary:
//
// - DllGetClassObject(progId, &object) creates a new object of the ProgID (UTF-8,
//   matched without regard to case) with `new` and stores it in *object. The caller owns
//   it and destroys it with `delete` (the destructor is virtual, so it runs the library's
//   code) while the library is still loaded. Returns AutomationOk, or
//   AutomationClassNotAvailable (with *object null) when the library has no such ProgID,
//   or AutomationFailed when creating the object failed.
// - DllCanUnloadNow() returns AutomationOk when no object created by the library's code
//   is alive (the library may be unloaded), AutomationFalse otherwise.
// - DllRegisterServer() writes each ProgID of the library with the library's own path
//   into automation.ini in the Windows folder; DllUnregisterServer() removes the sections
//   that name this library. Both return AutomationOk or AutomationFailed.
//
// None of them lets an exception out. A library implements all four in one line:
//
//     KESTRUM_AUTOMATION_SERVER(automation::serverClass<TkoAbsence>("Vasselin.koAbsence"),
//                               automation::serverClass<TkoService>("Vasselin.koService"))
//
// and is built with kestrum_automation_server() (platform/automation/CMakeLists.txt),
// which keeps the library's copies of the platform code private to it.

enum AutomationStatus : int {
    AutomationOk = 0,
    AutomationFalse = 1,
    AutomationClassNotAvailable = -1,
    AutomationFailed = -2,
};

#define KESTRUM_AUTOMATION_EXPORT extern "C" __attribute__((visibility("default")))

KESTRUM_AUTOMATION_EXPORT int DllGetClassObject(const char *progId, AutomationObject **object);
KESTRUM_AUTOMATION_EXPORT int DllCanUnloadNow();
KESTRUM_AUTOMATION_EXPORT int DllRegisterServer();
KESTRUM_AUTOMATION_EXPORT int DllUnregisterServer();

namespace automation {

using DllGetClassObjectFunction = decltype(&::DllGetClassObject);
using DllCanUnloadNowFunction = decltype(&::DllCanUnloadNow);
using DllRegisterServerFunction = decltype(&::DllRegisterServer);
using DllUnregisterServerFunction = decltype(&::DllUnregisterServer);

// One class of a server library: its ProgID and how to make a new object of it.
struct ServerClass
{
    const char *progId;
    AutomationObject *(*create)();
};

template<class T>
constexpr ServerClass serverClass(const char *progId)
{
    return ServerClass{progId, []() -> AutomationObject * { return new T; }};
}

// The implementations behind KESTRUM_AUTOMATION_SERVER.
int serverGetClassObject(std::span<const ServerClass> classes, const char *progId,
                         AutomationObject **object);
int serverCanUnloadNow();
int serverRegister(std::span<const ServerClass> classes);
int serverUnregister(std::span<const ServerClass> classes);

// The path of the library (or program) this code is linked into.
QString serverModulePath();

// The register of server libraries: "automation.ini" in the Windows folder, one section
// per ProgID whose key "Library" holds the library's absolute path:
//     [Vasselin.koAbsence]
//     Library=/opt/kestrum/lib/libVasselin.so
QString automationIniName();
QString libraryKey();

} // namespace automation

#define KESTRUM_AUTOMATION_SERVER(...)                                                           \
    namespace {                                                                                  \
    const automation::ServerClass kestrumAutomationServerClasses[] = {__VA_ARGS__};              \
    }                                                                                            \
    KESTRUM_AUTOMATION_EXPORT int DllGetClassObject(const char *progId, AutomationObject **object) \
    {                                                                                            \
        return automation::serverGetClassObject(kestrumAutomationServerClasses, progId, object); \
    }                                                                                            \
    KESTRUM_AUTOMATION_EXPORT int DllCanUnloadNow()                                              \
    {                                                                                            \
        return automation::serverCanUnloadNow();                                                 \
    }                                                                                            \
    KESTRUM_AUTOMATION_EXPORT int DllRegisterServer()                                            \
    {                                                                                            \
        return automation::serverRegister(kestrumAutomationServerClasses);                       \
    }                                                                                            \
    KESTRUM_AUTOMATION_EXPORT int DllUnregisterServer()                                          \
    {                                                                                            \
        return automation::serverUnregister(kestrumAutomationServerClasses);                     \
    }
