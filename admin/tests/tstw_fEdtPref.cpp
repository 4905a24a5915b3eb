/*
 * Drives the preferences, site switches, folder browser and system number windows through their
 * real widgets, then checks what they stored in the ini files and in SYSNO. The fixture gives each
 * test a site of its own and clears the global CurrentUser afterwards. Modal windows block their
 * caller, so answers and click handlers are queued before the window is opened. A saved setting is
 * often proved by building a second form, which has to read it back.
 */
#include "UnityId.h"
#include "forms/fDirectoryDialog.h"
#include "forms/fEdtPref.h"
#include "forms/fSiteSwitches.h"
#include "forms/fSystemNumbers.h"
#include "forms/AdminScreens.h"
#include "forms/fMainForm.h"

#include "Common.h"
#include "DBEdit.h"
#include "Database.h"
#include "IniFile.h"
#include "ModalWindows.h"
#include "ScriptedDialogService.h"
#include "Table.h"
#include "TestSite.h"
#include "d_GblHR.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uSiteSwitches.h"
#include "uUserPrefs.h"
#include "UserInput.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

namespace { namespace KESTRUM_UNITY_ID {

class UserPrefs : public testsupport::DriverSiteTest
{
protected:
    // Both options are needed here: staffNo() reads a system database, and ShowSystemNumbers is
    // handed a table of the global module.
    testsupport::SiteOptions siteOptions() const override { return {.systemDatabases = true, .globalModule = true}; }

