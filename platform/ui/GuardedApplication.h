#pragma once

#include <QApplication>

// The application object of the programs. An error (C++ exception) that escapes whatever the
// event loop runs (a command of a menu or tool button, a click, a timer, a queued slot, any
// event handler) is shown in the error box of the dialog service with the error's text, and
// the loop goes on with the next event: one failing command never ends the program.
class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The box an escaped error shows: the error's text, caption "Kestrum", error icon.
    static void ShowEscapedError(const QString &text);
};
