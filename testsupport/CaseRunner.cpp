/*
 * Picks test cases by GoogleTest's filter rules and runs them one after another in forked children
 * of the already loaded process, judging each by its wait status. The caller strips the option,
 * lists the cases, runs the shared start steps and then hands the names to runEach, which forks
 * through runChild. A child sends back two things over pipes: its error output, passed on while
 * being searched for the leak checker's breakdown, and one byte saying whether the case itself
 * passed. Together with the exit status these decide between pass, fail and a single second run.
 * Forking needs a process with one thread and the shared start already done.
 */
#include "CaseRunner.h"

#include "UnityId.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace caserunner {

namespace { namespace KESTRUM_UNITY_ID {

// On a mismatch the last '*' takes in one more character and matching starts again after it. With
// "*ab" and "aab", the first 'a' matches, 'b' fails against the second 'a', so n goes back to 1
// and "ab" then matches to the end. Earlier stars never need another try.
bool globMatches(std::string_view pattern, std::string_view name)
{
    // Iterative '*' matching with one point to come back to.
    size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which can match nothing, may be left in the pattern.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool anyMatches(std::string_view patterns, std::string_view name)
{
    while (true) {
        const size_t colon = patterns.find(':');
        // Without a colon, substr takes the whole rest, so the last pattern is tested before the
        // loop gives up.
        if (KESTRUM_UNITY_ID::globMatches(patterns.substr(0, colon), name))
            return true;
        if (colon == std::string_view::npos)
            return false;
        patterns.remove_prefix(colon + 1);
    }
}

std::string describe(int status)
{
    if (WIFSIGNALED(status))
        return std::string("killed by signal ") + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    // runChild calls waitpid without asking for stopped children, so a status that is not a signal
    // is a normal exit.
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

std::vector<std::function<void()>> &sharedStartSteps()
{
    // A local static is built on first use, so static initialisers in other source files can add
    // steps whatever order the files are initialised in.
    static std::vector<std::function<void()>> steps;
    return steps;
}

} } // namespace KESTRUM_UNITY_ID

bool addSharedStart(std::function<void()> step)
{
    KESTRUM_UNITY_ID::sharedStartSteps().push_back(std::move(step));
    return true;
}

void runSharedStart()
{
    // A step must not add another one: push_back could move the vector's storage under this loop.
    for (const std::function<void()> &step : KESTRUM_UNITY_ID::sharedStartSteps())
        step();
}

bool singleThreaded()
{
    // Each thread of the process is a folder of /proc/self/task.
    DIR *tasks = opendir("/proc/self/task");
    // When the threads can't be counted, the answer is the one that speaks against forking.
    if (!tasks)
        return false;
    int threads = 0;
    while (const dirent *entry = readdir(tasks)) {
        if (entry->d_name[0] != '.')
            ++threads;
    }
    closedir(tasks);
    return threads == 1;
}

bool takeOption(int &argc, char **argv)
{
    bool found = false;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        // Kept arguments move down in place; out never passes i, so none is overwritten before it
        // is read. Repeats of the option are removed too.
        if (std::strcmp(argv[i], "--each-case-forked") == 0)
            found = true;
        else
            argv[out++] = argv[i];
    }
    argc = out;
    argv[argc] = nullptr;
    return found;
}

bool filterMatches(const std::string &filter, const std::string &name)
{
    const std::string_view all(filter);
    const size_t dash = all.find('-');
    const std::string_view positive = all.substr(0, dash);
    // A filter that starts with '-' has no positive part and so includes every name: "-Slow.*"
    // picks all but the Slow suite. Only the first '-' divides the filter.
    const bool included = positive.empty() ? true : KESTRUM_UNITY_ID::anyMatches(positive, name);
    if (!included)
        return false;
    return dash == std::string_view::npos || !KESTRUM_UNITY_ID::anyMatches(all.substr(dash + 1), name);
}

std::vector<std::string> selectedCases()
{
    const std::string filter = GTEST_FLAG_GET(filter);
    const bool disabledToo = GTEST_FLAG_GET(also_run_disabled_tests);
    std::vector<std::string> cases;
    const testing::UnitTest &unit = *testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite &suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo &info = *suite.GetTestInfo(t);
            // This same text later becomes the child's whole filter, so it has to be the name
            // GoogleTest matches against.
            const std::string name = std::string(suite.name()) + '.' + info.name();
            const bool disabled = std::string_view(suite.name()).starts_with("DISABLED_")
                || std::string_view(info.name()).starts_with("DISABLED_");
            if ((disabledToo || !disabled) && filterMatches(filter, name))
                cases.push_back(name);
        }
    }
    return cases;
}

