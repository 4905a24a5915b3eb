#pragma once

#include "uAbsScheme.h"

#include <QString>
#include <QStringList>
#include <functional>

// The statements of the employee list picker: the same employees as the main employee list
// (the user's hidden employees left out; when the main list is filtered, only the employees
// in it), sorted by one of three columns. Staff numbers are bound, never pasted.

// The master module's employee filter (BuildEmployeeFilter: the current group and the user's
// restrictions) of a statement for a security code. The master module sets it; until then
// statements pass unchanged.
// The filter gives the statement with the values of its parameters.
using EmployeeFilterBuilder = std::function<SqlStatement(const QString &sql, const QString &securityCode)>;
void SetEmployeeFilterBuilder(EmployeeFilterBuilder builder);
// The statement through the filter with the current user's security code (read only when a
// filter is set).
SqlStatement ApplyEmployeeFilter(const QString &sql);

// The list's statement. Filtered: the listed staff numbers less the hidden ones (no rows when
// the list is empty); otherwise every employee through the employee filter. Sorted by staff
// number.
SqlStatement EmployeeListStatement(bool mainListFiltered, const QStringList &hiddenStaffNos,
                                   const QStringList &listedStaffNos);

// The search column of a "Sort by" choice: 0 "StaffNo", 1 "SurName", 2 "ForeNames".
QString EmployeeListSortColumn(int sortIndex);

// The statement cut before its last "order " (any case) and sorted by the column (one of the
// three sort columns; DbError otherwise), ascending. The conditions stay.
SqlStatement OrderEmployeeList(const SqlStatement &statement, const QString &column);

// The staff numbers the current user may not see (the master module's SecuredStaffList),
// which the master module provides; none until then.
using HiddenStaffProvider = std::function<QStringList()>;
void SetHiddenStaffProvider(HiddenStaffProvider provider);
QStringList HiddenStaffNumbers();
