/*
 * Tests the spreadsheet automation object and the workbook code beneath it, from property calls on
 * cells down to the bytes in the zip file. A typical test gets an application through the
 * automation layer, adds or opens a workbook, writes cells, saves, and reads the file again with
 * office::readWorkbook or readZipEntry. The fixture registers the application before a test,
 * supplies a folder and unregisters the application afterwards. Cell references, the size bound on
 * packed parts and missing libraries are tested without the fixture.
 */
#include "Automation.h"
#include "ExcelApplication.h"
#include "LazyMinizip.h"
#include "LazyXlsxWriter.h"
#include "TestEnv.h"
#include "UnityId.h"
#include "Workbook.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>
#include <QFileInfo>

namespace { namespace KESTRUM_UNITY_ID {

using office::Cell;

// Unwraps an automation object and records a test failure when the variant holds none. EXPECT is
// used because the ASSERT macros compile only in functions returning void.
AutomationHandle obj(const QVariant &v)
{
    AutomationHandle h = automation::toObject(v);
    EXPECT_TRUE(h) << "an object was expected";
    return h;
}

// The column is a QVariant so that a test can give it as a number or as letters: 28 and "AB" reach
// the same cell.
AutomationHandle cell(const AutomationHandle &sheet, int row, const QVariant &column)
{
    return obj(sheet->call(QStringLiteral("Cells"), {row, column}));
}

class ExcelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = testenv::newDir(QStringLiteral("xl"));
        office::RegisterExcelApplication();
        opened.clear();
        // Paths handed to the opener are collected in `opened` and no program is started, so a
        // test can compare the list with the files it saved.
        office::SetDocumentOpener([this](const QString &path) {
            opened << path;
            return true;
        });
    }
    void TearDown() override { automation::unregisterFactory(QStringLiteral("Excel.Application")); }

    QString dir;
    QStringList opened;
};

TEST(ExcelReferences, ColumnLettersAndCellReferences)
{
    // The pairs sit where the number of letters or the leading letter changes. Letters count in
    // base 26 without a zero: "AAA" is 676 + 26 + 1 = 703, and "XFD" is 24 * 676 + 6 * 26 + 4 =
    // 16384, the last column of the format.
    const struct
    {
        int column;
        const char *letters;
    } columns[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {28, "AB"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto &c : columns) {
        EXPECT_EQ(office::columnName(c.column), QString::fromLatin1(c.letters));
        // Lower-case letters go in, so the conversion back is checked for ignoring case as well.
        EXPECT_EQ(office::columnNumber(QString::fromLatin1(c.letters).toLower()), c.column);
    }
    int row = 0, column = 0;
    // With the "$" signs passed over, "AB" is 1 * 26 + 2 = 28.
    EXPECT_TRUE(office::parseCellReference(QStringLiteral("$AB$3"), row, column));
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 28);
    // In turn: nothing, no letters, no row, row 0, digits before letters, one column past "XFD"
    // and one row past 1048576.
    for (const char *bad : {"", "3", "AB", "A0", "1A", "XFE1", "A1048577"})
        EXPECT_FALSE(office::parseCellReference(QString::fromLatin1(bad), row, column)) << bad;
    EXPECT_TRUE(office::isDateFormat(QStringLiteral("dd/mm/yyyy")));
    EXPECT_FALSE(office::isDateFormat(QStringLiteral("@")));
    // The d, y and s here stand inside quotes, so they are literal text and not date codes.
    EXPECT_FALSE(office::isDateFormat(QStringLiteral("0.00\"days\"")));
    EXPECT_EQ(office::dateFromSerial(office::dateSerial(QDateTime(QDate(2024, 2, 29), QTime(13, 30)))),
              QDateTime(QDate(2024, 2, 29), QTime(13, 30)));
    // A fixed serial pins the day the count starts from; the round trip above would succeed with
    // any starting day.
    EXPECT_DOUBLE_EQ(office::dateSerial(QDateTime(QDate(2000, 1, 1), QTime(0, 0))), 36526.0);
}

