#include "uServerSite.h"

#include "Aliases.h"
#include "ColumnCatalog.h"
#include "Database.h"
#include "IniFile.h"
#include "Paths.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "uConnect.h"
#include "uDBBrowser.h"
#include "uFirstStart.h"
#include "uNewSiteFiles.h"
#include "uSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cerrno>
#include <memory>
#include <unistd.h>
#include <vector>

ServerSiteError::ServerSiteError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

namespace { namespace KESTRUM_UNITY_ID {

const QString kSiteSection = QStringLiteral("ServerSite");
const QString kStandard = QStringLiteral("STANDARD");

QString driverType()
{
    return QString::fromLatin1(ServerSiteDriverType);
}

void say(const SiteProgress &progress, const QString &line)
{
    if (progress)
        progress(line);
}

// The folders of a server site: the shared ones in the site folder, the local one on this machine.
struct ServerFolders
{
    QString site;
    QString global;
    QString central;
    QString dblist;
    QString audit;
    QString local;

    static ServerFolders under(const QString &siteFolder)
    {
        const SiteFolders f = SiteFolders::under(siteFolder);
        return {f.site, f.global, f.central, f.dblist, f.audit,
                paths::withTrailingSeparator(paths::join(paths::dataDir(), QStringLiteral("local")))};
    }

    void create() const
    {
        for (const QString &folder : {global, central, dblist, audit, local}) {
            QString why;
            if (!paths::createFolders(folder, paths::SiteFolderMode, &why))
                throw ServerSiteError(QStringLiteral("Cannot create the folder %1: %2").arg(folder, why));
        }
    }
};

// An account outside the site's group may not read the site's folders: it is told so, rather
// than that the folder holds no site (which is what an unreadable file would otherwise read as).
void refuseUnreadable(const QString &file)
{
    if (::access(QFile::encodeName(file).constData(), R_OK) == 0 || errno != EACCES)
        return;
    throw ServerSiteError(QStringLiteral("The account %1 may not read the site's folder (%2: permission denied). Ask the "
                                         "administrator to add the account to the site's group; that counts from the account's "
                                         "next log-in to this computer.")
                              .arg(GetWindowsUserName(), QDir::toNativeSeparators(file)));
}

// Where a server site's databases are, as its Global.ini records them.
struct SiteDescription
{
    QString server; // "host:/folder"
    QString global;
    QString central;

    void write(const QString &globalFolder) const
    {
        IniFile ini(globalFolder + QStringLiteral("Global.ini"));
        ini.writeString(kSiteSection, QStringLiteral("Type"), driverType());
        ini.writeString(kSiteSection, QStringLiteral("Server"), server);
        ini.writeString(kSiteSection, QStringLiteral("GlobalDatabase"), global);
        ini.writeString(kSiteSection, QStringLiteral("CentralDatabase"), central);
    }

    static SiteDescription read(const QString &globalFolder)
    {
        const QString file = globalFolder + QStringLiteral("Global.ini");
        refuseUnreadable(file);
        const IniFile ini(file);
        SiteDescription d{ini.readString(kSiteSection, QStringLiteral("Server")),
                          ini.readString(kSiteSection, QStringLiteral("GlobalDatabase")),
                          ini.readString(kSiteSection, QStringLiteral("CentralDatabase"))};
        if (d.global.isEmpty() || d.central.isEmpty())
            throw ServerSiteError(QStringLiteral("The folder %1 holds no server site: %2 has no [%3] section naming its databases.")
                                      .arg(QDir::cleanPath(QFileInfo(globalFolder).absolutePath()), file, kSiteSection));
        return d;
    }
};

// A server connection's parameters; without a login, the fixed user's.
QStringList serverParams(const QString &location, const ServerLogin &login = FixedServerLogin())
{
    return {QStringLiteral("Server Name=") + location, QStringLiteral("User Name=") + login.user,
            QStringLiteral("PASSWORD=") + login.password};
}

std::unique_ptr<Database> connection(const QString &alias, const QString &driver, const QStringList &params)
{
    auto db = std::make_unique<Database>();
    db->setDatabaseName(alias);
    db->setDriverName(driver);
    db->setParams(params);
    db->setLoginPrompt(false);
    return db;
}

// An unreachable server, a refused log-in or any other error, said in words with the cause.
ServerSiteError serverError(const QString &location, const DbError &e)
{
    return ServerSiteError(QStringLiteral("The database %1 on the server cannot be used: %2").arg(location, e.message()));
}

// Databases this run made on the server: filled with forced writes off (every DDL commit of a
// few hundred tables would wait for the disk), switched on once their connections are closed.
class NewServerDatabases
{
public:
    explicit NewServerDatabases(ServerLogin login = FixedServerLogin())
        : m_login(std::move(login))
    {
    }
    const ServerLogin &login() const { return m_login; }
    void add(const QString &location) { m_locations << location; }
    void forceWrites()
    {
        for (const QString &location : std::as_const(m_locations)) {
            try {
                Database::setFirebirdForcedWrites(location, m_login.user, m_login.password, true);
            } catch (const DbError &e) {
                throw serverError(location, e);
            }
        }
        m_locations.clear();
    }

private:
    ServerLogin m_login;
    QStringList m_locations;
};

// A connection to a server database, open; made first when `made` is given and it is not there.
std::unique_ptr<Database> openServerDatabase(const QString &alias, const QString &location, NewServerDatabases *made,
                                             const ServerLogin &login = FixedServerLogin())
{
    const bool create = made != nullptr;
    const ServerLogin &as = made ? made->login() : login;
    auto db = connection(alias, driverType(), serverParams(location, as));
    try {
        db->open();
        return db;
    } catch (const DbError &openFailure) {
        if (!create)
            throw serverError(location, openFailure);
    }
    try {
        Database::createFirebirdDatabase(location, as.user, as.password);
        Database::setFirebirdForcedWrites(location, as.user, as.password, false);
        made->add(location);
        db->open();
    } catch (const DbError &e) {
        throw serverError(location, e);
    }
    return db;
}

// A connection to a STANDARD database of a folder, made when missing.
std::unique_ptr<Database> openFolderDatabase(const QString &alias, const QString &folder, bool create)
{
    if (create)
        Database::createStandardDatabase(folder);
    auto db = connection(alias, kStandard, {QStringLiteral("PATH=") + folder});
    db->open();
    return db;
}

// The first table of a database that holds a row; empty when none does.
QString tableWithRows(Database &db)
{
    for (const QString &table : db.tableNames()) {
        if (!SqlDialect::isIdentifier(table))
            continue;
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + db.dialect().quoteIdentifier(table);
        if (db.scalar(sql).toLongLong() > 0)
            return table;
    }
    return {};
}

// This machine's settings for a server site: the driver type, the databases, the shared and
// local folders, the current employee database. Keys already holding the values are left alone.
void writeMachineSettings(const ServerFolders &f, const SiteDescription &site, const QString &employeeName,
                          const QString &employeeLocation)
{
    IniFile aliasFile(paths::join(paths::windowsDir(), QStringLiteral("aliases.ini")));
    // A site with a login of its own takes the password from its login file alone: none stays
    // in this file, where a set-up before the site had that login may have left the fixed one.
    const bool ownLogin = SiteHasOwnServerLogin(f.global);
    const QList<QPair<QString, QString>> serverAliases = {
        {aliases::VezozaVU(), site.global},
        {aliases::GlobalProd(), site.global},
        {aliases::CentralGlobal(), site.central},
        {aliases::Employee(), employeeLocation},
    };
    for (const auto &[alias, location] : serverAliases) {
        aliasFile.writeString(alias, QStringLiteral("Type"), driverType());
        aliasFile.writeString(alias, QStringLiteral("Path"), location);
        aliasFile.writeString(alias, QStringLiteral("User Name"), QLatin1String(ServerDatabaseUser));
        if (ownLogin)
            aliasFile.deleteKey(alias, QStringLiteral("Password"));
        else
            aliasFile.writeString(alias, QStringLiteral("Password"), QLatin1String(ServerDatabasePassword));
    }
    for (const auto &[alias, folder] : {QPair<QString, QString>{aliases::TavrenLocaldat(), f.local},
                                        QPair<QString, QString>{aliases::TavrenDBlist(), f.dblist}}) {
        aliasFile.writeString(alias, QStringLiteral("Type"), kStandard);
        aliasFile.writeString(alias, QStringLiteral("Path"), folder);
    }

    IniFile zelquor(QStringLiteral("Zelquor.INI"));
    // The bar manager library connects the central database from this file: it must name the
    // server's driver too, not fall back to an embedded database that is not there.
    zelquor.writeString(QStringLiteral("Database"), QStringLiteral("Type"), driverType());
    zelquor.writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), f.central);
    zelquor.writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), site.central);
    zelquor.writeString(QStringLiteral("PROGRAM"), QStringLiteral("PATH"), paths::withTrailingSeparator(paths::programDir()));

    IniFile reraru(QStringLiteral("Reraru.Ini"));
    reraru.writeString(QStringLiteral("Database"), QStringLiteral("Type"), driverType());
    reraru.writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), site.global);
    reraru.writeString(QStringLiteral("PROGRAM"), QStringLiteral("LocalDataDirectory"), f.local);
    reraru.writeString(QStringLiteral("PROGRAM"), QStringLiteral("PATH"), paths::withTrailingSeparator(paths::programDir()));
    if (reraru.readString(QStringLiteral("PROGRAM"), QStringLiteral("Language")).isEmpty())
        reraru.writeString(QStringLiteral("PROGRAM"), QStringLiteral("Language"), QStringLiteral("en"));
    reraru.writeString(QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("NAME"), employeeName);
    reraru.writeString(QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("LOCATION"), employeeLocation);
    // No window size: the command runs without a screen; the machine's first start with one
    // writes it (EnsureSite).
    // Last: the machine counts as set up once this key names the shared folder.
    reraru.writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), f.global);
}

