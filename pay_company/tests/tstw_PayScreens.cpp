/*
 * These tests drive the pay page, the pay scales grid and their dialogs through the widgets
 * themselves, then read the outcome back with SQL, from the query behind the page or from the
 * recorded message boxes. A fixture builds a site with its databases, opens the data modules over
 * it and creates the screens on them, so screens have to go before modules at the end. Answers to
 * questions are queued, and actions on modal dialogs scheduled, before the click that leads to
 * them, because the click comes back after the whole dialogue has run. The suites are
 * parameterised, so the same steps run against the database drivers that kindVector lists.
 */
#include "uCmpInf.h"
#include "Clock.h"
#include "DBDateEdit.h"
#include "ModalWindows.h"
#include "UnityId.h"
#include "forms/fCmpPPD.h"
#include "forms/fCmpScl.h"
#include "forms/fEmpDts.h"
#include "forms/fEmpPay.h"
#include "../../employee/tests/DefaultHolidayScheme.h"
#include "forms/fGlobPay.h"
#include "uGlobPay.h"
#include "forms/fDailyHours.h"
#include "forms/fFmlaBuilder.h"
#include "forms/fGlobUp.h"
#include "forms/fScaleWizard.h"
#include "forms/uPayCompanyScreens.h"
#include "forms/zqSetStatesUi.h"

#include "Common.h"
#include "DBComboBox.h"
#include "DBEdit.h"
#include "DBNavigator.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "FirstStartSite.h"
#include "Field.h"
#include "IniFile.h"
#include "LayoutChecks.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "PayCompanyMainWindow.h"
#include "UserInput.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_EmpTrk.h"
#include "d_GblHR.h"
#include "forms/fMainForm.h"
#include "logfile.h"
#include "uConnections.h"
#include "uEmpPay.h"
#include "uEmployeeListScan.h"
#include "uFmlaBuilder.h"
#include "Automation.h"
#include "Nambrigg.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uUserAdmin.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// A plain main window whose children carry fixed object names, so that code which looks them up by
// name finds them without the real main form being built. The status bar matters most to the
// tests: the global update is expected to disable it while it runs and to enable it again.
struct FakeMainWindow
{
    FakeMainWindow()
    {
        window.setObjectName(QStringLiteral("frmMainForm"));
        rights = new TzqSetStatesUi(&window);
        rights->setObjectName(QStringLiteral("zqSetStates"));
        window.statusBar()->setObjectName(QStringLiteral("stbKestrum"));
        for (const char *name : {"pnlSubCount", "pnlMainCount"}) {
            // The label's parent is the status bar, so Qt frees it with the window and no pointer
            // to it is kept here.
            auto *panel = new QLabel(window.statusBar());
            panel->setObjectName(QLatin1String(name));
            window.statusBar()->addPermanentWidget(panel);
        }
    }
    QMainWindow window;
    TzqSetStatesUi *rights;
};

// Runs `act` on the modal window of type T as soon as it is the active one.
template <class T>
void whenShown(std::function<void(T &)> act)
{
    // This only schedules the action and returns at once, so it has to be called before the click
    // that opens the dialog. For a dialog that leads to a second one, the action on the first
    // schedules the action on the second and then presses OK.
    testsupport::whenModalOf<T>(act);
}

// Picks an entry the way a user does. Setting the index from code does not make Qt emit activated,
// so it is emitted by hand; otherwise handlers of a user's choice would not run. The text has to
// match an entry exactly, case included. On a text that is not in the list the assertion fails and
// leaves this helper alone: the calling test goes on with the old choice.
void choose(QComboBox *box, const QString &text)
{
    const int at = box->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    box->setCurrentIndex(at);
    emit box->activated(at);
}

// Fixture with one registered employee database, the employees E1 and E2 without pay records, and
// a company working 37.5 hours a week. Tests add the pay records they need, either through the
// page or straight into PayHist when a known starting point matters more than the way it was
// keyed.
class PayScreens : public testsupport::DriverSiteTest
{
protected:
    // The name registered here is the one that SetUp passes to SetSystemDatabase and that TearDown
    // clears again.
    testsupport::SiteOptions siteOptions() const override
    {
        return {.systemDatabases = true, .registered = {{QStringLiteral("Employee"), {}}}};
    }

    // The order counts: the base class makes the site first, then the employee connection is
    // opened and registered, then the rows are inserted, and the history and details modules come
    // last so that they start on a registered database. The employee list is opened after the
    // inserts, so E1 and E2 are in it.
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        dm = std::make_unique<TdmGlobal>();
        empCom = std::make_unique<TdmEmpCom>();
        // The module's own connection takes driver and parameters from the site's employee
        // database, so the page and the SQL checks of the tests look at the same data.
        const dbtest::Target target = testsupport::TestSite::target(employee());
        empCom->dbsEmp->setDriverName(target.driver);
        empCom->dbsEmp->params() = target.params;
        empCom->dbsEmp->open();
        SetSystemDatabase(QStringLiteral("Employee"), empCom->dbsEmp);
        // The user of these tests is ANNE. Locks entered under other names, such as BOB and CAROL
        // further down, therefore count as held by somebody else.
        SaveCurrentUserName(QStringLiteral("ANNE"));
        LanguageCode = QStringLiteral("EN");
        MainFormState = 1;
        // New pay records are expected to start in this currency, which is why it is also entered
        // in the currency table below.
        DefaultCurrency = QStringLiteral("EUR");
        ReloadMessages();
        hr().execute(QStringLiteral("insert into TCurrncy (ACurrency, ADescription) values ('EUR', 'Euro')"));
        // The company's details as the company set-up screen saves them.
        SaveCompanyDetails(dm->qryCmpInf, hr(), *empCom->zqLogFile, {{QStringLiteral("AName"), QStringLiteral("Acme")}, {QStringLiteral("HoursPerWeek"), 37.5}});
        // The site's system numbers (seeded with its tables, as at the first start), moved on.
        hr().execute(QStringLiteral("update SYSNO set iUnique = 1000"));
        // NPay is left out of these rows. A test that expects the master to stay untouched can
        // therefore compare masterPay with 0.
        for (const char *s : {"E1", "E2"})
            emp().execute(QStringLiteral("insert into Master (StaffNo, Surname, Forenames) values (:s, 'Byrne', 'Mary')"),
                          {{QStringLiteral("s"), QLatin1String(s)}});
        hst = std::make_unique<TdmEmpHst>();
        dts = std::make_unique<TdmEmpDts>();
        dts->OpenEmployeeList(QString());
        main = std::make_unique<FakeMainWindow>();
        // Drops what was recorded during the set-up, so that index 0 of the boxes is the first box
        // the test itself causes.
        dialogs->clear();
    }

    // Releases things in the reverse of their dependencies: screens first, as they work on the
    // modules' queries, then the window, then the modules, and the base class with its site last.
    void TearDown() override
    {
        // A test may already have deleted a screen, or closing may have done so. The QPointer is
        // null then, and deleting null does nothing.
        for (const QPointer<QWidget> &screen : std::as_const(screens))
            delete screen.data();
        // Objects handed to deleteLater normally wait for an event loop, and none is running here.
        // Sending these events now destroys them while the modules they may refer to still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        dts.reset();
        hst.reset();
        // The registration holds a pointer to the connection of empCom, so it is cleared before
        // that module is destroyed.
        SetSystemDatabase(QStringLiteral("Employee"), nullptr);
        empCom.reset();
        dm.reset();
        DriverSiteTest::TearDown();
    }

    // Creates a screen on the heap, notes it for TearDown and shows it. Events are processed
    // before it is returned, so that the work posted by showing it is done when the test starts
    // clicking. The reference holds until TearDown unless the test deletes the screen itself.
    template <class Screen>
    Screen &open()
    {
        auto *screen = new Screen;
        screens << screen;
        screen->show();
        QApplication::processEvents();
        return *screen;
    }

    Database &hr() { return dm->dbsGlobalHR; }
    Database &emp() { return *empCom->dbsEmp; }
    // The query whose record the pay page edits. Tests read its state to see whether a save went
    // through (dsBrowse) or was refused (still dsInsert), and write fields through it where typing
    // is not the point of the test.
    Query &pay() { return hst->qryEmpPay; }
    // Asks the database and not a dataset in memory, so it shows what was really stored in the
    // employee's master row.
    double masterPay(const char *staffNo)
    {
        return emp().scalar(QStringLiteral("select NPay from Master where StaffNo = :s"), {{QStringLiteral("s"), QLatin1String(staffNo)}}).toDouble();
    }
    // The texts in the order the boxes appeared, questions answered from the queue included. In a
    // global update the opening question therefore takes index 0, and the first complaint about
    // the input index 1.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &box : dialogs->boxes())
            texts << box.text;
        return texts;
    }
    // Adds a salaried record of `amount` dated `from` through the page.
    void addRecord(TfrmEmpPay &f, double amount, const QDateTime &from)
    {
        // With a date in the future the save asks a question, so the caller queues the answer
        // before calling this helper. As in choose, a failed assertion leaves the helper and not
        // the test.
        testsupport::click(f.cmdAdd);
        ASSERT_EQ(pay().state(), dsInsert);
        pay().fieldByName(QStringLiteral("FromDate")).setAsDateTime(from);
        choose(f.cboPayBasis, QStringLiteral("Salary"));
        choose(f.cboPayPeriod, QStringLiteral("Monthly"));
        pay().fieldByName(QStringLiteral("NPay")).setAsFloat(amount);
        testsupport::click(f.cmdSave);
    }

    std::unique_ptr<TdmGlobal> dm;
    std::unique_ptr<TdmEmpCom> empCom;
    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dts;
    std::unique_ptr<FakeMainWindow> main;
    // Guarded pointers, because a screen can be destroyed before TearDown gets to it.
    QList<QPointer<QWidget>> screens;
};

