/*
 * Supplies the desktop's versions of the replaceable shell functions and holds the one installed
 * set. Starting a program records its process id under its file name, and the search by title
 * later consults that record, so the two work as a pair. The record lies outside the shell object
 * and survives a reset.
 */
#include "MainShell.h"

#include "UnityId.h"
#include "WindowOrder.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QUrl>
#include <QWidget>

#include <csignal>

namespace { namespace KESTRUM_UNITY_ID {

// Programs this run started, by file: a second start of one that still runs is not needed.
QHash<QString, qint64> &mainShellStarted()
{
    static QHash<QString, qint64> started;
    return started;
}

bool running(qint64 pid)
{
    // Signal 0 delivers nothing and only tests that the process can be signalled; the check on pid
    // keeps out 0 and negative values, which address process groups.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

MainShell desktopShell()
{
    MainShell shell;
    shell.openUrl = [](const QString &url) { return QDesktopServices::openUrl(QUrl(url)); };
    shell.startProgram = [](const QString &program, const QStringList &arguments) {
        const QFileInfo file(program);
        if (!file.exists())
            return 2;
        if (!file.isExecutable())
            return 5;
        qint64 pid = 0;
        if (!QProcess::startDetached(program, arguments, QString(), &pid))
            return 31;
        mainShellStarted().insert(file.fileName().toUpper(), pid);
        return 42;
    };
    shell.showWindowByTitle = [](const QString &title) {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->windowTitle() == title) {
                window->showNormal();
                windoworder::raise(window);
                return true;
            }
        }
        // A program of ours that still runs keeps its own window; it is not started twice.
        for (auto it = mainShellStarted().cbegin(); it != mainShellStarted().cend(); ++it) {
            // The keys are upper-case file names, so the title "Viewer" matches a running
            // "VIEWER.EXE".
            if (it.key().startsWith(title.toUpper()) && running(it.value()))
                return true;
        }
        return false;
    };
    return shell;
}

} } // namespace KESTRUM_UNITY_ID

MainShell &mainShell()
{
    static MainShell shell = KESTRUM_UNITY_ID::desktopShell();
    return shell;
}

void ResetMainShell()
{
    mainShell() = KESTRUM_UNITY_ID::desktopShell();
}
