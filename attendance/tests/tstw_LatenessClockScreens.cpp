/*
 * Exercises the lateness page, the lateness point settings and the clock access dialog from a main
 * window with its screens registered. The base fixture opens the employee data, registers the
 * screens and writes a small points file before the window is built; the derived fixture adds door
 * controllers, access groups and one clocked employee. Tests open a screen through the menu, work
 * its controls, and then read the dataset, the settings file or the tables. Modal screens need
 * their handler registered before the menu item is chosen, and the teardown releases the window
 * before the data module it shows.
 */
#include "UnityId.h"
#include "forms/fAccClk.h"
#include "forms/fEmpLat.h"
#include "forms/uAttendanceScreens.h"

#include "AttendanceMenu.h"
#include "AttendanceSite.h"
#include "Common.h"
#include "DBCheckBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "Field.h"
#include "IniFile.h"
#include "LayoutChecks.h"
#include "ModalWindows.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "d_EmpHst.h"
#include "forms/fMins.h"
#include "forms/fPoints.h"
#include "forms/Progress.h"
#include "forms/fMainForm.h"
#include "uAccessTables.h"
#include "uConnections.h"
#include "forms/uReportGrid.h"
#include "uLatenessPoints.h"
#include "uMessages.h"
#include "uSettings.h"
#include "UserInput.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// Owns the main window and the lateness data module for one test, and supplies the current staff
// number through a member that a test may change while the window is open.
class LatenessClockScreens : public attendancetest::AttendanceSiteTest
{
protected:
    // Builds in dependency order: the Employee database is published by name before the data
    // module is created, and the screens are registered before the main window is constructed.
    void SetUp() override
    {
        AttendanceSiteTest::SetUp();
        LanguageCode = QStringLiteral("EN");
        MainFormState = 1;
        ReloadMessages();
        employeeDb().execute(QStringLiteral("insert into Master (StaffNo, Forenames, Surname, Department) values ('E001', 'Ann', 'Lee', 'Sales')"));
        SetSystemDatabase(QStringLiteral("Employee"), common->dbsEmp);
        hst = std::make_unique<TdmEmpHst>();
        emp->OpenEmployeeList(QString());
        // Registrations are held by the class, not by a window, so entries from an earlier test
        // would still be there. They are cleared before this test adds its own.
        TfrmMainForm::ClearRegistrations();
        RegisterAttendanceScreens();
        attendancetest::turnTimeAndAttendanceOn();
        addEmployeesOnFile();
        // The callback reads the member on each call instead of keeping a copy of the number.
        // Setting staff to another value later is therefore enough to change the employee the next
        // screen works on.
        TfrmMainForm::RegisterCurrentStaffNo([this] { return staff; });
        form = std::make_unique<TfrmMainForm>();
        // Steps 5 -> 1 and 15 -> 2 (written out of order), 5 beyond, one year.
        IniFile points(attendance::PointsFileName());
        // With one year as the period, a lateness expires the day before its anniversary, as the
        // first test checks. The steps are stored under numbered keys, and the number does not
        // give their order by minutes.
        points.writeString(QStringLiteral("settings"), QStringLiteral("total"), QStringLiteral("1"));
        points.writeString(QStringLiteral("settings"), QStringLiteral("units"), QStringLiteral("Years"));
        points.writeString(QStringLiteral("Point"), QStringLiteral("Period1"), QStringLiteral("15"));
        points.writeString(QStringLiteral("Point"), QStringLiteral("Total1"), QStringLiteral("2"));
        points.writeString(QStringLiteral("Point"), QStringLiteral("Period2"), QStringLiteral("5"));
        points.writeString(QStringLiteral("Point"), QStringLiteral("Total2"), QStringLiteral("1"));
        points.writeString(QStringLiteral("Point"), QStringLiteral("default"), QStringLiteral("5"));
        dialogs->clear();
    }
    // Takes things down in the reverse order of use: window, registrations, data module, then the
    // published database. The page shows a query owned by the data module, so the module has to
    // outlive it.
    void TearDown() override
    {
        form.reset();
        // Objects released with deleteLater are destroyed only when their deferred event is
        // processed. Sending those events now destroys them while the data module still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The registered callback holds a pointer to this fixture, so it is replaced by an empty
        // one before the fixture goes away.
        TfrmMainForm::RegisterCurrentStaffNo({});
        TfrmMainForm::ClearRegistrations();
        // Override cursors form a stack in Qt, so one restore may not be enough. The loop empties
        // it and the next test starts with the normal cursor.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        hst.reset();
        SetSystemDatabase(QStringLiteral("Employee"), nullptr);
        AttendanceSiteTest::TearDown();
    }

