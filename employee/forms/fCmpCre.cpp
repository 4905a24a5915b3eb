/*
 * Maintains career events, the rows of one shared query, through a setup screen, a five-page
 * wizard and a tick-list dialog. The screen hands the query to the wizard with a row under
 * insertion or edit. The wizard gathers the choices page by page, posts the row on its last page
 * and may add one row per field ticked in the dialog. Control then returns to the screen, which
 * applies or discards the result and reopens the query. Combo box positions double as indexes into
 * the wizard's table, field and date lists, so lists and boxes must be filled in the same order.
 */
#include "forms/fCmpCre.h"

#include "DBCheckBox.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DataSetTypes.h"
#include "DataSource.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_GblHR.h"
#include "forms/Superlab.h"
#include "forms/fMainForm.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

// Trims only the name looked for, not the names in the list, and ignores case. The -1 for no match
// matters to the callers: it clears the selection in the field box, and with 1 added it selects
// the blank first entry of the date box.
int indexOfName(const QList<SetupField> &fields, const QString &fieldName)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].fieldName.compare(fieldName.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

}} // namespace KESTRUM_UNITY_ID

// ---------------------------------------------------------------------------------------

TfrmCmpCre::TfrmCmpCre(QWidget *parent)
    : TfrmBaseEventSetup({"frmCmpCre", "Create/Maintain Career Events", "Company Career Events",
                          {{"ASection", "Section"}, {"AEventFieldDesc", "Field Description"}, {"ADescription", "Event Description"},
                           {"LTrigger", "Trigger"}}},
                         dmGlobal->dsEvtCre, parent)
{
    DataSource *ds = rowsSource();
    const auto line = [&](const char *name, const QString &text, const QString &fieldNo, QWidget *control) {
        addRow(NewFieldCaption(tbsEdit, name, text, fieldNo), control);
    };
    edtSection = makeDataControl<DBEdit>(tbsEdit, "edtSection", ds, "ASection", 0);
    line("lblSection", QStringLiteral("Section"), QStringLiteral("7000"), edtSection);
    edtFieldDesc = makeDataControl<DBEdit>(tbsEdit, "edtFieldDesc", ds, "AEventFieldDesc", 0);
    line("lblFieldDesc", QStringLiteral("Field Description"), QStringLiteral("7010"), edtFieldDesc);
    edtDescription = makeDataControl<DBEdit>(tbsEdit, "edtDescription", ds, "ADescription", 0);
    line("lblDescription", QStringLiteral("Event Description"), QStringLiteral("7020"), edtDescription);
    // The bound edit holds the raw column name and stays hidden. The visible box beside it is not
    // bound to the data, so showDateCaption() has to fill it.
    edtDateField = makeDataControl<DBEdit>(tbsEdit, "edtDateField", ds, "ADateField", 0);
    edtDateField->hide();
    edtDateCaption = widgets::readOnlyEdit(tbsEdit, "edtDateCaption");
    line("lblDateField", QStringLiteral("Date Field"), QStringLiteral("7025"), edtDateCaption);
    // Nothing else refreshes the unbound caption box, so it follows both a move to another row and
    // a change within the row.
    connect(ds, &DataSource::recordChanged, this, [this] { showDateCaption(); });
    connect(ds, &DataSource::dataChanged, this, [this] { showDateCaption(); });
    finishRows();
}

// Starts from the stored column name and replaces it only when a date field of the row's section
// matches. An unknown section, an unknown column or a failed lookup therefore still shows the
// column name instead of a blank.
void TfrmCmpCre::showDateCaption()
{
    // The row names the column; the user reads the caption the wizard offered it under.
    Query &q = dmGlobal->qryEvtCre;
    // With the query closed or without rows the text is empty, which also wipes the caption left
    // from an earlier row.
    const QString field = q.active() && !q.isEmpty() ? q.fieldByName(QStringLiteral("ADateField")).asString().trimmed() : QString();
    QString caption = field;
    if (!field.isEmpty()) {
        try {
            Database &db = *q.database();
            const QString section = q.fieldByName(QStringLiteral("ASection")).asString();
            for (const SetupTable &table : EmployeeSetupTables(db)) {
                // ASection holds the table's display name, as the wizard stores it, so the
                // comparison is made on that and not on the table name. It is exact, including
                // case.
                if (table.displayName != section)
                    continue;
                for (const SetupField &date : TableDateFields(db, table.tableName))
                    if (date.fieldName.compare(field, Qt::CaseInsensitive) == 0)
                        caption = date.caption;
                break;
            }
        } catch (const std::exception &) {
            // the column's own name then
        }
    }
    edtDateCaption->setText(caption);
}

