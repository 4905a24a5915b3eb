#pragma once

// SANE's calls through the library loaded at the first scan: it and what it needs (libusb,
// libxml2 and the backends' own) cost a start nothing. See LazyLibrary.h.

#include "LazyLibrary.h"
#include "Scanner.h"

#include <sane/sane.h>

namespace lazysane {

// Global, as a linked library would be: SANE's backends are plug-ins that SANE loads and
// unloads again at sane_exit, and in the global scope they stay as they did when SANE was
// linked (unloaded, a backend leaves blocks behind that only its own data pointed to).

inline constexpr lazylib::Library kLibrary{"libsane.so.1", "libsane1", "scan", RTLD_GLOBAL};

struct Api
{
    decltype(&::sane_init) sane_init = nullptr;
    decltype(&::sane_exit) sane_exit = nullptr;
    decltype(&::sane_get_devices) sane_get_devices = nullptr;
    decltype(&::sane_open) sane_open = nullptr;
    decltype(&::sane_close) sane_close = nullptr;
    decltype(&::sane_start) sane_start = nullptr;
    decltype(&::sane_get_parameters) sane_get_parameters = nullptr;
    decltype(&::sane_read) sane_read = nullptr;
    decltype(&::sane_cancel) sane_cancel = nullptr;
    decltype(&::sane_strstatus) sane_strstatus = nullptr;
};

// The entry points of that library; throws scan::ScanError with a text for the user when it
// cannot be loaded.
inline Api load(const lazylib::Library &library)
{
    return lazylib::load<Api>(
        library,
        [](Api &fns, auto resolve) {
            resolve(fns.sane_init, "sane_init");
            resolve(fns.sane_exit, "sane_exit");
            resolve(fns.sane_get_devices, "sane_get_devices");
            resolve(fns.sane_open, "sane_open");
            resolve(fns.sane_close, "sane_close");
            resolve(fns.sane_start, "sane_start");
            resolve(fns.sane_get_parameters, "sane_get_parameters");
            resolve(fns.sane_read, "sane_read");
            resolve(fns.sane_cancel, "sane_cancel");
            resolve(fns.sane_strstatus, "sane_strstatus");
        },
        [](const lazylib::Missing &e) { throw scan::ScanError(e.what()); });
}

// Loaded once; a failed load is tried again by the next call.
inline const Api &api()
{
    static const Api loaded = load(kLibrary);
    return loaded;
}

} // namespace lazysane
