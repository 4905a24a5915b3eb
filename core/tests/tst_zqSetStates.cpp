/*
 * Checks, for the most part once per database driver, how a user's function rights are worked out
 * and how the catalogue behind them is filled. Rows of TSecFns give a function its state code,
 * denials are stored per user code, LoadStates reads them from the central database, and IsAllowed
 * then answers for the state last given to SetCurrentState. The tests set product and user code
 * before the load, because the load selects by them. The rebuild tests go the other way: they
 * write TSecFns from a menu tree and read it back as text. The last test leaves the fixture and
 * has no CentralGlobal registered.
 */
#include "zqSetStates.h"

#include "Common.h"
#include "Database.h"
#include "IniFile.h"
#include "Query.h"
#include "Schema.h"
#include "TestEnv.h"
#include "SecurityRights.h"
#include "TestSite.h"
#include "UnityId.h"
#include "uConnections.h"
#include "uSettings.h"
#include "uUserAdmin.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// CentralGlobal and Vezoza-VU as two fresh databases of the driver under test.
class zqSetStatesTest : public testsupport::DriverSiteTest
{
protected:
    // Has the site register CentralGlobal with the Core tables. The fixture creates no TSecFns of
    // its own, so the helpers below rely on this choice of schema.
    testsupport::SiteOptions siteOptions() const override
    {
        return {.schemas = testsupport::SiteOptions::Schemas::Core, .registered = {{QStringLiteral("CentralGlobal"), {}}}};
    }
    void SetUp() override
    {
        // The base set-up has to run first: site and centralGlobal() come from it. Vezoza-VU gets
        // just the currency table and is registered by name, because LoadUserRights is handed no
        // database for the default currency and has to find it that way.
        DriverSiteTest::SetUp();
        central = &centralGlobal();
        Schema currencies;
        currencies.parse(QStringLiteral("table TCurrncy @Vezoza-VU\n  ACurrency A 10 key\n  ADescription A 50\n  LDefault L\n"));
        globalHR = &site->newDatabase({QStringLiteral("Vezoza-VU")}, currencies);
        site->registerAs(QStringLiteral("Vezoza-VU"), *globalHR);
    }

    // A catalogue row with a state code of the test's choosing: the rights mechanism under test,
    // where the catalogue the main menu makes would not hold such codes.
    void addFunction(const QString &system, int id, const QVariant &stateCode, const QString &section = QStringLiteral("S"),
                     const QString &desc = QStringLiteral("D"))
    {
        // The values are bound, so a null QVariant as the state code is stored as a null
        // ISTATECODE, which is how a row without a code is made.
        central->execute(QStringLiteral("INSERT INTO TSecFns (ASYSTEM, ASECTION, ADESC, IID, ISTATECODE, LUSERMOD) "
                                        "VALUES (:s, :sec, :d, :id, :code, 'True')"),
                         {{QStringLiteral("s"), system},
                          {QStringLiteral("sec"), section},
                          {QStringLiteral("d"), desc},
                          {QStringLiteral("id"), id},
                          {QStringLiteral("code"), stateCode}});
    }
    // Withdraws one function from one user code. The code is passed on as written, so a test can
    // store it in another case than the one the rights are loaded with.
    void deny(const QString &userCode, int id)
    {
        testsupport::denyFunction(*central, userCode, id);
    }
    // "section|description|state code" of the product's row of a function; empty when none.
    QString catalogueRow(int id)
    {
        // The product is compared in upper case, so a row written as "Kestrum" or "KESTRUM" is
        // found, while a row of another product with the same number stays out.
        const ResultSet rs = central->select(QStringLiteral("SELECT ASECTION, ADESC, ISTATECODE, LUSERMOD FROM TSecFns "
                                                            "WHERE upper(ASYSTEM) = 'KESTRUM' AND IID = :id"),
                                             {{QStringLiteral("id"), id}});
        // Exactly one row is expected. None gives an empty string, and duplicates give a text such
        // as "2 rows", which matches no expected row and so fails the comparison with the count in
        // view.
        if (rs.rows.size() != 1)
            return rs.rows.isEmpty() ? QString() : QStringLiteral("%1 rows").arg(rs.rows.size());
        const QVariantList &r = rs.rows.first();
        // A null state code becomes the word "null", to keep it apart from 0. LUSERMOD follows as
        // a fourth part with its case untouched, so "TRUE" and "True" compare as different.
        return r.at(0).toString() + QLatin1Char('|') + r.at(1).toString() + QLatin1Char('|') +
               (r.at(2).isNull() ? QStringLiteral("null") : r.at(2).toString()) + QLatin1Char('|') + r.at(3).toString();
    }

