/*
 * Checks how training moves from a planned course to the history, how a course is planned for many
 * employees, and how the course catalogue is edited. Plain rules for dates and amounts come first;
 * the rest runs on a real site once per database driver. TrainingDb builds the data modules in a
 * fixed order and hands tests the plan and history datasets, while CatalogueDb adds two courses on
 * top. Most checks read three places after a call: the tables, the dialog boxes shown and the
 * audit lines. Boxes are cleared between steps so that counts belong to one action.
 */
#include "UnityId.h"
#include "uTraining.h"
#include "uTrnCatalogue.h"
#include "uTrnMulti.h"

#include "Common.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "uShared.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "d_EmpHst.h"
#include "d_GblHR.h"
#include "logfile.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// A pick-list entry added as a user adds one: a value typed for the list, confirmed.
void addPickListEntry(ScriptedDialogService &dialogs, const QString &list, const QString &entry)
{
    // The answer has to be queued before the call, because AddLookupEntry asks for confirmation
    // while it runs.
    dialogs.enqueue(DialogService::Yes);
    ASSERT_TRUE(AddLookupEntry(list, entry)) << entry.toStdString();
    // Drops the boxes of this step so that a test counting boxes starts from none. A failed
    // assertion above leaves this helper at once and does not end the calling test.
    dialogs.clear();
}


// ------------------------------------------------------------------------------------------
// Plain rules

TEST(TrainingRules, ExpiryIsInCalendarDaysAndOnlyForAPositivePeriod)
{
    // The period is a count of days and not a year: 365 days from 1 February 2024 cross 29
    // February, so the expiry is 31 January 2025. In the next case the same period from 1 March
    // 2023 ends on the leap day itself.
    const QDate completed(2024, 2, 1);
    EXPECT_EQ(TrainingExpiryDate(completed, 365), QDate(2025, 1, 31));
    EXPECT_EQ(TrainingExpiryDate(QDate(2023, 3, 1), 365), QDate(2024, 2, 29));
    // Zero, negative and null periods, including a null that has the integer type, mean that the
    // course does not expire.
    for (const QVariant &none : {QVariant(0), QVariant(-3), QVariant(), QVariant(QMetaType(QMetaType::Int))})
        EXPECT_FALSE(TrainingExpiryDate(completed, none).isValid()) << none.toString().toStdString();
}

TEST(TrainingRules, DatePartsUseTheLocalesShortDayName)
{
    // Qt numbers weekdays from Monday as 1, so Sunday is 7 in the name lookup below.
    const TrainingDateParts parts = TrainingDatePartsOf(QDate(2024, 1, 7)); // a Sunday
    EXPECT_EQ(parts.day, 7);
    EXPECT_EQ(parts.month, 1);
    EXPECT_EQ(parts.year, 2024);
    // The expected name is taken from the system locale, which lets the test pass in any language.
    EXPECT_EQ(parts.dayName, QLocale::system().dayName(7, QLocale::ShortFormat));
}

