/*
 * Checks the holiday set-up: leave year, holiday schemes, recalculation of a scheme's members,
 * rolling of exceptions at year end and booking of public holidays. The first tests call date and
 * text rules directly. The others run on the HolidaySetup fixture once for each database kind:
 * they add schemes and employees, call the function under test, and read the tables back with SQL,
 * so that what was stored is judged as well as what was returned. Schemes, rules, exceptions and
 * the leave year are in the database behind hr(), while staff and absences are in the one behind
 * employee().
 */
#include "AbsenceTestSite.h"
#include "UnityId.h"
#include "uHolAll.h"
#include "uHolSch.h"
#include "uHolSettings.h"
#include "uMessages.h"
#include "uYearEndHol.h"

#include <QDir>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using absencetest::at;

// --- Leave year and absence defaults ---------------------------------------------------------

TEST(LeaveYear, TheBeginProposesTheDayBeforeItsAnniversary)
{
    // For 29 February the anniversary in a common year counts as 1 March, so the year ends on 28
    // February 2025. Taking a day off QDate::addYears(1) would give the 27th, because addYears
    // already clamps to the 28th. The last case ends on a leap day.
    const struct
    {
        QDate begin;
        QDate end;
    } cases[] = {{QDate(2025, 4, 1), QDate(2026, 3, 31)},
                 {QDate(2026, 1, 1), QDate(2026, 12, 31)},
                 {QDate(2024, 2, 29), QDate(2025, 2, 28)},
                 {QDate(2023, 3, 1), QDate(2024, 2, 29)}};
    for (const auto &c : cases)
        EXPECT_EQ(ProposedLeaveYearEnd(c.begin), c.end) << c.begin.toString(Qt::ISODate).toStdString();
    // Begin and end may be the same day; only an end before the begin is invalid.
    EXPECT_TRUE(LeaveYearRangeValid(QDate(2026, 1, 1), QDate(2026, 1, 1)));
    EXPECT_FALSE(LeaveYearRangeValid(QDate(2026, 1, 2), QDate(2026, 1, 1)));
}

TEST(AbsenceDefaults, OnlyANewOrChangedCategoryIsLookedFor)
{
    // A new record is checked whatever its old value. For an existing one the comparison minds
    // case, so Sick changed to SICK is looked for again, although the lookup itself ignores case.
    EXPECT_TRUE(AbsenceCategoryNeedsCheck(true, QString(), QStringLiteral("Sick")));
    EXPECT_FALSE(AbsenceCategoryNeedsCheck(false, QStringLiteral("Sick"), QStringLiteral("Sick")));
    EXPECT_TRUE(AbsenceCategoryNeedsCheck(false, QStringLiteral("Sick"), QStringLiteral("SICK")));
}

TEST(ManualAllowances, TheListSortsAsText)
{
    // As text, 100 comes before 25 because 1 sorts before 2. The last argument is the sort
    // direction and turns the sign round; equal texts give 0 and so have no order of their own.
    EXPECT_EQ(CompareAllowanceTexts(QStringLiteral("100"), QStringLiteral("25"), 1), -1);
    EXPECT_EQ(CompareAllowanceTexts(QStringLiteral("100"), QStringLiteral("25"), -1), 1);
    EXPECT_EQ(CompareAllowanceTexts(QStringLiteral("b"), QStringLiteral("B"), 1), 1);
    EXPECT_EQ(CompareAllowanceTexts(QStringLiteral("7"), QStringLiteral("7"), 1), 0);
}

TEST(YearEndDates, ExceptionsRollOneYearAndTheDialogChecksTheRange)
{
    // 29 February has no counterpart in the next year, so the roll leaves it where it is.
    // ExceptionDateInYear, given a year, clamps it to 28 February instead.
    EXPECT_EQ(RolledExceptionDate(QDate(2025, 12, 25)), QDate(2026, 12, 25));
    EXPECT_EQ(RolledExceptionDate(QDate(2024, 2, 29)), QDate(2024, 2, 29));
    EXPECT_EQ(ExceptionDateInYear(QDate(2024, 2, 29), 2027), QDate(2027, 2, 28));
    // The range wraps over the new year, and its year is the one it starts in. The first two cases
    // lie one day outside either end.
    const ExceptionDateRange range{QDate(2026, 4, 1), QDate(2027, 3, 31), 2026};
    const struct
    {
        QDate day;
        ExceptionDateCheck check;
        QDate monday;
    } cases[] = {{QDate(2026, 3, 31), ExceptionDateCheck::OutsideRange, QDate(2026, 3, 31)},
                 {QDate(2027, 4, 1), ExceptionDateCheck::OutsideRange, QDate(2027, 4, 1)},
                 {QDate(2026, 12, 26), ExceptionDateCheck::Saturday, QDate(2026, 12, 28)},
                 {QDate(2026, 12, 27), ExceptionDateCheck::Sunday, QDate(2026, 12, 28)},
                 {QDate(2026, 12, 25), ExceptionDateCheck::Accept, QDate(2026, 12, 25)}};
    for (const auto &c : cases) {
        EXPECT_EQ(CheckExceptionDate(c.day, range), c.check) << c.day.toString(Qt::ISODate).toStdString();
        // Only a weekend day moves: Saturday 26 and Sunday 27 December 2026 both lead to Monday
        // the 28th. The other cases fall on weekdays and come back unchanged.
        EXPECT_EQ(FollowingMonday(c.day), c.monday);
    }
    // A scheme in days loses one day whatever the hours figure says, and one in hours loses the
    // hours of the day. The unit is matched without regard to case.
    EXPECT_EQ(PublicHolidayDaysLost(QStringLiteral("Days"), 8), 1);
    EXPECT_EQ(PublicHolidayDaysLost(QStringLiteral("DAYS"), 8), 1);
    EXPECT_EQ(PublicHolidayDaysLost(QStringLiteral("Hours"), 7.5), 7.5);
}

