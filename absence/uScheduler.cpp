/*
 * Supplies an absence chart with its employee rows, its bar query and its colours, and carries a
 * bar changed on the chart back into the absence record. The row and bar statements share
 * appendFilters, so the same employee filters narrow both, with every filter value bound as a
 * parameter. MoveAbsence edits the absence in its dataset, rebuilds the day rows and recalculates
 * the figures through the rules object, and then writes everything in one change-log unit. If that
 * write fails, the pending edits are dropped and the error goes on to the caller.
 */
#include "uScheduler.h"

#include "Database.h"
#include "UnityId.h"
#include "d_EmpDts.h"
#include "DialogService.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "logfile.h"
#include "uEmpAbs.h"
#include "uHolLibCalls.h"
#include "uLeave.h"
#include "uMessages.h"

#include <QDateTime>

namespace scheduler {

namespace { namespace KESTRUM_UNITY_ID {

const QString kSection = QStringLiteral("AbsenceChart");

// The filter conditions, each with its value bound; `first` tells whether the statement has
// no WHERE yet.
void appendFilters(Statement &s, const EmployeeFilters &f, bool first)
{
    // Holds a reference to the filter's string, not a copy, so the table is valid only while `f`
    // is. The condition texts are constants; the user's choice reaches the database only as a
    // bound value.
    struct Part
    {
        const QString &value;
        const char *condition;
        const char *param;
    } parts[] = {
        {f.division, "(Master.Division = :FltDivision)", "FltDivision"},
        {f.department, "(Master.Department = :FltDepartment)", "FltDepartment"},
        {f.jobTitle, "(Master.JobTitle = :FltJobTitle)", "FltJobTitle"},
        {f.group, "Master.Staffno in (Select Staffno from Groups where GroupName = :FltGroup)", "FltGroup"},
    };
    for (const Part &p : parts) {
        // AllText stands for no restriction, so that part adds neither a condition nor a
        // parameter.
        if (p.value == AllText)
            continue;
        s.sql += (first ? QStringLiteral(" where ") : QStringLiteral(" and ")) + QLatin1String(p.condition);
        s.values.insert(QLatin1String(p.param), p.value);
        // With a division and a group chosen and no WHERE yet, the division is added with " where
        // " and the group with " and ".
        first = false;
    }
}

} } // namespace KESTRUM_UNITY_ID

Statement RowsStatement(const Statement &base, const EmployeeFilters &filters)
{
    Statement s = base;
    if (s.sql.isEmpty())
        s.sql = QStringLiteral("Select * from Master");
    // A base that already has a WHERE, in either letter case, gets its filters joined with "and".
    // The word is looked for with a blank on each side.
    KESTRUM_UNITY_ID::appendFilters(s, filters, !s.sql.contains(QStringLiteral(" where "), Qt::CaseInsensitive));
    return s;
}

QList<ChartRow> EmployeeRows(Database &employee, const EmployeeFilters &filters, TdmEmpDts *dm, const QString &userCode)
{
    Statement base{QStringLiteral("Select * from Master"), {}};
    if (dm) {
        const EmployeeFilter filter = dm->BuildEmployeeFilter(base.sql, userCode);
        if (filter.ok)
            base = {filter.sql, filter.values};
    }
    Statement s = RowsStatement(base, filters);
    // Added last, because RowsStatement appends its conditions to the end of the text.
    s.sql += QStringLiteral(" order by Master.StaffNo");
    const ResultSet rs = employee.select(s.sql, s.values);
    const int staff = rs.columnIndex(QStringLiteral("StaffNo"));
    const int post = rs.columnIndex(QStringLiteral("PostName"));
    const int fore = rs.columnIndex(QStringLiteral("Forenames"));
    const int sur = rs.columnIndex(QStringLiteral("Surname"));
    QList<ChartRow> rows;
    for (const QVariantList &r : rs.rows) {
        QString caption = post >= 0 ? r.value(post).toString().trimmed() : QString();
        // Without a post name the caption is forenames and surname; the outer trim removes the
        // joining blank when one of them is empty.
        if (caption.isEmpty())
            caption = (r.value(fore).toString().trimmed() + QLatin1Char(' ') + r.value(sur).toString().trimmed()).trimmed();
        rows.append({caption, r.value(staff).toString()});
    }
    return rows;
}

Statement BarsStatement(bool allEmployees, const QString &staffNo, const EmployeeFilters &filters, bool restricted,
                        const QStringList &categories)
{
    Statement s;
    // The filters name columns of Master, so the statement for all employees joins that table. The
    // join condition already supplies the WHERE, hence `first` is false. For a single employee the
    // filters are not applied.
    if (allEmployees) {
        s.sql = QStringLiteral("Select Absence.* from Absence, Master where (Absence.Staffno = Master.StaffNo)");
        KESTRUM_UNITY_ID::appendFilters(s, filters, false);
    } else {
        s.sql = QStringLiteral("Select * from Absence where Staffno = :StaffNo");
        s.values.insert(QStringLiteral("StaffNo"), staffNo);
    }
    if (restricted) {
        // An empty IN list is not valid SQL in general, so a restriction to no categories becomes
        // a condition that is never true and the query returns no bars.
        if (categories.isEmpty()) {
            s.sql += QStringLiteral(" and 1 = 0");
        } else {
            QStringList names;
            for (int i = 0; i < categories.size(); ++i) {
                // Two categories give "in (:Cat0, :Cat1)", each name with its own bound value.
                names << QStringLiteral(":Cat%1").arg(i);
                s.values.insert(QStringLiteral("Cat%1").arg(i), categories[i]);
            }
            s.sql += QStringLiteral(" and Absence.ACategory in (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
    }
    // IKey settles the order of absences that start on the same day, so the bars come back in the
    // same order each time.
    s.sql += allEmployees ? QStringLiteral(" order by Absence.Staffno, Absence.StartDate, Absence.IKey")
                          : QStringLiteral(" order by StartDate, IKey");
    return s;
}

QStringList AllCategories(Database &employee)
{
    QStringList out;
    // Grouping gives each category once; a null category comes out as an empty string.
    const ResultSet rs = employee.select(QStringLiteral("Select ACategory from Absence group by ACategory"));
    for (const QVariantList &row : rs.rows)
        out << row.value(0).toString();
    return out;
}

QColor PaletteColour(int j)
{
    static const QColor palette[16] = {
        QColor(0, 0, 0),       QColor(128, 0, 0),   QColor(0, 128, 0),   QColor(128, 128, 0),
        QColor(0, 0, 128),     QColor(128, 0, 128), QColor(0, 128, 128), QColor(128, 128, 128),
        QColor(192, 192, 192), QColor(255, 0, 0),   QColor(0, 255, 0),   QColor(255, 255, 0),
        QColor(0, 0, 255),     QColor(255, 0, 255), QColor(0, 255, 255), QColor(255, 255, 255),
    };
    // The order the chart hands them out: black, red, green, yellow, blue, white, grey,
    // fuchsia, teal, navy, maroon, lime, olive, purple, silver, aqua.
    static const int order[16] = {0, 9, 2, 11, 12, 15, 7, 13, 6, 4, 1, 10, 3, 5, 8, 14};
    // The double modulo accepts any index, negative ones too: 17 becomes 1 and gives red, and -1
    // becomes 15 and gives aqua.
    return palette[order[((j % 16) + 16) % 16]];
}

// Red sits in the lowest byte and blue in the third: pure red gives 255 and pure blue 16711680.
// Alpha is not kept.
int ColourToBgr(const QColor &c)
{
    return (c.blue() << 16) | (c.green() << 8) | c.red();
}

// The inverse of ColourToBgr; bits above the third byte are ignored, so 255 gives pure red.
QColor ColourFromBgr(int v)
{
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// A missing key reads as 0. The keys must stay the same as in WriteChartColours, or a saved colour
// is not found again.
ChartColours ReadChartColours()
{
    const IniFile ini(QStringLiteral("Reraru.Ini"));
    ChartColours c;
    c.chartBack = ini.readInteger(KESTRUM_UNITY_ID::kSection, QStringLiteral("ChartBackColour"), 0);
    c.axisBack = ini.readInteger(KESTRUM_UNITY_ID::kSection, QStringLiteral("AxisBackColour"), 0);
    c.axisText = ini.readInteger(KESTRUM_UNITY_ID::kSection, QStringLiteral("AxisText"), 0);
    c.legendBack = ini.readInteger(KESTRUM_UNITY_ID::kSection, QStringLiteral("LegendBackColour"), 0);
    c.monthNumber = ini.readInteger(KESTRUM_UNITY_ID::kSection, QStringLiteral("MonthNumber"), 0);
    c.nonWork = ini.readInteger(KESTRUM_UNITY_ID::kSection, QStringLiteral("NonWork"), 0);
    return c;
}

void WriteChartColours(const ChartColours &c)
{
    IniFile ini(QStringLiteral("Reraru.Ini"));
    ini.writeInteger(KESTRUM_UNITY_ID::kSection, QStringLiteral("ChartBackColour"), c.chartBack);
    ini.writeInteger(KESTRUM_UNITY_ID::kSection, QStringLiteral("AxisBackColour"), c.axisBack);
    ini.writeInteger(KESTRUM_UNITY_ID::kSection, QStringLiteral("AxisText"), c.axisText);
    ini.writeInteger(KESTRUM_UNITY_ID::kSection, QStringLiteral("LegendBackColour"), c.legendBack);
    ini.writeInteger(KESTRUM_UNITY_ID::kSection, QStringLiteral("MonthNumber"), c.monthNumber);
    ini.writeInteger(KESTRUM_UNITY_ID::kSection, QStringLiteral("NonWork"), c.nonWork);
}

// Returns with `found` false and nothing edited when the employee or the absence is not there. The
// caller reads the dates and duration really stored from `end`, `cut` and `daysLost`, since they
// can differ from the bar as dropped.
MoveResult MoveAbsence(TEmpAbsRules &rules, Query &absences, Query &master, Database &employee, TLogFile &log,
                       const BarChange &change, const QDate &leaveYearEnd, double hoursPerDay, const QString &unitText)
{
    MoveResult result;
    const QDate start = change.start;
    // The chart draws a bar up to the day after its last day.
    QDate end = change.endExclusive.addDays(-1);
    // Only a bar that crosses the year end is cut: with a year ending 31 March, 29 March to 2
    // April becomes 29 to 31 March. A bar starting after the year end keeps its dates.
    if (leaveYearEnd.isValid() && start <= leaveYearEnd && end > leaveYearEnd) {
        dialogs::showMessage(MessageHeading(179) + MessageText(179));
        end = leaveYearEnd;
        result.cut = true;
    }
    if (!master.locate(QStringLiteral("StaffNo"), change.staffNo))
        return result;
    absences.close();
    // The parameter is set while the query is closed, so that reopening it fetches this employee's
    // absences.
    absences.paramByName(QStringLiteral("EmpNo")).setAsString(change.staffNo);
    absences.open();
    if (!absences.locate(QStringLiteral("IKey"), change.absenceKey)
        || absences.fieldByName(QStringLiteral("IKey")).asInteger() != change.absenceKey)
        return result; // gone: nothing is edited
    result.found = true;
    result.end = end;

    rules.ApplySchemeUnits();
    absences.edit();
    absences.fieldByName(QStringLiteral("StartDate")).setAsDateTime(QDateTime(start, QTime(0, 0)));
    absences.fieldByName(QStringLiteral("EndDate")).setAsDateTime(QDateTime(end, QTime(0, 0)));
    const double workingDays = WorkingDaysBetween(rules.IncludeWeekends, rules.IncludeExceptions, start, end);
    // The working days are kept apart from `days`, which may turn into hours: 3 working days at
    // 7.5 hours a day give 22.5. The other unit below starts again from the working days.
    double days = workingDays;
    if (unitText.toUpper() == QLatin1String("HOURS"))
        days *= hoursPerDay;
    // Rounds to two decimals by way of text, so 7.333 is stored as 7.33; the trim removes the
    // padding of the fixed width.
    days = QString::asprintf("%8.2f", days).trimmed().toDouble();
    result.daysLost = days;
    absences.fieldByName(QStringLiteral("DaysLost")).setAsFloat(days);
    // The duration goes into DaysLost and also into the field the rules name for the main unit, if
    // the query has that field.
    if (Field *f = absences.findField(rules.MainDurationField()))
        f->setAsFloat(days);
    // The other unit follows, as the absence screen proposes it for the same dates: the
    // absence-scheme totals read it.
    if (Field *f = absences.findField(rules.OtherDurationField())) {
        // In hours mode the other unit is plain days. Otherwise it is hours: 3 days at 37.5 weekly
        // hours give 3 * 37.5 / 5 = 22.5, with 7 as the divisor when weekends count.
        const double other = rules.HoursMode() ? workingDays
                                               : workingDays * rules.WeeklyHours() / (rules.IncludeWeekends ? 7.0 : 5.0);
        f->setAsFloat(QString::asprintf("%8.2f", other).trimmed().toDouble());
    }

    // The cost of the new duration on the pay record in force at the start.
    const ResultSet pay = employee.select(QStringLiteral("select NPay, PayBasis, ContractualHours, HourlyRate from PayHist "
                                                         "where FromDate <= :PayDate and StaffNo = :StaffNo order by FromDate desc"),
                                          {{QStringLiteral("PayDate"), QDateTime(start, QTime(0, 0))},
                                           {QStringLiteral("StaffNo"), change.staffNo}});
    const float cost = LocalCostOfDuration(pay.value(0, QStringLiteral("PayBasis")).toString(), pay.value(0, QStringLiteral("NPay")).toFloat(),
                                           pay.value(0, QStringLiteral("ContractualHours")).toFloat(),
                                           pay.value(0, QStringLiteral("HourlyRate")).toFloat(), QString::number(days), unitText);
    absences.fieldByName(QStringLiteral("NCost")).setAsFloat(cost);
    rules.wpCalculateTotalCost();
    absences.post();

    // The day rows follow the new dates; the balance and the totals follow the day rows.
    rules.EditAbsenceDays(change.staffNo, change.absenceKey, start, end, false, rules.IncludeWeekends, rules.IncludeExceptions,
                          false, false, rules.SchemeUnits);
    rules.LoadLeaveYear();
    rules.FetchServiceDays();
    try {
        // The absence and the figures that depend on it share one unit, so neither is committed
        // without the other.
        ChangeLogUnit unit(log, employee);
        log.ApplyAndLog(employee, {&absences});
        rules.WriteAfterAbsence(false, 0);
        unit.commit();
    } catch (...) {
        // Drops both what the rules had prepared and the cached edits of the absence, so that a
        // later write does not pick up a move that failed.
        rules.CancelPrepared();
        absences.cancelUpdates();
        throw;
    }
    return result;
}

} // namespace scheduler
