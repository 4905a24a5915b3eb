#pragma once

#include "AutomationObject.h"

#include <QString>
#include <functional>

// The spreadsheet automation object "Excel.Application" over Office Open XML files.
//
// It keeps the object model the callers use, late bound by name as automation objects are
// (see platform/office/README.md for every member):
//   Application: Workbooks, ActiveWorkbook, ActiveSheet, Worksheets, Sheets, Cells, Range,
//                Visible, DisplayAlerts, ScreenUpdating, Quit
//   Workbooks:   Count, Item, Add, Open, Close
//   Workbook:    Name, FullName, Path, Saved, Worksheets, Sheets, ActiveSheet, Activate,
//                Save, SaveAs, Close
//   Worksheets:  Count, Item, Add
//   Worksheet:   Name, Index, Cells, Range, UsedRange, Activate
//   Range:       Value, Value2, Formula, Text, NumberFormat, Font, ColumnWidth, Row, Column,
//                Count, Address, Cells, ClearContents, Clear
//   Font:        Bold, Italic, Underline, Size, Name
//
// Workbooks live in memory; Open reads a file, Save and SaveAs write one (libxlsxwriter,
// whatever the file name's extension). There is no window: setting Visible to true opens
// every saved workbook with the desktop's default program.
namespace office {

// Registers the factory of "Excel.Application" with platform/automation.
void RegisterExcelApplication();
// A new application object (what the factory makes).
AutomationHandle NewExcelApplication();

// How Visible shows a saved workbook (default: QDesktopServices); tests record instead.
using DocumentOpener = std::function<bool(const QString &path)>;
void SetDocumentOpener(DocumentOpener opener);

} // namespace office