    // Both pointers are borrowed: the fixture never deletes them, and they are of use only while
    // the site made by the base class exists.
    Database *central = nullptr;
    Database *globalHR = nullptr;
};

// A function is allowed when it has a catalogue row, is not denied, and its state code shares a
// bit with the current state. State 0 asks for no bit, so there a row without a denial is enough.
TEST_P(zqSetStatesTest, IsAllowedFollowsStateCodesDenialsAndCatalogue)
{
    addFunction(QStringLiteral("Kestrum"), 10, 1);
    addFunction(QStringLiteral("Kestrum"), 30, 3);
    addFunction(QStringLiteral("Kestrum"), 150, 15);
    addFunction(QStringLiteral("Kestrum"), 50000, QVariant()); // no state code
    addFunction(QStringLiteral("Kestrum"), 99, 15);
    // Function 99 carries code 15, like 150, so the denial alone accounts for the different
    // answers of the two.
    deny(QStringLiteral("HR1"), 99);
    TzqSetStates rights;
    rights.SetSystem(QStringLiteral("Kestrum"));
    rights.SetUserCode(QStringLiteral("HR1"));
    rights.LoadStates(*central);

    struct Case
    {
        int tag;
        int state;
        bool allowed;
    };
    // Function 30 has code 3, the bits 1 and 2: in state 2, 3 & 2 is 2 and it is allowed; in state
    // 4, 3 & 4 is 0 and it is not. Function 50000 has no code, so it passes in state 0 and fails
    // in states 1 and 2. Function 12345 has no row and fails even in state 0.
    const QList<Case> cases{
        {10, 0, true},     {10, 1, true},     {10, 2, false},   {10, 4, false},  {10, 8, false},
        {30, 0, true},     {30, 1, true},     {30, 2, true},    {30, 4, false},  {30, 8, false},
        {150, 0, true},    {150, 1, true},    {150, 2, true},   {150, 4, true},  {150, 8, true},
        {50000, 0, true},  {50000, 1, false}, {50000, 2, false},
        {99, 0, false},    {99, 1, false},    {99, 8, false}, // denied
        {12345, 0, false}, {12345, 1, false}, {12345, 15, false}, // no catalogue row
    };
    for (const Case &c : cases) {
        // The state can change between questions without a new load: the loop runs through the
        // whole table on the single LoadStates above.
        rights.SetCurrentState(c.state);
        EXPECT_EQ(rights.IsAllowed(c.tag), c.allowed) << "tag " << c.tag << " state " << c.state;
    }
}

// The rows carry code 15, which has each of the four state bits, so the answers here turn on
// product and denials and not on the current state. The apostrophe in the user code also has to
// pass through the query unharmed.
TEST_P(zqSetStatesTest, LoadStatesMatchesCodesAndProductIgnoringCase)
{
    addFunction(QStringLiteral("KESTRUM"), 10, 15);
    addFunction(QStringLiteral("Kestrum"), 20, 15);
    addFunction(QStringLiteral("Kestrum"), 30, 15);
    addFunction(QStringLiteral("Crandor"), 40, 15);
    deny(QStringLiteral("o'brien"), 20);
    deny(QStringLiteral("someone"), 30);

    TzqSetStates rights;
    rights.SetSystem(QStringLiteral("kestrum"));
    rights.SetUserCode(QStringLiteral("O'Brien"));
    rights.LoadStates(*central);
    // The three are functions 10, 20 and 30. The denied function 20 still counts: a denial changes
    // the answer of IsAllowed, not the length of the list.
    EXPECT_EQ(rights.States().size(), 3);
    EXPECT_TRUE(rights.IsAllowed(10));
    EXPECT_FALSE(rights.IsAllowed(20)); // the denial's code differs only in case
    EXPECT_TRUE(rights.IsAllowed(30));
    EXPECT_FALSE(rights.IsAllowed(40)); // another product's row is not loaded

    // An empty product loads every row; each load replaces the list.
    rights.SetSystem(QString());
    rights.LoadStates(*central);
    // Four, not seven: the three entries of the first load are gone before the four rows of both
    // products come in.
    EXPECT_EQ(rights.States().size(), 4);
    EXPECT_TRUE(rights.IsAllowed(40));
}

