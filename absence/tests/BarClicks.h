#pragma once

// A user's click on an item of the main window's bar, for the screen tests.

#include "forms/MerovelNav.h"
#include "UserInput.h"
#include "forms/fMainForm.h"

#include <QApplication>
#include <QListWidget>
#include <gtest/gtest.h>

namespace absencetest {

// The group's button, then the item.
inline void clickBarItem(TfrmMainForm &window, const char *list, const QString &text)
{
    TMerovelNav *nav = window.NavigationBar();
    const int group = nav->groupOfList(QLatin1String(list));
    ASSERT_GE(group, 0) << list;
    testsupport::click(nav->groupButton(group));
    QApplication::processEvents(); // the opened group laid out
    QListWidget *view = nav->groupList(group)->view();
    ASSERT_TRUE(view->isVisible()) << list;
    const QList<QListWidgetItem *> found = view->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString() << " on the bar " << list;
    view->scrollToItem(found.first());
    QApplication::processEvents();
    testsupport::clickRow(view, view->model()->index(view->row(found.first()), 0));
}

} // namespace absencetest
