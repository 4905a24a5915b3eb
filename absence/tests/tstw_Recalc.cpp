/*
 * Checks the recalculation of figures stored with absences, day rows, time sheets, accidents,
 * employment and the employee master. Most tests take a RecalcContext with fixed dates and fake
 * library functions from the fixture, run one section or RunRecalculation, and compare the tables
 * as plain text. Many run a section twice, since a second run over unchanged data must write
 * nothing. Other tests drive the TfrmRecalc wizard, use the calculation library itself, or kill a
 * run between batches and finish it with another.
 */
#include "AbsenceTestSite.h"
#include "Aliases.h"
#include "Common.h"
#include "ModalWindows.h"
#include "d_EmpDts.h"
#include "UnityId.h"
#include "SecurityRights.h"
#include "uRestrict.h"
#include "uUserAdmin.h"
#include "forms/fEmpDts.h"
#include "forms/fMainForm.h"
#include "forms/fRecalc.h"
#include "forms/uAbsenceWizards.h"
#include "koObjects.h"
#include "uHolSettings.h"
#include "uBulkWrite.h"
#include "uEmpDtsRules.h"
#include "uMessages.h"
#include "uRecalc.h"
#include "uWizEOY.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <cstdio>
#include <tuple>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace { namespace KESTRUM_UNITY_ID {

// Answers 25 days for whoever is asked about and counts the questions, so a test can tell an
// allowance that was calculated from one that was left alone.
class FixedAllowances : public YearEndAllowances
{
public:
    void open(Database &) override { ++opens; }
    double allowance(const QVariantMap &, int, const QDate &, const QDate &) override
    {
        ++calls;
        return 25;
    }
    void close() override {}
    int opens = 0;
    int calls = 0;
};

// Midnight of the date as a QDateTime, the type that rows() recognises and prints as a bare date.
QVariant day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

class Recalc : public absencetest::AbsenceSite
{
protected:
    void SetUp() override
    {
        AbsenceSite::SetUp();
        if (IsSkipped())
            return;
        // The language has to be set before the messages are loaded, because the wizard test
        // compares English section names and message texts.
        LanguageCode = QStringLiteral("EN");
        ReloadMessages();
        addScheme(1, QStringLiteral("Days"));
        addScheme(2, QStringLiteral("Hours"), QStringLiteral("Hours"));
        // Neither scheme counts weekends or company holidays at first; tests that need them
        // counted switch the setting on themselves.
        for (int scheme : {1, 2})
            testsupport::EditHolidayScheme(*dm, scheme, {{QStringLiteral("lIncludeWeekends"), QStringLiteral("False")},
                                                         {QStringLiteral("LIncludeExceptions"), QStringLiteral("False")}});
        addEmployee(employee(), QStringLiteral("A"), 1, {{QStringLiteral("DOB"), day(1980, 1, 1)}});
        // B differs from A on purpose: a scheme in hours, 37.5 a week and so 7.5 a day, an
        // allowance kept by hand, and membership of the only group.
        addEmployee(employee(), QStringLiteral("B"), 2, {{QStringLiteral("ContractualHours"), 37.5}, {QStringLiteral("LManHol"), QStringLiteral("TRUE")}});
        addGroup(QStringLiteral("Office"), {QStringLiteral("B")});
    }

    // Absences: 2.5 days Mon 5 - Wed 7 January 2026; an hours absence of B over a week with a
    // company holiday inside; a future booking of A.
    void addAbsences()
    {
        addAbsence(QStringLiteral("A"), 1, day(2026, 1, 5), day(2026, 1, 7), QStringLiteral("2.5"), {});
        addAbsence(QStringLiteral("B"), 2, day(2026, 1, 12), day(2026, 1, 16), QStringLiteral("37.5"), {});
        addAbsence(QStringLiteral("A"), 3, day(2099, 1, 5), day(2099, 1, 6), QStringLiteral("2"), QStringLiteral("False"));
        // A single Wednesday inside B's absence and outside A's, so only B's day rows depend on
        // how company holidays are treated.
        testsupport::AddHolidayException(*dm, {{QStringLiteral("IExceptionID"), 1}, {QStringLiteral("DDateFrom"), day(2026, 1, 14)}});
    }

    // Each absence costs 100 + 20 + 10 less the deduction of 5, hence the total of 125 in the
    // tests. The day, month, year and total columns are left for the recalculation to fill.
    void addAbsence(const QString &staffNo, int key, const QVariant &start, const QVariant &end, const QString &days, const QVariant &active)
    {
        testsupport::TestSite::insertRow(employee(), QStringLiteral("Absence"),
                                         {{QStringLiteral("StaffNo"), staffNo},
                                          {QStringLiteral("IKey"), key},
                                          {QStringLiteral("StartDate"), start},
                                          {QStringLiteral("EndDate"), end},
                                          {QStringLiteral("DaysLost"), days},
                                          {QStringLiteral("NCost"), 100},
                                          {QStringLiteral("AdditionalCost"), 20},
                                          {QStringLiteral("XOnCost"), 10},
                                          {QStringLiteral("NPayDed"), 5},
                                          {QStringLiteral("IsAnnualLeave"), QStringLiteral("TRUE")},
                                          {QStringLiteral("LActive"), active}});
    }

