#pragma once

#include <QList>
#include <QString>

// The working-time checks of one employee day: more than 4.5 hours of work without a
// 15-minute break, more than 6 hours without a 30-minute break, and a 24-hour period without
// 11 hours of rest. Plain functions over the day's events; the caller writes each finding as
// a "Work Time" exception row.
namespace attendance {

// The type text of the findings' exception rows.
QString WorkTimeExceptionType();

// One event of the day (clocked or arrears), minutes after midnight; an end of 24:00 is 1440.
struct WorkTimeEvent
{
    int start = 0;
    int end = 0;
    bool breakFlag = false; // LBREAK
    bool holiday = false;   // LHOLIDAY: holiday or absence time counts as a break
    bool operator==(const WorkTimeEvent &) const = default;
};

// One row to write: its description, and the stretch it covers (0 and 0 for the rest rule).
struct WorkTimeFinding
{
    QString description;
    int start = 0;
    int end = 0;
    bool operator==(const WorkTimeFinding &) const = default;
};

// The part of a day (0.458) without which the 24 hours before the first start lack their
// rest: 10 hours 59 minutes 31.2 seconds, kept as the rule has always had it.
constexpr double kRestDayFraction = 0.458;

// The previous day's last end: the end of its last event in order of start; 0 when none.
int PreviousDayLastEnd(const QList<WorkTimeEvent> &previousDay);

// The findings of the day. `events` is the union of the day's clocked and arrears rows (a
// row present in both counts once), in any order; `previousDayEnd` is PreviousDayLastEnd of
// the day before. A day without events has no findings. Gaps count as break time but only a
// break or holiday event, and the day's end, raise the 4.5-hour and 6-hour rows.
QList<WorkTimeFinding> CheckWorkingTimeRules(const QList<WorkTimeEvent> &events, int previousDayEnd);

} // namespace attendance
