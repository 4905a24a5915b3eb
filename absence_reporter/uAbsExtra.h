#pragma once

#include "uAbsCalc.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

class Database;

// The additions to a run: employees without absences, pay costs from pay history, report
// field values at a point in time (from the career history) and the certified sick-leave
// table.
namespace absrep {

struct RunSelection;

// ---- Employees without absences -----------------------------------------------------

// Adds a row to `employees` for every employee of the database that the employee-mode
// statement selects (employed in the period, with the run's filters), unless the staff
// number is listed already: key columns, zero sums, WTE (0 taken as 1), hours per day and
// the working time of the period.
void AddEmployeesWithoutAbsences(Database &db, const RunSelection &selection, QList<EmployeeTotal> &employees);

// ---- Pay costs ----------------------------------------------------------------------

// The hourly rate of the latest pay record starting on or before the date; 0 when none.
double HourlyRateAt(Database &db, const QString &staffNo, const QDate &date);
// The rate with the cost increase ("Increase Cost by", a percentage as typed); the rate
// itself when the text is not a number.
double PayPerHour(double rate, const QString &costIncrease);
// Costs rows [first, end) from the database's pay history: Pay per Hr and Costing (hours
// x rate, or days x hours per day x rate for a row of type "Days").
void AddPayCosts(Database &db, QList<AbsenceRow> &rows, qsizetype first, const QString &costIncrease);

// ---- Point in time ------------------------------------------------------------------

struct PointInTimeRow
{
    QString staffNo, forenames, surname;
    QString field1, field1At, field2, field2At;
    QDate joined;
    QDate left; // invalid: "N/A"
    double wte = 0;
};

// The value each employee's field had at the date: the old value (or, when empty, the
// new value) of the first change of that career event on or after the date, by staff
// number; employees without such a change are not listed.
QHash<QString, QString> CareerValuesAt(Database &db, const QString &event, const QDate &date);
// The value at the date of one employee: the listed one, else the current one.
QString ValueAtDate(const QString &value, const QString &staffNo, const QHash<QString, QString> &changes);

// Every employee of the database with current and point-in-time values.
QList<PointInTimeRow> ReadPointInTime(Database &db, const QString &field1Column, const QString &field2Column,
                                      const QDate &date, const QString &event1, const QString &event2);
// Replaces the field values of the absence rows by the values at the date of the first
// listed employee with the same staff number.
void ApplyPointInTime(QList<AbsenceRow> &rows, const QList<PointInTimeRow> &employees);

struct PointInTimeTotal
{
    QString value1, value2;
    double total = 0; // sum of whole-time equivalents
};
// Sums of the WTE of the employees employed in the period per point-in-time value of
// field 1 (pairs: of fields 1 and 2), sorted by value.
QList<PointInTimeTotal> FillPointInTimeValueTotals(const QList<PointInTimeRow> &employees, const QDate &start,
                                                   const QDate &end);
QList<PointInTimeTotal> FillPointInTimePairTotals(const QList<PointInTimeRow> &employees, const QDate &start,
                                                  const QDate &end);

// ---- Certified sick leave -----------------------------------------------------------

// The figures of one column of the certified table: overall, certified long + short, long
// term, short term and uncertified days (overall shown twice in the table).
struct CertifiedFigures
{
    double overall = 0, certified = 0, longTerm = 0, shortTerm = 0, uncertified = 0;
};
struct CertifiedTable
{
    CertifiedFigures total;
    QStringList values; // one column per value of report field 1, in sorted order
    QList<CertifiedFigures> columns;
};
// Categories holding "uncertified" count as uncertified, other categories holding
// "certified" as certified (long term when the row has more than 28 days); others nothing.
CertifiedTable FillCertifiedReport(const QList<AbsenceRow> &rows);
// The row labels of the table, rows 1 to 11 (even rows empty).
QStringList CertifiedRowLabels();

} // namespace absrep
