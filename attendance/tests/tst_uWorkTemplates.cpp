/*
 * Runs the work template functions against a test site's database, then reads the tables back to
 * see which rows were left. A template is spread over several tables joined by its name: TTplWork
 * holds the template, TTplWeek its seven day rows and TTplDay the planned events of those days.
 * The tests therefore check that copying, building, clearing and removing keep these tables in
 * step. Events are put in with plain SQL before the function under test is called, and several
 * calls spell the name in another case on purpose.
 */
#include "UnityId.h"
#include "uWorkTemplates.h"

#include "AttendanceSite.h"
#include "logfile.h"
#include "uTaCodec.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;

class WorkTemplates : public attendancetest::AttendanceSiteTest
{
protected:
    // Gives the first column of the first row as a number, so it also serves for a plain value
    // such as IDAYSEQ below.
    int count(const QString &sql) { return prod().scalar(sql).toInt(); }
    // Takes start and end as minutes after midnight: 9 * 60 and 17 * 60 store 09:00, 17:00 and a
    // length of 480. Only TTplDay is written; the hours in the day's TTplWeek row stay as they
    // were.
    void addDayEvent(const QString &templ, const QString &day, int start, int end)
    {
        prod().execute(QStringLiteral("insert into TTplDay (ADAYTEMPLATE, ADAYOFWEEK, TSTART, TEND, ASTART, AEND, IEVENTMINS, LPAID) "
                                      "values (:t, :d, :s, :e, :as, :ae, :m, 'TRUE')"),
                       {{QStringLiteral("t"), templ},
                        {QStringLiteral("d"), day},
                        {QStringLiteral("s"), TimeValueOfMinutes(start)},
                        {QStringLiteral("e"), TimeValueOfMinutes(end)},
                        {QStringLiteral("as"), TimeText(TimeValueOfMinutes(start))},
                        {QStringLiteral("ae"), TimeText(TimeValueOfMinutes(end))},
                        {QStringLiteral("m"), end - start}});
    }
};

TEST_P(WorkTemplates, CopyRefusesTakenAndLongNamesAndCopiesRows)
{
    addDayEvent(QStringLiteral("37.5 hour week"), QStringLiteral("MONDAY"), 9 * 60, 17 * 60);
    TLogFile &log = *common->zqLogFile;
    EXPECT_EQ(CopyWorkTemplate(prod(), log, QStringLiteral("37.5 hour week"), QStringLiteral("NIGHT")), CopyTemplateResult::Exists);
    // This name has 19 characters and is the longest accepted here; the next one has 20 and is
    // refused.
    EXPECT_EQ(CopyWorkTemplate(prod(), log, QStringLiteral("37.5 hour week"), QStringLiteral("A name of twenty ch")),
              CopyTemplateResult::Copied);
    EXPECT_EQ(CopyWorkTemplate(prod(), log, QStringLiteral("37.5 hour week"), QStringLiteral("A name of twenty chr")),
              CopyTemplateResult::TooLong);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplWork where ATEMPLATE = 'A name of twenty ch'")), 1);
    // Both name columns must carry the new name. Only days of 480 minutes are counted, hence 5 and
    // not 7.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplWeek where ATEMPLATE = 'A name of twenty ch' and "
                                   "AWEEKTEMPLATE = 'A name of twenty ch' and IHOURS = 480")),
              5);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplDay where ADAYTEMPLATE = 'A name of twenty ch'")), 1);
}

