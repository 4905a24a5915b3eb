/*
 * Checks that the census module and the employee picker can reach databases known only by a
 * location text. Apart from a plain check of connection parameters, the cases run once for each
 * database kind. newLocation makes a further database and writes the site type that matches it,
 * and the case then stores the location in the job settings or in a database list. The code under
 * test has to turn that text back into a connection and read a seeded row. The scripted dialogs
 * record message boxes, so success means an empty box list and a failure is known by its text.
 */
#include "UnityId.h"
#include "dCensus.h"

#include "Schema.h"
#include "SiteOwnDatabase.h"
#include "ScriptedDialogService.h"
#include "FirstStartSite.h"
#include "IniFile.h"
#include "TestSite.h"
#include "uLinkTable.h"
#include "uSettings.h"
#include "uConnections.h"
#include "uDBBrowser.h"
#include "uEmpSelect.h"
#include "uMessages.h"

namespace { namespace KESTRUM_UNITY_ID {

// On a copy of the site the first start makes.
class CensusDb : public testsupport::FirstStartSiteTest
{
protected:
    void setSiteType(const QString &type)
    {
        // The lookup connection takes its driver from this entry and not from the location, so the
        // type has to be written before a location is opened.
        IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("Database"), QStringLiteral("Type"), type);
    }
    // A new database of the driver under test: its location as the database list and the
    // census settings give it, with the site type set to match.
    QString newLocation(const QString &alias, std::unique_ptr<Database> *opened = nullptr)
    {
        const dbtest::Target target = employeetest::newSiteOwnDatabase(*site);
        setSiteType(target.driver);
        const QString location = testsupport::TestSite::location(target);
        auto db = dbtest::connect(target, alias);
        createMissingTables(*db, alias);
        // A caller that wants to seed rows passes a pointer and gets the open connection.
        // Otherwise it is destroyed on return and only the location is left.
        if (opened)
            *opened = std::move(db);
        return location;
    }
};

TEST_P(CensusDb, PreparedConnectionReachesTheCensusDatabase)
{
    std::unique_ptr<Database> census;
    const QString location = newLocation(QStringLiteral("kcensus"), &census);
    census->execute(QStringLiteral("INSERT INTO TCStaff (APOSTNUMBER, ASTAFFNO, ASURNAME) VALUES ('P1', 'E1', 'Smith')"));
    census->execute(QStringLiteral("INSERT INTO TCStaff (APOSTNUMBER, ASTAFFNO, ASURNAME) VALUES ('P2', 'E2', 'Jones')"));
    // Written before the module is made, because after its construction nothing but open() is
    // called that could pick the location up.
    IniFile(GlobalIniFileName()).writeString(QStringLiteral("JobModule"), QStringLiteral("database"), location);

    TdmCensus module;
    EXPECT_EQ(dmCensus, &module);
    EXPECT_FALSE(module.dbCensus.connected());
    EXPECT_EQ(module.dbCensus.databaseName(), QStringLiteral("kcensus"));
    module.dbCensus.open();
    module.qryCStaff.paramByName(QStringLiteral("empno")).setAsString(QStringLiteral("E1"));
    module.qryCStaff.open();
    // TCStaff holds two rows, so a count of 1 shows that empno reached the filter and not merely
    // that the table could be read.
    ASSERT_EQ(module.qryCStaff.recordCount(), 1);
    EXPECT_EQ(module.qryCStaff.fieldByName(QStringLiteral("ASURNAME")).asString(), QStringLiteral("Smith"));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST(CensusConnectionParams, ByDriver)
{
    // The location goes into PATH for STANDARD and into Server Name for INTRBASE, which also needs
    // a login. Comparing whole lists makes the order of the entries part of the check.
    EXPECT_EQ(TdmCensus::CensusConnectionParams(QStringLiteral("STANDARD"), QStringLiteral("/data/census")),
              (QStringList{QStringLiteral("PATH=/data/census"), QStringLiteral("DEFAULT DRIVER=PARADOX"),
                           QStringLiteral("ENABLE BCD=FALSE")}));
    EXPECT_EQ(TdmCensus::CensusConnectionParams(QStringLiteral("INTRBASE"), QStringLiteral("srv:/db/census.fdb")),
              (QStringList{QStringLiteral("Server Name=srv:/db/census.fdb"), QStringLiteral("User Name=") + FixedServerLogin().user,
                           QStringLiteral("PASSWORD=") + FixedServerLogin().password}));
}

TEST_P(CensusDb, PickerOpensTheChosenEmployeesOwnDatabase)
{
    std::unique_ptr<Database> other;
    const QString location = newLocation(QStringLiteral("Employee"), &other);
    other->execute(QStringLiteral("INSERT INTO Master (StaffNo, Surname, JobTitle) VALUES ('E7', 'O''Brien', 'Manager')"));
    // The list itself is SQLite whatever kind is under test; only the database it points to
    // changes with the kind.
    auto list = dbtest::newDatabase(QStringLiteral("sqlite"));
    createMissingTables(*list, QStringLiteral("DBList"));
    AddDatabaseToList(*list, {QStringLiteral("North"), QStringLiteral("North Ltd"), location});
    AddDatabaseToList(*list, {QStringLiteral("Closed"), QString(), QStringLiteral("<<NONE>>"), QStringLiteral("employee")});
    // The link table's entries as its clean-up registers them.
    QStringList notes;
    // E7 is linked to North, which the list holds, and S7 to South, which it does not. A link
    // therefore does not promise a database that can be found.
    for (const char *staff : {"E7", "S7"})
        linktable::RegisterLinkEntry(RequireSystemDatabase(QStringLiteral("Vezoza-VU")), QLatin1String(staff), QDate(1980, 1, 1),
                                     QLatin1String(staff[0] == 'E' ? "North" : "South"), QStringLiteral("M"), QStringLiteral("O'Brien"),
                                     QStringLiteral("Pat"), QStringLiteral("Pat O'Brien"), notes);

    const QList<HrLinkRow> links = ReadHrLinkRows();
    ASSERT_EQ(links.size(), 2);
    QStringList databases{links[0].database, links[1].database};
    databases.sort();
    EXPECT_EQ(databases, (QStringList{QStringLiteral("North"), QStringLiteral("South")}));

    TEmpLookup lookup;
    // The entry was stored as North, so asking for NORTH also checks that names match in any case.
    ASSERT_TRUE(lookup.OpenEmployee(*list, QStringLiteral("NORTH"), QStringLiteral("E7")));
    EXPECT_EQ(lookup.dbLookup.databaseName(), QStringLiteral("tavrenLookup"));
    EXPECT_EQ(lookup.FieldValue(QStringLiteral("JobTitle")), QStringLiteral("Manager"));
    EXPECT_EQ(lookup.FieldValue(QStringLiteral("NoSuchColumn")), QString());
    lookup.Close();
    EXPECT_FALSE(lookup.dbLookup.connected());
    EXPECT_TRUE(dialogs->boxes().isEmpty());

    // South has no entry in the list, while Closed has one whose location is <<NONE>>. The user
    // must be able to tell the two failures apart.
    const struct
    {
        const char *database;
        const char *message;
    } failures[] = {{"South", "Unable to locate database."}, {"Closed", "Unable to open database."}};
    for (const auto &f : failures) {
        dialogs->clear();
        EXPECT_FALSE(lookup.OpenEmployee(*list, QLatin1String(f.database), QStringLiteral("S7")));
        ASSERT_EQ(dialogs->boxes().size(), 1) << f.database;
        EXPECT_EQ(dialogs->boxes().first().text, QLatin1String(f.message));
        EXPECT_EQ(dialogs->boxes().first().caption, QStringLiteral("Kestrum"));
    }
}

TEST_P(CensusDb, LookupConnectionErrorNamesTheMessagesAndTheDriverComesFromTheSite)
{
    setSiteType(QStringLiteral("mssql"));
    TEmpLookup lookup;
    EXPECT_FALSE(lookup.ConnectLookupDatabase(QStringLiteral("nohost - nodb")));
    EXPECT_EQ(lookup.dbLookup.driverName(), QStringLiteral("MSSQL"));
    EXPECT_EQ(lookup.dbLookup.param(QStringLiteral("Server Name")), QStringLiteral("nohost - nodb"));
    // The site's own login, whatever the driver: the shared one only where the site has none.
    EXPECT_EQ(lookup.dbLookup.param(QStringLiteral("User Name")), CurrentServerLogin().user);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    const QString text = dialogs->boxes().first().text;
    // Only the two ends are compared, message 644 with its heading in front and 645 and 646
    // behind; the text between them is left open.
    EXPECT_TRUE(text.startsWith(MessageHeading(644) + MessageText(644) + QLatin1Char('\r'))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\r\r") + MessageText(645) + QLatin1Char(' ') + MessageText(646))) << text.toStdString();
    dialogs->clear();
    // This call refuses <<NONE>> without a box. The box for such a database comes from
    // OpenEmployee, as the Closed case shows.
    EXPECT_FALSE(lookup.ConnectLookupDatabase(QStringLiteral("<<NONE>>")));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, CensusDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
