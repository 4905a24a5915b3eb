#pragma once

#include <QDate>
#include <QString>
#include <optional>

class Database;
class Query;
class TLogFile;

// Restating an employee's absences in the units of a new holiday scheme.

// Hours per day: the weekly contractual hours over 7 when the scheme counts weekends, else
// over 5; 8 without contractual hours.
double DefaultConversionRate(double weeklyHours, bool schemeIncludesWeekends);
// The typed rate; none when it is no number or not above 0.
std::optional<double> ParseConversionRate(const QString &text);

// Converts every row of the employee's absences (AType, DaysLost): to hours multiplies by the
// rate, to days divides by it. All rows are applied in one transaction through the change
// log: on an error none is converted (the error reaches the caller), so converting again
// never converts a row twice. A rate not above 0 raises std::invalid_argument and changes
// nothing. Returns the number of rows converted.
int ConvertAbsenceUnits(Query &absences, Database &employeeDb, TLogFile &log, bool toHours, double rate);

// Sets up `absences` on the employee's Absence rows, latest start first, cached and written
// through the change log `log`, and opens it.
void OpenEmployeeAbsences(Query &absences, const QString &staffNo, TLogFile &log);

// What the absence units wizard settled for one employee, to be written with the save of the
// employee's row.
struct AbsenceUnitsChange
{
    QString staffNo;
    bool toHours = true;
    double rate = 0;
    QDate leaveYearStart, leaveYearEnd;
};

// Converts the employee's absences (ConvertAbsenceUnits on `absences`, opened here on the
// database of `master`) and sets master's LeaveTaken (editing the row) to the annual leave
// taken in the leave year as then stored. While a ChangeLogUnit of that database is open (a
// save), the absences are written in its transaction and their lines wait for its commit, so
// `absences` must live until the save ends; otherwise they are committed at once.
int ConvertEmployeeAbsences(Query &absences, TLogFile &log, const AbsenceUnitsChange &change, Query &master);
