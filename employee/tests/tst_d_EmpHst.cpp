/*
 * Checks how sick pay is split into bands, first as a plain calculation and then on a database,
 * followed by the lookup of an employee's rows, absence captions, group order and equipment
 * counts. In the database cases the module takes the current employee from the master query, so a
 * test that depends on one adds its rows, opens that query and stands on the right row first.
 * Rules and bands are kept in a system database and absences in the employee database, so a sick
 * pay case seeds both. ApplySickPayRules changes fields of the current record only; post() and
 * ApplyAndLog save them.
 */
#include "UnityId.h"
#include "d_EmpHst.h"

#include "ScriptedDialogService.h"
#include "FirstStartSite.h"
#include "TestSite.h"
#include "uConnections.h"
#include "uEmpAllow.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uMessages.h"
#include "uPaidLeave.h"
#include "uSettings.h"

#include <QFile>
#include <functional>

namespace { namespace KESTRUM_UNITY_ID {

// ------------------------------------------------------------------------------------------
// Plain rules

TEST(CalcSickPay, SplitsTheDaysIntoTheRuleBands)
{
    // A band begins once the days paid exceed its first number: days 1 to 10 are paid in full, 11
    // to 20 at 50 percent, and later ones not at all. Thus 25 days earn 10 + 5 = 15 days' pay.
    // With 4 days paid before, 6 + 5 = 11 are left.
    const QList<vasselin::PayBand> bands{{10, 365, 50}, {20, 365, 0}};
    struct Case
    {
        const char *what;
        // Only a new absence is cut to the days permitted. Of 30 days with 20 permitted, 20 are
        // split into bands and the other 10 become the deduction. An edited absence splits all its
        // days and deducts nothing.
        bool inserting;
        double daysLost, paidBefore, permitted;
        double noDaysPay, payDays, payDedDays; // pay figures in days of daily cost
    };
    const QList<Case> cases{
        {"edited absence, nothing paid before: 10 full, 10 half, 5 none", false, 25, 0, 0, 25, 15, 0},
        {"4 days paid before: 6 full, 10 half, 9 none", false, 25, 4, 0, 25, 11, 0},
        {"new absence longer than permitted: only 20 days split", true, 30, 0, 20, 20, 15, 10},
        {"new absence with nothing permitted: nothing paid", true, 30, 0, 0, 0, 0, 30},
        {"new absence within the days permitted", true, 5, 0, 20, 5, 5, 0},
        {"edited absence ignores the days permitted", false, 30, 0, 20, 30, 15, 0},
    };
    const double daily = 80;
    for (const Case &c : cases) {
        SickPayInput input;
        input.category = QStringLiteral("Sick");
        input.daysLost = c.daysLost;
        // The calculation gets the total cost and no daily rate, so the rate has to come from cost
        // and days: 25 days cost 2000, and 15 days' pay is then 1200.
        input.cost = c.daysLost * daily;
        input.inserting = c.inserting;
        input.bands = bands;
        input.paidInRollingPeriod = c.paidBefore;
        input.continuousDaysPermitted = c.permitted;
        const auto figures = CalcSickPay(input, c.daysLost);
        // The result is optional and is read through the pointer below, so the test must stop here
        // if it is empty.
        ASSERT_TRUE(figures.has_value()) << c.what;
        EXPECT_DOUBLE_EQ(figures->noDaysPay, c.noDaysPay) << c.what;
        EXPECT_DOUBLE_EQ(figures->pay, c.payDays * daily) << c.what;
        EXPECT_DOUBLE_EQ(figures->payDed, c.payDedDays * daily) << c.what;
    }
}

TEST(CalcSickPay, LeavesTheFiguresWhenThereIsNothingToGoBy)
{
    SickPayInput input;
    input.category = QStringLiteral("Sick");
    input.daysLost = 5;
    input.cost = 500;
    input.bands = {{10, 365, 50}};
    SickPayInput noCategory = input;
    noCategory.category.clear();
    SickPayInput noBands = input;
    noBands.bands.clear();
    SickPayInput noDaysLost = input;
    noDaysLost.daysLost = 0;
    // Each input lacks one thing: the category, the bands or the days lost. The answer is no
    // figures at all, not zeros, so the caller can leave the record as it is. The second argument
    // stays 5, so in the last case it is the missing daysLost that counts.
    for (const SickPayInput &c : {noCategory, noBands, noDaysLost})
        EXPECT_FALSE(CalcSickPay(c, 5).has_value());
    // Without bands there is no period to look back over, which is given as 0; otherwise the
    // period is the one stored in the bands.
    EXPECT_EQ(RollingPeriodOf({}), 0);
    EXPECT_EQ(RollingPeriodOf(input.bands), 365);
}

// ------------------------------------------------------------------------------------------
// The module on a database

// On a copy of the site the first start makes.
class EmpHstDb : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        // The module writes this name into aEditedBy when it sets the sick pay figures.
        SaveCurrentUserName(QStringLiteral("jsmith"));
        common = &modules->employee();
        module = std::make_unique<TdmEmpHst>();
        master.setDatabase(&employee());
        master.setSql(QStringLiteral("select * from Master order by StaffNo"));
        // The query is handed over but not opened. A test that needs a current employee adds its
        // rows first, so that they are in the result when it opens master.
        module->setMasterDataSet(&master);
    }
    void TearDown() override
    {
        // The module goes while the master query it was given still exists, and before the base
        // class ends the site.
        module.reset();
        FirstStartSiteTest::TearDown();
    }
    Database &employee() const { return *modules->employee().dbsEmp; }
    static Database &vezoza() { return RequireSystemDatabase(QStringLiteral("Vezoza-VU")); }
    // An invalid QVariant as scheme is stored as NULL, which gives an employee without a holiday
    // scheme.
    void addEmployee(const QString &staffNo, const QString &surname, const QVariant &scheme = 1)
    {
        employee().execute(QStringLiteral("INSERT INTO Master (StaffNo, Surname, Forenames, ISchemeId) VALUES (:s, :n, 'A', :h)"),
                           {{QStringLiteral("s"), staffNo}, {QStringLiteral("n"), surname}, {QStringLiteral("h"), scheme}});
    }
    // The rule's name is matched with the category of an absence in any case, so the rule SICK
    // serves an absence of category Sick.
    void addRule(int scheme, int rule, const QString &name, int permitted)
    {
        vezoza().execute(QStringLiteral("INSERT INTO TCmpHRu (ISchemeId, IRulId, ITimePerm, ARulName) VALUES (:s, :r, :p, :n)"),
                         {{QStringLiteral("s"), scheme}, {QStringLiteral("r"), rule}, {QStringLiteral("p"), permitted},
                          {QStringLiteral("n"), name}});
    }
    // exceed is the number of days after which percent takes over, and rolling is the length in
    // days of the period in which earlier paid days are counted.
    void addBand(int rule, int key, int exceed, int rolling, double percent)
    {
        vezoza().execute(QStringLiteral("INSERT INTO tCmpHRes (IRulId, IKey, ITimeExceed, IRolPeriod, NPercPay) VALUES (:r, :k, :e, :p, :c)"),
                         {{QStringLiteral("r"), rule}, {QStringLiteral("k"), key}, {QStringLiteral("e"), exceed},
                          {QStringLiteral("p"), rolling}, {QStringLiteral("c"), percent}});
    }
    void addAbsence(const QString &staffNo, int key, const QString &category, const QDate &start, const QDate &end,
                    double daysLost, double paid, double cost = 0)
    {
        employee().execute(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, ACategory, StartDate, EndDate, DaysLost, NoDaysPay,"
                                          " NCost) VALUES (:s, :k, :c, :st, :en, :d, :p, :n)"),
                           {{QStringLiteral("s"), staffNo}, {QStringLiteral("k"), key}, {QStringLiteral("c"), category},
                            {QStringLiteral("st"), start}, {QStringLiteral("en"), end}, {QStringLiteral("d"), daysLost},
                            {QStringLiteral("p"), paid}, {QStringLiteral("n"), cost}});
    }
    QStringList audit() const
    {
        // A test that has logged nothing may have no file yet, and that counts as no lines.
        const QString file = common->zqLogFile->LogFileName();
        return QFile::exists(file) ? ReadAuditFile(file) : QStringList();
    }

    TdmEmpCom *common = nullptr;
    std::unique_ptr<TdmEmpHst> module;
    Query master;
};

