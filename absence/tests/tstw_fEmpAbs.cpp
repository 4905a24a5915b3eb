/*
 * Drives the absence screen, its quick entry and their dialogs the way a user does, then compares
 * the stored rows, the boxes on the screen and the messages shown. EmpAbsTest seeds a site with
 * two schemes, two categories and two employees; its helpers open a screen, enter an absence and
 * read the figures back. Message boxes go to a scripted dialog service and modal windows to
 * handlers, so an answer has to be queued before the click that asks for it. The parameterised
 * tests run once for each database kind, while the pay confirmation test at the end needs no site.
 */
#include "Clock.h"
#include "UnityId.h"
#include "uHolSettings.h"
#include "forms/fEmpAbs.h"
#include "forms/fEmpAbsQuick.h"
#include "forms/fGlbRecr.h"
#include "forms/fAbsenceSettings.h"
#include "forms/fEmpAbsD.h"
#include "forms/uAbsenceRecordScreens.h"
#include "forms/zqSetStatesUi.h"
#include "forms/fGlobalUpUi.h"

#include "Aliases.h"
#include "Automation.h"
#include "DBCheckBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "IniFile.h"
#include "Common.h"
#include "ModalWindows.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "TestSite.h"
#include "AbsenceTestSite.h"
#include "FirstStartSite.h"
#include "HolidaySetUp.h"
#include "uCmpInf.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_EmpTrk.h"
#include "d_GblHR.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/fMainForm.h"
#include "forms/List.h"
#include "forms/Popuplist.h"
#include "logfile.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"
#include "UserInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// Monday 2 March 2026 and the days after it.
QDate day(int offset)
{
    // The offset gives the weekday modulo 7: 0 to 4 are Monday to Friday, 5 and 6 the weekend, 7
    // the next Monday. Offsets run on over the month end, so day(30) is Wednesday 1 April.
    // Expected durations rest on this, as weekend days count for nothing under the seeded schemes.
    return QDate(2026, 3, 2).addDays(offset);
}

// The date columns are written as date-times, so a plain date is given midnight. Rows read back
// are compared by their date part only.
QDateTime at(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// Supplies the rights object, the status bar and two count panels of a main window without
// building the real one. The screens are constructed without being handed this window, so the
// object names are what identify its parts; a changed name here cuts that tie.
struct FakeMainWindow
{
    FakeMainWindow()
    {
        window.setObjectName(QStringLiteral("frmMainForm"));
        rights = new TzqSetStatesUi(&window);
        rights->setObjectName(QStringLiteral("zqSetStates"));
        window.statusBar()->setObjectName(QStringLiteral("stbKestrum"));
        for (const char *name : {"pnlSubCount", "pnlMainCount"}) {
            // The status bar is the label's parent and deletes it together with the window, so no
            // pointer to it is kept.
            auto *panel = new QLabel(window.statusBar());
            panel->setObjectName(QLatin1String(name));
            window.statusBar()->addPermanentWidget(panel);
        }
    }
    QMainWindow window;
    // Belongs to the window it was built on and is valid only as long as this struct lives.
    TzqSetStatesUi *rights;
};

// Holds one absence screen at a time together with the scripted answers for its dialogs. The tests
// share the seeded employees E1 (a days scheme) and E2 (an hours scheme), and read results
// straight from the database rather than from the screen's own datasets where they check what was
// stored.
class EmpAbsTest : public absencetest::AbsenceScreenSite
{
protected:
    void SetUp() override
    {
        AbsenceScreenSite::SetUp();
        // A skip in the base's SetUp only leaves that function, so it has to be asked for here
        // before anything of the site is used.
        if (IsSkipped())
            return;
        main = std::make_unique<FakeMainWindow>();
        // Boxes shown while the site was being set up would otherwise count as the test's own.
        dialogs->clear();
    }

    // Seeds what the expected figures are built on. The leave entitlement is 20 allowance + 2
    // extra days + 3 carried forward = 25, and a working day is 37.5 / 5 = 7.5 hours. Changing any
    // of these numbers moves the balances and hours expected in many tests below.
    void prepareSite() override
    {
        for (const auto &[id, name, type] : {std::tuple{1, "Standard", "Days"}, std::tuple{2, "Shift", "Hours"}})
            testsupport::AddHolidayScheme(*gbl, QString::fromLatin1(name),
                                          {{QStringLiteral("ISCHEMEID"), id}, {QStringLiteral("ATYPE"), QString::fromLatin1(type)},
                                           {QStringLiteral("LINCLUDEWEEKENDS"), QStringLiteral("False")},
                                           {QStringLiteral("LINCLUDEEXCEPTIONS"), QStringLiteral("False")}});
        // Holiday: annual leave, default duration 0. Sick: a paid-leave rule under scheme 1.
        testsupport::AddAbsenceCategory(*gbl, QStringLiteral("Holiday"),
                                        {{QStringLiteral("LAnnual"), QStringLiteral("True")}, {QStringLiteral("LService"), QStringLiteral("False")},
                                         {QStringLiteral("NDuration"), 0.0}, {QStringLiteral("NPerOnCost"), 10.0}, {QStringLiteral("NAddCost"), 20.0}});
        // The reason "Flu" and the 3 days are defaults that a new absence takes over from its
        // category. LService makes the category count against service, which shows later in the
        // employee's NServDaysToDeduct.
        testsupport::AddAbsenceCategory(*gbl, QStringLiteral("Sick"),
                                        {{QStringLiteral("LAnnual"), QStringLiteral("False")}, {QStringLiteral("LService"), QStringLiteral("True")},
                                         {QStringLiteral("NDuration"), 3.0}, {QStringLiteral("AReason"), QStringLiteral("Flu")}});
        // The rule hangs on scheme 1, E1's scheme. Holiday gets no such rule, which is what lets a
        // test show that the pay dialog stays away for it.
        const int sickRule = testsupport::AddPaidLeaveRule(*gbl, 1, QStringLiteral("Sick"), {{QStringLiteral("ITimePerm"), 100}});
        // Past 2 days the pay falls to 50 %. For a 3-day sickness at 100 a day that makes 2 x 100
        // + 1 x 50 = 250 pay against a cost of 300.
        testsupport::AddPaidLeaveBand(*gbl, sickRule,
                                      {{QStringLiteral("ITimeExceed"), 2}, {QStringLiteral("IRolPeriod"), 365}, {QStringLiteral("NPercPay"), 50.0}});

        for (const auto &[staff, scheme] : {std::pair{"E1", 1}, std::pair{"E2", 2}}) {
            // Both employees are alike except for their number and scheme, so a different result
            // between them comes from the scheme. The apostrophe in the names would break any SQL
            // text that took a name in without quoting it.
            testsupport::TestSite::insertRow(emp(), QStringLiteral("Master"),
                                             {{QStringLiteral("StaffNo"), QString::fromLatin1(staff)},
                                              {QStringLiteral("Surname"), QStringLiteral("O'Brien")},
                                              {QStringLiteral("PostName"), QStringLiteral("Pat O'Brien")},
                                              {QStringLiteral("ISchemeId"), scheme}, {QStringLiteral("ContractualHours"), 37.5},
                                              {QStringLiteral("LeaveAllowance"), 20.0}, {QStringLiteral("nExtraDays"), 2.0},
                                              {QStringLiteral("LeaveCF"), 3.0}, {QStringLiteral("ACurrency"), QStringLiteral("EUR")},
                                              {QStringLiteral("DateOfJoin"), at(QDate(2020, 1, 1))}});
            // A salary of 26000 makes a day cost 100 in the figures expected below, which is 26000
            // / 260.
            testsupport::TestSite::insertRow(emp(), QStringLiteral("PayHist"),
                                             {{QStringLiteral("StaffNo"), QString::fromLatin1(staff)}, {QStringLiteral("IKey"), 1},
                                              {QStringLiteral("PayBasis"), QStringLiteral("Salary")}, {QStringLiteral("NPay"), 26000.0},
                                              {QStringLiteral("FromDate"), at(QDate(2020, 1, 1))}});
        }
    }

    // The screen goes before the window it was opened beside. A test may have deleted the screen
    // itself; the QPointer is null by then and deleting null does nothing.
    void closeScreens() override
    {
        delete form.data();
        main.reset();
    }

    // Gives a new object on the global settings file at each call, so a setting is written through
    // a temporary. Part days are switched on before the screen opens, while the overlap setting is
    // switched with the screen already open.
    static IniFile globalIni() { return IniFile(GlobalIniFileName()); }

    // The screen (or its quick entry) on an employee, with the dialogs answered by the test.
    TfrmEmpAbs &open(const QString &staffNo = QStringLiteral("E1"), bool quick = false)
    {
        // The screen's constructor takes no employee; it works on the current row of the employee
        // list, so the row has to be found before the screen is built.
        dts->qryEmpDts.locate(QStringLiteral("StaffNo"), staffNo);
        // Only the pointer is replaced. A test that opens a second screen has to delete the first
        // one itself, or it stays alive beside the new one.
        form = quick ? new TfrmEmpAbsQuick : new TfrmEmpAbs;
        // The handlers go in before the screen is shown and look up the test's function at the
        // moment they are called. A test may therefore set or change editDays and confirmPay
        // before or after opening the screen.
        form->rules().dialogs.editDays = [this](Query &days, const QString &, int, const QString &text) {
            daysDialogText = text;
            if (editDays)
                editDays(days);
        };
        form->rules().dialogs.confirmPay = [this](vasselin::TAbsConfModel &model, const QList<vasselin::GlobalUpdateUi::EarlierAbsence> &,
                                                  const QString &) {
            // Counted before the answer is worked out, so a cancelled dialog counts as well as a
            // confirmed one.
            ++payDialogs;
            return confirmPay ? confirmPay(model) : false;
        };
        form->show();
        QApplication::processEvents();
        // Drops the boxes that opening raised, so boxTexts() afterwards holds only what the test's
        // own actions caused. A test about the messages of opening has to build the screen without
        // this helper.
        dialogs->clear();
        return *form;
    }

    // Adds an absence as a user would: category, dates, duration, then Save.
    void add(TfrmEmpAbs &f, const QString &category, const QDate &start, const QDate &end, const QString &duration = QString())
    {
        // The order matters. Leaving the category box applies the category's defaults to the new
        // row, so the dates come after it, and the duration comes last because the dates work out
        // a duration of their own. The result is not checked here; callers ask LastSaveDone().
        f.cmdAdd->click();
        testsupport::focusIn(f.edtCategory);
        f.edtCategory->enterText(category);
        testsupport::leave(f.edtCategory);
        testsupport::focusIn(f.dtpStartDate);
        f.dtpStartDate->enterDate(start);
        testsupport::leave(f.dtpStartDate);
        testsupport::focusIn(f.dtpEndDate);
        f.dtpEndDate->enterDate(end);
        testsupport::leave(f.dtpEndDate);
        // Without a duration the one worked out by the screen from the dates is saved.
        if (!duration.isEmpty()) {
            testsupport::focusIn(f.edtDuration);
            f.edtDuration->enterText(duration);
            testsupport::leave(f.edtDuration);
        }
        f.cmdSave->click();
    }

    QVariant value(const QString &sql, const QVariantMap &params = {}) { return emp().scalar(sql, params); }
    // The column name is put into the SQL text because a name cannot be bound as a parameter; the
    // staff number is bound.
    double master(const char *column, const QString &staff = QStringLiteral("E1"))
    {
        return value(QStringLiteral("select %1 from Master where StaffNo = :s").arg(QLatin1String(column)), {{QStringLiteral("s"), staff}}).toDouble();
    }
    // Gives each stored day as weekday and duration, for example "Fri=0.5", in date order. It
    // reads the whole table without asking for an employee or an absence, and the text has no date
    // in it, so the same weekdays in another week look alike.
    QStringList dayRows()
    {
        QStringList rows;
        const ResultSet rs = emp().select(QStringLiteral("select DDate, NDuration from tAbsDate order by DDate"));
        for (const QVariantList &r : rs.rows)
            rows << r.value(0).toDateTime().date().toString(QStringLiteral("ddd")) + QLatin1Char('=') + QString::number(r.value(1).toDouble());
        return rows;
    }
    // The texts of the boxes since the last clear, oldest first. The list is empty if none was
    // shown, so last() is for places where a box must have come.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &b : dialogs->boxes())
            texts << b.text;
        return texts;
    }
    int count(const QString &table) { return value(QStringLiteral("select count(*) from ") + table).toInt(); }

    // Null in the test that builds the real main window, which resets it first.
    std::unique_ptr<FakeMainWindow> main;
    // Clears itself when the screen is deleted elsewhere, which keeps closeScreens() valid after a
    // test has closed its own screen.
    QPointer<TfrmEmpAbs> form;
    // Plays the user in the day dialog by changing the rows it is given. Left empty, the dialog
    // returns with the rows as they were proposed.
    std::function<void(Query &)> editDays;
    // Plays the user in the pay dialog: true stands for OK, false for Cancel. Left empty, the
    // dialog is cancelled.
    std::function<bool(vasselin::TAbsConfModel &)> confirmPay;
    QString daysDialogText;
    int payDialogs = 0;
};

