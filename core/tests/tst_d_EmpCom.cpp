/*
 * Opens the employee database through TdmEmpCom under each database driver and checks the outcome,
 * then tests two static helpers of the module without a site. A test tells the module what to open
 * by writing ini files, so those writes have to come before OpenEmployeeDatabase is called. That
 * call may first run a file synchronisation, whose Corrupt answer can stop the connection, and
 * then connects and brings the schema up to date. The tests watch it from outside through the
 * connection state, the tables and fields, the recorded synchronisation calls and the collected
 * message boxes.
 */
#include "Clock.h"
#include "d_EmpCom.h"

#include "Automation.h"
#include "Database.h"
#include "IniFile.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "Vontrel.h"
#include "logfile.h"
#include "uConnections.h"
#include "uLocks.h"
#include "uEmpUpgrade.h"
#include "uMessages.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// Records what the program asks of the file-synchronisation component.
class RecordingSync : public AutomationObject
{
public:
    // The handlers write into the caller's list through a reference, so the list has to outlive
    // the object. The tests declare the list before the factory that makes the object, which gives
    // that order.
    RecordingSync(QStringList &calls, bool corrupt)
    {
        // A property is recorded as name, equals sign and value, so one string comparison checks
        // both what was set and when: setting DBType to Employee adds "DBType=Employee".
        for (const char *name : {"IniFile", "Product", "DBName", "DBLocation", "DBType", "DBBackup", "SysBackup"}) {
            const QString property = QString::fromLatin1(name);
            // The name is captured by value because the loop variable is gone when the handler
            // runs, while the list is captured by reference so that the caller sees the entries.
            members().setter(property, [&calls, property](const QVariant &v) {
                calls << property + QLatin1Char('=') + v.toString();
            });
        }
        for (const char *name : {"OpenDatabase", "RunSyncOption", "CloseDatabase"}) {
            const QString method = QString::fromLatin1(name);
            members().method(method, [&calls, method] { calls << method; });
        }
        // Corrupt is the one method here with a result. It is recorded before it answers, so a
        // test can tell that the module asked and did not merely assume.
        members().method("Corrupt", [&calls, corrupt] {
            calls << QStringLiteral("Corrupt");
            return corrupt;
        });
    }
};

// Parsed once, on first use, and shared by reference afterwards. The master table holds just two
// columns, so a column such as ABSClass found after an opening must have been added by the
// upgrade.
const Schema &employeeSchema()
{
    static const Schema schema = [] {
        Schema s;
        // The name after the @ is the one useNewDatabase passes to createMissingTables; the two
        // have to stay the same.
        s.parse(QStringLiteral("table master @EmpComTest\n"
                               "  StaffNo  A 20 key\n"
                               "  Surname  A 50\n"),
                QStringLiteral("empcom"));
        return s;
    }();
    return schema;
}

