#pragma once

#include "uDBBrowser.h"
#include "uHolSch.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

class Database;
class TLogFile;

// The holiday year end: the choice of databases (eoy.ini), the archive of each employee's
// closing leave figures (EMPEOY), the move of the company leave year (Params) and the roll of
// every employee into the new leave year.
//
// Each database is worked in sets: its employees, schemes and extra days are read in a few
// queries, the figures are computed in memory and the archive and the roll are each written
// in one transaction. The roll records, in the same transaction, the leave year the database
// was rolled into (EmpEOYRoll), and the move of Params is recorded with the run (EOYRun), so a
// run broken off part-way is finished by running it again: Params is not moved twice and no
// database is rolled twice. A run can be cancelled until its first database is written: the
// figures of every chosen database are calculated before any of them is written, and a
// cancelled run puts Params back as it found it, so nothing is left written.

// --- Dates and figures ---------------------------------------------------------------------

// The old year end one year later; 29 February gives the last day of February.
QDate ProposedNextYearEnd(const QDate &oldEnd);
// The leave carried into the next year: 0 without carry-over or when nothing remains, else the
// remaining leave capped by the scheme.
double CarryForwardOf(bool carryOver, int cap, double remaining);
// "Holidays Allowance for dd/mm/yyyy until dd/mm/yyyy".
QString YearEndPeriodName(const QDate &start, const QDate &end);

// --- Database selection ----------------------------------------------------------------------

struct YearEndDatabase
{
    QString name;
    QString location;
    bool selected = true;
};

// GetGlobalSystemDirectory + "eoy.ini".
QString YearEndSelectionFileName();
// The databases of the list with a name, ticked when eoy.ini [Database] <name> reads true
// (a database without a key is ticked).
QList<YearEndDatabase> LoadDatabaseSelection(const QList<DatabaseListEntry> &list);
// Writes eoy.ini [Database] <name> = 1 or 0 for each database.
void SaveDatabaseSelection(const QList<YearEndDatabase> &databases);
// True unless a database of that name (ignoring case) is unticked; the last match decides.
bool IsDatabaseSelected(const QList<YearEndDatabase> &databases, const QString &name);

// --- Schemes ---------------------------------------------------------------------------------

struct YearEndScheme
{
    QString name;
    bool carryOver = false;
    int cap = 0;
    bool variable = false;
};
using YearEndSchemes = QHash<int, YearEndScheme>;
// Every holiday scheme, in one query.
YearEndSchemes ReadYearEndSchemes(Database &vezoza);

// --- Review and archive ----------------------------------------------------------------------

struct YearEndPeriod
{
    QDate start;
    QDate end;
    QString name() const { return YearEndPeriodName(start, end); }
};
// The leave year being closed, from Params.
YearEndPeriod ClosingLeavePeriod(Database &vezoza);

// One line of the review: an employee's closing figures and the carry the roll would give.
struct YearEndReviewRow
{
    QString staffNo;
    QString forenames;
    QString surname;
    QString scheme;     // empty when the scheme is missing
    QString division;
    QString department;
    QVariant schemeId;
    double extraDays = 0;
    double carriedForward = 0;
    double allowance = 0;
    double taken = 0;
    double remaining = 0;
    QString carryPreview; // empty when the scheme is missing
};

// The employees of one database by staff number, leavers before the period's end left out
// when excludeLeavers.
QList<YearEndReviewRow> BuildYearEndReview(Database &employeeDb, const YearEndSchemes &schemes, const YearEndPeriod &period,
                                           bool excludeLeavers);
// Writes one EMPEOY row per review row, rewriting the row of the same period name (ignoring
// case) when the employee has one, in one transaction through the change log. New rows take
// their keys from one block of iUnique. Creates EMPEOY when the database has none.
void WriteYearEndArchive(Database &employeeDb, const QList<YearEndReviewRow> &rows, const YearEndPeriod &period, TLogFile &log);

// --- The run -----------------------------------------------------------------------------------

// A year end whose Params move is recorded: the leave year closed and the one moved to.
struct YearEndRun
{
    QDate oldEnd;
    QDate newEnd;
};
// The run that moved Params but has not rolled every chosen database yet; none otherwise.
std::optional<YearEndRun> UnfinishedYearEnd(Database &vezoza);

// Moves Params to the leave year that ends on newEnd (it starts the day after the current end)
// and records the run, in one transaction that also carries the change-log line of the Params
// row. Raises DbError (also when another user moved the leave year since it was read) or
// std::runtime_error (an end not after the current one) and then changes nothing.
YearEndRun SetNextLeaveYear(Database &vezoza, const QDate &newEnd, TLogFile &log);

