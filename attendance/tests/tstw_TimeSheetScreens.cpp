/*
 * Drives the timesheet page and its dialogs as a user would, by clicks and typed values, then
 * reads the employee database back to see what was stored. The fixture prepares one employee,
 * E001, registers the screens and builds the main form; a test seeds sheets if it needs them,
 * opens the page through the menu and works on it. Modal dialogs block the click that opens them,
 * so the handler for a dialog is set up before that click, and nested dialogs are handled the same
 * way inside the outer handler. Answers to message boxes and prompts are likewise queued on the
 * shared scripted dialog service before the action that asks for them.
 */
#include "Clock.h"
#include "UnityId.h"
#include "uHolSettings.h"
#include "forms/fEmpTme.h"
#include "forms/fWTA.h"
#include "forms/uAttendanceScreens.h"

#include "AttendanceMenu.h"
#include "AttendanceSite.h"
#include "Common.h"
#include "DBDateEdit.h"
#include "DBGrid.h"
#include "DBEdit.h"
#include "DBNavigator.h"
#include "Field.h"
#include "forms/List.h"
#include "forms/Popuplist.h"
#include "LayoutChecks.h"
#include "ModalWindows.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "Workbook.h"
#include "d_EmpHst.h"
#include "forms/fEdtAll.h"
#include "forms/fMainForm.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uShared.h"
#include "uWta.h"
#include "UserInput.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// Parameterised by database driver. Helpers and tests work on employee E001 only, and rows are
// counted over whole tables, so a second employee's sheets would upset the counts.
class TimeSheetScreens : public attendancetest::AttendanceSiteTest
{
protected:
    // The base class goes first because the database, the shared data modules and the scripted
    // dialogs used below come from it. The data module and the main form follow once the employee
    // row, the system database and the screen registrations are in place.
    void SetUp() override
    {
        AttendanceSiteTest::SetUp();
        // Set ahead of ReloadMessages, so the texts the tests compare with MessageText are loaded
        // with the language already chosen.
        LanguageCode = QStringLiteral("EN");
        MainFormState = 1;
        ReloadMessages();
        // The allowance starts at 15 so that the leave test can tell a stored result of 160 from
        // an untouched row.
        employeeDb().execute(QStringLiteral("insert into Master (StaffNo, Forenames, Surname, Department, LeaveAllowance) "
                                            "values ('E001', 'Ann', 'Lee', 'Sales', 15)"));
        // The pay record starts in 2020, ahead of the weeks the tests use. Its 10 contractual
        // hours are the figure that weekday overtime is measured against: 16.5 weekday hours give
        // 6.5 overtime.
        employeeDb().execute(QStringLiteral("insert into PayHist (StaffNo, IKey, FromDate, ContractualHours) values ('E001', 1, :d, 10)"),
                             {{QStringLiteral("d"), QDateTime(QDate(2020, 1, 1), QTime(0, 0))}});
        SetSystemDatabase(QStringLiteral("Employee"), common->dbsEmp);
        hst = std::make_unique<TdmEmpHst>();
        emp->OpenEmployeeList(QString());
        // Registrations outlive a single form, so they are emptied before the screens are
        // registered again; TearDown empties them once more for the next test.
        TfrmMainForm::ClearRegistrations();
        RegisterAttendanceScreens();
        TfrmMainForm::RegisterCurrentStaffNo([] { return QStringLiteral("E001"); });
        // Not shown: showing would reconnect the employee database to the site's current one.
        form = std::make_unique<TfrmMainForm>();
        // Replaces the launch of an outside program with a note of the path, and reports success.
        // The lambda holds this fixture's pointer, so TearDown has to remove it before the fixture
        // goes away.
        SetShellOpener([this](const QString &path) {
            opened << path;
            return true;
        });
        // Runs last, so a box raised during the preparation can't make a later check for an empty
        // or one-box list fail.
        dialogs->clear();
    }
    // Undoes SetUp roughly in reverse: the form goes before the data module its pages work with,
    // and the data module before the system database entry and the base class's connections.
    void TearDown() override
    {
        form.reset();
        // Objects given to deleteLater are normally destroyed by the event loop, which isn't
        // running here. Sending the deferred deletes by hand destroys them while the data module
        // and database still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetShellOpener({});
        TfrmMainForm::RegisterCurrentStaffNo({});
        TfrmMainForm::ClearRegistrations();
        // Qt keeps override cursors on a stack, so one restore removes just one of them. The loop
        // empties the stack, so a wait cursor left by a test doesn't carry over to the next.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        hst.reset();
        SetSystemDatabase(QStringLiteral("Employee"), nullptr);
        AttendanceSiteTest::TearDown();
    }

