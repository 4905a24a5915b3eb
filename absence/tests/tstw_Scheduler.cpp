/*
 * Drives the absence chart against a database: a test stores absences, opens the chart, clicks an
 * action or moves a bar, then compares what the chart shows with what the tables hold. The
 * database tests share a fixture that seeds employees E1 and E2 and leaves the employee query on
 * E1, so an ungrouped chart shows E1's bars. Dialogs pass through TfrmScheduler::RunDialog, which
 * tests replace with a lambda, while message boxes are collected by the scripted dialog service.
 * Absences are stored before the chart is shown, as its bars are checked right after that. The
 * last two tests need no database: one works a colour dialog on a bare chart, the other reads the
 * generated SQL.
 */
#include "UnityId.h"
#include "uHolSettings.h"
#include "forms/fEmpAbs.h"
#include "forms/fSchDialogs.h"
#include "forms/fScheduler.h"
#include "forms/uAbsencePlanners.h"
#include "uScheduler.h"

#include "Common.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "GanttChart.h"
#include "IniFile.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "TestSite.h"
#include "AbsenceTestSite.h"
#include "FirstStartSite.h"
#include "HolidaySetUp.h"
#include "uCmpInf.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_EmpTrk.h"
#include "d_GblHR.h"
#include "forms/ExitNotifyDBEdit.h"
#include "logfile.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"

#include "UserInput.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

QDateTime at(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// Two employees on a days scheme without weekends, salaried (26000 a year: 100 a day), a
// leave year of 2026, and absences stored as the absence screen stores them.
class SchedulerTest : public absencetest::AbsenceScreenSite
{
protected:
    void SetUp() override
    {
        AbsenceScreenSite::SetUp();
        // A skip in the base set-up only returns from the base method, so this override has to
        // stop by itself before it touches dts.
        if (IsSkipped())
            return;
        // An ungrouped chart follows the employee this query stands on. Both employees exist by
        // now, so the row is chosen explicitly.
        dts->qryEmpDts.locate(QStringLiteral("StaffNo"), QStringLiteral("E1"));
    }

    void prepareSite() override
    {
        testsupport::AddHolidayScheme(*gbl, QStringLiteral("Standard"),
                                      {{QStringLiteral("ISCHEMEID"), 1}, {QStringLiteral("ATYPE"), QStringLiteral("Days")},
                                       {QStringLiteral("LINCLUDEWEEKENDS"), QStringLiteral("False")},
                                       {QStringLiteral("LINCLUDEEXCEPTIONS"), QStringLiteral("False")}});
        // The rows differ in StaffNo, PostName and Division. North for E1 and South for E2 let the
        // division filter keep one employee and drop the other.
        for (const char *staff : {"E1", "E2"}) {
            testsupport::TestSite::insertRow(emp(), QStringLiteral("Master"),
                                             {{QStringLiteral("StaffNo"), QLatin1String(staff)},
                                              {QStringLiteral("Surname"), QStringLiteral("Archer")},
                                              {QStringLiteral("PostName"), QStringLiteral("Pat Archer ") + QLatin1String(staff)},
                                              {QStringLiteral("Division"), QLatin1String(staff) == QLatin1String("E1") ? QStringLiteral("North") : QStringLiteral("South")},
                                              {QStringLiteral("ISchemeId"), 1}, {QStringLiteral("ContractualHours"), 37.5},
                                              {QStringLiteral("LeaveAllowance"), 20.0}, {QStringLiteral("LeaveCF"), 0.0},
                                              {QStringLiteral("nExtraDays"), 0.0}, {QStringLiteral("DateOfJoin"), at(QDate(2020, 1, 1))}});
            testsupport::TestSite::insertRow(emp(), QStringLiteral("PayHist"),
                                             {{QStringLiteral("StaffNo"), QLatin1String(staff)}, {QStringLiteral("IKey"), 1},
                                              {QStringLiteral("PayBasis"), QStringLiteral("Salary")}, {QStringLiteral("NPay"), 26000.0},
                                              {QStringLiteral("FromDate"), at(QDate(2020, 1, 1))}});
        }
    }

    // Both hooks are static and outlive a test. A lambda left in RunDialog would hold references
    // to locals of a finished test, so it goes back to a plain exec().
    void closeScreens() override
    {
        TfrmScheduler::RunDialog() = [](QDialog &d) { return d.exec(); };
        TfrmEmpAbs::ScheduleOpener() = nullptr;
    }

    // An absence as stored (Monday 2 March 2026 is day 0).
    void addAbsence(const QString &staff, int key, const QString &category, const QDate &start, const QDate &end, double days)
    {
        // Only the Absence row is written: no day rows in tAbsDate and no NCost or TotalCost.
        // Whatever a test finds there after an edit was therefore put there by the chart's save.
        testsupport::TestSite::insertRow(emp(), QStringLiteral("Absence"),
                                         {{QStringLiteral("StaffNo"), staff}, {QStringLiteral("IKey"), key},
                                          {QStringLiteral("ACategory"), category}, {QStringLiteral("AReason"), QStringLiteral("Rest")},
                                          {QStringLiteral("StartDate"), at(start)}, {QStringLiteral("EndDate"), at(end)},
                                          {QStringLiteral("DaysLost"), days}, {QStringLiteral("NDays"), days},
                                          {QStringLiteral("LActive"), QStringLiteral("True")},
                                          {QStringLiteral("IsAnnualLeave"), QStringLiteral("True")},
                                          {QStringLiteral("XOnCost"), 10.0}, {QStringLiteral("AdditionalCost"), 5.0},
                                          {QStringLiteral("NPayDed"), 0.0}});
    }
    // The queries on Absence mostly carry no where clause, so a test reading a column this way
    // must have just one absence stored at that moment.
    QVariant value(const QString &sql) { return emp().scalar(sql); }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &b : dialogs->boxes())
            texts << b.text;
        return texts;
    }

};

