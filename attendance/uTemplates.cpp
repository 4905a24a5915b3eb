/*
 * Works out which week template an employee follows on a date, which times and minutes that
 * template gives a day, and from these what an absence costs in days and hours. TemplateCalendar
 * reads its tables on first need and keeps what it read, so a long-lived calendar does not see
 * later changes to them. A staff setting leads to a cycle; a day row for the employee and date
 * comes before the cycle's own week. Preload fetches a span of dates at once so that loops over
 * days run from memory. The free functions build a new calendar per call and share nothing between
 * calls.
 */
#include "uTemplates.h"

#include "Aliases.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "uStaffKey.h"
#include "UnityId.h"
#include "uConnections.h"
#include "uTaCodec.h"

#include <algorithm>

namespace { namespace KESTRUM_UNITY_ID {

// Common form for comparing names, so that case and outer spaces do not matter for staff settings,
// cycles, templates and day names.
QString key(const QString &name)
{
    return name.trimmed().toUpper();
}

// Both ends of a span are included. A covered date with no stored entry is known to have none,
// which spares another query.
bool covered(const QList<QPair<QDate, QDate>> &spans, const QDate &date)
{
    return std::any_of(spans.cbegin(), spans.cend(),
                       [&date](const QPair<QDate, QDate> &span) { return span.first <= date && date <= span.second; });
}

// The check happens when a database is first needed, so a calendar can be built with one missing
// and still answer what does not depend on it.
Database &require(Database *db, const QString &alias)
{
    if (!db)
        throw DbError(QStringLiteral("Unknown database: ") + alias);
    return *db;
}

QDateTime midnight(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

} } // namespace KESTRUM_UNITY_ID

namespace attendance {

// Gives the week of the cycle, counted from 1. With a 14-day cycle, nine days after the start is
// week 2, and twenty days after it is 20 % 14 = 6, week 1 again.
int CycleWeekNumber(const QDate &cycleStart, int cycleDays, const QDate &date)
{
    qint64 c = cycleStart.daysTo(date);
    // A length of zero or less would make the remainder undefined, so it is treated as week 1. A
    // date before the start leaves a negative remainder, which the next line also turns into week
    // 1.
    c = cycleDays <= 0 ? 0 : c % cycleDays; // the remainder keeps the sign of c
    return int((c < 0 ? 0 : c) / 7 + 1);
}

TemplateDatabases TemplateDatabases::registered()
{
    return {SystemDatabase(aliases::Employee()), SystemDatabase(aliases::VezozaVU()), SystemDatabase(aliases::GlobalProd())};
}

TemplateCalendar::TemplateCalendar(const TemplateDatabases &databases)
    : m_db(databases)
{
}

// The company's week rows, read once per calendar.
void TemplateCalendar::loadHrWeekRows()
{
    if (!m_hrWeekRows) {
        m_hrWeekRows.emplace();
        loadWeekRows(KESTRUM_UNITY_ID::require(m_db.hr, aliases::VezozaVU()), *m_hrWeekRows);
    }
}

// The public holidays of a span, in one query.
void TemplateCalendar::preloadHolidays(const QDate &from, const QDate &to)
{
    Query holidays(&KESTRUM_UNITY_ID::require(m_db.hr, aliases::VezozaVU()));
    // The upper limit is the midnight after the last day and is excluded, so a value with a time
    // of day on that last day is still found.
    holidays.setSql(QStringLiteral("select DDateFrom from TCmpHexp where DDateFrom >= :dfrom and DDateFrom < :dto"));
    holidays.paramByName(QStringLiteral("dfrom")).setValue(KESTRUM_UNITY_ID::midnight(from));
    holidays.paramByName(QStringLiteral("dto")).setValue(KESTRUM_UNITY_ID::midnight(to.addDays(1)));
    holidays.open();
    ++m_queries;
    for (holidays.first(); !holidays.eof(); holidays.next())
        m_holidays.insert(holidays.fieldByName(QStringLiteral("DDateFrom")).asDateTime().date());
    // Recorded after the rows are in, so a query that throws does not mark the dates as known.
    m_holidaySpans.append({from, to});
}

// Takes at most six queries, however long the span is. Afterwards the week template, day times and
// holidays of these dates come from memory, provided the staff number is passed in the same
// spelling.
void TemplateCalendar::Preload(const QString &staffNo, const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid() || to < from)
        return;
    settingsTemplate(staffNo);
    loadCycles();
    loadHrWeekRows();

