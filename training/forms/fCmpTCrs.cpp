/*
 * Edits the company's training courses together with two detail tables, the subjects of a course
 * and the jobs that require it. The subject and job buttons work straight on the detail datasets:
 * they open or remove a row, run a dialog, and keep or take back the change by its answer. These
 * buttons are on only while the course itself is being added or edited, so the handlers that
 * change the form's state end by working the buttons out again. Deleting a course is separate: it
 * asks, locks the record and deletes inside that lock.
 */
#include "fCmpTCrs.h"

#include "Common.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBMemo.h"
#include "DataSource.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "fCmpTJob.h"
#include "fCmpTSub.h"
#include "forms/Superlab.h"
#include "logfile.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uSysNo.h"
#include "uTrnCatalogue.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

bool editing(const TfrmBaseBasic &form)
{
    // The state is a set of bits, and either of the two is enough.
    return (form.FormState() & (TfrmBaseBasic::fsAdding | TfrmBaseBasic::fsEditing)) != 0;
}

// Shows only these columns of a detail dataset, titled.
void showColumns(Query &q, const QList<QPair<const char *, QString>> &columns)
{
    if (!q.active())
        return;
    // Everything is hidden first and the listed columns are shown again, so a column that is not
    // listed stays out of the grid. A listed column that the dataset lacks is passed over.
    for (int i = 0; i < q.fieldCount(); ++i)
        q.field(i).setVisible(false);
    for (const auto &[name, title] : columns) {
        if (Field *f = q.findField(QString::fromLatin1(name))) {
            f->setVisible(true);
            f->setDisplayLabel(TranslateMessage(title));
        }
    }
}

} } // namespace KESTRUM_UNITY_ID

