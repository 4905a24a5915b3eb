/*
 * Drives the day window and its modal event dialog with simulated input, then compares the list on
 * screen with what reached the database. The fixture stores one employee with an overtime scheme
 * and rebuilds that employee's week, so the tests start from a day that already has its rules. The
 * tests then follow one path: a handler for the dialog is registered, a button opens the dialog,
 * the handler fills it in and closes it, and the list, TempHrs and the message boxes are checked.
 * Two of the tests walk a table of cases and empty the day at the start of each case, so no case
 * inherits events from the one before.
 */
#include "UnityId.h"
#include "forms/fEmpDay.h"

#include "AttendanceSite.h"
#include "Common.h"
#include "ModalWindows.h"
#include "ScriptedDialogService.h"
#include "UserInput.h"
#include "forms/TimeEdit.h"
#include "logfile.h"
#include "uDateText.h"
#include "uTaCodec.h"
#include "uWeekRebuild.h"

#include <QApplication>
#include <QClipboard>
#include <QWheelEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// Gives the tests one employee, W001, with a rebuilt week starting on monday. The tests are
// parameterized by database kind, so the SQL here has to be acceptable to each kind the suite is
// instantiated with.
class DayDetails : public attendancetest::AttendanceSiteTest
{
protected:
    // The order matters: the base fixture opens the databases first, the staff row, pay code and
    // overtime scheme follow, and the week is rebuilt from them at the end.
    void SetUp() override
    {
        AttendanceSiteTest::SetUp();
        LanguageCode = QStringLiteral("EN");
        employeeDb().execute(QStringLiteral("insert into Master (StaffNo, Surname, Department, JobTitle) values ('W001', 'Lee', 'Sales', 'Fitter')"));
        hr().execute(QStringLiteral("insert into tpaycode (APAYCODE, ADESC, LDEFAULT) values ('BAS', 'Fitter', 'False')"));
        // The bands are 2 and 4, with a separate code for overtime before the normal start. The
        // first test relies on both: work before 09:00 and work after 17:00 have to come out as
        // events apart from the basic hours.
        prod().execute(QStringLiteral("insert into toverTme (ASCHEME, LDAY, LTARGET, BOT1HOURS, BOT2HOURS, APAYOT1, APAYOT2, APAYOT3, "
                                      "APAYPREOT) values ('Day Hours', 'TRUE', 'FALSE', 2, 4, 'OT1', 'OT2', 'OT3', 'MOR')"));
        // The scheme is named by its text, so 'Day Hours' has to match ASCHEME in the row above.
        // Without this link the recalculation would have no overtime rule to split a long day by.
        employeeDb().execute(QStringLiteral("update tweektpl set AOvertime = 'Day Hours' where StaffNo = 'W001'"));
        attendance::RebuildEmployeeWeek(*common->zqLogFile, employeeDb(), {QStringLiteral("W001"), QStringLiteral("37.5 hour week"), monday, false});
        // Drops whatever boxes the setup raised, so that the tests can demand a count of exactly
        // zero or one for their own actions.
        dialogs->clear();
    }

    // The list as the user reads it: start, end and pay code of each row.
    static QStringList rows(const TfrmEmpDay &day)
    {
        QStringList list;
        for (int r = 0; r < day.lstDay->topLevelItemCount(); ++r)
            list << day.lstDay->topLevelItem(r)->text(0) + QLatin1Char('-') + day.lstDay->topLevelItem(r)->text(1);
        return list;
    }
};

