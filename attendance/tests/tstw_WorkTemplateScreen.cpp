/*
 * Drives the Work Template screen and the windows it opens with clicks and keystrokes, then checks
 * the database rows, ini settings and messages that result. The fixture builds the main form,
 * opens the page from its menu and keeps a pointer to it for the tests. Message answers are queued
 * in `dialogs` before the click that needs them, and a modal window is handled by a callback given
 * to `whenModal` before the click that opens it, because that click does not return until the
 * window closes. The overtime tests add a scheme on its own screen, then let the fixture rebuild a
 * week, insert a paid event and recalculate the day. The suite is run against each database kind
 * in `dbtest::kindVector()`.
 */
#include "UnityId.h"
#include "AttendanceMenu.h"
#include "forms/fBreaks.h"
#include "forms/fCmpWork.h"
#include "forms/fEmpDay.h"
#include "forms/fWizTemp.h"
#include "forms/fSiteSwitches.h"
#include "forms/fOvertime.h"
#include "DBEdit.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "logfile.h"
#include "uDayRecalc.h"
#include "uWeekRebuild.h"
#include "uEngineState.h"
#include "uTemplates.h"
#include "d_EmpCom.h"
#include "forms/fAddAll.h"
#include "forms/fCodeLst.h"
#include "forms/fCodePickers.h"
#include <QListWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QTableWidget>
#include <QScrollArea>
#include "forms/uAttendanceScreens.h"

#include "AttendanceSite.h"
#include "Common.h"
#include "IniFile.h"
#include "ModalWindows.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "forms/fAbsDialogs.h"
#include "forms/fMainForm.h"
#include "uBreaks.h"
#include "uSiteSwitches.h"
#include "uSettings.h"
#include "uTimeSheets.h"
#include "uCosting.h"
#include "uMessages.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include "uTaCodec.h"
#include <QComboBox>
#include <QSpinBox>
#include <QTimeEdit>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// Shares a main form, the open template page and the failures of the last recalculation between
// the helpers and the tests. The main form owns the page, so `page` is good for as long as that
// form lives. A test that replaces `form` must not use `page` afterwards.
class WorkTemplateScreen : public attendancetest::AttendanceSiteTest
{
protected:
    // The order matters. The language is set before the messages are reloaded, old registrations
    // are dropped before the attendance screens register again, and time and attendance is turned
    // on before the main form is built.
    void SetUp() override
    {
        AttendanceSiteTest::SetUp();
        LanguageCode = QStringLiteral("EN");
        MainFormState = 1;
        ReloadMessages();
        TfrmMainForm::ClearRegistrations();
        RegisterAttendanceScreens();
        attendancetest::turnTimeAndAttendanceOn();
        form = std::make_unique<TfrmMainForm>();
        // Messages shown while the main form was being built are dropped here, so `boxTexts()`
        // starts with what opening the page and the test itself bring up.
        dialogs->clear();
        // Week Templates from the menu: the set-up comes before the first employee.
        attendancetest::chooseItem(*form, "mnuWork");
        QApplication::processEvents();
        // The page is found by its type: `qobject_cast` gives null for a subwindow holding some
        // other widget. If two were open, the last in the list would be kept.
        for (QMdiSubWindow *w : form->MDIArea()->subWindowList())
            if (auto *s = qobject_cast<TfrmCmpWork *>(w->widget()))
                page = s;
        // A fatal failure in SetUp makes googletest skip the test body, so a menu item that opened
        // no page shows up here and not as a null pointer later.
        ASSERT_NE(page, nullptr);
    }
    // Takes things down in the reverse of SetUp: the form goes first and the site's own TearDown
    // runs last, so widgets being destroyed still find the site in place.
    void TearDown() override
    {
        form.reset();
        // Objects released with `deleteLater` wait for an event loop, and none runs between tests.
        // Sending the deferred deletes by hand destroys them now, before the registrations and the
        // site go away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TfrmMainForm::ClearRegistrations();
        // Override cursors form a stack and each restore pops one, so the loop runs until the
        // stack is empty. Otherwise a busy cursor left by one test would carry over to the next.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        AttendanceSiteTest::TearDown();
    }
    // Gathers the texts of the boxes recorded since the last `dialogs->clear()`, in the order they
    // are held. Tests clear the log before a step whose messages they want to compare exactly.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &box : dialogs->boxes())
            texts << box.text;
        return texts;
    }
    // Runs on `prod()`; the employee tables are queried through `employeeDb()` instead. `toInt()`
    // turns a null result into 0, so a sum over no rows also reads as 0.
    int count(const QString &sql) { return prod().scalar(sql).toInt(); }

    // An overtime scheme by the day, added on its screen from the page: band 1 an hour, band 2
    // four hours, its bands' pay codes OT1, OT2 and MOR.
    void addScheme(const QString &name, const std::function<void(TfrmOvertime *)> &more = {}, bool typeCodes = true)
    {
        // An ASSERT that fails in this helper leaves the helper and not the test, so the caller
        // carries on and its own checks of the scheme row then fail as well.
        page->cmdOvertime->click();
        QApplication::processEvents();
        TfrmOvertime *schemes = nullptr;
        for (QMdiSubWindow *w : form->MDIArea()->subWindowList())
            if (auto *s = qobject_cast<TfrmOvertime *>(w->widget()))
                schemes = s;
        ASSERT_NE(schemes, nullptr);
        EXPECT_EQ(schemes->windowTitle(), QStringLiteral("Overtime Schemes"));
        // The callback is set before the Add click because the name dialog opens inside that
        // click. The name is captured by value, so the callback does not depend on this function's
        // reference parameter.
        testsupport::whenModal([name](QWidget *w) {
            auto *d = qobject_cast<TfrmName *>(w);
            ASSERT_NE(d, nullptr);
            QTest::keyClicks(d->Edit1, name);
            QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        });
        schemes->cmdAdd->click();
        // Once the name is accepted the new scheme is an unsaved insert, with the name already in
        // its box and the by-the-day choice ticked. The typing below fills that pending record.
        ASSERT_EQ(global->qryOverTme.state(), dsInsert);
        EXPECT_EQ(schemes->edtScheme->text(), name);
        EXPECT_TRUE(schemes->chkDay->isChecked());
        // Selecting the whole text first makes the keystrokes replace the proposed value. Without
        // it, typing 1 would add a digit to what the box already holds.
        const auto type = [](DBEdit *edit, const QString &text) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, text);
        };
        type(schemes->edtBand1, QStringLiteral("1"));
        // With `typeCodes` false just band 1 is typed, so band 2 and the pay codes are saved as
        // the screen proposes them.
        if (typeCodes) {
            type(schemes->edtBand2, QStringLiteral("4"));
            type(schemes->edtPay1, QStringLiteral("OT1"));
            type(schemes->edtPay2, QStringLiteral("OT2"));
            type(schemes->edtPayMorning, QStringLiteral("MOR"));
        }
        // Runs while the record is still being inserted, so whatever the caller sets goes into the
        // same save as the bands.
        if (more)
            more(schemes);
        schemes->cmdSave->click();
        // Leaving the insert state is the sign that the save went through; a refused save would
        // leave the record pending.
        ASSERT_NE(global->qryOverTme.state(), dsInsert);
    }

    // W001 works to `templ` under the scheme "Shop Floor": the week of `monday` rebuilt from
    // the template, one paid event on `day`, the day recalculated; its day row.
    ResultSet workAndRecalc(const QString &templ, const QDate &day, int start, int end)
    {
        // Meant to be called once in a test: a second call would insert W001 and event key 9001
        // again. `start` and `end` are minutes after midnight of `day`, with `end` the later one,
        // since the event's length is their plain difference.
        employeeDb().execute(QStringLiteral("insert into Master (StaffNo, Surname, Department, JobTitle) values ('W001', 'Lee', 'Sales', "
                                            "'Fitter')"));
        // This is an update and not an insert, so it relies on W001 having a `tweektpl` row once
        // it is in Master. With no such row nothing would change, and the day would not be worked
        // out under "Shop Floor".
        employeeDb().execute(QStringLiteral("update tweektpl set AOvertime = 'Shop Floor', ATemplate = :t where StaffNo = 'W001'"),
                             {{QStringLiteral("t"), templ}});
        // The week is rebuilt after the scheme and template are set and before the event goes in,
        // so the recalculation finds a day row made from the template with the worked time beside
        // it.
        attendance::RebuildEmployeeWeek(*common->zqLogFile, employeeDb(), {QStringLiteral("W001"), templ, monday, false});
        // The event is a paid one under pay code BAS. For 07:30 to 19:00 the caller passes 450 and
        // 1140, so `IEventMins` is 690. `DWeekDate` is the Monday of the week even when `day` is a
        // later day of it.
        employeeDb().execute(QStringLiteral("insert into TempHrs (StaffNo, IKey, DEvent, TEventTimeStart, TEventTimeEnd, IEventMins, "
                                            "IDayNo, LPaid, APayCode, DWeekDate) values ('W001', 9001, :d, :s, :e, :m, 0, 'TRUE', 'BAS', :w)"),
                             {{QStringLiteral("d"), at(day, 0)},
                              {QStringLiteral("s"), attendance::TimeValueOfMinutes(start)},
                              {QStringLiteral("e"), attendance::TimeValueOfMinutes(end)},
                              {QStringLiteral("m"), end - start},
                              {QStringLiteral("w"), at(monday, 0)}});
        // The failures are kept in the member because the function's result is the day row. Tests
        // that care list them one by one as test failures.
        failures = attendance::RunDayRecalculation(*common->zqLogFile, employeeDb(), QStringLiteral("W001"), day).failures;
        // The day row is found by its date at midnight. If the rebuild made no row the result is
        // empty, which is why callers that read it first assert that there is one row.
        return employeeDb().select(QStringLiteral("select * from ttplWeek where StaffNo = 'W001' and DDayOfWeek = :d"),
                                   {{QStringLiteral("d"), at(day, 0)}});
    }

    // Owns the main form and, through it, the page. It is reset by hand in TearDown so that it
    // goes before the site does.
    std::unique_ptr<TfrmMainForm> form;
    // Not owned. Set in SetUp from the main form's subwindows.
    TfrmCmpWork *page = nullptr;
    QList<attendance::EngineFailure> failures; // of the last workAndRecalc
};

