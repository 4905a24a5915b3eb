#include "d_DBList.h"

#include "Aliases.h"
#include "CoreSchema.h"
#include "DataSource.h"
#include "Database.h"
#include "RowWriter.h"
#include "Schema.h"
#include "Table.h"
#include "UnityId.h"
#include "uSettings.h"

#include <QFileInfo>

TdmLocalDat *dmLocalDat = nullptr;

namespace { namespace KESTRUM_UNITY_ID {

const QString kListTable = QStringLiteral("DBLIST");

QStringList standardParams(const QString &folder)
{
    return {QStringLiteral("PATH=") + folder, QStringLiteral("DEFAULT DRIVER=PARADOX"), QStringLiteral("ENABLE BCD=FALSE")};
}

// Rows of a list written before rows carried their type: every one of them names an employee
// database.
void typeUntypedRows(Database &list)
{
    list.execute(QStringLiteral("UPDATE DBLIST SET type = :t WHERE type IS NULL OR type = ''"),
                 {{QStringLiteral("t"), DatabaseListEmployeeType()}});
}

} } // namespace KESTRUM_UNITY_ID

const QString &DatabaseListEmployeeType()
{
    static const QString type = QStringLiteral("Employee");
    return type;
}

TdmLocalDat::TdmLocalDat(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("dmLocalDat"));
    registerCoreSchema();

    dbsDbList = new Database(this);
    dbsDbList->setObjectName(QStringLiteral("dbsDbList"));
    dbsDbList->setDatabaseName(aliases::TavrenDBlist());
    dbsDbList->setDriverName(QStringLiteral("STANDARD"));
    dbsDbList->setLoginPrompt(false);

    tblDBList = new Table(dbsDbList, this);
    tblDBList->setObjectName(QStringLiteral("tblDBList"));
    tblDBList->setTableName(KESTRUM_UNITY_ID::kListTable);
    dsDBList = new DataSource(tblDBList, this);
    dsDBList->setObjectName(QStringLiteral("dsDBList"));
    dsDBList->setAutoEdit(false);

    dbsLocaldat = new Database(this);
    dbsLocaldat->setObjectName(QStringLiteral("dbsLocaldat"));
    dbsLocaldat->setDatabaseName(aliases::TavrenLocaldat());
    dbsLocaldat->setDriverName(QStringLiteral("STANDARD"));
    dbsLocaldat->setLoginPrompt(false);

    tblMenu = new Table(dbsLocaldat, this);
    tblMenu->setObjectName(QStringLiteral("tblMenu"));
    tblMenu->setTableName(QStringLiteral("Menu"));
    dsMenu = new DataSource(tblMenu, this);
    dsMenu->setObjectName(QStringLiteral("dsMenu"));
    dsMenu->setAutoEdit(false);

    // Dates are always "dd/mm/yyyy" in this program's fields, so there is no date format to set.
    // Both databases are the site's: made by its set-up, never here (opening one that is
    // missing raises, naming its file). The one exception is the move of a list that older
    // versions kept on this machine into the shared folder.
    const QString localFolder = GetLocalDataDirectory();
    dbsLocaldat->close();
    dbsLocaldat->setParams(KESTRUM_UNITY_ID::standardParams(localFolder));
    dbsDbList->close();
    dbsDbList->setParams(KESTRUM_UNITY_ID::standardParams(DbListFolder()));
    const bool sharedListExists = QFileInfo::exists(DbListFile());
    if (sharedListExists) {
        // The main window's start needs neither: each connects at its first use, making the
        // tables it lacks then. A database that is missing still stops the start here.
        for (Database *db : {dbsLocaldat, dbsDbList}) {
            if (!QFileInfo(Database::standardDatabaseFile(db->param(QStringLiteral("PATH")))).isFile())
                db->open(); // raises, naming the file
        }
        dbsLocaldat->setFirstOpenWork([](Database &db) { createMissingTables(db, aliases::Local()); });
        dbsDbList->setFirstOpenWork([](Database &db) {
            createMissingTables(db, aliases::DBList());
            KESTRUM_UNITY_ID::typeUntypedRows(db);
        });
    } else {
        dbsLocaldat->open();
        createMissingTables(*dbsLocaldat, aliases::Local());
        if (dbsLocaldat->tableExists(KESTRUM_UNITY_ID::kListTable))
            Database::createStandardDatabase(DbListFolder());
        dbsDbList->open();
        createMissingTables(*dbsDbList, aliases::DBList());
        MoveDbListToGlobal();
        KESTRUM_UNITY_ID::typeUntypedRows(*dbsDbList);
    }

    if (!dmLocalDat)
        dmLocalDat = this;
}

TdmLocalDat::~TdmLocalDat()
{
    dbsLocaldat->close();
    if (dmLocalDat == this)
        dmLocalDat = nullptr;
}

QString TdmLocalDat::DbListFolder()
{
    return GetGlobalSystemDirectory() + QStringLiteral("dblist/");
}

QString TdmLocalDat::DbListFile()
{
    return Database::standardDatabaseFile(DbListFolder());
}

void TdmLocalDat::MoveDbListToGlobal()
{
    if (!dbsLocaldat->tableExists(KESTRUM_UNITY_ID::kListTable))
        return;
    const QStringList columns{QStringLiteral("Name"),        QStringLiteral("Description"), QStringLiteral("Location"),
                              QStringLiteral("AllowDelete"), QStringLiteral("Display"),     QStringLiteral("type")};
    const QStringList localColumns = dbsLocaldat->columnNames(KESTRUM_UNITY_ID::kListTable);
    QStringList copied;
    for (const QString &c : columns) {
        for (const QString &lc : localColumns) {
            if (lc.compare(c, Qt::CaseInsensitive) == 0)
                copied << c;
        }
    }
    if (!copied.contains(QStringLiteral("Name")))
        return;
    const ResultSet local = dbsLocaldat->select(QStringLiteral("SELECT %1 FROM DBLIST").arg(copied.join(QStringLiteral(", "))));
    {
        TransactionGuard guard(*dbsDbList);
        for (const QVariantList &row : local.rows) {
            QVariantMap values;
            for (int i = 0; i < copied.size(); ++i)
                values.insert(copied.at(i), row.at(i));
            if (values.value(QStringLiteral("type")).toString().trimmed().isEmpty())
                values.insert(QStringLiteral("type"), DatabaseListEmployeeType());
            // A database the shared list already names is left as it is there.
            rows::upsert(*dbsDbList, QStringLiteral("DBLIST"), {{QStringLiteral("Name"), values.value(QStringLiteral("Name"))}}, {},
                         rows::KeyMatch::Exact, values);
        }
        guard.commit();
    }
    // The local list is kept under its old name, as a record of what was moved.
    if (dbsLocaldat->tableExists(QStringLiteral("old_DBLIST")))
        dbsLocaldat->execute(QStringLiteral("DROP TABLE old_DBLIST"));
    dbsLocaldat->execute(QStringLiteral("ALTER TABLE DBLIST RENAME TO old_DBLIST"));
}
