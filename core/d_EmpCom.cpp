#include "d_EmpCom.h"

#include "Aliases.h"
#include "Automation.h"
#include "Clock.h"
#include "CoreSchema.h"
#include "Database.h"
#include "DialogService.h"
#include "Paths.h"
#include "UnityId.h"
#include "logfile.h"
#include "uConnect.h"
#include "uConnections.h"
#include "uCreate.h"
#include "uEmpUpgrade.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uSqlPass.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <optional>
#include <thread>

TdmEmpCom *dmEmpCom = nullptr;

TLogFile *ChangeLog()
{
    return dmEmpCom ? dmEmpCom->zqLogFile : nullptr;
}

QString TodaysAuditFileName()
{
    const QString auditFolder = GetGlobalSystemDirectory() + QStringLiteral("audit/");
    CreateAuditFolder(auditFolder);
    return auditFolder + wallclock::today().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".kol");
}

TLogFile &RequireChangeLog(const QString &what)
{
    TLogFile *log = ChangeLog();
    if (!log)
        throw DbError(what.isEmpty() ? QStringLiteral("The change log is not available.")
                                     : what + QStringLiteral(": the change log is not available"));
    return *log;
}

namespace { namespace KESTRUM_UNITY_ID {

const QString kNoDatabase = QStringLiteral("<<NONE>>");

// A message text for the error box; when the message table itself cannot be read the box
// still appears, carrying the number instead of the text.
QString message(int number, bool heading = false)
{
    try {
        return heading ? MessageHeading(number) : MessageText(number);
    } catch (const DbError &) {
        return heading ? QString() : QString::number(number);
    }
}

// What every employee connection is: the alias it answers to, no log-in prompt, dirty reads.
void setEmployeeConnectionKind(Database &db)
{
    db.setDatabaseName(aliases::Employee());
    db.setLoginPrompt(false);
    db.setTransIsolation(Database::TransIsolation::DirtyRead);
    // The file a user chose may be another program's, or emptied: nothing is written into it
    // before the opening has found it to be an employee database.
    db.setFileCheckedBeforeWriting(true);
}

// The driver type and parameters of the employee database at `location`, as the settings name them.
void setEmployeeConnectionSettings(Database &db, const QString &location)
{
    const QString type = GetDatabaseDriverType();
    db.setDriverName(type);
    const bool mssql = type == QLatin1String("MSSQL");
    db.setParams(TdmEmpCom::EmployeeConnectionParams(type, location, mssql ? GetSqlUser() : QString(),
                                                     mssql ? GetSqlPassword() : QString()));
}

// The connection opened ahead that the next opening takes over, if any.
EmployeeConnectionAhead::Private *&offeredAhead()
{
    static EmployeeConnectionAhead::Private *offered = nullptr;
    return offered;
}

// The employee tables that the opening's upgrade steps, or the work that first needs them,
// make when missing: a database without them is not damaged.
QStringList employeeTablesMadeLater()
{
    QStringList tables = EmployeeUpgradeTables();
    for (const UpgradeColumn &c : EmployeeUpgradeColumns()) {
        if (c.change == UpgradeColumn::Change::CreatesTable && c.database.compare(aliases::Employee(), Qt::CaseInsensitive) == 0)
            tables << c.table;
    }
    tables << QStringLiteral("EmpEOYRoll") // the year end's roll record
           << QStringLiteral("TLock");     // the record locks' table
    return tables;
}

} } // namespace KESTRUM_UNITY_ID

struct EmployeeConnectionAhead::Private
{
    Database db;
    std::jthread opening;

    // Waits for the opening and hands its connection to `to` (not when it failed: `to` then
    // opens itself and reports why).
    void giveTo(Database &to)
    {
        if (opening.joinable())
            opening.join();
        if (db.connected())
            to.takeOverConnection(db);
    }
};

EmployeeConnectionAhead::EmployeeConnectionAhead()
{
    const QString location = ReadCurrentDatabaseLocation();
    if (location == KESTRUM_UNITY_ID::kNoDatabase || FileSyncDue(GetCurrentDatabaseName(), QStringLiteral("Employee")))
        return;
    d = std::make_unique<Private>();
    // Set as the employee connection is, so that it takes this over.
    KESTRUM_UNITY_ID::setEmployeeConnectionKind(d->db);
    KESTRUM_UNITY_ID::setEmployeeConnectionSettings(d->db, location);
    d->opening = std::jthread([db = &d->db, window = QThread::currentThread()] {
        try {
            db->openToCheck(); // as the window's opening does, to be handed to it
        } catch (const std::exception &) {
            // The window's own opening meets the same error and says it.
        }
        db->moveConnectionToThread(window);
    });
    KESTRUM_UNITY_ID::offeredAhead() = d.get();
}

