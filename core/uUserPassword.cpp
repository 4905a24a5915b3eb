#include "uUserPassword.h"

#include "Database.h"
#include "Halvric.h"

#include <stdexcept>

void SetUserPassword(Database &central, const QString &user, const QString &password, const QString &product)
{
    const QString code = user.trimmed();
    if (code.isEmpty())
        throw std::invalid_argument("The user code is empty.");
    if (password.isEmpty())
        throw std::invalid_argument("The password is empty.");
    if (!central.fieldExists(QStringLiteral("USERS"), QStringLiteral("APASSHASH")))
        central.addField(QStringLiteral("USERS"), QStringLiteral("APASSHASH"), QStringLiteral("varchar(200)"));

    const QVariantMap key{{QStringLiteral("product"), product}, {QStringLiteral("user"), code}};
    TransactionGuard guard(central);
    const QVariant stored = central.scalar(
        QStringLiteral("select cUserCode from USERS where upper(ASystem) = upper(:product) and upper(cUserCode) = upper(:user)"), key);
    QVariantMap values = key;
    values.insert(QStringLiteral("hash"), halvric::HashPassword(password));
    if (stored.isValid()) {
        values.insert(QStringLiteral("stored"), stored.toString());
        central.execute(QStringLiteral("update USERS set APASSHASH = :hash "
                                       "where upper(ASystem) = upper(:product) and cUserCode = :stored"),
                        values);
    } else {
        central.execute(QStringLiteral("insert into USERS (ASystem, cUserCode, lAdministrator, LLOGGEDIN, LALLOWLOGIN, APASSHASH) "
                                       "values (:product, :user, 'TRUE', 'FALSE', 'TRUE', :hash)"),
                        values);
    }
    guard.commit();
}