// The day is recalculated after a change: the list shows the events as the recalculation
// re-coded them, and an event it re-coded is edited and saved.
TEST_P(DayDetails, TheListShowsTheRecodedEventsAndOneOfThemIsEdited)
{
    TfrmEmpDay day(QStringLiteral("W001"), monday, monday);
    day.show();
    // The handler is registered before the click because the click does not return until the modal
    // dialog is closed. Everything done to the dialog therefore has to happen inside the handler,
    // and the checks after the click see the finished result.
    testsupport::whenModal([](QWidget *w) {
        auto *edit = qobject_cast<TfrmEdtDay *>(w);
        ASSERT_NE(edit, nullptr);
        edit->dtpStart->setTime(QTime(7, 0));
        edit->dtpEnd->setTime(QTime(18, 0));
        edit->cmdOK->click();
    });
    day.cmdAddAtEnd->click();
    // 07:00-09:00 morning overtime, 09:00-17:00 basic, 17:00-18:00 the first band.
    EXPECT_EQ(rows(day), (QStringList{QStringLiteral("07:00-09:00"), QStringLiteral("09:00-17:00"), QStringLiteral("17:00-18:00")}));
    EXPECT_EQ(dialogs->boxes().size(), 0) << dialogs->boxes().value(0).text.toStdString();

    // Row 2 is the 17:00-18:00 part that the recalculation split off, not an event the user
    // entered. Editing it shows that a derived event can be selected and saved like an entered
    // one.
    day.lstDay->setCurrentItem(day.lstDay->topLevelItem(2));
    testsupport::whenModal([](QWidget *w) {
        auto *edit = qobject_cast<TfrmEdtDay *>(w);
        ASSERT_NE(edit, nullptr);
        // The title, with the day's name, is not cut short beside the window system's buttons.
        QFont bold = edit->font();
        // Title bars commonly draw their text in bold, so the width is measured with a bold copy
        // of the dialog's font. The extra 100 pixels are the room left for the buttons.
        bold.setBold(true);
        EXPECT_GE(edit->width(), QFontMetrics(bold).horizontalAdvance(edit->windowTitle()) + 100);
        edit->dtpEnd->setTime(QTime(18, 30));
        edit->cmdOK->click();
    });
    day.cmdEdtEvent->click();
    EXPECT_EQ(dialogs->boxes().size(), 0) << dialogs->boxes().value(0).text.toStdString();
    // The edited event is still the last row and has not been split again, since 17:00 to 18:30 is
    // 90 minutes and stays within the first band.
    EXPECT_EQ(rows(day).last(), QStringLiteral("17:00-18:30"));
    // The weekly row is read back to show that saving the event also refreshed the stored totals.
    // NOT1 is in minutes: 17:00-18:30 gives 90, where the first version of the event would have
    // given 60.
    EXPECT_DOUBLE_EQ(employeeDb().scalar(QStringLiteral("select NOT1 from ttplWeek where StaffNo = 'W001' and DDayOfWeek = :d"),
                                         {{QStringLiteral("d"), at(monday, 0)}}).toDouble(), 90);
    day.cmdExit->click();
}

