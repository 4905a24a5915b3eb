#pragma once

#include "AutomationObject.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class Database;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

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

// Registers the factories of both ProgIDs.
void registerComponents(const Environment &environment);

// The log-in dialog: user code, password, OK and Cancel.
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LoginDialog(const QString &product, QWidget *parent = nullptr);

    QString userCode() const;
    QString password() const;
    void setUserCode(const QString &user);
    void clearPassword();

    QLineEdit *edtUserCode = nullptr;
    QLineEdit *edtPassword = nullptr;
    QDialogButtonBox *btnBox = nullptr;

private:
    QLabel *m_lblUserCode = nullptr;
    QLabel *m_lblPassword = nullptr;
};

// "Halvric.lOGINObject": properties IniFile, Product, UserFileName (accepted as given),
// method LoadLoginForm, read-only property SessionId (0 until a log-in succeeds, and after a
// cancel).
class TLoginObject : public AutomationObject
{
public:
    explicit TLoginObject(const Environment &environment = {});

    // Shows the dialog until the user logs in or cancels; a wrong entry is explained through
    // the dialog service and the dialog comes back. Throws DbError when the database fails.
    void LoadLoginForm();
    int sessionId() const { return m_sessionId; }
    QString product() const { return m_product; }

    // Runs the dialog modally and returns its result; tests put a scripted runner here.
    using DialogRunner = std::function<int(LoginDialog &)>;
    void setDialogRunner(DialogRunner runner) { m_runner = std::move(runner); }

private:
    Environment m_env;
    DialogRunner m_runner;
    QString m_iniFile;
    QString m_product;
    QString m_userFileName;
    int m_sessionId = 0;
};

// "Halvric.FreeLoginObject": properties IniFile, Product; method FreeLogin ends the session.
class TFreeLoginObject : public AutomationObject
{
public:
    explicit TFreeLoginObject(const Environment &environment = {});
    void FreeLogin();

private:
    Environment m_env;
    QString m_iniFile;
    QString m_product;
};

} // namespace halvric
