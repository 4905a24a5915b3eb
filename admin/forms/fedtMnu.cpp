/*
 * Lets the user take entries out of the main menu and put them back, with the remaining entries in
 * a tree and the removed component names in a list. The constructor fills both once: the tree from
 * the visible actions of the menu bar, less the names menuhiding reports as removed. Delete1Click
 * and Restore1Click then pass one component name at a time to menuhiding and adjust the widgets
 * themselves, without filling them again. The component name stored in each node links the tree,
 * the list and the database.
 */
#include "UnityId.h"
#include "fedtMnu.h"

#include "uMenuHiding.h"
#include "uReportGrid.h"

#include "Aliases.h"
#include "Database.h"
#include "uConnections.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <functional>

namespace { namespace KESTRUM_UNITY_ID {

Database &setupDatabase()
{
    return RequireSystemDatabase(aliases::VezozaVU());
}

QString captionOf(const QAction *action)
{
    // A separator gets a fixed line as its caption, so it shows up as a node of its own in the
    // tree.
    if (action->isSeparator())
        return QStringLiteral("______");
    // Accelerator marks go; a doubled "&" stands for the character itself.
    QString text = action->text();
    // The doubled mark is parked as \x01 first, or the next step would remove it with the single
    // ones. "Save && &Close" becomes "Save \x01 &Close", then "Save \x01 Close", and ends as "Save
    // & Close".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// The component name of an entry: a sub-menu is named by its menu, an item by itself.
QString nameOf(const QAction *action)
{
    if (const QMenu *menu = action->menu())
        return menu->objectName();
    return action->objectName();
}

} } // namespace KESTRUM_UNITY_ID

TfrmEdtMnu::TfrmEdtMnu(const QMenuBar *menu, QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmEdtMnu"));
    setWindowTitle(QStringLiteral("Edit Menu"));
    resize(460, 520);
    auto *layout = new QVBoxLayout(ClientArea);
    lblNote = new QLabel(QStringLiteral("Effects will only take place next time you enter Kestrum"), ClientArea);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    layout->addWidget(lblNote);
    pgcMenu = new QTabWidget(ClientArea);
    pgcMenu->setObjectName(QStringLiteral("pgcMenu"));
    tbsMenu = new QWidget(pgcMenu);
    tbsMenu->setObjectName(QStringLiteral("tbsMenu"));
    auto *menuPage = new QVBoxLayout(tbsMenu);
    tvwMenu = new QTreeWidget(tbsMenu);
    tvwMenu->setObjectName(QStringLiteral("tvwMenu"));
    tvwMenu->setHeaderHidden(true);
    tvwMenu->setContextMenuPolicy(Qt::CustomContextMenu);
    menuPage->addWidget(tvwMenu, 1);
    menuPage->addWidget(new QLabel(QStringLiteral("Hint: Right click to delete an item from the menu."), tbsMenu));
    pgcMenu->addTab(tbsMenu, QStringLiteral("Menu"));
    tbsRemoved = new QWidget(pgcMenu);
    tbsRemoved->setObjectName(QStringLiteral("tbsRemoved"));
    auto *removedPage = new QVBoxLayout(tbsRemoved);
    removedPage->addWidget(new QLabel(QStringLiteral("Component Name"), tbsRemoved));
    lstRemoved = new QListWidget(tbsRemoved);
    lstRemoved->setObjectName(QStringLiteral("lstRemoved"));
    lstRemoved->setContextMenuPolicy(Qt::CustomContextMenu);
    removedPage->addWidget(lstRemoved, 1);
    removedPage->addWidget(new QLabel(QStringLiteral("Hint: Right click to restore an item to the menu."), tbsRemoved));
    pgcMenu->addTab(tbsRemoved, QStringLiteral("Removed"));
    layout->addWidget(pgcMenu, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdExit = NewButton(ClientArea, QStringLiteral("cmdExit"), QStringLiteral("&Exit"));
    buttons->addWidget(cmdExit);
    layout->addLayout(buttons);
    // Delete and Restore write to the database at once, so there is nothing to confirm; Exit
    // closes through cmdCancelClick and undoes nothing.
    cmdok->hide();
    cmdCancel->hide();

    popMenu = new QMenu(this);
    popMenu->setObjectName(QStringLiteral("popMenu"));
    QAction *del = popMenu->addAction(QStringLiteral("&Delete"));
    del->setObjectName(QStringLiteral("Delete1"));
    popRemoved = new QMenu(this);
    popRemoved->setObjectName(QStringLiteral("popRemoved"));
    QAction *restore = popRemoved->addAction(QStringLiteral("&Restore"));
    restore->setObjectName(QStringLiteral("Restore1"));
    connect(del, &QAction::triggered, this, [this] { Delete1Click(); });
    connect(restore, &QAction::triggered, this, [this] { Restore1Click(); });
    // The position arrives in viewport coordinates, as for other Qt scroll areas, hence the
    // mapping through the viewport and not the tree itself.
    connect(tvwMenu, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { popMenu->popup(tvwMenu->viewport()->mapToGlobal(at)); });
    connect(lstRemoved, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { popRemoved->popup(lstRemoved->viewport()->mapToGlobal(at)); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdCancelClick(); });

    // Needs tvwMenu and lstRemoved to exist already, as it writes to both.
    fill(menu);
    createForm();
}

QString TfrmEdtMnu::ComponentName(const QTreeWidgetItem *node)
{
    // Reads the name that FillMenuTree stored under Qt::UserRole in column 0; a null node gives an
    // empty string.
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

void TfrmEdtMnu::FillMenuTree(QTreeWidget *tree, const QMenuBar *menu)
{
    // Held in a std::function because the lambda calls itself by name for sub-menus. A null
    // "under" marks the top level, where nodes are attached to the tree.
    std::function<void(const QList<QAction *> &, QTreeWidgetItem *)> add = [&](const QList<QAction *> &actions, QTreeWidgetItem *under) {
        for (QAction *action : actions) {
            // Skipping a hidden action also skips its whole sub-menu, since the recursion is never
            // reached.
            if (!action->isVisible())
                continue;
            auto *node = under ? new QTreeWidgetItem(under) : new QTreeWidgetItem(tree);
            node->setText(0, KESTRUM_UNITY_ID::captionOf(action));
            node->setData(0, Qt::UserRole, KESTRUM_UNITY_ID::nameOf(action));
            if (action->menu())
                add(action->menu()->actions(), node);
        }
    };
    if (menu)
        add(menu->actions(), nullptr);
}

void TfrmEdtMnu::fill(const QMenuBar *menu)
{
    FillMenuTree(tvwMenu, menu);

    const QStringList removed = menuhiding::RemovedNames(KESTRUM_UNITY_ID::setupDatabase());
    const auto isRemoved = [&removed](const QString &name) {
        // Entries without a component name stay in the tree, even if the removed list holds an
        // empty string.
        return !name.isEmpty() && removed.contains(name, Qt::CaseInsensitive);
    };
    // From the last node to the first, so that removing a node leaves the ones still to visit.
    QList<QTreeWidgetItem *> nodes;
    for (QTreeWidgetItemIterator it(tvwMenu); *it; ++it)
        nodes << *it;
    // The iterator lists a parent before its children, so the backward walk reaches the children
    // first. Deleting a parent also frees its children, whose pointers have then already been
    // passed; walking forward would go on to use freed nodes.
    for (auto it = nodes.crbegin(); it != nodes.crend(); ++it) {
        if (isRemoved(ComponentName(*it)))
            delete *it;
    }
    lstRemoved->addItems(removed);
}

void TfrmEdtMnu::Delete1Click()
{
    QTreeWidgetItem *node = tvwMenu->currentItem();
    if (!node)
        return;
    const QString name = ComponentName(node);
    menuhiding::Remove(KESTRUM_UNITY_ID::setupDatabase(), name);
    lstRemoved->addItem(name);
    delete node; // with its sub-nodes
}

void TfrmEdtMnu::Restore1Click()
{
    QListWidgetItem *row = lstRemoved->currentItem();
    // In Qt the current row and the selection are separate, so a row can be current without being
    // selected; both are required before anything is restored.
    if (!row || !row->isSelected())
        return;
    // The name is read from the row, so this has to come before the row is deleted.
    menuhiding::Restore(KESTRUM_UNITY_ID::setupDatabase(), row->text());
    delete row;
}
