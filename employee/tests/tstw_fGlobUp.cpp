/*
 * Checks which staff numbers the global update form hands back for its three choices (all
 * employees, a group, a filter) when the user may see the North division only. SetUp writes E1 to
 * E4, of whom E2 is in South, opens the list under the user's security code and puts E2 and E3 in
 * the group Mixed, so a result holding E2 would mean that the view was ignored. Some tests click
 * the form directly; the others queue their clicks first and then call the function that shows the
 * form modally.
 */
#include "UnityId.h"
#include "ModalWindows.h"
#include "forms/fGlobUp.h"

#include "Common.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "FilterDialog.h"
#include "LayoutChecks.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "FirstStartSite.h"
#include "SecurityRights.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "logfile.h"
#include "uConnections.h"
#include "forms/uEmployeeTools.h"
#include "forms/uGlobalUpChoice.h"
#include "uGroups.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uUserAdmin.h"
#include "UserInput.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// T must be named at the call, because it cannot be deduced from a lambda. Queue the action before
// the call that opens the window, since that call does not return until the window closes.
template <class T>
void whenModalOf(const std::function<void(T *)> &act)
{
    testsupport::whenModalOf<T>(act);
}

class GlobalUpdateSelection : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop by
        // itself before it uses a site that was not set up.
        if (IsSkipped())
            return;
        CurrentGroup.clear();
        // Ann, a user the administrator added, sees the North division only.
        Database &central = RequireSystemDatabase(QStringLiteral("CentralGlobal"));
        ASSERT_EQ(useradmin::AddUser(central, QStringLiteral("ANN"), false), QString());
        testsupport::setSecurityCode(central, QStringLiteral("ANN"), QStringLiteral("CLERK"));
        testsupport::restrictView(central, QStringLiteral("ANN"), QStringLiteral("Division"), QStringLiteral("North;"));
        // The user was added as ANN and signs in here as ann; the tests still expect the view of
        // ANN to apply. The name is saved before the employee list is opened with the user's
        // security code.
        SaveCurrentUserName(QStringLiteral("ann"));
        for (const auto &[staff, surname, division] : {std::tuple{"E1", "Adams", "North"}, std::tuple{"E2", "Brown", "South"},
                                                       std::tuple{"E3", "Clark", "North"}, std::tuple{"E4", "Doyle", "North"}})
            emp().execute(QStringLiteral("insert into Master (StaffNo, Surname, PostName, Division) values (:s, :n, :p, :d)"),
                          {{QStringLiteral("s"), QLatin1String(staff)}, {QStringLiteral("n"), QLatin1String(surname)},
                           {QStringLiteral("p"), QStringLiteral("Post ") + QLatin1String(staff)}, {QStringLiteral("d"), QLatin1String(division)}});
        hst = std::make_unique<TdmEmpHst>();
        dm = std::make_unique<TdmEmpDts>();
        dm->OpenEmployeeList(GetUserSecurityCode());
        groups::CreateGroupName(*hst, *modules->employee().zqLogFile, QStringLiteral("Mixed"));
        groups::AddMembers(*hst, *modules->employee().zqLogFile, QStringLiteral("Mixed"), {QStringLiteral("E2"), QStringLiteral("E3")});
        // Boxes raised during the set-up must not count, since the tests check the exact number.
        dialogs->clear();
    }
    void TearDown() override
    {
        // The data modules go before the base class takes its part down. After a skipped SetUp
        // both pointers are null and reset does nothing.
        dm.reset();
        hst.reset();
        FirstStartSiteTest::TearDown();
    }
    Database &emp() { return *modules->employee().dbsEmp; }
    static QStringList listed(const TfrmGlobUp &form, int column = 0)
    {
        QStringList rows;
        for (int i = 0; i < form.lstStaff->topLevelItemCount(); ++i)
            rows << form.lstStaff->topLevelItem(i)->text(column);
        return rows;
    }
    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dm;
};