TEST_P(WorkTemplates, CopyFailingAtItsLastWriteLeavesNothing)
{
    addDayEvent(QStringLiteral("37.5 hour week"), QStringLiteral("MONDAY"), 9 * 60, 17 * 60);
    // An orphan event of the new name clashes with the copied one: the copy's last write fails.
    addDayEvent(QStringLiteral("Copy"), QStringLiteral("MONDAY"), 9 * 60, 17 * 60);
    EXPECT_ANY_THROW(CopyWorkTemplate(prod(), *common->zqLogFile, QStringLiteral("37.5 hour week"), QStringLiteral("Copy")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplWork where ATEMPLATE = 'Copy'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplWeek where ATEMPLATE = 'Copy'")), 0);
    // The one row left is the orphan added above; the work and week rows written before the
    // failure are gone.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplDay where ADAYTEMPLATE = 'Copy'")), 1);
}

TEST_P(WorkTemplates, WeekRowsOfANewTemplateAndRemovingThem)
{
    // An event left under the name in another case, which building the week rows of "New" has to
    // clear away.
    addDayEvent(QStringLiteral("NEW"), QStringLiteral("FRIDAY"), 60, 120);
    prod().execute(QStringLiteral("insert into t_tplLnk (ATEMPNAME, ASPCODE) values ('New', 'SP1')"));
    BuildTemplateWeekRows(prod(), *common->zqLogFile, QStringLiteral("New"));
    const QList<WeekLine> lines = TemplateWeekLines(prod(), QStringLiteral("New"));
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines.first().day, QStringLiteral("MONDAY"));
    EXPECT_EQ(lines.last().day, QStringLiteral("SUNDAY"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplDay where upper(ADAYTEMPLATE) = 'NEW'")), 0);
    // Removal finds the rows stored as "New" from "new", and takes the template's t_tplLnk row
    // with them.
    RemoveTemplateRows(prod(), *common->zqLogFile, QStringLiteral("new"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplWeek where ATEMPLATE = 'New'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_tplLnk")), 0);
}

TEST_P(WorkTemplates, CycleNames)
{
    TLogFile &log = *common->zqLogFile;
    const QDate start(2027, 1, 4);
    // Each call stores its cycle, so the same request next finds the name taken and gets the next
    // number.
    EXPECT_EQ(CreateTemplateCycle(prod(), log, QStringLiteral("Day Shift"), start), QStringLiteral("Day Shift"));
    EXPECT_EQ(CreateTemplateCycle(prod(), log, QStringLiteral("Day Shift"), start), QStringLiteral("Day Shift 1"));
    EXPECT_EQ(CreateTemplateCycle(prod(), log, QStringLiteral("Day Shift"), start), QStringLiteral("Day Shift 2"));
    // The 18 characters are cut to 17, even though no number is added.
    EXPECT_EQ(NewCycleName(prod(), QStringLiteral("Eighteen chars xyz")), QStringLiteral("Eighteen chars xy"));
    // The number belongs to the cycle's name only: its week 1 still points to the week template
    // "Day Shift".
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplCycW where ACYCLETEMPLATE = 'Day Shift 1' and IWEEKNO = 1 and "
                                   "AWEEKTEMPLATE = 'Day Shift'")),
              1);
    EXPECT_EQ(prod().scalar(QStringLiteral("select ADESC from TtplCyc where ACYCLETEMPLATE = 'Day Shift 2'")).toString(),
              QStringLiteral("Cycle Template for Day Shift"));
}

TEST_P(WorkTemplates, CopyAndClearADay)
{
    addDayEvent(QStringLiteral("37.5 hour week"), QStringLiteral("MONDAY"), 9 * 60, 13 * 60);
    addDayEvent(QStringLiteral("37.5 hour week"), QStringLiteral("MONDAY"), 13 * 60 + 30, 17 * 60 + 30);
    addDayEvent(QStringLiteral("37.5 hour week"), QStringLiteral("SATURDAY"), 9 * 60, 13 * 60); // replaced
    // Brings Monday's week row into line with its two events, 240 + 240 = 480 minutes, so that the
    // copy has hours to carry over.
    prod().execute(QStringLiteral("update TTplWeek set IHOURS = 480, ASTART = '09:00', AEND = '17:30' where ATEMPLATE = '37.5 hour week' "
                                  "and ADAYOFWEEK = 'MONDAY'"));
    CopyTemplateDay(prod(), *common->zqLogFile, QStringLiteral("37.5 HOUR WEEK"), QStringLiteral("monday"),
                    {QStringLiteral("SATURDAY"), QStringLiteral("SUNDAY")});
    // Two and not three: Saturday's own event is replaced by Monday's pair, not added to.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplDay where ADAYTEMPLATE = '37.5 hour week' and ADAYOFWEEK = 'SATURDAY'")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplDay where ADAYTEMPLATE = '37.5 hour week' and ADAYOFWEEK = 'SUNDAY'")), 2);
    const QList<WeekLine> lines = TemplateWeekLines(prod(), QStringLiteral("37.5 hour week"));
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines.at(5).day, QStringLiteral("SATURDAY"));
    EXPECT_EQ(lines.at(5).minutes, 480);
    EXPECT_EQ(lines.at(6).end, QStringLiteral("17:30"));
    // Sunday keeps its own place in the week; Monday's sequence number is not copied with the
    // hours.
    EXPECT_EQ(count(QStringLiteral("select IDAYSEQ from TTplWeek where ATEMPLATE = '37.5 hour week' and ADAYOFWEEK = 'SUNDAY'")), 7);

    ClearTemplateDay(prod(), *common->zqLogFile, QStringLiteral("37.5 hour week"), QStringLiteral("Monday"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplDay where ADAYOFWEEK = 'MONDAY'")), 0);
    // Clearing deletes the events but keeps the day's row, with its hours and times set to zero,
    // so Monday is still the first line.
    const WeekLine monday = TemplateWeekLines(prod(), QStringLiteral("37.5 hour week")).at(0);
    EXPECT_EQ(monday.minutes, 0);
    EXPECT_EQ(monday.start, QStringLiteral("00:00"));
    EXPECT_EQ(monday.end, QStringLiteral("00:00"));
}

// Runs each test once for each database kind in the list, so the SQL written here has to work on
// all of them.
INSTANTIATE_TEST_SUITE_P(Drivers, WorkTemplates, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