    void TearDown() override
    {
        // CurrentUser is global and outlives the fixture. A leftover "ANN" would make the
        // no-current-user half of the anniversary test fail on its next run.
        CurrentUser.clear();
        DriverSiteTest::TearDown();
    }
    // Each call makes a new IniFile, so a check does not lean on an object created before the form
    // saved.
    static IniFile reraru() { return IniFile(QStringLiteral("Reraru.Ini")); }
    int staffNo() { return RequireSystemDatabase(QStringLiteral("Vezoza-VU")).scalar(QStringLiteral("select StaffNo from SYSNO")).toInt(); }
};

TEST(ScreenSizes, ChoicesAndScalings)
{
    // Four scalings map to choices 0 to 3. Anything else falls back to choice 0, as 120 and 0
    // show.
    const struct {
        int scaling, choice;
    } cases[] = {{100, 0}, {128, 1}, {144, 2}, {160, 3}, {120, 0}, {0, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(ScreenChoiceOfScaling(c.scaling), c.choice) << c.scaling;
    EXPECT_EQ(ScreenSizeOfChoice(2).width, 1152);
    EXPECT_EQ(ScreenSizeOfChoice(2).height, 864);
}

TEST_P(UserPrefs, ChangingTheScreenSizeWritesItAndSetsTheFlag)
{
    // 120 matches none of the choices, so the form ticks button 0, which stands for 100.
    // Confirming without a change must leave 120 alone: writing the ticked button back would turn
    // it into 100.
    reraru().writeString(QStringLiteral("Resolution"), QStringLiteral("Scaling"), QStringLiteral("120"));
    {
        TfrmEdtPref form;
        EXPECT_TRUE(form.rbResolution[0]->isChecked());
        EXPECT_EQ(form.pgcPref->indexOf(form.tbsLocations), -1);
        QTest::mouseClick(form.cmdOK, Qt::LeftButton);
        EXPECT_EQ(form.modalResult(), int(TfrmEdtPref::mrOk));
        EXPECT_FALSE(form.ResolutionChanged);
        EXPECT_EQ(reraru().readString(QStringLiteral("Resolution"), QStringLiteral("Scaling")), QStringLiteral("120"));
        EXPECT_FALSE(reraru().valueExists(QStringLiteral("Resolution"), QStringLiteral("Width")));
        // OK still saves the other preferences when the resolution part is skipped.
        EXPECT_EQ(reraru().readString(QStringLiteral("General"), QStringLiteral("UseDefaultToolBarButtons")), QStringLiteral("1"));
    }
    TfrmEdtPref form;
    // Button 2 is scaling 144, so Width and Height must be the 1152 and 864 that
    // ScreenSizeOfChoice(2) returns.
    form.rbResolution[2]->setChecked(true);
    form.chkTrainingOverdue->setChecked(true);
    testsupport::click(form.cmdOK);
    EXPECT_TRUE(form.ResolutionChanged);
    EXPECT_EQ(reraru().readString(QStringLiteral("Resolution"), QStringLiteral("Scaling")), QStringLiteral("144"));
    EXPECT_EQ(reraru().readString(QStringLiteral("Resolution"), QStringLiteral("Width")), QStringLiteral("1152"));
    EXPECT_EQ(reraru().readString(QStringLiteral("Resolution"), QStringLiteral("Height")), QStringLiteral("864"));
    EXPECT_EQ(reraru().readString(QStringLiteral("General"), QStringLiteral("ShowOverdueTraining")), QStringLiteral("1"));
    TfrmEdtPref again;
    EXPECT_TRUE(again.rbResolution[2]->isChecked());
}

TEST_P(UserPrefs, AnniversarySwitchFollowsTheCurrentUserAndTheNewGlobalFolder)
{
    // No current user: neither read nor written.
    {
        // The key under ANNREM is the user's name. With no user there is no key to write, so even
        // a ticked box must not create the section.
        TfrmEdtPref form;
        form.chkAnnRem->setChecked(true);
        testsupport::click(form.cmdOK);
        EXPECT_FALSE(IniFile(GlobalIniFileName()).sectionExists(QStringLiteral("ANNREM")));
    }
    // The user and the ShowPrefLocations switch are set before the form is built, because the
    // locations page is looked up straight after construction.
    CurrentUser = QStringLiteral("ANN");
    reraru().writeBool(QStringLiteral("General"), QStringLiteral("ShowPrefLocations"), true);
    const QString newGlobal = testenv::newDir(QStringLiteral("global2")) + QLatin1Char('/');
    // Stands in for the folder browser: it receives the folder in use, replaces it and returns
    // true to accept. Comparing QDir objects instead of strings lets the two spellings differ by a
    // trailing slash.
    TfrmEdtPref::SetFolderChooser([&](QString &folder) {
        EXPECT_EQ(QDir(folder), QDir(globalFolder()));
        folder = newGlobal;
        return true;
    });
    TfrmEdtPref form;
    EXPECT_NE(form.pgcPref->indexOf(form.tbsLocations), -1);
    QTest::mouseClick(form.cmdGlobal, Qt::LeftButton);
    EXPECT_EQ(form.txtGlobal->text(), newGlobal);
    form.chkAnnRem->setChecked(true);
    testsupport::click(form.cmdOK);
    // The new folder has to take effect before the switch is written, since ANN's key is expected
    // in the Global.ini of the new folder.
    EXPECT_EQ(IniFile(newGlobal + QStringLiteral("Global.ini")).readString(QStringLiteral("ANNREM"), QStringLiteral("ANN")), QStringLiteral("1"));
    EXPECT_EQ(GetGlobalSystemDirectory(), newGlobal);
}

// The switches of this package in Site Switches, ticked as the administrator ticks them:
// User Preferences then shows File Locations, the screens' language is on, and the other three
// keys are stored where the employee screens and the Reports menu read them.
TEST_P(UserPrefs, SiteSwitchesShowFileLocationsTheLanguageUserScreensThePayrollsRsiNumberAndHeadcount)
{
    // Registration precedes the window, which is then searched for the switches' boxes by object
    // name.
    siteswitches::RegisterStandardSwitches();
    {
        TfrmEdtPref form;
        EXPECT_EQ(form.pgcPref->indexOf(form.tbsLocations), -1);
    }
    {
        TfrmSiteSwitches w;
        w.show();
        auto *scroll = w.findChild<QScrollArea *>(QStringLiteral("scrSwitches"));
        ASSERT_NE(scroll, nullptr);
        for (const char *name : {"chkShowPrefLocations", "chkLanguageOn", "chkUserScreens", "chkRsiNumberFromPayroll", "chkHeadcount"}) {
            auto *box = w.findChild<QCheckBox *>(QLatin1String(name));
            ASSERT_NE(box, nullptr) << name;
            EXPECT_FALSE(box->isChecked()) << name; // off on a new site
            scroll->ensureWidgetVisible(box);
            // A QCheckBox reacts only on its indicator and label. The default click at the centre
            // could miss a box stretched wider than its text, so the click goes 6 pixels from the
            // left edge.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        }
        QTest::mouseClick(w.cmdOK, Qt::LeftButton);
    }
    TfrmEdtPref form;
    EXPECT_NE(form.pgcPref->indexOf(form.tbsLocations), -1);
    EXPECT_TRUE(GetLanguageOn());
    // The fallback passed to readBool is false, so a key that was not stored fails the check
    // instead of passing by default.
    EXPECT_TRUE(reraru().readBool(QStringLiteral("Program"), QStringLiteral("RunTimeOn"), false));
    const IniFile global(GlobalIniFileName());
    EXPECT_TRUE(global.readBool(QStringLiteral("Settings"), QStringLiteral("PPSNOINPAYROLL"), false));
    EXPECT_TRUE(global.readBool(QStringLiteral("Headcount"), QStringLiteral("On"), false));
}

TEST_P(UserPrefs, FolderBrowserMovesToTheFolderAndReportsAMissingOne)
{
    const QString root = testenv::newDir(QStringLiteral("browse"));
    QDir(root).mkpath(QStringLiteral("Beta"));
    QDir(root).mkpath(QStringLiteral("alpha"));
    TfrmDirectoryDialog dialog;
    dialog.Directory = root;
    dialog.show();
    EXPECT_EQ(dialog.lblDirectory->text(), QDir(root).absolutePath());
    // The two folders follow one leading entry, so "alpha" is item 1 and "Beta" item 2. The order
    // ignores case: by character code 'B' (66) would come before 'a' (97).
    ASSERT_EQ(dialog.lstFolders->count(), 3);
    EXPECT_EQ(dialog.lstFolders->item(1)->text(), QStringLiteral("alpha"));
    emit dialog.lstFolders->itemDoubleClicked(dialog.lstFolders->item(2));
    EXPECT_EQ(dialog.lblDirectory->text(), QDir(root).absoluteFilePath(QStringLiteral("Beta")));
    testsupport::click(dialog.cmdOK);
    // Directory is both input and result: the start folder before show(), the chosen one after OK.
    EXPECT_EQ(dialog.Directory, QDir(root).absoluteFilePath(QStringLiteral("Beta")));

    TfrmDirectoryDialog missing;
    missing.Directory = root + QStringLiteral("/nowhere");
    missing.show();
    // A missing start folder brings one message as the window is shown, and the browser still ends
    // up at some folder.
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes()[0].caption, QStringLiteral("Kestrum"));
    EXPECT_FALSE(missing.lblDirectory->text().isEmpty());
}

TEST_P(UserPrefs, SystemNumberIsSavedOnYesOnly)
{
    ASSERT_EQ(staffNo(), 0);
    // Yes to message 211: the typed number is saved once.
    dialogs->enqueue(DialogService::Yes);
    // The handler must be installed before ShowSystemNumbers, which returns only once the dialog
    // is closed.
    testsupport::whenModal([](QWidget *w) {
        auto *dialog = qobject_cast<TfrmSystemNumbers *>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->edtStaffSysNumber->setText(QStringLiteral("1500"));
        testsupport::click(dialog->cmdOK);
    });
    ShowSystemNumbers(site->globalModule().tblSysNo);
    EXPECT_EQ(staffNo(), 1500);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes()[0].text, MessageText(211));
    // The call must leave the table closed again.
    EXPECT_FALSE(site->globalModule().tblSysNo.active());

    // No: nothing changes.
    dialogs->clear();
    dialogs->enqueue(DialogService::No);
    testsupport::whenModal([](QWidget *w) {
        auto *dialog = qobject_cast<TfrmSystemNumbers *>(w);
        dialog->edtStaffSysNumber->setText(QStringLiteral("9"));
        testsupport::click(dialog->cmdOK);
    });
    ShowSystemNumbers(site->globalModule().tblSysNo);
    // 1500 comes from the first part; the three parts build on each other.
    EXPECT_EQ(staffNo(), 1500);
    EXPECT_EQ(dialogs->boxes().size(), 1);

    // Cancel: nothing asked, nothing saved.
    dialogs->clear();
    testsupport::whenModal([](QWidget *w) { testsupport::click(qobject_cast<TfrmSystemNumbers *>(w)->cmdCancel); });
    ShowSystemNumbers(site->globalModule().tblSysNo);
    EXPECT_EQ(staffNo(), 1500);
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_P(UserPrefs, SystemNumberTakenByAnotherUserMeanwhileIsNotPutBack)
{
    // Two answers are needed: Yes to the confirmation, then Ok to the notice that the number has
    // changed.
    dialogs->enqueue(DialogService::Yes);
    dialogs->enqueue(DialogService::Ok);
    testsupport::whenModal([](QWidget *w) {
        auto *dialog = qobject_cast<TfrmSystemNumbers *>(w);
        ASSERT_NE(dialog, nullptr);
        // Another user adds an employee, taking number 1, while this dialog shows 0.
        RequireSystemDatabase(QStringLiteral("Vezoza-VU")).execute(QStringLiteral("update SYSNO set StaffNo = 1"));
        // The dialog still holds 0 while the row holds 1. Writing 0 would undo the other user's
        // step, so the row must stay 1 and the second box must contain message 614.
        testsupport::click(dialog->cmdOK); // the number as shown, confirmed
    });
    ShowSystemNumbers(site->globalModule().tblSysNo);
    EXPECT_EQ(staffNo(), 1);
    ASSERT_EQ(dialogs->boxes().size(), 2);
    EXPECT_TRUE(dialogs->boxes()[1].text.contains(MessageText(614))) << dialogs->boxes()[1].text.toStdString();
}

TEST(AdminScreens, TheMainWindowsCommandsAreRegistered)
{
    RegisterAdminScreens();
    for (const char *name : {"Preferences1", "SystemNumbers1", "SystemPreferences1"})
        EXPECT_TRUE(bool(TfrmMainForm::RegisteredCommand(QString::fromLatin1(name)))) << name;
}

// Runs every TEST_P of the fixture once for each database kind; the plain TESTs run once.
INSTANTIATE_TEST_SUITE_P(Drivers, UserPrefs, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
