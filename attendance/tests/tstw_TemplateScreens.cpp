/*
 * Drives the pay, cost and area code screens, the dialog that gives an employee a template, and
 * the time sheet and day calculations, from the main window down to the stored rows. A test opens
 * a screen by its menu name, answers modal dialogs through handlers and message boxes through
 * queued replies, then compares the box texts and the SQL results. The member `current` decides
 * which employee the template dialog works on. Handlers and replies have to be in place before the
 * action that needs them. Deferred deletes have to be sent before the windows still open are
 * counted.
 */
#include "UnityId.h"
#include "forms/fCodePickers.h"
#include "forms/fCodes.h"
#include "forms/fEdtPerson.h"
#include "forms/fUpdDay.h"
#include "forms/uAttendanceScreens.h"

#include "AttendanceMenu.h"
#include "AttendanceSite.h"
#include "Common.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBEdit.h"
#include "Field.h"
#include "IniFile.h"
#include "LayoutChecks.h"
#include "ModalWindows.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "d_EmpHst.h"
#include "forms/Progress.h"
#include "forms/fMainForm.h"
#include "uCodes.h"
#include "uWorkTemplates.h"
#include "UserInput.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// Gives each test a main form over freshly filled databases, with helpers that open screens, fill
// in dialogs and look at what is left open.
class TemplateScreens : public attendancetest::AttendanceSiteTest
{
protected:
    // The order matters: rows first, then the database name and the data module, then the
    // registrations, and the main form last so that it finds them all.
    void SetUp() override
    {
        AttendanceSiteTest::SetUp();
        LanguageCode = QStringLiteral("EN");
        MainFormState = 1;
        ReloadMessages();
        // The job titles differ from each other, and from the pay code's description, in case
        // alone: Driver and driver, Basic and basic. The code and picker tests rest on these
        // pairs.
        for (const char *row : {"('W001', 'Ann', 'Lee', 'Sales', 'Basic')", "('W002', 'Bob', 'Ray', 'Sales', 'Driver')",
                                "('W003', 'Cy', 'Orr', 'Sales', 'driver')"})
            employeeDb().execute(QStringLiteral("insert into Master (StaffNo, Forenames, Surname, Department, JobTitle) values ")
                                 + QLatin1String(row));
        hr().execute(QStringLiteral("insert into tArea (IAREA, ADESC) values (3, 'sales')"));
        hr().execute(QStringLiteral("insert into tpaycode (APAYCODE, ADESC, LFIXED, LDEFAULT) values ('BAS', 'basic', 'False', 'True')"));
        hr().execute(QStringLiteral("insert into tCostCode (ACOSTCODE, ADESC) values ('C1', 'Main Office')"));
        // The database is entered under its name before TdmEmpHst is made, and TearDown undoes the
        // two in the opposite order.
        SetSystemDatabase(QStringLiteral("Employee"), common->dbsEmp);
        hst = std::make_unique<TdmEmpHst>();
        emp->OpenEmployeeList(QString());
        TfrmMainForm::ClearRegistrations();
        RegisterAttendanceScreens();
        attendancetest::turnTimeAndAttendanceOn();
        // The lambda reads `current` when it is called, so a test can move to another employee by
        // setting the member, without registering again.
        TfrmMainForm::RegisterCurrentStaffNo([this] { return current; });
        form = std::make_unique<TfrmMainForm>();
        dialogs->clear();
    }
    void TearDown() override
    {
        form.reset();
        // Windows closed with deleteLater wait for the event loop. Sending their deletes here
        // destroys them while the data modules they may use still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // This callback holds the fixture, so it is taken out before the fixture goes.
        TfrmMainForm::RegisterCurrentStaffNo({});
        TfrmMainForm::ClearRegistrations();
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        hst.reset();
        SetSystemDatabase(QStringLiteral("Employee"), nullptr);
        AttendanceSiteTest::TearDown();
    }

