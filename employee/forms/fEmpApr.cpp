/*
 * Shows an employee's appraisals with three lists of detail rows below them and keeps the lists in
 * step with the appraisal shown. Each list has its own query in the history module; adding an
 * appraisal first gives it a number and then opens the three queries on that number. A detail row
 * is put into insert or edit before its dialog opens, and the dialog's answer decides between post
 * and cancel. Saving checks the dates, posts pending details and only then lets the base save the
 * appraisal. Actions that go through end by setting the detail buttons again.
 */
#include "fEmpApr.h"

#include "Clock.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBMemo.h"
#include "DataSetTypes.h"
#include "DataSource.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_EmpHst.h"
#include "forms/Popuplist.h"
#include "forms/fMainForm.h"
#include "uAppraisal.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uSysNo.h"
#include "Common.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

// --- Detail dialogs ---------------------------------------------------------------------------------

TfrmAprDetail::TfrmAprDetail(const QString &name, const QString &caption, const QString &instruction, DataSource *source,
                             const char *textField, const QString &textCaption, const char *secondField,
                             const QString &secondCaption, bool secondIsDate, QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    lblCaptionTop->setText(caption);
    auto *grid = new QGridLayout(ClientArea);
    int row = 0;
    lblInstruction = widgets::label(ClientArea, "lblInstruction", instruction);
    grid->addWidget(lblInstruction, row++, 0, 1, 2);
    edtText = new DBEdit(ClientArea);
    edtText->setObjectName(QStringLiteral("edtText"));
    edtText->setDataSource(source);
    edtText->setDataField(QLatin1String(textField));
    widgets::addGridRow(grid, row, new QLabel(textCaption, ClientArea), edtText);
    // The second field is a date picker or a plain edit depending on the caller, which is why
    // edtSecond is held as a plain QWidget. Each branch binds its control through its own type
    // before the pointer is widened, since QWidget has no data field to set.
    if (secondIsDate) {
        auto *date = new DBDateEdit(ClientArea);
        date->setDataSource(source);
        date->setDataField(QLatin1String(secondField));
        edtSecond = date;
    } else {
        auto *edit = new DBEdit(ClientArea);
        edit->setDataSource(source);
        edit->setDataField(QLatin1String(secondField));
        edtSecond = edit;
    }
    edtSecond->setObjectName(QStringLiteral("edtSecond"));
    widgets::addGridRow(grid, row, new QLabel(secondCaption, ClientArea), edtSecond);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    resize(460, 220);
    // Comes last, when the controls exist and are bound.
    createForm();
}

TfrmAprAssess::TfrmAprAssess(DataSource *source, QWidget *parent)
    : TfrmAprDetail(QStringLiteral("frmAprAssess"), QStringLiteral("Appraisal Assessment"),
                    QStringLiteral("Please pick the Criteria and Score for this Appraisal"), source, "ACRITERIA",
                    QStringLiteral("Criteria"), "ASCORE", QStringLiteral("Score"), false, parent)
{
}

TfrmAprObj::TfrmAprObj(DataSource *source, QWidget *parent)
    : TfrmAprDetail(QStringLiteral("frmAprObj"), QStringLiteral("Appraisal Objective"),
                    QStringLiteral("Please pick the Objective and Review Date for this Appraisal"), source, "OBJECTIVE",
                    QStringLiteral("Objective"), "REVIEWDATE", QStringLiteral("Review Date"), true, parent)
{
}

TfrmAprTrn::TfrmAprTrn(DataSource *source, QWidget *parent)
    : TfrmAprDetail(QStringLiteral("frmAprTrn"), QStringLiteral("Appraisal Training"),
                    QStringLiteral("Please pick the Training and Review Date for this Appraisal"), source, "TRAINING",
                    QStringLiteral("Training"), "REVIEWDATE", QStringLiteral("Review Date"), true, parent)
{
}

// --- The page -----------------------------------------------------------------------------------------