    // Chooses a main menu item by its object name. For an item that opens a modal dialog the call
    // returns after the dialog has closed, so the caller can check results straight away.
    void run(const char *name)
    {
        attendancetest::chooseItem(*form, name);
    }

    // Opens the lateness page through its menu entry and finds it among the child windows by type.
    // Returns null when no such page was opened, so callers assert the result before using it.
    TfrmEmpLat *openPage()
    {
        attendancetest::showStarted(*form);
        testsupport::chooseMenuItemTagged(form->menuBar(), 740);
        QApplication::processEvents();
        for (QMdiSubWindow *w : form->MDIArea()->subWindowList()) {
            if (auto *page = qobject_cast<TfrmEmpLat *>(w->widget()))
                return page;
        }
        return nullptr;
    }

    // The query the page edits. Its fields show the values derived for the current row before they
    // are saved, which is what points and expiry read.
    Query &late() { return hst->qryEmpLat; }
    double points() { return late().fieldByName(QStringLiteral("NPOINTS")).asFloat(); }
    QDate expiry() { return late().fieldByName(QStringLiteral("DEXPIRY")).asDateTime().date(); }

    QString staff = QStringLiteral("E001");
    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TfrmMainForm> form;
};

TEST_P(LatenessClockScreens, TheLatenessPageDerivesPointsAndExpiryUnlessTheRowIsManual)
{
    TfrmEmpLat *page = openPage();
    ASSERT_NE(page, nullptr);
    page->resize(1000, 640);
    page->show();
    page->FormShow(); // the main window is not shown here, so its child's first show is run by hand
    QApplication::processEvents();
    EXPECT_EQ(testsupport::unusableControls(page), QStringList());
    // Looks at the dataset after the page has been shown: the date is meant to appear as a list
    // column and the comments are not.
    EXPECT_TRUE(hst->qryEmpLat.fieldByName(QStringLiteral("DDATE")).visible());
    EXPECT_FALSE(hst->qryEmpLat.fieldByName(QStringLiteral("MCOMMENTS")).visible());
    page->cmdAdd->click();
    // Adding must leave the query in insert state with the manual flag already false. The
    // automatic points and expiry checked next depend on that flag.
    ASSERT_EQ(late().state(), dsInsert);
    EXPECT_EQ(late().fieldByName(QStringLiteral("LMANUAL")).asString(), QStringLiteral("False"));
    ASSERT_TRUE(page->dtpDateofLateness->enterDate(QDate(2025, 3, 10)));
    // One year from 10 March 2025 is 10 March 2026, and the day before it is the last day the
    // points count, so the expiry is 9 March 2026.
    EXPECT_EQ(expiry(), QDate(2026, 3, 9));
    // The limits belong to the lower step: 5 minutes still costs 1 point and 15 still costs 2,
    // while 6 and 16 move on to the next value. Text that is not a number gets the points set for
    // times beyond the last step, here 5.
    const struct
    {
        const char *minutes;
        double points;
    } cases[] = {{"3", 1}, {"5", 1}, {"6", 2}, {"15", 2}, {"16", 5}, {"late", 5}};
    for (const auto &c : cases) {
        // Setting the text alone has to update the points, without leaving the box or saving.
        page->txtMinutes->setText(QString::fromLatin1(c.minutes));
        EXPECT_DOUBLE_EQ(points(), c.points) << c.minutes;
    }
    // The loop ended on text that is not a number, so a real value is entered before saving. 6
    // minutes lies above 5 and not above 15, which gives the 2 points checked in the table.
    ASSERT_TRUE(page->txtMinutes->enterText(QStringLiteral("6")));
    page->cmdSave->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
    ResultSet stored = employeeDb().select(QStringLiteral("select StaffNo, NMinutes, NPoints, DExpiry, LManual from tEmpLat"));
    ASSERT_EQ(stored.rows.size(), 1);
    // The staff number is never entered on the page, so the stored value shows that the new row
    // was tied to the current employee.
    EXPECT_EQ(stored.rows.at(0).value(0).toString(), QStringLiteral("E001"));
    EXPECT_DOUBLE_EQ(stored.rows.at(0).value(2).toDouble(), 2);
    EXPECT_EQ(stored.rows.at(0).value(3).toDateTime().date(), QDate(2026, 3, 9));

    // A manual row keeps both; an empty flag derives the expiry only.
    page->cmdEdit->click();
    // On failure the message lists the texts of all boxes shown so far and whether the button was
    // enabled, which separates a refused edit from a click that did nothing.
    ASSERT_EQ(late().state(), dsEdit) << [&] { QStringList t; for (const auto &b : dialogs->boxes()) t << b.text; return t.join(QStringLiteral(" | ")).toStdString(); }() << page->cmdEdit->isEnabled();
    ASSERT_TRUE(page->DBCheckBox1->enterChecked(true));
    // Calculated automatically, 16 minutes would give 5 points and 1 April 2025 would expire on 31
    // March 2026. With the row marked manual both keep their saved values, 2 and 9 March 2026.
    page->txtMinutes->setText(QStringLiteral("16"));
    ASSERT_TRUE(page->dtpDateofLateness->enterDate(QDate(2025, 4, 1)));
    EXPECT_DOUBLE_EQ(points(), 2);
    EXPECT_EQ(expiry(), QDate(2026, 3, 9));
    // Empty is a third state beside true and false. 3 minutes would give 1 point, yet the points
    // stay at 2, while the new date of 1 May 2025 does move the expiry to 30 April 2026.
    late().fieldByName(QStringLiteral("LMANUAL")).setAsString(QString());
    page->txtMinutes->setText(QStringLiteral("3"));
    ASSERT_TRUE(page->dtpDateofLateness->enterDate(QDate(2025, 5, 1)));
    EXPECT_DOUBLE_EQ(points(), 2);
    EXPECT_EQ(expiry(), QDate(2026, 4, 30));
    page->cmdCancel->click();

    // "Points" opens the settings dialog.
    bool shown = false;
    // The handler records the type of the dialog and closes it at once, because the test asks only
    // whether the button leads to the settings.
    testsupport::whenModal([&shown](QWidget *w) {
        shown = qobject_cast<TfrmPoints *>(w) != nullptr;
        w->close();
    });
    page->cmdPoints->click();
    EXPECT_TRUE(shown);
}