// A time typed into the event dialog is stored exactly as typed, however the user types it, and
// the day's totals follow it: the day holds 09:00-16:30, typed through the dialog first.
TEST_P(DayDetails, TheTimeTypedIsTheTimeStored)
{
    using testsupport::focusIn;
    // Sends a key with Control held; the cases use it for select all and paste, so the text is
    // replaced through the same key handling a user would trigger.
    const auto ctrl = [](QWidget *w, Qt::Key key) { QTest::keyClick(w, key, Qt::ControlModifier); };
    enum class Open { Edit, AddAtEnd, AddAtStart };
    // How the user leaves the box after typing. Each way commits the text at a different moment: a
    // click moves to the OK button, Enter is pressed while the box still has the focus, and Tab
    // leaves the box before OK is clicked.
    enum class Then { ClickOk, Enter, TabThenOk };
    // One way of entering a time, with the state it must leave behind. Every case starts from a
    // day holding 09:00-16:30, which is 450 minutes, so the expected minutes follow from the
    // changed end: an end of 18:00 adds 90 and gives 540, a start of 07:15 adds 105 and gives 555.
    const struct Road
    {
        const char *name;
        Open open;
        // True when the keys go to the start box, false for the end box. The other box is left
        // alone and must keep the time it had or was given when the dialog opened.
        bool startBox;
        std::function<void(TimeEdit *)> keys;
        Then then;
        QString first, last; // the day's first start and last end as stored
        int minutes;         // the day's total as the list counts it
        // Defaults to false, so a case mentions it only when the typed text must raise a message
        // box and leave the stored time unchanged.
        bool refused = false;
    } roads[] = {
        {"whole text selected, typed over", Open::Edit, false, [&](TimeEdit *t) { ctrl(t, Qt::Key_A); QTest::keyClicks(t, QStringLiteral("18:00")); },
         Then::ClickOk, QStringLiteral("09:00"), QStringLiteral("18:00"), 540},
        {"typed over with Shift held for the colon, as a keyboard sends it", Open::Edit, false,
         [&](TimeEdit *t) { ctrl(t, Qt::Key_A); testsupport::typeWithShift(t, QStringLiteral("18:00")); },
         Then::ClickOk, QStringLiteral("09:00"), QStringLiteral("18:00"), 540},
        {"Add at End: end typed with Shift held for the colon", Open::AddAtEnd, false,
         [&](TimeEdit *t) { ctrl(t, Qt::Key_A); testsupport::typeWithShift(t, QStringLiteral("20:30")); },
         Then::Enter, QStringLiteral("09:00"), QStringLiteral("20:30"), 690},
        {"digits only over the selection, Enter", Open::Edit, false, [&](TimeEdit *t) { ctrl(t, Qt::Key_A); QTest::keyClicks(t, QStringLiteral("1800")); },
         Then::Enter, QStringLiteral("09:00"), QStringLiteral("18:00"), 540},
        {"cleared, then typed, Tab", Open::Edit, false,
         [&](TimeEdit *t) {
             // Select all and Delete leave the box empty before the first digit arrives, so this
             // case covers typing into no text at all rather than over a selection.
             ctrl(t, Qt::Key_A);
             QTest::keyClick(t, Qt::Key_Delete);
             QTest::keyClicks(t, QStringLiteral("18:00"));
         },
         Then::TabThenOk, QStringLiteral("09:00"), QStringLiteral("18:00"), 540},
        {"typed from the start of the text", Open::Edit, false, [](TimeEdit *t) { QTest::keyClick(t, Qt::Key_Home); QTest::keyClicks(t, QStringLiteral("18:00")); },
         Then::ClickOk, QStringLiteral("09:00"), QStringLiteral("18:00"), 540},
        {"typed where the cursor stands, no separator, Enter", Open::Edit, false, [](TimeEdit *t) { QTest::keyClick(t, Qt::Key_End); QTest::keyClicks(t, QStringLiteral("18")); },
         Then::Enter, QStringLiteral("09:00"), QStringLiteral("18:00"), 540},
        {"pasted over the selection", Open::Edit, false,
         [&](TimeEdit *t) {
             // The spaces around the time are deliberate: text copied from elsewhere often carries
             // them, and the paste must still be read as 18:00.
             QGuiApplication::clipboard()->setText(QStringLiteral(" 18:00 "));
             ctrl(t, Qt::Key_A);
             ctrl(t, Qt::Key_V);
         },
         Then::ClickOk, QStringLiteral("09:00"), QStringLiteral("18:00"), 540},
        {"hours stepped up twice with the arrow key", Open::Edit, false, [](TimeEdit *t) { QTest::keyClick(t, Qt::Key_Home); QTest::keyClick(t, Qt::Key_Up); QTest::keyClick(t, Qt::Key_Up); },
         Then::ClickOk, QStringLiteral("09:00"), QStringLiteral("18:30"), 570},
        {"hours typed, then the wheel turned a step up", Open::Edit, false,
         [&](TimeEdit *t) {
             // The two digits replace the whole of 16:30 and stand for 17:00. The wheel step must
             // then build on that unfinished entry and reach 18:00; stepping from the old value
             // would keep the 30 minutes.
             ctrl(t, Qt::Key_A);
             QTest::keyClicks(t, QStringLiteral("17"));
             const QPointF at = QRectF(t->rect()).center();
             // An angle delta of 120 is one notch of an ordinary mouse wheel in Qt. The event is
             // built by hand with both local and global positions at the centre of the box.
             QWheelEvent up(at, t->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(t, &up);
         },
         Then::ClickOk, QStringLiteral("09:00"), QStringLiteral("18:00"), 540},
        {"start typed over", Open::Edit, true, [&](TimeEdit *t) { ctrl(t, Qt::Key_A); QTest::keyClicks(t, QStringLiteral("07:15")); },
         Then::ClickOk, QStringLiteral("07:15"), QStringLiteral("16:30"), 555},
        {"no time typed: refused, the end kept", Open::Edit, false, [&](TimeEdit *t) { ctrl(t, Qt::Key_A); QTest::keyClicks(t, QStringLiteral("25:00")); },
         Then::TabThenOk, QStringLiteral("09:00"), QStringLiteral("16:30"), 450, true},
        {"Add at End: proposed start, end typed", Open::AddAtEnd, false, [&](TimeEdit *t) { ctrl(t, Qt::Key_A); QTest::keyClicks(t, QStringLiteral("18:00")); },
         Then::Enter, QStringLiteral("09:00"), QStringLiteral("18:00"), 540},
        {"Add at Start: proposed end, start typed", Open::AddAtStart, true, [&](TimeEdit *t) { ctrl(t, Qt::Key_A); QTest::keyClicks(t, QStringLiteral("0700")); },
         Then::ClickOk, QStringLiteral("07:00"), QStringLiteral("16:30"), 570},
    };
    const QVariantMap day{{QStringLiteral("d"), at(monday, 0)}};
    // Runs a single-value query for the day under test. The SQL passed in has to use :d for the
    // date, because that is the one parameter bound here.
    const auto stored = [&](const char *sql) {
        return employeeDb().scalar(QString::fromLatin1(sql), day);
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        // Empties the day before the window is created, so the window loads no events and the
        // first dialog starts from an empty day.
        employeeDb().execute(QStringLiteral("delete from TempHrs where StaffNo = 'W001' and DEvent = :d"), day);
        dialogs->clear();
        TfrmEmpDay details(QStringLiteral("W001"), monday, monday);
        details.show();
        // The day's first event, typed into an empty day's dialog.
        testsupport::whenModalOf<TfrmEdtDay>([&](TfrmEdtDay *edit) {
            // The base event is typed rather than inserted by SQL, so each case also passes
            // through the recalculation once before the entry under test. Leaving the start box
            // commits 09:00 before the end is typed.
            focusIn(edit->dtpStart);
            ctrl(edit->dtpStart, Qt::Key_A);
            QTest::keyClicks(edit->dtpStart, QStringLiteral("09:00"));
            testsupport::leave(edit->dtpStart);
            focusIn(edit->dtpEnd);
            ctrl(edit->dtpEnd, Qt::Key_A);
            QTest::keyClicks(edit->dtpEnd, QStringLiteral("16:30"));
            testsupport::click(edit->cmdOK);
        });
        testsupport::click(details.cmdAddAtEnd);
        // An assertion, not an expectation: the times and minutes in the table hold only if the
        // day really starts as this single event.
        ASSERT_EQ(rows(details), QStringList{QStringLiteral("09:00-16:30")});

        // Set inside the handler. Without it, a button that opened no dialog could go unnoticed in
        // the case where the stored times are expected to stay the same.
        bool shown = false;
        testsupport::whenModalOf<TfrmEdtDay>([&](TfrmEdtDay *edit) {
            shown = true;
            TimeEdit *box = road.startBox ? edit->dtpStart : edit->dtpEnd;
            // The dialog opens with the focus in the box the opener asked for.
            focusIn(box);
            road.keys(box);
            // Return goes to the time box itself and is expected to commit the text and accept the
            // dialog in one step, so OK is not clicked on this path.
            if (road.then == Then::Enter) {
                QTest::keyClick(box, Qt::Key_Return);
            } else {
                if (road.then == Then::TabThenOk)
                    QTest::keyClick(box, Qt::Key_Tab);
                // Checked because the dialog may already have closed. In the refused case the Tab
                // raises the message and the old end returns, after which OK saves 16:30 without a
                // second message.
                if (edit->isVisible())
                    testsupport::click(edit->cmdOK);
            }
            // A last way out: if OK did not close the dialog, Cancel does, so the click that
            // opened it can return and the checks can report the failure.
            if (edit->isVisible())
                testsupport::click(edit->cmdCancel);
        });
        if (road.open == Open::Edit) {
            // The row is selected first because the edit button acts on the current row. Adding at
            // the end or start works without a selection.
            testsupport::clickItem(details.lstDay, details.lstDay->topLevelItem(0));
            testsupport::click(details.cmdEdtEvent);
        } else {
            testsupport::click(road.open == Open::AddAtEnd ? details.cmdAddAtEnd : details.cmdAddAtStart);
        }
        EXPECT_TRUE(shown);
        // The earliest start and latest end are read instead of one row, because adding an event
        // or splitting at an overtime boundary may leave several rows. An added 16:30-18:00 still
        // gives 09:00 and 18:00 for the day.
        const QString first = attendance::TimeText(stored("select min(TEventTimeStart) from TempHrs where StaffNo = 'W001' and DEvent = :d").toDateTime());
        const QString last = attendance::TimeText(stored("select max(TEventTimeEnd) from TempHrs where StaffNo = 'W001' and DEvent = :d").toDateTime());
        EXPECT_EQ(first, road.first);
        EXPECT_EQ(last, road.last);
        // The sum catches overlaps and gaps that the two outer times cannot show. Add at End to
        // 20:30 must give 450 plus 240, which is 690 minutes, however the recalculation divides
        // the evening.
        EXPECT_EQ(stored("select sum(IEventMins) from TempHrs where StaffNo = 'W001' and DEvent = :d").toInt(), road.minutes);
        EXPECT_EQ(details.lblTotal->text(), MinutesToHoursText(road.minutes));
        // A row reads as start, hyphen, end with five characters for each time, so the left five
        // of the first row and the right five of the last are the limits of the day as displayed.
        EXPECT_EQ(rows(details).first().left(5), road.first);
        EXPECT_EQ(rows(details).last().right(5), road.last);
        // Exactly one box for the refused case, which shows that Tab followed by OK does not
        // complain twice about the same text.
        EXPECT_EQ(dialogs->boxes().size(), road.refused ? 1 : 0);
        if (road.refused && !dialogs->boxes().isEmpty()) {
            EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("'25:00' is not a valid time."));
        }
        testsupport::click(details.cmdExit);
    }
}

