/*
 * Checks the leave arithmetic first as plain functions on literal dates and numbers, then through
 * the functions that read their figures from the database. The database tests share the uLeaveDb
 * fixture, which fixes the clock in the 2026 leave year, names the tables and offers helpers that
 * insert exceptions, schemes and absences. A test inserts its rows, sets the ini values or
 * registers the employee master if the function reads them, and then compares results worked out
 * by hand. The registered master and the ini are global state, so a test has to set what it relies
 * on before the call. The fixture's tests run once for each database kind, the plain ones once.
 */
#include "Clock.h"
#include "uLeave.h"

#include "ScriptedDialogService.h"
#include "TestSite.h"
#include "uConnections.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "logfile.h"

#include <QDate>

namespace { namespace KESTRUM_UNITY_ID {

// The year, month and day must form a real date: QDate turns anything else into an invalid date,
// which these functions treat as an empty one.
QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

// ------------------------------------------------------------------------------------------
// Plain calculations

TEST(CountWorkingDays, Cases)
{
    struct Case
    {
        const char *what;
        bool weekends;
        QDate start, end;
        int expected;
    };
    // Both ends of a period count, so one Wednesday gives 1. February 2024 starts and ends on a
    // Thursday: four full weeks give 20 weekdays and the 29th makes 21. An empty start gives 0,
    // but an empty end means today. A start of tomorrow is then a reversed period and gives 0. The
    // two cases built on today count weekends, because the tests may run on a Saturday or Sunday.
    const QList<Case> cases{
        {"Saturday to Sunday without weekends", false, d(2026, 1, 3), d(2026, 1, 4), 0},
        {"Saturday to Sunday with weekends", true, d(2026, 1, 3), d(2026, 1, 4), 2},
        {"Monday to Friday", false, d(2026, 1, 5), d(2026, 1, 9), 5},
        {"a single Wednesday", false, d(2026, 1, 7), d(2026, 1, 7), 1},
        {"a single Saturday", false, d(2026, 1, 10), d(2026, 1, 10), 0},
        {"a single Saturday with weekends", true, d(2026, 1, 10), d(2026, 1, 10), 1},
        {"end before start", true, d(2026, 1, 9), d(2026, 1, 5), 0},
        {"empty start", true, QDate(), d(2026, 1, 5), 0},
        {"across the year end", false, d(2025, 12, 29), d(2026, 1, 4), 5},
        {"February of a leap year", false, d(2024, 2, 1), d(2024, 2, 29), 21},
        {"February of a leap year with weekends", true, d(2024, 2, 1), d(2024, 2, 29), 29},
        {"a whole non-leap year", true, d(2026, 1, 1), d(2026, 12, 31), 365},
        {"empty end is today, start tomorrow", true, wallclock::today().addDays(1), QDate(), 0},
        {"empty end is today, start today", true, wallclock::today(), QDate(), 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CountWorkingDays(c.weekends, c.start, c.end), c.expected) << c.what;
}

TEST(CountExceptionDays, LocationAndWeekendRules)
{
    // A null location and a blank one both stand for every location, so the comparison has to trim
    // before it decides that an exception is general.
    const QList<HolidayException> exceptions{
        {d(2026, 1, 7), QString()},              // Wednesday, every location
        {d(2026, 1, 8), QStringLiteral("Cork")}, // Thursday, Cork only
        {d(2026, 1, 10), QStringLiteral(" ")},   // Saturday, every location
    };
    struct Case
    {
        const char *what;
        bool useLocation;
        QString location;
        bool weekends;
        int expected;
    };
    // With weekends left out and locations ignored, the Wednesday and the Thursday count, giving
    // 2; the Saturday makes it 3. Dublin loses the Cork Thursday and keeps 1. " cork " still
    // matches Cork, so case and surrounding blanks don't matter. An employee without a location
    // gets just the general exceptions, here Wednesday and Saturday, and not those of a named
    // place.
    const QList<Case> cases{
        {"locations ignored", false, QStringLiteral("Dublin"), false, 2},
        {"locations ignored, weekends counted", false, QStringLiteral("Dublin"), true, 3},
        {"another location", true, QStringLiteral("Dublin"), false, 1},
        {"the same location in another case", true, QStringLiteral(" cork "), false, 2},
        {"no location on the employee", true, QString(), true, 2},
    };
    for (const Case &c : cases) {
        HolidayExceptionRule rule;
        rule.useLocation = c.useLocation;
        EXPECT_EQ(CountExceptionDays(exceptions, rule, c.location, c.weekends), c.expected) << c.what;
    }
}

TEST(HoursInPeriod, SumsTheHoursOfEachWeekday)
{
    // The index runs from 1 for Sunday to 7 for Saturday, unlike QDate::dayOfWeek(), where Monday
    // is 1 and Sunday 7. The braces zero the days that aren't set, so Tuesday, Thursday and Friday
    // add nothing: 1 + 8 + 7.5 + 2 = 18.5.
    WeekHours hours{};
    hours[1] = 1;   // Sunday
    hours[2] = 8;   // Monday
    hours[4] = 7.5; // Wednesday
    hours[7] = 2;   // Saturday
    EXPECT_DOUBLE_EQ(HoursInPeriod(hours, d(2026, 1, 4), d(2026, 1, 10)), 18.5); // Sunday to Saturday
    EXPECT_DOUBLE_EQ(HoursInPeriod(hours, d(2026, 1, 5), d(2026, 1, 5)), 8);
    // A reversed period and an empty start both give 0 hours, the same rule as for counted days.
    EXPECT_DOUBLE_EQ(HoursInPeriod(hours, d(2026, 1, 6), d(2026, 1, 5)), 0);
    EXPECT_DOUBLE_EQ(HoursInPeriod(hours, QDate(), d(2026, 1, 5)), 0);
}

TEST(LeaveRemainingOf, AllowancePlusExtraMinusTakenPlusCarriedForward)
{
    EXPECT_DOUBLE_EQ(LeaveRemainingOf(20, 2, 5, 3), 20);
    // The balance isn't cut off at zero: leave taken beyond the allowance shows as a negative
    // figure.
    EXPECT_DOUBLE_EQ(LeaveRemainingOf(0, 0, 2.5, 0), -2.5);
}

// ------------------------------------------------------------------------------------------
// Against a database

class uLeaveDb : public testsupport::DriverSiteTest
{
protected:
    // The site's leave year is 2026, that of the figures below.
    const wallclock::ScopedClock clock{QDate(2026, 12, 1)};

    // Gives the databases by alias, each with the tables these tests touch. A new test that uses
    // another table needs it listed here.
    testsupport::SiteOptions siteOptions() const override
    {
        return {.registered = {{QStringLiteral("Vezoza-VU"),
                                {QStringLiteral("Params"), QStringLiteral("tCmpHSch"), QStringLiteral("tCmpHExp")}},
                               {QStringLiteral("Employee"),
                                {QStringLiteral("Master"), QStringLiteral("PayHist"), QStringLiteral("Absence"), QStringLiteral("ExtraDays")}}}};
    }
    void TearDown() override
    {
        // Tests register the address of a Query that is local to the test body, while the
        // registration itself is global. Clearing it here, which also happens after a failed
        // ASSERT, keeps the next test from working with an earlier test's dataset.
        SetCurrentEmployeeMaster(nullptr);
        DriverSiteTest::TearDown();
    }

    // Leaving out the location binds a null one, which makes the exception apply everywhere.
    void addException(int id, const QDate &day, const QString &location = {})
    {
        vezoza().execute(QStringLiteral("INSERT INTO tCmpHExp (IEXCEPTIONID, DDATEFROM, ALOCATION) VALUES (:id, :day, :location)"),
                         {{QStringLiteral("id"), id}, {QStringLiteral("day"), day}, {QStringLiteral("location"), location}});
    }
    // The yes/no columns take text rather than bool, so that a test can store "true", "True" or
    // "TRUE" and show that the spelling's case makes no difference.
    void addScheme(int id, const QString &name, const QString &type, const QString &isDefault, const QString &variable,
                   const QString &weekends, const QString &exceptions)
    {
        vezoza().execute(QStringLiteral("INSERT INTO tCmpHSch (ISCHEMEID, ASCHEME, ATYPE, LDEFAULTSCHEME, LVARIABLESCHEME,"
                                        " LINCLUDEWEEKENDS, LINCLUDEEXCEPTIONS) VALUES (:id, :name, :type, :def, :var, :we, :ex)"),
                         {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("type"), type},
                          {QStringLiteral("def"), isDefault}, {QStringLiteral("var"), variable},
                          {QStringLiteral("we"), weekends}, {QStringLiteral("ex"), exceptions}});
    }
    // The row belongs to E1 unless another staff number is given. The days are stored as passed
    // and aren't derived from the two dates, so a test can use half days or figures that stand out
    // in a sum.
    void addAbsence(int key, const QDate &start, const QDate &end, double days, const QString &active,
                    const QString &annual, const QString &service, const QString &staffNo = QStringLiteral("E1"))
    {
        employee().execute(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, StartDate, EndDate, DaysLost, LActive,"
                                          " IsAnnualLeave, LService) VALUES (:s, :k, :st, :en, :d, :a, :an, :se)"),
                           {{QStringLiteral("s"), staffNo}, {QStringLiteral("k"), key}, {QStringLiteral("st"), start},
                            {QStringLiteral("en"), end}, {QStringLiteral("d"), days}, {QStringLiteral("a"), active},
                            {QStringLiteral("an"), annual}, {QStringLiteral("se"), service}});
    }
};

TEST_P(uLeaveDb, LeaveYearComesFromParams)
{
    vezoza().execute(QStringLiteral("UPDATE Params SET CurrentLeaveYear = 2024, LeaveYearStartMonth = 4, LeaveYearStartDay = 6,"
                                    " LeaveYearEndDate = :end, Units = 'Days'"),
                     {{QStringLiteral("end"), d(2025, 4, 5)}});
    // The start is put together from three columns, year 2024, month 4 and day 6, while the end is
    // read as a whole date from its own column.
    EXPECT_EQ(LeaveYearStartDate(), d(2024, 4, 6));
    EXPECT_EQ(LeaveYearEndDate(), d(2025, 4, 5));
    EXPECT_EQ(GetParamsUnits(), QStringLiteral("Days"));

    vezoza().execute(QStringLiteral("UPDATE Params SET LeaveYearStartMonth = 2, LeaveYearStartDay = 30"));
    // 30 February can't be built into a date. This is reported as an error rather than returned as
    // an empty date, which is the answer when Params has no row.
    EXPECT_THROW(LeaveYearStartDate(), DbError);
    // The month is still 2 from the update before, so only the year and the day decide whether the
    // date exists.
    vezoza().execute(QStringLiteral("UPDATE Params SET CurrentLeaveYear = 2024, LeaveYearStartDay = 29"));
    EXPECT_EQ(LeaveYearStartDate(), d(2024, 2, 29)); // a leap year

    // Without a Params row the functions don't throw; they give empty dates and an empty text.
    vezoza().execute(QStringLiteral("DELETE FROM Params"));
    EXPECT_EQ(LeaveYearStartDate(), QDate());
    EXPECT_EQ(LeaveYearEndDate(), QDate());
    EXPECT_EQ(GetParamsUnits(), QString());
}

TEST_P(uLeaveDb, SchemeLookups)
{
    // With no schemes at all the default is 0, so 0 must not be used as the id of a real scheme.
    EXPECT_EQ(DefaultSchemeId(), 0);
    addScheme(3, QStringLiteral("Office"), QStringLiteral("Days"), QStringLiteral("FALSE"), QStringLiteral("true"),
              QStringLiteral("True"), QStringLiteral("FALSE"));
    // Shift is the opposite of Office in every flag, so a lookup that read the wrong row or mixed
    // up two columns would give a wrong answer below.
    addScheme(7, QStringLiteral("Shift"), QStringLiteral("Hours"), QStringLiteral("true"), QStringLiteral("False"),
              QStringLiteral("FALSE"), QStringLiteral("TRUE"));
    EXPECT_EQ(DefaultSchemeId(), 7);
    EXPECT_EQ(SchemeType(7), QStringLiteral("Hours"));
    EXPECT_EQ(SchemeType(99), QString());
    EXPECT_TRUE(IsVariableScheme(3));
    EXPECT_FALSE(IsVariableScheme(7));
    EXPECT_FALSE(IsVariableScheme(99));

    // E1 and E2 point to the two schemes, and E3 to an id that no scheme has. The weekend lookup
    // goes from staff number to Master row to scheme, and a break at either step must give false.
    for (const auto &[staffNo, scheme] : {std::pair{"E1", 3}, std::pair{"E2", 7}, std::pair{"E3", 99}})
        employee().execute(QStringLiteral("INSERT INTO Master (StaffNo, ISchemeId) VALUES (:s, :id)"),
                           {{QStringLiteral("s"), QString::fromLatin1(staffNo)}, {QStringLiteral("id"), scheme}});
    const QString emp = QStringLiteral("Employee");
    EXPECT_TRUE(SchemeIncludesWeekends(QStringLiteral("E1"), emp));
    EXPECT_FALSE(SchemeIncludesExceptions(QStringLiteral("E1"), emp));
    EXPECT_FALSE(SchemeIncludesWeekends(QStringLiteral("E2"), emp));
    EXPECT_TRUE(SchemeIncludesExceptions(QStringLiteral("E2"), emp));
    EXPECT_FALSE(SchemeIncludesWeekends(QStringLiteral("E3"), emp)); // no such scheme
    EXPECT_FALSE(SchemeIncludesWeekends(QStringLiteral("nobody"), emp));
}

TEST_P(uLeaveDb, DefaultSchemeReportsDatabaseErrorsAndGivesZero)
{
    vezoza().execute(QStringLiteral("DROP TABLE tCmpHSch"));
    // Zero is also the answer when no default scheme exists, so the message box is what tells a
    // database error from an empty table.
    EXPECT_EQ(DefaultSchemeId(), 0);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().caption, QStringLiteral("Kestrum"));
}