// Works with nested modal dialogs: the outer handler runs the settings list and registers a new
// handler before each click that opens the step editor. All checks on the list therefore happen
// while the settings dialog is still open.
TEST_P(LatenessClockScreens, PointSettingsEditStepsThroughLatePointsAndKeepThemSorted)
{
    testsupport::whenModal([this](QWidget *w) {
        auto *dialog = qobject_cast<TfrmPoints *>(w);
        ASSERT_NE(dialog, nullptr);
        QTableWidget *grid = dialog->grdPoints;
        // Two steps plus the row for everything beyond them. The first row is 5 although the file
        // lists 15 first, so the steps are sorted on loading, and the last row takes its text from
        // the highest step.
        ASSERT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("5"));
        EXPECT_EQ(grid->item(2, 0)->text(), QStringLiteral("Greater than 15"));
        // The "Greater than" row: only the points change.
        grid->setCurrentCell(2, 1);
        testsupport::whenModal([](QWidget *m) {
            auto *mins = qobject_cast<TfrmMins *>(m);
            ASSERT_NE(mins, nullptr);
            // The minutes of this row come from the step above it, so they are shown but cannot be
            // typed. Only the points can be changed.
            EXPECT_TRUE(mins->edtMins->isReadOnly());
            EXPECT_EQ(mins->edtMins->text(), QStringLiteral("15"));
            EXPECT_EQ(mins->edtPoints->text(), QStringLiteral("5"));
            mins->edtPoints->setText(QStringLiteral("7"));
            mins->cmdOK->click();
        });
        dialog->AdvSmoothButton1->click();
        EXPECT_EQ(grid->item(2, 1)->text(), QStringLiteral("7"));
        // The first step moved past the second: 0 minutes and bad points are refused first.
        grid->setCurrentCell(0, 0);
        testsupport::whenModal([this](QWidget *m) {
            auto *mins = qobject_cast<TfrmMins *>(m);
            ASSERT_NE(mins, nullptr);
            EXPECT_FALSE(mins->edtMins->isReadOnly());
            // A refused value keeps the editor open and is replaced by 1 in the box. The minutes
            // are tested here while the points are still valid, so the message can only concern
            // the minutes.
            mins->edtMins->setText(QStringLiteral("0"));
            mins->cmdOK->click();
            EXPECT_TRUE(mins->isVisible());
            EXPECT_EQ(mins->edtMins->text(), QStringLiteral("1"));
            EXPECT_EQ(dialogs->boxes().last().text, QStringLiteral("Mins must be above 0"));
            EXPECT_EQ(dialogs->boxes().last().caption, QStringLiteral("Kestrum"));
            // Now the minutes are valid and the points are not. The points box also falls back to
            // 1, and the entered 20 has to survive, since it is not typed again before the final
            // OK.
            mins->edtMins->setText(QStringLiteral("20"));
            mins->edtPoints->setText(QStringLiteral("many"));
            mins->cmdOK->click();
            EXPECT_EQ(dialogs->boxes().last().text, QStringLiteral("Points must be valid number."));
            EXPECT_EQ(mins->edtPoints->text(), QStringLiteral("1"));
            mins->edtPoints->setText(QStringLiteral("3"));
            mins->cmdOK->click();
        });
        dialog->AdvSmoothButton1->click();
        // The edited step was 5 for 1 point and is now 20 for 3, so it moves behind 15 for 2. The
        // last row follows the new highest step and reads 20 instead of 15.
        EXPECT_EQ(GridRowTexts(grid, 0), (QStringList{QStringLiteral("15"), QStringLiteral("2")}));
        EXPECT_EQ(GridRowTexts(grid, 1), (QStringList{QStringLiteral("20"), QStringLiteral("3")}));
        EXPECT_EQ(grid->item(2, 0)->text(), QStringLiteral("Greater than 20"));
        // Cancel in "Late Points" changes nothing.
        testsupport::whenModal([](QWidget *m) {
            auto *mins = qobject_cast<TfrmMins *>(m);
            ASSERT_NE(mins, nullptr);
            mins->edtMins->setText(QStringLiteral("1"));
            mins->cmdCancel->click();
        });
        dialog->AdvSmoothButton1->click();
        EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("15"));
        // Accepting the outer dialog is what writes the list to the points file; the step editors
        // change only the grid.
        dialog->cmdOK->click();
    });
    run("mnuLateSet");
    // Reads the file back through the loader the program uses. 16 minutes lies above the step at
    // 15 and not above the one at 20, so it now costs 3 points, where the old settings gave 5.
    const attendance::PointSettings saved = attendance::LoadPointSettings(attendance::PointsFileName());
    ASSERT_EQ(saved.steps.size(), 2);
    EXPECT_DOUBLE_EQ(saved.steps.at(1).minutes, 20);
    EXPECT_DOUBLE_EQ(saved.defaultPoints, 7);
    EXPECT_DOUBLE_EQ(attendance::PointsForMinutes(saved, 16), 3);
}

