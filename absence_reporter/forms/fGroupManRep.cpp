/*
 * Holds two dialogs for the management report. TfrmSetMan takes value pairs through setPairs, lets
 * the user type a row for each and returns them by key through pairRows. TfrmGroupManRep shows a
 * finished grid and writes it to a workbook. Neither calls the other, so the code that opens them
 * has to carry data and file names between them. setGrid and masterFile have to be set before
 * Write is clicked, since cmdWriteClick uses what both have stored.
 */
#include "fGroupManRep.h"

#include "DialogService.h"
#include "WidgetFactory.h"
#include "Workbook.h"
#include "uAbsSummary.h"
#include "uReporter.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kWorkbookFilter = QStringLiteral("Excel files (*.xlsx *.xls);;All files (*)");

}

TfrmSetMan::TfrmSetMan(QWidget *parent)
    : TfrmBasDia(QStringLiteral("Settings"), parent)
{
    setObjectName(QStringLiteral("frmSetMan"));
    resize(520, 420);
    auto *master = new QHBoxLayout;
    master->addWidget(new QLabel(QStringLiteral("MasterFile"), body));
    edtMaster = widgets::lineEdit(body, "edtMaster");
    master->addWidget(edtMaster, 1);
    cmdBrowse = widgets::pushButton(body, "cmdBrowse", QStringLiteral("..."));
    cmdBrowse->setMaximumWidth(32);
    master->addWidget(cmdBrowse);
    bodyLayout->addLayout(master);
    grdSet = new QTableWidget(0, 3, body);
    grdSet->setObjectName(QStringLiteral("grdSet"));
    grdSet->setHorizontalHeaderLabels({QStringLiteral("Field 1"), QStringLiteral("Field 2"), QStringLiteral("Row")});
    // The two value columns share the spare width, while the third keeps its own.
    grdSet->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdSet->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grdSet->setColumnWidth(2, 60);
    bodyLayout->addWidget(grdSet, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdWrite = widgets::pushButton(body, "cmdWrite", QStringLiteral("OK"));
    cmdCancel = widgets::pushButton(body, "cmdCancel", QStringLiteral("Cancel"));
    buttons->addWidget(cmdWrite);
    buttons->addWidget(cmdCancel);
    bodyLayout->addLayout(buttons);
    connect(cmdWrite, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdBrowse, &QPushButton::clicked, this, [this] {
        const QString file = DialogService::instance().getSaveFileName(QStringLiteral("Master workbook"), edtMaster->text(),
                                                                       kWorkbookFilter);
        // An empty name leaves the path already entered as it was.
        if (!file.isEmpty())
            edtMaster->setText(file);
    });
}

// Each entry supplies the first value, the second value and the row text, in that order. value(c)
// gives an empty string for a missing one, so a pair of only two texts shows a blank Row cell that
// can still be typed into.
void TfrmSetMan::setPairs(const QList<QStringList> &pairs)
{
    grdSet->setRowCount(int(pairs.size()));
    for (int r = 0; r < pairs.size(); ++r)
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem(pairs.at(r).value(c));
            // Only the row is typed into.
            if (c < 2)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grdSet->setItem(r, c, item);
        }
}

// The key is built from the two fixed columns, so it does not depend on what was typed. The row
// text is trimmed but not checked to be a number; the caller may get an empty string or any other
// text.
QList<QPair<QString, QString>> TfrmSetMan::pairRows() const
{
    QList<QPair<QString, QString>> out;
    for (int r = 0; r < grdSet->rowCount(); ++r) {
        auto text = [&](int c) { return grdSet->item(r, c) ? grdSet->item(r, c)->text() : QString(); };
        out << qMakePair(absrep::PairKey(text(0), text(1)), text(2).trimmed());
    }
    return out;
}

