/*
 * Lets the user settle which employees a global update covers and answers their staff numbers. The
 * first page of nbkEmployee picks the source (everyone, a group or a filter), and Edit List copies
 * that source into lstStaff on the second page, where rows can be removed. OK prefers the rows of
 * lstStaff and falls back on the chosen source when the list has none. RunGlobalUpdateSelection
 * drives the form and reads SelectedStaff and cboGroups after it has closed.
 */
#include "fGlobUp.h"

#include "Aliases.h"
#include "DataSource.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "FilterDialog.h"
#include "Query.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "d_EmpDts.h"
#include "forms/Progress.h"
#include "uConnections.h"
#include "uGlobUp.h"
#include "uGroups.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>
#include "WaitCursor.h"

namespace { namespace KESTRUM_UNITY_ID {

Database &globUpDb()
{
    return RequireSystemDatabase(aliases::Employee());
}

// The progress window of the steps that walk employees.
std::unique_ptr<TfrmProgress> globUpProgress(QWidget *owner, int rows)
{
    auto progress = std::make_unique<TfrmProgress>(owner);
    progress->setWindowTitle(MessageText(243));
    // The maximum is kept at 1 or more: a Qt progress bar whose minimum and maximum are both 0
    // shows a busy indicator instead of progress, which is what an empty selection would otherwise
    // give.
    progress->Meter->setMaximum(qMax(1, rows));
    progress->show();
    return progress;
}

void step(TfrmProgress &progress, const QString &staffNo, int index, int every)
{
    progress.StepIt();
    progress.lblCaption->setText(MessageText(244) + QLatin1Char(' ') + staffNo);
    // index counts from 1, so with every = 10 the events are processed at rows 1, 11, 21 and so
    // on: the window paints at the first row and the loop is not slowed at each one. every must be
    // greater than 1, since index % 1 is 0 and the test would never hold.
    if (index % every == 1)
        QApplication::processEvents();
}

} } // namespace KESTRUM_UNITY_ID

using namespace KESTRUM_UNITY_ID;

