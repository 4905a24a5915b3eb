/*
 * Starts the global data module on a separate site for each test and checks its connections,
 * schema upgrade, linked data sets and helper methods against real databases. A test first calls
 * prepareSite() to make the system tables, then create(), whose constructor reads the settings,
 * connects and upgrades. Settings that a start must see are therefore written before create().
 * Dialogs go to a scripted service, so an unexpected message shows up in its list of boxes.
 */
#include "Clock.h"
#include "UnityId.h"
#include "d_GblHR.h"

#include "d_EmpCom.h"

#include "Common.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "QueryTableModel.h"
#include "ScriptedDialogService.h"
#include "Schema.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uUserAdmin.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// A site of its own for every test: Reraru.Ini, Zelquor.INI and aliases.ini in a private
// Windows folder pointing at new databases (SQLite folders, or Firebird databases), plus a
// registered employee database. The system tables are created by each test.
class GlobalModule : public testsupport::DriverSiteTest
{
protected:
    // The system databases exist but hold no tables, so each test decides when prepareSite() makes
    // them. One employee database is registered under the name Employee.
    testsupport::SiteOptions siteOptions() const override
    {
        return {.systemDatabases = true, .systemTables = false, .registered = {{QStringLiteral("Employee"), {}}}};
    }

    // The module goes first, while the site its connections point at is still there. The base
    // class then takes the site down.
    void TearDown() override
    {
        module.reset();
        DriverSiteTest::TearDown();
    }

    static IniFile reraru() { return testsupport::TestSite::reraru(); }
    static IniFile zelquor() { return testsupport::TestSite::zelquor(); }

    // What the first-start set-up does: the system databases get every declared table.
    void prepareSite() { site->createSystemTables(); }

    // The new module is built before the assignment destroys the one held until then. A test that
    // starts the module twice calls module.reset() in between, so that the old one's destructor
    // does not clear what the new one registered. The reference is valid until the next reset.
    TdmGlobal &create()
    {
        module = std::make_unique<TdmGlobal>();
        return *module;
    }

    // Null until create(). Tests also reset it to check what the destructor undoes.
    std::unique_ptr<TdmGlobal> module;
};

// Behaviour that does not depend on the driver runs on SQLite only.
class GlobalModuleOnSqlite : public GlobalModule
{
};

// Creation publishes the module as dmGlobal and its three system databases under their aliases,
// and destruction must withdraw both. A pointer left behind would lead other code to a destroyed
// database.
TEST_P(GlobalModule, CreationConnectsRegistersAndOpensTheMessages)
{
    prepareSite();
    TdmGlobal &dm = create();
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    EXPECT_EQ(dmGlobal, &dm);
    EXPECT_TRUE(dm.dbsCentralGlobal.connected());
    EXPECT_TRUE(dm.dbsGlobalProd.connected());
    // The message lookups read the table when first asked: the module does not read it all.
    EXPECT_FALSE(dm.qryMessages.active());
    EXPECT_EQ(MessageText(778), EnglishMessageText(778));
    EXPECT_EQ(SystemDatabase(QStringLiteral("Vezoza-VU")), &dm.dbsGlobalHR);
    EXPECT_EQ(SystemDatabase(QStringLiteral("Global-Prod")), &dm.dbsGlobalProd);
    EXPECT_EQ(SystemDatabase(QStringLiteral("CentralGlobal")), &dm.dbsCentralGlobal);
    // The recovery database has its name from the start but is not connected by creation.
    EXPECT_EQ(dm.dbRecover.databaseName(), QStringLiteral("koEmpRecover"));
    EXPECT_FALSE(dm.dbRecover.connected());

    // The destructor runs here, before TearDown, so that its effect on the globals can be seen.
    module.reset();
    EXPECT_EQ(dmGlobal, nullptr);
    EXPECT_EQ(SystemDatabase(QStringLiteral("Vezoza-VU")), nullptr);
    EXPECT_EQ(SystemDatabase(QStringLiteral("CentralGlobal")), nullptr);
}

