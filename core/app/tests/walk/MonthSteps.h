#pragma once
// Steps that several walks take on the same screens, each as a user takes it: the leave year,
// bookings and the balances every screen shows (walk::holiday), time and attendance set up and
// a day clocked, pay formulas and the statistics return, an education record page, training
// plans and completions, a user-defined screen. Each step checks what it saved.

#include "WalkRoad.h"

#include "Aliases.h"
#include "Clock.h"
#include "GanttChart.h"
#include "d_EmpTrk.h"
#include "forms/fCmpTCrs.h"
#include "forms/fCmpTJob.h"
#include "forms/fCmpTSub.h"
#include "forms/fEmpDv.h"
#include "forms/fEmpTCom.h"
#include "forms/fEmpTCrs.h"
#include "forms/fEmpTJob.h"
#include "forms/fEmpTPl.h"
#include "forms/fPreferences.h"
#include "forms/fSchTrn.h"
#include "forms/fSiteSwitches.h"
#include "uConnections.h"
#include "Common.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBMemo.h"
#include "ExcelApplication.h"
#include "Field.h"
#include "IniFile.h"
#include "ModalWindows.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "uShared.h"
#include "Workbook.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_GblHR.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/MerovelNav.h"
#include "forms/fAbsDialogs.h"
#include "forms/fAbsenceSettings.h"
#include "forms/fCSO.h"
#include "forms/fCmpHExp.h"
#include "forms/fCmpHSch.h"
#include "forms/fCmpHSet.h"
#include "forms/fCmpPPD.h"
#include "forms/fCmpWork.h"
#include "forms/fCodePickers.h"
#include "forms/fCodes.h"
#include "forms/fEdtPerson.h"
#include "forms/fEmpAbs.h"
#include "forms/fEmpDay.h"
#include "forms/fEmpDts.h"
#include "forms/fEmpEdu.h"
#include "forms/fEmpPay.h"
#include "forms/fFmlaBuilder.h"
#include "forms/fGlbRecr.h"
#include "forms/fHolEntry.h"
#include "forms/fMainForm.h"
#include "forms/fNewAbsDay.h"
#include "forms/fOvertime.h"
#include "forms/fPayrollWeek.h"
#include "forms/fRecalc.h"
#include "forms/fWizEOY.h"
#include "forms/fWizTemp.h"
#include "forms/List.h"
#include "forms/Popuplist.h"
#include "forms/uGridPrint.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uShared.h"
#include "UserInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace walk {

// A walk whose steps write files and open them: the system drive is a folder of the test's own,
// and what the program would open in the desktop's programs is listed in `opened` instead.
class FilesRoad : public WalkRoad
{
protected:
    void SetUp() override
    {
        WalkRoad::SetUp();
        qputenv("KESTRUM_SYSTEM_DRIVE", testenv::newDir(QStringLiteral("drive")).toUtf8());
        SetShellOpener([this](const QString &path) {
            opened << path;
            return true;
        });
        office::SetDocumentOpener([this](const QString &path) {
            opened << path;
            return true;
        });
    }
    void TearDown() override
    {
        SetShellOpener({});
        office::SetDocumentOpener({});
        WalkRoad::TearDown();
    }
    QStringList opened;
};

// The week the time-and-attendance steps work through: Monday 1 December 2025 to Sunday 7
// December, payroll week 48.
inline QDate attendanceWeek()
{
    return QDate(2025, 12, 1);
}

// How many lines of the site's audit files are of that kind of change (any dataset) with that
// column and value: a save made once for each of several employees is there once for each.
inline qsizetype auditedTimes(const char *kind, const char *column, const QString &value)
{
    const QStringList lines = auditLines();
    return std::count_if(lines.cbegin(), lines.cend(), [&](const QString &line) {
        const QStringList v = auditValues(line);
        if (v.size() < 7)
            return false;
        return isLineOf(line, Saved{kind, v[6].toLatin1().constData(), column, value});
    });
}

// --- Time and attendance ------------------------------------------------------------------

// Runs an item of the Company bar as the user's click does.
inline void barItem(TfrmMainForm &form, const QString &text)
{
    if (!clickNavItem(form, QStringLiteral("olbbtnlstCompany"), text))
        ADD_FAILURE() << text.toStdString() << " is not on the Company bar";
}

// Adds a record on a code screen, typing its code in "Choose Paycode" as the screen asks.
inline void addCode(TfrmBaseCompany *page, const QString &code)
{
    testsupport::whenModal([code](QWidget *w) {
        auto *name = qobject_cast<TfrmName *>(w);
        ASSERT_NE(name, nullptr) << w->metaObject()->className();
        walk::shot(name, "choose-code");
        QTest::keyClicks(name->Edit1, code);
        name->cmdOK->click();
    });
    page->cmdAdd->click();
}

// The reporter's summary rows below its two heading rows: E1 with 3.00 days lost in one
// absence entry, E2 listed with none.
inline void expectSummaryOfE1AndE2(const QTableWidget *grid)
{
    QStringList found;
    for (int r = 2; r < grid->rowCount(); ++r) {
        const QString staffNo = grid->item(r, 0) ? grid->item(r, 0)->text() : QString();
        found << staffNo;
        if (staffNo == QLatin1String("E1")) {
            EXPECT_EQ(grid->item(r, 5)->text(), QStringLiteral("3.00")) << "Days Lost";
            EXPECT_EQ(grid->item(r, 6)->text(), QStringLiteral("1.00")) << "Absence Entries";
        } else if (staffNo == QLatin1String("E2")) {
            EXPECT_EQ(grid->item(r, 5)->text(), QStringLiteral("0.00")) << "Days Lost";
        }
    }
    EXPECT_TRUE(found.contains(QStringLiteral("E1")) && found.contains(QStringLiteral("E2"))) << found.join(u' ').toStdString();
}

// Site Switches from the Settings menu: the named boxes ticked as the administrator ticks them,
// then OK.
inline void tickSiteSwitches(TfrmMainForm &form, std::initializer_list<const char *> boxes)
{
    bool shown = false;
    whenModalIs<TfrmSiteSwitches>([&](TfrmSiteSwitches *w) {
        shown = true;
        for (const char *name : boxes) {
            auto *box = w->findChild<QCheckBox *>(QLatin1String(name));
            EXPECT_NE(box, nullptr) << name;
            if (box) {
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
                EXPECT_TRUE(box->isChecked()) << name;
            }
        }
        walk::shot(w, "site-switches");
        QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    });
    choose(form, "mnuSiteSwitches");
    ASSERT_TRUE(shown);
}

// The time-and-attendance menu, hidden on a new site: the first time, the office turns it on in
// Site Switches.
inline void timeAndAttendanceMenu(TfrmMainForm &form)
{
    QAction *menu = form.MenuItemByName(QStringLiteral("mnuDravolt"));
    ASSERT_NE(menu, nullptr);
    if (!menu->isVisible())
        tickSiteSwitches(form, {"chkTimeAndAttendance"});
    EXPECT_TRUE(menu->isVisible());
}

