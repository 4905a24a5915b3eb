#pragma once

#include <QString>
#include <functional>
#include <memory>

// The web version check: fetches the version file from the maker's download location,
// compares its version number with the program's own and, when a newer version is published,
// downloads its installer into <beside the program>/updates/, starts it and ends the program.
//
// The download location is <server>/downloads/, the server being Global.ini [Update] Server;
// a site without one has no update server to ask. The version file,
// <beside the program>/downloads/version.ini:
//   [Kestrum]
//   filename=<full address of the installer of the newest version>
//   versionno=<its program version number>
// "Beside the program" is the machine's data folder (paths::besideProgram): an installed
// program folder is read-only.

// Shows the progress of one download (the "Downloading ..." dialog of core_forms' fDown).
class DownloadProgressView
{
public:
    virtual ~DownloadProgressView();
    // Called once before the transfer starts.
    virtual void started(const QString &address, const QString &targetFile) = 0;
    // Bytes received so far and the expected total (0 while unknown); false when the user
    // cancelled the download.
    virtual bool progress(qint64 received, qint64 total) = 0;
    // Called once when the transfer has ended, however it ended.
    virtual void finished() = 0;
};

// What the check needs of the surroundings; the program installs the widget parts
// (InstallDownloadProgressDialog in fDown), tests replace the installer start and the end.
struct WebUpdateHooks
{
    // A progress display per download; empty: downloads show no progress.
    std::function<std::unique_ptr<DownloadProgressView>()> progressView;
    // The hourglass on (true) and the default cursor back (false); empty: nothing.
    std::function<void(bool busy)> busyCursor;
    // Starts a downloaded installer; false when it could not be started. Default: makes the
    // file executable and starts it detached (QProcess::startDetached).
    std::function<bool(const QString &file)> startInstaller;
    // Ends the program after the installer has started. Default: QCoreApplication::quit().
    std::function<void()> endApplication;
};
WebUpdateHooks &webUpdateHooks();
// Puts the defaults back (no progress display, no cursor, the default start and end).
void resetWebUpdateHooks();

// Global.ini [Update] Server (trimmed); empty when no update server is set up.
QString GetUpdateServer();
// The maker's download location: the server followed by "/downloads/" (a server value that
// already ends in "/downloads" is taken as the location itself); empty without a server.
QString GetWebDownloadLocation();
// What the check says when no update server is set up: that, and where it is set, naming the
// section as Global.ini already spells it (the first section of a name is the one read).
QString NoUpdateServerText();
// Why a download failed, in words: the server's name not found, the server not answering or
// too slow, the file missing there, access refused, a failed secure connection; otherwise
// the transfer's own text. address is the address downloaded, error and responseCode the
// transfer's text and its last HTTP status or FTP reply.
QString DownloadFailureInWords(const QString &address, const QString &error, long responseCode);

// The version-check carrier (caption "Act Prod", never shown): holds the installer address
// read from the version file.
class TfrmActProd
{
public:
    QString caption() const { return QStringLiteral("Act Prod"); }
    QString installerAddress;
};

// The part of an address after its last "/" or "\"; the whole address when it holds neither.
QString FileNameOfUrl(const QString &address);

// Downloads one address into <beside the program>/downloads/ with the progress display. With
// replace, an existing file of that name is deleted first. A failed download shows the
// update server, the cause in words and the address (caption "Kestrum", critical icon); a
// cancelled one shows nothing. True when the file was fetched in this call.
bool DownloadFile(const QString &address, bool replace);

// Reads <beside the program>/downloads/version.ini: stores [Kestrum] filename in the form and
// returns whether [Kestrum] versionno is above ProgramVersionNumber. Without the file:
// shows "Unable able to download latest version from the web" (empty caption, information
// icon) and returns false.
bool IsNewerVersionAvailable(TfrmActProd &form);

// Downloads the installer into <beside the program>/updates/ (an earlier file of the same name is
// deleted first, so only a file fetched now is ever started), starts it and ends the program.
// True when the installer was started. A failed download or start shows its error.
bool DownloadAndRunInstaller(TfrmActProd &form, const QString &address);

// The whole check, used at start-up (outdated program) and by "Check for Updates". Without an
// update server it says so (NoUpdateServerText) and stops. It fetches the version file; when
// it cannot be fetched, stops after the download's error; when a newer
// version is published, runs DownloadAndRunInstaller; otherwise shows "Your product is up to
// date" (caption "Kestrum", information icon). The cursor is restored in every case.
void RunWebVersionCheck();