// --- The whole round: add, edit the dates, change the duration, delete ----------------------------

TEST_P(EmpAbsTest, AddEditAndDeleteKeepTheDayRowsTheBalanceAndTheTotalsInStep)
{
    TfrmEmpAbs &f = open();
    EXPECT_EQ(f.lblUnits->text(), QStringLiteral("Days"));
    add(f, QStringLiteral("Holiday"), day(0), day(1));
    ASSERT_TRUE(f.LastSaveDone()) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("Absence")), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select NDays from Absence")).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select NHours from Absence")).toDouble(), 15.0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select DaysLost from Absence")).toDouble(), 2.0);
    // Salary 26000 without the library: 2 days cost 200.00; 10 % on cost and 20 added.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select NCost from Absence")).toDouble(), 200.0);
    // 200 cost + 10 % of it (20) + 20 additional cost = 240.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select TotalCost from Absence")).toDouble(), 240.0);
    EXPECT_EQ(value(QStringLiteral("select LActive from Absence")).toString(), QStringLiteral("True"));
    EXPECT_EQ(dayRows(), (QStringList{QStringLiteral("Mon=1"), QStringLiteral("Tue=1")}));
    EXPECT_DOUBLE_EQ(master("LeaveTaken"), 2.0);
    // The entitlement of 25 less the 2 days taken.
    EXPECT_DOUBLE_EQ(master("LeaveRemaining"), 23.0);
    EXPECT_EQ(f.edtTotalThisYear->text(), QStringLiteral("2.00"));
    // The row that guards the record while it is edited must be gone once the save is over. After
    // a failed save it is still there, as the edit goes on.
    EXPECT_EQ(count(QStringLiteral("TLock")), 0);

    // Edited dates keep the duration and the day rows.
    f.cmdEdit->click();
    testsupport::focusIn(f.dtpEndDate);
    f.dtpEndDate->enterDate(day(2));
    testsupport::leave(f.dtpEndDate);
    f.cmdSave->click();
    ASSERT_TRUE(f.LastSaveDone());
    // Monday to Wednesday holds three working days, yet the duration stays at 2: changing the end
    // of a stored absence does not work the duration out again.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select NDays from Absence")).toDouble(), 2.0);
    EXPECT_EQ(dayRows().size(), 2);

    // A new duration rebuilds them.
    f.cmdEdit->click();
    testsupport::focusIn(f.edtDuration);
    f.edtDuration->enterText(QStringLiteral("3"));
    testsupport::leave(f.edtDuration);
    f.cmdSave->click();
    ASSERT_TRUE(f.LastSaveDone());
    EXPECT_EQ(dayRows(), (QStringList{QStringLiteral("Mon=1"), QStringLiteral("Tue=1"), QStringLiteral("Wed=1")}));
    EXPECT_DOUBLE_EQ(master("LeaveTaken"), 3.0);
    EXPECT_EQ(f.edtTaken->text(), QStringLiteral("3.00"));

    // Moved a week on with its duration: day rows left outside its dates are rebuilt on them.
    f.cmdEdit->click();
    testsupport::focusIn(f.dtpStartDate);
    f.dtpStartDate->enterDate(day(7));
    testsupport::leave(f.dtpStartDate);
    testsupport::focusIn(f.dtpEndDate);
    f.dtpEndDate->enterDate(day(9));
    testsupport::leave(f.dtpEndDate);
    f.cmdSave->click();
    ASSERT_TRUE(f.LastSaveDone());
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select NDays from Absence")).toDouble(), 3.0);
    // dayRows() gives the same text for both weeks, so the first and last stored dates are what
    // prove that the rows moved.
    EXPECT_EQ(value(QStringLiteral("select min(DDate) from tAbsDate")).toDateTime().date(), day(7));
    EXPECT_EQ(value(QStringLiteral("select max(DDate) from tAbsDate")).toDateTime().date(), day(9));
    EXPECT_EQ(dayRows(), (QStringList{QStringLiteral("Mon=1"), QStringLiteral("Tue=1"), QStringLiteral("Wed=1")}));

    // The question comes up inside the click below, so its answer has to be waiting already.
    dialogs->enqueue(DialogService::Yes);
    f.cmdDelete->click();
    EXPECT_EQ(count(QStringLiteral("Absence")), 0);
    EXPECT_EQ(count(QStringLiteral("tAbsDate")), 0);
    EXPECT_DOUBLE_EQ(master("LeaveTaken"), 0.0);
    // The three days come back, and the balance is the full entitlement of 25 again.
    EXPECT_DOUBLE_EQ(master("LeaveRemaining"), 25.0);
    EXPECT_EQ(count(QStringLiteral("TLock")), 0);
}

TEST_P(EmpAbsTest, AnHoursSchemeStoresHoursAndTheStartDayAbsorbsTheDifference)
{
    // The 30 hours do not match five full days, and with part days allowed that difference is
    // taken to the day dialog instead of being refused.
    globalIni().writeBool(QStringLiteral("General"), QStringLiteral("AbsencePartDay"), true);
    QStringList shown;
    // Only reads the rows it is offered. Five values in all show that the dialog opened once and
    // with one row for each working day.
    editDays = [&shown](Query &days) {
        for (days.first(); !days.eof(); days.next())
            shown << QString::number(days.fieldByName(QStringLiteral("NDuration")).asFloat());
    };
    TfrmEmpAbs &f = open(QStringLiteral("E2"));
    EXPECT_EQ(f.lblUnits->text(), QStringLiteral("Hours"));
    add(f, QStringLiteral("Training"), day(0), day(4), QStringLiteral("30"));
    ASSERT_TRUE(f.LastSaveDone()) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select NHours from Absence")).toDouble(), 30.0);
    // Here NDays holds the five working days from Monday to Friday, while NHours holds the 30 that
    // were typed.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select NDays from Absence")).toDouble(), 5.0);
    EXPECT_EQ(shown.size(), 5);
    // Five days of 7.5 make 37.5 hours, 7.5 more than the 30 typed. The surplus comes off the
    // Monday, whose row stays in the table with 0.
    EXPECT_EQ(dayRows(), (QStringList{QStringLiteral("Mon=0"), QStringLiteral("Tue=7.5"), QStringLiteral("Wed=7.5"),
                                      QStringLiteral("Thu=7.5"), QStringLiteral("Fri=7.5")}));
    EXPECT_TRUE(daysDialogText.contains(QStringLiteral("02/03/2026 to 06/03/2026")));
}

TEST_P(EmpAbsTest, APartDayOnTheLastDayOpensTheDialogAndDeletingEveryDayLeavesNoDuration)
{
    globalIni().writeBool(QStringLiteral("General"), QStringLiteral("AbsencePartDay"), true);
    int opened = 0;
    // The counter goes up first, so the second opening is the one that deletes. Until then the
    // proposed rows are accepted unchanged.
    editDays = [&opened](Query &days) {
        ++opened;
        if (opened == 2) {
            while (!days.isEmpty())
                days.deleteRecord();
        }
    };
    TfrmEmpAbs &f = open();
    add(f, QStringLiteral("Training"), day(0), day(6));
    EXPECT_EQ(opened, 0); // Monday to Sunday: five rows of 1 match the duration
    EXPECT_EQ(dayRows().size(), 5);
    f.cmdEdit->click();
    testsupport::focusIn(f.edtDuration);
    f.edtDuration->enterText(QStringLiteral("4.5"));
    testsupport::leave(f.edtDuration);
    // The end moves to Friday after the duration was typed. Five days of 1 then make 5 against the
    // 4.5 asked for, and this mismatch opens the dialog.
    f.dtpEndDate->enterDate(day(4));
    f.cmdSave->click();
    EXPECT_EQ(opened, 1);
    // The missing half day is taken from the last day here: 1 + 1 + 1 + 1 + 0.5 = 4.5.
    EXPECT_EQ(dayRows(), (QStringList{QStringLiteral("Mon=1"), QStringLiteral("Tue=1"), QStringLiteral("Wed=1"),
                                      QStringLiteral("Thu=1"), QStringLiteral("Fri=0.5")}));
    f.cmdEdit->click();
    testsupport::focusIn(f.edtDuration);
    f.edtDuration->enterText(QStringLiteral("2.5"));
    testsupport::leave(f.edtDuration);
    f.cmdSave->click();
    EXPECT_EQ(opened, 2);
    // With the day rows gone nothing is left to count, so the 2.5 typed is not stored as days
    // lost. The absence itself stays, and so does its start date.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select DaysLost from Absence")).toDouble(), 0.0);
    EXPECT_EQ(count(QStringLiteral("tAbsDate")), 0);
    EXPECT_EQ(value(QStringLiteral("select StartDate from Absence")).toDateTime().date(), day(0));
}

// --- Paid-leave rule and its confirmation ---------------------------------------------------------

TEST_P(EmpAbsTest, APaidLeaveRuleIsConfirmedOrCancelled)
{
    TfrmEmpAbs &f = open();
    // Cancel keeps the category step's figures: 2 days at 100 %, the third at 50 %; the
    // deduction is the cost less the cost of the days payable.
    add(f, QStringLiteral("Sick"), day(0), day(2));
    ASSERT_TRUE(f.LastSaveDone()) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(payDialogs, 1);
    // Nobody typed a reason; it comes from the category's defaults.
    EXPECT_EQ(value(QStringLiteral("select AReason from Absence")).toString(), QStringLiteral("Flu"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select NCost from Absence")).toDouble(), 300.0);
    // 2 x 100 + 1 x 50 = 250.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select NPay from Absence")).toDouble(), 250.0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select NPayDed from Absence")).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(master("NServDaysToDeduct"), 3.0);

    // OK with one day payable less.
    confirmPay = [](vasselin::TAbsConfModel &model) {
        // Four steps take the days payable from 3 to 2, so one step is a quarter of a day.
        model.stepDown();
        model.stepDown();
        model.stepDown();
        model.stepDown();
        return true;
    };
    // Nothing is changed between Edit and Save, and the confirmation is still asked again.
    f.cmdEdit->click();
    f.cmdSave->click();
    EXPECT_EQ(payDialogs, 2);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select NoDaysPay from Absence")).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select NPay from Absence")).toDouble(), 200.0);
    // The cost of 300 less the 2 days payable at 100 leaves 100 deducted. Sick has no on-cost or
    // additional cost, so the total is 300 - 100 = 200.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select NPayDed from Absence")).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select TotalCost from Absence")).toDouble(), 200.0);

    // A category without a rule shows no dialog.
    add(f, QStringLiteral("Holiday"), day(7), day(7));
    // The count stands still although the save went through add() like the first one.
    EXPECT_EQ(payDialogs, 2);
}

// --- A failed save writes nothing -----------------------------------------------------------------

