#pragma once

#include <QString>

#include <functional>

class Database;
class Query;
class TLogFile;

// Removing an employee with everything that belongs to him: every row carrying his staff
// number in every table of the employee database, his master row, then (once that is
// committed) his visibility restrictions in the central database and his link row.

// Told before each table is cleaned: the table, its position (1-based) and the number of
// tables.
using EmployeeDeleteProgress = std::function<void(const QString &table, int position, int count)>;

// Deletes the employee's rows from every table of `employee` but Master, buffering one "RD"
// line per row in `log` (named by the table). Tables without a StaffNo column are skipped;
// any other error stops the clean-up: false with the error text. Runs inside the caller's
// transaction, which rolls everything back on failure.
bool DeleteEmployeeRows(Database &employee, TLogFile &log, const QString &staffNo, QString *error = nullptr,
                        const EmployeeDeleteProgress &progress = {});

// Deletes the employee's visibility restrictions (TsecRec of CentralGlobal), ignoring the
// letter case of the staff number. Raises DbError.
void DeleteEmployeeSecurity(const QString &staffNo);

// The whole delete: in one transaction of `employee` the employee's rows of every table and
// his master row ("RD" lines, the master's named "Employee Details"), then after the commit
// the audit lines and the closing "RE" line; then the visibility restrictions and the link
// row. Nothing is written and no line is kept when any step of the transaction fails: false
// with the error text. `securityError` receives an error of the restrictions, which does not
// undo the delete.
bool DeleteEmployee(Database &employee, TLogFile &log, const QString &staffNo, QString *error = nullptr,
                    QString *securityError = nullptr, const EmployeeDeleteProgress &progress = {});
