#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Database;
class TLogFile;
class Query;

// Pay scales (PayScale of Vezoza-VU): a grade with 30 points, each an amount and the months
// an employee stays on it, and the percentage increase of the scale wizard.
namespace payscale {

constexpr int kPoints = 30;
// The wizard raises points 1 to 24 only; 25 to 30 keep their amounts.
constexpr int kRaisedPoints = 24;

// One row of the page's point grid.
struct GridRow
{
    QString caption; // "Point 1".."Point 30"
    double amount = 0;
    int months = 0;
};

// The 30 grid rows of the current pay-scale row (Month<n> truncated to whole months).
QList<GridRow> ReadGrid(const Query &scales);
// Writes the grid rows into Point<n> and Month<n> of the row being edited or inserted.
void WriteGrid(Query &scales, const QList<GridRow> &rows);

// Halves go to the even neighbour: 2.5 -> 2, 3.5 -> 4, 100.5 -> 100, 301.5 -> 302.
double RoundHalfEven(double value);
// a + a x p / 100, rounded to a whole number when asked.
double RaisedAmount(double amount, double percent, bool rounding);

// The wizard's percentage box: 0 when valid (value set), else the message number (575 empty,
// 577 not a number).
int CheckPercentage(const QString &text, double &value);

// The record lock of a grade: the pay scales page's id and its key text (the grade, cut to
// 20 characters as the page's lock text is).
inline constexpr const char *ScaleLockId = "frmCmpScl";
QString ScaleLockRecord(const QString &grade);

// Raises Point1..Point24 of one grade (exact match) under the grade's record lock, in one
// transaction through the change log, the update checked against the amounts read. False
// when the grade is not there. Raises DbError when the grade is locked by someone else, when
// another user changed it meanwhile (BulkJobChangedError) or the write fails; nothing is
// written then.
bool RaiseGrade(Database &setup, TLogFile &log, const QString &grade, double percent, bool rounding);

// Every grade in table order ("select Grade from PayScale").
QStringList AllGrades(Database &setup);
// The grade of `grades` (any case) as stored; empty when none matches.
QString LocateGrade(const QStringList &grades, const QString &grade);

enum class Scope { Current, All, Listed };
// Reports each grade before it is raised: name, position (1-based), count.
using Progress = std::function<void(const QString &grade, int position, int count)>;
// Reports a grade that could not be raised (message 578/579 text).
using Failure = std::function<void(const QString &text)>;
// The wizard's run: the current grade, every grade in table order, or the listed grades in
// list order (those not in the table are passed over). Returns the grades raised.
QStringList RaiseScales(Database &setup, TLogFile &log, Scope scope, const QString &current, const QStringList &listed, double percent,
                        bool rounding, const Progress &progress = {}, const Failure &failure = {});

} // namespace payscale
