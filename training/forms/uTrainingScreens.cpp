/*
 * Pairs each training screen's number and form name with a factory and a kind, so that a form is
 * built when its factory is called.
 */
#include "uTrainingScreens.h"

#include "fCmpHay.h"
#include "fCmpJobEval.h"
#include "fCmpTCrs.h"
#include "fEmpHEval.h"
#include "fEmpHPref.h"
#include "fEmpTOv.h"
#include "fEmpTPl.h"
#include "fEmpTrn.h"
#include "fTrnMan.h"
#include "forms/fMainForm.h"

void RegisterTrainingScreens()
{
    using Kind = TfrmMainForm::ScreenKind;
    // The lambda wraps the new, so a form is created per call of the factory and not by naming it
    // here.
    TfrmMainForm::RegisterScreen(780, QStringLiteral("frmEmpTrn"), [] { return new TfrmEmpTrn; }, Kind::Record);
    TfrmMainForm::RegisterScreen(781, QStringLiteral("frmEmpTPl"), [] { return new TfrmEmpTPl; }, Kind::Record);
    TfrmMainForm::RegisterScreen(321, QStringLiteral("frmCmpTCrs"), [] { return new TfrmCmpTCrs; }, Kind::Company);
    TfrmMainForm::RegisterScreen(322, QStringLiteral("frmEmpTOv"), [] { return new TfrmEmpTOv; }, Kind::Company);
    TfrmMainForm::RegisterScreen(8100, QStringLiteral("frmCmpHay"), [] { return new TfrmCmpHay; }, Kind::Company);
    TfrmMainForm::RegisterScreen(8101, QStringLiteral("frmCmpJobEval"), [] { return new TfrmCmpJobEval; }, Kind::Company);
    // The kind is chosen per screen: 8102 and 8103 pass RecordMenuState where 780 and 781 pass
    // Record.
    TfrmMainForm::RegisterScreen(8102, QStringLiteral("frmEmpHEval"), [] { return new TfrmEmpHEval; }, Kind::RecordMenuState);
    TfrmMainForm::RegisterScreen(8103, QStringLiteral("frmEmpHPref"), [] { return new TfrmEmpHPref; }, Kind::RecordMenuState);
    RegisterTrainingManager();
}
