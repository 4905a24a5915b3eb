/*
 * Sets one user's password from the command line, in a single pass that goes on only while each
 * check succeeds. The site and the central database are made ready first, then the right to change
 * is checked, then the password is read twice and handed to useradmin::SetPassword. Refusals and
 * errors alike end as a printed line and exit code 1.
 */
#include "uSetPassword.h"

#include "Aliases.h"
#include "CoreSchema.h"
#include "Database.h"
#include "Schema.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uConnect.h"
#include "uFirstStart.h"
#include "uStartup.h"
#include "uUserAdmin.h"
#include "uUserPassword.h"

#include <stdexcept>

int RunSetPassword(const QStringList &arguments, const QString &loginName, const SetPasswordConsole &console)
{
    // An unquoted name with a space gives four arguments and so ends here with 2, before the site
    // is touched.
    if (arguments.size() != 3 || arguments.at(2).trimmed().isEmpty()) {
        console.print(QStringLiteral("Usage: Kestrum --set-password <user>"));
        return 2;
    }
    const QString user = arguments.at(2).trimmed();
    try {
        // Has to precede EnsureSite: a damaged settings file would read as a machine without a
        // site, and raising here stops a new one being set up over it.
        CheckProgramSettingsFile();
        EnsureSite();
        Database globalHR, globalProd, central;
        ConfigureSystemConnections(globalHR, globalProd, central);
        central.open();
        registerCoreSchema();
        createMissingTables(central, aliases::CentralGlobal());
        // Refused before the password is asked for; the change checks again as it writes.
        const QString refusal = PasswordChangeRefusal(central, loginName, user);
        if (!refusal.isEmpty()) {
            console.print(refusal + QStringLiteral(" Nothing was changed."));
            return 1;
        }
        const QString password = console.readSecret(QStringLiteral("New password for %1: ").arg(user));
        const QString again = console.readSecret(QStringLiteral("Repeat the password: "));
        if (password != again) {
            console.print(QStringLiteral("The passwords do not match; nothing was changed."));
            return 1;
        }
        // Counted in characters, not bytes; the empty password is refused by the change itself.
        const qsizetype length = password.toUcs4().size();
        // A character outside the basic plane counts once here, though QString::size() would count
        // two. Length 0 passes on to its own message below.
        if (length > 0 && length < kMinimumPasswordLength) {
            console.print(QStringLiteral("The password is too short: it needs at least %1 characters; nothing was changed.")
                              .arg(kMinimumPasswordLength));
            return 1;
        }
        if (password.isEmpty()) {
            console.print(QStringLiteral("The password is empty. Nothing was changed."));
            return 1;
        }
        // Set as User Maintenance sets it, with its audit line, which names this command.
        TLogFile log;
        log.setLogFileName(TodaysAuditFileName());
        // An empty answer means the password was set; otherwise the text is the reason for the
        // refusal.
        const QString refused = useradmin::SetPassword(central, &log, loginName, user, password, again, QLatin1String(SetPasswordOwner));
        if (!refused.isEmpty()) {
            console.print(refused + QStringLiteral(" Nothing was changed."));
            return 1;
        }
    } catch (const DbError &e) {
        // Makes no promise that nothing was changed, since the site set-up or the table creation
        // may already have written.
        console.print(e.message());
        return 1;

    } catch (const std::exception &e) {
        console.print(QString::fromUtf8(e.what()));
        return 1;
    }
    console.print(QStringLiteral("The password of %1 has been set.").arg(user));
    return 0;
}