TEST(TrainingRules, PickedAmountsAreWholeWithHalvesToTheEvenUnit)
{
    // 98.5 goes down to 98 and 99.5 up to 100, because a half goes to the even neighbour. Ordinary
    // rounding would give 99 and 151 for 98.5 and 150.5.
    const struct
    {
        double in, out;
    } cases[] = {{150.75, 151}, {99.5, 100}, {98.5, 98}, {150.5, 150}, {151.5, 152}, {0.4, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(WholeAmount(c.in), c.out) << c.in;
    // An additional cost is optional, so a blank one is valid. Surrounding spaces are accepted,
    // but a trailing letter is not.
    EXPECT_TRUE(IsValidAdditionalCost(QString()));
    EXPECT_TRUE(IsValidAdditionalCost(QStringLiteral(" 12.5 ")));
    EXPECT_FALSE(IsValidAdditionalCost(QStringLiteral("12,5x")));
}

// ------------------------------------------------------------------------------------------
// On a site: the employee database with its history module, the catalogue in Vezoza-VU

class TrainingDb : public testsupport::DriverSiteTest
{
protected:
    // Asks for the system databases as well, which the catalogue and the key counter in hr() are
    // read from.
    testsupport::SiteOptions siteOptions() const override
    {
        return {.systemDatabases = true, .registered = {{QStringLiteral("Employee"), {}}}};
    }
    // The base class sets up the site first, since the later steps use employee(). The language is
    // set before the messages are reloaded, and the employee database is registered before the
    // history module is created. The boxes are cleared last, so nothing shown during the set-up
    // reaches a test.
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        SaveCurrentUserName(QStringLiteral("ANNE"));
        LanguageCode = QStringLiteral("EN");
        ReloadMessages();
        global = std::make_unique<TdmGlobal>();
        common = std::make_unique<TdmEmpCom>();
        SetSystemDatabase(QStringLiteral("Employee"), &employee());
        module = std::make_unique<TdmEmpHst>();
        dialogs->clear();
    }
    // Releases the modules in the reverse order of their creation, before the base class takes
    // down the databases they use.
    void TearDown() override
    {
        module.reset();
        common.reset();
        global.reset();
        DriverSiteTest::TearDown();
    }

    // The catalogue tables and the SYSNO counter are read through this connection, the plan and
    // history tables through employee().
    Database &hr() { return global->dbsGlobalHR; }
    TLogFile &log() { return *common->zqLogFile; }

    void addEmployee(const QString &staffNo, const QString &forenames, const QString &surname)
    {
        employee().execute(QStringLiteral("INSERT INTO Master (StaffNo, Forenames, Surname) VALUES (:s, :f, :n)"),
                           {{QStringLiteral("s"), staffNo}, {QStringLiteral("f"), forenames}, {QStringLiteral("n"), surname}});
    }
    // The entries of more are laid over the defaults, so a test can replace a default such as the
    // completion date as well as add columns.
    void addPlan(const QString &staffNo, int key, const QString &course, const QString &subject, const QVariantMap &more = {})
    {
        QVariantMap row{{QStringLiteral("StaffNo"), staffNo}, {QStringLiteral("IKey"), key}, {QStringLiteral("ACourse"), course},
                        {QStringLiteral("ASubject"), subject}, {QStringLiteral("DCompleteBy"), QDate(2024, 6, 1)}};
        // Inserting under an existing key replaces its value, which is what lets more win over the
        // defaults.
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            row.insert(it.key(), it.value());
        testsupport::TestSite::insertRow(employee(), QStringLiteral("TEmpTpl"), row);
    }
    int count(const QString &sql, const QVariantMap &params = {}) { return employee().scalar(sql, params).toInt(); }
    // The log file need not exist before something is logged, so a missing file counts as no
    // lines.
    QStringList audit() const
    {
        const QString file = common->zqLogFile->LogFileName();
        return QFile::exists(file) ? ReadAuditFile(file) : QStringList();
    }
    // The plan dataset of one employee, on its first row.
    Query &openPlan(const QString &staffNo)
    {
        // A dataset already open would keep the rows of the former employee, so it is closed
        // before the parameter is set and then opened again. The history is moved to the same
        // employee. The returned reference belongs to the module and is valid until TearDown.
        Query &plan = module->qryEmpTpl;
        plan.close();
        plan.paramByName(QStringLiteral("EMPNO")).setAsString(staffNo);
        plan.open();
        module->qryEmpTrn.close();
        module->qryEmpTrn.paramByName(QStringLiteral("EMPNO")).setAsString(staffNo);
        module->qryEmpTrn.open();
        return plan;
    }
    // The answers given when a course is completed, shared by the completion tests. The date of 1
    // February 2024 and the additional cost of "12.5" reappear in their expected results.
    CompletionValues values() const
    {
        return {QDate(2024, 2, 1), QStringLiteral("Yes"), QStringLiteral("Pass"), QStringLiteral("12.5"),
                QStringLiteral("Done"), QStringLiteral("Internal"), QStringLiteral("days")};
    }

    // Members are destroyed in reverse order of declaration, so this order matches the one
    // TearDown uses.
    std::unique_ptr<TdmGlobal> global;
    std::unique_ptr<TdmEmpCom> common;
    std::unique_ptr<TdmEmpHst> module;
};

// Follows one plan row with most of its columns filled and checks where each value ends up in the
// history.
TEST_P(TrainingDb, CompletionMovesThePlanRowIntoTheHistoryInOneLoggedSave)
{
    addEmployee(QStringLiteral("E1"), QStringLiteral("Ann"), QStringLiteral("Adams"));
    addPlan(QStringLiteral("E1"), 5, QStringLiteral("Safety"), QStringLiteral("Ladders"),
            {{QStringLiteral("BCost"), 150.75}, {QStringLiteral("BEmpContrib"), 10.25}, {QStringLiteral("IExpiryPeriod"), 365},
             {QStringLiteral("NDuration"), 2}, {QStringLiteral("ACurrency"), QStringLiteral("EUR")},
             {QStringLiteral("LGrantAided"), QStringLiteral("True")}, {QStringLiteral("AProvider"), QStringLiteral("Acme")}});
    Query &plan = openPlan(QStringLiteral("E1"));
    int costCalls = 0;
    // Stands in for the payroll calculation and counts its calls; completion without a payroll
    // cost must not call it.
    const auto cost = [&](const QString &, const QDate &, const QString &, const QString &) {
        ++costCalls;
        return 0.0;
    };
    ASSERT_TRUE(CompletePlannedCourse(plan, module->qryEmpTrn, values(), log(), employee(), false, cost));
    EXPECT_EQ(costCalls, 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TEmpTpl")), 0);
    const ResultSet h = employee().select(QStringLiteral("select * from Training"));
    // Stops here if the history has no row or more than one, since the checks below read row 0.
    ASSERT_EQ(h.rows.size(), 1);
    EXPECT_EQ(h.value(0, QStringLiteral("StaffNo")).toString(), QStringLiteral("E1"));
    // Completion copies amounts as they are: 150.75 stays 150.75 and is not made whole, unlike
    // amounts picked from a subject.
    EXPECT_DOUBLE_EQ(h.value(0, QStringLiteral("NCost")).toDouble(), 150.75);
    EXPECT_DOUBLE_EQ(h.value(0, QStringLiteral("NEmpContrib")).toDouble(), 10.25);
    EXPECT_DOUBLE_EQ(h.value(0, QStringLiteral("NAddCost")).toDouble(), 12.5);
    // The expiry is counted from the completion date: 1 February 2024 plus the plan's 365 days.
    EXPECT_EQ(h.value(0, QStringLiteral("ExpiryDate")).toDate(), QDate(2025, 1, 31));
    EXPECT_EQ(h.value(0, QStringLiteral("Provider")).toString(), QStringLiteral("Acme"));
    // The plan row has no course type, so the one from the completion values is used.
    EXPECT_EQ(h.value(0, QStringLiteral("ACourseType")).toString(), QStringLiteral("Internal"));
    EXPECT_EQ(h.value(0, QStringLiteral("LGrantAided")).toString(), QStringLiteral("True"));
    // The month is derived from the completion date, 1 February.
    EXPECT_EQ(h.value(0, QStringLiteral("SMonth")).toInt(), 2);
    // Without a requested payroll cost the column stays null, which keeps "not calculated" apart
    // from a cost of zero.
    EXPECT_TRUE(h.value(0, QStringLiteral("NCalcCost")).isNull());
    const QStringList lines = audit();
    ASSERT_EQ(lines.size(), 2);
    // The history row is logged before the removal of the plan row, whose line starts with RD.
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("RI")));
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("RD")));
}