// "Schedule" on the absence screen opens the chart on its employee: one bar per absence,
// ending on the day after the stored end; "Group" shows every employee's.
TEST_P(SchedulerTest, TheAbsenceScreenOpensTheChartAndGroupShowsEveryone)
{
    addAbsence(QStringLiteral("E1"), 1, QStringLiteral("Holiday"), QDate(2026, 3, 2), QDate(2026, 3, 4), 3);
    addAbsence(QStringLiteral("E1"), 2, QStringLiteral("Sick"), QDate(2026, 3, 9), QDate(2026, 3, 9), 1);
    addAbsence(QStringLiteral("E2"), 3, QStringLiteral("Holiday"), QDate(2026, 4, 1), QDate(2026, 4, 1), 1);
    RegisterAbsencePlanners();
    auto screen = std::make_unique<TfrmEmpAbs>();
    screen->show();
    QApplication::processEvents();
    int opened = 0;
    // The lambda stands in for exec(), so the checks run inside cmdSched->click(), which returns
    // only after them. The counter is needed because a button that opened nothing would skip every
    // check and still pass.
    TfrmScheduler::RunDialog() = [&](QDialog &d) {
        auto *chart = qobject_cast<TfrmScheduler *>(&d);
        if (!chart)
            return 0;
        ++opened;
        chart->show();
        QApplication::processEvents();
        GanttChart &g = *chart->schHoliday;
        // EXPECT and not ASSERT in here: a fatal assertion returns without a value, which a lambda
        // returning int does not allow.
        EXPECT_EQ(chart->LeaveYearEnd, QDate(2026, 12, 31));
        EXPECT_EQ(g.rowCount(), 2);
        EXPECT_EQ(g.barCount(), 2);
        EXPECT_EQ(g.barTypeCount(), 2);
        EXPECT_EQ(g.bar(0).end, QDate(2026, 3, 5));
        // key2 carries the absence's IKey as text and is what ties a bar to its stored row.
        EXPECT_EQ(g.bar(0).key2, QStringLiteral("1"));
        EXPECT_EQ(g.barType(0).editMode, GanttChart::EditLocked);
        EXPECT_TRUE(chart->btnUnlock->isHidden());
        testsupport::clickAction(chart->actGroup);
        EXPECT_EQ(chart->EmployeeMode, 1);
        EXPECT_EQ(g.barCount(), 3);
        EXPECT_EQ(g.bar(2).row, g.rowForKey(QStringLiteral("E2")));
        EXPECT_TRUE(chart->actFilterEmployees->isEnabled());
        EXPECT_FALSE(chart->actView->isEnabled());
        // The same action switches back to the single employee. This must come before actView is
        // used, because that action is disabled while the chart is grouped.
        testsupport::clickAction(chart->actGroup);
        EXPECT_EQ(g.barCount(), 2);
        testsupport::clickAction(chart->actView);
        EXPECT_EQ(g.displayMode(), GanttChart::BarPerLine);
        chart->close();
        return 1;
    };
    screen->cmdSched->click();
    EXPECT_EQ(opened, 1);
}

