/*
 * Checks the form helpers for colours, grids, button texts, data fields and grid export. Most
 * tests build small widgets in memory and inspect them after one call. The category colour test
 * goes through ini files instead, and the export test installs a scripted dialog service, the
 * Excel factory and a recording shell opener, exports a grid and reads the workbook back. It
 * unregisters the factory and clears the opener at its end.
 */
#include "UnityId.h"
#include "forms/uSharedForms.h"

#include "Automation.h"
#include "DBEdit.h"
#include "ExcelApplication.h"
#include "IniFile.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "Workbook.h"
#include "uShared.h"

#include <QFileInfo>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

TEST(ColourFromName, NamesAndNumbers)
{
    struct Case
    {
        QString name;
        QColor colour;
    };
    // 255 is $0000FF, whose lowest byte is red, while $00FF0000 fills the third byte, which is
    // blue. CLRED shows that case is ignored, and an unknown name falls back to the same lime as
    // clLime.
    const QList<Case> cases{
        {QStringLiteral("clLime"), QColor(0, 255, 0)},
        {QStringLiteral("CLRED"), QColor(255, 0, 0)},
        {QStringLiteral("clNavy"), QColor(0, 0, 128)},
        {QStringLiteral("clMoneyGreen"), QColor(0xC0, 0xDC, 0xC0)},
        {QStringLiteral("255"), QColor(255, 0, 0)},          // the number is blue-green-red
        {QStringLiteral("$00FF0000"), QColor(0, 0, 255)},
        {QStringLiteral("no such colour"), QColor(0, 255, 0)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColourFromName(c.name), c.colour) << c.name.toStdString();
}

TEST(CategoryColour, ReadsHolColorIni)
{
    qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
    const QString global = testenv::newDir(QStringLiteral("global")) + QLatin1Char('/');
    IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), global);
    // The key %BLANK% holds the colour for an empty category, so the empty string gives aqua. Sick
    // has no entry here and gets the lime fallback.
    IniFile(global + QStringLiteral("holcolor.ini")).writeString(QStringLiteral("Category"), QStringLiteral("%BLANK%"), QStringLiteral("clAqua"));
    EXPECT_EQ(CategoryColour(QString()), QColor(0, 255, 255));
    EXPECT_EQ(CategoryColour(QStringLiteral("Sick")), QColor(0, 255, 0));
}

TEST(ClearGrid, EmptiesEveryCellAndKeepsTheTitles)
{
    QTableWidget grid(2, 2);
    grid.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Days")});
    // This item carries a text, an icon, a background and a changed font, so that the one call has
    // to reset them all.
    auto *item = new QTableWidgetItem(QIcon(QPixmap(4, 4)), QStringLiteral("Ann"));
    item->setBackground(Qt::red);
    QFont bold = item->font();
    bold.setBold(true);
    bold.setItalic(true);
    item->setFont(bold);
    grid.setItem(1, 1, item);
    grid.setItem(0, 0, new QTableWidgetItem(QStringLiteral("x")));
    // Cells (0,1) and (1,0) were given no item, so the call also meets cells for which item()
    // returns null.
    ClearGrid(&grid);
    // The cell is looked up again through the grid, so the checks hold whether the old item was
    // reset or replaced.
    EXPECT_EQ(grid.item(1, 1)->text(), QString());
    EXPECT_TRUE(grid.item(1, 1)->icon().isNull());
    EXPECT_EQ(grid.item(1, 1)->background().color(), QColor(Qt::white));
    EXPECT_FALSE(grid.item(1, 1)->font().bold());
    EXPECT_FALSE(grid.item(1, 1)->font().italic());
    EXPECT_EQ(grid.item(0, 0)->text(), QString());
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), QStringLiteral("Days"));
}

