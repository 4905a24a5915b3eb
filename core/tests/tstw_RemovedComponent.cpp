/*
 * Builds a window with a button, a tab page and a menu entry, takes one component out with
 * removeFromReach, then shows and enables everything again to see that the removal holds. Each
 * case makes its own Screen, so one removal cannot affect the next.
 */
#include "UnityId.h"
#include "forms/RemovedComponent.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// A component taken out of reach stays unseen and unusable whatever its screen does to it
// afterwards, and is not freed: the screen's pointers to it stay good.

namespace { namespace KESTRUM_UNITY_ID {

struct Screen
{
    // The window owns the widgets and actions through Qt's parent tree, so the raw pointers hold
    // as long as the Screen does.
    Screen()
    {
        auto *central = new QWidget;
        auto *layout = new QVBoxLayout(central);
        button = new QPushButton(QStringLiteral("Email"), central);
        layout->addWidget(button);
        tabs = new QTabWidget(central);
        page = new QWidget;
        tabs->addTab(new QWidget, QStringLiteral("Edit"));
        tabs->addTab(page, QStringLiteral("Attachments"));
        layout->addWidget(tabs);
        window.setCentralWidget(central);
        menu = window.menuBar()->addMenu(QStringLiteral("Reports"));
        item = menu->addAction(QStringLiteral("Postname"));
        // Shown at once, because isVisible() is false for children of a hidden window.
        window.show();
    }
    QMainWindow window;
    QPushButton *button;
    QTabWidget *tabs;
    QWidget *page;
    QMenu *menu;
    QAction *item;
};

// What a screen's own code does to its components after the removal: forcing them visible
// and enabled is the subject, the removal must hold against it.
void screenTurnsEverythingOn(Screen &s)
{
    s.window.hide();
    s.window.show();
    for (QWidget *widget : {static_cast<QWidget *>(s.button), s.page}) {
        widget->setEnabled(true);
        widget->show();
    }
    // For a page that has been taken out of the tabs, indexOf gives -1, which is no tab's index.
    s.tabs->setTabVisible(s.tabs->indexOf(s.page), true);
    s.tabs->setCurrentWidget(s.page);
    for (QAction *action : {s.item, s.menu->menuAction()}) {
        action->setVisible(true);
        action->setEnabled(true);
    }
}

TEST(RemovedComponent, StaysOutOfReach)
{
    // pick chooses the component; seen is true if any way to it is left, so a false result needs
    // it both hidden and disabled.
    struct Case { const char *what; QObject *(*pick)(Screen &); bool (*seen)(Screen &); };
    const Case cases[] = {
        {"button", [](Screen &s) -> QObject * { return s.button; },
         [](Screen &s) { return s.button->isVisible() || s.button->isEnabled(); }},
        {"tab page", [](Screen &s) -> QObject * { return s.page; },
         [](Screen &s) { return s.page->isVisible() || s.page->isEnabled() || s.tabs->indexOf(s.page) >= 0; }},
        {"menu entry", [](Screen &s) -> QObject * { return s.item; },
         [](Screen &s) { return s.item->isVisible() || s.item->isEnabled(); }},
        {"menu", [](Screen &s) -> QObject * { return s.menu; },
         [](Screen &s) { return s.menu->menuAction()->isVisible() || s.menu->menuAction()->isEnabled(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Screen screen;
        // Proves that the component was within reach before, since otherwise the later checks
        // would pass without a removal.
        ASSERT_TRUE(c.seen(screen));
        QObject *component = c.pick(screen);
        removeFromReach(component);
        EXPECT_TRUE(isRemovedFromReach(component));
        EXPECT_FALSE(c.seen(screen));
        screenTurnsEverythingOn(screen);
        QTest::mouseClick(screen.tabs->tabBar(), Qt::LeftButton, {}, screen.tabs->tabBar()->tabRect(1).center());
        EXPECT_FALSE(c.seen(screen));
        // Two tabs were built, and only removing the page itself may lower the count to 1.
        EXPECT_EQ(screen.tabs->count(), qstrcmp(c.what, "tab page") == 0 ? 1 : 2);
    }
}

} } // namespace KESTRUM_UNITY_ID
