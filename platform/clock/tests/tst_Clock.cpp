#include "Clock.h"
#include "ProgressPace.h"
#include "UnityId.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

const char *const kChildMarker = "KESTRUM_CLOCK_TEST_CHILD";

// Runs this test program's ClockChild.PrintsNow with KESTRUM_TODAY set to the value; returns
// the child's exit code and what it printed.
std::pair<int, QString> runChild(const QString &value)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildMarker), QStringLiteral("1"));
    env.insert(QStringLiteral("KESTRUM_TODAY"), value);
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ClockChild.PrintsNow")});
    if (!p.waitForFinished(120000))
        return {-1, QStringLiteral("no end")};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

} } // namespace KESTRUM_UNITY_ID

using wallclock::ScopedClock;

TEST(Clock, ParsesTheTwoFormsOfTheVariable)
{
    const struct {
        const char *text;
        QDateTime expected;
    } cases[] = {
        {"2027-01-01", QDateTime(QDate(2027, 1, 1), QTime(12, 0))},
        {"2028-02-29", QDateTime(QDate(2028, 2, 29), QTime(12, 0))},
        {"2028-02-29T23:59:58", QDateTime(QDate(2028, 2, 29), QTime(23, 59, 58))},
        {"2026-12-31T00:00:00", QDateTime(QDate(2026, 12, 31), QTime(0, 0))},
        {"2027-02-29", {}},
        {"2027-1-1", {}},
        {"2027-01-01T25:00:00", {}},
        {"2027-01-01 08:00:00", {}},
        {"01/01/2027", {}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wallclock::parseMoment(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(Clock, AFixedClockStandsAndTheOneBeforeComesBack)
{
    const QDateTime before = wallclock::now();
    {
        const QDateTime leap(QDate(2028, 2, 29), QTime(23, 59, 59));
        ScopedClock fixed(leap);
        EXPECT_EQ(wallclock::now(), leap);
        EXPECT_EQ(wallclock::today(), QDate(2028, 2, 29));
        EXPECT_EQ(wallclock::currentTime(), QTime(23, 59, 59));
        {
            ScopedClock inner(QDate(2027, 1, 1));
            EXPECT_EQ(wallclock::now(), QDateTime(QDate(2027, 1, 1), QTime(12, 0)));
        }
        EXPECT_EQ(wallclock::now(), leap);
    }
    const QDateTime after = wallclock::now();
    EXPECT_LE(before, after);
    EXPECT_LT(before.secsTo(after), 3600);
}

TEST(Clock, AMovingClockRunsOnFromItsMomentWithTheRealTime)
{
    const QDateTime moment(QDate(2027, 12, 31), QTime(23, 59, 59, 998));
    QElapsedTimer timer;
    timer.start();
    ScopedClock moving(moment, ScopedClock::Moving);
    const QDateTime first = wallclock::now();
    QDateTime last = first;
    // Read until the clock has passed midnight by the real elapsed time: the day turns.
    while (last.date() == moment.date() && timer.elapsed() < 10000)
        last = wallclock::now();
    const qint64 elapsed = timer.elapsed();
    EXPECT_GE(first, moment);
    EXPECT_EQ(last.date(), QDate(2028, 1, 1));
    EXPECT_EQ(wallclock::today(), QDate(2028, 1, 1));
    EXPECT_LE(moment.msecsTo(last), elapsed + 1);
}

// Runs only as a child process of the tests of the variable.
TEST(ClockChild, PrintsNow)
{
    if (!qEnvironmentVariableIsSet(KESTRUM_UNITY_ID::kChildMarker))
        GTEST_SKIP() << "child process of another test";
    printf("now=%s\n", qPrintable(wallclock::now().toString(Qt::ISODate)));
    fflush(stdout);
}

TEST(Clock, TheVariableSetsTheClockOfTheProcess)
{
    const auto [code, output] = KESTRUM_UNITY_ID::runChild(QStringLiteral("2028-02-29T08:30:00"));
    EXPECT_EQ(code, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("now=2028-02-29T08:30:0"))) << output.toStdString();
    const auto [dayCode, dayOutput] = KESTRUM_UNITY_ID::runChild(QStringLiteral("2027-01-01"));
    EXPECT_EQ(dayCode, 0) << dayOutput.toStdString();
    EXPECT_TRUE(dayOutput.contains(QStringLiteral("now=2027-01-01T12:00:0"))) << dayOutput.toStdString();
}

TEST(Clock, AVariableOfAnotherFormStopsTheProgram)
{
    const auto [code, output] = KESTRUM_UNITY_ID::runChild(QStringLiteral("29/02/2028"));
    EXPECT_NE(code, 0);
    EXPECT_TRUE(output.contains(QStringLiteral("KESTRUM_TODAY=29/02/2028"))) << output.toStdString();
}

// The test run passes the variable on to every case: a run with it set stands on its date.
TEST(Clock, ARunWithTheVariableSetStandsOnItsDate)
{
    const QString value = qEnvironmentVariable("KESTRUM_TODAY");
    if (value.isEmpty())
        GTEST_SKIP() << "KESTRUM_TODAY is not set";
    const QDateTime set = wallclock::parseMoment(value);
    ASSERT_TRUE(set.isValid());
    const QDateTime now = wallclock::now();
    EXPECT_GE(now, set);
    EXPECT_LT(set.secsTo(now), 3600);
}

// A long job's progress is shown for its first and last step and then at most once an interval,
// however many rows fall in between; the steps come at the moments of the table.
TEST(ProgressPace, ShowsTheFirstAndLastStepAndThenOnceAnInterval)
{
    const struct
    {
        qint64 at;
        int done;
        int count;
        bool shown;
    } steps[] = {
        {0, 1, 1000, true},       // the first
        {5, 2, 1000, false},      // within the interval
        {199, 3, 1000, false},
        {200, 4, 1000, true},     // the interval has passed
        {250, 5, 1000, false},
        {1000, 600, 1000, true},  // a long row: shown at once after it
        {1001, 1000, 1000, true}, // the last, however soon
        {1002, 1, 1, true},       // a one-row job is always shown
    };
    qint64 now = 0;
    ProgressPace pace(200, [&now] { return now; });
    for (const auto &s : steps) {
        now = s.at;
        EXPECT_EQ(pace.due(s.done, s.count), s.shown) << "at " << s.at << " ms, step " << s.done;
    }
}
