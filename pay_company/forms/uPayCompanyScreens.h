#pragma once

// Makes the main window open the company information, logo, cars, attached documents,
// currency, pay periods, allowance and expense screens, and the employee allowance and
// expense pages, from its menu and navigation items.
void RegisterPayCompanyScreens();
