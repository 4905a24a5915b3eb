#pragma once

#include <QString>

class Database;

// The least user administration an administrator needs on a site without the outside
// user-administration component: the product's users of table USERS (central database) are
// listed (users::ProductUsers), added, removed and made administrators or ordinary users.
// Every change is refused, with a sentence saying why, when it would leave the product
// without an administrator or when the user code is empty, taken or unknown. Each function
// returns that sentence, empty when the change was made. Raises DbError.
namespace useradmin {

// The fixed user code of the screen designer: the designer opens only for this user.
inline constexpr const char *DesignerUser = "QOR";
// The longest name and security code that table USERS keeps.
inline constexpr int NameLength = 50;
inline constexpr int SecurityCodeLength = 20;

// What the administrator may give a new user besides the code: the names the user lists show,
// and the security code whose rights the user has (the rights of users with the same code).
struct UserDetails
{
    QString forename;
    QString surname;
    QString securityCode;
};

// A new user of the product who may log in; an administrator when asked. The code is kept
// as typed (trimmed); another user of the same code in any letter case refuses it.
QString AddUser(Database &central, const QString &userCode, bool administrator);
// The same, with the user's names and security code (trimmed; an empty one is left empty). A
// name or code longer than its column refuses the user.
QString AddUser(Database &central, const QString &userCode, bool administrator, const UserDetails &details);
// Removes the product's user (any letter case), never the last administrator nor the user
// `currentUser` who asks (an administrator does not lock themselves out).
QString RemoveUser(Database &central, const QString &userCode, const QString &currentUser);
// Grants or takes back administration; never from the last administrator.
QString SetAdministrator(Database &central, const QString &userCode, bool administrator);

} // namespace useradmin
