#include "AbsenceTestSite.h"
#include "CopySite.h"
#include "UnityId.h"
#include "uDBBrowser.h"
#include "uHolSettings.h"
#include "uSettings.h"
#include "uSysNo.h"
#include "uWizEOY.h"
#include "logfile.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <iostream>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace { namespace KESTRUM_UNITY_ID {

using absencetest::at;

TEST(YearEndFigures, TheCarryIsCappedAndTheProposalExists)
{
    const struct
    {
        bool carryOver;
        int cap;
        double remaining;
        double carry;
    } carries[] = {{true, 5, 7.5, 5}, {true, 5, 3.5, 3.5}, {true, 5, -2, 0}, {false, 5, 7.5, 0}, {true, 0, 4, 0}};
    for (const auto &c : carries)
        EXPECT_EQ(CarryForwardOf(c.carryOver, c.cap, c.remaining), c.carry) << c.remaining;
    EXPECT_EQ(ProposedNextYearEnd(QDate(2026, 12, 31)), QDate(2027, 12, 31));
    EXPECT_EQ(ProposedNextYearEnd(QDate(2024, 2, 29)), QDate(2025, 2, 28));
    EXPECT_EQ(ProposedNextYearEnd(QDate(2027, 2, 28)), QDate(2028, 2, 28));
    EXPECT_EQ(YearEndPeriodName(QDate(2026, 1, 1), QDate(2026, 12, 31)),
              QStringLiteral("Holidays Allowance for 01/01/2026 until 31/12/2026"));
}

// Every employee gets 25 days; the library fails for the staff number "FAIL". Notes the
// current employee database (name|location) each time the library is opened.
class FixedAllowances : public YearEndAllowances
{
public:
    void open(Database &) override
    {
        ++opens;
        currents << GetCurrentDatabaseName() + QLatin1Char('|') + GetCurrentDatabaseLocation();
    }
    double allowance(const QVariantMap &e, int, const QDate &start, const QDate &) override
    {
        lastStart = start;
        if (e.value(QStringLiteral("STAFFNO")).toString() == QLatin1String("FAIL"))
            throw std::runtime_error("the library failed");
        return 25;
    }
    void close() override {}
    int opens = 0;
    QDate lastStart;
    QStringList currents;
};

class YearEnd : public absencetest::AbsenceSite
{
protected:
    void SetUp() override
    {
        AbsenceSite::SetUp();
        if (IsSkipped())
            return;
        StoreLeaveYear(dm->qryParams, QDate(2026, 1, 1), QDate(2026, 12, 31));
        dm->qryParams.close();
        addScheme(1, QStringLiteral("Standard"));
        addScheme(2, QStringLiteral("Variable"), QStringLiteral("Days"), true);
        for (int scheme : {1, 2})
            testsupport::EditHolidayScheme(*dm, scheme, {{QStringLiteral("LCarryOver"), QStringLiteral("True")}, {QStringLiteral("ICarryForward"), 5}});
        second = &newEmployeeDatabase(QStringLiteral("Two"));
        databases = {{QStringLiteral("One"), QStringLiteral("1"), true}, {QStringLiteral("Two"), QStringLiteral("2"), true}};
        // A: remaining 7.5 carries 5; B: manual on a variable scheme keeps 30; C: no scheme;
        // D: a leaver, still rolled; E (second database): remaining -2.
        addEmployee(employee(), QStringLiteral("A"), 1, {{QStringLiteral("LeaveRemaining"), 7.5}});
        addEmployee(employee(), QStringLiteral("B"), 2,
                    {{QStringLiteral("LManHol"), QStringLiteral("TRUE")}, {QStringLiteral("LeaveAllowance"), 30}, {QStringLiteral("LeaveRemaining"), 1}});
        addEmployee(employee(), QStringLiteral("C"), 9, {{QStringLiteral("LeaveRemaining"), 4}, {QStringLiteral("PostName"), QStringLiteral("Clerk")}});
        addEmployee(employee(), QStringLiteral("D"), 1, {{QStringLiteral("LeaveRemaining"), 2}, {QStringLiteral("DateOfLeaving"), at(2026, 6, 30)}});
        addEmployee(*second, QStringLiteral("E"), 1, {{QStringLiteral("LeaveRemaining"), -2}});
        testsupport::TestSite::insertRow(employee(), QStringLiteral("ExtraDays"),
                                         {{QStringLiteral("staffno"), QStringLiteral("A")}, {QStringLiteral("ikey"), 1},
                                          {QStringLiteral("nextra"), 2}, {QStringLiteral("DExtra"), at(2027, 5, 1)}});
        testsupport::TestSite::insertRow(employee(), QStringLiteral("ExtraDays"),
                                         {{QStringLiteral("staffno"), QStringLiteral("A")}, {QStringLiteral("ikey"), 2},
                                          {QStringLiteral("nextra"), 9}, {QStringLiteral("DExtra"), at(2026, 5, 1)}});
    }