// The upgrade runs inside the constructor, so the test only starts the module and looks at the
// result, then starts it again on the same databases to show that a repeated upgrade raises no
// message.
TEST_P(GlobalModule, CreationBringsTheSystemSchemaUpToDate)
{
    prepareSite();
    TdmGlobal &dm = create();
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    // The attendance functions are seeded, the upgrade's columns added and its one-shot
    // steps switched off.
    EXPECT_EQ(dm.dbsCentralGlobal
                  .scalar(QStringLiteral("select count(*) from TSecFns where ASYSTEM = 'Dravolt' and ASECTION = 'T  A'"))
                  .toInt(),
              13);
    EXPECT_TRUE(dm.dbsGlobalProd.fieldExists(QStringLiteral("TEmpClkIns"), QStringLiteral("APaidBreak")));
    // The default passed is true, so a missing key would fail here: false proves that the upgrade
    // wrote the switch.
    EXPECT_FALSE(IniFile(GlobalIniFileName()).readBool(QStringLiteral("update"), QStringLiteral("CmpCarUpd1"), true));

    // The next start finds everything in place.
    module.reset();
    // This start meets the tables, columns and switches the first one left behind.
    create();
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    EXPECT_EQ(MessageText(779), EnglishMessageText(779));
}

// 8506 is accepted and is the version tversionNo then holds. 8505 is below it, so it is refused: a
// program older than the database must not go on.
TEST_P(GlobalModuleOnSqlite, VersionGate)
{
    prepareSite();
    TdmGlobal &dm = create();
    EXPECT_TRUE(dm.CheckDatabaseVersion(8506));
    EXPECT_EQ(dm.dbsGlobalProd.scalar(QStringLiteral("select icurrent from tversionNo")).toInt(), 8506);
    EXPECT_FALSE(dm.CheckDatabaseVersion(8505));
}

// Only the central database is made unreachable, by a path that fits the driver: for SQLite a
// plain file where a folder is needed, for Firebird the real location with ".missing" added, where
// there is no database. The settings are changed before create(), as the constructor reads them.
TEST_P(GlobalModule, ConnectionFailureShowsTheErrorAndCreationGoesOn)
{
    if (GetParam() == QStringLiteral("sqlite")) {
        // A central "folder" that is a file.
        const QString file = testenv::newDir(QStringLiteral("central-file")) + QStringLiteral("/not-a-folder");
        testenv::writeFile(file, "x");
        zelquor().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), file);
    } else {
        zelquor().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"),
                              testsupport::TestSite::location(site->centralTarget()) + QStringLiteral(".missing"));
    }
    prepareSite();
    TdmGlobal &dm = create();
    // An assertion, not an expectation, as at(0) below needs a box. More boxes may follow, and
    // only the first is checked.
    ASSERT_GE(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().at(0).caption, QStringLiteral("Kestrum"));
    EXPECT_EQ(dialogs->boxes().at(0).icon, DialogService::Information);
    EXPECT_FALSE(dm.dbsCentralGlobal.connected());
    // The remaining connection steps were skipped; the module is there all the same.
    EXPECT_FALSE(dm.qryMessages.active());
    EXPECT_EQ(dmGlobal, &dm);
}

// Opening runs each statement against the declared tables, so a column or table that a query names
// and the schema lacks fails here, with the object name in the trace.
TEST_P(GlobalModule, EveryDataSetOpensOnANewSite)
{
    prepareSite();
    TdmGlobal &dm = create();
    // Tables that no subsystem declares for a new site.
    const QStringList undeclared{QStringLiteral("tblTemplate"), QStringLiteral("tblCharts"), QStringLiteral("tblLetters"),
                                 QStringLiteral("tblReports")};
    int opened = 0;
    for (Query *q : dm.DataSets()) {
        // A Table has no statement of its own and still opens, so an empty statement excludes only
        // the other queries.
        if (q->sql().isEmpty() && !qobject_cast<Table *>(q))
            continue; // qryDeleteDiary is given its statement by its user
        if (undeclared.contains(q->objectName()))
            continue;
        SCOPED_TRACE(q->objectName().toStdString());
        // The data set may already be open, for instance as the detail of a master opened earlier
        // in the loop, and open() has to run the statement anew.
        q->close();
        EXPECT_NO_THROW(q->open());
        q->close();
        ++opened;
    }
    // A lower bound, so the test cannot pass by skipping nearly everything.
    EXPECT_GE(opened, 100);
}