TEST_P(EmpAbsTest, ASaveThatFailsAtItsLastWriteLeavesNothingChangedAndStaysInItsEdit)
{
    // The failure is placed at the employee row because the absence and its day rows have been
    // written by then. Only a rollback of the whole save can bring those back, which the checks on
    // the three tables show.
    TfrmEmpAbs &f = open();
    add(f, QStringLiteral("Holiday"), day(0), day(1));
    ASSERT_TRUE(f.LastSaveDone());
    const QStringList daysBefore = dayRows();
    // The employee's balance is the save's last write.
    dts->qryEmpDts.onUpdateRecord = [](Query &, UpdateKind) -> UpdateAction { throw DbError(QStringLiteral("disk full")); };
    f.cmdEdit->click();
    f.dtpEndDate->enterDate(day(0));
    testsupport::focusIn(f.edtDuration);
    f.edtDuration->enterText(QStringLiteral("1"));
    testsupport::leave(f.edtDuration);
    f.cmdSave->click();
    EXPECT_FALSE(f.LastSaveDone());
    EXPECT_TRUE(boxTexts().join(QLatin1Char('|')).contains(QStringLiteral("disk full")));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select NDays from Absence")).toDouble(), 2.0);
    EXPECT_EQ(dayRows(), daysBefore);
    EXPECT_DOUBLE_EQ(master("LeaveTaken"), 2.0);
    // The record is still being edited and the duration typed is still in its box, so the user can
    // try again without entering it a second time. The lock row stays with the open edit.
    EXPECT_EQ(dmEmpHst->qryEmpAbs.state(), dsEdit);
    EXPECT_EQ(f.edtDuration->text(), QStringLiteral("1.00"));
    EXPECT_EQ(count(QStringLiteral("TLock")), 1);

    // The next save writes it all once the write works again.
    dts->qryEmpDts.onUpdateRecord = [](Query &ds, UpdateKind kind) { return LogAndApplyUpdate(*dmEmpCom->zqLogFile, ds, kind); };
    // Nothing is typed again before this click: the kept edit alone has to carry the new end and
    // the duration of 1.
    f.cmdSave->click();
    EXPECT_TRUE(f.LastSaveDone()) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(master("LeaveTaken"), 1.0);
    EXPECT_EQ(dayRows().size(), 1) << dayRows().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(count(QStringLiteral("TLock")), 0);

    // A delete that fails at its last write keeps the absence, its day and the balance.
    dts->qryEmpDts.onUpdateRecord = [](Query &, UpdateKind) -> UpdateAction { throw DbError(QStringLiteral("disk full")); };
    dialogs->enqueue(DialogService::Yes);
    f.cmdDelete->click();
    EXPECT_FALSE(f.LastSaveDone());
    EXPECT_TRUE(boxTexts().last().contains(QStringLiteral("disk full")));
    EXPECT_EQ(count(QStringLiteral("Absence")), 1);
    EXPECT_EQ(dayRows().size(), 1);
    EXPECT_DOUBLE_EQ(master("LeaveTaken"), 1.0);
    // The screen's own dataset has to show the absence as well, not just the table behind it.
    EXPECT_EQ(dmEmpHst->qryEmpAbs.recordCount(), 1);
    // A failed delete leaves no edit open, so unlike the failed save it keeps no lock.
    EXPECT_EQ(count(QStringLiteral("TLock")), 0);
}

TEST_P(EmpAbsTest, BadInputGetsItsMessageAndLosesNothingTyped)
{
    TfrmEmpAbs &f = open();
    // A one-day absence on a Saturday proposes 0 days.
    add(f, QStringLiteral("Holiday"), day(5), day(5));
    // Each refusal leaves the new row open, and the following steps mend one mistake before making
    // the next. That way the message seen belongs to the single thing still wrong: no duration
    // first, then the order of the dates, then the missing category.
    EXPECT_TRUE(boxTexts().last().endsWith(MessageText(190))) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dmEmpHst->qryEmpAbs.state(), dsInsert);
    EXPECT_EQ(f.edtCategory->text(), QStringLiteral("Holiday"));

    f.dtpStartDate->enterDate(day(1));
    f.dtpEndDate->enterDate(day(0));
    f.cmdSave->click();
    EXPECT_TRUE(boxTexts().last().endsWith(MessageText(180)));
    // The start lies after the end, and the refusal must not move either date to fit the other.
    EXPECT_EQ(f.dtpStartDate->value(), day(1));

    f.dtpEndDate->enterDate(day(1));
    f.edtDuration->enterText(QStringLiteral("1"));
    f.edtCategory->enterText(QString());
    f.cmdSave->click();
    EXPECT_EQ(boxTexts().last(), MessageText(181));

    f.edtCategory->enterText(QStringLiteral("Holiday"));
    // The bad number raises its box while the text is entered, before the box is left. The count
    // is taken first because boxes from the earlier refusals are still in the list.
    const qsizetype before = dialogs->boxes().size();
    testsupport::focusIn(f.edtAddCost);
    EXPECT_FALSE(f.edtAddCost->enterText(QStringLiteral("lots")));
    EXPECT_GT(dialogs->boxes().size(), before);
    // The unreadable text stays visible for the user to correct and does not end the insert.
    EXPECT_EQ(f.edtAddCost->text(), QStringLiteral("lots"));
    testsupport::leave(f.edtAddCost);
    EXPECT_EQ(dmEmpHst->qryEmpAbs.state(), dsInsert);
    EXPECT_EQ(count(QStringLiteral("Absence")), 0);
}

TEST_P(EmpAbsTest, RecurBooksEveryOccurrenceThroughTheSaveAfterRefusingBadInput)
{
    TfrmEmpAbs &f = open();
    QStringList refused;
    // The handler is set before the click because the recurrence dialog is modal and the click
    // returns only when it has closed. An ASSERT inside the handler leaves only the handler, so
    // the count of refusals is checked again after the click.
    testsupport::whenModal([&](QWidget *window) {
        auto *d = qobject_cast<TfrmGlbRecr *>(window);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->rbWeekly->isChecked());
        // Blank, zero, unreadable, half a day with part days off (a new site's setting), then no
        // category: each refused with its message, the dialog kept.
        for (const char *bad : {"", "0", "x", "0.5"}) {
            d->edtDuration->setText(QLatin1String(bad));
            d->cmdOK->click();
            // A refusal without a box is recorded as an empty text, so the list keeps one entry
            // for each attempt and the indexes below stay in step with the inputs.
            refused << (dialogs->boxes().isEmpty() ? QString() : dialogs->boxes().last().text);
        }
        // The duration is good now and the category still blank, which makes this the fifth
        // refusal.
        d->edtDuration->setText(QStringLiteral("1"));
        d->cmdOK->click();
        refused << (dialogs->boxes().isEmpty() ? QString() : dialogs->boxes().last().text);
        EXPECT_TRUE(d->isVisible());
        testsupport::focusIn(d->edtCategory);
        d->edtCategory->enterText(QStringLiteral("Holiday"));
        testsupport::leave(d->edtCategory); // leaving the box applies the category's defaults
        EXPECT_TRUE(d->chkIsLeave->isChecked());
        // Every two weeks on Wednesday from the week of 2 March 2026, three times.
        d->dtpStart->setDate(day(0));
        d->speWEvery->setValue(2);
        d->cboWDay->setCurrentIndex(3);
        d->speOccurrences->setValue(3);
        // Choosing Wednesday moves the start from Monday 2 to Wednesday 4 March. Three occurrences
        // two weeks apart then fall on 4 March, 18 March and 1 April, and the last of them is
        // day(30).
        EXPECT_EQ(d->dtpStart->date(), day(2));
        EXPECT_EQ(d->dtpEndBy->date(), day(30));
        d->cmdOK->click();
    });
    f.cmdGlbCalc->click();
    // Asserted before the entries are read by index, since the dialog's handler may have stopped
    // early.
    ASSERT_EQ(refused.size(), 5);
    EXPECT_EQ(refused[0], QStringLiteral("Duration may not be blank - please enter it"));
    // A zero is treated like a blank duration.
    EXPECT_EQ(refused[1], refused[0]);
    EXPECT_TRUE(refused[2].contains(MessageText(902))) << refused[2].toStdString();
    EXPECT_EQ(refused[3], WholeDaysOnlyRefusal(0.5, 0));
    EXPECT_TRUE(refused[3].startsWith(QStringLiteral("0.5 is part of a day."))) << refused[3].toStdString();
    EXPECT_EQ(refused[4], MessageText(181));
    const ResultSet rows = emp().select(QStringLiteral("select StartDate, EndDate, ACategory, DaysLost, NHours from Absence order by StartDate"));
    ASSERT_EQ(rows.rows.size(), 3) << boxTexts().join(QLatin1Char('|')).toStdString();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows.rows[i].value(0).toDateTime().date(), day(2 + 14 * i));
        EXPECT_EQ(rows.rows[i].value(1).toDateTime().date(), day(2 + 14 * i));
        EXPECT_EQ(rows.rows[i].value(2).toString(), QStringLiteral("Holiday"));
        EXPECT_EQ(rows.rows[i].value(3).toDouble(), 1);
        EXPECT_EQ(rows.rows[i].value(4).toDouble(), 7.5); // 37.5 hours a week over five days
    }
    EXPECT_EQ(count(QStringLiteral("tAbsDate")), 3);
    EXPECT_EQ(master("LeaveTaken"), 3);
    // The mode has to be off again after the run, or the next ordinary save would still be taken
    // as part of a recurrence.
    EXPECT_FALSE(f.rules().RecurMode);
}

