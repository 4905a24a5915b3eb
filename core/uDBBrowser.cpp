/*
 * Lists, chooses and creates the databases recorded in the DBLIST table, for callers of the
 * automation object and for other C++ code. NewDB asks for a name, a description and, for a folder
 * database, a folder, creates the database and only then adds its row. Execute passes the shown
 * rows to the installed chooser and keeps the answer, which the Database method hands out as an
 * object. The chooser, the database maker and the current window texts are process-wide, so a
 * program installs its chooser before the first choice. Work on the list goes through
 * withDatabaseList, which decides which connection is used.
 */
#include "uDBBrowser.h"

#include "Aliases.h"
#include "Automation.h"
#include "Database.h"
#include "DialogService.h"
#include "Schema.h"
#include "UnityId.h"
#include "d_DBList.h"
#include "d_EmpCom.h"
#include "uConnect.h"
#include "uSettings.h"

#include <QDir>
#include <memory>
#include <stdexcept>

namespace { namespace KESTRUM_UNITY_ID {

// The object is built on the first call, so it can be reached during start-up whatever the order
// in which source files are initialised. Callers read and assign through the returned reference;
// the same holds for the two functions below.
DatabaseChoiceText &choiceText()
{
    static DatabaseChoiceText text;
    return text;
}

DatabaseChooser &chooser()
{
    static DatabaseChooser chooser;
    return chooser;
}

EmployeeDatabaseMaker &maker()
{
    static EmployeeDatabaseMaker maker;
    return maker;
}

// Only the word FALSE, in any case and with blanks around it, counts as false. An empty or null
// column gives an empty text and so does not hide its row.
bool isFalse(const QVariant &value)
{
    return value.toString().trimmed().compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0;
}

// The chosen database as an object with Name and Location.
class TDBBrowserDatabase : public AutomationObject
{
public:
    // The getters hold their own copies of the entry, so the object keeps its name and location
    // when the browser's later choice replaces m_chosen.
    explicit TDBBrowserDatabase(const DatabaseListEntry &entry)
    {
        members().getter("Name", [entry] { return entry.name; }).getter("Location", [entry] { return entry.location; });
    }
};

} } // namespace KESTRUM_UNITY_ID

QList<DatabaseListEntry> ReadDatabaseList(Database &dbList)
{
    QList<DatabaseListEntry> entries;
    const ResultSet rows =
        dbList.select(QStringLiteral("select Name, Description, Location, Display, type from DBLIST order by Name"));
    // The numbers follow the column order of the select: 3 is Display and 4 is type, so a change
    // to the select must be carried over here.
    for (const QVariantList &row : rows.rows) {
        if (KESTRUM_UNITY_ID::isFalse(row.value(3)))
            continue;
        entries.append({row.value(0).toString().trimmed(), row.value(1).toString().trimmed(), row.value(2).toString().trimmed(),
                        row.value(4).toString().trimmed()});
    }
    return entries;
}

// The name is compared and stored as passed, without trimming; newDB trims it beforehand. A blank
// type is replaced by the employee type before the insert.
void AddDatabaseToList(Database &dbList, const DatabaseListEntry &entry)
{
    if (dbList.scalar(QStringLiteral("select count(*) from DBLIST where upper(Name) = upper(:name)"), {{QStringLiteral("name"), entry.name}})
            .toInt()
        > 0)
        throw std::runtime_error(QStringLiteral("The database list already has a database named %1.").arg(entry.name).toStdString());
    dbList.execute(QStringLiteral("insert into DBLIST (Name, Description, Location, AllowDelete, Display, type) "
                                  "values (:name, :description, :location, 'TRUE', 'TRUE', :type)"),
                   {{QStringLiteral("name"), entry.name},
                    {QStringLiteral("description"), entry.description},
                    {QStringLiteral("location"), entry.location},
                    {QStringLiteral("type"), entry.type.trimmed().isEmpty() ? DatabaseListEmployeeType() : entry.type}});
}

