// The rows and audit lines the holiday jobs write on a seeded site, with the calculation
// library itself: the year end's archive and roll, the recalculation's master and absence
// sections (with the employee register) and the scheme wizard's apply. Each job's output is
// compared line by line with the figures the jobs gave when they worked one employee at a
// time, so that reading in sets and caching the library's scheme data change no result.

#include "AbsenceTestSite.h"
#include "Clock.h"
#include "Common.h"
#include "UnityId.h"
#include "koObjects.h"
#include "uHolSettings.h"
#include "uRecalc.h"
#include "uSchWiz.h"
#include "uWizEOY.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <tuple>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// Runs three holiday jobs on a small seeded site and compares the tables and audit lines they
// leave with literal expected text. SetUp fills the databases and then marks the end of the audit
// file, so a test sees only what its own job wrote. A test builds the library objects, runs the
// job, reads tables back through rows() or master() and the log through newAuditLines(), and hands
// both to expectLines(). The fixed clock and the reset system number keep dates, service days and
// keys repeatable. The tests share one seed, so changing an employee there shifts figures in
// several expected lists.
class HolidayJobsResults : public absencetest::LibrarySite
{
protected:
    // The order matters: the base class opens the site, seed() writes to it, and only then is the
    // audit position taken. Taken earlier, it would let any lines logged while seeding into the
    // expected lists.
    void SetUp() override
    {
        LibrarySite::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be tested
        // here before seed() touches the databases.
        if (IsSkipped())
            return;
        seed();
        auditStart = auditLines().size();
    }

