/*
 * Checks how the main window turns rows of two Menu tables into menu actions and navigation items,
 * and what happens when the user chooses one. A test first adds rows with addRow, then switches
 * the tables on with switchOn, and only then builds the window with shown. What an entry did is
 * read back from three records: started for programs, calls() for the plug-in library and dialogs
 * for message boxes. The parameterised suite repeats each test for the database kinds it is
 * instantiated with.
 */
#include "UnityId.h"
#include "forms/fMainForm.h"

#include "Common.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "Table.h"
#include "d_DBList.h"
#include "d_GblHR.h"
#include "uChildApi.h"
#include "uSettings.h"
#include "uShared.h"
#include "UserInput.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// A site of its own (the site's Menu table on the driver under test, the machine's in the
// local database), the main window with the entries of both tables, a recording program
// starter and the test plug-in library's call log.
class CustomMenus : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override { return {.systemDatabases = true}; }

    void SetUp() override
    {
        // The base set-up runs first, because the lines below write to the settings of the site.
        DriverSiteTest::SetUp();
        const QString localFolder = testenv::newDir(QStringLiteral("local"));
        // The local folder must be in the settings before TdmLocalDat is constructed at the end of
        // this method.
        testsupport::TestSite::reraru().writeString(QStringLiteral("PROGRAM"), QStringLiteral("LocalDataDirectory"), localFolder);
        // The machine's local database and the shared database list, as the site's set-up makes them.
        Database::createStandardDatabase(localFolder);
        Database::createStandardDatabase(TdmLocalDat::DbListFolder());
        SaveCurrentUserName(QStringLiteral("tester"));
        LanguageCode = QStringLiteral("EN");
        CurrentGroup = QStringLiteral("Sales");
        TfrmMainForm::ClearRegistrations();
        TfrmMainForm::AddedGroupCount = 0;
        TfrmMainForm::RegisterCurrentStaffNo([] { return QStringLiteral("E0042"); });
        // Nothing is really launched: the replacement only notes the program in the order of the
        // calls. It captures this fixture, so TearDown has to take it out again.
        SetProgramStarter([this](const QString &program) {
            started << program;
            return 33;
        });
        log = QDir(testenv::newDir(QStringLiteral("child"))).filePath(QStringLiteral("calls.log"));
        // The library learns the path of its log from the environment, so this has to be set
        // before a test loads it; calls() reads the same file.
        qputenv("KESTRUM_TEST_CHILD_LOG", log.toUtf8());
        // Both data modules are created after their databases. The tests need them before the
        // window, since addRow writes through their connections.
        dm = std::make_unique<TdmGlobal>();
        local = std::make_unique<TdmLocalDat>();
    }
    void TearDown() override
    {
        // The window goes first: destroying it can still unload a plug-in library, and the program
        // starter, the registrations and the data modules must still exist then.
        form.reset();
        TfrmMainForm::ClearRegistrations();
        TfrmMainForm::RegisterCurrentStaffNo({});
        // An empty function drops the lambda of SetUp, which would otherwise keep a pointer to a
        // destroyed fixture for the next test.
        SetProgramStarter({});
        CurrentGroup.clear();
        // The data modules go in the reverse of their creation, before the base class takes the
        // site down.
        local.reset();
        dm.reset();
        DriverSiteTest::TearDown();
    }

    // Valid only while dm exists, that is from the end of SetUp until TearDown; the same holds for
    // machineTable() and local.
    Database &siteTable() { return *dm->tblMenu.database(); }
    Database &machineTable() { return *local->tblMenu->database(); }

    // A row of a Menu table; the navigation columns only when list is given.
    struct Row
    {
        // Names the target menu. Empty means the menu bar itself, and with replace set it names
        // the menu item to take over.
        QString menu;
        QString item;
        bool replace = false;
        // Zero-based place in the menu: 2 makes the action the third one.
        int index = 0;
        // When dll is filled too, the library is used and this program does not run.
        QString exe;
        QString dll;
        QString list;
        QString navItem;
        // Zero-based place in the navigation group. A value beyond the end appends the item, while
        // an index beyond the end of the menu bar is refused.
        int navPosition = 0;
        int image = 0;
        int tag = 0;
    };
    static Row entry(const QString &menu, const QString &item, bool replace, int index, const QString &exe, const QString &dll = {},
                     const QString &list = {}, const QString &navItem = {}, int navPosition = 0, int image = 0, int tag = 0)
    {
        // Positional initialisation: the order must match the fields of Row. Many neighbours share
        // a type, so a swapped pair would still compile and fill the wrong columns.
        return {menu, item, replace, index, exe, dll, list, navItem, navPosition, image, tag};
    }
    void addRow(Database &db, const Row &row)
    {
        // Values are bound by name, so the order of the bindings below is free; only the
        // placeholders have to line up with the column list.
        db.execute(QStringLiteral("insert into Menu (AMenu, Aitem, lreplace, IIndex, AExeName, AdllName, Itag, LOutlookBar, "
                                  "AoutLookBar, AoutLookItem, IImage, iOutLookPos) values (:menu, :item, :replace, :idx, :exe, "
                                  ":dll, :tag, :outlook, :list, :navItem, :image, :pos)"),
                   {{QStringLiteral("menu"), row.menu},
                    {QStringLiteral("item"), row.item},
                    {QStringLiteral("replace"), row.replace ? QStringLiteral("TRUE") : QStringLiteral("FALSE")},
                    {QStringLiteral("idx"), row.index},
                    {QStringLiteral("exe"), row.exe},
                    {QStringLiteral("dll"), row.dll},
                    {QStringLiteral("tag"), row.tag},
                    {QStringLiteral("outlook"), row.navItem.isEmpty() ? QStringLiteral("FALSE") : QStringLiteral("TRUE")},
                    {QStringLiteral("list"), row.list},
                    {QStringLiteral("navItem"), row.navItem},
                    {QStringLiteral("image"), row.image},
                    {QStringLiteral("pos"), row.navPosition}});
    }

    void switchOn(bool siteMenus, bool machineMenus)
    {
        // Each table has its own NewMenu switch: the site's lies in the global ini file, the
        // machine's in Reraru.Ini. Both are written on every call, so false really switches a
        // table off instead of leaving a default.
        IniFile(GlobalIniFileName()).writeBool(QStringLiteral("General"), QStringLiteral("NewMenu"), siteMenus);
        IniFile(QStringLiteral("Reraru.Ini")).writeBool(QStringLiteral("General"), QStringLiteral("NewMenu"), machineMenus);
    }

    TfrmMainForm &shown()
    {
        // The fixture owns the window; the returned reference is good until form is reset.
        form = std::make_unique<TfrmMainForm>();
        form->show();
        return *form;
    }

    TNavItemList *group(const QString &listName) const
    {
        return form->NavigationBar()->groupList(form->NavigationBar()->groupOfList(listName));
    }
    int navIndex(TNavItemList *list, const QString &text) const
    {
        // Compares the whole text, case included, and returns the first match, or -1 when there is
        // none.
        for (int i = 0; i < list->navigationItemCount(); ++i) {
            if (list->navigationItemText(i) == text)
                return i;
        }
        return -1;
    }
    QStringList calls() const
    {
        QFile file(log);
        // A log that does not exist counts as no calls, which is the normal state before a library
        // has run or after a test has removed the file.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        // Skipping empty parts drops the empty string that a final line break would leave at the
        // end of the list.
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringList childWindows() const
    {
        QStringList names;
        // A subwindow without a widget adds an empty name, so the list keeps one entry for each
        // subwindow.
        for (QMdiSubWindow *window : form->MDIArea()->subWindowList())
            names << (window->widget() ? window->widget()->objectName() : QString());
        return names;
    }

    // Members are destroyed in reverse order, so the window would go before the data modules even
    // without the resets in TearDown.
    std::unique_ptr<TdmGlobal> dm;
    std::unique_ptr<TdmLocalDat> local;
    std::unique_ptr<TfrmMainForm> form;
    QStringList started;
    QString log;
};

