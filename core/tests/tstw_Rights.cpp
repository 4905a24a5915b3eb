/*
 * Checks how the state codes in the TSecFns catalogue decide which menu entries, buttons and
 * navigation items can be used. The fixture builds a main window whose controls carry Tags. A test
 * stores rows for those Tags, LoadStates reads them, SetCurrentState chooses the program's state,
 * and ApplyStates enables or disables each control with a matching row. Rows must be stored before
 * LoadStates, and a new state set on the object takes effect with ApplyStates.
 */
#include "forms/zqSetStatesUi.h"

#include "Database.h"
#include "TestSite.h"
#include "UnityId.h"

#include <QAction>
#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// A navigation list as the navigation bar will offer it: tags and image indexes.
class FakeNavigationList : public QWidget, public NavigationItemList
{
public:
    struct Item
    {
        int tag;
        int image;
        QString text;
    };
    QList<Item> items;
    // Lets a test see whether an image was written again, even where the value stayed the same.
    int imageWrites = 0;

    int navigationItemCount() const override { return int(items.size()); }
    int navigationItemTag(int index) const override { return items.at(index).tag; }
    int navigationItemImageIndex(int index) const override { return items.at(index).image; }
    void setNavigationItemImageIndex(int index, int imageIndex) override
    {
        items[index].image = imageIndex;
        ++imageWrites;
    }
    QString navigationItemText(int index) const override { return items.at(index).text; }
    void setNavigationItemText(int index, const QString &text) override { items[index].text = text; }

    QList<int> images() const
    {
        QList<int> result;
        for (const Item &item : items)
            result << item.image;
        return result;
    }
};

QAction *taggedAction(QMenu *menu, const QString &text, int tag, int stateCode = 0)
{
    QAction *action = menu->addAction(text);
    action->setProperty("Tag", tag);
    // Without a code the property is left unset, so the action looks like one that never had a
    // state code.
    if (stateCode)
        action->setProperty("StateCode", stateCode);
    return action;
}

// The main window "frmMainForm" with a menu, a tool bar, group buttons and a navigation list,
// and a central database holding the catalogue.
class RightsTest : public testsupport::SiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override { return {.schemas = testsupport::SiteOptions::Schemas::Core}; }
    void SetUp() override
    {
        SiteTest::SetUp();
        central = &site->newDatabase({QStringLiteral("CentralGlobal")});

        window = std::make_unique<QMainWindow>();
        // MainFormRights finds the window by this name; the test that renames it gets null.
        window->setObjectName(QStringLiteral("frmMainForm"));
        rights = new TzqSetStatesUi(window.get());
        rights->SetSystem(QStringLiteral("Kestrum"));

        fileMenu = window->menuBar()->addMenu(QStringLiteral("&File"));
        // This Tag sits on the menu's action, while the Employee menu below carries its Tag on the
        // menu itself. SecurityMenuOf has to read both places.
        fileMenu->menuAction()->setProperty("Tag", 70000);
        actOpen = taggedAction(fileMenu, QStringLiteral("&Open Database..."), 100, StateAlways);
        actClose = taggedAction(fileMenu, QStringLiteral("&Close Database"), 101, StateEmployeesPresent | StateEmptyDatabase);
        fileMenu->addSeparator();
        actExit = fileMenu->addAction(QStringLiteral("E&xit")); // Tag 0
        QMenu *employee = window->menuBar()->addMenu(QStringLiteral("&Employee"));
        employee->setProperty("Tag", 70010); // a Tag on the menu itself
        actDetails = taggedAction(employee, QStringLiteral("Employee &Details..."), 200);
        actHidden = taggedAction(employee, QStringLiteral("&Hidden"), 201);
        actHidden->setVisible(false);

        QToolBar *bar = window->addToolBar(QStringLiteral("tbMain"));
        // The tool bar shows the same action as the menu, so one change of its enabled state
        // covers both.
        bar->addAction(actClose);
        toolExit = new QToolButton(bar);
        bar->addWidget(toolExit); // Tag 0: the Exit tool button
        groupButton = new QPushButton(QStringLiteral("Employees"), window.get());
        groupButton->setProperty("Tag", 300);
        nav = new FakeNavigationList;
        nav->setParent(window.get());
        // Each item is a tag, an image and a text. 101 starts with the greyed image 11, 0 is a Tag
        // that is left alone, and 999 has no catalogue row.
        nav->items = {{100, 10, {}}, {101, 11, {}}, {0, 3, {}}, {999, 4, {}}, {200, 6, {}}};

        // A screen in the MDI area and a dialog use Tags for their own purposes.
        auto *mdi = new QMdiArea(window.get());
        window->setCentralWidget(mdi);
        auto *screen = new QWidget;
        screenButton = new QPushButton(QStringLiteral("Save"), screen);
        screenButton->setProperty("Tag", 4);
        mdi->addSubWindow(screen);
        auto *dialog = new QDialog(window.get());
        dialogButton = new QPushButton(QStringLiteral("OK"), dialog);
        dialogButton->setProperty("Tag", 4);
    }

    // A catalogue row with the state code the case chooses for the made-up window's Tags: no
    // menu of the program makes these.
    void addFunction(int id, int code)
    {
        central->execute(QStringLiteral("INSERT INTO TSecFns (ASYSTEM, IID, ISTATECODE) VALUES ('Kestrum', :id, :code)"),
                         {{QStringLiteral("id"), id}, {QStringLiteral("code"), code}});
    }

    Database *central = nullptr;
    // Owns the controls below through Qt's parent tree; the raw pointers are good only while it
    // lives.
    std::unique_ptr<QMainWindow> window;
    TzqSetStatesUi *rights = nullptr;
    QMenu *fileMenu = nullptr;
    QAction *actOpen = nullptr, *actClose = nullptr, *actExit = nullptr, *actDetails = nullptr, *actHidden = nullptr;
    QToolButton *toolExit = nullptr;
    QPushButton *groupButton = nullptr;
    FakeNavigationList *nav = nullptr;
    QPushButton *screenButton = nullptr, *dialogButton = nullptr;
};

