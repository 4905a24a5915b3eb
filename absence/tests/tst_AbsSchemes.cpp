/*
 * Tests the absence schemes in two parts. The AbsSchemeRules cases call plain functions on values
 * made up in the test and need no database. The AbsSchemes cases run on a site with one
 * fixed-period and one rolling scheme, put absences straight into the table, call the scheme
 * functions and read the tables back. Assignments, absences and histories are in the employee
 * database; criteria, bands and pick lists are in the HR one. For an end of period, the members
 * are read, the carry-forward rule fills in their rows, and the run then stores them.
 */
#include "AbsenceTestSite.h"
#include "UnityId.h"
#include "uBaseBas.h"
#include "d_EmpTrk.h"
#include "uAbsSchemes.h"
#include "uSysNo.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using absencetest::at;

// --- Plain rules ---------------------------------------------------------------------------------

TEST(AbsSchemeRules, CarryForwardIsCappedAndNegativesListedOnlyWithCarryOver)
{
    QList<SchemeReportRow> rows;
    for (double remaining : {7.0, 5.0, 3.0, -2.0}) {
        SchemeReportRow r;
        r.remaining = remaining;
        rows << r;
    }
    // The rule writes carryNext into the rows passed in and returns the overdrawn ones. With a
    // limit of 5, 7 is cut to 5, 5 and 3 stay whole, and -2 carries 0 and is the one row returned.
    const QList<SchemeReportRow> negatives = ApplyCarryForwardRule(rows, true, 5);
    QList<double> carried;
    for (const SchemeReportRow &r : rows)
        carried << r.carryNext;
    EXPECT_EQ(carried, (QList<double>{5, 5, 3, 0}));
    ASSERT_EQ(negatives.size(), 1);
    EXPECT_EQ(negatives.first().remaining, -2);
    // The same rows are used again, so the zeros below also show that without carry-over the
    // amounts of the first call are overwritten.
    EXPECT_TRUE(ApplyCarryForwardRule(rows, false, 5).isEmpty());
    for (const SchemeReportRow &r : rows)
        EXPECT_EQ(r.carryNext, 0);
}

TEST(AbsSchemeRules, TheNextPeriodHasAsManyDaysAndTheNameTheMonths)
{
    // 2024 is a leap year, so the period has 366 days counting both ends. The same number from 1
    // January 2025 ends on 1 January 2026, not on 31 December 2025.
    const PeriodDates next = ProposeNextPeriod(QDate(2024, 1, 1), QDate(2024, 12, 31));
    EXPECT_EQ(next.start, QDate(2025, 1, 1));
    EXPECT_EQ(next.end, QDate(2026, 1, 1));
    EXPECT_EQ(HistoricalPeriodName(QStringLiteral("Sick"), QDate(2024, 1, 1), QDate(2024, 12, 31)), QStringLiteral("Sick 01/24 to 12/24"));
}

TEST(AbsSchemeRules, TheBandDialogChecksNumbersAndOrder)
{
    const struct
    {
        const char *allow, *from, *to;
        // The field to go back to: 0 for the allowance, 1 for From, 2 for To, and -1 when the
        // input is accepted. From 2 with To 1 is refused at From, while equal years pass.
        int focus;
    } cases[] = {{"10", "2", "1", 1}, {"10", "2", "2", -1}, {"x", "1", "2", 0}, {"1", "1", "", 2}, {"1.5", "0", "99", -1}};
    for (const auto &c : cases) {
        const AllowanceCheck check = CheckAllowanceInput(QString::fromLatin1(c.allow), QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        EXPECT_EQ(check.focus, c.focus) << c.allow << " " << c.from << " " << c.to;
        EXPECT_EQ(check.message.isEmpty(), c.focus < 0);
    }
    EXPECT_EQ(CheckAllowanceInput(QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2")).message,
              QStringLiteral("The To year cannot be lesss than the from year."));
}

TEST(AbsSchemeRules, CriteriaEntriesSkipBlanksAndDuplicatesAndKeepStoredTicks)
{
    QList<CriteriaRow> rows;
    const QList<CriteriaRow> stored{{QStringLiteral("SICK"), true}, {QStringLiteral("Leave"), false}};
    AddCriteriaEntries(rows, {QStringLiteral("Sick"), QStringLiteral("  "), QStringLiteral("Leave")}, stored);
    // Of the second batch only Other is new: Sick is in the list already and the empty entry is
    // skipped. Ticks come from the stored rows whatever the case, so SICK ticks Sick, while Leave
    // stays unticked as stored.
    AddCriteriaEntries(rows, {QStringLiteral("Sick"), QString(), QStringLiteral("Other")}, stored);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).value, QStringLiteral("Sick"));
    EXPECT_TRUE(rows.at(0).selected);
    EXPECT_FALSE(rows.at(1).selected);
    EXPECT_EQ(rows.at(2).value, QStringLiteral("Other"));
}

