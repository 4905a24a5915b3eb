/*
 * Works the absence scheme screens through their own widgets and then reads the HR and employee
 * databases to see what was stored. The fixture puts two schemes and two employees on a fresh site
 * and opens the employee list; each test then opens a page, clicks and types, and compares grid
 * cells, labels, message boxes and table rows. Page and test share the data module's queries, so
 * record states can be read directly. A click that opens a modal dialog does not return until the
 * dialog closes, so its answers are queued, or a timer started, before the click. The suite runs
 * once for each database kind.
 */
#include "AbsenceTestSite.h"
#include "MainWindowStart.h"
#include "UnityId.h"
#include "uBaseBas.h"
#include "d_EmpTrk.h"
#include "forms/fAbsDialogs.h"
#include "forms/fAbsEOY.h"
#include "forms/fAddAllowance.h"
#include "forms/fEmail.h"
#include "forms/fRepTrnMatrix.h"
#include "forms/fCmpASch.h"
#include "forms/fSavHis.h"
#include "forms/fSchMan.h"
#include "forms/fabsCalc.h"
#include "forms/uAbsenceScreens.h"

#include "Common.h"
#include "DBCheckBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "LayoutChecks.h"
#include "LocalSmtpServer.h"
#include "TestEnv.h"
#include "UserInput.h"
#include "ModalWindows.h"
#include "forms/fMainForm.h"
#include "forms/uGridPrint.h"
#include "forms/zqSetStatesUi.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTimer>

#include <QStyledItemDelegate>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using absencetest::at;

// The main window as a company screen sees it: its rights component and status bar panel.
struct SchemeMainWindow
{
    SchemeMainWindow()
    {
        window.setObjectName(QStringLiteral("frmMainForm"));
        rights = new TzqSetStatesUi(&window);
        rights->setObjectName(QStringLiteral("zqSetStates"));
        // QMainWindow creates its status bar on the first call of statusBar(), so this line both
        // makes the bar and names it. The panel label below takes the bar as its parent and is
        // destroyed with it.
        window.statusBar()->setObjectName(QStringLiteral("stbKestrum"));
        auto *panel = new QLabel(window.statusBar());
        panel->setObjectName(QStringLiteral("pnlSubCount"));
        window.statusBar()->addPermanentWidget(panel);
    }
    QMainWindow window;
    // Filled in the constructor's body because the component is built on the finished window; the
    // struct itself never deletes it.
    TzqSetStatesUi *rights;
};

// Parameterised by database kind. The tests rely on the starting state: scheme 1 is a fixed period
// covering 2024 and scheme 2 is rolling, each giving an allowance of 10, and E1 and E2 belong to
// no scheme until a test assigns them.
class SchemeScreens : public absencetest::AbsenceSite
{
protected:
    void SetUp() override
    {
        AbsenceSite::SetUp();
        // A skip raised in the base ends only the base's SetUp, so it has to be asked for here.
        // Without the return the rows below would be inserted into a site that was not set up.
        if (IsSkipped())
            return;
        LanguageCode = QStringLiteral("EN");
        MainFormState = 1;
        trk = std::make_unique<TdmEmpTrk>();
        // The last argument decides the kind: false gives the fixed period that the manager lists
        // under cboPeriodScheme, true the rolling kind listed under cboRolling.
        addAbsenceScheme(1, QStringLiteral("Sick"), false);
        addAbsenceScheme(2, QStringLiteral("Rolling"), true);
        for (const char *staff : {"E1", "E2"})
            addEmployee(employee(), QString::fromLatin1(staff), 1);
        // Opened last, so that the list already finds both employees in the table.
        openEmployeeList();
    }
    // Runs after a skipped SetUp as well; trk is then still null and resetting it does nothing.
    // The window and the data module go before the base takes down the site they were used on.
    void TearDown() override
    {
        main.reset();
        trk.reset();
        AbsenceSite::TearDown();
    }

    // A result that is null or not a number reads as 0, so an expected count of 0 does not show
    // that the query found a row.
    int count(Database &db, const QString &sql) { return db.scalar(sql).toInt(); }

    std::unique_ptr<TdmEmpTrk> trk;
    // Built with the fixture, before SetUp runs, so the name exists for every test. Being declared
    // after trk it is also destroyed first if TearDown did not reset it.
    std::unique_ptr<SchemeMainWindow> main = std::make_unique<SchemeMainWindow>();
};

