/*
 * Checks the conversion of absences between days and hours, first on the rate helpers, then on
 * ConvertAbsenceUnits, then through the wizard and the hook behind the employee save. The fixture
 * gives employee A two absences, 2.5 days under key 1 and one day under key 2, and opens a query
 * on them that holds its edits as cached updates. The tests convert through that query and then
 * read the tables back with separate statements, so they see what was written and not what the
 * query still holds.
 */
#include "AbsenceTestSite.h"
#include "UnityId.h"
#include "ModalWindows.h"
#include "forms/fEmpDts.h"
#include "forms/fHoursWizard.h"
#include "forms/uAbsenceWizards.h"
#include "uHoursWizard.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using absencetest::at;

TEST(AbsenceUnits, TheDefaultRateFollowsTheWeekAndAZeroRateIsRefused)
{
    // The flag selects the divisor: 37.5 hours over five days give 7.5, over seven days about
    // 5.36. A week of zero hours falls back to 8, because a rate of 0 would be refused by
    // ParseConversionRate.
    EXPECT_DOUBLE_EQ(DefaultConversionRate(37.5, false), 7.5);
    EXPECT_DOUBLE_EQ(DefaultConversionRate(37.5, true), 37.5 / 7);
    EXPECT_DOUBLE_EQ(DefaultConversionRate(0, false), 8);
    for (const char *bad : {"", "0", "-3", "x"})
        EXPECT_FALSE(ParseConversionRate(QLatin1String(bad)).has_value()) << bad;
    EXPECT_EQ(*ParseConversionRate(QStringLiteral("8")), 8);
}

