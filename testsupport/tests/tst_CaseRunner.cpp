/*
 * Tests the case runner by handing it small callables in place of real test runs: the runner forks
 * a child for a case, and the child answers through its exit status. Crashes, timeouts and leak
 * checker breakdowns can thus be staged while this process lives on. What a child changes in
 * memory is lost with it, so state that must outlast one child goes into a file. Cases that set
 * the GoogleTest filter put it back afterwards.
 */
#include "CaseRunner.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <unistd.h>

TEST(CaseRunner, FiltersChooseCasesAsGoogleTestDoes)
{
    struct Case
    {
        const char *filter;
        const char *name;
        bool chosen;
    };
    // A colon separates alternatives and a dash starts the exclusions; with exclusions alone,
    // every other name is chosen. A pattern must cover the whole name: "*a*b*" takes "xaxxbx"
    // because its last star absorbs the final x, while "*a*b" does not.
    const Case cases[] = {
        {"*", "Suite.Case", true},
        {"", "Suite.Case", true},
        {"Suite.*", "Suite.Case", true},
        {"Suite.*", "SuiteTwo.Case", false},
        {"Drivers/Db.*", "Drivers/Db.Reads/sqlite", true},
        {"*.Reads/s?lite", "Drivers/Db.Reads/sqlite", true},
        {"Other.*:Suite.C*", "Suite.Case", true},
        {"Suite.*-Suite.Case", "Suite.Case", false},
        {"Suite.*-Suite.Other:*Case", "Suite.Case", false},
        {"-*firebird", "Drivers/Db.Reads/sqlite", true},
        {"-*firebird", "Drivers/Db.Reads/firebird", false},
        {"Suite.Case", "Suite.CaseTwo", false},
        {"*a*b*", "xaxxbx", true},
        {"*a*b", "xaxxbx", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(caserunner::filterMatches(c.filter, c.name), c.chosen) << c.filter << " " << c.name;
}

TEST(CaseRunner, TheSelectionIsTheFiltersCasesWithoutDisabledOnes)
{
    const std::string kept = GTEST_FLAG_GET(filter);
    GTEST_FLAG_SET(filter, "CaseRunner.*");
    const std::vector<std::string> chosen = caserunner::selectedCases();
    GTEST_FLAG_SET(filter, kept);
    // The names stand in order of definition, so adding, renaming or moving a case of this suite
    // means changing this list too.
    EXPECT_EQ(chosen, (std::vector<std::string>{"CaseRunner.FiltersChooseCasesAsGoogleTestDoes",
                                                "CaseRunner.TheSelectionIsTheFiltersCasesWithoutDisabledOnes",
                                                "CaseRunner.EachCaseRunsInAChildAndEveryFailureCounts",
                                                "CaseRunner.OnlyALeakCheckerBreakdownAfterAPassedCaseRunsItAgain",
                                                "CaseRunner.TheSharedStartIsMadeOnceAndEveryChildInheritsIt",
                                                "CaseRunner.ThreadsAreCounted"}));
}

TEST(CaseRunner, EachCaseRunsInAChildAndEveryFailureCounts)
{
    const std::string kept = GTEST_FLAG_GET(filter);
    const pid_t self = getpid();
    // Each child reports through its exit status what it saw: its own process, and the filter
    // set to its case alone.
    const auto check = [self] {
        // Status 3 means the callable ran in the parent, and 4 below that the filter did not name
        // a single expected case; either spoils the expected 0.
        if (getpid() == self)
            return 3;
        const std::string name = GTEST_FLAG_GET(filter);
        if (name == "A.Passes")
            return 0;
        if (name == "A.Fails")
            return 1;
        if (name == "A.Crashes")
            std::abort();
        // The default action of SIGALRM ends the process, so a timeout is staged without waiting
        // for one.
        if (name == "A.RunsOutOfTime")
            raise(SIGALRM);
        return 4;
    };
    EXPECT_EQ(caserunner::runEach({"A.Passes", "A.Passes"}, check, 60), 0);
    // The failure must outlast the pass that follows it: the result is 1, not the last child's 0.
    EXPECT_EQ(caserunner::runEach({"A.Passes", "A.Fails", "A.Passes"}, check, 60), 1);
    EXPECT_EQ(caserunner::runEach({"A.Crashes"}, check, 60), 1);
    EXPECT_EQ(caserunner::runEach({"A.RunsOutOfTime"}, check, 60), 1);
    EXPECT_EQ(caserunner::runEach({}, check, 60), 0);
    GTEST_FLAG_SET(filter, kept);
}

namespace {
QString g_flag;

// What the leak checker does when it breaks down at a child's exit.
void breakDown()
{
    std::fputs("==1==LeakSanitizer has encountered a fatal error.\n", stderr);
    std::fflush(stderr);
    // Already inside an exit handler, where calling exit again is undefined; _exit replaces the
    // case's status 0 with 1.
    _exit(1);
}
} // namespace

TEST(CaseRunner, OnlyALeakCheckerBreakdownAfterAPassedCaseRunsItAgain)
{
    // Outside this process's test folder, which a child that exits normally removes as its own.
    g_flag = QDir::tempPath() + QStringLiteral("/kestrum-caserunner-%1").arg(getpid());
    QFile::remove(g_flag);
    const auto breaksDownOnce = [] {
        // The first child finds no file, creates it and breaks down at exit; the second finds it
        // and exits with 0.
        if (!QFile::exists(g_flag)) {
            QFile(g_flag).open(QIODevice::WriteOnly);
            std::atexit(breakDown);
        }
        return 0;
    };
    EXPECT_EQ(caserunner::runEach({"A.Passes"}, breaksDownOnce, 60), 0);
    // Proves that the breakdown took place, so the 0 above came from a second run.
    EXPECT_TRUE(QFile::exists(g_flag));

    const auto alwaysBreaksDown = [] {
        std::atexit(breakDown);
        return 0;
    };
    EXPECT_EQ(caserunner::runEach({"A.Passes"}, alwaysBreaksDown, 60), 1);

    // A case that failed is not run again, whatever the checker said.
    const auto failsWithTheMarker = [] {
        std::fputs("LeakSanitizer has encountered a fatal error\n", stderr);
        return 1;
    };
    EXPECT_EQ(caserunner::runEach({"A.Fails"}, failsWithTheMarker, 60), 1);
    QFile::remove(g_flag);
}

TEST(CaseRunner, TheSharedStartIsMadeOnceAndEveryChildInheritsIt)
{
    static int runs = 0;
    caserunner::addSharedStart([] { ++runs; });
    caserunner::runSharedStart();
    ASSERT_EQ(runs, 1);
    // Each child sees the start made, and what a child changes stays in that child.
    const auto seesOneStart = [] { return runs++ == 1 ? 0 : 1; };
    // Both children start from the parent's 1 and raise only their own copy to 2; sharing one
    // process, the second would read 2 and fail.
    EXPECT_EQ(caserunner::runEach({"A.First", "A.Second"}, seesOneStart, 60), 0);
    EXPECT_EQ(runs, 1);
}

TEST(CaseRunner, ThreadsAreCounted)
{
    EXPECT_TRUE(caserunner::singleThreaded());
    std::promise<void> release;
    std::thread waiting([done = release.get_future()] { done.wait(); });
    // An ASSERT here would return with the thread still joinable, and its destructor would
    // terminate the process.
    EXPECT_FALSE(caserunner::singleThreaded());
    release.set_value();
    waiting.join();
}

TEST(CaseRunner, DISABLED_IsLeftOutUnlessAsked)
{
}
