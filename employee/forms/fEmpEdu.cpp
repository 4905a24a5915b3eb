/*
 * Edits an employee's establishments on one page, with the qualifications of the current
 * establishment in a grid below, and edits a single qualification in a small dialog. Both parts
 * work on queries owned by the shared data module dmEmpDts, so the dialog and the page see the
 * same rows. The page starts or ends the edit of a qualification row around the dialog, which only
 * fills in fields. A new establishment gets its number at once, because its qualifications are
 * tied to it by staff number and establishment number. Button states depend on the table rights
 * read, on whether the establishment is in edit and on the number of qualifications, and are
 * worked out again after the commands that change these.
 */
#include "fEmpEdu.h"

#include "Aliases.h"
#include "Common.h"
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
#include "d_EmpDts.h"
#include "forms/Popuplist.h"
#include "forms/fMainForm.h"
#include "uAppraisal.h"
#include "uConnections.h"
#include "uEducation.h"
#include "uMainCommands.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uSysNo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

// The three edits are bound straight to the current row of `source`. The caller must put that row
// into insert or edit before showing the dialog, and post or cancel it afterwards; nothing here
// does so.
TfrmQuals::TfrmQuals(DataSource *source, QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmQuals"));
    setWindowTitle(QStringLiteral("Qualification"));
    lblCaptionTop->setText(QStringLiteral("Qualification"));
    auto *grid = new QGridLayout(ClientArea);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Please pick the Subject, Grade and Level for this Qualification"), ClientArea), row++, 0, 1, 2);
    // Builds one line of the dialog: bound edit, pick button and caption. It captures the local
    // grid and row counter by reference, so it may only be called inside this constructor.
    const auto edit = [&](DBEdit *&control, TKOPopUpList *&pop, const char *name, const char *field, const QString &caption,
                          const char *list, const QString &title) {
        control = new DBEdit(ClientArea);
        control->setObjectName(QLatin1String("edt") + QLatin1String(name));
        control->setDataSource(source);
        control->setDataField(QLatin1String(field));
        pop = NewPickListButton(ClientArea, (QByteArray("pop") + name).constData(), QLatin1String(list), title, QString(), PickListsLocked);
        pop->setMaximumWidth(32);
        widgets::addGridRow(grid, row, new QLabel(caption, ClientArea), control, pop);
        // The lambda outlives this call, so it copies the pointer held in `control`. That is why
        // the edit has to be created before the handler is set.
        pop->OnClick = [this, control](TKOPopUpList *sender) { takePicked(sender, control); };
    };
    edit(edtSubject, popSubject, "Subject", "ASubject", QStringLiteral("Subject"), "QualSubject", QStringLiteral("Qual Subject"));
    edit(edtGrade, popGrade, "Grade", "AGrade", QStringLiteral("Grade"), "QualGrade", QStringLiteral("Qualification Grade"));
    edit(edtLevel, popLevel, "Level", "ALevel", QStringLiteral("Level"), "QualLevel", QStringLiteral("Qualifications Level"));
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    resize(460, 240);
    createForm();
}

// An empty ValueOut changes nothing, not even the focus. Otherwise the value goes into the field
// through the dataset and not into the edit's text, so the row holds it without waiting for the
// edit to lose focus.
void TfrmQuals::takePicked(TKOPopUpList *button, DBEdit *edit)
{
    if (button->ValueOut.isEmpty())
        return;
    try {
        if (edit->dataSource() && edit->dataSource()->dataSet())
            edit->dataSource()->dataSet()->fieldByName(edit->dataField()).setAsString(button->ValueOut);
    } catch (const std::exception &) {
        // A row that does not take the entry keeps its value.
    }
    edit->setFocus();
}

