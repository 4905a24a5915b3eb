// The holiday road through the running program on a new site: a holiday scheme with carry-over
// and a leave year, three employees (a long-serving one, one who joined during the year and a
// part-timer), holidays across a weekend and a public holiday, a part day, a holiday crossing
// the end of the leave year, sick leave and the year end. After every step the leave balance
// that Employee Details, the holiday planner, the Holiday & Absence screen and the year-end
// review show is the one the booked absences give.
#include "UnityId.h"
#include "WalkRoad.h"

#include "Common.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBMemo.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_GblHR.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/fAbsDialogs.h"
#include "forms/fAbsenceSettings.h"
#include "forms/fCmpHExp.h"
#include "forms/fCmpHRes.h"
#include "forms/fCmpHRu.h"
#include "forms/fCmpHSch.h"
#include "forms/fCmpHSet.h"
#include "forms/fCmpWork.h"
#include "forms/fEdtPerson.h"
#include "forms/fEmpAbs.h"
#include "forms/fEmpDts.h"
#include "forms/fEmpEdu.h"
#include "forms/fEmpPay.h"
#include "forms/fGlbRecr.h"
#include "forms/fGlobalUpUi.h"
#include "forms/fHolEntry.h"
#include "forms/fMainForm.h"
#include "forms/fNewAbsDay.h"
#include "forms/fPreferences.h"
#include "forms/fRecalc.h"
#include "forms/fWizEOY.h"
#include "forms/fWizTemp.h"
#include "forms/List.h"
#include "forms/Popuplist.h"
#include "forms/Superlab.h"
#include "uShared.h"
#include "forms/uGridPrint.h"
#include "uMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace walk;

class HolidayRoad : public WalkRoad
{
};

// A leave year that has ended, so that nothing here depends on the day the test runs.
constexpr int LeaveYear = 2025;

QDate day(int m, int d, int y = LeaveYear)
{
    return QDate(y, m, d);
}

double master(const char *column, const char *staffNo)
{
    return emp()
        .scalar(QStringLiteral("select %1 from Master where StaffNo = :s").arg(QLatin1String(column)), {{QStringLiteral("s"), QLatin1String(staffNo)}})
        .toDouble();
}

// The day rows of the absence that starts on `start`: "dd/MM=duration".
QStringList dayRows(const char *staffNo, const QDate &start)
{
    QStringList rows;
    const int key = emp()
                        .scalar(QStringLiteral("select IKey from Absence where StaffNo = :s and StartDate = :d"),
                                {{QStringLiteral("s"), QLatin1String(staffNo)}, {QStringLiteral("d"), QDateTime(start, QTime(0, 0))}})
                        .toInt();
    for (const QVariantList &r : emp()
                                     .select(QStringLiteral("select DDate, NDuration from tAbsDate where IAbsNo = :k order by DDate"),
                                             {{QStringLiteral("k"), key}})
                                     .rows)
        rows << r.value(0).toDateTime().date().toString(QStringLiteral("dd/MM")) + QLatin1Char('=') + QString::number(r.value(1).toDouble());
    return rows;
}

// The stored absence that starts on `start`.
QVariantMap absence(const char *staffNo, const QDate &start)
{
    const ResultSet rows = emp().select(
        QStringLiteral("select EndDate, NDays, DaysLost, NCost, ACategory, AReason, IsAnnualLeave, NoDaysPay from Absence "
                       "where StaffNo = :s and StartDate = :d"),
        {{QStringLiteral("s"), QLatin1String(staffNo)}, {QStringLiteral("d"), QDateTime(start, QTime(0, 0))}});
    QVariantMap row;
    if (rows.rows.size() != 1) {
        ADD_FAILURE() << staffNo << " has " << rows.rows.size() << " absences starting " << start.toString().toStdString();
        return row;
    }
    const QStringList names{QStringLiteral("EndDate"), QStringLiteral("NDays"), QStringLiteral("DaysLost"), QStringLiteral("NCost"),
                            QStringLiteral("ACategory"), QStringLiteral("AReason"), QStringLiteral("IsAnnualLeave"), QStringLiteral("NoDaysPay")};
    for (int i = 0; i < names.size(); ++i)
        row.insert(names[i], rows.rows.first().value(i));
    row[QStringLiteral("EndDate")] = row.value(QStringLiteral("EndDate")).toDateTime().date();
    return row;
}

// What an employee's balance is, from the absences booked in the current leave year.
struct Balance
{
    double allowance = 0, carried = 0, taken = 0, remaining = 0;
};

Balance bookedBalance(const char *staffNo)
{
    const ResultSet params = hr().select(QStringLiteral("select LeaveYearEndDate from Params"));
    const QDate end = params.value(0, QStringLiteral("LeaveYearEndDate")).toDateTime().date();
    const QDate start = end.addYears(-1).addDays(1);
    Balance b;
    b.taken = emp()
                  .scalar(QStringLiteral("select sum(DaysLost) from Absence where StaffNo = :s and StartDate >= :f and EndDate < :t "
                                         "and upper(LActive) = 'TRUE' and upper(IsAnnualLeave) = 'TRUE'"),
                          {{QStringLiteral("s"), QLatin1String(staffNo)},
                           {QStringLiteral("f"), QDateTime(start, QTime(0, 0))},
                           {QStringLiteral("t"), QDateTime(end.addDays(1), QTime(0, 0))}})
                  .toDouble();
    b.allowance = master("LeaveAllowance", staffNo);
    b.carried = master("LeaveCF", staffNo);
    b.remaining = b.allowance + master("nExtraDays", staffNo) + b.carried - b.taken;
    return b;
}

double shown(const QString &text)
{
    // "16.50" or "16.50 Days"
    return text.trimmed().section(QLatin1Char(' '), 0, 0).toDouble();
}