// A category that the first load did not meet gets a bar type of its own when "Group" meets
// it: named, and of a colour no other bar type has; a second Group adds none.
TEST_P(SchedulerTest, ACategoryFirstMetOnGroupGetsItsOwnBarType)
{
    addAbsence(QStringLiteral("E1"), 1, QStringLiteral("Holiday"), QDate(2026, 3, 2), QDate(2026, 3, 4), 3);
    addAbsence(QStringLiteral("E2"), 2, QStringLiteral("Holiday"), QDate(2026, 4, 1), QDate(2026, 4, 1), 1);
    addAbsence(QStringLiteral("E2"), 3, QStringLiteral("Sick Leave"), QDate(2026, 6, 1), QDate(2026, 6, 3), 3);
    TfrmScheduler chart;
    chart.show();
    QApplication::processEvents();
    GanttChart &g = *chart.schHoliday;
    // E1 has only Holiday. Sick Leave belongs to E2, so the first load cannot have made a type for
    // it.
    ASSERT_EQ(g.barTypeCount(), 1);
    // Each round groups at the top and ungroups at the foot. Without the second click, round two
    // would switch the group off instead of meeting the categories again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        testsupport::clickAction(chart.actGroup);
        ASSERT_EQ(g.barCount(), 3);
        ASSERT_EQ(g.barTypeCount(), 2);
        for (int b = 0; b < g.barCount(); ++b) {
            const int type = g.bar(b).type;
            ASSERT_GE(type, 0) << b;
            // Absence 3 is the Sick Leave one, 1 and 2 are Holiday. Looking the bar up by its key
            // keeps the check independent of the order in which bars were loaded.
            EXPECT_EQ(g.barType(type).caption, g.bar(b).key2 == QLatin1String("3") ? QStringLiteral("Sick Leave") : QStringLiteral("Holiday"));
            EXPECT_EQ(g.barType(type).editMode, GanttChart::EditLocked);
        }
        EXPECT_NE(g.barType(0).fill, g.barType(1).fill);
        EXPECT_NE(g.barType(1).fill, QColor(Qt::white));
        testsupport::clickAction(chart.actGroup);
    }
}

