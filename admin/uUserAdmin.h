#pragma once

#include <QString>

class Database;
class TLogFile;

// The least user administration an administrator needs on a site without the outside
// user-administration component: the product's users of table USERS (central database) are
// listed (users::ProductUsers), added, removed and made administrators or ordinary users.
// Every change is refused, with a sentence saying why, when it would leave the product
// without an administrator or when the user code is empty, taken or unknown. Each function
// returns that sentence, empty when the change was made. Raises DbError.
//
// The overloads without a change log write the change alone, with no audit line. Given the
// program's change log (User Maintenance gives it), a change writes its audit line (the user who made it, the
// user changed and what changed: "RI", "RM" or "RD" of table USERS by "frmUserAdmin") in the
// same transaction as the change, as every other save does. A password's line says that it
// was set, never the password or its hash.
namespace useradmin {

// The fixed user code of the screen designer: the designer opens only for this user.
inline constexpr const char *DesignerUser = "QOR";
// The screen named in the audit lines of User Maintenance's changes.
inline constexpr const char *UserMaintenanceOwner = "frmUserAdmin";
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
QString AddUser(Database &central, TLogFile *log, const QString &userCode, bool administrator, const UserDetails &details);
// Removes the product's user (any letter case), never the last administrator nor the user
// `currentUser` who asks (an administrator does not lock themselves out).
QString RemoveUser(Database &central, const QString &userCode, const QString &currentUser);
QString RemoveUser(Database &central, TLogFile *log, const QString &userCode, const QString &currentUser);
// Grants or takes back administration; never from the last administrator.
QString SetAdministrator(Database &central, const QString &userCode, bool administrator);
QString SetAdministrator(Database &central, TLogFile *log, const QString &userCode, bool administrator);

// Sets the log-in password of a user of the product on behalf of `operatorName`, by the
// rules of "Kestrum --set-password": only an administrator sets it, only for an existing
// user, typed twice alike and at least MinimumPasswordLength characters long.
QString SetPassword(Database &central, TLogFile *log, const QString &operatorName, const QString &userCode, const QString &password,
                    const QString &repeated);
// The same for another screen or command: its audit line names `owner` and `operatorName`.
QString SetPassword(Database &central, TLogFile *log, const QString &operatorName, const QString &userCode, const QString &password,
                    const QString &repeated, const QString &owner);
// Whether the product's user (any letter case) has a log-in password.
bool HasPassword(Database &central, const QString &userCode);
// The shortest password SetPassword accepts.
int MinimumPasswordLength();

} // namespace useradmin