// Takes one new record from Add to a stored row. Both refused saves leave the query in dsInsert,
// so the same record is corrected and saved by the third click, and a step that cancelled the
// insert would break everything after it.
TEST_P(SchemeScreens, ANewSchemeGetsItsDefaultsNeedsACriteriaFieldAndSavesWithItsCriteria)
{
    // Flu is the one entry of the reason list and becomes the single row of the criteria grid
    // further down. Old is a stored value of scheme 1 without a list entry; it has to survive both
    // the browsing and the save of another scheme.
    AddPickEntry(hr(), QStringLiteral("Absence Reason"), QStringLiteral("Flu"));
    testsupport::AddAbsenceSchemeCriterion(*dm, 1, QStringLiteral("Old"), true);
    TfrmCmpASch page;
    page.show();
    QApplication::processEvents();
    EXPECT_EQ(page.windowTitle(), QStringLiteral("Absence Schemes"));
    EXPECT_EQ(page.Label2->text(), QStringLiteral("Company Absence Schemes"));
    // Browsing over the schemes deletes no stored criteria value.
    Query &q = dm->qryCmpASch;
    // With two schemes these moves make each one current in turn and return to the first, so
    // whatever the page does on a change of record has run for both.
    q.first();
    q.next();
    q.first();
    EXPECT_EQ(count(hr(), QStringLiteral("select count(*) from tCmpAValues")), 1);

    page.cmdAdd->click();
    ASSERT_EQ(q.state(), dsInsert);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ATYPE")).asString(), QStringLiteral("Days"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("ICARRYFORWARD")).asInteger(), 0);
    EXPECT_EQ(q.fieldByName(QStringLiteral("LINCLUDEEXCEPTIONS")).asString(), QStringLiteral("True"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("LVARIABLESCHEME")).asString(), QStringLiteral("False"));
    // daysTo leaves out the first day, so a scheme starting on 1 January 2025 would be given 1
    // January 2026 as its end, not 31 December 2025.
    EXPECT_EQ(q.fieldByName(QStringLiteral("dstart")).asDateTime().date().daysTo(q.fieldByName(QStringLiteral("dend")).asDateTime().date()), 365);
    EXPECT_TRUE(page.dtpStartDate->isEnabled());
    // rb1 makes the scheme rolling. It sets a length of 1 Years and swaps the usable controls: the
    // length opens, while the start date and the carry over, which belong to a fixed period,
    // close.
    page.rb1->click();
    EXPECT_EQ(q.fieldByName(QStringLiteral("ilength")).asInteger(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("aperiod")).asString(), QStringLiteral("Years"));
    EXPECT_FALSE(page.dtpStartDate->isEnabled());
    EXPECT_FALSE(page.chkCarryOver->isEnabled());
    EXPECT_TRUE(page.edtLength->isEnabled());
    QTest::keyClicks(page.edtSchemeName, QStringLiteral("Family Leave"));

    // Everything but the criteria field is filled in by now, so this is the message to expect. The
    // state and the typed name are checked because a refused save must not cost the user the
    // entry.
    page.cmdSave->click();
    EXPECT_TRUE(boxTexts().contains(QStringLiteral("You must select a criteria Field")));
    EXPECT_EQ(q.state(), dsInsert);
    EXPECT_EQ(page.edtSchemeName->text(), QStringLiteral("Family Leave"));

    // The captions and the field names are two parallel lists. Choosing caption 1 moves cboField
    // to index 1, and that is the column name, AReason, found in the saved row below.
    testsupport::chooseByKeys(page.cboCaption, page.cboCaption->itemText(1));
    EXPECT_EQ(page.cboField->currentIndex(), 1);
    // A fixed period ending before it starts is refused, and the edit stays.
    page.rb2->click();
    // The dates go straight into the fields, past the pickers, so the check made by the save is
    // what refuses 1 February to 31 January.
    q.fieldByName(QStringLiteral("dstart")).setAsDateTime(at(2025, 2, 1));
    q.fieldByName(QStringLiteral("dend")).setAsDateTime(at(2025, 1, 31));
    page.cmdSave->click();
    EXPECT_TRUE(boxTexts().contains(QStringLiteral("The start date must be before the end date")));
    EXPECT_EQ(q.state(), dsInsert);
    q.fieldByName(QStringLiteral("dend")).setAsDateTime(at(2025, 2, 1)); // equal dates pass
    // Back to rolling before the last save, which is why the stored row has lrolling True although
    // dates were entered for it.
    page.rb1->click();
    ASSERT_EQ(page.grdField->rowCount(), 1);
    // Ticking the item also changes its text to Y, and the save turns that tick into a tCmpAValues
    // row for Flu with aAllow True.
    page.grdField->item(0, 1)->setCheckState(Qt::Checked);
    EXPECT_EQ(page.grdField->item(0, 1)->text(), QStringLiteral("Y"));
    page.cmdSave->click();
    EXPECT_EQ(q.state(), dsBrowse) << boxTexts().join(QLatin1Char('|')).toStdString();
    const ResultSet saved = hr().select(QStringLiteral("select ischemeid, lrolling, aField from tCmpASch where ascheme = 'Family Leave'"));
    ASSERT_EQ(saved.rows.size(), 1);
    EXPECT_EQ(saved.rows[0][1].toString(), QStringLiteral("True"));
    EXPECT_EQ(saved.rows[0][2].toString(), QStringLiteral("AReason"));
    EXPECT_EQ(hr().scalar(QStringLiteral("select aAllow from tCmpAValues where ischemeid = :id and AValue = 'Flu'"),
                          {{QStringLiteral("id"), saved.rows[0][0]}})
                  .toString(),
              QStringLiteral("True"));
    // Only the new scheme's values were written: scheme 1 still has its one row, Old.
    EXPECT_EQ(count(hr(), QStringLiteral("select count(*) from tCmpAValues where ischemeid = 1")), 1);
}

