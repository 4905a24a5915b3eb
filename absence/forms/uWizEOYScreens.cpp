/*
 * Hands the main window two callbacks: one that makes the wizard, and one that tells whether a
 * broken-off run is waiting in the HR database.
 */
#include "uWizEOYScreens.h"

#include "Database.h"
#include "d_GblHR.h"
#include "fWizEOY.h"
#include "forms/fMainForm.h"

void RegisterYearEndWizard()
{
    TfrmMainForm::RegisterScreen(330, QStringLiteral("frmWizEOY"), [] { return new TfrmWizEOY; }, TfrmMainForm::ScreenKind::YearEnd);
    TfrmMainForm::RegisterYearEndResumable([] {
        // Without the data module there is no database to ask.
        if (!dmGlobal)
            return false;
        try {
            return UnfinishedYearEnd(dmGlobal->dbsGlobalHR).has_value();
        } catch (const DbError &) {
            // Unreadable here means no run to resume; the guard then decides.
            return false;
        }
    });
}
