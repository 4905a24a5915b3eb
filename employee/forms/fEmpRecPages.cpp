/*
 * Builds the employee record pages from descriptions: one RecordPage names the query, fields,
 * columns and form, and TfrmEmpRecPage makes the controls and runs add, edit, save and pick from
 * it. Steps that belong to one form, such as those for bank rows or emergency contacts, are chosen
 * by comparing the form name. A save checks the row first, then goes through the base class, whose
 * applyUpdates is extended here with follow-on writes. The company car and managers pages add
 * their own behaviour, a small dialog lists the cars, and the last function registers the pages
 * with the main window.
 */
#include "fEmpRecPages.h"
#include "fEmpDtsA.h"

#include "Aliases.h"
#include "Common.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBMemo.h"
#include "DataSource.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "QueryTableModel.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_EmpTrk.h"
#include "d_GblHR.h"
#include "forms/Popuplist.h"
#include "forms/fMainForm.h"
#include "logfile.h"
#include "uBaseBas.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSepa.h"

#include <QApplication>
#include <QHash>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

constexpr int kEditable = 12; // usable while adding and editing

// Gives the data module's global pointer, which is null if the module has not been created. The
// page constructor tests for that.
QObject *moduleOf(RecordModule module)
{
    switch (module) {
    case RecordModule::Details:
        return dmEmpDts;
    case RecordModule::History:
        return dmEmpHst;
    case RecordModule::Tracking:
        return dmEmpTrk;
    }
    return nullptr;
}

// Joins prefix and field, so "edt" and "SORTCODE" give "edtSORTCODE". The callers take constData()
// of the temporary result, which stays valid just until the end of the full expression, so that
// pointer must not be stored.
QByteArray controlName(const char *prefix, const QString &field)
{
    return (QLatin1String(prefix) + field).toLatin1();
}

// The staff number of the current row in the employee details query, or an empty string if the
// module is missing or the query is closed or empty.
QString currentStaffNo()
{
    const Query *list = dmEmpDts ? &dmEmpDts->qryEmpDts : nullptr;
    return list && list->active() && !list->isEmpty() ? list->fieldByName(QStringLiteral("StaffNo")).asString() : QString();
}

} } // namespace KESTRUM_UNITY_ID

// --- The record page ------------------------------------------------------------------------

TfrmEmpRecPage::TfrmEmpRecPage(const RecordPage &page, QWidget *parent)
    : TfrmBaseHR(parent)
    , m_page(page)
{
    setObjectName(page.formName);
    setWindowTitle(page.caption);
    Label2->setText(page.caption);
    SetTag(this, page.screenTag);
    QObject *module = KESTRUM_UNITY_ID::moduleOf(page.module);
    // The query is found by its object name among the direct children of the module, so renaming a
    // query there breaks the page that names it. The throw below lets the rest of the class use
    // m_query without testing for null.
    m_query = module ? module->findChild<Query *>(page.queryName, Qt::FindDirectChildrenOnly) : nullptr;
    if (!m_query)
        throw DbError(page.queryName + QStringLiteral(": the employee data module is not available"));
    dsRecord = new DataSource(m_query, this);
    // The first three letters of the form name are replaced: frmEmpBnk gives dsEmpBnk.
    dsRecord->setObjectName(QLatin1String("ds") + page.formName.mid(3));
    buildControls();
    // A read-only page loses its record buttons and menu items and is not offered batch entry.
    if (page.readOnly) {
        for (QToolButton *b : {cmdAdd, cmdEdit, cmdDelete})
            b->hide();
        MenuRecordAdd->setVisible(false);
        MenuRecordEdit->setVisible(false);
        MenuRecordDelete->setVisible(false);
    } else {
        OfferBatchEntry();
    }
    // A page can have several currency fields, but the currency query is added to the lookups
    // once. fillCurrencies reads its rows later.
    for (const RecordField &f : page.fields) {
        if (f.control == RecordControl::Currency && dmGlobal && !LookupDataSets.contains(&dmGlobal->qryCmpCur))
            LookupDataSets << &dmGlobal->qryCmpCur;
    }
    DBNavigator->setDataSource(dsRecord);
    DataSets << m_query;
    // Comes last, when the controls, the navigator's source and the dataset lists are ready.
    createForm();
}

