/*
 * Runs the CSO return screen through its buttons and grids, and repeats the tests for the database
 * kinds the test environment lists. The first fixture builds the screen directly and passes it a
 * date. The second opens it from the main window's menu and follows a run through to the exported
 * workbook. In both, the company data and settings must be in place before the screen is created.
 * Dialogs are scripted: an answer is queued before the click that asks for it, and boxes pile up
 * until they are cleared. Exported documents go to a hook that only records their paths, which
 * teardown removes again.
 */
#include "Automation.h"
#include "CsoCompany.h"
#include "Database.h"
#include "ExcelApplication.h"
#include "IniFile.h"
#include "LayoutChecks.h"
#include "ModalWindows.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "PayCompanyMainWindow.h"
#include "UserInput.h"
#include "UnityId.h"
#include "Workbook.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "forms/fCSO.h"
#include "forms/fMainForm.h"
#include "forms/uPayCompanyScreens.h"
#include "uConnections.h"
#include "uSettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// A cell without an item reads as empty text, so a check for empty text passes for a missing item
// as well as for a blank one. The grid itself must exist.
QString cell(QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Compares column 0 exactly and returns the first matching row, or -1. Passing -1 on to cell gives
// empty text, but setCell needs a real row, so look the row up and check it before writing.
int rowOf(QTableWidget *grid, const QString &value)
{
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (cell(grid, r, 0) == value)
            return r;
    }
    return -1;
}

// Writes to the item itself, so it also changes cells a user could not edit, and the grid still
// signals the change. The item must already exist.
void setCell(QTableWidget *grid, int row, int column, const QString &text)
{
    grid->item(row, column)->setText(text);
}

// Gives the text of every recorded box in the order shown, whatever its kind, so comparing with a
// list also proves that no further box appeared.
QStringList boxTexts(const ScriptedDialogService &dialogs)
{
    QStringList texts;
    for (const auto &box : dialogs.boxes())
        texts << box.text;
    return texts;
}

class CsoScreen : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override
    {
        return {.systemDatabases = true,
                .registered = {{QStringLiteral("Employee"), {QStringLiteral("Master"), QStringLiteral("Absence"), QStringLiteral("PayHist")}}}};
    }

    void SetUp() override
    {
        // The base class goes first because it provides the site, the employee database and the
        // dialogs that the following lines use.
        DriverSiteTest::SetUp();
        dm = std::make_unique<TdmGlobal>();
        empCom = std::make_unique<TdmEmpCom>();
        // Must follow the creation of TdmEmpCom, which registers an Employee connection of its
        // own; done earlier, the test's connection would be replaced.
        SetSystemDatabase(QStringLiteral("Employee"), &employee());
        office::RegisterExcelApplication();
        // Records the path and reports success, so no outside program starts. The function holds a
        // pointer to this fixture and must not outlive it.
        office::SetDocumentOpener([this](const QString &path) {
            shown << path;
            return true;
        });
        // Boxes raised while setting up must not count in a test that compares the whole list.
        dialogs->clear();
    }

    void TearDown() override
    {
        // Undone in reverse order: first the hooks, then empCom before dm, and the site last,
        // since the modules work on its databases.
        office::SetDocumentOpener(nullptr);
        automation::unregisterFactory(QStringLiteral("Excel.Application"));
        empCom.reset();
        dm.reset();
        DriverSiteTest::TearDown();
    }

    // The namespace is spelled out because the member has the same name and would hide the free
    // function.
    QStringList boxTexts() const { return KESTRUM_UNITY_ID::boxTexts(*dialogs); }

    std::unique_ptr<TdmGlobal> dm;
    std::unique_ptr<TdmEmpCom> empCom;
    QStringList shown;
};

