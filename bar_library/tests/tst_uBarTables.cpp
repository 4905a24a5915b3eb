#include "uBarTables.h"

#include "BarRows.h"

#include <gtest/gtest.h>

using namespace crandor;

TEST(uBarTables, BarNamesAndVisibilityTexts)
{
    EXPECT_EQ(BarNameOfList(QStringLiteral("olbbtnlstHistory")), QStringLiteral("History"));
    EXPECT_EQ(BarNameOfList(QStringLiteral("OLBBTNLSTExtra")), QStringLiteral("Extra"));
    EXPECT_EQ(BarNameOfList(QStringLiteral("olbbtnlstolbbtnlstX")), QStringLiteral("olbbtnlstX"));
    EXPECT_EQ(BarNameOfList(QStringLiteral("Plain")), QStringLiteral("Plain"));
    const QList<QPair<QString, bool>> cases = {
        {QStringLiteral("True"), true},   {QStringLiteral("TRUE"), true},  {QStringLiteral("Y"), true},
        {QStringLiteral("yes"), true},    {QStringLiteral("t"), true},     {QStringLiteral("FALSE"), false},
        {QStringLiteral("False"), false}, {QString(), false},              {QStringLiteral("N"), false},
    };
    for (const auto &[text, visible] : cases)
        EXPECT_EQ(IsVisibleText(text), visible) << text.toStdString();
}

class BarTables : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override { return bartest::siteOptions(); }
    Database &db() { return site->globalDatabase(); }
    bartest::Rows barTables() { return bartest::Rows(*site); }
};

TEST_P(BarTables, RestoreCopiesTheTemplateForTheUserInUpperCaseAndLeavesOthersAlone)
{
    barTables().addBar(QStringLiteral("MARY"), 1, QStringLiteral("olbbtnlstOld"));
    barTables().addButton(QStringLiteral("MARY"), 1, QStringLiteral("Old"), 0);
    barTables().addBar(QStringLiteral("JOHN"), 1, QStringLiteral("olbbtnlstJohn"));

    RestoreTemplateLayout(db(), QStringLiteral("mary"));

    EXPECT_EQ(barTables().bars(QStringLiteral("MARY")), barTables().bars(QStringLiteral("DEFAUL")));
    EXPECT_GT(barTables().bars(QStringLiteral("MARY")).size(), 0);
    for (int bar = 1; bar <= 6; ++bar)
        EXPECT_EQ(barTables().buttons(QStringLiteral("MARY"), bar), barTables().buttons(QStringLiteral("DEFAUL"), bar)) << bar;
    // Every column but the user is copied.
    const QString copied = QStringLiteral("select count(*) from TButtons m join TButtons d on d.AUser = 'DEFAUL' "
                                          "and d.IBarNo = m.IBarNo and d.AText = m.AText and d.ITag = m.ITag "
                                          "and d.IImageIndex = m.IImageIndex and d.IOriginalBar = m.IOriginalBar "
                                          "and d.IOriginalImage = m.IOriginalImage and d.IOriginalPosition = m.IOriginalPosition "
                                          "and d.LVisible = m.LVisible where m.AUser = 'MARY'");
    EXPECT_EQ(barTables().count(copied), barTables().count(QStringLiteral("select count(*) from TButtons where AUser = 'DEFAUL'")));
    EXPECT_EQ(barTables().count(QStringLiteral("select count(*) from TButtons where AText = 'Old'")), 0);
    EXPECT_EQ(barTables().bars(QStringLiteral("JOHN")), QStringList{QStringLiteral("1:olbbtnlstJohn")});

    // The template user's own layout is never emptied.
    const QStringList templateBars = barTables().bars(QStringLiteral("DEFAUL"));
    RestoreTemplateLayout(db(), QStringLiteral("defaul"));
    EXPECT_EQ(barTables().bars(QStringLiteral("DEFAUL")), templateBars);
}

TEST_P(BarTables, DeletingBarEightOfNineRenumbersTheUsersBarsAndButtonsOnly)
{
    for (const QString &user : {QStringLiteral("MARY"), QStringLiteral("JOHN")}) {
        for (int bar = 1; bar <= 9; ++bar)
            barTables().addBar(user, bar, QStringLiteral("olbbtnlstBar%1").arg(bar));
        barTables().addButton(user, 9, QStringLiteral("Nine"), 0);
        barTables().addButton(user, 7, QStringLiteral("Seven"), 0);
    }
    EXPECT_TRUE(DeleteBar(db(), QStringLiteral("Mary"), 8));

    EXPECT_EQ(barTables().bars(QStringLiteral("MARY")).size(), 8);
    EXPECT_EQ(barTables().bars(QStringLiteral("MARY")).last(), QStringLiteral("8:olbbtnlstBar9"));
    EXPECT_EQ(barTables().buttons(QStringLiteral("MARY"), 8), QStringList{QStringLiteral("Nine:0")});
    EXPECT_EQ(barTables().buttons(QStringLiteral("MARY"), 7), QStringList{QStringLiteral("Seven:0")});
    EXPECT_EQ(barTables().bars(QStringLiteral("JOHN")).size(), 9);
    EXPECT_EQ(barTables().buttons(QStringLiteral("JOHN"), 9), QStringList{QStringLiteral("Nine:0")});
}

