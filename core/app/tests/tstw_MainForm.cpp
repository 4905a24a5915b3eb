#include "Clock.h"
#include "UnityId.h"
#include "forms/fMainForm.h"

#include "Common.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "forms/NavImages.h"
#include "ScriptedDialogService.h"
#include "Schema.h"
#include "SecurityRights.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UserInput.h"
#include "ToolBarManagement.h"
#include <QDialogButtonBox>
#include "ModalWindows.h"
#include "d_GblHR.h"
#include "uFirstStart.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"
#include "forms/zqSetStatesUi.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QDialog>
#include <QGuiApplication>
#include <QMap>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// A STANDARD site of its own, as the first start leaves it, with the user "tester".
class MainForm : public testsupport::SiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override { return {.systemDatabases = true}; }

    void SetUp() override
    {
        SiteTest::SetUp();
        SaveCurrentUserName(QStringLiteral("tester"));
        LanguageCode = QStringLiteral("EN");
        TfrmMainForm::ClearRegistrations();
        TfrmMainForm::AddedGroupCount = 0;
        MainFormState = 0; // the program-wide state a company screen of an earlier test stored
        CurrentLogin = 0;
        dm = std::make_unique<TdmGlobal>();
    }
    void TearDown() override
    {
        form.reset();
        TfrmMainForm::ClearRegistrations();
        dm.reset();
        MainFormState = 0;
        CurrentLogin = 0;
        SiteTest::TearDown();
    }

    static IniFile reraru() { return testsupport::TestSite::reraru(); }
    Database &globalProd() { return *dm->qryBars.database(); }
    Database &central() { return *SystemDatabase(QStringLiteral("CentralGlobal")); }

    // Bank Details (a stand-in screen) opened from its menu item by a user of that log-in
    // identifier, while the user's application lock row carries the identifier 41.
    void bankDetailsBesideAnApplicationLock(int login)
    {
        TfrmMainForm::RegisterScreen(560, QStringLiteral("frmEmpBnk"), [] {
            auto *w = new QWidget;
            w->setObjectName(QStringLiteral("frmEmpBnk"));
            return w;
        });
        shown();
        SetMainFormState(1);
        CurrentLogin = login;
        central().execute(QStringLiteral("insert into TLock (ALockID, ALockRecord, ALockUser) values ('41', 'App_Kestrum', :u)"),
                          {{QStringLiteral("u"), CurrentUserName()}});
        choose(QStringLiteral("mnuBankDetails"));
        QApplication::processEvents();
        EXPECT_EQ(dialogs->boxes().size(), 0);
        EXPECT_EQ(form->MDIArea()->subWindowList().size(), 1);
    }

    TfrmMainForm &shown()
    {
        form = std::make_unique<TfrmMainForm>();
        form->show();
        return *form;
    }

    QAction *item(const QString &name) const { return form->MenuItemByName(name); }
    // Chooses the item from the menu bar with the mouse, as the user does.
    void choose(const QString &name) const { testsupport::chooseMenuItem(form->menuBar(), item(name)); }
    QToolButton *tool(const QString &name) const { return form->findChild<QToolButton *>(name); }
    TMerovelNav *nav() const { return form->NavigationBar(); }
    QMenu *menuOf(const QString &itemName) const
    {
        for (QObject *object : item(itemName)->associatedObjects()) {
            if (auto *menu = qobject_cast<QMenu *>(object))
                return menu;
        }
        return nullptr;
    }
    QStringList texts(int group) const
    {
        QStringList result;
        TNavItemList *list = nav()->groupList(group);
        for (int i = 0; i < list->navigationItemCount(); ++i)
            result << list->navigationItemText(i);
        return result;
    }

    // The texts of the user's visible rows of a bar, in their order.
    QStringList visibleButtonTexts(int bar)
    {
        QStringList result;
        const ResultSet rows = globalProd().select(QStringLiteral("select AText from TButtons where AUser = 'TESTER' and IBarNo = :b "
                                                                 "and upper(LVisible) = 'TRUE' order by IPosition"),
                                                  {{QStringLiteral("b"), bar}});
        for (const QVariantList &row : rows.rows)
            result << row.value(0).toString().trimmed();
        return result;
    }

    // A user's bar and button rows of shapes the bar manager never writes (a button of a group
    // that does not exist, a user-defined screen's tag, a user without the template's rows):
    // the cases of how the main window reads whatever the shared tables hold.
    void addBar(const QString &user, int bar, const QString &list)
    {
        globalProd().execute(QStringLiteral("insert into TBars (AUser, IBarNo, AList) values (:u, :b, :l)"),
                             {{QStringLiteral("u"), user}, {QStringLiteral("b"), bar}, {QStringLiteral("l"), list}});
    }
    void addButton(const QString &user, int bar, const QString &text, int position, int image, int tag, bool visible = true)
    {
        globalProd().execute(QStringLiteral("insert into TButtons (AUser, IBarNo, AText, IPosition, IImageIndex, ITag, LVisible) "
                                            "values (:u, :b, :t, :p, :i, :tag, :v)"),
                             {{QStringLiteral("u"), user},
                              {QStringLiteral("b"), bar},
                              {QStringLiteral("t"), text},
                              {QStringLiteral("p"), position},
                              {QStringLiteral("i"), image},
                              {QStringLiteral("tag"), tag},
                              {QStringLiteral("v"), visible ? QStringLiteral("TRUE") : QStringLiteral("FALSE")}});
    }

    std::unique_ptr<TdmGlobal> dm;
    std::unique_ptr<TfrmMainForm> form;
};

// A machine set to Irish on a new site, where no item or message has an Irish text yet: every
// item keeps its English text rather than show an icon without a name.
TEST_F(MainForm, ItemsWithoutATranslationKeepTheirEnglishTexts)
{
    LanguageCode = QStringLiteral("GA");
    shown();
    LanguageCode = QStringLiteral("EN");
    for (int g = 0; g < 5; ++g)
        EXPECT_EQ(texts(g), visibleButtonTexts(g + 1)) << g;
}

