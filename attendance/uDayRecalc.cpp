#include "uDayRecalc.h"

#include "Aliases.h"
#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "logfile.h"
#include "uConnections.h"
#include "uSettings.h"
#include "uSysNo.h"
#include "uTaCodec.h"
#include "uTemplates.h"
#include "uTimeSheets.h"

#include <QHash>
#include <algorithm>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;

OvertimeEvent overtimeEvent(const TaEvent &e)
{
    return {e.start, e.end, double(e.minutes), e.paid, e.eventDate != e.realDate};
}

QList<OvertimeEvent> overtimeEvents(const QList<TaEvent> &events)
{
    QList<OvertimeEvent> list;
    list.reserve(events.size());
    for (const TaEvent &e : events)
        list << overtimeEvent(e);
    return list;
}

// Re-codes the day's events to a split: basic code everywhere, the bands' codes on the latest
// minutes and morning overtime on the earliest, neighbours joined, adjustments to the totals.
void recode(QList<TaEvent> &events, const DayInput &in, const OvertimeSplit &split, bool adjustFirstBand,
            const NewEventKey &newKey)
{
    const OvertimeScheme &s = *in.scheme;
    ResetEventPayCodes(events, in.basicPayCode);
    SetOvertimeEvents(events, s, split.band3, split.band2, split.band1, split.morning, newKey);
    CombineEvents(events, true, in.noCombine);
    AdjustBasicEvents(events, s, int(split.basic));
    if (adjustFirstBand)
        AdjustOT1Events(events, s, int(split.band1));
}

int minutesOf(const Field &f)
{
    return f.isNull() ? 0 : WholeMinutes(f.asDateTime());
}

QDate dateOf(const Field &f)
{
    return f.isNull() ? QDate() : f.asDateTime().date();
}