    // Chooses the menu item with tag 770, lets the events run, and looks through the MDI windows
    // for the page by its type. Returns null when no such page opened, so callers assert on it
    // before use. The form keeps the page; callers must not delete it.
    TfrmEmpTme *openPage()
    {
        attendancetest::showStarted(*form);
        testsupport::chooseMenuItemTagged(form->menuBar(), 770);
        QApplication::processEvents();
        for (QMdiSubWindow *w : form->MDIArea()->subWindowList()) {
            if (auto *page = qobject_cast<TfrmEmpTme *>(w->widget()))
                return page;
        }
        return nullptr;
    }
    // Writes a sheet header and one line straight to the tables, bypassing the screens, with all
    // the hours on Monday. Day, week and sheet totals therefore agree from the start.
    void addSheet(const QDate &end, double monday)
    {
        // The key is raised in this statement and reused unchanged in the next, which is what ties
        // the line to its header. The first sheet gets 101, as ITimesNo in both tables and as the
        // line's IKey.
        employeeDb().execute(QStringLiteral("insert into TIMES (StaffNo, ITimesNo, WeekendDate, TotalHours) values ('E001', :n, :e, :t)"),
                             {{QStringLiteral("n"), ++key}, {QStringLiteral("e"), QDateTime(end, QTime(0, 0))}, {QStringLiteral("t"), monday}});
        employeeDb().execute(QStringLiteral("insert into TmeSheet (ITimesNo, StaffNo, IKey, WeekendDate, NMonday, WeekTotal) "
                                            "values (:n, 'E001', :n, :e, :t, :t)"),
                             {{QStringLiteral("n"), key}, {QStringLiteral("e"), QDateTime(end, QTime(0, 0))}, {QStringLiteral("t"), monday}});
    }
    // The argument is appended to the statement as it stands, so it may carry a where clause as
    // well as a table name; one test uses this to count only the lines tied to the stored sheet.
    int count(const QString &table)
    {
        return employeeDb().scalar(QStringLiteral("select count(*) from ") + table).toInt();
    }

    // Last number handed out by addSheet; it stays readable afterwards so a test can attach
    // further lines to that sheet.
    int key = 100;
    QStringList opened;
    // Declared before the form, so that if both are still set when the fixture is destroyed, the
    // form goes first.
    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TfrmMainForm> form;
};