// Adds nothing to its base. It gives the suite a name of its own, which the TEST_P cases and the
// INSTANTIATE_TEST_SUITE_P at the end must share.
class HolidaySetup : public absencetest::AbsenceSite
{
};

TEST_P(HolidaySetup, TheLeaveYearIsStoredInItsSixColumns)
{
    // The begin is kept only as year, month and day numbers, while the end also has a full date
    // column. Reading back must put the begin together again from its three parts, so a change to
    // one side needs the same change on the other.
    StoreLeaveYear(dm->qryParams, QDate(2026, 1, 1), QDate(2026, 12, 31));
    const ResultSet rows = hr().select(QStringLiteral("SELECT * FROM Params"));
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("CurrentLeaveYear")).toInt(), 2026);
    EXPECT_EQ(rows.value(0, QStringLiteral("LeaveYearStartMonth")).toInt(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("LeaveYearStartDay")).toInt(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("LeaveYearEndDate")).toDateTime().date(), QDate(2026, 12, 31));
    EXPECT_EQ(rows.value(0, QStringLiteral("LeaveYearEndMonth")).toInt(), 12);
    EXPECT_EQ(rows.value(0, QStringLiteral("LeaveYearEndDay")).toInt(), 31);
    const StoredLeaveYear read = ReadStoredLeaveYear(dm->qryParams);
    EXPECT_EQ(read.begin, QDate(2026, 1, 1));
    EXPECT_EQ(read.end, QDate(2026, 12, 31));
}

TEST_P(HolidaySetup, TheLeaveYearIsNotSavedOverAnotherUsersChange)
{
    // The read comes first so that the query holds the row as it was before the direct UPDATE,
    // which stands in for the other user.
    ReadStoredLeaveYear(dm->qryParams);
    hr().execute(QStringLiteral("UPDATE Params SET CurrentLeaveYear = 2030"));
    EXPECT_THROW(StoreLeaveYear(dm->qryParams, QDate(2026, 1, 1), QDate(2026, 12, 31)), DbError);
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT CurrentLeaveYear FROM Params")).toInt(), 2030);
    // The refused change must not stay cached in the query, where a later save could pick it up.
    EXPECT_FALSE(dm->qryParams.updatesPending());
}

TEST_P(HolidaySetup, NamesAreComparedWithoutCaseAndValuesAreBound)
{
    testsupport::AddAbsenceCategory(*dm, QStringLiteral("Sick"));
    EXPECT_TRUE(AbsenceCategoryExists(hr(), QStringLiteral("sick")));
    EXPECT_FALSE(AbsenceCategoryExists(hr(), QStringLiteral("O'Brien leave")));
    // The apostrophe would end a quoted SQL literal early, so these names work only when passed as
    // parameters. Both schemes start out as the default, which lets the later checks show that
    // scheme 1 lost the flag and scheme 2 kept it.
    addScheme(1, QStringLiteral("O'Brien Scheme"), QStringLiteral("Days"), false, true);
    addScheme(2, QStringLiteral("Standard"), QStringLiteral("Days"), false, true);
    EXPECT_TRUE(HolidaySchemeNameTaken(hr(), QStringLiteral("o'brien scheme")));
    EXPECT_FALSE(HolidaySchemeNameTaken(hr(), QStringLiteral("Other")));
    ClearOtherDefaultSchemes(hr(), 2);
    // The flag is stored as text, so upper() makes the comparison independent of how it was
    // written.
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT upper(LDefaultScheme) FROM tCmpHSch WHERE ISchemeId = 1")).toString(),
              QStringLiteral("FALSE"));
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT upper(LDefaultScheme) FROM tCmpHSch WHERE ISchemeId = 2")).toString(),
              QStringLiteral("TRUE"));
}

TEST_P(HolidaySetup, TheAllowanceColumnChangesOncePerGlobalDatabase)
{
    // The marker in the ini file is keyed by the database name followed by "update". The second
    // call for global.fdb finds it and does nothing. The call for other.fdb finds none and changes
    // the same table again, so the change has to bear being repeated.
    IniFile global(GlobalIniFileName());
    EXPECT_TRUE(ChangeAllowanceColumnOnce(hr(), global, QStringLiteral("global.fdb")));
    EXPECT_TRUE(global.readBool(QStringLiteral("cmphsch"), QStringLiteral("global.fdbupdate"), false));
    EXPECT_FALSE(ChangeAllowanceColumnOnce(hr(), global, QStringLiteral("global.fdb")));
    EXPECT_TRUE(ChangeAllowanceColumnOnce(hr(), global, QStringLiteral("other.fdb")));
    // The column still takes two decimals.
    testsupport::AddHolidayScheme(*dm, QStringLiteral("Standard"), {}, {{20.5, 0, 5}});
    EXPECT_DOUBLE_EQ(hr().scalar(QStringLiteral("SELECT IAllowance FROM tCmpHall")).toDouble(), 20.5);
}

