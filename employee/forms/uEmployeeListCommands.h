#pragma once

// The main window's employee list commands: Sort, Set My Record, Goto My Record and
// Renumber Employee, and New Holiday Scheme (the site's holiday scheme plug-in library).
void RegisterEmployeeListCommands();