TEST_P(uLeaveDb, WorkingDaysTakeOutHolidayExceptions)
{
    addException(1, d(2026, 1, 3));                            // Saturday
    addException(2, d(2026, 1, 7));                            // Wednesday
    addException(3, d(2026, 1, 8), QStringLiteral("Cork"));    // Thursday, Cork only
    struct Case
    {
        const char *what;
        bool weekends, skip;
        QDate start, end;
        bool useLocation;
        QString location;
        double expected;
    };
    // The period 5 to 9 January has 5 working days. Dublin loses the general Wednesday and gets 4;
    // Cork, or any employee with locations off, also loses the Thursday and gets 3. The Saturday
    // exception is taken out only if weekends count (2 - 1 = 1); otherwise the first case would
    // fall to -1. An exception on the last day is inside the period: 3 - 1 = 2.
    const QList<Case> cases{
        {"weekend with a Saturday exception", false, false, d(2026, 1, 3), d(2026, 1, 4), false, {}, 0},
        {"weekend counted, Saturday exception taken out", true, false, d(2026, 1, 3), d(2026, 1, 4), false, {}, 1},
        {"week with a Wednesday exception, locations on", false, false, d(2026, 1, 5), d(2026, 1, 9), true, QStringLiteral("Dublin"), 4},
        {"week, exceptions skipped", false, true, d(2026, 1, 5), d(2026, 1, 9), true, QStringLiteral("Dublin"), 5},
        {"week at the exception's location", false, false, d(2026, 1, 5), d(2026, 1, 9), true, QStringLiteral("CORK"), 3},
        {"week, locations off", false, false, d(2026, 1, 5), d(2026, 1, 9), false, QStringLiteral("Dublin"), 3},
        {"an exception on the end day", false, false, d(2026, 1, 5), d(2026, 1, 7), false, {}, 2},
        {"end before start", false, false, d(2026, 1, 9), d(2026, 1, 5), false, {}, 0},
        {"empty start", false, false, QDate(), d(2026, 1, 5), false, {}, 0},
    };
    for (const Case &c : cases) {
        // Written for every case, also when false, because the setting would otherwise carry over
        // from the case before.
        globalIni().writeBool(QStringLiteral("Cmphexp"), QStringLiteral("Uselocation"), c.useLocation);
        EXPECT_DOUBLE_EQ(WorkingDaysBetween(c.weekends, c.skip, c.start, c.end, c.location), c.expected) << c.what;
    }
}