TEST_P(TimeSheetScreens, ASheetKeptByHandWithTheDayBreakdownGetsItsTotals)
{
    TfrmEmpTme *page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->HelpContext, 280);
    EXPECT_FALSE(page->btnAddTme->isEnabled());
    page->resize(1000, 640);
    page->show();
    QApplication::processEvents();
    // Compared with an empty list rather than tested for emptiness, so a failure prints the
    // controls concerned. The size is fixed and events are processed first because the check
    // depends on a finished layout.
    EXPECT_EQ(testsupport::unusableControls(page), QStringList());
    page->cmdAdd->click();
    ASSERT_TRUE(page->btnAddTme->isEnabled());
    // The week's end is set on the dataset field, not typed into an editor. It comes before the
    // line dialog is opened, since the lines carry the sheet's week too.
    hst->qryEmpTme.fieldByName(QStringLiteral("WeekendDate")).setValue(QDateTime(QDate(2026, 12, 13), QTime(0, 0)));

    testsupport::whenModal([](QWidget *w) {
        auto *sheet = qobject_cast<TfrmEmpTmeSht *>(w);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(sheet->edtActivity->enterText(QStringLiteral("Build")));
        ASSERT_TRUE(sheet->edtHours[0]->enterText(QStringLiteral("8")));
        // The hour boxes are indexed by day from Monday at 0, so 5 is Saturday and these 2 hours
        // end up in WEOvertime. The breakdown buttons use the same index, which is why button 1
        // opens Tuesday.
        ASSERT_TRUE(sheet->edtHours[5]->enterText(QStringLiteral("2")));
        // Tuesday from its times: 08:00-17:00 with lunch 12:30-13:00.
        testsupport::whenModal([](QWidget *d) {
            auto *day = qobject_cast<TfrmEmpTmeDay *>(d);
            ASSERT_NE(day, nullptr);
            EXPECT_EQ(day->lblCaptionTop->text(), QStringLiteral("Tuesday"));
            // The four times are start, lunch out, lunch in and finish: 4.5 hours before lunch and
            // 4 after it give 8.5.
            day->dtpTimes[0]->setTime(QTime(8, 0));
            day->dtpTimes[1]->setTime(QTime(12, 30));
            day->dtpTimes[2]->setTime(QTime(13, 0));
            day->dtpTimes[3]->setTime(QTime(17, 0));
            day->cmdok->click();
        });
        // This click returns only after the day dialog has been closed by its handler, so the
        // total read next already includes Tuesday: 8 + 8.5 + 2.
        sheet->btnBreakdown[1]->click();
        EXPECT_EQ(sheet->edtTotal->text().toDouble(), 18.5);
        sheet->cmdOK->click();
    });
    page->btnAddTme->click();
    page->cmdSave->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
    const ResultSet sheet = employeeDb().select(QStringLiteral("select * from TIMES"));
    ASSERT_EQ(sheet.rows.size(), 1);
    EXPECT_DOUBLE_EQ(sheet.value(0, QStringLiteral("TotalHours")).toDouble(), 18.5);
    EXPECT_DOUBLE_EQ(sheet.value(0, QStringLiteral("WDOvertime")).toDouble(), 6.5);
    EXPECT_DOUBLE_EQ(sheet.value(0, QStringLiteral("WEOvertime")).toDouble(), 2);
    const ResultSet lines = employeeDb().select(QStringLiteral("select * from TmeSheet"));
    ASSERT_EQ(lines.rows.size(), 1);
    EXPECT_DOUBLE_EQ(lines.value(0, QStringLiteral("NTuesday")).toDouble(), 8.5);
    EXPECT_EQ(lines.value(0, QStringLiteral("ITimesNo")), sheet.value(0, QStringLiteral("ITimesNo")));
    EXPECT_FALSE(page->btnAddTme->isEnabled());

    // The sheet's delete asks message 509 and takes the lines with it.
    dialogs->enqueue(DialogService::No);
    // Answered No, the delete must leave the header in place. The same click is then repeated with
    // Yes, and both tables are counted to show that no line is left without its sheet.
    page->cmdDelete->click();
    EXPECT_EQ(count(QStringLiteral("TIMES")), 1);
    dialogs->enqueue(DialogService::Yes);
    page->cmdDelete->click();
    EXPECT_EQ(dialogs->boxes().last().text, MessageText(509)) << [&] { QStringList t; for (const auto &b : dialogs->boxes()) t << b.text; return t.join(QStringLiteral(" | ")).toStdString(); }();
    EXPECT_EQ(count(QStringLiteral("TIMES")), 0);
    EXPECT_EQ(count(QStringLiteral("TmeSheet")), 0);
}

