#include "uDayRecalc.h"
#include "uHeldRows.h"

#include "Aliases.h"
#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "IniReadScope.h"
#include "Query.h"
#include "Params.h"
#include "SqlDialect.h"
#include "UpdateSql.h"
#include "Clock.h"
#include "ColumnCatalog.h"
#include "UnityId.h"
#include "d_EmpDts.h"
#include "logfile.h"
#include "uConnections.h"
#include "uSettings.h"
#include "uSysNo.h"
#include "uTaCodec.h"
#include "uTemplates.h"
#include "uStaffKey.h"
#include "uTimeSheets.h"

#include <QBitArray>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <deque>
#include <map>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;
using namespace attendance::held;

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

// Runs one coding step on a copy of the events that replaces them only when the step ends
// well: a failed step is recorded under its number and leaves the events as they were.
template <class Step>
bool codingStep(int number, QList<TaEvent> &events, Step &&run)
{
    return RunEngineStep(number, [&] {
        QList<TaEvent> copy = events;
        run(copy);
        events = std::move(copy);
    });
}

// Re-codes the day's events to a split: basic code everywhere, the bands' codes on the latest
// minutes and morning overtime on the earliest, neighbours joined, adjustments to the totals.
void recode(QList<TaEvent> &events, const DayInput &in, const OvertimeSplit &split, bool adjustFirstBand,
            const NewEventKey &newKey)
{
    const OvertimeScheme &s = *in.scheme;
    codingStep(EngineStep::ResetEventPayCodes, events, [&](QList<TaEvent> &e) { ResetEventPayCodes(e, in.basicPayCode); });
    codingStep(EngineStep::SetOvertimeEventsEnd, events, [&](QList<TaEvent> &e) {
        SetOvertimeEvents(e, s, split.band3, split.band2, split.band1, split.morning, newKey);
    });
    codingStep(EngineStep::JoinEvents, events, [&](QList<TaEvent> &e) { CombineEvents(e, true, in.noCombine); });
    codingStep(EngineStep::AdjustBasicEvents, events, [&](QList<TaEvent> &e) { AdjustBasicEvents(e, s, int(split.basic)); });
    if (adjustFirstBand)
        codingStep(EngineStep::AdjustFirstBandEvents, events, [&](QList<TaEvent> &e) { AdjustOT1Events(e, s, int(split.band1)); });
}

void setBands(DayRow &row, const OvertimeSplit &split)
{
    row.hours = split.basic;
    row.morning = split.morning;
    row.band1 = split.band1;
    row.band2 = split.band2;
    row.band3 = split.band3;
}

// The day's bands from its events' pay codes (step 2013); none when it fails or the day
// has no scheme row.
std::optional<OvertimeSplit> payCodeBands(const std::optional<OvertimeScheme> &scheme, const QList<TaEvent> &events)
{
    std::optional<OvertimeSplit> coded;
    RunEngineStep(EngineStep::AssignDayOvertimePayCodes, [&] { coded = AssignOvertimePayCodes(scheme, events); });
    return coded;
}

QDate dateOf(const Field &f)
{
    return f.isNull() ? QDate() : f.asDateTime().date();
}

QVariant dateValue(const QDate &d)
{
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

// The event columns of TempHrs, looked up once for the run.
struct EventColumns
{
    explicit EventColumns(const Layout &l)
        : key(l.at(QStringLiteral("IKey")))
        , realDate(l.at(QStringLiteral("DRealEvent")))
        , eventDate(l.at(QStringLiteral("DEvent")))
        , start(l.at(QStringLiteral("TEventTimeStart")))
        , end(l.at(QStringLiteral("TEventTimeEnd")))
        , startText(l.at(QStringLiteral("AStart")))
        , endText(l.at(QStringLiteral("AEnd")))
        , minutes(l.at(QStringLiteral("IEventMins")))
        , adjustment(l.at(QStringLiteral("IDayNo")))
        , paid(l.at(QStringLiteral("LPaid")))
        , breakFlag(l.at(QStringLiteral("LBreak")))
        , holiday(l.at(QStringLiteral("LHoliday")))
        , payCode(l.at(QStringLiteral("APayCode")))
        , costCode(l.at(QStringLiteral("ICode")))
        , jobCode(l.at(QStringLiteral("IJobCode")))
        , area(l.at(QStringLiteral("IArea")))
        , event(l.at(QStringLiteral("AEvent")))
        , eventClass(l.at(QStringLiteral("AEventClass")))
    {
    }
    int key, realDate, eventDate, start, end, startText, endText, minutes, adjustment, paid, breakFlag, holiday, payCode, costCode,
        jobCode, area, event, eventClass;
};

TaEvent readEvent(const Layout &l, const EventColumns &c, const HeldRow &r)
{
    TaEvent e;
    e.key = integerAt(l, r, c.key);
    e.realDate = dateAt(l, r, c.realDate);
    e.eventDate = dateAt(l, r, c.eventDate);
    e.start = minutesAt(l, r, c.start);
    e.end = minutesAt(l, r, c.end);
    e.minutes = integerAt(l, r, c.minutes);
    e.adjustment = integerAt(l, r, c.adjustment);
    e.paid = IsTrue(textAt(l, r, c.paid).trimmed());
    e.breakFlag = IsTrue(textAt(l, r, c.breakFlag).trimmed());
    e.holiday = IsTrue(textAt(l, r, c.holiday).trimmed());
    e.payCode = textAt(l, r, c.payCode);
    e.costCode = textAt(l, r, c.costCode);
    e.jobCode = textAt(l, r, c.jobCode);
    e.area = textAt(l, r, c.area);
    e.event = textAt(l, r, c.event);
    e.eventClass = textAt(l, r, c.eventClass);
    return e;
}

// The event's own columns into its row; true when any was set.
bool writeEvent(const Layout &l, const EventColumns &c, HeldRow &r, const TaEvent &e)
{
    bool set = false;
    set |= setIfChanged(l, r, c.realDate, dateValue(e.realDate));
    set |= setIfChanged(l, r, c.start, QVariant(TimeValueOfMinutes(e.start)));
    set |= setIfChanged(l, r, c.end, QVariant(TimeValueOfMinutes(e.end)));
    set |= setIfChanged(l, r, c.startText, QVariant(TimeText(TimeValueOfMinutes(e.start))));
    set |= setIfChanged(l, r, c.endText, QVariant(TimeText(TimeValueOfMinutes(e.end))));
    set |= setIfChanged(l, r, c.minutes, QVariant(e.minutes));
    set |= setIfChanged(l, r, c.adjustment, QVariant(e.adjustment));
    set |= setIfChanged(l, r, c.paid, QVariant(LogicalText(e.paid)));
    set |= setIfChanged(l, r, c.payCode, QVariant(e.payCode));
    set |= setIfChanged(l, r, c.event, QVariant(e.event));
    return set;
}

bool sameEvent(const TaEvent &a, const TaEvent &b)
{
    return a.realDate == b.realDate && a.start == b.start && a.end == b.end && a.minutes == b.minutes && a.adjustment == b.adjustment
        && a.paid == b.paid && a.payCode == b.payCode && a.event == b.event;
}

// The previous day's last end for `of`: the events clocked the day before, by start.
int previousDayEnd(const QList<TaEvent> &all, const QDate &of)
{
    QList<WorkTimeEvent> previous;
    for (const TaEvent &e : all) {
        if (e.eventDate == of.addDays(-1))
            previous << WorkTimeEvent{e.start, e.end, e.breakFlag, e.holiday};
    }
    return PreviousDayLastEnd(previous);
}

// A week scheme: the week's paid minutes against the template's week; the excess goes to the
// bands' codes on the week's latest minutes, each day's basic events are adjusted to their
// rounded minutes, each day's company rules (`dayRules`, when given) run over its events as
// they now stand, and every day's bands follow its events' pay codes. Without `calculate` (the
// week does not use the scheme, or the scheme is off) only the company rules and the bands of
// the pay codes run. Each step records its own failure and leaves the events as they were
// before it.
void RecodeWeek(const DayInput &in, const QDate &weekDate, const QString &templ, const QList<TaEvent> &all,
                const QList<TaEvent> &dayResult, QList<TaEvent> &touched, QList<TaEvent> &finalEvents,
                QHash<QDate, OvertimeSplit> &otherDays, const QHash<QDate, DayChecks> &dayRules,
                QHash<QDate, QList<CompanyException>> &weekExceptions, const NewEventKey &newKey, bool calculate,
                TemplateCalendar &calendar)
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
    finalEvents = week;
    RunEngineStep(EngineStep::OvertimeCalculation, [&] {
        const QList<QDate> excluded = CompanyHolidayExclusion(s, last, weekDate, [&calendar](const QDate &d) {
            return calendar.IsCompanyHoliday(d);
        });
        if (calculate) {
            int paid = 0;
            for (const TaEvent &e : std::as_const(week)) {
                if (e.paid && !excluded.contains(e.realDate))
                    paid += e.paidMinutes();
            }
            const OvertimeSplit split = WeekOvertime(s, paid, WeekExpectedMinutes(templ, weekDate), 0, 0);
            codingStep(EngineStep::ResetEventPayCodes, week, [&](QList<TaEvent> &e) { ResetEventPayCodes(e, in.basicPayCode, excluded); });
            codingStep(EngineStep::SetOvertimeEventsEnd, week, [&](QList<TaEvent> &e) {
                SetOvertimeEvents(e, s, split.band3, split.band2, split.band1, 0, newKey, excluded);
            });
        }
        finalEvents = week;
        for (QDate d = weekDate; d <= last; d = d.addDays(1)) {
            QList<TaEvent> dayList;
            for (const TaEvent &e : std::as_const(week)) {
                if (e.realDate == d)
                    dayList << e;
            }
            if (calculate && !excluded.contains(d)) {
                codingStep(EngineStep::AdjustBasicEvents, dayList, [&](QList<TaEvent> &e) {
                    AdjustBasicEvents(e, s, int(RoundMinutes(s.overtimeRule, BasicEventMinutes(e, s))));
                });
            }
            if (const auto rules = dayRules.constFind(d); rules != dayRules.cend() && !rules->companyRules.isEmpty()) {
                std::stable_sort(dayList.begin(), dayList.end(), [](const TaEvent &a, const TaEvent &b) {
                    return a.eventDate != b.eventDate ? a.eventDate < b.eventDate : a.start < b.start;
                });
                weekExceptions.insert(d, ApplyOvertimeExceptions(rules->companyRules, dayList, rules->templateStart,
                                                                 rules->templateEnd, newKey));
            } else if (rules != dayRules.cend()) {
                weekExceptions.insert(d, {});
            }
            if (const std::optional<OvertimeSplit> bands = payCodeBands(in.payCodeScheme ? in.payCodeScheme : in.scheme, dayList))
                otherDays.insert(d, *bands);
            for (const TaEvent &e : std::as_const(dayList)) {
                const auto at = std::find_if(finalEvents.begin(), finalEvents.end(), [&e](const TaEvent &f) { return f.key == e.key; });
                if (at != finalEvents.end())
                    *at = e;
                else
                    finalEvents << e; // a part an override split off
            }
        }
    });
}

