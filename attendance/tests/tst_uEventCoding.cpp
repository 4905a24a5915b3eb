/*
 * Checks how a day's list of TaEvent rows is cut, joined, adjusted and coded in place, and how the
 * pay codes on the rows are turned back into minutes per band. Events are built from clock times
 * as minutes from midnight, so 24:00 is 1440, and shape() flattens a list to text so that one
 * comparison covers order, times, code and minutes. The cutting tests pass in a key counter,
 * because splitting one event in two needs a number for the new row.
 */
#include "UnityId.h"
#include "uEventCoding.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;

const QDate kDay(2026, 12, 7);

// The end must not lie before the start, since minutes is the plain difference: a shift up to
// midnight is written with hour 24, so 22:00 to 24:00 gives 1440 - 1320 = 120.
TaEvent ev(int key, int fromH, int fromM, int toH, int toM, const char *code = "BAS", bool paid = true)
{
    TaEvent e;
    e.key = key;
    e.realDate = e.eventDate = kDay;
    e.start = fromH * 60 + fromM;
    e.end = toH * 60 + toM;
    e.minutes = e.end - e.start;
    e.payCode = QString::fromLatin1(code);
    e.paid = paid;
    return e;
}

OvertimeScheme scheme()
{
    OvertimeScheme s;
    s.day = true;
    s.payBand1 = QStringLiteral("OT1");
    s.payBand2 = QStringLiteral("OT2");
    s.payBand3 = QStringLiteral("OT3");
    s.payMorning = QStringLiteral("MOR");
    return s;
}

QStringList shape(const QList<TaEvent> &events)
{
    QStringList rows;
    for (const TaEvent &e : events)
        rows << QStringLiteral("%1-%2 %3 %4").arg(e.start).arg(e.end).arg(e.payCode).arg(e.minutes);
    return rows;
}

TEST(EventCoding, OvertimeMinutesTakeTheLatestAndMorningTheEarliestMinutes)
{
    int next = 100;
    // Counting starts above the keys 1 and 2 of the input, so a key over 100 marks a row that a
    // split created.
    const NewEventKey key = [&next] { return ++next; };
    QList<TaEvent> day{ev(1, 7, 0, 12, 0), ev(2, 12, 30, 18, 0)};
    // The 30 morning minutes come off the front (420 to 450) and the 120 overtime minutes off the
    // back (960 to 1080). Both events are cut in two, and what lies between keeps BAS.
    SetOvertimeEvents(day, scheme(), 0, 0, 120, 30, key);
    EXPECT_EQ(shape(day), (QStringList{QStringLiteral("420-450 MOR 30"), QStringLiteral("450-720 BAS 270"),
                                       QStringLiteral("750-960 BAS 210"), QStringLiteral("960-1080 OT1 120")}));
    // In both cuts the earlier part keeps the old key and the later part takes the new one. The
    // morning cut draws its key first.
    EXPECT_EQ(day.at(1).key, 101);
    EXPECT_EQ(day.at(3).key, 102);
    for (const TaEvent &e : day)
        EXPECT_EQ(e.realDate, kDay) << "split parts keep their day";
    // The paid minutes are those of before.
    int sum = 0;
    for (const TaEvent &e : day)
        sum += e.paidMinutes();
    EXPECT_EQ(sum, 630);

    // Overtime equal to the last event re-codes it whole; bands fill from the end.
    QList<TaEvent> whole{ev(1, 8, 0, 16, 0), ev(2, 16, 0, 18, 0)};
    SetOvertimeEvents(whole, scheme(), 0, 0, 120, 0, key);
    EXPECT_EQ(shape(whole), (QStringList{QStringLiteral("480-960 BAS 480"), QStringLiteral("960-1080 OT1 120")}));
    QList<TaEvent> bands{ev(1, 8, 0, 16, 0), ev(2, 16, 0, 18, 0)};
    // The last 30 minutes become OT2. The 120 minutes of OT1 lie before them: 90 are left in the
    // second event, so the other 30 are cut from the end of the first, at 930.
    SetOvertimeEvents(bands, scheme(), 0, 30, 120, 0, key);
    EXPECT_EQ(shape(bands), (QStringList{QStringLiteral("480-930 BAS 450"), QStringLiteral("930-960 OT1 30"),
                                         QStringLiteral("960-1050 OT1 90"), QStringLiteral("1050-1080 OT2 30")}));
}

