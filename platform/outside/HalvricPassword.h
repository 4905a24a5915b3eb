#pragma once

#include "Halvric.h"

#include <QDialog>

class QDialogButtonBox;
class QLineEdit;

// The password change "Halvric.PasswordObject": the user changes his own log-in password
// (the salted hash of USERS.APASSHASH that the log-in checks).
namespace halvric {

inline constexpr const char *PasswordProgId = "Halvric.PasswordObject";

enum class PasswordChange {
    Changed,
    UnknownUser,     // no USERS row of the product with that user code
    WrongPassword,   // the current password does not match the stored one
    Empty,           // the new password is empty
    Mismatch,        // the repeated password differs
};

// Changes the password of a user of a product (both ignoring case). The current password is
// checked only when one is stored. Throws DbError.
PasswordChange ChangePassword(Database &central, const QString &product, const QString &user, const QString &current,
                              const QString &password, const QString &repeated);
QString PasswordChangeText(PasswordChange result);

// The dialog: current password, new password, the new one again.
class PasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PasswordDialog(const QString &user, QWidget *parent = nullptr);
    QLineEdit *edtCurrent = nullptr;
    QLineEdit *edtNew = nullptr;
    QLineEdit *edtRepeat = nullptr;
    QDialogButtonBox *btnBox = nullptr;
};

// Properties IniFile, Product; method LoadChangePassword shows the dialog until the password
// is changed or the user cancels. The user is this process's session user, else the one the
// environment remembers.
class TPasswordObject : public AutomationObject
{
public:
    explicit TPasswordObject(const Environment &environment = {});
    void LoadChangePassword();

    using DialogRunner = std::function<int(PasswordDialog &)>;
    void setDialogRunner(DialogRunner runner) { m_runner = std::move(runner); }

private:
    Environment m_env;
    DialogRunner m_runner;
    QString m_iniFile;
    QString m_product;
};

// Registers "Halvric.PasswordObject" with the environment.
void registerPasswordComponent(const Environment &environment);

} // namespace halvric