TEST_F(ExcelTest, CellsWrittenThroughTheApplicationReachTheFile)
{
    AutomationHandle xl = automation::createOrGetActiveObject(QStringLiteral("Excel.Application"));
    AutomationHandle books = obj(xl->property(QStringLiteral("Workbooks")));
    AutomationHandle book = obj(books->call(QStringLiteral("Add")));
    const QString path = dir + QStringLiteral("/out.xls");
    // Saving under a name first gives the workbook its path, which the plain Save further down
    // writes to. The .xls ending is kept in the name although the content is a zip package, as
    // readZipEntry shows below.
    book->call(QStringLiteral("SaveAs"), {path});
    EXPECT_EQ(book->property(QStringLiteral("Name")).toString(), QStringLiteral("out.xls"));
    AutomationHandle sheet = obj(xl->property(QStringLiteral("ActiveSheet")));
    EXPECT_EQ(sheet->property(QStringLiteral("Name")).toString(), QStringLiteral("Sheet1"));

    // Text-formatted cells keep what was typed; others read numbers and formulas.
    AutomationHandle ab3 = cell(sheet, 3, QStringLiteral("AB"));
    // The text format has to come before the entry: "0042" typed into a cell without it would be
    // read as a number and lose its leading zeros.
    ab3->setProperty(QStringLiteral("NumberFormat"), QStringLiteral("@"));
    ab3->setProperty(QStringLiteral("Formula"), QStringLiteral("0042"));
    cell(sheet, 1, 1)->setProperty(QStringLiteral("Formula"), QStringLiteral("=1+2"));
    cell(sheet, 1, 2)->setProperty(QStringLiteral("Formula"), QStringLiteral("12.5"));
    // No number format is set for this cell. The date brings its own, dd/mm/yyyy, which both the
    // Text check and the format read back from the file depend on.
    cell(sheet, 1, 3)->setProperty(QStringLiteral("Value"), QDate(2020, 5, 17));
    AutomationHandle bold = cell(sheet, 2, 1);
    // The ampersand and angle brackets must be escaped in the sheet's XML, and the umlaut must
    // survive the UTF-8 encoding.
    bold->setProperty(QStringLiteral("Value"), QStringLiteral("O'Brien & Söhne <x>"));
    obj(bold->property(QStringLiteral("Font")))->setProperty(QStringLiteral("Bold"), true);
    // This cell gets a format but no value, to show that saving does not drop cells merely because
    // they are empty.
    AutomationHandle formatOnly = cell(sheet, 4, 1);
    formatOnly->setProperty(QStringLiteral("NumberFormat"), QStringLiteral("@"));
    // One value assigned to a range goes into each of its cells: D1, E1, D2 and E2, read back
    // below as columns 4 and 5 of rows 1 and 2.
    obj(sheet->call(QStringLiteral("Range"), {QStringLiteral("D1:E2")}))->setProperty(QStringLiteral("Value"), 7);
    EXPECT_EQ(ab3->property(QStringLiteral("Value")).toString(), QStringLiteral("0042"));
    EXPECT_EQ(cell(sheet, 1, 2)->property(QStringLiteral("Value")).toDouble(), 12.5);
    EXPECT_EQ(cell(sheet, 1, 3)->property(QStringLiteral("Text")).toString(), QStringLiteral("17/05/2020"));
    EXPECT_EQ(ab3->property(QStringLiteral("Address")).toString(), QStringLiteral("$AB$3"));
    EXPECT_FALSE(book->property(QStringLiteral("Saved")).toBool());
    book->call(QStringLiteral("Save"));
    EXPECT_TRUE(book->property(QStringLiteral("Saved")).toBool());

    // The sheet's XML holds the cells where they were written.
    const QString sheetXml = QString::fromUtf8(office::readZipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("r=\"AB3\""))) << sheetXml.toStdString();
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("<f>1+2</f>")));
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("r=\"A4\""))) << "a cell with only a format is stored";

    const office::WorkbookData back = office::readWorkbook(path);
    ASSERT_EQ(back.sheets.size(), 1);
    const office::Sheet &s = back.sheets.first();
    const Cell *c = s.find(3, 28);
    // Stops the test here, since the next lines dereference the pointer and find gives null for an
    // absent cell.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->value, QVariant(QStringLiteral("0042")));
    EXPECT_EQ(c->format.numberFormat, QStringLiteral("@"));
    EXPECT_EQ(s.find(1, 1)->formula, QStringLiteral("1+2"));
    EXPECT_EQ(s.find(1, 2)->value.toDouble(), 12.5);
    EXPECT_EQ(s.find(1, 3)->format.numberFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(s.find(2, 1)->value.toString(), QStringLiteral("O'Brien & Söhne <x>"));
    EXPECT_TRUE(s.find(2, 1)->format.bold);
    EXPECT_FALSE(s.find(1, 2)->format.bold);
    // The cell is found, so its format was stored, yet it has neither value nor formula.
    EXPECT_FALSE(s.find(4, 1)->hasContent());
    EXPECT_EQ(s.find(4, 1)->format.numberFormat, QStringLiteral("@"));
    for (const auto &[r, col] : {std::pair{1, 4}, {1, 5}, {2, 4}, {2, 5}})
        EXPECT_EQ(s.find(r, col)->value.toDouble(), 7.0);

    // Another application opens the file and sees the same cells.
    AutomationHandle other = automation::createOleObject(QStringLiteral("Excel.Application"));
    obj(other->property(QStringLiteral("Workbooks")))->call(QStringLiteral("Open"), {path});
    // Asking for "sheet1" must find "Sheet1": sheet names are matched without regard to case.
    AutomationHandle sheet2 = obj(other->call(QStringLiteral("Worksheets"), {QStringLiteral("sheet1")}));
    EXPECT_EQ(cell(sheet2, 3, 28)->property(QStringLiteral("Formula")).toString(), QStringLiteral("0042"));
    EXPECT_EQ(cell(sheet2, 1, 3)->property(QStringLiteral("Value")).toDateTime().date(), QDate(2020, 5, 17));
    EXPECT_TRUE(obj(cell(sheet2, 2, 1)->property(QStringLiteral("Font")))->property(QStringLiteral("Bold")).toBool());
}

