#pragma once

// The main window of the pay and company screens as a user meets it: the site the program's
// first start makes, the data modules the program's start makes over it, employees on file as
// Employee Details adds them, the window shown and its start finished, then its items chosen
// from the menu bar with the mouse.

#include "Common.h"
#include "FirstStartSite.h"
#include "MainWindowStart.h"
#include "TestSite.h"
#include "UserInput.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_EmpTrk.h"
#include "forms/fMainForm.h"
#include "forms/uPayCompanyScreens.h"
#include "uSettings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace paycompanytest {

// Shows the window and waits for its start to finish: its menu items follow the state the
// start finds (employees on file or not).
inline void showStarted(TfrmMainForm &form)
{
    EXPECT_TRUE(testsupport::showStarted(form));
}

// The window's screen named `name` among its open ones; null when it is not open.
inline QMdiSubWindow *shownScreen(TfrmMainForm &form, const char *name)
{
    for (QMdiSubWindow *w : form.MDIArea()->subWindowList()) {
        if (w->widget() && w->widget()->objectName() == QLatin1String(name))
            return w;
    }
    return nullptr;
}

class MainWindowSite : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        LanguageCode = QStringLiteral("EN");
        hst = std::make_unique<TdmEmpHst>();
        dts = std::make_unique<TdmEmpDts>();
        trk = std::make_unique<TdmEmpTrk>();
        // As the program's start passes the current employee to the window's commands.
        TfrmMainForm::RegisterCurrentStaffNo([this] {
            return dts->qryEmpDts.active() && !dts->qryEmpDts.isEmpty() ? dts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString()
                                                                          : QString();
        });
        TfrmMainForm::ClearRegistrations();
        RegisterPayCompanyScreens();
        dialogs->clear();
    }
    void TearDown() override
    {
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TfrmMainForm::ClearRegistrations();
        TfrmMainForm::RegisterCurrentStaffNo({});
        trk.reset();
        dts.reset();
        hst.reset();
        FirstStartSiteTest::TearDown();
    }

    Database &employee() { return *modules->employee().dbsEmp; }

    // An employee on file, as Employee Details adds one: the window's employee items are usable
    // once there are employees.
    void addEmployeeOnFile(const QString &staffNo, const QString &surname)
    {
        testsupport::TestSite::insertRow(employee(), QStringLiteral("Master"),
                                         {{QStringLiteral("StaffNo"), staffNo}, {QStringLiteral("Surname"), surname}});
    }

    // The main window made and shown, its start finished, over the employees on file then.
    TfrmMainForm &startWindow()
    {
        dts->OpenEmployeeList(QString());
        form = std::make_unique<TfrmMainForm>();
        showStarted(*form);
        dialogs->clear();
        return *form;
    }

    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dts;
    std::unique_ptr<TdmEmpTrk> trk;
    std::unique_ptr<TfrmMainForm> form;
};

} // namespace paycompanytest
