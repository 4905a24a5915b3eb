#pragma once

// Declares the tables of reports, administration and customisation (admin/schema/*.schema, compiled in) in
// Schema::instance(). Runs once; later calls do nothing.
void registerAdminSchema();
