#include "CaseRunner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

TEST(CaseRunner, FiltersChooseCasesAsGoogleTestDoes)
{
    struct Case
    {
        const char *filter;
        const char *name;
        bool chosen;
    };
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
    EXPECT_EQ(chosen, (std::vector<std::string>{"CaseRunner.FiltersChooseCasesAsGoogleTestDoes",
                                                "CaseRunner.TheSelectionIsTheFiltersCasesWithoutDisabledOnes",
                                                "CaseRunner.EachCaseRunsInAChildAndEveryFailureCounts"}));
}

TEST(CaseRunner, EachCaseRunsInAChildAndEveryFailureCounts)
{
    const std::string kept = GTEST_FLAG_GET(filter);
    const pid_t self = getpid();
    // Each child reports through its exit status what it saw: its own process, and the filter
    // set to its case alone.
    const auto check = [self] {
        if (getpid() == self)
            return 3;
        const std::string name = GTEST_FLAG_GET(filter);
        if (name == "A.Passes")
            return 0;
        if (name == "A.Fails")
            return 1;
        if (name == "A.Crashes")
            std::abort();
        if (name == "A.RunsOutOfTime")
            raise(SIGALRM);
        return 4;
    };
    EXPECT_EQ(caserunner::runEach({"A.Passes", "A.Passes"}, check, 60), 0);
    EXPECT_EQ(caserunner::runEach({"A.Passes", "A.Fails", "A.Passes"}, check, 60), 1);
    EXPECT_EQ(caserunner::runEach({"A.Crashes"}, check, 60), 1);
    EXPECT_EQ(caserunner::runEach({"A.RunsOutOfTime"}, check, 60), 1);
    EXPECT_EQ(caserunner::runEach({}, check, 60), 0);
    GTEST_FLAG_SET(filter, kept);
}

TEST(CaseRunner, DISABLED_IsLeftOutUnlessAsked)
{
}
