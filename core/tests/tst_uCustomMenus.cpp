/*
 * Checks how the rows of the Menu table become menu items and actions. The first suite reads rows
 * from a real database on every driver; the tests after it build rows in memory and look at
 * naming, lookup and command line splitting by themselves. The last suite runs rows through
 * RunCustomMenuAction with a program starter that only records, so no program is launched. That
 * starter is set for the whole process, so the fixture has to take it out again after each test.
 */
#include "uCustomMenus.h"

#include "Automation.h"
#include "Database.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "uChildApi.h"
#include "uShared.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// The rows of a site's Menu table, on every driver.
class CustomMenuRows : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override
    {
        return {.schemas = testsupport::SiteOptions::Schemas::Core, .registered = {{QStringLiteral("Global-Prod"), {}}}};
    }
    void SetUp() override
    {
        // The base set-up has to come first, because globalProd() is asked for a database of the
        // site it builds. The pointer kept here does not own that database.
        DriverSiteTest::SetUp();
        db = &globalProd();
    }
    Database *db = nullptr;
};

TEST_P(CustomMenuRows, AreReadInTableOrderWithEveryColumn)
{
    // A table without rows gives an empty list, not an error.
    EXPECT_TRUE(ReadCustomMenuRows(*db).isEmpty());
    // Nearly every column gets a value of its own, so two columns mixed up in the reader would
    // show. The doubled quote is SQL for a single one, and the two flags are written as 'true' and
    // 'TRUE' on purpose.
    db->execute(QStringLiteral("insert into Menu (AMenu, Aitem, lreplace, IIndex, AExeName, AdllName, AclassName, Itag, LOutlookBar, "
                               "AoutLookBar, AoutLookItem, IImage, iOutLookPos) values ('mnuCompany', 'O''Brien Pay', 'true', 2, "
                               "'pay run', 'libpay.so', 'Pay.Object', 7, 'TRUE', 'olbbtnlstCompany', 'Pay', 8, 99)"));
    // All the columns but Aitem are null here. They must read as false flags and as no action,
    // without an error.
    db->execute(QStringLiteral("insert into Menu (Aitem) values ('Second')"));
    const QList<CustomMenuRow> rows = ReadCustomMenuRows(*db);
    // This is an assertion because the lines below index into the list and must not run on a
    // shorter one.
    ASSERT_EQ(rows.size(), 2);
    const CustomMenuRow &row = rows.first();
    EXPECT_EQ(row.menu, QStringLiteral("mnuCompany"));
    EXPECT_EQ(row.item, QStringLiteral("O'Brien Pay"));
    EXPECT_TRUE(row.replace); // logical columns in either case
    EXPECT_EQ(row.index, 2);
    EXPECT_EQ(row.exeName, QStringLiteral("pay run"));
    EXPECT_EQ(row.dllName, QStringLiteral("libpay.so"));
    EXPECT_EQ(row.className, QStringLiteral("Pay.Object"));
    EXPECT_EQ(row.tag, 7);
    EXPECT_TRUE(row.outlookBar);
    EXPECT_EQ(row.outlookList, QStringLiteral("olbbtnlstCompany"));
    EXPECT_EQ(row.outlookItem, QStringLiteral("Pay"));
    EXPECT_EQ(row.image, 8);
    EXPECT_EQ(row.outlookPosition, 99);
    EXPECT_TRUE(row.HasAction());
    EXPECT_EQ(rows.at(1).item, QStringLiteral("Second"));
    EXPECT_FALSE(rows.at(1).replace);
    EXPECT_FALSE(rows.at(1).outlookBar);
    EXPECT_FALSE(rows.at(1).HasAction());
}