    EmployeeDatabaseOpener opener()
    {
        return [this](const QString &which) {
            return dbtest::connect(testsupport::TestSite::target(which == databases.first().location ? employee() : *second));
        };
    }

    // The leave columns of every employee, Params and the archive, as one text to compare.
    QString snapshot()
    {
        QString text;
        for (Database *db : {&employee(), second}) {
            for (const QVariantList &row :
                 db->select(QStringLiteral("SELECT StaffNo, LeaveAllowance, LeaveTaken, LeaveCF, nExtraDays, LeaveRemaining FROM Master ORDER BY StaffNo")).rows) {
                for (const QVariant &v : row)
                    text += v.toString() + QLatin1Char('|');
                text += QLatin1Char('\n');
            }
            for (const QVariantList &row :
                 db->select(QStringLiteral("SELECT STAFFNO, periodName, Allowance, CarryForward, Allowanceremaining FROM EmpEOY ORDER BY STAFFNO")).rows) {
                for (const QVariant &v : row)
                    text += v.toString() + QLatin1Char('|');
                text += QLatin1Char('\n');
            }
        }
        for (const QVariant &v : hr().select(QStringLiteral("SELECT CurrentLeaveYear, LeaveYearStartMonth, LeaveYearStartDay, LeaveYearEndDate FROM Params")).rows.value(0))
            text += v.toString() + QLatin1Char('|');
        return text;
    }

    void archiveAll()
    {
        const YearEndSchemes schemes = ReadYearEndSchemes(hr());
        const YearEndPeriod period = ClosingLeavePeriod(hr());
        WriteYearEndArchive(employee(), BuildYearEndReview(employee(), schemes, period, true), period, log());
        WriteYearEndArchive(*second, BuildYearEndReview(*second, schemes, period, true), period, log());
    }

    double value(Database &db, const QString &staffNo, const QString &column)
    {
        return db.scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM Master WHERE StaffNo = :s"), {{QStringLiteral("s"), staffNo}}).toDouble();
    }

    Database *second = nullptr;
    QList<YearEndDatabase> databases;
    FixedAllowances allowances;
};

TEST_P(YearEnd, TheSelectionIsKeptInEoyIni)
{
    const QList<DatabaseListEntry> list{{QStringLiteral("One"), {}, QStringLiteral("1")}, {QStringLiteral("Two"), {}, QStringLiteral("2")},
                                        {QString(), {}, QStringLiteral("3")}};
    QList<YearEndDatabase> chosen = LoadDatabaseSelection(list);
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_TRUE(chosen[0].selected && chosen[1].selected);
    chosen[1].selected = false;
    SaveDatabaseSelection(chosen);
    EXPECT_EQ(IniFile(YearEndSelectionFileName()).readString(QStringLiteral("Database"), QStringLiteral("Two")), QStringLiteral("0"));
    const QList<YearEndDatabase> again = LoadDatabaseSelection(list);
    EXPECT_TRUE(again[0].selected);
    EXPECT_FALSE(again[1].selected);
    EXPECT_FALSE(IsDatabaseSelected(again, QStringLiteral("two")));
    EXPECT_TRUE(IsDatabaseSelected(again, QStringLiteral("Three")));
}