TEST(EventCoding, AnEventToMidnightSplitsAtItsLastMinutes)
{
    int next = 0;
    QList<TaEvent> night{ev(1, 22, 0, 24, 0)};
    // The end must stay 1440 and not wrap to 0, or the cut at 1440 - 60 = 1380 could not be found.
    SetOvertimeEvents(night, scheme(), 0, 0, 60, 0, [&next] { return ++next; });
    EXPECT_EQ(shape(night), (QStringList{QStringLiteral("1320-1380 BAS 60"), QStringLiteral("1380-1440 OT1 60")}));
}

TEST(EventCoding, EqualNeighboursJoinUnlessSwitchedOff)
{
    const struct
    {
        const char *secondCode;
        bool noCombine;
        int count;
    } cases[] = {{"BAS", false, 1}, {"BAS", true, 2}, {"OT1", false, 2}};
    // Two touching hours join when their codes match, unless the last argument forbids it. The
    // joined row keeps the first key and runs to the second end, 660, with the minutes added up to
    // 120.
    for (const auto &c : cases) {
        QList<TaEvent> events{ev(1, 9, 0, 10, 0), ev(2, 10, 0, 11, 0, c.secondCode)};
        CombineEvents(events, true, c.noCombine);
        ASSERT_EQ(events.size(), c.count) << c.secondCode << c.noCombine;
        if (c.count == 1) {
            EXPECT_EQ(events.first().end, 660);
            EXPECT_EQ(events.first().minutes, 120);
            EXPECT_EQ(events.first().key, 1);
        }
    }
    // The codes match, but 10:00 and 10:30 do not touch, so joining would turn the gap into worked
    // time.
    QList<TaEvent> gap{ev(1, 9, 0, 10, 0), ev(2, 10, 30, 11, 0)};
    CombineEvents(gap, true, false);
    EXPECT_EQ(gap.size(), 2);
}

TEST(EventCoding, AdjustmentsTakeSurplusInOrderAndAddMissingToTheFirst)
{
    const struct
    {
        int target;
        QList<int> minutes;
        // A surplus is taken from the front, and no event gives more than it has: 10 + 500 is 30
        // over 480, so the first gives its 10 and the second 20. A shortage goes to the first
        // event whole: 200 + 200 lacks 80.
        QList<int> adjustments;
    } cases[] = {{480, {300, 200}, {-20, 0}}, {480, {10, 500}, {-10, -20}}, {480, {200, 200}, {80, 0}}, {400, {200, 200}, {0, 0}}};
    for (const auto &c : cases) {
        QList<TaEvent> events;
        int start = 0;
        for (int m : c.minutes) {
            // The zero times are placeholders. The events are laid end to end from midnight,
            // because the table gives lengths and not clock times.
            TaEvent e = ev(events.size() + 1, 0, 0, 0, 0);
            e.start = start;
            e.end = start + m;
            e.minutes = m;
            start += m;
            events << e;
        }
        events << ev(9, 20, 0, 21, 0, "OT1"); // not basic: untouched
        AdjustBasicEvents(events, scheme(), c.target);
        for (int i = 0; i < c.adjustments.size(); ++i)
            EXPECT_EQ(events.at(i).adjustment, c.adjustments.at(i)) << c.target << " " << i;
        EXPECT_EQ(events.last().adjustment, 0);
    }
    QList<TaEvent> band{ev(1, 16, 0, 18, 0, "OT1"), ev(2, 8, 0, 16, 0)};
    // The target of 90 applies to the OT1 event alone, which has 120 and so loses 30. The basic
    // event next to it stays at 480.
    AdjustOT1Events(band, scheme(), 90);
    EXPECT_EQ(band.at(0).adjustment, -30);
    EXPECT_EQ(band.at(1).adjustment, 0);
    EXPECT_EQ(BasicEventMinutes(band, scheme()), 480);
}