    // Chooses a menu item by its object name and then handles pending events, so that a screen it
    // opened is there when the test looks for it.
    void run(const char *name)
    {
        attendancetest::chooseItem(*form, name);
        QApplication::processEvents();
    }
    // Finds the first open child window whose content is of the type asked for, or nullptr when
    // there is none, as when the menu item opened nothing.
    template <class Screen>
    Screen *screen()
    {
        for (QMdiSubWindow *w : form->MDIArea()->subWindowList()) {
            if (auto *s = qobject_cast<Screen *>(w->widget()))
                return s;
        }
        return nullptr;
    }
    // Adds a record on a code screen, typing `code` in "Choose Paycode".
    static void addCode(TfrmBaseCompany *page, const QString &code)
    {
        // The handler comes before the click, because the click does not return until the name
        // dialog has closed. OK is pressed for an empty code too, which the screen takes as a
        // cancel.
        testsupport::whenModal([code](QWidget *w) {
            auto *name = qobject_cast<TfrmName *>(w);
            ASSERT_NE(name, nullptr);
            name->Edit1->setText(code);
            name->cmdOK->click();
        });
        page->cmdAdd->click();
    }
    // The texts of the boxes since the last clear, in the order they were shown, so one comparison
    // checks number, order and wording.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &box : dialogs->boxes())
            texts << box.text;
        return texts;
    }
    // Adds a bare widget under a screen's object name. That is enough for tests of which screens
    // get closed, as openScreens reports windows by that name.
    QWidget *addScreen(const QString &name)
    {
        auto *w = new QWidget;
        w->setObjectName(name);
        QMdiSubWindow *frame = form->MDIArea()->addSubWindow(w);
        // Without this a closed frame would merely be hidden and would stay in the window list, so
        // openScreens would still count it.
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->show();
        return w;
    }
    QStringList openScreens() const
    {
        QStringList names;
        for (QMdiSubWindow *frame : form->MDIArea()->subWindowList())
            names << frame->widget()->objectName();
        // Sorted so that the result does not depend on the order in which the windows were opened
        // or last used.
        names.sort();
        return names;
    }
    // Counts W001's rows. A table name cannot be a bound value, so it is put into the text; the
    // callers pass fixed names.
    int weekRows(const QString &table)
    {
        return employeeDb().scalar(QStringLiteral("select count(*) from %1 where StaffNo = 'W001'").arg(table)).toInt();
    }
    // "Assign Employee Templates" with the real dialog, `fill` setting its controls before OK.
    void assign(const std::function<void(TfrmEdtPerson &)> &fill)
    {
        testsupport::whenModal([fill](QWidget *w) {
            auto *dialog = qobject_cast<TfrmEdtPerson *>(w);
            ASSERT_NE(dialog, nullptr);
            fill(*dialog);
            dialog->cmdOK->click();
        });
        run("mnuEmpTemp");
        // Screens closed by the dialog are deleted later, so their deletes are sent now and
        // openScreens sees the final state.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TfrmMainForm> form;
    QString current = QStringLiteral("W001"); // the employee the main window stands on
};

TEST_P(TemplateScreens, PayCodesRefuseACodeInAnotherCaseAndKeepOneDefault)
{
    run("mnuPayCode");
    auto *page = screen<TfrmPayCodes>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->windowTitle(), QStringLiteral("Pay Codes"));
    // "bas" differs from the stored BAS in case alone and is still refused with message 10000. The
    // query must not be left inserting, or a half-made record would wait to be saved.
    addCode(page, QStringLiteral("bas"));
    EXPECT_EQ(boxTexts(), QStringList{MessageText(10000)});
    EXPECT_NE(global->qryPayCode.state(), dsInsert);
    // An empty code is a cancel.
    dialogs->clear();
    addCode(page, QString());
    EXPECT_NE(global->qryPayCode.state(), dsInsert);
    EXPECT_TRUE(dialogs->boxes().isEmpty());

    // A free code puts the query into insert and fills in LFIXED as False. The enter calls act as
    // the user would and report whether the control took the value, hence the asserts.
    addCode(page, QStringLiteral("NIGHT"));
    ASSERT_EQ(global->qryPayCode.state(), dsInsert);
    EXPECT_EQ(global->qryPayCode.fieldByName(QStringLiteral("LFIXED")).asString(), QStringLiteral("False"));
    ASSERT_TRUE(page->edtDescription->enterText(QStringLiteral("Night shift")));
    ASSERT_TRUE(page->chkDefault->enterChecked(true));
    page->cmdSave->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    // Making NIGHT the default has to take the mark from BAS, which started with it. The
    // comparison is in upper case because the flag is stored as True or TRUE.
    const ResultSet defaults = hr().select(QStringLiteral("select APAYCODE from tpaycode where upper(LDEFAULT) = 'TRUE'"));
    ASSERT_EQ(defaults.rows.size(), 1);
    EXPECT_EQ(defaults.value(0, QStringLiteral("APAYCODE")).toString(), QStringLiteral("NIGHT"));
    // BAS and NIGHT: neither the refused code nor the empty one left a row.
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from tpaycode")).toInt(), 2);
}

