// The category defaults of the Holiday & Absence screen, walked through the running program on
// a new site: the user picks a category, leaves its box by the keyboard or the mouse, finds
// the category's defaults filled in, then types the period of the absence and saves it. The
// period typed after the defaults is the one stored.
#include "UnityId.h"
#include "WalkRoad.h"

#include "Common.h"
#include "DBCheckBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_GblHR.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/fAbsenceSettings.h"
#include "forms/fCmpHSet.h"
#include "forms/fEmpAbs.h"
#include "forms/fEmpDts.h"
#include "forms/fMainForm.h"
#include "uMessages.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace walk;

class AbsenceCategoryRoad : public WalkRoad
{
};

// A leave year that has ended, so that nothing here depends on the day the test runs.
constexpr int LeaveYear = 2025;

// The defaults of one category as the office types them on Absence Default Settings.
struct CategoryDefaults
{
    const char *category;
    bool annual;
    bool certificate;
    const char *reason;
    const char *onCost;
    const char *addCost;
};

const CategoryDefaults kCategories[] = {
    {"Holiday", true, false, "Vacation", "10", "25"},
    {"Sick Leave", false, true, "Flu", "0", "0"},
};

void leaveYear(TfrmMainForm &form)
{
    testsupport::whenModal([](QWidget *w) {
        auto *f = qobject_cast<TfrmCmpHSet *>(w);
        ASSERT_NE(f, nullptr) << w->objectName().toStdString();
        typeDate(f->edtstartDate, QDate(LeaveYear, 1, 1));
        f->cmdOK->click();
    });
    choose(form, "mnuCompanyHolidaySettings");
    EXPECT_EQ(hr().scalar(QStringLiteral("select LeaveYearEndDate from Params")).toDateTime().date(), QDate(LeaveYear, 12, 31));
}

void absenceDefaults(TfrmMainForm &form)
{
    choose(form, "mnuHolSet");
    auto *f = openedChild<TfrmAbsenceSettings>(form);
    ASSERT_NE(f, nullptr) << "Absence Default Settings";
    for (const CategoryDefaults &c : kCategories) {
        SCOPED_TRACE(c.category);
        f->cmdAdd->click();
        QTest::keyClicks(f->edtCategory, QLatin1String(c.category));
        if (c.annual != f->chkAnnual->isChecked())
            f->chkAnnual->click();
        if (c.certificate != f->chkCertRequired->isChecked())
            f->chkCertRequired->click();
        QTest::keyClicks(f->edtReason, QLatin1String(c.reason));
        QTest::keyClicks(f->edtOnCost, QLatin1String(c.onCost));
        QTest::keyClicks(f->edtAddCost, QLatin1String(c.addCost));
        f->cmdSave->click();
    }
    EXPECT_EQ(hr().scalar(QStringLiteral("select AReason from tabsSet where ACategory = 'Holiday'")).toString(), QStringLiteral("Vacation"));
    EXPECT_DOUBLE_EQ(hr().scalar(QStringLiteral("select NPerOnCost from tabsSet where ACategory = 'Holiday'")).toDouble(), 10.0);
    f->parentWidget()->close();
}

void holidayScheme(TfrmMainForm &form)
{
    auto *f = addStandardHolidayScheme(form);
    ASSERT_NE(f, nullptr);
    f->parentWidget()->close();
}

void oneEmployee(TfrmMainForm &form)
{
    TfrmEmpDts *f = employeeDetails(form);
    ASSERT_NE(f, nullptr);
    addEmployee(*f, {{"StaffNo", "E1"}, {"Surname", "Murphy"}, {"Forenames", "Pat"}, {"DateofJoin", QDate(2020, 1, 6)}});
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_DOUBLE_EQ(emp().scalar(QStringLiteral("select LeaveAllowance from Master where StaffNo = 'E1'")).toDouble(), 20.0);
}

// How the user leaves the category box.
enum class Leave { ByTab, ByClickOnReason };

struct Booking
{
    const CategoryDefaults &defaults;
    Leave leave;
    QDate start, end; // a Monday and the Friday or Wednesday of its week
    double days;
};