    // Three schemes: bands by service with a carry of at most 5, grades, and a variable one;
    // nine employees across them, joiners and leavers, part-timers, one without a scheme,
    // staff numbers the register holds in another letter case.
    void seed()
    {
        addScheme(1, QStringLiteral("Bands"));
        addScheme(2, QStringLiteral("Grades"));
        addScheme(3, QStringLiteral("Variable"), QStringLiteral("Days"), true);
        // A limit of 5 caps what the year end carries: A01 has 11 days remaining and takes 5
        // forward, while A02 has 2 and takes 2. With weekends excluded, an absence from Friday to
        // Tuesday counts three days.
        testsupport::EditHolidayScheme(*dm, 1,
                                       {{QStringLiteral("LCarryOver"), QStringLiteral("True")}, {QStringLiteral("ICarryForward"), 5},
                                        {QStringLiteral("lIncludeWeekends"), QStringLiteral("False")}, {QStringLiteral("LIncludeExceptions"), QStringLiteral("False")}});
        // Leave comes from the pay grade here, not from service bands. The carry limit is 3, so
        // B05's 4.5 remaining days become 3 in the new year.
        testsupport::EditHolidayScheme(*dm, 2,
                                       {{QStringLiteral("LUseGrades"), QStringLiteral("True")}, {QStringLiteral("LCarryOver"), QStringLiteral("True")},
                                        {QStringLiteral("ICarryForward"), 3}});
        // No carry is switched on for this scheme, and the year end expects C06's 7 remaining days
        // to become 0. The rounding shows in c07: 18 days at 0.8 is 14.4, which comes out as 14.5.
        testsupport::EditHolidayScheme(*dm, 3, {{QStringLiteral("LRounding"), QStringLiteral("True")}, {QStringLiteral("IRoundingType"), 1}});
        // The tuples hold scheme, allowance, first and last service year. Scheme 1 gives 20 days
        // in the band 0 to 3 and 25 in the band 4 to 99. Scheme 3 has one band for any service,
        // and scheme 2 has none because it works by grade.
        for (const auto &[scheme, allowance, from, to] :
             {std::tuple{1, 20, 0, 3}, std::tuple{1, 25, 4, 99}, std::tuple{3, 18, 0, 99}})
            testsupport::AddServiceBand(*dm, scheme, {double(allowance), from, to});
        // LEAVE is the full-time figure for the grade. B05 on G2 at half time gets 22 * 0.5 = 11
        // days, and b04 on G1 at full time gets 30.
        for (const auto &[grade, leave] : {std::pair{"G1", 30}, std::pair{"G2", 22}})
            testsupport::AddPayScale(*dm, QLatin1String(grade), {{QStringLiteral("LEAVE"), leave}});
        // The results below count the jobs' keys from the site's first system number: the
        // set-up's own draws are given back.
        hr().execute(QStringLiteral("UPDATE SysNo SET iUnique = 0"));
        // One row for each case the expected lists depend on. Staff numbers mix upper and lower
        // case on purpose for the results: the lists below expect capitals to sort before small
        // letters, so b04 and c07 come after E09.
        const struct
        {
            const char *staffNo;
            // An invalid QVariant, as D08 has, leaves the employee without a scheme.
            QVariant scheme;
            QDate joined;
            // An empty date means still employed and is stored as null. E09 and c07 leave during
            // 2026, which takes them out of the archive and cuts their 2026 allowance to the part
            // of the year they worked.
            QDate left;
            // A null pointer gives a null AGrade and also no PayHist row. Only the two employees
            // on the grades scheme have one.
            const char *grade;
            // The share of full time, by which the scheme's days are multiplied: A03 gets 20 * 0.6
            // = 12 for a full year.
            double wte;
            // The year end carries from this figure, so the values lie on both sides of the
            // limits: 11, 9 and 8 are over the 5 of scheme 1, 2 is under it, and the -1 of b04
            // must carry 0 and not a debt.
            double remaining;
            // "True" marks an allowance set by hand. C06 keeps its 10 days through the year end
            // and the recalculation, though its scheme's band says 18, but the scheme wizard still
            // replaces them.
            const char *manual;
        } employees[] = {
            {"A01", 1, QDate(2015, 1, 1), {}, nullptr, 1, 11, "False"},     {"A02", 1, QDate(2024, 4, 15), {}, nullptr, 1, 2, "False"},
            {"A03", 1, QDate(2026, 7, 1), {}, nullptr, 0.6, 9, "False"},    {"b04", 2, QDate(2020, 1, 1), {}, "G1", 1, -1, "False"},
            {"B05", 2, QDate(2020, 1, 1), {}, "G2", 0.5, 4.5, "False"},     {"C06", 3, QDate(2019, 9, 1), {}, nullptr, 1, 7, "True"},
            {"c07", 3, QDate(2021, 2, 1), QDate(2026, 10, 31), nullptr, 0.8, 3, "False"},
            {"D08", QVariant(), QDate(2022, 1, 1), {}, nullptr, 1, 5, "False"}, {"E09", 1, QDate(2010, 6, 1), QDate(2026, 3, 31), nullptr, 1, 8, "False"},
        };
        // Counts the PayHist rows and also moves the birth dates, so it rises only for employees
        // with a grade. A01 to b04 are born on 1 May 1980, B05 on 2 May and C06 onwards on 3 May,
        // which is what the register list expects. Adding a graded employee would shift the dates
        // of those after it.
        int key = 0;
        for (const auto &e : employees) {
            const QString staffNo = QLatin1String(e.staffNo);
            // The allowance, carry, taken and extra days are not given here. The audit lines show
            // what they start from: 10, 2, 3 and 1.
            addEmployee(employee(), staffNo, e.scheme,
                        {{QStringLiteral("DateOfJoin"), absencetest::at(e.joined.year(), e.joined.month(), e.joined.day())},
                         {QStringLiteral("DateOfLeaving"), e.left.isValid() ? QVariant(absencetest::at(e.left.year(), e.left.month(), e.left.day())) : QVariant()},
                         {QStringLiteral("DOB"), absencetest::at(1980, 5, 1 + key)},
                         {QStringLiteral("NWTE"), e.wte},
                         {QStringLiteral("LeaveRemaining"), e.remaining},
                         {QStringLiteral("LManHol"), QLatin1String(e.manual)},
                         {QStringLiteral("AGrade"), e.grade ? QVariant(QLatin1String(e.grade)) : QVariant()}});
            // The pay record begins before both leave years used in the tests and is active, so
            // the grade holds throughout 2026 and 2027.
            if (e.grade)
                testsupport::TestSite::insertRow(employee(), QStringLiteral("PayHist"),
                                                 {{QStringLiteral("StaffNo"), staffNo}, {QStringLiteral("IKey"), ++key},
                                                  {QStringLiteral("FromDate"), absencetest::at(2025, 1, 1)},
                                                  {QStringLiteral("AGrade"), QLatin1String(e.grade)}, {QStringLiteral("LActive"), QStringLiteral("TRUE")}});
            // The register holds some numbers in the other letter case, and one with an old name.
            if (staffNo.startsWith(QLatin1Char('b')) || staffNo.startsWith(QLatin1Char('B')))
                testsupport::TestSite::insertRow(hr(), QStringLiteral("t_HRLnk"),
                                                 {{QStringLiteral("STAFFNO"), staffNo.toUpper() == staffNo ? staffNo.toLower() : staffNo.toUpper()},
                                                  {QStringLiteral("AName"), QStringLiteral("Old Name")}, {QStringLiteral("aDatabase"), QStringLiteral("Old")}});
        }
        // The two extra days fall in February 2027. The year end's roll into 2027 therefore gives
        // A01 2 extra days, while the recalculation of 2026 finds none and sets the seeded 1 to 0.
        testsupport::TestSite::insertRow(employee(), QStringLiteral("ExtraDays"),
                                         {{QStringLiteral("StaffNo"), QStringLiteral("A01")}, {QStringLiteral("IKey"), 1},
                                          {QStringLiteral("DExtra"), absencetest::at(2027, 2, 1)}, {QStringLiteral("NExtra"), 2}});
        // Numbers the absences from 1 to 4 in the order listed. These are the IAbsNo values
        // expected in tAbsDate, and they do not draw on the system number.
        int absence = 0;
        // DaysLost is given apart from the dates, so the two can differ: A01 is away on three
        // dates but loses 2.5 days, and c07 loses half of a single day. A02's absence runs from
        // Friday 6 to Tuesday 10 March and so spans a weekend. Cost 100 less deduction 5 gives the
        // TotalCost of 95 expected after the recalculation.
        for (const auto &[staffNo, start, end, days] :
             {std::tuple{"A01", QDate(2026, 2, 2), QDate(2026, 2, 4), "2.5"}, std::tuple{"A02", QDate(2026, 3, 6), QDate(2026, 3, 10), "3"},
              std::tuple{"b04", QDate(2026, 5, 4), QDate(2026, 5, 8), "5"}, std::tuple{"c07", QDate(2026, 8, 3), QDate(2026, 8, 3), "0.5"}})
            testsupport::TestSite::insertRow(employee(), QStringLiteral("Absence"),
                                             {{QStringLiteral("StaffNo"), QLatin1String(staffNo)}, {QStringLiteral("IKey"), ++absence},
                                              {QStringLiteral("StartDate"), absencetest::at(start.year(), start.month(), start.day())},
                                              {QStringLiteral("EndDate"), absencetest::at(end.year(), end.month(), end.day())},
                                              {QStringLiteral("DaysLost"), QLatin1String(days)}, {QStringLiteral("NCost"), 100},
                                              {QStringLiteral("NPayDed"), 5}, {QStringLiteral("IsAnnualLeave"), QStringLiteral("TRUE")},
                                              {QStringLiteral("ISchemeID"), 1}, {QStringLiteral("LActive"), QStringLiteral("TRUE")}});
    }

