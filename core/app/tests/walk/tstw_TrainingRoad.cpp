// The training office walked through the running program on a new site: a course set up on its
// screen, employees whose job title asks for it, their training plans, completions one and
// several at a time, and overdue training rescheduled; the figures a user would check at each
// step, worked out by hand below.
#include "Clock.h"
#include "UnityId.h"

#include "MonthSteps.h"
#include "WalkRoad.h"

#include "DbTestEnv.h"
#include "ModalWindows.h"
#include "Query.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/fCmpTCrs.h"
#include "forms/fCmpTJob.h"
#include "forms/fCmpTSub.h"
#include "forms/fEmpDts.h"
#include "forms/fEmpTCom.h"
#include "forms/fEmpTCrs.h"
#include "forms/fEmpTJob.h"
#include "forms/fEmpTOv.h"
#include "forms/fEmpTPl.h"
#include "forms/fEmpTrnMulti.h"
#include "forms/fEmpPay.h"
#include "forms/fPreferences.h"
#include "uSettings.h"
#include "DBComboBox.h"
#include <QCheckBox>
#include "uShared.h"
#include "uMessages.h"
#include "forms/fTrnMan.h"
#include "forms/fCmpInf.h"
#include <QLineEdit>
#include "forms/fCmpHSch.h"
#include "DBCheckBox.h"
#include <QTest>
#include "forms/fCmpHay.h"
#include "forms/fCmpJobEval.h"
#include "forms/fEmpHEval.h"
#include "forms/fEmpHPref.h"
#include "forms/fPrint.h"
#include "d_EmpTrk.h"
#include "forms/fHEDown.h"
#include "uHayFiles.h"
#include "ExcelApplication.h"
#include "Workbook.h"
#include "IniFile.h"
#include "TestEnv.h"
#include "forms/fSchTrn.h"
#include "GanttChart.h"
#include <QAction>
#include <QDialog>
#include <QTableWidget>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace { namespace KESTRUM_UNITY_ID {

using walk::chooseScreen;
using walk::emp;
using walk::typeDate;
using walk::typeText;
using walk::hr;
using walk::menuItem;
using walk::openedChild;
using walk::current;
using walk::shot;
using walk::choose;
using walk::planOf;
using walk::jobTitles;
using walk::course;
using walk::trainingCostPreference;
using walk::planPage;
using walk::completeOne;

// Read once while the program loads, so the expected dates below share one base day: plans due at
// +30 and +60, a completion at -5, a reschedule to +7. The steps compare with the database by
// these offsets, not by fixed dates.
const QDate today = wallclock::today();

// The company's name, which heads the job evaluation report.
void company(TfrmMainForm &form)
{
    // The menu choice opens the page and openedChild then finds it by its type. A failed ASSERT
    // returns from this function only, so it ends the step at that point, before a null page is
    // used.
    choose(form, "mnuCompanyInformation");
    auto *f = openedChild<TfrmCmpInf>(form);
    ASSERT_NE(f, nullptr) << "Company Information";
    f->cmdEdit->click();
    // Selecting the old text first makes the typed name replace it instead of being added to it.
    f->edtName->selectAll();
    // The apostrophe is deliberate input: it ends a string in SQL, so the name reads back whole
    // only if the save passes it on correctly. The job evaluation report later expects the same
    // spelling in its heading.
    QTest::keyClicks(f->edtName, QStringLiteral("O'Hara Engineering"));
    f->cmdSave->click();
    EXPECT_EQ(hr().scalar(QStringLiteral("select AName from CompInfo")).toString(), QStringLiteral("O'Hara Engineering"));
    f->parentWidget()->close();
}

// A holiday scheme for the employees to join: "Standard", the default, 20 days a year.
void holidayScheme(TfrmMainForm &form)
{
    // The helper may return null, in which case there is no page to close and the step simply
    // ends.
    if (auto *f = walk::addStandardHolidayScheme(form))
        f->parentWidget()->close();
}

