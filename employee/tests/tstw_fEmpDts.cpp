/*
 * Runs the employee details screen against a real database and checks what it shows, stores and
 * refuses. The first fixture builds the data modules and a substitute main window. A test then
 * inserts rows, opens the list and the screen on it, works the screen's controls and reads the
 * outcome from the list query, the database, the status panels or the recorded message boxes. A
 * derived fixture adds leave schemes and a counted allowance library for the saving tests. Answers
 * to modal dialogs are arranged before the click that opens them, since that click does not return
 * until the dialog closes.
 */
#include "MainWindowStandIn.h"
#include "FixedAllowanceLibrary.h"
#include "Clock.h"
#include "UnityId.h"
#include "forms/uGridPrint.h"
#include "ExcelApplication.h"
#include <QProcess>
#include <QTemporaryDir>
#include "forms/fEmpDts.h"
#include "forms/fEmpLst.h"

#include "Automation.h"
#include "Common.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBNavigator.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "FilterDialog.h"
#include "IniFile.h"
#include "LocateDialog.h"
#include "ModalWindows.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include <QCoreApplication>
#include "FirstStartSite.h"
#include "SecurityRights.h"
#include "TestSite.h"
#include "uCmpInf.h"
#include "uUserAdmin.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_EmpTrk.h"
#include "d_GblHR.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/zqSetStatesUi.h"
#include "uConnections.h"
#include "uDateText.h"
#include "uEmpDtsCalc.h"
#include "uMandatory.h"
#include "uMessages.h"
#include "uLocks.h"
#include "logfile.h"
#include "uShared.h"
#include "forms/fSelDropDown.h"
#include "forms/fSelDup.h"
#include "forms/frestrict.h"
#include "forms/fAddCmpTCrs.h"
#include "forms/fEmpTJob.h"
#include "forms/fDelete.h"
#include <QCheckBox>
#include <QSet>
#include <QDateEdit>
#include <QStackedWidget>
#include <QTableWidget>
#include "uSettings.h"
#include "UserInput.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <tuple>

namespace { namespace KESTRUM_UNITY_ID {

using FakeMainWindow = MainWindowStandIn;

// Gives the date a time of 00:00. Date columns are written through this, and a stored value can
// then be compared with a start of day without a time part getting in the way.
QDateTime day(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

// On a copy of the site the first start makes.
class EmpDtsScreenTest : public testsupport::FirstStartSiteTest
{
protected:
    // The base runs first because the modules and databases used below come from it. A skip inside
    // the base's SetUp only ends that function, so IsSkipped has to be asked here as well, or the
    // code would go on without a site.
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        // These are process-wide values that outlast a test, so each test starts by setting them.
        // ANN is the current user, and tests about rights and restrictions register that same
        // code. PhoneSlot is static on the form: without the reset the telephone test could start
        // at the slot another test left.
        SaveCurrentUserName(QStringLiteral("ANN"));
        LanguageCode = QStringLiteral("EN");
        CurrentGroup.clear();
        PluginLibraryHandle = 0;
        TfrmEmpDts::PhoneSlot = 0;
        // Both data modules exist before a form is built and are released after it, because the
        // form works on their queries.
        hst = std::make_unique<TdmEmpHst>();
        dts = std::make_unique<TdmEmpDts>();
        main = std::make_unique<FakeMainWindow>();
    }

    // Takes things down in the reverse order of use: the form first, then the main window, then
    // the modules. The QPointer is null if a test has already destroyed the form or never opened
    // one, and deleting null does nothing. The resets are equally harmless after a skipped SetUp.
    // Revoking the automation name stops a registered object from reaching the next test.
    void TearDown() override
    {
        delete form.data();
        main.reset();
        dts.reset();
        hst.reset();
        automation::revokeActiveObject(QStringLiteral("Vasselin.koAbsence"));
        FirstStartSiteTest::TearDown();
    }

    Database &emp() { return *modules->employee().dbsEmp; }
    static Database &central() { return RequireSystemDatabase(QStringLiteral("CentralGlobal")); }
    // The query the screen is bound to. Moving or editing it here acts on the screen too, which is
    // why several tests change the row through it and then look at the boxes.
    Query &list() { return dts->qryEmpDts; }
    QString staffNo() { return list().fieldByName(QStringLiteral("StaffNo")).asString(); }
    // Writes straight into the table, behind the list query. Rows meant to be in the list are
    // therefore added before open() reads it.
    void addEmployee(const QVariantMap &values) { testsupport::TestSite::insertRow(emp(), QStringLiteral("Master"), values); }

    // The employee list as the start leaves it, and the screen on it.
    TfrmEmpDts &open()
    {
        // The list is opened before the form is constructed, so the form finds its rows on
        // showing. Processing the events afterwards lets work queued by show() finish before a
        // test looks at the boxes.
        dts->OpenEmployeeList(QString());
        form = new TfrmEmpDts;
        form->show();
        QApplication::processEvents();
        return *form;
    }

    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dts;
    std::unique_ptr<FakeMainWindow> main;
    // Becomes null by itself when the form is destroyed, whoever does it. TearDown relies on this,
    // and so does the test that checks that closing really destroys the screen.
    QPointer<TfrmEmpDts> form;
};

// Four employees each exercise a different calculation, and one pass with the navigator visits
// them in turn. The sequence also catches texts left over from the row before: E2 shows a scheme
// length and E3, directly after it, must show none.
TEST_P(EmpDtsScreenTest, TheDerivedTextsFollowTheNavigator)
{
    // Read once, so the dates stored below and the texts expected later are worked out from the
    // same day.
    const QDate today = wallclock::today();
    // The leaving date is exactly a year before the joining date, so the length of service is
    // negative and its text has to begin with a minus sign and a space.
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("Surname"), QStringLiteral("Adams")},
                 {QStringLiteral("DateOfJoin"), day(QDate(2020, 1, 1))}, {QStringLiteral("DateOfLeaving"), day(QDate(2019, 1, 1))}});
    // The scheme length adds the transferred years in Spare3 to the time since the pension date:
    // 365 days make 1 year, and 1 + 2.5 gives the expected "3.5 Years".
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E2")}, {QStringLiteral("Surname"), QStringLiteral("Brown")},
                 {QStringLiteral("DatePensionJoin"), day(today.addDays(-365))}, {QStringLiteral("Spare3"), 2.5},
                 {QStringLiteral("DOB"), day(QDate(1980, 5, 6))}, {QStringLiteral("NServiceDays"), 123}});
    // Shift pay of 100 with zero contractual hours: the calculated pay is expected to stay empty,
    // with its captions still set.
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E3")}, {QStringLiteral("Surname"), QStringLiteral("Clark")},
                 {QStringLiteral("PayBasis"), QStringLiteral("Shift")}, {QStringLiteral("NPay"), 100}, {QStringLiteral("ContractualHours"), 0}});
    // A salary of 30000 a year is 2500 a month, which agrees with the active pay row inserted
    // next. The inactive row's 2000 would show up as 2000.00 in the pay box.
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E4")}, {QStringLiteral("Surname"), QStringLiteral("Davis")},
                 {QStringLiteral("PayBasis"), QStringLiteral("Salary")}, {QStringLiteral("PayPeriod"), QStringLiteral("Monthly")},
                 {QStringLiteral("NPay"), 30000}});
    // Davis's active pay row (an older inactive one does not count).
    for (const auto &[key, active, monthly, from] : {std::tuple{1, "FALSE", 2000.0, QDate(2020, 1, 1)}, std::tuple{2, "TRUE", 2500.0, QDate(2024, 1, 1)}})
        testsupport::TestSite::insertRow(emp(), QStringLiteral("Payhist"),
                                         {{QStringLiteral("StaffNo"), QStringLiteral("E4")}, {QStringLiteral("IKey"), key},
                                          {QStringLiteral("LActive"), QString::fromLatin1(active)}, {QStringLiteral("MonthlyPay"), monthly},
                                          {QStringLiteral("FromDate"), day(from)}});
    // Opened only now, when the employees and pay rows are in the tables.
    TfrmEmpDts &f = open();
    EXPECT_EQ(f.objectName(), QStringLiteral("frmEmpDts"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Employee Details"));
    EXPECT_EQ(f.HelpContext, 175);

    struct Step
    {
        QString staff;
        // Held as a function so the boxes are read when the step runs, after the navigator has
        // moved, and not while the list of steps is being built.
        std::function<void()> check;
    };
    const QList<Step> steps{
        {QStringLiteral("E1"), [&] { EXPECT_TRUE(f.edtService->text().startsWith(QStringLiteral("- "))) << f.edtService->text().toStdString(); }},
        {QStringLiteral("E2"),
         [&] {
             EXPECT_EQ(f.edtScheme->text(), QStringLiteral("3.5 Years"));
             EXPECT_EQ(f.edtAge->text(), DateDifferenceText(QDate(1980, 5, 6), today));
             EXPECT_EQ(f.edtServiceDays->text(), QStringLiteral("123 Days"));
         }},
        {QStringLiteral("E3"),
         [&] {
             EXPECT_EQ(f.edtPayCalc->text(), QString());
             EXPECT_EQ(f.lblPayCalc->text(), MessageText(543));
             EXPECT_EQ(f.lblPerWeek->text(), MessageText(542));
             EXPECT_EQ(f.edtScheme->text(), QString());
         }},
        {QStringLiteral("E4"),
         [&] {
             EXPECT_EQ(f.edtPayCalc->text(), QStringLiteral("2500.00"));
             EXPECT_EQ(f.lblPayCalc->text(), QStringLiteral("Monthly") + MessageText(548));
             EXPECT_EQ(f.lblPayUnit->text(), MessageText(547));
             // A salary reads as a year's pay beside weekly hours, and the adjusted pay has
             // its own caption with its unit beside it.
             EXPECT_EQ(f.lblPayUnit->text(), QStringLiteral("Per Annum"));
             EXPECT_EQ(f.lblAdjPayUnit->text(), QStringLiteral("Per Annum"));
             EXPECT_EQ(f.lblPerWeek->text(), QStringLiteral("Per Week"));
             const QLabel *adjusted = f.findChild<QLabel *>(QStringLiteral("lblAdjPay"));
             ASSERT_NE(adjusted, nullptr);
             EXPECT_EQ(adjusted->text(), QStringLiteral("Adjusted Pay"));
         }},
    };
    for (int i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].staff.toStdString());
        // Opening already leaves the list on its first employee, so the first step needs no click.
        if (i > 0)
            f.DBNavigator->button(::DBNavigator::nbNext)->click();
        // An assertion that ends the test, because the checks of this step would mean nothing on
        // another employee's row.
        ASSERT_EQ(staffNo(), steps[i].staff);
        EXPECT_TRUE(f.edtPostName->text().startsWith(steps[i].staff));
        steps[i].check();
    }
    EXPECT_FALSE(hst->qryEmpPay.active()) << "the pay box leaves the pay history closed";
    EXPECT_TRUE(dialogs->boxes().isEmpty());

    // The active pay row of the history module.
    EXPECT_EQ(hst->ActivePayKey(QStringLiteral("e4")), 2);
    EXPECT_EQ(hst->ActivePayKey(QStringLiteral("E1")), 0);
    // The employee number is bound before the query opens. The cursor is then sent to the end, and
    // LocateActivePay has to reach the active row from wherever it stands. CurrentMonthlyPay reads
    // its figure from that open query.
    hst->qryEmpPay.paramByName(QStringLiteral("EMPNO")).setAsString(QStringLiteral("E4"));
    hst->qryEmpPay.open();
    hst->qryEmpPay.last();
    hst->LocateActivePay();
    EXPECT_EQ(hst->qryEmpPay.fieldByName(QStringLiteral("IKey")).asInteger(), 2);
    EXPECT_DOUBLE_EQ(hst->CurrentMonthlyPay(), 2500.0) << "from the open pay history";
    hst->qryEmpPay.close();
}

