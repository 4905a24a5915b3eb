/*
 * Checks how the navigation bar is stored for each user and how its groups, items and matching
 * menus are planned. Rows of the template user DEFAUL are copied to a user on the first read, and
 * later reads use that copy. The uNavigationDb cases follow this copying and the translated
 * captions on every database kind. The remaining cases need no database: they pass bar and button
 * rows straight to the naming functions and to PlanNavigation, which sorts the buttons into groups
 * and decides which groups show.
 */
#include "uNavigation.h"

#include "Database.h"
#include "TestSite.h"
#include "UnityId.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

class uNavigationDb : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override
    {
        return {.schemas = testsupport::SiteOptions::Schemas::Core, .registered = {{QStringLiteral("Global-Prod"), {}}}};
    }
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        db = &globalProd();
    }

    // Shorthand for queries that return a single number.
    int count(const QString &sql, const QVariantMap &params = {}) { return db->scalar(sql, params).toInt(); }

    // A row of the user's that collides with the copy under the test's own unique index: no
    // unit of the program makes such a collision, so the row is written directly.
    void addCollidingButton(const QString &user, int bar, int position)
    {
        // The placeholders :b and :p each appear twice, so one bound value fills both the current
        // and the original column.
        db->execute(QStringLiteral("insert into TButtons (AUser, IBarNo, AText, IPosition, IImageIndex, ITag, "
                                   "IOriginalPosition, IOriginalImage, IOriginalBar, LVisible) values (:u, :b, 'Mine', :p, "
                                   "0, 1, :p, 0, :b, 'TRUE')"),
                    {{QStringLiteral("u"), user}, {QStringLiteral("b"), bar}, {QStringLiteral("p"), position}});
    }

    Database *db = nullptr;
};

TEST_P(uNavigationDb, NewSiteHasTheTemplateRowsOfEveryDesignItem)
{
    EXPECT_EQ(count(QStringLiteral("select count(*) from TBars where AUser = 'DEFAUL'")), 6);
    const QList<NavButtonRow> rows = ReadUserButtons(*db, QStringLiteral("DEFAUL"), QStringLiteral("EN"));
    // A fatal check, because the loop below indexes both lists with the same i.
    ASSERT_EQ(rows.size(), NavigationDesignItems().size());
    for (int i = 0; i < rows.size(); ++i) {
        // Rows and design items are compared by position, so the order in which the rows are read
        // is tested along with their contents.
        const NavDesignItem &item = NavigationDesignItems().at(i);
        SCOPED_TRACE(item.text.toStdString());
        EXPECT_EQ(rows.at(i).barNo, item.barNo);
        EXPECT_EQ(rows.at(i).text, item.text);
        EXPECT_EQ(rows.at(i).tag, item.tag);
        EXPECT_EQ(rows.at(i).imageIndex, item.imageIndex);
        // Each image index in the template must be even.
        EXPECT_EQ(rows.at(i).imageIndex % 2, 0);
        EXPECT_EQ(rows.at(i).visible, item.visible);
    }
}

TEST_P(uNavigationDb, AUserIsSeededOnceInUpperCase)
{
    // The first read makes the copy. The name has mixed case and a quote, so it also tests that
    // the name is stored in upper case and handled correctly in the SQL.
    const QList<NavBarRow> bars = ReadUserBars(*db, QStringLiteral("o'Brien"));
    ASSERT_EQ(bars.size(), 6);
    EXPECT_EQ(bars.first().list, QStringLiteral("olbbtnlstEmployee"));
    const QList<NavButtonRow> buttons = ReadUserButtons(*db, QStringLiteral("o'Brien"), QString());
    EXPECT_EQ(buttons.size(), NavigationDesignItems().size());
    EXPECT_EQ(count(QStringLiteral("select count(*) from TBars where AUser = :u"), {{QStringLiteral("u"), QStringLiteral("O'BRIEN")}}), 6);

    // A second start copies nothing more.
    ReadUserBars(*db, QStringLiteral("O'BRIEN"));
    // The bars are read again in upper case and the buttons in lower case. Neither may start a
    // second copy; the counts below compare upper(AUser), so a copy stored under another spelling
    // would show up as well.
    ReadUserButtons(*db, QStringLiteral("o'brien"), QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from TBars where upper(AUser) = 'O''BRIEN'")), 6);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TButtons where upper(AUser) = 'O''BRIEN'")),
              int(NavigationDesignItems().size()));
}

