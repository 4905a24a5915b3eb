/*
 * Runs the staff number check, the renumbering of an employee and the logging of a query row
 * against a small database, once for each driver kind. SetUp fills the tables, registers the
 * database as Employee and creates the data module whose log file takes the audit lines. The
 * renumbering calls are given no database, so that registration must come before them. The tests
 * then compare rows per table with the audit file, and with the lines still held in memory, to see
 * that data and audit succeed or fail together.
 */
#include "Dbmanage.h"

#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uConnections.h"
#include "uSettings.h"

#include <QFile>
#include <QRegularExpression>
#include <memory>

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// The tables differ on purpose: TrainHist spells its column in capitals, Codes has no StaffNo
// column, and StaffNo is a key in Master and Zeta, so a number already present there is refused.
const char *const kSchema = R"(
table Master @DbmTest
  StaffNo    A 20 key
  Surname    A 50

table Absence @DbmTest
  StaffNo    A 20
  IKey       I key
  Reason     A 50

table TrainHist @DbmTest
  STAFFNO    A 20
  IKey       I key

table Codes @DbmTest
  ACode      A 10 key
  ADesc      A 50

table Zeta @DbmTest
  StaffNo    A 20 key
)";

Schema &schema()
{
    static Schema schema;
    // The static initialiser makes the parse run on the first call only; later calls from SetUp
    // get the same filled schema.
    static const bool parsed = [] {
        schema.parse(QString::fromLatin1(kSchema), QStringLiteral("dbmanage"));
        return true;
    }();
    (void)parsed;
    return schema;
}

// Cuts the date and time, which change on every run, and keeps the code:
// "RE,01/01/2026,10:00:00,jsmith" becomes "RE|jsmith". A line of another shape comes back marked,
// so that a comparison fails with the line in view.
QString afterStamp(const QString &line)
{
    static const QRegularExpression stamp(QStringLiteral("^(R[A-Z]),\\d\\d/\\d\\d/\\d{4},\\d\\d:\\d\\d:\\d\\d,"));
    const QRegularExpressionMatch m = stamp.match(line);
    return m.hasMatch() ? m.captured(1) + QLatin1Char('|') + line.mid(m.capturedLength()) : QStringLiteral("<no stamp> ") + line;
}

class DbmanageTest : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override { return {.schemas = testsupport::SiteOptions::Schemas::Core}; }
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        // The user and company names set here are the ones the expected audit lines begin with.
        SaveCurrentUserName(QStringLiteral("jsmith"));
        SetCurrentDatabase(QStringLiteral("Company"), QStringLiteral("/data/company"));
        module = std::make_unique<TdmEmpCom>();
        db = &site->newDatabase({QStringLiteral("DbmTest")}, schema());
        site->registerAs(QStringLiteral("Employee"), *db);
        for (const QString &staffNo : {QStringLiteral("E001"), QStringLiteral("E002"), QStringLiteral("O'Brien")})
            db->execute(QStringLiteral("INSERT INTO Master (StaffNo, Surname) VALUES (:s, 'x')"), {{QStringLiteral("s"), staffNo}});
        // IKey is the key in both tables, so one employee may have several rows: E001 gets keys 1
        // and 2, E002 gets key 3.
        int key = 0;
        for (const QString &staffNo : {QStringLiteral("E001"), QStringLiteral("E001"), QStringLiteral("E002")}) {
            ++key;
            db->execute(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, Reason) VALUES (:s, :k, 'ill')"),
                        {{QStringLiteral("s"), staffNo}, {QStringLiteral("k"), key}});
            db->execute(QStringLiteral("INSERT INTO TrainHist (STAFFNO, IKey) VALUES (:s, :k)"),
                        {{QStringLiteral("s"), staffNo}, {QStringLiteral("k"), key}});
        }
        // Holds the same text as a staff number, so a renumbering that went by value and not by
        // column would show.
        db->execute(QStringLiteral("INSERT INTO Codes (ACode, ADesc) VALUES ('E001', 'a code, not a staff number')"));
        db->execute(QStringLiteral("INSERT INTO Zeta (StaffNo) VALUES ('E001')"));
        db->execute(QStringLiteral("INSERT INTO Zeta (StaffNo) VALUES ('E005')"));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the registration first, then the module, and the site last.
        SetSystemDatabase(QStringLiteral("Employee"), nullptr);
        module.reset();
        DriverSiteTest::TearDown();
    }

    int count(const QString &table, const QString &staffNo)
    {
        // A table name cannot be a bound parameter, so it is put into the text; the number is
        // bound, so an apostrophe in it needs no doubling.
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE StaffNo = :s").arg(table), {{QStringLiteral("s"), staffNo}})
            .toInt();
    }
    QStringList audit()
    {
        const QString file = module->zqLogFile->LogFileName();
        // No file yet means nothing was logged, which the tests read as an empty list.
        return QFile::exists(file) ? ReadAuditFile(file) : QStringList();
    }

    std::unique_ptr<TdmEmpCom> module;
    Database *db = nullptr;
};

