// Cancelling the holiday year end: wherever the roll is stopped before its writes (before
// the leave year moves, at any employee of either database, after the last figure), the
// leave year, every employee and the record of the run are as they were and the audit file
// holds no line but, when the leave year had moved, the move's line and the line of the move
// back; the user's Cancel in the running wizard does the same and the wizard stays open and
// says so.

#include "FlatAllowances.h"
#include "AbsenceTestSite.h"
#include "Common.h"
#include "UnityId.h"
#include "forms/fWizEOY.h"
#include "logfile.h"
#include "uHolSettings.h"
#include "uWizEOY.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using absencetest::FlatAllowances;

class YearEndCancel : public absencetest::AbsenceSite
{
protected:
    void SetUp() override
    {
        AbsenceSite::SetUp();
        if (IsSkipped())
            return;
        StoreLeaveYear(dm->qryParams, QDate(2025, 1, 1), QDate(2025, 12, 31));
        dm->qryParams.close();
        addScheme(1, QStringLiteral("Standard"));
        testsupport::EditHolidayScheme(*dm, 1, {{QStringLiteral("LCarryOver"), QStringLiteral("True")}, {QStringLiteral("ICarryForward"), 5}});
        second = &newEmployeeDatabase(QStringLiteral("Two"));
        for (const char *staffNo : {"A", "B", "C"})
            addEmployee(employee(), QLatin1String(staffNo), 1, {{QStringLiteral("LeaveRemaining"), 7.5}});
        for (const char *staffNo : {"E", "F"})
            addEmployee(*second, QLatin1String(staffNo), 1, {{QStringLiteral("LeaveRemaining"), 3}});
        UnfinishedYearEnd(hr()); // the run's record table, as any wizard opening makes it
        before = state();
        auditBefore = auditLines();
    }

    std::unique_ptr<Database> open(const QString &which)
    {
        return dbtest::connect(testsupport::TestSite::target(which == QLatin1String("1") ? employee() : *second));
    }

    static QString rows(Database &db, const QString &sql) { return absencetest::rowsText(db, sql); }

    // The leave year, the run's record and every employee's leave figures and roll record.
    QString state()
    {
        QString text = rows(hr(), QStringLiteral("SELECT LeaveYearEndDate, LeaveYearEndMonth, LeaveYearEndDay, CurrentLeaveYear,"
                                                 " LeaveYearStartMonth, LeaveYearStartDay FROM Params"))
            + rows(hr(), QStringLiteral("SELECT NewYearEnd, OldYearEnd, Finished FROM EOYRun"));
        for (Database *db : {&employee(), second}) {
            text += rows(*db, QStringLiteral("SELECT StaffNo, LeaveAllowance, LeaveTaken, LeaveCF, nExtraDays, LeaveRemaining FROM Master"
                                             " ORDER BY StaffNo"));
            if (db->tableExists(QStringLiteral("EmpEOYRoll")))
                text += rows(*db, QStringLiteral("SELECT LeaveYearEnd FROM EmpEOYRoll"));
        }
        return text;
    }

    QStringList auditLines() { return QFileInfo::exists(log().LogFileName()) ? ReadAuditFile(log().LogFileName()) : QStringList(); }

    // The lines a cancelled run added after `earlier`: none, or the Params row's move and its
    // move back (the second line the first with each column's old and new value swapped).
    ::testing::AssertionResult onlyTheMoveAndItsUndo(const QStringList &earlier)
    {
        const QStringList lines = auditLines();
        if (lines.mid(0, earlier.size()) != earlier)
            return ::testing::AssertionFailure() << "earlier lines changed";
        const QStringList added = lines.mid(earlier.size());
        if (added.isEmpty())
            return ::testing::AssertionSuccess();
        const auto body = [](const QString &line, bool swap) {
            QStringList fields = line.split(QLatin1Char(','));
            for (qsizetype i = 7; swap && i + 2 < fields.size(); i += 3)
                fields.swapItemsAt(i + 1, i + 2);
            return fields.mid(3).join(QLatin1Char(','));
        };
        if (added.size() == 2 && added[0].startsWith(QLatin1String("RM,")) && added[0].contains(QLatin1String(",frmWizEOY,Params,"))
            && body(added[0], true) == body(added[1], false) && body(added[0], false) != body(added[1], false))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << added.join(QLatin1Char('\n')).toStdString();
    }

