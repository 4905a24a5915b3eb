// An HR office's first week on a new site, walked through the running program: the start-up
// as the program runs it, the main window with every screen the program registers, and the
// figures a user would check at each step, worked out by hand below.
#include "Clock.h"
#include "UnityId.h"
#include "MonthSteps.h"
#include "WalkRoad.h"

#include "Common.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "ModalWindows.h"
#include "Paths.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_GblHR.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include <QLabel>
#include "forms/fAbsenceSettings.h"
#include "forms/fCmpHExp.h"
#include "forms/fCmpHSch.h"
#include "forms/fCmpHSet.h"
#include "forms/fCmpInf.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/fEmpAbs.h"
#include "forms/fEmpDts.h"
#include "forms/fEmpEdu.h"
#include "forms/fGlobUp.h"
#include "forms/fActRem.h"
#include "forms/fCmpASch.h"
#include "forms/fSchMan.h"
#include "forms/fAddAllowance.h"
#include "forms/fHolEntry.h"
#include "forms/fNewAbsDay.h"
#include "forms/fRecalc.h"
#include "forms/fEmpPay.h"
#include "forms/fGlbRecr.h"
#include "forms/fGlobPay.h"
#include "forms/fWizEOY.h"
#include "forms/fMainForm.h"
#include "forms/fScheduler.h"
#include "forms/fSelDup.h"
#include "forms/fAbsAnl.h"
#include "forms/fChaGrid.h"
#include "forms/fRepMain.h"
#include "GanttChart.h"
#include "uReporter.h"
#include "forms/fUpdating.h"
#include "Aliases.h"
#include "uAbsRun.h"
#include "uConnect.h"
#include "uConnections.h"
#include "uMainCommands.h"
#include "uMessages.h"
#include "uProgramComponents.h"
#include "uServerSite.h"
#include "uSettings.h"
#include "uShared.h"
#include "uStartup.h"
#include "UserInput.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QRadioButton>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QDateTimeEdit>
#include <QTableView>
#include <QTableWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace { namespace KESTRUM_UNITY_ID {

QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}


using namespace walk;

class MainRoad : public WalkRoad
{
};


// --- The walk -------------------------------------------------------------------------------

// The leave year the office sets up: the calendar year 2025, ended, so that its year end runs.
constexpr int LeaveYear = 2025;


// Pictures of the walk for a person to look at: with KESTRUM_WALK_SHOTS naming a folder and a
// real display (under Xvfb), each screen the walk opens is grabbed as the display shows it,
// into <folder>/<width>x<height>-<nn>-<name>.png. Main windows fill the display (no window
// manager maximises them there); the modal window in front stands in the middle. Off when
// the variable is not set, as in CI.
void shot(const char *name)
{
    static const QString folder = qEnvironmentVariable("KESTRUM_WALK_SHOTS");
    if (folder.isEmpty())
        return;
    static int count = 0;
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(w) && w->isVisible() && w->geometry() != area)
            w->setGeometry(area);
    }
    if (QWidget *modal = QApplication::activeModalWidget()) {
        QRect frame = modal->frameGeometry();
        frame.moveCenter(area.center());
        modal->move(frame.topLeft().x() < 0 ? 0 : frame.topLeft().x(), frame.topLeft().y() < 0 ? 0 : frame.topLeft().y());
        modal->raise();
        modal->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(modal)) << name;
    }
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QDir().mkpath(folder);
    const QString file = QStringLiteral("%1/%2x%3-%4-%5.png")
                             .arg(folder)
                             .arg(area.width())
                             .arg(area.height())
                             .arg(++count, 2, 10, QLatin1Char('0'))
                             .arg(QLatin1String(name));
    EXPECT_TRUE(screen->grabWindow(0).save(file)) << file.toStdString();
}

void firstStart(TfrmMainForm &form)
{
    shot("first-start");
    // A site without employees opens Employee Details ready for the first one.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kestrum - [Employee Details]"));
    ASSERT_NE(dmEmpCom, nullptr);
    EXPECT_EQ(dmEmpCom->dbsEmp->scalar(QStringLiteral("select count(*) from Master")).toInt(), 0);
    // A site without employees: the set-up commands work, the employee ones wait.
    EXPECT_TRUE(menuItem(form, "mnuCompanyInformation")->isEnabled());
    EXPECT_FALSE(form.MenuItemByName(QStringLiteral("mnuAbsence"))->isEnabled());
}

// A field of Employee Details typed and left.
void typeOnDetails(QLineEdit *field, const QString &text)
{
    revealControl(field);
    typeText(field, text);
}
// A date of Employee Details typed whole and left.
void typeDateOnDetails(DBDateEdit *box, const QDate &date)
{
    revealControl(box);
    testsupport::focusIn(box);
    QTest::keyClicks(box, date.toString(QStringLiteral("dd/MM/yyyy")));
    testsupport::leave(box);
    EXPECT_EQ(box->value(), date) << box->objectName().toStdString();
}

void companySetUp(TfrmMainForm &form)
{
    auto *f = setUpCompany(form, QStringLiteral("O'Hara Engineering"));
    ASSERT_NE(f, nullptr);
    EXPECT_DOUBLE_EQ(hr().scalar(QStringLiteral("select HoursPerWeek from CompInfo")).toDouble(), 40.0);
    shot("company-information");
    f->parentWidget()->close();
}

void leaveYear(TfrmMainForm &form)
{
    testsupport::whenModal([](QWidget *w) {
        auto *f = qobject_cast<TfrmCmpHSet *>(w);
        ASSERT_NE(f, nullptr) << w->objectName().toStdString();
        typeDate(f->edtstartDate, QDate(LeaveYear, 1, 1));
        EXPECT_EQ(f->edtEndDate->date(), QDate(LeaveYear, 12, 31));
        shot("holiday-settings");
        f->cmdOK->click();
    });
    choose(form, "mnuCompanyHolidaySettings");
    EXPECT_EQ(hr().scalar(QStringLiteral("select CurrentLeaveYear from Params")).toInt(), LeaveYear);
    EXPECT_EQ(hr().scalar(QStringLiteral("select LeaveYearEndDate from Params")).toDateTime().date(), QDate(LeaveYear, 12, 31));
}

void publicHolidays(TfrmMainForm &form)
{
    choose(form, "HolidayExceptions1");
    auto *f = openedChild<TfrmCmpHExp>(form);
    ASSERT_NE(f, nullptr);
    // Two public holidays inside the leave year: a Monday and a Thursday.
    for (const auto &[date, name] : {std::pair{QDate(LeaveYear, 3, 17), "St Patrick's Day"}, std::pair{QDate(LeaveYear, 12, 25), "Christmas Day"}}) {
        f->cmdAdd->click();
        typeDate(f->edtDDateFrom, date);
        QTest::keyClicks(f->edtADescription, QLatin1String(name));
        f->cmdSave->click();
    }
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from tCmpHExp")).toInt(), 2);
    shot("holiday-exceptions");
    f->parentWidget()->close();
}

