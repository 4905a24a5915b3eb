#pragma once

#include <QString>
#include <stdexcept>

class Database;

// Log-in passwords set from the command line ("Kestrum --set-password <user>"). Only an
// administrator of the product may set them, and only for a user the product already has:
// the person running the command is known by the log-in name of the process, which must be
// the user code of an administrator (USERS.lAdministrator) of the product.

// A refused change; what() is the text for the person who asked.
class PasswordChangeRefused : public std::runtime_error
{
public:
    explicit PasswordChangeRefused(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Why `operatorName` may not set the password of `user` (both matched ignoring case), or an
// empty text when it may. Raises DbError.
QString PasswordChangeRefusal(Database &central, const QString &operatorName, const QString &user,
                              const QString &product = QStringLiteral("Kestrum"));

// Sets the log-in password of an existing user of a product as an Argon2id hash in
// USERS.APASSHASH of the central database, on behalf of `operatorName`; adds the column when
// the table lacks it. An empty user code or password is refused (std::invalid_argument), a
// change PasswordChangeRefusal does not allow raises PasswordChangeRefused and changes
// nothing; database errors raise DbError.
void SetUserPassword(Database &central, const QString &operatorName, const QString &user, const QString &password,
                     const QString &product = QStringLiteral("Kestrum"));
