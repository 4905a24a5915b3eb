/*
 * Lists the product's users with a check box each and hands back the security codes of the ticked
 * ones. The list is filled at the first show and keeps its ticks after the dialog closes, so the
 * codes can be read from it afterwards.
 */
#include "forms/frestrict.h"

#include "Aliases.h"
#include "WidgetFactory.h"
#include "uConnections.h"
#include "uRestrict.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmRestrictUserlist::TfrmRestrictUserlist(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRestrictUserlist"));
    setWindowTitle(QStringLiteral("Restrict Users"));
    resize(440, 380);
    auto *layout = new QVBoxLayout(this);
    lblSelect = widgets::label(this, "lblSelect", QStringLiteral("Select all Users who will be restricted from"));
    lblName = widgets::label(this, "lblName", {});
    QFont bold = lblName->font();
    bold.setBold(true);
    lblName->setFont(bold);
    lvwUsers = widgets::make<QTreeWidget>(this, "lvwUsers");
    lvwUsers->setColumnCount(3);
    lvwUsers->setHeaderLabels({QStringLiteral("Username"), QStringLiteral("Name"), QStringLiteral("Code")});
    lvwUsers->setRootIsDecorated(false);
    // The code is kept in the row but not shown; CheckedSecurityCodes reads it from this column,
    // number 2.
    lvwUsers->setColumnHidden(2, true);
    lvwUsers->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    cmdOK = widgets::pushButton(this, "cmdOK", QStringLiteral("OK"));
    cmdCancel = widgets::pushButton(this, "cmdCancel", QStringLiteral("Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addWidget(lblSelect);
    layout->addWidget(lblName);
    layout->addWidget(lvwUsers);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmRestrictUserlist::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmRestrictUserlist::cmdCancelClick);
}

void TfrmRestrictUserlist::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show fills the list. Filling it again whenever the window reappears would
    // lose the user's ticks.
    if (!m_filled)
        FormShow();
}

// A direct call rebuilds the list with every user unticked, and the first show then leaves it
// alone.
void TfrmRestrictUserlist::FormShow()
{
    m_filled = true;
    lvwUsers->clear();
    for (const ProductUser &user : ProductUsers(RequireSystemDatabase(aliases::CentralGlobal()))) {
        auto *item = new QTreeWidgetItem(lvwUsers, {user.userCode, user.name, user.securityCode});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The flag alone draws no check box; the item needs a check state as well.
        item->setCheckState(0, Qt::Unchecked);
    }
    lvwUsers->resizeColumnToContents(0);
}

void TfrmRestrictUserlist::cmdOKClick()
{
    accept();
}

void TfrmRestrictUserlist::cmdCancelClick()
{
    reject();
}

// The codes come in list order, and the result is empty when nobody is ticked. It does not look at
// how the dialog was closed, so the caller has to check for OK.
QStringList TfrmRestrictUserlist::CheckedSecurityCodes() const
{
    QStringList codes;
    for (int i = 0; i < lvwUsers->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvwUsers->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            codes << item->text(2);
    }
    return codes;
}