void absenceCategories(TfrmMainForm &form)
{
    choose(form, "mnuHolSet");
    auto *f = openedChild<TfrmAbsenceSettings>(form);
    ASSERT_NE(f, nullptr);
    const auto add = [f](const QString &category, bool annual) {
        f->cmdAdd->click();
        QTest::keyClicks(f->edtCategory, category);
        if (annual != f->chkAnnual->isChecked())
            clickIndicator(f->chkAnnual);
        f->cmdSave->click();
    };
    add(QStringLiteral("Holiday"), true);
    add(QStringLiteral("Sick Leave"), false);
    EXPECT_EQ(hr().scalar(QStringLiteral("select upper(LAnnual) from tabsSet where ACategory = 'Holiday'")).toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(hr().scalar(QStringLiteral("select upper(LAnnual) from tabsSet where ACategory = 'Sick Leave'")).toString(), QStringLiteral("FALSE"));
    shot("absence-settings");
    f->parentWidget()->close();
}

void holidayScheme(TfrmMainForm &form)
{
    auto *f = addStandardHolidayScheme(form);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(hr().scalar(QStringLiteral("select ATYPE from tCmpHSch where AScheme = 'Standard'")).toString(), QStringLiteral("Days"));
    EXPECT_DOUBLE_EQ(hr().scalar(QStringLiteral("select IAllowance from tCmpHall")).toDouble(), 20.0);
    shot("holiday-schemes");
    f->parentWidget()->close();
}

double master(const char *column, const QString &staff)
{
    return emp().scalar(QStringLiteral("select %1 from Master where StaffNo = :s").arg(QLatin1String(column)), {{QStringLiteral("s"), staff}}).toDouble();
}

// Ages divisible by four, so that a birthday on 29 February is one of a leap year too.
QDate birthday(const char *staffNo)
{
    const QDate today = wallclock::today();
    return QLatin1String(staffNo) == QLatin1String("E1") ? today.addYears(-32) : today.addDays(3).addYears(-40);
}

// Ten employees: nine typed, the tenth a copy of the ninth. All joined before the leave year,
// so each has the scheme's whole 20 days.
void tenEmployees(TfrmMainForm &form)
{
    chooseScreen(form, 590);
    auto *f = openedChild<TfrmEmpDts>(form);
    ASSERT_NE(f, nullptr) << "Employee Details";
    Query &list = dmEmpDts->qryEmpDts;
    const auto field = [&list](const char *name) -> Field & { return list.fieldByName(QLatin1String(name)); };
    const QStringList surnames{QStringLiteral("Murphy"), QStringLiteral("Kelly"), QStringLiteral("O'Sullivan"), QStringLiteral("Walsh"),
                               QStringLiteral("Smith"), QStringLiteral("O'Brien"), QStringLiteral("Byrne"), QStringLiteral("Ryan"),
                               QStringLiteral("O'Connor")};
    for (int i = 0; i < surnames.size(); ++i) {
        SCOPED_TRACE(surnames[i].toStdString());
        if (i == 0) {
            // The first goes through the duplicate search as a user meets it.
            testsupport::whenModal([&](QWidget *w) {
                auto *search = qobject_cast<TfrmSelDup *>(w);
                ASSERT_NE(search, nullptr) << w->objectName().toStdString();
                if (!search->cbxSurname->isChecked())
                    clickIndicator(search->cbxSurname);
                typeText(search->edtSurname, surnames[i]);
                search->cmdNext->click();
                shot("duplicate-search");
                search->cmdNew->click();
            });
        } else {
            f->RunDuplicateSearch = [] { return TfrmEmpDts::DuplicateSearchResult{}; };
        }
        f->cmdAdd->click();
        ASSERT_EQ(list.state(), dsInsert);
        typeOnDetails(f->edtEmpNo, QStringLiteral("E%1").arg(i + 1));
        typeOnDetails(f->edtSurname, surnames[i]);
        typeOnDetails(f->edtForenames, QStringLiteral("Pat"));
        typeDateOnDetails(f->dtpDateOfJoin, QDate(2020, 1, 6));
        // Birthdays for the reminders: E1 is 32 today, E2 40 in three days.
        if (i < 2)
            typeDateOnDetails(f->dtpDOB, birthday(i == 0 ? "E1" : "E2"));
        f->cmdSave->click();
        ASSERT_NE(list.state(), dsInsert);
    }
    // The copy: a new number and today's date of joining, which the office corrects.
    ASSERT_TRUE(list.locate(QStringLiteral("StaffNo"), QStringLiteral("E9")));
    testsupport::whenModal([](QWidget *w) {
        if (auto *button = w->findChild<QPushButton *>(QStringLiteral("cmdCopy")))
            button->click();
    });
    f->cmdCopy->click();
    ASSERT_EQ(list.state(), dsInsert);
    if (field("StaffNo").asString().isEmpty())
        typeOnDetails(f->edtEmpNo, QStringLiteral("E10"));
    EXPECT_EQ(field("Surname").asString(), QStringLiteral("O'Connor"));
    typeOnDetails(f->edtForenames, QStringLiteral("Sam"));
    typeDateOnDetails(f->dtpDateOfJoin, QDate(2020, 1, 6));
    f->cmdSave->click();
    ASSERT_NE(list.state(), dsInsert);
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Master")).toInt(), 10);
    shot("employee-details");
    const int scheme = hr().scalar(QStringLiteral("select ISchemeId from tCmpHSch where AScheme = 'Standard'")).toInt();
    for (const QVariantList &row : emp().select(QStringLiteral("select StaffNo, ISchemeId, LeaveAllowance, LeaveRemaining from Master")).rows) {
        SCOPED_TRACE(row.value(0).toString().toStdString());
        EXPECT_EQ(row.value(1).toInt(), scheme) << "the default scheme";
        EXPECT_DOUBLE_EQ(row.value(2).toDouble(), 20.0);
        EXPECT_DOUBLE_EQ(row.value(3).toDouble(), 20.0);
    }
}

// Every employee gets a salary of 26,000 from 2024 through a global new pay record, then a
// global rise of 10 %: 28,600 each (a day of absence costs 28,600 / 260 = 110.00).
void payRecords(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    current("E1");
    choose(form, "mnuPayHistory");
    auto *f = openedChild<TfrmEmpPay>(form);
    ASSERT_NE(f, nullptr) << "Pay Details";
    Query &pay = dmEmpHst->qryEmpPay;
    const auto global = [&](const QString &kind, const QString &amount, const QDate &from, const QString &reason) {
        walk::globalPayUpdate(*f, dialogs, kind, amount, from, reason, [](QWidget *) { shot("global-pay"); });
    };
    global(QStringLiteral("New Pay Record"), QString(), QDate(2024, 1, 1), QStringLiteral("Starting pay"));
    ASSERT_EQ(pay.state(), dsInsert);
    choose(f->cboPayBasis, QStringLiteral("Salary"));
    choose(f->cboPayPeriod, QStringLiteral("Monthly"));
    testsupport::typeAndLeave(f->edtPay, QStringLiteral("26000"));
    f->cmdSave->click();
    EXPECT_EQ(pay.state(), dsBrowse);
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(distinct StaffNo) from PayHist where NPay = 26000")).toInt(), 10);
    dialogs.clear();
    global(QStringLiteral("% Increase of Pay with Rounding"), QStringLiteral("10"), QDate(2025, 1, 1), QStringLiteral("Review"));
    for (const QVariantList &row : emp().select(QStringLiteral("select StaffNo, NPay from Master")).rows)
        EXPECT_DOUBLE_EQ(row.value(1).toDouble(), 28600.0) << row.value(0).toString().toStdString();
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from PayHist where AReason = 'Review'")).toInt(), 10);
    shot("pay-details");
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
    dialogs.clear(); // the update says how it went
    f->parentWidget()->close();
}

// A booking of a category saved in the absence defaults asks nothing: the category is an
// entry of the category pick list.
void expectNoListQuestion(ScriptedDialogService &dialogs)
{
    QStringList texts;
    for (const auto &box : dialogs.boxes())
        texts << box.text;
    EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('|')).toStdString();
    dialogs.clear();
}

