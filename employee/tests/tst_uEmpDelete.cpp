/*
 * Deletes an employee with DeleteEmployee and compares the rows of two employees and the audit log
 * before and after. The fixture fills three databases with rows for E1 and E2, so a test can
 * delete one and use the other as a control. Row counts come through counts() and log lines
 * through audit(), which reads the file behind the log object passed to the delete. A successful
 * delete must empty the employee's tables and log what went, while a failing one must leave rows
 * and log as they were. The tests run once per database driver.
 */
#include "UnityId.h"
#include "uEmpDelete.h"

#include "Common.h"
#include "Database.h"
#include "FirstStartSite.h"
#include "TestSite.h"
#include "uLinkTable.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uConnections.h"
#include "uSettings.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// On a copy of the site the first start makes (its employee database "Default"): E1 has rows
// in three child tables, a restriction and a link row; E2 has rows too.
class EmpDeleteDb : public testsupport::FirstStartSiteTest
{
protected:
    // Leaves E1 with counts {1, 2, 1, 1, 1, 1} and E2 with {1, 2, 1, 0, 1, 1}, in the order
    // counts() uses. The base class has to run first because the modules and databases used below
    // come from it.
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        // A skip in the base SetUp does not leave this function by itself. Without the return, the
        // code below would go on to use modules of a site that is not there.
        if (IsSkipped())
            return;
        // The delete writes this name into its audit lines, and the expected texts contain "anne",
        // so it has to be set before a test deletes.
        SaveCurrentUserName(QStringLiteral("anne"));
        common = &modules->employee();
        QStringList notes;
        for (const char *staff : {"E1", "E2"}) {
            const QString s = QLatin1String(staff);
            employee().execute(QStringLiteral("INSERT INTO Master (StaffNo, Surname) VALUES (:s, 'Smith')"), {{QStringLiteral("s"), s}});
            for (int key : {1, 2})
                employee().execute(QStringLiteral("INSERT INTO Bank (StaffNo, IKey, AName) VALUES (:s, :k, 'Bank')"),
                                   {{QStringLiteral("s"), s}, {QStringLiteral("k"), key}});
            employee().execute(QStringLiteral("INSERT INTO Notes (StaffNo, IKey, AType) VALUES (:s, 3, 'Call')"), {{QStringLiteral("s"), s}});
            // The number is stored in lower case here ("e1") while the tests delete "E1", so the
            // clean-up of this table has to match without regard to case.
            centralGlobal().execute(QStringLiteral("INSERT INTO TsecRec (AUserCode, StaffNo) VALUES ('U1', :s)"),
                                    {{QStringLiteral("s"), s.toLower()}});
            // The link row as the link table's clean-up registers it.
            linktable::RegisterLinkEntry(vezoza(), s, QDate(), QLatin1String(FirstEmployeeDatabaseName), QString(), QStringLiteral("Smith"),
                                         QString(), QStringLiteral("Smith"), notes);
        }
        // Family is filled for E1 alone. This gives the two employees different counts, and one
        // logged Family line can come from E1 only.
        employee().execute(QStringLiteral("INSERT INTO Family (StaffNo, IKey, AName) VALUES ('E1', 4, 'Sam')"));
    }
    Database &employee() const { return *modules->employee().dbsEmp; }
    static Database &vezoza() { return RequireSystemDatabase(QStringLiteral("Vezoza-VU")); }
    static Database &centralGlobal() { return RequireSystemDatabase(QStringLiteral("CentralGlobal")); }
    // Only the column is turned to upper case, so staff must be passed in upper case: "E1" finds a
    // stored "e1", but "e1" would find nothing. The table name goes into the SQL as it is, while
    // the number is bound as a parameter.
    int rows(Database &db, const QString &table, const QString &staff)
    {
        return db.scalar("SELECT COUNT(*) FROM " + table + " WHERE UPPER(StaffNo) = :s", {{QStringLiteral("s"), staff}}).toInt();
    }
    QStringList audit() const
    {
        // A log file that does not exist yet counts as no lines, so a test can expect an empty
        // list after a delete that logged nothing.
        const QString file = common->zqLogFile->LogFileName();
        return QFile::exists(file) ? ReadAuditFile(file) : QStringList();
    }
    // Everything of E1 and E2 as before: (Master, Bank, Notes, Family, TsecRec, t_HRLnk).
    std::vector<int> counts(const QString &staff)
    {
        // The order of these six figures is what the literal vectors in the tests rely on. The
        // fifth comes from CentralGlobal and the sixth from Vezoza-VU, so a comparison covers
        // three databases at once.
        return {rows(employee(), QStringLiteral("Master"), staff), rows(employee(), QStringLiteral("Bank"), staff),
                rows(employee(), QStringLiteral("Notes"), staff),  rows(employee(), QStringLiteral("Family"), staff),
                rows(centralGlobal(), QStringLiteral("TsecRec"), staff), rows(vezoza(), QStringLiteral("t_HRLnk"), staff)};
    }

    TdmEmpCom *common = nullptr;
};

