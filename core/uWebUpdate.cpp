/*
 * Checks the update server for a newer version, and fetches and starts its installer.
 * RunWebVersionCheck downloads version.ini, IsNewerVersionAvailable compares its number with the
 * program's and puts the installer's address into the form, and DownloadAndRunInstaller fetches
 * that file, starts it and ends the program. Both downloads go through downloadInto(), which
 * handles the earlier copy, the progress view and the error message. The busy cursor, the progress
 * view, the installer's start and the program's end are reached through the shared
 * webUpdateHooks(), so they can be replaced.
 */
#include "uWebUpdate.h"

#include "UnityId.h"
#include "uBusyScope.h"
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
#include <QUrl>
#include <algorithm>

namespace { namespace KESTRUM_UNITY_ID {

bool defaultStartInstaller(const QString &file)
{
    // A downloaded file carries no execute permission.
    QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    // Started detached, so the installer goes on running after this program ends.
    return QProcess::startDetached(file, {}, QFileInfo(file).absolutePath());
}

void defaultEndApplication()
{
    if (QCoreApplication::instance())
        QCoreApplication::quit();
}

// busyCursor and progressView are left as WebUpdateHooks sets them, so a reset also drops any that
// were installed.
WebUpdateHooks defaultHooks()
{
    WebUpdateHooks hooks;
    hooks.startInstaller = defaultStartInstaller;
    hooks.endApplication = defaultEndApplication;
    return hooks;
}

// A folder beside the program ("downloads", "updates"), in the machine's data folder.
QString programSubFolder(const QString &name)
{
    return paths::withTrailingSeparator(paths::besideProgram(name));
}

void showDownloadError(const QString &address, const QString &cause)
{
    // An address without a host, such as a bare file name, gives an empty text here; the
    // configured server is then named instead.
    const QString host = QUrl(address).host();
    const QString server = host.isEmpty() ? GetUpdateServer() : host;
    dialogs::showError(QStringLiteral("Kestrum could not download from the update server %1: %2\n\nAddress: %3")
                           .arg(server, cause, address));
}

// Deletes an earlier file of the target's name; false (with the error shown) when it stays.
bool removeEarlier(const QString &address, const QString &file)
{
    // Nothing to delete counts as success.
    if (!QFileInfo(file).isFile())
        return true;
    QFile earlier(file);
    if (earlier.remove())
        return true;
    showDownloadError(address, QStringLiteral("the earlier copy %1 could not be deleted (%2).").arg(file, earlier.errorString()));
    return false;
}

// The body of a download: into folder, with the progress display. True when fetched.
bool downloadInto(const QString &address, const QString &folder, bool replace)
{
    BusyScope busy(webUpdateHooks().busyCursor);
    const QString file = folder + FileNameOfUrl(address);
    // The earlier copy goes before the transfer, so after a failed download no old file can pass
    // for the new one.
    if (replace && !removeEarlier(address, file))
        return false;
    // Lets waiting events, such as repainting, through before the download takes over.
    QCoreApplication::processEvents();
    QDir().mkpath(folder);

    std::unique_ptr<DownloadProgressView> view;
    // The view is optional, and the factory may also return none; the download then runs without a
    // display.
    if (webUpdateHooks().progressView)
        view = webUpdateHooks().progressView();
    if (view)
        view->started(address, file);
    net::DownloadOptions options;
    options.userAgent = QStringLiteral("WebCopy");
    options.passiveFtp = false;
    // The callback's result decides whether the transfer goes on: the view can return false to
    // cancel, and without a view it is always true.
    const net::DownloadResult result = net::downloadToFile(address, file, [&view](qint64 received, qint64 total) {
        return view ? view->progress(received, total) : true;
    }, options);
    // Called after success, failure and cancelling alike, so the view can rely on it as the end of
    // started().
    if (view)
        view->finished();
    // The view is destroyed and the events handled before an error box can open, so the two do not
    // overlap.
    view.reset();
    QCoreApplication::processEvents();

    // A cancelled download shows no error, since the user asked for it, but the result is still
    // false.
    if (!result.ok && !result.cancelled)
        showDownloadError(address, DownloadFailureInWords(address, result.error, result.responseCode));
    return result.ok;
}

} } // namespace KESTRUM_UNITY_ID