// Employee Details opened again after the user read the list to its end shows the list from
// its first employee; a view restriction, hidden staff or group changed in between applies at
// the opening, and one taken away again gives back every employee; an employee another user
// added, renamed or deleted meanwhile is in the list as the database now holds it.
TEST_P(EmpDtsScreenTest, OpenedAgainTheListFollowsAChangedFilterAndOtherUsersChanges)
{
    // The local variable has the same name as the fixture's function, so inside its own
    // initialiser the function must be named with its class.
    Database &central = EmpDtsScreenTest::central();
    // ANN is added without administrator rights and given the security code CLERK. The
    // hidden-staff step below writes its row for that code, not for the user name.
    ASSERT_EQ(useradmin::AddUser(central, QStringLiteral("ANN"), false), QString());
    testsupport::setSecurityCode(central, QStringLiteral("ANN"), QStringLiteral("CLERK"));
    // Divisions alternate so that the restrictions can be told apart. North keeps E1 and E3, and
    // hiding E3 on top of that leaves E1 alone, which shows that the two restrictions combine.
    for (const auto &[staff, surname, division] : {std::tuple{"E1", "Adams", "North"}, std::tuple{"E2", "Brown", "South"},
                                                   std::tuple{"E3", "Clark", "North"}, std::tuple{"E4", "Doyle", "South"}})
        addEmployee({{QStringLiteral("StaffNo"), QLatin1String(staff)}, {QStringLiteral("Surname"), QLatin1String(surname)},
                     {QStringLiteral("Division"), QLatin1String(division)}});
    // The group starts with E2, not with the list's usual first employee, so choosing it must also
    // change where the screen opens.
    emp().execute(QStringLiteral("insert into Groups (GroupName, StaffNo) values ('Night', 'E2')"));
    emp().execute(QStringLiteral("insert into Groups (GroupName, StaffNo) values ('Night', 'E3')"));
    const std::unique_ptr<Database> other = emp().openReader(); // another user's connection
    open();
    // The steps build on each other: a change stays in force until a later step takes it back, so
    // their order matters. The hidden-staff step, for example, still has the North restriction
    // under it.
    const struct
    {
        const char *change;
        std::function<void()> apply;
        // The staff numbers in list order, which follows the surname and not the number. Renamed
        // to Aaron, E4 moves ahead of Abbot, who is E0.
        QStringList listed;
        QString firstSurname;
    } steps[] = {
        {"nothing changed", [] {}, {"E1", "E2", "E3", "E4"}, "Adams"},
        {"a view restriction", [&] { testsupport::restrictView(central, QStringLiteral("ANN"), QStringLiteral("Division"), QStringLiteral("North;")); },
         {"E1", "E3"}, "Adams"},
        {"hidden staff", [&] { central.execute(QStringLiteral("insert into TsecRec (AUserCode, StaffNo) values ('CLERK', 'E3')")); }, {"E1"}, "Adams"},
        {"both taken away", [&] {
             testsupport::restrictView(central, QStringLiteral("ANN"), QString(), QString());
             central.execute(QStringLiteral("delete from TsecRec"));
         },
         {"E1", "E2", "E3", "E4"}, "Adams"},
        {"a group chosen", [] { CurrentGroup = QStringLiteral("Night"); }, {"E2", "E3"}, "Brown"},
        {"the group left", [] { CurrentGroup.clear(); }, {"E1", "E2", "E3", "E4"}, "Adams"},
        {"another user added one",
         [&] { other->execute(QStringLiteral("insert into Master (StaffNo, Surname, Division) values ('E0', 'Abbot', 'North')")); },
         {"E0", "E1", "E2", "E3", "E4"}, "Abbot"},
        {"another user renamed one", [&] { other->execute(QStringLiteral("update Master set Surname = 'Aaron' where StaffNo = 'E4'")); },
         {"E4", "E0", "E1", "E2", "E3"}, "Aaron"},
        {"another user deleted one", [&] { other->execute(QStringLiteral("delete from Master where StaffNo = 'E4'")); },
         {"E0", "E1", "E2", "E3"}, "Abbot"},
        {"nothing changed again", [] {}, {"E0", "E1", "E2", "E3"}, "Abbot"},
    };
    // What the list held at the previous opening. It is needed to check that the jump to the end
    // reached the last employee before the screen is closed.
    QStringList shown{"E1", "E2", "E3", "E4"};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.change);
        // The user reads the list to its end and closes the screen.
        form->DBNavigator->button(::DBNavigator::nbLast)->click();
        // Shows that the list was read to its end, the position from which the next opening has to
        // come back to the first employee.
        EXPECT_EQ(staffNo(), shown.last());
        form->close();
        // Closing only schedules the form's deletion. Sending the deferred deletions carries it
        // out at once, and the null pointer then proves that the old screen is gone before a new
        // one is built.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(form.isNull());
        // Applied while no screen is open, so the change can only be picked up by the next
        // opening.
        step.apply();
        // Built directly and not through open(), which would reopen the list itself. Here the form
        // has to bring the list up to date on its own.
        form = new TfrmEmpDts;
        form->show();
        QApplication::processEvents();
        EXPECT_EQ(staffNo(), step.listed.first());
        // The display name starts with the staff number followed by a space, so its first word is
        // compared.
        EXPECT_EQ(form->edtPostName->text().section(QLatin1Char(' '), 0, 0), step.listed.first());
        EXPECT_EQ(list().fieldByName(QStringLiteral("Surname")).asString(), step.firstSurname);
        EXPECT_EQ(main->panel("pnlMainCount"), MessageText(791) + QLatin1Char(' ') + QString::number(step.listed.size()));
        // Walks the rows themselves, so the count in the panel and the real content of the list
        // are checked separately. The cursor goes back to the first row afterwards, since walking
        // the query moves the screen too.
        QStringList listed;
        for (list().first(); !list().eof(); list().next())
            listed << staffNo();
        EXPECT_EQ(listed, step.listed);
        list().first();
        shown = step.listed;
    }
}

TEST_P(EmpDtsScreenTest, RefreshKeepsTheEmployeeAndEnterWalksDownTheAddress)
{
    // Surname and number are the same, so the list order is E1, E2, E3 and one step forward lands
    // on E2.
    for (const char *staff : {"E1", "E2", "E3"})
        addEmployee({{QStringLiteral("StaffNo"), QString::fromLatin1(staff)}, {QStringLiteral("Surname"), QString::fromLatin1(staff)}});
    TfrmEmpDts &f = open();
    f.DBNavigator->button(::DBNavigator::nbNext)->click();
    ASSERT_EQ(staffNo(), QStringLiteral("E2"));
    // Another user renames E2; the refresh reads the list again and stays on E2.
    emp().execute(QStringLiteral("update Master set Surname = 'Renamed' where StaffNo = 'E2'"));
    // Reading the list again would by itself lose the place, so the screen has to find the
    // employee again. The new surname in the box proves that the rows really were read afresh.
    f.sbnRefresh->click();
    EXPECT_EQ(staffNo(), QStringLiteral("E2"));
    EXPECT_EQ(f.edtSurname->text(), QStringLiteral("Renamed"));
    // The navigator's own refresh button is held to the same rule, and the employee count must
    // come out unchanged at 3.
    testsupport::click(f.DBNavigator->button(::DBNavigator::nbRefresh));
    EXPECT_EQ(staffNo(), QStringLiteral("E2"));
    EXPECT_EQ(main->panel("pnlMainCount"), MessageText(791) + QStringLiteral(" 3"));

    // Enter in an address line moves to the next one, line 5 to the postcode.
    QApplication::setActiveWindow(&f);
    // A widget reports focus only inside the active window, hence the activation just before. The
    // casts give both pairs one type, which the braced list needs, whatever classes the boxes
    // have.
    for (auto [from, to] : {std::pair{f.edtAddress1, static_cast<QWidget *>(f.edtAddress2)}, std::pair{f.edtAddress5, static_cast<QWidget *>(f.edtPostcode)}}) {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        EXPECT_TRUE(to->hasFocus()) << from->objectName().toStdString();
    }
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

// The box has seven slots, 0 to 6, and wraps round at both ends. In the slots tested here the
// caption is message 550 plus the slot: 550 for slot 0, 551 for slot 1 and 556 for slot 6.
TEST_P(EmpDtsScreenTest, TheTelephoneBoxWalksTheSevenColumns)
{
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("HomeTel"), QStringLiteral("111")},
                 {QStringLiteral("WorkTel"), QStringLiteral("222")}, {QStringLiteral("AURL"), QStringLiteral("www.example.org")}});
    TfrmEmpDts &f = open();
    EXPECT_EQ(f.lblTel->text(), MessageText(550));
    EXPECT_EQ(f.edtTel->text(), QStringLiteral("111"));
    EXPECT_TRUE(f.edtTel->isReadOnly());
    // The steps run on from one another. Starting at slot 0, down wraps to 6, up wraps back to 0,
    // and up again stops at 1, the work telephone, where the typing below takes place.
    const struct
    {
        QToolButton *button;
        int message;
        QString text;
    } steps[] = {{f.SpnTelDown, 556, QStringLiteral("www.example.org")}, // down from 0: the home page
                 {f.SpnTelUp, 550, QStringLiteral("111")},             // up from 6: the home telephone
                 {f.SpnTelUp, 551, QStringLiteral("222")}};
    for (const auto &step : steps) {
        step.button->click();
        EXPECT_EQ(f.lblTel->text(), MessageText(step.message));
        EXPECT_EQ(f.edtTel->text(), step.text);
    }
    // While the row is edited a key release writes the slot's column.
    list().edit();
    // The row was put into edit on the query and not with the Edit button, so the box has to be
    // refreshed by hand before it accepts typing.
    f.ShowPhoneSlot();
    EXPECT_FALSE(f.edtTel->isReadOnly());
    // Slot 1 holds 222, so typing 9 gives 2229. The work telephone box shows the same column and
    // follows, while the home number has to stay as it was.
    QTest::keyClicks(f.edtTel, QStringLiteral("9"));
    EXPECT_EQ(list().fieldByName(QStringLiteral("WorkTel")).asString(), QStringLiteral("2229"));
    EXPECT_EQ(f.edtWork->text(), QStringLiteral("2229"));
    EXPECT_EQ(list().fieldByName(QStringLiteral("HomeTel")).asString(), QStringLiteral("111"));
    // Drops the edit so that the test ends without a half-changed row.
    list().cancel();
}

TEST_P(EmpDtsScreenTest, AScreenDeletedWithoutClosingLeavesTheListSafeToMove)
{
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E1")}});
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E2")}});
    open();
    // Deleted outright, so whatever the form does on closing is not run. The destructor alone has
    // to detach the form from the list, or the moves below would call into freed memory.
    delete form.data();
    // The data module outlives the screen; moving through its list must not reach the screen.
    list().first();
    list().next();
    EXPECT_EQ(staffNo(), QStringLiteral("E2"));
}

TEST_P(EmpDtsScreenTest, SettingsShapeTheScreen)
{
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E1")}});
    // The settings are written before the screen is opened, which is when they are expected to
    // take effect.
    IniFile global(GlobalIniFileName());
    global.writeBool(QStringLiteral("Settings"), QStringLiteral("PPSNOINPAYROLL"), true);
    global.writeString(QStringLiteral("Settings"), QStringLiteral("ExtraCaption"), QStringLiteral("More"));
    global.writeBool(QStringLiteral("General"), QStringLiteral("UsePayGrades"), true);
    TfrmEmpDts &f = open();
    // The one caption setting appears in two places, on the page's tab and on the label inside the
    // page.
    EXPECT_EQ(f.pgcAddInfo->tabText(f.pgcAddInfo->indexOf(f.tbsExtra)), QStringLiteral("More"));
    EXPECT_EQ(f.lblExtra->text(), QStringLiteral("More"));
    // isHidden reports whether the control itself was hidden. isVisible would also be false for a
    // control that merely sits on a page not in front, so it could not tell the two apart.
    EXPECT_FALSE(f.edtGrade->isHidden());
    EXPECT_TRUE(f.edtStand->isHidden());
    EXPECT_TRUE(f.cboCensus->isHidden());
    EXPECT_TRUE(f.cmdManager->isHidden());
    EXPECT_EQ(f.pgcAddInfo->currentWidget(), f.tbsTerms);
    // The RSI number stays read-only and yellow while the row is edited.
    list().edit();
    // The query was put into edit directly, so the form is told to apply its editing look. The
    // maiden name box serves as the counterexample: an ordinary box does become writable in the
    // same state.
    f.ApplyFormState(TfrmBaseBasic::fsEditing);
    EXPECT_TRUE(f.edtNInumber->isReadOnly());
    EXPECT_TRUE(f.edtNInumber->styleSheet().contains(QStringLiteral("#ffff00")));
    EXPECT_FALSE(f.edtMaiden->isReadOnly());
    list().cancel();
}

TEST_P(EmpDtsScreenTest, WhoMayTypeAndWhichPagesShow)
{
    // Scheme 2 is variable. E2 is on it and E1 has no scheme, so the pair shows both outcomes for
    // the allowance box.
    dmGlobal->qryCmpHSch.database()->execute(
        QStringLiteral("insert into tCmpHSch (ISchemeId, AScheme, LVariableScheme) values (2, 'Variable', 'TRUE')"));
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("Surname"), QStringLiteral("Adams")}});
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E2")}, {QStringLiteral("Surname"), QStringLiteral("Brown")},
                 {QStringLiteral("ISchemeId"), 2}});
    // Ann is an administrator.
    ASSERT_EQ(useradmin::AddUser(central(), QStringLiteral("ANN"), true), QString());
    TfrmEmpDts &f = open();
    // Administrators may type the carried-forward days.
    EXPECT_FALSE(f.edtLeaveCF->isReadOnly());
    // The right extends to the carried-forward days only: the leave taken stays read-only for an
    // administrator as well.
    EXPECT_TRUE(f.edtLeaveTaken->isReadOnly());
    // Activated on an employee of a variable scheme, the allowance is typed.
    f.FormActivate();
    // E1 has no scheme, so its allowance cannot be typed. After the move to E2 the form is
    // activated again, and that is when the box is expected to become writable.
    EXPECT_TRUE(f.edtLeaveAllowance->isReadOnly());
    f.DBNavigator->button(::DBNavigator::nbNext)->click();
    f.FormActivate();
    EXPECT_FALSE(f.edtLeaveAllowance->isReadOnly());
    // An empty style sheet means that no read-only colouring is left on the box.
    EXPECT_TRUE(f.edtLeaveAllowance->styleSheet().isEmpty());

    // A page shows only while one of its controls does; the labels follow their boxes.
    const QList<QWidget *> hidden{f.edtUser1, f.edtUser2, f.edtUser3, f.edtUser4, f.edtContributionLetter,
                                  f.dtpUserDate1, f.dtpUserDate2, f.edtUserNo1, f.edtUserNo2, f.dtpDOB};
    // Hides the user-defined boxes, which empties the page tbsAdd, and the date of birth, which
    // the age depends on.
    for (QWidget *w : hidden)
        w->hide();
    // Called directly so that the form decides again about its pages and labels, now with those
    // controls hidden.
    f.FormShow();
    EXPECT_FALSE(f.pgcAddInfo->isTabVisible(f.pgcAddInfo->indexOf(f.tbsAdd)));
    EXPECT_TRUE(f.pgcAddInfo->isTabVisible(f.pgcAddInfo->indexOf(f.tbsDetails)));
    // The age is worked out from the date of birth, so its box disappears along with dtpDOB, and
    // the label follows its box.
    EXPECT_TRUE(f.edtAge->isHidden());
    EXPECT_TRUE(f.findChild<QWidget *>(QStringLiteral("lblAge"))->isHidden());
    EXPECT_TRUE(f.pgcAddInfo->isTabVisible(f.pgcAddInfo->indexOf(f.tbsLeave)));
}

