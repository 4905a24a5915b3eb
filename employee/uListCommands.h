#pragma once

#include <QString>

class Database;
class Query;

// The employee list commands of the main window that need no window: the sort order, the
// user's own record and renumbering the current employee.

// The list's statement ordered by a field: an existing ordering (from "order by", in any
// case) is replaced, else the ordering is appended, each on a line of its own.
QString SortedEmployeeSql(const QString &sql, const QString &fieldName);
// The field a sort item orders by: its name without "mnu" (mnuStaffNo -> StaffNo).
QString SortFieldOfItem(const QString &itemName);
// Orders the employee list by the field (re-opened when it was open) and remembers it in
// Reraru.Ini [General] Sort. Throws DbError.
void SortEmployeeList(Query &list, const QString &fieldName);

// Stores the current employee as the user's own record: every Users row of the user (the
// user code compared in upper case) and Reraru.Ini [User] MyRecordDB, MyRecordStaffNo.
// Values are bound. Throws DbError.
void SetMyRecord(Database &central, const QString &databaseName, const QString &staffNo, const QString &userName);

// Goes to the user's own record in the list; false (the list does not move) when the open
// database is not the one the record was set in.
bool GotoMyRecord(Query &list, const QString &currentDatabaseName);

// Renumbers the list's current employee in every table of the employee database, under the
// "-ALL-" lock of the old number and in one transaction; the employee register follows and
// the list shows the employee under the new number.
struct RenumberOutcome
{
    enum Result { Done, NumberInUse, Locked, LockRefused, Failed };
    Result result = Failed;
    QString holder; // Locked: the user who holds the employee
    QString error;  // Failed: the error text, when there is one
};
RenumberOutcome RenumberEmployee(Query &list, const QString &newStaffNo, const QString &userName);
