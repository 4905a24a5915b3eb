#pragma once

// Makes the main window open the holiday and absence set-up from its menu and navigation
// items: holiday settings, holiday exceptions, holiday schemes, absence default settings and
// the manual holiday allowances.
void RegisterAbsenceScreens();
