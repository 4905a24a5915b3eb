#pragma once

#include "DbTestEnv.h"
#include "IniFile.h"
#include "Schema.h"
#include "TestEnv.h"

#include <QString>

// The settings of a test site for the global data module: Reraru.Ini, Zelquor.INI and
// aliases.ini in the private Windows folder (set by the caller) pointing at new system
// databases, SQLite folders or Firebird databases by the driver under test.
struct SystemSiteFixture
{
    QString globalFolder;
    dbtest::Target globalTarget;
    dbtest::Target centralTarget;

    static SystemSiteFixture create(const QString &driver)
    {
        SystemSiteFixture site;
        IniFile reraru(QStringLiteral("Reraru.Ini"));
        IniFile zelquor(QStringLiteral("Zelquor.INI"));
        site.globalFolder = testenv::newDir(QStringLiteral("global"));
        reraru.writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), site.globalFolder);
        if (driver == QStringLiteral("sqlite")) {
            const QString central = testenv::newDir(QStringLiteral("central"));
            zelquor.writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), central);
            // In STANDARD mode Global-Prod is the alias of the global folder.
            IniFile(QStringLiteral("aliases.ini")).writeString(QStringLiteral("Global-Prod"), QStringLiteral("Path"), site.globalFolder);
            site.globalTarget = {QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + site.globalFolder}};
            site.centralTarget = {QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + central}};
        } else {
            site.globalTarget = dbtest::newTarget(driver);
            site.centralTarget = dbtest::newTarget(driver);
            reraru.writeString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("INTRBASE"));
            reraru.writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), serverName(site.globalTarget));
            zelquor.writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), serverName(site.centralTarget));
        }
        return site;
    }

    // What the first-start set-up does: the system databases get every declared table.
    void createTables() const
    {
        auto global = dbtest::connect(globalTarget);
        createMissingTables(*global, QStringLiteral("Vezoza-VU"));
        createMissingTables(*global, QStringLiteral("Global-Prod"));
        auto central = dbtest::connect(centralTarget);
        createMissingTables(*central, QStringLiteral("CentralGlobal"));
    }

    static QString serverName(const dbtest::Target &target)
    {
        for (const QString &line : target.params) {
            if (line.startsWith(QStringLiteral("Server Name="), Qt::CaseInsensitive))
                return line.mid(12);
        }
        return {};
    }
};