    Query days(&KESTRUM_UNITY_ID::require(m_db.employee, aliases::Employee()));
    days.setSql(QStringLiteral("select atemplate, ddayofweek from ttplweek where staffno = :staffno "
                               "and ddayofweek >= :dfrom and ddayofweek < :dto"));
    days.paramByName(QStringLiteral("staffno")).setValue(staffNo);
    days.paramByName(QStringLiteral("dfrom")).setValue(KESTRUM_UNITY_ID::midnight(from));
    days.paramByName(QStringLiteral("dto")).setValue(KESTRUM_UNITY_ID::midnight(to.addDays(1)));
    days.open();
    ++m_queries;
    for (days.first(); !days.eof(); days.next()) {
        // The staff number is used as given, without the normalising of key(), and WeekTemplateFor
        // looks it up the same way.
        const QPair<QString, QDate> at{staffNo, days.fieldByName(QStringLiteral("ddayofweek")).asDateTime().date()};
        if (!m_dayRows.contains(at)) // the first row of a day counts
            m_dayRows.insert(at, days.fieldByName(QStringLiteral("atemplate")).asString());
    }
    m_dayRowSpans[staffNo].append({from, to});

    preloadHolidays(from, to);
}

// Reads the day rows of the whole staff for the span and filters them here, so the number of
// queries does not grow with the list. Staff settings are not loaded in advance; settingsTemplate
// fetches them on first use.
void TemplateCalendar::Preload(const QStringList &staffNos, const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid() || to < from || staffNos.isEmpty())
        return;
    loadCycles();
    loadHrWeekRows();
    const QSet<QString> wanted(staffNos.cbegin(), staffNos.cend());
    Query days(&KESTRUM_UNITY_ID::require(m_db.employee, aliases::Employee()));
    days.setSql(QStringLiteral("select staffno, atemplate, ddayofweek from ttplweek where ddayofweek >= :dfrom and ddayofweek < :dto"));
    days.paramByName(QStringLiteral("dfrom")).setValue(KESTRUM_UNITY_ID::midnight(from));
    days.paramByName(QStringLiteral("dto")).setValue(KESTRUM_UNITY_ID::midnight(to.addDays(1)));
    days.open();
    ++m_queries;
    // The fields are looked up once before the loop; they give the values of whichever record the
    // query stands on.
    const Field &staff = days.fieldByName(QStringLiteral("staffno"));
    const Field &day = days.fieldByName(QStringLiteral("ddayofweek"));
    const Field &templ = days.fieldByName(QStringLiteral("atemplate"));
    for (days.first(); !days.eof(); days.next()) {
        const QString staffNo = staff.asString();
        if (!wanted.contains(staffNo))
            continue;
        const QPair<QString, QDate> at{staffNo, day.asDateTime().date()};
        if (!m_dayRows.contains(at)) // the first row of a day counts
            m_dayRows.insert(at, templ.asString());
    }
    // Recorded for staff without rows as well; otherwise each of their dates would lead to a query
    // of its own.
    for (const QString &staffNo : staffNos)
        m_dayRowSpans[staffNo].append({from, to});

    preloadHolidays(from, to);
}

// Tells a missing row (no value) from a row with an empty template (empty text). Both outcomes are
// stored, so an employee without settings is not queried again.
std::optional<QString> TemplateCalendar::settingsTemplate(const QString &staffNo)
{
    const QString staff = KESTRUM_UNITY_ID::key(staffNo);
    if (const auto found = m_settings.constFind(staff); found != m_settings.constEnd())
        return *found;
    Query settings(&KESTRUM_UNITY_ID::require(m_db.employee, aliases::Employee()));
    staffkey::Open(settings, QStringLiteral("select atemplate from tweektpl where {staff}"), staffNo.trimmed(), {}, QStringLiteral("staffno"),
                   QStringLiteral("staffno"));
    ++m_queries;
    std::optional<QString> result;
    if (!settings.isEmpty())
        result = settings.fieldByName(QStringLiteral("atemplate")).asString();
    m_settings.insert(staff, result);
    return result;
}

