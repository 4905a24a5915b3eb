// An administrator customising a new site through the menus an administrator sees: Site
// Switches turns on the holiday planner grid and this machine's own menu entries; "Add Menu
// Items" adds two entries and "Remove Menu Items" takes one away again; the site's own table
// gets a user-defined screen. At the next start the kept entry is in its menu and runs its
// program, the removed one is gone, and the user-defined screen opens from its item of the
// Custom group and keeps what is typed on it.
#include "UnityId.h"

#include "MonthSteps.h"
#include "RecordRoad.h"

#include "Aliases.h"
#include "DBEdit.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "d_EmpHst.h"
#include "d_DBList.h"
#include "uShared.h"
#include "forms/MerovelNav.h"
#include "forms/fEmpDv.h"
#include "forms/fSiteSwitches.h"
#include "forms/fWizMenu.h"
#include "forms/fdelMenu.h"
#include "forms/fedtMnu.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QCheckBox>
#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace { namespace KESTRUM_UNITY_ID {

using namespace walk;

void shot(QWidget *w, const char *name)
{
    walk::shot(w, name, "customisation-");
}

// Site Switches from the Settings menu: the planner grid and the machine's own menu entries
// ticked as the administrator ticks them, then OK.
void siteSwitches(TfrmMainForm &form)
{
    QAction *planner = form.MenuItemByName(QStringLiteral("mnuNewAbsences"));
    ASSERT_NE(planner, nullptr);
    EXPECT_FALSE(planner->isVisible());
    walk::holiday::tickSiteSwitches(form, {"chkNewAbsences", "chkNewMenu"});
    EXPECT_TRUE(planner->isVisible()) << "the planner grid's menu item";
    EXPECT_TRUE(IniFile(QStringLiteral("Reraru.Ini")).readBool(QStringLiteral("General"), QStringLiteral("NewMenu"), false));
}

QTreeWidgetItem *menuNode(QTreeWidget *tree, const QString &name)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (TfrmEdtMnu::ComponentName(*it) == name)
            return *it;
    return nullptr;
}

// "Add Menu Items": a new entry before "Post Names" in its menu, running `program`, with the
// caption given. The wizard ends with its message that the entry shows at the next start.
void addMenuEntry(TfrmMainForm &form, ScriptedDialogService &dialogs, const QString &caption, const QString &program)
{
    bool shown = false;
    whenModalIs<TfrmMenuWizard>([&](TfrmMenuWizard *w) {
        shown = true;
        const auto steps = [&] {
            w->cmdNext->click();
            w->cmdNext->click();
            ASSERT_EQ(w->CurrentPage(), 2);
            QTreeWidgetItem *postName = menuNode(w->tvwMenu, QStringLiteral("mnuPostname"));
            ASSERT_NE(postName, nullptr);
            testsupport::clickItem(w->tvwMenu, postName);
            w->mnuInsert->trigger(); // the tree's context menu: Insert Button
            w->cmdNext->click();
            ASSERT_EQ(w->CurrentPage(), 3);
            w->cmdNext->click();
            ASSERT_EQ(w->CurrentPage(), 4);
            QTest::keyClicks(w->edtProgram, program);
            w->cmdNext->click();
            ASSERT_EQ(w->CurrentPage(), 5);
            w->edtCaption->clear();
            QTest::keyClicks(w->edtCaption, caption);
            shot(w, "add-menu-items");
            w->cmdNext->click();
            ASSERT_EQ(w->CurrentPage(), 6);
        };
        steps();
        w->cmdFinish->click();
    });
    choose(form, "MnuItems");
    ASSERT_TRUE(shown);
    ASSERT_FALSE(dialogs.boxes().isEmpty());
    EXPECT_EQ(dialogs.boxes().last().text, MessageText(803));
    dialogs.clear();
}

void addMenuItems(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    addMenuEntry(form, dialogs, QStringLiteral("Calculator"), QStringLiteral("/usr/bin/true"));
    if (::testing::Test::HasFatalFailure())
        return;
    addMenuEntry(form, dialogs, QStringLiteral("Notepad"), QStringLiteral("/usr/bin/false"));
}

// "Remove Menu Items": the two entries listed; "Notepad" chosen, Delete, Yes.
void removeMenuItems(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    bool shown = false;
    whenModalIs<TfrmDelMenu>([&](TfrmDelMenu *w) {
        shown = true;
        QStringList listed;
        int notepad = -1;
        for (int r = 0; r < w->grdMenu->rowCount(); ++r) {
            listed << w->grdMenu->item(r, 0)->text();
            if (listed.last() == QLatin1String("Notepad"))
                notepad = r;
        }
        EXPECT_EQ(listed, (QStringList{QStringLiteral("Calculator"), QStringLiteral("Notepad")}));
        if (notepad >= 0) {
            QTest::mouseClick(w->grdMenu->viewport(), Qt::LeftButton, {},
                              w->grdMenu->visualItemRect(w->grdMenu->item(notepad, 0)).center());
            dialogs.enqueue(DialogService::Yes);
            QTest::mouseClick(w->cmdDelete, Qt::LeftButton);
            EXPECT_EQ(w->grdMenu->rowCount(), 1);
        }
        shot(w, "remove-menu-items");
        QTest::mouseClick(w->cmdExit, Qt::LeftButton);
    });
    choose(form, "mnuRemove");
    ASSERT_TRUE(shown);
    dialogs.clear(); // the question before the delete
    const ResultSet rows = dmLocalDat->tblMenu->database()->select(QStringLiteral("select Aitem from Menu"));
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.rows[0][0].toString().trimmed(), QStringLiteral("Calculator"));
}

// --- Second start ------------------------------------------------------------------------------

// The kept entry stands in its menu and runs its program; the removed one is gone.
void menuEntries(TfrmMainForm &form)
{
    QAction *calculator = form.MenuItemByName(QStringLiteral("NewMnuCalculator"));
    ASSERT_NE(calculator, nullptr) << "the kept entry";
    EXPECT_TRUE(calculator->isVisible());
    EXPECT_EQ(form.MenuItemByName(QStringLiteral("NewMnuNotepad")), nullptr) << "the removed entry";
    QStringList started;
    SetProgramStarter([&](const QString &program) {
        started << program;
        return 33;
    });
    testsupport::chooseMenuItem(form.menuBar(), calculator);
    SetProgramStarter(nullptr);
    EXPECT_EQ(started, QStringList{QStringLiteral("/usr/bin/true")});
}

class CustomisationRoad : public WalkRoad
{
};

TEST_P(CustomisationRoad, SiteSwitchesMenuEntriesAndAUserDefinedScreen)
{
    run([this](TfrmMainForm &form) {
        runSteps(form, {
                           {"first employee", [](TfrmMainForm &f) {
                                if (auto *details = addFirstEmployee(f))
                                    details->parentWidget()->close();
                            }},
                           {"site switches", siteSwitches},
                           {"add menu items", [this](TfrmMainForm &f) { addMenuItems(f, *dialogs); }},
                           {"remove menu items", [this](TfrmMainForm &f) { removeMenuItems(f, *dialogs); }},
                           {"user-defined screen", carsScreen},
                       });
    });
    if (HasFatalFailure())
        return;
    dialogs->clear(); // the close's question
    freeLastStart();
    run([this](TfrmMainForm &form) {
        runSteps(form, {
                           {"menu entries", menuEntries},
                           {"user-defined screen from its item", [this](TfrmMainForm &f) { customScreenFromItsItem(f, *dialogs); }},
                       });
    });
}

INSTANTIATE_TEST_SUITE_P(Drivers, CustomisationRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
