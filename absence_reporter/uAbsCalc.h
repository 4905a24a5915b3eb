#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// The calculations of an absence run, as plain functions over plain data: one selected
// absence cut into report rows (clipped to the period, counted in stored days, calendar
// days or Monday-to-Friday days, split at every month end), and the tables summed from
// those rows (per employee, per value of report field 1, per pair of field 1 and field 2
// values, the percentages of each month's working days, the threshold list and the
// total rows).
namespace absrep {

// The options of a run that the calculations read.
struct RunOptions
{
    QDate periodStart;
    QDate periodEnd;
    bool calendarDays = false;         // "Convert from 5 day to 7 day" (wins over working days)
    bool workingDays = false;          // "Convert from 7 day to 5 day"
    bool showAll = true;               // "Show Employees who have no absences"
    bool useContractualHours = false;  // "Use Contractual Hours"
    QString defaultHours = QStringLiteral("37.5");
    bool wteUsed = false;              // "WTE Used"
    bool reportOnlyDays = false;       // ReportOnlyDays
    bool reportInHours = false;        // "Report in Hours"
    bool includeWte = false;           // "Include WTE"
    double dayLength = 8.0;            // settings.ini [settings] HoursLength
    int annualWorkDays = 261;          // "Working Days"
    std::array<int, 12> monthWorkDays{22, 20, 22, 21, 22, 22, 22, 22, 22, 22, 22, 22}; // Jan .. Dec
    int threshold = 7;
    // The values of report field 1 with their ticks, in list order (restricts the absences
    // when showAll is off).
    QList<QPair<QString, bool>> fieldValues;
};

// One selected absence with its employee's values.
struct AbsenceInput
{
    QString staffNo;
    QString forenames;
    QString surname;
    QString field1;
    QString field2;
    QString category;
    QString reason;
    double wte = 0;
    double amount = 0;           // days lost, or the hours of the special field
    QDate start;
    QDate end;
    double contractualHours = 0; // weekly contractual hours of the employee
    QStringList extra;           // values of the additional fields, in column order
};

// One row of the absence table: one month part of an absence.
struct AbsenceRow
{
    QString staffNo;     // 0
    QString forenames;   // 1
    QString surname;     // 2
    QString field1;      // 3
    QDate start;         // 4
    QDate end;           // 5
    double amount = 0;   // 6 in the unit of the absence
    double days = 0;     // 7
    QString type;        // 8 "Days" or "Hours"
    QString month;       // 9 "Jan" .. "Dec" or "OLD"
    QString category;    // 10
    double wte = 0;      // 11
    QString field2;      // 12
    QString reason;      // 13
    double hoursPerDay = 0; // 14
    double payPerHour = 0;  // 15
    double cost = 0;        // 16
    QStringList extra;      // 17 onward
    QString database;       // location of the employee database the row was read from
};

} // namespace absrep

// A row is moved in memory as a whole when a list of rows grows (each of its members may be).
Q_DECLARE_TYPEINFO(absrep::AbsenceRow, Q_RELOCATABLE_TYPE);