// The time-and-attendance items a payroll week needs: templates, week, pay codes, cost centres
// and the export.
inline const QStringList PayrollWeekItems{QStringLiteral("Work Templates"), QStringLiteral("Employee Week"),
                                          QStringLiteral("Pay Codes"), QStringLiteral("Cost Centres"),
                                          QStringLiteral("Payroll Export")};

// The user shows the given time-and-attendance items (hidden on a new site) on the Company bar through the bar manager;
// after the restart the bar (and the Company menu) offers them.
inline void itemsOnTheBar(TfrmMainForm &form, ScriptedDialogService &dialogs, const QStringList &items)
{
    bool edited = false;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !TfrmMainForm::IsToolbarManagerWindow(w) || edited)
                continue;
            edited = true;
            auto *bars = w->findChild<QListWidget *>(QStringLiteral("lstToolBars"));
            auto *buttons = w->findChild<QTreeWidget *>(QStringLiteral("lstComponents"));
            auto *visible = w->findChild<QPushButton *>(QStringLiteral("btnVisible"));
            auto *close = w->findChild<QPushButton *>(QStringLiteral("btnClose"));
            if (!bars || !buttons || !visible || !close) {
                ADD_FAILURE() << "the manager's controls";
                return;
            }
            const QList<QListWidgetItem *> company = bars->findItems(QStringLiteral("Company"), Qt::MatchExactly);
            if (company.size() == 1)
                testsupport::clickRow(bars, bars->indexFromItem(company.first()));
            shot(w, "toolbar-management");
            for (const QString &text : items) {
                const QList<QTreeWidgetItem *> item = buttons->findItems(text, Qt::MatchExactly, 0);
                if (item.size() != 1) {
                    ADD_FAILURE() << text.toStdString() << " in the manager's list of the Company bar";
                    continue;
                }
                EXPECT_EQ(item.first()->checkState(0), Qt::Unchecked) << text.toStdString();
                testsupport::clickItem(buttons, item.first());
                visible->click();
                EXPECT_EQ(item.first()->checkState(0), Qt::Checked) << text.toStdString();
            }
            close->click();
        }
    });
    user.start();
    choose(form, "mnuToolBarManagement");
    user.stop();
    ASSERT_TRUE(edited);
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes().first().text, QStringLiteral("Please restart for changes to take effect."));
    dialogs.clear();
    // The restart builds the bars again from the user's rows.
    form.BuildNavigationBars();
}

// The basic pay code, the default, and the Sales cost centre, typed on their screens; then the
// administrator sets the payroll week on Cost Centres: Sales, from 1 December, week 48, not
// signed off yet.
inline void codesAndPayrollWeek(TfrmMainForm &form)
{
    barItem(form, QStringLiteral("Pay Codes"));
    auto *pay = openedChild<TfrmPayCodes>(form);
    ASSERT_NE(pay, nullptr) << "Pay Codes";
    addCode(pay, QStringLiteral("BAS"));
    typeText(pay->edtDescription, QStringLiteral("Fitter"));
    pay->chkDefault->click();
    pay->cmdSave->click();
    pay->parentWidget()->close();

    barItem(form, QStringLiteral("Cost Centres"));
    auto *areas = openedChild<TfrmAreaCodes>(form);
    ASSERT_NE(areas, nullptr) << "Cost Centres";
    addCode(areas, QStringLiteral("3"));
    typeText(areas->edtDescription, QStringLiteral("Sales"));
    areas->cmdSave->click();
    bool shown = false;
    testsupport::whenModal([&shown](QWidget *w) {
        auto *d = qobject_cast<TfrmPayrollWeek *>(w);
        ASSERT_NE(d, nullptr) << w->metaObject()->className();
        shown = true;
        EXPECT_EQ(d->cboArea->findText(QStringLiteral("Sales")), 0);
        choose(d->cboArea, QStringLiteral("Sales"));
        typeDate(d->dtpWeek, attendanceWeek());
        typeNumber(d->spnWeekNo, 48);
        typeDate(d->dtpDoubleWeek, attendanceWeek());
        EXPECT_FALSE(d->chkSignedOff->isChecked());
        walk::shot(d, "payroll-week");
        d->cmdOK->click();
    });
    areas->cmdPayrollWeek->click();
    EXPECT_TRUE(shown);
    areas->parentWidget()->close();
    EXPECT_EQ(GetCurrentArea(), QStringLiteral("Sales"));
    EXPECT_FALSE(IsAreaSignedOff(QStringLiteral("Sales")));
}

// "Overtime Schemes" from the Work Template page: "Day Hours", the scheme an employee's
// settings name by default, by the day, two hours in band 1 (OT1), up to four in band 2 (OT2).
inline void overtimeScheme(TfrmMainForm &form)
{
    barItem(form, QStringLiteral("Work Templates"));
    auto *page = openedChild<TfrmCmpWork>(form);
    ASSERT_NE(page, nullptr) << "Work Template";
    page->cmdOvertime->click();
    QApplication::processEvents();
    auto *schemes = openedChild<TfrmOvertime>(form);
    ASSERT_NE(schemes, nullptr) << "Overtime Schemes";
    addCode(schemes, QStringLiteral("Day Hours"));
    ASSERT_EQ(dmGlobal->qryOverTme.state(), dsInsert);
    for (const auto &[edit, text] : {std::pair{schemes->edtBand1, "2"}, std::pair{schemes->edtBand2, "4"},
                                     std::pair{schemes->edtPay1, "OT1"}, std::pair{schemes->edtPay2, "OT2"},
                                     std::pair{schemes->edtPay3, "OT3"}, std::pair{schemes->edtPayMorning, "MOR"}})
        typeText(edit, QLatin1String(text));
    schemes->cmdSave->click();
    EXPECT_NE(dmGlobal->qryOverTme.state(), dsInsert);
    schemes->parentWidget()->close();
    EXPECT_EQ(dmGlobal->dbsGlobalProd.scalar(QStringLiteral("select APAYOT2 from toverTme where ASCHEME = 'Day Hours'")).toString(),
              QStringLiteral("OT2"));
}

// The template wizard: "Day", one week from 1 December, 09:00 for 8 hours with a lunch,
// Monday to Friday; then the current employee is given its cycle on "Assign Employee Templates".
inline void templateAndEmployee(TfrmMainForm &form, ScriptedDialogService &dialogs, const char *staffNo)
{
    timeAndAttendanceMenu(form);
    barItem(form, QStringLiteral("Work Templates"));
    auto *page = openedChild<TfrmCmpWork>(form);
    ASSERT_NE(page, nullptr);
    bool finished = false;
    testsupport::whenModal([&](QWidget *w) {
        auto *wizard = qobject_cast<TfrmWizTemp *>(w);
        ASSERT_NE(wizard, nullptr) << w->metaObject()->className();
        typeText(wizard->edtName, QStringLiteral("Day"));
        typeDate(wizard->dtpStart, attendanceWeek());
        wizard->cmdNext->click();
        wizard->cmdNext->click();
        wizard->cmdNext->click();
        finished = true;
    });
    page->cmdWizard->click();
    ASSERT_TRUE(finished);
    dialogs.clear(); // "Cycle Template Day has now been Created"
    page->parentWidget()->close();

    current(staffNo);
    dialogs.enqueue(DialogService::Yes); // overwrite the current week
    testsupport::whenModal([](QWidget *w) {
        auto *d = qobject_cast<TfrmEdtPerson *>(w);
        ASSERT_NE(d, nullptr) << w->metaObject()->className();
        testsupport::chooseByKeys(d->cboTemplate, QStringLiteral("Day"));
        d->cmdOK->click();
    });
    choose(form, "mnuEmpTemp");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dialogs.clear(); // the question and "The current Template has now been overwritten ..."
    EXPECT_EQ(emp().scalar(QStringLiteral("select AOvertime from tweektpl where StaffNo = :s"), {{QStringLiteral("s"), QLatin1String(staffNo)}}).toString(), QStringLiteral("Day Hours"));
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from ttplWeek where StaffNo = :s"), {{QStringLiteral("s"), QLatin1String(staffNo)}}).toInt(), 7);
}

