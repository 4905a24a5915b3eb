#include "forms/uSharedForms.h"

#include "DBEdit.h"
#include "IniFile.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "uShared.h"

#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(ColourFromName, NamesAndNumbers)
{
    struct Case
    {
        QString name;
        QColor colour;
    };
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
    IniFile(global + QStringLiteral("holcolor.ini")).writeString(QStringLiteral("Category"), QStringLiteral("%BLANK%"), QStringLiteral("clAqua"));
    EXPECT_EQ(CategoryColour(QString()), QColor(0, 255, 255));
    EXPECT_EQ(CategoryColour(QStringLiteral("Sick")), QColor(0, 255, 0));
}

TEST(ClearGrid, EmptiesEveryCellAndKeepsTheTitles)
{
    QTableWidget grid(2, 2);
    grid.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Days")});
    auto *item = new QTableWidgetItem(QIcon(QPixmap(4, 4)), QStringLiteral("Ann"));
    item->setBackground(Qt::red);
    QFont bold = item->font();
    bold.setBold(true);
    bold.setItalic(true);
    item->setFont(bold);
    grid.setItem(1, 1, item);
    grid.setItem(0, 0, new QTableWidgetItem(QStringLiteral("x")));
    ClearGrid(&grid);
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
    QWidget form;
    auto *save = new QPushButton(QStringLiteral("&Save && Close"), &form);
    auto *tool = new QToolButton(&form);
    tool->setText(QStringLiteral("E&xit"));
    auto *plain = new QPushButton(QStringLiteral("OK"), &form);
    StripButtonAccelerators(&form);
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
    EXPECT_EQ(GetDataFieldName(&other, hasField), QString());
    EXPECT_FALSE(hasField);
}

TEST(ExportGridToExcel, WritesTheChosenFileAndOpensItsFolder)
{
    ScriptedDialogService &dialogs = ScriptedDialogService::installNew();
    QStringList opened;
    SetShellOpener([&opened](const QString &path) {
        opened << path;
        return true;
    });
    QStandardItemModel model(1, 1);
    QTableView grid;
    grid.setModel(&model);
    const QString folder = testenv::newDir(QStringLiteral("export"));

    EXPECT_FALSE(ExportGridToExcel(&grid)); // cancelled
    dialogs.enqueue(folder + QStringLiteral("/grid.xls"));
    EXPECT_FALSE(ExportGridToExcel(&grid)); // no writer yet
    ASSERT_EQ(dialogs.boxes().size(), 3);
    EXPECT_EQ(dialogs.boxes().at(2).text, QStringLiteral("\"Export to Excel\" is not available in this version of Kestrum."));

    QStringList written;
    SetGridWorkbookWriter([&written](const QTableView &, const QString &file) { written << file; });
    dialogs.enqueue(folder + QStringLiteral("/grid.xls"));
    EXPECT_TRUE(ExportGridToExcel(&grid));
    EXPECT_EQ(written, QStringList{folder + QStringLiteral("/grid.xls")});
    EXPECT_EQ(opened, QStringList{folder});
    SetGridWorkbookWriter({});
    SetShellOpener({});
}

} // namespace