TEST_P(TrainingDb, ThePayrollCostIsThePlanRowsEmployeesAtTheCompletionDate)
{
    addEmployee(QStringLiteral("E2"), QStringLiteral("Bob"), QStringLiteral("Brown"));
    addPlan(QStringLiteral("E2"), 6, QStringLiteral("Safety"), QStringLiteral("Ladders"), {{QStringLiteral("NDuration"), 2}});
    Query &plan = openPlan(QStringLiteral("E2"));
    QStringList calls;
    // Records the arguments as one string, so a single comparison checks their values, their order
    // and the number of calls.
    const auto cost = [&](const QString &staff, const QDate &date, const QString &duration, const QString &unit) {
        calls << staff + QLatin1Char('|') + date.toString(Qt::ISODate) + QLatin1Char('|') + duration + QLatin1Char('|') + unit;
        return 1234.5678;
    };
    ASSERT_TRUE(CompletePlannedCourse(plan, module->qryEmpTrn, values(), log(), employee(), true, cost));
    EXPECT_EQ(calls, QStringList{QStringLiteral("E2|2024-02-01|2|days")});
    // The result 1234.5678 is rounded to two decimals before it is stored.
    EXPECT_DOUBLE_EQ(employee().scalar(QStringLiteral("select NCalcCost from Training")).toDouble(), 1234.57);
}