// One clocked event as the user adds it on Day Details.
struct Clocking
{
    QTime start, end;
    const char *event;
    int breakMinutes = 0; // a break carved out of its end, of the length the break rules offer
};

// A planned event whose start the user changes on Day Details (a late arrival).
struct NewStart
{
    int row; // in the day's list, first event 0
    QTime start;
};

// The break rules of the site ([Dravolt] IncludeBreak, BreakLength): a new event of an
// employee's day offers "Break Included?" ticked, with a break of 30 minutes.
constexpr int RulesBreakMinutes = 30;

// "Employee Week" for a day of the current employee: Day Details opens on the day's planned
// events; each start is changed with "Edit Event", each clocking added with "Add Event", and
// the day is recalculated after each.
inline void clockDay(TfrmMainForm &form, const QDate &day, const QList<Clocking> &clockings, QString *totals = nullptr,
              const QList<NewStart> &starts = {})
{
    bool opened = false;
    whenModalIs<TfrmSelectdates>([&](TfrmSelectdates *dates) {
        shot(dates, "choose-day");
        typeDate(dates->dtpStartdate, day);
        whenModalIs<TfrmEmpDay>([&](TfrmEmpDay *details) {
            opened = true;
            shot(details, "day-details");
            for (const NewStart &n : starts) {
                ASSERT_LT(n.row, details->lstDay->topLevelItemCount());
                testsupport::clickItem(details->lstDay, details->lstDay->topLevelItem(n.row));
                whenModalIs<TfrmEdtDay>([n](TfrmEdtDay *edit) {
                    shot(edit, "edit-event");
                    // Editing offers no break.
                    EXPECT_TRUE(edit->chkBreakIncluded->isHidden());
                    typeTime(edit->dtpStart, n.start);
                    edit->cmdOK->click();
                });
                details->cmdEdtEvent->click();
            }
            for (const Clocking &c : clockings) {
                whenModalIs<TfrmEdtDay>([c](TfrmEdtDay *edit) {
                    // The break rules offer the break ticked, with their length.
                    EXPECT_FALSE(edit->chkBreakIncluded->isHidden());
                    EXPECT_TRUE(edit->chkBreakIncluded->isChecked());
                    EXPECT_EQ(edit->spnBreak->value(), RulesBreakMinutes);
                    typeTime(edit->dtpStart, c.start);
                    typeTime(edit->dtpEnd, c.end);
                    typeText(edit->edtEvent, QLatin1String(c.event));
                    if (c.breakMinutes > 0) {
                        choose(edit->cboBreakAt, QStringLiteral("End of Event"));
                        typeNumber(edit->spnBreak, c.breakMinutes);
                        shot(edit, "edit-day-break");
                    } else {
                        testsupport::click(edit->chkBreakIncluded); // no break
                        shot(edit, "edit-day");
                    }
                    edit->cmdOK->click();
                });
                details->cmdAddAtEnd->click();
            }
            if (totals)
                *totals = details->lblTotal->text() + QLatin1Char('|') + details->lblPaid->text();
            shot(details, "day-details-clocked");
            details->cmdExit->click();
        });
        dates->cmdOK->click();
    });
    barItem(form, QStringLiteral("Employee Week"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(opened) << day.toString(Qt::ISODate).toStdString();
}

// The day rows of an employee's week as a user reads them: day, paid, basic, morning, OT1, OT2.
inline QStringList weekFigures(const char *staffNo)
{
    QStringList rows;
    for (const QVariantList &r : emp().select(QStringLiteral("select DDayOfWeek, IActualHours, IHours, NMorningOT, NOT1, NOT2 from ttplWeek "
                                                             "where StaffNo = :s order by DDayOfWeek"),
                                              {{QStringLiteral("s"), QLatin1String(staffNo)}})
                                      .rows)
        rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(r.value(0).toDateTime().date().toString(QStringLiteral("ddd")))
                    .arg(r.value(1).toInt())
                    .arg(r.value(2).toDouble())
                    .arg(r.value(3).toDouble())
                    .arg(r.value(4).toDouble())
                    .arg(r.value(5).toDouble());
    for (const QVariantList &r : emp().select(QStringLiteral("select IActualHours, NWeekHours, NMorningOT, NOT1, NOT2 from tempWork "
                                                             "where StaffNo = :s"),
                                              {{QStringLiteral("s"), QLatin1String(staffNo)}})
                                      .rows)
        rows << QStringLiteral("Week %1 %2 %3 %4 %5")
                    .arg(r.value(0).toInt())
                    .arg(r.value(1).toDouble())
                    .arg(r.value(2).toDouble())
                    .arg(r.value(3).toDouble())
                    .arg(r.value(4).toDouble());
    return rows;
}

// --- Pay ----------------------------------------------------------------------------------

// The site's administrator (the first start's user) allows pay formulas on Company Pay
// Periods.
inline void allowFormulas(TfrmMainForm &form)
{
    bool shown = false;
    whenModalIs<TfrmCmpPPD>([&](TfrmCmpPPD *d) {
        shown = true;
        ASSERT_TRUE(d->chkAllowFormula->isVisible()) << "the administrator's switch";
        if (!d->chkAllowFormula->isChecked())
            d->chkAllowFormula->click();
        walk::shot(d, "periods", "pay-");
        d->cmdOK->click();
    });
    choose(form, "mnuCompanyPayPeriods");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(IniFile(GlobalIniFileName()).readBool(QStringLiteral("General"), QStringLiteral("AllowFormula"), false));
}

// Answers the formula component's editor window with a name and a formula.
inline void whenEditorShown(const QString &name, const QString &formula, int tries = 400)
{
    testsupport::whenModal([=](QWidget *w) {
        if (w->objectName() != QLatin1String("frmFormulaEditor")) {
            if (tries > 0)
                QTimer::singleShot(5, [=] { whenEditorShown(name, formula, tries - 1); });
            return;
        }
        auto *nameEdit = w->findChild<QLineEdit *>(QStringLiteral("edtName"));
        auto *text = w->findChild<QPlainTextEdit *>(QStringLiteral("memFormula"));
        ASSERT_TRUE(nameEdit && text);
        QTest::keyClicks(nameEdit, name);
        QTest::keyClicks(text, formula);
        w->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
}

// 10 % for everyone from 2025 by the global update; E1's new record then gets the formula
// "NPay / 13", created and assigned to the monthly period from the pay page.
inline void raiseWithFormula(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    current("E1");
    choose(form, "mnuPayHistory");
    auto *f = openedChild<TfrmEmpPay>(form);
    ASSERT_NE(f, nullptr) << "Pay Details";
    EXPECT_FALSE(f->btnAssignFormula->isHidden());
    Query &pay = dmEmpHst->qryEmpPay;
    walk::globalPayUpdate(*f, dialogs, QStringLiteral("% Increase of Pay"), QStringLiteral("10"), QDate(2025, 1, 1),
                          QStringLiteral("Review"));
    dialogs.clear(); // the update says how it went
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from PayHist where NPay = 28600 and AReason = 'Review'")).toInt(),
              emp().scalar(QStringLiteral("select count(*) from Master")).toInt());
    ASSERT_DOUBLE_EQ(pay.fieldByName(QStringLiteral("NPay")).asFloat(), 28600) << "the page shows the current record";

    f->cmdEdit->click();
    bool built = false;
    whenModalIs<TfrmFmlaBuilder>([&](TfrmFmlaBuilder *b) {
        built = true;
        EXPECT_TRUE(b->rbCreate->isChecked()) << "nothing assigned yet";
        whenEditorShown(QStringLiteral("Thirteen Periods"), QStringLiteral("NPay / 13"));
        b->btnOK->click(); // creates the formula; the builder stays open to assign it
        EXPECT_TRUE(b->rbAssign->isChecked());
        choose(b->cboName, QStringLiteral("Thirteen Periods"));
        walk::shot(b, "formula", "pay-");
        b->btnOK->click();
    });
    f->btnAssignFormula->click();
    EXPECT_TRUE(built);
    EXPECT_NEAR(pay.fieldByName(QStringLiteral("MonthlyPay")).asFloat(), 2200, 0.005);
    f->cmdSave->click();
    EXPECT_EQ(pay.state(), dsBrowse);
    dialogs.clear();
    EXPECT_NEAR(emp().scalar(QStringLiteral("select MonthlyPay from PayHist where StaffNo = 'E1' and NPay = 28600")).toDouble(), 2200,
                0.005);
    walk::shot(f, "details", "pay-");
    f->parentWidget()->close();
}

// The statistics return for the first quarter of 2025 into the template the new site has.
inline void statisticsReturn(TfrmMainForm &form, ScriptedDialogService &dialogs, const QString &company)
{
    ASSERT_TRUE(QFile::exists(GetGlobalSystemDirectory() + QStringLiteral("cso.xls"))) << "the new site's template";
    const QString out = testenv::newDir(QStringLiteral("payreturn")) + QStringLiteral("/return.xls");
    QStringList opened;
    office::SetDocumentOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    bool ran = false;
    whenModalIs<TfrmCSO>([&](TfrmCSO *screen) {
        ran = true;
        dialogs.clear();
        EXPECT_TRUE(screen->cmdExcel->isEnabled()) << "the template is there";
        typeDate(screen->dtpStart, QDate(2025, 1, 1));
        typeDate(screen->dtpEnd, QDate(2025, 3, 31));
        // The tax year typed over the one the box shows, then Tab.
        tabInto(screen->cbTaxYear);
        screen->cbTaxYear->lineEdit()->selectAll();
        QTest::keyClicks(screen->cbTaxYear, QStringLiteral("2025"));
        testsupport::leave(screen->cbTaxYear);
        EXPECT_EQ(screen->cbTaxYear->currentText(), QStringLiteral("2025"));
        screen->xpButton1->click();
        dialogs.clear(); // a site without payroll figures is told so
        EXPECT_EQ(screen->edtQuarter->text(), QStringLiteral("1"));
        EXPECT_EQ(screen->edtName->text(), company);
        typeText(screen->edtDlcName, QStringLiteral("Sam Walsh"));
        dialogs.enqueue(out);
        screen->cmdFile->click();
        dialogs.clear(); // the file chosen
        screen->cmdExcel->click();
        EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.boxes().value(0).text.toStdString();
        walk::shot(screen, "return", "pay-");
        screen->xpButton2->click();
    });
    choose(form, "mnuCSO");
    office::SetDocumentOpener(nullptr);
    ASSERT_TRUE(ran);
    EXPECT_EQ(opened, QStringList{out});
    const office::WorkbookData back = office::readWorkbook(out);
    ASSERT_EQ(back.sheets.size(), 4);
    const office::Sheet &page1 = back.sheets.at(0);
    ASSERT_EQ(page1.name, QStringLiteral("PAGE1"));
    const auto at = [&](int row, int column) {
        const office::Cell *c = page1.find(row, column);
        return c ? c->value : QVariant();
    };
    EXPECT_EQ(at(7, 5), QVariant(2025.0));
    EXPECT_EQ(at(7, 10), QVariant(1.0));
    EXPECT_EQ(at(14, 6), QVariant(company));
    EXPECT_EQ(at(61, 3), QVariant(QStringLiteral("Sam Walsh")));
    EXPECT_EQ(at(14, 2), QVariant(QStringLiteral("Name"))) << "the template's own label beside it";
    EXPECT_EQ(back.sheets.at(1).find(9, 7) ? back.sheets.at(1).find(9, 7)->value.toString() : QString(), QStringLiteral("0"))
        << "the head count cell of the first part";
}

// --- Record pages ---------------------------------------------------------------------------

// The education page of two employees: one establishment each, saved, then read back on the
// page opened again.
inline void educationPages(TfrmMainForm &form, ScriptedDialogService &dialogs, const std::function<void(const char *)> &shot = {})
{
    const struct
    {
        const char *staffNo, *type, *name;
        QDate from, to;
    } schools[] = {{"E1", "University", "Trinity College", QDate(1998, 9, 1), QDate(2002, 6, 30)},
                   {"E2", "College", "Cork Institute", QDate(2005, 9, 1), QDate(2008, 6, 30)}};
    // The establishment types are kept in their list; the type box takes a picked entry only.
    for (const auto &s : schools) {
        dialogs.enqueue(DialogService::Yes); // "Add it to the list?"
        AddLookupEntry(QStringLiteral("Establishment Type"), QLatin1String(s.type));
    }
    dialogs.clear();
    for (const auto &s : schools) {
        SCOPED_TRACE(s.staffNo);
        current(s.staffNo);
        chooseScreen(form, 570);
        auto *f = openedChild<TfrmEmpEdu>(form);
        ASSERT_NE(f, nullptr) << "Employee Education Details";
        f->cmdAdd->click();
        ASSERT_EQ(dmEmpDts->qryEmpEdu.state(), dsInsert);
        pick(f->popType, QLatin1String(s.type));
        typeText(f->edtName, QLatin1String(s.name));
        typeDate(f->dtpFrom, s.from);
        typeDate(f->dtpTo, s.to);
        f->cmdSave->click();
        EXPECT_EQ(dmEmpDts->qryEmpEdu.state(), dsBrowse);
        f->parentWidget()->close();
    }
    for (const auto &s : schools) {
        SCOPED_TRACE(s.staffNo);
        current(s.staffNo);
        chooseScreen(form, 570);
        auto *f = openedChild<TfrmEmpEdu>(form);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->edtName->text(), QLatin1String(s.name));
        EXPECT_EQ(f->edtType->text(), QLatin1String(s.type));
        const ResultSet rows = emp().select(QStringLiteral("select AName, DFrom, DTo from edestab where StaffNo = :s"), {{QStringLiteral("s"), QLatin1String(s.staffNo)}});
        ASSERT_EQ(rows.rows.size(), 1);
        EXPECT_EQ(rows.rows[0].value(0).toString(), QLatin1String(s.name));
        EXPECT_EQ(rows.rows[0].value(1).toDateTime().date(), s.from);
        EXPECT_EQ(rows.rows[0].value(2).toDateTime().date(), s.to);
        if (shot)
            shot("education");
        f->parentWidget()->close();
    }
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
}

// --- Training -----------------------------------------------------------------------------

// The plan rows of an employee as "subject due-date", in subject order.
inline QStringList planOf(const char *staffNo)
{
    QStringList rows;
    for (const QVariantList &r : emp().select(QStringLiteral("select ASubject, DCompleteBy from TEmpTpl where StaffNo = :s order by ASubject"),
                                              {{QStringLiteral("s"), QLatin1String(staffNo)}})
                                     .rows)
        rows << r.value(0).toString() + QLatin1Char(' ') + r.value(1).toDateTime().date().toString(Qt::ISODate);
    return rows;
}

// The two job titles of the office's list, added as the list's own entry adds them.
inline void jobTitles(TfrmMainForm &)
{
    for (const char *title : {"Rigger", "Welder"})
        ASSERT_TRUE(AddLookupEntry(QStringLiteral("JobTitle"), QLatin1String(title))) << title;
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from LookUp where AType = 'JobTitle'")).toInt(), 2);
}

// "Safety": Ladders (due 30 days after planning, 150.00, 2 days long, a year's expiry) and Ropes
// (due in 60 days, 40.00, 1 day, no expiry), required of riggers.
inline void course(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    choose(form, "TrainingCourses1");
    auto *f = openedChild<TfrmCmpTCrs>(form);
    ASSERT_NE(f, nullptr) << "Training Courses";
    shot(&form, "course");
    f->cmdAdd->click();
    typeText(f->edtCourse, QStringLiteral("Safety"));
    const struct
    {
        const char *subject, *completion, *cost, *expiry, *duration;
    } subjects[] = {{"Ladders", "30", "150", "365", "2"}, {"Ropes", "60", "40", "0", "1"}};
    for (const auto &s : subjects) {
        bool shown = false;
        testsupport::whenModal([&](QWidget *w) {
            auto *d = qobject_cast<TfrmCmpTSub *>(w);
        shot(w, "TfrmCmpTSub");
            ASSERT_NE(d, nullptr) << w->objectName().toStdString();
            shown = true;
            typeText(d->edtSubject, QLatin1String(s.subject));
            typeText(d->edtCompletion, QLatin1String(s.completion));
            typeText(d->edtCost, QLatin1String(s.cost));
            typeText(d->edtExpiry, QLatin1String(s.expiry));
            typeText(d->edtDuration, QLatin1String(s.duration));
            d->cmdok->click();
        });
        f->cmdAddSubject->click();
        EXPECT_TRUE(shown) << s.subject;
    }
    // Where the subject box loses its focus (a real display), the new subject is offered for
    // the Subject list; the scripted answer is the default.
    for (const auto &box : dialogs.boxes())
        EXPECT_EQ(box.text, MessageText(658));
    dialogs.clear();
    testsupport::whenModal([](QWidget *w) {
        auto *d = qobject_cast<TfrmCmpTJobAll *>(w);
        shot(w, "TfrmCmpTJobAll");
        ASSERT_NE(d, nullptr) << w->objectName().toStdString();
        ASSERT_EQ(d->lstJobs->count(), 2);
        EXPECT_EQ(d->lstJobs->item(0)->text(), QStringLiteral("Rigger"));
        testsupport::clickRow(d->lstJobs, d->lstJobs->model()->index(0, 0));
        d->cmdok->click();
    });
    f->cmdAddJob->click();
    f->cmdSave->click();
    const ResultSet rows = hr().select(QStringLiteral("select s.ASubject, s.ICompletionPeriod, s.BCost, s.IExpiryPeriod from tCmpTSub s "
                                                      "join tCmpTCrs c on c.ICourseID = s.ICourseID where c.ACourse = 'Safety' order by s.ASubject"));
    ASSERT_EQ(rows.rows.size(), 2);
    EXPECT_EQ(rows.rows[0].value(1).toInt(), 30);
    EXPECT_DOUBLE_EQ(rows.rows[0].value(2).toDouble(), 150.0);
    EXPECT_EQ(rows.rows[0].value(3).toInt(), 365);
    EXPECT_EQ(rows.rows[1].value(0).toString(), QStringLiteral("Ropes"));
    EXPECT_DOUBLE_EQ(rows.rows[1].value(2).toDouble(), 40.0);
    EXPECT_EQ(hr().scalar(QStringLiteral("select AJobTitle from tCmpTJob")).toString(), QStringLiteral("Rigger"));
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
    f->parentWidget()->close();
}

// System Preferences: training completions work out their payroll cost.
inline void trainingCostPreference(TfrmMainForm &form)
{
    bool shown = false;
    testsupport::whenModal([&](QWidget *w) {
        auto *d = qobject_cast<TfrmPreferences *>(w);
        shot(w, "TfrmPreferences");
        ASSERT_NE(d, nullptr) << w->objectName().toStdString();
        shown = true;
        if (!d->chkCalcTrnCost->isChecked())
            d->chkCalcTrnCost->click();
        d->cmdOK->click();
    });
    choose(form, "SystemPreferences1");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(GetCalcTrainingCost());
}

// The plan page of an employee without a plan: the course planned through "Courses" for them alone from seventy days ago, so
// each subject is due its completion period later: Ladders forty days ago, Ropes ten days ago;
// scheduled twelve days ago.
inline void planPage(TfrmMainForm &form, const char *staffNo)
{
    current(staffNo);
    choose(form, "mnuTrainingPlanner");
    auto *f = openedChild<TfrmEmpTPl>(form);
    ASSERT_NE(f, nullptr) << "Training Planner";
    shot(&form, "training-planner");
    EXPECT_EQ(dmEmpHst->qryEmpTpl.recordCount(), 0);
    bool shown = false;
    testsupport::whenModal([&](QWidget *w) {
        auto *d = qobject_cast<TfrmEmpTCrs *>(w);
        shot(w, "TfrmEmpTCrs");
        ASSERT_NE(d, nullptr) << w->objectName().toStdString();
        shown = true;
        choose(d->cboCourse, QStringLiteral("Safety"));
        EXPECT_EQ(d->lstSubjects->count(), 2);
        // On its circle: a radio button takes a click on its circle and caption only.
        QTest::mouseClick(d->rbCurrent, Qt::LeftButton, {}, QPoint(8, d->rbCurrent->height() / 2));
        EXPECT_TRUE(d->rbCurrent->isChecked());
        typeDate(d->dtpCompleteBy, wallclock::today().addDays(-70));
        typeDate(d->dtpScheduled, wallclock::today().addDays(-12));
        d->cmdok->click();
    });
    f->cmdCourses->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(planOf(staffNo), (QStringList{QStringLiteral("Ladders ") + wallclock::today().addDays(-40).toString(Qt::ISODate),
                                         QStringLiteral("Ropes ") + wallclock::today().addDays(-10).toString(Qt::ISODate)}));
    EXPECT_EQ(dmEmpHst->qryEmpTpl.recordCount(), 2);

    // The planner chart of the employee: a bar a subject from the scheduled day for its duration,
    // Ladders 2 days and Ropes 1.
    const auto saved = TfrmSchTrn::RunDialog();
    bool charted = false;
    TfrmSchTrn::RunDialog() = [&](QDialog &dialog) {
        auto *chart = qobject_cast<TfrmSchTrn *>(&dialog);
        if (!chart)
            return 0;
        charted = true;
        chart->show();
        QApplication::processEvents();
        shot(chart, "TfrmSchTrn");
        GanttChart *g = chart->schTraining;
        QStringList bars;
        for (int i = 0; i < g->barCount(); ++i)
            bars << QStringLiteral("%1 %2 %3").arg(g->bar(i).caption, g->bar(i).start.toString(Qt::ISODate), g->bar(i).end.toString(Qt::ISODate));
        bars.sort();
        EXPECT_EQ(bars, (QStringList{QStringLiteral("Ladders %1 %2").arg(wallclock::today().addDays(-12).toString(Qt::ISODate), wallclock::today().addDays(-10).toString(Qt::ISODate)),
                                     QStringLiteral("Ropes %1 %2").arg(wallclock::today().addDays(-12).toString(Qt::ISODate), wallclock::today().addDays(-11).toString(Qt::ISODate))}));
        chart->tbnClose->trigger();
        return chart->result();
    };
    f->cmdSched->click();
    TfrmSchTrn::RunDialog() = saved;
    EXPECT_TRUE(charted);
    f->parentWidget()->close();
}

// The employee completes Ladders twenty days ago with 25.00 of extra cost: a history row of cost
// 150.00 and 25.00 added, the payroll cost of its 2 days, expiring 365 days after the course;
// the plan keeps `planAfter`.
inline void completeOne(TfrmMainForm &form, const char *staffNo, double payrollCost, const QStringList &planAfter)
{
    current(staffNo);
    choose(form, "mnuTrainingPlanner");
    auto *f = openedChild<TfrmEmpTPl>(form);
    ASSERT_NE(f, nullptr) << "Training Planner";
    shot(&form, "training-planner");
    ASSERT_TRUE(dmEmpHst->qryEmpTpl.locate(QStringLiteral("ASubject"), QStringLiteral("Ladders")));
    bool shown = false;
    testsupport::whenModal([&](QWidget *w) {
        auto *d = qobject_cast<TfrmEmpTCom *>(w);
        shot(w, "TfrmEmpTCom");
        ASSERT_NE(d, nullptr) << w->objectName().toStdString();
        shown = true;
        typeDate(d->dtpDate, wallclock::today().addDays(-20));
        choose(d->cboCompleted, d->cboCompleted->itemText(0));
        typeText(d->edtAddCost, QStringLiteral("25"));
        d->cmdok->click();
    });
    f->cmdComplete->click();
    EXPECT_TRUE(shown);
    const ResultSet h = emp().select(QStringLiteral("select ASubject, DDate, ExpiryDate, NCost, Completed, NAddCost, NCalcCost from Training where StaffNo = :s"),
                                   {{QStringLiteral("s"), QLatin1String(staffNo)}});
    ASSERT_EQ(h.rows.size(), 1);
    EXPECT_EQ(h.rows[0].value(0).toString(), QStringLiteral("Ladders"));
    EXPECT_EQ(h.rows[0].value(1).toDateTime().date(), wallclock::today().addDays(-20));
    EXPECT_EQ(h.rows[0].value(2).toDateTime().date(), wallclock::today().addDays(-20 + 365));
    EXPECT_DOUBLE_EQ(h.rows[0].value(3).toDouble(), 150.0);
    EXPECT_EQ(h.rows[0].value(4).toString(), QStringLiteral("Yes"));
    EXPECT_DOUBLE_EQ(h.rows[0].value(5).toDouble(), 25.0);
    EXPECT_DOUBLE_EQ(h.rows[0].value(6).toDouble(), payrollCost);
    EXPECT_EQ(planOf(staffNo), planAfter);
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
    f->parentWidget()->close();
}

// --- A user-defined screen and a new start ------------------------------------------------------

// The site's own table and its user-defined screen "Company Cars": rows a site enters
// directly, as no screen of the program makes a table.
inline void carsScreen(TfrmMainForm &)
{
    {
        Database employee;
        employee.setDatabaseName(aliases::Employee());
        employee.open();
        employee.execute(QStringLiteral("create table TCars (StaffNo varchar(20), IKey integer, AMake varchar(30))"));
    }
    RequireSystemDatabase(aliases::GlobalProd())
        .execute(QStringLiteral("insert into tdvscrn (ASCREENCAPTION, ATABLENAME) values ('Company Cars', 'TCars')"));
}

// Clicks the item of the Custom navigation group with that text, as the user clicks it.
inline bool clickCustomItem(TfrmMainForm &form, const QString &text)
{
    TMerovelNav *nav = form.NavigationBar();
    const int custom = nav->groupOfList(QStringLiteral("olbbtnlstCustom"));
    TNavItemList *list = custom >= 0 ? nav->groupList(custom) : nullptr;
    for (int i = 0; list && i < list->navigationItemCount(); ++i) {
        if (list->navigationItemText(i) == text) {
            QListWidget *view = list->view();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(view->item(i)).center());
            return true;
        }
    }
    return false;
}

// "Company Cars" from its item of the Custom group for E1. Opened without a design, it shows
// no field: the screen designer (the maker's user QOR) places an edit of the make and its
// label first; the screen opened again shows them, a car typed into the edit is saved and
// read back when the item opens the screen again.
inline void customScreenFromItsItem(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    chooseScreen(form, 590);
    current("E1");
    ASSERT_TRUE(clickCustomItem(form, QStringLiteral("Company Cars"))) << "Custom > Company Cars";
    dialogs.clear();
    auto *screen = openedChild<TfrmEmpDv>(form);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Company Cars"));
    for (const DBEdit *e : screen->findChildren<DBEdit *>())
        EXPECT_NE(e->dataField().compare(QLatin1String("AMake"), Qt::CaseInsensitive), 0) << "no design yet";
    const QString edit = designEdit(screen, QStringLiteral("AMake"), QStringLiteral("Make"));
    ASSERT_FALSE(edit.isEmpty());
    EXPECT_EQ(dmEmpHst->qryEmpDv.state(), dsBrowse) << "the design changed no data";
    dialogs.enqueue(DialogService::No);
    screen->parentWidget()->close();
    dialogs.clear();

    ASSERT_TRUE(clickCustomItem(form, QStringLiteral("Company Cars")));
    dialogs.clear();
    screen = openedChild<TfrmEmpDv>(form);
    ASSERT_NE(screen, nullptr);
    auto *make = screen->findChild<DBEdit *>(edit);
    ASSERT_NE(make, nullptr) << "the designed edit";
    bool labelled = false;
    for (QLabel *label : screen->findChildren<QLabel *>())
        labelled = labelled || label->text() == QStringLiteral("Make");
    EXPECT_TRUE(labelled) << "the designed label";
    Query &cars = dmEmpHst->qryEmpDv;
    QTest::mouseClick(screen->cmdAdd, Qt::LeftButton);
    ASSERT_EQ(cars.state(), dsInsert);
    typeText(make, QStringLiteral("Volvo"));
    QTest::mouseClick(screen->cmdSave, Qt::LeftButton);
    EXPECT_EQ(cars.state(), dsBrowse);
    walk::shot(screen, "company-cars", "customisation-");
    screen->parentWidget()->close();
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TCars where StaffNo = 'E1' and AMake = 'Volvo'")).toInt(), 1);

    ASSERT_TRUE(clickCustomItem(form, QStringLiteral("Company Cars")));
    dialogs.clear();
    screen = openedChild<TfrmEmpDv>(form);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(dmEmpHst->qryEmpDv.recordCount(), 1);
    make = screen->findChild<DBEdit *>(edit);
    ASSERT_NE(make, nullptr);
    EXPECT_EQ(make->text(), QStringLiteral("Volvo"));
    screen->parentWidget()->close();
}

// A new start in this process: the data modules of the last start (children of the
// application) are freed, newest first, so that the next start makes its own.
inline void freeLastStart()
{
    const QObjectList children = qApp->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        if ((*it)->objectName().startsWith(QLatin1String("dm")))
            delete *it;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// --- Holidays and their balances ------------------------------------------------------------
namespace holiday {

// A leave year that has ended, so that nothing here depends on the day the test runs.
constexpr int LeaveYear = 2025;

inline QDate day(int m, int d, int y = LeaveYear)
{
    return QDate(y, m, d);
}

inline double master(const char *column, const char *staffNo)
{
    return emp()
        .scalar(QStringLiteral("select %1 from Master where StaffNo = :s").arg(QLatin1String(column)), {{QStringLiteral("s"), QLatin1String(staffNo)}})
        .toDouble();
}

// The day rows of the absence that starts on `start`: "dd/MM=duration".
inline QStringList dayRows(const char *staffNo, const QDate &start)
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
inline QVariantMap absence(const char *staffNo, const QDate &start)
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

inline Balance bookedBalance(const char *staffNo)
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

inline double shown(const QString &text)
{
    // "16.50" or "16.50 Days"
    return text.trimmed().section(QLatin1Char(' '), 0, 0).toDouble();
}

// Clicks a section of a header as the user does.
inline void clickSection(QHeaderView *header, int section)
{
    const int at = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    const QPoint point = header->orientation() == Qt::Vertical ? QPoint(header->viewport()->width() / 2, at)
                                                               : QPoint(at, header->viewport()->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
}

using testsupport::doubleClickRow;

// Acts on the first modal dialog of that name, passing over any other shown before it.
inline void whenDialogNamed(const QString &name, const std::function<void(QDialog *)> &act, int tries = 400)
{
    testsupport::whenModal([name, act, tries](QWidget *w) {
        auto *dialog = qobject_cast<QDialog *>(w);
        if (dialog && dialog->objectName() == name)
            act(dialog);
        else if (tries > 0)
            QTimer::singleShot(5, [name, act, tries] { whenDialogNamed(name, act, tries - 1); });
    });
}


using walk::tickSiteSwitches;

// The holiday planner grid's menu item, there to choose. The item is a site option, off on a new
// site: the first time, the office turns it on in Site Switches.
inline QAction *plannerGridItem(TfrmMainForm &form)
{
    QAction *item = form.MenuItemByName(QStringLiteral("mnuNewAbsences"));
    EXPECT_NE(item, nullptr);
    if (item && !item->isVisible())
        tickSiteSwitches(form, {"chkNewAbsences"});
    EXPECT_TRUE(item && item->isVisible());
    return menuItem(form, "mnuNewAbsences");
}

// The planner over `from`..`to`, with `act` run while it is shown.
inline void withPlanner(TfrmMainForm &form, const QDate &from, const QDate &to, const std::function<void(TfrmHolEntry &)> &act)
{
    QAction *item = plannerGridItem(form);
    bool shownPlanner = false;
    testsupport::whenModal([&](QWidget *w) {
        auto *planner = qobject_cast<TfrmHolEntry *>(w);
        ASSERT_NE(planner, nullptr) << w->objectName().toStdString();
        shownPlanner = true;
        typeDate(planner->dtpStart, from);
        typeDate(planner->dtpEnd, to);
        planner->cmdView->click();
        act(*planner);
        planner->cmdExit->click();
    });
    testsupport::chooseMenuItem(form.menuBar(), item);
    EXPECT_TRUE(shownPlanner);
}

// The balance of each employee agrees on every screen that shows it with what the booked
// absences give: Employee Details first (it must not wait for another screen to bring it up
// to date), then the planner's allowance popup, then the Holiday & Absence screen.
inline void balancesAgree(TfrmMainForm &form, const std::vector<const char *> &staffNos, const QDate &plannerFrom)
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
        choose(form, "mnuAbsence");
        auto *f = openedChild<TfrmEmpAbs>(form);
        ASSERT_NE(f, nullptr) << "Holiday & Absence";
        EXPECT_DOUBLE_EQ(f->edtTaken->text().toDouble(), b.taken) << "Holiday & Absence";
        EXPECT_DOUBLE_EQ(f->edtRemaining->text().toDouble(), b.remaining) << "Holiday & Absence";
        f->parentWidget()->close();
    }
}

// --- Set-up -----------------------------------------------------------------------------------------

inline void leaveYear(TfrmMainForm &form)
{
    testsupport::whenModal([](QWidget *w) {
        auto *f = qobject_cast<TfrmCmpHSet *>(w);
        ASSERT_NE(f, nullptr) << w->objectName().toStdString();
        typeDate(f->edtstartDate, day(1, 1));
        f->cmdOK->click();
    });
    choose(form, "mnuCompanyHolidaySettings");
    EXPECT_EQ(hr().scalar(QStringLiteral("select LeaveYearEndDate from Params")).toDateTime().date(), day(12, 31));
}

// St Patrick's Day (a Monday), Christmas Day and New Year's Day.
inline void publicHolidays(TfrmMainForm &form)
{
    choose(form, "HolidayExceptions1");
    auto *f = openedChild<TfrmCmpHExp>(form);
    ASSERT_NE(f, nullptr);
    for (const auto &[date, name] : {std::pair{day(3, 17), "St Patrick's Day"}, std::pair{day(12, 25), "Christmas Day"},
                                     std::pair{day(1, 1, LeaveYear + 1), "New Year's Day"}}) {
        f->cmdAdd->click();
        clickAndTypeDate(f->edtDDateFrom, date);
        QTest::keyClicks(f->edtADescription, QLatin1String(name));
        f->cmdSave->click();
    }
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from tCmpHExp")).toInt(), 3);
    f->parentWidget()->close();
}

inline void absenceDefaults(TfrmMainForm &form)
{
    choose(form, "mnuHolSet");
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

inline void holidayScheme(TfrmMainForm &form)
{
    auto *f = addStandardHolidayScheme(form);
    ASSERT_NE(f, nullptr);
    f->parentWidget()->close();
}

// A salary of 26,000 for everyone from 2024: a day of absence costs 100.00. The pay page shows
// the global-update button by the screens' common rule.
inline void pay(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    current("E1");
    choose(form, "mnuPayHistory");
    auto *f = openedChild<TfrmEmpPay>(form);
    ASSERT_NE(f, nullptr) << "Pay Details";
    EXPECT_FALSE(f->cmdGlobalUp->isHidden());
    EXPECT_TRUE(f->cmdGlobalUp->isEnabled());
    walk::globalPayUpdate(*f, dialogs, QStringLiteral("New Pay Record"), QString(), QDate(2024, 1, 1), QStringLiteral("Starting pay"));
    Query &payRows = dmEmpHst->qryEmpPay;
    ASSERT_EQ(payRows.state(), dsInsert);
    choose(f->cboPayBasis, QStringLiteral("Salary"));
    choose(f->cboPayPeriod, QStringLiteral("Monthly"));
    testsupport::typeAndLeave(f->edtPay, QStringLiteral("26000"));
    f->cmdSave->click();
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(distinct StaffNo) from PayHist where NPay = 26000")).toInt(),
              emp().scalar(QStringLiteral("select count(*) from Master")).toInt());
    dialogs.clear(); // the update says how it went
    f->parentWidget()->close();
}

// Carry-over of up to 5 days, set while E2 is the current employee: the save recalculates
// every member of the scheme and leaves the list, and Employee Details, on E2.
inline void carryOver(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    current("E2");
    choose(form, "LeaveAllowances1");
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

inline TfrmEmpAbs *absenceScreen(TfrmMainForm &form, const char *staffNo)
{
    current(staffNo);
    choose(form, "mnuAbsence");
    auto *f = openedChild<TfrmEmpAbs>(form);
    EXPECT_NE(f, nullptr) << "Holiday & Absence";
    if (f)
        QApplication::setActiveWindow(&form);
    return f;
}

// A new absence as the user enters it: the category typed and left by Tab (its defaults), the
// dates typed clicking from box to box, through the duration box, then Save. Boxes answered by
// their default buttons.
inline void book(TfrmEmpAbs &f, ScriptedDialogService &dialogs, const QString &category, const QDate &start, const QDate &end)
{
    f.cmdAdd->click();
    ASSERT_EQ(dmEmpHst->qryEmpAbs.state(), dsInsert);
    ASSERT_TRUE(f.edtCategory->hasFocus());
    QTest::keyClicks(f.edtCategory, category);
    QTest::keyClick(f.edtCategory, Qt::Key_Tab);
    clickAndTypeDate(f.dtpStartDate, start);
    clickAndTypeDate(f.dtpEndDate, end);
    QTest::mouseClick(f.edtDuration, Qt::LeftButton);
    QTest::mouseClick(f.edtReason, Qt::LeftButton);
    f.cmdSave->click();
    EXPECT_TRUE(f.LastSaveDone()) << dialogs.boxes().value(0).text.toStdString();
}

// The first answer to "add to the list?" for a category typed before it is in its pick list.
inline void dropAddToListQuestion(ScriptedDialogService &dialogs)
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
inline void weekHoliday(TfrmMainForm &form, ScriptedDialogService &dialogs)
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
inline void weekendAndPublicHoliday(TfrmMainForm &form, ScriptedDialogService &dialogs)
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
inline void recurringHoliday(TfrmMainForm &form, ScriptedDialogService &dialogs)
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
        typeDate(d->dtpStart, day(10, 13));
        typeNumber(d->speWEvery, 1);
        choose(d->cboWDay, QStringLiteral("Wednesday"));
        typeNumber(d->speOccurrences, 3);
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
inline void detailEntry(TfrmMainForm &form, const char *staffNo, const QDate &at, const std::function<void(TfrmNewAbsDay *)> &fill)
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
inline void partDay(TfrmMainForm &form)
{
    detailEntry(form, "E1", day(10, 6), [&](TfrmNewAbsDay *entry) {
        EXPECT_EQ(entry->dtpStart->date(), day(10, 6));
        choose(entry->cboCategory, QStringLiteral("Holiday"));
        typeDate(entry->dtpEnd, day(10, 8)); // leaving the end date proposes 3 days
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
inline void sickLeave(TfrmMainForm &form, ScriptedDialogService &dialogs)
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
inline void acrossTheYearEnd(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    TfrmEmpAbs *f = absenceScreen(form, "E1");
    ASSERT_NE(f, nullptr);
    f->cmdAdd->click();
    QTest::keyClicks(f->edtCategory, QStringLiteral("Holiday"));
    QTest::keyClick(f->edtCategory, Qt::Key_Tab);
    QTest::keyClicks(f->memNotes, QStringLiteral("Family visit"));
    clickAndTypeDate(f->dtpStartDate, day(12, 29));
    clickAndTypeDate(f->dtpEndDate, day(1, 2, LeaveYear + 1));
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
inline void plannerPeriod(TfrmMainForm &form)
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
                typeDate(dates->dtpStartdate, day(9, 1));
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
inline void yearEnd(TfrmMainForm &form, ScriptedDialogService &dialogs, const std::vector<const char *> &reviewedStaff = {"E1", "E2", "E3"})
{
    std::map<QString, Balance> before;
    for (const char *staffNo : reviewedStaff)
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
        EXPECT_EQ(reviewed, int(before.size()));
        whenDialogNamed(QStringLiteral("dlgGridPrintSettings"), [](QDialog *settings) { settings->accept(); });
        wizard->cmdPrintset->click();
        EXPECT_TRUE(IniFile(GridPrintSettings::FileName()).sectionExists(QStringLiteral("frmEoy")));
        wizard->cmdNext->click(); // roll
        while (wizard->page() != TfrmWizEOY::pgFinish && wizard->cmdNext->isEnabled())
            wizard->cmdNext->click();
        EXPECT_EQ(wizard->page(), TfrmWizEOY::pgFinish);
        wizard->cmdNext->click();
    });
    choose(form, "mnuEndofYearLeaveMaintenance");
    ASSERT_TRUE(ran);
    dialogs.clear(); // the wizard reports each stage
    EXPECT_EQ(hr().scalar(QStringLiteral("select CurrentLeaveYear from Params")).toInt(), LeaveYear + 1);
    // Employee Details, still open on E1, without a refresh.
    EXPECT_DOUBLE_EQ(d->edtLeaveCF->text().toDouble(), 3.5);
    EXPECT_DOUBLE_EQ(d->edtLeaveTaken->text().toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(d->edtLeaveRemaining->text().toDouble(), 22.5);
    EXPECT_DOUBLE_EQ(master("LeaveAllowance", "E1"), 20.0);
}

} // namespace holiday
} // namespace walk
