#pragma once

// Makes the main window open the holiday year end wizard from "End of &Year Leave
// Maintenance..." and "EOY Maintenance", also before the leave year has ended when a year
// end broken off part-way waits to be finished.
void RegisterYearEndWizard();
