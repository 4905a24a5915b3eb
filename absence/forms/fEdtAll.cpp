/*
 * Lets the user change two fields on the current row of a query, through two controls bound to it
 * by one data source. Both constructors run the same build step and differ in where the query,
 * database and log come from. OK moves the typed text to the field, checks it and passes the row
 * to SaveManualAllowance; Cancel passes it to CancelManualAllowance. The query, database and log
 * are borrowed and must outlive the dialog.
 */
#include "fEdtAll.h"

#include "Aliases.h"
#include "Common.h"
#include "DBCheckBox.h"
#include "DBEdit.h"
#include "DataSource.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "forms/fBaseBlk.h"
#include "forms/fTranslate.h"
#include "uConnections.h"
#include "uHolAll.h"
#include "uLeave.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QFormLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// These three pointers are tested for null in the click handlers, not here.
TfrmEdtAll::TfrmEdtAll(QWidget *parent)
    : QDialog(parent)
    , m_master(CurrentEmployeeMaster())
    , m_employeeDb(SystemDatabase(aliases::Employee()))
    , m_log(ChangeLog())
{
    build();
}

TfrmEdtAll::TfrmEdtAll(Query &master, Database &employeeDb, TLogFile &log, QWidget *parent)
    : QDialog(parent)
    , m_master(&master)
    , m_employeeDb(&employeeDb)
    , m_log(&log)
{
    build();
}

TfrmEdtAll::~TfrmEdtAll()
{
    // The controls let go of the data source before it and they go.
    edtAllowance->setDataSource(nullptr);
    chkManual->setDataSource(nullptr);
    // The data source was made without a parent, so Qt's clean-up of child objects does not reach
    // it.
    delete m_source;
}

void TfrmEdtAll::build()
{
    setObjectName(QStringLiteral("frmEdtAll"));
    setWindowTitle(QStringLiteral("Edit Allowances"));
    // Naming the title bar alone leaves the frame without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_source = new DataSource(m_master);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edtAllowance = widgets::make<DBEdit>(this, "edtAllowance");
    edtAllowance->setDataSource(m_source);
    edtAllowance->setDataField(QStringLiteral("LeaveAllowance"));
    chkManual = widgets::make<DBCheckBox>(this, "chkManual");
    chkManual->setDataSource(m_source);
    chkManual->setDataField(QStringLiteral("LManHol"));
    // The field holds the flag as text, so the box is told which string stands for each state.
    chkManual->setValueChecked(QStringLiteral("True"));
    chkManual->setValueUnchecked(QStringLiteral("False"));
    form->addRow(widgets::label(this, "lblAllowance", QStringLiteral("Allowance")), edtAllowance);
    form->addRow(widgets::label(this, "lblManual", QStringLiteral("Manual")), chkManual);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    cmdOK = widgets::pushButton(this, "cmdOK", QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCANCEL = widgets::pushButton(this, "cmdCANCEL", QStringLiteral("Cancel"));
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCANCEL);
    layout->addLayout(buttons);
    setMinimumWidth(280);
    connect(cmdOK, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdOKClick(); }); });
    connect(cmdCANCEL, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdCANCELClick(); }); });
    // Translation comes last because it needs the finished controls.
    if (GetLanguageOn())
        TranslateFormOrReport(this, LanguageCode);
}

void TfrmEdtAll::cmdOKClick()
{
    // The typed value reaches the field first.
    edtAllowance->updateRecord();
    // Both the stored field and the box are tested. Blanks are trimmed and count as empty, while a
    // typed 0 passes.
    if (!m_master || m_master->fieldByName(QStringLiteral("LeaveAllowance")).asString().trimmed().isEmpty()
        || edtAllowance->text().trimmed().isEmpty()) {
        DialogService::instance().messageBox(QStringLiteral("Kestrum"), MessageText(832), DialogService::Information,
                                             DialogService::Ok);
        edtAllowance->setFocus();
        return;
    }
    if (!m_employeeDb || !m_log)
        throw DbError(QStringLiteral("The employee database is not open"));
    // If the save throws, accept is not reached and the dialog stays open.
    SaveManualAllowance(*m_master, *m_employeeDb, *m_log);
    accept();
}

void TfrmEdtAll::cmdCANCELClick()
{
    // With no query there is no edit to drop, but the dialog still closes as rejected.
    if (m_master)
        CancelManualAllowance(*m_master);
    reject();
}