// One table's rows of a block of employees, held for the run.
struct HeldTable
{
    Layout layout;
    std::shared_ptr<const Database::ResultLayout> source; // the connection's column types it was worked out from
    std::deque<HeldRow> rows; // stable addresses while rows are added
};

// The layouts of the held tables that a run worked out on a connection, for the next run on
// it: one still holds while the connection answers the same column types for its table (it
// forgets them when the schema changes) and the statement reads the same columns.
struct KeptLayouts
{
    struct Kept
    {
        std::shared_ptr<const Database::ResultLayout> source;
        Layout layout;
    };
    Database *db = nullptr;
    QHash<QString, Kept> byTable;

    bool take(Database &on, const QString &table, const QSqlRecord &record, HeldTable &t)
    {
        if (db != &on)
            return false;
        const auto it = byTable.constFind(table);
        if (it == byTable.cend() || on.resultLayout(HeldWriter::layoutKeyOf(table)) != it->source
            || it->source->columns.size() != record.count())
            return false;
        for (int i = 0; i < record.count(); ++i) {
            if (it->source->columns.at(i) != record.fieldName(i))
                return false;
        }
        t.layout = it->layout;
        t.source = it->source;
        return true;
    }
    void keep(Database &on, const QString &table, const HeldTable &t)
    {
        if (db != &on) {
            byTable.clear();
            db = &on;
        }
        if (t.layout.ready() && t.source)
            byTable.insert(table, {t.source, t.layout});
    }
};

// An employee's held rows in a block: events (TempHrs), day rows (ttplWeek), week rows
// (tempWork) and exception rows (TempExc), each in the order read (an added row last), and
// the arrears rows by their day.
struct EmployeeRows
{
    QList<HeldRow *> events, days, weeks, exceptions;
    QHash<QDate, QList<WorkTimeEvent>> arrears;
};

// What a recalculation reads from the system databases (Vezoza-VU and Global-Prod), each as
// first needed: the pay codes, the overtime schemes and their company rules, the template
// days and the company holidays (one calendar).
struct SystemRows
{
    bool codesRead = false;
    QList<PayCodeRow> codes;
    QHash<QString, std::optional<OvertimeScheme>> schemes;
    QHash<QString, QList<CompanyRule>> rules;
    QHash<QString, bool> workingDays;
    TemplateCalendar calendar;
};

// What the recalculation of many days reads once: the settings, the pay codes, the master
// column of the pay code, the templates (one calendar), the overtime schemes and their
// company rules, each employee's scheme and pay-code value; and, a block of employees at a
// time, the rows of their days in a few statements, held while the rules run over them.
// The system databases' rows may come from an earlier run (`kept`) known to hold them still.
struct RunShared
{
    RunShared(TLogFile &runLog, Database &employeeDb, std::unique_ptr<SystemRows> kept = {})
        : log(runLog)
        , employee(employeeDb)
        , hr(RequireSystemDatabase(aliases::VezozaVU()))
        , prod(RequireSystemDatabase(aliases::GlobalProd()))
        , system(kept ? std::move(kept) : std::make_unique<SystemRows>())
        , calendar(system->calendar)
    {
        const IniFile ini(GlobalIniFileName());
        bypassCalcDay = ini.readBool(QStringLiteral("Dravolt"), QStringLiteral("BypassCalcDay"), false);
        noCombine = ini.readBool(QStringLiteral("WorkServ"), QStringLiteral("NoCombine"), false);
        checkWorkingTime = ini.readBool(QStringLiteral("Dravolt"), QStringLiteral("CheckWTCalcs"), false);
        gapMinutes = ini.readInteger(QStringLiteral("Mingap"), QStringLiteral("Minutes"), 240);
        payFieldSetting = ini.readString(QStringLiteral("Dravolt"), QStringLiteral("paycode"), QStringLiteral("jobtitle"));
    }

    const QString &payField()
    {
        if (!payFieldRead) {
            payFieldValue = CheckedColumn(employee, QStringLiteral("Master"), payFieldSetting, QStringLiteral("[Dravolt] paycode"));
            payFieldRead = true;
        }
        return payFieldValue;
    }
    const QList<PayCodeRow> &payCodes()
    {
        if (!system->codesRead) {
            for (const QVariantList &r : hr.select(QStringLiteral("select APAYCODE, ADESC, LDEFAULT from tpaycode")).rows)
                system->codes << PayCodeRow{r.value(0).toString(), r.value(1).toString(), IsTrue(r.value(2).toString().trimmed())};
            system->codesRead = true;
        }
        return system->codes;
    }
    std::optional<OvertimeScheme> scheme(const QString &name)
    {
        const QString key = name.toUpper();
        auto it = system->schemes.constFind(key);
        if (it == system->schemes.cend())
            it = system->schemes.insert(key, ReadOvertimeScheme(prod, name));
        return *it;
    }
    const QList<CompanyRule> &companyRules(const QString &name)
    {
        const QString key = name.toUpper();
        auto it = system->rules.constFind(key);
        if (it == system->rules.cend())
            it = system->rules.insert(key, ReadCompanyRules(prod, name));
        return *it;
    }
    // A working day by its template row's hours, also on a company holiday worked.
    bool workingDay(const QString &t, const QString &name)
    {
        const QString key = t.trimmed().toUpper() + QLatin1Char('\n') + name.toUpper();
        auto it = system->workingDays.constFind(key);
        if (it == system->workingDays.cend())
            it = system->workingDays.insert(
                key, hr.scalar(QStringLiteral("select IHours from TTplWeek where upper(ATemplate) = upper(:t) and upper(ADayOfWeek) = upper(:d)"),
                               {{QStringLiteral("t"), t.trimmed()}, {QStringLiteral("d"), name}})
                             .toInt()
                         != 0);
        return *it;
    }
    QString payValue(const QString &staffNo)
    {
        auto it = payValues.constFind(staffNo);
        if (it != payValues.cend())
            return *it;
        QString value;
        if (!payField().isEmpty()) {
            const ResultSet row = staffkey::Select(employee, QStringLiteral("select ") + employee.dialect().quoteIdentifier(payField())
                                                                 + QStringLiteral(" from Master where {staff}"),
                                                   {{QStringLiteral("s"), staffNo}});
            value = row.isEmpty() ? QString() : row.rows.at(0).value(0).toString();
        }
        payValues.insert(staffNo, value);
        return value;
    }