TEST_P(WorkTemplateScreen, OpensOnTheWeekListAndTheBreakRules)
{
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->windowTitle(), QStringLiteral("Work Template"));
    EXPECT_EQ(page->Label2->text(), QStringLiteral("Work Template")); // the heading the screen shows
    // Seven rows, Monday first. At 8:00 for Monday and 40:00 in total, the figures match five
    // working days of eight hours.
    ASSERT_EQ(page->lstWeek->topLevelItemCount(), 7);
    EXPECT_EQ(page->lstWeek->topLevelItem(0)->text(0), QStringLiteral("MONDAY"));
    EXPECT_EQ(page->lstWeek->topLevelItem(0)->text(3), QStringLiteral("8:00"));
    EXPECT_EQ(page->lblTotal->text(), QStringLiteral("Total Work Time : 40:00"));
    bool shown = false;
    // `shown` proves that the callback ran. If the button opened nothing, the checks inside the
    // callback would not run and could not fail.
    testsupport::whenModal([&shown](QWidget *w) {
        auto *breaks = qobject_cast<TfrmBreaksCombined *>(w);
        ASSERT_NE(breaks, nullptr);
        shown = true;
        breaks->cmdExit->click();
    });
    page->cmdAutoBreak->click();
    EXPECT_TRUE(shown);
    // Closing wrote the file, "Enforce Breaks" on by default.
    EXPECT_TRUE(IniFile(attendance::AutoBreakFileName()).readBool(QStringLiteral("Settings"), QStringLiteral("Updated")));
    // No message may have come up on the way. The texts are joined into the failure output, so an
    // unexpected box can be read from the test log.
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
}

TEST_P(WorkTemplateScreen, AddCancelSaveAndDeleteATemplate)
{
    ASSERT_NE(page, nullptr);
    // Too long, then taken in another case: nothing is added.
    dialogs->enqueue(QStringLiteral("A name of twenty chr"));
    // The answers are taken in the order they are queued: a name, OK for the message about its
    // length, then a second name. The first name is exactly 20 characters and the message asks for
    // less than 20, so this tests the limit itself. "night" differs from the existing "Night" by
    // case alone.
    dialogs->enqueue(int(DialogService::Ok));
    dialogs->enqueue(QStringLiteral("night"));
    page->cmdAdd->click();
    // `mid(1)` leaves the first recorded box out of the comparison; the rest must match in text
    // and order.
    EXPECT_EQ(boxTexts().mid(1), (QStringList{QStringLiteral("The name you have entered is too long, please enter a name with less "
                                                              "than 20 characters."),
                                               MessageText(10001), MessageText(10000)}));
    EXPECT_NE(global->qryCmpWork.state(), dsInsert);
    // A new template gets seven week rows; cancelling it removes them.
    dialogs->enqueue(QStringLiteral("Late"));
    page->cmdAdd->click();
    // The seven week rows are already in the table while the template itself is an unsaved insert.
    // Cancelling the insert alone would leave them behind, so the count after Cancel must fall to
    // 0.
    ASSERT_EQ(global->qryCmpWork.state(), dsInsert);
    EXPECT_EQ(page->lstWeek->topLevelItemCount(), 7);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplWeek where ATEMPLATE = 'Late'")), 7);
    page->cmdCancel->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplWeek where ATEMPLATE = 'Late'")), 0);
    // Saved, then deleted with its rows in the same save.
    dialogs->enqueue(QStringLiteral("Late"));
    page->cmdAdd->click();
    page->cmdSave->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplWork where ATEMPLATE = 'Late'")), 1);
    // The linked row carries the name as "LATE" while the template is "Late", so deleting the
    // template must find its links whatever their case.
    prod().execute(QStringLiteral("insert into t_tplLnk (ATEMPNAME, ASPCODE) values ('LATE', 'SP1')"));
    // Puts the current record back on "Late" before the delete, since the Delete button acts on
    // the current template.
    ASSERT_TRUE(global->qryCmpWork.locate(QStringLiteral("ATEMPLATE"), QStringLiteral("Late")));
    dialogs->clear();
    // The Yes is for the question that Delete asks. The log and queue were cleared just before, so
    // no earlier answer can be taken for it.
    dialogs->enqueue(int(DialogService::Yes));
    page->cmdDelete->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplWork where ATEMPLATE = 'Late'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplWeek where ATEMPLATE = 'Late'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_tplLnk")), 0);
}

TEST_P(WorkTemplateScreen, CopyAndCreateCycle)
{
    ASSERT_NE(page, nullptr);
    // Copy takes the current template as its source, so the record is placed on "Night" first.
    ASSERT_TRUE(global->qryCmpWork.locate(QStringLiteral("ATEMPLATE"), QStringLiteral("Night")));
    // The first name is taken, written here in capitals, and is refused with a message that the
    // queued OK closes. The second name is then accepted within the same click on Copy.
    dialogs->enqueue(QStringLiteral("37.5 HOUR WEEK"));
    dialogs->enqueue(int(DialogService::Ok));
    dialogs->enqueue(QStringLiteral("Nights 2"));
    page->cmdCopy->click();
    EXPECT_TRUE(boxTexts().contains(QStringLiteral("This Template already exists - please Amend or Cancel")));
    EXPECT_EQ(global->qryCmpWork.fieldByName(QStringLiteral("ATEMPLATE")).asString(), QStringLiteral("Nights 2"));
    // `IHOURS` holds minutes in spite of its name: 480 is eight hours, and five such days make
    // 2400 minutes, the 40:00 shown as the total.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplWeek where AWEEKTEMPLATE = 'Nights 2' and IHOURS = 480")), 5);
    EXPECT_EQ(page->lblTotal->text(), QStringLiteral("Total Work Time : 40:00"));

    dialogs->clear();
    // Yes answers the question the button asks; the dates dialog is a window of its own and is
    // handled by the callback below.
    dialogs->enqueue(int(DialogService::Yes));
    testsupport::whenModal([](QWidget *w) {
        auto *dates = qobject_cast<TfrmSelectdates *>(w);
        ASSERT_NE(dates, nullptr);
        EXPECT_TRUE(dates->dtpEnddate->isHidden());
        // The dialog asks for the cycle's first day, not for a period.
        const auto *intro = dates->findChild<QLabel *>(QStringLiteral("lblintro"));
        EXPECT_EQ(intro ? intro->text() : QString(), QStringLiteral("Please Choose the Date for this Cycle to begin"));
        EXPECT_EQ(dates->windowTitle(), QStringLiteral("Select Dates"));
        // 1 February 2027 is a Monday. The wizard test below shows that a start on another weekday
        // than the site's is refused there.
        dates->dtpStartdate->setDate(QDate(2027, 2, 1));
        dates->cmdOK->click();
    });
    page->cmdCrtCycle->click();
    EXPECT_EQ(boxTexts().last(), QStringLiteral("Cycle Template Nights 2 has now been Created"));
    // The week and the cycle share the name "Nights 2", so the new cycle's one week points at the
    // copied template.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplCycW where ACYCLETEMPLATE = 'Nights 2' and AWEEKTEMPLATE = 'Nights 2'")), 1);
}

