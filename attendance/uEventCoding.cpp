/*
 * Writes a day's overtime split into the pay codes and adjustments of its events, and reads such a
 * split back from them. SetOvertimeEvents passes each band's minutes to assignMinutes, which
 * recodes whole events and splits the one where the count runs out. AdjustBasicEvents and
 * AdjustOT1Events pick events by those codes, so they depend on the coding being done first.
 * AssignOvertimePayCodes goes the other way and sums paid minutes by code. The lists must be in
 * time order, since coding and joining go by position.
 */
#include "uEventCoding.h"

#include "UnityId.h"
#include "uEngineState.h"
#include "uTaCodec.h"

#include <cmath>

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;

// Brings minutes into 0 to 1439, also from below zero: -30 % 1440 is -30 in C++, and the added
// 1440 makes it 1410.
int wrapMinutes(int m)
{
    return ((m % 1440) + 1440) % 1440;
}

bool usedCode(const QStringList &used, const QString &code)
{
    return used.contains(code, Qt::CaseInsensitive);
}

// Works on a copy that replaces the events only at its end: an error (a key that cannot be
// had) leaves no event half split.
void assignMinutes(QList<TaEvent> &target, const QString &code, const QStringList &used, bool fromStart, int n,
                   const NewEventKey &newKey, const QList<QDate> &excluded)
{
    if (target.isEmpty())
        return;
    QList<TaEvent> events = target;
    qsizetype i = fromStart ? 0 : events.size() - 1;
    while (n > 0 && i >= 0 && i < events.size()) {
        TaEvent &e = events[i];
        // Events passed over here use up none of n, and whatever is left of n when the list ends
        // is dropped without an error.
        if (e.paid && !excluded.contains(e.realDate) && !usedCode(used, e.payCode)) {
            if (e.minutes == n) {
                e.payCode = code;
                n = 0;
            } else if (e.minutes > n) {
                // Example with an event 480 to 960 and n = 60: from the start, the event becomes
                // 480 to 540 with the new code and the part 540 to 960 keeps the old one; from the
                // end, the event shrinks to 480 to 900 and the part 900 to 960 takes the new code.
                TaEvent part = e;
                part.key = newKey();
                part.sourceKey = e.key;
                part.adjustment = 0; // the adjustment stays with one part only
                const int point = fromStart ? wrapMinutes(e.start + n) : wrapMinutes(e.end - n);
                part.start = point;
                if (fromStart) {
                    part.minutes = e.minutes - n;
                    e.payCode = code;
                    e.minutes = n;
                } else {
                    part.payCode = code;
                    part.minutes = n;
                    e.minutes -= n;
                }
                // A cut at midnight wraps to 0, which the part keeps as its start, but the earlier
                // event has to end at 1440: start 1380 with n = 60 gives 1380 to 1440.
                e.end = point == 0 && e.start > 0 ? 1440 : point;
                // The insert may move the list's elements, so all changes to e come before it.
                events.insert(i + 1, part);
                n = 0;
            } else {
                e.payCode = code;
                n -= e.minutes;
            }
        }
        i += fromStart ? 1 : -1;
    }
    target = std::move(events);
}

// One band's assignment: its error is recorded and ends that assignment alone.
void assignBand(QList<TaEvent> &events, const QString &code, const QStringList &used, bool fromStart, int n,
                const NewEventKey &newKey, const QList<QDate> &excluded)
{
    RunEngineStep(EngineStep::AssignEventPayCode, [&] { assignMinutes(events, code, used, fromStart, n, newKey, excluded); });
}

bool alike(const TaEvent &a, const TaEvent &b, bool byPayCode)
{
    return (!byPayCode || a.payCode == b.payCode) && a.costCode == b.costCode && a.jobCode == b.jobCode && a.area == b.area
        && a.paid == b.paid && a.breakFlag == b.breakFlag && a.holiday == b.holiday && a.event == b.event && a.eventClass == b.eventClass;
}

void adjust(QList<TaEvent> &events, int target, const std::function<bool(const TaEvent &)> &counts)
{
    int sum = 0;
    for (const TaEvent &e : std::as_const(events)) {
        if (counts(e))
            sum += e.minutes;
    }
    // Earlier adjustments are not counted, and events reached after rest is 0 keep theirs, so
    // adjustments should be zero on entry.
    int rest = target - sum;
    for (TaEvent &e : events) {
        if (rest == 0)
            break;
        if (!counts(e))
            continue;
        // Taken when the surplus is larger than the event. Two events of 240 with target 200 give
        // a rest of -280: the first gets -240, the second -40, and 200 paid minutes remain.
        if (e.minutes < -rest) {
            e.adjustment = -e.minutes;
            rest += e.minutes;
        } else {
            e.adjustment = rest;
            rest = 0;
        }
    }
}

} } // namespace KESTRUM_UNITY_ID

