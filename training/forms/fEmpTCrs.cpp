/*
 * Lets the user choose a course, trim its subjects and say which employees it is planned for. The
 * constructor fills the course and group lists, cboCourseChange() loads the subjects of the chosen
 * course, and cmdokClick() checks the input and resolves the employee choice into StaffNos.
 * Nothing is planned here: after OK the caller takes StaffNos, SubjectCaptions() and the dates
 * from the dialog. The course query is shared through dmGlobal, and choosing a course moves its
 * current record.
 */
#include "fEmpTCrs.h"

#include "Clock.h"
#include "DBDateEdit.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_EmpHst.h"
#include "d_GblHR.h"
#include "forms/Progress.h"
#include "uMessages.h"
#include "uTraining.h"
#include "uTrnPages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <memory>

TfrmEmpTCrs::TfrmEmpTCrs(QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmEmpTCrs"));
    setWindowTitle(QStringLiteral("Select Course"));
    auto *grid = new QGridLayout(ClientArea);
    int row = 0;
    cboCourse = widgets::make<QComboBox>(ClientArea, "cboCourse");
    widgets::addGridRow(grid, row, widgets::label(ClientArea, "lblCourse", QStringLiteral("Course")), cboCourse);
    dtpCompleteBy = widgets::make<DBDateEdit>(ClientArea, "dtpCompleteBy");
    widgets::addGridRow(grid, row, widgets::label(ClientArea, "lblCompleteBy", QStringLiteral("Complete by")), dtpCompleteBy);
    dtpScheduled = widgets::make<DBDateEdit>(ClientArea, "dtpScheduled");
    // The scheduled date starts out blank and is optional: cmdokClick() checks the complete-by
    // date but not this one.
    dtpScheduled->setValue(QDate());
    widgets::addGridRow(grid, row, widgets::label(ClientArea, "lblScheduled", QStringLiteral("Scheduled")), dtpScheduled);
    rbAll = widgets::make<QRadioButton>(ClientArea, "rbAll", QStringLiteral("Update all Employees"));
    rbAll->setChecked(true);
    grid->addWidget(rbAll, row++, 0, 1, 3);
    rbGroup = widgets::make<QRadioButton>(ClientArea, "rbGroup", QStringLiteral("Update Employees in the following Group:"));
    grid->addWidget(rbGroup, row++, 0, 1, 3);
    cboGroup = widgets::make<QComboBox>(ClientArea, "cboGroup");
    // Matches the initial choice of rbAll. From then on the toggled signal of rbGroup enables and
    // disables the box.
    cboGroup->setEnabled(false);
    grid->addWidget(cboGroup, row++, 1);
    rbCurrent = widgets::make<QRadioButton>(ClientArea, "rbCurrent", QStringLiteral("Update Current Employee"));
    grid->addWidget(rbCurrent, row++, 0, 1, 3);
    grid->addWidget(widgets::label(ClientArea, "lblSubjects", QStringLiteral("Subjects")), row++, 0, 1, 3);
    lstSubjects = widgets::make<QListWidget>(ClientArea, "lstSubjects");
    lstSubjects->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With this policy Qt builds the right-click menu from the list's own actions, so adding
    // mnuDelete to the list is enough.
    lstSubjects->setContextMenuPolicy(Qt::ActionsContextMenu);
    mnuDelete = new QAction(QStringLiteral("&Delete"), lstSubjects);
    mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
    lstSubjects->addAction(mnuDelete);
    grid->addWidget(lstSubjects, row++, 0, 1, 3);
    grid->setRowStretch(row - 1, 1);
    grid->addWidget(widgets::label(ClientArea, "lblHint", QStringLiteral("Hint: Right Click to delete a subject.")), row++, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    connect(rbGroup, &QRadioButton::toggled, cboGroup, &QWidget::setEnabled);
    connect(cboCourse, &QComboBox::activated, this, [this] { runCommand([this] { cboCourseChange(); }); });
    connect(mnuDelete, &QAction::triggered, this, [this] { mnuDeleteClick(); });

    // The courses and the groups.
    Query &courses = dmGlobal->qryCmpTCrs;
    // The query is opened only if needed and is left open, because cboCourseChange() later
    // searches it for the chosen course.
    if (!courses.active())
        courses.open();
    for (int r = 0; r < courses.recordCount(); ++r)
        cboCourse->addItem(courses.valueAt(r, courses.fieldByName(QStringLiteral("ACourse")).index()).toString());
    // A combo box selects its first item by itself when filled. Clearing that makes the user
    // choose, which also matters because the subjects are loaded only on a choice; OK refuses an
    // empty course.
    cboCourse->setCurrentIndex(-1);
    Query &groups = dmEmpHst->qryGrpNames;
    // Closed and opened again to read the current groups even if the query was already active. It
    // is closed once the names are in the box.
    groups.close();
    groups.open();
    for (int r = 0; r < groups.recordCount(); ++r)
        cboGroup->addItem(groups.valueAt(r, groups.fieldByName(QStringLiteral("GroupName")).index()).toString());
    groups.close();
    resize(460, 520);
    createForm();
}

void TfrmEmpTCrs::FormShow()
{
    TfrmBasDialog::FormShow();
    dtpCompleteBy->setValue(wallclock::today());
    cboCourse->setFocus();
}

void TfrmEmpTCrs::cboCourseChange()
{
    // Cleared before the search, so an unknown course leaves an empty list, which OK refuses, and
    // not the subjects of the course chosen before.
    lstSubjects->clear();
    Query &courses = dmGlobal->qryCmpTCrs;
    // The scroll re-reads the course's subjects.
    if (!courses.locate(QStringLiteral("ACourse"), cboCourse->currentText(), loCaseInsensitive))
        return;
    Query &subjects = dmGlobal->qryCmpTSub;
    const Field &subject = subjects.fieldByName(QStringLiteral("ASubject"));
    for (int r = 0; r < subjects.recordCount(); ++r)
        lstSubjects->addItem(subjects.valueAt(r, subject.index()).toString());
}

void TfrmEmpTCrs::mnuDeleteClick()
{
    // Deleting a QListWidgetItem also takes it out of its list. Only this list changes; choosing
    // the course again brings the subjects back.
    qDeleteAll(lstSubjects->selectedItems());
}

QStringList TfrmEmpTCrs::SubjectCaptions() const
{
    QStringList captions;
    for (int i = 0; i < lstSubjects->count(); ++i)
        captions << lstSubjects->item(i)->text();
    return captions;
}

void TfrmEmpTCrs::cmdokClick()
{
    if (cboCourse->currentText().isEmpty()) {
        dialogs::showInformation(MessageHeading(506) + MessageText(506));
        cboCourse->setFocus();
        return;
    }
    if (!dtpCompleteBy->value().isValid()) {
        dialogs::showInformation(MessageText(507));
        dtpCompleteBy->setFocus();
        return;
    }
    // The list can be empty because the course has no subjects or because the user deleted them
    // all.
    if (lstSubjects->count() == 0) {
        dialogs::showInformation(MessageText(769));
        lstSubjects->setFocus();
        return;
    }
    if (rbGroup->isChecked() && cboGroup->currentText().isEmpty()) {
        dialogs::showInformation(MessageText(200));
        cboGroup->setFocus();
        return;
    }
    // Emptied first, so a repeated OK on the same dialog does not add the numbers a second time.
    StaffNos.clear();
    if (rbCurrent->isChecked()) {
        StaffNos << CurrentEmployeeStaffNo();
    } else {
        // Held by a unique_ptr, so the progress window goes away at the end of this branch and
        // also when one of the queries throws.
        auto progress = std::make_unique<TfrmProgress>();
        progress->setWindowTitle(MessageText(243));
        progress->Step = 1;
        progress->show();
        QStringList found;
        if (rbAll->isChecked()) {
            for (const QVariantList &r : dmEmpCom->dbsEmp->select(QStringLiteral("select staffno from master")).rows)
                found << r.value(0).toString();
        } else {
            Query &members = dmEmpHst->qryGroups;
            // Closed before the parameter is set, so that open() reads the members of the group
            // chosen now and not the rows of an earlier one.
            members.close();
            members.paramByName(QStringLiteral("tsGroupName")).setAsString(cboGroup->currentText());
            members.open();
            const Field &staff = members.fieldByName(QStringLiteral("StaffNo"));
            for (int r = 0; r < members.recordCount(); ++r)
                found << members.valueAt(r, staff.index()).toString();
            members.close();
        }
        // The maximum is the number of employees found and Step is 1, so with 25 employees the 25
        // calls of StepIt() just fill the meter.
        progress->Meter->setMaximum(int(found.size()));
        for (int r = 0; r < found.size(); ++r) {
            progress->lblCaption->setText(MessageText(244) + QLatin1Char(' ') + found.at(r));
            progress->StepIt();
            // Lets the window repaint at r = 1, 11, 21 and so on, since handling events for each
            // employee would slow down a long list.
            if (r % 10 == 1)
                QApplication::processEvents();
            StaffNos << found.at(r);
        }
    }
    // The base OK comes last, so StaffNos is complete before the caller gets control back.
    TfrmBasDialog::cmdokClick();
}