// Scheme 1 gets one allowance (10) and no rule. Scheme 2 gets two allowances (20 and 21) and rule
// 7, which has one result. The counts below therefore change when the master moves from one scheme
// to the other.
TEST_P(GlobalModule, DetailsFollowTheirMasters)
{
    prepareSite();
    TdmGlobal &dm = create();
    Database &hr = dm.dbsGlobalHR;
    hr.execute(QStringLiteral("insert into tCmpHSch (ISCHEMEID, ASCHEME) values (1, 'A')"));
    hr.execute(QStringLiteral("insert into tCmpHSch (ISCHEMEID, ASCHEME) values (2, 'B')"));
    hr.execute(QStringLiteral("insert into tCmpHall (IAllowId, IKey, IServiceFrom) values (10, 1, 0)"));
    hr.execute(QStringLiteral("insert into tCmpHall (IAllowId, IKey, IServiceFrom) values (20, 2, 0)"));
    hr.execute(QStringLiteral("insert into tCmpHall (IAllowId, IKey, IServiceFrom) values (21, 2, 5)"));
    hr.execute(QStringLiteral("insert into tCmpHRu (ISchemeId, IRulId) values (2, 7)"));
    hr.execute(QStringLiteral("insert into tCmpHRes (IRulId, IKey) values (7, 1)"));

    // Only the master is opened: the details open with it and show the rows of its current record,
    // scheme 1.
    dm.qryCmpHSch.open();
    EXPECT_EQ(dm.qryCmpHall.recordCount(), 1);
    EXPECT_EQ(dm.qryCmpHRu.recordCount(), 0);
    // On scheme 2 the allowances go from 1 to 2 and the rules from 0 to 1. The results follow the
    // rules, not the schemes, so the move has to pass through two levels.
    dm.qryCmpHSch.next();
    EXPECT_EQ(dm.qryCmpHall.recordCount(), 2);
    ASSERT_EQ(dm.qryCmpHRu.recordCount(), 1);
    EXPECT_EQ(dm.qryCmpHRes.recordCount(), 1);

    // A work template without a name: its three details open on a single blank.
    dm.dbsGlobalProd.execute(QStringLiteral("insert into ttplwork (ATEMPLATE) values ('')"));
    // With an empty template name the details are given one space as their parameter. They must be
    // open and empty, not left closed.
    dm.qryCmpWork.open();
    for (Query *detail : {&dm.qryCmpAllTable, &dm.qryCmpWeek, &dm.qryTempAll}) {
        EXPECT_TRUE(detail->active()) << detail->objectName().toStdString();
        EXPECT_EQ(detail->paramByName(QStringLiteral("atemplate")).value().toString(), QStringLiteral(" "));
        EXPECT_TRUE(detail->isEmpty());
    }

    // Closing a master closes the details that follow it.
    dm.dbsGlobalProd.execute(QStringLiteral("insert into ComHolList (atemplate, ikey) values ('X', 3)"));
    dm.dbsGlobalProd.execute(QStringLiteral("insert into ComHol (aDesc, ikey, iComHolList) values ('New Year', 1, 3)"));
    dm.qryCHList.open();
    EXPECT_EQ(dm.qryComHol.recordCount(), 1);
    dm.qryCHList.close();
    EXPECT_FALSE(dm.qryComHol.active());
}

// The car is in the global database and its users are in the employee database, matched by
// registration. The setting changes the label alone: the total is 40 + 2.5 = 42.5 either way.
TEST_P(GlobalModule, CompanyCarUsersAreLabelledInMilesOrKilometres)
{
    prepareSite();
    TdmGlobal &dm = create();
    dm.dbsGlobalHR.execute(QStringLiteral("insert into CompCar (AREG) values ('01-D-1')"));
    employee().execute(QStringLiteral("insert into Master (StaffNo, Forenames, Surname) values ('E1', 'Ann', 'Lee')"));
    employee().execute(QStringLiteral("insert into PersCar (StaffNo, IKey, AReg, Miles) values ('E1', 1, '01-D-1', 40)"));
    employee().execute(QStringLiteral("insert into PersCar (StaffNo, IKey, AReg, Miles) values ('E1', 2, '01-D-1', 2.5)"));
    for (const bool km : {false, true}) {
        CompanyCarKilometres = km;
        // Closed and opened again, so that the labels are set with the new value of the setting.
        dm.qryCmpCar.close();
        dm.qryCmpCar.open();
        ASSERT_EQ(dm.qryEmpPrv.recordCount(), 2);
        EXPECT_EQ(dm.qryEmpPrv.field(0).displayLabel(), QStringLiteral("Emp. No."));
        EXPECT_EQ(dm.qryEmpPrv.field(4).displayLabel(), km ? QStringLiteral("Km") : QStringLiteral("Miles"));
        EXPECT_DOUBLE_EQ(dm.qryCmpSTM.fieldByName(QStringLiteral("amiles")).asFloat(), 42.5);
    }
    // The setting is global to the process, so it goes back to miles for the tests that follow.
    CompanyCarKilometres = false;
}