QVariant dateValue(const QDate &d)
{
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

TaEvent readEvent(Query &q)
{
    TaEvent e;
    e.key = q.fieldByName(QStringLiteral("IKey")).asInteger();
    e.realDate = dateOf(q.fieldByName(QStringLiteral("DRealEvent")));
    e.eventDate = dateOf(q.fieldByName(QStringLiteral("DEvent")));
    e.start = minutesOf(q.fieldByName(QStringLiteral("TEventTimeStart")));
    e.end = minutesOf(q.fieldByName(QStringLiteral("TEventTimeEnd")));
    e.minutes = q.fieldByName(QStringLiteral("IEventMins")).asInteger();
    e.adjustment = q.fieldByName(QStringLiteral("IDayNo")).asInteger();
    e.paid = IsTrue(q.fieldByName(QStringLiteral("LPaid")).asString().trimmed());
    e.breakFlag = IsTrue(q.fieldByName(QStringLiteral("LBreak")).asString().trimmed());
    e.holiday = IsTrue(q.fieldByName(QStringLiteral("LHoliday")).asString().trimmed());
    e.payCode = q.fieldByName(QStringLiteral("APayCode")).asString();
    e.costCode = q.fieldByName(QStringLiteral("ICode")).asString();
    e.jobCode = q.fieldByName(QStringLiteral("IJobCode")).asString();
    e.area = q.fieldByName(QStringLiteral("IArea")).asString();
    e.event = q.fieldByName(QStringLiteral("AEvent")).asString();
    e.eventClass = q.fieldByName(QStringLiteral("AEventClass")).asString();
    return e;
}

template <class T>
void setIfChanged(Field &f, const T &value)
{
    if (f.value() != QVariant::fromValue(value))
        f.setValue(QVariant::fromValue(value));
}

// The event's own columns into the current row (in edit or insert).
void writeEvent(Query &q, const TaEvent &e)
{
    setIfChanged(q.fieldByName(QStringLiteral("DRealEvent")), dateValue(e.realDate));
    setIfChanged(q.fieldByName(QStringLiteral("TEventTimeStart")), QVariant(TimeValueOfMinutes(e.start)));
    setIfChanged(q.fieldByName(QStringLiteral("TEventTimeEnd")), QVariant(TimeValueOfMinutes(e.end)));
    setIfChanged(q.fieldByName(QStringLiteral("AStart")), QVariant(TimeText(TimeValueOfMinutes(e.start))));
    setIfChanged(q.fieldByName(QStringLiteral("AEnd")), QVariant(TimeText(TimeValueOfMinutes(e.end))));
    setIfChanged(q.fieldByName(QStringLiteral("IEventMins")), QVariant(e.minutes));
    setIfChanged(q.fieldByName(QStringLiteral("IDayNo")), QVariant(e.adjustment));
    setIfChanged(q.fieldByName(QStringLiteral("LPaid")), QVariant(LogicalText(e.paid)));
    setIfChanged(q.fieldByName(QStringLiteral("APayCode")), QVariant(e.payCode));
    setIfChanged(q.fieldByName(QStringLiteral("AEvent")), QVariant(e.event));
}

bool sameEvent(const TaEvent &a, const TaEvent &b)
{
    return a.realDate == b.realDate && a.start == b.start && a.end == b.end && a.minutes == b.minutes && a.adjustment == b.adjustment
        && a.paid == b.paid && a.payCode == b.payCode && a.event == b.event;
}

// A week scheme: the week's paid minutes against the template's week; the excess goes to the
// bands' codes on the week's latest minutes, each day's basic events are adjusted to their
// rounded minutes, and every day's bands follow its events' pay codes.
void RecodeWeek(const DayInput &in, const QDate &weekDate, const QString &templ, const QList<TaEvent> &all,
                const QList<TaEvent> &dayResult, QList<TaEvent> &touched, QList<TaEvent> &finalEvents,
                QHash<QDate, OvertimeSplit> &otherDays, const NewEventKey &newKey)
{
    const OvertimeScheme &s = *in.scheme;
    const QDate last = weekDate.addDays(6);
    const auto inWeek = [&](const TaEvent &e) { return e.realDate >= weekDate && e.realDate <= last; };
    QList<TaEvent> week;
    touched.clear();
    for (const TaEvent &e : all) {
        if (!inWeek(e))
            continue;
        touched << e;
        if (e.realDate != in.day)
            week << e;
    }
    week += dayResult;
    std::stable_sort(week.begin(), week.end(), [](const TaEvent &a, const TaEvent &b) {
        if (a.realDate != b.realDate)
            return a.realDate < b.realDate;
        return a.eventDate != b.eventDate ? a.eventDate < b.eventDate : a.start < b.start;
    });
    const QList<QDate> excluded = CompanyHolidayExclusion(s, last, weekDate, [](const QDate &d) {
        return IsCompanyHoliday(QDateTime(d, QTime(0, 0)));
    });
    int paid = 0;
    for (const TaEvent &e : std::as_const(week)) {
        if (e.paid && !excluded.contains(e.realDate))
            paid += e.paidMinutes();
    }
    const OvertimeSplit split = WeekOvertime(s, paid, WeekExpectedMinutes(templ, weekDate), 0, 0);
    ResetEventPayCodes(week, in.basicPayCode, excluded);
    SetOvertimeEvents(week, s, split.band3, split.band2, split.band1, 0, newKey, excluded);
    for (QDate d = weekDate; d <= last; d = d.addDays(1)) {
        QList<TaEvent> dayList;
        for (const TaEvent &e : std::as_const(week)) {
            if (e.realDate == d)
                dayList << e;
        }
        if (!excluded.contains(d)) {
            AdjustBasicEvents(dayList, s, int(RoundMinutes(s.overtimeRule, BasicEventMinutes(dayList, s))));
            for (const TaEvent &e : std::as_const(dayList)) {
                for (TaEvent &w : week) {
                    if (w.key == e.key)
                        w.adjustment = e.adjustment;
                }
            }
        }
        if (const std::optional<OvertimeSplit> bands = AssignOvertimePayCodes(in.scheme, dayList))
            otherDays.insert(d, *bands);
    }
    finalEvents = week;
}

} } // namespace KESTRUM_UNITY_ID

