/*
 * Tests the employee master module on a database: defaults and derived fields of a new record,
 * keys of child rows, which employees a user's list shows, and how much of a long list is read and
 * when. SetUp settles the client, user and group before the module is created, because these feed
 * its defaults, its audit lines and its list. An edit takes two steps, post() on the query and
 * then ApplyAndLog, which writes it to the database and adds the audit line. Rows seeded with
 * plain SQL bypass that log, so the audit counts cover only the edits under test.
 */
#include "Clock.h"
#include "UnityId.h"
#include "d_EmpDts.h"

#include "Common.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "IniFile.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "FirstStartSite.h"
#include "SecurityRights.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uConnections.h"
#include "uLeave.h"
#include "uListCommands.h"
#include "uSettings.h"
#include "uUserAdmin.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// The employee master data module on a copy of the site the first start makes, its employee
// database opened by the program's employee-common module.
class EmpDtsTest : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        // A skip in the base SetUp leaves only that function, so this one must return by itself,
        // or it would go on without a site.
        if (IsSkipped())
            return;
        reraru().writeString(QStringLiteral("Program"), QStringLiteral("CurrentClient"), QStringLiteral("Dublin"));
        SaveCurrentUserName(QStringLiteral("ann"));
        // The group is global and outlives a test. One left set would narrow the list of the next
        // test, so it is cleared here and again in TearDown.
        CurrentGroup.clear();
        dm = std::make_unique<TdmEmpDts>();
    }

    void TearDown() override
    {
        // The module goes first, because its queries use the employee database that the base class
        // holds.
        dm.reset();
        CurrentGroup.clear();
        FirstStartSiteTest::TearDown();
    }

    static IniFile reraru() { return testsupport::TestSite::reraru(); }

    Database &emp() { return *modules->employee().dbsEmp; }
    static Database &central() { return RequireSystemDatabase(QStringLiteral("CentralGlobal")); }
    static Database &vezoza() { return RequireSystemDatabase(QStringLiteral("Vezoza-VU")); }
    // A user the administrator added, with the security code and restricted view the outside
    // security component gives.
    static void addUser(const QString &code, const QString &security, const QString &viewField, const QString &viewValue)
    {
        // AddUser answers with an error text, and an empty one means the user was added. A failed
        // assertion leaves only this helper, not the test that called it.
        ASSERT_EQ(useradmin::AddUser(central(), code, false), QString());
        testsupport::setSecurityCode(central(), code, security);
        testsupport::restrictView(central(), code, viewField, viewValue);
    }

    void addEmployee(const QString &staffNo, const QString &division)
    {
        emp().execute(QStringLiteral("insert into Master (StaffNo, Surname, Division) values (:s, :n, :d)"),
                      {{QStringLiteral("s"), staffNo}, {QStringLiteral("n"), QStringLiteral("Name ") + staffNo},
                       {QStringLiteral("d"), division}});
    }

    // Walks the list to its end, so afterwards every row has been fetched and the current record
    // has moved. The result is sorted, so comparisons do not depend on the list's own order.
    QStringList listedStaff()
    {
        QStringList staff;
        for (dm->qryEmpDts.first(); !dm->qryEmpDts.eof(); dm->qryEmpDts.next())
            staff << dm->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString();
        staff.sort();
        return staff;
    }

    QStringList auditLines() { return ReadAuditFile(modules->employee().zqLogFile->LogFileName()); }

    std::unique_ptr<TdmEmpDts> dm;
};

TEST_P(EmpDtsTest, RegistersTheEmployeeListAsTheCurrentEmployee)
{
    EXPECT_EQ(dmEmpDts, dm.get());
    EXPECT_EQ(CurrentEmployeeMaster(), &dm->qryEmpDts);
    // AdjPay.ini got its default sections at creation.
    EXPECT_EQ(IniFile(GetGlobalSystemDirectory() + QStringLiteral("AdjPay.ini")).readString(QStringLiteral("Salary"), QStringLiteral("Annual")),
              QStringLiteral("CALC"));
    // Destroying the module must clear both global pointers, or code that asks for the current
    // employee would reach a query that is gone.
    dm.reset();
    EXPECT_EQ(CurrentEmployeeMaster(), nullptr);
    EXPECT_EQ(dmEmpDts, nullptr);
}