// First deletes scheme 2 and follows what goes with it, then adds a band to scheme 1, which has to
// be untouched by the delete for the counts to hold.
TEST_P(SchemeScreens, DeletingASchemeTakesItsBandsAndCriteria)
{
    testsupport::AddAbsenceSchemeCriterion(*dm, 2, QStringLiteral("Old"), true);
    testsupport::TestSite::insertRow(employee(), QStringLiteral("ABSSCHEMES"),
                                     {{QStringLiteral("staffno"), QStringLiteral("E1")}, {QStringLiteral("ikey"), 1}, {QStringLiteral("ischemeid"), 2}});
    TfrmCmpASch page;
    page.show();
    QApplication::processEvents();
    ASSERT_TRUE(dm->qryCmpASch.locate(QStringLiteral("ISCHEMEID"), 2));
    // The question is asked inside the click, so the answer must be waiting before it.
    dialogs->enqueue(int(DialogService::Yes));
    page.cmdDelete->click();
    EXPECT_EQ(count(hr(), QStringLiteral("select count(*) from tCmpASch")), 1) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(hr(), QStringLiteral("select count(*) from tCmpAAll where ischemeid = 2")), 0);
    EXPECT_EQ(count(hr(), QStringLiteral("select count(*) from tCmpAValues")), 0);
    EXPECT_EQ(count(hr(), QStringLiteral("select count(*) from tCmpAAll where ischemeid = 1")), 1);
    // The delete reaches the scheme's tables in the HR database only; the row that assigns E1 to
    // the scheme stays in the employee database.
    EXPECT_EQ(count(employee(), QStringLiteral("select count(*) from ABSSCHEMES")), 1);

    // Bands through the dialog: To below From is refused and keeps the dialog open.
    ASSERT_TRUE(dm->qryCmpASch.locate(QStringLiteral("ISCHEMEID"), 1));
    // Shown here without exec, so OK can be pressed repeatedly and result() read in between. A
    // band from 3 to 2 is refused, one from 3 to 3 passes: the two limits may be equal.
    TfrmAddAllowance band;
    band.edtAllow->setText(QStringLiteral("4"));
    band.edtFrom->setText(QStringLiteral("3"));
    band.edtTo->setText(QStringLiteral("2"));
    band.cmdOK->click();
    EXPECT_NE(band.result(), QDialog::Accepted);
    band.edtTo->setText(QStringLiteral("3"));
    band.cmdOK->click();
    EXPECT_EQ(band.result(), QDialog::Accepted);
    // Registered ahead of cmdAddAll, whose click runs the dialog to its end. A handler set after
    // the click would never get its turn.
    testsupport::whenModal([](QWidget *w) {
        auto *d = qobject_cast<TfrmAddAllowance *>(w);
        d->edtAllow->setText(QStringLiteral("12"));
        d->edtFrom->setText(QStringLiteral("5"));
        d->edtTo->setText(QStringLiteral("9"));
        d->cmdOK->click();
    });
    // Bands are added while the scheme is in edit.
    testsupport::click(page.cmdEdit);
    testsupport::showTab(page.pgcScheme, page.tbsAllowances);
    testsupport::click(page.cmdAddAll);
    testsupport::click(page.cmdSave);
    // The band the scheme was set up with, plus the new one of 12 for 5 to 9.
    EXPECT_EQ(page.grdAllowances->rowCount(), 2);
    EXPECT_EQ(count(hr(), QStringLiteral("select count(*) from tCmpAAll where ischemeid = 1 and IALLOWANCE = 12")), 1);
}

