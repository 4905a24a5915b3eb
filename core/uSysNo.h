#pragma once

#include <QString>

// System numbers: the one-row counter table SYSNO of Vezoza-VU, one integer column per
// counter ("iUnique" for the keys of new rows, "StaffNo" for generated staff numbers),
// each holding the last number handed out.

// The next number of a SYSNO column: one atomic increment in a write transaction of its
// own, so that users and processes drawing at the same moment never get the same number.
// A busy counter is tried again (up to 51 attempts, 100 ms apart, about five seconds in
// all); when every attempt failed, or the column is not a column of SYSNO, or SYSNO holds no
// row, DbError is raised.
int NextSystemNumber(const QString &column);

// A block of `count` consecutive numbers of a SYSNO column, reserved in one atomic step
// (retried like NextSystemNumber); returns the first. A count below 1 reserves nothing and
// returns 0.
int NextSystemNumbers(const QString &column, int count);

// A new staff number when Global.ini [StaffNo] GenerateStaffNo is on, else the empty text:
// Prefix + the next number of the column padded with "0" to StaffNoPadding digits (never
// cut) + lsSuffix, skipping numbers that t_HRLnk already holds (ignoring case).
QString GenerateStaffNumber(const QString &column);

// How NextSystemNumber retries (tests shorten it). The attempts stop when either limit is
// reached: each attempt waits for another writer no longer than lockWaitMs nor than what is
// left of totalWaitMs, so a held counter fails after about totalWaitMs whatever the number
// of attempts.
struct SystemNumberRetry
{
    int attempts = 51;
    int waitMs = 100;       // pause after a failed attempt
    int lockWaitMs = 1000;  // the longest one attempt waits for another writer
    int totalWaitMs = 5000; // the longest the whole call waits
};
SystemNumberRetry SystemNumberRetryPolicy();
void SetSystemNumberRetryPolicy(const SystemNumberRetry &policy);