// A moved bar rewrites its absence without adding a day; its day rows, cost and the
// employee's balance follow in the same save. Past the leave-year end it is cut (179).
TEST_P(SchedulerTest, AMovedBarRewritesItsAbsenceAndItsFigures)
{
    addAbsence(QStringLiteral("E1"), 1, QStringLiteral("Holiday"), QDate(2026, 3, 2), QDate(2026, 3, 4), 3);
    TfrmScheduler chart;
    chart.show();
    QApplication::processEvents();
    GanttChart &g = *chart.schHoliday;
    ASSERT_EQ(g.barCount(), 1);
    EXPECT_FALSE(g.userMoveBar(0, 7)); // locked
    // The edit mode belongs to the bar type, not to the bar, so changing type 0 frees the chart's
    // only bar.
    g.setBarTypeEditMode(0, GanttChart::EditMoveStretch);
    // Seven days on, Monday 2 to Wednesday 4 March becomes Monday 9 to Wednesday 11 March. Both
    // spans miss the weekend, so the days lost stay at 3.
    ASSERT_TRUE(g.userMoveBar(0, 7));
    EXPECT_EQ(value(QStringLiteral("select StartDate from Absence")).toDateTime().date(), QDate(2026, 3, 9));
    EXPECT_EQ(value(QStringLiteral("select EndDate from Absence")).toDateTime().date(), QDate(2026, 3, 11));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select DaysLost from Absence")).toDouble(), 3.0);
    // Three days at 100 a day.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select NCost from Absence")).toDouble(), 300.0);
    // XOnCost works as a percentage: 300 for the days, 10 per cent of that (30) and the additional
    // cost of 5 make 335.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select TotalCost from Absence")).toDouble(), 335.0);
    EXPECT_EQ(value(QStringLiteral("select min(DDate) from tAbsDate")).toDateTime().date(), QDate(2026, 3, 9));
    // One day row for each day lost. With the earliest on 9 March, no row of the old dates is left
    // behind.
    EXPECT_EQ(value(QStringLiteral("select count(*) from tAbsDate")).toInt(), 3);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select LeaveTaken from Master where StaffNo = 'E1'")).toDouble(), 3.0);

    // Stretched to the Monday after (9 to 16 March): 6 working days.
    ASSERT_TRUE(g.userStretchBar(0, QDate(2026, 3, 17)));
    // The chart's end date is exclusive, so 17 March means an absence through the 16th: Monday to
    // Friday count 5, the weekend nothing, and the second Monday makes 6.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select DaysLost from Absence")).toDouble(), 6.0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select LeaveTaken from Master where StaffNo = 'E1'")).toDouble(), 6.0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from tAbsDate")).toInt(), 6);
    // Both units follow: 6 days of a 37.5-hour week without weekends are 45 hours.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select NDays from Absence")).toDouble(), 6.0);
    // 37.5 hours over a five-day week are 7.5 a day, and 6 times 7.5 is 45.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select NHours from Absence")).toDouble(), 45.0);

    // Moved past the leave-year end: cut there, with message 179.
    dialogs->clear();
    // Puts the bar on 28 December alone, inside the leave year, so that the stretch is what
    // crosses the boundary: an exclusive end of 3 January asks for a last day of 2 January 2027.
    g.setBarDates(0, QDate(2026, 12, 28), QDate(2026, 12, 29));
    ASSERT_TRUE(g.userStretchBar(0, QDate(2027, 1, 3)));
    EXPECT_TRUE(boxTexts().join(QLatin1Char('|')).contains(MessageText(179)));
    EXPECT_EQ(value(QStringLiteral("select EndDate from Absence")).toDateTime().date(), QDate(2026, 12, 31));
    // The bar is cut together with the row: its exclusive end of 1 January stands for the stored
    // 31 December.
    EXPECT_EQ(g.bar(0).end, QDate(2027, 1, 1));
    chart.close();
}

// A bar whose absence is gone edits nothing and the chart shows what is stored; another
// pay basis costs nothing.
TEST_P(SchedulerTest, AGoneAbsenceIsNotEditedAndAWeeklyPayCostsNothing)
{
    addAbsence(QStringLiteral("E1"), 1, QStringLiteral("Holiday"), QDate(2026, 3, 2), QDate(2026, 3, 4), 3);
    addAbsence(QStringLiteral("E1"), 2, QStringLiteral("Sick"), QDate(2026, 5, 4), QDate(2026, 5, 4), 1);
    // Only the basis changes and NPay stays at 26000, so the zero cost below comes from the basis
    // and not from missing pay.
    emp().execute(QStringLiteral("update PayHist set PayBasis = 'Weekly'"));
    TfrmScheduler chart;
    chart.show();
    QApplication::processEvents();
    GanttChart &g = *chart.schHoliday;
    ASSERT_EQ(g.barCount(), 2);
    chart.LockChart(false);
    // Deleted after the chart has loaded, so bar 0 still stands for an absence that no longer has
    // a row.
    emp().execute(QStringLiteral("delete from Absence where IKey = 1"));
    // The result is not checked. What counts is that the remaining absence keeps its date and that
    // the chart drops to one bar.
    g.userMoveBar(0, 1);
    EXPECT_EQ(value(QStringLiteral("select StartDate from Absence")).toDateTime().date(), QDate(2026, 5, 4));
    EXPECT_EQ(g.barCount(), 1);
    // Loaded bar types start locked, so the chart is unlocked again before the next edit. Bar 0 is
    // now the Sick absence of 4 May.
    chart.LockChart(false);
    ASSERT_TRUE(g.userMoveBar(0, 1));
    EXPECT_EQ(value(QStringLiteral("select StartDate from Absence")).toDateTime().date(), QDate(2026, 5, 5));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select NCost from Absence")).toDouble(), 0.0);
    chart.close();
}