TEST_F(ExcelTest, AnOpenedWorkbookKeepsItsOtherSheetsCellsAndWidthsWhenSavedAgain)
{
    office::WorkbookData data;
    // The two empty braces are the cell map and the column widths, filled in below.
    office::Sheet first{QStringLiteral("Staff"), {}, {}};
    first.at(1, 1).value = QStringLiteral("Name");
    first.at(1, 1).format.bold = true;
    first.at(1, 1).format.fontSize = 14;
    first.at(2, 1).value = 3.0;
    first.at(2, 2).value = true;
    // The width is in characters. libxlsxwriter stores it with the cell padding added, so 30 is
    // read back as 30 only if that padding is taken off again.
    first.columnWidths.insert(1, 30);
    office::Sheet second{QStringLiteral("Notes"), {}, {}};
    second.at(5, 5).value = QStringLiteral("kept");
    data.sheets = {first, second};
    // A 0-based index, so 1 selects "Notes". Using the second sheet shows that the opened workbook
    // honours the stored choice and does not simply start with the first.
    data.activeSheet = 1;
    const QString path = dir + QStringLiteral("/kept.xlsx");
    office::writeWorkbook(data, path);

    AutomationHandle xl = automation::createOleObject(QStringLiteral("Excel.Application"));
    AutomationHandle book = obj(obj(xl->property(QStringLiteral("Workbooks")))->call(QStringLiteral("Open"), {path}));
    AutomationHandle active = obj(xl->property(QStringLiteral("ActiveSheet")));
    EXPECT_EQ(active->property(QStringLiteral("Name")).toString(), QStringLiteral("Notes"));
    // The only edit goes to the second sheet, right below the cell that is there already.
    // Everything on "Staff" must therefore come through the save unchanged.
    cell(active, 6, 5)->setProperty(QStringLiteral("Value"), QStringLiteral("added"));
    AutomationHandle sheets = obj(book->property(QStringLiteral("Worksheets")));
    EXPECT_EQ(sheets->property(QStringLiteral("Count")).toInt(), 2);
    book->call(QStringLiteral("Save"));

    const office::WorkbookData back = office::readWorkbook(path);
    ASSERT_EQ(back.sheets.size(), 2);
    EXPECT_EQ(back.activeSheet, 1);
    const office::Sheet &staff = back.sheets.at(0);
    EXPECT_EQ(staff.name, QStringLiteral("Staff"));
    EXPECT_EQ(staff.find(1, 1)->value.toString(), QStringLiteral("Name"));
    EXPECT_TRUE(staff.find(1, 1)->format.bold);
    EXPECT_EQ(staff.find(1, 1)->format.fontSize, 14);
    EXPECT_EQ(staff.find(2, 1)->value.toDouble(), 3.0);
    EXPECT_EQ(staff.find(2, 2)->value, QVariant(true));
    EXPECT_DOUBLE_EQ(staff.columnWidths.value(1), 30) << "widths do not grow by a round trip";
    EXPECT_EQ(back.sheets.at(1).find(5, 5)->value.toString(), QStringLiteral("kept"));
    EXPECT_EQ(back.sheets.at(1).find(6, 5)->value.toString(), QStringLiteral("added"));
}