TEST_P(EmpHstDb, SickPayRulesSetTheFiguresOfTheCurrentAbsenceAndAreSaved)
{
    addEmployee(QStringLiteral("E1"), QStringLiteral("Smith"));
    addRule(1, 7, QStringLiteral("SICK"), 20);
    addBand(7, 1, 10, 365, 50);
    addBand(7, 2, 20, 365, 0);
    addRule(2, 8, QStringLiteral("SICK"), 20); // another holiday scheme's rule
    // If this band were used, the 4 days already paid would be past its limit of 1, and the pay
    // would be 0 and not 1100.
    addBand(8, 1, 1, 365, 0);
    // Paid days that count: same category (any case), inside the rolling period, not this absence.
    addAbsence(QStringLiteral("E1"), 1, QStringLiteral("sick"), QDate(2026, 2, 1), QDate(2026, 2, 4), 4, 4);
    addAbsence(QStringLiteral("E1"), 2, QStringLiteral("Holiday"), QDate(2026, 3, 1), QDate(2026, 3, 2), 2, 2);
    addAbsence(QStringLiteral("E1"), 3, QStringLiteral("Sick"), QDate(2024, 1, 1), QDate(2024, 1, 9), 9, 9);
    // Its own 99 paid days must not count as paid before, because they would use up both bands.
    // The cost of 2500 over 25 days gives the 100 a day used below.
    addAbsence(QStringLiteral("E1"), 4, QStringLiteral("Sick"), QDate(2026, 6, 1), QDate(2026, 6, 25), 25, 99, 2500);

    master.open();
    module->qryEmpAbs.paramByName(QStringLiteral("EMPNO")).setAsString(QStringLiteral("E1"));
    module->qryEmpAbs.open();
    ASSERT_TRUE(module->qryEmpAbs.locate(QStringLiteral("IKey"), 4));
    // The record must be in edit state before its fields can be set. It also makes this an edited
    // absence, so the 20 days permitted do not cut the 25.
    module->qryEmpAbs.edit();
    EXPECT_DOUBLE_EQ(module->DaysPaidInRollingPeriod(365), 4);
    EXPECT_DOUBLE_EQ(module->ContinuousDaysPermitted(), 20);
    module->ApplySickPayRules(25);
    // 6 full, 10 half, 9 none at 100 a day.
    EXPECT_DOUBLE_EQ(module->qryEmpAbs.fieldByName(QStringLiteral("NoDaysPay")).asFloat(), 25);
    // The full days bring 600 and the half days 500. NoDaysPay is still 25, because it counts the
    // nine unpaid days as well.
    EXPECT_DOUBLE_EQ(module->qryEmpAbs.fieldByName(QStringLiteral("NPay")).asFloat(), 1100);
    EXPECT_DOUBLE_EQ(module->qryEmpAbs.fieldByName(QStringLiteral("NPayDed")).asFloat(), 0);
    EXPECT_EQ(module->qryEmpAbs.fieldByName(QStringLiteral("aEditedBy")).asString(), QStringLiteral("jsmith"));
    module->qryEmpAbs.post();
    common->zqLogFile->ApplyAndLog(employee(), {&module->qryEmpAbs});
    EXPECT_DOUBLE_EQ(employee().scalar(QStringLiteral("select NPay from Absence where IKey = 4")).toDouble(), 1100);
    const QStringList lines = audit();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("RM,"))) << lines.first().toStdString();
}

