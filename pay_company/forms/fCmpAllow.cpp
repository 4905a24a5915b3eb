#include "fCmpAllow.h"

#include "QueryTableModel.h"
#include "DBGrid.h"
#include "Common.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBEdit.h"
#include "DBLookupCombo.h"
#include "DataSetTypes.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "forms/Superlab.h"
#include "logfile.h"
#include "uAllowance.h"
#include "uMessages.h"

#include <QApplication>
#include <QGridLayout>
#include <QScopeGuard>
#include "WaitCursor.h"

TfrmCmpAllow::TfrmCmpAllow(QWidget *parent)
    : TfrmBaseCompany(parent)
{
    setObjectName(QStringLiteral("frmCmpAllow"));
    setWindowTitle(QStringLiteral("Company Allowances"));
    DataSource *ds = &dmGlobal->dsCmpSP;
    auto *grid = new QGridLayout(tbsEdit);
    int row = 0;
    const auto line = [&](const char *name, const QString &text, const QString &fieldNo, QWidget *control) {
        widgets::addGridRow(grid, row, NewFieldCaption(tbsEdit, name, text, fieldNo), control);
    };
    const auto flag = [&](const char *name, const char *field) {
        auto *box = makeDataControl<DBCheckBox>(tbsEdit, name, ds, field, 12);
        box->setValueChecked(QStringLiteral("True"));
        box->setValueUnchecked(QStringLiteral("False"));
        return box;
    };
    edtCode = makeDataControl<DBEdit>(tbsEdit, "edtCode", ds, "ASPCode", 12);
    line("lblCode", QStringLiteral("Special Payment Code"), QStringLiteral("9200"), edtCode);
    edtDescription = makeDataControl<DBEdit>(tbsEdit, "edtDescription", ds, "ASPDesc", 12);
    line("lblDescription", QStringLiteral("Description"), QStringLiteral("9210"), edtDescription);
    edtRate = makeDataControl<DBEdit>(tbsEdit, "edtRate", ds, "NRate", 12);
    line("lblRate", QStringLiteral("Rate"), QStringLiteral("9220"), edtRate);
    cboFrequency = makeDataControl<DBComboBox>(tbsEdit, "cboFrequency", ds, "Arate", 12);
    cboFrequency->setEditable(false);
    cboFrequency->addItems(AllowanceFrequencies());
    line("lblFrequency", QStringLiteral("Frequency"), QStringLiteral("9260"), cboFrequency);
    cboCurrency = makeDataControl<DBLookupCombo>(tbsEdit, "cboCurrency", ds, "Acurrency", 12);
    cboCurrency->setLookup(&dmGlobal->qryCmpCur, QStringLiteral("ACurrency"), QStringLiteral("ADescription"));
    line("lblCurrency", QStringLiteral("Currency"), QStringLiteral("540"), cboCurrency);
    chkTaxable = flag("chkTaxable", "LTaxable");
    line("lblTaxable", QStringLiteral("Taxable"), QStringLiteral("9230"), chkTaxable);
    chkPensionable = flag("chkPensionable", "LSupable");
    line("lblPensionable", QStringLiteral("Pensionable"), QStringLiteral("9240"), chkPensionable);
    chkPRSI = flag("chkPRSI", "LPRSI");
    line("lblPRSI", QStringLiteral("PRSI"), QStringLiteral("9250"), chkPRSI);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    DBNavigator->setDataSource(ds);
    // Every save of the screen leaves its change-log lines.
    if (dmEmpCom && dmEmpCom->zqLogFile)
        AttachChangeLog(dmGlobal->qryCmpSP, *dmEmpCom->zqLogFile);
    DataSets << &dmGlobal->qryCmpSP;
    LookupDataSets << &dmGlobal->qryCmpCur;
    createForm();
    // The list shows the yes/no columns as check boxes, as the details page does.
    for (const char *flag : {"LTaxable", "LSupable", "LPRSI"})
        grdBrowse->tableModel()->setCheckBoxField(QLatin1String(flag), QStringLiteral("True"), QStringLiteral("False"));
}

void TfrmCmpAllow::cmdAddClick()
{
    TfrmBaseCompany::cmdAddClick();
    Query &q = dmGlobal->qryCmpSP;
    for (const char *name : {"LTaxable", "LSupable", "LPRSI"})
        q.fieldByName(QLatin1String(name)).setAsString(QStringLiteral("False"));
    q.fieldByName(QStringLiteral("ACurrency")).setAsString(DefaultCurrency);
    edtCode->setFocus();
}

void TfrmCmpAllow::cmdSaveClick()
{
    Query &q = dmGlobal->qryCmpSP;
    if (QWidget *focused = focusWidget())
        focused->clearFocus(); // the edit being typed in writes its text
    if (q.fieldByName(QStringLiteral("ASPCode")).asString().trimmed().isEmpty()) {
        dialogs::showInformation(QStringLiteral("Code cannot be blank"));
        edtCode->setFocus();
        return;
    }
    // Only a code that existed before is given to the employees' rows.
    const bool edited = q.state() == dsEdit;
    TfrmBaseCompany::cmdSaveClick();
    if (edited)
        PropagateCode();
}

void TfrmCmpAllow::PropagateCode()
{
    WaitCursor wait;
    AllowanceCodeValues values;
    QList<DatabaseListLocation> databases;
    try {
        values = AllowanceCodeOf(dmGlobal->qryCmpSP);
    } catch (const DbError &error) {
        ShowNumberedError(807, error.message());
        return;
    }
    if (!AskNumberedQuestion(806))
        return;
    try {
        databases = SharedDatabaseListLocations();
    } catch (const DbError &error) {
        ShowNumberedError(807, error.message());
        return;
    }
    const AllowancePropagation result = PropagateAllowanceCode(values, databases, RequireChangeLog(), [](const QString &database, const QString &error) {
        ShowNumberedError(807, database + QStringLiteral(": ") + error);
    });
    dialogs::showInformation(AllowancePropagationSummary(result));
}