// An hours scheme's duration is typed in hours: each occurrence lasts the days those hours
// make (7.5 hours a day here), not as many calendar days as the number says.
TEST_P(EmpAbsTest, RecurInAnHoursSchemeTakesTheDurationAsHours)
{
    // 3.75 hours is half a day and would be refused with part days off.
    globalIni().writeBool(QStringLiteral("General"), QStringLiteral("AbsencePartDay"), true);
    const struct
    {
        const char *typed;
        double hours, days;
        // Fifteen hours fill two days, so each occurrence runs from Wednesday to Thursday and this
        // is 1.
        int lastDay; // of each occurrence, counted from its start
    } cases[] = {{"7.5", 7.5, 1, 0}, {"3.75", 3.75, 0.5, 0}, {"15", 15, 2, 1}};
    TfrmEmpAbs &f = open(QStringLiteral("E2"));
    ASSERT_EQ(f.lblUnits->text(), QStringLiteral("Hours"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        emp().execute(QStringLiteral("delete from Absence"));
        testsupport::whenModal([&](QWidget *window) {
            auto *d = qobject_cast<TfrmGlbRecr *>(window);
            ASSERT_NE(d, nullptr);
            // Answers the question whether the first day is the part day, so that no box waits for
            // the user.
            d->AskFirstDayIsPart = [](const QDate &, const QDate &) { return true; };
            d->edtDuration->setText(QLatin1String(c.typed));
            testsupport::focusIn(d->edtCategory);
            d->edtCategory->enterText(QStringLiteral("Training"));
            testsupport::leave(d->edtCategory);
            // Entered again because leaving the category box applies the category's defaults; the
            // hours under test have to be the ones the dialog is accepted with.
            d->edtDuration->setText(QLatin1String(c.typed));
            // Every Wednesday from the week of 2 March 2026, twice.
            d->dtpStart->setDate(day(0));
            d->cboWDay->setCurrentIndex(3);
            d->speOccurrences->setValue(2);
            d->cmdOK->click();
        });
        f.cmdGlbCalc->click();
        const ResultSet rows = emp().select(QStringLiteral("select StartDate, EndDate, DaysLost, NHours, NDays from Absence order by StartDate"));
        ASSERT_EQ(rows.rows.size(), 2) << boxTexts().join(QLatin1Char('|')).toStdString();
        for (int i = 0; i < 2; ++i) {
            // The interval is not touched here, so the occurrences are one week apart.
            EXPECT_EQ(rows.rows[i].value(0).toDateTime().date(), day(2 + 7 * i));
            EXPECT_EQ(rows.rows[i].value(1).toDateTime().date(), day(2 + 7 * i + c.lastDay));
            // Under an hours scheme DaysLost holds hours, the same figure as NHours. Only NDays is
            // in days: 3.75 / 7.5 = 0.5.
            EXPECT_DOUBLE_EQ(rows.rows[i].value(2).toDouble(), c.hours);
            EXPECT_DOUBLE_EQ(rows.rows[i].value(3).toDouble(), c.hours);
            EXPECT_DOUBLE_EQ(rows.rows[i].value(4).toDouble(), c.days);
        }
    }
}

TEST_P(EmpAbsTest, RecurKeepsItsPatternKindWhenTheChosenKindIsClickedAgain)
{
    TfrmEmpAbs &f = open();
    testsupport::whenModal([&](QWidget *window) {
        auto *d = qobject_cast<TfrmGlbRecr *>(window);
        ASSERT_NE(d, nullptr);
        d->edtDuration->setText(QStringLiteral("1"));
        testsupport::focusIn(d->edtCategory);
        d->edtCategory->enterText(QStringLiteral("Holiday"));
        testsupport::leave(d->edtCategory);
        // Weekly, already chosen, clicked again; then Monthly and back: the kind stays chosen
        // and the options of the other panels keep theirs.
        QTest::mouseClick(d->rbWeekly, Qt::LeftButton);
        EXPECT_TRUE(d->rbWeekly->isChecked());
        d->rbMonthly->click();
        d->rbWeekly->click();
        d->rbWeekly->click();
        EXPECT_TRUE(d->rbWeekly->isChecked());
        // These choices sit in the daily, monthly and yearly panels. Changing the pattern kind
        // must not clear them, or such a panel would come up with no option chosen.
        EXPECT_TRUE(d->rbDEvery->isChecked());
        EXPECT_TRUE(d->rbMDay->isChecked());
        EXPECT_TRUE(d->rbYEvery->isChecked());
        // The buttons could look right while the dialog works with another kind, so the pattern it
        // would book from is checked too, and after the click the dates it did book.
        EXPECT_EQ(d->pattern().kind, RecurrenceKind::Weekly);
        d->dtpStart->setDate(day(0));
        d->cboWDay->setCurrentIndex(3);
        d->speOccurrences->setValue(3);
        d->cmdOK->click();
    });
    f.cmdGlbCalc->click();
    const ResultSet rows = emp().select(QStringLiteral("select StartDate from Absence order by StartDate"));
    ASSERT_EQ(rows.rows.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows.rows[i].value(0).toDateTime().date(), day(2 + 7 * i)); // Wednesdays
}

TEST_P(EmpAbsTest, RecurCancelledWritesNothing)
{
    TfrmEmpAbs &f = open();
    testsupport::whenModal([](QWidget *window) { static_cast<QDialog *>(window)->reject(); });
    f.cmdGlbCalc->click();
    EXPECT_EQ(count(QStringLiteral("Absence")), 0);
    // The dialog was dismissed, and the dataset must not be left standing in a new, empty row.
    EXPECT_NE(dmEmpHst->qryEmpAbs.state(), dsInsert);
}

TEST_P(EmpAbsTest, OverlapsAreRefusedOnlyWhenTheSettingIsOn)
{
    TfrmEmpAbs &f = open();
    add(f, QStringLiteral("Holiday"), day(1), day(3)); // Tuesday to Thursday
    ASSERT_TRUE(f.LastSaveDone());
    globalIni().writeBool(QStringLiteral("settings"), QStringLiteral("Overlap"), true);
    // The stored absence covers days 1 to 3. The cases enclose it, touch its first day, touch its
    // last day and lie within it; the last two end the day before and start the day after. Both
    // ends count as taken, so sharing a single day is an overlap and being next to it is not.
    const struct
    {
        int start, end;
        bool overlaps;
    } cases[] = {{0, 4, true}, {0, 1, true}, {3, 4, true}, {2, 2, true}, {4, 4, false}, {0, 0, false}};
    for (const auto &c : cases) {
        f.cmdAdd->click();
        // The dates go straight into the row and the rule is asked directly, so neither the date
        // boxes nor the save has a part in the answer.
        dmEmpHst->qryEmpAbs.fieldByName(QStringLiteral("StartDate")).setAsDateTime(at(day(c.start)));
        dmEmpHst->qryEmpAbs.fieldByName(QStringLiteral("EndDate")).setAsDateTime(at(day(c.end)));
        EXPECT_EQ(f.rules().AbsenceOverlaps(QStringLiteral("E1"), dmEmpHst->qryEmpAbs.fieldByName(QStringLiteral("IKey")).asInteger()),
                  c.overlaps)
            << c.start << ".." << c.end;
        // Drops the new row so that the next case starts with an Add of its own.
        f.cmdCancel->click();
    }
    // The same rule now works through Save, which refuses and leaves the row open. That row is
    // cancelled before the setting is switched off and the same day is booked.
    add(f, QStringLiteral("Holiday"), day(2), day(2));
    EXPECT_FALSE(f.LastSaveDone());
    EXPECT_EQ(boxTexts().last(), QStringLiteral("Absence overlaps with an already entered absence"));
    f.cmdCancel->click();
    globalIni().writeBool(QStringLiteral("settings"), QStringLiteral("Overlap"), false);
    add(f, QStringLiteral("Holiday"), day(2), day(2));
    EXPECT_TRUE(f.LastSaveDone());
}

TEST_P(EmpAbsTest, AnEmployeeWithoutAHolidaySchemeCannotAddOrEdit)
{
    // No scheme 99 is set up, so the employee points at a scheme that does not exist. The list has
    // to be opened again after the update, as the rows already read still hold the old scheme.
    emp().execute(QStringLiteral("update Master set ISchemeId = 99 where StaffNo = 'E1'"));
    dts->OpenEmployeeList(QString());
    TfrmEmpAbs &f = open();
    f.cmdAdd->click();
    EXPECT_TRUE(boxTexts().join(QLatin1Char('|')).contains(MessageText(185)));
    EXPECT_TRUE(boxTexts().join(QLatin1Char('|')).contains(MessageText(186)));
    EXPECT_NE(dmEmpHst->qryEmpAbs.state(), dsInsert);
}

TEST_P(EmpAbsTest, CategoryDefaultsApplyOnlyWhenANewRowsCategoryChanges)
{
    TfrmEmpAbs &f = open();
    f.cmdAdd->click();
    f.dtpStartDate->enterDate(day(0));
    testsupport::focusIn(f.edtCategory);
    f.edtCategory->enterText(QStringLiteral("Sick"));
    testsupport::leave(f.edtCategory);
    // Default duration 3: Monday to Wednesday.
    EXPECT_EQ(f.dtpEndDate->value(), day(2));
    // Sick proposes 3 days, and from a Monday they end on the Wednesday.
    EXPECT_EQ(f.edtDuration->text(), QStringLiteral("3.00"));
    // A days scheme without weekends: a day is 37.5 / 5 hours.
    EXPECT_DOUBLE_EQ(dmEmpHst->qryEmpAbs.fieldByName(QStringLiteral("NHours")).asFloat(), 22.5);
    testsupport::focusIn(f.edtDuration);
    f.edtDuration->enterText(QStringLiteral("1"));
    testsupport::leave(f.edtDuration);
    // Passing through the box without a change must not bring the default of 3 days back over the
    // 1 that was typed.
    testsupport::focusIn(f.edtCategory); // the category left unchanged
    testsupport::leave(f.edtCategory);
    EXPECT_DOUBLE_EQ(dmEmpHst->qryEmpAbs.fieldByName(QStringLiteral("NDays")).asFloat(), 1.0);
    testsupport::focusIn(f.edtCategory);
    f.edtCategory->enterText(QStringLiteral("Holiday"));
    testsupport::leave(f.edtCategory);
    // Default duration 0: one day ending on its start.
    EXPECT_EQ(f.dtpEndDate->value(), day(0));
    // A default of 0 does not mean an absence of no length: it becomes one working day of 7.5
    // hours. The end may move back to Monday because the Wednesday came from the Sick default and
    // not from the user.
    EXPECT_EQ(f.edtDuration->text(), QStringLiteral("1.00"));
    EXPECT_DOUBLE_EQ(dmEmpHst->qryEmpAbs.fieldByName(QStringLiteral("NHours")).asFloat(), 7.5);
    f.cmdCancel->click();
}

// The category's default duration is for a new row whose end has not been chosen: an end date
// the user typed stays, with the duration the typed dates give, whatever the default.
TEST_P(EmpAbsTest, ATypedEndDateOutlivesTheCategorysDefaultDuration)
{
    // Its 2 days differ from the 4 days typed below, so a default that was wrongly applied would
    // show in the end date and in the duration.
    testsupport::AddAbsenceCategory(*gbl, QStringLiteral("Course"), {{QStringLiteral("NDuration"), 2.0}});
    const struct
    {
        const char *category; // its default duration: 0 days, 2 days
        // Puts each case in its own week, so the absences do not share dates and a start date
        // finds exactly one row.
        int week;
    } cases[] = {{"Holiday", 0}, {"Course", 1}};
    TfrmEmpAbs &f = open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.category);
        // Thursday to the Tuesday after it: four working days.
        const QDate start = day(3 + 7 * c.week), end = day(8 + 7 * c.week);
        f.cmdAdd->click();
        testsupport::focusIn(f.dtpStartDate);
        f.dtpStartDate->enterDate(start);
        testsupport::leave(f.dtpStartDate);
        testsupport::focusIn(f.dtpEndDate);
        f.dtpEndDate->enterDate(end);
        testsupport::leave(f.dtpEndDate);
        EXPECT_EQ(f.edtDuration->text(), QStringLiteral("4.00"));
        // Save asks for the category first.
        dialogs->clear();
        // The refused save comes between typing the end and entering the category. The end has to
        // be remembered as the user's choice through that refusal.
        f.cmdSave->click();
        ASSERT_EQ(dmEmpHst->qryEmpAbs.state(), dsInsert);
        EXPECT_TRUE(boxTexts().join(QLatin1Char('|')).contains(MessageText(181))) << boxTexts().join(QLatin1Char('|')).toStdString();
        testsupport::focusIn(f.edtCategory);
        f.edtCategory->enterText(QLatin1String(c.category));
        testsupport::leave(f.edtCategory);
        EXPECT_EQ(f.dtpEndDate->value(), end);
        EXPECT_EQ(f.edtDuration->text(), QStringLiteral("4.00"));
        f.cmdSave->click();
        ASSERT_TRUE(f.LastSaveDone()) << boxTexts().join(QLatin1Char('|')).toStdString();
        const ResultSet row = emp().select(QStringLiteral("select EndDate, NDays, DaysLost, NHours from Absence where StartDate = :s"),
                                           {{QStringLiteral("s"), at(start)}});
        ASSERT_EQ(row.rows.size(), 1);
        EXPECT_EQ(row.rows[0].value(0).toDateTime().date(), end);
        EXPECT_DOUBLE_EQ(row.rows[0].value(1).toDouble(), 4.0);
        EXPECT_DOUBLE_EQ(row.rows[0].value(2).toDouble(), 4.0);
        EXPECT_DOUBLE_EQ(row.rows[0].value(3).toDouble(), 30.0); // 4 days of 37.5 / 5 hours
    }
    // A new row starts without a typed end: the default applies again.
    f.cmdAdd->click();
    // Monday 30 March, the fifth week, is clear of both stored absences. With the end left alone,
    // the 2 days of Course end it on the Tuesday.
    testsupport::focusIn(f.dtpStartDate);
    f.dtpStartDate->enterDate(day(28));
    testsupport::leave(f.dtpStartDate);
    testsupport::focusIn(f.edtCategory);
    f.edtCategory->enterText(QStringLiteral("Course"));
    testsupport::leave(f.edtCategory);
    EXPECT_EQ(f.dtpEndDate->value(), day(29));
    EXPECT_EQ(f.edtDuration->text(), QStringLiteral("2.00"));
    f.cmdCancel->click();
}

