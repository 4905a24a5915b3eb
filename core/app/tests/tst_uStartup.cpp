/*
 * Checks how a start of the program is decided and undone: the arguments, the language, the
 * private folder, the log-in and the version check, then the locks released and the exit code for
 * each outcome. The plain tests drive the functions with callbacks, settings and temporary
 * folders; the fixture's tests use real site databases, a dialog service that records message
 * boxes and, where needed, a fake log-in component created through a registered factory. The
 * current log-in, the automatic log-in user, the folders and the settings file are shared by the
 * whole process, so tests put them into a known state before relying on them.
 */
#include "Automation.h"
#include "Cipher.h"
#include "Common.h"
#include "Database.h"
#include "IniFile.h"
#include "Paths.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "UnityId.h"
#include "d_GblHR.h"
#include "uConnections.h"
#include "uFirstStart.h"
#include "uOutsideComponents.h"
#include "uSettings.h"
#include "uStartup.h"
#include "uSysUpgrade.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <gtest/gtest.h>
#include <stdexcept>

namespace { namespace KESTRUM_UNITY_ID {

// A stand-in for the log-in component: records what the program asks and answers as told.
class FakeLogin : public AutomationObject
{
public:
    // Keeps a reference to the caller's list, so the list must outlive the object. Property writes
    // are recorded as name=value and method calls by name, in one list, which lets a test check
    // their order; reading SessionId leaves no entry.
    FakeLogin(int session, QStringList &calls, bool fail = false)
    {
        // The name is captured by value because the loop variable is gone by the time a setter
        // runs.
        for (const QString &name : {QStringLiteral("IniFile"), QStringLiteral("Product"), QStringLiteral("UserFileName")})
            members().setter(name, [&calls, name](const QVariant &v) { calls << name + QLatin1Char('=') + v.toString(); });
        members()
            .method(QStringLiteral("LoadLoginForm"), [&calls, fail] {
                // Recorded before the throw, here and in FreeLogin, so that a failing call still
                // appears in the list.
                calls << QStringLiteral("LoadLoginForm");
                if (fail)
                    throw std::runtime_error("no log-in today");
            })
            .method(QStringLiteral("FreeLogin"), [&calls, fail] {
                calls << QStringLiteral("FreeLogin");
                if (fail)
                    throw std::runtime_error("no release today");
            })
            .getter(QStringLiteral("SessionId"), [session] { return session; });
    }
};

} } // namespace KESTRUM_UNITY_ID

// A new site with the system databases connected and registered, and the current user set.
class StartupSite : public ::testing::Test
{
protected:
    // The site must exist before its database location can be read and the employee database
    // opened there. The user name saved last is the one the tests' lock rows carry.
    void SetUp() override
    {
        EnsureSite();
        dialogs = &ScriptedDialogService::installNew();
        global = std::make_unique<TdmGlobal>();
        employee.setParams({QStringLiteral("PATH=") + GetCurrentDatabaseLocation()});
        employee.open();
        SetSystemDatabase(QStringLiteral("Employee"), &employee);
        SaveCurrentUserName(QStringLiteral("jsmith"));
    }
    // The registration points at a member of this fixture, so it is withdrawn before the member is
    // destroyed.
    void TearDown() override { SetSystemDatabase(QStringLiteral("Employee"), nullptr); }

    Database &central() { return RequireSystemDatabase(QStringLiteral("CentralGlobal")); }
    Database &globalHR() { return RequireSystemDatabase(QStringLiteral("Vezoza-VU")); }

    // Refers to the installed service; the fixture does not own it.
    ScriptedDialogService *dialogs = nullptr;
    std::unique_ptr<TdmGlobal> global;
    Database employee;
};

