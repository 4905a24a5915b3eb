/*
 * Tests the engine's shared state through real database rows: the overtime scheme lookup, the
 * record of failures, week totals, the time encodings of day rows, and the defaults and week dates
 * taken from the settings. Apart from one plain test of start values, each test runs once per
 * database kind on a fixture that supplies the databases, data modules and settings. Recorded
 * failures outlive a single call until they are taken, so the fixture empties them around each
 * test. Several tests open the employee data module's queries first, because the functions under
 * test read the current row there.
 */
#include "Clock.h"
#include "UnityId.h"
#include "uEngineState.h"

#include "AttendanceSite.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "logfile.h"
#include "uTaCodec.h"
#include "uTaCommands.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;

class EngineState : public attendancetest::AttendanceSiteTest
{
protected:
    void SetUp() override
    {
        AttendanceSiteTest::SetUp();
        // Taken after the base set-up, so failures left by an earlier test or recorded during
        // set-up are not counted in this one.
        TakeEngineFailures();
    }
    void TearDown() override
    {
        TakeEngineFailures();
        AttendanceSiteTest::TearDown();
    }

    // Selects afresh on each call, so a result set taken earlier does not show action items added
    // later.
    ResultSet actionItems()
    {
        return global->dbsCentralGlobal.select(QStringLiteral("select LACTREQ, MMESSAGE, iSolution, aProduct from ACTITEMS"));
    }
};

// Uses no fixture and no database. It reads values as they stand at start, so code that changed
// them earlier in the same process would make it fail.
TEST(EngineStateAtStart, NoSchemeAndTheScreenDoesNotTakeOver)
{
    EXPECT_EQ(CurrentOvertimeScheme, QString());
    EXPECT_FALSE(OvertimeDoneByScreen);
    // The step number is what an action item stores in iSolution, so renumbering a step would
    // change the meaning of rows already stored.
    EXPECT_EQ(EngineStep::EventDating, 2002);
    EXPECT_EQ(EngineStep::PayCodeOverrideRule, 2020);
    EXPECT_EQ(EngineStep::GetOvertimeTemplate, 2061);
    // The date is written day first, and seconds are dropped rather than rounded: 09:05:30 gives
    // 09:05.
    EXPECT_EQ(EngineErrorText(QStringLiteral("Division by zero"), QDateTime(QDate(2026, 12, 7), QTime(9, 5, 30))),
              QStringLiteral("Division by zero at 07/12/2026 09:05"));
}

TEST_P(EngineState, OvertimeSchemeOfTheEmployeesSettings)
{
    EXPECT_EQ(wfGetOTTemplate(employeeDb(), QStringLiteral("E001")), QStringLiteral("Day Hours"));
    EXPECT_EQ(wfGetOTTemplate(employeeDb(), QStringLiteral("Z999")), QString()); // no TWeekTpl row
    // The apostrophe must not break the SQL. A broken statement would also return an empty scheme,
    // so only the checks for action items and failures at the end tell it from an unknown
    // employee.
    EXPECT_EQ(wfGetOTTemplate(employeeDb(), QStringLiteral("O'Brien")), QString());
    // Through the week row of the employee data module.
    employeeDb().execute(QStringLiteral("insert into tempWork (DDate, IKey, StaffNo) values (:d, 1, 'E001')"),
                         {{QStringLiteral("d"), at(monday, 0)}});
    // The overload without arguments takes its employee from the current row of this query, so the
    // row must be inserted and the query opened before the call.
    emp->qryEmpWork.paramByName(QStringLiteral("EmpNo")).setAsString(QStringLiteral("E001"));
    emp->qryEmpWork.open();
    EXPECT_EQ(wfGetOTTemplate(), QStringLiteral("Day Hours"));
    EXPECT_TRUE(actionItems().isEmpty());
    EXPECT_TRUE(TakeEngineFailures().isEmpty());
}

