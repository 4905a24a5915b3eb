#include "Aliases.h"
#include "Automation.h"
#include "AutomationError.h"
#include "AutomationObject.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "Paths.h"
#include "Query.h"
#include "Schema.h"
#include "ServerFolder.h"
#include "TestEnv.h"
#include "UnityId.h"
#include "d_HolAbs.h"
#include "dCensus.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uBaseBas.h"
#include "uConnect.h"
#include "uConnections.h"
#include "uDBBrowser.h"
#include "uFirstStart.h"
#include "uLocks.h"
#include "uServerSite.h"
#include "uSettings.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace { namespace KESTRUM_UNITY_ID {

// Every path below `g_networkRoot` reads as an NFS mount.
QString g_networkRoot;
QString networkProbe(const QString &path)
{
    return !g_networkRoot.isEmpty() && QDir::cleanPath(path).startsWith(g_networkRoot) ? QStringLiteral("nfs4")
                                                                                       : QStringLiteral("ext4");
}

// A server-site command of the command line for one server folder and shared folder, run as
// the program runs it: what it printed, its errors, and the password prompts it asked
// (answered with `password`).
struct SiteCommand
{
    QString command, location, shared, password;
    QStringList out, err, asked;
    int run(const QStringList &args)
    {
        out.clear();
        err.clear();
        return RunServerSiteCommand(
            QStringList{QStringLiteral("Kestrum"), command, location, QStringLiteral("--site"), shared} + args,
            [this](const QString &l) { out << l; }, [this](const QString &l) { err << l; },
            [this](const QString &prompt) {
                asked << prompt;
                return password;
            });
    }
};

// A machine of its own: its settings folder and data folder (the local database).
void becomeMachine(const QString &name)
{
    const QString base = testenv::processDir() + QStringLiteral("/machine-") + name;
    QDir().mkpath(base + QStringLiteral("/windows"));
    qputenv("KESTRUM_WINDOWS_DIR", (base + QStringLiteral("/windows")).toUtf8());
    qputenv("XDG_DATA_HOME", (base + QStringLiteral("/data")).toUtf8());
}

// The shared test folder, named as the site set-up takes a server.
struct ServerFolder : testsupport::ServerFolder
{
    ServerLocation location() const { return ServerLocation::parse(testsupport::ServerFolder::location()); }
};

#define REQUIRE_SERVER()                                                                   \
    if (ServerFolder::host().isEmpty())                                                    \
    GTEST_SKIP() << "no Firebird test server (KESTRUM_TEST_FIREBIRD)"

// The current machine's employee database, connected as the main window connects it.
std::unique_ptr<Database> machineEmployeeDatabase()
{
    auto db = std::make_unique<Database>();
    db->setDatabaseName(aliases::Employee());
    db->setDriverName(GetDatabaseDriverType());
    db->setParams(TdmEmpCom::EmployeeConnectionParams(GetDatabaseDriverType(), ReadCurrentDatabaseLocation(), {}, {}));
    db->open();
    return db;
}

// The aliases of this machine's aliases.ini that hold a password.
QStringList aliasPasswords()
{
    const IniFile ini(paths::join(paths::windowsDir(), QStringLiteral("aliases.ini")));
    QStringList holding;
    for (const QString &alias : ini.readSections()) {
        if (ini.valueExists(alias, QStringLiteral("Password")))
            holding << alias;
    }
    return holding;
}

// A screen's view of one employee: read once, saved through the change log.
struct EmployeeScreen
{
    explicit EmployeeScreen(Database &db)
        : q(&db)
    {
        q.setObjectName(QStringLiteral("qryEmpDts"));
        q.setSql(QStringLiteral("SELECT StaffNo, Surname, NPay FROM Master WHERE StaffNo = 'E1'"));
        q.setCachedUpdates(true);
        q.setUpdateTable(QStringLiteral("Master"), {QStringLiteral("StaffNo")});
        log.setLogFileName(testenv::newDir(QStringLiteral("audit")) + QStringLiteral("/a.kol"));
        AttachChangeLog(q, log);
        q.open();
    }
    void save(Database &db) { SavePendingDataSets(&log, &db, {&q}); }
    Query q;
    TLogFile log;
};

} } // namespace KESTRUM_UNITY_ID

using namespace KESTRUM_UNITY_ID;

TEST(ServerLocation, TakesHostAndFolderAndRefusesAnythingElse)
{
    const ServerLocation l = ServerLocation::parse(QStringLiteral(" db.example.org:/var/lib/kestrum/ "));
    EXPECT_EQ(l.host, QStringLiteral("db.example.org"));
    EXPECT_EQ(l.folder, QStringLiteral("/var/lib/kestrum"));
    EXPECT_EQ(l.database(QStringLiteral("global")), QStringLiteral("db.example.org:/var/lib/kestrum/global.fdb"));
    EXPECT_EQ(ServerLocation::parse(QStringLiteral("10.0.0.5/3051:/srv/hr")).host, QStringLiteral("10.0.0.5/3051"));
    for (const char *bad : {"", "db.example.org", ":/var/lib", "db:relative/folder", "my host:/x"}) {
        try {
            ServerLocation::parse(QString::fromLatin1(bad));
            ADD_FAILURE() << "accepted " << bad;
        } catch (const ServerSiteError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("no server location"))) << qPrintable(e.message());
        }
    }
}

// What joining the site of a folder says, as the account running the test or, when that is
// the superuser (who reads every file), as the account "nobody" in a process of its own.
QString joinRefusal(const QString &siteFolder, bool asAnotherAccount)
{
    const auto attempt = [&siteFolder]() -> QString {
        try {
            JoinServerSite(siteFolder);
            return QStringLiteral("joined");
        } catch (const ServerSiteError &e) {
            return e.message();
        }
    };
    if (!asAnotherAccount)
        return attempt();
    int pipe[2];
    if (::pipe(pipe) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            const QByteArray text = attempt().toUtf8();
            ssize_t written = ::write(pipe[1], text.constData(), size_t(text.size()));
            (void)written;
        }
        ::_exit(0);
    }
    ::close(pipe[1]);
    QByteArray text;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return QString::fromUtf8(text);
}