TEST(Startup, OutcomeTable)
{
    struct Case { bool embedded; bool loggedIn; bool gate; StartupOutcome outcome; bool gateAsked; ExitReleases releases; int exitCode; };
    // The log-in is decided first: without one the gate is not asked, whatever it would answer.
    // Being embedded only turns the main window into a hidden one. An outdated start drops the
    // first release and keeps the other two, and a start without a log-in releases nothing.
    const QList<Case> cases = {
        {false, true, true, StartupOutcome::MainWindow, true, {true, true, true}, ExitNormally},
        {false, true, false, StartupOutcome::Outdated, true, {false, true, true}, ExitOutdated},
        {false, false, true, StartupOutcome::NotLoggedIn, false, {false, false, false}, ExitNotLoggedIn},
        {true, true, true, StartupOutcome::HiddenMainWindow, true, {true, true, true}, ExitNormally},
        {true, true, false, StartupOutcome::Outdated, true, {false, true, true}, ExitOutdated},
        {true, false, false, StartupOutcome::NotLoggedIn, false, {false, false, false}, ExitNotLoggedIn},
    };
    for (const Case &c : cases) {
        int asked = 0;
        // The gate is passed as a function, so the counter shows whether it was consulted at all
        // and not just what came out.
        const StartupOutcome outcome = DecideOutcome(c.embedded, c.loggedIn, [&] {
            ++asked;
            return c.gate;
        });
        EXPECT_EQ(outcome, c.outcome) << c.embedded << c.loggedIn << c.gate;
        EXPECT_EQ(asked, c.gateAsked ? 1 : 0) << c.embedded << c.loggedIn << c.gate;
        EXPECT_EQ(ReleasesAfter(outcome), c.releases) << c.embedded << c.loggedIn << c.gate;
        // Only a start that reached the main window ends with success.
        EXPECT_EQ(StartupExitCodeFor(outcome), c.exitCode) << c.embedded << c.loggedIn << c.gate;
    }
}

