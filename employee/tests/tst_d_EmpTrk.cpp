/*
 * Checks the data module that keeps absence scheme balances, imported pay lines and Hay
 * evaluations. The scheme tests put definitions in the system database and absences in the
 * employee database, recalculate, and read the AbsSchemes rows back. The other tests drive the
 * module's queries directly and check what posting a record fills in or records elsewhere.
 * Creating the module also connects it to RecalcEmployeeSchemes, so it must exist before that
 * function is used. Two plain checks without a database cover the arithmetic underneath.
 */
#include "UnityId.h"
#include "d_EmpTrk.h"

#include "ScriptedDialogService.h"
#include "FirstStartSite.h"
#include "TestSite.h"
#include "uConnections.h"
#include "Common.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uAbsScheme.h"
#include "uSchemeFigures.h"
#include "uSettings.h"

#include <QFile>

namespace { namespace KESTRUM_UNITY_ID {

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

TEST(SchemeFigures, ValueColumnAndRemaining)
{
    const struct
    {
        const char *unit;
        // Only the exact spelling "Days" selects the day column. Other capitalisation, and an
        // empty unit, fall back to hours.
        const char *column;
    } cases[] = {{"Days", "Ndays"}, {"days", "NHours"}, {"DAYS", "NHours"}, {"Hours", "NHours"}, {"", "NHours"}};
    for (const auto &c : cases)
        EXPECT_EQ(SchemeValueField(QLatin1String(c.unit)), QLatin1String(c.column)) << c.unit;
    // Remaining is allowance plus the two additions minus the days taken: 20 + 1 + 2.5 - 4 = 19.5.
    // It is not held at zero, so an overdrawn scheme shows a negative balance.
    EXPECT_DOUBLE_EQ(SchemeRemaining(20, 1, 2.5, 4), 19.5);
    EXPECT_DOUBLE_EQ(SchemeRemaining(0, 0, 0, 3), -3);
}

// On a copy of the site the first start makes.
class EmpTrkDb : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        SaveCurrentUserName(QStringLiteral("jsmith"));
        // Set apart from the saved user name above, in capitals; the recorded status changes are
        // expected to carry this spelling.
        CurrentUser = QStringLiteral("JSMITH");
        common = &modules->employee();
        // Created last because the module works on the databases and the log that the base set-up
        // prepares. It is released first in TearDown for the same reason.
        module = std::make_unique<TdmEmpTrk>();
    }
    void TearDown() override
    {
        module.reset();
        FirstStartSiteTest::TearDown();
    }
    Database &employee() const { return *modules->employee().dbsEmp; }
    static Database &vezoza() { return RequireSystemDatabase(QStringLiteral("Vezoza-VU")); }
    // Creates a complete scheme out of three tables: the definition for the calendar year 2026,
    // one allowance band of 20 for service from 1 to 99, and Sick as the single category that
    // counts. Rounding and exceptions are switched off, so expected figures can be worked out by
    // hand.
    void addScheme(int id, const QString &name, const QString &unit, const QString &rolling = QStringLiteral("FALSE"))
    {
        vezoza().execute(QStringLiteral("INSERT INTO tCmpASch (ISCHEMEID, ASCHEME, LROUNDING, LINCLUDEEXCEPTIONS, lrolling,"
                                        " IMONTHLYTYPE, IALLPERMTHSERVED, atype, afield, dstart, dend)"
                                        " VALUES (:id, :name, 'FALSE', 'FALSE', :rolling, 0, 2, :unit, 'ACategory', :s, :e)"),
                         {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("rolling"), rolling},
                          {QStringLiteral("unit"), unit}, {QStringLiteral("s"), d(2026, 1, 1)}, {QStringLiteral("e"), d(2026, 12, 31)}});
        vezoza().execute(QStringLiteral("INSERT INTO tCmpAAll (ISchemeID, IKEY, ISERVICEFROM, ISERVICETO, IALLOWANCE)"
                                        " VALUES (:s, 1, 1, 99, 20)"),
                         {{QStringLiteral("s"), id}});
        vezoza().execute(QStringLiteral("INSERT INTO tCmpAValues (ISchemeID, IKEY, Avalue, aAllow) VALUES (:s, 1, 'Sick', 'TRUE')"),
                         {{QStringLiteral("s"), id}});
    }
    // Stores the same absence in days and in hours, at 8 hours a day, so that day and hour schemes
    // can be compared on one set of rows. The :d value fills both NDays and DaysLost. No check is
    // made that the days fit the dates.
    void addAbsence(int key, const QDate &start, const QDate &end, double days)
    {
        employee().execute(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, ACategory, StartDate, EndDate, NDays, NHours,"
                                          " DaysLost) VALUES ('E1', :k, 'Sick', :st, :en, :d, :h, :d)"),
                           {{QStringLiteral("k"), key}, {QStringLiteral("st"), start}, {QStringLiteral("en"), end},
                            {QStringLiteral("d"), days}, {QStringLiteral("h"), days * 8}});
    }
    // Ordered by scheme number, so row 0 is the lowest scheme whatever order the rows were
    // inserted in.
    ResultSet schemeRows() { return employee().select(QStringLiteral("select * from AbsSchemes order by ischemeid")); }
    QStringList audit() const
    {
        const QString file = common->zqLogFile->LogFileName();
        return QFile::exists(file) ? ReadAuditFile(file) : QStringList();
    }

    // Not owned: it points at the employee module of the site and is valid only between the set-up
    // and the tear-down.
    TdmEmpCom *common = nullptr;
    std::unique_ptr<TdmEmpTrk> module;
};