TEST(AbsSchemeRules, EmailLinesPadWithoutCuttingAndTheAlternativeLeavesColumnsOut)
{
    EXPECT_EQ(PadRight(QStringLiteral("ab"), 5), QStringLiteral("ab   "));
    EXPECT_EQ(PadRight(QStringLiteral("abcdef"), 3), QStringLiteral("abcdef"));
    const QString longField = QStringLiteral("A division named at length");
    const QStringList cells{QStringLiteral("E1"), QStringLiteral("Anne"), QStringLiteral("Byrne"), longField, QStringLiteral("Sales"),
                            QStringLiteral("10.00"), QStringLiteral("2.00"), QStringLiteral("8.00"), QStringLiteral("Days")};
    const QString line = EmailLine(cells);
    EXPECT_TRUE(line.endsWith(QStringLiteral("\n\r")));
    EXPECT_TRUE(line.contains(longField + QStringLiteral("Sales               10.00     ")));
    // Four text cells padded to 20, the long one whole at 26, four cells padded to 10 and the two
    // line-end characters: 80 + 26 + 40 + 2 = 148.
    EXPECT_EQ(line.size(), 20 * 4 + longField.size() + 10 * 4 + 2);
    EXPECT_EQ(EmailLineAlternative(cells),
              PadRight(QStringLiteral("Sales"), 20) + PadRight(QStringLiteral("Anne"), 20) + PadRight(QStringLiteral("Byrne"), 20)
                  + QStringLiteral("10.00     2.00      8.00      Days      \n\r"));
}

