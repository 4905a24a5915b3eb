#include "CaseRunner.h"

#include "UnityId.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace caserunner {

namespace { namespace KESTRUM_UNITY_ID {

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
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool anyMatches(std::string_view patterns, std::string_view name)
{
    while (true) {
        const size_t colon = patterns.find(':');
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
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

} } // namespace KESTRUM_UNITY_ID

bool takeOption(int &argc, char **argv)
{
    bool found = false;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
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
            const std::string name = std::string(suite.name()) + '.' + info.name();
            const bool disabled = std::string_view(suite.name()).starts_with("DISABLED_")
                || std::string_view(info.name()).starts_with("DISABLED_");
            if ((disabledToo || !disabled) && filterMatches(filter, name))
                cases.push_back(name);
        }
    }
    return cases;
}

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
        // Nothing buffered may be written twice, by the child and again by this process.
        std::fflush(nullptr);
        std::cout.flush();
        const auto caseStart = Clock::now();
        const pid_t child = fork();
        if (child < 0) {
            std::perror("fork");
            return 1;
        }
        if (child == 0) {
            // A child outlives neither this process nor its time.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != runner)
                _exit(1);
            alarm(static_cast<unsigned>(timeoutSeconds));
            GTEST_FLAG_SET(filter, name);
            GTEST_FLAG_SET(brief, true);
            std::exit(runCase());
        }
        int status = 0;
        while (waitpid(child, &status, 0) < 0) {
            if (errno != EINTR) {
                std::perror("waitpid");
                return 1;
            }
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - caseStart).count();
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            std::printf("[       OK ] %s (%lld ms)\n", name.c_str(), static_cast<long long>(ms));
        } else {
            const bool timedOut = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
            const std::string reason = timedOut ? "more than " + std::to_string(timeoutSeconds) + " s" : KESTRUM_UNITY_ID::describe(status);
            std::printf("[  FAILED  ] %s (%lld ms, %s)\n", name.c_str(), static_cast<long long>(ms), reason.c_str());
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
    return failed.empty() ? 0 : 1;
}

} // namespace caserunner
