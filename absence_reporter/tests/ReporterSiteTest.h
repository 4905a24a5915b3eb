#pragma once

// The reporter over the site the main program's first start makes, run from a program folder of
// its own (its settings file lives beside the program), with its settings as a new run reads them.

#include "FirstStartSite.h"
#include "Paths.h"
#include "TestEnv.h"
#include "uReporter.h"

class ReporterSiteTest : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        paths::setProgramDir(testenv::newDir(QStringLiteral("bin")));
        absrep::Globals() = absrep::ReporterGlobals();
    }
    void TearDown() override
    {
        paths::setProgramDir(QString());
        FirstStartSiteTest::TearDown();
    }
};