// Adds one module per test to the driver fixture, whose parameter names the driver under test. The
// module lives strictly inside the site: made after the base SetUp and destroyed before the base
// TearDown.
class EmpComTest : public testsupport::DriverSiteTest
{
protected:
    // Both extra databases are used by the schema check: the last parameterised test passes
    // Vezoza-VU as the dictionary and Global-Prod as the optional third argument.
    testsupport::SiteOptions siteOptions() const override
    {
        return {.schemas = testsupport::SiteOptions::Schemas::Core,
                .registered = {{QStringLiteral("Global-Prod"), {}}, {QStringLiteral("Vezoza-VU"), {}}}};
    }
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        // The messages are loaded again once the site stands, and once more after it is gone, so
        // that texts loaded for one test do not carry over into the next.
        ReloadMessages();
        module = std::make_unique<TdmEmpCom>();
    }
    void TearDown() override
    {
        // Destroying the module takes "Employee" out of the registered databases, which has to
        // happen while the site still exists. A test that has already reset the module loses
        // nothing, as a second reset does nothing.
        module.reset();
        DriverSiteTest::TearDown();
        ReloadMessages();
    }

    // Static because setCurrent, itself static, uses it; global() needs the fixture object.
    static IniFile reraru() { return testsupport::TestSite::reraru(); }
    IniFile global() const { return globalIni(); }

    // Points Reraru.Ini at a fresh database of the test's driver.
    void useNewDatabase()
    {
        // A new target on every call, so a test that loops over cases starts each one with a
        // database that no earlier case has upgraded.
        const dbtest::Target target = dbtest::newTarget(GetParam());
        const QString location = testsupport::TestSite::location(target);
        // An employee database as the site creates it, reduced to the tables the upgrade
        // reads without creating them.
        createMissingTables(*dbtest::connect(target), QStringLiteral("EmpComTest"), employeeSchema());
        // Two vocabularies meet here: the target's driver name is compared with STANDARD, while
        // tests compare GetParam() with "sqlite". Any driver other than STANDARD is written as
        // INTRBASE.
        reraru().writeString(QStringLiteral("Database"), QStringLiteral("Type"),
                             target.driver == QLatin1String("STANDARD") ? QStringLiteral("STANDARD")
                                                                          : QStringLiteral("INTRBASE"));
        // The name Company reappears in what the module does with it, as "DBName=Company" in the
        // synchronisation and as the "Company: " in front of an error text.
        setCurrent(QStringLiteral("Company"), location);
    }
    // Name and location are written together, so a case cannot pair its own name with the location
    // left by the case before.
    static void setCurrent(const QString &name, const QString &location)
    {
        reraru().writeString(QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("NAME"), name);
        reraru().writeString(QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("LOCATION"), location);
    }
    // Yesterday's date makes the synchronisation due; a run moves it to today. Being due is not
    // enough, though: with runAtStart false the opening skips it.
    void makeSyncDue(bool runAtStart)
    {
        global().writeBool(QStringLiteral("FileSyncOptions"), QStringLiteral("RunAtStart"), runAtStart);
        global().writeDate(QStringLiteral("Database"), QStringLiteral("CompanyEmployee"), wallclock::today().addDays(-1));
    }

    std::unique_ptr<TdmEmpCom> module;
};

TEST_P(EmpComTest, CreationRegistersTheConnectionAndFixesTheAuditFile)
{
    EXPECT_EQ(dmEmpCom, module.get());
    EXPECT_EQ(SystemDatabase(QStringLiteral("Employee")), module->dbsEmp);
    EXPECT_EQ(module->dbsEmp->databaseName(), QStringLiteral("Employee"));
    // Creating the module names the connection but does not yet point it at any data.
    EXPECT_TRUE(module->dbsEmp->params().isEmpty());
    EXPECT_TRUE(QFileInfo(globalFolder() + QStringLiteral("audit")).isDir());
    // One audit file per day: on 2 January 2026 the name ends in audit/20260102.kol. The global
    // folder already ends in a slash, so "audit" is joined on directly.
    EXPECT_EQ(module->zqLogFile->LogFileName(),
              globalFolder() + QStringLiteral("audit/") + wallclock::today().toString(QStringLiteral("yyyyMMdd"))
                  + QStringLiteral(".kol"));
    // Both the global pointer and the registration have to go with the module, or later lookups
    // would reach a destroyed object.
    module.reset();
    EXPECT_EQ(dmEmpCom, nullptr);
    EXPECT_EQ(SystemDatabase(QStringLiteral("Employee")), nullptr);
}