TEST_P(uLeaveDb, CurrentEmployeeLocationComesFromTheNamedMasterField)
{
    addException(1, d(2026, 1, 7), QStringLiteral("Cork"));
    // The two columns hold different places, so the count shows which one was read as the
    // employee's location.
    employee().execute(QStringLiteral("INSERT INTO Master (StaffNo, Department, ALocation) VALUES ('E1', 'Cork', 'Dublin')"));
    Query master(&employee());
    master.setSql(QStringLiteral("SELECT * FROM Master"));
    master.open();
    SetCurrentEmployeeMaster(&master);
    globalIni().writeBool(QStringLiteral("Cmphexp"), QStringLiteral("Uselocation"), true);
    // No master field has been named yet, so ALocation is used, and Dublin doesn't match the Cork
    // exception.
    EXPECT_DOUBLE_EQ(CountHolidayExceptions(false, d(2026, 1, 5), d(2026, 1, 9)), 0); // ALocation Dublin
    globalIni().writeString(QStringLiteral("Cmphexp"), QStringLiteral("masterfield"), QStringLiteral("Department"));
    // The changed setting takes effect without registering the master again, so the field name is
    // looked up at each call.
    EXPECT_DOUBLE_EQ(CountHolidayExceptions(false, d(2026, 1, 5), d(2026, 1, 9)), 1);
    // No location is passed, so the registered employee's is used: 5 working days less the Cork
    // Wednesday.
    EXPECT_DOUBLE_EQ(WorkingDaysBetween(false, false, d(2026, 1, 5), d(2026, 1, 9)), 4);
}

