#pragma once

#include "uAbsRun.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class Database;

// The reports over the absence day rows (TAbsDate): sick-leave tracking against the
// allowance of the service band, the emerging business issues per week and analysis-field
// value, and the absence trends by weekday. Each database is read in a few statements
// (the day rows of the window joined to their absences of the ticked categories).
namespace absrep {

// Makes sure the day rows have their index (an existing index is no error).
void EnsureAbsDateIndex(Database &db);
// 1 = Sunday .. 7 = Saturday.
int EbiWeekDayOf(const QDate &date);
// The ticked categories, upper case, as ("A","B"); empty when none.
QString SelectedCategoryList(const QStringList &tickedCategories);

// What the day-row reports read: the ticked databases, the ticked categories, the column
// of the analysis field and the amount column of span counts.
struct DayReportSource
{
    QList<TickItem> databases;
    DatabaseConnector connect;
    QStringList categories;
    QString fieldColumn;
    QString amountColumn = QStringLiteral("DaysLost");
};
// Empty, or the refusal of a report without a ticked category or analysis field.
QString CheckDayReportSource(const DayReportSource &source);

// What a day-row report says while it reads: before each ticked database, "Processing
// Database : <name>" with the database's position and the count; within a database, a line
// for each employee, value or absence it analyses ("Analysing ..."), with its position and
// the count. Either may be empty; a false from `database` ends the report there.
struct DayReportProgress
{
    RunProgress database;
    RunProgress item;
};

// ---- Sick-leave tracking --------------------------------------------------------------

struct Allowances
{
    int upTo6 = 0, upTo24 = 0, upTo60 = 0, over60 = 0;
};
// The four allowance texts as whole numbers; false (nothing changed) when one is not.
bool ParseAllowances(const QStringList &texts, Allowances &allowances);
// The last day of the month before today's month.
QDate SltReportDate(const QDate &today);
// Months of service: days / 30 rounded to the nearest, halves to even.
int ServiceMonths(int serviceDays);
// The allowance of the band of the months (1-6, 7-24, 25-60, 61-999); 0 outside them.
int BandAllowance(int months, const Allowances &allowances);

struct SltRow
{
    QString staffNo, postName, field;
    QDate joined;
    int serviceDays = 0, serviceMonths = 0, allowance = 0;
    double toLastYear = 0;           // column 7
    std::array<double, 12> months{}; // columns 8 to 19
    std::array<bool, 12> counted{};  // month cells that were counted (aqua)
    bool anyMonth = false;
    double total = 0;                // column 20
    QString check;                   // column 21: "OK" or "Problem" (empty without a counted month)
};
struct SltDetail
{
    QString staffNo, postName, field;
    QDate first, last;
    double sum = 0;
};
struct SltReport
{
    QDate reportDate;
    int reportMonth = 0, reportYear = 0;
    QList<SltRow> rows;
    QList<SltDetail> detail;          // periods of consecutive days in the report month
    std::array<double, 7> weekdays{}; // Sun .. Sat of the report month
};
// Each employee is announced as "Analysing Employee : <staff number> - <post name>".
SltReport SickLeaveTracking(const DayReportSource &source, const Allowances &allowances, const QDate &today,
                            const DayReportProgress &progress = {});

// ---- Emerging business issues ----------------------------------------------------------

struct WeekEntry
{
    int number = 0;
    QDate date;
};
// Every date from 1 January of the year up to today on the week-end day, numbered from 1.
QList<WeekEntry> FillWeekList(int reportYear, const QDate &today, int weekDay);
struct WeekSelectRow
{
    int number = 0;
    QDate date;
    QString status; // "Done" or "Pending"
};
// The weeks ending from the first day of the report month up to yesterday, with their
// status from Larvesh.ini [EBISettings] <year><dd/mm/yyyy>.
QList<WeekSelectRow> WeekSelection(const QList<WeekEntry> &weeks, const QDate &reportDate, const QDate &today,
                                   const QString &larveshIni);
struct EbiRow
{
    int week = 0;
    QDate weekEnd;
    QString value;
    double days = 0;
};
// Per ticked week (d - 6 to d) and value of the analysis field, the days of the ticked
// categories, in week order, then database, then value; totals of 0 are left out.
// Each value is announced as "Analysing Department : <value>".
QList<EbiRow> EmergingIssues(const DayReportSource &source, const QList<WeekSelectRow> &tickedWeeks,
                             const DayReportProgress &progress = {});

// ---- Trends by weekday -----------------------------------------------------------------

struct TrendRow
{
    QString staffNo, name, month;
    std::array<double, 7> days{}; // Sun .. Sat
};
struct TrendOptions
{
    bool byEmployee = true;
    bool overall = false;
};
// The last day of the month before the month of the period end.
QDate TrendsEnd(const QDate &periodEnd);
// Each absence is announced as "Analysing Employee : <staff number>".
QList<TrendRow> DayOfWeekTrends(const DayReportSource &source, const QDate &from, const QDate &to,
                                const TrendOptions &options, const DayReportProgress &progress = {});
// The "Totals" row: each weekday summed and rounded to two decimals.
TrendRow AddGrandTotals(const QList<TrendRow> &rows);

} // namespace absrep
