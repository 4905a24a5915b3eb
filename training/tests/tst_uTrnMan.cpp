/*
 * Checks the training manager from its bare rules up to its database reports. Four plain tests
 * cover status, progress, button and colour rules and the saving of report definitions as numbered
 * text files; the others use a fixture that builds a test site for each database driver kind.
 * Course catalogue rows go into the global HR database, plan and history rows into the employee
 * database. The longest test shows the order the model needs: load the catalogue, build rows for
 * the employees, compute statuses, then pass the model to the reports.
 */
#include "Clock.h"
#include "UnityId.h"
#include "uTrnMan.h"
#include "uTrnReports.h"
#include "uSchTrn.h"

#include "Database.h"
#include "IniFile.h"
#include "DbTestEnv.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "d_GblHR.h"
#include "uSettings.h"
#include "Schema.h"
#include "uFirstStart.h"

#include <QFile>

#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <optional>

namespace { namespace KESTRUM_UNITY_ID {

TEST(TrainingManagerRules, StatusFromPlanHistoryAndExpiry)
{
    // The time of day matters. An expiry of today is held as 00:00, which is already past at
    // 12:06:16, so the row with `today` expects Expired, while tomorrow's 00:00 is still ahead.
    const QDateTime now(QDate(2024, 6, 10), QTime(12, 6, 16));
    // `none` stays an invalid QDateTime and stands for a history row without an expiry, which does
    // not run out.
    const QDateTime yesterday(QDate(2024, 6, 9).startOfDay()), today(QDate(2024, 6, 10).startOfDay()),
        tomorrow(QDate(2024, 6, 11).startOfDay()), none;
    // An open plan outranks a lapsed history: {true, true, yesterday} is Planned, and the same
    // history without the plan is Expired.
    const struct
    {
        bool plan, history;
        QDateTime expiry;
        TrnStatus status;
    } cases[] = {
        {true, false, none, TrnStatus::Planned},      {true, true, none, TrnStatus::PlanCom},
        {true, true, tomorrow, TrnStatus::PlanCom},   {true, true, yesterday, TrnStatus::Planned},
        {false, true, none, TrnStatus::Complete},     {false, true, tomorrow, TrnStatus::Complete},
        {false, true, today, TrnStatus::Expired},     {false, true, yesterday, TrnStatus::Expired},
        {false, false, none, TrnStatus::NoRecord},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the streamed
    // flags and expiry tell which case it was.
    for (const auto &c : cases)
        EXPECT_EQ(DecideTrainingStatus(c.plan, c.history, c.expiry, now), c.status)
            << c.plan << c.history << c.expiry.toString().toStdString();
    // PlanCom counts as done although a plan row is still there. The database test below relies on
    // this when E2 reaches a progress of 100.
    EXPECT_TRUE(TrnStatusDone(TrnStatus::PlanCom));
    EXPECT_TRUE(TrnStatusDone(TrnStatus::Complete));
    EXPECT_FALSE(TrnStatusDone(TrnStatus::Planned));
}

TEST(TrainingManagerRules, ProgressBandsAndColourTexts)
{
    // The values sit on both sides of each border: 33 is the last Red, 34 the first Yellow, 66 the
    // last Yellow and 67 the first Green. One subject done out of three gives 33, which is still
    // Red.
    EXPECT_EQ(ProgressBandOf(0), ProgressBand::Red);
    EXPECT_EQ(ProgressBandOf(33), ProgressBand::Red);
    EXPECT_EQ(ProgressBandOf(34), ProgressBand::Yellow);
    EXPECT_EQ(ProgressBandOf(66), ProgressBand::Yellow);
    EXPECT_EQ(ProgressBandOf(67), ProgressBand::Green);
    // The input has red in the high byte and the text has blue there, so the three bytes are
    // reversed behind a leading 00: FF 71 71 becomes 71 71 FF.
    EXPECT_EQ(TrnColourText(0xFF7171), QStringLiteral("$007171FF"));
    // A colour that has a name is written by that name and not as hex digits.
    EXPECT_EQ(TrnColourText(0x00FFFF), QStringLiteral("clAqua"));
    // Three different bytes prove the reversal, as 12 34 56 becomes 56 34 12. The first example
    // would not show a swap of its two equal bytes.
    EXPECT_EQ(TrnColourText(0x123456), QStringLiteral("$00563412"));
}

TEST(TrainingManagerRules, CellButtonsFollowTheStatus)
{
    using B = TrnCellButtons;
    // Buttons left out of the initialiser keep their defaults, the same values as in B{}, so each
    // expectation describes the whole set and not just the named buttons.
    EXPECT_EQ(TrnCellButtonsFor(TrnStatus::Planned, true), (B{.complete = true, .view = true}));
    EXPECT_EQ(TrnCellButtonsFor(TrnStatus::PlanCom, true), (B{.complete = true, .view = true}));
    EXPECT_EQ(TrnCellButtonsFor(TrnStatus::NoRecord, true), (B{.history = true, .planner = true}));
    // Expired gets the buttons of NoRecord and of Complete together: the subject can be planned or
    // recorded again, and there is also an old record to view or edit.
    EXPECT_EQ(TrnCellButtonsFor(TrnStatus::Expired, true), (B{.view = true, .history = true, .planner = true, .editHistory = true}));
    EXPECT_EQ(TrnCellButtonsFor(TrnStatus::Complete, true), (B{.view = true, .editHistory = true}));
    // With false as the second argument the status no longer matters here: Planned drops from
    // complete and view to the defaults.
    EXPECT_EQ(TrnCellButtonsFor(TrnStatus::Planned, false), B{});
}

// Fixture for the tests that need real tables. It holds the global data module for the length of
// one test and offers helpers that insert raw rows, so a test controls the exact keys, dates and
// spellings that the code under test reads.
class TrainingManagerDb : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override
    {
        return {.systemDatabases = true, .registered = {{QStringLiteral("Employee"), {}}}};
    }
    void SetUp() override
    {
        // The base class goes first, so that the global module is constructed with the site
        // already in place.
        DriverSiteTest::SetUp();
        global = std::make_unique<TdmGlobal>();
    }
    void TearDown() override
    {
        // The module is destroyed by hand before the base class takes the site down. Left to the
        // unique_ptr, it would live on until the fixture object itself is destroyed, which is
        // after TearDown.
        global.reset();
        DriverSiteTest::TearDown();
    }
    // The reference points into `global`, so it is valid only between SetUp and TearDown.
    Database &hr() { return global->dbsGlobalHR; }
    // Writes one course row plus one row for each subject and each job title, tied together by
    // ICourseID. An empty list writes no rows, which is how a course without subjects is made.
    void addCourse(int id, const QString &name, const QStringList &subjects, const QStringList &titles)
    {
        testsupport::TestSite::insertRow(hr(), QStringLiteral("tCmpTCrs"), {{QStringLiteral("ICourseID"), id}, {QStringLiteral("ACourse"), name}});
        for (const QString &s : subjects)
            testsupport::TestSite::insertRow(hr(), QStringLiteral("tCmpTSub"), {{QStringLiteral("ICourseID"), id}, {QStringLiteral("ASubject"), s}});
        for (const QString &t : titles)
            testsupport::TestSite::insertRow(hr(), QStringLiteral("tCmpTJob"), {{QStringLiteral("ICourseID"), id}, {QStringLiteral("AJobTitle"), t}});
    }
    // Plans a subject of the course "Safety". No scheduled date is written, so tests that need one
    // insert their own rows.
    void addPlan(const QString &staff, int key, const QString &subject)
    {
        testsupport::TestSite::insertRow(employee(), QStringLiteral("TEmpTpl"),
                                         {{QStringLiteral("StaffNo"), staff}, {QStringLiteral("IKey"), key},
                                          {QStringLiteral("ACourse"), QStringLiteral("Safety")}, {QStringLiteral("ASubject"), subject}});
    }
    // Records a finished subject of "Safety", dated 1 January 2020 in each case. Rows from this
    // helper therefore tie on DDate and differ by key, subject and expiry; a test that needs
    // another date updates the row or inserts its own. The expiry is a QVariant so that a null can
    // be passed.
    void addHistory(const QString &staff, int key, const QString &subject, const QVariant &expiry)
    {
        testsupport::TestSite::insertRow(employee(), QStringLiteral("Training"),
                                         {{QStringLiteral("StaffNo"), staff}, {QStringLiteral("IKey"), key},
                                          {QStringLiteral("ACourse"), QStringLiteral("Safety")}, {QStringLiteral("ASubject"), subject},
                                          {QStringLiteral("DDate"), QDate(2020, 1, 1)}, {QStringLiteral("ExpiryDate"), expiry}});
    }
    std::unique_ptr<TdmGlobal> global;
};

TEST_P(TrainingManagerDb, CoursesComeFromJobTitlesAndStatusesFromPlanAndHistory)
{
    // The subjects are given out of alphabetical order on purpose, because the catalogue is
    // expected to return them sorted.
    addCourse(1, QStringLiteral("Safety"), {QStringLiteral("Ladders"), QStringLiteral("Lifting"), QStringLiteral("Fire")},
              {QStringLiteral("Rigger"), QStringLiteral("<<ALL>>")});
    addCourse(2, QStringLiteral("Empty"), {}, {QStringLiteral("Rigger")});
    const QDate today = wallclock::today();
    // E1: Fire planned with an expired history row, Ladders complete (one dated row expired, one
    // without expiry), Lifting complete until today (so expired).
    addPlan(QStringLiteral("E1"), 10, QStringLiteral("fire"));
    addHistory(QStringLiteral("E1"), 20, QStringLiteral("Fire"), today.addDays(-1));
    // The null carries the QDate type, so the column receives a date without a value and the row
    // never expires.
    addHistory(QStringLiteral("E1"), 21, QStringLiteral("Ladders"), QVariant(QMetaType(QMetaType::QDate)));
    addHistory(QStringLiteral("E1"), 22, QStringLiteral("Ladders"), today.addDays(-30));
    // Expiring today already counts as expired, the same rule as in the `today` case of the status
    // table above.
    addHistory(QStringLiteral("E1"), 23, QStringLiteral("Lifting"), today);
    // E2: two of three done.
    addHistory(QStringLiteral("E2"), 30, QStringLiteral("Ladders"), today.addDays(5));
    addHistory(QStringLiteral("E2"), 31, QStringLiteral("Lifting"), today.addDays(1));
    addPlan(QStringLiteral("E2"), 32, QStringLiteral("Fire"));
    // With this row Fire has both a plan and a history that is still valid, so it becomes PlanCom
    // and counts as done like the other two.
    addHistory(QStringLiteral("E2"), 33, QStringLiteral("Fire"), today.addDays(1));

    TrnManModel model;
    model.LoadCatalogue(hr());
    ASSERT_EQ(model.courses.size(), 2);
    // Safety has id 1 but stands at index 1, after Empty, so the list is not in id order. The
    // sorted subjects also fix the cell order used below: 0 is Fire, 1 is Ladders, 2 is Lifting.
    EXPECT_EQ(model.courses.at(1).subjects, QStringList({QStringLiteral("Fire"), QStringLiteral("Ladders"), QStringLiteral("Lifting")}));
    // Build needs the loaded catalogue, since it matches each employee's job title against the
    // titles of the courses.
    model.Build({{QStringLiteral("E1"), QStringLiteral("Ann"), QStringLiteral("Adams"), QStringLiteral("Rigger"), {}, {}, {}},
                 {QStringLiteral("E2"), QStringLiteral("Bob"), QStringLiteral("Brown"), QStringLiteral("rigger"), {}, {}, {}}});
    // By title and by "<<ALL>>": Safety twice for E1; job titles compare with case.
    EXPECT_EQ(model.employees.at(0).courses,
              QStringList({QStringLiteral("Safety"), QStringLiteral("Empty"), QStringLiteral("Safety")}));
    // "rigger" does not equal "Rigger", so only the "<<ALL>>" entry brings a course to E2.
    EXPECT_EQ(model.employees.at(1).courses, QStringList({QStringLiteral("Safety")}));
    // Three rows for E1 and one for E2, which makes index 3 the row of E2.
    ASSERT_EQ(model.rows.size(), 4);

    // Fills the status, key, expiry and progress of the rows from the plan and history tables. The
    // reports below read these results, so this call has to come before them.
    model.ComputeStatuses(employee(), wallclock::now());
    const TrnManRow &e1 = model.rows.at(0);
    ASSERT_EQ(e1.cells.size(), 3);
    EXPECT_EQ(e1.cells.at(0).status, TrnStatus::Planned);
    // The key is that of the plan row and not of the expired history row 20. The plan was stored
    // as "fire", so subjects are matched without regard to case, unlike job titles.
    EXPECT_EQ(e1.cells.at(0).key, 10);
    EXPECT_EQ(e1.cells.at(1).status, TrnStatus::Complete);
    // Row 21 without an expiry wins over row 22, which ran out 30 days ago, although both have the
    // same DDate.
    EXPECT_EQ(e1.cells.at(1).key, 21);
    EXPECT_FALSE(e1.cells.at(1).expiry.isValid());
    EXPECT_EQ(e1.cells.at(2).status, TrnStatus::Expired);
    EXPECT_EQ(e1.cells.at(2).expiry, today);
    // Only Ladders is done; Planned and Expired do not count. One of three gives 33.
    EXPECT_EQ(e1.progress, 33);
    EXPECT_EQ(model.rows.at(1).progress, -1); // "Empty" has no subjects
    // The employee's list follows the order of the courses, and the -1 of the row for "Empty"
    // appears here as 0.
    EXPECT_EQ(model.employees.at(0).progress, QList<int>({33, 0, 33}));
    const TrnManRow &e2 = model.rows.at(3);
    EXPECT_EQ(e2.cells.at(0).status, TrnStatus::PlanCom);
    // For PlanCom too, the cell points to the plan row 32 and not to the history row 33.
    EXPECT_EQ(e2.cells.at(0).key, 32);
    EXPECT_EQ(e2.progress, 100);

    // Reports read the statuses: "Missing & Expired" lists expired rows with their dates.
    const QList<TrnReportRow> both = MandatoryReport(model, 5);
    // Both rows are E1's Lifting, one for each of the two Safety rows. Fire is left out despite
    // its expired history, because its computed status is Planned.
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both.at(0).subject, QStringLiteral("Lifting"));
    EXPECT_EQ(both.at(0).expiry, today);
    EXPECT_EQ(both.at(1).subject, QStringLiteral("Lifting")); // the second Safety row of E1
    // The rows carry an expiry date even for a report kind that does not show it, so the flag has
    // to be asked separately.
    EXPECT_FALSE(MandatoryReportShowsExpiry(5));
    const QStringList onlyFire{QStringLiteral("FIRE")}, noCourse{QStringLiteral("Other")};
    // A null pointer means no restriction. "FIRE" finds Fire without regard to case, and the two
    // hits are both E1's, since E2's Fire is PlanCom and not Planned.
    const QList<TrnReportRow> planned = MandatoryReport(model, 0, nullptr, &onlyFire);
    ASSERT_EQ(planned.size(), 2);
    EXPECT_EQ(planned.at(1).staffNo, QStringLiteral("E1"));
    EXPECT_EQ(MandatoryReport(model, 2).size(), 0);
    EXPECT_TRUE(MandatoryReport(model, 0, &noCourse).isEmpty());