// The caption is filled after the base class has finished, so it describes the row the query
// stands on by then.
void TfrmCmpCre::FormShow()
{
    TfrmBaseEventSetup::FormShow();
    showDateCaption();
}

// Result 1 comes from the wizard's finish(), after its rows are posted; every other result drops
// the pending row. The wizard learns whether it is adding or editing from the query's state when
// it is constructed, so the query must already be in that state on entry.
void TfrmCmpCre::runWizard(bool adding)
{
    Query &q = dmGlobal->qryEvtCre;
    TfrmCreWiz wizard(q, this);
    if (wizard.showModal() == 1) {
        QString error;
        // ReplaceDefinedOf is empty unless Define Fields was confirmed in this run; otherwise it
        // names the dataset whose prompts were chosen anew. A refusal is reported with the reason
        // returned in error.
        if (ApplyCareerSetup(q, wizard.ReplaceDefinedOf, &error) == SetupApply::Refused)
            dialogs::showMessage(MessageHeading(153) + MessageText(153) + QLatin1Char('\n') + error);
    } else {
        discardRow(q);
    }
    Q_UNUSED(adding);
    // Rereads the rows whichever way the wizard ended. The count and the caption come after it
    // because both depend on the reopened query.
    q.close();
    q.open();
    ShowSubCount();
    showDateCaption();
}

void TfrmCmpCre::cmdAddClick()
{
    insertForWizard([this](Query &q) {
        // Set before the wizard opens, because finish() does not write LType, neither on this row
        // nor on the rows it adds for defined fields.
        q.fieldByName(QStringLiteral("LType")).setAsString(QStringLiteral("TRUE"));
        runWizard(true);
    });
}

void TfrmCmpCre::cmdEditClick()
{
    editForWizard([this](Query &) { runWizard(false); });
}

// Deletes through the base class, then checks in the table whether the row is really gone before
// clearing the prompts that depended on it.
void TfrmCmpCre::cmdDeleteClick()
{
    Query &q = dmGlobal->qryEvtCre;
    // Without a current row there are no key values to read, so the base class handles the click
    // alone.
    if (!q.active() || q.isEmpty()) {
        TfrmBaseEventSetup::cmdDeleteClick();
        return;
    }
    // Both keys are read before the delete, since afterwards the query no longer stands on this
    // row.
    const QString dataSet = q.fieldByName(QStringLiteral("ADataset")).asString();
    const QString fieldName = q.fieldByName(QStringLiteral("AEventFieldName")).asString();
    TfrmBaseEventSetup::cmdDeleteClick();
    // The base call reports no outcome here, so the table is asked instead. If a row with the same
    // dataset and field name remains, the deletion counts as not done and the prompts stay.
    Database &db = *q.database();
    const bool deleted = db.select(QStringLiteral("SELECT ADataset FROM t_EvtCar WHERE ADataset = :dataSet AND AEventFieldName = :field"),
                                   {{QStringLiteral("dataSet"), dataSet}, {QStringLiteral("field"), fieldName}})
                             .isEmpty();
    // Without its new-record event a dataset keeps no per-field new-record prompts.
    if (deleted && !HasNewRecordEvent(q, dataSet)) {
        // This removes rows behind the open query, so it is reopened to stop showing them and the
        // count is taken again.
        DeleteDefinedFields(db, dataSet);
        q.close();
        q.open();
        ShowSubCount();
    }
}