TEST_P(TemplateScreens, TheDescriptionPickerOffersOnlyUndescribedValues)
{
    // Basic is missing because the pay code described as basic covers it whatever the case. Driver
    // and driver are both offered, as the choices keep spellings apart that the check for a
    // description does not.
    EXPECT_EQ(attendance::PayCodeDescriptionChoices(employeeDb(), hr(), QStringLiteral("jobtitle")),
              (QStringList{QStringLiteral("Driver"), QStringLiteral("driver")}));
    // One description, DRIVER, covers both spellings and empties the list. The row is deleted
    // again so that the picker below has its two choices.
    hr().execute(QStringLiteral("insert into tpaycode (APAYCODE, ADESC) values ('DRV', 'DRIVER')"));
    EXPECT_TRUE(attendance::PayCodeDescriptionChoices(employeeDb(), hr(), QStringLiteral("jobtitle")).isEmpty());
    hr().execute(QStringLiteral("delete from tpaycode where APAYCODE = 'DRV'"));

    run("mnuPayCode");
    auto *page = screen<TfrmPayCodes>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->cmdPaycode->isHidden());
    EXPECT_FALSE(page->cmdPaycode->isEnabled()) << "usable only while editing";
    addCode(page, QStringLiteral("DRV"));
    ASSERT_TRUE(page->cmdPaycode->isEnabled());
    testsupport::whenModal([](QWidget *w) {
        auto *picker = qobject_cast<TfrmSelItem *>(w);
        ASSERT_NE(picker, nullptr);
        ASSERT_EQ(picker->lstItems->count(), 2);
        // The first choice is Driver, and OK puts it into the description of the record being
        // added. The cancel that follows drops that record, so DRV is not saved.
        picker->lstItems->item(0)->setSelected(true);
        picker->cmdOK->click();
    });
    page->cmdPaycode->click();
    EXPECT_EQ(global->qryPayCode.fieldByName(QStringLiteral("ADESC")).asString(), QStringLiteral("Driver"));
    page->cmdCancel->click();

    // A setting naming no employee column reaches no SQL and opens no list.
    IniFile(GlobalIniFileName()).writeString(QStringLiteral("Dravolt"), QStringLiteral("paycode"), QStringLiteral("JobTitle from Master; --"));
    // The page was open before the setting changed and still refuses it, so the setting is read
    // when the button is pressed. The box count of one also shows that the earlier picking raised
    // no message.
    page->cmdEdit->click();
    page->cmdPaycode->click();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes().first().text.startsWith(MessageText(100015))) << dialogs->boxes().first().text.toStdString();
    page->cmdCancel->click();
    page->close();
    QApplication::processEvents();

    // An empty key hides the button.
    IniFile(GlobalIniFileName()).writeString(QStringLiteral("Dravolt"), QStringLiteral("paycode"), QString());
    // A page made after the key was emptied, since the button is already hidden when the page has
    // been built.
    TfrmPayCodes hidden;
    EXPECT_TRUE(hidden.cmdPaycode->isHidden());
}

