#pragma once

// Installs the absence wizards the employee details screen opens: the absence units change
// during a save that moves the employee to a scheme with other units.
void RegisterAbsenceWizards();
