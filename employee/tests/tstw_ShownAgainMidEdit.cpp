#include "DefaultHolidayScheme.h"
#include "MainWindowStandIn.h"
#include "UnityId.h"
#include "forms/fEmpDts.h"
#include "forms/fEmpRecPages.h"
#include "forms/fMainForm.h"
#include "forms/zqSetStatesUi.h"

#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "FirstStartSite.h"
#include "Paths.h"
#include "ProgramLibraries.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "UserInput.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_EmpTrk.h"
#include "d_GblHR.h"
#include "uEmpRecPages.h"
#include "uFirstStart.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>

// A record screen hidden while a record is being added or edited and shown again: Save and
// Cancel are still there and usable, and they finish the edit.

namespace { namespace KESTRUM_UNITY_ID {

class ShownAgainMidEdit : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        UseProgramLibraries();
        addHolidayScheme();
        hst = std::make_unique<TdmEmpHst>();
        dts = std::make_unique<TdmEmpDts>();
        trk = std::make_unique<TdmEmpTrk>();
        main = std::make_unique<MainWindowStandIn>();
        TfrmMainForm::ClearRegistrations();
        RegisterEmployeeRecordPages();
        dts->OpenEmployeeList(QString());
        details = new TfrmEmpDts;
        details->RunDuplicateSearch = [] { return TfrmEmpDts::DuplicateSearchResult{}; };
        details->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        delete page.data();
        delete details.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TfrmMainForm::ClearRegistrations();
        main.reset();
        trk.reset();
        dts.reset();
        hst.reset();
        FirstStartSiteTest::TearDown();
    }

    Database &emp() { return *dmEmpCom->dbsEmp; }
    int count(const QString &sql) { return emp().scalar(sql).toInt(); }

    // The screen hidden and shown again, as a window put away and brought back.
    static void hideAndShow(QWidget &screen)
    {
        screen.hide();
        QApplication::processEvents();
        screen.show();
        QApplication::processEvents();
    }

    // Save and Cancel as the user finds them on a screen adding or editing a record.
    static void expectSaveAndCancel(TfrmBaseBasic &screen)
    {
        for (QToolButton *button : {screen.cmdSave, screen.cmdCancel}) {
            EXPECT_TRUE(button->isVisibleTo(&screen)) << button->objectName().toStdString();
            EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        }
        for (QToolButton *button : {screen.cmdAdd, screen.cmdEdit})
            EXPECT_FALSE(button->isVisibleTo(&screen)) << button->objectName().toStdString();
    }

    // What the office fills in for the new employee E1 on Employee Details.
    void fillNewEmployee()
    {
        Query &list = dts->qryEmpDts;
        list.fieldByName(QStringLiteral("StaffNo")).setAsString(QStringLiteral("E1"));
        list.fieldByName(QStringLiteral("Surname")).setAsString(QStringLiteral("Adams"));
        list.fieldByName(QStringLiteral("Forenames")).setAsString(QStringLiteral("Ann"));
        list.fieldByName(QStringLiteral("DateofJoin")).setAsDateTime(QDateTime(QDate(2020, 1, 6), QTime(0, 0)));
    }

    // The employee E1 added on Employee Details and saved.
    void addEmployee()
    {
        testsupport::click(details->cmdAdd);
        Query &list = dts->qryEmpDts;
        ASSERT_EQ(list.state(), dsInsert);
        fillNewEmployee();
        testsupport::click(details->cmdSave);
        ASSERT_EQ(list.state(), dsBrowse) << (dialogs->boxes().isEmpty() ? std::string() : dialogs->boxes().last().text.toStdString());
    }

    // The site's default holiday scheme, as the office sets it up on Holiday Schemes (new
    // employees take it).
    void addHolidayScheme()
    {
        AddDefaultHolidayScheme(modules->global());
    }

    // A record page opened as the main window opens it, by its command number.
    TfrmEmpRecPage &openPage(const QString &form)
    {
        const RecordPage *found = FindRecordPage(form);
        EXPECT_NE(found, nullptr);
        page = static_cast<TfrmEmpRecPage *>(TfrmMainForm::RegisteredScreen(found->screenTag).second());
        page->show();
        QApplication::processEvents();
        return *page;
    }

    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dts;
    std::unique_ptr<TdmEmpTrk> trk;
    std::unique_ptr<MainWindowStandIn> main;
    QPointer<TfrmEmpDts> details;
    QPointer<TfrmEmpRecPage> page;
};

// Employee Details shown again while a new employee is typed: Cancel drops him, and Save
// after a second hiding stores him.
TEST_P(ShownAgainMidEdit, EmployeeDetailsKeepsSaveAndCancel)
{
    Query &list = dts->qryEmpDts;
    testsupport::click(details->cmdAdd);
    ASSERT_EQ(list.state(), dsInsert);
    hideAndShow(*details);
    ASSERT_EQ(list.state(), dsInsert);
    expectSaveAndCancel(*details);
    testsupport::click(details->cmdCancel);
    EXPECT_EQ(list.state(), dsBrowse);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Master")), 0);

    testsupport::click(details->cmdAdd);
    fillNewEmployee();
    hideAndShow(*details);
    expectSaveAndCancel(*details);
    testsupport::click(details->cmdSave);
    EXPECT_EQ(list.state(), dsBrowse);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Master where StaffNo = 'E1'")), 1);
    EXPECT_TRUE(details->cmdAdd->isVisibleTo(details));
    EXPECT_FALSE(details->cmdSave->isVisibleTo(details));
}

// A record page shown again while a row is added and while it is edited: Save stores what
// was typed, Cancel keeps the stored row.
TEST_P(ShownAgainMidEdit, ARecordPageKeepsSaveAndCancel)
{
    addEmployee();
    TfrmEmpRecPage &bank = openPage(QStringLiteral("frmEmpBnk"));
    Query &rows = *bank.RecordQuery();
    testsupport::click(bank.cmdAdd);
    ASSERT_EQ(rows.state(), dsInsert);
    rows.fieldByName(QStringLiteral("ANAME")).setAsString(QStringLiteral("City Bank"));
    hideAndShow(bank);
    ASSERT_EQ(rows.state(), dsInsert);
    expectSaveAndCancel(bank);
    testsupport::click(bank.cmdSave);
    EXPECT_EQ(rows.state(), dsBrowse);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Bank where StaffNo = 'E1' and ANAME = 'City Bank'")), 1);

    testsupport::click(bank.cmdEdit);
    ASSERT_EQ(rows.state(), dsEdit);
    rows.fieldByName(QStringLiteral("ANAME")).setAsString(QStringLiteral("Town Bank"));
    hideAndShow(bank);
    ASSERT_EQ(rows.state(), dsEdit);
    expectSaveAndCancel(bank);
    testsupport::click(bank.cmdCancel);
    EXPECT_EQ(rows.state(), dsBrowse);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Bank where StaffNo = 'E1' and ANAME = 'City Bank'")), 1);
    EXPECT_TRUE(bank.cmdEdit->isVisibleTo(&bank));
    EXPECT_TRUE(bank.cmdEdit->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Drivers, ShownAgainMidEdit, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