// A line of a sheet being edited is removed with the line grid's Delete after message 659; the
// saved sheet keeps the other line and totals it alone.
TEST_P(TimeSheetScreens, TheLineGridsDeleteAsksAndTheSavedSheetTotalsTheLinesLeft)
{
    addSheet(QDate(2026, 12, 13), 8);
    // Raised to 12 to match the two lines, 8 and 4, so the 8 expected after the save can only come
    // from a fresh calculation. Neither update needs a where clause, as each table holds a single
    // row at this point.
    employeeDb().execute(QStringLiteral("update TIMES set TotalHours = 12"));
    employeeDb().execute(QStringLiteral("update TmeSheet set AActivity = 'Build'"));
    // Shares the first line's ITimesNo but takes the next IKey, 102 against 101, so the two lines
    // of the sheet stay distinct.
    employeeDb().execute(QStringLiteral("insert into TmeSheet (ITimesNo, StaffNo, IKey, WeekendDate, AActivity, NTuesday, WeekTotal) "
                                        "values (:n, 'E001', :k, :e, 'Paint', 4, 4)"),
                         {{QStringLiteral("n"), key}, {QStringLiteral("k"), key + 1}, {QStringLiteral("e"), QDateTime(QDate(2026, 12, 13), QTime(0, 0))}});
    TfrmEmpTme *page = openPage();
    ASSERT_NE(page, nullptr);
    page->resize(1000, 640);
    page->show();
    page->FormShow(); // the main window is not shown here, so its child's first show is run by hand
    page->cmdEdit->click();
    ASSERT_TRUE(page->btnDeleteTme->isEnabled()) << dialogs->boxes().value(0).text.toStdString();
    QApplication::processEvents();
    // Finds the line by its displayed text, so the test doesn't depend on row order, and clicks it
    // to make it the current one. The rectangle is in viewport coordinates, hence the click goes
    // to the viewport and not to the grid. Returns false if no cell shows the text.
    const auto clickLine = [page](const QString &activity) {
        QAbstractItemModel *model = page->grdTime->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            for (int c = 0; c < model->columnCount(); ++c) {
                if (model->index(r, c).data().toString() == activity) {
                    const QRect cell = page->grdTime->visualRect(model->index(r, c));
                    QTest::mouseClick(page->grdTime->viewport(), Qt::LeftButton, {}, cell.center());
                    return true;
                }
            }
        }
        return false;
    };
    ASSERT_TRUE(clickLine(QStringLiteral("Paint")));
    dialogs->enqueue(DialogService::No);
    QTest::mouseClick(page->btnDeleteTme, Qt::LeftButton);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, MessageText(659));
    // Refusing leaves both lines in the grid. The second click needs no new selection, because
    // Paint is still the current line.
    EXPECT_EQ(page->grdTime->model()->rowCount(), 2);
    dialogs->enqueue(DialogService::Yes);
    QTest::mouseClick(page->btnDeleteTme, Qt::LeftButton);
    EXPECT_EQ(page->grdTime->model()->rowCount(), 1);
    EXPECT_EQ(count(QStringLiteral("TmeSheet")), 2) << "nothing is written before the sheet is saved";
    page->cmdSave->click();
    // Two boxes are the two delete questions, so the save itself raised none.
    EXPECT_EQ(dialogs->boxes().size(), 2) << dialogs->boxes().last().text.toStdString();
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select AActivity from TmeSheet")).toString(), QStringLiteral("Build"));
    EXPECT_EQ(count(QStringLiteral("TmeSheet")), 1);
    EXPECT_DOUBLE_EQ(employeeDb().scalar(QStringLiteral("select TotalHours from TIMES")).toDouble(), 8);
}

// The line dialog's "..." buttons open the pick lists of project codes and activities; an
// entry added to the list and chosen there goes into the line.
TEST_P(TimeSheetScreens, TheLineDialogsPickListsFillProjectCodeAndActivity)
{
    TfrmEmpTme *page = openPage();
    ASSERT_NE(page, nullptr);
    page->cmdAdd->click();
    hst->qryEmpTme.fieldByName(QStringLiteral("WeekendDate")).setValue(QDateTime(QDate(2026, 12, 13), QTime(0, 0)));
    QStringList titles;
    // The titles are captured by reference, which holds because the click on the add button
    // doesn't return until the dialog is closed, well within the life of the list.
    testsupport::whenModal([this, &titles](QWidget *w) {
        auto *sheet = qobject_cast<TfrmEmpTmeSht *>(w);
        ASSERT_NE(sheet, nullptr);
        const struct
        {
            TKOPopUpList *button;
            QString entry;
        } picks[] = {{sheet->popProjectCode, QStringLiteral("P-100")}, {sheet->popAct, QStringLiteral("Plastering")}};
        for (const auto &p : picks) {
            ASSERT_NE(p.button, nullptr);
            // Queued inside the loop, directly before the click that uses it, so each list
            // receives its own entry.
            dialogs->enqueue(p.entry); // the new item typed into the list
            testsupport::whenModal([&titles](QWidget *m) {
                auto *list = qobject_cast<TfrmGenList *>(m);
                ASSERT_NE(list, nullptr);
                titles << list->windowTitle();
                list->bbnAdd->click();
                list->cmdOK->click();
            });
            QTest::mouseClick(p.button, Qt::LeftButton);
        }
        EXPECT_EQ(sheet->edtProject->text(), QStringLiteral("P-100"));
        EXPECT_EQ(sheet->edtActivity->text(), QStringLiteral("Plastering"));
        sheet->cmdOK->click();
    });
    page->btnAddTme->click();
    // The order matters as much as the texts: it shows that the project button opened the project
    // list and the activity button the activity list.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Project Codes"), QStringLiteral("Timesheet Activities")}));
    page->cmdSave->click();
    const ResultSet lines = employeeDb().select(QStringLiteral("select ProjectCode, AActivity from TmeSheet"));
    ASSERT_EQ(lines.rows.size(), 1);
    EXPECT_EQ(lines.value(0, QStringLiteral("ProjectCode")).toString(), QStringLiteral("P-100"));
    EXPECT_EQ(lines.value(0, QStringLiteral("AActivity")).toString(), QStringLiteral("Plastering"));
}

