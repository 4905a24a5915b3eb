#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Database;

// The rules of the holiday planner grid and its popup that need no window: the period, the
// month headings, the employee filter and the queries of the grid and the popup (every value
// bound), the colour notation of holcolor.ini and the day breakdown.
namespace holentry {

// [HolEntryFilter] of Global.ini: the period and the employee filter.
struct Settings
{
    QString field;
    QString value;
    QString caption;
    bool partial = false;
    QDate start;
    QDate end;
};

// The default period start: the leave-year start, or today - 30 days when that is later.
QDate DefaultStart(const QDate &leaveYearStart, const QDate &today);
// The settings as stored; a missing or unreadable date takes the default period (the
// default start for 61 days). An end before the start is corrected to the start.
Settings ReadSettings(const QDate &leaveYearStart, const QDate &today);
void WriteSettings(const Settings &settings);
void WritePeriod(const QDate &start, const QDate &end);

// "View": an end before the start becomes the start; an end more than 365 days after the
// start becomes start + 365. True when the period was changed.
bool CorrectPeriod(QDate &start, QDate &end);

// A month heading: its first day column (0 = the period's first day), the columns it spans
// within the period and its title.
struct MonthHeading
{
    int column;
    int span;
    QString title;
};
QList<MonthHeading> MonthHeadings(const QDate &start, const QDate &end);

// The site's absence categories: those of the pick list (Lookup "ABSENCE CATEGORY") and those
// set up on the absence default settings (tabsSet), each once, in name order, blanks left out.
QStringList AbsenceCategories(Database &vezoza);

struct Statement
{
    QString sql;
    QVariantMap values;
};
// The employees of the grid in staff-number order: those of `base` (the employee list's own
// statement with its group and the user's restrictions; every employee when empty) and,
// with a filter, those whose field equals the value ignoring case. Only a column of Master
// is accepted as the field (else the filter is left out and `accepted` is false).
Statement EmployeesStatement(Database &employee, const QString &field, const QString &value, bool *accepted = nullptr,
                             const Statement &base = {});
// The text fields of the employee records the planner's own filter offers, as (caption,
// field name) in caption order (LABEL of Vezoza-VU, rows without either left out); the
// planner's five standing fields when there are none. DefaultFilterFields: those five.
QList<QPair<QString, QString>> FilterFields(Database &vezoza);
QList<QPair<QString, QString>> DefaultFilterFields();
// The title of the grid's window for a filter.
QString FilterTitle(const QString &caption, const QString &value, bool filtered);
// The absences overlapping the period, by staff number and start.
Statement PaintStatement(const QDate &start, const QDate &end);

// holcolor.ini: the colour written in the notation CategoryColour reads back: a standard
// colour's name ("clLime") or "$00BBGGRR".
QString ColourToName(const QColor &colour);
void WriteCategoryColour(const QString &category, const QColor &colour);
inline const QString WeekendKey = QStringLiteral("Weekend Colour");

// --- The popup -----------------------------------------------------------------------------
struct CategorySummary
{
    QString category;
    int count;
    double duration;
};
struct AbsenceLine
{
    QString category;
    QString reason;
    QDate start;
    QDate end;
    double duration;
};
// An employee's absences that overlap the period (from its start to its end, both
// inclusive), summarised by category and listed by start.
QList<CategorySummary> SummaryForPeriod(Database &employee, const QString &staffNo, const QDate &start, const QDate &end);
QList<AbsenceLine> BreakdownForPeriod(Database &employee, const QString &staffNo, const QDate &start, const QDate &end);
// The categories of a day's cells counted in order of first appearance (empty ones skipped).
QList<QPair<QString, int>> DayBreakdown(const QStringList &categories);

} // namespace holentry
