#include "uPayCompanyScreens.h"

#include "fCmpAllow.h"
#include "fCmpAtt.h"
#include "fCmpCar.h"
#include "fCmpCur.h"
#include "fCmpExp.h"
#include "fCmpImg.h"
#include "fCmpInf.h"
#include "fCmpPPD.h"
#include "fCmpScl.h"
#include "fEmpAll.h"
#include "fEmpExp.h"
#include "fEmpPay.h"
#include "fFmlaBuilder.h"
#include "uFmlaBuilder.h"
#include "fCSO.h"
#include "forms/fMainForm.h"

void RegisterPayCompanyScreens()
{
    using Kind = TfrmMainForm::ScreenKind;
    TfrmMainForm::RegisterScreen(340, QStringLiteral("frmCmpInf"), [] { return new TfrmCmpInf; }, Kind::Company);
    TfrmMainForm::RegisterScreen(350, QStringLiteral("frmCmpImg"), [] { return new TfrmCmpImg; }, Kind::Company);
    TfrmMainForm::RegisterScreen(320, QStringLiteral("frmCmpCar"), [] { return new TfrmCmpCar; }, Kind::Company);
    TfrmMainForm::RegisterScreen(310, QStringLiteral("frmCmpAtt"), [] { return new TfrmCmpAtt; }, Kind::Company);
    TfrmMainForm::RegisterScreen(371, QStringLiteral("frmCmpCur"), [] { return new TfrmCmpCur; }, Kind::Company);
    TfrmMainForm::RegisterScreen(360, QString(), [] { return new TfrmCmpPPD; }, Kind::ModalCompany);
    TfrmMainForm::RegisterScreen(1100, QStringLiteral("frmCmpAllow"), [] { return new TfrmCmpAllow; }, Kind::Company);
    TfrmMainForm::RegisterScreen(1110, QStringLiteral("frmCmpExp"), [] { return new TfrmCmpExp; }, Kind::Company);
    TfrmMainForm::RegisterScreen(1120, QStringLiteral("frmEmpAll"), [] { return new TfrmEmpAll; });
    TfrmMainForm::RegisterScreen(1130, QStringLiteral("frmEmpExp"), [] { return new TfrmEmpExp; });
    TfrmMainForm::RegisterScreen(370, QStringLiteral("frmCmpScl"), [] { return new TfrmCmpScl; }, Kind::Company);
    TfrmMainForm::RegisterScreen(760, QStringLiteral("frmEmpPay"), [] { return new TfrmEmpPay; });
    RegisterCSOScreen();
    // The formula component evaluates pay formulas over this program's databases.
    formulas::InstallFormulaEnvironment(EditFormulaWindow);
}