TfrmCmpTCrs::TfrmCmpTCrs(QWidget *parent)
    : TfrmBaseCompany(parent)
{
    setObjectName(QStringLiteral("frmCmpTCrs"));
    setWindowTitle(QStringLiteral("Company Training Courses"));
    HelpContext = 421;
    DataSource *ds = &dmGlobal->dsCmpTCrs;

    auto *page = new QVBoxLayout(tbsEdit);
    auto *grid = new QGridLayout;
    int row = 0;
    edtCourse = makeDataControl<DBEdit>(tbsEdit, "edtCourse", ds, "ACOURSE", 12);
    widgets::addGridRow(grid, row, NewFieldCaption(tbsEdit, "lblCourse", QStringLiteral("Course"), QStringLiteral("6610")), edtCourse);
    edtCost = makeDataControl<DBEdit>(tbsEdit, "edtCost", ds, "BCOST", 12);
    widgets::addGridRow(grid, row, NewFieldCaption(tbsEdit, "lblCost", QStringLiteral("Cost"), QStringLiteral("6640")), edtCost);
    dtpRenewal = makeDataControl<DBDateEdit>(tbsEdit, "dtpRenewal", ds, "DRENEWALDATE", 12);
    widgets::addGridRow(grid, row, NewFieldCaption(tbsEdit, "lblRenewal", QStringLiteral("Renewal Date"), QStringLiteral("6650")), dtpRenewal);
    memComments = makeDataControl<DBMemo>(tbsEdit, "memComments", ds, "MCOMMENTS", 12);
    memComments->setMaximumHeight(70);
    widgets::addGridRow(grid, row, NewFieldCaption(tbsEdit, "lblComments", QStringLiteral("Comments"), QStringLiteral("6620")), memComments);
    grid->setColumnStretch(1, 1);
    page->addLayout(grid);

    // Makes a button whose click runs one of this form's methods through runCommand(). The method
    // pointer is captured by value because the connection outlives the constructor's locals.
    const auto button = [this](QWidget *parent, const char *name, const QString &caption, void (TfrmCmpTCrs::*handler)()) {
        QPushButton *b = widgets::pushButton(parent, name, caption);
        connect(b, &QPushButton::clicked, this, [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
        return b;
    };
    auto *details = new QHBoxLayout;
    auto [subjectBox, subjectLayout] = widgets::groupBox<QVBoxLayout>(tbsEdit, "grpSubjects", QStringLiteral("Subjects in Course"));
    grdSubjects = widgets::make<DBGrid>(subjectBox, "grdSubjects");
    grdSubjects->setDataSource(&dmGlobal->dsCmpTSub);
    // The grid is read-only because subjects are changed through the dialog that the buttons open.
    grdSubjects->setReadOnly(true);
    subjectLayout->addWidget(grdSubjects, 1);
    auto *subjectButtons = new QHBoxLayout;
    cmdAddSubject = button(subjectBox, "cmdAddSubject", QStringLiteral("Add Subject"), &TfrmCmpTCrs::cmdAddSubjectClick);
    cmdDeleteSubject = button(subjectBox, "cmdDeleteSubject", QStringLiteral("Delete Subject"), &TfrmCmpTCrs::cmdDeleteSubjectClick);
    cmdEditSubject = button(subjectBox, "cmdEditSubject", QStringLiteral("Edit Subject"), &TfrmCmpTCrs::cmdEditSubjectClick);
    for (QPushButton *b : {cmdAddSubject, cmdDeleteSubject, cmdEditSubject})
        subjectButtons->addWidget(b);
    subjectButtons->addStretch();
    subjectLayout->addLayout(subjectButtons);
    details->addWidget(subjectBox, 3);

    auto [jobBox, jobLayout] = widgets::groupBox<QVBoxLayout>(tbsEdit, "grpJobs", QStringLiteral("Jobs Requiring this Course"));
    grdJobs = widgets::make<DBGrid>(jobBox, "grdJobs");
    grdJobs->setDataSource(&dmGlobal->dsCmpTJob);
    grdJobs->setReadOnly(true);
    jobLayout->addWidget(grdJobs, 1);
    auto *jobButtons = new QGridLayout;
    cmdAddJob = button(jobBox, "cmdAddJob", QStringLiteral("Add Job"), &TfrmCmpTCrs::cmdAddJobClick);
    cmdDeleteJob = button(jobBox, "cmdDeleteJob", QStringLiteral("Delete Job"), &TfrmCmpTCrs::cmdDeleteJobClick);
    cmdEditJob = button(jobBox, "cmdEditJob", QStringLiteral("Edit Job"), &TfrmCmpTCrs::cmdEditJobClick);
    cmdAllJobs = button(jobBox, "cmdAllJobs", QStringLiteral("ALL"), &TfrmCmpTCrs::cmdAllJobsClick);
    cmdAllJobs->setToolTip(QStringLiteral("Add All Jobs"));
    jobButtons->addWidget(cmdAddJob, 0, 0);
    jobButtons->addWidget(cmdDeleteJob, 0, 1);
    jobButtons->addWidget(cmdEditJob, 1, 0);
    jobButtons->addWidget(cmdAllJobs, 1, 1);
    jobLayout->addLayout(jobButtons);
    details->addWidget(jobBox, 2);
    page->addLayout(details, 1);

    // The list page: the courses, and beneath them the selected course's subjects.
    auto *browse = static_cast<QVBoxLayout *>(tbsBrowse->layout());
    // The list page already has a layout from the base form, and the subjects are added at its
    // end. The cast above holds only as long as that layout is a vertical box.
    browse->addWidget(widgets::label(tbsBrowse, "lblBrowseSubjects", QStringLiteral("Subjects in Course")));
    grdBrowseSubjects = widgets::make<DBGrid>(tbsBrowse, "grdBrowseSubjects");
    // This grid shares its data source with grdSubjects, so both show the same rows of the same
    // course.
    grdBrowseSubjects->setDataSource(&dmGlobal->dsCmpTSub);
    grdBrowseSubjects->setReadOnly(true);
    browse->addWidget(grdBrowseSubjects, 1);

    DBNavigator->setDataSource(ds);
    DataSets << &dmGlobal->qryCmpTCrs << &dmGlobal->qryCmpTSub << &dmGlobal->qryCmpTJob;
    LookupDataSets << &dmGlobal->qryCmpCur;
    createForm();
}

void TfrmCmpTCrs::showDetailColumns()
{
    using namespace KESTRUM_UNITY_ID;
    // Runs when the form is shown and again whenever a detail dataset reports a change, so it must
    // be able to run any number of times with the same result.
    showColumns(dmGlobal->qryCmpTSub, {{"ASUBJECT", QStringLiteral("Subject")},
                                       {"ALOCATION", QStringLiteral("Location")},
                                       {"APROVIDER", QStringLiteral("Provider")},
                                       {"BCOST", QStringLiteral("Cost")}});
    showColumns(dmGlobal->qryCmpTJob, {{"AJOBTITLE", QStringLiteral("Job Title")}});
    for (DBGrid *g : {grdBrowse, grdSubjects, grdJobs, grdBrowseSubjects})
        g->resizeColumnsToContents();
    if (Query &courses = dmGlobal->qryCmpTCrs; courses.active()) {
        for (const auto &[name, title] : {std::pair{"ACOURSE", "Course"}, std::pair{"MCOMMENTS", "Comments"}})
            if (Field *f = courses.findField(QString::fromLatin1(name)))
                f->setDisplayLabel(QString::fromLatin1(title));
        // The course id has no box on the page and is filled in by cmdAddClick(), so it is kept
        // out of the list too.
        for (const char *hidden : {"ICOURSEID"})
            if (Field *f = courses.findField(QString::fromLatin1(hidden)))
                f->setVisible(false);
    }
}

void TfrmCmpTCrs::FormShow()
{
    showDetailColumns();
    TfrmBaseCompany::FormShow();
    // The detail datasets are re-read at every course: their columns follow.
    connect(&dmGlobal->qryCmpTSub, &Query::dataSetChanged, this, &TfrmCmpTCrs::showDetailColumns, Qt::UniqueConnection);
    // FormShow() can run more than once for the same form. The unique connection stops each
    // showing from adding another call of showDetailColumns(); it works only with a member
    // function, not with a lambda.
    connect(&dmGlobal->qryCmpTJob, &Query::dataSetChanged, this, &TfrmCmpTCrs::showDetailColumns, Qt::UniqueConnection);
    // The subjects and jobs grids stay as wide as their texts while the rows are typed in (a
    // cost given in the subject dialog showed as "1..." until the page was opened again).
    for (DBGrid *g : {grdSubjects, grdJobs, grdBrowseSubjects})
        g->keepColumnsFittedToContents();
    UpdateSubjectButtons();
    UpdateJobButtons();
}

void TfrmCmpTCrs::UpdateSubjectButtons()
{
    const bool on = KESTRUM_UNITY_ID::editing(*this);
    const Query &subjects = dmGlobal->qryCmpTSub;
    // Adding needs only an open course, while editing and deleting also need a subject to work on;
    // isEmpty() is asked only of an active dataset.
    const bool rows = subjects.active() && !subjects.isEmpty();
    cmdAddSubject->setEnabled(on);
    cmdEditSubject->setEnabled(on && rows);
    cmdDeleteSubject->setEnabled(on && rows);
}

void TfrmCmpTCrs::UpdateJobButtons()
{
    const bool on = KESTRUM_UNITY_ID::editing(*this);
    // The rows decide which job buttons make sense, and the form's state decides whether they may
    // be used; a button is on only when both agree.
    const JobButtonStates states = JobButtonsFor(dmGlobal->qryCmpTJob);
    cmdAddJob->setEnabled(on && states.add);
    cmdEditJob->setEnabled(on && states.edit);
    cmdDeleteJob->setEnabled(on && states.remove);
    cmdAllJobs->setEnabled(on && states.all);
}

void TfrmCmpTCrs::cmdAddClick()
{
    TfrmBaseCompany::cmdAddClick();
    // The base form has to open the new row before a field of it can be set. The user cannot type
    // the id, so it is drawn from the system numbers here.
    dmGlobal->qryCmpTCrs.fieldByName(QStringLiteral("ICourseID")).setAsInteger(NextSystemNumber(QStringLiteral("iUnique")));
    edtCourse->setFocus();
    UpdateJobButtons();
    UpdateSubjectButtons();
}

void TfrmCmpTCrs::cmdEditClick()
{
    // The buttons are worked out after this call, because they depend on the form state that it
    // sets.
    TfrmBaseCompany::cmdEditClick();
    edtCourse->setFocus();
    UpdateJobButtons();
    UpdateSubjectButtons();
}

void TfrmCmpTCrs::cmdSaveClick()
{
    // Save can be chosen while the course box still has the focus. Its text is put into the field
    // first, or the check below would read the old value.
    edtCourse->updateRecord();
    // A name of blanks alone trims to nothing and is refused too. The return leaves the row open,
    // with the focus back in the box.
    if (dmGlobal->qryCmpTCrs.fieldByName(QStringLiteral("ACOURSE")).asString().trimmed().isEmpty()) {
        dialogs::showInformation(MessageText(173));
        edtCourse->setFocus();
        return;
    }
    TfrmBaseCompany::cmdSaveClick();
    // The buttons are worked out from the state after the save, so they go off if the form has
    // left editing and stay on if it has not.
    UpdateJobButtons();
    UpdateSubjectButtons();
}

void TfrmCmpTCrs::cmdCancelClick()
{
    TfrmBaseCompany::cmdCancelClick();
    // The details follow the course the cancel went back to.
    if (Query &courses = dmGlobal->qryCmpTCrs; courses.active() && courses.afterScroll)
        courses.afterScroll(courses);
    // This comes after the details have been read again, so that the buttons count the rows of the
    // course now shown.
    UpdateJobButtons();
    UpdateSubjectButtons();
}

void TfrmCmpTCrs::cmdDeleteClick()
{
    Query &courses = dmGlobal->qryCmpTCrs;
    if (!courses.active() || courses.isEmpty())
        return;
    // The question comes before the lock, so the record is not held while the user makes up their
    // mind.
    if (!AskNumberedQuestion(174))
        return;
    // The lock is taken on the course id under the name of this form, so it concerns this one
    // course.
    const QString record = courses.fieldByName(QStringLiteral("ICourseID")).asString();
    const QString lockId = objectName();
    QString holder;
    // The holder is captured by reference because lock() fills it in later; a copy made here would
    // still be empty in the message.
    const auto locked = [&holder] { dialogs::showInformation(MessageHeading(503) + MessageText(503) + QLatin1Char(' ') + holder); };
    // Any outcome other than Taken ends the command with nothing deleted.
    if (session().lock(record, lockId, lockId, CurrentUserName(), holder) != RecordSession::LockOutcome::Taken) {
        locked();
        return;
    }
    try {
        DeleteCourse(courses, dmGlobal->qryCmpTSub, dmGlobal->qryCmpTJob, *dmEmpCom->zqLogFile, dmGlobal->dbsGlobalHR);
    } catch (...) {
        // The lock is given back on failure as well, or the course would stay locked. The
        // exception then goes on to the caller.
        session().releaseLock();
        throw;
    }
    session().releaseLock();
    // The row is gone, so the count and the button states are brought up to date.
    ShowSubCount();
    UpdateButtonStates();
}

void TfrmCmpTCrs::cmdAddSubjectClick()
{
    Query &subjects = dmGlobal->qryCmpTSub;
    // The new row is opened before the dialog, so that the default currency and the grant-aided
    // flag are already in it when the dialog appears.
    subjects.append();
    subjects.fieldByName(QStringLiteral("aCurrency")).setAsString(DefaultCurrency);
    subjects.fieldByName(QStringLiteral("lGrantAided")).setAsString(QStringLiteral("FALSE"));
    TfrmCmpTSub dialog(this);
    if (dialog.showModal() == TfrmBasDialog::mrOk) {
        // OK keeps the row and Cancel drops it whole, defaults included. Only a kept row changes
        // the buttons: the first subject turns on Edit and Delete.
        subjects.post();
        UpdateSubjectButtons();
    } else {
        subjects.cancel();
    }
}

void TfrmCmpTCrs::cmdEditSubjectClick()
{
    Query &subjects = dmGlobal->qryCmpTSub;
    subjects.edit();
    TfrmCmpTSub dialog(this);
    // The name is taken before the dialog runs, because the field may hold another one once the
    // user has typed. The number of rows does not change here, so the buttons are left alone.
    dialog.StoredSubject = subjects.fieldByName(QStringLiteral("aSubject")).asString();
    if (dialog.showModal() == TfrmBasDialog::mrOk)
        subjects.post();
    else
        subjects.cancel();
}

void TfrmCmpTCrs::cmdDeleteSubjectClick()
{
    Query &subjects = dmGlobal->qryCmpTSub;
    // Removes the current subject without asking, unlike the deletion of a whole course.
    if (subjects.active() && !subjects.isEmpty())
        subjects.deleteRecord();
    UpdateSubjectButtons();
}

void TfrmCmpTCrs::cmdAddJobClick()
{
    Query &jobs = dmGlobal->qryCmpTJob;
    // The dialog is given the titles worked out from the jobs already in the list, and several can
    // be chosen at once; each one is added as a row of its own. Cancel adds nothing.
    TfrmCmpTJobAll dialog(AvailableJobTitles(dmGlobal->dbsGlobalHR, jobs), this);
    if (dialog.showModal() == TfrmBasDialog::mrOk) {
        for (const QString &title : dialog.SelectedTitles())
            AddJobTitle(jobs, title);
    }
    UpdateJobButtons();
}

void TfrmCmpTCrs::cmdEditJobClick()
{
    Query &jobs = dmGlobal->qryCmpTJob;
    if (!jobs.active() || jobs.isEmpty())
        return;
    // The title is remembered before the row goes, since afterwards the field belongs to another
    // row or to none.
    const QString remembered = jobs.fieldByName(QStringLiteral("aJobTitle")).asString();
    // A job is edited by removing its row and adding one again. Changing "Clerk" to "Senior Clerk"
    // deletes "Clerk", opens the dialog with "Clerk" in it, and on OK adds "Senior Clerk"; on
    // Cancel "Clerk" is appended again. Both ways out therefore have to put a title back.
    jobs.deleteRecord();
    TfrmCmpTJob dialog(this);
    dialog.edtJobTitle->setText(remembered);
    if (dialog.showModal() == TfrmBasDialog::mrOk) {
        // Blanks around the typed title are cut off, so they do not make it a different title.
        AddJobTitle(jobs, dialog.edtJobTitle->text().trimmed());
    } else {
        jobs.append();
        jobs.fieldByName(QStringLiteral("aJobTitle")).setAsString(remembered);
        jobs.post();
    }
    UpdateJobButtons();
}

void TfrmCmpTCrs::cmdDeleteJobClick()
{
    Query &jobs = dmGlobal->qryCmpTJob;
    // Only an active dataset with a row has a current job to remove; otherwise the click changes
    // nothing.
    if (jobs.active() && !jobs.isEmpty())
        jobs.deleteRecord();
    UpdateJobButtons();
}

void TfrmCmpTCrs::cmdAllJobsClick()
{
    SetAllJobs(dmGlobal->qryCmpTJob);
    // The button states follow from the job rows, which the call above works on, so they are read
    // again.
    UpdateJobButtons();
}