namespace {

// An inserted row counts as being edited too, so a new establishment and a changed one are treated
// alike.
bool inEdit(const Query &q)
{
    return q.state() == dsInsert || q.state() == dsEdit;
}

// Hides each field first and then shows the listed ones under their titles. Hidden fields such as
// StaffNo stay in the query and can still be read by name. A listed name the query lacks is
// skipped, and a closed query is left alone.
void showOnlyColumns(Query &q, const QList<QPair<const char *, const char *>> &columns)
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

} // namespace

TfrmEmpEdu::TfrmEmpEdu(QWidget *parent)
    : TfrmBaseHR(parent)
{
    setObjectName(QStringLiteral("frmEmpEdu"));
    setWindowTitle(QStringLiteral("Employee Education Details"));
    Label2->setText(QStringLiteral("Employee Education Details"));
    dsEmpEdu = new DataSource(&dmEmpDts->qryEmpEdu, this);
    dsEmpEdu->setObjectName(QStringLiteral("dsEmpEdu"));
    dsEmpQal = new DataSource(&dmEmpDts->qryEmpQal, this);
    dsEmpQal->setObjectName(QStringLiteral("dsEmpQal"));

    auto *outer = new QVBoxLayout(tbsEdit);
    auto *top = new QGridLayout;
    int row = 0;
    // The type of establishment comes from its pick list only.
    edtType = makeDataControl<DBEdit>(tbsEdit, "edtType", dsEmpEdu, "AType", 0);
    // Typing is blocked, but the field can still change through the pick button, which is why that
    // button and not this edit gets the tag 12 of the editable controls.
    edtType->setReadOnly(true);
    popType = NewPickListButton(tbsEdit, "popType", QStringLiteral("Establishment Type"), QStringLiteral("Establishment List"), QString(),
                                PickListsLocked);
    popType->setMaximumWidth(32);
    SetTag(popType, 12);
    edtName = makeDataControl<DBEdit>(tbsEdit, "edtName", dsEmpEdu, "AName", 12);
    memAddress = makeDataControl<DBMemo>(tbsEdit, "memAddress", dsEmpEdu, "AAddress", 12);
    dtpFrom = makeDataControl<DBDateEdit>(tbsEdit, "dtpFrom", dsEmpEdu, "DFrom", 12);
    dtpTo = makeDataControl<DBDateEdit>(tbsEdit, "dtpTo", dsEmpEdu, "DTo", 12);
    memNotes = makeDataControl<DBMemo>(tbsEdit, "memNotes", dsEmpEdu, "MNotes", 12);
    memAddress->setMaximumHeight(70);
    memNotes->setMaximumHeight(70);
    widgets::addGridRow(top, row, new QLabel(QStringLiteral("Type of Establishment"), tbsEdit), edtType, popType);
    widgets::addGridRow(top, row, new QLabel(QStringLiteral("Name of Establishment"), tbsEdit), edtName);
    widgets::addGridRow(top, row, new QLabel(QStringLiteral("Address"), tbsEdit), memAddress);
    widgets::addGridRow(top, row, new QLabel(QStringLiteral("Attended From"), tbsEdit), dtpFrom);
    widgets::addGridRow(top, row, new QLabel(QStringLiteral("Attended To"), tbsEdit), dtpTo);
    widgets::addGridRow(top, row, new QLabel(QStringLiteral("Notes"), tbsEdit), memNotes);
    top->setColumnStretch(1, 1);
    outer->addLayout(top);
    outer->addWidget(new QLabel(QStringLiteral("Qualifications Gained"), tbsEdit));
    auto *quals = new QHBoxLayout;
    grdQuals = widgets::make<DBGrid>(tbsEdit, "grdQuals");
    grdQuals->setDataSource(dsEmpQal);
    grdQuals->setReadOnly(true);
    quals->addWidget(grdQuals, 1);
    auto *buttons = new QVBoxLayout;
    btnAdd = widgets::toolButton(tbsEdit, "btnAdd", QStringLiteral("Add"));
    btnEdit = widgets::toolButton(tbsEdit, "btnEdit", QStringLiteral("Edit"));
    btnDelete = widgets::toolButton(tbsEdit, "btnDelete", QStringLiteral("Delete"));
    for (QToolButton *b : {btnAdd, btnEdit, btnDelete}) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(70);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    quals->addLayout(buttons);
    outer->addLayout(quals, 1);
    connect(btnAdd, &QToolButton::clicked, this, [this] { runCommand([this] { btnAddClick(); }); });
    connect(btnEdit, &QToolButton::clicked, this, [this] { runCommand([this] { btnEditClick(); }); });
    connect(btnDelete, &QToolButton::clicked, this, [this] { runCommand([this] { btnDeleteClick(); }); });

    DBNavigator->setDataSource(dsEmpEdu);
    DataSets << &dmEmpDts->qryEmpEdu << &dmEmpDts->qryEmpQal;
    OfferGlobalUpdate();
    OfferBatchEntry();
    createForm();
}

