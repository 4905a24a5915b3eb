#pragma once

// What a user does with the keyboard focus, for widget tests: a click into a control, and
// leaving it for the next control of its window, so that the screen's own focus handling
// (its exit steps) runs as it does for the user, never called by the test itself.

#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

#include "HangLimits.h"

namespace testsupport {

// The keyboard focus in the control, as a click into it gives it: its window becomes the
// active one, since focus moves between controls only there.
inline void focusIn(QWidget *control)
{
    QApplication::setActiveWindow(control->window());
    control->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

// Leaves the control (having the focus) for the next control of its window that takes the
// focus, as Tab does from a plain field and a click into the next field does from any; the
// control's leave steps run before this returns.
inline void leave(QWidget *control)
{
    if (!control->hasFocus())
        focusIn(control);
    // A control's own parts (a date picker's text field) are not the next control.
    QWidget *next = control->nextInFocusChain();
    while (next != control
           && (control->isAncestorOf(next) || !(next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus))))
        next = next->nextInFocusChain();
    QWidget *target = next != control ? next : control->window();
    target->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

// Types the text as a keyboard sends it: a character typed with Shift held (":" and the
// capitals on a US layout) comes between a press and a release of Shift itself, which
// QTest::keyClicks leaves out.
inline void typeWithShift(QWidget *control, const QString &text)
{
    static const QString shifted = QStringLiteral(":\"<>?~!@#$%^&*()_+{}|");
    for (const QChar ch : text) {
        if (!ch.isUpper() && !shifted.contains(ch)) {
            QTest::keyClicks(control, QString(ch));
            continue;
        }
        QTest::keyPress(control, Qt::Key_Shift, Qt::ShiftModifier);
        QTest::keyClick(control, ch.toLatin1(), Qt::ShiftModifier);
        QTest::keyRelease(control, Qt::Key_Shift, Qt::NoModifier);
    }
}

// Types the text into the control in place of what it shows, as a user selecting the whole
// text and typing over it, then leaves it.
inline void typeAndLeave(QLineEdit *control, const QString &text)
{
    focusIn(control);
    control->selectAll();
    if (text.isEmpty())
        QTest::keyClick(control, Qt::Key_Delete);
    else
        QTest::keyClicks(control, text);
    leave(control);
}

// A click on the tab of a page, as the user brings the page up.
inline void showTab(QTabWidget *pages, QWidget *page)
{
    const int index = pages->indexOf(page);
    if (index < 0 || !pages->isTabVisible(index)) {
        ADD_FAILURE() << "no tab for " << page->objectName().toStdString();
        return;
    }
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(index).center());
    if (pages->currentIndex() != index)
        ADD_FAILURE() << "the tab of " << page->objectName().toStdString() << " took no click";
}

// A mouse click on the button, as a user gives it. A button the user cannot see or use takes
// no click: the screen hid the user's route, and the test fails.
inline void click(QAbstractButton *button)
{
    if (!button->isVisibleTo(button->window()) || !button->isEnabled()) {
        ADD_FAILURE() << "the user cannot click " << button->objectName().toStdString()
                      << (button->isEnabled() ? " (hidden)" : " (disabled)");
        return;
    }
    QTest::mouseClick(button, Qt::LeftButton);
}

// A mouse click on a row of a list or grid (its shown window laid out), as a user picks it.
inline void clickRow(QAbstractItemView *view, const QModelIndex &index)
{
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// A double click on a row of a list or grid: a press and release, then the second press that
// the system reports as a double click, and its release.
inline void doubleClickRow(QAbstractItemView *view, const QModelIndex &index)
{
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
}

// A mouse click on an item of a tree, its branch opened first as the user opens it.
inline void clickItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// Chooses the entry with the text in a drop-down list by keys, as a user does: into the list,
// Home, then Down until the entry shows; the entry shown already is chosen again from the
// opened list with Enter. The list's choice steps run for every entry passed.
inline void chooseByKeys(QComboBox *list, const QString &text)
{
    const int index = list->findText(text);
    if (index < 0) {
        ADD_FAILURE() << "no entry " << text.toStdString() << " in " << list->objectName().toStdString();
        return;
    }
    focusIn(list);
    if (list->currentIndex() == index) {
        // The entry shown already: chosen again from the opened list, with Enter.
        list->showPopup();
        QTest::keyClick(list->view(), Qt::Key_Return);
        return;
    }
    QTest::keyClick(list, Qt::Key_Home);
    // A screen that refuses an entry puts the list back, so Down never reaches it: as many
    // steps as the list has entries, then the test fails instead of pressing on.
    for (int steps = 0; list->currentIndex() < index; ++steps) {
        if (steps >= list->count()) {
            ADD_FAILURE() << "the screen did not take " << text.toStdString() << " in " << list->objectName().toStdString()
                          << ": it shows " << list->currentText().toStdString() << " after " << steps << " presses of Down";
            return;
        }
        QTest::keyClick(list, Qt::Key_Down);
    }
}

// The menus on the way to an item of the bar: the bar's menu first, then each submenu down to
// the one holding the item; empty when no menu of the bar holds it.
inline QList<QMenu *> menuPath(const QList<QAction *> &actions, QAction *item)
{
    for (QAction *action : actions) {
        QMenu *menu = action->menu();
        if (!menu)
            continue;
        if (menu->actions().contains(item))
            return {menu};
        if (QList<QMenu *> below = menuPath(menu->actions(), item); !below.isEmpty()) {
            below.prepend(menu);
            return below;
        }
    }
    return {};
}

// Chooses an item of the menu bar's menus with the mouse, as a user does: the menu's title on
// the bar, each submenu on the way, then the item. An item the user cannot see or use (itself
// or a menu on its way hidden or disabled) takes no click, and the test fails.
inline void chooseMenuItem(QMenuBar *bar, QAction *item)
{
    if (!item) {
        ADD_FAILURE() << "no menu item to choose";
        return;
    }
    const QString name = item->objectName().isEmpty() ? item->text() : item->objectName();
    const QList<QMenu *> path = menuPath(bar->actions(), item);
    if (path.isEmpty()) {
        ADD_FAILURE() << "no menu of the bar holds " << name.toStdString();
        return;
    }
    QList<QAction *> steps;
    for (QMenu *menu : path)
        steps << menu->menuAction();
    steps << item;
    for (QAction *step : std::as_const(steps)) {
        if (!step->isVisible() || !step->isEnabled()) {
            ADD_FAILURE() << "the user cannot choose " << name.toStdString() << ": "
                          << (step == item ? std::string("the item") : "its menu " + step->text().toStdString())
                          << (step->isEnabled() ? " is hidden" : " is disabled");
            return;
        }
    }
    QApplication::setActiveWindow(bar->window());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(path.first()->menuAction()).center());
    for (qsizetype i = 0; i < path.size(); ++i) {
        QMenu *menu = path.at(i);
        // A menu shows a moment after the click (a submenu by the menu's own timer), later on
        // a busy machine: waited for, up to the step's hang limit.
        if (!waitUntil([menu] { return menu->isVisible(); })) {
            ADD_FAILURE() << "the menu " << menu->title().toStdString() << " on the way to " << name.toStdString() << " did not open";
            return;
        }
        QAction *next = i + 1 < path.size() ? path.at(i + 1)->menuAction() : item;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(next).center());
    }
    QApplication::processEvents();
}

