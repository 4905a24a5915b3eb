/*
 * Binds the libxlsxwriter functions that write workbooks to pointers filled at run time, so the
 * program starts without the library. The first call of api() runs load(), which has lazylib
 * resolve each exported name into the matching field of Api. A loader failure reaches the caller
 * as office::OfficeError. Later calls return the same filled table, so code that calls the library
 * goes through api() and keeps no table of its own.
 */
#pragma once

// libxlsxwriter's calls through the library loaded when the first workbook is written: it and
// what it needs (minizip, libcrypto) cost a start nothing. See LazyLibrary.h.

#include "LazyLibrary.h"
#include "Workbook.h"

#include <xlsxwriter.h>

namespace lazyxlsx {

inline constexpr lazylib::Library kLibrary{"libxlsxwriter.so.4", "libxlsxwriter4", "write workbooks"};

// The field types come from the library's header through decltype, so a wrong argument is still a
// compile error, while naming a function there creates no link dependency. A new function needs a
// field here and a resolve line in load(); without the latter its pointer stays null.
struct Api
{
    decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::worksheet_activate) worksheet_activate = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::worksheet_write_blank) worksheet_write_blank = nullptr;
    decltype(&::worksheet_write_boolean) worksheet_write_boolean = nullptr;
    decltype(&::worksheet_write_formula_num) worksheet_write_formula_num = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::format_set_bold) format_set_bold = nullptr;
    decltype(&::format_set_italic) format_set_italic = nullptr;
    decltype(&::format_set_underline) format_set_underline = nullptr;
    decltype(&::format_set_font_size) format_set_font_size = nullptr;
    decltype(&::format_set_font_name) format_set_font_name = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
};

// The entry points of that library; throws office::OfficeError with a text for the user when
// it cannot be loaded.
inline Api load(const lazylib::Library &library)
{
    // The first lambda pairs fields with exported names; the second turns the loader's Missing
    // into the error type the office code handles.
    return lazylib::load<Api>(
        library,
        [](Api &fns, auto resolve) {
            resolve(fns.workbook_new_opt, "workbook_new_opt");
            resolve(fns.workbook_add_worksheet, "workbook_add_worksheet");
            resolve(fns.workbook_add_format, "workbook_add_format");
            resolve(fns.workbook_close, "workbook_close");
            resolve(fns.worksheet_activate, "worksheet_activate");
            resolve(fns.worksheet_set_column, "worksheet_set_column");
            resolve(fns.worksheet_write_blank, "worksheet_write_blank");
            resolve(fns.worksheet_write_boolean, "worksheet_write_boolean");
            resolve(fns.worksheet_write_formula_num, "worksheet_write_formula_num");
            resolve(fns.worksheet_write_number, "worksheet_write_number");
            resolve(fns.worksheet_write_string, "worksheet_write_string");
            resolve(fns.format_set_bold, "format_set_bold");
            resolve(fns.format_set_italic, "format_set_italic");
            resolve(fns.format_set_underline, "format_set_underline");
            resolve(fns.format_set_font_size, "format_set_font_size");
            resolve(fns.format_set_font_name, "format_set_font_name");
            resolve(fns.format_set_num_format, "format_set_num_format");
            resolve(fns.lxw_strerror, "lxw_strerror");
        },
        [](const lazylib::Missing &e) { throw office::OfficeError(QString::fromStdString(e.what())); });
}

// Loaded once; a failed load is tried again by the next call.
inline const Api &api()
{
    // A function-local static is initialised once even when several threads arrive together. If
    // load() throws, it counts as not initialised, which is what makes the next call try again.
    static const Api loaded = load(kLibrary);
    return loaded;
}

} // namespace lazyxlsx
