#pragma once

// Shared libraries that only some of the program's work needs (writing workbooks, scanning,
// TIFF files, password hashes, the Firebird client), loaded at their first use instead of at
// every start: linked directly, each is mapped and relocated by the dynamic loader, with the
// libraries it needs in turn, at every start of every program. Each such library has one
// header of ours beside the code that uses it, holding a table of the functions used, filled
// through open() and resolve(); the declarations still come from the library's own -dev
// headers, so the types are the ones the library was built with.
//
// The library is opened by its exact soname, as the runtime package installs it. Opening a
// library that is already loaded (by Qt's Firebird driver, say) answers the same copy, so
// handles made by one are good for the other.

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace lazylib {

struct Library
{
    const char *soname;  // "libxlsxwriter.so.4"
    const char *package; // the Debian package that installs it: "libxlsxwriter4"
    const char *purpose; // what cannot be done without it, completing "... cannot ": "write workbooks"
    // RTLD_LOCAL, or RTLD_GLOBAL for a library whose own plug-ins find it by its symbols
    int scope = RTLD_LOCAL;
};

// The library or one of its functions is missing; what() is a text for the user.
class Missing : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

inline std::string missingText(const Library &library, const std::string &what)
{
    return std::string("The program cannot ") + library.purpose + " on this computer: " + what
           + ". Please ask your administrator to install the package " + library.package + ".";
}

// The library's handle; loads it on the first call. Throws Missing when it cannot be loaded.
inline void *open(const Library &library)
{
    if (void *handle = dlopen(library.soname, RTLD_NOW | library.scope))
        return handle;
    const char *cause = dlerror();
    throw Missing(missingText(library, std::string("the library ") + library.soname + " could not be loaded ("
                                           + (cause ? cause : "not found") + ")"));
}

// Sets entry to the library's function name; throws Missing when the library lacks it.
template <class Function>
void resolve(void *handle, const Library &library, Function &entry, const char *name)
{
    entry = reinterpret_cast<Function>(dlsym(handle, name));
    if (!entry)
        throw Missing(missingText(library, std::string("the library ") + library.soname + " lacks " + name));
}

// The library's table of entry points: fill(api, resolve) names each entry, resolve(entry, name)
// setting it; a library or entry that is missing goes to onMissing, which throws the area's own
// error with the Missing's text for the user (the Missing itself goes on when none is given).
template <class Api, class Fill, class OnMissing>
Api load(const Library &library, Fill fill, OnMissing onMissing)
{
    try {
        void *handle = open(library);
        Api api;
        fill(api, [&](auto &entry, const char *name) { resolve(handle, library, entry, name); });
        return api;
    } catch (const Missing &e) {
        onMissing(e);
        throw;
    }
}

template <class Api, class Fill>
Api load(const Library &library, Fill fill)
{
    return load<Api>(library, fill, [](const Missing &) {});
}

// Whether a library of that soname is mapped into this process now (loads nothing).
inline bool isLoaded(const char *soname)
{
    void *handle = dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

} // namespace lazylib
