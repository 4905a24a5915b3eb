/*
 * Connects the pay and company screens to the rest of the program in one call. It registers the
 * site switches with their wording and ini location, then the screens by number, and last gives
 * the formula component its editor window. The screens are passed as small factory functions, so
 * registering builds no form.
 */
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
#include "uSiteSwitches.h"

void RegisterPayCompanyScreens()
{
    // Pay set-up a site chooses once: cost codes on payments, the PRSIable box and the hours
    // check of pay history.
    siteswitches::Register({QStringLiteral("NonStdPayCosting"), QStringLiteral("Cost codes on non-standard payments"),
                            QStringLiteral("Adding a non-standard payment to employees asks its cost centre and cost code, "
                                           "and the payment is not added without them."),
                            siteswitches::File::Global, QStringLiteral("Dravolt"), QStringLiteral("NonStdPayCosting"), {}});
    // A separate switch from the non-standard one above, so a site can ask for cost codes on one
    // sort of payment and not on the other. Both live in the same ini section.
    siteswitches::Register({QStringLiteral("StdPayCosting"), QStringLiteral("Cost codes on standard payments"),
                            QStringLiteral("Adding a standard payment to employees asks its tax flags, cost centre and cost "
                                           "code, and the payment is not added without them."),
                            siteswitches::File::Global, QStringLiteral("Dravolt"), QStringLiteral("StdPayCosting"), {}});
    siteswitches::Register({QStringLiteral("HidePRSIable"), QStringLiteral("No \"PRSIable\" on non-standard payments"),
                            QStringLiteral("Adding a non-standard payment to employees does not offer \"PRSIable\"."),
                            siteswitches::File::Global, QStringLiteral("General"), QStringLiteral("HidePRSIable"), {}});
    // The page that uses this value, TfrmEmpPay, reads its switches on create, so a change reaches
    // it the next time the page is built. Section and key must match what the page reads, or the
    // setting has no effect.
    siteswitches::Register({QStringLiteral("CheckConHours"), QStringLiteral("Contractual hours checked against the day hours"),
                            QStringLiteral("Saving pay history whose contractual hours differ from the sum of its seven day "
                                           "hours asks whether to save it."),
                            siteswitches::File::Global, QStringLiteral("payhist"), QStringLiteral("CheckConHours"), {}});
    using Kind = TfrmMainForm::ScreenKind;
    // Each lambda returns a new form every time it is called. The number identifies the screen to
    // the main window, so it has to agree with the menu and navigation items.
    TfrmMainForm::RegisterScreen(340, QStringLiteral("frmCmpInf"), [] { return new TfrmCmpInf; }, Kind::Company);
    TfrmMainForm::RegisterScreen(350, QStringLiteral("frmCmpImg"), [] { return new TfrmCmpImg; }, Kind::Company);
    TfrmMainForm::RegisterScreen(320, QStringLiteral("frmCmpCar"), [] { return new TfrmCmpCar; }, Kind::Company);
    TfrmMainForm::RegisterScreen(310, QStringLiteral("frmCmpAtt"), [] { return new TfrmCmpAtt; }, Kind::Company);
    TfrmMainForm::RegisterScreen(371, QStringLiteral("frmCmpCur"), [] { return new TfrmCmpCur; }, Kind::Company);
    // The one screen here registered with an empty name and as ModalCompany, unlike the named
    // pages around it.
    TfrmMainForm::RegisterScreen(360, QString(), [] { return new TfrmCmpPPD; }, Kind::ModalCompany);
    TfrmMainForm::RegisterScreen(1100, QStringLiteral("frmCmpAllow"), [] { return new TfrmCmpAllow; }, Kind::Company);
    TfrmMainForm::RegisterScreen(1110, QStringLiteral("frmCmpExp"), [] { return new TfrmCmpExp; }, Kind::Company);
    // The employee pages pass no kind and take RegisterScreen's default; the company screens name
    // theirs.
    TfrmMainForm::RegisterScreen(1120, QStringLiteral("frmEmpAll"), [] { return new TfrmEmpAll; });
    TfrmMainForm::RegisterScreen(1130, QStringLiteral("frmEmpExp"), [] { return new TfrmEmpExp; });
    TfrmMainForm::RegisterScreen(370, QStringLiteral("frmCmpScl"), [] { return new TfrmCmpScl; }, Kind::Company);
    TfrmMainForm::RegisterScreen(760, QStringLiteral("frmEmpPay"), [] { return new TfrmEmpPay; });
    // The statistics return registers itself through its own function, so its number and kind are
    // not in this list.
    RegisterCSOScreen();
    // The formula component evaluates pay formulas over this program's databases.
    formulas::InstallFormulaEnvironment(EditFormulaWindow);
}