TEST_P(YearEnd, TheReviewLeavesLeaversOutAndASecondArchiveRewritesTheRow)
{
    const YearEndPeriod period = ClosingLeavePeriod(hr());
    EXPECT_EQ(period.start, QDate(2026, 1, 1));
    EXPECT_EQ(period.end, QDate(2026, 12, 31));
    const QList<YearEndReviewRow> review = BuildYearEndReview(employee(), ReadYearEndSchemes(hr()), period, true);
    QStringList staff;
    for (const YearEndReviewRow &row : review)
        staff << row.staffNo;
    EXPECT_EQ(staff, QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(review[0].carryPreview, QStringLiteral("5"));
    EXPECT_EQ(review[0].scheme, QStringLiteral("Standard"));
    EXPECT_TRUE(review[2].scheme.isEmpty());
    EXPECT_TRUE(review[2].carryPreview.isEmpty());
    EXPECT_EQ(BuildYearEndReview(employee(), ReadYearEndSchemes(hr()), period, false).size(), 4);

    archiveAll();
    employee().execute(QStringLiteral("UPDATE Master SET LeaveRemaining = 6 WHERE StaffNo = 'A'"));
    archiveAll();
    EXPECT_EQ(employee().scalar(QStringLiteral("SELECT count(*) FROM EmpEOY")).toInt(), 3);
    EXPECT_EQ(employee().scalar(QStringLiteral("SELECT Allowanceremaining FROM EmpEOY WHERE STAFFNO = 'A'")).toDouble(), 6);
    EXPECT_EQ(employee().scalar(QStringLiteral("SELECT periodName FROM EmpEOY WHERE STAFFNO = 'A'")).toString(), period.name());
    // The keys of the first archive came as one block.
    EXPECT_EQ(employee().scalar(QStringLiteral("SELECT max(IKEY) - min(IKEY) FROM EmpEOY")).toInt(), 2);
}

TEST_P(YearEnd, TheRollCarriesCountsTheNewExtraDaysAndListsMissingSchemes)
{
    // A database made before the roll was recorded gets its table on first use.
    second->execute(QStringLiteral("DROP TABLE EmpEOYRoll"));
    const QStringList errors = RunYearEndRoll(hr(), databases, QDate(2027, 12, 31), log(), opener(), &allowances);
    EXPECT_EQ(allowances.opens, 2); // one library object per database
    EXPECT_EQ(allowances.lastStart, QDate(2027, 1, 1));
    const struct
    {
        const char *staffNo;
        double allowance, carry, extra, remaining;
    } expected[] = {{"A", 25, 5, 2, 32}, {"B", 30, 1, 0, 31}, {"C", 0, 0, 0, 0}, {"D", 25, 2, 0, 27}};
    for (const auto &e : expected) {
        const QString s = QLatin1String(e.staffNo);
        EXPECT_EQ(value(employee(), s, QStringLiteral("LeaveAllowance")), e.allowance) << e.staffNo;
        EXPECT_EQ(value(employee(), s, QStringLiteral("LeaveCF")), e.carry) << e.staffNo;
        EXPECT_EQ(value(employee(), s, QStringLiteral("nExtraDays")), e.extra) << e.staffNo;
        EXPECT_EQ(value(employee(), s, QStringLiteral("LeaveRemaining")), e.remaining) << e.staffNo;
        EXPECT_EQ(value(employee(), s, QStringLiteral("LeaveTaken")), 0) << e.staffNo;
    }
    EXPECT_EQ(value(*second, QStringLiteral("E"), QStringLiteral("LeaveCF")), 0);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("C - Clerk"))) << errors[0].toStdString();
    const ResultSet params = hr().select(QStringLiteral("SELECT * FROM Params"));
    EXPECT_EQ(params.value(0, QStringLiteral("CurrentLeaveYear")).toInt(), 2027);
    EXPECT_EQ(params.value(0, QStringLiteral("LeaveYearStartMonth")).toInt(), 1);
    EXPECT_EQ(params.value(0, QStringLiteral("LeaveYearStartDay")).toInt(), 1);
    EXPECT_EQ(params.value(0, QStringLiteral("LeaveYearEndDate")).toDateTime().date(), QDate(2027, 12, 31));
    EXPECT_FALSE(UnfinishedYearEnd(hr()).has_value());

    WriteYearEndErrorLog({});
    QFile file(YearEndErrorLogName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), 0);
}