TfrmGlobUp::TfrmGlobUp(QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmGlobUp"));
    setWindowTitle(QStringLiteral("Global Update"));
    lblCaptionTop->setText(QStringLiteral("Global Update"));
    auto *layout = new QVBoxLayout(ClientArea);
    auto *title = new QLabel(QStringLiteral("Please select the range of employees you would like to globally update"), ClientArea);
    title->setWordWrap(true);
    layout->addWidget(title);
    nbkEmployee = widgets::make<QStackedWidget>(ClientArea, "nbkEmployee");
    layout->addWidget(nbkEmployee, 1);

    auto *page = new QWidget(nbkEmployee);
    page->setObjectName(QStringLiteral("Default"));
    auto *def = new QVBoxLayout(page);
    rdoAll = widgets::make<QRadioButton>(page, "rdoAll", QStringLiteral("Update all employees"));
    rdoGroup = widgets::make<QRadioButton>(page, "rdoGroup", QStringLiteral("Update employees in the following group:"));
    cboGroups = widgets::make<QComboBox>(page, "cboGroups");
    cboGroups->addItems(groups::GroupNames(globUpDb()));
    // Filling a combo box selects its first entry; -1 takes that back, so an empty current text
    // means that no group has been chosen. cmdEditListClick and cmdokClick test for exactly that.
    cboGroups->setCurrentIndex(-1);
    cboGroups->setEnabled(false);
    rbFilter = widgets::make<QRadioButton>(page, "rbFilter", QStringLiteral("Filter by"));
    cmdFilter = widgets::commandButton(page, "cmdFilter", QStringLiteral("..."));
    cmdEditList = widgets::commandButton(page, "cmdEditList", QStringLiteral("Edit List"));
    rdoAll->setChecked(true);
    def->addWidget(rdoAll);
    def->addWidget(rdoGroup);
    def->addWidget(cboGroups);
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(rbFilter);
    filterRow->addWidget(cmdFilter);
    filterRow->addStretch();
    def->addLayout(filterRow);
    def->addStretch();
    def->addWidget(cmdEditList, 0, Qt::AlignLeft);
    nbkEmployee->addWidget(page);

    auto *listPage = new QWidget(nbkEmployee);
    listPage->setObjectName(QStringLiteral("List"));
    auto *list = new QVBoxLayout(listPage);
    list->addWidget(new QLabel(QStringLiteral("Hint: Right click to delete a person from the list"), listPage));
    lstStaff = widgets::make<QTreeWidget>(listPage, "lstStaff");
    lstStaff->setHeaderLabels({QStringLiteral("Staff Number"), QStringLiteral("Employee name")});
    lstStaff->setRootIsDecorated(false);
    lstStaff->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstStaff->setContextMenuPolicy(Qt::ActionsContextMenu);
    mnuDelete = new QAction(QStringLiteral("&Delete"), lstStaff);
    mnuDelete->setObjectName(QStringLiteral("delete"));
    lstStaff->addAction(mnuDelete);
    list->addWidget(lstStaff, 1);
    cmdBack = widgets::commandButton(listPage, "cmdBack", QStringLiteral("Back"));
    list->addWidget(cmdBack, 0, Qt::AlignLeft);
    nbkEmployee->addWidget(listPage);

    // The employees the user may see, filtered by the filter dialog.
    qryEmployee = new Query(this);
    qryEmployee->setObjectName(QStringLiteral("qryEmployee"));
    qryEmployee->setDatabase(&globUpDb());
    if (dmEmpDts) {
        const EmployeeFilter filter = dmEmpDts->BuildEmployeeFilter(QStringLiteral("Select * from master"), GetUserSecurityCode());
        // The statement has to be set before its parameters can be found by name, and the values
        // have to be bound before open() runs it.
        qryEmployee->setSql(filter.sql);
        for (auto it = filter.values.cbegin(); it != filter.values.cend(); ++it)
            qryEmployee->paramByName(it.key()).setValue(it.value());
    } else {
        qryEmployee->setSql(QStringLiteral("select * from master"));
    }
    qryEmployee->open();
    dsEmployee = new DataSource(qryEmployee, this);
    dlgEmployee = new FilterDialog(this);
    dlgEmployee->setObjectName(QStringLiteral("dlgEmployee"));
    dlgEmployee->setDataSource(dsEmployee);

    connect(rdoAll, &QRadioButton::clicked, this, [this] { rdoAllClick(); });
    connect(rdoGroup, &QRadioButton::clicked, this, [this] { rdoGroupClick(); });
    // Uses clicked, not toggled: cmdFilterClick checks this button itself, and setChecked does not
    // emit clicked, so the filter dialog opens once whether the user presses the radio button or
    // the "..." button.
    connect(rbFilter, &QRadioButton::clicked, this, [this] { runCommand([this] { cmdFilterClick(); }); });
    connect(cmdFilter, &QPushButton::clicked, this, [this] { runCommand([this] { cmdFilterClick(); }); });
    connect(cmdEditList, &QPushButton::clicked, this, [this] { runCommand([this] { cmdEditListClick(); }); });
    connect(cmdBack, &QPushButton::clicked, this, [this] { cmdBackClick(); });
    // Help beside OK and Cancel.
    cmdHelp = widgets::pushButton(this, "cmdHelp", QStringLiteral("Help"));
    // The row with OK and Cancel is not built here, so it is found by looking for the box layout
    // that contains cmdCancel; indexOf gives -1 for the others.
    for (QBoxLayout *buttons : findChildren<QBoxLayout *>())
        if (buttons->indexOf(cmdCancel) >= 0)
            buttons->addWidget(cmdHelp);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { runCommand([this] { showHelp(); }); });
    connect(mnuDelete, &QAction::triggered, this, [this] { deleteClick(); });
    resize(520, 440);
    createForm();
}

TfrmGlobUp::~TfrmGlobUp() = default;

void TfrmGlobUp::FormClose()
{
    TfrmBasDialog::FormClose();
    // The filter is taken off while the query it works on is still open, and the query is closed
    // after that. SelectedStaff and cboGroups are left alone, because RunGlobalUpdateSelection
    // reads them once the form has closed.
    dlgEmployee->clearFilter();
    qryEmployee->close();
}

void TfrmGlobUp::rdoAllClick()
{
    // Dropping the group matters beyond the look of the form: RunGlobalUpdateSelection answers the
    // combo's text as the group, and that must be empty when all employees are meant.
    cboGroups->setCurrentIndex(-1);
    cboGroups->setEnabled(false);
}

void TfrmGlobUp::rdoGroupClick()
{
    cboGroups->setEnabled(true);
    cboGroups->setFocus();
}

