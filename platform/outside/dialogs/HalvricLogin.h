#pragma once

#include "AutomationObject.h"
#include "Halvric.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// The log-in component's dialog and automation objects (see Halvric.h for the checks and
// sessions they use).
namespace halvric {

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