// Clicks a section of a header as the user does.
void clickSection(QHeaderView *header, int section)
{
    const int at = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    const QPoint point = header->orientation() == Qt::Vertical ? QPoint(header->viewport()->width() / 2, at)
                                                               : QPoint(at, header->viewport()->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
}

using testsupport::doubleClickRow;

// Acts on the first modal dialog of that name, passing over any other shown before it.
void whenDialogNamed(const QString &name, const std::function<void(QDialog *)> &act, int tries = 400)
{
    testsupport::whenModal([name, act, tries](QWidget *w) {
        auto *dialog = qobject_cast<QDialog *>(w);
        if (dialog && dialog->objectName() == name)
            act(dialog);
        else if (tries > 0)
            QTimer::singleShot(5, [name, act, tries] { whenDialogNamed(name, act, tries - 1); });
    });
}


// The planner over `from`..`to`, with `act` run while it is shown.
void withPlanner(TfrmMainForm &form, const QDate &from, const QDate &to, const std::function<void(TfrmHolEntry &)> &act)
{
    bool shownPlanner = false;
    testsupport::whenModal([&](QWidget *w) {
        auto *planner = qobject_cast<TfrmHolEntry *>(w);
        ASSERT_NE(planner, nullptr) << w->objectName().toStdString();
        shownPlanner = true;
        planner->dtpStart->setDate(from);
        planner->dtpEnd->setDate(to);
        planner->cmdView->click();
        act(*planner);
        planner->cmdExit->click();
    });
    // The main window's holiday entry command (its menu item is a site option).
    form.mnuNewAbsencesClick();
    EXPECT_TRUE(shownPlanner);
}

// The balance of each employee agrees on every screen that shows it with what the booked
// absences give: Employee Details first (it must not wait for another screen to bring it up
// to date), then the planner's allowance popup, then the Holiday & Absence screen.
void balancesAgree(TfrmMainForm &form, const std::vector<const char *> &staffNos, const QDate &plannerFrom)
{
    for (const char *staffNo : staffNos) {
        SCOPED_TRACE(staffNo);
        const Balance b = bookedBalance(staffNo);
        EXPECT_DOUBLE_EQ(master("LeaveTaken", staffNo), b.taken);
        EXPECT_DOUBLE_EQ(master("LeaveRemaining", staffNo), b.remaining);
        current(staffNo);
        TfrmEmpDts *d = employeeDetails(form);
        ASSERT_NE(d, nullptr) << "Employee Details";
        EXPECT_DOUBLE_EQ(d->edtLeaveTaken->text().toDouble(), b.taken) << "Employee Details";
        EXPECT_DOUBLE_EQ(d->edtLeaveRemaining->text().toDouble(), b.remaining) << "Employee Details";
        EXPECT_DOUBLE_EQ(d->edtLeaveCF->text().toDouble(), b.carried) << "Employee Details";
    }
    withPlanner(form, plannerFrom, plannerFrom.addMonths(1).addDays(-1), [&](TfrmHolEntry &planner) {
        for (const char *staffNo : staffNos) {
            SCOPED_TRACE(staffNo);
            const Balance b = bookedBalance(staffNo);
            const int row = planner.model->rowOf(QLatin1String(staffNo));
            ASSERT_GE(row, 0);
            bool popped = false;
            whenModalIs<TfrmHolAllow>([&](TfrmHolAllow *popup) {
                popped = true;
                EXPECT_DOUBLE_EQ(shown(popup->lblTaken->text()), b.taken) << "planner";
                EXPECT_DOUBLE_EQ(shown(popup->lblRemaining->text()), b.remaining) << "planner";
                EXPECT_DOUBLE_EQ(shown(popup->lblCarried->text()), b.carried) << "planner";
                popup->cmdExit->click();
            });
            clickSection(planner.grdEmp->verticalHeader(), row);
            EXPECT_TRUE(popped);
        }
    });
    for (const char *staffNo : staffNos) {
        SCOPED_TRACE(staffNo);
        const Balance b = bookedBalance(staffNo);
        current(staffNo);
        form.RunMenuItem(menuItem(form, "mnuAbsence"));
        auto *f = openedChild<TfrmEmpAbs>(form);
        ASSERT_NE(f, nullptr) << "Holiday & Absence";
        EXPECT_DOUBLE_EQ(f->edtTaken->text().toDouble(), b.taken) << "Holiday & Absence";
        EXPECT_DOUBLE_EQ(f->edtRemaining->text().toDouble(), b.remaining) << "Holiday & Absence";
        f->parentWidget()->close();
    }
}

// --- Set-up -----------------------------------------------------------------------------------------

void leaveYear(TfrmMainForm &form)
{
    testsupport::whenModal([](QWidget *w) {
        auto *f = qobject_cast<TfrmCmpHSet *>(w);
        ASSERT_NE(f, nullptr) << w->objectName().toStdString();
        f->edtstartDate->setDate(day(1, 1));
        f->cmdOK->click();
    });
    form.RunMenuItem(menuItem(form, "mnuCompanyHolidaySettings"));
    EXPECT_EQ(hr().scalar(QStringLiteral("select LeaveYearEndDate from Params")).toDateTime().date(), day(12, 31));
}

// St Patrick's Day (a Monday), Christmas Day and New Year's Day.
void publicHolidays(TfrmMainForm &form)
{
    form.RunMenuItem(menuItem(form, "HolidayExceptions1"));
    auto *f = openedChild<TfrmCmpHExp>(form);
    ASSERT_NE(f, nullptr);
    for (const auto &[date, name] : {std::pair{day(3, 17), "St Patrick's Day"}, std::pair{day(12, 25), "Christmas Day"},
                                     std::pair{day(1, 1, LeaveYear + 1), "New Year's Day"}}) {
        f->cmdAdd->click();
        f->edtDDateFrom->enterDate(date);
        QTest::keyClicks(f->edtADescription, QLatin1String(name));
        f->cmdSave->click();
    }
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from tCmpHExp")).toInt(), 3);
    f->parentWidget()->close();
}

void absenceDefaults(TfrmMainForm &form)
{
    form.RunMenuItem(menuItem(form, "mnuHolSet"));
    auto *f = openedChild<TfrmAbsenceSettings>(form);
    ASSERT_NE(f, nullptr) << "Absence Default Settings";
    for (const auto &[category, annual, reason] : {std::tuple{"Holiday", true, "Vacation"}, std::tuple{"Sick Leave", false, "Flu"}}) {
        f->cmdAdd->click();
        QTest::keyClicks(f->edtCategory, QLatin1String(category));
        if (annual != f->chkAnnual->isChecked())
            f->chkAnnual->click();
        QTest::keyClicks(f->edtReason, QLatin1String(reason));
        f->cmdSave->click();
    }
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from tabsSet")).toInt(), 2);
    f->parentWidget()->close();
}

void holidayScheme(TfrmMainForm &form)
{
    auto *f = addStandardHolidayScheme(form);
    ASSERT_NE(f, nullptr);
    f->parentWidget()->close();
}

// E1 joined years ago, E2 in the year before the leave year, E3 works half time.
void employees(TfrmMainForm &form)
{
    TfrmEmpDts *f = employeeDetails(form);
    ASSERT_NE(f, nullptr);
    const struct
    {
        const char *staffNo, *surname;
        QDate joined;
        double wte;
    } people[] = {{"E1", "Murphy", QDate(2020, 1, 6), 1.0}, {"E2", "Kelly", QDate(2024, 9, 2), 1.0}, {"E3", "Walsh", QDate(2019, 5, 1), 0.5}};
    for (const auto &p : people) {
        addEmployee(*f, {{"StaffNo", p.staffNo}, {"Surname", p.surname}, {"Forenames", "Pat"}, {"DateofJoin", p.joined}, {"NWTE", p.wte}});
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
    EXPECT_DOUBLE_EQ(master("LeaveAllowance", "E1"), 20.0);
    for (const char *staffNo : {"E2", "E3"})
        EXPECT_GT(master("LeaveAllowance", staffNo), 0.0) << staffNo;
}

// A salary of 26,000 for everyone from 2024: a day of absence costs 100.00. The pay page shows
// the global-update button by the screens' common rule.
void pay(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    current("E1");
    form.RunMenuItem(menuItem(form, "mnuPayHistory"));
    auto *f = openedChild<TfrmEmpPay>(form);
    ASSERT_NE(f, nullptr) << "Pay Details";
    EXPECT_FALSE(f->cmdGlobalUp->isHidden());
    EXPECT_TRUE(f->cmdGlobalUp->isEnabled());
    walk::globalPayUpdate(*f, dialogs, QStringLiteral("New Pay Record"), QString(), QDate(2024, 1, 1), QStringLiteral("Starting pay"));
    Query &payRows = dmEmpHst->qryEmpPay;
    ASSERT_EQ(payRows.state(), dsInsert);
    choose(f->cboPayBasis, QStringLiteral("Salary"));
    choose(f->cboPayPeriod, QStringLiteral("Monthly"));
    payRows.fieldByName(QStringLiteral("NPay")).setAsFloat(26000);
    f->cmdSave->click();
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(distinct StaffNo) from PayHist where NPay = 26000")).toInt(), 3);
    dialogs.clear(); // the update says how it went
    f->parentWidget()->close();
}

// The global-update button shows on Employee Details and opens the recalculation wizard; the
// Education page shows it too, with no table rights set up.
void globalUpdateButtons(TfrmMainForm &form)
{
    current("E1");
    TfrmEmpDts *d = employeeDetails(form);
    ASSERT_NE(d, nullptr);
    ASSERT_FALSE(d->cmdGlobalUp->isHidden()) << "Employee Details";
    EXPECT_TRUE(d->cmdGlobalUp->isEnabled());
    bool opened = false;
    testsupport::whenModal([&](QWidget *w) {
        auto *wizard = qobject_cast<TfrmRecalc *>(w);
        ASSERT_NE(wizard, nullptr) << w->objectName().toStdString();
        opened = true;
        wizard->cmdCancel->click();
    });
    d->cmdGlobalUp->click();
    EXPECT_TRUE(opened) << "the recalculation wizard";

    form.RunScreenCommand(570, nullptr, -1, QString(), true);
    auto *edu = openedChild<TfrmEmpEdu>(form);
    ASSERT_NE(edu, nullptr) << "Education";
    EXPECT_FALSE(edu->cmdGlobalUp->isHidden()) << "Education";
    EXPECT_FALSE(edu->cmdAdd->isHidden());
    edu->parentWidget()->close();
}

// Carry-over of up to 5 days, set while E2 is the current employee: the save recalculates
// every member of the scheme and leaves the list, and Employee Details, on E2.
void carryOver(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    current("E2");
    form.RunMenuItem(menuItem(form, "LeaveAllowances1"));
    auto *f = openedChild<TfrmCmpHSch>(form);
    ASSERT_NE(f, nullptr) << "Holiday Schemes";
    f->cmdEdit->click();
    if (!f->chkCarryOver->isChecked())
        f->chkCarryOver->click();
    f->edtCarryForward->selectAll();
    QTest::keyClicks(f->edtCarryForward, QStringLiteral("5"));
    f->cmdSave->click();
    ASSERT_EQ(dialogs.boxes().size(), 1); // the recalculation's summary
    dialogs.clear();
    EXPECT_EQ(hr().scalar(QStringLiteral("select ICarryForward from tCmpHSch where AScheme = 'Standard'")).toInt(), 5);
    f->parentWidget()->close();
    EXPECT_EQ(dmEmpDts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E2"));
    TfrmEmpDts *d = employeeDetails(form);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->edtSurname->text(), QStringLiteral("Kelly"));
}

// --- Bookings on the Holiday & Absence screen --------------------------------------------------------

TfrmEmpAbs *absenceScreen(TfrmMainForm &form, const char *staffNo)
{
    current(staffNo);
    form.RunMenuItem(menuItem(form, "mnuAbsence"));
    auto *f = openedChild<TfrmEmpAbs>(form);
    EXPECT_NE(f, nullptr) << "Holiday & Absence";
    if (f)
        QApplication::setActiveWindow(&form);
    return f;
}

// A new absence as the user enters it: the category typed and left by Tab (its defaults), the
// dates typed clicking from box to box, through the duration box, then Save. Boxes answered by
// their default buttons.
void book(TfrmEmpAbs &f, ScriptedDialogService &dialogs, const QString &category, const QDate &start, const QDate &end)
{
    f.cmdAdd->click();
    ASSERT_EQ(dmEmpHst->qryEmpAbs.state(), dsInsert);
    ASSERT_TRUE(f.edtCategory->hasFocus());
    QTest::keyClicks(f.edtCategory, category);
    QTest::keyClick(f.edtCategory, Qt::Key_Tab);
    QTest::mouseClick(f.dtpStartDate, Qt::LeftButton);
    f.dtpStartDate->enterDate(start);
    QTest::mouseClick(f.dtpEndDate, Qt::LeftButton);
    f.dtpEndDate->enterDate(end);
    QTest::mouseClick(f.edtDuration, Qt::LeftButton);
    QTest::mouseClick(f.edtReason, Qt::LeftButton);
    f.cmdSave->click();
    EXPECT_TRUE(f.LastSaveDone()) << dialogs.boxes().value(0).text.toStdString();
}

// The first answer to "add to the list?" for a category typed before it is in its pick list.
void dropAddToListQuestion(ScriptedDialogService &dialogs)
{
    QList<ScriptedDialogService::Box> kept;
    for (const auto &b : dialogs.boxes())
        if (b.text != MessageText(658))
            kept << b;
    dialogs.clear();
    for (const auto &b : kept)
        ADD_FAILURE() << b.text.toStdString();
}

// Monday to Friday: five days, five day rows, 500.00, five days taken; the period typed after
// the category's defaults is the one stored, and leaving the duration box or saving does not
// apply the defaults again.
void weekHoliday(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    TfrmEmpAbs *f = absenceScreen(form, "E1");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->cmdGlobalUp->isHidden()) << "the global insert, by the screens' common rule";
    book(*f, dialogs, QStringLiteral("Holiday"), day(6, 2), day(6, 6));
    dropAddToListQuestion(dialogs);
    const QVariantMap row = absence("E1", day(6, 2));
    EXPECT_EQ(row.value(QStringLiteral("EndDate")).toDate(), day(6, 6));
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("NDays")).toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("DaysLost")).toDouble(), 5.0);
    EXPECT_NEAR(row.value(QStringLiteral("NCost")).toDouble(), 500.0, 0.005);
    EXPECT_EQ(row.value(QStringLiteral("AReason")).toString(), QStringLiteral("Vacation"));
    EXPECT_EQ(dayRows("E1", day(6, 2)).size(), 5);
    EXPECT_DOUBLE_EQ(master("LeaveTaken", "E1"), 5.0);
    f->parentWidget()->close();
}

