#pragma once

#include "AutomationObject.h"
#include "HalvricPassword.h"

#include <QDialog>
#include <functional>

class QDialogButtonBox;
class QLineEdit;

// The password change's dialog and automation object "Halvric.PasswordObject".
namespace halvric {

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
