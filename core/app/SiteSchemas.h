#pragma once

// Declares the tables of every subsystem, so that a new site and a new employee
// database get all of them. Runs once; later calls do nothing.
void RegisterSiteSchemas();