// Makes one control with a caption for each field of the page, plus a pick button where the field
// has a pick list or chooses an employee. The controls and buttons are also stored by field name,
// which is how FieldControl, PickButton and focusField find them.
void TfrmEmpRecPage::buildControls()
{
    using C = RecordControl;
    auto *grid = new QGridLayout(tbsEdit);
    int row = 0;
    bool memoRow = false;
    // The dictionary's number of each field: a pick list is registered and followed by it
    // (dependent pick lists) and takes its caption and longest entry from it.
    QHash<QString, QString> fieldNumbers;
    if (Database *vezoza = SystemDatabase(aliases::VezozaVU())) {
        try {
            // The numbers are stored under the upper-case field name and looked up the same way
            // below, so a difference in case between the dictionary and the page does not matter.
            for (const DictionaryField &d : DictionaryCaptions(*vezoza, DictionaryRows::ofDataSet(m_page.queryName), QStringLiteral("EN")))
                fieldNumbers.insert(d.fieldName.toUpper(), d.fieldNo);
        } catch (const std::exception &) {
            // a dictionary that cannot be read leaves the lists without their numbers
        }
    }
    for (const RecordField &f : m_page.fields) {
        const QByteArray field = f.field.toLatin1();
        // Tag 0 is given to a field that is read only itself or stands on a read-only page; the
        // others are usable while adding and editing.
        const int tag = f.readOnly || m_page.readOnly ? 0 : KESTRUM_UNITY_ID::kEditable;
        QWidget *control = nullptr;
        QWidget *button = nullptr;
        switch (f.control) {
        case C::Memo:
            control = makeDataControl<DBMemo>(tbsEdit, KESTRUM_UNITY_ID::controlName("mem", f.field).constData(), dsRecord, field.constData(), tag);
            memoRow = true;
            break;
        case C::Date: {
            auto *d = makeDataControl<DBDateEdit>(tbsEdit, KESTRUM_UNITY_ID::controlName("dtp", f.field).constData(), dsRecord, field.constData(), tag);
            d->setDisplayFormat(QStringLiteral("d/M/yyyy"));
            control = d;
            break;
        }
        case C::Check: {
            auto *c = makeDataControl<DBCheckBox>(tbsEdit, KESTRUM_UNITY_ID::controlName("chk", f.field).constData(), dsRecord, field.constData(), tag);
            c->setValueChecked(QStringLiteral("True"));
            c->setValueUnchecked(QStringLiteral("False"));
            control = c;
            break;
        }
        case C::Fixed:
        case C::Currency: {
            auto *c = makeDataControl<DBComboBox>(tbsEdit, KESTRUM_UNITY_ID::controlName("cbo", f.field).constData(), dsRecord, field.constData(), tag);
            // An entry that reads as a number above zero is shown as it is, and other entries go
            // through TranslateMessage. "3" stays "3", while a word gives 0 from toInt() and is
            // translated. Currency boxes get their entries from fillCurrencies instead.
            for (const QString &entry : f.entries)
                c->addItem(entry.toInt() > 0 ? entry : TranslateMessage(entry));
            c->setMinimumWidth(120);
            control = c;
            break;
        }
        case C::Text:
        case C::Employee:
        case C::Car: {
            auto *e = makeDataControl<DBEdit>(tbsEdit, KESTRUM_UNITY_ID::controlName("edt", f.field).constData(), dsRecord, field.constData(),
                                              f.control == C::Car ? 0 : tag);
            // A Car field cannot be typed in even on an editable page: it gets tag 0 above and is
            // made read only here.
            if (f.readOnly || m_page.readOnly || f.control == C::Car)
                e->setReadOnly(true);
            control = e;
            // A pick list takes precedence: an Employee field that has one gets the list button
            // and not the employee button.
            if (!f.pickList.isEmpty()) {
                auto *pop = NewPickListButton(tbsEdit, KESTRUM_UNITY_ID::controlName("pop", f.field).constData(), f.pickList, f.pickTitle,
                                              fieldNumbers.value(f.field.toUpper()), PickListsLocked);
                pop->setMaximumWidth(32);
                // The button has the same tag as its edit, so the two are usable in the same form
                // states.
                SetTag(pop, tag);
                button = pop;
            } else if (f.control == C::Employee) {
                auto *pick = widgets::toolButton(tbsEdit, KESTRUM_UNITY_ID::controlName("sbn", f.field).constData(), QStringLiteral("..."));
                SetTag(pick, tag);
                // The name is copied for the lambda, which runs long after the loop variable f is
                // gone.
                const QString name = f.field;
                connect(pick, &QToolButton::clicked, this, [this, name] { EmployeePickClick(name); });
                button = pick;
            }
            break;
        }
        }
        auto *caption = widgets::label(tbsEdit, KESTRUM_UNITY_ID::controlName("lbl", f.field).constData(), f.caption);
        caption->setBuddy(control);
        // A memo spans the button column as well and shares in the spare height. Its row is
        // counted here, while the other fields leave that to addGridRow.
        if (f.control == C::Memo) {
            grid->addWidget(caption, row, 0, Qt::AlignTop);
            grid->addWidget(control, row, 1, 1, 2);
            grid->setRowStretch(row, 1);
            ++row;
        } else {
            widgets::addGridRow(grid, row, caption, control, button);
        }
        // Keys are in upper case, so callers may pass a field name in any case.
        m_controls.insert(f.field.toUpper(), control);
        if (button)
            m_buttons.insert(f.field.toUpper(), button);
    }
    if (m_page.formName == QLatin1String("frmEmpBnk")) {
        // The IBAN and BIC are derived from the row's sort code and account number.
        auto *iban = widgets::pushButton(tbsEdit, "cmdIBAN", QStringLiteral("Create IBAN"));
        SetTag(iban, KESTRUM_UNITY_ID::kEditable);
        connect(iban, &QPushButton::clicked, this, [this] {
            // Taking the focus away lets the control being typed in pass its value to the field
            // before the sort code and account number are read.
            if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
                focused->clearFocus();
            if (m_query->state() != dsInsert && m_query->state() != dsEdit) {
                dialogs::showMessage(QStringLiteral("Not in insert or edit mode. Please click edit of insert"));
                return;
            }
            // The result is a message for the user; an empty one means there is nothing to show.
            const QString message = sepa::createIban(*m_query, m_query->fieldByName(QStringLiteral("SORTCODE")).asString(),
                                                     m_query->fieldByName(QStringLiteral("ACCOUNTNUMBER")).asString(),
                                                     SortCodeDirectory::site());
            if (!message.isEmpty())
                dialogs::showMessage(message);
        });
        // row is one past the last field, so row - 2 is the last field but one. With ten fields in
        // rows 0 to 9, the button goes into row 8. Adding or moving fields at the end of the bank
        // page shifts the button away from its field.
        grid->addWidget(iban, row - 2, 2); // beside the IBAN
    }
    // Without a memo to fill the height, the empty row below the fields takes it.
    if (!memoRow)
        grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
}