QStringList dayRows(const char *staffNo)
{
    QStringList rows;
    for (const QVariantList &r : emp().select(QStringLiteral("select DDate, NDuration from tAbsDate where StaffNo = :s order by DDate"),
                                              {{QStringLiteral("s"), QLatin1String(staffNo)}}).rows)
        rows << r.value(0).toDateTime().date().toString(QStringLiteral("dd/MM")) + QLatin1Char('=') + QString::number(r.value(1).toDouble());
    return rows;
}

// E1 books Monday 17 to Friday 21 March 2025: St Patrick's Day is a public holiday, so 4 days,
// 16 left of 20, costing 4 x 110.00. E2 is sick Monday 2 to Wednesday 4 June: 3 days, 330.00,
// and the holiday balance stays 20.
void absenceScreen(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    current("E1");
    choose(form, "mnuAbsence");
    auto *f = openedChild<TfrmEmpAbs>(form);
    ASSERT_NE(f, nullptr) << "Holiday & Absence";
    // The categories saved in the absence defaults are entries of the category pick list.
    addAbsence(*f, QStringLiteral("Holiday"), QDate(LeaveYear, 3, 17), QDate(LeaveYear, 3, 21));
    expectNoListQuestion(dialogs);
    EXPECT_DOUBLE_EQ(master("LeaveTaken", QStringLiteral("E1")), 4.0);
    EXPECT_DOUBLE_EQ(master("LeaveRemaining", QStringLiteral("E1")), 16.0);
    EXPECT_EQ(f->edtRemaining->text(), QStringLiteral("16.00"));
    EXPECT_DOUBLE_EQ(emp().scalar(QStringLiteral("select NDays from Absence where StaffNo = 'E1'")).toDouble(), 4.0);
    EXPECT_NEAR(emp().scalar(QStringLiteral("select NCost from Absence where StaffNo = 'E1'")).toDouble(), 440.0, 0.005);
    EXPECT_EQ(dayRows("E1"), (QStringList{QStringLiteral("18/03=1"), QStringLiteral("19/03=1"), QStringLiteral("20/03=1"), QStringLiteral("21/03=1")}));
    shot("holiday-absence");
    f->parentWidget()->close();

    current("E2");
    choose(form, "mnuAbsence");
    f = openedChild<TfrmEmpAbs>(form);
    ASSERT_NE(f, nullptr);
    addAbsence(*f, QStringLiteral("Sick Leave"), QDate(LeaveYear, 6, 2), QDate(LeaveYear, 6, 4));
    expectNoListQuestion(dialogs);
    EXPECT_DOUBLE_EQ(emp().scalar(QStringLiteral("select NDays from Absence where StaffNo = 'E2'")).toDouble(), 3.0);
    EXPECT_NEAR(emp().scalar(QStringLiteral("select NCost from Absence where StaffNo = 'E2'")).toDouble(), 330.0, 0.005);
    EXPECT_DOUBLE_EQ(master("LeaveRemaining", QStringLiteral("E2")), 20.0);
    EXPECT_EQ(dayRows("E2").size(), 3);
    f->parentWidget()->close();
}

// E3 takes every Wednesday from 2 April 2025 three times, as a recurring absence: 3 absences
// of a day, 17 days left, 110.00 each.
void recurringAbsence(TfrmMainForm &form)
{
    current("E3");
    choose(form, "mnuAbsence");
    auto *f = openedChild<TfrmEmpAbs>(form);
    ASSERT_NE(f, nullptr);
    testsupport::whenModal([](QWidget *window) {
        auto *d = qobject_cast<TfrmGlbRecr *>(window);
        ASSERT_NE(d, nullptr) << window->objectName().toStdString();
        QApplication::setActiveWindow(d);
        d->edtCategory->setFocus();
        QTest::keyClicks(d->edtCategory, QStringLiteral("Holiday"));
        QTest::keyClick(d->edtCategory, Qt::Key_Tab);
        typeText(d->edtDuration, QStringLiteral("1"));
        typeDate(d->dtpStart, QDate(LeaveYear, 3, 31));
        typeNumber(d->speWEvery, 1);
        choose(d->cboWDay, QStringLiteral("Wednesday"));
        typeNumber(d->speOccurrences, 3);
        EXPECT_EQ(d->dtpStart->date(), QDate(LeaveYear, 4, 2));
        shot("recurring-absence");
        d->cmdOK->click();
    });
    f->cmdGlbCalc->click();
    const ResultSet rows = emp().select(QStringLiteral("select StartDate, NDays, NCost from Absence where StaffNo = 'E3' order by StartDate"));
    ASSERT_EQ(rows.rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows.rows[i].value(0).toDateTime().date(), QDate(LeaveYear, 4, 2 + 7 * i));
        EXPECT_DOUBLE_EQ(rows.rows[i].value(1).toDouble(), 1.0);
        EXPECT_NEAR(rows.rows[i].value(2).toDouble(), 110.0, 0.005);
    }
    EXPECT_DOUBLE_EQ(master("LeaveTaken", QStringLiteral("E3")), 3.0);
    EXPECT_DOUBLE_EQ(master("LeaveRemaining", QStringLiteral("E3")), 17.0);
    f->parentWidget()->close();
}

// The planner's cell of an employee and day: the key of the absence booked there.
int plannedKey(TfrmHolEntry &planner, const char *staffNo, const QDate &date)
{
    const int row = planner.model->rowOf(QLatin1String(staffNo));
    EXPECT_GE(row, 0) << staffNo;
    const int column = int(planner.model->start().daysTo(date));
    return planner.model->data(planner.model->index(row, column), THolEntryModel::KeyRole).toInt();
}
int absenceKey(const char *staffNo, const QDate &start)
{
    return emp().scalar(QStringLiteral("select IKey from Absence where StaffNo = :s and StartDate = :d"),
                        {{QStringLiteral("s"), QLatin1String(staffNo)}, {QStringLiteral("d"), QDateTime(start, QTime(0, 0))}}).toInt();
}