TEST_F(RightsTest, ApplyStatesEnablesControlsAndSwapsNavigationImages)
{
    // The codes are sums of the states 1, 2, 4 and 8: 15 allows all four, 5 allows 1 and 4, and 3
    // allows 1 and 2. Tags 201 and 999 get no row on purpose.
    for (const auto &[id, code] : {std::pair{70000, 15}, {70010, 15}, {100, 15}, {101, 5}, {200, 1}, {300, 3}})
        addFunction(id, code);
    rights->LoadStates(*central);

    struct Case
    {
        int state;
        bool open, close, details, group;
        QList<int> images;
    };
    // A control is usable if its code shares a bit with the state. In state 2, Close (5) is off
    // and its image becomes 11, while the group button (3) stays on. In state 4 it is the reverse.
    // State 0 gives the same result as state 1. Item 999 has no row, so its image goes from 4 to
    // 5, and item 0 keeps its 3.
    const QList<Case> cases{
        {0, true, true, true, true, {10, 10, 3, 5, 6}},
        {1, true, true, true, true, {10, 10, 3, 5, 6}},
        {2, true, false, false, true, {10, 11, 3, 5, 7}},
        {4, true, true, false, false, {10, 10, 3, 5, 7}},
        {8, true, false, false, false, {10, 11, 3, 5, 7}},
    };
    // The cases run one after another on the same controls, so they also check the way back: the
    // image of item 101 goes 10, 10, 11, 10, 11.
    for (const Case &c : cases) {
        rights->SetCurrentState(c.state);
        rights->ApplyStates();
        const std::string at = "state " + std::to_string(c.state);
        EXPECT_EQ(actOpen->isEnabled(), c.open) << at;
        EXPECT_EQ(actClose->isEnabled(), c.close) << at;
        EXPECT_EQ(actDetails->isEnabled(), c.details) << at;
        EXPECT_EQ(groupButton->isEnabled(), c.group) << at;
        EXPECT_TRUE(fileMenu->menuAction()->isEnabled()) << at;
        EXPECT_TRUE(actExit->isEnabled()) << at;  // Tag 0 is never touched
        EXPECT_TRUE(toolExit->isEnabled()) << at; // the same for a tool button
        EXPECT_FALSE(actHidden->isEnabled()) << at; // no catalogue row
        EXPECT_EQ(nav->images(), c.images) << at;
        EXPECT_TRUE(screenButton->isEnabled()) << at; // other windows' controls are not the main window's
        EXPECT_TRUE(dialogButton->isEnabled()) << at;

        // Applying twice changes nothing further.
        const int writes = nav->imageWrites;
        rights->ApplyStates();
        EXPECT_EQ(nav->images(), c.images) << at;
        // An unchanged count shows that ApplyStates writes an image only where it differs.
        EXPECT_EQ(nav->imageWrites, writes) << at;
    }
}

