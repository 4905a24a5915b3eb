#pragma once

// minizip's calls (reading workbooks, filling copies of templates) through the library loaded
// when the first workbook is opened. See LazyLibrary.h.

#include "LazyLibrary.h"
#include "Workbook.h"

#include <unzip.h>
#include <zip.h>

namespace lazyminizip {

inline constexpr lazylib::Library kLibrary{"libminizip.so.1", "libminizip1", "read or fill workbooks"};

struct Api
{
    decltype(&::unzOpen) unzOpen = nullptr;
    decltype(&::unzClose) unzClose = nullptr;
    decltype(&::unzGoToFirstFile) unzGoToFirstFile = nullptr;
    decltype(&::unzGoToNextFile) unzGoToNextFile = nullptr;
    decltype(&::unzGetCurrentFileInfo) unzGetCurrentFileInfo = nullptr;
    decltype(&::unzLocateFile) unzLocateFile = nullptr;
    decltype(&::unzOpenCurrentFile) unzOpenCurrentFile = nullptr;
    decltype(&::unzReadCurrentFile) unzReadCurrentFile = nullptr;
    decltype(&::unzCloseCurrentFile) unzCloseCurrentFile = nullptr;
    decltype(&::zipOpen64) zipOpen64 = nullptr;
    decltype(&::zipOpenNewFileInZip64) zipOpenNewFileInZip64 = nullptr;
    decltype(&::zipWriteInFileInZip) zipWriteInFileInZip = nullptr;
    decltype(&::zipCloseFileInZip) zipCloseFileInZip = nullptr;
    decltype(&::zipClose) zipClose = nullptr;
};

// The entry points of that library; throws office::OfficeError with a text for the user when
// it cannot be loaded.
inline Api load(const lazylib::Library &library)
{
    try {
        void *handle = lazylib::open(library);
        Api a;
        auto resolve = [&](auto &entry, const char *name) { lazylib::resolve(handle, library, entry, name); };
        resolve(a.unzOpen, "unzOpen");
        resolve(a.unzClose, "unzClose");
        resolve(a.unzGoToFirstFile, "unzGoToFirstFile");
        resolve(a.unzGoToNextFile, "unzGoToNextFile");
        resolve(a.unzGetCurrentFileInfo, "unzGetCurrentFileInfo");
        resolve(a.unzLocateFile, "unzLocateFile");
        resolve(a.unzOpenCurrentFile, "unzOpenCurrentFile");
        resolve(a.unzReadCurrentFile, "unzReadCurrentFile");
        resolve(a.unzCloseCurrentFile, "unzCloseCurrentFile");
        resolve(a.zipOpen64, "zipOpen64");
        resolve(a.zipOpenNewFileInZip64, "zipOpenNewFileInZip64");
        resolve(a.zipWriteInFileInZip, "zipWriteInFileInZip");
        resolve(a.zipCloseFileInZip, "zipCloseFileInZip");
        resolve(a.zipClose, "zipClose");
        return a;
    } catch (const lazylib::Missing &e) {
        throw office::OfficeError(QString::fromStdString(e.what()));
    }
}

// Loaded once; a failed load is tried again by the next call.
inline const Api &api()
{
    static const Api loaded = load(kLibrary);
    return loaded;
}

} // namespace lazyminizip
