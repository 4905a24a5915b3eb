#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <array>

class Database;
class Query;
class TLogFile;

// Leave year, working days, contractual hours, days lost and the leave balance, shared by
// the holiday and absence screens of every subsystem.
//
// The calculations are plain functions over plain data (CountWorkingDays, CountExceptionDays,
// HoursInPeriod, LeaveRemainingOf); the functions named after the database tables read
// their rows in one statement each and feed them. A null QDate is the empty date. Day
// numbers run 1 = Sunday to 7 = Saturday; Saturday and Sunday are the weekend.
// "DatabaseName" arguments are aliases registered in uConnections ("Employee", ...).
// Database errors are DbError and reach the caller unless said otherwise.

// --- Leave year and scheme -----------------------------------------------------------

// CurrentLeaveYear / LeaveYearStartMonth / LeaveYearStartDay of Params; empty without a
// Params row; DbError when the row holds an impossible date.
QDate LeaveYearStartDate();
// Params.LeaveYearEndDate; empty without a row.
QDate LeaveYearEndDate();
// The same on a given system database (the calculation library's own connection).
QDate LeaveYearStartDate(Database &vezoza);
QDate LeaveYearEndDate(Database &vezoza);
// Params.Units; empty without a row.
QString GetParamsUnits();

// The scheme of new employees: ISchemeID of the first tCmpHSch row marked LDefaultScheme;
// 0 when none. A database error is shown in a plain message box and gives 0.
int DefaultSchemeId();
// AType of the holiday scheme ("Days" or "Hours"); empty when the scheme does not exist.
QString SchemeType(int schemeId);
// LVariableScheme of the holiday scheme; false when it does not exist.
bool IsVariableScheme(int schemeId);
// lIncludeWeekends / LIncludeExceptions of the employee's holiday scheme (Master.iSchemeId
// in the given employee database); false when the employee or the scheme does not exist.
bool SchemeIncludesWeekends(const QString &staffNo, const QString &databaseName);
bool SchemeIncludesExceptions(const QString &staffNo, const QString &databaseName);

// --- The current employee --------------------------------------------------------------

// The master query of the employee data module (qryEmpDts), whose current row is "the
// current employee" of the holiday exceptions' location rule and of RecalcLeaveRemaining.
// The employee data module registers it; nullptr when none is registered.
void SetCurrentEmployeeMaster(Query *master);
Query *CurrentEmployeeMaster();

// --- Working days and hours ----------------------------------------------------------

// Days from start to end inclusive, the weekend left out unless includeWeekends. An empty
// start gives 0; an empty end means today; an end before the start gives 0.
int CountWorkingDays(bool includeWeekends, const QDate &startDate, const QDate &endDate);

// A company holiday exception: the day off and the location it applies to (empty: all).
struct HolidayException
{
    QDate day;
    QString location;
};

// Global.ini [Cmphexp]: Uselocation (default false) and masterfield (default "alocation").
struct HolidayExceptionRule
{
    bool useLocation = false;
    QString masterField = QStringLiteral("alocation");
};
HolidayExceptionRule ReadHolidayExceptionRule();

// tCmpHExp rows with DDateFrom from startDate to endDate (whole days), in date order.
QList<HolidayException> ReadHolidayExceptions(const QDate &startDate, const QDate &endDate);

// Whether an exception applies to an employee at employeeLocation: always when the rule
// ignores locations or the exception's trimmed location is empty, else when the locations
// match ignoring case.
bool ExceptionApplies(const HolidayException &exception, const HolidayExceptionRule &rule,
                      const QString &employeeLocation);
// The exceptions that apply, counting those on a Saturday or Sunday only when countWeekends.
int CountExceptionDays(const QList<HolidayException> &exceptions, const HolidayExceptionRule &rule,
                       const QString &employeeLocation, bool countWeekends);

// The company holiday exceptions from startDate to endDate that apply to an employee at
// employeeLocation.
double CountHolidayExceptions(bool countWeekends, const QDate &startDate, const QDate &endDate,
                              const QString &employeeLocation);
// The same for the current employee (location from the master field named by the rule; an
// empty location when no master query is registered).
double CountHolidayExceptions(bool countWeekends, const QDate &startDate, const QDate &endDate);

// CountWorkingDays minus, unless skipExceptions, the holiday exceptions of the same days
// (weekend exceptions subtracted exactly when weekend days were counted). An empty end
// means today for the exceptions as well. The location is the current employee's unless
// given.
double WorkingDaysBetween(bool includeWeekends, bool skipExceptions, const QDate &startDate,
                          const QDate &endDate);
double WorkingDaysBetween(bool includeWeekends, bool skipExceptions, const QDate &startDate,
                          const QDate &endDate, const QString &employeeLocation);

// Hours of a pay record by weekday: index 1 = Sunday (NSun) .. 7 = Saturday (NSat); index 0
// is unused.
using WeekHours = std::array<double, 8>;
// The sum of the day hours of every day from startDate to endDate inclusive.
double HoursInPeriod(const WeekHours &hours, const QDate &startDate, const QDate &endDate);

// Contractual hours of the period by weekday from the employee's pay record in force at the
// end date (the latest PayHist row with FromDate on or before it), minus the hours of the
// holiday exceptions of the period that apply to the current employee unless skipExceptions.
// 0 for an empty start or end, or without a pay record.
double ContractualHoursBetween(const QString &staffNo, const QString &databaseName, bool skipExceptions,
                               const QDate &startDate, const QDate &endDate);
// ContractualHours of the employee's latest PayHist row with FromDate on or before the date,
// in the current employee database; 0 without one.
float ContractualHoursAt(const QString &staffNo, const QDate &date);

// --- Days lost ---------------------------------------------------------------------------
// Sums of Absence.DaysLost of the employee's absences that start on or after `from` and end
// before the day after `to`; 0 without rows. LActive, IsAnnualLeave and LService are
// compared without regard to case.

// Active absences; annual leave only when includeAnnualLeave.
double NonAnnualDaysLost(const QString &staffNo, const QString &databaseName, bool includeAnnualLeave,
                         const QDate &from, const QDate &to);
// Active annual leave.
double AnnualLeaveDaysLost(const QString &staffNo, const QString &databaseName, const QDate &from, const QDate &to);
// Active absences that count against service.
double ServiceDaysLost(const QString &staffNo, const QString &databaseName, const QDate &from, const QDate &to);

// --- Leave balance -------------------------------------------------------------------------

// Allowance + extra days - taken + carried forward.
double LeaveRemainingOf(double allowance, double extraDays, double taken, double carriedForward);

// The employee's extra leave days (EXTRADAYS.NEXTRA) dated inside the leave year, in the
// given employee database; 0 without rows.
double ExtraDaysInLeaveYear(Database &employeeDb, const QString &staffNo, const QDate &leaveYearStart,
                            const QDate &leaveYearEnd);

// Sets nExtraDays (EXTRADAYS of the current leave year) and LeaveRemaining (the balance) on
// the master row being added or edited; writes nothing.
void SetLeaveBalance(Query &master, Database &employeeDb);
// Recomputes the current row of a master query as SetLeaveBalance does; posts it and applies
// it through the change log in one transaction of employeeDb.
void RecalcLeaveRemaining(Query &master, Database &employeeDb, TLogFile &log);
// The same on the registered master query, the current employee database and the change
// log of the employee-common data module; DbError when one of them is missing.
void RecalcLeaveRemaining();
