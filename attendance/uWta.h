#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Database;
class Query;

// The working-time report: each employee's weekly hours over thirteen weeks with their
// average, and the days on which an employee worked too long without a break, from the time
// sheets of a period. Only employees of the given list are reported.
namespace attendance {

inline const QString kWta45Text = QStringLiteral("Worked 4.5 hours without an 15 minute break");
inline const QString kWta6Text = QStringLiteral("Worked 6 hours without an 30 minute break");

// The exception of one day from its start, lunch start, lunch end and end (hours since
// midnight; empty when not entered); empty text when the day is in order.
QString DayBreakException(std::optional<double> start, std::optional<double> lunchStart,
                          std::optional<double> lunchEnd, std::optional<double> end);

// An employee as the report lists them.
struct WtaEmployee
{
    QString staffNo, forenames, surname, department, division;
};
// The employees of the rows the list dataset holds (columns Staffno, forenames, Surname,
// Department, Division).
QList<WtaEmployee> WtaEmployees(Query &list);

struct WtaWeekRow
{
    WtaEmployee employee;
    QDate weekEnd;
    double average = 0;
    double hours[13] = {}; // oldest to newest week; a missing week is 0
};
struct WtaExceptionRow
{
    WtaEmployee employee;
    QDate date;
    QString exception;
};
// The weeks whose end lies from `from` to `to` (both included), of listed employees.
QList<WtaWeekRow> WtaWeekRows(Database &employee, const QList<WtaEmployee> &list, const QDate &from, const QDate &to);
// The exceptions of the time-sheet lines of the same weeks.
QList<WtaExceptionRow> WtaExceptionRows(Database &employee, const QList<WtaEmployee> &list, const QDate &from,
                                        const QDate &to);

// The report's two tables as text: titles and rows as shown.
QStringList WtaWeekTitles();
QStringList WtaExceptionTitles();
QList<QStringList> WtaWeekTable(const QList<WtaWeekRow> &rows);
QList<QStringList> WtaExceptionTable(const QList<WtaExceptionRow> &rows);
// Writes a table (title row first) as a one-sheet workbook; numbers in number columns go in as
// numbers. Throws office::OfficeError.
void SaveTableToWorkbook(const QStringList &titles, const QList<QStringList> &rows, const QString &path);

} // namespace attendance
