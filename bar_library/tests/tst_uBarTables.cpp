/*
 * Exercises the functions that read and change the toolbar rows kept per user: restoring the
 * template layout, adding and deleting bars, and moving, saving and deleting buttons. The tests
 * call them on the site's global database and check the outcome mostly through a separate row
 * reader, so a writing function is not judged by its own reading counterpart alone. Bars are
 * numbered from 1 for each user, and the template's rows belong to the user DEFAUL. User names go
 * in with varying case, while the rows are looked up in upper case.
 */
#include "uBarTables.h"

#include "BarRows.h"

#include <gtest/gtest.h>

using namespace crandor;

TEST(uBarTables, BarNamesAndVisibilityTexts)
{
    // The prefix is matched whatever its case and removed once: olbbtnlstolbbtnlstX keeps its
    // second olbbtnlst. A name without the prefix comes back unchanged.
    EXPECT_EQ(BarNameOfList(QStringLiteral("olbbtnlstHistory")), QStringLiteral("History"));
    EXPECT_EQ(BarNameOfList(QStringLiteral("OLBBTNLSTExtra")), QStringLiteral("Extra"));
    EXPECT_EQ(BarNameOfList(QStringLiteral("olbbtnlstolbbtnlstX")), QStringLiteral("olbbtnlstX"));
    EXPECT_EQ(BarNameOfList(QStringLiteral("Plain")), QStringLiteral("Plain"));
    // Words and single letters for true and yes count as visible, in either case. A null text
    // counts as hidden, not as a default of visible.
    const QList<QPair<QString, bool>> cases = {
        {QStringLiteral("True"), true},   {QStringLiteral("TRUE"), true},  {QStringLiteral("Y"), true},
        {QStringLiteral("yes"), true},    {QStringLiteral("t"), true},     {QStringLiteral("FALSE"), false},
        {QStringLiteral("False"), false}, {QString(), false},              {QStringLiteral("N"), false},
    };
    for (const auto &[text, visible] : cases)
        EXPECT_EQ(IsVisibleText(text), visible) << text.toStdString();
}

// The users' bars start from the template layout the site holds (its "Restore" in the bar
// manager) and change only through the manager's own steps.
class BarTables : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override { return bartest::siteOptions(); }
    Database &db() { return site->globalDatabase(); }
    bartest::Rows barTables() { return bartest::Rows(*site); }
    // The captions of a user's bar in IPosition order.
    QStringList captions(const QString &user, int bar)
    {
        // ReadButtons supplies the order and nothing is sorted here, so a wrong order from it
        // shows up in the tests that compare these lists.
        QStringList texts;
        for (const ButtonRow &row : ReadButtons(db(), user, bar))
            texts << row.text;
        return texts;
    }
    int position(const QString &user, int bar, const QString &caption)
    {
        return barTables().buttonValue(user, bar, caption, QStringLiteral("IPosition")).toInt();
    }
};

TEST_P(BarTables, RestoreCopiesTheTemplateForTheUserInUpperCaseAndLeavesOthersAlone)
{
    // The template must hold bars, or an empty copy would equal an empty template and the
    // comparisons below would pass without proving anything.
    ASSERT_GT(barTables().bars(QStringLiteral("DEFAUL")).size(), 1);
    // Both users get a bar first: Mary's has to vanish when her layout is replaced, and John's has
    // to survive it.
    AddBar(db(), QStringLiteral("MARY"), QStringLiteral("Old"));
    AddBar(db(), QStringLiteral("JOHN"), QStringLiteral("John"));

    RestoreTemplateLayout(db(), QStringLiteral("mary"));

    EXPECT_EQ(barTables().bars(QStringLiteral("MARY")), barTables().bars(QStringLiteral("DEFAUL")));
    for (int bar = 1; bar <= 6; ++bar)
        EXPECT_EQ(barTables().buttons(QStringLiteral("MARY"), bar), barTables().buttons(QStringLiteral("DEFAUL"), bar)) << bar;
    // Every column but the user is copied.
    const QString copied = QStringLiteral("select count(*) from TButtons m join TButtons d on d.AUser = 'DEFAUL' "
                                          "and d.IBarNo = m.IBarNo and d.AText = m.AText and d.ITag = m.ITag "
                                          "and d.IImageIndex = m.IImageIndex and d.IOriginalBar = m.IOriginalBar "
                                          "and d.IOriginalImage = m.IOriginalImage and d.IOriginalPosition = m.IOriginalPosition "
                                          "and d.LVisible = m.LVisible where m.AUser = 'MARY'");
    // The join counts Mary's rows that have a template row equal in the listed columns. A row with
    // one differing column drops out, so the count would fall below the template's own. The check
    // for more than zero keeps two empty sets from passing as equal.
    EXPECT_GT(barTables().count(copied), 0);
    EXPECT_EQ(barTables().count(copied), barTables().count(QStringLiteral("select count(*) from TButtons where AUser = 'DEFAUL'")));
    EXPECT_EQ(barTables().bars(QStringLiteral("JOHN")), QStringList{QStringLiteral("1:olbbtnlstJohn")});

    // The template user's own layout is never emptied.
    const QStringList templateBars = barTables().bars(QStringLiteral("DEFAUL"));
    // A restore removes the user's old rows before they are replaced, as Mary's bar showed. Done
    // to the template user, that would destroy the source of the copy. The lower-case name checks
    // that the user is recognised whatever the case.
    RestoreTemplateLayout(db(), QStringLiteral("defaul"));
    EXPECT_EQ(barTables().bars(QStringLiteral("DEFAUL")), templateBars);
}