INSTANTIATE_TEST_SUITE_P(Drivers, CustomMenuRows, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

// Only the fields used for lookup are set; the others keep the defaults of CustomMenuRow.
CustomMenuRow menuRow(const QString &menu, const QString &item, const QString &outlookItem = QString())
{
    CustomMenuRow row;
    row.menu = menu;
    row.item = item;
    row.outlookItem = outlookItem;
    return row;
}

// The name is "NewMnu" plus the caption without its spaces, so "Pay Run 2" gives NewMnuPayRun2. A
// caption with a character that a name can't hold, such as "&" or "-", gives an empty name. An
// empty caption is not refused: the prefix alone is a valid name.
TEST(CustomMenus, NewItemsAreNamedFromTheirCaptionWhenThatIsAName)
{
    const struct
    {
        const char *caption;
        const char *name;
    } cases[] = {
        {"Settings", "NewMnuSettings"},
        {"Pay Run 2", "NewMnuPayRun2"},
        {" Pay ", "NewMnuPay"},
        {"S&ettings", ""},   // refused: the item stays unnamed
        {"Pay-Run", ""},
        {"", "NewMnu"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CustomMenuItemName(QString::fromUtf8(c.caption)), QString::fromUtf8(c.name)) << c.caption;
}

TEST(CustomMenus, RowsAreFoundByTheirItems)
{
    // Rows 1 and 2 share both the menu name and the navigation item, which shows that the first
    // match wins. The result is an index into this list, or -1 when nothing matches.
    const QList<CustomMenuRow> rows = {
        menuRow(QStringLiteral("mnuNotes"), QStringLiteral("Notes"), QStringLiteral("Notes")),
        menuRow(QStringLiteral("mnuCompany"), QStringLiteral("&Pay Run"), QStringLiteral("Pay")),
        menuRow(QStringLiteral("mnuCompany"), QStringLiteral("Second"), QStringLiteral("Pay")),
    };
    // The component name is tried against every row before any caption is. That is why mnuCompany
    // with the caption "Second" finds row 1, although row 2 has exactly that caption.
    const struct
    {
        const char *name;
        const char *caption;
        bool site;
        int row;
    } menuCases[] = {
        {"mnuNotes", "&Notes...", false, 0},          // by the component name first
        {"mnuCompany", "Second", true, 1},            // the first row of that name
        {"NewMnuSecond", "Second", false, 2},         // else by the caption
        {"", "&Pay Run", false, 1},                   // the machine's: as it stands
        {"", "Pay Run", false, -1},
        {"", "&Pay Run", true, 1},                    // the site's: without "&" on either side
        {"", "Pay Run", true, 1},
        {"", "second", true, -1},                     // with case
    };
    for (const auto &c : menuCases)
        EXPECT_EQ(FindCustomMenuRow(rows, QString::fromUtf8(c.name), QString::fromUtf8(c.caption), c.site), c.row)
            << c.name << " " << c.caption << " " << c.site;
    // Navigation items are compared whole and with case. "Pay" stands in rows 1 and 2 and gives
    // the first of them.
    EXPECT_EQ(FindCustomNavigationRow(rows, QStringLiteral("Pay")), 1);
    EXPECT_EQ(FindCustomNavigationRow(rows, QStringLiteral("pay")), -1);
    EXPECT_EQ(FindCustomNavigationRow(rows, QStringLiteral("Notes")), 0);
}

TEST(CustomMenus, CommandLinesAreSplitAndFound)
{
    const QString folder = testenv::newDir(QStringLiteral("programs"));
    // The file is created with capitals and a space, then asked for as "run pay" below. This
    // covers both the search without case and a quoted program path.
    testenv::writeFile(QDir(folder).filePath(QStringLiteral("Run Pay")), "#!/bin/sh\n");
    // Quotes keep "exit 0" together as one argument and are themselves removed.
    CustomProgramCall call = ParseCustomCommandLine(QStringLiteral("sh -c \"exit 0\""));
    EXPECT_TRUE(call.program.endsWith(QStringLiteral("/sh"))) << call.program.toStdString(); // found on the PATH
    EXPECT_EQ(call.arguments, (QStringList{"-c", "exit 0"}));
    call = ParseCustomCommandLine(QLatin1Char('"') + QDir(folder).filePath(QStringLiteral("run pay")) + QStringLiteral("\" 2024"));
    EXPECT_EQ(call.program, QDir(folder).filePath(QStringLiteral("Run Pay"))); // case ignored
    EXPECT_EQ(call.arguments, QStringList{QStringLiteral("2024")});
    // A blank command line gives an empty program, which callers can test for, rather than an
    // error.
    EXPECT_TRUE(ParseCustomCommandLine(QStringLiteral("  ")).program.isEmpty());
}

// What running a row does, with the program starter and the automation object replaced.
class CustomMenuActions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialogs = &ScriptedDialogService::installNew();
        // The starter captures this fixture, so it may not outlive it. TearDown sets an empty one
        // for that reason; otherwise a later start would call into a destroyed object.
        SetProgramStarter([this](const QString &program) {
            started << program;
            return startResult;
        });
    }
    void TearDown() override { SetProgramStarter({}); }

    ScriptedDialogService *dialogs = nullptr;
    QStringList started;
    // The number the starter hands back: 33 counts as started, while the 2 used further down
    // counts as a failure.
    int startResult = 33;
    TChildLibrary library;
};

