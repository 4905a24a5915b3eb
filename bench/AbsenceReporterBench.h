#pragma once

// The absence reporter's benchmarks: the holiday benchmarks' site (the first start's, grown
// through the change log, bench/HolidayBenchSite.h) with ten absences per employee over two
// years (sickness, training and annual leave) added through the change log too, a run over
// its employee database as the reporter's screen starts it, and the run's lower bound: one SQL
// aggregate per database (days by staff number over the period and categories).

#include "HolidayBenchSite.h"
#include "uAbsRun.h"
#include "uSettings.h"

namespace reporterbench {

inline const QDate kStart(2025, 4, 1);
inline const QDate kEnd(2026, 3, 31);

// Nine absences more for each employee from `from` to `to` (the site gives each one already).
inline void addAbsences(holidaybench::Site &site, int from, int to)
{
    static const char *const categories[] = {"Sick", "Holiday", "Sick", "Training", "Sick"};
    ChangeLogUnit unit(site.log(), site.employee());
    BulkWriter absence(site.employee(), site.log(), QStringLiteral("bench"), QStringLiteral("Absence"),
                       {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
    const QStringList columns{QStringLiteral("StaffNo"), QStringLiteral("IKey"),      QStringLiteral("ACategory"), QStringLiteral("AReason"),
                              QStringLiteral("StartDate"), QStringLiteral("EndDate"), QStringLiteral("DaysLost")};
    for (int i = from; i <= to; ++i) {
        for (int a = 2; a <= 10; ++a) {
            const QDate start = QDate(2024, 10, 1).addDays((i * 13 + a * 71) % 700);
            const int length = 1 + (i + a) % 5;
            absence.insert(columns, {holidaybench::Site::staffNo(i), a, QLatin1String(categories[(i + a) % 5]), QStringLiteral("Flu"),
                                     QDateTime(start, QTime(0, 0)), QDateTime(start.addDays(length - 1), QTime(0, 0)), double(length)});
        }
    }
    unit.commit();
}

// Grows the site and its absences to `count` employees.
inline void growTo(holidaybench::Site &site, int count)
{
    const int from = site.employees() + 1;
    site.growTo(count);
    addAbsences(site, from, count);
}

// A run by department and division over sickness and training, on the site's employee database.
inline absrep::RunSelection selection()
{
    absrep::RunSelection s;
    s.options.periodStart = kStart;
    s.options.periodEnd = kEnd;
    s.options.reportOnlyDays = true;
    s.field1Caption = QStringLiteral("Department");
    s.field1Column = QStringLiteral("Department");
    s.field2Caption = QStringLiteral("Division");
    s.field2Column = QStringLiteral("Division");
    s.categories = {QStringLiteral("Sick"), QStringLiteral("Training")};
    s.databases = {{QStringLiteral("Employee"), ReadCurrentDatabaseLocation(), true}};
    return s;
}

// The run's lower bound: per database its own statements (the absences of the period with
// their employees' columns and, with employees without absences shown, the employees of the
// period) run and read into memory, and nothing else done with the rows.
inline qsizetype runStatements(const absrep::RunSelection &s, const absrep::DatabaseConnector &connect)
{
    const absrep::BuiltQuery absences = absrep::BuildAbsenceQuery(s, true);
    QStringList columns{QStringLiteral("StaffNo"),  QStringLiteral("Forenames"),    QStringLiteral("Surname"),
                        QStringLiteral("NWTE"),     QStringLiteral("ContractualHours"), QStringLiteral("DateOfJoin"),
                        QStringLiteral("DateOfLeaving"), s.field1Column};
    if (!s.field2Column.isEmpty())
        columns << s.field2Column;
    const absrep::BuiltQuery employees = absrep::BuildAbsenceQuery(s, false, columns);
    qsizetype rows = 0;
    for (const absrep::TickItem &item : s.databases) {
        if (!item.ticked)
            continue;
        const std::unique_ptr<Database> db = connect(item.location);
        rows += db->select(absences.sql, absences.params).rows.size();
        if (s.options.showAll)
            rows += db->select(employees.sql, employees.params).rows.size();
    }
    return rows;
}

// The summary's lower bound: per database one aggregate of the same absences, merged by staff number.
inline QHash<QString, double> sqlAggregate(const absrep::RunSelection &s, const absrep::DatabaseConnector &connect)
{
    QHash<QString, double> merged;
    for (const absrep::TickItem &item : s.databases) {
        const std::unique_ptr<Database> db = connect(item.location);
        const ResultSet rs = db->select(
            QStringLiteral("SELECT StaffNo, SUM(DaysLost) FROM Absence WHERE EndDate >= :s AND StartDate < :e "
                           "AND UPPER(ACategory) IN ('SICK', 'TRAINING') GROUP BY StaffNo"),
            {{QStringLiteral("s"), QDateTime(s.options.periodStart, QTime(0, 0))},
             {QStringLiteral("e"), QDateTime(s.options.periodEnd.addDays(1), QTime(0, 0))}});
        for (const QVariantList &r : rs.rows)
            merged[r.value(0).toString()] += r.value(1).toDouble();
    }
    return merged;
}

} // namespace reporterbench
