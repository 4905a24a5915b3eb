/*
 * Turns scheduled training plan rows into chart bars and keeps the chart's colours in an ini file.
 * BarsStatement builds the SQL text together with its bound values, and LoadPlanBars runs such a
 * statement and makes one bar per row, taking the last day from BarEnd. PlannedCourses supplies
 * course names of the kind BarsStatement accepts as its restriction. The colour functions share
 * nothing with the queries; reading and writing must agree on the section and key names.
 */
#include "uSchTrn.h"

#include "Database.h"
#include "IniFile.h"
#include "UnityId.h"

#include <cmath>

namespace { namespace KESTRUM_UNITY_ID {
const QString kSection = QStringLiteral("Tplanner");
} } // namespace KESTRUM_UNITY_ID

namespace trnchart {

using KESTRUM_UNITY_ID::kSection;

// The double modulo keeps the index within 0 to 15 for negative numbers too: 17 gives 1 (green),
// and -1 gives -1 + 16 = 15 (black).
QColor ChartColour(int j)
{
    static const QColor colours[16] = {
        QColor(255, 0, 0),     QColor(0, 128, 0),   QColor(255, 255, 0),   QColor(0, 0, 255),
        QColor(255, 255, 255), QColor(128, 128, 128), QColor(255, 0, 255), QColor(0, 128, 128),
        QColor(0, 0, 128),     QColor(128, 0, 0),   QColor(0, 255, 0),     QColor(128, 128, 0),
        QColor(128, 0, 128),   QColor(192, 192, 192), QColor(0, 255, 255), QColor(0, 0, 0),
    };
    return colours[((j % 16) + 16) % 16];
}

QStringList PlannedCourses(Database &employee)
{
    QStringList out;
    const ResultSet rs = employee.select(QStringLiteral("Select ACourse from TEmpTpl group by ACourse order by ACourse"));
    for (const QVariantList &r : rs.rows)
        out << r.value(0).toString();
    return out;
}

// The conditions added below begin with "and", so both branches must leave a statement that
// already has its where clause and no order by.
scheduler::Statement BarsStatement(bool allEmployees, const QString &staffNo, const scheduler::EmployeeFilters &filters,
                                   bool restricted, const QStringList &courses)
{
    scheduler::Statement s;
    if (allEmployees) {
        // The employees' own conditions are the chart rows' ones.
        s = scheduler::RowsStatement({QStringLiteral("Select TEmpTpl.* from TEmpTpl, Master where (TEmpTpl.StaffNo = Master.StaffNo)"), {}},
                                     filters);
    } else {
        s.sql = QStringLiteral("Select * from TEmpTpl where StaffNo = :StaffNo");
        s.values.insert(QStringLiteral("StaffNo"), staffNo);
    }
    s.sql += QStringLiteral(" and TEmpTpl.DScheduled is not null");
    if (restricted) {
        // An empty "in ()" is not valid SQL, so an empty choice becomes a condition that is never
        // true.
        if (courses.isEmpty()) {
            s.sql += QStringLiteral(" and 1 = 0");
        } else {
            // Each course gets its own parameter, so quotes in a name cannot break the text: two
            // courses give "in (:Crs0, :Crs1)".
            QStringList marks;
            for (int i = 0; i < courses.size(); ++i) {
                marks << QStringLiteral(":Crs%1").arg(i);
                s.values.insert(QStringLiteral("Crs%1").arg(i), courses.at(i));
            }
            s.sql += QStringLiteral(" and TEmpTpl.ACourse in (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
    }
    s.sql += QStringLiteral(" order by TEmpTpl.StaffNo, TEmpTpl.DScheduled, TEmpTpl.IKey");
    return s;
}

// A negative duration counts as 0, so a bar never ends before it starts; 2.75 adds 2 days.
QDate BarEnd(const QDate &scheduled, double duration)
{
    return scheduled.addDays(qint64(std::floor(std::max(0.0, duration))));
}

QList<PlanBar> LoadPlanBars(Database &employee, const scheduler::Statement &statement)
{
    const ResultSet rs = employee.select(statement.sql, statement.values);
    // The column positions are looked up once for the whole result. The bars keep the statement's
    // row order.
    const int staff = rs.columnIndex(QStringLiteral("StaffNo"));
    const int course = rs.columnIndex(QStringLiteral("ACourse"));
    const int subject = rs.columnIndex(QStringLiteral("ASubject"));
    const int key = rs.columnIndex(QStringLiteral("IKey"));
    const int scheduled = rs.columnIndex(QStringLiteral("DScheduled"));
    const int duration = rs.columnIndex(QStringLiteral("NDuration"));
    QList<PlanBar> bars;
    for (const QVariantList &r : rs.rows) {
        PlanBar b;
        b.staffNo = r.value(staff).toString().trimmed();
        b.course = r.value(course).toString();
        b.subject = r.value(subject).toString();
        b.key = r.value(key).toInt();
        b.start = r.value(scheduled).toDate();
        // A null duration reads as 0, which makes the bar end on its start day.
        b.end = BarEnd(b.start, r.value(duration).toDouble());
        bars << b;
    }
    return bars;
}

TplannerColours ReadTplannerColours()
{
    const IniFile ini(QStringLiteral("Reraru.Ini"));
    TplannerColours c;
    c.chartBack = ini.readInteger(kSection, QStringLiteral("ChartBackColour"), 0);
    c.axisBack = ini.readInteger(kSection, QStringLiteral("AxisBackColour"), 0);
    c.axisText = ini.readInteger(kSection, QStringLiteral("AxisText"), 0);
    c.legendBack = ini.readInteger(kSection, QStringLiteral("LegendBackColour"), 0);
    c.monthNumber = ini.readInteger(kSection, QStringLiteral("MonthNumber"), 0);
    return c;
}

void WriteTplannerColours(const TplannerColours &c)
{
    IniFile ini(QStringLiteral("Reraru.Ini"));
    ini.writeInteger(kSection, QStringLiteral("ChartBackColour"), c.chartBack);
    ini.writeInteger(kSection, QStringLiteral("AxisBackColour"), c.axisBack);
    ini.writeInteger(kSection, QStringLiteral("AxisText"), c.axisText);
    ini.writeInteger(kSection, QStringLiteral("LegendBackColour"), c.legendBack);
    ini.writeInteger(kSection, QStringLiteral("MonthNumber"), c.monthNumber);
    // ReadTplannerColours does not read this key back; it follows monthNumber on each write.
    ini.writeInteger(kSection, QStringLiteral("legendtext"), c.monthNumber);
}

} // namespace trnchart
