#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class Database;
class Query;
class TLogFile;

// The global insert of the employee record screens: one new record entered on the screen is
// stored for every chosen employee, each under its own lock. The work is done in sets: the
// locks are tested and taken for all employees at once, every row is written through the
// dataset's change-log handler (its prepared insert and its audit line) in one transaction,
// each employee behind a savepoint so that one refused row never stops the others, and the
// locks are given back at once.

struct GlobalInsertEnv
{
    TLogFile *log = nullptr;
    Database *employeeDb = nullptr; // carries each employee's transaction
    QString lockId;                 // the screen's lock id, taken for each employee
    QString lockTestId;             // the id the lock test looks for
    QString user;                   // the lock holder's name
    // Before the copies (count = number of further employees), and for each copy.
    std::function<void(int count)> progressStart;
    std::function<void(int index, const QString &staffNo)> progressStep;
    // Asked before each employee and before the commit: true cancels the run, nothing written.
    std::function<bool()> cancelled;
    // The first of `count` consecutive keys for the copies' IKey, when the dataset's new-record
    // handler gave the entered row one; empty: the site's system numbers (iUnique), where the
    // data modules' handlers take them.
    std::function<int(int count)> newKeys;
    // A message for the user (a skipped or failed employee).
    std::function<void(const QString &text)> report;
};

struct GlobalInsertResult
{
    QStringList stored;  // in list order
    QStringList skipped; // held by another user or screen
    QStringList failed;  // refused by the database
    bool cancelled = false; // nothing was written
};

// Stores the row being added on `dataSet` (insert state, or posted and waiting in its cache)
// for `staffNos`: the first employee takes the row itself, every further one a row with the
// same values except StaffNo (compared without case) and IKey (a new key, see newKeys). Every
// employee, the first included, is lock-tested and locked with the screen's lock id first and
// unlocked after (only the locks taken here). The copies are of the values as entered, also
// when the first employee is skipped. The skipped and failed employees are reported after the
// commit, in list order. The dataset is left browsing, its entered row not cached (the rows
// are in the database). A failure of the whole transaction (its commit) raises DbError with
// nothing written.
GlobalInsertResult StoreGlobalInsert(Query &dataSet, const QStringList &staffNos, const GlobalInsertEnv &env);

// The post name of a staff number in Master of `db` (the number as typed, bound); empty when
// there is none.
QString StaffPostName(Database &db, const QString &staffNo);

// The staff number a batch-entry save stores: the current employee's own spelling when the
// typed number is that employee's in another case, else the typed number as the list holds
// it (found exactly); empty when the list does not have it.
QString BatchEntryStaffNo(const QString &typed, const QString &currentStaffNo, const std::function<bool(const QString &)> &listed);
