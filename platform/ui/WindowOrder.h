#pragma once

class QWidget;

// The stacking order of top-level windows. The headless platforms ("offscreen", "minimal")
// keep no order that a program could change: raising a window there does nothing but print
// Qt's warning that the platform cannot raise it.
namespace windoworder {

// Whether the window system stacks top-level windows in an order the program may change.
bool canRaise();

// Brings a top-level window above the program's other windows, where the window system keeps
// an order; elsewhere nothing happens.
void raise(QWidget *window);

} // namespace windoworder
