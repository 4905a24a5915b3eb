/*
 * Moves employees from one employee database to another through the automation object of the
 * transfer tool and compares what both sides hold afterwards. The fixture fills the site with E1
 * to E4 and replaces the database chooser and the connection parameters, so the tool picks the
 * second database without a dialog. One test compares staff rows, register and audit lines as a
 * single text; the group tests look at staff numbers, skipped employees and cancelling. The hooks
 * and factories outlive a test, so TearDown has to undo what SetUp installed.
 */
#include "UnityId.h"
#include "uTransfer.h"

#include "Automation.h"
#include "Common.h"
#include "DBSyncTransfer.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "FirstStartSite.h"
#include "ScriptedDialogService.h"
#include "d_DBList.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uConnections.h"
#include "uDBBrowser.h"
#include "uSettings.h"
#include "uShared.h"
#include "uTransferObject.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// A copy of the first start's site with four employees, each with a pay record, an absence,
// a group membership and a register row, and a second employee database "North" in the
// database list that the transfer tool offers.
class TransferSite : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        SaveCurrentUserName(QStringLiteral("ann"));
        local = std::make_unique<TdmLocalDat>(); // the database list, as the program's start opens it
        // The second database is of the same driver kind as the site's own, with the Employee
        // tables and no staff yet.
        north = dbtest::newTarget(GetParam(), {QStringLiteral("Employee")});
        const QString here = DatabaseLocationByName(GetCurrentDatabaseName());
        const QStringList hereParams = emp().params();
        // The location "north-location" is only a key: this function turns it into the connection
        // parameters of the new database, and other locations get those of the current one. It
        // captures the fixture, so it must be removed before the fixture goes.
        TDBSyncTransfer::SetParamsMaker([this, here, hereParams](const QString &, const QString &location) {
            return location == QLatin1String("north-location") ? north.params : hereParams;
        });
        RegisterDBSyncTransferStandIn();
        RegisterTransferObject();
        AddDatabaseToList(*local->dbsDbList, {QStringLiteral("North"), QStringLiteral("North Ltd"), QStringLiteral("north-location")});
        // Stands in for the user's choice from the list. If North is not offered and nothing else
        // is chosen, the name stays empty and the answer is false, as for a cancelled dialog.
        SetDatabaseChooser([](const QList<DatabaseListEntry> &entries, bool, DatabaseListEntry &chosen) {
            for (const DatabaseListEntry &e : entries)
                if (e.name == QLatin1String("North"))
                    chosen = e;
            return !chosen.name.isEmpty();
        });
        // One counter serves both tables, so pay records get the odd keys and absences the even
        // ones: E1 has 1 and 2, E2 has 3 and 4, up to 7 and 8 for E4. The expected text below
        // relies on these numbers.
        int key = 1;
        for (const char *staff : {"E1", "E2", "E3", "E4"}) {
            const QString s = QLatin1String(staff);
            // The apostrophe in the surname has to survive the copying into the other database as
            // well as this insert.
            emp().execute(QStringLiteral("INSERT INTO Master (StaffNo, Forenames, Surname, NPay) VALUES (:s, 'Ann', :n, 1200.5)"),
                          {{QStringLiteral("s"), s}, {QStringLiteral("n"), QStringLiteral("O'Hara ") + s}});
            emp().execute(QStringLiteral("INSERT INTO PayHist (StaffNo, IKey, NPay, PayBasis, FromDate) VALUES (:s, :k, 1200.5, 'Salary', :d)"),
                          {{QStringLiteral("s"), s}, {QStringLiteral("k"), key++}, {QStringLiteral("d"), QDateTime(QDate(2025, 1, 1), QTime(0, 0))}});
            emp().execute(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, ACategory, StartDate, DaysLost) VALUES (:s, :k, 'Sick', :d, 1.5)"),
                          {{QStringLiteral("s"), s}, {QStringLiteral("k"), key++}, {QStringLiteral("d"), QDateTime(QDate(2025, 3, 4), QTime(0, 0))}});
            emp().execute(QStringLiteral("INSERT INTO Groups (GroupName, StaffNo) VALUES ('Crew', :s)"), {{QStringLiteral("s"), s}});
            // The register row is what later shows which database an employee belongs to.
            RegisterHrLink(s, QStringLiteral("Ann O'Hara ") + s, QStringLiteral("Ann"), QStringLiteral("O'Hara ") + s, QStringLiteral("F"), QDate());
        }
    }
    // The two functions are cleared and the factories unregistered before the database list and
    // the site are taken down, so that no later test meets a hook that refers to this fixture.
    void TearDown() override
    {
        SetDatabaseChooser({});
        TDBSyncTransfer::SetParamsMaker({});
        automation::unregisterFactory(QStringLiteral("Quenmar.DBSyncTransferObject"));
        automation::unregisterFactory(QStringLiteral("Quenmar.TransferObject"));
        local.reset();
        FirstStartSiteTest::TearDown();
    }
    Database &emp() { return *dmEmpCom->dbsEmp; }

    // The rows of every table of a database that carry a staff number, by table and row.
    static QStringList staffRows(Database &db)
    {
        QStringList text;
        QStringList tables = db.tableNames();
        // Table names are sorted without regard to case and printed in capitals, since the order
        // and case of names can differ between drivers.
        std::sort(tables.begin(), tables.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        for (const QString &table : std::as_const(tables)) {
            // A table without a staff number has nothing to compare. AuditPending is left out by
            // name even if it has one.
            if (!db.fieldExists(table, QStringLiteral("StaffNo")) || table.compare(QLatin1String("AuditPending"), Qt::CaseInsensitive) == 0)
                continue;
            QStringList rows;
            const ResultSet set = db.select(QStringLiteral("SELECT * FROM ") + table);
            for (const QVariantList &row : set.rows) {
                QStringList cells; // the columns that hold a value
                for (int c = 0; c < row.size(); ++c) {
                    const QVariant &v = row.at(c);
                    // Null columns are left out, which keeps the text short. An empty string is
                    // not null and would appear as a name with nothing behind the equals sign.
                    if (v.isNull())
                        continue;
                    // Values are brought to one form for all drivers: dates in ISO form, floating
                    // point numbers with up to 12 significant digits (1200.5 stays "1200.5"), and
                    // other values as text without padding.
                    cells << set.record.fieldName(c).toUpper() + QLatin1Char('=')
                                 + (v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODate)
                                    : v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float ? QString::number(v.toDouble(), 'g', 12)
                                                                                                         : v.toString().trimmed());
                }
                rows << cells.join(QLatin1Char('|'));
            }
            // The select has no order of its own, so the finished row texts are sorted to make the
            // result repeatable.
            rows.sort();
            for (const QString &row : std::as_const(rows))
                text << table.toUpper() + QLatin1Char(':') + row;
        }
        return text;
    }

    std::unique_ptr<TdmLocalDat> local;
    dbtest::Target north;
};

