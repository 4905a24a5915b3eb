#pragma once

// The main window as a user meets it in the employee screen tests: shown, its start finished
// (the menu items then follow the state the start found: employees on file or not), and its
// items chosen from the menu bar with the mouse.

#include "UserInput.h"
#include "MainWindowStart.h"
#include "forms/fMainForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace employeetest {

// Shows the window, once, and waits for its start to finish.
inline void showStarted(TfrmMainForm &form)
{
    EXPECT_TRUE(testsupport::showStarted(form));
}

// Chooses the item carrying the screen command `tag` from the menu bar with the mouse, the
// window shown and started first.
inline void chooseTagged(TfrmMainForm &form, int tag)
{
    showStarted(form);
    testsupport::chooseMenuItemTagged(form.menuBar(), tag);
    QApplication::processEvents();
}

// The item of the menu bar named `name`, chosen with the mouse, the window shown and started
// first.
inline void chooseNamed(TfrmMainForm &form, const char *name)
{
    QAction *item = form.MenuItemByName(QString::fromLatin1(name));
    ASSERT_NE(item, nullptr) << name;
    showStarted(form);
    testsupport::chooseMenuItem(form.menuBar(), item);
    QApplication::processEvents();
}

// The window of the main window's children that shows the screen (by form name), or null.
inline QWidget *shownScreen(TfrmMainForm &form, const QString &formName)
{
    for (QMdiSubWindow *frame : form.MDIArea()->subWindowList()) {
        if (frame->widget() && frame->widget()->objectName() == formName)
            return frame->widget();
    }
    return nullptr;
}

} // namespace employeetest
