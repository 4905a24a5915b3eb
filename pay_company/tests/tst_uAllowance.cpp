/*
 * Tests of the allowance, expense and payment dialog rules, in two groups. The first runs once for
 * each database driver the helpers supply: the fixture prepares a site, a test seeds rows, calls
 * the function under test, then reads back the tables and, where changes are logged, the audit
 * file. The second needs no database and passes values straight to the save check, the totals and
 * the dialog rules, mostly through tables of cases. The message texts are shared state, so a test
 * that changes the messages table must reload them before the new text shows.
 */
#include "uDBBrowser.h"
#include "Aliases.h"
#include "Database.h"
#include "IniFile.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "logfile.h"
#include "uAddAll.h"
#include "uAllowance.h"
#include "uConnections.h"
#include "uMessages.h"

#include <QDateTime>
#include <QDir>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// Midnight at the start of the day, so a date read back compares cleanly and an hour added to it
// still falls on the same day.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// Each value that addAllowance() also sets differs from the one here, so an update can't pass
// unnoticed. The apostrophe in the description exercises quoting, and the mixed case of "Drv"
// exercises matching against "drv" and "DRV".
AllowanceCodeValues driverCode()
{
    return {QStringLiteral("Drv"), QStringLiteral("Driver's allowance"), 12.5, QStringLiteral("True"), QStringLiteral("False"),
            QStringLiteral("True"), QStringLiteral("Weekly"), QStringLiteral("EUR")};
}

// Seeds a grant of 4 occurrences at rate 3, amount 12. LSupable and LPRSI are not set here. The
// dates, occurrences and amount belong to the employee's grant rather than to the code, which is
// what lets a test show that applying a code leaves them alone.
void addAllowance(Database &db, const QString &staff, int key, const QString &code)
{
    db.execute(QStringLiteral("insert into tempSP (StaffNo, IKey, ASPCode, ASPDesc, NRate, LTaxable, ARate, ACurrency, DStart, DEnd, "
                              "NOccurance, NAmount) values (:s, :k, :c, 'Old text', 3, 'False', 'Daily', 'GBP', :ds, :de, 4, 12)"),
               {{QStringLiteral("s"), staff}, {QStringLiteral("k"), key}, {QStringLiteral("c"), code},
                {QStringLiteral("ds"), day(2026, 1, 5)}, {QStringLiteral("de"), day(2026, 3, 31)}});
}

// Gives each driver test its site with the company, global and employee tables, plus helpers for
// databases kept in plain folders. A folder database lets propagation be tested against real
// targets even when the site itself runs on a server.
class AllowanceRules : public testsupport::DriverSiteTest
{
protected:
    // Names the tables the tests use in each database. A test that needs another one, such as
    // tempExp, has to open a database of its own for it.
    testsupport::SiteOptions siteOptions() const override
    {
        return {.registered = {{QStringLiteral("Vezoza-VU"), {QStringLiteral("tcmpSP"), QStringLiteral("tcmpExp")}},
                               {QStringLiteral("Global-Prod"), {QStringLiteral("messages"), QStringLiteral("t_tplLnk")}},
                               {QStringLiteral("Employee"), {QStringLiteral("tempSP")}}}};
    }
    // The base class goes first because the messages are read from the site it sets up. Reloading
    // for each test keeps a text altered by an earlier test, such as message 100019, from carrying
    // over into the next.
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        ReloadMessages();
    }

    // An employee database in a folder of its own, whatever the driver under test.
    QString folderDatabase(bool withAllowances = true)
    {
        const QString folder = testenv::newDir(QStringLiteral("empdb"));
        // The standard database has to exist in the folder before the connection below can open it
        // by its path.
        Database::createStandardDatabase(folder);
        auto db = dbtest::connect({QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + folder}});
        // Without this step the database opens but has no tempSP, so applying a code to it fails.
        // That is how the propagation test gets its broken entry.
        if (withAllowances) {
            testsupport::TestSite::createTables(*db, QStringLiteral("Employee"), {QStringLiteral("tempSP")});
            addAllowance(*db, QStringLiteral("E1"), 1, QStringLiteral("DRV"));
        }
        return folder;
    }
    // Reads through a connection of its own, so the result shows what was stored in the folder and
    // not what another connection still holds. No row filter is needed, as folderDatabase() adds a
    // single allowance.
    static QString folderDescription(const QString &folder)
    {
        auto db = dbtest::connect({QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + folder}});
        return db->scalar(QStringLiteral("select ASPDesc from tempSP")).toString();
    }
};

