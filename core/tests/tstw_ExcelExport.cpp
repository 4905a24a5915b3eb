/*
 * Tests the export dialog by filling in its fields, clicking its buttons and reading the written
 * workbook back from disk. Each fixture test gets a fresh folder, a scripted dialog service, a
 * registered spreadsheet automation class and a small grid of awkward cells. Grid tests go through
 * exportGrid, which runs the form and hands back a sheet that text then queries by cell reference.
 * The other tests drive the form directly to cover a list source, an already running spreadsheet
 * and errors. The dialogs and the automation class must be in place before the write button is
 * clicked.
 */
#include "UnityId.h"
#include "forms/fexcel.h"

#include "Automation.h"
#include "ExcelApplication.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "Workbook.h"
#include "uExcelExport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// Shared state for the export tests. The grid and lists are members, so googletest's new fixture
// object per test keeps one test's cells and recorded paths out of the next.
class ExcelExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = testenv::newDir(QStringLiteral("export"));
        dialogs = &ScriptedDialogService::installNew();
        // Registered under the class name Excel.Application, which TearDown unregisters again; the
        // two have to stay paired.
        office::RegisterExcelApplication();
        shown.clear();
        // Records each path and reports success, so a test can compare the list with the file it
        // exported.
        office::SetDocumentOpener([this](const QString &path) {
            shown << path;
            return true;
        });
        // Names, a hidden column, a number and a date; a bold cell; a merged row.
        grid.setColumnCount(4);
        grid.setRowCount(3);
        grid.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Secret"), QStringLiteral("Salary"), QStringLiteral("Start")});
        // Each value has a purpose: 1200.50 and 007 would lose digits if turned into numbers, the
        // date could be reformatted, and "under" would show up in the sheet if a covered cell were
        // written.
        const char *cells[3][4] = {{"Smith", "x", "1200.50", "01/02/2024"}, {"Merged", "", "under", "under"}, {"O'Brien", "y", "007", ""}};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c)
                grid.setItem(r, c, new QTableWidgetItem(QString::fromUtf8(cells[r][c])));
        }
        QFont bold = grid.font();
        bold.setBold(true);
        grid.item(0, 0)->setFont(bold);
        // Bold plus italic is kept apart from plain bold because the header test expects only the
        // plain bold cell to come out bold.
        QFont boldItalic = bold;
        boldItalic.setItalic(true);
        grid.item(2, 0)->setFont(boldItalic);
        grid.setColumnHidden(1, true);
        // One row high and three columns wide from column 0, so the span takes in hidden column 1
        // and the "under" text in column 2.
        grid.setSpan(1, 0, 1, 3);
    }
    void TearDown() override { automation::unregisterFactory(QStringLiteral("Excel.Application")); }

    // Runs the form as an opener does and answers the workbook's first sheet.
    office::Sheet exportGrid(const QString &file, const QString &column, int row, bool header, int firstRow)
    {
        TfrmExcel form;
        form.Grid = &grid;
        form.FirstRow = firstRow;
        form.edtFile->setText(file);
        form.cbxHeader->setChecked(header);
        form.sprow->setValue(row);
        // Looks the column up by its letters, so callers pass "AB" and not an index; the text has
        // to be one of the 702 entries.
        form.cboCol->setCurrentIndex(form.cboCol->findText(column));
        form.cmdwrite->click();
        EXPECT_TRUE(dialogs->boxes().isEmpty()) << (dialogs->boxes().isEmpty() ? "" : dialogs->boxes().first().text.toStdString());
        EXPECT_EQ(form.result(), QDialog::Accepted);
        // A finished export leaves the progress bar full, whatever number of rows it counted.
        EXPECT_EQ(form.pbRow->value(), form.pbRow->maximum());
        // Read from the file and not from the live automation objects, so the checks cover what
        // was really saved. The sheet answered is the one the workbook marks as active.
        const office::WorkbookData book = office::readWorkbook(file);
        return book.sheets.value(book.activeSheet);
    }
    static QString text(const office::Sheet &sheet, const QString &reference)
    {
        int r = 0, c = 0;
        // Fills row first, then column, both counted from 1: D4 is (4, 4) and A20 is (20, 1).
        office::parseCellReference(reference, r, c);
        const office::Cell *cell = sheet.find(r, c);
        return cell ? cell->value.toString() : QStringLiteral("<none>");
    }

    QString dir;
    QStringList shown;
    QTableWidget grid;
    ScriptedDialogService *dialogs = nullptr;
};

TEST(ExcelStartColumns, AToZThenAAToZZ)
{
    const QStringList letters = ExcelStartColumns();
    // 26 single letters plus 26 * 26 pairs make 702.
    ASSERT_EQ(letters.size(), 702);
    const struct
    {
        int index;
        const char *letters;
    } cases[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {51, "AZ"}, {52, "BA"}, {701, "ZZ"}};
    // For a pair the index is 26 + 26 * first + second, with A as 0: BA is 26 + 26 + 0 = 52 and ZZ
    // is 26 + 650 + 25 = 701.
    for (const auto &c : cases)
        EXPECT_EQ(letters.at(c.index), QString::fromLatin1(c.letters));
    TfrmExcel form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Excel"));
    EXPECT_EQ(form.cboCol->count(), 702);
    EXPECT_EQ(form.cboCol->currentText(), QStringLiteral("A"));
    EXPECT_EQ(form.sprow->minimum(), 1);
    EXPECT_EQ(form.sprow->maximum(), 64000);
}