EmployeeConnectionAhead::~EmployeeConnectionAhead()
{
    if (KESTRUM_UNITY_ID::offeredAhead() == d.get())
        KESTRUM_UNITY_ID::offeredAhead() = nullptr;
    // The opening's thread ends before the connection it opens goes (Private's member order).
}

TdmEmpCom::TdmEmpCom(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("dmEmpCom"));
    registerCoreSchema();

    dbsEmp = new Database(this);
    dbsEmp->setObjectName(QStringLiteral("dbsEmp"));
    KESTRUM_UNITY_ID::setEmployeeConnectionKind(*dbsEmp);
    dbsEmp->setDriverName(QStringLiteral("INTRBASE"));
    dbsEmp->params().clear();
    SetSystemDatabase(aliases::Employee(), dbsEmp);

    zqLogFile = new TLogFile(this);
    zqLogFile->setObjectName(QStringLiteral("zqLogFile"));
    zqLogFile->setLogFileName(TodaysAuditFileName());

    if (!dmEmpCom)
        dmEmpCom = this;
}

TdmEmpCom::~TdmEmpCom()
{
    dbsEmp->close();
    if (SystemDatabase(aliases::Employee()) == dbsEmp)
        SetSystemDatabase(aliases::Employee(), nullptr);
    RemovePrivateFolder(QStringLiteral("main"));
    if (dmEmpCom == this)
        dmEmpCom = nullptr;
}

QStringList TdmEmpCom::EmployeeConnectionParams(const QString &driverType, const QString &location,
                                                const QString &sqlUser, const QString &sqlPassword)
{
    if (driverType == QLatin1String("STANDARD"))
        return {QStringLiteral("PATH=") + location, QStringLiteral("DEFAULT DRIVER=PARADOX"),
                QStringLiteral("ENABLE BCD=FALSE")};
    if (driverType == QLatin1String("MSSQL")) {
        QString server, database;
        SplitServerLocation(location, server, database);
        return {QStringLiteral("Server Name=") + server, QStringLiteral("Database Name=") + database,
                QStringLiteral("User Name=") + sqlUser, QStringLiteral("PASSWORD=") + sqlPassword,
                QStringLiteral("ENABLE BCD=TRUE")};
    }
    return ServerConnectionParams(location) << QStringLiteral("ENABLE BCD=True");
}

bool TdmEmpCom::RunFileSync()
{
    AutomationHandle sync = automation::createOrGetActiveObject(QStringLiteral("Vontrel.Vontrel"));
    sync->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
    sync->setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
    sync->setProperty(QStringLiteral("DBName"), GetCurrentDatabaseName());
    sync->setProperty(QStringLiteral("DBLocation"), GetCurrentDatabaseLocation());
    sync->setProperty(QStringLiteral("DBType"), QStringLiteral("Employee"));
    sync->setProperty(QStringLiteral("DBBackup"), GetVerifyBackupDatabase());
    sync->setProperty(QStringLiteral("SysBackup"), GetSysBackupSetting());
    sync->call(QStringLiteral("OpenDatabase"));
    sync->call(QStringLiteral("RunSyncOption"));
    sync->call(QStringLiteral("CloseDatabase"));
    return automation::toBool(sync->call(QStringLiteral("Corrupt")));
}

void TdmEmpCom::ShowOpenError(const QString &errorText)
{
    const QString text = KESTRUM_UNITY_ID::message(644, true) + KESTRUM_UNITY_ID::message(644) + QLatin1Char('\r') + errorText
                         + QStringLiteral("\n\r\r") + KESTRUM_UNITY_ID::message(645) + QLatin1Char(' ') + KESTRUM_UNITY_ID::message(646);
    DialogService::instance().messageBox(QStringLiteral("Kestrum"), text, DialogService::Information, DialogService::Ok);
}