// The line dialog's navigator adds a second line and goes back to the first, which is then
// edited: both lines reach the sheet, with its week, when it is saved.
TEST_P(TimeSheetScreens, TheLineDialogsNavigatorAddsALineAndGoesBackToTheFirst)
{
    TfrmEmpTme *page = openPage();
    ASSERT_NE(page, nullptr);
    page->cmdAdd->click();
    hst->qryEmpTme.fieldByName(QStringLiteral("WeekendDate")).setValue(QDateTime(QDate(2026, 12, 13), QTime(0, 0)));
    testsupport::whenModal([](QWidget *w) {
        auto *sheet = qobject_cast<TfrmEmpTmeSht *>(w);
        ASSERT_NE(sheet, nullptr);
        for (DBNavigator::Button hidden : {DBNavigator::nbRefresh, DBNavigator::nbEdit, DBNavigator::nbPost, DBNavigator::nbCancel})
            EXPECT_FALSE(sheet->dbnNavEmpTds->buttonVisible(hidden)) << hidden;
        ASSERT_TRUE(sheet->edtActivity->enterText(QStringLiteral("Build")));
        ASSERT_TRUE(sheet->edtHours[0]->enterText(QStringLiteral("8")));
        // Moving to a new line must keep what was typed in the first one. The empty activity box
        // shows that the dialog now stands on the new line.
        QTest::mouseClick(sheet->dbnNavEmpTds->button(DBNavigator::nbInsert), Qt::LeftButton);
        EXPECT_TRUE(sheet->edtActivity->text().isEmpty());
        ASSERT_TRUE(sheet->edtActivity->enterText(QStringLiteral("Paint")));
        ASSERT_TRUE(sheet->edtHours[1]->enterText(QStringLiteral("4")));
        // The new line went in before the first; the last line is the first one typed.
        QTest::mouseClick(sheet->dbnNavEmpTds->button(DBNavigator::nbLast), Qt::LeftButton);
        EXPECT_EQ(sheet->edtActivity->text(), QStringLiteral("Build"));
        // Changes Monday from 8 to 6 after the return, so the stored 6 proves that the edit
        // reached the original line and the sheet total becomes 6 + 4 = 10.
        ASSERT_TRUE(sheet->edtHours[0]->enterText(QStringLiteral("6")));
        sheet->cmdOK->click();
    });
    page->btnAddTme->click();
    page->cmdSave->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
    // Sorted by activity to make the rows predictable whatever order they were inserted in: Build
    // is row 0 and Paint row 1.
    const ResultSet lines = employeeDb().select(QStringLiteral("select AActivity, NMonday, NTuesday, WeekTotal from TmeSheet order by AActivity"));
    ASSERT_EQ(lines.rows.size(), 2);
    EXPECT_EQ(lines.value(0, QStringLiteral("AActivity")).toString(), QStringLiteral("Build"));
    EXPECT_DOUBLE_EQ(lines.value(0, QStringLiteral("NMonday")).toDouble(), 6);
    EXPECT_DOUBLE_EQ(lines.value(0, QStringLiteral("WeekTotal")).toDouble(), 6);
    EXPECT_DOUBLE_EQ(lines.value(1, QStringLiteral("NTuesday")).toDouble(), 4);
    EXPECT_DOUBLE_EQ(lines.value(1, QStringLiteral("WeekTotal")).toDouble(), 4);
    EXPECT_DOUBLE_EQ(employeeDb().scalar(QStringLiteral("select TotalHours from TIMES")).toDouble(), 10);
    EXPECT_EQ(count(QStringLiteral("TmeSheet where StaffNo = 'E001' and ITimesNo = (select ITimesNo from TIMES)")), 2);
}

