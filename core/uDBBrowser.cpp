#include "uDBBrowser.h"

#include "Aliases.h"
#include "Automation.h"
#include "Database.h"
#include "DialogService.h"
#include "Schema.h"
#include "UnityId.h"
#include "d_DBList.h"
#include "uConnect.h"
#include "uSettings.h"

#include <QDir>
#include <memory>
#include <stdexcept>

namespace { namespace KESTRUM_UNITY_ID {

DatabaseChooser &chooser()
{
    static DatabaseChooser chooser;
    return chooser;
}

bool isFalse(const QVariant &value)
{
    return value.toString().trimmed().compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0;
}

// The chosen database as an object with Name and Location.
class TDBBrowserDatabase : public AutomationObject
{
public:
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
    for (const QVariantList &row : rows.rows) {
        if (KESTRUM_UNITY_ID::isFalse(row.value(3)))
            continue;
        entries.append({row.value(0).toString().trimmed(), row.value(1).toString().trimmed(), row.value(2).toString().trimmed(),
                        row.value(4).toString().trimmed()});
    }
    return entries;
}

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

void CreateEmployeeDatabase(const QString &driverType, const QString &location)
{
    if (driverType.toUpper() != QLatin1String("STANDARD"))
        throw std::runtime_error("New databases can be created here only in folders; ask the database server's administrator "
                                 "for a new server database and add it to the list.");
    // New Database is one of the commands that make databases (opening never does).
    Database::createStandardDatabase(location);
    Database employee;
    employee.setDriverName(QStringLiteral("STANDARD"));
    employee.setParams({QStringLiteral("PATH=") + location});
    employee.open();
    createMissingTables(employee, aliases::Employee());
    employee.close();
}

void SetDatabaseChooser(DatabaseChooser chooser)
{
    KESTRUM_UNITY_ID::chooser() = std::move(chooser);
}

template<class F>
auto TDBBrowser::withDatabaseList(F &&work)
{
    if (dmLocalDat && dmLocalDat->dbsDbList && dmLocalDat->dbsDbList->connected())
        return work(*dmLocalDat->dbsDbList);
    Database list;
    list.setDriverName(QStringLiteral("STANDARD"));
    list.setParams({QStringLiteral("PATH=") + TdmLocalDat::DbListFolder()});
    list.open();
    createMissingTables(list, aliases::DBList());
    return work(list);
}

TDBBrowser::TDBBrowser()
{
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
    const QString folder = ui.getExistingDirectory(QStringLiteral("Folder of the new database"), GetGlobalSystemDirectory());
    if (folder.isEmpty())
        return;
    const DatabaseListEntry entry{name, description.trimmed(), QDir(folder).filePath(name)};
    withDatabaseList([&entry](Database &list) {
        // Refuse a taken name before anything is created.
        if (list.scalar(QStringLiteral("select count(*) from DBLIST where upper(Name) = upper(:name)"), {{QStringLiteral("name"), entry.name}})
                .toInt()
            > 0)
            throw std::runtime_error(QStringLiteral("The database list already has a database named %1.").arg(entry.name).toStdString());
        CreateEmployeeDatabase(GetDatabaseDriverType(), entry.location);
        AddDatabaseToList(list, entry);
        return true;
    });
    ui.messageBox(m_appName.isEmpty() ? QStringLiteral("Kestrum") : m_appName,
                  QStringLiteral("The database %1 was created in %2.").arg(entry.name, entry.location), DialogService::Information,
                  DialogService::Ok);
}

bool TDBBrowser::execute()
{
    m_chosen = {};
    DatabaseListEntry chosen;
    if (!ChooseDatabase(SharedDatabaseList(), m_allowMaintenance, chosen))
        return false;
    m_chosen = chosen;
    return true;
}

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

void RegisterDBBrowser()
{
    automation::registerFactory(QStringLiteral("Quenmar.DBBrowser"), [] { return std::make_shared<TDBBrowser>(); });
}
