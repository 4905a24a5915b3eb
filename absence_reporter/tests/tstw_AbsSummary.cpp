// The Summary and Payscale pages of the analysis window, offscreen over the first start's
// site (either driver) with two employee databases: build, hide, convert, CSV, manager files.
#include "Database.h"
#include "DbTestEnv.h"
#include "FirstStartSite.h"
#include "ReporterSiteTest.h"
#include "d_GblHR.h"
#include "uDBBrowser.h"
#include "uFirstStart.h"
#include "uServerSite.h"
#include "uShared.h"
#include "uSettings.h"
#include "IniFile.h"
#include "ModalWindows.h"
#include "Paths.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "forms/fAbsAnl.h"
#include "forms/fDisAbs.h"
#include "forms/fGroupManRep.h"
#include "forms/fRepExcel.h"
#include "Automation.h"
#include "Workbook.h"
#include "ExcelApplication.h"
#include "uExcelExport.h"
#include <QTabWidget>
#include "uAbsSummary.h"
#include "uRepFiles.h"
#include "uReporter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QDialog>
#include <QTimer>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace absrep;

namespace { namespace KESTRUM_UNITY_ID {

// The employee database at a location the site's list names, connected as the reporter connects
// one (the site's driver: a folder on the embedded database, a server database on Firebird).
std::unique_ptr<Database> employeeDatabase(const QString &location)
{
    // The caller owns the connection; it closes when the pointer goes out of scope. Taking the
    // reporter's own connect routine means the tests write through the same driver that the pages
    // later read through.
    auto db = std::make_unique<Database>();
    ConnectEmployeeDatabase(*db, location);
    return db;
}

// Midnight, so a stored date carries no time part that could push it over the edge of a period.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// The pages over the site the main program's first start makes, with what users add: the
// category through the pick list, a second employee database through the database browser's New
// Database, employees and absences in both, and a grade's pay scale.
class AbsSummaryPage : public ReporterSiteTest
{
protected:
    // The order matters: the site has to exist before rows go in, and the ini files have to be
    // written before the settings are read back into the globals. A test body then starts with
    // three employees in two databases, one absence each, and no recorded dialog boxes.
    void SetUp() override
    {
        ReporterSiteTest::SetUp();
        // A skip raised in the base class returns only from the base SetUp, so it is tested here
        // before anything touches a site that may not have been made.
        if (IsSkipped())
            return;
        // The answer has to be queued before the call, because adding the entry asks its question
        // while AddLookupEntry is still running.
        dialogs->enqueue(DialogService::Yes);
        ASSERT_TRUE(AddLookupEntry(QStringLiteral("Absence Category"), QStringLiteral("Self Certified")));
        // The 40 weekly hours are the divisor for the used WTE of anyone on grade G1: E3's 30
        // contractual hours give 30 / 40 = 0.75.
        hr().execute(QStringLiteral("INSERT INTO PayScale (GRADE, BWEEKLYHOURS) VALUES ('G1', 40)"));

        // Index 0 is the database that the first start made, found through the location in the ini
        // file; index 1 is the added one. Rows written to the wrong index would break the checks
        // that tell the two databases apart.
        employees << IniFile(QStringLiteral("Reraru.Ini")).readString(QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("LOCATION"));
        ASSERT_FALSE(employees[0].isEmpty());
        employees << newListedEmployeeDatabase(QStringLiteral("Second"));
        // Both connections stay open until SetUp ends, which keeps the raw pointers in the table
        // below valid, and they are closed before a test builds its window.
        auto first = employeeDatabase(employees[0]);
        auto second = employeeDatabase(employees[1]);
        const struct
        {
            Database *db;
            const char *staff, *surname, *dept;
            // The absence runs from 6 November for this many calendar days, both ends included. 6
            // November 2023 is a Monday, so with at most four days no weekend falls inside and
            // DaysLost equals the length: 3 days end on 5 + 3 = 8 November.
            int days;
        } people[] = {{first.get(), "E1", "O'Brien", "Sales", 3}, {first.get(), "E2", "Smith", "Admin", 2},
                      {second.get(), "E3", "Dunne", "sales", 4}};
        // The key runs on across both databases: E1 gets 1, E2 gets 2 and E3, in the second
        // database, gets 3.
        int key = 0;
        for (const auto &p : people) {
            // Bound parameters carry the surname O'Brien unharmed; pasted into the statement, its
            // apostrophe would end the string literal.
            p.db->execute(QStringLiteral("INSERT INTO Master (StaffNo, Forenames, Surname, Department, Division, NWTE, DateOfJoin) "
                                         "VALUES (:s, 'X', :n, :d, 'North', 1, :j)"),
                          {{QStringLiteral("s"), QString::fromLatin1(p.staff)}, {QStringLiteral("n"), QString::fromLatin1(p.surname)},
                           {QStringLiteral("d"), QString::fromLatin1(p.dept)}, {QStringLiteral("j"), day(2020, 1, 1)}});
            p.db->execute(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, ACategory, AReason, StartDate, EndDate, DaysLost) "
                                         "VALUES (:s, :k, 'Self Certified', 'Flu', :a, :b, :d)"),
                          {{QStringLiteral("s"), QString::fromLatin1(p.staff)}, {QStringLiteral("k"), ++key},
                           {QStringLiteral("a"), day(2023, 11, 6)}, {QStringLiteral("b"), day(2023, 11, 5 + p.days)},
                           {QStringLiteral("d"), p.days}});
        }
        // E3 alone gets a pay record, and it starts well before November 2023, so it covers the
        // whole tested period. E1 and E2 have none and fall back on the NWTE of 1 in Master.
        second->execute(QStringLiteral("INSERT INTO PayHist (StaffNo, IKey, ContractualHours, FromDate, AGrade) "
                                       "VALUES ('E3', 1, 30, :f, 'G1')"),
                        {{QStringLiteral("f"), day(2023, 1, 1)}});

