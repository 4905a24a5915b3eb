#pragma once

// What a user does with the keyboard focus, for widget tests: a click into a control, and
// leaving it for the next control of its window, so that the screen's own focus handling
// (its exit steps) runs as it does for the user, never called by the test itself.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

namespace testsupport {

// The keyboard focus in the control, as a click into it gives it: its window becomes the
// active one, since focus moves between controls only there.
inline void focusIn(QWidget *control)
{
    QApplication::setActiveWindow(control->window());
    control->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

// Leaves the control (having the focus) for the next control of its window that takes the
// focus, as Tab does from a plain field and a click into the next field does from any; the
// control's leave steps run before this returns.
inline void leave(QWidget *control)
{
    if (!control->hasFocus())
        focusIn(control);
    // A control's own parts (a date picker's text field) are not the next control.
    QWidget *next = control->nextInFocusChain();
    while (next != control
           && (control->isAncestorOf(next) || !(next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus))))
        next = next->nextInFocusChain();
    QWidget *target = next != control ? next : control->window();
    target->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

// Types the text into the control in place of what it shows, as a user selecting the whole
// text and typing over it, then leaves it.
inline void typeAndLeave(QLineEdit *control, const QString &text)
{
    focusIn(control);
    control->selectAll();
    if (text.isEmpty())
        QTest::keyClick(control, Qt::Key_Delete);
    else
        QTest::keyClicks(control, text);
    leave(control);
}

} // namespace testsupport
