/*
 * Runs the employee group commands of the main form: choosing a group, adding and removing a
 * member, showing memberships, and the maintenance screen with its new-group wizard. The fixture
 * writes three employees, opens the employee list and builds the main form, whose state, panels
 * and menu are checked after each command. The chosen group, the registered commands and the main
 * form's state are shared beyond one object, so the fixture clears the group and the registrations
 * before and after each test. Commands that open a modal window return only when it closes, so the
 * tests queue what to do in the window before they run the command.
 */
#include "UnityId.h"
#include "ModalWindows.h"
#include "forms/fGroups.h"

#include "Common.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "LayoutChecks.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "FirstStartSite.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "forms/fMainForm.h"
#include "forms/uEmployeeTools.h"
#include "forms/zqSetStatesUi.h"
#include "logfile.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// Runs `act` on the first modal window of type T (polled from the running event loop).
template <class T>
void whenModalOf(const std::function<void(T *)> &act)
{
    testsupport::whenModalOf<T>(act);
}

// On a copy of the site the first start makes.
class GroupScreens : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        // Without this return a driver skipped by the base class would go on to insert into a site
        // that was not set up.
        if (IsSkipped())
            return;
        SaveCurrentUserName(QStringLiteral("ann"));
        CurrentGroup.clear();
        for (const auto &[staff, forenames, surname] : {std::tuple{"E1", "Dan", "Adams"}, std::tuple{"E2", "Bob", "Brown"},
                                                        std::tuple{"E3", "Anne", "Clark"}})
            emp().execute(QStringLiteral("insert into Master (StaffNo, Forenames, Surname, PostName, absclass) values (:s, :f, :n, :p, :c)"),
                          {{QStringLiteral("s"), QLatin1String(staff)}, {QStringLiteral("f"), QLatin1String(forenames)},
                           {QStringLiteral("n"), QLatin1String(surname)}, {QStringLiteral("p"), QStringLiteral("Post ") + QLatin1String(staff)},
                           {QStringLiteral("c"), GetCurrentClient()}});
        hst = std::make_unique<TdmEmpHst>();
        dm = std::make_unique<TdmEmpDts>();
        dm->OpenEmployeeList(QString());
        // Registrations belong to the class and not to one form, so those of earlier tests are
        // dropped first. The tools are registered before the form is built.
        TfrmMainForm::ClearRegistrations();
        RegisterEmployeeTools();
        form = std::make_unique<TfrmMainForm>();
        dialogs->clear();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the form first, then the registrations, then
        // the data modules. After a skipped SetUp the pointers are null and the resets do nothing.
        form.reset();
        TfrmMainForm::ClearRegistrations();
        dm.reset();
        hst.reset();
        CurrentGroup.clear();
        FirstStartSiteTest::TearDown();
    }
    Database &emp() { return *modules->employee().dbsEmp; }
    // An empty staff list makes a group that has a name but no members. Uses hst, so it can be
    // called only after SetUp has run.
    void group(const QString &name, const QStringList &staff)
    {
        groups::CreateGroupName(*hst, *modules->employee().zqLogFile, name);
        groups::AddMembers(*hst, *modules->employee().zqLogFile, name, staff);
    }
    // Walks the employee list itself and not a copy, so the current employee changes. A test that
    // depends on the current employee must not rely on the one it had before this call.
    QStringList listed()
    {
        QStringList staff;
        for (dm->qryEmpDts.first(); !dm->qryEmpDts.eof(); dm->qryEmpDts.next())
            staff << dm->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString();
        return staff;
    }
    // The command of the menu item (the item itself follows the rights of the state, which
    // this site does not set up).
    void run(const char *command)
    {
        // A failed ASSERT leaves this helper only and the calling test goes on. The command is
        // then called directly, whether or not its menu item is enabled.
        ASSERT_TRUE(form->findChild<QAction *>(QLatin1String(command)));
        TfrmMainForm::RegisteredCommand(QLatin1String(command))(*form);
    }

    // The user opens the item's menu and chooses the item (the form is shown).
    void choose(const char *itemName)
    {
        QAction *action = form->MenuItemByName(QLatin1String(itemName));
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        // An action can sit on other widgets besides a menu, so the menu is picked out of
        // everything the action is attached to.
        QMenu *menu = nullptr;
        for (QObject *object : action->associatedObjects())
            if (auto *m = qobject_cast<QMenu *>(object))
                menu = m;
        ASSERT_NE(menu, nullptr);
        // popup returns at once, unlike exec, so the test can go on to press the key. The events
        // are processed first so that the menu is up, and afterwards so that whatever the choice
        // posted is carried out.
        menu->popup(form->mapToGlobal(QPoint(10, 10)));
        QApplication::processEvents();
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
        QApplication::processEvents();
    }

    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dm;
    std::unique_ptr<TfrmMainForm> form;
};

