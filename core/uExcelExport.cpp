/*
 * Drives a spreadsheet through automation to fill a sheet, cell by cell, from a list or a grid. An
 * export into a chosen file runs OpenExcelExportTarget, then ExportListToSheet or
 * ExportGridToSheet on the sheet it returns, then FinishExcelExport, which saves.
 * SaveGridAsWorkbook does a whole run by itself, in an instance that it starts and quits. Objects
 * handed back by the spreadsheet pass through object(), so a missing one ends the run as an
 * AutomationError. The exporters keep no state between calls, and progress callbacks may be left
 * empty.
 */
#include "uExcelExport.h"

#include "Automation.h"
#include "UnityId.h"

#include <QFileInfo>

namespace { namespace KESTRUM_UNITY_ID {

const QString kExcel = QStringLiteral("Excel.Application");

// Raises when the value holds no object, so the callers use the handle without testing it; what
// names the missing object in the message.
AutomationHandle object(const QVariant &value, const char *what)
{
    AutomationHandle object = automation::toObject(value);
    if (!object)
        throw AutomationError(QStringLiteral("The spreadsheet gave no %1").arg(QLatin1String(what)));
    return object;
}

void call(const std::function<void()> &f)
{
    if (f)
        f();
}

AutomationHandle sheetCell(const AutomationHandle &sheet, int row, int column)
{
    return object(sheet->call(QStringLiteral("Cells"), {row, column}), "cell");
}

// Format "@" first, so that the text stays text, then the text.
void writeTextCell(const AutomationHandle &cell, const QString *text)
{
    cell->setProperty(QStringLiteral("NumberFormat"), QStringLiteral("@"));
    if (text)
        cell->setProperty(QStringLiteral("Formula"), *text);
}

} } // namespace KESTRUM_UNITY_ID

QStringList ExcelStartColumns()
{
    QStringList letters;
    // 702 is 26 single letters plus 26 * 26 pairs. From index 26 on, index / 26 - 1 picks the
    // first letter and index % 26 the second: 27 gives 0 and 1, "AB", and 701 gives 25 and 25,
    // "ZZ".
    for (int index = 0; index < 702; ++index) {
        if (index <= 25)
            letters << QString(QChar(u'A' + index));
        else
            letters << QString(QChar(u'A' + index / 26 - 1)) + QChar(u'A' + index % 26);
    }
    return letters;
}

ExcelExportTarget OpenExcelExportTarget(const QString &fileName)
{
    // Tested before any automation call, so an empty name leaves a running spreadsheet and its
    // workbooks untouched.
    if (fileName.trimmed().isEmpty())
        throw AutomationError(QStringLiteral("No workbook file was given."));
    ExcelExportTarget target;
    try {
        target.application = automation::getActiveOleObject(KESTRUM_UNITY_ID::kExcel);
    } catch (const AutomationError &) {
        // No running instance: the normal way to start one.
        target.application = automation::createOleObject(KESTRUM_UNITY_ID::kExcel);
        // The object reports itself visible as soon as it is set: nothing to wait for.
        target.application->setProperty(QStringLiteral("Visible"), true);
    }
    AutomationHandle books = KESTRUM_UNITY_ID::object(target.application->property(QStringLiteral("Workbooks")), "workbooks");
    books->call(QStringLiteral("Close"));
    if (QFileInfo::exists(fileName)) {
        target.workbook = KESTRUM_UNITY_ID::object(books->call(QStringLiteral("Open"), {fileName}), "workbook");
    } else {
        target.workbook = KESTRUM_UNITY_ID::object(books->call(QStringLiteral("Add")), "workbook");
        // Gives the new workbook its file, which the plain Save in FinishExcelExport relies on.
        target.workbook->call(QStringLiteral("SaveAs"), {fileName});
    }
    AutomationHandle active = KESTRUM_UNITY_ID::object(target.application->property(QStringLiteral("ActiveWorkbook")), "workbook");
    const QString sheetName
        = KESTRUM_UNITY_ID::object(active->property(QStringLiteral("ActiveSheet")), "sheet")->property(QStringLiteral("Name")).toString();
    target.sheet = KESTRUM_UNITY_ID::object(active->call(QStringLiteral("Worksheets"), {sheetName}), "sheet");
    return target;
}

