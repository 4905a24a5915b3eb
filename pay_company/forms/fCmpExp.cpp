#include "fCmpExp.h"

#include "QueryTableModel.h"
#include "DBGrid.h"
#include "Common.h"
#include "DBCheckBox.h"
#include "DBEdit.h"
#include "DBLookupCombo.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "forms/Popuplist.h"
#include "forms/Superlab.h"
#include "logfile.h"

#include <QGridLayout>

TfrmCmpExp::TfrmCmpExp(QWidget *parent)
    : TfrmBaseCompany(parent)
{
    setObjectName(QStringLiteral("frmCmpExp"));
    setWindowTitle(QStringLiteral("Company Expenses"));
    DataSource *ds = &dmGlobal->dsCmpExp;
    auto *grid = new QGridLayout(tbsEdit);
    int row = 0;
    const auto line = [&](const char *name, const QString &text, const QString &fieldNo, QWidget *control, QWidget *button = nullptr) {
        widgets::addGridRow(grid, row, NewFieldCaption(tbsEdit, name, text, fieldNo), control, button);
    };
    const auto flag = [&](const char *name, const char *field) {
        auto *box = makeDataControl<DBCheckBox>(tbsEdit, name, ds, field, 12);
        box->setValueChecked(QStringLiteral("True"));
        box->setValueUnchecked(QStringLiteral("False"));
        return box;
    };
    edtCode = makeDataControl<DBEdit>(tbsEdit, "edtCode", ds, "ASPCode", 12);
    line("lblCode", QStringLiteral("Expense Code"), QStringLiteral("9100"), edtCode);
    edtDescription = makeDataControl<DBEdit>(tbsEdit, "edtDescription", ds, "ASPDesc", 12);
    line("lblDescription", QStringLiteral("Description"), QStringLiteral("9110"), edtDescription);
    edtRate = makeDataControl<DBEdit>(tbsEdit, "edtRate", ds, "NRate", 12);
    line("lblRate", QStringLiteral("Rate"), QStringLiteral("9120"), edtRate);
    cboCurrency = makeDataControl<DBLookupCombo>(tbsEdit, "cboCurrency", ds, "Acurrency", 12);
    cboCurrency->setLookup(&dmGlobal->qryCmpCur, QStringLiteral("ACurrency"), QStringLiteral("ADescription"));
    line("lblCurrency", QStringLiteral("Currency"), QStringLiteral("540"), cboCurrency);
    chkTaxable = flag("chkTaxable", "LTaxable");
    line("lblTaxable", QStringLiteral("Taxable"), QStringLiteral("9130"), chkTaxable);
    chkPensionable = flag("chkPensionable", "LSupable");
    line("lblPensionable", QStringLiteral("Pensionable"), QStringLiteral("9140"), chkPensionable);
    chkPRSI = flag("chkPRSI", "LPRSI");
    line("lblPRSI", QStringLiteral("PRSI"), QStringLiteral("9150"), chkPRSI);
    chkApproved = flag("chkApproved", "LApproved");
    line("lblApproved", QStringLiteral("Pre-Approved"), QStringLiteral("9160"), chkApproved);
    chkWaiting = flag("chkWaiting", "Lwaiting");
    line("lblWaiting", QStringLiteral("Wait for Approval"), QStringLiteral("9170"), chkWaiting);
    edtApprovedBy = makeDataControl<DBEdit>(tbsEdit, "edtApprovedBy", ds, "AApprovedBy", 12);
    popApprovedBy = NewPickListButton(tbsEdit, "popApprovedBy", QStringLiteral("ExpApprovedby"), QStringLiteral("Approved By"), QString(), PickListsLocked);
    SetTag(popApprovedBy, 12);
    line("lblApprovedBy", QStringLiteral("Approved By"), QStringLiteral("9190"), edtApprovedBy, popApprovedBy);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    DBNavigator->setDataSource(ds);
    // The code query writes through its own update object, keyed by the code as it was
    // read, and every save leaves its change-log lines.
    dmGlobal->qryCmpExp.setUpdateObject(&dmGlobal->updCmpExp);
    if (dmEmpCom && dmEmpCom->zqLogFile)
        AttachChangeLog(dmGlobal->qryCmpExp, *dmEmpCom->zqLogFile);
    DataSets << &dmGlobal->qryCmpExp;
    LookupDataSets << &dmGlobal->qryCmpCur;
    createForm();
    // The list shows the yes/no columns as check boxes, as the details page does.
    for (const char *flag : {"LTaxable", "LSupable", "LPRSI", "LApproved", "Lwaiting"})
        grdBrowse->tableModel()->setCheckBoxField(QLatin1String(flag), QStringLiteral("True"), QStringLiteral("False"));
}

TfrmCmpExp::~TfrmCmpExp()
{
    // The update object is the global module's: it stays attached only while the screen that
    // writes through it is open.
    if (dmGlobal && dmGlobal->qryCmpExp.updateObject() == &dmGlobal->updCmpExp)
        dmGlobal->qryCmpExp.setUpdateObject(nullptr);
}

void TfrmCmpExp::cmdAddClick()
{
    TfrmBaseCompany::cmdAddClick();
    Query &q = dmGlobal->qryCmpExp;
    for (const char *name : {"lTaxable", "lSupAble", "lPrsi", "lApproved", "lWaiting"})
        q.fieldByName(QLatin1String(name)).setAsString(QStringLiteral("False"));
    q.fieldByName(QStringLiteral("ACurrency")).setAsString(DefaultCurrency);
    edtCode->setFocus();
}

void TfrmCmpExp::cmdSaveClick()
{
    if (QWidget *focused = focusWidget())
        focused->clearFocus(); // the edit being typed in writes its text
    TfrmBaseCompany::cmdSaveClick();
    // The employees' claims choose among the codes as now stored.
    Query &q = dmGlobal->qryCmpExp;
    q.close();
    q.open();
}
