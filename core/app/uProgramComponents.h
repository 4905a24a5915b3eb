#pragma once

// Installs what the running program needs beside its start: the widget dialogs of the
// platform services, the outside components' stand-ins and every subsystem's screens and
// commands in the main window. The program calls it once after making its application
// object; the start-up benchmark calls it too, so that it measures the program's own start.
// The dialog service is installed by the caller (the program installs the widget one).
void InstallProgramComponents();

// The application's name, version, window icon and desktop entry, and the style's own icons
// (not the desktop theme's): set once the application object exists, by the program and by
// the children that run its start for a benchmark or a test.
void ConfigureKestrumApplication();
