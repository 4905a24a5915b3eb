#include "WaitCursor.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

// The shape of the override cursor on top, or -1 without one.
int shown()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : -1;
}

} // namespace

// The hourglass is on while the object lives and taken off early at most once, so that an
// outer cursor (here the arrow a dialog shows) is never taken off by an inner one.
TEST(WaitCursor, ShowsTheHourglassForItsScopeAndLeavesOuterCursorsAlone)
{
    ASSERT_EQ(shown(), -1);
    {
        WaitCursor arrow(Qt::ArrowCursor);
        EXPECT_EQ(shown(), Qt::ArrowCursor);
        {
            WaitCursor wait;
            EXPECT_EQ(shown(), Qt::WaitCursor);
            wait.restore();
            wait.restore();
            EXPECT_EQ(shown(), Qt::ArrowCursor);
            wait.set();
            wait.set();
            EXPECT_EQ(shown(), Qt::WaitCursor);
        }
        EXPECT_EQ(shown(), Qt::ArrowCursor);
        {
            WaitCursor wait;
            wait.restore();
        }
        EXPECT_EQ(shown(), Qt::ArrowCursor);
    }
    EXPECT_EQ(shown(), -1);
}

// A start or command ends with the normal cursor, whatever it left on.
TEST(WaitCursor, RestoreAllTakesOffEveryOverrideCursor)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    WaitCursor::restoreAll();
    EXPECT_EQ(shown(), -1);
}