// One manager window goes through assigning, the period page, the rolling page, the history, the
// mail text and the print. The steps build on each other: the ticks saved first give the later
// grids their rows, and the saved absence gives them their figures.
TEST_P(SchemeScreens, TheManagerAssignsByTheDifferencesAndReportsBothKinds)
{
    // Three days from 31 December 2023 to 2 January 2024, placed across the start of scheme 1 on 1
    // January 2024. Two of them fall inside the scheme, so the expected figure is 2 wherever days
    // are counted for the period.
    testsupport::TestSite::insertRow(employee(), QStringLiteral("Absence"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), 1},
                                      {QStringLiteral("StartDate"), at(2023, 12, 31)}, {QStringLiteral("EndDate"), at(2024, 1, 2)},
                                      {QStringLiteral("NDays"), 3}, {QStringLiteral("DaysLost"), 3}, {QStringLiteral("ACategory"), QStringLiteral("Sick")}});
    TfrmSchMan manager;
    manager.show();
    QApplication::processEvents();
    ASSERT_EQ(manager.grdEmp->rowCount(), 2);
    // Five columns describe the employee and one follows for each scheme. Rolling is column 5 and
    // Sick column 6, so the columns do not follow the scheme numbers 1 and 2.
    ASSERT_EQ(manager.grdEmp->columnCount(), 7);
    EXPECT_EQ(manager.grdEmp->horizontalHeaderItem(6)->text(), QStringLiteral("Sick"));
    {
        // A scheme cell shows its check box alone, not the Y or N it holds.
        const QModelIndex cell = manager.grdEmp->model()->index(0, 5);
        // A view paints what its delegate returns from displayText, so an empty result hides the
        // letter while the model keeps it for the tick logic.
        const auto *shown = qobject_cast<QStyledItemDelegate *>(manager.grdEmp->itemDelegateForColumn(5));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->displayText(cell.data(), QLocale()), QString());
    }
    EXPECT_EQ(manager.cboPeriodScheme->count(), 1);
    EXPECT_EQ(manager.cboRolling->count(), 1);

    // Ticking and unticking again changes nothing; "Select All" on a name column does nothing.
    manager.grdEmp->item(0, 5)->setCheckState(Qt::Checked);
    // Pending changes are the differences from what is stored, not a record of clicks, so a tick
    // taken back leaves nothing to save.
    manager.grdEmp->item(0, 5)->setCheckState(Qt::Unchecked);
    manager.SelectColumn(2, true);
    EXPECT_TRUE(manager.PendingChanges().isEmpty());
    // Sick for both employees and then Rolling for E1: the three ABSSCHEMES rows counted after the
    // save.
    manager.SelectColumn(6, true);
    manager.grdEmp->item(0, 5)->setCheckState(Qt::Checked);
    testsupport::click(manager.cmdSaveChanges);
    EXPECT_TRUE(manager.PendingChanges().isEmpty());
    EXPECT_EQ(count(employee(), QStringLiteral("select count(*) from ABSSCHEMES")), 3);
    // The save also works out the days taken for the new assignment, so the figure is there
    // without pressing Recalculate.
    EXPECT_EQ(employee().scalar(QStringLiteral("select ntaken from ABSSCHEMES where staffno = 'E1' and ischemeid = 1")).toDouble(), 2);

    // Without a scheme the period commands say so.
    testsupport::showTab(manager.pgcMain, manager.tbsPeriod);
    testsupport::click(manager.cmdRecalculate);
    testsupport::click(manager.cmdEditInfo);
    testsupport::click(manager.cmdPeriodShowAbs);
    testsupport::click(manager.cmdEndOfPeriod);
    // One message for each of the four commands; a command that went on without a scheme would
    // leave the count short.
    EXPECT_EQ(boxTexts().count(QStringLiteral("Please select a scheme")), 4);

    testsupport::chooseByKeys(manager.cboPeriodScheme, manager.cboPeriodScheme->itemText(0));
    ASSERT_EQ(manager.grdPeriod->rowCount(), 2);
    EXPECT_EQ(manager.lblDates->text(), QStringLiteral("This Scheme runs from 01/01/2024 to 31/12/2024"));
    // The commands below act on the chosen row, so E1 has to be current before the edit and the
    // list of absences are opened.
    testsupport::clickRow(manager.grdPeriod, manager.grdPeriod->model()->index(0, 0));
    testsupport::whenModal([](QWidget *w) {
        auto *d = qobject_cast<TfrmedtAbsSch *>(w);
        d->edtExtra->setText(QStringLiteral("2"));
        d->edtCF->setText(QStringLiteral("3"));
        d->cmdOK->click();
    });
    testsupport::click(manager.cmdEditInfo);
    EXPECT_EQ(manager.grdPeriod->item(0, 9)->text(), QStringLiteral("13.00")); // 10 + 2 + 3 - 2

    // Collected while the dialog is open, since it may be gone when the click returns. The two
    // figures are the 3 days of the whole absence and the 2 that fall in the scheme's dates.
    QStringList shownAbsences;
    testsupport::whenModal([&](QWidget *w) {
        auto *d = qobject_cast<TfrmShowAbs *>(w);
        shownAbsences << d->windowTitle() << d->grdAbs->item(0, 5)->text() << d->grdAbs->item(0, 6)->text();
        d->reject();
    });
    testsupport::click(manager.cmdPeriodShowAbs);
    EXPECT_EQ(shownAbsences, (QStringList{QStringLiteral("Show Absences for E1 - Anne Surname E1"), QStringLiteral("3"), QStringLiteral("2")}));

    // The rolling report, its history under a name not in use, and its e-mail.
    testsupport::showTab(manager.pgcMain, manager.xpTabSheet2);
    testsupport::chooseByKeys(manager.cboRolling, manager.cboRolling->itemText(0));
    manager.dtpRolling->setDate(QDate(2024, 6, 15));
    testsupport::click(manager.cmdBuildReport);
    ASSERT_EQ(manager.grdRolling->rowCount(), 1); // E1 only was ticked for it
    // A rolling period ends on the chosen date and starts one day after the same date a year
    // earlier, so 15 June 2024 reaches back to 16 June 2023.
    EXPECT_EQ(manager.lblHistDates->text(), QStringLiteral("This Scheme runs from 16/06/2023 to 15/06/2024"));
    EXPECT_EQ(manager.grdRolling->item(0, 5)->text(), QStringLiteral("10.00"));
    // "Show Calculation" traces the chosen employee's allowance over the window.
    testsupport::clickRow(manager.grdRolling, manager.grdRolling->model()->index(0, 0));
    QString traced, tracedEmployee;
    testsupport::whenModal([&](QWidget *w) {
        if (auto *d = qobject_cast<TfrmAbsCalc *>(w)) {
            traced = d->memAbs->toPlainText();
            tracedEmployee = d->lblEmp->text();
            d->cmdok->click();
        }
    });
    testsupport::click(manager.cmdShowCalc);
    EXPECT_EQ(tracedEmployee, QStringLiteral("E1 - Anne Surname E1"));
    EXPECT_TRUE(traced.startsWith(QStringLiteral("Absence Scheme:Rolling\nAbsence Scheme ID:2\n"))) << traced.toStdString();
    // The name is put in under another employee and a scheme that does not exist. It is refused
    // all the same, and also when typed as TAKEN, so a history name must be unique over the whole
    // table without regard to case.
    employee().execute(QStringLiteral("insert into absSchemesH (staffno, ikey, ischemeid, aHistname) values ('X', 1, 9, 'Taken')"));
    testsupport::whenModal([](QWidget *w) {
        auto *d = qobject_cast<TfrmSavHis *>(w);
        // The proposed name is the scheme's name with the month and year of both ends: 16/06/2023
        // to 15/06/2024 gives 06/23 to 06/24.
        EXPECT_EQ(d->edtName->text(), QStringLiteral("Rolling 06/23 to 06/24"));
        d->edtName->setText(QStringLiteral("TAKEN"));
        d->cmdOK->click();
        // The refusal leaves the dialog open with the text in place, which is what lets this same
        // handler type another name and press OK again.
        EXPECT_EQ(d->edtName->text(), QStringLiteral("TAKEN"));
        EXPECT_NE(d->result(), QDialog::Accepted);
        d->edtName->setText(QStringLiteral("Mid 2024"));
        d->cmdOK->click();
    });
    testsupport::click(manager.cmdSaveHistorical);
    EXPECT_TRUE(boxTexts().contains(QStringLiteral("This Name is already in use please use a different one.")));
    EXPECT_EQ(count(employee(), QStringLiteral("select count(*) from absSchemesH where ahistname = 'Mid 2024'")), 1);
    // One name is offered although absSchemesH now holds two, so the row stored for scheme 9 is
    // not in this list.
    EXPECT_EQ(manager.cboHistRolling->count(), 1);
    EXPECT_EQ(manager.EmailSubject(), QStringLiteral("Email for Rolling on 15/06/2024"));
    EXPECT_EQ(manager.EmailBody().count(QStringLiteral("\n\r\n\r")), 2);
    // The report is plain text in columns padded to 20 characters, so the heading must have the
    // same width as the values under it.
    EXPECT_TRUE(manager.EmailBody().startsWith(PadRight(QStringLiteral("Emp. Num"), 20)));

    // "Print" prints the period grid (to a file here).
    const QString pdf = testenv::newDir(QStringLiteral("print")) + QStringLiteral("/period.pdf");
    // The print file is set outside the manager and would stay set, so it is given back right
    // after the print instead of carrying over into other tests.
    SetGridPrintFile(pdf);
    testsupport::showTab(manager.pgcMain, manager.tbsPeriod);
    testsupport::click(manager.cmdPeriodPrint);
    SetGridPrintFile(QString());
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}

