#include "UnityId.h"
#include "GuardedApplication.h"

#include "ScriptedDialogService.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// An error that escapes what the event loop runs is shown with its text, and the loop goes on:
// the same handler works the next time, and what was queued behind the failing event still runs.
TEST(GuardedApplication, AnEscapedErrorIsShownAndTheLoopGoesOn)
{
    ASSERT_NE(dynamic_cast<GuardedApplication *>(QCoreApplication::instance()), nullptr);
    ScriptedDialogService &dialogs = ScriptedDialogService::installNew();
    QPushButton button(QStringLiteral("Run"));
    int runs = 0;
    QObject::connect(&button, &QPushButton::clicked, [&runs] {
        if (++runs == 1)
            throw std::runtime_error("Table master is missing");
    });
    button.show();

    const struct
    {
        const char *way;
        std::function<void()> fire;
    } cases[] = {
        {"click", [&button] { QTest::mouseClick(&button, Qt::LeftButton); }},
        {"timer", [&button] {
             QTimer::singleShot(0, &button, &QPushButton::click);
             QCoreApplication::processEvents();
         }},
        {"key", [&button] {
             button.setFocus();
             QTest::keyClick(&button, Qt::Key_Space);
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