namespace attendance {

using namespace KESTRUM_UNITY_ID;

void FixShiftEventDates(QList<TaEvent> &events, const QDate &day)
{
    const QDate after = day.addDays(-6);
    for (TaEvent &e : events) {
        if (!e.realDate.isValid() && e.eventDate > after)
            e.realDate = e.eventDate;
    }
}

void AttachOvernightEvents(QList<TaEvent> &events, const QDate &day)
{
    QList<TaEvent *> clocked;
    for (TaEvent &e : events) {
        if (e.eventDate == day)
            clocked << &e;
    }
    std::stable_sort(clocked.begin(), clocked.end(), [](const TaEvent *a, const TaEvent *b) { return a->start < b->start; });
    if (clocked.isEmpty() || clocked.first()->start != 0)
        return;
    int lastEnd = 0;
    for (qsizetype i = 0; i < clocked.size(); ++i) {
        if (i > 0 && clocked.at(i)->start > lastEnd + 90)
            break;
        clocked.at(i)->realDate = day.addDays(-1);
        lastEnd = clocked.at(i)->end;
    }
}

ClockSpan DayClockSpan(const QList<TaEvent> &events, int gapMinutes)
{
    ClockSpan span;
    if (events.isEmpty())
        return span;
    span.start = events.first().start;
    span.end = span.start == 0 ? 0 : events.first().end;
    for (qsizetype i = 1; i < events.size(); ++i) {
        if (events.at(i).start - span.end > gapMinutes) {
            span.start = events.at(i).start;
            span.end = events.at(i - 1).end;
            break;
        }
        span.start = events.at(i).start;
        span.end = events.at(i).end;
    }
    return span;
}

DayResult RecalcDay(const DayInput &in, const QList<TaEvent> &dayEvents, const NewEventKey &newKey)
{
    DayResult result;
    result.events = dayEvents;
    QList<TaEvent> &events = result.events;
    DayRow &row = result.row;
    if (!events.isEmpty()) {
        row.start = events.first().start;
        row.end = events.last().end;
    }
    for (const TaEvent &e : std::as_const(events)) {
        if (e.paid)
            row.actual += e.minutes;
        if (e.holiday)
            row.holiday += e.minutes;
    }
    row.hours = row.actual;
    const auto midnight = [](int m) { return m % 1440 == 0; };
    if (midnight(row.start) && midnight(row.end)) {
        const ClockSpan span = DayClockSpan(events, in.gapMinutes);
        row.start = span.start;
        row.end = span.end == 0 && span.start != 0 ? 1440 : span.end;
    }
    if (events.isEmpty()) {
        row.hours = 0;
        return result;
    }

    // Stage 3: overtime by the day's scheme (a week scheme counts by the week).
    const bool schemeOn = in.scheme && !in.scheme->switchedOff();
    if (in.usesScheme) {
        if (!schemeOn) {
            row.hours = row.actual;
        } else if (in.scheme->day) {
            RemoveRoundingEvents(events);
            OvertimeSplit split;
            if (in.scheme->target) {
                split = TargetOvertime(*in.scheme, row.actual, TotalPaidMinutes(overtimeEvents(events)), in.expected);
                recode(events, in, split, in.expected == 0, newKey);
            } else {
                split = SplitBasicAndOvertime(*in.scheme, overtimeEvents(events), in.templateStart, in.templateEnd, in.expected);
                recode(events, in, split, true, newKey);
            }
            row.hours = split.basic;
            row.morning = split.morning;
            row.band1 = split.band1;
            row.band2 = split.band2;
            row.band3 = split.band3;
        }
    }
    if (in.checkWorkingTime) {
        QList<WorkTimeEvent> checked;
        for (const TaEvent &e : std::as_const(events))
            checked << WorkTimeEvent{e.start, e.end, e.breakFlag, e.holiday};
        result.findings = CheckWorkingTimeRules(checked, in.previousDayEnd);
    }
    if (!in.companyRules.isEmpty()) {
        std::stable_sort(events.begin(), events.end(), [](const TaEvent &a, const TaEvent &b) {
            return a.eventDate != b.eventDate ? a.eventDate < b.eventDate : a.start < b.start;
        });
        result.companyExceptions = ApplyOvertimeExceptions(in.companyRules, events, in.templateStart, in.templateEnd, newKey);
    }
    // Stages 4 and 5: the bands as the events' pay codes now carry them. Without a scheme row
    // the day keeps what it has.
    if (const std::optional<OvertimeSplit> coded = AssignOvertimePayCodes(in.scheme, events)) {
        row.band1 = coded->band1;
        row.band2 = coded->band2;
        row.band3 = coded->band3;
        row.morning = coded->morning;
        row.hours = coded->basic;
    }
    return result;
}

QList<WorkTimeFinding> RecalcEmployeeDay(TLogFile &log, Database &employee, const QString &staffNo, const QDate &day)
{
    const IniFile ini(GlobalIniFileName());
    Database &hr = RequireSystemDatabase(aliases::VezozaVU());
    Database &prod = RequireSystemDatabase(aliases::GlobalProd());

    // The day rows of the day's week, on the day's row.
    const QVariant week = employee.scalar(QStringLiteral("select DWeekDate from ttplWeek where StaffNo = :s and DDayOfWeek >= :d "
                                                         "and DDayOfWeek < :d1"),
                                          {{QStringLiteral("s"), staffNo},
                                           {QStringLiteral("d"), dateValue(day)},
                                           {QStringLiteral("d1"), dateValue(day.addDays(1))}});
    if (week.isNull())
        return {};
    const QDate weekDate = week.toDateTime().date();
    Query dayRow(&employee);
    dayRow.setSql(QStringLiteral("select * from ttplWeek where StaffNo = :s and DWeekDate >= :w and DWeekDate < :w1 order by DDayOfWeek"));
    dayRow.setCachedUpdates(true);
    dayRow.setUpdateTable(QStringLiteral("ttplWeek"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
    AttachChangeLog(dayRow, log);
    dayRow.paramByName(QStringLiteral("s")).setValue(staffNo);
    dayRow.paramByName(QStringLiteral("w")).setValue(dateValue(weekDate));
    dayRow.paramByName(QStringLiteral("w1")).setValue(dateValue(weekDate.addDays(1)));
    dayRow.open();
    for (dayRow.first(); !dayRow.eof() && dateOf(dayRow.fieldByName(QStringLiteral("DDayOfWeek"))) != day;)
        dayRow.next();
    if (dayRow.eof())
        return {};
    const QString templ = dayRow.fieldByName(QStringLiteral("ATemplate")).asString();
    const int dayRowNo = dayRow.recNo();

    // What the rules need besides the events.
    DayInput in;
    in.day = day;
    const QVariant schemeName = employee.scalar(QStringLiteral("select AOvertime from tweektpl where upper(StaffNo) = upper(:s)"),
                                                {{QStringLiteral("s"), staffNo}});
    in.scheme = ReadOvertimeScheme(prod, schemeName.toString());
    const QVariant uses = employee.scalar(QStringLiteral("select LUseScheme from tempWork where StaffNo = :s and DDate = :w"),
                                          {{QStringLiteral("s"), staffNo}, {QStringLiteral("w"), dateValue(weekDate)}});
    in.usesScheme = uses.isNull() || IsTrue(uses.toString().trimmed());
    const QString dayName = LongDayName(day);
    const QDateTime at(day, QTime(0, 0));
    QString start, end;
    TemplateDayStart(templ, dayName, start, at);
    TemplateDayEnd(templ, dayName, end, at);
    in.templateStart = WholeMinutes(TextToDayFractionOrMidnight(start));
    in.templateEnd = WholeMinutes(TextToDayFractionOrMidnight(end));
    in.expected = TemplateDayMinutes(templ, dayName, at);
    const QString payField = CheckedColumn(employee, QStringLiteral("Master"),
                                           ini.readString(QStringLiteral("Dravolt"), QStringLiteral("paycode"), QStringLiteral("jobtitle")),
                                           QStringLiteral("[Dravolt] paycode"));
    QString payValue;
    if (!payField.isEmpty())
        payValue = employee.scalar(QStringLiteral("select ") + employee.dialect().quoteIdentifier(payField)
                                       + QStringLiteral(" from Master where upper(StaffNo) = upper(:s)"),
                                   {{QStringLiteral("s"), staffNo}})
                       .toString();
    QList<PayCodeRow> codes;
    for (const QVariantList &r : hr.select(QStringLiteral("select APAYCODE, ADESC, LDEFAULT from tpaycode")).rows)
        codes << PayCodeRow{r.value(0).toString(), r.value(1).toString(), IsTrue(r.value(2).toString().trimmed())};
    in.basicPayCode = EmployeeBasicPayCode(payValue, codes);
    in.noCombine = IniFile(GlobalIniFileName()).readBool(QStringLiteral("WorkServ"), QStringLiteral("NoCombine"), false);
    in.checkWorkingTime = ini.readBool(QStringLiteral("Dravolt"), QStringLiteral("CheckWTCalcs"), false);
    in.gapMinutes = ini.readInteger(QStringLiteral("Mingap"), QStringLiteral("Minutes"), 240);
    if (in.scheme)
        in.companyRules = RulesForDay(ReadCompanyRules(prod, in.scheme->name), dayName, in.expected != 0);

    // The events from a week before (undated ones) to the day after (the night shift's tail).
    Query rows(&employee);
    rows.setSql(QStringLiteral("select * from TempHrs where StaffNo = :s and ((DEvent > :from and DEvent < :to) or "
                               "(DRealEvent >= :d and DRealEvent < :d1) or (DRealEvent >= :w and DRealEvent < :w7)) order by DEvent, TEventTimeStart"));
    rows.setCachedUpdates(true);
    rows.setUpdateTable(QStringLiteral("TempHrs"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
    AttachChangeLog(rows, log);
    rows.paramByName(QStringLiteral("s")).setValue(staffNo);
    rows.paramByName(QStringLiteral("from")).setValue(dateValue(day.addDays(-6)));
    rows.paramByName(QStringLiteral("to")).setValue(dateValue(day.addDays(2)));
    rows.paramByName(QStringLiteral("d")).setValue(dateValue(day.addDays(-1)));
    rows.paramByName(QStringLiteral("d1")).setValue(dateValue(day.addDays(2)));
    rows.paramByName(QStringLiteral("w")).setValue(dateValue(weekDate));
    rows.paramByName(QStringLiteral("w7")).setValue(dateValue(weekDate.addDays(7)));
    rows.open();
    QList<TaEvent> all;
    for (rows.first(); !rows.eof(); rows.next())
        all << readEvent(rows);
    const QList<TaEvent> before = all;
    FixShiftEventDates(all, day);
    AttachOvernightEvents(all, day.addDays(1));
    AttachOvernightEvents(all, day);
    QList<TaEvent> dayEvents;
    for (const TaEvent &e : std::as_const(all)) {
        if (e.realDate == day)
            dayEvents << e;
    }
    std::stable_sort(dayEvents.begin(), dayEvents.end(), [](const TaEvent &a, const TaEvent &b) {
        return a.eventDate != b.eventDate ? a.eventDate < b.eventDate : a.start < b.start;
    });
    // Previous day's last end, for the rest rule.
    QList<WorkTimeEvent> previous;
    for (const TaEvent &e : std::as_const(all)) {
        if (e.eventDate == day.addDays(-1))
            previous << WorkTimeEvent{e.start, e.end, e.breakFlag, e.holiday};
    }
    in.previousDayEnd = PreviousDayLastEnd(previous);

    const NewEventKey newKey = [] { return NextSystemNumber(QStringLiteral("iunique")); };
    const DayResult result = RecalcDay(in, dayEvents, newKey);
    QList<TaEvent> touched = dayEvents;      // the rows the run decides
    QList<TaEvent> finalEvents = result.events; // what they become
    QHash<QDate, OvertimeSplit> otherDays;   // a week scheme's bands of the week's other days
    if (in.usesScheme && IsWeekOvertimeScheme(in.scheme) && !in.scheme->switchedOff())
        RecodeWeek(in, weekDate, templ, all, result.events, touched, finalEvents, otherDays, newKey);

    // The events back into their rows: changed ones edited, joined or removed ones deleted,
    // split parts added as copies of their source row.
    QHash<int, TaEvent> after;
    for (const TaEvent &e : std::as_const(all))
        after.insert(e.key, e);
    QHash<int, int> dayKeys;
    for (const TaEvent &e : std::as_const(touched))
        dayKeys.insert(e.key, 1);
    for (const TaEvent &e : std::as_const(finalEvents))
        after.insert(e.key, e);
    QHash<int, bool> kept;
    for (const TaEvent &e : std::as_const(finalEvents))
        kept.insert(e.key, true);
    QHash<int, TaEvent> original;
    for (const TaEvent &e : before)
        original.insert(e.key, e);
    // Split parts are added as copies of the row they were split from.
    QList<QPair<int, TaEvent>> added;
    for (const TaEvent &e : std::as_const(finalEvents)) {
        if (!original.contains(e.key)) {
            int from = e.sourceKey;
            while (from && !original.contains(from) && after.contains(from))
                from = after.value(from).sourceKey; // a part of a part
            added << qMakePair(from, e);
        }
    }
    rows.disableControls();
    // Every row's columns as read, for the parts copied from them (their source may go).
    QHash<int, QVariantMap> columns;
    for (rows.first(); !rows.eof(); rows.next()) {
        QVariantMap copy;
        for (const Field *f : rows.fields())
            copy.insert(f->fieldName(), f->value());
        columns.insert(rows.fieldByName(QStringLiteral("IKey")).asInteger(), copy);
    }
    for (rows.first(); !rows.eof();) {
        const int key = rows.fieldByName(QStringLiteral("IKey")).asInteger();
        if (dayKeys.contains(key) && !kept.contains(key)) {
            rows.deleteRecord();
            continue;
        }
        const TaEvent &now = after[key];
        if (!sameEvent(now, original.value(key))) {
            rows.edit();
            writeEvent(rows, now);
            rows.post();
        }
        rows.next();
    }
    for (const auto &[from, part] : std::as_const(added)) {
        if (!columns.contains(from))
            throw DbError(QStringLiteral("The event %1 that a part was split from is not in the day").arg(from));
        const QVariantMap &copy = columns[from];
        rows.append();
        for (auto it = copy.cbegin(); it != copy.cend(); ++it)
            rows.fieldByName(it.key()).setValue(it.value());
        rows.fieldByName(QStringLiteral("IKey")).setValue(part.key);
        writeEvent(rows, part);
        rows.fieldByName(QStringLiteral("APayCode")).setValue(part.payCode);
        rows.post();
    }
    rows.enableControls();

    // The day row.
    const DayRow &r = result.row;
    dayRow.setRecNo(dayRowNo);
    dayRow.edit();
    dayRow.fieldByName(QStringLiteral("TStart")).setValue(TimeValueOfMinutes(r.start));
    dayRow.fieldByName(QStringLiteral("TEnd")).setValue(TimeValueOfMinutes(r.end));
    dayRow.fieldByName(QStringLiteral("AStart")).setValue(TimeText(TimeValueOfMinutes(r.start)));
    dayRow.fieldByName(QStringLiteral("AEnd")).setValue(TimeText(TimeValueOfMinutes(r.end)));
    dayRow.fieldByName(QStringLiteral("IActualHours")).setValue(r.actual);
    dayRow.fieldByName(QStringLiteral("IHours")).setValue(int(r.hours));
    dayRow.fieldByName(QStringLiteral("IHoliday")).setValue(r.holiday);
    dayRow.fieldByName(QStringLiteral("NMorningOT")).setValue(r.morning);
    dayRow.fieldByName(QStringLiteral("NOT1")).setValue(r.band1);
    dayRow.fieldByName(QStringLiteral("NOT2")).setValue(r.band2);
    dayRow.fieldByName(QStringLiteral("NOT3")).setValue(r.band3);
    dayRow.post();
    for (auto it = otherDays.cbegin(); it != otherDays.cend(); ++it) {
        for (dayRow.first(); !dayRow.eof(); dayRow.next()) {
            if (dateOf(dayRow.fieldByName(QStringLiteral("DDayOfWeek"))) != it.key())
                continue;
            dayRow.edit();
            dayRow.fieldByName(QStringLiteral("IHours")).setValue(int(it->basic));
            dayRow.fieldByName(QStringLiteral("NMorningOT")).setValue(it->morning);
            dayRow.fieldByName(QStringLiteral("NOT1")).setValue(it->band1);
            dayRow.fieldByName(QStringLiteral("NOT2")).setValue(it->band2);
            dayRow.fieldByName(QStringLiteral("NOT3")).setValue(it->band3);
            dayRow.post();
        }
    }

    // The week's totals from its day rows as they now stand.
    Query weekRow(&employee);
    weekRow.setSql(QStringLiteral("select * from tempWork where StaffNo = :s and DDate >= :w and DDate < :w1"));
    weekRow.setCachedUpdates(true);
    weekRow.setUpdateTable(QStringLiteral("tempWork"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
    AttachChangeLog(weekRow, log);
    weekRow.paramByName(QStringLiteral("s")).setValue(staffNo);
    weekRow.paramByName(QStringLiteral("w")).setValue(dateValue(weekDate));
    weekRow.paramByName(QStringLiteral("w1")).setValue(dateValue(weekDate.addDays(1)));
    weekRow.open();
    if (!weekRow.isEmpty()) {
        weekRow.edit();
        UpdateWeekTotals(weekRow, dayRow, false);
        weekRow.post();
    }

    // The day's exception rows: the old ones of the types this run decides go, the new ones
    // come in the same transaction.
    Query exceptions(&employee);
    exceptions.setSql(QStringLiteral("select * from TempExc where StaffNo = :s and DEvent >= :d and DEvent < :d1"));
    exceptions.setCachedUpdates(true);
    exceptions.setUpdateTable(QStringLiteral("TempExc"), {QStringLiteral("StaffNo"), QStringLiteral("AType"), QStringLiteral("IKey")});
    AttachChangeLog(exceptions, log);
    exceptions.paramByName(QStringLiteral("s")).setValue(staffNo);
    exceptions.paramByName(QStringLiteral("d")).setValue(dateValue(day));
    exceptions.paramByName(QStringLiteral("d1")).setValue(dateValue(day.addDays(1)));
    exceptions.open();
    for (exceptions.first(); !exceptions.eof();) {
        const QString type = exceptions.fieldByName(QStringLiteral("AType")).asString().trimmed();
        if (type.compare(CompanyWorkTimeExceptionType(), Qt::CaseInsensitive) == 0
            || (in.checkWorkingTime && type.compare(WorkTimeExceptionType(), Qt::CaseInsensitive) == 0))
            exceptions.deleteRecord();
        else
            exceptions.next();
    }
    const auto addException = [&](const QString &type, const QString &event, const QString &eventClass, const QString &text,
                                  int start, int end, const QVariant &shouldStart) {
        exceptions.append();
        exceptions.fieldByName(QStringLiteral("StaffNo")).setValue(staffNo);
        exceptions.fieldByName(QStringLiteral("AType")).setValue(type);
        exceptions.fieldByName(QStringLiteral("IKey")).setValue(NextSystemNumber(QStringLiteral("iUnique")));
        exceptions.fieldByName(QStringLiteral("DEvent")).setValue(dateValue(day));
        exceptions.fieldByName(QStringLiteral("DWeekEvent")).setValue(dateValue(weekDate));
        exceptions.fieldByName(QStringLiteral("TEventStart")).setValue(TimeValueOfMinutes(start));
        exceptions.fieldByName(QStringLiteral("TEventEnd")).setValue(TimeValueOfMinutes(end));
        exceptions.fieldByName(QStringLiteral("TEventShouldStart")).setValue(shouldStart);
        exceptions.fieldByName(QStringLiteral("TEventShouldEnd")).setValue(TimeValueOfMinutes(0));
        exceptions.fieldByName(QStringLiteral("AEvent")).setValue(event);
        exceptions.fieldByName(QStringLiteral("AEventClass")).setValue(eventClass);
        exceptions.fieldByName(QStringLiteral("ADescription")).setValue(text.left(50));
        exceptions.fieldByName(QStringLiteral("LAction")).setValue(QStringLiteral("False"));
        exceptions.fieldByName(QStringLiteral("AStart")).setValue(TimeText(TimeValueOfMinutes(start)));
        exceptions.fieldByName(QStringLiteral("AEnd")).setValue(TimeText(TimeValueOfMinutes(end)));
        exceptions.post();
    };
    for (const WorkTimeFinding &f : result.findings)
        addException(WorkTimeExceptionType(), QString(), QStringLiteral(" "), f.description, f.start, f.end, TimeValueOfMinutes(0));
    for (const CompanyException &c : result.companyExceptions)
        addException(CompanyWorkTimeExceptionType(), QStringLiteral("Working Hours"), QString(), c.description, c.start, c.end,
                     c.shouldStart != 0 ? TimeValue(c.shouldStart) : TimeValueOfMinutes(0));
    log.ApplyAndLog(employee, {&rows, &dayRow, &weekRow, &exceptions});
    return result.findings;
}

DayRecalcOutcome RunDayRecalculation(TLogFile &log, Database &employee, const QString &staffNo, const QDate &day)
{
    DayRecalcOutcome outcome;
    TakeEngineFailures(); // the run's own failures only
    try {
        outcome.findings = RecalcEmployeeDay(log, employee, staffNo, day);
    } catch (const std::exception &e) {
        RecordEngineError(EngineStep::DayStages, QString::fromUtf8(e.what()));
    }
    outcome.failures = TakeEngineFailures();
    return outcome;
}

} // namespace attendance