TEST_P(uLeaveDb, ContractualHoursTakeTheLocationOfTheEmployeeAsked)
{
    // The list shows E1 (Dublin); the hours asked are E2's (Cork), whose exception counts.
    employee().execute(QStringLiteral("INSERT INTO Master (StaffNo, ALocation) VALUES ('E1', 'Dublin')"));
    employee().execute(QStringLiteral("INSERT INTO Master (StaffNo, ALocation) VALUES ('E2', 'Cork')"));
    employee().execute(QStringLiteral("INSERT INTO PayHist (StaffNo, IKey, FromDate, NSun, NMon, NTue, NWed, NThurs, NFri, NSat)"
                                      " VALUES (:s, :k, :f, 0, 8, 8, 8, 8, 8, 0)"),
                       {{QStringLiteral("s"), QStringLiteral("E2")}, {QStringLiteral("k"), 1}, {QStringLiteral("f"), d(2025, 1, 1)}});
    Query master(&employee());
    master.setSql(QStringLiteral("SELECT * FROM Master ORDER BY StaffNo"));
    master.open();
    // The master stands on E1, the first row by staff number. A calculation that took its location
    // from here would miss the Cork exception and give 40 instead of 32.
    SetCurrentEmployeeMaster(&master);
    addException(1, d(2026, 1, 7), QStringLiteral("Cork"));
    globalIni().writeBool(QStringLiteral("Cmphexp"), QStringLiteral("Uselocation"), true);
    EXPECT_DOUBLE_EQ(ContractualHoursBetween(QStringLiteral("E2"), QStringLiteral("Employee"), false, d(2026, 1, 5), d(2026, 1, 9)), 32);
    // The open master still holds the row it read before this update. The result of 40 shows that
    // the location is read from the database for each call.
    employee().execute(QStringLiteral("UPDATE Master SET ALocation = 'Galway' WHERE StaffNo = 'E2'"));
    EXPECT_DOUBLE_EQ(ContractualHoursBetween(QStringLiteral("E2"), QStringLiteral("Employee"), false, d(2026, 1, 5), d(2026, 1, 9)), 40);
    SetCurrentEmployeeMaster(nullptr);
}

