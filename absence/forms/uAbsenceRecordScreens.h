#pragma once

// Registers the employee absence screen with the main window (its menu item, navigation
// button and tool buttons of Tag 710).
void RegisterAbsenceRecordScreens();
