/*
 * Runs the planner page for one employee's planned training: it builds controls bound to the
 * shared qryEmpTpl query, colours the date of an overdue row, and turns plan rows into history.
 * Each scroll of the query goes through SyncPlanRow, which repaints the complete-by date and makes
 * the course and subject boxes show the row. The flag m_boxHandlers gates the two boxes' signals:
 * Add and Edit raise it, Save and Cancel lower it, and it is set again if a save leaves the row in
 * its edit. Completing a row needs the employee lock first. The query belongs to the data module,
 * so the page has to take its scroll handler off before it goes.
 */
#include "fEmpTPl.h"
#include "Clock.h"
#include "WaitCursor.h"
#include "fSchTrn.h"
#include "CourseSubjectBoxes.h"
#include "TrainingPageColumns.h"

#include "Common.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBLookupCombo.h"
#include "DBMemo.h"
#include "DataSource.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_EmpHst.h"
#include "d_GblHR.h"
#include "fEmpTCom.h"
#include "fEmpTCrs.h"
#include "fEmpTrnMulti.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/Popuplist.h"
#include "forms/Progress.h"
#include "forms/Superlab.h"
#include "logfile.h"
#include "uLocks.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uTraining.h"
#include "uTrnPages.h"

#include <algorithm>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>
#include <memory>

