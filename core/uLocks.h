#pragma once

#include <QString>

// Record locks: rows of table TLock (ALockID, ALockRecord, ALockUser) in the employee
// database ("Employee"), in Vezoza-VU (set-up records) and, for the application lock, in
// CentralGlobal. A record is locked for a screen when a row has its key and either the
// screen's lock id or "-ALL-". Database errors are shown as numbered error boxes and the
// function answers false.

// Employee database.
bool IsEmployeeRecordLocked(const QString &record, const QString &lockId, QString &holder);
// Takes a lock in one atomic step: the test for a conflicting row (for "-ALL-" any row of the
// record, for a screen's id its own and "-ALL-") and the insert run in one transaction behind
// the record's gate row, so two copies racing for one record never both get it. False when
// another row holds the record (holder, when given, gets its user; no box) or on a database
// error (box 641, holder empty).
bool LockEmployeeRecord(const QString &record, const QString &lockId, const QString &user, QString *holder = nullptr);
// Removes the current user's row of the record and lock id; another user's row stays.
bool UnlockEmployeeRecord(const QString &record, const QString &lockId);
// The current user's rows; skipped (false) when no employee database is open ("<<NONE>>").
bool ReleaseUserLocks();

// Vezoza-VU.
bool IsGlobalRecordLocked(const QString &record, const QString &lockId, QString &holder);
bool LockGlobalRecord(const QString &record, const QString &lockId, const QString &user, QString *holder = nullptr);
// As UnlockEmployeeRecord.
bool UnlockGlobalRecord(const QString &record, const QString &lockId);
// The current user's rows except application locks ("App_%"), then those with an empty
// (or null) key.
bool ReleaseGlobalUserLocks();

// CentralGlobal: deletes the current user's "App_Kestrum" row.
void ReleaseApplicationLock();