TEST_P(HolidaySetup, OrphanRulesAndBandsGo)
{
    addScheme(1, QStringLiteral("Kept"));
    addScheme(2, QStringLiteral("Gone"));
    // A band hangs on its rule through IRulId and a rule on its scheme. Once scheme 2 is gone, the
    // clean-up has to take its rule and also the band below that rule.
    const int kept = testsupport::AddPaidLeaveRule(*dm, 1, QStringLiteral("Sick"));
    const int gone = testsupport::AddPaidLeaveRule(*dm, 2, QStringLiteral("Sick"));
    testsupport::AddPaidLeaveBand(*dm, kept, {{QStringLiteral("ITimeExceed"), 5}});
    testsupport::AddPaidLeaveBand(*dm, gone, {{QStringLiteral("ITimeExceed"), 5}});
    testsupport::DeleteHolidayScheme(*dm, 2);
    RemoveOrphanRules(hr());
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT COUNT(*) FROM TCmpHRu")).toInt(), 1);
    // This reads a single value, so it depends on one band being left; the count after it confirms
    // that.
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT IRulId FROM tCmpHRes")).toInt(), kept);
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT COUNT(*) FROM tCmpHRes")).toInt(), 1);
}

TEST_P(HolidaySetup, ASchemeInUseOrInAnUnreadableDatabaseIsNamed)
{
    // The only member of scheme 7 is in the second database, so the search has to go on past the
    // first entry to find it.
    Database &second = newEmployeeDatabase(QStringLiteral("Branch"));
    addEmployee(second, QStringLiteral("S1"), 7);
    const QString location = testsupport::TestSite::location(testsupport::TestSite::target(second));
    const QList<DatabaseListEntry> list{{QStringLiteral("Head Office"), QString(), QStringLiteral("head")},
                                        {QStringLiteral("Branch"), QString(), location}};
    // The location "head" leads to the fixture's own employee database. The branch goes through
    // OpenListedEmployeeDatabase, so the real opening by location is tested too.
    const EmployeeDatabaseOpener open = [&](const QString &where) -> std::unique_ptr<Database> {
        if (where == QLatin1String("head"))
            return dbtest::connect(testsupport::TestSite::target(employee()));
        return OpenListedEmployeeDatabase(where);
    };
    EXPECT_EQ(FindSchemeUse(list, 7, open).usedIn, QStringLiteral("Branch"));
    EXPECT_TRUE(FindSchemeUse(list, 8, open).deletable());
    // A database that cannot be opened might hold members of the scheme. Scheme 8 was deletable a
    // moment ago, but with this entry in the list it is not, and the user is told which database
    // is the cause.
    const QList<DatabaseListEntry> broken = list + QList<DatabaseListEntry>{{QStringLiteral("Lost"), QString(), QStringLiteral("/nonexistent/x")}};
    const EmployeeDatabaseOpener failing = [&](const QString &where) -> std::unique_ptr<Database> {
        if (where.startsWith(QLatin1String("/nonexistent")))
            throw DbError(QStringLiteral("cannot open"));
        return open(where);
    };
    const SchemeUse use = FindSchemeUse(broken, 8, failing);
    EXPECT_FALSE(use.deletable());
    EXPECT_EQ(use.unreadable, QStringLiteral("Lost"));
}

