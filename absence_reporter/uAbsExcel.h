#pragma once

#include "uExcelExport.h"

#include <QString>

// The reporter's grid export: every visible column of a table into the active sheet of a
// workbook, numbers formatted "0.00" and other texts "@", with the target remembered per
// exporting form in Larvesh.ini.
namespace absrep {

// "0.00" when the text reads as a number, otherwise "@"; digits after a leading zero (a staff
// number such as "001") are text.
QString ReporterCellFormat(const QString &text);

// Writes the grid onto the sheet: grid row r to sheet row r + startRow (row 0, the header,
// only with options.header), skipped columns closing up from the start column; each cell
// formatted by ReporterCellFormat, its text set as the formula, bold cells bold.
void WriteReporterGrid(const AutomationHandle &sheet, const ExcelExportGrid &grid, const ExcelExportOptions &options,
                       const ExcelExportProgress &progress = {});

// Larvesh.ini [<form>] FileName, Header, Row, Col (Col: position in ExcelStartColumns).
struct ExcelSettings
{
    QString fileName;
    bool header = false;
    int row = 0;
    int col = 0;
};
ExcelSettings ReadExcelSettings(const QString &larveshIni, const QString &formName);
void WriteExcelSettings(const QString &larveshIni, const QString &formName, const ExcelSettings &settings);

// The whole export without a dialog: opens or creates the workbook, writes, saves and
// shows it (FinishExcelExport). Raises AutomationError.
void ExportReporterGrid(const ExcelExportGrid &grid, const QString &fileName, const ExcelExportOptions &options,
                        const ExcelExportProgress &progress = {});

} // namespace absrep
