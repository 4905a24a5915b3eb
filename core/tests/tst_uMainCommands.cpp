/*
 * Checks the queries and rules behind the main commands: training and employee counts, user
 * rights, update dates, database switching, calls to outside programs, the SEPA grids and custom
 * menu entries. The TEST_P cases run once for each database kind, on a site that the fixture sets
 * up together with a second database holding the employee tables. They write their rows directly
 * and then read them through the function under test. The MainCommandRules cases use no fixture;
 * they pass plain values, apart from one that builds its own sqlite site.
 */
#include "uMainCommands.h"

#include "Automation.h"
#include "Database.h"
#include "IniFile.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"
#include "SecurityRights.h"
#include "uUserAdmin.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

namespace { namespace KESTRUM_UNITY_ID {

// The schema is parsed on the first call and kept in a function-local static, so the returned
// reference stays valid for the rest of the run and later tests reuse the same object.
const Schema &employeeSchema()
{
    static const Schema schema = [] {
        Schema s;
        // Each table carries the tag @MainCommandsTest, the same name that SetUp hands to
        // createMissingTables. Change both together.
        s.parse(QStringLiteral("table master @MainCommandsTest\n"
                               "  StaffNo  A 20 key\n"
                               "  Forenames  A 60\n"
                               "  Surname  A 60\n"
                               "table TEmpTpl @MainCommandsTest\n"
                               "  IKey  I key\n"
                               "  StaffNo  A 20\n"
                               "  DCompleteBy  D\n"
                               "table Bank @MainCommandsTest\n"
                               "  StaffNo  A 20 key\n"
                               "  IKey  I key\n"
                               "  AccountNumber  A 40\n"
                               "  SortCode  A 20\n"
                               "  AIBAN  A 50\n"
                               "  ABIC  A 50\n"),
                QStringLiteral("maincommands"));
        return s;
    }();
    return schema;
}

class MainCommands : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override
    {
        // Only Global-Prod is registered here. The CentralGlobal database that these tests write
        // to is added later, in SetUp, once the site exists.
        return {.schemas = testsupport::SiteOptions::Schemas::Core, .registered = {{QStringLiteral("Global-Prod"), {}}}};
    }
    void SetUp() override
    {
        // The base class goes first, because the lines below already use its site and its global
        // folder.
        DriverSiteTest::SetUp();
        global = globalFolder();
        // Message texts are cached between reads, so they are dropped here; otherwise a text read
        // under an earlier test's site could still be served in this one.
        ReloadMessages();
        db = &site->newDatabase({QStringLiteral("CentralGlobal")});
        createMissingTables(*db, QStringLiteral("MainCommandsTest"), employeeSchema());
    }
    void TearDown() override
    {
        // The cache is dropped after the base has torn the site down, so that no text read during
        // this test outlives it.
        DriverSiteTest::TearDown();
        ReloadMessages();
    }

