#pragma once

#include "Halvric.h"



// The password change "Halvric.PasswordObject": the user changes his own log-in password
// (the salted hash of USERS.APASSHASH that the log-in checks).
namespace halvric {

inline constexpr const char *PasswordProgId = "Halvric.PasswordObject";

// The shortest password a user may set, counted in characters (the same for the command line's
// "--set-password").
inline constexpr int MinimumPasswordLength = 8;

enum class PasswordChange {
    Changed,
    UnknownUser,     // no USERS row of the product with that user code
    WrongPassword,   // the current password does not match the stored one
    Empty,           // the new password is empty
    Mismatch,        // the repeated password differs
    TooShort,        // the new password has fewer than MinimumPasswordLength characters
};

// Changes the password of a user of a product (both ignoring case). The current password is
// checked only when one is stored. Throws DbError.
PasswordChange ChangePassword(Database &central, const QString &product, const QString &user, const QString &current,
                              const QString &password, const QString &repeated);
QString PasswordChangeText(PasswordChange result);

} // namespace halvric