TEST_P(WorkTemplateScreen, DayDetailsAddAndEditEventsOfANewTemplate)
{
    ASSERT_NE(page, nullptr);
    dialogs->enqueue(QStringLiteral("Late"));
    page->cmdAdd->click();
    ASSERT_EQ(global->qryCmpWork.state(), dsInsert);
    dialogs->clear();
    // Monday: one event 22:00 to midnight, after a refused "automatic clock out".
    QStringList seen;
    // The dialogs nest: Day Details opens from the page, and the event editor opens from Day
    // Details. Each callback therefore sets the next one before it clicks the button that opens
    // the next window.
    testsupport::whenModal([&seen, this](QWidget *w) {
        auto *day = qobject_cast<TfrmEmpDay *>(w);
        ASSERT_NE(day, nullptr);
        EXPECT_EQ(day->windowTitle(), QStringLiteral("Day Details for : MONDAY"));
        EXPECT_TRUE(day->cmdAddAtStart->isHidden());
        EXPECT_EQ(day->cmdAddAtEnd->text(), QStringLiteral("Add &Event"));
        EXPECT_TRUE(day->cmdEdtEvent->isHidden());
        testsupport::whenModal([&seen, this, day](QWidget *e) {
            auto *edit = qobject_cast<TfrmEdtDay *>(e);
            ASSERT_NE(edit, nullptr);
            // On a day without events both times start at 09:00.
            EXPECT_EQ(edit->dtpStart->time(), QTime(9, 0));
            EXPECT_EQ(edit->dtpEnd->time(), QTime(9, 0));
            EXPECT_TRUE(edit->cboCostCode->isHidden()) << "costing is off";
            edit->dtpStart->setTime(QTime(22, 0));
            // An end of 00:00 after a start of 22:00 means the end of that day. It counts as
            // 24:00, so the event lasts 1440 - 1320 = 120 minutes, shown as 2H.
            edit->dtpEnd->setTime(QTime(0, 0));
            edit->edtEvent->setText(QStringLiteral("automatic clock out"));
            edit->cmdOK->click();
            seen = boxTexts();
            // The refusal must leave the editor open with its entries, since the next lines
            // correct the text and press OK a second time.
            EXPECT_TRUE(edit->isVisible());
            edit->edtEvent->setText(QStringLiteral("Late shift"));
            edit->cmdOK->click();
            // The zero timer lets the editor's own loop end first, so these checks run back in Day
            // Details with its list brought up to date. Using `day` as the context drops the call
            // if that window is destroyed.
            QTimer::singleShot(0, day, [day] {
                EXPECT_EQ(day->lstDay->topLevelItemCount(), 1);
                EXPECT_EQ(day->lblTotal->text(), QStringLiteral("2H "));
                day->cmdExit->click();
            });
        });
        day->cmdAddAtEnd->click();
    });
    // Index 0 is Monday. The click returns after both dialogs have closed, so the rows can be read
    // straight away.
    page->cmdDays.at(0)->click();
    EXPECT_EQ(seen, QStringList{QStringLiteral("You cannot save with the event of Automatic Clock Out.")});
    const ResultSet ev = prod().select(QStringLiteral("select TEND, IEVENTMINS, AEND, AEVENT from TTplDay where ADAYTEMPLATE = 'Late'"));
    ASSERT_EQ(ev.rows.size(), 1);
    // Midnight at the end of the day is stored as 1440 minutes and not as 0. As 0 it would lie
    // before the 22:00 start.
    EXPECT_EQ(attendance::WholeMinutes(ev.rows.at(0).at(0).toDateTime()), 1440);
    EXPECT_EQ(ev.rows.at(0).at(1).toInt(), 120);
    EXPECT_EQ(ev.rows.at(0).at(3).toString(), QStringLiteral("Late shift"));
    EXPECT_EQ(page->lstWeek->topLevelItem(0)->text(1), QStringLiteral("22:00"));
    EXPECT_EQ(page->lstWeek->topLevelItem(0)->text(3), QStringLiteral("2:00"));
    // Editing it again keeps 24:00; the stored end of 24:00 asks the night question.
    dialogs->clear();
    // The No is for the question about a night time template, which saving this event unchanged
    // brings up.
    dialogs->enqueue(int(DialogService::No));
    testsupport::whenModal([](QWidget *w) {
        auto *day = qobject_cast<TfrmEmpDay *>(w);
        ASSERT_NE(day, nullptr);
        testsupport::whenModal([day](QWidget *e) {
            auto *edit = qobject_cast<TfrmEdtDay *>(e);
            ASSERT_NE(edit, nullptr);
            // A `QTime` cannot hold 24:00, so the stored 1440 is shown as 00:00. OK must turn it
            // back into 1440, which is checked after the dialogs close.
            EXPECT_EQ(edit->dtpEnd->time(), QTime(0, 0));
            edit->cmdOK->click();
            QTimer::singleShot(0, day, [day] { day->cmdExit->click(); });
        });
        day->cmdEdtEvent->click();
    });
    page->cmdDays.at(0)->click();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Is this a night time template?")});
    EXPECT_EQ(attendance::WholeMinutes(prod().scalar(QStringLiteral("select TEND from TTplDay where ADAYTEMPLATE = 'Late'")).toDateTime()),
              1440);
    // A day with an event is added to at its start: 20:00 to the event's 22:00. The user
    // then deletes it again.
    dialogs->clear();
    dialogs->enqueue(int(DialogService::Yes));
    // Counted inside the dialog while both events exist. By the time the page's click returns one
    // has been deleted again, so the number has to be carried out in a variable.
    int stored = 0;
    testsupport::whenModal([this, &stored](QWidget *w) {
        auto *day = qobject_cast<TfrmEmpDay *>(w);
        ASSERT_NE(day, nullptr);
        // With an event on the day there are two add buttons, one for each end. On an empty day
        // the start button was hidden and the other read "Add &Event".
        EXPECT_FALSE(day->cmdAddAtStart->isHidden());
        EXPECT_EQ(day->cmdAddAtStart->text(), QStringLiteral("&Add at Start"));
        EXPECT_EQ(day->cmdAddAtEnd->text(), QStringLiteral("Add at &End"));
        testsupport::whenModal([this, day, &stored](QWidget *e) {
            auto *edit = qobject_cast<TfrmEdtDay *>(e);
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->windowTitle(), QStringLiteral("Add Details for MONDAY"));
            EXPECT_EQ(edit->dtpStart->time(), QTime(22, 0)) << "the first event's start";
            EXPECT_EQ(edit->focusWidget(), edit->dtpStart) << "the start is typed first";
            // Changing just the start leaves the proposed end at the old event's 22:00. The new
            // event runs 20:00 to 22:00, and its 120 minutes with the 120 of the first make the 4H
            // total.
            edit->dtpStart->setTime(QTime(20, 0));
            QTest::mouseClick(edit->cmdOK, Qt::LeftButton);
            QTimer::singleShot(0, day, [this, day, &stored] {
                ASSERT_EQ(day->lstDay->topLevelItemCount(), 2);
                EXPECT_EQ(day->lstDay->topLevelItem(0)->text(0), QStringLiteral("20:00"));
                EXPECT_EQ(day->lblTotal->text(), QStringLiteral("4H "));
                stored = count(QStringLiteral("select count(*) from TTplDay where ADAYTEMPLATE = 'Late' and ADAYOFWEEK = 'MONDAY'"));
                // The list is in time order, so row 0 is the 20:00 event just added. It must be
                // made current, as the delete button works on the selected event.
                day->lstDay->setCurrentItem(day->lstDay->topLevelItem(0));
                QTest::mouseClick(day->cmdDelEvent, Qt::LeftButton);
                EXPECT_EQ(day->lstDay->topLevelItemCount(), 1);
                day->cmdExit->click();
            });
        });
        QTest::mouseClick(day->cmdAddAtStart, Qt::LeftButton);
    });
    page->cmdDays.at(0)->click();
    EXPECT_EQ(stored, 2);
    // One row left in the table shows that the delete reached the database and not just the list.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplDay where ADAYTEMPLATE = 'Late' and ADAYOFWEEK = 'MONDAY'")), 1);
    // Copy Monday to Tuesday from the list's pop-up menu, then clear Monday.
    ASSERT_TRUE(page->mnuCopyDay->isEnabled());
    // The menu actions work on the current row of the week list, so Monday is selected here and
    // again before the delete.
    page->lstWeek->setCurrentItem(page->lstWeek->topLevelItem(0));
    testsupport::whenModal([](QWidget *w) {
        auto *picker = qobject_cast<TfrmSelItem *>(w);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->windowTitle(), QStringLiteral("Select Day(s) to Copy to..."));
        // Six days are offered because the source day, Monday, is left out. The list starts at
        // SUNDAY, so Tuesday is looked up by its text and not by position.
        ASSERT_EQ(picker->lstItems->count(), 6);
        EXPECT_EQ(picker->lstItems->item(0)->text(), QStringLiteral("SUNDAY"));
        picker->lstItems->findItems(QStringLiteral("TUESDAY"), Qt::MatchExactly).first()->setSelected(true);
        picker->cmdOK->click();
    });
    // `trigger()` runs the action without opening the pop-up menu, which would otherwise wait for
    // a mouse choice.
    page->mnuCopyDay->trigger();
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplDay where ADAYTEMPLATE = 'Late' and ADAYOFWEEK = 'TUESDAY'")), 1);
    EXPECT_EQ(page->lstWeek->topLevelItem(1)->text(1), QStringLiteral("22:00"));
    page->lstWeek->setCurrentItem(page->lstWeek->topLevelItem(0));
    page->mnuDeleteDay->trigger();
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplDay where ADAYTEMPLATE = 'Late' and ADAYOFWEEK = 'MONDAY'")), 0);
    EXPECT_EQ(page->lstWeek->topLevelItem(0)->text(3), QStringLiteral("0:00"));
    page->cmdSave->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplWork where ATEMPLATE = 'Late'")), 1);
    // Saving ends the editing, and the copy action is disabled with it.
    EXPECT_FALSE(page->mnuCopyDay->isEnabled());
}

