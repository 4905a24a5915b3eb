#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QString>
#include <functional>

class Database;

// Record locks: rows of table TLock (ALockID, ALockRecord, ALockUser, ALockCopy) in the
// employee database ("Employee"), in Vezoza-VU (set-up records) and, for the application
// lock, in CentralGlobal. A record is locked for a screen when a row has its key and either
// the screen's lock id or "-ALL-". Each row names the running copy of the program that took
// it (RunningCopyId), so that a user who runs two copies releases only what each copy holds,
// and the clean-up of a user's leftover rows clears only the rows of copies that have ended.
// Database errors are shown as numbered error boxes and the function answers false.
//
// A running copy marks itself alive in CentralGlobal (table TCopyAlive) every
// kCopyAliveSeconds. A lock whose copy has ended is taken over by the next taker: on this
// machine when the copy's process is gone, on any machine when its mark is older than
// kCopyStaleSeconds (a copy that crashed, was cut off from the server, or whose machine
// stopped) or says the copy ended - so such a lock blocks others for kCopyStaleSeconds at
// most. A copy elsewhere without a mark counts as running (an administrator clears it).

// This running copy: "<host>/<process id>/<boot id>/<process start>".
QString RunningCopyId();
// Whether the copy a row names has ended: on this machine, when no process runs under its
// number or another process does (started at another time, or since the machine restarted).
// A copy on another machine cannot be seen from here and counts as running; a text that
// names no copy counts as ended.
bool RunningCopyGone(const QString &copyId);

// A lock taken as LockEmployeeRecord takes it, on the given connection (a library's own
// connection to the employee database): the row stored has `lockId`; the rows that conflict
// are those of `testId` and "-ALL-", or any row of the record when `testId` is empty.
bool LockRecordIn(Database &db, const QString &record, const QString &lockId, const QString &testId, const QString &user,
                  QString *holder = nullptr);
// Removes this copy's row of `user` for the record and lock id on that connection.
bool UnlockRecordIn(Database &db, const QString &record, const QString &lockId, const QString &user);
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
// Many locks of one lock id, each taken as LockEmployeeRecord takes it (its gate row, the
// test, the take-over of ended copies' rows, the insert), in the caller's open transaction on
// the employee database, with the statements prepared once and the test read in one query.
// Answers the records taken; `holders` gets the user of each record another row holds. On a
// database error nothing is taken (the caller's transaction is spoilt): the error goes to
// `failure` when given, for the caller's own box, else box 641 shows it.
QSet<QString> LockEmployeeRecords(const QStringList &records, const QString &lockId, const QString &user,
                                  QHash<QString, QString> *holders = nullptr, QString *failure = nullptr);
// UnlockEmployeeRecord for each record, with one prepared statement.
bool UnlockEmployeeRecords(const QStringList &records, const QString &lockId);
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

// How often a running copy marks itself alive, and how old a mark may be before its copy
// counts as ended.
inline constexpr int kCopyAliveSeconds = 60;
inline constexpr int kCopyStaleSeconds = 180;
// How long the mark of an ended copy is kept (30 days).
inline constexpr qint64 kCopyMarkKeptSeconds = qint64(30) * 24 * 3600;

// The clock of the marks, in seconds since the epoch (for tests; an empty function restores
// the system clock).
void SetCopyClock(std::function<qint64()> clock);
// Writes this copy's mark now (user: CurrentUserName). Errors are ignored: the next mark
// tries again.
void MarkRunningCopyAlive();
// Marks this copy alive now and every kCopyAliveSeconds while the program runs; removes the
// marks older than kCopyMarkKeptSeconds.
void StartRunningCopyMarks();
// Marks this copy ended (the program ends): its mark is kept with the time 0.
void EndRunningCopyMarks();
// The users (upper case) with a copy whose mark is fresh, and those with any mark at all,
// as the marks in the CentralGlobal database `central` say. Raise DbError.
QSet<QString> RunningUsers(Database &central);
QSet<QString> MarkedUsers(Database &central);
// For an administrator: removes every lock row of the user in the three lock tables (also
// those of rows without a copy, which nothing else clears). Returns how many. Raises DbError.
int ClearUserLocks(const QString &user);
