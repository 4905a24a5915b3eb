// What an administrator meets on a new site: the main window over the site the program's first
// start makes (no catalogue rows yet, no employees, no help documents, no update server).
#include "forms/fBaseBas.h"
#include "forms/fMainForm.h"
#include "forms/zqSetStatesUi.h"

#include "Common.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "FirstStartSite.h"
#include "IniFile.h"
#include "LayoutChecks.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "UnityId.h"
#include "UserInput.h"
#include "d_GblHR.h"
#include "dHelp.h"
#include "uConnections.h"
#include "uSettings.h"
#include "uWebUpdate.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

class MainWindowFirstUse : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        LanguageCode = QStringLiteral("EN");
        TfrmMainForm::ClearRegistrations();
        TfrmMainForm::AddedGroupCount = 0;
        form = std::make_unique<TfrmMainForm>();
        // The start completes from the message loop after the first show; the tests begin
        // after it, so that it cannot overwrite what they set.
        QSignalSpy started(form.get(), &TfrmMainForm::startCompletion);
        form->show();
        if (started.isEmpty()) {
            ASSERT_TRUE(started.wait(10000));
        }
        QApplication::processEvents();
        dialogs->clear();
    }
    void TearDown() override
    {
        form.reset();
        TfrmMainForm::ClearRegistrations();
        FirstStartSiteTest::TearDown();
    }

    static Database &central() { return RequireSystemDatabase(QStringLiteral("CentralGlobal")); }
    QString globalFolder() const { return site->folders().global; }
    QAction *item(const char *name) const { return form->MenuItemByName(QLatin1String(name)); }
    QToolButton *tool(const char *name) const { return form->findChild<QToolButton *>(QLatin1String(name)); }
    QStringList texts() const
    {
        QStringList result;
        for (const auto &box : dialogs->boxes())
            result << box.text;
        return result;
    }

    std::unique_ptr<TfrmMainForm> form;
};

