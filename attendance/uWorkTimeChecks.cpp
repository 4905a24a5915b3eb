/*
 * Checks one day's work by walking its events in order of start with running counts of work
 * minutes, which long enough breaks set back to zero. CheckWorkingTimeRules returns the findings
 * and writes nothing; its rest rule also needs the day before, whose last end comes from
 * PreviousDayLastEnd.
 */
#include "uWorkTimeChecks.h"

#include "UnityId.h"

#include <algorithm>

namespace { namespace KESTRUM_UNITY_ID {

// Durations are compared as times of day: whole days dropped.
int dayPart(int minutes)
{
    return ((minutes % 1440) + 1440) % 1440;
}

const char *const kFourAndHalf = "4.5 hours without 15 min break";
const char *const kSix = "6 hours without 30 min break";
const char *const kRest = "24 hours without 11 hour concurrent break";

} } // namespace KESTRUM_UNITY_ID

namespace attendance {

using namespace KESTRUM_UNITY_ID;

QString WorkTimeExceptionType()
{
    return QStringLiteral("Work Time");
}

int PreviousDayLastEnd(const QList<WorkTimeEvent> &previousDay)
{
    if (previousDay.isEmpty())
        return 0;
    QList<WorkTimeEvent> sorted = previousDay;
    std::stable_sort(sorted.begin(), sorted.end(), [](const WorkTimeEvent &a, const WorkTimeEvent &b) { return a.start < b.start; });
    return sorted.last().end;
}

QList<WorkTimeFinding> CheckWorkingTimeRules(const QList<WorkTimeEvent> &events, int previousDayEnd)
{
    QList<WorkTimeFinding> found;
    if (events.isEmpty())
        return found;
    QList<WorkTimeEvent> day;
    for (const WorkTimeEvent &e : events) {
        if (!day.contains(e))
            day << e;
    }
    std::stable_sort(day.begin(), day.end(), [](const WorkTimeEvent &a, const WorkTimeEvent &b) { return a.start < b.start; });
    const int first = day.first().start;
    // With a first start at 08:00 (480) and a previous end at 21:00 (1260) the gap is 660, above
    // 659.52, so the rest is met. An end at 22:00 gives 600, and a later break of over 11 hours
    // must supply it.
    bool rested = 1440.0 + first - previousDayEnd > kRestDayFraction * 1440.0;
    int w4 = 0, w6 = 0, gathered = 0, previousEnd = 0, stretch = first;
    // Break minutes add up across the work between them: a first break of 15 clears only w4, a
    // second makes 30 and clears both counts.
    const auto addBreak = [&](int minutes, int resumeAt) {
        gathered += minutes;
        if (dayPart(gathered) >= 15)
            w4 = 0;
        if (dayPart(gathered) >= 30) {
            w6 = 0;
            gathered = 0;
            stretch = resumeAt;
        }
        if (minutes > 11 * 60)
            rested = true;
    };
    const auto checkWork = [&](int at) {
        if (dayPart(w4) > 270)
            found << WorkTimeFinding{QString::fromLatin1(kFourAndHalf), stretch, at};
        if (dayPart(w6) > 360)
            found << WorkTimeFinding{QString::fromLatin1(kSix), stretch, at};
    };
    for (const WorkTimeEvent &e : std::as_const(day)) {
        if (e.start != previousEnd)
            addBreak(e.start - previousEnd, e.start);
        if (e.breakFlag || e.holiday) {
            // Checked before the break is added, since that may clear the counts. Exactly 270 or
            // 360 minutes raises nothing.
            checkWork(e.start);
            addBreak(e.end - e.start, e.end);
        } else {
            w4 += e.end - e.start;
            w6 += e.end - e.start;
        }
        previousEnd = e.end;
    }
    checkWork(day.last().end);
    if (!rested)
        found << WorkTimeFinding{QString::fromLatin1(kRest), 0, 0};
    return found;
}

} // namespace attendance
