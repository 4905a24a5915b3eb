// A new office's pay year walked through the running program on a site the program set up
// itself: the company, two employees, their starting pay by a global new record, the
// administrator's switch for pay formulas, a global increase whose new record takes the
// site's formula, the statistics return written into the template the new site has, E1's sick
// leave, and in the absence reporter the summary from the definitions the new site has and the
// reports the new machine has saved.
//   Starting pay 26,000 a year each from 2024; 10 % from 2025 gives 28,600; the formula
//   "NPay / 13" gives E1's 2025 record a pay per period of 2,200. E1 is sick Monday 2 to
//   Wednesday 4 June 2025: 3 days lost.
#include "UnityId.h"
#include "MonthSteps.h"
#include "WalkRoad.h"

#include "DBComboBox.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "ModalWindows.h"
#include "Query.h"
#include "TestEnv.h"
#include "Workbook.h"
#include "ExcelApplication.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "forms/fAbsAnl.h"
#include "forms/fAbsenceSettings.h"
#include "forms/fCSO.h"
#include "forms/fCmpPPD.h"
#include "forms/fEmpAbs.h"
#include "forms/fEmpDts.h"
#include "forms/fEmpPay.h"
#include "forms/fFmlaBuilder.h"
#include "forms/fRepMain.h"
#include "uReporter.h"
#include "uShared.h"
#include "uSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