TEST_F(ExcelTest, FailuresReachTheCallerAsAutomationErrors)
{
    AutomationHandle xl = automation::createOleObject(QStringLiteral("Excel.Application"));
    AutomationHandle books = obj(xl->property(QStringLiteral("Workbooks")));
    // The steps run in table order on one application and depend on each other: the sheet-name and
    // cell steps need an active sheet, which comes from the workbooks added by the two failing
    // save steps before them. Cells(0, 1) is refused because rows count from 1.
    const struct
    {
        const char *name;
        std::function<void()> step;
        const char *text;
    } cases[] = {
        {"missing file", [&] { books->call(QStringLiteral("Open"), {dir + QStringLiteral("/none.xlsx")}); }, "does not exist"},
        {"not a workbook",
         [&] {
             // The file exists and has the right ending, so opening gets past the missing-file
             // check and has to fail on the content.
             testenv::writeFile(dir + QStringLiteral("/plain.xlsx"), "just text");
             books->call(QStringLiteral("Open"), {dir + QStringLiteral("/plain.xlsx")});
         },
         "not a workbook"},
        {"save before save as", [&] { obj(books->call(QStringLiteral("Add")))->call(QStringLiteral("Save")); }, "SaveAs"},
        {"folder missing", [&] { obj(books->call(QStringLiteral("Add")))->call(QStringLiteral("SaveAs"), {dir + QStringLiteral("/no/x.xlsx")}); }, "folder"},
        {"bad sheet name", [&] { obj(xl->property(QStringLiteral("ActiveSheet")))->setProperty(QStringLiteral("Name"), QStringLiteral("a/b")); }, "valid sheet name"},
        {"bad cell", [&] { obj(xl->property(QStringLiteral("ActiveSheet")))->call(QStringLiteral("Cells"), {0, 1}); }, "outside"},
        {"no sheet", [&] { xl->call(QStringLiteral("Worksheets"), {QStringLiteral("Missing")}); }, "no sheet"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only AutomationError is caught. An OfficeError that passed through the automation layer
        // unconverted would escape and fail the test.
        try {
            c.step();
            ADD_FAILURE() << "no error";
        } catch (const AutomationError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.text))) << e.message().toStdString();
        }
    }
    // A failed SaveAs must not create the missing folder as a side effect.
    EXPECT_FALSE(QDir(dir + QStringLiteral("/no")).exists());
    // Names starting with a dot are hidden files on Unix, so without QDir::Hidden the list would
    // be empty even if a temporary file had been left behind.
    EXPECT_TRUE(QDir(dir).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden).isEmpty()) << "no temporary file is left";
}

