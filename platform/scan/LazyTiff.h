#pragma once

// libtiff's calls through the library loaded when the first TIFF file is written or read: it
// and its codecs (JPEG, WebP, JBIG, LERC, deflate) cost a start nothing. See LazyLibrary.h.

#include "LazyLibrary.h"
#include "Scanner.h"

#include <tiffio.h>

namespace lazytiff {

inline constexpr lazylib::Library kLibrary{"libtiff.so.6", "libtiff6", "write or read TIFF files"};

struct Api
{
    decltype(&::TIFFOpen) TIFFOpen = nullptr;
    decltype(&::TIFFClose) TIFFClose = nullptr;
    decltype(&::TIFFIsCODECConfigured) TIFFIsCODECConfigured = nullptr;
    decltype(&::TIFFSetField) TIFFSetField = nullptr;
    decltype(&::TIFFGetField) TIFFGetField = nullptr;
    decltype(&::TIFFDefaultStripSize) TIFFDefaultStripSize = nullptr;
    decltype(&::TIFFWriteScanline) TIFFWriteScanline = nullptr;
    decltype(&::TIFFWriteDirectory) TIFFWriteDirectory = nullptr;
    decltype(&::TIFFReadDirectory) TIFFReadDirectory = nullptr;
};

// The entry points of that library; throws scan::ScanError with a text for the user when it
// cannot be loaded.
inline Api load(const lazylib::Library &library)
{
    try {
        void *handle = lazylib::open(library);
        Api a;
        auto resolve = [&](auto &entry, const char *name) { lazylib::resolve(handle, library, entry, name); };
        resolve(a.TIFFOpen, "TIFFOpen");
        resolve(a.TIFFClose, "TIFFClose");
        resolve(a.TIFFIsCODECConfigured, "TIFFIsCODECConfigured");
        resolve(a.TIFFSetField, "TIFFSetField");
        resolve(a.TIFFGetField, "TIFFGetField");
        resolve(a.TIFFDefaultStripSize, "TIFFDefaultStripSize");
        resolve(a.TIFFWriteScanline, "TIFFWriteScanline");
        resolve(a.TIFFWriteDirectory, "TIFFWriteDirectory");
        resolve(a.TIFFReadDirectory, "TIFFReadDirectory");
        return a;
    } catch (const lazylib::Missing &e) {
        throw scan::ScanError(e.what());
    }
}

// Loaded once; a failed load is tried again by the next call.
inline const Api &api()
{
    static const Api loaded = load(kLibrary);
    return loaded;
}

} // namespace lazytiff
