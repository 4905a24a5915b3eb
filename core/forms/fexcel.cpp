/*
 * Asks for a file name and a start cell, then exports a table view or a tree list to a spreadsheet
 * while two bars show progress. The constructor builds the controls and ends with FormCreate,
 * which fills the column list. Write opens the target, gathers the options, wraps the source's
 * contents in a plain structure and passes both to the export functions with callbacks that drive
 * the bars. ListView or Grid has to point to a living source by then. The dialog is accepted only
 * after the export has been finished; Cancel rejects it.
 */
#include "fexcel.h"

#include "DialogService.h"
#include "fBaseBlk.h"
#include "uExcelExport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmExcel::TfrmExcel(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExcel"));
    setWindowTitle(QStringLiteral("Excel"));
    auto *layout = new QVBoxLayout(this);

    auto *fileRow = new QHBoxLayout;
    edtFile = new QLineEdit(this);
    edtFile->setObjectName(QStringLiteral("edtFile"));
    cmdFile = new QToolButton(this);
    cmdFile->setObjectName(QStringLiteral("cmdFile"));
    cmdFile->setText(QStringLiteral("..."));
    fileRow->addWidget(edtFile, 1);
    fileRow->addWidget(cmdFile);
    layout->addLayout(fileRow);

    cbxHeader = new QCheckBox(QStringLiteral("Show Header"), this);
    cbxHeader->setObjectName(QStringLiteral("cbxHeader"));
    layout->addWidget(cbxHeader);

    auto *startRow = new QHBoxLayout;
    auto *lblStart = new QLabel(QStringLiteral("Start From"), this);
    lblStart->setObjectName(QStringLiteral("lblStart"));
    cboCol = new QComboBox(this);
    cboCol->setObjectName(QStringLiteral("cboCol"));
    cboCol->setEditable(false);
    sprow = new QSpinBox(this);
    sprow->setObjectName(QStringLiteral("sprow"));
    // Sheet rows count from 1, and the value goes into the export options unchanged.
    sprow->setRange(1, 64000);
    sprow->setValue(1);
    startRow->addWidget(lblStart);
    startRow->addWidget(cboCol);
    startRow->addWidget(sprow);
    startRow->addStretch();
    layout->addLayout(startRow);

    pbRow = new QProgressBar(this);
    pbRow->setObjectName(QStringLiteral("pbRow"));
    pbCol = new QProgressBar(this);
    pbCol->setObjectName(QStringLiteral("pbCol"));
    layout->addWidget(pbRow);
    layout->addWidget(pbCol);

    auto *buttons = new QHBoxLayout;
    cmdwrite = new QPushButton(QStringLiteral("Write"), this);
    cmdwrite->setObjectName(QStringLiteral("cmdwrite"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addStretch();
    buttons->addWidget(cmdwrite);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    connect(cmdFile, &QToolButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdFileClick(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    connect(cmdwrite, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdwriteClick(); }); });
    // Has to come after the controls are created, because it fills cboCol.
    FormCreate();
}

void TfrmExcel::FormCreate()
{
    // Cleared first so that a repeated call doesn't list the columns twice.
    cboCol->clear();
    cboCol->addItems(ExcelStartColumns());
    cboCol->setCurrentIndex(0);
}

void TfrmExcel::cmdFileClick()
{
    QString name = DialogService::instance().getSaveFileName(windowTitle(), edtFile->text(),
                                                             QStringLiteral("Excel files (*.xls);;All files (*)"));
    // An empty name means the file dialog was cancelled; the name entered earlier stays.
    if (name.isEmpty())
        return;
    // The default extension.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".xls");
    // The name reaches the field with an extension: "staff" becomes "staff.xls", while "staff.csv"
    // is kept as typed.
    edtFile->setText(name);
}

void TfrmExcel::cmdCancelClick()
{
    reject();
}