// Adds what the access dialog needs: two controllers, one rule, two groups and an employee known
// to the clocks. Office opens only controller 11 and Yard only 12, so a change of group has to
// show up as a change of controller.
class ClockAccess : public LatenessClockScreens
{
protected:
    void SetUp() override
    {
        LatenessClockScreens::SetUp();
        prod().execute(QStringLiteral("insert into CONTROLLER_INFO (NUMBER, NAME) values ('11', 'Front door')"));
        prod().execute(QStringLiteral("insert into CONTROLLER_INFO (NUMBER, NAME) values ('12', 'Yard gate')"));
        // The times of day are stored on 30 December 1899, the zero date of the Delphi and OLE
        // date type, so that only the time part carries meaning.
        prod().execute(QStringLiteral("insert into AccRule (aRuleName, iRuleNUM, ADAYOFWEEK, LALLDAY, TSTART, TEND, LPINREQ, ikey) "
                                      "values ('R', 1, 'Monday', 'FALSE', :s, :e, 'TRUE', 1)"),
                       {{QStringLiteral("s"), at(QDate(1899, 12, 30), 8)}, {QStringLiteral("e"), at(QDate(1899, 12, 30), 17)}});
        for (const char *group : {"Office", "Yard"})
            prod().execute(QStringLiteral("insert into AccGroup (aGroupName, aType, aTypename, iRuleid, iacctype, aaccName, iportnum) "
                                          "values (:g, 'UNIT', :u, 1, 3, :n, 1)"),
                           {{QStringLiteral("g"), QString::fromLatin1(group)},
                            {QStringLiteral("u"), QString::fromLatin1(group) == QLatin1String("Office") ? QStringLiteral("11") : QStringLiteral("12")},
                            {QStringLiteral("n"), QString::fromLatin1(group) + QStringLiteral(" staff")}});
        prod().execute(QStringLiteral("insert into CONTROLLER_EMP_INFO (EMP_NUM, NAME, STAFFNO, aAccGroup) values ('5', 'Ann', 'E001', 'Office')"));
        // Runs after all the source rows exist, because it derives the download tables from them.
        // The tests thus begin with one row for E001 on controller 11, which a later rebuild has
        // to replace.
        attendance::RebuildAccessTables(prod());
    }
    // Returns the download table as staff number, controller and access level joined by bars. The
    // order by key keeps the comparison stable if there is more than one row.
    QStringList clockRows()
    {
        QStringList out;
        for (const QVariantList &row : prod().select(QStringLiteral("select STAFFNO, CONTROLLER_NUM, AACCESSLEVEL from ClkEmp order by IKEY")).rows)
            out << row.value(0).toString() + QLatin1Char('|') + row.value(1).toString() + QLatin1Char('|') + row.value(2).toString();
        return out;
    }
};