        // These entries stand for the ticks a user would leave on the window: both databases and
        // the one absence category. They must be in the file before FormCreate, which the tests
        // call after SetUp.
        IniFile larvesh(LarveshIniFile());
        larvesh.writeString(QStringLiteral("Databases"), QLatin1String(FirstEmployeeDatabaseDescription), QStringLiteral("1"));
        larvesh.writeString(QStringLiteral("Databases"), QStringLiteral("Second"), QStringLiteral("1"));
        larvesh.writeString(QStringLiteral("AbsenceTypes"), QStringLiteral("Self Certified"), QStringLiteral("1"));
        IniFile(ReporterSettingsFile()).writeString(QStringLiteral("Settings"), QStringLiteral("OnlyAsDays"), QStringLiteral("1"));
        // The globals are filled from the file, so the option written just above takes effect only
        // through this read.
        ReadReporterSettings(Globals());
        // Recording the folder instead of opening it keeps a file manager from starting and lets a
        // test look into the folder that the page chose. Returning true reports success to the
        // page.
        TfrmAbsAnl::FolderOpener() = [this](const QString &folder) {
            opened << folder;
            return true;
        };
        // The category question has left its box in the list. Tests compare the number of boxes
        // exactly, so they have to start from none.
        dialogs->clear();
    }

    void TearDown() override
    {
        // The factory and the database maker are set for the whole process, not for the fixture,
        // so they are taken back here before the base class removes the site; otherwise the next
        // test would inherit them.
        automation::unregisterFactory(QStringLiteral("Quenmar.DBBrowser"));
        SetEmployeeDatabaseMaker({});
        ReporterSiteTest::TearDown();
    }

    Database &hr() const { return modules->global().dbsGlobalHR; }