// Creates the empty database first, then opens it and fills it with tables. A folder database
// needs only its path, while a server database is created with the site's login. The list is not
// touched here; newDB adds the row afterwards.
void CreateEmployeeDatabase(const QString &driverType, const QString &location)
{
    const QString type = driverType.toUpper();
    if (type == QLatin1String("MSSQL"))
        throw std::runtime_error("New databases of this driver are made by the database server's administrator; "
                                 "add the new database to the list once it is there.");
    // New Database is one of the commands that make databases (opening never does).
    Database employee;
    employee.setDatabaseName(aliases::Employee());
    employee.setDriverName(type);
    // Whatever is neither STANDARD nor MSSQL takes the Firebird path. MSSQL has already been
    // refused above, before anything was created.
    const bool server = type != QLatin1String("STANDARD");
    // A server database is made by the site's own database user, whose it then is.
    const ServerLogin login = server ? CurrentServerLogin() : ServerLogin{};
    if (server) {
        Database::createFirebirdDatabase(location, login.user, login.password);
        // No sync to disk at every commit while the tables are made and seeded.
        Database::setFirebirdForcedWrites(location, login.user, login.password, false);
        employee.setParams(TdmEmpCom::EmployeeConnectionParams(type, location, QString(), QString()));
    } else {
        Database::createStandardDatabase(location);
        employee.setParams({QStringLiteral("PATH=") + location});
    }
    employee.open();
    // The installed maker adds its own seeds; without one, the database gets tables only.
    if (const auto &fill = KESTRUM_UNITY_ID::maker().fill)
        fill(employee);
    else
        createMissingTables(employee, aliases::Employee());
    employee.close();
    // Switched back on only after the fill and the close, so that the whole fill runs without the
    // sync and the finished database has it again.
    if (server)
        Database::setFirebirdForcedWrites(location, login.user, login.password, true);
}

// Replaces both functions of the maker together, so one left empty in the new maker is not kept
// from the old one.
void SetEmployeeDatabaseMaker(EmployeeDatabaseMaker maker)
{
    KESTRUM_UNITY_ID::maker() = std::move(maker);
}

// An empty result also covers a maker without a serverLocation function; newDB takes it as a
// refusal.
QString NewServerDatabaseLocation(const QString &name)
{
    const auto &where = KESTRUM_UNITY_ID::maker().serverLocation;
    return where ? where(name) : QString();
}

void SetDatabaseChooser(DatabaseChooser chooser)
{
    KESTRUM_UNITY_ID::chooser() = std::move(chooser);
}

// Runs work on the open list connection when there is one, else on a temporary one that ends with
// this call. Work must therefore return a value that does not refer to the database it was given.
// The return type is deduced, so callers have to stand below this definition, and both returns
// must yield the same type.
template<class F>
auto TDBBrowser::withDatabaseList(F &&work)
{
    if (dmLocalDat && dmLocalDat->dbsDbList && dmLocalDat->dbsDbList->connected())
        return work(*dmLocalDat->dbsDbList);
    Database list;
    list.setDriverName(QStringLiteral("STANDARD"));
    list.setParams({QStringLiteral("PATH=") + TdmLocalDat::DbListFolder()});
    list.open();
    // Done before work runs, so that its queries find the DBLIST table even in a folder that has
    // none yet.
    createMissingTables(list, aliases::DBList());
    return work(list);
}

TDBBrowser::TDBBrowser()
{
    // Makes a setter that writes straight into the given member. The inner function refers to the
    // member itself, not to the parameter, so it stays valid after this helper returns, for as
    // long as the browser lives.
    auto text = [](QString &target) { return [&target](const QVariant &v) { target = automation::toString(v); }; };
    members()
        .setter("AppName", text(m_appName))
        .setter("LocalDat", text(m_localDat))
        .setter("GlobalDir", text(m_globalDir))
        .setter("AllowMaintenance", [this](const QVariant &v) { m_allowMaintenance = automation::toBool(v); })
        .setter("IniFile", text(m_iniFile))
        .setter("DatabaseType", text(m_databaseType))
        .method("NewDB", [this] { newDB(); })
        .method("Execute", [this] { return execute(); })
        .method("Database", [this] { return automation::fromObject(std::make_shared<KESTRUM_UNITY_ID::TDBBrowserDatabase>(m_chosen)); });
}

