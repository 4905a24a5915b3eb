/*
 * Drives TChildLibrary against test libraries whose exports log the calls they receive. The
 * fixture passes the log's path through one environment variable, and a test can name an export
 * that is to fail through another. A test makes its calls, then reads the log and the recorded
 * dialog boxes, which together fix the order of the calls, which errors are thrown to the caller
 * and which end in a box.
 */
#include "UnityId.h"
#include "uChildApi.h"

#include "ScriptedDialogService.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// The test library writes one line per call into a log of the test's own.
class ChildApi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialogs = &ScriptedDialogService::installNew();
        log = QDir(testenv::newDir(QStringLiteral("child"))).filePath(QStringLiteral("calls.log"));
        qputenv("KESTRUM_TEST_CHILD_LOG", log.toUtf8());
        // The variable belongs to the whole process, so a name left by an earlier test would make
        // calls fail here.
        qunsetenv("KESTRUM_TEST_CHILD_FAIL");
    }
    void TearDown() override { qunsetenv("KESTRUM_TEST_CHILD_FAIL"); }

    // A log that cannot be opened, for instance because nothing has been called yet, gives an
    // empty list. Empty parts are dropped, so the final line break adds no entry.
    QStringList calls() const
    {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    ScriptedDialogService *dialogs = nullptr;
    QString log;
    int application = 0; // stands for the host's application; no main window here
};

TEST_F(ChildApi, LoadsOnceCallsTheExportsAndResetsBeforeUnloading)
{
    TChildLibrary library(&application, nullptr);
    EXPECT_FALSE(library.IsLoaded());
    ASSERT_TRUE(library.LoadChildLibrary(QStringLiteral(KESTRUM_TEST_CHILD_LIBRARY))) << library.LastError().toStdString();
    // A second load keeps the library that is loaded.
    EXPECT_TRUE(library.LoadChildLibrary(QStringLiteral("/no/such/library.so")));
    library.SetChildIniFile();
    library.SetChildProduct();
    library.SetChildEmployee(QStringLiteral("E0042"));
    library.SetChildVersion();
    library.SetChildGroup(QStringLiteral("Sales"));
    library.ShowChildWindow(true);
    library.UnloadChildLibrary();
    EXPECT_FALSE(library.IsLoaded());
    library.UnloadChildLibrary(); // nothing loaded: nothing called
    // The order is part of the check: SetDLLApplication comes with the load and
    // ResetDLLApplication with the unload. The second load and the second unload add no line.
    EXPECT_EQ(calls(), (QStringList{"SetDLLApplication 1 0", "Set_Inifile Reraru.Ini", "Set_Product Kestrum", "Set_Employee E0042",
                                    "Set_Version 8.5.0.6", "Set_Group Sales", "ShowChild 1", "ResetDLLApplication"}));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_F(ChildApi, AMissingLibraryIsNotLoadedAndSaysWhy)
{
    TChildLibrary library;
    EXPECT_FALSE(library.LoadChildLibrary(QStringLiteral("/no/such/library.so")));
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_FALSE(library.LastError().isEmpty());
    EXPECT_FALSE(library.LoadChildLibrary(QString()));
    // Without a library the calls that report to their caller raise.
    EXPECT_THROW(library.SetChildEmployee(QStringLiteral("E1")), std::runtime_error);
}

TEST_F(ChildApi, ErrorsOfTheCallsAreReportedAsEachCallSays)
{
    const struct
    {
        const char *failing;
        // True for the calls whose error comes out as std::runtime_error, false for those that
        // show a box and return normally.
        bool reachesCaller;
        DialogService::Icon icon; // of the box, when the call reports itself
    } cases[] = {
        {"SetDLLApplication", false, DialogService::Information},
        {"Set_Inifile", false, DialogService::NoIcon},
        {"Set_Product", false, DialogService::NoIcon},
        {"Set_Employee", true, DialogService::NoIcon},
        {"Set_Version", true, DialogService::NoIcon},
        {"Set_Group", true, DialogService::NoIcon},
        {"ShowChild", false, DialogService::Information},
        {"ResetDLLApplication", false, DialogService::Information},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.failing);
        // Boxes of the case before would spoil the count of exactly one below.
        dialogs->clear();
        qputenv("KESTRUM_TEST_CHILD_FAIL", c.failing);
        TChildLibrary library(&application, nullptr);
        bool raised = false;
        try {
            ASSERT_TRUE(library.LoadChildLibrary(QStringLiteral(KESTRUM_TEST_CHILD_LIBRARY)));
            library.SetChildIniFile();
            library.SetChildProduct();
            library.SetChildEmployee(QStringLiteral("E1"));
            library.SetChildVersion();
            library.SetChildGroup(QStringLiteral("G"));
            library.ShowChildWindow(true);
        } catch (const std::runtime_error &e) {
            raised = true;
            EXPECT_EQ(QString::fromUtf8(e.what()), QLatin1String(c.failing) + QStringLiteral(" failed in the test library"));
        }
        // When Set_Employee fails, the exception skips Set_Version, Set_Group and ShowChild, but
        // the unload stands after the catch and still runs.
        library.UnloadChildLibrary();
        EXPECT_EQ(raised, c.reachesCaller);
        if (!c.reachesCaller) {
            ASSERT_EQ(dialogs->boxes().size(), 1);
            EXPECT_EQ(dialogs->boxes().first().caption, QStringLiteral("Kestrum"));
            EXPECT_EQ(dialogs->boxes().first().text, QLatin1String(c.failing) + QStringLiteral(" failed in the test library"));
            EXPECT_EQ(dialogs->boxes().first().icon, c.icon);
        } else {
            EXPECT_TRUE(dialogs->boxes().isEmpty());
        }
        // The reset has to be called after any of these errors, and it is logged even when it is
        // the export that fails.
        EXPECT_EQ(calls().last(), QStringLiteral("ResetDLLApplication"));
        // Without this, last() in the next case could be met by a line of this one.
        QFile::remove(log);
    }
}

TEST_F(ChildApi, AMissingExportIsAnErrorOfItsCall)
{
    TChildLibrary library;
    // Loading succeeds although Set_Version is not there; the gap shows only when that export is
    // called.
    ASSERT_TRUE(library.LoadChildLibrary(QStringLiteral(KESTRUM_TEST_CHILD_PARTIAL_LIBRARY)));
    try {
        library.SetChildVersion();
        FAIL() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(QStringLiteral("has no function Set_Version"))) << e.what();
    }
    library.SetChildGroup(QStringLiteral("G")); // the other exports still run
    library.UnloadChildLibrary();
    // mid(1) leaves out the line written at load. Set_Version has no line, as there was no
    // function to call.
    EXPECT_EQ(calls().mid(1), (QStringList{"Set_Group G", "ResetDLLApplication"}));
}

} } // namespace KESTRUM_UNITY_ID
