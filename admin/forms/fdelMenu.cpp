/*
 * Lists the rows of the Menu table in a two-column grid and deletes the chosen one after a yes/no
 * question. The constructor builds the widgets before it calls load, which fills m_rows and the
 * grid from one query. cmdDeleteClick uses the grid's row number as an index into m_rows, so both
 * must keep the same order.
 */
#include "fdelMenu.h"

#include "uReportGrid.h"

#include "Database.h"
#include "DialogService.h"
#include "uMessages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmDelMenu::TfrmDelMenu(Database &local, QWidget *parent)
    : TfrmBasDialog(parent)
    , m_local(local)
{
    setObjectName(QStringLiteral("frmDelMenu"));
    setWindowTitle(QStringLiteral("Delete Menu Items"));
    resize(480, 360);
    auto *layout = new QVBoxLayout(ClientArea);
    layout->addWidget(new QLabel(QStringLiteral("Please select a record to delete."), ClientArea));
    grdMenu = NewReportGrid(ClientArea, QStringLiteral("grdMenu"), {QStringLiteral("Menu Item"), QStringLiteral("OutLook Item")});
    grdMenu->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(grdMenu, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdDelete = NewButton(ClientArea, QStringLiteral("cmdDelete"), QStringLiteral("Delete"));
    cmdExit = NewButton(ClientArea, QStringLiteral("cmdExit"), QStringLiteral("Exit"));
    buttons->addWidget(cmdDelete);
    buttons->addWidget(cmdExit);
    layout->addLayout(buttons);
    cmdok->hide();
    cmdCancel->hide();
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDeleteClick(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    createForm();
    load();
}

void TfrmDelMenu::load()
{
    m_rows.clear();
    const ResultSet rows = m_local.select(QStringLiteral("select AMenu, Aitem, AoutLookItem, IIndex from Menu"));
    grdMenu->setRowCount(0);
    for (int i = 0; i < rows.rows.size(); ++i) {
        const menuwizard::Listed row{rows.value(i, QStringLiteral("AMenu")).toString(), rows.value(i, QStringLiteral("Aitem")).toString(),
                                     rows.value(i, QStringLiteral("AoutLookItem")).toString(), rows.value(i, QStringLiteral("IIndex")).toInt()};
        // Keeps AMenu and IIndex too, which the grid does not show, so that DeleteRow receives the
        // whole record.
        m_rows << row;
        grdMenu->insertRow(i);
        SetGridRow(grdMenu, i, {row.item, row.outlookItem});
    }
    if (!m_rows.isEmpty())
        grdMenu->setCurrentCell(0, 0);
}

void TfrmDelMenu::cmdDeleteClick()
{
    const int current = grdMenu->currentRow();
    // With no current cell, currentRow gives -1.
    if (m_rows.isEmpty() || current < 0 || current >= m_rows.size())
        return;
    if (!dialogs::askYesNo(MessageHeading(28) + MessageText(28)))
        return;
    menuwizard::DeleteRow(m_local, m_rows.at(current));
    load();
    // load has just selected row 0, so the selection is moved back to where the user was. Deleting
    // index 4 of 5 rows leaves 4 rows, and qMin(4, 3) selects the new last one; deleting index 1
    // selects the row that moved up into its place.
    if (grdMenu->rowCount() > 0)
        grdMenu->setCurrentCell(qMin(current, grdMenu->rowCount() - 1), 0);
}