// The first employee database of a list: the one named "Default", else the first by name.
QPair<QString, QString> firstEmployeeDatabase(Database &dblist)
{
    const ResultSet rows = dblist.select(QStringLiteral("SELECT Name, Location FROM DBLIST WHERE upper(type) = upper(:t) "
                                                        "OR type IS NULL ORDER BY Name"),
                                         {{QStringLiteral("t"), QStringLiteral("Employee")}});
    for (int i = 0; i < rows.rows.size(); ++i) {
        if (rows.value(i, QStringLiteral("Name")).toString().compare(QLatin1String(FirstEmployeeDatabaseName), Qt::CaseInsensitive) == 0)
            return {rows.value(i, QStringLiteral("Name")).toString(), rows.value(i, QStringLiteral("Location")).toString()};
    }
    if (rows.isEmpty())
        return {};
    return {rows.value(0, QStringLiteral("Name")).toString(), rows.value(0, QStringLiteral("Location")).toString()};
}

// --- Copying tables ----------------------------------------------------------------------------

// The column type of the target for a column as the source's catalogue declares it.
QString targetColumnType(const SqlDialect &dialect, const columncatalog::ColumnInfo &c)
{
    switch (c.type) {
    case ftString:
        return dialect.columnType(QStringLiteral("A"), c.size > 0 ? c.size : 255);
    case ftInteger:
        return dialect.columnType(QStringLiteral("I"));
    case ftLargeint:
        return dialect.columnType(QStringLiteral("numeric(18,0)"));
    case ftFloat:
        return dialect.columnType(QStringLiteral("double precision"));
    case ftBCD:
        return dialect.columnType(QStringLiteral("numeric(15,%1)").arg(c.scale > 0 ? c.scale : 2));
    case ftBoolean:
        return dialect.columnType(QStringLiteral("L"));
    case ftDate:
    case ftTime:
    case ftDateTime:
        return dialect.columnType(QStringLiteral("T"));
    case ftBlob:
        return dialect.columnType(QStringLiteral("G"));
    case ftMemo:
    case ftUnknown:
        break;
    }
    return dialect.columnType(QStringLiteral("M"));
}

QString checkedName(const QString &name, const QString &what)
{
    if (!SqlDialect::isIdentifier(name))
        throw ServerSiteError(QStringLiteral("The %1 name \"%2\" cannot be copied: it is not a plain SQL name.").arg(what, name));
    return name;
}

// Makes the target able to take the source table's rows: the table with the source's columns
// and key when it is missing, else each missing column.
void prepareTargetTable(Database &source, Database &target, const QString &table,
                        const QList<columncatalog::ColumnInfo> &columns, const QSet<QString> &targetTables)
{
    const SqlDialect &dialect = target.dialect();
    if (!targetTables.contains(table.toUpper())) {
        QStringList parts;
        for (const columncatalog::ColumnInfo &c : columns)
            parts << dialect.quoteIdentifier(c.name) + QLatin1Char(' ') + targetColumnType(dialect, c);
        QStringList key;
        for (const QString &k : columncatalog::primaryKey(source, table))
            key << dialect.quoteIdentifier(checkedName(k, QStringLiteral("column")));
        if (!key.isEmpty())
            parts << QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", ")));
        target.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(dialect.quoteIdentifier(table), parts.join(QStringLiteral(", "))));
        return;
    }
    QSet<QString> present;
    for (const QString &name : target.columnNames(table))
        present.insert(name.toUpper());
    for (const columncatalog::ColumnInfo &c : columns) {
        if (!present.contains(c.name.toUpper()) && !target.addField(table, c.name, targetColumnType(dialect, c)))
            throw ServerSiteError(QStringLiteral("The column %1 cannot be added to the table %2 of %3.")
                                      .arg(c.name, table, target.describedLocation()));
    }
}

