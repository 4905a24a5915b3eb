#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Database;

// The turnover and headcount report: periods of a date range, head counts, leavers and
// starters per period (optionally per value of one Master field and for chosen employee
// classes), and the list of leavers. Every value goes into the SQL as a bound parameter; the
// grouping field passes the dialect's identifier check.
namespace turnover {

struct Period
{
    QDate start;
    QDate end;
};
// Weekly: seven-day periods from the start; monthly: calendar months, the first from the
// start date to its month's end. The last period is cut at the end date.
QList<Period> Periods(const QDate &start, const QDate &end, bool weekly);

// Leavers per hundred staff, truncated to two decimals, shortest form and "%": 1 of 8 is
// "12.5%", 1 of 3 "33.33%", 29 of 100 "29%"; "0%" without staff.
QString TurnoverText(int leavers, int staff);

// The ticked classes, upper-cased, each between double quotes, joined by commas ("A","B").
QString ClassRestrictionText(const QStringList &classes);

// What narrows the counts: the ticked classes (empty: all) and one field's value.
struct Narrowing
{
    QStringList classes;
    QString field;   // a Master column; empty: no grouping value
    QString value;
};

struct Counts
{
    int staff = 0;
    int leavers = 0;
    int starters = 0;
};
// Staff on the morning of start, leavers and starters from start to end inclusive. Raises
// DbError, and std::invalid_argument for a grouping field that is no plain column name.
Counts CountPeriod(Database &employee, const QDate &start, const QDate &end, const Narrowing &narrowing);

// The grid row of one period: start, end, staff, leavers, starters, turnover and the value.
QStringList PeriodRow(const Period &period, const Counts &counts, const QString &value);

// Captions of the text fields of Master in the data dictionary (label) whose field exists in
// the employee master, by caption.
QStringList GroupingCaptions(Database &dictionary, Database &employee);
// The field name of a caption (ignoring case); empty when the dictionary has none.
QString GroupingField(Database &dictionary, const QString &caption);
// Distinct values of the field, narrowed to the classes when any are given.
QStringList GroupingValues(Database &employee, const QString &field, const QStringList &classes);
// "select distinct absclass from master order by 1".
QStringList Classes(Database &employee);

struct ReportRow
{
    QStringList cells; // seven cells
};
// The whole result grid: per period one row per grouping value (or one row), then per value
// its whole-range row (" Total" appended) and a grand total, or one whole-range row.
QList<ReportRow> RunReport(Database &employee, const QDate &start, const QDate &end, bool weekly, const QString &field,
                           const QStringList &values, const QStringList &classes);

// The leavers of the range in order of staff number: staff number, forenames, surname,
// department, division, joined, left, length of service and the reason field's value
// (Global.ini [turnover] reason, empty when not set).
QList<QStringList> ListLeavers(Database &employee, const QDate &start, const QDate &end, const QStringList &classes,
                               const QString &reasonField);
QString ReasonField();

} // namespace turnover