TEST_P(EmpDtsScreenTest, TheViewFilterCountsTheEmployeesItLeaves)
{
    // Ten employees, of whom those numbered 0, 1 and 2 are in Sales, so the filter leaves 3.
    for (int i = 0; i < 10; ++i)
        addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E%1").arg(i)},
                     {QStringLiteral("Surname"), QStringLiteral("Name%1").arg(i)},
                     {QStringLiteral("Division"), i < 3 ? QStringLiteral("Sales") : QStringLiteral("Admin")}});
    TfrmEmpDts &f = open();
    // Used by both ways of filtering. The assertion returns from this function only, so if another
    // kind of window appears the failure is recorded and the window is left unanswered.
    auto filterSales = [](QWidget *modal) {
        auto *dialog = qobject_cast<FilterDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->setFieldValue(QStringLiteral("Division"), QStringLiteral("Sales"));
        dialog->applyFilter();
        dialog->accept();
    };
    // Registered before the menu is triggered, because the trigger runs the dialog's event loop
    // and returns only when the dialog has closed.
    testsupport::whenModal(filterSales);
    f.MenuViewFilter->trigger();
    EXPECT_EQ(list().recordCount(), 3);
    // This route writes its own caption, while the filter button further down writes message 791.
    // The two captions are therefore compared separately.
    EXPECT_EQ(main->panel("pnlMainCount"), QStringLiteral("No. of Employees : 3"));
    EXPECT_EQ(main->panel("pnlGroup"), QStringLiteral("Filter Active"));
    EXPECT_FALSE(f.lblFilter->isHidden());
    EXPECT_EQ(f.lblFilter->text(), QStringLiteral("Filter On"));
    // Without its after-scroll handler the list would still move, but the texts worked out for
    // each employee would stop following it.
    EXPECT_EQ(list().afterScroll != nullptr, true) << "the count gives the after-scroll work back";

    // The filter button starts from the whole list again.
    testsupport::whenModal(filterSales);
    f.cmdFilter->click();
    EXPECT_EQ(main->panel("pnlMainCount"), MessageText(791) + QStringLiteral(" 3"));
    // The dialog is turned down this time. The button has already dropped the earlier filter, so
    // the outcome is the full 10 employees and not the 3 from before.
    testsupport::whenModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    f.cmdFilter->click();
    EXPECT_EQ(list().recordCount(), 10);
    EXPECT_TRUE(f.lblFilter->isHidden());
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_P(EmpDtsScreenTest, AFreshSiteOpensEmptyReadyForAdd)
{
    TfrmEmpDts &f = open();
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    EXPECT_TRUE(f.isEnabled());
    EXPECT_TRUE(f.cmdAdd->isEnabled());
    // With no employee in the list there is nothing to show, so the box must be empty and not read
    // as zero days.
    EXPECT_EQ(f.edtServiceDays->text(), QString());
    EXPECT_EQ(main->panel("pnlMainCount"), MessageText(791) + QStringLiteral(" 0"));
    // Add asks the employee search first; New starts the first employee with the searched name.
    testsupport::whenModal([](QWidget *w) {
        // The wizard is answered in order: ticking the surname makes it part of the search, Next
        // runs the search, and New then starts an employee with what was searched for.
        auto *search = qobject_cast<TfrmSelDup *>(w);
        ASSERT_NE(search, nullptr);
        search->cbxSurname->setChecked(true);
        search->edtSurname->setText(QStringLiteral("Quinn"));
        search->cmdNext->click();
        search->cmdNew->click();
    });
    f.cmdAdd->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    EXPECT_EQ(list().fieldByName(QStringLiteral("Surname")).asString(), QStringLiteral("Quinn"));
    EXPECT_EQ(list().state(), dsInsert);
    // The staff number can be typed while the employee is being added. Cancelling makes it
    // read-only again and leaves no row behind.
    EXPECT_FALSE(f.edtEmpNo->isReadOnly());
    f.cmdCancel->click();
    EXPECT_TRUE(f.edtEmpNo->isReadOnly());
    EXPECT_EQ(list().recordCount(), 0);
    // Help, About...: the program and its version.
    f.MenuHelpAbout->trigger();
    // Asserted before the box is read, since asking an empty list for its first element is not
    // allowed.
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text,
              dialogs::productCaption() + QStringLiteral("\nVersion ") + QCoreApplication::applicationVersion());
}

TEST_P(EmpDtsScreenTest, FieldHelpersFillKnownAsAndTheRetirementDate)
{
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E1")}});
    // The retirement age as the company set-up saves it.
    SaveCompanyDetails(dmGlobal->qryCmpInf, *dmGlobal->qryCmpInf.database(), *modules->employee().zqLogFile,
                       {{QStringLiteral("RetireAge"), 65}});
    // The company query is left closed on purpose. Working out the retirement date then has to
    // open it, and the check near the end of the test expects it to be closed again.
    dmGlobal->qryCmpInf.close();
    TfrmEmpDts &f = open();
    f.cmdEdit->click();
    // Forenames left empty first (a click through the box) give no Known As and do not stop the
    // ones typed later from giving it.
    testsupport::focusIn(f.edtForenames);
    // Leaving the box empty must not count as having given a name, or the forenames typed next
    // would no longer fill Known As.
    testsupport::leave(f.edtForenames);
    EXPECT_TRUE(list().fieldByName(QStringLiteral("KnownAs")).asString().isEmpty());
    // The first word of the forenames becomes the Known As name: Mary Ann gives Mary.
    testsupport::typeAndLeave(f.edtForenames, QStringLiteral("Mary Ann"));
    EXPECT_EQ(list().fieldByName(QStringLiteral("KnownAs")).asString(), QStringLiteral("Mary"));
    // A name there stays when the forenames change.
    testsupport::typeAndLeave(f.edtForenames, QStringLiteral("Ann"));
    EXPECT_EQ(list().fieldByName(QStringLiteral("KnownAs")).asString(), QStringLiteral("Mary"));
    // The retirement date is the birthday 65 years on: 4 March 1970 gives 4 March 2035. For 29
    // February 1960 that would be 29 February 2025, a day that does not exist, and the field is
    // expected to stay null.
    const struct
    {
        QDate dob;
        QDate retirement;
    } cases[] = {{QDate(1970, 3, 4), QDate(2035, 3, 4)}, {QDate(1960, 2, 29), QDate()}};
    for (const auto &c : cases) {
        // Cleared before each case, so the second one cannot find the date that the first one
        // filled in.
        list().fieldByName(QStringLiteral("DateOfRetire")).clear();
        testsupport::focusIn(f.dtpDOB);
        f.dtpDOB->enterDate(c.dob);
        testsupport::leave(f.dtpDOB);
        const Field &retire = list().fieldByName(QStringLiteral("DateOfRetire"));
        EXPECT_EQ(retire.isNull() ? QDate() : retire.asDateTime().date(), c.retirement);
    }
    EXPECT_FALSE(dmGlobal->qryCmpInf.active());
    list().cancel();
}

// Forenames typed and then left by a click on a page's tab (to type the date of joining, say)
// are left as by any other click: Known As takes the first forename.
TEST_P(EmpDtsScreenTest, ForenamesLeftByAClickOnAPageTabGiveKnownAs)
{
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("Surname"), QStringLiteral("Murphy")}});
    TfrmEmpDts &f = open();
    testsupport::click(f.cmdEdit);
    testsupport::focusIn(f.edtForenames);
    // Typed as key strokes, so the box receives the same events as from a user, and the Known As
    // name depends on how the box is left.
    QTest::keyClicks(f.edtForenames, QStringLiteral("Pat"));
    testsupport::showTab(f.pgcAddInfo, f.tbsDates);
    // Lets the focus change set off by the tab finish. Known As is filled when the forenames box
    // loses the focus, so checking sooner could be too early.
    QApplication::processEvents();
    EXPECT_FALSE(f.edtForenames->hasFocus());
    EXPECT_EQ(list().fieldByName(QStringLiteral("KnownAs")).asString(), QStringLiteral("Pat"));
    list().cancel();
}

TEST_P(EmpDtsScreenTest, TheAllowanceIsTypedOrAskedOfTheLibrary)
{
    // Scheme 1 is fixed, so its allowance comes from the library. Scheme 2 is variable, so its
    // allowance is typed.
    dmGlobal->qryCmpHSch.database()->execute(
        QStringLiteral("insert into tCmpHSch (ISchemeId, AScheme, LVariableScheme) values (1, 'Fixed', 'FALSE')"));
    dmGlobal->qryCmpHSch.database()->execute(
        QStringLiteral("insert into tCmpHSch (ISchemeId, AScheme, LVariableScheme) values (2, 'Variable', 'TRUE')"));
    // The figures differ from one another, so a figure left out of the remaining-leave sum or
    // taken with the wrong sign changes the result.
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("ISchemeId"), 1}, {QStringLiteral("LeaveTaken"), 5},
                 {QStringLiteral("LeaveCF"), 2}, {QStringLiteral("nExtraDays"), 1}});
    // Declared before the factory, because the library objects keep its address. It shows how
    // often the library has been asked.
    int uses = 0;
    // Registers the library under its automation name while this variable is in scope. Each
    // request gets a new object that answers 20, and they share the one counter.
    automation::ScopedFactory factory(QStringLiteral("Vasselin.koAbsence"), [&uses] { return std::make_shared<FixedAllowanceLibrary>(20.0, &uses); });
    TfrmEmpDts &f = open();
    EXPECT_TRUE(f.edtLeaveAllowance->isReadOnly());
    list().edit();

    // Typed by hand: no library, the box writable; unchecking makes it read-only again.
    f.chkManHol->click();
    EXPECT_FALSE(f.edtLeaveAllowance->isReadOnly());
    // With the manual box ticked a recalculation must leave the library alone, so the counter
    // stays at 0.
    f.RecalcLeaveAllowance();
    EXPECT_EQ(uses, 0);
    f.chkManHol->click();
    EXPECT_TRUE(f.edtLeaveAllowance->isReadOnly());

    // Calculated: the library's allowance and the remaining leave 20 + 1 - 5 + 2.
    f.RecalcLeaveAllowance();
    EXPECT_EQ(uses, 1);
    EXPECT_DOUBLE_EQ(list().fieldByName(QStringLiteral("LeaveAllowance")).asFloat(), 20.0);
    EXPECT_DOUBLE_EQ(list().fieldByName(QStringLiteral("LeaveRemaining")).asFloat(), 18.0);
    EXPECT_TRUE(f.edtLeaveAllowance->isReadOnly());
    // Saving asks the library again and does not rely on the earlier answer, so the counter goes
    // from 1 to 2.
    f.SaveLeaveAllowance();
    EXPECT_EQ(uses, 2);

    // A variable scheme: typed, and the save does not ask the library.
    list().fieldByName(QStringLiteral("ISchemeId")).setAsInteger(2);
    f.RecalcLeaveAllowance();
    EXPECT_FALSE(f.edtLeaveAllowance->isReadOnly());
    // The typed 30 takes the place of the library's 20 in the same sum: 30 + 1 - 5 + 2 gives the
    // 28 expected below.
    list().fieldByName(QStringLiteral("LeaveAllowance")).setAsFloat(30);
    f.SaveLeaveAllowance();
    EXPECT_EQ(uses, 2);
    EXPECT_DOUBLE_EQ(list().fieldByName(QStringLiteral("LeaveRemaining")).asFloat(), 28.0);
    list().cancel();
}