namespace { namespace KESTRUM_UNITY_ID {

using walk::choose;
using walk::current;
using walk::emp;
using walk::typeDate;
using walk::hr;
using walk::menuItem;
using walk::openedChild;
using walk::addEmployee;
using walk::employeeDetails;
using walk::whenModalIs;
using walk::allowFormulas;
using walk::raiseWithFormula;
using walk::statisticsReturn;

void shot(QWidget *w, const char *name)
{
    walk::shot(w, name, "pay-");
}

constexpr const char *Company = "Harbour Foods Ltd";

void companySetUp(TfrmMainForm &form)
{
    if (auto *f = walk::setUpCompany(form, QLatin1String(Company)))
        f->parentWidget()->close();
}

void holidayScheme(TfrmMainForm &form)
{
    if (auto *f = walk::addStandardHolidayScheme(form))
        f->parentWidget()->close();
}

// Sick Leave, the category the reporter reads.
void absenceCategory(TfrmMainForm &form)
{
    choose(form, "mnuHolSet");
    auto *f = openedChild<TfrmAbsenceSettings>(form);
    ASSERT_NE(f, nullptr);
    f->cmdAdd->click();
    QTest::keyClicks(f->edtCategory, QStringLiteral("Sick Leave"));
    if (f->chkAnnual->isChecked())
        f->chkAnnual->click();
    f->cmdSave->click();
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from tabsSet")).toInt(), 1);
    f->parentWidget()->close();
}

void twoEmployees(TfrmMainForm &form)
{
    TfrmEmpDts *f = employeeDetails(form);
    ASSERT_NE(f, nullptr);
    for (const auto &[staffNo, surname] : {std::pair{"E1", "Walsh"}, std::pair{"E2", "Doyle"}}) {
        addEmployee(*f, {{"StaffNo", staffNo}, {"Surname", surname}, {"Forenames", "Sam"}, {"DateofJoin", QDate(2020, 1, 6)}});
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Master")).toInt(), 2);
}

// Every employee a monthly salary of 26,000 a year from 2024, by a global new record.
void startingPay(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    current("E1");
    choose(form, "mnuPayHistory");
    auto *f = openedChild<TfrmEmpPay>(form);
    ASSERT_NE(f, nullptr) << "Pay Details";
    EXPECT_TRUE(f->btnAssignFormula->isHidden()) << "pay formulas are off on a new site";
    Query &pay = dmEmpHst->qryEmpPay;
    walk::globalPayUpdate(*f, dialogs, QStringLiteral("New Pay Record"), QString(), QDate(2024, 1, 1), QStringLiteral("Starting pay"));
    ASSERT_EQ(pay.state(), dsInsert);
    choose(f->cboPayBasis, QStringLiteral("Salary"));
    choose(f->cboPayPeriod, QStringLiteral("Monthly"));
    testsupport::typeAndLeave(f->edtPay, QStringLiteral("26000"));
    f->cmdSave->click();
    EXPECT_EQ(pay.state(), dsBrowse);
    dialogs.clear(); // the copy to every employee says so
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(distinct StaffNo) from PayHist where NPay = 26000")).toInt(), 2);
    f->parentWidget()->close();
}

// E1 sick Monday 2 to Wednesday 4 June 2025, booked on Holiday & Absence. The reporter offers
// the entries of the category list, which the category pick list fills when it adds an entry
// (no set-up screen of a new site offers that list).
void sickLeave(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    current("E1");
    choose(form, "mnuAbsence");
    auto *f = openedChild<TfrmEmpAbs>(form);
    ASSERT_NE(f, nullptr) << "Holiday & Absence";
    walk::addAbsence(*f, QStringLiteral("Sick Leave"), QDate(2025, 6, 2), QDate(2025, 6, 4));
    dialogs.clear(); // the first booking of a category offers to add it to the list
    EXPECT_DOUBLE_EQ(emp().scalar(QStringLiteral("select NDays from Absence where StaffNo = 'E1'")).toDouble(), 3);
    // Booked without an absence type, the category went on the category list.
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from Lookup where AType = 'Absence Category' and AEntry = 'Sick Leave'")).toInt(), 1);
    f->parentWidget()->close();
}

// The text of a grid's cell under the column headed `header`.
QString cell(QTableWidget *grid, int row, const QString &header)
{
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->horizontalHeaderItem(c) && grid->horizontalHeaderItem(c)->text() == header)
            return grid->item(row, c) ? grid->item(row, c)->text() : QString();
    ADD_FAILURE() << grid->objectName().toStdString() << ": no column " << header.toStdString();
    return QString();
}

// The absence reporter's Reports page lists the reports the new machine has; each, over 2025
// (fixed dates), runs over every database and finds E1's 3 days.
void reporterSavedReport(TfrmMainForm &, ScriptedDialogService &dialogs)
{
    absrep::ReadReporterSettings(absrep::Globals());
    TfrmMain reporter;
    reporter.show();
    QApplication::processEvents();
    ASSERT_NE(reporter.frmAbsAnl, nullptr);
    TfrmAbsAnl &w = *reporter.frmAbsAnl;
    EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.boxes().value(0).text.toStdString();
    dialogs.clear();
    testsupport::showTab(w.pgcMain, w.tabReports);
    QStringList names;
    for (int r = 0; r < w.grdReports->rowCount(); ++r)
        names << w.grdReports->item(r, 0)->text();
    for (const char *name : {"Sick Leave by Department", "All Absences by Department"}) {
        SCOPED_TRACE(name);
        const int row = int(names.indexOf(QString::fromLatin1(name)));
        ASSERT_GE(row, 0) << names.join(u',').toStdString();
        w.grdAbsReport->setRowCount(0);
        choose(w.cboPeriod, w.cboPeriod->itemText(0)); // fixed dates
        typeDate(w.dtpRepStart, QDate(2025, 1, 1));
        typeDate(w.dtpRepEnd, QDate(2025, 12, 31));
        w.grdReports->selectRow(row);
        w.cmdSelectReport->click();
        EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.boxes().value(0).text.toStdString();
        dialogs.clear();
        ASSERT_EQ(w.grdAbsReport->rowCount(), 1);
        EXPECT_EQ(w.grdAbsReport->item(0, 0)->text(), QStringLiteral("E1"));
        EXPECT_DOUBLE_EQ(cell(w.grdAbsReport, 0, QStringLiteral("Days")).toDouble(), 3.0);
        ASSERT_EQ(w.databases.size(), 1);
        EXPECT_TRUE(w.databases.at(0).ticked);
    }
    shot(&w, "reporter-saved-report");
    reporter.close();
}

// The absence reporter's summary from the definitions the new site has: a row for each
// employee, E1 with 3 days lost.
void reporterSummary(TfrmMainForm &, ScriptedDialogService &dialogs)
{
    absrep::ReadReporterSettings(absrep::Globals());
    TfrmMain reporter;
    reporter.show();
    QApplication::processEvents();
    ASSERT_NE(reporter.frmAbsAnl, nullptr);
    TfrmAbsAnl &w = *reporter.frmAbsAnl;
    walk::chooseEveryDatabaseAndSickLeave(w);
    typeDate(w.dtpStart, QDate(2025, 1, 1));
    typeDate(w.dtpEnd, QDate(2025, 12, 31));
    w.cmdRun->click();
    EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.boxes().value(0).text.toStdString();
    dialogs.clear();
    w.cmdSum->click();
    EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.boxes().value(0).text.toStdString();
    dialogs.clear();
    ASSERT_GE(w.grdSumShow->rowCount(), 3);
    ASSERT_GE(w.grdSumShow->columnCount(), 11) << "five fixed columns and the site's six";
    EXPECT_EQ(w.grdSumShow->item(0, 0)->text(), QStringLiteral("Absence Summary 01/01/2025 to 31/12/2025"));
    EXPECT_EQ(w.grdSumShow->item(1, 5)->text(), QStringLiteral("Days Lost"));
    walk::expectSummaryOfE1AndE2(w.grdSumShow);
    shot(w.grdSumShow, "reporter-summary");
    reporter.close();
}

// Runs a step that may raise (a database error, say) and reports what it raised.
std::function<void(TfrmMainForm &)> guarded(std::function<void(TfrmMainForm &)> step)
{
    return [step](TfrmMainForm &form) {
        try {
            step(form);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "raised: " << e.what();
        }
    };
}

class PayRoad : public walk::WalkRoad
{
};

TEST_P(PayRoad, GlobalPayUpdateWithAFormulaAndTheStatisticsReturn)
{
    run([this](TfrmMainForm &form) {
        runSteps(form, {
                           {"company set-up", companySetUp},
                           {"holiday scheme", holidayScheme},
                           {"absence category", absenceCategory},
                           {"two employees", twoEmployees},
                           {"sick leave", [this](TfrmMainForm &f) { sickLeave(f, *dialogs); }},
                           {"starting pay", [this](TfrmMainForm &f) { startingPay(f, *dialogs); }},
                           {"pay formulas allowed", allowFormulas},
                           {"raise with a formula", [this](TfrmMainForm &f) { raiseWithFormula(f, *dialogs); }},
                           {"statistics return", guarded([this](TfrmMainForm &f) { statisticsReturn(f, *dialogs, QLatin1String(Company)); })},
                           {"reporter summary", guarded([this](TfrmMainForm &f) { reporterSummary(f, *dialogs); })},
                           {"reporter saved report", guarded([this](TfrmMainForm &f) { reporterSavedReport(f, *dialogs); })},
                       });
    });
}

INSTANTIATE_TEST_SUITE_P(Drivers, PayRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