void TemplateCalendar::loadCycles()
{
    if (m_cycles)
        return;
    m_cycles.emplace();
    Database &prod = KESTRUM_UNITY_ID::require(m_db.prod, aliases::GlobalProd());
    Query cycles(&prod);
    cycles.setSql(QStringLiteral("select ACycleTemplate, DCycleStart, IDays from TtplCyc order by ACycleTemplate"));
    cycles.open();
    ++m_queries;
    for (cycles.first(); !cycles.eof(); cycles.next()) {
        Cycle cycle;
        cycle.name = cycles.fieldByName(QStringLiteral("ACycleTemplate")).asString();
        cycle.start = cycles.fieldByName(QStringLiteral("DCycleStart")).asDateTime().date();
        cycle.days = cycles.fieldByName(QStringLiteral("IDays")).asInteger();
        // Names that differ only in case or outer spaces share a key, and the first in name order
        // is kept.
        if (!m_cycles->contains(KESTRUM_UNITY_ID::key(cycle.name)))
            m_cycles->insert(KESTRUM_UNITY_ID::key(cycle.name), cycle);
    }
    Query weeks(&prod);
    weeks.setSql(QStringLiteral("select ACycleTemplate, IWeekNo, AWeekTemplate from TTplCycW order by ACycleTemplate, IWeekNo"));
    weeks.open();
    ++m_queries;
    for (weeks.first(); !weeks.eof(); weeks.next()) {
        // Keyed by the name as stored, unlike m_cycles, so lookups need the table's own spelling.
        // The first row of a week number counts.
        QMap<int, QString> &cycleWeeks = m_cycleWeeks[weeks.fieldByName(QStringLiteral("ACycleTemplate")).asString()];
        const int week = weeks.fieldByName(QStringLiteral("IWeekNo")).asInteger();
        if (!cycleWeeks.contains(week))
            cycleWeeks.insert(week, weeks.fieldByName(QStringLiteral("AWeekTemplate")).asString());
    }
}

// The pointer leads into m_cycles, which is filled once, so it stays usable while the calendar
// lives. Null means the name is not a cycle.
const TemplateCalendar::Cycle *TemplateCalendar::cycleNamed(const QString &name)
{
    loadCycles();
    const auto found = m_cycles->constFind(KESTRUM_UNITY_ID::key(name));
    return found == m_cycles->constEnd() ? nullptr : &*found;
}

void TemplateCalendar::loadWeekRows(Database &db, WeekRows &rows)
{
    Query week(&db);
    week.setSql(QStringLiteral("select atemplate, adayofweek, astart, aend, ihours from ttplWeek"));
    week.open();
    ++m_queries;
    for (week.first(); !week.eof(); week.next()) {
        const QPair<QString, QString> at{KESTRUM_UNITY_ID::key(week.fieldByName(QStringLiteral("atemplate")).asString()),
                                         KESTRUM_UNITY_ID::key(week.fieldByName(QStringLiteral("adayofweek")).asString())};
        if (rows.contains(at)) // the first row of a template's day counts
            continue;
        // A day row without times (a template added before its rows were given 00:00) spans
        // 00:00 to 00:00, as the row of a day without events does.
        const auto timeText = [&week](const char *column) {
            const QString text = week.fieldByName(QString::fromLatin1(column)).asString().trimmed();
            return text.isEmpty() ? QStringLiteral("00:00") : text;
        };
        // Despite its column name, ihours holds minutes; WriteWizard stores the sum of the paid
        // event minutes there.
        rows.insert(at, {timeText("astart"), timeText("aend"), week.fieldByName(QStringLiteral("ihours")).asInteger()});
    }
}

