#pragma once

#include "logfile.h"

#include <QString>

class Database;
class Query;

// Manual holiday allowances: the list's sort and the save of one employee's allowance.

// The list's comparison of two cell texts in the sort column: plain, case-sensitive text
// ("100" before "25"); greater gives the direction (+1 or -1), smaller its negation, equal 0.
int CompareAllowanceTexts(const QString &left, const QString &right, int direction);

// Saves the master row being edited with its allowance and manual flag: nExtraDays from the
// extra leave of the current leave year and LeaveRemaining = LeaveAllowance + nExtraDays -
// LeaveTaken + LeaveCF are recomputed in the same save, the row is posted and applied through
// the change log in one transaction of the employee database. On a failure the typed values
// stay in the row (cached), and the error reaches the caller.
void SaveManualAllowance(Query &master, Database &employeeDb, TLogFile &log);

// Drops what the dialog's opener and the user changed in the row: a pending edit is
// cancelled, a posted change not yet written is reverted.
void CancelManualAllowance(Query &master);