DownloadProgressView::~DownloadProgressView() = default;

WebUpdateHooks &webUpdateHooks()
{
    static WebUpdateHooks hooks = KESTRUM_UNITY_ID::defaultHooks();
    return hooks;
}

void resetWebUpdateHooks()
{
    webUpdateHooks() = KESTRUM_UNITY_ID::defaultHooks();
}

QString GetUpdateServer()
{
    // Trimmed, so an entry of nothing but spaces counts as no server.
    return IniFile(GlobalIniFileName()).readString(QStringLiteral("Update"), QStringLiteral("Server")).trimmed();
}

QString NoUpdateServerText()
{
    // The section as the file spells it: the first start writes its own steps there, and a
    // second section of the same name added below it would not be read.
    const IniFile ini(GlobalIniFileName());
    QString section = QStringLiteral("Update");
    for (const QString &name : ini.readSections()) {
        if (name.compare(section, Qt::CaseInsensitive) == 0)
            section = name;
    }
    // The wording depends on the file: with a section spelled "UPDATE" the user is told to add the
    // key to [UPDATE], without one to add [Update] as a new section.
    const QString where = ini.sectionExists(section)
                              ? QStringLiteral("Add the key Server to the section [%1] that the file already holds (a second "
                                               "section of that name would not be read), for example:\n[%1]\n")
                                    .arg(section)
                              : QStringLiteral("Add the section [%1] with the key Server, for example:\n[%1]\n").arg(section);
    return QStringLiteral("No update server is set up, so Kestrum cannot check for updates.\n\n"
                          "The address of the update server is set in the file\n%1\n%2"
                          "Server=https://updates.example.com")
        .arg(GlobalIniFileName(), where);
}

// The tests run from the specific to the general and the first match wins, so their order matters.
// "SSL connection timeout" contains both "timeout" and "ssl" and is reported as a slow server,
// because the timeout test comes before the one for secure connections.
QString DownloadFailureInWords(const QString &address, const QString &error, long responseCode)
{
    const QUrl url(address);
    const QString host = url.host().isEmpty() ? address : url.host();
    // Taken from the path alone, so a query behind the file name does not show up in the message.
    const QString file = FileNameOfUrl(url.path());
    const bool ftp = url.scheme().startsWith(QLatin1String("ftp"), Qt::CaseInsensitive);
    const auto says = [&error](std::initializer_list<const char *> parts) {
        for (const char *part : parts) {
            if (error.contains(QLatin1String(part), Qt::CaseInsensitive))
                return true;
        }
        return false;
    };
    if (says({"resolve host", "resolve proxy"}))
        return QStringLiteral("the name %1 could not be found. Check the address of the update server and this "
                              "computer's network connection.")
            .arg(host);
    if (says({"timed out", "timeout"}))
        return QStringLiteral("the server %1 took too long to answer.").arg(host);
    if (says({"failed to connect", "couldn't connect", "connection refused"}))
        return QStringLiteral("the server %1 did not answer. It may be down, or a firewall may block the connection.").arg(host);
    if (says({"ssl", "certificate", "tls"}))
        return QStringLiteral("no secure connection to %1 could be made (%2).").arg(host, error);
    // HTTP and FTP number their replies differently, so each code counts only for its own scheme.
    // A 550 means a missing file over FTP, while over HTTP it falls through to the server errors
    // from 500 up.
    if ((!ftp && (responseCode == 404 || responseCode == 410)) || (ftp && responseCode == 550)
        || says({"not found", "does not exist", "No such file"}))
        return QStringLiteral("the server has no file %1 at this address.").arg(file.isEmpty() ? address : file);
    if ((!ftp && (responseCode == 401 || responseCode == 403)) || (ftp && responseCode == 530) || says({"denied", "login"}))
        return QStringLiteral("the server refused access to the file %1.").arg(file.isEmpty() ? address : file);
    if (!ftp && responseCode >= 500)
        return QStringLiteral("the server reported an error of its own (status %1).").arg(responseCode);
    // No test matched: the library's own text is better than none.
    return error.isEmpty() ? QStringLiteral("the transfer failed.") : error;
}