// Finds a template's row for a day name, ignoring case and outer spaces, and returns null when
// there is none. The table is loaded whole on the first call, so later lookups need no query.
const TemplateCalendar::WeekRow *TemplateCalendar::weekRow(bool workDays, const QString &templ, const QString &dayName)
{
    // When both aliases lead to the same database the company's rows serve for both, and the table
    // is not read twice.
    std::optional<WeekRows> &rows = workDays && m_db.prod != m_db.hr ? m_prodWeekRows : m_hrWeekRows;
    if (!rows) {
        rows.emplace();
        Database *db = workDays ? m_db.prod : m_db.hr;
        loadWeekRows(KESTRUM_UNITY_ID::require(db, workDays ? aliases::GlobalProd() : aliases::VezozaVU()), *rows);
    }
    const auto found = rows->constFind({KESTRUM_UNITY_ID::key(templ), KESTRUM_UNITY_ID::key(dayName)});
    return found == rows->constEnd() ? nullptr : &*found;
}

// Has three outcomes: without a settings row templ keeps the caller's value, with a setting that
// is no cycle it is cleared, and with a cycle it becomes the template of that date.
void TemplateCalendar::EffectiveWeekTemplate(const QString &staffNo, QString &templ, const QDate &date)
{
    const std::optional<QString> settings = settingsTemplate(staffNo);
    if (!settings)
        return;
    const Cycle *cycle = cycleNamed(*settings);
    if (!cycle) {
        templ.clear(); // the employee works to a plain work template: no week template here
        return;
    }
    QString result;
    // A day row is an exception for one date and comes first; the cycle's week is used if the row
    // is absent or has no template.
    WeekTemplateFor(staffNo, date, result);
    if (result.isEmpty())
        CycleWeekTemplate(cycle->name, cycle->days, result, date, cycle->start);
    templ = result;
}

// Falls back step by step: the running week's template, then week 1, then the cycle's own name. In
// a three-week cycle with rows for weeks 1 and 2, the third week uses week 1.
void TemplateCalendar::CycleWeekTemplate(const QString &cycleName, int cycleDays, QString &templ, const QDate &date,
                                         const QDate &cycleStart)
{
    loadCycles();
    const QMap<int, QString> weeks = m_cycleWeeks.value(cycleName);
    const int week = CycleWeekNumber(cycleStart, cycleDays, date);
    if (weeks.contains(week))
        templ = weeks.value(week);
    else if (weeks.contains(1))
        templ = weeks.value(1);
    else
        templ = cycleName;
}

// Differs from EffectiveWeekTemplate in two ways: a name that is no cycle is returned unchanged,
// and day rows of an employee are not considered.
QString TemplateCalendar::WeekTemplateOfSetting(const QString &name, const QDate &date)
{
    const Cycle *cycle = cycleNamed(name);
    if (!cycle)
        return name;
    QString templ;
    // Passes the name stored with the cycle and not the caller's text, because the week map is
    // searched by exact spelling.
    CycleWeekTemplate(cycle->name, cycle->days, templ, date, cycle->start);
    return templ;
}

void TemplateCalendar::WeekTemplateFor(const QString &staffNo, const QDate &date, QString &templ)
{
    // Inside a preloaded span a missing entry yields an empty template, which is the same answer
    // the query below gives when it finds no row.
    if (KESTRUM_UNITY_ID::covered(m_dayRowSpans.value(staffNo), date)) {
        templ = m_dayRows.value({staffNo, date});
        return;
    }
    Query day(&KESTRUM_UNITY_ID::require(m_db.employee, aliases::Employee()));
    day.setSql(QStringLiteral("select atemplate from ttplweek where staffno = :staffno and ddayofweek = :dday"));
    day.paramByName(QStringLiteral("staffno")).setValue(staffNo);
    day.paramByName(QStringLiteral("dday")).setValue(KESTRUM_UNITY_ID::midnight(date));
    day.open();
    ++m_queries;
    templ = day.isEmpty() ? QString() : day.fieldByName(QStringLiteral("atemplate")).asString();
}

