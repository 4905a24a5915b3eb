#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class Database;
class Query;
class TLogFile;

// The global insert of the employee record screens: one new record entered on the screen is
// stored for every chosen employee, each under its own lock and in its own apply-and-log
// transaction, so that one refused or failing employee never stops the others.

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
    // A message for the user (a skipped or failed employee).
    std::function<void(const QString &text)> report;
};

struct GlobalInsertResult
{
    QStringList stored;  // in list order
    QStringList skipped; // held by another user or screen
    QStringList failed;  // refused by the database
};

// Stores the row being added on `dataSet` (insert state, or posted and waiting in its cache)
// for `staffNos`: the first employee takes the row itself, every further one an appended row
// with the same values except StaffNo (compared without case) and IKey (the value the
// dataset's new-record handler gives). Every employee, the first included, is lock-tested and
// locked with the screen's lock id first and unlocked after (only the lock taken here).
// The copies are of the values as entered, also when the first employee is skipped.
GlobalInsertResult StoreGlobalInsert(Query &dataSet, const QStringList &staffNos, const GlobalInsertEnv &env);

// The post name of a staff number in Master of `db` (the number as typed, bound); empty when
// there is none.
QString StaffPostName(Database &db, const QString &staffNo);

// The staff number a batch-entry save stores: the current employee's own spelling when the
// typed number is that employee's in another case, else the typed number as the list holds
// it (found exactly); empty when the list does not have it.
QString BatchEntryStaffNo(const QString &typed, const QString &currentStaffNo, const std::function<bool(const QString &)> &listed);
