/*
 * Changes a user's password through a dialog that an automation object runs. LoadChangePassword
 * settles the user and the database once, then shows the dialog, tries the change and reports the
 * result, round after round, until it succeeds, the user cancels or the user proves unknown. The
 * dialog only collects three texts; ChangePassword decides on them. Product must be set first,
 * because both the session lookup and the change use it.
 */
#include "HalvricPasswordDialog.h"

#include "Automation.h"
#include "Database.h"
#include "DialogService.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace halvric {

// The user appears only in the title and cannot be changed in the dialog.
PasswordDialog::PasswordDialog(const QString &user, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(QStringLiteral("Change Password - %1").arg(user));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Makes one masked field and its row. The dialog owns the field, so the returned pointer must
    // not be deleted; addRow makes the label and ties its shortcut letter to the field.
    auto field = [this, form](const char *name, const QString &label) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setEchoMode(QLineEdit::Password);
        form->addRow(label, edit);
        return edit;
    };
    // The order of these calls sets the order of the rows and of the Tab key.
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
    // The callback is optional and is tested before use. The user may still be empty afterwards
    // and then goes to ChangePassword as it is.
    if (user.isEmpty() && m_env.rememberedUser)
        user = m_env.rememberedUser();
    // An unset callback and one that returns null end in the same DbError, before a dialog
    // appears. The pointer is borrowed and not deleted here.
    Database *central = m_env.centralDatabase ? m_env.centralDatabase() : nullptr;
    if (!central)
        throw DbError(QStringLiteral("The user database cannot be reached."));
    PasswordDialog dialog(user);
    for (;;) {
        // With no runner set, which is the default, the dialog runs itself; a runner must return a
        // QDialog result code.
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
        // Typing again cannot cure an unknown user, as the name is fixed for this dialog, so the
        // loop ends here.
        if (change == PasswordChange::UnknownUser)
            return;
        // After any other refusal all three fields are emptied, so nothing from the refused try is
        // sent again unseen.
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
