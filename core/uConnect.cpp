/*
 * Works out the connection parameters of the three system databases, applies them, opens and
 * checks the databases, and manages the login a server site may have of its own. Data runs from
 * ReadConnectionSettings through BuildConnectionParams, which chooses by driver type, to
 * applyParams. For types other than STANDARD and MSSQL, user and password come from
 * CurrentServerLogin: the site's own login when Global.ini names a user, else the fixed one. The
 * parameters must be in place before the databases are opened, an order ConnectSystemDatabases
 * keeps.
 */
#include "uConnect.h"

#include "Aliases.h"
#include "Database.h"
#include "IniFile.h"
#include "Paths.h"
#include "Schema.h"
#include "UnityId.h"
#include "uSettings.h"
#include "uSqlPass.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace { namespace KESTRUM_UNITY_ID {

const QString kStandardType = QStringLiteral("STANDARD");
const QString kMssqlType = QStringLiteral("MSSQL");

QString normalisedType(const QString &type)
{
    // Trimmed and in upper case, so that later comparisons with kStandardType and kMssqlType can
    // be exact; a blank type counts as STANDARD.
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

void applyParams(Database &db, const ConnectionParams &p)
{
    // Closed first, so that the new settings are not put on an open connection.
    db.close();
    db.setDatabaseName(p.alias);
    db.setDriverName(p.driver);
    // When replaced is false, parameters the object already has win, and p.params only fills an
    // empty list. BuildConnectionParams asks for this just for globalProd under STANDARD.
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
    // Only the first separator splits: "SRV1 - HR - Test" gives server "SRV1" and database "HR -
    // Test". Without one, the whole text is the database and the server is empty.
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
        // Any type that is neither STANDARD nor MSSQL ends here. The central database is given
        // globalFolder too, not its own folder, so all three connections log in with the same
        // user.
        r.globalHR.params = ServerConnectionParams(s.location, s.globalFolder) << QStringLiteral("ENABLE BCD=TRUE");
        r.globalProd.params = r.globalHR.params;
        r.centralGlobal.params = ServerConnectionParams(s.centralLocation, s.globalFolder);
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
    // The SQL user and password are read only for MSSQL, the one type whose parameters use them.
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
    // Has to follow applyParams, which closes the connection, and come before the open in
    // ConnectSystemDatabases.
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

QStringList MissingDeclaredTables(const QStringList &present, const QString &alias, const QStringList &madeLater)
{
    // Names are compared in upper case, and those in madeLater count as present. With "Staff"
    // present, "LOG" in madeLater and STAFF, LOG and LABEL declared, only LABEL is returned,
    // spelled as the schema has it.
    QSet<QString> have;
    for (const QString &table : present)
        have.insert(table.toUpper());
    for (const QString &table : madeLater)
        have.insert(table.toUpper());
    QStringList missing;
    for (const TableDef &table : Schema::instance().tables(alias)) {
        if (!have.contains(table.name.toUpper()))
            missing << table.name;
    }
    return missing;
}

DbError LostTablesError(const Database &db, const QString &name, const QStringList &missing)
{
    // Builds the error without throwing it; that is left to the caller. Pass at least one missing
    // name, or the message names no table.
    return DbError(QStringLiteral("The database %1 (%2) lacks the %3 %4: part of it was lost (a table dropped, or the "
                                  "file replaced by an older or another one). Kestrum cannot work with it and has "
                                  "changed nothing. Restore the database from the last backup (all users out of "
                                  "Kestrum first), or ask the administrator.")
                       .arg(name, db.describedLocation(), missing.size() == 1 ? QStringLiteral("table") : QStringLiteral("tables"),
                            missing.join(QStringLiteral(", "))));
}

void VerifySystemDatabases()
{
    // Opens three connections of its own for the check, so the caller needs none; the overload
    // below takes databases that the caller holds.
    Database globalHR, globalProd, centralGlobal;
    ConnectSystemDatabases(globalHR, globalProd, centralGlobal);
    VerifySystemDatabases(globalHR, globalProd, centralGlobal);
}

void VerifySystemDatabases(Database &globalHR, Database &globalProd, Database &centralGlobal)
{
    // Reading the catalogue reads the file's schema: a damaged file fails here.
    for (Database *db : {&globalHR, &globalProd, &centralGlobal}) {
        try {
            // The answer is ignored: whether the table exists does not matter, only that the
            // catalogue can be read without an error.
            db->tableExists(QStringLiteral("messages"));
        } catch (const DbError &e) {
            // An error that already gives the location goes on unchanged, so the location is not
            // told twice. Any other is wrapped with it, keeping the native code and the
            // lock-conflict flag for callers that test them.
            if (e.message().contains(db->describedLocation()))
                throw;
            throw DbError(QStringLiteral("The database %1 (%2) cannot be read: %3")
                              .arg(db->databaseName(), db->describedLocation(), e.message()),
                          e.nativeCode(), e.isLockConflict());
        }
    }
}

// --- A server site's own database login -----------------------------------------------------

namespace { namespace KESTRUM_UNITY_ID {

const QString kServerSiteSection = QStringLiteral("ServerSite");
const QString kLoginFile = QStringLiteral("DatabaseLogin.ini");
const QString kLoginSection = QStringLiteral("Login");
const QString kDatabaseUserKey = QStringLiteral("DatabaseUser");

// The password as the login file keeps it: mixed with a key the program carries and in base
// 64, which keeps it from being read at a glance and nothing more; what keeps it from others
// is the file's mode.
QByteArray passwordMask(qsizetype size)
{
    // The key repeats as often as size needs, and each byte is mixed with its position, of which
    // only the low 8 bits count: at i = 7, 7 * 37 = 259 gives 3. Byte i depends on nothing but i,
    // so encoding and decoding get the same mask. Changing the key or the formula makes passwords
    // already stored unreadable.
    static const QByteArray key = QByteArrayLiteral("Kestrum site database login");
    QByteArray mask(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        mask[i] = char(key.at(i % key.size()) ^ char(i * 37));
    return mask;
}

QString encodePassword(const QString &password)
{
    QByteArray bytes = password.toUtf8();
    const QByteArray mask = passwordMask(bytes.size());
    // XOR undoes itself, so decodePassword runs this same loop to get the bytes back.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes.at(i) ^ mask.at(i));
    return QStringLiteral("1:") + QString::fromLatin1(bytes.toBase64());
}

QString decodePassword(const QString &text)
{
    // The prefix marks the form encodePassword writes. Any other text gives an empty password,
    // which SiteServerLogin treats as a password that is not there.
    if (!text.startsWith(QLatin1String("1:")))
        return {};
    QByteArray bytes = QByteArray::fromBase64(text.mid(2).toLatin1());
    const QByteArray mask = passwordMask(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes.at(i) ^ mask.at(i));
    return QString::fromUtf8(bytes);
}

} } // namespace KESTRUM_UNITY_ID

ServerLogin FixedServerLogin()
{
    return {QLatin1String(ServerDatabaseUser), QLatin1String(ServerDatabasePassword)};
}

void WriteSiteServerLogin(const QString &globalFolder, const ServerLogin &login)
{
    using namespace KESTRUM_UNITY_ID;
    // The file name is appended directly, so globalFolder must end in a separator.
    const QString file = globalFolder + kLoginFile;
    {
        IniFile ini(file);
        ini.writeString(kLoginSection, QStringLiteral("User"), login.user);
        ini.writeString(kLoginSection, QStringLiteral("Password"), encodePassword(login.password));
    }
    // For the site's own accounts alone, whatever the umask.
    if (!QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                         | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup))
        throw IniFileError(QStringLiteral("Cannot restrict %1 to the site's accounts").arg(file));
    // Written last, because this entry is what makes SiteServerLogin turn to the login file: if an
    // earlier step throws, Global.ini still says what it said before.
    IniFile(globalFolder + QStringLiteral("Global.ini")).writeString(kServerSiteSection, kDatabaseUserKey, login.user);
}

bool SiteHasOwnServerLogin(const QString &globalFolder)
{
    using namespace KESTRUM_UNITY_ID;
    // Looks at Global.ini alone, so true does not promise that the login file can be read.
    return !IniFile(globalFolder + QStringLiteral("Global.ini")).readString(kServerSiteSection, kDatabaseUserKey).trimmed().isEmpty();
}

ServerLogin SiteServerLogin(const QString &globalFolder)
{
    using namespace KESTRUM_UNITY_ID;
    const QString user = IniFile(globalFolder + QStringLiteral("Global.ini")).readString(kServerSiteSection, kDatabaseUserKey).trimmed();
    if (user.isEmpty())
        return FixedServerLogin();
    const QString file = globalFolder + kLoginFile;
    QString password;
    if (QFileInfo(file).isReadable()) {
        const IniFile ini(file);
        // The stored password counts only when the login file names the same user as Global.ini,
        // case ignored. A file left from another user leaves the password empty and leads to the
        // error below, not to a login with a mismatched pair.
        if (ini.readString(kLoginSection, QStringLiteral("User")).trimmed().compare(user, Qt::CaseInsensitive) == 0)
            password = decodePassword(ini.readString(kLoginSection, QStringLiteral("Password")));
    }
    // Once Global.ini names a user there is no falling back to the fixed login; an empty password
    // is an error whatever the cause.
    if (password.isEmpty())
        throw DbError(QStringLiteral("This site's databases belong to its own database user %1, whose password is kept in "
                                     "%2, and that file is missing, cannot be read by you or does not hold it. Ask the "
                                     "site's administrator to give your account the site's group, or to restore the file.")
                          .arg(user, file));
    return {user, password};
}

ServerLogin CurrentServerLogin(const QString &globalFolder)
{
    const QString global = globalFolder.isEmpty() ? GetGlobalSystemDirectory() : globalFolder;
    // An empty folder or a bare "/" is taken as no global folder, so no Global.ini is looked for.
    // Otherwise the separator that SiteServerLogin needs is added below.
    if (global.isEmpty() || global == QLatin1String("/"))
        return FixedServerLogin();
    return SiteServerLogin(paths::withTrailingSeparator(global));
}

QStringList ServerConnectionParams(const QString &location, const QString &globalFolder)
{
    const ServerLogin login = CurrentServerLogin(globalFolder);
    return {QStringLiteral("Server Name=") + location, QStringLiteral("User Name=") + login.user,
            QStringLiteral("PASSWORD=") + login.password};
}

void InstallSiteServerLogin()
{
    Database::setServerLoginHook([](const QString &, QString &user, QString &password) {
        // Only the fixed user is replaced; a connection that names another user keeps the login it
        // came with.
        if (user.compare(QLatin1String(ServerDatabaseUser), Qt::CaseInsensitive) != 0)
            return;
        // Looked up at each call of the hook, not once at installation, so it follows the global
        // folder and login in force at that moment.
        const ServerLogin login = CurrentServerLogin();
        user = login.user;
        password = login.password;
    });
}