TEST_F(MainForm, BuildsOnANewSiteWithTheDefaultBars)
{
    TfrmMainForm &w = shown();
    EXPECT_EQ(w.objectName(), QStringLiteral("frmMainForm"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Kestrum"));
    EXPECT_EQ(w.menuBar()->objectName(), QStringLiteral("mnuKestrum"));
    EXPECT_EQ(w.statusBar()->objectName(), QStringLiteral("stbKestrum"));
    ASSERT_NE(w.findChild<QObject *>(QStringLiteral("zqSetStates")), nullptr);
    for (const char *panel : {"pnlDatabase", "pnlGroup", "pnlMainCount", "pnlSubCount", "pnlDateTime"})
        EXPECT_NE(w.statusBar()->findChild<QLabel *>(QLatin1String(panel)), nullptr) << panel;
    EXPECT_FALSE(w.PanelText(QStringLiteral("pnlDateTime")).isEmpty());

    // The user got the template rows and the bar shows them.
    EXPECT_EQ(globalProd().scalar(QStringLiteral("select count(*) from TBars where AUser = 'TESTER'")).toInt(), 6);
    EXPECT_EQ(texts(0).first(), QStringLiteral("Bank Details"));
    EXPECT_EQ(texts(0).size(), 11);
    EXPECT_EQ(texts(1).size(), 17); // with the quick absence entry and the holiday allowances
    EXPECT_EQ(texts(4).size(), 15); // "Work Templates" is hidden
    EXPECT_FALSE(texts(4).contains(QStringLiteral("Work Templates")));
    // Each item reads as its row holds it ("Employee Details", also where a message has the words).
    for (int g = 0; g < 5; ++g)
        EXPECT_EQ(texts(g), visibleButtonTexts(g + 1)) << g;
    EXPECT_TRUE(texts(0).contains(QStringLiteral("Employee Details")));
    for (int g = 0; g < 5; ++g)
        EXPECT_TRUE(nav()->isGroupVisible(g)) << g;
    EXPECT_FALSE(nav()->isGroupVisible(5)); // no user-defined screens
    EXPECT_EQ(nav()->openGroupIndex(), 0);
    EXPECT_EQ(dialogs->boxes().size(), 0);
    // Every navigation icon has its greyed copy.
    const TImageList *large = w.LargeImageList();
    for (int i = 0; i < 2 * 57; ++i)
        EXPECT_FALSE(large->image(i).isNull()) << i;
}

TEST_F(MainForm, MenuItemsHaveTheirDesign)
{
    shown();
    const struct
    {
        const char *name;
        const char *caption;
        int tag;
        bool visible;
        const char *shortcut;
    } cases[] = {
        {"mnuNewDatabase", "&New Database...", 10, true, "Ctrl+N"},
        {"mnuCloseDatabase", "&Close Database", 30, false, ""},
        {"mnuEmployeeDetails", "Employee &Details...", 590, true, "Ctrl+E"},
        {"mnuDisciplinary", "Disciplinary && &Grievance...", 700, true, ""},
        // Hidden by design, shown because the new site's bar carries its command.
        {"mnuHABatch", "H + A Batch Entry...", 711, true, ""},
        {"Preferences1", "User &Preferences...", 240, true, "Ctrl+F10"},
        {"mnuDisplayReportGraph", "&Display Report\\Graph...", 450, true, "Ctrl+R"},
        {"mnuDravolt", "&Dravolt", 70100, false, ""},
        {"mnuHayJobEval", "Hay Job Evaluations", 8100, false, ""},
        {"mnuAbsrep", "&Absence Reporter", 452, false, ""}, // no absences program beside the tests
        {"mnuToolBarManagement", "&ToolBar Management ...", 245, true, ""},
        {"mnuLink", "Link Table", 0, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QAction *action = item(QLatin1String(c.name));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(ControlTag(action), c.tag);
        EXPECT_EQ(action->isVisible(), c.visible);
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(c.shortcut)));
    }
    // The Staff menu gained the Custom submenu, hidden while it is empty.
    ASSERT_NE(form->MenuByName(QStringLiteral("NewMnuCustom111")), nullptr);
    EXPECT_FALSE(item(QStringLiteral("NewMnuCustom111"))->isVisible());
    EXPECT_TRUE(item(QStringLiteral("mnuPersonnel"))->isVisible());
}

TEST_F(MainForm, ToolButtonsHaveTheirHintsTagsAndImages)
{
    TfrmMainForm &w = shown();
    const struct
    {
        const char *name;
        const char *hint;
        int tag;
        int image;
    } cases[] = {{"tbnNewDB", "Create New Database", 10, 3}, {"tbnUndo", "Undo", 0, 48},     {"tbnArchive", "Archive ", 210, 22},
                 {"tbnOrgChart", "Organisation Charts", 455, 30}, {"ToolButton4", "Help", 480, 31}, {"ToolButton5", "Exit", 0, 23}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QToolButton *button = tool(QLatin1String(c.name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), QLatin1String(c.hint));
        EXPECT_EQ(ControlTag(button), c.tag);
        EXPECT_EQ(button->property("ImageIndex").toInt(), c.image);
        EXPECT_FALSE(button->icon().isNull());
    }
    EXPECT_NE(w.findChild<QToolBar *>(QStringLiteral("tbrGphReps")), nullptr);
}

TEST_F(MainForm, RightsStatesEnableMenusButtonsAndItems)
{
    TfrmMainForm &w = shown();
    Database &c = central();
    // A catalogue of the test's own state codes: the rights mechanism under test.
    c.execute(QStringLiteral("delete from TSecFns"));
    const QList<QPair<int, int>> functions = {{10, 15}, {20, 15}, {30, 1 | 4 | 8}, {560, 1}, {590, 1 | 4}, {550, 15}, {280, 1 | 8}};
    for (const auto &[id, code] : functions) {
        c.execute(QStringLiteral("insert into TSecFns (ASYSTEM, ASECTION, ADESC, IID, ISTATECODE) values ('Kestrum', 'S', 'D', :id, :code)"),
                  {{QStringLiteral("id"), id}, {QStringLiteral("code"), code}});
    }
    testsupport::denyFunction(c, QStringLiteral("CLERK"), 280);
    TzqSetStates &rights = *w.Rights();
    rights.SetUserCode(QStringLiteral("CLERK"));
    rights.LoadStates(c);

    TNavItemList *personnel = nav()->groupList(0);
    auto itemImage = [personnel](int tag) {
        for (int i = 0; i < personnel->navigationItemCount(); ++i) {
            if (personnel->navigationItemTag(i) == tag)
                return personnel->navigationItemImageIndex(i);
        }
        return -1;
    };
    const struct
    {
        int state;
        bool newDb, closeDb, bank, details, group, purge;
    } cases[] = {
        {1, true, true, true, true, false, false},
        {2, true, false, false, false, false, false},
        {4, true, true, false, true, false, false},
        {8, true, true, false, false, false, false},
    };
    for (const auto &s : cases) {
        SCOPED_TRACE(s.state);
        ASSERT_TRUE(SetMainFormState(s.state));
        EXPECT_EQ(item(QStringLiteral("mnuNewDatabase"))->isEnabled(), s.newDb);
        EXPECT_EQ(tool(QStringLiteral("tbnNewDB"))->isEnabled(), s.newDb);
        EXPECT_EQ(tool(QStringLiteral("tbnCloseDB"))->isEnabled(), s.closeDb);
        EXPECT_EQ(item(QStringLiteral("mnuBankDetails"))->isEnabled(), s.bank);
        EXPECT_EQ(itemImage(560) % 2 == 0, s.bank);
        EXPECT_EQ(item(QStringLiteral("mnuEmployeeDetails"))->isEnabled(), s.details);
        EXPECT_EQ(itemImage(590) % 2 == 0, s.details);
        EXPECT_EQ(tool(QStringLiteral("tbnGroup"))->isEnabled(), s.group); // denied to the user
        EXPECT_EQ(item(QStringLiteral("mnuPurge"))->isEnabled(), s.purge); // no catalogue row
        EXPECT_TRUE(tool(QStringLiteral("tbnCut"))->isEnabled());          // Tag 0: never touched
        EXPECT_TRUE(nav()->groupButton(0)->isEnabled());
    }
}

TEST_F(MainForm, UsersRowsDecideGroupsItemsAndMenus)
{
    for (int bar = 1; bar <= 6; ++bar)
        addBar(QStringLiteral("TESTER"), bar, QStringList{"olbbtnlstEmployee", "olbbtnlstHistory", "olbbtnlstTracking",
                                                          "olbbtnlstRecruitment", "olbbtnlstCompany", "olbbtnlstCustom"}
                                                  .at(bar - 1));
    addBar(QStringLiteral("TESTER"), 7, QStringLiteral("olbbtnlstPay Roll"));
    addButton(QStringLiteral("TESTER"), 1, QStringLiteral("Bank Details"), 0, 0, 560);
    addButton(QStringLiteral("TESTER"), 1, QStringLiteral("Skills"), 1, 18, 650, false);
    addButton(QStringLiteral("TESTER"), 2, QStringLiteral("Notes"), 0, 62, 850, false);
    addButton(QStringLiteral("TESTER"), 7, QStringLiteral("Payslips"), 0, 4, 9999);
    addButton(QStringLiteral("TESTER"), 7, QStringLiteral("Career"), 1, 54, 810);
    addButton(QStringLiteral("TESTER"), 12, QStringLiteral("Lost Images"), 0, 12, 620);
    globalIni().writeBool(QStringLiteral("tester"), QStringLiteral("Hidemenu"), true);

    shown();
    EXPECT_EQ(dialogs->boxes().size(), 0); // the row of the missing group is skipped quietly
    EXPECT_EQ(texts(0), QStringList{QStringLiteral("Bank Details")});
    ASSERT_EQ(nav()->groupCount(), 7);
    EXPECT_EQ(TfrmMainForm::AddedGroupCount, 1);
    EXPECT_EQ(nav()->groupButton(6)->text(), QStringLiteral("Pay Roll"));
    EXPECT_EQ(nav()->groupList(6)->objectName(), QStringLiteral("olbbtnlstPay Roll"));
    EXPECT_EQ(texts(6), (QStringList{QStringLiteral("Payslips"), QStringLiteral("Career")}));
    for (int g = 1; g <= 5; ++g)
        EXPECT_FALSE(nav()->isGroupVisible(g)) << g;
    EXPECT_TRUE(nav()->isGroupVisible(6));

    // Menus mirror the rows: hidden with Hidemenu, moved to the added group's menu, or out
    // of every menu when the group does not exist.
    EXPECT_FALSE(item(QStringLiteral("mnuSkills"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("mnuNotes"))->isVisible());
    ASSERT_NE(menuOf(QStringLiteral("mnuCareerHistory")), nullptr);
    EXPECT_EQ(menuOf(QStringLiteral("mnuCareerHistory"))->objectName(), QStringLiteral("NewMnuolbbtnlstPayRoll111"));
    EXPECT_EQ(menuOf(QStringLiteral("mnuImages")), nullptr);
    EXPECT_EQ(menuOf(QStringLiteral("mnuBankDetails"))->objectName(), QStringLiteral("mnuPersonnel"));
    EXPECT_TRUE(item(QStringLiteral("NewMnuolbbtnlstPayRoll111"))->isVisible());
    EXPECT_TRUE(item(QStringLiteral("mnuPersonnel"))->isVisible());

    // An unknown tag runs the user-defined screen command, which opens nothing here.
    nav()->groupList(6)->clickItem(0);
    EXPECT_EQ(dialogs->boxes().size(), 0);
    EXPECT_TRUE(form->MDIArea()->subWindowList().isEmpty());
}

// The time-and-attendance commands lie hidden on the Company bar of a new site; a user who
// shows them gets them on the bar and in the Company menu, each running its command or screen.
TEST_F(MainForm, TimeAndAttendanceCommandsReachTheUserThroughTheBar)
{
    QStringList ran;
    TfrmMainForm::RegisterCommand(QStringLiteral("MnuEmpWeek"), [&ran](TfrmMainForm &) { ran << QStringLiteral("week"); });
    TfrmMainForm::RegisterCommand(QStringLiteral("cmdExport"), [&ran](TfrmMainForm &) { ran << QStringLiteral("export"); });
    TfrmMainForm::RegisterScreen(7045, QStringLiteral("frmPayCodes"), [] {
        auto *screen = new QWidget;
        screen->setObjectName(QStringLiteral("frmPayCodes"));
        return screen;
    }, TfrmMainForm::ScreenKind::Company);
    shown();
    const QStringList hidden{QStringLiteral("Employee Week"), QStringLiteral("Pay Codes"), QStringLiteral("Cost Codes"),
                             QStringLiteral("Cost Centres"), QStringLiteral("Payroll Export")};
    for (const QString &text : hidden)
        EXPECT_FALSE(texts(4).contains(text)) << text.toStdString();
    globalProd().execute(QStringLiteral("update TButtons set LVisible = 'TRUE' where AUser = 'TESTER' and ITag in (7000, 7045, 7050)"));
    form->BuildNavigationBars();
    SetMainFormState(1);
    const QStringList company = texts(4);
    EXPECT_EQ(company.mid(company.size() - 3),
              (QStringList{QStringLiteral("Employee Week"), QStringLiteral("Pay Codes"), QStringLiteral("Payroll Export")}));
    EXPECT_EQ(menuOf(QStringLiteral("cmdExport"))->objectName(), QStringLiteral("mnuCompany"));
    EXPECT_TRUE(item(QStringLiteral("cmdExport"))->isVisible());
    EXPECT_EQ(menuOf(QStringLiteral("mnuCostCodes"))->objectName(), QStringLiteral("mnusubComp")) << "still hidden";
    for (int i = company.size() - 3; i < company.size(); ++i)
        nav()->groupList(4)->clickItem(i);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("week"), QStringLiteral("export")}));
    ASSERT_EQ(form->MDIArea()->subWindowList().size(), 1);
    EXPECT_EQ(form->MDIArea()->subWindowList().first()->widget()->objectName(), QStringLiteral("frmPayCodes"));
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
}