// The same call must write the same kind of row by two routes: without the employee-common module,
// and with it once dmEmpCom is set.
TEST_P(GlobalModule, LogActionItemAppendsAKestrumRow)
{
    prepareSite();
    TdmGlobal &dm = create();
    // One second earlier, so a stored time that has lost its fraction of a second still counts as
    // later.
    const QDateTime before = wallclock::now().addSecs(-1);
    // Before the employee-common module exists, and through its change log afterwards.
    dm.LogActionItem(QStringLiteral("TRUE"), QStringLiteral("Clock 3 is offline"), 0);
    // Local to the test, so it is destroyed before TearDown resets the global module.
    TdmEmpCom empCom;
    ASSERT_EQ(dmEmpCom, &empCom);
    dm.LogActionItem(QStringLiteral("FALSE"), QStringLiteral("Clock 3 is back"), 4);
    // FALSE sorts before TRUE, so row 0 is the second entry, with solution 4, and row 1 the first.
    // A solution of 0 is stored as null.
    const ResultSet rows = dm.dbsCentralGlobal.select(
        QStringLiteral("select aProduct, LACTREQ, MMESSAGE, dEvent, iSolution from ACTITEMS order by LACTREQ"));
    ASSERT_EQ(rows.rows.size(), 2);
    EXPECT_EQ(rows.value(0, QStringLiteral("aProduct")).toString(), QStringLiteral("Kestrum"));
    EXPECT_EQ(rows.value(0, QStringLiteral("MMESSAGE")).toString(), QStringLiteral("Clock 3 is back"));
    EXPECT_EQ(rows.value(0, QStringLiteral("iSolution")).toInt(), 4);
    EXPECT_TRUE(rows.value(1, QStringLiteral("iSolution")).isNull());
    EXPECT_EQ(rows.value(1, QStringLiteral("LACTREQ")).toString(), QStringLiteral("TRUE"));
    EXPECT_GE(rows.value(1, QStringLiteral("dEvent")).toDateTime(), before);
    EXPECT_FALSE(dm.qryActItem.active());

    // Errors are swallowed.
    dm.dbsCentralGlobal.execute(QStringLiteral("drop table ACTITEMS"));
    // Without its table the insert must fail. The caller sees no exception, and the query is left
    // closed as after a success.
    EXPECT_NO_THROW(dm.LogActionItem(QStringLiteral("TRUE"), QStringLiteral("lost"), 1));
    EXPECT_FALSE(dm.qryActItem.active());
}