TEST_F(ExcelTest, CloseDropsWorkbooksAndVisibleOpensTheSavedOnes)
{
    AutomationHandle xl = automation::createOleObject(QStringLiteral("Excel.Application"));
    AutomationHandle books = obj(xl->property(QStringLiteral("Workbooks")));
    AutomationHandle saved = obj(books->call(QStringLiteral("Add")));
    saved->call(QStringLiteral("SaveAs"), {dir + QStringLiteral("/shown.xlsx")});
    books->call(QStringLiteral("Add")); // never saved: nothing to show
    EXPECT_EQ(books->property(QStringLiteral("Count")).toInt(), 2);
    // Making the application visible hands the saved workbook to the opener; the list must hold
    // that one path and nothing for the unsaved workbook.
    xl->setProperty(QStringLiteral("Visible"), true);
    EXPECT_EQ(opened, QStringList{dir + QStringLiteral("/shown.xlsx")});
    books->call(QStringLiteral("Close"));
    EXPECT_EQ(books->property(QStringLiteral("Count")).toInt(), 0);
    // With no workbook left the property is an invalid QVariant, not an object.
    EXPECT_FALSE(xl->property(QStringLiteral("ActiveWorkbook")).isValid());
    // The handle outlives the closed workbook, so a call through it must report an error instead
    // of writing the file again.
    EXPECT_THROW(saved->call(QStringLiteral("Save")), AutomationError);
}

// A form as a spreadsheet program leaves it: a merged title, a bordered cell, a row height,
// a text cell and a second sheet the program never touches.
QString writeForm(const QString &path)
{
    // libxlsxwriter is called directly so that the file has features office::writeWorkbook does
    // not model. Its rows and columns count from 0: (2, 1) is B3, (4, 2) is C5, row 5 is the
    // sheet's row 6, and the merge covers A1:D1.
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *form = workbook_add_worksheet(book, "Form");
    lxw_worksheet *other = workbook_add_worksheet(book, "Other");
    lxw_format *border = workbook_add_format(book);
    format_set_border(border, LXW_BORDER_THIN);
    worksheet_merge_range(form, 0, 0, 0, 3, "Quarterly return", nullptr);
    worksheet_write_string(form, 2, 1, "old", border);
    worksheet_write_number(form, 4, 2, 7, nullptr);
    worksheet_set_row(form, 5, 30, nullptr);
    worksheet_write_string(other, 0, 0, "untouched", nullptr);
    // Closing writes the file and frees the workbook with its sheets and formats, so none of the
    // pointers above may be used after this call.
    workbook_close(book);
    return path;
}

