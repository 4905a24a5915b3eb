// Program entry of the absence reporter: start-up, then the main window until it closes.
#include "DialogService.h"
#include "GuardedApplication.h"
#include "IniFile.h"
#include "Paths.h"
#include "QtDialogService.h"
#include "WidgetFactory.h"
#include "forms/fRepMain.h"
#include "uOutsideComponents.h"
#include "uReporter.h"
#include "uServerSite.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    // An error a command lets escape is shown, and the reporter goes on.
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("absences"));
    QApplication::setApplicationVersion(QStringLiteral("2.0.0.6"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/kestrum-absences.png")));
    widgets::UseBuiltInIcons();
    QGuiApplication::setDesktopFileName(QStringLiteral("kestrum-absences"));
    DialogService::install(std::make_unique<QtDialogService>());
    RegisterOutsideComponents();
    // A server site's connections log in as the site's own database user.
    InstallSiteServerLogin();

    // The engine's network folder and table password have no meaning here; the private
    // folder is still made as the other programs make theirs.
    QCoreApplication::processEvents();
    absrep::SetReporterPrivateDir(QStringLiteral("main4"), paths::dataDir());
    absrep::ReadReporterSettings(absrep::Globals());

    TfrmMain main;
    main.show();
    return app.exec();
}
