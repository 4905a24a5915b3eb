/*
 * Checks the working-time rules on plain lists of events held in minutes from midnight, with no
 * database or screen. One table of cases feeds CheckWorkingTimeRules and compares the whole list
 * of findings, so an extra row fails as surely as a missing one. A second test covers the end of
 * the previous day, the value that the rest rule takes as its second argument.
 */
#include "UnityId.h"
#include "uWorkTimeChecks.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;

// Both flags stay false for work; pause sets the first, and the holiday case below sets the
// second.
WorkTimeEvent work(int fromH, int fromM, int toH, int toM)
{
    return {fromH * 60 + fromM, toH * 60 + toM, false, false};
}
WorkTimeEvent pause(int fromH, int fromM, int toH, int toM)
{
    return {fromH * 60 + fromM, toH * 60 + toM, true, false};
}

const QString k45 = QStringLiteral("4.5 hours without 15 min break");
const QString k6 = QStringLiteral("6 hours without 30 min break");
const QString k24 = QStringLiteral("24 hours without 11 hour concurrent break");

TEST(WorkTimeChecks, BreaksGapsAndRestGiveTheirRows)
{
    // Findings carry their span in minutes: 8:00 to 13:00 is 480 to 780, five hours and so over
    // 4.5. An end at 23:00 and a start at 9:00 leave ten hours of rest, under eleven, while a
    // start at 11:30 leaves 12.5.
    const struct
    {
        const char *name;
        QList<WorkTimeEvent> events;
        int previousEnd;
        QList<WorkTimeFinding> expected;
    } cases[] = {
        {"no events", {}, 0, {}},
        {"a recorded break", {work(8, 0, 13, 0), pause(13, 0, 13, 30), work(13, 30, 17, 0)}, 0, {{k45, 480, 780}}},
        {"an unrecorded gap", {work(8, 0, 13, 0), work(13, 30, 17, 0)}, 0, {}},
        {"no break at all", {work(8, 0, 15, 0)}, 0, {{k45, 480, 900}, {k6, 480, 900}}},
        {"a short rest since yesterday", {work(9, 0, 12, 0)}, 23 * 60, {{k24, 0, 0}}},
        {"a start after 11:00", {work(11, 30, 14, 0)}, 23 * 60, {}},
        {"a holiday counts as a break", {work(8, 0, 13, 0), {780, 840, false, true}}, 0, {{k45, 480, 780}}},
        // 20 minutes reset W4 only (the 6-hour row comes at the next break); 10 more reset W6,
        // so the work after them raises nothing more.
        {"20 minutes then 10", {work(8, 0, 11, 0), pause(11, 0, 11, 20), work(11, 20, 14, 30), pause(14, 30, 14, 40), work(14, 40, 16, 0)}, 0,
         {{k6, 480, 870}}},
        {"20 minutes only", {work(8, 0, 11, 0), pause(11, 0, 11, 20), work(11, 20, 14, 30)}, 0, {{k6, 480, 870}}},
        {"identical rows count once", {work(8, 0, 10, 0), work(8, 0, 10, 0)}, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckWorkingTimeRules(c.events, c.previousEnd), c.expected);
    }
}

TEST(WorkTimeChecks, ThePreviousDayEndsWithItsLastStartedEvent)
{
    EXPECT_EQ(PreviousDayLastEnd({}), 0);
    EXPECT_EQ(PreviousDayLastEnd({work(18, 0, 23, 0), work(8, 0, 12, 0)}), 23 * 60);
    EXPECT_EQ(WorkTimeExceptionType(), QStringLiteral("Work Time"));
    // 0.458 of a day is 659.52 minutes, just under eleven hours (660).
    EXPECT_DOUBLE_EQ(kRestDayFraction, 0.458);
}

} } // namespace KESTRUM_UNITY_ID
