#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class Database;
class Query;

// Hay job evaluation: the points table (haypoint), the job evaluations that copy a point's
// category, grade, band and income range (hayJobEval of Vezoza-VU) and the employee
// evaluations that copy them too (HayEval of every employee database of the list).

// The values a point hands on. Amounts are null when empty.
struct HayPointValues
{
    QVariant point;
    QString category;
    QString grade;
    QVariant bandMin;
    QVariant bandMax;
    QVariant incomeMin;
    QVariant incomeMax;
};

// A shown amount as a bound value: null when empty, a number with a point or a comma as
// the decimal separator, null for any other text.
QVariant HayAmount(const QString &text);
// A shown score as a number; nothing when the text is not one.
std::optional<double> HayScore(const QString &text);

// Whether haypoint holds a row of this score.
bool HayPointExists(Database &vezoza, double point);
// The haypoint row of exactly this score.
std::optional<HayPointValues> FindHayPoint(Database &vezoza, double point);
// Sets the point's category, grade, band and income range in the record being edited; a point
// not found (or an empty value) clears them, so no earlier score's values stay.
void CopyHayPoint(Query &record, const std::optional<HayPointValues> &point);
// The scores of haypoint as text, in the table's order (the drop-down of the job evaluations).
QStringList HayPointScores(Database &vezoza);

// Copies the point's values into every row of `table` (hayJobEval or HayEval) with its
// score. Raises DbError. Returns the rows changed.
int PushHayPoint(Database &db, const QString &table, const HayPointValues &values);
inline int PushToJobEvaluations(Database &vezoza, const HayPointValues &values)
{
    return PushHayPoint(vezoza, QStringLiteral("hayJobEval"), values);
}

// The connection parameters of an employee database of the list for the site's driver.
QStringList HayConnectionParams(const QString &driverType, const QString &location);

// One employee database of the list.
struct HayDatabase
{
    QString name;
    QString location;
};
// The employee databases of DBLIST (type empty or "employee"), in the list's order.
QList<HayDatabase> HayEmployeeDatabases(Database &dbList);

// Pushes the point into HayEval of each database, connecting `connection` to each in turn
// with the driver `driverType`. A database that cannot be reached or updated is skipped;
// the names of those skipped are returned.
QStringList PushToEmployeeEvaluations(Database &connection, const QList<HayDatabase> &databases,
                                      const QString &driverType, const HayPointValues &values);

// A report laid out for the grid print dialog: column widths, rows of cells, merged ranges
// and bold cells.
struct HayReportCell
{
    int row = 0;
    int column = 0;
    QString text;
    bool bold = false;
    int span = 1; // columns merged from this cell on
};
struct HayReport
{
    QList<int> widths;
    int rows = 0;
    QList<HayReportCell> cells;
    const HayReportCell *cell(int row, int column) const;
};

// "Hay Grade Ranges": the points in the table's order.
HayReport GradeRangesReport(Database &vezoza, const QString &companyName);
// The relativity grid: roles by division, a heading at every change of division (case
// ignored), none before a first division named "%none%".
HayReport RelativityReport(Database &vezoza, const QString &companyName);

// The employee evaluation's role, division and point choices, from hayJobEval in the table's
// order. Roles: each once, case ignored. Divisions: one per row of the role (a division
// repeated for the role is listed twice). Points: one per row of the role and division.
QStringList HayRoles(Database &vezoza);
QStringList HayDivisions(Database &vezoza, const QString &role);
QStringList HayRolePoints(Database &vezoza, const QString &role, const QString &division);
// Where a stored value stands in a list, case ignored; -1 when it is not there.
int HayListIndex(const QStringList &list, const QString &value);
