// Stopping a recalculation: wherever a run is stopped (before a section, at a row, after a
// written batch, just before a commit), the section it stopped keeps every row and audit line
// as it was and the sections committed before it stay written; a run not stopped finishes
// what the stopped ones left. The master section's service days, read by the calculation
// library through its own connection, count the absences the same section marks active.

#include "Clock.h"
#include "FlatAllowances.h"
#include "AbsenceTestSite.h"
#include "Common.h"
#include "UnityId.h"
#include "logfile.h"
#include "uErrorText.h"
#include "uRecalc.h"
#include "uWizEOY.h"

#include <QFileInfo>
#include <optional>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using absencetest::at;

using absencetest::FlatAllowances;

class RecalcStop : public absencetest::AbsenceSite
{
protected:
    void SetUp() override
    {
        AbsenceSite::SetUp();
        if (IsSkipped())
            return;
        addScheme(1, QStringLiteral("Days"));
        // Five employees, each with an ended absence not yet active and a future booking.
        for (int i = 0; i < 5; ++i) {
            const QString staffNo = QStringLiteral("E%1").arg(i);
            addEmployee(employee(), staffNo, 1, {{QStringLiteral("DOB"), at(1980, 1, 1 + i)}});
            addAbsence(staffNo, 10 + 2 * i, at(2026, 1, 5), at(2026, 1, 7));
            addAbsence(staffNo, 11 + 2 * i, at(2099, 1, 5), at(2099, 1, 6));
        }
    }

    void addAbsence(const QString &staffNo, int key, const QVariant &start, const QVariant &end)
    {
        testsupport::TestSite::insertRow(employee(), QStringLiteral("Absence"),
                                         {{QStringLiteral("StaffNo"), staffNo},
                                          {QStringLiteral("IKey"), key},
                                          {QStringLiteral("StartDate"), start},
                                          {QStringLiteral("EndDate"), end},
                                          {QStringLiteral("DaysLost"), QStringLiteral("3")},
                                          {QStringLiteral("NCost"), 100},
                                          {QStringLiteral("IsAnnualLeave"), QStringLiteral("TRUE")}});
    }

    RecalcContext context() { return contextOn(employee()); }
    RecalcContext contextOn(Database &db)
    {
        RecalcContext c{db, hr(), log()};
        c.library.allowances = &allowances;
        c.library.serviceDays = [](const QString &) { return 100.0; };
        c.defaultCurrency = QStringLiteral("EUR");
        c.today = QDate(2026, 6, 1);
        c.leaveYearStart = QDate(2026, 1, 1);
        c.leaveYearEnd = QDate(2026, 12, 31);
        c.batchSize = 3;
        return c;
    }

    static QString rows(Database &db, const QString &sql) { return absencetest::rowsText(db, sql); }

    // What the absence section writes, and what the master section writes (the register too).
    QString absenceRows()
    {
        return rows(employee(), QStringLiteral("SELECT StaffNo, IKey, SDay, SYear, TotalCost, LActive FROM Absence ORDER BY IKey"))
            + rows(employee(), QStringLiteral("SELECT Staffno, IAbsNo, DDate, NDuration FROM tAbsDate ORDER BY IAbsNo, DDate"));
    }
    QString masterRows()
    {
        return rows(employee(), QStringLiteral("SELECT StaffNo, PostName, SAge, LeaveAllowance, LeaveTaken, LeaveRemaining, NServiceDays"
                                               " FROM Master ORDER BY StaffNo"))
            + rows(hr(), QStringLiteral("SELECT STAFFNO, AName, DDOB FROM t_HRLnk ORDER BY STAFFNO"));
    }

    QStringList auditLines() { return QFileInfo::exists(log().LogFileName()) ? ReadAuditFile(log().LogFileName()) : QStringList(); }

    const QList<RecalcSection> sections{RecalcSection::Absences, RecalcSection::MasterDetails};
    FlatAllowances allowances;
};