// Two employees moved one after the other as the transfer command moves them: the rows each
// database holds afterwards, the register rows and the audit lines.
TEST_P(TransferSite, ATransferWritesTheSameRowsAndLinesAsEver)
{
    TLogFile &log = *dmEmpCom->zqLogFile;
    // The second number is given in lower case and raised to capitals before it reaches the tool.
    // E1 and E4 are not named and must stay where they are.
    for (const char *staff : {"E2", "e3"}) {
        // Each employee gets a new tool object and an empty list of lines, so nothing of the first
        // move can be recorded again with the second.
        AutomationHandle tool = automation::createOleObject(QStringLiteral("Quenmar.TransferObject"));
        tool->setProperty(QStringLiteral("KeyField"), QStringLiteral("StaffNo"));
        tool->setProperty(QStringLiteral("DatabaseType"), QStringLiteral("Employee"));
        tool->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
        tool->setProperty(QStringLiteral("RefNumber"), QString::fromLatin1(staff).toUpper());
        tool->call(QStringLiteral("LoadTransfer"));
        QStringList lines;
        // The first function only collects lines. The second adds them to the log inside
        // WriteLogged, which ties them to the employee database.
        const TransferLog lineLog{[&lines](const QString &line) { lines << line; },
                                  [&] { log.WriteLogged(emp(), [&] {
                                            for (const QString &line : std::as_const(lines))
                                                log.AddLine(line);
                                        }); }};
        // Recording comes after the move: it produces the audit lines and hands staff number and
        // target to the function that changes the register, so E2 and E3 end at North while E1 and
        // E4 stay at Default.
        RecordTransferResults(*tool, lineLog, CurrentUserName(), GetCurrentDatabaseName(),
                              [](const QString &staffNo, const QString &target) { SetHrLinkDatabase(staffNo, target); });
    }
    auto target = dbtest::connect(north, QStringLiteral("North"));
    QStringList text{QStringLiteral("-- North")};
    text += staffRows(*target);
    text << QStringLiteral("-- here");
    text += staffRows(emp());
    text << QStringLiteral("-- register");
    for (const QVariantList &row : RequireSystemDatabase(QStringLiteral("Vezoza-VU"))
                                       .select(QStringLiteral("SELECT STAFFNO, AName, aDatabase FROM t_HRLnk ORDER BY STAFFNO"))
                                       .rows)
        text << row.value(0).toString() + QLatin1Char('|') + row.value(1).toString() + QLatin1Char('|') + row.value(2).toString();
    text << QStringLiteral("-- audit");
    for (const QString &line : ReadAuditFile(log.LogFileName())) {
        QStringList cells = line.split(QLatin1Char(','));
        // Both cells change from run to run, so they are masked before the comparison. The
        // remaining cells name the user, the source, the target and the employee.
        cells[1] = cells[2] = QStringLiteral("*"); // the moment of the move
        text << cells.join(QLatin1Char(','));
    }
    // Rows by table and staff number, each with the columns that hold a value; the same on every driver.
    const QString expected = QStringLiteral(R"(
-- North
ABSENCE:STAFFNO=E2|IKEY=4|ACATEGORY=Sick|DAYSLOST=1.5|STARTDATE=2025-03-04T00:00:00
ABSENCE:STAFFNO=E3|IKEY=6|ACATEGORY=Sick|DAYSLOST=1.5|STARTDATE=2025-03-04T00:00:00
GROUPS:GROUPNAME=Crew|STAFFNO=E2
GROUPS:GROUPNAME=Crew|STAFFNO=E3
MASTER:STAFFNO=E2|SURNAME=O'Hara E2|FORENAMES=Ann|NPAY=1200.5
MASTER:STAFFNO=E3|SURNAME=O'Hara E3|FORENAMES=Ann|NPAY=1200.5
PAYHIST:STAFFNO=E2|IKEY=3|NPAY=1200.5|PAYBASIS=Salary|FROMDATE=2025-01-01T00:00:00
PAYHIST:STAFFNO=E3|IKEY=5|NPAY=1200.5|PAYBASIS=Salary|FROMDATE=2025-01-01T00:00:00
-- here
ABSENCE:STAFFNO=E1|IKEY=2|ACATEGORY=Sick|DAYSLOST=1.5|STARTDATE=2025-03-04T00:00:00
ABSENCE:STAFFNO=E4|IKEY=8|ACATEGORY=Sick|DAYSLOST=1.5|STARTDATE=2025-03-04T00:00:00
GROUPS:GROUPNAME=Crew|STAFFNO=E1
GROUPS:GROUPNAME=Crew|STAFFNO=E4
MASTER:STAFFNO=E1|SURNAME=O'Hara E1|FORENAMES=Ann|NPAY=1200.5
MASTER:STAFFNO=E4|SURNAME=O'Hara E4|FORENAMES=Ann|NPAY=1200.5
PAYHIST:STAFFNO=E1|IKEY=1|NPAY=1200.5|PAYBASIS=Salary|FROMDATE=2025-01-01T00:00:00
PAYHIST:STAFFNO=E4|IKEY=7|NPAY=1200.5|PAYBASIS=Salary|FROMDATE=2025-01-01T00:00:00
-- register
E1|Ann O'Hara E1|Default
E2|Ann O'Hara E2|North
E3|Ann O'Hara E3|North
E4|Ann O'Hara E4|Default
-- audit
RT,*,*,ann,Default,North,E2
RT,*,*,ann,Default,North,E3
)");
    // Trimming removes the line breaks next to the raw string's delimiters. Comparing the whole
    // text also catches a row too many, such as a moved employee still present in the old
    // database.
    EXPECT_EQ(text.join(QLatin1Char('\n')).toStdString(), expected.trimmed().toStdString());
}