    // Expired subjects: the latest row by DDATE decides (E2's older Fire row expired long ago).
    testsupport::TestSite::insertRow(employee(), QStringLiteral("Training"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("E2")}, {QStringLiteral("IKey"), 34},
                                      {QStringLiteral("ACourse"), QStringLiteral("Safety")}, {QStringLiteral("ASubject"), QStringLiteral("Fire")},
                                      {QStringLiteral("DDate"), QDate(2019, 1, 1)}, {QStringLiteral("ExpiryDate"), QDate(2021, 1, 1)}});
    const QStringList fireAndLifting{QStringLiteral("Fire"), QStringLiteral("Lifting")};
    // The options hold pointers to the name lists, so the lists must outlive each call that uses
    // them. Ladders is filtered out here, which avoids E1's two Ladders rows with the same DDate.
    ExpiredReportOptions options{wallclock::now(), {}, &fireAndLifting, nullptr};
    QList<TrnReportRow> expired = ExpiredSubjectsReport(employee(), model.employees, options);
    ASSERT_EQ(expired.size(), 2);
    // E1's Fire is listed although its cell is Planned: this report goes by the history and takes
    // no notice of an open plan. Lifting also comes once, not once for each Safety row.
    EXPECT_EQ(expired.at(0).staffNo + expired.at(0).subject, QStringLiteral("E1Fire"));
    EXPECT_EQ(expired.at(0).expiry, today.addDays(-1));
    EXPECT_EQ(expired.at(1).staffNo + expired.at(1).subject, QStringLiteral("E1Lifting"));
    EXPECT_EQ(expired.at(0).forenames, QStringLiteral("Ann"));
    options.since = today.addDays(-2);
    EXPECT_EQ(ExpiredSubjectsReport(employee(), model.employees, options).size(), 2);
    // Lifting expires exactly on this day and still drops out, so an expiry equal to `since` is
    // not reported.
    options.since = today;
    EXPECT_EQ(ExpiredSubjectsReport(employee(), model.employees, options).size(), 0);
    // The date limit is cleared so that only the course filter can empty the next result.
    options.since = {};
    options.courses = &noCourse;
    EXPECT_EQ(ExpiredSubjectsReport(employee(), model.employees, options).size(), 0);
    // The flag selects course names instead of subject names. Names repeated across rows and
    // employees appear once, in sorted order.
    EXPECT_EQ(HistoryNames(employee(), false), QStringList({QStringLiteral("Fire"), QStringLiteral("Ladders"), QStringLiteral("Lifting")}));
    EXPECT_EQ(HistoryNames(employee(), true), QStringList({QStringLiteral("Safety")}));
}