    // Turns a database value into text that does not depend on the type a driver returns for it.
    // Dates become ISO dates without their time, numbers get two places, and other text is
    // trimmed.
    static QString text(const QVariant &v)
    {
        // Null gives an empty cell, and so does an empty string further down, so the expected
        // lists cannot tell the two apart.
        if (v.isNull() || !v.isValid())
            return {};
        switch (v.metaType().id()) {
        case QMetaType::QDateTime:
        case QMetaType::QDate:
            return v.toDate().toString(Qt::ISODate);
        case QMetaType::Double:
        case QMetaType::Float:
            return QString::number(v.toDouble(), 'f', 2);
        default: {
            // Numbers as the columns hold them: two places on every driver.
            bool number = false;
            // A driver may hand over a number as an integer, a decimal or a string, so whatever
            // parses as a number is treated as one: scheme key 1 reads "1.00". A text column
            // holding only digits would change in the same way; the staff numbers here begin with
            // a letter and stay as they are.
            const double d = v.toString().toDouble(&number);
            // Trimming hides outer spaces. The recalculated PostName has a leading space in the
            // audit line, " A Surname A01", but none in the master list.
            return number ? QString::number(d, 'f', 2) : v.toString().trimmed();
        }
        }
    }

    // Gives one line per row, cells joined by a bar in the order of the SELECT. The query needs an
    // ORDER BY that settles the order, since the lines are compared by position.
    QStringList rows(Database &db, const QString &sql)
    {
        QStringList lines;
        for (const QVariantList &row : db.select(sql).rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << text(v);
            lines << cells.join(QLatin1Char('|'));
        }
        return lines;
    }

    // The file may not exist until something has been logged. That case counts as no lines, which
    // makes auditStart 0 and not a failed read.
    QStringList auditLines() { return QFileInfo::exists(log().LogFileName()) ? ReadAuditFile(log().LogFileName()) : QStringList(); }

    // The audit lines written since the site was seeded, their moments left out.
    QStringList newAuditLines()
    {
        // Matches a date and time with a single space between them, seconds optional. The stamp at
        // the head of an audit line has a comma there, so it stays and is compared with the fixed
        // clock. Plain dates such as PERIODSTART also stay; in the lists below only the RolledOn
        // value is replaced.
        static const QRegularExpression moment(QStringLiteral("\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}(:\\d{2})?"));
        // Reads the whole file again and drops the lines that were there when SetUp finished. This
        // relies on the log only growing during a test.
        QStringList lines = auditLines().mid(auditStart);
        for (QString &line : lines)
            line.replace(moment, QStringLiteral("<moment>"));
        return lines;
    }

    // The leave columns of every employee, including those a job should have left alone, so that
    // an unwanted change shows up too. NServiceDays and DSchEffDate stay empty unless the
    // recalculation fills them.
    QStringList master()
    {
        return rows(employee(), QStringLiteral("SELECT StaffNo, ISchemeId, PostName, LeaveAllowance, LeaveCF, LeaveTaken, nExtraDays,"
                                               " LeaveRemaining, NServiceDays, DSchEffDate FROM Master ORDER BY StaffNo"));
    }

    // Holds the time at half past nine on 20 December 2026. It is a member with an initializer, so
    // it is in force before SetUp runs. The expected lists rest on both parts: the date and time
    // head the audit lines, and the time of day is the .3958 (9.5 / 24) in the service days.
    wallclock::ScopedClock clock{QDateTime(QDate(2026, 12, 20), QTime(9, 30))};
    // Number of audit lines present after seeding, set at the end of SetUp.
    qsizetype auditStart = 0;
};

// Compares two lists by position. The checks do not stop the test, so one wrong table still lets
// the later ones be reported in the same run.
void expectLines(const QStringList &got, const QStringList &expected, const char *what)
{
    // On a different length the full list is printed, because one line too many or too few makes
    // the comparisons by position below hard to read.
    EXPECT_EQ(got.size(), expected.size()) << what << ":\n" << got.join(QLatin1Char('\n')).toStdString();
    // Stops at the shorter list, so a missing line cannot lead to an index past the end.
    for (qsizetype i = 0; i < qMin(got.size(), expected.size()); ++i)
        EXPECT_EQ(got[i], expected[i]) << what << " line " << i;
}

