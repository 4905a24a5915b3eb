/*
 * Checks the anniversary reminders from the date rules up to the check made at program start. The
 * first tests cover the pure functions that decide when an event falls due, how many years it
 * marks and how its note reads. The database tests add reminder definitions, scan a range of days
 * over the fixture's employees and read the resulting AnnRem rows, counts and audit lines. A scan
 * creates what is missing and leaves existing reminders alone, and the later tests build on that.
 * Visibility is applied when reminders are counted or listed, not when they are created.
 */
#include "uAnnRem.h"

#include "AnnRemSite.h"
#include "SecurityRights.h"
#include "uUserAdmin.h"
#include "IniFile.h"
#include "TestSite.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uEmpLst.h"
#include "uConnections.h"
#include "uSettings.h"

#include <QFile>
#include <QSet>

namespace { namespace KESTRUM_UNITY_ID {

// ------------------------------------------------------------------------------------------
// Plain rules

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

TEST(AnniversaryDaysInWindow, Cases)
{
    const struct
    {
        const char *what;
        QDate base, day;
        // Length of the window in days after the start day, with both ends included: 14 May and 1
        // covers 14 and 15 May, so a base date of 16 May is missed. With 0 only the day itself
        // counts.
        int days;
        const char *type;
        // Used by the once-off type, which fires only in the base year plus this number: 2021 + 5
        // = 2026 matches, 2022 + 5 = 2027 does not.
        int years;
        // The dates of the event itself, not of the base date. A window from 30 December over 3
        // days reaches 2 January, so the expected date lies in the next year.
        QList<QDate> expected;
    } cases[] = {
        {"on the day", d(1980, 5, 14), d(2026, 5, 14), 1, "Anniversary", 0, {d(2026, 5, 14)}},
        {"one day ahead", d(1980, 5, 15), d(2026, 5, 14), 1, "Anniversary", 0, {d(2026, 5, 15)}},
        {"beyond the window", d(1980, 5, 16), d(2026, 5, 14), 1, "Anniversary", 0, {}},
        {"already past", d(1980, 5, 13), d(2026, 5, 14), 1, "Anniversary", 0, {}},
        {"window over the year end", d(1980, 1, 2), d(2026, 12, 30), 3, "Anniversary", 0, {d(2027, 1, 2)}},
        {"31 December at the year end", d(1980, 12, 31), d(2026, 12, 31), 0, "Anniversary", 0, {d(2026, 12, 31)}},
        {"29 February in a leap year", d(2000, 2, 29), d(2028, 2, 28), 1, "Anniversary", 0, {d(2028, 2, 29)}},
        {"29 February falls on 28 February otherwise", d(2000, 2, 29), d(2027, 2, 27), 3, "Anniversary", 0, {d(2027, 2, 28)}},
        {"once off in its year", d(2021, 5, 15), d(2026, 5, 14), 1, "Once Off", 5, {d(2026, 5, 15)}},
        {"once off, any case", d(2021, 5, 15), d(2026, 5, 14), 1, "ONCE off", 5, {d(2026, 5, 15)}},
        {"once off in another year", d(2022, 5, 15), d(2026, 5, 14), 1, "Once Off", 5, {}},
        {"empty date", QDate(), d(2026, 5, 14), 1, "Anniversary", 0, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AnniversaryDaysInWindow(c.base, c.day, c.days, QLatin1String(c.type), c.years), c.expected) << c.what;
}

TEST(AnniversaryYears, Cases)
{
    EXPECT_EQ(AnniversaryYears(d(1980, 5, 14), d(2026, 5, 14)), 46);
    // The difference is taken without its sign, so 2030 against 2026 gives 4 and not -4.
    EXPECT_EQ(AnniversaryYears(d(2030, 5, 14), d(2026, 5, 14)), 4); // a base date after the event
    // An event moved from 29 to 28 February still counts as the full year: 27, not 26.
    EXPECT_EQ(AnniversaryYears(d(2000, 2, 29), d(2027, 2, 28)), 27);
    EXPECT_EQ(AnniversaryYears(d(2026, 5, 14), d(2026, 5, 14)), 0);
}

TEST(FillReminderNotes, ReplacesTheVariablesInAnyCase)
{
    // %AnnDate% stands for the original date and %Date% for the day of the event, both written day
    // first. %Year% is the number of years between them, 2026 - 1980 = 46.
    EXPECT_EQ(FillReminderNotes(QStringLiteral("%EMP% has a birthday on the %AnnDate% and will be %Year% years old"),
                                d(1980, 5, 14), d(2026, 5, 14), QStringLiteral("Ann"), QStringLiteral("Adams")),
              QStringLiteral("Ann Adams has a birthday on the 14/05/1980 and will be 46 years old"));
    EXPECT_EQ(FillReminderNotes(QStringLiteral("%date% / %anndate% / %YEAR%"), d(1980, 5, 14), d(2026, 5, 14), {}, {}),
              QStringLiteral("14/05/2026 / 14/05/1980 / 46"));
}

TEST(AnniversaryScanStart, Cases)
{
    // The start is the later of the last scanned day and 14 days ago. From 5 January 2026 that
    // limit is 22 December 2025, which also applies when no day has been stored.
    const QDate today = d(2026, 1, 5);
    EXPECT_EQ(AnniversaryScanStart(QDate(), today), d(2025, 12, 22));         // first start ever
    EXPECT_EQ(AnniversaryScanStart(d(2025, 6, 1), today), d(2025, 12, 22));   // long ago
    // The stored day itself is scanned again rather than the day after it. The scan does not
    // create a reminder twice, so the overlap adds no duplicates.
    EXPECT_EQ(AnniversaryScanStart(d(2026, 1, 2), today), d(2026, 1, 2));     // the last day again
    EXPECT_EQ(AnniversaryScanStart(d(2025, 12, 22), today), d(2025, 12, 22)); // exactly 14 days
}

TEST(ReminderStatusChoices, SortedWithTheExtraTexts)
{
    // The result joins the given texts with the fixed ones and sorts them. New, which is passed in
    // here, appears only once.
    EXPECT_EQ(ReminderStatusChoices({QStringLiteral("Called"), QStringLiteral("New")}),
              (QStringList{QStringLiteral("Called"), QStringLiteral("Finished"), QStringLiteral("New"),
                           QStringLiteral("See Details"), QStringLiteral("Waiting")}));
}

// ------------------------------------------------------------------------------------------
// Database

class AnnRemScan : public annremtest::AnnRemSiteTest
{
protected:
    // "staffno iannkey dd/mm/yyyy status" per reminder row, ordered.
    QStringList reminders()
    {
        const ResultSet rs = employee().select(
            QStringLiteral("select StaffNo, IAnnKey, DEvent, AStatus, MNotes from AnnRem order by IAnnKey, StaffNo, DEvent"));
        QStringList list;
        for (const QVariantList &r : rs.rows)
            list << QStringLiteral("%1 %2 %3 %4").arg(r.value(0).toString().trimmed(), r.value(1).toString(),
                                                      r.value(2).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                                                      r.value(3).toString().trimmed());
        return list;
    }
};

TEST_P(AnnRemScan, CreatesEachReminderOnceWithItsNotes)
{
    addDefinition(QStringLiteral("Birthday"), 1, QStringLiteral("DOB"), QStringLiteral("Anniversary"), 1,
                  0, QStringLiteral("%EMP% will be %Year% on %Date%"));
    // A definition naming a column that Master lacks must be passed over without stopping the scan
    // for the others.
    addDefinition(QStringLiteral("Bad column"), 2, QStringLiteral("NoSuchDate"), QStringLiteral("Anniversary"), 1, 0, {});
    const auto defs = ReadAnnDefinitions(vezoza());
    ASSERT_EQ(defs.size(), 2);
    // The window of 1 day covers 14 and 15 May, which catches E1 and E2. The return value is the
    // number of reminders created.
    EXPECT_EQ(ScanAnniversaryReminders(employee(), defs, d(2026, 5, 14), d(2026, 5, 14), *common->zqLogFile), 2);
    EXPECT_EQ(reminders(), (QStringList{QStringLiteral("E1 1 14/05/2026 New"), QStringLiteral("E2 1 15/05/2026 New")}));
    // The reminder's type is stored whole.
    EXPECT_EQ(employee().scalar(QStringLiteral("select ATYPE from AnnRem where StaffNo = 'E2'")).toString().trimmed(), QStringLiteral("Anniversary"));
    EXPECT_EQ(employee().scalar(QStringLiteral("select MNotes from AnnRem where StaffNo = 'E2'")).toString(),
              QStringLiteral("Bob Brown will be 36 on 15/05/2026"));
    // Scanning the next day again adds only the new day's employee.
    EXPECT_EQ(ScanAnniversaryReminders(employee(), defs, d(2026, 5, 15), d(2026, 5, 15), *common->zqLogFile), 1);
    EXPECT_EQ(reminders().size(), 3);
    // One change-log line per row created, after those of the two definitions.
    const QStringList lines = ReadAuditFile(common->zqLogFile->LogFileName());
    EXPECT_EQ(lines.filter(QStringLiteral("RI,")).size(), 2 + 3);
    // Each line names the data module and the query that keep its rows.
    QStringList datasets;
    for (const QString &line : lines.filter(QStringLiteral("RI,")))
        datasets << line.section(QLatin1Char(','), 5, 6);
    EXPECT_EQ(datasets, (QStringList{QStringLiteral("dmGlobal,qryAnnRem"), QStringLiteral("dmGlobal,qryAnnRem"), QStringLiteral("dmEmpHst,qryEmpRem"),
                                     QStringLiteral("dmEmpHst,qryEmpRem"), QStringLiteral("dmEmpHst,qryEmpRem")}));
    // Distinct keys from the system numbers.
    EXPECT_EQ(employee().scalar(QStringLiteral("select count(distinct IKey) from AnnRem")).toInt(), 3);
}

// The scan tells its window of every employee each definition looks at, the bar running over
// every employee of every definition: those without the date, and a definition without its
// column, pass their share over.
TEST_P(AnnRemScan, TheScanTellsItsProgressOverEveryEmployeeOfEveryDefinition)
{
    addDefinition(QStringLiteral("Birthday"), 1, QStringLiteral("DOB"), QStringLiteral("Anniversary"), 1, 0, {});
    addDefinition(QStringLiteral("Bad column"), 2, QStringLiteral("NoSuchDate"), QStringLiteral("Anniversary"), 1, 0, {});
    addDefinition(QStringLiteral("Service"), 3, QStringLiteral("DateOfJoin"), QStringLiteral("Anniversary"), 1, 0, {});
    QStringList told;
    QList<int> positions;
    int counted = 0;
    // The callback fills local variables captured by reference, which works because the calls are
    // made before the scan returns.
    ScanAnniversaryReminders(employee(), ReadAnnDefinitions(vezoza()), d(2026, 5, 14), d(2026, 5, 14), *common->zqLogFile,
                             [&](const QString &definition, const QString &staffNo, int position, int count) {
                                 told << definition + QStringLiteral(" - ") + staffNo;
                                 positions << position;
                                 counted = count;
                             });
    // Sorted because the order in which the employees are visited is not part of what is checked.
    told.sort();
    EXPECT_EQ(told, (QStringList{QStringLiteral("Birthday - E1"), QStringLiteral("Birthday - E2"), QStringLiteral("Birthday - E3"),
                                 QStringLiteral("Service - E1"), QStringLiteral("Service - E2"), QStringLiteral("Service - E4")}));
    // Definitions in name order: Bad column (1 to 4, none), Birthday (5 to 8), Service (9 to 12).
    std::sort(positions.begin(), positions.end());
    // With 4 employees and 3 definitions the total is 12. Bad column uses up 1 to 4 without a
    // call. Birthday reports three employees at 5 to 7, and the share of the one without a date of
    // birth, 8, is passed over at the end. Service does the same with 9 to 11 and 12.
    EXPECT_EQ(positions, (QList<int>{5, 6, 7, 9, 10, 11}));
    EXPECT_EQ(counted, 12);
}

TEST_P(AnnRemScan, OnceOffFiresOnlyInItsYear)
{
    // No days ahead and 5 years: the event is due only on the fifth anniversary of joining. The
    // results show E4 due in 2024 and E1 in 2026, although both scans use the same day of the
    // year.
    addDefinition(QStringLiteral("Five years"), 7, QStringLiteral("DateOfJoin"), QStringLiteral("Once Off"), 0, 5, {});
    const auto defs = ReadAnnDefinitions(vezoza());
    ScanAnniversaryReminders(employee(), defs, d(2024, 5, 15), d(2024, 5, 15), *common->zqLogFile);
    ScanAnniversaryReminders(employee(), defs, d(2026, 5, 15), d(2026, 5, 15), *common->zqLogFile);
    // E1 comes first because the list is ordered by staff number within a definition, although its
    // reminder was created by the later scan.
    EXPECT_EQ(reminders(), (QStringList{QStringLiteral("E1 7 15/05/2026 New"), QStringLiteral("E4 7 15/05/2024 New")}));
}

TEST_P(AnnRemScan, CountsAndListsOnlyTheVisibleEmployees)
{
    addDefinition(QStringLiteral("Birthday"), 1, QStringLiteral("DOB"), QStringLiteral("Anniversary"), 2, 0, {});
    // The window of 2 days runs from 14 to 16 May and creates reminders for E1, E2 and E3, whoever
    // may see them.
    ScanAnniversaryReminders(employee(), ReadAnnDefinitions(vezoza()), d(2026, 5, 14), d(2026, 5, 14), *common->zqLogFile);
    EXPECT_EQ(CountNewReminders(employee(), everyone()).value(1), 3);
    const QSet<QString> some{QStringLiteral("E1"), QStringLiteral("E3")};
    // Only E1 and E3 are in the set, so the reminder of E2 exists but is not counted.
    EXPECT_EQ(CountNewReminders(employee(), some).value(1), 2);
    const ResultSet key = employee().select(QStringLiteral("select IKey from AnnRem where StaffNo = 'E3'"));
    // The key was generated by the scan, so it is read back first: the update identifies its row
    // by staff number and key.
    UpdateReminderRow(employee(), QStringLiteral("E3"), key.rows.at(0).value(0).toInt(), QStringLiteral("AStatus"),
                      QStringLiteral("Finished"), *common->zqLogFile);
    // Finishing the reminder of E3 takes it out of both the details and the count, which leaves E1
    // alone.
    const auto details = ReadReminderDetails(employee(), 1, some);
    ASSERT_EQ(details.size(), 1);
    EXPECT_EQ(details[0].staffNo, QStringLiteral("E1"));
    EXPECT_EQ(details[0].event, d(2026, 5, 14));
    EXPECT_EQ(CountNewReminders(employee(), some).value(1), 1);
}

TEST_P(AnnRemScan, StartCheckScansTheMissedDaysOncePerDay)
{
    addDefinition(QStringLiteral("Birthday"), 1, QStringLiteral("DOB"), QStringLiteral("Anniversary"), 0, 0, {});
    const QString location = QStringLiteral("/data/company");
    // The last scanned day is stored per company location, so each location catches up on its own
    // missed days.
    const QString key = QStringLiteral("Lastdate_") + location;
    // First start: the last 14 days and today; the user is not told.
    EXPECT_EQ(RunAnniversaryStartCheck(employee(), vezoza(), *common->zqLogFile, location, QStringLiteral("jsmith"), everyone,
                                       d(2026, 5, 20)),
              0);
    EXPECT_EQ(reminders().size(), 3);
    // The day is stored even when the user is not told, so the next check starts from it.
    EXPECT_EQ(globalIni().readDate(QStringLiteral("CheckAnn"), key), d(2026, 5, 20));
    // An enabled user is told; a second check on the same day scans nothing.
    globalIni().writeBool(QStringLiteral("ANNREM"), QStringLiteral("jsmith"), true);
    // Deleting a reminder makes a repeated scan visible: scanning from 6 May again would bring E3
    // back and give 3 instead of 2.
    employee().execute(QStringLiteral("delete from AnnRem where StaffNo = 'E3'"));
    EXPECT_EQ(RunAnniversaryStartCheck(employee(), vezoza(), *common->zqLogFile, location, QStringLiteral("jsmith"), everyone,
                                       d(2026, 5, 20)),
              2);
    // Without a user name there is nobody to tell, so the result is 0 although new reminders
    // exist.
    EXPECT_EQ(RunAnniversaryStartCheck(employee(), vezoza(), *common->zqLogFile, location, QString(), everyone, d(2026, 5, 20)), 0);
    // Next day: only the stored day and today are scanned, so the removed row stays away.
    EXPECT_EQ(RunAnniversaryStartCheck(employee(), vezoza(), *common->zqLogFile, location, QStringLiteral("jsmith"), everyone,
                                       d(2026, 5, 21)),
              2);
    EXPECT_EQ(reminders().size(), 2);
}

// The reminders cover every employee the user may see, however many: the employee filter over
// the whole of Master (not the rows an open list has read so far, one packet of 200), without
// the employees the filter leaves out.
TEST_P(AnnRemScan, TheVisibleStaffAreEveryEmployeeTheEmployeeFilterLetsThrough)
{
    {
        // One transaction for all 246 inserts avoids a commit for each row. The inner block ends
        // the guard before the scan starts to work on the same database.
        TransactionGuard guard(employee());
        for (int n = 5; n <= 250; ++n)
            employee().execute(QStringLiteral("insert into Master (StaffNo, Forenames, Surname, DOB) values (:s, 'Pat', 'Quinn', :d)"),
                               {{QStringLiteral("s"), QStringLiteral("E%1").arg(n)}, {QStringLiteral("d"), QDate(1980, 5, 14)}});
        guard.commit();
    }
    addDefinition(QStringLiteral("Birthday"), 1, QStringLiteral("DOB"), QStringLiteral("Anniversary"), 0, 0, {});
    ScanAnniversaryReminders(employee(), ReadAnnDefinitions(vezoza()), d(2026, 5, 14), d(2026, 5, 14), *common->zqLogFile);
    // E1 and the 246 added share the birthday.
    const QSet<QString> everybody = StaffVisibleToUser(employee());
    // The fixture's 4 employees and the 246 added here make 250, more than one packet of 200, so a
    // list that was only partly read would fall short.
    EXPECT_EQ(everybody.size(), 250);
    EXPECT_EQ(CountNewReminders(employee(), everybody).value(1), 247);
    EXPECT_EQ(ReadReminderDetails(employee(), 1, everybody).size(), 247);

    // The employee filter of the list for the user's security code (here one that hides E1
    // and E7 from CLERK) decides who is seen.
    Database &central = RequireSystemDatabase(QStringLiteral("CentralGlobal"));
    ASSERT_EQ(useradmin::AddUser(central, QStringLiteral("jsmith"), false), QString());
    testsupport::setSecurityCode(central, QStringLiteral("jsmith"), QStringLiteral("CLERK"));
    // Takes the statement and the security code and returns the statement to run. Other codes get
    // it back unchanged. The condition is simply appended with its own WHERE, which works only for
    // a statement that does not have one yet.
    SetEmployeeFilterBuilder([](const QString &sql, const QString &code) {
        if (code != QLatin1String("CLERK"))
            return SqlStatement{sql, {}};
        return SqlStatement{sql + QStringLiteral(" where StaffNo not in (:a, :b)"),
                            {{QStringLiteral("a"), QStringLiteral("E1")}, {QStringLiteral("b"), QStringLiteral("E7")}}};
    });
    const QSet<QString> seen = StaffVisibleToUser(employee());
    // The builder is set through a free function and does not belong to the fixture, so it is
    // cleared as soon as the set has been read and before any check. Tests that run later then
    // start without the filter.
    SetEmployeeFilterBuilder({});
    // Two hidden employees leave 250 - 2 = 248. Both have the shared birthday, so the count of
    // reminders also drops by two, from 247 to 245.
    EXPECT_EQ(seen.size(), 248);
    EXPECT_FALSE(seen.contains(QStringLiteral("E1")));
    EXPECT_TRUE(seen.contains(QStringLiteral("E250")));
    EXPECT_EQ(CountNewReminders(employee(), seen).value(1), 245);
}

// Only the scan tests run once for each database kind. The plain rules above are ordinary tests
// and run a single time.
INSTANTIATE_TEST_SUITE_P(Drivers, AnnRemScan, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