TEST_P(YearEnd, EachDatabaseIsRolledAsTheCurrentOneAndAFailedAllowanceIsKept)
{
    SetCurrentDatabase(QStringLiteral("Home"), QStringLiteral("home-location"));
    addEmployee(*second, QStringLiteral("FAIL"), 1,
                {{QStringLiteral("LeaveAllowance"), 18}, {QStringLiteral("LeaveRemaining"), 3}, {QStringLiteral("PostName"), QStringLiteral("Fitter")}});
    const QStringList errors = RunYearEndRoll(hr(), databases, QDate(2027, 12, 31), log(), opener(), &allowances);
    // The library worked on each database in turn, and the one current before is current again.
    EXPECT_EQ(allowances.currents, (QStringList{QStringLiteral("One|1"), QStringLiteral("Two|2")}));
    EXPECT_EQ(GetCurrentDatabaseName(), QStringLiteral("Home"));
    EXPECT_EQ(GetCurrentDatabaseLocation(), QStringLiteral("home-location"));
    // FAIL keeps its 18 and carries its 3: 21 remain; E beside it is rolled as usual.
    EXPECT_EQ(value(*second, QStringLiteral("FAIL"), QStringLiteral("LeaveAllowance")), 18);
    EXPECT_EQ(value(*second, QStringLiteral("FAIL"), QStringLiteral("LeaveCF")), 3);
    EXPECT_EQ(value(*second, QStringLiteral("FAIL"), QStringLiteral("LeaveRemaining")), 21);
    EXPECT_EQ(value(*second, QStringLiteral("E"), QStringLiteral("LeaveAllowance")), 25);
    // Error.Log names it beside the employee without a scheme.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("C - Clerk"))) << errors[0].toStdString();
    EXPECT_EQ(errors[1], YearEndAllowanceFailure(QStringLiteral("FAIL"), QStringLiteral("Fitter"), 18, QStringLiteral("the library failed")));
    EXPECT_TRUE(errors[1].contains(QStringLiteral("stays 18"))) << errors[1].toStdString();
}

