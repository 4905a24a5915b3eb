// The user's Cancel while the recalculation wizard runs: the run stops before its next commit,
// the section it stopped keeps its rows and the sections before it stay written, and the
// wizard stays open on its last page saying where the run was cancelled.

#include "FlatAllowances.h"
#include "AbsenceTestSite.h"
#include "Common.h"
#include "UnityId.h"
#include "forms/fRecalc.h"
#include "logfile.h"
#include "uMessages.h"
#include "uRecalc.h"
#include "uWizEOY.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using absencetest::at;
using absencetest::FlatAllowances;

// Six employees, E0 to E5, each on scheme 1 with one absence of three days. Six gives the run a
// clear middle, and the absences leave a result that can be counted: 6 * 3 = 18 day rows.
class RecalcWizardCancel : public absencetest::AbsenceSite
{
protected:
    void SetUp() override
    {
        AbsenceSite::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it is tested here
        // before rows are inserted.
        if (IsSkipped())
            return;
        // The checks on lblFailed compare English text, so the language is set before the messages
        // are reloaded.
        LanguageCode = QStringLiteral("EN");
        ReloadMessages();
        addScheme(1, QStringLiteral("Days"));
        for (int i = 0; i < 6; ++i) {
            const QString staffNo = QStringLiteral("E%1").arg(i);
            addEmployee(employee(), staffNo, 1, {{QStringLiteral("DOB"), at(1980, 1, 1 + i)}});
            testsupport::TestSite::insertRow(employee(), QStringLiteral("Absence"),
                                             {{QStringLiteral("StaffNo"), staffNo},
                                              {QStringLiteral("IKey"), 10 + i},
                                              {QStringLiteral("StartDate"), at(2026, 1, 5)},
                                              {QStringLiteral("EndDate"), at(2026, 1, 7)},
                                              {QStringLiteral("DaysLost"), QStringLiteral("3")},
                                              {QStringLiteral("NCost"), 100},
                                              {QStringLiteral("IsAnnualLeave"), QStringLiteral("TRUE")}});
        }
    }

    // Sorted by StaffNo, so two snapshots are the same text as long as none of these columns
    // changed.
    QString masterRows()
    {
        return absencetest::rowsText(employee(),
                                     QStringLiteral("SELECT StaffNo, PostName, SAge, LeaveRemaining, NServiceDays FROM Master ORDER BY StaffNo"));
    }

    // Gives an empty list while the log file does not exist, so a snapshot can be taken before
    // anything was logged.
    QStringList auditLines() { return QFileInfo::exists(log().LogFileName()) ? ReadAuditFile(log().LogFileName()) : QStringList(); }

    // The wizard's library keeps a pointer to this, so it lives in the fixture and outlasts the
    // wizard, which is local to the test.
    FlatAllowances allowances;
};

TEST_P(RecalcWizardCancel, CancelClickedHalfwayThroughTheMasterKeepsItAndTheWizardOpen)
{
    openEmployeeList();
    const QString masterBefore = masterRows();
    TfrmRecalc w;
    w.LibraryReplaced = true;
    w.Library.allowances = &allowances;
    w.Library.serviceDays = [](const QString &) { return 100.0; };
    w.show();
    // Halfway through the employees the user clicks Cancel; the bar goes on repainting.
    int clicks = 0, lastValue = 0;
    QStringList auditAtClick;
    // The slot runs inside the progress bar's own update, so the click lands in the middle of the
    // run without a second thread.
    QObject::connect(w.pbrProgress, &QProgressBar::valueChanged, &w, [&](int value) {
        lastValue = value;
        // The label test ignores a 3 shown by another section. The counter comes last in the
        // condition, so it rises only when the other two hold.
        if (w.lblSection->text() == MessageText(RecalcSectionMessage(RecalcSection::MasterDetails)) && value == 3 && clicks++ == 0) {
            EXPECT_TRUE(w.cmdCancel->isEnabled());
            // Taken just before the click; comparing it after the run shows that nothing was
            // logged from here on.
            auditAtClick = auditLines();
            QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
            EXPECT_FALSE(w.cmdCancel->isEnabled());
        }
    });
    w.cmdNext->click();
    w.cmdNext->click();
    w.setSectionChecked(RecalcSection::Absences, true);
    w.setSectionChecked(RecalcSection::MasterDetails, true);
    w.cmdNext->click();
    ASSERT_EQ(w.page(), TfrmRecalc::pagDate);
    // This Next returns only when the run is over, so the checks below see its final state.
    w.cmdNext->click();
    EXPECT_EQ(clicks, 1);
    // The bar never moved past the employee at which Cancel was clicked.
    EXPECT_EQ(lastValue, 3);
    // The absences were recalculated and committed before; the master was left as it was.
    EXPECT_EQ(employee().scalar(QStringLiteral("SELECT count(*) FROM tAbsDate")).toInt(), 6 * 3);
    EXPECT_EQ(masterRows(), masterBefore);
    EXPECT_EQ(auditLines(), auditAtClick);
    EXPECT_EQ(w.Result().done, QList<RecalcSection>{RecalcSection::Absences});
    // An assertion rather than an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(w.Result().cancelledIn.has_value());
    EXPECT_EQ(*w.Result().cancelledIn, RecalcSection::MasterDetails);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.page(), TfrmRecalc::pagFinish);
    EXPECT_TRUE(w.lblFailed->text().contains(QStringLiteral("cancelled in \"Master Details\""))) << w.lblFailed->text().toStdString();
    EXPECT_TRUE(w.lblFailed->text().contains(QStringLiteral("Recalculated before the cancel: Holiday & Absence"))) << w.lblFailed->text().toStdString();
    // Cancel closes the wizard once the run is over.
    EXPECT_TRUE(w.cmdCancel->isEnabled());
    QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Drivers, RecalcWizardCancel, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
