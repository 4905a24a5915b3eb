#pragma once

// Makes the absence planners reachable: the main window's "New Absence Entry" opens the
// holiday planner grid, the absence screen's "Schedule" the planner chart on its employee.
void RegisterAbsencePlanners();
