#include "uProgramComponents.h"

#include "forms/AdminScreens.h"
#include "forms/fActRem.h"
#include "forms/fDBBrowser.h"
#include "forms/fDown.h"
#include "forms/fEmpAtt.h"
#include "forms/fEmpDts.h"
#include "forms/fHelp.h"
#include "forms/uAbsenceEntryScreens.h"
#include "forms/uAbsencePlanners.h"
#include "forms/uAbsenceRecordScreens.h"
#include "forms/uAbsenceScreens.h"
#include "forms/uAttendanceScreens.h"
#include "forms/uPayCompanyScreens.h"
#include "forms/uSharedForms.h"
#include "forms/uTrainingScreens.h"
#include "forms/uWizEOYScreens.h"
#include "uOutsideComponents.h"

void InstallProgramComponents()
{
    InstallDownloadProgressDialog();
    InstallHelpUi();
    InstallSharedUi();
    InstallDatabaseBrowserUi();
    RegisterOutsideComponents();
    RegisterPayCompanyScreens();
    RegisterTrainingScreens();
    RegisterAttendanceScreens();
    RegisterAbsenceScreens();
    RegisterAbsenceRecordScreens();
    RegisterAbsencePlanners();
    RegisterYearEndWizard();
    RegisterAbsenceEntryScreens();
    RegisterAdminScreens();
    RegisterAnniversaryReminders();
    RegisterEmployeeScreens();
    RegisterEmployeeAttachmentScreen();
}
