#include "fEmpTrn.h"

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

namespace { namespace KESTRUM_UNITY_ID {

bool editing(const Query &q)
{
    return q.state() == dsInsert || q.state() == dsEdit;
}

void showInBox(QComboBox *box, const QString &text)
{
    if (text.isEmpty())
        return;
    const QSignalBlocker quiet(box);
    if (box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        box->addItem(text);
    box->setCurrentIndex(box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

} } // namespace KESTRUM_UNITY_ID

TfrmEmpTrn::TfrmEmpTrn(QWidget *parent)
    : TfrmBaseHR(parent)
{
    setObjectName(QStringLiteral("frmEmpTrn"));
    setWindowTitle(QStringLiteral("Employee Training History"));
    Label2->setText(QStringLiteral("Training History"));
    HelpContext = 421;
    SetTag(this, 780);
    m_subjects = new Query(this);
    Query &history = dmEmpHst->qryEmpTrn;
    dsEmpTrn = new DataSource(&history, this);
    dsEmpTrn->setObjectName(QStringLiteral("dsEmpTrn"));
    DataSource *ds = dsEmpTrn;

    // Two columns of captions and controls, each with rows of its own height.
    auto *columns = new QHBoxLayout(tbsEdit);
    auto *grid = new QGridLayout;
    auto *rightGrid = new QGridLayout;
    columns->addLayout(grid, 3);
    columns->addSpacing(16);
    columns->addLayout(rightGrid, 2);
    const auto pick = [this](const char *name, const QString &list) {
        auto *button = NewPickListButton(tbsEdit, name, list, QString(), QString(), PickListsLocked);
        SetTag(button, 12);
        return button;
    };
    int left = 0;
    int right = 0;
    const auto addLeft = [&](QWidget *label, QWidget *control, QWidget *button = nullptr) {
        grid->addWidget(label, left, 0);
        grid->addWidget(control, left, 1);
        if (button)
            grid->addWidget(button, left, 2);
        ++left;
    };
    const auto addRight = [&](QWidget *label, QWidget *control) {
        rightGrid->addWidget(label, right, 0);
        rightGrid->addWidget(control, right, 1);
        ++right;
    };
    const auto caption = [this](const char *name, const char *text, const char *fieldNo) {
        return NewFieldCaption(tbsEdit, name, QString::fromLatin1(text), QString::fromLatin1(fieldNo));
    };
    dtpDate = makeDataControl<DBDateEdit>(tbsEdit, "dtpDate", ds, "DDATE", 12);
    dtpDate->setDisplayFormat(QStringLiteral("d/M/yyyy"));
    addLeft(caption("lblDate", "Date", "1100"), dtpDate);
    cboCourse = makeDataControl<DBComboBox>(tbsEdit, "cboCourse", ds, "ACOURSE", 12);
    popCourse = pick("popCourse", QStringLiteral("Course"));
    addLeft(caption("lblCourse", "Course", "1103"), cboCourse, popCourse);
    cboSubject = makeDataControl<DBComboBox>(tbsEdit, "cboSubject", ds, "ASUBJECT", 12);
    popSubject = pick("popSubject", QStringLiteral("Subject"));
    addLeft(caption("lblSubject", "Subject", "1105"), cboSubject, popSubject);
    edtCourseType = makeDataControl<TExitNotifyDBEdit>(tbsEdit, "edtCourseType", ds, "ACOURSETYPE", 12);
    popCourseType = pick("popCourseType", QStringLiteral("CourseType"));
    addLeft(caption("lblCourseType", "Course Type", "1117"), edtCourseType, popCourseType);
    edtProvider = makeDataControl<TExitNotifyDBEdit>(tbsEdit, "edtProvider", ds, "PROVIDER", 12);
    popProvider = pick("popProvider", QStringLiteral("Provider"));
    addLeft(caption("lblProvider", "Provider", "1107"), edtProvider, popProvider);
    edtLocation = makeDataControl<TExitNotifyDBEdit>(tbsEdit, "edtLocation", ds, "ALOCATION", 12);
    popLocation = pick("popLocation", QStringLiteral("Training Location"));
    addLeft(caption("lblLocation", "Location", "1110"), edtLocation, popLocation);
    edtAssessment = makeDataControl<TExitNotifyDBEdit>(tbsEdit, "edtAssessment", ds, "ASSESSMENT", 12);
    popAssessment = pick("popAssessment", QStringLiteral("Assessment"));
    addLeft(caption("lblAssessment", "Assessment", "1106"), edtAssessment, popAssessment);
    memNotes = makeDataControl<DBMemo>(tbsEdit, "memNotes", ds, "MNOTES", 12);
    memNotes->setMaximumHeight(90);
    addLeft(caption("lblNotes", "Notes", "1108"), memNotes);

    dtpExpiry = makeDataControl<DBDateEdit>(tbsEdit, "dtpExpiry", ds, "EXPIRYDATE", 12);
    dtpExpiry->setDisplayFormat(QStringLiteral("d/M/yyyy"));
    addRight(caption("lblExpiry", "Expiry Date", "1116"), dtpExpiry);
    cboCompleted = makeDataControl<DBComboBox>(tbsEdit, "cboCompleted", ds, "COMPLETED", 12);
    cboCompleted->setEditable(false);
    FillCompletedList(cboCompleted);
    addRight(caption("lblCompleted", "Completed", "1104"), cboCompleted);
    edtDuration = makeDataControl<DBEdit>(tbsEdit, "edtDuration", ds, "NDURATION", 12);
    lblDays = widgets::label(tbsEdit, "lblDays", QStringLiteral("Day(s)"));
    {
        auto *holder = new QWidget(tbsEdit);
        auto *box = new QHBoxLayout(holder);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(edtDuration);
        box->addWidget(lblDays);
        box->addStretch();
        addRight(caption("lblDuration", "Duration", "1109"), holder);
    }
    edtCost = makeDataControl<DBEdit>(tbsEdit, "edtCost", ds, "NCOST", 12);
    addRight(caption("lblCost", "Cost", "1101"), edtCost);
    edtAddCost = makeDataControl<DBEdit>(tbsEdit, "edtAddCost", ds, "NADDCOST", 12);
    addRight(caption("lblAddCost", "Additional Cost", "1118"), edtAddCost);
    edtEmpContrib = makeDataControl<DBEdit>(tbsEdit, "edtEmpContrib", ds, "NEMPCONTRIB", 12);
    addRight(caption("lblEmpContrib", "Employee Contribution", "1119"), edtEmpContrib);
    cboCurrency = makeDataControl<DBLookupCombo>(tbsEdit, "cboCurrency", ds, "ACURRENCY", 12);
    cboCurrency->setLookup(&dmGlobal->qryCmpCur, QStringLiteral("ACurrency"), QStringLiteral("ADescription"));
    addRight(caption("lblCurrency", "Currency", "1120"), cboCurrency);
    chkGrantAided = makeDataControl<DBCheckBox>(tbsEdit, "chkGrantAided", ds, "LGRANTAIDED", 12);
    chkGrantAided->setText(QString());
    chkGrantAided->setValueChecked(QStringLiteral("True"));
    chkGrantAided->setValueUnchecked(QStringLiteral("False"));
    addRight(caption("lblGrantAided", "Grant Aided", "1125"), chkGrantAided);
    edtCalcCost = makeDataControl<DBEdit>(tbsEdit, "edtCalcCost", ds, "NCALCCOST", 0);
    edtCalcCost->setReadOnly(true);
    edtCalcCost->setStyleSheet(QStringLiteral("background-color: yellow;"));
    addRight(caption("lblCalcCost", "Payroll Cost", "1130"), edtCalcCost);
    grid->setColumnStretch(1, 1);
    rightGrid->setColumnStretch(1, 1);
    grid->setRowStretch(left, 1);
    rightGrid->setRowStretch(right, 1);

    for (auto [button, box, field] : {std::tuple{popCourse, cboCourse, "ACOURSE"}, std::tuple{popSubject, cboSubject, "ASUBJECT"}}) {
        button->OnClick = [box, name = QString::fromLatin1(field)](TKOPopUpList *sender) {
            if (sender->ValueOut.isEmpty())
                return;
            KESTRUM_UNITY_ID::showInBox(box, sender->ValueOut);
            dmEmpHst->qryEmpTrn.fieldByName(name).setAsString(sender->ValueOut);
            box->setFocus();
        };
    }
    connect(cboCourse, &QComboBox::activated, this, [this] { runCommand([this] { cboCourseChange(); }); });
    connect(cboSubject, &QComboBox::activated, this, [this] { runCommand([this] { cboSubjectChange(); }); });
    connect(cboSubject->lineEdit(), &QLineEdit::textEdited, this, [this] { edtSubjectChange(); });

    history.afterScroll = [this](Query &) { SyncHistoryRow(); };
    DBNavigator->setDataSource(ds);
    DataSets << &history;
    LookupDataSets << &dmGlobal->qryCmpCur;
    createForm();
}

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
    {
        const QSignalBlocker quiet(cboCourse);
        cboCourse->clear();
        cboCourse->addItems(TrainingCourseNames(dmGlobal->dbsGlobalHR));
    }
    // Browse grid titles.
    Query &history = dmEmpHst->qryEmpTrn;
    if (history.active()) {
        const QList<QPair<const char *, const char *>> titles{
            {"ACOURSETYPE", "Course Type"}, {"PROVIDER", "Provider"}, {"NADDCOST", "Additional Cost"}, {"NEMPCONTRIB", "Emp. Contrib."},
            {"COMPLETED", "Completed"},     {"ASSESSMENT", "Assessment"}, {"ACOURSE", "Course"},      {"ASUBJECT", "Subject"},
            {"DDATE", "Date"},              {"EXPIRYDATE", "Expiry Date"}, {"NCOST", "Cost"},         {"NDURATION", "Duration"}};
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
    dmEmpHst->qryEmpTrn.afterScroll = nullptr;
    TfrmBaseHR::FormClose();
}

void TfrmEmpTrn::SyncHistoryRow()
{
    WaitCursor wait;
    Query &history = dmEmpHst->qryEmpTrn;
    if (history.active() && !history.isEmpty()) {
        KESTRUM_UNITY_ID::showInBox(cboSubject, history.fieldByName(QStringLiteral("ASUBJECT")).asString());
        KESTRUM_UNITY_ID::showInBox(cboCourse, history.fieldByName(QStringLiteral("ACOURSE")).asString());
    }
    wait.restore();
}

void TfrmEmpTrn::cmdEditClick()
{
    FilledExpiry = QDate();
    TfrmBaseHR::cmdEditClick();
}

void TfrmEmpTrn::cmdAddClick()
{
    FilledExpiry = QDate();
    TfrmBaseHR::cmdAddClick();
    Query &history = dmEmpHst->qryEmpTrn;
    if (!KESTRUM_UNITY_ID::editing(history))
        return;
    history.fieldByName(QStringLiteral("DDATE")).setAsDate(wallclock::today());
    history.fieldByName(QStringLiteral("ACURRENCY")).setAsString(DefaultCurrency);
    dtpDate->setFocus();
}

void TfrmEmpTrn::cmdSaveClick()
{
    // The control being typed in hands its text to the row.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    Query &history = dmEmpHst->qryEmpTrn;
    const QDate date = dtpDate->value();
    const QDate expiry = dtpExpiry->value();
    if (expiry.isValid() && date.isValid() && expiry < date) {
        dialogs::showInformation(MessageHeading(504) + MessageText(504));
        dtpExpiry->setFocus();
        return;
    }
    if (GetCalcTrainingCost()) {
        if (Field *calc = history.findField(QStringLiteral("NCALCCOST"))) {
            const float cost = float(PayrollCost(*dmEmpCom->dbsEmp)(history.fieldByName(QStringLiteral("STAFFNO")).asString(),
                                                                    date, edtDuration->text(), lblDays->text()));
            if (KESTRUM_UNITY_ID::editing(history))
                calc->setAsString(QString::number(double(cost), 'f', 2));
        } else {
            dialogs::showInformation(QStringLiteral("The Calculated Cost Field is not available. Contact Pelmora Support"));
        }
    }
    if (KESTRUM_UNITY_ID::editing(history))
        SetTrainingDateParts(history);
    TfrmBaseHR::cmdSaveClick();
    if (!KESTRUM_UNITY_ID::editing(history))
        ReturnToTrainingManager(this);
}

void TfrmEmpTrn::cmdCancelClick()
{
    TfrmBaseHR::cmdCancelClick();
    ReturnToTrainingManager(this);
}

void TfrmEmpTrn::cboCourseChange()
{
    CourseId = 0;
    const QString subject = cboSubject->currentText();
    {
        const QSignalBlocker quiet(cboSubject);
        cboSubject->clear();
        cboSubject->setEditText(subject);
    }
    const QString course = cboCourse->currentText();
    if (cboCourse->findText(course, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        return;
    CourseId = TrainingCourseId(dmGlobal->dbsGlobalHR, course);
    if (CourseId == 0)
        return;
    OpenCourseSubjects(*m_subjects, dmGlobal->dbsGlobalHR, CourseId);
    const QSignalBlocker quiet(cboSubject);
    const Field &name = m_subjects->fieldByName(QStringLiteral("ASUBJECT"));
    for (int r = 0; r < m_subjects->recordCount(); ++r)
        cboSubject->addItem(m_subjects->valueAt(r, name.index()).toString());
    cboSubject->setCurrentIndex(cboSubject->findText(subject, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    cboSubject->setEditText(subject);
}

void TfrmEmpTrn::cboSubjectChange()
{
    Query &history = dmEmpHst->qryEmpTrn;
    const QString subject = cboSubject->currentText();
    if (!KESTRUM_UNITY_ID::editing(history) || cboSubject->findText(subject, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        return;
    try {
        history.fieldByName(QStringLiteral("LGRANTAIDED"))
            .setAsString(dmGlobal->IsSubjectGrantAided(subject, cboCourse->currentText()) ? QStringLiteral("True") : QStringLiteral("False"));
    } catch (const std::exception &) {
    }
    if (CourseId == 0 || !m_subjects->active() || !m_subjects->locate(QStringLiteral("ASUBJECT"), subject))
        return;
    FilledExpiry = ApplyPickedHistorySubject(history, *m_subjects, AmountCopy::Whole, FilledExpiry);
}

void TfrmEmpTrn::edtSubjectChange()
{
    Query &history = dmEmpHst->qryEmpTrn;
    if (!KESTRUM_UNITY_ID::editing(history))
        return; // only edits change the flag
    try {
        history.fieldByName(QStringLiteral("LGRANTAIDED"))
            .setAsString(dmGlobal->IsSubjectGrantAided(cboSubject->currentText(), cboCourse->currentText()) ? QStringLiteral("True")
                                                                                                           : QStringLiteral("False"));
    } catch (const std::exception &) {
    }
}
