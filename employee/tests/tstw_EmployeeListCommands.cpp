#include "UnityId.h"

#include "Common.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "FirstStartSite.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "logfile.h"
#include "forms/fMainForm.h"
#include "forms/uEmployeeTools.h"
#include "uConnections.h"
#include "uListCommands.h"
#include "uLocks.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uUserAdmin.h"
#include "uChildApi.h"
#include "Automation.h"
#include "AutomationObject.h"
#include "AutomationError.h"
#include "uTransfer.h"
#include <stdexcept>

#include <QAction>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

TEST(EmployeeListRules, SortingReplacesAnExistingOrdering)
{
    // Without an ordering, the new one is added on a line of its own.
    EXPECT_EQ(SortedEmployeeSql(QStringLiteral("select * from master"), QStringLiteral("StaffNo")),
              QStringLiteral("select * from master\norder by StaffNo"));
    // The old clause is found whatever its case and cut from "ORDER BY" on. The line break before
    // it stays, so the result has two in a row: "a = 1\n" plus "\norder by StaffNo".
    EXPECT_EQ(SortedEmployeeSql(QStringLiteral("select * from master\nwhere a = 1\nORDER BY Surname"), QStringLiteral("StaffNo")),
              QStringLiteral("select * from master\nwhere a = 1\n\norder by StaffNo"));
    // The menu item's name carries the field: dropping "mnu" from mnuALocation leaves ALocation,
    // so renaming a sort item changes the column it sorts by.
    EXPECT_EQ(SortFieldOfItem(QStringLiteral("mnuALocation")), QStringLiteral("ALocation"));
}

// The file-management component as the commands see it after its work: the employees it
// moved and where to; every property set and method called is recorded.
class FakeTransfer : public AutomationObject
{
public:
    // The list of calls is held by reference and must outlive the fake. An empty error means that
    // no method fails.
    FakeTransfer(QStringList moved, QString target, QStringList &calls, QString error = {})
        : m_moved(std::move(moved)), m_target(std::move(target)), m_calls(calls), m_error(std::move(error))
    {
    }
    // Records "Name=value" and accepts any name, so an unexpected property shows up as a
    // difference in the compared list instead of an error here.
    bool putProperty(const QString &name, const QVariant &value) override
    {
        m_calls << name + QLatin1Char('=') + value.toString();
        return true;
    }
    // The three queries about results are answered without being recorded; any other method is
    // logged with its number of arguments, such as "ArchiveRecord(6)". Tests can therefore compare
    // the log with the exact list of working calls.
    bool invoke(const QString &name, QVariantList &args, QVariant &result) override
    {
        // Items takes a zero-based index, and an index outside the list gives an empty string.
        if (name == QLatin1String("ItemCount"))
            result = int(m_moved.size());
        else if (name == QLatin1String("Items"))
            result = m_moved.value(args.value(0).toInt());
        else if (name == QLatin1String("TransferredTo"))
            result = m_target;
        else {
            // Logged before the throw, so that a call that fails still appears in the record.
            m_calls << name + QLatin1Char('(') + QString::number(args.size()) + QLatin1Char(')');
            if (!m_error.isEmpty())
                throw std::runtime_error(m_error.toStdString());
        }
        return true;
    }

private:
    QStringList m_moved;
    QString m_target;
    QStringList &m_calls;
    QString m_error;
};