TEST_P(CsoScreen, OpeningProposesTheQuarterAndSaysWhatIsMissing)
{
    // With false the company has no payroll rows, which gives the two payroll boxes and the empty
    // payroll grid below. The tests that leave the argument out find two payrolls.
    csotest::fillCompany(employee(), false);
    csotest::writeSettings();
    TfrmCSO screen;
    // The date passed in acts as today. The screen proposes the last finished quarter, even across
    // a year end: 10 February 2026 gives 1 October to 31 December 2025 and tax year 2025.
    screen.FormCreate(QDate(2026, 2, 10));
    EXPECT_EQ(boxTexts(), (QStringList{QStringLiteral("Unable to locate CSO Excel spreadsheet, please contact Pelmora for a copy of this file"),
                                       QStringLiteral("Unable to locate payroll information"),
                                       QStringLiteral("Unable to locate payroll information")}));
    EXPECT_EQ(dialogs->boxes().at(1).caption, QString()) << "the payroll message has no caption";
    // No template has been written for this site, so there is nothing to export into and the
    // button stays off.
    EXPECT_FALSE(screen.cmdExcel->isEnabled());
    EXPECT_EQ(screen.dtpStart->date(), QDate(2025, 10, 1));
    EXPECT_EQ(screen.dtpEnd->date(), QDate(2025, 12, 31));
    EXPECT_EQ(screen.cbTaxYear->currentText(), QStringLiteral("2025"));
    EXPECT_EQ(screen.cbTaxYear->count(), 11);
    EXPECT_EQ(screen.edtHours->text(), QStringLiteral("7.5"));
    EXPECT_TRUE(screen.chkAmalgamate->isChecked());
    EXPECT_EQ(screen.grdPayroll->rowCount(), 0);
    EXPECT_EQ(cell(screen.grdJobtitle, rowOf(screen.grdJobtitle, QStringLiteral("Manager")), 1), QStringLiteral("Type 1"));
    EXPECT_TRUE(screen.grdAbsenceType->item(0, 0)->flags() & Qt::ItemIsEditable) << "absence types are editable";
    EXPECT_FALSE(screen.grdJobtitle->item(0, 0)->flags() & Qt::ItemIsEditable);

    // The amalgamate box writes its setting at once.
    screen.chkAmalgamate->click();
    // The default passed is true, so a false result can only come from a value the click wrote.
    EXPECT_FALSE(IniFile(cso::CsoIniFileName()).readBool(QStringLiteral("CSO"), QStringLiteral("ChkSettings"), true));
}

// Each case spoils one input and leaves the others good. The run must stop with exactly one box,
// leave the typed text as it was and compute nothing.
TEST_P(CsoScreen, BadNumbersAndUntickedPayrollsStopTheRunAndKeepWhatWasTyped)
{
    csotest::fillCompany(employee());
    csotest::writeSettings();
    TfrmCSO screen;
    screen.FormCreate(QDate(2026, 12, 15));
    // Opening the screen may already have shown boxes, and they are not part of the cases.
    dialogs->clear();
    ASSERT_EQ(screen.grdPayroll->rowCount(), 2);
    const int w = rowOf(screen.grdPayroll, QStringLiteral("W"));

    const struct
    {
        // The ticks text has one letter for each of the two payroll rows. The first three cases
        // tick both, so only the bad figure can stop the run; "NN" leaves no payroll to process.
        const char *hours, *wage, *from, *ticks;
        const char *message;
    } cases[] = {
        {"x", "8.65", "27", "YY", "\"Hours Per Day\" must be a number: \"x\""},
        {"7.5", "", "27", "YY", "\"Minimum Wage\" must be a number: \"\""},
        {"7.5", "8.65", "2 7", "YY", "Payroll W: \"From\" (2 7) is not a whole number"},
        {"7.5", "8.65", "27", "NN", "Unable to process CSO report, Payroll details must be included"},
    };
    // Every field is written again on each pass, so a bad value from one case cannot cause the
    // message of the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        dialogs->clear();
        screen.edtHours->setText(QString::fromLatin1(c.hours));
        screen.edMinWage->setText(QString::fromLatin1(c.wage));
        setCell(screen.grdPayroll, w, 1, QString::fromLatin1(c.from));
        setCell(screen.grdPayroll, 0, 3, QString(QLatin1Char(c.ticks[0])));
        setCell(screen.grdPayroll, 1, 3, QString(QLatin1Char(c.ticks[1])));
        screen.xpButton1->click();
        EXPECT_EQ(boxTexts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(screen.edtHours->text(), QString::fromLatin1(c.hours));
        EXPECT_EQ(cell(screen.grdPayroll, w, 1), QString::fromLatin1(c.from));
        EXPECT_EQ(cell(screen.ResultGrids.value(QStringLiteral("grdFullTime")), 2, 1), QString()) << "nothing computed";
        // A run that completes moves on to a results page, so staying on page 0 shows that it
        // stopped.
        EXPECT_EQ(screen.pgcMain->currentIndex(), 0);
    }
}

