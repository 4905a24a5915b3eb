/*
 * Keeps the list of diary reminder events and edits one event at a time through a four-page
 * wizard. The screen puts a row into insert or edit and hands its query to the wizard, which
 * writes the choices straight into that row's fields. The wizard closes with 1 only from its last
 * page; the screen then applies the row, and discards it on any other result. The combo boxes show
 * captions only, so their indexes must keep matching the entries of m_tables and m_fields.
 */
#include "WaitCursor.h"
#include "forms/fCmpDry.h"

#include "DBCheckBox.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DataSetTypes.h"
#include "DataSource.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_GblHR.h"
#include "forms/fMainForm.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------------------

TfrmCmpDry::TfrmCmpDry(QWidget *parent)
    : TfrmBaseEventSetup({"frmCmpDry", "Create/Maintain Diary Reminders", "Company Diary Reminders",
                          {{"ASection", "Section"}, {"ADescription", "Field Description"}, {"ADetails", "Default Details"}, {"LTrigger", "Trigger"}}},
                         dmGlobal->dsEvtDiary, parent)
{
    DataSource *ds = rowsSource();
    edtSection = makeDataControl<DBEdit>(tbsEdit, "edtSection", ds, "ASection", 0);
    edtDescription = makeDataControl<DBEdit>(tbsEdit, "edtDescription", ds, "ADescription", 0);
    edtDetails = makeDataControl<DBEdit>(tbsEdit, "edtDetails", ds, "ADetails", 0);
    addRow(widgets::label(tbsEdit, "lblSection", QStringLiteral("Section")), edtSection);
    addRow(widgets::label(tbsEdit, "lblDescription", QStringLiteral("Field Description")), edtDescription);
    addRow(widgets::label(tbsEdit, "lblDetails", QStringLiteral("Default Details")), edtDetails);
    finishRows();
}

void TfrmCmpDry::cmdAddClick()
{
    // The wizard works on the inserted row itself, so a cancelled wizard has to remove that row
    // again. ApplySetupRow runs only after the wizard has closed with 1.
    insertForWizard([this](Query &q) {
        TfrmDryWiz wizard(q, this);
        if (wizard.showModal() == 1) {
            if (ApplySetupRow(q) == SetupApply::Refused)
                DialogService::instance().messageBox(dialogs::productCaption(), MessageText(154), DialogService::Information,
                                                     DialogService::Ok);
        } else {
            discardRow(q);
        }
    });
    // Runs after either outcome, because the number of rows may have changed.
    ShowSubCount();
}

void TfrmCmpDry::cmdEditClick()
{
    editForWizard([this](Query &q) {
        TfrmDryWiz wizard(q, this);
        const bool finished = wizard.showModal() == 1;
        // Only a row that was really written leaves early. A finished wizard whose row was refused
        // takes the same path as a cancelled one.
        if (finished && ApplySetupRow(q) == SetupApply::Written)
            return;
        // Cancelled, or refused (the data module has shown why): the stored row as it is.
        discardRow(q);
        // Reopening reads the rows afresh, so no value typed in the wizard stays on the screen.
        q.close();
        q.open();
    });
}

// ---------------------------------------------------------------------------------------

TfrmDryWiz::TfrmDryWiz(Query &events, QWidget *parent)
    : TfrmSetupWizard(events, parent)
{
    setObjectName(QStringLiteral("frmDryWiz"));
    setWindowTitle(QStringLiteral("Diary Remider Wizard - Page 1 of 4"));
    // CustomizeWindowHint drops the default title bar buttons, the close button among them,
    // leaving just the title.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(520, 330);
    QVBoxLayout *layout = startPages();
    DataSource *ds = &dmGlobal->dsEvtDiary;

    // The order of the addPage calls fixes the page numbers that showPage and cmdNextClick use: 0
    // welcome, 1 table, 2 field, 3 finish.
    addPage("tbsWelcome", QStringLiteral("Diary Reminder Wizard"),
            {QStringLiteral("This wizard will allow you to Add or Edit a diary reminder event."),
             QStringLiteral("Click Next to update your Diary Event Reminders or else click cancel to cancel this wizard")})
        ->addStretch();

    QVBoxLayout *page = addPage("tbsDataset", QStringLiteral("Select Dataset"),
                                {QStringLiteral("Please select the table which contains the date field you want to create a diary "
                                                "reminder from.")});
    auto *sectionRow = new QGridLayout;
    int row = 0;
    cboSection = widgets::make<QComboBox>(pgcWizard, "cboSection");
    widgets::addGridRow(sectionRow, row, widgets::label(pgcWizard, "lblSection", QStringLiteral("Section")), cboSection);
    sectionRow->setColumnStretch(1, 1);
    page->addLayout(sectionRow);
    page->addStretch();

    page = addPage("tbsField", QStringLiteral("Select Field"),
                   {QStringLiteral("Please select the date field which tiggers the diary reminder and also specifty the event's default "
                                   "details.")});
    auto *fieldRows = new QGridLayout;
    row = 0;
    cboField = widgets::make<QComboBox>(pgcWizard, "cboField");
    edtDetails = new DBEdit(pgcWizard);
    edtDetails->setObjectName(QStringLiteral("edtDetails"));
    edtDetails->setDataSource(ds);
    edtDetails->setDataField(QStringLiteral("ADetails"));
    cbxTrigger = new DBCheckBox(pgcWizard);
    cbxTrigger->setObjectName(QStringLiteral("cbxTrigger"));
    cbxTrigger->setText(QStringLiteral("Trigger Event"));
    cbxTrigger->setDataSource(ds);
    cbxTrigger->setDataField(QStringLiteral("LTrigger"));
    widgets::addGridRow(fieldRows, row, widgets::label(pgcWizard, "lblField", QStringLiteral("Date Field ")), cboField);
    widgets::addGridRow(fieldRows, row, widgets::label(pgcWizard, "lblDetails", QStringLiteral("Default Details")), edtDetails);
    fieldRows->addWidget(cbxTrigger, row++, 1);
    fieldRows->setColumnStretch(1, 1);
    page->addLayout(fieldRows);
    page->addStretch();

    addPage("tbsFinish", QStringLiteral("Finished!"),
            {QStringLiteral("You have successfully completed setting the diary reminder event. "),
             QStringLiteral("Please click the Finish Button to save the event or "),
             QStringLiteral("the Cancel button to cancel any changes you made.")})
        ->addStretch();

    addButtons(layout);
    // The activated signal comes only from a choice by the user. Filling or presetting the combo
    // box in code therefore doesn't touch the row, and cmdNextClick writes the value again to
    // cover a preset entry.
    connect(cboSection, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_tables.size())
            m_events.fieldByName(QStringLiteral("ASection")).setAsString(m_tables[index].displayName);
    });
    connect(cboField, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_fields.size())
            m_events.fieldByName(QStringLiteral("ADescription")).setAsString(m_fields[index].caption);
    });

    // The employee tables; an event being edited starts on its own table.
    fillTables(cboSection);
    showPage(0);
    createForm();
}

