#include "DefaultHolidayScheme.h"
#include "MainWindowStandIn.h"
#include "UnityId.h"
#include "forms/fEmpDts.h"
#include "forms/zqSetStatesUi.h"

#include "DBDateEdit.h"
#include "DBEdit.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "FirstStartSite.h"
#include "ProgramLibraries.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "TestSite.h"
#include "UserInput.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_GblHR.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <functional>
#include <memory>

// Text a number field cannot take, typed on Employee Details opened in the main window's screen
// area: Cancel throws it away without a word; Save refuses it with one box and keeps editing.

namespace { namespace KESTRUM_UNITY_ID {

// The complete text of the box for "abc" in a number field; tests compare it whole.
const QString kRefused = QStringLiteral("'abc' is not a valid floating point value");

class CancelBadEntry : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        // A skip raised in the base SetUp just returns from that function, so it has to be tested
        // here before anything uses the modules.
        if (IsSkipped())
            return;
        UseProgramLibraries();
        hst = std::make_unique<TdmEmpHst>();
        dts = std::make_unique<TdmEmpDts>();
        main = std::make_unique<MainWindowStandIn>();
        // An employee the office could save: a holiday scheme and a date of joining.
        const int scheme = AddDefaultHolidayScheme(modules->global());
        // The stored 0.5 is the value to which tests expect the field to return, where it is
        // displayed as "0.50".
        testsupport::TestSite::insertRow(emp(), QStringLiteral("Master"),
                                         {{QStringLiteral("StaffNo"), QStringLiteral("E1")},
                                          {QStringLiteral("Surname"), QStringLiteral("Adams")},
                                          {QStringLiteral("ISchemeId"), scheme},
                                          {QStringLiteral("DateOfJoin"), QDateTime(QDate(2020, 1, 6), QTime(0, 0))},
                                          {QStringLiteral("NWTE"), 0.5}});
        dts->OpenEmployeeList(QString());
        // The form is held by a QPointer, which does not own it and turns null once the main
        // window has destroyed it.
        form = new TfrmEmpDts;
        main->open(form);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the screen goes before the data modules whose
        // datasets it shows, and those go before the base class ends the site. After a skip these
        // pointers are null and reset does nothing.
        main.reset(); // the screen with it
        dts.reset();
        hst.reset();
        FirstStartSiteTest::TearDown();
    }
    Database &emp() { return *modules->employee().dbsEmp; }
    // Reads the table and not the open dataset, so an edit that has not been saved cannot show up
    // here.
    double storedWte() { return emp().scalar(QStringLiteral("select NWTE from Master where StaffNo = 'E1'")).toDouble(); }
    QStringList boxes() const
    {
        QStringList texts;
        for (const auto &box : dialogs->boxes())
            texts << box.text;
        return texts;
    }
    // Edit, then "abc" typed over the Whole Time Equivalent, the edit keeping the focus.
    DBEdit *typeAbcIntoWte()
    {
        testsupport::click(form->cmdEdit);
        EXPECT_EQ(dts->qryEmpDts.state(), dsEdit);
        // A widget on a hidden tab page cannot take the focus, so its page is brought to the front
        // first.
        testsupport::showTab(form->pgcAddInfo, form->tbsLeave);
        DBEdit *wte = form->edtWTE;
        testsupport::focusIn(wte);
        // With the old text selected, typing replaces it; otherwise "abc" would be added to
        // "0.50".
        wte->selectAll();
        QTest::keyClicks(wte, QStringLiteral("abc"));
        // Forgets earlier boxes, so callers count just those raised by their own next step.
        dialogs->clear();
        return wte;
    }

    // Members are destroyed in reverse order, so main would go before dts and hst even without the
    // resets in TearDown.
    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dts;
    std::unique_ptr<MainWindowStandIn> main;
    QPointer<TfrmEmpDts> form;
};

TEST_P(CancelBadEntry, CancelThrowsTheTextAwayWithoutABox)
{
    // The three ways to cancel, all used while the edit still has the focus and its text has not
    // been accepted.
    const struct
    {
        const char *name;
        std::function<void(TfrmEmpDts &, DBEdit *)> cancel;
    } cases[] = {
        {"the Cancel button", [](TfrmEmpDts &f, DBEdit *) { QTest::mouseClick(f.cmdCancel, Qt::LeftButton); }},
        {"Cancel's shortcut", [](TfrmEmpDts &, DBEdit *wte) { QTest::keyClick(wte, Qt::Key_F9, Qt::ControlModifier); }},
        {"the menu's Cancel", [](TfrmEmpDts &f, DBEdit *) { testsupport::chooseMenuItem(f.MainMenu1, f.MenuRecordCancel); }},
    };
    // The passes share one form, so each has to end in browse state with the Edit button showing,
    // or the next could not start its edit.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DBEdit *wte = typeAbcIntoWte();
        c.cancel(*form, wte);
        // Runs queued events first, so that a box raised late would still be counted.
        QApplication::processEvents();
        EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(dts->qryEmpDts.state(), dsBrowse);
        EXPECT_EQ(wte->text(), QStringLiteral("0.50"));
        EXPECT_DOUBLE_EQ(storedWte(), 0.5);
        EXPECT_TRUE(form->cmdEdit->isVisibleTo(form));
    }
}