class HoursWizard : public absencetest::AbsenceSite
{
protected:
    void SetUp() override
    {
        AbsenceSite::SetUp();
        // A skip raised in the base SetUp only leaves that function, so it has to be tested here
        // before the database is used.
        if (IsSkipped())
            return;
        addEmployee(employee(), QStringLiteral("A"), 1);
        addTwoDaysAbsences(QStringLiteral("A"));
        absences = std::make_unique<Query>(&employee());
        absences->setSql(QStringLiteral("SELECT * FROM Absence WHERE StaffNo = 'A' ORDER BY StartDate DESC"));
        // Edits stay in the query until they are applied against the rows as first read, which is
        // what lets a later test detect another user's change.
        absences->setCachedUpdates(true);
        absences->setUpdateTable(QStringLiteral("Absence"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
        AttachChangeLog(*absences, log());
        absences->open();
    }

    void TearDown() override
    {
        // The query points at the employee database, so it has to go before the base class tears
        // the site down.
        absences.reset();
        AbsenceSite::TearDown();
    }

    double daysLost(int key)
    {
        return employee().scalar(QStringLiteral("SELECT DaysLost FROM Absence WHERE IKey = :k"), {{QStringLiteral("k"), key}}).toDouble();
    }

    std::unique_ptr<Query> absences;
};

TEST_P(HoursWizard, DaysBecomeHoursAndBackInOneTransaction)
{
    // The day rows of the 2.5 days: two whole days and a half.
    for (const auto &[key, duration] : {std::pair{101, 1.0}, std::pair{102, 1.0}, std::pair{103, 0.5}})
        employee().execute(QStringLiteral("INSERT INTO tAbsDate (Staffno, IAbsNo, Ikey, DDate, NDuration) VALUES ('A', 1, :k, :d, :n)"),
                           {{QStringLiteral("k"), key}, {QStringLiteral("d"), at(2026, 3, key - 100)}, {QStringLiteral("n"), duration}});
    const auto dayShares = [this] {
        QList<double> shares;
        for (const QVariantList &row : employee().select(QStringLiteral("SELECT NDuration FROM tAbsDate ORDER BY Ikey")).rows)
            shares << row.value(0).toDouble();
        return shares;
    };
    // A zero rate throws before anything is written, so the absence still reads 2.5 afterwards.
    EXPECT_THROW(ConvertAbsenceUnits(*absences, employee(), log(), true, 0), std::invalid_argument);
    EXPECT_EQ(daysLost(1), 2.5);
    // The result counts the absences, not the day rows: two here. Key 1 becomes 2.5 * 8 = 20, and
    // its day rows 1, 1 and 0.5 become 8, 8 and 4.
    EXPECT_EQ(ConvertAbsenceUnits(*absences, employee(), log(), true, 8), 2);
    EXPECT_EQ(daysLost(1), 20);
    EXPECT_EQ(dayShares(), (QList<double>{8, 8, 4})); // the day rows in hours as well
    EXPECT_EQ(employee().scalar(QStringLiteral("SELECT AType FROM Absence WHERE IKey = 1")).toString(), QStringLiteral("Hours"));
    // The query is handed over closed this time, where the first call had it open; both work.
    absences->close();
    ConvertAbsenceUnits(*absences, employee(), log(), false, 8);
    EXPECT_EQ(daysLost(1), 2.5);
    EXPECT_EQ(daysLost(2), 1);
    EXPECT_EQ(dayShares(), (QList<double>{1, 1, 0.5}));

    // Another user changed a row meanwhile: nothing is converted, and a second try converts once.
    absences->close();
    absences->open();
    // This update goes round the open query, which still holds 2.5 as the old value, so applying
    // its edit fails and the other absence and the day rows must stay in days too.
    employee().execute(QStringLiteral("UPDATE Absence SET DaysLost = 3 WHERE IKey = 1"));
    EXPECT_THROW(ConvertAbsenceUnits(*absences, employee(), log(), true, 8), DbError);
    EXPECT_EQ(daysLost(2), 1);
    EXPECT_EQ(dayShares(), (QList<double>{1, 1, 0.5}));
    // Closing drops the stale rows and the failed edits. The retry reads 3 and 1 and gives 24 and
    // 8; a doubled conversion would give 64 for key 2.
    absences->close();
    ConvertAbsenceUnits(*absences, employee(), log(), true, 8);
    EXPECT_EQ(daysLost(1), 24);
    EXPECT_EQ(daysLost(2), 8);
}

TEST_P(HoursWizard, TheWizardRefusesABadRateAndClosingBeforeTheConversion)
{
    openEmployeeList();
    TfrmHoursWizard wizard(*absences, employee(), log(), list.get());
    wizard.StaffNo = QStringLiteral("A");
    wizard.LeaveYearStart = QDate(2026, 1, 1);
    wizard.LeaveYearEnd = QDate(2026, 12, 31);
    wizard.SetDefaultRate(37.5, false);
    wizard.show();
    EXPECT_FALSE(wizard.cmdBack->isEnabled());
    wizard.close();
    EXPECT_TRUE(wizard.isVisible());
    wizard.cmdNext->click();
    EXPECT_EQ(wizard.page(), TfrmHoursWizard::pagConvert);
    EXPECT_EQ(wizard.edtRate->text(), QStringLiteral("7.5"));
    // A refused rate keeps the page, the typed text and the stored days as they were.
    wizard.edtRate->setText(QStringLiteral("0"));
    wizard.cmdNext->click();
    EXPECT_EQ(wizard.page(), TfrmHoursWizard::pagConvert);
    EXPECT_EQ(wizard.edtRate->text(), QStringLiteral("0"));
    EXPECT_EQ(daysLost(1), 2.5);
    wizard.edtRate->setText(QStringLiteral("8"));
    wizard.cmdNext->click();
    EXPECT_EQ(wizard.page(), TfrmHoursWizard::pagFinish);
    EXPECT_EQ(daysLost(1), 20);
    // The employee list shows the new total without being reopened by the test: 20 + 8 hours.
    EXPECT_EQ(list->fieldByName(QStringLiteral("LeaveTaken")).asFloat(), 28);
    EXPECT_EQ(wizard.cmdNext->text(), QStringLiteral("Finish"));
    wizard.cmdNext->click();
    EXPECT_FALSE(wizard.isVisible());
}

TEST_P(HoursWizard, TheEmployeeSaveConvertsTheEmployeesAbsencesThroughTheWizard)
{
    // The employee details save reaches the wizard through the hook the absence screens install.
    RegisterAbsenceWizards();
    ASSERT_TRUE(bool(TfrmEmpDts::ConvertAbsenceUnits));
    // The hook is static, so the destructor clears it even when a failed ASSERT leaves the test
    // early; later tests would otherwise find it installed.
    struct Unhook
    {
        ~Unhook() { TfrmEmpDts::ConvertAbsenceUnits = {}; }
    } unhook;
    employee().execute(QStringLiteral("UPDATE Master SET ContractualHours = 37.5 WHERE StaffNo = 'A'"));
    openEmployeeList();
    list->edit();
    QString shownRate;
    // The conversion call blocks in a modal window, so the clicks are arranged beforehand: to the
    // rate page, convert, then finish.
    testsupport::whenModal([&shownRate](QWidget *window) {
        auto *wizard = qobject_cast<TfrmHoursWizard *>(window);
        ASSERT_NE(wizard, nullptr);
        wizard->cmdNext->click();
        shownRate = wizard->edtRate->text();
        wizard->cmdNext->click();
        wizard->cmdNext->click();
    });
    EXPECT_TRUE(TfrmEmpDts::ConvertAbsenceUnits(*list, true));
    EXPECT_EQ(shownRate, QStringLiteral("7.5"));
    EXPECT_EQ(daysLost(1), 2.5 * 7.5);
    EXPECT_EQ(employee().scalar(QStringLiteral("SELECT AType FROM Absence WHERE IKey = 2")).toString(), QStringLiteral("Hours"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, HoursWizard, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