// Follows the order of a real run: archive the old year, move the leave year, then roll. The
// archive has to come first, because the roll overwrites the Master figures it records.
TEST_P(HolidayJobsResults, YearEndArchiveAndRoll)
{
    const YearEndSchemes schemes = ReadYearEndSchemes(hr());
    const YearEndPeriod period{QDate(2026, 1, 1), QDate(2026, 12, 31)};
    WriteYearEndArchive(employee(), BuildYearEndReview(employee(), schemes, period, true), period, log());
    // The library reads the new leave year from Params, as after the run moved it.
    StoreLeaveYear(dm->qryParams, QDate(2027, 1, 1), QDate(2027, 12, 31));
    // Closes the dataset so that the values just stored are not served from rows already open when
    // the library object is made next.
    dm->qryParams.close();
    // Made only after the leave year has moved, since its figures must be for 2027. Made for 2026,
    // it would give A03, who joined in July 2026, about half a year's leave and not 12 days.
    const std::unique_ptr<YearEndAllowances> library = LibraryAllowances();
    const YearEndRollResult result = RollHolidayYear(employee(), schemes, QDate(2027, 1, 1), QDate(2027, 12, 31), log(), *library);
    // The count takes in the two leavers and also D08, who is reported as an error below but still
    // has its figures cleared.
    EXPECT_EQ(result.rolled, 9);
    // The employee without a scheme keeps nothing and is named.
    ASSERT_EQ(result.errors.size(), 1);
    // Reading the first error is sound only because the ASSERT above ends the test when the list
    // is empty.
    EXPECT_TRUE(result.errors[0].startsWith(QStringLiteral("Skipped D08 -"))) << result.errors[0].toStdString();
    // Seven rows for nine employees: E09 and c07 left during the period and are not archived. The
    // figures are those of Master before the roll, copied and not worked out again: A01 shows 11
    // remaining, though 10 + 1 + 2 - 3 is 10.
    expectLines(rows(employee(), QStringLiteral("SELECT STAFFNO, AllowanceName, AllowanceKey, periodName, PeriodStart, PeriodEnd, Allowance,"
                                                " extradays, CarryForward, AllowanceUsed, Allowanceremaining FROM EmpEOY ORDER BY STAFFNO")),
                {
                    QStringLiteral("A01|Bands|1.00|Holidays Allowance for 01/01/2026 until 31/12/2026|2026-01-01|2026-12-31|10.00|1.00|2.00|3.00|11.00"),
                    QStringLiteral("A02|Bands|1.00|Holidays Allowance for 01/01/2026 until 31/12/2026|2026-01-01|2026-12-31|10.00|1.00|2.00|3.00|2.00"),
                    QStringLiteral("A03|Bands|1.00|Holidays Allowance for 01/01/2026 until 31/12/2026|2026-01-01|2026-12-31|10.00|1.00|2.00|3.00|9.00"),
                    QStringLiteral("B05|Grades|2.00|Holidays Allowance for 01/01/2026 until 31/12/2026|2026-01-01|2026-12-31|10.00|1.00|2.00|3.00|4.50"),
                    QStringLiteral("C06|Variable|3.00|Holidays Allowance for 01/01/2026 until 31/12/2026|2026-01-01|2026-12-31|10.00|1.00|2.00|3.00|7.00"),
                    QStringLiteral("D08|||Holidays Allowance for 01/01/2026 until 31/12/2026|2026-01-01|2026-12-31|10.00|1.00|2.00|3.00|5.00"),
                    QStringLiteral("b04|Grades|2.00|Holidays Allowance for 01/01/2026 until 31/12/2026|2026-01-01|2026-12-31|10.00|1.00|2.00|3.00|-1.00")}, "archive");
    // Taken starts again at 0 and remaining is allowance plus carry plus extra days: A01 has 25 +
    // 5 + 2 = 32. A02 completes three years in April 2027 and moves up a band within the year, so
    // its 23.56 lies between 20 and 25. Leavers are rolled like the others, with a full year's
    // allowance.
    expectLines(master(), {
                    QStringLiteral("A01|1.00||25.00|5.00|0.00|2.00|32.00||"),
                    QStringLiteral("A02|1.00||23.56|2.00|0.00|0.00|25.56||"),
                    QStringLiteral("A03|1.00||12.00|5.00|0.00|0.00|17.00||"),
                    QStringLiteral("B05|2.00||11.00|3.00|0.00|0.00|14.00||"),
                    QStringLiteral("C06|3.00||10.00|0.00|0.00|0.00|10.00||"),
                    QStringLiteral("D08|||0.00|0.00|0.00|0.00|0.00||"),
                    QStringLiteral("E09|1.00||25.00|5.00|0.00|0.00|30.00||"),
                    QStringLiteral("b04|2.00||30.00|0.00|0.00|0.00|30.00||"),
                    QStringLiteral("c07|3.00||14.50|0.00|0.00|0.00|14.50||")}, "master");
    // The order is part of the result: the seven archive inserts, the change of leave year, nine
    // Master changes and the closing EmpEOYRoll line. IKEY runs from 1 to 7 because seed() set the
    // system number back to 0. Numbers appear here unpadded and dates with the day first, unlike
    // in the table lists.
    expectLines(newAuditLines(), {
                    QStringLiteral("RI,20/12/2026,09:30:00,ANNE,Default,frmWizEOY,EmpEOY,STAFFNO,A01,IKEY,1,ALLOWANCENAME,Bands,ALLOWANCEKEY,1,PERIODNAME,Holidays Allowance for 01/01/2026 until 31/12/2026,PERIODSTART,01/01/2026,PERIODEND,31/12/2026,EXTRADAYS,1,CARRYFORWARD,2,ALLOWANCE,10,ALLOWANCEUSED,3,ALLOWANCEREMAINING,11"),
                    QStringLiteral("RI,20/12/2026,09:30:00,ANNE,Default,frmWizEOY,EmpEOY,STAFFNO,A02,IKEY,2,ALLOWANCENAME,Bands,ALLOWANCEKEY,1,PERIODNAME,Holidays Allowance for 01/01/2026 until 31/12/2026,PERIODSTART,01/01/2026,PERIODEND,31/12/2026,EXTRADAYS,1,CARRYFORWARD,2,ALLOWANCE,10,ALLOWANCEUSED,3,ALLOWANCEREMAINING,2"),
                    QStringLiteral("RI,20/12/2026,09:30:00,ANNE,Default,frmWizEOY,EmpEOY,STAFFNO,A03,IKEY,3,ALLOWANCENAME,Bands,ALLOWANCEKEY,1,PERIODNAME,Holidays Allowance for 01/01/2026 until 31/12/2026,PERIODSTART,01/01/2026,PERIODEND,31/12/2026,EXTRADAYS,1,CARRYFORWARD,2,ALLOWANCE,10,ALLOWANCEUSED,3,ALLOWANCEREMAINING,9"),
                    QStringLiteral("RI,20/12/2026,09:30:00,ANNE,Default,frmWizEOY,EmpEOY,STAFFNO,B05,IKEY,4,ALLOWANCENAME,Grades,ALLOWANCEKEY,2,PERIODNAME,Holidays Allowance for 01/01/2026 until 31/12/2026,PERIODSTART,01/01/2026,PERIODEND,31/12/2026,EXTRADAYS,1,CARRYFORWARD,2,ALLOWANCE,10,ALLOWANCEUSED,3,ALLOWANCEREMAINING,4.5"),
                    QStringLiteral("RI,20/12/2026,09:30:00,ANNE,Default,frmWizEOY,EmpEOY,STAFFNO,C06,IKEY,5,ALLOWANCENAME,Variable,ALLOWANCEKEY,3,PERIODNAME,Holidays Allowance for 01/01/2026 until 31/12/2026,PERIODSTART,01/01/2026,PERIODEND,31/12/2026,EXTRADAYS,1,CARRYFORWARD,2,ALLOWANCE,10,ALLOWANCEUSED,3,ALLOWANCEREMAINING,7"),
                    QStringLiteral("RI,20/12/2026,09:30:00,ANNE,Default,frmWizEOY,EmpEOY,STAFFNO,D08,IKEY,6,ALLOWANCENAME,,ALLOWANCEKEY,,PERIODNAME,Holidays Allowance for 01/01/2026 until 31/12/2026,PERIODSTART,01/01/2026,PERIODEND,31/12/2026,EXTRADAYS,1,CARRYFORWARD,2,ALLOWANCE,10,ALLOWANCEUSED,3,ALLOWANCEREMAINING,5"),
                    QStringLiteral("RI,20/12/2026,09:30:00,ANNE,Default,frmWizEOY,EmpEOY,STAFFNO,b04,IKEY,7,ALLOWANCENAME,Grades,ALLOWANCEKEY,2,PERIODNAME,Holidays Allowance for 01/01/2026 until 31/12/2026,PERIODSTART,01/01/2026,PERIODEND,31/12/2026,EXTRADAYS,1,CARRYFORWARD,2,ALLOWANCE,10,ALLOWANCEUSED,3,ALLOWANCEREMAINING,-1"),
                    // The leave year saved on to the next one above.
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,dmGlobal,qryParams,CurrentLeaveYear,2026,2027,LeaveYearStartMonth,1,1,"
                                   "LeaveYearStartDay,1,1,LeaveYearEndDate,31/12/2026,31/12/2027,LeaveYearEndMonth,12,12,LeaveYearEndDay,31,31,Units,,"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmWizEOY,Master,StaffNo,A01,A01,LeaveAllowance,10,25,LeaveTaken,3,0,LeaveCF,2,5,nExtraDays,1,2,LeaveRemaining,11,32"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmWizEOY,Master,StaffNo,A02,A02,LeaveAllowance,10,23.56,LeaveTaken,3,0,LeaveCF,2,2,nExtraDays,1,0,LeaveRemaining,2,25.56"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmWizEOY,Master,StaffNo,A03,A03,LeaveAllowance,10,12,LeaveTaken,3,0,LeaveCF,2,5,nExtraDays,1,0,LeaveRemaining,9,17"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmWizEOY,Master,StaffNo,B05,B05,LeaveAllowance,10,11,LeaveTaken,3,0,LeaveCF,2,3,nExtraDays,1,0,LeaveRemaining,4.5,14"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmWizEOY,Master,StaffNo,C06,C06,LeaveAllowance,10,10,LeaveTaken,3,0,LeaveCF,2,0,nExtraDays,1,0,LeaveRemaining,7,10"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmWizEOY,Master,StaffNo,D08,D08,LeaveAllowance,10,0,LeaveTaken,3,0,LeaveCF,2,0,nExtraDays,1,0,LeaveRemaining,5,0"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmWizEOY,Master,StaffNo,E09,E09,LeaveAllowance,10,25,LeaveTaken,3,0,LeaveCF,2,5,nExtraDays,1,0,LeaveRemaining,8,30"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmWizEOY,Master,StaffNo,b04,b04,LeaveAllowance,10,30,LeaveTaken,3,0,LeaveCF,2,0,nExtraDays,1,0,LeaveRemaining,-1,30"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmWizEOY,Master,StaffNo,c07,c07,LeaveAllowance,10,14.5,LeaveTaken,3,0,LeaveCF,2,0,nExtraDays,1,0,LeaveRemaining,3,14.5"),
                    QStringLiteral("RI,20/12/2026,09:30:00,ANNE,Default,frmWizEOY,EmpEOYRoll,LeaveYearEnd,31/12/2027,RolledOn,<moment>")}, "audit");
    // No message box may have been raised, as the jobs are to report through their results and the
    // log.
    EXPECT_EQ(boxTexts(), QStringList());
}

