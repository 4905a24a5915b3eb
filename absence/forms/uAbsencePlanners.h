#pragma once

// Makes the absence planners reachable: the absence screen's "Schedule" opens the planner
// chart on its employee.
void RegisterAbsencePlanners();