// Matching goes by code without regard to case: "Drv" reaches the rows with "drv" and "DRV" and
// leaves "OLD" alone. Only the values that come from the code may change.
TEST_P(AllowanceRules, TheCodesValuesReachEveryRowOfTheCodeInAnyCaseAndNothingElse)
{
    addAllowance(employee(), QStringLiteral("E1"), 1, QStringLiteral("drv"));
    addAllowance(employee(), QStringLiteral("E2"), 2, QStringLiteral("DRV"));
    addAllowance(employee(), QStringLiteral("E3"), 3, QStringLiteral("OLD")); // a code renamed away keeps its rows
    // The log gets a file in a new folder, so the line count below covers this test's changes
    // alone.
    TLogFile log;
    log.setLogFileName(testenv::newDir(QStringLiteral("audit")) + QStringLiteral("/allowance.kol"));
    // The return value is the number of rows changed: E1 and E2, but not E3.
    EXPECT_EQ(ApplyAllowanceCode(employee(), log, QStringLiteral("Main"), driverCode()), 2);
    // Each changed row leaves its line: key, then every value set with its old and new value.
    const QStringList lines = ReadAuditFile(log.LogFileName());
    // A fatal check, since the lines are indexed next and a shorter list would be read past its
    // end.
    ASSERT_EQ(lines.size(), 2);
    // Each field is logged as name, old value, new value. The key fields don't change, so their
    // value appears twice, as in "StaffNo,E1,E1"; they identify the row to a reader of the log.
    EXPECT_TRUE(lines.at(0).contains(QStringLiteral(",Main,frmCmpAllow,tEmpSp,StaffNo,E1,E1,IKey,1,1,")))
        << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(0).contains(QStringLiteral(",ASPdesc,Old text,Driver's allowance,"))) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral(",StaffNo,E2,E2,IKey,2,2,"))) << lines.at(1).toStdString();
    // Ordering by IKey ties the row numbers to the seeds: 0 is E1, 1 is E2 and 2 is E3.
    const ResultSet rows = employee().select(QStringLiteral("select IKey, ASPDesc, NRate, LTaxable, LSupable, LPRSI, ARate, ACurrency, "
                                                            "DStart, DEnd, NOccurance, NAmount from tempSP order by IKey"));
    ASSERT_EQ(rows.rows.size(), 3);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(rows.value(row, QStringLiteral("ASPDesc")).toString(), QStringLiteral("Driver's allowance"));
        EXPECT_DOUBLE_EQ(rows.value(row, QStringLiteral("NRate")).toDouble(), 12.5);
        EXPECT_EQ(rows.value(row, QStringLiteral("LTaxable")).toString(), QStringLiteral("True"));
        EXPECT_EQ(rows.value(row, QStringLiteral("LSupable")).toString(), QStringLiteral("False"));
        EXPECT_EQ(rows.value(row, QStringLiteral("ARate")).toString(), QStringLiteral("Weekly"));
        EXPECT_EQ(rows.value(row, QStringLiteral("ACurrency")).toString(), QStringLiteral("EUR"));
        // The grant itself stays.
        EXPECT_EQ(rows.value(row, QStringLiteral("DStart")).toDateTime().date(), QDate(2026, 1, 5));
        EXPECT_EQ(rows.value(row, QStringLiteral("DEnd")).toDateTime().date(), QDate(2026, 3, 31));
        EXPECT_DOUBLE_EQ(rows.value(row, QStringLiteral("NOccurance")).toDouble(), 4);
        // The amount is not worked out again: it stays at 12 from the old rate of 3, although 4
        // occurrences at 12.5 would come to 50.
        EXPECT_DOUBLE_EQ(rows.value(row, QStringLiteral("NAmount")).toDouble(), 12);
    }
    // E3 has the code "OLD", so it must still show the seeded text and rate.
    EXPECT_EQ(rows.value(2, QStringLiteral("ASPDesc")).toString(), QStringLiteral("Old text"));
    EXPECT_DOUBLE_EQ(rows.value(2, QStringLiteral("NRate")).toDouble(), 3);
}