namespace attendance {

using namespace KESTRUM_UNITY_ID;

bool IsOvertimeCode(const OvertimeScheme &scheme, const QString &payCode)
{
    for (const QString *code : {&scheme.payBand1, &scheme.payBand2, &scheme.payBand3, &scheme.payMorning}) {
        // Without the empty check, an event that has no pay code would match a band whose code is
        // blank and count as overtime.
        if (!code->isEmpty() && *code == payCode)
            return true;
    }
    return false;
}

bool IsBasicEvent(const OvertimeScheme &scheme, const TaEvent &event)
{
    return event.paid && !IsOvertimeCode(scheme, event.payCode);
}

bool IsFirstBandEvent(const OvertimeScheme &scheme, const TaEvent &event)
{
    return event.paid && !scheme.payBand1.isEmpty() && event.payCode == scheme.payBand1;
}

void RemoveRoundingEvents(QList<TaEvent> &events)
{
    for (qsizetype i = 0; i < events.size();) {
        TaEvent &e = events[i];
        e.adjustment = 0;
        if (e.event == QLatin1String("Rounding")) {
            if (e.paid) {
                events.removeAt(i);
                continue;
            }
            e.paid = true;
            e.event.clear();
        }
        ++i;
    }
}

void ResetEventPayCodes(QList<TaEvent> &events, const QString &basicCode, const QList<QDate> &excluded)
{
    for (TaEvent &e : events) {
        if (excluded.contains(e.realDate))
            continue;
        e.payCode = basicCode;
        e.adjustment = 0;
    }
}

void AssignPayCodeMinutes(QList<TaEvent> &events, const QString &code, const QStringList &usedCodes, bool fromStart, int minutes,
                          const NewEventKey &newKey)
{
    assignBand(events, code, usedCodes, fromStart, minutes, newKey, {});
}

void SetOvertimeEvents(QList<TaEvent> &events, const OvertimeScheme &scheme, double band3, double band2, double band1, double morning,
                       const NewEventKey &newKey, const QList<QDate> &excluded)
{
    const int m = int(RoundHalfEven(morning)), o3 = int(RoundHalfEven(band3)), o2 = int(RoundHalfEven(band2)),
              o1 = int(RoundHalfEven(band1));
    // The order decides who gets which minutes. With one event 480 to 1080, band 2 of 30 and band
    // 1 of 60, band 2 takes 1050 to 1080 and band 1 then takes 990 to 1050. The codes in used keep
    // later bands off those events, and also off events that still carry such a code from earlier
    // coding.
    QStringList used;
    if (m > 0) {
        assignBand(events, scheme.payMorning, used, true, m, newKey, excluded);
        used << scheme.payMorning;
    }
    if (o3 > 0) {
        assignBand(events, scheme.payBand3, used, false, o3, newKey, excluded);
        used << scheme.payBand3;
    }
    if (o2 > 0) {
        assignBand(events, scheme.payBand2, used, false, o2, newKey, excluded);
        used << scheme.payBand2;
    }
    if (o1 > 0)
        assignBand(events, scheme.payBand1, used, false, o1, newKey, excluded);
}

void CombineEvents(QList<TaEvent> &events, bool byPayCode, bool noCombine)
{
    if (noCombine || events.isEmpty())
        return;
    qsizetype kept = 0;
    for (qsizetype i = 1; i < events.size();) {
        const TaEvent &e = events.at(i);
        TaEvent &first = events[kept];
        // An end of 1440 does not equal a start of 0, so events that meet at midnight stay apart.
        if (e.start != first.end || e.realDate != first.realDate || !alike(first, e, byPayCode)) {
            kept = i++;
            continue;
        }
        first.end = e.end;
        first.minutes += e.minutes;
        first.adjustment += e.adjustment; // no paid minute is lost by the join
        events.removeAt(i);
    }
}

void AdjustBasicEvents(QList<TaEvent> &events, const OvertimeScheme &scheme, int target)
{
    adjust(events, target, [&scheme](const TaEvent &e) { return IsBasicEvent(scheme, e); });
}

void AdjustOT1Events(QList<TaEvent> &events, const OvertimeScheme &scheme, int target)
{
    adjust(events, target, [&scheme](const TaEvent &e) { return IsFirstBandEvent(scheme, e); });
}

int BasicEventMinutes(const QList<TaEvent> &events, const OvertimeScheme &scheme)
{
    int sum = 0;
    for (const TaEvent &e : events) {
        if (IsBasicEvent(scheme, e))
            sum += e.minutes;
    }
    return sum;
}

QString EmployeeBasicPayCode(const QString &fieldValue, const QList<PayCodeRow> &payCodes)
{
    // Cut before trimming, so leading blanks count towards the 20. The descriptions are not cut,
    // so one longer than 20 after trimming cannot match.
    const QString value = fieldValue.left(20).trimmed();
    for (const PayCodeRow &row : payCodes) {
        if (row.description.trimmed().compare(value, Qt::CaseInsensitive) == 0)
            return row.code;
    }
    for (const PayCodeRow &row : payCodes) {
        if (row.isDefault)
            return row.code;
    }
    return {};
}

std::optional<OvertimeSplit> AssignOvertimePayCodes(const std::optional<OvertimeScheme> &scheme, const QList<TaEvent> &events)
{
    // A scheme switched off does not let pay codes decide the bands: the day keeps what the
    // scheme's own calculation gave it (its paid minutes as basic), so no worked hour is lost.
    if (!scheme || scheme->switchedOff())
        return std::nullopt;
    OvertimeSplit split;
    for (const TaEvent &e : events) {
        if (!e.paid)
            continue;
        const QString &code = e.payCode;
        const int m = e.paidMinutes();
        // When two bands share a code, the first test that fits takes all its minutes, with band 1
        // tried first and morning last.
        if (!scheme->payBand1.isEmpty() && code == scheme->payBand1)
            split.band1 += m;
        else if (!scheme->payBand2.isEmpty() && code == scheme->payBand2)
            split.band2 += m;
        else if (!scheme->payBand3.isEmpty() && code == scheme->payBand3)
            split.band3 += m;
        else if (!scheme->payMorning.isEmpty() && code == scheme->payMorning)
            split.morning += m;
        else
            split.basic += m;
    }
    // Negative adjustments can outweigh the minutes. The floor is applied after summing, so events
    // of one band offset each other first; a lone event of 30 minutes with -45 gives -15, returned
    // as 0.
    for (double *v : {&split.band1, &split.band2, &split.band3, &split.morning, &split.basic})
        *v = std::max(*v, 0.0);
    return split;
}

} // namespace attendance