TEST_F(ExcelExportTest, GridWithHeaderStartsAtTheChosenCellClosesHiddenColumnsAndWritesMergedCellsOnce)
{
    const QString file = dir + QStringLiteral("/grid.xls");
    // Starting at AB3, the titles take row 3 and the three grid rows take rows 4 to 6. The three
    // visible columns fill AB to AD.
    const office::Sheet sheet = exportGrid(file, QStringLiteral("AB"), 3, true, 1);
    const struct
    {
        const char *cell;
        const char *text;
    } cells[] = {
        {"AB3", "Name"}, {"AC3", "Salary"}, {"AD3", "Start"},            // the hidden column closes up
        {"AB4", "Smith"}, {"AC4", "1200.50"}, {"AD4", "01/02/2024"},     // numbers and dates as text
        {"AB5", "Merged"}, {"AC5", "<none>"}, {"AD5", "<none>"},         // covered cells stay empty
        {"AB6", "O'Brien"}, {"AC6", "007"}, {"AD6", "<none>"},           // empty cells are not written
        {"AE3", "<none>"}, {"AA3", "<none>"}, {"AB2", "<none>"},
    };
    for (const auto &c : cells)
        EXPECT_EQ(text(sheet, QString::fromLatin1(c.cell)), QString::fromUtf8(c.text)) << c.cell;
    int r = 0, c = 0;
    office::parseCellReference(QStringLiteral("AC4"), r, c);
    // "@" is the spreadsheet's text format; together with the string value it keeps 007 from
    // becoming 7.
    EXPECT_EQ(sheet.find(r, c)->format.numberFormat, QStringLiteral("@"));
    EXPECT_EQ(sheet.find(r, c)->value.typeId(), QMetaType::QString);
    office::parseCellReference(QStringLiteral("AB4"), r, c);
    EXPECT_TRUE(sheet.find(r, c)->format.bold);
    office::parseCellReference(QStringLiteral("AB6"), r, c);
    EXPECT_FALSE(sheet.find(r, c)->format.bold) << "bold and italic is not exactly bold";

    // The sheet's XML itself: the first value sits in AB3, as a string.
    const QString xml = QString::fromUtf8(office::readZipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    // The entry is read as a zip part although the file is named .xls, so the content is the
    // zipped XML format whatever the extension says.
    EXPECT_TRUE(xml.contains(QStringLiteral("<c r=\"AB3\""))) << xml.toStdString();
    // AE would be the fourth column, reached only if the hidden one were written too.
    EXPECT_FALSE(xml.contains(QStringLiteral("r=\"AE3\"")));
    // Saved and shown in the desktop's program.
    EXPECT_EQ(shown, QStringList{file});
}

// FirstRow counts the title row as 1, and skipped rows leave a gap instead of moving the rest up.
// With start row 1, FirstRow 3 skips Name and Smith and puts Merged at 1 + 3 - 1 = row 3.
TEST_F(ExcelExportTest, WithoutHeaderTheExportStartsAtFirstRow)
{
    const struct
    {
        const char *name;
        int firstRow;
        QStringList column; // A1..A5
    } cases[] = {
        {"first row 1 exports the title row", 1, {QStringLiteral("Name"), QStringLiteral("Smith"), QStringLiteral("Merged"), QStringLiteral("O'Brien"), QStringLiteral("<none>")}},
        {"first row 3 starts at grid row 2, at R + 2", 3, {QStringLiteral("<none>"), QStringLiteral("<none>"), QStringLiteral("Merged"), QStringLiteral("O'Brien"), QStringLiteral("<none>")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own file, because an existing workbook is opened and keeps its
        // cells: Name and Smith from the first case would otherwise still stand in A1 and A2 in
        // the second.
        const QString file = dir + QStringLiteral("/first%1.xlsx").arg(c.firstRow);
        const office::Sheet sheet = exportGrid(file, QStringLiteral("A"), 1, false, c.firstRow);
        QStringList column;
        // Reads one row past the last expected value, to catch an extra row at the end.
        for (int r = 1; r <= 5; ++r)
            column << text(sheet, QStringLiteral("A%1").arg(r));
        EXPECT_EQ(column, c.column);
    }
}

TEST_F(ExcelExportTest, ListExportWritesCaptionsAndSubItemsIntoAnExistingWorkbook)
{
    // The workbook exists: it is opened and its other cells stay.
    const QString file = dir + QStringLiteral("/list.xlsx");
    office::WorkbookData existing;
    office::Sheet first{QStringLiteral("Reminders"), {}, {}};
    // Row 20 lies well below the rows 2 to 4 that the export fills, so only a cleared or replaced
    // sheet could lose it.
    first.at(20, 1).value = QStringLiteral("kept");
    existing.sheets = {first};
    office::writeWorkbook(existing, file);

    QTreeWidget list;
    list.setHeaderLabels({QStringLiteral("Employee"), QStringLiteral("Event"), QStringLiteral("Due")});
    new QTreeWidgetItem(&list, QStringList{QStringLiteral("Smith"), QStringLiteral("Review"), QStringLiteral("03/04/2025")});
    // Has no third text, so the Due column of this row is the missing sub-item checked at D4. The
    // tree owns both items through the parent argument.
    new QTreeWidgetItem(&list, QStringList{QStringLiteral("Jones"), QStringLiteral("1")});
    TfrmExcel form;
    form.ListView = &list;
    form.Grid = &grid; // the list wins
    form.edtFile->setText(file);
    form.cbxHeader->setChecked(true);
    form.sprow->setValue(2);
    form.cboCol->setCurrentIndex(1); // B
    form.cmdwrite->click();
    ASSERT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().first().text.toStdString();

    const office::WorkbookData book = office::readWorkbook(file);
    // One sheet under its old name shows that the export wrote into the existing sheet and added
    // none.
    ASSERT_EQ(book.sheets.size(), 1);
    const office::Sheet &sheet = book.sheets.first();
    EXPECT_EQ(sheet.name, QStringLiteral("Reminders"));
    const struct
    {
        const char *cell;
        const char *text;
    } cells[] = {{"B2", "Employee"}, {"C2", "Event"}, {"D2", "Due"}, {"B3", "Smith"}, {"C3", "Review"},
                 {"D3", "03/04/2025"}, {"B4", "Jones"}, {"C4", "1"}, {"A20", "kept"}};
    for (const auto &c : cells)
        EXPECT_EQ(text(sheet, QString::fromLatin1(c.cell)), QString::fromUtf8(c.text)) << c.cell;
    // A missing sub-item leaves the cell with only its text format.
    const office::Cell *d4 = sheet.find(4, 4);
    // Has to stop the test on failure, since the next lines dereference the pointer.
    ASSERT_NE(d4, nullptr);
    EXPECT_FALSE(d4->hasContent());
    EXPECT_EQ(d4->format.numberFormat, QStringLiteral("@"));
    EXPECT_EQ(sheet.find(3, 3)->format.numberFormat, QStringLiteral("@"));
}

TEST_F(ExcelExportTest, ARunningSpreadsheetIsUsedAndItsOpenWorkbooksAreClosed)
{
    // Two workbooks are opened before the object is published as the active one. Had the export
    // started an application of its own, this object would still count two workbooks afterwards; a
    // count of 1 with the export's path shows that it was used and emptied first.
    AutomationHandle running = automation::createOleObject(QStringLiteral("Excel.Application"));
    AutomationHandle books = automation::toObject(running->property(QStringLiteral("Workbooks")));
    books->call(QStringLiteral("Add"));
    books->call(QStringLiteral("Add"));
    automation::registerActiveObject(QStringLiteral("Excel.Application"), running);
    const QString file = dir + QStringLiteral("/running.xlsx");
    exportGrid(file, QStringLiteral("A"), 1, true, 1);
    // Withdrawn before the checks, so that later tests do not find this object. exportGrid uses
    // only non-fatal checks, so this line is reached even when one of them fails.
    automation::revokeActiveObject(QStringLiteral("Excel.Application"));
    EXPECT_EQ(books->property(QStringLiteral("Count")).toInt(), 1) << "only the export's workbook is open";
    EXPECT_EQ(automation::toObject(running->property(QStringLiteral("ActiveWorkbook")))->property(QStringLiteral("FullName")).toString(), file);
}

TEST_F(ExcelExportTest, FileButtonAndErrorsReachTheUser)
{
    TfrmExcel form;
    // Queued ahead of the click, because the file dialog takes its answer from the service; the
    // empty string queued further down stands for a dialog closed without a choice.
    dialogs->enqueue(dir + QStringLiteral("/chosen"));
    form.cmdFile->click();
    EXPECT_EQ(form.edtFile->text(), dir + QStringLiteral("/chosen.xls")) << "the default extension";
    dialogs->enqueue(QString());
    form.cmdFile->click();
    EXPECT_EQ(form.edtFile->text(), dir + QStringLiteral("/chosen.xls")) << "no choice keeps the name";

    // A workbook that cannot be written: the error is shown and the dialog stays.
    form.Grid = &grid;
    form.edtFile->setText(dir + QStringLiteral("/missing/folder/x.xlsx"));
    // Drops what the two file dialogs may have recorded, so the count of one below is the error
    // box alone.
    dialogs->clear();
    // The form has to be visible first, or the later check that it stays open would prove nothing.
    form.show();
    form.cmdwrite->click();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes().first().text.contains(QStringLiteral("folder"))) << dialogs->boxes().first().text.toStdString();
    EXPECT_TRUE(form.isVisible());
    EXPECT_NE(form.result(), QDialog::Accepted);

    // Cancel.
    form.cmdCancel->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

} } // namespace KESTRUM_UNITY_ID