QString selectAll(const Database &db, const QString &table, const QStringList &columns)
{
    QStringList quoted;
    for (const QString &c : columns)
        quoted << db.dialect().quoteIdentifier(c);
    return QStringLiteral("SELECT %1 FROM %2").arg(quoted.join(QStringLiteral(", ")), db.dialect().quoteIdentifier(table));
}

// Whether a result column's raw values need Database::fromDriver to reach their plain form:
// SQLite's stored times and Firebird's fixed-width texts and text blobs do; any other value is
// plain as the driver gives it. Asked once per column, not per value.
bool needsPlainForm(Database &db, const QSqlField &field)
{
    switch (db.dialect().kind()) {
    case SqlDialect::Kind::Sqlite:
        // Only a text stored in a time column changes.
        return db.fromDriver(field, QVariant(QStringLiteral("2000-01-01 00:00:00"))).typeId() != QMetaType::QString;
    case SqlDialect::Kind::Firebird: {
        constexpr int kFixedText = 452, kBlob = 520; // the server's SQL_TEXT and SQL_BLOB
        const int type = field.typeID() & ~1;
        return type == kFixedText || type == kBlob;
    }
    case SqlDialect::Kind::Odbc:
        break;
    }
    return true;
}

// Reads every row of a query, giving each value in its plain form (see Database::fromDriver).
template<typename RowFn>
qint64 forEachRow(Database &db, QSqlQuery &q, RowFn &&row)
{
    const QSqlRecord record = q.record();
    QList<QSqlField> fields;
    QList<bool> convert;
    for (int i = 0; i < record.count(); ++i) {
        fields << record.field(i);
        convert << needsPlainForm(db, fields.last());
    }
    QVariantList values(fields.size());
    qint64 n = 0;
    while (q.next()) {
        for (int i = 0; i < fields.size(); ++i)
            values[i] = convert.at(i) ? db.fromDriver(fields.at(i), q.value(i)) : q.value(i);
        row(values);
        ++n;
    }
    if (q.lastError().isValid())
        throw db.errorFrom(q.lastError());
    return n;
}

// One value in a form that is the same whatever driver stored it.
void appendCanonical(QByteArray &out, const QVariant &value, FieldType type, int scale)
{
    if (value.isNull() || !value.isValid()) {
        out += '\x01';
        return;
    }
    switch (type) {
    case ftInteger:
    case ftLargeint:
        out += QByteArray::number(value.toLongLong());
        break;
    case ftFloat:
        out += QByteArray::number(value.toDouble(), 'g', 15);
        break;
    case ftBCD:
        out += QByteArray::number(value.toDouble(), 'f', scale > 0 ? scale : 2);
        break;
    case ftDate:
    case ftTime:
    case ftDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.isValid())
            out += dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toUtf8();
        else if (value.toString().isEmpty())
            out += '\x01'; // an empty text where a time belongs is no time
        else
            out += value.toString().toUtf8();
        break;
    }
    case ftBlob:
        out += value.toByteArray().toHex();
        break;
    default:
        out += value.toString().toUtf8();
        break;
    }
}

// The part of a table's checksum that one row adds: the row's values in their canonical form,
// hashed. `canonical` is scratch space kept between rows.
quint64 rowChecksum(const QVariantList &values, const QList<columncatalog::ColumnInfo> &columns, QByteArray &canonical)
{
    canonical.clear();
    for (int i = 0; i < values.size(); ++i) {
        appendCanonical(canonical, values.at(i), columns.at(i).type, columns.at(i).scale);
        canonical += '\x1f';
    }
    const QByteArray hash = QCryptographicHash::hash(canonical, QCryptographicHash::Sha1);
    quint64 part = 0;
    for (int i = 0; i < 8; ++i)
        part = (part << 8) | quint8(hash.at(i));
    return part;
}

quint64 checksumOf(Database &db, const QString &table, const QList<columncatalog::ColumnInfo> &columns, qint64 *rows)
{
    QStringList names;
    for (const columncatalog::ColumnInfo &c : columns)
        names << c.name;
    QSqlQuery q = db.exec(selectAll(db, table, names));
    quint64 sum = 0;
    QByteArray canonical;
    const qint64 n = forEachRow(db, q, [&](const QVariantList &values) {
        sum += rowChecksum(values, columns, canonical); // a sum: the rows' order does not matter, a repeated row counts twice
    });
    if (rows)
        *rows = n;
    return sum;
}

// The columns of a source table, checked for plain names.
QList<columncatalog::ColumnInfo> sourceColumns(Database &source, const QString &table)
{
    const QList<columncatalog::ColumnInfo> columns = columncatalog::columns(source, table);
    for (const columncatalog::ColumnInfo &c : columns)
        checkedName(c.name, QStringLiteral("column"));
    return columns;
}

// --- The embedded site being moved ------------------------------------------------------------

struct ListedDatabase
{
    QString name;
    QString location; // a folder of the embedded site, or already a server location
    bool folder = false;
};

QString fileNameFor(const QString &listName, QSet<QString> &taken)
{
    QString base = listName.toLower();
    base.replace(QRegularExpression(QStringLiteral("[^a-z0-9_-]+")), QStringLiteral("_"));
    base.remove(QRegularExpression(QStringLiteral("^_+|_+$")));
    if (base.isEmpty() || base == QLatin1String("global") || base == QLatin1String("central"))
        base = QStringLiteral("employees_") + base;
    QString name = base;
    for (int n = 2; taken.contains(name); ++n)
        name = base + QLatin1Char('_') + QString::number(n);
    taken.insert(name);
    return name;
}

// Copies the files of a shared folder (settings, audit files, logo, documents) into the new
// site, leaving out the embedded databases and the folders `skip` names.
void copySharedFiles(const QString &from, const QString &to, const QStringList &skip)
{
    if (!QFileInfo(from).isDir())
        return;
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir base(from);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = base.relativeFilePath(file);
        const QString name = QFileInfo(file).fileName();
        if (name.startsWith(QLatin1String("kestrum.db")))
            continue;
        bool skipped = false;
        for (const QString &s : skip)
            skipped = skipped || relative.startsWith(s + QLatin1Char('/'));
        if (skipped)
            continue;
        const QString target = paths::join(to, relative);
        QString why;
        if (!paths::createFolders(QFileInfo(target).absolutePath(), paths::SiteFolderMode, &why))
            throw ServerSiteError(QStringLiteral("Cannot create the folder %1: %2").arg(QFileInfo(target).absolutePath(), why));
        if (QFileInfo::exists(target))
            continue;
        if (!QFile::copy(file, target))
            throw ServerSiteError(QStringLiteral("Cannot copy %1 to %2").arg(file, target));
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::WriteGroup);
    }
}

} } // namespace KESTRUM_UNITY_ID