TEST_P(MainWindowFirstUse, TheAdministratorReachesTheSetUpCommandsWithoutEmployees)
{
    // The first creation built the catalogue from the menus; the window loaded it.
    ASSERT_GT(central().scalar(QStringLiteral("select count(*) from TSecFns where ASYSTEM = 'Kestrum'")).toInt(), 100);
    form->Rights()->LoadStates();
    const struct
    {
        const char *name;
        bool emptyDatabase; // state 4: a database without employees
        bool noDatabase;    // state 2
        bool editing;       // state 8
    } cases[] = {
        {"mnuOpenDatabase", true, true, false},
        {"mnuNewDatabase", true, true, false},
        {"mnuToolBarManagement", true, true, false},
        {"mnuCompanyInformation", true, false, false},
        {"mnuCompanyLogo", true, false, false},
        {"mnuCompanyCars", true, false, false},
        {"mnuExchangeRates", true, false, false},
        {"AttachedDocuments1", true, false, false},
        {"mnuCompanyPayPeriods", true, false, false},
        {"mnuCompanyScales", true, false, false}, // grades before the employees placed on them
        {"mnuCmpAll", true, false, false},
        {"mnuCmpExp", true, false, false},
        {"mnuMandatory", true, false, false}, // before the first record is saved
        {"mnuCompanyHolidaySettings", true, false, false}, // the holiday set-up comes first
        {"HolidayExceptions1", true, false, false},
        {"mnuHolSet", true, false, false},
        {"LeaveAllowances1", true, false, false},
        {"mnuAbsSch", true, false, false},
        {"ApplyHolidaySchemes1", false, false, false},
        {"TrainingCourses1", true, false, false}, // the courses before the employees they are offered to
        // The lists, career events, reminders and lateness points that employees' records use.
        {"mnuPickListSettings", true, false, false},
        {"mnuCareerEvents", true, false, false},
        {"mnuDiaryReminders", true, false, false},
        {"mnuLateSet", true, false, false},
        {"mnuStartUpOptions", true, false, false},
        {"mnuTrainingOverdue", false, false, false},
        {"Preferences1", true, true, false},
        {"SystemNumbers1", true, true, false},
        {"SystemPreferences1", true, true, false},
        {"ProductHelp1", true, true, true},
        {"mnuCompany", true, true, true},          // the Settings menu itself
        {"CompanySettings1", true, true, true},    // a submenu only opens its items
        {"mnuEmployeeDetails", true, false, false}, // where the first employee is added
        // other employee screens need employees
        {"mnuBankDetails", false, false, false},
        {"mnuExport", false, false, false},
    };
    for (const int state : {StateEmptyDatabase, StateNoDatabase, StateEditing}) {
        ASSERT_TRUE(SetMainFormState(state));
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in state " + std::to_string(state));
            ASSERT_NE(item(c.name), nullptr);
            const bool expected = state == StateEmptyDatabase ? c.emptyDatabase : state == StateNoDatabase ? c.noDatabase : c.editing;
            EXPECT_EQ(item(c.name)->isEnabled(), expected);
        }
    }
    // A top-level item without a submenu (" &Write", hidden) is an item of the menu bar.
    ASSERT_NE(item("mnuWrite"), nullptr);
    EXPECT_TRUE(form->menuBar()->actions().contains(item("mnuWrite")));
    EXPECT_FALSE(item("mnuWrite")->isVisible());
    // The tool buttons and the navigation bar follow the same rows.
    ASSERT_TRUE(SetMainFormState(StateEmptyDatabase));
    EXPECT_TRUE(tool("tbnOpenDB")->isEnabled());
    // Close Database's menu item is hidden: its tool button is the user's route.
    EXPECT_FALSE(item("mnuCloseDatabase")->isVisible());
    EXPECT_TRUE(tool("tbnCloseDB")->isEnabled());
    EXPECT_TRUE(tool("ToolButton4")->isEnabled()); // Help
    EXPECT_FALSE(tool("tbnExport")->isEnabled());
    TMerovelNav *nav = form->NavigationBar();
    const int company = nav->groupOfList(QStringLiteral("olbbtnlstCompany"));
    ASSERT_GE(company, 0);
    EXPECT_TRUE(nav->groupButton(company)->isEnabled());
    TNavItemList *list = nullptr;
    int index = -1;
    ASSERT_TRUE(form->FindNavigationItem(340, list, index)); // Company Information
    EXPECT_FALSE(NavigationItemDenied(list->navigationItemImageIndex(index)));
    ASSERT_TRUE(form->FindNavigationItem(560, list, index)); // Bank Details
    EXPECT_TRUE(NavigationItemDenied(list->navigationItemImageIndex(index)));
}

TEST_P(MainWindowFirstUse, TheFirstSizeFitsTheStatusBarPanels)
{
    const QStringList names{QStringLiteral("pnlDatabase"), QStringLiteral("pnlGroup"), QStringLiteral("pnlMainCount"),
                            QStringLiteral("pnlSubCount"), QStringLiteral("pnlDateTime")};
    const auto panelsApart = [&] {
        QStringList faults;
        QLabel *previous = nullptr;
        for (const QString &name : names) {
            auto *panel = form->statusBar()->findChild<QLabel *>(name);
            if (!panel) {
                faults << name + QStringLiteral(" missing");
                continue;
            }
            if (!form->statusBar()->rect().contains(panel->geometry()))
                faults << name + QStringLiteral(" outside the bar");
            if (previous && previous->geometry().right() >= panel->geometry().left())
                faults << previous->objectName() + QStringLiteral(" overlaps ") + name;
            previous = panel;
        }
        return faults;
    };
    const QRect screen = form->screen()->availableGeometry();
    EXPECT_GE(form->width(), std::min(form->statusBar()->sizeHint().width(), screen.width()));
    EXPECT_LE(form->width(), screen.width());
    EXPECT_EQ(panelsApart(), QStringList());
    EXPECT_EQ(testsupport::unusableControls(form.get()), QStringList());

    // A text longer than its panel is cut short inside it; the whole text is in the tool tip.
    const QString longText = QStringLiteral("Database: A database with a very long name indeed, User : somebody.else");
    form->SetPanelText(QStringLiteral("pnlDatabase"), longText);
    form->SetPanelText(QStringLiteral("pnlSubCount"), QStringLiteral("Records in Company Currency Exchange Rates : 12"));
    QApplication::processEvents();
    EXPECT_EQ(panelsApart(), QStringList());
    EXPECT_TRUE(form->statusBar()->findChild<QLabel *>(QStringLiteral("pnlDatabase"))->toolTip().contains(longText));
    EXPECT_EQ(form->PanelText(QStringLiteral("pnlDatabase")), longText);
}

