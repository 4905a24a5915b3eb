// The main window's tool-bar management: the bar manager library drives the editing, the
// window hands it the product, the user and its navigation icons and waits for its editor.
#include "Aliases.h"
#include "UnityId.h"
#include "WaitCursor.h"
#include "fMainForm.h"

#include "Automation.h"
#include "DialogService.h"
#include "NavImages.h"
#include "uCompanyLogo.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"
#include "zqSetStates.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QTimer>

namespace { namespace KESTRUM_UNITY_ID {

void barsInformation(const QString &text)
{
    DialogService::instance().messageBox(QStringLiteral("Kestrum"), text, DialogService::Information, DialogService::Ok);
}

// The bar manager's editor while it is open (a closed editor is hidden until it is freed).
bool toolbarManagerOpen()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && TfrmMainForm::IsToolbarManagerWindow(window))
            return true;
    }
    return false;
}

} } // namespace KESTRUM_UNITY_ID

bool TfrmMainForm::IsToolbarManagerWindow(const QWidget *window)
{
    return window && QString::fromLatin1(window->metaObject()->className()).compare(QLatin1String("TFrmManage"), Qt::CaseInsensitive) == 0;
}

void TfrmMainForm::mnuToolBarManagementClick()
{
    ManageToolbars(CurrentUserName());
    WaitCursor::restoreAll();
}

void TfrmMainForm::ManageToolbars(const QString &userName)
{
    WaitCursor wait;
    AutomationHandle bars;
    try {
        bars = automation::createOleObject(QStringLiteral("Crandor.OutlookBar"));
        bars->call(QStringLiteral("CreateLib"));
        bars->setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
        // The user is handed over before the logo, so that a missing logo cannot leave the
        // editor working on a user without a name.
        bars->setProperty(QStringLiteral("username"), userName);
        const QString global = GetGlobalSystemDirectory();
        // A site without a logo has none to hand over; only a logo that cannot be read is an error.
        if (CompanyLogoExists()) {
            try {
                QImageReader reader(CompanyLogoFile());
                const QImage logo = reader.read();
                if (logo.isNull())
                    throw std::runtime_error(
                        QStringLiteral("Cannot load %1: %2").arg(CompanyLogoFile(), reader.errorString()).toStdString());
                bars->setProperty(QStringLiteral("SetSigla"), logo);
            } catch (const std::exception &e) {
                KESTRUM_UNITY_ID::barsInformation(MessageHeading(742) + MessageText(742) + QLatin1Char(' ') + global + MessageLineBreak()
                                + QString::fromUtf8(e.what()));
            }
        }
        // Icon i of the library is image i of the window, so stored image indexes agree.
        TImageList *images = LargeImageList();
        for (int i = 0; images && i < images->Count(); ++i) {
            bars->setProperty(QStringLiteral("SetImage"), images->image(i).toImage());
            bars->call(QStringLiteral("WriteImageList"));
        }
        wait.restore();
        bars->call(QStringLiteral("Execute"));
        wait.set();
        // The editor runs on this thread's event loop: keep it turning until the editor closes.
        QCoreApplication::processEvents();
        if (KESTRUM_UNITY_ID::toolbarManagerOpen()) {
            QEventLoop wait;
            QTimer poll;
            poll.setInterval(50);
            QObject::connect(&poll, &QTimer::timeout, &wait, [&wait] {
                if (!KESTRUM_UNITY_ID::toolbarManagerOpen())
                    wait.quit();
            });
            poll.start();
            wait.exec();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bars->call(QStringLiteral("FreeLib"));
        if (CurrentUserName() == userName)
            KESTRUM_UNITY_ID::barsInformation(QStringLiteral("Please restart for changes to take effect."));
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::barsInformation(QString::fromUtf8(e.what()));
    }
    if (Rights() && SystemDatabase(aliases::CentralGlobal())) {
        try {
            Rights()->LoadStates();
        } catch (const std::exception &e) {
            KESTRUM_UNITY_ID::barsInformation(QString::fromUtf8(e.what()));
        }
    }
    bars.reset();
}