    // Call it after FormCreate and before cmdSum is clicked. The text goes to the file that the
    // window itself names, and the QFile closes on return, so the whole text is on disk when the
    // summary reads it. The return type is void because the ASSERT macros need that.
    void writeDefinitions(TfrmAbsAnl &w, const QByteArray &text)
    {
        QFile f(w.SummaryDefinitionFile(SummaryFileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // The period is November 2023, which holds the three absences completely. Both dates are set
    // before the click because the run takes its period from them.
    static void run(TfrmAbsAnl &w)
    {
        w.dtpStart->setDate(QDate(2023, 11, 1));
        w.dtpEnd->setDate(QDate(2023, 11, 30));
        w.cmdRun->click();
    }

    // A cell without an item gives an empty string, so a wrong row or column shows up as a failed
    // comparison and not as a crash.
    static QString shown(const TfrmAbsAnl &w, int row, int column)
    {
        const QTableWidgetItem *item = w.grdSumShow->item(row, column);
        return item ? item->text() : QString();
    }

    // The number of rows the "Absences" window lists when `act` opens it (-1: no window).
    static int drilled(const std::function<void()> &act)
    {
        // Three outcomes are told apart: -1 when no absence window came up, 0 when it opened
        // without rows, and otherwise the number of filled rows. The action is registered before
        // act() runs, since a modal window blocks act() until it is closed.
        int rows = -1;
        testsupport::whenModal([&](QWidget *modal) {
            auto *window = qobject_cast<TfrmDisAbs *>(modal);
            if (!window)
                return;
            rows = 0;
            // Rows are counted by their item in column 0 and not by rowCount(), because a grid may
            // hold blank rows; an empty result then counts as 0.
            for (int r = 0; r < window->grdAbsReport->rowCount(); ++r)
                rows += window->grdAbsReport->item(r, 0) ? 1 : 0;
            window->cmdShowHours->click();
        });
        act();
        // A window that did not open leaves the pending action unused: close it off with
        // a dialog of our own.
        if (rows < 0) {
            // The pending action holds a reference to the local rows, so it must not outlive this
            // function or fire on a later test window. The throwaway dialog uses it up: the cast
            // fails, nothing is counted, and the timer accepts the dialog.
            QDialog closer;
            QTimer::singleShot(0, &closer, &QDialog::accept);
            closer.exec();
        }
        return rows;
    }

    QStringList employees;
    QStringList opened;
};


TEST_P(AbsSummaryPage, BuildHideConvertAndWriteOverTwoDatabases)
{
    TfrmAbsAnl w;
    w.FormCreate();
    // Definition n becomes summary column 5 + n, after five fixed employee columns: Days Lost is
    // 5, Spells 6, Surname 7, Used WTE 8 and Per Day 9. The column numbers in the checks below
    // depend on this order. Column and restrictcol count from 0 in the named source grid, and
    // figure1=0 refers to definition 0.
    writeDefinitions(w, "[Columns]\ncount=5\nconvert=1\nrunPayscale=1\n"
                        "[Settings]\ntitle=Absence %start% - %END%\n"
                        "[0]\nTitle=Days Lost\ntype=TOTAL\nGrid=grdAbsReport\nempnoCol=0\nColumn=7\nwidth=80\nhide=1\nconvert=1\n"
                        "[1]\nTitle=Spells\ntype=count\nGrid=grdAbsReport\nempnoCol=0\nColumn=7\nrestrictcol=10\n"
                        "restrictlist=%SELF CERTIFIED%\n"
                        "[2]\nTitle=Surname\ntype=FIELD\nFieldname=Surname\n"
                        "[3]\nTitle=Used WTE\ntype=TOTAL\nGrid=grdPayScale\nempnoCol=0\nColumn=10\n"
                        "[4]\nTitle=Per Day\ntype=MATH\nfigure1=0\nfigure1type=COLUMN\nMath1=DIVIDE\nfigure2=%Days%\n"
                        "convert=1\nconvertLabel=Days per spell\n");
    run(w);
    ASSERT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
    // This is the value that %Days% takes, so it has to be set before the summary is built: Per
    // Day for E3 is 4 / 20 = 0.20.
    w.spWork->setValue(20);
    w.cmdSum->click();
    ASSERT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();

    // Both placeholders are filled although one is in lower and one in upper case, with the dates
    // as day/month/year.
    EXPECT_EQ(shown(w, 0, 0), QStringLiteral("Absence 01/11/2023 - 30/11/2023"));
    EXPECT_EQ(w.grdSumShow->columnSpan(0, 0), 9);
    ASSERT_EQ(w.grdSumShow->rowCount(), 5); // title, headers, three employees
    EXPECT_EQ(shown(w, 1, 5), QStringLiteral("Days Lost"));
    // Rows are looked up by staff number so that the checks do not depend on the order in which
    // the two databases deliver their employees. Data starts at row 2, below the title and the
    // headers.
    QHash<QString, int> rowOf;
    for (int r = 2; r < 5; ++r)
        rowOf.insert(shown(w, r, 0), r);
    ASSERT_TRUE(rowOf.contains(QStringLiteral("E3")));
    const int e1 = rowOf.value(QStringLiteral("E1"));
    const int e3 = rowOf.value(QStringLiteral("E3"));
    // E1's single absence gives 3 days in the TOTAL column and 1 in the COUNT column. The
    // restriction list, written in capitals between percent signs, still matches the category Self
    // Certified.
    EXPECT_EQ(shown(w, e1, 5), QStringLiteral("3.00"));
    EXPECT_EQ(shown(w, e1, 6), QStringLiteral("1.00"));
    EXPECT_EQ(shown(w, e3, 7), QStringLiteral("Dunne")) << "read from the second database";
    EXPECT_EQ(shown(w, e3, 8), QStringLiteral("0.75")) << "30 of 40 hours over the whole period";
    EXPECT_EQ(shown(w, e1, 8), QStringLiteral("1.00")) << "no pay record: the employee table's WTE";
    EXPECT_EQ(shown(w, e3, 9), QStringLiteral("0.20"));
    EXPECT_EQ(w.resultTables.value(QStringLiteral("grdPayScale")).rowCount(), 4); // E3's record, then E1, E2 and Total

    // Drill-down from the summary: TOTAL and COUNT columns list their source rows; a MATH
    // or FIELD column opens nothing.
    EXPECT_EQ(drilled([&] { emit w.grdSumShow->cellDoubleClicked(e1, 5); }), 1);
    EXPECT_EQ(drilled([&] { emit w.grdSumShow->cellDoubleClicked(e3, 8); }), 1) << "its pay-scale row";
    EXPECT_EQ(drilled([&] { emit w.grdSumShow->cellDoubleClicked(e1, 9); }), -1);
    EXPECT_EQ(drilled([&] { emit w.grdSumShow->cellDoubleClicked(e1, 7); }), -1);

    // Hide Columns leaves out "Days Lost"; Convert to Days is refused while hidden.
    w.cmdHide->click();
    EXPECT_EQ(w.cmdHide->text(), QStringLiteral("Show Columns"));
    // Ten columns less the one marked hide=1. The columns to its right move up by one, so Spells
    // is now shown at 5 instead of 6.
    EXPECT_EQ(w.grdSumShow->columnCount(), 9);
    EXPECT_EQ(shown(w, 1, 5), QStringLiteral("Spells"));
    // With "Days Lost" hidden, the click on "Spells" still drills into Spells (COUNT).
    EXPECT_EQ(drilled([&] { emit w.grdSumShow->cellDoubleClicked(e1, 5); }), 1);
    w.cmdConvert->click();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().last().text, QStringLiteral("Connot convert while columns are hidden"));
    // The columns have to be shown again first, or the conversion would be refused a second time.
    w.cmdHide->click();
    w.cmdConvert->click();
    EXPECT_EQ(shown(w, 1, 9), QStringLiteral("Days per spell"));
    EXPECT_EQ(shown(w, e3, 5), QStringLiteral("4.00"));
    EXPECT_EQ(shown(w, e3, 9), QStringLiteral("0.20"));
    // Hide twice brings the unconverted values back.
    w.cmdHide->click();
    w.cmdHide->click();
    EXPECT_EQ(shown(w, 1, 9), QStringLiteral("Per Day"));

    // Write to CSV: title row, headers, rows.
    const QString csv = testenv::newDir(QStringLiteral("csv")) + QStringLiteral("/summary");
    // The queued answer is the file name without an extension; the page appends .csv, as the read
    // below shows.
    dialogs->enqueue(csv);
    w.cmdSumCsv->click();
    const QList<QStringList> rows = ReadCsvFile(csv + QStringLiteral(".csv"));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[1].value(1), QStringLiteral("Forename"));

    // Write to Excel with the header: the title in row 1, the captions in row 2, the rows
    // below; the grid's hidden header (column numbers) is not written.
    office::RegisterExcelApplication();
    // The replaced opener keeps the finished workbook from being started in a desktop program. It
    // and the factory are taken back after the click, so the later steps do not depend on them.
    office::SetDocumentOpener([](const QString &) { return true; });
    const QString book = testenv::newDir(QStringLiteral("sumbook")) + QStringLiteral("/summary.xls");
    // The handler is registered first because the click returns only after the export dialog has
    // closed. File and header option are set before cmdwrite, which starts the export with what
    // the dialog then holds.
    testsupport::whenModal([&](QWidget *modal) {
        auto *excel = qobject_cast<absrep::TfrmExcel *>(modal);
        ASSERT_NE(excel, nullptr);
        excel->edtFile->setText(book);
        excel->cbxHeader->setChecked(true);
        excel->cmdwrite->click();
    });
    w.cmdSumExcel->click();
    office::SetDocumentOpener(nullptr);
    automation::unregisterFactory(QStringLiteral("Excel.Application"));
    {
        // The sheet is copied, since the workbook returned by the read is a temporary that ends
        // with this statement. Sheet rows and columns count from 1, unlike the grid's, and find()
        // gives null for a cell that was not written, hence the null checks.
        const office::Sheet sheet = office::readWorkbook(book).sheets.first();
        ASSERT_NE(sheet.find(1, 1), nullptr);
        EXPECT_EQ(sheet.find(1, 1)->value.toString(), QStringLiteral("Absence 01/11/2023 - 30/11/2023"));
        ASSERT_NE(sheet.find(2, 2), nullptr);
        EXPECT_EQ(sheet.find(2, 2)->value.toString(), QStringLiteral("Forename"));
        ASSERT_NE(sheet.find(3, 1), nullptr);
        EXPECT_TRUE(sheet.find(3, 1)->value.toString().startsWith(QLatin1Char('E')));
    }

    // Print to PDF in the page orientation of printset.ini; Preview hides hide set 1.
    WriteSummaryLandscape(PrintSettingsFile(), false);
    const QString pdf = testenv::newDir(QStringLiteral("pdf")) + QStringLiteral("/summary.pdf");
    {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        w.PrintSummary(printer);
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    }
    // The size limit only separates a page with drawn content from an empty or missing file.
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    // The flag stays false if no window comes up at all, a case in which the expectations inside
    // the handler would never run.
    bool previewed = false;
    testsupport::whenModal([&](QWidget *modal) {
        previewed = qobject_cast<QPrintPreviewDialog *>(modal) != nullptr;
        EXPECT_EQ(modal->windowTitle(), QStringLiteral("Preview"));
        modal->close();
    });
    w.cmdPreview->click();
    EXPECT_TRUE(previewed);
    EXPECT_EQ(w.cmdHide->text(), QStringLiteral("Show Columns"));
    // The page is in its hidden state, yet Days Lost is still there: its hide=1 belongs to the
    // Hide button's set and not to the one Preview uses, so the full 5 + 5 columns remain.
    EXPECT_EQ(w.grdSumShow->columnCount(), 10) << "no definition is in hide set 1";
    // This leaves the hidden state that Preview switched on, so the manager files start from the
    // full summary.
    w.cmdHide->click();

    // Manager files: Sales and sales are one manager.
    w.cbxCSV->setChecked(true);
    w.cmdManagerFiles->click();
    ASSERT_EQ(opened.size(), 1);
    QStringList files = QDir(opened.first()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{QStringLiteral("ADMIN.csv"), QStringLiteral("SALES.csv")}));
    // Four records: the title and the headers, then E1 from the first database and E3 from the
    // second.
    EXPECT_EQ(ReadCsvFile(QDir(opened.first()).filePath(QStringLiteral("SALES.csv"))).size(), 4);
}