TEST_P(EmpDtsTest, NewEmployeeIsDerivedAndSavedThroughTheChangeLog)
{
    // This row is marked as the default scheme, which is where the 7 in the appended record comes
    // from.
    vezoza().execute(QStringLiteral("insert into tCmpHSch (ISchemeId, AScheme, LDefaultScheme) values (7, 'Standard', 'True')"));
    dm->OpenEmployeeList(QStringLiteral("ANN"));
    Query &q = dm->qryEmpDts;
    q.append();
    EXPECT_EQ(q.fieldByName(QStringLiteral("ISchemeId")).asInteger(), 7);
    EXPECT_EQ(q.fieldByName(QStringLiteral("LManHol")).asString(), QStringLiteral("False"));
    // The class comes from the CurrentClient setting that SetUp wrote before the module was made.
    EXPECT_EQ(q.fieldByName(QStringLiteral("ABSClass")).asString(), QStringLiteral("Dublin"));
    q.fieldByName(QStringLiteral("StaffNo")).setAsString(QStringLiteral("E9"));
    q.fieldByName(QStringLiteral("Surname")).setAsString(QStringLiteral("Smith"));
    q.fieldByName(QStringLiteral("Forenames")).setAsString(QStringLiteral("John Paul"));
    q.fieldByName(QStringLiteral("ATitle")).setAsString(QStringLiteral("Mr"));
    const QDate today = wallclock::today();
    // Thirty years ago to the day, so the birthday itself has to count. An age that changed only
    // on the following day would come out as 29.
    q.fieldByName(QStringLiteral("DOB")).setAsDateTime(QDateTime(today.addYears(-30), QTime(0, 0)));
    // Both calls derive their fields from the ones just set, so they come after the title, names
    // and birth date and before post() ends the edit. Mr, John Paul and Smith become "Mr J P
    // Smith", each forename cut to its initial.
    dm->CalcAge();
    dm->ComposePostName();
    q.post();
    modules->employee().zqLogFile->ApplyAndLog(emp(), {&q});

    const ResultSet stored = emp().select(QStringLiteral("select PostName, SAge, ISchemeId, ABSClass from Master where StaffNo = 'E9'"));
    ASSERT_EQ(stored.rows.size(), 1);
    EXPECT_EQ(stored.rows[0][0].toString(), QStringLiteral("Mr J P Smith"));
    EXPECT_EQ(stored.rows[0][1].toInt(), 30);
    EXPECT_EQ(stored.rows[0][2].toInt(), 7);
    EXPECT_EQ(stored.rows[0][3].toString(), QStringLiteral("Dublin"));

    // The query still stands on E9 after the write, so the change and then the deletion go on from
    // there without a new opening.
    q.edit();
    q.fieldByName(QStringLiteral("Surname")).setAsString(QStringLiteral("Jones"));
    q.post();
    modules->employee().zqLogFile->ApplyAndLog(emp(), {&q});
    EXPECT_EQ(emp().scalar(QStringLiteral("select Surname from Master where StaffNo = 'E9'")).toString(), QStringLiteral("Jones"));
    q.deleteRecord();
    modules->employee().zqLogFile->ApplyAndLog(emp(), {&q});
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Master")).toInt(), 0);

    const QStringList lines = auditLines();
    ASSERT_EQ(lines.size(), 3);
    // The lines stand in the order of the writes: RI for the insert, RM for the changed surname
    // and RD for the deletion.
    const QStringList kinds{QStringLiteral("RI,"), QStringLiteral("RM,"), QStringLiteral("RD,")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(lines[i].startsWith(kinds[i])) << lines[i].toStdString();
        // The site's employee database, as the first start named it.
        EXPECT_TRUE(lines[i].contains(QStringLiteral(",ann,%1,").arg(QLatin1String(FirstEmployeeDatabaseName)))) << lines[i].toStdString();
        EXPECT_TRUE(lines[i].contains(QStringLiteral("E9"))) << lines[i].toStdString();
    }
}