// "Work Templates" runs the week templates' screen under a Tag of its own that no menu item
// carries: the first show's catalogue check gives it a rights row, so that a user who shows it
// on the bar can use it.
// The commands that had no Tag ("Assign Employee Templates", "Supervisor Sheet", "Clock
// Access") or shared one ("Print Pay Sheets" with "Lates and Absences") have Tags of their own,
// rows in the rights catalogue and hidden buttons on a new site's Company bar: shown there,
// each runs its own command.
TEST_F(MainForm, EveryTimeAndAttendanceCommandCanGoOnABar)
{
    const struct
    {
        const char *item;
        int tag;
        const char *button;
    } commands[] = {{"mnuEmpTemp", 7001, "Employee Templates"},
                    {"mnuSupSheet", 7021, "Supervisor Sheet"},
                    {"mnuClockAccess", 7022, "Clock Access"},
                    {"mnuPaySheets", 7034, "Pay Sheets"}};
    QStringList ran, expected, buttons;
    for (const auto &c : commands) {
        const QString name = QLatin1String(c.item);
        TfrmMainForm::RegisterCommand(name, [&ran, name](TfrmMainForm &) { ran << name; });
        expected << name;
        buttons << QLatin1String(c.button);
    }
    TfrmMainForm::RegisterCommand(QStringLiteral("mnulateAbs"), [&ran](TfrmMainForm &) { ran << QStringLiteral("mnulateAbs"); });
    shown();
    for (const auto &c : commands) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(ControlTag(item(QLatin1String(c.item))), c.tag);
        EXPECT_EQ(central().scalar(QStringLiteral("select count(*) from TSecFns where IID = :id"), {{QStringLiteral("id"), c.tag}}).toInt(), 1);
        EXPECT_FALSE(texts(4).contains(QLatin1String(c.button))) << "hidden until shown";
    }
    EXPECT_EQ(ControlTag(item(QStringLiteral("mnulateAbs"))), 7033);
    globalProd().execute(QStringLiteral("update TButtons set LVisible = 'TRUE' where AUser = 'TESTER' and ITag in (7001, 7021, 7022, 7034)"));
    form->BuildNavigationBars();
    form->Rights()->LoadStates();
    ASSERT_TRUE(SetMainFormState(1));
    const QStringList company = texts(4);
    ASSERT_GE(company.size(), 4);
    EXPECT_EQ(company.mid(company.size() - 4), buttons);
    for (int i = int(company.size()) - 4; i < company.size(); ++i)
        nav()->groupList(4)->clickItem(i);
    EXPECT_EQ(ran, expected);
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
}

