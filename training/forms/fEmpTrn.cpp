/*
 * Shows and edits one employee's completed training, on controls bound to the shared qryEmpTrn
 * query. Scrolling the query makes the course and subject boxes show the new row. Picking a
 * subject fills the row with that subject's defaults, and FilledExpiry remembers the expiry date
 * filled in that way until the next Add or Edit. Saving first checks the dates, then works out the
 * payroll cost and the date parts, and only then lets the base store the row. As the query
 * outlives the page, its scroll handler must be cleared when the page closes.
 */
#include "fEmpTrn.h"
#include "CourseSubjectBoxes.h"
#include "TrainingPageColumns.h"

#include "Clock.h"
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
#include "forms/ExitNotifyDBEdit.h"
#include "forms/Popuplist.h"
#include "forms/Superlab.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uTraining.h"
#include "uTrnPages.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include "WaitCursor.h"

TfrmEmpTrn::TfrmEmpTrn(QWidget *parent)
    : TfrmBaseHR(parent)
{
    setObjectName(QStringLiteral("frmEmpTrn"));
    setWindowTitle(QStringLiteral("Employee Training History"));
    Label2->setText(QStringLiteral("Training History"));
    HelpContext = 421;
    SetTag(this, 780);
    Query &history = dmEmpHst->qryEmpTrn;
    dsEmpTrn = new DataSource(&history, this);
    dsEmpTrn->setObjectName(QStringLiteral("dsEmpTrn"));
    DataSource *ds = dsEmpTrn;

    TrainingPageColumns page(*this, tbsEdit);
    const auto caption = [&page](const char *name, const char *text, const char *fieldNo) {
        return page.caption(name, QString::fromLatin1(text), QString::fromLatin1(fieldNo));
    };
    dtpDate = makeDataControl<DBDateEdit>(tbsEdit, "dtpDate", ds, "DDATE", 12);
    dtpDate->setDisplayFormat(QStringLiteral("d/M/yyyy"));
    page.addLeft(caption("lblDate", "Date", "1100"), dtpDate);
    cboCourse = makeDataControl<DBComboBox>(tbsEdit, "cboCourse", ds, "ACOURSE", 12);
    popCourse = page.pick("popCourse", QStringLiteral("Course"));
    page.addLeft(caption("lblCourse", "Course", "1103"), cboCourse, popCourse);
    cboSubject = makeDataControl<DBComboBox>(tbsEdit, "cboSubject", ds, "ASUBJECT", 12);
    popSubject = page.pick("popSubject", QStringLiteral("Subject"));
    page.addLeft(caption("lblSubject", "Subject", "1105"), cboSubject, popSubject);
    edtCourseType = makeDataControl<TExitNotifyDBEdit>(tbsEdit, "edtCourseType", ds, "ACOURSETYPE", 12);
    popCourseType = page.pick("popCourseType", QStringLiteral("CourseType"));
    page.addLeft(caption("lblCourseType", "Course Type", "1117"), edtCourseType, popCourseType);
    edtProvider = makeDataControl<TExitNotifyDBEdit>(tbsEdit, "edtProvider", ds, "PROVIDER", 12);
    popProvider = page.pick("popProvider", QStringLiteral("Provider"));
    page.addLeft(caption("lblProvider", "Provider", "1107"), edtProvider, popProvider);
    edtLocation = makeDataControl<TExitNotifyDBEdit>(tbsEdit, "edtLocation", ds, "ALOCATION", 12);
    popLocation = page.pick("popLocation", QStringLiteral("Training Location"));
    page.addLeft(caption("lblLocation", "Location", "1110"), edtLocation, popLocation);
    edtAssessment = makeDataControl<TExitNotifyDBEdit>(tbsEdit, "edtAssessment", ds, "ASSESSMENT", 12);
    popAssessment = page.pick("popAssessment", QStringLiteral("Assessment"));
    page.addLeft(caption("lblAssessment", "Assessment", "1106"), edtAssessment, popAssessment);
    memNotes = makeDataControl<DBMemo>(tbsEdit, "memNotes", ds, "MNOTES", 12);
    memNotes->setMaximumHeight(90);
    page.addLeft(caption("lblNotes", "Notes", "1108"), memNotes);

    dtpExpiry = makeDataControl<DBDateEdit>(tbsEdit, "dtpExpiry", ds, "EXPIRYDATE", 12);
    dtpExpiry->setDisplayFormat(QStringLiteral("d/M/yyyy"));
    page.addRight(caption("lblExpiry", "Expiry Date", "1116"), dtpExpiry);
    cboCompleted = makeDataControl<DBComboBox>(tbsEdit, "cboCompleted", ds, "COMPLETED", 12);
    // Without free text the user can only choose among the entries that FillCompletedList
    // supplies.
    cboCompleted->setEditable(false);
    FillCompletedList(cboCompleted);
    page.addRight(caption("lblCompleted", "Completed", "1104"), cboCompleted);
    edtDuration = makeDataControl<DBEdit>(tbsEdit, "edtDuration", ds, "NDURATION", 12);
    // The text of this label is used in the payroll cost on saving, as the unit of the duration,
    // so changing the wording can change the calculation.
    lblDays = widgets::label(tbsEdit, "lblDays", QStringLiteral("Day(s)"));
    page.addRight(caption("lblDuration", "Duration", "1109"), page.withUnit(edtDuration, lblDays));
    edtCost = makeDataControl<DBEdit>(tbsEdit, "edtCost", ds, "NCOST", 12);
    page.addRight(caption("lblCost", "Cost", "1101"), edtCost);
    edtAddCost = makeDataControl<DBEdit>(tbsEdit, "edtAddCost", ds, "NADDCOST", 12);
    page.addRight(caption("lblAddCost", "Additional Cost", "1118"), edtAddCost);
    edtEmpContrib = makeDataControl<DBEdit>(tbsEdit, "edtEmpContrib", ds, "NEMPCONTRIB", 12);
    page.addRight(caption("lblEmpContrib", "Employee Contribution", "1119"), edtEmpContrib);
    cboCurrency = page.currencyBox(ds);
    page.addRight(caption("lblCurrency", "Currency", "1120"), cboCurrency);
    chkGrantAided = page.grantAidedBox(ds);
    page.addRight(caption("lblGrantAided", "Grant Aided", "1125"), chkGrantAided);
    edtCalcCost = makeDataControl<DBEdit>(tbsEdit, "edtCalcCost", ds, "NCALCCOST", 0);
    // The user cannot type here; cmdSaveClick writes the figure when payroll costing is switched
    // on.
    edtCalcCost->setReadOnly(true);
    edtCalcCost->setStyleSheet(QStringLiteral("background-color: yellow;"));
    page.addRight(caption("lblCalcCost", "Payroll Cost", "1130"), edtCalcCost);
    page.finish();

    // Needs the four boxes above, and must exist before the scroll handler is set, because
    // SyncHistoryRow uses it unchecked.
    m_boxes = new CourseSubjectBoxes(history, cboCourse, popCourse, cboSubject, popSubject, this);
    connect(cboCourse, &QComboBox::activated, this, [this] { runCommand([this] { cboCourseChange(); }); });
    connect(cboSubject, &QComboBox::activated, this, [this] { runCommand([this] { cboSubjectChange(); }); });
    // textEdited is sent for typing only, not when code sets the text, so showing another row does
    // not count as an edit. The subject box must be editable at this point, since lineEdit() is
    // null otherwise.
    connect(cboSubject->lineEdit(), &QLineEdit::textEdited, this, [this] { edtSubjectChange(); });

    // The handler captures the page, and the query lives on after it; FormClose and the destructor
    // both take it off.
    history.afterScroll = [this](Query &) { SyncHistoryRow(); };
    DBNavigator->setDataSource(ds);
    DataSets << &history;
    LookupDataSets << &dmGlobal->qryCmpCur;
    createForm();
}

