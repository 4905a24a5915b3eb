#include "CaseRunner.h"
#include "HangLimits.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#ifdef KESTRUM_TEST_WIDGETS
#include "GuardedApplication.h"
#include <QFontMetrics>
#include <QStyle>
// The programs' application object, so that widget tests see an escaped error as a user does.
using TestApp = GuardedApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

// Leaks that the leak checker of a sanitizer build reports inside system libraries (font,
// desktop-bus and database-client caches kept for the life of the process, and Qt's image
// format plugins, whose blocks it cannot trace once a plugin is unloaded at exit), not in the
// project's code.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libfbclient.so\n"
           "leak:libtommath.so\n"
           "leak:/qt6/plugins/imageformats/\n";
}

// The sanitizers' symbolizer, present when the program links their run-time (the sanitized
// test tree). It reads the debug information of every loaded library the first time it is
// asked for an address, which a child forked from the loaded program then inherits.
extern "C" void __sanitizer_symbolize_pc(void *pc, const char *fmt, char *out, size_t size) __attribute__((weak));

int main(int argc, char **argv)
{
    // Test discovery runs without the test's environment: choose the headless platform here.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool eachForked = caserunner::takeOption(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const auto run = [&argc, argv] {
        testenv::prepare();
        TestApp app(argc, argv);
        return RUN_ALL_TESTS();
    };
    if (!eachForked || GTEST_FLAG_GET(list_tests))
        return run();

    // The application object, and what every case would make again (the fonts and style of a
    // widget test, the registries of caserunner::addSharedStart), are made once here; each
    // child inherits them as they are and deletes its copy of the application at its end.
    auto *app = new TestApp(argc, argv);
#ifdef KESTRUM_TEST_WIDGETS
    (void)QFontMetrics(QApplication::font()).height();
    (void)QApplication::style();
#endif
    caserunner::runSharedStart();
    // The leak checker names the allocating functions of the leaks it finds, the suppressed
    // ones of the system libraries too: a Firebird case's child has some at each exit, and its
    // symbolizer would read every library's debug information again (about 0.15 s of processor
    // time a child). When Firebird cases are selected, it reads them once here instead.
    const std::vector<std::string> cases = caserunner::selectedCases();
    const bool firebirdCases = !qEnvironmentVariableIsEmpty("KESTRUM_TEST_FIREBIRD")
        && std::any_of(cases.cbegin(), cases.cend(), [](const std::string &name) { return name.ends_with("/firebird"); });
    if (__sanitizer_symbolize_pc && firebirdCases) {
        char name[256];
        __sanitizer_symbolize_pc(reinterpret_cast<void *>(&caserunner::singleThreaded), "%f", name, sizeof name);
    }
    if (!caserunner::singleThreaded()) {
        std::fprintf(stderr, "The test program's start left a thread running; a case forked from it would lack it.\n");
        return 1;
    }
    const auto runCase = [app] {
        testenv::prepare();
        const int rc = RUN_ALL_TESTS();
        delete app;
        return rc;
    };
    const int rc = caserunner::runEach(cases, runCase, testsupport::kCaseHangLimitSeconds);
    delete app;
    return rc;
}