TEST_F(MainForm, ABarItemWithoutAMenuItemGetsARightsRowAndIsUsable)
{
    shown();
    EXPECT_EQ(central().scalar(QStringLiteral("select count(*) from TSecFns where IID = 379")).toInt(), 1);
    EXPECT_EQ(central().scalar(QStringLiteral("select ADESC from TSecFns where IID = 379")).toString(), QStringLiteral("Work Templates"));
    globalProd().execute(QStringLiteral("update TButtons set LVisible = 'TRUE' where AUser = 'TESTER' and ITag = 379"));
    form->BuildNavigationBars();
    form->Rights()->LoadStates();
    ASSERT_TRUE(SetMainFormState(1));
    TNavItemList *company = nav()->groupList(4);
    int image = -1;
    for (int i = 0; i < company->navigationItemCount(); ++i)
        if (company->navigationItemTag(i) == 379)
            image = company->navigationItemImageIndex(i);
    EXPECT_EQ(image, 112) << "usable, not greyed";
}

TEST_F(MainForm, ScreensNotYetInTheProgramSaySo)
{
    shown();
    SetMainFormState(1);
    nav()->groupList(0)->clickItem(0);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().caption, QStringLiteral("Kestrum"));
    EXPECT_EQ(dialogs->boxes().first().icon, DialogService::Information);
    EXPECT_TRUE(dialogs->boxes().first().text.contains(QStringLiteral("Bank Details")));
    choose(QStringLiteral("mnuTransferEmployees"));
    ASSERT_EQ(dialogs->boxes().size(), 2);
    EXPECT_TRUE(dialogs->boxes().last().text.contains(QStringLiteral("Transfer Employees")));
}

