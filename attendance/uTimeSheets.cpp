/*
 * Builds the time sheets of a week from the employees' TempHrs events, totals the hours of a sheet
 * and works out a leave allowance from hours worked. CreateTimeSheets checks the project setting
 * once, then has BuildTimeSheet replace the week's sheet of each listed employee. That work runs
 * in the data modules' own datasets, so SavedDataSet puts them back as they were afterwards. The
 * leave part reads stored sheets: HoursWorkedBetween feeds QualifyingMonthsHours, and
 * CalculateLeave turns such figures and a LeaveSettings into an offer. Ask LeaveSettingsFault
 * before CalculateLeave, which divides by two of the settings.
 */
#include "uTimeSheets.h"

#include "Aliases.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_GblHR.h"
#include "logfile.h"
#include "uConnections.h"
#include "uLeave.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QLocale>
#include <cmath>

namespace { namespace KESTRUM_UNITY_ID {

// Monday first, so that the index is QDate::dayOfWeek() - 1. CalculateWeekTotals also relies on
// the order: indexes 0 to 4 are weekdays, 5 and 6 the weekend.
const char *const kDayColumns[] = {"NMonday", "NTuesday", "NWednesday", "NThursday", "NFriday", "NSaturday", "NSunday"};

// "N" + the English day name of the date: the line's hours column of that day.
QString dayColumn(const QDate &date)
{
    // dayOfWeek() runs from 1 (Monday) to 7 (Sunday) and is 0 for an invalid date, so callers must
    // pass a valid one.
    return QString::fromLatin1(kDayColumns[date.dayOfWeek() - 1]);
}

// A null column counts as 0 hours, so a day never filled in does not disturb a sum.
double num(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

// Restores a dataset's open state, parameters and position, and drops what a run left cached.
class SavedDataSet
{
public:
    // Takes the state on construction; the destructor gives it back, also when the run ends in an
    // exception.
    explicit SavedDataSet(Query &q) : m_query(q), m_active(q.active())
    {
        // The list covers the parameters of both the sheets and the lines dataset; a name the
        // dataset does not know is skipped.
        for (const char *p : {"EMPNO", "StaffNo", "iTimesNo"}) {
            try {
                m_params.insert(QString::fromLatin1(p), q.paramByName(QString::fromLatin1(p)).value());
            } catch (const std::exception &) {
                // the dataset has no such parameter
            }
        }
        // m_recNo stays 0 for a closed or empty dataset, which the destructor reads as "no
        // position to restore".
        if (m_active && !q.isEmpty())
            m_recNo = q.recNo();
    }
    ~SavedDataSet()
    {
        // Nothing may leave a destructor: an exception thrown here while another is unwinding
        // would end the program.
        try {
            if (m_query.state() == dsEdit || m_query.state() == dsInsert)
                m_query.cancel();
            // The half-done edit and the cached changes are dropped before the close, so that a
            // failed run leaves nothing behind for a later apply.
            m_query.cancelUpdates();
            m_query.close();
            // The parameters go back before the open, because they decide which rows it reads.
            for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
                m_query.paramByName(it.key()).setValue(it.value());
            if (m_active) {
                m_query.open();
                // The position is a record number, not a key. After a run that removed or added
                // rows the same number can stand for another record, or lie past the end, in which
                // case the dataset stays where open() left it.
                if (m_recNo > 0 && m_recNo <= m_query.recordCount())
                    m_query.setRecNo(m_recNo);
            }
        } catch (const std::exception &) {
            // a dataset that cannot be reopened stays closed
        }
    }
    SavedDataSet(const SavedDataSet &) = delete;
    SavedDataSet &operator=(const SavedDataSet &) = delete;

private:
    Query &m_query;
    bool m_active;
    QVariantMap m_params;
    int m_recNo = 0;
};

// The four values that identify a line of the sheet; startLine looks for a line on which all of
// them match.
struct Group
{
    QString payCode, costCode, area, project;
};

} } // namespace KESTRUM_UNITY_ID

namespace attendance {

using namespace KESTRUM_UNITY_ID;

// The ini file is read at each call, so a changed setting takes effect without a restart; a
// missing entry means off.
bool PopulateTimeSheetsEnabled()
{
    return IniFile(GlobalIniFileName()).readBool(QStringLiteral("Dravolt"), QStringLiteral("PopulateTS"), false);
}

// Turns a column name from the settings into the table's own spelling of it. A blank name gives an
// empty string, which callers take as "no column set"; an unknown name throws. The result is put
// into SQL text, where a parameter cannot stand for a column.
QString CheckedColumn(Database &db, const QString &table, const QString &name, const QString &setting)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return {};
    // A name that is no plain identifier is refused without a look at the table.
    if (SqlDialect::isIdentifier(wanted)) {
        for (const QString &column : db.columnNames(table)) {
            if (column.compare(wanted, Qt::CaseInsensitive) == 0)
                return column;
        }
    }
    throw DbError(QStringLiteral("The setting %1 names \"%2\", which is not a column of %3.").arg(setting, name, table));
}

// Replaces the employee's sheet of the seven days from weekDate, which is the first day of the
// week. The old sheet and lines are marked for deletion, the new sheet is posted to get its
// number, the events are added up into lines, and everything is handed over in one ApplyAndLog at
// the end.
void BuildTimeSheet(TdmEmpHst &hst, TLogFile &log, Database &employee, const QString &staffNo,
                    const QString &projectField, const QDate &weekDate, bool breakOnProject)
{
    const QString projectColumn = CheckedColumn(employee, QStringLiteral("TempHrs"), projectField, QStringLiteral("ProjField"));
    const QDate weekEnd = weekDate.addDays(6);
    Query &sheets = hst.qryEmpTme;
    Query &lines = hst.qryEmpTds;

    // The old sheet of the week and its lines go in the same transaction as the new one.
    const QVariantMap weekParams{{QStringLiteral("StaffNo"), staffNo},
                                 {QStringLiteral("WeekEnd"), QDateTime(weekEnd, QTime(0, 0))},
                                 {QStringLiteral("DayAfter"), QDateTime(weekEnd.addDays(1), QTime(0, 0))}};
    Query oldLines(&employee);
    // The day is matched as a half-open range, so that a WeekendDate with a time of day is found
    // too. The staff number appears twice in the statement and is given as two parameters.
    oldLines.setSql(QStringLiteral("select * from TmeSheet where StaffNo = :StaffNo and ITimesNo in (select ITimesNo from "
                                   "TIMES where StaffNo = :StaffNo2 and WeekendDate >= :WeekEnd and WeekendDate < :DayAfter)"));
    // With cached updates the deletions below are only noted; they reach the database with the
    // ApplyAndLog at the end.
    oldLines.setCachedUpdates(true);
    // The three columns are the key by which a deleted line is found in TmeSheet.
    oldLines.setUpdateTable(QStringLiteral("TmeSheet"), {QStringLiteral("ITIMESNO"), QStringLiteral("STAFFNO"), QStringLiteral("IKEY")});
    AttachChangeLog(oldLines, log);
    oldLines.paramByName(QStringLiteral("StaffNo")).setAsString(staffNo);
    oldLines.paramByName(QStringLiteral("StaffNo2")).setAsString(staffNo);
    oldLines.paramByName(QStringLiteral("WeekEnd")).setValue(weekParams.value(QStringLiteral("WeekEnd")));
    oldLines.paramByName(QStringLiteral("DayAfter")).setValue(weekParams.value(QStringLiteral("DayAfter")));
    oldLines.open();
    // Each deletion takes the current record out of the dataset, so the loop ends when none is
    // left.
    while (!oldLines.isEmpty())
        oldLines.deleteRecord();

    sheets.close();
    sheets.paramByName(QStringLiteral("EMPNO")).setAsString(staffNo);
    const DataSetNotifyEvent scroll = sheets.afterScroll;
    sheets.afterScroll = nullptr; // the lines are opened for the new sheet below
    // Puts the scroll handler back on every way out, including an exception from the statements
    // below.
    struct RestoreScroll
    {
        Query &q;
        DataSetNotifyEvent f;
        ~RestoreScroll() { q.afterScroll = f; }
    } restoreScroll{sheets, scroll};
    sheets.open();
    sheets.first();
    // After a deletion the next record has moved into the current place, so next() is called only
    // for a sheet that is kept.
    while (!sheets.eof()) {
        if (sheets.fieldByName(QStringLiteral("WeekendDate")).asDateTime().date() == weekEnd)
            sheets.deleteRecord();
        else
            sheets.next();
    }

    sheets.append();
    sheets.fieldByName(QStringLiteral("StaffNo")).setAsString(staffNo);
    sheets.fieldByName(QStringLiteral("WeekendDate")).setValue(QDateTime(weekEnd, QTime(0, 0)));
    sheets.post();
    // Read after the post, since this code sets no ITimesNo itself; the number ties the lines to
    // their sheet.
    const QVariant timesNo = sheets.fieldByName(QStringLiteral("ITimesNo")).value();
    lines.close();
    lines.paramByName(QStringLiteral("StaffNo")).setAsString(staffNo);
    lines.paramByName(QStringLiteral("iTimesNo")).setValue(timesNo);
    lines.open();

    // The order brings the events of one pay code, and within it of one project value, together,
    // so that a change of value marks the start of another line.
    QString sql = QStringLiteral("select * from TempHrs where StaffNo = :staff and DEvent >= :first and DEvent < :next "
                                 "order by APayCode");
    if (!projectColumn.isEmpty())
        sql += QStringLiteral(", ") + employee.dialect().quoteIdentifier(projectColumn);
    const ResultSet events = employee.select(sql, {{QStringLiteral("staff"), staffNo},
                                                   {QStringLiteral("first"), QDateTime(weekDate, QTime(0, 0))},
                                                   {QStringLiteral("next"), QDateTime(weekDate.addDays(7), QTime(0, 0))}});

    Database &hr = RequireSystemDatabase(aliases::VezozaVU());
    QHash<QString, QString> payDescriptions;
    for (const QVariantList &row : hr.select(QStringLiteral("select APAYCODE, ADESC from tpaycode")).rows)
        payDescriptions.insert(row.value(0).toString(), row.value(1).toString());

    // With BreakOnProject on, a change of cost code or area also starts a line, but only when that
    // column is the project field. Otherwise the pay code alone separates the lines.
    const bool breakOnCode = breakOnProject && projectField == QLatin1String("ICode");
    const bool breakOnArea = breakOnProject && projectField == QLatin1String("IArea");
    // Without a project column the event's IPayCat serves as the project code.
    auto groupOf = [&](int r) {
        Group g;
        g.payCode = events.value(r, QStringLiteral("APayCode")).toString();
        g.costCode = events.value(r, QStringLiteral("ICode")).toString();
        g.area = events.value(r, QStringLiteral("IArea")).toString();
        g.project = projectColumn.isEmpty() ? events.value(r, QStringLiteral("IPayCat")).toString()
                                            : events.value(r, projectColumn).toString();
        return g;
    };
    // Finds the line of the group or appends one, and leaves it in edit or insert state, so that
    // hours can be added at once. The caller must post it before the next call, which moves
    // through the lines. A group that comes up again continues its earlier line instead of getting
    // a second one.
    auto startLine = [&](const Group &g) {
        lines.first();
        while (!lines.eof()) {
            if (lines.fieldByName(QStringLiteral("APayCode")).asString() == g.payCode
                && lines.fieldByName(QStringLiteral("AArea")).asString() == g.area
                && lines.fieldByName(QStringLiteral("ACostCode")).asString() == g.costCode
                && lines.fieldByName(QStringLiteral("ProjectCode")).asString() == g.project) {
                lines.edit();
                return;
            }
            lines.next();
        }
        lines.append();
        lines.fieldByName(QStringLiteral("StaffNo")).setAsString(staffNo);
        lines.fieldByName(QStringLiteral("ITimesNo")).setValue(timesNo);
        lines.fieldByName(QStringLiteral("APayCode")).setAsString(g.payCode);
        lines.fieldByName(QStringLiteral("AArea")).setAsString(g.area);
        lines.fieldByName(QStringLiteral("ACostCode")).setAsString(g.costCode);
        lines.fieldByName(QStringLiteral("ProjectCode")).setAsString(g.project);
        lines.fieldByName(QStringLiteral("WeekendDate")).setValue(QDateTime(weekDate, QTime(0, 0)));
        // The hours are added to what the columns hold, so they must start from 0 and not from
        // null.
        for (const char *day : kDayColumns)
            lines.fieldByName(QString::fromLatin1(day)).setAsFloat(0);
        lines.fieldByName(QStringLiteral("WeekTotal")).setAsFloat(0);
        lines.fieldByName(QStringLiteral("AActivity")).setAsString(payDescriptions.value(g.payCode));
    };

    // A week without events still gets its new sheet, but no lines and no TotalHours.
    if (!events.isEmpty()) {
        Group group = groupOf(0);
        // The first group is opened before the loop, so the first event finds no change of group.
        startLine(group);
        double total = 0;
        for (int r = 0; r < events.rows.size(); ++r) {
            const Group g = groupOf(r);
            // Only the values that break are compared; the line keeps the others from its first
            // event. With BreakOnProject off, two events of one pay code with cost codes 10 and 20
            // share a line that shows 10.
            if (g.payCode != group.payCode || (breakOnCode && g.costCode != group.costCode)
                || (breakOnArea && g.area != group.area)) {
                lines.post();
                group = g;
                startLine(group);
            }
            const QVariant mins = events.value(r, QStringLiteral("IEventMins"));
            const QString paid = events.value(r, QStringLiteral("LPaid")).toString().trimmed();
            // Unpaid events and events without minutes add no hours, yet they have already opened
            // their line above, so a line of 0 hours is possible.
            if (!mins.isNull() && paid.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
                // Minutes become hours: events of 240 and 210 minutes on one Tuesday add 4 and
                // 3.5, so NTuesday holds 7.5, as do their shares of WeekTotal and of the sheet's
                // total.
                const double h = mins.toDouble() / 60.0;
                total += h;
                Field &day = lines.fieldByName(dayColumn(events.value(r, QStringLiteral("DEvent")).toDateTime().date()));
                day.setAsFloat(day.asFloat() + h);
                Field &week = lines.fieldByName(QStringLiteral("WeekTotal"));
                week.setAsFloat(week.asFloat() + h);
            }
        }
        lines.post();
        sheets.edit();
        sheets.fieldByName(QStringLiteral("TotalHours")).setAsFloat(total);
        sheets.post();
    }
    // The sheets dataset carries both the removed and the new sheet, oldLines the removed lines
    // and lines the new ones.
    log.ApplyAndLog(employee, {&sheets, &oldLines, &lines});
}

// Runs BuildTimeSheet for every employee in the list of dm, and returns false only when the
// project setting names no column. Each employee is applied before the next begins; an exception
// ends the run at that employee and reaches the caller.
bool CreateTimeSheets(TdmEmpDts &dm, TdmEmpHst &hst, TLogFile &log, Database &employee, const QDate &weekDate,
                      const TimeSheetProgress &progress)
{
    const IniFile ini(GlobalIniFileName());
    const QString projectField = ini.readString(QStringLiteral("Dravolt"), QStringLiteral("ProjField"), QStringLiteral("ICode"));
    const bool breakOnProject = ini.readBool(QStringLiteral("Dravolt"), QStringLiteral("BreakOnProject"), false);
    try {
        // Checked here for its exception alone, so that a wrong setting gives one warning before
        // any dataset is touched.
        CheckedColumn(employee, QStringLiteral("TempHrs"), projectField, QStringLiteral("[Dravolt] ProjField"));
    } catch (const DbError &e) {
        dialogs::showWarning(e.message());
        return false;
    }
    Query &list = dm.qryEmpDts;
    // Both are declared before the list's guard, so they are restored after it, on a normal return
    // as well as on an exception.
    const SavedDataSet sheetState(hst.qryEmpTme), lineState(hst.qryEmpTds);
    const int listPos = list.isEmpty() ? 0 : list.recNo();
    list.disableControls();
    struct Restore
    {
        Query &list;
        int pos;
        ~Restore()
        {
            // A failure to go back to the old position must not keep enableControls from running,
            // or the list would stay frozen on screen.
            try {
                if (pos > 0 && pos <= list.recordCount())
                    list.setRecNo(pos);
            } catch (const std::exception &) {
                // the list was closed meanwhile
            }
            list.enableControls();
        }
    } restore{list, listPos};
    // Staff numbers first: moving the list would run its scroll rules for every employee.
    QStringList staff;
    for (list.first(); !list.eof(); list.next())
        staff.append(list.fieldByName(QStringLiteral("StaffNo")).asString());
    for (int i = 0; i < staff.size(); ++i) {
        // The callback may be empty; the position it gets counts from 1.
        if (progress)
            progress(staff.at(i), i + 1, staff.size());
        BuildTimeSheet(hst, log, employee, staff.at(i), projectField, weekDate, breakOnProject);
    }
    return true;
}

bool CreateTimeSheets()
{
    // Each pointer is tested before it is followed, from left to right, so the dereferences below
    // hold.
    if (!dmEmpDts || !dmEmpHst || !dmEmpCom || !dmEmpCom->dbsEmp || !dmEmpCom->zqLogFile)
        throw DbError(QStringLiteral("No employee database is open"));
    return CreateTimeSheets(*dmEmpDts, *dmEmpHst, *dmEmpCom->zqLogFile, *dmEmpCom->dbsEmp, TdmEmpDts::CurrentWorkWeek());
}

// --- Totals -------------------------------------------------------------------------------

double LineWeekTotal(Query &lines)
{
    // Adds up the seven day columns of the current line; the stored WeekTotal is not used.
    double sum = 0;
    for (const char *day : kDayColumns)
        sum += num(lines.fieldByName(QString::fromLatin1(day)).value());
    return sum;
}

// Adds up all lines of the open dataset. With 37.5 contractual hours, 40 hours from Monday to
// Friday and 4 at the weekend, the total is 44, the weekday overtime 2.5 and the weekend 4.
// Weekend hours never count towards the contractual ones.
WeekTotals CalculateWeekTotals(Query &lines, float contractual)
{
    float weekday = 0, weekend = 0;
    const int pos = lines.isEmpty() ? 0 : lines.recNo();
    for (lines.first(); !lines.eof(); lines.next()) {
        for (int d = 0; d < 7; ++d) {
            const float h = float(num(lines.fieldByName(QString::fromLatin1(kDayColumns[d])).value()));
            (d < 5 ? weekday : weekend) += h;
        }
    }
    // The loop has left the dataset at its end; the caller's line becomes current again. An empty
    // dataset has no position to go back to.
    if (pos > 0)
        lines.setRecNo(pos);
    WeekTotals t;
    t.total = weekday + weekend;
    t.weekdayOvertime = weekday > contractual ? weekday - contractual : 0;
    t.weekend = weekend;
    return t;
}

// Sets the three totals on the current sheet record, with the contractual hours in force on the
// week's end date. It calls neither edit nor post; both are left to the caller.
void wpCalculateWeekTotals(Query &sheet, Query &lines)
{
    const float contractual = ContractualHoursAt(sheet.fieldByName(QStringLiteral("StaffNo")).asString(),
                                                 sheet.fieldByName(QStringLiteral("WeekendDate")).asDateTime().date());
    const WeekTotals t = CalculateWeekTotals(lines, contractual);
    sheet.fieldByName(QStringLiteral("TotalHours")).setAsFloat(t.total);
    sheet.fieldByName(QStringLiteral("WDOvertime")).setAsFloat(t.weekdayOvertime);
    sheet.fieldByName(QStringLiteral("WEOvertime")).setAsFloat(t.weekend);
}

// --- Leave --------------------------------------------------------------------------------

double SheetHoursBetween(Database &employee, int iTimesNo, const QDate &from, const QDate &to)
{
    // All columns are read, because which day columns count depends on the dates.
    const ResultSet rows = employee.select(QStringLiteral("select * from TmeSheet where ITimesNo = :n"),
                                           {{QStringLiteral("n"), iTimesNo}});
    double hours = 0;
    for (int r = 0; r < rows.rows.size(); ++r) {
        // Only the day of the week picks the column, so both dates must lie in the sheet's own
        // week: a span from Monday to the next Monday would add NMonday twice. A `from` after `to`
        // adds nothing.
        for (QDate d = from; d <= to; d = d.addDays(1))
            hours += num(rows.value(r, dayColumn(d)));
    }
    return hours;
}

// Hours from `since` to `until`, both included; note that the later date comes first in the
// parameters. For a month of 31 days that starts on a Wednesday, with weeks ending on Sunday, the
// sheet of the 5th counts its days 1 to 5, those of the 12th, 19th and 26th count whole, and the
// one ending on the 2nd of the next month counts days 27 to 31.
double HoursWorkedBetween(Database &employee, const QString &staffNo, const QDate &until, const QDate &since)
{
    // A week that ends seven or more days after `until` begins after it, so the range stops there.
    const ResultSet weeks = employee.select(
        QStringLiteral("select TotalHours, ITimesNo, WeekendDate from TIMES where StaffNo = :s and WeekendDate >= :since "
                       "and WeekendDate < :until"),
        {{QStringLiteral("s"), staffNo},
         {QStringLiteral("since"), QDateTime(since, QTime(0, 0))},
         {QStringLiteral("until"), QDateTime(until.addDays(7), QTime(0, 0))}});
    double hours = 0;
    for (int r = 0; r < weeks.rows.size(); ++r) {
        const QDate end = weeks.value(r, QStringLiteral("WeekendDate")).toDateTime().date();
        const int n = weeks.value(r, QStringLiteral("ITimesNo")).toInt();
        // A week that began before `since` is added up day by day; one wholly inside takes its
        // stored TotalHours, which saves a query; one running past `until` is cut off there.
        if (end.addDays(-6) < since)
            hours += SheetHoursBetween(employee, n, since, end);
        else if (end <= until)
            hours += num(weeks.value(r, QStringLiteral("TotalHours")));
        else
            hours += SheetHoursBetween(employee, n, end.addDays(-6), until);
    }
    return hours;
}

// Gives `credit` for every month whose hours reach `threshold`: with a credit of 10 and a
// threshold of 40, months of 45, 40 and 39 hours give 20. A month is measured from its first to
// its last day even when `from` or `until` lies inside it. An invalid `from` gives 0.
double QualifyingMonthsHours(Database &employee, const QString &staffNo, double credit, double threshold,
                             const QDate &until, const QDate &from)
{
    double total = 0;
    QDate d = from;
    while (d.isValid() && d <= until) {
        const QDate first(d.year(), d.month(), 1);
        const QDate last(d.year(), d.month(), d.daysInMonth());
        if (HoursWorkedBetween(employee, staffNo, last, first) >= threshold)
            total += credit;
        // Moves to the 2nd of the next month, from which the first and last day are worked out
        // afresh.
        d = last.addDays(2);
    }
    return total;
}

LeaveSettings GlobalLeaveSettings()
{
    const IniFile ini(GlobalIniFileName());
    const QString s = QStringLiteral("HolidayAllowance");
    LeaveSettings v;
    // Each value is its own fallback, so an entry missing from the file keeps the default of
    // LeaveSettings.
    v.maxHourPerYear = ini.readFloat(s, QStringLiteral("MaxHourPerYear"), v.maxHourPerYear);
    v.percentOfWorkHour = ini.readFloat(s, QStringLiteral("PercentofWorkHour"), v.percentOfWorkHour);
    v.hourPerMonth = ini.readFloat(s, QStringLiteral("HourperMonth"), v.hourPerMonth);
    v.hourPerDay = ini.readFloat(s, QStringLiteral("HourperDay"), v.hourPerDay);
    v.hourPerWeek = ini.readFloat(s, QStringLiteral("HourperWeek"), v.hourPerWeek);
    v.daysPerWeek = ini.readFloat(s, QStringLiteral("Daysperweek"), v.daysPerWeek);
    v.maxDaysPerYear = ini.readFloat(s, QStringLiteral("maxDaysperyear"), v.maxDaysPerYear);
    return v;
}

LeaveSettings LeaveSettingsForScheme(int schemeId)
{
    if (!IsVariableScheme(schemeId))
        return GlobalLeaveSettings();
    const ResultSet row = RequireSystemDatabase(aliases::VezozaVU())
                              .select(QStringLiteral("select * from tCmpHSch where ISchemeID = :id"), {{QStringLiteral("id"), schemeId}});
    // A variable scheme without its row, or one that keeps the common values, uses Global.ini.
    if (row.isEmpty() || row.value(0, QStringLiteral("LUseVarSettings")).toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) != 0)
        return GlobalLeaveSettings();
    // From here the row alone counts: a null column becomes 0 and is not filled in from
    // Global.ini, which is how LeaveSettingsFault can find a 0.
    LeaveSettings v;
    v.maxHourPerYear = num(row.value(0, QStringLiteral("MaxHourPerYear")));
    v.percentOfWorkHour = num(row.value(0, QStringLiteral("PercentOfWorkHour")));
    v.hourPerMonth = num(row.value(0, QStringLiteral("HourPerMonth")));
    v.hourPerDay = num(row.value(0, QStringLiteral("HourPerDay")));
    v.hourPerWeek = num(row.value(0, QStringLiteral("HourPerWeek")));
    v.daysPerWeek = num(row.value(0, QStringLiteral("DaysPerWeek")));
    v.maxDaysPerYear = num(row.value(0, QStringLiteral("MaxDaysPerYear")));
    return v;
}

