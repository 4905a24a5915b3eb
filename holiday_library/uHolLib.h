#pragma once

#include <QString>

class Database;

// Helpers the library's calculations share: numbered messages, record locks, unique keys,
// settings-file values and the library's message boxes.
namespace vasselin {

// Texts of the messages table in the library's language; the number when no row has it.
QString MessageText(int number);
// Text of 778 + " " + number + LF CR when the message exists, else text of 779 + LF CR.
QString MessageHeading(int number);

// A plain message box captioned with the library-wide product name (information icon).
void ShowLibraryMessage(const QString &text);
// A message box with a heading line above the text.
void ShowLibraryBox(const QString &heading, const QString &text);

// Adds 1 to a SysNo column of the global database and returns it; a busy counter is tried
// again, at most 50 times and for about as long as the program waits for its own system
// numbers (SystemNumberRetryPolicy), then the error is raised.
int NextUniqueKey(const QString &column);

// TLock rows of the employee database. A record is held against the library when any row of
// it exists (lockId empty), else a row of lockId or "-ALL-". TakeRecordLock tests and takes in
// one step: false when another row holds the record (holder gets its user) or on an error
// (shown; holder empty). ClearRecordLock removes only the row this copy took for `user`.
bool TakeRecordLock(Database &db, const QString &record, const QString &lockId, const QString &user, QString &holder);
void ClearRecordLock(Database &db, const QString &record, const QString &lockId, const QString &user);

// Values of the library-wide settings file and of Global.ini in its global folder.
QString SettingsUserName();
QString CurrentDatabaseLocation();
QString GlobalSystemDirectory();
QString GlobalIniName();
bool IsPartDayOn();
QString ServiceDateFieldName();
QString LeaveDateFieldName();

} // namespace vasselin
