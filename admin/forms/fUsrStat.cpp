/*
 * Lists the product's users in a grid and writes changed log-in permissions back when the form is
 * left by Close. FillUserStatus builds a row per user and keeps beside the tick box the permission
 * it was shown with; cmdCloseClick later passes both the present tick and that kept value to
 * users::SaveAllowLogin. FormCloseQuery refuses to close until that save has run through. Clearing
 * locks works on the current row and is separate from the saving.
 */
#include "fUsrStat.h"

#include "uReportGrid.h"
#include "uUsers.h"

#include "Aliases.h"
#include "uConnections.h"
#include "DialogService.h"
#include "uLocks.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {
// The permission a row's box showed when the grid was filled.
constexpr int kShownRole = Qt::UserRole + 1;
} } // namespace KESTRUM_UNITY_ID

TfrmUsrStat::TfrmUsrStat(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmUsrStat"));
    setWindowTitle(QStringLiteral("User Status Report"));
    resize(680, 420);
    auto *layout = new QVBoxLayout(this);
    grdUsers = NewReportGrid(this, QStringLiteral("grdUsers"),
                             {QStringLiteral("Login"), QStringLiteral("Forename"), QStringLiteral("Surname"), QStringLiteral("Status"),
                              QStringLiteral("Admin"), QStringLiteral("Allowed Login"), QStringLiteral("Security")});
    const int widths[] = {120, 120, 120, 80, 64, 100};
    // The widths stop at column 5 because column 6, Security, is hidden just below.
    for (int c = 0; c < 6; ++c)
        grdUsers->setColumnWidth(c, widths[c]);
    grdUsers->setColumnHidden(6, true);
    // A click on a header sorts by that column, a second click the other way round.
    grdUsers->horizontalHeader()->setSectionsClickable(true);
    grdUsers->horizontalHeader()->setSortIndicatorShown(true);
    // The header turns its sort indicator before it sends sectionClicked, so the order read here
    // is already the new one.
    connect(grdUsers->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        grdUsers->sortItems(column, grdUsers->horizontalHeader()->sortIndicatorOrder());
    });
    layout->addWidget(grdUsers);
    auto *buttons = new QHBoxLayout;
    cmdRefresh = NewButton(this, QStringLiteral("cmdRefresh"), QStringLiteral("Refresh"));
    cmdClearLocks = NewButton(this, QStringLiteral("cmdClearLocks"), QStringLiteral("Clear Locks"));
    cmdClose = NewButton(this, QStringLiteral("cmdClose"), QStringLiteral("Close"));
    buttons->addStretch();
    buttons->addWidget(cmdClearLocks);
    buttons->addWidget(cmdRefresh);
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { runCommand([this] { FillUserStatus(); }); });
    connect(cmdClearLocks, &QPushButton::clicked, this, [this] { runCommand([this] { cmdClearLocksClick(); }); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { runCommand([this] { cmdCloseClick(); }); });
    createForm();
}

void TfrmUsrStat::FormCreate()
{
    FillUserStatus();
}

// m_closing is set at the end of cmdCloseClick, so closing by the window frame is refused.
void TfrmUsrStat::FormCloseQuery(bool &canClose)
{
    canClose = m_closing;
}

// Rows are thrown away and read afresh, so ticks changed since the last fill are lost on Refresh.
void TfrmUsrStat::FillUserStatus()
{
    grdUsers->setRowCount(0);
    for (const users::UserRow &row : users::ProductUsers(RequireSystemDatabase(aliases::CentralGlobal()))) {
        QStringList cells = users::UserStatusCells(row);
        // Column 5 arrives as text and becomes a box: "Y" gives a ticked box, and the text is
        // cleared so that it does not stand beside it.
        const bool allowed = cells.at(5) == QLatin1String("Y");
        cells[5].clear();
        AppendGridRow(grdUsers, cells);
        const int r = grdUsers->rowCount() - 1;
        SetCheckCell(grdUsers, r, 5, allowed);
        grdUsers->item(r, 5)->setData(KESTRUM_UNITY_ID::kShownRole, allowed); // what Close compares with
        // An administrator always may log in: the box shows it and does not change.
        if (cells.at(4) == QLatin1String("Yes")) {
            QTableWidgetItem *box = grdUsers->item(r, 5);
            box->setFlags(box->flags() & ~Qt::ItemIsUserCheckable);
            box->setToolTip(QStringLiteral("Administrators may always log in."));
        }
    }
}

// If a save throws, m_closing stays false and the form stays open with its ticks.
void TfrmUsrStat::cmdCloseClick()
{
    Database &central = RequireSystemDatabase(aliases::CentralGlobal());
    for (int r = 0; r < grdUsers->rowCount(); ++r) {
        // The boxes of administrators cannot be changed, so there is nothing to save for them.
        if (grdUsers->item(r, 4)->text() == QLatin1String("Yes"))
            continue;
        // The login is read from the row itself, so sorting the grid does not mix up users.
        users::SaveAllowLogin(central, grdUsers->item(r, 0)->text(), CheckCellText(grdUsers, r, 5) == QLatin1String("Y"),
                              grdUsers->item(r, 5)->data(KESTRUM_UNITY_ID::kShownRole).toBool());
    }
    m_closing = true;
    setModalResult(mrOk);
}

void TfrmUsrStat::cmdClearLocksClick()
{
    const int row = grdUsers->currentRow();
    if (row < 0 || !grdUsers->item(row, 0)) {
        dialogs::showInformation(QStringLiteral("Select the user whose locks are to be cleared."));
        return;
    }
    const QString user = grdUsers->item(row, 0)->text().trimmed();
    // The status is the one from the last fill, not a fresh look at who is logged in.
    const bool running = grdUsers->item(row, 3) && grdUsers->item(row, 3)->text() == QLatin1String("IN");
    QString question = QStringLiteral("Clear every record lock of %1?").arg(user);
    if (running)
        question += QStringLiteral("\n%1 is logged in now: records open on their screens lose their locks, and "
                                   "another user could change them at the same time.").arg(user);
    if (!dialogs::askYesNo(question))
        return;
    const int cleared = ClearUserLocks(user);
    dialogs::showInformation(QStringLiteral("%1 lock(s) of %2 cleared.").arg(cleared).arg(user));
}
