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
    : TfrmBasePayCode(parent)
{
    setObjectName(QStringLiteral("frmCmpExp"));
    setWindowTitle(QStringLiteral("Company Expenses"));
    DataSource *ds = &dmGlobal->dsCmpExp;
    addCodeRows(ds, QStringLiteral("Expense Code"), 9100);
    addCurrencyAndTaxRows(9100);
    chkApproved = flag("chkApproved", "LApproved");
    addRow("lblApproved", QStringLiteral("Pre-Approved"), QStringLiteral("9160"), chkApproved);
    chkWaiting = flag("chkWaiting", "Lwaiting");
    addRow("lblWaiting", QStringLiteral("Wait for Approval"), QStringLiteral("9170"), chkWaiting);
    edtApprovedBy = makeDataControl<DBEdit>(tbsEdit, "edtApprovedBy", ds, "AApprovedBy", 12);
    popApprovedBy = NewPickListButton(tbsEdit, "popApprovedBy", QStringLiteral("ExpApprovedby"), QStringLiteral("Approved By"), QString(), PickListsLocked);
    SetTag(popApprovedBy, 12);
    addRow("lblApprovedBy", QStringLiteral("Approved By"), QStringLiteral("9190"), edtApprovedBy, popApprovedBy);
    // The code query writes through its own update object, keyed by the code as it was
    // read.
    dmGlobal->qryCmpExp.setUpdateObject(&dmGlobal->updCmpExp);
    createCodeForm(dmGlobal->qryCmpExp, {"LTaxable", "LSupable", "LPRSI", "LApproved", "Lwaiting"});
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
    TfrmBasePayCode::cmdAddClick();
    startNewCode(dmGlobal->qryCmpExp, {"lTaxable", "lSupAble", "lPrsi", "lApproved", "lWaiting"});
}

void TfrmCmpExp::cmdSaveClick()
{
    takeTyping();
    TfrmBasePayCode::cmdSaveClick();
    // The employees' claims choose among the codes as now stored.
    Query &q = dmGlobal->qryCmpExp;
    q.close();
    q.open();
}