    // The context points at the fixture's databases, log and allowances and must not outlive the
    // test. Batches of two make even three absences cross a batch boundary.
    RecalcContext context(const RecalcOptions &options = {})
    {
        RecalcContext c{employee(), hr(), log()};
        c.options = options;
        c.library.allowances = &allowances;
        // A fraction for A shows that service days are stored unrounded.
        c.library.serviceDays = [](const QString &staffNo) { return staffNo == QLatin1String("A") ? 100.4 : 200.0; };
        c.defaultCurrency = QStringLiteral("EUR");
        c.absencePartDay = true;
        // A fixed date keeps the results independent of the day the tests run: A, born on 1
        // January 1980, is 46, and the booking in 2099 lies ahead.
        c.today = QDate(2026, 6, 1);
        c.leaveYearStart = QDate(2026, 1, 1);
        c.leaveYearEnd = QDate(2026, 12, 31);
        c.batchSize = 2;
        return c;
    }

    QString rows(const QString &sql)
    {
        QString text;
        for (const QVariantList &row : employee().select(sql).rows) {
            // A null prints as nothing between the bars, so it looks the same as an empty text.
            // Date-times lose their time of day.
            for (const QVariant &v : row)
                text += (v.isNull() ? QString() : v.metaType().id() == QMetaType::QDateTime ? v.toDate().toString(Qt::ISODate) : v.toString()) + QLatin1Char('|');
            text += QLatin1Char('\n');
        }
        return text;
    }

    // The rewritten columns and the day rows without their keys.
    QString state()
    {
        // Every query is ordered, so two states can be compared as text. The day row keys are left
        // out because a repeated run may number the rows differently while the result is the same.
        return rows(QStringLiteral("SELECT StaffNo, IKey, SDay, SMonth, SYear, TotalCost, IsAnnualLeave, LActive FROM Absence ORDER BY IKey"))
            + rows(QStringLiteral("SELECT Staffno, IAbsNo, DDate, NDuration FROM tAbsDate ORDER BY IAbsNo, DDate"))
            + rows(QStringLiteral("SELECT StaffNo, PostName, SAge, LeaveAllowance, LeaveTaken, LeaveRemaining, NServiceDays, PayBasis, NPay"
                                  " FROM Master ORDER BY StaffNo"));
    }

    FixedAllowances allowances;
};

TEST(RecalcRules, PartDaysWorkingDaysAndWeekTotals)
{
    // 2.5 days over three working days: 1, 1, 0.5 with part days on; 1, 1, 1 with them off.
    const struct
    {
        bool partDay;
        QList<double> expected;
    } cases[] = {{true, {1, 1, 0.5}}, {false, {1, 1, 1}}};
    for (const auto &c : cases) {
        QList<double> got;
        for (const vasselin::DayRow &r : RebuildAbsenceDays({}, 37.5, c.partDay, {}, QDate(2026, 1, 5), QDate(2026, 1, 7), QStringLiteral("2.5")))
            got << r.duration;
        EXPECT_EQ(got, c.expected) << c.partDay;
    }
    // Part days need both the setting and a fraction in the days lost: "2" has no fraction, and
    // "2.5" does not count while the setting is off.
    EXPECT_FALSE(GetPartDayFlags(true, QStringLiteral("2")).partDay);
    EXPECT_FALSE(GetPartDayFlags(false, QStringLiteral("2.5")).partDay);
    // Weekends and company holidays.
    const QList<QDate> holidays{QDate(2026, 1, 14)};
    // 10 January 2026 is a Saturday and the 14th a Wednesday. The first flag counts weekends and
    // the second company holidays, and neither stands in for the other.
    EXPECT_FALSE(IsRecalcWorkingDay(false, false, holidays, QDate(2026, 1, 10)));
    EXPECT_TRUE(IsRecalcWorkingDay(true, false, holidays, QDate(2026, 1, 10)));
    EXPECT_FALSE(IsRecalcWorkingDay(true, false, holidays, QDate(2026, 1, 14)));
    EXPECT_TRUE(IsRecalcWorkingDay(false, true, holidays, QDate(2026, 1, 14)));
    EXPECT_DOUBLE_EQ(RecalcWeekTotal({8, 8, 8, 8, 8, 0, 0}), 40);
    // Each day loses its fraction before the sum, 8 + 1 = 9. Cutting the sum of 10.4 instead would
    // give 10.
    EXPECT_DOUBLE_EQ(RecalcWeekTotal({8.9, 1.5, 0, 0, 0, 0, 0}), 9);
}

