#pragma once

#include <functional>
#include <string>
#include <vector>

// Runs test cases one process each without loading the test program again for every case:
// the program is loaded once, and each selected case runs in a child forked from it before
// the case's own things (test folders, settings, databases) are made. The test main makes the
// application object and the shared start (addSharedStart) before the first fork, so a case
// starts from the state it would have if the program ran it alone, with those made.
namespace caserunner {

// The option that asks for it ("--each-case-forked"), removed from the arguments when given.
bool takeOption(int &argc, char **argv);

// Whether the name (Suite.Case) is chosen by a GoogleTest filter: patterns separated by ':',
// with '*' and '?', and after a '-' the patterns that leave a name out.
bool filterMatches(const std::string &filter, const std::string &name);

// The cases that GoogleTest's own flags select (filter, disabled cases), in the order they
// are declared. Call after testing::InitGoogleTest.
std::vector<std::string> selectedCases();

// Work that every case's child would otherwise repeat (registries read from the program's
// resources, the toolkit's caches), done once in this process before the first child is
// forked, so that each child inherits it done. Steps are added from static initialisers of
// the test support that needs them (the return value is for that) and run in the order added.
// A step leaves no thread running: a forked child would inherit none of it.
bool addSharedStart(std::function<void()> step);
void runSharedStart();

// Whether this process runs one thread, as it must before it forks a case.
bool singleThreaded();

// Runs each case in a child of its own, one after another: the child sets GoogleTest's
// filter to the case and calls runCase, whose result is its exit status. A child that runs
// longer than timeoutSeconds is killed. Prints a line for each case and a summary; returns
// 0 when every case passed, 1 otherwise.
int runEach(const std::vector<std::string> &cases, const std::function<int()> &runCase, int timeoutSeconds);

} // namespace caserunner