// The holiday planner over March to July 2025 shows the absences booked so far on their days;
// a Holiday dropped on E4's Monday 7 July opens the absence detail entry, which books it to
// Tuesday 8 July: 2 days, 220.00, 18 left, and the planner paints both days.
void holidayPlanner(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    current("E1");
    bool shown = false;
    QAction *plannerItem = walk::holiday::plannerGridItem(form);
    testsupport::whenModal([&](QWidget *w) {
        auto *planner = qobject_cast<TfrmHolEntry *>(w);
        ASSERT_NE(planner, nullptr) << w->objectName().toStdString();
        shown = true;
        typeDate(planner->dtpStart, QDate(LeaveYear, 3, 1));
        typeDate(planner->dtpEnd, QDate(LeaveYear, 7, 31));
        testsupport::click(planner->cmdView);
        ASSERT_EQ(planner->model->employeeCount(), 10);
        const int e1 = absenceKey("E1", QDate(LeaveYear, 3, 17));
        ASSERT_NE(e1, 0);
        for (int d = 17; d <= 21; ++d)
            EXPECT_EQ(plannedKey(*planner, "E1", QDate(LeaveYear, 3, d)), e1) << d;
        EXPECT_EQ(plannedKey(*planner, "E1", QDate(LeaveYear, 3, 14)), 0);
        EXPECT_EQ(plannedKey(*planner, "E1", QDate(LeaveYear, 3, 24)), 0);
        const int e2 = absenceKey("E2", QDate(LeaveYear, 6, 2));
        for (int d = 2; d <= 4; ++d)
            EXPECT_EQ(plannedKey(*planner, "E2", QDate(LeaveYear, 6, d)), e2) << d;
        for (int d : {2, 9, 16})
            EXPECT_NE(plannedKey(*planner, "E3", QDate(LeaveYear, 4, d)), 0) << d;
        EXPECT_EQ(plannedKey(*planner, "E3", QDate(LeaveYear, 4, 3)), 0);
        // The categories to drag: the two set up on Absence Default Settings, then the blank one.
        QStringList categories;
        for (int r = 0; r < planner->grdCategory->rowCount(); ++r)
            categories << (planner->grdCategory->item(r, 0) ? planner->grdCategory->item(r, 0)->text() : QStringLiteral("?"));
        EXPECT_EQ(categories, (QStringList{QStringLiteral("Holiday"), QStringLiteral("Sick Leave"), QString()}));
        shot("holiday-planner");

        bool entered = false;
        testsupport::whenModal([&](QWidget *window) {
            auto *entry = qobject_cast<TfrmNewAbsDay *>(window);
            ASSERT_NE(entry, nullptr) << window->objectName().toStdString();
            entered = true;
            EXPECT_EQ(entry->cboCategory->currentText(), QStringLiteral("Holiday"));
            EXPECT_EQ(entry->dtpStart->date(), QDate(LeaveYear, 7, 7));
            // A click into the end picker, the date, and on to the next control.
            typeDate(entry->dtpEnd, QDate(LeaveYear, 7, 8));
            EXPECT_DOUBLE_EQ(entry->edtDuration->text().toDouble(), 2.0);
            shot("absence-detail-entry");
            entry->cmdOk->click();
            if (entry->isVisible()) {
                ADD_FAILURE() << "the detail entry did not save";
                entry->cmdCancel->click();
            }
        });
        const int row = planner->model->rowOf(QStringLiteral("E4"));
        planner->DropCategory(planner->model->index(row, int(planner->model->start().daysTo(QDate(LeaveYear, 7, 7)))), QStringLiteral("Holiday"));
        EXPECT_TRUE(entered);
        const int e4 = absenceKey("E4", QDate(LeaveYear, 7, 7));
        ASSERT_NE(e4, 0);
        EXPECT_EQ(plannedKey(*planner, "E4", QDate(LeaveYear, 7, 7)), e4);
        EXPECT_EQ(plannedKey(*planner, "E4", QDate(LeaveYear, 7, 8)), e4);
        EXPECT_EQ(plannedKey(*planner, "E4", QDate(LeaveYear, 7, 9)), 0);
        planner->cmdExit->click();
    });
    testsupport::chooseMenuItem(form.menuBar(), plannerItem);
    EXPECT_TRUE(shown);
    EXPECT_DOUBLE_EQ(emp().scalar(QStringLiteral("select NDays from Absence where StaffNo = 'E4'")).toDouble(), 2.0);
    EXPECT_NEAR(emp().scalar(QStringLiteral("select NCost from Absence where StaffNo = 'E4'")).toDouble(), 220.0, 0.005);
    EXPECT_EQ(dayRows("E4"), (QStringList{QStringLiteral("07/07=1"), QStringLiteral("08/07=1")}));
    EXPECT_DOUBLE_EQ(master("LeaveTaken", QStringLiteral("E4")), 2.0);
    EXPECT_DOUBLE_EQ(master("LeaveRemaining", QStringLiteral("E4")), 18.0);
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
    (void)dialogs;
}

// A global insert from E5's absence screen: Holiday on Friday 1 August 2025 for every
// employee, one day and 110.00 each; every balance goes down by one.
void globalInsert(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    QHash<QString, double> remaining;
    for (const QVariantList &r : emp().select(QStringLiteral("select StaffNo, LeaveRemaining from Master")).rows)
        remaining.insert(r.value(0).toString(), r.value(1).toDouble());
    current("E5");
    choose(form, "mnuAbsence");
    auto *f = openedChild<TfrmEmpAbs>(form);
    ASSERT_NE(f, nullptr);
    testsupport::whenModal([](QWidget *w) {
        auto *choice = qobject_cast<TfrmGlobUp *>(w);
        ASSERT_NE(choice, nullptr) << w->metaObject()->className();
        clickIndicator(choice->rdoAll);
        shot("global-update-choice");
        choice->cmdok->click(); // the list of every employee
        if (choice->isVisible())
            choice->cmdok->click();
    });
    f->cmdGlobalUp->click();
    dialogs.clear();
    ASSERT_EQ(dmEmpHst->qryEmpAbs.state(), dsInsert);
    QApplication::setActiveWindow(f->window());
    testsupport::focusIn(f->edtCategory);
    QTest::keyClicks(f->edtCategory, QStringLiteral("Holiday"));
    QTest::keyClick(f->edtCategory, Qt::Key_Tab);
    typeDate(f->dtpStartDate, QDate(LeaveYear, 8, 1));
    typeDate(f->dtpEndDate, QDate(LeaveYear, 8, 1));
    f->cmdSave->click();
    EXPECT_TRUE(f->LastSaveDone()) << dialogs.boxes().size();
    dialogs.clear(); // the insert says how it went
    const ResultSet rows = emp().select(QStringLiteral("select StaffNo, NDays, NCost from Absence where StartDate = :d order by StaffNo"),
                                        {{QStringLiteral("d"), day(LeaveYear, 8, 1)}});
    EXPECT_EQ(rows.rows.size(), 10);
    for (const QVariantList &r : rows.rows) {
        SCOPED_TRACE(r.value(0).toString().toStdString());
        EXPECT_DOUBLE_EQ(r.value(1).toDouble(), 1.0);
        EXPECT_NEAR(r.value(2).toDouble(), 110.0, 0.005);
    }
    for (auto it = remaining.cbegin(); it != remaining.cend(); ++it)
        EXPECT_DOUBLE_EQ(master("LeaveRemaining", it.key()), it.value() - 1) << it.key().toStdString();
    // Day rows: E5's through the screen's own save, each copy's through the library.
    const ResultSet days = emp().select(QStringLiteral("select a.StaffNo, d.NDuration from tAbsDate d join Absence a on a.IKey = d.IAbsNo "
                                                       "where d.DDate = :d order by a.StaffNo"),
                                        {{QStringLiteral("d"), day(LeaveYear, 8, 1)}});
    EXPECT_EQ(days.rows.size(), 10);
    for (const QVariantList &r : days.rows)
        EXPECT_DOUBLE_EQ(r.value(1).toDouble(), 1.0) << r.value(0).toString().toStdString();
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
    shot("global-insert");
    f->parentWidget()->close();
}