TEST_F(MainForm, RegisteredScreensOpenOnceBesideEmployeeDetails)
{
    int created = 0;
    auto screen = [&created](const QString &name) {
        return [&created, name]() -> QWidget * {
            ++created;
            auto *w = new QWidget;
            w->setObjectName(name);
            return w;
        };
    };
    TfrmMainForm::RegisterScreen(590, QStringLiteral("frmEmpDts"), screen(QStringLiteral("frmEmpDts")));
    TfrmMainForm::RegisterScreen(560, QStringLiteral("frmEmpBnk"), screen(QStringLiteral("frmEmpBnk")));
    TfrmMainForm::RegisterScreen(620, QStringLiteral("frmEmpImg"), screen(QStringLiteral("frmEmpImg")));
    shown();
    SetMainFormState(1);
    auto open = [this] {
        QStringList names;
        for (QMdiSubWindow *child : form->MDIArea()->subWindowList())
            names << child->widget()->objectName();
        names.sort();
        return names;
    };
    choose(QStringLiteral("mnuEmployeeDetails"));
    choose(QStringLiteral("mnuBankDetails"));
    choose(QStringLiteral("mnuBankDetails"));
    QApplication::processEvents();
    EXPECT_EQ(open(), (QStringList{QStringLiteral("frmEmpBnk"), QStringLiteral("frmEmpDts")}));
    EXPECT_EQ(created, 2);
    choose(QStringLiteral("mnuImages"));
    QApplication::processEvents();
    EXPECT_EQ(open(), (QStringList{QStringLiteral("frmEmpDts"), QStringLiteral("frmEmpImg")}));
    EXPECT_EQ(dialogs->boxes().size(), 0);

    // A denied item does nothing.
    SetMainFormState(2);
    nav()->groupList(0)->clickItem(0);
    QApplication::processEvents();
    EXPECT_EQ(open(), (QStringList{QStringLiteral("frmEmpDts"), QStringLiteral("frmEmpImg")}));

    form->CloseAllChildren();
    EXPECT_TRUE(form->MDIArea()->subWindowList().isEmpty());
}

TEST_F(MainForm, SettingsShapeTheFirstShow)
{
    reraru().writeString(QStringLiteral("General"), QStringLiteral("Sort"), QStringLiteral("Surname"));
    globalIni().writeBool(QStringLiteral("Headcount"), QStringLiteral("On"), true);
    globalIni().writeBool(QStringLiteral("Changes"), QStringLiteral("On"), true);
    globalProd().execute(QStringLiteral("insert into tcomSet (aformname, AcomName) values ('FRMMAINFORM', 'mnuPostname')"));
    globalProd().execute(QStringLiteral("insert into tcomSet (aformname, AcomName) values ('frmMainForm', 'mnuNoSuchThing')"));
    globalProd().execute(QStringLiteral("insert into tcomSet (aformname, AcomName) values ('frmOther', 'mnuLateSet')"));
    shown();
    EXPECT_EQ(form->CurrentSortItem(), QStringLiteral("mnuSurname"));
    EXPECT_TRUE(item(QStringLiteral("mnuSurname"))->isChecked());
    EXPECT_EQ(item(QStringLiteral("mnuTurnover"))->text(), QStringLiteral("Headcount Report"));
    EXPECT_TRUE(item(QStringLiteral("mnuChanges"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("mnuPostname"))->isVisible());
    EXPECT_TRUE(item(QStringLiteral("mnuLateSet"))->isVisible());
    // The removed item stays out of reach whatever state the rights then set.
    for (const int state : {1, 2, 1}) {
        SetMainFormState(state);
        EXPECT_FALSE(item(QStringLiteral("mnuPostname"))->isVisible()) << state;
        EXPECT_FALSE(item(QStringLiteral("mnuPostname"))->isEnabled()) << state;
    }
    EXPECT_EQ(dialogs->boxes().size(), 0);
}

// The administrators' items are there, usable before the first employee, for an administrator
// only: "Logged In/Out Users" among them, which the design hides.
TEST_F(MainForm, AnAdministratorReachesTheAdministratorsItems)
{
    for (const bool administrator : {true, false}) {
        SCOPED_TRACE(administrator ? "administrator" : "user");
        central().execute(QStringLiteral("delete from USERS"));
        // The account that sets the site up is its administrator; one that joins later is not.
        if (!administrator)
            AddAdministrator(central(), QStringLiteral("boss"));
        AddAdministrator(central(), QStringLiteral("tester"));
        shown();
        // A new site: the employee database holds nobody yet.
        form->Rights()->LoadStates();
        ASSERT_TRUE(SetMainFormState(StateEmptyDatabase));
        for (const char *name : {"mnuLogin", "mnuLink", "mnuUSR"}) {
            EXPECT_EQ(item(QLatin1String(name))->isVisible(), administrator) << name;
            EXPECT_EQ(item(QLatin1String(name))->isEnabled(), administrator) << name;
        }
        form.reset();
    }
}

TEST_F(MainForm, SortDefaultsToTheEmployeeNumber)
{
    shown();
    EXPECT_EQ(form->CurrentSortItem(), QStringLiteral("mnuStaffNo"));
}

TEST_F(MainForm, EditButtonsWorkOnTheFocusedControl)
{
    shown();
    tool(QStringLiteral("tbnCut"))->click(); // no screen: nothing happens
    EXPECT_EQ(dialogs->boxes().size(), 0);

    auto *screen = new QWidget;
    auto *edit = new QLineEdit(screen);
    edit->setText(QStringLiteral("Murphy"));
    QMdiSubWindow *child = form->MDIArea()->addSubWindow(screen);
    child->show();
    form->MDIArea()->setActiveSubWindow(child);
    edit->setFocus();
    edit->selectAll();
    testsupport::click(tool(QStringLiteral("tbnCut")));
    EXPECT_EQ(edit->text(), QString());
    testsupport::click(tool(QStringLiteral("tbnUndo")));
    EXPECT_EQ(edit->text(), QStringLiteral("Murphy"));
    edit->selectAll();
    testsupport::click(tool(QStringLiteral("tbnCopy")));
    edit->clear();
    testsupport::click(tool(QStringLiteral("tbnPaste")));
    EXPECT_EQ(edit->text(), QStringLiteral("Murphy"));
}

TEST_F(MainForm, JobEvaluationAddsItsButtonsAndFunctionsOnce)
{
    globalIni().writeBool(QStringLiteral("Hay"), QStringLiteral("On"), true);
    shown();
    form.reset();
    shown();
    for (int id : {8100, 8101, 8102, 8103}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(globalProd().scalar(QStringLiteral("select count(*) from TButtons where AUser = 'DEFAUL' and ITag = :id and IBarNo = 9"),
                                      {{QStringLiteral("id"), id}})
                      .toInt(),
                  1);
        // Once under "KESTRUM"; the catalogue rebuild keeps its own "Kestrum" row of the menu item.
        EXPECT_EQ(central()
                      .scalar(QStringLiteral("select count(*) from TSecFns where ASYSTEM = 'KESTRUM' and IID = :id"),
                              {{QStringLiteral("id"), id}})
                      .toInt(),
                  1);
    }
    EXPECT_EQ(dialogs->boxes().size(), 0);
}

TEST_F(MainForm, AFailingBuildSaysSoAndStillMirrorsTheMenus)
{
    globalProd().execute(QStringLiteral("drop table TButtons"));
    shown();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes().first().text.startsWith(MessageHeading(826) + MessageText(826) + QLatin1Char(' ')));
    EXPECT_EQ(dialogs->boxes().first().caption, QStringLiteral("Kestrum"));
    EXPECT_EQ(nav()->groupList(0)->count(), 0);
    EXPECT_FALSE(item(QStringLiteral("NewMnuCustom111"))->isVisible());
    EXPECT_TRUE(item(QStringLiteral("mnuPersonnel"))->isVisible());
}