// Runs the two sections one after the other over the 2026 leave year and checks the four tables
// they write as well as the log. The sections share one context, so they work with the same dates,
// library objects and set size.
TEST_P(HolidayJobsResults, RecalculationOfMasterDetailsAndAbsences)
{
    RecalcLibraryObjects objects = LibraryRecalcObjects();
    RecalcContext c{employee(), hr(), log()};
    // The context is given the library pointer held by objects, so objects has to outlive the
    // calls below.
    c.library = objects.library;
    // The same day as the fixed clock. If the two differed, ages and service days could be counted
    // to different dates.
    c.today = QDate(2026, 12, 20);
    c.leaveYearStart = QDate(2026, 1, 1);
    c.leaveYearEnd = QDate(2026, 12, 31);
    // Smaller than the nine employees, so the master section has to pass from one set to the next,
    // and the last set is not full. The results must not show where the sets meet.
    c.batchSize = 4;
    QStringList errors;
    RecalcMasterDetails(c, &errors);
    RecalcAbsences(c);
    expectLines(errors, {}, "errors");
    // Remaining is allowance plus carry plus extra less the days lost: A01 has 25 + 2 + 0 - 2.5 =
    // 24.5. Service counts both end days: A01 has 4372 days plus the morning's fraction, while E09
    // stops at its leaving date with 5783 exactly. E09's allowance covers 90 of 365 days, 25 * 90
    // / 365 = 6.16. D08, without a scheme, and C06, set by hand, keep their 10 days.
    expectLines(master(), {
                    QStringLiteral("A01|1.00|A Surname A01|25.00|2.00|2.50|0.00|24.50|4372.40|2015-01-01"),
                    QStringLiteral("A02|1.00|A Surname A02|20.00|2.00|3.00|0.00|19.00|980.40|2024-04-15"),
                    QStringLiteral("A03|1.00|A Surname A03|6.01|2.00|0.00|0.00|8.01|173.40|2026-07-01"),
                    QStringLiteral("B05|2.00|A Surname B05|11.00|2.00|0.00|0.00|13.00|2546.40|2020-01-01"),
                    QStringLiteral("C06|3.00|A Surname C06|10.00|2.00|0.00|0.00|12.00|2668.40|"),
                    QStringLiteral("D08||A Surname D08|10.00|2.00|0.00|0.00|12.00|1815.40|2022-01-01"),
                    QStringLiteral("E09|1.00|A Surname E09|6.16|2.00|0.00|0.00|8.16|5783.00|2010-06-01"),
                    QStringLiteral("b04|2.00|A Surname b04|30.00|2.00|5.00|0.00|27.00|2546.40|2020-01-01"),
                    QStringLiteral("c07|3.00|A Surname c07|12.00|2.00|0.50|0.00|13.50|2099.00|2021-02-01")}, "master");
    // B04 and b05 keep the letter case the register already had, but their old name and database
    // are replaced. One row for each employee proves that the match ignored case; an exact match
    // would have added b04 and B05 as further rows.
    expectLines(rows(hr(), QStringLiteral("SELECT STAFFNO, AName, aDatabase, aForeNames, aSurname, DDOB FROM t_HRLnk ORDER BY STAFFNO")), {
                    QStringLiteral("A01|A Surname A01|Default|Anne|Surname A01|1980-05-01"),
                    QStringLiteral("A02|A Surname A02|Default|Anne|Surname A02|1980-05-01"),
                    QStringLiteral("A03|A Surname A03|Default|Anne|Surname A03|1980-05-01"),
                    QStringLiteral("B04|A Surname b04|Default|Anne|Surname b04|1980-05-01"),
                    QStringLiteral("C06|A Surname C06|Default|Anne|Surname C06|1980-05-03"),
                    QStringLiteral("D08|A Surname D08|Default|Anne|Surname D08|1980-05-03"),
                    QStringLiteral("E09|A Surname E09|Default|Anne|Surname E09|1980-05-03"),
                    QStringLiteral("b05|A Surname B05|Default|Anne|Surname B05|1980-05-02"),
                    QStringLiteral("c07|A Surname c07|Default|Anne|Surname c07|1980-05-03")}, "register");
    // Day, month and year are split out of StartDate, and the total is the cost of 100 less the
    // deduction of 5.
    expectLines(rows(employee(), QStringLiteral("SELECT StaffNo, IKey, SDay, SMonth, SYear, TotalCost, LActive FROM Absence ORDER BY IKey")), {
                    QStringLiteral("A01|1.00|2.00|2.00|2026.00|95.00|TRUE"),
                    QStringLiteral("A02|2.00|6.00|3.00|2026.00|95.00|TRUE"),
                    QStringLiteral("b04|3.00|4.00|5.00|2026.00|95.00|TRUE"),
                    QStringLiteral("c07|4.00|3.00|8.00|2026.00|95.00|TRUE")}, "absences");
    // One row for each day counted, of duration 1 even where DaysLost holds a half: c07 has a full
    // row for its 0.5 day. A02 has no rows for 7 and 8 March, which are a Saturday and a Sunday.
    expectLines(rows(employee(), QStringLiteral("SELECT Staffno, IAbsNo, DDate, NDuration FROM tAbsDate ORDER BY IAbsNo, DDate")), {
                    QStringLiteral("A01|1.00|2026-02-02|1.00"),
                    QStringLiteral("A01|1.00|2026-02-03|1.00"),
                    QStringLiteral("A01|1.00|2026-02-04|1.00"),
                    QStringLiteral("A02|2.00|2026-03-06|1.00"),
                    QStringLiteral("A02|2.00|2026-03-09|1.00"),
                    QStringLiteral("A02|2.00|2026-03-10|1.00"),
                    QStringLiteral("b04|3.00|2026-05-04|1.00"),
                    QStringLiteral("b04|3.00|2026-05-05|1.00"),
                    QStringLiteral("b04|3.00|2026-05-06|1.00"),
                    QStringLiteral("b04|3.00|2026-05-07|1.00"),
                    QStringLiteral("b04|3.00|2026-05-08|1.00"),
                    QStringLiteral("c07|4.00|2026-08-03|1.00")}, "days");
    // The Master changes come first, then the four Absence changes, then the twelve day inserts,
    // whose Ikey runs on from 1 across the absences. Values stand here before text() cuts them to
    // two places: A03's allowance is 6.012 in the log and 6.01 in the table.
    expectLines(newAuditLines(), {
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmRecalc,Master,StaffNo,A01,A01,PostName,, A Surname A01,SAge,,46,DSchEffDate,,01/01/2015,LeaveAllowance,10,25,NExtraDays,1,0,LeaveTaken,3,2.5,LeaveRemaining,11,24.5,NServiceDays,,4372.39583333334,PayBasis,,,PayPeriod,,,NPay,,,ContractualHours,,,AllowOvertime,,,AGrade,,,Spare4,,,ACurrency,,,PointOnScale,,"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmRecalc,Master,StaffNo,A02,A02,PostName,, A Surname A02,SAge,,46,DSchEffDate,,15/04/2024,LeaveAllowance,10,20,NExtraDays,1,0,LeaveTaken,3,3,LeaveRemaining,2,19,NServiceDays,,980.395833333336,PayBasis,,,PayPeriod,,,NPay,,,ContractualHours,,,AllowOvertime,,,AGrade,,,Spare4,,,ACurrency,,,PointOnScale,,"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmRecalc,Master,StaffNo,A03,A03,PostName,, A Surname A03,SAge,,46,DSchEffDate,,01/07/2026,LeaveAllowance,10,6.012,NExtraDays,1,0,LeaveTaken,3,0,LeaveRemaining,9,8.012,NServiceDays,,173.395833333336,PayBasis,,,PayPeriod,,,NPay,,,ContractualHours,,,AllowOvertime,,,AGrade,,,Spare4,,,ACurrency,,,PointOnScale,,"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmRecalc,Master,StaffNo,B05,B05,PostName,, A Surname B05,SAge,,46,DSchEffDate,,01/01/2020,LeaveAllowance,10,11,NExtraDays,1,0,LeaveTaken,3,0,LeaveRemaining,4.5,13,NServiceDays,,2546.39583333334,PayBasis,,,PayPeriod,,,NPay,,,ContractualHours,,,AllowOvertime,,,AGrade,G2,G2,Spare4,,,ACurrency,,,PointOnScale,,"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmRecalc,Master,StaffNo,C06,C06,PostName,, A Surname C06,SAge,,46,DSchEffDate,,,LeaveAllowance,10,10,NExtraDays,1,0,LeaveTaken,3,0,LeaveRemaining,7,12,NServiceDays,,2668.39583333334,PayBasis,,,PayPeriod,,,NPay,,,ContractualHours,,,AllowOvertime,,,AGrade,,,Spare4,,,ACurrency,,,PointOnScale,,"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmRecalc,Master,StaffNo,D08,D08,PostName,, A Surname D08,SAge,,46,DSchEffDate,,01/01/2022,LeaveAllowance,10,10,NExtraDays,1,0,LeaveTaken,3,0,LeaveRemaining,5,12,NServiceDays,,1815.39583333334,PayBasis,,,PayPeriod,,,NPay,,,ContractualHours,,,AllowOvertime,,,AGrade,,,Spare4,,,ACurrency,,,PointOnScale,,"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmRecalc,Master,StaffNo,E09,E09,PostName,, A Surname E09,SAge,,46,DSchEffDate,,01/06/2010,LeaveAllowance,10,6.16,NExtraDays,1,0,LeaveTaken,3,0,LeaveRemaining,8,8.16,NServiceDays,,5783,PayBasis,,,PayPeriod,,,NPay,,,ContractualHours,,,AllowOvertime,,,AGrade,,,Spare4,,,ACurrency,,,PointOnScale,,"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmRecalc,Master,StaffNo,b04,b04,PostName,, A Surname b04,SAge,,46,DSchEffDate,,01/01/2020,LeaveAllowance,10,30,NExtraDays,1,0,LeaveTaken,3,5,LeaveRemaining,-1,27,NServiceDays,,2546.39583333334,PayBasis,,,PayPeriod,,,NPay,,,ContractualHours,,,AllowOvertime,,,AGrade,G1,G1,Spare4,,,ACurrency,,,PointOnScale,,"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmRecalc,Master,StaffNo,c07,c07,PostName,, A Surname c07,SAge,,46,DSchEffDate,,01/02/2021,LeaveAllowance,10,12,NExtraDays,1,0,LeaveTaken,3,0.5,LeaveRemaining,3,13.5,NServiceDays,,2099,PayBasis,,,PayPeriod,,,NPay,,,ContractualHours,,,AllowOvertime,,,AGrade,,,Spare4,,,ACurrency,,,PointOnScale,,"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmRecalc,Absence,StaffNo,A01,A01,IKey,1,1,SDay,,2,SMonth,,2,SYear,,2026,DayName,,Mon,TotalCost,,95,IsAnnualLeave,TRUE,TRUE,LService,,False,LActive,TRUE,TRUE"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmRecalc,Absence,StaffNo,A02,A02,IKey,2,2,SDay,,6,SMonth,,3,SYear,,2026,DayName,,Fri,TotalCost,,95,IsAnnualLeave,TRUE,TRUE,LService,,False,LActive,TRUE,TRUE"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmRecalc,Absence,StaffNo,b04,b04,IKey,3,3,SDay,,4,SMonth,,5,SYear,,2026,DayName,,Mon,TotalCost,,95,IsAnnualLeave,TRUE,TRUE,LService,,False,LActive,TRUE,TRUE"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmRecalc,Absence,StaffNo,c07,c07,IKey,4,4,SDay,,3,SMonth,,8,SYear,,2026,DayName,,Mon,TotalCost,,95,IsAnnualLeave,TRUE,TRUE,LService,,False,LActive,TRUE,TRUE"),
                    QStringLiteral("RI,20/12/2026,09:30:00,ANNE,Default,frmRecalc,tAbsDate,Staffno,A01,IAbsNo,1,Ikey,1,DDate,02/02/2026,NDuration,1"),
                    QStringLiteral("RI,20/12/2026,09:30:00,ANNE,Default,frmRecalc,tAbsDate,Staffno,A01,IAbsNo,1,Ikey,2,DDate,03/02/2026,NDuration,1"),
                    QStringLiteral("RI,20/12/2026,09:30:00,ANNE,Default,frmRecalc,tAbsDate,Staffno,A01,IAbsNo,1,Ikey,3,DDate,04/02/2026,NDuration,1"),
                    QStringLiteral("RI,20/12/2026,09:30:00,ANNE,Default,frmRecalc,tAbsDate,Staffno,A02,IAbsNo,2,Ikey,4,DDate,06/03/2026,NDuration,1"),
                    QStringLiteral("RI,20/12/2026,09:30:00,ANNE,Default,frmRecalc,tAbsDate,Staffno,A02,IAbsNo,2,Ikey,5,DDate,09/03/2026,NDuration,1"),
                    QStringLiteral("RI,20/12/2026,09:30:00,ANNE,Default,frmRecalc,tAbsDate,Staffno,A02,IAbsNo,2,Ikey,6,DDate,10/03/2026,NDuration,1"),
                    QStringLiteral("RI,20/12/2026,09:30:00,ANNE,Default,frmRecalc,tAbsDate,Staffno,b04,IAbsNo,3,Ikey,7,DDate,04/05/2026,NDuration,1"),
                    QStringLiteral("RI,20/12/2026,09:30:00,ANNE,Default,frmRecalc,tAbsDate,Staffno,b04,IAbsNo,3,Ikey,8,DDate,05/05/2026,NDuration,1"),
                    QStringLiteral("RI,20/12/2026,09:30:00,ANNE,Default,frmRecalc,tAbsDate,Staffno,b04,IAbsNo,3,Ikey,9,DDate,06/05/2026,NDuration,1"),
                    QStringLiteral("RI,20/12/2026,09:30:00,ANNE,Default,frmRecalc,tAbsDate,Staffno,b04,IAbsNo,3,Ikey,10,DDate,07/05/2026,NDuration,1"),
                    QStringLiteral("RI,20/12/2026,09:30:00,ANNE,Default,frmRecalc,tAbsDate,Staffno,b04,IAbsNo,3,Ikey,11,DDate,08/05/2026,NDuration,1"),
                    QStringLiteral("RI,20/12/2026,09:30:00,ANNE,Default,frmRecalc,tAbsDate,Staffno,c07,IAbsNo,4,Ikey,12,DDate,03/08/2026,NDuration,1")}, "audit");
    EXPECT_EQ(boxTexts(), QStringList());
}

