// The rows of the database list, as the program writes them, are found by the employee picker.
#include "Automation.h"
#include "Database.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "d_DBList.h"
#include "uDBBrowser.h"
#include "uEmpSelect.h"
#include "uFirstStart.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(DatabaseList, EveryDatabaseTheProgramListsIsFoundByTheEmployeePicker)
{
    // Set before SetUpSite, so that the settings the set-up and the module work with are in this
    // test's own folder.
    qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
    ScriptedDialogService &dialogs = ScriptedDialogService::installNew();
    const SiteFolders site = SiteFolders::under(testenv::newDir(QStringLiteral("site")));
    SetUpSite(site.site);
    TdmLocalDat module;

    // A second database made through the database browser.
    RegisterDBBrowser();
    const QString folder = testenv::newDir(QStringLiteral("branches"));
    // The script answers the questions of NewDB in this order: name, description, folder. The
    // apostrophe in the name must survive both the stored row and the later lookup.
    dialogs.enqueue(QStringLiteral("O'Neill Branch"));
    dialogs.enqueue(QStringLiteral("Branch office"));
    dialogs.enqueue(folder);
    automation::createOleObject(QStringLiteral("Quenmar.DBBrowser"))->call(QStringLiteral("NewDB"));
    const QString branch = QDir(folder).filePath(QStringLiteral("O'Neill Branch"));
    {
        // The connection lives in this block only, so it is closed before the picker opens the
        // same database.
        Database db;
        db.setParams({QStringLiteral("PATH=") + branch});
        db.execute(QStringLiteral("insert into master (StaffNo, Surname) values ('B1', 'Byrne')"));
    }
    dialogs.clear();

    // Employee B1 exists in the branch alone, so the surname tells which database was opened:
    // Byrne from the branch, blank from DEFAULT. The lower-case spelling shows that names match
    // whatever their case.
    const struct
    {
        const char *name; // as the link table may spell it
        QString location;
        const char *surname;
    } cases[] = {
        {"DEFAULT", site.employee, ""},
        {"o'neill branch", branch, "Byrne"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TEmpLookup lookup;
        // True means the database was found and opened, not the employee: DEFAULT has no B1.
        ASSERT_TRUE(lookup.OpenEmployee(*module.dbsDbList, QString::fromLatin1(c.name), QStringLiteral("B1")));
        EXPECT_EQ(lookup.dbLookup.param(QStringLiteral("PATH")), c.location);
        EXPECT_EQ(lookup.FieldValue(QStringLiteral("Surname")), QString::fromLatin1(c.surname));
        lookup.Close();
    }
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}
