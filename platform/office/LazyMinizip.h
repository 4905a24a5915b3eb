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
    return lazylib::load<Api>(
        library,
        [](Api &fns, auto resolve) {
            resolve(fns.unzOpen, "unzOpen");
            resolve(fns.unzClose, "unzClose");
            resolve(fns.unzGoToFirstFile, "unzGoToFirstFile");
            resolve(fns.unzGoToNextFile, "unzGoToNextFile");
            resolve(fns.unzGetCurrentFileInfo, "unzGetCurrentFileInfo");
            resolve(fns.unzLocateFile, "unzLocateFile");
            resolve(fns.unzOpenCurrentFile, "unzOpenCurrentFile");
            resolve(fns.unzReadCurrentFile, "unzReadCurrentFile");
            resolve(fns.unzCloseCurrentFile, "unzCloseCurrentFile");
            resolve(fns.zipOpen64, "zipOpen64");
            resolve(fns.zipOpenNewFileInZip64, "zipOpenNewFileInZip64");
            resolve(fns.zipWriteInFileInZip, "zipWriteInFileInZip");
            resolve(fns.zipCloseFileInZip, "zipCloseFileInZip");
            resolve(fns.zipClose, "zipClose");
        },
        [](const lazylib::Missing &e) { throw office::OfficeError(QString::fromStdString(e.what())); });
}

// Loaded once; a failed load is tried again by the next call.
inline const Api &api()
{
    static const Api loaded = load(kLibrary);
    return loaded;
}

} // namespace lazyminizip
