#pragma once

// The program's main window shown as a user starts it: shown, then waited for until its start
// completion has run (its menu items follow the state that start finds: employees on file or
// not, a database or none).

#include "HangLimits.h"
#include "forms/fMainForm.h"

#include <QObject>
#include <QTest>

namespace testsupport {

// Shows the window, once, and waits for its start; false when the start did not complete
// within the step's hang limit (a box left open, an error).
inline bool showStarted(TfrmMainForm &form, int timeoutMs = kStepHangLimitMs)
{
    if (form.isVisible())
        return true;
    QObject until;
    bool started = false;
    QObject::connect(&form, &TfrmMainForm::startCompletion, &until, [&started] { started = true; });
    form.show();
    return QTest::qWaitFor([&started] { return started; }, timeoutMs);
}

} // namespace testsupport