class ShownObject : public AutomationObject
{
public:
    // The list is held by reference and filled from the setters, so it must live longer than the
    // object.
    explicit ShownObject(QStringList &seen)
    {
        members()
            .setter("IniFile", [&seen](const QVariant &v) { seen << QStringLiteral("IniFile=") + v.toString(); })
            .setter("StaffNo", [&seen](const QVariant &v) { seen << QStringLiteral("StaffNo=") + v.toString(); })
            .method("ShowMessage", [&seen] { seen << QStringLiteral("ShowMessage"); });
    }
};

TEST_F(CustomMenuActions, TheObjectGetsWhatItTakesAndShowsItself)
{
    // Declared before the factory so that it is destroyed after it; the factory and the objects it
    // makes both write here.
    QStringList seen;
    automation::ScopedFactory factory(QStringLiteral("Other.Product"),
                                      [&seen] { return AutomationHandle(std::make_shared<ShownObject>(seen)); });
    // The row names a class and a program. The class comes first and the program is then left
    // alone.
    CustomMenuRow row;
    row.className = QStringLiteral("Other.Product");
    row.exeName = QStringLiteral("/bin/true");
    RunCustomMenuAction(row, library, QStringLiteral("E7"), QStringLiteral("G"));
    // "product" is not one of its properties: that error is ignored.
    EXPECT_EQ(seen, (QStringList{"IniFile=Reraru.Ini", "StaffNo=E7", "ShowMessage"}));
    EXPECT_TRUE(started.isEmpty()); // only the first action of the row runs
    row.className = QStringLiteral("No.SuchObject");
    // A class that can't be created is an error for the caller, even though the row also names a
    // program.
    EXPECT_THROW(RunCustomMenuAction(row, library, QString(), QString()), AutomationError);
}

TEST_F(CustomMenuActions, AProgramStartsAndAFailedStartIsAnError)
{
    CustomMenuRow row;
    row.exeName = QStringLiteral("/opt/pay/run");
    RunCustomMenuAction(row, library, QString(), QString());
    EXPECT_EQ(started, QStringList{QStringLiteral("/opt/pay/run")});
    startResult = 2;
    try {
        // The same row fails once the starter reports 2. The FAIL below is reached only when no
        // exception came.
        RunCustomMenuAction(row, library, QString(), QString());
        FAIL() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("The program /opt/pay/run could not be started"));
    }
}

TEST_F(CustomMenuActions, AMissingLibraryIsAnErrorNamingIt)
{
    CustomMenuRow row;
    // The library is tried before the program, and a failed load ends the action: the program
    // named in the same row is not started in its place.
    row.dllName = QStringLiteral("/no/such/libplug.so");
    row.exeName = QStringLiteral("/opt/pay/run");
    try {
        RunCustomMenuAction(row, library, QString(), QString());
        FAIL() << "no error";
    } catch (const std::runtime_error &e) {
        // Only the beginning of the message is compared, since what follows the colon is the
        // system's own reason and differs between platforms.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("The library /no/such/libplug.so could not be loaded: ")))
            << e.what();
    }
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(library.IsLoaded());
}

} } // namespace KESTRUM_UNITY_ID