bool TemplateCalendar::IsCompanyHoliday(const QDate &date)
{
    if (KESTRUM_UNITY_ID::covered(m_holidaySpans, date))
        return m_holidays.contains(date);
    Query holiday(&KESTRUM_UNITY_ID::require(m_db.hr, aliases::VezozaVU()));
    holiday.setSql(QStringLiteral("select count(DDateFrom) isdatecount from TCmpHexp where DDateFrom >= :dfrom and DDateFrom < :dto"));
    holiday.paramByName(QStringLiteral("dfrom")).setValue(KESTRUM_UNITY_ID::midnight(date));
    holiday.paramByName(QStringLiteral("dto")).setValue(KESTRUM_UNITY_ID::midnight(date.addDays(1)));
    holiday.open();
    ++m_queries;
    const bool found = holiday.fieldByName(QStringLiteral("isdatecount")).asInteger() > 0;
    if (found)
        m_holidays.insert(date);
    // The date is remembered as a span of one day whether or not it is a holiday, so asking again
    // needs no query.
    m_holidaySpans.append({date, date});
    return found;
}

// Distinguishes two cases in the text: a holiday gives "00:00", whereas a template without a row
// for the day gives an empty text.
void TemplateCalendar::TemplateDayStart(const QString &templ, const QString &dayName, QString &start, const QDate &date)
{
    start = QStringLiteral("00:00");
    if (IsCompanyHoliday(date))
        return;
    const WeekRow *row = weekRow(false, templ, dayName);
    start = row ? row->start : QString();
}

void TemplateCalendar::TemplateDayEnd(const QString &templ, const QString &dayName, QString &end, const QDate &date)
{
    end = QStringLiteral("00:00");
    if (IsCompanyHoliday(date))
        return;
    const WeekRow *row = weekRow(false, templ, dayName);
    end = row ? row->end : QString();
}

// A holiday and a missing row both give 0, which the absence calculation takes as a day that costs
// nothing.
int TemplateCalendar::TemplateDayMinutes(const QString &templ, const QString &dayName, const QDate &date)
{
    if (IsCompanyHoliday(date))
        return 0;
    const WeekRow *row = weekRow(false, templ, dayName);
    return row ? row->minutes : 0;
}

// Reads the work templates, not the company's, and takes no account of holidays.
void TemplateCalendar::TemplateWorkDayStart(const QString &templ, const QString &dayName, QString &start)
{
    const WeekRow *row = weekRow(true, templ, dayName);
    // A row with zero minutes is a day off, so its start time would mean nothing; callers have to
    // test for the "ERROR" text before parsing it.
    start = row && row->minutes != 0 ? row->start : QStringLiteral("ERROR");
}

// --- One calendar per call -------------------------------------------------------------------

void EffectiveWeekTemplate(const QString &staffNo, bool, QString &templ, const QDateTime &date)
{
    // The unnamed flag has no effect, and the time of day in date is dropped.
    TemplateCalendar().EffectiveWeekTemplate(staffNo, templ, date.date());
}

void CycleWeekTemplate(const QString &cycleName, int cycleDays, QString &templ, const QDateTime &date,
                       const QDateTime &cycleStart)
{
    TemplateCalendar().CycleWeekTemplate(cycleName, cycleDays, templ, date.date(), cycleStart.date());
}

void WeekTemplateFor(const QString &staffNo, const QDateTime &date, QString &templ)
{
    TemplateCalendar().WeekTemplateFor(staffNo, date.date(), templ);
}

void TemplateDayStart(const QString &templ, const QString &dayName, QString &start, const QDateTime &date)
{
    TemplateCalendar().TemplateDayStart(templ, dayName, start, date.date());
}

void TemplateDayEnd(const QString &templ, const QString &dayName, QString &end, const QDateTime &date)
{
    TemplateCalendar().TemplateDayEnd(templ, dayName, end, date.date());
}

int TemplateDayMinutes(const QString &templ, const QString &dayName, const QDateTime &date)
{
    return TemplateCalendar().TemplateDayMinutes(templ, dayName, date.date());
}

void TemplateWorkDayStart(const QString &templ, const QString &dayName, QString &start)
{
    TemplateCalendar().TemplateWorkDayStart(templ, dayName, start);
}

bool IsCompanyHoliday(const QDateTime &date)
{
    return TemplateCalendar().IsCompanyHoliday(date.date());
}

// --- Absence duration --------------------------------------------------------------------------

