// The first employee of a new office, added on Employee Details right after the program's
// first start, with the program's own calculation library: one click on Save stores him, and
// an office without a holiday scheme is told what to set up first.

#include "UnityId.h"
#include "forms/fEmpDts.h"
#include "forms/fMainForm.h"

#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBLookupCombo.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "FirstStartSite.h"
#include "MainWindowRoute.h"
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
#include "uFirstStart.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

void RegisterEmployeeScreens();

namespace { namespace KESTRUM_UNITY_ID {

class FirstEmployee : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        UseProgramLibraries();
        hst = std::make_unique<TdmEmpHst>();
        dts = std::make_unique<TdmEmpDts>();
        trk = std::make_unique<TdmEmpTrk>();
        TfrmMainForm::ClearRegistrations();
        RegisterEmployeeScreens();
    }

    void TearDown() override
    {
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TfrmMainForm::ClearRegistrations();
        trk.reset();
        dts.reset();
        hst.reset();
        FirstStartSiteTest::TearDown();
    }

    void openDetails()
    {
        dts->OpenEmployeeList(QString());
        main = std::make_unique<TfrmMainForm>();
        // Employee Details from its menu item, as the user opens it.
        employeetest::chooseTagged(*main, 590);
        for (QMdiSubWindow *frame : main->MDIArea()->subWindowList()) {
            if (auto *screen = qobject_cast<TfrmEmpDts *>(frame->widget()))
                details = screen;
        }
        ASSERT_NE(details.data(), nullptr);
        details->RunDuplicateSearch = [] { return TfrmEmpDts::DuplicateSearchResult{}; };
        dialogs->clear();
    }

    // A holiday scheme as the office saves it on Holiday Schemes before giving it service
    // bands (the flags a new scheme there starts with, in days, by service): a name, and the
    // default mark that gives it to new employees.
    void addHolidayScheme(const QString &name, bool isDefault)
    {
        Query &schemes = modules->global().qryCmpHSch;
        if (!schemes.active())
            schemes.open();
        schemes.append();
        schemes.fieldByName(QStringLiteral("AScheme")).setAsString(name);
        for (const char *flag : {"LCarryOver", "LIncludeWeekends", "LIncludeExceptions", "LDefaultScheme", "LAllPerMthServed",
                                 "LRounding", "LUseGrades", "LVariableScheme"})
            schemes.fieldByName(QLatin1String(flag)).setAsString(QStringLiteral("False"));
        schemes.fieldByName(QStringLiteral("AType")).setAsString(QStringLiteral("Days"));
        schemes.fieldByName(QStringLiteral("LAllPerMthServed")).setAsString(QStringLiteral("True"));
        schemes.fieldByName(QStringLiteral("LDefaultScheme")).setAsString(isDefault ? QStringLiteral("True") : QStringLiteral("False"));
        schemes.post();
        Query::applyUpdates(*schemes.database(), {&schemes});
        // The screen's save reads the scheme list again for the other screens.
        Query &lookup = modules->global().qryLUScheme;
        if (lookup.active()) {
            lookup.close();
            lookup.open();
        }
    }

    // Add, and the new employee's number, names and date of joining typed in (the date still
    // in its picker, as when Save is clicked straight after typing it).
    void addAndType()
    {
        testsupport::click(details->cmdAdd);
        ASSERT_EQ(dts->qryEmpDts.state(), dsInsert);
        testsupport::typeAndLeave(details->edtEmpNo, QStringLiteral("E1"));
        testsupport::typeAndLeave(details->edtSurname, QStringLiteral("Adams"));
        testsupport::typeAndLeave(details->edtForenames, QStringLiteral("Ann"));
        testsupport::showTab(details->pgcAddInfo, details->tbsDates);
        testsupport::focusIn(details->dtpDateOfJoin);
        QTest::keyClicks(details->dtpDateOfJoin, QStringLiteral("06012020"));
    }

    int stored() { return dmEmpCom->dbsEmp->scalar(QStringLiteral("select count(*) from Master where StaffNo = 'E1'")).toInt(); }

    QString boxTexts() const
    {
        QStringList texts;
        for (const auto &box : dialogs->boxes())
            texts << box.text;
        return texts.join(QStringLiteral(" | "));
    }

    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dts;
    std::unique_ptr<TdmEmpTrk> trk;
    std::unique_ptr<TfrmMainForm> main;
    QPointer<TfrmEmpDts> details;
};

// The office's default scheme, set up without service bands yet: the new employee has it on
// Add, and one click on Save stores him, whatever the library says of the allowance.
TEST_P(FirstEmployee, OneSaveStoresTheEmployee)
{
    addHolidayScheme(QStringLiteral("Standard"), true);
    openDetails();
    addAndType();
    EXPECT_EQ(details->cboScheme->currentText(), QStringLiteral("Standard"));
    testsupport::click(details->cmdSave);
    EXPECT_EQ(stored(), 1) << boxTexts().toStdString();
    EXPECT_EQ(dts->qryEmpDts.state(), dsBrowse) << boxTexts().toStdString();
}

// Right after the first start there is no holiday scheme: the new employee is refused with
// the place to set one up; with schemes but none marked default, the user is asked to choose
// one on the Leave page.
TEST_P(FirstEmployee, WithoutAHolidaySchemeTheOfficeIsToldWhatToSetUp)
{
    struct Case
    {
        const char *name;
        bool addScheme;
        bool told;
    };
    for (const Case &c : {Case{"no scheme", false, true}, Case{"no default scheme", true, false}}) {
        SCOPED_TRACE(c.name);
        if (c.addScheme)
            addHolidayScheme(QStringLiteral("Standard"), false);
        if (!details)
            openDetails();
        else
            testsupport::click(details->cmdCancel);
        dialogs->clear();
        addAndType();
        testsupport::click(details->cmdSave);
        EXPECT_EQ(stored(), 0);
        EXPECT_EQ(dts->qryEmpDts.state(), dsInsert);
        ASSERT_EQ(dialogs->boxes().size(), 1);
        const QString text = dialogs->boxes().first().text;
        EXPECT_TRUE(text.contains(QStringLiteral("The employee's holiday scheme was not found."))) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("Settings > Holiday/ Absence Settings > Holiday Schemes...")), c.told) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("Please choose a holiday scheme for the employee.")), !c.told) << text.toStdString();
        EXPECT_EQ(details->pgcAddInfo->currentWidget(), details->tbsLeave);
    }
    // The scheme set up (the employee still on the screen), chosen on the Leave page: one
    // Save stores him.
    addHolidayScheme(QStringLiteral("Office"), true);
    dialogs->clear();
    testsupport::chooseByKeys(details->cboScheme, QStringLiteral("Office"));
    testsupport::click(details->cmdSave);
    EXPECT_EQ(stored(), 1) << boxTexts().toStdString();
    EXPECT_EQ(dts->qryEmpDts.state(), dsBrowse) << boxTexts().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Drivers, FirstEmployee, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