// An absence scheme "Sick Pay" for 2025 counting Sick Leave, 5 days whatever the service; its
// manager puts E2 in it: E2's 3 days of June are taken, 2 remain.
void absenceScheme(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    // The bookings, made without an absence type, put their categories on the category list,
    // which the scheme's criteria read.
    ASSERT_EQ(hr().scalar(QStringLiteral("select count(*) from Lookup where AType = 'Absence Category' and AEntry = 'Sick Leave'")).toInt(), 1);
    dialogs.clear();
    chooseScreen(form, 6510);
    auto *f = openedChild<TfrmCmpASch>(form);
    ASSERT_NE(f, nullptr) << "Absence Schemes";
    Query &q = dmGlobal->qryCmpASch;
    f->cmdAdd->click();
    ASSERT_EQ(q.state(), dsInsert);
    QTest::keyClicks(f->edtSchemeName, QStringLiteral("Sick Pay"));
    clickIndicator(f->rb2);
    clickAndTypeDate(f->dtpStartDate, QDate(LeaveYear, 1, 1));
    clickAndTypeDate(f->dtpEndDate, QDate(LeaveYear, 12, 31));
    const int field = f->cboField->findText(QStringLiteral("ACategory"), Qt::MatchFixedString);
    ASSERT_GE(field, 0);
    // The category is offered by its caption; the hidden field list follows the choice.
    EXPECT_EQ(f->cboCaption->itemText(field), QStringLiteral("Category"));
    choose(f->cboCaption, QStringLiteral("Category"));
    EXPECT_EQ(f->cboField->currentIndex(), field);
    bool ticked = false;
    for (int r = 0; r < f->grdField->rowCount(); ++r) {
        if (f->grdField->item(r, 0) && f->grdField->item(r, 0)->text() == QStringLiteral("Sick Leave")) {
            tickCell(f->grdField, r, 1);
            ticked = true;
        }
    }
    QStringList offered;
    for (int r = 0; r < f->grdField->rowCount(); ++r)
        offered << (f->grdField->item(r, 0) ? f->grdField->item(r, 0)->text() : QString());
    ASSERT_TRUE(ticked) << "Sick Leave among the criteria: " << offered.join(QLatin1Char('|')).toStdString() << " of "
                        << f->cboField->currentText().toStdString() << " / " << f->cboCaption->currentText().toStdString() << " lookup: "
                        << [] { QStringList l; for (const QVariantList &r : hr().select(QStringLiteral("select AType, AEntry from LookUp")).rows) l << r.value(0).toString() + QLatin1Char('=') + r.value(1).toString(); return l.join(QLatin1Char('|')).toStdString(); }();
    f->cmdSave->click();
    ASSERT_EQ(q.state(), dsBrowse);
    shot("absence-schemes");
    const int scheme = hr().scalar(QStringLiteral("select ISchemeID from tCmpASch where AScheme = 'Sick Pay'")).toInt();
    ASSERT_NE(scheme, 0);
    testsupport::whenModal([](QWidget *w) {
        auto *d = qobject_cast<TfrmAddAllowance *>(w);
        ASSERT_NE(d, nullptr) << w->objectName().toStdString();
        typeText(d->edtAllow, QStringLiteral("5"));
        typeText(d->edtFrom, QStringLiteral("0"));
        typeText(d->edtTo, QStringLiteral("99"));
        shot("scheme-allowance");
        d->cmdOK->click();
    });
    // The allowance buttons work while the scheme is edited.
    testsupport::click(f->cmdEdit);
    testsupport::showTab(f->pgcScheme, f->tbsAllowances);
    testsupport::click(f->cmdAddAll);
    testsupport::click(f->cmdSave);
    EXPECT_DOUBLE_EQ(hr().scalar(QStringLiteral("select IALLOWANCE from tCmpAAll where ISchemeID = :i"), {{QStringLiteral("i"), scheme}}).toDouble(), 5.0);
    f->parentWidget()->close();

    bool managed = false;
    whenModalIs<TfrmSchMan>([&](TfrmSchMan *m) {
        managed = true;
        int column = -1, row = -1;
        for (int c = 0; c < m->grdEmp->columnCount(); ++c)
            if (m->grdEmp->horizontalHeaderItem(c) && m->grdEmp->horizontalHeaderItem(c)->text() == QStringLiteral("Sick Pay"))
                column = c;
        for (int r = 0; r < m->grdEmp->rowCount(); ++r)
            if (m->grdEmp->item(r, 0) && m->grdEmp->item(r, 0)->text() == QStringLiteral("E2"))
                row = r;
        EXPECT_EQ(m->grdEmp->rowCount(), 10);
        if (column >= 0 && row >= 0) {
            tickCell(m->grdEmp, row, column);
            testsupport::click(m->cmdSaveChanges);
            choose(m->cboPeriodScheme, QStringLiteral("Sick Pay"));
            EXPECT_EQ(m->lblDates->text(), QStringLiteral("This Scheme runs from 01/01/2025 to 31/12/2025"));
            ASSERT_EQ(m->grdPeriod->rowCount(), 1);
            EXPECT_EQ(m->grdPeriod->item(0, 0)->text(), QStringLiteral("E2"));
            EXPECT_EQ(m->grdPeriod->item(0, 7)->text(), QStringLiteral("5.00")); // allowance
            EXPECT_EQ(m->grdPeriod->item(0, 8)->text(), QStringLiteral("3.00")); // taken
            EXPECT_EQ(m->grdPeriod->item(0, 9)->text(), QStringLiteral("2.00")); // remaining
            shot("absence-scheme-manager");
        } else {
            ADD_FAILURE() << "no Sick Pay column (" << column << ") or no E2 row (" << row << ")";
        }
        m->close();
    });
    TfrmMainForm::RegisteredCommand(QStringLiteral("mnuEmpAbsSch"))(form);
    EXPECT_TRUE(managed);
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from ABSSCHEMES where StaffNo = 'E2'")).toInt(), 1);
    EXPECT_DOUBLE_EQ(emp().scalar(QStringLiteral("select NTaken from ABSSCHEMES where StaffNo = 'E2'")).toDouble(), 3.0);
}

// The absence reporter's run over this site's database for 2025, sick leave only: E2's three
// days of June, the only sick leave, make the whole total.
void absenceReporter(TfrmMainForm &)
{
    absrep::RunSelection s;
    s.options.periodStart = QDate(LeaveYear, 1, 1);
    s.options.periodEnd = QDate(LeaveYear, 12, 31);
    s.options.reportOnlyDays = true;
    s.field1Caption = QStringLiteral("Department");
    s.field1Column = QStringLiteral("Department");
    s.databases = {{QStringLiteral("O'Hara Engineering"), ReadCurrentDatabaseLocation(), true}};
    s.categories = {QStringLiteral("Sick Leave")};
    ASSERT_TRUE(absrep::CheckRunSelection(s).isEmpty());
    const absrep::ReportTables t = absrep::RunAbsenceReport(s, absrep::DefaultConnector());
    // Every employee of the year is listed; E2 alone has sick days.
    EXPECT_EQ(t.employees.size(), 10);
    for (const auto &e : t.employees)
        EXPECT_DOUBLE_EQ(e.total, e.staffNo == QLatin1String("E2") ? 3.0 : 0.0) << e.staffNo.toStdString();
    EXPECT_DOUBLE_EQ(t.employeeTotal.total, 3.0);
    ASSERT_EQ(t.absences.size(), 1);
    EXPECT_EQ(t.absences[0].month, QStringLiteral("Jun"));
}

