/*
 * Lists the product's users and stores changes to the ticks in the "Allowed" column. FillUsers
 * reads the users from the central database and keeps two hidden values in the row's items: the
 * tick as read in column 4 and the raw administrator flag in column 5. cmdUpdateClick works from
 * the grid and these values, then fills the grid again. Refresh also goes through FillUsers, so
 * ticks not yet stored are lost by it.
 */
#include "fLogIn.h"

#include "uReportGrid.h"
#include "uUsers.h"

#include "Aliases.h"
#include "DialogService.h"
#include "uConnections.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {
// The permission a row's box showed when the grid was filled.
constexpr int kShownRole = Qt::UserRole + 1;
} } // namespace KESTRUM_UNITY_ID

TfrmLogIn::TfrmLogIn(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmLogIn"));
    setWindowTitle(QStringLiteral("Users Report"));
    resize(640, 420);
    auto *layout = new QVBoxLayout(this);
    grdUsers = NewReportGrid(this, QStringLiteral("grdUsers"),
                             {QStringLiteral("Username"), QStringLiteral("Forenames"), QStringLiteral("Surname"),
                              QStringLiteral("Logged in"), QStringLiteral("Allowed"), QStringLiteral("Administrator")});
    grdUsers->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grdUsers);
    auto *buttons = new QHBoxLayout;
    cmdRefresh = NewButton(this, QStringLiteral("cmdRefresh"), QStringLiteral("Refresh"));
    cmdUpdate = NewButton(this, QStringLiteral("cmdUpdate"), QStringLiteral("Update"));
    cmdExit = NewButton(this, QStringLiteral("cmdExit"), QStringLiteral("Exit"));
    buttons->addStretch();
    for (QPushButton *b : {cmdRefresh, cmdUpdate, cmdExit})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { runCommand([this] { FillUsers(); }); });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { runCommand([this] { cmdUpdateClick(); }); });
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    createForm();
}

void TfrmLogIn::FormShow()
{
    FillUsers();
}

void TfrmLogIn::FillUsers()
{
    // Emptied before the database is reached, so a failing read leaves no old rows that could be
    // taken for current ones.
    grdUsers->setRowCount(0);
    for (const users::UserRow &row : users::ProductUsers(RequireSystemDatabase(aliases::CentralGlobal()))) {
        QStringList cells = users::UsersReportCells(row);
        // Just an exact "Y" gives a tick. The text is then cleared, leaving the box alone to show
        // the state.
        const bool allowed = cells.at(4) == QLatin1String("Y");
        cells[4].clear();
        // The administrator flag reads Yes or No; the cell keeps the flag as stored for Update.
        const QString administrator = cells.at(5);
        cells[5] = administrator.trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Yes") : QStringLiteral("No");
        AppendGridRow(grdUsers, cells);
        // The appended row is the last one, hence rowCount() - 1. The hidden values can be set
        // only after AppendGridRow, as they live on the cells' items.
        SetCheckCell(grdUsers, grdUsers->rowCount() - 1, 4, allowed);
        grdUsers->item(grdUsers->rowCount() - 1, 4)->setData(KESTRUM_UNITY_ID::kShownRole, allowed); // what Update compares with
        grdUsers->item(grdUsers->rowCount() - 1, 5)->setData(Qt::UserRole, administrator);
    }
    grdUsers->resizeColumnsToContents();
}

void TfrmLogIn::cmdUpdateClick()
{
    Database &central = RequireSystemDatabase(aliases::CentralGlobal());
    for (int r = 0; r < grdUsers->rowCount(); ++r) {
        const bool allowed = CheckCellText(grdUsers, r, 4) == QLatin1String("Y");
        // Tests the stored flag, not the Yes or No on screen. "false" in any case lets the row be
        // saved; an empty flag reads No in the grid but still counts as an administrator here.
        if (grdUsers->item(r, 5)->data(Qt::UserRole).toString().toUpper() != QLatin1String("FALSE")) {
            // An administrator (or a flag that is not plainly false) always keeps the log-in.
            if (!allowed) {
                // The tick is put back before the box opens, and the loop then goes on, so one
                // refused row does not stop the others from being saved.
                SetCheckCell(grdUsers, r, 4, true);
                DialogService::instance().messageBox(dialogs::productCaption(),
                                                     QStringLiteral("Cannot prevent administrators from logging in."),
                                                     DialogService::Information, DialogService::Ok);
            }
            continue;
        }
        // Both states are handed over: a user shown as allowed and since unticked goes in as
        // false, then true.
        users::SaveAllowLogin(central, grdUsers->item(r, 0)->text(), allowed,
                              grdUsers->item(r, 4)->data(KESTRUM_UNITY_ID::kShownRole).toBool());
    }
    // The window stays open: it shows what is now stored, another user's changes included.
    FillUsers();
}
