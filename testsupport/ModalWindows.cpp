#include "ModalWindows.h"

#include "HangLimits.h"

#include <QApplication>
#include <QElapsedTimer>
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

void whenModalWindow(const std::function<bool(QWidget *)> &accepts, const std::function<void(QWidget *)> &act)
{
    auto attempt = std::make_shared<std::function<void()>>();
    QElapsedTimer waited;
    waited.start();
    // The watch belongs to the test that set it: once that test has ended it stops, so that its
    // action (holding references into the ended test) never runs on a later test's window.
    // It looks for the window until the step's hang limit: on a busy machine it opens late.
    *attempt = [accepts, act, waited, owner = runningTest(), weak = std::weak_ptr<std::function<void()>>(attempt)] {
        if (runningTest() != owner)
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !accepts(modal)) {
            if (waited.elapsed() < kStepHangLimitMs) {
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

void whenModal(const std::function<void(QWidget *)> &act)
{
    whenModalWindow([](QWidget *) { return true; }, act);
}

} // namespace testsupport