TEST(StripButtonAccelerators, RemovesTheFirstAmpersand)
{
    // The buttons are children of this widget, which is all the function is given to find them by.
    QWidget form;
    auto *save = new QPushButton(QStringLiteral("&Save && Close"), &form);
    auto *tool = new QToolButton(&form);
    tool->setText(QStringLiteral("E&xit"));
    auto *plain = new QPushButton(QStringLiteral("OK"), &form);
    StripButtonAccelerators(&form);
    // The first ampersand goes and the double one stays, which Qt shows as a single ampersand.
    EXPECT_EQ(save->text(), QStringLiteral("Save && Close"));
    EXPECT_EQ(tool->text(), QStringLiteral("Exit"));
    EXPECT_EQ(plain->text(), QStringLiteral("OK"));
}

TEST(GetDataFieldName, OnlyDataAwareControlsHaveOne)
{
    DBEdit edit;
    edit.setDataField(QStringLiteral("Surname"));
    bool hasField = false;
    EXPECT_EQ(GetDataFieldName(&edit, hasField), QStringLiteral("Surname"));
    EXPECT_TRUE(hasField);
    QWidget other;
    // The flag is still true from the edit, so the function has to write false here and not merely
    // leave it alone.
    EXPECT_EQ(GetDataFieldName(&other, hasField), QString());
    EXPECT_FALSE(hasField);
}

TEST(ExportGridToExcel, WritesTheChosenFileAndOpensItsFolder)
{
    ScriptedDialogService &dialogs = ScriptedDialogService::installNew();
    office::RegisterExcelApplication();
    QStringList opened;
    // Records the path and reports success, so the test can see what would have been opened.
    SetShellOpener([&opened](const QString &path) {
        opened << path;
        return true;
    });
    QStandardItemModel model(2, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Secret"), QStringLiteral("Days")});
    const char *cells[2][3] = {{"Smith", "x", "007"}, {"Jones", "y", "1.5"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            model.setItem(r, c, new QStandardItem(QString::fromUtf8(cells[r][c])));
    QTableView grid;
    grid.setModel(&model);
    // The hidden column must be left out and the gap closed: Days is the third column of the model
    // but is expected in column B.
    grid.setColumnHidden(1, true);
    const QString folder = testenv::newDir(QStringLiteral("export"));
    const QString file = folder + QStringLiteral("/grid.xls");

    // No answer has been queued yet, so the save dialog ends without a file name and nothing may
    // be written.
    EXPECT_FALSE(ExportGridToExcel(&grid)); // cancelled
    EXPECT_FALSE(QFileInfo::exists(file));
    // Twice to the same file: the second export replaces the first.
    for (int round = 0; round < 2; ++round) {
        dialogs.enqueue(file);
        EXPECT_TRUE(ExportGridToExcel(&grid));
    }
    // One folder per successful export, and the folder itself rather than the file in it.
    EXPECT_EQ(opened, (QStringList{folder, folder}));
    ASSERT_EQ(dialogs.boxes().size(), 3) << "three save dialogs and no error box";

    const office::WorkbookData book = office::readWorkbook(file);
    const office::Sheet sheet = book.sheets.value(book.activeSheet);
    struct Expected { QString reference; QString text; };
    // 007 must come back with its zeros, so the cell text is kept and not turned into a number. C1
    // and A4 lie just outside the two columns and three rows and must be empty.
    const QList<Expected> expected = {
        {QStringLiteral("A1"), QStringLiteral("Name")}, {QStringLiteral("B1"), QStringLiteral("Days")},
        {QStringLiteral("A2"), QStringLiteral("Smith")}, {QStringLiteral("B2"), QStringLiteral("007")},
        {QStringLiteral("A3"), QStringLiteral("Jones")}, {QStringLiteral("B3"), QStringLiteral("1.5")},
        {QStringLiteral("C1"), QString()}, {QStringLiteral("A4"), QString()},
    };
    for (const Expected &e : expected) {
        int r = 0, c = 0;
        office::parseCellReference(e.reference, r, c);
        // A cell that was not written is not found and counts as empty text.
        const office::Cell *cell = sheet.find(r, c);
        EXPECT_EQ(cell ? cell->value.toString() : QString(), e.text) << e.reference.toStdString();
    }
    automation::unregisterFactory(QStringLiteral("Excel.Application"));
    // The opener holds a reference to the local list, so it must not stay installed after the
    // test.
    SetShellOpener({});
}

} } // namespace KESTRUM_UNITY_ID