// The item of the bar's menus that runs the screen command `tag` (the tag it carries), chosen
// as chooseMenuItem chooses it.
inline QAction *taggedMenuItem(const QList<QAction *> &actions, int tag)
{
    for (QAction *action : actions) {
        if (QMenu *menu = action->menu()) {
            if (QAction *found = taggedMenuItem(menu->actions(), tag))
                return found;
        } else if (action->property("Tag").toInt() == tag && !action->isSeparator()) {
            return action;
        }
    }
    return nullptr;
}

inline void chooseMenuItemTagged(QMenuBar *bar, int tag)
{
    QAction *item = taggedMenuItem(bar->actions(), tag);
    if (!item) {
        ADD_FAILURE() << "no menu item runs screen command " << tag;
        return;
    }
    chooseMenuItem(bar, item);
}

// A mouse click on a section of a grid's header (a column's title, or a row's name at the
// side), as a user gives it; the header must be laid out (its window shown).
inline void clickSection(QHeaderView *header, int section)
{
    // The grid scrolled to the section first, as the user scrolls to it.
    if (auto *view = qobject_cast<QAbstractItemView *>(header->parentWidget()); view && view->model()) {
        const bool across = header->orientation() == Qt::Horizontal;
        if (view->model()->rowCount() > 0 && view->model()->columnCount() > 0)
            view->scrollTo(view->model()->index(across ? 0 : section, across ? section : 0));
    }
    const int along = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    const QPoint at = header->orientation() == Qt::Horizontal ? QPoint(along, header->height() / 2) : QPoint(header->width() / 2, along);
    if (header->isSectionHidden(section) || !header->viewport()->rect().contains(at)) {
        ADD_FAILURE() << "the user cannot click section " << section << " of " << header->objectName().toStdString();
        return;
    }
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// A mouse click on the tool bar button of an action, as a user gives it; an action without a
// button the user can click fails the test.
inline void clickAction(QAction *action)
{
    for (QObject *object : action->associatedObjects()) {
        auto *button = qobject_cast<QToolButton *>(object);
        if (button && button->defaultAction() == action && button->isVisibleTo(button->window())) {
            click(button);
            return;
        }
    }
    ADD_FAILURE() << "no button the user can click for " << action->text().toStdString();
}

// Opens a date box's calendar with a click on its drop-down arrow, as a user does; the box must
// be shown. The calendar, or null (the test failed) when it did not open.
inline QCalendarWidget *openCalendar(QDateTimeEdit *box)
{
    QApplication::setActiveWindow(box->window());
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, arrow.center());
    QCalendarWidget *calendar = box->calendarWidget();
    if (!calendar || !waitUntil([calendar] { return calendar->isVisible(); })) {
        ADD_FAILURE() << "the calendar of " << box->objectName().toStdString() << " did not open";
        return nullptr;
    }
    return calendar;
}