TfrmEmpApr::TfrmEmpApr(QWidget *parent)
    : TfrmBaseHR(parent)
{
    setObjectName(QStringLiteral("frmEmpApr"));
    setWindowTitle(QStringLiteral("Employee Appraisal Details"));
    Label2->setText(QStringLiteral("Employee Appraisal Details"));
    dsEmpApr = new DataSource(&dmEmpHst->qryEmpApr, this);
    dsEmpAst = new DataSource(&dmEmpHst->qryEmpAst, this);
    dsEmpObj = new DataSource(&dmEmpHst->qryEmpObj, this);
    dsEmpTrg = new DataSource(&dmEmpHst->qryEmpTrg, this);
    dsEmpApr->setObjectName(QStringLiteral("dsEmpApr"));

    auto *outer = new QVBoxLayout(tbsEdit);
    auto *top = new QGridLayout;
    int row = 0;
    dtpAppraisalDate = makeDataControl<DBDateEdit>(tbsEdit, "dtpAppraisalDate", dsEmpApr, "AppraisalDate", 12);
    edtAppraisor = makeDataControl<DBEdit>(tbsEdit, "edtAppraisor", dsEmpApr, "Appraisor", 12);
    popAppraisor = NewPickListButton(tbsEdit, "popAppraisor", QStringLiteral("Appraisor"), QStringLiteral("Appraisor Name List"), QString(),
                                     PickListsLocked);
    popAppraisor->setMaximumWidth(32);
    SetTag(popAppraisor, 12);
    dtpNextAppraisalDate = makeDataControl<DBDateEdit>(tbsEdit, "dtpNextAppraisalDate", dsEmpApr, "NextAppraisalDate", 12);
    widgets::addGridRow(top, row, new QLabel(QStringLiteral("Date of Appraisal"), tbsEdit), dtpAppraisalDate);
    widgets::addGridRow(top, row, new QLabel(QStringLiteral("Appraisor"), tbsEdit), edtAppraisor, popAppraisor);
    widgets::addGridRow(top, row, new QLabel(QStringLiteral("Date of Next Appraisal"), tbsEdit), dtpNextAppraisalDate);
    top->setColumnStretch(1, 1);
    outer->addLayout(top);

    pgcAppraisal = widgets::make<QTabWidget>(tbsEdit, "pgcAppraisal");
    // Builds one list tab and hands the grid and the three buttons back through the reference
    // parameters, so they land in the members. The list number ties the tab to its query: it must
    // match the order of the arrays in runDetail, DeleteDetail and UpdateDetailButtons (0, 1, 2).
    const auto detailTab = [this](const char *name, const QString &caption, DataSource *source, const char *gridName, DBGrid *&grid,
                                  const char *suffix, QToolButton *&add, QToolButton *&edit, QToolButton *&remove, int list) {
        QWidget *tab = widgets::tabPage(pgcAppraisal, name, caption);
        auto *box = new QHBoxLayout(tab);
        grid = widgets::make<DBGrid>(tab, gridName);
        grid->setDataSource(source);
        grid->setReadOnly(true);
        box->addWidget(grid, 1);
        auto *buttons = new QVBoxLayout;
        const QString s = QLatin1String(suffix);
        add = widgets::toolButton(tab, nullptr, QStringLiteral("Add"));
        edit = widgets::toolButton(tab, nullptr, QStringLiteral("Edit"));
        remove = widgets::toolButton(tab, nullptr, QStringLiteral("Delete"));
        // The names are put together from the suffix: "btnAdd" and "Ass" give btnAddAss, the same
        // name as the member.
        add->setObjectName(QStringLiteral("btnAdd") + s);
        edit->setObjectName(QStringLiteral("btnEdit") + s);
        remove->setObjectName(QStringLiteral("btnDelete") + s);
        for (QToolButton *b : {add, edit, remove}) {
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
            b->setMinimumWidth(70);
            buttons->addWidget(b);
        }
        buttons->addStretch();
        box->addLayout(buttons);
        // The list number is captured by value because the handler runs long after this helper has
        // returned.
        connect(add, &QToolButton::clicked, this, [this, list] { runCommand([this, list] { AddDetail(list); }); });
        connect(edit, &QToolButton::clicked, this, [this, list] { runCommand([this, list] { EditDetail(list); }); });
        connect(remove, &QToolButton::clicked, this, [this, list] { runCommand([this, list] { DeleteDetail(list); }); });
    };
    detailTab("tbsAssessment", QStringLiteral("Assessment"), dsEmpAst, "grdAssess", grdAssess, "Ass", btnAddAss, btnEditAss, btnDeleteAss, 0);
    detailTab("tbsObjectives", QStringLiteral("Key Objectives Agreed"), dsEmpObj, "grdObjectives", grdObjectives, "Obj", btnAddObj,
              btnEditObj, btnDeleteObj, 1);
    detailTab("tbsTraining", QStringLiteral("Training Agreed"), dsEmpTrg, "grdTraining", grdTraining, "Trn", btnAddTrn, btnEditTrn,
              btnDeleteTrn, 2);
    QWidget *tbsComments = widgets::tabPage(pgcAppraisal, "tbsComments", QStringLiteral("Comments"));
    memComments = makeDataControl<DBMemo>(tbsComments, "memComments", dsEmpApr, "Comments", 12);
    (new QVBoxLayout(tbsComments))->addWidget(memComments);
    outer->addWidget(pgcAppraisal, 1);

    DBNavigator->setDataSource(dsEmpApr);
    DataSets << &dmEmpHst->qryEmpApr << &dmEmpHst->qryEmpAst << &dmEmpHst->qryEmpObj << &dmEmpHst->qryEmpTrg;
    createForm();
}

