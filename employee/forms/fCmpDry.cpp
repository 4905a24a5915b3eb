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

namespace { namespace KESTRUM_UNITY_ID {

void setupError(int number)
{
    DialogService::instance().messageBox(dialogs::productCaption(), MessageText(number), DialogService::Critical, DialogService::Ok);
}

QWidget *wizardPage(QStackedWidget *stack, const char *name, const QString &heading, const QStringList &texts, QVBoxLayout **layout)
{
    auto *page = widgets::make<QWidget>(stack, name);
    auto *l = new QVBoxLayout(page);
    auto *title = new QLabel(heading, page);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    l->addWidget(title);
    for (const QString &text : texts) {
        auto *label = new QLabel(text, page);
        label->setWordWrap(true);
        l->addWidget(label);
    }
    stack->addWidget(page);
    *layout = l;
    return page;
}

}} // namespace KESTRUM_UNITY_ID

// ---------------------------------------------------------------------------------------

TfrmCmpDry::TfrmCmpDry(QWidget *parent)
    : TfrmBaseCompany(parent)
{
    setObjectName(QStringLiteral("frmCmpDry"));
    setWindowTitle(QStringLiteral("Create/Maintain Diary Reminders"));
    Label2->setText(QStringLiteral("Company Diary Reminders"));
    DataSource *ds = &dmGlobal->dsEvtDiary;
    auto *grid = new QGridLayout(tbsEdit);
    int row = 0;
    edtSection = makeDataControl<DBEdit>(tbsEdit, "edtSection", ds, "ASection", 0);
    edtDescription = makeDataControl<DBEdit>(tbsEdit, "edtDescription", ds, "ADescription", 0);
    edtDetails = makeDataControl<DBEdit>(tbsEdit, "edtDetails", ds, "ADetails", 0);
    cbxTrigger = makeDataControl<DBCheckBox>(tbsEdit, "cbxTrigger", ds, "LTrigger", 0);
    cbxTrigger->setText(QStringLiteral("Trigger"));
    widgets::addGridRow(grid, row, widgets::label(tbsEdit, "lblSection", QStringLiteral("Section")), edtSection);
    widgets::addGridRow(grid, row, widgets::label(tbsEdit, "lblDescription", QStringLiteral("Field Description")), edtDescription);
    widgets::addGridRow(grid, row, widgets::label(tbsEdit, "lblDetails", QStringLiteral("Default Details")), edtDetails);
    grid->addWidget(cbxTrigger, row++, 1);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    DBNavigator->setDataSource(ds);
    DataSets << &dmGlobal->qryEvtDiary;
    createForm();
}

void TfrmCmpDry::FormShow()
{
    Query &q = dmGlobal->qryEvtDiary;
    if (!q.active())
        q.open();
    const QList<QPair<const char *, const char *>> columns{
        {"ASection", "Section"}, {"ADescription", "Field Description"}, {"ADetails", "Default Details"}, {"LTrigger", "Trigger"}};
    for (Field *f : q.fields())
        f->setVisible(false);
    for (const auto &[name, title] : columns) {
        if (Field *f = q.findField(QLatin1String(name))) {
            f->setVisible(true);
            f->setDisplayLabel(TranslateMessage(QLatin1String(title)));
        }
    }
    TfrmBaseCompany::FormShow();
    // The list's columns as wide as their texts ("<<On New Record>>" included), also for the
    // rows the wizard adds or changes after the list was first shown.
    grdBrowse->keepColumnsFittedToContents();
}

void TfrmCmpDry::cmdAddClick()
{
    Query &q = dmGlobal->qryEvtDiary;
    if (!q.active())
        q.open();
    q.insert();
    q.fieldByName(QStringLiteral("LTrigger")).setAsString(QStringLiteral("TRUE"));
    TfrmDryWiz wizard(q, this);
    if (wizard.showModal() == 1) {
        if (ApplySetupRow(q) == SetupApply::Refused)
            DialogService::instance().messageBox(dialogs::productCaption(), MessageText(154), DialogService::Information, DialogService::Ok);
    } else {
        if (q.state() == dsInsert || q.state() == dsEdit)
            q.cancel();
        q.cancelUpdates();
    }
    ShowSubCount();
}

void TfrmCmpDry::cmdEditClick()
{
    Query &q = dmGlobal->qryEvtDiary;
    if (!q.active() || q.isEmpty())
        return;
    const QString key = q.field(0).asString().left(10);
    QString holder;
    if (session().lock(key, LockID, LockID, CurrentUserName(), holder) != RecordSession::LockOutcome::Taken) {
        dialogs::showMessage(MessageHeading(503) + MessageText(503) + QLatin1Char(' ') + holder);
        return;
    }
    // The lock this screen's session took goes on every path, a failed write included.
    struct Unlock
    {
        RecordSession &session;
        ~Unlock() { session.releaseLock(); }
    } unlock{session()};
    q.edit();
    TfrmDryWiz wizard(q, this);
    const bool finished = wizard.showModal() == 1;
    if (finished && ApplySetupRow(q) == SetupApply::Written)
        return;
    // Cancelled, or refused (the data module has shown why): the stored row as it is.
    if (q.state() == dsInsert || q.state() == dsEdit)
        q.cancel();
    q.cancelUpdates();
    q.close();
    q.open();
}

// ---------------------------------------------------------------------------------------