TEST_P(BarTables, DeletingBarEightOfNineRenumbersTheUsersBarsAndButtonsOnly)
{
    QString nine, seven;
    // Both users get the same layout, so John's rows can show afterwards that the deletion stayed
    // within Mary's.
    for (const QString &user : {QStringLiteral("MARY"), QStringLiteral("JOHN")}) {
        // Bars 1-6 of the template, three added, and a button of the first bar moved onto 9
        // and another onto 7.
        RestoreTemplateLayout(db(), user);
        // The start is worked out once, before the first addition: six bars present give 7, and 8
        // and 9 follow. AddBar has to return the number it assigned.
        for (int bar = barTables().bars(user).size() + 1; bar <= 9; ++bar)
            EXPECT_EQ(AddBar(db(), user, QStringLiteral("Bar%1").arg(bar)), bar);
        const QStringList first = captions(user, 1);
        ASSERT_GE(first.size(), 2);
        // nine and seven keep the captions from the last pass. They serve for both users because
        // both layouts come from the same template.
        nine = first.at(0);
        seven = first.at(1);
        ASSERT_TRUE(MoveBarButton(db(), user, 1, 9, nine));
        ASSERT_TRUE(MoveBarButton(db(), user, 1, 7, seven));
    }
    // Bar 8 can go because neither button was moved onto it; a bar that still has buttons would be
    // refused.
    EXPECT_TRUE(DeleteBar(db(), QStringLiteral("Mary"), 8));

    EXPECT_EQ(barTables().bars(QStringLiteral("MARY")).size(), 8);
    // The caption Bar9 under number 8 shows that the last bar was renumbered and its own name
    // kept. Its button has followed it from 9 to 8, while bar 7, below the gap, keeps its number
    // and its button.
    EXPECT_EQ(barTables().bars(QStringLiteral("MARY")).last(), QStringLiteral("8:olbbtnlstBar9"));
    EXPECT_EQ(barTables().buttons(QStringLiteral("MARY"), 8), QStringList{nine + QStringLiteral(":1")});
    EXPECT_EQ(barTables().buttons(QStringLiteral("MARY"), 7), QStringList{seven + QStringLiteral(":1")});
    EXPECT_EQ(barTables().bars(QStringLiteral("JOHN")).size(), 9);
    EXPECT_EQ(barTables().buttons(QStringLiteral("JOHN"), 9), QStringList{nine + QStringLiteral(":1")});
}

TEST_P(BarTables, ABarThatStillHoldsButtonsIsNotDeleted)
{
    RestoreTemplateLayout(db(), QStringLiteral("MARY"));
    const int bars = barTables().bars(QStringLiteral("MARY")).size();
    ASSERT_FALSE(captions(QStringLiteral("MARY"), 1).isEmpty());
    // The first call is refused because bar 1 has buttons, the second because no bar has that
    // number: with six bars it asks for 11. Neither may change the number of bars.
    EXPECT_FALSE(DeleteBar(db(), QStringLiteral("MARY"), 1));
    EXPECT_FALSE(DeleteBar(db(), QStringLiteral("MARY"), bars + 5));
    EXPECT_EQ(barTables().bars(QStringLiteral("MARY")).size(), bars);
}

TEST_P(BarTables, ButtonsMovedTogetherFollowTheTargetsLastPosition)
{
    RestoreTemplateLayout(db(), QStringLiteral("MARY"));
    const QStringList first = captions(QStringLiteral("MARY"), 1);
    const QStringList second = captions(QStringLiteral("MARY"), 2);
    ASSERT_GE(first.size(), 2);
    ASSERT_FALSE(second.isEmpty());
    // The expected positions build on the stored position of the target's last button, so the
    // check does not depend on whether the template counts from 0 or 1.
    const int last = position(QStringLiteral("MARY"), 2, second.last());
    EXPECT_TRUE(MoveBarButton(db(), QStringLiteral("mary"), 1, 2, first.at(0).toLower()));
    EXPECT_TRUE(MoveBarButton(db(), QStringLiteral("mary"), 1, 2, first.at(1)));
    // A caption that is not on the source bar gives false. The comparison that follows also shows
    // that no row was added for it.
    EXPECT_FALSE(MoveBarButton(db(), QStringLiteral("mary"), 1, 2, QStringLiteral("Missing")));
    EXPECT_EQ(captions(QStringLiteral("MARY"), 2), second + first.mid(0, 2));
    EXPECT_EQ(position(QStringLiteral("MARY"), 2, first.at(0)), last + 1);
    EXPECT_EQ(position(QStringLiteral("MARY"), 2, first.at(1)), last + 2);
    // An empty target starts at 1.
    const int added = AddBar(db(), QStringLiteral("MARY"), QStringLiteral("Empty"));
    // second.last() was read before the two moves, but that button is still on bar 2, where the
    // moved ones were placed after it.
    EXPECT_TRUE(MoveBarButton(db(), QStringLiteral("MARY"), 2, added, second.last()));
    EXPECT_EQ(barTables().buttons(QStringLiteral("MARY"), added), QStringList{second.last() + QStringLiteral(":1")});
}