TEST_F(ExcelTest, FormulaR1C1EntersValuesAsTypedAndFormulasRelativeToTheCell)
{
    AutomationHandle xl = automation::createOleObject(QStringLiteral("Excel.Application"));
    obj(xl->property(QStringLiteral("Workbooks")))->call(QStringLiteral("Add"));
    AutomationHandle sheet = obj(xl->property(QStringLiteral("ActiveSheet")));
    // An empty formula marks an entry that must end up as a plain value. Relative parts count from
    // the cell itself: in C3, R[-2]C[-2] is row 1, column 1, hence A1, while R1C2 is absolute and
    // becomes $B$1. In D3, RC[-3] is A3 and R[-2]C is D1. The quoted "R1C1" is text and must stay
    // as it is.
    const struct
    {
        int row, column;
        QString typed;
        QVariant value;
        QString formula;
    } cases[] = {
        {1, 1, QStringLiteral("100"), 100.0, {}},
        {1, 2, QStringLiteral("122.5"), 122.5, {}},
        {1, 3, QStringLiteral("12.50"), 12.5, {}},
        {1, 4, QStringLiteral("Not calculated"), QStringLiteral("Not calculated"), {}},
        {1, 5, QStringLiteral("O"), QStringLiteral("O"), {}},
        {3, 3, QStringLiteral("=R[-2]C[-2]+R1C2"), {}, QStringLiteral("A1+$B$1")},
        {3, 4, QStringLiteral("=SUM(RC[-3]:R[-2]C)&\"R1C1\""), {}, QStringLiteral("SUM(A3:D1)&\"R1C1\"")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        AutomationHandle range = cell(sheet, c.row, c.column);
        range->setProperty(QStringLiteral("FormulaR1C1"), c.typed);
        if (c.formula.isEmpty()) {
            EXPECT_EQ(range->property(QStringLiteral("Value")), c.value);
        } else {
            EXPECT_EQ(range->property(QStringLiteral("Formula")).toString(), QLatin1Char('=') + c.formula);
            // Read back in R1C1 notation as it was typed.
            EXPECT_EQ(range->property(QStringLiteral("FormulaR1C1")).toString(), c.typed);
        }
    }
    // A1 references become R1C1 ones seen from the cell; names before "(" and quoted sheet
    // names stay; a cell without a formula gives its value as text.
    AutomationHandle b2 = cell(sheet, 2, 2);
    // Seen from B2, the reference to B2 itself is RC, A1 is R[-1]C[-1], and $C5 is R[3]C3: the row
    // is relative (5 - 2 = 3), the column fixed. LOG10 has the shape of a cell reference too,
    // since LOG is a valid column, so the bracket after it has to decide.
    b2->setProperty(QStringLiteral("Formula"), QStringLiteral("=LOG10(B2)+'Q1 A1'!A1*$C5"));
    EXPECT_EQ(b2->property(QStringLiteral("FormulaR1C1")).toString(), QStringLiteral("=LOG10(RC)+'Q1 A1'!R[-1]C[-1]*R[3]C3"));
    // The entry was typed as "12.50" but kept as a number, so the text that comes back has no
    // trailing zero.
    EXPECT_EQ(cell(sheet, 1, 3)->property(QStringLiteral("FormulaR1C1")).toString(), QStringLiteral("12.5"));
}

TEST_F(ExcelTest, ASavedFormKeepsItsLayoutAndOtherSheetsAndChangesOnlyTheWrittenCells)
{
    const QString path = writeForm(dir + QStringLiteral("/form.xlsx"));
    // Both parts are taken before the workbook is opened, as the reference for the byte comparison
    // after saving.
    const QByteArray otherBefore = office::readZipEntry(path, QStringLiteral("xl/worksheets/sheet2.xml"));
    const QByteArray stylesBefore = office::readZipEntry(path, QStringLiteral("xl/styles.xml"));

    AutomationHandle xl = automation::createOleObject(QStringLiteral("Excel.Application"));
    AutomationHandle book = obj(obj(xl->property(QStringLiteral("Workbooks")))->call(QStringLiteral("Open"), {path}));
    AutomationHandle form = obj(book->call(QStringLiteral("Worksheets"), {QStringLiteral("Form")}));
    // These four edits cover the different cases of patching a sheet part: replacing a cell that
    // has a style, inserting a cell ahead of an existing one, since cells in a row are stored in
    // column order, adding a row that is not there yet, and emptying a cell.
    cell(form, 3, 2)->setProperty(QStringLiteral("FormulaR1C1"), QStringLiteral("new"));   // bordered, replaced
    cell(form, 3, 1)->setProperty(QStringLiteral("FormulaR1C1"), QStringLiteral("12.5"));  // before it in its row
    cell(form, 10, 7)->setProperty(QStringLiteral("FormulaR1C1"), QStringLiteral("122.5")); // a row of its own
    cell(form, 5, 3)->setProperty(QStringLiteral("FormulaR1C1"), QString());                // emptied
    book->call(QStringLiteral("Save"));

    const office::WorkbookData back = office::readWorkbook(path);
    ASSERT_EQ(back.sheets.size(), 2);
    const office::Sheet &sheet = back.sheets.at(0);
    EXPECT_EQ(sheet.find(1, 1)->value.toString(), QStringLiteral("Quarterly return"));
    EXPECT_EQ(sheet.find(3, 2)->value.toString(), QStringLiteral("new"));
    EXPECT_EQ(sheet.find(3, 1)->value, QVariant(12.5));
    EXPECT_EQ(sheet.find(10, 7)->value, QVariant(122.5));
    // C5 had no style, so once emptied nothing of it is left and find gives null. Compare the
    // format-only cell A4 in the first test, which is still found.
    EXPECT_EQ(sheet.find(5, 3), nullptr);
    EXPECT_EQ(back.sheets.at(1).find(1, 1)->value.toString(), QStringLiteral("untouched"));

    const QString xml = QString::fromUtf8(office::readZipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    // The merge is stored outside the cell data, so it shows whether the rest of the sheet part
    // was carried over.
    EXPECT_TRUE(xml.contains(QStringLiteral("<mergeCell ref=\"A1:D1\"/>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("ht=\"30\""))) << "the row height stays";
    // The pattern accepts any style index; what matters is that B3 still has one after its text
    // was replaced.
    const QRegularExpression bordered(QStringLiteral("<c r=\"B3\" s=\"([0-9]+)\""));
    EXPECT_TRUE(bordered.match(xml).hasMatch()) << "the replaced cell keeps its style";
    // Compared byte for byte: a part without changes must be copied as it was, not parsed and
    // written anew.
    EXPECT_EQ(office::readZipEntry(path, QStringLiteral("xl/worksheets/sheet2.xml")), otherBefore);
    EXPECT_EQ(office::readZipEntry(path, QStringLiteral("xl/styles.xml")), stylesBefore);
}

TEST_F(ExcelTest, TextStartingWithAnEqualsSignWrittenAsAValueStaysText)
{
    AutomationHandle xl = automation::createOrGetActiveObject(QStringLiteral("Excel.Application"));
    AutomationHandle book = obj(obj(xl->property(QStringLiteral("Workbooks")))->call(QStringLiteral("Add")));
    const QString path = dir + QStringLiteral("/data.xlsx");
    book->call(QStringLiteral("SaveAs"), {path});
    AutomationHandle sheet = obj(xl->property(QStringLiteral("ActiveSheet")));
    // What users typed (a surname, a remark) reaches reports as values, never as formulas.
    const QStringList typed = {QStringLiteral("=HYPERLINK(\"http://x.invalid\",\"click\")"), QStringLiteral("=1+1"),
                               QStringLiteral("=")};
    for (int i = 0; i < typed.size(); ++i) {
        // Value and Value2 are separate properties, so each typed text goes through both, into
        // columns 1 and 2 of its own row.
        cell(sheet, i + 1, 1)->setProperty(QStringLiteral("Value"), typed.at(i));
        cell(sheet, i + 1, 2)->setProperty(QStringLiteral("Value2"), typed.at(i));
    }
    // The same leading sign given to Formula must still make a formula, so the rule for values
    // cannot be met by turning formulas off altogether.
    cell(sheet, 5, 1)->setProperty(QStringLiteral("Formula"), QStringLiteral("=2+3")); // a formula the program writes
    book->call(QStringLiteral("Save"));

    // The sheet is copied by value because the workbook it comes from is a temporary that is gone
    // after this statement.
    const office::Sheet s = office::readWorkbook(path).sheets.first();
    for (int i = 0; i < typed.size(); ++i) {
        for (int column : {1, 2}) {
            const Cell *c = s.find(i + 1, column);
            ASSERT_NE(c, nullptr) << typed.at(i).toStdString();
            // Both checks are needed: the text must be whole, sign included, and no formula may be
            // stored beside it.
            EXPECT_TRUE(c->formula.isEmpty()) << typed.at(i).toStdString();
            EXPECT_EQ(c->value, QVariant(typed.at(i)));
        }
    }
    EXPECT_EQ(s.find(5, 1)->formula, QStringLiteral("2+3"));
}

TEST(Workbook, APartThatUnpacksBeyondTheBoundIsRefusedUnread)
{
    // A file of a few hundred kilobytes whose one part unpacks to just over the bound
    // (zeros pack tightly).
    const QString path = testenv::newDir(QStringLiteral("xl")) + QStringLiteral("/bomb.xlsx");
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    zip_fileinfo info{};
    // The part carries the name of the workbook part, so readWorkbook asks for it and meets the
    // bound there. The final 1 requests the zip64 form of the entry.
    ASSERT_EQ(zipOpenNewFileInZip64(zip, "xl/workbook.xml", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_BEST_SPEED, 1),
              ZIP_OK);
    const QByteArray chunk(1024 * 1024, '\0');
    // The bound is exactly 100 chunks of 1 MB. Because of the <= the loop also runs with written
    // at 100 MB, so 101 chunks go in and the part ends 1 MB over.
    for (qint64 written = 0; written <= office::kMaxWorkbookPartBytes; written += chunk.size())
        ASSERT_EQ(zipWriteInFileInZip(zip, chunk.constData(), unsigned(chunk.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
    // The file itself stays small, so the refusal below cannot come from the size on disk and must
    // come from the unpacked size.
    EXPECT_LT(QFileInfo(path).size(), 1024 * 1024);
    try {
        office::readWorkbook(path);
        ADD_FAILURE() << "read without a word";
    } catch (const office::OfficeError &e) {
        // The message has to name the part as well as the limit, so that the user can tell what
        // was too large.
        EXPECT_TRUE(e.message().contains(QLatin1String("xl/workbook.xml"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QLatin1String("more than 100 MB"))) << e.message().toStdString();
    }
}

} } // namespace KESTRUM_UNITY_ID

// A library the workbooks need that this computer lacks (here a soname no package installs)
// gives the caller an error whose text tells the user what cannot be done and what to install;
// the escaped-error box shows that text as it is.
TEST(Workbook, AMissingLibraryIsAnErrorThatTellsTheUserWhatToInstall)
{
    // Each load gets a library name, the package that provides it and the phrase for what the
    // program cannot do without it. The last two must turn up in the message, so they are listed
    // again as the expected text.
    const struct
    {
        const char *library;
        std::function<void()> load;
        const char *cannot;
        const char *package;
    } cases[] = {
        {"writer", [] { lazyxlsx::load({"libxlsxwriter.so.999", "libxlsxwriter4", "write workbooks"}); }, "write workbooks",
         "libxlsxwriter4"},
        {"zip", [] { lazyminizip::load({"libminizip.so.999", "libminizip1", "read or fill workbooks"}); },
         "read or fill workbooks", "libminizip1"},
    };
    for (const auto &c : cases) {
        // Both loaders have to report the failure as OfficeError, the type the workbook functions
        // throw, so that callers need no separate handling for a missing library.
        try {
            c.load();
            ADD_FAILURE() << c.library << ": loaded";
        } catch (const office::OfficeError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("The program cannot %1 on this computer").arg(QLatin1String(c.cannot))))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("install the package %1").arg(QLatin1String(c.package))))
                << e.message().toStdString();
        }
    }
    // The program's own libraries are where the packages put them.
    EXPECT_NO_THROW(lazyxlsx::load(lazyxlsx::kLibrary));
    EXPECT_NO_THROW(lazyminizip::load(lazyminizip::kLibrary));
}
