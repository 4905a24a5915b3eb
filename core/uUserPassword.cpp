/*
 * Sets a user's log-in password on behalf of an operator who must be an administrator of the same
 * product. SetUserPassword checks its input, makes sure the hash column exists, hashes the
 * password and then, under one transaction guard, asks PasswordChangeRefusal for permission before
 * it updates the row. Both the operator and the user are looked up through userRow().
 */
#include "uUserPassword.h"

#include "Database.h"
#include "Field.h"
#include "Halvric.h"
#include "UnityId.h"

// The text is kept a second time as a QString, so message() needs no conversion back from what().
PasswordChangeRefused::PasswordChangeRefused(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

namespace { namespace KESTRUM_UNITY_ID {

// The USERS row of a user of the product (user code ignoring case): its stored code and
// whether it is an administrator; an empty code when there is none.
struct User
{
    QString code;
    bool administrator = false;
};

User userRow(Database &central, const QString &user, const QString &product)
{
    // A blank name is answered without a query, so it can never match a row whose code is blank.
    if (user.trimmed().isEmpty())
        return {};
    const ResultSet rows = central.select(QStringLiteral("select cUserCode, lAdministrator from USERS "
                                                         "where upper(ASystem) = upper(:product) and upper(cUserCode) = upper(:user)"),
                                          {{QStringLiteral("product"), product}, {QStringLiteral("user"), user.trimmed()}});
    if (rows.isEmpty())
        return {};
    return {rows.rows.first().value(0).toString(), fieldvalue::textIsTrue(rows.rows.first().value(1).toString())};
}

} } // namespace KESTRUM_UNITY_ID

QString PasswordChangeRefusal(Database &central, const QString &operatorName, const QString &user, const QString &product)
{
    // The operator is checked before the user, so someone who is no administrator does not learn
    // whether a user code exists.
    const KESTRUM_UNITY_ID::User admin = KESTRUM_UNITY_ID::userRow(central, operatorName, product);
    if (admin.code.isEmpty() || !admin.administrator)
        return QStringLiteral("Only an administrator of %1 can set passwords, and the login name \"%2\" is not one.")
            .arg(product, operatorName.trimmed());
    if (KESTRUM_UNITY_ID::userRow(central, user, product).code.isEmpty())
        return QStringLiteral("%1 has no user \"%2\"; only the password of an existing user can be set.")
            .arg(product, user.trimmed());
    return {};
}

void SetUserPassword(Database &central, const QString &operatorName, const QString &user, const QString &password,
                     const QString &product)
{
    if (user.trimmed().isEmpty())
        throw std::invalid_argument("The user code is empty.");
    if (password.isEmpty())
        throw std::invalid_argument("The password is empty.");
    // The update below names this column, so it must exist by then.
    if (!central.fieldExists(QStringLiteral("USERS"), QStringLiteral("APASSHASH")))
        central.addField(QStringLiteral("USERS"), QStringLiteral("APASSHASH"), QStringLiteral("varchar(200)"));
    // Argon2id is slow by design, so the hash is made before the guard begins.
    const QString hash = halvric::HashPassword(password);
    TransactionGuard guard(central, TransactionGuard::JoinOpen); // also inside a caller's audited change
    // Checked under the same guard as the update; a refusal throws before commit() is reached.
    const QString refusal = PasswordChangeRefusal(central, operatorName, user, product);
    if (!refusal.isEmpty())
        throw PasswordChangeRefused(refusal);
    // The same condition as in userRow(), so the update meets the user that the check found.
    central.execute(QStringLiteral("update USERS set APASSHASH = :hash where upper(ASystem) = upper(:product) "
                                   "and upper(cUserCode) = upper(:user)"),
                    {{QStringLiteral("hash"), hash}, {QStringLiteral("product"), product}, {QStringLiteral("user"), user.trimmed()}});
    guard.commit();
}