// The base applies its rights first, then two tables refine them: QUALS governs the three
// qualification buttons, EDESTAB the record commands. If the central database or a table's rights
// cannot be had, the corresponding buttons keep what the base and the defaults gave them.
void TfrmEmpEdu::ApplyTableRights()
{
    TfrmBaseHR::ApplyTableRights();
    Database *central = SystemDatabase(aliases::CentralGlobal());
    if (!central)
        return;
    QString rights;
    if (ReadTableRights(*central, GetUserSecurityCode(), QStringLiteral("QUALS"), rights)) {
        const education::QualificationButtons q = education::QualificationRights(rights);
        // The rights are kept as well as applied, because UpdateQualButtons later enables the
        // buttons again and must combine these flags with the state of the row.
        m_qualAdd = q.add;
        m_qualEdit = q.edit;
        m_qualDelete = q.remove;
        btnAdd->setVisible(q.add);
        btnEdit->setVisible(q.edit);
        btnDelete->setVisible(q.remove);
    }
    // Emptied so that the letters read for QUALS cannot be taken for those of EDESTAB.
    rights.clear();
    if (ReadTableRights(*central, GetUserSecurityCode(), QStringLiteral("EDESTAB"), rights)) {
        const education::EstablishmentButtons e = education::EstablishmentRights(rights);
        cmdAdd->setVisible(e.add);
        cmdBatchEntry->setVisible(e.add);
        SetGlobalUpdateAllowedByRights(e.globalUpdate);
        cmdEdit->setVisible(e.edit);
        cmdSave->setVisible(e.save);
        cmdCancel->setVisible(e.cancel);
        cmdDelete->setVisible(e.remove);
        // Disabling the controls does not stop a direct call, so the flag also makes cmdAddClick
        // return at once.
        if (e.addNeverUsable) {
            // A Tag outside every form state: the base never enables it again.
            m_addNeverUsable = true;
            SetTag(cmdAdd, 64);
            SetTag(MenuRecordAdd, 64);
            SetTag(cmdBatchEntry, 64);
            cmdAdd->setEnabled(false);
            cmdBatchEntry->setEnabled(false);
            MenuRecordAdd->setEnabled(false);
        }
    }
}

void TfrmEmpEdu::FormShow()
{
    TfrmBaseHR::FormShow();
    const QString format = education::EducationDateFormat();
    dtpFrom->setDisplayFormat(format);
    dtpTo->setDisplayFormat(format);
    // Done after the base has shown the form, since showOnlyColumns has no effect on a query that
    // is not open yet.
    showOnlyColumns(dmEmpDts->qryEmpEdu, {{"AType", "Type Of Establishment"}, {"AName", "Name Of Establishment"}, {"AAddress", "Address"},
                                         {"DFrom", "Attended From"}, {"DTo", "Attended To"}});
    UpdateQualButtons();
}