TEST(Startup, OnlyTheExactFirstArgumentSelectsTheAutomationStart)
{
    struct Case { QStringList arguments; bool embedded; };
    // Only index 1 counts, compared exactly: another case, another prefix or a trailing blank is
    // no match, while further arguments after it do no harm. A list with the program name alone,
    // or an empty one, must give false without reading past its end.
    const QList<Case> cases = {
        {{QStringLiteral("Kestrum"), QStringLiteral("-Embedding")}, true},
        {{QStringLiteral("Kestrum"), QStringLiteral("-Embedding"), QStringLiteral("x")}, true},
        {{QStringLiteral("Kestrum"), QStringLiteral("Embedding")}, false},
        {{QStringLiteral("Kestrum"), QStringLiteral("-embedding")}, false},
        {{QStringLiteral("Kestrum"), QStringLiteral("/Embedding")}, false},
        {{QStringLiteral("Kestrum"), QStringLiteral("-Embedding ")}, false},
        {{QStringLiteral("Kestrum"), QStringLiteral("x"), QStringLiteral("-Embedding")}, false},
        {{QStringLiteral("Kestrum")}, false},
        {{}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsEmbeddingArgument(c.arguments), c.embedded) << c.arguments.join(QLatin1Char(' ')).toStdString();
}

TEST(Startup, OnlyTheExactFirstArgumentSelectsTheCheckOfTheStart)
{
    struct Case { QStringList arguments; bool check; };
    // The same rule for the other switch: behind "-Embedding" it stands at index 2 and is not
    // recognised.
    const QList<Case> cases = {
        {{QStringLiteral("Kestrum"), QStringLiteral("--check-start")}, true},
        {{QStringLiteral("Kestrum"), QStringLiteral("--Check-Start")}, false},
        {{QStringLiteral("Kestrum"), QStringLiteral("-Embedding"), QStringLiteral("--check-start")}, false},
        {{QStringLiteral("Kestrum")}, false},
        {{}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsCheckStartArgument(c.arguments), c.check) << c.arguments.join(QLatin1Char(' ')).toStdString();
}

TEST(Startup, LanguageCodeIsTheSettingInUpperCase)
{
    struct Case { QString value; bool present; QString code; };
    // A missing key and a value of blanks both fall back to EN; the other values are only put into
    // upper case.
    const QList<Case> cases = {
        {QString(), false, QStringLiteral("EN")},
        {QStringLiteral("ga"), true, QStringLiteral("GA")},
        {QStringLiteral("De"), true, QStringLiteral("DE")},
        {QStringLiteral("  "), true, QStringLiteral("EN")},
    };
    for (const Case &c : cases) {
        IniFile ini(QStringLiteral("Reraru.Ini"));
        // The previous case's value is still in the file, and the first case needs the key to be
        // absent.
        ini.deleteKey(QStringLiteral("Program"), QStringLiteral("Language"));
        if (c.present)
            ini.writeString(QStringLiteral("Program"), QStringLiteral("Language"), c.value);
        EXPECT_EQ(ReadLanguageCode(), c.code) << c.value.toStdString();
    }
}

TEST(Startup, PrivateFolderSkipsFoldersInUseAndRemovesTheOthers)
{
    // The private folders go beside the program, in the data folder: the program folder is
    // read-only once installed.
    const QString program = testenv::newDir(QStringLiteral("program"));
    // Both folders are redirected for the whole process and point at separate new directories, so
    // the test can tell which one is written to. They are set back at the end.
    paths::setProgramDir(program);
    const QString data = testenv::newDir(QStringLiteral("data"));
    paths::setDataDir(data);
    const QString main = data + QStringLiteral("/main/");
    // Privdir100 is used by another running copy (it holds the lock of its private folder);
    // Privdir101 is left over from a copy that ended.
    QDir().mkpath(main + QStringLiteral("Privdir100/anne"));
    QLockFile otherCopy(main + QStringLiteral("Privdir100/anne/kestrum-private.lock"));
    // With a stale time of zero the age of a lock never makes it count as abandoned; it ends when
    // it is unlocked below.
    otherCopy.setStaleLockTime(0);
    ASSERT_TRUE(otherCopy.tryLock(0));
    // A file inside makes the left-over folder non-empty, so its removal has to take the contents
    // along.
    testenv::writeFile(main + QStringLiteral("Privdir101/bob/table.px"), "old");

    // 100 is locked and is skipped; 101 has no lock and is deleted, but its number is not taken in
    // the same pass; 102 is the first number without a folder.
    EXPECT_EQ(ChoosePrivateFolder(), 102);
    EXPECT_EQ(PrivateDirName, QStringLiteral("main/Privdir102"));
    EXPECT_TRUE(QFileInfo::exists(main + QStringLiteral("Privdir100/anne/kestrum-private.lock")));
    EXPECT_FALSE(QFileInfo::exists(main + QStringLiteral("Privdir101")));
    // No Privdir setting and no remembered user: the sub-folder is the default user name.
    EXPECT_EQ(PrivateDirectoryPath(), main + QStringLiteral("Privdir102/USERNAME/"));
    EXPECT_TRUE(QDir(PrivateDirectoryPath()).exists());

    // A later start: the copy that used 100 has ended, and so has this one.
    otherCopy.unlock();
    // The blanks around the value must not reach the path: the sub-folder expected below is
    // "shared", and it takes the place of the default user name.
    IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("Program"), QStringLiteral("Privdir"), QStringLiteral(" shared "));
    // Takes the path relative to the data folder, in the same form as PrivateDirName. This gives
    // up the copy's own folder before a new one is chosen.
    RemovePrivateFolder(QStringLiteral("main/Privdir102")); // this copy ends
    EXPECT_EQ(ChoosePrivateFolder(), 101); // every existing folder on the way counts, removed or not
    // 100 was unlocked by now, so it was deleted and passed over; 101 had already gone in the
    // first round, which made it the first number without a folder.
    EXPECT_FALSE(QFileInfo::exists(main + QStringLiteral("Privdir100")));
    EXPECT_EQ(PrivateDirectoryPath(), main + QStringLiteral("Privdir101/shared/"));
    // Nothing may have been written beside the program.
    EXPECT_TRUE(QDir(program).isEmpty());
    paths::setProgramDir({});
    paths::setDataDir({});
}

TEST(Startup, LogInTriesTheWindowsUserFirstWhenAutomaticLogInIsOn)
{
    struct Case { bool autoOn; bool productUser; bool interactiveAnswer; bool loggedIn; bool interactiveAsked; bool remembered; };
    // In the second row "pat" is asked about and turned down, and the dialog then lets someone in:
    // the result is a log-in, but "pat" is not remembered. In the first row the dialog would
    // answer no, which does not matter because it is never shown.
    const QList<Case> cases = {
        {true, true, false, true, false, true},
        {true, false, true, true, true, false},   // a user of another product: the dialog decides
        {true, false, false, false, true, false},
        {false, true, true, true, true, false},   // off: the Windows user is not even asked about
        {false, true, false, false, true, false},
    };
    for (const Case &c : cases) {
        // Each case must start without a remembered user, as the first one stores "pat" in the
        // settings.
        IniFile(QStringLiteral("Reraru.Ini")).deleteKey(QStringLiteral("User"), QStringLiteral("UserName"));
        AutoLoginUser.clear();
        CurrentLogin = 0;
        QStringList asked;
        int interactive = 0;
        const bool result = LogInUser(
            c.autoOn, QStringLiteral("pat"),
            [&](const QString &user) {
                asked << user;
                return c.productUser;
            },
            [&] {
                ++interactive;
                return c.interactiveAnswer;
            });
        EXPECT_EQ(result, c.loggedIn);
        EXPECT_EQ(interactive, c.interactiveAsked ? 1 : 0);
        EXPECT_EQ(asked, c.autoOn ? QStringList{QStringLiteral("pat")} : QStringList{});
        // Set as soon as automatic log-in is on, even if the user is then turned down, unlike the
        // remembered name checked next.
        EXPECT_EQ(AutoLoginUser, c.autoOn ? QStringLiteral("pat") : QString());
        EXPECT_EQ(CurrentUserName(), c.remembered ? QStringLiteral("pat") : QStringLiteral("USERNAME"));
        // The name is stored scrambled, not as plain text; if the key is missing, an empty string
        // is read and CurrentUserName gives its default.
        EXPECT_EQ(IniFile(QStringLiteral("Reraru.Ini")).readString(QStringLiteral("User"), QStringLiteral("UserName")),
                  c.remembered ? ScrambleText(QStringLiteral("pat")) : QString());
        EXPECT_EQ(CurrentLogin, 0); // only the interactive log-in sets it
    }
}

TEST_F(StartupSite, AutomaticLogInAcceptsOnlyUsersOfTheProduct)
{
    // A user of another product of the suite, kept by that product's user administration.
    central().execute(QStringLiteral("insert into USERS (ASystem, cUserCode) values ('Other', 'amurphy')"));
    const QString osUser = GetWindowsUserName(); // made an administrator of the product by the site set-up
    struct Case { QString user; bool interactiveAsked; };
    // The product's own user is found in either case of the name. "amurphy" has a row in USERS,
    // but for another system, so the row alone is not enough. "O'Brien" has none, and its quote
    // must not break the lookup.
    const QList<Case> cases = {
        {osUser, false},
        {osUser.toUpper(), false},
        {QStringLiteral("amurphy"), true},
        {QStringLiteral("O'Brien"), true},
    };
    for (const Case &c : cases) {
        int interactive = 0;
        // The dialog answers no each time, so a successful log-in can only come from the automatic
        // one. Automatic log-in must be on in this site, or the first row would reach the dialog
        // too.
        EXPECT_EQ(LogInUser(
                      GetAutoLoginOn(), c.user, [&](const QString &user) { return dmGlobal->IsProductUser(user); },
                      [&] {
                          ++interactive;
                          return false;
                      }),
                  !c.interactiveAsked);
        EXPECT_EQ(interactive, c.interactiveAsked ? 1 : 0) << c.user.toStdString();
    }
}

TEST_F(StartupSite, InteractiveLogInKeepsTheSessionOrReportsTheComponentsFailure)
{
    struct Case { int session; bool fail; bool loggedIn; int currentLogin; int boxes; };
    // Session 4242 is kept as the current log-in. Session 0 means no log-in and shows no box. In
    // the last row loading the form throws, so 99 is never taken over and one box reports the
    // failure.
    const QList<Case> cases = {
        {4242, false, true, 4242, 0},
        {0, false, false, 7, 0},
        {99, true, false, 7, 1},
    };
    for (const Case &c : cases) {
        dialogs->clear();
        // A marker different from every session in the table; finding 7 afterwards proves that a
        // failed log-in left the value alone.
        CurrentLogin = 7;
        QStringList calls;
        automation::ScopedFactory factory(QStringLiteral("Halvric.lOGINObject"),
                                          [&] { return std::make_shared<KESTRUM_UNITY_ID::FakeLogin>(c.session, calls, c.fail); });
        EXPECT_EQ(InteractiveLogIn(), c.loggedIn);
        EXPECT_EQ(CurrentLogin, c.currentLogin);
        // The three properties have to be set before the form is loaded, and nothing else is
        // called on the component afterwards.
        EXPECT_EQ(calls, (QStringList{QStringLiteral("IniFile=Reraru.Ini"), QStringLiteral("Product=Kestrum"),
                                      QStringLiteral("UserFileName=Users"), QStringLiteral("LoadLoginForm")}));
        // Fatal, because the checks below read the first box.
        ASSERT_EQ(dialogs->boxes().size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(dialogs->boxes().at(0).caption, QStringLiteral("Kestrum"));
            EXPECT_EQ(dialogs->boxes().at(0).icon, DialogService::Information);
            EXPECT_EQ(dialogs->boxes().at(0).text, QStringLiteral("The log-in could not be started.\n\rno log-in today"));
        }
    }

    // A component that cannot be created fails the log-in the same way.
    dialogs->clear();
    // Leaves no factory for this name, so creating the component itself fails and its error text
    // ends up in the same box.
    automation::unregisterFactory(QStringLiteral("Halvric.lOGINObject"));
    EXPECT_FALSE(InteractiveLogIn());
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().at(0).text, QStringLiteral("The log-in could not be started.\n\rInvalid class string"));
}