// LoadStates without an argument has to find CentralGlobal by its registered name. No user code is
// set, so no denial comes into play.
TEST_P(zqSetStatesTest, LoadStatesUsesTheRegisteredCentralConnection)
{
    addFunction(QStringLiteral("Kestrum"), 10, 1);
    TzqSetStates rights;
    rights.SetSystem(QStringLiteral("Kestrum"));
    rights.SetCurrentState(1);
    rights.LoadStates();
    EXPECT_TRUE(rights.IsAllowed(10));
}

// The main menu as the main window declares it, in brief.
QList<SecurityMenuItem> sampleMainMenu()
{
    // The values of an item are its function number, its caption, whether it is visible, its state
    // bits and its children. Number 0 marks an item without a function of its own, such as the
    // separator and Exit, and gives no catalogue row.
    SecurityMenuItem file{70000, QStringLiteral("&File"), true, 0, {}};
    file.children = {
        {100, QStringLiteral("&Open Database..."), true, StateAlways, {}},
        {101, QStringLiteral("&Close Database"), true, StateEmployeesPresent | StateEmptyDatabase, {}},
        {0, QString(), true, 0, {}}, // separator
        {0, QStringLiteral("E&xit"), true, 0, {}},
    };
    SecurityMenuItem employee{70010, QStringLiteral("&Employee"), true, 0, {}};
    SecurityMenuItem reports{0, QStringLiteral("&Reports"), false, 0, {}};
    // The children go in before reports is copied into the Employee menu below; the copy would not
    // see a later change. The parent is hidden and has no number, yet its child is visible, which
    // is the case the rebuild test looks for.
    reports.children = {{210, QStringLiteral("Absence &Report."), true, 0, {}}};
    employee.children = {
        {200, QStringLiteral("Employee &Details..."), true, 0, {}},
        {201, QStringLiteral("Hidden &Thing"), false, 0, {}},
        reports,
    };
    return {file, employee};
}

// A rebuild that deletes first must still carry over the state codes already stored, and must
// leave other products alone. Items without state bits get a default instead: 15 for the two
// top-level menus, 1 for the entry 210 below them.
TEST_P(zqSetStatesTest, RebuildKeepsStateCodesAndOpenDatabaseStaysUsableWithoutDatabase)
{
    // Code 9 is neither of the defaults, so finding it again after the rebuild proves that it was
    // kept, while the section and description "Old" have to be replaced.
    addFunction(QStringLiteral("Kestrum"), 200, 9, QStringLiteral("Old"), QStringLiteral("Old"));
    addFunction(QStringLiteral("Crandor"), 100, 1); // another product's row is left alone
    QStringList progress;
    // The callback gets a position counted from 0 and the number of top-level menus, here 2.
    // Children are not reported.
    RebuildSecurityFunctions(*central, sampleMainMenu(), true, [&](int index, int count, const QString &caption) {
        progress << QStringLiteral("%1/%2 %3").arg(index).arg(count).arg(caption);
    });
    // The progress window names each menu as the menu shows it, without the access-key marker.
    EXPECT_EQ(progress, (QStringList{QStringLiteral("0/2 File"), QStringLiteral("1/2 Employee")}));

    EXPECT_EQ(catalogueRow(70000), QStringLiteral("File|File|15|TRUE"));
    EXPECT_EQ(catalogueRow(100), QStringLiteral("File|Open Database|15|TRUE"));
    // 5 is StateEmployeesPresent | StateEmptyDatabase as declared in the menu. The descriptions
    // also lose the access-key marker and the trailing dots: "&Close Database" becomes "Close
    // Database", and "&Open Database..." becomes "Open Database".
    EXPECT_EQ(catalogueRow(101), QStringLiteral("File|Close Database|5|TRUE"));
    EXPECT_EQ(catalogueRow(70010), QStringLiteral("Employee|Employee|15|TRUE"));
    EXPECT_EQ(catalogueRow(200), QStringLiteral("Employee|Employee Details|9|TRUE")); // kept code
    EXPECT_EQ(catalogueRow(201), QString());                                          // hidden: no row
    EXPECT_EQ(catalogueRow(210), QStringLiteral("Employee|Absence Report|1|TRUE"));   // visible child of a hidden parent
    EXPECT_EQ(catalogueRow(50000), QStringLiteral("General|Change Label Captions|null|TRUE"));
    EXPECT_EQ(catalogueRow(50010), QStringLiteral("General|Change Pick Lists|null|TRUE"));
    EXPECT_EQ(central->scalar(QStringLiteral("SELECT count(*) FROM TSecFns WHERE ASYSTEM = 'Crandor'")).toInt(), 1);

    TzqSetStates rights;
    rights.SetSystem(QStringLiteral("Kestrum"));
    rights.LoadStates(*central);
    // StateNoDatabase is bit 2. Code 15 contains it, so the File menu and Open Database stay
    // usable; 5 & 2 and 9 & 2 are both 0, so 101 and 200 are refused, and 201 has no row at all.
    rights.SetCurrentState(StateNoDatabase);
    EXPECT_TRUE(rights.IsAllowed(70000));
    EXPECT_TRUE(rights.IsAllowed(100));
    EXPECT_FALSE(rights.IsAllowed(101));
    EXPECT_FALSE(rights.IsAllowed(200));
    EXPECT_FALSE(rights.IsAllowed(201));

    // A second rebuild, with or without deleting first, writes the same rows again.
    RebuildSecurityFunctions(*central, sampleMainMenu(), true);
    RebuildSecurityFunctions(*central, sampleMainMenu(), false);
    EXPECT_EQ(catalogueRow(100), QStringLiteral("File|Open Database|15|TRUE"));
    EXPECT_EQ(catalogueRow(200), QStringLiteral("Employee|Employee Details|9|TRUE"));
    // The eight are 70000, 100, 101, 70010, 200 and 210 from the menu, and the general functions
    // 50000 and 50010. A rebuild without deletion that inserted instead of editing would raise the
    // count.
    EXPECT_EQ(central->scalar(QStringLiteral("SELECT count(*) FROM TSecFns WHERE upper(ASYSTEM) = 'KESTRUM'")).toInt(), 8);
}