void TfrmGlobUp::cmdFilterClick()
{
    // Needed when the "..." button is used directly: without it the source would stay at the radio
    // button checked before, and the filter would not count.
    rbFilter->setChecked(true);
    cboGroups->setEnabled(false);
    dlgEmployee->execute();
}

void TfrmGlobUp::cmdEditListClick()
{
    // Emptied before the checks below, so when the group is missing and the method returns, no
    // rows of an earlier source remain to be taken by cmdokClick.
    lstStaff->clear();
    QList<globup::StaffRow> rows;
    if (rdoAll->isChecked()) {
        if (dmEmpDts)
            rows = globup::VisibleRows(*dmEmpDts, QStringLiteral("select staffno,postname from master"), GetUserSecurityCode());
    } else if (rdoGroup->isChecked()) {
        if (cboGroups->currentText().isEmpty()) {
            dialogs::showMessage(MessageText(200));
            cboGroups->setFocus();
            return;
        }
        rows = globup::GroupRows(globUpDb(), cboGroups->currentText(), dmEmpDts->qryEmpDts);
    } else {
        // Reads the form's own query, which the filter dialog works on through dsEmployee.
        rows = globup::QueryRows(*qryEmployee);
    }
    std::unique_ptr<TfrmProgress> progress = globUpProgress(this, int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        // Constructing the item with the tree as parent appends it and gives the tree ownership,
        // so the pointer is not needed afterwards.
        auto *item = new QTreeWidgetItem(lstStaff, {rows.at(i).first, rows.at(i).second});
        Q_UNUSED(item);
        step(*progress, rows.at(i).first, i + 1, rdoAll->isChecked() ? 10 : 5);
    }
    nbkEmployee->setCurrentIndex(1);
}

void TfrmGlobUp::cmdBackClick()
{
    // Leaves lstStaff filled. OK on the first page therefore still answers the edited list, even
    // if another radio button is chosen, until Edit List builds it again.
    nbkEmployee->setCurrentIndex(0);
}

void TfrmGlobUp::deleteClick()
{
    // Runs from the last row up because removing a row shifts those below it. With rows 1 and 2
    // selected, going down would remove row 1, move the old row 2 to index 1 and step past it.
    for (int i = lstStaff->topLevelItemCount() - 1; i >= 0; --i)
        if (lstStaff->topLevelItem(i)->isSelected())
            delete lstStaff->takeTopLevelItem(i);
}

void TfrmGlobUp::cmdokClick()
{
    // Starts from nothing on each press: a press refused for a missing group leaves no staff
    // numbers behind from an earlier one.
    SelectedStaff.clear();
    if (lstStaff->topLevelItemCount() > 0) {
        for (int i = 0; i < lstStaff->topLevelItemCount(); ++i)
            SelectedStaff << lstStaff->topLevelItem(i)->text(0);
    } else if (rdoAll->isChecked()) {
        if (dmEmpDts)
            SelectedStaff = globup::StaffOf(globup::VisibleRows(*dmEmpDts, dmEmpDts->qryEmpDts.sql(), GetUserSecurityCode()));
    } else if (rdoGroup->isChecked()) {
        if (cboGroups->currentText().isEmpty()) {
            dialogs::showMessage(MessageText(200));
            cboGroups->setFocus();
            return;
        }
        SelectedStaff = globup::VisibleGroupStaff(globUpDb(), cboGroups->currentText(), *qryEmployee);
    } else {
        SelectedStaff = globup::StaffOf(globup::QueryRows(*qryEmployee));
    }
    // The inherited handler is what ends the dialog, so it is called after SelectedStaff is
    // complete; the refusal above returns without reaching it, which keeps the form open.
    TfrmBasDialog::cmdokClick();
}

bool RunGlobalUpdateSelection(QWidget *parent, QStringList &staff, QString &group)
{
    WaitCursor wait;
    std::unique_ptr<TfrmGlobUp> form;
    form = std::make_unique<TfrmGlobUp>(parent);
    // The wait cursor covers the constructor, which reads the group names and opens the employee
    // query; it must be gone before the modal form takes input.
    wait.restore();
    if (form->showModal() != TfrmBasDialog::mrOk)
        return false;
    // On Cancel both output arguments keep the caller's values. On OK they are overwritten before
    // the empty check, so callers must go by the return value and not by whether group is filled.
    staff = form->SelectedStaff;
    group = form->cboGroups->currentText();
    if (staff.isEmpty()) {
        dialogs::showMessage(QStringLiteral("No employees were selected."));
        return false;
    }
    return true;
}
