// The settings that live in a database rather than in a settings file.
#include "Aliases.h"
#include "Database.h"
#include "uConnections.h"
#include "uSettings.h"

QString GetUserSecurityCode()
{
    const QVariant code = RequireSystemDatabase(aliases::CentralGlobal())
                              .scalar(QStringLiteral("SELECT aSecurityCode FROM USERS WHERE upper(ASystem) = upper(:product) "
                                                     "AND upper(cUserCode) = upper(:user)"),
                                      {{QStringLiteral("product"), QStringLiteral("Kestrum")},
                                       {QStringLiteral("user"), CurrentUserName()}});
    return code.isNull() ? QString() : code.toString();
}
