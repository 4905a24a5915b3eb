/*
 * Checks how a product code leads to a settings file, how that file's values become a driver name
 * and a parameter list, and how a TdmGlobal connects its two databases and looks up message texts
 * by number and language. The plain tests write their settings files first and then ask for the
 * connection settings. The fixture tests run against a site database, once per database kind, and
 * take the expected message texts from that database instead of spelling them out.
 */
#include "d_Global.h"

#include "BarRows.h"
#include "IniFile.h"
#include "TestEnv.h"
#include "uConnect.h"

#include <gtest/gtest.h>

using namespace crandor;

// The codes are given in mixed case, and two file names do not follow from the code: Kestrum gives
// Reraru.Ini and ombrisk gives recruit.ini. An unlisted code and a null one both give an empty
// name; QString compares null and empty as equal, so either form passes.
TEST(d_Global, ProductCodesGiveTheirSettingsFiles)
{
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("Kestrum"), QStringLiteral("Reraru.Ini")},  {QStringLiteral("BRANNIC"), QStringLiteral("brannic.ini")},
        {QStringLiteral("ombrisk"), QStringLiteral("recruit.ini")}, {QStringLiteral("DRAVOLT"), QStringLiteral("dravolt.ini")},
        {QStringLiteral("Sollund"), QStringLiteral("sollund.ini")}, {QStringLiteral("Other"), QString()},
        {QString(), QString()},
    };
    for (const auto &[code, file] : cases)
        EXPECT_EQ(ProductIniName(code), file) << code.toStdString();
}

TEST(d_Global, ConnectionParametersFollowTheDatabaseType)
{
    qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
    IniFile ini(QStringLiteral("product.ini"));
    ini.writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), QStringLiteral("/srv/global/"));
    ini.writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), QStringLiteral("dbhost - hrglobal"));

    // No Type has been written yet, so this is the default: the STANDARD driver with the folder
    // from GlobalSystemDirectory as its path. GlobalSystemFile is already set but plays no part in
    // these parameters.
    auto s = crandor::TdmGlobal::ConnectionSettingsOf(QStringLiteral("product.ini"));
    EXPECT_EQ(s.driver, QStringLiteral("STANDARD"));
    EXPECT_EQ(s.params, (QStringList{QStringLiteral("PATH=/srv/global/"), QStringLiteral("DEFAULT DRIVER=PARADOX"),
                                     QStringLiteral("ENABLE BCD=FALSE")}));

    // The type is written in lower case and comes back as MSSQL. For this type the file value is
    // split at the dash: "dbhost - hrglobal" gives server dbhost and database hrglobal.
    ini.writeString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("mssql"));
    s = crandor::TdmGlobal::ConnectionSettingsOf(QStringLiteral("product.ini"));
    EXPECT_EQ(s.driver, QStringLiteral("MSSQL"));
    // Stops the test before at(0) and at(1) could run past a shorter list. Further parameters may
    // follow without failing it.
    ASSERT_GE(s.params.size(), 2);
    EXPECT_EQ(s.params.at(0), QStringLiteral("Server Name=dbhost"));
    EXPECT_EQ(s.params.at(1), QStringLiteral("Database Name=hrglobal"));

    ini.writeString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("INTRBASE"));
    // For this type the same file value stays whole as the server name, and a user and password
    // appear although the file sets neither.
    s = crandor::TdmGlobal::ConnectionSettingsOf(QStringLiteral("product.ini"));
    EXPECT_EQ(s.driver, QStringLiteral("INTRBASE"));
    EXPECT_EQ(s.params, (QStringList{QStringLiteral("Server Name=dbhost - hrglobal"), QStringLiteral("User Name=quivren"),
                                     QStringLiteral("PASSWORD=pomtalk")}));

    // An unknown product reads no file at all.
    s = crandor::TdmGlobal::ConnectionSettingsOf(QString());
    // product.ini still says INTRBASE at this point, so STANDARD shows that the empty name did not
    // fall back on that file.
    EXPECT_EQ(s.driver, QStringLiteral("STANDARD"));
    EXPECT_EQ(s.params.first(), QStringLiteral("PATH="));
}