TEST_P(RecalcStop, AStopLeavesTheSectionItStoppedAsItWasAndKeepsTheSectionsBefore)
{
    const QString absencesBefore = absenceRows();
    QString masterBefore = masterRows();
    const QStringList auditBefore = auditLines();
    // Each section's run is stopped at its first ask, then its second, and so on until a run
    // that is not stopped there. A stop in the absence section leaves everything as it was;
    // once that section is committed (its later runs find nothing to change), a stop in the
    // master section leaves the master and the register as they were.
    QString absencesDone;
    QStringList auditAfterAbsences;
    const struct
    {
        RecalcSection section;
        int atLeast; // the rows, the batches of three after the first, and the commits
    } stops[] = {{RecalcSection::Absences, 10 + 3 + 1}, {RecalcSection::MasterDetails, 5 + 1 + 1}};
    for (const auto &stop : stops) {
        int stopped = 0, afterABatch = 0;
        for (int stopAt = 1;; ++stopAt) {
            ASSERT_LT(stopAt, 100);
            RecalcContext c = context();
            RecalcSection running = RecalcSection::Absences;
            int asked = 0;
            bool batchWritten = false;
            c.sectionStarted = [&running](RecalcSection s) { running = s; };
            c.cancelled = [&] { return running == stop.section && ++asked >= stopAt; };
            c.fault = [&](RecalcSection s, int) { batchWritten = batchWritten || s == stop.section; };
            const RecalcRunResult result = RunRecalculation(c, sections);
            EXPECT_TRUE(result.failed.isEmpty());
            if (!result.cancelledIn)
                break;
            ++stopped;
            afterABatch += batchWritten ? 1 : 0;
            EXPECT_EQ(asked, stopAt);
            EXPECT_EQ(*result.cancelledIn, stop.section);
            if (stop.section == RecalcSection::Absences) {
                EXPECT_TRUE(result.done.isEmpty());
                EXPECT_EQ(absenceRows(), absencesBefore) << stopAt;
                EXPECT_EQ(masterRows(), masterBefore) << stopAt;
                EXPECT_EQ(auditLines(), auditBefore) << stopAt;
            } else {
                EXPECT_EQ(result.done, QList<RecalcSection>{RecalcSection::Absences});
                if (absencesDone.isEmpty()) {
                    absencesDone = absenceRows();
                    auditAfterAbsences = auditLines();
                    EXPECT_NE(absencesDone, absencesBefore);
                }
                EXPECT_EQ(absenceRows(), absencesDone) << stopAt;
                EXPECT_EQ(masterRows(), masterBefore) << stopAt;
                EXPECT_EQ(auditLines(), auditAfterAbsences) << stopAt;
            }
        }
        EXPECT_GE(stopped, stop.atLeast) << RecalcSectionCaption(stop.section).toStdString();
        EXPECT_GT(afterABatch, 0) << RecalcSectionCaption(stop.section).toStdString();
        if (stop.section == RecalcSection::Absences) {
            // The run not stopped wrote both sections.
            EXPECT_NE(masterRows(), masterBefore);
            // Put the master back to see it stopped too.
            employee().execute(QStringLiteral("UPDATE Master SET PostName = NULL, SAge = NULL, LeaveRemaining = NULL, NServiceDays = NULL"));
            masterBefore = masterRows();
        }
    }
    // The run not stopped wrote the master section too, as one run of both sections does.
    const QString finished = absenceRows() + masterRows();
    EXPECT_EQ(masterValue(QStringLiteral("E0"), QStringLiteral("NServiceDays")).toDouble(), 100);
    EXPECT_GT(auditLines().size(), auditAfterAbsences.size());
    RecalcContext again = context();
    RunRecalculation(again, sections);
    EXPECT_EQ(absenceRows() + masterRows(), finished);
}

TEST_P(RecalcStop, AStopBeforeTheFirstSectionRunsNothing)
{
    const QString before = absenceRows() + masterRows();
    RecalcContext c = context();
    QList<RecalcSection> started;
    c.sectionStarted = [&started](RecalcSection s) { started << s; };
    c.cancelled = [] { return true; };
    const RecalcRunResult result = RunRecalculation(c, sections);
    ASSERT_TRUE(result.cancelledIn.has_value());
    EXPECT_EQ(*result.cancelledIn, RecalcSection::Absences);
    EXPECT_EQ(started, QList<RecalcSection>{RecalcSection::Absences});
    EXPECT_TRUE(result.done.isEmpty());
    EXPECT_EQ(absenceRows() + masterRows(), before);
}

