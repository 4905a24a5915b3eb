#include "uTrainingScreens.h"

#include "fCmpTCrs.h"
#include "fEmpTOv.h"
#include "fEmpTPl.h"
#include "fEmpTrn.h"
#include "fTrnMan.h"
#include "forms/fMainForm.h"

void RegisterTrainingScreens()
{
    using Kind = TfrmMainForm::ScreenKind;
    TfrmMainForm::RegisterScreen(780, QStringLiteral("frmEmpTrn"), [] { return new TfrmEmpTrn; }, Kind::Record);
    TfrmMainForm::RegisterScreen(781, QStringLiteral("frmEmpTPl"), [] { return new TfrmEmpTPl; }, Kind::Record);
    TfrmMainForm::RegisterScreen(321, QStringLiteral("frmCmpTCrs"), [] { return new TfrmCmpTCrs; }, Kind::Company);
    TfrmMainForm::RegisterScreen(322, QStringLiteral("frmEmpTOv"), [] { return new TfrmEmpTOv; }, Kind::Company);
    RegisterTrainingManager();
}