// Cancelling a question ends the method quietly with nothing created; failures are thrown to the
// caller. A blank name counts as cancelling, whereas a blank description is accepted.
void TDBBrowser::newDB()
{
    DialogService &ui = DialogService::instance();
    QString name;
    if (!ui.inputQuery(QStringLiteral("New Database"), QStringLiteral("Name of the new database"), name) || name.trimmed().isEmpty())
        return;
    name = name.trimmed();
    QString description = name;
    if (!ui.inputQuery(QStringLiteral("New Database"), QStringLiteral("Description"), description))
        return;
    // A folder database goes where the user says; a server site's beside its other databases.
    const QString type = GetDatabaseDriverType();
    QString location;
    // Folder "/data" and name "North" give "/data/North". For MSSQL neither branch runs, so the
    // location stays empty and the check below refuses it.
    if (type == QLatin1String("STANDARD")) {
        const QString folder = ui.getExistingDirectory(QStringLiteral("Folder of the new database"), GetGlobalSystemDirectory());
        if (folder.isEmpty())
            return;
        location = QDir(folder).filePath(name);
    } else if (type != QLatin1String("MSSQL")) {
        location = NewServerDatabaseLocation(name);
    }
    if (location.isEmpty())
        throw std::runtime_error("New databases can be made here only in folders or on the site's database server; ask the "
                                 "database server's administrator for a new database and add it to the list.");
    // The type is left empty here, which makes AddDatabaseToList store the employee type.
    const DatabaseListEntry entry{name, description.trimmed(), location};
    withDatabaseList([&entry, &type](Database &list) {
        // Refuse a taken name before anything is created.
        if (list.scalar(QStringLiteral("select count(*) from DBLIST where upper(Name) = upper(:name)"), {{QStringLiteral("name"), entry.name}})
                .toInt()
            > 0)
            throw std::runtime_error(QStringLiteral("The database list already has a database named %1.").arg(entry.name).toStdString());
        // The database is made before its row is added, so a failed creation leaves no entry
        // pointing to a database that does not exist.
        CreateEmployeeDatabase(type, entry.location);
        AddDatabaseToList(list, entry);
        return true;
    });
    ui.messageBox(m_appName.isEmpty() ? QStringLiteral("Kestrum") : m_appName,
                  QStringLiteral("The database %1 was created in %2.").arg(entry.name, entry.location), DialogService::Information,
                  DialogService::Ok);
}

bool TDBBrowser::execute()
{
    // Cleared first, so that after a cancelled or failed choice Database gives an empty name and
    // location instead of the previous answer. The chooser fills a local entry for the same
    // reason: what it wrote before a cancel is dropped.
    m_chosen = {};
    DatabaseListEntry chosen;
    if (!ChooseDatabase(SharedDatabaseList(), m_allowMaintenance, chosen))
        return false;
    m_chosen = chosen;
    return true;
}

// The rows are returned by value, so they outlast a temporary list connection.
QList<DatabaseListEntry> SharedDatabaseList()
{
    return TDBBrowser::withDatabaseList([](Database &list) { return ReadDatabaseList(list); });
}

bool ChooseDatabase(const QList<DatabaseListEntry> &entries, bool allowMaintenance, DatabaseListEntry &chosen)
{
    if (!KESTRUM_UNITY_ID::chooser())
        throw std::runtime_error("The database browser has no window in this program.");
    return KESTRUM_UNITY_ID::chooser()(entries, allowMaintenance, chosen);
}

// The texts reach the chooser through the shared value, not as an argument; its window reads them
// with CurrentDatabaseChoiceText. The earlier texts are put back on return and on an exception
// alike, so a choice started inside another one leaves the outer texts as they were.
bool ChooseDatabase(const QList<DatabaseListEntry> &entries, bool allowMaintenance, DatabaseListEntry &chosen, const DatabaseChoiceText &text)
{
    const DatabaseChoiceText before = KESTRUM_UNITY_ID::choiceText();
    KESTRUM_UNITY_ID::choiceText() = text;
    try {
        const bool ok = ChooseDatabase(entries, allowMaintenance, chosen);
        KESTRUM_UNITY_ID::choiceText() = before;
        return ok;
    } catch (...) {
        KESTRUM_UNITY_ID::choiceText() = before;
        throw;
    }
}

DatabaseChoiceText CurrentDatabaseChoiceText()
{
    return KESTRUM_UNITY_ID::choiceText();
}

void RegisterDBBrowser()
{
    // Each call of the factory makes a new browser, so properties and the chosen database are not
    // shared between them.
    automation::registerFactory(QStringLiteral("Quenmar.DBBrowser"), [] { return std::make_shared<TDBBrowser>(); });
}