TEST_P(DbmanageTest, StaffNoIsFreeWhenNoMasterRowHasIt)
{
    EXPECT_FALSE(IsStaffNoFree(QStringLiteral("E001")));
    EXPECT_FALSE(IsStaffNoFree(QStringLiteral("O'Brien")));
    EXPECT_TRUE(IsStaffNoFree(QStringLiteral("E003")));
    // Pasted into the SQL text, this value would make the condition true for every row and the
    // number would look taken; as a bound value it matches none.
    EXPECT_TRUE(IsStaffNoFree(QStringLiteral("e001' OR '1'='1")));
}

TEST_P(DbmanageTest, RenumberMovesTheEmployeeInEveryTableWithAStaffNoColumn)
{
    // The new number comes first and the old one second.
    ASSERT_TRUE(RenumberStaffNo(QStringLiteral("E009"), QStringLiteral("E001")));
    for (const QString &table : {QStringLiteral("Master"), QStringLiteral("Absence"), QStringLiteral("TrainHist")}) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(count(table, QStringLiteral("E001")), 0);
        EXPECT_GT(count(table, QStringLiteral("E009")), 0);
        EXPECT_GT(count(table, QStringLiteral("E002")), 0); // other employees stay
    }
    EXPECT_EQ(count(QStringLiteral("Absence"), QStringLiteral("E009")), 2);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT ACode FROM Codes")).toString(), QStringLiteral("E001"));
    const QStringList lines = audit();
    // One line stands for the whole renumbering, however many tables it touched.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(afterStamp(lines.at(0)), QStringLiteral("RE|jsmith,Company,Employee Number Changed,E001,E009"));
}

TEST_P(DbmanageTest, RenumberThatATableRefusesChangesNothing)
{
    // E002 is taken in Master; E005 only in Zeta, created last (the other tables are
    // updated before it refuses).
    for (const QString &taken : {QStringLiteral("E002"), QStringLiteral("E005")}) {
        // Both rounds use the same rows, so the second also relies on the first having left
        // nothing behind.
        SCOPED_TRACE(taken.toStdString());
        QString error;
        EXPECT_FALSE(RenumberStaffNo(taken, QStringLiteral("E001"), &error));
        EXPECT_FALSE(error.isEmpty());
        for (const QString &table : {QStringLiteral("Master"), QStringLiteral("Absence"), QStringLiteral("TrainHist"),
                                     QStringLiteral("Zeta")})
            EXPECT_EQ(count(table, QStringLiteral("E001")), table == QLatin1String("Absence") || table == QLatin1String("TrainHist") ? 2 : 1)
                << table.toStdString();
        // E002 has one absence of its own; had the two of E001 moved and stayed, the count would
        // be 3.
        EXPECT_EQ(count(QStringLiteral("Absence"), taken), taken == QLatin1String("E002") ? 1 : 0);
        EXPECT_FALSE(db->inTransaction());
        EXPECT_TRUE(audit().isEmpty());
        // A line left in memory would tell of a change that was never made.
        EXPECT_TRUE(module->zqLogFile->Lines().isEmpty());
    }
}