TfrmEmpTPl::TfrmEmpTPl(QWidget *parent)
    : TfrmBaseHR(parent)
{
    setObjectName(QStringLiteral("frmEmpTPl"));
    setWindowTitle(QStringLiteral("Employee Training Planner"));
    Label2->setText(QStringLiteral("Training Planner"));
    HelpContext = 293;
    SetTag(this, 781);
    // The query lives in the data module and is only borrowed here; the page owns just the
    // DataSource put on top of it.
    Query &plan = dmEmpHst->qryEmpTpl;
    dsEmpTpl = new DataSource(&plan, this);
    dsEmpTpl->setObjectName(QStringLiteral("dsEmpTpl"));
    DataSource *ds = dsEmpTpl;

    TrainingPageColumns page(*this, tbsEdit);
    dtpCompleteBy = makeDataControl<DBDateEdit>(tbsEdit, "dtpCompleteBy", ds, "DCOMPLETEBY", 12);
    // SyncPlanRow shows an overdue date through this box's palette, so the box has to fill its own
    // background.
    dtpCompleteBy->setAutoFillBackground(true);
    page.addLeft(page.caption("lblCompleteBy", QStringLiteral("Date Complete By"), QStringLiteral("6505")), dtpCompleteBy);
    cboCourse = makeDataControl<DBComboBox>(tbsEdit, "cboCourse", ds, "ACOURSE", 12);
    popCourse = page.pick("popCourse", QStringLiteral("Course"));
    popCourse->Title = QStringLiteral("Course List");
    page.addLeft(page.caption("lblCourse", QStringLiteral("Course"), QStringLiteral("6510")), cboCourse, popCourse);
    cboSubject = makeDataControl<DBComboBox>(tbsEdit, "cboSubject", ds, "ASUBJECT", 12);
    popSubject = page.pick("popSubject", QStringLiteral("Subject"));
    page.addLeft(page.caption("lblSubject", QStringLiteral("Subject"), QStringLiteral("6520")), cboSubject, popSubject);
    edtProvider = makeDataControl<TExitNotifyDBEdit>(tbsEdit, "edtProvider", ds, "APROVIDER", 12);
    popProvider = page.pick("popProvider", QStringLiteral("Provider"));
    page.addLeft(page.caption("lblProvider", QStringLiteral("Provider"), QStringLiteral("6540")), edtProvider, popProvider);
    edtLocation = makeDataControl<TExitNotifyDBEdit>(tbsEdit, "edtLocation", ds, "ALOCATION", 12);
    popLocation = page.pick("popLocation", QStringLiteral("Training Location"));
    page.addLeft(page.caption("lblLocation", QStringLiteral("Location"), QStringLiteral("6530")), edtLocation, popLocation);
    edtCourseType = makeDataControl<TExitNotifyDBEdit>(tbsEdit, "edtCourseType", ds, "ACOURSETYPE", 12);
    popCourseType = page.pick("popCourseType", QStringLiteral("CourseType"));
    page.addLeft(page.caption("lblCourseType", QStringLiteral("Course Type"), QStringLiteral("1117")), edtCourseType, popCourseType);
    memNotes = makeDataControl<DBMemo>(tbsEdit, "memNotes", ds, "MNOTES", 12);
    memNotes->setMaximumHeight(90);
    page.addLeft(page.caption("lblNotes", QStringLiteral("Notes"), QStringLiteral("1108")), memNotes);

    dtpScheduled = makeDataControl<DBDateEdit>(tbsEdit, "dtpScheduled", ds, "DSCHEDULED", 12);
    page.addRight(page.caption("lblScheduled", QStringLiteral("Date Scheduled"), QStringLiteral("6596")), dtpScheduled);
    edtDuration = makeDataControl<DBEdit>(tbsEdit, "edtDuration", ds, "NDURATION", 12);
    // This label is kept as a member because its text is also data: it travels as the duration's
    // unit into the completion of a row and into the dialog for many employees. The label beside
    // the expiry period is only decoration and is not kept.
    lblDays = widgets::label(tbsEdit, "lblDays", QStringLiteral("days"));
    page.addRight(page.caption("lblDuration", QStringLiteral("Duration"), QStringLiteral("6560")), page.withUnit(edtDuration, lblDays));
    edtExpiry = makeDataControl<DBEdit>(tbsEdit, "edtExpiry", ds, "IEXPIRYPERIOD", 12);
    page.addRight(page.caption("lblExpiry", QStringLiteral("Expiry Period"), QStringLiteral("6590")),
                  page.withUnit(edtExpiry, widgets::label(tbsEdit, "lblExpiryDays", QStringLiteral("days"))));
    edtCost = makeDataControl<DBEdit>(tbsEdit, "edtCost", ds, "BCOST", 12);
    page.addRight(page.caption("lblCost", QStringLiteral("Cost"), QStringLiteral("6550")), edtCost);
    edtEmpContrib = makeDataControl<DBEdit>(tbsEdit, "edtEmpContrib", ds, "BEMPCONTRIB", 12);
    page.addRight(page.caption("lblEmpContrib", QStringLiteral("Employee Contribution"), QStringLiteral("6580")), edtEmpContrib);
    cboCurrency = page.currencyBox(ds);
    page.addRight(page.caption("lblCurrency", QStringLiteral("Currency"), QStringLiteral("6570")), cboCurrency);
    chkGrantAided = page.grantAidedBox(ds);
    page.addRight(page.caption("lblGrantAided", QStringLiteral("Grant Aided"), QStringLiteral("6595")), chkGrantAided);
    page.finish();

    // The page's own commands, on a row of their own below the record buttons.
    auto *commands = new QWidget(ClientArea);
    commands->setObjectName(QStringLiteral("pnlTraining"));
    auto *bar = new QHBoxLayout(commands);
    bar->setContentsMargins(4, 0, 4, 0);
    bar->setSpacing(2);
    // The cast holds only while the client area's layout is a box layout; a grid layout there
    // would make this call undefined.
    static_cast<QBoxLayout *>(ClientArea->layout())->insertWidget(0, commands);
    const auto command = [&](const char *name, const QString &caption, const QString &hint, int tag, QStyle::StandardPixmap icon,
                             void (TfrmEmpTPl::*handler)()) {
        QToolButton *b = widgets::flatButton(commands, name, caption);
        widgets::setHint(b, hint);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIcon(style()->standardIcon(icon));
        SetTag(b, tag);
        bar->addWidget(b);
        // The handler is captured by value because the local it comes from is gone by the time the
        // button is clicked. Going through runCommand puts the button handlers under the same
        // wrapper as the box handlers below.
        connect(b, &QToolButton::clicked, this, [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
        return b;
    };
    cmdCourses = command("cmdCourses", QStringLiteral("Courses"), QStringLiteral("Add Employee to a Company Course"), 51,
                         QStyle::SP_FileDialogNewFolder, &TfrmEmpTPl::cmdCoursesClick);
    cmdComplete = command("cmdComplete", QStringLiteral("Complete"), QStringLiteral("Mark Course as Completed"), 50,
                          QStyle::SP_DialogApplyButton, &TfrmEmpTPl::cmdCompleteClick);
    cmdCompAll = command("cmdCompAll", QStringLiteral("Comp. Courses"), QStringLiteral("Mark Course as Completed"), 50,
                         QStyle::SP_DialogYesButton, &TfrmEmpTPl::cmdCompAllClick);
    cmdSched = command("cmdSched", QStringLiteral("Schedule"), QStringLiteral("Show Scheduler"), 51, QStyle::SP_FileDialogInfoView,
                       &TfrmEmpTPl::cmdSchedClick);
    bar->addStretch();

    // Takes the four boxes as they stand, so they must be built before this line. It must also
    // exist before the scroll handler below is set, since SyncPlanRow uses m_boxes without a null
    // check.
    m_boxes = new CourseSubjectBoxes(plan, cboCourse, popCourse, cboSubject, popSubject, this);
    // A course or subject chosen (picked, or typed and left).
    connect(cboCourse, &QComboBox::activated, this, [this] { runCommand([this] { if (m_boxHandlers) cboCourseChange(); }); });
    // The flag is tested when the signal arrives, not when it is connected, so a choice made
    // outside Add or Edit leaves the row and CourseId alone.
    connect(cboSubject, &QComboBox::activated, this, [this] { runCommand([this] { if (m_boxHandlers) cboSubjectChange(); }); });

    // The query has one scroll handler, and this one captures the page. FormClose and the
    // destructor both clear it, or the next scroll would call into a page that no longer exists.
    plan.afterScroll = [this](Query &) { SyncPlanRow(); };
    DBNavigator->setDataSource(ds);
    DataSets << &plan;
    LookupDataSets << &dmGlobal->qryCmpCur;
    createForm();
}

// A page can be destroyed without FormClose having run, so the handler is cleared here too. The
// test covers shutdown, when the data module may already have gone.
TfrmEmpTPl::~TfrmEmpTPl()
{
    if (dmEmpHst)
        dmEmpHst->qryEmpTpl.afterScroll = nullptr;
}

void TfrmEmpTPl::ApplyTableRights()
{
    ApplyTrainingTableRights(*this, QStringLiteral("TEmpTpl"));
}

// Runs after the base has shown the page: fills the course list, drops commands the user has no
// rights for, sets up the grid's columns and finally syncs the current row.
void TfrmEmpTPl::FormShow()
{
    TfrmBaseHR::FormShow();
    m_boxes->fillCourses();
    // A hidden Add button is taken to mean that the user may not add plan rows, so planning a
    // company course and completing a row go with it. Their tags are zeroed as well as the buttons
    // hidden.
    if (cmdAdd->isHidden()) {
        cmdCourses->hide();
        cmdComplete->hide();
        SetTag(cmdCourses, 0);
        SetTag(cmdComplete, 0);
    }
    // The scheduler would show courses, subjects or dates the user may not see.
    const QWidget *boxes[] = {cboCourse, cboSubject, dtpCompleteBy};
    if (std::any_of(std::begin(boxes), std::end(boxes), PaintedSilverByRights)) {
        cmdSched->hide();
        SetTag(cmdSched, 0);
    }
    // Browse grid: the planning columns, titled.
    Query &plan = dmEmpHst->qryEmpTpl;
    if (plan.active()) {
        const QList<QPair<const char *, const char *>> shown{{"DCOMPLETEBY", "Complete By"}, {"ACOURSE", "Course"},
                                                             {"ASUBJECT", "Subject"},        {"ALOCATION", "Location"},
                                                             {"APROVIDER", "Provider"},      {"BCOST", "Cost"},
                                                             {"ACURRENCY", "Currency"},      {"NDURATION", "Duration"}};
        // Hide first, then show: a field that is not in the list stays out of the grid, including
        // one added to the query later. The list sets visibility and titles only, not the order of
        // columns, and a name the query lacks is skipped.
        for (int i = 0; i < plan.fieldCount(); ++i)
            plan.field(i).setVisible(false);
        for (const auto &[name, title] : shown) {
            if (Field *f = plan.findField(QString::fromLatin1(name))) {
                f->setVisible(true);
                f->setDisplayLabel(QString::fromLatin1(title));
            }
        }
        grdBrowse->resizeColumnsToContents();
    }
    SyncPlanRow();
}

// The handler comes off before the base closes the page, so a scroll caused by closing cannot
// reach SyncPlanRow.
void TfrmEmpTPl::FormClose()
{
    dmEmpHst->qryEmpTpl.afterScroll = nullptr;
    TfrmBaseHR::FormClose();
}

// Brings the page in line with the current row. It runs on each scroll and also directly after
// Add, Edit, Save and Cancel, because those change the edit state without necessarily moving the
// row.
void TfrmEmpTPl::SyncPlanRow()
{
    WaitCursor wait;
    Query &plan = dmEmpHst->qryEmpTpl;
    bool overdue = false;
    // A row in edit is not marked overdue, and neither is an empty or closed query or a row
    // without a date. The due day itself still counts as in time: a course due on 10 March turns
    // red on 11 March.
    if (plan.active() && !plan.isEmpty() && !m_boxes->editing()) {
        const QDate due = plan.fieldByName(QStringLiteral("DCOMPLETEBY")).asDate();
        overdue = due.isValid() && wallclock::today() > due;
    }
    // Only the Base colour of a copy of the box's palette is changed. When the row is not overdue
    // the page's own Base colour is put back, which removes the red left by an earlier row. The
    // property carries the same state in a form that can be read without comparing colours.
    QPalette colours = dtpCompleteBy->palette();
    colours.setColor(QPalette::Base, overdue ? QColor(Qt::red) : palette().color(QPalette::Base));
    dtpCompleteBy->setPalette(colours);
    dtpCompleteBy->setProperty("overdue", overdue);
    m_boxes->showRow();
}

// The flag goes up before the base starts the insert and comes down again if no edit resulted. The
// default currency is written only into a row that is really in edit.
void TfrmEmpTPl::cmdAddClick()
{
    m_boxHandlers = true;
    TfrmBaseHR::cmdAddClick();
    Query &plan = dmEmpHst->qryEmpTpl;
    if (m_boxes->editing())
        plan.fieldByName(QStringLiteral("ACURRENCY")).setAsString(DefaultCurrency);
    else
        m_boxHandlers = false;
    SyncPlanRow();
    dtpCompleteBy->setFocus();
}

void TfrmEmpTPl::cmdEditClick()
{
    m_boxHandlers = true;
    TfrmBaseHR::cmdEditClick();
    if (!m_boxes->editing()) {
        m_boxHandlers = false; // refused: the record is locked
        return;
    }
    SyncPlanRow();
    // Treats the row's present course as if it had just been chosen, so that CourseId and the
    // boxes' course state belong to this row before the user picks a subject.
    cboCourseChange();
    dtpCompleteBy->setFocus();
}

// Refuses to save without a valid complete-by date and leaves the row in its edit with the focus
// on that date. The overdue check depends on this date.
void TfrmEmpTPl::cmdSaveClick()
{
    if (!dtpCompleteBy->value().isValid()) {
        dialogs::showInformation(MessageHeading(564) + MessageText(564));
        dtpCompleteBy->setFocus();
        return;
    }
    // The handlers are off while the base saves. Afterwards the flag follows the edit state, so a
    // save that did not go through leaves the boxes working and the user on this page.
    m_boxHandlers = false;
    try {
        TfrmBaseHR::cmdSaveClick();
    } catch (...) {
        // The row stays in its edit: the boxes go on serving it.
        m_boxHandlers = m_boxes->editing();
        throw;
    }
    m_boxHandlers = m_boxes->editing();
    SyncPlanRow();
    if (!m_boxHandlers)
        ReturnToTrainingManager(this);
}

void TfrmEmpTPl::cmdCancelClick()
{
    m_boxHandlers = false;
    TfrmBaseHR::cmdCancelClick();
    SyncPlanRow();
    ReturnToTrainingManager(this);
}

// CourseId is a copy of what m_boxes holds and is refreshed only here, so code that changes the
// course by another way must call this method.
void TfrmEmpTPl::cboCourseChange()
{
    m_boxes->courseChosen();
    CourseId = m_boxes->courseId();
}

void TfrmEmpTPl::cboSubjectChange()
{
    // The subject's defaults are copied into the plan row only when subjectChosen reports success;
    // otherwise the values already in the row stay.
    if (m_boxes->subjectChosen())
        ApplySubjectDefaults(dmEmpHst->qryEmpTpl, TrainingRowKind::Plan, m_boxes->subjects(), AmountCopy::Whole);
}

void TfrmEmpTPl::refreshAfterChange()
{
    ShowRecordCounts();
    UpdateButtonStates();
    SyncPlanRow();
}

// Reads the rows afresh and returns to the same position, not the same record. With row 5 of 5
// current and one row gone, min(5, 4) selects row 4. An empty result, or no current row before,
// leaves the position as open() set it.
void TfrmEmpTPl::ReopenKeepingPosition()
{
    Query &plan = dmEmpHst->qryEmpTpl;
    const int at = plan.recNo();
    plan.close();
    plan.open();
    if (at > 0 && !plan.isEmpty())
        plan.setRecNo(std::min(at, plan.recordCount()));
}

// Completes the current row under the employee lock. The staff number is read once at the start,
// so the unlock names the same employee even if completing has moved or removed the plan row.
void TfrmEmpTPl::cmdCompleteClick()
{
    const QString staffNo = CurrentEmployeeStaffNo();
    const QString lockId = QStringLiteral("frmEmpTPl");
    QString holder;
    if (IsEmployeeRecordLocked(staffNo, lockId, holder)) {
        dialogs::showInformation(MessageHeading(503) + MessageText(503) + QLatin1Char(' ') + holder);
        return;
    }
    // Another user can take the lock between the check above and this call, so the result is
    // tested again. Nothing is unlocked on this way out, because this page holds no lock.
    if (!LockEmployeeRecord(staffNo, lockId, CurrentUserName(), &holder)) {
        dialogs::showInformation(MessageHeading(503) + MessageText(503) + QLatin1Char(' ') + holder);
        return;
    }
    try {
        CompleteCurrentPlanRow();
    } catch (...) {
        // The lock must be given back on failure too, or the employee would stay locked after the
        // error has been reported.
        UnlockEmployeeRecord(staffNo, lockId);
        throw;
    }
    UnlockEmployeeRecord(staffNo, lockId);
}

// Asks for the completion details and moves the plan row into history. The caller must hold the
// employee lock. The dialog starts with the plan row's notes and course type, which the user may
// change.
void TfrmEmpTPl::CompleteCurrentPlanRow()
{
    Query &plan = dmEmpHst->qryEmpTpl;
    Query &history = dmEmpHst->qryEmpTrn;
    TfrmEmpTCom dialog(this);
    dialog.memNotes->setPlainText(plan.fieldByName(QStringLiteral("MNOTES")).asString());
    dialog.edtCourseType->setText(plan.fieldByName(QStringLiteral("ACOURSETYPE")).asString());
    // Closes the history query and resets the wait cursor on each way out: cancel, success or
    // exception.
    struct Closer
    {
        Query &q;
        ~Closer()
        {
            q.close();
            WaitCursor::restoreAll();
        }
    } closer{history};
    if (dialog.showModal() != TfrmBasDialog::mrOk)
        return;
    // A parameter takes effect on opening, so the query is closed, given the plan row's employee
    // and opened again.
    history.close();
    history.paramByName(QStringLiteral("EMPNO")).setAsString(plan.fieldByName(QStringLiteral("STAFFNO")).asString());
    history.open();
    // The values are matched by position, and several neighbours are plain strings: two of them
    // swapped would still compile and end up in each other's place.
    const CompletionValues values{dialog.dtpDate->value(), dialog.cboCompleted->currentText(), dialog.edtAssessment->text(),
                                  dialog.edtAddCost->text(),  dialog.memNotes->toPlainText(),  dialog.edtCourseType->text(),
                                  lblDays->text()};
    CompletePlannedCourse(plan, history, values, *dmEmpCom->zqLogFile, *dmEmpCom->dbsEmp, GetCalcTrainingCost(),
                          PayrollCost(*dmEmpCom->dbsEmp));
    refreshAfterChange();
}

void TfrmEmpTPl::cmdCompAllClick()
{
    TfrmEmpTrnMulti dialog(this);
    dialog.lblUnit->setText(lblDays->text());
    if (dialog.showModal() == TfrmBasDialog::mrOk) {
        // The reopen comes first so that the counts, buttons and row colour are worked out from
        // the fresh rows.
        ReopenKeepingPosition();
        refreshAfterChange();
    }
}

void TfrmEmpTPl::cmdSchedClick()
{
    TfrmSchTrn chart(this);
    TfrmSchTrn::RunDialog()(chart);
}

// Plans one company course for several employees: the dialog collects the request, PlanCourse
// writes the rows, and the page then reloads its own employee's plan.
void TfrmEmpTPl::cmdCoursesClick()
{
    Query &courses = dmGlobal->qryCmpTCrs;
    Query &plan = dmEmpHst->qryEmpTpl;
    courses.open();
    // Declared before the dialog, so it is destroyed after it: the course query stays open for as
    // long as the dialog exists.
    struct CloseCourses
    {
        Query &q;
        ~CloseCourses() { q.close(); }
    } closeCourses{courses};
    TfrmEmpTCrs dialog(this);
    if (dialog.showModal() != TfrmBasDialog::mrOk)
        return;
    // The course name is then read from the row found, not from the box, so "first aid" in the box
    // is planned as "First Aid" if the table spells it that way.
    courses.locate(QStringLiteral("ACourse"), dialog.cboCourse->currentText(), loCaseInsensitive);
    Query &subjects = dmGlobal->qryCmpTSub;
    m_boxHandlers = false;

    CoursePlan request;
    request.course = courses.fieldByName(QStringLiteral("ACourse")).asString();
    request.subjects = dialog.SubjectCaptions();
    request.staffNos = dialog.StaffNos;
    request.completeBy = dialog.dtpCompleteBy->value();
    request.scheduled = dialog.dtpScheduled->value();

    auto progress = std::make_unique<TfrmProgress>();
    progress->setWindowTitle(MessageText(14));
    progress->lblCaption->setText(MessageText(15));
    progress->Step = 1;
    // The meter's range is employees times subjects: 3 employees and 4 subjects give 12 steps.
    progress->Meter->setMaximum(int(request.staffNos.size() * subjects.recordCount()));
    progress->show();
    // Keeps the bound controls from following the query while rows are written and the query is
    // reopened. It must be paired with enableControls on both the normal and the failing way out.
    plan.disableControls();
    PlanRunResult result;
    try {
        result = PlanCourse(
            plan, subjects, request, *dmEmpCom->zqLogFile, *dmEmpCom->dbsEmp,
            [&progress](const QString &staffNo) {
                progress->lblCaption->setText(MessageText(561) + QLatin1Char(' ') + staffNo);
                progress->StepIt();
            },
            [&plan] {
                // Reopening loads the rows written so far, and handling events lets the progress
                // window repaint during the long run.
                plan.close();
                plan.open();
                QApplication::processEvents();
            });
    } catch (...) {
        progress.reset();
        plan.enableControls();
        throw;
    }
    progress.reset();
    plan.enableControls();
    refreshAfterChange();
    ReopenKeepingPosition();
    // The reopen may have changed the current row after refreshAfterChange had synced it, so
    // colour and boxes are synced once more.
    SyncPlanRow();
}