// Three employees on Employee Details: T1 and T2 riggers, T3 a welder. Saving a rigger offers
// the course's subjects, both ticked; OK plans them due 30 and 60 days from today.
void employees(TfrmMainForm &form)
{
    chooseScreen(form, 590);
    auto *f = openedChild<TfrmEmpDts>(form);
    ASSERT_NE(f, nullptr) << "Employee Details";
    shot(&form, "employee-details");
    // The duplicate search is replaced by a function that returns a default result, so the outcome
    // of a real search has no influence on adding these three people.
    f->RunDuplicateSearch = [] { return TfrmEmpDts::DuplicateSearchResult{}; };
    // The query belongs to the shared data module, and its state shows whether the page is really
    // inserting or has finished saving.
    Query &list = dmEmpDts->qryEmpDts;
    const struct
    {
        const char *staffNo, *surname, *job;
    } people[] = {{"T1", "Murphy", "Rigger"}, {"T2", "Kelly", "Rigger"}, {"T3", "Walsh", "Welder"}};
    for (const auto &p : people) {
        SCOPED_TRACE(p.staffNo);
        bool offered = false;
        if (QLatin1String(p.job) == QLatin1String("Rigger")) {
            // The handler is registered before the clicks because a modal dialog holds up the Save
            // click until it is closed; code placed after the click would come too late to press
            // OK. The welder's save expects no dialog, so none is registered for T3.
            testsupport::whenModal([&](QWidget *w) {
                auto *d = qobject_cast<TfrmEmpTJob *>(w);
        shot(w, "TfrmEmpTJob");
                ASSERT_NE(d, nullptr) << w->objectName().toStdString();
                // Set inside the dialog and checked after the save, which tells a dialog that
                // never opened from one that was answered.
                offered = true;
                EXPECT_EQ(d->lstTraining->topLevelItemCount() > 0, true);
                d->cmdOK->click();
            });
        }
        f->cmdAdd->click();
        // Typing goes ahead only in insert state; otherwise the text would land in whichever
        // record happened to be current.
        ASSERT_EQ(list.state(), dsInsert);
        for (const auto &[box, text] : {std::pair<QLineEdit *, QString>{f->edtEmpNo, QLatin1String(p.staffNo)},
                                        {f->edtSurname, QLatin1String(p.surname)},
                                        {f->edtForenames, QStringLiteral("Pat")},
                                        {f->edtJobTitle, QLatin1String(p.job)}}) {
            // A control may sit on a page of the form that is not in front, so it is brought into
            // view before keys are sent to it.
            walk::revealControl(box);
            typeText(box, text);
        }
        walk::revealControl(f->dtpDateOfJoin);
        typeDate(f->dtpDateOfJoin, QDate(2020, 1, 6));
        f->cmdSave->click();
        // Leaving insert state shows that the new record was accepted. If it were still being
        // inserted, adding the next person would build on an unfinished one.
        ASSERT_NE(list.state(), dsInsert);
        EXPECT_EQ(offered, QLatin1String(p.job) == QLatin1String("Rigger"));
    }
    // planOf gives one string for each planned subject, its name and then its ISO due date. The
    // lists are compared whole, so order matters and an extra or missing plan fails too.
    const QStringList due{QStringLiteral("Ladders ") + today.addDays(30).toString(Qt::ISODate),
                          QStringLiteral("Ropes ") + today.addDays(60).toString(Qt::ISODate)};
    EXPECT_EQ(planOf("T1"), due);
    EXPECT_EQ(planOf("T2"), due);
    EXPECT_EQ(planOf("T3"), QStringList());
    // The planned cost is held in the plan row itself; the same 150.00 is expected again in the
    // history rows when Ladders is completed.
    EXPECT_DOUBLE_EQ(emp().scalar(QStringLiteral("select BCost from TEmpTpl where StaffNo = 'T1' and ASubject = 'Ladders'")).toDouble(), 150.0);
    // Employee Details stays open: the employee screens follow its list.
}

// T1 and T2 are paid a salary of 26,000 a year from their start: 100.00 a day (26,000 / 260).
void pay(TfrmMainForm &form)
{
    for (const char *staffNo : {"T1", "T2"}) {
        SCOPED_TRACE(staffNo);
        // The pay page works on the current employee, so the employee is switched before the page
        // is opened.
        current(staffNo);
        choose(form, "mnuPayHistory");
        auto *f = openedChild<TfrmEmpPay>(form);
        ASSERT_NE(f, nullptr) << "Pay Details";
    shot(&form, "pay");
        Query &q = dmEmpHst->qryEmpPay;
        f->cmdAdd->click();
        ASSERT_EQ(q.state(), dsInsert);
        // The pay starts on the joining date used in the employees step, so it covers the training
        // dates completed later. Without this pay the payroll costs expected there, 200.00 for two
        // days and 100.00 for one, could not arise.
        typeDate(f->dtpFromDate, QDate(2020, 1, 6));
        choose(f->cboPayBasis, QStringLiteral("Salary"));
        choose(f->cboPayPeriod, QStringLiteral("Monthly"));
        // The amount is typed and the field then left, so that whatever the page does on leaving
        // it has run before Save.
        testsupport::typeAndLeave(f->edtPay, QStringLiteral("26000"));
        f->cmdSave->click();
        EXPECT_EQ(q.state(), dsBrowse);
        f->parentWidget()->close();
    }
    // One row each for T1 and T2. T3 is left without pay on purpose, which gives completeSeveral
    // its case of a zero payroll cost.
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from PayHist where NPay = 26000")).toInt(), 2);
}

