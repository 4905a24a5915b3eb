// The holiday road through the running program on a new site: a holiday scheme with carry-over
// and a leave year, three employees (a long-serving one, one who joined during the year and a
// part-timer), holidays across a weekend and a public holiday, a part day, a holiday crossing
// the end of the leave year, sick leave and the year end. After every step the leave balance
// that Employee Details, the holiday planner, the Holiday & Absence screen and the year-end
// review show is the one the booked absences give.
#include "UnityId.h"
#include "MonthSteps.h"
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

using namespace walk::holiday;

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
        // The part-timer's whole time equivalent is typed last, and Save clicked straight after it.
        const auto typeWte = [&] {
            if (p.wte == 1.0)
                return;
            walk::revealControl(f->edtWTE);
            testsupport::focusIn(f->edtWTE);
            f->edtWTE->selectAll();
            QTest::keyClicks(f->edtWTE, QString::number(p.wte));
        };
        EmployeeFields fields{{"StaffNo", p.staffNo}, {"Surname", p.surname}, {"Forenames", "Pat"}, {"DateofJoin", p.joined}};
        if (p.wte == 1.0)
            fields.emplace_back("NWTE", p.wte);
        addEmployee(*f, fields, typeWte);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
    EXPECT_DOUBLE_EQ(master("LeaveAllowance", "E1"), 20.0);
    for (const char *staffNo : {"E2", "E3"})
        EXPECT_GT(master("LeaveAllowance", staffNo), 0.0) << staffNo;
    // The half-timer's first save stores half the allowance, from the whole time equivalent typed.
    EXPECT_DOUBLE_EQ(master("LeaveAllowance", "E3"), 10.0);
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

    chooseScreen(form, 570);
    auto *edu = openedChild<TfrmEmpEdu>(form);
    ASSERT_NE(edu, nullptr) << "Education";
    EXPECT_FALSE(edu->cmdGlobalUp->isHidden()) << "Education";
    EXPECT_FALSE(edu->cmdAdd->isHidden());
    edu->parentWidget()->close();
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

    choose(form, "mnuHolSet");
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

// A category typed with no absence type chosen joins the plain category list, the one the
// recurrence dialog, the defaults and the planners read, not a list of the empty type.
void untypedCategory(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    TfrmEmpAbs *f = absenceScreen(form, "E1");
    ASSERT_NE(f, nullptr);
    f->cmdAdd->click();
    ASSERT_TRUE(f->edtCategory->hasFocus());
    EXPECT_TRUE(f->edtType->text().isEmpty());
    dialogs.clear();
    dialogs.enqueue(DialogService::Yes); // add it to the list
    QTest::keyClicks(f->edtCategory, QStringLiteral("Training"));
    QTest::keyClick(f->edtCategory, Qt::Key_Tab);
    EXPECT_EQ(dialogs.boxes().value(0).text, MessageText(658));
    dialogs.clear();
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from Lookup where AType = 'Absence Category' and AEntry = 'Training'")).toInt(), 1);
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from Lookup where AType = 'popCategory_'")).toInt(), 0);
    f->cmdCancel->click();
    bool recurrence = false;
    whenModalIs<TfrmGlbRecr>([&](TfrmGlbRecr *d) {
        recurrence = true;
        QApplication::setActiveWindow(d);
        EXPECT_EQ(pick(d->popCategory, QStringLiteral("Training")), QStringLiteral("Absence Category List"));
        d->cmdCancel->click();
    });
    f->cmdGlbCalc->click();
    EXPECT_TRUE(recurrence);
    dialogs.clear();
    f->parentWidget()->close();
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
                           {"a category without a type", [&d](TfrmMainForm &f) { untypedCategory(f, d); }},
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
    walk::timeAndAttendanceMenu(form);
    chooseScreen(form, 7044);
    auto *page = openedChild<TfrmCmpWork>(form);
    ASSERT_NE(page, nullptr) << "Work Templates";
    bool finished = false;
    testsupport::whenModal([&](QWidget *w) {
        auto *wizard = qobject_cast<TfrmWizTemp *>(w);
        ASSERT_NE(wizard, nullptr) << w->metaObject()->className();
        typeText(wizard->edtName, QStringLiteral("Four Days"));
        typeDate(wizard->dtpStart, day(1, 6));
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
    // Its audit lines name the wizard's screen and the dataset of each table, as every screen's do.
    const QStringList lines = auditLines();
    for (const char *dataSet : {"qryCmpWork", "qryCmpWeek", "qryCmpDay", "qryBreak", "qryCycle", "qrycycWeek"}) {
        EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [dataSet](const QString &line) {
            const QStringList v = auditValues(line);
            return v.size() > 7 && v[0] == QLatin1String("RI") && v[5] == QLatin1String("frmWizTemp") && v[6] == QLatin1String(dataSet);
        })) << dataSet;
    }
    EXPECT_TRUE(std::none_of(lines.cbegin(), lines.cend(), [](const QString &line) {
        const QStringList v = auditValues(line);
        return v.size() > 7 && QStringList{QStringLiteral("RI"), QStringLiteral("RM"), QStringLiteral("RD")}.contains(v[0]) && (v[5].isEmpty() || v[6].isEmpty());
    })) << lines.join(QLatin1Char('\n')).toStdString();
    page->parentWidget()->close();

    current("E1");
    dialogs.enqueue(DialogService::Yes); // overwrite the current week
    testsupport::whenModal([](QWidget *w) {
        auto *d = qobject_cast<TfrmEdtPerson *>(w);
        ASSERT_NE(d, nullptr) << w->metaObject()->className();
        choose(d->cboTemplate, QStringLiteral("Four Days"));
        d->cmdOK->click();
    });
    choose(form, "mnuEmpTemp");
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
    clickAndTypeDate(f->dtpStartDate, day(6, 2));
    clickAndTypeDate(f->dtpEndDate, day(6, 6));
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

// The type chosen and the dates typed, then Save, which asks for the category: the category
// typed and left keeps the end date typed and its four working days (Christmas Eve to the
// Tuesday after), each day of a 40-hour week's hours by five, as stored.
void typedEndDateStays(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    TfrmEmpAbs *f = absenceScreen(form, "E2");
    ASSERT_NE(f, nullptr);
    f->cmdAdd->click();
    ASSERT_TRUE(f->edtCategory->hasFocus());
    QTest::mouseClick(f->edtType, Qt::LeftButton);
    QTest::keyClicks(f->edtType, QStringLiteral("Holiday"));
    clickAndTypeDate(f->dtpStartDate, day(12, 24));
    clickAndTypeDate(f->dtpEndDate, day(12, 29));
    QTest::mouseClick(f->edtReason, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(f->edtDuration->text().toDouble(), 4.0);
    dialogs.clear();
    f->cmdSave->click();
    ASSERT_EQ(dmEmpHst->qryEmpAbs.state(), dsInsert);
    EXPECT_EQ(dialogs.boxes().value(0).text, MessageText(181));
    dialogs.clear();
    QTest::mouseClick(f->edtCategory, Qt::LeftButton);
    QTest::keyClicks(f->edtCategory, QStringLiteral("Holiday"));
    tabOn(f->edtCategory);
    dropAddToListQuestion(dialogs); // new to the list of the type
    EXPECT_EQ(f->dtpEndDate->value(), day(12, 29));
    EXPECT_DOUBLE_EQ(f->edtDuration->text().toDouble(), 4.0);
    shot(f, "absence-typed-end-date");
    f->cmdSave->click();
    EXPECT_TRUE(f->LastSaveDone()) << dialogs.boxes().value(0).text.toStdString();
    dropAddToListQuestion(dialogs);
    const QVariantMap row = absence("E2", day(12, 24));
    EXPECT_EQ(row.value(QStringLiteral("EndDate")).toDate(), day(12, 29));
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("NDays")).toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("DaysLost")).toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(emp().scalar(QStringLiteral("select NHours from Absence where StaffNo = 'E2' and StartDate = :d"),
                                  {{QStringLiteral("d"), QDateTime(day(12, 24), QTime(0, 0))}})
                         .toDouble(),
                     32.0);
    f->parentWidget()->close();
}