// --- Locations ---------------------------------------------------------------------------------

ServerLocation ServerLocation::parse(const QString &text)
{
    const QString t = text.trimmed();
    const int colon = t.indexOf(QLatin1Char(':'));
    ServerLocation l;
    if (colon > 0) {
        l.host = t.left(colon).trimmed();
        l.folder = QDir::cleanPath(t.mid(colon + 1).trimmed());
    }
    if (l.host.isEmpty() || !l.folder.startsWith(QLatin1Char('/')) || l.host.contains(QLatin1Char(' ')))
        throw ServerSiteError(QStringLiteral("\"%1\" is no server location: give the server's host name and a folder on the "
                                             "server, as in db.example.org:/var/lib/kestrum")
                                  .arg(text));
    return l;
}

QString ServerLocation::text() const
{
    return host + QLatin1Char(':') + folder;
}

QString ServerLocation::database(const QString &name) const
{
    return host + QLatin1Char(':') + folder + QLatin1Char('/') + name + QStringLiteral(".fdb");
}

// --- Set-up and joining ------------------------------------------------------------------------

void SetUpServerSite(const ServerSiteOptions &options)
{
    using namespace KESTRUM_UNITY_ID;
    if (options.siteFolder.trimmed().isEmpty())
        throw ServerSiteError(QStringLiteral("No shared site folder is given."));
    const ServerFolders f = ServerFolders::under(options.siteFolder);
    const SiteDescription site{options.server.text(), options.server.database(QStringLiteral("global")),
                               options.server.database(QStringLiteral("central"))};
    const QString employeeLocation = options.server.database(QStringLiteral("default"));

    // The server first: nothing is written on this machine when it cannot be reached.
    say(options.progress, QStringLiteral("Connecting to %1").arg(options.server.host));
    // The databases are made by the site's own database user: the one the site folder names
    // already, else a new one the server's administrator adds. Without an administrator's
    // login the site shares the fixed user.
    ServerLogin login = SiteServerLogin(f.global);
    const bool newLogin = !options.admin.isEmpty() && login.user == FixedServerLogin().user;
    if (newLogin) {
        login = GenerateServerLogin();
        CreateServerUser(options.server, options.admin, login);
        say(options.progress, QStringLiteral("The site's databases belong to its own database user %1").arg(login.user));
    }
    NewServerDatabases made(login);
    QPair<QString, QString> current;
    {
        auto global = openServerDatabase(aliases::VezozaVU(), site.global, &made);
        auto central = openServerDatabase(aliases::CentralGlobal(), site.central, &made);
        auto employee = openServerDatabase(aliases::Employee(), employeeLocation, &made);

        f.create();
        if (newLogin)
            WriteSiteServerLogin(f.global, login);
        auto dblist = openFolderDatabase(aliases::TavrenDBlist(), f.dblist, true);
        auto local = openFolderDatabase(aliases::TavrenLocaldat(), f.local, true);
        say(options.progress, QStringLiteral("Creating the tables"));
        FillSiteDatabases({*global, *central, *employee, *dblist, *local}, employeeLocation, GetWindowsUserName());
        current = firstEmployeeDatabase(*dblist);
    }
    made.forceWrites();

    // Automatic log-in lets anyone at a machine whose login name is an administrator's in
    // without a password: on a server reached from several machines it is offered, not set.
    IniFile globalIni(f.global + QStringLiteral("Global.ini"));
    if (globalIni.readString(QStringLiteral("Autologin"), QStringLiteral("On")).isEmpty())
        globalIni.writeString(QStringLiteral("Autologin"), QStringLiteral("On"), options.autoLogin ? QStringLiteral("1") : QStringLiteral("0"));
    WriteGlobalIniDefaults(globalIni);
    site.write(f.global);
    WriteSiteStarterFiles(f.global);
    RegisterProgramLibraries();
    writeMachineSettings(f, site, current.first, current.second);
    say(options.progress, QStringLiteral("The site in %1 uses the server %2").arg(f.site, options.server.text()));
    if (!globalIni.readBool(QStringLiteral("Autologin"), QStringLiteral("On"), false))
        say(options.progress, QStringLiteral("Set your log-in password with: Kestrum --set-password %1 (or set the site up with "
                                             "--autologin to be let in by your login name alone)")
                                  .arg(GetWindowsUserName()));
}

QString ServerSiteDatabaseLocation(const QString &name)
{
    using namespace KESTRUM_UNITY_ID;
    const QString server = IniFile(GlobalIniFileName()).readString(kSiteSection, QStringLiteral("Server"));
    if (server.isEmpty())
        return {};
    QString file = name.trimmed().toLower();
    for (QChar &c : file) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    return ServerLocation::parse(server).database(file);
}

void JoinServerSite(const QString &siteFolder, const SiteProgress &progress)
{
    using namespace KESTRUM_UNITY_ID;
    const ServerFolders f = ServerFolders::under(siteFolder);
    const SiteDescription site = SiteDescription::read(f.global);
    refuseUnreadable(Database::standardDatabaseFile(f.dblist));
    if (!QFileInfo::exists(Database::standardDatabaseFile(f.dblist)))
        throw ServerSiteError(QStringLiteral("The folder %1 holds no database list (%2).").arg(f.site, f.dblist));
    say(progress, QStringLiteral("Connecting to %1").arg(site.server));
    // Opened only: a machine that joins changes no site database.
    const ServerLogin login = SiteServerLogin(f.global);
    openServerDatabase(aliases::VezozaVU(), site.global, nullptr, login);
    openServerDatabase(aliases::CentralGlobal(), site.central, nullptr, login);
    auto dblist = openFolderDatabase(aliases::TavrenDBlist(), f.dblist, false);
    const QPair<QString, QString> current = firstEmployeeDatabase(*dblist);

    // A second join started on this machine at the same moment waits: one at a time fills the
    // machine's local database and writes its settings.
    const SiteSetUpLock machine(paths::windowsDir());
    QString why;
    if (!paths::createFolders(f.local, paths::SiteFolderMode, &why))
        throw ServerSiteError(QStringLiteral("Cannot create the folder %1: %2").arg(f.local, why));
    auto local = openFolderDatabase(aliases::TavrenLocaldat(), f.local, true);
    FillLocalDatabase(*local);
    newsite::WriteStarterReports(paths::besideProgram(QStringLiteral("reports")));
    RegisterProgramLibraries();
    writeMachineSettings(f, site, current.first, current.second);
    say(progress, QStringLiteral("This machine uses the site in %1 on the server %2").arg(f.site, site.server));
}

// --- The site's own database login ------------------------------------------------------------