// The employee's rows are found by the staff number as given (the master's "E1") through
// the key, and those stored in another case ("e1", say from an import) only when the key
// finds none: the days paid in the rolling period, the allowance history and the schemes
// offered.
TEST_P(EmpHstDb, TheEmployeesRowsAreFoundByTheKeyThenInAnyCase)
{
    addEmployee(QStringLiteral("E1"), QStringLiteral("Smith"));
    vezoza().execute(QStringLiteral("INSERT INTO tCmpASch (ISchemeId, AScheme, AType) VALUES (5, 'Flexi', 'Days')"));
    vezoza().execute(QStringLiteral("INSERT INTO tCmpASch (ISchemeId, AScheme, AType) VALUES (6, 'Study', 'Days')"));
    master.open();
    const QString typed = QStringLiteral("E1");
    struct Path
    {
        const char *name;
        std::function<void(const QString &stored)> seed;
        std::function<QString()> found; // what the path found, as text
        const char *expected;
    };
    // Each path seeds a row under the stored spelling and then asks with the typed one, so one
    // expected text serves both spellings.
    const QList<Path> paths{
        {"days paid in the rolling period",
         [&](const QString &stored) {
             addAbsence(stored, 1, QStringLiteral("Sick"), QDate(2026, 2, 1), QDate(2026, 2, 4), 4, 4);
             addAbsence(typed, 2, QStringLiteral("Sick"), QDate(2026, 6, 1), QDate(2026, 6, 5), 5, 5);
         },
         [&] {
             // The rows were deleted and seeded again since the last pass, so the query has to be
             // opened anew to see them.
             module->qryEmpAbs.close();
             module->qryEmpAbs.paramByName(QStringLiteral("EMPNO")).setAsString(typed);
             module->qryEmpAbs.open();
             // The lambda has to return a value, which rules out an ASSERT here. A text that
             // matches no expected result reports the failure instead.
             if (!module->qryEmpAbs.locate(QStringLiteral("IKey"), 2))
                 return QStringLiteral("no current absence");
             // The current absence has 5 paid days of its own under the typed number. The answer 4
             // means that only the other absence counted; 9 would include the current one, and 0
             // would mean that the stored spelling was missed. Finding the current absence by the
             // key must therefore not end the search.
             return QString::number(module->DaysPaidInRollingPeriod(365));
         },
         "4"},
        {"allowance history",
         [&](const QString &stored) {
             employee().execute(QStringLiteral("INSERT INTO EmpEOY (STAFFNO, IKEY, AllowanceName, PeriodEnd) VALUES (:s, 1, 'Annual', :e)"),
                                {{QStringLiteral("s"), stored}, {QStringLiteral("e"), QDateTime(QDate(2025, 12, 31), QTime(0, 0))}});
         },
         [&] {
             QStringList names;
             for (const QStringList &row : ReadAllowanceHistory(typed))
                 names << row.value(0);
             return names.join(QLatin1Char(','));
         },
         "Annual"},
        {"schemes offered leave out the employee's own",
         [&](const QString &stored) {
             // Of the two schemes, Flexi is assigned here, so only Study may be offered. If this
             // row were missed, both would appear.
             employee().execute(QStringLiteral("INSERT INTO AbsSchemes (staffno, ikey, ischemeid, aname) VALUES (:s, 1, 5, 'Flexi')"),
                                {{QStringLiteral("s"), stored}});
         },
         [&] { return UnassignedSchemes(typed).names.join(QLatin1Char(',')); }, "Study"},
    };
    for (const char *stored : {"E1", "e1"}) {
        for (const Path &path : paths) {
            SCOPED_TRACE(std::string(path.name) + ", stored as " + stored);
            // All three tables are emptied before each path, so a row left from the E1 round
            // cannot answer for the e1 round.
            for (const char *table : {"Absence", "EmpEOY", "AbsSchemes"})
                employee().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
            path.seed(QString::fromLatin1(stored));
            EXPECT_EQ(path.found(), QString::fromLatin1(path.expected));
        }
    }
}