// With part days off, as on a new site, the recurrence dialog refuses half a day with a message
// and stays open; nothing is booked.
void recurringHalfDayRefused(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    TfrmEmpAbs *f = absenceScreen(form, "E3");
    ASSERT_NE(f, nullptr);
    const int before = emp().scalar(QStringLiteral("select count(*) from Absence where StaffNo = 'E3'")).toInt();
    bool stayed = false;
    whenModalIs<TfrmGlbRecr>([&](TfrmGlbRecr *d) {
        QApplication::setActiveWindow(d);
        d->edtCategory->setFocus();
        QTest::keyClicks(d->edtCategory, QStringLiteral("Holiday"));
        QTest::keyClick(d->edtCategory, Qt::Key_Tab);
        d->edtDuration->selectAll();
        QTest::keyClicks(d->edtDuration, QStringLiteral("0.5"));
        typeDate(d->dtpStart, day(10, 13));
        typeNumber(d->speOccurrences, 3);
        dialogs.clear();
        d->cmdOK->click();
        stayed = d->isVisible();
        EXPECT_TRUE(dialogs.boxes().value(0).text.startsWith(QStringLiteral("0.5 is part of a day."))) << dialogs.boxes().value(0).text.toStdString();
        d->cmdCancel->click();
    });
    f->cmdGlbCalc->click();
    EXPECT_TRUE(stayed);
    dialogs.clear();
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Absence where StaffNo = 'E3'")).toInt(), before);
    f->parentWidget()->close();
}

// Sick leave on Standard pays at most 3 days of a new absence, full pay up to 10 days of a
// year, half pay beyond: added on the scheme's Rules page.
void sickPayRule(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    choose(form, "LeaveAllowances1");
    auto *f = openedChild<TfrmCmpHSch>(form);
    ASSERT_NE(f, nullptr) << "Holiday Schemes";
    f->cmdEdit->click();
    testsupport::showTab(f->pgcScheme, f->tbsRules);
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
    clickAndTypeDate(f->dtpStartDate, day(11, 3));
    clickAndTypeDate(f->dtpEndDate, day(11, 17));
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
    choose(form, "SystemPreferences1");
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
        typeDate(d->dtpStart, day(10, 13));
        typeNumber(d->speWEvery, 1);
        choose(d->cboWDay, QStringLiteral("Wednesday"));
        typeNumber(d->speOccurrences, 2);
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
                           {"a typed end date stays", [&d](TfrmMainForm &f) { typedEndDateStays(f, d); }},
                           {"four-day week", [&d](TfrmMainForm &f) { fourDayWeek(f, d); }},
                           {"holiday of the four-day week", [&d](TfrmMainForm &f) { holidayOfTheFourDayWeek(f, d); }},
                           {"sick pay rule", [&d](TfrmMainForm &f) { sickPayRule(f, d); }},
                           {"eleven days sick", [&d](TfrmMainForm &f) { elevenDaysSick(f, d); }},
                           {"recurring half day refused", [&d](TfrmMainForm &f) { recurringHalfDayRefused(f, d); }},
                           {"recurring half days", [&d](TfrmMainForm &f) { recurringHalfDays(f, d); }},
                       });
    });
}

INSTANTIATE_TEST_SUITE_P(Drivers, HolidayRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