// With the define buttons switched off, the figure that depends on them shows words instead of an
// amount, while the employee and job title listings still fill.
TEST_P(CsoScreen, HiddenDefineButtonsLeaveTheirRowsNotCalculatedAndEveryPageFitsTheScreen)
{
    csotest::fillCompany(employee());
    csotest::writeSettings();
    IniFile(cso::CsoIniFileName()).writeString(QStringLiteral("CSO"), QStringLiteral("ShowDefineButtons"), QStringLiteral("0"));
    TfrmCSO screen;
    screen.FormCreate(QDate(2026, 10, 2));
    // Asks for isHidden because the screen has not been shown yet; isVisible would be false for
    // every control in it.
    EXPECT_TRUE(screen.btnDefineIncCont->isHidden());
    screen.xpButton1->click();
    EXPECT_EQ(cell(screen.ResultGrids.value(QStringLiteral("grdSocial")), 3, 2), QStringLiteral("Not calculated"));
    screen.cmdHours->click(); // the listing alone, under the last run's payrolls
    EXPECT_EQ(screen.grdEmp->rowCount(), 8);
    screen.cmdJobTitle->click();
    EXPECT_EQ(screen.grdJobs->rowCount(), 8);

    screen.resize(1000, 700);
    screen.show();
    // A tab page gets its final layout only once it is current, so each page is brought forward
    // and the pending events run before its controls are checked.
    for (int page = 0; page < screen.pgcMain->count(); ++page) {
        screen.pgcMain->setCurrentIndex(page);
        QApplication::processEvents();
        EXPECT_EQ(testsupport::unusableControls(&screen), QStringList()) << screen.pgcMain->tabText(page).toStdString();
    }
    screen.close();
}

// Staff whose job title or contract type has no setting count nowhere, as the counts are
// made; after the run a box names them and the setting that would count them.
TEST_P(CsoScreen, TheRunNamesTheStaffNoCountTakesAndTheSettingThatWouldCountThem)
{
    csotest::fillCompany(employee());
    csotest::writeSettings();
    TfrmCSO screen;
    screen.FormCreate(QDate(2026, 10, 2));
    const int driver = rowOf(screen.grdJobtitle, QStringLiteral("Driver"));
    const int casual = rowOf(screen.grdContractType, QStringLiteral("CAS"));
    // Both rows must exist before the loop, because setCell writes to them without a check.
    ASSERT_GE(driver, 0);
    ASSERT_GE(casual, 0);
    // A blank type for Driver drops employee 007, so the Type 3 full-time count is 0. Setting it
    // brings the count to 1, and a blank CAS setting then drops employee 005 instead. With both
    // set nobody is left out and no box appears.
    const struct
    {
        const char *driverType, *casualSetting;
        const char *named;    // the line naming the employee left out, or none
        const char *fullTime; // full-time employees of Type 3 at the end of the quarter
    } cases[] = {
        {"", "Other", "007 Gus O'Neill: job title \"Driver\" has no Type", "0"},
        {"Type 3", "", "005 Eve O'Neill: contract type \"CAS\" has no setting", "1"},
        {"Type 3", "Other", nullptr, "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.driverType + std::string(" / ") + c.casualSetting);
        setCell(screen.grdJobtitle, driver, 1, QString::fromLatin1(c.driverType));
        setCell(screen.grdContractType, casual, 1, QString::fromLatin1(c.casualSetting));
        dialogs->clear();
        screen.xpButton1->click();
        EXPECT_EQ(cell(screen.ResultGrids.value(QStringLiteral("grdFullTime")), 3, 3), QString::fromLatin1(c.fullTime));
        if (!c.named) {
            EXPECT_EQ(boxTexts(), QStringList());
            continue;
        }
        // Exactly one box is required before its text is read; the texts below are then all looked
        // for in that same box.
        ASSERT_EQ(boxTexts().size(), 1);
        const QString text = boxTexts().first();
        EXPECT_TRUE(text.startsWith(QStringLiteral("1 employee employed in the quarter is in none of the counts:"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.named))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\"Quarter Dates\" page"))) << text.toStdString();
    }
    // An employee whose own "Full \ Part Time" is empty (Employee Details shows her Contract Type
    // "Permanent"): the box names the field the return reads and where to fill it in.
    employee().execute(QStringLiteral("update Master set FPTime = null, ContractType = 'Permanent' where StaffNo = '005'"));
    // The loop ended with both settings filled in, so only the emptied field can leave employee
    // 005 out now. The screen stays open, which means the run has to read the changed row from the
    // database.
    dialogs->clear();
    screen.xpButton1->click();
    ASSERT_EQ(boxTexts().size(), 1);
    const QString text = boxTexts().first();
    for (const QString &said : {QStringLiteral("005 Eve O'Neill: \"Full \\ Part Time\" is empty"),
                                QStringLiteral("from the field \"Full \\ Part Time\" on the Terms page of Employee Details")})
        EXPECT_TRUE(text.contains(said)) << text.toStdString();
    // The employee does have a contract type, so the box must not blame that field.
    EXPECT_FALSE(text.contains(QStringLiteral("no contract type"))) << text.toStdString();
}