TEST_P(AbsSummaryPage, BadSourceCellIsNamedAndEarlierColumnsStay)
{
    TfrmAbsAnl w;
    w.FormCreate();
    // Column 7 holds the days and column 13 the reason text, so the first definition adds up and
    // the second meets Flu where it needs a number.
    writeDefinitions(w, "[Columns]\ncount=2\n"
                        "[0]\nTitle=Days Lost\ntype=TOTAL\nGrid=grdAbsReport\nempnoCol=0\nColumn=7\n"
                        "[1]\nTitle=Reasons\ntype=TOTAL\nGrid=grdAbsReport\nempnoCol=0\nColumn=13\n");
    run(w);
    w.cmdSum->click();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes().last().text.contains(QStringLiteral("\"Flu\" is not a number")))
        << dialogs->boxes().last().text.toStdString();
    // The table already has its full width, 5 fixed columns + 2 definitions, when the second
    // column fails. The value in column 5 shows that the finished first column is kept and not
    // rolled back.
    EXPECT_EQ(w.grdSum.columnCount(), 7);
    EXPECT_EQ(CellText(w.grdSum.cell(0, 5)).isEmpty(), false);

    // The working days follow the period when the option is on.
    w.cbxcALCwd->setChecked(true);
    w.dtpStart->setDate(QDate(2009, 1, 1));
    w.dtpEnd->setDate(QDate(2009, 12, 31));
    // Called directly because setting a date from code closes no calendar popup. The dates must be
    // in place first, as the count is taken from them.
    w.dtpEndCloseUp();
    // 2009 has 261 days from Monday to Friday (52 full weeks and one more Thursday), so the
    // expected 259 is two below a plain weekday count.
    EXPECT_EQ(w.spWork->value(), 259);
}