TEST_P(EmpDtsScreenTest, AThousandEmployeesByNavigatorListFindAndFilters)
{
    {
        // One transaction covers the thousand inserts, and the enclosing block ends it before the
        // screen reads the list.
        TransactionGuard guard(emp());
        // The numbers are padded to four digits, so text order and number order agree and S0999 is
        // last. One employee in ten is in Sales, which makes 100. Employee i joined i days after 1
        // January 2000, so the expected length of service can be worked out from the number alone.
        for (int i = 0; i < 1000; ++i)
            emp().execute(QStringLiteral("insert into Master (StaffNo, Surname, Forenames, Division, DateOfJoin) values (:s, :n, 'Pat', :d, :j)"),
                          {{QStringLiteral("s"), QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'))},
                           {QStringLiteral("n"), QStringLiteral("Name%1").arg(i, 4, 10, QLatin1Char('0'))},
                           {QStringLiteral("d"), i % 10 == 0 ? QStringLiteral("Sales") : QStringLiteral("Admin")},
                           {QStringLiteral("j"), day(QDate(2000, 1, 1).addDays(i))}});
        guard.commit();
    }
    TfrmEmpDts &f = open();
    EXPECT_EQ(main->panel("pnlMainCount"), MessageText(791) + QStringLiteral(" 1000"));
    f.DBNavigator->button(::DBNavigator::nbLast)->click();
    EXPECT_EQ(staffNo(), QStringLiteral("S0999"));
    // The text is recomputed here for joining day 999. It shows that a jump to the end refreshes
    // the calculated boxes just as single steps do.
    EXPECT_EQ(f.edtService->text(), LengthOfServiceText(QDate(2000, 1, 1).addDays(999), {}, wallclock::today()));

    // The employee list picker.
    testsupport::whenModal([](QWidget *modal) {
        auto *picker = qobject_cast<TfrmEmpLst *>(modal);
        ASSERT_NE(picker, nullptr);
        // Moves the picker's own list to the employee. OK then takes the picker's current row, and
        // the main list has to move there.
        ASSERT_TRUE(picker->qryEmpLst.locate(QStringLiteral("StaffNo"), QStringLiteral("S0500"), loCaseInsensitive));
        testsupport::click(picker->cmdOK);
    });
    f.sbnPostName->click();
    EXPECT_EQ(staffNo(), QStringLiteral("S0500"));
    EXPECT_EQ(f.edtService->text(), LengthOfServiceText(QDate(2000, 1, 1).addDays(500), {}, wallclock::today()));

    // Find on the surname.
    f.edtSurname->setFocus();
    // The surname box has been given the focus, and that is how Find knows which column to search.
    testsupport::whenModal([](QWidget *modal) {
        auto *locate = qobject_cast<LocateDialog *>(modal);
        ASSERT_NE(locate, nullptr);
        locate->findChild<QLineEdit *>(QStringLiteral("edtValue"))->setText(QStringLiteral("Name0042"));
        locate->findChild<QPushButton *>(QStringLiteral("cmdFirst"))->click();
    });
    f.MenuSearchFind->trigger();
    EXPECT_EQ(staffNo(), QStringLiteral("S0042"));
    EXPECT_EQ(f.edtService->text(), LengthOfServiceText(QDate(2000, 1, 1).addDays(42), {}, wallclock::today()));

    // Both filters.
    auto filterSales = [](QWidget *modal) {
        auto *dialog = qobject_cast<FilterDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->setFieldValue(QStringLiteral("Division"), QStringLiteral("Sales"));
        dialog->applyFilter();
        dialog->accept();
    };
    // The button filters first and the menu second, with the same condition, so both have to
    // arrive at 100 under their own captions.
    testsupport::whenModal(filterSales);
    f.cmdFilter->click();
    EXPECT_EQ(main->panel("pnlMainCount"), MessageText(791) + QStringLiteral(" 100"));
    testsupport::whenModal(filterSales);
    f.MenuViewFilter->trigger();
    EXPECT_EQ(main->panel("pnlMainCount"), QStringLiteral("No. of Employees : 100"));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

// Runs each test of this suite once for each database kind returned by kindVector. The derived
// suites do not inherit this and need an instantiation of their own.
INSTANTIATE_TEST_SUITE_P(Drivers, EmpDtsScreenTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

// --- Adding, copying, editing and saving ------------------------------------------------------

class EmpDtsSaveTest : public EmpDtsScreenTest
{
protected:
    // The base builds the modules first, because the schemes are written through the database of
    // dmGlobal.
    void SetUp() override
    {
        EmpDtsScreenTest::SetUp();
        Database &hr = *dmGlobal->qryCmpHSch.database();
        // Both schemes are fixed and differ in their unit, Days for 1 and Hours for 2. Moving an
        // employee from one to the other is what sets off the absence conversion tested further
        // down.
        hr.execute(QStringLiteral("insert into tCmpHSch (ISchemeId, AScheme, AType, LVariableScheme) values (1, 'Standard', 'Days', 'FALSE')"));
        hr.execute(QStringLiteral("insert into tCmpHSch (ISchemeId, AScheme, AType, LVariableScheme) values (2, 'Hourly', 'Hours', 'FALSE')"));
        // The function captures this, since the counter is a member. It may therefore not outlast
        // the fixture, and TearDown releases it first.
        factory = std::make_unique<automation::ScopedFactory>(QStringLiteral("Vasselin.koAbsence"),
                                                              [this] { return std::make_shared<FixedAllowanceLibrary>(20.0, &uses); });
    }
    void TearDown() override
    {
        factory.reset();
        EmpDtsSaveTest::EmpDtsScreenTest::TearDown();
    }

    // The screen, its Add going straight on to a new employee.
    TfrmEmpDts &open()
    {
        // Hides the base's function of the same name, which is not virtual, so it has to be called
        // with its class name.
        TfrmEmpDts &f = EmpDtsScreenTest::open();
        // Replaces the search dialog with a result left at its defaults. The screen takes that as
        // a request for a new employee with nothing filled in, so the tests need not answer a
        // dialog on each Add.
        f.RunDuplicateSearch = [] { return TfrmEmpDts::DuplicateSearchResult{}; };
        return f;
    }
    Field &field(const char *column) { return list().fieldByName(QLatin1String(column)); }
    // A new employee as a user types one.
    void typeNewEmployee(const QString &staff)
    {
        // Sets the query's fields directly, so the work done when a user leaves a box is not run.
        // The query must already be inserting or editing. Number, scheme and date of joining are
        // the values whose absence the save reports.
        field("StaffNo").setAsString(staff);
        field("Surname").setAsString(QStringLiteral("Murphy"));
        field("Forenames").setAsString(QStringLiteral("Ann"));
        field("DateofJoin").setAsDateTime(day(QDate(2024, 3, 1)));
        field("ISchemeId").setAsInteger(1);
    }
    // Counts in the database and not in the list query, so an employee typed but not yet stored
    // does not count.
    int masterRows(const QString &staff)
    {
        return emp().scalar(QStringLiteral("select count(*) from Master where StaffNo = :s"), {{QStringLiteral("s"), staff}}).toInt();
    }
    // Gives an empty string when no box was shown, so it can be used in failure messages without a
    // check beforehand.
    QString lastBox() const { return dialogs->boxes().isEmpty() ? QString() : dialogs->boxes().last().text; }

    int uses = 0;
    std::unique_ptr<automation::ScopedFactory> factory;
};

// Follows a first employee from Add to the stored row and to what the save writes beside it, then
// opens everything anew to show that nothing depended on values held in memory.
TEST_P(EmpDtsSaveTest, AddSavesTheFirstEmployeeWithItsLinkRowAndAuditLine)
{
    TfrmEmpDts &f = open();
    f.cmdAdd->click();
    ASSERT_EQ(list().state(), dsInsert);
    typeNewEmployee(QStringLiteral("E1"));
    f.cmdSave->click();
    ASSERT_TRUE(dialogs->boxes().isEmpty()) << lastBox().toStdString();
    EXPECT_NE(list().state(), dsInsert);
    EXPECT_EQ(masterRows(QStringLiteral("E1")), 1);
    EXPECT_TRUE(HrLinkExists(QStringLiteral("E1")));
    EXPECT_EQ(uses, 1) << "an add always asks for the allowance";
    // Allowance 20, nothing taken or carried: the stored remaining leave.
    EXPECT_DOUBLE_EQ(emp().scalar(QStringLiteral("select LeaveRemaining from Master where StaffNo = 'E1'")).toDouble(), 20.0);
    // The display name was not typed, so a value here shows that the save worked it out.
    EXPECT_FALSE(emp().scalar(QStringLiteral("select PostName from Master where StaffNo = 'E1'")).toString().isEmpty());
    const QStringList lines = ReadAuditFile(modules->employee().zqLogFile->LogFileName());
    ASSERT_FALSE(lines.isEmpty());
    // The audit line of an added employee begins with RI, while the line of a changed one begins
    // with RM, as a later test checks.
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("RI,")) && lines.first().contains(QStringLiteral("E1"))) << lines.first().toStdString();
    EXPECT_TRUE(f.edtEmpNo->isReadOnly());

    // After a restart the employee is there and the record commands work.
    delete form.data();
    // The form has to be gone before its data module is replaced. The new module has read nothing
    // yet, so what it lists comes from the database.
    dts.reset();
    dts = std::make_unique<TdmEmpDts>();
    TfrmEmpDts &again = open();
    EXPECT_EQ(list().recordCount(), 1);
    EXPECT_EQ(staffNo(), QStringLiteral("E1"));
    EXPECT_TRUE(again.cmdEdit->isEnabled());
    EXPECT_TRUE(again.cmdCopy->isEnabled());
}

TEST_P(EmpDtsSaveTest, EachCheckShowsItsMessageInOrderAndKeepsTheTypedValues)
{
    // Already stored, so E1 can serve as the number that is taken and, at the end, as the employee
    // whose number is to be changed.
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("Surname"), QStringLiteral("Adams")},
                 {QStringLiteral("ISchemeId"), 1}, {QStringLiteral("DateOfJoin"), day(QDate(2020, 1, 1))}});
    TfrmEmpDts &f = open();
    const struct
    {
        const char *name;
        // Spoils an otherwise valid new employee. The first case clears number, scheme and date
        // together, and only the message for the number may appear, which fixes the order of the
        // checks. In the leaving case 1 February 2024 lies before the joining date of 1 March
        // 2024.
        std::function<void()> spoil;
        int message;
    } cases[] = {
        {"number before everything", [&] { field("StaffNo").clear(); field("ISchemeId").clear(); field("DateofJoin").clear(); }, 528},
        {"unknown scheme", [&] { field("ISchemeId").setAsInteger(99); }, 185},
        {"no date of joining", [&] { field("DateofJoin").clear(); }, 531},
        {"leaving before joining", [&] { field("DateofLeaving").setAsDateTime(day(QDate(2024, 2, 1))); }, 532},
        {"number taken", [&] { field("StaffNo").setAsString(QStringLiteral("E1")); }, 534},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->clear();
        f.cmdAdd->click();
        typeNewEmployee(QStringLiteral("E2"));
        c.spoil();
        f.cmdSave->click();
        ASSERT_EQ(dialogs->boxes().size(), 1);
        // Only the beginning is compared because a message can be followed by more text. For the
        // unknown scheme, message 530 follows on a new line.
        EXPECT_TRUE(lastBox().startsWith(MessageHeading(c.message) + MessageText(c.message))) << lastBox().toStdString();
        if (c.message == 185) {
            EXPECT_TRUE(lastBox().endsWith(QStringLiteral("\r\n") + MessageText(530)));
        }
        // The refused save leaves the employee in the add with the typed values, so the user can
        // correct the one value and save again.
        EXPECT_EQ(list().state(), dsInsert);
        EXPECT_EQ(field("Surname").asString(), QStringLiteral("Murphy"));
        // The scheme date was not typed. Finding 1 March 2024 in it shows that the save fills it
        // before it compares the leaving and joining dates, so it stays filled although the save
        // is refused.
        if (c.message == 532) {
            EXPECT_EQ(field("DSchEffDate").asDateTime().date(), QDate(2024, 3, 1)) << "the scheme date took the date of joining";
        }
        if (c.message == 534) {
            EXPECT_FALSE(field("PostName").asString().isEmpty()) << "the display name is set before the number is tested";
        }
        // Ends the add, so the next case starts from an unedited list.
        f.cmdCancel->click();
    }
    EXPECT_EQ(masterRows(QStringLiteral("E2")), 0);

    // The number of a stored employee cannot be changed.
    dialogs->clear();
    ASSERT_TRUE(list().locate(QStringLiteral("StaffNo"), QStringLiteral("E1")));
    f.cmdEdit->click();
    ASSERT_EQ(list().state(), dsEdit);
    // Editing starts on E1 and the number is then changed to one that is free. The refusal is
    // therefore about the change itself and not about a duplicate.
    field("StaffNo").setAsString(QStringLiteral("E7"));
    f.cmdSave->click();
    EXPECT_TRUE(lastBox().startsWith(MessageHeading(533) + MessageText(533)));
    EXPECT_EQ(list().state(), dsEdit);
    f.cmdCancel->click();
    EXPECT_EQ(masterRows(QStringLiteral("E7")), 0);
}

// Each case edits an employee of its own, so a value saved by one case cannot influence whether
// the next one asks the library.
TEST_P(EmpDtsSaveTest, OnlyChangesThatMatterAskForTheAllowance)
{
    const struct
    {
        const char *name;
        // The two unchanged cases differ in this figure only. 2.5 is exact in binary and 2.1 is
        // not, and saving an untouched 2.1 is expected to ask for the allowance again.
        double leaveCF;
        std::function<void()> change;
        bool asked;
    } cases[] = {
        {"address only", 2.0, [this] { field("Address1").setAsString(QStringLiteral("1 Main St")); }, false},
        {"2.1 carried, unchanged", 2.1, [] {}, true},
        {"2.5 carried, unchanged", 2.5, [] {}, false},
        {"date of leaving", 2.0, [this] { field("DateofLeaving").setAsDateTime(day(QDate(2025, 6, 30))); }, true},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString staff = QStringLiteral("C%1").arg(++n);
        // The stored remaining leave is 0, so the right figure found later can only come from the
        // save. The scheme date is filled in because a save would otherwise set it from the date
        // of joining, which would be a further change.
        addEmployee({{QStringLiteral("StaffNo"), staff}, {QStringLiteral("ISchemeId"), 1}, {QStringLiteral("LeaveTaken"), 5},
                     {QStringLiteral("LeaveCF"), c.leaveCF}, {QStringLiteral("LeaveAllowance"), 20},
                     {QStringLiteral("LeaveRemaining"), 0}, {QStringLiteral("DateOfJoin"), day(QDate(2020, 1, 1))},
                     {QStringLiteral("DSchEffDate"), day(QDate(2020, 1, 1))}});
    }
    TfrmEmpDts &f = open();
    // The count starts again so that the second pass meets the same staff numbers, C1 to C4, in
    // the same order as the cases.
    n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString staff = QStringLiteral("C%1").arg(++n);
        ASSERT_TRUE(list().locate(QStringLiteral("StaffNo"), staff));
        f.cmdEdit->click();
        ASSERT_EQ(list().state(), dsEdit);
        const int before = uses;
        c.change();
        f.cmdSave->click();
        ASSERT_TRUE(dialogs->boxes().isEmpty()) << lastBox().toStdString();
        // Compares with the count before the save and not with a fixed number: what matters is
        // whether the library was asked, not how often.
        EXPECT_EQ(uses > before, c.asked);
        // The remaining leave is stored after every save: 20 - 5 + carried.
        EXPECT_NEAR(emp().scalar(QStringLiteral("select LeaveRemaining from Master where StaffNo = :s"), {{QStringLiteral("s"), staff}})
                        .toDouble(),
                    15.0 + c.leaveCF, 1e-5);
    }
}