namespace {

// Hides every column of the grid's query and then shows and titles the named ones, so a column
// added to the query later stays hidden until it is listed here. A closed query is left as it is,
// and a listed name the query lacks is skipped.
void showOnly(Query &q, const QList<QPair<const char *, const char *>> &columns)
{
    if (!q.active())
        return;
    for (int i = 0; i < q.fieldCount(); ++i)
        q.field(i).setVisible(false);
    for (const auto &[name, title] : columns) {
        if (Field *f = q.findField(QLatin1String(name))) {
            f->setVisible(true);
            f->setDisplayLabel(QLatin1String(title));
        }
    }
}

bool editing(const Query &q)
{
    return q.state() == dsInsert || q.state() == dsEdit;
}

} // namespace

// The base's show runs first, because the column setup below does nothing for a query that is not
// open.
void TfrmEmpApr::FormShow()
{
    TfrmBaseHR::FormShow();
    showOnly(dmEmpHst->qryEmpApr,
             {{"AppraisalDate", "Appraisal Date"}, {"Appraisor", "Appraisor"}, {"NextAppraisalDate", "Next Appraisal Date"}});
    UpdateDetailButtons();
}

// Sets the nine detail buttons from two facts: whether the appraisal is being added or edited, and
// how many rows each list has. A closed list counts as having no rows. The columns are set up
// again here because this also runs after the detail queries have been closed and reopened.
void TfrmEmpApr::UpdateDetailButtons()
{
    Query *details[] = {&dmEmpHst->qryEmpAst, &dmEmpHst->qryEmpObj, &dmEmpHst->qryEmpTrg};
    QList<int> rows;
    for (Query *q : details) {
        rows << (q->active() ? q->recordCount() : 0);
        showOnly(*q, q == &dmEmpHst->qryEmpAst ? QList<QPair<const char *, const char *>>{{"ACriteria", "Criteria"}, {"AScore", "Score"}}
                     : q == &dmEmpHst->qryEmpObj
                         ? QList<QPair<const char *, const char *>>{{"Objective", "Objective"}, {"ReviewDate", "Review Date"}}
                         : QList<QPair<const char *, const char *>>{{"Training", "Training"}, {"ReviewDate", "Review Date"}});
    }
    const QList<appraisal::DetailButtons> states = appraisal::DetailButtonStates(editing(dmEmpHst->qryEmpApr), rows);
    // The rows of this table follow the order of the details array above, so states.at(1) drives
    // the three objectives buttons.
    QToolButton *buttons[3][3] = {{btnAddAss, btnEditAss, btnDeleteAss}, {btnAddObj, btnEditObj, btnDeleteObj}, {btnAddTrn, btnEditTrn, btnDeleteTrn}};
    for (int i = 0; i < 3; ++i) {
        buttons[i][0]->setEnabled(states.at(i).add);
        buttons[i][1]->setEnabled(states.at(i).edit);
        buttons[i][2]->setEnabled(states.at(i).remove);
    }
}

int TfrmEmpApr::wfGetApprNo(const QString &column)
{
    // The shared system numbers retry a bounded number of times while SYSNO is locked.
    return NextSystemNumber(column);
}

// Fills a new appraisal with the employee's number, today's date and a fresh appraisal number.
// When the base did not start an insert, nothing is filled in and only the buttons are set again.
void TfrmEmpApr::cmdAddClick()
{
    TfrmBaseHR::cmdAddClick();
    Query &apr = dmEmpHst->qryEmpApr;
    if (apr.state() == dsInsert) {
        apr.fieldByName(QStringLiteral("StaffNo")).setAsString(RecordLockKey());
        // Built with an empty time, so the field holds the day alone.
        apr.fieldByName(QStringLiteral("AppraisalDate")).setValue(QDateTime(wallclock::today(), QTime()));
        apr.fieldByName(QStringLiteral("IApprNo")).setAsInteger(wfGetApprNo(QStringLiteral("iUnique")));
        // The details follow the new appraisal's number.
        for (Query *q : {&dmEmpHst->qryEmpAst, &dmEmpHst->qryEmpObj, &dmEmpHst->qryEmpTrg}) {
            // The parameters are changed while the query is closed and it is opened afterwards, so
            // the lists show the rows of the new number and not those of the appraisal shown
            // before. The appraisal number must be set by then, since it is read back from the
            // record.
            q->close();
            q->paramByName(QStringLiteral("StaffNo")).setValue(apr.fieldByName(QStringLiteral("StaffNo")).value());
            q->paramByName(QStringLiteral("iApprNo")).setValue(apr.fieldByName(QStringLiteral("IApprNo")).value());
            q->open();
        }
        dtpAppraisalDate->setFocus();
    }
    UpdateDetailButtons();
}