QWidget *TfrmEmpRecPage::FieldControl(const QString &field) const
{
    return m_controls.value(field.toUpper());
}

QWidget *TfrmEmpRecPage::PickButton(const QString &field) const
{
    return m_buttons.value(field.toUpper());
}

// A field that is not on the page, or whose control is disabled, is passed over, so callers need
// not test for either.
void TfrmEmpRecPage::focusField(const QString &field)
{
    if (QWidget *w = FieldControl(field); w && w->isEnabled())
        w->setFocus();
}

// Fills the currency boxes from the rows of the currency query, read by row number so that its
// current row stays where it is. Each box is emptied first, because this runs at every showing and
// the entries would otherwise pile up.
void TfrmEmpRecPage::fillCurrencies()
{
    if (!dmGlobal || !dmGlobal->qryCmpCur.active())
        return;
    QStringList currencies;
    Query &cur = dmGlobal->qryCmpCur;
    for (int row = 0; row < cur.recordCount(); ++row)
        currencies << cur.valueAt(row, cur.fieldByName(QStringLiteral("ACurrency")).index()).toString();
    for (const RecordField &f : m_page.fields) {
        if (f.control != RecordControl::Currency)
            continue;
        auto *box = qobject_cast<DBComboBox *>(FieldControl(f.field));
        if (!box)
            continue;
        box->clear();
        box->addItems(currencies);
    }
}