// A screen of the main window, as the company screens open: it may refuse to close.
class TestScreen : public TfrmBaseBasic
{
public:
    TestScreen()
    {
        setObjectName(QStringLiteral("frmTest"));
        setWindowTitle(QStringLiteral("Test Screen"));
        setAttribute(Qt::WA_DeleteOnClose);
        createForm();
    }
    void FormCloseQuery(bool &canClose) override { canClose = !refuse; }
    bool refuse = false;
};

class MainWindowScreens : public MainWindowFirstUse
{
protected:
    void SetUp() override
    {
        MainWindowFirstUse::SetUp();
        if (IsSkipped())
            return;
        TfrmMainForm::RegisterScreen(340, QStringLiteral("frmTest"), [] { return new TestScreen; },
                                     TfrmMainForm::ScreenKind::Company);
        form->Rights()->LoadStates();
        SetMainFormState(StateEmptyDatabase);
        SetHelpDocumentOpener([this](const QString &path) {
            opened << path;
            return true;
        });
    }
    void TearDown() override
    {
        SetHelpDocumentOpener({});
        MainWindowFirstUse::TearDown();
    }

    TestScreen *openScreen()
    {
        testsupport::chooseMenuItem(form->menuBar(), item("mnuCompanyInformation"));
        QApplication::processEvents();
        const QList<QMdiSubWindow *> frames = form->MDIArea()->subWindowList();
        return frames.size() == 1 ? dynamic_cast<TestScreen *>(frames.first()->widget()) : nullptr;
    }
    int frames() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        return int(form->MDIArea()->subWindowList().size());
    }

    QStringList opened;
};

