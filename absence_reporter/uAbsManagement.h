#pragma once

#include "uAbsSummary.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Database;

// The Board of Management report (the run's group table condensed into the grouping table)
// and the management report (lost time against available time per centre, from two saved
// reports) with its headcount of the ticked databases and the special workbook. Tables are
// the run's named tables without their header row: the group table's last row is its totals.
namespace absrep {

// The sum of a value column over the table's rows whose key column equals the key, case
// ignored; cells that are not numbers count 0.
double SumColumnWhere(const ResultTable &table, int valueColumn, const QString &key, int keyColumn);

// "Centre", "Hours", "Days", "Cost", "% Lost", "Emp", "WTE": one row per group row (the
// totals row last), days summed from the absence rows of the centre, the totals row's days
// the sum of the rows above it.
ResultTable FillGroupingTable(const ResultTable &group, const ResultTable &absences);
// Rounds every column but "% Lost" to whole numbers (halves to the even neighbour) with the
// totals row the sum of the rounded values; then the title row ("Sick Leave for <start> to
// <end>"), an empty row and the printed headers go on top, and a row with "Average %" in
// the "% Lost" column before the totals row.
void FinishGroupingTable(ResultTable &table, const QDate &start, const QDate &end);
// The printed headers of the finished grouping table (the cost's with the euro sign).
QStringList GroupingPrintedHeaders();

// The public holidays (tCmpHExp) from the start day to the end day.
int CountPublicHolidays(Database &global, const QDate &start, const QDate &end);

// "Centre", "Lost Time", "Uncertified", "Contract", "Public Holiday", "Annual Leave",
// "Available", "% Absence", "% Uncertified": one row per named centre of the first run's
// group table (its totals row as "TOTAL"), the lost and uncertified days from the first run's
// absence rows (a category containing "UNCERTIFIED" is uncertified), the annual leave from
// the second run's group totals of the same centre (others ignored).
ResultTable BuildManagementTable(const ResultTable &firstGroup, const ResultTable &firstAbsences, int publicHolidays,
                                 const ResultTable &secondGroup);

// head.ini: the statuses (rows) and values (columns) of the headcount, and where the special
// workbook takes the two tables.
struct HeadcountLayout
{
    QString statusField = QStringLiteral("ASTATUS");
    QStringList statuses;      // Status1 ..
    QStringList statusHeaders; // StatusHeader1 ..
    QString valueField = QStringLiteral("department");
    QStringList values;  // Value1 ..
    QStringList headers; // Header1 ..
    int absCol = 1;
    int absRow = 5;
    int headCol = 5;
    int headRow = 4;
};
HeadcountLayout ReadHeadcountLayout(const QString &headIni);
// The empty headcount: the status rows and an "Overall Totals" row, the value columns and a
// "Totals" column, every count 0.
ResultTable BuildHeadcountTable(const HeadcountLayout &layout, const QString &cornerHeader);
// Master rows of one database with the status and value (both compared in upper case); the
// column names from head.ini pass the dialect's identifier check or count 0.
int CountMasterRows(Database &employee, const QString &status, const QString &valuesColumn, const QString &value,
                    const QString &statusColumn);
// Adds one database's counts to the headcount's cells.
void CountHeadcountCells(ResultTable &table, const HeadcountLayout &layout, Database &employee);
// Column totals into the last row, row totals into the last column.
void FinishHeadcountTable(ResultTable &table);

// Writes the management rows (centre, "% Absence" and "% Uncertified" with "%") and the
// headcount rows into the active sheet of the workbook at head.ini's cells, saves it and
// shows it. Raises AutomationError.
void WriteManagementReport(const QString &fileName, const ResultTable &management, const ResultTable &headcount,
                           const HeadcountLayout &layout);

} // namespace absrep