// Applies the page's titles, visible fields and column order to the list. It does nothing while
// the query is closed, so it is called again after each step that may have opened or reloaded it.
void TfrmEmpRecPage::showListColumns()
{
    if (!m_query->active())
        return;
    QList<Field *> shown;
    for (const RecordColumn &c : m_page.columns) {
        // A column the query does not have is left out, and an empty title keeps the field's
        // present label.
        if (Field *f = m_query->findField(c.field)) {
            if (!c.title.isEmpty())
                f->setDisplayLabel(c.title);
            shown << f;
        }
    }
    // Each field is set once to what it ends as: a field shown or hidden rebuilds the list's
    // columns, so fields already right (the page shown again, the next employee) cost nothing.
    for (Field *f : m_query->fields())
        f->setVisible(shown.contains(f));
    // The list shows the columns in the page's order.
    QHeaderView *header = grdBrowse->horizontalHeader();
    QueryTableModel *model = grdBrowse->tableModel();
    // Columns are placed from left to right, so a move does not disturb those already placed. The
    // position is looked up afresh each time because every move shifts other columns. A column
    // already in place, or one the model does not have, is skipped.
    for (int i = 0; i < shown.size() && model; ++i) {
        const int logical = model->columnOf(shown.at(i));
        if (logical >= 0 && header->visualIndex(logical) != i)
            header->moveSection(header->visualIndex(logical), i);
    }
}

void TfrmEmpRecPage::FormShow()
{
    if (m_page.formName.compare(QLatin1String("frmEmpMed"), Qt::CaseInsensitive) == 0) {
        // The medical page shows its captions in the user's language.
        for (const RecordField &f : m_page.fields) {
            if (auto *label = findChild<QLabel *>(QString::fromLatin1(KESTRUM_UNITY_ID::controlName("lbl", f.field))))
                label->setText(TranslateMessage(f.caption));
        }
    }
    TfrmBaseHR::FormShow();
    // Both calls return at once if their dataset is closed, so they follow the base class's
    // FormShow.
    fillCurrencies();
    showListColumns();
}

// Runs after each of the three commands below that can lead to another employee, and sets up the
// list's columns again.
void TfrmEmpRecPage::EmployeeChanged()
{
    showListColumns();
}

void TfrmEmpRecPage::navEmpDetailsClick()
{
    TfrmBaseHR::navEmpDetailsClick();
    EmployeeChanged();
}

void TfrmEmpRecPage::sbnPostNameClick()
{
    TfrmBaseHR::sbnPostNameClick();
    EmployeeChanged();
}

void TfrmEmpRecPage::sbnQuickFindClick()
{
    TfrmBaseHR::sbnQuickFindClick();
    EmployeeChanged();
}

void TfrmEmpRecPage::cmdAddClick()
{
    TfrmBaseHR::cmdAddClick();
    if (m_query->state() != dsInsert)
        return; // the add did not start
    // The defaults go into the new row before the focus does, so the user starts typing in a row
    // that is already filled.
    SetRecordDefaults(m_page.formName, *m_query, DefaultCurrency);
    focusField(m_page.firstField);
}

void TfrmEmpRecPage::cmdEditClick()
{
    TfrmBaseHR::cmdEditClick();
    // The state is tested because the base class may not have started the edit.
    if (m_query->state() == dsEdit)
        focusField(m_page.firstField);
}

