#pragma once

// Declares the tables of absences and holidays (absence/schema/*.schema, compiled in) in
// Schema::instance(). Runs once; later calls do nothing.
void registerAbsenceSchema();