TEST_P(uLeaveDb, ContractualHoursUseThePayRecordInForceAtTheEnd)
{
    // The placeholder takes the whole value list: staff number, key, start date, contractual
    // hours, then the hours from Sunday to Saturday. Dates stay bound parameters, so their format
    // doesn't depend on the driver.
    const QString pay = QStringLiteral("INSERT INTO PayHist (StaffNo, IKey, FromDate, ContractualHours, NSun, NMon, NTue, NWed,"
                                       " NThurs, NFri, NSat) VALUES (%1)");
    const QVariantMap dates{{QStringLiteral("old"), d(2025, 1, 1)}, {QStringLiteral("new"), d(2026, 1, 9)}};
    employee().execute(pay.arg(QStringLiteral("'E1', 1, :old, 20, 0, 4, 4, 4, 4, 4, 0")), {{QStringLiteral("old"), dates["old"]}});
    employee().execute(pay.arg(QStringLiteral("'E1', 2, :new, 39, 0, 8, 8, 8, 8, 7, 0")), {{QStringLiteral("new"), dates["new"]}});
    // One hour on every day, for another employee: a query that forgot the staff number would
    // change the sums below.
    employee().execute(pay.arg(QStringLiteral("'E2', 3, :old, 10, 1, 1, 1, 1, 1, 1, 1")), {{QStringLiteral("old"), dates["old"]}});
    addException(1, d(2026, 1, 7)); // Wednesday
    const QString emp = QStringLiteral("Employee");
    // The new record starts on the end day itself.
    EXPECT_DOUBLE_EQ(ContractualHoursBetween(QStringLiteral("E1"), emp, true, d(2026, 1, 5), d(2026, 1, 9)), 39);
    // The exception takes out the hours of its own weekday, 39 - 8 = 31, not an average day of 39
    // / 5.
    EXPECT_DOUBLE_EQ(ContractualHoursBetween(QStringLiteral("E1"), emp, false, d(2026, 1, 5), d(2026, 1, 9)), 31);
    // One day earlier the old record is in force at the end, so the four days count 4 hours each.
    // The record is chosen once, by the end date, and isn't split within a period.
    EXPECT_DOUBLE_EQ(ContractualHoursBetween(QStringLiteral("E1"), emp, true, d(2026, 1, 5), d(2026, 1, 8)), 16);
    // The period ends before the first pay record starts, which gives 0 rather than the hours of
    // the nearest record.
    EXPECT_DOUBLE_EQ(ContractualHoursBetween(QStringLiteral("E1"), emp, true, d(2024, 1, 5), d(2024, 1, 8)), 0);
    EXPECT_DOUBLE_EQ(ContractualHoursBetween(QStringLiteral("E1"), emp, true, QDate(), d(2026, 1, 8)), 0);

    // This reads the ContractualHours column, not the sum of the weekdays. A record applies from
    // its start date onwards, so the change from 20 to 39 falls exactly on the 9th.
    EXPECT_FLOAT_EQ(ContractualHoursAt(QStringLiteral("E1"), d(2026, 1, 8)), 20.0f);
    EXPECT_FLOAT_EQ(ContractualHoursAt(QStringLiteral("E1"), d(2026, 1, 9)), 39.0f);
    EXPECT_FLOAT_EQ(ContractualHoursAt(QStringLiteral("E1"), d(2024, 12, 31)), 0.0f);
    EXPECT_FLOAT_EQ(ContractualHoursAt(QStringLiteral("nobody"), d(2026, 1, 9)), 0.0f);
}

