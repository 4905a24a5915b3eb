/*
 * Tests the appraisal page on a copy of a freshly started site: adding, saving and deleting an
 * appraisal together with its detail rows. The fixture stores one employee, opens the employee
 * list and builds the page through its menu registration. Tests click the page's own buttons,
 * answer its dialogs by script and then compare the page's queries with counts taken straight from
 * the tables. The record key is predicted from the site's counter, so it has to be read before the
 * first appraisal is added.
 */
#include "Clock.h"
#include "ModalWindows.h"
#include "UnityId.h"
#include "forms/fEmpApr.h"

#include "Common.h"
#include "DBEdit.h"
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
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

template <class T>
void whenModalOf(const std::function<void(T *)> &act)
{
    // Arm this before the click that opens the dialog, as the click does not return while the
    // dialog is open.
    testsupport::whenModalOf<T>(act);
}

// On a copy of the site the first start makes.
class AppraisalPage : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        SaveCurrentUserName(QStringLiteral("ANN"));
        CurrentUser = QStringLiteral("ANN");
        CurrentGroup.clear();
        // The next key of the site's counter.
        nextKey = RequireSystemDatabase(QStringLiteral("Vezoza-VU")).scalar(QStringLiteral("select iUnique from SYSNO")).toInt() + 1;
        // Has to be stored before the employee list is opened, so that E1 is there as the current
        // employee.
        emp().execute(QStringLiteral("insert into Master (StaffNo, Surname) values ('E1', 'Adams')"));
        hst = std::make_unique<TdmEmpHst>();
        dm = std::make_unique<TdmEmpDts>();
        dm->OpenEmployeeList(QString());
        TfrmMainForm::ClearRegistrations();
        RegisterEmployeeTools();
        page = qobject_cast<TfrmEmpApr *>(TfrmMainForm::RegisteredScreen(670).second());
        page->resize(1024, 700);
        page->show();
        QApplication::processEvents();
        dialogs->clear();
    }
    void TearDown() override
    {
        // The page can be null when SetUp was skipped. It is closed and deleted before the data
        // modules it works with.
        if (page)
            page->close();
        QApplication::processEvents();
        delete page.data();
        TfrmMainForm::ClearRegistrations();
        dm.reset();
        hst.reset();
        FirstStartSiteTest::TearDown();
    }
    Database &emp() { return *modules->employee().dbsEmp; }
    QList<bool> detailButtons() const
    {
        // Nine flags in three groups, Ass, Obj and Trn, each as Add, Edit, Delete. The Edit button
        // of the second group is therefore at index 4.
        QList<bool> enabled;
        for (QToolButton *b : {page->btnAddAss, page->btnEditAss, page->btnDeleteAss, page->btnAddObj, page->btnEditObj, page->btnDeleteObj,
                               page->btnAddTrn, page->btnEditTrn, page->btnDeleteTrn})
            enabled << b->isEnabled();
        return enabled;
    }
    // A table name cannot be a bound parameter, so it is joined to the statement; callers pass
    // literals.
    int count(const char *table) { return emp().scalar(QStringLiteral("select count(*) from ") + QLatin1String(table)).toInt(); }
    void addAssessment(const QString &criteria, bool ok)
    {
        // Fills in the dialog and leaves it by OK or Cancel. Text and choice are captured by copy,
        // and the callback is armed before the button is clicked.
        whenModalOf<TfrmAprAssess>([criteria, ok](TfrmAprAssess *dialog) {
            dialog->edtText->enterText(criteria);
            qobject_cast<DBEdit *>(dialog->edtSecond)->enterText(QStringLiteral("4"));
            (ok ? dialog->cmdok : dialog->cmdCancel)->click();
        });
        page->btnAddAss->click();
    }

    int nextKey = 0;
    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dm;
    QPointer<TfrmEmpApr> page;
};

