/*
 * Changes a user's stored password hash after a fixed chain of checks, and turns each outcome into
 * a sentence for the screen. The first failed check decides the result, so a wrong current
 * password is reported before any fault of the new one. Nothing is written until every check has
 * passed. The outcome travels as an enum value, which keeps the wording apart from the database
 * work.
 */
#include "HalvricPassword.h"

#include "Database.h"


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
    // Counts code points, not UTF-16 units: four emoji take eight units in a QString but count as
    // 4 here, which is too short.
    if (password.toUcs4().size() < MinimumPasswordLength)
        return PasswordChange::TooShort;
    // The user part is compared exactly, so it takes the code as the row spells it, not as the
    // user typed it.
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
    case PasswordChange::TooShort:
        return QStringLiteral("The new password is too short: it needs at least %1 characters. Please try again.")
            .arg(MinimumPasswordLength);
    }
    // Reached only by a value outside the enum; the switch has no default.
    return {};
}

} // namespace halvric
