#pragma once

#include "uScheduler.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Database;

// The rules of the training planner chart that need no window: its bar query (every value
// bound), the bars' days and colours, and its stored colours in Reraru.Ini [Tplanner]. The
// employee filters and the row statement are the absence planner's.
namespace trnchart {

// The chart's sixteen bar colours in the order they are handed out: red, green, yellow, blue,
// white, grey, fuchsia, teal, navy, maroon, lime, olive, purple, silver, aqua, black.
QColor ChartColour(int j);

// The planned courses (distinct, in order).
QStringList PlannedCourses(Database &employee);

// The scheduled plan rows of one employee (allEmployees false) or of every employee the
// filters let through, optionally restricted to `courses` (restricted with none: no rows).
scheduler::Statement BarsStatement(bool allEmployees, const QString &staffNo, const scheduler::EmployeeFilters &filters,
                                   bool restricted, const QStringList &courses);

// One scheduled plan row as a bar: from the scheduled day for the whole days of its duration.
struct PlanBar
{
    QString staffNo;
    QString course;
    QString subject;
    int key = 0;
    QDate start;
    QDate end; // start plus the whole days of the duration
};
// The end of a bar: the scheduled day plus the duration's whole days (10/06/2024 + 3 is
// 13/06/2024; a part day is dropped).
QDate BarEnd(const QDate &scheduled, double duration);
QList<PlanBar> LoadPlanBars(Database &employee, const scheduler::Statement &statement);

// The chart's colours as stored (integers 00BBGGRR; 0 when not stored).
struct TplannerColours
{
    int chartBack = 0;
    int axisBack = 0;
    int axisText = 0;
    int legendBack = 0;
    int monthNumber = 0;
};
TplannerColours ReadTplannerColours();
// Writes the colours; "legendtext" gets the month-number colour as well.
void WriteTplannerColours(const TplannerColours &colours);

} // namespace trnchart