TEST_P(AbsSummaryPage, ResultTablesDrillDownByMonthAndTotal)
{
    TfrmAbsAnl w;
    w.FormCreate();
    run(w);
    ASSERT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
    // The header check fixes the month layout, so that column 17 in the clicks below surely means
    // November. The row found in this table is also used as the row of the visible grid, which
    // relies on both having the same order.
    const ResultTable emp = w.resultTables.value(QStringLiteral("grdEmp"));
    ASSERT_EQ(emp.headers.value(17), QStringLiteral("Nov"));
    int e1 = -1;
    for (int r = 0; r < emp.rowCount(); ++r)
        if (CellText(emp.cell(r, 0)) == QStringLiteral("E1"))
            e1 = r;
    ASSERT_GE(e1, 0);
    EXPECT_EQ(drilled([&] { emit w.grdEmp->cellDoubleClicked(e1, 17); }), 1);
    EXPECT_EQ(drilled([&] { emit w.grdEmp->cellDoubleClicked(e1, 16); }), 0) << "October: the window opens empty";
    EXPECT_EQ(drilled([&] { emit w.grdEmp->cellDoubleClicked(e1, 5); }), 0) << "Before: the OLD rows";
    EXPECT_EQ(drilled([&] { emit w.grdEmp->cellDoubleClicked(e1, 18); }), 1);
    // Column 2 is neither a month nor a total, so a double click there must open no window, in
    // contrast to October, where an empty one opens.
    EXPECT_EQ(drilled([&] { emit w.grdEmp->cellDoubleClicked(e1, 2); }), -1);
    // The group "Sales" holds E1 (Sales) only; "sales" of the second database is its own.
    const ResultTable groups = w.resultTables.value(QStringLiteral("grdGroup"));
    for (int r = 0; r < groups.rowCount(); ++r) {
        // The comparison respects case on purpose: result groups keep Sales and sales apart, while
        // the manager files of the summary put them together.
        if (CellText(groups.cell(r, 0)) == QStringLiteral("Sales")) {
            EXPECT_EQ(drilled([&] { emit w.grdGroup->cellDoubleClicked(r, 14); }), 1);
        }
    }
    EXPECT_EQ(drilled([&] { emit w.grdGroup->cellDoubleClicked(0, 0); }), -1);
}

TEST_P(AbsSummaryPage, AddCounterInTwoRunsKeepsHeadersWithTheirData)
{
    // The option is written before FormCreate, since the window decides there whether the counter
    // controls are shown.
    IniFile(LarveshIniFile()).writeString(QStringLiteral("General"), QStringLiteral("ShowCountFrom"), QStringLiteral("1"));
    TfrmAbsAnl w;
    w.FormCreate();
    w.cboField2->setCurrentText(QStringLiteral("Division"));
    EXPECT_FALSE(w.btnCountFrom->isEnabled());
    // The window is never shown in this test, so isVisible() would be false in any case;
    // isHidden() tells whether the parent itself was hidden by the code.
    EXPECT_FALSE(w.btnCountFrom->parentWidget()->isHidden());
    // The second pass shows that a new run enables the button again and drops the counter column
    // of the first. If the old column stayed, the last but one header would also read Rolling
    // Total.
    for (int pass = 0; pass < 2; ++pass) {
        run(w);
        ASSERT_TRUE(w.btnCountFrom->isEnabled()) << pass;
        // A fraction must be refused with a box that quotes the input. The button stays usable, so
        // the same pass goes on with a whole number of days.
        w.edtCountFrom->setText(QStringLiteral("3.5"));
        w.btnCountFrom->click();
        ASSERT_EQ(dialogs->boxes().size(), 1);
        EXPECT_TRUE(dialogs->boxes().last().text.contains(QStringLiteral("\"3.5\"")));
        // Without this the refusal box would fail the emptiness check below and the count of one
        // in the next pass.
        dialogs->clear();
        w.edtCountFrom->setText(QStringLiteral("365"));
        w.btnCountFrom->click();
        ASSERT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
        EXPECT_FALSE(w.btnCountFrom->isEnabled());
        const int last = w.grdAbsReport->columnCount() - 1;
        ASSERT_EQ(w.grdAbsReport->horizontalHeaderItem(last)->text(), QStringLiteral("Rolling Total")) << pass;
        EXPECT_NE(w.grdAbsReport->horizontalHeaderItem(last - 1)->text(), QStringLiteral("Rolling Total"));
        QHash<QString, QString> totals;
        for (int r = 0; r < w.grdAbsReport->rowCount(); ++r) {
            // Column 0 is the staff number, and with one absence for each employee no entry in the
            // hash is overwritten.
            totals.insert(w.grdAbsReport->item(r, 0)->text(), w.grdAbsReport->item(r, last)->text());
            // Report field 2 shows after field 1, and its header stays over its values.
            EXPECT_EQ(w.grdAbsReport->horizontalHeaderItem(12)->text(), QStringLiteral("Division"));
            EXPECT_EQ(w.grdAbsReport->item(r, 12)->text(), QStringLiteral("North"));
            EXPECT_EQ(w.grdAbsReport->item(r, 4)->text(), QStringLiteral("06/11/2023"));
        }
        // Only the header section is moved: Division keeps logical index 12 but is displayed at
        // position 4. item() and the Column numbers of summary definitions go by the logical
        // index, which is why column 4 still gives the start date above.
        EXPECT_EQ(w.grdAbsReport->horizontalHeader()->visualIndex(12), 4);
        // Each employee is counted in its own database, the first one's too.
        EXPECT_EQ(totals.value(QStringLiteral("E1")), QStringLiteral("3.00"));
        EXPECT_EQ(totals.value(QStringLiteral("E3")), QStringLiteral("4.00"));
    }
}