// Two users run the Pay History section at once, 20 rounds, each with new records to mark
// active and to work out: the other user's whole run comes between one user's read and its
// write, at the marking (even rounds) or at the figures (odd rounds). The later writer finds
// the rows changed since it read them and is refused with a message, writing nothing of that
// step: every change is written once, with one audit line.
TEST_P(RecalcStop, TwoUsersRecalculatingPayHistoryAtOnceWriteEachChangeOnce)
{
    auto other = dbtest::connect(testsupport::TestSite::target(employee()), QStringLiteral("EmployeeOfAnotherUser"));
    const auto payLines = [this] {
        int lines = 0;
        for (const QString &line : auditLines())
            lines += line.startsWith(QLatin1String("RM,")) && line.contains(QLatin1String(",frmRecalc,PayHist,"));
        return lines;
    };
    int key = 5000;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Each employee gets a record that has started: not yet active, its figures not worked out.
        for (int i = 0; i < 5; ++i)
            testsupport::TestSite::insertRow(employee(), QStringLiteral("PayHist"),
                                             {{QStringLiteral("StaffNo"), QStringLiteral("E%1").arg(i)},
                                              {QStringLiteral("IKey"), key++},
                                              {QStringLiteral("NPay"), 1200.0 + round},
                                              {QStringLiteral("FromDate"), at(2026, 1, 1 + round)},
                                              {QStringLiteral("LActive"), QStringLiteral("False")},
                                              {QStringLiteral("PayBasis"), QStringLiteral("Salary")},
                                              {QStringLiteral("PayPeriod"), QStringLiteral("Monthly")},
                                              {QStringLiteral("ContractualHours"), 39.0}});
        const int before = payLines();
        RecalcContext first = context();
        std::optional<RecalcRunResult> second;
        first.progress = [&](const QString &, int, int count) {
            if (second || (round % 2 == 1 && count <= 5))
                return; // the marking's read (five rows) is passed in odd rounds
            RecalcContext c = contextOn(*other);
            second = RunRecalculation(c, {RecalcSection::PayHistory});
        };
        const RecalcRunResult result = RunRecalculation(first, {RecalcSection::PayHistory});
        ASSERT_TRUE(second.has_value());
        EXPECT_EQ(second->done, QList<RecalcSection>{RecalcSection::PayHistory});
        // The first user is told; nothing of what it read was written again.
        ASSERT_EQ(result.failed.size(), 1);
        EXPECT_EQ(result.failed.first().second, BulkJobChangedError().message()) << result.failed.first().second.toStdString();
        // Five marked active and five worked out, once each.
        EXPECT_EQ(payLines() - before, 10);
        EXPECT_EQ(employee().scalar(QStringLiteral("SELECT count(*) FROM PayHist WHERE upper(LActive) <> 'TRUE' OR MonthlyPay IS NULL")).toInt(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, RecalcStop, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

class RecalcServiceDays : public absencetest::LibrarySite
{
};

TEST_P(RecalcServiceDays, TheLibraryCountsTheAbsencesTheSectionMarksActive)
{
    // Two employees alike but for their ended absence off service (3 days): A's is active
    // already, B's is made active by the master section itself. The library's service days
    // deduct it from both alike. Service days run to the moment of the call: the clock stands
    // still so that both employees are counted to the same moment.
    wallclock::ScopedClock clock{QDateTime(QDate(2026, 6, 1), QTime(9, 30))};
    addScheme(1, QStringLiteral("Days"));
    for (const char *staff : {"A", "B"})
        addEmployee(employee(), QLatin1String(staff), 1, {{QStringLiteral("DateOfJoin"), at(2020, 1, 1)}});
    int key = 0;
    for (const auto &[staff, active] : {std::pair{"A", "TRUE"}, std::pair{"B", ""}})
        testsupport::TestSite::insertRow(employee(), QStringLiteral("Absence"),
                                         {{QStringLiteral("StaffNo"), QLatin1String(staff)},
                                          {QStringLiteral("IKey"), ++key},
                                          {QStringLiteral("StartDate"), at(2025, 3, 3)},
                                          {QStringLiteral("EndDate"), at(2025, 3, 5)},
                                          {QStringLiteral("DaysLost"), QStringLiteral("3")},
                                          {QStringLiteral("LService"), QStringLiteral("TRUE")},
                                          {QStringLiteral("LActive"), *active ? QVariant(QLatin1String(active)) : QVariant()}});
    RecalcLibraryObjects objects = LibraryRecalcObjects();
    RecalcContext c{employee(), hr(), log()};
    c.library = objects.library;
    c.today = QDate(2026, 6, 1);
    c.leaveYearStart = QDate(2026, 1, 1);
    c.leaveYearEnd = QDate(2026, 12, 31);
    const RecalcRunResult result = RunRecalculation(c, {RecalcSection::MasterDetails});
    ASSERT_TRUE(result.failed.isEmpty()) << result.failed.first().second.toStdString();
    EXPECT_EQ(result.employeeErrors, QStringList());
    const double a = masterValue(QStringLiteral("A"), QStringLiteral("NServiceDays")).toDouble();
    EXPECT_GT(a, 0);
    EXPECT_DOUBLE_EQ(masterValue(QStringLiteral("B"), QStringLiteral("NServiceDays")).toDouble(), a);
    EXPECT_EQ(employee().scalar(QStringLiteral("SELECT count(*) FROM Absence WHERE upper(LActive) = 'TRUE'")).toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(Drivers, RecalcServiceDays, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
