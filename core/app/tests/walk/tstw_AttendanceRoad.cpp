// Time and attendance and job evaluation on a new site, walked through the running program:
// the overtime scheme typed on its screen, a day worked past the template and its overtime,
// the payroll week set and signed off by the administrator from the export itself, the export
// file, and a Hay evaluation workbook downloaded from the templates the site was given.
#include "UnityId.h"

#include "MonthSteps.h"
#include "WalkRoad.h"

#include "DBComboBox.h"
#include "DBEdit.h"
#include "DbTestEnv.h"
#include "ExcelApplication.h"
#include "ModalWindows.h"
#include "Query.h"
#include "Workbook.h"
#include "d_EmpDts.h"
#include "forms/MerovelNav.h"
#include "forms/fAbsDialogs.h"
#include "forms/fCmpWork.h"
#include "forms/fCodePickers.h"
#include "forms/fCodes.h"
#include "forms/fEdtPerson.h"
#include "forms/fEmpDay.h"
#include "forms/fEmpDts.h"
#include "forms/fEmpHEval.h"
#include "forms/fHEDown.h"
#include "forms/fOvertime.h"
#include "forms/fPayrollWeek.h"
#include "forms/fPreferences.h"
#include "forms/fWizTemp.h"
#include "uPayExport.h"
#include "uSettings.h"
#include "uShared.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

namespace { namespace KESTRUM_UNITY_ID {

using walk::choose;
using walk::current;
using walk::emp;
using walk::hr;
using walk::menuItem;
using walk::openedChild;
using walk::barItem;
using walk::addCode;
using walk::itemsOnTheBar;
using walk::codesAndPayrollWeek;
using walk::overtimeScheme;
using walk::templateAndEmployee;

// The week worked: Monday 1 December 2025 to Sunday 7 December, payroll week 48.
const QDate WeekStart(2025, 12, 1);

class AttendanceRoad : public walk::FilesRoad
{
};

// The company, its holiday scheme and one employee of the Sales department.
void companyAndEmployee(TfrmMainForm &form)
{
    auto *info = walk::setUpCompany(form, QStringLiteral("O'Hara Engineering"));
    ASSERT_NE(info, nullptr);
    info->parentWidget()->close();
    auto *scheme = walk::addStandardHolidayScheme(form);
    ASSERT_NE(scheme, nullptr);
    scheme->parentWidget()->close();
    TfrmEmpDts *f = walk::employeeDetails(form);
    ASSERT_NE(f, nullptr);
    walk::addEmployee(*f, {{"StaffNo", "1001"},
                           {"Surname", "Murphy"},
                           {"Forenames", "Pat"},
                           {"KnownAs", "PatM"},
                           {"Department", "Sales"},
                           {"JobTitle", "Fitter"},
                           {"DateofJoin", QDate(2020, 1, 6)}});
}

// Time and attendance turned on in Site Switches on the empty new site: its menu shows at once,
// and its "Week Templates" opens the Work Template screen before the first employee is added.
void attendanceSwitch(TfrmMainForm &form)
{
    QAction *menu = form.MenuItemByName(QStringLiteral("mnuDravolt"));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isVisible());
    walk::holiday::tickSiteSwitches(form, {"chkTimeAndAttendance"});
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->isEnabled());
    choose(form, "mnuWork");
    auto *page = openedChild<TfrmCmpWork>(form);
    ASSERT_NE(page, nullptr) << "Work Template";
    page->parentWidget()->close();
}