TEST_P(EmpHstDb, SickPayRulesLeaveAnAbsenceWithoutARuleAlone)
{
    addEmployee(QStringLiteral("E1"), QStringLiteral("Smith"));
    addAbsence(QStringLiteral("E1"), 4, QStringLiteral("Sick"), QDate(2026, 6, 1), QDate(2026, 6, 5), 5, 3, 500);
    master.open();
    module->qryEmpAbs.paramByName(QStringLiteral("EMPNO")).setAsString(QStringLiteral("E1"));
    module->qryEmpAbs.open();
    module->qryEmpAbs.edit();
    // No rule was added for this category, and the answer 0 stands for none found.
    EXPECT_EQ(module->OpenAbsenceRule(), 0);
    module->ApplySickPayRules(5);
    // The stored 3 has to survive. An edited absence that went through the split would have got
    // all its 5 days here.
    EXPECT_DOUBLE_EQ(module->qryEmpAbs.fieldByName(QStringLiteral("NoDaysPay")).asFloat(), 3);
}

TEST_P(EmpHstDb, NewAbsenceTakesAKeyAndTheUnitCaptionFollowsTheScheme)
{
    vezoza().execute(QStringLiteral("INSERT INTO tCmpHSch (ISchemeId, AScheme, AType) VALUES (1, 'Hourly', 'hours')"));
    vezoza().execute(QStringLiteral("INSERT INTO tCmpHSch (ISchemeId, AScheme, AType) VALUES (2, 'Daily', 'Days')"));
    addEmployee(QStringLiteral("E1"), QStringLiteral("Smith"), 1);
    addEmployee(QStringLiteral("E2"), QStringLiteral("Jones"), 2);
    addEmployee(QStringLiteral("E3"), QStringLiteral("Brown"), QVariant());
    master.open();
    // A scheme counted in hours gives message 238 and one in days gives 707. E3 has no scheme and
    // falls back on 707.
    const struct
    {
        const char *staffNo;
        int message;
    } cases[] = {{"E1", 238}, {"E2", 707}, {"E3", 707}};
    for (const auto &c : cases) {
        // The caption follows the master's current row, so moving that query is all it takes to
        // ask for another employee.
        ASSERT_TRUE(master.locate(QStringLiteral("StaffNo"), QString::fromLatin1(c.staffNo)));
        EXPECT_EQ(module->AbsenceUnitCaptionFor(), MessageText(c.message)) << c.staffNo;
    }
    module->qryEmpAbs.paramByName(QStringLiteral("EMPNO")).setAsString(QStringLiteral("E3"));
    module->qryEmpAbs.open();
    module->qryEmpAbs.append();
    // The key is set by append() itself, before anything is posted.
    EXPECT_EQ(module->qryEmpAbs.fieldByName(QStringLiteral("IKey")).asInteger(), 1);
    module->qryEmpAbs.cancel();
}