// ---------------------------------------------------------------------------------------

TfrmDefFields::TfrmDefFields(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmDefFields"));
    setWindowTitle(QStringLiteral("Define Fields"));
    setWindowFlags(Qt::Dialog);
    resize(560, 380);
    auto *layout = new QVBoxLayout(this);
    auto *text = widgets::label(this, "lblText",
                                QStringLiteral("Tick the Fields you wish to record during a New Record being added. A description "
                                               "will be required for each."));
    text->setWordWrap(true);
    layout->addWidget(text);
    grdFields = widgets::readOnlyTable(this, "grdFields",
                                       {QStringLiteral("Capture Details"), QStringLiteral("Field"), QStringLiteral("Description")});
    grdFields->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grdFields, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = widgets::commandButton(this, "cmdOK", QStringLiteral("OK"));
    cmdCancel = widgets::commandButton(this, "cmdCancel", QStringLiteral("Cancel"));
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    // cmdDefineClick() takes over the ticks only on result 1; Cancel's 2 leaves the wizard's
    // earlier choice as it was.
    connect(cmdOK, &QPushButton::clicked, this, [this] { setModalResult(1); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { setModalResult(2); });
    connect(grdFields, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // The signal comes for every cell. Only column 0 holds ticks, so writing the description
        // into column 2 does not ask for it again.
        if (item->column() == 0)
            itemChanged(item->row());
    });
    createForm();
}

// Builds one row per caption and ticks those found in chosen, ignoring case. If chosen holds a
// caption twice, the last description wins.
void TfrmDefFields::setFields(const QStringList &captions, const QList<DefinedField> &chosen)
{
    // Placing items raises itemChanged as well. Without this flag a ticked row would open the
    // description prompt during filling, and would read columns 1 and 2 before their items exist.
    m_filling = true;
    grdFields->setRowCount(int(captions.size()));
    for (int row = 0; row < captions.size(); ++row) {
        QString description;
        bool ticked = false;
        for (const DefinedField &f : chosen)
            if (f.caption.compare(captions[row], Qt::CaseInsensitive) == 0) {
                ticked = true;
                description = f.description;
            }
        auto *tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        tick->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        grdFields->setItem(row, 0, tick);
        grdFields->setItem(row, 1, new QTableWidgetItem(captions[row]));
        grdFields->setItem(row, 2, new QTableWidgetItem(description));
    }
    grdFields->resizeColumnsToContents();
    m_filling = false;
}

// Asks for a description when a row is ticked. Unticking returns early and keeps the text, so
// ticking again offers the previous wording.
void TfrmDefFields::itemChanged(int row)
{
    if (m_filling || grdFields->item(row, 0)->checkState() != Qt::Checked)
        return;
    const QString caption = grdFields->item(row, 1)->text();
    QString description = grdFields->item(row, 2)->text();
    // An empty description gets a proposal: for a caption "Grade" it is message 786, a space and
    // "Grade". The proposal reaches the table only if the prompt is confirmed.
    if (description.isEmpty())
        description = MessageText(786) + QLatin1Char(' ') + caption;
    if (DialogService::instance().inputQuery(MessageText(787), MessageText(788), description))
        grdFields->item(row, 2)->setText(description);
}

// Returns the ticked rows in table order. They are identified by caption, which finish()
// translates back into a field name.
QList<DefinedField> TfrmDefFields::chosenFields() const
{
    QList<DefinedField> chosen;
    for (int row = 0; row < grdFields->rowCount(); ++row)
        if (grdFields->item(row, 0)->checkState() == Qt::Checked)
            chosen.append({grdFields->item(row, 1)->text(), grdFields->item(row, 2)->text()});
    return chosen;
}

// ---------------------------------------------------------------------------------------

