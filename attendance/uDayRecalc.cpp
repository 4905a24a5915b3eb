#include "uDayRecalc.h"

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
#include "UnityId.h"
#include "d_EmpDts.h"
#include "logfile.h"
#include "uConnections.h"
#include "uSettings.h"
#include "uSysNo.h"
#include "uTaCodec.h"
#include "uTemplates.h"
#include "uTimeSheets.h"

#include <QBitArray>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <map>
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

// The event columns of an open TempHrs dataset, looked up once for all its rows.
struct EventFields
{
    explicit EventFields(Query &q)
        : key(q.fieldByName(QStringLiteral("IKey")))
        , realDate(q.fieldByName(QStringLiteral("DRealEvent")))
        , eventDate(q.fieldByName(QStringLiteral("DEvent")))
        , start(q.fieldByName(QStringLiteral("TEventTimeStart")))
        , end(q.fieldByName(QStringLiteral("TEventTimeEnd")))
        , minutes(q.fieldByName(QStringLiteral("IEventMins")))
        , adjustment(q.fieldByName(QStringLiteral("IDayNo")))
        , paid(q.fieldByName(QStringLiteral("LPaid")))
        , breakFlag(q.fieldByName(QStringLiteral("LBreak")))
        , holiday(q.fieldByName(QStringLiteral("LHoliday")))
        , payCode(q.fieldByName(QStringLiteral("APayCode")))
        , costCode(q.fieldByName(QStringLiteral("ICode")))
        , jobCode(q.fieldByName(QStringLiteral("IJobCode")))
        , area(q.fieldByName(QStringLiteral("IArea")))
        , event(q.fieldByName(QStringLiteral("AEvent")))
        , eventClass(q.fieldByName(QStringLiteral("AEventClass")))
    {
    }
    const Field &key, &realDate, &eventDate, &start, &end, &minutes, &adjustment, &paid, &breakFlag, &holiday, &payCode, &costCode,
        &jobCode, &area, &event, &eventClass;
};

