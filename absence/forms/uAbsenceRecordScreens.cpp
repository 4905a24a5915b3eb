/*
 * Registers a maker for the absence screen, which builds a new one per call.
 */
#include "uAbsenceRecordScreens.h"

#include "fEmpAbs.h"
#include "forms/fMainForm.h"

void RegisterAbsenceRecordScreens()
{
    TfrmMainForm::RegisterScreen(710, QStringLiteral("frmEmpAbs"), [] { return new TfrmEmpAbs; });
}
