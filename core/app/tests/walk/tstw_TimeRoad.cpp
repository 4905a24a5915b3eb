// A week of time and attendance on a new site, walked through the running program: the codes
// and the work template the office sets up, the employees given the template, a week clocked
// and recalculated day by day, and the figures a user would check, worked out by hand below.
#include "UnityId.h"

#include "MonthSteps.h"
#include "WalkRoad.h"

#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "ModalWindows.h"
#include "Query.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "forms/MerovelNav.h"
#include "forms/fAbsDialogs.h"
#include "forms/fCmpHSch.h"
#include "forms/fCmpInf.h"
#include "forms/fCmpWork.h"
#include "forms/fCodePickers.h"
#include "forms/fCodes.h"
#include "forms/fEdtPerson.h"
#include "forms/fEmpDay.h"
#include "forms/fEmpDts.h"
#include "forms/fEmpLat.h"
#include "forms/fMins.h"
#include "forms/fPoints.h"
#include "forms/fSupSht.h"
#include "forms/fSelDup.h"
#include "forms/fWizTemp.h"
#include "forms/uReportGrid.h"
#include "uLatenessPoints.h"
#include "uPayExport.h"
#include "uSettings.h"
#include "uShared.h"

#include <QApplication>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QLabel>
#include <QSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTreeWidget>