// The Service Days box turns yellow with message 859 when a save works the figure out, and an
// employee shown afterwards is red with message 860 (this site does not bring every employee's
// figure up to date daily), the saved one too when the user comes back to it.
TEST_P(EmpDtsSaveTest, TheServiceDaysColourAndHintAfterASaveAndOnMoving)
{
    // The stored figure of 5 days cannot be right for someone who joined in 2020, so a save that
    // works it out has to change the text.
    for (const char *staff : {"E1", "E2"})
        addEmployee({{QStringLiteral("StaffNo"), QLatin1String(staff)}, {QStringLiteral("Surname"), QStringLiteral("Adams")},
                     {QStringLiteral("ISchemeId"), 1}, {QStringLiteral("DateOfJoin"), day(QDate(2020, 1, 1))},
                     {QStringLiteral("DSchEffDate"), day(QDate(2020, 1, 1))}, {QStringLiteral("NServiceDays"), 5}});
    TfrmEmpDts &f = open();
    auto *tabs = f.findChild<QTabWidget *>(QStringLiteral("pgcAddInfo"));
    ASSERT_TRUE(tabs);
    QTabBar *bar = tabs->tabBar();
    // A real click brings the page to the front, so that the box is laid out and painted before
    // its colour is sampled.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabs->indexOf(f.tbsDates)).center());
    QApplication::processEvents();
    ASSERT_EQ(tabs->currentWidget(), f.tbsDates);
    // The colour the user sees: the box's background beside its text, and its hint.
    const auto look = [&f] {
        // Paints the box into an image and takes a pixel 6 from the right edge at half height,
        // clear of the text. An unexpected colour is reported by its code, so a failure shows what
        // was painted.
        const QImage image = f.edtServiceDays->grab().toImage();
        const QColor colour = image.pixelColor(image.width() - 6, image.height() / 2);
        const QString name = colour == QColor(Qt::yellow) ? QStringLiteral("yellow")
                             : colour == QColor(Qt::red)  ? QStringLiteral("red")
                                                          : colour.name();
        return name + QLatin1Char(' ') + f.edtServiceDays->toolTip();
    };
    const QString yellow = QStringLiteral("yellow ") + MessageText(859);
    const QString red = QStringLiteral("red ") + MessageText(860);
    ASSERT_EQ(staffNo(), QStringLiteral("E1"));
    EXPECT_EQ(look(), red);

    f.cmdEdit->click();
    ASSERT_EQ(list().state(), dsEdit);
    f.cmdSave->click();
    ASSERT_TRUE(dialogs->boxes().isEmpty()) << lastBox().toStdString();
    // The stored 5 days have been replaced by a figure worked out during the save, which is the
    // state that yellow stands for.
    EXPECT_NE(f.edtServiceDays->text(), QStringLiteral("5 Days"));
    EXPECT_EQ(look(), yellow);

    // Yellow belongs to the save just made and not to the employee: moving on shows red, and so
    // does coming back to E1.
    testsupport::click(f.DBNavigator->button(::DBNavigator::nbNext));
    ASSERT_EQ(staffNo(), QStringLiteral("E2"));
    EXPECT_EQ(look(), red);
    testsupport::click(f.DBNavigator->button(::DBNavigator::nbPrior));
    ASSERT_EQ(staffNo(), QStringLiteral("E1"));
    EXPECT_EQ(look(), red);
}

TEST_P(EmpDtsSaveTest, ASaveFailingAtApplyLeavesNoLinkRowAndStaysInTheAdd)
{
    TfrmEmpDts &f = open();
    f.cmdAdd->click();
    typeNewEmployee(QStringLiteral("E5"));
    // Kept and put back after the failing save, because the second save below needs the query's
    // own handler.
    const UpdateRecordEvent logged = list().onUpdateRecord;
    // The failure comes while the row is being written, after the save has passed its checks.
    // Whatever it wrote beforehand, such as the link row, has to be undone.
    list().onUpdateRecord = [](Query &, UpdateKind) -> UpdateAction { throw DbError(QStringLiteral("refused")); };
    f.cmdSave->click();
    list().onUpdateRecord = logged;
    EXPECT_NE(list().state(), dsBrowse) << "the add goes on";
    EXPECT_TRUE(lastBox().contains(QStringLiteral("refused"))) << lastBox().toStdString();
    EXPECT_FALSE(HrLinkExists(QStringLiteral("E5")));
    EXPECT_EQ(masterRows(QStringLiteral("E5")), 0);
    // The typed employee is still there; the next save stores it.
    dialogs->clear();
    f.cmdSave->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << lastBox().toStdString();
    EXPECT_TRUE(HrLinkExists(QStringLiteral("E5")));
    EXPECT_EQ(masterRows(QStringLiteral("E5")), 1);
}

TEST_P(EmpDtsSaveTest, ACopyTakesANewNumberTodayTheChosenClassAndChildRowsWithNewKeys)
{
    // Has a class, a joining date and a leaving date, the three values in which the copy must
    // differ from its source.
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("Surname"), QStringLiteral("Adams")},
                 {QStringLiteral("JobTitle"), QStringLiteral("Clerk")}, {QStringLiteral("ISchemeId"), 1}, {QStringLiteral("ABSClass"), QStringLiteral("A")},
                 {QStringLiteral("DateOfJoin"), day(QDate(2010, 1, 1))}, {QStringLiteral("DateOfLeaving"), day(QDate(2020, 1, 1))}});
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E2")}, {QStringLiteral("Surname"), QStringLiteral("Brown")},
                 {QStringLiteral("ISchemeId"), 1}, {QStringLiteral("ABSClass"), QStringLiteral("B")}});
    // Each of these tables gets one row for E1, with the keys 70 to 73. The copy must get a row in
    // each, under a key of its own.
    const QStringList tables{QStringLiteral("Bank"), QStringLiteral("Emergenc"), QStringLiteral("Training"), QStringLiteral("Payhist")};
    for (int i = 0; i < tables.size(); ++i)
        testsupport::TestSite::insertRow(emp(), tables[i], {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), 70 + i}});
    // With generation on, the copy receives a number by itself. The last part of the test switches
    // it off.
    IniFile(GlobalIniFileName()).writeBool(QStringLiteral("StaffNo"), QStringLiteral("GenerateStaffNo"), true);
    TfrmEmpDts &f = open();
    ASSERT_TRUE(list().locate(QStringLiteral("StaffNo"), QStringLiteral("E1")));
    QString offered;
    testsupport::whenModal([&](QWidget *w) {
        auto *choice = qobject_cast<TfrmSelDropDown *>(w);
        ASSERT_NE(choice, nullptr);
        offered = choice->lblCaption->text();
        // Picks a class other than the source's A, so the B found in the copy must come from this
        // answer. cmdDelete is the button that confirms the choice in this use of the dialog.
        choice->cboSelect->setCurrentText(QStringLiteral("B"));
        choice->cmdDelete->click();
    });
    f.cmdCopy->click();
    ASSERT_EQ(list().state(), dsInsert) << lastBox().toStdString();
    EXPECT_EQ(offered, QStringLiteral("Please select new classification "));
    const QString copy = staffNo();
    EXPECT_FALSE(copy.isEmpty());
    EXPECT_NE(copy, QStringLiteral("E1"));
    EXPECT_EQ(field("Surname").asString(), QStringLiteral("Adams"));
    EXPECT_EQ(field("JobTitle").asString(), QStringLiteral("Clerk"));
    EXPECT_EQ(field("ABSClass").asString(), QStringLiteral("B"));
    EXPECT_EQ(field("DateofJoin").asDateTime(), wallclock::today().startOfDay()) << "today, as a typed date: no time of day";
    EXPECT_TRUE(field("DateofLeaving").isNull());
    f.cmdSave->click();
    ASSERT_TRUE(dialogs->boxes().isEmpty()) << lastBox().toStdString();
    EXPECT_EQ(masterRows(copy), 1);
    EXPECT_EQ(emp().scalar(QStringLiteral("select DateofJoin from Master where StaffNo = :s"), {{QStringLiteral("s"), copy}}).toDateTime(),
              wallclock::today().startOfDay());
    // The source's number is held from Copy until the employee is saved or cancelled. It is
    // checked after both, so that a later Add does not find a source left over.
    EXPECT_TRUE(f.CopySourceStaffNo.isEmpty());
    for (int i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(tables[i].toStdString());
        const ResultSet rows = emp().select(QStringLiteral("select IKey from ") + tables[i] + QStringLiteral(" where StaffNo = :s"),
                                            {{QStringLiteral("s"), copy}});
        ASSERT_EQ(rows.rows.size(), 1);
        EXPECT_NE(rows.rows.first().first().toInt(), 70 + i) << "a copied row gets its own key";
        // The source keeps exactly one row in each table, so rows were copied and not moved.
        EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from ") + tables[i] + QStringLiteral(" where StaffNo = 'E1'")).toInt(), 1);
    }

    // Without generation the copy's number is empty and must be typed.
    IniFile(GlobalIniFileName()).writeBool(QStringLiteral("StaffNo"), QStringLiteral("GenerateStaffNo"), false);
    // cmdCopy goes on without a class being picked in this test. The handler is registered again
    // because the second copy opens a new dialog.
    testsupport::whenModal([](QWidget *w) { qobject_cast<TfrmSelDropDown *>(w)->cmdCopy->click(); });
    f.cmdCopy->click();
    ASSERT_EQ(list().state(), dsInsert);
    EXPECT_EQ(staffNo(), QString());
    f.cmdSave->click();
    EXPECT_TRUE(lastBox().startsWith(MessageHeading(528) + MessageText(528)));
    f.cmdCancel->click();
    EXPECT_TRUE(f.CopySourceStaffNo.isEmpty());
}

TEST_P(EmpDtsSaveTest, AnotherUsersLockRefusesTheEditAndSurvivesACancelledAdd)
{
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("ISchemeId"), 1}});
    TfrmEmpDts &f = open();
    // The lock is taken in another user's name with the same lock identifier as the screen uses,
    // so to the screen it looks like a colleague editing E1.
    ASSERT_TRUE(LockEmployeeRecord(QStringLiteral("E1"), f.LockId, QStringLiteral("BOB")));
    f.cmdEdit->click();
    EXPECT_NE(list().state(), dsEdit);
    EXPECT_TRUE(lastBox().startsWith(MessageHeading(792) + MessageText(792) + QStringLiteral(" BOB"))) << lastBox().toStdString();
    // Adding does not depend on the locked row. Cancelling the add must not release a lock that
    // belongs to someone else, which the check of the holder confirms.
    f.cmdAdd->click();
    ASSERT_EQ(list().state(), dsInsert);
    f.cmdCancel->click();
    QString holder;
    EXPECT_TRUE(IsEmployeeRecordLocked(QStringLiteral("E1"), f.LockTestId, holder));
    EXPECT_EQ(holder, QStringLiteral("BOB"));
}

TEST_P(EmpDtsSaveTest, ADuplicateSearchCancelsStartsWithTheSearchedValuesOrOpensThePerson)
{
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("Surname"), QStringLiteral("Adams")}, {QStringLiteral("ISchemeId"), 1}});
    TfrmEmpDts &f = open();
    // The result value decides what Add does: 0 gives up, the default starts a new employee with
    // the values searched for, and 2 opens an existing person.
    f.RunDuplicateSearch = [] { return [] { TfrmEmpDts::DuplicateSearchResult r; r.result = 0; return r; }(); };
    f.cmdAdd->click();
    EXPECT_EQ(list().state(), dsBrowse);
    EXPECT_EQ(list().recordCount(), 1);

    f.RunDuplicateSearch = [] { return [] { TfrmEmpDts::DuplicateSearchResult r; r.surname = QStringLiteral("Murphy"); return r; }(); };
    f.cmdAdd->click();
    ASSERT_EQ(list().state(), dsInsert);
    EXPECT_EQ(field("Surname").asString(), QStringLiteral("Murphy"));
    // Values that were not part of the search stay null and are not stored as empty text or an
    // empty date.
    EXPECT_TRUE(field("Forenames").isNull());
    EXPECT_TRUE(field("DOB").isNull());
    f.cmdCancel->click();

    // A person of this database is opened for editing.
    f.RunDuplicateSearch = [] {
        // The database name has to be the current one as well as the number known here, since the
        // person found may belong to another database.
        return [] { TfrmEmpDts::DuplicateSearchResult r; r.result = 2; r.databaseName = GetCurrentDatabaseName(); r.staffNo = QStringLiteral("E1"); return r; }();
    };
    f.cmdAdd->click();
    EXPECT_EQ(list().state(), dsEdit);
    EXPECT_EQ(staffNo(), QStringLiteral("E1"));
    f.cmdCancel->click();
}