TEST_P(CancelBadEntry, CancelThrowsAwayADateBeingTypedWithoutABox)
{
    testsupport::click(form->cmdEdit);
    DBDateEdit *end = form->dtpContractEndDate;
    testsupport::focusIn(end);
    // Stops in the middle of a date whose month is already impossible. The new record has no
    // contract end date, so the field must be empty again after Cancel.
    QTest::keyClicks(end, QStringLiteral("31/13"));
    dialogs->clear();
    QTest::mouseClick(form->cmdCancel, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(dts->qryEmpDts.state(), dsBrowse);
    EXPECT_TRUE(end->text().trimmed().isEmpty()) << end->text().toStdString();
    // Typing again starts a new date, not the one given up.
    testsupport::click(form->cmdEdit);
    testsupport::focusIn(end);
    // Read day first: 1 February 2030. Digits left over from the cancelled entry would give a
    // different date.
    QTest::keyClicks(end, QStringLiteral("01/02/2030"));
    testsupport::leave(end);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(end->date(), QDate(2030, 2, 1));
}

TEST_P(CancelBadEntry, SaveRefusesTheTextWithOneBoxAndKeepsEditing)
{
    DBEdit *wte = typeAbcIntoWte();
    // The second attempt shows that a refusal uses nothing up: the text stays, and saving again
    // gives the same single box.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        dialogs->clear();
        testsupport::click(form->cmdSave);
        QApplication::processEvents();
        // Comparing the whole list also proves that there was exactly one box.
        EXPECT_EQ(boxes(), QStringList{kRefused});
        EXPECT_EQ(dts->qryEmpDts.state(), dsEdit);
        EXPECT_EQ(wte->text(), QStringLiteral("abc"));
        EXPECT_TRUE(form->cmdCancel->isVisibleTo(form));
    }
    EXPECT_DOUBLE_EQ(storedWte(), 0.5);
    // Leaving the field for another one refuses it as well, once.
    dialogs->clear();
    testsupport::focusIn(wte);
    testsupport::leave(wte);
    EXPECT_EQ(boxes(), QStringList{kRefused});
    // Cancel still gives the change up.
    dialogs->clear();
    testsupport::focusIn(wte);
    QTest::mouseClick(form->cmdCancel, Qt::LeftButton);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(dts->qryEmpDts.state(), dsBrowse);
    EXPECT_EQ(wte->text(), QStringLiteral("0.50"));
    EXPECT_DOUBLE_EQ(storedWte(), 0.5);
}

TEST_P(CancelBadEntry, SaveStopsAtADateThatIsNoDateWithOneBox)
{
    // Fetches the stored date anew at each call, so it can be compared before and after the
    // successful save.
    const auto storedJoin = [this] {
        return emp().scalar(QStringLiteral("select DateOfJoin from Master where StaffNo = 'E1'")).toDate();
    };
    testsupport::click(form->cmdEdit);
    testsupport::showTab(form->pgcAddInfo, form->tbsDates);
    DBDateEdit *join = form->dtpDateOfJoin;
    testsupport::focusIn(join);
    join->selectAll();
    // A year of three digits makes no date, so both the field's date and the stored one stay at 6
    // January 2020.
    QTest::keyClicks(join, QStringLiteral("6/1/202"));
    dialogs->clear();
    testsupport::click(form->cmdSave);
    QApplication::processEvents();
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("'6/1/202' is not a valid date.")});
    EXPECT_EQ(dts->qryEmpDts.state(), dsEdit);
    EXPECT_EQ(join->date(), QDate(2020, 1, 6));
    EXPECT_EQ(storedJoin(), QDate(2020, 1, 6));
    // Typed again as a date, the save goes through.
    dialogs->clear();
    testsupport::focusIn(join);
    join->selectAll();
    // 13 cannot be a month, so this reads as 13 January without doubt.
    QTest::keyClicks(join, QStringLiteral("13/01/2020"));
    testsupport::click(form->cmdSave);
    QApplication::processEvents();
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(dts->qryEmpDts.state(), dsBrowse);
    EXPECT_EQ(storedJoin(), QDate(2020, 1, 13));
}

// Repeats these tests for each database kind in kindVector.
INSTANTIATE_TEST_SUITE_P(Drivers, CancelBadEntry, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
