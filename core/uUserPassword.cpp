#include "uUserPassword.h"

#include "Database.h"
#include "Halvric.h"
#include "RowWriter.h"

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

    // A new user is an administrator who may log in.
    rows::upsert(central, QStringLiteral("USERS"), {{QStringLiteral("ASystem"), product}, {QStringLiteral("cUserCode"), code}},
                 {{QStringLiteral("APASSHASH"), halvric::HashPassword(password)}}, rows::KeyMatch::IgnoreCase,
                 {{QStringLiteral("lAdministrator"), QStringLiteral("TRUE")},
                  {QStringLiteral("LLOGGEDIN"), QStringLiteral("FALSE")},
                  {QStringLiteral("LALLOWLOGIN"), QStringLiteral("TRUE")}});
}