    // Folder in which the view restriction test writes Global.ini; filled again for each test.
    QString global;
    // Points to the database that the site created in SetUp. The fixture does not own it and must
    // not delete it.
    Database *db = nullptr;
};

TEST_P(MainCommands, OverdueTrainingIsEarlierThanTodayForExistingEmployees)
{
    // The date is fixed and passed in, so the result does not depend on the day the test runs.
    const QDate today(2024, 3, 5);
    db->execute(QStringLiteral("insert into master (StaffNo) values ('E1')"));
    int key = 0;
    // These rows take the keys 1 to 3 through ++key, which leaves the literal key 9 free for the
    // insert further down.
    for (const auto &[staff, date] : {std::pair{"E1", today}, std::pair{"E1", today.addDays(1)}, std::pair{"E9", today.addDays(-3)}}) {
        db->execute(QStringLiteral("insert into TEmpTpl (IKey, StaffNo, DCompleteBy) values (:k, :s, :d)"),
                    {{QStringLiteral("k"), ++key}, {QStringLiteral("s"), QString::fromLatin1(staff)}, {QStringLiteral("d"), date.startOfDay()}});
    }
    EXPECT_EQ(CountOverdueTraining(*db, today), 0); // due today is not overdue; E9 is no employee
    // Due on 4 March 2024, one day before the fixed date and for an existing employee, so exactly
    // this row raises the count from 0 to 1.
    db->execute(QStringLiteral("insert into TEmpTpl (IKey, StaffNo, DCompleteBy) values (9, 'E1', :d)"),
                {{QStringLiteral("d"), today.addDays(-1).startOfDay()}});
    EXPECT_EQ(CountOverdueTraining(*db, today), 1);
    // Employees are counted from master, where only E1 stands; the training row of E9 adds nobody.
    EXPECT_EQ(CountEmployees(*db), 1);
}

TEST_P(MainCommands, ViewRestrictionComesFromTsecrecOrTheUsersField)
{
    for (const char *code : {"ann", "bob"})
        ASSERT_EQ(useradmin::AddUser(*db, QString::fromLatin1(code), false, {{}, {}, QString::fromLatin1(code).toUpper()}), QString());
    // The field is a single space, which has to count as no restriction: ANN is expected to be
    // unrestricted although her field is not an empty string.
    testsupport::restrictView(*db, QStringLiteral("ann"), QStringLiteral(" "), QString());
    testsupport::restrictView(*db, QStringLiteral("bob"), QStringLiteral("Division"), QStringLiteral("Sales;"));
    // A user of the time-and-attendance product, kept by that product's user administration.
    db->execute(QStringLiteral("insert into USERS (ASystem, cUserCode, aSecurityCode, ARESTRICTVIEWFIELD) values ('Dravolt', 'cy', 'CY', 'Division')"));
    // The doubled quote is SQL escaping, so the stored code is O'NEIL. This user has no row in
    // USERS, which shows that a TsecRec row alone restricts the view, and that the lookup copes
    // with a quote in the code.
    db->execute(QStringLiteral("insert into TsecRec (AUserCode, StaffNo) values ('O''NEIL', 'E1')"));
    // BOB and bob must give the same answer, so the code is matched without regard to case. CY has
    // a restricting field but belongs to another ASystem, and NOBODY has no row at all; both count
    // as unrestricted.
    const struct
    {
        const char *code;
        bool restricted;
    } cases[] = {{"ANN", false}, {"BOB", true}, {"bob", true}, {"CY", false}, {"O'NEIL", true}, {"NOBODY", false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsViewRestricted(*db, QString::fromLatin1(c.code)), c.restricted) << c.code;
    // The switch in Global.ini overrides the rows: BOB was restricted a moment ago and no longer
    // is. The IniFile is a temporary that is destroyed at the end of this statement, before the
    // next line asks again.
    IniFile(QDir(global).filePath(QStringLiteral("Global.ini"))).writeBool(QStringLiteral("ReportsSec"), QStringLiteral("TurnOff"), true);
    EXPECT_FALSE(IsViewRestricted(*db, QStringLiteral("BOB")));
}

// Only denials are stored, each for one user and one function number. Having no row therefore
// means allowed, both for another function of CLERK and for a user without any denial.
TEST_P(MainCommands, FunctionsAreAllowedUnlessDenied)
{
    testsupport::denyFunction(*db, QStringLiteral("CLERK"), 40);
    EXPECT_FALSE(IsFunctionAllowed(*db, QStringLiteral("clerk"), 40));
    EXPECT_TRUE(IsFunctionAllowed(*db, QStringLiteral("CLERK"), 41));
    EXPECT_TRUE(IsFunctionAllowed(*db, QStringLiteral("BOSS"), 40));
}

TEST_P(MainCommands, TableRightsAreReadByTableInUpperCase)
{
    // The right is stored under ABSENCE and asked for as Absence, so the lookup has to bridge the
    // difference in case.
    testsupport::grantTableRights(*db, QStringLiteral("CLERK"), QStringLiteral("ABSENCE"), QStringLiteral("Read Only"));
    QString rights;
    ASSERT_TRUE(ReadTableRights(*db, QStringLiteral("CLERK"), QStringLiteral("Absence"), rights));
    EXPECT_EQ(rights, QStringLiteral("Read Only"));
    // The result tells whether a row was found, while the right itself comes back through the last
    // argument. A caller has to test the result before using the text.
    EXPECT_FALSE(ReadTableRights(*db, QStringLiteral("BOSS"), QStringLiteral("Absence"), rights));
}

TEST(MainCommandRules, UpdateDatesCompareByDay)
{
    // The second date must be strictly later than the first, so equal days do not count as newer.
    // The third case uses 1 January 2000, the date that stands in for a missing file, and it does
    // not trigger an update either.
    EXPECT_FALSE(IsSharedUpdateNewer(QDate(2024, 3, 5), QDate(2024, 3, 5)));
    EXPECT_TRUE(IsSharedUpdateNewer(QDate(2024, 3, 5), QDate(2024, 3, 6)));
    EXPECT_FALSE(IsSharedUpdateNewer(QDate(2024, 3, 5), QDate(2000, 1, 1)));
    // The text is read day first: 06/03/2024 is 6 March, not 3 June. Text in another layout raises
    // an exception instead of giving an invalid date that would slip into a comparison.
    EXPECT_EQ(ConvertDateText(QStringLiteral("06/03/2024")), QDate(2024, 3, 6));
    EXPECT_THROW(ConvertDateText(QStringLiteral("2024-03-06")), std::runtime_error);
}

TEST(MainCommandRules, MissingUpdateFileGivesTheDefaultDate)
{
    // The site is a named object so that it lasts through both reads. It contains no update file,
    // which is the case being tested.
    const testsupport::TestSite site(QStringLiteral("sqlite"), {.schemas = testsupport::SiteOptions::Schemas::Core});
    EXPECT_EQ(ReadSharedUpdateDate(), QDate(2000, 1, 1));
    EXPECT_EQ(ReadLastUpdateDate(), QDate(2000, 1, 1));
}

TEST(MainCommandRules, SwitchOnlyToAnotherCompleteChoice)
{
    // A switch needs a name, a location and a name that differs from the current one. The
    // comparison is case-sensitive, so going from A to a counts as a switch, while an empty name
    // or an empty location does not.
    const struct
    {
        const char *name, *location, *current;
        bool switches;
    } cases[] = {{"B", "/b", "A", true}, {"A", "/a", "A", false}, {"a", "/a", "A", true}, {"", "/b", "A", false}, {"B", "", "A", false}};
    for (const auto &c : cases)
        EXPECT_EQ(ShouldSwitchDatabase({QString::fromLatin1(c.name), QString::fromLatin1(c.location)}, QString::fromLatin1(c.current)),
                  c.switches)
            << c.name << c.location;
}

TEST(MainCommandRules, ResolutionScaleAndRefusingRights)
{
    // The result is the second size as a whole percentage of the first: 1024 * 100 / 1000 is
    // 102.4, and the fraction is lost.
    EXPECT_EQ(ResolutionScale(1000, 1024), 102);
    EXPECT_EQ(ResolutionScale(800, 800), 100);
    // The three refusing values match in any case but only as a whole: READ alone does not refuse,
    // and neither does an empty right.
    for (const char *r : {"NONE", "read only", "Update Only"})
        EXPECT_TRUE(TableRightsRefuseEntry(QString::fromLatin1(r))) << r;
    for (const char *r : {"FULL", "", "READ"})
        EXPECT_FALSE(TableRightsRefuseEntry(QString::fromLatin1(r))) << r;
}

TEST(MainCommandRules, OutsideCallsPassTheirValuesInOrder)
{
    OutsideCall call;
    ASSERT_TRUE(OutsideCallFor(QStringLiteral("tbnWordProc"), {QStringLiteral("E7"), true}, call));
    EXPECT_EQ(call.progId, QStringLiteral("Brolleck.BrolleckObject"));
    QStringList names;
    // Each property becomes name=value in list order, so the comparison below fails on a changed
    // order as well as on a wrong value.
    for (const auto &p : call.properties)
        names << p.first + QLatin1Char('=') + p.second.toString();
    EXPECT_EQ(names, (QStringList{"IniFile=Reraru.Ini", "Product=Kestrum", "MasterTable=master", "DatabaseType=Employee", "RefNumber=StaffNo"}));
    EXPECT_EQ(call.method, QStringLiteral("ShowTemplateList"));
    EXPECT_EQ(call.arguments, QVariantList{QStringLiteral("E7")});

    // The same call object is filled again, so earlier contents must be replaced and not added to.
    // The fourth property shows it: left over from the first command it would be the text
    // Employee, which converts to true.
    ASSERT_TRUE(OutsideCallFor(QStringLiteral("mnuExport"), {}, call));
    EXPECT_TRUE(call.restricted);
    EXPECT_EQ(call.properties.at(3).second.toBool(), false);
    ASSERT_TRUE(OutsideCallFor(QStringLiteral("mnuUserMaintenance"), {}, call));
    EXPECT_TRUE(call.administratorOnly);
    EXPECT_EQ(call.properties.at(1).second.toString(), QStringLiteral("Reraru.ini"));
    // A command that is not carried out by an outside program gives false, which is how a caller
    // tells the two sorts apart.
    EXPECT_FALSE(OutsideCallFor(QStringLiteral("mnuBankDetails"), {}, call));
}

TEST_P(MainCommands, FailedCallsAreReportedAsTheirCommandSays)
{
    // The local reference hides the fixture's pointer of the same name. Without this-> the
    // initialiser would refer to the reference itself.
    ScriptedDialogService &dialogs = *this->dialogs;
    // The commands differ in what their failure box shows: the error's own text, the numbered
    // message, or both. Each row names the parts expected.
    const struct
    {
        const char *name;
        bool hasError;
        bool hasMessage;
    } cases[] = {{"mnuPurge", true, true}, {"tbnNewRep", false, true}, {"tbnImport", true, false}, {"tbnContactUs", false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OutsideCall call;
        ASSERT_TRUE(OutsideCallFor(QLatin1String(c.name), {}, call));
        // Stands in for the program's class during one pass of the loop and fails as if it were
        // not registered, so nothing has to be installed. The return type is spelled out because a
        // lambda that only throws would otherwise return void.
        automation::ScopedFactory missing(call.progId, []() -> AutomationHandle {
            throw AutomationError(QStringLiteral("Class not registered (x)"), AutomationError::Kind::ClassNotRegistered);
        });
        // Drops the previous command's box, so that the count of one below refers to this command
        // alone.
        dialogs.clear();
        EXPECT_FALSE(RunOutsideCall(call));
        ASSERT_EQ(dialogs.boxes().size(), 1);
        const QString text = dialogs.boxes().first().text;
        EXPECT_EQ(text.contains(QStringLiteral("Class not registered")), c.hasError);
        EXPECT_EQ(text.startsWith(MessageHeading(call.message) + MessageText(call.message)), c.hasMessage);
        EXPECT_EQ(dialogs.boxes().first().caption, QStringLiteral("Kestrum"));
    }
}

TEST_P(MainCommands, SepaGridsSplitByIbanAndMarkUnusableAccounts)
{
    for (const auto &[staff, forenames, surname] : {std::tuple{"E1", "Ann", "O'Hara"}, std::tuple{"E2", "Bob", "Brown"}})
        db->execute(QStringLiteral("insert into master (StaffNo, Forenames, Surname) values (:s, :f, :n)"),
                    {{QStringLiteral("s"), QLatin1String(staff)}, {QStringLiteral("f"), QLatin1String(forenames)}, {QStringLiteral("n"), QLatin1String(surname)}});
    // Takes the sort code before the account number, as the result rows list them. The BIC is the
    // same for every account, because only the IBAN decides which grid an account goes to.
    const auto bank = [this](const char *staff, int key, const char *sort, const char *account, const QVariant &iban) {
        db->execute(QStringLiteral("insert into Bank (StaffNo, IKey, SortCode, AccountNumber, AIBAN, ABIC) values (:s, :k, :c, :a, :i, 'BOFIIE2D')"),
                    {{QStringLiteral("s"), QLatin1String(staff)}, {QStringLiteral("k"), key}, {QStringLiteral("c"), QLatin1String(sort)},
                     {QStringLiteral("a"), QLatin1String(account)}, {QStringLiteral("i"), iban}});
    };
    // A null variant here and an empty string in the next two rows are two forms of a missing
    // IBAN, and both must land in the convert grid.
    bank("E1", 1, "90-00-17", "1234567", QVariant(QMetaType(QMetaType::QString)));
    bank("E2", 2, "90-00-17", "12345678", QString());
    bank("E2", 3, "", "12345678", QString());
    bank("E1", 4, "90-00-17", "12345678", QStringLiteral("IE29AIBK93115212345678"));
    const QList<QStringList> convert = ReadSepaConvertRows(*db);
    ASSERT_EQ(convert.size(), 4);
    // Row 0 is left empty in both grids, so data starts at index 1 and three accounts give a size
    // of four.
    EXPECT_TRUE(convert.first().isEmpty());
    // Y marks an account that can be converted: it has a sort code and an eight-digit number.
    // Account 1 has only seven digits and gets N. The last cell is the IKey of the Bank row, which
    // leads back to the account.
    EXPECT_EQ(convert.at(1), (QStringList{"Y", "E2", "Bob", "Brown", "90-00-17", "12345678", "2"}));
    EXPECT_EQ(convert.at(2).first(), QStringLiteral("N")); // no sort code
    EXPECT_EQ(convert.at(3), (QStringList{"N", "E1", "Ann", "O'Hara", "90-00-17", "1234567", "1"}));
    const QList<QStringList> verify = ReadSepaVerifyRows(*db);
    ASSERT_EQ(verify.size(), 2);
    EXPECT_EQ(verify.at(1), (QStringList{"E1", "Ann", "O'Hara", "BOFIIE2D", "IE29AIBK93115212345678", "90-00-17", "12345678"}));
}

TEST_P(MainCommands, CustomMenuEntriesKeepTheNavigationColumnsOnlyForItems)
{
    Schema menu;
    menu.parse(QStringLiteral("table Menu @Local\n  AMenu A 50\n  Aitem A 100\n  lreplace L\n  IIndex I\n  AExeName A 255\n"
                              "  AdllName A 255\n  Itag I\n  LOutlookBar L\n  AoutLookBar A 50\n  AoutLookItem A 100\n  IImage I\n"
                              "  iOutLookPos I\n"));
    createMissingTables(*db, QStringLiteral("Local"), menu);
    CustomMenuEntry entry;
    // The entry's runsProgram is left at its default here, and the checks below expect the program
    // path to be stored.
    entry.menu = QStringLiteral("mnuView");
    entry.caption = QStringLiteral("Payroll");
    entry.index = 3;
    entry.program = QStringLiteral("/opt/pay/run");
    InsertCustomMenuEntry(*db, entry);
    // The same entry is turned into one that loads a library. Its program path is still set, so
    // runsProgram is what tells the two kinds apart.
    entry.runsProgram = false;
    entry.library = QStringLiteral("libplug.so");
    entry.navigationItem = true;
    entry.navigationList = QStringLiteral("olbbtnlstCompany");
    entry.navigationCaption = QStringLiteral("Pay");
    entry.image = 8;
    entry.navigationPosition = 2;
    InsertCustomMenuEntry(*db, entry);
    // Sorting by library relies on the program entry's library value coming before libplug.so,
    // which makes it row 0.
    const ResultSet rows = db->select(QStringLiteral("select AExeName, AdllName, LOutlookBar, AoutLookBar, IImage, Itag from Menu order by AdllName"));
    ASSERT_EQ(rows.rows.size(), 2);
    EXPECT_EQ(rows.value(0, QStringLiteral("AExeName")).toString(), QStringLiteral("/opt/pay/run"));
    // Without navigationItem the navigation columns stay null instead of receiving empty text,
    // while the flag itself is written as the word FALSE.
    EXPECT_TRUE(rows.value(0, QStringLiteral("AoutLookBar")).isNull());
    EXPECT_EQ(rows.value(0, QStringLiteral("LOutlookBar")).toString(), QStringLiteral("FALSE"));
    EXPECT_EQ(rows.value(1, QStringLiteral("AdllName")).toString(), QStringLiteral("libplug.so"));
    EXPECT_EQ(rows.value(1, QStringLiteral("AoutLookBar")).toString(), QStringLiteral("olbbtnlstCompany"));
    EXPECT_EQ(rows.value(1, QStringLiteral("IImage")).toInt(), 8);
    EXPECT_EQ(rows.value(1, QStringLiteral("Itag")).toInt(), 0);
}

// Repeats every TEST_P case of the fixture for each database kind; KindName supplies the suffix
// that tells the runs apart in the output.
INSTANTIATE_TEST_SUITE_P(Drivers, MainCommands, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
