#include "fChaGrid.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmChaGrid::TfrmChaGrid(const QString &header, const QList<absrep::TickItem> &items, QWidget *parent)
    : QDialog(parent)
    , m_items(items)
{
    setObjectName(QStringLiteral("frmChaGrid"));
    setWindowTitle(QStringLiteral("Change Details"));
    auto *layout = new QVBoxLayout(this);
    grdChange = new QTableWidget(int(items.size()), 2, this);
    grdChange->setObjectName(QStringLiteral("grdChange"));
    grdChange->setHorizontalHeaderLabels({QStringLiteral("Select"), header});
    grdChange->horizontalHeader()->setStretchLastSection(true);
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
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(grdChange);
    layout->addWidget(buttons);
    resize(420, 360);
}

QList<absrep::TickItem> TfrmChaGrid::items() const
{
    return m_items;
}

void TfrmChaGrid::setTicked(int row, bool ticked)
{
    if (row < 0 || row >= m_items.size())
        return;
    m_items[row].ticked = ticked;
    grdChange->item(row, 0)->setText(ticked ? QStringLiteral("Y") : QStringLiteral("N"));
}