// Dates picked on the calendars count as typed ones: the category typed after them keeps the
// end and the duration they give, whatever its default (Course 2 days, Sick 3 days).
TEST_P(EmpAbsTest, ADatePickedOnTheCalendarOutlivesTheCategorysDefaultAsATypedOne)
{
    // Each case's length differs from its category's default: 3 days against 2 for Course, 4
    // against 3 for Sick. An applied default could therefore not pass for the chosen end.
    testsupport::AddAbsenceCategory(*gbl, QStringLiteral("Course"), {{QStringLiteral("NDuration"), 2.0}});
    const struct
    {
        bool picked; // on the calendars, else typed
        const char *category;
        int days; // Monday to Wednesday, Monday to Thursday
    } cases[] = {{true, "Course", 3}, {true, "Sick", 4}, {false, "Course", 3}, {false, "Sick", 4}};
    TfrmEmpAbs &f = open();
    int week = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.picked ? "picked " : "typed ") + c.category);
        // Each case takes the next Monday, and both ends count: 3 days from Monday end on start +
        // 2, the Wednesday.
        const QDate start = day(7 * week++), end = start.addDays(c.days - 1);
        f.cmdAdd->click();
        for (const auto &[box, date] : {std::pair{f.dtpStartDate, start}, std::pair{f.dtpEndDate, end}}) {
            if (c.picked) {
                testsupport::pickOnCalendar(box, date);
                EXPECT_EQ(f.focusWidget(), box); // back in the box, not left
            } else {
                testsupport::focusIn(box);
                // Sends single key presses to the box, the way a keyboard does, instead of handing
                // it a finished date.
                QTest::keyClicks(box, date.toString(QStringLiteral("dd/MM/yyyy")));
            }
            // Picking puts the focus back into the box, so on both roads the date is dealt with
            // only when the box is left.
            testsupport::leave(box);
        }
        EXPECT_EQ(f.edtDuration->text().trimmed(), QStringLiteral("%1.00").arg(c.days));
        testsupport::focusIn(f.edtCategory);
        f.edtCategory->enterText(QLatin1String(c.category));
        testsupport::leave(f.edtCategory);
        EXPECT_EQ(f.dtpEndDate->value(), end);
        dialogs->clear();
        f.cmdSave->click();
        ASSERT_TRUE(f.LastSaveDone()) << boxTexts().join(QLatin1Char('|')).toStdString();
        const ResultSet row = emp().select(QStringLiteral("select EndDate, DaysLost from Absence where StartDate = :s"),
                                           {{QStringLiteral("s"), at(start)}});
        ASSERT_EQ(row.rows.size(), 1);
        EXPECT_EQ(row.rows[0].value(0).toDateTime().date(), end);
        EXPECT_DOUBLE_EQ(row.rows[0].value(1).toDouble(), c.days);
    }
}

// An end typed or picked on the calendar is chosen even when it is the date the box already
// shows (Add puts today there): the category after it keeps it. Only the untouched Add default
// takes the category's default duration (Holiday: 1 day). A category picked from the list gets
// its defaults as a typed one does (the leave allowance deduction, the default duration).
TEST_P(EmpAbsTest, AnEndChosenEqualToTodayAndACategoryPickedFromTheListKeepTheirMeaning)
{
    const QDate today(2026, 12, 16), start(2026, 12, 14); // a Wednesday, the Monday before
    // Add takes today as its end date. The fixed clock makes that a Wednesday inside the 2026
    // leave year for as long as this object lives, whatever day the test runs on.
    const wallclock::ScopedClock clock(today);
    enum EndRoad { EndTyped, EndPicked, EndLeftAsAdded };
    enum CategoryRoad { CategoryTyped, CategoryFromList };
    // Monday to Wednesday is 3 days if the end counts as chosen. If it is only Add's proposal,
    // Holiday's default replaces it and one day on the Monday is left. The way the category is
    // entered must make no difference to either result.
    const struct
    {
        EndRoad end;
        CategoryRoad category;
        QDate storedEnd;
        double days;
    } cases[] = {
        {EndTyped, CategoryTyped, today, 3},        {EndPicked, CategoryTyped, today, 3},
        {EndTyped, CategoryFromList, today, 3},     {EndPicked, CategoryFromList, today, 3},
        {EndLeftAsAdded, CategoryFromList, start, 1}, {EndLeftAsAdded, CategoryTyped, start, 1},
    };
    TfrmEmpAbs &f = open();
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "end road " << int(c.end) << ", category road " << int(c.category));
        // Each case books the same days, so both tables are emptied first and the query at the end
        // can read its one row without a condition.
        emp().execute(QStringLiteral("delete from tAbsDate"));
        emp().execute(QStringLiteral("delete from Absence"));
        f.cmdAdd->click();
        ASSERT_EQ(f.dtpEndDate->value(), today);
        testsupport::focusIn(f.dtpStartDate);
        QTest::keyClicks(f.dtpStartDate, start.toString(QStringLiteral("dd/MM/yyyy")));
        testsupport::leave(f.dtpStartDate);
        if (c.end == EndPicked) {
            testsupport::pickOnCalendar(f.dtpEndDate, today);
        } else {
            testsupport::focusIn(f.dtpEndDate);
            // For an end left as added the box is entered and left without a key press, which must
            // not turn the proposal into a choice.
            if (c.end == EndTyped)
                QTest::keyClicks(f.dtpEndDate, today.toString(QStringLiteral("dd/MM/yyyy")));
        }
        testsupport::leave(f.dtpEndDate);
        if (c.category == CategoryTyped) {
            testsupport::focusIn(f.edtCategory);
            f.edtCategory->enterText(QStringLiteral("Holiday"));
        } else {
            testsupport::whenModal([](QWidget *w) {
                auto *list = qobject_cast<TfrmGenList *>(w);
                ASSERT_NE(list, nullptr) << w->metaObject()->className();
                // Looks for the entry in the list's own table and accepts it with OK, as choosing
                // a line would. The handler has to be in place before the list button is clicked,
                // since the list is modal.
                ASSERT_TRUE(list->Table1->locate(list->EntryColumn, QStringLiteral("Holiday")));
                list->cmdOK->click();
            });
            QTest::mouseClick(f.popCategory, Qt::LeftButton);
            EXPECT_EQ(f.edtCategory->text(), QStringLiteral("Holiday"));
        }
        // Qt reports a focus widget only for the active window, and the modal list took that from
        // the screen. The Tab below has to start from the category box.
        QApplication::setActiveWindow(f.window()); // back in the screen's window
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), f.edtCategory);
        // The category's defaults come when the box is left, so a real Tab is used and the focus
        // is checked to have moved on.
        QTest::keyClick(f.edtCategory, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_NE(QApplication::focusWidget(), f.edtCategory);
        EXPECT_EQ(f.dtpEndDate->value(), c.storedEnd);
        EXPECT_EQ(f.edtDuration->text().trimmed(), QString::number(c.days, 'f', 2));
        EXPECT_TRUE(f.chkAnnualLeave->isChecked());
        dialogs->clear();
        f.cmdSave->click();
        ASSERT_TRUE(f.LastSaveDone()) << boxTexts().join(QLatin1Char('|')).toStdString();
        const ResultSet row = emp().select(QStringLiteral("select EndDate, DaysLost, IsAnnualLeave from Absence"));
        ASSERT_EQ(row.rows.size(), 1);
        EXPECT_EQ(row.rows[0].value(0).toDateTime().date(), c.storedEnd);
        EXPECT_DOUBLE_EQ(row.rows[0].value(1).toDouble(), c.days);
        // Compared in capitals because both "True" and "TRUE" are in use as the stored text for
        // yes.
        EXPECT_EQ(row.rows[0].value(2).toString().toUpper(), QStringLiteral("TRUE"));
    }
}

// Every road into a new absence's dates and category gives the days payable, pay and pay
// deducted that typing gives: the days payable follow the duration as soon as the dates or the
// category set it (shown before the save), and the paid-leave rule prices them (Sick: 2 days at
// 100 %, then 50 %; Course has no rule). Monday to Wednesday on each road, on the screen and in
// its quick entry; today is the Monday, or the Wednesday where the road starts from it.
TEST_P(EmpAbsTest, EveryRoadIntoTheDatesGivesTheDaysPayableAndPayThatTypingGives)
{
    testsupport::AddAbsenceCategory(*gbl, QStringLiteral("Course"), {{QStringLiteral("NDuration"), 3.0}});
    // Entries of the category list raise no question when they are typed, and the road that picks
    // from the list needs to find them there.
    for (const char *category : {"Sick", "Course"})
        AddPickEntry(RequireSystemDatabase(aliases::VezozaVU()), QStringLiteral("Absence Category"), QLatin1String(category));
    enum Road {
        EndTypedTab,     // category typed, start typed, end typed and Tab
        EndPicked,       // start typed, end picked on its calendar
        BothPicked,      // start and end picked on their calendars
        StartPicked,     // (today Wednesday) end typed, then start picked
        CategoryDefault, // the category's default duration sets the end from Add's start
        CategoryListed,  // the same, the category picked from its list
        Pasted,          // both dates pasted
        AddDefaults,     // Add's dates passed through with Tab after the category
    };
    const Road roads[] = {EndTypedTab, EndPicked, BothPicked, StartPicked, CategoryDefault, CategoryListed, Pasted, AddDefaults};
    // NoDaysPay, NPay, NPayDed and NCost stored ("-" for none), as typing gives them.
    const QMap<QString, QString> expected = {{QStringLiteral("Sick"), QStringLiteral("3 250 0 300")},
                                             {QStringLiteral("Course"), QStringLiteral("3 - - 300")}};
    const QDate monday = day(0), wednesday = day(2);
    auto typeDate = [](DBDateEdit *box, const QDate &date) {
        testsupport::focusIn(box);
        QTest::keyClicks(box, date.toString(QStringLiteral("dd/MM/yyyy")));
    };
    auto typeCategory = [](TfrmEmpAbs &f, const QString &category) {
        testsupport::focusIn(f.edtCategory);
        f.edtCategory->enterText(category);
        testsupport::leave(f.edtCategory);
    };
    // Joins the stored figures into one text for comparing. Anything but exactly one absence gives
    // a text such as "2 rows", which fails with its reason in the message. A null figure becomes
    // "-", so no pay (Course) is told apart from a pay of 0.
    auto stored = [this] {
        const ResultSet rs = emp().select(QStringLiteral("select NoDaysPay, NPay, NPayDed, NCost from Absence"));
        if (rs.rows.size() != 1)
            return QStringLiteral("%1 rows").arg(rs.rows.size());
        QStringList figures;
        for (const QVariant &v : rs.rows[0])
            figures << (v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble()));
        return figures.join(QLatin1Char(' '));
    };
    // Runs each of the eight roads for both categories on both screens, 32 in all, and each must
    // end in the same figures for its category. For Sick that is 3 days payable, 2 x 100 + 50 =
    // 250 pay, nothing deducted and a cost of 300.
    for (const bool quick : {false, true}) {
        for (const QString &category : expected.keys()) {
            for (const Road road : roads) {
                SCOPED_TRACE(testing::Message() << (quick ? "quick entry, " : "absence screen, ") << category.toStdString() << ", road "
                                                << int(road));
                emp().execute(QStringLiteral("delete from tAbsDate"));
                emp().execute(QStringLiteral("delete from Absence"));
                // open() only replaces the pointer, so the screen of the previous road is removed
                // here first.
                delete form.data();
                // Set before the screen opens, because the quick entry starts its new absence on
                // opening and takes its dates from today.
                const wallclock::ScopedClock clock(road == StartPicked ? wednesday : monday);
                TfrmEmpAbs &f = open(QStringLiteral("E1"), quick);
                // The quick entry is already in a new row when it opens; only the full screen
                // needs Add.
                if (!quick)
                    f.cmdAdd->click();
                ASSERT_EQ(dmEmpHst->qryEmpAbs.state(), dsInsert);
                switch (road) {
                case EndTypedTab:
                    typeCategory(f, category);
                    typeDate(f.dtpStartDate, monday);
                    testsupport::leave(f.dtpStartDate);
                    typeDate(f.dtpEndDate, wednesday);
                    QTest::keyClick(f.dtpEndDate, Qt::Key_Tab);
                    break;
                case EndPicked:
                    typeCategory(f, category);
                    typeDate(f.dtpStartDate, monday);
                    testsupport::leave(f.dtpStartDate);
                    testsupport::pickOnCalendar(f.dtpEndDate, wednesday);
                    testsupport::leave(f.dtpEndDate);
                    break;
                case BothPicked:
                    typeCategory(f, category);
                    // The start box is not left by an explicit step here; going on to the end
                    // box's calendar has to be enough.
                    testsupport::pickOnCalendar(f.dtpStartDate, monday);
                    testsupport::pickOnCalendar(f.dtpEndDate, wednesday);
                    testsupport::leave(f.dtpEndDate);
                    break;
                case StartPicked:
                    typeCategory(f, category);
                    // Today is the Wednesday, so both dates start out on it. Picking the Monday
                    // afterwards stretches the absence backwards from 1 day to 3, and the days
                    // payable have to follow from the start box as well.
                    typeDate(f.dtpEndDate, wednesday);
                    testsupport::leave(f.dtpEndDate);
                    testsupport::pickOnCalendar(f.dtpStartDate, monday);
                    testsupport::leave(f.dtpStartDate);
                    break;
                case CategoryDefault:
                    // Nothing else is entered: Add's start is today, the Monday, and both
                    // categories have a default of 3 days, which gives the Wednesday.
                    typeCategory(f, category);
                    break;
                case CategoryListed:
                    testsupport::whenModal([&category](QWidget *w) {
                        auto *list = qobject_cast<TfrmGenList *>(w);
                        ASSERT_NE(list, nullptr) << w->metaObject()->className();
                        ASSERT_TRUE(list->Table1->locate(list->EntryColumn, category));
                        list->cmdOK->click();
                    });
                    QTest::mouseClick(f.popCategory, Qt::LeftButton);
                    QApplication::setActiveWindow(f.window()); // back in the screen's window
                    QApplication::processEvents();
                    testsupport::leave(f.edtCategory);
                    break;
                case Pasted:
                    typeCategory(f, category);
                    for (const auto &[box, date] : {std::pair{f.dtpStartDate, monday}, std::pair{f.dtpEndDate, wednesday}}) {
                        // The space in front is deliberate: text copied from elsewhere often
                        // brings one, and the date must still be read.
                        QGuiApplication::clipboard()->setText(QLatin1Char(' ') + date.toString(QStringLiteral("dd/MM/yyyy")));
                        testsupport::focusIn(box);
                        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
                        testsupport::leave(box);
                    }
                    break;
                case AddDefaults:
                    typeCategory(f, category);
                    // The end was set by the category's default by now. Walking through both boxes
                    // without typing must leave it and the figures alone.
                    for (QWidget *box : {static_cast<QWidget *>(f.dtpStartDate), static_cast<QWidget *>(f.dtpEndDate)}) {
                        testsupport::focusIn(box);
                        testsupport::leave(box);
                    }
                    break;
                }
                EXPECT_EQ(f.edtCategory->text(), category);
                EXPECT_EQ(f.dtpStartDate->value(), monday);
                EXPECT_EQ(f.dtpEndDate->value(), wednesday);
                EXPECT_EQ(f.edtDuration->text().trimmed(), QStringLiteral("3.00"));
                EXPECT_EQ(f.edtDaysPayable->text().trimmed(), QStringLiteral("3.00")); // shown before the save
                dialogs->clear();
                f.cmdSave->click();
                ASSERT_TRUE(f.LastSaveDone()) << boxTexts().join(QLatin1Char('|')).toStdString();
                // Read from the table, so the figures are those of the save and not just those on
                // the screen.
                EXPECT_EQ(stored(), expected.value(category));
                EXPECT_DOUBLE_EQ(value(QStringLiteral("select DaysLost from Absence")).toDouble(), 3.0);
                if (quick) {
                    f.cmdCancel->click(); // leaves the quick entry, waiting with the next absence
                    QApplication::processEvents();
                }
            }
        }
    }
}