TEST_P(TemplateScreens, CostCodesAndCostCentresAreAddedWithCheckedCodes)
{
    run("mnuCostCodes");
    auto *costs = screen<TfrmCostCode>();
    ASSERT_NE(costs, nullptr);
    EXPECT_EQ(costs->windowTitle(), QStringLiteral("Cost Code"));
    // The clash is found without regard to case, as with pay codes: c1 against the stored C1.
    addCode(costs, QStringLiteral("c1"));
    EXPECT_EQ(boxTexts(), QStringList{MessageText(10000)});
    addCode(costs, QStringLiteral("C2"));
    ASSERT_EQ(global->qryCostCode.state(), dsInsert);
    ASSERT_TRUE(costs->edtDescription->enterText(QStringLiteral("Yard")));
    costs->cmdSave->click();
    EXPECT_EQ(hr().scalar(QStringLiteral("select ADESC from tCostCode where ACOSTCODE = 'C2'")).toString(), QStringLiteral("Yard"));

    dialogs->clear();
    run("mnuAreaCode");
    auto *areas = screen<TfrmAreaCodes>();
    ASSERT_NE(areas, nullptr);
    // Opening the area codes has closed the cost codes, so one code screen is left.
    EXPECT_EQ(openScreens(), QStringList{QStringLiteral("frmAreaCodes")});
    // An area code is a number. Text is turned down before the search for a duplicate, with its
    // own message, while 3 is a valid number that is already in use and gets message 10000.
    addCode(areas, QStringLiteral("North"));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("'North' is not a valid integer value"));
    EXPECT_NE(global->qryArea.state(), dsInsert);
    addCode(areas, QStringLiteral("3"));
    EXPECT_EQ(dialogs->boxes().size(), 2);
    EXPECT_EQ(dialogs->boxes().last().text, MessageText(10000));
    addCode(areas, QStringLiteral("7"));
    ASSERT_EQ(global->qryArea.state(), dsInsert);
    ASSERT_TRUE(areas->edtDescription->enterText(QStringLiteral("Depot")));
    areas->cmdSave->click();
    EXPECT_EQ(hr().scalar(QStringLiteral("select ADESC from tArea where IAREA = 7")).toString(), QStringLiteral("Depot"));
    // Still the two refusals: adding and saving area 7 raised no box.
    EXPECT_EQ(dialogs->boxes().size(), 2);
}