TEST_P(TrainingManagerDb, GeneralReportsBindTheirLimitsAndNames)
{
    // The name holds both kinds of quote, so it would break a statement that pasted it in as text,
    // whichever quote enclosed it.
    const QString quoted = QStringLiteral("O'Brien \"Safe\" Lifting");
    addHistory(QStringLiteral("E1"), 1, quoted, QDate(2030, 1, 1));
    addHistory(QStringLiteral("E1"), 2, QStringLiteral("Fire"), QDate(2030, 1, 1));
    addHistory(QStringLiteral("E9"), 3, quoted, QDate(2030, 1, 1)); // not in the list
    // addHistory gives both rows the same date, so row 2 is moved to the end date of the range
    // tested below.
    employee().execute(QStringLiteral("UPDATE Training SET DDate = :d WHERE IKey = 2"), {{QStringLiteral("d"), QDate(2020, 12, 31)}});
    const QList<TrnManEmployee> list{{QStringLiteral("E1"), QStringLiteral("Ann"), QStringLiteral("Adams"), QStringLiteral("Rigger"), {}, {}, {}}};
    const QStringList subjects{quoted};
    GeneralReportOptions options;
    options.subjects = &subjects;
    QList<GeneralReportRow> rows = GeneralReport(employee(), list, options);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).key, 1);
    // The names come from the employee list passed in; the history rows hold only the staff
    // number.
    EXPECT_EQ(rows.at(0).row.forenames, QStringLiteral("Ann"));
    // From on or after, to before: 1 Jan 2020 is in, 31 Dec 2020 is out.
    options.subjects = nullptr;
    // With the subject limit lifted, both rows of E1 qualify, and only the dates can separate
    // them.
    options.from = QDate(2020, 1, 1);
    options.to = QDate(2020, 12, 31);
    rows = GeneralReport(employee(), list, options);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).key, 1);
    // The planner type reads plan rows, and this test has inserted none.
    options.type = GeneralReportType::Planner;
    EXPECT_TRUE(GeneralReport(employee(), list, options).isEmpty());
}