TEST_P(MainWindowScreens, ClosingAScreenClosesItsFrame)
{
    const struct
    {
        const char *name;
        std::function<void(TestScreen &)> close;
    } cases[] = {
        {"Exit button", [](TestScreen &s) { s.cmdExit->click(); }},
        {"File menu", [](TestScreen &s) { s.MenuFileClose->trigger(); }},
        {"the screen's own close", [](TestScreen &s) { s.close(); }},
        {"the frame's close", [](TestScreen &s) { qobject_cast<QMdiSubWindow *>(s.parentWidget())->close(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestScreen *screen = openScreen();
        ASSERT_NE(screen, nullptr);
        // A screen that refuses to close keeps its frame.
        screen->refuse = true;
        c.close(*screen);
        ASSERT_EQ(frames(), 1);
        EXPECT_TRUE(form->MDIArea()->subWindowList().first()->isVisible());
        screen->refuse = false;
        c.close(*screen);
        EXPECT_EQ(frames(), 0);
    }
}

TEST_P(MainWindowScreens, HelpWithoutADocumentSaysSoAndNamesTheScreen)
{
    // A site whose help documents were taken away (a new site has them): no kHelp.ini, no pages.
    ASSERT_TRUE(QFile::remove(globalFolder() + QStringLiteral("kHelp.ini")));
    ASSERT_TRUE(QDir(globalFolder() + QStringLiteral("hHelp")).removeRecursively());
    const QString noMainHelp = QStringLiteral("No help document is set up for \"Kestrum\".");
    const QString noScreenHelp = QStringLiteral("No help document is set up for \"Test Screen\".");
    testsupport::chooseMenuItem(form->menuBar(), item("ProductHelp1"));
    testsupport::click(tool("ToolButton4"));
    QTest::keyClick(form.get(), Qt::Key_F1);
    ASSERT_EQ(texts().size(), 3);
    for (const QString &text : texts())
        EXPECT_TRUE(text.startsWith(noMainHelp)) << text.toStdString();

    dialogs->clear();
    TestScreen *screen = openScreen();
    ASSERT_NE(screen, nullptr);
    screen->cmdHelp->click();
    QTest::keyClick(screen->cmdExit, Qt::Key_F1); // F1 from a control of the screen
    ASSERT_EQ(texts().size(), 2);
    for (const QString &text : texts())
        EXPECT_TRUE(text.startsWith(noScreenHelp)) << text.toStdString();
    EXPECT_TRUE(opened.isEmpty());

    // Once the site has a document, the same requests open it and say nothing.
    dialogs->clear();
    testenv::writeFile(globalFolder() + QStringLiteral("hHelp/general.htm"), "<html></html>");
    IniFile(globalFolder() + QStringLiteral("kHelp.ini")).writeString(QStringLiteral("DEFAUL"), QStringLiteral("0"), QStringLiteral("general.htm"));
    screen->cmdHelp->click();
    QTest::keyClick(form.get(), Qt::Key_F1);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(opened.size(), 2);
}

TEST_P(MainWindowScreens, CheckForUpdatesWithoutAServerSaysWhereToSetOne)
{
    testsupport::chooseMenuItem(form->menuBar(), item("mnuAutoUpdate"));
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts().first().startsWith(QStringLiteral("No update server is set up"))) << texts().first().toStdString();
    EXPECT_TRUE(texts().first().contains(QStringLiteral("Global.ini"), Qt::CaseInsensitive));
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

// The box names the section as the site's Global.ini spells it; the key typed there as the
// box says (a line under that section's heading, as in a text editor) is the server the check
// reads. The first start's file, a site whose user followed the advice of old (a second
// section below the first start's), and a file without the section.
TEST_P(MainWindowScreens, TheServerTypedWhereTheUpdateBoxSaysIsRead)
{
    const QString file = globalFolder() + QStringLiteral("Global.ini");
    const QByteArray firstStart = testenv::readFile(file);
    ASSERT_TRUE(firstStart.contains("[update]")); // the first start's own steps
    const struct
    {
        const char *name;
        QByteArray content;
        const char *section;
    } cases[] = {{"first start", firstStart, "update"},
                 {"second section added", firstStart + "\n[Update]\nServer=https://unread.example.com\n", "update"},
                 {"no section", "[Autologin]\nOn=1\n", "Update"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testenv::writeFile(file, c.content);
        dialogs->clear();
        testsupport::chooseMenuItem(form->menuBar(), item("mnuAutoUpdate"));
        ASSERT_EQ(texts().size(), 1);
        const QString said = texts().first();
        const QString heading = QStringLiteral("[%1]").arg(QLatin1String(c.section));
        EXPECT_TRUE(said.contains(heading)) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("[%1]").arg(QLatin1String(c.section) == QLatin1String("update") ? QStringLiteral("Update")
                                                                                                                : QStringLiteral("update"))))
            << said.toStdString();
        // Typed as the box says: under the heading it names, or the heading and the key added.
        QByteArray typed = testenv::readFile(file);
        const QByteArray line = "Server=https://updates.example.com/\n";
        const qsizetype at = typed.indexOf(heading.toUtf8() + '\n');
        if (at >= 0)
            typed.insert(at + heading.size() + 1, line);
        else
            typed += '\n' + heading.toUtf8() + '\n' + line;
        testenv::writeFile(file, typed);
        EXPECT_EQ(GetUpdateServer(), QStringLiteral("https://updates.example.com/"));
        EXPECT_EQ(GetWebDownloadLocation(), QStringLiteral("https://updates.example.com/downloads/"));
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, MainWindowFirstUse, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
INSTANTIATE_TEST_SUITE_P(Drivers, MainWindowScreens, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