// The message numbers are indexed by page, so page must be 0 to 3. The title set in the
// constructor stays for the first showing of page 0. After page 1 has replaced it with message
// 224, a return to page 0 finds a different title and sets message 223.
void TfrmDryWiz::showPage(int page)
{
    static const int captions[] = {223, 224, 225, 226};
    turnTo(page, 4);
    if (page > 0 || windowTitle() != QLatin1String("Diary Remider Wizard - Page 1 of 4"))
        setWindowTitle(MessageText(captions[page]));
}

void TfrmDryWiz::cmdNextClick()
{
    WaitCursor busy;
    switch (pgcWizard->currentIndex()) {
    case 0:
        showPage(1);
        break;
    case 1: {
        const int table = cboSection->currentIndex();
        if (cboSection->currentText().isEmpty() || table < 0) {
            showError(221);
            cboSection->setFocus();
            return;
        }
        // Needed when the table was preselected for an edited event, since the activated handler
        // has not run then.
        m_events.fieldByName(QStringLiteral("ASection")).setAsString(m_tables[table].displayName);
        // The field list is rebuilt each time the table page is left with Next, and the combo box
        // is filled in the same order, so one index serves both.
        m_fields = TableDateFields(*m_events.database(), m_tables[table].tableName);
        cboField->clear();
        for (const SetupField &f : std::as_const(m_fields))
            cboField->addItem(f.caption);
        // Qt selects the first item added to an empty combo box. Without this reset the user could
        // pass the next page without having chosen a field.
        cboField->setCurrentIndex(-1);
        // An edited event gets its stored field back, matched without regard to case. If the
        // chosen table lacks that field, nothing is selected and page 2 asks for one. AFieldName
        // changes only at Finish, so going through this page again restores the stored field, not
        // one picked meanwhile.
        if (m_events.state() == dsEdit) {
            const QString field = m_events.fieldByName(QStringLiteral("AFieldName")).asString().trimmed();
            for (int i = 0; i < m_fields.size(); ++i)
                if (m_fields[i].fieldName.compare(field, Qt::CaseInsensitive) == 0)
                    cboField->setCurrentIndex(i);
        }
        showPage(2);
        break;
    }
    case 2: {
        const int field = cboField->currentIndex();
        if (cboField->currentText().isEmpty() || field < 0) {
            showError(222);
            cboField->setFocus();
            return;
        }
        m_events.fieldByName(QStringLiteral("ADescription")).setAsString(m_fields[field].caption);
        showPage(3);
        break;
    }
    // Finish, on page 3. The text in the details box is pushed into the row first, because the
    // caller applies the row as soon as the wizard closes.
    default:
        edtDetails->updateRecord();
        // Both indexes are valid here, because pages 1 and 2 don't advance without a selection.
        // The row keeps the dataset and field names beside the captions written earlier.
        m_events.fieldByName(QStringLiteral("ADataset")).setAsString(m_tables[cboSection->currentIndex()].dataSet);
        m_events.fieldByName(QStringLiteral("AFieldName")).setAsString(m_fields[cboField->currentIndex()].fieldName);
        // Written from the box's state, so an untouched, unticked box still stores FALSE.
        m_events.fieldByName(QStringLiteral("LTrigger")).setAsString(cbxTrigger->isChecked() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        setModalResult(1);
        break;
    }
}

void RegisterDiaryReminderSetup()
{
    TfrmMainForm::RegisterScreen(378, QStringLiteral("frmCmpDry"), [] { return new TfrmCmpDry; });
}
