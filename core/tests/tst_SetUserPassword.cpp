/*
 * Checks who may set a log-in password, for which users, and what the log-in check answers
 * afterwards. SetUp puts four users under two products, with the user code JSmith in both, so that
 * a change reaching past its own product shows. Passwords go in through SetUserPassword and are
 * judged by halvric::CheckUser or by reading USERS directly. The fixture's tests run on each
 * driver kind, while a separate test builds an older table by hand on SQLite.
 */
#include "Database.h"
#include "Halvric.h"
#include "TestSite.h"
#include "UnityId.h"
#include "uUserAdmin.h"
#include "uUserPassword.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace { namespace KESTRUM_UNITY_ID {

// Administrators set the log-in passwords of existing users; the log-in component then
// accepts exactly them.
class SetUserPasswordTest : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override
    {
        return {.schemas = testsupport::SiteOptions::Schemas::Core, .registered = {{QStringLiteral("CentralGlobal"), {}}}};
    }
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        db = &centralGlobal();
        addUser(QStringLiteral("Kestrum"), QStringLiteral("Boss"), true);
        addUser(QStringLiteral("Kestrum"), QStringLiteral("JSmith"), false);
        addUser(QStringLiteral("Other"), QStringLiteral("JSmith"), false);
        addUser(QStringLiteral("Other"), QStringLiteral("OtherBoss"), true);
    }

    // The product's users as the administrator adds them; another product's users as that
    // product's own user administration keeps them, which this program has no unit for.
    void addUser(const QString &product, const QString &user, bool administrator)
    {
        if (product == QLatin1String("Kestrum")) {
            // AddUser answers with an empty text on success. A failed ASSERT leaves only this
            // helper, so SetUp would go on to the next user.
            ASSERT_EQ(useradmin::AddUser(*db, user, administrator), QString());
            return;
        }
        // The password column is not named, so these users start without a hash and the log-in
        // check reports NoPassword for them.
        db->execute(QStringLiteral("insert into USERS (ASystem, cUserCode, lAdministrator, LALLOWLOGIN) values (:p, :u, :a, 'TRUE')"),
                    {{QStringLiteral("p"), product}, {QStringLiteral("u"), user},
                     {QStringLiteral("a"), administrator ? QStringLiteral("TRUE") : QStringLiteral("FALSE")}});
    }

    QVariant storedHash(const QString &product, const QString &user)
    {
        // Pass both names spelled as they are stored: whether this comparison ignores case is up
        // to the database.
        return db->scalar(QStringLiteral("select APASSHASH from USERS where ASystem = :p and cUserCode = :u"),
                          {{QStringLiteral("p"), product}, {QStringLiteral("u"), user}});
    }

    int rowCount()
    {
        return db->scalar(QStringLiteral("select count(*) from USERS")).toInt();
    }

    Database *db = nullptr;
    // Argon2 hashing is slow by design; the lowest cost keeps the many hashes of these tests
    // quick. As a member it is in force before SetUp runs.
    halvric::ScopedPasswordHashCost cheapHashes{halvric::MinimumPasswordHashCost()};
};

TEST_P(SetUserPasswordTest, AnAdministratorSetsAnExistingUsersPasswordOnlyForTheProduct)
{
    // The names are given in other case than stored, and the second call must replace the first
    // password: "old" is then wrong and "new" accepted.
    SetUserPassword(*db, QStringLiteral("boss"), QStringLiteral("jsmith"), QStringLiteral("old"));
    SetUserPassword(*db, QStringLiteral("BOSS"), QStringLiteral("JSMITH"), QStringLiteral("new"));
    SetUserPassword(*db, QStringLiteral("Boss"), QStringLiteral("Boss"), QStringLiteral("mine")); // his own
    // Still the four users of SetUp: a name in other case updated its row and did not add one.
    EXPECT_EQ(rowCount(), 4);
    EXPECT_TRUE(storedHash(QStringLiteral("Kestrum"), QStringLiteral("JSmith")).toString().startsWith(QLatin1String("$argon2id$")));
    // Setting a password must leave the user's rights as they were.
    EXPECT_EQ(db->scalar(QStringLiteral("select lAdministrator from USERS where ASystem = 'Kestrum' and cUserCode = 'JSmith'")).toString(),
              QStringLiteral("FALSE"));
    struct Case { QString product; QString user; QString password; halvric::LoginCheck expected; };
    const QList<Case> cases = {
        {QStringLiteral("Kestrum"), QStringLiteral("JSmith"), QStringLiteral("new"), halvric::LoginCheck::Accepted},
        {QStringLiteral("Kestrum"), QStringLiteral("JSmith"), QStringLiteral("old"), halvric::LoginCheck::WrongPassword},
        {QStringLiteral("Other"), QStringLiteral("JSmith"), QStringLiteral("new"), halvric::LoginCheck::NoPassword},
        {QStringLiteral("Kestrum"), QStringLiteral("boss"), QStringLiteral("mine"), halvric::LoginCheck::Accepted},
    };
    for (const Case &c : cases)
        EXPECT_EQ(halvric::CheckUser(*db, c.product, c.user, c.password), c.expected) << c.product.toStdString();
}