TfrmCreWiz::TfrmCreWiz(Query &events, QWidget *parent)
    : TfrmSetupWizard(events, parent)
    , m_editing(events.state() == dsEdit)
{
    using namespace KESTRUM_UNITY_ID;
    setObjectName(QStringLiteral("frmCreWiz"));
    setWindowTitle(QStringLiteral("Career Event Wizard"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(560, 380);
    // The order in which the pages are added fixes their numbers: 0 welcome, 1 dataset, 2 type, 3
    // field, 4 finish. showPage() and cmdNextClick() depend on these, so a new page means changing
    // both.
    QVBoxLayout *layout = startPages();
    DataSource *ds = &dmGlobal->dsEvtCre;

    addPage("tbsWelcome", QStringLiteral("Career Event Wizard"),
            {QStringLiteral("This wizard will allow you to Add or Edit a career event: a change of a field, a new record or a "
                            "deleted record of an employee table that proposes an entry in the employee's career history.")})
        ->addStretch();

    QVBoxLayout *page = addPage("tbsDataset", QStringLiteral("Select Dataset"),
                                {QStringLiteral("Please select the table whose records raise the career event.")});
    auto *tableRow = new QGridLayout;
    int row = 0;
    cboTable = widgets::make<QComboBox>(pgcWizard, "cboTable");
    widgets::addGridRow(tableRow, row, widgets::label(pgcWizard, "lblTable", QStringLiteral("Table Name")), cboTable);
    tableRow->setColumnStretch(1, 1);
    page->addLayout(tableRow);
    page->addStretch();

    page = addPage("tbsType", QStringLiteral("Type of Event"), {QStringLiteral("Please select the type of event.")});
    rbField = widgets::make<QRadioButton>(pgcWizard, "rbField", QStringLiteral("Data Field Change"));
    rbEvent = widgets::make<QRadioButton>(pgcWizard, "rbEvent", QStringLiteral("Event"));
    rbField->setChecked(true);
    page->addWidget(rbField);
    page->addWidget(rbEvent);
    page->addStretch();

    page = addPage("tbsField", QStringLiteral("Select Field"), {});
    lblChoice = widgets::label(pgcWizard, "lblChoice", MessageText(631));
    page->addWidget(lblChoice);
    auto *fieldRows = new QGridLayout;
    row = 0;
    cboField = widgets::make<QComboBox>(pgcWizard, "cboField");
    cboEvent = widgets::make<QComboBox>(pgcWizard, "cboEvent");
    cboEvent->addItems({kOnNewRecord, kOnDeleteRecord});
    cmdDefine = widgets::pushButton(pgcWizard, "cmdDefine", QStringLiteral("Define Fields"));
    cboDateField = widgets::make<QComboBox>(pgcWizard, "cboDateField");
    // The trigger box and the description edit are bound to the row through the data source. The
    // combo boxes are not; cmdNextClick() loads them and finish() writes their values back.
    cbxTrigger = new DBCheckBox(pgcWizard);
    cbxTrigger->setObjectName(QStringLiteral("cbxTrigger"));
    cbxTrigger->setText(QStringLiteral("Trigger Event"));
    cbxTrigger->setDataSource(ds);
    cbxTrigger->setDataField(QStringLiteral("LTrigger"));
    edtDescription = new DBEdit(pgcWizard);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    edtDescription->setDataSource(ds);
    edtDescription->setDataField(QStringLiteral("ADescription"));
    auto *choice = new QHBoxLayout;
    choice->addWidget(cboField, 1);
    choice->addWidget(cboEvent, 1);
    choice->addWidget(cmdDefine);
    fieldRows->addWidget(widgets::label(pgcWizard, "lblField", QStringLiteral("Data Field ")), row, 0);
    fieldRows->addLayout(choice, row++, 1);
    widgets::addGridRow(fieldRows, row, widgets::label(pgcWizard, "lblDateField", QStringLiteral("Date Field")), cboDateField);
    widgets::addGridRow(fieldRows, row, widgets::label(pgcWizard, "lblDescription", QStringLiteral("Default Description")), edtDescription);
    fieldRows->addWidget(cbxTrigger, row++, 1);
    fieldRows->setColumnStretch(1, 1);
    page->addLayout(fieldRows);
    page->addStretch();

    addPage("tbsFinish", QStringLiteral("Finished!"),
            {QStringLiteral("Please click the Finish Button to save the career event or the Cancel button to cancel any changes "
                            "you made.")})
        ->addStretch();

    addButtons(layout);
    connect(cmdDefine, &QPushButton::clicked, this, [this] { runCommand([this] { cmdDefineClick(); }); });

    fillTables(cboTable);
    // A stored kNoField marks a record event instead of a field change, just as finish() writes
    // it. A new row keeps the field choice preset above.
    if (m_editing)
        (m_events.fieldByName(QStringLiteral("AEventFieldName")).asString() == kNoField ? rbEvent : rbField)->setChecked(true);
    showPage(0);
    createForm();
}

void TfrmCreWiz::showPage(int page)
{
    // Indexed by page, so page must be 0 to 4. The numbers skip from 629 to 632 because the wizard
    // uses 630 and 631 for an error and a label.
    static const int captions[] = {626, 627, 628, 629, 632};
    turnTo(page, 5);
    setWindowTitle(MessageText(captions[page]));
}

// Each case checks the page being left and prepares the next one. A failed check shows its
// message, puts the focus on the box concerned and stays on the page.
void TfrmCreWiz::cmdNextClick()
{
    using namespace KESTRUM_UNITY_ID;
    switch (pgcWizard->currentIndex()) {
    case 0:
        showPage(1);
        break;
    case 1: {
        const int table = cboTable->currentIndex();
        if (table < 0) {
            showError(630);
            cboTable->setFocus();
            return;
        }
        // Goes into the row at once but is not posted yet, so cancelling the wizard still discards
        // it.
        m_events.fieldByName(QStringLiteral("ASection")).setAsString(m_tables[table].displayName);
        Database &db = *m_events.database();
        // Both lists are loaded again each time this page is left with Next, so they match the
        // table chosen last. The box positions on page 3 are indexes into them.
        m_fields = TableQueryFields(db, m_tables[table].tableName);
        m_dates = TableDateFields(db, m_tables[table].tableName);
        showPage(2);
        break;
    }
    case 2: {
        const bool field = rbField->isChecked();
        lblChoice->setText(MessageText(field ? 631 : 674));
        cboField->clear();
        for (const SetupField &f : std::as_const(m_fields))
            cboField->addItem(f.caption);
        // When editing, the stored field is preselected. When adding, or when the stored name is
        // not in the chosen table, nothing is selected and the check on page 3 demands a choice.
        cboField->setCurrentIndex(m_editing ? indexOfName(m_fields, m_events.fieldByName(QStringLiteral("AEventFieldName")).asString()) : -1);
        cboField->setVisible(field);
        cboEvent->setVisible(!field);
        cmdDefine->setVisible(!field);
        // For record events AEventFieldDesc holds the text of the entry itself, so it is looked up
        // by text. A text that is not in the list gives -1, no selection.
        cboEvent->setCurrentIndex(field ? -1 : cboEvent->findText(m_events.fieldByName(QStringLiteral("AEventFieldDesc")).asString()));
        // The date field is optional: the first entry leaves it to the table's default.
        cboDateField->clear();
        cboDateField->addItem(QString());
        for (const SetupField &f : std::as_const(m_dates))
            cboDateField->addItem(f.caption);
        // The blank entry shifts the dates by one: a match at index 2 of m_dates selects entry 3,
        // and no match, -1, selects the blank at 0.
        cboDateField->setCurrentIndex(indexOfName(m_dates, m_events.fieldByName(QStringLiteral("ADateField")).asString()) + 1);
        showPage(3);
        break;
    }
    case 3:
        // Page 2 leaves only one of the two boxes showing, so visibility decides which of them
        // must have a selection.
        if (cboField->isVisibleTo(this) && cboField->currentIndex() < 0) {
            showError(217);
            cboField->setFocus();
            return;
        }
        if (cboEvent->isVisibleTo(this) && cboEvent->currentIndex() < 0) {
            showError(218);
            cboEvent->setFocus();
            return;
        }
        showPage(4);
        break;
    default:
        finish();
        break;
    }
}

// Copies the choices into the row, posts it and then adds the rows for defined fields. The indexes
// used here rely on cmdNextClick() having refused to go on without a table and without a field or
// event.
void TfrmCreWiz::finish()
{
    // The description is not among the values set below, so its control has to pass its text to
    // the row before the post.
    edtDescription->updateRecord();
    const SetupTable &table = m_tables[cboTable->currentIndex()];
    const bool field = rbField->isChecked();
    auto set = [this](const char *name, const QString &value) { m_events.fieldByName(QLatin1String(name)).setAsString(value); };
    set("ADataset", table.dataSet);
    set("AEventFieldName", field ? m_fields[cboField->currentIndex()].fieldName : kNoField);
    set("AEventFieldDesc", field ? m_fields[cboField->currentIndex()].caption : cboEvent->currentText());
    // Undoes the shift from loading: entry 0 becomes -1 and stores an empty name, entry 3 becomes
    // m_dates[2].
    const int date = cboDateField->currentIndex() - 1;
    set("ADateField", date >= 0 ? m_dates[date].fieldName : QString());
    set("LTrigger", cbxTrigger->isChecked() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    // Must come before the inserts below, because set() writes to the current row and each insert
    // makes a new row current.
    m_events.post();
    // The per-field new-record prompts chosen in Define Fields, written with their own names.
    if (!ReplaceDefinedOf.isEmpty()) {
        // The table may have been changed after Define Fields was confirmed, so the name is
        // brought in line with the final choice. The caller passes it on to ApplyCareerSetup().
        ReplaceDefinedOf = table.dataSet;
        for (const DefinedField &chosen : std::as_const(DefinedFields)) {
            QString fieldName;
            for (const SetupField &f : std::as_const(m_fields))
                if (f.caption.compare(chosen.caption, Qt::CaseInsensitive) == 0)
                    fieldName = f.fieldName;
            // A caption ticked for a table chosen earlier may have no counterpart in the final
            // one; such an entry is dropped.
            if (fieldName.isEmpty())
                continue;
            m_events.insert();
            set("ADataset", table.dataSet);
            set("AEventFieldName", fieldName);
            set("ASection", table.displayName);
            set("AEventFieldDesc", cboEvent->currentText());
            set("ADescription", chosen.description);
            set("LTrigger", QStringLiteral("True"));
            m_events.post();
        }
    }
    // Set after every post has gone through, since runWizard() takes 1 to mean that the rows are
    // written.
    setModalResult(1);
}

// Opens the tick list with the captions of the chosen table and keeps the outcome in DefinedFields
// until finish() writes it.
void TfrmCreWiz::cmdDefineClick()
{
    const SetupTable &table = m_tables[cboTable->currentIndex()];
    QStringList captions;
    for (const SetupField &f : std::as_const(m_fields))
        captions << f.caption;
    QList<DefinedField> shown = DefinedFields;
    // ReplaceDefinedOf, not an empty list, tells whether a choice was confirmed. A user who
    // unticks everything and presses OK therefore finds the list still empty next time, instead of
    // the stored prompts again.
    if (ReplaceDefinedOf.isEmpty() && m_editing) {
        // Until confirmed once, the stored prompts of the dataset.
        for (const auto &[fieldName, description] : StoredDefinedFields(*m_events.database(), table.dataSet))
            for (const SetupField &f : std::as_const(m_fields))
                if (f.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
                    shown.append({f.caption, description});
    }
    TfrmDefFields dialog(this);
    dialog.setFields(captions, shown);
    if (dialog.showModal() != 1)
        return;
    // Both members are set together: even an empty choice counts as confirmed once the dataset is
    // named.
    DefinedFields = dialog.chosenFields();
    ReplaceDefinedOf = table.dataSet;
}

// Registers a function that builds the screen, not a screen itself, so each call of it creates a
// new TfrmCmpCre.
void RegisterCareerEventSetup()
{
    TfrmMainForm::RegisterScreen(374, QStringLiteral("frmCmpCre"), [] { return new TfrmCmpCre; });
}
