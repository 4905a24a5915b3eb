#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace testsupport {

// The controls of a window that a user could not read or reach at its present size: a label,
// button, edit, box or list that lies partly outside the window or is narrower than its text
// needs. A control inside a scroll area's viewport counts as reachable (scrolling shows it);
// only its own text is checked. Hidden controls are left out. Each entry names the control
// ("QPushButton cmdRun: outside").
QStringList unusableControls(QWidget *window);

} // namespace testsupport