TEST(TransferResults, OneLinePerMovedEmployeeAndTheLinesAreFlushedOnEveryPath)
{
    QStringList calls, lines;
    int flushes = 0;
    // The log is a pair of callbacks, one taking a line and one flushing, which lets the test
    // count the two separately.
    const TransferLog log{[&lines](const QString &line) { lines << line; }, [&flushes] { ++flushes; }};
    FakeTransfer three({QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")}, QStringLiteral("B"), calls);
    QStringList linked;
    RecordTransferResults(three, log, QStringLiteral("ann"), QStringLiteral("A"),
                          [&linked](const QString &s, const QString &t) { linked << s + QLatin1Char('>') + t; });
    ASSERT_EQ(lines.size(), 3);
    // For i = 0 the line reads RT, two fields left unchecked here, then ann, A, B, E1: the user,
    // the source, the target and the employee.
    for (int i = 0; i < 3; ++i) {
        const QStringList fields = lines[i].split(QLatin1Char(','));
        ASSERT_EQ(fields.size(), 7);
        EXPECT_EQ(fields[0], QStringLiteral("RT"));
        EXPECT_EQ(fields[3], QStringLiteral("ann"));
        EXPECT_EQ(fields[4], QStringLiteral("A"));
        EXPECT_EQ(fields[5], QStringLiteral("B"));
        EXPECT_EQ(fields[6], QStringLiteral("E%1").arg(i + 1));
    }
    EXPECT_EQ(linked.size(), 3);
    // Three lines but one flush: flushing belongs to the whole run and not to the single line.
    EXPECT_EQ(flushes, 1);

    lines.clear();
    // With nothing moved there is no line, yet the flush still happens, which takes the counter
    // from 1 to 2. The link callback may also be left out.
    FakeTransfer none({}, QStringLiteral("B"), calls);
    RecordTransferResults(none, log, QStringLiteral("ann"), QStringLiteral("A"));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(flushes, 2);

    // The link of the second employee fails: the lines of the first two are still written.
    EXPECT_THROW(RecordTransferResults(three, log, QStringLiteral("ann"), QStringLiteral("A"),
                                       [](const QString &s, const QString &) {
                                           if (s == QLatin1String("E2"))
                                               throw std::runtime_error("link table");
                                       }),
                 std::runtime_error);
    // An employee's line is written before its link is made, so E2 has its line although its link
    // threw, and E3 is not reached. The exception passes to the caller, but the flush still runs
    // and brings the counter to 3.
    EXPECT_EQ(lines.size(), 2);
    EXPECT_EQ(flushes, 3);
    // Matching ignores case: the archive test further down reports "Key violation." with a small v
    // and is silent as well.
    EXPECT_TRUE(IsSilentArchiveError(QStringLiteral("Key Violation.")));
    EXPECT_FALSE(IsSilentArchiveError(QStringLiteral("Table is busy.")));
}

// On a copy of the site the first start makes.
class EmployeeListCommands : public testsupport::FirstStartSiteTest
{
protected:
    // The base class prepares the site and may skip the test; in that case nothing here is built
    // and the pointers stay null. Otherwise the rows must exist before the list is opened, and the
    // commands are registered before the form is created.
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        SaveCurrentUserName(QStringLiteral("ann"));
        // Surnames run against the numbers on purpose: by number the order is E1, E2, E3, by
        // surname it is E2, E3, E1, so a sort that did nothing would be noticed.
        for (const auto &[staff, surname] : {std::pair{"E1", "Clark"}, std::pair{"E2", "Adams"}, std::pair{"E3", "Brown"}})
            emp().execute(QStringLiteral("insert into Master (StaffNo, Surname, PostName, absclass) values (:s, :n, :p, :c)"),
                          {{QStringLiteral("s"), QLatin1String(staff)}, {QStringLiteral("n"), QLatin1String(surname)},
                           {QStringLiteral("p"), QStringLiteral("Post ") + QLatin1String(staff)}, {QStringLiteral("c"), GetCurrentClient()}});
        // Gives E1 a row in a second table, so renumbering has more than Master to change.
        emp().execute(QStringLiteral("insert into Groups (GroupName, StaffNo) values ('Night', 'E1')"));
        hst = std::make_unique<TdmEmpHst>();
        dm = std::make_unique<TdmEmpDts>();
        dm->OpenEmployeeList(QString());
        // Registrations belong to the class and not to a form, so they outlast a test unless
        // cleared.
        TfrmMainForm::ClearRegistrations();
        RegisterEmployeeTools();
        form = std::make_unique<TfrmMainForm>();
        // Drops boxes left from the setup, so that the tests see just those of their own commands.
        dialogs->clear();
    }
    // Takes things down in the reverse order of SetUp, the form before the list it works on and
    // the base class last. After a skipped setup the resets act on null pointers and do nothing.
    void TearDown() override
    {
        form.reset();
        TfrmMainForm::ClearRegistrations();
        dm.reset();
        hst.reset();
        FirstStartSiteTest::TearDown();
    }
    Database &emp() { return *modules->employee().dbsEmp; }
    Database &central() { return *SystemDatabase(QStringLiteral("CentralGlobal")); }
    Query &list() { return dm->qryEmpDts; }
    // Walks the list in its present order and leaves the cursor at the end; a test that needs a
    // certain current row must locate it afterwards.
    QStringList listed()
    {
        QStringList staff;
        for (list().first(); !list().eof(); list().next())
            staff << list().fieldByName(QStringLiteral("StaffNo")).asString();
        return staff;
    }
    // Looks the command up by its registered name and calls it with the form, without going
    // through a menu item. The names need not start with "mnu"; SetMyRecord1 is one that doesn't.
    void run(const char *command) { TfrmMainForm::RegisteredCommand(QLatin1String(command))(*form); }
    QString current() { return list().fieldByName(QStringLiteral("StaffNo")).asString(); }
    // Gives an empty string when no box was shown, so a missing message fails a comparison instead
    // of reading the last element of an empty list.
    QString lastBox() { return dialogs->boxes().isEmpty() ? QString() : dialogs->boxes().last().text; }

    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dm;
    std::unique_ptr<TfrmMainForm> form;
};

TEST_P(EmployeeListCommands, SortingOrdersTheListOnceAndRemembersTheField)
{
    form->MenuItemByName(QStringLiteral("mnuSurname"))->trigger();
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("E1")}));
    form->MenuItemByName(QStringLiteral("mnuStaffNo"))->trigger();
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")}));
    // This is the second sort in a row, so a single "order by" proves that the surname ordering
    // was replaced and not added to.
    EXPECT_TRUE(list().sql().endsWith(QStringLiteral("\norder by StaffNo")));
    EXPECT_EQ(list().sql().count(QStringLiteral("order by"), Qt::CaseInsensitive), 1);
    EXPECT_EQ(IniFile(QStringLiteral("Reraru.Ini")).readString(QStringLiteral("General"), QStringLiteral("Sort")), QStringLiteral("StaffNo"));
    // The check mark moves with the sort: choosing one field clears the mark of the other.
    EXPECT_TRUE(form->findChild<QAction *>(QStringLiteral("mnuStaffNo"))->isChecked());
    EXPECT_FALSE(form->findChild<QAction *>(QStringLiteral("mnuSurname"))->isChecked());
}