TEST_P(YearEnd, TheRollLogsEachEmployeeAndAChangeMadeMeanwhileRollsNothingBack)
{
    const YearEndSchemes schemes = ReadYearEndSchemes(hr());
    // Another user changes B's remaining leave while the figures are computed: the roll of
    // the database is refused as a whole.
    struct Meddling : FixedAllowances
    {
        Database *db = nullptr;
        double allowance(const QVariantMap &e, int scheme, const QDate &start, const QDate &end) override
        {
            if (db) {
                db->execute(QStringLiteral("UPDATE Master SET LeaveRemaining = 99 WHERE StaffNo = 'D'"));
                db = nullptr;
            }
            return FixedAllowances::allowance(e, scheme, start, end);
        }
    } meddling;
    meddling.db = &employee();
    EXPECT_THROW(RollHolidayYear(employee(), schemes, QDate(2027, 1, 1), QDate(2027, 12, 31), log(), meddling), DbError);
    EXPECT_EQ(value(employee(), QStringLiteral("D"), QStringLiteral("LeaveRemaining")), 99);
    EXPECT_EQ(value(employee(), QStringLiteral("A"), QStringLiteral("LeaveRemaining")), 7.5);
    EXPECT_EQ(employee().scalar(QStringLiteral("SELECT count(*) FROM EmpEOYRoll")).toInt(), 0);
    EXPECT_TRUE(log().Lines().isEmpty());

    // Rolled again: one line per employee and one for the record of the roll, each naming
    // the columns it changed with their old and new values.
    const YearEndRollResult result = RollHolidayYear(employee(), schemes, QDate(2027, 1, 1), QDate(2027, 12, 31), log(), allowances);
    EXPECT_EQ(result.rolled, 4);
    const QStringList lines = ReadAuditFile(log().LogFileName());
    QStringList master;
    for (const QString &line : lines)
        if (line.startsWith(QLatin1String("RM,")) && line.contains(QLatin1String(",Master,")))
            master << line;
    ASSERT_EQ(master.size(), 4) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(master[0].contains(QStringLiteral(",StaffNo,A,A,")) && master[0].contains(QStringLiteral(",LeaveRemaining,7.5,32")))
        << master[0].toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral(",EmpEOYRoll,")).size(), 1);
}

TEST_P(YearEnd, AnUntickedDatabaseIsLeftAndABadNewYearRollsNothing)
{
    databases[1].selected = false;
    EXPECT_THROW(RunYearEndRoll(hr(), databases, QDate(2026, 6, 30), log(), opener(), &allowances), std::exception);
    EXPECT_EQ(value(employee(), QStringLiteral("A"), QStringLiteral("LeaveCF")), 2);
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT CurrentLeaveYear FROM Params")).toInt(), 2026);
    RunYearEndRoll(hr(), databases, QDate(2027, 12, 31), log(), opener(), &allowances);
    EXPECT_EQ(value(employee(), QStringLiteral("A"), QStringLiteral("LeaveCF")), 5);
    EXPECT_EQ(value(*second, QStringLiteral("E"), QStringLiteral("LeaveCF")), 2);
    EXPECT_EQ(value(*second, QStringLiteral("E"), QStringLiteral("LeaveAllowance")), 10);
}

// A run broken off between any two steps and run again ends as one clean run: Params moved
// once, each database rolled once. So with the allowances the calculation library works out
// on its own connections, which on a server site log in as the site's own database user.
TEST_P(YearEnd, ARunBrokenOffIsFinishedByRunningItAgain)
{
    struct Stop
    {
    };
    const struct
    {
        YearEndStep step;
        const char *database;
    } points[] = {{YearEndStep::ParamsMoved, ""}, {YearEndStep::DatabaseRolled, "One"}, {YearEndStep::DatabaseRolled, "Two"}};
    bool firstSite = true; // the fixture's own, as the case starts
    for (const bool byLibrary : {false, true}) {
        SCOPED_TRACE(byLibrary ? "the library's allowances" : "fixed allowances");
        std::unique_ptr<automation::ScopedFactory> calculation;
        // Back to the state before the run: a new site, with the library's own object where
        // the case asks for it.
        const auto newSite = [&] {
            calculation.reset();
            if (!firstSite) {
                TearDown();
                SetUp();
            }
            firstSite = false;
            archiveAll();
            if (!byLibrary)
                return;
            // The library connects to each database where the list has it.
            databases = {{QStringLiteral("One"), ReadCurrentDatabaseLocation(), true}};
            for (const DatabaseListEntry &entry : SharedDatabaseList()) {
                if (entry.name == QLatin1String("Two"))
                    databases.append({entry.name, entry.location, true});
            }
            calculation = std::make_unique<automation::ScopedFactory>(QStringLiteral("Vasselin.koAbsence"),
                                                                          [] { return std::make_shared<vasselin::TkoAbsence>(); });
        };
        YearEndAllowances *given = byLibrary ? nullptr : &allowances;
        newSite();
        const QString before = snapshot();
        const QStringList cleanErrors = RunYearEndRoll(hr(), databases, QDate(2027, 12, 31), log(), opener(), given);
        const QString clean = snapshot();
        ASSERT_NE(before, clean);
        // Every employee with a scheme is rolled; C, whose scheme is missing, is named.
        EXPECT_EQ(cleanErrors.size(), 1) << cleanErrors.join(QLatin1Char('|')).toStdString();
        for (const auto &point : points) {
            newSite();
            ASSERT_EQ(snapshot(), before);
            const YearEndFaultHook breakOff = [&point](YearEndStep step, const QString &database) {
                if (step == point.step && database == QLatin1String(point.database))
                    throw Stop{};
            };
            EXPECT_THROW(RunYearEndRoll(hr(), databases, QDate(2027, 12, 31), log(), opener(), given, {}, breakOff), Stop);
            ASSERT_TRUE(UnfinishedYearEnd(hr()).has_value());
            // The rerun takes the year of the broken run, whatever date it is given.
            RunYearEndRoll(hr(), databases, QDate(2028, 12, 31), log(), opener(), given);
            EXPECT_EQ(snapshot(), clean) << point.database;
            for (Database *db : {&employee(), second})
                EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM EmpEOYRoll")).toInt(), 1) << point.database;
        }
        calculation.reset();
    }
}

