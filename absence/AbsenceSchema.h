#pragma once

#include <QDate>
#include <QVariantList>

struct TableDef;

// Declares the tables of absences and holidays (absence/schema/*.schema, compiled in) in
// Schema::instance(). Runs once; later calls do nothing.
void registerAbsenceSchema();

// The Params row a new site starts with, in the table's column order: the calendar year of
// `today` as the current leave year, from 1 January to 31 December.
QVariantList NewSiteLeaveYear(const TableDef &params, const QDate &today);