// The database starts with the master table alone, so whatever else is found in it afterwards was
// made by the opening itself.
TEST_P(EmpComTest, OpensTheCurrentDatabaseAndBringsItsSchemaUpToDate)
{
    useNewDatabase();
    EXPECT_TRUE(module->OpenEmployeeDatabase());
    EXPECT_TRUE(module->dbsEmp->connected());
    // The connected steps (Visitors) and the schema upgrade (eqReturn, master.aBSClass) ran.
    EXPECT_TRUE(module->TableExists(QStringLiteral("Employee"), QStringLiteral("visitors")));
    EXPECT_TRUE(module->TableExists(QStringLiteral("Employee"), QStringLiteral("EQRETURN")));
    // The table was created as master without this column, and is asked for here in other letter
    // case, so the check needs both the upgrade and a lookup that ignores case.
    EXPECT_TRUE(module->FieldExists(QStringLiteral("Employee"), QStringLiteral("Master"), QStringLiteral("absclass")));
    EXPECT_FALSE(module->FieldExists(QStringLiteral("Employee"), QStringLiteral("master"), QStringLiteral("nothere")));
    EXPECT_TRUE(module->AddField(QStringLiteral("Employee"), QStringLiteral("master"), QStringLiteral("aExtra"),
                                 QStringLiteral("varchar(10)")));
    EXPECT_TRUE(module->FieldExists(QStringLiteral("Employee"), QStringLiteral("master"), QStringLiteral("aExtra")));
    // A table that does not exist is reported through the return value alone: no exception leaves
    // the call, and the check below finds no message box.
    EXPECT_FALSE(module->AddField(QStringLiteral("Employee"), QStringLiteral("NoSuchTable"), QStringLiteral("a"),
                                  QStringLiteral("varchar(10)")));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

// A location of <<NONE>> means that no database is chosen. The synchronisation is made due and
// allowed to run at start, so an empty call list proves that the location is looked at first.
TEST_P(EmpComTest, NoDatabaseOpenTriesNothing)
{
    useNewDatabase();
    setCurrent(QStringLiteral("Company"), QStringLiteral("<<NONE>>"));
    makeSyncDue(true);
    QStringList calls;
    automation::ScopedFactory sync(QStringLiteral("Vontrel.Vontrel"),
                                   [&calls] { return std::make_shared<RecordingSync>(calls, false); });
    EXPECT_FALSE(module->OpenEmployeeDatabase());
    EXPECT_FALSE(module->dbsEmp->connected());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

// The Corrupt answer is the gate between synchronising and connecting: true leaves the database
// closed and makes the function return false, without a message. The fourth combination, not run
// but corrupt, has no case because Corrupt is not asked when nothing runs.
TEST_P(EmpComTest, FileSynchronisationRunsWhenDueAndItsCorruptAnswerDecides)
{
    struct Case
    {
        bool runAtStart;
        bool corrupt;
        bool expectRun;
        bool expectConnected;
    };
    const QList<Case> cases{
        {true, false, true, true},
        {true, true, true, false},
        {false, false, false, true}, // due, but not to run at start
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "runAtStart " << c.runAtStart << " corrupt " << c.corrupt);
        useNewDatabase();
        reraru().writeString(QStringLiteral("Program"), QStringLiteral("DbBackup"), QString());
        makeSyncDue(c.runAtStart);
        const QString location = reraru().readString(QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("LOCATION"));
        QStringList calls;
        automation::ScopedFactory sync(QStringLiteral("Vontrel.Vontrel"),
                                       [&calls, &c] { return std::make_shared<RecordingSync>(calls, c.corrupt); });
        // The cases share one module, so the connection of the previous case is closed first;
        // otherwise its state could pass for the result of this one.
        module->dbsEmp->close();
        EXPECT_EQ(module->OpenEmployeeDatabase(), c.expectConnected);
        EXPECT_EQ(module->dbsEmp->connected(), c.expectConnected);
        EXPECT_TRUE(dialogs->boxes().isEmpty());
        // When no run is expected, not even a property may have been set on the component.
        if (!c.expectRun) {
            EXPECT_TRUE(calls.isEmpty());
            continue;
        }
        // Seven properties and four methods make 11 entries. ASSERT stops here on any other count,
        // because the checks below index into the list.
        ASSERT_EQ(calls.size(), 11) << calls.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(calls.mid(0, 5), (QStringList{QStringLiteral("IniFile=Reraru.Ini"), QStringLiteral("Product=Kestrum"),
                                                QStringLiteral("DBName=Company"), QStringLiteral("DBLocation=") + location,
                                                QStringLiteral("DBType=Employee")}));
        // The two backup settings are compared by name only; their values are left open.
        EXPECT_TRUE(calls.at(5).startsWith(QLatin1String("DBBackup=")));
        EXPECT_TRUE(calls.at(6).startsWith(QLatin1String("SysBackup=")));
        // The order is part of the check: the component is asked about corruption after
        // CloseDatabase, so the answer covers the finished run.
        EXPECT_EQ(calls.mid(7), (QStringList{QStringLiteral("OpenDatabase"), QStringLiteral("RunSyncOption"),
                                             QStringLiteral("CloseDatabase"), QStringLiteral("Corrupt")}));
    }
}

// Uses the component that RegisterVontrelStandIn provides in place of the recording one, and
// checks its lasting effect: the stored date moves from yesterday to today, which ends the due
// state.
TEST_P(EmpComTest, StandInRecordsTheRunSoItIsNotDueAgainToday)
{
    useNewDatabase();
    makeSyncDue(true);
    automation::unregisterFactory(QStringLiteral("Vontrel.Vontrel"));
    RegisterVontrelStandIn();
    EXPECT_TRUE(module->OpenEmployeeDatabase());
    // No ScopedFactory ends this registration, so it is removed by hand before the checks and
    // cannot reach later tests.
    automation::unregisterFactory(QStringLiteral("Vontrel.Vontrel"));
    EXPECT_EQ(global().readDate(QStringLiteral("Database"), QStringLiteral("CompanyEmployee")), wallclock::today());
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

// The cases fail at different points: creating the component, connecting to a place that does not
// exist, and connecting without a location key. Each has to end the same way, with false, a closed
// connection and exactly one box.
TEST_P(EmpComTest, MissingComponentOrFailedConnectionShowsMessage644)
{
    struct Case
    {
        QString name;
        bool syncDue;
        QString expectedError;
    };
    // An empty expectedError stands for a text that depends on the driver; then it only has to be
    // there.
    const QList<Case> cases{
        {QStringLiteral("component missing"), true, QStringLiteral("Company: Invalid class string")},
        {QStringLiteral("no such database"), false, QString()},
        {QStringLiteral("location missing"), false, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        dialogs->clear();
        useNewDatabase();
        // Only the first case depends on this. The other two switch RunAtStart off, so the
        // component is not asked for.
        automation::unregisterFactory(QStringLiteral("Vontrel.Vontrel"));
        if (c.syncDue) {
            makeSyncDue(true);
        } else {
            global().writeBool(QStringLiteral("FileSyncOptions"), QStringLiteral("RunAtStart"), false);
            // The current location is read before it is replaced, because the server driver's
            // wrong location is made by adding a suffix to it; SQLite gets a folder that does not
            // exist.
            const QString location = reraru().readString(QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("LOCATION"));
            if (c.name == QLatin1String("location missing"))
                reraru().deleteKey(QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("LOCATION"));
            else
                setCurrent(QStringLiteral("Company"), GetParam() == QLatin1String("sqlite")
                                                          ? QStringLiteral("/proc/no/such/folder")
                                                          : location + QStringLiteral(".missing.fdb"));
        }
        module->dbsEmp->close();
        EXPECT_FALSE(module->OpenEmployeeDatabase());
        EXPECT_FALSE(module->dbsEmp->connected());
        // ASSERT, because first() needs a box to return.
        ASSERT_EQ(dialogs->boxes().size(), 1);
        const auto &box = dialogs->boxes().first();
        EXPECT_EQ(box.caption, QStringLiteral("Kestrum"));
        EXPECT_EQ(box.icon, DialogService::Information);
        EXPECT_EQ(box.buttons, int(DialogService::Ok));
        const QString start = MessageHeading(644) + MessageText(644) + QLatin1Char('\r');
        const QString end = QStringLiteral("\n\r\r") + MessageText(645) + QLatin1Char(' ') + MessageText(646);
        EXPECT_TRUE(box.text.startsWith(start)) << box.text.toStdString();
        EXPECT_TRUE(box.text.endsWith(end)) << box.text.toStdString();
        // Cutting the known start and end off leaves the error itself: with a start of 40
        // characters, an end of 30 and a text of 100, it takes 30 characters from position 40.
        const QString error = box.text.mid(start.size(), box.text.size() - start.size() - end.size());
        EXPECT_FALSE(error.isEmpty());
        if (!c.expectedError.isEmpty()) {
            EXPECT_EQ(error, c.expectedError);
        }
    }
}

// A database that opens but is not an employee database (no master table) is reported naming
// it and left unconnected, with nothing written into it; the caller goes on, and the release of
// the user's locks that follows (as Open Database runs it) touches nothing there either. On
// SQLite also another program's file (made without this program, a rollback journal) and a
// file emptied to 0 bytes: their bytes stay as they were, no -wal or -shm file appears, and the
// emptied file is not made a database.
TEST_P(EmpComTest, ADatabaseThatIsNotAnEmployeeDatabaseIsReportedAndLeftUntouched)
{
    // Tells how the file comes about. The first kind is made through dbtest::connect; the other
    // two are written as plain files.
    enum class Made { OurConnection, OtherProgram, ZeroBytes };
    const struct
    {
        const char *name;
        const char *table; // the one table it holds, or none (an emptied database)
        Made made;
    } cases[] = {
        {"Locks Only", "create table TLock (ALockID varchar(40), ALockRecord varchar(40), ALockUser varchar(40))", Made::OurConnection},
        {"Notes", "create table Notes (ANote varchar(40))", Made::OurConnection},
        {"Emptied", nullptr, Made::OurConnection},
        {"Other Program", "create table Orders (Id integer primary key, Item varchar(20))", Made::OtherProgram},
        {"Zero Bytes", nullptr, Made::ZeroBytes},
    };
    const bool sqlite = GetParam() == QLatin1String("sqlite");
    for (const auto &c : cases) {
        if (c.made != Made::OurConnection && !sqlite)
            continue; // files: SQLite's alone
        SCOPED_TRACE(c.name);
        dialogs->clear();
        const dbtest::Target target = dbtest::newTarget(GetParam());
        const QString location = testsupport::TestSite::location(target);
        const QString file = sqlite ? Database::standardDatabaseFile(location) : QString();
        QStringList before;
        // The block matters: the connection closes at its end, before the bytes are read for
        // comparison, so its own late writes cannot look like changes.
        if (c.made == Made::OurConnection) {
            auto db = dbtest::connect(target);
            if (c.table)
                db->execute(QString::fromLatin1(c.table));
            before = db->tableNames();
        } else if (c.table) {
            // Listed by hand, because asking the file for its tables would already open it with
            // this program.
            before << QStringLiteral("Orders");
        }
        // The other files: in place of the database, a file this program never opened.
        const QByteArray bytesBefore = c.made == Made::OurConnection
                                           ? (sqlite ? testenv::readFile(file) : QByteArray())
                                           : dbtest::writeOtherProgramFile(file, QString::fromLatin1(c.table ? c.table : ""));
        reraru().writeString(QStringLiteral("Database"), QStringLiteral("Type"), sqlite ? QStringLiteral("STANDARD") : QStringLiteral("INTRBASE"));
        setCurrent(QString::fromLatin1(c.name), location);
        // Starts as true so that an exception, which would leave it unassigned, also fails the
        // next check.
        bool result = true;
        EXPECT_NO_THROW(result = module->OpenEmployeeDatabase());
        EXPECT_FALSE(result);
        EXPECT_FALSE(module->dbsEmp->connected());
        ASSERT_EQ(dialogs->boxes().size(), 1);
        EXPECT_TRUE(dialogs->boxes().first().text.startsWith(MessageHeading(644) + MessageText(644) + QLatin1Char('\r')
                                                             + QString::fromLatin1(c.name) + QStringLiteral(": ")))
            << dialogs->boxes().first().text.toStdString();
        // Runs with the employee connection closed and still has to succeed. The Locks Only case
        // is the sharpest, since that database does hold a TLock table.
        EXPECT_TRUE(ReleaseUserLocks());
        EXPECT_EQ(dialogs->boxes().size(), 1) << "the lock release says nothing";
        if (sqlite) {
            // Compared after both calls, so the opening and the lock release are covered together.
            EXPECT_EQ(testenv::readFile(file), bytesBefore) << "the file's bytes are as they were";
            if (c.made != Made::OurConnection) {
                EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
                EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-shm")));
            }
        }
        // The emptied file is left out because connecting to it for the listing would itself open
        // it; its bytes were compared above.
        if (c.made != Made::ZeroBytes) {
            EXPECT_EQ(dbtest::connect(target)->tableNames(), before) << "no table was made in it";
        }
    }
}

// An opening that found everything in place marks the database; the next one checks nothing
// and changes no schema but still runs the steps on rows. A schema change of the employee
// database or of the dictionary database ends the mark, and the checks repair what is missing.
// Only SQLite keeps the mark.
TEST_P(EmpComTest, AnOpeningAfterOneThatFoundEverythingChecksOnlyAfterAChange)
{
    const bool kept = GetParam() == QLatin1String("sqlite");
    // The dictionary has to exist and is held by reference, while the other database may be absent
    // and is passed on as a pointer.
    Database &dictionary = RequireSystemDatabase(QStringLiteral("Vezoza-VU"));
    Database *prod = SystemDatabase(QStringLiteral("Global-Prod"));
    const struct
    {
        const char *change;
        // A case damages something with make. repaired() has to be false straight afterwards,
        // which proves the damage took effect, and true after the next opening.
        std::function<void()> make;
        std::function<bool()> repaired;
    } cases[] = {
        {"a table of the employee database dropped",
         [this] { module->dbsEmp->execute(QStringLiteral("DROP TABLE Visitors")); },
         [this] { return module->dbsEmp->tableExists(QStringLiteral("Visitors")); }},
        {"a table of the dictionary database dropped",
         [&] { dictionary.execute(QStringLiteral("DROP TABLE TJobCode")); },
         [&] { return dictionary.tableExists(QStringLiteral("TJobCode")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        useNewDatabase();
        ASSERT_TRUE(module->OpenEmployeeDatabase()); // makes what is missing: no mark
        EXPECT_FALSE(EmployeeSchemaChecked(*module->dbsEmp, dictionary, prod));
        ASSERT_TRUE(module->OpenEmployeeDatabase()); // finds everything
        EXPECT_EQ(EmployeeSchemaChecked(*module->dbsEmp, dictionary, prod), kept);

        // The row is inserted without ABSClass. Finding "Current" in it after the next opening
        // shows that the row steps ran, even though the schema counter did not move.
        module->dbsEmp->execute(QStringLiteral("INSERT INTO master (StaffNo) VALUES ('900')"));
        const quint64 changes = Database::schemaChangesMade();
        ASSERT_TRUE(module->OpenEmployeeDatabase());
        EXPECT_EQ(Database::schemaChangesMade(), changes);
        EXPECT_EQ(module->dbsEmp->scalar(QStringLiteral("SELECT ABSClass FROM master WHERE StaffNo = '900'")).toString(),
                  QStringLiteral("Current"));

        c.make();
        EXPECT_FALSE(c.repaired());
        ASSERT_TRUE(module->OpenEmployeeDatabase());
        EXPECT_TRUE(c.repaired());
        EXPECT_TRUE(dialogs->boxes().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, EmpComTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

// A pure function of type, location, user and password, compared as a whole list, so the order and
// letter case of the entries count too.
TEST(EmpComParams, ConnectionRuleOfTheEmployeeDatabase)
{
    struct Case
    {
        QString type, location;
        QStringList params;
    };
    // For MSSQL the first " - " separates server from database, so "SQLBOX - Payroll - 2" gives
    // SQLBOX and "Payroll - 2". STANDARD takes neither user nor password, and INTRBASE does not
    // use the ones passed in.
    const QList<Case> cases{
        {QStringLiteral("STANDARD"), QStringLiteral("/data/company/"),
         {QStringLiteral("PATH=/data/company/"), QStringLiteral("DEFAULT DRIVER=PARADOX"), QStringLiteral("ENABLE BCD=FALSE")}},
        {QStringLiteral("STANDARD"), QString(),
         {QStringLiteral("PATH="), QStringLiteral("DEFAULT DRIVER=PARADOX"), QStringLiteral("ENABLE BCD=FALSE")}},
        {QStringLiteral("MSSQL"), QStringLiteral("SQLBOX - Payroll - 2"),
         {QStringLiteral("Server Name=SQLBOX"), QStringLiteral("Database Name=Payroll - 2"), QStringLiteral("User Name=sa"),
          QStringLiteral("PASSWORD=pw"), QStringLiteral("ENABLE BCD=TRUE")}},
        // without " - ": no server, the whole location is the database
        {QStringLiteral("MSSQL"), QStringLiteral("Payroll"),
         {QStringLiteral("Server Name="), QStringLiteral("Database Name=Payroll"), QStringLiteral("User Name=sa"),
          QStringLiteral("PASSWORD=pw"), QStringLiteral("ENABLE BCD=TRUE")}},
        {QStringLiteral("INTRBASE"), QStringLiteral("db1:/data/emp.fdb"),
         {QStringLiteral("Server Name=db1:/data/emp.fdb"), QStringLiteral("User Name=quivren"),
          QStringLiteral("PASSWORD=pomtalk"), QStringLiteral("ENABLE BCD=True")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TdmEmpCom::EmployeeConnectionParams(c.type, c.location, QStringLiteral("sa"), QStringLiteral("pw")),
                  c.params)
            << c.type.toStdString() << " " << c.location.toStdString();
}

TEST(EmpComBackground, PictureOfTheGlobalFolderWhenThere)
{
    // Set before the ini file is opened, so that Reraru.Ini is looked up in this test's own
    // folder.
    qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
    const QString folder = testenv::newDir(QStringLiteral("global")) + QLatin1Char('/');
    IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), folder);
    // Asked before and after the file appears: without a picture the path is empty, and the first
    // answer must not be remembered.
    EXPECT_EQ(TdmEmpCom::BackgroundPicturePath(), QString());
    testenv::writeFile(folder + QStringLiteral("background.BMP"), "BM");
    EXPECT_EQ(TdmEmpCom::BackgroundPicturePath(), folder + QStringLiteral("background.BMP"));
}

} } // namespace KESTRUM_UNITY_ID
