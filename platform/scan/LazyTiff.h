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
    return lazylib::load<Api>(
        library,
        [](Api &fns, auto resolve) {
            resolve(fns.TIFFOpen, "TIFFOpen");
            resolve(fns.TIFFClose, "TIFFClose");
            resolve(fns.TIFFIsCODECConfigured, "TIFFIsCODECConfigured");
            resolve(fns.TIFFSetField, "TIFFSetField");
            resolve(fns.TIFFGetField, "TIFFGetField");
            resolve(fns.TIFFDefaultStripSize, "TIFFDefaultStripSize");
            resolve(fns.TIFFWriteScanline, "TIFFWriteScanline");
            resolve(fns.TIFFWriteDirectory, "TIFFWriteDirectory");
            resolve(fns.TIFFReadDirectory, "TIFFReadDirectory");
        },
        [](const lazylib::Missing &e) { throw scan::ScanError(e.what()); });
}

// Loaded once; a failed load is tried again by the next call.
inline const Api &api()
{
    static const Api loaded = load(kLibrary);
    return loaded;
}

} // namespace lazytiff