TEST_P(EmployeeListCommands, MyRecordIsSetForEveryRowOfTheUserAndGotoStaysInItsDatabase)
{
    // Ann and Ann2, users the administrator added; Ann also uses another product of the suite,
    // whose row the suite's own user administration writes.
    for (const char *user : {"ANN", "ann2"})
        ASSERT_EQ(useradmin::AddUser(central(), QLatin1String(user), false), QString());
    // The same user in another spelling, Ann against ANN, and with a system of its own. Both rows
    // have to receive the record.
    testsupport::TestSite::insertRow(central(), QStringLiteral("USERS"),
                                     {{QStringLiteral("cUserCode"), QStringLiteral("Ann")}, {QStringLiteral("ASystem"), QStringLiteral("ABS")}});
    // Kept so that the test can return to the site's own database after switching to another name.
    const QString siteDatabase = GetCurrentDatabaseName(), siteLocation = GetCurrentDatabaseLocation();
    // Before any record is set, Goto says so rather than naming another database.
    dialogs->clear();
    run("mnuGotoMyRecord");
    EXPECT_NE(lastBox(), MessageText(601));
    EXPECT_TRUE(lastBox().contains(QStringLiteral("Set My Record"))) << lastBox().toStdString();
    // The apostrophe checks that the name reaches the SQL intact; in the literal of the query
    // below it is written doubled.
    SetCurrentDatabase(QStringLiteral("O'Brien's"), QStringLiteral("c:/data"));
    list().locate(QStringLiteral("StaffNo"), QStringLiteral("E3"));
    dialogs->enqueue(DialogService::Yes);
    run("SetMyRecord1");
    // Two rows, ANN and Ann, match the user ann whatever the case. The next check shows that ann2,
    // which merely begins the same way, is left alone.
    EXPECT_EQ(central().scalar(QStringLiteral("select count(*) from USERS where aDatabase = 'O''Brien''s' and StaffNo = 'E3'")).toInt(), 2);
    EXPECT_TRUE(central().scalar(QStringLiteral("select aDatabase from USERS where cUserCode = 'ann2'")).toString().isEmpty());
    EXPECT_EQ(GetMyRecordStaffNo(), QStringLiteral("E3"));

    list().first();
    run("mnuGotoMyRecord");
    EXPECT_EQ(current(), QStringLiteral("E3"));

    // The record was stored for O'Brien's, so from the site's database Goto must answer with
    // message 601 and leave the cursor where it was, even though an E3 exists in this list too.
    SetCurrentDatabase(siteDatabase, siteLocation);
    list().first();
    const QString first = current();
    dialogs->clear();
    run("mnuGotoMyRecord");
    EXPECT_EQ(lastBox(), MessageText(601));
    EXPECT_EQ(current(), first);
}