TEST(EventCoding, RoundingEventsGoAndResetsClearEveryDay)
{
    QList<TaEvent> events{ev(1, 8, 0, 12, 0), ev(2, 12, 0, 12, 5), ev(3, 12, 5, 12, 10, "BAS", false)};
    events[0].adjustment = 7;
    events[1].event = QStringLiteral("Rounding");
    events[2].event = QStringLiteral("Rounding");
    // Two of the three events stay. The one behind the basic event must be paid and have lost its
    // rounding mark, so paid minutes are not dropped with the mark, and the old adjustment of 7 is
    // cleared.
    RemoveRoundingEvents(events);
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events.at(0).adjustment, 0);
    EXPECT_TRUE(events.at(1).paid);
    EXPECT_TRUE(events.at(1).event.isEmpty());

    QList<TaEvent> week;
    for (int d = 0; d < 7; ++d) {
        TaEvent e = ev(d + 1, 8, 0, 16, 0, "OT1");
        e.realDate = kDay.addDays(d);
        e.adjustment = 5;
        week << e;
    }
    // The dates in the list are left out of the reset: the third day keeps both its OT1 code and
    // its adjustment of 5.
    ResetEventPayCodes(week, QStringLiteral("BAS"), {kDay.addDays(2)});
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(week.at(d).payCode, d == 2 ? QStringLiteral("OT1") : QStringLiteral("BAS")) << d;
        EXPECT_EQ(week.at(d).adjustment, d == 2 ? 5 : 0) << d;
    }
}

TEST(EventCoding, PayCodesDecideTheBandsOfADay)
{
    QList<TaEvent> events{ev(1, 8, 0, 9, 30, "OT2"), ev(2, 9, 30, 16, 30, ""), ev(3, 17, 0, 18, 0, "OT1", false),
                          ev(4, 18, 0, 18, 30, "ot1")};
    std::optional<OvertimeSplit> split = AssignOvertimePayCodes(scheme(), events);
    ASSERT_TRUE(split.has_value());
    EXPECT_DOUBLE_EQ(split->band2, 90);
    EXPECT_DOUBLE_EQ(split->basic, 420 + 30) << "a code in another case is basic";
    EXPECT_DOUBLE_EQ(split->band1, 0) << "unpaid events never count";

    // An empty band code matches nothing: uncoded minutes stay basic.
    OvertimeScheme partial = scheme();
    partial.payBand3.clear();
    split = AssignOvertimePayCodes(partial, {ev(1, 8, 0, 9, 0, "")});
    EXPECT_DOUBLE_EQ(split->basic, 60);
    EXPECT_DOUBLE_EQ(split->band3, 0);

    // No scheme row, or a scheme switched off in any letter case: the day is left alone, so
    // it keeps the minutes the scheme's calculation gave it. Only "FALSE" switches it off.
    EXPECT_FALSE(AssignOvertimePayCodes(std::nullopt, events).has_value());
    // The flag is compared without regard to case or surrounding blanks.
    for (const char *flag : {"False", "FALSE", "false", " false "}) {
        OvertimeScheme off = scheme();
        off.overrideFlag = QString::fromLatin1(flag);
        EXPECT_FALSE(AssignOvertimePayCodes(off, events).has_value()) << flag;
    }
    for (const char *flag : {"TRUE", "True", ""}) {
        OvertimeScheme on = scheme();
        on.overrideFlag = QString::fromLatin1(flag);
        split = AssignOvertimePayCodes(on, events);
        ASSERT_TRUE(split.has_value()) << flag;
        EXPECT_DOUBLE_EQ(split->basic, 450) << flag;
    }
}

TEST(EventCoding, TheBasicPayCodeFollowsTheEmployeeFieldThenTheDefault)
{
    const QList<PayCodeRow> codes{{QStringLiteral("BAS"), QStringLiteral(" Basic "), false},
                                  {QStringLiteral("DEF"), QStringLiteral("Other"), true}};
    // The employee's text is matched to the row's description, trimmed and in any case. Without a
    // match the row flagged as default decides, and without such a row the result is empty.
    EXPECT_EQ(EmployeeBasicPayCode(QStringLiteral("basic"), codes), QStringLiteral("BAS"));
    EXPECT_EQ(EmployeeBasicPayCode(QStringLiteral("Driver"), codes), QStringLiteral("DEF"));
    EXPECT_EQ(EmployeeBasicPayCode(QStringLiteral("Driver"), {codes.first()}), QString());
}

} } // namespace KESTRUM_UNITY_ID