// Bar types come from the sixteen colours in turn; a restriction with nothing ticked shows
// no bars; the employee filter narrows the rows.
TEST_P(SchedulerTest, PaletteRestrictionAndFilters)
{
    // Twenty categories, Cat00 to Cat19, are four more than the palette has colours. Padding to
    // two digits keeps text order equal to number order, so bar type n is the same category either
    // way.
    for (int i = 0; i < 20; ++i)
        addAbsence(QStringLiteral("E1"), i + 1, QStringLiteral("Cat%1").arg(i, 2, 10, QLatin1Char('0')), QDate(2026, 3, 2).addDays(i),
                   QDate(2026, 3, 2).addDays(i), 1);
    TfrmScheduler chart;
    int dialogsRun = 0;
    // Answers two kinds of dialog and gives any other a 0. The value returned takes the place of
    // exec()'s result, so 1 means accepted.
    TfrmScheduler::RunDialog() = [&](QDialog &d) {
        ++dialogsRun;
        if (auto *c = qobject_cast<TfrmSchCflt *>(&d)) {
            EXPECT_EQ(c->cklCategories->count(), 20);
            // Unticks all twenty categories, which is not the same as no restriction: the chart
            // must then show nothing.
            c->SelectAll(false);
            return 1;
        }
        if (auto *f = qobject_cast<TfrmSchFlt *>(&d)) {
            f->show();
            QApplication::processEvents();
            for (QComboBox *box : {f->cboDivision, f->cboDepartment, f->cboJobTitle, f->cboGroup})
                EXPECT_EQ(box->currentText(), QStringLiteral("<All>"));
            f->cboDivision->setCurrentText(QStringLiteral("South"));
            // The filter form is shown and its OK button really clicked, so the choice of South
            // travels the way a user's would.
            testsupport::click(f->cmdOK);
            return 1;
        }
        return 0;
    };
    chart.show();
    QApplication::processEvents();
    GanttChart &g = *chart.schHoliday;
    ASSERT_EQ(g.barTypeCount(), 20);
    EXPECT_EQ(g.barType(0).fill, QColor(Qt::black));
    EXPECT_EQ(g.barType(1).fill, QColor(Qt::red));
    EXPECT_EQ(g.barType(15).fill, QColor(Qt::cyan));
    // The colour index wraps at sixteen: 16 takes colour 0 again and 19 takes colour 3.
    EXPECT_EQ(g.barType(16).fill, g.barType(0).fill);
    EXPECT_EQ(g.barType(19).fill, g.barType(3).fill);

    testsupport::clickAction(chart.actFilterCategories);
    EXPECT_EQ(g.barCount(), 0);
    // The restriction removes bars, not bar types, so all twenty types survive it.
    EXPECT_EQ(g.barTypeCount(), 20);

    // Grouping comes first because the employee filter is an action of the grouped chart.
    testsupport::clickAction(chart.actGroup);
    testsupport::clickAction(chart.actFilterEmployees);
    EXPECT_EQ(chart.Filters.division, QStringLiteral("South"));
    EXPECT_EQ(chart.Filters.extra, QStringLiteral("IN"));
    // Only E2 is in South. It has no absences here, so the filter can be judged by the rows but
    // not by the bars.
    ASSERT_EQ(g.rowCount(), 1);
    EXPECT_EQ(g.row(0).key, QStringLiteral("E2"));
    EXPECT_EQ(dialogsRun, 2);
    chart.close();
}

// The chart's colours are kept as BGR integers in [AbsenceChart] when the window closes and
// read back by the next one.
TEST_P(SchedulerTest, ChartColoursPersist)
{
    {
        // The block destroys the first window before the second is built. Three different colour
        // bytes are used so that a swapped red and blue would show.
        TfrmScheduler chart;
        chart.schHoliday->setChartBackColor(QColor(0x11, 0x22, 0x33));
        chart.close();
    }
    // Red sits in the lowest byte: 0x33 shifted by 16, 0x22 shifted by 8 and 0x11 give 0x332211.
    EXPECT_EQ(IniFile(QStringLiteral("Reraru.Ini")).readInteger(QStringLiteral("AbsenceChart"), QStringLiteral("ChartBackColour")),
              0x332211);
    // This window is never shown, so the stored colour has to be in place once the constructor has
    // run.
    TfrmScheduler again;
    EXPECT_EQ(again.schHoliday->chartBackColor(), QColor(0x11, 0x22, 0x33));
}

