#pragma once

#include <QString>

class QWidget;

// A screen finds the program's main window ("frmMainForm") among the top-level windows: the
// real one, or a stand-in with the same name in a test. Null when there is none.
QWidget *FindMainWindow();

// The "not available in this version" box for a command or screen (its caption, accelerator
// and trailing dots dropped): the main window's own when there is one, else the same words.
void ShowNotAvailable(const QString &caption);
