/*
 * Runs a three-page wizard that applies one holiday scheme to all listed employees or to one group
 * of them. The constructor builds the pages and fills the group and scheme lists, and the Next
 * handler checks each choice before it moves on. On the last page Next starts process(), which
 * reads the choices straight from the widgets, so the earlier checks must have passed. m_processed
 * ties the steps together: once a run has ended it blocks both a second run and going back.
 */
#include "fSchWiz.h"

#include "Common.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "forms/fHelp.h"
#include "logfile.h"
#include "uConnections.h"
#include "uErrorText.h"
#include "uLeave.h"
#include "uMessages.h"
#include "uWizEOY.h"
#include "uWizardPages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

// Reads the staff numbers by row index from the employee query that is already open, trimmed and
// in list order. The result is empty when the data module is missing or its query is closed.
QStringList programList()
{
    QStringList staff;
    if (!dmEmpDts || !dmEmpDts->qryEmpDts.active())
        return staff;
    Query &list = dmEmpDts->qryEmpDts;
    for (int row = 0; row < list.recordCount(); ++row)
        staff << list.valueAt(row, list.fieldByName(QStringLiteral("StaffNo")).index()).toString().trimmed();
    return staff;
}

} } // namespace KESTRUM_UNITY_ID

// ListedStaff starts out as programList but is not called here. process() calls it, so the run
// uses the employee list as it stands at that moment.
TfrmSchWiz::TfrmSchWiz(QWidget *parent)
    : QDialog(parent)
    , ListedStaff(KESTRUM_UNITY_ID::programList)
{
    setObjectName(QStringLiteral("frmSchWiz"));
    setWindowTitle(QStringLiteral("Holiday Scheme Update"));
    resize(520, 400);
    auto *outer = new QVBoxLayout(this);
    pages = widgets::make<QStackedWidget>(this, "pages");
    outer->addWidget(pages, 1);

    QVBoxLayout *group = AddWizardPage(pages, "pagGroup", QStringLiteral("Select Employees"),
                                                      QStringLiteral("Please select which Employees you wish the Holiday Scheme to apply to."));
    // Page values double as indexes into the stack, so the pages must be added in the order of the
    // enum.
    QWidget *groupPage = pages->widget(pagGroup);
    rbAll = widgets::make<QRadioButton>(groupPage, "rbAll", QStringLiteral("All Employees"));
    rbGroup = widgets::make<QRadioButton>(groupPage, "rbGroup", QStringLiteral("Employees in Group"));
    lstGroups = widgets::make<QListWidget>(groupPage, "lstGroups");
    lstGroups->setToolTip(QStringLiteral("Group Name"));
    rbAll->setChecked(true);
    lstGroups->setEnabled(false);
    group->addWidget(rbAll);
    group->addWidget(rbGroup);
    group->addWidget(lstGroups, 1);
    connect(rbGroup, &QRadioButton::toggled, lstGroups, &QWidget::setEnabled);

    QVBoxLayout *scheme = AddWizardPage(
        pages, "pagScheme", QStringLiteral("Select Holiday Scheme"),
        QStringLiteral("Please select the Holiday Scheme you wish to apply to the selected Employees."));
    grdSchemes = widgets::readOnlyTable(pages->widget(pagScheme), "grdSchemes", {QStringLiteral("Scheme")});
    grdSchemes->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdSchemes->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSchemes->setSelectionMode(QAbstractItemView::SingleSelection);
    scheme->addWidget(grdSchemes, 1);

    QVBoxLayout *finish = AddWizardPage(
        pages, "pagFinish", QStringLiteral("Processing Employees"),
        QStringLiteral("You are now about to update the Employee Master records with the selected Holiday Scheme. "));
    QWidget *finishPage = pages->widget(pagFinish);
    lblProgress = widgets::label(finishPage, "lblProgress", QStringLiteral("Progress"));
    pbrProgress = widgets::make<QProgressBar>(finishPage, "pbrProgress");
    lblProceed = widgets::label(finishPage, "lblProceed", QStringLiteral("Please click on Next to Proceed"));
    lblFinish1 = widgets::label(finishPage, "lblFinish1", QString());
    lblFinish2 = widgets::label(finishPage, "lblFinish2", QString());
    for (QLabel *l : {lblFinish1, lblFinish2})
        l->setWordWrap(true);
    finish->addWidget(lblProgress);
    finish->addWidget(pbrProgress);
    finish->addWidget(lblProceed);
    finish->addWidget(lblFinish1);
    finish->addWidget(lblFinish2);
    finish->addStretch(1);

    const WizardButtons buttons = AddWizardButtons(this, outer);
    cmdHelp = buttons.help;
    cmdBack = buttons.back;
    cmdNext = buttons.next;
    cmdCancel = buttons.cancel;
    connect(cmdNext, &QPushButton::clicked, this, &TfrmSchWiz::cmdNextClick);
    connect(cmdBack, &QPushButton::clicked, this, &TfrmSchWiz::cmdBackClick);

    // The group and scheme lists.
    try {
        // An error here skips whatever has not been loaded yet, but the wizard still opens. With
        // no scheme rows, the check on the scheme page keeps the user from reaching the run.
        lstGroups->addItems(EmployeeGroupNames(RequireSystemDatabase(QStringLiteral("Employee"))));
        const QList<SchemeChoice> schemes = HolidaySchemeChoices(RequireSystemDatabase(QStringLiteral("Vezoza-VU")));
        grdSchemes->setRowCount(int(schemes.size()));
        for (int i = 0; i < schemes.size(); ++i) {
            auto *item = new QTableWidgetItem(schemes.at(i).name);
            // The id travels with the row, so process() can read it back without looking the
            // scheme up by name.
            item->setData(Qt::UserRole, schemes.at(i).id);
            grdSchemes->setItem(i, 0, item);
        }
    } catch (const std::exception &error) {
        dialogs::showMessage(ErrorText(error));
    }
    goTo(pagGroup);
}

