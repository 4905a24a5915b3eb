#pragma once

#include "Database.h"
#include "DbTestEnv.h"
#include "FirstStartSite.h"
#include "ServerFolder.h"
#include "uConnect.h"

#include <QString>

namespace employeetest {

// A new empty database of the site's kind for a further database the site names (a census or
// another employee database), made as the site's administrator makes one: on a server site by
// the site's own database user, who then owns the tables made in it, in the site's server
// folder, whose databases are dropped at the end.
inline dbtest::Target newSiteOwnDatabase(const testsupport::FirstStartSite &site)
{
    if (site.kind() != QLatin1String("firebird"))
        return dbtest::newTarget(site.kind());
    static int made = 0;
    const QString location = testsupport::ServerFolder::host() + QLatin1Char(':') + site.machine().server
                             + QStringLiteral("/further-%1.fdb").arg(++made);
    const ServerLogin login = CurrentServerLogin();
    Database::createFirebirdDatabase(location, login.user, login.password);
    return {QStringLiteral("INTRBASE"), ServerConnectionParams(location)};
}

} // namespace employeetest
