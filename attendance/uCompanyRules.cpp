/*
 * Reads and stores a scheme's company rules and runs them over one day's events. ReadCompanyRules
 * loads the rules, RulesForDay narrows them to the day, and ApplyOvertimeExceptions takes them in
 * list order: override rules change the event list itself, so later rules see the result, while
 * the other kinds report exceptions and leave the events alone. Saving and deleting open one rule
 * by key, change it in the cache and apply it through the change log. Times are minutes from
 * midnight.
 */
#include "uCompanyRules.h"

#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "logfile.h"
#include "uSysNo.h"
#include "UnityId.h"
#include "uEngineState.h"
#include "uTaCodec.h"

#include <algorithm>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;

// Minutes the two spans share, never below 0: 480 to 720 against 600 to 780 gives 720 - 600 = 120.
int overlap(int from, int to, int windowFrom, int windowTo)
{
    return std::max(0, std::min(to, windowTo) - std::max(from, windowFrom));
}

// An unpaid event does not qualify, and a paid holiday does so only under a rule that includes
// holidays.
bool eligible(const TaEvent &e, const CompanyRule &rule)
{
    return e.paid && (!e.holiday || rule.holiday);
}

// `should` is in hours, while `start` and `end` are minutes.
CompanyException row(const CompanyRule &rule, int start, int end, double should = 0)
{
    return {rule.description.left(50), start, end, should};
}

// A part of an event under the rule's code; none when it cannot be had (recorded as step
// 2021), and the event is then left whole so that no minutes go missing.
std::optional<TaEvent> copiedPart(const TaEvent &source, const QString &payCode, int start, int end, const NewEventKey &newKey)
{
    std::optional<TaEvent> part;
    RunEngineStep(EngineStep::CopyEventPart, [&] { part = CopyEventPart(source, payCode, start, end, newKey); });
    return part;
}

// The override's walk on a copy that replaces the events at its end: an error drops the
// rule's changes (recorded as step 2014 or 2020) and the next rule runs.
void override(const CompanyRule &rule, QList<TaEvent> &target, const NewEventKey &newKey)
{
    const int step = rule.kind == CompanyRule::PayCodeOverride ? EngineStep::PayCodeOverrideRule : EngineStep::EventOverrideRule;
    RunEngineStep(step, [&] {
        QList<TaEvent> events = target;
        const int ws = rule.time1;
        // An end of 0 means midnight at the close of the day, so 1320 to 0 is the window 1320 to
        // 1440.
        const int we = rule.time2 == 0 ? 1440 : rule.time2;
        const QList<TaEvent> walked = events; // parts inserted now are not visited again
        for (const TaEvent &w : walked) {
            if (w.payCode == rule.payCode)
                continue;
            // A pay code override keeps the code it replaces in its description; the match is
            // exact, letter case included.
            if (rule.kind == CompanyRule::PayCodeOverride && w.payCode != rule.description)
                continue;
            if (w.holiday)
                continue;
            // Looked up by key because parts inserted earlier in the walk shift the positions. The
            // index is then kept instead of the iterator, which an insert would invalidate.
            const auto it = std::find_if(events.begin(), events.end(), [&w](const TaEvent &e) { return e.key == w.key; });
            if (it == events.end())
                continue;
            const qsizetype at = it - events.begin();
            const int s = it->start, end = it->end;
            // The event runs into the window. With a window of 1080 to 1200, an event of 1020 to
            // 1140 keeps 1020 to 1080 and a new part takes 1080 to 1140 under the rule's code.
            if (s < ws && end > ws) {
                const std::optional<TaEvent> part = copiedPart(w, rule.payCode, ws, end, newKey);
                if (!part)
                    continue; // left whole
                TaEvent &e = events[at];
                e.end = ws;
                e.minutes = e.end - e.start;
                // Placed behind the shortened event to keep time order, which the gap count of
                // BreakBetween relies on.
                events.insert(at + 1, *part);
            } else if (s < we && end > we) {
                // The event runs out of the window. With the window ending at 1200, an event of
                // 1140 to 1260 keeps 1200 to 1260, and the part for 1140 to 1200 goes in front of
                // it.
                const std::optional<TaEvent> part = copiedPart(w, rule.payCode, s, we, newKey);
                if (!part)
                    continue;
                TaEvent &e = events[at];
                e.start = we;
                e.minutes = e.end - e.start;
                events.insert(at, *part);
            } else if (s >= ws && end <= we) {
                TaEvent &e = events[at];
                e.payCode = rule.payCode.left(30);
                e.minutes = e.end - e.start;
            }
        }
        target = std::move(events);
    });
}