TEST_P(GroupScreens, ChoosingAGroupNarrowsTheListAndShowAllBringsEveryoneBack)
{
    group(QStringLiteral("Night"), {QStringLiteral("E1"), QStringLiteral("E3")});
    group(QStringLiteral("Nobody"), {});
    // Hides the fixture's choose within this test: it queues the selection of the named row and
    // then runs the command, which blocks until the dialog is closed.
    const auto choose = [this](const QString &name) {
        whenModalOf<TfrmGrpSel>([name](TfrmGrpSel *dialog) {
            EXPECT_EQ(testsupport::unusableControls(dialog), QStringList());
            for (int r = 0; r < dialog->grdGroups->rowCount(); ++r)
                if (dialog->grdGroups->item(r, 0)->text() == name)
                    dialog->grdGroups->setCurrentCell(r, 0);
            dialog->cmdok->click();
        });
        run("mnuSelectGroup");
    };
    choose(QStringLiteral("Night"));
    EXPECT_EQ(CurrentGroup, QStringLiteral("Night"));
    EXPECT_EQ(listed(), (QStringList{"E1", "E3"}));
    // The state follows the list: 1 while it has employees, 4 below where the chosen group is
    // empty.
    EXPECT_EQ(MainFormCurrentState(), 1);
    EXPECT_EQ(form->PanelText(QStringLiteral("pnlGroup")), QStringLiteral("Group : Night"));
    EXPECT_EQ(form->PanelText(QStringLiteral("pnlMainCount")), MessageText(586) + QStringLiteral(" 2"));
    choose(QStringLiteral("Nobody"));
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(MainFormCurrentState(), 4);
    // An empty list must keep a way back, or the user would be stuck in the group without members.
    EXPECT_TRUE(form->findChild<QAction *>(QStringLiteral("ShowAllEmployees1"))->isEnabled());
    // Open Database leaves the rights' control: usable whatever the user may do.
    auto *openDb = form->findChild<QWidget *>(QStringLiteral("tbnOpenDB"));
    ASSERT_NE(openDb, nullptr);
    EXPECT_TRUE(openDb->isEnabled());
    EXPECT_EQ(openDb->property("Tag").toInt(), 0);
    run("ShowAllEmployees1");
    EXPECT_TRUE(CurrentGroup.isEmpty());
    EXPECT_EQ(listed().size(), 3);
    EXPECT_EQ(form->PanelText(QStringLiteral("pnlGroup")), MessageText(569));
}