TEST_F(MainForm, CompanyScreensKeepTheStateAndModalOnesLeaveScreensOpen)
{
    TfrmMainForm::RegisterScreen(560, QStringLiteral("frmEmpBnk"), [] {
        auto *w = new QWidget;
        w->setObjectName(QStringLiteral("frmEmpBnk"));
        return w;
    });
    TfrmMainForm::RegisterScreen(320, QStringLiteral("frmCmpCar"), [] {
        auto *w = new QWidget;
        w->setObjectName(QStringLiteral("frmCmpCar"));
        return w;
    }, TfrmMainForm::ScreenKind::Company);
    int shownModally = 0;
    TfrmMainForm::RegisterScreen(337, QString(), [&shownModally]() -> QWidget * {
        auto *dialog = new QDialog;
        QTimer::singleShot(0, dialog, [dialog, &shownModally] {
            ++shownModally;
            dialog->accept();
        });
        return dialog;
    }, TfrmMainForm::ScreenKind::ModalCompany);
    shown();
    SetMainFormState(1);
    choose(QStringLiteral("mnuBankDetails"));
    MainFormState = 0;
    choose(QStringLiteral("mnuCompanyHolidaySettings"));
    EXPECT_EQ(shownModally, 1);
    EXPECT_EQ(MainFormState, 1);
    ASSERT_EQ(form->MDIArea()->subWindowList().size(), 1); // Bank Details stays open
    MainFormState = 0;
    choose(QStringLiteral("mnuCompanyCars"));
    QApplication::processEvents();
    EXPECT_EQ(MainFormState, 1);
    ASSERT_EQ(form->MDIArea()->subWindowList().size(), 1);
    EXPECT_EQ(form->MDIArea()->subWindowList().first()->widget()->objectName(), QStringLiteral("frmCmpCar"));
    EXPECT_EQ(dialogs->boxes().size(), 0);
}

TEST_F(MainForm, ALostApplicationLockClosesScreensAndBlocksTheUser)
{
    bankDetailsBesideAnApplicationLock(41);

    // Another run took the lock over.
    central().execute(QStringLiteral("update TLock set ALockID = '42'"));
    QTest::mouseClick(nav()->groupButton(1), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(form->MDIArea()->subWindowList().isEmpty());
    EXPECT_EQ(MainFormCurrentState(), 8);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, MessageHeading(623) + MessageText(623));
    CurrentLogin = 0;
}

// An automatic log-in holds no application lock (its log-in identifier stays 0): a row left by
// an earlier log-in of the user that did not end (the program was stopped) does not shut the
// user out of every screen.
TEST_F(MainForm, AnAutomaticLogInIsNotShutOutByALeftoverApplicationLock)
{
    bankDetailsBesideAnApplicationLock(0);
    EXPECT_EQ(MainFormCurrentState(), 1);
}

// Screens of the window's screen table, as later screens register them: by Tag alone.
class MainFormScreens : public MainForm
{
protected:
    // Registers a plain screen for the Tag with the name and counts what it creates.
    void registerScreen(int tag, const QString &name, std::function<void()> onCreate = {})
    {
        TfrmMainForm::RegisterScreen(tag, name, [this, name, onCreate]() -> QWidget * {
            ++created[name];
            if (onCreate)
                onCreate();
            auto *w = new QWidget;
            w->setObjectName(name);
            return w;
        });
    }
    QStringList openScreens() const
    {
        QStringList names;
        for (QMdiSubWindow *child : form->MDIArea()->subWindowList())
            names << child->widget()->objectName();
        names.sort();
        return names;
    }
    void loseApplicationLock()
    {
        CurrentLogin = 41;
        central().execute(QStringLiteral("insert into TLock (ALockID, ALockRecord, ALockUser) values ('42', 'App_Kestrum', :u)"),
                          {{QStringLiteral("u"), CurrentUserName()}});
    }
    void TearDown() override
    {
        CurrentLogin = 0;
        MainForm::TearDown();
    }
    QMap<QString, int> created;
};

TEST_F(MainFormScreens, EmployeeDetailsClosesTheOthersAndOpensOnlyWhenNoneIsLeft)
{
    registerScreen(590, QStringLiteral("frmEmpDts"));
    registerScreen(560, QStringLiteral("frmEmpBnk"));
    shown();
    SetMainFormState(1);
    choose(QStringLiteral("mnuBankDetails"));
    QApplication::processEvents();
    EXPECT_EQ(openScreens(), QStringList{QStringLiteral("frmEmpBnk")});
    // Bank Details closes; nothing is left, so Employee Details opens.
    choose(QStringLiteral("mnuEmployeeDetails"));
    QApplication::processEvents();
    EXPECT_EQ(openScreens(), QStringList{QStringLiteral("frmEmpDts")});
    // Open already: nothing new.
    TNavItemList *list = nullptr;
    int index = -1;
    ASSERT_TRUE(form->FindNavigationItem(590, list, index));
    list->clickItem(index);
    choose(QStringLiteral("mnuBankDetails"));
    choose(QStringLiteral("mnuEmployeeDetails"));
    QApplication::processEvents();
    EXPECT_EQ(openScreens(), QStringList{QStringLiteral("frmEmpDts")});
    EXPECT_EQ(created.value(QStringLiteral("frmEmpDts")), 1);
    EXPECT_EQ(MainFormState, 0) << "record screens keep no state";
}