// A single ampersand is dropped and a doubled one becomes one: "Holiday && &Absence" gives
// "Holiday & Absence". A lone ampersand at the end goes too, and the blank before it stays.
TEST(zqSetStatesMenuCaption, ShownWithoutTheAccessKeyMarker)
{
    const struct
    {
        const char *caption, *shown;
    } cases[] = {{"&Settings", "Settings"}, {"Holiday && &Absence", "Holiday & Absence"}, {"Tools", "Tools"},
                 {"&Dravolt", "Dravolt"},   {"Trailing &", "Trailing "}};
    for (const auto &c : cases)
        EXPECT_EQ(MenuCaptionAsShown(QLatin1String(c.caption)), QLatin1String(c.shown)) << c.caption;
}

// Without deletion the existing row has to be recognised although its product is written in
// another case. It keeps its code 3, gets the menu's section and description, and its product is
// rewritten as "Kestrum".
TEST_P(zqSetStatesTest, RebuildEditsARowWrittenInUpperCase)
{
    addFunction(QStringLiteral("KESTRUM"), 100, 3, QStringLiteral("x"), QStringLiteral("y"));
    RebuildSecurityFunctions(*central, sampleMainMenu(), false);
    EXPECT_EQ(catalogueRow(100), QStringLiteral("File|Open Database|3|TRUE"));
    EXPECT_EQ(central->scalar(QStringLiteral("SELECT ASYSTEM FROM TSecFns WHERE IID = 100")).toString(), QStringLiteral("Kestrum"));
}

// The second call must find the rows of the first. A duplicate would turn the helper's answer into
// "2 rows".
TEST_P(zqSetStatesTest, GeneralFunctionsAreAddedOnce)
{
    AddGeneralSecurityFunctions(*central);
    AddGeneralSecurityFunctions(*central);
    EXPECT_EQ(catalogueRow(50000), QStringLiteral("General|Change Label Captions|null|True"));
    EXPECT_EQ(catalogueRow(50010), QStringLiteral("General|Change Pick Lists|null|True"));
}

TEST_P(zqSetStatesTest, CatalogueCheckRunsOnceWhenAsked)
{
    EXPECT_TRUE(RunSecurityCatalogueCheck(*central, sampleMainMenu()));
    IniFile ini(GlobalIniFileName());
    // Each default is the opposite of the value expected, so an entry missing from the ini file
    // fails the test instead of passing by its default. CheckZelquor, now false, goes with the
    // second call's refusal to run.
    EXPECT_FALSE(ini.readBool(QStringLiteral("Program"), QStringLiteral("CheckZelquor"), true));
    EXPECT_TRUE(ini.readBool(QStringLiteral("Program"), QStringLiteral("CheckZelquorDelete"), false));
    EXPECT_EQ(catalogueRow(100), QStringLiteral("File|Open Database|15|TRUE"));
    EXPECT_FALSE(RunSecurityCatalogueCheck(*central, sampleMainMenu()));
}