// A user's copy of the template items is made whole or not at all: a part would stand for
// the whole at every later start.
TEST_P(uNavigationDb, ACopyThatFailsLeavesNoPartOfIt)
{
    // The index exists only for this test and gives the copy something to fail on.
    db->execute(QStringLiteral("CREATE UNIQUE INDEX idx_test_buttons ON TButtons (AUser, IBarNo, IPosition)"));
    // A row of the user's that the copy's last row collides with.
    const ResultSet templ = db->select(QStringLiteral("select * from TButtons where upper(AUser) = 'DEFAUL'"));
    ASSERT_GT(templ.rows.size(), 2);
    // Colliding with the last row lets the earlier inserts succeed first, so there is partial work
    // that has to be undone. A clash on the first row would prove nothing.
    const int last = int(templ.rows.size()) - 1;
    addCollidingButton(QStringLiteral("ANN"), templ.value(last, QStringLiteral("IBarNo")).toInt(),
                       templ.value(last, QStringLiteral("IPosition")).toInt());
    EXPECT_THROW(SeedUserButtons(*db, QStringLiteral("ann")), DbError);
    // The one row left is the colliding one written by the test itself; all copied rows are gone.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TButtons where AUser = 'ANN'")), 1);
    // The failed copy must also close its transaction, or later statements on this connection
    // would run inside it.
    EXPECT_FALSE(db->inTransaction());
}