// T2 and T3 complete Ladders together five days ago (Ropes unticked): two history rows of
// 150.00 expiring 365 days later; T2's payroll cost 2 days at 100.00 = 200.00, T3 without pay
// none; T1's row shows Ladders as not planned.
void completeSeveral(TfrmMainForm &form)
{
    current("T2");
    choose(form, "mnuTrainingPlanner");
    auto *f = openedChild<TfrmEmpTPl>(form);
    ASSERT_NE(f, nullptr) << "Training Planner";
    shot(&form, "training-planner");
    bool shown = false;
    // Registered before the Complete All click, which does not return until the dialog is closed.
    // The locals captured by reference are therefore still alive when the handler runs.
    testsupport::whenModal([&](QWidget *w) {
        auto *d = qobject_cast<TfrmEmpTrnMulti *>(w);
        shot(w, "TfrmEmpTrnMulti");
        ASSERT_NE(d, nullptr) << w->objectName().toStdString();
        shown = true;
        choose(d->cboCourse, QStringLiteral("Safety"));
        // One row for each of the three employees: T1 is listed too, although its Ladders was
        // completed in an earlier step and must not be completed again.
        ASSERT_EQ(d->Model->rowCount(), 3);
        // The subject has to be chosen before Deselect is pressed, as the button works on the
        // chosen one. Ropes drops out and Ladders stays to be completed.
        choose(d->cboSubject, QStringLiteral("Ropes"));
        d->cmdDeselect->click();
        typeDate(d->dtpDate, today.addDays(-5));
        // The first entry is taken by position, so the step does not depend on the wording of the
        // list.
        choose(d->cboCompleted, d->cboCompleted->itemText(0));
        d->cmdok->click();
    });
    f->cmdCompAll->click();
    EXPECT_TRUE(shown);
    // T1 is left out because the earlier single completion already gave it a Ladders row. What
    // remains are the two rows this dialog wrote, ordered so that T2 comes first.
    const ResultSet h = emp().select(
        QStringLiteral("select StaffNo, DDate, ExpiryDate, NCost, NCalcCost from Training where ASubject = 'Ladders' and StaffNo <> 'T1' order by StaffNo"));
    ASSERT_EQ(h.rows.size(), 2);
    for (const QVariantList &r : h.rows) {
        SCOPED_TRACE(r.value(0).toString().toStdString());
        EXPECT_EQ(r.value(1).toDateTime().date(), today.addDays(-5));
        // The expiry counts from the completion date, not from the day of entry: -5 + 365 puts it
        // 360 days from today.
        EXPECT_EQ(r.value(2).toDateTime().date(), today.addDays(-5 + 365));
        EXPECT_DOUBLE_EQ(r.value(3).toDouble(), 150.0);
        EXPECT_DOUBLE_EQ(r.value(4).toDouble(), r.value(0).toString() == QLatin1String("T2") ? 200.0 : 0.0);
    }
    // Before this step there were five plan rows: Ropes for T1, and Ladders and Ropes for both T2
    // and T3. Two Ladders completions take two away, and the three left are all Ropes, as this
    // count and the next show together.
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TEmpTpl where ASubject = 'Ropes'")).toInt(), 3);
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TEmpTpl")).toInt(), 3);
    // Completing several employees must leave no row behind in TLock.
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
    f->parentWidget()->close();
}

// Finds the Training Manager among the application's top-level windows, since it is not opened as
// a child page of the main form. Pending events are handled first so that a window just being
// shown counts as visible. Hidden windows of the same name are passed over, and the result is null
// if none is showing, so callers must check it.
TfrmTrnMan *shownManager()
{
    QApplication::processEvents();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmTrnMan") && w->isVisible())
            return qobject_cast<TfrmTrnMan *>(w);
    return nullptr;
}