// Saves in a fixed order: finish typing, settle the employee, check the row, set the date parts,
// confirm the IBAN on the bank page, then save through the base class. A step that fails returns
// before the save, and the row stays in insert or edit mode for the user to correct.
void TfrmEmpRecPage::cmdSaveClick()
{
    // A value being typed reaches its field before the checks.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    const bool bank = m_page.formName == QLatin1String("frmEmpBnk");
    if (m_query->state() == dsInsert || m_query->state() == dsEdit) {
        // The row is checked for its own employee: in batch entry the one typed.
        if (!TakeBatchEntryStaffNo())
            return;
        const Field *rowStaff = m_query->findField(QStringLiteral("StaffNo"));
        const QString rowStaffNo = rowStaff ? rowStaff->asString() : QString();
        // The row is checked against its own staff number, or against the current employee's if
        // the row has none yet.
        if (const auto failure = CheckRecordRow(m_page.formName, *m_query,
                                                rowStaffNo.isEmpty() ? KESTRUM_UNITY_ID::currentStaffNo() : rowStaffNo)) {
            // A failure has either a message number or its own text. A number above zero is looked
            // up and shown with its heading, unless the failure asks for the text alone.
            if (failure->message > 0)
                dialogs::showMessage(failure->textOnly ? MessageText(failure->message)
                                                       : MessageHeading(failure->message) + MessageText(failure->message));
            else
                dialogs::showMessage(failure->text);
            focusField(failure->focusField);
            return;
        }
        // Done after the checks have passed, so the values derived here come from an accepted row.
        SetRecordDateParts(m_page.formName, *m_query);
        if (bank && !sepa::confirmIbanBeforeSave(m_query->fieldByName(QStringLiteral("AIBAN")).asString().trimmed())) {
            focusField(QStringLiteral("AIBAN"));
            return;
        }
    }
    const bool contact = m_page.formName == QLatin1String("frmEmpEct");
    int key = 0;
    QVariant priority;
    // The key and priority are read before the save, as they are needed after it to find the
    // contact again.
    if (contact && m_query->state() != dsBrowse) {
        key = m_query->fieldByName(QStringLiteral("IKey")).asInteger();
        priority = m_query->fieldByName(QStringLiteral("IPRIORITY")).value();
    }
    TfrmBaseHR::cmdSaveClick(); // the follow-on writes are in applyUpdates
    // The list is reloaded if the save went through, which shows as browse mode with no updates
    // pending. A contact without a priority moved no others, so it needs no reload.
    if (contact && m_query->state() == dsBrowse && !m_query->updatesPending() && !priority.isNull()) {
        // The other contacts moved down in the save: they are read again.
        ReloadForEmployee();
        // Reloading loses the place in the list, so the saved contact is looked up by its key and
        // the columns are set again.
        m_query->locate(QStringLiteral("IKey"), key);
        showListColumns();
    }
}

// Prepares the writes that go along with a save and then lets the base class apply them all. Other
// operations, and a save with nothing pending, go straight to the base class.
void TfrmEmpRecPage::applyUpdates()
{
    const bool saving = session().operation() == RecordSession::Operation::Save;
    if (saving && m_query->active() && !m_query->isEmpty() && m_query->updatesPending()) {
        if (m_page.formName == QLatin1String("frmEmpBnk")) {
            // One bank row only is the pay path: the saved one clears the others in its write.
            const QString staffNo = m_query->fieldByName(QStringLiteral("StaffNo")).asString();
            const int key = m_query->fieldByName(QStringLiteral("IKey")).asInteger();
            // The flag is stored as text, so it is trimmed and compared in upper case: " True"
            // counts as set.
            const bool payPath = m_query->fieldByName(QStringLiteral("LEMTS")).asString().trimmed().toUpper() == QLatin1String("TRUE");
            // The rows shown are those of the query's employee.
            const Param *shown = m_query->params().findParam(QStringLiteral("EmpNo"));
            // If the query has no EmpNo parameter, its rows are taken to be those of the saved
            // employee. Otherwise the two staff numbers must be equal for the rows in memory to be
            // the right ones to clear.
            if (!shown || staffNo == shown->value().toString()) {
                sepa::clearOtherPayPaths(*m_query, key);
            } else if (payPath && dmEmpCom && dmEmpCom->dbsEmp && ChangeLog()) {
                // A row of batch entry for another employee: the rows shown are not that
                // employee's, so the stored ones are cleared.
                Database *employeeDb = dmEmpCom->dbsEmp;
                TLogFile *log = ChangeLog();
                // The step holds copies of the staff number and key and does not refer to the
                // query, so it does not depend on which row is current when it runs.
                session().addStep([employeeDb, log, staffNo, key] { ClearStoredPayPaths(*employeeDb, *log, staffNo, key); });
            }
        } else if (m_page.formName == QLatin1String("frmEmpEct") && dmEmpCom && dmEmpCom->dbsEmp && ChangeLog()) {
            const QVariant priority = m_query->fieldByName(QStringLiteral("IPRIORITY")).value();
            // A contact without a priority leaves the others as they are.
            if (!priority.isNull()) {
                Database *employeeDb = dmEmpCom->dbsEmp;
                TLogFile *log = ChangeLog();
                const QString staffNo = m_query->fieldByName(QStringLiteral("StaffNo")).asString();
                const int key = m_query->fieldByName(QStringLiteral("IKey")).asInteger();
                // The values are captured by copy for the same reason as in the bank step above.
                session().addStep([employeeDb, log, staffNo, key, priority] {
                    ShiftEmergencyPriorities(*employeeDb, *log, staffNo, key, priority.toInt());
                });
            }
        }
    }
    // Must come after the steps have been added, so that they are part of this save.
    TfrmBaseHR::applyUpdates();
}

