/*
 * Tests how a holiday scheme is given to a list of employees, first by calling ApplyHolidayScheme
 * directly and then through the wizard's pages and the main window's menu. The fixture sets up
 * three employees on scheme 1, and a counting allowance source hands out fixed days. The tests
 * therefore check both what ended up in Master and how often an allowance was asked for. One test
 * kills a child process in the middle of a run and expects a second run to reach the same figures
 * as an undisturbed one.
 */
#include "AbsenceTestSite.h"
#include "Common.h"
#include "ModalWindows.h"
#include "UnityId.h"
#include "forms/fSchWiz.h"
#include "forms/uAbsenceWizards.h"
#include "forms/fMainForm.h"
#include "uMessages.h"
#include "uSchWiz.h"
#include "uWizEOY.h"
#include "UserInput.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace { namespace KESTRUM_UNITY_ID {

// Every employee gets 20 days, 30 on scheme 2.
class SchemeAllowances : public YearEndAllowances
{
public:
    void open(Database &) override { ++opens; }
    double allowance(const QVariantMap &e, int scheme, const QDate &, const QDate &) override
    {
        ++calls;
        // QVariantMap keys are case-sensitive, so the upper-case spelling matters: another one
        // would give an empty string here.
        seen << e.value(QStringLiteral("STAFFNO")).toString();
        return scheme == 2 ? 30 : 20;
    }
    void close() override {}
    int opens = 0;
    int calls = 0;
    // Keeps repeats, so comparing its distinct entries with calls shows whether an employee was
    // asked for twice.
    QStringList seen;
};

class SchemeWizard : public absencetest::AbsenceSite
{
protected:
    void SetUp() override
    {
        AbsenceSite::SetUp();
        if (IsSkipped())
            return;
        LanguageCode = QStringLiteral("EN");
        ReloadMessages();
        addScheme(1, QStringLiteral("Standard"));
        addScheme(2, QStringLiteral("Senior"));
        // LeaveCF 2, LeaveTaken 3, nExtraDays 1 each: remaining = allowance + 0.
        for (const char *staff : {"A", "B", "C"})
            addEmployee(employee(), QLatin1String(staff), 1, {{QStringLiteral("LeaveRemaining"), 0}});
        addGroup(QStringLiteral("Office"), {QStringLiteral("B"), QStringLiteral("c")});
    }

    // One line per employee: staff number, scheme, allowance, remaining. "B|2|30|30|" is B on
    // scheme 2 with 30 days, all 30 remaining, since 30 + 2 - 3 + 1 = 30.
    QString figures() { return absencetest::schemeFigures(employee()); }

    // To be called before the wizard is used. The wizard gets a pointer to the fixture's
    // allowances and a callback that reads listed at the time of the call, so both must outlive
    // it.
    void prepare(TfrmSchWiz &w)
    {
        w.Allowances = &allowances;
        w.ListedStaff = [this] { return listed; };
    }