TEST_P(BarTables, SavingWritesListOrderVisibilityAndIconsAndSkipsUnknownCaptions)
{
    RestoreTemplateLayout(db(), QStringLiteral("MARY"));
    RestoreTemplateLayout(db(), QStringLiteral("JOHN"));
    const QStringList listed = captions(QStringLiteral("MARY"), 1);
    ASSERT_GE(listed.size(), 2);
    const QString a = listed.at(0), b = listed.at(1);
    // John has the same bar number and captions as Mary, so an update that forgot the user would
    // show up in his rows.
    const QStringList johns = barTables().buttons(QStringLiteral("JOHN"), 1);
    // The position written is the entry's place in this list, not its place among the captions
    // found. The second button gets 0 and the first gets 2; the unknown caption uses up place 1
    // without changing a row, so the stored positions have a gap.
    SaveBarButtons(db(), QStringLiteral("Mary"), 1, {{b.toLower(), 8, false}, {QStringLiteral("Gone"), 0, true}, {a, 2, true}});
    EXPECT_EQ(position(QStringLiteral("MARY"), 1, b), 0);
    EXPECT_EQ(position(QStringLiteral("MARY"), 1, a), 2);
    EXPECT_EQ(barTables().buttonValue(QStringLiteral("MARY"), 1, b, QStringLiteral("LVisible")), QStringLiteral("FALSE"));
    EXPECT_EQ(barTables().buttonValue(QStringLiteral("MARY"), 1, b, QStringLiteral("IImageIndex")), QStringLiteral("8"));
    EXPECT_EQ(barTables().buttonValue(QStringLiteral("MARY"), 1, a, QStringLiteral("LVisible")), QStringLiteral("TRUE"));
    EXPECT_EQ(barTables().buttonValue(QStringLiteral("MARY"), 1, a, QStringLiteral("IImageIndex")), QStringLiteral("2"));
    EXPECT_EQ(barTables().buttons(QStringLiteral("JOHN"), 1), johns);
}

TEST_P(BarTables, BarsAreAddedAfterTheLastAndButtonsDeletedByCaption)
{
    EXPECT_EQ(AddBar(db(), QStringLiteral("mary"), QStringLiteral("First")), 1);
    // The same user in another case goes on with number 2 instead of starting a numbering of its
    // own. The apostrophes would end a quoted literal if the caption were pasted into a statement,
    // so the name has to come back unchanged.
    EXPECT_EQ(AddBar(db(), QStringLiteral("MARY"), QStringLiteral("O'Brien's")), 2);
    EXPECT_EQ(barTables().bars(QStringLiteral("MARY")),
              (QStringList{QStringLiteral("1:olbbtnlstFirst"), QStringLiteral("2:olbbtnlstO'Brien's")}));
    const QList<BarRow> bars = ReadBars(db(), QStringLiteral("Mary"));
    ASSERT_EQ(bars.size(), 2);
    EXPECT_EQ(bars.at(1).barNo, 2);

    RestoreTemplateLayout(db(), QStringLiteral("MARY"));
    const QStringList first = captions(QStringLiteral("MARY"), 1);
    ASSERT_FALSE(first.isEmpty());
    const int added = AddBar(db(), QStringLiteral("MARY"), QStringLiteral("Gone"));
    // After the move the caption is on the added bar and no longer on bar 1. Deletion goes by bar
    // and caption together, so the same caption gives false on bar 1 and true on the added bar, in
    // lower case both times.
    ASSERT_TRUE(MoveBarButton(db(), QStringLiteral("MARY"), 1, added, first.first()));
    EXPECT_FALSE(DeleteBarButton(db(), QStringLiteral("MARY"), 1, first.first().toLower()));
    EXPECT_TRUE(DeleteBarButton(db(), QStringLiteral("MARY"), added, first.first().toLower()));
    EXPECT_TRUE(barTables().buttons(QStringLiteral("MARY"), added).isEmpty());
}

// The second argument lists the database kinds, and each test above runs once per kind. KindName
// builds the suffix that tells the runs apart in the output.
INSTANTIATE_TEST_SUITE_P(Drivers, BarTables, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