// Subject and course must both match, whatever their case, and the row's flag must be true in
// either spelling, 'TRUE' or 'True'. An unknown subject or course gives false, not an error.
TEST_P(GlobalModule, IsSubjectGrantAided)
{
    prepareSite();
    TdmGlobal &dm = create();
    Database &hr = dm.dbsGlobalHR;
    hr.execute(QStringLiteral("insert into tCmpTCrs (ICourseID, ACourse) values (1, 'First Aid')"));
    hr.execute(QStringLiteral("insert into tCmpTSub (ICourseID, ASubject, LGrantAided) values (1, 'Burns', 'TRUE')"));
    hr.execute(QStringLiteral("insert into tCmpTSub (ICourseID, ASubject, LGrantAided) values (1, 'Cuts', 'FALSE')"));
    hr.execute(QStringLiteral("insert into tCmpTCrs (ICourseID, ACourse) values (2, 'O''Neill Method')"));
    hr.execute(QStringLiteral("insert into tCmpTSub (ICourseID, ASubject, LGrantAided) values (2, 'Basics', 'True')"));
    struct Case
    {
        QString subject, course;
        bool expected;
    };
    // Cuts is on the course with its flag off, Sprains is on no course, and Burns is not on Fire
    // Safety. The last case takes an apostrophe through the lookup.
    const QList<Case> cases{
        {QStringLiteral("Burns"), QStringLiteral("First Aid"), true},
        {QStringLiteral("bURNS"), QStringLiteral("FIRST AID"), true},
        {QStringLiteral("Cuts"), QStringLiteral("first aid"), false},
        {QStringLiteral("Sprains"), QStringLiteral("First Aid"), false},
        {QStringLiteral("Burns"), QStringLiteral("Fire Safety"), false},
        {QStringLiteral("Basics"), QStringLiteral("o'neill method"), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dm.IsSubjectGrantAided(c.subject, c.course), c.expected) << c.subject.toStdString();
}

// USERS holds the accounts of more than one product, told apart by ASystem. IsProductUser counts
// this product's accounts, while GetUserFullName reads those of "dravolt" in any case.
TEST_P(GlobalModule, UsersOfTheProduct)
{
    prepareSite();
    TdmGlobal &dm = create();
    Database &cg = dm.dbsCentralGlobal;
    // AddUser returns an error text, so an empty string means the user was added.
    ASSERT_EQ(useradmin::AddUser(cg, QStringLiteral("O'Brien"), true, {QStringLiteral("Pat"), QStringLiteral("O'Brien"), {}}), QString());
    ASSERT_EQ(useradmin::AddUser(cg, QStringLiteral("clerk"), false, {QStringLiteral("Sam"), QStringLiteral("Wu"), {}}), QString());
    // Users of the time-and-attendance product in the spellings of its user administration.
    cg.execute(QStringLiteral("insert into USERS (ASystem, cUserCode, cFirstname, cSurname) "
                              "values ('Dravolt', 'SUP1', 'Mary', 'Kane')"));
    cg.execute(QStringLiteral("insert into USERS (ASystem, cUserCode, cFirstname, cSurname) "
                              "values ('dravolt', 'SUP2', '', '')"));
    cg.execute(QStringLiteral("insert into USERS (ASystem, cUserCode, cFirstname, cSurname) "
                              "values ('DRAVOLT', 'SUP3', 'Lu', '')"));

    EXPECT_TRUE(dm.IsProductUser(QStringLiteral("O'Brien")));
    EXPECT_TRUE(dm.IsProductUser(QStringLiteral("o'brien")));
    EXPECT_TRUE(dm.IsProductUser(QStringLiteral("CLERK")));
    EXPECT_FALSE(dm.IsProductUser(QStringLiteral("SUP1"))); // a user of the other product
    // Pasted into the statement, this text would make its condition true for every row. False
    // shows that it is compared as a plain value.
    EXPECT_FALSE(dm.IsProductUser(QStringLiteral("x' or '1'='1")));

    struct Admin
    {
        QString user;
        bool expected;
    };
    for (const Admin &a : {Admin{QStringLiteral("o'brien"), true}, Admin{QStringLiteral("clerk"), false},
                           Admin{QStringLiteral("nobody"), false}}) {
        // IsAdministrator takes no argument: it judges the user name saved here. "nobody" has no
        // row and so is no administrator.
        SaveCurrentUserName(a.user);
        EXPECT_EQ(dm.IsAdministrator(), a.expected) << a.user.toStdString();
    }

    struct Name
    {
        QString code, expected;
    };
    // First name and surname are joined by a space, and a missing surname leaves no space behind,
    // as "Lu" shows. Where no name is found the code itself comes back, so a caller has something
    // to display.
    for (const Name &n : {Name{QStringLiteral("sup1"), QStringLiteral("Mary Kane")},
                          Name{QStringLiteral("SUP3"), QStringLiteral("Lu")},
                          Name{QStringLiteral("SUP2"), QStringLiteral("SUP2")},         // blank names
                          Name{QStringLiteral("clerk"), QStringLiteral("clerk")},       // not a "dravolt" user
                          Name{QStringLiteral("unknown"), QStringLiteral("unknown")}}) {
        EXPECT_EQ(dm.GetUserFullName(n.code), n.expected) << n.code.toStdString();
    }
    EXPECT_FALSE(dm.tblUsers.active());
}

// The second call has the same section and number but another description. It neither throws nor
// changes the row, so the first description stays. The state code 1 and the "True" flag are not
// passed in: the method fills them in.
TEST_P(GlobalModule, SecurityFunctionsAreAddedOnce)
{
    prepareSite();
    TdmGlobal &dm = create();
    dm.AddSecurityFunction(QStringLiteral("Kestrum"), QStringLiteral("T  A"), QStringLiteral("Supervisor's view"),
                           QStringLiteral("70110"));
    EXPECT_NO_THROW(dm.AddSecurityFunction(QStringLiteral("Kestrum"), QStringLiteral("T  A"), QStringLiteral("again"),
                                           QStringLiteral("70110")));
    const ResultSet rows = dm.dbsCentralGlobal.select(
        QStringLiteral("select ASECTION, ADESC, IID, ISTATECODE, LUSERMOD from TSECFNS where ASYSTEM = 'Kestrum'"));
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("ASECTION")).toString(), QStringLiteral("T  A"));
    EXPECT_EQ(rows.value(0, QStringLiteral("ADESC")).toString(), QStringLiteral("Supervisor's view"));
    EXPECT_EQ(rows.value(0, QStringLiteral("IID")).toInt(), 70110);
    EXPECT_EQ(rows.value(0, QStringLiteral("ISTATECODE")).toInt(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("LUSERMOD")).toString(), QStringLiteral("True"));
}