TEST_P(TimeSheetScreens, LeaveOffersTheAllowanceEarnedAndTheDialogSavesIt)
{
    // A day far enough into the leave year for a whole week before this one.
    const wallclock::ScopedClock clock(QDate(2026, 6, 17));
    const QDate today = wallclock::today();
    const QDate start(today.year(), 1, 1);
    // The leave year as the holiday settings store it.
    StoreLeaveYear(global->qryParams, start, start.addYears(1).addDays(-1));
    // 1400 hours in a week wholly inside the leave year (before this week).
    const QDate end = start.addDays(13 - start.dayOfWeek());
    ASSERT_LE(end.addDays(7), today);
    addSheet(end, 1400);
    TfrmEmpTme *page = openPage();
    ASSERT_NE(page, nullptr);
    // The Yes answers the question about the earned allowance, which leads on to the edit dialog
    // handled below.
    dialogs->enqueue(DialogService::Yes);
    testsupport::whenModal([](QWidget *w) {
        auto *all = qobject_cast<TfrmEdtAll *>(w);
        // Uses EXPECT and a plain if where the other handlers use ASSERT, because an ASSERT would
        // leave the lambda before the closing steps at its end.
        EXPECT_NE(all, nullptr) << w->metaObject()->className();
        if (all)
            all->cmdOK->click();
        // Never leave a window waiting for a user.
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            d->reject();
        else if (w->isVisible())
            w->close();
    });
    page->spnCalcLeave->click();
    ASSERT_FALSE(dialogs->boxes().isEmpty());
    EXPECT_TRUE(dialogs->boxes().first().text.startsWith(MessageText(833) + QStringLiteral(" 1400 ")));
    const ResultSet master = employeeDb().select(QStringLiteral("select LeaveAllowance, LManHol from Master where StaffNo = 'E001'"));
    EXPECT_DOUBLE_EQ(master.value(0, QStringLiteral("LeaveAllowance")).toDouble(), 160) << "no scheme: counted in hours";
    // Upper-cased before comparing, since a boolean turned to text by Qt reads "true" while a
    // stored text may be written differently.
    EXPECT_EQ(master.value(0, QStringLiteral("LManHol")).toString().toUpper(), QStringLiteral("TRUE"));
}

TEST_P(TimeSheetScreens, TheWorkingTimeReportIsSavedAsAWorkbookAndOpened)
{
    // Three days back puts the sheet's end before the report's default closing date, which is
    // yesterday.
    addSheet(wallclock::today().addDays(-3), 41);
    TfrmEmpTme *page = openPage();
    ASSERT_NE(page, nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hours.xls"));
    testsupport::whenModal([&](QWidget *w) {
        auto *wta = qobject_cast<TfrmWTA *>(w);
        ASSERT_NE(wta, nullptr);
        EXPECT_FALSE(wta->cmdok->isVisible());
        EXPECT_EQ(wta->dtpTo->date(), wallclock::today().addDays(-1));
        wta->cmdRun->click();
        EXPECT_EQ(wta->pgcReport->currentWidget(), wta->tbs48Hours);
        ASSERT_EQ(wta->grd48Hours->rowCount(), 1);
        EXPECT_EQ(wta->grd48Hours->item(0, 19)->text(), QStringLiteral("41.00"));
        // Answers the file name prompt of the export. The path lies in a temporary directory that
        // is removed with its object, so the workbook has to be read before the test ends.
        dialogs->enqueue(path);
        wta->AdvSmoothButton1->click();
        wta->cmdClose->click();
    });
    page->cmdWTA->click();
    // Filled by the opener installed in SetUp: exactly one file was opened, and it is the one just
    // saved.
    EXPECT_EQ(opened, QStringList{path});
    const office::WorkbookData book = office::readWorkbook(path);
    EXPECT_EQ(book.sheets.at(0).find(1, 1)->value.toString(), QStringLiteral("Emp. Num."));
    // The grid counts from 0 and the workbook from 1, with headings in row 1, so grid cell (0, 19)
    // is workbook cell (2, 20). The grid holds the text "41.00", while the workbook is expected to
    // hold a number.
    EXPECT_DOUBLE_EQ(book.sheets.at(0).find(2, 20)->value.toDouble(), 41);
}

// Runs each test above once for every driver kind in the list, with the kind as part of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Drivers, TimeSheetScreens, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
