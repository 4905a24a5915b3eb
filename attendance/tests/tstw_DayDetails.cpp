#include "UnityId.h"
#include "forms/fEmpDay.h"

#include "AttendanceSite.h"
#include "Common.h"
#include "ModalWindows.h"
#include "ScriptedDialogService.h"
#include "logfile.h"
#include "uWeekRebuild.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

class DayDetails : public attendancetest::AttendanceSiteTest
{
protected:
    void SetUp() override
    {
        AttendanceSiteTest::SetUp();
        LanguageCode = QStringLiteral("EN");
        employeeDb().execute(QStringLiteral("insert into Master (StaffNo, Surname, Department, JobTitle) values ('W001', 'Lee', 'Sales', 'Fitter')"));
        hr().execute(QStringLiteral("insert into tpaycode (APAYCODE, ADESC, LDEFAULT) values ('BAS', 'Fitter', 'False')"));
        prod().execute(QStringLiteral("insert into toverTme (ASCHEME, LDAY, LTARGET, BOT1HOURS, BOT2HOURS, APAYOT1, APAYOT2, APAYOT3, "
                                      "APAYPREOT) values ('Day Hours', 'TRUE', 'FALSE', 2, 4, 'OT1', 'OT2', 'OT3', 'MOR')"));
        employeeDb().execute(QStringLiteral("update tweektpl set AOvertime = 'Day Hours' where StaffNo = 'W001'"));
        attendance::RebuildEmployeeWeek(*common->zqLogFile, employeeDb(), {QStringLiteral("W001"), QStringLiteral("37.5 hour week"), monday, false});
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

    day.lstDay->setCurrentItem(day.lstDay->topLevelItem(2));
    testsupport::whenModal([](QWidget *w) {
        auto *edit = qobject_cast<TfrmEdtDay *>(w);
        ASSERT_NE(edit, nullptr);
        // The title, with the day's name, is not cut short beside the window system's buttons.
        QFont bold = edit->font();
        bold.setBold(true);
        EXPECT_GE(edit->width(), QFontMetrics(bold).horizontalAdvance(edit->windowTitle()) + 100);
        edit->dtpEnd->setTime(QTime(18, 30));
        edit->cmdOK->click();
    });
    day.cmdEdtEvent->click();
    EXPECT_EQ(dialogs->boxes().size(), 0) << dialogs->boxes().value(0).text.toStdString();
    EXPECT_EQ(rows(day).last(), QStringLiteral("17:00-18:30"));
    EXPECT_DOUBLE_EQ(employeeDb().scalar(QStringLiteral("select NOT1 from ttplWeek where StaffNo = 'W001' and DDayOfWeek = :d"),
                                         {{QStringLiteral("d"), at(monday, 0)}}).toDouble(), 90);
    day.cmdExit->click();
}

INSTANTIATE_TEST_SUITE_P(Drivers, DayDetails, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
