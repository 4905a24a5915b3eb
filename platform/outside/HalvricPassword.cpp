#include "HalvricPassword.h"

#include "Automation.h"
#include "Database.h"
#include "DialogService.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace halvric {

PasswordChange ChangePassword(Database &central, const QString &product, const QString &user, const QString &current,
                              const QString &password, const QString &repeated)
{
    const QVariantMap key{{QStringLiteral("product"), product}, {QStringLiteral("user"), user.trimmed()}};
    const ResultSet rows = central.select(QStringLiteral("select cUserCode, APASSHASH from USERS "
                                                         "where upper(ASystem) = upper(:product) and upper(cUserCode) = upper(:user)"),
                                          key);
    if (rows.isEmpty() || user.trimmed().isEmpty())
        return PasswordChange::UnknownUser;
    const QString stored = rows.rows.first().value(1).toString().trimmed();
    if (!stored.isEmpty() && !VerifyPassword(stored, current))
        return PasswordChange::WrongPassword;
    if (password.isEmpty())
        return PasswordChange::Empty;
    if (password != repeated)
        return PasswordChange::Mismatch;
    central.execute(QStringLiteral("update USERS set APASSHASH = :hash where upper(ASystem) = upper(:product) and cUserCode = :stored"),
                    {{QStringLiteral("hash"), HashPassword(password)},
                     {QStringLiteral("product"), product},
                     {QStringLiteral("stored"), rows.rows.first().value(0).toString()}});
    return PasswordChange::Changed;
}

QString PasswordChangeText(PasswordChange result)
{
    switch (result) {
    case PasswordChange::Changed:
        return QStringLiteral("Your password has been changed.");
    case PasswordChange::UnknownUser:
        return QStringLiteral("You are not a user of this product.");
    case PasswordChange::WrongPassword:
        return QStringLiteral("The current password is not correct. Please try again.");
    case PasswordChange::Empty:
        return QStringLiteral("The new password must not be empty.");
    case PasswordChange::Mismatch:
        return QStringLiteral("The new password and its repetition differ. Please try again.");
    }
    return {};
}

PasswordDialog::PasswordDialog(const QString &user, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(QStringLiteral("Change Password - %1").arg(user));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto field = [this, form](const char *name, const QString &label) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setEchoMode(QLineEdit::Password);
        form->addRow(label, edit);
        return edit;
    };
    edtCurrent = field("edtCurrent", QStringLiteral("&Current password:"));
    edtNew = field("edtNew", QStringLiteral("&New password:"));
    edtRepeat = field("edtRepeat", QStringLiteral("&Repeat the new password:"));
    layout->addLayout(form);
    btnBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(btnBox);
    connect(btnBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(btnBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TPasswordObject::TPasswordObject(const Environment &environment)
    : m_env(environment)
{
    members()
        .property("IniFile", [this] { return m_iniFile; }, [this](const QVariant &v) { m_iniFile = automation::toString(v); })
        .property("Product", [this] { return m_product; }, [this](const QVariant &v) { m_product = automation::toString(v); })
        .method("LoadChangePassword", [this] { LoadChangePassword(); });
}

void TPasswordObject::LoadChangePassword()
{
    QString user = CurrentSessionUser(m_product);
    if (user.isEmpty() && m_env.rememberedUser)
        user = m_env.rememberedUser();
    Database *central = m_env.centralDatabase ? m_env.centralDatabase() : nullptr;
    if (!central)
        throw DbError(QStringLiteral("The user database cannot be reached."));
    PasswordDialog dialog(user);
    for (;;) {
        const int result = m_runner ? m_runner(dialog) : dialog.exec();
        if (result != QDialog::Accepted)
            return;
        const PasswordChange change =
            ChangePassword(*central, m_product, user, dialog.edtCurrent->text(), dialog.edtNew->text(), dialog.edtRepeat->text());
        if (change == PasswordChange::Changed) {
            dialogs::showInformation(PasswordChangeText(change), dialog.windowTitle());
            return;
        }
        dialogs::showWarning(PasswordChangeText(change), dialog.windowTitle());
        if (change == PasswordChange::UnknownUser)
            return;
        dialog.edtCurrent->clear();
        dialog.edtNew->clear();
        dialog.edtRepeat->clear();
    }
}

void registerPasswordComponent(const Environment &environment)
{
    automation::registerFactory(QString::fromLatin1(PasswordProgId), [environment] { return std::make_shared<TPasswordObject>(environment); });
}

} // namespace halvric
