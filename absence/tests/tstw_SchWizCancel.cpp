// Cancelling the apply of a holiday scheme: whether the user clicks Cancel while the
// allowances are calculated or the run is stopped while its rows are written, nothing is
// written, no audit line is kept, and the wizard stays open and says so.

#include "AbsenceTestSite.h"
#include "Common.h"
#include "UnityId.h"
#include "forms/fSchWiz.h"
#include "uSchWiz.h"
#include "uWizEOY.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// 30 days each; `during` runs at the nth allowance asked for.
class ClickingAllowances : public YearEndAllowances
{
public:
    void open(Database &) override {}
    double allowance(const QVariantMap &, int, const QDate &, const QDate &) override
    {
        if (++calls == at && during)
            during();
        return 30;
    }
    void close() override {}
    int calls = 0;
    int at = 0;
    std::function<void()> during;
};

class SchemeApplyCancel : public absencetest::AbsenceSite
{
protected:
    void SetUp() override
    {
        AbsenceSite::SetUp();
        addScheme(1, QStringLiteral("Standard"));
        addScheme(2, QStringLiteral("Senior"));
        for (const char *staff : {"A", "B", "C"})
            addEmployee(employee(), QLatin1String(staff), 1, {{QStringLiteral("LeaveRemaining"), 0}});
        before = figures();
        auditBefore = auditLines();
    }

    QString figures() { return absencetest::schemeFigures(employee()); }

    QStringList auditLines() { return QFileInfo::exists(log().LogFileName()) ? ReadAuditFile(log().LogFileName()) : QStringList(); }

    const QStringList staff{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    QString before;
    QStringList auditBefore;
};

TEST_P(SchemeApplyCancel, AStopBeforeTheCommitWritesNothing)
{
    // Three employees in batches of two: the run asks before each employee (1-3) and before
    // each batch it writes (4-5); at 5 the first batch is already written in the transaction.
    for (const int stopAt : {1, 3, 4, 5}) {
        ClickingAllowances allowances;
        int asked = 0;
        EXPECT_THROW(ApplyHolidayScheme(employee(), hr(), 2, staff, QDate(2026, 1, 1), QDate(2026, 12, 31), log(), allowances, {}, {}, 2,
                                        [&asked, stopAt] { return ++asked >= stopAt; }),
                     SchemeApplyCancelled)
            << stopAt;
        EXPECT_EQ(asked, stopAt);
        EXPECT_EQ(figures(), before) << stopAt;
        EXPECT_EQ(auditLines(), auditBefore) << stopAt;
    }
    // Not stopped, the same run writes every employee.
    ClickingAllowances allowances;
    EXPECT_EQ(ApplyHolidayScheme(employee(), hr(), 2, staff, QDate(2026, 1, 1), QDate(2026, 12, 31), log(), allowances, {}, {}, 2,
                                 [] { return false; }),
              3);
    EXPECT_EQ(figures(), QStringLiteral("A|2|30|30|\nB|2|30|30|\nC|2|30|30|\n"));
}

TEST_P(SchemeApplyCancel, CancelClickedWhileTheWizardRunsKeepsEveryEmployeeAndTheWizardOpen)
{
    ClickingAllowances allowances;
    TfrmSchWiz w;
    w.Allowances = &allowances;
    w.ListedStaff = [this] { return staff; };
    w.show();
    // Halfway through the list the user clicks Cancel.
    allowances.at = 2;
    allowances.during = [&w] {
        EXPECT_TRUE(w.cmdCancel->isEnabled());
        QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
    };
    w.cmdNext->click();
    w.grdSchemes->setCurrentCell(0, 0); // Senior
    w.cmdNext->click();
    ASSERT_EQ(w.page(), TfrmSchWiz::pagFinish);
    w.cmdNext->click();
    EXPECT_EQ(allowances.calls, 2);
    EXPECT_EQ(figures(), before);
    EXPECT_EQ(auditLines(), auditBefore);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.lblFinish1->text(), QString::fromUtf8(SchemeApplyCancelled().what()));
    // Cancel closes the wizard again once the run is over.
    EXPECT_EQ(w.cmdCancel->text(), QStringLiteral("Finish"));
    QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Drivers, SchemeApplyCancel, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
