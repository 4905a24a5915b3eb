#include "uProgramComponents.h"

#include "forms/AdminScreens.h"
#include "forms/fActRem.h"
#include "forms/fDBBrowser.h"
#include "forms/fDown.h"
#include "forms/fEmpAtt.h"
#include "forms/fEmpImg.h"
#include "forms/fCmpCre.h"
#include "forms/fCmpDry.h"
#include "forms/fEmpDts.h"
#include "forms/fHelp.h"
#include "forms/NavImages.h"
#include "forms/uAbsenceEntryScreens.h"
#include "forms/uAbsencePlanners.h"
#include "forms/uAbsenceRecordScreens.h"
#include "forms/uAbsenceScreens.h"
#include "forms/uAttendanceScreens.h"
#include "forms/uEmployeeTools.h"
#include "forms/uPayCompanyScreens.h"
#include "forms/uSharedForms.h"
#include "forms/uTrainingScreens.h"
#include "forms/uAbsenceWizards.h"
#include "forms/uWizEOYScreens.h"
#include "uOutsideComponents.h"
#include "DBSyncTransfer.h"
#include "d_EmpCom.h"
#include "uDBBrowser.h"
#include "uFirstStart.h"
#include "uServerSite.h"
#include "uSqlPass.h"
#include "WidgetFactory.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

void ConfigureKestrumApplication()
{
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    QApplication::setApplicationVersion(QStringLiteral("8.5.0.6"));
    // The icon of every window, and the desktop entry the desktop matches the windows to. The
    // picture is read as the PNG it is (an icon made from a file name would load every image
    // plug-in at start to ask it about the file).
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(ReadPngResource(QStringLiteral(":/icons/kestrum.png")))));
    widgets::UseBuiltInIcons();
    widgets::UseLazyStandardIcons();
    widgets::UsePngResourcesInRichText();
    QGuiApplication::setDesktopFileName(QStringLiteral("kestrum"));
}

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
    RegisterAbsenceWizards();
    RegisterAbsenceEntryScreens();
    RegisterAdminScreens();
    RegisterAnniversaryReminders();
    RegisterEmployeeScreens();
    TDBSyncTransfer::SetParamsMaker([](const QString &driverType, const QString &location) {
        return TdmEmpCom::EmployeeConnectionParams(driverType, location, GetSqlUser(), GetSqlPassword());
    });
    // New Database makes what the first start makes for its own employee database.
    SetEmployeeDatabaseMaker({FillEmployeeDatabase, ServerSiteDatabaseLocation});
    RegisterEmployeeTools();
    RegisterEmployeeAttachmentScreen();
    RegisterEmployeeImages();
    RegisterDiaryReminderSetup();
    RegisterCareerEventSetup();
}
