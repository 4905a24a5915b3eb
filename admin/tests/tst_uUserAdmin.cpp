#include "UnityId.h"
#include "uUserAdmin.h"
#include "uUsers.h"

#include "Database.h"
#include "DbTestEnv.h"
#include "FirstStartSite.h"
#include "uFirstStart.h"
#include "uSettings.h"
#include "uConnections.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// The site the program's first start makes: its one user is the account that set it up, an
// administrator. A sibling product of the maker shares the central database and writes its own
// users there (this program offers no route to another product's users).
class UserAdmin : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        // The account that ran the first start logs in (the automatic log-in remembers it).
        me = GetWindowsUserName();
        ASSERT_FALSE(me.isEmpty());
        SaveCurrentUserName(me);
        // A user of another product of the suite, written by that product's own user maintenance.
        central().execute(QStringLiteral("insert into USERS (ASystem, cUserCode, lAdministrator) values ('Trevask', 'bob', 'TRUE')"));
    }
    static Database &central() { return RequireSystemDatabase(QStringLiteral("CentralGlobal")); }
    QStringList product()
    {
        QStringList out;
        for (const users::UserRow &row : users::ProductUsers(central()))
            out << row.userCode + (users::IsTrueText(row.administrator) ? QStringLiteral("*") : QString());
        return out;
    }
    // Users in the order of their codes, capitals first.
    static QStringList sorted(QStringList users)
    {
        std::sort(users.begin(), users.end());
        return users;
    }
    QString me; // the first start's administrator
};

TEST_P(UserAdmin, AnAdministratorAddsRemovesAndGrantsButNeverLeavesTheProductWithoutOne)
{
    using namespace useradmin;
    struct Step
    {
        const char *what;
        std::function<QString()> change;
        QString refusal; // a text the refusal holds; empty: done
        QStringList after;
    } steps[] = {
        {"an ordinary user", [] { return AddUser(central(), QStringLiteral(" clerk "), false); }, {}, {"*", "clerk"}},
        {"the designer", [] { return AddUser(central(), QLatin1String(DesignerUser), false); }, {}, {"QOR", "*", "clerk"}},
        {"a taken code", [] { return AddUser(central(), QStringLiteral("CLERK"), true); }, QStringLiteral("clerk is a user already"), {"QOR", "*", "clerk"}},
        {"a sibling's user", [] { return AddUser(central(), QStringLiteral("bob"), false); }, {}, {"QOR", "*", "bob", "clerk"}},
        {"an empty code", [] { return AddUser(central(), QStringLiteral("  "), false); }, QStringLiteral("Type the user code"), {"QOR", "*", "bob", "clerk"}},
        {"the last administrator's rights", [this] { return SetAdministrator(central(), me.toLower(), false); }, QStringLiteral("only administrator"),
         {"QOR", "*", "bob", "clerk"}},
        {"oneself", [this] { return RemoveUser(central(), me, me.toUpper()); }, QStringLiteral("cannot remove yourself"),
         {"QOR", "*", "bob", "clerk"}},
        {"a grant", [] { return SetAdministrator(central(), QStringLiteral("Clerk"), true); }, {}, {"QOR", "*", "bob", "clerk*"}},
        {"the first administrator, by the second", [this] { return RemoveUser(central(), me, QStringLiteral("clerk")); }, {},
         {"QOR", "bob", "clerk*"}},
        {"the last administrator", [] { return RemoveUser(central(), QStringLiteral("clerk"), QStringLiteral("QOR")); }, QStringLiteral("only administrator"),
         {"QOR", "bob", "clerk*"}},
        {"the designer", [] { return RemoveUser(central(), QStringLiteral("qor"), QStringLiteral("clerk")); }, {}, {"bob", "clerk*"}},
        {"an unknown user", [] { return RemoveUser(central(), QStringLiteral("zed"), QStringLiteral("clerk")); }, QStringLiteral("zed is not a user"),
         {"bob", "clerk*"}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const QString refusal = step.change();
        if (step.refusal.isEmpty())
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.contains(step.refusal)) << refusal.toStdString();
        QStringList after = step.after; // "*": the first start's administrator
        for (QString &user : after) {
            if (user == QLatin1String("*"))
                user = me + user;
        }
        EXPECT_EQ(product(), sorted(after)); // in order of user code, capitals first
    }
    // The sibling product's own user is left alone.
    EXPECT_EQ(central().scalar(QStringLiteral("select count(*) from USERS where ASystem = 'Trevask'")).toInt(), 1);
}

// A new user's names and security code are stored trimmed, an empty one as nothing; one longer
// than its column refuses the user.
TEST_P(UserAdmin, ANewUserKeepsTheNamesAndSecurityCodeGiven)
{
    using namespace useradmin;
    const QString longName(NameLength + 1, QLatin1Char('n'));
    const QString longCode(SecurityCodeLength + 1, QLatin1Char('c'));
    const struct
    {
        const char *code;
        UserDetails details;
        QString refusal; // a text the refusal holds; empty: added
        QStringList stored;
    } cases[] = {
        {"ann", {QStringLiteral(" Ann "), QStringLiteral("O'Byrne"), QStringLiteral(" CLERKS ")}, {}, {"Ann", "O'Byrne", "CLERKS"}},
        {"cy", {QString(), QStringLiteral("Dunne"), QString()}, {}, {"", "Dunne", ""}},
        {"di", {longName, QString(), QString()}, QStringLiteral("A forename has at most 50"), {}},
        {"ed", {QString(), longName, QString()}, QStringLiteral("A surname has at most 50"), {}},
        {"fay", {QString(), QString(), longCode}, QStringLiteral("A security code has at most 20"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const QString refusal = AddUser(central(), QLatin1String(c.code), false, c.details);
        const ResultSet rs = central().select(QStringLiteral("select CFIRSTNAME, CSURNAME, ASECURITYCODE from USERS "
                                                             "where upper(ASystem) = 'KESTRUM' and cUserCode = :u"),
                                              {{QStringLiteral("u"), QLatin1String(c.code)}});
        if (!c.refusal.isEmpty()) {
            EXPECT_TRUE(refusal.contains(c.refusal)) << refusal.toStdString();
            EXPECT_TRUE(rs.isEmpty());
            continue;
        }
        EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        ASSERT_EQ(rs.rows.size(), 1);
        QStringList stored;
        for (const QVariant &v : rs.rows.first())
            stored << v.toString();
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(rs.rows.first().at(0).isNull(), c.details.forename.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, UserAdmin, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