// With "Employee uses Clocks" ticked OK saves the settings and the log-in, closes no screen,
// and says what became of the current week: one the employee has not got is made from the
// template without planned events (a clocking already there stays); one already there is
// left as it is. With the work hours from last week the week is left.
TEST_P(TemplateScreens, WithClocksOkSavesTheSettingsAndLoginAndMakesOnlyAMissingWeek)
{
    // An open screen that has to survive, since the clocks path does not overwrite the week and so
    // has no need to close anything.
    addScreen(QStringLiteral("frmCostCode"));
    const QDate week = TdmEmpDts::CurrentWorkWeek();
    const QString when = week.toString(QStringLiteral("dd/MM/yyyy"));
    // A clocking of the current week that exists before the week itself does. If making the week
    // also made or cleared events, the count of one further down would change.
    employeeDb().execute(QStringLiteral("insert into TempHrs (StaffNo, IKey, DEvent, IEventMins, APayCode, LPaid, DWeekDate) "
                                        "values ('W001', 9001, :w, 60, 'BAS', 'TRUE', :w)"),
                         {{QStringLiteral("w"), QDateTime(week, QTime(0, 0))}});
    assign([](TfrmEdtPerson &d) {
        EXPECT_EQ(d.edtStaffno->text(), QStringLiteral("W001"));
        EXPECT_EQ(d.cboTemplate->currentText(), QStringLiteral("37.5 hour week"));
        EXPECT_GE(d.cboTemplate->findText(QStringLiteral("37.5 hour week")), 0) << "the week template is offered";
        EXPECT_GE(d.cboTemplate->findText(QStringLiteral("Day Cycle")), 0) << "and the cycles";
        EXPECT_TRUE(d.edtLogon->enterText(QStringLiteral("alee")));
        EXPECT_TRUE(d.cbkClock->enterChecked(true));
    });
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("The week of %1 was made from the template \"37.5 hour week\": its days and hours, "
                                                     "without planned events, as employee W001 uses clocks and the clock gives the events.")
                                          .arg(when)});
    EXPECT_EQ(prod().scalar(QStringLiteral("select ALOGIN from tlogins where STAFFNO = 'W001'")).toString(), QStringLiteral("alee"));
    const ResultSet settings = employeeDb().select(QStringLiteral("select LClock, ALogin from tweektpl where StaffNo = 'W001'"));
    ASSERT_EQ(settings.rows.size(), 1);
    EXPECT_EQ(settings.value(0, QStringLiteral("LClock")).toString(), QStringLiteral("True"));
    // Seven day rows and one row for the week. Despite the template's name its hours are five days
    // of 480 minutes, 2400 in all, which is 40 hours.
    EXPECT_EQ(weekRows(QStringLiteral("ttplWeek")), 7);
    EXPECT_EQ(weekRows(QStringLiteral("tempWork")), 1);
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select NWeekHours from tempWork where StaffNo = 'W001'")).toInt(), 5 * 480);
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select count(*) from TempHrs where StaffNo = 'W001'")).toInt(), 1) << "the clocking stays";
    EXPECT_EQ(openScreens(), QStringList{QStringLiteral("frmCostCode")});
    // A second OK edits the same log-in row and leaves the week it has.
    dialogs->clear();
    // Marks the seven days with 1 each. A week made anew would not keep these values, so a sum of
    // 7 afterwards shows that the rows were left alone.
    employeeDb().execute(QStringLiteral("update ttplWeek set IActualHours = 1 where StaffNo = 'W001'"));
    assign([](TfrmEdtPerson &d) { EXPECT_TRUE(d.edtLogon->enterText(QStringLiteral("ann.lee"))); });
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("The week of %1 was left as it is: employee W001 uses clocks, so the clock gives its "
                                                     "events.")
                                          .arg(when)});
    // Counted over the whole table: the second OK changed the log-in from alee to ann.lee in place
    // instead of adding a row.
    EXPECT_EQ(prod().scalar(QStringLiteral("select count(*) from tlogins")).toInt(), 1);
    EXPECT_EQ(prod().scalar(QStringLiteral("select ALOGIN from tlogins")).toString(), QStringLiteral("ann.lee"));
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select sum(IActualHours) from ttplWeek where StaffNo = 'W001'")).toInt(), 7);
    // The work hours from last week: the week is left as it is.
    dialogs->clear();
    assign([](TfrmEdtPerson &d) {
        EXPECT_TRUE(d.cbkClock->enterChecked(false));
        EXPECT_TRUE(d.cbxWorkHours->enterChecked(true));
    });
    // Neither a message nor the overwrite question appears on this path, and the marked days still
    // add up to 7.
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select sum(IActualHours) from ttplWeek where StaffNo = 'W001'")).toInt(), 7);
}

TEST_P(TemplateScreens, OverwritingTheWeekClosesTheScreensAndRebuildsTheWeek)
{
    // Two screens are open so that the difference shows: frmCostCode is closed and frmEmpDts
    // stays.
    addScreen(QStringLiteral("frmEmpDts"));
    addScreen(QStringLiteral("frmCostCode"));
    // The answer No has to be queued before the dialog's OK asks for it. The screens are closed
    // even so, but no week is written.
    dialogs->enqueue(int(DialogService::No));
    assign([](TfrmEdtPerson &) {});
    EXPECT_EQ(openScreens(), QStringList{QStringLiteral("frmEmpDts")});
    EXPECT_EQ(weekRows(QStringLiteral("ttplWeek")), 0);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("Do you wish to Overwrite the Current Week with this Template?"));

    dialogs->clear();
    dialogs->enqueue(int(DialogService::Yes));
    assign([](TfrmEdtPerson &) {});
    EXPECT_EQ(weekRows(QStringLiteral("ttplWeek")), 7);
    EXPECT_EQ(weekRows(QStringLiteral("tempWork")), 1);
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select NWeekHours from tempWork where StaffNo = 'W001'")).toInt(), 5 * 480);
    // The question comes first and the notice second. The notice belongs to a finished overwrite,
    // so after No there was the question alone.
    ASSERT_EQ(dialogs->boxes().size(), 2);
    EXPECT_EQ(dialogs->boxes().last().text,
              QStringLiteral("The current Template has now been overwritten - Please review the Time record for this Employee"));
}