TEST_P(EmpDtsSaveTest, AnInvalidPpsNumberIsReportedAfterTheSaveAndAnotherSchemeUnitStoresNothing)
{
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("ISchemeId"), 1}, {QStringLiteral("DateOfJoin"), day(QDate(2020, 1, 1))},
                 {QStringLiteral("DSchEffDate"), day(QDate(2020, 1, 1))}});
    TfrmEmpDts &f = open();
    f.cmdEdit->click();
    ASSERT_EQ(list().state(), dsEdit);
    // The unit is remembered when the edit begins, because by the time of the save the field
    // already holds the new scheme. Comparing the two shows whether days have to become hours.
    EXPECT_EQ(f.EditStartSchemeUnit, QStringLiteral("Days"));
    // From days to hours: the absences would need converting, so nothing is stored.
    field("ISchemeId").setAsInteger(2);
    f.cmdSave->click();
    // No conversion function is set in this test, so the save can only refuse. The edit stays open
    // and the stored scheme remains 1.
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(lastBox().contains(QStringLiteral("not available yet"))) << lastBox().toStdString();
    EXPECT_EQ(list().state(), dsEdit);
    EXPECT_EQ(emp().scalar(QStringLiteral("select ISchemeId from Master where StaffNo = 'E1'")).toInt(), 1);

    // Back to its own scheme with a PPS number that fails the check: stored, then reported
    // (the payroll table that is missing here is passed over).
    dialogs->clear();
    field("ISchemeId").setAsInteger(1);
    // The quote makes the number fail its check and also tests that the value is stored exactly as
    // typed. An invalid number is reported but does not stop the save.
    field("NInumber").setAsString(QStringLiteral("1234'567"));
    f.cmdSave->click();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(lastBox(), QStringLiteral("Invalid PPS No : 1234'567 for Employee : E1 and should be corrected"));
    EXPECT_EQ(emp().scalar(QStringLiteral("select NInumber from Master where StaffNo = 'E1'")).toString(), QStringLiteral("1234'567"));
    EXPECT_NE(list().state(), dsEdit);
}

TEST_P(EmpDtsSaveTest, AnotherSchemeUnitConvertsTheAbsencesFirstAndStoresOnceConverted)
{
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("ISchemeId"), 1}, {QStringLiteral("DateOfJoin"), day(QDate(2020, 1, 1))},
                 {QStringLiteral("DSchEffDate"), day(QDate(2020, 1, 1))}});
    // The conversion hook is static on the form and refers to local variables here. Clearing it in
    // a destructor also works when an assertion ends the test early, so a later test cannot call
    // into variables that are gone.
    struct Unhook
    {
        ~Unhook() { TfrmEmpDts::PlanAbsenceUnitsConversion = {}; }
    } unhook;
    QList<bool> asked;
    bool converted = false;
    int conversions = 0;
    // Planning and converting are separate steps. The hook returns an empty function while the
    // user has not finished, which makes the save refuse, and otherwise a function that the save
    // runs. The list records how often planning was asked for and in which direction.
    TfrmEmpDts::PlanAbsenceUnitsConversion = [&](Query &master, bool toHours) {
        EXPECT_EQ(master.fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E1"));
        asked << toHours;
        return converted ? TfrmEmpDts::AbsenceUnitsConversion([&](Query &, QObject *) { ++conversions; })
                         : TfrmEmpDts::AbsenceUnitsConversion();
    };
    TfrmEmpDts &f = open();
    f.cmdEdit->click();
    field("ISchemeId").setAsInteger(2);
    // The conversion was not finished: nothing stored, the edit stays.
    f.cmdSave->click();
    // One request, with true for a change from days to hours.
    EXPECT_EQ(asked, QList<bool>{true});
    EXPECT_EQ(list().state(), dsEdit);
    EXPECT_EQ(emp().scalar(QStringLiteral("select ISchemeId from Master where StaffNo = 'E1'")).toInt(), 1);
    converted = true;
    f.cmdSave->click();
    EXPECT_EQ(asked.size(), 2);
    // Planning was asked for twice, but the first answer held nothing to run, so one conversion
    // took place.
    EXPECT_EQ(conversions, 1);
    EXPECT_NE(list().state(), dsEdit);
    EXPECT_EQ(emp().scalar(QStringLiteral("select ISchemeId from Master where StaffNo = 'E1'")).toInt(), 2);
}

// A save that the screen's base would refuse (a mandatory field left empty) is refused before
// the user is asked how to convert the absences.
TEST_P(EmpDtsSaveTest, AMandatoryFieldLeftEmptyStopsTheSaveBeforeTheAbsencesAreConverted)
{
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("ISchemeId"), 1}, {QStringLiteral("DateOfJoin"), day(QDate(2020, 1, 1))},
                 {QStringLiteral("DSchEffDate"), day(QDate(2020, 1, 1))}, {QStringLiteral("JobTitle"), QStringLiteral("Fitter")}});
    // Makes the job title mandatory. The return value of 1 matches the one field passed in.
    ASSERT_EQ(mandatory::Save(*dmGlobal->qryCmpHSch.database(), QStringLiteral("Master"),
                              {{QStringLiteral("Job Title"), QStringLiteral("JobTitle"), true}}),
              1);
    struct Unhook
    {
        ~Unhook() { TfrmEmpDts::PlanAbsenceUnitsConversion = {}; }
    } unhook;
    int conversions = 0;
    // Here the counter counts the requests for a plan. The function returned does nothing but is
    // not empty, so the save takes the conversion as settled.
    TfrmEmpDts::PlanAbsenceUnitsConversion = [&](Query &, bool) {
        ++conversions;
        return TfrmEmpDts::AbsenceUnitsConversion([](Query &, QObject *) {});
    };
    TfrmEmpDts &f = open();
    f.cmdEdit->click();
    ASSERT_EQ(list().state(), dsEdit);
    field("ISchemeId").setAsInteger(2);
    // Both conditions hold at once: a change of unit and an empty mandatory field. The counter
    // staying at 0 shows which one the save looks at first.
    field("JobTitle").clear();
    f.cmdSave->click();
    EXPECT_EQ(conversions, 0);
    ASSERT_FALSE(dialogs->boxes().isEmpty());
    EXPECT_TRUE(lastBox().endsWith(MessageText(91))) << lastBox().toStdString();
    EXPECT_EQ(list().state(), dsEdit);

    // Filled in, the save converts once and stores the new scheme.
    dialogs->clear();
    field("JobTitle").setAsString(QStringLiteral("Fitter"));
    f.cmdSave->click();
    EXPECT_EQ(conversions, 1);
    EXPECT_NE(list().state(), dsEdit);
    EXPECT_EQ(emp().scalar(QStringLiteral("select ISchemeId from Master where StaffNo = 'E1'")).toInt(), 2);
}

TEST_P(EmpDtsSaveTest, TheEmployeeSearchFindsNamesAnywhereDatesOnTheDayOrNobody)
{
    // The search reads the register of links, so no employee rows are needed. Murphy and McMurray
    // both contain "mur" in different places and cases, and E1 and E3 share a date of birth but
    // not a gender.
    RegisterHrLink(QStringLiteral("E1"), QStringLiteral("Ms A Murphy"), QStringLiteral("Ann"), QStringLiteral("Murphy"), QStringLiteral("Female"),
                   QDate(1980, 5, 6));
    RegisterHrLink(QStringLiteral("E2"), QStringLiteral("Mr B McMurray"), QStringLiteral("Bob"), QStringLiteral("McMurray"), QStringLiteral("Male"),
                   QDate(1975, 1, 2));
    RegisterHrLink(QStringLiteral("E3"), QStringLiteral("Mr C Adams"), QStringLiteral("Carl"), QStringLiteral("Adams"), QStringLiteral("Male"),
                   QDate(1980, 5, 6));
    // Used without being run as a modal dialog, so the buttons can be clicked directly and the
    // pages looked at in between.
    TfrmSelDup w;
    const struct
    {
        const char *name;
        std::function<void()> fill;
        int found;
    } cases[] = {
        {"mur anywhere", [&] { w.cbxSurname->setChecked(true); w.edtSurname->setText(QStringLiteral("mur")); }, 2},
        {"date on the day", [&] { w.cbxDOB->setChecked(true); w.edtDOB->setDate(QDate(1980, 5, 6)); }, 2},
        {"date and gender", [&] { w.cbxDOB->setChecked(true); w.edtDOB->setDate(QDate(1980, 5, 6)); w.cbxGender->setChecked(true); w.cboGender->setCurrentText(QStringLiteral("Male")); }, 1},
        {"a quote is only a value", [&] { w.cbxSurname->setChecked(true); w.edtSurname->setText(QStringLiteral("O'Brien")); }, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Returns to the search page from the results of the case before. The boxes are then
        // unticked, so each case searches by its own conditions only.
        w.cmdBack->click();
        for (QCheckBox *b : {w.cbxDOB, w.cbxSurname, w.cbxForename, w.cbxGender})
            b->setChecked(false);
        c.fill();
        w.cmdNext->click();
        ASSERT_TRUE(dialogs->boxes().isEmpty()) << lastBox().toStdString();
        EXPECT_EQ(w.pgcWizard->currentWidget(), w.tbsDisplay);
        EXPECT_EQ(w.dbgSelect->rowCount(), c.found);
        EXPECT_FALSE(w.cmdNext->isEnabled());
        // With nobody found there is nobody to edit, so the button disappears and the result line
        // says so. One match is worded in the singular.
        EXPECT_EQ(w.cmdEdit->isHidden(), c.found == 0);
        EXPECT_EQ(w.lblResult->text(), c.found == 0   ? QStringLiteral("No Matches found")
                                       : c.found == 1 ? QStringLiteral("1 Match found")
                                                      : QString::number(c.found) + QStringLiteral(" Matches found"));
    }
    // A ticked box left empty, and no box ticked, are refused before any search.
    w.cmdBack->click();
    for (QCheckBox *b : {w.cbxDOB, w.cbxSurname, w.cbxForename, w.cbxGender})
        b->setChecked(false);
    w.cbxForename->setChecked(true);
    w.cmdNext->click();
    EXPECT_EQ(lastBox(), QStringLiteral("Fornames must be entered if Forenames is a search parameter"));
    w.cbxForename->setChecked(false);
    w.cmdNext->click();
    EXPECT_EQ(lastBox(), MessageText(879));
    // The refused searches leave the wizard on its first page, ready for correction.
    EXPECT_EQ(w.pgcWizard->currentWidget(), w.tbsSelect);
    // Edit of a person of this database ends the wizard without a question.
    w.cbxSurname->setChecked(true);
    w.edtSurname->setText(QStringLiteral("adams"));
    w.cmdNext->click();
    // Boxes from the refusals above are still recorded, so the count is taken first and must not
    // grow.
    const int asked = dialogs->boxes().size();
    w.cmdEdit->click();
    EXPECT_EQ(dialogs->boxes().size(), asked);
    // The wizard ends with result 1. NewEmployee is what tells editing the person found apart from
    // starting a new one, and StaffNo names that person. The lower-case "adams" found Adams.
    EXPECT_EQ(w.modalResult(), 1);
    EXPECT_EQ(w.StaffNo, QStringLiteral("E3"));
    EXPECT_FALSE(w.NewEmployee);
}

TEST_P(EmpDtsSaveTest, ARestrictedNewEmployeeIsHiddenFromTheTickedUsers)
{
    Database &central = EmpDtsScreenTest::central();
    // Ann and Bob, users of the product the administrator added; Cal a user of another product
    // of the suite, whose row the suite's own user administration writes.
    for (const auto &[code, security] : {std::pair{"ANN", "S1"}, std::pair{"BOB", "S2"}}) {
        ASSERT_EQ(useradmin::AddUser(central, QLatin1String(code), false), QString());
        testsupport::setSecurityCode(central, QLatin1String(code), QLatin1String(security));
    }
    // This row belongs to another system. The dialog has to leave CAL out, which the expected list
    // of three users confirms.
    testsupport::TestSite::insertRow(central, QStringLiteral("USERS"),
                                     {{QStringLiteral("ASystem"), QStringLiteral("Payroll")}, {QStringLiteral("cUserCode"), QStringLiteral("CAL")},
                                      {QStringLiteral("ASecurityCode"), QStringLiteral("S3")}});
    IniFile(GlobalIniFileName()).writeBool(QStringLiteral("General"), QStringLiteral("RestrictNewEmployee"), true);
    TfrmEmpDts &f = open();
    QStringList listed;
    QString name;
    // The first pass cancels the restriction dialog for E1 and the second confirms it for E2, with
    // the same tick set in both, so only the button makes the difference.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        // Answers the restriction dialog whenever it is shown during the save.
        QTimer poll;
        // The save runs the dialog's event loop, in which the timer fires. Ticks that find no
        // restriction dialog in front do nothing, so the timer can be started before the save is
        // clicked.
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *d = qobject_cast<TfrmRestrictUserlist *>(QApplication::activeModalWidget());
            if (!d)
                return;
            // Emptied on each tick that finds the dialog, so the names are not collected twice.
            listed.clear();
            for (int i = 0; i < d->lvwUsers->topLevelItemCount(); ++i)
                listed << d->lvwUsers->topLevelItem(i)->text(0);
            name = d->lblName->text();
            for (int i = 0; i < d->lvwUsers->topLevelItemCount(); ++i)
                if (d->lvwUsers->topLevelItem(i)->text(0) == QLatin1String("BOB"))
                    d->lvwUsers->topLevelItem(i)->setCheckState(0, Qt::Checked);
            (confirm ? d->cmdOK : d->cmdCancel)->click();
        });
        poll.start();
        f.cmdAdd->click();
        const QString staff = confirm ? QStringLiteral("E2") : QStringLiteral("E1");
        typeNewEmployee(staff);
        f.cmdSave->click();
        poll.stop();
        // The employee is stored in both passes: cancelling the restriction does not undo the
        // save.
        EXPECT_EQ(masterRows(staff), 1);
        // Only this product's users: the site's administrator, Ann and Bob.
        QStringList expected{GetWindowsUserName(), QStringLiteral("ANN"), QStringLiteral("BOB")};
        // Compared as sets because the order of the users does not matter here. The size check
        // adds that no name is listed twice.
        EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()), QSet<QString>(expected.begin(), expected.end()));
        EXPECT_EQ(listed.size(), 3);
        EXPECT_EQ(name, QStringLiteral("Ann Murphy's record."));
    }
    const ResultSet rows = central.select(QStringLiteral("select AUserCode, StaffNo from TsecRec"));
    ASSERT_EQ(rows.rows.size(), 1);
    // A single row exists, from the confirmed pass. It holds Bob's security code S2 and not his
    // user code, so the restriction applies to that code.
    EXPECT_EQ(rows.rows.first().value(0).toString() + QLatin1Char('/') + rows.rows.first().value(1).toString(), QStringLiteral("S2/E2"));
    // The data module reads the same row back: E2 is hidden for S2, and nobody is hidden for S1.
    EXPECT_EQ(dts->SecuredStaffList(QStringLiteral("S2")), QStringList{QStringLiteral("E2")});
    EXPECT_TRUE(dts->SecuredStaffList(QStringLiteral("S1")).isEmpty());
    IniFile(GlobalIniFileName()).writeBool(QStringLiteral("General"), QStringLiteral("RestrictNewEmployee"), false);
}

