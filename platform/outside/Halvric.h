#pragma once

#include <QString>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

class Database;

// The log-in component: "Halvric.lOGINObject" shows a log-in dialog, checks the user code and
// password against table USERS of the central database (one row per product and user code,
// the password kept as an Argon2id hash in column APASSHASH) and, on success, writes the
// user's application lock row "App_<product>" in TLock of the same database with the new
// session id. "Halvric.FreeLoginObject" ends the session of this process.
//
// The component knows nothing of the program's settings: the program registers the
// factories with what they need (registerComponents), namely the central database and what
// to do with the name of the user who logged in.
namespace halvric {

inline constexpr const char *LoginProgId = "Halvric.lOGINObject";
inline constexpr const char *FreeLoginProgId = "Halvric.FreeLoginObject";

// A stored password is libsodium's Argon2id string ("$argon2id$v=19$m=...,t=...,p=...$salt$hash",
// salt and parameters included). Older versions stored "<salt>$<hash>", SHA-256 over the salt
// text followed by the password (UTF-8) in lower-case hex: such hashes still verify, and the
// log-in replaces them with an Argon2id hash (CheckUser).
QString HashPassword(const QString &password);
// Whether the password matches a stored hash of either form; false for an empty or malformed value.
bool VerifyPassword(const QString &stored, const QString &password);
// Whether a stored hash should be made again: an older SHA-256 hash, or an Argon2id hash made
// with another cost than the current one.
bool PasswordNeedsRehash(const QString &stored);
// The older form, "<salt>$<hash>"; kept to read what older versions stored.
QString LegacyPasswordHash(const QString &password, const QString &salt);

// The cost of new hashes: libsodium's interactive limits (about 64 MiB and a fraction of a
// second), enough for a log-in that happens once per start.
struct PasswordHashCost
{
    unsigned long long opsLimit;
    size_t memLimit;
};
PasswordHashCost CurrentPasswordHashCost();
// The cheapest cost Argon2id allows, for tests that make many hashes.
PasswordHashCost MinimumPasswordHashCost();

// Sets the cost of new hashes for its own lifetime (tests), then restores the previous one.
class ScopedPasswordHashCost
{
public:
    explicit ScopedPasswordHashCost(PasswordHashCost cost);
    ~ScopedPasswordHashCost();
    ScopedPasswordHashCost(const ScopedPasswordHashCost &) = delete;
    ScopedPasswordHashCost &operator=(const ScopedPasswordHashCost &) = delete;

private:
    PasswordHashCost m_previous;
};

enum class LoginCheck {
    Accepted,
    UnknownUser,     // no USERS row of the product with that user code
    WrongPassword,
    NoPassword,      // the row has no password hash yet
    LoginNotAllowed, // LALLOWLOGIN is false
};

// Checks a user code (ignoring case) and password for a product (ignoring case) against USERS;
// on Accepted, userCode receives the code as stored, and a hash that needs making again
// (PasswordNeedsRehash) is replaced by a new one, unless another user changed it meanwhile.
// Throws DbError.
LoginCheck CheckUser(Database &central, const QString &product, const QString &user, const QString &password,
                     QString *userCode = nullptr);
// The text shown to the user for a refused log-in.
QString LoginCheckText(LoginCheck check, const QString &user);

// Refused log-ins slow the next attempt for the same user code (ignoring case) down: after n
// refusals in a row the next check waits until LoginDelay(n) has passed since the last one
// (1 s, 2 s, 4 s ... up to 30 s); an accepted log-in starts the count again. The counts are
// the process's, kept for every code typed, so that the waits do not tell which codes exist.
std::chrono::milliseconds LoginDelay(int failures);
// Waits what the user code's refusals ask for before its next check.
void WaitBeforeLoginCheck(const QString &user);
// Counts a refusal (Accepted clears the count).
void RecordLoginCheck(const QString &user, LoginCheck check);
int LoginFailures(const QString &user);

// How the waits read the time and wait; tests install their own for the object's lifetime,
// with no refusals counted at either end.
struct LoginTiming
{
    std::function<std::chrono::milliseconds()> now;             // a steady clock
    std::function<void(std::chrono::milliseconds)> sleep;
};
class ScopedLoginTiming
{
public:
    explicit ScopedLoginTiming(LoginTiming timing);
    ~ScopedLoginTiming();
    ScopedLoginTiming(const ScopedLoginTiming &) = delete;
    ScopedLoginTiming &operator=(const ScopedLoginTiming &) = delete;

private:
    LoginTiming m_previous;
};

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