// The points between the steps of a run, where a test may break it off.
enum class YearEndStep { ParamsMoved, DatabaseRolled, Finished };
using YearEndFaultHook = std::function<void(YearEndStep step, const QString &database)>;

// The allowance of an employee for the new leave year; the library's object is made once per
// database. Raises when the library fails for the employee (the caller keeps the stored
// figure and reports the failure).
class YearEndAllowances
{
public:
    virtual ~YearEndAllowances() = default;
    virtual void open(Database &employeeDb) = 0;
    virtual double allowance(const QVariantMap &employee, int schemeId, const QDate &start, const QDate &end) = 0;
    virtual void close() = 0;
};
// Through "Vasselin.koAbsence".
std::unique_ptr<YearEndAllowances> LibraryAllowances();

struct YearEndRollResult
{
    bool alreadyRolled = false; // the database was rolled into this leave year before
    int rolled = 0;
    QStringList errors;         // the Error.Log lines: employees without a scheme or whose allowance failed
};
// The Error.Log line of an employee whose allowance the library could not calculate: the
// stored figure is kept.
QString YearEndAllowanceFailure(const QString &staffNo, const QString &postName, double kept, const QString &reason);

// Asked before each employee and before the writes of a run: true ends the run unwritten.
using YearEndCancel = std::function<bool()>;
// Told before each employee of a database is calculated.
using YearEndEmployeeProgress = std::function<void(const QString &staffNo, int done, int count)>;

// Raised by a year end cancelled before its writes (nothing was left written).
class YearEndCancelled : public std::runtime_error
{
public:
    YearEndCancelled();
};

// The figures of one database's roll, calculated but not yet written.
struct YearEndRollPlan
{
    QDate start;
    QDate end;
    bool alreadyRolled = false;
    QList<QVariantList> old;    // StaffNo and the leave columns as read
    QList<QVariantList> values; // the leave columns to write
    QStringList errors;
};
// Calculates the roll of one database (RollHolidayYear's figures) without writing, asking
// `cancelled` before each employee.
YearEndRollPlan PlanHolidayYearRoll(Database &employeeDb, const YearEndSchemes &schemes, const QDate &start, const QDate &end,
                                    YearEndAllowances &allowances, const YearEndCancel &cancelled = {},
                                    const YearEndEmployeeProgress &progress = {});
// Writes a calculated roll in one transaction through the change log, with the record of the
// roll; a database rolled into that year meanwhile is left as it is.
YearEndRollResult WriteHolidayYearRoll(Database &employeeDb, const YearEndRollPlan &plan, TLogFile &log);

// Rolls every employee of one database into the leave year start..end: LeaveCF := the carry,
// LeaveAllowance := the library's (kept for a manual allowance on a variable scheme, and when
// the library fails for the employee, with an Error.Log line; 0 without a scheme), LeaveTaken := 0, nExtraDays := the extra days dated in the new year,
// LeaveRemaining := allowance + carry + extra days. One transaction through the change log,
// with the record of the roll; a database already rolled into that year is left as it is.
YearEndRollResult RollHolidayYear(Database &employeeDb, const YearEndSchemes &schemes, const QDate &start, const QDate &end,
                                  TLogFile &log, YearEndAllowances &allowances);

struct YearEndProgress
{
    std::function<void(const QString &database, int index, int count)> database;
    YearEndEmployeeProgress employee;
    // Asked before the Params move, before each employee and before the first database is
    // written; true ends the run with YearEndCancelled and nothing left written.
    YearEndCancel cancelled;
};

// The roll of a run: moves Params unless an unfinished run already did (then that run's year is
// finished), calculates each chosen database not rolled yet and then writes them, (each the current employee database
// while it is rolled, so the library calculates on that database; the one current before is
// current again afterwards), and marks the run finished. A failing
// Params move raises and rolls nothing; a failing database raises after the databases before
// it were rolled (a new run finishes the rest). Returns the Error.Log lines.
QStringList RunYearEndRoll(Database &vezoza, const QList<YearEndDatabase> &databases, const QDate &newEnd, TLogFile &log,
                           const EmployeeDatabaseOpener &open = {}, YearEndAllowances *allowances = nullptr,
                           const YearEndProgress &progress = {}, const YearEndFaultHook &fault = {});

// GetLocalDataDirectory + "Error.Log".
QString YearEndErrorLogName();
// Writes the lines (an empty file without lines), creating the folder when missing.
void WriteYearEndErrorLog(const QStringList &lines);
