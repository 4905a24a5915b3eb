/*
 * Starts and ends log-in sessions for automation callers. LoadLoginForm shows one dialog in a loop
 * and puts each entry through a wait, a check and a record, until one is accepted or the dialog is
 * dismissed; acceptance starts a session and keeps its number. FreeLogin ends the session this
 * process holds for the product. Both pass Product to the session functions, so a caller must set
 * it on each object before the call, and to the same value.
 */
#include "HalvricLogin.h"

#include "Automation.h"
#include "Database.h"
#include "DialogService.h"
#include "WaitCursor.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace halvric {

// The factories hold copies of the environment, so changing the caller's object afterwards has no
// effect on the objects they make.
void registerComponents(const Environment &environment)
{
    automation::registerFactory(QString::fromLatin1(LoginProgId),
                                [environment] { return std::make_shared<TLoginObject>(environment); });
    automation::registerFactory(QString::fromLatin1(FreeLoginProgId),
                                [environment] { return std::make_shared<TFreeLoginObject>(environment); });
}

// ------------------------------------------------------------------------------ dialog

LoginDialog::LoginDialog(const QString &product, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(product.isEmpty() ? QStringLiteral("Log In") : QStringLiteral("Log In - %1").arg(product));
    // Naming the hints gives a title bar with a close button and no context help button. Closing
    // the window that way rejects the dialog, just as Cancel does.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    edtUserCode = new QLineEdit(this);
    edtUserCode->setObjectName(QStringLiteral("edtUserCode"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    // The buddy makes the label's shortcut letter move the focus to the field. addRow sets one by
    // itself only when it is given the label as a string, so it is done by hand here.
    m_lblUserCode = new QLabel(QStringLiteral("&User code:"), this);
    m_lblUserCode->setBuddy(edtUserCode);
    m_lblPassword = new QLabel(QStringLiteral("&Password:"), this);
    m_lblPassword->setBuddy(edtPassword);

    btnBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnBox->setObjectName(QStringLiteral("btnBox"));
    // OK closes the dialog without looking at the entry; the checks are up to LoadLoginForm, which
    // shows the same dialog again after a refusal.
    connect(btnBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(btnBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(m_lblUserCode, edtUserCode);
    form->addRow(m_lblPassword, edtPassword);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(btnBox);
    setMinimumWidth(320);
}

// Trimmed, so a code made only of blanks counts as empty in LoadLoginForm.
QString LoginDialog::userCode() const
{
    return edtUserCode->text().trimmed();
}

// Returned exactly as typed, since blanks may belong to a password.
QString LoginDialog::password() const
{
    return edtPassword->text();
}

// The focus goes to the first field still to be filled: the password when a user code is known,
// otherwise the user code.
void LoginDialog::setUserCode(const QString &user)
{
    edtUserCode->setText(user);
    (user.isEmpty() ? edtUserCode : edtPassword)->setFocus();
}

// The user code stays, so after a refusal only the password has to be typed again.
void LoginDialog::clearPassword()
{
    edtPassword->clear();
    edtPassword->setFocus();
}

// ------------------------------------------------------------------------------ objects

TLoginObject::TLoginObject(const Environment &environment)
    : m_env(environment)
    , m_runner([](LoginDialog &dialog) { return dialog.exec(); })
{
    members()
        .property(QStringLiteral("IniFile"), [this] { return m_iniFile; },
                  [this](const QVariant &v) { m_iniFile = automation::toString(v); })
        .property(QStringLiteral("Product"), [this] { return m_product; },
                  [this](const QVariant &v) { m_product = automation::toString(v); })
        .property(QStringLiteral("UserFileName"), [this] { return m_userFileName; },
                  [this](const QVariant &v) { m_userFileName = automation::toString(v); })
        .getter(QStringLiteral("SessionId"), [this] { return m_sessionId; })
        .method(QStringLiteral("LoadLoginForm"), [this] { LoadLoginForm(); });
}

void TLoginObject::LoadLoginForm()
{
    // Reset before anything can throw or return, so a cancelled or failed attempt does not leave
    // the number of an earlier session behind.
    m_sessionId = 0;
    // Fetched before the dialog is built, so a failure here reaches the caller before the user has
    // typed anything.
    Database &central = RequireCentralDatabase(m_env);
    // The arrow while the dialog waits for the user (the program shows the hourglass while the
    // component runs); the hourglass while an entry is checked and, after refusals, held back.
    WaitCursor cursor(Qt::ArrowCursor);
    LoginDialog dialog(m_product);
    dialog.setUserCode(m_env.rememberedUser ? m_env.rememberedUser().trimmed() : QString());
    // Any result other than Accepted ends the loop without an exception; the caller recognises a
    // cancel by SessionId being 0.
    while (m_runner(dialog) == QDialog::Accepted) {
        const QString user = dialog.userCode();
        // An empty code goes back to the dialog before the wait, the check and the record, so it
        // is not recorded as a refused log-in.
        if (user.isEmpty()) {
            dialogs::showWarning(QStringLiteral("Please enter your user code."), dialog.windowTitle());
            continue;
        }
        QString userCode;
        LoginCheck check;
        {
            // The inner block ends the hourglass before a warning box can open.
            WaitCursor wait;
            // The wait must come before the check, so that a delay due to earlier refusals is
            // served before the next password is tried.
            WaitBeforeLoginCheck(user);
            check = CheckUser(central, m_product, user, dialog.password(), &userCode);
        }
        // Accepted and refused results are both recorded, under the same typed code that
        // WaitBeforeLoginCheck was given.
        RecordLoginCheck(user, check);
        if (check != LoginCheck::Accepted) {
            dialogs::showWarning(LoginCheckText(check, user), dialog.windowTitle());
            dialog.clearPassword();
            continue;
        }
        // The session uses the code that CheckUser wrote to userCode, not the typed text. If
        // starting it throws, SessionId stays 0 and userLoggedIn is not called; otherwise the
        // callback runs with the session already in place.
        m_sessionId = StartSession(central, m_product, userCode);
        if (m_env.userLoggedIn)
            m_env.userLoggedIn(userCode);
        return;
    }
}

TFreeLoginObject::TFreeLoginObject(const Environment &environment)
    : m_env(environment)
{
    members()
        .property(QStringLiteral("IniFile"), [this] { return m_iniFile; },
                  [this](const QVariant &v) { m_iniFile = automation::toString(v); })
        .property(QStringLiteral("Product"), [this] { return m_product; },
                  [this](const QVariant &v) { m_product = automation::toString(v); })
        .method(QStringLiteral("FreeLogin"), [this] { FreeLogin(); });
}

void TFreeLoginObject::FreeLogin()
{
    // Leaving here also means that a call without a session does not need the database.
    if (CurrentSessionId(m_product) == 0)
        return; // no session of this process: nothing to end
    EndSession(RequireCentralDatabase(m_env), m_product);
}

} // namespace halvric
