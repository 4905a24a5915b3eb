#pragma once

#include <QString>

// Record locks: rows of table TLock (ALockID, ALockRecord, ALockUser, ALockCopy) in the
// employee database ("Employee"), in Vezoza-VU (set-up records) and, for the application
// lock, in CentralGlobal. A record is locked for a screen when a row has its key and either
// the screen's lock id or "-ALL-". Each row names the running copy of the program that took
// it (RunningCopyId), so that a user who runs two copies releases only what each copy holds,
// and the clean-up of a user's leftover rows clears only the rows of copies that have ended.
// Database errors are shown as numbered error boxes and the function answers false.

// This running copy: "<host>/<process id>/<boot id>/<process start>".
QString RunningCopyId();
// Whether the copy a row names has ended: on this machine, when no process runs under its
// number or another process does (started at another time, or since the machine restarted).
// A copy on another machine cannot be seen from here and counts as running; a text that
// names no copy counts as ended.
bool RunningCopyGone(const QString &copyId);

// Employee database.
bool IsEmployeeRecordLocked(const QString &record, const QString &lockId, QString &holder);
// Takes a lock in one atomic step: the test for a conflicting row (for "-ALL-" any row of the
// record, for a screen's id its own and "-ALL-") and the insert run in one transaction behind
// the record's gate row, so two copies racing for one record never both get it. False when
// another row holds the record (holder, when given, gets its user; no box) or on a database
// error (box 641, holder empty).
bool LockEmployeeRecord(const QString &record, const QString &lockId, const QString &user, QString *holder = nullptr);
// Removes this copy's row of the record and lock id; another user's or copy's row stays.
bool UnlockEmployeeRecord(const QString &record, const QString &lockId);
// The current user's rows that no running copy holds: this copy's, those of ended copies
// and those without a copy; skipped (false) when no employee database is open ("<<NONE>>").
bool ReleaseUserLocks();

// Vezoza-VU.
bool IsGlobalRecordLocked(const QString &record, const QString &lockId, QString &holder);
bool LockGlobalRecord(const QString &record, const QString &lockId, const QString &user, QString *holder = nullptr);
// As UnlockEmployeeRecord.
bool UnlockGlobalRecord(const QString &record, const QString &lockId);
// As ReleaseUserLocks, except application locks ("App_%"); rows with an empty (or null) key
// are cleared too.
bool ReleaseGlobalUserLocks();

// CentralGlobal: deletes this copy's "App_Kestrum" row (the one of its log-in, CurrentLogin).
void ReleaseApplicationLock();