void TfrmEmpRecPage::cmdDeleteClick()
{
    // The base class deletes first; whether the contact is still waiting can be told just
    // afterwards.
    TfrmBaseHR::cmdDeleteClick();
    // A contact's delete that is still waiting goes through the change log once more.
    if (m_page.formName == QLatin1String("frmEmpEct") && m_query->updatesPending() && dmEmpCom)
        SavePendingDataSets(ChangeLog(), dmEmpCom->dbsEmp, {m_query});
}

// Puts a chosen employee into the field beside the button. It does nothing outside insert and edit
// mode, and a cancelled choice leaves the field as it was.
void TfrmEmpRecPage::EmployeePickClick(const QString &field)
{
    if (m_query->state() != dsInsert && m_query->state() != dsEdit)
        return;
    QString staffNo;
    if (!ChooseEmployee(staffNo))
        return;
    // ByWhom holds a post name and not a staff number, so the name is looked up in the employee
    // list. Without that list an empty name is written.
    if (field.compare(QLatin1String("ByWhom"), Qt::CaseInsensitive) == 0) {
        const Query *list = dmEmpDts ? &dmEmpDts->qryEmpDts : nullptr;
        const QString postName = list ? list->lookup(QStringLiteral("StaffNo"), staffNo, QStringLiteral("PostName")).toString() : QString();
        m_query->fieldByName(field).setAsString(postName);
        return;
    }
    m_query->fieldByName(field).setAsString(staffNo);
    // The edit is given the number as well as the field, so it shows the choice at once. The focus
    // then moves on to MComments, or stays where it is on a page without that field.
    if (auto *edit = qobject_cast<DBEdit *>(FieldControl(field)))
        edit->setText(staffNo);
    focusField(QStringLiteral("MComments"));
}

// --- Company car use ------------------------------------------------------------------------

TfrmEmpCar::TfrmEmpCar(QWidget *parent)
    : TfrmEmpRecPage(*FindRecordPage(QStringLiteral("frmEmpCar")), parent)
{
    // The base constructor has already built the controls and their layout from the page
    // description, so this constructor adds to a finished page. FindRecordPage must know
    // frmEmpCar, as its result is used without a test.
    cmdSelectVehicle = widgets::pushButton(tbsEdit, "cmdSelectVehicle", QStringLiteral("Select Vehicle..."));
    SetTag(cmdSelectVehicle, 12);
    connect(cmdSelectVehicle, &QPushButton::clicked, this, &TfrmEmpCar::cmdSelectVehicleClick);
    // Without the global module the source has no dataset, and the page can still be built.
    dsCmpCar = new DataSource(dmGlobal ? &dmGlobal->qryCmpCar : nullptr, this);
    dsCmpCar->setObjectName(QStringLiteral("dsCmpCar"));
    // The company car shown, read only, beside the use row.
    auto [box, layout] = widgets::groupBox<QGridLayout>(tbsEdit, "grpCar", QStringLiteral("Company Car"));
    int row = 0;
    const struct { const char *name; const char *field; const char *caption; } details[] = {
        {"edtCarReg", "AReg", "Registration"}, {"edtCarMake", "AMake", "Make"}, {"edtCarModel", "AModel", "Model"}, {"edtCarCc", "Cc", "Engine Size"}};
    for (const auto &d : details) {
        auto *edit = makeDataControl<DBEdit>(box, d.name, dsCmpCar, d.field, 0);
        edit->setReadOnly(true);
        widgets::addGridRow(layout, row, widgets::label(box, "", QLatin1String(d.caption)), edit);
    }
    // The button beside the registration, the car below the use row.
    auto *grid = qobject_cast<QGridLayout *>(tbsEdit->layout());
    // The base gave the spare height to one of its rows, which would push the car box down. With 8
    // rows, rows 0 to 7 lose their stretch, the box goes into row 8 and the empty row 9 takes the
    // height.
    const int at = grid->rowCount();
    for (int r = 0; r < at; ++r)
        grid->setRowStretch(r, 0);
    grid->addWidget(cmdSelectVehicle, 0, 2);
    grid->addWidget(box, at, 0, 1, 3);
    grid->setRowStretch(at + 1, 1);
}

