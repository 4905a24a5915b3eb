#include "ModalWindows.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

namespace {

// The test running now; null between tests.
const ::testing::TestInfo *runningTest()
{
    return ::testing::UnitTest::GetInstance()->current_test_info();
}

} // namespace

void whenModal(const std::function<void(QWidget *)> &act)
{
    auto attempt = std::make_shared<std::function<void()>>();
    auto tries = std::make_shared<int>(0);
    // The watch belongs to the test that set it: once that test has ended it stops, so that its
    // action (holding references into the ended test) never runs on a later test's window.
    *attempt = [act, tries, owner = runningTest(), weak = std::weak_ptr<std::function<void()>>(attempt)] {
        if (runningTest() != owner)
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            if (++*tries < 1000) {
                // The next try holds the attempt alive: a copy of it would hold only the weak
                // reference, which dies with this run's timer.
                if (auto self = weak.lock())
                    QTimer::singleShot(5, [self] { (*self)(); });
            }
            return;
        }
        act(modal);
    };
    QTimer::singleShot(0, [attempt] { (*attempt)(); });
}

} // namespace testsupport
