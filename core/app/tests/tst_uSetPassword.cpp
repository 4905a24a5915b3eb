/*
 * Runs the set-password command in-process with a scripted console and checks its exit code, the
 * line it prints, how often it asks for a secret and what it leaves behind: which passwords log in
 * and which audit lines exist. In the first test the console's functions work on lists of the
 * fixture, which are reset before each run, so the expectations after a run concern that run
 * alone. The second test repeats a short series of refused and accepted changes for each database
 * driver and then reads the day's audit file. Both hash passwords at the minimum cost.
 */
#include "Aliases.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "FirstStartSite.h"
#include "Halvric.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uConnect.h"
#include "uConnections.h"
#include "uFirstStart.h"
#include "uSetPassword.h"
#include "uSettings.h"
#include "uUserAdmin.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// "Kestrum --set-password" on a new machine's site, whose first start makes the login name
// running it an administrator.
class SetPasswordCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests log in with this name as the administrator. A fatal failure here keeps the
        // test body from running with an empty login name.
        me = GetWindowsUserName();
        ASSERT_FALSE(me.isEmpty());
        // The functions capture the fixture, not the lists' contents, so refilling the lists is
        // enough to script another run. When the typed answers are used up, a null string is
        // returned instead of taking from an empty list; one prompt too many then shows in the
        // count of prompts.
        console.readSecret = [this](const QString &prompt) {
            prompts << prompt;
            return secrets.isEmpty() ? QString() : secrets.takeFirst();
        };
        console.print = [this](const QString &line) { printed << line; };
    }

    // Puts the program name in front, so the arguments start at index 1 as on a real command line.
    // The typed answers are handed out in order, one for each prompt, and the exit code is
    // returned.
    int run(const QString &loginName, const QStringList &arguments, const QStringList &typed)
    {
        prompts.clear();
        printed.clear();
        secrets = typed;
        return RunSetPassword(QStringList{QStringLiteral("Kestrum")} + arguments, loginName, console);
    }

    // Connects anew on each call, so the answer comes from what the command stored and not from a
    // connection the test kept open.
    halvric::LoginCheck logIn(const QString &user, const QString &password)
    {
        Database globalHR, globalProd, central;
        ConnectSystemDatabases(globalHR, globalProd, central);
        return halvric::CheckUser(central, QStringLiteral("Kestrum"), user, password);
    }

    QString me;
    SetPasswordConsole console;
    QStringList secrets;
    QStringList prompts;
    QStringList printed;
    // A member rather than a local, so it is in force before SetUp and until after TearDown.
    halvric::ScopedPasswordHashCost cheapHashes{halvric::MinimumPasswordHashCost()};
};

// The cases build on each other: the first password set here is the one the end of the test
// expects to find unchanged, and the clerk must join after the first run to be an ordinary user.
TEST_F(SetPasswordCommand, AnAdministratorSetsExistingUsersPasswordsAndNobodyElseDoes)
{
    const QString setPassword = QStringLiteral("--set-password");
    ASSERT_EQ(run(me, {setPassword, me}, {QStringLiteral("first one"), QStringLiteral("first one")}), 0) << printed.join('\n').toStdString();
    EXPECT_EQ(prompts.size(), 2);
    EXPECT_EQ(printed, QStringList{QStringLiteral("The password of %1 has been set.").arg(me)});
    EXPECT_EQ(logIn(me, QStringLiteral("first one")), halvric::LoginCheck::Accepted);
    {
        Database globalHR, globalProd, central;
        ConnectSystemDatabases(globalHR, globalProd, central);
        AddAdministrator(central, QStringLiteral("clerk")); // joins the site set up already: an ordinary user
    }

    // The expected text need only be contained in the printed line, so a fragment will do. The
    // codes are 0 for a change, 1 for a refusal and 2 for a wrong number of arguments.
    struct Case { QString login; QStringList arguments; QStringList typed; int code; QString said; int asked; };
    // The order of the checks shows in the messages: "a" and "b" are both too short, yet the
    // mismatch is reported, and an empty password has its own message. The limit is tested on both
    // sides: 7 characters are refused, while "clerk pw" has exactly 8 and is accepted. That last
    // case also finds the user whatever the case of the name and repeats the name as typed.
    const QList<Case> cases = {
        // Refused before any password is asked for.
        {QStringLiteral("clerk"), {setPassword, me}, {QStringLiteral("x"), QStringLiteral("x")}, 1,
         QStringLiteral("Only an administrator of Kestrum can set passwords, and the login name \"clerk\" is not one."), 0},
        {QStringLiteral("stranger"), {setPassword, QStringLiteral("clerk")}, {}, 1, QStringLiteral("\"stranger\" is not one"), 0},
        {me, {setPassword, QStringLiteral("nobody")}, {}, 1, QStringLiteral("Kestrum has no user \"nobody\""), 0},
        {me, {setPassword}, {}, 2, QStringLiteral("Usage: Kestrum --set-password <user>"), 0},
        {me, {setPassword, QStringLiteral("clerk"), QStringLiteral("extra")}, {}, 2, QStringLiteral("Usage:"), 0},
        {me, {setPassword, QStringLiteral("clerk")}, {QStringLiteral("a"), QStringLiteral("b")}, 1,
         QStringLiteral("The passwords do not match; nothing was changed."), 2},
        {me, {setPassword, QStringLiteral("clerk")}, {QString(), QString()}, 1, QStringLiteral("The password is empty."), 2},
        // Shorter than the minimum, counted in characters (the last one is 7 characters, 14 bytes).
        {me, {setPassword, QStringLiteral("clerk")}, {QStringLiteral("x"), QStringLiteral("x")}, 1,
         QStringLiteral("The password is too short: it needs at least 8 characters; nothing was changed."), 2},
        {me, {setPassword, QStringLiteral("clerk")}, {QStringLiteral("1234567"), QStringLiteral("1234567")}, 1,
         QStringLiteral("too short"), 2},
        {me, {setPassword, QStringLiteral("clerk")}, {QStringLiteral("äöüßéèà"), QStringLiteral("äöüßéèà")}, 1,
         QStringLiteral("too short"), 2},
        {me, {setPassword, QStringLiteral("CLERK")}, {QStringLiteral("clerk pw"), QStringLiteral("clerk pw")}, 0,
         QStringLiteral("The password of CLERK has been set."), 2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(c.login, c.arguments, c.typed), c.code) << c.said.toStdString();
        // Fatal, because the next line reads the first element, which an empty list does not have.
        ASSERT_EQ(printed.size(), 1);
        EXPECT_TRUE(printed.first().contains(c.said)) << printed.first().toStdString();
        EXPECT_EQ(prompts.size(), c.asked) << c.said.toStdString();
    }
    EXPECT_EQ(logIn(QStringLiteral("clerk"), QStringLiteral("clerk pw")), halvric::LoginCheck::Accepted);
    EXPECT_EQ(logIn(me, QStringLiteral("first one")), halvric::LoginCheck::Accepted); // untouched by the refusals
    // The refused attempt for this name must not have created the user.
    EXPECT_EQ(logIn(QStringLiteral("nobody"), QString()), halvric::LoginCheck::UnknownUser);
}