// Closes 2024 for one assigned employee. The old figures must end up in the history, the scheme
// must move on to its next dates, and the employee's extra days must start again from nothing.
TEST_P(SchemeScreens, TheEndOfPeriodWizardClosesThePeriodThroughItsPages)
{
    // One extra day in the period being closed, so that the reset to 0 at the end is a visible
    // change.
    employee().execute(QStringLiteral("insert into ABSSCHEMES (staffno, ikey, ischemeid, nextra, ncf) values ('E1', 1, 1, 1, 0)"));
    TfrmSchMan manager;
    manager.show();
    QApplication::processEvents();
    testsupport::showTab(manager.pgcMain, manager.tbsPeriod);
    testsupport::chooseByKeys(manager.cboPeriodScheme, manager.cboPeriodScheme->itemText(0));
    QStringList pages;
    testsupport::whenModal([&](QWidget *w) {
        auto *wizard = qobject_cast<TfrmAbsEOY *>(w);
        // The next period starts the day after the old one ends, 31 December 2024, and is proposed
        // to run to the same date a year later.
        EXPECT_EQ(wizard->dtpStart->date(), QDate(2025, 1, 1));
        EXPECT_EQ(wizard->dtpEnd->date(), QDate(2026, 1, 1));
        EXPECT_EQ(wizard->edtHistorical->text(), QStringLiteral("Sick 01/24 to 12/24"));
        // The page is noted after each Next, so the opening page is not in the list. The third
        // click lands on tbsUpdating, and the tables are already changed once cmdEndOfPeriod
        // returns.
        for (int i = 0; i < 3; ++i) {
            testsupport::click(wizard->cmdNext);
            pages << wizard->pages->currentWidget()->objectName();
        }
    });
    testsupport::click(manager.cmdEndOfPeriod);
    EXPECT_EQ(pages, (QStringList{QStringLiteral("tbsCurrent"), QStringLiteral("tbsNewScheme"), QStringLiteral("tbsUpdating")}));
    EXPECT_EQ(count(employee(), QStringLiteral("select count(*) from absSchemesH where ahistname = 'Sick 01/24 to 12/24'")), 1);
    EXPECT_EQ(employee().scalar(QStringLiteral("select nextra from ABSSCHEMES")).toDouble(), 0);
    // The label follows the new dates although the scheme was not chosen again.
    EXPECT_EQ(manager.lblDates->text(), QStringLiteral("This Scheme runs from 01/01/2025 to 01/01/2026"));
}