TEST_P(EmpDtsSaveTest, ANewJobTitleOffersItsMissingTrainingAndTheCoursesWithoutIt)
{
    testsupport::TestSite::createTables(emp(), QStringLiteral("Employee"), {QStringLiteral("TEmpTpl")});
    Database &hr = *dmGlobal->qryCmpTJob.database();
    for (const auto &[id, course] : {std::pair{1, "First Aid"}, std::pair{2, "Safety"}, std::pair{3, "Induction"}})
        hr.execute(QStringLiteral("insert into tCmpTCrs (ICourseID, ACourse) values (:i, :c)"),
                         {{QStringLiteral("i"), id}, {QStringLiteral("c"), QString::fromLatin1(course)}});
    // Each subject is to be completed within 30 days and has a duration of 2.5. First Aid has two
    // subjects, so one of them can be done while the other is still open.
    for (const auto &[id, subject] : {std::pair{1, "CPR"}, std::pair{1, "Burns"}, std::pair{2, "Fire"}, std::pair{3, "Welcome"}})
        hr.execute(QStringLiteral("insert into tCmpTSub (ICourseID, ASubject, ICompletionPeriod, NDuration) values (:i, :s, 30, 2.5)"),
                         {{QStringLiteral("i"), id}, {QStringLiteral("s"), QString::fromLatin1(subject)}});
    // Course 1 is meant for nurses and course 2 for every job title. A nurse therefore needs CPR,
    // Burns and Fire. Fire is planned and Burns is done in the rows below, which leaves CPR.
    for (const auto &[id, title] : {std::pair{1, "NURSE"}, std::pair{2, "<<ALL>>"}, std::pair{3, "Porter"}})
        hr.execute(QStringLiteral("insert into tCmpTJob (ICourseID, AJobTitle) values (:i, :t)"),
                         {{QStringLiteral("i"), id}, {QStringLiteral("t"), QString::fromLatin1(title)}});
    // Planned and done already; the same subject under another course does not count.
    emp().execute(QStringLiteral("insert into TEmpTpl (StaffNo, IKey, ACourse, ASubject) values ('E1', 901, 'Safety', 'Fire')"));
    emp().execute(QStringLiteral("insert into TEmpTpl (StaffNo, IKey, ACourse, ASubject) values ('E1', 902, 'Induction', 'CPR')"));
    emp().execute(QStringLiteral("insert into Training (StaffNo, IKey, ACourse, ASubject) values ('E1', 903, 'First Aid', 'Burns')"));
    // Switches on the second dialog, which offers to link the new job title to further courses.
    IniFile(GlobalIniFileName()).writeBool(QStringLiteral("General"), QStringLiteral("AutoAddJobTitles"), true);

    QStringList offered, courses;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *d = qobject_cast<TfrmEmpTJob *>(modal)) {
            // A list already filled means the first OK did not close the dialog. The recorded
            // boxes are reported as the reason and the dialog is cancelled, so that the test ends
            // instead of waiting for ever.
            if (!offered.isEmpty()) {
                { QStringList all; for (const auto &b : dialogs->boxes()) all << b.text; ADD_FAILURE() << "planning refused: " << all.join(QLatin1Char('|')).toStdString(); }
                d->cmdCANCEL->click();
                return;
            }
            for (int i = 0; i < d->lstTraining->topLevelItemCount(); ++i)
                offered << d->lstTraining->topLevelItem(i)->text(1) + QLatin1Char('/') + d->lstTraining->topLevelItem(i)->text(2);
            d->cmdOK->click();
        } else if (auto *a = qobject_cast<TfrmAddCmpTCrs *>(modal)) {
            for (int i = 0; i < a->lstCourses->count(); ++i)
                courses << a->lstCourses->item(i)->text();
            // Selecting and then unselecting everything has to leave no course ticked. After that
            // a single tick decides what is stored.
            a->popSelectAll->trigger();
            a->popUnselectAll->trigger();
            EXPECT_TRUE(a->CheckedCourseIds().isEmpty());
            a->lstCourses->item(0)->setCheckState(Qt::Checked); // Induction
            a->cmdOK->click();
        }
    });
    TfrmEmpDts &f = open();
    f.cmdAdd->click();
    typeNewEmployee(QStringLiteral("E1"));
    // Written differently from the stored NURSE, so finding the course shows that job titles are
    // compared without regard to case.
    field("JobTitle").setAsString(QStringLiteral("Nurse"));
    poll.start();
    f.cmdSave->click();
    poll.stop();
    EXPECT_EQ(masterRows(QStringLiteral("E1")), 1) << lastBox().toStdString();
    // Burns and Fire drop out, while CPR stays: its planned row belongs to Induction and not to
    // First Aid. Course and subject have to match together.
    EXPECT_EQ(offered, QStringList{QStringLiteral("First Aid/CPR")});
    const ResultSet planned = emp().select(QStringLiteral("select DCompleteBy, NDuration from TEmpTpl where ACourse = 'First Aid' and ASubject = 'CPR'"));
    ASSERT_EQ(planned.rows.size(), 1);
    // The completion date is today plus the subject's 30 days, and its duration of 2.5 is expected
    // as 2 in the planned row.
    EXPECT_EQ(planned.rows.first().value(0).toDateTime().date(), wallclock::today().addDays(30));
    EXPECT_DOUBLE_EQ(planned.rows.first().value(1).toDouble(), 2.0);
    // First Aid is absent because it is already linked to nurses. Safety is offered although it
    // applies to all titles. The names come in alphabetical order, so the first item is Induction,
    // course 3.
    EXPECT_EQ(courses, (QStringList{QStringLiteral("Induction"), QStringLiteral("Safety")}));
    // One link was added to the three that were there, with the job title spelled as in the
    // employee's record.
    EXPECT_EQ(hr.scalar(QStringLiteral("select count(*) from tCmpTJob where ICourseID = 3 and AJobTitle = 'Nurse'")).toInt(), 1);
    EXPECT_EQ(hr.scalar(QStringLiteral("select count(*) from tCmpTJob")).toInt(), 4);
    IniFile(GlobalIniFileName()).writeBool(QStringLiteral("General"), QStringLiteral("AutoAddJobTitles"), false);
}

