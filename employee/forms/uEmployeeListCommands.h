#pragma once

// The main window's employee list commands: Sort, Set My Record, Goto My Record and
// Renumber Employee, Transfer, Archive and Auto Archive of employees through the
// file-management component, and New Holiday Scheme (the site's holiday scheme library).
void RegisterEmployeeListCommands();