TEST_F(MainFormScreens, AMenuCommandOpensItsScreenWithoutANavigationItem)
{
    // The user's bar holds Bank Details alone.
    addBar(QStringLiteral("TESTER"), 1, QStringLiteral("olbbtnlstEmployee"));
    addButton(QStringLiteral("TESTER"), 1, QStringLiteral("Bank Details"), 0, 0, 560);
    registerScreen(580, QStringLiteral("frmEmpEct"));
    shown();
    SetMainFormState(1);
    TNavItemList *list = nullptr;
    int index = -1;
    EXPECT_FALSE(form->FindNavigationItem(580, list, index));
    choose(QStringLiteral("mnuEmergencyContacts"));
    QApplication::processEvents();
    EXPECT_EQ(openScreens(), QStringList{QStringLiteral("frmEmpEct")});
    EXPECT_EQ(dialogs->boxes().size(), 0);
}

TEST_F(MainFormScreens, TheYearEndWaitsForTheEndOfTheLeaveYear)
{
    registerScreen(560, QStringLiteral("frmEmpBnk"));
    int wizards = 0;
    TfrmMainForm::RegisterScreen(330, QString(), [&wizards]() -> QWidget * {
        auto *dialog = new QDialog;
        QTimer::singleShot(0, dialog, [dialog, &wizards] {
            ++wizards;
            dialog->accept();
        });
        return dialog;
    });
    // The company's leave year (its row as the holiday settings store it).
    const auto storeLeaveYear = [this](const QDate &begin, const QDate &end) {
        Database &vezoza = dm->dbsGlobalHR;
        vezoza.execute(QStringLiteral("DELETE FROM Params"));
        vezoza.execute(QStringLiteral("INSERT INTO Params (CurrentLeaveYear, LeaveYearStartMonth, LeaveYearStartDay, LeaveYearEndDate,"
                                      " LeaveYearEndMonth, LeaveYearEndDay) VALUES (:y, :m, :d, :end, :endMonth, :endDay)"),
                       {{QStringLiteral("y"), begin.year()}, {QStringLiteral("m"), begin.month()}, {QStringLiteral("d"), begin.day()},
                        {QStringLiteral("end"), QDateTime(end, QTime(0, 0))}, {QStringLiteral("endMonth"), end.month()},
                        {QStringLiteral("endDay"), end.day()}});
    };
    // It ends tomorrow.
    const QDate today = wallclock::today();
    storeLeaveYear(today.addDays(2).addYears(-1), today.addDays(1));
    shown();
    SetMainFormState(1);
    choose(QStringLiteral("mnuBankDetails"));
    choose(QStringLiteral("mnuEndofYearLeaveMaintenance"));
    EXPECT_EQ(wizards, 0);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, MessageText(594) + QStringLiteral("\n\r") + MessageText(595));
    EXPECT_EQ(dialogs->boxes().first().caption, QStringLiteral("Kestrum"));
    EXPECT_EQ(dialogs->boxes().first().icon, DialogService::Information);

    // On the end date itself the wizard opens; the open screen stays.
    storeLeaveYear(today.addDays(1).addYears(-1), today);
    MainFormState = 0;
    TNavItemList *list = nullptr;
    int index = -1;
    ASSERT_TRUE(form->FindNavigationItem(330, list, index));
    list->clickItem(index);
    EXPECT_EQ(wizards, 1);
    EXPECT_EQ(MainFormState, 1);
    EXPECT_EQ(dialogs->boxes().size(), 1);
    QApplication::processEvents();
    EXPECT_EQ(openScreens(), QStringList{QStringLiteral("frmEmpBnk")});
}

TEST_F(MainFormScreens, TheHayMenuItemsKeepTheirCrossedTagsAndTheState)
{
    globalIni().writeBool(QStringLiteral("Hay"), QStringLiteral("On"), true);
    shown();
    form.reset(); // the second start finds the Hay functions in the catalogue
    registerScreen(8100, QStringLiteral("frmCmpHay"));
    registerScreen(8101, QStringLiteral("frmCmpJobEval"));
    registerScreen(8102, QStringLiteral("frmEmpHEval"));
    shown();
    // The Hay buttons are on the user's ninth bar: the user adds bars seven to nine in ToolBar
    // Management, and the program started again shows the ninth with them.
    apptest::inToolBarManagement(*form, [](QWidget &editor) {
        auto *add = editor.findChild<QPushButton *>(QStringLiteral("btnAddToolbar"));
        ASSERT_NE(add, nullptr);
        for (const char *bar : {"Seven", "Eight", "Nine"}) {
            // The library asks for the name in an input box of its own.
            testsupport::whenModal([bar](QWidget *w) {
                auto *name = w->findChild<QLineEdit *>();
                auto *buttons = w->findChild<QDialogButtonBox *>();
                ASSERT_TRUE(name && buttons);
                QTest::keyClicks(name, QString::fromLatin1(bar));
                testsupport::click(buttons->button(QDialogButtonBox::Ok));
            });
            testsupport::click(add);
        }
    });
    dialogs->clear();
    form.reset();
    shown();
    SetMainFormState(1);
    // "Hay Job Evaluations" (8100) opens the job evaluations, "Hay Points" (8101) the points.
    choose(QStringLiteral("mnuHayJobEval"));
    QApplication::processEvents();
    EXPECT_EQ(openScreens(), QStringList{QStringLiteral("frmCmpJobEval")});
    EXPECT_EQ(MainFormState, 1);
    choose(QStringLiteral("mnuHayPoints"));
    QApplication::processEvents();
    EXPECT_EQ(openScreens(), QStringList{QStringLiteral("frmCmpHay")});
    // The employee's Hay evaluation keeps the state from its menu command, not from its item.
    MainFormState = 0;
    TNavItemList *list = nullptr;
    int index = -1;
    ASSERT_TRUE(form->FindNavigationItem(8102, list, index));
    const int group = nav()->groupOfList(list->objectName());
    ASSERT_GE(group, 0);
    EXPECT_EQ(nav()->groupButton(group)->text(), QStringLiteral("Nine"));
    QTest::mouseClick(nav()->groupButton(group), Qt::LeftButton);
    ASSERT_EQ(nav()->openGroupIndex(), group);
    testsupport::clickRow(list->view(), list->view()->model()->index(index, 0));
    EXPECT_EQ(MainFormState, 0);
    choose(QStringLiteral("MnuHEval"));
    EXPECT_EQ(MainFormState, 1);
    QApplication::processEvents();
    EXPECT_EQ(openScreens(), QStringList{QStringLiteral("frmEmpHEval")});
    EXPECT_EQ(created.value(QStringLiteral("frmEmpHEval")), 1);
    EXPECT_EQ(dialogs->boxes().size(), 0);
}