QString GetWebDownloadLocation()
{
    QString location = GetUpdateServer();
    if (location.isEmpty())
        return {};
    while (location.endsWith(QLatin1Char('/')))
        location.chop(1);
    if (!location.endsWith(QLatin1String("/downloads"), Qt::CaseInsensitive))
        location += QStringLiteral("/downloads");
    return location + QLatin1Char('/');
}

QString FileNameOfUrl(const QString &address)
{
    // The later of the two separators counts. lastIndexOf gives -1 when there is none, so a plain
    // "version.ini" comes back whole, and an address ending in a slash gives an empty name.
    const qsizetype slash = std::max(address.lastIndexOf(QLatin1Char('/')), address.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? address : address.mid(slash + 1);
}

bool DownloadFile(const QString &address, bool replace)
{
    return KESTRUM_UNITY_ID::downloadInto(address, KESTRUM_UNITY_ID::programSubFolder(QStringLiteral("downloads")), replace);
}

bool IsNewerVersionAvailable(TfrmActProd &form)
{
    // Reads the local copy only, so DownloadFile must have fetched version.ini before.
    const QString file = KESTRUM_UNITY_ID::programSubFolder(QStringLiteral("downloads")) + QStringLiteral("version.ini");
    if (!QFileInfo(file).isFile()) {
        dialogs::showInformation(QStringLiteral("Unable able to download latest version from the web"), QString());
        return false;
    }
    const IniFile ini(file);
    // The address is filled in whether or not the version is newer; the caller uses it only on
    // true.
    form.installerAddress = ini.readString(QStringLiteral("Kestrum"), QStringLiteral("filename"));
    // Strictly greater, so an equal number counts as up to date. A missing versionno reads as 0.
    return ini.readInteger(QStringLiteral("Kestrum"), QStringLiteral("versionno"), 0) > ProgramVersionNumber;
}

bool DownloadAndRunInstaller(TfrmActProd &, const QString &address)
{
    BusyScope busy(webUpdateHooks().busyCursor);
    const QString folder = KESTRUM_UNITY_ID::programSubFolder(QStringLiteral("updates"));
    QDir().mkpath(folder);
    // Only an installer fetched now may start: an earlier one of the same name goes first.
    if (!KESTRUM_UNITY_ID::downloadInto(address, folder, true))
        return false;
    // Built just as downloadInto() builds its target; the two must stay alike, or the file fetched
    // is not the one started.
    const QString local = folder + FileNameOfUrl(address);
    if (!QFileInfo(local).isFile())
        return false;
    // A missing hook is treated like a failed start.
    if (!webUpdateHooks().startInstaller || !webUpdateHooks().startInstaller(local)) {
        dialogs::showError(QStringLiteral("Cannot start %1").arg(local));
        return false;
    }
    // Reached only once the installer has started, so after a failed start the program stays open.
    if (webUpdateHooks().endApplication)
        webUpdateHooks().endApplication();
    return true;
}

void RunWebVersionCheck()
{
    // Asked first, because without a server GetWebDownloadLocation() is empty and the address
    // would be a bare "version.ini".
    if (GetUpdateServer().isEmpty()) {
        dialogs::showInformation(NoUpdateServerText());
        return;
    }
    BusyScope busy(webUpdateHooks().busyCursor);
    TfrmActProd form;
    if (!DownloadFile(GetWebDownloadLocation() + QStringLiteral("version.ini"), true))
        return; // the download's error has been shown; nothing is known about newer versions
    if (IsNewerVersionAvailable(form))
        DownloadAndRunInstaller(form, form.installerAddress);
    else
        dialogs::showInformation(QStringLiteral("Your product is up to date"));
}