TEST(ServerSite, AnAccountThatMayNotReadTheSiteFolderIsToldSoAndAFolderWithoutASiteIsNamed)
{
    const bool superuser = ::geteuid() == 0;
    const QString shared = testenv::newDir(QStringLiteral("closed-site"));
    const SiteFolders folders = SiteFolders::under(shared);
    ASSERT_TRUE(QDir().mkpath(folders.global));
    testenv::writeFile(folders.global + QStringLiteral("Global.ini"), "[ServerSite]\nServer=db.example.org:/srv/hr\n");
    // The site's folder open to its owner alone, as to an account outside the site's group.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), superuser ? 0700 : 0), 0);
    const QString closed = joinRefusal(shared, superuser);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0700), 0);
    EXPECT_TRUE(closed.contains(QLatin1String("may not read the site's folder"))) << qPrintable(closed);
    EXPECT_TRUE(closed.contains(QLatin1String("permission denied"))) << qPrintable(closed);
    EXPECT_TRUE(closed.contains(QLatin1String("site's group"))) << qPrintable(closed);
    EXPECT_FALSE(closed.contains(QLatin1String("holds no server site"))) << qPrintable(closed);

    // Readable, a folder that is no site is still named as such.
    const QString empty = testenv::newDir(QStringLiteral("no-site"));
    const QString none = joinRefusal(empty, false);
    EXPECT_TRUE(none.contains(QLatin1String("holds no server site"))) << qPrintable(none);
}

TEST(EmbeddedSite, IsRefusedOnANetworkFolderAndKeepsARollbackJournalThere)
{
    paths::ScopedFileSystemProbe probe(&networkProbe);
    const QString site = qEnvironmentVariable("KESTRUM_SITE_DIR");

    // A first start into a network folder makes nothing.
    g_networkRoot = QDir::cleanPath(site);
    try {
        EnsureSite();
        ADD_FAILURE() << "a site was set up on a network folder";
    } catch (const ServerSiteError &e) {
        EXPECT_TRUE(e.message().contains(QDir::cleanPath(site))) << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains(QLatin1String("--move-site-to-server"))) << qPrintable(e.message());
    }
    EXPECT_TRUE(SiteSetUpNeeded());
    EXPECT_FALSE(QFileInfo::exists(site + QStringLiteral("/global")));

    // A site set up on a local disk and then found on a network mount stops the start.
    g_networkRoot.clear();
    ASSERT_TRUE(EnsureSite());
    EXPECT_NO_THROW(CheckEmbeddedSiteIsLocal());
    g_networkRoot = QDir::cleanPath(site);
    EXPECT_THROW(CheckEmbeddedSiteIsLocal(), ServerSiteError);

    // A database file on a network mount (a server site's shared list) keeps a rollback journal.
    const QString shared = site + QStringLiteral("/global/dblist/");
    Database list;
    list.setParams({QStringLiteral("PATH=") + shared});
    list.open();
    EXPECT_EQ(list.scalar(QStringLiteral("PRAGMA journal_mode")).toString().toLower(), QStringLiteral("delete"));
}

class CopyTables : public ::testing::TestWithParam<QString>
{
};

TEST_P(CopyTables, CopiesEveryTableAndColumnAndTheChecksumsFindADifference)
{
    auto source = dbtest::newDatabase(QStringLiteral("sqlite"));
    Schema fixture;
    fixture.parse(QStringLiteral("table Person @Test\n"
                                 "  StaffNo A 20 key\n"
                                 "  Surname A 60\n"
                                 "  NPay    N\n"
                                 "  DOB     D\n"
                                 "  MNotes  M\n"
                                 "  GPhoto  G\n"
                                 "  IKids   I\n"));
    createMissingTables(*source, QStringLiteral("Test"), fixture);
    // A column and a table made later by an upgrade step, which no declaration knows.
    source->execute(QStringLiteral("ALTER TABLE Person ADD ACustom VARCHAR(30)"));
    source->execute(QStringLiteral("CREATE TABLE UserScreen (AName VARCHAR(40), MText TEXT, IOrder INTEGER)"));
    const QVariantMap rows[] = {
        {{QStringLiteral("s"), QStringLiteral("E1")}, {QStringLiteral("n"), QStringLiteral("O'Brien")},
         {QStringLiteral("p"), 1234.5}, {QStringLiteral("d"), QDateTime(QDate(1970, 2, 28), QTime(0, 0))},
         {QStringLiteral("m"), QStringLiteral("line one\nline two é")}, {QStringLiteral("g"), QByteArray("\x00\x01\xff", 3)},
         {QStringLiteral("k"), 2}},
        {{QStringLiteral("s"), QStringLiteral("E2")}, {QStringLiteral("n"), QString()}, {QStringLiteral("p"), QVariant()},
         {QStringLiteral("d"), QVariant()}, {QStringLiteral("m"), QVariant()}, {QStringLiteral("g"), QVariant()},
         {QStringLiteral("k"), QVariant()}},
    };
    for (const QVariantMap &row : rows)
        source->execute(QStringLiteral("INSERT INTO Person (StaffNo, Surname, NPay, DOB, MNotes, GPhoto, IKids) "
                                       "VALUES (:s, :n, :p, :d, :m, :g, :k)"),
                        row);
    source->execute(QStringLiteral("UPDATE Person SET ACustom = 'x' WHERE StaffNo = 'E1'"));
    source->execute(QStringLiteral("INSERT INTO UserScreen VALUES ('Extra', 'a long text', 3)"));

    auto target = dbtest::newDatabase(GetParam());
    createMissingTables(*target, QStringLiteral("Test"), fixture);
    QStringList lines;
    const QList<CopiedTable> copied = CopyDatabaseTables(*source, *target, QStringLiteral("test"),
                                                         [&](const QString &line) { lines << line; });
    ASSERT_EQ(copied.size(), 2);
    for (const CopiedTable &c : copied) {
        EXPECT_TRUE(c.matches()) << qPrintable(c.table);
        EXPECT_GT(c.sourceRows, 0);
    }
    EXPECT_TRUE(lines.contains(QStringLiteral("test: Person 2 rows"))) << qPrintable(lines.join(QLatin1Char('\n')));
    EXPECT_EQ(target->scalar(QStringLiteral("SELECT Surname FROM Person WHERE StaffNo = 'E1'")).toString(), QStringLiteral("O'Brien"));
    EXPECT_EQ(target->scalar(QStringLiteral("SELECT ACustom FROM Person WHERE StaffNo = 'E1'")).toString(), QStringLiteral("x"));
    EXPECT_EQ(target->scalar(QStringLiteral("SELECT IOrder FROM UserScreen")).toInt(), 3);

    // One changed value in the copy is seen.
    const QStringList columns{QStringLiteral("StaffNo"), QStringLiteral("NPay"), QStringLiteral("MNotes")};
    EXPECT_EQ(TableChecksum(*source, QStringLiteral("Person"), columns), TableChecksum(*target, QStringLiteral("Person"), columns));
    target->execute(QStringLiteral("UPDATE Person SET NPay = 1234.51 WHERE StaffNo = 'E1'"));
    EXPECT_NE(TableChecksum(*source, QStringLiteral("Person"), columns), TableChecksum(*target, QStringLiteral("Person"), columns));
}

