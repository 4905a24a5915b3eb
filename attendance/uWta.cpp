/*
 * Works out two reports for a list of employees, weekly hours with a 13-week average and days that
 * break the lunch-break limits, and turns them into text tables and a workbook. WtaEmployees
 * supplies the list, and the row functions query the database and drop staff who aren't on it. The
 * table functions then format the rows in the column order of the matching titles, ready for
 * SaveTableToWorkbook.
 */
#include "uWta.h"

#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "Workbook.h"

#include <QHash>
#include <cmath>

namespace { namespace KESTRUM_UNITY_ID {

// A day time as hours since midnight; empty when the time was not entered.
std::optional<double> hoursOf(const QVariant &v)
{
    // A blank time is kept apart from midnight, which is a real 0.0; 07:30 gives 7.5.
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return std::nullopt;
    const QTime t = v.toDateTime().time();
    return t.hour() + t.minute() / 60.0 + t.second() / 3600.0;
}

const char *const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

QString two(double v)
{
    return QString::number(v, 'f', 2);
}

} } // namespace KESTRUM_UNITY_ID

namespace attendance {

using namespace KESTRUM_UNITY_ID;

// The first rule that applies decides, so each stretch is tested against 6 hours before 4.5. For a
// day from 08:00 to 16:00, a lunch from 12:00 to 12:10 is under 0.25 hours and gives kWta45Text.
// One until 12:20 passes that test but is under 0.5, and the 8-hour span gives kWta6Text. One
// until 12:30 gives an empty text.
QString DayBreakException(std::optional<double> s, std::optional<double> ls, std::optional<double> le,
                          std::optional<double> e)
{
    if (s && ls) {
        if (*ls - *s > 6)
            return kWta6Text;
        if (*ls - *s > 4.5)
            return kWta45Text;
    }
    if (le && e) {
        if (*e - *le > 6)
            return kWta6Text;
        if (*e - *le > 4.5)
            return kWta45Text;
    }
    if (s && ls && le && e) {
        if (*le - *ls < 0.25 && *e - *s > 4.5)
            return kWta45Text;
        if (*le - *ls >= 0.5)
            return {};
        if (*e - *s > 6)
            return kWta6Text;
    }
    return {};
}

QList<WtaEmployee> WtaEmployees(Query &list)
{
    QList<WtaEmployee> out;
    if (!list.active())
        return out;
    // The walk moves the caller's own dataset, so its record number is kept and put back, with
    // controls disabled meanwhile. 0 stands for an empty list, which has no place to return to.
    const int pos = list.isEmpty() ? 0 : list.recNo();
    list.disableControls();
    for (list.first(); !list.eof(); list.next()) {
        out.append({list.fieldByName(QStringLiteral("Staffno")).asString(), list.fieldByName(QStringLiteral("forenames")).asString(),
                    list.fieldByName(QStringLiteral("Surname")).asString(), list.fieldByName(QStringLiteral("Department")).asString(),
                    list.fieldByName(QStringLiteral("Division")).asString()});
    }
    if (pos > 0)
        list.setRecNo(pos);
    list.enableControls();
    return out;
}

QList<WtaWeekRow> WtaWeekRows(Database &employee, const QList<WtaEmployee> &list, const QDate &from, const QDate &to)
{
    // Holds pointers into `list`, so that must stay unchanged while the map is in use; of two
    // entries with one staff number the later wins.
    QHash<QString, const WtaEmployee *> byStaff;
    for (const WtaEmployee &e : list)
        byStaff.insert(e.staffNo, &e);
    // Reading starts 91 days before `from`, enough for the 12 earlier week ends a row needs (84
    // days). The upper bound is the day after `to`, exclusive, so a time of day on `to` itself
    // still counts.
    const ResultSet weeks = employee.select(
        QStringLiteral("select StaffNo, WeekendDate, TotalHours from TIMES where WeekendDate >= :earliest "
                       "and WeekendDate < :to order by StaffNo, WeekendDate"),
        {{QStringLiteral("earliest"), QDateTime(from.addDays(-91), QTime(0, 0))},
         {QStringLiteral("to"), QDateTime(to.addDays(1), QTime(0, 0))}});
    // Hours by staff number and week end (the first row of a week counts).
    QHash<QString, QHash<QDate, double>> hours;
    for (int r = 0; r < weeks.rows.size(); ++r) {
        auto &h = hours[weeks.value(r, QStringLiteral("StaffNo")).toString()];
        const QDate end = weeks.value(r, QStringLiteral("WeekendDate")).toDateTime().date();
        if (!h.contains(end))
            h.insert(end, weeks.value(r, QStringLiteral("TotalHours")).toDouble());
    }
    QList<WtaWeekRow> out;
    for (int r = 0; r < weeks.rows.size(); ++r) {
        const QString staff = weeks.value(r, QStringLiteral("StaffNo")).toString();
        const QDate end = weeks.value(r, QStringLiteral("WeekendDate")).toDateTime().date();
        if (end < from || !byStaff.contains(staff))
            continue;
        WtaWeekRow row;
        row.employee = *byStaff.value(staff);
        row.weekEnd = end;
        double sum = 0;
        // The row's own week (i = 0) goes into hours[12], the one 84 days earlier into hours[0]. A
        // week without a row at exactly that date counts as 0, and the sum is still divided by 13.
        for (int i = 0; i <= 12; ++i) {
            const double v = hours.value(staff).value(end.addDays(-7 * i), 0.0);
            row.hours[12 - i] = v;
            // The rounded figure is summed, so the average agrees with the two-decimal hours in
            // the table.
            sum += two(v).toDouble();
        }
        row.average = sum / 13;
        out.append(row);
    }
    return out;
}

QList<WtaExceptionRow> WtaExceptionRows(Database &employee, const QList<WtaEmployee> &list, const QDate &from,
                                        const QDate &to)
{
    QHash<QString, const WtaEmployee *> byStaff;
    for (const WtaEmployee &e : list)
        byStaff.insert(e.staffNo, &e);
    const ResultSet lines = employee.select(
        QStringLiteral("select * from TmeSheet where WeekendDate >= :from and WeekendDate < :to order by StaffNo, WeekendDate"),
        {{QStringLiteral("from"), QDateTime(from, QTime(0, 0))}, {QStringLiteral("to"), QDateTime(to.addDays(1), QTime(0, 0))}});
    QList<WtaExceptionRow> out;
    for (int r = 0; r < lines.rows.size(); ++r) {
        const QString staff = lines.value(r, QStringLiteral("StaffNo")).toString();
        if (!byStaff.contains(staff))
            continue;
        const QDate end = lines.value(r, QStringLiteral("WeekendDate")).toDateTime().date();
        // The column prefix follows from the date, so a week may end on any weekday: a Sunday end
        // reads SunStart first, then SatStart. The query filters on the week end, so days up to
        // six before `from` can appear.
        for (int back = 0; back < 7; ++back) {
            const QDate day = end.addDays(-back);
            const QString p = QString::fromLatin1(kDays[day.dayOfWeek() - 1]);
            const QString text = DayBreakException(hoursOf(lines.value(r, p + QStringLiteral("Start"))),
                                                   hoursOf(lines.value(r, p + QStringLiteral("LunchStart"))),
                                                   hoursOf(lines.value(r, p + QStringLiteral("LunchEnd"))),
                                                   hoursOf(lines.value(r, p + QStringLiteral("End"))));
            if (!text.isEmpty())
                out.append({*byStaff.value(staff), day, text});
        }
    }
    return out;
}

QStringList WtaWeekTitles()
{
    QStringList t{QStringLiteral("Emp. Num."), QStringLiteral("Forenames"), QStringLiteral("Surname"), QStringLiteral("Department"),
                  QStringLiteral("Divison"), QStringLiteral("Week end Date"), QStringLiteral("Average")};
    // Column 1 is the oldest week and 13 the row's own, the order of the row's hours.
    for (int i = 1; i <= 13; ++i)
        t.append(QString::number(i));
    return t;
}

QStringList WtaExceptionTitles()
{
    return {QStringLiteral("Emp. Num."), QStringLiteral("Forenames"), QStringLiteral("Surname"), QStringLiteral("Department"),
            QStringLiteral("Divison"), QStringLiteral("Date"), QStringLiteral("Exception")};
}

QList<QStringList> WtaWeekTable(const QList<WtaWeekRow> &rows)
{
    QList<QStringList> out;
    for (const WtaWeekRow &r : rows) {
        QStringList cells{r.employee.staffNo, r.employee.forenames, r.employee.surname, r.employee.department,
                          r.employee.division, r.weekEnd.toString(QStringLiteral("dd/MM/yyyy")), two(r.average)};
        for (double h : r.hours)
            cells.append(two(h));
        out.append(cells);
    }
    return out;
}

QList<QStringList> WtaExceptionTable(const QList<WtaExceptionRow> &rows)
{
    QList<QStringList> out;
    for (const WtaExceptionRow &r : rows)
        out.append({r.employee.staffNo, r.employee.forenames, r.employee.surname, r.employee.department, r.employee.division,
                    r.date.toString(QStringLiteral("dd/MM/yyyy")), r.exception});
    return out;
}

void SaveTableToWorkbook(const QStringList &titles, const QList<QStringList> &rows, const QString &path)
{
    office::WorkbookData book;
    office::Sheet sheet;
    sheet.name = QStringLiteral("Sheet1");
    for (int c = 0; c < titles.size(); ++c)
        sheet.at(1, c + 1).value = titles.at(c);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            // Columns from index 6 on hold the figures, Average being the first in the week table;
            // text there that doesn't parse as a number stays text. Cells count from 1 and the
            // titles take row 1, hence r + 2.
            bool isNumber = false;
            const double v = rows.at(r).at(c).toDouble(&isNumber);
            // Staff numbers stay text even when they are digits.
            sheet.at(r + 2, c + 1).value = (isNumber && c >= 6) ? QVariant(v) : QVariant(rows.at(r).at(c));
        }
    }
    book.sheets.append(sheet);
    office::writeWorkbook(book, path);
}

} // namespace attendance