// Sets the grid columns again as well as the buttons, because cmdAddClick and navEmpDetailsClick
// close the query. A closed query counts as 0 qualifications.
void TfrmEmpEdu::UpdateQualButtons()
{
    Query &quals = dmEmpDts->qryEmpQal;
    showOnlyColumns(quals, {{"ASubject", "Subject"}, {"AGrade", "Grade"}, {"ALevel", "Level"}});
    // The helper takes a list of row counts, one per detail table, and returns a state for each.
    // Only one count is passed, so first() is the state of the qualifications.
    const QList<appraisal::DetailButtons> states =
        appraisal::DetailButtonStates(inEdit(dmEmpDts->qryEmpEdu), {quals.active() ? quals.recordCount() : 0});
    // A global insert stores copies of the establishment alone: qualifications started with it
    // would be lost.
    const bool details = !GlobalInsertPending();
    // A button needs three things at once: a fitting row state, the user's right and no global
    // insert pending. With the right to edit but no global insert, for example, Edit still follows
    // the state computed from the row count.
    btnAdd->setEnabled(states.first().add && m_qualAdd && details);
    btnEdit->setEnabled(states.first().edit && m_qualEdit && details);
    btnDelete->setEnabled(states.first().remove && m_qualDelete && details);
}

int TfrmEmpEdu::wfGetEstabNo(const QString &column)
{
    // The shared system numbers retry a bounded number of times while SYSNO is locked.
    return NextSystemNumber(column);
}

void TfrmEmpEdu::cmdAddClick()
{
    if (m_addNeverUsable)
        return;
    TfrmBaseHR::cmdAddClick();
    Query &edu = dmEmpDts->qryEmpEdu;
    // The base may come back without having started a row. Numbers and keys are then left alone,
    // so no establishment number is asked for in vain.
    if (edu.state() == dsInsert) {
        edu.fieldByName(QStringLiteral("StaffNo")).setAsString(RecordLockKey());
        // The number is fetched now and not on saving, because qualifications can be added before
        // the establishment is saved and need it to belong somewhere.
        edu.fieldByName(QStringLiteral("IEstabNo")).setAsInteger(wfGetEstabNo(QStringLiteral("iEstabNo")));
        // The qualifications follow the new establishment's number.
        Query &quals = dmEmpDts->qryEmpQal;
        // The parameters are copied from the new row, so StaffNo and IEstabNo must be filled in
        // above first. Closing and reopening runs the query with them and takes the previous
        // establishment's rows out of the grid.
        quals.close();
        quals.paramByName(QStringLiteral("StaffNo")).setValue(edu.fieldByName(QStringLiteral("StaffNo")).value());
        quals.paramByName(QStringLiteral("iEstabNo")).setValue(edu.fieldByName(QStringLiteral("IEstabNo")).value());
        quals.open();
        edtType->setFocus();
    }
    UpdateQualButtons();
}

void TfrmEmpEdu::cmdEditClick()
{
    TfrmBaseHR::cmdEditClick();
    edtType->setFocus();
    UpdateQualButtons();
}

void TfrmEmpEdu::cmdSaveClick()
{
    // A control that hands over its text on losing focus does so here, before the row is checked
    // and saved.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // SaveRefusal gives the number of the message to show, or 0 when the row may be saved. On
    // refusal the row stays in edit for the user to correct.
    if (const int refusal = education::SaveRefusal(dmEmpDts->qryEmpEdu)) {
        dialogs::showMessage(MessageHeading(refusal) + MessageText(refusal));
        return;
    }
    // A qualification still in edit is posted, so that it is complete before the batch loop walks
    // the rows and the base saves.
    if (Query &quals = dmEmpDts->qryEmpQal; quals.active() && inEdit(quals))
        quals.post();
    if (BatchEntryMode) {
        // The establishment goes to the employee typed; its qualifications, started for the
        // employee the list showed, go with it.
        if (!TakeBatchEntryStaffNo())
            return;
        // Read only after TakeBatchEntryStaffNo has succeeded, because that call settles which
        // employee the establishment belongs to.
        const QString staffNo = dmEmpDts->qryEmpEdu.fieldByName(QStringLiteral("StaffNo")).asString();
        Query &quals = dmEmpDts->qryEmpQal;
        // Only rows with a different number are touched. If the list showed 100 and 205 was typed,
        // rows holding 100 are changed to 205; if both are the same, the loop edits nothing.
        for (quals.first(); quals.active() && !quals.eof(); quals.next()) {
            if (quals.fieldByName(QStringLiteral("StaffNo")).asString() != staffNo) {
                quals.edit();
                quals.fieldByName(QStringLiteral("StaffNo")).setAsString(staffNo);
                quals.post();
            }
        }
    }
    TfrmBaseHR::cmdSaveClick();
    UpdateQualButtons();
}