TEST_P(EmpDeleteDb, RemovesEveryRowOfTheEmployeeAndLogsEachAfterTheCommit)
{
    // Taken before the delete, as the control: a clean-up that forgot its StaffNo condition would
    // change E2's figures too.
    const std::vector<int> other = counts(QStringLiteral("E2"));
    std::vector<QString> told;
    QString error;
    // The callback notes the table names and ignores its two numbers. ASSERT stops the test here
    // on failure, since the checks below would only repeat the same error.
    ASSERT_TRUE(DeleteEmployee(employee(), *common->zqLogFile, QStringLiteral("E1"), &error, nullptr,
                               [&told](const QString &table, int, int) { told.push_back(table); }))
        << error.toStdString();
    EXPECT_EQ(counts(QStringLiteral("E1")), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(counts(QStringLiteral("E2")), other);
    // Every table but Master was visited, those without StaffNo (TLock) too.
    auto visited = [&told](const char *table) {
        // The comparison ignores case because a Firebird catalogue gives names such as BANK where
        // the test asks for Bank.
        return std::any_of(told.begin(), told.end(), [table](const QString &t) { return t.compare(QLatin1String(table), Qt::CaseInsensitive) == 0; });
    };
    EXPECT_TRUE(visited("TLock"));
    EXPECT_TRUE(visited("Family"));
    EXPECT_FALSE(visited("Master"));
    const QStringList lines = audit();
    // Six lines are two for Bank, one each for Notes and Family, one for the Master row and the
    // closing RE line. The TsecRec and t_HRLnk rows are gone as well but add no line. The size
    // must be asserted before at(4) and at(5) are read.
    ASSERT_EQ(lines.size(), 6) << lines.join(QLatin1Char('\n')).toStdString();
    // Lines name the table (as the catalogue spells it) after the user and the database.
    auto logged = [&lines](const char *table) {
        // Skips the two cells after RD, which hold the moment of the delete, then requires user,
        // database, an empty cell and the table name. The comma after %1 keeps a longer table name
        // with the same beginning from matching.
        return lines.filter(QRegularExpression(QStringLiteral("^RD,[^,]+,[^,]+,anne,Default,,%1,").arg(QLatin1String(table)),
                                               QRegularExpression::CaseInsensitiveOption))
            .size();
    };
    EXPECT_EQ(logged("Bank"), 2);
    EXPECT_EQ(logged("Notes"), 1);
    EXPECT_EQ(logged("Family"), 1);
    // The Master row is logged after the child rows and under "Employee Details", not its table
    // name, so logged("Master") would find nothing.
    EXPECT_TRUE(lines.at(4).startsWith(QStringLiteral("RD,"))) << lines.at(4).toStdString();
    EXPECT_TRUE(lines.at(4).contains(QStringLiteral(",Employee Details,")));
    EXPECT_TRUE(lines.at(5).startsWith(QStringLiteral("RE,")));
    EXPECT_TRUE(lines.at(5).endsWith(QStringLiteral(",anne,Default,Master Record Deleted,E1"))) << lines.at(5).toStdString();
}

// The audit lines of a delete, column by column, as the delete wrote them when it read each
// table through a dataset of its own: dates, numbers, empty and filled texts.
TEST_P(EmpDeleteDb, TheDeleteWritesTheSameLinesAsEver)
{
    // AIBAN is set to an empty text while columns such as AAddress are left out of the insert.
    // Both are expected as an empty cell, so the log does not tell them apart.
    employee().execute(QStringLiteral("UPDATE Bank SET SortCode = '10-20-30', LEMTS = 'True', AIBAN = '' WHERE StaffNo = 'E1' AND IKey = 2"));
    // Day 31 cannot be a month, so the expected 31/12/2001 fixes the day-first order. The contract
    // date below, 6 January 2020, fixes the leading zeros: 06/01/2020.
    employee().execute(QStringLiteral("UPDATE Family SET DOB = :d WHERE StaffNo = 'E1'"),
                       {{QStringLiteral("d"), QDateTime(QDate(2001, 12, 31), QTime(0, 0))}});
    employee().execute(QStringLiteral("UPDATE Master SET Forenames = 'Jo', NPay = 1234.56, ContractEndDate = :d WHERE StaffNo = 'E1'"),
                       {{QStringLiteral("d"), QDateTime(QDate(2020, 1, 6), QTime(0, 0))}});
    QString error;
    ASSERT_TRUE(DeleteEmployee(employee(), *common->zqLogFile, QStringLiteral("E1"), &error)) << error.toStdString();
    QStringList text;
    for (const QString &line : audit()) {
        QStringList cells = line.split(QLatin1Char(','));
        // Cells 1 and 2 differ from run to run and are masked. The other cells are joined again
        // unchanged, so the comparison still covers their text and order.
        cells[1] = cells[2] = QStringLiteral("*"); // the moment of the delete
        text << cells.join(QLatin1Char(','));
    }
    // The server keeps numbers at their declared scale and spells the names it was not told its own way.
    const QString expected = GetParam() == QLatin1String("firebird") ? QStringLiteral(R"(
RD,*,*,anne,Default,,BANK,STAFFNO,E1,IKEY,1,ANAME,Bank,AADDRESS,,ACCOUNTNUMBER,,ABRANCH,,SORTCODE,,ATYPE,,LEMTS,,AIBAN,,ABIC,
RD,*,*,anne,Default,,BANK,STAFFNO,E1,IKEY,2,ANAME,Bank,AADDRESS,,ACCOUNTNUMBER,,ABRANCH,,SORTCODE,10-20-30,ATYPE,,LEMTS,True,AIBAN,,ABIC,
RD,*,*,anne,Default,,FAMILY,STAFFNO,E1,IKEY,4,ANAME,Sam,RELATIONSHIP,,DOB,31/12/2001,COMMENTS,
RD,*,*,anne,Default,,NOTES,STAFFNO,E1,IKEY,3,DDATE,,ATYPE,Call,MNOTES,,FOLLOWUP,,FOLLOWUPDATE,,AEDITEDBY,,DEDITEDON,
RD,*,*,anne,Default,,Employee Details,STAFFNO,E1,SURNAME,Smith,FORENAMES,Jo,MAIDENNAME,,KNOWNAS,,POSTNAME,,ADDRESS1,,ADDRESS2,,ADDRESS3,,ADDRESS4,,ADDRESS5,,ADDRESS6,,HOMETEL,,WORKTEL,,PAGERNO,,FAXTEL,,EMAIL,,MOBILETEL,,ASTATUS,,NINUMBER,,ATITLE,,DIVISION,,DEPARTMENT,,JOBTITLE,,ALOCATION,,FPTIME,,CONTRACTTYPE,,CONTRACTENDDATE,06/01/2020,NOTICEPERIOD,,PAYPERIOD,,NPAY,1234.56,PAYBASIS,,CONTRACTUALHOURS,,ALLOWOVERTIME,,AGRADE,,POINTONSCALE,,COSTCODE,,PAYROLL,,GENDER,,ETHNIC,,MARITALSTATUS,,DRIVINGLICENCE,,DOB,,DATEOFRETIRE,,DATEOFJOIN,,DATEOFLEAVING,,DATEPENSIONJOIN,,DATEENDPROBATION,,TAXCODE,,CONTRIBUTIONLETTER,,LEAVECF,,USER1,,USER2,,USER3,,USER4,,USERDATE1,,USERDATE2,,USERNO1,,USERNO2,,YEARJOIN,,YEARLEFT,,SAGE,,LEAVEALLOWANCE,,LEAVETAKEN,,LEAVEREMAINING,,ISCHEMEID,,SPARE1,,SPARE2,,SPARE3,,SPARE4,,ACURRENCY,,ABLOODTYPE,,AURL,,DINCREMENTDATE,,DSCHEFFDATE,,LMANHOL,,NWTE,,NSERVICEDAYS,,NSERVDAYSTODEDUCT,,ABSCLASS,,NEXTRADAYS,,AEXTRALINE1,,AEXTRALINE2,,AEXTRALINE3,,AEXTRALINE4,,AEXTRALINE5,,AEXTRALINE6,,AEXTRALINE7,,AEXTRALINE8,,AEXTRALINE9,,AEXTRALINE10,,DEXTRADATE1,,DEXTRADATE2,,DEXTRADATE3,,AEXTRALINE11,,AEXTRALINE12,,AEXTRALINE13,,AEXTRALINE14,,AEXTRALINE15,,AEXTRALINE16,,DEXTRADATE4,,DEXTRADATE5,,DEXTRADATE6,,DEXTRADATE7,,DEXTRADATE8,,DEXTRADATE9,,NADJPAY,,ASECTION,,APOSTNO,
RE,*,*,anne,Default,Master Record Deleted,E1
)") : QStringLiteral(R"(
RD,*,*,anne,Default,,Bank,StaffNo,E1,IKey,1,AName,Bank,AAddress,,AccountNumber,,ABranch,,SortCode,,AType,,LEMTS,,AIBAN,,ABIC,
RD,*,*,anne,Default,,Bank,StaffNo,E1,IKey,2,AName,Bank,AAddress,,AccountNumber,,ABranch,,SortCode,10-20-30,AType,,LEMTS,True,AIBAN,,ABIC,
RD,*,*,anne,Default,,Family,StaffNo,E1,IKey,4,AName,Sam,Relationship,,DOB,31/12/2001,Comments,
RD,*,*,anne,Default,,Notes,StaffNo,E1,IKey,3,DDate,,AType,Call,MNotes,,FollowUp,,FollowUpDate,,AEditedBy,,DEditedOn,
RD,*,*,anne,Default,,Employee Details,StaffNo,E1,Surname,Smith,Forenames,Jo,MaidenName,,KnownAs,,PostName,,Address1,,Address2,,Address3,,Address4,,Address5,,Address6,,HomeTel,,WorkTel,,PagerNo,,FaxTel,,EMail,,MobileTel,,AStatus,,NINumber,,ATitle,,Division,,Department,,JobTitle,,ALocation,,FPTime,,ContractType,,ContractEndDate,06/01/2020,NoticePeriod,,PayPeriod,,NPay,1234.56,PayBasis,,ContractualHours,,AllowOvertime,,AGrade,,PointOnScale,,CostCode,,Payroll,,Gender,,Ethnic,,MaritalStatus,,DrivingLicence,,DOB,,DateOfRetire,,DateOfJoin,,DateOfLeaving,,DatePensionJoin,,DateEndProbation,,TaxCode,,ContributionLetter,,LeaveCF,,User1,,User2,,User3,,User4,,UserDate1,,UserDate2,,UserNo1,,UserNo2,,YearJoin,,YearLeft,,SAge,,LeaveAllowance,,LeaveTaken,,LeaveRemaining,,ISchemeId,,Spare1,,Spare2,,Spare3,,Spare4,,ACurrency,,ABloodType,,AURL,,DIncrementDate,,DSchEffDate,,LManHol,,NWTE,,NServiceDays,,NServDaysToDeduct,,ABSClass,,NExtraDays,,AExtraLine1,,AExtraLine2,,AExtraLine3,,AExtraLine4,,AExtraLine5,,AExtraLine6,,AExtraLine7,,AExtraLine8,,AExtraLine9,,AExtraLine10,,DExtraDate1,,DExtraDate2,,DExtraDate3,,AExtraLine11,,AExtraLine12,,AExtraLine13,,AExtraLine14,,AExtraLine15,,AExtraLine16,,DExtraDate4,,DExtraDate5,,DExtraDate6,,DExtraDate7,,DExtraDate8,,DExtraDate9,,NAdjPay,,ASection,,APostNo,
RE,*,*,anne,Default,Master Record Deleted,E1
)");
    // The raw literals begin and end with a line break, which trimmed() removes; the trailing
    // commas of the lines stay and are compared. One comparison of the whole text also fixes the
    // order of the lines: Bank by IKey, Family, Notes, the Master row, then RE.
    EXPECT_EQ(text.join(QLatin1Char('\n')).toStdString(), expected.trimmed().toStdString());
}

// A column that another connection adds between two deletes is in the next delete's lines.
TEST_P(EmpDeleteDb, AColumnAddedBetweenTwoDeletesIsLogged)
{
    QString error;
    // This first delete makes the program read the columns of Bank once. A column list kept from
    // here and reused would lack ARoute in the second delete.
    ASSERT_TRUE(DeleteEmployee(employee(), *common->zqLogFile, QStringLiteral("E1"), &error)) << error.toStdString();
    std::unique_ptr<Database> other = employee().openReader();
    ASSERT_TRUE(other->addField(QStringLiteral("Bank"), QStringLiteral("ARoute"), QStringLiteral("VARCHAR(10)")));
    other->execute(QStringLiteral("UPDATE Bank SET ARoute = 'North' WHERE StaffNo = 'E2'"));
    // Closes the second connection before the next delete, so that it holds nothing open on Bank
    // while the rows are removed.
    other.reset();
    // The log file keeps the lines of the first delete. Their number is noted so that mid(before)
    // leaves just those of the second.
    const qsizetype before = audit().size();
    ASSERT_TRUE(DeleteEmployee(employee(), *common->zqLogFile, QStringLiteral("E2"), &error)) << error.toStdString();
    const QStringList bank = audit().mid(before).filter(QRegularExpression(QStringLiteral("^RD,[^,]+,[^,]+,anne,Default,,Bank,"),
                                                                           QRegularExpression::CaseInsensitiveOption));
    // Two lines for the two Bank rows of E2. Without this check an empty list would let the loop
    // below pass without testing anything.
    ASSERT_EQ(bank.size(), 2) << audit().join(QLatin1Char('\n')).toStdString();
    // The added column comes last in the table, so its name and value end the line. Case is
    // ignored because the server may spell the name ARoute its own way.
    for (const QString &line : bank)
        EXPECT_TRUE(line.endsWith(QStringLiteral(",ARoute,North"), Qt::CaseInsensitive)) << line.toStdString();
    EXPECT_EQ(counts(QStringLiteral("E2")), (std::vector<int>{0, 0, 0, 0, 0, 0}));
}

TEST_P(EmpDeleteDb, AFailingTableRollsEverythingBackAndLogsNothing)
{
    // A table whose name the program refuses to put into SQL fails its clean-up.
    employee().execute(QStringLiteral("CREATE TABLE \"Zz Odd\" (StaffNo VARCHAR(20))"));
    // The row belongs to E1, so the odd table really has something to delete for this employee.
    employee().execute(QStringLiteral("INSERT INTO \"Zz Odd\" (StaffNo) VALUES ('E1')"));
    const std::vector<int> before = counts(QStringLiteral("E1"));
    QString error;
    EXPECT_FALSE(DeleteEmployee(employee(), *common->zqLogFile, QStringLiteral("E1"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Zz Odd"))) << error.toStdString();
    // Equal counts in the three databases show that deletions made before the failure were undone
    // too, not just those in the table that failed.
    EXPECT_EQ(counts(QStringLiteral("E1")), before);
    EXPECT_EQ(audit(), QStringList());
    // The file is checked above; this looks at the log object itself, where lines left behind
    // would not show in audit().
    EXPECT_TRUE(common->zqLogFile->Lines().isEmpty());
}

TEST_P(EmpDeleteDb, TheRestrictionsAreDeletedWhateverTheirCase)
{
    // The argument is lower case like the stored "e2". The first test has the other pairing, "E1"
    // against a stored "e1".
    DeleteEmployeeSecurity(QStringLiteral("e2"));
    EXPECT_EQ(rows(centralGlobal(), QStringLiteral("TsecRec"), QStringLiteral("E2")), 0);
    // The restriction of E1 must survive. It has the same user code U1 as the one deleted, so the
    // deletion has to go by staff number and not by user.
    EXPECT_EQ(rows(centralGlobal(), QStringLiteral("TsecRec"), QStringLiteral("E1")), 1);
}

// Runs the tests above once for each entry of kindVector(). The entry is what GetParam() returns,
// which one test compares with "firebird" to choose its expected text.
INSTANTIATE_TEST_SUITE_P(Drivers, EmpDeleteDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
