#pragma once

// How long a test waits for what it needs before it takes the program as hung. These are
// limits for hangs, never for speed: a machine loaded to several times its cores by other work
// takes many times as long for each step, and a test fails there only for a fault.

#include <QTest>

namespace testsupport {

// A step of a test: a menu shown after the click, a box or window opened, a start completed.
constexpr int kStepHangLimitMs = 120000;
// A whole case, a walk through the running program included (the case runner ends a case that
// takes longer, and ctest's limits are made from it; cmake/KestrumHelpers.cmake reads it here).
constexpr int kCaseHangLimitSeconds = 1800;

// Waits, processing events, until done() holds; false when it still does not after the step's
// hang limit.
template <class Done>
bool waitUntil(Done done)
{
    return QTest::qWaitFor(done, kStepHangLimitMs);
}

} // namespace testsupport