TEST(TrainingReportDefinitions, SavedUnderTheFirstFreeNumberAndLoadedBack)
{
    const QString folder = ReportDefinitionFolder(testenv::newDir(QStringLiteral("global")));
    GeneralReportDefinition d;
    d.name = QStringLiteral("Fire drills");
    d.type = 1;
    d.dateIndex = 1;
    d.start = true;
    d.from = QDate(2024, 1, 1);
    // An end date is set while the `end` flag stays off, so that the flags are seen to be stored
    // apart from the dates.
    d.to = QDate(2024, 12, 31);
    d.restrictSubjects = true;
    d.subjects = {{QStringLiteral("Fire"), true}, {QStringLiteral("Ladders"), false}};
    EXPECT_TRUE(SaveReportDefinition(folder, d).endsWith(QStringLiteral("/1.txt")));
    d.name = QStringLiteral("Second");
    const QString second = SaveReportDefinition(folder, d);
    EXPECT_TRUE(second.endsWith(QStringLiteral("/2.txt")));
    // Deleting the first file leaves a gap. The next save fills it with number 1 instead of going
    // on to 3.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/1.txt")));
    d.name = QStringLiteral("Third");
    EXPECT_TRUE(SaveReportDefinition(folder, d).endsWith(QStringLiteral("/1.txt")));
    const auto saved = ReportDefinitions(folder);
    ASSERT_EQ(saved.size(), 2);
    // "Second" would come first by name, so the list is not sorted by name.
    EXPECT_EQ(saved.at(0).first, QStringLiteral("Third"));
    const GeneralReportDefinition back = LoadReportDefinition(second);
    EXPECT_EQ(back.name, QStringLiteral("Second"));
    EXPECT_EQ(back.type, 1);
    EXPECT_EQ(back.dateIndex, 1);
    EXPECT_TRUE(back.start);
    EXPECT_FALSE(back.end);
    EXPECT_EQ(back.from, QDate(2024, 1, 1));
    // `d` has changed only its name since the second save, so its subjects can still serve as the
    // expected value, ticked and unticked entries alike.
    EXPECT_EQ(back.subjects, d.subjects);
}