// The same when the process is killed between the steps (a child process runs the roll and
// kills itself at the point; the test reruns the roll to the end).
TEST_P(YearEnd, ARunKilledBetweenStepsIsFinishedByRunningItAgain)
{
    if (GetParam() != QLatin1String("sqlite"))
        GTEST_SKIP() << "a client library's connection is not carried into a child process";
    archiveAll();
    RunYearEndRoll(hr(), databases, QDate(2027, 12, 31), log(), opener(), &allowances);
    const QString clean = snapshot();
    const struct
    {
        YearEndStep step;
        const char *database;
    } points[] = {{YearEndStep::ParamsMoved, ""}, {YearEndStep::DatabaseRolled, "One"}, {YearEndStep::DatabaseRolled, "Two"}};
    for (const auto &point : points) {
        TearDown();
        SetUp();
        archiveAll();
        const YearEndFaultHook kill = [&point](YearEndStep step, const QString &database) {
            if (step == point.step && database == QLatin1String(point.database))
                ::raise(SIGKILL);
        };
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                RunYearEndRoll(hr(), databases, QDate(2027, 12, 31), log(), opener(), &allowances, {}, kill);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << point.database;
        ASSERT_TRUE(UnfinishedYearEnd(hr()).has_value());
        RunYearEndRoll(hr(), databases, QDate(2027, 12, 31), log(), opener(), &allowances);
        EXPECT_EQ(snapshot(), clean) << point.database;
    }
}

constexpr const char *kYearEndChild = "KESTRUM_YEAR_END_COPY";

