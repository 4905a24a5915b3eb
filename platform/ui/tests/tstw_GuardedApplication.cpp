#include "UnityId.h"
#include "GuardedApplication.h"

#include "ScriptedDialogService.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <stdexcept>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// An error that escapes what the event loop runs (here a timer's slot and a queued call; the
// walks through the program click a menu command) is shown with its text, and the loop goes
// on: the same handler works the next time.
TEST(GuardedApplication, AnEscapedErrorIsShownAndTheLoopGoesOn)
{
    ASSERT_NE(dynamic_cast<GuardedApplication *>(QCoreApplication::instance()), nullptr);
    ScriptedDialogService &dialogs = ScriptedDialogService::installNew();
    int runs = 0;
    const auto work = [&runs] {
        if (++runs == 1)
            throw std::runtime_error("Table master is missing");
    };
    QObject receiver;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &receiver, work);

    const struct
    {
        const char *way;
        std::function<void()> fire;
    } cases[] = {
        {"timer", [&timer] {
             timer.start(0);
             while (timer.isActive())
                 QCoreApplication::processEvents();
         }},
        {"queued call", [&receiver, &work] {
             QMetaObject::invokeMethod(&receiver, work, Qt::QueuedConnection);
             QCoreApplication::processEvents();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.way);
        runs = 0;
        dialogs.clear();
        c.fire();
        ASSERT_EQ(dialogs.boxes().size(), 1);
        EXPECT_EQ(dialogs.boxes().first().text, QStringLiteral("Table master is missing"));
        EXPECT_EQ(dialogs.boxes().first().caption, QStringLiteral("Kestrum"));
        EXPECT_EQ(dialogs.boxes().first().icon, DialogService::Critical);
        c.fire();
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(dialogs.boxes().size(), 1);
    }
}

} } // namespace KESTRUM_UNITY_ID