    // The employee's overtime scheme (wfGetOTTemplate), from the settings read for the run
    // when it read them.
    QString overtimeScheme(const QString &staffNo)
    {
        if (settingsRead)
            return overtimeSchemes.value(staffNo);
        auto it = overtimeSchemes.constFind(staffNo);
        if (it == overtimeSchemes.cend())
            it = overtimeSchemes.insert(staffNo, wfGetOTTemplate(employee, staffNo));
        return *it;
    }
    // Whether the employee's day may count by a week scheme (his own, or on a company holiday
    // the holiday scheme it names), whose rules look at the events of the whole week; also
    // when that cannot be told now (the same reads fail again, in their place, as the day's).
    bool mayCountByWeek(const QString &staffNo, const QDate &day)
    {
        try {
            std::optional<OvertimeScheme> own = scheme(overtimeScheme(staffNo));
            if (own && !own->holidayScheme.isEmpty() && calendar.IsCompanyHoliday(day))
                return IsWeekOvertimeScheme(scheme(own->holidayScheme));
            return IsWeekOvertimeScheme(own);
        } catch (const std::exception &) {
            return true;
        }
    }
    // Reads every employee's scheme and pay-code value at once, for a run over many.
    void preload(const QStringList &staffNos)
    {
        for (const QVariantList &r : employee.select(QStringLiteral("select StaffNo, AOvertime from TWeekTpl")).rows) {
            const QString staffNo = r.value(0).toString();
            if (!overtimeSchemes.contains(staffNo)) // the first row counts
                overtimeSchemes.insert(staffNo, r.value(1).toString());
        }
        settingsRead = true;
        if (payField().isEmpty())
            return;
        QHash<QString, QString> byUpper;
        for (const QVariantList &r : employee.select(QStringLiteral("select StaffNo, ") + employee.dialect().quoteIdentifier(payField())
                                                     + QStringLiteral(" from Master")).rows) {
            const QString key = r.value(0).toString().toUpper();
            if (!byUpper.contains(key))
                byUpper.insert(key, r.value(1).toString());
        }
        for (const QString &staffNo : staffNos)
            payValues.insert(staffNo, byUpper.value(staffNo.toUpper()));
    }
    // A new row key: one system number at a time, or for a run of many days from blocks
    // reserved at once.
    int nextKey()
    {
        if (keyBlock <= 1)
            return NextSystemNumber(QStringLiteral("iUnique"));
        if (keysLeft == 0) {
            nextFree = NextSystemNumbers(QStringLiteral("iUnique"), keyBlock);
            keysLeft = keyBlock;
            ++keyReservations;
        }
        --keysLeft;
        return nextFree++;
    }

