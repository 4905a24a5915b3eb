#pragma once

// Makes the main window open the company information, logo, cars, attached documents,
// currency and pay periods screens from its menu and navigation items.
void RegisterPayCompanyScreens();
