#pragma once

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