TEST_P(DbmanageTest, ARenumberingThatCommittedIsDoneWhenTheAuditFileCannotBeWritten)
{
    // The audit folder's place is taken by a file: every append fails.
    const QString folder = testenv::newDir(QStringLiteral("blocked")) + QStringLiteral("/audit");
    testenv::writeFile(folder, "not a folder");
    module->zqLogFile->setLogFileName(folder + QStringLiteral("/20260101.kol"));
    QString error;
    EXPECT_TRUE(RenumberStaffNo(QStringLiteral("E009"), QStringLiteral("E001"), &error)) << error.toStdString();
    EXPECT_EQ(count(QStringLiteral("Master"), QStringLiteral("E009")), 1);
    EXPECT_EQ(count(QStringLiteral("Absence"), QStringLiteral("E009")), 2);
    // Said as a warning: the line waits in the journal, committed with the rows.
    ASSERT_FALSE(dialogs->boxes().isEmpty());
    EXPECT_TRUE(dialogs->boxes().last().text.startsWith(QStringLiteral("The changes have been saved"))) << dialogs->boxes().last().text.toStdString();
    // With the file out of the way the folder can be made, and the delivery moves the waiting line
    // from the journal to the audit file.
    ASSERT_TRUE(QFile::remove(folder));
    DeliverPendingAuditLines(*db);
    const QStringList lines = audit();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(afterStamp(lines.at(0)), QStringLiteral("RE|jsmith,Company,Employee Number Changed,E001,E009"));
}

TEST_P(DbmanageTest, RenumberInsideTheCallersTransactionLeavesCommitAndFlushToIt)
{
    db->startTransaction();
    ASSERT_TRUE(RenumberStaffNo(QStringLiteral("E009"), QStringLiteral("E001")));
    EXPECT_TRUE(db->inTransaction());
    EXPECT_TRUE(audit().isEmpty());
    // Within the caller's transaction the line is only held in memory, as the change may still be
    // undone.
    ASSERT_EQ(module->zqLogFile->Lines().size(), 1);
    db->rollback();
    // A caller that rolls back has to drop the held line as well.
    module->zqLogFile->ClearLines();
    EXPECT_EQ(count(QStringLiteral("Master"), QStringLiteral("E001")), 1);
    EXPECT_TRUE(audit().isEmpty());
}

TEST_P(DbmanageTest, LogQueryRowWritesAtOnceWithLabelsAndTwoEmptyFields)
{
    Query q(db);
    q.setSql(QStringLiteral("SELECT StaffNo, Surname FROM Master WHERE StaffNo = 'E001'"));
    q.open();
    // The comma in the label forces quotes around it in the logged line.
    q.fieldByName(QStringLiteral("Surname")).setDisplayLabel(QStringLiteral("Surname, family name"));
    db->startTransaction();
    LogQueryRow(QStringLiteral("RD"), QStringLiteral("jsmith"), QStringLiteral("Company"), QStringLiteral("Employee Details"), q);
    db->rollback(); // the line stays even so
    const QStringList lines = audit();
    ASSERT_EQ(lines.size(), 1);
    // Both sides are put in capitals because drivers may return column names in different case.
    // The two closing commas are the empty fields.
    EXPECT_EQ(afterStamp(lines.at(0)).toUpper(),
              QStringLiteral("RD|jsmith,Company,test,Employee Details,StaffNo,E001,\"Surname, family name\",x,,").toUpper());
}

INSTANTIATE_TEST_SUITE_P(Drivers, DbmanageTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