TEST_P(TemplateScreens, ARefusedRebuildSaysWhyAndLeavesTheWeek)
{
    // Makes a good week first, so that there is something the refused rebuild could damage.
    dialogs->enqueue(int(DialogService::Yes));
    assign([](TfrmEdtPerson &) {});
    ASSERT_EQ(weekRows(QStringLiteral("ttplWeek")), 7);
    // The rebuild reads a column name from this setting. One that is not a column has to stop it
    // with a box naming the setting, before the old rows are touched.
    IniFile(GlobalIniFileName()).writeString(QStringLiteral("Dravolt"), QStringLiteral("Fieldname"), QStringLiteral("NoSuchColumn"));
    dialogs->clear();
    dialogs->enqueue(int(DialogService::Yes));
    assign([](TfrmEdtPerson &d) { d.cboTemplate->setCurrentText(QStringLiteral("Night")); });
    ASSERT_EQ(dialogs->boxes().size(), 2);
    EXPECT_TRUE(dialogs->boxes().last().text.contains(QStringLiteral("Fieldname"))) << dialogs->boxes().last().text.toStdString();
    EXPECT_EQ(weekRows(QStringLiteral("ttplWeek")), 7);
    // The count of seven would also fit a rebuilt week, so this makes sure that none of the rows
    // comes from Night.
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select count(*) from ttplWeek where StaffNo = 'W001' and ATemplate = 'Night'")).toInt(), 0);
}

// A template that does not exist, by every road into the dialog's template: typed, picked
// (a cycle whose week template is gone), the site's default for a new employee, one another
// user removed while the dialog was open, and a clock user's missing week. The box names the
// missing template and never says the week was overwritten; no week row is written.
TEST_P(TemplateScreens, AMissingTemplateIsNamedAndNoWeekIsWritten)
{
    dialogs->enqueue(int(DialogService::Yes));
    assign([](TfrmEdtPerson &) {});
    ASSERT_EQ(weekRows(QStringLiteral("ttplWeek")), 7);
    // A picture of the stored weeks to compare before and after: each day row with its staff
    // number, key, template and hours, then the row counts of tempWork and TempHrs. It takes in
    // all employees, so a week wrongly made for W002 or W003 shows as well.
    const auto weeks = [&] {
        QStringList all;
        for (const QVariantList &r : employeeDb().select(QStringLiteral("select StaffNo, IKey, ATemplate, IHours from ttplWeek order by IKey")).rows)
            all << r.value(0).toString() + QLatin1Char('|') + r.value(1).toString() + QLatin1Char('|') + r.value(2).toString()
                    + QLatin1Char('|') + r.value(3).toString();
        all << QString::number(employeeDb().scalar(QStringLiteral("select count(*) from tempWork")).toInt())
            << QString::number(employeeDb().scalar(QStringLiteral("select count(*) from TempHrs")).toInt());
        return all;
    };
    const QStringList before = weeks();
    const QString when = TdmEmpDts::CurrentWorkWeek().toString(QStringLiteral("dd/MM/yyyy"));
    // Both places are filled by one arg call with two values, so a percent sign within the
    // template's name could not be taken for the second place.
    const QString missing = QStringLiteral("There is no template \"%1\": the week of %2 was not changed.");
    const struct
    {
        // W001 already has the week made above, while W002 and W003 have none. The cases therefore
        // cover both a week that could be overwritten and one that could be made.
        const char *road, *staff;
        std::function<void(TfrmEdtPerson &)> fill;
        QString box;
        bool asked; // the overwrite question comes first
    } cases[] = {
        {"typed", "W001", [](TfrmEdtPerson &d) { testsupport::typeAndLeave(d.cboTemplate->lineEdit(), QStringLiteral("Nights Old")); },
         missing.arg(QStringLiteral("Nights Old"), when), true},
        {"picked", "W001", [](TfrmEdtPerson &d) { testsupport::chooseByKeys(d.cboTemplate, QStringLiteral("Empty")); },
         QStringLiteral("There is no week template \"No Rows\", the week of cycle \"Empty\" in force on %1: the week was not changed.")
             .arg(when),
         true},
        {"the site's default", "W002", [](TfrmEdtPerson &d) { EXPECT_EQ(d.cboTemplate->currentText(), QStringLiteral("Retired Week")); },
         missing.arg(QStringLiteral("Retired Week"), when), true},
        {"removed by another user", "W001",
         [this](TfrmEdtPerson &d) {
             // The template exists when it is chosen and is gone by the time OK is pressed, since
             // assign runs fill just before OK. It is not put back, so a later case must not count
             // on Night.
             testsupport::chooseByKeys(d.cboTemplate, QStringLiteral("Night"));
             attendance::RemoveTemplateRows(prod(), *common->zqLogFile, QStringLiteral("Night"));
             prod().execute(QStringLiteral("delete from TTplWork where ATemplate = 'Night'"));
         },
         missing.arg(QStringLiteral("Night"), when), true},
        {"a clock user's week", "W003",
         [](TfrmEdtPerson &d) {
             testsupport::typeAndLeave(d.cboTemplate->lineEdit(), QStringLiteral("Nights Old"));
             EXPECT_TRUE(d.cbkClock->enterChecked(true));
         },
         QStringLiteral("The week of %1 was not made: ").arg(when) + missing.arg(QStringLiteral("Nights Old"), when), false},
    };
    // Written before the loop, as W002 has no template of its own and the dialog offers this one.
    // The name is of a template that does not exist.
    globalIni().writeString(QStringLiteral("Dravolt"), QStringLiteral("template"), QStringLiteral("Retired Week"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.road);
        current = QString::fromLatin1(c.staff);
        dialogs->clear();
        // A clock user is not asked about overwriting, so no reply is queued for that case.
        if (c.asked)
            dialogs->enqueue(int(DialogService::Yes));
        assign(c.fill);
        // A copy, so the question can be taken off and the one remaining box compared. The check
        // for an empty list is needed because removeFirst must not be called on one; the
        // comparison then reports the missing boxes.
        QStringList texts = boxTexts();
        if (c.asked && !texts.isEmpty())
            texts.removeFirst(); // the overwrite question
        EXPECT_EQ(texts, QStringList{c.box});
        EXPECT_EQ(weeks(), before);
    }
}