TEST_P(ClockAccess, ChangingTheAccessGroupRebuildsTheDownloadTables)
{
    testsupport::whenModal([](QWidget *w) {
        auto *dialog = qobject_cast<TfrmAccClk *>(w);
        ASSERT_NE(dialog, nullptr);
        // Both controllers are listed whatever the employee's group. The one the group does not
        // cover has an empty access level, which is why the second row is expected to be blank.
        ASSERT_EQ(dialog->lstUnits->topLevelItemCount(), 2);
        EXPECT_EQ(dialog->lstUnits->topLevelItem(0)->text(1), QStringLiteral("Front door"));
        EXPECT_EQ(dialog->lstUnits->topLevelItem(0)->text(2), QStringLiteral("Office staff"));
        EXPECT_EQ(dialog->lstUnits->topLevelItem(1)->text(2), QString());
        EXPECT_EQ(dialog->cboAccGroup->currentText(), QStringLiteral("Office"));
        dialog->cboAccGroup->setCurrentText(QStringLiteral("Yard"));
        dialog->cmdOK->click();
    });
    // The progress window is shown and names the stages of the rebuild in its caption.
    struct StageWatch : QObject
    {
        QStringList captions;
        bool shown = false;
        // Installed on the application, the filter sees the events of every object in the main
        // thread and picks out the progress window by type. It returns false so that the events
        // still reach their receivers.
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (auto *p = qobject_cast<TfrmProgress *>(watched)) {
                if (event->type() == QEvent::Show)
                    shown = true;
                // A caption set again to the same text is recorded once, so the list shows the
                // stages and not the number of updates.
                if (event->type() == QEvent::WindowTitleChange && (captions.isEmpty() || captions.last() != p->windowTitle()))
                    captions << p->windowTitle();
            }
            return false;
        }
    } watch;
    // The filter is a local object, installed just before the dialog runs and removed straight
    // after, so it records nothing outside the rebuild.
    qApp->installEventFilter(&watch);
    run("mnuClockAccess");
    qApp->removeEventFilter(&watch);
    EXPECT_TRUE(watch.shown);
    // Captions before the first stage are skipped, since the window may carry another title when
    // it opens. From that point the two stages must follow in order with nothing between or after
    // them.
    const qsizetype first = watch.captions.indexOf(QStringLiteral("Updating Access Control"));
    EXPECT_EQ(watch.captions.mid(first), (QStringList{QStringLiteral("Updating Access Control"), QStringLiteral("Updating Multi-Access Control")}))
        << watch.captions.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
    EXPECT_EQ(prod().scalar(QStringLiteral("select aAccGroup from CONTROLLER_EMP_INFO where STAFFNO = 'E001'")).toString(), QStringLiteral("Yard"));
    // One row in total: the entry for the front door is gone, not merely joined by one for the
    // yard.
    EXPECT_EQ(clockRows(), QStringList{QStringLiteral("E001|12|Yard staff")});
    EXPECT_EQ(prod().scalar(QStringLiteral("select count(*) from ACCCTL where CONTROLLER_NUM = '12'")).toInt(), 1);
    // The rebuild in SetUp used key 1 and that row was deleted. The new row has 2, so keys go on
    // counting across rebuilds instead of starting again.
    EXPECT_EQ(prod().scalar(QStringLiteral("select min(IKEY) from ClkEmp")).toInt(), 2);
}

