#pragma once

#include <QCursor>

// The hourglass as the program's override cursor for as long as the object lives, however the
// step it covers ends. restore() takes it off early (before a box the user must answer) and
// set() puts it back; the end of the scope takes off only what is still on. Another shape than
// the hourglass may be asked for. In a program without a screen (a test of the rules) it does
// nothing.
class WaitCursor
{
public:
    explicit WaitCursor(Qt::CursorShape shape = Qt::WaitCursor);
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    void restore();
    void set();

    // Takes off every override cursor, whoever set it: the normal cursor back at the end of a
    // start or a command, whatever was left on.
    static void restoreAll();

private:
    Qt::CursorShape m_shape;
    bool m_on = false;
};