// The bars of an employee's row on the absence planner chart as a user reads them: first and
// last day and the bar type's caption, in date order.
QStringList chartBars(const GanttChart &chart, const char *staffNo)
{
    QList<std::pair<QDate, QString>> bars;
    for (int i = 0; i < chart.barCount(); ++i) {
        const GanttChart::Bar &b = chart.bar(i);
        if (b.row < 0 || chart.row(b.row).key != QLatin1String(staffNo))
            continue;
        const QString type = b.type >= 0 ? chart.barType(b.type).caption : QStringLiteral("?");
        // The chart draws a bar up to the day after its last day.
        bars.append({b.start, b.start.toString(QStringLiteral("dd/MM")) + QLatin1Char('-')
                                  + b.end.addDays(-1).toString(QStringLiteral("dd/MM")) + QLatin1Char(' ') + type});
    }
    std::sort(bars.begin(), bars.end());
    QStringList texts;
    for (const auto &b : bars)
        texts << b.second;
    return texts;
}

// The absence planner chart from E1's Holiday & Absence screen ("Schedule"): over the leave
// year it shows E1's two absences; "Group" shows every employee's, each bar on the days booked
// above, one bar type per category.
void plannerChart(TfrmMainForm &form)
{
    current("E1");
    choose(form, "mnuAbsence");
    auto *f = openedChild<TfrmEmpAbs>(form);
    ASSERT_NE(f, nullptr) << "Holiday & Absence";
    bool shown = false;
    whenModalIs<TfrmScheduler>([&](TfrmScheduler *chart) {
        shown = true;
        // The checks return at the first failure that stops them; the chart closes all the same.
        const auto checks = [&] {
        EXPECT_EQ(chart->windowTitle(), QStringLiteral("Scheduler"));
        // The leave year, the chart's last shown day being the day after it.
        EXPECT_EQ(chart->dtpStart->date(), QDate(LeaveYear, 1, 1));
        EXPECT_EQ(chart->dtpEnd->date(), QDate(LeaveYear + 1, 1, 1));
        GanttChart &g = *chart->schHoliday;
        EXPECT_EQ(g.firstShown(), QDate(LeaveYear, 1, 1));
        EXPECT_EQ(g.rowCount(), 10);
        const int e1 = g.rowForKey(QStringLiteral("E1"));
        ASSERT_GE(e1, 0);
        // The row caption is the name as posted: initial and surname.
        EXPECT_EQ(g.row(e1).caption, QStringLiteral("P Murphy"));
        const QStringList e1Bars{QStringLiteral("17/03-21/03 Holiday"), QStringLiteral("01/08-01/08 Holiday")};
        EXPECT_EQ(g.barCount(), 2);
        EXPECT_EQ(chartBars(g, "E1"), e1Bars);
        shot("planner-chart-employee");

        chart->actGroup->trigger();
        EXPECT_EQ(chart->EmployeeMode, 1);
        // 2 + 2 + 4 + 2 bars for E1 to E4, one (1 August) for each of the six others.
        EXPECT_EQ(g.barCount(), 16);
        EXPECT_EQ(chartBars(g, "E1"), e1Bars);
        EXPECT_EQ(chartBars(g, "E2"), (QStringList{QStringLiteral("02/06-04/06 Sick Leave"), QStringLiteral("01/08-01/08 Holiday")}));
        EXPECT_EQ(chartBars(g, "E3"), (QStringList{QStringLiteral("02/04-02/04 Holiday"), QStringLiteral("09/04-09/04 Holiday"),
                                                   QStringLiteral("16/04-16/04 Holiday"), QStringLiteral("01/08-01/08 Holiday")}));
        EXPECT_EQ(chartBars(g, "E4"), (QStringList{QStringLiteral("07/07-08/07 Holiday"), QStringLiteral("01/08-01/08 Holiday")}));
        for (const char *staff : {"E5", "E6", "E7", "E8", "E9", "E10"})
            EXPECT_EQ(chartBars(g, staff), QStringList{QStringLiteral("01/08-01/08 Holiday")}) << staff;
        // Two categories, two bar types of their own colours.
        ASSERT_EQ(g.barTypeCount(), 2);
        EXPECT_NE(g.barType(0).fill, g.barType(1).fill);
        shot("planner-chart-group");
        };
        checks();
        chart->actClose->trigger();
    });
    f->cmdSched->click();
    EXPECT_TRUE(shown);
    f->parentWidget()->close();
}

// Birthday reminders. The office keeps each birthday in Extra Date1 of the employee record (a
// new site offers only the extra dates to a reminder): E1 is 32 today, E2 40 in three days. A
// reminder three days ahead lists both as new, each with its note worked out.
void anniversaryReminders(TfrmMainForm &form)
{
    chooseScreen(form, 590);
    auto *details = openedChild<TfrmEmpDts>(form);
    ASSERT_NE(details, nullptr) << "Employee Details";
    for (const char *staff : {"E1", "E2"}) {
        SCOPED_TRACE(staff);
        current(staff);
        details->cmdEdit->click();
        ASSERT_EQ(dmEmpDts->qryEmpDts.state(), dsEdit);
        ASSERT_FALSE(details->dtpExtraDates.isEmpty());
        revealControl(details->dtpExtraDates.first());
        typeDate(details->dtpExtraDates.first(), birthday(staff));
        details->cmdSave->click();
        ASSERT_EQ(dmEmpDts->qryEmpDts.state(), dsBrowse);
        EXPECT_EQ(emp().scalar(QStringLiteral("select DEXTRADATE1 from Master where StaffNo = :s"), {{QStringLiteral("s"), QLatin1String(staff)}})
                      .toDateTime()
                      .date(),
                  birthday(staff));
    }
    // The reminders cover every employee the user may see, with or without an employee
    // screen open: Employee Details closes first.
    details->parentWidget()->close();
    const QDate today = wallclock::today();
    bool shown = false;
    whenModalIs<TfrmActRem>([&](TfrmActRem *r) {
        shown = true;
        // The checks return at the first failure that stops them; the window closes all the same.
        const auto checks = [&] {
        bool added = false;
        whenModalIs<TfrmAddRem>([&](TfrmAddRem *d) {
            added = true;
            typeText(d->edtName, QStringLiteral("Birthdays"));
            choose(d->cboDateField, QStringLiteral("Extra Date1"));
            choose(d->cboType, QStringLiteral("Anniversary"));
            typeNumber(d->spnDays, 3);
            tabInto(d->memNotes);
            QTest::keyClicks(d->memNotes, QStringLiteral("%EMP% will be %Year% on %Date%"));
            shot("reminder-setup");
            d->cmdok->click();
        });
        r->btnAdd->click();
        EXPECT_TRUE(added);
        ASSERT_EQ(r->grdRem->rowCount(), 1);
        EXPECT_EQ(r->grdRem->item(0, 0)->text(), QStringLiteral("Birthdays"));
        r->grdRem->setCurrentCell(0, 0);
        r->btnCheck->click();
        EXPECT_EQ(r->grdRem->item(0, 1)->text(), QStringLiteral("2"));
        // Newest first: E2's fortieth in three days, then E1's thirty-second today.
        ASSERT_EQ(r->grdDetail->rowCount(), 2);
        const QDate e2 = AnniversaryInYear(birthday("E2"), today.addDays(3).year());
        const QString rows[][5] = {{QStringLiteral("E2"), QStringLiteral("Kelly"), e2.toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("New"),
                                    QStringLiteral("Pat Kelly will be 40 on ") + e2.toString(QStringLiteral("dd/MM/yyyy"))},
                                   {QStringLiteral("E1"), QStringLiteral("Murphy"), today.toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("New"),
                                    QStringLiteral("Pat Murphy will be 32 on ") + today.toString(QStringLiteral("dd/MM/yyyy"))}};
        for (int row = 0; row < 2; ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(r->grdDetail->item(row, 0)->text(), rows[row][0]);
            EXPECT_EQ(r->grdDetail->item(row, 2)->text(), rows[row][1]);
            EXPECT_EQ(r->grdDetail->item(row, 3)->text(), rows[row][2]);
            EXPECT_EQ(r->grdDetail->item(row, 4)->text(), rows[row][3]);
            EXPECT_EQ(r->grdDetail->item(row, 5)->text(), rows[row][4]);
        }
        // Every column reads whole, the notes included, as the window opens.
        for (int c = 0; c < 6; ++c)
            EXPECT_GE(r->grdDetail->columnWidth(c), static_cast<QAbstractItemView *>(r->grdDetail)->sizeHintForColumn(c)) << r->grdDetail->horizontalHeaderItem(c)->text().toStdString();
        shot("anniversary-reminders");
        // A second check on the same day adds nothing.
        r->btnCheck->click();
        EXPECT_EQ(r->grdDetail->rowCount(), 2);
        };
        checks();
        r->btnExit->click();
    });
    choose(form, "AnniversaryReminders1");
    EXPECT_TRUE(shown);
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from AnnRem")).toInt(), 2);
}