TEST_P(AbsSummaryPage, GroupSummaryPairsPlacedAndManagerReportWrittenInTwoMonths)
{
    TfrmAbsAnl w;
    w.FormCreate();
    // Report field 2 has to be chosen before the run, because it fills column 12 of the absence
    // report, which the definitions below name as Group2Col.
    w.cboField2->setCurrentText(QStringLiteral("Division"));
    QByteArray defs = "[Columns]\ncount=9\n";
    // Nine definitions, D0 to D7 counting and D8 adding up the days. Two group columns come first,
    // so D0 lands in column 2 and D8 in column 10.
    for (int n = 0; n < 9; ++n)
        defs += QStringLiteral("[%1]\nTitle=D%1\ntype=%2\nGrid=grdAbsReport\nGroup1Col=3\nGroup2Col=12\nColumn=7\n")
                    .arg(n)
                    .arg(n == 8 ? QStringLiteral("TOTAL") : QStringLiteral("COUNT"))
                    .toUtf8();
    QFile f(w.SummaryDefinitionFile(GroupSummaryFileName));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(defs);
    // Closed by hand because f stays in scope for the rest of the test; the definitions must be on
    // disk before cmdSumGroup reads them.
    f.close();
    office::WorkbookData master;
    master.sheets << office::Sheet{QStringLiteral("Report"), {}, {}};
    master.sheets[0].at(1, 1).value = QStringLiteral("Managers");
    const QString masterFile = testenv::newDir(QStringLiteral("master")) + QStringLiteral("/master.xlsx");
    office::writeWorkbook(master, masterFile);

    run(w);
    w.cmdSumGroup->click();
    ASSERT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
    // The row found here is used again for the visible group grid and for the settings grid, so
    // the three must list the pairs in the same order.
    int sales = -1;
    for (int r = 0; r < w.grdSumGroupTable.rowCount(); ++r)
        if (CellText(w.grdSumGroupTable.cell(r, 0)) == QStringLiteral("Sales"))
            sales = r;
    ASSERT_GE(sales, 0);
    EXPECT_EQ(CellText(w.grdSumGroupTable.cell(sales, 10)), QStringLiteral("3.00"));
    // The group summary drills down through Group1Col and Group2Col.
    EXPECT_EQ(drilled([&] { emit w.grdSumGroup->cellDoubleClicked(sales, 2); }), 1);

    // Settings: the Row column is typed into; OK stores it with the master workbook.
    testsupport::whenModal([&](QWidget *modal) {
        auto *set = qobject_cast<TfrmSetMan *>(modal);
        ASSERT_NE(set, nullptr);
        QTableWidgetItem *row = set->grdSet->item(sales, 2);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->flags() & Qt::ItemIsEditable);
        EXPECT_FALSE(set->grdSet->item(sales, 0)->flags() & Qt::ItemIsEditable);
        // The typed row places the Sales-North pair: it appears in row 2 of the report grid and in
        // row 2 of the written sheet, below the master's own heading in row 1. Text and master
        // path are entered before cmdWrite stores them.
        row->setText(QStringLiteral("2"));
        set->edtMaster->setText(masterFile);
        set->cmdWrite->click();
    });
    w.cmdSet->click();
    // The pair is stored under its two group values joined by a hyphen.
    EXPECT_EQ(PairRow(w.SummaryDefinitionFile(GroupManagerFileName), QStringLiteral("Sales-North")), 2);

    const QString target = testenv::newDir(QStringLiteral("out")) + QStringLiteral("/nov.xlsx");
    // The click on cmdManagementReport returns only when the report closes, so cmdExit must follow
    // each check. For the same reason check may be captured by reference: it runs before
    // openReport returns.
    auto openReport = [&](const std::function<void(TfrmGroupManRep *)> &check) {
        testsupport::whenModal([&](QWidget *modal) {
            auto *report = qobject_cast<TfrmGroupManRep *>(modal);
            ASSERT_NE(report, nullptr);
            check(report);
            report->cmdExit->click();
        });
        w.cmdManagementReport->click();
    };
    openReport([&](TfrmGroupManRep *report) {
        // The pair sits in row 2 and the month captions in row 3. Column 7 is the month of the
        // chosen period, with earlier months to its right.
        EXPECT_EQ(report->grdSumGroup->item(3, 7)->text(), QStringLiteral("Nov 23"));
        EXPECT_EQ(report->grdSumGroup->item(2, 0)->text(), QStringLiteral("North"));
        report->cmdMax->click();
        // The tool tip names what the next click would do, so it changes with each of the two
        // clicks.
        EXPECT_EQ(report->cmdMax->toolTip(), QStringLiteral("Restore"));
        report->cmdMax->click();
        EXPECT_EQ(report->cmdMax->toolTip(), QStringLiteral("Maximise"));
        dialogs->enqueue(target);
        report->cmdWrite->click();
    });
    for (const auto &box : dialogs->boxes())
        EXPECT_NE(box.caption, QStringLiteral("Morvane")) << box.text.toStdString();
    const office::WorkbookData written = office::readWorkbook(target);
    // Managers in the first cell comes from the master workbook, which shows that the report was
    // written into a copy of it and not into an empty book.
    EXPECT_EQ(written.sheets.at(written.activeSheet).find(1, 1)->value.toString(), QStringLiteral("Managers"));
    EXPECT_EQ(written.sheets.at(written.activeSheet).find(2, 1)->value.toString(), QStringLiteral("North"));

    // A month later the November figure comes from its history file.
    w.dtpStart->setDate(QDate(2023, 12, 1));
    w.dtpEnd->setDate(QDate(2023, 12, 31));
    openReport([&](TfrmGroupManRep *report) {
        EXPECT_EQ(report->grdSumGroup->item(3, 7)->text(), QStringLiteral("Dec 23"));
        EXPECT_EQ(report->grdSumGroup->item(3, 8)->text(), QStringLiteral("Nov 23"));
        EXPECT_EQ(report->grdSumGroup->item(2, 8)->text(), QStringLiteral("3.00"));
    });
}

