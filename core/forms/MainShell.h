#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The shell functions the main window uses, replaceable as a whole (tests install their own):
// opening a web address in the default browser, starting a program without waiting, and
// finding and showing a program's window by its title.
struct MainShell
{
    // True when the desktop accepted the address.
    std::function<bool(const QString &url)> openUrl;
    // Starts a program with arguments, without waiting; the start's result in the manner of
    // the shell: 33 or more is success, 2 a missing file, 5 refused.
    std::function<int(const QString &program, const QStringList &arguments)> startProgram;
    // Shows the top-level window with the title normally; false when there is none.
    std::function<bool(const QString &title)> showWindowByTitle;
};

// The installed functions (the desktop's by default).
MainShell &mainShell();
// Puts the desktop's functions back.
void ResetMainShell();