TEST_F(StartupSite, ReleaseAfterAFailedLogInReleaseStillDeletesTheApplicationLock)
{
    central().execute(QStringLiteral("insert into TLock values ('5', 'App_Kestrum', 'jsmith')"));
    central().execute(QStringLiteral("insert into TLock values ('6', 'App_Kestrum', 'other')"));
    // Matches the ID of the first lock row, so that row belongs to this log-in and the one with ID
    // 6 does not.
    CurrentLogin = 5; // this copy's log-in
    QStringList calls;
    automation::ScopedFactory factory(QStringLiteral("Halvric.FreeLoginObject"),
                                      [&] { return std::make_shared<KESTRUM_UNITY_ID::FakeLogin>(0, calls, true); });
    // The component throws in FreeLogin. The error is shown in a box and does not stop the lock
    // row from being deleted.
    ReleaseLogIn();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("IniFile=Reraru.Ini"), QStringLiteral("Product=Kestrum"), QStringLiteral("FreeLogin")}));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().at(0).text, QStringLiteral("The log-in could not be released.\n\rno release today"));
    EXPECT_EQ(central().scalar(QStringLiteral("select ALockUser from TLock")).toString(), QStringLiteral("other"));
    CurrentLogin = 0;
}

TEST_F(StartupSite, EachOutcomeReleasesItsLocksOnly)
{
    // The components are the program's own here, not a fake, and no release may put up a message
    // box.
    RegisterOutsideComponents();
    struct Case { StartupOutcome outcome; int employeeRows; int globalRows; int centralRows; };
    // Rows of the user: one employee lock, one set-up lock and an application lock in
    // Vezoza-VU, the application lock in CentralGlobal; each database also has another user's row.
    const QList<Case> cases = {
        {StartupOutcome::MainWindow, 1, 2, 1},
        {StartupOutcome::HiddenMainWindow, 1, 2, 1},
        {StartupOutcome::Outdated, 2, 2, 1},
        {StartupOutcome::NotLoggedIn, 2, 3, 2},
    };
    CurrentLogin = 4; // this copy's log-in
    const QString insert = QStringLiteral("insert into TLock (ALockID, ALockRecord, ALockUser) values ");
    for (const Case &c : cases) {
        // The counts below cover the whole table, so rows left by the previous case have to go
        // first.
        for (Database *db : {&employee, &globalHR(), &central()})
            db->execute(QStringLiteral("delete from TLock"));
        employee.execute(insert + QStringLiteral("('1', 'E100', 'jsmith')"));
        employee.execute(insert + QStringLiteral("('1', 'E200', 'other')"));
        globalHR().execute(insert + QStringLiteral("('2', 'CMPCAR', 'jsmith')"));
        globalHR().execute(insert + QStringLiteral("('3', 'App_Kestrum', 'jsmith')"));
        globalHR().execute(insert + QStringLiteral("('5', 'CMPCAR', 'other')"));
        // This row and the next both have ID 4, the current log-in, and differ only in the user.
        // One must remain, so the ID alone may not decide what is deleted.
        central().execute(insert + QStringLiteral("('4', 'App_Kestrum', 'jsmith')"));
        central().execute(insert + QStringLiteral("('4', 'App_Kestrum', 'other')"));

        RunExitReleases(ReleasesAfter(c.outcome));
        EXPECT_EQ(employee.scalar(QStringLiteral("select count(*) from TLock")).toInt(), c.employeeRows);
        EXPECT_EQ(globalHR().scalar(QStringLiteral("select count(*) from TLock")).toInt(), c.globalRows);
        EXPECT_EQ(central().scalar(QStringLiteral("select count(*) from TLock")).toInt(), c.centralRows);
        // The boxes are not cleared between cases, so one shown in an earlier case would be caught
        // here as well.
        EXPECT_TRUE(dialogs->boxes().isEmpty());
    }
    CurrentLogin = 0;
}