// Runs three commands from one manager window. The matrix decides which scheme is current
// afterwards, and the mail is then about that scheme, so their order cannot be changed without
// changing the expected subject.
TEST_P(SchemeScreens, TheMatrixTheEmailAndTheUpdateOfPastAbsencesRunFromTheManager)
{
    // A second rolling scheme, with E1 in one and E2 in the other, gives each matrix row a filled
    // half and an empty half.
    addAbsenceScheme(3, QStringLiteral("Rolling Two"), true);
    employee().execute(QStringLiteral("insert into ABSSCHEMES (staffno, ikey, ischemeid) values ('E1', 1, 2)"));
    employee().execute(QStringLiteral("insert into ABSSCHEMES (staffno, ikey, ischemeid) values ('E2', 2, 3)"));
    TfrmSchMan manager;
    manager.show();
    QApplication::processEvents();
    testsupport::showTab(manager.pgcMain, manager.xpTabSheet2);
    manager.dtpRolling->setDate(QDate(2024, 6, 15));
    // The dialogs come one after the other, each modal once the events before it have run.
    QStringList headers;
    QList<QStringList> cells;
    QString subject, body;
    // The timer keeps firing while the mail dialog is open, also during the send. Without this
    // flag Send would be pressed again on the next tick and more than one mail would arrive.
    bool sending = false;
    mailtest::LocalSmtpServer server(testenv::newDir(QStringLiteral("mail")));
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    // Replaces the pause of the mail dialog with one that returns at once, so the test does not
    // sit through it.
    TfrmEmail::SetPauseWaiter([] {});
    QTimer poll;
    // Plays the user from inside the dialogs' own event loops, where timers still run. Each tick
    // looks at the active modal window: the scheme list gets every box ticked, the matrix is
    // copied and closed, and the mail is filled in and sent. With no modal window w is null, every
    // cast gives null and the tick does nothing.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (auto *list = qobject_cast<TfrmSelList *>(w)) {
            for (QCheckBox *box : list->Boxes())
                box->setChecked(true);
            list->cmdok->click();
        } else if (auto *matrix = qobject_cast<TfrmRepTrnMatrix *>(w)) {
            // Copied before the close below, as the matrix cannot be read once its click has
            // returned. Cells without an item are noted as empty strings so that the columns stay
            // aligned.
            for (int c = 0; c < matrix->grdRolling->columnCount(); ++c)
                headers << matrix->grdRolling->horizontalHeaderItem(c)->text();
            for (int r = 0; r < matrix->grdRolling->rowCount(); ++r) {
                QStringList row;
                for (int c = 0; c < matrix->grdRolling->columnCount(); ++c)
                    row << (matrix->grdRolling->item(r, c) ? matrix->grdRolling->item(r, c)->text() : QString());
                cells << row;
            }
            matrix->close();
        } else if (auto *email = qobject_cast<TfrmEmail *>(w); email && !sending) {
            // The user sends the report to the local mail server.
            sending = true;
            subject = email->edtSubject->text();
            body = email->memEmail->toPlainText();
            email->edtServer->setText(QStringLiteral("127.0.0.1"));
            email->spPort->setValue(server.port());
            email->edtFrom->setText(QStringLiteral("hr@example.org"));
            email->rbSMTP->setChecked(true);
            email->edtTo->setText(QStringLiteral("manager@example.org"));
            testsupport::click(email->cmdSend);
        }
    });
    poll.start(10);
    testsupport::click(manager.cmdBuildMatrix);
    // The first five columns are the employee's. Each scheme then takes three, its allowance under
    // the scheme's name, Taken and Remaining, so two schemes fill columns 5 to 10.
    EXPECT_EQ(headers.mid(5), (QStringList{QStringLiteral("Rolling"), QStringLiteral("Taken"), QStringLiteral("Remaining"),
                                           QStringLiteral("Rolling Two"), QStringLiteral("Taken"), QStringLiteral("Remaining")}));
    ASSERT_EQ(cells.size(), 2);
    // E1 has 10 less 0 taken in the first scheme and blanks in the second. For E2 it is the other
    // way round, with the first figure at 5 + 3 = column 8.
    EXPECT_EQ(cells.at(0).mid(5), (QStringList{QStringLiteral("10.00"), QStringLiteral("0.00"), QStringLiteral("10.00"), QString(), QString(), QString()}));
    EXPECT_EQ(cells.at(1).mid(5, 3), (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(cells.at(1).at(8), QStringLiteral("10.00"));
    // Building the matrix leaves the last scheme chosen in the list, and the mail below takes its
    // subject and rows from there.
    EXPECT_EQ(manager.cboRolling->currentText(), QStringLiteral("Rolling Two"));

    testsupport::click(manager.cmdEmail);
    EXPECT_EQ(subject, QStringLiteral("Email for Rolling Two on 15/06/2024"));
    EXPECT_TRUE(body.contains(PadRight(QStringLiteral("E2"), 20)));
    poll.stop();
    const QList<mailtest::ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(mails.first().header(QStringLiteral("Subject")), subject);
    // The body is sent in base64: one of the message's blocks decodes to the report.
    bool reported = false;
    // Blocks are parted by empty lines. Qt's fromBase64 skips characters that are not base64, so
    // header blocks can be put through it too; they decode to nonsense and do not match.
    for (const QString &block : QString::fromLatin1(mails.first().content).split(QStringLiteral("\r\n\r\n")))
        reported = reported || QByteArray::fromBase64(block.toLatin1()).contains("E2                  ");
    EXPECT_TRUE(reported);

    addScheme(1, QStringLiteral("Standard"));
    testsupport::TestSite::insertRow(employee(), QStringLiteral("Absence"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), 1},
                                      {QStringLiteral("StartDate"), at(2024, 1, 1)}, {QStringLiteral("EndDate"), at(2024, 1, 1)},
                                      {QStringLiteral("DaysLost"), 2}, {QStringLiteral("atype"), QStringLiteral("Days")}});
    // Contractual hours of 37.5 over five days make 7.5 a day, so the absence with DaysLost 2
    // should be given 15 hours when the wte question is answered No.
    employee().execute(QStringLiteral("update master set ContractualHours = 37.5"));
    dialogs->enqueue(int(DialogService::No));
    testsupport::click(manager.cmdUpdatePast);
    EXPECT_TRUE(boxTexts().contains(QStringLiteral("Do you wish to use wte in this calculation?")));
    EXPECT_EQ(employee().scalar(QStringLiteral("select NHours from Absence")).toDouble(), 15);
}

