#pragma once

#include "AutomationObject.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Writing a grid or a report list into a workbook through the spreadsheet automation object
// ("Excel.Application"), cell by cell: each cell gets the text format "@" and then its text,
// so that numbers and dates arrive as they were shown.

// The start-column choices: "A" to "Z", then "AA" to "ZZ" (702 letters).
QStringList ExcelStartColumns();

// A column grid as the export reads it. Row 0 is the grid's title row.
struct ExcelExportGrid
{
    struct Cell
    {
        QString text;
        bool bold = false;    // the cell's font style is exactly bold
        bool covered = false; // inside a merged area without being its top-left cell
    };
    int rowCount = 0;
    int columnCount = 0;
    // Hidden columns and columns of width 0 are left out and close up.
    QList<bool> columnSkipped;
    std::function<Cell(int row, int column)> cell;
};

// A report-style list: column captions, and per item its caption and sub-items.
struct ExcelExportList
{
    QStringList columnCaptions;
    QList<QStringList> items; // caption first, then the sub-items it has
};

struct ExcelExportOptions
{
    int startRow = 1;    // R, 1-based
    int startColumn = 1; // C, 1-based
    bool header = false; // "Show Header"
    int firstRow = 1;    // first data row without a header (1 = the first)
};

// The two progress bars of the export: rows and, per row, columns. pump runs once a row.
struct ExcelExportProgress
{
    std::function<void(int maximum, int position)> rowsStart;
    std::function<void()> rowStep;
    std::function<void(int maximum)> columnsStart;
    std::function<void()> columnsReset;
    std::function<void()> columnStep;
    std::function<void()> pump;
};

// Attaches to a running "Excel.Application" or starts one (made visible), closes its open
// workbooks, opens the file when it exists or else adds a workbook saved under that name at
// once, and answers the application and the active sheet (addressed by its name through
// the workbook's worksheets). Raises AutomationError (std::runtime_error).
struct ExcelExportTarget
{
    AutomationHandle application;
    AutomationHandle workbook;
    AutomationHandle sheet;
};
ExcelExportTarget OpenExcelExportTarget(const QString &fileName);

// The list export and the grid export onto a sheet.
void ExportListToSheet(const AutomationHandle &sheet, const ExcelExportList &list, const ExcelExportOptions &options,
                       const ExcelExportProgress &progress = {});
void ExportGridToSheet(const AutomationHandle &sheet, const ExcelExportGrid &grid, const ExcelExportOptions &options,
                       const ExcelExportProgress &progress = {});

// Writes a grid, its title row first, from cell A1 of a new workbook saved under fileName
// (an existing file is replaced), through a spreadsheet object of its own so that the
// workbooks of a running one stay as they are. Raises AutomationError.
void SaveGridAsWorkbook(const ExcelExportGrid &grid, const QString &fileName);

// Saves the workbook and shows it (the application's Visible): the written cells are in the
// file, and the desktop's spreadsheet program opens it.
void FinishExcelExport(const ExcelExportTarget &target);