TEST_P(TrainingManagerDb, SubjectStatusReportTakesTheLatestRowsPerSubjectAndFilters)
{
    const QString quoted = QStringLiteral("O'Brien \"Safe\" Lifting");
    // These two lambdas replace the fixture helpers because this test needs its own scheduled and
    // completion dates.
    const auto plan = [this](const QString &staff, int key, const QString &subject, const QDate &scheduled) {
        testsupport::TestSite::insertRow(employee(), QStringLiteral("TEmpTpl"),
                                         {{QStringLiteral("StaffNo"), staff}, {QStringLiteral("IKey"), key},
                                          {QStringLiteral("ACourse"), QStringLiteral("Safety")}, {QStringLiteral("ASubject"), subject},
                                          {QStringLiteral("DScheduled"), scheduled}});
    };
    const auto done = [this](const QString &staff, int key, const QString &subject, const QDate &date, const QDate &expiry) {
        testsupport::TestSite::insertRow(employee(), QStringLiteral("Training"),
                                         {{QStringLiteral("StaffNo"), staff}, {QStringLiteral("IKey"), key},
                                          {QStringLiteral("ACourse"), QStringLiteral("Safety")}, {QStringLiteral("ASubject"), subject},
                                          {QStringLiteral("DDate"), date}, {QStringLiteral("ExpiryDate"), expiry}});
    };
    // E1: Fire planned and done (the later row decides), the quoted subject planned on the
    // last day; E2: Fire expiring on the last day; E3: nothing.
    plan(QStringLiteral("E1"), 1, QStringLiteral("Fire"), QDate(2024, 3, 1));
    done(QStringLiteral("E1"), 2, QStringLiteral("Fire"), QDate(2024, 2, 1), QDate(2025, 2, 1));
    // The higher key has the earlier date. If the key decided, this row's expiry of 2 January 2024
    // would turn E1's Fire into Expired.
    done(QStringLiteral("E1"), 3, QStringLiteral("Fire"), QDate(2024, 1, 1), QDate(2024, 1, 2));
    plan(QStringLiteral("E1"), 4, quoted, QDate(2024, 12, 31));
    done(QStringLiteral("E2"), 5, QStringLiteral("Fire"), QDate(2024, 1, 5), QDate(2024, 12, 31));
    const QList<TrnManEmployee> list{{QStringLiteral("E1"), QStringLiteral("Ann"), QStringLiteral("Adams"), QStringLiteral("Rigger"), {}, {}, {}},
                                     {QStringLiteral("E2"), QStringLiteral("Bob"), QStringLiteral("Brown"), QStringLiteral("Rigger"), {}, {}, {}},
                                     {QStringLiteral("E3"), QStringLiteral("Cat"), QStringLiteral("Clark"), QString(), {}, {}, {}}};
    SubjectStatusOptions options;
    // Their order sets the order of the report: three employees for Fire, then the same three for
    // the quoted subject, which makes six rows.
    options.subjects = {QStringLiteral("Fire"), quoted};
    options.from = QDate(2024, 1, 1);
    options.to = QDate(2024, 12, 31);
    // The end picker's day with its time of day: an expiry on that day has passed.
    options.reference = QDateTime(options.to, QTime(12, 6, 16));
    const QList<SubjectStatusRow> rows = SubjectStatusReport(employee(), list, options);
    ASSERT_EQ(rows.size(), 6);
    QStringList seen;
    for (const SubjectStatusRow &r : rows)
        seen << r.row.staffNo + QLatin1Char(' ') + r.status;
    EXPECT_EQ(seen, QStringList({QStringLiteral("E1 Complete"), QStringLiteral("E2 Expired"), QStringLiteral("E3 No Record"),
                                 QStringLiteral("E1 Planned"), QStringLiteral("E2 No Record"), QStringLiteral("E3 No Record")}));
    // One row joins two tables: the scheduled date is from plan row 1, the completion and expiry
    // dates from history row 2.
    EXPECT_EQ(rows.at(0).scheduled, QDate(2024, 3, 1));
    EXPECT_EQ(rows.at(0).completed, QDate(2024, 2, 1));
    EXPECT_EQ(rows.at(0).expires, QDate(2025, 2, 1));
    EXPECT_EQ(rows.at(1).expires, QDate(2024, 12, 31));
    EXPECT_EQ(rows.at(3).row.subject, quoted);
    EXPECT_EQ(rows.at(3).scheduled, QDate(2024, 12, 31)); // the end date is included

    options.filter = SubjectStatusFilter::CompleteOnly;
    const QList<SubjectStatusRow> complete = SubjectStatusReport(employee(), list, options);
    ASSERT_EQ(complete.size(), 1);
    EXPECT_EQ(complete.at(0).row.staffNo, QStringLiteral("E1"));
    options.filter = SubjectStatusFilter::IncompleteOnly;
    // Expired, Planned and No Record all count as incomplete, so the two filters split the six
    // rows into one and five.
    EXPECT_EQ(SubjectStatusReport(employee(), list, options).size(), 5);
    // A course restriction with nothing ticked finds no rows: everyone is "No Record".
    const QStringList noCourses;
    options.filter = SubjectStatusFilter::None;
    // The pointer itself turns the restriction on. Null admits all courses, while a pointer to an
    // empty list admits none.
    options.courses = &noCourses;
    for (const SubjectStatusRow &r : SubjectStatusReport(employee(), list, options))
        EXPECT_EQ(r.status, QStringLiteral("No Record"));
}