TEST_P(EmployeeListCommands, RenumberingMovesTheEmployeeEverywhereUnderItsLock)
{
    ASSERT_TRUE(list().locate(QStringLiteral("StaffNo"), QStringLiteral("E1")));
    // The answers are used in the order queued: first the confirmation, then the new number.
    dialogs->enqueue(DialogService::Yes);
    dialogs->enqueue(QStringLiteral("E9"));
    run("mnuRenumberEmployee");
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Master where StaffNo = 'E9'")).toInt(), 1);
    // Groups holds a single row here, so no condition is needed to find the one that moved from
    // E1.
    EXPECT_EQ(emp().scalar(QStringLiteral("select StaffNo from Groups")).toString(), QStringLiteral("E9"));
    EXPECT_EQ(SystemDatabase(QStringLiteral("Vezoza-VU"))->scalar(QStringLiteral("select aDatabase from t_HRLnk where StaffNo = 'E9'")).toString(),
              QLatin1String(FirstEmployeeDatabaseName));
    EXPECT_EQ(current(), QStringLiteral("E9"));
    // The lock taken for the change must be gone again once it has succeeded.
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
}

TEST_P(EmployeeListCommands, RenumberingIsRefusedForAUsedNumberALockOrAFailingTable)
{
    ASSERT_TRUE(list().locate(QStringLiteral("StaffNo"), QStringLiteral("E1")));
    // A number in use.
    dialogs->enqueue(DialogService::Yes);
    dialogs->enqueue(QStringLiteral("E2"));
    run("mnuRenumberEmployee");
    EXPECT_EQ(lastBox(), MessageText(619));

    // Another user has the employee open.
    SaveCurrentUserName(QStringLiteral("bob"));
    // The lock is taken with bob as the current user, and ann is restored before the command runs,
    // so that the command meets somebody else's lock.
    ASSERT_TRUE(LockEmployeeRecord(QStringLiteral("E1"), QStringLiteral("frmEmpAbs"), QStringLiteral("bob")));
    SaveCurrentUserName(QStringLiteral("ann"));
    dialogs->enqueue(DialogService::Yes);
    dialogs->enqueue(QStringLiteral("E7"));
    run("mnuRenumberEmployee");
    EXPECT_EQ(lastBox(), MessageHeading(503) + MessageText(503) + QStringLiteral(" bob"));
    // Bob's lock has to go, or the next attempt would be refused for the same reason and not reach
    // the tables.
    emp().execute(QStringLiteral("delete from TLock"));

    // A table that cannot take the new number: nothing changes.
    emp().execute(QStringLiteral("insert into Groups (GroupName, StaffNo) values ('Night', 'E7')"));
    // E7 is free in Master but already in the group Night, so moving E1's own Night row to E7
    // would collide. The failure thus comes in the middle of the work and not from the check for
    // used numbers.
    dialogs->enqueue(DialogService::Yes);
    dialogs->enqueue(QStringLiteral("E7"));
    run("mnuRenumberEmployee");
    EXPECT_EQ(lastBox(), MessageHeading(620) + MessageText(620));
    // Master and Groups both still hold E1, so the change is all or nothing, and the lock is
    // released after a failure as well.
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Master where StaffNo = 'E1'")).toInt(), 1);
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Groups where StaffNo = 'E1'")).toInt(), 1);
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
}

