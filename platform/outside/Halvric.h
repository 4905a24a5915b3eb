#pragma once

#include <QString>
#include <functional>
#include <memory>

class Database;

// The log-in component: "Halvric.lOGINObject" shows a log-in dialog, checks the user code and
// password against table USERS of the central database (one row per product and user code,
// the password kept as a salted SHA-256 hash in column APASSHASH) and, on success, writes the
// user's application lock row "App_<product>" in TLock of the same database with the new
// session id. "Halvric.FreeLoginObject" ends the session of this process.
//
// The component knows nothing of the program's settings: the program registers the
// factories with what they need (registerComponents), namely the central database and what
// to do with the name of the user who logged in.
namespace halvric {

inline constexpr const char *LoginProgId = "Halvric.lOGINObject";
inline constexpr const char *FreeLoginProgId = "Halvric.FreeLoginObject";

// A stored password: "<salt>$<hash>", the salt 16 random bytes and the hash SHA-256 over the
// salt text followed by the password (UTF-8), both in lower-case hex.
QString HashPassword(const QString &password);
QString HashPasswordWithSalt(const QString &password, const QString &salt);
// Whether the password matches a stored "<salt>$<hash>"; false for an empty or malformed value.
bool VerifyPassword(const QString &stored, const QString &password);

enum class LoginCheck {
    Accepted,
    UnknownUser,     // no USERS row of the product with that user code
    WrongPassword,
    NoPassword,      // the row has no password hash yet
    LoginNotAllowed, // LALLOWLOGIN is false
};

// Checks a user code (ignoring case) and password for a product (ignoring case) against USERS;
// on Accepted, userCode receives the code as stored. Throws DbError.
LoginCheck CheckUser(Database &central, const QString &product, const QString &user, const QString &password,
                     QString *userCode = nullptr);
// The text shown to the user for a refused log-in.
QString LoginCheckText(LoginCheck check, const QString &user);

// Starts a session for a checked user in one transaction: replaces the user's application
// lock row "App_<product>" (ALockID = the session id, ALockRecord, ALockUser = the user code)
// and marks the user logged in (LLOGGEDIN). Returns the session id, a positive number.
int StartSession(Database &central, const QString &product, const QString &userCode);
// Ends the session this process started for the product, if any: the user is marked logged
// out. The application lock row stays; the program removes it itself.
void EndSession(Database &central, const QString &product);
// The session this process holds for the product (0 when none) and its user code.
int CurrentSessionId(const QString &product);
QString CurrentSessionUser(const QString &product);

// What the program gives the components.
struct Environment
{
    // The central database (USERS, TLock); the component does not own it. A null pointer or
    // a DbError means it cannot be reached.
    std::function<Database *()> centralDatabase;
    // The user code to offer in the dialog (the last one that logged in on this machine).
    std::function<QString()> rememberedUser;
    // Called with the user code (as stored) after a successful log-in.
    std::function<void(const QString &)> userLoggedIn;
};

// The central database of the environment; throws DbError when it cannot be reached.
Database &RequireCentralDatabase(const Environment &environment);

} // namespace halvric
