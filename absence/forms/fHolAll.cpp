/*
 * Lists the employees of the shared employee query in a tree, with their allowance and manual
 * flag, for editing one at a time. The first show fills the tree by walking the query, whose
 * current employee is remembered so that closing can put the cursor back. Editing moves the same
 * query to the chosen employee, opens a further dialog and, on acceptance, reads the new texts
 * back from the query. The rows are copies, so sorting rearranges the tree and leaves the query
 * alone.
 */
#include "fHolAll.h"

#include "Common.h"
#include "Field.h"
#include "Query.h"
#include "WaitCursor.h"
#include "WidgetFactory.h"
#include "fEdtAll.h"
#include "forms/fBaseBlk.h"
#include "forms/fHelp.h"
#include "forms/fTranslate.h"
#include "uHolAll.h"
#include "uLeave.h"
#include "uSettings.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

// The query is borrowed, not owned, and may be null; FormShow, btnEditClick and FormClose each
// test for that.
TfrmHolAll::TfrmHolAll(QWidget *parent)
    : QDialog(parent)
    , m_master(CurrentEmployeeMaster())
{
    setObjectName(QStringLiteral("frmHolAll"));
    setWindowTitle(QStringLiteral("Manually Change Holiday Allowances"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *layout = new QVBoxLayout(this);
    lstStaffNo = widgets::make<QTreeWidget>(this, "lstStaffNo");
    lstStaffNo->setHeaderLabels({QStringLiteral("Staffno"), QStringLiteral("Forename"), QStringLiteral("Surname"),
                                 QStringLiteral("Allowance"), QStringLiteral("Manual")});
    lstStaffNo->setRootIsDecorated(false);
    lstStaffNo->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstStaffNo->setAllColumnsShowFocus(true);
    lstStaffNo->header()->setSectionsClickable(true);
    lstStaffNo->header()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(lstStaffNo, 1);
    auto *buttons = new QHBoxLayout;
    btnEdit = widgets::pushButton(this, "btnEdit", QStringLiteral("&Edit"));
    cmdOK = widgets::pushButton(this, "cmdOK", QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdHelp = widgets::pushButton(this, "cmdHelp", QStringLiteral("Help"));
    buttons->addWidget(btnEdit);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdHelp);
    layout->addLayout(buttons);
    resize(560, 420);
    connect(btnEdit, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { btnEditClick(); }); });
    connect(lstStaffNo, &QTreeWidget::itemDoubleClicked, this, [this] { TfrmBaseBlank::runCommand([this] { btnEditClick(); }); });
    connect(lstStaffNo->header(), &QHeaderView::sectionClicked, this, [this](int column) { lstStaffNoColumnClick(column); });
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowHelpFor(this); });
    InstallFormHelp(this);
}

void TfrmHolAll::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can receive several show events; the flag keeps a later one from refilling the list
    // and resetting the sort.
    if (!m_shown) {
        m_shown = true;
        TfrmBaseBlank::runCommand([this] { FormShow(); });
    }
}

void TfrmHolAll::FormShow()
{
    // A title click flips the sign before it sorts, so starting at -1 makes the first click sort
    // with +1.
    SortDirection = -1;
    if (GetLanguageOn())
        TranslateFormOrReport(this, LanguageCode);
    lstStaffNo->clear();
    if (!m_master || !m_master->active())
        return;
    Query &q = *m_master;
    q.disableControls();
    // The loop below runs the query to its end, so the current employee is noted for the locate
    // after it and for FormClose. An empty query gives an empty text, and then neither locate is
    // made.
    m_rememberedStaffNo = q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("StaffNo")).asString();
    for (q.first(); !q.eof(); q.next()) {
        auto *item = new QTreeWidgetItem(lstStaffNo);
        int column = 0;
        // This order must match the header labels, and btnEditClick rewrites columns 3 and 4 by
        // number.
        for (const char *field : {"StaffNo", "Forenames", "Surname", "LeaveAllowance", "LManHol"})
            item->setText(column++, q.fieldByName(QLatin1String(field)).asString());
    }
    if (!m_rememberedStaffNo.isEmpty())
        q.locate(QStringLiteral("StaffNo"), m_rememberedStaffNo);
    q.enableControls();
    WaitCursor::restoreAll();
}

void TfrmHolAll::lstStaffNoColumnClick(int column)
{
    SortColumn = column;
    // One sign serves the whole list, so it flips at each title click, whichever column is
    // clicked.
    SortDirection = -SortDirection;
    QList<QTreeWidgetItem *> items;
    // Taking an item out hands its ownership to the caller without deleting it, so each one must
    // go back into the tree below.
    while (lstStaffNo->topLevelItemCount() > 0)
        items << lstStaffNo->takeTopLevelItem(0);
    std::stable_sort(items.begin(), items.end(), [this](QTreeWidgetItem *a, QTreeWidgetItem *b) {
        // Ascending order puts the smaller first whatever the direction's sign means.
        return CompareAllowanceTexts(a->text(SortColumn), b->text(SortColumn), SortDirection) < 0;
    });
    lstStaffNo->addTopLevelItems(items);
}

void TfrmHolAll::btnEditClick()
{
    QTreeWidgetItem *item = lstStaffNo->currentItem();
    if (!item || !m_master)
        return;
    WaitCursor wait;
    TfrmEdtAll dialog(this);
    Query &q = *m_master;
    q.locate(QStringLiteral("StaffNo"), item->text(0));
    QCoreApplication::processEvents();
    q.edit();
    q.fieldByName(QStringLiteral("LManHol")).setAsString(QStringLiteral("True"));
    // The normal pointer returns before the modal dialog opens; otherwise the wait cursor would
    // stay while the user types.
    wait.restore();
    if (dialog.exec() == QDialog::Accepted) {
        item->setText(3, q.fieldByName(QStringLiteral("LeaveAllowance")).asString());
        item->setText(4, q.fieldByName(QStringLiteral("LManHol")).asString());
    }
}

void TfrmHolAll::FormClose()
{
    if (m_master && m_master->active() && !m_rememberedStaffNo.isEmpty())
        m_master->locate(QStringLiteral("StaffNo"), m_rememberedStaffNo);
}

// Accept, reject and Escape all end in done, so overriding it restores the query's employee
// whichever way the dialog closes.
void TfrmHolAll::done(int result)
{
    FormClose();
    QDialog::done(result);
}