TEST_P(uNavigationDb, ItemTextsFollowTheLanguageColumnWhenItExists)
{
    // The user's copy of the template items, its Bank Details button (first of the first bar)
    // carrying the Irish text of a translated site; the program writes no translations itself.
    ASSERT_FALSE(ReadUserButtons(*db, QStringLiteral("ann"), QString()).isEmpty());
    // The read above has already made ANN's copy, so this update finds a row to change. Tag 560 is
    // the button that comes first when the rows are read.
    db->execute(QStringLiteral("update TButtons set ATextGA = :ga where AUser = 'ANN' and ITag = 560"),
                {{QStringLiteral("ga"), QStringLiteral("Sonraí Bainc")}});
    // The language code works in either case. DE has no text in this row, and EN and the empty
    // code need none, so all three show the English caption.
    const struct
    {
        const char *code;
        const char *shown;
    } cases[] = {{"GA", "Sonraí Bainc"}, {"ga", "Sonraí Bainc"}, {"DE", "Bank Details"}, {"EN", "Bank Details"}, {"", "Bank Details"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const QList<NavButtonRow> rows = ReadUserButtons(*db, QStringLiteral("ann"), QString::fromLatin1(c.code));
        ASSERT_EQ(rows.size(), NavigationDesignItems().size());
        // The captions contain accented letters and are decoded as UTF-8; the plain language codes
        // above can be read as Latin-1.
        EXPECT_EQ(rows.first().shownText, QString::fromUtf8(c.shown));
        // The stored English text stays as it was, whatever caption is shown.
        EXPECT_EQ(rows.first().text, QStringLiteral("Bank Details"));
        // The items without a translation (every item of a new site) keep their English text.
        EXPECT_EQ(rows.at(1).shownText, QStringLiteral("Education Details"));
        for (const NavButtonRow &row : rows.mid(1))
            EXPECT_EQ(row.shownText, row.text) << row.tag;
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, uNavigationDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

TEST(uNavigation, CleanComponentNameKeepsAsciiLettersAndDigits)
{
    // The space, hyphen, underscore, exclamation mark and the accented é are all dropped. The é is
    // a letter but not an ASCII one, so a general letter test would wrongly keep it.
    EXPECT_EQ(CleanComponentName(QStringLiteral("NewMnuolbbtnlstMy Group-1é_x!111")), QStringLiteral("NewMnuolbbtnlstMyGroup1x111"));
    EXPECT_EQ(CleanComponentName(QString()), QString());
}

TEST(uNavigation, AddedGroupNamesComeFromTheirList)
{
    // The prefix olbbtnlst is removed in any case, and a name without it is returned as it is. The
    // menu name works the other way: it keeps the prefix, adds NewMnu in front and 111 behind, and
    // loses its blanks.
    EXPECT_EQ(NavigationGroupCaption(QStringLiteral("olbbtnlstPay Roll")), QStringLiteral("Pay Roll"));
    EXPECT_EQ(NavigationGroupCaption(QStringLiteral("OLBBTNLSTExtra")), QStringLiteral("Extra"));
    EXPECT_EQ(NavigationGroupCaption(QStringLiteral("Plain")), QStringLiteral("Plain"));
    EXPECT_EQ(NavigationGroupMenuName(QStringLiteral("olbbtnlstPay Roll")), QStringLiteral("NewMnuolbbtnlstPayRoll111"));
}

TEST(uNavigation, MenusMirrorTheGroups)
{
    // Only bar 7 is given. Bars 1 to 6 are fixed and get their menus without a row, bar 7 builds
    // its name from its list, and the unknown bar 8 gives an empty name.
    const QList<NavBarRow> bars = {{7, QStringLiteral("olbbtnlstSeven")}};
    EXPECT_EQ(NavigationMenuFor(1, bars), QStringLiteral("mnuPersonnel"));
    EXPECT_EQ(NavigationMenuFor(5, bars), QStringLiteral("mnuCompany"));
    EXPECT_EQ(NavigationMenuFor(6, bars), QStringLiteral("NewMnuCustom111"));
    EXPECT_EQ(NavigationMenuFor(7, bars), QStringLiteral("NewMnuolbbtnlstSeven111"));
    EXPECT_EQ(NavigationMenuFor(8, bars), QString());
}

// Builds the rows of the fixed groups. Bar numbers start at 1 while the list starts at 0, so bar n
// stands at index n - 1; the plan's groups are checked with the same offset.
QList<NavBarRow> fixedBars()
{
    QList<NavBarRow> bars;
    for (int i = 0; i < NavigationFixedGroups().size(); ++i)
        bars.append({i + 1, NavigationFixedGroups().at(i).list});
    return bars;
}

// Builds a button row whose shown caption equals its English text, as for an item without a
// translation. Fields not set here keep their defaults.
NavButtonRow button(int bar, const QString &text, int tag, bool visible = true)
{
    NavButtonRow row;
    row.barNo = bar;
    row.text = text;
    row.shownText = text;
    row.tag = tag;
    row.imageIndex = 2;
    row.visible = visible;
    return row;
}

TEST(uNavigation, PlanPutsVisibleRowsInTheirGroupsAndHidesEmptyGroups)
{
    QList<NavBarRow> bars = fixedBars();
    bars.append({7, QStringLiteral("olbbtnlstPay Roll")});
    bars.append({8, QStringLiteral("olbbtnlstEmpty")});
    // Covers the different outcomes: shown in a fixed group, hidden beside a visible item, hidden
    // as the only item, a user-defined screen, an item of an added group, and bar 12, which does
    // not exist.
    const QList<NavButtonRow> buttons = {
        button(1, QStringLiteral("Bank Details"), 560),
        button(1, QStringLiteral("Skills"), 650, false),
        button(3, QStringLiteral("Notes"), 850, false),
        button(6, QStringLiteral("Holiday Survey"), 4242),
        button(7, QStringLiteral("Payslips"), 9999),
        button(12, QStringLiteral("Lost"), 560),
    };
    const NavigationPlan plan = PlanNavigation(bars, buttons, {QStringLiteral("holiday survey")});
    // Six fixed groups and two added ones. A group without visible items stays in the plan and is
    // only marked as not visible.
    ASSERT_EQ(plan.groups.size(), 8);
    EXPECT_EQ(plan.groups.at(0).items.size(), 1);
    EXPECT_TRUE(plan.groups.at(0).visible);
    EXPECT_FALSE(plan.groups.at(2).visible); // all its rows hidden
    EXPECT_TRUE(plan.groups.at(5).visible);
    // The row says Holiday Survey and the screen list holiday survey, so screens are matched by
    // caption without regard to case.
    EXPECT_TRUE(plan.groups.at(5).items.first().customScreen);
    EXPECT_FALSE(plan.groups.at(0).items.first().customScreen);
    EXPECT_TRUE(plan.groups.at(6).added);
    EXPECT_EQ(plan.groups.at(6).caption, QStringLiteral("Pay Roll"));
    EXPECT_EQ(plan.groups.at(6).menu, QStringLiteral("NewMnuolbbtnlstPayRoll111"));
    EXPECT_EQ(plan.groups.at(6).items.first().tag, 9999);
    EXPECT_FALSE(plan.groups.at(7).visible);
    // Only the row whose bar does not exist is reported as skipped. The two hidden rows are left
    // out of their groups without being listed here.
    ASSERT_EQ(plan.skipped.size(), 1);
    EXPECT_EQ(plan.skipped.first().text, QStringLiteral("Lost"));
}

TEST(uNavigation, EmptyFirstGroupStaysVisible)
{
    const NavigationPlan plan = PlanNavigation(fixedBars(), {button(2, QStringLiteral("Accident"), 660)}, {});
    // The first group shows even without items, whereas the fourth, equally empty, is hidden.
    EXPECT_TRUE(plan.groups.at(0).visible);
    EXPECT_TRUE(plan.groups.at(1).visible);
    EXPECT_FALSE(plan.groups.at(3).visible);
}

// The Custom group holds every user-defined screen, also one that no row of the user names;
// a screen the user's rows name (shown or hidden) is not added twice.
TEST(uNavigation, TheCustomGroupHoldsTheUserDefinedScreens)
{
    const QList<NavButtonRow> buttons = {button(1, QStringLiteral("Bank Details"), 560),
                                         button(6, QStringLiteral("Cars"), 590),
                                         button(6, QStringLiteral("Hidden Screen"), 590, false)};
    // The screen cars matches a visible row and stays a single item. Hidden Screen matches a
    // hidden row, so it is neither shown nor added again. Uniforms has no row and is appended.
    const NavigationPlan plan =
        PlanNavigation(fixedBars(), buttons, {QStringLiteral("cars"), QStringLiteral("Hidden Screen"), QStringLiteral("Uniforms")});
    ASSERT_EQ(plan.groups.size(), 6);
    const NavPlanGroup &custom = plan.groups.at(5);
    EXPECT_TRUE(custom.visible);
    QStringList texts;
    for (const NavPlanItem &item : custom.items) {
        texts << item.text;
        EXPECT_TRUE(item.customScreen) << item.text.toStdString();
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Cars"), QStringLiteral("Uniforms")}));
    // An appended screen has no row to take its values from, so the plan gives it tag 590 and
    // image 74 itself.
    EXPECT_EQ(custom.items.last().tag, 590);
    EXPECT_EQ(custom.items.last().imageIndex, 74);
    // Without screens and rows the group stays hidden.
    EXPECT_FALSE(PlanNavigation(fixedBars(), {button(1, QStringLiteral("Bank Details"), 560)}, {}).groups.at(5).visible);
}

} } // namespace KESTRUM_UNITY_ID
