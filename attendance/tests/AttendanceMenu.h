#pragma once

// The time-and-attendance menu of the main window as a user reaches it: the site's switch
// turned on (as the administrator ticks it in Site Switches, through the switch's own unit),
// then its items chosen from the menu bar with the mouse.

#include "UserInput.h"
#include "MainWindowStart.h"
#include "forms/fMainForm.h"
#include "uSiteSwitches.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace attendancetest {

// The "Time and attendance" switch on for the site; the main window made after shows the menu.
// The switch is registered with the attendance screens.
inline void turnTimeAndAttendanceOn()
{
    const auto &switches = siteswitches::Registered();
    const auto entry = std::find_if(switches.begin(), switches.end(),
                                    [](const siteswitches::Switch &s) { return s.name == QLatin1String("TimeAndAttendance"); });
    ASSERT_NE(entry, switches.end());
    siteswitches::Set(*entry, true);
}

// Shows the window, once, and waits for its start to finish: the menu items follow the state
// the start finds (employees on file or not) from then on.
inline void showStarted(TfrmMainForm &form)
{
    EXPECT_TRUE(testsupport::showStarted(form));
}

// Chooses the window's item from the menu bar with the mouse, the window shown first.
inline void chooseItem(TfrmMainForm &form, const char *name)
{
    QAction *item = form.MenuItemByName(QString::fromLatin1(name));
    ASSERT_NE(item, nullptr) << name;
    showStarted(form);
    testsupport::chooseMenuItem(form.menuBar(), item);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace attendancetest