// Covers the three outcomes a listed database can have: updated, failed or passed over. One
// failure must not stop the run, so "Broken" stands before "Current", which is still updated when
// the site is sqlite.
TEST_P(AllowanceRules, PropagationWritesFolderDatabasesReportsFailuresAndPassesServersOver)
{
    const QString alpha = folderDatabase();
    const QString beta = folderDatabase();
    const QString broken = folderDatabase(false); // a database without the allowance table
    // The site's own employee database is listed too, by its location. Whether it can be reached
    // that way depends on the driver, hence the two sets of expected results below.
    const QString current = testsupport::TestSite::location(testsupport::TestSite::target(employee()));
    addAllowance(employee(), QStringLiteral("E9"), 9, QStringLiteral("drv"));
    Database &list = site->newDatabase({aliases::DBList()});
    // The names are in alphabetical order as well as in order of insertion, and the expected lists
    // below follow that same order.
    const struct
    {
        const char *name;
        QString location;
    } rows[] = {{"Alpha", alpha}, {"Beta", beta}, {"Broken", broken}, {"Current", current},
                {"Gone", QDir::tempPath() + QStringLiteral("/no-such-kestrum-folder")}};
    for (const auto &row : rows)
        AddDatabaseToList(list, {QLatin1String(row.name), QLatin1String(row.name), row.location}); // as the database browser adds one

    QStringList failures;
    TLogFile log;
    log.setLogFileName(testenv::newDir(QStringLiteral("audit")) + QStringLiteral("/allowance.kol"));
    // The callback is given the database name and a second text. Only the name is kept, to compare
    // with the failures in the result.
    const AllowancePropagation result = PropagateAllowanceCode(driverCode(), DatabaseListLocations(list), log,
                                                               [&](const QString &db, const QString &) { failures << db; });
    // On sqlite the employee database is updated like the folder ones. On a server driver it is
    // passed over and its row must stay as seeded.
    const bool serverSite = site->kind() != QLatin1String("sqlite");
    EXPECT_EQ(result.updated, serverSite ? (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")})
                                         : (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Current")}));
    EXPECT_EQ(result.failed, QStringList{QStringLiteral("Broken")});
    // The callback hears of "Broken" only. Databases passed over are not reported as failures.
    EXPECT_EQ(failures, QStringList{QStringLiteral("Broken")});
    // "Gone" points to a folder that doesn't exist, which counts as passed over and not as failed.
    EXPECT_EQ(result.passedOver, serverSite ? (QStringList{QStringLiteral("Current"), QStringLiteral("Gone")})
                                            : QStringList{QStringLiteral("Gone")});
    // A description with an apostrophe arrives whole.
    EXPECT_EQ(folderDescription(alpha), QStringLiteral("Driver's allowance"));
    EXPECT_EQ(folderDescription(beta), QStringLiteral("Driver's allowance"));
    // The employee database holds just the E9 row here, so the query needs no filter.
    EXPECT_EQ(employee().scalar(QStringLiteral("select ASPDesc from tempSP")).toString(),
              serverSite ? QStringLiteral("Old text") : QStringLiteral("Driver's allowance"));

    // The summary joins the names of one outcome with a comma and a space, and mentions failed and
    // passed over databases as well as updated ones.
    const QString summary = AllowancePropagationSummary(result);
    EXPECT_TRUE(summary.contains(QStringLiteral("Alpha, Beta"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("Broken"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("Passed over"))) << summary.toStdString();
}

// Starts from a table that has one of the four columns, so both the present and the missing case
// are met in one call. The second call must go through without trying to add a column again.
TEST_P(AllowanceRules, TheAllowanceColumnsAreAddedOnlyWhenMissing)
{
    Database &old = site->newDatabase();
    // Of the columns checked below only iarea exists at first; icode, namount and nOccurance must
    // come from the call.
    old.execute(QStringLiteral("create table tempSP (StaffNo varchar(20), IKey integer, ASPCode varchar(20), iarea varchar(100))"));
    EnsureAllowanceColumns(old);
    EnsureAllowanceColumns(old); // all there now: nothing to add
    for (const char *column : {"iarea", "icode", "namount", "nOccurance"})
        EXPECT_TRUE(old.fieldExists(QStringLiteral("tempSP"), QLatin1String(column))) << column;
    // Uses fractions because the added amount column must keep them: 10.25 has to come back as
    // 10.25, not 10.
    old.execute(QStringLiteral("insert into tempSP (StaffNo, IKey, nOccurance, namount) values ('E1', 1, 2.5, 10.25)"));
    EXPECT_DOUBLE_EQ(old.scalar(QStringLiteral("select namount from tempSP")).toDouble(), 10.25);
}

// The two copy functions look a code up by its description but differ on case: "driver's
// ALLOWANCE" finds no allowance, while "MILEAGE" finds the expense "Mileage".
TEST_P(AllowanceRules, CodesAreCopiedByDescriptionExactlyForAllowancesAndWithoutCaseForExpenses)
{
    // The doubled quote is SQL's way of writing one apostrophe in a literal, so the stored
    // description is "Driver's allowance".
    vezoza().execute(QStringLiteral("insert into tcmpSP (ASPCode, ASPDesc, NRate, LTaxable, LSupable, LPRSI, Arate, Acurrency) "
                                    "values ('DRV', 'Driver''s allowance', 12.5, 'True', 'False', 'True', 'Weekly', 'EUR')"));
    vezoza().execute(QStringLiteral("insert into tcmpExp (ASPCode, ASPDesc, NRate, LTaxable, LSupable, LPRSI, LApproved, Lwaiting, "
                                    "Acurrency, AApprovedBy) values ('MIL', 'Mileage', 0.45, 'False', 'False', 'False', 'True', "
                                    "'False', 'EUR', 'Mary Byrne')"));
    Query allowances(&vezoza());
    allowances.setSql(QStringLiteral("select * from tcmpSP"));
    allowances.open();
    Query expenses(&vezoza());
    expenses.setSql(QStringLiteral("select * from tcmpExp"));
    expenses.open();
    EXPECT_EQ(CodeDescriptions(allowances), QStringList{QStringLiteral("Driver's allowance")});

    Query row(&employee());
    // The condition is false for every row, so the query delivers the columns of tempSP without
    // data. The appended row is then the only one.
    row.setSql(QStringLiteral("select * from tempSP where 1 = 0"));
    // With cached updates the edits stay in the query until they are applied, and this test never
    // applies them: it looks at the fields only.
    row.setCachedUpdates(true);
    row.setUpdateTable(QStringLiteral("tempSP"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
    row.open();
    row.append();
    // The refused copy comes first, while the row is still blank, so the null check after it
    // proves that a failed lookup writes nothing.
    EXPECT_FALSE(CopyAllowanceCode(allowances, row, QStringLiteral("driver's ALLOWANCE")));
    EXPECT_TRUE(row.fieldByName(QStringLiteral("ASPCode")).isNull());
    ASSERT_TRUE(CopyAllowanceCode(allowances, row, QStringLiteral("Driver's allowance")));
    EXPECT_EQ(row.fieldByName(QStringLiteral("ASPCode")).asString(), QStringLiteral("DRV"));
    EXPECT_DOUBLE_EQ(row.fieldByName(QStringLiteral("NRate")).asFloat(), 12.5);
    EXPECT_EQ(row.fieldByName(QStringLiteral("ARate")).asString(), QStringLiteral("Weekly"));
    EXPECT_EQ(row.fieldByName(QStringLiteral("LPRSI")).asString(), QStringLiteral("True"));

    // tempExp is not among the tables named in siteOptions(), so the claim row comes from a
    // further employee database made here.
    Query claims(&site->newDatabase({QStringLiteral("Employee")}));
    claims.setSql(QStringLiteral("select * from tempExp"));
    claims.setCachedUpdates(true);
    claims.setUpdateTable(QStringLiteral("tempExp"), {QStringLiteral("Staffno"), QStringLiteral("Ikey")});
    claims.open();
    claims.append();
    ASSERT_TRUE(CopyExpenseCode(expenses, claims, QStringLiteral("MILEAGE")));
    EXPECT_EQ(claims.fieldByName(QStringLiteral("ASPCode")).asString(), QStringLiteral("MIL"));
    // An expense code brings its approval along: the approved flag and the approver's name are
    // copied with the rate.
    EXPECT_EQ(claims.fieldByName(QStringLiteral("LApproved")).asString(), QStringLiteral("True"));
    EXPECT_EQ(claims.fieldByName(QStringLiteral("AApprovedBy")).asString(), QStringLiteral("Mary Byrne"));
    EXPECT_DOUBLE_EQ(claims.fieldByName(QStringLiteral("NRate")).asFloat(), 0.45);
}

// An allowance is offered for a template unless that same template already has it. Linking one
// takes it off the offer and leaves a line in the audit file.
TEST_P(AllowanceRules, TemplateLinksOfferOnlyUnlinkedCodesAndWriteThroughTheChangeLog)
{
    // Inserted out of alphabetical order, so the sorted result below can't come from the order of
    // insertion.
    for (const QString &code : {QStringLiteral("SHIFT"), QStringLiteral("DRV"), QStringLiteral("MEAL")})
        vezoza().execute(QStringLiteral("insert into tcmpSP (ASPCode, ASPDesc) values (:c, :d)"),
                         {{QStringLiteral("c"), code}, {QStringLiteral("d"), code.toLower() + QStringLiteral(" pay")}});
    // SHIFT is linked to "Nights" and so drops out of its list. MEAL is linked to "Days" only,
    // which must not hide it from "Nights".
    globalProd().execute(QStringLiteral("insert into t_tplLnk (ATEMPNAME, ASPCODE) values ('Nights', 'SHIFT')"));
    globalProd().execute(QStringLiteral("insert into t_tplLnk (ATEMPNAME, ASPCODE) values ('Days', 'MEAL')"));
    const QStringList items = UnlinkedAllowanceItems(vezoza(), globalProd(), QStringLiteral("Nights"));
    EXPECT_EQ(items, (QStringList{QStringLiteral("DRV -- drv pay"), QStringLiteral("MEAL -- meal pay")}));
    // An item reads "code -- description", and the code is the part before the separator. Text
    // without a separator is taken whole with its outer spaces trimmed, so " X1 " gives "X1".
    EXPECT_EQ(AllowanceItemCode(items.first()), QStringLiteral("DRV"));
    EXPECT_EQ(AllowanceItemCode(QStringLiteral(" X1 ")), QStringLiteral("X1"));

    TLogFile log;
    log.setLogFileName(testenv::newDir(QStringLiteral("audit")) + QStringLiteral("/today.kol"));
    LinkAllowanceToTemplate(globalProd(), log, QStringLiteral("Nights"), QStringLiteral("DRV"));
    EXPECT_EQ(globalProd().scalar(QStringLiteral("select count(*) from t_tplLnk where ATEMPNAME = 'Nights' and ASPCODE = 'DRV'")).toInt(), 1);
    const QStringList lines = ReadAuditFile(log.LogFileName());
    // One link leaves one line. It is counted before the refused second link below, so that
    // attempt has no bearing on the number.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("RI"))) << lines.first().toStdString();
    EXPECT_TRUE(lines.first().contains(QStringLiteral("DRV"))) << lines.first().toStdString();
    EXPECT_EQ(UnlinkedAllowanceItems(vezoza(), globalProd(), QStringLiteral("Nights")), QStringList{QStringLiteral("MEAL -- meal pay")});
    // The same link again is refused by the table's key.
    EXPECT_THROW(LinkAllowanceToTemplate(globalProd(), log, QStringLiteral("Nights"), QStringLiteral("DRV")), DbError);
}

// The text for a missing cost centre comes from message 100019 as long as that has content,
// otherwise from the rules' own wording.
TEST_P(AllowanceRules, TheCostCentreCheckFallsBackToItsOwnTextWhenTheMessageIsEmpty)
{
    EXPECT_EQ(PaymentDialogRules::checkText(PaymentDialogRules::Check::CostCentreMissing), MessageText(100019));
    globalProd().execute(QStringLiteral("update messages set messageEN = '' where ikey = 100019"));
    // The changed row takes effect through this reload; the texts were last read in SetUp().
    ReloadMessages();
    EXPECT_EQ(PaymentDialogRules::checkText(PaymentDialogRules::Check::CostCentreMissing), QStringLiteral("Cost Centre must be entered"));
    EXPECT_EQ(PaymentDialogRules::checkText(PaymentDialogRules::Check::NameMissing), MessageText(100003));
    // A missing entry has no text, so a caller must be ready for an empty string with this result.
    EXPECT_TRUE(PaymentDialogRules::checkText(PaymentDialogRules::Check::EntryMissing).isEmpty());
}

// Repeats each TEST_P above for every driver kind in the vector and names the runs after the kind.
INSTANTIATE_TEST_SUITE_P(Drivers, AllowanceRules, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

// --- Checks without a database ----------------------------------------------------------------

TEST(AllowanceSave, RateAndOccurrencesMustBeSetAndTheEndNotBeforeTheStart)
{
    // A default QVariant is invalid and stands for a field without a value. In the same way a
    // default QDateTime below is an allowance without an end date, which is accepted.
    const QVariant none;
    const struct
    {
        QVariant rate;
        QVariant occurrences;
        QDateTime start;
        QDateTime end;
        AllowanceSaveCheck expected;
    } cases[] = {
        {12.5, 4.0, day(2026, 1, 1), QDateTime(), AllowanceSaveCheck::Ok},
        {12.5, 4.0, day(2026, 1, 1), day(2026, 1, 1).addSecs(3600), AllowanceSaveCheck::Ok}, // ends the day it starts
        {0.0, 4.0, day(2026, 1, 1), QDateTime(), AllowanceSaveCheck::RateBlank},
        {none, 4.0, day(2026, 1, 1), QDateTime(), AllowanceSaveCheck::RateBlank},
        {QStringLiteral(" "), 4.0, day(2026, 1, 1), QDateTime(), AllowanceSaveCheck::RateBlank},
        {12.5, 0.0, day(2026, 1, 1), QDateTime(), AllowanceSaveCheck::OccurrencesBlank},
        {12.5, none, day(2026, 1, 1), QDateTime(), AllowanceSaveCheck::OccurrencesBlank},
        {12.5, 1.0, day(2026, 1, 2), day(2026, 1, 1), AllowanceSaveCheck::EndBeforeStart},
        {0.0, 0.0, day(2026, 1, 2), day(2026, 1, 1), AllowanceSaveCheck::RateBlank}, // the rate first
    };
    for (const auto &c : cases)
        EXPECT_EQ(CheckAllowanceSave(c.rate, c.occurrences, c.start, c.end), c.expected) << c.rate.toString().toStdString();
    EXPECT_EQ(AllowanceSaveCheckText(AllowanceSaveCheck::OccurrencesBlank), QStringLiteral("NOccurance cannot be blank or zero"));
    EXPECT_DOUBLE_EQ(AllowanceAmount(12.50, 4), 50);
    // In binary, 0.1 * 3 comes out a hair above 0.3. The comparison allows a few units in the last
    // place, so it holds without demanding exact equality.
    EXPECT_DOUBLE_EQ(AllowanceAmount(0.1, 3), 0.3);
}

// The total is written through the last argument, and only when both texts are filled. False means
// a box is empty; text that isn't a number throws instead.
TEST(ExpenseClaim, TheTotalNeedsBothBoxesFilled)
{
    // A value no product here can give, so 0.45 * 120 = 54 must have been written by the call.
    double total = -1;
    EXPECT_TRUE(ExpenseTotal(QStringLiteral("0.45"), QStringLiteral("120"), total));
    EXPECT_DOUBLE_EQ(total, 54);
    // Set to a known value to show that neither refused call below touches it.
    total = 7;
    EXPECT_FALSE(ExpenseTotal(QString(), QStringLiteral("120"), total)); // an emptied rate keeps the old total
    EXPECT_FALSE(ExpenseTotal(QStringLiteral("0.45"), QStringLiteral("  "), total));
    EXPECT_DOUBLE_EQ(total, 7);
    EXPECT_THROW(ExpenseTotal(QStringLiteral("abc"), QStringLiteral("2"), total), DbError);
}

// The first two constructor flags pick the mode: a standard payment, a non-standard payment or,
// with neither set, a new template's name. The settings then add or remove controls within that
// mode.
TEST(PaymentDialog, EachModeShowsItsControls)
{
    using Focus = PaymentDialogLayout::Focus;
    PaymentDialogSettings costing;
    costing.nonStdPayCosting = costing.stdPayCosting = true;
    PaymentDialogSettings hidePrsi;
    hidePrsi.hidePRSIable = true;

    const PaymentDialogLayout standard = PaymentDialogRules(true, false, false, {}).layout();
    EXPECT_EQ(standard.caption, QStringLiteral("Add/Edit a Standard Payment"));
    EXPECT_TRUE(standard.allowanceList && standard.occurrences && standard.amountLabel);
    EXPECT_EQ(standard.amountLabelText, QStringLiteral("Occurances"));
    EXPECT_FALSE(standard.name || standard.reason || standard.amount || standard.taxable || standard.costControls);
    // OK starts disabled for a standard payment, whereas the template name mode has it enabled
    // from the start.
    EXPECT_FALSE(standard.okEnabled);
    EXPECT_EQ(standard.focus, Focus::AllowanceList);
    EXPECT_TRUE(standard.freeForm);
    EXPECT_FALSE(PaymentDialogRules(true, false, false, {}, false).layout().freeForm); // the opener took it away
    // Costing of standard payments brings up the cost controls and also the taxable, pensionable
    // and PRSI boxes, which the plain standard layout hides.
    const PaymentDialogLayout standardCosted = PaymentDialogRules(true, false, true, costing).layout();
    EXPECT_TRUE(standardCosted.taxable && standardCosted.pensionable && standardCosted.prsiable && standardCosted.costControls);
    EXPECT_EQ(standardCosted.focus, Focus::Occurrences);

    const PaymentDialogLayout other = PaymentDialogRules(false, true, false, hidePrsi).layout();
    EXPECT_EQ(other.caption, QStringLiteral("Add/Edit a Non-Standard Payment"));
    // hidePRSIable takes away the PRSI box alone; the taxable and pensionable boxes stay for a
    // non-standard payment.
    EXPECT_FALSE(other.allowanceList || other.occurrences || other.name || other.prsiable || other.costControls);
    EXPECT_TRUE(other.reason && other.amount && other.taxable && other.pensionable);
    EXPECT_EQ(other.amountLabelText, QStringLiteral("Amount"));
    EXPECT_FALSE(other.freeForm);
    EXPECT_TRUE(PaymentDialogRules(false, true, true, costing).layout().costControls);
    EXPECT_EQ(PaymentDialogRules(false, true, true, costing).layout().focus, Focus::Amount);

    // The costing settings are on here, yet the cost controls must stay hidden, because a template
    // name has nothing to cost.
    const PaymentDialogLayout name = PaymentDialogRules(false, false, false, costing).layout();
    EXPECT_EQ(name.caption, QStringLiteral("Add a New Template"));
    EXPECT_TRUE(name.name && name.okEnabled && name.namePrompt);
    EXPECT_FALSE(name.doNotRemind || name.freeForm || name.allowanceList || name.occurrences || name.amountLabel || name.reason || name.amount
                 || name.taxable || name.costControls);
    EXPECT_EQ(name.focus, Focus::Name);

    // Works on a copy, as applyFreeForm() changes the layout in place. Switching on swaps the
    // allowance list and occurrences for reason and amount; switching off must bring the first set
    // back, label included.
    PaymentDialogLayout free = standard;
    PaymentDialogRules::applyFreeForm(free, true);
    EXPECT_TRUE(free.reason && free.amount && !free.allowanceList && !free.occurrences);
    EXPECT_EQ(free.amountLabelText, QStringLiteral("Amount"));
    EXPECT_EQ(free.focus, Focus::Reason);
    PaymentDialogRules::applyFreeForm(free, false);
    EXPECT_TRUE(!free.reason && !free.amount && free.allowanceList && free.occurrences);
    EXPECT_EQ(free.amountLabelText, QStringLiteral("Occurances"));
}

// The entry itself is checked first, then the cost centre, then the cost code, and the first gap
// found is the answer. With both cost fields empty the result is therefore CostCentreMissing.
TEST(PaymentDialog, OkChecksInTheirOrder)
{
    using Check = PaymentDialogRules::Check;
    using Entry = PaymentDialogRules::Entry;
    PaymentDialogSettings costing;
    costing.stdPayCosting = true;
    const PaymentDialogRules standard(true, false, false, {});
    const PaymentDialogRules standardCosted(true, false, false, costing);
    // Only stdPayCosting is set, so a non-standard payment is accepted without a cost centre or
    // code even though it is given the same settings.
    const PaymentDialogRules other(false, true, false, costing); // costing of standard payments only
    const PaymentDialogRules name(false, false, false, costing);
    const QString drv = QStringLiteral("DRV -- Driver");
    // Each case names only the entry fields it needs and the others keep their defaults. Which
    // number counts depends on the entry: the occurrences when an allowance is chosen, but the
    // amount in free form or without an allowance. So "4" occurrences don't help a free form entry
    // whose amount is "x".
    const struct
    {
        const PaymentDialogRules *rules;
        Entry entry;
        Check expected;
        const char *why;
    } cases[] = {
        {&standard, {.allowance = drv, .occurrences = QStringLiteral("4")}, Check::Accept, "occurrences"},
        {&standard, {.allowance = drv, .occurrences = QStringLiteral("1.5")}, Check::Accept, "part occurrence"},
        {&standard, {.allowance = drv, .occurrences = QStringLiteral("abc")}, Check::EntryMissing, "not a number"},
        {&standard, {.allowance = drv}, Check::EntryMissing, "no occurrences"},
        {&standard, {.allowance = drv, .occurrences = QStringLiteral("4"), .amount = QStringLiteral("x"), .freeForm = true},
         Check::EntryMissing, "free form needs an amount"},
        {&standard, {.amount = QStringLiteral("20")}, Check::Accept, "no allowance: the amount"},
        {&standardCosted, {.allowance = drv, .occurrences = QStringLiteral("4")}, Check::CostCentreMissing, "no centre"},
        {&standardCosted, {.allowance = drv, .occurrences = QStringLiteral("4"), .costCentre = QStringLiteral("A1   Area")},
         Check::CostCodeMissing, "no code"},
        {&standardCosted,
         {.allowance = drv, .occurrences = QStringLiteral("4"), .costCode = QStringLiteral("C1   Code"), .costCentre = QStringLiteral("A1   Area")},
         Check::Accept, "costed"},
        {&other, {.reason = QStringLiteral("Bonus"), .amount = QStringLiteral("100")}, Check::Accept, "non-standard"},
        {&other, {.amount = QStringLiteral("100")}, Check::EntryMissing, "no reason"},
        {&other, {.reason = QStringLiteral("Bonus"), .amount = QStringLiteral("lots")}, Check::EntryMissing, "amount not a number"},
        {&name, {}, Check::NameMissing, "no name"},
        {&name, {.name = QStringLiteral("  ")}, Check::NameMissing, "blank name"},
        {&name, {.name = QStringLiteral("Nights")}, Check::Accept, "name"},
    };
    // The reason text is printed on a mismatch, since the table would otherwise not show which
    // case failed.
    for (const auto &c : cases)
        EXPECT_EQ(c.rules->check(c.entry), c.expected) << c.why;
}

} } // namespace KESTRUM_UNITY_ID