TEST_F(StartupSite, VersionGateDecidesBetweenTheMainWindowAndTheOutdatedStop)
{
    Database &globalProd = RequireSystemDatabase(QStringLiteral("Global-Prod"));
    struct Case { int stored; StartupOutcome outcome; int storedAfter; };
    // An equal version passes and stays. An older one, 8400, passes and is raised to 8506. A newer
    // one, 8600, stops the start as outdated and must not be lowered.
    const QList<Case> cases = {
        {8506, StartupOutcome::MainWindow, 8506},
        {8400, StartupOutcome::MainWindow, 8506},
        {8600, StartupOutcome::Outdated, 8600},
    };
    for (const Case &c : cases) {
        // The version an older or a newer program left in the site: no unit of this one writes it.
        globalProd.execute(QStringLiteral("delete from tversionNo"));
        // With the table emptied just before, this is the only row, so the value read back below
        // can only be this one or its update.
        globalProd.execute(QStringLiteral("insert into tversionNo (icurrent) values (:v)"), {{QStringLiteral("v"), c.stored}});
        // Not embedded and logged in, so the outcome depends on the version check alone.
        const StartupOutcome outcome =
            DecideOutcome(false, true, [] { return dmGlobal->CheckDatabaseVersion(ProgramVersionNumber); });
        EXPECT_EQ(outcome, c.outcome) << c.stored;
        EXPECT_EQ(globalProd.scalar(QStringLiteral("select icurrent from tversionNo")).toInt(), c.storedAfter) << c.stored;
    }
}