// The Training Manager: the riggers T1 and T2 each have Ladders done (green) and Ropes planned
// (cyan), half of the course; T3's job asks for nothing. Complete on T2's Ropes cell, today:
// 40.00 and a payroll cost of 1 day at 100.00; T2 is then at 100 %.
void trainingManager(TfrmMainForm &form)
{
    choose(form, "MnuTrainMan");
    TfrmTrnMan *man = shownManager();
    ASSERT_NE(man, nullptr) << "Training Manager";
    shot(man, "training-manager");
    QTableWidget *g = man->grdSubjects;
    // Only T1 and T2 get a row. T3 has a plan and a history by now, but a welder's job does not
    // ask for the course.
    ASSERT_EQ(g->rowCount(), 2);
    // Column 7 is the highest one read below, so at least eight are needed before its items are
    // used.
    ASSERT_GE(g->columnCount(), 8);
    EXPECT_EQ(g->item(0, 6)->text(), QStringLiteral("Ladders"));
    EXPECT_EQ(g->item(0, 7)->text(), QStringLiteral("Ropes"));
    int t2 = -1;
    for (int r = 0; r < g->rowCount(); ++r) {
        SCOPED_TRACE(r);
        // One of the two subjects is done: 1 / 2 = 50 %.
        EXPECT_EQ(g->item(r, 5)->text(), QStringLiteral("50"));
        // The model's cells hold subjects only, while the grid has six columns in front of them:
        // cell 0 is grid column 6, Ladders, and cell 1 is column 7, Ropes.
        EXPECT_EQ(man->model.rows.at(r).cells.at(0).status, TrnStatus::Complete);
        EXPECT_EQ(man->model.rows.at(r).cells.at(1).status, TrnStatus::Planned);
        // T2's row is looked up by its staff number, as the order of the rows is not assumed. The
        // -1 stays if it is absent, and the ASSERT after the loop stops before it is used as an
        // index.
        if (g->item(r, 0)->text() == QLatin1String("T2"))
            t2 = r;
    }
    ASSERT_GE(t2, 0);
    // The current cell says both whom and what to complete, so it is set before the button is
    // checked and pressed: row T2, column Ropes.
    g->setCurrentCell(t2, 7);
    ASSERT_TRUE(man->cmdComplete->isVisible());
    bool shown = false;
    testsupport::whenModal([&](QWidget *w) {
        auto *d = qobject_cast<TfrmEmpTCom *>(w);
        shot(w, "TfrmEmpTCom");
        ASSERT_NE(d, nullptr) << w->objectName().toStdString();
        shown = true;
        typeDate(d->dtpDate, today);
        choose(d->cboCompleted, d->cboCompleted->itemText(0));
        d->cmdok->click();
    });
    man->cmdComplete->click();
    EXPECT_TRUE(shown);
    // T2's Ladders row from the earlier step is kept out by the subject, so one row is expected,
    // the one just written.
    const ResultSet h = emp().select(QStringLiteral("select NCost, NCalcCost, ExpiryDate from Training where StaffNo = 'T2' and ASubject = 'Ropes'"));
    ASSERT_EQ(h.rows.size(), 1);
    EXPECT_DOUBLE_EQ(h.rows[0].value(0).toDouble(), 40.0);
    EXPECT_DOUBLE_EQ(h.rows[0].value(1).toDouble(), 100.0);
    // Ropes has no expiry date, unlike Ladders with its 365 days; the column must be null and not
    // some computed date.
    EXPECT_TRUE(h.rows[0].value(2).isNull());
    // The window is still open, so this checks that its model and grid were brought up to date
    // after the dialog: 2 / 2 = 100 %. The grid item is fetched anew instead of keeping a pointer
    // from before the change.
    EXPECT_EQ(man->model.rows.at(t2).cells.at(1).status, TrnStatus::Complete);
    EXPECT_EQ(g->item(t2, 5)->text(), QStringLiteral("100"));
    // Both plans are used up now: Ladders went in completeSeveral and Ropes here.
    EXPECT_EQ(planOf("T2"), QStringList());
    man->cmdExit->click();
}

// Training Overdue lists T3's Ropes alone (due ten days ago); moved to next week it leaves.
void overdue(TfrmMainForm &form)
{
    choose(form, "mnuTrainingOverdue");
    auto *f = openedChild<TfrmEmpTOv>(form);
    ASSERT_NE(f, nullptr) << "Training Overdue";
    shot(&form, "overdue");
    Query &rows = dmEmpHst->qryEmpTOv;
    // T1's Ropes is still planned but due in 60 days, and T2 has no plans left, so neither may
    // appear. Asserting one record also makes sure the field reads below have a row to stand on.
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows.fieldByName(QStringLiteral("STAFFNO")).asString(), QStringLiteral("T3"));
    EXPECT_EQ(rows.fieldByName(QStringLiteral("ASUBJECT")).asString(), QStringLiteral("Ropes"));
    testsupport::whenModal([](QWidget *w) {
        auto *d = qobject_cast<TfrmEmpTRes *>(w);
        shot(w, "TfrmEmpTRes");
        ASSERT_NE(d, nullptr) << w->objectName().toStdString();
        typeDate(d->dtpCompleteBy, today.addDays(7));
        d->cmdok->click();
    });
    f->cmdReschedule->click();
    // The page's own query is read again without reopening it, so the list must refresh itself
    // after the move. If the dialog had not opened, the record would still be counted here.
    EXPECT_EQ(rows.recordCount(), 0);
    // The plan is moved, not completed or copied: T3 keeps a single Ropes entry with the new date.
    EXPECT_EQ(planOf("T3"), QStringList{QStringLiteral("Ropes ") + today.addDays(7).toString(Qt::ISODate)});
    f->parentWidget()->close();
}

// --- Job evaluation -------------------------------------------------------------------------

