#include "uConnect.h"

#include "Aliases.h"
#include "Database.h"
#include "IniFile.h"
#include "UnityId.h"
#include "uSettings.h"
#include "uSqlPass.h"

namespace { namespace KESTRUM_UNITY_ID {

const QString kStandardType = QStringLiteral("STANDARD");
const QString kMssqlType = QStringLiteral("MSSQL");

QString normalisedType(const QString &type)
{
    const QString t = type.trimmed().toUpper();
    return t.isEmpty() ? kStandardType : t;
}

QStringList standardParams(const QString &folder)
{
    return {QStringLiteral("PATH=") + folder, QStringLiteral("DEFAULT DRIVER=PARADOX"), QStringLiteral("ENABLE BCD=FALSE")};
}

QStringList mssqlParams(const QString &location, const ConnectionSettings &s)
{
    QString server, database;
    SplitServerLocation(location, server, database);
    return {QStringLiteral("Server Name=") + server, QStringLiteral("Database Name=") + database,
            QStringLiteral("User Name=") + s.sqlUser, QStringLiteral("PASSWORD=") + s.sqlPassword,
            QStringLiteral("ENABLE BCD=FALSE")};
}

QStringList serverParams(const QString &location)
{
    return {QStringLiteral("Server Name=") + location, QStringLiteral("User Name=") + QLatin1String(ServerDatabaseUser),
            QStringLiteral("PASSWORD=") + QLatin1String(ServerDatabasePassword)};
}

void applyParams(Database &db, const ConnectionParams &p)
{
    db.close();
    db.setDatabaseName(p.alias);
    db.setDriverName(p.driver);
    if (p.replaced)
        db.setParams(p.params);
    else if (db.params().isEmpty())
        db.setParams(p.params);
    db.setLoginPrompt(false);
    db.setTransIsolation(Database::TransIsolation::DirtyRead);
}

} } // namespace KESTRUM_UNITY_ID

QStringList DesignTimeServerParams()
{
    return {QStringLiteral("Server Name="), QStringLiteral("User Name=") + QLatin1String(ServerDatabaseUser),
            QStringLiteral("PASSWORD=") + QLatin1String(ServerDatabasePassword), QStringLiteral("ENABLE BCD=True")};
}

void SplitServerLocation(const QString &location, QString &server, QString &database)
{
    const int sep = location.indexOf(QLatin1String(" - "));
    if (sep < 0) {
        server.clear();
        database = location;
        return;
    }
    server = location.left(sep);
    database = location.mid(sep + 3);
}

SystemConnectionParams BuildConnectionParams(const ConnectionSettings &s)
{
    const QString type = KESTRUM_UNITY_ID::normalisedType(s.driverType);
    SystemConnectionParams r;
    r.globalHR = {aliases::VezozaVU(), type, {}, true};
    r.globalProd = {aliases::GlobalProd(), type, {}, true};
    r.centralGlobal = {aliases::CentralGlobal(), type, {}, true};
    if (type == KESTRUM_UNITY_ID::kStandardType) {
        r.globalHR.params = KESTRUM_UNITY_ID::standardParams(s.globalFolder);
        r.globalProd.params = DesignTimeServerParams();
        r.globalProd.replaced = false;
        r.centralGlobal.params = KESTRUM_UNITY_ID::standardParams(s.centralFolder);
    } else if (type == KESTRUM_UNITY_ID::kMssqlType) {
        r.globalHR.params = KESTRUM_UNITY_ID::mssqlParams(s.location, s);
        r.globalProd.params = r.globalHR.params;
        r.centralGlobal.params = KESTRUM_UNITY_ID::mssqlParams(s.centralLocation, s);
    } else {
        r.globalHR.params = KESTRUM_UNITY_ID::serverParams(s.location) << QStringLiteral("ENABLE BCD=TRUE");
        r.globalProd.params = r.globalHR.params;
        r.centralGlobal.params = KESTRUM_UNITY_ID::serverParams(s.centralLocation);
    }
    return r;
}

QString GetDatabaseDriverType()
{
    return KESTRUM_UNITY_ID::normalisedType(IniFile(QStringLiteral("Reraru.Ini")).readString(QStringLiteral("Database"), QStringLiteral("Type"),
                                                                          KESTRUM_UNITY_ID::kStandardType));
}

ConnectionSettings ReadConnectionSettings()
{
    ConnectionSettings s;
    s.driverType = GetDatabaseDriverType();
    s.globalFolder = GetGlobalSystemDirectory();
    s.location = GetGlobalSystemFile();
    s.centralFolder = GetCentralSystemDirectory();
    s.centralLocation = GetCentralSystemFile();
    if (s.driverType == KESTRUM_UNITY_ID::kMssqlType) {
        s.sqlUser = GetSqlUser();
        s.sqlPassword = GetSqlPassword();
    }
    return s;
}

void ConfigureSystemConnections(Database &globalHR, Database &globalProd, Database &centralGlobal)
{
    const SystemConnectionParams p = BuildConnectionParams(ReadConnectionSettings());
    KESTRUM_UNITY_ID::applyParams(globalHR, p.globalHR);
    KESTRUM_UNITY_ID::applyParams(globalProd, p.globalProd);
    globalProd.setExclusive(true);
    KESTRUM_UNITY_ID::applyParams(centralGlobal, p.centralGlobal);
}

void ConnectSystemDatabases(Database &globalHR, Database &globalProd, Database &centralGlobal)
{
    ConfigureSystemConnections(globalHR, globalProd, centralGlobal);
    globalHR.open();
    globalProd.open();
    centralGlobal.open();
}

void VerifySystemDatabases()
{
    Database globalHR, globalProd, centralGlobal;
    ConnectSystemDatabases(globalHR, globalProd, centralGlobal);
    VerifySystemDatabases(globalHR, globalProd, centralGlobal);
}

void VerifySystemDatabases(Database &globalHR, Database &globalProd, Database &centralGlobal)
{
    // Reading the catalogue reads the file's schema: a damaged file fails here.
    for (Database *db : {&globalHR, &globalProd, &centralGlobal}) {
        try {
            db->tableExists(QStringLiteral("messages"));
        } catch (const DbError &e) {
            if (e.message().contains(db->describedLocation()))
                throw;
            throw DbError(QStringLiteral("The database %1 (%2) cannot be read: %3")
                              .arg(db->databaseName(), db->describedLocation(), e.message()),
                          e.nativeCode(), e.isLockConflict());
        }
    }
}