// Covers two ways a save can fail, first on the plan row and then on the history row. In both, the
// two tables must end up as if nothing had been tried.
TEST_P(TrainingDb, AFailedApplyKeepsThePlanRowAndWritesNoHistory)
{
    addEmployee(QStringLiteral("E1"), QStringLiteral("Ann"), QStringLiteral("Adams"));
    addPlan(QStringLiteral("E1"), 5, QStringLiteral("Safety"), QStringLiteral("Ladders"));
    // The dataset is opened before the row is deleted behind its back, so it still holds a row
    // that the database no longer has.
    Query &plan = openPlan(QStringLiteral("E1"));
    // Another user completed the row meanwhile: the second completion stores nothing.
    employee().execute(QStringLiteral("delete from TEmpTpl"));
    const auto noCost = [](const QString &, const QDate &, const QString &, const QString &) { return 0.0; };
    EXPECT_FALSE(CompletePlannedCourse(plan, module->qryEmpTrn, values(), log(), employee(), false, noCost));
    // The user is told with message 814; the last box is read because others may come before it.
    EXPECT_EQ(dialogs->boxes().last().text, MessageText(814));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Training")), 0);
    // The dataset keeps its copy of the row after the failure, although the table is empty by now.
    EXPECT_EQ(plan.recordCount(), 1);
    // The history row prepared for this attempt must be dropped, or the next save on the same
    // dataset would write it.
    EXPECT_FALSE(module->qryEmpTrn.updatesPending());

    // A history row that cannot be written (its key is taken) keeps the plan row.
    addPlan(QStringLiteral("E1"), 7, QStringLiteral("Safety"), QStringLiteral("Ropes"));
    openPlan(QStringLiteral("E1"));
    // Works out the key the next history row will get, one above the counter, and the insert below
    // occupies it so that the save runs into a duplicate.
    const int next = hr().scalar(QStringLiteral("select iUnique from SYSNO")).toInt() + 1;
    testsupport::TestSite::insertRow(employee(), QStringLiteral("Training"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), next}});
    // The box of the first failure would otherwise be counted with the second.
    dialogs->clear();
    EXPECT_FALSE(CompletePlannedCourse(plan, module->qryEmpTrn, values(), log(), employee(), false, noCost));
    EXPECT_EQ(dialogs->boxes().size(), 1);
    // This is the row with key 7; the first one was deleted by the test itself.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TEmpTpl")), 1);
    // The single history row is the one inserted to block the key.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Training")), 1);
    // Neither failed attempt may leave an audit line, so logging must follow the fate of the save.
    EXPECT_TRUE(audit().isEmpty());
}