// Follows one employee through four stages: a daily record saved after a refusal, a future record
// kept inactive, a future record made active at once, and the deletion of that last one. After
// each stage the master's pay shows which record counts as current.
TEST_P(PayScreens, AddedRecordsFollowTheBasisAndTheMasterTakesTheCurrentOne)
{
    auto &f = open<TfrmEmpPay>();
    testsupport::click(f.cmdAdd);
    ASSERT_EQ(pay().state(), dsInsert);
    // The company's 37.5 weekly hours spread over five working days give 7.5 for Monday, and
    // nothing is put on Saturday.
    EXPECT_DOUBLE_EQ(pay().fieldByName(QStringLiteral("ContractualHours")).asFloat(), 37.5);
    EXPECT_DOUBLE_EQ(pay().fieldByName(QStringLiteral("NMON")).asFloat(), 7.5);
    EXPECT_DOUBLE_EQ(pay().fieldByName(QStringLiteral("NSAT")).asFloat(), 0);
    EXPECT_EQ(pay().fieldByName(QStringLiteral("ACurrency")).asString(), QStringLiteral("EUR"));
    // On a daily basis the contractual hours become those of one day, 37.5 / 5 = 7.5, and the
    // label beside the pay changes with them.
    choose(f.cboPayBasis, QStringLiteral("Daily"));
    EXPECT_DOUBLE_EQ(pay().fieldByName(QStringLiteral("ContractualHours")).asFloat(), 7.5);
    EXPECT_EQ(f.lblPayUnits->text(), MessageText(544));
    choose(f.cboOvertime, QStringLiteral("Yes"));
    // isHidden tells whether the widget itself was hidden, whatever the state of the tab it sits
    // on; isVisible would also be false on a tab that is not in front.
    EXPECT_FALSE(f.edtTimeHalf->isHidden());
    // No pay period: refused, nothing lost.
    testsupport::click(f.cmdSave);
    // value(0) gives an empty text when no box was shown, so a failure is reported as a comparison
    // instead of an index out of range.
    EXPECT_EQ(boxTexts().value(0), MessageText(510));
    ASSERT_EQ(pay().state(), dsInsert);
    choose(f.cboPayPeriod, QStringLiteral("Weekly"));
    pay().fieldByName(QStringLiteral("NPay")).setAsFloat(100);
    testsupport::click(f.cmdSave);
    ASSERT_EQ(pay().state(), dsBrowse) << boxTexts().join(QLatin1Char('|')).toStdString();
    // A day's pay of 100 over 7.5 hours is 13.333 an hour. The tolerance of half a cent accepts a
    // rate stored in whole cents.
    EXPECT_NEAR(pay().fieldByName(QStringLiteral("HourlyRate")).asFloat(), 100 / 7.5, 0.005);
    EXPECT_DOUBLE_EQ(masterPay("E1"), 100);

    // A future record: "No" keeps the master on the current pay, "Yes" moves it at once.
    const QDateTime future = wallclock::now().addDays(30);
    // Answering "No" stores the record of 200 with LActive 'False', so the master stays at 100
    // although a later record exists.
    dialogs->enqueue(DialogService::No);
    addRecord(f, 200, future);
    EXPECT_EQ(emp().scalar(QStringLiteral("select LActive from PayHist where NPay = 200")).toString(), QStringLiteral("False"));
    EXPECT_DOUBLE_EQ(masterPay("E1"), 100);
    dialogs->enqueue(DialogService::Yes);
    // Dated one day after the previous future record, so it is the newest of the three. With "Yes"
    // the master jumps to 300 and the query stands on the new record, which the delete below
    // relies on.
    addRecord(f, 300, future.addDays(1));
    EXPECT_DOUBLE_EQ(masterPay("E1"), 300);
    EXPECT_DOUBLE_EQ(pay().fieldByName(QStringLiteral("NPay")).asFloat(), 300);

    // Deleting the current record promotes the next active one.
    dialogs->enqueue(DialogService::Yes);
    // The records of 100 and 200 remain. The 200 is the newer one but inactive, so the master has
    // to fall back to 100; a choice by date alone would give 200.
    testsupport::click(f.cmdDelete);
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from PayHist")).toInt(), 2);
    EXPECT_DOUBLE_EQ(masterPay("E1"), 100);
}

// A refused save must leave the insert open with nothing written, so the user can correct the
// text. The one box has to quote what was typed.
TEST_P(PayScreens, NonNumericContractualHoursAreRefusedKeepingTheEdit)
{
    // Written before the page is opened, as the page shows the button for the daily hours
    // according to this setting.
    globalIni().writeString(QStringLiteral("General"), QStringLiteral("PayHistWorkHours"), QStringLiteral("1"));
    auto &f = open<TfrmEmpPay>();
    EXPECT_FALSE(f.btnViewDays->isHidden());
    testsupport::click(f.cmdAdd);
    choose(f.cboPayBasis, QStringLiteral("Salary"));
    choose(f.cboPayPeriod, QStringLiteral("Monthly"));
    // setText does not emit editingFinished, so the bad value is still unchecked when Save is
    // clicked and the save itself has to catch it.
    f.edtConHours->setText(QStringLiteral("abc"));
    testsupport::click(f.cmdSave);
    EXPECT_EQ(pay().state(), dsInsert);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes().first().text.contains(QStringLiteral("abc")));
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from PayHist")).toInt(), 0);
}

// Checks both directions between contractual and daily hours: typing the weekly figure fills the
// days, and changing a day in the dialog writes it back to the record.
TEST_P(PayScreens, ViewDaysWritesTheChangedHoursBackAndEqualHoursInheritThePreviousRecords)
{
    globalIni().writeString(QStringLiteral("General"), QStringLiteral("PayHistWorkHours"), QStringLiteral("1"));
    // An existing record of this morning with 30 hours worked as three days of 10. The uneven
    // split is deliberate: it cannot be confused with 30 spread over five days.
    testsupport::TestSite::insertRow(emp(), QStringLiteral("PayHist"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), 1},
                                      {QStringLiteral("NPay"), 500.0}, {QStringLiteral("ContractualHours"), 30.0},
                                      {QStringLiteral("PayBasis"), QStringLiteral("Salary")}, {QStringLiteral("PayPeriod"), QStringLiteral("Monthly")},
                                      {QStringLiteral("LActive"), QStringLiteral("True")}, {QStringLiteral("NMON"), 10.0},
                                      {QStringLiteral("NTUE"), 10.0}, {QStringLiteral("NWED"), 10.0},
                                      {QStringLiteral("FromDate"), QDateTime(wallclock::today(), QTime(8, 30))}});
    auto &f = open<TfrmEmpPay>();
    testsupport::click(f.cmdAdd);
    // The same contractual hours as the record of earlier today: its weekday hours.
    f.edtConHours->setText(QStringLiteral("30"));
    // Setting the text from code does not emit this signal, and without it the page would not
    // react to the new hours.
    emit f.edtConHours->editingFinished();
    // Monday 10 and Thursday 0 are the previous record's days. An even spread would have put 30 /
    // 5 = 6 on both.
    EXPECT_DOUBLE_EQ(pay().fieldByName(QStringLiteral("NMON")).asFloat(), 10);
    EXPECT_DOUBLE_EQ(pay().fieldByName(QStringLiteral("NTHURS")).asFloat(), 0);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    // The boxes are indexed from Monday at 0, so index 3 is Thursday and ends up in NTHURS. Qt
    // emits textEdited for typing and not for setText, hence the signal by hand.
    whenShown<TfrmDailyHours>([](TfrmDailyHours &d) {
        EXPECT_EQ(d.edtDays.at(0)->text().toDouble(), 10.0);
        d.edtDays.at(3)->setText(QStringLiteral("5"));
        emit d.edtDays.at(3)->textEdited(QStringLiteral("5"));
        d.btnOK->click();
    });
    testsupport::click(f.btnViewDays);
    EXPECT_DOUBLE_EQ(pay().fieldByName(QStringLiteral("NTHURS")).asFloat(), 5);
    // 35 daily hours against 30 contractual: asked, and "No" keeps the edit.
    choose(f.cboPayPeriod, QStringLiteral("Monthly"));
    // Three days of 10 and the new 5 make 35. "No" declines to save with the mismatch, so the
    // record must still be in insert state.
    dialogs->enqueue(DialogService::No);
    testsupport::click(f.cmdSave);
    EXPECT_EQ(pay().state(), dsInsert);
    EXPECT_TRUE(dialogs->boxes().last().text.startsWith(QStringLiteral("Contractual Hours of : 30 does not match the sum of the daily hours : 35")));
    // Ends the open insert, so that the screen is not torn down in the middle of an edit.
    testsupport::click(f.cmdCancel);
}

