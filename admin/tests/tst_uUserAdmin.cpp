#include "UnityId.h"
#include "uUserAdmin.h"
#include "uUsers.h"

#include "Database.h"
#include "TestSite.h"
#include "uConnections.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

class UserAdmin : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override { return {.registered = {{QStringLiteral("CentralGlobal"), {QStringLiteral("USERS")}}}}; }
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        // The account that set the site up, and a user of a sibling product.
        testsupport::TestSite::insertRow(central(), QStringLiteral("USERS"),
                                         {{QStringLiteral("ASystem"), QStringLiteral("Kestrum")}, {QStringLiteral("cUserCode"), QStringLiteral("ann")},
                                          {QStringLiteral("lAdministrator"), QStringLiteral("TRUE")}, {QStringLiteral("LALLOWLOGIN"), QStringLiteral("TRUE")}});
        testsupport::TestSite::insertRow(central(), QStringLiteral("USERS"),
                                         {{QStringLiteral("ASystem"), QStringLiteral("Trevask")}, {QStringLiteral("cUserCode"), QStringLiteral("bob")},
                                          {QStringLiteral("lAdministrator"), QStringLiteral("TRUE")}});
    }
    static Database &central() { return RequireSystemDatabase(QStringLiteral("CentralGlobal")); }
    QStringList product()
    {
        QStringList out;
        for (const users::UserRow &row : users::ProductUsers(central()))
            out << row.userCode + (users::IsTrueText(row.administrator) ? QStringLiteral("*") : QString());
        return out;
    }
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
        {"an ordinary user", [] { return AddUser(central(), QStringLiteral(" clerk "), false); }, {}, {"ann*", "clerk"}},
        {"the designer", [] { return AddUser(central(), QLatin1String(DesignerUser), false); }, {}, {"QOR", "ann*", "clerk"}},
        {"a taken code", [] { return AddUser(central(), QStringLiteral("CLERK"), true); }, QStringLiteral("clerk is a user already"), {"QOR", "ann*", "clerk"}},
        {"a sibling's user", [] { return AddUser(central(), QStringLiteral("bob"), false); }, {}, {"QOR", "ann*", "bob", "clerk"}},
        {"an empty code", [] { return AddUser(central(), QStringLiteral("  "), false); }, QStringLiteral("Type the user code"), {"QOR", "ann*", "bob", "clerk"}},
        {"the last administrator's rights", [] { return SetAdministrator(central(), QStringLiteral("ANN"), false); }, QStringLiteral("only administrator"),
         {"QOR", "ann*", "bob", "clerk"}},
        {"oneself", [] { return RemoveUser(central(), QStringLiteral("ann"), QStringLiteral("ANN")); }, QStringLiteral("cannot remove yourself"),
         {"QOR", "ann*", "bob", "clerk"}},
        {"a grant", [] { return SetAdministrator(central(), QStringLiteral("Clerk"), true); }, {}, {"QOR", "ann*", "bob", "clerk*"}},
        {"the first administrator, by the second", [] { return RemoveUser(central(), QStringLiteral("ann"), QStringLiteral("clerk")); }, {},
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
        EXPECT_EQ(product(), step.after); // in order of user code, capitals first
    }
    // The sibling product's own user is left alone.
    EXPECT_EQ(central().scalar(QStringLiteral("select count(*) from USERS where ASystem = 'Trevask'")).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Drivers, UserAdmin, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