// A server site with a database user of its own keeps the login beside its global folder; the
// central database's settings name a folder of their own. Both connections log in as the site's
// user, whichever folder their settings file names.
TEST(d_Global, EveryServerConnectionTakesTheSitesOwnLogin)
{
    qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
    const QString global = testenv::newDir(QStringLiteral("global")) + QLatin1Char('/');
    const QString central = testenv::newDir(QStringLiteral("central")) + QLatin1Char('/');
    const ServerLogin own{QStringLiteral("KST_0123456789"), QStringLiteral("secretword")};
    // The login is stored for the global folder alone. Nothing is written for the central folder,
    // so the second case passes only if its login is found by another way than the folder its own
    // file names.
    WriteSiteServerLogin(global, own);
    const struct
    {
        const char *file;
        QString directory;
    } cases[] = {{"Reraru.Ini", global}, {"Zelquor.INI", central}};
    // Both files are complete before the second loop asks for settings, because the global folder
    // that holds the login is named in Reraru.Ini, not in Zelquor.INI.
    for (const auto &c : cases) {
        IniFile ini(QLatin1String(c.file));
        ini.writeString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("INTRBASE"));
        ini.writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), c.directory);
        ini.writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), QStringLiteral("srv:/db/site.fdb"));
    }
    for (const auto &c : cases) {
        const auto s = crandor::TdmGlobal::ConnectionSettingsOf(QLatin1String(c.file));
        EXPECT_EQ(s.params, (QStringList{QStringLiteral("Server Name=srv:/db/site.fdb"), QStringLiteral("User Name=") + own.user,
                                         QStringLiteral("PASSWORD=") + own.password}))
            << c.file;
    }
}

class GlobalModule : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override { return bartest::siteOptions(); }
    bartest::Rows barTables() { return bartest::Rows(*site); }
};

TEST_P(GlobalModule, ConnectsBothDatabasesAndReadsNumberedMessages)
{
    // Message 659 in English and Irish as the site's message table holds it.
    const ResultSet seeded = site->globalDatabase().select(QStringLiteral("select messageEN, messageGA from messages where ikey = 659"));
    ASSERT_EQ(seeded.rows.size(), 1);
    const QString english = seeded.rows.first().value(0).toString();
    const QString irish = seeded.rows.first().value(1).toString();
    // The language checks below need a non-empty English text and an Irish one that differs from
    // it; with equal texts the switch to GA would prove nothing.
    ASSERT_FALSE(english.isEmpty());
    ASSERT_NE(irish, english);
    crandor::TdmGlobal dm;
    dm.ProductCode = QStringLiteral("KESTRUM");
    dm.ConnectDatabases(ProductIniName(QStringLiteral("Kestrum")));
    EXPECT_TRUE(dm.dbData.connected());
    EXPECT_TRUE(dm.dbsCentGbl.connected());
    // Nothing in this test has set a language so far, so EN is what the module has after
    // connecting.
    EXPECT_EQ(dm.LanguageCode, QStringLiteral("EN"));
    EXPECT_EQ(dm.MessageText(659), english);
    // A number without a message comes back as its own digits, so a caller still has something to
    // show.
    EXPECT_EQ(dm.MessageText(987654), QStringLiteral("987654"));
    dm.LanguageCode = QStringLiteral("GA");
    EXPECT_EQ(dm.MessageText(659), irish);
    // A language without a column of its own reads English.
    dm.LanguageCode = QStringLiteral("XX");
    EXPECT_EQ(dm.MessageText(659), english);

    // The product's users, the product code bound as a value.
    barTables().addUser(QStringLiteral("mary"), QStringLiteral("SEC1"));
    dm.qryUsers.open();
    EXPECT_EQ(dm.qryUsers.recordCount(), 1);
}

TEST_P(GlobalModule, AFailedConnectionRaises)
{
    // Each IniFile here is a temporary that is gone at the end of its statement, so both values
    // are written before ConnectDatabases reads the file.
    IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), QString());
    IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("STANDARD"));
    crandor::TdmGlobal dm;
    EXPECT_THROW(dm.ConnectDatabases(QStringLiteral("Reraru.Ini")), std::exception);
    // The exception must not leave dbData looking usable: it still reports that it is not
    // connected.
    EXPECT_FALSE(dm.dbData.connected());
}

INSTANTIATE_TEST_SUITE_P(Drivers, GlobalModule, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