TEST_P(BarTables, ABarThatStillHoldsButtonsIsNotDeleted)
{
    barTables().addBar(QStringLiteral("MARY"), 1, QStringLiteral("olbbtnlstOne"));
    barTables().addBar(QStringLiteral("MARY"), 2, QStringLiteral("olbbtnlstTwo"));
    barTables().addButton(QStringLiteral("MARY"), 1, QStringLiteral("Kept"), 0);
    EXPECT_FALSE(DeleteBar(db(), QStringLiteral("MARY"), 1));
    EXPECT_FALSE(DeleteBar(db(), QStringLiteral("MARY"), 5));
    EXPECT_EQ(barTables().bars(QStringLiteral("MARY")).size(), 2);
}

TEST_P(BarTables, ButtonsMovedTogetherFollowTheTargetsLastPosition)
{
    barTables().addButton(QStringLiteral("MARY"), 2, QStringLiteral("Last"), 5);
    barTables().addButton(QStringLiteral("MARY"), 1, QStringLiteral("First"), 0);
    barTables().addButton(QStringLiteral("MARY"), 1, QStringLiteral("Second"), 1);
    EXPECT_TRUE(MoveBarButton(db(), QStringLiteral("mary"), 1, 2, QStringLiteral("first")));
    EXPECT_TRUE(MoveBarButton(db(), QStringLiteral("mary"), 1, 2, QStringLiteral("Second")));
    EXPECT_FALSE(MoveBarButton(db(), QStringLiteral("mary"), 1, 2, QStringLiteral("Missing")));
    EXPECT_EQ(barTables().buttons(QStringLiteral("MARY"), 2),
              (QStringList{QStringLiteral("Last:5"), QStringLiteral("First:6"), QStringLiteral("Second:7")}));
    // An empty target starts at 1.
    EXPECT_TRUE(MoveBarButton(db(), QStringLiteral("MARY"), 2, 3, QStringLiteral("Last")));
    EXPECT_EQ(barTables().buttons(QStringLiteral("MARY"), 3), QStringList{QStringLiteral("Last:1")});
}

TEST_P(BarTables, SavingWritesListOrderVisibilityAndIconsAndSkipsUnknownCaptions)
{
    barTables().addButton(QStringLiteral("MARY"), 1, QStringLiteral("A"), 0, 2);
    barTables().addButton(QStringLiteral("MARY"), 1, QStringLiteral("B"), 1, 4);
    barTables().addButton(QStringLiteral("JOHN"), 1, QStringLiteral("A"), 0, 2);
    SaveBarButtons(db(), QStringLiteral("Mary"), 1,
                   {{QStringLiteral("b"), 8, false}, {QStringLiteral("Gone"), 0, true}, {QStringLiteral("A"), 2, true}});
    EXPECT_EQ(barTables().buttons(QStringLiteral("MARY"), 1), (QStringList{QStringLiteral("B:0"), QStringLiteral("A:2")}));
    EXPECT_EQ(barTables().buttonValue(QStringLiteral("MARY"), 1, QStringLiteral("B"), QStringLiteral("LVisible")), QStringLiteral("FALSE"));
    EXPECT_EQ(barTables().buttonValue(QStringLiteral("MARY"), 1, QStringLiteral("B"), QStringLiteral("IImageIndex")), QStringLiteral("8"));
    EXPECT_EQ(barTables().buttonValue(QStringLiteral("MARY"), 1, QStringLiteral("A"), QStringLiteral("LVisible")), QStringLiteral("TRUE"));
    EXPECT_EQ(barTables().buttons(QStringLiteral("JOHN"), 1), QStringList{QStringLiteral("A:0")});
}

TEST_P(BarTables, BarsAreAddedAfterTheLastAndButtonsDeletedByCaption)
{
    EXPECT_EQ(AddBar(db(), QStringLiteral("mary"), QStringLiteral("First")), 1);
    EXPECT_EQ(AddBar(db(), QStringLiteral("MARY"), QStringLiteral("O'Brien's")), 2);
    EXPECT_EQ(barTables().bars(QStringLiteral("MARY")),
              (QStringList{QStringLiteral("1:olbbtnlstFirst"), QStringLiteral("2:olbbtnlstO'Brien's")}));
    barTables().addButton(QStringLiteral("MARY"), 2, QStringLiteral("Gone"), 0);
    EXPECT_FALSE(DeleteBarButton(db(), QStringLiteral("MARY"), 1, QStringLiteral("gone")));
    EXPECT_TRUE(DeleteBarButton(db(), QStringLiteral("MARY"), 2, QStringLiteral("gone")));
    EXPECT_TRUE(barTables().buttons(QStringLiteral("MARY"), 2).isEmpty());
    const QList<BarRow> bars = ReadBars(db(), QStringLiteral("Mary"));
    ASSERT_EQ(bars.size(), 2);
    EXPECT_EQ(bars.at(1).barNo, 2);
}

INSTANTIATE_TEST_SUITE_P(Drivers, BarTables, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