void TfrmEmpEdu::cmdCancelClick()
{
    TfrmBaseHR::cmdCancelClick();
    UpdateQualButtons();
}

void TfrmEmpEdu::cmdDeleteClick()
{
    Query &edu = dmEmpDts->qryEmpEdu;
    if (!edu.active() || edu.isEmpty() || !dialogs::askYesNo(MessageText(525)))
        return;
    QString holder;
    // The qualifications query is handed over with the establishment, so that both go in one
    // operation and no qualification is left without its establishment. When it returns false,
    // `holder` is added to message 503 and the screen is not refreshed.
    if (!appraisal::DeleteWithDetails(*dmEmpCom->dbsEmp, *dmEmpCom->zqLogFile, edu, {&dmEmpDts->qryEmpQal},
                                      edu.fieldByName(QStringLiteral("StaffNo")).asString(), objectName(), CurrentUser, holder)) {
        dialogs::showMessage(MessageHeading(503) + MessageText(503) + QLatin1Char(' ') + holder);
        return;
    }
    ShowRecordCounts();
    UpdateButtonStates();
    UpdateQualButtons();
}

void TfrmEmpEdu::navEmpDetailsClick()
{
    // Closed before the base changes employee, so the previous employee's qualifications do not
    // stay in the grid.
    dmEmpDts->qryEmpQal.close();
    TfrmBaseHR::navEmpDetailsClick();
    UpdateQualButtons();
}

void TfrmEmpEdu::btnAddClick()
{
    Query &quals = dmEmpDts->qryEmpQal;
    // The row must exist before the dialog opens, since its edits write into the current row. OK
    // posts it; any other result cancels, which drops the appended row again.
    quals.append();
    TfrmQuals dialog(dsEmpQal, this);
    if (dialog.showModal() == TfrmBasDialog::mrOk)
        quals.post();
    else
        quals.cancel();
    UpdateQualButtons();
}

void TfrmEmpEdu::btnEditClick()
{
    Query &quals = dmEmpDts->qryEmpQal;
    // As in btnAddClick, the row is opened before the dialog. Here cancelling brings back the old
    // subject, grade and level, and the row remains.
    quals.edit();
    TfrmQuals dialog(dsEmpQal, this);
    if (dialog.showModal() == TfrmBasDialog::mrOk)
        quals.post();
    else
        quals.cancel();
    UpdateQualButtons();
}

void TfrmEmpEdu::btnDeleteClick()
{
    // Answering No leaves the row in place. The buttons are refreshed in both cases; after the
    // last row is deleted the count passed on is 0.
    if (dialogs::askYesNo(MessageText(659)))
        dmEmpDts->qryEmpQal.deleteRecord();
    UpdateQualButtons();
}

void RegisterEmployeeEducation()
{
    // The lambda builds the form only when it is called, so registering creates no widgets. The
    // name matches the object name set in the constructor.
    TfrmMainForm::RegisterScreen(570, QStringLiteral("frmEmpEdu"), [] { return new TfrmEmpEdu; });
}