namespace absrep {

// Rounding to the nearest whole number, halves to the even one (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double x);
// x to two decimals, halves to even.
double RoundTo2(double x);
// The days from `from` up to and including `to` that fall on Monday to Friday.
int WorkingDaysBetween(const QDate &from, const QDate &to);
// "Jan" .. "Dec" for 1 .. 12.
QString ShortMonthName(int month);
// The last day counted "OLD": the same day one year before the period end (see
// MonthLabel).
QDate OldLimit(const QDate &periodEnd);
// The month label of a part ending on partEnd: "OLD" on or before OldLimit, else the
// short month name of partEnd.
QString MonthLabel(const QDate &partEnd, const QDate &periodEnd);
// The twelve month headers, oldest first; the last is the month of the period end.
std::array<QString, 12> MonthHeaders(const QDate &periodEnd);

// Hours per day from weekly contractual hours: 0 takes the "Default Hours" text (37.5 when
// it is not a number); divided by 5; times the whole-time equivalent with "WTE Used".
double HoursPerDay(double contractualHours, double wte, const RunOptions &options);

// Appends the rows of one absence (none when it lies outside the period, ends before it
// starts, or is left out by the report-field value list).
void AddAbsenceToReport(const AbsenceInput &absence, const RunOptions &options, QList<AbsenceRow> &rows);

// ---- Totals -------------------------------------------------------------------------

// One row of the employee table.
struct EmployeeTotal
{
    QString staffNo, forenames, surname, field1, field2;
    double before = 0;
    std::array<double, 12> months{};
    double total = 0;       // "Total Sick Days Taken to Date"
    double workDays = 0;    // working days (or hours) available in the period
    double percentLost = 0;
    double hoursPerDay = 0;
    double wte = 0;
    double cost = 0;
};

// One row of the group table (value2 empty) or of the pair table.
struct GroupTotal
{
    QString value1, value2;
    double before = 0;
    std::array<double, 12> months{};
    double total = 0;
    double noOfEmp = 0;     // whole-time equivalents, or head count without "Include WTE"
    double workDays = 0;
    double percentLost = 0;
    double avgHours = 0;
    double emps = 0;        // head count
    double totalCost = 0;
    double avgCost = 0;
};

// A percentage row: the key values, "Before", the twelve months and the "% Lost" of the
// source row. A cell whose division cannot be made is NaN (shown empty).
struct PercentRow
{
    QString value1, value2, forenames, surname, field1, field2; // employee rows use all; groups value1/value2
    double before = 0;
    std::array<double, 12> months{};
    double percentLost = 0;
};

// Everything a run produces.
struct ReportTables
{
    QDate periodEnd;
    QList<AbsenceRow> absences;
    QList<EmployeeTotal> employees;
    QList<GroupTotal> groups;
    QList<GroupTotal> pairs;
    QList<PercentRow> employeePercent;
    QList<PercentRow> groupPercent;
    QList<PercentRow> pairPercent;
    QList<EmployeeTotal> threshold;
    EmployeeTotal employeeTotal; // the "Total" rows
    GroupTotal groupTotal;
    GroupTotal pairTotal;
    bool hasField2 = false;
};

// The amount an absence row adds to the totals: hours with "Report in Hours" (RowHours),
// else its days.
double RowHours(const AbsenceRow &row);
double RowAmount(const AbsenceRow &row, const RunOptions &options);
// The working days of a month by its short name (0 for an unknown name).
int MonthWorkingDays(const QString &monthName, const RunOptions &options);

// Employees already listed (employees without absences) keep their rows and figures; the
// sums of their absence rows are added to them.
QList<EmployeeTotal> FillEmployeeTotals(const QList<AbsenceRow> &rows, const RunOptions &options,
                                        QList<EmployeeTotal> listed = {});
// Group rows in first-appearance order (callers sort them).
QList<GroupTotal> FillGroupTotals(const QList<AbsenceRow> &rows, const QList<EmployeeTotal> &employees,
                                  const RunOptions &options);
QList<GroupTotal> FillPairTotals(const QList<AbsenceRow> &rows, const QList<EmployeeTotal> &employees,
                                 const RunOptions &options);
QList<PercentRow> FillEmployeePercentages(const QList<EmployeeTotal> &employees, const RunOptions &options);
QList<PercentRow> FillGroupPercentages(const QList<GroupTotal> &groups, const RunOptions &options);
QList<EmployeeTotal> FillThresholdReport(const QList<EmployeeTotal> &employees, const RunOptions &options);
// Every table from the absence rows, groups sorted by value, with the total rows.
ReportTables BuildReportTables(QList<AbsenceRow> rows, const RunOptions &options, bool hasField2,
                               QList<EmployeeTotal> listed = {});

} // namespace absrep
