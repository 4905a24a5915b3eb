/*
 * Lists the training that is overdue on the day the page is built and offers two commands for the
 * current row. Complete locks the employee, asks for the completion values in TfrmEmpTCom and
 * passes the row with the history query to CompletePlannedCourse(). Reschedule puts the row into
 * edit state, lets TfrmEmpTRes change its date, then posts and applies it or cancels it. Both work
 * on the shared query dmEmpHst->qryEmpTOv, so its current record decides which row they act on.
 */
#include "fEmpTOv.h"

#include "Clock.h"
#include "Common.h"
#include "DBCheckBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBGrid.h"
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
#include "forms/Superlab.h"
#include "logfile.h"
#include "uLocks.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uTraining.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include "WaitCursor.h"

namespace { namespace KESTRUM_UNITY_ID {

// Checking, taking and releasing the lock must all use this same name; a lock taken under one name
// would not be released under another.
const QString kPlanLock = QStringLiteral("frmEmpTPl");

bool editing(const Query &q)
{
    return q.state() == dsInsert || q.state() == dsEdit;
}

} } // namespace KESTRUM_UNITY_ID

TfrmEmpTOv::TfrmEmpTOv(QWidget *parent)
    : TfrmBaseCompany(parent)
{
    setObjectName(QStringLiteral("frmEmpTOv"));
    setWindowTitle(QStringLiteral("Training Overdue"));
    Query &overdue = dmEmpHst->qryEmpTOv;
    dsEmpTOv = new DataSource(&overdue, this);

    auto *grid = new QGridLayout(tbsEdit);
    int row = 0;
    // Adds a captioned row and makes the control read-only. The control arrives as a plain
    // QWidget, so the dynamic_cast finds out whether it has the DBControl interface that offers
    // this.
    const auto add = [&](QWidget *control, const char *label, const QString &caption) {
        widgets::addGridRow(grid, row, NewFieldCaption(tbsEdit, label, caption), control);
        if (auto *data = dynamic_cast<DBControl *>(control))
            data->setReadOnly(true);
    };
    edtStaffNo = makeDataControl<DBEdit>(tbsEdit, "edtStaffNo", dsEmpTOv, "STAFFNO", 0);
    add(edtStaffNo, "lblStaffNo", QStringLiteral("Employee No"));
    edtName = makeDataControl<DBEdit>(tbsEdit, "edtName", dsEmpTOv, "POSTNAME", 0);
    add(edtName, "lblName", QStringLiteral("Name"));
    edtCourse = makeDataControl<DBEdit>(tbsEdit, "edtCourse", dsEmpTOv, "ACOURSE", 0);
    add(edtCourse, "lblCourse", QStringLiteral("Course"));
    edtSubject = makeDataControl<DBEdit>(tbsEdit, "edtSubject", dsEmpTOv, "ASUBJECT", 0);
    add(edtSubject, "lblSubject", QStringLiteral("Subject"));
    dtpCompleteBy = makeDataControl<DBDateEdit>(tbsEdit, "dtpCompleteBy", dsEmpTOv, "DCOMPLETEBY", 0);
    add(dtpCompleteBy, "lblCompleteBy", QStringLiteral("Complete By"));
    chkGrantAided = makeDataControl<DBCheckBox>(tbsEdit, "chkGrantAided", dsEmpTOv, "LGRANTAIDED", 0);
    chkGrantAided->setText(QStringLiteral("Grant Aided"));
    // The box is added without the helper above, so it is blocked here by disabling it.
    chkGrantAided->setEnabled(false);
    grid->addWidget(chkGrantAided, row++, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    // QLineEdit::textChanged also fires when the text is set by code, for example as another row
    // is shown, so the handler checks the query's state before it writes.
    connect(edtSubject, &QLineEdit::textChanged, this, [this] { edtSubjectChange(); });

    // The page's own commands, on a row of their own below the record buttons.
    auto *commands = new QWidget(ClientArea);
    commands->setObjectName(QStringLiteral("pnlOverdue"));
    auto *bar = new QHBoxLayout(commands);
    bar->setContentsMargins(4, 0, 4, 0);
    // Index 0 puts the commands at the top of the client area. The cast relies on that area having
    // a box layout, as insertWidget() is not part of QLayout.
    static_cast<QBoxLayout *>(ClientArea->layout())->insertWidget(0, commands);
    // Makes one button of the command row. The handler is a pointer to a member function, captured
    // by value because the click comes after this helper and its arguments are gone.
    const auto command = [&](const char *name, const QString &caption, const QString &hint, QStyle::StandardPixmap icon,
                             void (TfrmEmpTOv::*handler)()) {
        QToolButton *b = widgets::flatButton(commands, name, caption);
        widgets::setHint(b, hint);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIcon(style()->standardIcon(icon));
        SetTag(b, 50);
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
        return b;
    };
    cmdReschedule = command("cmdReschedule", QStringLiteral("Reschedule"), QStringLiteral("Reschdule the course to a latter date"),
                            QStyle::SP_BrowserReload, &TfrmEmpTOv::cmdRescheduleClick);
    cmdComplete = command("cmdComplete", QStringLiteral("Complete"), QStringLiteral("Course Completed"),
                          QStyle::SP_DialogApplyButton, &TfrmEmpTOv::cmdCompleteClick);
    bar->addStretch();

    tsDate = wallclock::today();
    // The parameter is set while the query is closed, so the next open() uses it. The date is
    // fixed here and not refreshed later, so a page kept open past midnight still lists by the day
    // it was built.
    overdue.close();
    overdue.paramByName(QStringLiteral("tsDate")).setAsDate(tsDate);
    DBNavigator->setDataSource(dsEmpTOv);
    DataSets << &overdue;
    createForm();
}

// FormShow() and cmdDeleteClick() call this after their base methods, so that the two buttons stay
// hidden whatever those methods did to them.
void TfrmEmpTOv::hideAddAndEdit()
{
    for (QToolButton *b : {cmdAdd, cmdEdit}) {
        SetTag(b, 0);
        b->hide();
    }
}

void TfrmEmpTOv::FormShow()
{
    Query &overdue = dmEmpHst->qryEmpTOv;
    const QList<QPair<const char *, const char *>> shown{{"DCOMPLETEBY", "Complete By"}, {"STAFFNO", "Employee No"},
                                                        {"POSTNAME", "Name"}, {"ACOURSE", "Course"}, {"ASUBJECT", "Subject"}};
    if (overdue.active()) {
        // All fields are hidden first and the five listed ones shown again, so a column added to
        // the query does not turn up in the list by itself. A listed field that the query lacks is
        // skipped.
        for (int i = 0; i < overdue.fieldCount(); ++i)
            overdue.field(i).setVisible(false);
        for (const auto &[name, caption] : shown)
            if (Field *f = overdue.findField(QString::fromLatin1(name))) {
                f->setVisible(true);
                f->setDisplayLabel(TranslateMessage(QString::fromLatin1(caption)));
            }
    }
    TfrmBaseCompany::FormShow();
    hideAddAndEdit();
    // The list's columns in the page's order, whatever the query's column order.
    QHeaderView *header = grdBrowse->horizontalHeader();
    if (QAbstractItemModel *columns = grdBrowse->model()) {
        for (int i = 0; i < shown.size(); ++i) {
            // The columns are found by their translated caption, so this text must be produced
            // exactly as the display label above.
            const QString title = TranslateMessage(QString::fromLatin1(shown.at(i).second));
            for (int c = 0; c < columns->columnCount(); ++c)
                if (columns->headerData(c, Qt::Horizontal).toString() == title) {
                    // Earlier moves shift the columns, so the present position is asked for each
                    // time. If Complete By stands fourth, it moves from 3 to 0 and pushes Employee
                    // No from 0 to 1, which is already its target. Working from left to right
                    // keeps the positions already filled in place.
                    header->moveSection(header->visualIndex(c), i);
                    break;
                }
        }
    }
    grdBrowse->resizeColumnsToContents();
}

void TfrmEmpTOv::cmdDeleteClick()
{
    TfrmBaseCompany::cmdDeleteClick();
    hideAddAndEdit();
}

void TfrmEmpTOv::edtSubjectChange()
{
    Query &overdue = dmEmpHst->qryEmpTOv;
    // Outside insert and edit state the text changes merely because another row is shown, and the
    // flag must not be written then. Without dmGlobal there is nothing to look the subject up in.
    if (!KESTRUM_UNITY_ID::editing(overdue) || !dmGlobal)
        return;
    const bool aided = dmGlobal->IsSubjectGrantAided(overdue.fieldByName(QStringLiteral("ASUBJECT")).asString(),
                                                    overdue.fieldByName(QStringLiteral("ACOURSE")).asString());
    overdue.fieldByName(QStringLiteral("LGRANTAIDED")).setAsString(aided ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

void TfrmEmpTOv::cmdCompleteClick()
{
    Query &overdue = dmEmpHst->qryEmpTOv;
    if (!overdue.active() || overdue.isEmpty())
        return;
    // Read once before the work starts, because the current row may be a different one afterwards
    // and the lock has to be released for the same employee.
    const QString staffNo = overdue.fieldByName(QStringLiteral("STAFFNO")).asString();
    QString holder;
    if (IsEmployeeRecordLocked(staffNo, KESTRUM_UNITY_ID::kPlanLock, holder)) {
        dialogs::showInformation(MessageHeading(503) + MessageText(503) + QLatin1Char(' ') + holder);
        return;
    }
    // Someone else can take the lock between the check above and this call, so its result counts
    // as well. The holder is not known here, and the message ends without a name.
    if (!LockEmployeeRecord(staffNo, KESTRUM_UNITY_ID::kPlanLock, CurrentUserName())) {
        dialogs::showInformation(MessageHeading(503) + MessageText(503) + QLatin1Char(' '));
        return;
    }
    try {
        completeCurrentRow();
    } catch (...) {
        // The lock is released before the exception travels on, otherwise the employee would stay
        // locked after a failed completion.
        UnlockEmployeeRecord(staffNo, KESTRUM_UNITY_ID::kPlanLock);
        throw;
    }
    UnlockEmployeeRecord(staffNo, KESTRUM_UNITY_ID::kPlanLock);
}

void TfrmEmpTOv::completeCurrentRow()
{
    Query &overdue = dmEmpHst->qryEmpTOv;
    Query &history = dmEmpHst->qryEmpTrn;
    // Closes the history query and restores the cursor on each way out: a cancelled dialog, a
    // finished completion or an exception. It is declared before the dialog, so it runs after the
    // dialog has been destroyed.
    struct Closer
    {
        Query &q;
        ~Closer()
        {
            q.close();
            WaitCursor::restoreAll();
        }
    } closer{history};
    TfrmEmpTCom dialog(this);
    if (dialog.showModal() != TfrmBasDialog::mrOk)
        return;
    // Opened only after OK, so a cancelled dialog does not read the history at all.
    if (!history.active())
        history.open();
    // Completed is always the language's "Yes"; no payroll cost is worked out here. The plan
    // row's grant-aided flag goes into the history with the rest of the row.
    const CompletionValues values{dialog.dtpDate->value(),       TranslateMessage(QStringLiteral("Yes")),
                                  dialog.edtAssessment->text(),  dialog.edtAddCost->text(),
                                  dialog.memNotes->toPlainText(), dialog.edtCourseType->text(),
                                  QString()};
    CompletePlannedCourse(overdue, history, values, *dmEmpCom->zqLogFile, *dmEmpCom->dbsEmp, false, {},
                          [](const QString &error) { ShowNumberedError(500, error); });
    ShowSubCount();
    UpdateButtonStates();
}

void TfrmEmpTOv::cmdRescheduleClick()
{
    Query &overdue = dmEmpHst->qryEmpTOv;
    if (!overdue.active() || overdue.isEmpty())
        return;
    // The row must be in edit state before the dialog opens, because the dialog's date box is
    // bound to this same row.
    overdue.edit();
    int result = TfrmBasDialog::mrCancel;
    {
        TfrmEmpTRes dialog(dsEmpTOv, this);
        result = dialog.showModal();
    }
    if (result == TfrmBasDialog::mrOk) {
        try {
            overdue.post();
            dmEmpCom->zqLogFile->ApplyAndLog(*dmEmpCom->dbsEmp, {&overdue});
        } catch (const std::exception &error) {
            // If post() fails, the row is still in edit state and must be cancelled. If post()
            // succeeds and ApplyAndLog() fails, it no longer is, and CancelAndClear() alone has to
            // drop the pending change.
            if (overdue.state() == dsEdit)
                overdue.cancel();
            dmEmpCom->zqLogFile->CancelAndClear({&overdue});
            ShowNumberedError(501, QString::fromUtf8(error.what()));
        }
        // Reopened on the page's date: a row moved to today or later leaves the list.
        overdue.close();
        overdue.open();
        ShowSubCount();
        UpdateButtonStates();
    } else {
        // Nothing was posted on this path, so undoing the edit is enough and the list is not read
        // again.
        overdue.cancel();
        dmEmpCom->zqLogFile->CancelAndClear({&overdue});
    }
    WaitCursor::restoreAll();
}

TfrmEmpTRes::TfrmEmpTRes(DataSource *source, QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmEmpTRes"));
    setWindowTitle(QStringLiteral("Reschedule Training"));
    auto *grid = new QGridLayout(ClientArea);
    auto *text = new QLabel(QStringLiteral("Please select the new date training is to be completed by"), ClientArea);
    text->setObjectName(QStringLiteral("lblText"));
    text->setWordWrap(true);
    grid->addWidget(text, 0, 0, 1, 2);
    dtpCompleteBy = widgets::make<DBDateEdit>(ClientArea, "dtpCompleteBy");
    // Bound to the caller's data source, so the chosen date goes into the caller's current row and
    // is not returned separately. The caller must have put that row into edit state and has to
    // post or cancel it afterwards.
    dtpCompleteBy->setDataSource(source);
    dtpCompleteBy->setDataField(QStringLiteral("DCOMPLETEBY"));
    grid->addWidget(new QLabel(QStringLiteral("Complete by"), ClientArea), 1, 0);
    grid->addWidget(dtpCompleteBy, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    createForm();
    resize(420, 190);
}

void TfrmEmpTRes::cmdokClick()
{
    // Without a valid date the dialog stays open, so the caller never gets mrOk from this button
    // with an empty complete-by date.
    if (!dtpCompleteBy->value().isValid()) {
        dialogs::showInformation(MessageText(502));
        dtpCompleteBy->setFocus();
        return;
    }
    TfrmBasDialog::cmdokClick();
}