TEST_P(WorkTemplateScreen, EmployeeWeekOpensTheDayAndCarvesABreak)
{
    // Registers a function on the class, not on this form, so it also serves the second main form
    // built below. It is replaced by an empty one at the end of the test.
    TfrmMainForm::RegisterCurrentStaffNo([] { return QStringLiteral("W001"); });
    // The break offer is turned on in Site Switches; the break is 15 minutes unless the site
    // says otherwise.
    const auto &switches = siteswitches::Registered();
    // Switches are looked up by name, so the test does not depend on their order. The ASSERT on
    // the end iterator must come before the first use of `*offer`.
    const auto offer = std::find_if(switches.cbegin(), switches.cend(),
                                    [](const siteswitches::Switch &s) { return s.name == QLatin1String("DayDetailsBreak"); });
    ASSERT_NE(offer, switches.cend());
    EXPECT_FALSE(siteswitches::IsOn(*offer));
    siteswitches::Set(*offer, true);
    // The day row starts with `IActualHours` at 0, so the value read at the end can only come from
    // a recalculation.
    employeeDb().execute(QStringLiteral("insert into ttplWeek (StaffNo, IKey, ATemplate, ADayOfWeek, DDayOfWeek, DWeekDate, IHours, "
                                        "IActualHours) values ('W001', 1, '37.5 hour week', 'MONDAY', :d, :d, 480, 0)"),
                         {{QStringLiteral("d"), QDateTime(monday, QTime(0, 0))}});
    // Prepares the answer to the dates dialog. When `next` is given it is registered before OK is
    // pressed, because accepting the date leads on to Day Details. Both values are captured by
    // copy, since the callback runs after this function has returned.
    const auto pickDate = [](const QDate &date, const std::function<void(QWidget *)> &next) {
        testsupport::whenModal([date, next](QWidget *w) {
            auto *dates = qobject_cast<TfrmSelectdates *>(w);
            ASSERT_NE(dates, nullptr);
            const auto *intro = dates->findChild<QLabel *>(QStringLiteral("lblintro"));
            EXPECT_EQ(intro ? intro->text() : QString(), QStringLiteral("Please Choose the Day"));
            EXPECT_EQ(dates->dtpStartdate->date(), TdmEmpDts::CurrentWorkWeek()) << "it opens on the current week";
            dates->dtpStartdate->setDate(date);
            if (next)
                testsupport::whenModal(next);
            dates->cmdOK->click();
        });
    };
    // Employee Week is used with employees on file: W001 is added, and the program started
    // again finds it.
    addEmployeesOnFile({QStringLiteral("W001")});
    // The old form must be gone, deferred deletes included, before the new one is built. This also
    // destroys the template page, so `page` is not used after this point.
    form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form = std::make_unique<TfrmMainForm>();
    attendancetest::showStarted(*form);
    dialogs->clear();
    // A date no week holds.
    pickDate(monday.addDays(-7), {});
    attendancetest::chooseItem(*form, "MnuEmpWeek");
    // The date asked for is seven days before `monday`, which makes `monday` 7 December 2026. An
    // empty `next` is passed because no Day Details window follows.
    EXPECT_EQ(boxTexts().last(), QStringLiteral("No week of employee W001 holds 30/11/2026."));
    dialogs->clear();
    pickDate(monday, [](QWidget *w) {
        auto *day = qobject_cast<TfrmEmpDay *>(w);
        ASSERT_NE(day, nullptr);
        EXPECT_TRUE(day->cmdAddAtStart->isHidden());
        EXPECT_EQ(day->cmdAddAtEnd->text(), QStringLiteral("Add &Event"));
        testsupport::whenModal([day](QWidget *e) {
            auto *edit = qobject_cast<TfrmEdtDay *>(e);
            ASSERT_NE(edit, nullptr);
            EXPECT_FALSE(edit->chkBreakIncluded->isHidden());
            EXPECT_TRUE(edit->chkBreakIncluded->isChecked());
            EXPECT_EQ(edit->cboBreakAt->currentText(), QStringLiteral("Start of Event"));
            EXPECT_EQ(edit->spnBreak->value(), 15);
            // The break goes at the end of the event, not at the proposed start. For 08:00 to
            // 12:30 with 15 minutes, the work ends at 12:15 and the break fills 12:15 to 12:30.
            edit->cboBreakAt->setCurrentText(QStringLiteral("End of Event"));
            edit->dtpStart->setTime(QTime(8, 0));
            edit->dtpEnd->setTime(QTime(12, 30));
            edit->cmdOK->click();
            QTimer::singleShot(0, day, [day] {
                // One press of OK made two events, the work and its break.
                EXPECT_EQ(day->lstDay->topLevelItemCount(), 2);
                EXPECT_FALSE(day->cmdAddAtStart->isHidden());
                day->cmdExit->click();
            });
        });
        day->cmdAddAtEnd->click();
    });
    attendancetest::chooseItem(*form, "MnuEmpWeek");
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    const ResultSet ev = employeeDb().select(QStringLiteral("select TEventTimeStart, TEventTimeEnd, IEventMins, LBreak, AEvent, AEventClass "
                                                            "from TempHrs where StaffNo = 'W001' order by TEventTimeStart"));
    ASSERT_EQ(ev.rows.size(), 2);
    // The 270 minutes entered are split without loss: 255 of work up to 12:15, then 15 of break
    // starting at that same minute.
    EXPECT_EQ(attendance::WholeMinutes(ev.rows.at(0).at(1).toDateTime()), 12 * 60 + 15);
    EXPECT_EQ(ev.rows.at(0).at(2).toInt(), 255);
    EXPECT_EQ(attendance::WholeMinutes(ev.rows.at(1).at(0).toDateTime()), 12 * 60 + 15);
    EXPECT_EQ(ev.rows.at(1).at(2).toInt(), 15);
    EXPECT_EQ(ev.rows.at(1).at(4).toString(), QStringLiteral("Break"));
    EXPECT_EQ(ev.rows.at(1).at(5).toString(), QStringLiteral("Paid"));
    // The day row was recalculated.
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select IActualHours from ttplWeek where StaffNo = 'W001'")).toInt(), 270);
    TfrmMainForm::RegisterCurrentStaffNo({});
}

