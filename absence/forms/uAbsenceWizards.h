#pragma once

// Installs the absence wizards: the absence units change the employee details save opens when
// it moves an employee to a scheme with other units, and "Apply Holiday Schemes..." (Tag 333).
void RegisterAbsenceWizards();
