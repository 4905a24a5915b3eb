#pragma once

// Registers the absence entry screens with the main window: the employee extra leave page
// (Tag 651) and the quick entry of absences for several staff numbers (Tag 711).
void RegisterAbsenceEntryScreens();
