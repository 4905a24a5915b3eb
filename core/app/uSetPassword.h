#pragma once

#include "HalvricPassword.h"

#include <QString>
#include <QStringList>
#include <functional>

// "Kestrum --set-password <user>": sets an existing user's log-in password, asked twice, when
// the log-in name running the command is an administrator of the product (uUserPassword.h).
// A new machine gets its site first, as any start does. The change writes the audit line User
// Maintenance writes (useradmin::SetPassword), naming the command and the log-in name.

// The shortest password the command sets, as for the password change dialog.
inline constexpr int kMinimumPasswordLength = halvric::MinimumPasswordLength;

// The command as its audit line names it (where a screen's line names the screen).
inline constexpr const char *SetPasswordOwner = "Kestrum --set-password";

struct SetPasswordConsole
{
    // Reads one line without showing it, after showing the prompt.
    std::function<QString(const QString &prompt)> readSecret;
    // Shows one line of the outcome.
    std::function<void(const QString &line)> print;
};

// `arguments` are the program's ("Kestrum", "--set-password", "<user>"). Returns the exit code:
// 0 when the password was set, 1 when it was refused (also one shorter than
// kMinimumPasswordLength) or failed (said through `print`), 2 for
// a wrong command line.
int RunSetPassword(const QStringList &arguments, const QString &loginName, const SetPasswordConsole &console);