TEST_P(CustomMenus, MachineEntriesGoIntoTheirMenusAndGroups)
{
    addRow(machineTable(), entry(QStringLiteral("mnuCompany"), QStringLiteral("Pay Run"), false, 2, QStringLiteral("/opt/pay/run"), {},
                            QStringLiteral("olbbtnlstCompany"), QStringLiteral("Pay"), 99, 8, 0));
    // The list name is deliberately written with a small "c"; the item must still land in
    // olbbtnlstCompany, so the match ignores case.
    addRow(machineTable(), entry(QStringLiteral("mnuView"), QStringLiteral("Early"), false, 0, QStringLiteral("/opt/early"), {},
                            QStringLiteral("olbbtnlstcompany"), QStringLiteral("Early"), 1, 10, 0));
    addRow(machineTable(), entry(QStringLiteral("mnuNewScreens"), QStringLiteral("Quiet"), false, 0, QStringLiteral("/opt/quiet")));
    switchOn(false, true);
    TfrmMainForm &w = shown();

    QMenu *settings = w.MenuByName(QStringLiteral("mnuCompany"));
    // An added action is named "NewMnu" plus its caption without spaces: "Pay Run" becomes
    // NewMnuPayRun.
    QAction *payRun = w.findChild<QAction *>(QStringLiteral("NewMnuPayRun"));
    // Stops here on a missing action, since the steps below would otherwise choose a null one.
    ASSERT_NE(payRun, nullptr);
    EXPECT_EQ(settings->actions().indexOf(payRun), 2);
    EXPECT_EQ(w.MenuByName(QStringLiteral("mnuView"))->actions().indexOf(w.findChild<QAction *>(QStringLiteral("NewMnuEarly"))), 0);
    // Into the hidden New Screens menu, which stays hidden for "mnuNewScreens".
    QMenu *newScreens = w.MenuByName(QStringLiteral("mnuNewScreens"));
    EXPECT_TRUE(newScreens->actions().contains(w.findChild<QAction *>(QStringLiteral("NewMnuQuiet"))));
    EXPECT_FALSE(newScreens->menuAction()->isVisible());

    // Navigation items: at the end when the position lies beyond the group, else at it.
    TNavItemList *company = group(QStringLiteral("olbbtnlstCompany"));
    // Position 99 lies beyond the group, so "Pay" is last, and "Early" can hold position 1
    // whatever the order in which the two were added.
    EXPECT_EQ(navIndex(company, QStringLiteral("Pay")), company->navigationItemCount() - 1);
    EXPECT_EQ(company->navigationItemImageIndex(navIndex(company, QStringLiteral("Pay"))), 8);
    EXPECT_EQ(navIndex(company, QStringLiteral("Early")), 1);

    // Each runs its program.
    testsupport::chooseMenuItem(w.menuBar(), payRun);
    // One entry is chosen from the menu and the other from the navigation bar, so the two names in
    // started cover both routes.
    company->clickItem(navIndex(company, QStringLiteral("Early")));
    EXPECT_EQ(started, (QStringList{"/opt/pay/run", "/opt/early"}));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_P(CustomMenus, RowsTakeOverItemsAndShowNewScreens)
{
    // With replace set, the row adds nothing: it takes over the existing item mnuNotes and, by its
    // text, the navigation item "Notes", although no list is named.
    addRow(machineTable(), entry(QStringLiteral("mnuNotes"), QStringLiteral("Notes"), true, 0, QStringLiteral("/opt/notes"), {}, {},
                            QStringLiteral("Notes")));
    // Only the capital "M" differs from the name in the previous test, and it decides that the New
    // Screens menu becomes visible.
    addRow(machineTable(), entry(QStringLiteral("MnuNewScreens"), QStringLiteral("Shown"), false, 0, QStringLiteral("/opt/shown")));
    switchOn(false, true);
    TfrmMainForm &w = shown();
    EXPECT_TRUE(w.MenuByName(QStringLiteral("mnuNewScreens"))->menuAction()->isVisible());

    // The Notes menu item and navigation item run the row's program, not the Notes screen.
    testsupport::chooseMenuItem(w.menuBar(), w.MenuItemByName(QStringLiteral("mnuNotes")));
    TNavItemList *tracking = group(QStringLiteral("olbbtnlstTracking"));
    tracking->clickItem(navIndex(tracking, QStringLiteral("Notes")));
    // The same program twice: once for the menu item and once for the navigation item.
    EXPECT_EQ(started, (QStringList{"/opt/notes", "/opt/notes"}));
    EXPECT_TRUE(dialogs->boxes().isEmpty()); // no "not available" box
}

TEST_P(CustomMenus, TheMenuBarRefusesAPositionAndTheOtherRowsAreBuilt)
{
    // The row with the impossible index is inserted ahead of the good one, to show that its
    // refusal does not end the build.
    addRow(machineTable(), entry(QString(), QStringLiteral("Far"), false, 99, QStringLiteral("/opt/far")));
    addRow(machineTable(), entry(QString(), QStringLiteral("Bar Item"), false, 1, QStringLiteral("/opt/bar")));
    switchOn(false, true);
    TfrmMainForm &w = shown();
    // Exactly one box: the refused row reports itself and the good row stays silent. The assertion
    // also guards the calls of first() below.
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("Menu index out of range"));
    EXPECT_EQ(dialogs->boxes().first().icon, DialogService::NoIcon);
    EXPECT_EQ(w.menuBar()->actions().indexOf(w.findChild<QAction *>(QStringLiteral("NewMnuBarItem"))), 1);
    // Passes whether the action was never created or was created but not inserted: a null result
    // of findChild is not among the actions of the bar either.
    EXPECT_FALSE(w.menuBar()->actions().contains(w.findChild<QAction *>(QStringLiteral("NewMnuFar"))));
}