TEST_P(HolidaySetup, MembersAreRecalculatedThroughOneLibraryObject)
{
    // The fourth argument makes the scheme variable, which matters for E2: its manual allowance is
    // kept and not replaced by a library figure.
    addScheme(1, QStringLiteral("Variable"), QStringLiteral("Days"), true);
    addEmployee(employee(), QStringLiteral("E1"), 1);
    addEmployee(employee(), QStringLiteral("E2"), 1, {{QStringLiteral("LManHol"), QStringLiteral("TRUE")}, {QStringLiteral("LeaveAllowance"), 30}});
    addEmployee(employee(), QStringLiteral("E3"), 1);
    addEmployee(employee(), QStringLiteral("E4"), 2);
    addEmployee(employee(), QStringLiteral("E5"), 1, {{QStringLiteral("DSchEffDate"), at(2021, 1, 1)}});
    // E3 is not in the user's list.
    Query &q = openEmployeeList(QStringLiteral(" WHERE StaffNo <> 'E3'"));
    int steps = 0;
    int begun = 0;
    // The first callback receives the number of members before the work starts, and the second
    // runs once for each member, including those passed over. The third is left empty.
    const SchemeRecalcSummary summary = RecalculateSchemeMembers(
        employee(), q, log(), 1, QDate(2026, 1, 1), QDate(2026, 12, 31),
        {[&](int members) { begun = members; }, [&] { ++steps; }, {}});
    EXPECT_TRUE(summary.error.isEmpty()) << summary.error.toStdString();
    EXPECT_EQ(begun, 4);
    EXPECT_EQ(steps, 4);
    // E1, E2, E3 and E5 belong to scheme 1, and E4 to another. E3 is a member but not in the
    // user's list, so 4 members give 3 recalculated and 1 reported.
    EXPECT_EQ(summary.members, 4);
    EXPECT_EQ(summary.recalculated, 3);
    EXPECT_EQ(summary.notInList, 1);
    // One library object, opened once, serves the whole run. It is asked about E1 and E5 only, yet
    // E2 still counts as recalculated because its remaining leave is worked out anew.
    EXPECT_EQ(libraryLog.objects, 1);
    EXPECT_EQ(libraryLog.opens, 1);
    EXPECT_EQ(libraryLog.staff, (QStringList{QStringLiteral("E1"), QStringLiteral("E5")}));
    // E1: 21 from the library; remaining = CF 2 + (21 + 1 - 3).
    EXPECT_DOUBLE_EQ(masterValue(QStringLiteral("E1"), QStringLiteral("LeaveAllowance")).toDouble(), 21);
    EXPECT_DOUBLE_EQ(masterValue(QStringLiteral("E1"), QStringLiteral("LeaveRemaining")).toDouble(), 21);
    EXPECT_EQ(masterValue(QStringLiteral("E1"), QStringLiteral("DSchEffDate")).toDateTime().date(), QDate(2020, 3, 1));
    // E5 keeps the effective date it was given.
    EXPECT_EQ(masterValue(QStringLiteral("E5"), QStringLiteral("DSchEffDate")).toDateTime().date(), QDate(2021, 1, 1));
    // E2's manual allowance on the variable scheme stays; its remaining leave follows it.
    EXPECT_DOUBLE_EQ(masterValue(QStringLiteral("E2"), QStringLiteral("LeaveAllowance")).toDouble(), 30);
    // The same sum as for E1, with the manual figure: 2 + (30 + 1 - 3) = 30.
    EXPECT_DOUBLE_EQ(masterValue(QStringLiteral("E2"), QStringLiteral("LeaveRemaining")).toDouble(), 30);
    EXPECT_TRUE(masterValue(QStringLiteral("E3"), QStringLiteral("LeaveRemaining")).isNull());
    // E4 keeps the allowance it had, since the run is limited to scheme 1.
    EXPECT_DOUBLE_EQ(masterValue(QStringLiteral("E4"), QStringLiteral("LeaveAllowance")).toDouble(), 10);
    EXPECT_FALSE(q.updatesPending());
    // The one employee named in the text is E3, who was not in the list. Message 165 opens the
    // summary, and message 166 says that the figures were recalculated.
    EXPECT_TRUE(SchemeSaveSummaryText(summary).contains(QStringLiteral("1 employee(s)")));
    EXPECT_TRUE(SchemeSaveSummaryText(summary).startsWith(MessageText(165)));
    EXPECT_TRUE(SchemeSaveSummaryText(summary).contains(MessageText(166)));
}

// A library that cannot open the site's databases (its log-in refused) stops the recalculation:
// the figures stay, the cause is given, and the save's summary never says they were recalculated.
TEST_P(HolidaySetup, ALibraryThatCannotOpenLeavesTheFiguresAndSaysSo)
{
    // Takes the three settings made before opening and then throws, so the failure comes from
    // OpenDatabase and not from an unknown member. CloseDatabase exists so that a clean-up call
    // after the failure does not raise a second error.
    class RefusedLibrary : public AutomationObject
    {
    public:
        RefusedLibrary()
        {
            for (const char *name : {"IniFile", "Product", "Database"})
                members().setter(QLatin1String(name), [](const QVariant &) {});
            members()
                .method("OpenDatabase", [] { throw std::runtime_error("the server refused the log-in of the database user x"); })
                .method("CloseDatabase", [] {});
        }
    };
    const automation::ScopedFactory refused(QStringLiteral("Vasselin.koAbsence"), [] { return std::make_shared<RefusedLibrary>(); });
    addScheme(1, QStringLiteral("Standard"));
    addEmployee(employee(), QStringLiteral("E1"), 1, {{QStringLiteral("LeaveAllowance"), 17}});
    Query &q = openEmployeeList();
    // The exception from the library must come back as summary.error and not leave the function,
    // because the scheme itself has been saved by then and the user still needs the summary.
    const SchemeRecalcSummary summary = RecalculateSchemeMembers(employee(), q, log(), 1, QDate(2026, 1, 1), QDate(2026, 12, 31));
    EXPECT_TRUE(summary.error.contains(QLatin1String("refused the log-in"))) << summary.error.toStdString();
    EXPECT_EQ(summary.recalculated, 0);
    // 17 is the figure the employee was added with, so nothing was written before the library
    // failed.
    EXPECT_DOUBLE_EQ(masterValue(QStringLiteral("E1"), QStringLiteral("LeaveAllowance")).toDouble(), 17);
    const QString text = SchemeSaveSummaryText(summary);
    EXPECT_TRUE(text.startsWith(MessageText(165))) << text.toStdString();
    EXPECT_FALSE(text.contains(MessageText(166))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("0 of the scheme's 1 employee(s)"))) << text.toStdString();
}

