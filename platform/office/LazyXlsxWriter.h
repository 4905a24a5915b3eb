#pragma once

// libxlsxwriter's calls through the library loaded when the first workbook is written: it and
// what it needs (minizip, libcrypto) cost a start nothing. See LazyLibrary.h.

#include "LazyLibrary.h"
#include "Workbook.h"

#include <xlsxwriter.h>

namespace lazyxlsx {

inline constexpr lazylib::Library kLibrary{"libxlsxwriter.so.4", "libxlsxwriter4", "write workbooks"};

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
    try {
        void *handle = lazylib::open(library);
        Api a;
        auto resolve = [&](auto &entry, const char *name) { lazylib::resolve(handle, library, entry, name); };
        resolve(a.workbook_new_opt, "workbook_new_opt");
        resolve(a.workbook_add_worksheet, "workbook_add_worksheet");
        resolve(a.workbook_add_format, "workbook_add_format");
        resolve(a.workbook_close, "workbook_close");
        resolve(a.worksheet_activate, "worksheet_activate");
        resolve(a.worksheet_set_column, "worksheet_set_column");
        resolve(a.worksheet_write_blank, "worksheet_write_blank");
        resolve(a.worksheet_write_boolean, "worksheet_write_boolean");
        resolve(a.worksheet_write_formula_num, "worksheet_write_formula_num");
        resolve(a.worksheet_write_number, "worksheet_write_number");
        resolve(a.worksheet_write_string, "worksheet_write_string");
        resolve(a.format_set_bold, "format_set_bold");
        resolve(a.format_set_italic, "format_set_italic");
        resolve(a.format_set_underline, "format_set_underline");
        resolve(a.format_set_font_size, "format_set_font_size");
        resolve(a.format_set_font_name, "format_set_font_name");
        resolve(a.format_set_num_format, "format_set_num_format");
        resolve(a.lxw_strerror, "lxw_strerror");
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

} // namespace lazyxlsx