// Runs each TEST_P of the fixture once for every database kind in the list, with the kind in the
// test's name.
INSTANTIATE_TEST_SUITE_P(Drivers, SchedulerTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

// --- The colour dialog -------------------------------------------------------------------------

TEST(SchedulerColours, OnlyApplyChangesTheChartAndNoBarTypesNarrowsTheDialog)
{
    GanttChart chart;
    {
        // Built while the chart has no bar types. Width and group box are checked without a
        // show(), so the constructor settles both.
        TfrmSchClrs empty(&chart);
        EXPECT_EQ(empty.width(), 240);
        EXPECT_TRUE(empty.grpBars->isHidden());
    }
    chart.addBarType({QStringLiteral("Sick"), QStringLiteral("Sick"), Qt::red, Qt::black, GanttChart::EditLocked});
    TfrmSchClrs dialog(&chart);
    EXPECT_FALSE(dialog.cmdApply->isEnabled());
    EXPECT_FALSE(dialog.grpBars->isHidden());
    // The new colours stay inside the dialog for now, and having them pending is what enables
    // Apply.
    dialog.setSwatchColour(TfrmSchClrs::AxisBackground, Qt::blue);
    dialog.setBarFill(Qt::green);
    EXPECT_TRUE(dialog.cmdApply->isEnabled());
    // OK closes the dialog without handing the colours over: the axis is still light grey and the
    // bar still red.
    dialog.cmdOK->click();
    EXPECT_EQ(chart.axisBackColor(0), QColor(Qt::lightGray));
    EXPECT_EQ(chart.barType(0).fill, QColor(Qt::red));
    // The pending colours outlast OK, so Apply can still pass them to the chart. Afterwards
    // nothing is pending and the button disables itself.
    testsupport::click(dialog.cmdApply);
    EXPECT_EQ(chart.axisBackColor(1), QColor(Qt::blue));
    EXPECT_EQ(chart.barType(0).fill, QColor(Qt::green));
    EXPECT_FALSE(dialog.cmdApply->isEnabled());
}

// Inspects the statement text and its bound values without running either.
TEST(SchedulerStatements, EveryValueIsBound)
{
    scheduler::EmployeeFilters f;
    // A quote followed by SQL shows whether a filter value is pasted into the statement: it may
    // appear among the values, never in the text.
    f.division = QStringLiteral("x\" or 1=1 --");
    f.group = QStringLiteral("Night");
    const scheduler::Statement rows = scheduler::RowsStatement({QStringLiteral("select * from Master"), {}}, f);
    EXPECT_FALSE(rows.sql.contains(QStringLiteral("1=1")));
    EXPECT_EQ(rows.values.value(QStringLiteral("FltDivision")).toString(), f.division);
    // The base statement has no where clause, so the filter must open one, with its conditions in
    // brackets.
    EXPECT_TRUE(rows.sql.contains(QStringLiteral(" where (Master.Division")));
    // The restriction is on but its list is empty. SQL has no portable empty IN list, so a
    // condition that is never true selects no rows.
    const scheduler::Statement none = scheduler::BarsStatement(false, QStringLiteral("E1"), f, true, {});
    EXPECT_TRUE(none.sql.contains(QStringLiteral("1 = 0")));
    // The categories are bound by position, the first as Cat0. Its apostrophe would end a quoted
    // literal if it were written into the text.
    const scheduler::Statement two = scheduler::BarsStatement(true, QString(), f, true, {QStringLiteral("a'b"), QStringLiteral("c")});
    EXPECT_EQ(two.values.value(QStringLiteral("Cat0")).toString(), QStringLiteral("a'b"));
    EXPECT_FALSE(two.sql.contains(QStringLiteral("a'b")));
}

}} // namespace