// Tests the two settings that CalculateLeave divides by. The result is a message for the user, or
// empty when neither is 0.
QString LeaveSettingsFault(const LeaveSettings &settings)
{
    if (settings.hourPerDay == 0)
        return QStringLiteral("The leave setting HourPerDay is 0; set it to the hours of a leave day.");
    if (settings.daysPerWeek == 0)
        return QStringLiteral("The leave setting DaysPerWeek is 0; set it to the days of a week.");
    return {};
}

QString ShortNumber(double value)
{
    // The C locale keeps the decimal point whatever the system's language, and the shortest form
    // drops needless digits: 7.5 shows as "7.5".
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

// Works out the offered allowance, in days or in hours by `days`, with the text that presents it.
// It reads and writes no data; the current allowance appears only in the text.
LeaveOffer CalculateLeave(const LeaveSettings &v, bool days, double worked, double qualifyingHours,
                          double currentAllowance)
{
    const QString b = QStringLiteral(" ");
    const QString allowance = ShortNumber(currentAllowance);
    LeaveOffer offer;
    // Reaching the yearly hours gives the full allowance, whatever the percentage would give. It
    // is kept in days, so an offer in hours multiplies it: 28 days of 8 hours are 224.
    if (worked >= v.maxHourPerYear) {
        offer.text = MessageText(833) + b + ShortNumber(worked) + b + MessageText(834) + b + MessageText(835) + b
                     + MessageText(836) + b + QStringLiteral("\n\r") + allowance + MessageText(837) + b + MessageText(838);
        offer.newAllowance = days ? v.maxDaysPerYear : v.maxDaysPerYear * v.hourPerDay;
        return offer;
    }
    double x;
    // The larger of the percentage and the qualifying hours counts. percentOfWorkHour is used as a
    // plain factor: 800 hours at 0.05 give 40, which beats 30 qualifying hours and makes 5 days of
    // 8 hours.
    if (worked * v.percentOfWorkHour >= qualifyingHours) {
        x = worked * v.percentOfWorkHour;
        offer.newAllowance = days ? x / v.hourPerDay : x;
    } else {
        x = qualifyingHours;
        offer.newAllowance = days ? x / v.daysPerWeek : x;
    }
    offer.text = MessageText(833) + b + ShortNumber(worked) + b + MessageText(834) + b + ShortNumber(x) + b
                 + MessageText(839) + b + ShortNumber(x / v.daysPerWeek) + b + MessageText(840) + MessageText(836) + b
                 + QStringLiteral("\n\r") + allowance + MessageText(837) + b + MessageText(838);
    return offer;
}

} // namespace attendance
