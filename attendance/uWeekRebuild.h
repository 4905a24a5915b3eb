#pragma once

#include <QDate>
#include <QString>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

class Database;
class TLogFile;

// Overwrites an employee's week with a work template: the week's total row (tempWork), the
// seven day rows (ttplWeek) and the planned events of each day (TempHrs) are replaced by
// ones made from the company templates, and last week's allowances are copied when asked.
namespace attendance {

struct WeekRebuild
{
    QString staffNo;
    QString templ;         // the template chosen: a cycle's name, or a week template's
    QDate weekDate;        // the week's first day
    bool copyAllowances = false; // the settings' "Get Allowance from Last Week"
    // The day templates' planned events replace the week's events; without, the week's
    // events are left as they are (a clock user's come from the clock).
    bool plannedEvents = true;
};

// The area item of an employee's events, as the rebuild writes it into each planned event: the
// tArea row (IAREA, ADESC) whose description is the employee's master value (Global.ini
// [Dravolt] Fieldname, default "Department"), trimmed, without case, gives its code, three
// blanks and the master value as stored. Nothing when no area has that description.
std::optional<QString> AreaItemOf(const QList<QVariantList> &areas, const QString &masterValue);
// The same for an employee, read from the employee's master row and tArea; empty when none.
QString EmployeeAreaItem(TLogFile &log, Database &employee, const QString &staffNo);

// The names a week can be rebuilt from, on the time-and-attendance set-up database: the cycles
// and the week templates, each name once (whatever its case), in alphabetical order.
QStringList WeekTemplateNames(Database &prod);

// Whether the employee has day rows in the week that starts on `weekDate`.
bool EmployeeHasWeek(Database &employee, const QString &staffNo, const QDate &weekDate);

// The old rows' removal and every new row are written in one transaction through the change
// log: a failure anywhere changes nothing and is raised (DbError). A template that does not
// exist (no work template, week rows or day events of the name, or of the week a cycle of the
// name gives) is refused so, its name in the message, before anything is written. An allowance that the week
// already has (same code, starting on the week date) is not copied again, so a second run
// adds nothing. The master columns named by Global.ini [Dravolt] paycode (default "jobtitle")
// and Fieldname (default "Department") must be columns of Master: any other value is refused
// before anything is written. Each call reads the settings, codes and templates afresh (by
// statements the connection keeps prepared), so a change another user made since the last
// call is used.
void RebuildEmployeeWeek(TLogFile &log, Database &employee, const WeekRebuild &week);
// The same on the program's employee database.
void RebuildEmployeeWeek(const WeekRebuild &week);

// Many weeks rebuilt, each as RebuildEmployeeWeek rebuilds it (the same rows, keys drawn in the
// same order, and lines), in one transaction through the change log: the settings, pay codes,
// areas and template rules are read once for the run. `progress` is told how many weeks of how
// many are built, a few times a second and at the end; when it answers false the run stops,
// nothing is written and false is returned. A failure anywhere changes nothing and is raised
// (DbError).
using WeekRebuildProgress = std::function<bool(int done, int total)>;
bool RebuildEmployeeWeeks(TLogFile &log, Database &employee, const QList<WeekRebuild> &weeks,
                          const WeekRebuildProgress &progress = {});

} // namespace attendance