TEST_P(uLeaveDb, DaysLostCountAbsencesInsideThePeriod)
{
    addAbsence(1, d(2026, 3, 2), d(2026, 3, 3), 2, QStringLiteral("True"), QStringLiteral("False"), QStringLiteral("True"));
    addAbsence(2, d(2026, 3, 30), d(2026, 3, 31), 2, QStringLiteral("TRUE"), QStringLiteral("FALSE"), QStringLiteral("FALSE"));
    addAbsence(3, d(2026, 3, 31), d(2026, 4, 1), 1.5, QStringLiteral("True"), QStringLiteral("False"), QStringLiteral("True"));
    addAbsence(4, d(2026, 3, 10), d(2026, 3, 12), 3, QStringLiteral("true"), QStringLiteral("true"), QStringLiteral("False"));
    addAbsence(5, d(2026, 3, 16), d(2026, 3, 16), 0.5, QStringLiteral("False"), QStringLiteral("False"), QStringLiteral("True"));
    addAbsence(6, d(2026, 3, 17), d(2026, 3, 17), 9, QStringLiteral("True"), QStringLiteral("False"), QStringLiteral("True"),
               QStringLiteral("E2"));
    const QString emp = QStringLiteral("Employee");
    const QString e1 = QStringLiteral("E1");
    const QDate from = d(2026, 3, 1), to = d(2026, 3, 31);
    // Absence 3 ends the day after the period and is not counted; 5 is not active.
    EXPECT_DOUBLE_EQ(NonAnnualDaysLost(e1, emp, false, from, to), 4);
    // The flag adds annual leave to the rest: 4 + 3 = 7.
    EXPECT_DOUBLE_EQ(NonAnnualDaysLost(e1, emp, true, from, to), 7);
    EXPECT_DOUBLE_EQ(AnnualLeaveDaysLost(e1, emp, from, to), 3);
    // Only absence 1 is active, inside the period and marked in LService.
    EXPECT_DOUBLE_EQ(ServiceDaysLost(e1, emp, from, to), 2);
    // Absence 3 started in March, so it isn't counted in April either: an absence must lie wholly
    // within the period.
    EXPECT_DOUBLE_EQ(NonAnnualDaysLost(e1, emp, true, d(2026, 4, 1), d(2026, 4, 30)), 0);
    EXPECT_DOUBLE_EQ(NonAnnualDaysLost(QStringLiteral("nobody"), emp, true, from, to), 0);
}

