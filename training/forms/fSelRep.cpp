#include "fSelRep.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmSelRep::TfrmSelRep(const QList<QPair<QString, QString>> &reports, QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmSelRep"));
    setWindowTitle(QStringLiteral("Select a Report to Load"));
    auto *layout = new QVBoxLayout(ClientArea);
    grdReports = new QTableWidget(int(reports.size()), 2, ClientArea);
    grdReports->setObjectName(QStringLiteral("grdReports"));
    grdReports->setHorizontalHeaderLabels({QStringLiteral("Report Name"), QString()});
    grdReports->setColumnHidden(1, true);
    grdReports->verticalHeader()->setVisible(false);
    grdReports->horizontalHeader()->setStretchLastSection(true);
    grdReports->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdReports->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < reports.size(); ++r) {
        grdReports->setItem(r, 0, new QTableWidgetItem(reports.at(r).first));
        grdReports->setItem(r, 1, new QTableWidgetItem(reports.at(r).second));
    }
    if (!reports.isEmpty())
        grdReports->setCurrentCell(0, 0);
    layout->addWidget(grdReports);
    createForm();
    resize(400, 300);
}

QString TfrmSelRep::SelectedPath() const
{
    const int row = grdReports->currentRow();
    return row < 0 || !grdReports->item(row, 1) ? QString() : grdReports->item(row, 1)->text();
}