void ExportListToSheet(const AutomationHandle &sheet, const ExcelExportList &list, const ExcelExportOptions &options,
                       const ExcelExportProgress &progress)
{
    int row = options.startRow;
    const int column = options.startColumn;
    int firstItem = 0;
    if (options.header) {
        for (int i = 0; i < list.columnCaptions.size(); ++i)
            KESTRUM_UNITY_ID::sheetCell(sheet, row, column + i)->setProperty(QStringLiteral("Value"), list.columnCaptions.at(i));
        ++row;
    } else {
        // firstRow counts from 1 and items from 0, so firstRow 3 starts at item 2; max() turns 0
        // or less into the first item.
        firstItem = std::max(options.firstRow - 1, 0);
    }
    // The maximum counts the skipped items too: the bar starts at firstItem, and one rowStep
    // follows for each remaining item.
    if (progress.rowsStart)
        progress.rowsStart(int(list.items.size()), firstItem);
    if (progress.columnsStart)
        progress.columnsStart(int(list.columnCaptions.size()));
    for (int item = firstItem; item < list.items.size(); ++item) {
        KESTRUM_UNITY_ID::call(progress.rowStep);
        KESTRUM_UNITY_ID::call(progress.pump);
        KESTRUM_UNITY_ID::call(progress.columnsReset);
        const QStringList &texts = list.items.at(item);
        // The captions set the width: texts beyond the last caption are not written.
        for (int i = 0; i < list.columnCaptions.size(); ++i) {
            KESTRUM_UNITY_ID::call(progress.columnStep);
            // Sub-item i - 1 when the item has it; otherwise the cell only gets its format.
            KESTRUM_UNITY_ID::writeTextCell(KESTRUM_UNITY_ID::sheetCell(sheet, row + item, column + i),
                                            i < texts.size() ? &texts.at(i) : nullptr);
        }
    }
}

void ExportGridToSheet(const AutomationHandle &sheet, const ExcelExportGrid &grid, const ExcelExportOptions &options,
                       const ExcelExportProgress &progress)
{
    const int row = options.startRow;
    const int column = options.startColumn;
    // With a header the export starts at the title row, whatever firstRow says.
    const int firstRow = options.header ? 0 : std::max(options.firstRow - 1, 0);
    if (progress.rowsStart)
        progress.rowsStart(grid.rowCount, firstRow);
    if (progress.columnsStart)
        progress.columnsStart(grid.columnCount);
    for (int r = firstRow; r < grid.rowCount; ++r) {
        KESTRUM_UNITY_ID::call(progress.rowStep);
        KESTRUM_UNITY_ID::call(progress.columnsReset);
        KESTRUM_UNITY_ID::call(progress.pump);
        int skipped = 0;
        for (int i = 0; i < grid.columnCount; ++i) {
            // value() gives false past the end of the list, so an empty columnSkipped leaves no
            // column out.
            if (grid.columnSkipped.value(i)) {
                ++skipped;
                continue;
            }
            const ExcelExportGrid::Cell cell = grid.cell(r, i);
            // Covered and empty cells get neither the text format nor a columnStep, so the column
            // bar can end a row below its maximum.
            if (cell.covered || cell.text.isEmpty())
                continue;
            KESTRUM_UNITY_ID::call(progress.columnStep);
            // Closes the gap of the skipped columns: with startColumn 1 and grid column 1 skipped,
            // grid column 2 goes to 1 + 2 - 1 = 2, right beside grid column 0.
            const AutomationHandle target = KESTRUM_UNITY_ID::sheetCell(sheet, row + r, column + i - skipped);
            KESTRUM_UNITY_ID::writeTextCell(target, &cell.text);
            if (cell.bold)
                KESTRUM_UNITY_ID::object(target->property(QStringLiteral("Font")), "font")->setProperty(QStringLiteral("Bold"), true);
        }
    }
}

void SaveGridAsWorkbook(const ExcelExportGrid &grid, const QString &fileName)
{
    if (fileName.trimmed().isEmpty())
        throw AutomationError(QStringLiteral("No workbook file was given."));
    const AutomationHandle application = automation::createOleObject(KESTRUM_UNITY_ID::kExcel);
    AutomationHandle books = KESTRUM_UNITY_ID::object(application->property(QStringLiteral("Workbooks")), "workbooks");
    const AutomationHandle book = KESTRUM_UNITY_ID::object(books->call(QStringLiteral("Add")), "workbook");
    const AutomationHandle sheet = KESTRUM_UNITY_ID::object(book->property(QStringLiteral("ActiveSheet")), "sheet");
    ExcelExportOptions options;
    // Makes the export begin at the title row; the default start row and column of 1 give cell A1.
    options.header = true;
    ExportGridToSheet(sheet, grid, options);
    book->call(QStringLiteral("SaveAs"), {fileName});
    // Has to follow SaveAs, because until then the written cells exist only in this instance.
    application->call(QStringLiteral("Quit"));
}

void FinishExcelExport(const ExcelExportTarget &target)
{
    // Needs no name, since OpenExcelExportTarget has either opened the workbook from its file or
    // saved it there.
    target.workbook->call(QStringLiteral("Save"));
    target.application->setProperty(QStringLiteral("Visible"), true);
}
