#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TdmEmpTrk;

// The rows of the Allowances page of the employee details: the archived holiday allowances
// (EMPEOY) and the absence schemes the employee is on (ABSSCHEMES), as the grids show them.

// What the rolling figures need of the employee (master row).
struct AllowanceEmployee
{
    QString staffNo;
    double wte = 1;
    QDate serviceStart, joinDate, leavingDate, contractEndDate;
};

// One row per EMPEOY row of the employee, latest period end first: name, start, end
// ("dd/mm/yyyy"), allowance, carried forward, extra, used, remaining.
QList<QStringList> ReadAllowanceHistory(const QString &staffNo);

// One row per ABSSCHEMES row of the employee: the eight history columns, then "Fixed" or
// "Rolling" and the scheme id. A fixed scheme shows its stored figures; a rolling one its
// period ending on `today` with the allowance and use computed for it (nothing carried or
// extra). A row whose scheme no longer exists keeps its stored figures, no dates, and the
// type "Unknown".
QList<QStringList> ReadEmployeeSchemes(const AllowanceEmployee &employee, const QDate &today);

// The absences behind a scheme row between start and end, each as start, end, type,
// category, reason, amount and the part of the amount inside the row's period (the scheme's
// own period for a fixed row). Empty when the scheme is unknown.
QList<QStringList> SchemeAbsences(const QString &staffNo, int schemeId, bool rolling, const QDate &start,
                                  const QDate &end);

// The schemes the employee is not on yet: names and ids, in name order.
struct SchemeChoice
{
    QStringList names;
    QStringList ids;
};
SchemeChoice UnassignedSchemes(const QString &staffNo);

// Stores the extra days and the carry forward on the employee's scheme row through the
// change log, then recalculates the scheme. False when the employee is not on the scheme.
bool StoreSchemeExtras(TdmEmpTrk &module, const QString &staffNo, int schemeId, double extra, double carriedForward);