TEST_P(EmployeeListCommands, NewHolidaySchemeNeedsTheSitesLibrary)
{
    // With no library set, the message names the missing setting, so the user can tell what to
    // configure.
    run("mnuNewHolSch");
    EXPECT_TRUE(lastBox().contains(QStringLiteral("HolidaySchemeLibrary")));
    IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("Program"), QStringLiteral("HolidaySchemeLibrary"),
                                                      QStringLiteral("/nonexistent/libHolidaySchemes.so"));
    // A path that is set but cannot be loaded gives a single box, and the form is left without a
    // loaded library.
    dialogs->clear();
    run("mnuNewHolSch");
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_FALSE(form->ChildLibrary().IsLoaded());
}

TEST_P(EmployeeListCommands, TransferAndArchivePointTheRegisterAtTheTargetAndCountTheList)
{
    QStringList calls;
    {
        // The factory stands in for the real component while this block lasts; the archive blocks
        // below install their own in the same way.
        automation::ScopedFactory factory(QStringLiteral("quenmar.transferobject"), [&calls] {
            return std::make_shared<FakeTransfer>(QStringList{QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")},
                                                  QStringLiteral("B"), calls);
        });
        ASSERT_TRUE(list().locate(QStringLiteral("StaffNo"), QStringLiteral("E3")));
        run("mnuTransferEmployees");
    }
    // The comparison fixes the order too: the properties are set before LoadTransfer is called,
    // and RefNumber is taken from the current row, E3.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("Product=Kestrum"), QStringLiteral("KeyField=StaffNo"), QStringLiteral("DatabaseType=Employee"),
                                  QStringLiteral("IniFile=Reraru.Ini"), QStringLiteral("RefNumber=E3"), QStringLiteral("LoadTransfer(0)")}));
    Database &vezoza = *SystemDatabase(QStringLiteral("Vezoza-VU"));
    // All three links point at B because the fake reports three moved employees. It leaves Master
    // untouched, so the list still counts 3 and the cursor can return to E3.
    EXPECT_EQ(vezoza.scalar(QStringLiteral("select count(*) from t_HRLnk where aDatabase = 'B'")).toInt(), 3);
    EXPECT_EQ(current(), QStringLiteral("E3"));
    EXPECT_EQ(form->PanelText(QStringLiteral("pnlMainCount")), MessageText(586) + QStringLiteral("3"));

    // An archive whose component reports a violation goes on silently and records the move.
    calls.clear();
    dialogs->clear();
    {
        automation::ScopedFactory factory(QStringLiteral("Quenmar.TransferObject"), [&calls] {
            return std::make_shared<FakeTransfer>(QStringList{QStringLiteral("E2")}, QStringLiteral("Archive"), calls,
                                                  QStringLiteral("Key violation."));
        });
        run("mnuArchiveEmployee");
    }
    // The call is logged although it then threw, and the reported E2 is still linked to its new
    // place.
    EXPECT_EQ(calls, QStringList{QStringLiteral("ArchiveRecord(6)")});
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    EXPECT_EQ(vezoza.scalar(QStringLiteral("select aDatabase from t_HRLnk where StaffNo = 'E2'")).toString(), QStringLiteral("Archive"));

    // The automatic archive leaves the links and shows a blank before the count.
    {
        automation::ScopedFactory factory(QStringLiteral("Quenmar.TransferObject"), [&calls] {
            return std::make_shared<FakeTransfer>(QStringList{QStringLiteral("E1")}, QStringLiteral("Old"), calls);
        });
        run("mnuAutoArchive");
    }
    // The fake reports E1 as moved to Old, so a count of zero shows that this command does not
    // write links.
    EXPECT_EQ(vezoza.scalar(QStringLiteral("select count(*) from t_HRLnk where aDatabase = 'Old'")).toInt(), 0);
    EXPECT_EQ(form->PanelText(QStringLiteral("pnlMainCount")), MessageText(586) + QStringLiteral(" 3"));
}

