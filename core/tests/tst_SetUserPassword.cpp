#include "Database.h"
#include "Halvric.h"
#include "TestSite.h"
#include "UnityId.h"
#include "uUserPassword.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace { namespace KESTRUM_UNITY_ID {

// Administrators set log-in passwords; the log-in component then accepts exactly them.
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
    }

    int rowCount(const QString &user)
    {
        return db->scalar(QStringLiteral("select count(*) from USERS where upper(cUserCode) = upper(:u)"), {{QStringLiteral("u"), user}})
            .toInt();
    }

    Database *db = nullptr;
};

TEST_P(SetUserPasswordTest, AMissingUserBecomesAnAdministratorWhoCanLogIn)
{
    SetUserPassword(*db, QStringLiteral("O'Brien"), QStringLiteral("first pw"));
    const ResultSet row = db->select(QStringLiteral("select * from USERS"));
    ASSERT_EQ(row.rows.size(), 1);
    EXPECT_EQ(row.value(0, QStringLiteral("ASystem")).toString(), QStringLiteral("Kestrum"));
    EXPECT_EQ(row.value(0, QStringLiteral("cUserCode")).toString(), QStringLiteral("O'Brien"));
    EXPECT_EQ(row.value(0, QStringLiteral("lAdministrator")).toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(row.value(0, QStringLiteral("LALLOWLOGIN")).toString(), QStringLiteral("TRUE"));
    EXPECT_FALSE(row.value(0, QStringLiteral("APASSHASH")).toString().contains(QLatin1String("first pw")));
    EXPECT_EQ(halvric::CheckUser(*db, QStringLiteral("Kestrum"), QStringLiteral("o'brien"), QStringLiteral("first pw")),
              halvric::LoginCheck::Accepted);
}

TEST_P(SetUserPasswordTest, AnExistingUserKeepsTheRowAndGetsTheNewPasswordOnlyForTheProduct)
{
    db->execute(QStringLiteral("insert into USERS (ASystem, cUserCode, lAdministrator, LALLOWLOGIN) values ('Kestrum', 'JSmith', 'FALSE', 'TRUE')"));
    db->execute(QStringLiteral("insert into USERS (ASystem, cUserCode, lAdministrator, LALLOWLOGIN) values ('Other', 'JSmith', 'FALSE', 'TRUE')"));
    SetUserPassword(*db, QStringLiteral("jsmith"), QStringLiteral("old"));
    SetUserPassword(*db, QStringLiteral("JSMITH"), QStringLiteral("new"));
    EXPECT_EQ(rowCount(QStringLiteral("jsmith")), 2);
    EXPECT_EQ(db->scalar(QStringLiteral("select lAdministrator from USERS where ASystem = 'Kestrum'")).toString(), QStringLiteral("FALSE"));
    struct Case { QString product; QString password; halvric::LoginCheck expected; };
    const QList<Case> cases = {
        {QStringLiteral("Kestrum"), QStringLiteral("new"), halvric::LoginCheck::Accepted},
        {QStringLiteral("Kestrum"), QStringLiteral("old"), halvric::LoginCheck::WrongPassword},
        {QStringLiteral("Other"), QStringLiteral("new"), halvric::LoginCheck::NoPassword},
    };
    for (const Case &c : cases)
        EXPECT_EQ(halvric::CheckUser(*db, c.product, QStringLiteral("JSmith"), c.password), c.expected) << c.product.toStdString();
}

TEST_P(SetUserPasswordTest, EmptyUserOrPasswordIsRefused)
{
    EXPECT_THROW(SetUserPassword(*db, QStringLiteral("  "), QStringLiteral("pw")), std::invalid_argument);
    EXPECT_THROW(SetUserPassword(*db, QStringLiteral("jsmith"), QString()), std::invalid_argument);
    EXPECT_EQ(rowCount(QStringLiteral("jsmith")), 0);
}

TEST(SetUserPasswordOldTable, AddsThePasswordColumnToAnOlderUsersTable)
{
    auto db = dbtest::newDatabase(QStringLiteral("sqlite"));
    db->execute(QStringLiteral("create table USERS (ASystem varchar(20), cUserCode varchar(20), lAdministrator varchar(5), "
                               "LLOGGEDIN varchar(5), LALLOWLOGIN varchar(5))"));
    SetUserPassword(*db, QStringLiteral("admin"), QStringLiteral("pw"));
    EXPECT_TRUE(db->fieldExists(QStringLiteral("USERS"), QStringLiteral("APASSHASH")));
    EXPECT_EQ(halvric::CheckUser(*db, QStringLiteral("KESTRUM"), QStringLiteral("admin"), QStringLiteral("pw")),
              halvric::LoginCheck::Accepted);
}

INSTANTIATE_TEST_SUITE_P(Drivers, SetUserPasswordTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