// Shows the car list modally. Accepting it without a registration, as with an empty list, counts
// as no choice, and reg is left unchanged whenever the result is false.
bool TfrmEmpCar::ChooseCar(QString &reg)
{
    TfrmCarList list(this);
    if (list.exec() != QDialog::Accepted || list.SelectedReg.isEmpty())
        return false;
    reg = list.SelectedReg;
    return true;
}

void TfrmEmpCar::cmdSelectVehicleClick()
{
    if (!dmGlobal)
        return;
    QString reg;
    if (!ChooseCar(reg)) {
        // Nothing chosen: no car is shown; the use row keeps its registration.
        dmGlobal->qryCmpCar.close();
        return;
    }
    Query &use = *RecordQuery();
    // Outside insert and edit mode the use row is not written; the chosen car is then just shown
    // in the box.
    if (use.state() == dsInsert || use.state() == dsEdit)
        use.fieldByName(QStringLiteral("AReg")).setAsString(reg);
    Query &car = dmGlobal->qryCmpCar;
    // The query has to be closed before its SQL is replaced. The registration is passed as a
    // parameter, so quotes or other signs in it cannot change the statement.
    car.close();
    car.setSql(QStringLiteral("SELECT * FROM CompCar WHERE AReg = :AReg"));
    car.paramByName(QStringLiteral("AReg")).setAsString(reg);
    car.open();
}

// The scroll handler of the tracking module is called directly for the current use row, after the
// base has set up the columns. Without that module just the columns are set.
void TfrmEmpCar::EmployeeChanged()
{
    TfrmEmpRecPage::EmployeeChanged();
    if (dmEmpTrk)
        dmEmpTrk->qryEmpCarAfterScroll(*RecordQuery());
}

// --- The Managers page -----------------------------------------------------------------------

TfrmEmpSup::TfrmEmpSup(QWidget *parent)
    : TfrmEmpRecPage(*FindRecordPage(QStringLiteral("frmEmpSup")), parent)
{
}

// To be read before ReleaseForChart, because a closed query gives an empty string here. The number
// is then passed to RestoreAfterChart to find the row again.
QString TfrmEmpSup::ChartStaffNo() const
{
    Query *q = RecordQuery();
    if (!q || !q->active() || q->isEmpty())
        return {};
    return q->fieldByName(QStringLiteral("StaffNo")).asString();
}

// Closes the page's query; its rows are gone until RestoreAfterChart opens it again.
void TfrmEmpSup::ReleaseForChart()
{
    if (Query *q = RecordQuery())
        q->close();
}

// Opens the query again and returns to the given employee. An empty number skips the search and
// leaves the row that opening the query selects.
void TfrmEmpSup::RestoreAfterChart(const QString &staffNo)
{
    Query *q = RecordQuery();
    if (!q)
        return;
    q->open();
    if (!staffNo.isEmpty())
        q->locate(QStringLiteral("StaffNo"), staffNo, loCaseInsensitive);
}

// --- The company car list -------------------------------------------------------------------