void TfrmEmpApr::cmdEditClick()
{
    TfrmBaseHR::cmdEditClick();
    dtpAppraisalDate->setFocus();
    UpdateDetailButtons();
}

void TfrmEmpApr::cmdSaveClick()
{
    // Taking the focus away lets a date still being typed reach the record before the date check
    // reads it.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    Query &apr = dmEmpHst->qryEmpApr;
    // A next date before the appraisal's own stops the save before anything is posted; the user
    // lands on the field to correct and the record stays in edit.
    if (appraisal::NextDateBeforeAppraisal(apr)) {
        dialogs::showMessage(MessageHeading(188) + MessageText(188));
        dtpNextAppraisalDate->setFocus();
        return;
    }
    // Detail rows still open are posted before the base's save, so they go in together with their
    // appraisal.
    appraisal::PostPendingDetails({&dmEmpHst->qryEmpAst, &dmEmpHst->qryEmpObj, &dmEmpHst->qryEmpTrg});
    TfrmBaseHR::cmdSaveClick();
    UpdateDetailButtons();
}

void TfrmEmpApr::cmdCancelClick()
{
    TfrmBaseHR::cmdCancelClick();
    UpdateDetailButtons();
}

// Replaces the base's delete. It asks first, and nothing happens on a closed or empty list or on
// any answer but yes.
void TfrmEmpApr::cmdDeleteClick()
{
    Query &apr = dmEmpHst->qryEmpApr;
    if (!apr.active() || apr.isEmpty() || !dialogs::askYesNo(MessageText(189)))
        return;
    QString holder;
    // When the delete is refused, holder comes back filled and is shown after the message. The
    // counts and buttons are refreshed only after a delete that went through.
    if (!appraisal::DeleteAppraisal(*dmEmpHst, *dmEmpCom->zqLogFile, apr.fieldByName(QStringLiteral("StaffNo")).asString(),
                                    objectName(), CurrentUser, holder)) {
        dialogs::showMessage(MessageText(503) + QLatin1Char(' ') + holder);
        return;
    }
    ShowRecordCounts();
    UpdateButtonStates();
    UpdateDetailButtons();
}

// The detail lists are closed before the base follows the move to another employee, so they do not
// go on showing the rows of the one left behind.
void TfrmEmpApr::navEmpDetailsClick()
{
    for (Query *q : {&dmEmpHst->qryEmpAst, &dmEmpHst->qryEmpObj, &dmEmpHst->qryEmpTrg})
        q->close();
    TfrmBaseHR::navEmpDetailsClick();
    UpdateDetailButtons();
}

// Works for the three lists through arrays indexed by the list number, which must be 0, 1 or 2 as
// no range check is made. The row enters insert or edit before the dialog is made, because the
// dialog's controls write straight into the query's current row.
void TfrmEmpApr::runDetail(int list, bool adding)
{
    Query *queries[] = {&dmEmpHst->qryEmpAst, &dmEmpHst->qryEmpObj, &dmEmpHst->qryEmpTrg};
    DataSource *sources[] = {dsEmpAst, dsEmpObj, dsEmpTrg};
    Query &q = *queries[list];
    if (adding)
        q.append();
    else
        q.edit();
    std::unique_ptr<TfrmAprDetail> dialog;
    if (list == 0)
        dialog = std::make_unique<TfrmAprAssess>(sources[list], this);
    else if (list == 1)
        dialog = std::make_unique<TfrmAprObj>(sources[list], this);
    else
        dialog = std::make_unique<TfrmAprTrn>(sources[list], this);
    // Anything but OK cancels, the title bar's close included, so a row added for a dialog that
    // was then dismissed does not remain in the list.
    if (dialog->showModal() != TfrmBasDialog::mrOk)
        q.cancel();
    else
        q.post();
    UpdateDetailButtons();
}

void TfrmEmpApr::AddDetail(int list)
{
    runDetail(list, true);
}

void TfrmEmpApr::EditDetail(int list)
{
    runDetail(list, false);
}

// Deletes the list's current row after a yes. The buttons are set again either way, as an emptied
// list has nothing left to edit or delete.
void TfrmEmpApr::DeleteDetail(int list)
{
    Query *queries[] = {&dmEmpHst->qryEmpAst, &dmEmpHst->qryEmpObj, &dmEmpHst->qryEmpTrg};
    if (dialogs::askYesNo(MessageText(659)))
        queries[list]->deleteRecord();
    UpdateDetailButtons();
}

void RegisterEmployeeAppraisals()
{
    TfrmMainForm::RegisterScreen(670, QStringLiteral("frmEmpApr"), [] { return new TfrmEmpApr; });
}