TEST_P(WorkTemplateScreen, WizardBuildsTheWorkedExample)
{
    ASSERT_NE(page, nullptr);
    QStringList seen;
    testsupport::whenModal([&seen, this](QWidget *w) {
        auto *wizard = qobject_cast<TfrmWizTemp *>(w);
        ASSERT_NE(wizard, nullptr);
        EXPECT_FALSE(wizard->cmdBack->isEnabled());
        // The refused date must keep the wizard on its first page. The date is then changed to
        // Monday 7 December and the same button goes on to the hours.
        wizard->dtpStart->setDate(QDate(2026, 12, 8)); // a Tuesday
        wizard->edtName->setText(QStringLiteral("Day"));
        wizard->cmdNext->click();
        wizard->dtpStart->setDate(QDate(2026, 12, 7));
        wizard->cmdNext->click();
        ASSERT_EQ(wizard->grdHours->rowCount(), 7);
        EXPECT_TRUE(wizard->cmdBack->isEnabled());
        EXPECT_EQ(wizard->grdHours->item(0, 9)->text(), QStringLiteral("17:30"));
        wizard->cmdNext->click();
        EXPECT_EQ(wizard->grdBreaks->rowCount(), 1);
        // Taken before the last Next, which finishes the wizard and adds its own message. At this
        // moment the log should hold just the complaint about the Tuesday.
        seen = boxTexts();
        wizard->cmdNext->click();
    });
    page->cmdWizard->click();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.at(0).startsWith(QStringLiteral("Tuesday does not match system setting of Monday")));
    EXPECT_EQ(boxTexts().last(), QStringLiteral("Cycle Template Day has now been Created"));
    // The wizard names the week template after the name typed plus "Week 1". Five break rows fit
    // one break on each of five working days.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplDay where ADAYTEMPLATE = 'Day Week 1' and LBREAK = 'True'")), 5);
    // 2400 minutes is five days of 480.
    EXPECT_EQ(count(QStringLiteral("select sum(IHOURS) from TTplWeek where ATEMPLATE = 'Day Week 1'")), 2400);
    EXPECT_TRUE(global->qryCmpWork.locate(QStringLiteral("ATEMPLATE"), QStringLiteral("Day Week 1")));
}

TEST_P(WorkTemplateScreen, WithCostingOnAnEventTakesACostCodePickedFromTheCodeList)
{
    ASSERT_NE(page, nullptr);
    // Costing on worked hours is turned on in Site Switches.
    const auto &switches = siteswitches::Registered();
    const auto costing = std::find_if(switches.cbegin(), switches.cend(),
                                      [](const siteswitches::Switch &s) { return s.name == QLatin1String("HoursCosting"); });
    ASSERT_NE(costing, switches.cend());
    EXPECT_FALSE(siteswitches::IsOn(*costing));
    siteswitches::Set(*costing, true);
    for (const char *row : {"('100', 'Main Office')", "('200', 'Annex')"})
        hr().execute(QStringLiteral("insert into tCostCode (ACOSTCODE, ADESC) values ") + QLatin1String(row));
    // A new template is being inserted here because its days can then be opened for adding events.
    dialogs->enqueue(QStringLiteral("Late"));
    page->cmdAdd->click();
    ASSERT_EQ(global->qryCmpWork.state(), dsInsert);
    dialogs->clear();
    QString picked;
    testsupport::whenModal([&picked](QWidget *w) {
        auto *day = qobject_cast<TfrmEmpDay *>(w);
        ASSERT_NE(day, nullptr);
        testsupport::whenModal([&picked, day](QWidget *e) {
            auto *edit = qobject_cast<TfrmEdtDay *>(e);
            ASSERT_NE(edit, nullptr);
            // This is the counterpart of the day details test, where the cost code box is hidden.
            // The list starts empty although two codes are on file, so the code has to be fetched
            // through the button.
            ASSERT_FALSE(edit->cboCostCode->isHidden());
            EXPECT_EQ(edit->cboCostCode->count(), 0);
            edit->dtpStart->setTime(QTime(8, 0));
            edit->dtpEnd->setTime(QTime(12, 0));
            edit->edtEvent->setText(QStringLiteral("Office"));
            // "Add to List" opens the code list; typing finds the code, OK takes it.
            testsupport::whenModal([](QWidget *c) {
                auto *codes = qobject_cast<TfrmCodeLst *>(c);
                ASSERT_NE(codes, nullptr);
                // "20" matches code 200 and not 100, so the search selects "Annex" without the
                // whole code being typed.
                QTest::keyClicks(codes->edtSearch, QStringLiteral("20"));
                codes->OKBtn->click();
            });
            edit->btnAddCostCode->click();
            // Read after the code list has closed and before OK closes the editor, while the box
            // still exists.
            picked = edit->cboCostCode->currentText();
            edit->cmdOK->click();
            QTimer::singleShot(0, day, [day] { day->cmdExit->click(); });
        });
        day->cmdAddAtEnd->click();
    });
    page->cmdDays.at(0)->click();
    // The text joins code and description with three spaces. The same whole text is stored in
    // `ICODE`, not the bare code 200.
    EXPECT_EQ(picked, QStringLiteral("200   Annex"));
    EXPECT_EQ(prod().scalar(QStringLiteral("select ICODE from TTplDay where ADAYTEMPLATE = 'Late'")).toString(), QStringLiteral("200   Annex"));
    // Picking the code also records it in the settings, with the code as key and the description
    // as value.
    EXPECT_EQ(testsupport::TestSite::reraru().readString(QStringLiteral("DravoltCostCode"), QStringLiteral("200")), QStringLiteral("Annex"));
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
}

