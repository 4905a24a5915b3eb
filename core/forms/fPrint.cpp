/*
 * Shows a read-only grid that its opener fills and the user can print, preview or export. The
 * opener first calls SetColumns, which empties the grid and sets its size, and then SetCell for
 * each text. The print, preview and settings buttons pass the grid and its object name to the
 * shared grid printing functions. The Excel button goes through the static ExportGrid, which
 * accepts any table view, loads the earlier choices into the export dialog and stores them again
 * once it is accepted.
 */
#include "fPrint.h"

#include "IniFile.h"
#include "WidgetFactory.h"
#include "fexcel.h"
#include "uConnect.h"
#include "uGridPrint.h"
#include "uSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include "WaitCursor.h"

// One hook shared by every export in the process. A replacement has to return QDialog::Accepted
// for the choices to be saved, and it stays in force until it is assigned again.
std::function<int(TfrmExcel &)> TfrmPrint::RunExport = [](TfrmExcel &dialog) { return dialog.exec(); };

TfrmPrint::TfrmPrint(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Print Screen"));
    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // Creates a button and adds it to the row. A null handler leaves the connection to the caller,
    // as with Exit, which closes the dialog through accept.
    const auto button = [this, buttons](const char *name, const QString &caption, void (TfrmPrint::*handler)()) {
        QPushButton *b = widgets::pushButton(this, name, caption);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // trigger one of them.
        b->setAutoDefault(false);
        if (handler)
            connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
        return b;
    };
    cmdPrint = button("cmdPrint", QStringLiteral("Print"), &TfrmPrint::cmdPrintClick);
    cmdPreview = button("cmdPreview", QStringLiteral("Preview"), &TfrmPrint::cmdPreviewClick);
    cmdSettings = button("cmdSettings", QStringLiteral("Settings"), &TfrmPrint::cmdSettingsClick);
    cmdExcel = button("cmdExcel", QStringLiteral("Excel"), &TfrmPrint::cmdExcelClick);
    cmdExit = button("cmdExit", QStringLiteral("Exit"), nullptr);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::accept);
    layout->addLayout(buttons);
    GrdRep = widgets::readOnlyTable(this, "grdRep");
    GrdRep->horizontalHeader()->hide();
    GrdRep->verticalHeader()->hide();
    GrdRep->setShowGrid(true);
    GrdRep->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // A starting layout of three columns and five empty rows, which stands until the opener sets
    // its own.
    SetColumns({200, 200, 200}, 5);
    layout->addWidget(GrdRep, 1);
    resize(720, 540);
}

void TfrmPrint::SetColumns(const QList<int> &widths, int rows)
{
    // Spans are separate from cell contents, so merged cells from the previous layout would
    // survive clearContents.
    GrdRep->clearSpans();
    GrdRep->clearContents();
    GrdRep->setColumnCount(int(widths.size()));
    GrdRep->setRowCount(rows);
    for (int i = 0; i < widths.size(); ++i)
        GrdRep->setColumnWidth(i, widths.at(i));
}

void TfrmPrint::SetCell(int row, int column, const QString &text, bool bold, int span)
{
    // Rows grow on demand: with five rows, writing to row 7 makes eight. Columns do not grow, so
    // `column` must lie within the layout given to SetColumns.
    if (row >= GrdRep->rowCount())
        GrdRep->setRowCount(row + 1);
    auto *item = new QTableWidgetItem(text);
    if (bold) {
        QFont font = GrdRep->font();
        font.setBold(true);
        item->setFont(font);
    }
    GrdRep->setItem(row, column, item);
    // The span is cut off at the last column: in a three-column grid, a span of 5 from column 1
    // becomes 2.
    if (span > 1)
        GrdRep->setSpan(row, column, 1, qMin(span, GrdRep->columnCount() - column));
}

void TfrmPrint::cmdPrintClick()
{
    PrintGrid(GrdRep, GrdRep->objectName());
}

void TfrmPrint::cmdPreviewClick()
{
    PreviewGrid(GrdRep, GrdRep->objectName());
}

void TfrmPrint::cmdSettingsClick()
{
    EditGridPrintSettings(GrdRep, GrdRep->objectName());
}

QString TfrmPrint::ExportSettingsFile()
{
    // A server site's global system file is its database ("host:path"), not a folder: the
    // settings go into the site's global folder.
    if (GetDatabaseDriverType().compare(QLatin1String("STANDARD"), Qt::CaseInsensitive) != 0)
        return GetGlobalSystemDirectory() + QStringLiteral("GlobalPrint.ini");
    return GetIniGlobalSystemFile(QStringLiteral("Reraru.Ini")) + QStringLiteral("GlobalPrint.ini");
}

void TfrmPrint::cmdExcelClick()
{
    ExportGrid(GrdRep, this, objectName());
}

void TfrmPrint::ExportGrid(QTableView *grid, QWidget *parent, const QString &section)
{
    IniFile settings(ExportSettingsFile());
    WaitCursor wait;
    TfrmExcel dialog(parent);
    dialog.Grid = grid;
    dialog.FirstRow = 1;
    // The dialog's own initial file name is the fallback, so it remains when nothing has been
    // stored yet.
    dialog.edtFile->setText(settings.readString(section, QStringLiteral("filename"), dialog.edtFile->text()));
    dialog.cbxHeader->setChecked(settings.readBool(section, QStringLiteral("header"), false));
    dialog.sprow->setValue(settings.readInteger(section, QStringLiteral("row"), 0));
    dialog.cboCol->setCurrentIndex(settings.readInteger(section, QStringLiteral("col"), 0));
    // The wait cursor covers only the loading of the settings; it must go before the dialog runs,
    // or the user would work in it under a busy cursor.
    wait.restore();
    if (RunExport(dialog) != QDialog::Accepted)
        return;
    // The dialog is a local object, so its fields can still be read after it has closed.
    settings.writeString(section, QStringLiteral("filename"), dialog.edtFile->text());
    settings.writeBool(section, QStringLiteral("header"), dialog.cbxHeader->isChecked());
    settings.writeInteger(section, QStringLiteral("row"), dialog.sprow->value());
    settings.writeInteger(section, QStringLiteral("col"), dialog.cboCol->currentIndex());
}