// Opening the end box's calendar is not leaving the box: the leave-year end's box (179) and the
// year-end split question come only when the box is left with a date after the leave-year end
// the user chose. On a site whose leave year (2026) ended long ago, the end a new absence gets
// from Add (today) is cut at the year end but never continued as a second part up to today.
TEST_P(EmpAbsTest, OnlyLeavingTheEndBoxWithAChosenDateAfterTheYearEndSplitsTheAbsence)
{
    // Puts today well past the leave year set up for the site, so the end date Add proposes
    // already lies after the year end.
    const wallclock::ScopedClock clock(QDate(2030, 7, 16));
    const QDate start(2026, 12, 21); // a Monday
    enum Road { Picked, Typed, DefaultTabbedPast };
    // Up to 31 December there are 5 days from the 21st to the 25th and 4 from the 28th to the
    // 31st, 9 together. In the new year Friday 1, Monday 4 and Tuesday 5 January make 3.
    const struct
    {
        Road road;
        QDate end; // the end chosen; null: the one Add gave
        QStringList stored; // the absences saved: start-end=days
    } cases[] = {
        {Picked, QDate(2026, 12, 23), {QStringLiteral("21/12/2026-23/12/2026=3")}},
        {Picked, QDate(2027, 1, 5), {QStringLiteral("21/12/2026-31/12/2026=9"), QStringLiteral("01/01/2027-05/01/2027=3")}},
        {Typed, QDate(2027, 1, 5), {QStringLiteral("21/12/2026-31/12/2026=9"), QStringLiteral("01/01/2027-05/01/2027=3")}},
        {DefaultTabbedPast, QDate(), {QStringLiteral("21/12/2026-31/12/2026=9")}},
    };
    auto stored = [this] {
        QStringList rows;
        const ResultSet rs = emp().select(QStringLiteral("select StartDate, EndDate, DaysLost from Absence order by StartDate"));
        for (const QVariantList &r : rs.rows)
            rows << r.value(0).toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('-')
                        + r.value(1).toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('=')
                        + QString::number(r.value(2).toDouble());
        return rows;
    };
    TfrmEmpAbs &f = open();
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.road));
        emp().execute(QStringLiteral("delete from tAbsDate"));
        emp().execute(QStringLiteral("delete from Absence"));
        f.cmdAdd->click();
        ASSERT_EQ(f.dtpEndDate->value(), QDate(2030, 7, 16));
        testsupport::focusIn(f.edtCategory);
        f.edtCategory->enterText(QStringLiteral("Holiday"));
        testsupport::leave(f.edtCategory);
        testsupport::focusIn(f.dtpStartDate);
        QTest::keyClicks(f.dtpStartDate, start.toString(QStringLiteral("dd/MM/yyyy")));
        testsupport::leave(f.dtpStartDate);
        ASSERT_EQ(f.dtpEndDate->value(), QDate(2030, 7, 16)); // the end shown after the year end, as Add left it
        dialogs->clear();
        if (c.road == Picked) {
            testsupport::pickOnCalendar(f.dtpEndDate, c.end);
            // The calendar has closed but the box is not left yet, so no message or question may
            // have come, even for a date in the next year.
            EXPECT_TRUE(dialogs->boxes().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
        } else if (c.road == Typed) {
            testsupport::focusIn(f.dtpEndDate);
            QTest::keyClicks(f.dtpEndDate, c.end.toString(QStringLiteral("dd/MM/yyyy")));
        } else {
            testsupport::focusIn(f.dtpEndDate);
        }
        testsupport::leave(f.dtpEndDate);
        const bool split = c.stored.size() == 2;
        // The question about a second part belongs to a date the user chose after the year end.
        // The untouched proposal of 2030 must not raise it, although it lies after the year end
        // too.
        EXPECT_EQ(boxTexts().join(QLatin1Char('|')).contains(QStringLiteral("spanned the Holiday Year End")), split)
            << boxTexts().join(QLatin1Char('|')).toStdString();
        // The year-end message itself comes in both situations, for a chosen date and for the
        // proposal. Only the pick of 23 December stays clear of it.
        EXPECT_EQ(boxTexts().join(QLatin1Char('|')).contains(MessageText(179)), c.end != QDate(2026, 12, 23));
        f.cmdSave->click();
        ASSERT_TRUE(f.LastSaveDone()) << boxTexts().join(QLatin1Char('|')).toStdString();
        if (split) {
            ASSERT_EQ(dmEmpHst->qryEmpAbs.state(), dsInsert);
            // After the first part is saved the screen stands in a new row holding the second
            // part, which needs a Save of its own.
            f.cmdSave->click();
            ASSERT_TRUE(f.LastSaveDone()) << boxTexts().join(QLatin1Char('|')).toStdString();
        }
        EXPECT_EQ(dmEmpHst->qryEmpAbs.state(), dsBrowse);
        EXPECT_EQ(stored(), c.stored);
        // The two parts have 9 + 3 = 12 day rows at most. A continuation up to 2030 would write
        // hundreds.
        EXPECT_LE(count(QStringLiteral("tAbsDate")), 12);
    }
}

// On a site whose categories depend on the absence type, a category typed with no type chosen
// is added to the plain category list (the one every other screen reads); with a type, to the
// list of that type. The list button without a type opens the plain list.
TEST_P(EmpAbsTest, ACategoryTypedWithoutATypeJoinsThePlainCategoryList)
{
    Database &lists = RequireSystemDatabase(aliases::VezozaVU());
    // The premise of the test: the site has the category list set up to depend on another field.
    // Without this the two kinds of list could not be told apart.
    ASSERT_GT(lists.scalar(QStringLiteral("select count(*) from TCmpPick where upper(ASlave) = 'POPCATEGORY'")).toInt(), 0);
    // Counts an entry in one named list, so 1 means present and not entered twice.
    const auto listed = [&lists](const QString &list, const QString &entry) {
        return lists.scalar(QStringLiteral("select count(*) from Lookup where AType = :t and AEntry = :e"),
                            {{QStringLiteral("t"), list}, {QStringLiteral("e"), entry}})
            .toInt();
    };
    TfrmEmpAbs &f = open();
    const struct
    {
        const char *type, *category, *list;
    } cases[] = {{"", "Training", "Absence Category"}, {"Holiday", "Christmas", "popCategory_Holiday"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.category);
        f.cmdAdd->click();
        if (*c.type) {
            testsupport::focusIn(f.edtType);
            f.edtType->enterText(QLatin1String(c.type));
            testsupport::leave(f.edtType);
        }
        QString opened;
        testsupport::whenModal([&](QWidget *w) {
            auto *list = qobject_cast<TfrmGenList *>(w);
            ASSERT_NE(list, nullptr) << w->metaObject()->className();
            // Only the name of the opened list is wanted; the list is then dismissed and sets no
            // category.
            opened = list->ListName;
            list->reject();
        });
        QTest::mouseClick(f.popCategory, Qt::LeftButton);
        EXPECT_EQ(opened, QLatin1String(c.list));
        dialogs->clear();
        // Leaving the box with an unknown category asks whether to add it, so the answer is queued
        // before the box is left.
        dialogs->enqueue(DialogService::Yes); // add the new category to the list
        testsupport::focusIn(f.edtCategory);
        f.edtCategory->enterText(QLatin1String(c.category));
        testsupport::leave(f.edtCategory);
        EXPECT_EQ(boxTexts().value(0), MessageText(658));
        EXPECT_EQ(listed(QLatin1String(c.list), QLatin1String(c.category)), 1);
        f.cmdCancel->click();
    }
    // A list name is made from the button's name and the type. Without a type that would leave the
    // bare "popCategory_", a list under which no entry may be stored.
    EXPECT_EQ(lists.scalar(QStringLiteral("select count(*) from Lookup where AType = 'popCategory_'")).toInt(), 0);
}