// The transfer offered for the group chosen for the employee list ("Crew": E1 to E4), moved
// at once or cancelled from its progress before anything is written. E3 is held by another
// user's lock and North already has an E4: both stay here and are listed.
struct GroupCase
{
    int cancelAt;        // the progress step that answers Cancel, -1 none
    const char *items;   // the employees the tool reports moved
    const char *here;    // the staff numbers of every table here afterwards
    const char *north;   // North's Master
    const char *northed; // North's other tables
};

class GroupTransfer : public TransferSite
{
protected:
    // Runs one group transfer and checks both databases, the reported items and the message boxes.
    // The obstacles are put in place before the tool starts: a lock by bob on E3 here, and an E4
    // in North's Master.
    void check(const GroupCase &c)
    {
        emp().execute(QStringLiteral("INSERT INTO TLock (ALockUser, ALockRecord, ALockID) VALUES ('bob', 'E3', '-ALL-')"));
        auto target = dbtest::connect(north, QStringLiteral("North"));
        target->execute(QStringLiteral("INSERT INTO Master (StaffNo, Surname) VALUES ('E4', 'Earlier')"));
        // No answer is queued, so the question gets the service's default answer, and the move is
        // expected to go ahead on it.
        ScriptedDialogService &boxes = ScriptedDialogService::installNew();
        CurrentGroup = QStringLiteral("Crew");
        // Returning false cancels. With cancelAt at -1 no step matches and the transfer runs
        // through. The function holds a reference to the case, so it is removed again before this
        // method returns.
        SetTransferProgress([&c](int done, int) { return done != c.cancelAt; });
        AutomationHandle tool = automation::createOleObject(QStringLiteral("Quenmar.TransferObject"));
        // Only E1 is named. The other three come in through the current group, which is cleared
        // afterwards so that it does not affect a later transfer.
        tool->setProperty(QStringLiteral("RefNumber"), QStringLiteral("E1"));
        tool->call(QStringLiteral("LoadTransfer"));
        SetTransferProgress({});
        CurrentGroup.clear();
        QStringList items;
        for (int i = 0; i < tool->call(QStringLiteral("ItemCount")).toInt(); ++i)
            items << tool->call(QStringLiteral("Items"), QVariantList{i}).toString();
        EXPECT_EQ(items.join(QLatin1Char(',')).toStdString(), c.items);
        // A table name cannot be bound as a value, so it is put into the statement text. The keys
        // are ordered and trimmed to read the same on each driver.
        const auto staff = [](Database &db, const char *table) {
            QStringList keys;
            for (const QVariantList &row : db.select(QStringLiteral("SELECT StaffNo FROM %1 ORDER BY StaffNo").arg(QLatin1String(table))).rows)
                keys << row.value(0).toString().trimmed();
            return keys.join(QLatin1Char(',')).toStdString();
        };
        for (const char *table : {"Master", "PayHist", "Absence", "Groups"}) {
            SCOPED_TRACE(table);
            EXPECT_EQ(staff(emp(), table), c.here);
            // Master has its own expectation because of the E4 inserted above: after a move it
            // holds E1, E2 and E4, while the other tables hold only E1 and E2.
            EXPECT_EQ(staff(*target, table), qstrcmp(table, "Master") == 0 ? c.north : c.northed);
        }
        // The question, and after a move the list of the employees left behind.
        ASSERT_GE(boxes.boxes().size(), 1);
        EXPECT_TRUE(boxes.boxes().first().text.contains(QStringLiteral("all 4 employees of the group Crew")));
        // Both employees left behind share one box, so a move shows two boxes in all and a
        // cancelled one only the question.
        if (c.cancelAt < 0) {
            ASSERT_EQ(boxes.boxes().size(), 2);
            EXPECT_TRUE(boxes.boxes().at(1).text.contains(QStringLiteral("StaffNo E3 is in use by bob")));
            EXPECT_TRUE(boxes.boxes().at(1).text.contains(QStringLiteral("already has a record with StaffNo E4")));
        } else {
            EXPECT_EQ(boxes.boxes().size(), 1);
        }
    }
};

TEST_P(GroupTransfer, MovesTheGroupAtOnceSkippingLockedAndPresentEmployees)
{
    check({-1, "E1,E2", "E3,E4", "E1,E2,E4", "E1,E2"});
}

TEST_P(GroupTransfer, CancelledAtTheFirstEmployeeWritesNothing)
{
    // Step 0 is the first employee. North's Master keeps just the E4 that was there before, and
    // its other tables stay empty.
    check({0, "", "E1,E2,E3,E4", "E4", ""});
}

TEST_P(GroupTransfer, CancelledBeforeTheCommitWritesNothing)
{
    // The progress counts up to 4 although only two employees can move, so the skipped ones are
    // counted too. Cancelling at that step has to undo the rows already prepared for E1 and E2.
    check({4, "", "E1,E2,E3,E4", "E4", ""});
}

// Tests of a derived fixture do not run through the base fixture's instantiation, so GroupTransfer
// has its own.
INSTANTIATE_TEST_SUITE_P(Drivers, GroupTransfer, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

INSTANTIATE_TEST_SUITE_P(Drivers, TransferSite, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