TEST_P(TrainingDb, AHistoryWithoutThePayrollCostColumnCompletesAfterSayingSo)
{
    addEmployee(QStringLiteral("E1"), QStringLiteral("Ann"), QStringLiteral("Adams"));
    addPlan(QStringLiteral("E1"), 5, QStringLiteral("Safety"), QStringLiteral("Ladders"), {{QStringLiteral("BCost"), 7}});
    Query &plan = openPlan(QStringLiteral("E1"));
    // An older history table: no payroll cost and no optional columns.
    Query history(&employee());
    // Six columns are named and the table has more. Completion has to look at what the dataset
    // offers and not at what the table could hold.
    history.setSql(QStringLiteral("select StaffNo, IKey, DDate, ACourse, ACurrency, ACourseType from Training"));
    // Changes are held in the dataset until they are applied, which lets the history row and the
    // plan row be saved together.
    history.setCachedUpdates(true);
    // The two columns identify a row when the held changes are written to Training.
    history.setUpdateTable(QStringLiteral("Training"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
    AttachChangeLog(history, log());
    // Gives the new row a fixed key, which the queries below use to find it.
    history.onNewRecord = [](Query &q) { q.fieldByName(QStringLiteral("IKey")).setAsInteger(77); };
    history.open();
    int costCalls = 0;
    const auto cost = [&](const QString &, const QDate &, const QString &, const QString &) { return double(++costCalls); };
    ASSERT_TRUE(CompletePlannedCourse(plan, history, values(), log(), employee(), true, cost));
    // A payroll cost was asked for, but there is no column to store it in, so it is not
    // calculated.
    EXPECT_EQ(costCalls, 0);
    // The missing column costs the user one message and does not stop the completion.
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("The Calculated Cost Field is not available. Contact Pelmora Support"));
    EXPECT_EQ(employee().scalar(QStringLiteral("select ACourse from Training where IKey = 77")).toString(), QStringLiteral("Safety"));
    // The plan's cost of 7 has no NCost column in this dataset to go to, so it is left out and the
    // rest is still saved.
    EXPECT_TRUE(employee().scalar(QStringLiteral("select NCost from Training where IKey = 77")).isNull());
    EXPECT_EQ(count(QStringLiteral("select count(*) from TEmpTpl")), 0);
}

TEST_P(TrainingDb, ARowCompletedByKeyJoinsTheNotesAndLogsThePlanDeletion)
{
    addEmployee(QStringLiteral("E1"), QStringLiteral("Ann"), QStringLiteral("Adams"));
    addPlan(QStringLiteral("E1"), 5, QStringLiteral("Safety"), QStringLiteral("Ladders"),
            {{QStringLiteral("MNotes"), QStringLiteral("Bring boots")}, {QStringLiteral("ACourseType"), QStringLiteral("Site")}});
    // Puts the plan and history datasets on an employee without rows. Key 5 belongs to E1, so the
    // row has to be found in the database by its key and not in the open plan.
    openPlan(QStringLiteral("E9"));
    // No cost function is passed; that works here because the payroll cost is switched off.
    ASSERT_TRUE(CompletePlanRowByKey(5, module->qryEmpTrn, values(), log(), employee(), false, {}, QStringLiteral("frmEmpTrnMulti")));
    // The plan's notes come first and the completion notes follow directly, with no separator
    // between them.
    EXPECT_EQ(employee().scalar(QStringLiteral("select MNotes from Training")).toString(), QStringLiteral("Bring bootsDone"));
    // A course type on the plan row wins over "Internal" from the completion values.
    EXPECT_EQ(employee().scalar(QStringLiteral("select ACourseType from Training")).toString(), QStringLiteral("Site"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TEmpTpl")), 0);
    const QStringList lines = audit();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("RD")));
    // The deletion names the screen that completed the row and the plan's dataset.
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral(",frmEmpTrnMulti,qryEmpTpl,"))) << lines.at(1).toStdString();
    // Gone already: nothing more is written.
    EXPECT_FALSE(CompletePlanRowByKey(5, module->qryEmpTrn, values(), log(), employee(), false, {}, QStringLiteral("frmEmpTrnMulti")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Training")), 1);
}

// The same subject is applied to a plan row and to a history row, because the two kinds of row use
// different column names and treat the expiry differently.
TEST_P(TrainingDb, SubjectDefaultsAreWholeWhenPickedAndTheExpiryOnlyFillsAnEmptyDate)
{
    addEmployee(QStringLiteral("E1"), QStringLiteral("Ann"), QStringLiteral("Adams"));
    Query subject(&hr());
    subject.setSql(QStringLiteral("select * from tCmpTSub"));
    testsupport::TestSite::insertRow(hr(), QStringLiteral("tCmpTSub"),
                                     {{QStringLiteral("ICourseID"), 1}, {QStringLiteral("ASubject"), QStringLiteral("Ladders")},
                                      {QStringLiteral("BCost"), 99.5}, {QStringLiteral("BEmpContrib"), 98.5},
                                      {QStringLiteral("IExpiryPeriod"), 365}, {QStringLiteral("NDuration"), 2},
                                      {QStringLiteral("AProvider"), QStringLiteral("Acme")}, {QStringLiteral("ACurrency"), QStringLiteral("GBP")}});
    // Opened after the insert, so that the dataset contains the subject.
    subject.open();
    Query &plan = openPlan(QStringLiteral("E1"));
    plan.append();
    ApplySubjectDefaults(plan, TrainingRowKind::Plan, subject, AmountCopy::Whole);
    // With AmountCopy::Whole the amounts are rounded half to even: 99.5 becomes 100 and 98.5
    // becomes 98.
    EXPECT_DOUBLE_EQ(plan.fieldByName(QStringLiteral("BCost")).asFloat(), 100);
    EXPECT_DOUBLE_EQ(plan.fieldByName(QStringLiteral("BEmpContrib")).asFloat(), 98);
    // A plan row keeps the period itself, since its completion date is not known yet.
    EXPECT_EQ(plan.fieldByName(QStringLiteral("IExpiryPeriod")).asInteger(), 365);
    EXPECT_EQ(plan.fieldByName(QStringLiteral("AProvider")).asString(), QStringLiteral("Acme"));
    // The row was used only to receive the defaults and is thrown away, so nothing reaches the
    // table.
    plan.cancel();

    Query &history = module->qryEmpTrn;
    history.append();
    // The expiry is counted from this date, so it must be set before the defaults are applied.
    history.fieldByName(QStringLiteral("DDate")).setAsDate(QDate(2023, 3, 1));
    ApplySubjectDefaults(history, TrainingRowKind::History, subject, AmountCopy::Whole);
    // 1 March 2023 plus 365 days is 29 February 2024, the same result as in the plain rule.
    EXPECT_EQ(history.fieldByName(QStringLiteral("ExpiryDate")).asDate(), QDate(2024, 2, 29));
    EXPECT_EQ(history.fieldByName(QStringLiteral("Provider")).asString(), QStringLiteral("Acme"));
    history.fieldByName(QStringLiteral("ExpiryDate")).setAsDate(QDate(2030, 1, 1));
    ApplySubjectDefaults(history, TrainingRowKind::History, subject, AmountCopy::Whole);
    // A date already entered is kept when the subject is applied again, where an empty one would
    // be filled.
    EXPECT_EQ(history.fieldByName(QStringLiteral("ExpiryDate")).asDate(), QDate(2030, 1, 1));
    history.cancel();
}

// Three subjects for 25 employees give 75 plan rows, enough to pass the batch limit within each
// subject.
TEST_P(TrainingDb, PlanningACourseForAGroupMakesARowPerSubjectAndEmployeeInBatches)
{
    for (int course = 1; course <= 1; ++course) {
        testsupport::TestSite::insertRow(hr(), QStringLiteral("tCmpTCrs"),
                                         {{QStringLiteral("ICourseID"), 1}, {QStringLiteral("ACourse"), QStringLiteral("Safety")}});
        const struct { const char *name; int period; double cost; } subjects[] = {{"Ladders", 10, 150.75}, {"Ropes", 20, 5}, {"Boots", 0, 1}};
        for (const auto &s : subjects)
            testsupport::TestSite::insertRow(hr(), QStringLiteral("tCmpTSub"),
                                             {{QStringLiteral("ICourseID"), 1}, {QStringLiteral("ASubject"), QString::fromLatin1(s.name)},
                                              {QStringLiteral("ICompletionPeriod"), s.period}, {QStringLiteral("BCost"), s.cost}});
    }
    CoursePlan request;
    request.course = QStringLiteral("Safety");
    // The first subject is typed in lower case and must still find "Ladders".
    request.subjects = {QStringLiteral("ladders"), QStringLiteral("Ropes"), QStringLiteral("Boots")};
    // Builds G01 to G25; the number is padded with a zero to two digits.
    for (int i = 1; i <= 25; ++i)
        request.staffNos << QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0'));
    request.completeBy = QDate(2024, 5, 1);
    Query &plan = openPlan(QStringLiteral("G01"));
    Query &subjects = global->qryCmpTSub;
    // Limits the subjects to course 1, where the requested names are looked up.
    subjects.paramByName(QStringLiteral("tiCourse")).setAsInteger(1);
    subjects.open();
    int steps = 0;
    int batches = 0;
    // The first callback runs once per planned row and the second after each full batch, so a
    // caller can show progress.
    const PlanRunResult result = PlanCourse(plan, subjects, request, log(), employee(), [&](const QString &) { ++steps; },
                                            [&] { ++batches; });
    EXPECT_EQ(result.rows, 75);
    EXPECT_FALSE(result.lastApplyFailed);
    EXPECT_EQ(steps, 75);
    EXPECT_EQ(batches, 6); // after the 2nd and 22nd employee of each subject
    // The last three employees of each subject come after its second batch, and their rows must be
    // saved as well.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TEmpTpl")), 75);
    // The request sets no scheduled date, so none may be made up.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TEmpTpl where DScheduled is not null")), 0);
    // The due date is the requested 1 May plus the subject's completion period: 10 days give 11
    // May, 20 give 21 May, and 0 leaves 1 May.
    const struct { const char *subject; QDate due; } dues[] = {
        {"Ladders", QDate(2024, 5, 11)}, {"Ropes", QDate(2024, 5, 21)}, {"Boots", QDate(2024, 5, 1)}};
    // The date is bound as midnight of that day, so it equals a stored value that carries a time
    // part.
    for (const auto &d : dues)
        EXPECT_EQ(count(QStringLiteral("select count(*) from TEmpTpl where ASubject = :s and DCompleteBy = :d"),
                        {{QStringLiteral("s"), QString::fromLatin1(d.subject)}, {QStringLiteral("d"), QDateTime(d.due, QTime(0, 0))}}),
                  25)
            << d.subject;
    // Planning copies the cost exactly, 150.75, and does not make it whole.
    EXPECT_DOUBLE_EQ(employee().scalar(QStringLiteral("select max(BCost) from TEmpTpl")).toDouble(), 150.75);
    // One audit line per row, even though rows are saved in batches.
    EXPECT_EQ(audit().size(), 75);
}

// The grid has a row per employee of the list and a column per subject of the course. A cell
// either holds the key of a plan row or does not exist.
TEST_P(TrainingDb, TheCompletionGridListsTheFilteredEmployeesWithATickPerPlannedSubject)
{
    for (const char *staff : {"E1", "E2", "E3", "E4"})
        addEmployee(QString::fromLatin1(staff), QStringLiteral("F") + QLatin1String(staff), QStringLiteral("S") + QLatin1String(staff));
    // Keys run from 11 in order of insertion: E1 has 11 and 12, E2 only 13, E3 14 and 15, E4 16
    // and 17.
    int key = 10;
    for (const char *staff : {"E1", "E2", "E3", "E4"}) {
        addPlan(QString::fromLatin1(staff), ++key, QStringLiteral("Safety"), QStringLiteral("Ladders"));
        if (qstrcmp(staff, "E2") != 0)
            addPlan(QString::fromLatin1(staff), ++key, QStringLiteral("SAFETY"), QStringLiteral("Ropes"));
    }
    // The same subject under another course; key 99 must not show up in the grid.
    addPlan(QStringLiteral("E1"), 99, QStringLiteral("Other"), QStringLiteral("Ladders"));
    Query list(&employee());
    list.setSql(QStringLiteral("select * from Master where StaffNo <> 'E4' order by StaffNo"));
    list.open();

    TrainingCompletionGrid grid;
    // The course is asked for in lower case and stored as "Safety" and "SAFETY"; both spellings
    // belong to it.
    grid.build(employee(), QStringLiteral("safety"), list);
    EXPECT_EQ(grid.subjects(), (QStringList{QStringLiteral("Ladders"), QStringLiteral("Ropes")}));
    ASSERT_EQ(grid.rows().size(), 3); // E4 is not in the list
    EXPECT_EQ(grid.rows().at(1).forenames, QStringLiteral("FE2"));
    // E2 has no plan row for Ropes, so the cell in row 1, column 1 is a gap.
    EXPECT_FALSE(grid.rows().at(1).cells.at(1).exists());
    EXPECT_EQ(TrainingCompletionGrid::missingComment(QStringLiteral("Ropes")),
              QStringLiteral("Subject Ropes does not exist the for this Employee"));
    // After build each existing cell is ticked, and the keys come row by row.
    EXPECT_EQ(grid.tickedKeys(), (QList<int>{11, 12, 13, 14, 15}));
    // A gap cannot be ticked, and the return value says so.
    EXPECT_FALSE(grid.setTicked(1, 1, true));

    grid.deselectAll(QStringLiteral("ROPES"));
    // Clearing Ropes takes out 12 and 15 and leaves the Ladders column alone.
    EXPECT_EQ(grid.tickedKeys(), (QList<int>{11, 13, 14}));
    grid.selectAll(QStringLiteral("Ropes"));
    EXPECT_EQ(grid.tickedKeys(), (QList<int>{11, 12, 13, 14, 15}));
    // Selecting the whole column skips the gap, which has no plan row to complete.
    EXPECT_FALSE(grid.rows().at(1).cells.at(1).ticked);
}

// ------------------------------------------------------------------------------------------
// The catalogue

class CatalogueDb : public TrainingDb
{
protected:
    // The base set-up has to come first, since hr() reads the database from the global module
    // created there.
    void SetUp() override
    {
        TrainingDb::SetUp();
        testsupport::TestSite::insertRow(hr(), QStringLiteral("tCmpTCrs"),
                                         {{QStringLiteral("ICourseID"), 1}, {QStringLiteral("ACourse"), QStringLiteral("Safety")}});
        testsupport::TestSite::insertRow(hr(), QStringLiteral("tCmpTCrs"),
                                         {{QStringLiteral("ICourseID"), 2}, {QStringLiteral("ACourse"), QStringLiteral("Welding")}});
        // Both courses get subjects of the same names, so a deletion that went by name and not by
        // course would be noticed.
        for (int course : {1, 2}) {
            for (const char *s : {"Ladders", "Ropes"})
                testsupport::TestSite::insertRow(hr(), QStringLiteral("tCmpTSub"),
                                                 {{QStringLiteral("ICourseID"), course}, {QStringLiteral("ASubject"), QString::fromLatin1(s)}});
        }
        testsupport::TestSite::insertRow(hr(), QStringLiteral("tCmpTJob"),
                                         {{QStringLiteral("ICourseID"), 1}, {QStringLiteral("AJobTitle"), QStringLiteral("Rigger")}});
        // Welding is required for <<ALL>>, which the job title test counts for titles that have no
        // row of their own.
        testsupport::TestSite::insertRow(hr(), QStringLiteral("tCmpTJob"),
                                         {{QStringLiteral("ICourseID"), 2}, {QStringLiteral("AJobTitle"), QStringLiteral("<<ALL>>")}});
        // Fills the list that AvailableJobTitles chooses from; the rows of a course hold only the
        // titles already picked.
        for (const char *title : {"Rigger", "Welder", "Clerk"})
            addPickListEntry(*dialogs, QStringLiteral("JobTitle"), QString::fromLatin1(title));
        global->qryCmpTCrs.open(); // on Safety: its subjects and jobs follow
    }
    int hrCount(const QString &sql) { return hr().scalar(sql).toInt(); }
};

TEST_P(CatalogueDb, DeletingACourseRemovesItsSubjectsAndJobsTogether)
{
    DeleteCourse(global->qryCmpTCrs, global->qryCmpTSub, global->qryCmpTJob, log(), hr());
    // Welding is the course that remains.
    EXPECT_EQ(hrCount(QStringLiteral("select count(*) from tCmpTCrs")), 1);
    EXPECT_EQ(hrCount(QStringLiteral("select count(*) from tCmpTSub where ICourseID = 1")), 0);
    EXPECT_EQ(hrCount(QStringLiteral("select count(*) from tCmpTJob where ICourseID = 1")), 0);
    EXPECT_EQ(hrCount(QStringLiteral("select count(*) from tCmpTSub where ICourseID = 2")), 2);
    // The page now shows the next course with its own details.
    EXPECT_EQ(global->qryCmpTSub.recordCount(), 2);
    EXPECT_EQ(global->qryCmpTJob.fieldByName(QStringLiteral("AJobTitle")).asString(), QStringLiteral("<<ALL>>"));
}

TEST_P(CatalogueDb, ASubjectNameIsCheckedAgainstSavedAndUnsavedRowsInAnyCase)
{
    Query &subjects = global->qryCmpTSub;
    // The name check depends on the current row, so the dataset must stand on Ladders and be in
    // edit mode.
    ASSERT_TRUE(subjects.locate(QStringLiteral("ASubject"), QStringLiteral("Ladders")));
    subjects.edit();
    EXPECT_FALSE(SubjectNameTaken(subjects, QStringLiteral("LADDERS"))); // its own name
    EXPECT_TRUE(SubjectNameTaken(subjects, QStringLiteral("ropes")));
    subjects.cancel();
    // Knots is posted to the dataset but not saved to the database, so only a check that looks at
    // held rows can find it.
    subjects.append();
    subjects.fieldByName(QStringLiteral("ASubject")).setAsString(QStringLiteral("Knots"));
    subjects.post();
    // A new row is begun so that Knots is no longer the current row, whose own name would be
    // skipped.
    subjects.append();
    EXPECT_TRUE(SubjectNameTaken(subjects, QStringLiteral("KNOTS")));
    EXPECT_FALSE(SubjectNameTaken(subjects, QStringLiteral("Harness")));
    subjects.cancel();
}

TEST_P(CatalogueDb, JobRowsKeepOneRowPerTitleAndAllStandsAlone)
{
    Query &jobs = global->qryCmpTJob;
    // Rigger is already on the course and is left out; the other titles come in alphabetical
    // order.
    EXPECT_EQ(AvailableJobTitles(hr(), jobs), (QStringList{QStringLiteral("Clerk"), QStringLiteral("Welder")}));
    // Editing Rigger into an existing title leaves one row.
    AddJobTitle(jobs, QStringLiteral("Welder"));
    ASSERT_TRUE(jobs.locate(QStringLiteral("AJobTitle"), QStringLiteral("Rigger")));
    jobs.deleteRecord();
    // The title exists as "Welder", so adding it in capitals must not make a second row.
    AddJobTitle(jobs, QStringLiteral("WELDER"));
    EXPECT_EQ(jobs.recordCount(), 1);
    JobButtonStates states = JobButtonsFor(jobs);
    // With an ordinary title present the four actions are available.
    EXPECT_TRUE(states.edit && states.add && states.all && states.remove);

    SetAllJobs(jobs);
    // SetAllJobs takes Welder away, so <<ALL>> never shares the course with single titles.
    ASSERT_EQ(jobs.recordCount(), 1);
    EXPECT_EQ(jobs.fieldByName(QStringLiteral("AJobTitle")).asString(), AllJobsTitle());
    states = JobButtonsFor(jobs);
    // While <<ALL>> stands there is nothing to edit or add, and it can only be removed.
    EXPECT_FALSE(states.edit || states.add || states.all);
    EXPECT_TRUE(states.remove);
    log().ApplyAndLog(hr(), {&jobs});
    // After saving, the stored Rigger row is gone and <<ALL>> has taken its place. Welder was
    // never saved, so it leaves no trace.
    EXPECT_EQ(hrCount(QStringLiteral("select count(*) from tCmpTJob where ICourseID = 1")), 1);
    jobs.deleteRecord();
    states = JobButtonsFor(jobs);
    // Without rows there is nothing to edit or remove, while adding a title or choosing all is
    // possible again.
    EXPECT_TRUE(states.add && states.all && !states.edit && !states.remove);
}

TEST_P(CatalogueDb, TheRequiredSubjectsOfAJobTitleMatchInAnyCaseOrAll)
{
    Query &req = global->qryCmpTReq;
    // Rigger gets the two subjects of Safety by title and the two of Welding through <<ALL>>, four
    // in total. Clerk has no row of its own and gets only the two from <<ALL>>.
    const struct { const char *title; int subjects; } cases[] = {{"RIGGER", 4}, {"rigger", 4}, {"Clerk", 2}};
    for (const auto &c : cases) {
        // The query is closed before the title changes, so that opening it runs it again with the
        // new value.
        req.close();
        req.paramByName(QStringLiteral("tsJobTitle")).setAsString(QString::fromLatin1(c.title));
        req.open();
        EXPECT_EQ(req.recordCount(), c.subjects) << c.title;
        // The course name has to be among the columns, since both courses have subjects called
        // Ladders and Ropes.
        EXPECT_NE(req.findField(QStringLiteral("ACourse")), nullptr);
    }
}

// A derived fixture does not run the tests of its base, so TrainingDb and CatalogueDb are each
// instantiated for the drivers.
INSTANTIATE_TEST_SUITE_P(Drivers, TrainingDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
INSTANTIATE_TEST_SUITE_P(Drivers, CatalogueDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
