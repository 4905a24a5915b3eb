/*
 * Checks the template wizard from its answers to the rows it stores. The plain tests follow the
 * chain in memory: answers give seven day rows, CheckWizardDays examines them, BuildWizardBreaks
 * groups their breaks, and BuildWizardStaging turns both into week rows and events. The
 * WizardWrites tests carry the chain on into WriteWizard, which fills the template tables and an
 * ini file of break rules. They run for each listed database driver, and the last one checks that
 * a failed write leaves no templates or rules behind.
 */
#include "UnityId.h"
#include "uTemplateWizard.h"

#include "AttendanceSite.h"
#include "IniFile.h"
#include "logfile.h"
#include "uBreaks.h"
#include "uTaCodec.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;

WizardAnswers dayAnswers()
{
    WizardAnswers a;
    a.name = QStringLiteral("Day");
    a.startDate = QDate(2026, 12, 7); // a Monday
    return a;
}

TEST(TemplateWizard, StartDayAndHoursGrid)
{
    // The 10th is a Thursday, so the default start goes back three days to that week's Monday. The
    // day name matches in lower case too.
    EXPECT_EQ(DefaultWizardStart(QDate(2026, 12, 10), QStringLiteral("monday")), QDate(2026, 12, 7));
    const QList<WizardDayRow> rows = BuildWizardDays(dayAnswers());
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows.at(0).day, QStringLiteral("Monday"));
    EXPECT_EQ(rows.at(0).start, QStringLiteral("09:00"));
    EXPECT_EQ(rows.at(0).breakStart[1], QStringLiteral("13:00"));
    EXPECT_EQ(rows.at(0).breakEnd[1], QStringLiteral("13:30"));
    EXPECT_EQ(rows.at(0).end, QStringLiteral("17:30"));
    // Rows run from Monday at index 0, so 5 is Saturday. A day off keeps its row, with 00:00 as
    // its end.
    EXPECT_EQ(rows.at(5).day, QStringLiteral("Saturday"));
    EXPECT_EQ(rows.at(5).end, QStringLiteral("00:00"));
}

TEST(TemplateWizard, HoursChecks)
{
    QList<WizardDayRow> rows = BuildWizardDays(dayAnswers());
    // Each changed row meets a different rule: an impossible hour on Monday, a break wholly before
    // the 09:00 start on Tuesday, an empty time on Wednesday. Monday's bad end gives one message
    // and no further ones about order.
    rows[0].end = QStringLiteral("25:00");
    rows[1].breakStart[0] = QStringLiteral("08:00");
    rows[1].breakEnd[0] = QStringLiteral("08:30");
    rows[2].breakEnd[1] = QStringLiteral(":");
    EXPECT_EQ(CheckWizardDays(rows), (QStringList{QStringLiteral("Invalid End time on Monday"),
                                                   QStringLiteral("Break Start time is before day start time on Tuesday"),
                                                   QStringLiteral("Break End time is before day start time on Tuesday"),
                                                   QStringLiteral("Break End time is before day start time on Wednesday"),
                                                   QStringLiteral("Break End time is before Break start time on Wednesday")}));
    // The check writes back into the rows it is given: the bare colon has become 00:00. That
    // explains Wednesday's two messages, since 00:00 lies before both the 09:00 day start and the
    // 13:00 break start.
    EXPECT_EQ(rows.at(2).breakEnd[1], QStringLiteral("00:00"));
}

TEST(TemplateWizard, GroupingAndTheWorkedExample)
{
    const WizardAnswers a = dayAnswers();
    const QList<WizardDayRow> rows = BuildWizardDays(a);
    // Ungrouped, each weekday keeps its own 13:00 break, five in all; grouped, equal breaks merge
    // into one entry that marks its days.
    EXPECT_EQ(BuildWizardBreaks(rows, false).size(), 5);
    const QList<WizardBreak> breaks = BuildWizardBreaks(rows, true);
    ASSERT_EQ(breaks.size(), 1);
    EXPECT_EQ(breaks.at(0).length, 30);
    // The day flags start at Sunday, unlike the day rows, which start at Monday. Monday to Friday
    // are flags 1 to 5, so one index cannot serve both.
    EXPECT_EQ(QList<bool>(std::begin(breaks.at(0).days), std::end(breaks.at(0).days)),
              (QList<bool>{false, true, true, true, true, true, false}));
    const WizardStaging s = BuildWizardStaging(a, rows, breaks);
    EXPECT_EQ(s.templates, QStringList{QStringLiteral("Day Week 1")});
    ASSERT_EQ(s.weekRows.size(), 7);
    // 09:00 to 17:30 is 510 minutes, less the unpaid 30-minute break: 480.
    EXPECT_EQ(s.weekRows.at(0).minutes, 480);
    EXPECT_EQ(s.weekRows.at(5).minutes, 0);
    // Events count minutes from midnight: 540 is 09:00, 780 is 13:00, 810 is 13:30 and 1050 is
    // 17:30. The break cuts the day into two paid pieces, which come ahead of the break in the
    // list.
    QStringList monday;
    for (const WizardEvent &e : s.events)
        if (e.day.compare(QLatin1String("MONDAY"), Qt::CaseInsensitive) == 0)
            monday << QStringLiteral("%1-%2 %3%4").arg(e.start).arg(e.end).arg(e.paid ? "P" : "U").arg(e.isBreak ? "B" : "");
    EXPECT_EQ(monday, (QStringList{QStringLiteral("540-780 P"), QStringLiteral("810-1050 P"), QStringLiteral("780-810 UB")}));
}

