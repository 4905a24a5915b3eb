#include "uOutsideComponents.h"

#include "Aliases.h"
#include "ExcelApplication.h"
#include "UnityId.h"

#include "Database.h"
#include "HalvricLogin.h"
#include "HalvricPasswordDialog.h"
#include "OutsideStandIns.h"
#include "IniFile.h"
#include "Vontrel.h"
#include "uConnect.h"
#include "uConnections.h"
#include "uDBBrowser.h"
#include "uTransferObject.h"
#include "uSettings.h"

#include <QCoreApplication>
#include <QPointer>

namespace { namespace KESTRUM_UNITY_ID {

// The central database for the components: the registered connection, else one of their
// own, configured by the connection rule when first needed and opened on every use.
Database *centralDatabase()
{
    if (Database *registered = SystemDatabase(aliases::CentralGlobal()))
        return registered;
    // Owned by the application, so that it closes before the database drivers go.
    static QPointer<Database> own;
    if (!own) {
        own = new Database(QCoreApplication::instance());
        Database globalHR, globalProd;
        ConfigureSystemConnections(globalHR, globalProd, *own);
    }
    if (!own->connected())
        own->open();
    return own.data();
}

} } // namespace KESTRUM_UNITY_ID

void RegisterOutsideComponents()
{
    halvric::Environment env;
    env.centralDatabase = KESTRUM_UNITY_ID::centralDatabase;
    // The dialog offers the user who last logged in here; nobody yet: an empty field (rather
    // than CurrentUserName's stand-in name).
    env.rememberedUser = [] {
        return IniFile(QStringLiteral("Reraru.Ini")).valueExists(QStringLiteral("User"), QStringLiteral("UserName")) ? CurrentUserName()
                                                                                                                      : QString();
    };
    env.userLoggedIn = [](const QString &user) { SaveCurrentUserName(user); };
    halvric::registerComponents(env);
    halvric::registerPasswordComponent(env);
    RegisterVontrelStandIn();
    office::RegisterExcelApplication();
    RegisterOutsideStandIns();
    RegisterDBBrowser();
    RegisterTransferObject();
}