TEST_P(WorkTemplateScreen, AddNewAllowanceLinksAnAllowanceTheTemplateHasNotGot)
{
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(global->qryCmpWork.locate(QStringLiteral("ATEMPLATE"), QStringLiteral("Night")));
    for (const char *row : {"('MEAL', 'Meal')", "('SHIFT', 'Shift')"})
        hr().execute(QStringLiteral("insert into tcmpSP (ASPCode, ASPDesc) values ") + QLatin1String(row));
    // SHIFT is linked to the template beforehand, so the dialog should offer MEAL alone.
    prod().execute(QStringLiteral("insert into t_tplLnk (ATEMPNAME, ASPCODE) values ('Night', 'SHIFT')"));
    QStringList offered;
    // Sets the callback for the next opening of the dialog and returns at once; the button is
    // clicked afterwards. `offered` is emptied inside the callback, so it shows that opening's
    // list and not two lists joined.
    const auto answer = [&offered](bool ok) {
        testsupport::whenModal([&offered, ok](QWidget *w) {
            auto *dialog = qobject_cast<TfrmAddAll *>(w);
            ASSERT_NE(dialog, nullptr);
            offered.clear();
            for (int i = 0; i < dialog->cboAllowance->count(); ++i)
                offered << dialog->cboAllowance->itemText(i);
            if (!ok) {
                dialog->cmdCancel->click();
                return;
            }
            QTest::keyClicks(dialog->edtOccurances, QStringLiteral("2"));
            dialog->cmdOK->click();
        });
    };
    const auto links = [this] {
        return count(QStringLiteral("select count(*) from t_tplLnk where ATEMPNAME = 'Night'"));
    };
    // Cancel links nothing; OK links the one allowance offered, the one already linked left out.
    answer(false);
    page->cmdAddAllowance->click();
    EXPECT_EQ(offered, QStringList{QStringLiteral("MEAL -- Meal")});
    // The single link is the SHIFT row inserted above, so Cancel has added nothing.
    EXPECT_EQ(links(), 1);
    answer(true);
    page->cmdAddAllowance->click();
    // MEAL is still offered the second time, which confirms that the cancelled dialog did not link
    // it.
    EXPECT_EQ(offered, QStringList{QStringLiteral("MEAL -- Meal")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_tplLnk where ATEMPNAME = 'Night' and ASPCODE = 'MEAL'")), 1);
    EXPECT_EQ(links(), 2);
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
}

// The overtime schemes open from the page; a scheme added there is the one an employee's
// settings name, and a day worked past the template gets its overtime from it.
TEST_P(WorkTemplateScreen, AnOvertimeSchemeAddedOnItsScreenGivesTheDaysOvertime)
{
    ASSERT_NE(page, nullptr);
    addScheme(QStringLiteral("Shop Floor"));
    const ResultSet row = prod().select(QStringLiteral("select * from toverTme where ASCHEME = 'Shop Floor'"));
    ASSERT_EQ(row.rows.size(), 1);
    // The bands are kept in hours, while the day's overtime below comes back in minutes: 1 here
    // gives the 60 in `NOT1`.
    EXPECT_DOUBLE_EQ(row.value(0, QStringLiteral("BOT1HOURS")).toDouble(), 1);
    EXPECT_EQ(row.value(0, QStringLiteral("LOVERRIDE")).toString(), QStringLiteral("TRUE"));
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();

    // W001 (09:00-17:00) under the scheme works 07:30 to 19:00 on Monday.
    const ResultSet day = workAndRecalc(QStringLiteral("37.5 hour week"), monday, 7 * 60 + 30, 19 * 60);
    ASSERT_EQ(day.rows.size(), 1);
    // `IHours` is minutes. The template's day is 09:00 to 17:00, which is 480 however its name
    // reads.
    EXPECT_EQ(day.value(0, QStringLiteral("IHours")).toInt(), 480);
    // The 690 minutes worked divide into 90 before 09:00, 480 within the day and 120 after 17:00.
    // Band 1 takes the first 60 of those 120 and band 2 the rest.
    EXPECT_DOUBLE_EQ(day.value(0, QStringLiteral("NMorningOT")).toDouble(), 90);
    EXPECT_DOUBLE_EQ(day.value(0, QStringLiteral("NOT1")).toDouble(), 60);  // band 1 is an hour
    EXPECT_DOUBLE_EQ(day.value(0, QStringLiteral("NOT2")).toDouble(), 60);
}

// A scheme added on the page and saved as it comes, its first band narrowed to an hour, has a
// pay code for each band, so the day keeps the overtime it computes: W001 (09:00-17:00) in from
// 07:30 to 19:00 has 90 morning minutes, an hour in band 1 and an hour in band 2.
TEST_P(WorkTemplateScreen, ANewSchemeSavedAsItComesKeepsTheDaysOvertime)
{
    ASSERT_NE(page, nullptr);
    // The last argument leaves the pay codes and band 2 untyped, so the row below shows what the
    // screen fills in by itself.
    addScheme(QStringLiteral("Shop Floor"), {}, false);
    const ResultSet row = prod().select(QStringLiteral("select APAYOT1, APAYOT2, APAYOT3, APAYPREOT, BOT2HOURS from toverTme "
                                                       "where ASCHEME = 'Shop Floor'"));
    ASSERT_EQ(row.rows.size(), 1);
    // The fifth value is compared with itself, so this line checks the four pay codes alone.
    // `BOT2HOURS` is checked as a number on the next lines, which avoids depending on how a driver
    // returns it.
    EXPECT_EQ(row.rows.at(0), (QVariantList{QStringLiteral("OT1"), QStringLiteral("OT2"), QStringLiteral("OT3"), QStringLiteral("MOR"),
                                            row.rows.at(0).at(4)}));
    EXPECT_DOUBLE_EQ(row.value(0, QStringLiteral("BOT2HOURS")).toDouble(), 2);
    const ResultSet day = workAndRecalc(QStringLiteral("37.5 hour week"), monday, 7 * 60 + 30, 19 * 60);
    ASSERT_EQ(day.rows.size(), 1);
    EXPECT_EQ(day.value(0, QStringLiteral("IHours")).toInt(), 480);
    EXPECT_DOUBLE_EQ(day.value(0, QStringLiteral("NMorningOT")).toDouble(), 90);
    EXPECT_DOUBLE_EQ(day.value(0, QStringLiteral("NOT1")).toDouble(), 60);
    // Band 2 has room for two hours here, but after band 1 has taken its hour just 60 of the 120
    // evening minutes are left.
    EXPECT_DOUBLE_EQ(day.value(0, QStringLiteral("NOT2")).toDouble(), 60);
}

// By the day, basic and morning minutes round with their own rules, set on the schemes page:
// W001 (09:00-17:00) in from 08:52 to 16:53 has 8 morning minutes, up to 15, and 473 basic
// minutes, to the nearest quarter 480.
TEST_P(WorkTemplateScreen, BasicAndMorningMinutesRoundByTheRulesSetOnTheSchemesPage)
{
    ASSERT_NE(page, nullptr);
    // These steps run inside `addScheme` before its save, so the rounding rules are stored
    // together with the new scheme.
    addScheme(QStringLiteral("Shop Floor"), [](TfrmOvertime *schemes) {
        // The click is aimed near the left edge, on the box itself. A check box reacts over its
        // box and text, and the middle of a wide one may be empty space.
        QTest::mouseClick(schemes->chkRound, Qt::LeftButton, {}, QPoint(5, schemes->chkRound->height() / 2));
        for (const auto &[rule, text] : {std::pair{schemes->cboNormalRule, "Nearest"}, std::pair{schemes->cboMornRule, "UP"}}) {
            // The rule names are typed into the combo boxes' line edits, the way a user would
            // enter them, in place of choosing an index.
            rule->setFocus();
            rule->lineEdit()->selectAll();
            QTest::keyClicks(rule->lineEdit(), QString::fromLatin1(text));
        }
        for (DBEdit *edit : {schemes->edtNormalMins, schemes->edtMornMins}) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("15"));
        }
        // Moves the focus away from the last box typed in, so that its edit is finished before the
        // save.
        schemes->edtDescription->setFocus();
    });
    const ResultSet scheme = prod().select(QStringLiteral("select * from toverTme where ASCHEME = 'Shop Floor'"));
    ASSERT_EQ(scheme.rows.size(), 1);
    EXPECT_EQ(scheme.value(0, QStringLiteral("LROUNDOT")).toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(scheme.value(0, QStringLiteral("ANORMALROUNDRULE")).toString(), QStringLiteral("Nearest"));
    EXPECT_EQ(scheme.value(0, QStringLiteral("INORMALROUNDMINS")).toInt(), 15);
    EXPECT_EQ(scheme.value(0, QStringLiteral("AMORNROUNDRULE")).toString(), QStringLiteral("UP"));
    EXPECT_EQ(scheme.value(0, QStringLiteral("IMORNROUNDMINS")).toInt(), 15);

    const ResultSet day = workAndRecalc(QStringLiteral("37.5 hour week"), monday, 8 * 60 + 52, 16 * 60 + 53);
    ASSERT_EQ(day.rows.size(), 1);
    // 08:52 to 16:53 is 532 to 1013, so 481 minutes were worked. The actual time stays unrounded.
    EXPECT_EQ(day.value(0, QStringLiteral("IActualHours")).toInt(), 481);
    // From 09:00 to 16:53 is 473 minutes. The nearest multiple of 15 is 480, as 465 is 8 away and
    // 480 is 7.
    EXPECT_EQ(day.value(0, QStringLiteral("IHours")).toInt(), 480);
    // The 8 minutes before 09:00 go up to 15. The two parts round separately, so together they
    // come to 495, more than the 481 worked.
    EXPECT_DOUBLE_EQ(day.value(0, QStringLiteral("NMorningOT")).toDouble(), 15);
    // Work ended before 17:00, so band 1 gets nothing, even though the basic time was rounded up
    // to a full day.
    EXPECT_DOUBLE_EQ(day.value(0, QStringLiteral("NOT1")).toDouble(), 0);
    for (const attendance::EngineFailure &f : failures)
        ADD_FAILURE() << f.step << " " << f.message.toStdString();
}

// A scheme's company work-time rules are added, changed and deleted on the schemes page, and
// the day recalculation applies them: W001 (09:00-17:00) in from 10:00 to 22:00 arrives after
// 09:00, and the work after 20:00 takes the override's pay code.
TEST_P(WorkTemplateScreen, CompanyRulesAreKeptOnTheSchemesPageAndTheDayFollowsThem)
{
    ASSERT_NE(page, nullptr);
    addScheme(QStringLiteral("Shop Floor"));
    TfrmOvertime *schemes = nullptr;
    // `addScheme` keeps its pointer to the schemes window to itself, so the open window is looked
    // up again by type.
    for (QMdiSubWindow *w : form->MDIArea()->subWindowList())
        if (auto *s = qobject_cast<TfrmOvertime *>(w->widget()))
            schemes = s;
    ASSERT_NE(schemes, nullptr);
    ASSERT_TRUE(schemes->cmdAddRule->isEnabled());
    // There is no rule yet, so there is nothing to edit.
    EXPECT_FALSE(schemes->cmdEditRule->isEnabled());
    // `kind` is an index into the rule list, and the times are minutes after midnight: 20 * 60
    // becomes 20:00, and 0 becomes 00:00. The inner callback copies the arguments and is
    // registered before the click that opens the dialog.
    const auto addRule = [&](int kind, int from, int to, const QString &payCode, const QString &description) {
        testsupport::whenModal([=](QWidget *w) {
            auto *d = qobject_cast<TfrmOverExp *>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->cboDay->currentText(), QStringLiteral("ALL"));
            d->cboRule->setCurrentIndex(kind);
            d->dtpTime1->setTime(QTime(from / 60, from % 60));
            d->dtpTime2->setTime(QTime(to / 60, to % 60));
            QTest::keyClicks(d->edtPayCode, payCode);
            QTest::keyClicks(d->edtDesc, description);
            QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        });
        QTest::mouseClick(schemes->cmdAddRule, Qt::LeftButton);
    };
    addRule(2, 9 * 60, 0, QString(), QStringLiteral("Late"));                   // "If Arrive After" 09:00
    addRule(6, 20 * 60, 0, QStringLiteral("NIGHT"), QStringLiteral("Evening")); // "Event Override" 20:00 to midnight
    addRule(3, 12 * 60, 0, QString(), QStringLiteral("Gone"));                  // "If Leave Before", deleted below
    ASSERT_EQ(schemes->grdRules->rowCount(), 3);
    EXPECT_EQ(schemes->grdRules->item(1, 0)->text(), QStringLiteral("Event Override"));
    // The first rule's description changed, the third deleted after the question.
    schemes->grdRules->setCurrentCell(0, 0);
    // Row 0 was made current just above, so the edit dialog must open on "If Arrive After" with
    // its 09:00. That shows that the rule chosen in the grid is the one loaded.
    testsupport::whenModal([](QWidget *w) {
        auto *d = qobject_cast<TfrmOverExp *>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->cboRule->currentText(), QStringLiteral("If Arrive After"));
        EXPECT_EQ(d->dtpTime1->time(), QTime(9, 0));
        d->edtDesc->selectAll();
        QTest::keyClicks(d->edtDesc, QStringLiteral("Late in"));
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
    });
    QTest::mouseClick(schemes->cmdEditRule, Qt::LeftButton);
    // The third rule is selected and the Yes queued before the click, since Delete asks its
    // question at once.
    schemes->grdRules->setCurrentCell(2, 0);
    dialogs->enqueue(int(DialogService::Yes));
    QTest::mouseClick(schemes->cmdDelRule, Qt::LeftButton);
    ASSERT_EQ(schemes->grdRules->rowCount(), 2);
    // Sorting by `IRULE` puts the arrival rule first and the override second, whatever order the
    // database would return them in.
    const ResultSet rules = prod().select(QStringLiteral("select IRULE, ADAY, APAYCODE, ADESC, IKEY from tOverExp "
                                                         "where ASCHEME = 'Shop Floor' order by IRULE"));
    ASSERT_EQ(rules.rows.size(), 2);
    EXPECT_EQ(rules.value(0, QStringLiteral("ADESC")).toString(), QStringLiteral("Late in"));
    EXPECT_EQ(rules.value(0, QStringLiteral("ADAY")).toString(), QStringLiteral("ALL"));
    EXPECT_EQ(rules.value(1, QStringLiteral("APAYCODE")).toString(), QStringLiteral("NIGHT"));
    // The two rules need different keys, or a change to one could not be told from a change to the
    // other.
    EXPECT_NE(rules.value(0, QStringLiteral("IKEY")).toInt(), rules.value(1, QStringLiteral("IKEY")).toInt());

    workAndRecalc(QStringLiteral("37.5 hour week"), monday, 10 * 60, 22 * 60);
    // Arriving at 10:00 breaks the 09:00 rule once. The finding carries the description as edited,
    // so the recalculation reads the changed rule and not the text first entered.
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select count(*) from TempExc where StaffNo = 'W001' and ATYPE = 'Company Work Time' "
                                                 "and ADESCRIPTION = 'Late in'")).toInt(), 1);
    const ResultSet night = employeeDb().select(QStringLiteral("select TEventTimeStart, TEventTimeEnd, IEventMins from TempHrs "
                                                               "where StaffNo = 'W001' and APAYCODE = 'NIGHT'"));
    // The override cuts the 10:00 to 22:00 event at 20:00. The part after it, 120 minutes, becomes
    // an event with pay code NIGHT, and its end is when the work ended and not the rule's
    // midnight.
    ASSERT_EQ(night.rows.size(), 1);
    EXPECT_EQ(attendance::WholeMinutes(night.rows.at(0).at(0).toDateTime()), 20 * 60);
    EXPECT_EQ(attendance::WholeMinutes(night.rows.at(0).at(1).toDateTime()), 22 * 60);
    EXPECT_EQ(night.rows.at(0).at(2).toInt(), 120);
    for (const attendance::EngineFailure &f : failures)
        ADD_FAILURE() << f.step << " " << f.message.toStdString();
}