// The Allowances page: the history and scheme grids, the absences behind a row, the extra
// figures of a fixed scheme and more schemes for the employee.
TEST_P(EmpDtsSaveTest, TheAllowancesPageShowsEditsAndAssignsTheEmployeesSchemes)
{
    testsupport::TestSite::createTables(emp(), QStringLiteral("Employee"), {QStringLiteral("AbsSchemes"), QStringLiteral("EmpEOY")});
    TdmEmpTrk trk;
    Database &hr = *dmGlobal->qryCmpASch.database();
    // Annual and Study have fixed periods and Sick is rolling. Study is given to nobody at first,
    // so it is the one scheme left to assign later.
    for (const auto &[id, name, rolling] : {std::tuple{10, "Annual", "False"}, std::tuple{11, "Sick", "True"}, std::tuple{12, "Study", "False"}})
        testsupport::TestSite::insertRow(hr, QStringLiteral("tCmpASch"),
                                         {{QStringLiteral("ISCHEMEID"), id}, {QStringLiteral("ASCHEME"), QString::fromLatin1(name)},
                                          {QStringLiteral("ATYPE"), QStringLiteral("Days")}, {QStringLiteral("lrolling"), QString::fromLatin1(rolling)},
                                          {QStringLiteral("ilength"), 12}, {QStringLiteral("aperiod"), QStringLiteral("Months")},
                                          {QStringLiteral("dstart"), day(QDate(2024, 1, 1))}, {QStringLiteral("dend"), day(QDate(2024, 12, 31))}});
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("Surname"), QStringLiteral("Adams")},
                 {QStringLiteral("Forenames"), QStringLiteral("Ann")}, {QStringLiteral("DateOfJoin"), day(QDate(2020, 1, 1))}});
    addEmployee({{QStringLiteral("StaffNo"), QStringLiteral("E2")}, {QStringLiteral("Surname"), QStringLiteral("Brown")}});
    // Annual (fixed), Sick (rolling) and a row whose scheme 99 was deleted.
    for (const auto &[key, id, name, figure] : {std::tuple{901, 10, "Annual", 20.0}, std::tuple{902, 11, "Sick", 5.0}, std::tuple{903, 99, "Gone", 7.0}})
        testsupport::TestSite::insertRow(emp(), QStringLiteral("AbsSchemes"),
                                         {{QStringLiteral("staffno"), QStringLiteral("E1")}, {QStringLiteral("ikey"), key},
                                          {QStringLiteral("ischemeid"), id}, {QStringLiteral("aname"), QString::fromLatin1(name)},
                                          {QStringLiteral("nAllowance"), figure}, {QStringLiteral("nCF"), 2}, {QStringLiteral("nextra"), 1},
                                          {QStringLiteral("ntaken"), 0}, {QStringLiteral("nremaining"), figure + 3}});
    testsupport::TestSite::insertRow(emp(), QStringLiteral("EmpEOY"),
                                     {{QStringLiteral("STAFFNO"), QStringLiteral("E1")}, {QStringLiteral("IKEY"), 1},
                                      {QStringLiteral("AllowanceName"), QStringLiteral("Holiday")}, {QStringLiteral("PeriodStart"), day(QDate(2023, 1, 1))},
                                      {QStringLiteral("PeriodEnd"), day(QDate(2023, 12, 31))}, {QStringLiteral("Allowance"), 25},
                                      {QStringLiteral("CarryForward"), 0}, {QStringLiteral("extradays"), 0}, {QStringLiteral("AllowanceUsed"), 20},
                                      {QStringLiteral("Allowanceremaining"), 5}});
    // Two days in March 2024, inside the fixed year of Annual, so the absence belongs to that row
    // of the grid.
    testsupport::TestSite::insertRow(emp(), QStringLiteral("Absence"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), 1},
                                      {QStringLiteral("StartDate"), day(QDate(2024, 3, 4))}, {QStringLiteral("EndDate"), day(QDate(2024, 3, 5))},
                                      {QStringLiteral("NDays"), 2}, {QStringLiteral("AReason"), QStringLiteral("Flu")}});

    // These hooks are static and refer to local variables of the test, so they are cleared however
    // the test ends.
    struct Unhook
    {
        ~Unhook()
        {
            TfrmEmpDts::ShowAbsences = {};
            TfrmEmpDts::EditSchemeExtras = {};
            TfrmEmpDts::PickSchemes = {};
        }
    } unhook;
    QList<QStringList> shownAbsences;
    QString shownTitle;
    // Records what would have been shown, so no window opens and the rows can be compared.
    TfrmEmpDts::ShowAbsences = [&](const QString &title, const QStringList &, const QList<QStringList> &rows) {
        shownTitle = title;
        shownAbsences = rows;
    };
    int edits = 0;
    // The figures come in as stored and go out changed. Returning true accepts them. Using
    // different new values for the two would reveal a swap between extra and carried days.
    TfrmEmpDts::EditSchemeExtras = [&](double &extra, double &carried) {
        ++edits;
        EXPECT_EQ(extra, 1);
        EXPECT_EQ(carried, 2);
        extra = 4;
        carried = 3;
        return true;
    };
    QStringList offered;
    // Ticks each scheme offered, so whatever is still open gets assigned.
    TfrmEmpDts::PickSchemes = [&](const QStringList &names, const QStringList &ids, QStringList &ticked) {
        offered = names;
        ticked = ids;
        return true;
    };

    TfrmEmpDts &f = open();
    ASSERT_EQ(staffNo(), QStringLiteral("E1"));
    auto *tabs = f.findChild<QTabWidget *>(QStringLiteral("pgcDetails"));
    ASSERT_TRUE(tabs);
    tabs->setCurrentWidget(f.findChild<QWidget *>(QStringLiteral("tbsAllow")));
    QApplication::processEvents();
    auto *hist = f.findChild<QTableWidget *>(QStringLiteral("grdHist"));
    auto *allow = f.findChild<QTableWidget *>(QStringLiteral("grdAllow"));
    ASSERT_TRUE(hist && allow);
    // Reads a grid row as texts. A cell without an item counts as empty, so the row always has one
    // entry for each column.
    const auto row = [](QTableWidget *grid, int r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        return cells;
    };
    ASSERT_EQ(hist->rowCount(), 1);
    // The dates appear as day, month and year, and the figures are those stored, in the order of
    // the grid's columns.
    EXPECT_EQ(row(hist, 0), (QStringList{"Holiday", "01/01/2023", "31/12/2023", "25", "0", "0", "20", "5"}));
    ASSERT_EQ(allow->rowCount(), 3);
    // Annual, Gone, Sick by name: fixed figures as stored, the deleted scheme's own figures, rolling from a year back.
    EXPECT_EQ(row(allow, 0), (QStringList{"Annual", "01/01/2024", "31/12/2024", "20", "2", "1", "0", "23", "Fixed", "10"}));
    // Scheme 99 has no definition, so there are no dates to show and its type is Unknown. The
    // figures still come from the employee's row: 7 + 2 + 1 - 0 leaves 10.
    EXPECT_EQ(row(allow, 1), (QStringList{"Gone", "", "", "7", "2", "1", "0", "10", "Unknown", "99"}));
    const QDate today = wallclock::today();
    // A rolling scheme has no fixed dates: its period starts 12 months back, as PeriodStartDate
    // works out, and ends today.
    EXPECT_EQ(row(allow, 2).mid(1, 2), (QStringList{PeriodStartDate(12, QStringLiteral("Months"), today).toString("dd/MM/yyyy"),
                                                     today.toString("dd/MM/yyyy")}));
    // The stored 2 carried and 1 extra do not count for a rolling scheme, so both columns show 0.
    EXPECT_EQ(row(allow, 2).mid(4, 2), (QStringList{"0", "0"}));
    EXPECT_EQ(row(allow, 2).value(8), QStringLiteral("Rolling"));

    const auto trigger = [&f](const char *name) { f.findChild<QAction *>(QLatin1String(name))->trigger(); };
    // The absences behind the fixed row.
    allow->selectRow(0);
    trigger("ViewAbsence1");
    // The title names the employee as number, forename and surname, beginning with a space.
    EXPECT_EQ(shownTitle, QStringLiteral(" for E1 - Ann Adams"));
    ASSERT_EQ(shownAbsences.size(), 1);
    EXPECT_EQ(shownAbsences[0].mid(0, 2), (QStringList{"04/03/2024", "05/03/2024"}));
    EXPECT_EQ(shownAbsences[0].value(4), QStringLiteral("Flu"));
    // A rolling row cannot be edited; the fixed one stores its new extra and carry forward.
    allow->selectRow(2);
    trigger("mnuEdit");
    EXPECT_EQ(lastBox(), QStringLiteral("You can only edit allowance for fixed schemes."));
    // The refusal comes before the user is asked for figures, so the hook has not been called.
    EXPECT_EQ(edits, 0);
    allow->selectRow(0);
    trigger("mnuEdit");
    EXPECT_EQ(edits, 1);
    // The new figures are read from the database by column name. In the grid the carried days come
    // before the extra ones, so the same values appear there as 3 and then 4.
    const ResultSet stored = emp().select(QStringLiteral("select nextra, nCF from AbsSchemes where staffno = 'E1' and ischemeid = 10"));
    EXPECT_EQ(stored.value(0, QStringLiteral("nextra")).toDouble(), 4);
    EXPECT_EQ(stored.value(0, QStringLiteral("nCF")).toDouble(), 3);
    EXPECT_EQ(row(allow, 0).mid(4, 2), (QStringList{"3", "4"}));
    // Study is the one scheme left; then there is none.
    trigger("AssignScheme1");
    // Annual and Sick are already assigned, so Study alone is offered. Accepting it adds a fourth
    // row, and the next attempt ends in the message because nothing is left.
    EXPECT_EQ(offered, QStringList{QStringLiteral("Study")});
    EXPECT_EQ(allow->rowCount(), 4);
    trigger("AssignScheme1");
    EXPECT_EQ(lastBox(), QStringLiteral("Employee is on all schemes"));
    // The scheme grid as a workbook (the hidden id left out), opened; then printed.
    QTemporaryDir dir;
    QStringList opened;
    // Takes the place of opening the file in another program and keeps the path for the check. It
    // is put back as soon as the export is done.
    SetShellOpener([&opened](const QString &path) {
        opened << path;
        return true;
    });
    office::RegisterExcelApplication();
    // The answer to the file question is queued before the export starts. The name has no ending,
    // and the export is expected to add .xlsx.
    dialogs->enqueue(dir.filePath(QStringLiteral("schemes")));
    trigger("MenuItem1");
    SetShellOpener(nullptr);
    const QString book = dir.filePath(QStringLiteral("schemes.xlsx"));
    EXPECT_EQ(opened, QStringList{book}) << lastBox().toStdString();
    QProcess csv;
    // Reads the workbook with an independent program, which has to be installed where the tests
    // run. The wait ends after 20 seconds.
    csv.start(QStringLiteral("xlsx2csv"), {book});
    ASSERT_TRUE(csv.waitForFinished(20000));
    const QStringList lines = QString::fromUtf8(csv.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One heading line and the four schemes. The headings stop at the type, so the scheme number
    // in the grid's last column has not been exported.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("Allowance Name,Start,End,Allowance,Carry For.,Extra,Used,Rem.,Type"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Annual,01/01/2024,31/12/2024,"))) << lines[1].toStdString();
    // Sends the printout to a file while it is set, and an empty name ends this again. The first
    // four bytes are enough to recognise a PDF.
    SetGridPrintFile(dir.filePath(QStringLiteral("schemes.pdf")));
    trigger("MenuItem11");
    SetGridPrintFile(QString());
    QFile pdf(dir.filePath(QStringLiteral("schemes.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(4) == "%PDF");
    // Another employee refills both grids.
    list().next();
    QApplication::processEvents();
    // E2 has neither history nor schemes, so rows still standing here would belong to the employee
    // before.
    EXPECT_EQ(hist->rowCount(), 0);
    EXPECT_EQ(allow->rowCount(), 0);
}

// Needed again because this suite has a name of its own. Tests defined after this line are covered
// too, since the instances are made when the test run starts.
INSTANTIATE_TEST_SUITE_P(Drivers, EmpDtsSaveTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());


// Another user (another connection) saves a change to the employee while this user edits the
// forenames: a change of the same column refuses the save in words, nothing is overwritten and
// the edit stays on screen; a change of another column is kept beside this user's.
TEST_P(EmpDtsSaveTest, AnotherUsersChangeOfTheSameColumnRefusesTheSaveAndOfAnotherIsKept)
{
    TfrmEmpDts &f = open();
    const struct
    {
        const char *staff;
        const char *meanwhile;
        bool refused;
        QString stored; // Forenames|JobTitle afterwards
    } cases[] = {
        {"E1", "update Master set Forenames = 'Theirs' where StaffNo = 'E1'", true, QStringLiteral("Theirs|")},
        {"E2", "update Master set JobTitle = 'Manager' where StaffNo = 'E2'", false, QStringLiteral("Mine|Manager")},
    };
    // The employees are added through the screen, one for each case, so both start with the
    // forename Ann and without a job title.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.staff);
        testsupport::click(f.cmdAdd);
        typeNewEmployee(QLatin1String(c.staff));
        testsupport::click(f.cmdSave);
        ASSERT_TRUE(dialogs->boxes().isEmpty()) << lastBox().toStdString();
    }
    const std::unique_ptr<Database> other = emp().openReader();
    const QString auditFile = modules->employee().zqLogFile->LogFileName();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.staff);
        dialogs->clear();
        ASSERT_TRUE(list().locate(QStringLiteral("StaffNo"), QLatin1String(c.staff)));
        testsupport::click(f.cmdEdit);
        ASSERT_EQ(list().state(), dsEdit);
        // Typed before the other connection writes, so both users start from the same stored row
        // and the conflict only comes to light on saving.
        testsupport::typeAndLeave(f.edtForenames, QStringLiteral("Mine"));
        other->execute(QLatin1String(c.meanwhile));
        // Counted just before the save, so the difference shows exactly what this save wrote to
        // the audit file.
        const int linesBefore = int(ReadAuditFile(auditFile).size());
        testsupport::click(f.cmdSave);
        const ResultSet row = emp().select(QStringLiteral("select Forenames, JobTitle from Master where StaffNo = :s"),
                                           {{QStringLiteral("s"), QLatin1String(c.staff)}});
        ASSERT_EQ(row.rows.size(), 1);
        EXPECT_EQ(row.rows.first().value(0).toString() + QLatin1Char('|') + row.rows.first().value(1).toString(), c.stored);
        const QStringList lines = ReadAuditFile(auditFile);
        if (c.refused) {
            EXPECT_TRUE(lastBox().contains(QStringLiteral("changed or deleted by another user since you opened it"))) << lastBox().toStdString();
            EXPECT_EQ(list().state(), dsEdit);
            EXPECT_EQ(f.edtForenames->text(), QStringLiteral("Mine"));
            EXPECT_EQ(lines.size(), linesBefore) << "no line for a change not stored";
            // The refused edit is still open and has to be cancelled before the list can move to
            // the next case.
            testsupport::click(f.cmdCancel);
        } else {
            EXPECT_TRUE(dialogs->boxes().isEmpty()) << lastBox().toStdString();
            EXPECT_EQ(list().state(), dsBrowse);
            ASSERT_EQ(lines.size(), linesBefore + 1);
            EXPECT_TRUE(lines.last().startsWith(QStringLiteral("RM,"))) << lines.last().toStdString();
            // The line names the columns as declared on every driver and carries the other
            // user's job title as stored.
            EXPECT_TRUE(lines.last().contains(QStringLiteral(",Forenames,Ann,Mine,"))) << lines.last().toStdString();
            EXPECT_TRUE(lines.last().contains(QStringLiteral(",JobTitle,Manager,Manager,"))) << lines.last().toStdString();
        }
    }
}

// A transferred service that is no number (only a database without column types can hold one)
// shows no error box and counts as none.
class EmpDtsTextSpare3Test : public EmpDtsScreenTest
{
};

TEST_P(EmpDtsTextSpare3Test, ATransferredServiceThatIsNoNumberShowsNoBox)
{
    // The text "abc" counts as no transferred years, so the time since the pension date stands
    // alone: 730 days give "2 Years".
    emp().execute(QStringLiteral("insert into Master (StaffNo, Spare3, DatePensionJoin) values ('E1', 'abc', :d)"),
                  {{QStringLiteral("d"), day(wallclock::today().addDays(-730))}});
    TfrmEmpDts &f = open();
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    EXPECT_EQ(f.edtScheme->text(), QStringLiteral("2 Years"));
}

INSTANTIATE_TEST_SUITE_P(Sqlite, EmpDtsTextSpare3Test, ::testing::Values(QStringLiteral("sqlite")), dbtest::KindName());

// Needs no database, so it is a plain test that installs its own recorder for message boxes. The
// word counts in any case but must be exact: "delete" with a trailing space is refused.
TEST(DeleteConfirmation, OnlyTheWordDeleteInAnyCaseConfirms)
{
    ScriptedDialogService &boxes = ScriptedDialogService::installNew();
    const struct
    {
        const char *typed;
        bool accepted;
    } cases[] = {{"delete", true}, {"DELETE", true}, {"DeLeTe", true}, {"delete ", false}, {"", false}, {"remove", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.clear();
        // A new dialog for each case, so the result of the previous case cannot carry over.
        TfrmDelete dialog;
        dialog.edtDelete->setText(QString::fromLatin1(c.typed));
        dialog.cmdok->click();
        // None means that the dialog stays open for another try. A box appears exactly when the
        // word is refused, which the next check ties together.
        EXPECT_EQ(dialog.modalResult(), c.accepted ? TfrmBasDialog::mrOk : TfrmBasDialog::mrNone);
        EXPECT_EQ(boxes.boxes().isEmpty(), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(boxes.boxes().first().text, QStringLiteral("Please enter the word delete if you wish to remove this employee"));
        }
    }
    // The title bar's close answers Abort: nothing is deleted.
    TfrmDelete dialog;
    // The right word is typed before closing, so the Abort below comes from the close button and
    // not from a wrong entry.
    dialog.edtDelete->setText(QStringLiteral("Delete"));
    dialog.cmdClose->click();
    EXPECT_EQ(dialog.modalResult(), TfrmBasDialog::mrAbort);
}

} } // namespace KESTRUM_UNITY_ID