// Thursday to Tuesday over a weekend: 4 days; Friday to Tuesday over St Patrick's Day: 2 days.
void weekendAndPublicHoliday(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    TfrmEmpAbs *f = absenceScreen(form, "E1");
    ASSERT_NE(f, nullptr);
    book(*f, dialogs, QStringLiteral("Holiday"), day(9, 11), day(9, 16));
    book(*f, dialogs, QStringLiteral("Holiday"), day(3, 14), day(3, 18));
    EXPECT_DOUBLE_EQ(absence("E1", day(9, 11)).value(QStringLiteral("DaysLost")).toDouble(), 4.0);
    EXPECT_EQ(dayRows("E1", day(9, 11)),
              (QStringList{QStringLiteral("11/09=1"), QStringLiteral("12/09=1"), QStringLiteral("15/09=1"), QStringLiteral("16/09=1")}));
    EXPECT_DOUBLE_EQ(absence("E1", day(3, 14)).value(QStringLiteral("DaysLost")).toDouble(), 2.0);
    EXPECT_EQ(dayRows("E1", day(3, 14)), (QStringList{QStringLiteral("14/03=1"), QStringLiteral("18/03=1")}));
    EXPECT_DOUBLE_EQ(master("LeaveTaken", "E1"), 11.0);
    f->parentWidget()->close();
    // The part-timer and the new starter take a holiday each.
    f = absenceScreen(form, "E3");
    ASSERT_NE(f, nullptr);
    book(*f, dialogs, QStringLiteral("Holiday"), day(8, 4), day(8, 5));
    f->parentWidget()->close();
    f = absenceScreen(form, "E2");
    ASSERT_NE(f, nullptr);
    book(*f, dialogs, QStringLiteral("Holiday"), day(8, 11), day(8, 13));
    f->parentWidget()->close();
    EXPECT_DOUBLE_EQ(master("LeaveTaken", "E3"), 2.0);
    EXPECT_DOUBLE_EQ(master("LeaveTaken", "E2"), 3.0);
}