int TfrmSchWiz::page() const
{
    return pages->currentIndex();
}

void TfrmSchWiz::goTo(Page page)
{
    pages->setCurrentIndex(page);
    // Back is off on the first page, where nothing precedes it, and on every page once a run has
    // ended.
    cmdBack->setEnabled(page != pagGroup && !m_processed);
}

void TfrmSchWiz::cmdBackClick()
{
    if (page() == pagScheme)
        goTo(pagGroup);
    else if (page() == pagFinish && !m_processed)
        goTo(pagScheme);
}

void TfrmSchWiz::cmdNextClick()
{
    switch (page()) {
    case pagGroup:
        // A group is needed only when the group option is chosen; process() later uses the current
        // group item without testing it.
        if (rbGroup->isChecked() && !lstGroups->currentItem()) {
            dialogs::showWarning(MessageHeading(207) + MessageText(207));
            return;
        }
        goTo(pagScheme);
        return;
    case pagScheme:
        // currentRow() is -1 while no row is current. The item is tested too because process()
        // dereferences it.
        if (grdSchemes->currentRow() < 0 || !grdSchemes->item(grdSchemes->currentRow(), 0)) {
            dialogs::showWarning(MessageHeading(208) + MessageText(208));
            return;
        }
        goTo(pagFinish);
        return;
    default:
        if (!m_processed)
            process();
    }
}

// Applies the chosen scheme, then reloads the employee list and turns Cancel into Finish. Errors
// from the run are held as text, so the buttons and the list are restored on failure as well.
void TfrmSchWiz::process()
{
    const int schemeId = grdSchemes->item(grdSchemes->currentRow(), 0)->data(Qt::UserRole).toInt();
    cmdBack->setEnabled(false);
    cmdNext->setEnabled(false);
    lblProceed->hide();
    // While the run works, Cancel stops it before its commit instead of closing the wizard.
    bool cancelRequested = false;
    disconnect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    const QMetaObject::Connection stop = connect(cmdCancel, &QPushButton::clicked, this, [&cancelRequested] { cancelRequested = true; });
    // Owns the fallback allowances until the method returns. When Allowances is set, that object
    // is used instead and is not deleted here.
    std::unique_ptr<YearEndAllowances> library;
    YearEndAllowances *allowances = Allowances;
    if (!allowances) {
        library = LibraryAllowances();
        allowances = library.get();
    }
    QString error;
    try {
        Database &employeeDb = RequireSystemDatabase(QStringLiteral("Employee"));
        const QStringList listed = ListedStaff ? ListedStaff() : QStringList();
        // In group mode the run covers only those group members who are also in the employee list.
        const QStringList staff = rbGroup->isChecked() ? GroupMembersInList(employeeDb, lstGroups->currentItem()->text(), listed) : listed;
        // A range of 0 to 0 would make Qt show a busy bar, so the maximum is at least 1: 40
        // employees give 0 to 40, none gives 0 to 1.
        pbrProgress->setRange(0, qMax(1, int(staff.size())));
        pbrProgress->setValue(0);
        if (!dmEmpCom || !dmEmpCom->zqLogFile)
            throw std::runtime_error("The change log is not set up");
        ApplyHolidayScheme(
            employeeDb, RequireSystemDatabase(QStringLiteral("Vezoza-VU")), schemeId, staff, LeaveYearStartDate(), LeaveYearEndDate(),
            *dmEmpCom->zqLogFile, *allowances,
            [this](const QString &postName, int done, int) {
                pbrProgress->setValue(done);
                lblProgress->setText(postName.isEmpty() ? QStringLiteral("Progress") : postName);
                // The run blocks this thread, so pending events are handled here; otherwise the
                // bar would not repaint and a click on Cancel could not set cancelRequested.
                QApplication::processEvents();
            },
            Fault, 500, [&cancelRequested] { return cancelRequested; });
    } catch (const std::exception &e) {
        error = ErrorText(e);
    }
    // The handler refers to a local variable, so it must be gone before this method returns.
    disconnect(stop);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Set after a failure too, so another attempt needs a new wizard.
    m_processed = true;
    // The employee list shows the new figures, on the employee it showed.
    if (dmEmpDts && dmEmpDts->qryEmpDts.active()) {
        Query &list = dmEmpDts->qryEmpDts;
        // Closing the query loses its position, so the staff number is noted first and located
        // again after reopening.
        const QString current = list.isEmpty() ? QString() : list.fieldByName(QStringLiteral("StaffNo")).asString();
        list.close();
        list.open();
        if (!current.isEmpty())
            list.locate(QStringLiteral("StaffNo"), current);
    }
    if (!error.isEmpty()) {
        dialogs::showMessage(error);
        lblFinish1->setText(error);
    } else {
        lblFinish1->setText(MessageText(767));
        lblFinish2->setText(MessageText(768));
    }
    // The button is connected to reject() again, so Finish closes the dialog with the Rejected
    // result even after a successful run.
    cmdCancel->setText(QStringLiteral("Finish"));
    cmdCancel->setEnabled(true);
}