// On an open calendar, turns the pages with its month buttons to the date's month and clicks
// the day, as a user picks a date; the calendar has closed when this returns.
inline void clickCalendarDay(QCalendarWidget *calendar, const QDate &date)
{
    const int wanted = date.year() * 12 + date.month();
    for (int turns = 0; turns < 1200; ++turns) {
        const int shown = calendar->yearShown() * 12 + calendar->monthShown();
        if (shown == wanted)
            break;
        auto *turn = calendar->findChild<QToolButton *>(shown < wanted ? QStringLiteral("qt_calendar_nextmonth")
                                                                        : QStringLiteral("qt_calendar_prevmonth"));
        if (!turn) {
            ADD_FAILURE() << "the calendar has no month buttons";
            return;
        }
        QTest::mouseClick(turn, Qt::LeftButton);
    }
    auto *view = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    if (!view) {
        ADD_FAILURE() << "the calendar has no days";
        return;
    }
    // The grid shows the ends of the months before and after: a day up to the 14th is its
    // first cell with that number, a later day its last. The week numbers and day names that
    // head the grid are no days.
    const int firstRow = calendar->horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1;
    const int firstColumn = calendar->verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
    QModelIndex cell;
    for (int r = firstRow; r < view->model()->rowCount(); ++r) {
        for (int c = firstColumn; c < view->model()->columnCount(); ++c) {
            const QModelIndex index = view->model()->index(r, c);
            if (index.data().toString() == QString::number(date.day()) && (!cell.isValid() || date.day() > 14))
                cell = index;
        }
    }
    if (!cell.isValid()) {
        ADD_FAILURE() << "no day " << date.day() << " on the calendar";
        return;
    }
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    if (!waitUntil([calendar] { return !calendar->isVisible(); }))
        ADD_FAILURE() << "the calendar stayed open";
    QApplication::processEvents();
}

// Picks a date on a date box's calendar as a user does (openCalendar, clickCalendarDay); the
// box has the focus back when this returns.
inline void pickOnCalendar(QDateTimeEdit *box, const QDate &date)
{
    if (QCalendarWidget *calendar = openCalendar(box))
        clickCalendarDay(calendar, date);
}

} // namespace testsupport
