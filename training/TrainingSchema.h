#pragma once

// Declares the tables of training and job evaluation (training/schema/*.schema, compiled in) in
// Schema::instance(). Runs once; later calls do nothing.
void registerTrainingSchema();