INSTANTIATE_TEST_SUITE_P(Drivers, CopyTables, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

TEST(ServerSite, IsSetUpOnceJoinedByASecondMachineAndSharedByTwoUsers)
{
    REQUIRE_SERVER();
    ServerFolder server;
    const QString shared = testenv::newDir(QStringLiteral("shared"));

    // Machine A sets the site up; a second run changes nothing.
    becomeMachine(QStringLiteral("a"));
    QStringList progress;
    SetUpServerSite({server.location(), shared, [&](const QString &l) { progress << l; }});
    EXPECT_FALSE(SiteSetUpNeeded());
    // Automatic log-in by login name is offered, not switched on; the set-up says how to log in.
    EXPECT_EQ(IniFile(SiteFolders::under(shared).global + QStringLiteral("Global.ini")).readString(QStringLiteral("Autologin"), QStringLiteral("On")),
              QStringLiteral("0"));
    EXPECT_TRUE(progress.join(QLatin1Char('\n')).contains(QStringLiteral("--set-password"))) << progress.join(QLatin1Char('\n')).toStdString();
    // The library's global absence entry writes its copies' day rows on the new site.
    EXPECT_TRUE(IniFile(SiteFolders::under(shared).global + QStringLiteral("Global.ini")).readBool(QStringLiteral("General"), QStringLiteral("PartDayOn")));
    EXPECT_EQ(GetDatabaseDriverType(), QStringLiteral("INTRBASE"));
    EXPECT_EQ(GetGlobalSystemFile(), server.location().database(QStringLiteral("global")));
    EXPECT_EQ(ReadCurrentDatabaseLocation(), server.location().database(QStringLiteral("default")));
    // The bar manager library reads the central database's driver and location from Zelquor.INI.
    EXPECT_EQ(IniFile(QStringLiteral("Zelquor.INI")).readString(QStringLiteral("Database"), QStringLiteral("Type")), QStringLiteral("INTRBASE"));
    EXPECT_EQ(IniFile(QStringLiteral("Zelquor.INI")).readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile")),
              server.location().database(QStringLiteral("central")));
    const QByteArray reraruBefore = testenv::readFile(paths::join(paths::windowsDir(), QStringLiteral("Reraru.Ini")));
    {
        Database global, prod, central;
        ConnectSystemDatabases(global, prod, central);
        EXPECT_GT(global.scalar(QStringLiteral("SELECT COUNT(*) FROM Messages")).toInt(), 0);
        EXPECT_EQ(central.scalar(QStringLiteral("SELECT COUNT(*) FROM USERS WHERE upper(cUserCode) = upper(:u)"),
                                 {{QStringLiteral("u"), GetWindowsUserName()}})
                      .toInt(),
                  1);
    }
    SetUpServerSite({server.location(), shared, {}});
    EXPECT_EQ(testenv::readFile(paths::join(paths::windowsDir(), QStringLiteral("Reraru.Ini"))), reraruBefore);
    {
        Database global, prod, central;
        ConnectSystemDatabases(global, prod, central);
        EXPECT_EQ(central.scalar(QStringLiteral("SELECT COUNT(*) FROM USERS")).toInt(), 1);
    }
    VerifySystemDatabases();
    SaveCurrentUserName(QStringLiteral("ann"));
    auto employeeA = machineEmployeeDatabase();

    // Machine B joins: its settings name the same databases; no database is touched.
    becomeMachine(QStringLiteral("b"));
    ASSERT_TRUE(SiteSetUpNeeded());
    JoinServerSite(shared);
    EXPECT_EQ(GetGlobalSystemFile(), server.location().database(QStringLiteral("global")));
    EXPECT_EQ(GetCentralSystemFile(), server.location().database(QStringLiteral("central")));
    EXPECT_EQ(GetGlobalSystemDirectory(), paths::withTrailingSeparator(shared) + QStringLiteral("global/"));
    EXPECT_TRUE(QFileInfo::exists(Database::standardDatabaseFile(GetLocalDataDirectory())));
    VerifySystemDatabases();
    SaveCurrentUserName(QStringLiteral("bob"));
    auto employeeB = machineEmployeeDatabase();

    // A adds an employee; B sees it.
    becomeMachine(QStringLiteral("a"));
    {
        EmployeeScreen add(*employeeA);
        add.q.insert();
        add.q.fieldByName(QStringLiteral("StaffNo")).setAsString(QStringLiteral("E1"));
        add.q.fieldByName(QStringLiteral("Surname")).setAsString(QStringLiteral("O'Neill"));
        add.q.fieldByName(QStringLiteral("NPay")).setAsFloat(100);
        add.q.post();
        add.save(*employeeA);
    }
    EmployeeScreen screenA(*employeeA);
    becomeMachine(QStringLiteral("b"));
    EmployeeScreen screenB(*employeeB);
    ASSERT_FALSE(screenB.q.isEmpty());
    EXPECT_EQ(screenB.q.fieldByName(QStringLiteral("Surname")).asString(), QStringLiteral("O'Neill"));

    // The record's lock keeps B out while A holds it.
    becomeMachine(QStringLiteral("a"));
    SetSystemDatabase(aliases::Employee(), employeeA.get());
    ASSERT_TRUE(LockEmployeeRecord(QStringLiteral("E1"), QStringLiteral("-ALL-"), QStringLiteral("ann")));
    becomeMachine(QStringLiteral("b"));
    SetSystemDatabase(aliases::Employee(), employeeB.get());
    QString holder;
    EXPECT_FALSE(LockEmployeeRecord(QStringLiteral("E1"), QStringLiteral("frmEmpAbs"), QStringLiteral("bob"), &holder));
    EXPECT_EQ(holder.toLower(), QStringLiteral("ann"));

    // A saves a change; B's save of what it read before is refused with the message.
    becomeMachine(QStringLiteral("a"));
    SetSystemDatabase(aliases::Employee(), employeeA.get());
    screenA.q.edit();
    screenA.q.fieldByName(QStringLiteral("NPay")).setAsFloat(200);
    screenA.q.post();
    screenA.save(*employeeA);
    ASSERT_TRUE(UnlockEmployeeRecord(QStringLiteral("E1"), QStringLiteral("-ALL-")));
    becomeMachine(QStringLiteral("b"));
    SetSystemDatabase(aliases::Employee(), employeeB.get());
    ASSERT_TRUE(LockEmployeeRecord(QStringLiteral("E1"), QStringLiteral("frmEmpAbs"), QStringLiteral("bob")));
    screenB.q.edit();
    screenB.q.fieldByName(QStringLiteral("NPay")).setAsFloat(300);
    screenB.q.post();
    try {
        screenB.save(*employeeB);
        ADD_FAILURE() << "a stale save overwrote the other machine's change";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.isRecordChanged()) << qPrintable(e.message());
    }
    // After a refresh B sees A's change and saves its own on top of it.
    screenB.q.cancelUpdates();
    screenB.q.close();
    screenB.q.open();
    EXPECT_DOUBLE_EQ(screenB.q.fieldByName(QStringLiteral("NPay")).asFloat(), 200);
    screenB.q.edit();
    screenB.q.fieldByName(QStringLiteral("NPay")).setAsFloat(300);
    screenB.q.post();
    screenB.save(*employeeB);
    ASSERT_TRUE(UnlockEmployeeRecord(QStringLiteral("E1"), QStringLiteral("frmEmpAbs")));
    SetSystemDatabase(aliases::Employee(), nullptr);
    EXPECT_DOUBLE_EQ(employeeA->scalar(QStringLiteral("SELECT NPay FROM Master WHERE StaffNo = 'E1'")).toDouble(), 300);
    EXPECT_EQ(employeeA->scalar(QStringLiteral("SELECT COUNT(*) FROM TLock")).toInt(), 0);
}