// Describes the grid without copying its texts: sizes and skipped columns are taken now, but cell
// contents are read from the model when the export asks for them. The model must therefore stay
// alive and unchanged for as long as the result is used. A view without a model gives an empty
// description.
ExcelExportGrid TfrmExcel::GridContents(const QTableView &grid)
{
    ExcelExportGrid contents;
    const QAbstractItemModel *model = grid.model();
    if (!model)
        return contents;
    contents.columnCount = model->columnCount();
    // A model with 3 rows gives 4 here: row 0 holds the column titles and row 3 is model row 2.
    contents.rowCount = model->rowCount() + 1; // the title row first
    for (int c = 0; c < contents.columnCount; ++c)
        contents.columnSkipped << (grid.isColumnHidden(c) || grid.columnWidth(c) == 0);
    // Cells covered by a span, other than the span's first cell.
    auto covered = std::make_shared<QSet<QPair<int, int>>>();
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < contents.columnCount; ++c) {
            const int rows = grid.rowSpan(r, c);
            const int columns = grid.columnSpan(r, c);
            if (rows <= 1 && columns <= 1)
                continue;
            for (int rr = r; rr < r + rows; ++rr) {
                for (int cc = c; cc < c + columns; ++cc) {
                    if (rr != r || cc != c)
                        covered->insert({rr, cc});
                }
            }
        }
    }
    // Bold counts only on its own: a font that is also italic, underlined or struck out gives
    // false, as does a cell for which the model supplies no font.
    auto exactlyBold = [](const QVariant &font) {
        if (!font.isValid())
            return false;
        const QFont f = font.value<QFont>();
        return f.bold() && !f.italic() && !f.underline() && !f.strikeOut();
    };
    // The callback outlives this function, so it holds the covered set through a shared pointer
    // and the model as a plain pointer, without owning it.
    contents.cell = [model, covered, exactlyBold](int row, int column) {
        ExcelExportGrid::Cell cell;
        // The title row comes from the horizontal header and is never marked as covered.
        if (row == 0) {
            cell.text = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            cell.bold = exactlyBold(model->headerData(column, Qt::Horizontal, Qt::FontRole));
            return cell;
        }
        // Export rows are one ahead of model rows because of the title row, hence the subtraction
        // here and in the covered lookup.
        const QModelIndex index = model->index(row - 1, column);
        cell.covered = covered->contains({row - 1, column});
        cell.text = model->data(index, Qt::DisplayRole).toString();
        cell.bold = exactlyBold(model->data(index, Qt::FontRole));
        return cell;
    };
    return contents;
}

// Copies the texts, so the result doesn't depend on the list afterwards. It takes top-level items
// only, not their children, and an item with fewer columns than the list gives a shorter row.
ExcelExportList TfrmExcel::ListContents(const QTreeWidget &list)
{
    ExcelExportList contents;
    const QTreeWidgetItem *header = list.headerItem();
    for (int c = 0; c < list.columnCount(); ++c)
        contents.columnCaptions << (header ? header->text(c) : QString());
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list.topLevelItem(i);
        QStringList texts;
        for (int c = 0; c < item->columnCount(); ++c)
            texts << item->text(c);
        contents.items << texts;
    }
    return contents;
}

void TfrmExcel::cmdwriteClick()
{
    // The target is opened before anything else, so if this throws, no progress is shown and the
    // dialog isn't accepted.
    const ExcelExportTarget target = OpenExcelExportTarget(edtFile->text().trimmed());
    show();
    ExcelExportOptions options;
    options.startRow = sprow->value();
    // The combo box counts from 0 and the sheet from 1, so the first entry gives column 1.
    options.startColumn = cboCol->currentIndex() + 1;
    options.header = cbxHeader->isChecked();
    options.firstRow = FirstRow;
    ExcelExportProgress progress;
    progress.rowsStart = [this](int maximum, int position) {
        // At least 1, because a progress bar with the range 0 to 0 shows an endless busy animation
        // instead of a position.
        pbRow->setRange(0, std::max(maximum, 1));
        pbRow->setValue(position);
    };
    // Capped at the maximum, so extra steps leave the bar full.
    progress.rowStep = [this] { pbRow->setValue(std::min(pbRow->value() + 1, pbRow->maximum())); };
    progress.columnsStart = [this](int maximum) { pbCol->setRange(0, std::max(maximum, 1)); };
    progress.columnsReset = [this] { pbCol->setValue(0); };
    progress.columnStep = [this] { pbCol->setValue(std::min(pbCol->value() + 1, pbCol->maximum())); };
    // The export runs on the interface thread; handling events in between lets the bars repaint.
    progress.pump = [] { QCoreApplication::processEvents(); };
    // The list takes precedence when both sources are set.
    if (ListView)
        ExportListToSheet(target.sheet, ListContents(*ListView), options, progress);
    else if (Grid)
        ExportGridToSheet(target.sheet, GridContents(*Grid), options, progress);
    // There is no spreadsheet window to save from: the workbook is saved and shown.
    FinishExcelExport(target);
    accept();
}