TEST_P(AbsSummaryPage, BoardOfManagementAndManagementReportsFillTheirWorkbooks)
{
    office::RegisterExcelApplication();
    // Static, so that the opener, a lambda without captures, can reach it. It is cleared because
    // the same body runs again for another driver.
    static QStringList shownFiles;
    shownFiles.clear();
    office::SetDocumentOpener([](const QString &path) {
        shownFiles << path;
        return true;
    });
    TfrmAbsAnl w;
    w.FormCreate();
    // Without their files the buttons are hidden.
    for (QPushButton *b : {w.cmdAnnual, w.cmdann1, w.cmdAnn2, w.cmdAnn3, w.cmdPea})
        EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();

    // The definitions: the Board of Management one and the two management reports.
    w.cboPeriod->setCurrentIndex(0); // fixed dates
    w.dtpRepStart->setDate(QDate(2023, 11, 1));
    w.dtpRepEnd->setDate(QDate(2023, 11, 30));
    // Both reports are saved from the same settings and dates and differ only in name, so their
    // totals must agree later on.
    for (const char *name : {"Special Report 1", "Leave"}) {
        dialogs->enqueue(QString::fromLatin1(name));
        w.cmdSaveReport->click();
    }
    // The setting is in capitals while the report was saved as Leave, so the lookup has to ignore
    // case.
    IniFile(ReporterSettingsFile()).writeString(QStringLiteral("Pea"), QStringLiteral("Rep2"), QStringLiteral("LEAVE"));
    ASSERT_EQ(w.grdReports->rowCount(), 2 + 2); // after the two definitions of a new site
    EXPECT_EQ(w.grdReports->item(2, 0)->text(), QStringLiteral("Special Report 1"));
    // The first added definition also serves as Annual.Rep. QFile::copy refuses to overwrite, so
    // the assertion also shows that the new site had no such file.
    ASSERT_TRUE(QFile::copy(w.grdReports->item(2, 1)->text(), ReportsFolder() + QStringLiteral("Annual.Rep")));
    // The site's workbook for Write Special, with a title of its own.
    ExcelExportGrid title;
    title.rowCount = 1;
    title.columnCount = 1;
    title.cell = [](int, int) { return ExcelExportGrid::Cell{QStringLiteral("Absenteeism"), false, false}; };
    SaveGridAsWorkbook(title, paths::besideProgram(QStringLiteral("Absenteeism.xls")));
    // FormCreate ran before the files existed and left the buttons hidden, so the check for the
    // files is repeated by hand.
    w.ShowSpecialReportButtons();
    for (QPushButton *b : {w.cmdAnnual, w.cmdann1, w.cmdAnn2, w.cmdAnn3, w.cmdPea})
        EXPECT_FALSE(b->isHidden()) << b->objectName().toStdString();

    // B.O.M.: cancelling the file choice leaves the page filled and writes nothing.
    dialogs->enqueue(QVariant());
    w.cmdAnnual->click();
    for (const auto &box : dialogs->boxes())
        ASSERT_NE(box.kind, QStringLiteral("message")) << box.text.toStdString();
    EXPECT_EQ(w.pgcAnalysis->currentWidget(), w.tabGrouping);
    const int rows = w.grdAnnual->rowCount();
    ASSERT_GE(rows, 6);
    EXPECT_EQ(w.grdAnnual->item(0, 0)->text(), QStringLiteral("Sick Leave for 01/11/2023 to 30/11/2023"));
    // The last two rows are counted from the end, because the number of rows before them depends
    // on the data.
    EXPECT_EQ(w.grdAnnual->item(rows - 2, 4)->text(), QStringLiteral("Average %"));
    EXPECT_EQ(w.grdAnnual->item(rows - 1, 2)->text(), QStringLiteral("9")); // 3 + 2 + 4 days
    EXPECT_TRUE(shownFiles.isEmpty());
    // Then written from sheet row 7 into a copy of the template.
    const QString out = testenv::newDir(QStringLiteral("bom"));
    dialogs->enqueue(out + QStringLiteral("/bom.xlsx"));
    w.cmdann1->click();
    const office::WorkbookData bom = office::readWorkbook(out + QStringLiteral("/bom.xlsx"));
    const office::Sheet &sheet = bom.sheets.at(bom.activeSheet);
    ASSERT_NE(sheet.find(7, 1), nullptr);
    // Grid row 0 goes to sheet row 7, so the captions two rows further down are found in row 9.
    EXPECT_EQ(sheet.find(7, 1)->value.toString(), QStringLiteral("Sick Leave for 01/11/2023 to 30/11/2023"));
    ASSERT_NE(sheet.find(9, 4), nullptr);
    EXPECT_EQ(sheet.find(9, 4)->value.toString(), QStringLiteral("COST €"));

    // The management report: the second report is "LEAVE" ([Pea] Rep2), the headcount counts
    // the ticked databases.
    {
        // The headcount gets one row, Division North, and one column, Sales. The inner scope ends
        // the ini object before cmdPea reads the file.
        IniFile head(paths::besideProgram(QStringLiteral("head.ini")));
        head.writeString(QStringLiteral("status"), QStringLiteral("number"), QStringLiteral("1"));
        head.writeString(QStringLiteral("status"), QStringLiteral("field"), QStringLiteral("Division"));
        head.writeString(QStringLiteral("status"), QStringLiteral("Status1"), QStringLiteral("North"));
        head.writeString(QStringLiteral("status"), QStringLiteral("StatusHeader1"), QStringLiteral("North"));
        head.writeString(QStringLiteral("headers"), QStringLiteral("number"), QStringLiteral("1"));
        head.writeString(QStringLiteral("headers"), QStringLiteral("Value1"), QStringLiteral("Sales"));
        head.writeString(QStringLiteral("headers"), QStringLiteral("Header1"), QStringLiteral("Sales"));
    }
    {
        // 1 November 2023 is a Wednesday inside the period, so the report has exactly one public
        // holiday to count. The row must be there before the click.
        hr().execute(QStringLiteral("INSERT INTO tCmpHExp (IEXCEPTIONID, ADESCRIPTION, DDATEFROM) VALUES (1, 'Feast', :d)"),
                      {{QStringLiteral("d"), day(2023, 11, 1)}});
    }
    w.cmdPea->click();
    for (const auto &box : dialogs->boxes())
        EXPECT_NE(box.caption, QStringLiteral("Morvane")) << box.text.toStdString();
    EXPECT_EQ(w.pgcAnalysis->currentWidget(), w.tabManagement);
    ASSERT_GE(w.GrdPea->rowCount(), 2);
    EXPECT_EQ(w.GrdPea->horizontalHeaderItem(8)->text(), QStringLiteral("% Uncertified"));
    const int total = w.GrdPea->rowCount() - 1;
    // Columns 1 and 5 hold the totals of the two reports. Having the same period and settings,
    // both come to 3 + 2 + 4 = 9 days.
    EXPECT_EQ(w.GrdPea->item(total, 1)->text(), QStringLiteral("9.00"));
    EXPECT_EQ(w.GrdPea->item(total, 5)->text(), QStringLiteral("9.00")) << "the second run's total";
    EXPECT_EQ(w.GrdPea->item(0, 4)->text(), QStringLiteral("1.00")) << "the public holiday of the period";
    ASSERT_EQ(w.grdHead->rowCount(), 2);
    EXPECT_EQ(w.grdHead->item(1, 2)->text(), QStringLiteral("2")); // E1 and E3 (case ignored)
    dialogs->enqueue(out + QStringLiteral("/special.xlsx"));
    w.cmdspec->click();
    const office::WorkbookData special = office::readWorkbook(out + QStringLiteral("/special.xlsx"));
    const office::Sheet &s2 = special.sheets.at(special.activeSheet);
    ASSERT_NE(s2.find(5, 1), nullptr);
    // Grid row 0 is written to sheet row 5, under the captions in row 4; comparing with the grid
    // avoids fixing the name of the first group here.
    EXPECT_EQ(s2.find(5, 1)->value.toString(), w.GrdPea->item(0, 0)->text());
    ASSERT_NE(s2.find(5, 2), nullptr);
    EXPECT_TRUE(s2.find(5, 2)->value.toString().endsWith(QLatin1Char('%')));
    ASSERT_NE(s2.find(4, 5), nullptr);
    EXPECT_EQ(s2.find(4, 5)->value.toString(), QStringLiteral("North"));
    ASSERT_NE(s2.find(1, 1), nullptr);
    EXPECT_EQ(s2.find(1, 1)->value.toString(), QStringLiteral("Absenteeism")) << "written into a copy of the site's workbook";
}

// Each test above runs once for every database kind in the list, with the kind's name in the test
// name, so a failure shows which driver it belongs to.
INSTANTIATE_TEST_SUITE_P(Drivers, AbsSummaryPage, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