TEST_P(EmpHstDb, GroupMembersComeInSurnameOrder)
{
    addEmployee(QStringLiteral("E1"), QStringLiteral("Smith"));
    addEmployee(QStringLiteral("E2"), QStringLiteral("Adams"));
    for (const char *staffNo : {"E1", "E2", "E9"})
        employee().execute(QStringLiteral("INSERT INTO Groups (GroupName, StaffNo) VALUES ('Night', :s)"),
                           {{QStringLiteral("s"), QString::fromLatin1(staffNo)}});
    employee().execute(QStringLiteral("INSERT INTO Groups (GroupName, StaffNo) VALUES ('Day', 'E1')"));
    module->qryGroups.paramByName(QStringLiteral("tsGroupName")).setAsString(QStringLiteral("Night"));
    module->qryGroups.open();
    QStringList members;
    for (module->qryGroups.first(); !module->qryGroups.eof(); module->qryGroups.next())
        members << module->qryGroups.fieldByName(QStringLiteral("StaffNo")).asString();
    // E9 has no row in Master and still counts as a member, while E1's row in the group Day adds
    // nothing.
    ASSERT_EQ(members.size(), 3);
    // Adams comes before Smith, so E2 precedes E1. With three members that puts E9, who has no
    // surname to sort by, in front.
    EXPECT_EQ(members.mid(members.size() - 2), (QStringList{QStringLiteral("E2"), QStringLiteral("E1")}));
}

TEST_P(EmpHstDb, EquipmentRecountCountsIssuedReturnedAndDamaged)
{
    employee().execute(QStringLiteral("INSERT INTO Equip (ikey, aname, namount, nassigned, nreturned, ninstock, nDamage) "
                                      "VALUES (5, 'Radio', 20, 0, 0, 20, 0)"));
    // A second item with empty counts, there to show that recounting item 5 leaves other items
    // alone.
    employee().execute(QStringLiteral("INSERT INTO Equip (ikey, aname, namount) VALUES (6, 'Phone', 3)"));
    int key = 100;
    // Issues are summed by amount and not counted by row: 2 + 3 gives 5 assigned.
    for (double amount : {2.0, 3.0})
        employee().execute(QStringLiteral("INSERT INTO EquipEmp (StaffNo, IKey, ieqKey, namount) VALUES ('E1', :k, 5, :a)"),
                           {{QStringLiteral("k"), ++key}, {QStringLiteral("a"), amount}});
    // Only True marks a return as damaged. FALSE and an empty value count as ordinary returns,
    // which makes 2 returned and 1 damaged.
    for (const QVariant &damaged : {QVariant(QStringLiteral("True")), QVariant(QStringLiteral("FALSE")), QVariant()})
        employee().execute(QStringLiteral("INSERT INTO eqReturn (StaffNo, IKey, ieqKey, ldamage) VALUES ('E1', :k, 5, :d)"),
                           {{QStringLiteral("k"), ++key}, {QStringLiteral("d"), damaged}});
    module->RecalcEquipmentCounts(5);
    const ResultSet row = employee().select(QStringLiteral("select nassigned, nreturned, nDamage, ninstock from Equip where ikey = 5"));
    EXPECT_EQ(row.value(0, QStringLiteral("nassigned")).toInt(), 5);
    EXPECT_EQ(row.value(0, QStringLiteral("nreturned")).toInt(), 2);
    EXPECT_EQ(row.value(0, QStringLiteral("nDamage")).toInt(), 1);
    // The stock is the 20 owned less the 5 assigned and the 1 damaged. The 2 ordinary returns are
    // not added to it.
    EXPECT_EQ(row.value(0, QStringLiteral("ninstock")).toInt(), 14);
    // The recount closes the query it worked with, so a caller must not expect to find the item
    // open afterwards.
    EXPECT_FALSE(module->qryEquip.active());
    // The recount saves its result through the change log by itself, and changing one item leaves
    // one line.
    EXPECT_EQ(audit().size(), 1);
    EXPECT_EQ(employee().scalar(QStringLiteral("select namount from Equip where ikey = 6")).toInt(), 3);
}

INSTANTIATE_TEST_SUITE_P(Drivers, EmpHstDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