// The user's security code leads to the denials, and the denials set the two lock flags. User name
// and code are stored in another case than they are looked up with, and the apostrophe in the code
// has to survive the queries.
TEST_P(zqSetStatesTest, LoadUserRightsReadsDenialsCurrencyAndRightsParameters)
{
    SaveCurrentUserName(QStringLiteral("jsmith"));
    ASSERT_EQ(useradmin::AddUser(*central, QStringLiteral("JSmith"), false, {{}, {}, QStringLiteral("Sec'1")}), QString());
    deny(QStringLiteral("SEC'1"), ChangePickListsFunction);
    deny(QStringLiteral("other"), ChangeLabelCaptionsFunction);
    globalHR->execute(QStringLiteral("INSERT INTO TCurrncy (ACurrency, ADescription, LDefault) VALUES ('GBP', 'Pound', 'FALSE')"));
    globalHR->execute(QStringLiteral("INSERT INTO TCurrncy (ACurrency, ADescription, LDefault) VALUES ('EUR', 'Euro', 'True')"));
    // These globals start with the opposite of what is expected, so a load that left them
    // untouched would fail. The denial stored for "other" must not lock the label captions.
    PickListsLocked = false;
    LabelCaptionsLocked = true;
    DefaultCurrency = QStringLiteral("old");

    Query qrySecTbl(central);
    qrySecTbl.setSql(QStringLiteral("SELECT * FROM tSecTbl WHERE aUserCode = :tsSecurityCode"));
    Query qrySecFld(central);
    qrySecFld.setSql(QStringLiteral("SELECT * FROM tSecFld WHERE aUserCode = :tsSecurityCode"));
    TzqSetStates rights;
    // Both queries come back with tsSecurityCode set to the code as the user's record spells it,
    // "Sec'1", and not as the denial does.
    EXPECT_EQ(LoadUserRights(rights, &qrySecTbl, &qrySecFld), QStringLiteral("Sec'1"));
    EXPECT_TRUE(PickListsLocked);
    EXPECT_FALSE(LabelCaptionsLocked);
    EXPECT_EQ(DefaultCurrency, QStringLiteral("EUR"));
    EXPECT_EQ(rights.UserCode(), QStringLiteral("Sec'1"));
    EXPECT_EQ(qrySecTbl.paramByName(QStringLiteral("tsSecurityCode")).asString(), QStringLiteral("Sec'1"));
    EXPECT_EQ(qrySecFld.paramByName(QStringLiteral("tsSecurityCode")).asString(), QStringLiteral("Sec'1"));

    // A user without a security code has no denials.
    SaveCurrentUserName(QStringLiteral("nobody"));
    EXPECT_EQ(LoadUserRights(rights), QString());
    EXPECT_FALSE(PickListsLocked);
    EXPECT_EQ(rights.UserCode(), QString());
}

// Runs the TEST_P cases above once for each kind in dbtest::kindVector(); KindName gives each run
// its name suffix.
INSTANTIATE_TEST_SUITE_P(Drivers, zqSetStatesTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

// Without a registered CentralGlobal the component connects by the central settings,
// keeping the folder's case as written.
TEST(zqSetStatesPrivateConnection, ConnectsToTheCentralFolderOfTheSettings)
{
    const testsupport::TestSite site(QStringLiteral("sqlite"), {.schemas = testsupport::SiteOptions::Schemas::Core});
    const QString folder = testenv::newDir(QStringLiteral("CentralMixedCase"));
    Database::createStandardDatabase(folder);
    {
        // The block ends the life of this connection before LoadStates opens its own on the same
        // folder.
        Database db;
        db.setDriverName(QStringLiteral("STANDARD"));
        db.setParams({QStringLiteral("PATH=") + folder});
        db.open();
        createMissingTables(db, QStringLiteral("CentralGlobal"));
        // One function allowed in the state of no database: the test's choice of state code.
        db.execute(QStringLiteral("INSERT INTO TSecFns (ASYSTEM, IID, ISTATECODE) VALUES ('Kestrum', 7, 2)"));
    }
    // The folder has to be in the settings before LoadStates runs, and the assertion below makes
    // sure that no registered database answers in its place.
    testsupport::TestSite::zelquor().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), folder);
    ASSERT_EQ(SystemDatabase(QStringLiteral("CentralGlobal")), nullptr);
    TzqSetStates rights;
    rights.SetSystem(QStringLiteral("Kestrum"));
    rights.SetCurrentState(StateNoDatabase);
    rights.LoadStates();
    EXPECT_TRUE(rights.IsAllowed(7));
    // A folder name turned to upper case on the way would show up here as a second folder.
    EXPECT_FALSE(QDir(folder.toUpper()).exists());
}

} } // namespace KESTRUM_UNITY_ID