TEST_P(Recalc, AbsencesGetTheirCostFlagsAndDayRowsAndASecondRunChangesNothing)
{
    addAbsences();
    RecalcContext c = context();
    // The result counts the absences that were changed. For B the holiday leaves four days of 7.5,
    // which is 30 of the stated 37.5 hours; the missing 7.5 go to the first day, which therefore
    // gets 15.
    EXPECT_EQ(RecalcAbsences(c), 3);
    // Cost less the pay deduction; only the absences that ended become active.
    EXPECT_EQ(rows(QStringLiteral("SELECT IKey, SDay, SMonth, SYear, TotalCost, LActive FROM Absence ORDER BY IKey")),
              QStringLiteral("1|5|1|2026|125|True|\n2|12|1|2026|125|True|\n3|5|1|2099|125|False|\n"));
    // Part day last; 7.5 hours a day with the company holiday left out.
    EXPECT_EQ(rows(QStringLiteral("SELECT IAbsNo, DDate, NDuration FROM tAbsDate ORDER BY IAbsNo, DDate")),
              QStringLiteral("1|2026-01-05|1|\n1|2026-01-06|1|\n1|2026-01-07|0.5|\n"
                             "2|2026-01-12|15|\n2|2026-01-13|7.5|\n2|2026-01-15|7.5|\n2|2026-01-16|7.5|\n"
                             "3|2099-01-05|1|\n3|2099-01-06|1|\n"));
    // The keys are compared as well, because rows deleted and written again with the same dates
    // and durations would otherwise go unnoticed.
    const QString keys = rows(QStringLiteral("SELECT Ikey FROM tAbsDate ORDER BY Ikey"));
    EXPECT_EQ(RecalcAbsences(c), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT Ikey FROM tAbsDate ORDER BY Ikey")), keys);
    // A scheme that counts company holidays gives that day a row.
    testsupport::EditHolidayScheme(*dm, 2, {{QStringLiteral("LIncludeExceptions"), QStringLiteral("True")}});
    // Only B's absence changes: five days of 7.5 hours now make up the 37.5, so the first day no
    // longer carries the extra.
    EXPECT_EQ(RecalcAbsences(c), 1);
    EXPECT_EQ(employee().scalar(QStringLiteral("SELECT count(*) FROM tAbsDate WHERE IAbsNo = 2")).toInt(), 5);
}

TEST_P(Recalc, RecordSectionsFollowTheGroupAndTheDateRange)
{
    // Round 1 writes A's rows and round 2 B's, each with its own dates, so a row in the results
    // can be traced to its employee.
    for (int i = 1; i <= 2; ++i) {
        testsupport::TestSite::insertRow(employee(), QStringLiteral("TmeSheet"),
                                         {{QStringLiteral("ITimesNo"), i}, {QStringLiteral("StaffNo"), i == 1 ? QStringLiteral("A") : QStringLiteral("B")},
                                          {QStringLiteral("IKey"), i}, {QStringLiteral("WeekendDate"), day(2026, 1, 4 + 7 * i)},
                                          {QStringLiteral("NMonday"), 8}, {QStringLiteral("NTuesday"), 8}, {QStringLiteral("NWednesday"), 8},
                                          {QStringLiteral("NThursday"), 8}, {QStringLiteral("NFriday"), 8}, {QStringLiteral("NSaturday"), 0},
                                          {QStringLiteral("NSunday"), 0}});
        testsupport::TestSite::insertRow(employee(), QStringLiteral("Accident"),
                                         {{QStringLiteral("StaffNo"), i == 1 ? QStringLiteral("A") : QStringLiteral("B")},
                                          {QStringLiteral("IKey"), i}, {QStringLiteral("DateOfAccident"), day(2026, 2, i)}});
        testsupport::TestSite::insertRow(employee(), QStringLiteral("Employ"),
                                         {{QStringLiteral("StaffNo"), i == 1 ? QStringLiteral("A") : QStringLiteral("B")},
                                          {QStringLiteral("IKey"), i}, {QStringLiteral("DFrom"), day(2026, 2, i)}, {QStringLiteral("DTo"), day(2026, 3, i)}});
    }
    // The group: only B's rows.
    RecalcContext group = context({true, QStringLiteral("Office"), {}, {}});
    // The sections are asked for with time sheets first but reported with them last: the run
    // follows its own order, not that of the request.
    const RecalcRunResult result = RunRecalculation(group, {RecalcSection::TimeSheets, RecalcSection::Accidents, RecalcSection::Employment});
    EXPECT_TRUE(result.failed.isEmpty());
    EXPECT_EQ(result.done, (QList<RecalcSection>{RecalcSection::Accidents, RecalcSection::Employment, RecalcSection::TimeSheets}));
    // A's total stays empty because A is outside the group; B's is five days of 8 hours.
    EXPECT_EQ(rows(QStringLiteral("SELECT StaffNo, WeekTotal FROM TmeSheet ORDER BY StaffNo")), QStringLiteral("A||\nB|40|\n"));
    EXPECT_EQ(rows(QStringLiteral("SELECT StaffNo, SDay, SMonth, SYear FROM Accident ORDER BY StaffNo")), QStringLiteral("A||||\nB|2|2|2026|\n"));
    EXPECT_EQ(rows(QStringLiteral("SELECT StaffNo, ACurrency FROM Employ ORDER BY StaffNo")), QStringLiteral("A||\nB|EUR|\n"));
    // The range: only A's first-of-February accident.
    RecalcContext range = context({false, {}, QDate(2026, 2, 1), QDate(2026, 2, 1)});
    // Both ends of the range count, since a range of one day still finds A's accident. B's 2 is
    // left from the group run above.
    EXPECT_EQ(RecalcAccidents(range), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT StaffNo, SDay FROM Accident ORDER BY StaffNo")), QStringLiteral("A|1|\nB|2|\n"));
}

TEST_P(Recalc, TheMasterGetsPayLeaveAndServiceAndKeepsAManualAllowance)
{
    addAbsences();
    // The active history row supplies A's pay basis and pay in the master.
    testsupport::TestSite::insertRow(employee(), QStringLiteral("PayHist"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("A")}, {QStringLiteral("IKey"), 1}, {QStringLiteral("FromDate"), day(2025, 1, 1)},
                                      {QStringLiteral("PayBasis"), QStringLiteral("Annual")}, {QStringLiteral("PayPeriod"), QStringLiteral("Monthly")},
                                      {QStringLiteral("NPay"), 36000}, {QStringLiteral("LActive"), QStringLiteral("TRUE")}});
    // B has no pay history, so the pay stored here must be gone after the run instead of surviving
    // as an outdated figure.
    employee().execute(QStringLiteral("UPDATE Master SET PayBasis = 'Hourly', NPay = 9 WHERE StaffNo = 'B'"));
    RecalcContext c = context();
    QStringList errors;
    // A's booking for 2099 lies outside the leave year and does not count as taken. B ends below
    // zero, 10 + 2 carried - 37.5 = -25.5, and the figure is stored as it is.
    EXPECT_EQ(RecalcMasterDetails(c, &errors), 2);
    EXPECT_TRUE(errors.isEmpty());
    // A: the library's 25 - 2.5 taken + 2 carried; B keeps its manual 10.
    EXPECT_EQ(rows(QStringLiteral("SELECT StaffNo, SAge, LeaveAllowance, LeaveTaken, LeaveRemaining, NServiceDays, PayBasis, NPay FROM Master ORDER BY StaffNo")),
              QStringLiteral("A|46|25|2.5|24.5|100.4|Annual|36000|\nB|0|10|37.5|-25.5|200|||\n"));
    // One call for two employees: the library is not asked about B, whose allowance is kept by
    // hand.
    EXPECT_EQ(allowances.calls, 1);
    EXPECT_EQ(RecalcMasterDetails(c, &errors), 0);
    // A failing service-days call keeps the value and is reported; the rest is written.
    c.library.serviceDays = [](const QString &) -> double { throw std::runtime_error("no service"); };
    // Gives both records something to correct. Without it, a run that stopped at the failing
    // service days could not be told from one that went on.
    employee().execute(QStringLiteral("UPDATE Master SET LeaveTaken = 0"));
    EXPECT_EQ(RecalcMasterDetails(c, &errors), 2);
    // One message for each employee, although the cause is the same.
    EXPECT_EQ(errors.size(), 2);
    EXPECT_DOUBLE_EQ(masterValue(QStringLiteral("A"), QStringLiteral("NServiceDays")).toDouble(), 100.4);
    EXPECT_EQ(masterValue(QStringLiteral("A"), QStringLiteral("LeaveTaken")).toDouble(), 2.5);
}

// A library object that calculates 21 days for everyone but B, for whom the call fails.
class FailingForB : public AutomationObject
{
public:
    FailingForB()
    {
        // The caller sets these properties before calculating; they are accepted and dropped,
        // since the answer depends only on the staff number.
        for (const char *name : {"IniFile", "Product", "Database", "SchEffDate", "JoinDate", "LeaveDate", "ContEndDate"})
            members().setter(QLatin1String(name), [](const QVariant &) {});
        // The calculation returns nothing itself: CalcAllowance stores the figure and the
        // Allowance property hands it out afterwards.
        members()
            .method("OpenDatabase", [] {})
            .method("CloseDatabase", [] {})
            .method("CalcAllowance", 8,
                    [this](QVariantList &a) {
                        if (a[0].toString() == QLatin1String("B"))
                            throw std::runtime_error("the scheme could not be read");
                        m_allowance = 21;
                    })
            .getter("Allowance", [this] { return m_allowance; });
    }

private:
    // A call that throws leaves the previous figure here. Reading Allowance after a failure could
    // therefore give B the 21 days of the employee before.
    double m_allowance = 0;
};

TEST_P(Recalc, AFailedAllowanceKeepsTheStoredFigureAndIsReported)
{
    // Takes the manual mark off B, because otherwise the library would not be asked about B and
    // nothing could fail.
    employee().execute(QStringLiteral("UPDATE Master SET LManHol = 'False', LeaveAllowance = 10"));
    // The factory has to be in place before the library creates its object. Being declared first,
    // it is also removed last.
    automation::ScopedFactory failing(QStringLiteral("Vasselin.koAbsence"), [] { return std::make_shared<FailingForB>(); });
    const std::unique_ptr<YearEndAllowances> library = LibraryAllowances();
    RecalcContext c = context();
    // The context gets a plain pointer; the unique_ptr above keeps the ownership and must live
    // until the run is over.
    c.library.allowances = library.get();
    QStringList errors;
    RecalcMasterDetails(c, &errors);
    EXPECT_EQ(masterValue(QStringLiteral("A"), QStringLiteral("LeaveAllowance")).toDouble(), 21);
    // B keeps its 10 (remaining 10 + 2 carried, nothing taken), and the run names B.
    EXPECT_EQ(masterValue(QStringLiteral("B"), QStringLiteral("LeaveAllowance")).toDouble(), 10);
    EXPECT_EQ(masterValue(QStringLiteral("B"), QStringLiteral("LeaveRemaining")).toDouble(), 12);
    // Only B's failure is listed; A was calculated in the same run and is not mentioned.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("B: the leave allowance could not be calculated and stays 10"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("the scheme could not be read"))) << errors[0].toStdString();
}

// The calculation library itself (its objects made in this process), on the site's databases
// as the settings files name them.
class RecalcWithLibrary : public absencetest::LibrarySite
{
};

TEST_P(RecalcWithLibrary, MasterDetailsGivesEveryEmployeeTheLibrarysAllowance)
{
    // "Bands": 20 days up to the third year of service, 25 from the fourth. "Grades": the
    // leave of the pay grade, times the whole-time equivalent.
    addScheme(1, QStringLiteral("Bands"));
    addScheme(2, QStringLiteral("Grades"));
    testsupport::EditHolidayScheme(*dm, 2, {{QStringLiteral("LUseGrades"), QStringLiteral("True")}});
    // Both ends of a band belong to it, so the third year still falls in the first band and the
    // fourth begins the second.
    for (const auto &[allowance, from, to] : {std::tuple{20, 0, 3}, std::tuple{25, 4, 99}})
        testsupport::AddServiceBand(*dm, 1, {double(allowance), from, to});
    for (const auto &[grade, leave] : {std::pair{"G1", 30}, std::pair{"G2", 22}})
        testsupport::AddPayScale(*dm, QLatin1String(grade), {{QStringLiteral("LEAVE"), leave}});
    // Worked out by hand for the leave year 2026 (every service year starts on 1 January):
    // A in its twelfth year gets 25, B in its third 20, C on grade G1 30, D on G2 at half
    // time 11.
    const struct
    {
        const char *staffNo;
        int scheme;
        QDate joined;
        const char *grade;
        double wte;
        double allowance;
    } employees[] = {{"A", 1, QDate(2015, 1, 1), nullptr, 1, 25},
                     {"B", 1, QDate(2024, 1, 1), nullptr, 1, 20},
                     {"C", 2, QDate(2020, 1, 1), "G1", 1, 30},
                     {"D", 2, QDate(2020, 1, 1), "G2", 0.5, 11}};
    int key = 0;
    for (const auto &e : employees) {
        // The allowance starts at 0, so the expected figures can only come from the run.
        addEmployee(employee(), QLatin1String(e.staffNo), e.scheme,
                    {{QStringLiteral("DateOfJoin"), absencetest::at(e.joined.year(), e.joined.month(), e.joined.day())},
                     {QStringLiteral("NWTE"), e.wte},
                     {QStringLiteral("LeaveAllowance"), 0}});
        // Only C and D have a grade. It reaches the calculation through an active pay history row,
        // as the employee record itself is given none here.
        if (e.grade)
            testsupport::TestSite::insertRow(employee(), QStringLiteral("PayHist"),
                                             {{QStringLiteral("StaffNo"), QLatin1String(e.staffNo)}, {QStringLiteral("IKey"), ++key},
                                              {QStringLiteral("FromDate"), absencetest::at(2025, 1, 1)}, {QStringLiteral("AGrade"), QLatin1String(e.grade)},
                                              {QStringLiteral("LActive"), QStringLiteral("TRUE")}});
    }
    RecalcLibraryObjects objects = LibraryRecalcObjects();
    // This fixture has no context() helper, so the dates are set by hand and the remaining
    // settings keep their defaults.
    RecalcContext c{employee(), hr(), log()};
    c.library = objects.library;
    c.today = QDate(2026, 6, 1);
    c.leaveYearStart = QDate(2026, 1, 1);
    c.leaveYearEnd = QDate(2026, 12, 31);
    QStringList errors;
    RecalcMasterDetails(c, &errors);
    EXPECT_EQ(errors, QStringList());
    // The library must not have put up a message box either, since an error could show there
    // without reaching the list.
    EXPECT_EQ(boxTexts(), QStringList());
    for (const auto &e : employees) {
        const QString staffNo = QLatin1String(e.staffNo);
        EXPECT_DOUBLE_EQ(masterValue(staffNo, QStringLiteral("LeaveAllowance")).toDouble(), e.allowance) << e.staffNo;
        // The service days come from the library too, for every employee.
        EXPECT_GT(masterValue(staffNo, QStringLiteral("NServiceDays")).toDouble(), 0) << e.staffNo;
    }
}

// Each fixture needs its own instantiation; the one for Recalc does not cover this class.
INSTANTIATE_TEST_SUITE_P(Drivers, RecalcWithLibrary, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

TEST_P(Recalc, ARunKilledBetweenBatchesIsFinishedByRunningItAgain)
{
    if (GetParam() != QLatin1String("sqlite"))
        GTEST_SKIP() << "a client library's connection is not carried into a child process";
    {
        // One transaction for all 30 employees and their 90 absences, kept only through the commit
        // below.
        TransactionGuard guard(employee());
        for (int i = 0; i < 30; ++i) {
            // Padding to two digits, E00 to E29, keeps the text order equal to the numeric order.
            const QString staffNo = QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0'));
            addEmployee(employee(), staffNo, 1);
            for (int a = 0; a < 3; ++a)
                addAbsence(staffNo, 100 + i * 3 + a, day(2026, 2, 2 + a * 7), day(2026, 2, 4 + a * 7), QStringLiteral("2.5"), {});
        }
        guard.commit();
    }
    const QString before = state();
    const QList<RecalcSection> all{RecalcSection::Absences, RecalcSection::MasterDetails};
    RecalcContext c = context();
    c.batchSize = 20;
    RunRecalculation(c, all);
    const QString clean = state();
    // Makes sure the run changes something at all; otherwise every comparison with the clean state
    // below would prove nothing.
    ASSERT_NE(clean, before);
    // Puts the calculated columns back to an unfinished state, so that each kill point starts from
    // the same data and inherits nothing from the round before.
    const auto reset = [this] {
        employee().execute(QStringLiteral("DELETE FROM tAbsDate"));
        employee().execute(QStringLiteral("UPDATE Absence SET SDay = NULL, SMonth = NULL, SYear = NULL, DayName = NULL, TotalCost = NULL, LActive = NULL"));
        employee().execute(QStringLiteral("UPDATE Master SET PostName = NULL, SAge = NULL, LeaveAllowance = 10, LeaveTaken = 3, LeaveRemaining = NULL, NServiceDays = NULL"));
    };
    // With batches of 20, the kills come after the first batch of absences, after 80 of the 90,
    // and in the master section when all absences are done. The counts must be multiples of the
    // batch size, or the comparison in the callback would never match.
    const struct
    {
        RecalcSection section;
        int written;
    } points[] = {{RecalcSection::Absences, 20}, {RecalcSection::Absences, 80}, {RecalcSection::MasterDetails, 20}};
    for (const auto &point : points) {
        reset();
        // Buffered output would be copied into the child and could be printed twice.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must never return from this block, or it would carry on with the parent's
        // tests. It ends by the signal or through _exit, which also skips destructors and exit
        // handlers.
        if (child == 0) {
            try {
                RecalcContext k = context();
                k.batchSize = 20;
                k.fault = [point](RecalcSection s, int written) {
                    if (s == point.section && written == point.written)
                        ::raise(SIGKILL);
                };
                RunRecalculation(k, all);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Exit code 0 would mean that the kill point was never reached, and 2 that the run threw;
        // in both cases the round would not have tested an interruption.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << point.written;
        // The interrupted run must have left work undone, so that the repeat below has something
        // to finish.
        EXPECT_NE(state(), clean) << point.written;
        RunRecalculation(c, all);
        EXPECT_EQ(state(), clean) << point.written;
    }
}

TEST_P(Recalc, TheWizardKeepsItsPageWithoutAGroupAndRunsOnlyFromTheDatePage)
{
    addAbsences();
    openEmployeeList();
    const QString before = state();
    {
        // Cancel on the first pages changes nothing.
        TfrmRecalc w;
        w.LibraryReplaced = true;
        // Two clicks lead past the first page and the employee selection to the list of sections.
        w.cmdNext->click();
        w.cmdNext->click();
        w.setSectionChecked(RecalcSection::Absences, true);
        w.cmdCancel->click();
        EXPECT_EQ(state(), before);
    }
    TfrmRecalc w;
    w.LibraryReplaced = true;
    // The wizard works with these functions; the 5 service days found at the end show that they
    // were used.
    w.Library.allowances = &allowances;
    w.Library.serviceDays = [](const QString &) { return 5.0; };
    w.show();
    EXPECT_FALSE(w.cmdBack->isEnabled());
    w.cmdNext->click();
    EXPECT_EQ(w.page(), TfrmRecalc::pagSelect);
    w.rdoGroup->click();
    EXPECT_TRUE(w.cboGroups->isEnabled());
    // With the group option chosen but no group picked, the wizard stays on the page and shows
    // message 200.
    w.cmdNext->click();
    EXPECT_EQ(w.page(), TfrmRecalc::pagSelect);
    // An empty list has no last box to read, so the test stops here if none was shown.
    ASSERT_FALSE(dialogs->boxes().isEmpty());
    EXPECT_TRUE(dialogs->boxes().last().text.endsWith(MessageText(200)));
    w.cboGroups->setCurrentIndex(0);
    w.cmdNext->click();
    EXPECT_EQ(w.page(), TfrmRecalc::pagOptions);
    ASSERT_EQ(w.lvwSections->count(), 9);
    EXPECT_EQ(w.lvwSections->item(0)->text(), QStringLiteral("Holiday & Absence"));
    w.setSectionChecked(RecalcSection::Absences, true);
    w.setSectionChecked(RecalcSection::MasterDetails, true);
    w.cmdNext->click();
    EXPECT_EQ(w.page(), TfrmRecalc::pagDate);
    EXPECT_FALSE(w.edtFromDate->isEnabled());
    // All records is ticked at the start, which locks the dates. The second click ticks it again,
    // so the run below has no date limit.
    w.cbxAllRecords->click();
    EXPECT_TRUE(w.edtFromDate->isEnabled());
    w.cbxAllRecords->click();
    // Going back keeps the ticked sections, since the run below handles both without ticking them
    // again.
    w.cmdBack->click();
    EXPECT_EQ(w.page(), TfrmRecalc::pagOptions);
    EXPECT_EQ(state(), before);
    // The first click only returns to the date page; the second starts the recalculation.
    w.cmdNext->click();
    w.cmdNext->click();
    EXPECT_EQ(w.page(), TfrmRecalc::pagFinish);
    EXPECT_EQ(w.cmdNext->text(), QStringLiteral("Finish"));
    EXPECT_EQ(w.lblFinish->text(), MessageText(263));
    EXPECT_TRUE(w.Result().failed.isEmpty()) << (w.Result().failed.isEmpty() ? QString() : w.Result().failed.first().second).toStdString();
    // Only the group's member: B.
    EXPECT_EQ(employee().scalar(QStringLiteral("SELECT count(*) FROM tAbsDate WHERE Staffno = 'A'")).toInt(), 0);
    // Monday, Tuesday, Thursday and Friday; the Wednesday is the company holiday.
    EXPECT_EQ(employee().scalar(QStringLiteral("SELECT count(*) FROM tAbsDate WHERE Staffno = 'B'")).toInt(), 4);
    EXPECT_EQ(masterValue(QStringLiteral("B"), QStringLiteral("NServiceDays")).toDouble(), 5);
    // The wizard leaves the chosen group in a global, which is cleared so that the next test does
    // not start with it.
    EXPECT_EQ(CurrentGroup, QStringLiteral("Office"));
    CurrentGroup.clear();
}

TEST_P(Recalc, ARestrictedUserRecalculatesOnlyTheEmployeesTheyMaySee)
{
    addAbsences();
    // True only if neither section reached the employee: no day rows and no start day from the
    // absences, no service days from the master.
    const auto untouched = [this](const QString &staffNo) {
        const QVariantMap v{{QStringLiteral("s"), staffNo}};
        return employee().scalar(QStringLiteral("SELECT count(*) FROM tAbsDate WHERE Staffno = :s"), v).toInt() == 0
            && employee().scalar(QStringLiteral("SELECT count(*) FROM Absence WHERE StaffNo = :s AND SDay IS NOT NULL"), v).toInt() == 0
            && masterValue(staffNo, QStringLiteral("NServiceDays")).isNull();
    };
    {
        // The rules: A is hidden from the user's security code.
        EmployeeFilterInput input;
        input.base = QStringLiteral("select StaffNo from Master");
        input.hiddenStaff = {QStringLiteral("A")};
        const EmployeeFilter visible = ComposeEmployeeFilter(input);
        RecalcOptions options;
        // The filter's SQL and its values travel together, as the statement is bound with them.
        options.visibleStaff = visible.sql;
        options.visibleValues = visible.values;
        RecalcContext c = context(options);
        const RecalcRunResult result = RunRecalculation(c, {RecalcSection::Absences, RecalcSection::MasterDetails});
        EXPECT_TRUE(result.failed.isEmpty());
        EXPECT_TRUE(untouched(QStringLiteral("A")));
        EXPECT_FALSE(untouched(QStringLiteral("B")));
        // Only B was visible, and B's allowance is kept by hand, so the library was never asked.
        EXPECT_EQ(allowances.calls, 0);
    }
    // The wizard: the user's security code hides B, so "All Employees" is A alone.
    employee().execute(QStringLiteral("DELETE FROM tAbsDate"));
    // Clears the traces of the first run, so that untouched() holds for both employees before the
    // wizard starts.
    employee().execute(QStringLiteral("UPDATE Absence SET SDay = NULL"));
    employee().execute(QStringLiteral("UPDATE Master SET NServiceDays = NULL"));
    Database &central = RequireSystemDatabase(aliases::CentralGlobal());
    // An empty text from AddUser means that the user was added.
    ASSERT_EQ(useradmin::AddUser(central, QStringLiteral("ANNE"), false), QString());
    testsupport::setSecurityCode(central, QStringLiteral("ANNE"), QStringLiteral("LIM"));
    // The restriction is stored before the data module and the wizard are created, so both start
    // with it in place.
    RestrictEmployee(central, QStringLiteral("B"), {QStringLiteral("LIM")});
    TdmEmpDts dts;
    TfrmRecalc w;
    w.LibraryReplaced = true;
    w.Library.allowances = &allowances;
    w.Library.serviceDays = [](const QString &) { return 5.0; };
    // Nothing is chosen on the selection page, so its default of all employees applies.
    w.cmdNext->click();
    w.cmdNext->click();
    ASSERT_EQ(w.page(), TfrmRecalc::pagOptions);
    w.setSectionChecked(RecalcSection::Absences, true);
    w.setSectionChecked(RecalcSection::MasterDetails, true);
    w.cmdNext->click();
    w.cmdNext->click();
    ASSERT_EQ(w.page(), TfrmRecalc::pagFinish);
    EXPECT_TRUE(w.Result().failed.isEmpty());
    EXPECT_FALSE(untouched(QStringLiteral("A")));
    EXPECT_TRUE(untouched(QStringLiteral("B")));
}

TEST_P(Recalc, HolidayExceptionsOfAnotherLocationStillGiveADayRow)
{
    addAbsences();
    // Both employees are moved to North, which leaves the holiday on the 14th, now South's,
    // foreign to B.
    employee().execute(QStringLiteral("UPDATE Master SET ALocation = 'North'"));
    testsupport::EditHolidayException(*dm, 1, {{QStringLiteral("aLocation"), QStringLiteral("South")}});
    testsupport::AddHolidayException(*dm, {{QStringLiteral("IExceptionID"), 2}, {QStringLiteral("DDateFrom"), day(2026, 1, 6)}, {QStringLiteral("aLocation"), QStringLiteral("north")}});
    // B's absence has the South holiday on the 14th, A's the north one on the 6th.
    const struct
    {
        // With "1" the South holiday does not apply to B, who gets all five days; with "0"
        // locations are ignored and four remain. A loses the 6th either way, which also shows that
        // "north" matches "North" without regard to case.
        QString useLocation;
        int bRows;
        int aRows;
    } cases[] = {{QStringLiteral("1"), 5, 2}, {QStringLiteral("0"), 4, 2}};
    for (const auto &k : cases) {
        globalIni().writeString(QStringLiteral("Cmphexp"), QStringLiteral("Uselocation"), k.useLocation);
        RecalcContext c = context();
        // The rule is read anew in each round, after the setting has been written.
        c.exceptionRule = ReadHolidayExceptionRule();
        RecalcAbsences(c);
        EXPECT_EQ(employee().scalar(QStringLiteral("SELECT count(*) FROM tAbsDate WHERE IAbsNo = 2")).toInt(), k.bRows) << k.useLocation.toStdString();
        EXPECT_EQ(employee().scalar(QStringLiteral("SELECT count(*) FROM tAbsDate WHERE IAbsNo = 1")).toInt(), k.aRows) << k.useLocation.toStdString();
    }
}

// An employee who works a week template keeps the day rows the absence screen gave: the days
// the template expects hours on, with its hours, not the scheme's working days.
TEST_P(Recalc, AWeekTemplateDecidesTheDayRowsOfItsEmployees)
{
    addAbsences();
    // B works eight hours Monday to Thursday.
    giveWeekTemplate(QStringLiteral("B"), QStringLiteral("Short"), QDate(2025, 12, 1), {true, true, true, true, false, false, false});
    RecalcContext c = context();
    // The template accounts for 3 * 8 = 24 hours, and the other 13.5 go on top of the first day: 8
    // + 13.5 = 21.5. Friday gets no row, as no hours are expected then.
    RecalcAbsences(c);
    // Monday to Friday with the company holiday on Wednesday: Monday, Tuesday and Thursday, the
    // start day taking what the stated 37.5 hours differ from the template's 24.
    EXPECT_EQ(rows(QStringLiteral("SELECT DDate, NDuration FROM tAbsDate WHERE IAbsNo = 2 ORDER BY DDate")),
              QStringLiteral("2026-01-12|21.5|\n2026-01-13|8|\n2026-01-15|8|\n"));
    // A's rows follow the scheme's working days as before.
    EXPECT_EQ(employee().scalar(QStringLiteral("SELECT count(*) FROM tAbsDate WHERE IAbsNo = 1")).toInt(), 3);
    // The extra on the first day is worked out from the stated hours and not added to the stored
    // row, so a second run finds nothing to change.
    EXPECT_EQ(RecalcAbsences(c), 0);
}

TEST_P(Recalc, RewrittenDayRowsAreDeletedThroughTheChangeLog)
{
    addAbsences();
    RecalcContext c = context();
    RecalcAbsences(c);
    // Keeps the log lines that start with RD and name the day row table.
    const auto deletedLines = [this] { return ReadAuditFile(log().LogFileName()).filter(QStringLiteral(",tAbsDate,")).filter(QRegularExpression(QStringLiteral("^RD,"))); };
    // The first run only adds day rows, so any deletion found later belongs to the second.
    EXPECT_TRUE(deletedLines().isEmpty());
    // B's scheme now counts the company holiday: its four rows go, one line each, and five come.
    testsupport::EditHolidayScheme(*dm, 2, {{QStringLiteral("LIncludeExceptions"), QStringLiteral("True")}});
    EXPECT_EQ(RecalcAbsences(c), 1);
    EXPECT_EQ(employee().scalar(QStringLiteral("SELECT count(*) FROM tAbsDate WHERE IAbsNo = 2")).toInt(), 5);
    const QStringList deleted = deletedLines();
    // All four old rows are replaced, including those whose date and hours stay the same.
    ASSERT_EQ(deleted.size(), 4);
    EXPECT_TRUE(deleted.first().contains(QStringLiteral("frmRecalc"))) << deleted.first().toStdString();
    // A row changed since it was read is not deleted: the batch is refused.
    const ResultSet row = employee().select(QStringLiteral("SELECT Staffno, IAbsNo, Ikey, DDate, NDuration FROM tAbsDate WHERE IAbsNo = 2 ORDER BY DDate"));
    // The values follow the order the writer expects: the three key columns first, then the
    // columns named in the call.
    QVariantList old = row.rows.first();
    // One hour more than is stored, as if the row had been changed after it was read. The keys
    // still match, so the refusal must come from comparing the old values.
    old[4] = old[4].toDouble() + 1;
    {
        ChangeLogUnit unit(log(), employee());
        BulkWriter writer(employee(), log(), QStringLiteral("frmRecalc"), QStringLiteral("tAbsDate"),
                          {QStringLiteral("Staffno"), QStringLiteral("IAbsNo"), QStringLiteral("Ikey")});
        EXPECT_THROW(writer.remove({QStringLiteral("DDate"), QStringLiteral("NDuration")}, old), DbError);
    }
    // The refused deletion leaves all five rows in place.
    EXPECT_EQ(employee().scalar(QStringLiteral("SELECT count(*) FROM tAbsDate WHERE IAbsNo = 2")).toInt(), 5);
}

// Runs each test of the fixture once for every database kind in the list; the kind is the
// parameter that the kill test compares with "sqlite".
INSTANTIATE_TEST_SUITE_P(Drivers, Recalc, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
