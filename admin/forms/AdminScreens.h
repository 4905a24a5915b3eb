#pragma once

// Registers the administration dialogs with the main window: "User &Preferences..."
// (Preferences1), "&System Numbers..." (SystemNumbers1) and "System &Preferences..."
// (SystemPreferences1). Runs once; later calls do nothing.
void RegisterAdminScreens();