TEST(NavigationImages, EvenIsNormalOddIsGreyed)
{
    struct Case
    {
        int index;
        bool allowed;
        int result;
    };
    // The result depends on the pair, not on adding one each time: both 10 and 11 give 10 when
    // allowed and 11 when denied, so repeated use is stable.
    for (const Case &c : QList<Case>{{10, true, 10}, {10, false, 11}, {11, true, 10}, {11, false, 11}, {0, false, 1}})
        EXPECT_EQ(NavigationImageIndex(c.index, c.allowed), c.result) << c.index << " " << c.allowed;
    EXPECT_TRUE(NavigationItemDenied(11));
    EXPECT_FALSE(NavigationItemDenied(10));
}

TEST_F(RightsTest, ScreensReachTheMainFormByName)
{
    addFunction(101, 5);
    rights->LoadStates(*central);
    window->show();
    EXPECT_EQ(MainFormRights(), rights);

    // Applies the new state at once, with no call of ApplyStates here. Code 5 for Tag 101 does not
    // cover StateNoDatabase but does cover StateEmptyDatabase, so Close goes off and then on.
    EXPECT_TRUE(SetMainFormState(StateNoDatabase));
    EXPECT_EQ(MainFormCurrentState(), StateNoDatabase);
    EXPECT_FALSE(actClose->isEnabled());
    EXPECT_TRUE(SetMainFormState(StateEmptyDatabase));
    EXPECT_TRUE(actClose->isEnabled());

    // Another window's component of the same name is not the main window's.
    window->setObjectName(QStringLiteral("frmOther"));
    // Without a main form the helpers answer null, false and 0 instead of failing, and the rights
    // object keeps the state it was last given.
    EXPECT_EQ(MainFormRights(), nullptr);
    EXPECT_FALSE(SetMainFormState(StateEditing));
    EXPECT_EQ(MainFormCurrentState(), 0);
    EXPECT_EQ(rights->CurrentState(), StateEmptyDatabase);
}

TEST_F(RightsTest, RebuildFromTheMenuKeepsOpenDatabaseUsableWithoutDatabase)
{
    const QList<SecurityMenuItem> menu = SecurityMenuOf(window->menuBar());
    ASSERT_EQ(menu.size(), 2);
    EXPECT_EQ(menu.at(0).tag, 70000);
    EXPECT_EQ(menu.at(1).tag, 70010);
    // Open, Close, the separator and Exit: a separator counts as a child, so positions in the
    // result match those in the menu.
    ASSERT_EQ(menu.at(0).children.size(), 4);
    EXPECT_EQ(menu.at(0).children.at(0).caption, QStringLiteral("&Open Database..."));
    EXPECT_EQ(menu.at(0).children.at(0).stateCode, StateAlways);
    EXPECT_FALSE(menu.at(1).children.at(1).visible);

    // Writes the catalogue from the menu itself, so this test adds no rows of its own; LoadStates
    // has to follow to read them.
    RebuildSecurityFunctions(*central, window->menuBar(), true);
    rights->LoadStates(*central);
    rights->SetCurrentState(StateNoDatabase);
    rights->ApplyStates();
    EXPECT_TRUE(fileMenu->menuAction()->isEnabled());
    EXPECT_TRUE(actOpen->isEnabled());
    // Close was given codes for employees present and for an empty database, so it is off without
    // a database, while Open carries StateAlways and stays on.
    EXPECT_FALSE(actClose->isEnabled());
    EXPECT_FALSE(actDetails->isEnabled());
    EXPECT_FALSE(actHidden->isEnabled()); // hidden at the rebuild: no row
    EXPECT_TRUE(actExit->isEnabled());
}

} } // namespace KESTRUM_UNITY_ID
