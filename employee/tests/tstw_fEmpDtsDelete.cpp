#include "MainWindowStandIn.h"
#include "UnityId.h"
#include "forms/fDelete.h"
#include "forms/fEmpDts.h"
#include "forms/fEmpDtsDelete.h"
#include "forms/zqSetStatesUi.h"

#include "Common.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "Query.h"
#include "ModalWindows.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "FirstStartSite.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "uConnections.h"
#include "uLocks.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

using FakeMainWindow = MainWindowStandIn;

// The Employee Details screen's Delete on E1 and E2, each with a bank row.
// On a copy of the site the first start makes.
class EmpDtsDeleteTest : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be tested again
        // here before the site's databases are touched.
        if (IsSkipped())
            return;
        SaveCurrentUserName(QStringLiteral("ANN"));
        LanguageCode = QStringLiteral("EN");
        CurrentGroup.clear();
        // The delete asks through the dialog service, whatever form an earlier test installed.
        SetEmployeeDeleteConfirmation({});
        for (const char *staff : {"E1", "E2"}) {
            testsupport::TestSite::insertRow(emp(), QStringLiteral("Master"),
                                             {{QStringLiteral("StaffNo"), QLatin1String(staff)}, {QStringLiteral("Surname"), QStringLiteral("Smith")},
                                              {QStringLiteral("Forenames"), QStringLiteral("Jo")}});
            // The key is taken from the digit in the staff number: '1' - '0' gives 1 for E1, and
            // E2 gets 2.
            testsupport::TestSite::insertRow(emp(), QStringLiteral("Bank"),
                                             {{QStringLiteral("StaffNo"), QLatin1String(staff)}, {QStringLiteral("IKey"), staff[1] - '0'}});
        }
        hst = std::make_unique<TdmEmpHst>();
        dts = std::make_unique<TdmEmpDts>();
        main = std::make_unique<FakeMainWindow>();
        dts->OpenEmployeeList(QString());
        form = new TfrmEmpDts;
        form->show();
        QApplication::processEvents();
        // Boxes raised while the form opened are dropped, so that first() and last() in a test
        // refer to its own clicks.
        dialogs->clear();
    }

    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the form goes before the data modules it
        // was opened on. The QPointer is null if the form has already been destroyed, and deleting
        // null does nothing.
        delete form.data();
        main.reset();
        dts.reset();
        hst.reset();
        FirstStartSiteTest::TearDown();
    }

    Database &emp() { return *modules->employee().dbsEmp; }
    int count(const QString &sql) { return emp().scalar(sql).toInt(); }
    QString lastBox() const { return dialogs->boxes().isEmpty() ? QString() : dialogs->boxes().last().text; }
    // Types the word, answers the question and deletes the current employee.
    void deleteCurrent(const QString &typed = QStringLiteral("delete"), int answer = ScriptedDialogService::Yes)
    {
        // The replies are taken in the order they are queued, so the typed word must come before
        // the Yes or No.
        dialogs->enqueue(typed);
        dialogs->enqueue(answer);
        form->cmdDelete->click();
    }

    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dts;
    std::unique_ptr<FakeMainWindow> main;
    QPointer<TfrmEmpDts> form;
};

TEST_P(EmpDtsDeleteTest, DeletesTheConfirmedEmployeeAndTheLastOneLeavesState2)
{
    // Not confirmed: nothing changes.
    dialogs->enqueue(QVariant()); // the typing prompt cancelled
    // Only the cancelled prompt is queued, with no Yes or No behind it, as a cancel has to end the
    // delete at once.
    form->cmdDelete->click();
    deleteCurrent(QStringLiteral("delete"), ScriptedDialogService::No);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Master")), 2);
    EXPECT_EQ(dialogs->boxes().first().caption, QStringLiteral("Employee E1 Jo Smith"));

    deleteCurrent();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Master")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Bank WHERE StaffNo = 'E1'")), 0);
    // With E1 gone the query stands on E2, which is why the next deleteCurrent() removes E2
    // without any navigation. The state stays 1 while an employee is left and becomes 2 when the
    // list is empty.
    EXPECT_EQ(dts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E2"));
    EXPECT_EQ(main->rights->CurrentState(), 1);
    // Capitals are accepted too, so the word is compared without regard to case.
    deleteCurrent(QStringLiteral("DELETE"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Master")), 0);
    EXPECT_EQ(main->rights->CurrentState(), 2);
    // The delete's own lock is gone.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TLock")), 0);
}

TEST_P(EmpDtsDeleteTest, AWrongWordAsksAgainAndALockOfAnotherScreenRefuses)
{
    // BOB holds E1 from another screen before the delete starts. The queue then reads "remove",
    // Ok, "delete", Yes: the wrong word costs one box and brings the prompt back, and the refusal
    // naming BOB is the last box.
    ASSERT_TRUE(LockEmployeeRecord(QStringLiteral("E1"), QStringLiteral("frmEmpBnk"), QStringLiteral("BOB")));
    dialogs->enqueue(QStringLiteral("remove"));
    dialogs->enqueue(ScriptedDialogService::Ok); // the box about the word
    deleteCurrent();
    QStringList texts;
    for (const auto &box : dialogs->boxes())
        texts << box.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("Please enter the word delete if you wish to remove this employee")));
    EXPECT_EQ(lastBox(), MessageHeading(503) + MessageText(503) + QStringLiteral(" BOB"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Master")), 2);
    // The other screen's lock stays.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TLock")), 1);
}

// The program's confirmation is the delete form, captioned with the employee.
TEST_P(EmpDtsDeleteTest, TheProgramsDeleteFormConfirmsTheDelete)
{
    InstallEmployeeDeleteForm();
    QString caption;
    // The handler is registered before the click, since the click does not return until the modal
    // form has closed. An ASSERT inside the lambda leaves only the lambda, not the test.
    testsupport::whenModal([&caption](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmDelete *>(modal);
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        dialog->edtDelete->setText(QStringLiteral("Delete"));
        dialog->cmdok->click();
    });
    // Just the Yes is queued here; the word is typed into the form itself.
    dialogs->enqueue(ScriptedDialogService::Yes);
    form->cmdDelete->click();
    // The installed confirmation outlives the fixture, so it is reset before the checks.
    SetEmployeeDeleteConfirmation({});
    EXPECT_EQ(caption, QStringLiteral("Employee E1 Jo Smith"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Master")), 1);
}

// Each TEST_P above runs once per database kind in kindVector(), with the kind in the test's name.
INSTANTIATE_TEST_SUITE_P(Drivers, EmpDtsDeleteTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