TEST_P(uLeaveDb, RecalcLeaveRemainingStoresTheBalance)
{
    // The 9 in NExtraDays is out of date on purpose: the recalculation has to replace it with the
    // sum from ExtraDays, not add to it.
    employee().execute(QStringLiteral("INSERT INTO Master (StaffNo, LeaveAllowance, LeaveTaken, LeaveCF, NExtraDays, LeaveRemaining)"
                                      " VALUES ('E1', 20, 5, 3, 9, 0)"));
    employee().execute(QStringLiteral("INSERT INTO Master (StaffNo, LeaveAllowance, LeaveTaken, LeaveCF, NExtraDays, LeaveRemaining)"
                                      " VALUES ('E2', 10, 0, 0, 0, 0)"));
    const QString extra = QStringLiteral("INSERT INTO ExtraDays (staffno, ikey, nextra, DExtra) VALUES (:s, :k, :n, :d)");
    employee().execute(extra, {{QStringLiteral("s"), QStringLiteral("E1")}, {QStringLiteral("k"), 1}, {QStringLiteral("n"), 1.5},
                               {QStringLiteral("d"), d(2026, 1, 1)}});
    // The time of day matters: comparing with the last day at midnight would lose this row and
    // give 1.5 instead of 2.
    employee().execute(extra, {{QStringLiteral("s"), QStringLiteral("E1")}, {QStringLiteral("k"), 2}, {QStringLiteral("n"), 0.5},
                               {QStringLiteral("d"), QDateTime(d(2026, 12, 31), QTime(15, 0))}});
    // One day before the leave year, so its 4 days must stay out of the sum.
    employee().execute(extra, {{QStringLiteral("s"), QStringLiteral("E1")}, {QStringLiteral("k"), 3}, {QStringLiteral("n"), 4},
                               {QStringLiteral("d"), d(2025, 12, 31)}});
    employee().execute(extra, {{QStringLiteral("s"), QStringLiteral("E2")}, {QStringLiteral("k"), 4}, {QStringLiteral("n"), 4},
                               {QStringLiteral("d"), d(2026, 6, 1)}});

    Query master(&employee());
    master.setSql(QStringLiteral("SELECT * FROM Master ORDER BY StaffNo"));
    // Changes stay in the dataset until they are applied. The check for pending updates at the end
    // shows that the recalculation applies them itself.
    master.setCachedUpdates(true);
    master.setUpdateTable(QStringLiteral("Master"), {QStringLiteral("StaffNo")});
    master.open();
    TLogFile log;
    log.setLogFileName(testenv::newDir(QStringLiteral("audit")) + QStringLiteral("/20260101.kol"));
    AttachChangeLog(master, log); // as the employee data module's master is
    RecalcLeaveRemaining(master, employee(), log);
    EXPECT_EQ(ReadAuditFile(log.LogFileName()).size(), 1); // the current row's new balance

    // Read with a separate SELECT, so the figures come from the table and not from the master's
    // own copy of the rows.
    const ResultSet rows = employee().select(QStringLiteral("SELECT NExtraDays, LeaveRemaining FROM Master ORDER BY StaffNo"));
    ASSERT_EQ(rows.rows.size(), 2);
    EXPECT_DOUBLE_EQ(rows.rows[0][0].toDouble(), 2);
    EXPECT_DOUBLE_EQ(rows.rows[0][1].toDouble(), 20); // 20 + 2 - 5 + 3
    // Recalculating E2 as well would have stored 10 + 4 = 14.
    EXPECT_DOUBLE_EQ(rows.rows[1][1].toDouble(), 0);  // only the current row
    EXPECT_FALSE(master.updatesPending());
}

TEST_P(uLeaveDb, RecalcLeaveRemainingNeedsTheRegisteredMaster)
{
    // The form without arguments works on the registered master. This test registers none, so the
    // call must fail with an error instead of quietly doing nothing.
    EXPECT_THROW(RecalcLeaveRemaining(), DbError);
}

INSTANTIATE_TEST_SUITE_P(Drivers, uLeaveDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