TEST_P(SetUserPasswordTest, OnlyAnAdministratorOfTheProductMaySetAndOnlyForAnExistingUser)
{
    struct Case { QString operatorName; QString user; QString refusal; };
    // An ordinary user may not set even his own password, and OtherBoss is an administrator only
    // under the other product, so he counts as neither operator nor user here.
    const QList<Case> cases = {
        {QStringLiteral("jsmith"), QStringLiteral("jsmith"), QStringLiteral("the login name \"jsmith\" is not one")},
        {QStringLiteral("jsmith"), QStringLiteral("Boss"), QStringLiteral("the login name \"jsmith\" is not one")},
        {QStringLiteral("OtherBoss"), QStringLiteral("jsmith"), QStringLiteral("the login name \"OtherBoss\" is not one")},
        {QStringLiteral("stranger"), QStringLiteral("jsmith"), QStringLiteral("the login name \"stranger\" is not one")},
        {QString(), QStringLiteral("jsmith"), QStringLiteral("Only an administrator of Kestrum can set passwords")},
        {QStringLiteral("boss"), QStringLiteral("O'Brien"), QStringLiteral("Kestrum has no user \"O'Brien\"")},
        {QStringLiteral("boss"), QStringLiteral("OtherBoss"), QStringLiteral("Kestrum has no user \"OtherBoss\"")},
    };
    for (const Case &c : cases) {
        // The question and the attempt must agree: the text returned here is the one the exception
        // has to carry.
        const QString refusal = PasswordChangeRefusal(*db, c.operatorName, c.user);
        EXPECT_TRUE(refusal.contains(c.refusal)) << refusal.toStdString();
        try {
            SetUserPassword(*db, c.operatorName, c.user, QStringLiteral("pw"));
            // Reached only when nothing was thrown; it records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "set for " << c.user.toStdString() << " by " << c.operatorName.toStdString();
        } catch (const PasswordChangeRefused &e) {
            EXPECT_EQ(e.message(), refusal);
        }
    }
    // An empty refusal means permission; spaces around the operator's name and the case of both
    // names make no difference.
    EXPECT_TRUE(PasswordChangeRefusal(*db, QStringLiteral(" boss "), QStringLiteral("JSMITH")).isEmpty());
    EXPECT_EQ(rowCount(), 4); // nobody was added
    // No refused attempt may leave a hash behind, and adding a user does not set one either.
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from USERS where APASSHASH is not null")).toInt(), 0);
}

TEST_P(SetUserPasswordTest, EmptyUserOrPasswordIsRefused)
{
    // The operator is a valid administrator, so only the blank name can cause the throw; spaces
    // alone count as empty. This is a different exception from the one for a refused operator.
    EXPECT_THROW(SetUserPassword(*db, QStringLiteral("boss"), QStringLiteral("  "), QStringLiteral("pw")), std::invalid_argument);
    EXPECT_THROW(SetUserPassword(*db, QStringLiteral("boss"), QStringLiteral("jsmith"), QString()), std::invalid_argument);
    EXPECT_TRUE(storedHash(QStringLiteral("Kestrum"), QStringLiteral("JSmith")).isNull());
}

TEST(SetUserPasswordOldTable, AddsThePasswordColumnToAnOlderUsersTable)
{
    // There is no fixture here, so the test lowers the hash cost itself, before the first hash is
    // made.
    halvric::ScopedPasswordHashCost cheapHashes(halvric::MinimumPasswordHashCost());
    auto db = dbtest::newDatabase(QStringLiteral("sqlite"));
    // The table lacks APASSHASH, so the password has nowhere to go until SetUserPassword adds the
    // column.
    db->execute(QStringLiteral("create table USERS (ASystem varchar(20), cUserCode varchar(20), lAdministrator varchar(5), "
                               "LLOGGEDIN varchar(5), LALLOWLOGIN varchar(5))"));
    // A user of a site from before passwords: no unit of this version writes that table's layout.
    db->execute(QStringLiteral("insert into USERS values ('Kestrum', 'admin', 'true', 'FALSE', 'TRUE')"));
    // The administrator flag is stored as "true" in small letters here and must still count.
    SetUserPassword(*db, QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("pw"));
    EXPECT_TRUE(db->fieldExists(QStringLiteral("USERS"), QStringLiteral("APASSHASH")));
    // The product is stored as "Kestrum" and asked for in capitals, so the log-in check has to
    // ignore case there too.
    EXPECT_EQ(halvric::CheckUser(*db, QStringLiteral("KESTRUM"), QStringLiteral("admin"), QStringLiteral("pw")),
              halvric::LoginCheck::Accepted);
}

INSTANTIATE_TEST_SUITE_P(Drivers, SetUserPasswordTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
