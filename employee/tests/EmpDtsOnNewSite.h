#pragma once

#include "DefaultHolidayScheme.h"
#include "MainWindowStandIn.h"
#include "forms/fEmpDts.h"

#include "DBEdit.h"
#include "Field.h"
#include "FirstStartSite.h"
#include "ProgramLibraries.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "UserInput.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_EmpTrk.h"
#include "d_GblHR.h"

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

// Employee Details shown on a first-start site with its default holiday scheme, the employee
// data modules made and the employee list open; prepareSite() adds what a test's site needs
// before the modules read it.
class EmpDtsOnNewSite : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        // Without this check, a skipped base SetUp would fall through to the use of modules below.
        if (IsSkipped())
            return;
        UseProgramLibraries();
        AddDefaultHolidayScheme(modules->global());
        prepareSite();
        hst = std::make_unique<TdmEmpHst>();
        dts = std::make_unique<TdmEmpDts>();
        trk = std::make_unique<TdmEmpTrk>();
        main = std::make_unique<MainWindowStandIn>();
        dts->OpenEmployeeList(QString());
        details = new TfrmEmpDts;
        // Replaces the duplicate search with one that returns a default result at once, so saving
        // does not depend on a real search.
        details->RunDuplicateSearch = [] { return TfrmEmpDts::DuplicateSearchResult{}; };
        details->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        delete details.data();
        // Objects released with deleteLater would otherwise wait for an event loop; flushing them
        // here lets them go while the data modules still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        trk.reset();
        dts.reset();
        hst.reset();
        FirstStartSiteTest::TearDown();
    }

    // Runs once the default scheme is stored but before hst, dts, trk and details exist, so an
    // override must not use those.
    virtual void prepareSite() {}

    Query &list() { return dts->qryEmpDts; }

    // An employee added on Employee Details and saved.
    void addEmployee(const QString &staffNo, const QString &surname)
    {
        testsupport::click(details->cmdAdd);
        // A failed assertion leaves only this helper, not the calling test. The check keeps the
        // typing below from landing on an existing record.
        ASSERT_EQ(list().state(), dsInsert);
        details->edtEmpNo->enterText(staffNo);
        details->edtSurname->enterText(surname);
        details->edtForenames->enterText(QStringLiteral("Pat"));
        // The joining date is set on the field itself, not typed into a control.
        list().fieldByName(QStringLiteral("DateofJoin")).setAsDateTime(QDateTime(QDate(2020, 1, 6), QTime(0, 0)));
        testsupport::click(details->cmdSave);
        // Back in browse state means the save went through; otherwise the failure shows the last
        // dialog's text, if there was one.
        ASSERT_EQ(list().state(), dsBrowse) << (dialogs->boxes().isEmpty() ? std::string() : dialogs->boxes().last().text.toStdString());
    }

    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dts;
    std::unique_ptr<TdmEmpTrk> trk;
    std::unique_ptr<MainWindowStandIn> main;
    // Clears itself if the form is deleted elsewhere, so the delete in TearDown cannot hit it
    // twice.
    QPointer<TfrmEmpDts> details;
};