TfrmGroupManRep::TfrmGroupManRep(QWidget *parent)
    : TfrmBasDia(QStringLiteral("Management Report"), parent)
{
    setObjectName(QStringLiteral("frmGroupManRep"));
    resize(742, 549);
    // The title bar comes from the base class. The cast gives null if its layout is not a
    // horizontal one, and the two buttons are then not placed in a layout.
    auto *titleBar = qobject_cast<QHBoxLayout *>(pnlTitle->layout());
    cmdMin = new QToolButton(pnlTitle);
    cmdMin->setObjectName(QStringLiteral("cmdMin"));
    cmdMin->setIcon(style()->standardIcon(QStyle::SP_TitleBarMinButton));
    cmdMin->setAutoRaise(true);
    cmdMax = new QToolButton(pnlTitle);
    cmdMax->setObjectName(QStringLiteral("cmdMax"));
    cmdMax->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
    cmdMax->setToolTip(QStringLiteral("Maximise"));
    cmdMax->setAutoRaise(true);
    if (titleBar) {
        // The position before the last item is worked out afresh for each button. In a bar of two
        // items cmdMin goes in at 1, the count becomes 3, cmdMax goes in at 2, and the item that
        // was last stays last.
        titleBar->insertWidget(titleBar->count() - 1, cmdMin);
        titleBar->insertWidget(titleBar->count() - 1, cmdMax);
    }
    grdSumGroup = widgets::readOnlyTable(body, "grdSumGroup");
    grdSumGroup->horizontalHeader()->hide();
    bodyLayout->addWidget(grdSumGroup, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdWrite = widgets::pushButton(body, "cmdWrite", QStringLiteral("Write"));
    cmdExit = widgets::pushButton(body, "cmdExit", QStringLiteral("Exit"));
    buttons->addWidget(cmdWrite);
    buttons->addWidget(cmdExit);
    bodyLayout->addLayout(buttons);
    connect(cmdWrite, &QPushButton::clicked, this, &TfrmGroupManRep::cmdWriteClick);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdMin, &QToolButton::clicked, this, &QWidget::showMinimized);
    connect(cmdMax, &QToolButton::clicked, this, &TfrmGroupManRep::cmdMaxClick);
}

// The copy in report is what Write exports; the table is only a view of it. The table is at least
// 8 columns wide and grows to the longest row: rows of 5 and 11 cells give 11 columns, rows of 5
// and 6 give 8.
void TfrmGroupManRep::setGrid(const QList<QStringList> &grid)
{
    report = grid;
    int columns = 8;
    for (const QStringList &row : grid)
        columns = std::max(columns, int(row.size()));
    grdSumGroup->setColumnCount(columns);
    grdSumGroup->setRowCount(int(grid.size()));
    // Rows are numbered as the sheet rows they are written to.
    QStringList numbers;
    // The labels start at 0, where the table's own numbering would start at 1.
    for (int r = 0; r < grid.size(); ++r)
        numbers << QString::number(r);
    grdSumGroup->setVerticalHeaderLabels(numbers);
    for (int r = 0; r < grid.size(); ++r)
        for (int c = 0; c < grid.at(r).size(); ++c)
            grdSumGroup->setItem(r, c, new QTableWidgetItem(grid.at(r).at(c)));
}

// An empty target means no file was chosen, and nothing is written. Both kinds of failure caught
// here end in a message and leave the window open, so Write can be tried again with another
// target. Exceptions of other types are not handled here.
void TfrmGroupManRep::cmdWriteClick()
{
    const QString target = DialogService::instance().getSaveFileName(QStringLiteral("Save As"), QString(), kWorkbookFilter);
    if (target.isEmpty())
        return;
    try {
        absrep::WriteGroupManagerWorkbook(report, target, masterFile);
    } catch (const office::OfficeError &e) {
        DialogService::instance().messageBox(QString::fromLatin1(absrep::ProductCode), e.message(), DialogService::Warning,
                                             DialogService::Ok);
    } catch (const absrep::SummaryError &e) {
        DialogService::instance().messageBox(QString::fromLatin1(absrep::ProductCode), e.message(), DialogService::Warning,
                                             DialogService::Ok);
    }
}

// The tooltip doubles as the state: it names what the next click will do, and its text chooses the
// branch. The text compared here must match the one set in the constructor and in the else branch,
// or the button would no longer toggle.
void TfrmGroupManRep::cmdMaxClick()
{
    if (cmdMax->toolTip() == QLatin1String("Maximise")) {
        showMaximized();
        cmdMax->setIcon(style()->standardIcon(QStyle::SP_TitleBarNormalButton));
        cmdMax->setToolTip(QStringLiteral("Restore"));
    } else {
        showNormal();
        cmdMax->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
        cmdMax->setToolTip(QStringLiteral("Maximise"));
    }
}