TEST_P(EmpTrkDb, FirstRecalculationInsertsTheSchemeRowWithItsFigures)
{
    employee().execute(QStringLiteral("INSERT INTO Master (StaffNo, Surname, NWTE, DateOfJoin) VALUES ('E1', 'Smith', 0.5, :j)"),
                       {{QStringLiteral("j"), d(2015, 4, 1)}});
    addScheme(1, QStringLiteral("Sick pay"), QStringLiteral("Days"));
    addScheme(2, QStringLiteral("Sick hours"), QStringLiteral("days")); // lower case counts hours
    addAbsence(1, d(2026, 3, 2), d(2026, 3, 4), 3);
    // This absence has 2 days, of which only 1 January falls in the scheme's period, so it should
    // count as 1 day or 8 hours.
    addAbsence(2, d(2025, 12, 31), d(2026, 1, 1), 2); // half inside the period

    // Through the recalculator the module registered.
    EXPECT_EQ(RecalcEmployeeSchemes(QStringLiteral("E1")), QList<int>{});
    module->RecalcSchemeAllowances(QStringLiteral("E1"), 1);
    module->RecalcSchemeAllowances(QStringLiteral("E1"), 2);
    const ResultSet rows = schemeRows();
    ASSERT_EQ(rows.rows.size(), 2);
    EXPECT_EQ(rows.value(0, QStringLiteral("aname")).toString(), QStringLiteral("Sick pay"));
    EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("nCF")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("nextra")).toDouble(), 0);
    // The band allows 20, scaled by the NWTE of 0.5 to 10.
    EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("nallowance")).toDouble(), 10);
    // 3 days from the first absence and 1 from the second make 4, which leaves 10 - 4 = 6.
    EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("ntaken")).toDouble(), 4);
    EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("nremaining")).toDouble(), 6);
    // The second scheme counts the same absences in hours: 24 + 8 = 32.
    EXPECT_DOUBLE_EQ(rows.value(1, QStringLiteral("ntaken")).toDouble(), 32);
    // Each inserted row needs a key of its own, even for the same employee.
    EXPECT_NE(rows.value(0, QStringLiteral("ikey")).toInt(), rows.value(1, QStringLiteral("ikey")).toInt());
    // One audit line for each of the two inserted rows.
    EXPECT_EQ(audit().size(), 2);

    // Extra and carried-forward days count on the next recalculation, run for every scheme.
    employee().execute(QStringLiteral("update AbsSchemes set nextra = 1, nCF = 2.5 where ischemeid = 1"));
    EXPECT_EQ(RecalcEmployeeSchemes(QStringLiteral("E1")), (QList<int>{1, 2}));
    // The manually entered figures survive the recalculation and enter the balance: 10 + 1 + 2.5 -
    // 4 = 9.5. The row count stays at 2 because existing rows are updated, not added again.
    EXPECT_DOUBLE_EQ(schemeRows().value(0, QStringLiteral("nremaining")).toDouble(), 9.5);
    EXPECT_EQ(schemeRows().rows.size(), 2);
}

TEST_P(EmpTrkDb, RollingSchemeOnlyGetsItsNameAndUnknownSchemeNothing)
{
    employee().execute(QStringLiteral("INSERT INTO Master (StaffNo, Surname, NWTE, DateOfJoin) VALUES ('E1', 'Smith', 1, :j)"),
                       {{QStringLiteral("j"), d(2015, 4, 1)}});
    addScheme(3, QStringLiteral("Rolling sick"), QStringLiteral("Days"), QStringLiteral("TRUE"));
    // The stored figures differ on purpose from what a full recalculation would give: an allowance
    // of 20 and, with no absences, nothing taken, so 20 + 1 + 2 = 23 remaining. Any overwrite
    // would therefore show.
    employee().execute(QStringLiteral("INSERT INTO AbsSchemes (staffno, ikey, ischemeid, aname, nextra, nCF, nAllowance, ntaken,"
                                      " nremaining) VALUES ('E1', 50, 3, 'old name', 1, 2, 10, 3, 10)"));
    module->RecalcSchemeAllowances(QStringLiteral("E1"), 3);
    // No scheme 99 is defined. The call must neither fail nor add a row, so one row is still
    // expected.
    module->RecalcSchemeAllowances(QStringLiteral("E1"), 99);
    const ResultSet rows = schemeRows();
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("aname")).toString(), QStringLiteral("Rolling sick"));
    EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("nallowance")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("nremaining")).toDouble(), 10);
    // The query must be closed again even when a recalculation stops early, as it does for the
    // unknown scheme.
    EXPECT_FALSE(module->qryEmpASch.active());
}

