#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class Database;
class Query;
class TLogFile;

// The pay increment manager: employees on a pay scale whose next increment falls in a range,
// and the increment itself (a new pay record at the next point, the master's pay when the
// increment is due, the next increment date), each employee in one logged transaction under
// the pay page's record lock, and only when the employee is still as listed.
namespace increments {

struct DueRow
{
    QString staffNo;
    QString forenames;
    QString surname;
    QString grade;
    QString current;   // the point number after "Point " (at most two characters)
    int next = 0;      // current + 1 (a current that is no number counts as 0)
    QDate due;         // DIncrementDate
    QDate nextDue;     // due + Month<current> months; null when the grade is not in Payscale
    bool process = true;
};

// Whether the employee list shows a staff number (exact match); empty: every employee.
using InList = std::function<bool(const QString &staffNo)>;

// "Point 5" gives "5", "Point 12" gives "12".
QString CurrentPointText(const QString &pointOnScale);
int NextPoint(const QString &current);

// The employees with a grade and a point whose DIncrementDate lies from `from` to `to`
// (both inclusive), in order of staff number, that the employee list shows.
QList<DueRow> ListIncrementsDue(Database &employee, Database &setup, const QDate &from, const QDate &to,
                                const InList &inList = {});

enum class Outcome {
    Applied,
    NoPayRecord, // nothing to build on: left alone
    Locked,      // another user holds the pay page: left alone, `message` says who
    Skipped,     // grade missing or next point beyond 30: left alone, `message` says why
    // The employee's point or increment date is no longer what the list showed (another user
    // applied the increment meanwhile, or the employee is gone): left alone, no message.
    ChangedMeanwhile,
};
struct Result
{
    Outcome outcome = Outcome::Applied;
    QString message;
};

// Applies one increment as of `today`, only while the employee's point and increment date are
// still those of `row` (checked in the transaction that writes, under the lock). The record lock "frmEmpPay" of the employee is
// released on every path, also when the database raises (DbError then reaches the caller,
// and nothing of this employee is stored).
Result ApplyIncrement(Database &employee, Database &setup, TLogFile &log, const DueRow &row, const QString &user,
                      const QDate &today);

// Monthly pay, hourly rate, time and a half and double time of the pay record being edited
// or inserted, from its pay basis ("Salary", "Hourly", "Shift", "Daily"); an empty basis sets
// the four to 0, any other basis leaves them as they are. Nothing happens in browse state.
void CalcPayFigures(Query &pay);

} // namespace increments