// Job evaluation switched on first on the Other page of System Preferences, which shows the
// Hay menu items.
void hayOn(TfrmMainForm &form)
{
    // Set at the end of the handler. The menu choice returns only when the dialog has closed, so
    // the flag can be checked straight after it.
    bool set = false;
    walk::whenModalIs<TfrmPreferences>([&set](TfrmPreferences *w) {
        // The tab is brought to the front first, as the check box on it cannot be clicked while
        // its page is hidden.
        testsupport::showTab(w->pgcPreferences, w->tbsOther);
        // A click toggles the box, so it is made only when the box is clear; an unconditional
        // click would switch the option off where it was already on.
        if (!w->chkHay->isChecked())
            walk::clickIndicator(w->chkHay);
        EXPECT_TRUE(w->chkHay->isChecked());
        set = true;
        testsupport::click(w->cmdOK);
    });
    choose(form, "SystemPreferences1");
    ASSERT_TRUE(set);
    for (const char *name : {"mnuHayPoints", "mnuHayJobEval", "MnuHEval", "mnuHayPref"})
        EXPECT_TRUE(form.MenuItemByName(QLatin1String(name))->isVisible()) << name;
}

// Two Hay points on "Hay Points & Categories": 300 (category A, grade G3, band 250-350,
// income 30,000-40,000) and 100 (B, G1, band 50-150, income 20,000-30,000).
void hayPoints(TfrmMainForm &form)
{
    chooseScreen(form, 8100);
    auto *f = openedChild<TfrmCmpHay>(form);
    ASSERT_NE(f, nullptr) << "Hay Points";
    shot(&form, "hay-points");
    // The figures are held as text because they are typed into edit boxes. The job evaluation step
    // later expects those of point 300 as numbers.
    const struct
    {
        const char *point, *category, *grade, *bandMin, *bandMax, *incomeMin, *incomeMax;
    } points[] = {{"300", "A", "G3", "250", "350", "30000", "40000"}, {"100", "B", "G1", "50", "150", "20000", "30000"}};
    for (const auto &p : points) {
        SCOPED_TRACE(p.point);
        f->cmdAdd->click();
        typeText(f->edtPoint, QLatin1String(p.point));
        typeText(f->edtCategory, QLatin1String(p.category));
        typeText(f->edtGrade, QLatin1String(p.grade));
        typeText(f->edtBandMin, QLatin1String(p.bandMin));
        typeText(f->edtBandMax, QLatin1String(p.bandMax));
        typeText(f->edtIncomeMin, QLatin1String(p.incomeMin));
        typeText(f->edtIncomeMax, QLatin1String(p.incomeMax));
        f->cmdSave->click();
        // Back in browse state, the record has been posted and the next Add can start.
        EXPECT_EQ(dmGlobal->qryCmpHay.state(), dsBrowse);
    }
    // A new site has no points of its own, so the total is the two added here.
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from haypoint")).toInt(), 2);
    EXPECT_EQ(hr().scalar(QStringLiteral("select aHayGrade from haypoint where bHayPoint = 300")).toString(), QStringLiteral("G3"));
    f->parentWidget()->close();
}

// The job "Rigger" of the Works division scored 300: category A, grade G3 and the point's
// band and income range come with the score.
void jobEvaluation(TfrmMainForm &form)
{
    chooseScreen(form, 8101);
    auto *f = openedChild<TfrmCmpJobEval>(form);
    ASSERT_NE(f, nullptr) << "Hay Job Evaluation";
    shot(&form, "job-evaluation");
    f->cmdAdd->click();
    typeText(f->edtRole, QStringLiteral("Rigger"));
    typeText(f->edtDivision, QStringLiteral("Works"));
    // The point is typed into the combo box's edit line, not picked from its list. The two checks
    // that follow are made before Save, so category and grade must fill in as the point is
    // entered.
    typeText(f->cboPoint->lineEdit(), QStringLiteral("300"));
    EXPECT_EQ(f->edtCategory->text(), QStringLiteral("A"));
    EXPECT_EQ(f->edtGrade->text(), QStringLiteral("G3"));
    f->cmdSave->click();
    // The six values are read from the job's own row, which shows that they are stored there as
    // copies of the point's. That is why a later change to the point has to be carried over to
    // this table.
    const ResultSet r = hr().select(QStringLiteral("select aHayCat, aHayGrade, bHayMin, bHayMax, bIncomeMin, bIncomeMax from hayJobEval where aHayRole = 'Rigger'"));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0].value(0).toString(), QStringLiteral("A"));
    EXPECT_EQ(r.rows[0].value(1).toString(), QStringLiteral("G3"));
    EXPECT_DOUBLE_EQ(r.rows[0].value(2).toDouble(), 250.0);
    EXPECT_DOUBLE_EQ(r.rows[0].value(3).toDouble(), 350.0);
    EXPECT_DOUBLE_EQ(r.rows[0].value(4).toDouble(), 30000.0);
    EXPECT_DOUBLE_EQ(r.rows[0].value(5).toDouble(), 40000.0);
    f->parentWidget()->close();
}

