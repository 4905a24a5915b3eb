/*
 * Exports a table to an Excel file, with the file, start cell and header choice taken from a
 * dialog. WriteGridToExcel is the way in: it loads the settings stored under formName, fills the
 * dialog, runs it and stores the values again if it was accepted. In the dialog, cmdwriteClick
 * gathers the options, ties the two progress bars to the export and accepts only when the export
 * has thrown nothing. Settings are therefore not stored after Cancel.
 */
#include "fRepExcel.h"

#include "AutomationError.h"
#include "DialogService.h"
#include "UnityId.h"
#include "WaitCursor.h"
#include "WidgetFactory.h"
#include "forms/fexcel.h"
#include "uAbsExcel.h"
#include "uReporter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace absrep {

namespace { namespace KESTRUM_UNITY_ID {

// What a table holds for the workbook: its header, then its rows. A table whose header is
// hidden (the summary, whose title and captions are its first rows) has its first row as
// the header, so the column numbers of the hidden header never reach the sheet.
ExcelExportGrid reporterGridContents(const QTableWidget &grid)
{
    ExcelExportGrid contents = ::TfrmExcel::GridContents(grid);
    // isHidden() is true only for a header that was hidden explicitly; a test for not visible
    // would also match a table whose window is not on screen. An empty table is returned as it is,
    // since taking a row from it would give a count of -1.
    if (!grid.horizontalHeader()->isHidden() || contents.rowCount == 0)
        return contents;
    contents.rowCount -= 1;
    // The capture copies the old function before contents.cell is replaced, so the new one does
    // not call itself. With 5 table rows the count is now 4: row 0 reads table row 1, row 3 reads
    // table row 4, and row -1 would read table row 0.
    contents.cell = [cell = contents.cell](int row, int column) { return cell(row + 1, column); };
    return contents;
}

} } // namespace KESTRUM_UNITY_ID

// CustomizeWindowHint turns off the default title bar buttons and WindowTitleHint brings back the
// title. The table is not owned and must outlive the dialog.
TfrmExcel::TfrmExcel(QTableWidget *grid, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_grid(grid)
{
    setObjectName(QStringLiteral("frmExcel"));
    setWindowTitle(QStringLiteral("Excel"));
    auto *layout = new QGridLayout(this);
    edtFile = widgets::lineEdit(this, "edtFile");
    edtFile->setMinimumWidth(280);
    cmdFile = widgets::toolButton(this, "cmdFile", QStringLiteral("..."));
    sprow = widgets::spinBox(this, "sprow", 1, 64000, 1);
    cboCol = widgets::make<QComboBox>(this, "cboCol");
    cboCol->addItems(ExcelStartColumns());
    cbxHeader = widgets::checkBox(this, "cbxHeader", QStringLiteral("Show Header"));
    pbRow = widgets::make<QProgressBar>(this, "pbRow");
    pbCol = widgets::make<QProgressBar>(this, "pbCol");
    cmdwrite = widgets::pushButton(this, "cmdwrite", QStringLiteral("Write"));
    cmdCancel = widgets::pushButton(this, "cmdCancel", QStringLiteral("Cancel"));
    // row moves on with the last widget of each line, which is how the start row and start column
    // come to share one.
    int row = 0;
    layout->addWidget(new QLabel(QStringLiteral("Filename")), row, 0);
    layout->addLayout(widgets::editRow(edtFile, cmdFile), row++, 1, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("Start From")), row++, 0);
    layout->addWidget(new QLabel(QStringLiteral("Rows")), row, 0);
    layout->addWidget(sprow, row, 1);
    layout->addWidget(new QLabel(QStringLiteral("Columns")), row, 2);
    layout->addWidget(cboCol, row++, 3);
    layout->addWidget(cbxHeader, row++, 0, 1, 4);
    layout->addWidget(pbRow, row++, 0, 1, 4);
    layout->addWidget(pbCol, row++, 0, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdwrite);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons, row, 0, 1, 4);
    connect(cmdFile, &QToolButton::clicked, this, &TfrmExcel::cmdFileClick);
    connect(cmdwrite, &QPushButton::clicked, this, &TfrmExcel::cmdwriteClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// An empty name changes nothing. A name without a dot gets the extension: report becomes
// report.xls, while report.xlsx stays as it is.
void TfrmExcel::cmdFileClick()
{
    QString name = DialogService::instance().getSaveFileName(QStringLiteral("Excel"), edtFile->text(),
                                                             QStringLiteral("Excel files (*.xls);;All files (*)"));
    if (name.isEmpty())
        return;
    if (!name.contains(QLatin1Char('.')))
        name += QStringLiteral(".xls");
    edtFile->setText(name);
}

void TfrmExcel::cmdwriteClick()
{
    ExcelExportOptions options;
    options.startRow = sprow->value();
    // The list index counts from 0 and the start column from 1, so the first entry gives 1.
    options.startColumn = cboCol->currentIndex() + 1;
    options.header = cbxHeader->isChecked();
    ExcelExportProgress progress;
    progress.rowsStart = [this](int maximum, int position) {
        // A progress bar whose minimum and maximum are both 0 shows a busy animation, so a maximum
        // of 0 is raised to 1.
        pbRow->setMaximum(std::max(maximum, 1));
        pbRow->setValue(position);
    };
    progress.rowStep = [this] { pbRow->setValue(pbRow->value() + 1); };
    progress.columnsStart = [this](int maximum) { pbCol->setMaximum(std::max(maximum, 1)); };
    progress.columnsReset = [this] { pbCol->setValue(0); };
    progress.columnStep = [this] { pbCol->setValue(pbCol->value() + 1); };
    // The export runs inside this slot and holds up the event loop; this lets pending events,
    // repaints of the bars among them, be handled meanwhile.
    progress.pump = [] { QCoreApplication::processEvents(); };
    try {
        ExportReporterGrid(KESTRUM_UNITY_ID::reporterGridContents(*m_grid), edtFile->text(), options, progress);
    } catch (const std::exception &e) {
        DialogService::instance().messageBox(QString::fromLatin1(ProductCode), QString::fromUtf8(e.what()),
                                             DialogService::Critical, DialogService::Ok);
        // Leaving without accept keeps the dialog open with its inputs, so another file or start
        // cell can be tried.
        return;
    }
    accept();
}

} // namespace absrep

void WriteGridToExcel(QTableWidget *grid, const QString &formName, QWidget *parent)
{
    WaitCursor wait;
    const QString larvesh = absrep::LarveshIniFile();
    const absrep::ExcelSettings saved = absrep::ReadExcelSettings(larvesh, formName);
    absrep::TfrmExcel dialog(grid, parent);
    dialog.edtFile->setText(saved.fileName);
    dialog.cbxHeader->setChecked(saved.header);
    dialog.sprow->setValue(saved.row); // brought into 1 to 64000 by the box
    // A stored index outside the list is brought to the nearest end: with 26 entries, -3 gives 0
    // and 40 gives 25.
    dialog.cboCol->setCurrentIndex(std::clamp(saved.col, 0, dialog.cboCol->count() - 1));
    // The wait cursor is lifted while the dialog waits for the user and set again for storing the
    // settings.
    wait.restore();
    const int result = dialog.exec();
    wait.set();
    if (result != QDialog::Accepted)
        return;
    // The column is stored as the list index from 0, which is what setCurrentIndex takes at the
    // next opening; the added 1 is for the export alone.
    absrep::WriteExcelSettings(larvesh, formName,
                               {dialog.edtFile->text(), dialog.cbxHeader->isChecked(), dialog.sprow->value(),
                                dialog.cboCol->currentIndex()});
}