// With true as first argument, users who already have the tag are passed over: ANN has tag 7 and
// keeps her single button, O'DEA has only tag 8 and gets the new one.
TEST_P(GlobalModule, ButtonsForAllUsers)
{
    prepareSite();
    TdmGlobal &dm = create();
    Database &gp = dm.dbsGlobalProd;
    // One user with a button of a tag no template item has: the bar manager only moves, hides and
    // deletes a user's buttons, so no user route gives one user alone a new button.
    gp.execute(QStringLiteral("insert into TButtons (AUser, IBarNo, AText, ITag) values ('ANN', 1, 'Absences', 7)"));
    gp.execute(QStringLiteral("insert into TButtons (AUser, IBarNo, AText, ITag) values ('O''DEA', 1, 'Absences', 8)"));
    EXPECT_TRUE(dm.UserHasButton(7, QStringLiteral("ann")));
    EXPECT_FALSE(dm.UserHasButton(7, QStringLiteral("O'DEA")));

    dm.AddButtonForAllUsers(true, 7, 2, 30, QStringLiteral("Clock's list"));
    EXPECT_TRUE(dm.UserHasButton(7, QStringLiteral("o'dea")));
    const ResultSet added = gp.select(QStringLiteral("select * from TButtons where ITag = 7 and AUser = 'O''DEA'"));
    ASSERT_EQ(added.rows.size(), 1);
    EXPECT_EQ(added.value(0, QStringLiteral("IBarNo")).toInt(), 2);
    EXPECT_EQ(added.value(0, QStringLiteral("AText")).toString(), QStringLiteral("Clock's list"));
    // O'DEA's other button is on bar 1, so the new one is the first on bar 2.
    EXPECT_EQ(added.value(0, QStringLiteral("IPosition")).toInt(), 1);
    EXPECT_EQ(added.value(0, QStringLiteral("IImageIndex")).toInt(), 30);
    EXPECT_EQ(added.value(0, QStringLiteral("IOriginalImage")).toInt(), 30);
    EXPECT_EQ(added.value(0, QStringLiteral("IOriginalBar")).toInt(), 2);
    EXPECT_EQ(added.value(0, QStringLiteral("LVisible")).toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(gp.scalar(QStringLiteral("select count(*) from TButtons where AUser = 'ANN'")).toInt(), 1);

    // Without the check every user gets it; users who already have that text on the bar are skipped.
    EXPECT_NO_THROW(dm.AddButtonForAllUsers(false, 7, 2, 30, QStringLiteral("Clock's list")));
    // ANN twice, O'DEA and the template user "DEFAUL" of a new site once each.
    EXPECT_EQ(gp.scalar(QStringLiteral("select count(*) from TButtons where ITag = 7")).toInt(), 4);
}

// A column name cannot be bound as a parameter, so the method accepts only names the table has, in
// any case, and throws DbError for others.
TEST_P(GlobalModule, PayScaleColumnMustBeAColumnOfTheTable)
{
    prepareSite();
    TdmGlobal &dm = create();
    dm.dbsGlobalHR.execute(QStringLiteral("insert into PayScale (GRADE, Point1) values ('G1', 3)"));
    dm.SetPayScaleColumn(QStringLiteral("point1"));
    // The row's value goes from 3 to 12.
    EXPECT_EQ(dm.dbsGlobalHR.scalar(QStringLiteral("select Point1 from PayScale")).toDouble(), 12.0);
    // As part of an update this text would set Point2 as well. Point2 is still null at the end, so
    // nothing was run before the error.
    EXPECT_THROW(dm.SetPayScaleColumn(QStringLiteral("Point2 = 1, Point1")), DbError);
    EXPECT_THROW(dm.SetPayScaleColumn(QStringLiteral("Month99")), DbError);
    EXPECT_TRUE(dm.dbsGlobalHR.scalar(QStringLiteral("select Point2 from PayScale")).isNull());
}

// An empty company table gives an empty name. The date fields fall back to DateOfJoin while the
// settings file has no entry, and a value written later is seen by the same module without a new
// start.
TEST_P(GlobalModuleOnSqlite, CompanyNameAndDateFields)
{
    prepareSite();
    TdmGlobal &dm = create();
    EXPECT_EQ(dm.GetCompanyName(), QString());
    dm.dbsGlobalHR.execute(QStringLiteral("insert into CompInfo (AName) values ('Acme Ltd')"));
    EXPECT_EQ(dm.GetCompanyName(), QStringLiteral("Acme Ltd"));
    EXPECT_FALSE(dm.qryCmpInf.active());

    EXPECT_EQ(dm.GetLeaveDateField(), QStringLiteral("DateOfJoin"));
    EXPECT_EQ(dm.GetServiceDateField(), QStringLiteral("DateOfJoin"));
    IniFile global(GlobalIniFileName());
    global.writeString(QStringLiteral("General"), QStringLiteral("LeaveDateField"), QStringLiteral("DContService"));
    global.writeString(QStringLiteral("General"), QStringLiteral("ServiceDateField"), QStringLiteral("DStart"));
    EXPECT_EQ(dm.GetLeaveDateField(), QStringLiteral("DContService"));
    EXPECT_EQ(dm.GetServiceDateField(), QStringLiteral("DStart"));
}

// A picked line is a code, spaces and a description. The code becomes the key and the trimmed
// description the value in the named section of Reraru.Ini. A blank line stores nothing.
TEST_P(GlobalModuleOnSqlite, PickedCodesAndIniSections)
{
    prepareSite();
    TdmGlobal &dm = create();
    dm.RememberPickedCode(QStringLiteral("100   Main Office"), QStringLiteral("DravoltCostCode"));
    dm.RememberPickedCode(QStringLiteral("7   Night Shift  "), QStringLiteral("DravoltAreaCode"));
    dm.RememberPickedCode(QStringLiteral("   "), QStringLiteral("DravoltCostCode")); // nothing picked
    // A code without a description is still stored, with an empty value, and is listed below as
    // the code and its three spaces.
    dm.RememberPickedCode(QStringLiteral("200"), QStringLiteral("DravoltCostCode"));
    EXPECT_EQ(reraru().readString(QStringLiteral("DravoltCostCode"), QStringLiteral("100")), QStringLiteral("Main Office"));
    EXPECT_EQ(reraru().readString(QStringLiteral("DravoltAreaCode"), QStringLiteral("7")), QStringLiteral("Night Shift"));

    QStringList list{QStringLiteral("kept")};
    // The section is found whatever its case, and its lines are added after those the list already
    // holds.
    dm.ListIniSection(QStringLiteral("dravoltcostcode"), list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("kept"), QStringLiteral("100   Main Office"), QStringLiteral("200   ")}));
}

// LTrigger holds the text 'TRUE', yet the grid must show a ticked box: ApplyGridDisplay sets this
// up on the model, which then answers for the check state.
TEST_P(GlobalModuleOnSqlite, CheckBoxColumnsOfTheEventGrids)
{
    prepareSite();
    TdmGlobal &dm = create();
    dm.dbsGlobalHR.execute(
        QStringLiteral("insert into t_EvtDry (ADataset, AFieldName, LTrigger) values ('qryEmpDts', 'DBirth', 'TRUE')"));
    dm.qryEvtDiary.open();
    QueryTableModel model(&dm.qryEvtDiary);
    dm.ApplyGridDisplay(model);
    const int column = model.columnOf(dm.qryEvtDiary.findField(QStringLiteral("LTrigger")));
    ASSERT_GE(column, 0);
    EXPECT_EQ(model.data(model.index(0, column), Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

// Runs the GlobalModule tests once for each driver under test. The derived fixture is a suite of
// its own and needs the line below to run at all.
INSTANTIATE_TEST_SUITE_P(Drivers, GlobalModule, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
INSTANTIATE_TEST_SUITE_P(Sqlite, GlobalModuleOnSqlite, ::testing::Values(QStringLiteral("sqlite")), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