// A category saved in Absence Default Settings is an entry of the "Absence Category" list:
// the absence screen's list offers it, and typing it asks nothing.
TEST_P(EmpAbsTest, ACategorySavedInTheDefaultsIsOfferedByTheCategoryList)
{
    Database &lists = RequireSystemDatabase(aliases::VezozaVU());
    const auto listed = [&lists](const QString &entry) {
        return lists.scalar(QStringLiteral("select count(*) from Lookup where AType = 'Absence Category' and AEntry = :e"),
                            {{QStringLiteral("e"), entry}})
            .toInt();
    };
    const QString category = QStringLiteral("Compassionate");
    {
        MainFormState = 1;
        // Lives only inside this block, so the settings screen is gone before the absence screen
        // opens.
        TfrmAbsenceSettings settings;
        settings.show();
        QApplication::processEvents();
        // The second save changes only the reason. The count of 1 after each save shows that the
        // first one makes the list entry and the second does not repeat it.
        for (int save = 0; save < 2; ++save) { // added, then edited: listed once
            if (save == 0) {
                settings.cmdAdd->click();
                QTest::keyClicks(settings.edtCategory, category);
            } else {
                ASSERT_TRUE(gbl->qryAbsSet.locate(QStringLiteral("ACategory"), category));
                settings.cmdEdit->click();
                QTest::keyClicks(settings.edtReason, QStringLiteral("Bereavement"));
            }
            settings.cmdSave->click();
            ASSERT_EQ(gbl->qryAbsSet.state(), dsBrowse) << boxTexts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(listed(category), 1);
        }
    }
    TfrmEmpAbs &f = open();
    f.cmdAdd->click();
    QStringList offered;
    testsupport::whenModal([&](QWidget *w) {
        auto *list = qobject_cast<TfrmGenList *>(w);
        ASSERT_NE(list, nullptr) << w->metaObject()->className();
        // Collects the entries as the user would see them offered, then closes the list without a
        // choice.
        for (list->Table1->first(); !list->Table1->eof(); list->Table1->next())
            offered << list->Table1->fieldByName(QStringLiteral("AEntry")).asString();
        list->reject();
    });
    QTest::mouseClick(f.popCategory, Qt::LeftButton);
    EXPECT_TRUE(offered.contains(category)) << offered.join(QLatin1Char('|')).toStdString();
    dialogs->clear();
    testsupport::focusIn(f.edtCategory);
    f.edtCategory->enterText(category);
    testsupport::leave(f.edtCategory);
    // No answer was queued either: for a listed category the question whether to add it must not
    // come at all.
    EXPECT_FALSE(boxTexts().contains(MessageText(658))) << boxTexts().join(QLatin1Char('|')).toStdString();
    f.cmdCancel->click();
}

// --- Balance and totals ------------------------------------------------------------------------

TEST_P(EmpAbsTest, TheBalanceCountsActiveAnnualLeaveInsideTheLeaveYear)
{
    // Writes an absence straight into the table, past the screen's checks and its balance update.
    // The balance seen later can therefore only come from what opening the screen works out.
    const auto absence = [this](int key, const QDate &from, const QDate &to, double days, const char *active) {
        testsupport::TestSite::insertRow(emp(), QStringLiteral("Absence"),
                                         {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), key},
                                          {QStringLiteral("StartDate"), at(from)}, {QStringLiteral("EndDate"), at(to)},
                                          {QStringLiteral("DaysLost"), days}, {QStringLiteral("LActive"), QString::fromLatin1(active)},
                                          {QStringLiteral("IsAnnualLeave"), QStringLiteral("TRUE")}});
    };
    absence(1, day(0), day(4), 5, "True");
    absence(2, day(7), day(9), 2.5, "TRUE");
    absence(3, QDate(2026, 12, 31), QDate(2027, 1, 1), 2, "True"); // crosses the year end
    absence(4, day(14), day(14), 1, "False");                      // inactive
    TfrmEmpAbs &f = open();
    // 5 + 2.5 = 7.5: "True" and "TRUE" both count as active. The absence over the year end and the
    // inactive one add nothing, and 25 - 7.5 = 17.5 remains.
    EXPECT_DOUBLE_EQ(master("LeaveTaken"), 7.5);
    EXPECT_DOUBLE_EQ(master("LeaveRemaining"), 17.5);
    EXPECT_EQ(f.edtTotalThisYear->text(), QStringLiteral("7.50"));
    f.chkAnnualLeave->setChecked(false);
    // The total follows the kind of leave shown on the screen, and there is no absence here that
    // is not annual leave.
    EXPECT_EQ(f.edtTotalThisYear->text(), QStringLiteral("0.00"));
    // A whole of zero or less gives 0.00% instead of a division; 1 of 8 is 12.50%.
    EXPECT_EQ(TEmpAbsRules::PercentText(3, 0), QStringLiteral("0.00%"));
    EXPECT_EQ(TEmpAbsRules::PercentText(3, -5), QStringLiteral("0.00%"));
    EXPECT_EQ(TEmpAbsRules::PercentText(1, 8), QStringLiteral("12.50%"));
}

TEST_P(EmpAbsTest, AnIncompleteLeaveYearLeavesTheBalanceAlone)
{
    gbl->dbsGlobalHR.execute(QStringLiteral("update Params set LeaveYearEndDate = null"));
    // 4 and 9 do not add up to the entitlement of 25, so any recalculation would change at least
    // one of them and be seen.
    emp().execute(QStringLiteral("update Master set LeaveTaken = 4, LeaveRemaining = 9"));
    dts->OpenEmployeeList(QString());
    dts->qryEmpDts.locate(QStringLiteral("StaffNo"), QStringLiteral("E1"));
    // Built here and not through open(), which clears the boxes shown while opening; the message
    // about the leave year is one of those. Handing it to form lets closeScreens() delete it.
    auto *screen = new TfrmEmpAbs;
    form = screen;
    EXPECT_TRUE(boxTexts().join(QLatin1Char('|')).contains(MessageText(753)));
    EXPECT_DOUBLE_EQ(master("LeaveTaken"), 4.0);
    EXPECT_DOUBLE_EQ(master("LeaveRemaining"), 9.0);
}

TEST_P(EmpAbsTest, TheTotalCostAndTheScreensRegistration)
{
    TfrmEmpAbs &f = open();
    f.cmdAdd->click();
    Query &abs = dmEmpHst->qryEmpAbs;
    // The cost and the pay deducted are worked out (read-only); the user types the on-cost
    // and the additional cost, and leaving each works the total out.
    abs.fieldByName(QStringLiteral("NCost")).setAsFloat(500);
    abs.fieldByName(QStringLiteral("NPayDed")).setAsFloat(100);
    testsupport::focusIn(f.edtOnCost);
    f.edtOnCost->enterText(QStringLiteral("10"));
    testsupport::leave(f.edtOnCost);
    testsupport::focusIn(f.edtAddCost);
    f.edtAddCost->enterText(QStringLiteral("20"));
    testsupport::leave(f.edtAddCost);
    // 500 cost - 100 deducted + 50 on-cost + 20 additional = 470. The 10 % is taken of the full
    // cost; taken of the 400 left after the deduction the total would be 460.
    EXPECT_EQ(f.edtTotalCost->text(), QStringLiteral("470.00"));
    f.cmdCancel->click();
    f.cmdSched->click();
    EXPECT_TRUE(boxTexts().last().contains(QStringLiteral("\"Schedule\" is not available")));

    RegisterAbsenceRecordScreens();
    const auto screen = TfrmMainForm::RegisteredScreen(710);
    EXPECT_EQ(screen.first, QStringLiteral("frmEmpAbs"));
    // The open screen is removed first, so that the registered function builds its screen alone.
    // The new screen has no owner, which is why a unique_ptr takes it.
    delete form.data();
    std::unique_ptr<QWidget> opened(screen.second());
    EXPECT_NE(qobject_cast<TfrmEmpAbs *>(opened.get()), nullptr);
}

// The edit page's captions on a new site are its fields' own: the submitted date's is not the
// "Edited by" that the dictionary holds under the number the upgrade gave several columns.
TEST_P(EmpAbsTest, TheEditPageShowsEachFieldsOwnCaption)
{
    TfrmEmpAbs &f = open();
    const struct
    {
        const char *label;
        const char *text;
    } cases[] = {{"lblType", "Type"}, {"lblCategory", "Category"}, {"lblStartDate", "Start Date"}, {"lblEndDate", "End Date"},
                 {"lblReason", "Reason"}, {"lblSubmitted", "Date Submitted"}};
    for (const auto &c : cases) {
        const auto *label = f.findChild<QLabel *>(QLatin1String(c.label));
        ASSERT_NE(label, nullptr) << c.label;
        EXPECT_EQ(label->text(), QLatin1String(c.text)) << c.label;
    }
}

TEST_P(EmpAbsTest, AnOverdrawnRollingSchemeIsNamedAfterTheSave)
{
    // Allows 2 days of the category within a window of 12 months that moves along with the date.
    // The criterion added below ties the scheme to Training, and the ABSSCHEMES row puts E1 under
    // it.
    testsupport::AddAbsenceScheme(*gbl, QStringLiteral("Sickness"),
                                  {{QStringLiteral("ISCHEMEID"), 5}, {QStringLiteral("ATYPE"), QStringLiteral("Days")},
                                   {QStringLiteral("lrolling"), QStringLiteral("TRUE")}, {QStringLiteral("ilength"), 12},
                                   {QStringLiteral("aperiod"), QStringLiteral("MONTHS")}, {QStringLiteral("aField"), QStringLiteral("ACategory")},
                                   {QStringLiteral("LALLPERMTHSERVED"), QStringLiteral("TRUE")}},
                                  {{2.0, 0, 99}});
    testsupport::AddAbsenceSchemeCriterion(*gbl, 5, QStringLiteral("Training"), true);
    testsupport::TestSite::insertRow(emp(), QStringLiteral("ABSSCHEMES"),
                                     {{QStringLiteral("staffno"), QStringLiteral("E1")}, {QStringLiteral("ikey"), 1}, {QStringLiteral("ischemeid"), 5},
                                      {QStringLiteral("nremaining"), 0.0}});
    // The window is counted back from today, so fixed dates would drop out of it as time passes.
    // The new absence may land on a weekend this way and so gets its duration typed, since a
    // proposed 0 days would be refused.
    const QDate today = wallclock::today();
    testsupport::TestSite::insertRow(emp(), QStringLiteral("Absence"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), 90001},
                                      {QStringLiteral("StartDate"), at(today.addDays(-40))}, {QStringLiteral("EndDate"), at(today.addDays(-40))},
                                      {QStringLiteral("NDays"), 2.5}, {QStringLiteral("DaysLost"), 2.5}, {QStringLiteral("ACategory"), QStringLiteral("Training")},
                                      {QStringLiteral("LActive"), QStringLiteral("True")}});
    TfrmEmpAbs &f = open();
    // One more day in the window: 3.5 taken against an allowance of 2.
    add(f, QStringLiteral("Training"), today.addDays(-20), today.addDays(-20), QStringLiteral("1"));
    // Exceeding the allowance does not stop the save; the user is only told by how much: 2.5 + 1 -
    // 2 = 1.50.
    EXPECT_TRUE(f.LastSaveDone());
    EXPECT_TRUE(boxTexts().contains(QStringLiteral("Sickness allowance has been exceed. Employee has overtaken the allowance by 1.50")))
        << boxTexts().join(QLatin1Char('|')).toStdString();
}