// The switches of worked time in Site Switches write the keys the program reads: costing on
// Day Details, the working-time checks of the day recalculation, the export's time sheets.
// With the checks on, a day worked 08:00 to 15:00 without a break has both of its findings.
TEST_P(WorkTemplateScreen, SiteSwitchesTurnOnCostingTheWorkingTimeChecksAndTheExportsTimeSheets)
{
    // Pairs each switch name with the function the program uses to read that setting. Checking
    // both sides shows that the switch writes the key that is really read.
    const struct
    {
        const char *name;
        std::function<bool()> read;
    } cases[] = {
        {"HoursCosting", [] { return attendance::CostingEnabled(QStringLiteral("HOURS")); }},
        {"WorkingTimeChecks", [] { return GetCheckWTCalcs(); }},
        {"PopulateTimeSheets", [] { return attendance::PopulateTimeSheetsEnabled(); }},
    };
    const auto &switches = siteswitches::Registered();
    for (const auto &c : cases) {
        const auto entry = std::find_if(switches.cbegin(), switches.cend(),
                                        [&c](const siteswitches::Switch &s) { return s.name == QLatin1String(c.name); });
        ASSERT_NE(entry, switches.cend()) << c.name;
        EXPECT_FALSE(siteswitches::IsOn(*entry)) << c.name; // off on a new site
        EXPECT_FALSE(c.read()) << c.name;
        // The getter was false just before this line and must be true just after it, with nothing
        // restarted in between.
        siteswitches::Set(*entry, true);
        EXPECT_TRUE(c.read()) << c.name;
    }
    // The checks were turned on in the loop above, before the day is recalculated. 08:00 to 15:00
    // is 420 minutes in one stretch, past both 4.5 hours (270) and 6 hours (360).
    workAndRecalc(QStringLiteral("37.5 hour week"), monday, 8 * 60, 15 * 60);
    const ResultSet found = employeeDb().select(QStringLiteral("select ADESCRIPTION from TempExc where StaffNo = 'W001' "
                                                               "and ATYPE = 'Work Time' order by ADESCRIPTION"));
    // The texts are sorted by the query, so "4.5 hours" comes before "6 hours" and the two can be
    // compared by position.
    ASSERT_EQ(found.rows.size(), 2);
    EXPECT_EQ(found.rows.at(0).at(0).toString(), QStringLiteral("4.5 hours without 15 min break"));
    EXPECT_EQ(found.rows.at(1).at(0).toString(), QStringLiteral("6 hours without 30 min break"));
}