// One run over both employees that makes the two input mistakes first. The dialog stays open after
// each refusal, so one scheduled action can carry on to the valid input.
TEST_P(PayScreens, GlobalUpdateRaisesTheChosenEmployeesAndCheckesItsInput)
{
    // The rows go straight into PayHist, which leaves the master's pay unset. Finding 1107 there
    // later proves that the update wrote the master too.
    for (const auto &[s, key] : {std::pair{"E1", 1}, std::pair{"E2", 2}})
        testsupport::TestSite::insertRow(emp(), QStringLiteral("PayHist"),
                                         {{QStringLiteral("StaffNo"), QLatin1String(s)}, {QStringLiteral("IKey"), key},
                                          {QStringLiteral("NPay"), 1070.0}, {QStringLiteral("PayBasis"), QStringLiteral("Salary")},
                                          {QStringLiteral("PayPeriod"), QStringLiteral("Monthly")}, {QStringLiteral("LActive"), QStringLiteral("True")},
                                          {QStringLiteral("FromDate"), QDateTime(QDate(2024, 1, 1), QTime(0, 0))}});
    auto &f = open<TfrmEmpPay>();
    dialogs->enqueue(DialogService::Yes); // 770
    whenShown<TfrmGlobUp>([](TfrmGlobUp &range) {
        // The range dialog starts on all employees, so pressing its OK is enough to reach both.
        EXPECT_TRUE(range.rdoAll->isChecked());
        whenShown<TfrmGlobPay>([](TfrmGlobPay &d) {
            testsupport::click(d.btnOK); // no kind
            choose(d.cboType, QStringLiteral("% Increase of Pay with Rounding"));
            EXPECT_TRUE(d.edtAmount->isVisible());
            testsupport::click(d.btnOK); // no amount
            d.edtAmount->setText(QStringLiteral("3.5"));
            d.edtReason->setText(QStringLiteral("Review"));
            testsupport::click(d.btnOK);
        });
        QTest::mouseClick(range.cmdok, Qt::LeftButton);
    });
    testsupport::click(f.cmdGlobalUp);
    // Index 0 is the opening question. The next two boxes belong to the two refused clicks, in the
    // order made: no kind chosen, then no amount.
    EXPECT_EQ(boxTexts().mid(1, 2), (QStringList{MessageText(197), MessageHeading(785) + MessageText(785)}));
    // 1070 raised by 3.5 % is 1107.45, which the rounding kind brings to 1107.
    EXPECT_DOUBLE_EQ(masterPay("E1"), 1107);
    EXPECT_DOUBLE_EQ(masterPay("E2"), 1107);
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from PayHist where AReason = 'Review'")).toInt(), 2);
    // The update locks the employees it works on, and no lock may outlive it. The label and the
    // edit page must be back as well.
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
    EXPECT_EQ(f.Label3->text(), MessageText(21));
    EXPECT_TRUE(f.tbsEdit->isEnabled());
}

// Another user's update adds a record while this user fills in the update's dialog: at OK the
// employee it reached is left alone and named, also when a future-dated record stays the
// newest; the others are raised.
TEST_P(PayScreens, GlobalUpdateLeavesAloneWhomAnotherUserRaisedWhileItsDialogWasOpen)
{
    // Writes a record directly, past the page and its locks, as another user's session would. The
    // key has to differ from call to call.
    const auto payRecord = [this](const char *staffNo, int key, double pay, QDate from) {
        testsupport::TestSite::insertRow(emp(), QStringLiteral("PayHist"),
                                         {{QStringLiteral("StaffNo"), QLatin1String(staffNo)}, {QStringLiteral("IKey"), key},
                                          {QStringLiteral("NPay"), pay}, {QStringLiteral("PayBasis"), QStringLiteral("Salary")},
                                          {QStringLiteral("PayPeriod"), QStringLiteral("Monthly")}, {QStringLiteral("LActive"), QStringLiteral("True")},
                                          {QStringLiteral("FromDate"), QDateTime(from, QTime(0, 0))}});
    };
    payRecord("E1", 1, 1000.0, QDate(2024, 1, 1));
    // This record stays E1's newest even after the other user's insert dated 2026. An update that
    // compared only the newest record before and after would miss the change, so E1 covers exactly
    // that case.
    payRecord("E1", 2, 1500.0, QDate(2031, 1, 1)); // a rise agreed for later
    payRecord("E2", 3, 1000.0, QDate(2024, 1, 1));
    auto &f = open<TfrmEmpPay>();
    dialogs->enqueue(DialogService::Yes); // 770
    whenShown<TfrmGlobUp>([&](TfrmGlobUp &range) {
        whenShown<TfrmGlobPay>([&](TfrmGlobPay &d) {
            // Runs once the update's dialog is open and before its OK, which is the gap the test
            // is about: the employees were chosen, the raise is not yet written.
            payRecord("E1", 4, 2000.0, QDate(2026, 4, 1)); // the other user's update, committed now
            choose(d.cboType, QStringLiteral("Fixed Increase of Pay"));
            d.edtAmount->setText(QStringLiteral("1000"));
            d.edtReason->setText(QStringLiteral("Review"));
            testsupport::click(d.btnOK);
        });
        QTest::mouseClick(range.cmdok, Qt::LeftButton);
    });
    testsupport::click(f.cmdGlobalUp);
    // E1 has the two records from the start and the other user's one. A fourth would mean that the
    // raise went on top of a change this user had not seen.
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from PayHist where StaffNo = 'E1'")).toInt(), 3);
    // E2 was not touched meanwhile, so the fixed 1000 is added to 1000.
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from PayHist where StaffNo = 'E2' and AReason = 'Review' and NPay = 2000")).toInt(), 1);
    // The expected text comes from the same function the update's wording is built with, so the
    // test checks who is named and not the phrasing.
    EXPECT_TRUE(boxTexts().join(QLatin1Char('\n')).contains(globpay::ChangedMeanwhileText({QStringLiteral("E1")}))) << boxTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
}

// While the global update runs, the main window and the pages are out of use, the screen
// keeping its layout behind the questions (the header where it was, the pages shown); all
// comes back however the command ends.
TEST_P(PayScreens, GlobalUpdateKeepsTheMainWindowOutOfUseUntilItEnds)
{
    auto &f = open<TfrmEmpPay>();
    QStatusBar *bar = main->window.statusBar();
    ASSERT_TRUE(f.pgcDetails->isVisible());
    // Measured before the first run and used as the reference for all later checks of the layout.
    const QRect pages = f.pgcDetails->geometry();
    // mapTo gives the position within the whole page, so a shift of a container around the box is
    // noticed too.
    const int header = f.edtPostName->mapTo(&f, QPoint(0, 0)).y(); // its row; the label beside it changes its text
    const auto laidOut = [&] {
        EXPECT_TRUE(f.pgcDetails->isVisible());
        EXPECT_EQ(f.pgcDetails->geometry(), pages);
        EXPECT_EQ(f.edtPostName->mapTo(&f, QPoint(0, 0)).y(), header);
    };
    // What has to hold after the command, whichever way it ended. It is used after a declined
    // question and after a cancelled dialog.
    const auto restored = [&] {
        EXPECT_TRUE(bar->isEnabled());
        laidOut();
        EXPECT_TRUE(f.pgcDetails->isEnabled());
        EXPECT_TRUE(f.isEnabled());
    };
    // The first way to end: the opening question is declined and no dialog appears.
    dialogs->enqueue(DialogService::No); // 770
    testsupport::click(f.cmdGlobalUp);
    restored();

    // The checks inside the dialog count only if the dialog opened. Without this flag a run that
    // ended early would pass without having checked them.
    bool seen = false;
    dialogs->enqueue(DialogService::Yes); // 770
    whenShown<TfrmGlobUp>([&](TfrmGlobUp &range) {
        EXPECT_FALSE(bar->isEnabled());
        EXPECT_FALSE(f.pgcDetails->isEnabled());
        laidOut();
        whenShown<TfrmGlobPay>([&](TfrmGlobPay &d) {
            seen = true;
            // The dialog itself has to stay usable although the window and pages behind it are
            // disabled.
            EXPECT_TRUE(d.isEnabled());
            EXPECT_FALSE(bar->isEnabled());
            EXPECT_FALSE(f.pgcDetails->isEnabled());
            laidOut();
            // The second way to end: the user cancels at the last step, after the screen has been
            // disabled.
            d.reject();
        });
        QTest::mouseClick(range.cmdok, Qt::LeftButton);
    });
    testsupport::click(f.cmdGlobalUp);
    EXPECT_TRUE(seen);
    restored();
}