TaEvent readEvent(const EventFields &f)
{
    TaEvent e;
    e.key = f.key.asInteger();
    e.realDate = dateOf(f.realDate);
    e.eventDate = dateOf(f.eventDate);
    e.start = minutesOf(f.start);
    e.end = minutesOf(f.end);
    e.minutes = f.minutes.asInteger();
    e.adjustment = f.adjustment.asInteger();
    e.paid = IsTrue(f.paid.asString().trimmed());
    e.breakFlag = IsTrue(f.breakFlag.asString().trimmed());
    e.holiday = IsTrue(f.holiday.asString().trimmed());
    e.payCode = f.payCode.asString();
    e.costCode = f.costCode.asString();
    e.jobCode = f.jobCode.asString();
    e.area = f.area.asString();
    e.event = f.event.asString();
    e.eventClass = f.eventClass.asString();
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

// The arrears rows (LARREARS true) of the days from `first` to `last` by their date; arrears
// rows carry no real-event date, so their own date is their day.
QHash<QDate, QList<WorkTimeEvent>> readArrears(Database &employee, const QString &staffNo, const QDate &first, const QDate &last)
{
    QHash<QDate, QList<WorkTimeEvent>> byDay;
    const ResultSet rows = employee.select(QStringLiteral("select DEvent, TEventTimeStart, TEventTimeEnd, LBreak, LHoliday from TEmpArr "
                                                          "where StaffNo = :s and DEvent >= :d and DEvent < :d1 and upper(LArrears) = 'TRUE'"),
                                           {{QStringLiteral("s"), staffNo},
                                            {QStringLiteral("d"), dateValue(first)},
                                            {QStringLiteral("d1"), dateValue(last.addDays(1))}});
    for (int r = 0; r < rows.rows.size(); ++r) {
        const auto minutes = [&](const char *c) {
            const QVariant v = rows.value(r, QString::fromLatin1(c));
            return v.isNull() ? 0 : WholeMinutes(v.toDateTime());
        };
        byDay[rows.value(r, QStringLiteral("DEvent")).toDateTime().date()]
            << WorkTimeEvent{minutes("TEventTimeStart"), minutes("TEventTimeEnd"),
                             IsTrue(rows.value(r, QStringLiteral("LBreak")).toString().trimmed()),
                             IsTrue(rows.value(r, QStringLiteral("LHoliday")).toString().trimmed())};
    }
    return byDay;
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
            if (const std::optional<OvertimeSplit> bands = payCodeBands(in.scheme, dayList))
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


// The writes of a run of many days: each cached change of a day's datasets becomes a
// prepared statement (kept for the run, one per table, kind and set of changed columns) and
// the change-log line the dataset's own update would give, buffered in the run's unit. As a
// screen's save, a modify sets the changed columns where the key and those columns still
// hold what was read, a delete where every column does; a row not found so is another
// user's change and fails the run.
class RunWriter
{
public:
    RunWriter(Database &db, TLogFile &log)
        : m_db(db)
        , m_log(log)
        , m_user(CurrentUserName())
        , m_database(GetCurrentDatabaseName())
    {
    }

    UpdateAction write(Query &q, UpdateKind kind)
    {
        const Plan &plan = planOf(q);
        const SqlDialect &dialect = m_db.dialect();
        const auto driver = [&dialect](const QVariant &v) { return dialect.toDriver(Param::driverValue(v)); };
        const qsizetype n = plan.columns.size();
        // The values as the dataset's own statement would bind them (as read, or as set); a
        // column the statement does not name binds null.
        UpdateSql *update = q.updateObject();
        update->setParams(kind);
        const Params &params = update->params(kind);
        const auto raw = [&params, &plan](qsizetype i) {
            const Param *p = params.findParam(plan.columns.at(i)->fieldName());
            return p ? p->value() : QVariant();
        };
        const auto rawOld = [&params, &plan](qsizetype i) {
            const Param *p = params.findParam(plan.oldNames.at(i));
            return p ? p->value() : QVariant();
        };
        QList<TLogFile::LoggedColumn> logged;
        logged.reserve(n);
        QSqlQuery *statement = nullptr;
        TLogType logType = ltModified;
        switch (kind) {
        case ukInsert: {
            statement = &prepared(plan.insertSql);
            for (qsizetype i = 0; i < n; ++i) {
                statement->bindValue(int(i), driver(raw(i)));
                if (!plan.blob.testBit(i))
                    logged.append({plan.logNames.at(i), {}, plan.columns.at(i)->value()});
            }
            logType = ltInserted;
            break;
        }
        case ukDelete: {
            statement = &prepared(plan.deleteSql);
            int at = 0;
            for (qsizetype i = 0; i < n; ++i) {
                if (plan.key.testBit(i))
                    statement->bindValue(at++, driver(rawOld(i)));
            }
            for (qsizetype i = 0; i < n; ++i) {
                if (!plan.key.testBit(i))
                    statement->bindValue(at++, driver(rawOld(i)));
                if (!plan.blob.testBit(i))
                    logged.append({plan.logNames.at(i), {}, plan.columns.at(i)->oldValue()});
            }
            logType = ltDeleted;
            break;
        }
        case ukModify: {
            QBitArray changed(n);
            for (qsizetype i = 0; i < n; ++i) {
                const Field *f = plan.columns.at(i);
                const QVariant now = f->value(), old = f->oldValue();
                if (!plan.key.testBit(i) && ((now.isNull() || old.isNull()) ? now.isNull() != old.isNull() : now != old))
                    changed.setBit(i);
                if (!plan.blob.testBit(i))
                    logged.append({plan.logNames.at(i), old, now});
            }
            statement = &prepared(modifySql(plan, changed));
            int at = 0;
            bool anySet = false;
            for (qsizetype i = 0; i < n; ++i) {
                if (changed.testBit(i)) {
                    statement->bindValue(at++, driver(raw(i)));
                    anySet = true;
                }
            }
            if (!anySet && plan.firstKey >= 0) // nothing changed: the row must still be there
                statement->bindValue(at++, driver(rawOld(plan.firstKey)));
            for (qsizetype i = 0; i < n; ++i) {
                if (plan.key.testBit(i))
                    statement->bindValue(at++, driver(rawOld(i)));
            }
            for (qsizetype i = 0; i < n; ++i) {
                if (changed.testBit(i))
                    statement->bindValue(at++, driver(rawOld(i)));
            }
            break;
        }
        }
        if (!statement->exec())
            throw m_db.errorFrom(statement->lastError());
        if (kind != ukInsert && statement->numRowsAffected() == 0)
            throw DbError::recordChanged();
        statement->finish();
        m_log.LogRow(logType, m_user, m_database, QString(), q.objectName(), logged, wallclock::now());
        return uaApplied;
    }

private:
    // A dataset's columns as its writes need them, worked out once for its layout.
    struct Plan
    {
        QList<Field *> layout;
        QList<const Field *> columns; // the stored columns
        QStringList names;            // quoted
        QStringList logNames;         // as the change log spells them
        QBitArray key, blob;
        QStringList oldNames;         // their old values' parameters
        int firstKey = -1;
        QString table, insertSql, deleteSql;
        QHash<QBitArray, QString> modifySql; // by the columns changed
    };

    const Plan &planOf(Query &q)
    {
        Plan &plan = m_plans[&q];
        if (!plan.layout.isEmpty() && plan.layout == q.fields())
            return plan;
        UpdateSql *update = q.updateObject();
        if (!update)
            throw DbError(QStringLiteral("The dataset has no update table"));
        plan = Plan();
        plan.layout = q.fields();
        plan.table = update->tableName();
        const QStringList keys = update->keyFields();
        for (const Field *f : q.fields()) {
            if (f->fieldNo() > 0)
                plan.columns << f;
        }
        const qsizetype n = plan.columns.size();
        plan.key.resize(n);
        plan.blob.resize(n);
        const SqlDialect &dialect = m_db.dialect();
        for (qsizetype i = 0; i < n; ++i) {
            const Field *f = plan.columns.at(i);
            plan.names << dialect.quoteIdentifier(f->fieldName());
            plan.logNames << DeclaredColumnName(plan.table, f->fieldName());
            if (std::any_of(keys.cbegin(), keys.cend(), [f](const QString &k) { return k.compare(f->fieldName(), Qt::CaseInsensitive) == 0; })) {
                plan.key.setBit(i);
                if (plan.firstKey < 0)
                    plan.firstKey = int(i);
            }
            if (f->dataType() == ftBlob)
                plan.blob.setBit(i);
        }
        for (const Field *f : std::as_const(plan.columns))
            plan.oldNames << QStringLiteral("OLD_") + f->fieldName();
        QStringList where;
        for (qsizetype i = 0; i < n; ++i) {
            if (plan.key.testBit(i))
                where << plan.names.at(i) + QStringLiteral(" = ?");
        }
        for (qsizetype i = 0; i < n; ++i) {
            if (!plan.key.testBit(i))
                where << dialect.nullSafeEqual(plan.names.at(i), QStringLiteral("?"));
        }
        plan.insertSql = QStringLiteral("INSERT INTO ") + plan.table + QStringLiteral(" (") + plan.names.join(QStringLiteral(", "))
            + QStringLiteral(") VALUES (") + QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")) + QStringLiteral(")");
        plan.deleteSql = QStringLiteral("DELETE FROM ") + plan.table + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        return plan;
    }

    // As a screen's save: the changed columns set where the key and those columns still hold
    // what was read; with nothing changed, the first key set to itself.
    const QString &modifySql(const Plan &constPlan, const QBitArray &changed)
    {
        Plan &plan = const_cast<Plan &>(constPlan);
        auto it = plan.modifySql.find(changed);
        if (it != plan.modifySql.end())
            return *it;
        const SqlDialect &dialect = m_db.dialect();
        QStringList sets, keyWhere, where;
        for (qsizetype i = 0; i < plan.columns.size(); ++i) {
            if (plan.key.testBit(i)) {
                keyWhere << plan.names.at(i) + QStringLiteral(" = ?");
            } else if (changed.testBit(i)) {
                sets << plan.names.at(i) + QStringLiteral(" = ?");
                where << dialect.nullSafeEqual(plan.names.at(i), QStringLiteral("?"));
            }
        }
        if (sets.isEmpty() && !keyWhere.isEmpty())
            sets << keyWhere.first();
        return *plan.modifySql.insert(changed, QStringLiteral("UPDATE ") + plan.table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                                                   + QStringLiteral(" WHERE ") + (keyWhere + where).join(QStringLiteral(" AND ")));
    }

    QSqlQuery &prepared(const QString &sql)
    {
        auto it = m_statements.find(sql);
        if (it == m_statements.end()) {
            auto query = std::make_unique<QSqlQuery>(m_db.newQuery());
            if (!query->prepare(sql))
                throw m_db.errorFrom(query->lastError());
            it = m_statements.emplace(sql, std::move(query)).first;
        }
        return *it->second;
    }

    Database &m_db;
    TLogFile &m_log;
    QString m_user, m_database;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_statements;
    std::map<const Query *, Plan> m_plans;
};

// What the recalculation of many days reads once: the settings, the pay codes, the master
// column of the pay code, the templates (one calendar), the overtime schemes and their
// company rules, each employee's scheme and pay-code value; and the datasets, opened again
// for each day instead of being made and described anew.
struct RunShared
{
    RunShared(TLogFile &runLog, Database &employeeDb)
        : log(runLog)
        , employee(employeeDb)
        , hr(RequireSystemDatabase(aliases::VezozaVU()))
        , prod(RequireSystemDatabase(aliases::GlobalProd()))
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
        if (!codesRead) {
            for (const QVariantList &r : hr.select(QStringLiteral("select APAYCODE, ADESC, LDEFAULT from tpaycode")).rows)
                codes << PayCodeRow{r.value(0).toString(), r.value(1).toString(), IsTrue(r.value(2).toString().trimmed())};
            codesRead = true;
        }
        return codes;
    }
    std::optional<OvertimeScheme> scheme(const QString &name)
    {
        const QString key = name.toUpper();
        auto it = schemes.constFind(key);
        if (it == schemes.cend())
            it = schemes.insert(key, ReadOvertimeScheme(prod, name));
        return *it;
    }
    const QList<CompanyRule> &companyRules(const QString &name)
    {
        const QString key = name.toUpper();
        auto it = rules.constFind(key);
        if (it == rules.cend())
            it = rules.insert(key, ReadCompanyRules(prod, name));
        return *it;
    }
    // A working day by its template row's hours, also on a company holiday worked.
    bool workingDay(const QString &t, const QString &name)
    {
        const QString key = t.trimmed().toUpper() + QLatin1Char('\n') + name.toUpper();
        auto it = workingDays.constFind(key);
        if (it == workingDays.cend())
            it = workingDays.insert(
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
        if (!payField().isEmpty())
            value = employee.scalar(QStringLiteral("select ") + employee.dialect().quoteIdentifier(payField())
                                        + QStringLiteral(" from Master where upper(StaffNo) = upper(:s)"),
                                    {{QStringLiteral("s"), staffNo}})
                        .toString();
        payValues.insert(staffNo, value);
        return value;
    }

    // The employee's overtime scheme (wfGetOTTemplate), from the settings read for the run
    // when it read them.
    QString overtimeScheme(const QString &staffNo)
    {
        if (!settingsRead)
            return wfGetOTTemplate(employee, staffNo);
        return overtimeSchemes.value(staffNo);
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
    // Reads at once, for a run over the days from `first` to `last`: the week of every
    // employee's day rows, whether each week row uses its scheme, and which days hold
    // exception rows already; the run then asks no statement per day for them.
    void preloadDays(const QDate &first, const QDate &last)
    {
        const auto midnightOf = [](const QVariant &v, QDate &date) {
            const QDateTime at = v.toDateTime();
            date = at.date();
            return !v.isNull() && at.time() == QTime(0, 0);
        };
        QDate earliest = first, latest = last;
        for (const QVariantList &r : employee.select(QStringLiteral("select StaffNo, DDayOfWeek, DWeekDate from ttplWeek "
                                                                    "where DDayOfWeek >= :d and DDayOfWeek < :d1"),
                                                     {{QStringLiteral("d"), dateValue(first)}, {QStringLiteral("d1"), dateValue(last.addDays(1))}})
                                         .rows) {
            const auto key = qMakePair(r.value(0).toString(), r.value(1).toDateTime().date());
            if (weeksOfDays.contains(key)) // the first row of a day counts
                continue;
            weeksOfDays.insert(key, r.value(2));
            const QDate week = r.value(2).toDateTime().date();
            if (week.isValid())
                earliest = std::min(earliest, week);
        }
        for (const QVariantList &r : employee.select(QStringLiteral("select StaffNo, DDate, LUseScheme from tempWork where DDate >= :w and DDate < :w1"),
                                                     {{QStringLiteral("w"), dateValue(earliest)}, {QStringLiteral("w1"), dateValue(latest.addDays(1))}})
                                         .rows) {
            QDate week;
            if (!midnightOf(r.value(1), week)) // the day recalculation matches the week's first date exactly
                continue;
            const auto key = qMakePair(r.value(0).toString(), week);
            if (!usesSchemes.contains(key))
                usesSchemes.insert(key, r.value(2));
        }
        daysFirst = first;
        daysLast = last;
        exceptionsFrom = earliest;
        exceptionsTo = latest.addDays(8);
        for (const QVariantList &r : employee.select(QStringLiteral("select distinct StaffNo, DEvent from TempExc where DEvent >= :d and DEvent < :d1"),
                                                     {{QStringLiteral("d"), dateValue(exceptionsFrom)}, {QStringLiteral("d1"), dateValue(exceptionsTo)}})
                                         .rows)
            exceptionDays.insert(qMakePair(r.value(0).toString(), r.value(1).toDateTime().date()));
        daysRead = true;
    }
    // The week of the employee's day row for the day (null without one).
    QVariant weekOfDay(const QString &staffNo, const QDate &day)
    {
        if (daysRead && day >= daysFirst && day <= daysLast)
            return weeksOfDays.value(qMakePair(staffNo, day));
        return employee.scalar(QStringLiteral("select DWeekDate from ttplWeek where StaffNo = :s and DDayOfWeek >= :d "
                                              "and DDayOfWeek < :d1"),
                               {{QStringLiteral("s"), staffNo}, {QStringLiteral("d"), dateValue(day)}, {QStringLiteral("d1"), dateValue(day.addDays(1))}});
    }
    // The week row's LUSESCHEME.
    QVariant usesScheme(const QString &staffNo, const QDate &weekDate)
    {
        if (daysRead && weekDate >= exceptionsFrom && weekDate <= daysLast)
            return usesSchemes.value(qMakePair(staffNo, weekDate));
        return employee.scalar(QStringLiteral("select LUseScheme from tempWork where StaffNo = :s and DDate = :w"),
                               {{QStringLiteral("s"), staffNo}, {QStringLiteral("w"), dateValue(weekDate)}});
    }
    // Whether the employee may have exception rows on a day from `from` to `to`: always
    // without the run's reading of them.
    bool mayHaveExceptions(const QString &staffNo, const QDate &from, const QDate &to) const
    {
        if (!daysRead || from < exceptionsFrom || to >= exceptionsTo)
            return true;
        for (QDate d = from; d <= to; d = d.addDays(1)) {
            if (exceptionDays.contains(qMakePair(staffNo, d)))
                return true;
        }
        return false;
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
        }
        --keysLeft;
        return nextFree++;
    }

    // The dataset of a slot, made on first use with its statement and update table, else
    // closed to be opened again with new parameters. A run keeps it open (its rows as the run
    // wrote them) while it is asked for the same `rows` again: the same employee's week.
    Query &dataSet(std::unique_ptr<Query> &slot, const QString &sql, const QString &table, const QStringList &keys,
                   const QString &rowsKey = {})
    {
        if (slot && writer && !rowsKey.isEmpty() && slot->active() && !slot->updatesPending() && openRows.value(slot.get()) == rowsKey)
            return *slot;
        if (slot)
            openRows.remove(slot.get());
        if (!slot) {
            slot = std::make_unique<Query>(&employee);
            slot->setSql(sql);
            slot->setCachedUpdates(true);
            slot->setUpdateTable(table, keys);
            if (writer) {
                slot->onUpdateRecord = [w = writer.get()](Query &q, UpdateKind kind) { return w->write(q, kind); };
                // Opened again for each day in the run's transaction: prepared once.
                slot->setKeepStatement(true);
            }
            else
                AttachChangeLog(*slot, log);
        } else {
            slot->close();
        }
        if (!rowsKey.isEmpty())
            openRows.insert(slot.get(), rowsKey);
        return *slot;
    }

    TLogFile &log;
    Database &employee;
    Database &hr;
    Database &prod;
    bool bypassCalcDay = false, noCombine = false, checkWorkingTime = false;
    int gapMinutes = 240;
    QString payFieldSetting, payFieldValue;
    bool payFieldRead = false, codesRead = false;
    QList<PayCodeRow> codes;
    TemplateCalendar calendar;
    QHash<QString, std::optional<OvertimeScheme>> schemes;
    QHash<QString, QList<CompanyRule>> rules;
    QHash<QString, bool> workingDays;
    QHash<QString, QString> payValues;
    QHash<QString, QString> overtimeSchemes;
    bool settingsRead = false;
    bool daysRead = false;
    QDate daysFirst, daysLast, exceptionsFrom, exceptionsTo;
    QHash<QPair<QString, QDate>, QVariant> weeksOfDays; // DWeekDate by staff number and day
    QHash<QPair<QString, QDate>, QVariant> usesSchemes;  // LUSESCHEME by staff number and week
    QSet<QPair<QString, QDate>> exceptionDays;          // days with TempExc rows, the run's own added
    int keyBlock = 1, keysLeft = 0, nextFree = 0;
    std::unique_ptr<RunWriter> writer; // a run's writes; none: the change log's own, one save per day
    std::unique_ptr<Query> rows, dayRows, weekRow, exceptions;
    QHash<const Query *, QString> openRows; // what a dataset kept open holds
};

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
    if (!in.usesScheme) {
        if (const std::optional<OvertimeSplit> coded = payCodeBands(in.scheme, events))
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
    // day of the week). Without a scheme row the day keeps what it has.
    if (!in.bypassCalcDay || IsWeekOvertimeScheme(in.scheme)) {
        if (const std::optional<OvertimeSplit> coded = payCodeBands(in.scheme, events))
            setBands(row, *coded);
    }
    return result;
}

static QList<WorkTimeFinding> recalcEmployeeDay(RunShared &shared, const QString &staffNo, const QDate &day,
                                                const DayProgress &progress, int &stage)
{
    TLogFile &log = shared.log;
    Database &employee = shared.employee;
    TemplateCalendar &calendar = shared.calendar;

    // The day rows of the day's week, on the day's row.
    const QVariant week = shared.weekOfDay(staffNo, day);
    if (week.isNull())
        return {};
    const QDate weekDate = week.toDateTime().date();
    // The employee's day rows and week row of the week, kept open over a run's days of it.
    const QString weekRowsKey = staffNo + QLatin1Char('\n') + weekDate.toString(Qt::ISODate);
    CurrentOvertimeScheme = shared.overtimeScheme(staffNo);
    // The events from a week before to the day after (the night shift's tail), the undated ones
    // of the days after too: a rebuilt week leaves its later days undated, and a week scheme
    // counts them.
    Query &rows = shared.dataSet(
        shared.rows,
        QStringLiteral("select * from TempHrs where StaffNo = :s and ((DEvent > :from and (DEvent < :to or DRealEvent is null)) or "
                       "(DRealEvent >= :d and DRealEvent < :d1) or (DRealEvent >= :w and DRealEvent < :w7)) order by DEvent, TEventTimeStart"),
        QStringLiteral("TempHrs"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
    rows.paramByName(QStringLiteral("s")).setValue(staffNo);
    rows.paramByName(QStringLiteral("from")).setValue(dateValue(day.addDays(-6)));
    rows.paramByName(QStringLiteral("to")).setValue(dateValue(day.addDays(2)));
    rows.paramByName(QStringLiteral("d")).setValue(dateValue(day.addDays(-1)));
    rows.paramByName(QStringLiteral("d1")).setValue(dateValue(day.addDays(2)));
    rows.paramByName(QStringLiteral("w")).setValue(dateValue(weekDate));
    rows.paramByName(QStringLiteral("w7")).setValue(dateValue(weekDate.addDays(7)));
    rows.open();
    QList<TaEvent> all;
    {
        const EventFields fields(rows);
        for (rows.first(); !rows.eof(); rows.next())
            all << readEvent(fields);
    }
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
    Query &dayRow = shared.dataSet(
        shared.dayRows, QStringLiteral("select * from ttplWeek where StaffNo = :s and DWeekDate >= :w and DWeekDate < :w1 order by DDayOfWeek"),
        QStringLiteral("ttplWeek"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")}, weekRowsKey);
    if (!dayRow.active()) {
        dayRow.paramByName(QStringLiteral("s")).setValue(staffNo);
        dayRow.paramByName(QStringLiteral("w")).setValue(dateValue(weekDate));
        dayRow.paramByName(QStringLiteral("w1")).setValue(dateValue(weekDate.addDays(1)));
        dayRow.open();
    }
    for (dayRow.first(); !dayRow.eof() && dateOf(dayRow.fieldByName(QStringLiteral("DDayOfWeek"))) != day;)
        dayRow.next();
    if (dayRow.eof())
        return {};
    const QString templ = dayRow.fieldByName(QStringLiteral("ATemplate")).asString();
    const int dayRowNo = dayRow.recNo();

    // What the rules need besides the events.
    DayInput in;
    in.day = day;
    in.progress = progress;
    in.scheme = shared.scheme(CurrentOvertimeScheme);
    const QString ownScheme = in.scheme ? in.scheme->name : QString();
    // A company holiday counts by the scheme's own holiday scheme when it names one.
    if (in.scheme && !in.scheme->holidayScheme.isEmpty() && calendar.IsCompanyHoliday(day))
        in.scheme = shared.scheme(in.scheme->holidayScheme);
    const QVariant uses = shared.usesScheme(staffNo, weekDate);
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
    const QHash<QDate, QList<WorkTimeEvent>> arrears =
        in.checkWorkingTime ? readArrears(employee, staffNo, day, day.addDays(1)) : QHash<QDate, QList<WorkTimeEvent>>();
    in.arrears = arrears.value(day);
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
    following.arrears = arrears.value(nextDay);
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
    rows.disableControls();
    // The columns as read of the rows parts are copied from (their source may go).
    QHash<int, QVariantMap> columns;
    QSet<int> sources;
    for (const auto &[from, part] : std::as_const(added))
        sources.insert(from);
    const Field &keyField = rows.fieldByName(QStringLiteral("IKey"));
    if (!sources.isEmpty()) {
        for (rows.first(); !rows.eof(); rows.next()) {
            const int key = keyField.asInteger();
            if (!sources.contains(key))
                continue;
            QVariantMap copy;
            for (const Field *f : rows.fields())
                copy.insert(f->fieldName(), f->value());
            columns.insert(key, copy);
        }
    }
    for (rows.first(); !rows.eof();) {
        const int key = keyField.asInteger();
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
    Query &weekRow = shared.dataSet(shared.weekRow, QStringLiteral("select * from tempWork where StaffNo = :s and DDate >= :w and DDate < :w1"),
                                    QStringLiteral("tempWork"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")}, weekRowsKey);
    if (!weekRow.active()) {
        weekRow.paramByName(QStringLiteral("s")).setValue(staffNo);
        weekRow.paramByName(QStringLiteral("w")).setValue(dateValue(weekDate));
        weekRow.paramByName(QStringLiteral("w1")).setValue(dateValue(weekDate.addDays(1)));
        weekRow.open();
    }
    if (!weekRow.isEmpty()) {
        weekRow.first();
        weekRow.edit();
        UpdateWeekTotals(weekRow, dayRow, false);
        weekRow.post();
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
    bool adding = false;
    for (const auto &findings : std::as_const(workRows))
        adding = adding || !findings.isEmpty();
    for (const auto &found : std::as_const(companyRows))
        adding = adding || !found.isEmpty();
    // A run's day with no exception row to replace or add leaves the table alone.
    const bool exceptionsWritten = !shared.writer || adding || shared.mayHaveExceptions(staffNo, firstRow, lastRow);
    QList<Query *> written{&rows, &dayRow, &weekRow};
    if (exceptionsWritten) {
        Query &exceptions = shared.dataSet(shared.exceptions, QStringLiteral("select * from TempExc where StaffNo = :s and DEvent >= :d and DEvent < :d1"),
                                           QStringLiteral("TempExc"), {QStringLiteral("StaffNo"), QStringLiteral("AType"), QStringLiteral("IKey")});
        exceptions.paramByName(QStringLiteral("s")).setValue(staffNo);
        exceptions.paramByName(QStringLiteral("d")).setValue(dateValue(firstRow));
        exceptions.paramByName(QStringLiteral("d1")).setValue(dateValue(lastRow.addDays(1)));
        exceptions.open();
        for (exceptions.first(); !exceptions.eof();) {
            const QString type = exceptions.fieldByName(QStringLiteral("AType")).asString().trimmed();
            const QDate of = dateOf(exceptions.fieldByName(QStringLiteral("DEvent")));
            if ((companyRows.contains(of) && type.compare(CompanyWorkTimeExceptionType(), Qt::CaseInsensitive) == 0)
                || (workRows.contains(of) && type.compare(WorkTimeExceptionType(), Qt::CaseInsensitive) == 0))
                exceptions.deleteRecord();
            else
                exceptions.next();
        }
        QDate rowDay = day;
        const auto addException = [&](const QString &type, const QString &event, const QString &eventClass, const QString &text,
                                      int start, int end, const QVariant &shouldStart) {
            exceptions.append();
            exceptions.fieldByName(QStringLiteral("StaffNo")).setValue(staffNo);
            exceptions.fieldByName(QStringLiteral("AType")).setValue(type);
            exceptions.fieldByName(QStringLiteral("IKey")).setValue(shared.nextKey());
            exceptions.fieldByName(QStringLiteral("DEvent")).setValue(dateValue(rowDay));
            exceptions.fieldByName(QStringLiteral("DWeekEvent")).setValue(dateValue(rowDay < weekDate.addDays(7) ? weekDate : weekDate.addDays(7)));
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
        for (auto it = workRows.cbegin(); it != workRows.cend(); ++it) {
            if (!it->isEmpty())
                shared.exceptionDays.insert(qMakePair(staffNo, it.key()));
        }
        for (auto it = companyRows.cbegin(); it != companyRows.cend(); ++it) {
            if (!it->isEmpty())
                shared.exceptionDays.insert(qMakePair(staffNo, it.key()));
        }
        written << &exceptions;
    }
    if (shared.writer) {
        // A run's day: written in the run's transaction, committed with the run.
        for (Query *q : written)
            q->applyUpdates();
    } else {
        log.ApplyAndLog(employee, written);
    }
    // The datasets are opened again for the next day.
    for (Query *q : written)
        q->commitUpdates();
    return result.findings;
}

QList<WorkTimeFinding> RecalcEmployeeDay(TLogFile &log, Database &employee, const QString &staffNo, const QDate &day,
                                         const DayProgress &progress)
{
    // Stage 1 (event dating) fails as step 2002, everything after it as 2003.
    int stage = EngineStep::EventDating;
    try {
        RunShared shared(log, employee);
        return recalcEmployeeDay(shared, staffNo, day, progress, stage);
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
    shared.preloadDays(first, last);
    shared.calendar.Preload(staffNos, first.addDays(-7), last.addDays(8));
    shared.keyBlock = 64;
    shared.writer = std::make_unique<RunWriter>(employee, log);
    const int total = int(staffNos.size()) * int(std::max<qint64>(0, first.daysTo(last) + 1));
    {
        ChangeLogUnit unit(log, employee);
        for (const QString &staffNo : staffNos) {
            for (QDate day = first; day <= last; day = day.addDays(1)) {
                int stage = EngineStep::EventDating;
                try {
                    outcome.findings += recalcEmployeeDay(shared, staffNo, day, {}, stage);
                } catch (const std::exception &e) {
                    throw EngineStageError(stage, QStringLiteral("%1, %2: %3")
                                                      .arg(staffNo, day.toString(QStringLiteral("dd/MM/yyyy")), QString::fromUtf8(e.what()))
                                                      .toStdString());
                }
                ++outcome.days;
                if (progress && !progress(outcome.days, total)) {
                    outcome.cancelled = true; // the unit rolls everything back
                    outcome.days = 0;
                    outcome.findings.clear();
                    TakeEngineFailures();
                    return outcome;
                }
            }
        }
        unit.commit();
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