// The absence reporter's own window over this site: the site's database, only Sick Leave, the
// year 2025. E2's three days of June are the only sick leave: 3 days in June, 3 in all.
void reporterWindow(TfrmMainForm &)
{
    absrep::ReadReporterSettings(absrep::Globals());
    TfrmMain reporter;
    reporter.show();
    QApplication::processEvents();
    ASSERT_NE(reporter.frmAbsAnl, nullptr);
    TfrmAbsAnl &w = *reporter.frmAbsAnl;
    ASSERT_EQ(w.databases.size(), 1);
    chooseEveryDatabaseAndSickLeave(w);
    QStringList ticked;
    for (const absrep::TickItem &c : w.categories)
        if (c.ticked)
            ticked << c.text;
    EXPECT_EQ(ticked, QStringList{QStringLiteral("Sick Leave")});
    typeDate(w.dtpStart, QDate(LeaveYear, 1, 1));
    typeDate(w.dtpEnd, QDate(LeaveYear, 12, 31));
    // The report field: Department, the reporter's own choice, offered on a new site as on an
    // established one, with the record's other text fields.
    EXPECT_EQ(w.cboField->currentText(), QStringLiteral("Department"));
    for (const char *caption : {"Division", "Job Title", "Location", "Status"})
        EXPECT_GE(w.cboField->findText(QLatin1String(caption)), 0) << caption;
    // The site books absences in days: Adjust Settings, where "Report to Show Only Days" is
    // ticked, and OK, which the run then follows (until then it reads the amounts as hours).
    bool adjusted = false;
    testsupport::whenModal([&](QWidget *d) {
        adjusted = true;
        auto *onlyDays = d->findChild<QCheckBox *>(QStringLiteral("cbxOnlyAsDays"));
        EXPECT_NE(onlyDays, nullptr);
        if (onlyDays) {
            EXPECT_TRUE(onlyDays->isChecked());
        }
        shot("reporter-adjust-settings");
        qobject_cast<QDialog *>(d)->accept();
    });
    w.cmdSettings->click();
    EXPECT_TRUE(adjusted);
    EXPECT_TRUE(absrep::Globals().reportOnlyDays);
    shot("reporter-settings");
    w.cmdRun->click();

    // The absences: E2's one, as booked.
    ASSERT_EQ(w.grdAbsReport->rowCount(), 1);
    const auto cell = [](QTableWidget *grid, int row, const QString &header) {
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->horizontalHeaderItem(c) && grid->horizontalHeaderItem(c)->text() == header)
                return grid->item(row, c) ? grid->item(row, c)->text() : QString();
        ADD_FAILURE() << "no column " << header.toStdString();
        return QString();
    };
    EXPECT_EQ(cell(w.grdAbsReport, 0, QStringLiteral("Emp No")), QStringLiteral("E2"));
    EXPECT_EQ(cell(w.grdAbsReport, 0, QStringLiteral("Start Date")), QStringLiteral("02/06/2025"));
    EXPECT_EQ(cell(w.grdAbsReport, 0, QStringLiteral("End Date")), QStringLiteral("04/06/2025"));
    EXPECT_DOUBLE_EQ(cell(w.grdAbsReport, 0, QStringLiteral("Days")).toDouble(), 3.0);
    EXPECT_EQ(cell(w.grdAbsReport, 0, QStringLiteral("Category")), QStringLiteral("Sick Leave"));
    // The employees: ten and the total row; E2 alone has days, all in June.
    ASSERT_EQ(w.grdEmp->rowCount(), 11);
    for (int r = 0; r < 10; ++r) {
        const QString staff = cell(w.grdEmp, r, QStringLiteral("Emp No"));
        SCOPED_TRACE(staff.toStdString());
        const double days = staff == QLatin1String("E2") ? 3.0 : 0.0;
        EXPECT_DOUBLE_EQ(cell(w.grdEmp, r, QStringLiteral("Jun")).toDouble(), days);
        EXPECT_DOUBLE_EQ(cell(w.grdEmp, r, QStringLiteral("Total Sick Days Taken to Date")).toDouble(), days);
    }
    EXPECT_DOUBLE_EQ(cell(w.grdEmp, 10, QStringLiteral("Total Sick Days Taken to Date")).toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(cell(w.grdEmp, 10, QStringLiteral("Jun")).toDouble(), 3.0);
    shot("reporter-analysis");
    reporter.close();
}

// What the recalculation re-derives, as a user would read it: balances, each absence's days
// and cost, and the day rows.
QString bookedFigures()
{
    QStringList lines;
    for (const QVariantList &r : emp().select(QStringLiteral("select StaffNo, LeaveAllowance, LeaveTaken, LeaveRemaining from Master order by StaffNo")).rows)
        lines << QStringLiteral("%1 %2 %3 %4").arg(r.value(0).toString()).arg(r.value(1).toDouble()).arg(r.value(2).toDouble()).arg(r.value(3).toDouble());
    for (const QVariantList &r : emp().select(QStringLiteral("select StaffNo, StartDate, NDays, NCost from Absence order by StaffNo, StartDate")).rows)
        lines << QStringLiteral("%1 %2 %3 %4").arg(r.value(0).toString(), r.value(1).toDateTime().date().toString(Qt::ISODate)).arg(r.value(2).toDouble()).arg(r.value(3).toDouble(), 0, 'f', 2);
    for (const char *staff : {"E1", "E2", "E3"})
        lines << QLatin1String(staff) + QLatin1Char(' ') + dayRows(staff).join(QLatin1Char(','));
    return lines.join(QLatin1Char('\n'));
}