void bookAbsences(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    current("E1");
    choose(form, "mnuAbsence");
    auto *f = openedChild<TfrmEmpAbs>(form);
    ASSERT_NE(f, nullptr) << "Holiday & Absence";
    // Keyboard focus moves between the screen's controls only in the active window.
    QApplication::setActiveWindow(&form);
    Query &abs = dmEmpHst->qryEmpAbs;
    const auto field = [&abs](const char *name) { return abs.fieldByName(QLatin1String(name)).value(); };

    const Booking bookings[] = {
        {kCategories[0], Leave::ByTab, QDate(LeaveYear, 6, 2), QDate(LeaveYear, 6, 6), 5.0},
        {kCategories[1], Leave::ByClickOnReason, QDate(LeaveYear, 9, 8), QDate(LeaveYear, 9, 10), 3.0},
    };
    for (const Booking &b : bookings) {
        const QString category = QLatin1String(b.defaults.category);
        SCOPED_TRACE(category.toStdString());
        dialogs.clear();
        f->cmdAdd->click();
        ASSERT_EQ(abs.state(), dsInsert);
        ASSERT_TRUE(f->edtCategory->hasFocus()) << "a new absence starts in the category box";
        QTest::keyClicks(f->edtCategory, category);
        // Leaving the box applies the category's defaults; saved in the defaults, the category
        // is an entry of its pick list, so nothing is asked.
        if (b.leave == Leave::ByTab)
            QTest::keyClick(f->edtCategory, Qt::Key_Tab);
        else
            QTest::mouseClick(f->edtReason, Qt::LeftButton);
        EXPECT_FALSE(f->edtCategory->hasFocus());
        EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.boxes().value(0).text.toStdString();
        dialogs.clear();

        EXPECT_EQ(field("ACategory").toString(), category);
        EXPECT_EQ(f->edtReason->text(), QLatin1String(b.defaults.reason));
        EXPECT_EQ(f->chkIsLeave->isChecked(), b.defaults.annual);
        EXPECT_EQ(f->chkCertRequired->isChecked(), b.defaults.certificate);
        EXPECT_DOUBLE_EQ(field("XOnCost").toDouble(), QString::fromLatin1(b.defaults.onCost).toDouble());
        EXPECT_DOUBLE_EQ(field("AdditionalCost").toDouble(), QString::fromLatin1(b.defaults.addCost).toDouble());
        // No default duration: one day, ending on the day it starts.
        EXPECT_DOUBLE_EQ(field("NDays").toDouble(), 1.0);
        EXPECT_DOUBLE_EQ(f->edtDuration->text().trimmed().toDouble(), 1.0);
        EXPECT_EQ(f->dtpEndDate->value(), f->dtpStartDate->value());

        // The user then gives the period, clicking from each date to the next box (Tab moves
        // between the parts of a date).
        clickAndTypeDate(f->dtpStartDate, b.start);
        clickAndTypeDate(f->dtpEndDate, b.end);
        QTest::mouseClick(f->edtReason, Qt::LeftButton);
        ASSERT_TRUE(f->edtReason->hasFocus());
        EXPECT_DOUBLE_EQ(field("NDays").toDouble(), b.days);
        EXPECT_EQ(f->edtReason->text(), QLatin1String(b.defaults.reason)) << "the defaults stay as they were";
        f->cmdSave->click();
        ASSERT_TRUE(f->LastSaveDone());
        EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.boxes().value(0).text.toStdString();

        const ResultSet stored = emp().select(
            QStringLiteral("select StartDate, EndDate, NDays, DaysLost, AReason, IsAnnualLeave, IKey from Absence "
                           "where StaffNo = 'E1' and ACategory = :c"),
            {{QStringLiteral("c"), category}});
        ASSERT_EQ(stored.rows.size(), 1);
        const QVariantList &row = stored.rows.first();
        EXPECT_EQ(row.value(0).toDateTime().date(), b.start);
        EXPECT_EQ(row.value(1).toDateTime().date(), b.end);
        EXPECT_DOUBLE_EQ(row.value(2).toDouble(), b.days);
        EXPECT_DOUBLE_EQ(row.value(3).toDouble(), b.days);
        EXPECT_EQ(row.value(4).toString(), QLatin1String(b.defaults.reason));
        EXPECT_EQ(row.value(5).toString().toUpper(), b.defaults.annual ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from tAbsDate where IAbsNo = :k"),
                               {{QStringLiteral("k"), row.value(6)}})
                      .toInt(),
                  int(b.days));
    }
    // Only the holiday counts against the allowance: 20 - 5.
    EXPECT_DOUBLE_EQ(emp().scalar(QStringLiteral("select LeaveRemaining from Master where StaffNo = 'E1'")).toDouble(), 15.0);
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
    f->parentWidget()->close();
}

TEST_P(AbsenceCategoryRoad, LeavingTheCategoryBoxAppliesItsDefaultsAndTheTypedPeriodIsStored)
{
    run([this](TfrmMainForm &form) {
        runSteps(form, {
                           {"leave year", leaveYear},
                           {"absence defaults", absenceDefaults},
                           {"holiday scheme", holidayScheme},
                           {"one employee", oneEmployee},
                           {"absences", [this](TfrmMainForm &f) { bookAbsences(f, *dialogs); }},
                       });
    });
}

INSTANTIATE_TEST_SUITE_P(Drivers, AbsenceCategoryRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