// The part-timer takes three Wednesdays as a recurring holiday, the category typed in the
// recurrence dialog and left by Tab: every row has the category and its defaults.
void recurringHoliday(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    TfrmEmpAbs *f = absenceScreen(form, "E3");
    ASSERT_NE(f, nullptr);
    bool shownDialog = false;
    whenModalIs<TfrmGlbRecr>([&](TfrmGlbRecr *d) {
        shownDialog = true;
        QApplication::setActiveWindow(d);
        d->edtCategory->setFocus();
        QTest::keyClicks(d->edtCategory, QStringLiteral("Holiday"));
        QTest::keyClick(d->edtCategory, Qt::Key_Tab);
        d->edtDuration->selectAll();
        QTest::keyClicks(d->edtDuration, QStringLiteral("1"));
        d->dtpStart->setDate(day(10, 13));
        d->speWEvery->setValue(1);
        d->cboWDay->setCurrentIndex(3); // Wednesday
        d->speOccurrences->setValue(3);
        d->cmdOK->click();
    });
    f->cmdGlbCalc->click();
    EXPECT_TRUE(shownDialog);
    dialogs.clear();
    const ResultSet rows = emp().select(QStringLiteral("select StartDate, ACategory, AReason, IsAnnualLeave, DaysLost from Absence "
                                                       "where StaffNo = 'E3' and StartDate >= :f order by StartDate"),
                                        {{QStringLiteral("f"), QDateTime(day(10, 1), QTime(0, 0))}});
    ASSERT_EQ(rows.rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows.rows[i].value(0).toDateTime().date(), day(10, 15 + 7 * i));
        EXPECT_EQ(rows.rows[i].value(1).toString(), QStringLiteral("Holiday"));
        EXPECT_EQ(rows.rows[i].value(2).toString(), QStringLiteral("Vacation"));
        EXPECT_EQ(rows.rows[i].value(3).toString().toUpper(), QStringLiteral("TRUE"));
        EXPECT_DOUBLE_EQ(rows.rows[i].value(4).toDouble(), 1.0);
    }
    EXPECT_DOUBLE_EQ(master("LeaveTaken", "E3"), 5.0);
    f->parentWidget()->close();
}

// The absence detail entry the October planner opens on a double click of the employee's day;
// `fill` types into it, then OK saves it.
void detailEntry(TfrmMainForm &form, const char *staffNo, const QDate &at, const std::function<void(TfrmNewAbsDay *)> &fill)
{
    current(staffNo);
    withPlanner(form, day(10, 1), day(10, 31), [&](TfrmHolEntry &planner) {
        const int row = planner.model->rowOf(QLatin1String(staffNo));
        ASSERT_GE(row, 0);
        bool entered = false;
        whenModalIs<TfrmNewAbsDay>([&](TfrmNewAbsDay *entry) {
            entered = true;
            QApplication::setActiveWindow(entry);
            fill(entry);
            entry->cmdOk->click();
            if (entry->isVisible()) {
                ADD_FAILURE() << "the detail entry did not save";
                entry->cmdCancel->click();
            }
        });
        doubleClickRow(planner.grdEmp, planner.model->index(row, int(planner.model->start().daysTo(at))));
        EXPECT_TRUE(entered);
    });
}

// Two and a half days from Monday, typed in the absence detail entry the planner opens: the
// first day is the half day.
void partDay(TfrmMainForm &form)
{
    detailEntry(form, "E1", day(10, 6), [&](TfrmNewAbsDay *entry) {
        EXPECT_EQ(entry->dtpStart->date(), day(10, 6));
        choose(entry->cboCategory, QStringLiteral("Holiday"));
        entry->dtpEnd->setFocus();
        entry->dtpEnd->setDate(day(10, 8));
        entry->edtDuration->setFocus(); // leaving the end date proposes 3 days
        EXPECT_DOUBLE_EQ(entry->edtDuration->text().toDouble(), 3.0);
        entry->edtDuration->selectAll();
        QTest::keyClicks(entry->edtDuration, QStringLiteral("2.5"));
    });
    const QVariantMap row = absence("E1", day(10, 6));
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("DaysLost")).toDouble(), 2.5);
    EXPECT_EQ(dayRows("E1", day(10, 6)), (QStringList{QStringLiteral("06/10=0.5"), QStringLiteral("07/10=1"), QStringLiteral("08/10=1")}));
    EXPECT_DOUBLE_EQ(master("LeaveTaken", "E1"), 13.5);
}

// Three days sick: not taken from the holiday allowance.
void sickLeave(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    TfrmEmpAbs *f = absenceScreen(form, "E1");
    ASSERT_NE(f, nullptr);
    book(*f, dialogs, QStringLiteral("Sick Leave"), day(11, 3), day(11, 5));
    dropAddToListQuestion(dialogs);
    const QVariantMap row = absence("E1", day(11, 3));
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("DaysLost")).toDouble(), 3.0);
    EXPECT_EQ(row.value(QStringLiteral("IsAnnualLeave")).toString().toUpper(), QStringLiteral("FALSE"));
    EXPECT_DOUBLE_EQ(master("LeaveTaken", "E1"), 13.5);
    f->parentWidget()->close();
}

// Monday 29 December to Friday 2 January: cut at the leave-year end (3 days), and the rest,
// agreed to, follows as a second absence with the first one's category, reason, deduction flag
// and notes; New Year's Day is a public holiday, so it is one day.
void acrossTheYearEnd(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    TfrmEmpAbs *f = absenceScreen(form, "E1");
    ASSERT_NE(f, nullptr);
    f->cmdAdd->click();
    QTest::keyClicks(f->edtCategory, QStringLiteral("Holiday"));
    QTest::keyClick(f->edtCategory, Qt::Key_Tab);
    QTest::keyClicks(f->memNotes, QStringLiteral("Family visit"));
    QTest::mouseClick(f->dtpStartDate, Qt::LeftButton);
    f->dtpStartDate->enterDate(day(12, 29));
    QTest::mouseClick(f->dtpEndDate, Qt::LeftButton);
    f->dtpEndDate->enterDate(day(1, 2, LeaveYear + 1));
    dialogs.clear();
    QTest::mouseClick(f->edtReason, Qt::LeftButton); // the cut, and the question (Yes)
    ASSERT_EQ(dialogs.boxes().size(), 2);
    EXPECT_TRUE(dialogs.boxes().first().text.contains(MessageText(179)));
    dialogs.clear();
    EXPECT_EQ(f->dtpEndDate->value(), day(12, 31));
    f->cmdSave->click();
    ASSERT_TRUE(f->LastSaveDone());
    // The second part, prefilled.
    Query &abs = dmEmpHst->qryEmpAbs;
    ASSERT_EQ(abs.state(), dsInsert);
    EXPECT_EQ(f->dtpStartDate->value(), day(1, 1, LeaveYear + 1));
    EXPECT_EQ(f->dtpEndDate->value(), day(1, 2, LeaveYear + 1));
    EXPECT_EQ(f->edtCategory->text(), QStringLiteral("Holiday"));
    EXPECT_EQ(f->edtReason->text(), QStringLiteral("Vacation"));
    EXPECT_TRUE(f->chkIsLeave->isChecked());
    EXPECT_EQ(abs.fieldByName(QStringLiteral("MNotes")).asString(), QStringLiteral("Family visit"));
    EXPECT_DOUBLE_EQ(f->edtDuration->text().toDouble(), 1.0);
    f->cmdSave->click();
    ASSERT_TRUE(f->LastSaveDone());
    EXPECT_EQ(abs.state(), dsBrowse);

    const QVariantMap first = absence("E1", day(12, 29));
    EXPECT_EQ(first.value(QStringLiteral("EndDate")).toDate(), day(12, 31));
    EXPECT_DOUBLE_EQ(first.value(QStringLiteral("DaysLost")).toDouble(), 3.0);
    const QVariantMap second = absence("E1", day(1, 1, LeaveYear + 1));
    EXPECT_EQ(second.value(QStringLiteral("EndDate")).toDate(), day(1, 2, LeaveYear + 1));
    EXPECT_DOUBLE_EQ(second.value(QStringLiteral("DaysLost")).toDouble(), 1.0);
    EXPECT_EQ(second.value(QStringLiteral("ACategory")).toString(), QStringLiteral("Holiday"));
    EXPECT_EQ(second.value(QStringLiteral("AReason")).toString(), QStringLiteral("Vacation"));
    EXPECT_EQ(second.value(QStringLiteral("IsAnnualLeave")).toString().toUpper(), QStringLiteral("TRUE"));
    EXPECT_EQ(dayRows("E1", day(1, 1, LeaveYear + 1)), QStringList{QStringLiteral("02/01=1")});
    // Only the days inside the leave year count: 13.5 + 3.
    EXPECT_DOUBLE_EQ(master("LeaveTaken", "E1"), 16.5);
    f->parentWidget()->close();
}