// Opens both screens as the program does, through the registered commands of a real TfrmMainForm:
// the set-up page as a child window and the manager as a modal dialog.
TEST_P(SchemeScreens, TheMainWindowOpensTheSetUpPageAndTheManager)
{
    main.reset(); // the real main window instead
    // Registrations belong to the class and not to one window, so they are cleared and made again
    // before the form is built.
    TfrmMainForm::ClearRegistrations();
    RegisterAbsenceScreens();
    TfrmMainForm form;
    EXPECT_TRUE(testsupport::showStarted(form)) << boxTexts().join(QLatin1Char('|')).toStdString();
    dialogs->clear();
    // A value the program did not store itself. Opening the page has to replace it with the state
    // read on the next line, so leaving it alone would fail the comparison.
    MainFormState = -1;
    const int before = MainFormCurrentState();
    testsupport::chooseMenuItemTagged(form.menuBar(), 6510);
    QApplication::processEvents();
    EXPECT_EQ(MainFormState, before); // stored before the screen opened
    const QList<QMdiSubWindow *> frames = form.MDIArea()->subWindowList();
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames.first()->widget()->objectName(), QStringLiteral("frmCmpASch"));
    EXPECT_EQ(testsupport::unusableControls(&form), QStringList());
    // The manager's start pumps events (its progress window) before it is modal: poll on.
    QString opened;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            opened = w->objectName();
            w->close();
        }
    });
    poll.start(10);
    // The command returns only after the manager has closed, which the timer above sees to, so the
    // name noted in opened is complete on the next line.
    TfrmMainForm::RegisteredCommand(QStringLiteral("mnuEmpAbsSch"))(form);
    EXPECT_EQ(opened, QStringLiteral("frmSchMan"));
    // The default passed is true, so false can only come from an entry that was really written.
    EXPECT_FALSE(globalIni().readBool(QStringLiteral("AbsScheme"), QStringLiteral("Altemail"), true)); // written at the close
    QApplication::processEvents();
    // The set-up page opened through the menu is gone by now as well; the events are run first so
    // that a pending close is finished.
    EXPECT_TRUE(form.MDIArea()->subWindowList().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, SchemeScreens, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