// An empty list leaves no current employee: an empty database, or a group without members.
// "Add Employee to Group" stays usable there (it shares its rights row with a set-up screen
// that is usable without employees), so choosing it says why nothing is offered, and no
// member without a staff number is written. Removing is out of use there.
TEST_P(GroupScreens, WithoutACurrentEmployeeGroupMembershipIsNotOfferedAndTheBoxSaysWhy)
{
    // The one membership in the whole test; the last check expects this row and no other.
    group(QStringLiteral("Night"), {QStringLiteral("E1")});
    group(QStringLiteral("Nobody"), {});
    form->show();
    // The order matters: the second step deletes every employee, so the group without members has
    // to be tried first. Each step must leave the list empty, which the loop asserts before it
    // goes on.
    const std::function<void()> emptyLists[] = {
        [this] { ApplyEmployeeGroup(*form, QStringLiteral("Nobody")); },
        [this] {
            ApplyEmployeeGroup(*form, QString());
            emp().execute(QStringLiteral("delete from Master"));
            dm->OpenEmployeeList(QString());
            SetMainFormState(4); // as the start leaves an empty database
        },
    };
    for (int situation = 0; situation < 2; ++situation) {
        SCOPED_TRACE(situation == 0 ? "a group without members" : "an empty database");
        emptyLists[situation]();
        ASSERT_TRUE(listed().isEmpty());
        // Removing is out of use in the state of an empty list; adding is not.
        EXPECT_FALSE(form->MenuItemByName(QStringLiteral("mnuRemEGroup"))->isEnabled());
        dialogs->clear();
        // Shared by the polling timer and the test. It is held by shared pointers because a timer
        // shot can still be pending when this round of the loop has ended.
        struct Watch
        {
            // Set when the add dialog shows up, which must not happen here.
            bool offered = false;
            // Ends the polling at the next shot.
            bool stop = false;
        };
        const auto watch = std::make_shared<Watch>();
        // Works as a scope guard: a shared_ptr made from nullptr with a deleter still calls the
        // deleter at the end of its life. The polling is therefore told to stop even when an
        // ASSERT leaves the test early.
        const std::shared_ptr<void> stopAtTheEnd(nullptr, [watch](void *) { watch->stop = true; });
        // The function refers to itself through a weak pointer, since a strong one would be a
        // cycle that is never freed. Each pending timer holds a strong pointer, so the function
        // lives until its last shot.
        const auto poll = std::make_shared<std::function<void()>>();
        *poll = [watch, self = std::weak_ptr<std::function<void()>>(poll)] {
            if (watch->stop)
                return;
            // If the dialog does open, it is answered and closed; otherwise its modal loop would
            // hang the test. Pressing OK with a group chosen also tries the harmful path, so that
            // a member without a staff number would turn up in the count at the end.
            if (auto *dialog = qobject_cast<TfrmAddEGroup *>(QApplication::activeModalWidget())) {
                watch->offered = true;
                dialog->cboGroup->setCurrentIndex(0);
                dialog->cmdok->click();
                return;
            }
            if (auto again = self.lock())
                QTimer::singleShot(5, [again] { (*again)(); });
        };
        // Has to be started before the choice, because a modal dialog would keep choose from
        // returning. The timer runs inside whatever event loop is active then.
        QTimer::singleShot(0, [poll] { (*poll)(); });
        choose("mnuAddEGroup");
        EXPECT_FALSE(watch->offered);
        ASSERT_EQ(dialogs->boxes().size(), 1);
        EXPECT_EQ(dialogs->boxes().first().text, MessageText(866));
    }
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Groups where StaffNo is null or StaffNo = ''")).toInt(), 0);
    // The membership of E1 in Night is still there although Master was emptied, and nothing was
    // added to it.
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Groups")).toInt(), 1);
}

