#pragma once

#include <QString>

class Database;

// The maker's separate components that the program creates by ProgID (platform/outside),
// registered with what they need from the program: the central database and the settings.

// Registers every outside component the program creates: "Halvric.lOGINObject",
// "Halvric.FreeLoginObject", the file synchronisation "Vontrel.Vontrel", the spreadsheet
// "Excel.Application" (platform/office), the database browser "Quenmar.DBBrowser" and the
// stand-ins of platform/outside (OutsideStandIns.h). The log-in
// components use the CentralGlobal connection of the registry when one is registered, else a
// connection of their own made by the connection rule; a successful log-in remembers the user
// code through SaveCurrentUserName.
void RegisterOutsideComponents();

// Sets the log-in password of a user of a product (user code matched ignoring case) as a
// salted hash in USERS.APASSHASH of the central database; adds the column when the table
// lacks it. A user without a row is added as an administrator of the product who may log in.
// An empty user code or password is refused (std::invalid_argument); database errors raise
// DbError.
void SetUserPassword(Database &central, const QString &user, const QString &password,
                     const QString &product = QStringLiteral("Kestrum"));