TEST_P(HolidaySetup, LargeSchemesAreAppliedInBatchesAndAllStored)
{
    addScheme(1, QStringLiteral("Standard"));
    {
        // All the inserts share one transaction, and the inner block ends it before the list is
        // opened, so the recalculation starts from committed rows.
        TransactionGuard transaction(employee());
        for (int i = 1; i <= 55; ++i)
            addEmployee(employee(), QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0')), 1);
        transaction.commit();
    }
    Query &q = openEmployeeList();
    int steps = 0;
    const SchemeRecalcSummary summary =
        RecalculateSchemeMembers(employee(), q, log(), 1, QDate(2026, 1, 1), QDate(2026, 12, 31), {{}, [&] { ++steps; }, {}});
    EXPECT_TRUE(summary.error.isEmpty()) << summary.error.toStdString();
    // Progress is reported by member and not by batch, so 55 members give 55 steps.
    EXPECT_EQ(steps, 55);
    EXPECT_EQ(summary.recalculated, 55);
    EXPECT_EQ(libraryLog.objects, 1);
    // The expected figures are 20 plus the employee's number, so 70 for E050 and 75 for E055. A
    // result stored against the wrong employee would show here. Checking the very last one makes
    // sure that a short final batch is written too.
    EXPECT_DOUBLE_EQ(masterValue(QStringLiteral("E050"), QStringLiteral("LeaveAllowance")).toDouble(), 70);
    EXPECT_DOUBLE_EQ(masterValue(QStringLiteral("E055"), QStringLiteral("LeaveAllowance")).toDouble(), 75);
    // Employees start with no remaining leave stored, so this count shows how many were written.
    EXPECT_EQ(employee().scalar(QStringLiteral("SELECT COUNT(*) FROM Master WHERE LeaveRemaining IS NOT NULL")).toInt(), 55);
}

TEST_P(HolidaySetup, ASchemeWithoutMembersOpensNoLibrary)
{
    addScheme(1, QStringLiteral("Empty"));
    Query &q = openEmployeeList();
    // With no members the library object is not even created, so an empty scheme can be saved
    // where the library is absent or cannot log in.
    const SchemeRecalcSummary summary = RecalculateSchemeMembers(employee(), q, log(), 1, QDate(2026, 1, 1), QDate(2026, 12, 31));
    EXPECT_EQ(summary.members, 0);
    EXPECT_EQ(libraryLog.objects, 0);
}

TEST_P(HolidaySetup, AManualAllowanceIsSavedWithItsRemainingLeave)
{
    // The leave year is stored first, and the extra days added below are dated 1 May 2026, inside
    // it.
    StoreLeaveYear(dm->qryParams, QDate(2026, 1, 1), QDate(2026, 12, 31));
    addEmployee(employee(), QStringLiteral("E1"), 1);
    employee().execute(QStringLiteral("INSERT INTO ExtraDays (StaffNo, IKey, DExtra, NExtra) VALUES ('E1', 1, :d, 4)"),
                       {{QStringLiteral("d"), at(2026, 5, 1)}});
    Query &q = openEmployeeList();
    // The query has to stand on the employee's row and be in edit mode before the fields are set.
    // SaveManualAllowance then works on that open edit: it adds the remaining leave and writes
    // everything together.
    ASSERT_TRUE(q.locate(QStringLiteral("StaffNo"), QStringLiteral("E1")));
    q.edit();
    q.fieldByName(QStringLiteral("LeaveAllowance")).setAsFloat(25);
    q.fieldByName(QStringLiteral("LManHol")).setAsString(QStringLiteral("True"));
    SaveManualAllowance(q, employee(), log());
    // 25 + 4 extra - 3 taken + 2 carried.
    EXPECT_DOUBLE_EQ(masterValue(QStringLiteral("E1"), QStringLiteral("LeaveRemaining")).toDouble(), 28);
    // The extra days on the employee's row are brought into line with the ExtraDays table, which
    // holds 4.
    EXPECT_DOUBLE_EQ(masterValue(QStringLiteral("E1"), QStringLiteral("nExtraDays")).toDouble(), 4);
    EXPECT_EQ(masterValue(QStringLiteral("E1"), QStringLiteral("LManHol")).toString(), QStringLiteral("True"));
}

// --- Year end ------------------------------------------------------------------------------------

TEST_P(HolidaySetup, TheYearEndReminderIsKeptForTheUser)
{
    // No user is passed, so the reminder goes to the one who is signed in. The lookups below find
    // it for anne and nothing for BOB.
    AddYearEndReminder(QDate(2027, 12, 31));
    const QList<QVariantMap> kept = JastrellReminders(QStringLiteral("Reraru.Ini"), QStringLiteral("anne"));
    ASSERT_EQ(kept.size(), 1);
    // The date is kept as text, day first, so a reader has to parse it in that order.
    EXPECT_EQ(kept.first().value(QStringLiteral("ReminderDate")).toString(), QStringLiteral("31/12/2027"));
    EXPECT_EQ(kept.first().value(QStringLiteral("Description")).toString(), QStringLiteral("Holiday End of Year"));
    EXPECT_EQ(kept.first().value(QStringLiteral("ReminderType")).toString(), QStringLiteral("3"));
    EXPECT_TRUE(QFile::exists(globalFolder() + QStringLiteral("Reminders.ini")));
    EXPECT_TRUE(JastrellReminders(QStringLiteral("Reraru.Ini"), QStringLiteral("BOB")).isEmpty());
}

TEST_P(HolidaySetup, ExceptionsRollAllTogetherOrNotAtAll)
{
    // The flag is written as True and as TRUE on purpose: both must count as rolling each year.
    const auto addException = [this](int id, const QDateTime &day, const QString &roll) {
        testsupport::AddHolidayException(*dm, {{QStringLiteral("IExceptionId"), id}, {QStringLiteral("ADescription"), QStringLiteral("Day %1").arg(id)},
                                               {QStringLiteral("DDateFrom"), day}, {QStringLiteral("LRollAnnually"), roll}});
    };
    addException(1, at(2025, 12, 25), QStringLiteral("True"));
    addException(2, at(2024, 2, 29), QStringLiteral("TRUE"));
    addException(3, at(2025, 5, 5), QStringLiteral("False"));
    Query &q = dm->qryRollHExp;
    // A failure on the second row leaves the first where it was.
    const UpdateRecordEvent logged = q.onUpdateRecord;
    int calls = 0;
    // Wraps the query's own update handler and fails on the second row, when the first has already
    // been passed on. Only a transaction around the whole roll can then bring the first row back.
    q.onUpdateRecord = [&](Query &dataSet, UpdateKind kind) {
        if (++calls == 2)
            throw DbError(QStringLiteral("disk full"));
        return logged(dataSet, kind);
    };
    EXPECT_ANY_THROW(RollHolidayExceptions(q, hr(), log()));
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT DDateFrom FROM tCmpHExp WHERE IExceptionId = 1")).toDateTime().date(), QDate(2025, 12, 25));
    // The original handler goes back in and the query is closed, so that the second run reads the
    // rows afresh and does not go on from the failed one.
    q.onUpdateRecord = logged;
    q.close();
    // Rows 1 and 2 are counted. 29 February is among them although its date stays the same, and
    // row 3 is left out because it does not roll.
    EXPECT_EQ(RollHolidayExceptions(q, hr(), log()), 2);
    const auto day = [this](int id) {
        return hr().scalar(QStringLiteral("SELECT DDateFrom FROM tCmpHExp WHERE IExceptionId = :id"), {{QStringLiteral("id"), id}})
            .toDateTime()
            .date();
    };
    EXPECT_EQ(day(1), QDate(2026, 12, 25));
    EXPECT_EQ(day(2), QDate(2024, 2, 29));
    EXPECT_EQ(day(3), QDate(2025, 5, 5));
}

TEST_P(HolidaySetup, TheExceptionRangeEndsInTheNextYearWhenItWraps)
{
    // The begin is stored in parts and the end in full, so reading the range has to place 31 March
    // in 2027 and not in the year of the begin.
    StoreLeaveYear(dm->qryParams, QDate(2026, 4, 1), QDate(2027, 3, 31));
    const ExceptionDateRange range = ReadExceptionDateRange(hr());
    EXPECT_EQ(range.start, QDate(2026, 4, 1));
    EXPECT_EQ(range.end, QDate(2027, 3, 31));
    EXPECT_EQ(range.year, 2026);
    EXPECT_TRUE(ExceptionDateRangeText(range).contains(QStringLiteral("01/04/2026")));
    EXPECT_TRUE(ExceptionDateRangeText(range).contains(QStringLiteral("31/03/2027")));
}

TEST_P(HolidaySetup, PublicHolidaysBookEachEmployeeOnceByLocationAndUnit)
{
    // The setting has to be in the ini file before ReadPublicHolidaySettings is called, because
    // the rule is taken from there.
    globalIni().writeString(QStringLiteral("Cmphexp"), QStringLiteral("Uselocation"), QStringLiteral("1"));
    addScheme(1, QStringLiteral("Days scheme"), QStringLiteral("Days"));
    addScheme(2, QStringLiteral("Hours scheme"), QStringLiteral("Hours"));
    addEmployee(employee(), QStringLiteral("A"), 1,
                {{QStringLiteral("ALocation"), QStringLiteral("NORTH")}, {QStringLiteral("ContractualHours"), 37.5}});
    addEmployee(employee(), QStringLiteral("B"), 2,
                {{QStringLiteral("ALocation"), QStringLiteral("north")}, {QStringLiteral("ContractualHours"), 40.0}});
    addEmployee(employee(), QStringLiteral("C"), 2, {{QStringLiteral("ALocation"), QStringLiteral("South")}});
    // A typed null gives D no scheme. Without one there is no unit to book in, so D gets no rows
    // and is counted in withoutScheme.
    addEmployee(employee(), QStringLiteral("D"), QVariant(QMetaType::fromType<int>()));
    addEmployee(employee(), QStringLiteral("E"), 1, {{QStringLiteral("ALocation"), QStringLiteral("North")}});
    // Christmas has no location and applies to everyone; North Day applies to North only, compared
    // without case. That makes 2 rows each for A, B and E and 1 for C, 7 in all.
    const QList<PublicHoliday> holidays{{QDate(2026, 12, 25), QStringLiteral("Christmas"), QString()},
                                        {QDate(2026, 3, 17), QStringLiteral("North Day"), QStringLiteral("North")}};
    const PublicHolidaySettings settings = ReadPublicHolidaySettings();
    ASSERT_TRUE(settings.rule.useLocation);
    // Ten per unit of the duration passed in, so the stored cost shows which duration the booking
    // handed over: 1 day gives 10.
    const PublicHolidayCost cost = [](Database &, const QString &, const QDate &, const QString &duration, const QString &) {
        return float(duration.toDouble() * 10);
    };
    const PublicHolidayResult first = AddPublicHolidayAbsences(employee(), holidays, settings, hr(), log(), cost);
    EXPECT_EQ(first.rows, 7);
    EXPECT_EQ(first.withoutScheme, 1);
    // Sorted by start date, so row 0 is the March holiday although Christmas comes first in the
    // list.
    const auto rows = [this](const QString &staffNo) {
        return employee()
            .select(QStringLiteral("SELECT StartDate, EndDate, DaysLost, ACategory, AAbsType, LActive, SDay, SMonth, SYear, NCost, "
                                   "NDays, NHours FROM Absence WHERE StaffNo = :s ORDER BY StartDate"),
                    {{QStringLiteral("s"), staffNo}});
    };
    const ResultSet a = rows(QStringLiteral("A"));
    ASSERT_EQ(a.rows.size(), 2);
    EXPECT_DOUBLE_EQ(a.value(0, QStringLiteral("DaysLost")).toDouble(), 1);
    EXPECT_DOUBLE_EQ(a.value(0, QStringLiteral("NCost")).toDouble(), 10);
    EXPECT_EQ(a.value(0, QStringLiteral("ACategory")).toString(), QStringLiteral("Public Holiday"));
    EXPECT_EQ(a.value(0, QStringLiteral("AAbsType")).toString(), QStringLiteral("Absence"));
    EXPECT_EQ(a.value(0, QStringLiteral("LActive")).toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(a.value(0, QStringLiteral("StartDate")).toDateTime().date(), QDate(2026, 3, 17));
    EXPECT_EQ(a.value(0, QStringLiteral("EndDate")).toDateTime().date(), QDate(2026, 3, 17));
    EXPECT_EQ(a.value(0, QStringLiteral("SDay")).toInt(), 17);
    EXPECT_EQ(a.value(0, QStringLiteral("SMonth")).toInt(), 3);
    EXPECT_EQ(a.value(0, QStringLiteral("SYear")).toInt(), 2026);
    const ResultSet b = rows(QStringLiteral("B"));
    ASSERT_EQ(b.rows.size(), 2);
    // B's scheme is in hours, so DaysLost holds 40 / 5 = 8 hours despite the column's name.
    EXPECT_DOUBLE_EQ(b.value(0, QStringLiteral("DaysLost")).toDouble(), 8);
    // Both units: a day of a 37.5-hour week is 7.5 hours; 8 hours of a 40-hour week one day.
    EXPECT_DOUBLE_EQ(a.value(0, QStringLiteral("NDays")).toDouble(), 1);
    EXPECT_DOUBLE_EQ(a.value(0, QStringLiteral("NHours")).toDouble(), 7.5);
    EXPECT_DOUBLE_EQ(b.value(0, QStringLiteral("NDays")).toDouble(), 1);
    EXPECT_DOUBLE_EQ(b.value(0, QStringLiteral("NHours")).toDouble(), 8);
    EXPECT_EQ(rows(QStringLiteral("C")).rows.size(), 1);
    EXPECT_EQ(rows(QStringLiteral("D")).rows.size(), 0);
    EXPECT_EQ(rows(QStringLiteral("E")).rows.size(), 2);
    // A second run books nobody twice.
    const PublicHolidayResult again = AddPublicHolidayAbsences(employee(), holidays, settings, hr(), log(), cost);
    EXPECT_EQ(again.rows, 0);
    // The 7 bookings found are counted as already there, which tells a repeated run apart from one
    // that had nobody to book.
    EXPECT_EQ(again.alreadyBooked, 7);
    EXPECT_EQ(employee().scalar(QStringLiteral("SELECT COUNT(*) FROM Absence")).toInt(), 7);
}

// Only the employees employed on a public holiday are booked off on it: a leaver kept on
// file from before the day and a starter who joins after it are passed over.
TEST_P(HolidaySetup, PublicHolidaysBookOnlyEmployeesEmployedOnTheDay)
{
    addScheme(1, QStringLiteral("Days scheme"), QStringLiteral("Days"));
    // A typed null stands for a date that was not entered.
    const QVariant none(QMetaType::fromType<QDateTime>());
    // Both the joining day and the leaving day count as employed, as C and F show. A missing date
    // sets no limit on its side, so G, with neither, is booked.
    const struct
    {
        const char *staffNo;
        QVariant joined, left;
        bool booked;
    } cases[] = {
        {"A", at(2020, 3, 1), none, true},
        {"B", at(2020, 3, 1), at(2025, 6, 30), false},  // left before the holiday
        {"C", at(2020, 3, 1), at(2026, 3, 17), true},   // leaves on the day
        {"D", at(2020, 3, 1), at(2026, 9, 30), true},   // leaves later
        {"E", at(2026, 4, 1), none, false},             // joins after the holiday
        {"F", at(2026, 3, 17), none, true},             // joins on the day
        {"G", none, none, true},
    };
    for (const auto &c : cases)
        addEmployee(employee(), QLatin1String(c.staffNo), 1,
                    {{QStringLiteral("DateOfJoin"), c.joined}, {QStringLiteral("DateOfLeaving"), c.left}});
    const PublicHolidayCost cost = [](Database &, const QString &, const QDate &, const QString &, const QString &) { return 0.0f; };
    const PublicHolidayResult result = AddPublicHolidayAbsences(
        employee(), {{QDate(2026, 3, 17), QStringLiteral("St Patrick's Day"), QString()}}, ReadPublicHolidaySettings(), hr(), log(), cost);
    // A, C, D, F and G are booked; B and E are counted as not employed.
    EXPECT_EQ(result.rows, 5);
    EXPECT_EQ(result.notEmployed, 2);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.staffNo);
        EXPECT_EQ(employee().scalar(QStringLiteral("SELECT COUNT(*) FROM Absence WHERE StaffNo = :s"),
                                    {{QStringLiteral("s"), QLatin1String(c.staffNo)}})
                      .toInt(),
                  c.booked ? 1 : 0);
    }
}

