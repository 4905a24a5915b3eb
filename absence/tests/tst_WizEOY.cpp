#include "AbsenceTestSite.h"
#include "UnityId.h"
#include "uHolSettings.h"
#include "uSysNo.h"
#include "uWizEOY.h"
#include "logfile.h"

#include <QDir>
#include <QFile>
#include <cstdio>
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
        return [this](const QString &which) { return dbtest::connect(testsupport::TestSite::target(which == QLatin1String("1") ? employee() : *second)); };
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
// once, each database rolled once.
TEST_P(YearEnd, ARunBrokenOffIsFinishedByRunningItAgain)
{
    archiveAll();
    const QString before = snapshot();
    RunYearEndRoll(hr(), databases, QDate(2027, 12, 31), log(), opener(), &allowances);
    const QString clean = snapshot();
    ASSERT_NE(before, clean);

    struct Stop
    {
    };
    const struct
    {
        YearEndStep step;
        const char *database;
    } points[] = {{YearEndStep::ParamsMoved, ""}, {YearEndStep::DatabaseRolled, "One"}, {YearEndStep::DatabaseRolled, "Two"}};
    for (const auto &point : points) {
        // Back to the state before the run: a new site.
        TearDown();
        SetUp();
        archiveAll();
        ASSERT_EQ(snapshot(), before);
        const YearEndFaultHook breakOff = [&point](YearEndStep step, const QString &database) {
            if (step == point.step && database == QLatin1String(point.database))
                throw Stop{};
        };
        EXPECT_THROW(RunYearEndRoll(hr(), databases, QDate(2027, 12, 31), log(), opener(), &allowances, {}, breakOff), Stop);
        ASSERT_TRUE(UnfinishedYearEnd(hr()).has_value());
        // The rerun takes the year of the broken run, whatever date it is given.
        RunYearEndRoll(hr(), databases, QDate(2028, 12, 31), log(), opener(), &allowances);
        EXPECT_EQ(snapshot(), clean) << point.database;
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

// Two users start the year end at the same moment, year after year (two processes, each with
// its own connections, released together): the leave year moves once a round, each database is
// rolled once a round, with one record of the roll and its one change-log line, and no run is
// left unfinished. The copy that comes second is refused (the year has moved meanwhile) or
// finishes the same run without rolling anything twice.
TEST_P(YearEnd, TwoYearEndsStartedAtOnceRollEachDatabaseOnce)
{
    if (GetParam() != QLatin1String("sqlite"))
        GTEST_SKIP() << "a client library's connection is not carried into a child process";
    const int rounds = 12;
    const dbtest::Target setup = testsupport::TestSite::target(hr());
    const QString auditFile = log().LogFileName();
    for (int round = 1; round <= rounds; ++round) {
        const QDate newEnd(2026 + round, 12, 31);
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::fflush(nullptr);
        pid_t children[2];
        for (pid_t &child : children) {
            child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                int code = 0;
                try {
                    std::unique_ptr<Database> vezoza = dbtest::connect(setup, QStringLiteral("Vezoza-VU"));
                    TLogFile own;
                    own.setLogFileName(auditFile);
                    char byte = 0;
                    ::close(go[1]);
                    if (::read(go[0], &byte, 1) != 1)
                        ::_exit(4);
                    RunYearEndRoll(*vezoza, databases, newEnd, own, opener(), &allowances);
                } catch (const DbError &e) {
                    code = e.isRecordChanged() || e.message().contains(QLatin1String("another user")) ? 3 : 2;
                    if (code == 2)
                        std::fprintf(stderr, "%s\n", e.what());
                } catch (const std::runtime_error &e) {
                    code = QString::fromUtf8(e.what()).contains(QLatin1String("must end after")) ? 3 : 2;
                    if (code == 2)
                        std::fprintf(stderr, "%s\n", e.what());
                } catch (...) {
                    code = 2;
                }
                std::fflush(nullptr);
                ::_exit(code);
            }
        }
        ::close(go[0]);
        ASSERT_EQ(::write(go[1], "gg", 2), 2); // both start together
        ::close(go[1]);
        int finished = 0;
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status)) << "round " << round;
            EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3) << "round " << round << " exit " << WEXITSTATUS(status);
            finished += WEXITSTATUS(status) == 0;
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
}

INSTANTIATE_TEST_SUITE_P(Drivers, YearEnd, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