TEST_P(TemplateScreens, GenerationRunsUnderItsProgressWindowAndLeavesNoneBehind)
{
    const QDate week = TdmEmpDts::CurrentWorkWeek();
    // One paid event of 90 minutes for W002, which should come out as 1.5 hours.
    employeeDb().execute(QStringLiteral("insert into TempHrs (StaffNo, IKey, DEvent, IEventMins, APayCode, LPaid, DWeekDate) "
                                        "values ('W002', 1, :d, 90, 'BAS', 'TRUE', :d)"),
                         {{QStringLiteral("d"), QDateTime(week, QTime(0, 0))}});
    QStringList captions;
    EXPECT_TRUE(CreateTimeSheetsWithProgress());
    // One row for each of the three employees, those without events included.
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select count(*) from TIMES")).toInt(), 3);
    EXPECT_DOUBLE_EQ(employeeDb().scalar(QStringLiteral("select TotalHours from TIMES where StaffNo = 'W002'")).toDouble(), 1.5);
    // The progress window may be waiting for a deferred delete, so that is sent before the search
    // for one left behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TfrmProgress *>(w), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // A project field that is no event column: said, and nothing runs.
    IniFile(GlobalIniFileName()).writeString(QStringLiteral("Dravolt"), QStringLiteral("ProjField"), QStringLiteral("ICode; drop"));
    // The rows of the first run are removed, so a count of zero after the refusal shows that the
    // second run wrote nothing. The cursor must be back to normal on this path too.
    employeeDb().execute(QStringLiteral("delete from TIMES"));
    EXPECT_FALSE(CreateTimeSheetsWithProgress());
    EXPECT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select count(*) from TIMES")).toInt(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_P(TemplateScreens, TheDayIsRecalculatedUnderItsWindowWhichShowsOneStage)
{
    TfrmUpdDay window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Updating Day information"));
    // The window itself is not shown, so isVisible would be false for all its labels. isHidden
    // tells which of them were hidden explicitly.
    window.ShowStage(QStringLiteral("lblEvents"));
    EXPECT_TRUE(window.lblOvertime->isHidden());
    EXPECT_TRUE(window.lblUpdating->isHidden());
    EXPECT_FALSE(window.lblEvents->isHidden());

    // The day starts without actual minutes, which read as 0 below. The paid event from 08:00 to
    // 16:00 gives the 480 minutes that the recalculation has to store.
    employeeDb().execute(QStringLiteral("insert into ttplWeek (StaffNo, IKey, ATemplate, ADayOfWeek, DDayOfWeek, DWeekDate) "
                                        "values ('W001', 1, '37.5 hour week', 'MONDAY', :d, :d)"),
                         {{QStringLiteral("d"), QDateTime(monday, QTime(0, 0))}});
    employeeDb().execute(QStringLiteral("insert into TempHrs (StaffNo, IKey, DEvent, TEventTimeStart, TEventTimeEnd, IEventMins, LPaid, "
                                        "APayCode) values ('W001', 9001, :d, :s, :e, 480, 'TRUE', 'BAS')"),
                         {{QStringLiteral("d"), QDateTime(monday, QTime(0, 0))},
                          {QStringLiteral("s"), attendance::TimeValueOfMinutes(8 * 60)},
                          {QStringLiteral("e"), attendance::TimeValueOfMinutes(16 * 60)}});
    // Each label the running window shows, with its bar and the day's stored paid minutes then.
    struct StageWatch : QObject
    {
        Database *db = nullptr;
        QStringList seen;
        // Sees the events of the whole application and notes those that show a label directly
        // inside a TfrmUpdDay. It returns false so that the event still reaches the label.
        bool eventFilter(QObject *o, QEvent *e) override
        {
            auto *window = o->parent() ? qobject_cast<TfrmUpdDay *>(o->parent()) : nullptr;
            if (e->type() == QEvent::Show && window && qobject_cast<QLabel *>(o))
                seen << QStringLiteral("%1 %2 %3").arg(o->objectName()).arg(window->pbUpdating->value())
                            .arg(db->scalar(QStringLiteral("select IActualHours from ttplWeek where IKey = 1")).toInt());
            return false;
        }
    } watch;
    watch.db = &employeeDb();
    // Installed after the window above has changed its labels, so that those do not get into the
    // list, and removed straight after the call.
    qApp->installEventFilter(&watch);
    const attendance::DayRecalcOutcome outcome = RecalcEmployeeDayWithProgress(QStringLiteral("W001"), monday, false);
    qApp->removeEventFilter(&watch);
    EXPECT_TRUE(outcome.failures.isEmpty());
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select IActualHours from ttplWeek where IKey = 1")).toInt(), 480);
    // Every stage in turn while the engine runs, before the day is written.
    EXPECT_EQ(watch.seen, QStringList({QStringLiteral("lblUpdating 0 0"), QStringLiteral("lblOvertime 1 0"),
                                       QStringLiteral("lblEvents 2 0"), QStringLiteral("lblHolidayExp 3 0")}));
    // The employee's day rows stand on the day for the screen that asked.
    ASSERT_TRUE(dmEmpDts->qryEmpWeek.active());
    // The screen that asked reads the new figures from this query, so it has to be open on the
    // recalculated row, while qryTimes is left closed.
    EXPECT_EQ(dmEmpDts->qryEmpWeek.fieldByName(QStringLiteral("IActualHours")).asInteger(), 480);
    EXPECT_FALSE(dmEmpDts->qryTimes.active());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The window made at the top of this test is still alive and is left out. Any other would be
    // one that the recalculation had not removed.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_TRUE(qobject_cast<TfrmUpdDay *>(w) == nullptr || w == &window);
}

// Runs the tests above once for each database kind, with the kind in the test's name to show which
// driver failed.
INSTANTIATE_TEST_SUITE_P(Drivers, TemplateScreens, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