// "Set Dates" of the planner's popup opens on the popup's period, and a new start leaves the
// end where it was.
void plannerPeriod(TfrmMainForm &form)
{
    current("E1");
    withPlanner(form, day(10, 1), day(10, 31), [&](TfrmHolEntry &planner) {
        bool popped = false;
        whenModalIs<TfrmHolAllow>([&](TfrmHolAllow *popup) {
            popped = true;
            bool asked = false;
            whenModalIs<TfrmSelectdates>([&](TfrmSelectdates *dates) {
                asked = true;
                EXPECT_EQ(dates->dtpStartdate->date(), day(10, 1));
                EXPECT_EQ(dates->dtpEnddate->date(), day(10, 31));
                dates->dtpStartdate->setDate(day(9, 1));
                EXPECT_EQ(dates->dtpEnddate->date(), day(10, 31));
                dates->cmdOK->click();
            });
            popup->cmdSetDates->click();
            EXPECT_TRUE(asked);
            EXPECT_EQ(popup->PeriodStart, day(9, 1));
            EXPECT_EQ(popup->PeriodEnd, day(10, 31));
            // September's and October's holidays.
            QStringList starts;
            for (int r = 0; r < popup->grdBreakdown->rowCount(); ++r)
                if (const QTableWidgetItem *item = popup->grdBreakdown->item(r, 2))
                    starts << item->text();
            EXPECT_TRUE(starts.contains(QStringLiteral("11/09/2025"))) << starts.join(QLatin1Char(' ')).toStdString();
            EXPECT_TRUE(starts.contains(QStringLiteral("06/10/2025"))) << starts.join(QLatin1Char(' ')).toStdString();
            popup->cmdExit->click();
        });
        clickSection(planner.grdEmp->verticalHeader(), planner.model->rowOf(QStringLiteral("E1")));
        EXPECT_TRUE(popped);
    });
}

// --- The year end ----------------------------------------------------------------------------------------

