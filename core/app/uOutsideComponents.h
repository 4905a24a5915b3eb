#pragma once

// The maker's separate components that the program creates by ProgID (platform/outside),
// registered with what they need from the program: the central database and the settings.

// Registers every outside component the program creates: "Halvric.lOGINObject",
// "Halvric.FreeLoginObject", the file synchronisation "Vontrel.Vontrel", the spreadsheet
// "Excel.Application" (platform/office), the database browser "Quenmar.DBBrowser" and the
// stand-ins of platform/outside (OutsideStandIns.h). The log-in
// components use the CentralGlobal connection of the registry when one is registered, else a
// connection of their own made by the connection rule; a successful log-in remembers the user
// code through SaveCurrentUserName.
void RegisterOutsideComponents();