// Covers a page destroyed without FormClose, and a shutdown in which the data module has gone
// first.
TfrmEmpTrn::~TfrmEmpTrn()
{
    if (dmEmpHst)
        dmEmpHst->qryEmpTrn.afterScroll = nullptr;
}

void TfrmEmpTrn::ApplyTableRights()
{
    ApplyTrainingTableRights(*this, QStringLiteral("Training"));
}

void TfrmEmpTrn::FormShow()
{
    TfrmBaseHR::FormShow();
    m_boxes->fillCourses();
    // Browse grid titles.
    Query &history = dmEmpHst->qryEmpTrn;
    if (history.active()) {
        const QList<QPair<const char *, const char *>> titles{
            {"ACOURSETYPE", "Course Type"}, {"PROVIDER", "Provider"}, {"NADDCOST", "Additional Cost"}, {"NEMPCONTRIB", "Emp. Contrib."},
            {"COMPLETED", "Completed"},     {"ASSESSMENT", "Assessment"}, {"ACOURSE", "Course"},      {"ASUBJECT", "Subject"},
            {"DDATE", "Date"},              {"EXPIRYDATE", "Expiry Date"}, {"NCOST", "Cost"},         {"NDURATION", "Duration"}};
        // Fields without an entry here keep their own title and stay visible unless the second
        // list hides them, so a column new to the query appears in the grid. Names the query lacks
        // are skipped in both lists.
        for (const auto &[name, title] : titles) {
            if (Field *f = history.findField(QString::fromLatin1(name)))
                f->setDisplayLabel(QString::fromLatin1(title));
        }
        for (const char *hidden : {"GEMP", "GMAN", "AFASGRANT", "ILEVEL", "IGCOURSEID", "USERDEF1", "USERDEF2", "USERDEF3",
                                   "USERDATE1", "USERDATE2", "AMANSIGN", "AEMPSIGN", "NCALCCOST"})
            if (Field *f = history.findField(QString::fromLatin1(hidden)))
                f->setVisible(false);
        grdBrowse->resizeColumnsToContents();
    }
    SyncHistoryRow();
}

