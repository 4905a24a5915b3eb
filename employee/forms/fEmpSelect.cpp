/*
 * Fills a grid with the HR link rows and opens the employee of the row picked. The constructor
 * builds the grid and fills it once; OK or a double click then passes that row's database and
 * staff number to Lookup. The dialog is accepted only if that open succeeds, so an accepted result
 * means Lookup holds the employee.
 */
#include "fEmpSelect.h"

#include "UnityId.h"
#include "d_DBList.h"
#include "DialogButtons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {
// The order must match the header labels and the cells array in FormCreate, since selectedCell
// reads by these positions.
enum Column { colStaffNo, colForename, colSurname, colDatabase };
} } // namespace KESTRUM_UNITY_ID

TfrmEmpSelect::TfrmEmpSelect(QWidget *parent, Database *databaseList)
    : QDialog(parent)
    , m_databaseList(databaseList)
{
    setObjectName(QStringLiteral("frmEmpSelect"));
    setWindowTitle(QStringLiteral("Employee Select"));
    grdName = new QTableWidget(0, 4, this);
    grdName->setObjectName(QStringLiteral("grdName"));
    grdName->setHorizontalHeaderLabels(
        {QStringLiteral("Emp. Num."), QStringLiteral("Forename"), QStringLiteral("Surname"), QStringLiteral("Database")});
    grdName->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdName->setSelectionMode(QAbstractItemView::SingleSelection);
    grdName->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdName->setSortingEnabled(true);
    grdName->horizontalHeader()->setStretchLastSection(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grdName);
    const widgets::OkCancelButtons buttons =
        widgets::addOkCancelRow(this, layout, {"cmdOK", QStringLiteral("OK")}, {"cmdCANCEL", QStringLiteral("Cancel")}, false);
    cmdOK = buttons.ok;
    cmdCANCEL = buttons.cancel;
    resize(520, 360);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmEmpSelect::cmdOKClick);
    connect(cmdCANCEL, &QPushButton::clicked, this, &TfrmEmpSelect::cmdCANCELClick);
    connect(grdName, &QTableWidget::cellDoubleClicked, this, &TfrmEmpSelect::cmdOKClick);
    FormCreate();
}

void TfrmEmpSelect::FormCreate()
{
    // With sorting on, setItem in the sort column could move the row at once, and its remaining
    // cells would land in another row.
    grdName->setSortingEnabled(false);
    const QList<HrLinkRow> rows = ReadHrLinkRows();
    grdName->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const HrLinkRow &row = rows.at(r);
        const QString cells[] = {row.staffNo, row.forenames, row.surname, row.database};
        // Cells hold text, so staff numbers sort as text: "10" comes before "9".
        for (int c = 0; c < 4; ++c)
            grdName->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    grdName->setSortingEnabled(true);
    // Done after the sort, so row 0 is the top row as shown.
    if (!rows.isEmpty())
        grdName->selectRow(0);
}

QString TfrmEmpSelect::selectedCell(int column) const
{
    // Gives -1 when there is no current row, which ends as an empty string.
    const int row = grdName->currentRow();
    const QTableWidgetItem *item = row < 0 ? nullptr : grdName->item(row, column);
    return item ? item->text() : QString();
}

QString TfrmEmpSelect::SelectedForename() const
{
    return selectedCell(KESTRUM_UNITY_ID::colForename);
}

QString TfrmEmpSelect::SelectedSurname() const
{
    return selectedCell(KESTRUM_UNITY_ID::colSurname);
}

void TfrmEmpSelect::cmdOKClick()
{
    // The connection given to the constructor wins; the local data module, which may be null, is
    // the fallback.
    Database *list = m_databaseList ? m_databaseList : (dmLocalDat ? dmLocalDat->dbsDbList : nullptr);
    if (!list || grdName->currentRow() < 0) {
        reject();
        return;
    }
    if (Lookup.OpenEmployee(*list, selectedCell(KESTRUM_UNITY_ID::colDatabase), selectedCell(KESTRUM_UNITY_ID::colStaffNo)))
        accept();
    else
        reject();
}

void TfrmEmpSelect::cmdCANCELClick()
{
    reject();
}