// After a restart with [Hay] On the job-evaluation buttons are the user's, on a bar that no
// group shows: each Hay menu item stays in its own menu, and choosing it there opens its
// screen.
TEST_F(MainFormScreens, AfterARestartWithHayOnTheMenusOfferTheHayScreens)
{
    globalIni().writeBool(QStringLiteral("Hay"), QStringLiteral("On"), true);
    shown();
    form.reset();
    registerScreen(8100, QStringLiteral("frmCmpHay"));
    registerScreen(8101, QStringLiteral("frmCmpJobEval"));
    registerScreen(8102, QStringLiteral("frmEmpHEval"));
    registerScreen(8103, QStringLiteral("frmEmpHPref"));
    shown();
    SetMainFormState(1);
    const struct
    {
        const char *item;
        const char *menu;
        const char *screen;
    } cases[] = {{"mnuHayJobEval", "mnuCompany", "frmCmpJobEval"},
                 {"mnuHayPoints", "mnuCompany", "frmCmpHay"},
                 {"MnuHEval", "mnuPersonnel", "frmEmpHEval"},
                 {"mnuHayPref", "mnuPersonnel", "frmEmpHPref"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        QAction *action = item(QLatin1String(c.item));
        QMenu *menu = menuOf(QLatin1String(c.item));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), QLatin1String(c.menu));
        EXPECT_TRUE(action->isVisible());
        EXPECT_TRUE(action->isEnabled());
        // The user opens the menu and chooses the item.
        menu->popup(form->mapToGlobal(QPoint(10, 10)));
        QApplication::processEvents();
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(openScreens().contains(QLatin1String(c.screen))) << openScreens().join(QLatin1Char(',')).toStdString();
    }
    EXPECT_EQ(dialogs->boxes().size(), 0);
}

// Ctrl+F11 is both a record screen's "First" and the main menu's "System Preferences...": the
// screen that has the focus takes it; without the screen the main menu does.
TEST_F(MainFormScreens, AKeyOfAScreenAndOfTheMainMenuGoesToTheFocusedScreen)
{
    int firsts = 0;
    QLineEdit *edit = nullptr;
    TfrmMainForm::RegisterScreen(560, QStringLiteral("frmEmpBnk"), [&firsts, &edit] {
        auto *w = new QWidget;
        w->setObjectName(QStringLiteral("frmEmpBnk"));
        auto *menus = new QMenuBar(w);
        QAction *first = menus->addMenu(QStringLiteral("&Record"))->addAction(QStringLiteral("&First"));
        first->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F11));
        QObject::connect(first, &QAction::triggered, [&firsts] { ++firsts; });
        edit = new QLineEdit(w);
        edit->move(0, 40);
        return w;
    });
    shown();
    SetMainFormState(1);
    QAction *preferences = item(QStringLiteral("SystemPreferences1"));
    ASSERT_TRUE(preferences->isEnabled());
    ASSERT_EQ(preferences->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F11));
    int preferencesRuns = 0;
    QObject::connect(preferences, &QAction::triggered, [&preferencesRuns] { ++preferencesRuns; });
    choose(QStringLiteral("mnuBankDetails"));
    QApplication::processEvents();
    ASSERT_NE(edit, nullptr);
    form->activateWindow();
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClick(edit, Qt::Key_F11, Qt::ControlModifier);
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(preferencesRuns, 0);
    dialogs->clear();
    form->MDIArea()->closeAllSubWindows();
    QApplication::processEvents();
    QTest::keyClick(form.get(), Qt::Key_F11, Qt::ControlModifier);
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(preferencesRuns, 1);
}

TEST_F(MainFormScreens, TheScreenTableDecidesTheLockCheckAndTheHourglass)
{
    registerScreen(374, QStringLiteral("frmCmpCre"));
    registerScreen(247, QStringLiteral("frmAbsenceSettings"));
    registerScreen(6510, QStringLiteral("frmCmpASch"));
    bool busyWhileCreating = false;
    registerScreen(890, QStringLiteral("frmCVViewer"),
                   [&busyWhileCreating] { busyWhileCreating = QGuiApplication::overrideCursor() != nullptr; });
    shown();
    SetMainFormState(1);

    // The CV viewer opens under the hourglass and gives the cursor back.
    choose(QStringLiteral("mnuCVViewer"));
    EXPECT_TRUE(busyWhileCreating);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // "Add Employee to Group" shares the Tag of the absence default settings but is no screen.
    choose(QStringLiteral("mnuAddEGroup"));
    EXPECT_EQ(created.value(QStringLiteral("frmAbsenceSettings")), 0);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes().first().text.contains(QStringLiteral("Add Employee to Group")));

    // A lost log-in: the career events and the absence default settings open without the
    // check; the absence schemes run it (every screen closes and message 623 shows).
    loseApplicationLock();
    MainFormState = 0;
    choose(QStringLiteral("mnuCareerEvents"));
    choose(QStringLiteral("mnuHolSet"));
    QApplication::processEvents();
    EXPECT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(created.value(QStringLiteral("frmCmpCre")), 1);
    EXPECT_EQ(openScreens(), QStringList{QStringLiteral("frmAbsenceSettings")});
    EXPECT_EQ(MainFormState, 0);
    choose(QStringLiteral("mnuAbsSch"));
    QApplication::processEvents();
    ASSERT_EQ(dialogs->boxes().size(), 2);
    EXPECT_EQ(dialogs->boxes().last().text, MessageHeading(623) + MessageText(623));
    EXPECT_EQ(openScreens(), QStringList{QStringLiteral("frmCmpASch")});
}

} } // namespace KESTRUM_UNITY_ID