TfrmCarList::TfrmCarList(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCarList"));
    setWindowTitle(QStringLiteral("Company Car List"));
    // The list is read through a query that belongs to the global module, so the dialog opens it
    // when shown and closes it when done.
    m_source = new DataSource(dmGlobal ? &dmGlobal->qryCarLst : nullptr, this);
    grdCars = new DBGrid(this);
    grdCars->setObjectName(QStringLiteral("grdCars"));
    grdCars->setReadOnly(true);
    grdCars->setDataSource(m_source);
    cmdOK = widgets::pushButton(this, "cmdOK", QStringLiteral("OK"));
    cmdCancel = widgets::pushButton(this, "cmdCancel", QStringLiteral("Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grdCars);
    layout->addLayout(buttons);
    resize(760, 380);
    // OK, Cancel and a double click all end in done(), where the chosen registration is read.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdCars, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
}

// Covers a dialog destroyed without passing through done(), which would otherwise leave the shared
// query open.
TfrmCarList::~TfrmCarList()
{
    if (dmGlobal)
        dmGlobal->qryCarLst.close();
}

void TfrmCarList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A query that is already open is left as it is, so further show events do not read the cars
    // again or lose the selected row.
    if (!dmGlobal || dmGlobal->qryCarLst.active())
        return;
    Query &cars = dmGlobal->qryCarLst;
    cars.open();
    const struct { const char *field; const char *title; } shown[] = {
        {"AREG", "Registration"}, {"AMAKE", "Make"}, {"AMODEL", "Model"}, {"CC", "Engine Size"},
        {"LEASECOMPANY", "Lease Company"}, {"LEASEPERMONTH", "Lease per Month"}, {"P11D", "P11D"},
        {"LEASECOMMENCED", "Lease Commenced"}, {"CONTRACTEDMILEAGE", "Contracted Mileage"}, {"ACURRENCY", "Currency"}};
    // The fields exist once the query is open. All are hidden first, so a column of the car table
    // that is not listed above does not appear.
    for (Field *f : cars.fields())
        f->setVisible(false);
    for (const auto &s : shown) {
        if (Field *f = cars.findField(QLatin1String(s.field))) {
            f->setVisible(true);
            f->setDisplayLabel(QLatin1String(s.title));
        }
    }
}

void TfrmCarList::done(int result)
{
    // Cleared first, so Cancel or an empty list leaves an empty registration. The current row must
    // be read before the query is closed below.
    SelectedReg.clear();
    if (result == QDialog::Accepted && dmGlobal && dmGlobal->qryCarLst.active() && !dmGlobal->qryCarLst.isEmpty())
        SelectedReg = dmGlobal->qryCarLst.fieldByName(QStringLiteral("AReg")).asString();
    if (dmGlobal)
        dmGlobal->qryCarLst.close();
    QDialog::done(result);
}

// ---------------------------------------------------------------------------------------

void RegisterEmployeeRecordPages()
{
    using Factory = TfrmMainForm::ScreenFactory;
    // The functions create a page when called, so nothing is built while registering. A new record
    // page needs an entry here as well as its description.
    const QList<std::pair<const char *, Factory>> screens = {
        {"frmEmpBnk", [] { return new TfrmEmpBnk; }}, {"frmEmpEct", [] { return new TfrmEmpEct; }},
        {"frmEmpBnf", [] { return new TfrmEmpBnf; }}, {"frmEmpAcc", [] { return new TfrmEmpAcc; }},
        {"frmEmpEmp", [] { return new TfrmEmpEmp; }}, {"frmEmpSkl", [] { return new TfrmEmpSkl; }},
        {"frmEmpPrv", [] { return new TfrmEmpPrv; }}, {"frmEmpMed", [] { return new TfrmEmpMed; }},
        {"frmEmpUnr", [] { return new TfrmEmpUnr; }}, {"frmEmpNot", [] { return new TfrmEmpNot; }},
        {"frmEmpCer", [] { return new TfrmEmpCer; }}, {"frmEmpInd", [] { return new TfrmEmpInd; }},
        {"frmEmpCor", [] { return new TfrmEmpCor; }}, {"frmEmpDaG", [] { return new TfrmEmpDaG; }},
        {"frmEmpExt", [] { return new TfrmEmpExt; }}, {"frmEmpPro", [] { return new TfrmEmpPro; }},
        {"frmEmpVac", [] { return new TfrmEmpVac; }}, {"frmEmpSub", [] { return new TfrmEmpSub; }},
        {"frmEmpSup", [] { return new TfrmEmpSup; }}, {"frmEmpCar", [] { return new TfrmEmpCar; }},
        {"frmEmpFam", [] { return new TfrmEmpFam; }},
    };
    for (const auto &[form, factory] : screens) {
        // The tag and form name come from the page's description, so they are not repeated here.
        // Each form in the table must have a description, because the pointer is used without a
        // test.
        const RecordPage *page = FindRecordPage(QLatin1String(form));
        TfrmMainForm::RegisterScreen(page->screenTag, page->formName, factory);
    }
    // This page is registered apart from the table, with its tag and name given directly and not
    // taken from a RecordPage.
    TfrmMainForm::RegisterScreen(1111, QStringLiteral("frmEmpDtsA"), [] { return new TfrmEmpDtsA; });
}
