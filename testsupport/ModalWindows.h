#pragma once

#include <functional>

class QWidget;

namespace testsupport {

// Runs `act` on the active modal window as soon as one is shown: polled by a timer from the
// event loop that the modal window runs, so a test can answer a dialog without sleeping.
// Gives up after about five seconds without a modal window, and when the test that set it ends.
void whenModal(const std::function<void(QWidget *)> &act);

} // namespace testsupport
