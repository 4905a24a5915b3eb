#include "uAbsenceEntryScreens.h"

#include "fEmpAbsQuick.h"
#include "fEmpExtra.h"
#include "forms/fMainForm.h"

void RegisterAbsenceEntryScreens()
{
    TfrmMainForm::RegisterScreen(651, QStringLiteral("frmEmpExtra"), [] { return new TfrmEmpExtra; });
    TfrmMainForm::RegisterScreen(711, QStringLiteral("frmEmpAbsQuick"), [] { return new TfrmEmpAbsQuick; });
}