// The command's change leaves the audit line User Maintenance leaves for a password, made by the
// administrator running it and naming the command; a refused one leaves none, and neither the
// password nor its hash is written. On each driver's first-start site.
class SetPasswordAudit : public testsupport::FirstStartSiteTest
{
};

TEST_P(SetPasswordAudit, TheChangeIsAuditedAsUserMaintenanceAuditsIt)
{
    halvric::ScopedPasswordHashCost cheapHashes{halvric::MinimumPasswordHashCost()};
    const QString me = GetWindowsUserName();
    // The clerk must be an ordinary user, since the first run below expects to be refused for that
    // login name.
    ASSERT_EQ(useradmin::AddUser(RequireSystemDatabase(aliases::CentralGlobal()), QStringLiteral("clerk"), false), QString());
    QStringList secrets;
    QStringList printed;
    // The two functions are given by position, first the reader of secrets, then the printer. They
    // refer to the local lists, so the lists are declared before the console.
    SetPasswordConsole console{[&](const QString &) { return secrets.isEmpty() ? QString() : secrets.takeFirst(); },
                               [&](const QString &line) { printed << line; }};
    const QString password = QStringLiteral("Clerk-pass-2026");
    struct Run { QString login; QString typed; int code; };
    // Two refusals, then the same password set twice. The second change alters nothing the user
    // would notice but must still be audited, so exactly two lines are expected from four runs.
    const Run runs[] = {{QStringLiteral("clerk"), password, 1}, // not an administrator
                        {me, QStringLiteral("short"), 1},
                        {me, password, 0},
                        {me, password, 0}};
    for (const Run &r : runs) {
        // Replaces whatever a refused run left unread, so each run starts with its own two
        // answers.
        secrets = {r.typed, r.typed};
        EXPECT_EQ(RunSetPassword({QStringLiteral("Kestrum"), QStringLiteral("--set-password"), QStringLiteral("clerk")}, r.login, console),
                  r.code)
            << printed.join('\n').toStdString();
    }
    QStringList lines;
    for (const QString &line : ReadAuditFile(TodaysAuditFileName()))
        if (line.contains(QLatin1String(",USERS,")))
            lines << line;
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    // The commas on both sides make the user, database, owner and table match as whole,
    // neighbouring fields, not as parts of longer ones.
    const QString head = QLatin1Char(',') + me + QLatin1Char(',') + GetCurrentDatabaseName() + QLatin1Char(',')
                         + QLatin1String(SetPasswordOwner) + QStringLiteral(",USERS,");
    // One text for each successful run, in order: the first finds no password and logs "none", the
    // second finds the one just set and logs "set".
    const char *said[] = {"cUserCode,clerk,clerk,Password,none,changed", "cUserCode,clerk,clerk,Password,set,changed"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(lines.at(i).toStdString());
        EXPECT_TRUE(lines.at(i).startsWith(QLatin1String("RM,")));
        EXPECT_TRUE(lines.at(i).contains(head));
        EXPECT_TRUE(lines.at(i).contains(QLatin1String(said[i])));
        EXPECT_FALSE(lines.at(i).contains(password));
        // Encoded Argon2 hashes begin with this prefix, so its absence shows that no hash reached
        // the line.
        EXPECT_FALSE(lines.at(i).contains(QLatin1String("$argon2")));
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, SetPasswordAudit, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