    const QList<YearEndDatabase> databases{{QStringLiteral("One"), QStringLiteral("1"), true}, {QStringLiteral("Two"), QStringLiteral("2"), true}};
    Database *second = nullptr;
    FlatAllowances allowances;
    QString before;
    QStringList auditBefore;
};

TEST_P(YearEndCancel, AStopAtAnyPointBeforeTheWritesLeavesEverythingAsItWas)
{
    // Stopped at its first ask, then its second, and so on until a run that is not stopped.
    int stopAt = 1;
    for (;; ++stopAt) {
        ASSERT_LT(stopAt, 50);
        int asked = 0;
        YearEndProgress progress;
        progress.cancelled = [&asked, stopAt] { return ++asked >= stopAt; };
        const QStringList earlier = auditLines();
        try {
            RunYearEndRoll(hr(), databases, QDate(2026, 12, 31), log(), [this](const QString &which) { return open(which); }, &allowances,
                           progress);
            break;
        } catch (const YearEndCancelled &) {
        }
        EXPECT_EQ(asked, stopAt);
        EXPECT_EQ(state(), before) << stopAt;
        EXPECT_TRUE(onlyTheMoveAndItsUndo(earlier)) << stopAt;
        EXPECT_FALSE(UnfinishedYearEnd(hr()).has_value()) << stopAt;
    }
    // Before the move, each of the five employees and after the last figure.
    EXPECT_EQ(stopAt, 1 + 5 + 1 + 1);
    // The run not stopped rolled both databases into 2026.
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT CurrentLeaveYear FROM Params")).toInt(), 2026);
    EXPECT_EQ(employee().scalar(QStringLiteral("SELECT LeaveRemaining FROM Master WHERE StaffNo = 'B'")).toDouble(), 30);
    EXPECT_EQ(second->scalar(QStringLiteral("SELECT LeaveRemaining FROM Master WHERE StaffNo = 'F'")).toDouble(), 28);
    EXPECT_GT(auditLines().size(), auditBefore.size());
}

TEST_P(YearEndCancel, CancelClickedWhileTheWizardRollsKeepsTheYearAndTheWizardOpen)
{
    TfrmWizEOY form;
    form.Open = [this](const QString &which) { return open(which); };
    form.Allowances = &allowances;
    form.LoadDatabaseSelection({{QStringLiteral("One"), {}, QStringLiteral("1")}, {QStringLiteral("Two"), {}, QStringLiteral("2")}});
    form.show();
    form.cmdNext->click(); // verify: the archive of the closing figures
    ASSERT_TRUE(form.cmdNext->isEnabled());
    form.cmdNext->click(); // review
    ASSERT_EQ(form.page(), TfrmWizEOY::pgNextDate);
    const QString reviewed = state();
    const QStringList auditReviewed = auditLines();
    // As the first employee of the first database is shown the user clicks Cancel; the roll
    // stops before the next one.
    int clicks = 0;
    QObject::connect(form.prgEmps, &QProgressBar::valueChanged, &form, [&form, &clicks](int value) {
        if (value == 1 && clicks++ == 0) {
            EXPECT_TRUE(form.cmdCancel->isEnabled());
            QTest::mouseClick(form.cmdCancel, Qt::LeftButton);
        }
    });
    form.cmdNext->click(); // roll
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(state(), reviewed);
    EXPECT_EQ(auditLines().size(), auditReviewed.size() + 2); // the leave year moved before the click
    EXPECT_TRUE(onlyTheMoveAndItsUndo(auditReviewed));
    EXPECT_FALSE(UnfinishedYearEnd(hr()).has_value());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.page(), TfrmWizEOY::pgProcess);
    EXPECT_EQ(form.lblDB->text(), QString::fromUtf8(YearEndCancelled().what()));
    EXPECT_FALSE(form.cmdNext->isEnabled());
    // Cancel closes the wizard once the roll is over.
    ASSERT_TRUE(form.cmdCancel->isEnabled());
    QTest::mouseClick(form.cmdCancel, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Drivers, YearEndCancel, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