// Two ways to end without a change: Cancel on a valid employee, and OK on a number the clock
// tables do not hold.
TEST_P(ClockAccess, CancelAndAnEmployeeOffTheClocksWriteNothing)
{
    testsupport::whenModal([](QWidget *w) {
        auto *dialog = qobject_cast<TfrmAccClk *>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->cboAccGroup->setCurrentText(QStringLiteral("Yard"));
        dialog->cmdCancel->click();
    });
    run("mnuClockAccess");
    EXPECT_EQ(clockRows(), QStringList{QStringLiteral("E001|11|Office staff")});

    // The main window already exists, but its callback reads this member, so the dialog opened
    // next works on Z999.
    staff = QStringLiteral("Z999");
    testsupport::whenModal([this](QWidget *w) {
        auto *dialog = qobject_cast<TfrmAccClk *>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->cboAccGroup->setCurrentText(QStringLiteral("Yard"));
        dialog->cmdOK->click();
        // The refusal leaves the dialog open and names the staff number. It therefore has to be
        // cancelled explicitly, otherwise the menu call would not return.
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_FALSE(dialogs->boxes().isEmpty());
        EXPECT_TRUE(dialogs->boxes().last().text.contains(QStringLiteral("Z999")));
        dialog->cmdCancel->click();
    });
    run("mnuClockAccess");
    EXPECT_EQ(clockRows(), QStringList{QStringLiteral("E001|11|Office staff")});
    // The group of the known employee is checked as well as the download rows, so a change written
    // to the wrong person would be noticed.
    EXPECT_EQ(prod().scalar(QStringLiteral("select aAccGroup from CONTROLLER_EMP_INFO where STAFFNO = 'E001'")).toString(), QStringLiteral("Office"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, LatenessClockScreens, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
// A derived fixture is a suite of its own in GoogleTest and needs its own instantiation. The tests
// of the base fixture are not repeated under it.
INSTANTIATE_TEST_SUITE_P(Drivers, ClockAccess, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