namespace { namespace KESTRUM_UNITY_ID {

using walk::choose;
using walk::emp;
using walk::typeDate;
using walk::typeText;
using walk::hr;
using walk::menuItem;
using walk::tickItem;
using walk::openedChild;
using walk::current;
using walk::whenModalIs;
using walk::barItem;
using walk::Clocking;
using walk::NewStart;
using walk::RulesBreakMinutes;
using walk::clockDay;
using walk::weekFigures;

// The week the office works through: Monday 1 December 2025 to Sunday 7 December.
const QDate WeekStart(2025, 12, 1);

QDateTime at(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// With KESTRUM_WALK_SHOTS naming a folder, each screen the walk opens is saved there as a
// picture at the size a 1024x768 desktop gives it (off by default).
void shot(QWidget *screen, const char *name)
{
    const QString folder = qEnvironmentVariable("KESTRUM_WALK_SHOTS");
    if (folder.isEmpty() || !screen)
        return;
    QApplication::processEvents();
    screen->grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

int prodCount(const QString &sql)
{
    return dmGlobal->dbsGlobalProd.scalar(sql).toInt();
}

class TimeRoad : public walk::WalkRoad
{
protected:
    void SetUp() override
    {
        WalkRoad::SetUp();
        // The files the program writes on the system drive (the export, the pay sheet).
        qputenv("KESTRUM_SYSTEM_DRIVE", testenv::newDir(QStringLiteral("drive")).toUtf8());
        SetShellOpener([this](const QString &path) {
            opened << path;
            return true;
        });
    }
    void TearDown() override
    {
        SetShellOpener({});
        WalkRoad::TearDown();
    }
    QStringList opened;
};

// --- The walk -------------------------------------------------------------------------------

void companyAndEmployees(TfrmMainForm &form)
{
    auto *info = walk::setUpCompany(form, QStringLiteral("O'Hara Engineering"));
    ASSERT_NE(info, nullptr);
    info->parentWidget()->close();

    // Every employee needs a holiday scheme: "Standard", the default, 20 days a year.
    auto *scheme = walk::addStandardHolidayScheme(form);
    ASSERT_NE(scheme, nullptr);
    scheme->parentWidget()->close();

    // Two employees of the Sales department, typed on Employee Details; the payroll reads
    // four-digit staff numbers and known-as names of four letters.
    TfrmEmpDts *f = walk::employeeDetails(form);
    ASSERT_NE(f, nullptr);
    const struct
    {
        const char *staffNo, *surname;
        const char *knownAs;
    } people[] = {{"1001", "Murphy", "PatM"}, {"1002", "O'Brien", "PatO"}};
    for (const auto &p : people) {
        walk::addEmployee(*f, {{"StaffNo", p.staffNo},
                               {"Surname", p.surname},
                               {"Forenames", "Pat"},
                               {"KnownAs", p.knownAs},
                               {"Department", "Sales"},
                               {"JobTitle", "Fitter"},
                               {"DateofJoin", QDate(2020, 1, 6)}});
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Master where Department = 'Sales'")).toInt(), 2);
}

// The time-and-attendance items of the Company bar, hidden on a new site.
const QStringList TimeItems{QStringLiteral("Work Templates"), QStringLiteral("Employee Week"), QStringLiteral("Pay Codes"),
                            QStringLiteral("Cost Codes"), QStringLiteral("Cost Centres"), QStringLiteral("Payroll Export")};


void workTemplatePage(TfrmMainForm &form)
{
    barItem(form, QStringLiteral("Work Templates"));
    auto *page = openedChild<TfrmCmpWork>(form);
    QStringList open;
    for (QMdiSubWindow *child : form.MDIArea()->subWindowList())
        open << child->widget()->objectName() + QLatin1Char(' ') + QLatin1String(child->widget()->metaObject()->className());
    ASSERT_NE(page, nullptr) << "Work Template: " << open.join(QLatin1Char(',')).toStdString();
    shot(page->parentWidget(), "work-template");
    EXPECT_EQ(page->windowTitle(), QStringLiteral("Work Template"));
}

// The pay codes (basic, the default; overtime at time and a half), one cost code and the
// Sales cost centre, each typed on its screen.
void payAndCostCodes(TfrmMainForm &form)
{
    barItem(form, QStringLiteral("Pay Codes"));
    auto *pay = openedChild<TfrmPayCodes>(form);
    ASSERT_NE(pay, nullptr) << "Pay Codes";
    shot(pay->parentWidget(), "pay-codes");
    const struct
    {
        const char *code, *description;
        bool isDefault;
    } codes[] = {{"BAS", "Fitter", true}, {"OT1", "Time and a half", false}};
    for (const auto &c : codes) {
        walk::addCode(pay, QLatin1String(c.code));
        ASSERT_EQ(dmGlobal->qryPayCode.state(), dsInsert) << c.code;
        typeText(pay->edtDescription, QLatin1String(c.description));
        if (c.isDefault) {
            ASSERT_TRUE(pay->chkDefault->enterChecked(true));
        }
        pay->cmdSave->click();
    }
    EXPECT_EQ(hr().scalar(QStringLiteral("select APAYCODE from tpaycode where upper(LDEFAULT) = 'TRUE'")).toString(), QStringLiteral("BAS"));
    pay->parentWidget()->close();

    barItem(form, QStringLiteral("Cost Codes"));
    auto *costs = openedChild<TfrmCostCode>(form);
    ASSERT_NE(costs, nullptr) << "Cost Code";
    shot(costs->parentWidget(), "cost-codes");
    walk::addCode(costs, QStringLiteral("C1"));
    typeText(costs->edtDescription, QStringLiteral("Workshop"));
    costs->cmdSave->click();
    costs->parentWidget()->close();

    barItem(form, QStringLiteral("Cost Centres"));
    auto *areas = openedChild<TfrmAreaCodes>(form);
    ASSERT_NE(areas, nullptr) << "Cost Centres";
    shot(areas->parentWidget(), "cost-centres");
    walk::addCode(areas, QStringLiteral("3"));
    typeText(areas->edtDescription, QStringLiteral("Sales"));
    areas->cmdSave->click();
    areas->parentWidget()->close();
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from tpaycode")).toInt(), 2);
    EXPECT_EQ(hr().scalar(QStringLiteral("select ADESC from tCostCode where ACOSTCODE = 'C1'")).toString(), QStringLiteral("Workshop"));
    EXPECT_EQ(hr().scalar(QStringLiteral("select ADESC from tArea where IAREA = 3")).toString(), QStringLiteral("Sales"));
}

// The template wizard from the Work Template page: "Day", one week starting Monday, 09:00 for
// 8 hours with a lunch of an hour, Monday to Friday, and the wizard's break rule.
void templateWizard(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    workTemplatePage(form);
    auto *page = openedChild<TfrmCmpWork>(form);
    ASSERT_NE(page, nullptr);
    bool finished = false;
    testsupport::whenModal([&](QWidget *w) {
        auto *wizard = qobject_cast<TfrmWizTemp *>(w);
        ASSERT_NE(wizard, nullptr) << w->metaObject()->className();
        shot(wizard, "template-wizard-start");
        typeText(wizard->edtName, QStringLiteral("Day"));
        typeDate(wizard->dtpStart, WeekStart);
        wizard->cmdNext->click();
        ASSERT_EQ(wizard->grdHours->rowCount(), 7);
        shot(wizard, "template-wizard-hours");
        wizard->cmdNext->click();
        ASSERT_GE(wizard->grdBreaks->rowCount(), 1);
        shot(wizard, "template-wizard-breaks");
        wizard->cmdNext->click();
        finished = true;
    });
    page->cmdWizard->click();
    ASSERT_TRUE(finished);
    ASSERT_FALSE(dialogs.boxes().isEmpty());
    EXPECT_EQ(dialogs.boxes().last().text, QStringLiteral("Cycle Template Day has now been Created"));
    dialogs.clear();
    const QString name = QStringLiteral("Day Week 1");
    // Five working days of 8 hours.
    EXPECT_EQ(prodCount(QStringLiteral("select sum(IHOURS) from TTplWeek where ATEMPLATE = 'Day Week 1'")), 5 * 480);
    EXPECT_EQ(prodCount(QStringLiteral("select count(*) from TTplDay where ADAYTEMPLATE = 'Day Week 1' and LBREAK = 'True'")), 5);
    EXPECT_TRUE(dmGlobal->qryCmpWork.locate(QStringLiteral("ATEMPLATE"), name));
    page->RefreshWeek();
    EXPECT_EQ(page->lblTotal->text(), QStringLiteral("Total Work Time : 40:00"));
    // The week's own one-week cycle, which the employees' settings name, from 1 December.
    dialogs.enqueue(DialogService::Yes);
    bool dated = false;
    testsupport::whenModal([&dated](QWidget *w) {
        auto *dates = qobject_cast<TfrmSelectdates *>(w);
        ASSERT_NE(dates, nullptr) << w->metaObject()->className();
        dated = true;
        typeDate(dates->dtpStartdate, WeekStart);
        dates->cmdOK->click();
    });
    page->cmdCrtCycle->click();
    EXPECT_TRUE(dated);
    ASSERT_FALSE(dialogs.boxes().isEmpty());
    EXPECT_EQ(dialogs.boxes().last().text, QStringLiteral("Cycle Template Day Week 1 has now been Created"));
    dialogs.clear();
    page->parentWidget()->close();
}

// On "Assign Employee Templates", overwriting the current week: 1001 gets the wizard's cycle
// "Day", 1002 the cycle "Day Week 1" that the Work Template page made. Both cycles give the
// week of 1 December the template "Day Week 1": seven day rows and 5 x 480 planned minutes
// each, with the wizard's three events (work, lunch, work) on each working day.
void assignTemplates(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    const struct
    {
        const char *staffNo, *cycle;
    } people[] = {{"1001", "Day"}, {"1002", "Day Week 1"}};
    for (const auto &p : people) {
        SCOPED_TRACE(p.staffNo);
        current(p.staffNo);
        dialogs.enqueue(DialogService::Yes); // overwrite the current week
        const QString cycle = QLatin1String(p.cycle);
        testsupport::whenModal([cycle](QWidget *w) {
            auto *d = qobject_cast<TfrmEdtPerson *>(w);
            ASSERT_NE(d, nullptr) << w->metaObject()->className();
            shot(d, "employee-templates");
            // The list offers both cycles.
            EXPECT_GE(d->cboTemplate->findText(QStringLiteral("Day")), 0);
            const int at = d->cboTemplate->findText(cycle);
            if (at < 0) {
                ADD_FAILURE() << "no cycle " << cycle.toStdString();
                d->reject();
                return;
            }
            walk::choose(d->cboTemplate, cycle);
            d->cmdOK->click();
        });
        choose(form, "mnuEmpTemp");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(dialogs.boxes().size(), 2) << dialogs.boxes().value(0).text.toStdString();
        EXPECT_EQ(dialogs.boxes().last().text,
                  QStringLiteral("The current Template has now been overwritten - Please review the Time record for this Employee"));
        dialogs.clear();
        const QVariantMap s{{QStringLiteral("s"), QLatin1String(p.staffNo)}};
        EXPECT_EQ(emp().scalar(QStringLiteral("select ATemplate from tweektpl where StaffNo = :s"), s).toString(), cycle);
        EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from ttplWeek where StaffNo = :s and ATemplate = 'Day Week 1'"), s).toInt(), 7);
        EXPECT_EQ(emp().scalar(QStringLiteral("select NWeekHours from tempWork where StaffNo = :s"), s).toInt(), 5 * 480);
        EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TempHrs where StaffNo = :s and ADayTemplate = 'Day Week 1'"), s).toInt(), 5 * 3);
    }
}

// The events of an employee's day as a user reads them on Day Details: times, minutes, flags
// and the event's name.
QStringList dayEvents(const char *staffNo, const QDate &day)
{
    QStringList rows;
    for (const QVariantList &r : emp().select(QStringLiteral("select AStart, AEnd, IEventMins, LPaid, LBreak, AEvent from TempHrs "
                                                             "where StaffNo = :s and DEvent = :d order by TEventTimeStart"),
                                              {{QStringLiteral("s"), QLatin1String(staffNo)}, {QStringLiteral("d"), at(day)}})
                                      .rows) {
        QString text = r.value(0).toString() + QLatin1Char('-') + r.value(1).toString() + QLatin1Char(' ') + QString::number(r.value(2).toInt());
        if (r.value(3).toString().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            text += QStringLiteral(" paid");
        if (r.value(4).toString().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            text += QStringLiteral(" break");
        if (!r.value(5).toString().trimmed().isEmpty())
            text += QLatin1Char(' ') + r.value(5).toString().trimmed();
        rows << text;
    }
    return rows;
}

// The minutes of a day's events by pay code: "BAS=510" and so on.
QStringList payBands(const char *staffNo, const QDate &day)
{
    QStringList bands;
    for (const QVariantList &r : emp().select(QStringLiteral("select APayCode, sum(IEventMins) from TempHrs where StaffNo = :s and DEvent = :d "
                                                             "group by APayCode order by APayCode"),
                                              {{QStringLiteral("s"), QLatin1String(staffNo)}, {QStringLiteral("d"), at(day)}})
                                      .rows)
        bands << r.value(0).toString() + QLatin1Char('=') + QString::number(r.value(1).toInt());
    return bands;
}

// 1001's week: the template's day is 09:00 to 17:30 with half an hour's lunch, 480 paid minutes
// of basic time. Monday two hours more after 17:30: 600 paid, 480 basic, 120 in band 1.
// Tuesday three hours more: 660 paid, 480 basic, 120 in band 1 (two hours), 60 in band 2.
// Wednesday to Friday as planned. The week: 600 + 660 + 3 x 480 = 2700 paid, 2400 basic,
// 240 in band 1, 60 in band 2.
void clockedWeek(TfrmMainForm &form)
{
    current("1001");
    QString monday;
    clockDay(form, WeekStart, {{QTime(17, 30), QTime(19, 30), "Overtime"}}, &monday);
    EXPECT_EQ(monday, QStringLiteral("10H 30M |10H ")); // 10.5 hours clocked, 10 paid
    clockDay(form, WeekStart.addDays(1), {{QTime(17, 30), QTime(20, 30), "Overtime"}});
    EXPECT_EQ(weekFigures("1001"), (QStringList{QStringLiteral("Mon 600 480 0 120 0"), QStringLiteral("Tue 660 480 0 120 60"),
                                              QStringLiteral("Wed 480 480 0 0 0"), QStringLiteral("Thu 480 480 0 0 0"),
                                              QStringLiteral("Fri 480 480 0 0 0"), QStringLiteral("Sat 0 0 0 0 0"),
                                              QStringLiteral("Sun 0 0 0 0 0"), QStringLiteral("Week 2700 2400 0 240 60")}));
    // The events are coded into pay-code bands: the planned day's 510 minutes (the unpaid half
    // hour of lunch among them) basic, the three hours after 17:30 as 120 OT1 and 60 OT2.
    EXPECT_EQ(payBands("1001", WeekStart.addDays(1)), (QStringList{QStringLiteral("BAS=510"), QStringLiteral("OT1=120"), QStringLiteral("OT2=60")}));
}

// 1002's week, the same week on the same screens. Wednesday: in at 09:15, a quarter of an
// hour late (the first event's start changed): 225 + 240 = 465 paid minutes, all basic, short
// of the planned 480. Thursday: out at 20:00, the break rules carving a paid break of 30
// minutes off the end of the 17:30 to 20:00 clocking: "Overtime" 17:30 to 19:30 (120) and
// "Break" 19:30 to 20:00 (30), so 480 + 120 + 30 = 630 paid, 480 basic, 120 in band 1 (two
// hours) and 30 in band 2. The week: 480 + 480 + 465 + 630 + 480 = 2535 paid, 2385 basic,
// 120 band 1, 30 band 2. 1001's week is as it was.
void secondEmployeesWeek(TfrmMainForm &form)
{
    current("1002");
    clockDay(form, WeekStart.addDays(2), {}, nullptr, {{0, QTime(9, 15)}});
    QString thursday;
    clockDay(form, WeekStart.addDays(3), {{QTime(17, 30), QTime(20, 0), "Overtime", RulesBreakMinutes}}, &thursday);
    EXPECT_EQ(thursday, QStringLiteral("11H |10H 30M ")); // 11 hours clocked (the lunch among them), 10.5 paid
    EXPECT_EQ(dayEvents("1002", WeekStart.addDays(2)),
              (QStringList{QStringLiteral("09:15-13:00 225 paid"), QStringLiteral("13:00-13:30 30 break"), QStringLiteral("13:30-17:30 240 paid")}));
    EXPECT_EQ(dayEvents("1002", WeekStart.addDays(3)),
              (QStringList{QStringLiteral("09:00-13:00 240 paid"), QStringLiteral("13:00-13:30 30 break"), QStringLiteral("13:30-17:30 240 paid"),
                           QStringLiteral("17:30-19:30 120 paid Overtime"), QStringLiteral("19:30-20:00 30 paid break Break")}));
    EXPECT_EQ(weekFigures("1002"), (QStringList{QStringLiteral("Mon 480 480 0 0 0"), QStringLiteral("Tue 480 480 0 0 0"),
                                              QStringLiteral("Wed 465 465 0 0 0"), QStringLiteral("Thu 630 480 0 120 30"),
                                              QStringLiteral("Fri 480 480 0 0 0"), QStringLiteral("Sat 0 0 0 0 0"),
                                              QStringLiteral("Sun 0 0 0 0 0"), QStringLiteral("Week 2535 2385 0 120 30")}));
    // Thursday's bands: the planned 510 basic, the overtime 120 at OT1, the paid break after
    // it 30 at OT2.
    EXPECT_EQ(payBands("1002", WeekStart.addDays(3)), (QStringList{QStringLiteral("BAS=510"), QStringLiteral("OT1=120"), QStringLiteral("OT2=30")}));
    EXPECT_EQ(weekFigures("1001").last(), QStringLiteral("Week 2700 2400 0 240 60"));
}

// "Lateness Point Settings" on the Company menu: points live one year; up to 10 minutes late
// 1 point, up to 20 minutes 2 points, more 5 points. Each step is added on "Late Points", and
// the points beyond the last step are changed there (Edit).
void latenessPointSettings(TfrmMainForm &form)
{
    bool set = false;
    testsupport::whenModal([&set](QWidget *w) {
        auto *points = qobject_cast<TfrmPoints *>(w);
        ASSERT_NE(points, nullptr) << w->metaObject()->className();
        shot(points, "lateness-point-settings");
        QTableWidget *grid = points->grdPoints;
        ASSERT_EQ(grid->rowCount(), 1); // a new site: only "Greater than 0"
        EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Greater than 0"));
        typeText(points->edtPoints, QStringLiteral("1"));
        walk::choose(points->cboUnits, points->cboUnits->itemText(points->cboUnits->findText(QStringLiteral("Years"), Qt::MatchFixedString)));
        // "Late Points" answered as a user does: the minutes (unless fixed) and the points typed
        // into its boxes, then OK.
        const auto answer = [](const char *minutes, const char *value, const char *name) {
            testsupport::whenModal([minutes, value, name](QWidget *m) {
                auto *mins = qobject_cast<TfrmMins *>(m);
                ASSERT_NE(mins, nullptr) << m->metaObject()->className();
                EXPECT_EQ(mins->edtMins->isReadOnly(), minutes == nullptr);
                shot(mins, name);
                if (minutes)
                    typeText(mins->edtMins, QLatin1String(minutes));
                typeText(mins->edtPoints, QLatin1String(value));
                testsupport::click(mins->cmdOK);
            });
        };
        // The second step first: Add puts each step in order of its minutes.
        answer("20", "2", "late-points");
        testsupport::click(points->cmdAdd);
        answer("10", "1", "late-points-second");
        testsupport::click(points->cmdAdd);
        EXPECT_EQ(GridRowTexts(grid, 0), (QStringList{QStringLiteral("10"), QStringLiteral("1")}));
        EXPECT_EQ(GridRowTexts(grid, 1), (QStringList{QStringLiteral("20"), QStringLiteral("2")}));
        // The "Greater than" row on Edit: only its points.
        testsupport::clickRow(grid, grid->model()->index(grid->rowCount() - 1, 1));
        answer(nullptr, "5", "late-points-beyond");
        testsupport::click(points->AdvSmoothButton1);
        ASSERT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(grid->item(2, 0)->text(), QStringLiteral("Greater than 20"));
        shot(points, "lateness-point-settings-set");
        set = true;
        points->cmdOK->click();
    });
    choose(form, "mnuLateSet");
    ASSERT_TRUE(set);
    const attendance::PointSettings saved = attendance::LoadPointSettings(attendance::PointsFileName());
    EXPECT_EQ(saved.total, 1);
    EXPECT_EQ(saved.units.toLower(), QStringLiteral("years"));
    ASSERT_EQ(saved.steps.size(), 2);
    EXPECT_DOUBLE_EQ(saved.steps.at(0).minutes, 10);
    EXPECT_DOUBLE_EQ(saved.steps.at(1).points, 2);
    EXPECT_DOUBLE_EQ(saved.defaultPoints, 5);
}

// 1002's late Wednesday on "Lateness" (the Employment menu): 15 minutes late is past the
// first step (10) and within the second (20): 2 points; they expire at the end of the year
// that starts on 3 December 2025, on 2 December 2026.
void latenessHistory(TfrmMainForm &form)
{
    current("1002");
    choose(form, "mnuLateness");
    auto *page = openedChild<TfrmEmpLat>(form);
    ASSERT_NE(page, nullptr) << "Employee Lateness History";
    shot(page->parentWidget(), "lateness-history");
    page->cmdAdd->click();
    Query &late = dmEmpHst->qryEmpLat;
    ASSERT_EQ(late.state(), dsInsert);
    typeDate(page->dtpDateofLateness, WeekStart.addDays(2));
    typeText(page->txtMinutes, QStringLiteral("15"));
    typeText(page->edtReason, QStringLiteral("Traffic"));
    EXPECT_EQ(page->edtPoints->text(), QStringLiteral("2.00"));
    EXPECT_EQ(page->dtpDateofExpiry->value(), QDate(2026, 12, 2));
    shot(page->parentWidget(), "lateness-history-added");
    page->cmdSave->click();
    EXPECT_NE(late.state(), dsInsert);
    const ResultSet stored = emp().select(QStringLiteral("select StaffNo, DDate, NMinutes, NPoints, DExpiry, AReason from tEmpLat"));
    ASSERT_EQ(stored.rows.size(), 1);
    const QVariantList &row = stored.rows.first();
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("1002"));
    EXPECT_EQ(row.value(1).toDateTime().date(), WeekStart.addDays(2));
    EXPECT_DOUBLE_EQ(row.value(2).toDouble(), 15);
    EXPECT_DOUBLE_EQ(row.value(3).toDouble(), 2);
    EXPECT_EQ(row.value(4).toDateTime().date(), QDate(2026, 12, 2));
    EXPECT_EQ(row.value(5).toString(), QStringLiteral("Traffic"));
    page->parentWidget()->close();
}

// The payroll export of the Sales area's week, from the Company bar: read back byte by byte
// against the file built here by hand. Week 48, cost centre 03, the week ending 07/12/25.
void payrollExport(TfrmMainForm &form)
{
    QFile::remove(attendance::ExportFileName());
    barItem(form, QStringLiteral("Payroll Export"));
    QFile file(attendance::ExportFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << attendance::ExportFileName().toStdString();
    const QByteArray written = file.readAll();
    // Hours are whole hours and a quarter-hour code (0: none); days a whole and a quarter code.
    const QByteArray header = "02" "071225" "48" "03"
                              "00793"   // basic: 2400 + 2385 minutes, 79 hours and three quarters (code 3)
                              "00060"   // band 1: 240 + 120 minutes, 6 hours
                              "00012"   // band 2 and morning: 60 + 30 minutes, an hour and a half (code 2)
                              "     "
                              "0000" "0000" // holiday and sick days
                              "000000"      // sick pay deducted
                              "000000" "000000" "0000000" // taxable, non-taxable and special payments
                              "000";        // advance weeks
    const QByteArray murphy = "14" "48" "03" "1001" "PatM"
                              "100" "110" "080" "080" "080" "000" // Mon 10 h, Tue 11 h, Wed-Fri 8 h, Sat+Sun none
                              "0400" "040" "010"                  // basic 40 h, band 1 4 h, band 2 1 h
                              "00" "00" "00000"                   // holiday, sick, sick pay
                              "00000" "00000"                     // payments
                              // Paid hours by cost centre and cost code: the planned 40 and the
                              // 5 added on Day Details after the planned events, charged as
                              // they are, all of cost centre 03.
                              "03   0  450" "000000  000" "000000  000"
                              "0";                                // advance weeks
    const QByteArray obrien = "14" "48" "03" "1002" "PatO"
                              "080" "080" "073" "102" "080" "000" // Wed 465 minutes: 7 h and code 3; Thu 630: 10 h and code 2
                              "0393" "020" "002"                  // basic 2385 minutes, band 1 2 h, band 2 half an hour
                              "00" "00" "00000"
                              "00000" "00000"
                              // The planned 2385 minutes, the overtime and its break (150)
                              // with them: 2535 minutes of cost centre 03, 42 hours and code 1.
                              "03   0  421" "000000  000" "000000  000"
                              "0";
    const QByteArray expected = header + "\r\n" + murphy + "\r\n" + obrien + "\r\n";
    EXPECT_EQ(written, expected) << "\n" << written.toStdString();
}

// "Print Pay Sheets" (from its menu item: it has no bar item of its own, its Tag being shared
// with "Lates and Absences"): the page is written and opened. Each employee's row reads the
// week's paid hours by day (Monday to Friday, the weekend together), the basic hours and the
// hours at time and a half and at double time: 1001 10, 11, 8, 8, 8, none; 40 basic, 4 and 1.
// 1002 8, 8, 7.75 (465 minutes), 10.5 (630), 8, none; 39.75 basic (2385), 2 and 0.5.
void paySheet(TfrmMainForm &form, const QStringList &opened)
{
    choose(form, "mnuPaySheets");
    EXPECT_EQ(opened, QStringList{attendance::PaySheetFileName()});
    QFile file(attendance::PaySheetFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QRegularExpression(QStringLiteral("\\r?\\n")));
    const struct
    {
        const char *knownAs;
        const char *cells[9]; // the days, the weekend, basic, time and a half, double time
    } rows[] = {{"PatM", {"10", "11", "8", "8", "8", "0", "40", "4", "1"}}, {"PatO", {"8", "8", "7.75", "10.5", "8", "0", "39.75", "2", "0.5"}}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.knownAs);
        const int at = int(lines.indexOf(QStringLiteral("<TD width=32><FONT size=1>%1</FONT></TD>").arg(QLatin1String(r.knownAs))));
        ASSERT_GE(at, 0);
        QStringList expected;
        for (int i = 0; i < 6; ++i)
            expected << QStringLiteral("<TD width=18>%1</TD>").arg(QLatin1String(r.cells[i]));
        expected << QStringLiteral("<TD width=48><FONT size=1></FONT>%1</TD>").arg(QLatin1String(r.cells[6]))
                 << QStringLiteral("<TD width=60>%1</TD>").arg(QLatin1String(r.cells[7]))
                 << QStringLiteral("<TD width=60>%1</TD>").arg(QLatin1String(r.cells[8]));
        EXPECT_EQ(lines.mid(at + 1, 9), expected);
    }
}

// The cells of an employee's sheet below its totals, by day (Monday first): the events a
// foreman fills in, "&nbsp" cells left out.
QList<QStringList> sheetEvents(const QStringList &lines)
{
    QList<QStringList> days(7);
    const qsizetype from = lines.indexOf(QStringLiteral("</p>  </td>"));
    const qsizetype to = lines.indexOf(QStringLiteral("</table></font>"));
    if (from < 0 || to < from)
        return {};
    int cell = 0;
    for (qsizetype i = from + 1; i < to; ++i) {
        const QString &l = lines.at(i);
        if (!l.startsWith(QLatin1String(" <td>")))
            continue;
        const int column = cell++ % 8; // seven days, then the totals column
        const QString text = l.mid(5, l.size() - 5 - 5);
        if (column < 7 && text != QLatin1String("&nbsp"))
            days[column] << text;
    }
    return days;
}

QStringList fileLines(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
}

// The foreman's sheets for the week of 8 December. 1002 has "Get Work Hours from Last week"
// ticked on "Assign Employee Templates" (OK then only saves the settings), so that the sheet
// shows last week's clocked figures beside the expected ones; 1001 has the plain sheet.
// Supervisor Sheet: foreman 1001, both ticked, individual reports into a folder of the
// drive, Save: one file each, each opened.
void supervisorSheets(TfrmMainForm &form, const QStringList &opened)
{
    current("1002");
    testsupport::whenModal([](QWidget *w) {
        auto *d = qobject_cast<TfrmEdtPerson *>(w);
        ASSERT_NE(d, nullptr) << w->metaObject()->className();
        EXPECT_EQ(d->cboTemplate->currentText(), QStringLiteral("Day Week 1"));
        d->cbxWorkHours->click();
        d->cmdOK->click();
    });
    choose(form, "mnuEmpTemp");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(emp().scalar(QStringLiteral("select LLastWeek from tweektpl where StaffNo = '1002'")).toString().compare(QLatin1String("TRUE"),
                                                                                                                      Qt::CaseInsensitive)
                == 0);
    // The week is as it was: no question, no rebuild.
    EXPECT_EQ(weekFigures("1002").last(), QStringLiteral("Week 2535 2385 0 120 30"));

    const QString folder = qEnvironmentVariable("KESTRUM_SYSTEM_DRIVE") + QStringLiteral("/sheets");
    QStringList written;
    testsupport::whenModal([&](QWidget *w) {
        auto *sheet = qobject_cast<TfrmSupSht *>(w);
        ASSERT_NE(sheet, nullptr) << w->metaObject()->className();
        ASSERT_EQ(sheet->lstStaff->topLevelItemCount(), 2);
        walk::choose(sheet->cboForeman, sheet->cboForeman->itemText(sheet->cboForeman->findText(QStringLiteral("1001"), Qt::MatchStartsWith)));
        EXPECT_EQ(sheet->cboForeman->currentText(), QStringLiteral("1001  -  Pat Murphy"));
        typeDate(sheet->dtpBegin, WeekStart.addDays(7));
        typeText(sheet->edtDir, folder);
        for (int i = 0; i < 2; ++i)
            tickItem(sheet->lstStaff, sheet->lstStaff->topLevelItem(i));
        shot(sheet, "supervisor-sheet");
        sheet->cmdsave->click();
        written = sheet->WrittenFiles;
        sheet->cmdExit->click();
    });
    choose(form, "mnuSupSheet");
    const QStringList files{folder + QStringLiteral("/Pat Murphy 1001.html"), folder + QStringLiteral("/Pat O'Brien 1002.html")};
    ASSERT_EQ(written, files);
    EXPECT_EQ(opened.mid(opened.size() - 2), files);

    // 1001, on the wizard's cycle "Day": its week 1, eight hours Monday to Friday, and the
    // template's events of each working day (the lunch in bold).
    const QStringList murphy = fileLines(files.at(0));
    EXPECT_TRUE(murphy.contains(QStringLiteral("  <td width=\"20%\"><strong>Employee:</strong> Pat Murphy</td>")));
    EXPECT_TRUE(murphy.contains(QStringLiteral("     <td width=\"20%\"><strong><Font size=\"2\">Week of: 08/12/2025</Font></strong></td>")));
    EXPECT_EQ(murphy.count(QStringLiteral("  <TD><p align=\"center\"><font size =\"2\">(8):___</FONT></P></td>")), 5);
    EXPECT_EQ(murphy.count(QStringLiteral("  <TD><p align=\"center\"><font size =\"2\">(0):___</FONT></P></td>")), 2);
    EXPECT_TRUE(murphy.contains(QStringLiteral("<TD><Font size =\"2\">Normal Hours(40):_____</Font></td>")));
    EXPECT_TRUE(murphy.contains(QStringLiteral("<p><strong>Foreman</strong> :Pat Murphy  </p>")));
    const QStringList planned{QStringLiteral("09:00<br>13:00"), QStringLiteral("<strong>13:00<br>13:30</strong>"), QStringLiteral("13:30<br>17:30")};
    EXPECT_EQ(sheetEvents(murphy), (QList<QStringList>{planned, planned, planned, planned, planned, {}, {}}));

    // 1002: last week's paid hours beside the expected ones (Wednesday 465 minutes, 7.75
    // hours; Thursday 630, 10.5), the week's 2535 minutes as 42.25, band 1 two hours, band 2
    // half an hour; and last week's clocked events of each day.
    const QStringList obrien = fileLines(files.at(1));
    const auto expected = [](const char *hours, const char *last) {
        return QStringLiteral("  <TD><p align=\"center\"><font size =\"2\">(%1)<strong>(%2)</strong>:___</FONT></P></td>")
            .arg(QLatin1String(hours), QLatin1String(last));
    };
    const qsizetype first = obrien.indexOf(expected("8", "8"));
    ASSERT_GE(first, 0);
    EXPECT_EQ(obrien.mid(first, 7), (QStringList{expected("8", "8"), expected("8", "8"), expected("8", "7.75"), expected("8", "10.5"),
                                                 expected("8", "8"), expected("0", "0"), expected("0", "0")}));
    EXPECT_TRUE(obrien.contains(QStringLiteral("<TD><Font size =\"2\">Normal Hours(40)<Strong>(42.25)</Strong>:_____</Font></td>")));
    EXPECT_TRUE(obrien.contains(QStringLiteral("        <td><Font size =\"2\">Overtime 1(0)(<Strong>2)</Strong>:____</FONT></td>")));
    EXPECT_TRUE(obrien.contains(QStringLiteral(" <td><Font size =\"2\">Overtime 2(0)(<Strong>0.5)</Strong>:_______</font></td>")));
    const QStringList day{QStringLiteral("09:00<br>13:00"), QStringLiteral("13:00<br>13:30"), QStringLiteral("13:30<br>17:30")};
    const QStringList late{QStringLiteral("09:15<br>13:00"), QStringLiteral("13:00<br>13:30"), QStringLiteral("13:30<br>17:30")};
    const QStringList longDay = day + QStringList{QStringLiteral("17:30<br>19:30"), QStringLiteral("19:30<br>20:00")};
    EXPECT_EQ(sheetEvents(obrien), (QList<QStringList>{day, day, late, longDay, day, {}, {}}));
}

TEST_P(TimeRoad, AWeekOfTimeAndAttendanceOnANewSite)
{
    run([this](TfrmMainForm &form) {
        // The current area and its week: set on the administrator screen, which is not part of
        // the program, so written into the settings as that screen would.
        SetCurrentArea(QStringLiteral("Sales"));
        IniFile(GlobalIniFileName()).writeString(QStringLiteral("DravoltCurrentWeek"), QStringLiteral("Sales"),
                                                 WeekStart.toString(QStringLiteral("dd/MM/yyyy")));
        IniFile(GlobalIniFileName()).writeString(QStringLiteral("Dravolt"), QStringLiteral("Current"),
                                                 WeekStart.toString(QStringLiteral("dd/MM/yyyy")));
        // The overtime scheme the employees' settings name by default: the "&Overtime" item has
        // no screen, so its row is written as that screen would. By the day; two hours in band
        // 1 (OT1), up to four in band 2 (OT2).
        dmGlobal->dbsGlobalProd.execute(QStringLiteral("insert into toverTme (ASCHEME, LDAY, LTARGET, LOVERRIDE, BOT1HOURS, BOT2HOURS, "
                                                       "APAYOT1, APAYOT2, APAYOT3, APAYPREOT) values ('Day Hours', 'TRUE', 'FALSE', "
                                                       "'TRUE', 2, 4, 'OT1', 'OT2', 'OT3', 'MOR')"));
        // The week's sign-off and number, and the double week, come from the supervisor and
        // administrator screens, which are not part of the program: written as they would.
        IniFile(GlobalIniFileName()).writeBool(QStringLiteral("AreaSignedOff"), QStringLiteral("Sales"), true);
        IniFile(GlobalIniFileName()).writeInteger(QStringLiteral("Dravolt"), GetCurrentDatabaseName() + QStringLiteral("CurrentWeekNo"), 48);
        IniFile(GlobalIniFileName()).writeString(QStringLiteral("Dravolt"), QStringLiteral("DoubleWeek"), QStringLiteral("01/01/2024"));
        // The break rules of Day Details, from the administrator screen too: a new event of an
        // employee's day offers a break of 30 minutes to carve out of it.
        IniFile(GlobalIniFileName()).writeBool(QStringLiteral("Dravolt"), QStringLiteral("IncludeBreak"), true);
        IniFile(GlobalIniFileName()).writeInteger(QStringLiteral("Dravolt"), QStringLiteral("BreakLength"), RulesBreakMinutes);
        runSteps(form, {
                           {"company and employees", companyAndEmployees},
                           {"time and attendance on", walk::timeAndAttendanceMenu},
                           {"items on the bar", [this](TfrmMainForm &f) { walk::itemsOnTheBar(f, *dialogs, TimeItems); }},
                           {"pay and cost codes", payAndCostCodes},
                           {"template wizard", [this](TfrmMainForm &f) { templateWizard(f, *dialogs); }},
                           {"assign templates", [this](TfrmMainForm &f) { assignTemplates(f, *dialogs); }},
                           {"clocked week", clockedWeek},
                           {"second employee's week", secondEmployeesWeek},
                           {"lateness point settings", latenessPointSettings},
                           {"lateness history", latenessHistory},
                           {"payroll export", payrollExport},
                           {"pay sheet", [this](TfrmMainForm &f) { paySheet(f, opened); }},
                           {"supervisor sheets", [this](TfrmMainForm &f) { supervisorSheets(f, opened); }},
                       });
    });
}

INSTANTIATE_TEST_SUITE_P(Drivers, TimeRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