// The review agrees with the balances; it offers Print Setup beside Excel and Print. After the
// roll E1 carries 3.5 days over, has 20 new days and has taken the day of 2 January: Employee
// Details shows that at once.
void yearEnd(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    std::map<QString, Balance> before;
    for (const char *staffNo : {"E1", "E2", "E3"})
        before[QLatin1String(staffNo)] = bookedBalance(staffNo);
    current("E1");
    TfrmEmpDts *d = employeeDetails(form);
    ASSERT_NE(d, nullptr);
    bool ran = false;
    testsupport::whenModal([&](QWidget *w) {
        auto *wizard = qobject_cast<TfrmWizEOY *>(w);
        ASSERT_NE(wizard, nullptr) << w->objectName().toStdString();
        ran = true;
        wizard->cmdNext->click(); // verify
        ASSERT_EQ(wizard->page(), TfrmWizEOY::pgVerify);
        wizard->cmdNext->click(); // review
        ASSERT_EQ(wizard->page(), TfrmWizEOY::pgNextDate);
        EXPECT_FALSE(wizard->cmdExcel->isHidden());
        EXPECT_FALSE(wizard->cmdPrint->isHidden());
        ASSERT_FALSE(wizard->cmdPrintset->isHidden()) << "Print Setup";
        QTableWidget *grid = wizard->grdPeriod;
        int reviewed = 0;
        for (int r = 0; r < grid->rowCount(); ++r) {
            const QTableWidgetItem *staff = grid->item(r, 0);
            if (!staff || !before.count(staff->text()))
                continue;
            SCOPED_TRACE(staff->text().toStdString());
            const Balance &b = before[staff->text()];
            ++reviewed;
            EXPECT_DOUBLE_EQ(grid->item(r, 9)->text().toDouble(), b.taken) << "review";
            EXPECT_DOUBLE_EQ(grid->item(r, 10)->text().toDouble(), b.remaining) << "review";
        }
        EXPECT_EQ(reviewed, 3);
        whenDialogNamed(QStringLiteral("dlgGridPrintSettings"), [](QDialog *settings) { settings->accept(); });
        wizard->cmdPrintset->click();
        EXPECT_TRUE(IniFile(GridPrintSettings::FileName()).sectionExists(QStringLiteral("frmEoy")));
        wizard->cmdNext->click(); // roll
        while (wizard->page() != TfrmWizEOY::pgFinish && wizard->cmdNext->isEnabled())
            wizard->cmdNext->click();
        EXPECT_EQ(wizard->page(), TfrmWizEOY::pgFinish);
        wizard->cmdNext->click();
    });
    form.RunMenuItem(menuItem(form, "mnuEndofYearLeaveMaintenance"));
    ASSERT_TRUE(ran);
    dialogs.clear(); // the wizard reports each stage
    EXPECT_EQ(hr().scalar(QStringLiteral("select CurrentLeaveYear from Params")).toInt(), LeaveYear + 1);
    // Employee Details, still open on E1, without a refresh.
    EXPECT_DOUBLE_EQ(d->edtLeaveCF->text().toDouble(), 3.5);
    EXPECT_DOUBLE_EQ(d->edtLeaveTaken->text().toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(d->edtLeaveRemaining->text().toDouble(), 22.5);
    EXPECT_DOUBLE_EQ(master("LeaveAllowance", "E1"), 20.0);
}

TEST_P(HolidayRoad, TheBalancesAgreeOnEveryScreenAtEveryStep)
{
    run([this](TfrmMainForm &form) {
        ScriptedDialogService &d = *dialogs;
        const std::vector<const char *> all{"E1", "E2", "E3"};
        const auto agree = [all](const QDate &from) { return [all, from](TfrmMainForm &f) { balancesAgree(f, all, from); }; };
        runSteps(form, {
                           {"leave year", leaveYear},
                           {"public holidays", publicHolidays},
                           {"absence defaults", absenceDefaults},
                           {"holiday scheme", holidayScheme},
                           {"employees", employees},
                           {"pay", [&d](TfrmMainForm &f) { pay(f, d); }},
                           {"global-update buttons", globalUpdateButtons},
                           {"carry-over", [&d](TfrmMainForm &f) { carryOver(f, d); }},
                           {"balances at the start", agree(day(6, 1))},
                           {"a week's holiday", [&d](TfrmMainForm &f) { weekHoliday(f, d); }},
                           {"balances after a week", agree(day(6, 1))},
                           {"weekend and public holiday", [&d](TfrmMainForm &f) { weekendAndPublicHoliday(f, d); }},
                           {"balances after the weekend", agree(day(9, 1))},
                           {"recurring holiday", [&d](TfrmMainForm &f) { recurringHoliday(f, d); }},
                           {"balances after the recurring holiday", agree(day(10, 1))},
                           {"part day", partDay},
                           {"balances after the part day", agree(day(10, 1))},
                           {"sick leave", [&d](TfrmMainForm &f) { sickLeave(f, d); }},
                           {"balances after sick leave", agree(day(11, 1))},
                           {"across the year end", [&d](TfrmMainForm &f) { acrossTheYearEnd(f, d); }},
                           {"balances after the split", agree(day(12, 1))},
                           {"planner period", plannerPeriod},
                           {"year end", [&d](TfrmMainForm &f) { yearEnd(f, d); }},
                           {"balances in the new year", agree(day(1, 1, LeaveYear + 1))},
                       });
    });
}

// --- The absence category lists ----------------------------------------------------------------------

// Picks `entry` from the list the button opens, clicked as the user clicks it; the list's title.
QString pick(TKOPopUpList *button, const QString &entry)
{
    QString title;
    bool listed = false;
    whenModalIs<TfrmGenList>([&](TfrmGenList *list) {
        listed = true;
        title = list->windowTitle();
        EXPECT_TRUE(list->Table1->locate(list->EntryColumn, entry)) << list->ListName.toStdString() << ": " << list->Entries().join(QLatin1Char('|')).toStdString();
        list->cmdOK->click();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(listed) << button->objectName().toStdString();
    return title;
}

QString labelCaption(int fieldNo)
{
    return hr().scalar(QStringLiteral("select Caption from LABEL where AFIELD = :f"), {{QStringLiteral("f"), fieldNo}}).toString().trimmed();
}

// "Holiday" as a category, and as a category of the type "Holiday" (the site's absence screen
// lists the categories of the absence's type).
void categoryList(ScriptedDialogService &dialogs)
{
    for (const QString &list : {QStringLiteral("Absence Category"), QStringLiteral("Absence Type"), QStringLiteral("popCategory_Holiday")}) {
        dialogs.enqueue(DialogService::Yes);
        AddLookupEntry(list, QStringLiteral("Holiday")); // false when the site has it already
    }
    dialogs.clear();
    emp().execute(QStringLiteral("update Master set ContractualHours = 39 where StaffNo = 'E1'")); // 7.80 a day
}

// Each screen titles the category list as it names the list: the absence screen by its
// category label, the recurrence dialog and the defaults page "Absence Category List". A value
// picked from the list and left by Tab is taken without asking to add it.
void pickedCategories(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    TfrmEmpAbs *f = absenceScreen(form, "E1");
    ASSERT_NE(f, nullptr);
    f->cmdAdd->click();
    ASSERT_EQ(dmEmpHst->qryEmpAbs.state(), dsInsert);
    // The site's dictionary captions the category "Category" and the type "Type", and the
    // screen's labels read them.
    EXPECT_EQ(labelCaption(307), QStringLiteral("Category"));
    EXPECT_EQ(labelCaption(321), QStringLiteral("Type"));
    EXPECT_EQ(f->findChild<TSuperLabel *>(QStringLiteral("lblCategory"))->text(), labelCaption(307));
    EXPECT_EQ(f->findChild<TSuperLabel *>(QStringLiteral("lblType"))->text(), labelCaption(321));
    EXPECT_EQ(pick(f->popType, QStringLiteral("Holiday")), labelCaption(321) + QStringLiteral(" List"));
    EXPECT_EQ(f->edtType->text(), QStringLiteral("Holiday"));
    QTest::keyClick(f->edtType, Qt::Key_Tab);
    EXPECT_EQ(pick(f->popCategory, QStringLiteral("Holiday")), labelCaption(307) + QStringLiteral(" List"));
    EXPECT_EQ(f->edtCategory->text(), QStringLiteral("Holiday"));
    QApplication::setActiveWindow(f->window()); // back from the list
    ASSERT_TRUE(f->edtCategory->hasFocus());
    QTest::keyClick(f->edtCategory, Qt::Key_Tab);
    EXPECT_TRUE(dialogs.boxes().isEmpty()) << "absence screen: " << dialogs.boxes().value(0).text.toStdString();
    dialogs.clear();
    f->cmdCancel->click();

    bool recurrence = false;
    whenModalIs<TfrmGlbRecr>([&](TfrmGlbRecr *d) {
        recurrence = true;
        QApplication::setActiveWindow(d);
        EXPECT_EQ(pick(d->popCategory, QStringLiteral("Holiday")), QStringLiteral("Absence Category List"));
        EXPECT_EQ(d->edtCategory->text(), QStringLiteral("Holiday"));
        d->edtCategory->setFocus();
        QTest::keyClick(d->edtCategory, Qt::Key_Tab);
        d->cmdCancel->click();
    });
    f->cmdGlbCalc->click();
    EXPECT_TRUE(recurrence);
    EXPECT_TRUE(dialogs.boxes().isEmpty()) << "recurrence: " << dialogs.boxes().value(0).text.toStdString();
    dialogs.clear();
    f->parentWidget()->close();

    form.RunMenuItem(menuItem(form, "mnuHolSet"));
    auto *settings = openedChild<TfrmAbsenceSettings>(form);
    ASSERT_NE(settings, nullptr) << "Absence Default Settings";
    settings->cmdAdd->click();
    EXPECT_EQ(pick(settings->popCategory, QStringLiteral("Holiday")), QStringLiteral("Absence Category List"));
    EXPECT_EQ(settings->edtCategory->text(), QStringLiteral("Holiday"));
    QTest::keyClick(settings->edtCategory, Qt::Key_Tab);
    EXPECT_TRUE(dialogs.boxes().isEmpty()) << "defaults: " << dialogs.boxes().value(0).text.toStdString();
    dialogs.clear();
    settings->cmdCancel->click();
    settings->parentWidget()->close();
}

// The detail entry captions the type and the category by their own dictionary rows, as the
// absence screen does; half a day typed there brings half a day's hours with it, and those are
// the hours stored.
void detailEntryCaptionsAndPartDayHours(TfrmMainForm &form)
{
    detailEntry(form, "E1", day(10, 6), [&](TfrmNewAbsDay *entry) {
        auto *type = entry->findChild<TSuperLabel *>(QStringLiteral("lblAAbsType"));
        auto *category = entry->findChild<TSuperLabel *>(QStringLiteral("lblACategory"));
        EXPECT_NE(type, nullptr);
        EXPECT_NE(category, nullptr);
        if (type && category) {
            EXPECT_EQ(type->text(), labelCaption(321));
            EXPECT_EQ(category->text(), labelCaption(307));
            EXPECT_NE(type->text(), category->text());
        }
        choose(entry->cboType, QStringLiteral("Holiday"));
        choose(entry->cboCategory, QStringLiteral("Holiday"));
        entry->dtpEnd->setFocus();
        entry->edtDuration->setFocus(); // leaving the end date proposes a day
        EXPECT_DOUBLE_EQ(entry->edtDuration->text().toDouble(), 1.0);
        EXPECT_DOUBLE_EQ(entry->edtOther->text().toDouble(), 7.8);
        entry->edtDuration->selectAll();
        QTest::keyClicks(entry->edtDuration, QStringLiteral("0.5"));
        EXPECT_EQ(entry->edtOther->text(), QStringLiteral("3.90"));
    });
    const ResultSet stored = emp().select(QStringLiteral("select DaysLost, NDays, NHours from Absence where StaffNo = 'E1' and StartDate = :d"),
                                          {{QStringLiteral("d"), QDateTime(day(10, 6), QTime(0, 0))}});
    ASSERT_EQ(stored.rows.size(), 1);
    EXPECT_DOUBLE_EQ(stored.rows[0].value(0).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(stored.rows[0].value(1).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(stored.rows[0].value(2).toDouble(), 3.9);
}

TEST_P(HolidayRoad, CategoryListsAreNamedAsTheirScreensNameThemAndAPickedValueIsTaken)
{
    run([this](TfrmMainForm &form) {
        ScriptedDialogService &d = *dialogs;
        runSteps(form, {
                           {"leave year", leaveYear},
                           {"holiday scheme", holidayScheme},
                           {"employees", employees},
                           {"the category list", [&d](TfrmMainForm &) { categoryList(d); }},
                           {"picked categories", [&d](TfrmMainForm &f) { pickedCategories(f, d); }},
                           {"detail entry", detailEntryCaptionsAndPartDayHours},
                       });
    });
}

// --- An absence's figures: a week template, a paid-leave rule, recurring part days -----------------

// Tabs to the next control, as the user does, and lets its exit steps run.
void tabOn(QWidget *from)
{
    QTest::keyClick(from, Qt::Key_Tab);
    QApplication::processEvents();
}

// A week of four days, Monday to Thursday, made by the template wizard from the first Monday of
// the leave year and given to E1 on the employee's template dialog.
void fourDayWeek(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    form.RunScreenCommand(7044, nullptr, -1, QString(), true);
    auto *page = openedChild<TfrmCmpWork>(form);
    ASSERT_NE(page, nullptr) << "Work Templates";
    bool finished = false;
    testsupport::whenModal([&](QWidget *w) {
        auto *wizard = qobject_cast<TfrmWizTemp *>(w);
        ASSERT_NE(wizard, nullptr) << w->metaObject()->className();
        wizard->edtName->setText(QStringLiteral("Four Days"));
        wizard->dtpStart->setDate(day(1, 6));
        for (int d = 0; d < wizard->chkDays.size(); ++d) {
            const bool works = d >= 1 && d <= 4; // Sunday first
            if (wizard->chkDays[d]->isChecked() != works)
                wizard->chkDays[d]->click();
        }
        wizard->cmdNext->click();
        wizard->cmdNext->click();
        wizard->cmdNext->click();
        finished = true;
    });
    page->cmdWizard->click();
    ASSERT_TRUE(finished);
    dialogs.clear(); // the wizard says what it made
    page->parentWidget()->close();

    current("E1");
    dialogs.enqueue(DialogService::Yes); // overwrite the current week
    testsupport::whenModal([](QWidget *w) {
        auto *d = qobject_cast<TfrmEdtPerson *>(w);
        ASSERT_NE(d, nullptr) << w->metaObject()->className();
        choose(d->cboTemplate, QStringLiteral("Four Days"));
        d->cmdOK->click();
    });
    form.RunMenuItem(menuItem(form, "mnuEmpTemp"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dialogs.clear();
    EXPECT_FALSE(emp().scalar(QStringLiteral("select ATemplate from tweektpl where StaffNo = 'E1'")).toString().isEmpty());
}

// Monday to Friday on the Holiday & Absence screen: four days of E1's week, not five working
// days; what the screen shows is what is stored and taken.
void holidayOfTheFourDayWeek(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    TfrmEmpAbs *f = absenceScreen(form, "E1");
    ASSERT_NE(f, nullptr);
    f->cmdAdd->click();
    ASSERT_TRUE(f->edtCategory->hasFocus());
    QTest::keyClicks(f->edtCategory, QStringLiteral("Holiday"));
    tabOn(f->edtCategory);
    QTest::mouseClick(f->dtpStartDate, Qt::LeftButton);
    f->dtpStartDate->enterDate(day(6, 2));
    QTest::mouseClick(f->dtpEndDate, Qt::LeftButton);
    f->dtpEndDate->enterDate(day(6, 6));
    QTest::mouseClick(f->edtReason, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(f->edtDuration->text().toDouble(), 4.0);
    f->cmdSave->click();
    EXPECT_TRUE(f->LastSaveDone()) << dialogs.boxes().value(0).text.toStdString();
    dropAddToListQuestion(dialogs);
    const QVariantMap row = absence("E1", day(6, 2));
    EXPECT_EQ(row.value(QStringLiteral("EndDate")).toDate(), day(6, 6));
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("NDays")).toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("DaysLost")).toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(master("LeaveTaken", "E1"), 4.0);
    f->parentWidget()->close();
}

// Sick leave on Standard pays at most 3 days of a new absence, full pay up to 10 days of a
// year, half pay beyond: added on the scheme's Rules page.
void sickPayRule(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    form.RunMenuItem(menuItem(form, "LeaveAllowances1"));
    auto *f = openedChild<TfrmCmpHSch>(form);
    ASSERT_NE(f, nullptr) << "Holiday Schemes";
    f->cmdEdit->click();
    f->pgcScheme->setCurrentWidget(f->tbsRules);
    bool added = false;
    whenModalIs<TfrmCmpHRu>([&](TfrmCmpHRu *rule) {
        QApplication::setActiveWindow(rule);
        QTest::keyClicks(rule->edtARulName, QStringLiteral("Sick Leave"));
        rule->edtITimePerm->selectAll();
        QTest::keyClicks(rule->edtITimePerm, QStringLiteral("3"));
        whenModalIs<TfrmCmpHRes>([&](TfrmCmpHRes *band) {
            QApplication::setActiveWindow(band);
            for (const auto &[edit, text] : {std::pair{band->edtITimeExceed, "10"}, std::pair{band->edtIRolPeriod, "365"},
                                             std::pair{band->edtNPercPay, "50"}}) {
                edit->selectAll();
                QTest::keyClicks(edit, QLatin1String(text));
            }
            band->cmdOK->click();
            added = true;
        });
        rule->cmdBandAdd->click();
        rule->cmdOK->click();
    });
    f->cmdRuleAdd->click();
    ASSERT_TRUE(added);
    f->cmdSave->click();
    dialogs.clear(); // the recalculation's summary
    EXPECT_EQ(hr().scalar(QStringLiteral("select ITimePerm from TCmpHRu where upper(ARulName) = 'SICK LEAVE'")).toInt(), 3);
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from tCmpHRes")).toInt(), 1);
    f->parentWidget()->close();
}

// Eleven working days sick: the screen shows the 3 days the rule pays; the pay confirmation
// starts from the whole duration and places the days by the same rule, so it proposes those 3
// days, and the 3 days are stored and shown after the save.
void elevenDaysSick(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    TfrmEmpAbs *f = absenceScreen(form, "E2");
    ASSERT_NE(f, nullptr);
    f->cmdAdd->click();
    ASSERT_TRUE(f->edtCategory->hasFocus());
    QTest::keyClicks(f->edtCategory, QStringLiteral("Sick Leave"));
    tabOn(f->edtCategory);
    QTest::mouseClick(f->dtpStartDate, Qt::LeftButton);
    f->dtpStartDate->enterDate(day(11, 3));
    QTest::mouseClick(f->dtpEndDate, Qt::LeftButton);
    f->dtpEndDate->enterDate(day(11, 17));
    QTest::mouseClick(f->edtDuration, Qt::LeftButton);
    QTest::mouseClick(f->edtReason, Qt::LeftButton); // the duration's exit applies the rule
    EXPECT_DOUBLE_EQ(f->edtDuration->text().toDouble(), 11.0);
    EXPECT_DOUBLE_EQ(f->edtDaysPayable->text().toDouble(), 3.0);
    QString duration, proposed, pay, deducted;
    bool confirmed = false;
    whenModalIs<vasselin::TfrmAbsConf>([&](vasselin::TfrmAbsConf *d) {
        confirmed = true;
        duration = d->edtNoSickDays->text();
        proposed = d->edtSickDaysPay->text();
        pay = d->edtSickPay->text();
        deducted = d->edtPayDeducted->text();
        d->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    f->cmdSave->click();
    ASSERT_TRUE(confirmed) << "the pay confirmation";
    EXPECT_TRUE(f->LastSaveDone()) << dialogs.boxes().value(0).text.toStdString();
    dropAddToListQuestion(dialogs);
    EXPECT_DOUBLE_EQ(duration.toDouble(), 11.0);
    EXPECT_DOUBLE_EQ(proposed.toDouble(), 3.0);
    const ResultSet stored = emp().select(QStringLiteral("select NoDaysPay, NPay, NPayDed, NCost from Absence where StaffNo = 'E2' and StartDate = :d"),
                                          {{QStringLiteral("d"), QDateTime(day(11, 3), QTime(0, 0))}});
    ASSERT_EQ(stored.rows.size(), 1);
    EXPECT_DOUBLE_EQ(stored.rows[0].value(0).toDouble(), 3.0);
    // 26,000 a year is 100.00 a day: 3 days paid, 8 deducted.
    EXPECT_NEAR(stored.rows[0].value(3).toDouble(), 1100.0, 0.005);
    EXPECT_NEAR(stored.rows[0].value(1).toDouble(), 300.0, 0.005);
    EXPECT_NEAR(stored.rows[0].value(2).toDouble(), 800.0, 0.005);
    EXPECT_NEAR(pay.toDouble(), 300.0, 0.005);
    EXPECT_NEAR(deducted.toDouble(), 800.0, 0.005);
    // The screen shows the row as stored.
    EXPECT_DOUBLE_EQ(f->edtDaysPayable->text().toDouble(), 3.0);
    f->parentWidget()->close();
}

// Part days allowed in System Preferences; E3 then takes half a day on two Wednesdays as a
// recurring holiday: each row is half a day with half a day's hours and a day row of 0.5.
void recurringHalfDays(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    bool set = false;
    whenModalIs<TfrmPreferences>([&](TfrmPreferences *d) {
        set = true;
        if (!d->chkPartDayOn->isChecked())
            d->chkPartDayOn->click();
        d->cmdOK->click();
    });
    form.RunMenuItem(menuItem(form, "SystemPreferences1"));
    ASSERT_TRUE(set);
    dialogs.clear();

    TfrmEmpAbs *f = absenceScreen(form, "E3");
    ASSERT_NE(f, nullptr);
    bool shownDialog = false, askedPart = false;
    whenModalIs<TfrmGlbRecr>([&](TfrmGlbRecr *d) {
        shownDialog = true;
        QApplication::setActiveWindow(d);
        d->edtCategory->setFocus();
        QTest::keyClicks(d->edtCategory, QStringLiteral("Holiday"));
        QTest::keyClick(d->edtCategory, Qt::Key_Tab);
        d->edtDuration->selectAll();
        QTest::keyClicks(d->edtDuration, QStringLiteral("0.5"));
        d->dtpStart->setDate(day(10, 13));
        d->speWEvery->setValue(1);
        d->cboWDay->setCurrentIndex(3); // Wednesday
        d->speOccurrences->setValue(2);
        whenModalIs<TfrmGlbRecrPart>([&](TfrmGlbRecrPart *part) {
            askedPart = true;
            part->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        });
        d->cmdOK->click();
    });
    f->cmdGlbCalc->click();
    EXPECT_TRUE(shownDialog);
    EXPECT_TRUE(askedPart);
    dialogs.clear();
    const double weekly = [] {
        const double own = master("ContractualHours", "E3");
        return own > 0 ? own : hr().scalar(QStringLiteral("select HoursPerWeek from compinfo")).toDouble();
    }();
    const ResultSet rows = emp().select(QStringLiteral("select StartDate, DaysLost, NDays, NHours from Absence "
                                                       "where StaffNo = 'E3' order by StartDate"));
    ASSERT_EQ(rows.rows.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QDate start = rows.rows[i].value(0).toDateTime().date();
        EXPECT_EQ(start, day(10, 15 + 7 * i));
        EXPECT_DOUBLE_EQ(rows.rows[i].value(1).toDouble(), 0.5);
        EXPECT_DOUBLE_EQ(rows.rows[i].value(2).toDouble(), 0.5);
        EXPECT_NEAR(rows.rows[i].value(3).toDouble(), weekly / 10, 0.005);
        EXPECT_EQ(dayRows("E3", start), QStringList{start.toString(QStringLiteral("dd/MM")) + QStringLiteral("=0.5")});
    }
    EXPECT_DOUBLE_EQ(master("LeaveTaken", "E3"), 1.0);
    f->parentWidget()->close();
}

TEST_P(HolidayRoad, AnAbsenceIsMeasuredByTheWeekTemplatePaidByTheRuleAndItsPartDaysCountAsParts)
{
    run([this](TfrmMainForm &form) {
        ScriptedDialogService &d = *dialogs;
        runSteps(form, {
                           {"company", [](TfrmMainForm &f) {
                                if (auto *info = setUpCompany(f, QStringLiteral("Pelmora Limited")))
                                    info->parentWidget()->close();
                            }},
                           {"leave year", leaveYear},
                           {"absence defaults", absenceDefaults},
                           {"holiday scheme", holidayScheme},
                           {"employees", employees},
                           {"pay", [&d](TfrmMainForm &f) { pay(f, d); }},
                           {"four-day week", [&d](TfrmMainForm &f) { fourDayWeek(f, d); }},
                           {"holiday of the four-day week", [&d](TfrmMainForm &f) { holidayOfTheFourDayWeek(f, d); }},
                           {"sick pay rule", [&d](TfrmMainForm &f) { sickPayRule(f, d); }},
                           {"eleven days sick", [&d](TfrmMainForm &f) { elevenDaysSick(f, d); }},
                           {"recurring half days", [&d](TfrmMainForm &f) { recurringHalfDays(f, d); }},
                       });
    });
}

INSTANTIATE_TEST_SUITE_P(Drivers, HolidayRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
