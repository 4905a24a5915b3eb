#include "Halvric.h"

#include "Automation.h"
#include "Database.h"
#include "DialogService.h"

#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <climits>

namespace halvric {

namespace {

struct HalvricSession
{
    int id = 0;
    QString user;
};

// The sessions this process holds, by product in upper case.
QHash<QString, HalvricSession> &halvricSessions()
{
    static QHash<QString, HalvricSession> sessions;
    return sessions;
}

QString halvricLockRecord(const QString &product)
{
    return QStringLiteral("App_") + product;
}

Database &halvricRequireDatabase(const Environment &env)
{
    Database *db = env.centralDatabase ? env.centralDatabase() : nullptr;
    if (!db)
        throw DbError(QStringLiteral("The user database (CentralGlobal) is not available"));
    return *db;
}

// Restores the cursor the caller had while the dialog waits for the user (the program shows
// the hourglass while the component runs).
class HalvricArrowCursor
{
public:
    HalvricArrowCursor()
        : m_active(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_active)
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~HalvricArrowCursor()
    {
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
    }
    HalvricArrowCursor(const HalvricArrowCursor &) = delete;
    HalvricArrowCursor &operator=(const HalvricArrowCursor &) = delete;

private:
    bool m_active;
};

} // namespace

QString HashPasswordWithSalt(const QString &password, const QString &salt)
{
    const QByteArray digest = QCryptographicHash::hash(salt.toUtf8() + password.toUtf8(), QCryptographicHash::Sha256);
    return salt + QLatin1Char('$') + QString::fromLatin1(digest.toHex());
}

QString HashPassword(const QString &password)
{
    QByteArray salt(16, Qt::Uninitialized);
    for (char &c : salt)
        c = char(QRandomGenerator::system()->bounded(256));
    return HashPasswordWithSalt(password, QString::fromLatin1(salt.toHex()));
}

bool VerifyPassword(const QString &stored, const QString &password)
{
    const QString value = stored.trimmed();
    const int sep = value.indexOf(QLatin1Char('$'));
    if (sep <= 0 || sep == value.size() - 1)
        return false;
    const QByteArray expected = value.toLatin1();
    const QByteArray actual = HashPasswordWithSalt(password, value.left(sep)).toLatin1();
    if (expected.size() != actual.size())
        return false;
    // Compares every byte, so the time taken does not tell how much of a guess was right.
    unsigned char diff = 0;
    for (int i = 0; i < expected.size(); ++i)
        diff |= static_cast<unsigned char>(expected.at(i) ^ actual.at(i));
    return diff == 0;
}

LoginCheck CheckUser(Database &central, const QString &product, const QString &user, const QString &password,
                     QString *userCode)
{
    const ResultSet rows = central.select(
        QStringLiteral("select * from USERS where upper(ASystem) = upper(:product) and upper(cUserCode) = upper(:user)"),
        {{QStringLiteral("product"), product}, {QStringLiteral("user"), user.trimmed()}});
    if (rows.isEmpty() || user.trimmed().isEmpty())
        return LoginCheck::UnknownUser;
    if (rows.value(0, QStringLiteral("LALLOWLOGIN")).toString().trimmed().compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return LoginCheck::LoginNotAllowed;
    // A database made before the column existed has no hash for anyone.
    const QString stored = rows.columnIndex(QStringLiteral("APASSHASH")) >= 0
                               ? rows.value(0, QStringLiteral("APASSHASH")).toString().trimmed()
                               : QString();
    if (stored.isEmpty())
        return LoginCheck::NoPassword;
    if (!VerifyPassword(stored, password))
        return LoginCheck::WrongPassword;
    if (userCode)
        *userCode = rows.value(0, QStringLiteral("cUserCode")).toString().trimmed();
    return LoginCheck::Accepted;
}

QString LoginCheckText(LoginCheck check, const QString &user)
{
    switch (check) {
    case LoginCheck::Accepted:
        return {};
    case LoginCheck::UnknownUser:
    case LoginCheck::WrongPassword:
        // The same text for both, so that the box does not tell which user codes exist.
        return QStringLiteral("The user code or the password is not correct. Please try again.");
    case LoginCheck::NoPassword:
        return QStringLiteral("No password has been set for user %1.\nAn administrator can set one with the command:\n"
                              "Kestrum --set-password %1")
            .arg(user.trimmed());
    case LoginCheck::LoginNotAllowed:
        return QStringLiteral("User %1 is not allowed to log in.").arg(user.trimmed());
    }
    return {};
}

int StartSession(Database &central, const QString &product, const QString &userCode)
{
    const int id = QRandomGenerator::global()->bounded(1, INT_MAX);
    const QString record = halvricLockRecord(product);
    TransactionGuard guard(central);
    // A newer log-in of the same user takes the lock over: the older session sees it gone.
    central.execute(QStringLiteral("delete from TLock where (ALockUser = :user) and (ALockRecord = :record)"),
                    {{QStringLiteral("user"), userCode}, {QStringLiteral("record"), record}});
    central.execute(QStringLiteral("insert into TLock (ALockID, ALockRecord, ALockUser) values (:id, :record, :user)"),
                    {{QStringLiteral("id"), QString::number(id)},
                     {QStringLiteral("record"), record},
                     {QStringLiteral("user"), userCode}});
    central.execute(QStringLiteral("update USERS set LLOGGEDIN = 'TRUE' where upper(ASystem) = upper(:product) and cUserCode = :user"),
                    {{QStringLiteral("product"), product}, {QStringLiteral("user"), userCode}});
    guard.commit();
    halvricSessions().insert(product.toUpper(), {id, userCode});
    return id;
}

void EndSession(Database &central, const QString &product)
{
    const auto it = halvricSessions().constFind(product.toUpper());
    if (it == halvricSessions().constEnd())
        return;
    const QString user = it->user;
    halvricSessions().remove(product.toUpper());
    central.execute(QStringLiteral("update USERS set LLOGGEDIN = 'FALSE' where upper(ASystem) = upper(:product) and cUserCode = :user"),
                    {{QStringLiteral("product"), product}, {QStringLiteral("user"), user}});
}

int CurrentSessionId(const QString &product)
{
    return halvricSessions().value(product.toUpper()).id;
}

QString CurrentSessionUser(const QString &product)
{
    return halvricSessions().value(product.toUpper()).user;
}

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
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    edtUserCode = new QLineEdit(this);
    edtUserCode->setObjectName(QStringLiteral("edtUserCode"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    m_lblUserCode = new QLabel(QStringLiteral("&User code:"), this);
    m_lblUserCode->setBuddy(edtUserCode);
    m_lblPassword = new QLabel(QStringLiteral("&Password:"), this);
    m_lblPassword->setBuddy(edtPassword);

    btnBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnBox->setObjectName(QStringLiteral("btnBox"));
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

QString LoginDialog::userCode() const
{
    return edtUserCode->text().trimmed();
}

QString LoginDialog::password() const
{
    return edtPassword->text();
}

void LoginDialog::setUserCode(const QString &user)
{
    edtUserCode->setText(user);
    (user.isEmpty() ? edtUserCode : edtPassword)->setFocus();
}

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
    m_sessionId = 0;
    Database &central = halvricRequireDatabase(m_env);
    HalvricArrowCursor cursor;
    LoginDialog dialog(m_product);
    dialog.setUserCode(m_env.rememberedUser ? m_env.rememberedUser().trimmed() : QString());
    while (m_runner(dialog) == QDialog::Accepted) {
        const QString user = dialog.userCode();
        if (user.isEmpty()) {
            dialogs::showWarning(QStringLiteral("Please enter your user code."), dialog.windowTitle());
            continue;
        }
        QString userCode;
        const LoginCheck check = CheckUser(central, m_product, user, dialog.password(), &userCode);
        if (check != LoginCheck::Accepted) {
            dialogs::showWarning(LoginCheckText(check, user), dialog.windowTitle());
            dialog.clearPassword();
            continue;
        }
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
    if (CurrentSessionId(m_product) == 0)
        return; // no session of this process: nothing to end
    EndSession(halvricRequireDatabase(m_env), m_product);
}

} // namespace halvric