TEST(TemplateWizard, NightRowRunsIntoTheNextDay)
{
    WizardAnswers a = dayAnswers();
    QList<WizardDayRow> rows = BuildWizardDays(a);
    // An end earlier than the start is read as the next morning, so 22:00 to 06:00 passes the
    // check. The 02:00 break is placed after midnight in the same way.
    rows[0].start = QStringLiteral("22:00");
    rows[0].breakStart[1] = QStringLiteral("02:00");
    rows[0].breakEnd[1] = QStringLiteral("02:30");
    rows[0].end = QStringLiteral("06:00");
    EXPECT_TRUE(CheckWizardDays(rows).isEmpty());
    QList<WizardBreak> breaks = BuildWizardBreaks(rows, true);
    ASSERT_GE(breaks.size(), 1);
    EXPECT_TRUE(breaks.at(0).nextDay);
    const WizardStaging s = BuildWizardStaging(a, rows, breaks);
    // The whole shift counts on Monday's row, though it ends on Tuesday: 480 minutes less the 30
    // of the break.
    EXPECT_EQ(s.weekRows.at(0).minutes, 450);
    // No event crosses midnight: the first piece ends at 1440 and the next starts at 0 on Tuesday.
    // Filtering by sourceDay gathers all four, since the later pieces have Tuesday as their day
    // but come from Monday's row.
    QStringList monday;
    for (const WizardEvent &e : s.events)
        if (e.sourceDay == QLatin1String("Monday"))
            monday << QStringLiteral("%1 %2-%3").arg(e.day).arg(e.start).arg(e.end);
    EXPECT_EQ(monday, (QStringList{QStringLiteral("Monday 1320-1440"), QStringLiteral("Tuesday 0-120"), QStringLiteral("Tuesday 150-360"),
                                   QStringLiteral("Tuesday 120-150")}));
}

// googletest makes a new fixture object for every test, so the temporary folder is new each time
// and a test starts without break rules.
class WizardWrites : public attendancetest::AttendanceSiteTest
{
protected:
    int count(const QString &sql) { return prod().scalar(sql).toInt(); }
    QTemporaryDir dir;
    QString breakFile() const { return dir.filePath(QStringLiteral("Abreak.ini")); }
};

TEST_P(WizardWrites, StartChecks)
{
    WizardAnswers a = dayAnswers();
    a.startDate = QDate(2026, 12, 8);
    EXPECT_TRUE(CheckWizardStart(prod(), a, QStringLiteral("Monday")).startsWith(QStringLiteral("Tuesday does not match system setting of Monday")));
    a = dayAnswers();
    a.name = QStringLiteral("X");
    // The clash is found under the names the week templates would get: X with two weeks gives X
    // Week 2, which meets the stored 'x week 2' regardless of case.
    a.weeks = 2;
    prod().execute(QStringLiteral("insert into TTplWork (ATEMPLATE) values ('x week 2')"));
    EXPECT_EQ(CheckWizardStart(prod(), a, QStringLiteral("Monday")), QStringLiteral("The name you have choosen is already in use. Please change it. "));
    a.name = QString(34, QLatin1Char('n'));
    EXPECT_TRUE(CheckWizardStart(prod(), a, QStringLiteral("Monday")).startsWith(QStringLiteral("The name is too long")));
    a.name = QString();
    EXPECT_EQ(CheckWizardStart(prod(), a, QStringLiteral("Monday")), QStringLiteral(" Please enter a name"));
}

