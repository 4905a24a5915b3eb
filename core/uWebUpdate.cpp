#include "uWebUpdate.h"

#include "uSettings.h"
#include "uSysUpgrade.h"

#include <Download.h>
#include <DialogService.h>
#include <IniFile.h>
#include <Paths.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>

namespace {

bool webupdDefaultStartInstaller(const QString &file)
{
    // A downloaded file carries no execute permission.
    QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return QProcess::startDetached(file, {}, QFileInfo(file).absolutePath());
}

void webupdDefaultEndApplication()
{
    if (QCoreApplication::instance())
        QCoreApplication::quit();
}

WebUpdateHooks webupdDefaultHooks()
{
    WebUpdateHooks hooks;
    hooks.startInstaller = webupdDefaultStartInstaller;
    hooks.endApplication = webupdDefaultEndApplication;
    return hooks;
}

// The hourglass for the lifetime of the object.
class WebupdBusyCursor
{
public:
    WebupdBusyCursor()
    {
        if (webUpdateHooks().busyCursor)
            webUpdateHooks().busyCursor(true);
    }
    ~WebupdBusyCursor()
    {
        if (webUpdateHooks().busyCursor)
            webUpdateHooks().busyCursor(false);
    }
    WebupdBusyCursor(const WebupdBusyCursor &) = delete;
    WebupdBusyCursor &operator=(const WebupdBusyCursor &) = delete;
};

// A folder beside the program ("downloads", "updates"), in the machine's data folder.
QString webupdProgramSubFolder(const QString &name)
{
    return paths::withTrailingSeparator(paths::besideProgram(name));
}

void webupdShowDownloadError(const QString &address, const QString &error)
{
    dialogs::showError(QStringLiteral("%1\n%2").arg(error, address));
}

// Deletes an earlier file of the target's name; false (with the error shown) when it stays.
bool webupdRemoveEarlier(const QString &address, const QString &file)
{
    if (!QFileInfo(file).isFile())
        return true;
    QFile earlier(file);
    if (earlier.remove())
        return true;
    webupdShowDownloadError(address, QStringLiteral("Cannot delete %1: %2").arg(file, earlier.errorString()));
    return false;
}

// The body of a download: into folder, with the progress display. True when fetched.
bool webupdDownloadInto(const QString &address, const QString &folder, bool replace)
{
    WebupdBusyCursor busy;
    const QString file = folder + FileNameOfUrl(address);
    if (replace && !webupdRemoveEarlier(address, file))
        return false;
    QCoreApplication::processEvents();
    QDir().mkpath(folder);

    std::unique_ptr<DownloadProgressView> view;
    if (webUpdateHooks().progressView)
        view = webUpdateHooks().progressView();
    if (view)
        view->started(address, file);
    net::DownloadOptions options;
    options.userAgent = QStringLiteral("WebCopy");
    options.passiveFtp = false;
    const net::DownloadResult result = net::downloadToFile(address, file, [&view](qint64 received, qint64 total) {
        return view ? view->progress(received, total) : true;
    }, options);
    if (view)
        view->finished();
    view.reset();
    QCoreApplication::processEvents();

    if (!result.ok && !result.cancelled)
        webupdShowDownloadError(address, result.error);
    return result.ok;
}

} // namespace

DownloadProgressView::~DownloadProgressView() = default;

WebUpdateHooks &webUpdateHooks()
{
    static WebUpdateHooks hooks = webupdDefaultHooks();
    return hooks;
}

void resetWebUpdateHooks()
{
    webUpdateHooks() = webupdDefaultHooks();
}

QString GetUpdateServer()
{
    const QString server = IniFile(GlobalIniFileName()).readString(QStringLiteral("Update"), QStringLiteral("Server"));
    return server.isEmpty() ? QString::fromLatin1(DefaultUpdateServer) : server;
}

QString GetWebDownloadLocation()
{
    QString location = GetUpdateServer();
    while (location.endsWith(QLatin1Char('/')))
        location.chop(1);
    if (!location.endsWith(QLatin1String("/downloads"), Qt::CaseInsensitive))
        location += QStringLiteral("/downloads");
    return location + QLatin1Char('/');
}

QString FileNameOfUrl(const QString &address)
{
    const qsizetype slash = std::max(address.lastIndexOf(QLatin1Char('/')), address.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? address : address.mid(slash + 1);
}

bool DownloadFile(const QString &address, bool replace)
{
    return webupdDownloadInto(address, webupdProgramSubFolder(QStringLiteral("downloads")), replace);
}

bool IsNewerVersionAvailable(TfrmActProd &form)
{
    const QString file = webupdProgramSubFolder(QStringLiteral("downloads")) + QStringLiteral("version.ini");
    if (!QFileInfo(file).isFile()) {
        dialogs::showInformation(QStringLiteral("Unable able to download latest version from the web"), QString());
        return false;
    }
    const IniFile ini(file);
    form.installerAddress = ini.readString(QStringLiteral("Kestrum"), QStringLiteral("filename"));
    return ini.readInteger(QStringLiteral("Kestrum"), QStringLiteral("versionno"), 0) > ProgramVersionNumber;
}

bool DownloadAndRunInstaller(TfrmActProd &, const QString &address)
{
    WebupdBusyCursor busy;
    const QString folder = webupdProgramSubFolder(QStringLiteral("updates"));
    QDir().mkpath(folder);
    // Only an installer fetched now may start: an earlier one of the same name goes first.
    if (!webupdDownloadInto(address, folder, true))
        return false;
    const QString local = folder + FileNameOfUrl(address);
    if (!QFileInfo(local).isFile())
        return false;
    if (!webUpdateHooks().startInstaller || !webUpdateHooks().startInstaller(local)) {
        dialogs::showError(QStringLiteral("Cannot start %1").arg(local));
        return false;
    }
    if (webUpdateHooks().endApplication)
        webUpdateHooks().endApplication();
    return true;
}

void RunWebVersionCheck()
{
    WebupdBusyCursor busy;
    TfrmActProd form;
    if (!DownloadFile(GetWebDownloadLocation() + QStringLiteral("version.ini"), true))
        return; // the download's error has been shown; nothing is known about newer versions
    if (IsNewerVersionAvailable(form))
        DownloadAndRunInstaller(form, form.installerAddress);
    else
        dialogs::showInformation(QStringLiteral("Your product is up to date"));
}