TEST_P(EngineState, AFailingLookupLeavesOneActionItemAndTheRunsFailure)
{
    const std::unique_ptr<Database> bare = dbtest::newDatabase(GetParam()); // no TWeekTpl table
    // The caller gets the same empty scheme as for an employee without a row. The failure shows
    // only in the two records checked below, with no message box.
    EXPECT_EQ(wfGetOTTemplate(*bare, QStringLiteral("E001")), QString());
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    // The action item goes to the central global database, not to the one whose query failed.
    const ResultSet items = actionItems();
    ASSERT_EQ(items.rows.size(), 1);
    EXPECT_EQ(items.value(0, QStringLiteral("LACTREQ")).toString(), QStringLiteral("No"));
    EXPECT_EQ(items.value(0, QStringLiteral("iSolution")).toInt(), 2061);
    EXPECT_EQ(items.value(0, QStringLiteral("aProduct")).toString(), QStringLiteral("Kestrum"));
    const QString message = items.value(0, QStringLiteral("MMESSAGE")).toString();
    // Only the shape of the time stamp is fixed, since the error wording may differ between
    // drivers and the minute depends on the run.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(".+ at \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$")).match(message).hasMatch())
        << message.toStdString();
    const QList<EngineFailure> failures = TakeEngineFailures();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.first().step, 2061);
    EXPECT_EQ(failures.first().message, message);
    EXPECT_TRUE(failures.first().logged);
    // Taking the failures also empties the list, so a second take finds nothing.
    EXPECT_TRUE(TakeEngineFailures().isEmpty());

    // When the action item itself cannot be stored, the run still knows the failure.
    global->dbsCentralGlobal.execute(QStringLiteral("drop table ACTITEMS"));
    RecordEngineError(EngineStep::JoinEvents, QStringLiteral("lost"));
    const QList<EngineFailure> unlogged = TakeEngineFailures();
    ASSERT_EQ(unlogged.size(), 1);
    EXPECT_EQ(unlogged.first().step, 2010);
    EXPECT_FALSE(unlogged.first().logged);
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_P(EngineState, WeekTotalsFromTheDayRows)
{
    employeeDb().execute(QStringLiteral("insert into tempWork (DDate, IKey, StaffNo, NOT1, NOT2, NOT3, NMorningOT, NWeekHours, "
                                        "IActualHours) values (:d, 1, 'E001', 11, 12, 13, 14, 0, 0)"),
                         {{QStringLiteral("d"), at(monday, 0)}});
    // Three day rows share the Monday week date, and their bands differ from the 11 to 14 in the
    // week row, so the checks show which source a total came from.
    for (int day = 0; day < 3; ++day)
        employeeDb().execute(QStringLiteral("insert into ttplWeek (StaffNo, IKey, ADayOfWeek, DDayOfWeek, DWeekDate, IHours, "
                                            "IActualHours, NOT1, NOT2, NOT3, NMorningOT) "
                                            "values ('E001', :k, :n, :d, :w, 450, 500, 30, 20, 10, 5)"),
                             {{QStringLiteral("k"), 10 + day},
                              {QStringLiteral("n"), LongDayName(monday.addDays(day))},
                              {QStringLiteral("d"), at(monday.addDays(day), 0)},
                              {QStringLiteral("w"), at(monday, 0)}});
    emp->qryEmpWork.paramByName(QStringLiteral("EmpNo")).setAsString(QStringLiteral("E001"));
    emp->qryEmpWork.open(); // its scroll opens the week's day rows
    ASSERT_EQ(emp->qryEmpWeek.recordCount(), 3);
    Query &week = emp->qryEmpWork;
    // The totals are written into the current week row, so it is put in edit state first; the
    // cancel at the end discards them.
    week.edit();
    UpdateWeekTotals(true);
    const auto value = [&week](const char *name) { return week.fieldByName(QString::fromLatin1(name)).asFloat(); };
    EXPECT_EQ(value("IACTUALHOURS"), 1500);
    EXPECT_EQ(value("NWEEKHOURS"), 1350);
    EXPECT_EQ(value("NOT1"), 11); // the bands are kept
    EXPECT_EQ(value("NOT2"), 12);
    EXPECT_EQ(value("NOT3"), 13);
    EXPECT_EQ(value("NMORNINGOT"), 14);
    // With false the bands are replaced by the day sums, not added to: NOT1 becomes 3 * 30 = 90,
    // not 101. The actual hours stay 1500 on this second call, so totals do not pile up.
    UpdateWeekTotals(false);
    EXPECT_EQ(value("NOT1"), 90);
    EXPECT_EQ(value("NOT2"), 60);
    EXPECT_EQ(value("NOT3"), 30);
    EXPECT_EQ(value("NMORNINGOT"), 15);
    EXPECT_EQ(value("IACTUALHOURS"), 1500);
    week.cancel();
}