void TfrmEmpTrn::FormClose()
{
    // Cleared before the base closes the page, so that closing cannot trigger a sync of the boxes.
    dmEmpHst->qryEmpTrn.afterScroll = nullptr;
    TfrmBaseHR::FormClose();
}

void TfrmEmpTrn::SyncHistoryRow()
{
    WaitCursor wait;
    m_boxes->showRow();
    wait.restore();
}

void TfrmEmpTrn::cmdEditClick()
{
    // The remembered date belongs to one edit. Left over from an earlier row, it would be passed
    // on as the filled expiry of this one at the next subject pick.
    FilledExpiry = QDate();
    TfrmBaseHR::cmdEditClick();
}

void TfrmEmpTrn::cmdAddClick()
{
    FilledExpiry = QDate();
    TfrmBaseHR::cmdAddClick();
    Query &history = dmEmpHst->qryEmpTrn;
    // If the base did not start an insert there is no row to fill, and the defaults below must not
    // be written.
    if (!m_boxes->editing())
        return;
    history.fieldByName(QStringLiteral("DDATE")).setAsDate(wallclock::today());
    history.fieldByName(QStringLiteral("ACURRENCY")).setAsString(DefaultCurrency);
    dtpDate->setFocus();
}

// Checks and completes the row before the base stores it. The order matters: focus is cleared
// first so that the dates and the duration read below include what was just typed.
void TfrmEmpTrn::cmdSaveClick()
{
    // The control being typed in hands its text to the row.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    Query &history = dmEmpHst->qryEmpTrn;
    const QDate date = dtpDate->value();
    const QDate expiry = dtpExpiry->value();
    // Checked only when both dates are set, so a course without an expiry date passes. The same
    // day is accepted: for a course on 1 May an expiry of 1 May is stored, while 30 April is
    // refused and the row stays in edit.
    if (expiry.isValid() && date.isValid() && expiry < date) {
        dialogs::showInformation(MessageHeading(504) + MessageText(504));
        dtpExpiry->setFocus();
        return;
    }
    // With the setting on, the cost is worked out again at each save from employee, date, duration
    // and unit, replacing the earlier figure. It is written with two decimals, 123.456 as 123.46,
    // and only into a row in edit. If the query has no such field the user is told and the save
    // goes on.
    if (GetCalcTrainingCost()) {
        if (Field *calc = history.findField(QStringLiteral("NCALCCOST"))) {
            const float cost = float(PayrollCost(*dmEmpCom->dbsEmp)(history.fieldByName(QStringLiteral("STAFFNO")).asString(),
                                                                    date, edtDuration->text(), lblDays->text()));
            if (m_boxes->editing())
                calc->setAsString(QString::number(double(cost), 'f', 2));
        } else {
            dialogs::showInformation(QStringLiteral("The Calculated Cost Field is not available. Contact Pelmora Support"));
        }
    }
    // The date parts are derived from the row's date, so they have to be set after the last change
    // to it and before the base stores the row.
    if (m_boxes->editing())
        SetTrainingDateParts(history);
    TfrmBaseHR::cmdSaveClick();
    // A row still in edit was not stored, so the user stays here with it instead of going back to
    // the training manager.
    if (!m_boxes->editing())
        ReturnToTrainingManager(this);
}

void TfrmEmpTrn::cmdCancelClick()
{
    TfrmBaseHR::cmdCancelClick();
    ReturnToTrainingManager(this);
}

// Refreshes CourseId from the boxes. Unlike the plan page, there is no flag here: the handler runs
// for each choice, in an edit or not.
void TfrmEmpTrn::cboCourseChange()
{
    m_boxes->courseChosen();
    CourseId = m_boxes->courseId();
}

// Passes in the expiry date filled by the previous pick and keeps the one returned, so that
// successive picks within one edit build on each other. If subjectChosen reports failure, both the
// row and FilledExpiry stay as they are.
void TfrmEmpTrn::cboSubjectChange()
{
    if (m_boxes->subjectChosen())
        FilledExpiry = ApplyPickedHistorySubject(dmEmpHst->qryEmpTrn, m_boxes->subjects(), AmountCopy::Whole, FilledExpiry);
}

// Runs at each keystroke in the subject box, so the grant-aided mark follows typed text and does
// not wait for a pick from the list.
void TfrmEmpTrn::edtSubjectChange()
{
    m_boxes->markGrantAided(); // only edits change the flag
}