    // Reads the rows of a block of employees for the days from `first` to `last`: their day
    // rows of those days and of the weeks that hold them, the week rows, the events that a
    // day's recalculation can reach (a week before to the day after, the undated ones, and
    // those counting for its week), the exception rows, and with the working-time checks the
    // arrears rows; a statement for each table. Employees of the block without rows are there
    // with none. Without `wholeWeeks` (no day counts by a week scheme) the dated events are
    // only those clocked or counting from the day before the first to the day after the last:
    // the rules of a day scheme look no further.
    void readBlock(const QStringList &block, const QDate &first, const QDate &last, bool wholeWeeks = true)
    {
        staffRows.clear();
        for (HeldTable *t : {&events, &days, &weeks, &exceptions})
            t->rows.clear();
        QStringList names;
        QVariantMap params;
        for (qsizetype i = 0; i < block.size(); ++i) {
            const QString name = QStringLiteral("s%1").arg(i);
            names << QLatin1Char(':') + name;
            params.insert(name, block.at(i));
            staffRows[block.at(i)];
        }
        const QString staffIn = QStringLiteral("StaffNo in (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
        params.insert(QStringLiteral("d"), dateValue(first));
        params.insert(QStringLiteral("d1"), dateValue(last.addDays(1)));

        // The weeks that hold the days.
        QDate earliest = first, latest = last;
        const ResultSet span = employee.select(QStringLiteral("select min(DWeekDate), max(DWeekDate) from ttplWeek where ") + staffIn
                                                   + QStringLiteral(" and DDayOfWeek >= :d and DDayOfWeek < :d1"),
                                               params);
        const auto dateOfValue = [](const QVariant &v) {
            if (v.isNull())
                return QDate();
            return v.typeId() == QMetaType::QString ? fieldvalue::parseDateTime(v.toString()).date() : v.toDateTime().date();
        };
        if (!span.isEmpty()) {
            const QDate low = dateOfValue(span.rows.first().value(0)), high = dateOfValue(span.rows.first().value(1));
            if (low.isValid())
                earliest = std::min(earliest, low);
            if (high.isValid())
                latest = std::max(latest, high);
        }
        params.insert(QStringLiteral("w"), dateValue(earliest));
        params.insert(QStringLiteral("w1"), dateValue(latest.addDays(1)));
        // Each part of a union is a range of one index, so that what is read follows the days
        // asked for, not the employees' whole history (the undated events by the index of the
        // real-event date, not by walking every later event of the clocking-date index).
        read(days, QStringLiteral("ttplWeek"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")},
             QStringLiteral("select * from (select * from ttplWeek where ") + staffIn
                 + QStringLiteral(" and DWeekDate >= :w and DWeekDate < :w1 union select * from ttplWeek where ") + staffIn
                 + QStringLiteral(" and DDayOfWeek >= :d and DDayOfWeek < :d1) d order by StaffNo, DDayOfWeek"),
             params, &EmployeeRows::days);
        read(weeks, QStringLiteral("tempWork"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")},
             QStringLiteral("select * from tempWork where ") + staffIn + QStringLiteral(" and DDate >= :w and DDate < :w1"), params,
             &EmployeeRows::weeks);
        QVariantMap eventParams = params;
        eventParams.insert(QStringLiteral("from"), dateValue(first.addDays(wholeWeeks ? -6 : -2)));
        eventParams.insert(QStringLiteral("to"), dateValue(last.addDays(2)));
        eventParams.insert(QStringLiteral("u"), dateValue(first.addDays(-6)));
        eventParams.insert(QStringLiteral("r"), dateValue(wholeWeeks ? std::min(first.addDays(-1), earliest) : first.addDays(-1)));
        eventParams.insert(QStringLiteral("r1"), dateValue(wholeWeeks ? std::max(last.addDays(2), latest.addDays(7)) : last.addDays(2)));
        read(events, QStringLiteral("TempHrs"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")},
             QStringLiteral("select * from (select * from TempHrs where ") + staffIn
                 + QStringLiteral(" and DEvent > :from and DEvent < :to union select * from TempHrs where ") + staffIn
                 + QStringLiteral(" and DRealEvent is null and coalesce(DEvent, DEvent) > :u union select * from TempHrs where ") + staffIn
                 + QStringLiteral(" and DRealEvent >= :r and DRealEvent < :r1) e order by StaffNo, DEvent, TEventTimeStart"),
             eventParams, &EmployeeRows::events);
        QVariantMap exceptionParams = params;
        exceptionParams.insert(QStringLiteral("e"), dateValue(std::min(first, earliest)));
        exceptionParams.insert(QStringLiteral("e1"), dateValue(std::max(last, latest).addDays(9)));
        read(exceptions, QStringLiteral("TempExc"), {QStringLiteral("StaffNo"), QStringLiteral("AType"), QStringLiteral("IKey")},
             QStringLiteral("select * from TempExc where ") + staffIn + QStringLiteral(" and DEvent >= :e and DEvent < :e1"), exceptionParams,
             &EmployeeRows::exceptions);
        if (checkWorkingTime) {
            // The arrears rows carry no real-event date: their own date is their day.
            QVariantMap arrearParams = params;
            arrearParams.insert(QStringLiteral("a1"), dateValue(last.addDays(2)));
            const ResultSet rows = employee.select(QStringLiteral("select StaffNo, DEvent, TEventTimeStart, TEventTimeEnd, LBreak, LHoliday "
                                                                  "from TEmpArr where ")
                                                       + staffIn + QStringLiteral(" and DEvent >= :d and DEvent < :a1 and upper(LArrears) = 'TRUE'"),
                                                   arrearParams);
            for (int r = 0; r < rows.rows.size(); ++r) {
                const auto minutes = [&](const char *c) {
                    const QVariant v = rows.value(r, QString::fromLatin1(c));
                    return v.isNull() ? 0 : WholeMinutes(v.toDateTime());
                };
                const auto at = staffRows.find(rows.value(r, QStringLiteral("StaffNo")).toString());
                if (at == staffRows.end())
                    continue;
                at->arrears[rows.value(r, QStringLiteral("DEvent")).toDateTime().date()]
                    << WorkTimeEvent{minutes("TEventTimeStart"), minutes("TEventTimeEnd"),
                                     IsTrue(rows.value(r, QStringLiteral("LBreak")).toString().trimmed()),
                                     IsTrue(rows.value(r, QStringLiteral("LHoliday")).toString().trimmed())};
            }
        }
    }

    // A new held row of a table, for the employee's list `list`.
    HeldRow &addRow(HeldTable &t, QList<HeldRow *> &list)
    {
        HeldRow &r = t.rows.emplace_back();
        r.old = QList<QVariant>(t.layout.size());
        r.now = r.old;
        r.oldPlain = r.old;
        r.nowPlain = r.old;
        r.inserted = true;
        list << &r;
        return r;
    }

    TLogFile &log;
    Database &employee;
    Database &hr;
    Database &prod;
    bool bypassCalcDay = false, noCombine = false, checkWorkingTime = false;
    int gapMinutes = 240;
    QString payFieldSetting, payFieldValue;
    bool payFieldRead = false;
    std::unique_ptr<SystemRows> system;
    TemplateCalendar &calendar;
    KeptLayouts *keptLayouts = nullptr; // layouts an earlier run worked out, when given
    int keyReservations = 0;            // blocks of keys reserved by this run
    QHash<QString, QString> payValues;
    QHash<QString, QString> overtimeSchemes;
    bool settingsRead = false;
    int keyBlock = 1, keysLeft = 0, nextFree = 0;
    // The day's recalculation is the Day Details screen's: its lines name that screen.
    HeldWriter writer{employee, log, QStringLiteral("frmEmpDay")};
    HeldTable events, days, weeks, exceptions;
    QHash<QString, EmployeeRows> staffRows; // the block's, by staff number

private:
    void read(HeldTable &t, const QString &table, const QStringList &keys, const QString &sql, const QVariantMap &params,
              QList<HeldRow *> EmployeeRows::*list)
    {
        // The statement the connection kept from the last block (the same text for the same
        // number of employees), else prepared now; handed back once its rows are read.
        QString positional;
        std::unique_ptr<QSqlQuery> statement = employee.execKept(sql, params, positional);
        QSqlQuery &q = *statement;
        if (!t.layout.ready()) {
            const QSqlRecord record = q.record();
            if (!keptLayouts || !keptLayouts->take(employee, table, record, t)) {
                HeldWriter::describe(employee, t.layout, table, keys, record);
                t.source = employee.resultLayout(HeldWriter::layoutKeyOf(table));
            }
        }
        const int n = t.layout.size();
        const int staff = t.layout.at(QStringLiteral("StaffNo"));
        while (q.next()) {
            HeldRow &r = t.rows.emplace_back();
            r.old.reserve(n);
            r.oldPlain.reserve(n);
            for (int i = 0; i < n; ++i) {
                r.old << q.value(i);
                r.oldPlain << t.layout.plain(r.old.at(i), i);
            }
            r.now = r.old;
            r.nowPlain = r.oldPlain;
            const auto at = staffRows.find(textAt(t.layout, r, staff));
            if (at != staffRows.end())
                ((*at).*list) << &r;
        }
        if (q.lastError().isValid())
            throw employee.errorFrom(q.lastError());
        employee.keepPrepared(positional, std::move(statement));
    }
};

// A system database's state as SQLite counts it: the rows this connection has changed and the
// commits of every other connection to the file (total_changes, data_version), with the
// connections the program has opened to the file and the schema changes it has made. Two equal
// readings mean nothing in the database changed in between. None on a server (it keeps no such
// count) or inside a transaction (whose changes may yet be rolled back).
struct DatabaseMark
{
    Database *db = nullptr;
    QString location;
    int opened = 0;
    quint64 schemaChanges = 0;
    qint64 changes = 0, version = 0;
    bool operator==(const DatabaseMark &) const = default;
};

std::optional<DatabaseMark> markOf(Database &db)
{
    if (db.dialect().kind() != SqlDialect::Kind::Sqlite || db.inTransaction())
        return std::nullopt;
    static const QString sql = QStringLiteral("select total_changes(), data_version from pragma_data_version()");
    std::unique_ptr<QSqlQuery> q = db.takePrepared(sql, db.dialect().precisionPolicy());
    if (!q->exec())
        throw db.errorFrom(q->lastError());
    if (!q->next())
        return std::nullopt;
    DatabaseMark mark{&db, db.location(), Database::connectionsOpened(db.location()), Database::schemaChangesMade(),
                      q->value(0).toLongLong(), q->value(1).toLongLong()};
    db.keepPrepared(sql, std::move(q));
    return mark;
}

// The connection keys are reserved on: the same database object on the same, still open connection.
struct KeyOwner
{
    Database *db = nullptr;
    QString location;
    int opened = 0;
    bool operator==(const KeyOwner &) const = default;
};

// What the day details screen's recalculation of a day keeps for the next day's on the same
// thread: the system databases' rows it read, while those databases (their marks) are
// unchanged; the layouts of the held tables; and the rest of a block of row keys reserved from
// the system number, so that taking a key does not change the system database every day
// (which would end the rows kept).
struct KeptDayRun
{
    static constexpr int keyBlock = 64;
    // The calendar remembers each date asked about: a long-lived one is started afresh.
    static constexpr int calendarQueries = 1000;

    QList<DatabaseMark> marks;
    TemplateDatabases databases;
    std::unique_ptr<SystemRows> system;
    KeptLayouts layouts;
    KeyOwner keyOwner;
    int keysLeft = 0, nextFree = 0;
};

KeptDayRun &keptDayRun()
{
    thread_local KeptDayRun kept;
    return kept;
}

bool sameDatabases(const TemplateDatabases &a, const TemplateDatabases &b)
{
    return a.employee == b.employee && a.hr == b.hr && a.prod == b.prod;
}

// The marks of the system databases a day's rows come from; empty when either has none.
QList<DatabaseMark> systemMarks(Database &hr, Database &prod)
{
    QList<DatabaseMark> marks;
    for (Database *db : {&hr, &prod}) {
        const std::optional<DatabaseMark> mark = markOf(*db);
        if (!mark)
            return {};
        marks << *mark;
    }
    return marks;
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

DayChecksResult CheckDay(const DayChecks &day, const QList<TaEvent> &events, bool checkWorkingTime, bool companyRules,
                         const NewEventKey &newKey)
{
    DayChecksResult result;
    result.events = events;
    if (checkWorkingTime) {
        QList<WorkTimeEvent> checked = day.arrears;
        for (const TaEvent &e : events)
            checked << WorkTimeEvent{e.start, e.end, e.breakFlag, e.holiday};
        result.findings = CheckWorkingTimeRules(checked, day.previousDayEnd);
    }
    if (companyRules && !day.companyRules.isEmpty()) {
        std::stable_sort(result.events.begin(), result.events.end(), [](const TaEvent &a, const TaEvent &b) {
            return a.eventDate != b.eventDate ? a.eventDate < b.eventDate : a.start < b.start;
        });
        result.companyExceptions =
            ApplyOvertimeExceptions(day.companyRules, result.events, day.templateStart, day.templateEnd, newKey);
    }
    return result;
}

DayResult RecalcDay(const DayInput &in, const QList<TaEvent> &dayEvents, const NewEventKey &newKey)
{
    const auto reach = [&in](DayStage stage) {
        if (in.progress)
            in.progress(stage);
    };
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
        reach(DayStage::Events);
        reach(DayStage::Exceptions);
        return result;
    }

    // Stage 3: overtime by the day's scheme (a week scheme counts by the week). Each step
    // records its own failure; the calculation's own (2004) ends it.
    reach(DayStage::Overtime);
    const bool schemeOn = in.scheme && !in.scheme->switchedOff();
    if (in.usesScheme && !in.overtimeByScreen) {
        RunEngineStep(EngineStep::OvertimeCalculation, [&] {
            if (!schemeOn)
                return; // no overtime (the day keeps its paid minutes)
            codingStep(EngineStep::RemoveRoundingEvents, events, [](QList<TaEvent> &e) { RemoveRoundingEvents(e); });
            if (!in.scheme->day)
                return; // the week's
            if (in.scheme->target) {
                const OvertimeSplit split =
                    TargetOvertime(*in.scheme, row.actual, TotalPaidMinutes(overtimeEvents(events)), in.expected);
                setBands(row, split);
                recode(events, in, split, in.expected == 0, newKey);
                return;
            }
            RunEngineStep(EngineStep::EventSplit, [&] {
                if (!in.templateKnown)
                    throw DbError(QStringLiteral("The week template has no times for %1").arg(LongDayName(in.day)));
                const OvertimeSplit split =
                    SplitBasicAndOvertime(*in.scheme, overtimeEvents(events), in.templateStart, in.templateEnd, in.expected);
                setBands(row, split);
                recode(events, in, split, true, newKey);
            });
        });
    }
    // Stage 4: without a scheme in use the bands come from the events' pay codes.
    reach(DayStage::Events);
    const std::optional<OvertimeScheme> &codeScheme = in.payCodeScheme ? in.payCodeScheme : in.scheme;
    if (!in.usesScheme) {
        if (const std::optional<OvertimeSplit> coded = payCodeBands(codeScheme, events))
            setBands(row, *coded);
    }
    // Stages 4a and 4b: the checks and company rules of the day, then of the day after.
    reach(DayStage::Exceptions);
    const DayChecks own{in.day, {}, in.arrears, in.previousDayEnd, in.templateStart, in.templateEnd, in.companyRules};
    DayChecksResult checked = CheckDay(own, events, in.checkWorkingTime, !in.overtimeByScreen, newKey);
    events = std::move(checked.events);
    result.findings = std::move(checked.findings);
    result.companyExceptions = std::move(checked.companyExceptions);
    if (in.following)
        result.following = CheckDay(*in.following, in.following->events, in.checkWorkingTime, !in.overtimeByScreen, newKey);
    // Stage 5: the bands as the events' pay codes now carry them (a week scheme's for every
    // day of the week). Without a scheme row, or with it switched off, the day keeps what it has.
    if (!in.bypassCalcDay || IsWeekOvertimeScheme(in.scheme)) {
        if (const std::optional<OvertimeSplit> coded = payCodeBands(codeScheme, events))
            setBands(row, *coded);
    }
    return result;
}

// Orders a day's held events as its statement would: by clocking date (none first), then start.
bool clockedBefore(const Layout &l, const EventColumns &c, const HeldRow *a, const HeldRow *b)
{
    const QDateTime da = a->now.at(c.eventDate).isNull() ? QDateTime() : dateTimeAt(l, *a, c.eventDate);
    const QDateTime db = b->now.at(c.eventDate).isNull() ? QDateTime() : dateTimeAt(l, *b, c.eventDate);
    if (da.isValid() != db.isValid())
        return !da.isValid();
    if (da != db)
        return da < db;
    const QVariant &sa = a->now.at(c.start), &sb = b->now.at(c.start);
    if (sa.isNull() != sb.isNull())
        return sa.isNull();
    return !sa.isNull() && dateTimeAt(l, *a, c.start) < dateTimeAt(l, *b, c.start);
}

// Writes an employee's held rows that a day changed, table by table in the order the day
// changed them, and takes away the rows it deleted.
void writeChanged(HeldWriter &writer, Layout &l, QList<HeldRow *> &list, const QList<HeldRow *> &changed)
{
    for (HeldRow *r : changed)
        writer.write(l, *r, r->deleted ? ukDelete : (r->inserted ? ukInsert : ukModify));
    list.removeIf([](const HeldRow *r) { return r->deleted; });
}

void noteChange(QList<HeldRow *> &changed, HeldRow *r)
{
    if (!changed.contains(r))
        changed << r;
}

QList<WorkTimeFinding> recalcHeldDay(RunShared &shared, const QString &staffNo, EmployeeRows &held, const QDate &day,
                                     const DayProgress &progress, int &stage)
{
    TemplateCalendar &calendar = shared.calendar;
    const Layout &eventLayout = shared.events.layout;
    const Layout &dayLayout = shared.days.layout;
    const Layout &weekLayout = shared.weeks.layout;
    const Layout &exceptionLayout = shared.exceptions.layout;
    const EventColumns columns(eventLayout);
    const int dayDate = dayLayout.at(QStringLiteral("DDayOfWeek")), dayWeek = dayLayout.at(QStringLiteral("DWeekDate"));

    // The week of the employee's day row for the day (the first row of the day counts).
    const auto dayOf = [&](const HeldRow *r, int column) { return dateTimeAt(dayLayout, *r, column); };
    QVariant week;
    for (const HeldRow *r : std::as_const(held.days)) {
        const QDateTime at = r->now.at(dayDate).isNull() ? QDateTime() : dayOf(r, dayDate);
        if (at.isValid() && at >= dateValue(day).toDateTime() && at < dateValue(day.addDays(1)).toDateTime()) {
            week = plainAt(dayLayout, *r, dayWeek);
            break;
        }
    }
    if (week.isNull())
        return {};
    const QDate weekDate = week.toDateTime().date();
    CurrentOvertimeScheme = shared.overtimeScheme(staffNo);

    // The events from a week before to the day after (the night shift's tail), the undated ones
    // of the days after too: a rebuilt week leaves its later days undated, and a week scheme
    // counts them.
    const QDateTime from = dateValue(day.addDays(-6)).toDateTime(), to = dateValue(day.addDays(2)).toDateTime();
    const QDateTime d0 = dateValue(day.addDays(-1)).toDateTime(), d1 = dateValue(day.addDays(2)).toDateTime();
    const QDateTime w0 = dateValue(weekDate).toDateTime(), w7 = dateValue(weekDate.addDays(7)).toDateTime();
    QList<HeldRow *> rows;
    for (HeldRow *r : std::as_const(held.events)) {
        const QDateTime clocked = r->now.at(columns.eventDate).isNull() ? QDateTime() : dateTimeAt(eventLayout, *r, columns.eventDate);
        const bool undated = r->now.at(columns.realDate).isNull();
        const QDateTime real = undated ? QDateTime() : dateTimeAt(eventLayout, *r, columns.realDate);
        if ((clocked.isValid() && clocked > from && (clocked < to || undated)) || (real.isValid() && real >= d0 && real < d1)
            || (real.isValid() && real >= w0 && real < w7))
            rows << r;
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const HeldRow *a, const HeldRow *b) { return clockedBefore(eventLayout, columns, a, b); });
    QList<TaEvent> all;
    all.reserve(rows.size());
    for (const HeldRow *r : std::as_const(rows))
        all << readEvent(eventLayout, columns, *r);
    const QList<TaEvent> before = all;
    FixShiftEventDates(all, day);
    AttachOvernightEvents(all, day.addDays(1));
    AttachOvernightEvents(all, day);
    stage = EngineStep::DayStages;
    if (progress)
        progress(DayStage::DayRow);
    QList<TaEvent> dayEvents;
    for (const TaEvent &e : std::as_const(all)) {
        if (e.realDate == day)
            dayEvents << e;
    }
    std::stable_sort(dayEvents.begin(), dayEvents.end(), [](const TaEvent &a, const TaEvent &b) {
        return a.eventDate != b.eventDate ? a.eventDate < b.eventDate : a.start < b.start;
    });

    // The day rows of the week, by their day; the day's row among them.
    QList<HeldRow *> dayRows;
    const QDateTime w1 = dateValue(weekDate.addDays(1)).toDateTime();
    for (HeldRow *r : std::as_const(held.days)) {
        const QDateTime at = r->now.at(dayWeek).isNull() ? QDateTime() : dayOf(r, dayWeek);
        if (at.isValid() && at >= w0 && at < w1)
            dayRows << r;
    }
    std::stable_sort(dayRows.begin(), dayRows.end(), [&](const HeldRow *a, const HeldRow *b) {
        const QDateTime da = a->now.at(dayDate).isNull() ? QDateTime() : dayOf(a, dayDate);
        const QDateTime db = b->now.at(dayDate).isNull() ? QDateTime() : dayOf(b, dayDate);
        return da.isValid() != db.isValid() ? !da.isValid() : da < db;
    });
    HeldRow *dayRow = nullptr;
    for (HeldRow *r : std::as_const(dayRows)) {
        if (dateAt(dayLayout, *r, dayDate) == day) {
            dayRow = r;
            break;
        }
    }
    if (!dayRow)
        return {};
    const QString templ = textAt(dayLayout, *dayRow, dayLayout.at(QStringLiteral("ATemplate")));

    // What the rules need besides the events.
    DayInput in;
    in.day = day;
    in.progress = progress;
    in.scheme = shared.scheme(CurrentOvertimeScheme);
    const QString ownScheme = in.scheme ? in.scheme->name : QString();
    // A company holiday counts by the scheme's own holiday scheme when it names one. One that
    // is missing or switched off gives the day no overtime: its paid minutes stay basic, and
    // the employee's own scheme reads the pay codes.
    if (in.scheme && !in.scheme->holidayScheme.isEmpty() && calendar.IsCompanyHoliday(day)) {
        const std::optional<OvertimeScheme> own = in.scheme;
        in.scheme = shared.scheme(in.scheme->holidayScheme);
        if (!in.scheme || in.scheme->switchedOff())
            in.payCodeScheme = own;
    }
    // The week row's LUSESCHEME: the first week row dated exactly the week's first date.
    QVariant uses;
    const int weekDateColumn = weekLayout.at(QStringLiteral("DDate"));
    for (const HeldRow *r : std::as_const(held.weeks)) {
        if (!r->now.at(weekDateColumn).isNull() && dateTimeAt(weekLayout, *r, weekDateColumn) == w0) {
            uses = plainAt(weekLayout, *r, weekLayout.at(QStringLiteral("LUseScheme")));
            break;
        }
    }
    in.usesScheme = IsTrue(uses.toString().trimmed());
    const QString dayName = LongDayName(day);
    QString start, end;
    calendar.TemplateDayStart(templ, dayName, start, day);
    calendar.TemplateDayEnd(templ, dayName, end, day);
    in.templateKnown = !start.isEmpty() && !end.isEmpty();
    in.templateStart = WholeMinutes(TextToDayFractionOrMidnight(start));
    in.templateEnd = WholeMinutes(TextToDayFractionOrMidnight(end));
    in.expected = calendar.TemplateDayMinutes(templ, dayName, day);
    in.overtimeByScreen = OvertimeDoneByScreen;
    in.bypassCalcDay = shared.bypassCalcDay;
    in.basicPayCode = EmployeeBasicPayCode(shared.payValue(staffNo), shared.payCodes());
    in.noCombine = shared.noCombine;
    in.checkWorkingTime = shared.checkWorkingTime;
    in.gapMinutes = shared.gapMinutes;
    const QList<CompanyRule> schemeRules = ownScheme.isEmpty() ? QList<CompanyRule>() : shared.companyRules(ownScheme);
    const auto workingDay = [&shared](const QString &t, const QString &name) { return shared.workingDay(t, name); };
    in.companyRules = RulesForDay(schemeRules, dayName, workingDay(templ, dayName));
    in.arrears = in.checkWorkingTime ? held.arrears.value(day) : QList<WorkTimeEvent>();
    in.previousDayEnd = previousDayEnd(all, day);

    // A day's template times and company rules: the week template of its own day row, else the day's.
    const auto checksFor = [&](const QDate &d) {
        DayChecks checks;
        checks.day = d;
        const QString name = LongDayName(d);
        QString dayTempl;
        calendar.WeekTemplateFor(staffNo, d, dayTempl);
        if (dayTempl.isEmpty())
            dayTempl = templ;
        QString dayStart, dayEnd;
        calendar.TemplateDayStart(dayTempl, name, dayStart, d);
        calendar.TemplateDayEnd(dayTempl, name, dayEnd, d);
        checks.templateStart = WholeMinutes(TextToDayFractionOrMidnight(dayStart));
        checks.templateEnd = WholeMinutes(TextToDayFractionOrMidnight(dayEnd));
        checks.companyRules = RulesForDay(schemeRules, name, workingDay(dayTempl, name));
        return checks;
    };

    // The day after: its events may have moved to the day, and its rest rule looks back at it.
    const QDate nextDay = day.addDays(1);
    DayChecks following = checksFor(nextDay);
    for (const TaEvent &e : std::as_const(all)) {
        if (e.realDate == nextDay)
            following.events << e;
    }
    std::stable_sort(following.events.begin(), following.events.end(), [](const TaEvent &a, const TaEvent &b) {
        return a.eventDate != b.eventDate ? a.eventDate < b.eventDate : a.start < b.start;
    });
    following.arrears = in.checkWorkingTime ? held.arrears.value(nextDay) : QList<WorkTimeEvent>();
    following.previousDayEnd = previousDayEnd(all, nextDay);
    in.following = following;

    const NewEventKey newKey = [&shared] { return shared.nextKey(); };
    const DayResult result = RecalcDay(in, dayEvents, newKey);
    QList<TaEvent> touched = dayEvents;      // the rows the run decides
    QList<TaEvent> finalEvents = result.events; // what they become
    if (result.following) {
        // The day after's events as its overrides left them, also for a week's re-coding.
        touched += following.events;
        finalEvents += result.following->events;
        all.removeIf([&nextDay](const TaEvent &e) { return e.realDate == nextDay; });
        all += result.following->events;
    }
    QHash<QDate, OvertimeSplit> otherDays;   // a week scheme's bands of the week's other days
    QHash<QDate, QList<CompanyException>> weekExceptions; // and the company rules' rows of its days
    // A week scheme's company rules and pay-code bands run for every day of the week; its
    // overtime only when the week uses the scheme and the scheme is on.
    if (IsWeekOvertimeScheme(in.scheme)) {
        QHash<QDate, DayChecks> dayRules;
        if (!in.overtimeByScreen && !schemeRules.isEmpty()) {
            for (QDate d = weekDate; d < weekDate.addDays(7); d = d.addDays(1))
                dayRules.insert(d, checksFor(d));
        }
        RecodeWeek(in, weekDate, templ, all, result.events, touched, finalEvents, otherDays, dayRules, weekExceptions, newKey,
                   in.usesScheme && !in.scheme->switchedOff(), calendar);
        if (result.following && nextDay >= weekDate.addDays(7)) { // the day after opens the next week
            touched += following.events;
            finalEvents += result.following->events;
        }
    }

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
    // The columns as read of the rows parts are copied from (their source may go).
    QHash<int, QList<QVariant>> copies;
    QSet<int> sources;
    for (const auto &[from, part] : std::as_const(added))
        sources.insert(from);
    for (const HeldRow *r : std::as_const(rows)) {
        const int key = integerAt(eventLayout, *r, columns.key);
        if (sources.contains(key) && !copies.contains(key)) {
            QList<QVariant> copy;
            copy.reserve(eventLayout.size());
            for (int i = 0; i < eventLayout.size(); ++i)
                copy << plainAt(eventLayout, *r, i);
            copies.insert(key, copy);
        }
    }
    QList<HeldRow *> changedEvents;
    for (HeldRow *r : std::as_const(rows)) {
        const int key = integerAt(eventLayout, *r, columns.key);
        if (dayKeys.contains(key) && !kept.contains(key)) {
            r->deleted = true;
            noteChange(changedEvents, r);
            continue;
        }
        const TaEvent &now = after[key];
        if (!sameEvent(now, original.value(key))) {
            writeEvent(eventLayout, columns, *r, now);
            noteChange(changedEvents, r);
        }
    }
    for (const auto &[from, part] : std::as_const(added)) {
        if (!copies.contains(from))
            throw DbError(QStringLiteral("The event %1 that a part was split from is not in the day").arg(from));
        const QList<QVariant> &copy = copies[from];
        HeldRow &r = shared.addRow(shared.events, held.events);
        for (int i = 0; i < eventLayout.size(); ++i)
            setAt(eventLayout, r, i, copy.at(i));
        setAt(eventLayout, r, columns.key, part.key);
        writeEvent(eventLayout, columns, r, part);
        setAt(eventLayout, r, columns.payCode, part.payCode);
        noteChange(changedEvents, &r);
    }

    // The day row.
    QList<HeldRow *> changedDays;
    const DayRow &d = result.row;
    const auto setDay = [&](HeldRow &r, const char *column, const QVariant &value) {
        setAt(dayLayout, r, dayLayout.at(QString::fromLatin1(column)), value);
    };
    setDay(*dayRow, "TStart", TimeValueOfMinutes(d.start));
    setDay(*dayRow, "TEnd", TimeValueOfMinutes(d.end));
    setDay(*dayRow, "AStart", TimeText(TimeValueOfMinutes(d.start)));
    setDay(*dayRow, "AEnd", TimeText(TimeValueOfMinutes(d.end)));
    setDay(*dayRow, "IActualHours", d.actual);
    setDay(*dayRow, "IHours", int(d.hours));
    setDay(*dayRow, "IHoliday", d.holiday);
    setDay(*dayRow, "NMorningOT", d.morning);
    setDay(*dayRow, "NOT1", d.band1);
    setDay(*dayRow, "NOT2", d.band2);
    setDay(*dayRow, "NOT3", d.band3);
    noteChange(changedDays, dayRow);
    for (auto it = otherDays.cbegin(); it != otherDays.cend(); ++it) {
        for (HeldRow *r : std::as_const(dayRows)) {
            if (dateAt(dayLayout, *r, dayDate) != it.key())
                continue;
            setDay(*r, "IHours", int(it->basic));
            setDay(*r, "NMorningOT", it->morning);
            setDay(*r, "NOT1", it->band1);
            setDay(*r, "NOT2", it->band2);
            setDay(*r, "NOT3", it->band3);
            noteChange(changedDays, r);
        }
    }

    // The week's totals from its day rows as they now stand (the first week row of the week).
    QList<HeldRow *> changedWeeks;
    for (HeldRow *r : std::as_const(held.weeks)) {
        const QDateTime at = r->now.at(weekDateColumn).isNull() ? QDateTime() : dateTimeAt(weekLayout, *r, weekDateColumn);
        if (!at.isValid() || at < w0 || at >= w1)
            continue;
        static const char *const bands[] = {"NOT1", "NOT2", "NOT3", "NMORNINGOT"};
        double actual = 0.0, basic = 0.0;
        double overtime[4] = {};
        for (const HeldRow *day : std::as_const(dayRows)) {
            for (int i = 0; i < 4; ++i)
                overtime[i] += floatAt(dayLayout, *day, dayLayout.at(QString::fromLatin1(bands[i])));
            actual += floatAt(dayLayout, *day, dayLayout.at(QStringLiteral("IACTUALHOURS")));
            basic += floatAt(dayLayout, *day, dayLayout.at(QStringLiteral("IHOURS")));
        }
        setAt(weekLayout, *r, weekLayout.at(QStringLiteral("IACTUALHOURS")), int(actual));
        setAt(weekLayout, *r, weekLayout.at(QStringLiteral("NWEEKHOURS")), basic);
        for (int i = 0; i < 4; ++i)
            setAt(weekLayout, *r, weekLayout.at(QString::fromLatin1(bands[i])), overtime[i]);
        noteChange(changedWeeks, r);
        break;
    }

    // The exception rows: the old ones of the days and types this run decides go, the new ones
    // come in the same transaction.
    QMap<QDate, QList<WorkTimeFinding>> workRows;       // days whose "Work Time" rows are replaced
    QMap<QDate, QList<CompanyException>> companyRows;   // days whose "Company Work Time" rows are
    if (in.checkWorkingTime) {
        workRows.insert(day, result.findings);
        if (result.following)
            workRows.insert(nextDay, result.following->findings);
    }
    if (!in.overtimeByScreen) { // the day details screen keeps its own
        companyRows.insert(day, result.companyExceptions);
        if (result.following)
            companyRows.insert(nextDay, result.following->companyExceptions);
        for (auto it = weekExceptions.cbegin(); it != weekExceptions.cend(); ++it)
            companyRows.insert(it.key(), it.value());
    }
    QDate firstRow = day, lastRow = day;
    for (const QDate &d : workRows.keys() + companyRows.keys()) {
        firstRow = std::min(firstRow, d);
        lastRow = std::max(lastRow, d);
    }
    QList<HeldRow *> changedExceptions;
    const int exceptionType = exceptionLayout.at(QStringLiteral("AType")), exceptionDay = exceptionLayout.at(QStringLiteral("DEvent"));
    const QDateTime e0 = dateValue(firstRow).toDateTime(), e1 = dateValue(lastRow.addDays(1)).toDateTime();
    for (HeldRow *r : std::as_const(held.exceptions)) {
        const QDateTime at = r->now.at(exceptionDay).isNull() ? QDateTime() : dateTimeAt(exceptionLayout, *r, exceptionDay);
        if (!at.isValid() || at < e0 || at >= e1)
            continue;
        const QString type = textAt(exceptionLayout, *r, exceptionType).trimmed();
        const QDate of = at.date();
        if ((companyRows.contains(of) && type.compare(CompanyWorkTimeExceptionType(), Qt::CaseInsensitive) == 0)
            || (workRows.contains(of) && type.compare(WorkTimeExceptionType(), Qt::CaseInsensitive) == 0)) {
            r->deleted = true;
            noteChange(changedExceptions, r);
        }
    }
    QDate rowDay = day;
    const auto addException = [&](const QString &type, const QString &event, const QString &eventClass, const QString &text, int start,
                                  int end, const QVariant &shouldStart) {
        HeldRow &r = shared.addRow(shared.exceptions, held.exceptions);
        const auto set = [&](const char *column, const QVariant &value) {
            setAt(exceptionLayout, r, exceptionLayout.at(QString::fromLatin1(column)), value);
        };
        set("StaffNo", staffNo);
        set("AType", type);
        set("IKey", shared.nextKey());
        set("DEvent", dateValue(rowDay));
        set("DWeekEvent", dateValue(rowDay < weekDate.addDays(7) ? weekDate : weekDate.addDays(7)));
        set("TEventStart", TimeValueOfMinutes(start));
        set("TEventEnd", TimeValueOfMinutes(end));
        set("TEventShouldStart", shouldStart);
        set("TEventShouldEnd", TimeValueOfMinutes(0));
        set("AEvent", event);
        set("AEventClass", eventClass);
        set("ADescription", text.left(50));
        set("LAction", QStringLiteral("False"));
        set("AStart", TimeText(TimeValueOfMinutes(start)));
        set("AEnd", TimeText(TimeValueOfMinutes(end)));
        noteChange(changedExceptions, &r);
    };
    for (auto it = workRows.cbegin(); it != workRows.cend(); ++it) {
        rowDay = it.key();
        for (const WorkTimeFinding &f : it.value())
            addException(WorkTimeExceptionType(), QString(), QStringLiteral(" "), f.description, f.start, f.end, TimeValueOfMinutes(0));
    }
    for (auto it = companyRows.cbegin(); it != companyRows.cend(); ++it) {
        rowDay = it.key();
        for (const CompanyException &c : it.value())
            addException(CompanyWorkTimeExceptionType(), QStringLiteral("Working Hours"), QString(), c.description, c.start, c.end,
                         c.shouldStart != 0 ? TimeValue(c.shouldStart) : TimeValueOfMinutes(0));
    }

    // Written in the order a save of the day's datasets writes them.
    writeChanged(shared.writer, shared.events.layout, held.events, changedEvents);
    writeChanged(shared.writer, shared.days.layout, held.days, changedDays);
    writeChanged(shared.writer, shared.weeks.layout, held.weeks, changedWeeks);
    writeChanged(shared.writer, shared.exceptions.layout, held.exceptions, changedExceptions);
    return result.findings;
}

QList<WorkTimeFinding> RecalcEmployeeDay(TLogFile &log, Database &employee, const QString &staffNo, const QDate &day,
                                         const DayProgress &progress)
{
    // Stage 1 (event dating) fails as step 2002, everything after it as 2003.
    int stage = EngineStep::EventDating;
    try {
        // The system databases' rows, table layouts and row keys the last day's run kept, where
        // they still hold.
        KeptDayRun &kept = keptDayRun();
        Database &hr = RequireSystemDatabase(aliases::VezozaVU());
        Database &prod = RequireSystemDatabase(aliases::GlobalProd());
        const TemplateDatabases databases = TemplateDatabases::registered();
        const QList<DatabaseMark> marks = systemMarks(hr, prod);
        std::unique_ptr<SystemRows> system = std::move(kept.system);
        if (!system || marks.isEmpty() || marks != kept.marks || !sameDatabases(databases, kept.databases)
            || system->calendar.QueriesRun() > KeptDayRun::calendarQueries)
            system.reset();
        RunShared shared(log, employee, std::move(system));
        shared.keptLayouts = &kept.layouts;
        const KeyOwner keyOwner{&hr, hr.location(), Database::connectionsOpened(hr.location())};
        shared.keyBlock = KeptDayRun::keyBlock;
        if (kept.keyOwner == keyOwner) {
            shared.keysLeft = kept.keysLeft;
            shared.nextFree = kept.nextFree;
        }
        // The keys handed out are used up, whether the day is written or not.
        const auto keepKeys = [&] {
            kept.keyOwner = keyOwner;
            kept.keysLeft = shared.keysLeft;
            kept.nextFree = shared.nextFree;
        };
        QList<WorkTimeFinding> findings;
        try {
            log.WriteLogged(employee, [&] {
                shared.readBlock({staffNo}, day, day, shared.mayCountByWeek(staffNo, day));
                findings = recalcHeldDay(shared, staffNo, shared.staffRows[staffNo], day, progress, stage);
                shared.writer.keepLines();
            });
        } catch (...) {
            keepKeys();
            throw;
        }
        keepKeys();
        kept.layouts.keep(employee, QStringLiteral("TempHrs"), shared.events);
        kept.layouts.keep(employee, QStringLiteral("ttplWeek"), shared.days);
        kept.layouts.keep(employee, QStringLiteral("tempWork"), shared.weeks);
        kept.layouts.keep(employee, QStringLiteral("TempExc"), shared.exceptions);
        // A block of keys reserved meanwhile changed the system database: its rows are read
        // again next time.
        if (!marks.isEmpty() && shared.keyReservations == 0) {
            kept.marks = marks;
            kept.databases = databases;
            kept.system = std::move(shared.system);
        }
        return findings;
    } catch (const EngineStageError &) {
        throw;
    } catch (const std::exception &e) {
        throw EngineStageError(stage, e.what());
    }
}

DayRunOutcome RecalcEmployeeDays(TLogFile &log, Database &employee, const QStringList &staffNos, const QDate &first,
                                 const QDate &last, const DayRunProgress &progress)
{
    DayRunOutcome outcome;
    TakeEngineFailures(); // the run's own failures only
    const IniReadScope settings;
    RunShared shared(log, employee);
    shared.preload(staffNos);
    shared.calendar.Preload(staffNos, first.addDays(-7), last.addDays(8));
    shared.keyBlock = 64;
    const int dayCount = int(std::max<qint64>(0, first.daysTo(last) + 1));
    const int total = int(staffNos.size()) * dayCount;
    // The rows are read a block of employees and a week of days at a time: what a day's
    // rules scan stays the same however long the run.
    constexpr qsizetype blockSize = 500;
    constexpr int blockDays = 7;
    bool cancelled = false;
    QSet<QString> failed; // employees whose day failed: their later days are left as they are
    try {
    log.WriteLogged(employee, [&] {
        for (qsizetype at = 0; at < staffNos.size() && !cancelled; at += blockSize) {
            const QStringList block = staffNos.mid(at, blockSize);
            for (QDate from = first; from <= last; from = from.addDays(blockDays)) {
                const QDate to = std::min(last, from.addDays(blockDays - 1));
                shared.readBlock(block, from, to);
                for (const QString &staffNo : block) {
                    // An employee whose day fails keeps his rows of the block's days as they
                    // were, and the run goes on with the next; the failure is the run's to report.
                    shared.writer.mark();
                    EmployeeRows &held = shared.staffRows[staffNo];
                    for (QDate day = from; day <= to; day = day.addDays(1)) {
                        if (!failed.contains(staffNo)) {
                            int stage = EngineStep::EventDating;
                            try {
                                outcome.findings += recalcHeldDay(shared, staffNo, held, day, {}, stage);
                            } catch (const std::exception &e) {
                                failed.insert(staffNo);
                                shared.writer.rollBack();
                                shared.writer.dropLines();
                                RecordEngineError(stage, QStringLiteral("%1, %2: %3")
                                                             .arg(staffNo, day.toString(QStringLiteral("dd/MM/yyyy")), QString::fromUtf8(e.what())));
                            }
                        }
                        ++outcome.days;
                        if (progress && !progress(outcome.days, total)) {
                            cancelled = true;
                            throw AbortError(); // rolls everything back
                        }
                    }
                    shared.writer.release();
                    shared.writer.keepLines();
                }
            }
        }
    });
    } catch (const AbortError &) {
        if (!cancelled)
            throw;
    }
    if (cancelled) {
        outcome.cancelled = true;
        outcome.days = 0;
        outcome.findings.clear();
        TakeEngineFailures();
        return outcome;
    }
    outcome.failures = TakeEngineFailures();
    return outcome;
}

DayRecalcOutcome RunDayRecalculation(TLogFile &log, Database &employee, const QString &staffNo, const QDate &day,
                                     const DayProgress &progress)
{
    DayRecalcOutcome outcome;
    TakeEngineFailures(); // the run's own failures only
    try {
        outcome.findings = RecalcEmployeeDay(log, employee, staffNo, day, progress);
    } catch (const EngineStageError &e) {
        RecordEngineError(e.step(), QString::fromUtf8(e.what()));
    } catch (const std::exception &e) {
        RecordEngineError(EngineStep::DayStages, QString::fromUtf8(e.what()));
    }
    outcome.failures = TakeEngineFailures();
    return outcome;
}

void PositionEmployeeDataSets(TdmEmpDts &dm, const QString &staffNo, const QDate &day)
{
    Database *employee = dm.qryEmpWeek.database();
    if (!employee)
        throw DbError(QStringLiteral("The employee data module has no employee database"));
    const QVariant week = employee->scalar(QStringLiteral("select DWeekDate from ttplWeek where StaffNo = :s and DDayOfWeek >= :d "
                                                          "and DDayOfWeek < :d1"),
                                           {{QStringLiteral("s"), staffNo},
                                            {QStringLiteral("d"), dateValue(day)},
                                            {QStringLiteral("d1"), dateValue(day.addDays(1))}});
    if (week.isNull())
        return;
    const QVariant weekDate = dateValue(week.toDateTime().date());

    // The week row first: moving it reopens its detail datasets, which are set below.
    Query &work = dm.qryEmpWork;
    const bool onWeek = work.active() && !work.isEmpty()
        && work.fieldByName(QStringLiteral("StaffNo")).asString() == staffNo
        && dateOf(work.fieldByName(QStringLiteral("DDate"))) == week.toDateTime().date();
    static const QStringList totals{QStringLiteral("IACTUALHOURS"), QStringLiteral("NWEEKHOURS"), QStringLiteral("NOT1"),
                                    QStringLiteral("NOT2"), QStringLiteral("NOT3"), QStringLiteral("NMORNINGOT")};
    if (onWeek && work.state() == dsEdit) {
        QList<QPair<QString, QVariant>> typed; // the user's own changes, kept over the reread
        for (const Field *f : work.fields()) {
            if (!totals.contains(f->fieldName().toUpper()) && f->value() != f->oldValue())
                typed << qMakePair(f->fieldName(), f->value());
        }
        work.cancel();
        work.refresh();
        work.edit();
        for (const auto &[name, value] : std::as_const(typed))
            work.fieldByName(name).setValue(value);
    } else if (work.active() && work.state() == dsBrowse && !work.updatesPending()) {
        work.refresh();
    }

    Query &days = dm.qryEmpWeek;
    days.close();
    days.paramByName(QStringLiteral("EmpNo")).setValue(staffNo);
    days.paramByName(QStringLiteral("Weekdate")).setValue(weekDate);
    days.open();
    const QString dayName = LongDayName(day);
    for (days.first(); !days.eof(); days.next()) {
        if (days.fieldByName(QStringLiteral("ADayOfWeek")).asString().trimmed().compare(dayName, Qt::CaseInsensitive) == 0)
            break;
    }
    if (days.eof())
        days.first();
    if (work.state() == dsInsert)
        UpdateWeekTotals(work, days, false);

    const auto reopen = [&](Query &q) {
        q.close();
        q.paramByName(QStringLiteral("EmpNo")).setValue(staffNo);
        q.paramByName(QStringLiteral("devent")).setValue(weekDate);
        q.open();
    };
    reopen(dm.qryEmpNDay);
    dm.qryTimes.close();
    reopen(dm.qryExpWeek);
}

} // namespace attendance
