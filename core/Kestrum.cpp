// Program entry of the main program.
//
//   Kestrum                        starts the program (a new machine gets a site first)
//   Kestrum -Embedding             automation start: no splash, main window hidden
//   Kestrum --check-start          the whole start (a new machine gets a site), then the end
//                                  once the main window has completed it (exit code 0)
//   Kestrum --set-password <user>  an administrator sets a user's log-in password (read twice)
//   Kestrum --setup-server-site <host>:<folder> [--site <shared folder>] (--server-admin <user> | --shared-login)
//   Kestrum --join-server-site <shared folder>
//   Kestrum --move-site-to-server <host>:<folder> --site <shared folder>
//                                  a site on a shared Firebird server (uServerSite.h)
#include "Aliases.h"
#include "CoreSchema.h"
#include "Database.h"
#include "GuardedApplication.h"
#include "QtDialogService.h"
#include "Schema.h"
#include "UnityId.h"
#include "uConnect.h"
#include "uFirstStart.h"
#include "uProgramComponents.h"
#include "uServerSite.h"
#include "uSetPassword.h"
#include "uStartup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace { namespace KESTRUM_UNITY_ID {

// Reads one line from the input without showing it when the input is a terminal.
QString readSecretLine(const QString &prompt)
{
    QTextStream err(stderr);
    err << prompt << Qt::flush;
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        err << Qt::endl;
    }
    return QString::fromLocal8Bit(line.c_str());
}

int runSetPassword(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const SetPasswordConsole console{readSecretLine, [&err](const QString &line) { err << line << Qt::endl; }};
    return RunSetPassword(QCoreApplication::arguments(), GetWindowsUserName(), console);
}

int runServerSiteCommand(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    return RunServerSiteCommand(
        QCoreApplication::arguments(), [&out](const QString &line) { out << line << Qt::endl; },
        [&err](const QString &line) { err << line << Qt::endl; }, readSecretLine);
}

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    // With TZ unset every local date-time asks the C library to re-read the zone file;
    // naming it once makes reading dates from the databases several times faster.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    // A server site's connections log in as the site's own database user.
    InstallSiteServerLogin();
    if (argc > 1 && qstrcmp(argv[1], "--set-password") == 0)
        return KESTRUM_UNITY_ID::runSetPassword(argc, argv);
    if (argc > 1 && IsServerSiteCommand({QString(), QString::fromLocal8Bit(argv[1])}))
        return KESTRUM_UNITY_ID::runServerSiteCommand(argc, argv);

    // An error a command, timer or event handler lets escape is shown in the error box and
    // the program goes on; only the start itself ends with "cannot start" (RunStartup).
    GuardedApplication app(argc, argv);
    ConfigureKestrumApplication();
    DialogService::install(std::make_unique<QtDialogService>());
    InstallProgramComponents();
    return RunStartup(QCoreApplication::arguments());
}