// Moves five employees to scheme 1 and leaves the other four alone. The staff chosen cover a
// change from each of the other schemes, one already on scheme 1 and one with no scheme.
TEST_P(HolidayJobsResults, ApplyHolidayScheme)
{
    const std::unique_ptr<YearEndAllowances> library = LibraryAllowances();
    // The audit lines are expected in the order of this list, not in the sort order of the
    // database, which would put b04 and c07 last.
    const QStringList staff{QStringLiteral("A02"), QStringLiteral("b04"), QStringLiteral("C06"), QStringLiteral("c07"), QStringLiteral("D08")};
    // The count returned includes A02, whose scheme does not change but whose allowance is worked
    // out again.
    EXPECT_EQ(ApplyHolidayScheme(employee(), hr(), 1, staff, QDate(2026, 1, 1), QDate(2026, 12, 31), log(), *library, {}, {}, 2), 5);
    // Only scheme, allowance and remaining change, and remaining is set to the new allowance
    // itself: A02 shows 20 for both, with carry, taken and extra days as seeded. A01, A03, B05 and
    // E09 still hold their seeded values. c07 leaves on 31 October, so 304 of 365 days count: 25 *
    // 304 / 365 = 20.82, times 0.8 is 16.656, shown as 16.66.
    expectLines(master(), {
                    QStringLiteral("A01|1.00||10.00|2.00|3.00|1.00|11.00||"),
                    QStringLiteral("A02|1.00||20.00|2.00|3.00|1.00|20.00||"),
                    QStringLiteral("A03|1.00||10.00|2.00|3.00|1.00|9.00||"),
                    QStringLiteral("B05|2.00||10.00|2.00|3.00|1.00|4.50||"),
                    QStringLiteral("C06|1.00||25.00|2.00|3.00|1.00|25.00||"),
                    QStringLiteral("D08|1.00||25.00|2.00|3.00|1.00|25.00||"),
                    QStringLiteral("E09|1.00||10.00|2.00|3.00|1.00|8.00||"),
                    QStringLiteral("b04|1.00||25.00|2.00|3.00|1.00|25.00||"),
                    QStringLiteral("c07|1.00||16.66|2.00|3.00|1.00|16.66||")}, "master");
    // One line for each employee in the list, with the old and new value of the three fields.
    // D08's old scheme is empty because it had none.
    expectLines(newAuditLines(), {
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmSchWiz,Master,StaffNo,A02,A02,ISchemeId,1,1,LeaveAllowance,10,20,LeaveRemaining,2,20"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmSchWiz,Master,StaffNo,b04,b04,ISchemeId,2,1,LeaveAllowance,10,25,LeaveRemaining,-1,25"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmSchWiz,Master,StaffNo,C06,C06,ISchemeId,3,1,LeaveAllowance,10,25,LeaveRemaining,7,25"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmSchWiz,Master,StaffNo,c07,c07,ISchemeId,3,1,LeaveAllowance,10,16.656,LeaveRemaining,3,16.656"),
                    QStringLiteral("RM,20/12/2026,09:30:00,ANNE,Default,frmSchWiz,Master,StaffNo,D08,D08,ISchemeId,,1,LeaveAllowance,10,25,LeaveRemaining,5,25")}, "audit");
    EXPECT_EQ(boxTexts(), QStringList());
}

// Repeats the tests for each kind of database in kindVector(). The expected lists are the same for
// them all, so a difference between drivers in number or date types has to be evened out in text()
// and not in the lists.
INSTANTIATE_TEST_SUITE_P(Drivers, HolidayJobsResults, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