// Each booking has the day rows the absence screen makes for it: none on a company holiday
// for a scheme that leaves holidays out, the day for a scheme that counts them, in hours for
// an hours scheme; a Saturday holiday is no working day.
TEST_P(HolidaySetup, PublicHolidayBookingsHaveTheDayRowsOfTheAbsenceScreen)
{
    addScheme(1, QStringLiteral("Days"), QStringLiteral("Days"));
    addScheme(2, QStringLiteral("Hours with holidays"), QStringLiteral("Hours"));
    addScheme(3, QStringLiteral("Days with holidays"), QStringLiteral("Days"));
    // Only schemes 2 and 3 count company holidays as leave; scheme 1 stays as it was added and
    // leaves them out.
    for (int scheme : {2, 3})
        testsupport::EditHolidayScheme(*dm, scheme, {{QStringLiteral("LIncludeExceptions"), QStringLiteral("True")}});
    const QList<PublicHoliday> holidays{{QDate(2026, 3, 17), QStringLiteral("St Patrick's Day"), QString()},
                                        {QDate(2026, 12, 25), QStringLiteral("Christmas Day"), QString()},
                                        {QDate(2026, 12, 26), QStringLiteral("St Stephen's Day"), QString()}};
    int id = 0;
    // The public holidays are also entered as company exceptions, since the day rows depend on
    // those. Without them scheme 1 would have no reason to leave the days out.
    for (const PublicHoliday &h : holidays)
        testsupport::AddHolidayException(*dm, {{QStringLiteral("IExceptionId"), ++id},
                                               {QStringLiteral("DDateFrom"), QDateTime(h.day, QTime(0, 0))},
                                               {QStringLiteral("ADescription"), h.description}});
    addEmployee(employee(), QStringLiteral("A"), 1);
    addEmployee(employee(), QStringLiteral("B"), 2, {{QStringLiteral("ContractualHours"), 40}});
    addEmployee(employee(), QStringLiteral("C"), 3);
    const PublicHolidayCost cost = [](Database &, const QString &, const QDate &, const QString &, const QString &) { return 0.0f; };
    // Three employees on three holidays give 9 bookings. The Saturday is booked as well; it just
    // produces no day row.
    EXPECT_EQ(AddPublicHolidayAbsences(employee(), holidays, ReadPublicHolidaySettings(), hr(), log(), cost).rows, 9);
    // Gives each day row as "day/month=duration". The join takes both the absence key and the
    // staff number, so a row tied to another employee's absence would not be listed.
    const auto dayRows = [this](const QString &staffNo) {
        QStringList rows;
        for (const QVariantList &r : employee()
                                         .select(QStringLiteral("SELECT d.DDate, d.NDuration FROM tAbsDate d JOIN Absence a ON a.IKey = d.IAbsNo "
                                                                "AND a.StaffNo = d.Staffno WHERE d.Staffno = :s ORDER BY d.DDate"),
                                                 {{QStringLiteral("s"), staffNo}})
                                         .rows)
            rows << r.value(0).toDateTime().date().toString(QStringLiteral("dd/MM")) + QLatin1Char('=') + QString::number(r.value(1).toDouble());
        return rows;
    };
    // A has bookings but no day rows. B has 40 / 5 = 8 hours a day and C 1 day. 26 December is
    // missing for both because it is a Saturday.
    const struct
    {
        const char *staffNo;
        QStringList rows;
    } cases[] = {{"A", {}},
                 {"B", {QStringLiteral("17/03=8"), QStringLiteral("25/12=8")}},
                 {"C", {QStringLiteral("17/03=1"), QStringLiteral("25/12=1")}}};
    for (const auto &c : cases)
        EXPECT_EQ(dayRows(QLatin1String(c.staffNo)), c.rows) << c.staffNo;
}