// Monday on "Employee Week": Day Details adds the two hours worked after the planned day's end
// at 17:30; the day is recalculated, and its row carries them as band 1 overtime.
void overtimeFigure(TfrmMainForm &form)
{
    bool opened = false;
    QStringList listed;
    walk::whenModalIs<TfrmSelectdates>([&](TfrmSelectdates *dates) {
        walk::typeDate(dates->dtpStartdate, WeekStart);
        walk::whenModalIs<TfrmEmpDay>([&](TfrmEmpDay *details) {
            opened = true;
            walk::whenModalIs<TfrmEdtDay>([](TfrmEdtDay *edit) {
                walk::typeTime(edit->dtpStart, QTime(17, 30));
                walk::typeTime(edit->dtpEnd, QTime(19, 30));
                walk::typeText(edit->edtEvent, QStringLiteral("Work"));
                if (!edit->chkBreakIncluded->isHidden() && edit->chkBreakIncluded->isChecked())
                    walk::clickIndicator(edit->chkBreakIncluded);
                edit->cmdOK->click();
            });
            details->cmdAddAtEnd->click();
            for (int r = 0; r < details->lstDay->topLevelItemCount(); ++r)
                listed << details->lstDay->topLevelItem(r)->text(0) + QLatin1Char('-') + details->lstDay->topLevelItem(r)->text(1);
            details->cmdExit->click();
        });
        dates->cmdOK->click();
    });
    barItem(form, QStringLiteral("Employee Week"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(opened);
    EXPECT_EQ(listed.last(), QStringLiteral("17:30-19:30")) << listed.join(QLatin1Char(',')).toStdString();
    const ResultSet monday = emp().select(QStringLiteral("select IActualHours, IHours, NOT1, NOT2 from ttplWeek where StaffNo = '1001' "
                                                         "and DDayOfWeek = :d"),
                                          {{QStringLiteral("d"), QDateTime(WeekStart, QTime(0, 0))}});
    ASSERT_EQ(monday.rows.size(), 1);
    EXPECT_EQ(monday.rows[0].value(0).toInt(), 600);   // 8 planned hours and 2 more
    EXPECT_EQ(monday.rows[0].value(1).toInt(), 480);   // basic
    EXPECT_DOUBLE_EQ(monday.rows[0].value(2).toDouble(), 120); // band 1
    EXPECT_DOUBLE_EQ(monday.rows[0].value(3).toDouble(), 0);
}

// "Payroll Export" finds the week not signed off; the administrator signs it off there, and
// the export writes its file and says where.
void payrollExport(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    QFile::remove(attendance::ExportFileName());
    dialogs.enqueue(DialogService::Yes);
    bool shown = false;
    testsupport::whenModal([&shown](QWidget *w) {
        auto *d = qobject_cast<TfrmPayrollWeek *>(w);
        ASSERT_NE(d, nullptr) << w->metaObject()->className();
        shown = true;
        EXPECT_EQ(d->cboArea->currentText(), QStringLiteral("Sales"));
        EXPECT_EQ(d->dtpWeek->date(), WeekStart);
        EXPECT_EQ(d->spnWeekNo->value(), 48);
        d->chkSignedOff->click();
        d->cmdOK->click();
    });
    barItem(form, QStringLiteral("Payroll Export"));
    EXPECT_TRUE(shown);
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_TRUE(dialogs.boxes().first().text.startsWith(QStringLiteral("The week of area \"Sales\" is not signed off.")));
    dialogs.clear();
    EXPECT_EQ(form.statusBar()->currentMessage(),
              QStringLiteral("Payroll export of area \"Sales\" written to %1 (a text file).").arg(attendance::ExportFileName()));
    QFile file(attendance::ExportFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << attendance::ExportFileName().toStdString();
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    // The header: week ending 07/12/25, week 48, cost centre 03. 1001's record: 10 hours on
    // Monday, 8 on Tuesday to Friday, none at the weekend; 40 basic hours and 2 in band 1.
    EXPECT_TRUE(lines.at(0).startsWith("02" "071225" "48" "03")) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).startsWith("14" "48" "03" "1001" "PatM" "100" "080" "080" "080" "080" "000" "0400" "020" "000"))
        << lines.at(1).toStdString();
}

// Job evaluation switched on in System Preferences; the Hay Evaluation page downloads a new
// evaluation workbook from the site's own template: its headings in row 4, 1001 from A5.
void hayDownload(TfrmMainForm &form, ScriptedDialogService &dialogs, const QStringList &opened)
{
    bool set = false;
    walk::whenModalIs<TfrmPreferences>([&set](TfrmPreferences *w) {
        testsupport::showTab(w->pgcPreferences, w->tbsOther);
        w->chkHay->click();
        set = true;
        w->cmdOK->click();
    });
    choose(form, "SystemPreferences1");
    ASSERT_TRUE(set);
    ASSERT_TRUE(menuItem(form, "MnuHEval")->isVisible());
    current("1001");
    choose(form, "MnuHEval");
    QApplication::processEvents();
    auto *page = openedChild<TfrmEmpHEval>(form);
    ASSERT_NE(page, nullptr) << "Hay Evaluation";
    const QString out = testenv::newDir(QStringLiteral("hayout")) + QStringLiteral("/evaluation.xls");
    dialogs.enqueue(out);
    bool shown = false;
    testsupport::whenModal([&shown](QWidget *w) {
        auto *d = qobject_cast<TfrmHEDown *>(w);
        ASSERT_NE(d, nullptr) << w->metaObject()->className();
        shown = true;
        EXPECT_TRUE(d->cmdOK->isEnabled());
        EXPECT_TRUE(d->rbYes->isChecked());
        d->cmdOK->click();
    });
    page->cmdDownload->click();
    ASSERT_TRUE(shown);
    ASSERT_EQ(dialogs.boxes().size(), 1); // the file the workbook is saved as
    dialogs.clear();
    EXPECT_TRUE(opened.contains(out));
    const office::WorkbookData written = office::readWorkbook(out);
    ASSERT_FALSE(written.sheets.isEmpty());
    const office::Sheet &sheet = written.sheets.at(written.activeSheet);
    const auto text = [&sheet](int row, int column) {
        const office::Cell *c = sheet.find(row, column);
        return c ? c->value.toString() : QString();
    };
    EXPECT_EQ(text(1, 1), QStringLiteral("Hay Employee Evaluation"));
    EXPECT_EQ(text(4, 1), QStringLiteral("Staff No"));
    EXPECT_EQ(text(5, 1), QStringLiteral("1001"));
    EXPECT_EQ(text(5, 2), QStringLiteral("Murphy"));
    EXPECT_EQ(text(5, 4), QStringLiteral("Fitter"));
    page->parentWidget()->close();
}

TEST_P(AttendanceRoad, OvertimeThePayrollExportAndAHayDownloadOnANewSite)
{
    run([this](TfrmMainForm &form) {
        runSteps(form, {
                           {"time and attendance switch", attendanceSwitch},
                           {"company and employee", companyAndEmployee},
                           {"items on the bar", [this](TfrmMainForm &f) { itemsOnTheBar(f, *dialogs, walk::PayrollWeekItems); }},
                           {"codes and payroll week", codesAndPayrollWeek},
                           {"overtime scheme", overtimeScheme},
                           {"template and employee", [this](TfrmMainForm &f) { templateAndEmployee(f, *dialogs, "1001"); }},
                           {"overtime figure", overtimeFigure},
                           {"payroll export", [this](TfrmMainForm &f) { payrollExport(f, *dialogs); }},
                           {"hay download", [this](TfrmMainForm &f) { hayDownload(f, *dialogs, opened); }},
                       });
    });
}

INSTANTIATE_TEST_SUITE_P(Drivers, AttendanceRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