TEST_P(GlobalUpdateSelection, AllVisibleEmployeesInListOrderAndAnEditedListWinsAfterTheRadioChanges)
{
    {
        // Nothing is chosen on this first form, so OK shows the default: everyone in the user's
        // view, without E2.
        TfrmGlobUp form;
        testsupport::click(form.cmdok);
        EXPECT_EQ(form.SelectedStaff, (QStringList{"E1", "E3", "E4"}));
    }
    TfrmGlobUp form;
    form.resize(1024, 700);
    form.show();
    EXPECT_EQ(testsupport::unusableControls(&form), QStringList());
    form.cmdEditList->click();
    EXPECT_EQ(listed(form), (QStringList{"E1", "E3", "E4"}));
    EXPECT_EQ(listed(form, 1), (QStringList{"Post E1", "Post E3", "Post E4"}));
    // Rows 0 and 2 are E1 and E4, so the deletion leaves E3 alone in the edited list.
    form.lstStaff->topLevelItem(0)->setSelected(true);
    form.lstStaff->topLevelItem(2)->setSelected(true);
    form.mnuDelete->trigger();
    form.cmdBack->click();
    form.rdoGroup->click();
    form.cboGroups->setCurrentText(QStringLiteral("Mixed"));
    testsupport::click(form.cmdok);
    EXPECT_EQ(form.SelectedStaff, QStringList{"E3"});
}

// The program's global insert chooses its employees through this form.
TEST_P(GlobalUpdateSelection, TheProgramsGlobalInsertChoosesThroughTheForm)
{
    RegisterEmployeeTools();
    ASSERT_TRUE(GlobalUpChooserInstalled());
    whenModalOf<TfrmGlobUp>([](TfrmGlobUp *form) {
        form->rdoGroup->click();
        form->cboGroups->setCurrentText(QStringLiteral("Mixed"));
        form->cmdok->click();
    });
    GlobalUpChoice choice;
    EXPECT_TRUE(ChooseGlobalUpEmployees(nullptr, choice));
    // The chooser is kept outside the test and would still be there for the next one, so it is
    // taken out before the results are checked.
    SetGlobalUpChooser({});
    // Mixed holds E2 and E3, but the staff numbers leave out E2, while the group name is handed
    // over as chosen.
    EXPECT_EQ(choice.staffNos, QStringList{"E3"});
    EXPECT_EQ(choice.group, QStringLiteral("Mixed"));
}

TEST_P(GlobalUpdateSelection, AGroupMemberOutsideTheViewIsListedButNotReturned)
{
    TfrmGlobUp form;
    form.rdoGroup->click();
    testsupport::click(form.cmdok); // no group chosen
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, MessageText(200));
    EXPECT_TRUE(form.SelectedStaff.isEmpty());
    form.cboGroups->setCurrentText(QStringLiteral("Mixed"));
    form.cmdEditList->click();
    EXPECT_EQ(listed(form), (QStringList{"E2", "E3"}));
    EXPECT_EQ(listed(form, 1), (QStringList{"", "Post E3"})); // E2 is not in the user's list
    // With the list emptied, E3 can only come from the group itself: E2 and E3 less the one
    // outside the view.
    form.lstStaff->clear();
    testsupport::click(form.cmdok);
    EXPECT_EQ(form.SelectedStaff, QStringList{"E3"});
}

TEST_P(GlobalUpdateSelection, AnEmptyFilterSelectsNobodyAndTheUserIsTold)
{
    whenModalOf<TfrmGlobUp>([](TfrmGlobUp *form) {
        form->rbFilter->setChecked(true);
        form->dlgEmployee->setFieldValue(QStringLiteral("Surname"), QStringLiteral("Zz"));
        form->dlgEmployee->applyFilter();
        form->cmdok->click();
    });
    // The old entry must not survive: the last check expects E4 alone after the run that succeeds.
    QStringList staff{QStringLiteral("old")};
    QString group;
    EXPECT_FALSE(RunGlobalUpdateSelection(nullptr, staff, group));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("No employees were selected."));
    // A filter that matches: only those the user may see.
    whenModalOf<TfrmGlobUp>([](TfrmGlobUp *form) {
        form->rbFilter->setChecked(true);
        // Brown (E2) and Doyle (E4) both contain an o, but Brown is in South, so E4 alone may come
        // back.
        form->dlgEmployee->setFieldValue(QStringLiteral("Surname"), QStringLiteral("%o%"));
        form->dlgEmployee->applyFilter();
        form->cmdok->click();
    });
    EXPECT_TRUE(RunGlobalUpdateSelection(nullptr, staff, group));
    EXPECT_EQ(staff, QStringList{"E4"});
}

INSTANTIATE_TEST_SUITE_P(Drivers, GlobalUpdateSelection, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
