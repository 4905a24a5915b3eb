#pragma once

// Makes the absence planners reachable: the main window's "New Absence Entry" opens the
// holiday planner grid, which filters through the shared field filter, and the absence
// screen's "Schedule" the planner chart on its employee.
void RegisterAbsencePlanners();