TEST_P(EmpAbsTest, TheDayDialogEditsTheRowsInMemoryAndItsEditorChecksTheDay)
{
    // Opened for an absence number that has no stored days, so the dialog starts with an empty
    // list and Edit has nothing to work on.
    Query &days = dmEmpHst->QryEmpAbsD;
    days.close();
    days.paramByName(QStringLiteral("EMPNO")).setAsString(QStringLiteral("E1"));
    days.paramByName(QStringLiteral("AbsNo")).setAsInteger(9);
    days.open();
    TfrmEmpAbsD dialog(days, QStringLiteral("E1"), 9, QStringLiteral("Please confirm"));
    EXPECT_FALSE(dialog.btnEdit->isEnabled());
    double duration = 1;
    // Takes the place of the modal day editor. A new row gets the date that follows the number of
    // days listed, so the first Add makes Monday and the second Tuesday. The duration is read
    // through a reference, which lets the test change it between calls.
    dialog.runEditor = [&](Query &rows, const QList<QDate> &listed, bool adding) {
        if (adding)
            rows.fieldByName(QStringLiteral("DDate")).setAsDateTime(at(day(int(listed.size()))));
        rows.fieldByName(QStringLiteral("NDuration")).setAsFloat(duration);
        return true;
    };
    testsupport::click(dialog.btnAdd);
    testsupport::click(dialog.btnAdd);
    ASSERT_EQ(dialog.lstdates->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.lstdates->topLevelItem(1)->text(3), QStringLiteral("Tuesday 03/03/2026"));
    duration = 0.5;
    dialog.show();
    QApplication::processEvents();
    testsupport::clickItem(dialog.lstdates, dialog.lstdates->topLevelItem(1));
    testsupport::click(dialog.btnEdit);
    EXPECT_EQ(dialog.lstdates->topLevelItem(1)->text(4), QStringLiteral("0.5"));
    testsupport::clickItem(dialog.lstdates, dialog.lstdates->topLevelItem(0));
    testsupport::click(dialog.btnDelete);
    // Tuesday's row is left in the dataset after Monday's was deleted, while the table has seen
    // neither.
    EXPECT_EQ(days.recordCount(), 1);
    EXPECT_EQ(count(QStringLiteral("tAbsDate")), 0); // written only with the absence

    // The editor: a duration is needed, and a new day must not be listed already.
    days.append();
    // The editor gets Tuesday as already listed and works on the row appended just before. That
    // row has no duration yet, so this is what the first OK trips over; the second trips over the
    // repeated Tuesday.
    TfrmEdtAbsD editor(days, {day(1)}, true);
    testsupport::click(editor.btnOK);
    EXPECT_EQ(boxTexts().last(), MessageText(190));
    days.fieldByName(QStringLiteral("NDuration")).setAsFloat(1);
    days.fieldByName(QStringLiteral("DDate")).setAsDateTime(at(day(1)));
    testsupport::click(editor.btnOK);
    EXPECT_EQ(boxTexts().last(), MessageText(841));
    // A refused OK must leave the dialog unfinished, so its result is still the initial 0.
    EXPECT_EQ(editor.result(), 0);
    days.fieldByName(QStringLiteral("DDate")).setAsDateTime(at(day(2)));
    testsupport::click(editor.btnOK);
    EXPECT_EQ(editor.result(), int(QDialog::Accepted));
    // The accepted row was never posted, and it is dropped so that no pending insert is left in
    // the shared dataset.
    days.cancel();
}

// The change e-mails of a save, as the screen hands them on: key and whether the save had
// committed by then.
class RecordingEmpAbs : public TfrmEmpAbs
{
public:
    QStringList sent;

protected:
    void SendChangeEmail(Query *, bool, const QString &key) override
    {
        // Notes the moment of the call. The real sending is replaced, so the test sends no e-mail.
        sent << key + (dmEmpCom->dbsEmp->inTransaction() ? QStringLiteral(" during") : QStringLiteral(" after"));
    }
};

TEST_P(EmpAbsTest, ChangeEmailsAreQueuedOnlyAfterTheCommit)
{
    dts->qryEmpDts.locate(QStringLiteral("StaffNo"), QStringLiteral("E1"));
    // Built directly, because open() makes only the two plain screens. The scripted day and pay
    // handlers are therefore not installed; whole-day Holiday absences do not call for either.
    auto *screen = new RecordingEmpAbs;
    form = screen;
    screen->show();
    add(*screen, QStringLiteral("Holiday"), day(0), day(1));
    ASSERT_TRUE(screen->LastSaveDone());
    ASSERT_EQ(screen->sent.size(), 1);
    EXPECT_TRUE(screen->sent.first().endsWith(QStringLiteral(" after")));

    dts->qryEmpDts.onUpdateRecord = [](Query &, UpdateKind) -> UpdateAction { throw DbError(QStringLiteral("disk full")); };
    screen->cmdEdit->click();
    testsupport::focusIn(screen->edtDuration);
    screen->edtDuration->enterText(QStringLiteral("1"));
    testsupport::leave(screen->edtDuration);
    screen->cmdSave->click();
    EXPECT_FALSE(screen->LastSaveDone());
    // The failed save was rolled back, so there is no change to tell anybody about and the count
    // stays at 1.
    EXPECT_EQ(screen->sent.size(), 1);
    screen->cmdCancel->click();
}

// The library's service object as the screen sees it: the committed rows' figures.
class FakeService : public AutomationObject
{
public:
    // Writes the calls it receives into the caller's list, which has to outlive the object. The
    // ini file is accepted but not noted. The service days are fixed at 2000 with none to deduct,
    // so what the save adds can be seen in the result.
    explicit FakeService(QStringList &calls)
    {
        members()
            .setter("StaffNo", [&calls](const QVariant &v) { calls << QStringLiteral("StaffNo=") + v.toString(); })
            .setter("Database", [&calls](const QVariant &v) { calls << QStringLiteral("Database=") + v.toString(); })
            .setter("IniFile", [](const QVariant &) {})
            .getter("ServiceDays", [] { return 2000.0; })
            .getter("ServiceDaysToDeduct", [] { return 0.0; })
            .method("OpenDatabase", [&calls] { calls << QStringLiteral("Open"); })
            .method("CloseDatabase", [&calls] { calls << QStringLiteral("Close"); });
    }
};

TEST_P(EmpAbsTest, ServiceDaysComeFromTheLibraryWithTheSavesOwnRowsCounted)
{
    QStringList calls;
    // As long as this object lives, asking for the service by its name yields the fake.
    automation::ScopedFactory service(QStringLiteral("Vasselin.koService"),
                                      [&calls] { return AutomationHandle(std::make_shared<FakeService>(calls)); });
    TfrmEmpAbs &f = open();
    // Opening the screen may have used the service too; only the calls of the save are to be
    // counted.
    calls.clear();
    add(f, QStringLiteral("Sick"), day(0), day(2)); // counts against service
    ASSERT_TRUE(f.LastSaveDone());
    // One round for the save, in the order the service needs: employee and database are set before
    // it is opened, and it is closed again at the end.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("StaffNo=E1"), QStringLiteral("Database=Employee"), QStringLiteral("Open"),
                                  QStringLiteral("Close")}));
    // The service reports nothing to deduct, as it sees only committed rows, so the 3 days of the
    // absence being saved are added to its figures: 0 + 3 = 3, and 2000 - 3 = 1997.
    EXPECT_DOUBLE_EQ(master("NServDaysToDeduct"), 3.0);
    EXPECT_DOUBLE_EQ(master("NServiceDays"), 1997.0);
}

TEST_P(EmpAbsTest, AFractionalDefaultEndsOnTheFirstDayThatReachesItAndTheYearEndCutsTheEnd)
{
    testsupport::AddAbsenceCategory(*gbl, QStringLiteral("Course"), {{QStringLiteral("NDuration"), 2.5}});
    TfrmEmpAbs &f = open();
    f.cmdAdd->click();
    f.dtpStartDate->enterDate(day(4)); // a Friday: the weekend is skipped
    testsupport::focusIn(f.edtCategory);
    f.edtCategory->enterText(QStringLiteral("Course"));
    testsupport::leave(f.edtCategory);
    // Friday makes 1, Monday 2, and Tuesday is the first day on which 2.5 is reached. The end is
    // that whole day, while the duration keeps the fraction.
    EXPECT_EQ(f.dtpEndDate->value(), day(8));
    EXPECT_DOUBLE_EQ(dmEmpHst->qryEmpAbs.fieldByName(QStringLiteral("NDays")).asFloat(), 2.5);

    f.dtpStartDate->enterDate(QDate(2026, 12, 30));
    testsupport::focusIn(f.dtpEndDate);
    f.dtpEndDate->enterDate(QDate(2027, 1, 5));
    // Cleared here so that the message found below can only come from leaving the end box.
    dialogs->clear();
    testsupport::leave(f.dtpEndDate);
    EXPECT_TRUE(boxTexts().join(QLatin1Char('|')).contains(MessageText(179)));
    // The end typed in January is pulled back to the last day of the leave year, 31 December.
    EXPECT_EQ(f.dtpEndDate->value(), QDate(2026, 12, 31));
    f.cmdCancel->click();
}

TEST_P(EmpAbsTest, TheMainWindowsHolidayAndAbsenceItemOpensTheScreen)
{
    main.reset(); // the real main window this time
    // Registrations are shared by the whole program, not held by a window. They are cleared
    // before, so that only the absence screens are known, and again at the end for the tests that
    // follow.
    TfrmMainForm::ClearRegistrations();
    RegisterAbsenceRecordScreens();
    auto window = std::make_unique<TfrmMainForm>();
    window->show();
    window->Rights()->LoadStates();
    SetMainFormState(1);
    dts->qryEmpDts.locate(QStringLiteral("StaffNo"), QStringLiteral("E1"));
    testsupport::chooseMenuItem(window->menuBar(), window->MenuItemByName(QStringLiteral("mnuAbsence")));
    QApplication::processEvents();
    TfrmEmpAbs *screen = nullptr;
    // The menu gives no screen back, so it is looked for among the frames of the window's work
    // area.
    for (QMdiSubWindow *frame : window->MDIArea()->subWindowList()) {
        if (auto *s = qobject_cast<TfrmEmpAbs *>(frame->widget()))
            screen = s;
    }
    ASSERT_NE(screen, nullptr) << boxTexts().join(QLatin1Char('|')).toStdString();
    // Removes the dialog functions of the real screen. A single whole day of Holiday, without a
    // paid-leave rule, can be saved without them.
    screen->rules().dialogs = {};
    add(*screen, QStringLiteral("Holiday"), day(0), day(0));
    EXPECT_TRUE(screen->LastSaveDone()) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(master("LeaveTaken"), 1.0);
    // Destroys the screen along with the window, before the registrations it came from are
    // cleared.
    window.reset();
    TfrmMainForm::ClearRegistrations();
}

INSTANTIATE_TEST_SUITE_P(Drivers, EmpAbsTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

// --- The dialogs ---------------------------------------------------------------------------------

TEST(PayConfirmation, TheDaysPayableStayWithinTheDuration)
{
    int refused = 0;
    // A cost of 900 over 9 days is 100 a day. The band pays 2 days in full and the other 7 at 50
    // %: 200 + 350 = 550, which leaves 350 deducted. The function at the end is called for each
    // entry that is refused.
    vasselin::TAbsConfModel model(QStringLiteral("Sick"), 900, QStringLiteral("9"), 9, 0, 0, {{2, 365, 50.0}}, 0, [&refused] { ++refused; });
    vasselin::TfrmAbsConf dialog(model, {}, nullptr, QStringLiteral("Days"));
    EXPECT_EQ(dialog.edtSickPay->text(), QStringLiteral("550.00"));
    EXPECT_EQ(dialog.edtPayDeducted->text(), QStringLiteral("350.00"));
    dialog.show();
    testsupport::focusIn(dialog.edtSickDaysPay);
    // 10 is more than the 9 days of the absence, so the entry is refused once and the pay stays at
    // 550.
    dialog.edtSickDaysPay->setText(QStringLiteral("10"));
    testsupport::leave(dialog.edtSickDaysPay);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(dialog.edtSickPay->text(), QStringLiteral("550.00"));
    testsupport::focusIn(dialog.edtSickDaysPay);
    dialog.edtSickDaysPay->setText(QStringLiteral("2"));
    testsupport::leave(dialog.edtSickDaysPay);
    EXPECT_EQ(refused, 1);
    // Two days lie within the fully paid part of the band, so 2 x 100 = 200. The refusal before
    // has not blocked a valid entry.
    EXPECT_EQ(dialog.edtSickPay->text(), QStringLiteral("200.00"));
    EXPECT_EQ(dialog.lblSickDaysPay->text(), QStringLiteral("No. of Days") + MessageText(732));
    // Only buttons that act: OK and Cancel.
    QStringList buttons;
    for (const QPushButton *button : dialog.findChildren<QPushButton *>())
        buttons << button->text();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("&OK"), QStringLiteral("&Cancel")}));
}

} } // namespace KESTRUM_UNITY_ID