namespace { namespace KESTRUM_UNITY_ID {

// Random letters and digits.
QString randomText(int length, const QString &alphabet)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet.at(int(QRandomGenerator::system()->bounded(quint32(alphabet.size()))));
    return text;
}

// Runs statements as the server's administrator on a scratch database of the server's folder
// (the server's own user database takes no remote connection).
void asServerAdministrator(const ServerLocation &server, const ServerLogin &admin, const QStringList &statements)
{
    const QString scratch = server.database(QStringLiteral("kestrum-admin-") + randomText(8, QStringLiteral("0123456789abcdef")));
    try {
        Database::runFirebirdAdministration(scratch, admin.user, admin.password, statements);
    } catch (const DbError &e) {
        throw ServerSiteError(QStringLiteral("The server %1 did not let its administrator %2 manage its database users: %3")
                                  .arg(server.host, admin.user, e.message()));
    }
}

} } // namespace KESTRUM_UNITY_ID

ServerLogin GenerateServerLogin()
{
    using namespace KESTRUM_UNITY_ID;
    return {QStringLiteral("KST_") + randomText(10, QStringLiteral("0123456789ABCDEF")),
            randomText(24, QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789"))};
}

void CreateServerUser(const ServerLocation &server, const ServerLogin &admin, const ServerLogin &user)
{
    KESTRUM_UNITY_ID::asServerAdministrator(
        server, admin,
        {QStringLiteral("CREATE USER %1 PASSWORD '%2'").arg(user.user, user.password),
         QStringLiteral("GRANT CREATE DATABASE TO USER %1").arg(user.user)});
}

void DropServerUser(const ServerLocation &server, const ServerLogin &admin, const QString &user)
{
    KESTRUM_UNITY_ID::asServerAdministrator(
        server, admin, {QStringLiteral("REVOKE CREATE DATABASE FROM USER %1").arg(user), QStringLiteral("DROP USER %1").arg(user)});
}

// --- Copying -----------------------------------------------------------------------------------

namespace { namespace KESTRUM_UNITY_ID {

// The tables of a list that hold a row, asked in a few statements rather than one per table
// (most tables of a site are empty; on a server each statement is a round trip).
QSet<QString> tablesWithRows(Database &db, const QStringList &tables)
{
    constexpr int kPerStatement = 50;
    QSet<QString> found;
    for (qsizetype from = 0; from < tables.size(); from += kPerStatement) {
        QStringList parts;
        for (const QString &table : tables.mid(from, kPerStatement))
            parts << QStringLiteral("SELECT CAST('%1' AS VARCHAR(63)) AS tname, COUNT(*) AS n FROM %2")
                         .arg(table, db.dialect().quoteIdentifier(table));
        const ResultSet rows = db.select(QStringLiteral("SELECT c.tname FROM (%1) c WHERE c.n > 0").arg(parts.join(QStringLiteral(" UNION ALL "))));
        for (const QVariantList &row : rows.rows)
            found.insert(row.value(0).toString().trimmed());
    }
    return found;
}

// Every table and column of the source made on the target where missing.
void prepareTargetTables(Database &source, Database &target)
{
    QSet<QString> targetTables;
    for (const QString &name : target.tableNames())
        targetTables.insert(name.toUpper());
    for (const QString &table : source.tableNames())
        prepareTargetTable(source, target, checkedName(table, QStringLiteral("table")), sourceColumns(source, table), targetTables);
}

} } // namespace KESTRUM_UNITY_ID

QList<CopiedTable> CopyDatabaseTables(Database &source, Database &target, const QString &label, const SiteProgress &progress)
{
    using namespace KESTRUM_UNITY_ID;
    const SqlDialect &dialect = target.dialect();
    // The server's catalogue read once for the questions about every table, not per table.
    Database::CatalogueScope targetCatalogue(target);
    QList<QPair<QString, QList<columncatalog::ColumnInfo>>> tables;
    for (const QString &table : source.tableNames()) {
        checkedName(table, QStringLiteral("table"));
        tables.append({table, sourceColumns(source, table)});
    }
    // Tables and columns first, committed: a server cannot use a table in the transaction
    // that made it.
    prepareTargetTables(source, target);

    QStringList tableNames;
    for (const auto &t : std::as_const(tables))
        tableNames << t.first;
    // The source's empty tables are only emptied on the target, where it holds rows, and
    // checked together.
    const QSet<QString> sourceFull = tablesWithRows(source, tableNames);
    QStringList sourceEmpty;
    for (const QString &table : std::as_const(tableNames)) {
        if (!sourceFull.contains(table))
            sourceEmpty << table;
    }

    QList<CopiedTable> copied;
    {
        TransactionGuard guard(target);
        for (const QString &table : tablesWithRows(target, sourceEmpty))
            target.execute(QStringLiteral("DELETE FROM ") + dialect.quoteIdentifier(table));
        for (const auto &[table, columns] : tables) {
            if (!sourceFull.contains(table)) {
                CopiedTable c;
                c.database = label;
                c.table = table;
                say(progress, QStringLiteral("%1: %2 0 rows").arg(label, table));
                copied << c;
                continue;
            }
            QStringList names, placeholders;
            for (int i = 0; i < columns.size(); ++i) {
                names << dialect.quoteIdentifier(columns.at(i).name);
                placeholders << QStringLiteral(":c%1").arg(i);
            }
            QSqlQuery insert = target.newQuery();
            const QStringList order = target.prepare(insert, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                                 .arg(dialect.quoteIdentifier(table), names.join(QStringLiteral(", ")),
                                                                      placeholders.join(QStringLiteral(", "))));
            // The statement's place of each source column, found once: the rows are bound by place.
            QList<int> place(columns.size(), -1);
            for (int p = 0; p < order.size(); ++p) {
                QString name = order.at(p);
                name.remove(QRegularExpression(QStringLiteral("^:?[cC]")));
                bool ok = false;
                const int i = name.toInt(&ok);
                if (!ok)
                    continue;
                if (i >= 0 && i < place.size())
                    place[i] = p;
            }
            QStringList columnNames;
            for (const columncatalog::ColumnInfo &c : columns)
                columnNames << c.name;
            // A failure names the database, the table and the row (by its key).
            QList<int> keyColumns;
            for (const QString &k : columncatalog::primaryKey(source, table))
                keyColumns << int(columnNames.indexOf(k));
            QString failedRow;
            qint64 n = 0;
            CopiedTable c;
            c.database = label;
            c.table = table;
            try {
                // The source's rows replace what the target's set-up (or a move that stopped) left.
                target.execute(QStringLiteral("DELETE FROM ") + dialect.quoteIdentifier(table));
                QSqlQuery read = source.exec(selectAll(source, table, columnNames));
                QByteArray canonical;
                n = forEachRow(source, read, [&](const QVariantList &values) {
                    for (int i = 0; i < values.size(); ++i) {
                        if (place.at(i) >= 0)
                            insert.bindValue(place.at(i), dialect.toDriver(values.at(i)));
                    }
                    if (!insert.exec()) {
                        QStringList key;
                        for (int k : std::as_const(keyColumns)) {
                            if (k >= 0)
                                key << columnNames.at(k) + QStringLiteral(" = ") + values.value(k).toString();
                        }
                        failedRow = key.isEmpty() ? QStringLiteral(", row %1").arg(n + 1)
                                                  : QStringLiteral(", the row with %1").arg(key.join(QStringLiteral(", ")));
                        throw target.errorFrom(insert.lastError());
                    }
                    // The source's side of the check, from the same read.
                    c.sourceChecksum += rowChecksum(values, columns, canonical);
                    ++n;
                });
            } catch (const DbError &e) {
                throw ServerSiteError(QStringLiteral("Copying the database %1 (%2), table %3%4 failed: %5\nNothing of this "
                                                     "database's rows was kept. Put the cause right and run the move again: "
                                                     "it copies into what it made before.")
                                          .arg(label, target.describedLocation(), table, failedRow, e.message()));
            }
            c.sourceRows = n;
            say(progress, QStringLiteral("%1: %2 %3 rows").arg(label, table).arg(n));
            copied << c;
        }
        guard.commit();
    }
    // Checked once committed: the target read back as it is stored, against what was read
    // from the source.
    const QSet<QString> targetFull = tablesWithRows(target, sourceEmpty);
    for (int i = 0; i < tables.size(); ++i) {
        CopiedTable &c = copied[i];
        if (sourceFull.contains(c.table) || targetFull.contains(c.table))
            c.targetChecksum = checksumOf(target, tables.at(i).first, tables.at(i).second, &c.targetRows);
    }
    return copied;
}

quint64 TableChecksum(Database &db, const QString &table, const QStringList &columns)
{
    using namespace KESTRUM_UNITY_ID;
    QList<columncatalog::ColumnInfo> infos;
    const QList<columncatalog::ColumnInfo> all = columncatalog::columns(db, checkedName(table, QStringLiteral("table")));
    for (const QString &name : columns) {
        for (const columncatalog::ColumnInfo &c : all) {
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                infos << c;
        }
    }
    return checksumOf(db, table, infos, nullptr);
}

// --- Moving an embedded site -------------------------------------------------------------------

namespace { namespace KESTRUM_UNITY_ID {

// The file in the new site's folder that names the server databases a move has begun to
// fill, so that a move that stopped (an error, a lost connection) can be run again into them.
// It goes once the move is complete.
QString moveRecordFile(const ServerFolders &f)
{
    return paths::join(f.site, QStringLiteral("MoveInProgress.ini"));
}

// Text values of the source longer than the target's text columns hold: "database, table,
// column: length (key)". Read before any row is written, after the target's tables exist; one
// read of each table for all its text columns.
QStringList valuesTooWide(Database &source, Database &target, const QString &label)
{
    constexpr int kShownPerColumn = 3;
    QStringList found;
    for (const QString &table : source.tableNames()) {
        QHash<QString, QString> sourceNames; // upper case -> as the source spells it
        for (const QString &name : source.columnNames(table))
            sourceNames.insert(name.toUpper(), name);
        struct Checked
        {
            QString name;
            int size = 0;
            QStringList found;
        };
        QList<Checked> checked;
        for (const columncatalog::ColumnInfo &c : columncatalog::columns(target, table)) {
            if (c.type == ftString && c.size > 0 && sourceNames.contains(c.name.toUpper()))
                checked.append({sourceNames.value(c.name.toUpper()), c.size, {}});
        }
        if (checked.isEmpty())
            continue;
        const QStringList key = columncatalog::primaryKey(source, table);
        QStringList select, wider;
        for (const QString &k : key)
            select << source.dialect().quoteIdentifier(k);
        for (const Checked &c : std::as_const(checked)) {
            const QString length = QStringLiteral("length(%1)").arg(source.dialect().quoteIdentifier(c.name));
            select << length;
            wider << QStringLiteral("%1 > %2").arg(length).arg(c.size);
        }
        QSqlQuery q = source.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                      .arg(select.join(QStringLiteral(", ")), source.dialect().quoteIdentifier(table),
                                           wider.join(QStringLiteral(" OR "))));
        while (q.next()) {
            QStringList keyText;
            for (int i = 0; i < key.size(); ++i)
                keyText << key.at(i) + QStringLiteral(" = ") + q.value(i).toString();
            for (int j = 0; j < checked.size(); ++j) {
                Checked &c = checked[j];
                const int length = q.value(int(key.size()) + j).toInt();
                if (length <= c.size || c.found.size() >= kShownPerColumn)
                    continue;
                c.found << QStringLiteral("database %1, table %2, column %3: %4 characters where the server's column holds %5%6")
                               .arg(label, table, c.name)
                               .arg(length)
                               .arg(c.size)
                               .arg(keyText.isEmpty() ? QString() : QStringLiteral(" (") + keyText.join(QStringLiteral(", ")) + QLatin1Char(')'));
            }
        }
        if (q.lastError().isValid())
            throw source.errorFrom(q.lastError());
        for (const Checked &c : std::as_const(checked))
            found << c.found;
    }
    return found;
}

} } // namespace KESTRUM_UNITY_ID

QList<CopiedTable> MoveSiteToServer(const ServerSiteOptions &options)
{
    using namespace KESTRUM_UNITY_ID;
    if (SiteSetUpNeeded())
        throw ServerSiteError(QStringLiteral("This machine has no site to move."));
    if (GetDatabaseDriverType() != kStandard)
        throw ServerSiteError(QStringLiteral("This machine's site already uses a server (%1), not the embedded database.")
                                  .arg(GetDatabaseDriverType()));
    const QString sourceGlobal = GetGlobalSystemDirectory();
    const QString sourceCentral = GetCentralSystemDirectory();
    const QString sourceLocal = GetLocalDataDirectory();
    if (options.siteFolder.trimmed().isEmpty())
        throw ServerSiteError(QStringLiteral("No shared folder is given for the new site."));
    const ServerFolders f = ServerFolders::under(options.siteFolder);
    if (QDir::cleanPath(f.global) == QDir::cleanPath(sourceGlobal))
        throw ServerSiteError(QStringLiteral("The new site needs a folder of its own, not the folder of the embedded site (%1).")
                                  .arg(f.site));

    // What moves: the system databases, each employee database of the list kept in a folder.
    auto sourceList = openFolderDatabase(aliases::TavrenDBlist(), sourceGlobal + QStringLiteral("dblist/"), false);
    const ResultSet listRows = sourceList->select(QStringLiteral("SELECT Name, Location FROM DBLIST ORDER BY Name"));
    QSet<QString> taken{QStringLiteral("global"), QStringLiteral("central")};
    struct Move
    {
        QString label;
        QString alias;
        QString sourceFolder;
        QString target;
        QString listName;
    };
    QList<Move> moves{{QStringLiteral("global"), aliases::VezozaVU(), sourceGlobal, options.server.database(QStringLiteral("global")), {}},
                      {QStringLiteral("central"), aliases::CentralGlobal(), sourceCentral,
                       options.server.database(QStringLiteral("central")), {}}};
    for (int i = 0; i < listRows.rows.size(); ++i) {
        const QString name = listRows.value(i, QStringLiteral("Name")).toString();
        const QString folder = paths::withTrailingSeparator(paths::normalise(listRows.value(i, QStringLiteral("Location")).toString()));
        if (!QFileInfo::exists(Database::standardDatabaseFile(folder)))
            continue; // not a database of this site's folders: the list keeps it as it is
        const QString file = fileNameFor(name, taken);
        moves.append({file, aliases::Employee(), folder, options.server.database(file), name});
    }

    // A move into this folder that stopped before its end named its targets: those may hold
    // what it copied, which this run replaces.
    QSet<QString> resumed;
    const QString record = moveRecordFile(f);
    if (QFileInfo::exists(record)) {
        const IniFile ini(record);
        if (QDir::cleanPath(ini.readString(QStringLiteral("Move"), QStringLiteral("Source"))) != QDir::cleanPath(sourceGlobal))
            throw ServerSiteError(QStringLiteral("The folder %1 holds a move of another site that has not ended (%2). "
                                                 "Nothing has been changed.")
                                      .arg(f.site, record));
        for (const QString &key : ini.readSection(QStringLiteral("Targets")))
            resumed.insert(ini.readString(QStringLiteral("Targets"), key));
    }

    // The databases are made by, and belong to, the site's own database user, which the server's
    // administrator adds; a move that stopped goes on as the user it made its databases with.
    // Without an administrator's login the site shares the fixed user with the sibling products.
    const bool ownLogin = resumed.isEmpty() && !options.admin.isEmpty();

    // Every target checked before anything is written: reachable, and empty where it exists. A
    // new database user can only use databases of its own: any that exists already is refused.
    say(options.progress, QStringLiteral("Connecting to %1").arg(options.server.host));
    const ServerLogin checkLogin = ownLogin ? options.admin : resumed.isEmpty() ? FixedServerLogin() : SiteServerLogin(f.global);
    for (const Move &m : moves) {
        if (resumed.contains(m.target))
            continue;
        auto db = connection(m.alias, driverType(), serverParams(m.target, checkLogin));
        try {
            db->open();
        } catch (const DbError &) {
            continue; // not there yet: made below (a server that cannot be reached fails there)
        }
        if (ownLogin)
            throw ServerSiteError(QStringLiteral("The database %1 already exists on the server. The site is moved only into "
                                                 "new databases, made by its own database user; nothing has been changed.")
                                      .arg(m.target));
        const QString full = tableWithRows(*db);
        if (!full.isEmpty())
            throw ServerSiteError(QStringLiteral("The database %1 on the server already holds data (table %2). The site is "
                                                 "moved only into new, empty databases; nothing has been changed.")
                                      .arg(m.target, full));
    }

    if (resumed.isEmpty() && QFileInfo::exists(Database::standardDatabaseFile(f.dblist))) {
        auto list = openFolderDatabase(aliases::TavrenDBlist(), f.dblist, false);
        if (!tableWithRows(*list).isEmpty())
            throw ServerSiteError(QStringLiteral("The folder %1 already holds a site's database list; the site is moved only "
                                                 "into a new folder. Nothing has been changed.")
                                      .arg(f.site));
    }

    ServerLogin login = checkLogin;
    if (ownLogin) {
        login = GenerateServerLogin();
        CreateServerUser(options.server, options.admin, login);
        say(options.progress, QStringLiteral("The site's databases belong to its own database user %1").arg(login.user));
    }
    QList<CopiedTable> copied;
    f.create();
    // The shared files first, so that the site's login is kept beside its settings from the
    // start: a move run again after a stop finds the user its databases belong to.
    copySharedFiles(sourceGlobal, f.global, {QStringLiteral("dblist")});
    copySharedFiles(sourceCentral, f.central, {});
    if (ownLogin)
        WriteSiteServerLogin(f.global, login);
    {
        IniFile ini(record);
        QList<QPair<QString, QString>> targets;
        for (const Move &m : moves)
            targets.append({m.label, m.target});
        ini.writeString(QStringLiteral("Move"), QStringLiteral("Source"), sourceGlobal);
        ini.writeStrings(QStringLiteral("Targets"), targets);
    }
    NewServerDatabases made(login);
    for (const QString &target : std::as_const(resumed))
        made.add(target); // made by the run that stopped: forced writes still off
    // The tables first, then what will not fit checked before any row is written.
    std::vector<std::pair<std::unique_ptr<Database>, std::unique_ptr<Database>>> opened;
    QStringList tooWide;
    for (const Move &m : moves) {
        auto source = openFolderDatabase(m.alias, m.sourceFolder, false);
        auto target = openServerDatabase(m.alias, m.target, &made);
        // The declared tables with their keys and indexes, then whatever the source holds.
        if (m.alias == aliases::VezozaVU()) {
            createMissingTables(*target, aliases::VezozaVU());
            createMissingTables(*target, aliases::GlobalProd());
        } else {
            createMissingTables(*target, m.alias);
        }
        {
            Database::CatalogueScope targetCatalogue(*target);
            prepareTargetTables(*source, *target);
            tooWide << valuesTooWide(*source, *target, m.label);
        }
        opened.emplace_back(std::move(source), std::move(target));
    }
    if (!tooWide.isEmpty()) {
        constexpr int kShown = 20;
        throw ServerSiteError(QStringLiteral("The move stopped before copying any row: %1 value(s) are longer than the "
                                             "server's columns hold:\n%2%3\nShorten them in the embedded site, then run the "
                                             "move again. This machine still uses the embedded site.")
                                  .arg(tooWide.size())
                                  .arg(tooWide.mid(0, kShown).join(QLatin1Char('\n')),
                                       tooWide.size() > kShown ? QStringLiteral("\n...") : QString()));
    }
    for (int i = 0; i < moves.size(); ++i)
        copied << CopyDatabaseTables(*opened.at(size_t(i)).first, *opened.at(size_t(i)).second, moves.at(i).label,
                                     options.progress);
    opened.clear();
    made.forceWrites();

    // The list with the new locations, this machine's local database.
    {
        auto list = openFolderDatabase(aliases::TavrenDBlist(), f.dblist, true);
        createMissingTables(*list, aliases::DBList());
        copied << CopyDatabaseTables(*sourceList, *list, QStringLiteral("dblist"), options.progress);
        TransactionGuard guard(*list);
        for (const Move &m : moves) {
            if (!m.listName.isEmpty())
                list->execute(QStringLiteral("UPDATE DBLIST SET Location = :location WHERE Name = :name"),
                              {{QStringLiteral("location"), m.target}, {QStringLiteral("name"), m.listName}});
        }
        guard.commit();
    }
    if (QFileInfo::exists(Database::standardDatabaseFile(sourceLocal))) {
        auto target = openFolderDatabase(aliases::TavrenLocaldat(), f.local, true);
        if (tableWithRows(*target).isEmpty()) {
            auto source = openFolderDatabase(aliases::TavrenLocaldat(), sourceLocal, false);
            FillLocalDatabase(*target);
            copied << CopyDatabaseTables(*source, *target, QStringLiteral("local"), options.progress);
        }
    }

    for (const CopiedTable &c : std::as_const(copied)) {
        if (!c.matches())
            throw ServerSiteError(QStringLiteral("The copy of %1 table %2 does not match its source (%3 rows read, %4 stored). "
                                                 "This machine still uses the embedded site.")
                                      .arg(c.database, c.table)
                                      .arg(c.sourceRows)
                                      .arg(c.targetRows));
    }

    const SiteDescription site{options.server.text(), options.server.database(QStringLiteral("global")),
                               options.server.database(QStringLiteral("central"))};
    site.write(f.global);
    // The current employee database follows its move.
    QString currentName = GetCurrentDatabaseName();
    QString currentLocation = ReadCurrentDatabaseLocation();
    for (const Move &m : moves) {
        if (!m.listName.isEmpty() && QDir::cleanPath(m.sourceFolder) == QDir::cleanPath(paths::normalise(currentLocation)))
            currentLocation = m.target;
    }
    writeMachineSettings(f, site, currentName, currentLocation);
    QFile::remove(record);
    say(options.progress, QStringLiteral("Moved: %1 tables checked; this machine now uses %2 on the server %3")
                              .arg(copied.size())
                              .arg(f.site, options.server.text()));
    return copied;
}

// --- The embedded site's place -----------------------------------------------------------------

void CheckEmbeddedFolderIsLocal(const QString &folder)
{
    if (folder.trimmed().isEmpty() || !paths::isNetworkFileSystem(folder))
        return;
    throw ServerSiteError(
        QStringLiteral("The folder %1 lies on a network file system (%2). The embedded database must not be used from a "
                       "network folder: machines sharing it would corrupt it or lock each other out.\n"
                       "Keep an embedded site on this machine's own disk, or move it onto a shared Firebird server "
                       "(Kestrum --move-site-to-server <host>:<folder> --site <shared folder>) and let each machine join it "
                       "(Kestrum --join-server-site <shared folder>).")
            .arg(folder, paths::fileSystemType(folder)));
}

void CheckEmbeddedSiteIsLocal()
{
    if (SiteSetUpNeeded() || GetDatabaseDriverType() != KESTRUM_UNITY_ID::kStandard)
        return;
    for (const QString &folder : {GetGlobalSystemDirectory(), GetCentralSystemDirectory(), GetLocalDataDirectory(),
                                  paths::normalise(ReadCurrentDatabaseLocation())})
        CheckEmbeddedFolderIsLocal(folder);
}

// --- Command line ------------------------------------------------------------------------------

bool IsServerSiteCommand(const QStringList &arguments)
{
    static const QStringList commands{QStringLiteral("--setup-server-site"), QStringLiteral("--join-server-site"),
                                      QStringLiteral("--move-site-to-server")};
    return arguments.size() > 1 && commands.contains(arguments.at(1));
}

int RunServerSiteCommand(const QStringList &arguments, const SiteProgress &out, const SiteProgress &err,
                         const std::function<QString(const QString &prompt)> &readSecret)
{
    const QString usage = QStringLiteral(
        "Usage:\n"
        "  Kestrum --setup-server-site <host>:<folder> [--site <shared folder>] [--autologin]\n"
        "          (--server-admin <user> | --shared-login)\n"
        "  Kestrum --join-server-site <shared folder>\n"
        "  Kestrum --move-site-to-server <host>:<folder> --site <shared folder>\n"
        "          (--server-admin <user> | --shared-login)");
    if (!IsServerSiteCommand(arguments) || arguments.size() < 3) {
        err(usage);
        return 2;
    }
    const QString command = arguments.at(1);
    QString site;
    bool autoLogin = false;
    bool sharedLogin = false;
    ServerLogin admin;
    const bool setUp = command == QLatin1String("--setup-server-site");
    // Both the set-up and the move make the site's databases on the server.
    const bool makesDatabases = setUp || command == QLatin1String("--move-site-to-server");
    for (int i = 3; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--site") && i + 1 < arguments.size()) {
            site = arguments.at(++i);
        } else if (arguments.at(i) == QLatin1String("--autologin") && setUp) {
            autoLogin = true;
        } else if (arguments.at(i) == QLatin1String("--server-admin") && makesDatabases && i + 1 < arguments.size()) {
            admin.user = arguments.at(++i);
        } else if (arguments.at(i) == QLatin1String("--shared-login") && makesDatabases) {
            sharedLogin = true;
        } else {
            err(usage);
            return 2;
        }
    }
    try {
        if (command == QLatin1String("--join-server-site")) {
            if (!site.isEmpty()) {
                err(usage);
                return 2;
            }
            JoinServerSite(paths::normalise(arguments.at(2)), out);
            return 0;
        }
        const ServerLocation server = ServerLocation::parse(arguments.at(2));
        if (!setUp && site.isEmpty()) {
            err(QStringLiteral("Name the shared folder of the new site with --site.\n") + usage);
            return 2;
        }
        if (admin.isEmpty() == !sharedLogin) {
            err(QStringLiteral("Give the server administrator's login with --server-admin <user>, so that the site gets a "
                               "database user of its own, or say --shared-login to share the fixed database user with "
                               "the sibling products.\n")
                + usage);
            return 2;
        }
        if (!admin.isEmpty()) {
            // The administrator's password is asked for, or taken from the environment of a
            // script; it is never shown or kept.
            admin.password = qEnvironmentVariable("KESTRUM_SERVER_ADMIN_PASSWORD");
            if (admin.password.isEmpty() && readSecret)
                admin.password = readSecret(QStringLiteral("Password of the server's administrator %1: ").arg(admin.user));
            if (admin.password.isEmpty()) {
                err(QStringLiteral("No password was given for the server's administrator %1.").arg(admin.user));
                return 2;
            }
        }
        if (setUp) {
            ServerSiteOptions options{server, site.isEmpty() ? DefaultSiteDirectory() : paths::normalise(site), out, autoLogin};
            options.admin = admin;
            SetUpServerSite(options);
            return 0;
        }
        ServerSiteOptions options{server, paths::normalise(site), out};
        options.admin = admin;
        MoveSiteToServer(options);
        return 0;
    } catch (const ServerSiteError &e) {
        err(e.message());
    } catch (const DbError &e) {
        err(e.message());
    } catch (const std::exception &e) {
        err(QString::fromLocal8Bit(e.what()));
    }
    return 1;
}
