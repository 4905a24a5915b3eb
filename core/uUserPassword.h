#pragma once

#include <QString>

class Database;

// Sets the log-in password of a user of a product (user code matched ignoring case) as a
// salted hash in USERS.APASSHASH of the central database; adds the column when the table
// lacks it. A user without a row is added as an administrator of the product who may log in.
// An empty user code or password is refused (std::invalid_argument); database errors raise
// DbError.
void SetUserPassword(Database &central, const QString &user, const QString &password,
                     const QString &product = QStringLiteral("Kestrum"));