TEST(AbsSchemeRules, AMemberOfTheSecondSchemeOnlyHasEmptyFirstSchemeCells)
{
    const auto row = [](const char *staff, double allow) {
        SchemeReportRow r;
        r.staffNo = QString::fromLatin1(staff);
        r.allowance = allow;
        return r;
    };
    QList<QStringList> matrix;
    // The number is the column where a scheme's three figures start: 5 to 7 for the first scheme,
    // 8 to 10 for the second. Rows are matched by staff number, so A gets both sets in one row.
    MergeIntoMatrix(matrix, 5, {row("A", 5)});
    MergeIntoMatrix(matrix, 8, {row("A", 6), row("B", 7)});
    ASSERT_EQ(matrix.size(), 2);
    EXPECT_EQ(matrix.at(0).mid(5), (QStringList{QStringLiteral("5.00"), QStringLiteral("0.00"), QStringLiteral("0.00"),
                                                QStringLiteral("6.00"), QStringLiteral("0.00"), QStringLiteral("0.00")}));
    EXPECT_EQ(matrix.at(1).mid(5, 3), (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(matrix.at(1).at(8), QStringLiteral("7.00"));
}

TEST(AbsSchemeRules, HoursPerDay)
{
    const struct
    {
        bool useWte;
        double wte, contract, weekly;
        bool weekends;
        // 37.5 / 5 days is 7.5, and dividing by the 0.5 gives 15 when it is to be used; a 0 there
        // is passed over. With no contract hours the weekly 39 stands in, over 7 days with
        // weekends, and 5.571 is rounded to 5.57. With neither figure the answer is 1.
        double hours;
    } cases[] = {{true, 0.5, 37.5, 39, false, 15}, {false, 0.5, 37.5, 39, false, 7.5}, {true, 0, 37.5, 39, false, 7.5},
                 {false, 1, 0, 39, true, 5.57},    {false, 1, 0, 0, false, 1}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(HoursPerDay(c.useWte, c.wte, c.contract, c.weekly, c.weekends), c.hours) << c.contract << " " << c.weekly;
}

// --- On a site -----------------------------------------------------------------------------------

class AbsSchemes : public absencetest::AbsenceSite
{
protected:
    void SetUp() override
    {
        AbsenceSite::SetUp();
        if (IsSkipped())
            return;
        trk = std::make_unique<TdmEmpTrk>();
        // Both schemes run 12 months from 1 January 2024 with 10 days and at most 5 carried over,
        // and the figures in the cases below rest on that. No scheme is assigned here; a case that
        // needs members ticks them itself.
        addAbsenceScheme(1, QStringLiteral("Sick"), false, 10, 5);
        addAbsenceScheme(2, QStringLiteral("Rolling"), true, 10, 5);
        // The 1 is the holiday scheme number in Master, not absence scheme 1.
        for (const char *staff : {"E1", "E2", "E3"})
            addEmployee(employee(), QString::fromLatin1(staff), 1, {{QStringLiteral("Division"), QStringLiteral("North")}});
    }
    void TearDown() override
    {
        trk.reset();
        AbsenceSite::TearDown();
    }

    // Inserts the row directly, past the program's own booking. `days` goes into both NDays and
    // DaysLost, even when the type is Hours, and a null `type` stores an absence without one.
    void addAbsence(const QString &staff, int key, const QDate &from, const QDate &to, double days, const QString &category = QStringLiteral("Sick"),
                    const QVariant &type = QStringLiteral("Days"), double hours = 0)
    {
        testsupport::TestSite::insertRow(employee(), QStringLiteral("Absence"),
                                         {{QStringLiteral("StaffNo"), staff}, {QStringLiteral("IKey"), key},
                                          {QStringLiteral("StartDate"), QDateTime(from, QTime(0, 0))},
                                          {QStringLiteral("EndDate"), QDateTime(to, QTime(0, 0))}, {QStringLiteral("NDays"), days},
                                          {QStringLiteral("NHours"), hours}, {QStringLiteral("DaysLost"), days},
                                          {QStringLiteral("ACategory"), category}, {QStringLiteral("atype"), type}});
    }

    QVariant value(const QString &sql, const QVariantMap &params = {}) { return employee().scalar(sql, params); }

    std::unique_ptr<TdmEmpTrk> trk;
};

TEST_P(AbsSchemes, TickingAddsTheComputedRowUntickingDeletesIt)
{
    // From the day before the period to its second day, 3 days: 2 count. No criteria: all count.
    addAbsence(QStringLiteral("E1"), 1, QDate(2023, 12, 31), QDate(2024, 1, 2), 3);
    ApplyAssignmentChanges(log(), {{QStringLiteral("E1"), 1, true}});
    const ResultSet rs = employee().select(QStringLiteral("select nextra, ncf, nallowance, ntaken, nremaining, aname from absSchemes"));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toDouble(), 0);
    EXPECT_EQ(rs.rows[0][1].toDouble(), 0);
    EXPECT_EQ(rs.rows[0][2].toDouble(), 10);
    EXPECT_EQ(rs.rows[0][3].toDouble(), 2);
    EXPECT_EQ(rs.rows[0][4].toDouble(), 8);
    EXPECT_EQ(rs.rows[0][5].toString(), QStringLiteral("Sick"));
    EXPECT_EQ(AssignedSchemes(), (QList<QPair<QString, int>>{{QStringLiteral("E1"), 1}}));

    // "Edit Information": extra 2 and carried 3 on allowance 10 with 4 taken leave 11.
    addAbsence(QStringLiteral("E1"), 2, QDate(2024, 3, 1), QDate(2024, 3, 2), 2);
    // The new absence is not in the stored row yet. Had the call kept the stored 2 taken, the
    // result would be 13, so 11 shows that it counts the absences again.
    SetExtraAndCarryForward(log(), QStringLiteral("E1"), 1, 2, 3);
    EXPECT_EQ(value(QStringLiteral("select nremaining from absSchemes where staffno = 'E1'")).toDouble(), 11);

    // E2 was never given the scheme, so this also covers unticking where there is no row to
    // delete.
    ApplyAssignmentChanges(log(), {{QStringLiteral("E1"), 1, false}, {QStringLiteral("E2"), 1, false}});
    EXPECT_EQ(value(QStringLiteral("select count(*) from absSchemes")).toInt(), 0);
}

TEST_P(AbsSchemes, ACategoryBookedWithoutATypeIsACriterionAndOtherTypesAreNot)
{
    // The lists the category pick list keeps entries in: plain, by type, and without a type.
    for (const auto &[type, entry] : QList<QPair<QString, QString>>{{QStringLiteral("Absence Category"), QStringLiteral("Sick Leave")},
                                                                    {QStringLiteral("popCategory_Absence"), QStringLiteral("Flu")},
                                                                    {UntypedCategoryList(), QStringLiteral("Holiday")},
                                                                    {UntypedCategoryList(), QStringLiteral("Sick Leave")},
                                                                    {QStringLiteral("POPCATEGORY_"), QStringLiteral("Jury Service")},
                                                                    {QStringLiteral("popCategory_Holiday"), QStringLiteral("Annual")},
                                                                    {QStringLiteral("popCategory_Off-Site Work"), QStringLiteral("Training")}})
        AddPickEntry(hr(), type, entry);
    // Stored in lower case, while the pick list has Holiday: the tick is found regardless of case,
    // and the pick list's spelling is shown.
    testsupport::AddAbsenceSchemeCriterion(*dm, 1, QStringLiteral("holiday"), true);
    QStringList values;
    for (const CriteriaRow &r : CriteriaRowsFor(QStringLiteral("ACategory"), StoredCriteria(1)))
        values << r.value + (r.selected ? QStringLiteral("=Y") : QStringLiteral("=N"));
    // Each value once; the untyped Holiday is offered and keeps its stored tick.
    values.sort();
    // Sick Leave stands in two of the lists but comes out once. Annual and Training belong to
    // other types and are left out.
    EXPECT_EQ(values, (QStringList{QStringLiteral("Flu=N"), QStringLiteral("Holiday=Y"), QStringLiteral("Jury Service=N"),
                                   QStringLiteral("Sick Leave=N")}));
    // The untyped list is no criterion of the other fields (whose own lists the site holds).
    for (const QString &field : {QStringLiteral("AReason"), QStringLiteral("aabstype")}) {
        for (const CriteriaRow &r : CriteriaRowsFor(field, {}))
            EXPECT_NE(r.value, QStringLiteral("Sick Leave")) << field.toStdString();
    }
}

TEST_P(AbsSchemes, CriteriaAreListedByBoundPrefixAndWrittenOnlyBySave)
{
    // Upper case in the list name and a suffix after popCategory_Absence still count as category
    // lists; a blank entry, another field's list and the name with an underscore do not. The
    // apostrophe in O'Brien would break a statement that had the value pasted in.
    for (const auto &[type, entry] : QList<QPair<QString, QString>>{{QStringLiteral("Absence Category"), QStringLiteral("Sick")},
                                                                    {QStringLiteral("popCategory_Absence1"), QStringLiteral("Sick")},
                                                                    {QStringLiteral("popCategory_Absence1"), QStringLiteral("   ")},
                                                                    {QStringLiteral("ABSENCE CATEGORY"), QStringLiteral("O'Brien leave")},
                                                                    {QStringLiteral("Absence Reason"), QStringLiteral("Flu")},
                                                                    {QStringLiteral("Absence_Category"), QStringLiteral("Wildcard")}})
        AddPickEntry(hr(), type, entry);
    // Ticked for the scheme but in no pick list, so it is not offered, and the save below drops
    // it.
    testsupport::AddAbsenceSchemeCriterion(*dm, 1, QStringLiteral("Gone"), true);
    QList<CriteriaRow> rows = CriteriaRowsFor(QStringLiteral("ACategory"), StoredCriteria(1));
    QStringList values;
    for (const CriteriaRow &r : rows)
        values << r.value;
    values.sort();
    EXPECT_EQ(values, (QStringList{QStringLiteral("O'Brien leave"), QStringLiteral("Sick")}));
    // Listing wrote nothing.
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from tCmpAValues")).toInt(), 1);

    // The first row listed has to be O'Brien leave for the check below, where AValue order puts it
    // first with True.
    rows[0].selected = true;
    {
        const int firstKey = NextSystemNumbers(QStringLiteral("iUnique"), NewCriteriaCount(1, rows));
        QObject written;
        ChangeLogUnit unit(log(), hr());
        SaveSchemeCriteria(log(), 1, rows, firstKey, &written);
        unit.commit();
    }
    const ResultSet stored = hr().select(QStringLiteral("select AValue, aAllow from tCmpAValues where ischemeid = 1 order by AValue"));
    // Two rows: Gone has been deleted, and Sick is stored with False, so an unticked entry is
    // written too rather than left out.
    ASSERT_EQ(stored.rows.size(), 2);
    EXPECT_EQ(stored.rows[0][1].toString(), QStringLiteral("True"));
    EXPECT_EQ(stored.rows[1][1].toString(), QStringLiteral("False"));

    {
        QObject written;
        ChangeLogUnit unit(log(), hr());
        DeleteSchemeChildren(log(), 1, &written);
        unit.commit();
    }
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from tCmpAValues")).toInt(), 0);
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from tCmpAAll where ischemeid = 1")).toInt(), 0);
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from tCmpAAll where ischemeid = 2")).toInt(), 1);
}

TEST_P(AbsSchemes, EndOfPeriodSavesCarriesAndMovesTheDatesOnce)
{
    for (const char *staff : {"E1", "E2", "E3"})
        ApplyAssignmentChanges(log(), {{QString::fromLatin1(staff), 1, true}});
    // Figures are set directly so that each outcome occurs: 7 is over the limit of 5, -2 is
    // overdrawn, and E3 keeps its computed 10.
    employee().execute(QStringLiteral("update absSchemes set nextra = 1, nremaining = 7 where staffno = 'E1'"));
    employee().execute(QStringLiteral("update absSchemes set nremaining = -2 where staffno = 'E2'"));
    QList<SchemeReportRow> rows = SchemeMembers(1, ReadSchemeReportFields());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.first().field1, QStringLiteral("North"));
    // Has to come before the run: it fills in carryNext, which the run stores as nCFNext in the
    // history and as ncf for the new period.
    const QList<SchemeReportRow> negatives = ApplyCarryForwardRule(rows, true, 5);
    ASSERT_EQ(negatives.size(), 1);

    const EndOfPeriodResult result =
        RunEndOfPeriod(log(), 1, rows, QStringLiteral("Sick 2024"), QDate(2025, 1, 1), QDate(2026, 1, 1), at(2025, 1, 5));
    EXPECT_EQ(result.outcome, EndOfPeriodResult::Done) << result.error.toStdString();
    EXPECT_FALSE(result.alreadyClosed);
    EXPECT_EQ(value(QStringLiteral("select count(*) from absSchemesH where ahistname = 'Sick 2024'")).toInt(), 3);
    EXPECT_EQ(value(QStringLiteral("select nCFNext from absSchemesH where staffno = 'E1'")).toDouble(), 5);
    EXPECT_EQ(value(QStringLiteral("select ncf from absSchemes where staffno = 'E1'")).toDouble(), 5);
    EXPECT_EQ(value(QStringLiteral("select nextra from absSchemes where staffno = 'E1'")).toDouble(), 0);
    EXPECT_EQ(value(QStringLiteral("select ncf from absSchemes where staffno = 'E2'")).toDouble(), 0);
    EXPECT_EQ(ReadSchemeDates(1).start.date(), QDate(2025, 1, 1));
    EXPECT_EQ(ReadSchemeDates(1).end.date(), QDate(2026, 1, 1));

    // The dates put back as if their write had failed: a rerun saves and carries nothing again.
    WriteSchemeDates(log(), 1, QDate(2024, 1, 1), QDate(2024, 12, 31));
    // 9 is a value no carry could give with the limit of 5, so finding it afterwards proves that
    // the row was not written again.
    employee().execute(QStringLiteral("update absSchemes set ncf = 9 where staffno = 'E1'"));
    // A different history name is passed, so the closed period is not recognised by its name. The
    // run still reports Done and moves the dates, the one step left to do.
    const EndOfPeriodResult again =
        RunEndOfPeriod(log(), 1, rows, QStringLiteral("Sick 2024 again"), QDate(2025, 1, 1), QDate(2026, 1, 1), at(2025, 1, 5));
    EXPECT_EQ(again.outcome, EndOfPeriodResult::Done);
    EXPECT_TRUE(again.alreadyClosed);
    EXPECT_EQ(value(QStringLiteral("select count(*) from absSchemesH")).toInt(), 3);
    EXPECT_EQ(value(QStringLiteral("select ncf from absSchemes where staffno = 'E1'")).toDouble(), 9);
    EXPECT_EQ(ReadSchemeDates(1).start.date(), QDate(2025, 1, 1));
}

TEST_P(AbsSchemes, AnEndOfPeriodFailingPartWayLeavesEverythingAsItWas)
{
    for (const char *staff : {"E1", "E2"})
        ApplyAssignmentChanges(log(), {{QString::fromLatin1(staff), 1, true}});
    employee().execute(QStringLiteral("update absSchemes set nremaining = 4"));
    QList<SchemeReportRow> rows = SchemeMembers(1, SchemeReportFields{});
    ApplyCarryForwardRule(rows, true, 5);
    // The second member's history key is taken already: its insert fails.
    const int next = hr().scalar(QStringLiteral("select iUnique from SYSNO")).toInt();
    // The run gives the first member key next + 1 and the second next + 2, which this row
    // occupies. One member has then been handled before the failure, so there is work to undo.
    testsupport::TestSite::insertRow(employee(), QStringLiteral("absSchemesH"),
                                     {{QStringLiteral("staffno"), QStringLiteral("E2")}, {QStringLiteral("ikey"), next + 2},
                                      {QStringLiteral("ischemeid"), 1}, {QStringLiteral("aHistname"), QStringLiteral("Blocker")}});
    const QStringList linesBefore = log().Lines();
    const EndOfPeriodResult result =
        RunEndOfPeriod(log(), 1, rows, QStringLiteral("Sick 2024"), QDate(2025, 1, 1), QDate(2026, 1, 1), at(2025, 1, 5));
    EXPECT_EQ(result.outcome, EndOfPeriodResult::MembersFailed);
    EXPECT_FALSE(result.error.isEmpty());
    // The one row is the blocker; E1's history row is gone again.
    EXPECT_EQ(value(QStringLiteral("select count(*) from absSchemesH")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from absSchemes where ncf <> 0")).toInt(), 0);
    EXPECT_EQ(ReadSchemeDates(1).start.date(), QDate(2024, 1, 1));
    EXPECT_EQ(log().Lines(), linesBefore); // no audit lines of the run rolled back
}

TEST_P(AbsSchemes, TheRollingReportCountsTheWindowAndItsHistoryIsSavedOnceAndRemoved)
{
    ApplyAssignmentChanges(log(), {{QStringLiteral("E1"), 2, true}, {QStringLiteral("E2"), 2, true}});
    // The window ending on 15 June 2024 starts on 16 June 2023. The first absence ends before it
    // and counts nothing; of the second, 16, 17 and 18 June count, so 3 are taken and 10 - 3 = 7
    // remain.
    addAbsence(QStringLiteral("E1"), 1, QDate(2023, 6, 10), QDate(2023, 6, 14), 5);
    addAbsence(QStringLiteral("E1"), 2, QDate(2023, 6, 14), QDate(2023, 6, 18), 5);
    const RollingReport report = BuildRollingRows(QStringLiteral("Rolling"), QDate(2024, 6, 15), ReadSchemeReportFields());
    ASSERT_TRUE(report.found);
    EXPECT_EQ(report.start, QDate(2023, 6, 16));
    ASSERT_EQ(report.rows.size(), 2);
    EXPECT_EQ(report.rows.at(0).taken, 3);
    EXPECT_EQ(report.rows.at(0).allowance, 10);
    EXPECT_EQ(report.rows.at(0).remaining, 7);
    EXPECT_EQ(report.rows.at(0).type, QStringLiteral("Days"));
    // Two weeks back from 15 June, both ends counted, is 2 June. `report` was built before this
    // change and keeps the 12-month figures that are saved below.
    testsupport::EditAbsenceScheme(*dm, 2, {{QStringLiteral("ilength"), 2}, {QStringLiteral("aperiod"), QStringLiteral("Weeks")}});
    EXPECT_EQ(BuildRollingRows(QStringLiteral("Rolling"), QDate(2024, 6, 15), {}).start, QDate(2024, 6, 2));
    EXPECT_FALSE(BuildRollingRows(QString(), QDate(2024, 6, 15), {}).found);

    EXPECT_EQ(SaveRollingHistory(log(), RollingReport{}, QStringLiteral("Empty"), QDate(2024, 6, 20)), 0);
    EXPECT_EQ(SaveRollingHistory(log(), report, QStringLiteral("June 24"), QDate(2024, 6, 20)), 2);
    EXPECT_TRUE(HistoricalNameInUse(QStringLiteral("JUNE 24")));
    EXPECT_FALSE(HistoricalNameInUse(QStringLiteral("Empty")));
    EXPECT_EQ(HistoricalNames(2), QStringList{QStringLiteral("June 24")});
    EXPECT_TRUE(HistoricalNames(1).isEmpty());
    const QList<SchemeReportRow> saved = HistoricalRows(2, QStringLiteral("june 24"), {});
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved.at(0).start, QDate(2023, 6, 16));
    EXPECT_EQ(saved.at(0).taken, 3);
    RemoveHistoricalPeriod(log(), 2, QStringLiteral("June 24"), {QStringLiteral("E1"), QStringLiteral("E2")});
    EXPECT_EQ(value(QStringLiteral("select count(*) from absSchemesH")).toInt(), 0);

    const CalculationTrace trace = SchemeCalculationTrace(QStringLiteral("E1"), QStringLiteral("Rolling"), QDate(2024, 6, 15));
    EXPECT_TRUE(trace.found);
    EXPECT_EQ(trace.lines.first(), QStringLiteral("Absence Scheme:Rolling"));
    EXPECT_EQ(trace.employee, QStringLiteral("E1 - Anne Surname E1"));
}

TEST_P(AbsSchemes, AbsencesListedForASchemeShowTheirAmountAndTheUsedPart)
{
    // E1 has not been given the scheme here: the list goes by the dates passed. The first absence
    // overlaps the period with 2 of its 3 days; the second ends before it and is left out.
    addAbsence(QStringLiteral("E1"), 1, QDate(2023, 12, 31), QDate(2024, 1, 2), 3);
    addAbsence(QStringLiteral("E1"), 2, QDate(2023, 11, 1), QDate(2023, 11, 2), 2);
    const QList<SchemeAbsence> list = SchemeAbsences(QStringLiteral("E1"), 1, QDate(2024, 1, 1), QDate(2024, 12, 31));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().amount, 3);
    EXPECT_EQ(list.first().used, 2);
    EXPECT_EQ(list.first().category, QStringLiteral("Sick"));
}

TEST_P(AbsSchemes, UpdatePastAbsencesFillsTypesAndBothUnits)
{
    // This is the holiday scheme the employees' ISchemeId points to. Its type supplies the unit
    // for an absence stored without one, here Hours for key 2.
    addScheme(1, QStringLiteral("Standard"), QStringLiteral("Hours"));
    // Without weekends a week has five days, so E1 works 37.5 / 5 = 7.5 hours a day.
    testsupport::EditHolidayScheme(*dm, 1, {{QStringLiteral("LINCLUDEWEEKENDS"), QStringLiteral("False")}});
    employee().execute(QStringLiteral("update master set ContractualHours = 37.5, nwte = 0.5 where staffno = 'E1'"));
    employee().execute(QStringLiteral("update master set ContractualHours = 35, ischemeid = 77 where staffno = 'E3'"));
    addAbsence(QStringLiteral("E1"), 1, QDate(2024, 1, 1), QDate(2024, 1, 2), 15, QStringLiteral("Sick"), QStringLiteral("Hours"));
    addAbsence(QStringLiteral("E1"), 2, QDate(2024, 2, 1), QDate(2024, 2, 2), 2, QStringLiteral("Sick"), QVariant(QMetaType(QMetaType::QString)));
    addAbsence(QStringLiteral("E1"), 3, QDate(2024, 3, 1), QDate(2024, 3, 1), 4, QStringLiteral("Sick"), QStringLiteral("Weeks"), 9);
    addAbsence(QStringLiteral("E3"), 4, QDate(2024, 3, 1), QDate(2024, 3, 1), 2, QStringLiteral("Sick"), QStringLiteral("DAYS"));
    QStringList failures;
    UpdatePastAbsences(false, {}, [&](const QString &error, const QString &) { failures << error; });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    const auto absence = [&](int key, const char *column) {
        return value(QStringLiteral("select %1 from absence where ikey = :k").arg(QLatin1String(column)), {{QStringLiteral("k"), key}});
    };
    EXPECT_EQ(absence(1, "NHours").toDouble(), 15);
    // 15 hours / 7.5 hours a day; the 15 that addAbsence put into NDays is replaced.
    EXPECT_EQ(absence(1, "NDays").toDouble(), 2);
    EXPECT_EQ(absence(2, "atype").toString(), QStringLiteral("Hours"));
    EXPECT_EQ(absence(3, "NHours").toDouble(), 9); // neither unit: kept
    EXPECT_EQ(absence(3, "NDays").toDouble(), 4);
    // A missing holiday scheme: five days a week, 35 / 5 = 7 hours a day.
    EXPECT_EQ(absence(4, "NHours").toDouble(), 14);
    // Run again with the 0.5 taken into account, a day has 7.5 / 0.5 = 15 hours. The result comes
    // from the 15 hours, not from the 2 days the first run wrote.
    UpdatePastAbsences(true, {}, {});
    EXPECT_EQ(absence(1, "NDays").toDouble(), 1); // 15 hours of 15-hour days
}

// Runs each TEST_P case once for every database kind in kindVector(); the plain TEST cases above
// run once.
INSTANTIATE_TEST_SUITE_P(Drivers, AbsSchemes, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
