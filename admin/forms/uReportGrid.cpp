/*
 * Builds and reads the table widgets of the report windows as rows of plain text. A grid starts
 * with no rows; AppendGridRow adds one and hands its texts to SetGridRow, which creates cell items
 * on demand, so the readers treat a cell without an item as empty. WriteGridToWorkbook takes the
 * finished grid to a file and opens it.
 */
#include "uReportGrid.h"

#include "DialogService.h"
#include "forms/fexcel.h"
#include "uExcelExport.h"
#include "uShared.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

QTableWidget *NewReportGrid(QWidget *parent, const QString &name, const QStringList &headers)
{
    auto *grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->setVisible(false);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setAlternatingRowColors(true);
    grid->horizontalHeader()->setHighlightSections(false);
    return grid;
}

void SetGridRow(QTableWidget *grid, int row, const QStringList &cells)
{
    // Stops at the shorter of the two: with three texts for five columns the last two cells keep
    // what they held, and texts beyond the last column are dropped.
    for (int c = 0; c < cells.size() && c < grid->columnCount(); ++c) {
        auto *item = grid->item(row, c);
        if (!item) {
            item = new QTableWidgetItem;
            grid->setItem(row, c, item);
        }
        item->setText(cells.at(c));
    }
}

void AppendGridRow(QTableWidget *grid, const QStringList &cells)
{
    const int row = grid->rowCount();
    grid->insertRow(row);
    SetGridRow(grid, row, cells);
}

QStringList GridRowTexts(const QTableWidget *grid, int row)
{
    QStringList texts;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QTableWidgetItem *item = grid->item(row, c);
        // An empty string holds the place of a missing item, so a text's position in the list
        // stays its column number.
        texts << (item ? item->text() : QString());
    }
    return texts;
}

void SetCheckCell(QTableWidget *grid, int row, int column, bool ticked)
{
    auto *item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    grid->setItem(row, column, item);
}

QString CheckCellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item && item->checkState() == Qt::Checked ? QStringLiteral("Y") : QStringLiteral("N");
}

void SetRowBold(QTableWidget *grid, int row, int columns)
{
    // A count above the number of columns is cut down to it; 0 makes nothing bold.
    const int last = columns < 0 ? grid->columnCount() : qMin(columns, grid->columnCount());
    for (int c = 0; c < last; ++c) {
        auto *item = grid->item(row, c);
        if (!item) {
            item = new QTableWidgetItem;
            grid->setItem(row, c, item);
        }
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    }
}

QPushButton *NewButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

bool WriteGridToWorkbook(QTableWidget *grid, const QString &caption)
{
    QString file = DialogService::instance().getSaveFileName(caption, QString(),
                                                              QStringLiteral("Excel Files (*.xlsx);;All Files (*)"));
    if (file.isEmpty())
        return false;
    // The extension is added after the dialog has closed, so the name written can differ from the
    // one chosen there.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".xlsx");
    SaveGridAsWorkbook(TfrmExcel::GridContents(*grid), file);
    OpenWithShell(file);
    return true;
}