// Site Switches as the administrator uses it: overtime by pay codes instead of the overtime
// scheme, time-sheet lines split by project, and the two lengths of time typed into their boxes.
// A new week then takes its overtime from the pay codes.
TEST_P(WorkTemplateScreen, SiteSwitchesSetTheOvertimeSourceTheProjectLinesAndTheDaysLengths)
{
    {
        // The window lives in a block of its own, so it is destroyed before the settings are read
        // back. The values checked below therefore come from the file and not from the widgets.
        TfrmSiteSwitches w;
        w.show();
        auto *scroll = w.findChild<QScrollArea *>(QStringLiteral("scrSwitches"));
        ASSERT_NE(scroll, nullptr);
        // Checks the state before the click as well as after, so a wrong default fails here and
        // does not end up silently reversed.
        const auto click = [&](const char *name, bool checkedBefore) {
            auto *box = w.findChild<QCheckBox *>(QLatin1String(name));
            ASSERT_NE(box, nullptr) << name;
            EXPECT_EQ(box->isChecked(), checkedBefore) << name;
            // The switches sit in a scroll area, so the box is brought into view before a mouse
            // click is sent to it.
            scroll->ensureWidgetVisible(box);
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            EXPECT_NE(box->isChecked(), checkedBefore) << name;
        };
        click("chkUseOTSchemes", true); // on unless the site turns it off
        click("chkBreakOnProject", false);
        const struct
        {
            const char *name;
            int shown;
            const char *typed;
        } lengths[] = {{"spnMinGap", 240, "60"}, {"spnBreakLength", 15, "30"}};
        for (const auto &l : lengths) {
            auto *spin = w.findChild<QSpinBox *>(QLatin1String(l.name));
            ASSERT_NE(spin, nullptr) << l.name;
            EXPECT_EQ(spin->value(), l.shown) << l.name;
            scroll->ensureWidgetVisible(spin);
            spin->setFocus();
            // Selecting the old number makes the typed one replace it; otherwise the digits of 60
            // would be added to the 240 already there.
            spin->selectAll();
            QTest::keyClicks(spin, QLatin1String(l.typed));
        }
        QTest::mouseClick(w.cmdOK, Qt::LeftButton);
    }
    // This local `global` hides the `global` that other tests use to reach the queries, so those
    // cannot be reached by that name in the rest of this test.
    const IniFile global(GlobalIniFileName());
    // The default given is the opposite of the value expected, so a key that was not written would
    // fail the check. The two lengths below work the same way: their defaults are the old 240 and
    // 15.
    EXPECT_FALSE(global.readBool(QStringLiteral("Dravolt"), QStringLiteral("UseOTSchemes"), true));
    EXPECT_TRUE(GetBreakOnProject());
    EXPECT_EQ(global.readInteger(QStringLiteral("Mingap"), QStringLiteral("Minutes"), 240), 60);
    EXPECT_EQ(global.readInteger(QStringLiteral("Dravolt"), QStringLiteral("BreakLength"), 15), 30);
    // The week is rebuilt after the switch was saved, so the new week takes up the pay code
    // setting, read back from `tempWork`.
    workAndRecalc(QStringLiteral("37.5 hour week"), monday, 8 * 60, 15 * 60);
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select LUseScheme from tempWork where StaffNo = 'W001'")).toString(),
              QStringLiteral("False"));
    // Day Details proposes the site's break length.
    ASSERT_NE(page, nullptr);
    int proposed = 0;
    testsupport::whenModal([&proposed](QWidget *w) {
        auto *day = qobject_cast<TfrmEmpDay *>(w);
        ASSERT_NE(day, nullptr);
        testsupport::whenModal([&proposed, day](QWidget *e) {
            auto *edit = qobject_cast<TfrmEdtDay *>(e);
            ASSERT_NE(edit, nullptr);
            proposed = edit->spnBreak->value();
            // Cancel adds no event, as the test just needs the proposed length. The zero timer
            // then closes Day Details once the editor has gone.
            edit->cmdCancel->click();
            QTimer::singleShot(0, day, [day] { day->cmdExit->click(); });
        });
        day->cmdAddAtEnd->click();
    });
    // The days open while the template is edited, as the user puts it into editing.
    testsupport::click(page->cmdEdit);
    page->cmdDays.at(0)->click();
    EXPECT_EQ(proposed, 30);
    // Ends the editing begun above, so the template is not left half edited when the form is
    // destroyed.
    testsupport::click(page->cmdCancel);
}

// A template added on the page has seven day rows from 00:00 to 00:00; the days the user never
// opens keep them, so the engine and the absence measure read a day off there, and a Saturday
// worked on it is overtime from its first minute.
TEST_P(WorkTemplateScreen, TheDaysOfANewTemplateNotOpenedSpanMidnightToMidnight)
{
    ASSERT_NE(page, nullptr);
    dialogs->enqueue(QStringLiteral("Early"));
    page->cmdAdd->click();
    ASSERT_EQ(global->qryCmpWork.state(), dsInsert);
    page->cmdSave->click();
    ASSERT_EQ(count(QStringLiteral("select count(*) from TTplWork where ATEMPLATE = 'Early'")), 1);
    for (const char *day : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}) {
        // Both texts are filled in by the calls below, which take them as output arguments.
        QString start, end;
        attendance::TemplateDayStart(QStringLiteral("Early"), QString::fromLatin1(day), start, at(monday, 0));
        attendance::TemplateDayEnd(QStringLiteral("Early"), QString::fromLatin1(day), end, at(monday, 0));
        EXPECT_EQ(start, QStringLiteral("00:00")) << day;
        EXPECT_EQ(end, QStringLiteral("00:00")) << day;
        // 00:00 to 00:00 counts as no time at all, not as 24 hours. That is what makes an unopened
        // day a day off.
        EXPECT_EQ(attendance::TemplateDayMinutes(QStringLiteral("Early"), QString::fromLatin1(day), at(monday, 0)), 0) << day;
    }
    // The seven rows hold the same texts in the table, so the results above come from stored
    // values and not from a fallback for a row that was not found.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TTplWeek where ATEMPLATE = 'Early' and ASTART = '00:00' and AEND = '00:00'")), 7);

    addScheme(QStringLiteral("Shop Floor"));
    dialogs->clear();
    // Saturday 10:00 to 14:00: band 1 an hour, the rest in band 2, no basic time.
    const ResultSet saturday = workAndRecalc(QStringLiteral("Early"), monday.addDays(5), 10 * 60, 14 * 60);
    ASSERT_EQ(saturday.rows.size(), 1);
    EXPECT_EQ(saturday.value(0, QStringLiteral("IActualHours")).toInt(), 240);
    // The template has no working time on Saturday, so none of the 240 minutes can be basic time.
    EXPECT_EQ(saturday.value(0, QStringLiteral("IHours")).toInt(), 0);
    // A day off has no start to be early for, so nothing counts as morning overtime although the
    // work began at 10:00.
    EXPECT_DOUBLE_EQ(saturday.value(0, QStringLiteral("NMorningOT")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(saturday.value(0, QStringLiteral("NOT1")).toDouble(), 60);
    // Of the 240 minutes band 1 takes 60, and the other 180 fit in band 2, which `addScheme` set
    // to four hours.
    EXPECT_DOUBLE_EQ(saturday.value(0, QStringLiteral("NOT2")).toDouble(), 180);
    for (const attendance::EngineFailure &f : failures)
        ADD_FAILURE() << f.step << " " << f.message.toStdString();
}

// Creates the whole set of tests once for each database kind. `KindName` supplies the ending of
// the test names, so a failure shows which kind it ran on.
INSTANTIATE_TEST_SUITE_P(Drivers, WorkTemplateScreen, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
