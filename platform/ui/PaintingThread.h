#pragma once

namespace widgets {

// The GUI library of Qt 6.4 and 6.5 hands every fill of 96 lines or more (the side of a frame,
// a scroll bar's groove, a window's background, a shadow), and every conversion or smooth
// scaling of a larger image, to Qt's global thread pool in pieces, and waits for the pieces.
// For the frames and grooves of a screen the hand-over costs far more than the fill: each
// piece wakes a sleeping thread, which on a virtual machine (where an office's desktops often
// run) takes tens of microseconds, and one screen paints hundreds of such fills. Later Qt
// versions keep small fills on the painting thread themselves.
//
// Here the GUI library finds no global pool (as it does while the program ends), so it fills
// on the thread that paints; every other caller of the global pool still gets it. The same
// functions draw the same pixels, only on one thread. Called at the start, before the first
// window paints, to look the libraries up once; true when fills stay on the painting thread.
bool KeepGuiFillsOnPaintingThread();

} // namespace widgets
