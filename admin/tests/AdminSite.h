#pragma once

#include "IniFile.h"
#include "ScriptedDialogService.h"
#include "SiteSchemas.h"
#include "SystemSiteFixture.h"
#include "TestEnv.h"
#include "d_GblHR.h"

#include <gtest/gtest.h>
#include <memory>

// A site of its own for every test, on the driver under test: settings files in a private
// Windows folder, system databases with every declared table, and the global data module
// connected to them.
class AdminSite : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
        RegisterSiteSchemas();
        boxes = &ScriptedDialogService::installNew();
        site = SystemSiteFixture::create(GetParam());
        // The central settings folder (centglb.ini) is the test's own on every driver.
        IniFile zelquor(QStringLiteral("Zelquor.INI"));
        if (zelquor.readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory")).isEmpty())
            zelquor.writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), testenv::newDir(QStringLiteral("central")));
        site.createTables();
        dm = std::make_unique<TdmGlobal>();
    }

    void TearDown() override { dm.reset(); }

    QString global() const { return site.globalFolder; }

    ScriptedDialogService *boxes = nullptr;
    SystemSiteFixture site;
    std::unique_ptr<TdmGlobal> dm;
};