// The pay per period of the page and of the global update follows the site's own periods
// and the standard rule for daily pay (a month is twenty days).
TEST_P(PayScreens, PayPerPeriodFollowsTheSitesPeriodsOnThePageAndInTheGlobalUpdate)
{
    // The file has to be complete and closed before the page is opened and used, or its period
    // would be missing from the box or only partly read.
    QFile periods(globalFolder() + QStringLiteral("payperiods.ini"));
    ASSERT_TRUE(periods.open(QIODevice::WriteOnly));
    periods.write("[Quarterly]\nSalary=Multiply\nSalaryFig=1.5\nHourly=Subtract\nHourlyFig=100\n");
    periods.close();
    struct Case
    {
        const char *basis, *period, *pay;
        double perPeriod;
    };
    // Salary multiplies: 1000 x 1.5 = 1500. Hourly subtracts the pay from the figure: 100 - 30 =
    // 70. Daily pay by the month uses no entry of the file but the standard rule: 100 x 20 = 2000.
    const Case cases[] = {{"Salary", "Quarterly", "1000", 1500}, {"Hourly", "Quarterly", "30", 70}, {"Daily", "Monthly", "100", 2000}};
    auto &f = open<TfrmEmpPay>();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.basis);
        QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
        ASSERT_EQ(pay().state(), dsInsert);
        choose(f.cboPayBasis, QLatin1String(c.basis));
        choose(f.cboPayPeriod, QLatin1String(c.period));
        // The selected text is replaced by the first key, so whatever the new record put in the
        // box does not end up in front of the typed pay. Real key events also let the page see a
        // user's edit.
        f.edtPay->selectAll();
        QTest::keyClicks(f.edtPay, QLatin1String(c.pay));
        QTest::mouseClick(f.cmdSave, Qt::LeftButton);
        ASSERT_EQ(pay().state(), dsBrowse) << boxTexts().join(QLatin1Char('|')).toStdString();
        // Each basis occurs once among the cases, so it identifies the record of this pass.
        EXPECT_NEAR(emp().scalar(QStringLiteral("select MonthlyPay from PayHist where StaffNo = 'E1' and PayBasis = :b"),
                                 {{QStringLiteral("b"), QLatin1String(c.basis)}})
                        .toDouble(),
                    c.perPeriod, 0.005);
    }

    // 10 % on the newest record (the daily one): 110 a day, 2200 a month.
    dialogs->enqueue(DialogService::Yes); // 770
    whenShown<TfrmGlobUp>([](TfrmGlobUp &range) {
        whenShown<TfrmGlobPay>([](TfrmGlobPay &d) {
            choose(d.cboType, QStringLiteral("% Increase of Pay"));
            QTest::keyClicks(d.edtAmount, QStringLiteral("10"));
            // Tomorrow puts the raised record after the three that were keyed in this test.
            d.dtpFromDate->setDate(wallclock::today().addDays(1));
            QTest::mouseClick(d.btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(range.cmdok, Qt::LeftButton);
    });
    f.cmdGlobalUp->click();
    EXPECT_NEAR(emp().scalar(QStringLiteral("select MonthlyPay from PayHist where StaffNo = 'E1' and NPay = 110")).toDouble(), 2200, 0.005);
}

// The range dialog chooses the employees: a group updates its members only, and the
// post-name box shows the group while the update runs.
TEST_P(PayScreens, GlobalUpdateOfAGroupRaisesItsMembersOnly)
{
    // Both employees start on the same pay, so a difference afterwards can only come from the
    // choice of the group.
    for (const auto &[s, key] : {std::pair{"E1", 1}, std::pair{"E2", 2}})
        testsupport::TestSite::insertRow(emp(), QStringLiteral("PayHist"),
                                         {{QStringLiteral("StaffNo"), QLatin1String(s)}, {QStringLiteral("IKey"), key},
                                          {QStringLiteral("NPay"), 1000.0}, {QStringLiteral("PayBasis"), QStringLiteral("Salary")},
                                          {QStringLiteral("PayPeriod"), QStringLiteral("Monthly")}, {QStringLiteral("LActive"), QStringLiteral("True")},
                                          {QStringLiteral("FromDate"), QDateTime(QDate(2024, 1, 1), QTime(0, 0))}});
    emp().execute(QStringLiteral("insert into GrpNames (GroupName) values ('Night')"));
    emp().execute(QStringLiteral("insert into Groups (GroupName, StaffNo) values ('Night', 'E2')"));
    auto &f = open<TfrmEmpPay>();
    QString postName;
    dialogs->enqueue(DialogService::Yes); // 770
    whenShown<TfrmGlobUp>([&](TfrmGlobUp &range) {
        QTest::mouseClick(range.rdoGroup, Qt::LeftButton);
        choose(range.cboGroups, QStringLiteral("Night"));
        whenShown<TfrmGlobPay>([&](TfrmGlobPay &d) {
            // Read while the update is running, since the box is expected to show the group's name
            // just for that time. It is compared after the run.
            postName = f.edtPostName->text();
            choose(d.cboType, QStringLiteral("Fixed Increase of Pay"));
            QTest::keyClicks(d.edtAmount, QStringLiteral("50"));
            QTest::mouseClick(d.btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(range.cmdok, Qt::LeftButton);
    });
    f.cmdGlobalUp->click();
    EXPECT_EQ(postName, QStringLiteral("Night"));
    EXPECT_DOUBLE_EQ(masterPay("E2"), 1050);
    // E1 is not in the group: the master's pay stays unset and PayHist grows by one record, from
    // two to three.
    EXPECT_DOUBLE_EQ(masterPay("E1"), 0);
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from PayHist")).toInt(), 3);
}

// Other users hold the locks of employees the update reaches: one has one employee's Pay
// Details open, another's update holds the rest. The closing box names each holder on one
// line (how many, the first few), over all employees and over a group alike.
TEST_P(PayScreens, GlobalUpdateNamesEachLockHolderOnceInItsBox)
{
    // Twenty further employees, L01 to L20, padded to two digits so that they sort in the order
    // they are created. Their pay records take keys 101 to 120. E1 and E2 have no pay record, so
    // they bring no raise into the counts below.
    QStringList held;
    for (int i = 1; i <= 20; ++i) {
        held << QStringLiteral("L%1").arg(i, 2, 10, QLatin1Char('0'));
        testsupport::TestSite::insertRow(emp(), QStringLiteral("Master"), {{QStringLiteral("StaffNo"), held.last()}, {QStringLiteral("Surname"), held.last()}});
        testsupport::TestSite::insertRow(emp(), QStringLiteral("PayHist"),
                                         {{QStringLiteral("StaffNo"), held.last()}, {QStringLiteral("IKey"), 100 + i},
                                          {QStringLiteral("NPay"), 1000.0}, {QStringLiteral("PayBasis"), QStringLiteral("Salary")},
                                          {QStringLiteral("PayPeriod"), QStringLiteral("Monthly")}, {QStringLiteral("LActive"), QStringLiteral("True")},
                                          {QStringLiteral("FromDate"), QDateTime(QDate(2024, 1, 1), QTime(0, 0))}});
    }
    emp().execute(QStringLiteral("insert into GrpNames (GroupName) values ('Night')"));
    for (const QString &staffNo : held)
        emp().execute(QStringLiteral("insert into Groups (GroupName, StaffNo) values ('Night', :s)"), {{QStringLiteral("s"), staffNo}});
    // A lock row names the page, the employee and the user holding it. Inserting it directly plays
    // another session that locked the employee before this user's update got there.
    const auto lock = [this](const QString &staffNo, const QString &user) {
        testsupport::TestSite::insertRow(emp(), QStringLiteral("TLock"),
                                         {{QStringLiteral("ALockID"), QStringLiteral("frmEmpPay")}, {QStringLiteral("ALockRecord"), staffNo},
                                          {QStringLiteral("ALockUser"), user}, {QStringLiteral("ALockCopy"), user + QStringLiteral("/1/boot/1")}});
    };
    // BOB holds the first employee alone, CAROL the other nineteen. These are the lines the
    // closing box must contain, made with the update's own text function.
    const QString bob = globpay::HeldByOtherText(QStringLiteral("BOB"), held.mid(0, 1));
    const QString carol = globpay::HeldByOtherText(QStringLiteral("CAROL"), held.mid(1));
    auto &f = open<TfrmEmpPay>();
    // The second pass starts from the state of the first, so locks and recorded boxes are cleared
    // at its beginning.
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group ? "a group" : "all employees");
        emp().execute(QStringLiteral("delete from TLock"));
        dialogs->clear();
        dialogs->enqueue(DialogService::Yes); // 770
        whenShown<TfrmGlobUp>([&](TfrmGlobUp &range) {
            if (group) {
                QTest::mouseClick(range.rdoGroup, Qt::LeftButton);
                choose(range.cboGroups, QStringLiteral("Night"));
            }
            whenShown<TfrmGlobPay>([&](TfrmGlobPay &d) {
                // Meanwhile: one user opens L01's Pay Details, another's update locks the rest.
                lock(held.first(), QStringLiteral("BOB"));
                // The locks are taken while the dialog is open, so the update meets them at OK and
                // not when the employees are chosen.
                for (const QString &staffNo : held.mid(1))
                    lock(staffNo, QStringLiteral("CAROL"));
                choose(d.cboType, QStringLiteral("Fixed Increase of Pay"));
                QTest::keyClicks(d.edtAmount, QStringLiteral("50"));
                QTest::mouseClick(d.btnOK, Qt::LeftButton);
            });
            QTest::mouseClick(range.cmdok, Qt::LeftButton);
        });
        f.cmdGlobalUp->click();
        // Guards the call of last() below, which must not be made on an empty list.
        ASSERT_FALSE(boxTexts().isEmpty());
        const QString closing = boxTexts().last();
        EXPECT_TRUE(closing.contains(bob) && closing.contains(carol)) << closing.toStdString();
        // The heading appears once per holder, so two times and not twenty. The limit on line
        // breaks keeps the box short for the nineteen employees of one holder too.
        EXPECT_EQ(closing.count(MessageHeading(516)), 2) << closing.toStdString();
        EXPECT_LE(closing.count(QLatin1Char('\n')), 10) << closing.toStdString();
        // A raise by 50 would give 1050. With all twenty held by others there must be no such
        // record, and the twenty foreign locks must survive the run.
        EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from PayHist where NPay = 1050")).toInt(), 0);
        EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TLock where ALockUser in ('BOB', 'CAROL')")).toInt(), 20);
        EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 20); // none of this user's left
    }
}

// Takes one scale from an empty form to a raised one: a save without a grade is refused, the
// grid's cells go to their columns, and the wizard then changes the stored figures and the grid
// together.
TEST_P(PayScreens, ScalesAreSavedFromTheGridAndRaisedByTheWizard)
{
    auto &f = open<TfrmCmpScl>();
    testsupport::click(f.cmdAdd);
    testsupport::click(f.cmdSave);
    EXPECT_EQ(boxTexts().value(0), MessageHeading(172) + MessageText(172));
    dm->qryPayScales.fieldByName(QStringLiteral("grade")).setAsString(QStringLiteral("G1"));
    // Row 0 is Point1, with the amount in column 1 and the months in column 2. Row 24 is therefore
    // Point25, the far end checked below.
    f.grdPoints->item(0, 1)->setText(QStringLiteral("101.25"));
    f.grdPoints->item(0, 2)->setText(QStringLiteral("12"));
    f.grdPoints->item(24, 1)->setText(QStringLiteral("500"));
    testsupport::click(f.cmdSave);
    EXPECT_DOUBLE_EQ(hr().scalar(QStringLiteral("select Point1 from PayScale where Grade = 'G1'")).toDouble(), 101.25);
    EXPECT_EQ(hr().scalar(QStringLiteral("select Month1 from PayScale where Grade = 'G1'")).toInt(), 12);

    whenShown<TfrmScaleWizard>([](TfrmScaleWizard &w) {
        // The text that is no number is refused with a box and the wizard stays open, so the same
        // action can enter 2 afterwards.
        w.edtPercent->setText(QStringLiteral("x"));
        testsupport::click(w.btnOK);
        w.edtPercent->setText(QStringLiteral("2"));
        testsupport::click(w.btnOK);
    });
    testsupport::click(f.btnWizard);
    EXPECT_TRUE(boxTexts().value(1).contains(MessageText(577)));
    // 101.25 raised by 2 % is 103.275, stored as 103 and shown in the grid as 103.00. Point25 is
    // expected to keep its 500, where 2 % would have made it 510.
    EXPECT_DOUBLE_EQ(hr().scalar(QStringLiteral("select Point1 from PayScale where Grade = 'G1'")).toDouble(), 103);
    EXPECT_DOUBLE_EQ(hr().scalar(QStringLiteral("select Point25 from PayScale where Grade = 'G1'")).toDouble(), 500);
    EXPECT_EQ(f.grdPoints->item(0, 1)->text(), QStringLiteral("103.00"));
}

// Leads one formula through its life: created, assigned to the period, used for a stored record,
// kept by the save and taken off again. The pay of 2600 tells the two calculations apart: 2600 /
// 13 = 200 by the formula, 2600 / 12 = 216.67 by default.
TEST_P(PayScreens, AFormulaIsCreatedAssignedToItsPeriodAndEvaluatedIntoThePayPerPeriod)
{
    globalIni().writeString(QStringLiteral("General"), QStringLiteral("AllowFormula"), QStringLiteral("1"));
    RegisterNambriggStandIn();
    // Plays the user who names and writes the formula. It fills both texts through the references,
    // and returning true accepts them.
    formulas::InstallFormulaEnvironment([](QString &name, QString &formula) {
        name = QStringLiteral("Thirteenths");
        formula = QStringLiteral("NPay / 13");
        return true;
    });
    formulas::AssignFormula(QStringLiteral("W"), QStringLiteral("99")); // another period keeps its formula
    auto &f = open<TfrmEmpPay>();
    EXPECT_FALSE(f.btnAssignFormula->isHidden());
    testsupport::click(f.cmdAdd);
    choose(f.cboPayBasis, QStringLiteral("Salary"));
    // A formula belongs to a pay period, so without one there is nothing to assign it to, and the
    // same message as for a save without a period appears.
    testsupport::click(f.btnAssignFormula); // no period: refused
    EXPECT_EQ(boxTexts().value(0), MessageText(510));
    choose(f.cboPayPeriod, QStringLiteral("Monthly"));
    pay().fieldByName(QStringLiteral("NPay")).setAsFloat(2600);

    // Nothing assigned yet: the builder offers to create one, then assigns it.
    whenShown<TfrmFmlaBuilder>([](TfrmFmlaBuilder &b) {
        EXPECT_TRUE(b.rbCreate->isChecked());
        testsupport::click(b.btnOK); // creates through the component, stays open
        EXPECT_TRUE(b.rbAssign->isChecked());
        // Creating does not assign. The builder has moved to its assign option by itself, and the
        // second OK assigns the formula picked here.
        b.cboName->setCurrentIndex(b.cboName->findText(QStringLiteral("Thirteenths")));
        testsupport::click(b.btnOK);
    });
    testsupport::click(f.btnAssignFormula);
    // What is kept for the period's letter is the formula's key and not its text. "M" is the
    // letter for the chosen Monthly.
    const QString key = formulas::AssignedFormula(QStringLiteral("M"));
    EXPECT_FALSE(key.isEmpty());
    EXPECT_DOUBLE_EQ(pay().fieldByName(QStringLiteral("MonthlyPay")).asFloat(), 0); // the record is not stored yet
    testsupport::click(f.cmdSave);
    ASSERT_EQ(pay().state(), dsBrowse);

    // Evaluated for the stored record.
    testsupport::click(f.cmdEdit);
    // Opened again, the builder has to show the formula already assigned to this period, so OK
    // alone is enough to evaluate it.
    whenShown<TfrmFmlaBuilder>([](TfrmFmlaBuilder &b) {
        EXPECT_EQ(b.cboName->currentText(), QStringLiteral("Thirteenths"));
        EXPECT_EQ(b.memFormula->toPlainText(), QStringLiteral("NPay / 13"));
        testsupport::click(b.btnOK);
    });
    testsupport::click(f.btnAssignFormula);
    EXPECT_DOUBLE_EQ(pay().fieldByName(QStringLiteral("MonthlyPay")).asFloat(), 200);
    // The save keeps the formula's result.
    QTest::mouseClick(f.cmdSave, Qt::LeftButton);
    ASSERT_EQ(pay().state(), dsBrowse);
    // The save works out the pay per period too. Had it used the default calculation, 216.67 would
    // be stored in place of the formula's 200.
    EXPECT_DOUBLE_EQ(emp().scalar(QStringLiteral("select MonthlyPay from PayHist where StaffNo = 'E1'")).toDouble(), 200);
    QTest::mouseClick(f.cmdEdit, Qt::LeftButton);

    // The default calculation clears this period's letter only.
    whenShown<TfrmFmlaBuilder>([](TfrmFmlaBuilder &b) {
        b.rbDefault->setChecked(true);
        testsupport::click(b.btnOK);
    });
    testsupport::click(f.btnAssignFormula);
    EXPECT_TRUE(formulas::AssignedFormula(QStringLiteral("M")).isEmpty());
    // The weekly assignment made at the start is still there, which shows that returning to the
    // default affects one period and not the whole set.
    EXPECT_EQ(formulas::AssignedFormula(QStringLiteral("W")), QStringLiteral("99"));
    EXPECT_NEAR(pay().fieldByName(QStringLiteral("MonthlyPay")).asFloat(), 2600.0 / 12, 0.01);
    testsupport::click(f.cmdCancel);
    // The factory was registered for the whole process, so it is withdrawn here and later tests do
    // not find it.
    automation::unregisterFactory(QStringLiteral("Nambrigg.Builder"));
}

// This kind of update works in two steps. The dialog supplies date and reason and leaves the page
// in an insert; saving that one record on the page then copies it to the chosen employees.
TEST_P(PayScreens, ANewPayRecordIsCopiedToEveryChosenEmployeeLeavingTheMasters)
{
    auto &f = open<TfrmEmpPay>();
    dialogs->enqueue(DialogService::Yes); // 770
    whenShown<TfrmGlobUp>([](TfrmGlobUp &range) {
        whenShown<TfrmGlobPay>([](TfrmGlobPay &d) {
            choose(d.cboType, QStringLiteral("New Pay Record"));
            EXPECT_FALSE(d.edtAmount->isVisible());
            d.dtpFromDate->setDate(QDate(2026, 5, 1));
            d.edtReason->setText(QStringLiteral("Merger"));
            testsupport::click(d.btnOK);
        });
        QTest::mouseClick(range.cmdok, Qt::LeftButton);
    });
    testsupport::click(f.cmdGlobalUp);
    // The update is not finished when the click returns: it waits for the record to be keyed, and
    // the label says so. The date from the dialog is already in the record, at midnight.
    ASSERT_EQ(pay().state(), dsInsert);
    EXPECT_EQ(f.Label3->text(), MessageText(558));
    EXPECT_EQ(pay().fieldByName(QStringLiteral("FromDate")).asDateTime(), QDateTime(QDate(2026, 5, 1), QTime(0, 0)));
    choose(f.cboPayBasis, QStringLiteral("Salary"));
    choose(f.cboPayPeriod, QStringLiteral("Monthly"));
    pay().fieldByName(QStringLiteral("NPay")).setAsFloat(24000);
    testsupport::click(f.cmdSave);
    EXPECT_EQ(pay().state(), dsBrowse);
    // Two different keys show that E1 and E2 each got a record of their own.
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(distinct IKey) from PayHist where AReason = 'Merger' and NPay = 24000")).toInt(), 2);
    EXPECT_EQ(emp().scalar(QStringLiteral("select FromDate from PayHist where AReason = 'Merger' and StaffNo = 'E1'")).toDateTime(), QDateTime(QDate(2026, 5, 1), QTime(0, 0)));
    // Unlike a raise, the copied record leaves the master's pay alone, so it is still unset.
    EXPECT_DOUBLE_EQ(masterPay("E1"), 0);
    EXPECT_TRUE(boxTexts().contains(MessageText(511) + QLatin1Char('\n') + MessageText(512)));
    EXPECT_EQ(f.Label3->text(), MessageText(21));
    // The page browses again: Add and Edit in use, the list page back.
    EXPECT_TRUE(f.cmdAdd->isVisible());
    EXPECT_TRUE(f.cmdAdd->isEnabled());
    EXPECT_TRUE(f.cmdEdit->isVisible());
    EXPECT_FALSE(f.cmdSave->isVisible());
    EXPECT_FALSE(f.cmdCancel->isVisible());
    EXPECT_TRUE(f.pgcDetails->isTabVisible(f.pgcDetails->indexOf(f.tbsBrowse)));
}

// The main window of a new site with an employee on file: the pay page (an employee's) and the
// company's pay scales, chosen from its menu bar.
class PayScreensInTheMainWindow : public paycompanytest::MainWindowSite
{
};

TEST_P(PayScreensInTheMainWindow, TheMainWindowOpensBothScreensUsableAtItsFirstSize)
{
    // The employee is put on file before the window starts, as the pay page works on an existing
    // employee.
    addEmployeeOnFile(QStringLiteral("E1"), QStringLiteral("Byrne"));
    TfrmMainForm &form = startWindow();
    // The number is the tag of the menu item and the text the object name of the screen it should
    // open.
    for (const auto &[tag, name] : {std::pair{760, "frmEmpPay"}, std::pair{370, "frmCmpScl"}}) {
        SCOPED_TRACE(name);
        testsupport::chooseMenuItemTagged(form.menuBar(), tag);
        QApplication::processEvents();
        QMdiSubWindow *frame = paycompanytest::shownScreen(form, name);
        ASSERT_NE(frame, nullptr);
        // Comparing with an empty list prints the names of the offending controls when the check
        // fails.
        EXPECT_EQ(testsupport::unusableControls(&form), QStringList());
        frame->close();
        // Carries out a deletion posted by the close, so the next screen is examined without the
        // previous one in the window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A parameterised suite runs nothing until it is instantiated, and each fixture class needs its
// own line, derived ones included.
INSTANTIATE_TEST_SUITE_P(Drivers, PayScreensInTheMainWindow, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

// On the site the program's first start makes, with the program's data modules over it and its
// user (an administrator) logged in.
class PayScreensOnANewSite : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        // A skip in the base class returns from that method only, so it has to be asked for here;
        // going on would build modules over a site that was not made. TearDown runs even then and
        // copes, as its pointers are still null.
        if (IsSkipped())
            return;
        SaveCurrentUserName(GetWindowsUserName());
        LanguageCode = QStringLiteral("EN");
        MainFormState = 1;
        hst = std::make_unique<TdmEmpHst>();
        dts = std::make_unique<TdmEmpDts>();
        dts->OpenEmployeeList(QString());
        main = std::make_unique<FakeMainWindow>();
        dialogs->clear();
    }
    // The connections belong to the base class's modules, so there is no registration to clear
    // here, and the base class comes last.
    void TearDown() override
    {
        for (const QPointer<QWidget> &screen : std::as_const(screens))
            delete screen.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        dts.reset();
        hst.reset();
        FirstStartSiteTest::TearDown();
    }
    template <class Screen>
    Screen &open()
    {
        auto *screen = new Screen;
        screens << screen;
        screen->show();
        QApplication::processEvents();
        return *screen;
    }
    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dts;
    std::unique_ptr<FakeMainWindow> main;
    QList<QPointer<QWidget>> screens;
};

// The site's administrator turns pay formulas on from the pay periods dialog; the pay page then
// offers "Assign Formula". A user the administrator adds as an ordinary user does not see the
// switch.
TEST_P(PayScreensOnANewSite, AnAdministratorAllowsPayFormulasFromThePayPeriodsDialog)
{
    const QString administrator = GetWindowsUserName();
    // The last argument makes BOB an ordinary user. An empty answer means that the user was added.
    ASSERT_EQ(useradmin::AddUser(modules->global().dbsCentralGlobal, QStringLiteral("BOB"), false), QString());
    {
        auto &before = open<TfrmEmpPay>();
        EXPECT_TRUE(before.btnAssignFormula->isHidden());
        // Deleted by hand because the page decides on its button when it is opened. The end of the
        // test opens a new one to see the changed setting.
        delete &before;
    }
    // Switched before the dialog is built, which is when it looks at the user's rights. The
    // administrator below gets a dialog of their own for the same reason.
    SaveCurrentUserName(QStringLiteral("BOB"));
    {
        TfrmCmpPPD dialog;
        dialog.show();
        EXPECT_FALSE(dialog.chkAllowFormula->isVisible());
    }
    SaveCurrentUserName(administrator);
    TfrmCmpPPD dialog;
    dialog.show();
    ASSERT_TRUE(dialog.chkAllowFormula->isVisible());
    EXPECT_FALSE(dialog.chkAllowFormula->isChecked());
    QTest::mouseClick(dialog.chkAllowFormula, Qt::LeftButton);
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Read through a new IniFile, so the value has to have reached the file and not just the
    // dialog.
    EXPECT_TRUE(IniFile(GlobalIniFileName()).readBool(QStringLiteral("General"), QStringLiteral("AllowFormula"), false));
    EXPECT_FALSE(open<TfrmEmpPay>().btnAssignFormula->isHidden());
}

// On a new site the office keys one pay record through the page and raises it with each kind of
// the global update: the new record builds on the newest one, the master follows, the reason is
// the one typed and no lock is left.
TEST_P(PayScreensOnANewSite, TheGlobalUpdateRaisesAPayKeyedOnThePage)
{
    Database &emp = *modules->employee().dbsEmp;
    emp.execute(QStringLiteral("insert into Master (StaffNo, Surname, Forenames) values ('E1', 'Byrne', 'Mary')"));
    // A newcomer without a pay record yet: left out of every run, and named.
    emp.execute(QStringLiteral("insert into Master (StaffNo, Surname, Forenames) values ('N1', 'Nolan', 'Joe')"));
    // The list was opened in SetUp, before these employees existed, so it is opened again to
    // include them.
    dts->OpenEmployeeList(QString());
    auto &f = open<TfrmEmpPay>();
    QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
    ASSERT_EQ(hst->qryEmpPay.state(), dsInsert);
    hst->qryEmpPay.fieldByName(QStringLiteral("FromDate")).setAsDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    choose(f.cboPayBasis, QStringLiteral("Salary"));
    choose(f.cboPayPeriod, QStringLiteral("Monthly"));
    f.edtPay->selectAll();
    QTest::keyClicks(f.edtPay, QStringLiteral("1070"));
    QTest::mouseClick(f.cmdSave, Qt::LeftButton);
    ASSERT_EQ(hst->qryEmpPay.state(), dsBrowse) << dialogs->boxes().value(0).text.toStdString();

    struct Case
    {
        const char *kind, *amount, *reason;
        QDate from;
        double pay;
    };
    // The cases depend on their order, each raising the result of the one before: 1070 x 1.035 =
    // 1107.45, rounded to 1107; 1107 x 1.1 = 1217.7; 1217.7 + 2.3 = 1220. The dates rise as well,
    // so the record just added is the newest for the next case.
    const Case cases[] = {
        {"% Increase of Pay with Rounding", "3.5", "Review", QDate(2025, 1, 1), 1107},
        {"% Increase of Pay", "10", "Uplift", QDate(2025, 6, 1), 1217.7},
        {"Fixed Increase of Pay", "2.3", "Bonus", QDate(2026, 1, 1), 1220},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // Keeps the boxes of earlier runs out, so the last one is this run's summary.
        dialogs->clear();
        dialogs->enqueue(DialogService::Yes); // 770
        whenShown<TfrmGlobUp>([c](TfrmGlobUp &range) {
            whenShown<TfrmGlobPay>([c](TfrmGlobPay &d) {
                choose(d.cboType, QLatin1String(c.kind));
                QTest::keyClicks(d.edtAmount, QLatin1String(c.amount));
                QTest::keyClicks(d.edtReason, QLatin1String(c.reason));
                // The date typed whole over today's, as the user types it.
                testsupport::focusIn(d.dtpFromDate);
                QTest::keyClicks(d.dtpFromDate, c.from.toString(QStringLiteral("dd/MM/yyyy")));
                testsupport::leave(d.dtpFromDate);
                EXPECT_EQ(d.dtpFromDate->date(), c.from);
                QTest::mouseClick(d.btnOK, Qt::LeftButton);
            });
            QTest::mouseClick(range.cmdok, Qt::LeftButton);
        });
        f.cmdGlobalUp->click();
        // The reason differs from case to case and so picks the record this run added. With no
        // such record the result is an empty list, which the assertion below reports along with
        // the box shown.
        const QVariantList added = emp.select(QStringLiteral("select NPay, MonthlyPay, FromDate, LActive, PayPeriod from PayHist "
                                                             "where AReason = :r"),
                                              {{QStringLiteral("r"), QLatin1String(c.reason)}})
                                       .rows.value(0);
        ASSERT_FALSE(added.isEmpty()) << dialogs->boxes().value(1).text.toStdString();
        EXPECT_NEAR(added.value(0).toDouble(), c.pay, 1e-9);
        EXPECT_NEAR(added.value(1).toDouble(), c.pay / 12, 0.01); // to the cent the driver keeps
        EXPECT_EQ(added.value(2).toDateTime(), QDateTime(c.from, QTime(0, 0))); // a date, without the time it was typed at
        EXPECT_EQ(added.value(3).toString(), QStringLiteral("True"));
        EXPECT_EQ(added.value(4).toString(), QStringLiteral("Monthly"));
        EXPECT_NEAR(emp.scalar(QStringLiteral("select NPay from Master where StaffNo = 'E1'")).toDouble(), c.pay, 1e-9);
        EXPECT_EQ(emp.scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
        // The run ends by saying what it made and whom it left out, and why.
        ASSERT_FALSE(dialogs->boxes().isEmpty());
        EXPECT_EQ(dialogs->boxes().last().text, QStringLiteral("The global pay update added 1 new pay record.\n\nLeft out:\n"
                                                               "1 without a pay record to raise (N1): add their first record on their own Pay Details."));
    }
    // One record keyed on the page and three raises, each with its own key. The newcomer still has
    // none, since a raise needs a record to start from.
    EXPECT_EQ(emp.scalar(QStringLiteral("select count(distinct IKey) from PayHist")).toInt(), 4);
    EXPECT_EQ(emp.scalar(QStringLiteral("select count(*) from PayHist where StaffNo = 'N1'")).toInt(), 0);
}

// With pay grades in use on a new site: a grade chosen without a point sets the grade's weekly
// hours as the contractual hours and leaves the typed pay; a point then takes the scale's pay.
TEST_P(PayScreensOnANewSite, AGradeWithoutAPointKeepsThePayAndAPointTakesTheScalesPay)
{
    Database &emp = *modules->employee().dbsEmp;
    emp.execute(QStringLiteral("insert into Master (StaffNo, Surname, Forenames) values ('E1', 'Byrne', 'Mary')"));
    dts->OpenEmployeeList(QString());
    // Both the setting and the scale have to be in place before the page is opened, as it offers
    // the grades from them. The scale's 35 hours differ from the 37.5 used elsewhere, and just
    // Point3 has a pay.
    IniFile(GlobalIniFileName()).writeBool(QStringLiteral("General"), QStringLiteral("UsePayGrades"), true);
    testsupport::TestSite::insertRow(modules->global().dbsGlobalHR, QStringLiteral("PayScale"),
                                     {{QStringLiteral("Grade"), QStringLiteral("G1")}, {QStringLiteral("Point3"), 2500.0},
                                      {QStringLiteral("BWeeklyHours"), 35.0}});
    auto &f = open<TfrmEmpPay>();
    Query &pay = hst->qryEmpPay;
    QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
    ASSERT_EQ(pay.state(), dsInsert);
    choose(f.cboPayBasis, QStringLiteral("Salary"));
    choose(f.cboPayPeriod, QStringLiteral("Monthly"));
    pay.fieldByName(QStringLiteral("NPay")).setAsFloat(1000);
    choose(f.cboGrade, QStringLiteral("G1"));
    // The grade alone brings its hours but no point, so the typed 1000 must survive. Taking a pay
    // from the scale at this stage would overwrite it without a point to take it from.
    EXPECT_EQ(pay.fieldByName(QStringLiteral("APoint")).asString(), QString());
    EXPECT_DOUBLE_EQ(pay.fieldByName(QStringLiteral("NPay")).asFloat(), 1000);
    EXPECT_DOUBLE_EQ(pay.fieldByName(QStringLiteral("ContractualHours")).asFloat(), 35);
    choose(f.cboPoint, QStringLiteral("Point 3"));
    // Point 3 of the scale is 2500, which replaces the typed pay and is what the master receives
    // on saving.
    EXPECT_DOUBLE_EQ(pay.fieldByName(QStringLiteral("NPay")).asFloat(), 2500);
    QTest::mouseClick(f.cmdSave, Qt::LeftButton);
    ASSERT_EQ(pay.state(), dsBrowse) << dialogs->boxes().value(0).text.toStdString();
    EXPECT_DOUBLE_EQ(emp.scalar(QStringLiteral("select NPay from Master where StaffNo = 'E1'")).toDouble(), 2500);
}

// A salary of 26000 paid "2 Weekly" shows 1000.00 per period; the office changes the pay to 100
// and saves: the page shows the new figure, and still does after moving to another employee and
// back.
TEST_P(PayScreensOnANewSite, ThePayPerPeriodFollowsAChangedPayOnSaveAndAfterMovingAway)
{
    Database &emp = *modules->employee().dbsEmp;
    for (const char *s : {"E1", "E2"})
        emp.execute(QStringLiteral("insert into Master (StaffNo, Surname, Forenames) values (:s, 'Byrne', 'Mary')"),
                    {{QStringLiteral("s"), QLatin1String(s)}});
    dts->OpenEmployeeList(QString());
    auto &f = open<TfrmEmpPay>();
    QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
    ASSERT_EQ(hst->qryEmpPay.state(), dsInsert);
    hst->qryEmpPay.fieldByName(QStringLiteral("FromDate")).setAsDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    choose(f.cboPayBasis, QStringLiteral("Salary"));
    choose(f.cboPayPeriod, QStringLiteral("2 Weekly"));
    testsupport::focusIn(f.edtPay);
    f.edtPay->selectAll();
    QTest::keyClicks(f.edtPay, QStringLiteral("26000"));
    QTest::mouseClick(f.cmdSave, Qt::LeftButton);
    ASSERT_EQ(hst->qryEmpPay.state(), dsBrowse) << dialogs->boxes().value(0).text.toStdString();
    // Reads the box anew at each call, so the same check serves after saving, after editing and
    // after moving.
    const auto shown = [&f] { return f.edtMonthlyPay->text().toDouble(); };
    // A salary paid every two weeks has 26 periods: 26000 / 26 = 1000.
    EXPECT_NEAR(shown(), 1000, 0.005);

    QTest::mouseClick(f.cmdEdit, Qt::LeftButton);
    ASSERT_EQ(hst->qryEmpPay.state(), dsEdit);
    testsupport::focusIn(f.edtPay);
    f.edtPay->selectAll();
    QTest::keyClicks(f.edtPay, QStringLiteral("100"));
    QTest::mouseClick(f.cmdSave, Qt::LeftButton);
    ASSERT_EQ(hst->qryEmpPay.state(), dsBrowse) << dialogs->boxes().value(0).text.toStdString();
    // 100 / 26 is 3.846, shown as 3.85; the tolerance allows for that rounding. The stored value
    // is checked too, so the page cannot be right by display alone.
    EXPECT_NEAR(shown(), 100.0 / 26, 0.005);
    EXPECT_NEAR(emp.scalar(QStringLiteral("select MonthlyPay from PayHist where StaffNo = 'E1'")).toDouble(), 100.0 / 26, 0.005);

    testsupport::click(f.navEmpDetails->button(::DBNavigator::nbNext));
    ASSERT_EQ(dts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E2"));
    // E2 has no pay record, so the box must be empty. This also proves that the figure seen after
    // going back was filled in again and not left over.
    EXPECT_EQ(f.edtMonthlyPay->text(), QString());
    testsupport::click(f.navEmpDetails->button(::DBNavigator::nbPrior));
    ASSERT_EQ(dts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E1"));
    EXPECT_NEAR(shown(), 100.0 / 26, 0.005);
}

// The office looks at the second employee on Employee Details, keys a pay record for them on the
// pay page, raises it there by 10 % and each time comes back to Employee Details: it shows the pay
// as stored, under that employee's name, without Refresh being pressed.
TEST_P(PayScreensOnANewSite, EmployeeDetailsShowsThePayWrittenOnThePayPageWhenTheUserComesBack)
{
    Database &emp = *modules->employee().dbsEmp;
    AddDefaultHolidayScheme(modules->global());
    emp.execute(QStringLiteral("insert into Master (StaffNo, Surname, Forenames, PostName) values ('E1', 'Byrne', 'Mary', 'M Byrne')"));
    emp.execute(QStringLiteral("insert into Master (StaffNo, Surname, Forenames, PostName) values ('E2', 'Walsh', 'John', 'J Walsh')"));
    dts->OpenEmployeeList(QString());
    TdmEmpTrk trk;
    auto *area = new QMdiArea;
    // The area becomes the window's central widget, and the window owns it from here on.
    main->window.setCentralWidget(area);
    main->window.resize(1024, 768);
    auto *details = new TfrmEmpDts;
    // Replaces the search for duplicates with one that finds nothing, so that no search dialog
    // gets in the way.
    details->RunDuplicateSearch = [] { return TfrmEmpDts::DuplicateSearchResult{}; };
    screens << details;
    QMdiSubWindow *detailsWindow = area->addSubWindow(details);
    detailsWindow->showMaximized();
    main->window.show();
    // Coming back to a screen is played by activating its subwindow. The main window is therefore
    // made the active one by hand, as no user does it here.
    QApplication::setActiveWindow(&main->window);
    QApplication::processEvents();
    details->pgcAddInfo->setCurrentWidget(details->tbsPay);
    // Both screens follow the same employee list, so moving to E2 here decides whom the pay page
    // opens on.
    testsupport::click(details->DBNavigator->button(::DBNavigator::nbNext));
    ASSERT_EQ(details->edtEmpNo->text(), QStringLiteral("E2"));
    EXPECT_EQ(details->edtPay->text(), QString());

    auto *page = new TfrmEmpPay;
    screens << page;
    QMdiSubWindow *pageWindow = area->addSubWindow(page);
    pageWindow->showMaximized();
    area->setActiveSubWindow(pageWindow);
    QApplication::processEvents();
    QTest::mouseClick(page->cmdAdd, Qt::LeftButton);
    ASSERT_EQ(hst->qryEmpPay.state(), dsInsert);
    hst->qryEmpPay.fieldByName(QStringLiteral("FromDate")).setAsDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    choose(page->cboPayBasis, QStringLiteral("Salary"));
    choose(page->cboPayPeriod, QStringLiteral("Monthly"));
    testsupport::focusIn(page->edtPay);
    page->edtPay->selectAll();
    QTest::keyClicks(page->edtPay, QStringLiteral("26000"));
    QTest::mouseClick(page->cmdSave, Qt::LeftButton);
    ASSERT_EQ(hst->qryEmpPay.state(), dsBrowse) << dialogs->boxes().value(0).text.toStdString();
    ASSERT_NEAR(emp.scalar(QStringLiteral("select NPay from Master where StaffNo = 'E2'")).toDouble(), 26000, 1e-9);

    const auto shownPay = [&] { return details->edtPay->text().remove(QLatin1Char(',')).toDouble(); };
    // This activation is the moment under test: the page has written the master, and Employee
    // Details has to pick that up without a further click.
    area->setActiveSubWindow(detailsWindow);
    QApplication::processEvents();
    EXPECT_NEAR(shownPay(), 26000, 1e-9);
    EXPECT_EQ(details->edtEmpNo->text(), QStringLiteral("E2"));
    EXPECT_EQ(details->edtSurname->text(), QStringLiteral("Walsh"));
    // The number and name are checked along with the pay, because rereading the list could leave
    // the screen on another employee while showing the right figure.
    EXPECT_EQ(details->edtPostName->text(), QStringLiteral("E2 - J Walsh"));

    area->setActiveSubWindow(pageWindow);
    QApplication::processEvents();
    dialogs->clear();
    dialogs->enqueue(DialogService::Yes); // 770
    whenShown<TfrmGlobUp>([](TfrmGlobUp &range) {
        whenShown<TfrmGlobPay>([](TfrmGlobPay &d) {
            choose(d.cboType, QStringLiteral("% Increase of Pay"));
            QTest::keyClicks(d.edtAmount, QStringLiteral("10"));
            QTest::mouseClick(d.btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(range.cmdok, Qt::LeftButton);
    });
    page->cmdGlobalUp->click();
    // 26000 raised by 10 % is 28600. The tolerance absorbs the error of the floating-point
    // multiplication.
    ASSERT_NEAR(emp.scalar(QStringLiteral("select NPay from Master where StaffNo = 'E2'")).toDouble(), 28600, 1e-6);
    area->setActiveSubWindow(detailsWindow);
    QApplication::processEvents();
    EXPECT_NEAR(shownPay(), 28600, 1e-6);
    EXPECT_EQ(details->edtSurname->text(), QStringLiteral("Walsh"));
    EXPECT_EQ(details->edtPostName->text(), QStringLiteral("E2 - J Walsh"));

    // A report's scan of the list (which holds back the screens' following of it) ends on the
    // first employee: coming back, the name shown is that employee's too.
    area->setActiveSubWindow(pageWindow);
    QApplication::processEvents();
    {
        // The inner block ends the scan before Employee Details is activated, so the screens
        // follow the list again by then.
        EmployeeListScan scan(&dts->qryEmpDts);
        ASSERT_TRUE(scan.contains(QStringLiteral("E1")));
    }
    area->setActiveSubWindow(detailsWindow);
    QApplication::processEvents();
    // The list now stands on E1. Names of E2 here would mean that the screen kept the old name
    // beside a different current employee.
    EXPECT_EQ(details->edtSurname->text(), QStringLiteral("Byrne"));
    EXPECT_EQ(details->edtPostName->text(), QStringLiteral("E1 - M Byrne"));
}

// Both fixtures take the same list of drivers, and KindName puts the driver into the test's name,
// so a failure tells which database it concerns.
INSTANTIATE_TEST_SUITE_P(Drivers, PayScreens, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
INSTANTIATE_TEST_SUITE_P(Drivers, PayScreensOnANewSite, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
