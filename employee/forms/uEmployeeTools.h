#pragma once

// Registers the employee subsystem's tools with the main window: the SEPA commands, the
// group commands and the history pages.
void RegisterEmployeeTools();
