#pragma once

// Declares the tables of time and attendance (attendance/schema/*.schema, compiled in) in
// Schema::instance(). Runs once; later calls do nothing.
void registerAttendanceSchema();