double CalcAbsenceDuration(const QString &staffNo, double &daysLost, double &hoursLost, const QString &units,
                           const QDateTime &start, const QDateTime &end, const QDate &yearEnd)
{
    // For many absences, the overload taking a calendar is cheaper, since the cycles and week rows
    // are then read once.
    TemplateCalendar calendar;
    return CalcAbsenceDuration(calendar, staffNo, daysLost, hoursLost, units, start, end, yearEnd);
}

// No value means that the caller has to use its own rule: the employee has no week template on the
// start date, or reading failed with an exception.
std::optional<double> TemplateAbsenceDuration(const QString &staffNo, const QString &units, const QDateTime &start,
                                              const QDateTime &end, const QDate &yearEnd)
{
    try {
        TemplateCalendar calendar;
        QString templ;
        calendar.EffectiveWeekTemplate(staffNo, templ, start.date());
        if (templ.trimmed().isEmpty())
            return std::nullopt;
        // Cuts the absence at the year end and keeps the time of day, so 30 December to 2 January
        // is counted up to 31 December. The call below then finds nothing beyond the year end and
        // shows no message.
        QDateTime last = end;
        if (yearEnd.isValid() && start.date() <= yearEnd && yearEnd < end.date())
            last = QDateTime(yearEnd, end.time());
        double days = 0.0, hours = 0.0;
        return CalcAbsenceDuration(calendar, staffNo, days, hours, units, start, last, yearEnd);
    } catch (const std::exception &) {
        return std::nullopt; // no employee database or templates: the caller's own rule
    }
}