// The parameterised tests above run only through this line, once for each database kind.
INSTANTIATE_TEST_SUITE_P(Drivers, CsoScreen, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

// The main window of a new site, with the office's return template (Excel opened in place)
// and its company on file.
class CsoScreenInTheMainWindow : public paycompanytest::MainWindowSite
{
protected:
    void SetUp() override
    {
        MainWindowSite::SetUp();
        // A skip in the base class only leaves that function, so it has to be checked here before
        // going on without a site.
        if (IsSkipped())
            return;
        office::RegisterExcelApplication();
        office::SetDocumentOpener([this](const QString &path) {
            shown << path;
            return true;
        });
    }
    // Also runs after a skipped SetUp, so both undo calls can come without the matching set-up
    // calls.
    void TearDown() override
    {
        office::SetDocumentOpener(nullptr);
        automation::unregisterFactory(QStringLiteral("Excel.Application"));
        MainWindowSite::TearDown();
    }
    QStringList boxTexts() const { return KESTRUM_UNITY_ID::boxTexts(*dialogs); }
    QStringList shown;
};

// The route a user takes: the main window's "CSO Report", the settings, a run, a defined
// list, and the export.
TEST_P(CsoScreenInTheMainWindow, TheMainWindowOpensTheScreenThatRunsDefinesAndExports)
{
    csotest::fillCompany(employee());
    csotest::writeSettings();
    IniFile(cso::CsoIniFileName()).writeString(QStringLiteral("CONTACT"), QStringLiteral("NAME"), QStringLiteral("Ann O'Neill"));
    const QString templ = GetGlobalSystemDirectory() + QStringLiteral("cso.xls");
    {
        office::WorkbookData data;
        // The four sheets are found by position when the file is read back, so their order
        // matters. The "form" text in the first cell shows later that the export filled in this
        // template.
        for (const char *name : {"PAGE1", "Part1,2", "Part 3 to 5", "Part 6 to 9"}) {
            office::Sheet sheet;
            sheet.name = QString::fromLatin1(name);
            sheet.at(1, 1).value = QStringLiteral("form");
            data.sheets.append(sheet);
        }
        office::writeWorkbook(data, templ);
    }
    // A new folder, so a file found here at the end can only come from this export.
    const QString out = testenv::newDir(QStringLiteral("csoout")) + QStringLiteral("/return.xlsx");

    TfrmMainForm &form = startWindow();
    QAction *menu = form.findChild<QAction *>(QStringLiteral("mnuCSO"));
    ASSERT_TRUE(menu);
    bool ran = false;
    // Set up before the menu item is chosen, because a modal screen holds that call until it
    // closes. The steps run while it is open, and the ran flag shows that they were reached.
    testsupport::whenModal([&](QWidget *window) {
        auto *screen = qobject_cast<TfrmCSO *>(window);
        ASSERT_TRUE(screen);
        ran = true;
        EXPECT_EQ(screen->windowTitle(), QStringLiteral("CSO Report"));
        // The dates are set by hand because this screen opens on the real current date. 1 July to
        // 30 September 2026 is then reported as quarter 3 of 2026.
        screen->dtpStart->setDate(QDate(2026, 7, 1));
        screen->dtpEnd->setDate(QDate(2026, 9, 30));
        screen->cbTaxYear->setEditText(QStringLiteral("2026"));
        // The setting of a job title is changed in the grid and kept by the run.
        const int driver = rowOf(screen->grdJobtitle, QStringLiteral("Driver"));
        setCell(screen->grdJobtitle, driver, 1, QStringLiteral("Type 3"));
        screen->xpButton1->click();
        EXPECT_EQ(screen->pgcMain->currentWidget()->objectName(), QStringLiteral("tbs2"));
        EXPECT_EQ(IniFile(cso::CsoIniFileName()).readString(QStringLiteral("JobTitle"), QStringLiteral("Driver")), QStringLiteral("Type 3"));
        EXPECT_EQ(screen->edtQuarter->text(), QStringLiteral("3"));
        EXPECT_EQ(screen->edtYear->text(), QStringLiteral("2026"));
        EXPECT_EQ(screen->edtDlcName->text(), QStringLiteral("Ann O'Neill"));
        EXPECT_EQ(cell(screen->ResultGrids.value(QStringLiteral("grdAvgApprentices")), 1, 3), QStringLiteral("2.5"));
        EXPECT_EQ(cell(screen->ResultGrids.value(QStringLiteral("grdFullWages")), 2, 1), QStringLiteral("11500.00"));
        EXPECT_EQ(cell(screen->ResultGrids.value(QStringLiteral("grdSocial")), 4, 1), QStringLiteral("2000.00"));
        EXPECT_EQ(screen->grdJobs->rowCount(), 8);
        EXPECT_EQ(cell(screen->grdMin, 0, 5), QStringLiteral("Yes"));
        EXPECT_EQ(screen->grdEmp->rowCount(), 8);

        // A "Define >" list: ticked for Redundancy, saved, and back under Redundancy only.
        screen->btnDefineRedundancy->click();
        EXPECT_FALSE(screen->grdPayElements->isHidden());
        // The codes already ticked for this definition come as a bracketed list of quoted names.
        EXPECT_EQ(screen->DefinedElementList, QStringLiteral("(\"RED\")"));
        // Column 1 holds the element code and column 0 its tick. The row is found by code, so the
        // order of the list does not matter.
        for (int r = 0; r < screen->grdPayElements->rowCount(); ++r) {
            if (cell(screen->grdPayElements, r, 1) == QLatin1String("BONUS"))
                setCell(screen->grdPayElements, r, 0, QStringLiteral("Y"));
        }
        screen->btnSaveSettings->click();
        EXPECT_TRUE(IniFile(cso::CsoIniFileName()).readBool(QStringLiteral("Redundancy"), QStringLiteral("BONUS")));
        EXPECT_TRUE(screen->grdPayElements->isHidden());
        EXPECT_TRUE(screen->btnSaveSettings->isHidden());
        screen->btnDefineIncCont->click();
        EXPECT_EQ(screen->DefinedElementList, QString());

        // A figure typed over by hand goes out as typed.
        setCell(screen->ResultGrids.value(QStringLiteral("grdPension")), 1, 2, QStringLiteral("99.00"));
        screen->cmdExcel->click();
        // Comparing the whole list also shows that the run and the definitions before it raised no
        // box.
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Please enter a filename")});
        dialogs->enqueue(out);
        screen->cmdFile->click();
        EXPECT_EQ(screen->edtFilename->text(), out);
        screen->cmdExcel->click();
        EXPECT_EQ(shown, QStringList{out});
        // This closes the modal screen; without it the menu call below would not return.
        screen->xpButton2->click();
    });
    testsupport::chooseMenuItem(form.menuBar(), menu);
    EXPECT_TRUE(ran);

    // Sheets count from 0, so at(2) is "Part 3 to 5". The typed "99.00" must arrive there as the
    // number 99, not as text, and the 2.5 seen in the apprentices grid must be on the sheet before
    // it.
    const office::WorkbookData back = office::readWorkbook(out);
    ASSERT_EQ(back.sheets.size(), 4);
    EXPECT_EQ(back.sheets.at(2).find(36, 11)->value, QVariant(99.0));
    EXPECT_EQ(back.sheets.at(2).find(10, 7)->value, QVariant(1040.5));
    EXPECT_EQ(back.sheets.at(1).find(32, 13)->value, QVariant(2.5));
    EXPECT_EQ(back.sheets.at(0).find(61, 3)->value, QVariant(QStringLiteral("Ann O'Neill")));
    EXPECT_EQ(back.sheets.at(3).find(1, 1)->value, QVariant(QStringLiteral("form")));
}

INSTANTIATE_TEST_SUITE_P(Drivers, CsoScreenInTheMainWindow, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