TEST_P(EmpDtsTest, ChildRowsTakeTheirKeyFromTheSystemNumbers)
{
    addEmployee(QStringLiteral("E1"), QStringLiteral("Sales"));
    // The next keys of the site's counter.
    const int key = vezoza().scalar(QStringLiteral("select iUnique from SYSNO")).toInt() + 1;
    Query &bank = dm->qryEmpBnk;
    bank.paramByName(QStringLiteral("EmpNo")).setAsString(QStringLiteral("E1"));
    bank.open();
    bank.append();
    // The key is already there after append(), before any other field is set. It is the stored
    // counter value plus one.
    EXPECT_EQ(bank.fieldByName(QStringLiteral("IKey")).asInteger(), key);
    bank.fieldByName(QStringLiteral("StaffNo")).setAsString(QStringLiteral("E1"));
    bank.fieldByName(QStringLiteral("AName")).setAsString(QStringLiteral("First Bank"));
    bank.post();
    modules->employee().zqLogFile->ApplyAndLog(emp(), {&bank});
    EXPECT_EQ(emp().scalar(QStringLiteral("select IKey from Bank where StaffNo = 'E1'")).toInt(), key);
    EXPECT_EQ(auditLines().size(), 1);

    // A qualification belongs to the current establishment and employee.
    emp().execute(QStringLiteral("insert into edestab (StaffNo, IEstabNo, AName) values ('E1', 5, 'College')"));
    emp().execute(QStringLiteral("insert into Quals (IEstabNo, IKey, StaffNo, ASubject) values (5, 1, 'E1', 'Maths')"));
    emp().execute(QStringLiteral("insert into Quals (IEstabNo, IKey, StaffNo, ASubject) values (6, 2, 'E1', 'Art')"));
    // Opens the list so that there is a current employee. E1 is the only one in Master, so the
    // list stands on E1.
    dm->OpenEmployeeList(QString());
    dm->qryEmpEdu.paramByName(QStringLiteral("EmpNo")).setAsString(QStringLiteral("E1"));
    dm->qryEmpEdu.open();
    // The test does not open qryEmpQal itself: opening the establishments does that, for the
    // current one. Of the two qualifications only Maths has establishment 5; Art belongs to 6 and
    // stays out.
    ASSERT_TRUE(dm->qryEmpQal.active());
    ASSERT_EQ(dm->qryEmpQal.recordCount(), 1);
    EXPECT_EQ(dm->qryEmpQal.fieldByName(QStringLiteral("ASubject")).asString(), QStringLiteral("Maths"));
    dm->qryEmpQal.append();
    EXPECT_EQ(dm->qryEmpQal.fieldByName(QStringLiteral("iEstabNo")).asInteger(), 5);
    // The bank row took key, so this append into a different table gets key + 1. Both tables draw
    // on the same counter.
    EXPECT_EQ(dm->qryEmpQal.fieldByName(QStringLiteral("iKey")).asInteger(), key + 1);
    EXPECT_EQ(dm->qryEmpQal.fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E1"));
    dm->qryEmpQal.cancel();
}

TEST_P(EmpDtsTest, EmployeeListFollowsGroupHiddenStaffAndViewRestriction)
{
    for (const auto &[staff, division] : QList<QPair<QString, QString>>{
             {"E1", "Sales"}, {"E2", "Sales"}, {"E3", "Admin"}, {"E4", "sales"}, {"E5", "Works"}})
        addEmployee(staff, division);
    emp().execute(QStringLiteral("insert into Groups (GroupName, StaffNo) values ('Night', 'E1')"));
    emp().execute(QStringLiteral("insert into Groups (GroupName, StaffNo) values ('Night', 'E3')"));
    // Rows in TsecRec hide the named employees from one user code. HID loses E2 and E3, so of the
    // group Night, which is E1 and E3, only E1 is left.
    central().execute(QStringLiteral("insert into TsecRec (AUserCode, StaffNo) values ('HID', 'E2')"));
    central().execute(QStringLiteral("insert into TsecRec (AUserCode, StaffNo) values ('HID', 'E3')"));
    // The list is opened with the security code VIEW and not with the user code vic. The value
    // names several divisions, each ended by a semicolon, and one match is enough: E1 to E4 are
    // listed, and E5 in Works is not.
    addUser(QStringLiteral("vic"), QStringLiteral("VIEW"), QStringLiteral("Division"), QStringLiteral("Sales;Admin;"));
    addUser(QStringLiteral("bad"), QStringLiteral("BAD"), QStringLiteral("Division) or (1=1"), QStringLiteral("x"));
    struct Case
    {
        QString code, group;
        QStringList staff;
    };
    const QList<Case> cases{
        {"ANY", "", {"E1", "E2", "E3", "E4", "E5"}},
        {"HID", "", {"E1", "E4", "E5"}},
        {"HID", "Night", {"E1"}},
        {"ANY", "Night", {"E1", "E3"}},
        {"VIEW", "", {"E1", "E2", "E3", "E4"}}, // upper-cased on both sides
        {"VIEW", "Night", {"E1", "E3"}},
        {"BAD", "", {}}, // a view field that is no column hides everyone
        {"ANY", "Night' or 'a'='a", {}}, // a group name is a value, never SQL
    };
    for (const Case &c : cases) {
        // The group has to be set before the list is opened, which is when the filter is built.
        // One query serves all the cases, so a condition left over from the case before would show
        // as a wrong list.
        CurrentGroup = c.group;
        dm->OpenEmployeeList(c.code);
        EXPECT_EQ(listedStaff(), c.staff) << c.code.toStdString() << " " << c.group.toStdString();
    }
    // The view value became the current area, as stored.
    CurrentGroup.clear();
    // The loop ended on another code, so the list is opened for VIEW again before the area is
    // read.
    dm->OpenEmployeeList(QStringLiteral("VIEW"));
    EXPECT_EQ(GetCurrentArea(), QStringLiteral("Sales;Admin;"));
    // A caller's own query keeps its order and is rebuilt on its own statement.
    Query own(&emp());
    own.setSql(QStringLiteral("select StaffNo from master where StaffNo = 'E5' order by StaffNo desc"));
    // The filter replaces the caller's condition and does not add to it. The statement asks for E5
    // alone, yet the result is everyone except E2 and E3, whom HID may not see, still in the
    // caller's descending order.
    ASSERT_TRUE(dm->ApplyEmployeeFilter(own, QStringLiteral("HID")));
    own.open();
    QStringList order;
    for (own.first(); !own.eof(); own.next())
        order << own.fieldByName(QStringLiteral("StaffNo")).asString();
    EXPECT_EQ(order, (QStringList{"E5", "E4", "E1"}));
}

// A site of a few hundred employees: while the program waits the list reads no more than its
// first screenful and lets its cursor go; counting, finding, the last employee, moving both
// ways and another order answer as a list that read every row.
TEST_P(EmpDtsTest, EmployeeListReadsWhatIsReachedAndAnswersAsAFullRead)
{
    constexpr int kEmployees = 300;
    {
        // One transaction holds all the inserts, and it is committed before the list is opened.
        TransactionGuard guard(emp());
        // i * 37 % 101 passes through all 101 remainders before it repeats. P001 gets Name37 and
        // P002 gets Name74, while P000, P101 and P202 share Name0.
        for (int i = 0; i < kEmployees; ++i) {
            // Surnames out of staff-number order, shared by several, so the list has an order of its own.
            emp().execute(QStringLiteral("insert into Master (StaffNo, Surname, Forenames) values (:s, :n, :f)"),
                          {{QStringLiteral("s"), QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'))},
                           {QStringLiteral("n"), QStringLiteral("Name%1").arg(i * 37 % 101)},
                           {QStringLiteral("f"), QStringLiteral("F%1").arg(i)}});
        }
        guard.commit();
    }
    Query &list = dm->qryEmpDts;
    // Set before the opening, so that the cursor can be let go during the short wait below and the
    // test need not sit out a longer hold time.
    list.setCursorHoldTime(0);
    dm->OpenEmployeeList(QString());
    QTimer wake; // ends a wait with nothing to do
    wake.start(10);
    // Each pass blocks until an event arrives. The timer brings one every 10 ms, so twenty passes
    // take about a fifth of a second even if the list is idle.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Kept as a baseline: a later call that leaves this count unchanged has fetched no rows.
    const int screenful = list.fetchedRecordCount();
    EXPECT_LE(screenful, list.packetRecords());
    EXPECT_FALSE(list.cursorOpen());

    // What the list answered when it read every row.
    const auto readInFull = [&] {
        // A separate query shares none of the rows the list has already fetched, so it can serve
        // as the yardstick. The filter's values may sit in parameters, so these are copied along
        // with the statement.
        auto full = std::make_unique<Query>(&emp());
        full->setSql(list.sql());
        for (const Param &p : list.params())
            full->paramByName(p.name()).setValue(p.value());
        full->open();
        return full;
    };
    const auto staffInOrder = [](Query &q) {
        QStringList staff;
        for (q.first(); !q.eof(); q.next())
            staff << q.fieldByName(QStringLiteral("StaffNo")).asString();
        return staff;
    };
    auto full = readInFull();
    EXPECT_EQ(list.recordCount(), kEmployees);
    EXPECT_EQ(list.totalRecordCount(), kEmployees);
    // No such employee exists, and both kinds of search must find that out without reading the
    // list to its end. The count checked below would give such a read away.
    EXPECT_FALSE(list.locate(QStringLiteral("StaffNo"), QStringLiteral("P999")));
    EXPECT_FALSE(list.locate(QStringLiteral("StaffNo"), QStringLiteral("p999"), loCaseInsensitive));
    EXPECT_EQ(list.fetchedRecordCount(), screenful) << "counting and a find of no employee read no row";

    const QStringList order = staffInOrder(*full);
    // Index 280 counts from 0 and recNo() from 1, so the record found must be number 281. It lies
    // far beyond the first screenful, and its number is given in lower case, so only a search that
    // ignores case can find it.
    const QString late = order.at(kEmployees - 20);
    ASSERT_TRUE(list.locate(QStringLiteral("StaffNo"), late.toLower(), loCaseInsensitive));
    EXPECT_EQ(list.fieldByName(QStringLiteral("StaffNo")).asString(), late);
    EXPECT_EQ(list.recNo(), kEmployees - 19);
    list.last();
    EXPECT_EQ(list.fieldByName(QStringLiteral("StaffNo")).asString(), order.last());
    QStringList backwards;
    // bof() turns true only when prior() finds no earlier record, so the first employee is still
    // added before the loop ends.
    for (; !list.bof(); list.prior())
        backwards.prepend(list.fieldByName(QStringLiteral("StaffNo")).asString());
    EXPECT_EQ(backwards, order);

    // Another order, chosen from the Sort menu.
    list.close();
    // The sorted statement is made from the one the list already has, so the conditions in it are
    // carried over to the new order.
    list.setSql(SortedEmployeeSql(list.sql(), QStringLiteral("StaffNo")));
    list.open();
    // readInFull copies the statement as it stands now, so the yardstick has to be made again
    // after the order has changed.
    full = readInFull();
    EXPECT_EQ(staffInOrder(list), staffInOrder(*full));
    EXPECT_EQ(list.recordCount(), kEmployees);
}

// The list opened again as a screen's opening opens it (the filter applied to the open list),
// after it was read to its end: an employee another user added, changed or deleted, a change
// this user wrote and a changed view restriction are all in the list at the next opening,
// which shows its first employee.
TEST_P(EmpDtsTest, EmployeeListOpenedAgainShowsEveryChangeMadeMeanwhile)
{
    constexpr int kEmployees = 120; // half of them more than the list's first packet, read on demand
    {
        TransactionGuard guard(emp());
        // Even numbers go to Sales and odd ones to Works, 60 each. The steps under VIEW therefore
        // expect half the employees and no P001.
        for (int i = 0; i < kEmployees; ++i)
            addEmployee(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), i % 2 ? QStringLiteral("Works") : QStringLiteral("Sales"));
        guard.commit();
    }
    addUser(QStringLiteral("vic"), QStringLiteral("VIEW"), QStringLiteral("Division"), QStringLiteral("Sales;"));
    // Changes made here do not pass through the list's own connection, so the list can learn of
    // them only by asking the database again.
    const std::unique_ptr<Database> other = emp().openReader(); // another user's connection
    Query &list = dm->qryEmpDts;
    const auto surnameOf = [&](const QString &staffNo) {
        return list.lookup(QStringLiteral("StaffNo"), staffNo, QStringLiteral("Surname")).toString();
    };
    struct Step
    {
        const char *change;
        std::function<void()> apply;
        QString code;
        int count;
        std::function<void()> check;
    };
    // The steps build on one another, so their order matters: Q1 raises the count to 121 and keeps
    // it there until it is deleted. The steps without a change check that opening an unchanged
    // list again gives the same answer.
    const QList<Step> steps{
        {"nothing", [] {}, QStringLiteral("ANN"), kEmployees, [] {}},
        {"another user adds one",
         [&] { other->execute(QStringLiteral("insert into Master (StaffNo, Surname, Division) values ('Q1', 'Added', 'Sales')")); },
         QStringLiteral("ANN"), kEmployees + 1, [&] { EXPECT_EQ(surnameOf(QStringLiteral("Q1")), QStringLiteral("Added")); }},
        {"nothing again", [] {}, QStringLiteral("ANN"), kEmployees + 1, [] {}},
        {"another user changes one",
         [&] { other->execute(QStringLiteral("update Master set Surname = 'Changed' where StaffNo = 'P007'")); },
         QStringLiteral("ANN"), kEmployees + 1, [&] { EXPECT_EQ(surnameOf(QStringLiteral("P007")), QStringLiteral("Changed")); }},
        {"another user deletes one", [&] { other->execute(QStringLiteral("delete from Master where StaffNo = 'Q1'")); },
         QStringLiteral("ANN"), kEmployees, [&] { EXPECT_FALSE(listedStaff().contains(QStringLiteral("Q1"))); }},
        {"this user changes one", [&] { emp().execute(QStringLiteral("update Master set Surname = 'Mine' where StaffNo = 'P008'")); },
         QStringLiteral("ANN"), kEmployees, [&] { EXPECT_EQ(surnameOf(QStringLiteral("P008")), QStringLiteral("Mine")); }},
        {"a view restriction", [] {}, QStringLiteral("VIEW"), kEmployees / 2,
         [&] { EXPECT_FALSE(listedStaff().contains(QStringLiteral("P001"))); }},
        {"the same restriction", [] {}, QStringLiteral("VIEW"), kEmployees / 2, [] {}},
        {"the restriction left", [] {}, QStringLiteral("ANN"), kEmployees, [] {}},
    };
    dm->OpenEmployeeList(QStringLiteral("ANN"));
    for (const Step &step : steps) {
        SCOPED_TRACE(step.change);
        list.last(); // the user read the list to its end
        // Makes sure that all rows are in memory before the change, so that what appears after it
        // cannot simply be a row that had not been read yet.
        ASSERT_FALSE(list.moreRowsToFetch());
        step.apply();
        ASSERT_TRUE(dm->ApplyEmployeeFilter(list, step.code));
        ASSERT_TRUE(list.active());
        // Checked before step.check() and listedStaff(), which may walk the list and would move it
        // off its first record.
        EXPECT_EQ(list.recNo(), 1);
        EXPECT_EQ(list.totalRecordCount(), step.count);
        step.check();
        // The rows actually walked must agree with the total above, so a right count over stale
        // rows does not pass.
        EXPECT_EQ(listedStaff().size(), step.count);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, EmpDtsTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