TEST_P(HolidaySetup, WithoutTheLocationRuleEveryoneIsBooked)
{
    addScheme(1, QStringLiteral("Days scheme"), QStringLiteral("Days"));
    // A is in the South and the holiday belongs to the North. With the location rule off that does
    // not matter, and neither does Z having no location given.
    addEmployee(employee(), QStringLiteral("A"), 1, {{QStringLiteral("ALocation"), QStringLiteral("South")}});
    Database &second = newEmployeeDatabase(QStringLiteral("Branch"));
    addEmployee(second, QStringLiteral("Z"), 1);
    const QList<DatabaseListEntry> databases{{QStringLiteral("One"), QString(), QStringLiteral("1")},
                                             {QStringLiteral("Two"), QString(), QStringLiteral("2")}};
    // This form of the call opens each listed database itself. The opener gives it a new
    // connection, while the test keeps its own for reading back.
    const EmployeeDatabaseOpener open = [&](const QString &which) {
        return dbtest::connect(testsupport::TestSite::target(which == QLatin1String("1") ? employee() : second));
    };
    const PublicHolidayCost cost = [](Database &, const QString &, const QDate &, const QString &, const QString &) { return 0.0f; };
    const PublicHolidayResult result = AddPublicHolidayAbsences(
        databases, {{QDate(2026, 3, 17), QStringLiteral("North Day"), QStringLiteral("North")}}, ReadPublicHolidaySettings(), hr(), log(),
        open, cost);
    // The result adds up both databases, one row from each; the check on the second shows that the
    // booking was stored there and not twice in the first.
    EXPECT_EQ(result.rows, 2);
    EXPECT_EQ(second.scalar(QStringLiteral("SELECT COUNT(*) FROM Absence")).toInt(), 1);
}

// Runs each TEST_P case once for every database kind in kindVector(), with the kind in the test's
// name. The plain TEST cases above do not depend on it and run once.
INSTANTIATE_TEST_SUITE_P(Drivers, HolidaySetup, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