// The recalculation wizard from Employee Details, over every employee, the absence section and
// the master details: the figures worked out above stay as they are, every employee's allowance
// is worked out again by the library as 20, and a second run changes nothing.
void recalculation(TfrmMainForm &form)
{
    current("E1");
    chooseScreen(form, 590);
    auto *details = openedChild<TfrmEmpDts>(form);
    ASSERT_NE(details, nullptr) << "Employee Details";
    const QString before = bookedFigures();
    ASSERT_TRUE(before.contains(QStringLiteral("E1 20 5 15"))) << before.toStdString();
    // Every absence has its day rows already, the global insert's copies too: neither run
    // changes anything.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        bool ran = false;
        testsupport::whenModal([&](QWidget *w) {
            auto *wizard = qobject_cast<TfrmRecalc *>(w);
            ASSERT_NE(wizard, nullptr) << w->objectName().toStdString();
            ran = true;
            wizard->cmdNext->click(); // who
            ASSERT_EQ(wizard->page(), TfrmRecalc::pagSelect);
            EXPECT_TRUE(wizard->rdoAll->isChecked());
            wizard->cmdNext->click(); // what
            ASSERT_EQ(wizard->page(), TfrmRecalc::pagOptions);
            for (const QString &section : {QStringLiteral("Holiday & Absence"), QStringLiteral("Master Details")}) {
                const QList<QListWidgetItem *> items = wizard->lvwSections->findItems(section, Qt::MatchExactly);
                ASSERT_EQ(items.size(), 1) << section.toStdString();
                tickRow(wizard->lvwSections, wizard->lvwSections->indexFromItem(items.first()));
            }
            wizard->cmdNext->click(); // dates: every record
            ASSERT_EQ(wizard->page(), TfrmRecalc::pagDate);
            wizard->cmdNext->click();
            ASSERT_EQ(wizard->page(), TfrmRecalc::pagFinish);
            EXPECT_TRUE(wizard->Result().failed.isEmpty())
                << (wizard->Result().failed.isEmpty() ? QString() : wizard->Result().failed.first().second).toStdString();
            EXPECT_EQ(wizard->Result().done, (QList<RecalcSection>{RecalcSection::Absences, RecalcSection::MasterDetails}));
            EXPECT_EQ(wizard->Result().employeeErrors, QStringList()) << wizard->Result().employeeErrors.join(QLatin1Char('\n')).toStdString();
            wizard->cmdNext->click();
        });
        testsupport::click(details->cmdGlobalUp);
        EXPECT_TRUE(ran);
        EXPECT_EQ(bookedFigures(), before);
        const ResultSet allowances = emp().select(QStringLiteral("select StaffNo, LeaveAllowance from Master order by StaffNo"));
        EXPECT_EQ(allowances.rows.size(), 10);
        for (const QVariantList &r : allowances.rows)
            EXPECT_DOUBLE_EQ(r.value(1).toDouble(), 20.0) << r.value(0).toString().toStdString();
    }
    details->parentWidget()->close();
}

// The year end into 2026: the scheme carries nothing over, so every employee starts 2026 with
// 20 days and nothing taken; the absences of 2025 stay on file.
void yearEnd(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    TfrmWizEOY *wizard = nullptr;
    const auto run = [&](QWidget *w) {
        wizard = qobject_cast<TfrmWizEOY *>(w);
        ASSERT_NE(wizard, nullptr) << w->objectName().toStdString();
        wizard->cmdNext->click(); // verify
        ASSERT_EQ(wizard->page(), TfrmWizEOY::pgVerify);
        ASSERT_TRUE(wizard->cmdNext->isEnabled());
        shot("year-end-verify");
        wizard->cmdNext->click(); // review
        EXPECT_EQ(wizard->edtNextYearEnd->date(), QDate(LeaveYear + 1, 12, 31));
        shot("year-end-review");
        wizard->cmdNext->click(); // roll
        EXPECT_EQ(wizard->page(), TfrmWizEOY::pgProcess);
        while (wizard->page() != TfrmWizEOY::pgFinish && wizard->cmdNext->isEnabled())
            wizard->cmdNext->click();
        EXPECT_EQ(wizard->page(), TfrmWizEOY::pgFinish) << dialogs.boxes().size() << " " << (dialogs.boxes().isEmpty() ? std::string() : dialogs.boxes().last().text.toStdString());
        shot("year-end-finish");
        wizard->cmdNext->click();
    };
    bool ran = false;
    testsupport::whenModal([&](QWidget *w) {
        if (qobject_cast<TfrmWizEOY *>(w)) {
            ran = true;
            run(w);
        }
    });
    choose(form, "mnuEndofYearLeaveMaintenance");
    if (!ran) {
        auto *child = openedChild<TfrmWizEOY>(form);
        ASSERT_NE(child, nullptr) << "no year end wizard";
        run(child);
    }
    dialogs.clear(); // the wizard reports each stage
    EXPECT_EQ(hr().scalar(QStringLiteral("select CurrentLeaveYear from Params")).toInt(), LeaveYear + 1);
    for (const QVariantList &row : emp().select(QStringLiteral("select StaffNo, LeaveTaken, LeaveCF, LeaveRemaining from Master")).rows) {
        SCOPED_TRACE(row.value(0).toString().toStdString());
        EXPECT_DOUBLE_EQ(row.value(1).toDouble(), 0.0);
        EXPECT_DOUBLE_EQ(row.value(2).toDouble(), 0.0);
        EXPECT_DOUBLE_EQ(row.value(3).toDouble(), 20.0);
    }
    // 2 on the absence screen, 3 recurring, 1 by the detail entry, 10 by the global insert.
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Absence")).toInt(), 16);
}

TEST_P(MainRoad, AnHrOfficesFirstWeekOnANewSite)
{
    run([this](TfrmMainForm &form) {
        const struct
        {
            const char *name;
            std::function<void(TfrmMainForm &)> step;
        } steps[] = {
            {"first start", firstStart},
            {"company set-up", companySetUp},
            {"leave year", leaveYear},
            {"public holidays", publicHolidays},
            {"absence categories", absenceCategories},
            {"holiday scheme", holidayScheme},
            {"ten employees", tenEmployees},
            {"record pages", [this](TfrmMainForm &f) { educationPages(f, *dialogs, shot); }},
            {"pay records", [this](TfrmMainForm &f) { payRecords(f, *dialogs); }},
            {"absence screen", [this](TfrmMainForm &f) { absenceScreen(f, *dialogs); }},
            {"recurring absence", recurringAbsence},
            {"holiday planner and detail entry", [this](TfrmMainForm &f) { holidayPlanner(f, *dialogs); }},
            {"global insert", [this](TfrmMainForm &f) { globalInsert(f, *dialogs); }},
            {"absence scheme", [this](TfrmMainForm &f) { absenceScheme(f, *dialogs); }},
            {"absence planner chart", plannerChart},
            {"recalculation", recalculation},
            {"year end", [this](TfrmMainForm &f) { yearEnd(f, *dialogs); }},
            {"anniversary reminders", anniversaryReminders},
            {"absence reporter", absenceReporter},
            {"absence reporter window", reporterWindow},
        };
        for (const auto &s : steps) {
            SCOPED_TRACE(s.name);
            s.step(form);
            expectNoBox(s.name);
            if (HasFatalFailure())
                return;
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Drivers, MainRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
