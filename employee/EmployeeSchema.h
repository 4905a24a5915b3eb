#pragma once

// Declares the tables of employee records (employee/schema/*.schema, compiled in) in
// Schema::instance(). Runs once; later calls do nothing.
void registerEmployeeSchema();