// The scheme's rule of `key` (none for 0), cached and written through the change log.
std::unique_ptr<Query> ruleRows(Database &db, TLogFile &log, const QString &scheme, int key)
{
    auto q = std::make_unique<Query>(&db);
    q->setSql(QStringLiteral("select * from tOverExp where ASCHEME = :s and IKEY = :k"));
    q->setCachedUpdates(true);
    // Scheme and key together identify the row when the cached change is written.
    q->setUpdateTable(QStringLiteral("tOverExp"), {QStringLiteral("ASCHEME"), QStringLiteral("IKEY")});
    AttachChangeLog(*q, log);
    q->paramByName(QStringLiteral("s")).setAsString(scheme);
    q->paramByName(QStringLiteral("k")).setAsInteger(key);
    q->open();
    return q;
}

void applyLogged(Database &db, TLogFile &log, Query &q)
{
    // If applying or committing throws, the pending changes of the dataset are dropped and the
    // error goes on to the caller.
    try {
        ChangeLogUnit unit(log, db);
        log.ApplyAndLog(db, {&q});
        unit.commit();
    } catch (...) {
        log.CancelAndClear({&q});
        throw;
    }
}

} } // namespace KESTRUM_UNITY_ID

namespace attendance {

using namespace KESTRUM_UNITY_ID;

QString CompanyWorkTimeExceptionType()
{
    return QStringLiteral("Company Work Time");
}

// Keeps the order of `rules`. For a Monday that is not a working day, rules for "Monday" and "ALL"
// remain and those for "WORK DAYS" drop out.
QList<CompanyRule> RulesForDay(const QList<CompanyRule> &rules, const QString &dayName, bool workingDay)
{
    QList<CompanyRule> list;
    for (const CompanyRule &r : rules) {
        const QString day = r.day.trimmed();
        if (day.compare(dayName, Qt::CaseInsensitive) == 0 || day.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0
            || (workingDay && day.compare(QLatin1String("WORK DAYS"), Qt::CaseInsensitive) == 0))
            list << r;
    }
    return list;
}

QList<CompanyRule> ReadCompanyRules(Database &db, const QString &scheme)
{
    QList<CompanyRule> rules;
    if (scheme.trimmed().isEmpty())
        return rules;
    // The columns named, so that the connection keeps the statement for the next day's read.
    const ResultSet rows = db.select(QStringLiteral("select IRULE, ADAY, BLENGTH, DTIME1, DTIME2, LHOLIDAY, APAYCODE, ADESC, IKEY "
                                                    "from tOverExp where upper(ASCHEME) = upper(:s) order by IKEY"),
                                     {{QStringLiteral("s"), scheme.trimmed()}});
    for (int r = 0; r < rows.rows.size(); ++r) {
        const auto v = [&rows, r](const char *c) { return rows.value(r, QString::fromLatin1(c)); };
        const auto minutes = [](const QVariant &t) {
            // 07:30 becomes 450 and seconds are ignored. A null time becomes 0, which an override
            // reads as the end of the day when it is the second time.
            return t.isNull() ? 0 : t.toDateTime().time().hour() * 60 + t.toDateTime().time().minute();
        };
        CompanyRule rule;
        rule.kind = v("IRULE").toInt();
        rule.day = v("ADAY").toString();
        rule.length = v("BLENGTH").toDouble();
        rule.time1 = minutes(v("DTIME1"));
        rule.time2 = minutes(v("DTIME2"));
        rule.holiday = IsTrue(v("LHOLIDAY").toString().trimmed());
        rule.payCode = v("APAYCODE").toString();
        rule.description = v("ADESC").toString();
        rule.key = v("IKEY").toInt();
        rules << rule;
    }
    return rules;
}

QStringList CompanyRuleKindNames()
{
    return {QStringLiteral("If Late By"),       QStringLiteral("If Early by"),     QStringLiteral("If Arrive After"),
            QStringLiteral("If Leave Before"),  QStringLiteral("Work at least X hour Between"),
            QStringLiteral("Must Take Break between"), QStringLiteral("Event Override"), QStringLiteral("If Leave Early"),
            QStringLiteral("if Leave late"),    QStringLiteral("Paycode override")};
}

// "ALL" and "WORK DAYS" are the words RulesForDay tests for, and the others must equal the day
// name passed to it; a changed spelling would keep a rule from applying.
QStringList CompanyRuleDays()
{
    return {QStringLiteral("ALL"),      QStringLiteral("WORK DAYS"), QStringLiteral("Monday"), QStringLiteral("Tuesday"),
            QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"), QStringLiteral("Saturday"),
            QStringLiteral("Sunday")};
}

int SaveCompanyRule(Database &db, TLogFile &log, const QString &scheme, const CompanyRule &rule)
{
    const auto q = KESTRUM_UNITY_ID::ruleRows(db, log, scheme, rule.key);
    int key = rule.key;
    // Key 0 asks for a new rule and draws a fresh number. A rule whose row has gone meanwhile is
    // inserted again under its old key, so the returned key stays valid for the caller.
    if (key == 0 || q->isEmpty()) {
        q->append();
        if (key == 0)
            key = NextSystemNumber(QStringLiteral("iUnique"));
        q->fieldByName(QStringLiteral("ASCHEME")).setAsString(scheme);
        q->fieldByName(QStringLiteral("IKEY")).setAsInteger(key);
    } else {
        q->edit();
    }
    const auto set = [&q](const char *field, const QVariant &value) { q->fieldByName(QString::fromLatin1(field)).setValue(value); };
    set("IRULE", rule.kind);
    set("ADAY", rule.day);
    set("BLENGTH", rule.length);
    set("DTIME1", TimeValueOfMinutes(rule.time1));
    set("DTIME2", TimeValueOfMinutes(rule.time2));
    set("LHOLIDAY", rule.holiday ? QStringLiteral("True") : QStringLiteral("False"));
    set("APAYCODE", rule.payCode.left(20));
    set("ADESC", rule.description.left(100));
    q->post();
    KESTRUM_UNITY_ID::applyLogged(db, log, *q);
    return key;
}

void DeleteCompanyRule(Database &db, TLogFile &log, const QString &scheme, int key)
{
    const auto q = KESTRUM_UNITY_ID::ruleRows(db, log, scheme, key);
    // A row that is already gone counts as deleted, and nothing is logged.
    if (q->isEmpty())
        return;
    q->deleteRecord();
    KESTRUM_UNITY_ID::applyLogged(db, log, *q);
}

std::optional<TaEvent> CopyEventPart(const TaEvent &source, const QString &payCode, int start, int end, const NewEventKey &newKey)
{
    // Tested before newKey() is called, so an empty part uses up no key.
    if (start == end)
        return std::nullopt;
    TaEvent part = source;
    part.key = newKey();
    // Points to the event copied from, which may itself be a part of another.
    part.sourceKey = source.key;
    part.start = start;
    part.end = end;
    part.minutes = end - start;
    // The adjustment stays with the source; copying it would count it twice.
    part.adjustment = 0;
    // An empty code leaves the part under the source's pay code.
    if (!payCode.isEmpty())
        part.payCode = payCode.left(30);
    return part;
}

QList<CompanyException> ApplyOvertimeExceptions(const QList<CompanyRule> &rules, QList<TaEvent> &events, int templateStart,
                                                int templateEnd, const NewEventKey &newKey)
{
    QList<CompanyException> found;
    for (const CompanyRule &rule : rules) {
        if (rule.kind == CompanyRule::EventOverride || rule.kind == CompanyRule::PayCodeOverride) {
            override(rule, events, newKey);
            continue;
        }
        // Beyond skipping unknown kinds, this guarantees at least one event, which the first() and
        // last() calls of BreakBetween need.
        if (rule.kind < 0 || rule.kind > 9 || events.isEmpty())
            continue;
        // Start values that any event within the day replaces. Without an eligible event `first`
        // stays 1440, which LateBy would take for a very late arrival, hence anyEligible.
        int first = 1440, last = 0;
        bool anyEligible = false;
        for (const TaEvent &e : std::as_const(events)) {
            if (!eligible(e, rule))
                continue;
            anyEligible = true;
            first = std::min(first, e.start);
            last = std::max(last, e.end);
        }
        const double l = rule.length;
        switch (rule.kind) {
        // The length is a tolerance that must be exceeded: with a template start of 540 and a
        // length of 5, arriving at 545 passes and 546 is reported as 540 to 546.
        case CompanyRule::LateBy:
            if (anyEligible && first - templateStart > l)
                found << row(rule, templateStart, first);
            break;
        // Measures the arrival ahead of the template start: start 540, first event 500 and length
        // 30 give 40 > 30, so it is reported.
        case CompanyRule::LeaveEarly:
            if (anyEligible && templateStart - first > l)
                found << row(rule, templateStart, first);
            break;
        // The exception holds the template time first and the actual time second, so its end can
        // be smaller than its start: 1020 and 1000 for leaving 20 minutes early.
        case CompanyRule::EarlyBy:
            if (templateEnd - last > l)
                found << row(rule, templateEnd, last);
            break;
        case CompanyRule::LeaveLate:
            if (last - templateEnd > l)
                found << row(rule, templateEnd, last);
            break;
        case CompanyRule::ArriveAfter:
            if (first > rule.time1)
                found << row(rule, first, rule.time1);
            break;
        case CompanyRule::LeaveBefore:
            if (last < rule.time1)
                found << row(rule, rule.time1, last);
            break;
        case CompanyRule::WorkBetween: {
            int worked = 0;
            for (const TaEvent &e : std::as_const(events)) {
                // Under a rule that includes holidays an unpaid holiday counts as well, which is
                // wider than eligible().
                const bool counted = rule.holiday ? (e.paid || e.holiday) : (e.paid && !e.holiday);
                if (counted)
                    worked += overlap(e.start, e.end, rule.time1, rule.time2);
            }
            // Compared in minutes but reported in hours: 180 worked minutes against a length of
            // 240 are reported as 3.0.
            if (worked < l)
                found << row(rule, rule.time1, rule.time2, worked / 60.0);
            break;
        }
        // Time without events counts as break, as do events flagged as breaks. With a window of
        // 720 to 840 and work from 480 to 750 and 780 to 1020, the gap gives 30 minutes; a length
        // of 45 then reports 0.5 hours.
        case CompanyRule::BreakBetween: {
            int breaks = 0;
            if (events.first().start > rule.time1)
                breaks += events.first().start - rule.time1;
            for (qsizetype i = 0; i < events.size(); ++i) {
                const TaEvent &e = events.at(i);
                if (e.breakFlag && !(e.holiday && !rule.holiday))
                    breaks += overlap(e.start, e.end, rule.time1, rule.time2);
                // Relies on the events being in time order; an event starting before its
                // predecessor ends would make this term negative.
                if (i + 1 < events.size())
                    breaks += events.at(i + 1).start - e.end;
            }
            if (events.last().end < rule.time2)
                breaks += rule.time2 - events.last().end;
            if (breaks <= l)
                found << row(rule, rule.time1, rule.time2, breaks / 60.0);
            break;
        }
        default:
            break;
        }
    }
    return found;
}

} // namespace attendance
