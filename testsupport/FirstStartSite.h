#pragma once

// The site a user meets after the program's own first start: the set-up the program runs
// (SetUpSite on the embedded database, SetUpServerSite on a Firebird server), made once per
// test run as a template and copied for each case, with every folder name in the copy's
// settings files and database rows moved to the case's own folders.

#include "ScriptedDialogService.h"
#include "uFirstStart.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

class TdmEmpCom;
class TdmGlobal;

namespace testsupport {

class ServerFolder;

// The folders of one machine and its site. Empty folders are not used: server is for Firebird
// alone.
struct MachineFolders
{
    QString windows; // the settings folder ($KESTRUM_WINDOWS_DIR)
    QString site;    // the site folder the first start makes its folders in
    QString data;    // the program's data folder (paths::dataDir: a server site's local database)
    QString server;  // a folder on the Firebird server's machine that the server may write
};

// Makes in `to` the site and settings the first start makes on a new machine, for kind
// "sqlite" (an embedded site) or "firebird" (a server site on $KESTRUM_TEST_FIREBIRD, its
// databases in to.server). The folders must exist and be empty. The program's library
// registrations (automation.ini) are left out: the program's start makes them for the
// program folder it runs from. Throws DbError or IniFileError.
void copyFirstStartSite(const QString &kind, const MachineFolders &to);

// A new machine of the test's own holding a copy of the first start's site: settings
// ($KESTRUM_WINDOWS_DIR), data folder and site folder ($KESTRUM_SITE_DIR), and for Firebird a
// server folder whose databases are dropped at the end.
class FirstStartSite
{
public:
    explicit FirstStartSite(const QString &kind);
    ~FirstStartSite();
    FirstStartSite(const FirstStartSite &) = delete;
    FirstStartSite &operator=(const FirstStartSite &) = delete;

    const QString &kind() const { return m_kind; }
    const MachineFolders &machine() const { return m_machine; }
    SiteFolders folders() const { return SiteFolders::under(m_machine.site); }

private:
    QString m_kind;
    MachineFolders m_machine;
    std::unique_ptr<ServerFolder> m_server;
};

// The data modules the program's start makes, over the site the settings name: the global
// data module (the system databases) and the employee data module with the current employee
// database open (TdmEmpCom::OpenEmployeeDatabase), as the program makes them.
class ProgramDataModules
{
public:
    ProgramDataModules();
    ~ProgramDataModules();
    ProgramDataModules(const ProgramDataModules &) = delete;
    ProgramDataModules &operator=(const ProgramDataModules &) = delete;

    TdmGlobal &global() const { return *m_global; }
    TdmEmpCom &employee() const { return *m_employee; }

private:
    std::unique_ptr<TdmGlobal> m_global;
    std::unique_ptr<TdmEmpCom> m_employee;
};

// GoogleTest fixture on each driver under test: a copy of the first start's site, the
// scripted dialog service, the program's data modules and the user of the first start (the
// account running the test, an administrator) logged in. A test adds what a user would add,
// through the program's own units and screens.
// INSTANTIATE_TEST_SUITE_P(Drivers, MyTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
class FirstStartSiteTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A further employee database of the site, made with the database browser's New Database
    // as the administrator makes one (filled as the program fills it) and listed under the name;
    // its location (empty, with a failure recorded, when the list does not name it).
    QString newListedEmployeeDatabase(const QString &name);

    std::unique_ptr<FirstStartSite> site;
    std::unique_ptr<ProgramDataModules> modules;
    ScriptedDialogService *dialogs = nullptr;
};

} // namespace testsupport