TEST_P(EngineState, DayRowsKeepTheTimeEncodings)
{
    // Through the employee data module's day dataset, saved through the change log.
    Query &day = emp->qryEmpDay;
    day.paramByName(QStringLiteral("EmpNo")).setAsString(QStringLiteral("E001"));
    day.paramByName(QStringLiteral("devent")).setValue(at(monday, 0));
    day.paramByName(QStringLiteral("adayofweek")).setAsString(QStringLiteral("MONDAY"));
    day.open();
    const struct
    {
        int key, start, end, minutes, adjustment;
        // Minutes since midnight: the first event runs from 1320 to 1440, the second starts at 0.
        // The differing case of the paid flags checks that both spellings count as paid.
        const char *paid;
    } events[] = {{1, 22 * 60, 24 * 60, 120, 5, "True"}, {2, 0, 6 * 60, 360, -3, "TRUE"}, {3, 12 * 60, 13 * 60, 60, 0, "False"}};
    for (const auto &e : events) {
        day.append();
        day.fieldByName(QStringLiteral("StaffNo")).setAsString(QStringLiteral("E001"));
        day.fieldByName(QStringLiteral("IKey")).setAsInteger(e.key);
        day.fieldByName(QStringLiteral("DEvent")).setAsDateTime(at(monday, 14, 30));
        day.fieldByName(QStringLiteral("DWeekDate")).setAsDateTime(at(monday, 0));
        day.fieldByName(QStringLiteral("ADayOfWeek")).setAsString(QStringLiteral("Monday"));
        day.fieldByName(QStringLiteral("TEventTimeStart")).setAsDateTime(TimeValueOfMinutes(e.start));
        day.fieldByName(QStringLiteral("TEventTimeEnd")).setAsDateTime(TimeValueOfMinutes(e.end));
        day.fieldByName(QStringLiteral("IEventMins")).setAsInteger(e.minutes);
        day.fieldByName(QStringLiteral("LPaid")).setAsString(QString::fromLatin1(e.paid));
        day.post();
        // Checked between the first post and the edit below, while IDayNo has not yet been given
        // its adjustment.
        if (e.key == 1) {
            EXPECT_EQ(day.fieldByName(QStringLiteral("IDayNo")).asInteger(), 0); // empty IDAYNO is 0
            EXPECT_EQ(day.fieldByName(QStringLiteral("DEvent")).asDateTime(), at(monday, 0)); // cut to its date
            EXPECT_EQ(day.fieldByName(QStringLiteral("AStart")).asString(), QStringLiteral("22:00"));
        }
        day.edit();
        day.fieldByName(QStringLiteral("IDayNo")).setAsInteger(e.adjustment);
        day.post();
    }
    common->zqLogFile->ApplyAndLog(employeeDb(), {&day});

    Query stored(&employeeDb());
    stored.setSql(QStringLiteral("select * from TempHrs where StaffNo = :s order by IKey"));
    stored.paramByName(QStringLiteral("s")).setAsString(QStringLiteral("E001"));
    stored.open();
    ASSERT_EQ(stored.recordCount(), 3);
    const auto field = [&stored](const char *name) -> const Field & { return stored.fieldByName(QString::fromLatin1(name)); };
    // The end must come back as a full day, 1.0. Read as 0.0 it would lie before its 22:00 start,
    // and the text 00:00 cannot show the difference.
    EXPECT_DOUBLE_EQ(DayFraction(field("TEventTimeEnd").asDateTime()), 1.0); // an end at midnight
    EXPECT_EQ(field("AStart").asString(), QStringLiteral("22:00"));
    EXPECT_EQ(field("AEnd").asString(), QStringLiteral("00:00"));
    stored.next();
    EXPECT_DOUBLE_EQ(DayFraction(field("TEventTimeStart").asDateTime()), 0.0); // a start at midnight
    EXPECT_EQ(field("AStart").asString(), QStringLiteral("00:00"));
    EXPECT_EQ(field("AEnd").asString(), QStringLiteral("06:00"));
    // IDayNo is added to the minutes of each paid event, giving 125 + 357 = 482. The unpaid third
    // event's 60 minutes are left out.
    EXPECT_EQ(DayPaidMinutes(stored), 120 + 5 + 360 - 3);
    EXPECT_EQ(stored.recNo(), 2); // the position is kept

    // A posted employee day row carries its times as text too.
    Query &week = emp->qryEmpWeek;
    week.paramByName(QStringLiteral("EmpNo")).setAsString(QStringLiteral("N001"));
    week.paramByName(QStringLiteral("Weekdate")).setValue(at(monday, 0));
    week.open();
    week.append();
    week.fieldByName(QStringLiteral("StaffNo")).setAsString(QStringLiteral("N001"));
    week.fieldByName(QStringLiteral("IKey")).setAsInteger(7);
    week.fieldByName(QStringLiteral("TStart")).setAsDateTime(TimeValueOfMinutes(22 * 60));
    // A night shift's end, 360 minutes, is smaller than its start, 1320, and both are kept as
    // given.
    week.fieldByName(QStringLiteral("TEnd")).setAsDateTime(TimeValueOfMinutes(6 * 60));
    week.post();
    common->zqLogFile->ApplyAndLog(employeeDb(), {&week});
    const ResultSet night = employeeDb().select(QStringLiteral("select AStart, AEnd from ttplWeek where StaffNo = 'N001'"));
    ASSERT_EQ(night.rows.size(), 1);
    EXPECT_EQ(night.value(0, QStringLiteral("AStart")).toString(), QStringLiteral("22:00"));
    EXPECT_EQ(night.value(0, QStringLiteral("AEnd")).toString(), QStringLiteral("06:00"));
}

