/*
 * Fills a tree widget from the nodes that advisors::AdvisorTree returns and turns the chosen item
 * back into a file to open. FormShow rebuilds the tree, so a document list is read again each time
 * it runs. An item keeps just its name, icon and folder flag; OpenAdvisorDocument therefore
 * derives the path from the names on the way up to the root. The OK button and a double-click
 * share that one method, both through runCommand.
 */
#include "fHRAdv.h"

#include "uReportGrid.h"
#include "uUsers.h"

#include "DialogService.h"
#include "Common.h"
#include "forms/fHelp.h"
#include "forms/fTranslate.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uShared.h"
#include "forms/uSharedForms.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "WaitCursor.h"

namespace { namespace KESTRUM_UNITY_ID {

// Adds the nodes depth first by calling itself for the children of each node. A null parent puts
// the items at the top level of the tree; an empty list ends the recursion.
void addNodes(QTreeWidget *tree, QTreeWidgetItem *parent, const QList<advisors::Node> &nodes)
{
    QStyle *style = tree->style();
    for (const advisors::Node &node : nodes) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, node.name);
        item->setIcon(0, style->standardIcon(node.folder ? QStyle::SP_DirClosedIcon : QStyle::SP_FileIcon));
        // An empty folder has no child items, just like a document, so the flag is stored for
        // OpenAdvisorDocument to tell them apart.
        item->setData(0, Qt::UserRole, node.folder);
        addNodes(tree, item, node.children);
    }
}

void numberedBox(int number)
{
    DialogService::instance().messageBox(dialogs::productCaption(), MessageHeading(number) + MessageText(number),
                                         DialogService::Information, DialogService::Ok);
}

} } // namespace KESTRUM_UNITY_ID

TfrmHRAdv::TfrmHRAdv(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmHRAdv"));
    setWindowTitle(QStringLiteral("Select a HR Advisor Document"));
    resize(460, 480);
    auto *layout = new QVBoxLayout(this);
    tvwList = new QTreeWidget(this);
    tvwList->setObjectName(QStringLiteral("tvwList"));
    tvwList->setHeaderHidden(true);
    tvwList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(tvwList);
    lblEmpty = new QLabel(this);
    lblEmpty->setObjectName(QStringLiteral("lblEmpty"));
    lblEmpty->setWordWrap(true);
    lblEmpty->hide();
    layout->addWidget(lblEmpty);
    auto *buttons = new QHBoxLayout;
    cmdHelp = NewButton(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    cmdOK = NewButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"));
    cmdCancel = NewButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { runCommand([this] { OpenAdvisorDocument(); }); });
    connect(tvwList, &QTreeWidget::itemDoubleClicked, this, [this] { runCommand([this] { OpenAdvisorDocument(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowHelpFor(this); });
    InstallFormHelp(this);
    connect(tvwList, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *item) { item->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon)); });
    connect(tvwList, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem *item) { item->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon)); });
    createForm();
}

void TfrmHRAdv::FormShow()
{
    TranslateFormOrReport(this, LanguageCode);
    StripButtonAccelerators(this);
    FillAdvisorTree();
    WaitCursor::restoreAll();
}

// Clearing deletes the old items, so item pointers, the selection and the expanded state do not
// survive a refill.
void TfrmHRAdv::FillAdvisorTree()
{
    tvwList->clear();
    const QString folder = advisors::AdvisorsFolder();
    KESTRUM_UNITY_ID::addNodes(tvwList, nullptr, advisors::AdvisorTree(folder));
    const bool empty = tvwList->topLevelItemCount() == 0;
    // With no folder returned, the message names "advisors" under the global system directory, so
    // the user still sees a place to put documents.
    lblEmpty->setText(empty ? QStringLiteral("No HR advisor documents are kept on this site yet. PDF documents put in the folder %1 "
                                             "are listed here.")
                                  .arg(QDir::toNativeSeparators(folder.isEmpty() ? GetGlobalSystemDirectory() + QStringLiteral("advisors") : folder))
                            : QString());
    lblEmpty->setVisible(empty);
    cmdOK->setEnabled(!empty);
}

void TfrmHRAdv::OpenAdvisorDocument()
{
    QTreeWidgetItem *item = tvwList->currentItem();
    // Nothing is selected, or the item has children: a double-click on a filled folder just
    // expands or collapses it, without a message.
    if (!item || item->childCount() > 0)
        return;
    QStringList names;
    // Walks from the item up to its top-level ancestor; prepending puts the outermost name first.
    // "Leave" inside "Policies" gives {"Policies", "Leave"}.
    for (QTreeWidgetItem *node = item; node; node = node->parent())
        names.prepend(node->text(0));
    // A folder that reaches this point is an empty one. It gets an empty path and so the same
    // message as a document for which DocumentPath returns nothing.
    const QString file = item->data(0, Qt::UserRole).toBool() ? QString() : advisors::DocumentPath(names);
    if (file.isEmpty()) {
        KESTRUM_UNITY_ID::numberedBox(204);
        return;
    }
    if (!OpenWithShell(file))
        KESTRUM_UNITY_ID::numberedBox(205);
}
