#pragma once

#include <QWidget>

#include <functional>
#include <type_traits>

namespace testsupport {

// Runs `act` on the active modal window as soon as one is shown: polled by a timer from the
// event loop that the modal window runs, so a test can answer a dialog without sleeping.
// Gives up after the step's hang limit (HangLimits.h) without a modal window, and when the
// test that set it ends.
void whenModal(const std::function<void(QWidget *)> &act);
// The same for the first active modal window that `accepts`.
void whenModalWindow(const std::function<bool(QWidget *)> &accepts, const std::function<void(QWidget *)> &act);

// The same for the first modal window of class T: `act` takes it as T & or T *.
template <class T, class Act>
void whenModalOf(Act act)
{
    whenModalWindow([](QWidget *w) { return qobject_cast<T *>(w) != nullptr; },
                    [act](QWidget *w) {
                        T *window = qobject_cast<T *>(w);
                        if constexpr (std::is_invocable_v<Act &, T &>)
                            act(*window);
                        else
                            act(window);
                    });
}

} // namespace testsupport