bool TdmEmpCom::OpenEmployeeDatabase()
{
    bool result = false;
    // The upgrade steps of the opening ask the catalogue hundreds of questions: on a server
    // they are answered from one reading of it, shared by every step (a step that changes
    // the schema makes the next question read it again).
    std::optional<Database::CatalogueScope> catalogue;
    bool checked = false;
    bool connectedStepsRan = false; // every step of the connected part ran without an error
    quint64 schemaChangesBefore = 0;
    const QString location = ReadCurrentDatabaseLocation();
    // The box names the database the user chose: its name in the list, else its location.
    const auto showOpenError = [this, &location](const QString &error) {
        const QString name = GetCurrentDatabaseName().trimmed();
        ShowOpenError((name.isEmpty() ? location : name) + QStringLiteral(": ") + error);
    };
    if (location != KESTRUM_UNITY_ID::kNoDatabase) {
        try {
            dbsEmp->close();
            KESTRUM_UNITY_ID::setEmployeeConnectionSettings(*dbsEmp, location);
            bool corrupt = false;
            if (FileSyncDue(GetCurrentDatabaseName(), QStringLiteral("Employee")))
                corrupt = RunFileSync();
            bool refused = corrupt;
            if (!refused) {
                if (auto *ahead = std::exchange(KESTRUM_UNITY_ID::offeredAhead(), nullptr))
                    ahead->giveTo(*dbsEmp);
                dbsEmp->openToCheck();
                // A file that is not an employee database (or one emptied) is refused before
                // any step writes to it: the steps below create tables and deliver audit lines.
                if (!dbsEmp->tableExists(QStringLiteral("Master"))) {
                    showOpenError(QStringLiteral("This is not an employee database (it holds no Master table); "
                                                 "nothing was written to it."));
                    refused = true;
                }
            }
            if (!refused) {
                Database &dictionary = RequireSystemDatabase(aliases::VezozaVU());
                // A database that the last opening found up to date, unchanged since, is not
                // checked again: only the steps on rows run (below).
                checked = EmployeeSchemaChecked(*dbsEmp, dictionary, SystemDatabase(aliases::GlobalProd()));
                // A database that lost a table (dropped with a database tool, an older file put
                // back) is refused before anything is written to it, rather than opened for every
                // screen of the lost table to fail.
                if (!checked) {
                    const QStringList missing = MissingDeclaredTables(dbsEmp->tableNames(), aliases::Employee(),
                                                                      KESTRUM_UNITY_ID::employeeTablesMadeLater());
                    if (!missing.isEmpty()) {
                        const QString name = GetCurrentDatabaseName().trimmed();
                        ShowOpenError(LostTablesError(*dbsEmp, name.isEmpty() ? location : name, missing).message());
                        refused = true;
                    }
                }
                if (!refused)
                    dbsEmp->acceptFile();
            }
            if (!refused) {
                Database &dictionary = RequireSystemDatabase(aliases::VezozaVU());
                schemaChangesBefore = Database::schemaChangesMade();
                if (!checked)
                    catalogue.emplace(*dbsEmp);
                try {
                    DeliverPendingAuditLines(*dbsEmp);
                } catch (const DbError &) {
                    // The lines stay in the journal for the next save; opening goes on.
                }
                if (checked) {
                    result = true;
                } else {
                    RunAbsenceTypeUpgrade(*dbsEmp, dictionary);
                    result = true;
                    RunClockTableUpgrade(*dbsEmp, dictionary);
                    RunTrainingPayrollCostStep(*dbsEmp, dictionary);
                    connectedStepsRan = true;
                }
            }
        } catch (const DbError &e) {
            showOpenError(e.message());
        } catch (const AutomationError &e) {
            showOpenError(e.message());
        } catch (const std::exception &e) {
            showOpenError(QString::fromLocal8Bit(e.what()));
        }
        // A database that failed before it was usable (not one of ours, a file of another
        // kind) is left unconnected, so that the window goes to "no database".
        if (!result)
            dbsEmp->close();
    }
    // The schema upgrade needs the database: skipped when none is open or it did not connect.
    // A database it cannot bring up to date (tables missing that no step makes) is reported
    // as one that cannot be opened and left unconnected: the window then has no database,
    // rather than one whose first screen fails.
    if (location != KESTRUM_UNITY_ID::kNoDatabase && dbsEmp->connected()) {
        try {
            Database &dictionary = RequireSystemDatabase(aliases::VezozaVU());
            if (checked) {
                RunEmployeeRowSteps(*dbsEmp, dictionary);
            } else {
                RunEmployeeSchemaUpgrade(*dbsEmp, dictionary);
                if (connectedStepsRan && Database::schemaChangesMade() == schemaChangesBefore) {
                    catalogue.reset();
                    MarkEmployeeSchemaChecked(*dbsEmp, dictionary, SystemDatabase(aliases::GlobalProd()));
                }
            }
        } catch (const std::exception &e) {
            showOpenError(QString::fromUtf8(e.what()));
            dbsEmp->close();
            result = false;
        }
    }
    return result;
}

QString TdmEmpCom::BackgroundPicturePath()
{
    const QString path = paths::resolveCaseInsensitive(GetGlobalSystemDirectory() + QStringLiteral("Background.bmp"));
    return QFileInfo(path).isFile() ? path : QString();
}

bool TdmEmpCom::TableExists(const QString &databaseName, const QString &tableName)
{
    return RequireSystemDatabase(databaseName).tableExists(tableName);
}

bool TdmEmpCom::FieldExists(const QString &databaseName, const QString &tableName, const QString &fieldName)
{
    return RequireSystemDatabase(databaseName).fieldExists(tableName, fieldName);
}

bool TdmEmpCom::AddField(const QString &databaseName, const QString &tableName, const QString &fieldName,
                         const QString &fieldType)
{
    Database *db = SystemDatabase(databaseName);
    return db && db->addField(tableName, fieldName, fieldType);
}