TEST_P(TrainingManagerDb, ExtraFieldsComeFromTheDictionaryAndDateFieldsMustBeColumnsOfTheTable)
{
    // The data dictionary a new site has.
    SeedSiteDictionary(hr());
    // Compares table and field names without regard to case and returns a copy, so a result does
    // not depend on the list it was found in.
    const auto find = [](const QList<TrnExtraField> &list, const char *table, const char *field) -> std::optional<TrnExtraField> {
        for (const TrnExtraField &f : list)
            if (f.table.compare(QLatin1String(table), Qt::CaseInsensitive) == 0
                && f.fieldName.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                return f;
        return std::nullopt;
    };
    const QList<TrnExtraField> fields = ReportExtraFields(hr(), employee(), QStringLiteral("Training"));
    // The queryable fields of the history and of the employee record, never the plan's.
    EXPECT_EQ(fields.size(), hr().scalar(QStringLiteral("select count(*) from LABEL where upper(TableName) in ('TRAINING', 'MASTER') "
                                                        "and upper(AllowQuery) = 'TRUE'"))
                                 .toInt());
    // The count alone would not reveal a field from a wrong table, so each table name is checked
    // too.
    for (const TrnExtraField &f : fields)
        EXPECT_TRUE(f.table.toUpper() == QLatin1String("TRAINING") || f.table.toUpper() == QLatin1String("MASTER"))
            << f.table.toStdString();
    const std::optional<TrnExtraField> course = find(fields, "Training", "DDate"), first = find(fields, "Training", "Userdate1"),
                                       expiry = find(fields, "Training", "ExpiryDate"), surname = find(fields, "master", "Surname"),
                                       birth = find(fields, "master", "DOB");
    // The optionals are dereferenced below, so a missing field has to stop the test here.
    ASSERT_TRUE(course && first && expiry && surname && birth);
    // A date of the history is a date of the report; a date of the employee record is not.
    EXPECT_TRUE(course->date);
    EXPECT_TRUE(first->date);
    EXPECT_FALSE(surname->date);
    EXPECT_FALSE(birth->date);
    // On a history of an older layout (the test's own table) a dictionary date it lacks is none.
    Schema older;
    older.parse(QStringLiteral("table Training @TrnManOlder\n  StaffNo A 20 key\n  IKey I key\n  DDate D\n"), QStringLiteral("older"));
    Database &olderDb = site->newDatabase({QStringLiteral("TrnManOlder")}, older);
    const QList<TrnExtraField> olderFields = ReportExtraFields(hr(), olderDb, QStringLiteral("Training"));
    // The list follows the dictionary, so ExpiryDate is offered even though this table has no such
    // column. Only its date flag depends on the real table.
    ASSERT_TRUE(find(olderFields, "Training", "DDate") && find(olderFields, "Training", "ExpiryDate"));
    EXPECT_TRUE(find(olderFields, "Training", "DDate")->date);
    EXPECT_FALSE(find(olderFields, "Training", "ExpiryDate")->date);
    const auto choices = ReportDateChoices(fields, GeneralReportType::History);
    EXPECT_NE(std::find(choices.begin(), choices.end(), qMakePair(first->caption, first->fieldName)), choices.end());
    EXPECT_EQ(std::find(choices.begin(), choices.end(), qMakePair(birth->caption, birth->fieldName)), choices.end());
    // Without extra fields only the built-in date columns of the report type remain.
    EXPECT_EQ(ReportDateChoices({}, GeneralReportType::Planner), GeneralReportDateColumns(GeneralReportType::Planner));

    addHistory(QStringLiteral("E1"), 1, QStringLiteral("Fire"), QDate(2030, 1, 1));
    addHistory(QStringLiteral("E1"), 2, QStringLiteral("Ladders"), QDate(2030, 1, 1));
    // Only row 2 gets a value. Row 1 keeps an empty Userdate1 and so falls outside the limit set
    // on that field.
    employee().execute(QStringLiteral("UPDATE Training SET Userdate1 = :d WHERE IKey = 2"), {{QStringLiteral("d"), QDate(2024, 5, 1)}});
    TrnManEmployee ann{QStringLiteral("E1"), QStringLiteral("Ann"), QStringLiteral("Adams"), QStringLiteral("Rigger"), {}, {}, {}};
    // The key is in upper case although the field is called "Surname". The value differs from the
    // entry's own "Adams" so that the result shows which one was used.
    ann.fields.insert(QStringLiteral("SURNAME"), QStringLiteral("Adams-Smith"));
    GeneralReportOptions options;
    options.dateField = QStringLiteral("Userdate1");
    options.from = QDate(2024, 1, 1);
    options.fields = {*course, *first, *surname};
    const QList<GeneralReportRow> rows = GeneralReport(employee(), {ann}, options);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).key, 2);
    // The extra values follow the order of `options.fields`, and dates are written day first: 1
    // May 2024 becomes 01/05/2024.
    EXPECT_EQ(rows.at(0).extra, QStringList({QStringLiteral("01/01/2020"), QStringLiteral("01/05/2024"), QStringLiteral("Adams-Smith")}));
    // A dictionary date field that the table lacks, or a name that is no identifier, is refused.
    for (const char *bad : {"NoSuchCol", "DDate; drop table Training"}) {
        options.dateField = QString::fromLatin1(bad);
        // A column name cannot be bound like a value, so it has to be checked before it enters the
        // statement. The first name is well formed but unknown to the table; the second is no
        // identifier at all.
        EXPECT_THROW(GeneralReport(employee(), {ann}, options), DbError) << bad;
    }

    // The mandatory report's ticks, and a definition's extra fields, are kept.
    const QString folder = ReportDefinitionFolder(testenv::newDir(QStringLiteral("extra")));
    SaveMandatoryExtraFields(folder, {{QStringLiteral("Surname"), true}, {QStringLiteral("Post"), false}});
    EXPECT_TRUE(MandatoryExtraFieldTicked(folder, QStringLiteral("Surname")));
    EXPECT_FALSE(MandatoryExtraFieldTicked(folder, QStringLiteral("Post")));
    // A field that was never saved reads as not ticked.
    EXPECT_FALSE(MandatoryExtraFieldTicked(folder, QStringLiteral("Other")));
    GeneralReportDefinition d;
    d.name = QStringLiteral("With fields");
    d.filter = 2;
    d.fields = {{QStringLiteral("Course Date"), true}, {QStringLiteral("Surname"), false}};
    const GeneralReportDefinition back = LoadReportDefinition(SaveReportDefinition(folder, d));
    EXPECT_EQ(back.fields, d.fields);
    EXPECT_EQ(back.filter, 2);
}