// A new event is charged (cost code and area) as the event it is added beside, or, in a day
// without events, to the employee's area as the week rebuild gives it; with costing on the
// dialog shows that choice and the user may change it, as for an edited event.
TEST_P(DayDetails, ANewEventIsChargedAsTheDayIs)
{
    hr().execute(QStringLiteral("insert into tArea (IAREA, ADESC) values (1, 'Sales')"));
    hr().execute(QStringLiteral("insert into tArea (IAREA, ADESC) values (2, 'Stores')"));
    // An area is handled as one text holding its number and name. The same strings are used to
    // pick from the cost centre box and to compare with IArea, so the spacing is part of the
    // value.
    const QString sales = QStringLiteral("1   Sales"), stores = QStringLiteral("2   Stores");
    enum class Open { AddEvent, AddAtEnd, AddAtStart, Edit };
    // One case of opening the dialog. An empty picked means the user leaves the cost centre as
    // proposed; expected is then the area taken from the neighbouring event, the edited event or,
    // on an empty day, the employee.
    const struct Road
    {
        const char *name;
        bool costing;
        Open open;
        QString picked;   // the cost centre the user picks in the dialog (costing on)
        QString expected; // the area of the new or edited event
    } roads[] = {
        {"empty day, costing off: the employee's area", false, Open::AddEvent, {}, sales},
        {"Add at End, costing off: the last event's", false, Open::AddAtEnd, {}, stores},
        {"Add at Start, costing off: the first event's", false, Open::AddAtStart, {}, stores},
        {"empty day, costing on: shown and kept", true, Open::AddEvent, {}, sales},
        {"Add at End, costing on, another picked", true, Open::AddAtEnd, sales, sales},
        {"Edit, costing on: its own kept", true, Open::Edit, {}, stores},
    };
    const QVariantMap day{{QStringLiteral("d"), at(monday, 0)}};
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        employeeDb().execute(QStringLiteral("delete from TempHrs where StaffNo = 'W001' and DEvent = :d"), day);
        IniFile global = globalIni();
        global.writeBool(QStringLiteral("Dravolt"), QStringLiteral("HOURSCosting"), road.costing);
        IniFile machine(QStringLiteral("Reraru.Ini"));
        machine.writeString(QStringLiteral("DravoltAreaCode"), QStringLiteral("1"), QStringLiteral("Sales"));
        machine.writeString(QStringLiteral("DravoltAreaCode"), QStringLiteral("2"), QStringLiteral("Stores"));
        dialogs->clear();
        TfrmEmpDay details(QStringLiteral("W001"), monday, monday);
        details.show();
        // Adds one event through the dialog and waits until it is saved. The area is chosen only
        // when one is given, which requires the cost centre box to be available, so costing has to
        // be on for such a call.
        const auto addEvent = [&](QPushButton *button, const QString &start, const QString &end, const QString &area) {
            testsupport::whenModalOf<TfrmEdtDay>([&](TfrmEdtDay *edit) {
                if (!area.isEmpty())
                    testsupport::chooseByKeys(edit->cboCostCentre, area);
                testsupport::focusIn(edit->dtpStart);
                QTest::keyClicks(edit->dtpStart, start);
                testsupport::leave(edit->dtpStart);
                QTest::keyClicks(edit->dtpEnd, end);
                testsupport::click(edit->cmdOK);
            });
            testsupport::click(button);
        };
        // The AddEvent cases skip this block, and that is what keeps their day empty. All others
        // need a neighbour whose area, Stores, differs from the employee's Sales, or the two
        // sources could not be told apart.
        if (road.open != Open::AddEvent) {
            // The day's event, charged to Stores (the cost centre chosen with costing on, or
            // as the other user's screen with costing on left it).
            global.writeBool(QStringLiteral("Dravolt"), QStringLiteral("HOURSCosting"), true);
            addEvent(details.cmdAddAtEnd, QStringLiteral("09:00"), QStringLiteral("12:00"), stores);
            // The case's own setting is put back while the day window stays open, so the next
            // dialog has to follow the changed setting without the window being reopened.
            global.writeBool(QStringLiteral("Dravolt"), QStringLiteral("HOURSCosting"), road.costing);
            ASSERT_EQ(rows(details), QStringList{QStringLiteral("09:00-12:00")});
        }
        // Starts as a text that no case expects. If the dialog never opens, the later comparison
        // fails, even where a hidden cost centre box is expected and the result would be empty.
        QString shownArea = QStringLiteral("(no dialog)");
        testsupport::whenModalOf<TfrmEdtDay>([&](TfrmEdtDay *edit) {
            // Read before anything is picked, so it records what the dialog proposed. A hidden box
            // counts as empty text, which is how the cases with costing off recognise it.
            shownArea = edit->cboCostCentre->isVisible() ? edit->cboCostCentre->currentText() : QString();
            if (!road.picked.isEmpty())
                testsupport::chooseByKeys(edit->cboCostCentre, road.picked);
            if (road.open == Open::AddAtStart) {
                testsupport::focusIn(edit->dtpStart);
                QTest::keyClicks(edit->dtpStart, QStringLiteral("07:00"));
            } else if (road.open != Open::Edit) {
                // The start is not typed here, so the new event takes the proposed one: 12:00
                // after the existing event, and 09:00 on the empty day, as the lookup below
                // expects.
                testsupport::focusIn(edit->dtpEnd);
                QTest::keyClicks(edit->dtpEnd, QStringLiteral("14:00"));
            }
            testsupport::click(edit->cmdOK);
        });
        if (road.open == Open::Edit) {
            testsupport::clickItem(details.lstDay, details.lstDay->topLevelItem(0));
            testsupport::click(details.cmdEdtEvent);
        } else {
            testsupport::click(road.open == Open::AddAtStart ? details.cmdAddAtStart : details.cmdAddAtEnd);
        }
        // This checks the proposal, not the result. In the case that picks another centre the box
        // must first show Stores, although the event ends up charged to Sales.
        EXPECT_EQ(shownArea, road.costing ? (road.open == Open::Edit ? stores : road.open == Open::AddEvent ? sales : stores) : QString());
        // Every event of the day the new one made (the recalculation may split it) is charged so.
        const QString newSpan = road.open == Open::AddAtStart ? QStringLiteral("07:00") : road.open == Open::Edit ? QStringLiteral("09:00")
                                                                                                                 : road.open == Open::AddEvent ? QStringLiteral("09:00") : QStringLiteral("12:00");
        QString area = QStringLiteral("(no event)");
        for (const QVariantList &r : employeeDb().select(QStringLiteral("select AStart, AEnd, IArea from TempHrs where StaffNo = 'W001' and DEvent = :d"), day).rows) {
            // The interval includes its start and excludes its end. For 12:00 the row 09:00-12:00
            // is passed over and the row starting at 12:00 is taken. Comparing as text works
            // because the times have two-digit hours.
            if (r.value(0).toString() <= newSpan && newSpan < r.value(1).toString())
                area = r.value(2).toString();
        }
        EXPECT_EQ(area, road.expected);
        EXPECT_EQ(dialogs->boxes().size(), 0) << dialogs->boxes().value(0).text.toStdString();
        testsupport::click(details.cmdExit);
    }
}

// Runs the whole suite once for each database kind in the vector, with the kind in the test name.
INSTANTIATE_TEST_SUITE_P(Drivers, DayDetails, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
