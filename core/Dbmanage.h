#pragma once

#include <QString>

class Query;

// Staff-number helpers on the current employee database (alias "Employee") and the direct
// audit line of one query row.

// Whether no Master row has the staff number (bound). Raises DbError.
bool IsStaffNoFree(const QString &staffNo);

// Gives an employee a new staff number in every table of the employee database that has a
// StaffNo column (found through the catalogue), in one transaction: its own, committed here,
// when the caller has none open; otherwise the caller's, which the caller commits or rolls
// back. Any failing update fails the whole renumbering: its own transaction is rolled back,
// false is returned and *errorText (when given) holds the error. The change log gets the line
// "RE,<date and time>,<user>,<database>,Employee Number Changed,<old>,<new>": in its own
// transaction it is committed with the rows (TLogFile::WriteLogged), so a committed
// renumbering is never reported as failed; with the caller's transaction it stays buffered
// for the caller's commit and FlushLog.
bool RenumberStaffNo(const QString &newStaffNo, const QString &oldStaffNo, QString *errorText = nullptr);

// The audit line of the current row of a query: recordType + "," + date and time + "," + user
// + "," + database + ",test," + tableName, then for each field its quoted display label and
// quoted value as text (blobs and memos included), then ",,".
QString QueryRowLogLine(const QString &recordType, const QString &user, const QString &database,
                        const QString &tableName, const Query &query);
// Appends QueryRowLogLine at once to the change log's file (dmEmpCom's zqLogFile), outside
// its buffer. Raises DbError.
void LogQueryRow(const QString &recordType, const QString &user, const QString &database, const QString &tableName,
                 const Query &query);