    SchemeAllowances allowances;
    QStringList listed{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
};

TEST_P(SchemeWizard, TheWholeListOrAGroupGetsTheSchemeWithItsAllowanceOnce)
{
    // The group: B only (c differs in letter case from C).
    EXPECT_EQ(GroupMembersInList(employee(), QStringLiteral("Office"), listed), QStringList{QStringLiteral("B")});
    EXPECT_EQ(ApplyHolidayScheme(employee(), hr(), 2, {QStringLiteral("B")}, QDate(2026, 1, 1), QDate(2026, 12, 31), log(), allowances), 1);
    EXPECT_EQ(figures(), QStringLiteral("A|1|10|0|\nB|2|30|30|\nC|1|10|0|\n"));
    // The whole list, a staff number given twice counted once, in batches of two.
    const int written = ApplyHolidayScheme(employee(), hr(), 1, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")},
                                           QDate(2026, 1, 1), QDate(2026, 12, 31), log(), allowances, {}, {}, 2);
    // Four entries but three different employees; the result counts employees written, not entries
    // given.
    EXPECT_EQ(written, 3);
    EXPECT_EQ(allowances.opens, 2); // one library object per run
    EXPECT_EQ(figures(), QStringLiteral("A|1|20|20|\nB|1|20|20|\nC|1|20|20|\n"));
    // A scheme that is gone: nothing written.
    EXPECT_THROW(ApplyHolidayScheme(employee(), hr(), 9, listed, QDate(2026, 1, 1), QDate(2026, 12, 31), log(), allowances), std::runtime_error);
    EXPECT_EQ(figures(), QStringLiteral("A|1|20|20|\nB|1|20|20|\nC|1|20|20|\n"));
}

TEST_P(SchemeWizard, ARunKilledBetweenBatchesIsFinishedByRunningItAgain)
{
    if (GetParam() != QLatin1String("sqlite"))
        GTEST_SKIP() << "a client library's connection is not carried into a child process";
    // 250 employees, each processed exactly once.
    {
        TransactionGuard guard(employee());
        // E000 to E246, which with A, B and C from SetUp makes 250.
        for (int i = 0; i < 247; ++i)
            addEmployee(employee(), QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0')), 1, {{QStringLiteral("LeaveRemaining"), 0}});
        guard.commit();
    }
    QStringList all;
    for (const QVariantList &row : employee().select(QStringLiteral("SELECT StaffNo FROM Master ORDER BY StaffNo")).rows)
        all << row.value(0).toString();
    ASSERT_EQ(all.size(), 250);
    const QString before = figures();
    // An undisturbed run in batches of 100, 100 and 50 supplies the figures that the interrupted
    // runs must reach.
    ApplyHolidayScheme(employee(), hr(), 2, all, QDate(2026, 1, 1), QDate(2026, 12, 31), log(), allowances, {}, {}, 100);
    EXPECT_EQ(allowances.calls, 250);
    EXPECT_EQ(QSet<QString>(allowances.seen.begin(), allowances.seen.end()).size(), 250);
    const QString clean = figures();
    // The running totals after the first and second batch. Both are short of 250, so a killed run
    // always leaves employees undone.
    for (const int point : {100, 200}) {
        // Back to the figures before the run.
        employee().execute(QStringLiteral("UPDATE Master SET ISchemeId = 1, LeaveAllowance = 10, LeaveRemaining = 0"));
        ASSERT_EQ(figures(), before);
        // Output still buffered would be copied into the child and could be printed twice.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child must not return into the test runner, so every way out ends in _exit. Its
            // codes 0 and 2 both fail the signal check in the parent.
            try {
                ApplyHolidayScheme(employee(), hr(), 2, all, QDate(2026, 1, 1), QDate(2026, 12, 31), log(), allowances, {},
                                   [point](int written) {
                                       // SIGKILL cannot be caught, so no destructor or handler
                                       // gets to tidy up, just as in a real crash.
                                       if (written == point)
                                           ::raise(SIGKILL);
                                   },
                                   100);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        // Waits until the child is gone, so the parent reads the database only after the killed
        // run has ended.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << point;
        // Shows that the kill really left work undone; otherwise the second run would prove
        // nothing.
        EXPECT_NE(figures(), clean) << point;
        // The whole list is given again, not just the remainder: employees already moved to scheme
        // 2 must end with the same 30 days, not with more.
        ApplyHolidayScheme(employee(), hr(), 2, all, QDate(2026, 1, 1), QDate(2026, 12, 31), log(), allowances, {}, {}, 100);
        EXPECT_EQ(figures(), clean) << point;
    }
}

TEST_P(SchemeWizard, TheWizardKeepsItsPageWithoutAChoiceAndAppliesOnlyOnTheLastNext)
{
    {
        // Cancel on the first two pages changes nothing.
        TfrmSchWiz w;
        prepare(w);
        // The whole list is the choice when the wizard opens, so this Next needs no group.
        w.cmdNext->click();
        w.grdSchemes->setCurrentCell(1, 0);
        w.cmdCancel->click();
        EXPECT_EQ(allowances.calls, 0);
    }
    TfrmSchWiz w;
    prepare(w);
    w.show();
    EXPECT_FALSE(w.cmdBack->isEnabled());
    EXPECT_FALSE(w.lstGroups->isEnabled());
    w.rbGroup->setChecked(true);
    EXPECT_TRUE(w.lstGroups->isEnabled());
    w.cmdNext->click();
    EXPECT_EQ(w.page(), TfrmSchWiz::pagGroup);
    // Stops the test here if no message appeared, because last() needs a non-empty list.
    ASSERT_FALSE(dialogs->boxes().isEmpty());
    EXPECT_TRUE(dialogs->boxes().last().text.endsWith(MessageText(207)));
    w.lstGroups->setCurrentRow(0);
    w.cmdNext->click();
    EXPECT_EQ(w.page(), TfrmSchWiz::pagScheme);
    w.cmdNext->click();
    EXPECT_EQ(w.page(), TfrmSchWiz::pagScheme);
    EXPECT_TRUE(dialogs->boxes().last().text.endsWith(MessageText(208)));
    ASSERT_EQ(w.grdSchemes->rowCount(), 2);
    // Senior comes first although it was added second, so a row number is not a scheme number: row
    // 0 is scheme 2.
    EXPECT_EQ(w.grdSchemes->item(0, 0)->text(), QStringLiteral("Senior"));
    w.grdSchemes->setCurrentCell(0, 0);
    w.cmdNext->click();
    EXPECT_EQ(w.page(), TfrmSchWiz::pagFinish);
    // Going back and reaching the last page a second time must not apply anything either.
    w.cmdBack->click();
    w.cmdNext->click();
    EXPECT_EQ(allowances.calls, 0); // nothing until Next on the last page
    w.cmdNext->click();
    // Only B of the group is in the list, so a single allowance is asked for.
    EXPECT_EQ(allowances.calls, 1);
    EXPECT_EQ(figures(), QStringLiteral("A|1|10|0|\nB|2|30|30|\nC|1|10|0|\n"));
    EXPECT_EQ(w.lblFinish1->text(), MessageText(767));
    EXPECT_EQ(w.lblFinish2->text(), MessageText(768));
    EXPECT_EQ(w.cmdCancel->text(), QStringLiteral("Finish"));
    EXPECT_TRUE(w.cmdCancel->isEnabled());
}

TEST_P(SchemeWizard, TheMainWindowsApplyHolidaySchemesItemOpensTheWizard)
{
    // Registrations are static and shared by all forms, so they are cleared before the test and
    // again at its end to keep them out of other tests.
    TfrmMainForm::ClearRegistrations();
    RegisterAbsenceWizards();
    openEmployeeList();
    TfrmMainForm form;
    form.show();
    (void)QTest::qWaitFor([this] { return !dialogs->boxes().isEmpty(); }, 2000);
    bool opened = false;
    // Set up before the menu item is chosen, because a modal dialog holds up that call until it is
    // closed; the reject lets the test go on.
    testsupport::whenModal([&opened](QWidget *window) {
        // The cast gives null for any other kind of window, so opened stays false if the item
        // leads elsewhere.
        opened = qobject_cast<TfrmSchWiz *>(window) != nullptr;
        static_cast<QDialog *>(window)->reject();
    });
    testsupport::chooseMenuItemTagged(form.menuBar(), 333);
    EXPECT_TRUE(opened);
    TfrmMainForm::ClearRegistrations();
}

INSTANTIATE_TEST_SUITE_P(Drivers, SchemeWizard, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