// A site set up with the server administrator's login gets a database user of its own, with a
// generated password kept in a file of the site (not as plain text, for the site's group alone,
// never printed); the program's connections log in as it, and the fixed user reads none of the
// site's tables. A wrong or missing password is said in words. The command asks for the
// administrator's password, and refuses a set-up that says neither how to log in.
TEST(ServerSite, ANewSiteHasADatabaseUserOfItsOwn)
{
    REQUIRE_SERVER();
    const ServerLogin admin{qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_ADMIN_USER"),
                            qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_ADMIN_PASSWORD")};
    if (admin.isEmpty())
        GTEST_SKIP() << "no server administrator of the test server (KESTRUM_TEST_FIREBIRD_ADMIN_USER)";
    ServerFolder server;
    const QString shared = testenv::newDir(QStringLiteral("shared"));
    becomeMachine(QStringLiteral("own-login"));
    InstallSiteServerLogin();
    SiteCommand command{QStringLiteral("--setup-server-site"), server.location().text(), shared, admin.password};
    QStringList &out = command.out, &err = command.err, &asked = command.asked;
    const auto run = [&](const QStringList &args) { return command.run(args); };
    EXPECT_EQ(run({}), 2);
    EXPECT_TRUE(err.join(u'\n').contains(QLatin1String("--server-admin"))) << err.join(u'\n').toStdString();
    ASSERT_EQ(run({QStringLiteral("--server-admin"), admin.user}), 0) << err.join(u'\n').toStdString();
    EXPECT_EQ(asked.size(), 1);

    const QString global = SiteFolders::under(shared).global;
    const ServerLogin own = SiteServerLogin(global);
    // At the end the site's databases and its user go from the server again.
    const std::shared_ptr<void> dropAtEnd(nullptr, [&](void *) {
        Database::setServerLoginHook({});
        for (const QString &file : QDir(server.path()).entryList({QStringLiteral("*.fdb")}, QDir::Files)) {
            try {
                Database::dropFirebirdDatabase(server.location().text() + QLatin1Char('/') + file, own.user, own.password);
            } catch (const DbError &) {
                // Still attached: removed with the folder.
            }
        }
        DropServerUser(server.location(), admin, own.user);
    });
    EXPECT_TRUE(own.user.startsWith(QLatin1String("KST_"))) << own.user.toStdString();
    EXPECT_GE(own.password.size(), 20);
    const QString loginFile = global + QStringLiteral("DatabaseLogin.ini");
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(loginFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    for (const QString &file : {loginFile, global + QStringLiteral("Global.ini"), paths::join(paths::windowsDir(), QStringLiteral("aliases.ini"))})
        EXPECT_FALSE(testenv::readFile(file).contains(own.password.toUtf8())) << file.toStdString();
    EXPECT_FALSE((out + err).join(u'\n').contains(own.password)) << "never printed";
    EXPECT_EQ(aliasPasswords(), QStringList()) << "the site's password file alone holds a password";

    {
        // As the program connects: the site's own user, owner of every database.
        Database globalDb, prod, central;
        ConnectSystemDatabases(globalDb, prod, central);
        EXPECT_EQ(central.scalar(QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE")).toString().trimmed(), own.user);
        EXPECT_EQ(central.scalar(QStringLiteral("SELECT COUNT(*) FROM USERS")).toInt(), 1);
        EXPECT_EQ(machineEmployeeDatabase()->scalar(QStringLiteral("SELECT MON$OWNER FROM MON$DATABASE")).toString().trimmed(), own.user);
    }
    {
        // Every other connection of the program, the calculation library (a plug-in with its own
        // copy of the connection rule) and New Database log in as the site's user by the
        // parameters they are given, without the program's log-in step for connections named
        // by alias alone.
        Database::setServerLoginHook({});
        const std::shared_ptr<void> hookBack(nullptr, [](void *) { InstallSiteServerLogin(); });
        const auto userOf = [](const QStringList &params) {
            Database db;
            db.setDriverName(QStringLiteral("INTRBASE"));
            db.setParams(params);
            db.open();
            return db.scalar(QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE")).toString().trimmed();
        };
        const QString branch = ServerSiteDatabaseLocation(QStringLiteral("Branch"));
        CreateEmployeeDatabase(QStringLiteral("INTRBASE"), branch);
        const struct
        {
            const char *road;
            QStringList params;
        } roads[] = {
            {"employee database", TdmEmpCom::EmployeeConnectionParams(GetDatabaseDriverType(), ReadCurrentDatabaseLocation(), {}, {})},
            {"census", TdmCensus::CensusConnectionParams(GetDatabaseDriverType(), GetGlobalSystemFile())},
            {"calculation library", vasselin::LibraryConnectionParams(GetDatabaseDriverType(), GetGlobalSystemFile(), true)},
            {"New Database", TdmEmpCom::EmployeeConnectionParams(GetDatabaseDriverType(), branch, {}, {})},
        };
        for (const auto &r : roads)
            EXPECT_EQ(userOf(r.params), own.user) << r.road;
        {
            Database made;
            made.setDriverName(QStringLiteral("INTRBASE"));
            made.setParams(TdmEmpCom::EmployeeConnectionParams(GetDatabaseDriverType(), branch, {}, {}));
            EXPECT_EQ(made.scalar(QStringLiteral("SELECT MON$OWNER FROM MON$DATABASE")).toString().trimmed(), own.user);
            EXPECT_GT(made.scalar(QStringLiteral("SELECT count(*) FROM RDB$RELATIONS WHERE upper(RDB$RELATION_NAME) = 'MASTER'")).toInt(), 0);
        }
        // The library loaded as the program loads it opens its databases on the site: its
        // messages and parameters, readable by the site's user alone.
        automation::registerServer(QStringLiteral(KESTRUM_VASSELIN_LIBRARY));
        {
            std::shared_ptr<AutomationObject> absence = automation::createOleObject(QStringLiteral("Vasselin.koAbsence"));
            absence->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
            absence->setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
            absence->setProperty(QStringLiteral("Database"), aliases::Employee());
            try {
                absence->call(QStringLiteral("OpenDatabase"));
            } catch (const AutomationError &e) {
                ADD_FAILURE() << e.message().toStdString();
            }
            absence->call(QStringLiteral("CloseDatabase"));
        }
        automation::freeUnusedLibraries();
        automation::unregisterServer(QStringLiteral(KESTRUM_VASSELIN_LIBRARY));
    }
    {
        // The fixed user, named outright, is let in by the server but reads nothing of the site.
        Database fixed;
        fixed.setDriverName(QStringLiteral("INTRBASE"));
        Database::setServerLoginHook({});
        fixed.setParams({QStringLiteral("Server Name=") + GetCentralSystemFile(), QStringLiteral("User Name=") + QLatin1String(ServerDatabaseUser),
                         QStringLiteral("PASSWORD=") + QLatin1String(ServerDatabasePassword)});
        fixed.open();
        InstallSiteServerLogin();
        EXPECT_THROW(fixed.scalar(QStringLiteral("SELECT COUNT(*) FROM USERS")), DbError);
    }
    // A wrong password, then none: said in words.
    WriteSiteServerLogin(global, {own.user, QStringLiteral("not-the-password")});
    const auto openError = [] {
        try {
            Database globalDb, prod, central;
            ConnectSystemDatabases(globalDb, prod, central);
        } catch (const DbError &e) {
            return e.message();
        }
        return QString();
    };
    QString message = openError();
    EXPECT_TRUE(message.contains(QStringLiteral("refused the log-in of the database user ") + own.user)) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("password is wrong"))) << message.toStdString();
    ASSERT_TRUE(QFile::remove(loginFile));
    message = openError();
    EXPECT_TRUE(message.contains(loginFile) && message.contains(QLatin1String("missing"))) << message.toStdString();
    WriteSiteServerLogin(global, own);
    EXPECT_NO_THROW(VerifySystemDatabases());

    // A second machine joins, its aliases.ini still holding the fixed password of an earlier
    // set-up: none stays, and its connections log in as the site's user.
    becomeMachine(QStringLiteral("own-login-b"));
    IniFile(paths::join(paths::windowsDir(), QStringLiteral("aliases.ini")))
        .writeString(aliases::CentralGlobal(), QStringLiteral("Password"), QLatin1String(ServerDatabasePassword));
    JoinServerSite(shared);
    EXPECT_EQ(aliasPasswords(), QStringList());
    {
        Database globalDb, prod, central;
        ConnectSystemDatabases(globalDb, prod, central);
        EXPECT_EQ(central.scalar(QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE")).toString().trimmed(), own.user);
        EXPECT_EQ(central.scalar(QStringLiteral("SELECT COUNT(*) FROM USERS")).toInt(), 1);
    }
}

TEST(ServerSite, BadInputIsRefusedAndChangesNothing)
{
    REQUIRE_SERVER();
    const QString shared = testenv::newDir(QStringLiteral("shared"));
    QStringList out, err;
    const auto run = [&](const QStringList &args) {
        out.clear();
        err.clear();
        return RunServerSiteCommand(QStringList{QStringLiteral("Kestrum")} + args, [&](const QString &l) { out << l; },
                                    [&](const QString &l) { err << l; });
    };

    // A server that does not answer (nothing listens on port 1).
    EXPECT_EQ(run({QStringLiteral("--setup-server-site"), QStringLiteral("127.0.0.1/1:/srv/kestrum"), QStringLiteral("--site"), shared,
                   QStringLiteral("--shared-login")}),
              1);
    EXPECT_TRUE(err.join(QLatin1Char('\n')).contains(QLatin1String("127.0.0.1/1:/srv/kestrum/global.fdb"))) << qPrintable(err.join(QLatin1Char('\n')));
    EXPECT_TRUE(SiteSetUpNeeded());
    EXPECT_FALSE(QFileInfo::exists(shared + QStringLiteral("/global")));

    // A folder that holds no server site.
    EXPECT_EQ(run({QStringLiteral("--join-server-site"), shared}), 1);
    EXPECT_TRUE(err.join(QLatin1Char('\n')).contains(QLatin1String("holds no server site"))) << qPrintable(err.join(QLatin1Char('\n')));
    EXPECT_TRUE(SiteSetUpNeeded());

    // Wrong command lines.
    EXPECT_EQ(run({QStringLiteral("--setup-server-site"), QStringLiteral("nohost")}), 1);
    EXPECT_EQ(run({QStringLiteral("--move-site-to-server"), QStringLiteral("h:/x")}), 2);
    EXPECT_EQ(run({QStringLiteral("--join-server-site")}), 2);

    // A target that already holds data: the move stops before writing anything.
    ServerFolder server;
    ASSERT_TRUE(EnsureSite());
    const QByteArray reraru = testenv::readFile(paths::join(paths::windowsDir(), QStringLiteral("Reraru.Ini")));
    Database::createFirebirdDatabase(server.location().database(QStringLiteral("central")), QLatin1String(ServerDatabaseUser),
                                     QLatin1String(ServerDatabasePassword));
    {
        Database central;
        central.setDriverName(QStringLiteral("INTRBASE"));
        central.setParams({QStringLiteral("Server Name=") + server.location().database(QStringLiteral("central")),
                           QStringLiteral("User Name=") + QLatin1String(ServerDatabaseUser),
                           QStringLiteral("PASSWORD=") + QLatin1String(ServerDatabasePassword)});
        central.open();
        central.execute(QStringLiteral("CREATE TABLE Leftover (AName VARCHAR(10))"));
        central.execute(QStringLiteral("INSERT INTO Leftover VALUES ('x')"));
    }
    const QString target = testenv::newDir(QStringLiteral("moved"));
    EXPECT_EQ(run({QStringLiteral("--move-site-to-server"), server.location().text(), QStringLiteral("--site"), target,
                   QStringLiteral("--shared-login")}),
              1);
    EXPECT_TRUE(err.join(QLatin1Char('\n')).contains(QLatin1String("already holds data"))) << qPrintable(err.join(QLatin1Char('\n')));
    EXPECT_EQ(testenv::readFile(paths::join(paths::windowsDir(), QStringLiteral("Reraru.Ini"))), reraru);
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/global")));
    EXPECT_FALSE(QFileInfo::exists(QDir(server.location().folder).filePath(QStringLiteral("global.fdb"))));
}

TEST(ServerSite, AnEmbeddedSiteMovesWithEveryRowAndStartsOnTheServer)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(EnsureSite());
    const SiteFolders embedded = SiteFolders::under(qEnvironmentVariable("KESTRUM_SITE_DIR"));
    constexpr int kEmployees = 1000;
    {
        Database employee;
        employee.setParams({QStringLiteral("PATH=") + embedded.employee});
        TransactionGuard guard(employee);
        for (int i = 1; i <= kEmployees; ++i) {
            const QString staff = QStringLiteral("E%1").arg(i, 4, 10, QLatin1Char('0'));
            employee.execute(QStringLiteral("INSERT INTO Master (StaffNo, Surname, NPay, DateOfJoin, LeaveRemaining) "
                                            "VALUES (:s, :n, :p, :d, :r)"),
                             {{QStringLiteral("s"), staff}, {QStringLiteral("n"), QStringLiteral("O'Hara %1").arg(i)},
                              {QStringLiteral("p"), 20000 + i * 1.25}, {QStringLiteral("d"), QDate(2000, 1, 1).addDays(i)},
                              {QStringLiteral("r"), (i % 25) + 0.5}});
            employee.execute(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, StartDate, EndDate, ACategory, DaysLost) "
                                            "VALUES (:s, 1, :d, :d, 'Holiday', 1)"),
                             {{QStringLiteral("s"), staff}, {QStringLiteral("d"), QDate(2026, 3, 2).addDays(i % 200)}});
        }
        guard.commit();
    }
    const auto employeeFigures = [](Database &db) {
        return QStringLiteral("%1|%2|%3")
            .arg(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Master")).toInt())
            .arg(db.scalar(QStringLiteral("SELECT SUM(LeaveRemaining) FROM Master")).toDouble())
            .arg(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Absence")).toInt());
    };
    QString before;
    {
        Database employee;
        employee.setParams({QStringLiteral("PATH=") + embedded.employee});
        before = employeeFigures(employee);
    }

    ServerFolder server;
    const QString shared = testenv::newDir(QStringLiteral("shared"));
    QStringList progress;
    const QList<CopiedTable> copied = MoveSiteToServer({server.location(), shared, [&](const QString &l) { progress << l; }});
    for (const CopiedTable &c : copied)
        EXPECT_TRUE(c.matches()) << qPrintable(c.database + QLatin1Char(' ') + c.table);
    const auto copiedRows = [&](const QString &database, const QString &table) {
        for (const CopiedTable &c : copied) {
            if (c.database == database && c.table.compare(table, Qt::CaseInsensitive) == 0)
                return c.targetRows;
        }
        return qint64(-1);
    };
    EXPECT_EQ(copiedRows(QStringLiteral("default"), QStringLiteral("Master")), kEmployees);
    EXPECT_EQ(copiedRows(QStringLiteral("default"), QStringLiteral("Absence")), kEmployees);
    EXPECT_GT(copiedRows(QStringLiteral("global"), QStringLiteral("Messages")), 0);
    EXPECT_TRUE(progress.contains(QStringLiteral("default: Master %1 rows").arg(kEmployees)));

    // The moved site starts: its system databases and the same employees and balances.
    EXPECT_EQ(GetDatabaseDriverType(), QStringLiteral("INTRBASE"));
    VerifySystemDatabases();
    auto moved = machineEmployeeDatabase();
    EXPECT_EQ(employeeFigures(*moved), before);
    EXPECT_TRUE(QFileInfo::exists(GetGlobalSystemDirectory() + QStringLiteral("LOGO.BMP")));
    // The embedded site is untouched.
    {
        Database employee;
        employee.setParams({QStringLiteral("PATH=") + embedded.employee});
        EXPECT_EQ(employeeFigures(employee), before);
    }
    EXPECT_EQ(IniFile(embedded.global + QStringLiteral("Global.ini")).readString(QStringLiteral("ServerSite"), QStringLiteral("Server")),
              QString());
}

// A value longer than the server's column is found before any row is written and named by
// database, table, column and key; once put right, the same move runs again into what the
// stopped run made (a retry is not refused for targets that run itself filled).
TEST(ServerSite, AMoveThatStoppedNamesTheValueAndCanBeRunAgain)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(EnsureSite());
    const SiteFolders embedded = SiteFolders::under(qEnvironmentVariable("KESTRUM_SITE_DIR"));
    const QString longName = QString(200, QLatin1Char('x'));
    {
        Database employee;
        employee.setParams({QStringLiteral("PATH=") + embedded.employee});
        for (const QString &staff : {QStringLiteral("E1"), QStringLiteral("E2")})
            employee.execute(QStringLiteral("INSERT INTO Master (StaffNo, Surname) VALUES (:s, :n)"),
                             {{QStringLiteral("s"), staff}, {QStringLiteral("n"), staff == QLatin1String("E2") ? longName : staff}});
    }
    ServerFolder server;
    const QString shared = testenv::newDir(QStringLiteral("shared"));
    const QByteArray reraru = testenv::readFile(paths::join(paths::windowsDir(), QStringLiteral("Reraru.Ini")));
    try {
        MoveSiteToServer({server.location(), shared, {}});
        ADD_FAILURE() << "a value longer than its column was moved";
    } catch (const ServerSiteError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("database default, table Master, column Surname: 200 characters")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QLatin1String("(StaffNo = E2)"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QLatin1String("before copying any row"))) << e.message().toStdString();
    }
    EXPECT_EQ(GetDatabaseDriverType(), QStringLiteral("STANDARD"));
    EXPECT_EQ(testenv::readFile(paths::join(paths::windowsDir(), QStringLiteral("Reraru.Ini"))), reraru);

    // Put right, and run again into the same folder and server databases.
    {
        Database employee;
        employee.setParams({QStringLiteral("PATH=") + embedded.employee});
        employee.execute(QStringLiteral("UPDATE Master SET Surname = 'Short' WHERE StaffNo = 'E2'"));
    }
    const QList<CopiedTable> copied = MoveSiteToServer({server.location(), shared, {}});
    for (const CopiedTable &c : copied)
        EXPECT_TRUE(c.matches()) << qPrintable(c.database + QLatin1Char(' ') + c.table);
    EXPECT_EQ(GetDatabaseDriverType(), QStringLiteral("INTRBASE"));
    auto moved = machineEmployeeDatabase();
    EXPECT_EQ(moved->scalar(QStringLiteral("SELECT Surname FROM Master WHERE StaffNo = 'E2'")).toString(), QStringLiteral("Short"));
    EXPECT_FALSE(QFileInfo::exists(shared + QStringLiteral("/MoveInProgress.ini")));
}

// A site moved with the server administrator's login gets a database user of its own, kept as a
// set-up site keeps it; the program's connections log in as it and the fixed user reads none of
// its tables. With --shared-login the moved site keeps the fixed user. A move that says neither
// is refused.
class MovedSiteLogin : public ::testing::TestWithParam<bool>
{
};

TEST_P(MovedSiteLogin, TheMovedSiteUsesTheLoginItsCommandChose)
{
    REQUIRE_SERVER();
    const bool ownLogin = GetParam();
    const ServerLogin admin{qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_ADMIN_USER"),
                            qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_ADMIN_PASSWORD")};
    if (ownLogin && admin.isEmpty())
        GTEST_SKIP() << "no server administrator of the test server (KESTRUM_TEST_FIREBIRD_ADMIN_USER)";
    ASSERT_TRUE(EnsureSite());
    const SiteFolders embedded = SiteFolders::under(qEnvironmentVariable("KESTRUM_SITE_DIR"));
    {
        Database employee;
        employee.setParams({QStringLiteral("PATH=") + embedded.employee});
        for (const QString &staff : {QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")})
            employee.execute(QStringLiteral("INSERT INTO Master (StaffNo, Surname) VALUES (:s, 'Moved')"), {{QStringLiteral("s"), staff}});
    }
    ServerFolder server;
    const QString shared = testenv::newDir(QStringLiteral("shared"));
    InstallSiteServerLogin();
    SiteCommand command{QStringLiteral("--move-site-to-server"), server.location().text(), shared, admin.password};
    QStringList &out = command.out, &err = command.err, &asked = command.asked;
    const auto run = [&](const QStringList &args) { return command.run(args); };
    EXPECT_EQ(run({}), 2);
    EXPECT_TRUE(err.join(u'\n').contains(QLatin1String("--server-admin"))) << err.join(u'\n').toStdString();
    EXPECT_EQ(GetDatabaseDriverType(), QStringLiteral("STANDARD"));
    ASSERT_EQ(run(ownLogin ? QStringList{QStringLiteral("--server-admin"), admin.user} : QStringList{QStringLiteral("--shared-login")}), 0)
        << err.join(u'\n').toStdString();
    EXPECT_EQ(asked.size(), ownLogin ? 1 : 0);

    const QString global = SiteFolders::under(shared).global;
    const ServerLogin login = SiteServerLogin(global);
    const std::shared_ptr<void> dropAtEnd(nullptr, [&](void *) {
        SetSystemDatabase(aliases::Employee(), nullptr);
        Database::setServerLoginHook({});
        for (const QString &file : QDir(server.path()).entryList({QStringLiteral("*.fdb")}, QDir::Files)) {
            try {
                Database::dropFirebirdDatabase(server.location().text() + QLatin1Char('/') + file, login.user, login.password);
            } catch (const DbError &) {
                // Still attached: removed with the folder.
            }
        }
        if (ownLogin)
            DropServerUser(server.location(), admin, login.user);
    });
    const QString loginFile = global + QStringLiteral("DatabaseLogin.ini");
    if (ownLogin) {
        EXPECT_TRUE(login.user.startsWith(QLatin1String("KST_"))) << login.user.toStdString();
        struct stat st{};
        ASSERT_EQ(::stat(QFile::encodeName(loginFile).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0660u);
        for (const QString &file : {loginFile, global + QStringLiteral("Global.ini"), paths::join(paths::windowsDir(), QStringLiteral("aliases.ini"))})
            EXPECT_FALSE(testenv::readFile(file).contains(login.password.toUtf8())) << file.toStdString();
        EXPECT_FALSE((out + err).join(u'\n').contains(login.password)) << "never printed";
        EXPECT_EQ(aliasPasswords(), QStringList()) << "the site's password file alone holds a password";
    } else {
        EXPECT_EQ(login.user, FixedServerLogin().user);
        EXPECT_FALSE(QFileInfo::exists(loginFile));
    }

    {
        // As the program connects: the moved site's databases, as their owner, with the rows moved.
        Database globalDb, prod, central;
        ConnectSystemDatabases(globalDb, prod, central);
        EXPECT_EQ(central.scalar(QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE")).toString().trimmed().toUpper(), login.user.toUpper());
        EXPECT_GE(central.scalar(QStringLiteral("SELECT COUNT(*) FROM USERS")).toInt(), 1);
        auto employee = machineEmployeeDatabase();
        EXPECT_EQ(employee->scalar(QStringLiteral("SELECT MON$OWNER FROM MON$DATABASE")).toString().trimmed().toUpper(), login.user.toUpper());
        EXPECT_EQ(employee->scalar(QStringLiteral("SELECT COUNT(*) FROM Master WHERE Surname = 'Moved'")).toInt(), 3);
    }
    {
        // The fixed user, named outright: it reads the moved tables only of a site that shares it.
        const auto fixedReads = [](const QString &location, const QString &table) {
            Database fixed;
            fixed.setDriverName(QStringLiteral("INTRBASE"));
            Database::setServerLoginHook({});
            fixed.setParams({QStringLiteral("Server Name=") + location, QStringLiteral("User Name=") + QLatin1String(ServerDatabaseUser),
                             QStringLiteral("PASSWORD=") + QLatin1String(ServerDatabasePassword)});
            fixed.open();
            InstallSiteServerLogin();
            try {
                fixed.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table);
                return true;
            } catch (const DbError &) {
                return false;
            }
        };
        EXPECT_EQ(fixedReads(ReadCurrentDatabaseLocation(), QStringLiteral("Master")), !ownLogin);
        EXPECT_EQ(fixedReads(GetCentralSystemFile(), QStringLiteral("USERS")), !ownLogin);
    }
}

INSTANTIATE_TEST_SUITE_P(Logins, MovedSiteLogin, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "OwnUser" : "SharedUser"; });
