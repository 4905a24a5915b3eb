#include "CaseRunner.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#ifdef KESTRUM_TEST_WIDGETS
#include <QApplication>
using TestApp = QApplication;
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
    if (eachForked && !GTEST_FLAG_GET(list_tests))
        return caserunner::runEach(caserunner::selectedCases(), run, 300);
    return run();
}