TEST_P(EngineState, NewWeekRowTakesTheSchemeSwitchFromTheSettings)
{
    Query &week = emp->qryEmpWork;
    week.paramByName(QStringLiteral("EmpNo")).setAsString(QStringLiteral("E001"));
    week.open();
    week.append();
    EXPECT_TRUE(IsTrue(week.fieldByName(QStringLiteral("LUseScheme")).asString()));
    week.cancel();
    // The setting is read when a row is appended, so the change takes effect without reopening the
    // query.
    globalIni().writeBool(QStringLiteral("Dravolt"), QStringLiteral("UseOTSchemes"), false);
    week.append();
    EXPECT_FALSE(IsTrue(week.fieldByName(QStringLiteral("LUseScheme")).asString()));
    week.cancel();
}

TEST_P(EngineState, CurrentWeekDateIsTodayWithoutItsKey)
{
    const QDateTime today(wallclock::today(), QTime(0, 0));
    EXPECT_EQ(CurrentWeekDate(), today);
    EXPECT_EQ(ExportWeekDate(), today);
    // Read day first, this is 7 December 2026, the Monday used by the fixture.
    globalIni().writeString(QStringLiteral("Dravolt"), QStringLiteral("Current"), QStringLiteral("07/12/2026"));
    EXPECT_EQ(CurrentWeekDate(), at(monday, 0));
    EXPECT_EQ(ExportWeekDate(), at(monday, 0));
    // Text that is no date falls back to today, just as a missing key does.
    globalIni().writeString(QStringLiteral("Dravolt"), QStringLiteral("Current"), QStringLiteral("not a date"));
    EXPECT_EQ(CurrentWeekDate(), today);
}

// The TEST_P cases run only through this line, once for each database kind listed.
INSTANTIATE_TEST_SUITE_P(Drivers, EngineState, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
