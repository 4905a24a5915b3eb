/*
 * Edits the ticks in a private copy of the caller's list and mirrors them as Y or N in a table.
 * Cell clicks and the two menu actions all end in setTicked, which changes the list and the cell
 * together so that they stay in step. Row r of the table stands for entry r of m_items throughout.
 * OK and Cancel only set the dialog result, so the caller has to check it before taking items().
 */
#include "fChaGrid.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmChaGrid::TfrmChaGrid(const QString &header, const QList<absrep::TickItem> &items, QWidget *parent)
    : TfrmBasDia(QStringLiteral("Change Details"), parent)
    , m_items(items)
{
    setObjectName(QStringLiteral("frmChaGrid"));
    QVBoxLayout *layout = bodyLayout;
    grdChange = new QTableWidget(int(items.size()), 2, body);
    grdChange->setObjectName(QStringLiteral("grdChange"));
    grdChange->setHorizontalHeaderLabels({QStringLiteral("Select"), header});
    grdChange->horizontalHeader()->setStretchLastSection(true);
    // Without this a double click would open an editor on a cell, and the typed text would not
    // reach m_items.
    grdChange->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < items.size(); ++r) {
        grdChange->setItem(r, 0, new QTableWidgetItem(items[r].ticked ? QStringLiteral("Y") : QStringLiteral("N")));
        grdChange->setItem(r, 1, new QTableWidgetItem(items[r].text));
    }
    // A click on the tick cell turns Y into N and back.
    connect(grdChange, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == 0)
            setTicked(row, !m_items[row].ticked);
    });
    // With this policy Qt builds the right-click menu from the actions added to the table, in the
    // order they are added.
    grdChange->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *all = new QAction(QStringLiteral("Select All"), grdChange);
    all->setObjectName(QStringLiteral("mnuSelectAll"));
    auto *none = new QAction(QStringLiteral("Deselect All"), grdChange);
    none->setObjectName(QStringLiteral("mnuDeselectAll"));
    grdChange->addAction(all);
    grdChange->addAction(none);
    connect(all, &QAction::triggered, this, [this] { setAllTicked(true); });
    connect(none, &QAction::triggered, this, [this] { setAllTicked(false); });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, body);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(grdChange);
    layout->addWidget(new QLabel(QStringLiteral("Hint: Right click for more options "), body));
    layout->addWidget(buttons);
    resize(420, 360);
}

// Holds the edits even after Cancel, since nothing rolls them back.
QList<absrep::TickItem> TfrmChaGrid::items() const
{
    return m_items;
}

// A row outside the list is ignored. For the others the constructor has filled column 0, so item()
// is not null.
void TfrmChaGrid::setTicked(int row, bool ticked)
{
    if (row < 0 || row >= m_items.size())
        return;
    m_items[row].ticked = ticked;
    grdChange->item(row, 0)->setText(ticked ? QStringLiteral("Y") : QStringLiteral("N"));
}

void TfrmChaGrid::setAllTicked(bool ticked)
{
    for (int r = 0; r < m_items.size(); ++r)
        setTicked(r, ticked);
}
