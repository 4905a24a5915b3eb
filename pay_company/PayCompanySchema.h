#pragma once

// Declares the tables of pay, company set-up and the statistics return (pay_company/schema/*.schema, compiled in) in
// Schema::instance(). Runs once; later calls do nothing.
void registerPayCompanySchema();