// T1's Hay/Performance page: an evaluation as Rigger, which brings Works, 300, A and G3; then
// its ratings on the Hay Evaluation page.
void employeeEvaluation(TfrmMainForm &form)
{
    current("T1");
    chooseScreen(form, 8103);
    auto *f = openedChild<TfrmEmpHPref>(form);
    ASSERT_NE(f, nullptr) << "Hay/Performance";
    shot(&form, "hay-performance");
    // One query serves both pages used in this step: the evaluation added on the first is the one
    // edited on the second.
    Query &q = dmEmpTrk->qryEmpHEval;
    f->cmdAdd->click();
    ASSERT_EQ(q.state(), dsInsert);
    // Only the role is chosen here; division, point, category and grade are not entered, so the
    // values checked below must come from the job evaluation of that role.
    choose(f->cboRole, QStringLiteral("Rigger"));
    // The workbook step relies on these two dates: its dialog must offer 01/01/2025 and 31/12/2025
    // as the period.
    typeDate(f->dtpFrom, QDate(2025, 1, 1));
    typeDate(f->dtpTo, QDate(2025, 12, 31));
    f->cmdSave->click();
    EXPECT_EQ(q.state(), dsBrowse);
    const ResultSet r = emp().select(QStringLiteral("select aHayRole, aHayDivision, bHayPoint, aHayCat, aHayGrade from HayEval where StaffNo = 'T1'"));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0].value(1).toString(), QStringLiteral("Works"));
    EXPECT_DOUBLE_EQ(r.rows[0].value(2).toDouble(), 300.0);
    EXPECT_EQ(r.rows[0].value(3).toString(), QStringLiteral("A"));
    EXPECT_EQ(r.rows[0].value(4).toString(), QStringLiteral("G3"));
    f->parentWidget()->close();
    // The Hay Evaluation page shows the same evaluation.
    chooseScreen(form, 8102);
    auto *e = openedChild<TfrmEmpHEval>(form);
    ASSERT_NE(e, nullptr) << "Hay Evaluation";
    shot(&form, "hay-evaluation");
    EXPECT_EQ(e->dtpFrom->date(), QDate(2025, 1, 1));
    // Its ratings: Total Results Rating 5, Potential "High".
    e->cmdEdit->click();
    // Edit state means the ratings go into the existing evaluation and do not start a second one.
    ASSERT_EQ(q.state(), dsEdit);
    // The first box of the list is stored in aRating and the last in aPotential, as the two
    // queries below confirm, so the order of Ratings matters here.
    typeText(e->Ratings.first(), QStringLiteral("5"));
    typeText(e->Ratings.last(), QStringLiteral("High"));
    e->cmdSave->click();
    EXPECT_EQ(q.state(), dsBrowse);
    EXPECT_EQ(emp().scalar(QStringLiteral("select aRating from HayEval where StaffNo = 'T1'")).toString(), QStringLiteral("5"));
    EXPECT_EQ(emp().scalar(QStringLiteral("select aPotential from HayEval where StaffNo = 'T1'")).toString(), QStringLiteral("High"));
    e->parentWidget()->close();
}

// Point 300's category becomes "A1": the job evaluation and T1's evaluation in the employee
// database follow.
void categoryPushed(TfrmMainForm &form)
{
    chooseScreen(form, 8100);
    auto *f = openedChild<TfrmCmpHay>(form);
    ASSERT_NE(f, nullptr) << "Hay Points";
    shot(&form, "hay-points");
    // Edit works on the current record, so the query is first moved to point 300; the page could
    // otherwise stand on point 100. The ASSERT keeps the wrong point from being changed.
    ASSERT_TRUE(dmGlobal->qryCmpHay.locate(QStringLiteral("BHAYPOINT"), 300.0));
    f->cmdEdit->click();
    typeText(f->edtCategory, QStringLiteral("A1"));
    f->cmdSave->click();
    // The copies lie in two databases: the job evaluation in the one read through hr(), the
    // employee's evaluation in the one read through emp(). A single save must reach both, and the
    // report and workbook steps rely on the new category.
    EXPECT_EQ(hr().scalar(QStringLiteral("select aHayCat from hayJobEval where aHayRole = 'Rigger'")).toString(), QStringLiteral("A1"));
    EXPECT_EQ(emp().scalar(QStringLiteral("select aHayCat from HayEval where StaffNo = 'T1'")).toString(), QStringLiteral("A1"));
    f->parentWidget()->close();
}

