#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Database;
class TLogFile;

// The global pay update: a new pay record for every listed employee, by a percentage (with or
// without rounding), a fixed amount or the pay scales, written in one transaction.
namespace globpay {

enum Kind { PercentIncrease = 0, PercentRounded = 1, FixedIncrease = 2, PayScales = 3, NewRecord = 4 };

// The texts of the "Increase Type" list, in kind order.
QStringList KindTexts();
// Whether a kind shows the amount box.
bool ShowsAmount(int kind);
// The check of the dialog's OK: 0 when it may close, else the message number (197 no kind,
// 785 amount empty, 199 date empty).
int CheckInput(int kind, const QString &amountText, const QDateTime &date);
// The new NPay of kinds 0 to 2 from the old one.
double NewPay(int kind, double old, double amount);

// The pay of the listed employees as the user confirms an update on it: each one's newest
// record, how many records they have and their highest key.
struct PayRead;
// Read when the update is asked for, before anything waits for another user: a run given it
// leaves alone every employee whose pay another user's run or save changed since, however
// late this run then reads or locks.
std::shared_ptr<const PayRead> ReadPay(Database &employee, const QStringList &staffNos);

struct Options
{
    int kind = PercentIncrease;
    double amount = 0;
    QDateTime date;
    QString reason;
    // Progress by phase: the message number of the phase (560 reading, 561 updating, 562 the
    // pay scales), the step and the number of steps.
    std::function<void(int message, int step, int count)> progress;
    // Runs inside the transaction just before the commit (tests make the run fail there).
    std::function<void()> beforeCommit;
    // Runs once the employees' pay and master rows are read, before any lock is taken (tests
    // make two runs read before either writes).
    std::function<void()> listed;
    // Asked before each employee is planned and written, and before the commit: true ends
    // the run with nothing written and no lock left (Outcome::cancelled).
    std::function<bool()> cancelled;
    // The pay as the user confirmed the update (ReadPay over the same staff numbers); when
    // empty the run reads it first.
    std::shared_ptr<const PayRead> read;
};

struct Outcome
{
    int updated = 0;
    // The lines of those passed over: one per user whose locks kept employees from the run
    // (HeldByOtherText), one per employee without a grade or point row (518/519), and one line
    // (ChangedMeanwhileText) naming those whose pay another user changed after the run read it.
    QStringList skipped;
    // The listed employees another user's lock kept from the run, as listed.
    QStringList lockedByOthers;
    // The listed employees left out because they have no pay record to build on, and (the pay
    // scales) because their newest record names no grade or no point, as listed.
    QStringList withoutPayRecord;
    QStringList withoutGradeOrPoint;
    // Set when the run was rolled back: the employee and the error.
    QString error;
    // Set when the change e-mails that follow the commit could not be queued.
    QString mailError;
    // The user cancelled the run before its commit: nothing was written.
    bool cancelled = false;
};

// The line of Outcome::skipped that names the employees whose pay another user changed between
// the run's read and its locks (the first ten staff numbers and how many more).
QString ChangedMeanwhileText(const QStringList &staffNos);

// The line of Outcome::skipped for the employees one user's locks kept from the run: messages
// 516 and 517 around the staff numbers (the first five and how many more) and the holder, with
// how many employees when there are several.
QString HeldByOtherText(const QString &holder, const QStringList &staffNos);

// The error of a run whose locks the database refused as a whole (another user's update taking
// the same employees' locks at the same moment): nothing was written. The database's own text
// goes to the program's log.
QString LockRefusedText();

// What the screen says when a run has ended without an error: how many records it added, and
// who was left out and why (no pay record, no grade or point, locked by another user, no scale
// value, changed by another user meanwhile), or that a cancel left everything as it was.
QString ClosingText(const Outcome &outcome);

// Runs kinds 0 to 3 over the staff numbers. Employees without a pay record, and for kind 3
// those whose newest record lacks a grade or point, are passed over and listed in the outcome. Every lock the
// run takes on the pay page ("frmEmpPay") is released whatever happens; a failure rolls the
// whole run back (nothing is stored) and is named in `error`. The audit lines (each record
// added, each master row changed with its stored and new values) are committed with the rows
// (TLogFile::WriteLogged); a committed run is never reported as failed, also when the audit
// file cannot be written then (its lines wait in the journal). The change e-mails of the pay
// page's added record (qryEmpPay.Insert) follow the commit, one per employee updated.
// An employee whose pay records, when the run has taken its lock, are no longer those the run
// read (one added or removed, whatever its date, or the newest changed: another user's run or
// save came between) is left alone and named in `skipped`.
// The new record's numbers are stored rounded to their columns' decimals, as the pay page
// stores them; the audit lines name the current employee database as the screens' lines do.
Outcome Run(Database &employee, Database &setup, TLogFile &log, const QStringList &staffNos, const Options &options);

// Kind 4: the typed record (column -> value) added for every listed employee with a key of
// its own, in one transaction with the audit lines of its rows; the master rows are left
// alone. The change e-mails (qryEmpPay.Insert) follow the commit; a failure to queue them lands in
// `mailError`. Returns the number added. Raises DbError (nothing is stored then).
int CopyRecordToAll(Database &employee, TLogFile &log, const QStringList &staffNos, const QVariantMap &record, const QString &user,
                    QString *mailError = nullptr);

} // namespace globpay
