#pragma once

#include "uCreate.h"

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// The employee database schema upgrade, run every time an employee database is opened: it
// creates missing tables, adds missing columns, widens a few columns, runs one-shot data
// changes guarded by flags in Global.ini, and registers what it adds in the data dictionary
// (LABEL and TABLES of the dictionary database, "Vezoza-VU").
//
// Opening an employee database runs, in this order: RunAbsenceTypeUpgrade and
// RunClockTableUpgrade and RunTrainingPayrollCostStep right after a successful connection,
// then RunEmployeeSchemaUpgrade at every opening. Each is safe to run again: it tests the
// catalogue first, or ignores a failure meaning "already there", or is a one-shot step.
//
// LABEL rows that belong to the global data module's dictionary are written to the
// dictionary database, where LABEL lives on every driver. The statements meant for
// "Global-Prod" tables (TTplDay, TEmpClkIns) run on the connection given, or, in the forms
// without it, on the one registered as "Global-Prod" (skipped when none is).

// Step 1 of the connected part. Writes Global.ini [UpdateEmp] <current database name> = 0
// (when the name is not empty), reads [UpdateEmp] GLOBALUp (default on) and writes it off;
// adds absence.aAbsType when missing; when GLOBALUp was on, writes once on the dictionary
// database the absence-type caption row, the category pick-list link and the three absence
// types of the pick list (each failure ignored). The catalogue test raises DbError.
void RunAbsenceTypeUpgrade(Database &employee, Database &dictionary);
// The same with the dictionary connection registered as "Vezoza-VU" (its statements are
// skipped when none is registered).
void RunAbsenceTypeUpgrade(Database &employee);

// Step 3 of the connected part, at every connected opening: adds Training.NCalcCost and the
// "Payroll Cost" caption row (each failure ignored).
void RunTrainingPayrollCostStep(Database &employee, Database &dictionary);
void RunTrainingPayrollCostStep(Database &employee);

// The general part, at every opening. Steps that fail where the upgrade says they may are
// ignored; any other failure (catalogue tests, unprotected creations, registrations of new
// tables, the deletion of master rows without a staff number) raises DbError and ends the
// upgrade at that step. Global.ini [Updates] "alter events" guards the widening of
// temphrs.aevent (once). The declared indexes of the time-and-attendance tables (TempHrs,
// ttplWeek, tempWork, TempExc) that a database lacks are created.
void RunEmployeeSchemaUpgrade(Database &employee, Database &dictionary);
// globalProd: the connection of "Global-Prod" tables (nullptr: those statements are skipped).
void RunEmployeeSchemaUpgrade(Database &employee, Database &dictionary, Database *globalProd);

// An opening that found every table and column in place (the connected part and the general
// part changed no schema) marks the employee database (Database::setSchemaMark), bound to the
// schema versions of the dictionary database and Global-Prod, whose tables it also makes.
// While the mark holds and no one-shot step of the opening waits, the next opening checks
// nothing and runs only RunEmployeeRowSteps. A schema change of any of the three by anyone
// ends the mark. Only SQLite keeps marks: elsewhere the checks always run.
bool EmployeeSchemaChecked(Database &employee, Database &dictionary, Database *globalProd);
void MarkEmployeeSchemaChecked(Database &employee, Database &dictionary, Database *globalProd);
// The steps of the opening that work on rows, not on the schema, in their order: Global.ini
// [UpdateEmp] <current database name> = 0, the "Payroll Cost" caption row, the absence-scheme
// class "Current" where none is set with its caption row, and the deletion of master rows
// without a staff number (which raises DbError when it fails).
void RunEmployeeRowSteps(Database &employee, Database &dictionary);

// Creates EmpEOY in the given employee database and registers it (TABLES row and LABEL
// rows 182200 to 182218) in the dictionary; every failure is ignored. Also used by the
// holiday year-end wizard for the database it works on.
void CreateEmpEOYTable(Database &employee, Database &dictionary);
// The same with the dictionary registered as "Vezoza-VU" (registration skipped when none).
void CreateEmpEOYTable(Database &employee);

// Registers in a new site's dictionary every table and column that the upgrades above
// would register when they add them (a new employee database is created with them already
// present, so the upgrade registers nothing there). Rows are written only when missing, in
// the upgrade's own order, so running it again changes nothing. Throws DbError.
void SeedDataDictionary(Database &dictionary);

// The LABEL rows (numbers, captions, tables, fields, type letters; the size where the row has
// one) and the TABLES names that the upgrades above register, in the order SeedDataDictionary
// writes them. Where two rows share a number, the first is the one stored.
QList<LabelRegistration> EmployeeUpgradeLabels();
QStringList EmployeeUpgradeTables();

// Every table the upgrades create and every column they add (the clock-table upgrade's
// included), with the type as they write it, in the upgrades' order.
QList<UpgradeColumn> EmployeeUpgradeColumns();
// The digest of EmployeeUpgradeColumns that the employee database's mark is bound to, and the
// value recorded for the steps as they are: a change of the steps changes the first, and
// kEmployeeUpgradeStepsDigest is then set to it (a test compares the two), so that databases
// marked before are checked again.
quint32 EmployeeUpgradeStepsDigest();
inline constexpr quint32 kEmployeeUpgradeStepsDigest = 0xe591fd7c;