TEST_P(EmpTrkDb, ImportedLineStatusChangesAreRecorded)
{
    Query &pay = module->qryImpPay;
    // The query is limited to one payroll, period and tax year. The appended line below carries
    // the same three values and so belongs to the set that is open.
    pay.paramByName(QStringLiteral("tapayroll")).setAsString(QStringLiteral("Weekly"));
    pay.paramByName(QStringLiteral("tiperiod")).setAsInteger(3);
    pay.paramByName(QStringLiteral("itaxyear")).setAsInteger(2026);
    pay.open();
    pay.append();
    for (const auto &[column, value] : std::initializer_list<std::pair<const char *, QVariant>>{
             {"STAFFNO", QStringLiteral("E1")}, {"IKEY", 7}, {"apayroll", QStringLiteral("Weekly")}, {"iperiod", 3},
             {"itaxyear", 2026}, {"astatus", QStringLiteral("New")}, {"units", 4}})
        pay.fieldByName(QLatin1String(column)).setValue(value);
    pay.post();
    // Sends the new line to the employee database. Its first status counts as a change from blank
    // to New, which gives the first of the two expected records.
    common->zqLogFile->ApplyAndLog(employee(), {&pay});
    pay.edit();
    pay.fieldByName(QStringLiteral("units")).setAsFloat(5); // no status change: nothing recorded
    pay.post();
    pay.edit();
    pay.fieldByName(QStringLiteral("astatus")).setAsString(QStringLiteral("Approved"));
    pay.post();
    common->zqLogFile->ApplyAndLog(employee(), {&pay});

    // Sorted in descending order, New comes before Approved, so the rows also stand in the order
    // in which the changes were made.
    const ResultSet changes = employee().select(QStringLiteral("select * from ImportPayChanges order by anewstatus desc"));
    ASSERT_EQ(changes.rows.size(), 2);
    EXPECT_EQ(changes.value(0, QStringLiteral("anewstatus")).toString(), QStringLiteral("New"));
    // Trimmed because a blank status may come back padded with spaces, depending on the column
    // type.
    EXPECT_EQ(changes.value(0, QStringLiteral("astatus")).toString().trimmed(), QString());
    EXPECT_EQ(changes.value(1, QStringLiteral("anewstatus")).toString(), QStringLiteral("Approved"));
    EXPECT_EQ(changes.value(1, QStringLiteral("astatus")).toString(), QStringLiteral("New"));
    EXPECT_EQ(changes.value(1, QStringLiteral("auser")).toString(), QStringLiteral("JSMITH"));
    EXPECT_EQ(changes.value(1, QStringLiteral("STAFFNO")).toString(), QStringLiteral("E1"));
    // The record takes the line's values at the time of the status change, so it holds the 5 units
    // from the edit before it, not the original 4.
    EXPECT_DOUBLE_EQ(changes.value(1, QStringLiteral("units")).toDouble(), 5);
    EXPECT_FALSE(module->qryImpCha.active());
}

TEST_P(EmpTrkDb, HayEvaluationCopiesThePointsBands)
{
    vezoza().execute(QStringLiteral("INSERT INTO haypoint (bHayPoint, aHayCat, aHayGrade, bHayMin, bHayMax, bIncomeMin, bIncomeMax)"
                                    " VALUES (300, 'B', 'G4', 100, 200, 1000, 2000)"));
    Query &eval = module->qryEmpHEval;
    eval.paramByName(QStringLiteral("EmpNo")).setAsString(QStringLiteral("E1"));
    eval.open();
    eval.append();
    // The key is already filled in by the append, before the staff number is set. The first
    // evaluation gets 1.
    EXPECT_EQ(eval.fieldByName(QStringLiteral("IKEY")).asInteger(), 1);
    eval.fieldByName(QStringLiteral("STAFFNO")).setAsString(QStringLiteral("E1"));
    eval.fieldByName(QStringLiteral("BHAYPOINT")).setAsFloat(300);
    // Posting looks up the entered points in haypoint and copies the grade and the limits into the
    // evaluation, so 300 brings G4 and an income maximum of 2000.
    eval.post();
    EXPECT_EQ(eval.fieldByName(QStringLiteral("AHAYGRADE")).asString(), QStringLiteral("G4"));
    EXPECT_DOUBLE_EQ(eval.fieldByName(QStringLiteral("BINCOMEMAX")).asFloat(), 2000);
    eval.edit();
    eval.fieldByName(QStringLiteral("BHAYPOINT")).setAsFloat(999);
    eval.post();
    // There is no haypoint row for 999. The post still succeeds, and the bands copied earlier stay
    // instead of being cleared.
    EXPECT_EQ(eval.fieldByName(QStringLiteral("AHAYGRADE")).asString(), QStringLiteral("G4"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, EmpTrkDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