TEST_P(EmployeeListCommands, TransferAndRenumberThatCommittedAreNotReportedFailedWhenTheAuditFileCannotBeWritten)
{
    // The audit folder's place is taken by a file: every append fails.
    const QString folder = testenv::newDir(QStringLiteral("blocked")) + QStringLiteral("/audit");
    testenv::writeFile(folder, "not a folder");
    // The log file's path leads through a plain file, so it cannot be opened or created.
    modules->employee().zqLogFile->setLogFileName(folder + QStringLiteral("/20260101.kol"));
    const QString saved = QStringLiteral("The changes have been saved");

    QStringList calls;
    {
        automation::ScopedFactory factory(QStringLiteral("quenmar.transferobject"), [&calls] {
            return std::make_shared<FakeTransfer>(QStringList{QStringLiteral("E1"), QStringLiteral("E2")}, QStringLiteral("B"), calls);
        });
        run("mnuTransferEmployees");
    }
    // The links were changed all the same: trouble with the audit file must not undo or hide a
    // transfer that is done.
    EXPECT_EQ(SystemDatabase(QStringLiteral("Vezoza-VU"))->scalar(QStringLiteral("select count(*) from t_HRLnk where aDatabase = 'B'")).toInt(), 2);
    // No failure: one warning that the lines wait in the journal.
    ASSERT_EQ(dialogs->boxes().size(), 1) << lastBox().toStdString();
    EXPECT_TRUE(lastBox().startsWith(saved)) << lastBox().toStdString();

    dialogs->clear();
    ASSERT_TRUE(list().locate(QStringLiteral("StaffNo"), QStringLiteral("E3")));
    dialogs->enqueue(DialogService::Yes);
    dialogs->enqueue(QStringLiteral("E9"));
    run("mnuRenumberEmployee");
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Master where StaffNo = 'E9'")).toInt(), 1);
    EXPECT_EQ(current(), QStringLiteral("E9"));
    // Message 620 is the one for a failed renumbering; showing it here would tell the user that a
    // saved change was lost.
    for (const ScriptedDialogService::Box &box : dialogs->boxes())
        EXPECT_NE(box.text, MessageHeading(620) + MessageText(620));
    EXPECT_TRUE(lastBox().startsWith(saved)) << lastBox().toStdString();

    // Once the file can be written, every line is delivered once.
    ASSERT_TRUE(QFile::remove(folder));
    DeliverPendingAuditLines(emp());
    const QStringList lines = ReadAuditFile(modules->employee().zqLogFile->LogFileName());
    // Exactly two matches, one for E1 and one for E2, show that no waiting line was lost or
    // written twice. The same holds for the single line of the change from E3 to E9.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^RT,.*,ann,Default,B,E[12]$"))).size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("Employee Number Changed,E3,E9")).size(), 1);
}

TEST_P(EmployeeListCommands, AComponentThatCannotBeCreatedShowsMessage600AndTheListComesBack)
{
    // Creation itself fails here, before a property can be set or a method called.
    automation::ScopedFactory factory(QStringLiteral("quenmar.transferobject"), []() -> AutomationHandle {
        throw AutomationError(QStringLiteral("Invalid class string"));
    });
    run("mnuTransferEmployees");
    EXPECT_TRUE(lastBox().startsWith(MessageHeading(600) + MessageText(600)));
    // The list must be open again after the failure, or the form would be left without its data.
    EXPECT_TRUE(list().active());
}

// Runs the fixture's tests once for each database kind in the list; the two plain tests at the top
// are not repeated.
INSTANTIATE_TEST_SUITE_P(Drivers, EmployeeListCommands, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
