/*
 * Builds weekly hours sheets as HTML for a foreman to fill in and sign, and keeps the staff lists
 * of groups and foremen. LoadSheetEmployee gathers one employee's week from the employee and
 * production databases into a SheetEmployee, and AppendEmployeeSheet turns that into table lines
 * without touching a database. A complete page is the lines of SheetHeader, AppendEmployeeSheet
 * and SheetFooter in that order, handed to WriteSheetFile. The group and subordinate lists are
 * changed through cached queries whose changes are applied and logged inside one ChangeLogUnit.
 */
#include "uSupSheets.h"

#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "uStaffKey.h"
#include "logfile.h"
#include "uLeave.h"
#include "uMessages.h"
#include "uSysNo.h"
#include "uTemplates.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <cmath>

namespace { namespace KESTRUM_UNITY_ID {

// Midnight at the start of the day, the form in which dates are bound to the queries; a comparison
// with "=" therefore finds only rows stored at midnight.
QDateTime at(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// English whatever the locale of the machine, because the name is also compared with the
// ADayOfWeek columns and not just printed.
QString dayName(const QDate &d)
{
    return QLocale(QLocale::English).dayName(d.dayOfWeek(), QLocale::LongFormat);
}

// A null or unreadable value has no valid time and gives an empty text.
QString timeText(const QVariant &v)
{
    return v.toDateTime().time().toString(QStringLiteral("hh:mm"));
}

// The result is finished HTML holding only times and fixed tags, which is why AppendEmployeeSheet
// puts it into a cell without escaping it.
QString eventText(const QVariant &start, const QVariant &end, bool isBreak)
{
    const QString text = timeText(start) + QStringLiteral("<br>") + timeText(end);
    return isBreak ? QStringLiteral("<strong>") + text + QStringLiteral("</strong>") : text;
}

const QString kBreakCell = QStringLiteral("  <td><p align=\"center\"><font size=\"2\">B:<input type=\"checkbox\" name=\"C1\" value=\"OFF\">__</font></p></td>");
const QString kSickCell = QStringLiteral("  <td><p align=\"center\"><font size=\"2\">S:<input type=\"checkbox\" name=\"C1\" value=\"OFF\">__</font></p></td>");

} } // namespace KESTRUM_UNITY_ID

namespace attendance {

using namespace KESTRUM_UNITY_ID;

// Moves the week beginning forward to the weekday on which the cycle starts. Six steps are enough
// to reach any other weekday: with a Monday and a cycle starting on a Thursday, three steps give
// the Thursday of the same week. Without a valid cycle start the week beginning stays.
QDate SheetStartDate(const QDate &weekBeginning, const QDate &cycleStart)
{
    QDate s = weekBeginning;
    if (!cycleStart.isValid())
        return s;
    for (int i = 0; i < 6 && s.dayOfWeek() != cycleStart.dayOfWeek(); ++i)
        s = s.addDays(1);
    return s;
}

// Minutes as hours rounded to two decimals: 450 gives 7.5, and 95 gives 158.33 hundredths, so
// 1.58. Whole minutes never fall on a half hundredth, so the tie rule matters only for fractions
// of a minute.
double SheetHours(double minutes)
{
    return std::nearbyint(minutes / 60.0 * 100.0) / 100.0; // the default rounding mode: half to even
}

// Fifteen significant digits hide the binary noise of added fractions (0.1 + 0.2 prints as 0.3)
// and leave no trailing zeros: 8 prints as "8", not "8.00".
QString SheetNumber(double value)
{
    return QString::number(value, 'g', 15);
}

// Sums the stored week rows of one employee. Without rows the result goes back with found not set,
// which makes LoadSheetEmployee fall back to the template's events.
LastWeekTotals LastWeekFigures(Database &employee, const QString &staffNo, const QDate &weekDate)
{
    LastWeekTotals t;
    const ResultSet rows = employee.select(
        QStringLiteral("select IActualHours, NMorningOT, NOT1, NOT2, NOT3 from ttplWeek where StaffNo = :s and DWeekDate = :w order by DDayOfWeek"),
        {{QStringLiteral("s"), staffNo}, {QStringLiteral("w"), at(weekDate)}});
    if (rows.rows.isEmpty())
        return t;
    t.found = true;
    // Rows are matched to days by position in date order, not by name. The first seven fill the
    // day figures; an eighth row, if there is one, has no day cell and counts only in the totals,
    // and later rows are ignored.
    for (int k = 0; k < rows.rows.size() && k < 8; ++k) {
        const QVariantList &r = rows.rows.at(k);
        const double hours = SheetHours(r.value(0).toDouble());
        if (k < 7)
            t.day[k] = hours;
        // Each row is rounded before it is added, so the total agrees with the rounded day figures
        // printed beside it. Two rows of 95 minutes give 1.58 + 1.58 = 3.16, where rounding the
        // 190 minutes at the end would give 3.17.
        t.total += hours;
        t.morningOT += SheetHours(r.value(1).toDouble());
        t.ot1 += SheetHours(r.value(2).toDouble());
        t.ot2 += SheetHours(r.value(3).toDouble());
        t.ot3 += SheetHours(r.value(4).toDouble());
    }
    return t;
}

// The planned events of one weekday in a week template, by start time. Both names are put in upper
// case on both sides, so the case in which they were stored does not matter.
QStringList TemplateDayEvents(Database &production, const QString &day, const QString &weekTemplate)
{
    QStringList out;
    const ResultSet rows = production.select(
        QStringLiteral("select TStart, TEnd, LBreak from TTplDay where upper(ADayTemplate) = :t and upper(ADayOfWeek) = :d order by TStart"),
        {{QStringLiteral("t"), weekTemplate.toUpper()}, {QStringLiteral("d"), day.toUpper()}});
    // LBreak is read as text: only "TRUE", in any case and with outer blanks ignored, makes the
    // event bold as a break; a null does not.
    for (const QVariantList &r : rows.rows)
        out << eventText(r.value(0), r.value(1), r.value(2).toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0);
    return out;
}

// The events recorded for one weekday of the given week, by start time. None is marked as a break,
// since the query reads no break flag.
QStringList LastWeekDayEvents(Database &employee, const QString &staffNo, const QString &day, const QDate &weekDate)
{
    QStringList out;
    const ResultSet rows = employee.select(
        QStringLiteral("select TEventTimeStart, TEventTimeEnd from TempHrs where StaffNo = :s and DWeekDate = :w "
                       "and upper(ADayOfWeek) = :d order by TEventTimeStart"),
        {{QStringLiteral("s"), staffNo}, {QStringLiteral("w"), at(weekDate)}, {QStringLiteral("d"), day.toUpper()}});
    for (const QVariantList &r : rows.rows)
        out << eventText(r.value(0), r.value(1), false);
    return out;
}

// Looks for annual leave on one day. The range runs from midnight up to, but not including, the
// next midnight, so a row stored with a time of day is found too. With several rows the earliest
// counts alone; without any, duration keeps the caller's value.
bool AnnualLeaveOnDate(Database &employee, const QString &staffNo, const QDate &date, double &duration)
{
    const ResultSet rows = staffkey::Select(
        employee,
        QStringLiteral("select b.NDuration from tAbsDate b, Absence a where a.IKey = b.IAbsNo and {staff} "
                       "and upper(a.IsAnnualLeave) = 'TRUE' and b.DDate >= :d and b.DDate < :e order by b.DDate"),
        {{QStringLiteral("s"), staffNo}, {QStringLiteral("d"), at(date)}, {QStringLiteral("e"), at(date.addDays(1))}},
        QStringLiteral("a.StaffNo"));
    if (rows.rows.isEmpty())
        return false;
    duration = rows.rows.first().value(0).toDouble();
    return true;
}

// Collects everything AppendEmployeeSheet prints for one employee. The order matters: the start
// date and the week template must be settled first, because last week's figures, the day loop and
// the allowances all depend on them.
SheetEmployee LoadSheetEmployee(Database &employee, Database &production, const QString &staffNo, const QString &name,
                                const QString &templateName, bool lastWeek, const QDate &weekBeginning)
{
    SheetEmployee e;
    e.staffNo = staffNo;
    e.name = name;
    const ResultSet cycle = production.select(
        QStringLiteral("select ACycleTemplate, DCycleStart, IDays from TtplCyc where upper(ACycleTemplate) = :c"),
        {{QStringLiteral("c"), templateName.toUpper()}});
    QString week = templateName; // a template naming no cycle is the week template itself
    if (!cycle.rows.isEmpty()) {
        const QDateTime cycleStart = cycle.rows.first().value(1).toDateTime();
        // The sheet may start later than the week asked for, on the weekday of the cycle; from
        // here on e.start and not weekBeginning is the first day.
        e.start = SheetStartDate(weekBeginning, cycleStart.date());
        CycleWeekTemplate(cycle.rows.first().value(0).toString(), cycle.rows.first().value(2).toInt(), week, at(e.start), cycleStart);
    } else {
        e.start = weekBeginning;
    }
    if (lastWeek) {
        e.last = LastWeekFigures(employee, staffNo, e.start.addDays(-7));
        // Last week's figures are shown only when they were asked for and rows exist, so this flag
        // can be false although the caller passed true.
        e.lastWeek = e.last.found;
    }
    const ResultSet weekRows = production.select(QStringLiteral("select ADayOfWeek, IHours from TTplWeek where upper(ATemplate) = :w"),
                                                 {{QStringLiteral("w"), week.toUpper()}});
    // A holiday scheme in hours counts the leave as it stands; a days scheme by the day's hours.
    const ResultSet scheme = employee.select(QStringLiteral("select ISchemeID from Master where StaffNo = :s"), {{QStringLiteral("s"), staffNo}});
    // An employee without a Master row or with a null scheme is treated as having a scheme in
    // days. The type is compared with the translated word for hours, so both sides follow the
    // program's language.
    const bool hoursScheme = !scheme.rows.isEmpty() && !scheme.rows.first().value(0).isNull()
        && SchemeType(scheme.rows.first().value(0).toInt()).toUpper() == TranslateMessage(QStringLiteral("HOURS")).toUpper();
    for (int k = 0; k < 7; ++k) {
        const QDate d = e.start.addDays(k);
        // Inside the loop this weekday name hides the parameter name, which was already copied
        // into e.name.
        const QString name = dayName(d);
        for (const QVariantList &r : weekRows.rows) {
            // The first row of that weekday wins; a day without a row keeps its initial expected
            // hours.
            if (r.value(0).toString().compare(name, Qt::CaseInsensitive) == 0) {
                e.expected[k] = SheetHours(r.value(1).toDouble());
                break;
            }
        }
        double duration = 0;
        // The expected hours must be set before this step, as a scheme in days multiplies by them:
        // half a day (0.5) on a day of 7.5 hours becomes 3.75, while a scheme in hours leaves a
        // duration of 4 at 4.
        if (AnnualLeaveOnDate(employee, staffNo, d, duration)) {
            e.holiday[k] = true;
            e.holidayAmount[k] = duration * (hoursScheme ? 1.0 : e.expected[k]);
        }
        // One source serves the whole week: either all seven days show last week's recorded events
        // or all show the template's, never a mixture.
        e.events[k] = e.lastWeek ? LastWeekDayEvents(employee, staffNo, name, e.start.addDays(-7)) : TemplateDayEvents(production, name, week);
    }
    // An allowance has to cover the whole sheet week: started by the first day and either
    // open-ended or ending no earlier than the seventh. One that begins or ends in the middle of
    // the week is left out.
    const ResultSet allowances = employee.select(
        QStringLiteral("select ASPCode, ASPDesc, NOccurance, NRate from tempSP where StaffNo = :s and ((DStart <= :a and DEnd >= :b) "
                       "or (DStart <= :a and DEnd is null)) order by DStart"),
        {{QStringLiteral("s"), staffNo}, {QStringLiteral("a"), at(e.start)}, {QStringLiteral("b"), at(e.start.addDays(6))}});
    for (const QVariantList &r : allowances.rows)
        e.allowances << SheetAllowance{r.value(0).toString(), r.value(1).toString(), r.value(2).toDouble(), r.value(3).toDouble()};
    return e;
}

// The first lines of the page. The declared charset has to agree with WriteSheetFile, which
// encodes the lines as UTF-8. The user name stands inside a quoted attribute, so its quotes must
// be escaped as well, which esc does.
QStringList SheetHeader(const QString &userName, const QDateTime &now)
{
    return {QStringLiteral("<html>"),
            QStringLiteral("<head>"),
            QStringLiteral("<meta http-equiv=\"Content-Type\""),
            QStringLiteral("content=\"text/html; charset=utf-8\">"),
            QStringLiteral("<title>Pelmora</title>"),
            QStringLiteral("</head>"),
            QStringLiteral("<br>"),
            QStringLiteral("<body bgcolor=\"#FFFFFF\">"),
            QStringLiteral("<body>"),
            QStringLiteral("<p><font size=\"4\"><strong>Kestrum </strong></font></p>"),
            QStringLiteral("<Input type=\"hidden\" Name=\"Pelmora\" Value=\"Compiled on ") + now.toString(QStringLiteral("dd/MM/yyyy hh:mm"))
                + QStringLiteral(" by ") + esc(userName) + QStringLiteral("\">")};
}

// Closes the body and the page, so it must come after the last employee table. The time is passed
// in, which lets the caller give header and footer the same moment.
QStringList SheetFooter(const QString &foreman, const QString &userName, const QDateTime &now)
{
    return {QStringLiteral("<p><strong>Foreman</strong> :") + esc(foreman) + QStringLiteral("  </p>"),
            QStringLiteral("<p><strong>Signed</strong>:________________________ <strong>On</strong>:_____________</p>"),
            QStringLiteral("<p><strong>Printed By ") + esc(userName) + QStringLiteral(" at ") + now.toString(QStringLiteral("hh:mm:ss"))
                + QStringLiteral(" on ") + now.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("</strong></p>"),
            QStringLiteral("</body>"),
            QStringLiteral("</html>")};
}

// Appends one table of nine columns: a label, the seven days and the totals, with widths of 20 + 7
// x 9 + 17 = 100 percent. Each row must fill all nine, or the later cells move under the wrong
// day. With last week's figures present, they are added in bold beside the current ones.
void AppendEmployeeSheet(QStringList &l, const SheetEmployee &e)
{
    const bool lw = e.lastWeek;
    l << QStringLiteral("<font size=\"2\"><table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\">");
    // Row 1: the name and the days.
    l << QStringLiteral("<tr>") << QStringLiteral("  <td width=\"20%\"><strong>Employee:</strong> ") + esc(e.name) + QStringLiteral("</td>");
    for (int k = 0; k < 7; ++k)
        l << QStringLiteral("     <td width=\"9%\"><strong>") + dayName(e.start.addDays(k)) + QStringLiteral("</strong></td>");
    l << QStringLiteral("     <td width=\"17%\"><strong>Totals</strong></td>") << QStringLiteral(" </tr>");
    // Row 2: expected hours, last week's beside them.
    l << QStringLiteral("<tr>")
      << QStringLiteral("     <td width=\"20%\"><strong><Font size=\"2\">Week of: ") + e.start.toString(QStringLiteral("dd/MM/yyyy"))
             + QStringLiteral("</Font></strong></td>");
    // The normal hours are added up from the seven expected values here, while last week's total
    // comes ready from LastWeekFigures and may include an eighth row.
    double total = 0;
    for (int k = 0; k < 7; ++k) {
        total += e.expected[k];
        QString cell = QStringLiteral("  <TD><p align=\"center\"><font size =\"2\">(") + SheetNumber(e.expected[k]);
        cell += lw ? QStringLiteral(")<strong>(") + SheetNumber(e.last.day[k]) + QStringLiteral(")</strong>:___</FONT></P></td>")
                   : QStringLiteral("):___</FONT></P></td>");
        l << cell;
    }
    l << QStringLiteral("<TD><Font size =\"2\">Normal Hours(") + SheetNumber(total)
             + (lw ? QStringLiteral(")<Strong>(") + SheetNumber(e.last.total) + QStringLiteral(")</Strong>:_____</Font></td>")
                   : QStringLiteral("):_____</Font></td>"))
      << QStringLiteral("    </tr> ");
    // Row 3: breaks.
    l << QStringLiteral("<tr>") << QStringLiteral("  <td><p align=\"left\"><font size=\"2\"><strong>Breaks</strong></font></p></td>");
    for (int k = 0; k < 7; ++k)
        l << kBreakCell;
    l << (lw ? QStringLiteral(" <td><Font size =\"2\">Morning OT(0)<Strong>(") + SheetNumber(e.last.morningOT) + QStringLiteral("</Strong>):_______</FONT></td>")
             : QStringLiteral(" <td><Font size =\"2\">Morning OT(0):_______</FONT></td>"))
      << QStringLiteral("</tr>");
    // Row 4: holidays.
    l << QStringLiteral("<tr>") << QStringLiteral("<td><Font size=\"2\"><strong>Holidays</strong></font></td>");
    for (int k = 0; k < 7; ++k) {
        // Booked leave prints a ticked box with its amount; other days get an empty box and a
        // blank to fill in by hand.
        if (e.holiday[k])
            l << QStringLiteral("<TD> <p align=\"center\"> <Font size=\"2\">H:<input type=\"checkbox\" checked name=\"C1\" value=\"ON\">")
                     + SheetNumber(e.holidayAmount[k]) + QStringLiteral(" </FONT></p></TD>");
        else if (k == 0)
            l << QStringLiteral("<td><p align=\"center\">H:<input type=\"checkbox\" name=\"C1\" value=\"OFF\">__ </p> </td>");
        else
            l << QStringLiteral("<td><p align=\"center\"><Font size=\"2\">H:<input type=\"checkbox\" name=\"C1\" value=\"OFF\">__ </p> </td>");
    }
    l << (lw ? QStringLiteral("        <td><Font size =\"2\">Overtime 1(0)(<Strong>") + SheetNumber(e.last.ot1) + QStringLiteral(")</Strong>:____</FONT></td>")
             : QStringLiteral("        <td><Font size =\"2\">Overtime 1(0):____</FONT></td>"))
      << QStringLiteral("    </tr>");
    // Row 5: sick days.
    l << QStringLiteral("<tr>") << QStringLiteral("  <td><p align=\"left\"><font size=\"2\"><strong>Sick Days</strong></font></p></td>");
    for (int k = 0; k < 7; ++k)
        l << kSickCell;
    l << (lw ? QStringLiteral(" <td><Font size =\"2\">Overtime 2(0)(<Strong>") + SheetNumber(e.last.ot2) + QStringLiteral(")</Strong>:_______</font></td>")
             : QStringLiteral(" <td><Font size =\"2\">Overtime 2(0):_______</font></td>"))
      << QStringLiteral("</tr>");
    // Notes, allowances and the day events.
    qsizetype rows = std::max<qsizetype>(7, e.allowances.size() + 3);
    for (const QStringList &events : e.events)
        rows = std::max(rows, events.size());
    // This opens the first row of the block, so the loop below writes a row start only from its
    // second pass on. The rowspan has to equal the number of passes, since the notes cell fills
    // the first column of all those rows.
    l << QStringLiteral("<tr>")
      << QStringLiteral("  <td valign=\"top\" rowspan=\"") + QString::number(rows)
             + QStringLiteral("\" width=\"20%\"><strong>Notes:</strong><p><strong>Allowances:</strong>");
    for (const SheetAllowance &a : e.allowances)
        l << QStringLiteral("<BR><Font size=\"2\"> ") + esc(a.code) + QStringLiteral(" - ") + esc(a.description) + QLatin1Char(' ')
                 + SheetNumber(a.occurrence) + QLatin1Char('@') + SheetNumber(a.rate) + QStringLiteral("</font>");
    l << QStringLiteral("</p>  </td>");
    for (qsizetype j = 0; j < rows; ++j) {
        if (j > 0)
            l << QStringLiteral("<tr>");
        // Days with fewer events than rows get blank cells, which keeps the remaining days in
        // their columns.
        for (const QStringList &events : e.events)
            l << (j < events.size() ? QStringLiteral(" <td>") + events.at(j) + QStringLiteral("</td>") : QStringLiteral(" <td>&nbsp</td>"));
        // The totals column holds third overtime in the first row and the arrears note in the
        // second; the minimum of 7 rows guarantees that both are printed.
        if (j == 0)
            l << (lw ? QStringLiteral(" <td><Font size =\"2\">Overtime 3(0)<Strong>(") + SheetNumber(e.last.ot3) + QStringLiteral(")</Strong>:_______</FONT></td>")
                     : QStringLiteral(" <td><Font size =\"2\">Overtime 3(0):_______</FONT></td>"));
        else if (j == 1)
            l << QStringLiteral(" <td><Font size =\"2\"><Strong>Arrears:</Strong><BR>Include Date of Arrear</FONT></td>");
        else
            l << QStringLiteral(" <td>&nbsp</td>");
        l << QStringLiteral("</tr>");
    }
    l << QStringLiteral("</table></font>") << QStringLiteral("<BR>") << QStringLiteral("<BR>") << QStringLiteral("<BR>");
}

// Builds the path only and creates nothing; the folder has to exist before WriteSheetFile can
// write there. Slashes are taken out of the foreman's name so that it stays one folder level: "A/B
// C" becomes "ABC". The closing slash lets a file name be appended directly.
QString SheetFolder(const QString &localDataFolder, const QString &foremanName, const QDate &today)
{
    QString name = foremanName;
    name.remove(QLatin1Char(' ')).remove(QLatin1Char('\'')).remove(QLatin1Char('/')).remove(QLatin1Char('\\'));
    return QDir(localDataFolder).filePath(QStringLiteral("Sheets/") + name + QLatin1Char('/') + today.toString(QStringLiteral("ddMMyyyy"))) + QLatin1Char('/');
}

// The staff number keeps employees of the same name apart. Slashes are removed because they would
// be read as folders, and trimming avoids a blank before the extension when the number is empty.
QString SheetFileName(const QString &name, const QString &staffNo)
{
    QString file = name + QLatin1Char(' ') + staffNo;
    file.remove(QLatin1Char('/')).remove(QLatin1Char('\\'));
    return file.trimmed() + QStringLiteral(".html");
}

// QSaveFile collects the lines in a temporary file that takes the place of the old one only on
// commit. A failure to open, write or commit therefore keeps the old file; an error during a write
// shows up as a failed commit, so the single writes need no check.
void WriteSheetFile(const QString &fileName, const QStringList &lines)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw DbError(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
    for (const QString &line : lines)
        file.write(line.toUtf8() + "\r\n");
    if (!file.commit())
        throw DbError(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
}

// Adds a group and one member row for each staff number in the list. Posting only fills the cache
// of the two queries; the database changes when ApplyAndLog runs. A blank name is refused before
// any query is opened.
void CreateGroupFromList(Database &employee, TLogFile &log, const QString &name, const QStringList &staffNos)
{
    if (name.trimmed().isEmpty())
        throw DbError(MessageText(202));
    Query names(&employee);
    names.setSql(QStringLiteral("select * from GrpNames where GroupName = :g"));
    // With cached updates the table and its key fields must be named, as they identify the rows
    // when the changes are applied.
    names.setCachedUpdates(true);
    names.setUpdateTable(QStringLiteral("GrpNames"), {QStringLiteral("GroupName")});
    AttachChangeLog(names, log);
    names.paramByName(QStringLiteral("g")).setValue(name);
    names.open();
    Query members(&employee);
    members.setSql(QStringLiteral("select * from Groups where GroupName = :g"));
    members.setCachedUpdates(true);
    members.setUpdateTable(QStringLiteral("Groups"), {QStringLiteral("GroupName"), QStringLiteral("StaffNo")});
    AttachChangeLog(members, log);
    members.paramByName(QStringLiteral("g")).setValue(name);
    members.open();
    names.append();
    names.fieldByName(QStringLiteral("GroupName")).setAsString(name);
    names.fieldByName(QStringLiteral("AType")).setAsString(QStringLiteral("AType"));
    names.post();
    for (const QString &staff : staffNos) {
        members.append();
        members.fieldByName(QStringLiteral("GroupName")).setAsString(name);
        members.fieldByName(QStringLiteral("StaffNo")).setAsString(staff);
        members.post();
    }
    // The unit is opened only once all rows are posted, so an error while they are prepared ends
    // the method before anything is applied. Both queries go into one call, the group's name ahead
    // of its members.
    ChangeLogUnit unit(log, employee);
    log.ApplyAndLog(employee, {&names, &members});
    unit.commit();
}

// Replaces the foreman's whole list instead of comparing old and new; an empty staffNos leaves the
// foreman without subordinates.
void SaveSubordinateList(Database &employee, TLogFile &log, const QString &foreman, const QStringList &staffNos)
{
    Query q(&employee);
    q.setCachedUpdates(true);
    q.setUpdateTable(QStringLiteral("tEmpSub"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
    AttachChangeLog(q, log);
    staffkey::Open(q, QStringLiteral("select * from tEmpSub where {staff}"), foreman, {}, QStringLiteral("StaffNo"), QStringLiteral("f"));
    q.first();
    // Removes the loaded rows until none is left. This has to finish before the new rows are
    // appended, because the loop would delete those too. The deletions stay in the cache for now.
    while (!q.isEmpty())
        q.deleteRecord();
    for (const QString &staff : staffNos) {
        q.append();
        q.fieldByName(QStringLiteral("StaffNo")).setAsString(foreman);
        // Each row takes a fresh number, since the foreman's staff number is the same in all of
        // them and only IKey tells them apart in the update key.
        q.fieldByName(QStringLiteral("IKey")).setAsInteger(NextSystemNumber(QStringLiteral("iUnique")));
        q.fieldByName(QStringLiteral("ASubStaffNo")).setAsString(staff);
        q.post();
    }
    // Deletions and new rows are applied together, so the old list is not removed ahead of its
    // replacement.
    ChangeLogUnit unit(log, employee);
    log.ApplyAndLog(employee, {&q});
    unit.commit();
}

// The query sets no order, so callers must not rely on the sequence; a foreman without entries
// gives an empty list.
QStringList SubordinatesOf(Database &employee, const QString &foreman)
{
    QStringList out;
    for (const QVariantList &r : employee.select(QStringLiteral("select ASubStaffNo from tEmpSub where StaffNo = :f"), {{QStringLiteral("f"), foreman}}).rows)
        out << r.value(0).toString();
    return out;
}

// The group name must match as stored, since neither side is changed in case. As with
// SubordinatesOf, the sequence is not fixed and an unknown group gives an empty list.
QStringList GroupMembers(Database &employee, const QString &group)
{
    QStringList out;
    for (const QVariantList &r : employee.select(QStringLiteral("select StaffNo from Groups where GroupName = :g"), {{QStringLiteral("g"), group}}).rows)
        out << r.value(0).toString();
    return out;
}

QStringList GroupNames(Database &employee)
{
    QStringList out;
    for (const QVariantList &r : employee.select(QStringLiteral("select GroupName from GrpNames order by GroupName")).rows)
        out << r.value(0).toString();
    return out;
}

} // namespace attendance