namespace { namespace KESTRUM_UNITY_ID {

struct Outcome
{
    int status = 0;            // as waitpid gives it
    bool casePassed = false;   // the case itself passed (whatever happened at exit after)
    bool checkerFailed = false; // the leak checker broke down at exit
    long long ms = 0;
};

// The marker the leak checker prints when it breaks down itself (its tracer crashed), which
// says nothing about the case.
constexpr std::string_view CheckerFailure = "LeakSanitizer has encountered a fatal error";

// Runs one case in a child. Its error output passes through this process, which watches for
// the leak checker's breakdown; the child reports its case's result before it exits.
Outcome runChild(const std::string &name, const std::function<int()> &runCase, int timeoutSeconds, pid_t runner)
{
    using Clock = std::chrono::steady_clock;
    Outcome outcome;
    int errors[2];
    int result[2];
    if (pipe2(errors, O_CLOEXEC) != 0) {
        std::perror("pipe");
        // The wait status of a normal exit with code 1, as the code sits in the second byte (256);
        // runEach then counts the case as failed.
        outcome.status = 1 << 8;
        return outcome;
    }
    if (pipe2(result, O_CLOEXEC) != 0) {
        std::perror("pipe");
        close(errors[0]);
        close(errors[1]);
        outcome.status = 1 << 8;
        return outcome;
    }
    // Nothing buffered may be written twice, by the child and again by this process.
    std::fflush(nullptr);
    std::cout.flush();
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        for (const int fd : {errors[0], errors[1], result[0], result[1]})
            close(fd);
        outcome.status = 1 << 8;
        return outcome;
    }
    if (child == 0) {
        // A child outlives neither this process nor its time.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would ever come, so the
        // child checks that its parent is still the runner.
        if (getppid() != runner)
            _exit(1);
        dup2(errors[1], STDERR_FILENO);
        close(errors[0]);
        close(errors[1]);
        close(result[0]);
        // SIGALRM ends the child unless the case handles it, and runEach reads that signal as a
        // timeout. Zero would set no limit.
        alarm(static_cast<unsigned>(timeoutSeconds));
        GTEST_FLAG_SET(filter, name);
        GTEST_FLAG_SET(brief, true);
        // The result is sent before std::exit because the leak checker runs during exit and can
        // change the exit status of a case that passed.
        const int rc = runCase();
        const char passed = rc == 0 ? 1 : 0;
        (void)!write(result[1], &passed, 1);
        std::exit(rc);
    }
    // The parent's own write ends must go first, or the reads below would never see the end of the
    // pipes.
    close(errors[1]);
    close(result[1]);
    std::string tail;
    char buffer[4096];
    while (true) {
        const ssize_t n = read(errors[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        (void)!write(STDERR_FILENO, buffer, static_cast<size_t>(n));
        tail.append(buffer, static_cast<size_t>(n));
        if (tail.find(CheckerFailure) != std::string::npos)
            outcome.checkerFailed = true;
        // Keeps enough of the end to find a marker split between two reads, without holding all
        // the output.
        if (tail.size() > CheckerFailure.size())
            tail.erase(0, tail.size() - CheckerFailure.size());
    }
    close(errors[0]);
    // Waiting comes after the pipe is drained; a child blocked on a full pipe would otherwise
    // never exit.
    while (waitpid(child, &outcome.status, 0) < 0) {
        if (errno != EINTR) {
            std::perror("waitpid");
            outcome.status = 1 << 8;
            break;
        }
    }
    char passed = 0;
    // A child that died before reporting leaves the pipe empty, so read gives 0 and the case
    // doesn't count as passed.
    outcome.casePassed = read(result[0], &passed, 1) == 1 && passed == 1;
    close(result[0]);
    outcome.ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    return outcome;
}

} } // namespace KESTRUM_UNITY_ID

int runEach(const std::vector<std::string> &cases, const std::function<int()> &runCase, int timeoutSeconds)
{
    using Clock = std::chrono::steady_clock;
    // The children's template databases belong to the run that started this process
    // (ctest), as they would if each case were started by it.
    if (!std::getenv("KESTRUM_TEST_RUN_PID"))
        setenv("KESTRUM_TEST_RUN_PID", std::to_string(getppid()).c_str(), 1);
    const pid_t runner = getpid();
    std::vector<std::string> failed;
    const auto start = Clock::now();
    for (const std::string &name : cases) {
        std::printf("[ RUN      ] %s\n", name.c_str());
        KESTRUM_UNITY_ID::Outcome outcome = KESTRUM_UNITY_ID::runChild(name, runCase, timeoutSeconds, runner);
        const auto ok = [](const KESTRUM_UNITY_ID::Outcome &o) { return WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0; };
        if (!ok(outcome) && outcome.casePassed && outcome.checkerFailed) {
            // The case passed and the leak checker broke down at its exit: once more.
            std::printf("[  AGAIN   ] %s (the leak checker broke down after the case passed)\n", name.c_str());
            // The second outcome replaces the first, time included, and is final even if the
            // checker breaks down again.
            outcome = KESTRUM_UNITY_ID::runChild(name, runCase, timeoutSeconds, runner);
        }
        if (ok(outcome)) {
            std::printf("[       OK ] %s (%lld ms)\n", name.c_str(), outcome.ms);
        } else {
            const bool timedOut = WIFSIGNALED(outcome.status) && WTERMSIG(outcome.status) == SIGALRM;
            const std::string reason = timedOut ? "more than " + std::to_string(timeoutSeconds) + " s"
                                                : KESTRUM_UNITY_ID::describe(outcome.status);
            std::printf("[  FAILED  ] %s (%lld ms, %s)\n", name.c_str(), outcome.ms, reason.c_str());
            failed.push_back(name);
        }
    }
    const auto total = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    std::printf("[==========] %zu tests ran, each in its own process (%lld ms total)\n", cases.size(),
                static_cast<long long>(total));
    std::printf("[  PASSED  ] %zu tests.\n", cases.size() - failed.size());
    if (!failed.empty()) {
        std::printf("[  FAILED  ] %zu tests, listed below:\n", failed.size());
        for (const std::string &name : failed)
            std::printf("[  FAILED  ] %s\n", name.c_str());
    }
    std::fflush(nullptr);
    // An empty list of cases also gives 0.
    return failed.empty() ? 0 : 1;
}

} // namespace caserunner
