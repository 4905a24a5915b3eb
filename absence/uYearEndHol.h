#pragma once

#include "uDBBrowser.h"
#include "uHolSch.h"
#include "uLeave.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class Database;
class Query;
class TLogFile;

// The last steps of the holiday year end: the reminder of the next year end, the roll of the
// holiday exceptions that recur every year, the check of a moved exception date, and one
// absence per employee and public holiday.

// --- Reminder --------------------------------------------------------------------------------

// Hands the reminder "Holiday End of Year" for the date to the diary-reminder component
// "Jastrell.JastrellObject" (attached when one runs, created otherwise) for the current user.
// The component's errors reach the caller.
void AddYearEndReminder(const QDate &date);

// --- Rolling the exceptions ------------------------------------------------------------------

// The same day and month one year later; 29 February keeps its date when the next year has
// no such day.
QDate RolledExceptionDate(const QDate &date);

// Moves every row of the rolling exceptions (qryRollHExp, opened when closed) one year on and
// writes them through the change log in one transaction of `vezoza`: either all move or, on
// an error, none does (the error reaches the caller and the rows are as before). Returns the
// number of rows moved.
int RollHolidayExceptions(Query &rollingExceptions, Database &vezoza, TLogFile &log);

// --- The exception date dialog -----------------------------------------------------------------

// The range a moved exception date must lie in, from Params: the start of the current leave
// year; its end from LeaveYearEndDay / LeaveYearEndMonth in CurrentLeaveYear, or in the next
// year when that is before the start; and the current leave year.
struct ExceptionDateRange
{
    QDate start;
    QDate end;
    int year = 0;
};
ExceptionDateRange ReadExceptionDateRange(Database &vezoza);

// The exception's day and month in the year (28 February for 29 February in a year without it).
QDate ExceptionDateInYear(const QDate &exceptionDate, int year);

// What the dialog does with a picked date.
enum class ExceptionDateCheck {
    Accept,         // in range, on a working day
    OutsideRange,   // messages 773 and 774 with the range; the dialog stays open
    Saturday,       // asks 775 / 777: Yes moves it two days on
    Sunday,         // asks 776 / 777: Yes moves it one day on
};
ExceptionDateCheck CheckExceptionDate(const QDate &date, const ExceptionDateRange &range);
// The Monday after a Saturday or Sunday; other days unchanged.
QDate FollowingMonday(const QDate &date);
// The text of the out-of-range box: MessageHeading(773) + MessageText(773) + start + ")" + line
// break + MessageText(774) + end + ")".
QString ExceptionDateRangeText(const ExceptionDateRange &range);

// --- Public holidays ---------------------------------------------------------------------------

// Global.ini [Cmphexp]: the location rule, and the type, category and hours of the rows.
struct PublicHolidaySettings
{
    HolidayExceptionRule rule;
    QString type = QStringLiteral("Absence");
    QString category = QStringLiteral("Public Holiday");
    double hours = 8;
};
PublicHolidaySettings ReadPublicHolidaySettings();

// DaysLost of a public holiday: 1 for a scheme counted in days (any case of "DAYS"), else the
// hours.
double PublicHolidayDaysLost(const QString &schemeType, double hours);

// A public holiday: its day, description and location.
struct PublicHoliday
{
    QDate day;
    QString description;
    QString location;
};
// The rolling exceptions of tCmpHExp, by date.
QList<PublicHoliday> ReadRollingExceptions(Database &vezoza);

// The cost of a row: duration text and unit of the employee at the day.
using PublicHolidayCost = std::function<float(Database &employeeDb, const QString &staffNo, const QDate &day,
                                              const QString &duration, const QString &unit)>;

// Progress of the public-holiday rows: a database begins (with its number of employees), an
// employee is done.
struct PublicHolidayProgress
{
    std::function<void(const QString &database, int employees)> database;
    std::function<void()> employee;
};

// What the rows came to.
struct PublicHolidayResult
{
    int rows = 0;               // rows added
    int alreadyBooked = 0;      // employee and holiday skipped: an absence of the category starts that day
    int withoutScheme = 0;      // employees skipped: no holiday scheme
    int notEmployed = 0;        // employee and holiday skipped: left before the day or joins after it
};

// Adds one Absence row per employee of the database and holiday that applies to the employee
// (the location rule), for employees with a holiday scheme who are employed on the day (not
// left before it, not joining after it); an employee who already has an absence of the
// category starting that day is not booked again. The rows are written
// through the change log in one transaction of the database; keys come from the system
// number iUnique. DaysLost by PublicHolidayDaysLost of the scheme's unit; NCost by `cost`
// (CostOfDuration when empty).
PublicHolidayResult AddPublicHolidayAbsences(Database &employeeDb, const QList<PublicHoliday> &holidays,
                                             const PublicHolidaySettings &settings, Database &vezoza, TLogFile &log,
                                             const PublicHolidayCost &cost = {}, const PublicHolidayProgress &progress = {});
// The same over the databases of the list the caller chose, each opened on a connection of its
// own (OpenListedEmployeeDatabase unless `open` is given). An error ends the run and reaches
// the caller; databases already done keep their rows.
PublicHolidayResult AddPublicHolidayAbsences(const QList<DatabaseListEntry> &databases, const QList<PublicHoliday> &holidays,
                                             const PublicHolidaySettings &settings, Database &vezoza, TLogFile &log,
                                             const EmployeeDatabaseOpener &open = {}, const PublicHolidayCost &cost = {},
                                             const PublicHolidayProgress &progress = {});