TEST_P(WizardWrites, WorkedExampleWithBothBreakKinds)
{
    const WizardAnswers a = dayAnswers();
    const QList<WizardDayRow> rows = BuildWizardDays(a);
    QList<WizardBreak> breaks = BuildWizardBreaks(rows, true);
    const WizardStaging s = BuildWizardStaging(a, rows, breaks);
    EXPECT_EQ(WriteWizard(prod(), *common->zqLogFile, a, s, breaks, false, breakFile(), QStringLiteral("frmWizTemp")), QStringLiteral("Day"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplWork where ATEMPLATE = 'Day Week 1'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplWeek where ATEMPLATE = 'Day Week 1' and IHOURS = 480")), 5);
    // Five working days with three events each, two work pieces and a break, give 15 rows; the
    // weekend adds none.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplDay where ADAYTEMPLATE = 'Day Week 1'")), 15);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Breaks where ATEMPLATE = 'Day Week 1' and LSTRETCH = 'Both' and IPAID = 30")), 5);
    EXPECT_EQ(count(QStringLiteral("select IDAYS from TtplCyc where ACYCLETEMPLATE = 'Day'")), 7);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplCycW where ACYCLETEMPLATE = 'Day' and AWEEKTEMPLATE = 'Day Week 1'")), 1);
    // These breaks kept their default type, so they went to the Breaks table and not to the ini
    // file. The second half shows the reverse.
    EXPECT_TRUE(ReadAutoBreaks(IniFile(breakFile())).isEmpty());

    // A second cycle of the name, its breaks inserted by the clocks.
    WizardAnswers b = a;
    b.name = QStringLiteral("Nights");
    b.weeks = 2;
    prod().execute(QStringLiteral("insert into TtplCyc (ACYCLETEMPLATE) values ('Nights')"));
    const QList<WizardDayRow> nightRows = BuildWizardDays(b);
    QList<WizardBreak> nightBreaks = BuildWizardBreaks(nightRows, true);
    for (WizardBreak &br : nightBreaks)
        br.type = QStringLiteral("System inserted");
    // A cycle called Nights already exists, so the call does not fail but returns a longer name.
    EXPECT_EQ(WriteWizard(prod(), *common->zqLogFile, b, BuildWizardStaging(b, nightRows, nightBreaks), nightBreaks, true, breakFile(),
                          QStringLiteral("frmWizTemp")),
              QStringLiteral("Nights Week 2 1"));
    const QList<AutoBreakRule> rules = ReadAutoBreaks(IniFile(breakFile()));
    // The single grouped break spreads out again into two weeks of five weekdays.
    ASSERT_EQ(rules.size(), 10);
    EXPECT_EQ(rules.at(0).templateName, QStringLiteral("Nights Week 1"));
    EXPECT_EQ(rules.at(0).day, QStringLiteral("Monday"));
    // The window reaches one hour either side of the 13:00 to 13:30 break: earliest start 12:00,
    // latest end 14:30.
    EXPECT_EQ(rules.at(0).maxEndTime, QStringLiteral("14:30"));
    EXPECT_EQ(rules.at(0).minStartTime, QStringLiteral("12:00"));
    EXPECT_TRUE(ReadEnforceBreaks(IniFile(breakFile())));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Breaks where ATEMPLATE like 'Nights%'")), 0);
}

TEST_P(WizardWrites, FailingAtTheLastWriteLeavesNothing)
{
    const WizardAnswers a = dayAnswers();
    const QList<WizardDayRow> rows = BuildWizardDays(a);
    QList<WizardBreak> breaks = BuildWizardBreaks(rows, true);
    // This type brings the ini file into the call, so both the file and the tables can be checked
    // for leftovers.
    breaks[0].type = QStringLiteral("System inserted");
    // The cycle's week row clashes with a leftover row: the last write fails.
    prod().execute(QStringLiteral("insert into TTplCycW (ACYCLETEMPLATE, IWEEKNO, AWEEKTEMPLATE) values ('Day', 1, 'Day Week 1')"));
    EXPECT_ANY_THROW(WriteWizard(prod(), *common->zqLogFile, a, BuildWizardStaging(a, rows, breaks), breaks, false, breakFile(),
                                 QStringLiteral("frmWizTemp")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplWork where ATEMPLATE = 'Day Week 1'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplWeek where ATEMPLATE = 'Day Week 1'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplDay where ADAYTEMPLATE = 'Day Week 1'")), 0);
    // Six cycles exist before the call, so an unchanged count shows that Day was not added.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TtplCyc")), 6);
    EXPECT_TRUE(ReadAutoBreaks(IniFile(breakFile())).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, WizardWrites, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