// The job evaluations' Print: the grid print dialog's report under the company's name lists
// the division Works and the job Rigger, 300, A1.
void jobEvaluationReport(TfrmMainForm &form)
{
    chooseScreen(form, 8101);
    auto *f = openedChild<TfrmCmpJobEval>(form);
    ASSERT_NE(f, nullptr) << "Hay Job Evaluation";
    shot(&form, "job-evaluation");
    // The texts are copied out while the dialog is open, because its grid is only at hand inside
    // the handler; the checks are made after it has closed.
    QStringList cells;
    bool shown = false;
    testsupport::whenModal([&](QWidget *w) {
        auto *d = qobject_cast<TfrmPrint *>(w);
        shot(w, "TfrmPrint");
        ASSERT_NE(d, nullptr) << w->objectName().toStdString();
        shown = true;
        for (int r = 0; r < d->GrdRep->rowCount(); ++r)
            for (int c = 0; c < d->GrdRep->columnCount(); ++c)
                if (d->GrdRep->item(r, c))
                    cells << d->GrdRep->item(r, c)->text();
        d->cmdExit->click();
    });
    f->cmdPrint->click();
    EXPECT_TRUE(shown);
    // The list is searched for whole cell texts, so the heading must match exactly, with no space
    // before the hyphen. On failure the cells are printed, joined by bars, to show what the report
    // held.
    EXPECT_TRUE(cells.contains(QStringLiteral("O'Hara Engineering- Relativity Grid"))) << cells.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(cells.contains(QStringLiteral("Job Evaluations"))) << cells.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(cells.contains(QStringLiteral("Rigger"))) << cells.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(cells.contains(QStringLiteral("Works"))) << cells.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(cells.contains(QStringLiteral("A1"))) << cells.join(QLatin1Char('|')).toStdString();
    f->parentWidget()->close();
}

// The evaluation workbook of 2025 from T1's Hay Evaluation page, read back cell by cell: from
// B3 the staff number, surname, role, point, category, rating and potential of each
// evaluation of the period.
// The site's workbook template and its column and position settings are files the
// administrator puts in the global folder (no screen writes them): seeded here.
void evaluationWorkbook(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    // The file names are appended directly, so the folder is expected to end with a separator.
    const QString global = GetGlobalSystemDirectory();
    IniFile loc(global + QStringLiteral("HayLoc.ini"));
    // Column B and row 3 set where the data starts; the checks below read it back as row 3, column
    // 2.
    loc.writeString(QStringLiteral("eval"), QStringLiteral("Col"), QStringLiteral("B"));
    loc.writeString(QStringLiteral("eval"), QStringLiteral("Row"), QStringLiteral("3"));
    // The three lines run in parallel, seven entries each: field name, kind of source and caption.
    // Their order fixes the order of the workbook's columns, so it must agree with the expected
    // row further down.
    WriteCsvFile(global + QStringLiteral("GrdSet.csv"),
                 {{QStringLiteral("StaffNo"), QStringLiteral("Surname"), QStringLiteral("aHayRole"), QStringLiteral("bHayPoint"), QStringLiteral("aHayCat"),
                   QStringLiteral("aRating"), QStringLiteral("aPotential")},
                  {QStringLiteral("MASTER"), QStringLiteral("MASTER"), QStringLiteral("IMPORT"), QStringLiteral("IMPORT"), QStringLiteral("IMPORT"),
                   QStringLiteral("IMPORT"), QStringLiteral("IMPORT")},
                  {QStringLiteral("Staff No"), QStringLiteral("Surname"), QStringLiteral("Role"), QStringLiteral("Points"), QStringLiteral("Category"),
                   QStringLiteral("Rating"), QStringLiteral("Potential")}});
    // A translation between "Excellent" and 5 is provided, but the dialog is set not to translate,
    // so the workbook must still show the plain 5.
    WriteCsvFile(global + QStringLiteral("HayTrans.csv"), {{QStringLiteral("Excellent"), QStringLiteral("5")}});
    {
        office::WorkbookData book;
        office::Sheet sheet;
        sheet.name = QStringLiteral("Evaluations");
        // The title in the template's first cell is looked for again in the finished workbook,
        // which shows that the output is built on the template and not on an empty book.
        sheet.at(1, 1).value = QStringLiteral("Hay evaluations");
        book.sheets << sheet;
        office::writeWorkbook(book, global + QStringLiteral("HayempEval.xls"));
    }
    QStringList opened;
    // The opener is replaced so that no outside program is started: the path is noted and success
    // reported.
    office::SetDocumentOpener([&opened](const QString &path) {
        opened << path;
        return true;
    });
    current("T1");
    chooseScreen(form, 8102);
    auto *page = openedChild<TfrmEmpHEval>(form);
    ASSERT_NE(page, nullptr) << "Hay Evaluation";
    shot(&form, "hay-evaluation-page");
    const QString out = testenv::newDir(QStringLiteral("hayout")) + QStringLiteral("/evaluations.xls");
    // The file name is queued before Download is clicked, because the save dialog takes its answer
    // from this queue during the click.
    dialogs.enqueue(out);
    bool shown = false;
    testsupport::whenModal([&](QWidget *w) {
        auto *d = qobject_cast<TfrmHEDown *>(w);
        shot(w, "TfrmHEDown");
        ASSERT_NE(d, nullptr) << w->objectName().toStdString();
        shown = true;
        EXPECT_EQ(d->cboStart->currentText(), QStringLiteral("01/01/2025"));
        EXPECT_EQ(d->cboEnd->currentText(), QStringLiteral("31/12/2025"));
        // The translation is on its own page, brought up by its tab.
        walk::revealControl(d->chkTranslate);
        // As with any toggle, the box is clicked only if it is ticked; the radio button likewise
        // only if it is not yet chosen.
        if (d->chkTranslate->isChecked())
            walk::clickIndicator(d->chkTranslate);
        walk::revealControl(d->rbNo);
        if (!d->rbNo->isChecked())
            walk::clickIndicator(d->rbNo);
        // Both are checked again after the two controls were handled, so a change of one that
        // disturbed the other would show.
        EXPECT_FALSE(d->chkTranslate->isChecked());
        EXPECT_TRUE(d->rbNo->isChecked());
        d->cmdOK->click();
    });
    page->cmdDownload->click();
    // The opener holds a reference to the local list of paths, so it is removed before that list
    // goes out of scope.
    office::SetDocumentOpener({});
    // The only box: the file the workbook is saved as, chosen above.
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes().first().caption, QStringLiteral("Hay Evaluation Download"));
    dialogs.clear();
    EXPECT_TRUE(shown);
    // The finished file is opened once, and under the name chosen in the dialog.
    EXPECT_EQ(opened, QStringList{out});
    const office::WorkbookData written = office::readWorkbook(out);
    ASSERT_FALSE(written.sheets.isEmpty());
    const office::Sheet &sheet = written.sheets.at(written.activeSheet);
    // A cell missing from the sheet reads as an empty text, the same as a blank one, so the check
    // for an empty row 4 needs no case of its own.
    const auto text = [&sheet](int row, int column) {
        const office::Cell *c = sheet.find(row, column);
        return c ? c->value.toString() : QString();
    };
    EXPECT_EQ(text(1, 1), QStringLiteral("Hay evaluations"));
    const QStringList row{QStringLiteral("T1"), QStringLiteral("Murphy"), QStringLiteral("Rigger"), QStringLiteral("300"), QStringLiteral("A1"),
                          QStringLiteral("5"), QStringLiteral("High")};
    // Column 2 + c runs from 2 for the staff number to 8 for the potential, that is B to H.
    for (int c = 0; c < row.size(); ++c)
        EXPECT_EQ(text(3, 2 + c), row.at(c)) << "column " << 2 + c;
    EXPECT_EQ(text(4, 2), QString()); // T2 and T3 have no evaluation
    page->parentWidget()->close();
}