TEST_P(GroupScreens, RemovingTheCurrentEmployeeFromTheChosenGroupDropsThemAndAddOffersOnlyOtherGroups)
{
    group(QStringLiteral("Night"), {QStringLiteral("E1"), QStringLiteral("E3")});
    group(QStringLiteral("Day"), {});
    ApplyEmployeeGroup(*form, QStringLiteral("Night"));
    // The commands below act on the current employee, so the test stops here if that is not E1.
    ASSERT_EQ(dm->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E1"));
    whenModalOf<TfrmAddEGroup>([](TfrmAddEGroup *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Employee Groups"));
        // Day exists too, but E1 is not in it: removing offers only the groups that hold the
        // employee.
        EXPECT_EQ(dialog->cboGroup->count(), 1);
        EXPECT_EQ(dialog->cboGroup->currentText(), QStringLiteral("Night"));
        dialog->cmdok->click();
    });
    run("mnuRemEGroup");
    // E1 has left the narrowed list, so E3 is the current employee for the commands that follow.
    EXPECT_EQ(listed(), QStringList{"E3"});
    // E3 joins Day; then every group holds E3 and nothing is offered.
    whenModalOf<TfrmAddEGroup>([](TfrmAddEGroup *dialog) {
        // E3 is already in Night, which leaves Day as the one group to join.
        EXPECT_EQ(dialog->cboGroup->currentText(), QStringLiteral("Day"));
        dialog->cmdok->click();
    });
    run("mnuAddEGroup");
    EXPECT_EQ(listed(), QStringList{"E3"}); // adding leaves the list as it is
    whenModalOf<TfrmAddEGroup>([](TfrmAddEGroup *dialog) {
        EXPECT_EQ(dialog->cboGroup->count(), 0);
        // With no group to offer, OK is disabled and Cancel is the way out.
        EXPECT_FALSE(dialog->cmdok->isEnabled());
        dialog->cmdCancel->click();
    });
    run("mnuAddEGroup");
    QStringList memberships;
    whenModalOf<TfrmGrpMem>([&memberships](TfrmGrpMem *dialog) {
        EXPECT_EQ(dialog->lblEmployee->text(), QStringLiteral("Post E3") + MessageText(672));
        for (int i = 0; i < dialog->lstGroups->count(); ++i)
            memberships << dialog->lstGroups->item(i)->text();
        dialog->cmdok->click();
    });
    run("GroupMembership1");
    // Night was made before Day, so the expected order is by name and not by creation.
    EXPECT_EQ(memberships, (QStringList{"Day", "Night"}));
}

TEST_P(GroupScreens, TheWizardRefusesBadNamesAndTheMaintenanceScreenMovesMembers)
{
    group(QStringLiteral("Night"), {});
    // The checks below sit in a queued action. If the screen never opened they would not run and
    // could not fail, so the flag is checked after the command.
    bool ran = false;
    whenModalOf<TfrmGrpMnt>([&](TfrmGrpMnt *screen) {
        ran = true;
        EXPECT_EQ(testsupport::unusableControls(screen), QStringList());
        // Queued from inside the first action and before the New Group click, because that click
        // returns only when the wizard has closed.
        whenModalOf<TfrmGrpNew>([&](TfrmGrpNew *wizard) {
            EXPECT_EQ(testsupport::unusableControls(wizard), QStringList());
            wizard->cmdNext->click();
            EXPECT_EQ(wizard->windowTitle(), QStringLiteral("New Group - Step 2 of 4"));
            EXPECT_EQ(wizard->lblCaptionTop->text(), wizard->windowTitle());
            wizard->rbAll->setChecked(true);
            wizard->cmdNext->click();
            // All was chosen in the step before, so the three employees of the fixture are listed.
            EXPECT_EQ(wizard->grdMembers->rowCount(), 3);
            wizard->cmdNext->click();
            EXPECT_FALSE(wizard->cmdNext->isEnabled()); // no name yet
            EXPECT_EQ(wizard->cmdNext->text().remove(QLatin1Char('&')), QStringLiteral("Finish")) << "the last step finishes";
            // Three refusals, each with its own message: a blank name, a name with an apostrophe,
            // and NIGHT, which clashes with the existing Night although the case differs.
            for (const auto &[name, message] : {std::pair{"   ", 202}, std::pair{"O'Neill", 851}, std::pair{"NIGHT", 203}}) {
                dialogs->clear();
                wizard->txtName->setText(QLatin1String(name));
                wizard->cmdNext->click();
                ASSERT_EQ(dialogs->boxes().size(), 1) << name;
                EXPECT_TRUE(dialogs->boxes().first().text.endsWith(MessageText(message))) << name;
                // Pages count from 0, so 3 is the fourth and last step. The wizard stays there
                // with its button enabled, and the user can correct the name.
                EXPECT_EQ(wizard->pgcWizard->currentIndex(), 3);
                EXPECT_TRUE(wizard->cmdNext->isEnabled());
            }
            wizard->txtName->setText(QStringLiteral("Everyone"));
            wizard->cmdNext->click();
        });
        screen->cmdNewGroup->click();
        // The screen takes up the group the wizard has just made, with all three employees as
        // members and none left over.
        EXPECT_EQ(screen->cboGroup->currentText(), QStringLiteral("Everyone"));
        EXPECT_EQ(screen->grdMembers->rowCount(), 3);
        EXPECT_EQ(screen->grdEmployees->rowCount(), 0);
        // Two members leave.
        screen->grdMembers->item(0, 0)->setCheckState(Qt::Checked);
        screen->grdMembers->item(2, 0)->setCheckState(Qt::Checked);
        screen->cmdExclude->click();
        // Three members less the two ticked rows leaves one, and those two move over to the
        // employees' side.
        EXPECT_EQ(screen->grdMembers->rowCount(), 1);
        EXPECT_EQ(screen->grdEmployees->rowCount(), 2);
        // Select from List with every tick cleared never removes a member.
        whenModalOf<TfrmSelEmpGrp>([](TfrmSelEmpGrp *select) {
            EXPECT_EQ(select->grdEmployees->rowCount(), 3);
            for (int r = 0; r < select->grdEmployees->rowCount(); ++r)
                select->grdEmployees->item(r, 0)->setCheckState(Qt::Unchecked);
            // One tick is set after all were cleared. The members go from one to two: the ticked
            // employee joins and the one already there stays, though its row is not ticked.
            select->grdEmployees->item(0, 0)->setCheckState(Qt::Checked);
            select->cmdok->click();
        });
        screen->cmdSelectList->click();
        EXPECT_EQ(screen->grdMembers->rowCount(), 2);
        // The answer must be waiting before the click, since the question is asked during it.
        dialogs->enqueue(DialogService::Yes);
        screen->cmdDeleteGroup->click();
        screen->cmdok->click();
    });
    run("mnuMaintainGroups");
    EXPECT_TRUE(ran);
    EXPECT_EQ(groups::GroupNames(emp()), QStringList{"Night"});
    // Groups holds memberships and not names: Night is still listed above but has no members. A
    // count of 0 therefore shows that the members of Everyone went with the group.
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Groups")).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, GroupScreens, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