TEST_P(TrainingManagerDb, ChartBarsAreTheScheduledPlanRowsWithBoundNames)
{
    EXPECT_EQ(trnchart::ChartColour(0), QColor(Qt::red));
    // The palette has 16 entries and wraps round: index 15 is the last colour and 16 starts again
    // at red.
    EXPECT_EQ(trnchart::ChartColour(16), QColor(Qt::red));
    EXPECT_EQ(trnchart::ChartColour(15), QColor(Qt::black));
    EXPECT_EQ(trnchart::ChartColour(1), QColor(0, 128, 0));
    EXPECT_EQ(trnchart::BarEnd(QDate(2024, 6, 10), 3), QDate(2024, 6, 13));
    // Only whole days are added, so 2.5 days from 10 June end on the 12th.
    EXPECT_EQ(trnchart::BarEnd(QDate(2024, 6, 10), 2.5), QDate(2024, 6, 12));

    const QString quoted = QStringLiteral("O'Brien \"Safe\" Course");
    for (const auto &[staff, key, course, scheduled] :
         {std::tuple{"E1", 1, quoted, QDate(2024, 6, 10)}, std::tuple{"E1", 2, QStringLiteral("Fire"), QDate()},
          std::tuple{"E2", 3, QStringLiteral("Fire"), QDate(2024, 7, 1)}})
        testsupport::TestSite::insertRow(employee(), QStringLiteral("TEmpTpl"),
                                         {{QStringLiteral("StaffNo"), QString::fromLatin1(staff)}, {QStringLiteral("IKey"), key},
                                          {QStringLiteral("ACourse"), course}, {QStringLiteral("ASubject"), QStringLiteral("Ladders")},
                                          {QStringLiteral("NDuration"), 3},
                                          {QStringLiteral("DScheduled"), scheduled.isValid() ? QVariant(scheduled) : QVariant(QMetaType(QMetaType::QDate))}});
    for (const auto &[staff, division] : {std::pair{"E1", "North"}, std::pair{"E2", "South"}})
        testsupport::TestSite::insertRow(employee(), QStringLiteral("Master"),
                                         {{QStringLiteral("StaffNo"), QString::fromLatin1(staff)}, {QStringLiteral("Division"), QString::fromLatin1(division)}});
    // The two Fire rows give one name, and the names are sorted.
    EXPECT_EQ(trnchart::PlannedCourses(employee()), QStringList({QStringLiteral("Fire"), quoted}));
    scheduler::EmployeeFilters filters;
    // The current employee's scheduled rows only.
    QList<trnchart::PlanBar> bars = trnchart::LoadPlanBars(employee(), trnchart::BarsStatement(false, QStringLiteral("E1"), filters, false, {}));
    // Row 2 also belongs to E1 but has no scheduled date, so it gets no bar.
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars.at(0).course, quoted);
    EXPECT_EQ(bars.at(0).end, QDate(2024, 6, 13));
    EXPECT_EQ(trnchart::LoadPlanBars(employee(), trnchart::BarsStatement(true, {}, filters, false, {})).size(), 2);
    // Neither plan row holds a division, so the filter depends on the Master rows inserted above.
    filters.division = QStringLiteral("South");
    bars = trnchart::LoadPlanBars(employee(), trnchart::BarsStatement(true, {}, filters, false, {}));
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars.at(0).staffNo, QStringLiteral("E2"));
    filters = {};
    EXPECT_TRUE(trnchart::LoadPlanBars(employee(), trnchart::BarsStatement(true, {}, filters, true, {})).isEmpty());
    // The fourth argument turns the course restriction on. With it, an empty list gives no bars,
    // while the calls above pass the same empty list with false and are not restricted.
    EXPECT_EQ(trnchart::LoadPlanBars(employee(), trnchart::BarsStatement(true, {}, filters, true, {quoted})).size(), 1);

    // Without a [Tplanner] section every colour reads 0; "legendtext" gets the month colour.
    const trnchart::TplannerColours none = trnchart::ReadTplannerColours();
    EXPECT_EQ(none.chartBack + none.axisBack + none.axisText + none.legendBack + none.monthNumber, 0);
    // Five different values make a mix-up between two colours visible when they are read back.
    trnchart::WriteTplannerColours({1, 2, 3, 4, 5});
    const trnchart::TplannerColours back = trnchart::ReadTplannerColours();
    EXPECT_EQ(back.axisText, 3);
    EXPECT_EQ(back.monthNumber, 5);
    EXPECT_EQ(IniFile(QStringLiteral("Reraru.Ini")).readInteger(QStringLiteral("Tplanner"), QStringLiteral("legendtext")), 5);
}

// Runs each TEST_P above once for every kind in the vector. Without this line they would have no
// parameters and would not run.
INSTANTIATE_TEST_SUITE_P(Drivers, TrainingManagerDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