TEST_P(CustomMenus, SiteEntriesKeepTheirMenuAndNavigationItemsAfterTheFirstShow)
{
    addRow(siteTable(), entry(QStringLiteral("mnuView"), QStringLiteral("S&ite Tool"), false, 0, QStringLiteral("/opt/site"), {},
                         QStringLiteral("olbbtnlstEmployee"), QStringLiteral("Site Tool"), 0, 6, 0));
    // Same menu and index as the site's row, so only the switches can explain why this one is
    // absent.
    addRow(machineTable(), entry(QStringLiteral("mnuView"), QStringLiteral("Machine Tool"), false, 0, QStringLiteral("/opt/machine")));
    switchOn(true, false);
    TfrmMainForm &w = shown();
    // Only the site's table is switched on.
    EXPECT_EQ(w.findChild<QAction *>(QStringLiteral("NewMnuMachineTool")), nullptr);
    QMenu *tools = w.MenuByName(QStringLiteral("mnuView"));
    // Taken by its position, 0 in the row, because this action has no object name to search for.
    QAction *siteTool = tools->actions().first();
    EXPECT_EQ(siteTool->text(), QStringLiteral("S&ite Tool"));
    EXPECT_TRUE(siteTool->objectName().isEmpty()); // "NewMnuS&iteTool" is no name
    TNavItemList *personnel = group(QStringLiteral("olbbtnlstEmployee"));
    EXPECT_EQ(navIndex(personnel, QStringLiteral("Site Tool")), 0);
    // The site's menu command finds its row also when the caption carries an accelerator.
    testsupport::chooseMenuItem(w.menuBar(), siteTool);
    personnel->clickItem(0);
    EXPECT_EQ(started, (QStringList{"/opt/site", "/opt/site"}));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_P(CustomMenus, APlugInLibraryOpensItsWindowAndIsUnloadedBeforeTheNextEntry)
{
    // Names a program as well as a library, so that an empty started list proves the library took
    // precedence.
    addRow(machineTable(), entry(QStringLiteral("mnuView"), QStringLiteral("Plug"), false, 0, QStringLiteral("/opt/not/this"),
                            QStringLiteral(KESTRUM_TEST_CHILD_LIBRARY), QStringLiteral("olbbtnlstEmployee"), QStringLiteral("Plug"),
                            0, 6, 0));
    addRow(siteTable(), entry(QStringLiteral("mnuView"), QStringLiteral("Program"), false, 0, QStringLiteral("/opt/program")));
    switchOn(true, true);
    int detailsOpened = 0;
    TfrmMainForm::RegisterScreen(590, QStringLiteral("frmEmpDts"), [&detailsOpened] {
        ++detailsOpened;
        auto *screen = new QLabel(QStringLiteral("Employee Details"));
        screen->setObjectName(QStringLiteral("frmEmpDts"));
        return screen;
    });
    TfrmMainForm &w = shown();
    TNavItemList *personnel = group(QStringLiteral("olbbtnlstEmployee"));
    personnel->clickItem(navIndex(personnel, QStringLiteral("Plug")));
    // Employee Details first, then the library's window beside it; only the library ran.
    EXPECT_EQ(detailsOpened, 1);
    EXPECT_TRUE(childWindows().contains(QStringLiteral("frmEmpDts")));
    EXPECT_TRUE(childWindows().contains(QStringLiteral("frmTestChild")));
    EXPECT_TRUE(w.ChildLibrary().IsLoaded());
    EXPECT_TRUE(started.isEmpty());
    // The order matters: the library receives the application and all its settings before
    // ShowChild. "E0042" and "Sales" are the staff number and group from SetUp.
    EXPECT_EQ(calls(), (QStringList{"SetDLLApplication 1 1", "Set_Inifile Reraru.Ini", "Set_Product Kestrum", "Set_Employee E0042",
                                    "Set_Version 8.5.0.6", "Set_Group Sales", "ShowChild 1"}));

    // The next entry unloads the library, which closes its window, before its own action.
    testsupport::chooseMenuItem(w.menuBar(), w.findChild<QAction *>(QStringLiteral("NewMnuProgram")));
    EXPECT_FALSE(w.ChildLibrary().IsLoaded());
    // The log still holds the calls of the first load, so only its last line is compared.
    EXPECT_EQ(calls().last(), QStringLiteral("ResetDLLApplication"));
    EXPECT_FALSE(childWindows().contains(QStringLiteral("frmTestChild")));
    EXPECT_EQ(started, QStringList{QStringLiteral("/opt/program")});

    // Destroying the window unloads a library still loaded.
    testsupport::chooseMenuItem(w.menuBar(), w.findChild<QAction *>(QStringLiteral("NewMnuPlug")));
    EXPECT_TRUE(w.ChildLibrary().IsLoaded());
    // With the old log gone, calls() returns only what the library writes from here on, so the
    // whole list can be compared.
    QFile::remove(log);
    // The reference w is dead after this line; the reset in TearDown then finds nothing left to
    // destroy.
    form.reset();
    EXPECT_EQ(calls(), QStringList{QStringLiteral("ResetDLLApplication")});
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_P(CustomMenus, AMissingLibraryShowsItsErrorAndRunsNothingElse)
{
    // The program is filled in as well, to show that a library that fails to load does not fall
    // back to it.
    addRow(machineTable(), entry(QStringLiteral("mnuView"), QStringLiteral("Gone"), false, 0, QStringLiteral("/opt/not/this"),
                            QStringLiteral("/no/such/libgone.so")));
    switchOn(false, true);
    TfrmMainForm &w = shown();
    testsupport::chooseMenuItem(w.menuBar(), w.findChild<QAction *>(QStringLiteral("NewMnuGone")));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().caption, QStringLiteral("Kestrum"));
    EXPECT_EQ(dialogs->boxes().first().icon, DialogService::Information);
    // Only the fixed beginning is compared, because the reason after the colon can differ between
    // systems; on failure the whole text is printed.
    EXPECT_TRUE(dialogs->boxes().first().text.startsWith(QStringLiteral("The library /no/such/libgone.so could not be loaded: ")))
        << dialogs->boxes().first().text.toStdString();
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(w.ChildLibrary().IsLoaded());
}

// Runs every test of the suite once for each database kind in the vector, with KindName supplying
// the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Drivers, CustomMenus, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