// Runs only as a child process of TwoYearEndsStartedAtOnceRollEachDatabaseOnce: a user of the
// site with connections of its own, which in each round waits to be told to go, runs the roll
// to the round's year and says how it ended (0 rolled, 3 refused as the second, 2 failed).
TEST(YearEndChild, Rounds)
{
    const QString setting = qEnvironmentVariable(kYearEndChild);
    if (setting.isEmpty())
        GTEST_SKIP() << "child process of another test";
    ScriptedDialogService::installNew();
    // the site, then the second employee database and the rounds
    testsupport::CopySite site(setting.split(QLatin1Char('\n')));
    const QStringList secondTarget = site.extra(0).split(QLatin1Char('|'));
    std::unique_ptr<Database> second = dbtest::connect(dbtest::Target{secondTarget.value(0), secondTarget.mid(1)}, QStringLiteral("Employee"));
    const QList<YearEndDatabase> databases = {{QStringLiteral("One"), QStringLiteral("1"), true}, {QStringLiteral("Two"), QStringLiteral("2"), true}};
    const EmployeeDatabaseOpener opener = [&](const QString &which) {
        return dbtest::connect(testsupport::TestSite::target(which == QLatin1String("1") ? *site.employee : *second));
    };
    FixedAllowances allowances;
    std::string line;
    for (int round = 1; round <= site.extra(1).toInt(); ++round) {
        std::cout << "READY" << std::endl;
        std::getline(std::cin, line);
        int code = 0;
        try {
            RunYearEndRoll(*site.setup, databases, QDate(2026 + round, 12, 31), site.log, opener, &allowances);
        } catch (const DbError &e) {
            code = e.isRecordChanged() || e.message().contains(QLatin1String("another user"), Qt::CaseInsensitive) ? 3 : 2;
            std::cout << "ERROR " << e.what() << std::endl;
        } catch (const std::runtime_error &e) {
            code = QString::fromUtf8(e.what()).contains(QLatin1String("must end after")) ? 3 : 2;
            std::cout << "ERROR " << e.what() << std::endl;
        } catch (...) {
            code = 2;
        }
        std::cout << "RESULT " << code << std::endl;
    }
}

// Two users start the year end at the same moment, year after year (two copies of the program,
// each with its own connections, told to go together): the leave year moves once a round, each
// database is rolled once a round, with one record of the roll and its one change-log line, and
// no run is left unfinished. The copy that comes second is refused (the year has moved
// meanwhile) or finishes the same run without rolling anything twice.
TEST_P(YearEnd, TwoYearEndsStartedAtOnceRollEachDatabaseOnce)
{
    const int rounds = 12;
    const QString auditFile = log().LogFileName();
    testsupport::ChildCopy copies[2];
    const char *const users[] = {"ann", "bob"};
    testsupport::StartCopies(copies, QStringLiteral("YearEndChild.Rounds"), kYearEndChild, users, employee(), hr(), auditFile,
                             [&](const QString &) { return QStringList{testsupport::CopyTargetText(*second), QString::number(rounds)}; });
    for (int round = 1; round <= rounds; ++round) {
        for (testsupport::ChildCopy &c : copies)
            ASSERT_FALSE(c.waitFor(QStringLiteral("READY")).isEmpty()) << c.output();
        for (testsupport::ChildCopy &c : copies)
            ASSERT_TRUE(c.send("go")); // both start together
        int finished = 0;
        for (testsupport::ChildCopy &c : copies) {
            const QString result = c.waitFor(QStringLiteral("RESULT "));
            ASSERT_FALSE(result.isEmpty()) << c.output();
            const int code = result.mid(7).toInt();
            EXPECT_TRUE(code == 0 || code == 3) << "round " << round << " exit " << code << ": " << c.output();
            finished += code == 0;
        }
        EXPECT_GE(finished, 1) << "round " << round;
        EXPECT_EQ(hr().scalar(QStringLiteral("SELECT CurrentLeaveYear FROM Params")).toInt(), 2026 + round);
        EXPECT_EQ(hr().scalar(QStringLiteral("SELECT count(*) FROM EOYRun WHERE Finished = 0")).toInt(), 0) << "round " << round;
        EXPECT_EQ(hr().scalar(QStringLiteral("SELECT count(*) FROM EOYRun")).toInt(), round);
        for (Database *db : {&employee(), second}) {
            DeliverPendingAuditLines(*db);
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM EmpEOYRoll")).toInt(), round) << "round " << round;
        }
        EXPECT_EQ(ReadAuditFile(auditFile).filter(QStringLiteral(",EmpEOYRoll,")).size(), 2 * round) << "round " << round;
        if (HasFailure())
            break;
    }
    for (testsupport::ChildCopy &c : copies)
        EXPECT_EQ(c.finish(), 0) << c.output();
}

INSTANTIATE_TEST_SUITE_P(Drivers, YearEnd, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