TfrmDryWiz::TfrmDryWiz(Query &events, QWidget *parent)
    : TfrmBaseBlank(parent)
    , m_events(events)
{
    using namespace KESTRUM_UNITY_ID;
    setObjectName(QStringLiteral("frmDryWiz"));
    setWindowTitle(QStringLiteral("Diary Remider Wizard - Page 1 of 4"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(520, 330);
    auto *layout = new QVBoxLayout(this);
    pgcWizard = widgets::make<QStackedWidget>(this, "pgcWizard");
    layout->addWidget(pgcWizard, 1);
    DataSource *ds = &dmGlobal->dsEvtDiary;
    QVBoxLayout *page = nullptr;

    wizardPage(pgcWizard, "tbsWelcome", QStringLiteral("Diary Reminder Wizard"),
               {QStringLiteral("This wizard will allow you to Add or Edit a diary reminder event."),
                QStringLiteral("Click Next to update your Diary Event Reminders or else click cancel to cancel this wizard")},
               &page);
    page->addStretch();

    wizardPage(pgcWizard, "tbsDataset", QStringLiteral("Select Dataset"),
               {QStringLiteral("Please select the table which contains the date field you want to create a diary reminder from.")}, &page);
    auto *sectionRow = new QGridLayout;
    int row = 0;
    cboSection = widgets::make<QComboBox>(pgcWizard, "cboSection");
    widgets::addGridRow(sectionRow, row, widgets::label(pgcWizard, "lblSection", QStringLiteral("Section")), cboSection);
    sectionRow->setColumnStretch(1, 1);
    page->addLayout(sectionRow);
    page->addStretch();

    wizardPage(pgcWizard, "tbsField", QStringLiteral("Select Field"),
               {QStringLiteral("Please select the date field which tiggers the diary reminder and also specifty the event's default details.")},
               &page);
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

    wizardPage(pgcWizard, "tbsFinish", QStringLiteral("Finished!"),
               {QStringLiteral("You have successfully completed setting the diary reminder event. "),
                QStringLiteral("Please click the Finish Button to save the event or "),
                QStringLiteral("the Cancel button to cancel any changes you made.")},
               &page);
    page->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdBack = widgets::commandButton(this, "cmdBack", QStringLiteral("< Back"));
    cmdNext = widgets::commandButton(this, "cmdNext", QStringLiteral("Next >"));
    cmdCancel = widgets::commandButton(this, "cmdCancel", QStringLiteral("Cancel"));
    for (QPushButton *b : {cmdBack, cmdNext, cmdCancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    cmdNext->setDefault(true);
    connect(cmdBack, &QPushButton::clicked, this, [this] { cmdBackClick(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { runCommand([this] { cmdNextClick(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    connect(cboSection, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_tables.size())
            m_events.fieldByName(QStringLiteral("ASection")).setAsString(m_tables[index].displayName);
    });
    connect(cboField, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_fields.size())
            m_events.fieldByName(QStringLiteral("ADescription")).setAsString(m_fields[index].caption);
    });

    // The employee tables; an event being edited starts on its own table.
    m_tables = EmployeeSetupTables(*m_events.database());
    for (const SetupTable &t : std::as_const(m_tables))
        cboSection->addItem(t.displayName);
    cboSection->setCurrentIndex(-1);
    if (m_events.state() == dsEdit) {
        const QString dataSet = m_events.fieldByName(QStringLiteral("ADataset")).asString().trimmed();
        for (int i = 0; i < m_tables.size(); ++i)
            if (m_tables[i].dataSet.compare(dataSet, Qt::CaseInsensitive) == 0)
                cboSection->setCurrentIndex(i);
    }
    showPage(0);
    createForm();
}

void TfrmDryWiz::showPage(int page)
{
    static const int captions[] = {223, 224, 225, 226};
    pgcWizard->setCurrentIndex(page);
    cmdBack->setEnabled(page > 0);
    cmdNext->setText(page == 3 ? QStringLiteral("Finish") : QStringLiteral("Next >"));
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
            KESTRUM_UNITY_ID::setupError(221);
            cboSection->setFocus();
            return;
        }
        m_events.fieldByName(QStringLiteral("ASection")).setAsString(m_tables[table].displayName);
        m_fields = TableDateFields(*m_events.database(), m_tables[table].tableName);
        cboField->clear();
        for (const SetupField &f : std::as_const(m_fields))
            cboField->addItem(f.caption);
        cboField->setCurrentIndex(-1);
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
            KESTRUM_UNITY_ID::setupError(222);
            cboField->setFocus();
            return;
        }
        m_events.fieldByName(QStringLiteral("ADescription")).setAsString(m_fields[field].caption);
        showPage(3);
        break;
    }
    default:
        edtDetails->updateRecord();
        m_events.fieldByName(QStringLiteral("ADataset")).setAsString(m_tables[cboSection->currentIndex()].dataSet);
        m_events.fieldByName(QStringLiteral("AFieldName")).setAsString(m_fields[cboField->currentIndex()].fieldName);
        m_events.fieldByName(QStringLiteral("LTrigger")).setAsString(cbxTrigger->isChecked() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        setModalResult(1);
        break;
    }
}

void TfrmDryWiz::cmdBackClick()
{
    if (pgcWizard->currentIndex() > 0)
        showPage(pgcWizard->currentIndex() - 1);
}

void TfrmDryWiz::cmdCancelClick()
{
    if (DialogService::instance().messageBox(dialogs::productCaption(), MessageText(219), DialogService::Question,
                                             DialogService::Yes | DialogService::No)
        == DialogService::Yes)
        setModalResult(2);
}

void RegisterDiaryReminderSetup()
{
    TfrmMainForm::RegisterScreen(378, QStringLiteral("frmCmpDry"), [] { return new TfrmCmpDry; });
}