double CalcAbsenceDuration(TemplateCalendar &calendar, const QString &staffNo, double &daysLost, double &hoursLost,
                           const QString &units, const QDateTime &start, const QDateTime &end, const QDate &yearEnd)
{
    const QDate first = start.date();
    const QDate last = end.date();
    // Returns before daysLost and hoursLost are set, so they keep the caller's values.
    if (yearEnd.isValid() && first <= yearEnd && yearEnd < last) {
        DialogService::instance().messageBox(QStringLiteral("Kestrum"), QStringLiteral("Absence cannot span Holiday Year End"),
                                             DialogService::Information, DialogService::Ok);
        return 0.0;
    }
    // Without this, the loop would query the day rows and the holidays separately for each date.
    calendar.Preload(staffNo, first, last);

    const double startTime = DayFraction(start.time());
    const double endTime = DayFraction(end.time());
    // The template's start and end of a date as day fractions; a day without a row is 00:00.
    const auto dayTimes = [&calendar](const QString &templ, const QDate &date, double &ts, double &te) {
        const QString dayName = DayNameOfWeek(DayNumberOf(date));
        QString text;
        calendar.TemplateDayStart(templ, dayName, text, date);
        ts = TextToDayFractionOrMidnight(text);
        calendar.TemplateDayEnd(templ, dayName, text, date);
        te = TextToDayFractionOrMidnight(text);
    };
    // Times compared as the day fraction cut to four decimals.
    const auto cut4 = [](double fraction) { return TruncateToDecimals(fraction, 4); };

    // Days and minutes are added up side by side, because a partly missed day adds a fraction to
    // one and whole minutes to the other.
    double days = 0.0;
    int minutes = 0;
    bool night = false;    // a template day crossing midnight was met
    bool countLess = false; // a night shift was counted on both of its dates
    QString templ;
    // The first and last dates are measured against the absence's times, and the dates between
    // them count with the template's full minutes. An end date before the start adds nothing.
    for (QDate t = first; t <= last; t = t.addDays(1)) {
        calendar.EffectiveWeekTemplate(staffNo, templ, t);
        // Paid minutes of the day, which can be fewer than the span from start to end: 09:00 to
        // 17:30 with an unpaid half hour gives 480, not 510.
        const int expected = calendar.TemplateDayMinutes(templ, LongDayName(t), t);
        double ts = 0.0, te = 0.0;
        if (t == first && t == last) {
            dayTimes(templ, t, ts, te);
            // A start later than the end marks a night shift. On a single date the part up to
            // midnight counts, so 22:00 to 06:00 gives 120 minutes and one day.
            if (ts > te) {
                const int m = 1440 - WholeMinutes(ts);
                if (m > 0) {
                    days += 1;
                    minutes += m;
                }
            } else {
                // Limits the absence to the template's hours: being away from 08:00 in a shift
                // from 09:00 counts from 09:00. A template end of 00:00 sets no limit.
                const double from = std::max(ts, startTime);
                const double to = (te > endTime || te == 0.0) ? endTime : te;
                // An absence that matches the shift takes the expected minutes, so unpaid breaks
                // are not charged. Rounding to three decimals absorbs small differences in the
                // fractions; this function takes the number of decimals first, unlike
                // TruncateToDecimals.
                if (RoundToDecimals(3, endTime) == RoundToDecimals(3, te) && RoundToDecimals(3, startTime) == RoundToDecimals(3, ts)) {
                    if (expected > 0) {
                        days += 1;
                        minutes += expected;
                    }
                } else {
                    const int m = WholeMinutes(to) - WholeMinutes(from);
                    if (m > 0) {
                        minutes += m;
                        // The share of the day's minutes: 09:00 to 13:00 out of 480 is 240 / 480 =
                        // 0.5. With no expected minutes there is nothing to divide by, and it
                        // counts as one day.
                        days += expected > 0 ? double(m) / expected : 1.0;
                    }
                }
            }
        } else if (t == first) {
            dayTimes(templ, t, ts, te);
            if (ts > te) {
                night = true;
                // A shift that ends exactly at midnight has no part on the next date, so there is
                // no double count to take back. The end then becomes 1.0, the close of this date.
                countLess = te != 0.0;
                te = 1.0;
            }
            if (cut4(ts) < cut4(startTime)) { // the absence starts after the template's start
                const int m = WholeMinutes(te) - WholeMinutes(startTime);
                if (m > 0) {
                    // A late start on the first date still counts as a whole day, while the
                    // minutes run from the absence's start to the shift's end.
                    days += 1;
                    minutes += m;
                }
            } else if (night) {
                // The absence covers the evening part from the shift's start; the hours after
                // midnight are counted with the following date.
                const int m = 1440 - WholeMinutes(ts);
                if (m > 0) {
                    days += 1;
                    minutes += m;
                }
            } else if (expected > 0) {
                days += 1;
                minutes += expected;
            }
        } else if (t == last) {
            dayTimes(templ, t, ts, te);
            if (ts > te) {
                night = true;
                // The morning of the last date belongs to the shift begun the evening before, so
                // its day is taken back after the loop. Starting at 0.0 measures that morning from
                // midnight.
                countLess = true;
                ts = 0.0;
            }
            if (endTime < te) {
                int m = WholeMinutes(endTime) - WholeMinutes(ts);
                // The time since the shift's start includes breaks, so it is held to the expected
                // minutes: returning at 17:15 in a shift from 09:00 to 17:30 gives 495, cut to
                // 480.
                m = std::min(m, expected);
                if (m > 0) {
                    minutes += m;
                    days += expected > 0 ? double(m) / expected : 1.0;
                }
            } else if (night) {
                // The morning part runs from midnight to the template's end: 06:00 gives 360
                // minutes. An end of 00:00 adds nothing.
                const int m = WholeMinutes(te);
                if (m > 0) {
                    days += 1;
                    minutes += m;
                }
            } else if (expected > 0) {
                days += 1;
                minutes += expected;
            }
        } else if (expected > 0) {
            // Days off and holidays have zero expected minutes and are passed over by the
            // condition above.
            days += 1;
            minutes += expected;
        }
    }
    // Monday 22:00 to Tuesday 06:00, on a shift with 22:00 to 06:00 rows on both days, adds one
    // day with 120 minutes and one with 360. Taking one back leaves 1 day and 480 minutes, or 8
    // hours.
    if (countLess)
        days -= 1;
    // Cut and not rounded, so the loss is not overstated: 500 minutes are 8.333 hours and give
    // 8.33.
    daysLost = TruncateToDecimals(days, 2);
    hoursLost = TruncateToDecimals(double(minutes) / 60.0, 2);
    // Both results are set whatever the unit; a unit other than "HOURS", including an empty one,
    // returns days.
    return units.trimmed().toUpper() == QLatin1String("HOURS") ? hoursLost : daysLost;
}

} // namespace attendance