TEST_P(AppraisalPage, ANewAppraisalKeepsItsDetailsUnderItsNumberAndRefusesAnEarlierNextDate)
{
    EXPECT_EQ(testsupport::unusableControls(page), QStringList());
    EXPECT_EQ(detailButtons(), QList<bool>(9, false)); // browsing: no detail changes
    page->cmdAdd->click();
    Query &apr = hst->qryEmpApr;
    // The number is taken as soon as Add is clicked, not on saving, so details can be stored under
    // it from the start.
    EXPECT_EQ(apr.fieldByName(QStringLiteral("IApprNo")).asInteger(), nextKey);
    EXPECT_EQ(apr.fieldByName(QStringLiteral("AppraisalDate")).asDateTime().date(), wallclock::today());
    // While adding, only the three Add buttons are enabled, since there is no detail row yet to
    // edit or delete.
    EXPECT_EQ(detailButtons(), (QList<bool>{true, false, false, true, false, false, true, false, false}));
    addAssessment(QStringLiteral("Teamwork"), true);
    addAssessment(QStringLiteral("Dropped"), false); // a cancelled dialog leaves no row
    EXPECT_EQ(hst->qryEmpAst.recordCount(), 1);
    // The one assessment enables Edit and Delete in its own group only.
    EXPECT_EQ(detailButtons(), (QList<bool>{true, true, true, true, false, false, true, false, false}));

    // Yesterday is before the appraisal date, which is today, so saving must be refused.
    apr.fieldByName(QStringLiteral("NextAppraisalDate")).setValue(QDateTime(wallclock::today().addDays(-1), QTime()));
    page->cmdSave->click();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes().first().text.endsWith(MessageText(188)));
    // The refusal stores neither the appraisal nor its assessment, and the row stays in insert
    // state so that the date can be corrected and saved again.
    EXPECT_EQ(count("Apprais"), 0);
    EXPECT_EQ(count("Assess"), 0);
    EXPECT_EQ(apr.state(), dsInsert);

    apr.fieldByName(QStringLiteral("NextAppraisalDate")).setValue(QDateTime(wallclock::today().addYears(1), QTime()));
    page->cmdSave->click();
    EXPECT_EQ(count("Apprais"), 1);
    // The assessment entered before the refusal survives it and is stored under the appraisal's
    // number.
    EXPECT_EQ(emp().scalar(QStringLiteral("select IApprNo from Assess where ACriteria = 'Teamwork'")).toInt(), nextKey);
    EXPECT_EQ(emp().scalar(QStringLiteral("select StaffNo from Apprais")).toString(), QStringLiteral("E1"));
    EXPECT_EQ(detailButtons(), QList<bool>(9, false));
}

TEST_P(AppraisalPage, DeletingAnAppraisalRemovesItsDetailsAndLeavesNoLock)
{
    page->cmdAdd->click();
    addAssessment(QStringLiteral("Teamwork"), true);
    page->cmdSave->click();
    ASSERT_EQ(count("Assess"), 1);
    dialogs->clear();
    // Answers the question whether to delete.
    dialogs->enqueue(DialogService::Yes);
    page->cmdDelete->click();
    EXPECT_EQ(count("Apprais"), 0);
    EXPECT_EQ(count("Assess"), 0);
    // The delete must give back any lock it took.
    EXPECT_EQ(count("TLock"), 0);
    // Another user's lock on the employee's record refuses the delete and keeps it.
    page->cmdAdd->click();
    page->cmdSave->click();
    // Written straight into the lock table, as if BOB had the record of E1 open on this page.
    emp().execute(QStringLiteral("insert into TLock (ALockID, ALockRecord, ALockUser) values ('frmEmpApr', 'E1', 'BOB')"));
    dialogs->clear();
    dialogs->enqueue(DialogService::Yes);
    page->cmdDelete->click();
    EXPECT_EQ(count("Apprais"), 1);
    // The first box is the question and the second the refusal, which ends with the name of the
    // lock's holder.
    ASSERT_EQ(dialogs->boxes().size(), 2);
    EXPECT_TRUE(dialogs->boxes().at(1).text.endsWith(QStringLiteral("BOB")));
    EXPECT_EQ(count("TLock"), 1); // the other user's lock stays
}

INSTANTIATE_TEST_SUITE_P(Drivers, AppraisalPage, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
