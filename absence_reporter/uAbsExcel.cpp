/*
 * Writes a grid into a worksheet through automation, and keeps the choices of an export per form
 * in an ini file. ExportReporterGrid drives the export: it opens the target, passes the sheet to
 * WriteReporterGrid and then finishes the target. The writer asks ReporterCellFormat for the
 * number format of each cell it fills. The settings functions stand apart from this path, so a
 * caller must turn stored settings into export options itself.
 */
#include "uAbsExcel.h"

#include "Automation.h"
#include "IniFile.h"
#include "UnityId.h"

#include <QRegularExpression>

namespace absrep {

namespace { namespace KESTRUM_UNITY_ID {

// Calling an empty std::function throws, so this check is what makes each progress callback
// optional.
void call(const std::function<void()> &f)
{
    if (f)
        f();
}

// Turns a value without an object into an AutomationError naming what was asked for, so callers
// can use the handle without testing it.
AutomationHandle object(const QVariant &value, const char *what)
{
    AutomationHandle o = automation::toObject(value);
    if (!o)
        throw AutomationError(QStringLiteral("The spreadsheet gave no %1").arg(QLatin1String(what)));
    return o;
}

} } // namespace KESTRUM_UNITY_ID

// "12.5" gives "0.00" and "001" gives "@"; "0.5" stays a number because a point, not a digit,
// follows its zero.
QString ReporterCellFormat(const QString &text)
{
    const QString t = text.trimmed();
    // Digits after a leading zero ("001", a staff number or a code) are text: as a number
    // they would lose the zeros.
    static const QRegularExpression code(QStringLiteral("^0[0-9]"));
    if (code.match(t).hasMatch())
        return QStringLiteral("@");
    bool ok = false;
    t.toDouble(&ok);
    return ok && !t.isEmpty() ? QStringLiteral("0.00") : QStringLiteral("@");
}

void WriteReporterGrid(const AutomationHandle &sheet, const ExcelExportGrid &grid, const ExcelExportOptions &options,
                       const ExcelExportProgress &progress)
{
    using namespace KESTRUM_UNITY_ID;
    // Without the header, grid row 1 still goes to sheet row startRow + 1; the rows do not move
    // up.
    const int firstRow = options.header ? 0 : 1;
    if (progress.rowsStart)
        progress.rowsStart(grid.rowCount, firstRow);
    if (progress.columnsStart)
        progress.columnsStart(grid.columnCount);
    for (int r = firstRow; r < grid.rowCount; ++r) {
        call(progress.rowStep);
        call(progress.columnsReset);
        call(progress.pump);
        int skipped = 0;
        for (int c = 0; c < grid.columnCount; ++c) {
            if (grid.columnSkipped.value(c)) {
                ++skipped;
                continue;
            }
            call(progress.columnStep);
            const ExcelExportGrid::Cell cell = grid.cell(r, c);
            // Such a cell is not touched, so whatever the sheet already holds there stays.
            if (cell.text.isEmpty() && !cell.bold)
                continue;
            // With start column 1 and grid column 1 skipped, grid column 2 goes to sheet column 1
            // + 2 - 1 = 2.
            const AutomationHandle target = object(sheet->call(QStringLiteral("Cells"),
                                                               {options.startRow + r, options.startColumn + c - skipped}),
                                                   "cell");
            // The format must come before the text: once "001" has been entered as a number, "@"
            // no longer brings its zeros back.
            target->setProperty(QStringLiteral("NumberFormat"), ReporterCellFormat(cell.text));
            target->setProperty(QStringLiteral("Formula"), cell.text);
            if (cell.bold)
                object(target->property(QStringLiteral("Font")), "font")->setProperty(QStringLiteral("Bold"), true);
        }
    }
}

ExcelSettings ReadExcelSettings(const QString &larveshIni, const QString &formName)
{
    const IniFile ini(larveshIni);
    ExcelSettings s;
    s.fileName = ini.readString(formName, QStringLiteral("FileName"));
    s.header = ini.readBool(formName, QStringLiteral("Header"), false);
    s.row = ini.readInteger(formName, QStringLiteral("Row"), 0);
    s.col = ini.readInteger(formName, QStringLiteral("Col"), 0);
    return s;
}

// Section and key names must match those in ReadExcelSettings, or a saved choice reads back as its
// default.
void WriteExcelSettings(const QString &larveshIni, const QString &formName, const ExcelSettings &s)
{
    IniFile ini(larveshIni);
    ini.writeString(formName, QStringLiteral("FileName"), s.fileName);
    ini.writeBool(formName, QStringLiteral("Header"), s.header);
    ini.writeInteger(formName, QStringLiteral("Row"), s.row);
    ini.writeInteger(formName, QStringLiteral("Col"), s.col);
}

// An exception while writing leaves before FinishExcelExport is reached.
void ExportReporterGrid(const ExcelExportGrid &grid, const QString &fileName, const ExcelExportOptions &options,
                        const ExcelExportProgress &progress)
{
    const ExcelExportTarget target = OpenExcelExportTarget(fileName);
    WriteReporterGrid(target.sheet, grid, options, progress);
    FinishExcelExport(target);
}

} // namespace absrep