// Adds nothing to its base; it gives this road its own suite name, while run, runSteps, dialogs
// and the test parameter are inherited.
class TrainingRoad : public walk::WalkRoad
{
};

// Takes one site through the whole list of steps, each building on the data left by those before
// it. A step cannot be moved or dropped without reworking the figures expected in later ones.
TEST_P(TrainingRoad, ATrainingOfficeOnANewSite)
{
    run([this](TfrmMainForm &form) {
        // The order is binding. Job titles and course come before employees, as saving a rigger
        // offers the course's subjects; pay comes before the completions, which are costed from
        // it; the category change comes before the report and workbook that expect A1. The job
        // titles step queues two Yes answers first and clears any left over, so they cannot answer
        // a later step's question.
        std::vector<std::pair<const char *, std::function<void(TfrmMainForm &)>>> steps{
                           {"company", company},
                           {"job titles", [this](TfrmMainForm &f) { dialogs->enqueue(DialogService::Yes); dialogs->enqueue(DialogService::Yes); jobTitles(f); dialogs->clear(); }},
                           {"course", [this](TfrmMainForm &f) { course(f, *dialogs); }},
                           {"holiday scheme", holidayScheme},
                           {"employees", employees},
                           {"system preferences", trainingCostPreference},
                           {"pay", pay},
                           {"plan page", [](TfrmMainForm &f) { planPage(f, "T3"); }},
                           {"complete one", [](TfrmMainForm &f) { completeOne(f, "T1", 200.0, {QStringLiteral("Ropes ") + today.addDays(60).toString(Qt::ISODate)}); }},
                           {"complete several", completeSeveral},
                           {"training manager", trainingManager},
                           {"overdue", overdue},
                           {"hay switched on", hayOn},
                           {"hay points", hayPoints},
                           {"job evaluation", jobEvaluation},
                           {"employee evaluation", employeeEvaluation},
                           {"category pushed", categoryPushed},
                           {"job evaluation report", jobEvaluationReport},
                           {"evaluation workbook", [this](TfrmMainForm &f) { evaluationWorkbook(f, *dialogs); }},
                       };
        runSteps(form, steps);
    });
}

// The whole road is run once for each kind in kindVector, and KindName supplies the readable part
// of the test's name.
INSTANTIATE_TEST_SUITE_P(Drivers, TrainingRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
