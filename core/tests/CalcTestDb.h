#pragma once

// A small site for the leave, absence-scheme and shared-function tests: the named tables of
// "Vezoza-VU", "Global-Prod" and "Employee" (each alias its own database of the driver
// under test, registered in uConnections), a Windows folder whose Reraru.Ini names a fresh
// global folder, and the scripted dialog service.

#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "SiteSchemas.h"
#include "TestEnv.h"
#include "uConnections.h"

#include <QDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

class CalcTestDb : public ::testing::TestWithParam<QString>
{
protected:
    // Tables to create per alias; a test fixture overrides it.
    virtual std::map<QString, QStringList> tablesNeeded() const = 0;

    void SetUp() override
    {
        RegisterSiteSchemas();
        qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
        globalDir = testenv::newDir(QStringLiteral("global")) + QLatin1Char('/');
        IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), globalDir);
        dialogs = &ScriptedDialogService::installNew();
        for (const auto &[alias, tables] : tablesNeeded()) {
            Schema subset;
            for (const QString &table : tables) {
                const TableDef *def = Schema::instance().find(alias, table);
                if (!def)
                    throw DbError(QStringLiteral("No table %1 in %2").arg(table, alias));
                subset.add(*def);
            }
            auto db = dbtest::newDatabase(GetParam());
            createMissingTables(*db, alias, subset);
            SetSystemDatabase(alias, db.get());
            databases[alias] = std::move(db);
        }
    }

    void TearDown() override
    {
        for (const auto &entry : databases)
            SetSystemDatabase(entry.first, nullptr);
    }

    Database &db(const QString &alias) { return *databases.at(alias); }
    Database &vezoza() { return db(QStringLiteral("Vezoza-VU")); }
    Database &employee() { return db(QStringLiteral("Employee")); }
    IniFile globalIni() const { return IniFile(globalDir + QStringLiteral("Global.ini")); }

    QString globalDir;
    ScriptedDialogService *dialogs = nullptr;
    std::map<QString, std::unique_ptr<Database>> databases;
};
