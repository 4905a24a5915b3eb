// An HR office's first month on a new site, walked through the running program: the company
// and its leave year, ten employees typed in, a record page, pay, a year of holidays and sick
// leave with a part day and a holiday split at the year end, time and attendance with a clocked
// week and its payroll export, a pay rise with a formula, the statistics return, a Hay workbook,
// the absence reporter, the year end, and a second user at the same employee. After each save
// the walk reads the database and the audit file; after each booking the balance of every
// employee is the same on every screen that shows it.
#include "Clock.h"
#include "MonthSteps.h"
#include "UnityId.h"
#include "WalkRoad.h"

#include "DbTestEnv.h"
#include "ExcelApplication.h"
#include "Workbook.h"
#include "d_EmpDts.h"
#include "forms/fAbsAnl.h"
#include "forms/fChaGrid.h"
#include "forms/fEmpDts.h"
#include "forms/fEmpHEval.h"
#include "forms/fGroups.h"
#include "forms/fHEDown.h"
#include "forms/fPreferences.h"
#include "forms/fRepMain.h"
#include "forms/fWizEOY.h"
#include "uBaseHR.h"
#include "uLocks.h"
#include "uPayExport.h"
#include "uReporter.h"
#include "uShared.h"

#include <QFile>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace walk;
using namespace walk::holiday;

class FirstMonthRoad : public FilesRoad
{
protected:
    // The month walked is January 2026: the leave year 2025 has ended, its year end is due.
    wallclock::ScopedClock clock{QDateTime(QDate(2026, 1, 12), QTime(10, 0))};
};

// The ten employees as the office types them, the dates of joining as people write dates.
struct Person
{
    const char *staffNo, *surname, *forenames, *knownAs, *joinedTyped;
    QDate joined;
    const char *wte; // typed when not full time
};
const Person People[] = {
    {"E1", "Murphy", "Pat", "PatM", "6/1/2020", QDate(2020, 1, 6), nullptr},
    {"E2", "Kelly", "Pat", "PatK", "02/09/24", QDate(2024, 9, 2), nullptr},
    {"E3", "Walsh", "Pat", "PatW", "1.5.2019", QDate(2019, 5, 1), "0.5"},
    {"E4", "Smith", "Ann", "AnnS", "06012020", QDate(2020, 1, 6), nullptr},
    {"E5", "O'Brien", "Sean", "Sean", "15/03/2021", QDate(2021, 3, 15), nullptr},
    // The fitter on the clock: the payroll reads staff numbers of four digits.
    {"1006", "Byrne", "Mary", "Mary", "1/2/22", QDate(2022, 2, 1), nullptr},
    {"E7", "Ryan", "Tom", "TomR", "30-06-2018", QDate(2018, 6, 30), nullptr},
    {"E8", "O'Connor", "Kate", "Kate", "7/7/2023", QDate(2023, 7, 7), nullptr},
    {"E9", "Doyle", "Liam", "Liam", "01/10/2017", QDate(2017, 10, 1), nullptr},
    {"E10", "Nolan", "Rose", "Rose", "3/4/2016", QDate(2016, 4, 3), nullptr},
};

std::vector<const char *> everyone()
{
    std::vector<const char *> staff;
    for (const Person &p : People)
        staff.push_back(p.staffNo);
    return staff;
}

// The employees whose balances the bookings move, and one whose balance stays whole.
const std::vector<const char *> Booked{"E1", "E2", "E3", "E4"};

// The save is in the audit file once, whatever dataset wrote it.
::testing::AssertionResult auditedOnceAnywhere(const char *kind, const char *column, const QString &value)
{
    const qsizetype times = auditedTimes(kind, column, value);
    if (times == 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << kind << " " << column << "=" << value.toStdString() << " is in the audit file " << times
                                         << " times; the lines:\n"
                                         << auditLines().join(QLatin1Char('\n')).toStdString();
}

// How many lines of the audit files set that column to that value, as a new row (RI) or a
// change (RM): a row written again with the same value is not counted twice.
qsizetype auditedSet(const char *column, const QString &value)
{
    return auditedTimes("RI", column, value) + auditedTimes("RM", column, value);
}

// What the boxes shown said, for a failure's message.
std::string boxesSaid(ScriptedDialogService &dialogs)
{
    QStringList texts;
    for (const auto &box : dialogs.boxes())
        texts << box.text;
    return texts.join(QLatin1Char('|')).toStdString();
}

// Types over what the field shows, as the user does, and leaves it; a box the field raises
// (an entry new to its pick list) is answered by its default button and dropped.
void typeInto(QLineEdit *field, const QString &text, ScriptedDialogService &dialogs)
{
    walk::revealControl(field);
    testsupport::typeAndLeave(field, text);
    dropAddToListQuestion(dialogs);
}

void firstStart(TfrmMainForm &form)
{
    // A site without employees opens Employee Details ready for the first one.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kestrum - [Employee Details]"));
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Master")).toInt(), 0);
    EXPECT_FALSE(form.MenuItemByName(QStringLiteral("mnuAbsence"))->isEnabled());
}

void companySetUp(TfrmMainForm &form)
{
    TfrmCmpInf *f = setUpCompany(form, QStringLiteral("O'Hara Engineering"));
    ASSERT_NE(f, nullptr);
    f->parentWidget()->close();
}

void leaveYearAndHolidays(TfrmMainForm &form)
{
    leaveYear(form);
    EXPECT_EQ(hr().scalar(QStringLiteral("select CurrentLeaveYear from Params")).toInt(), LeaveYear);
    publicHolidays(form);
    for (const char *name : {"St Patrick's Day", "Christmas Day", "New Year's Day"})
        EXPECT_TRUE(auditedOnceAnywhere("RI", "ADescription", QLatin1String(name)));
}

void categoriesAndScheme(TfrmMainForm &form)
{
    absenceDefaults(form);
    EXPECT_TRUE(auditedOnceAnywhere("RI", "ACategory", QStringLiteral("Holiday")));
    EXPECT_TRUE(auditedOnceAnywhere("RI", "ACategory", QStringLiteral("Sick Leave")));
    holidayScheme(form);
}

// Each employee typed on Employee Details: Add, the fields typed and left as the user leaves
// them, the date of joining as written, Save. The row is stored as typed and audited once;
// each has the default scheme's allowance.
void tenEmployees(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    TfrmEmpDts *f = employeeDetails(form);
    ASSERT_NE(f, nullptr);
    Query &list = dmEmpDts->qryEmpDts;
    f->RunDuplicateSearch = [] { return TfrmEmpDts::DuplicateSearchResult{}; };
    for (const Person &p : People) {
        SCOPED_TRACE(p.staffNo);
        testsupport::click(f->cmdAdd);
        ASSERT_EQ(list.state(), dsInsert);
        typeInto(f->edtEmpNo, QLatin1String(p.staffNo), dialogs);
        typeInto(f->edtSurname, QLatin1String(p.surname), dialogs);
        typeInto(f->edtForenames, QLatin1String(p.forenames), dialogs);
        typeInto(f->edtKnownAs, QLatin1String(p.knownAs), dialogs);
        typeInto(f->edtDepartment, QStringLiteral("Sales"), dialogs);
        walk::revealControl(f->dtpDateOfJoin);
        testsupport::focusIn(f->dtpDateOfJoin);
        QTest::keyClicks(f->dtpDateOfJoin, QLatin1String(p.joinedTyped));
        testsupport::leave(f->dtpDateOfJoin);
        EXPECT_EQ(f->dtpDateOfJoin->value(), p.joined);
        if (p.wte)
            typeInto(f->edtWTE, QLatin1String(p.wte), dialogs);
        testsupport::click(f->cmdSave);
        ASSERT_EQ(list.state(), dsBrowse) << dialogs.boxes().value(0).text.toStdString();
        const ResultSet row = emp().select(QStringLiteral("select Surname, Forenames, KnownAs, Department, DateofJoin, NWTE from Master where StaffNo = :s"),
                                           {{QStringLiteral("s"), QLatin1String(p.staffNo)}});
        ASSERT_EQ(row.rows.size(), 1);
        EXPECT_EQ(row.rows[0].value(0).toString(), QLatin1String(p.surname));
        EXPECT_EQ(row.rows[0].value(1).toString(), QLatin1String(p.forenames));
        EXPECT_EQ(row.rows[0].value(2).toString(), QLatin1String(p.knownAs));
        EXPECT_EQ(row.rows[0].value(3).toString(), QStringLiteral("Sales"));
        EXPECT_EQ(row.rows[0].value(4).toDateTime().date(), p.joined);
        if (p.wte) {
            EXPECT_DOUBLE_EQ(row.rows[0].value(5).toDouble(), QString::fromLatin1(p.wte).toDouble());
        }
        EXPECT_TRUE(auditedOnceAnywhere("RI", "Surname", QLatin1String(p.surname)));
    }
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Master")).toInt(), 10);
    EXPECT_DOUBLE_EQ(master("LeaveAllowance", "E1"), 20.0);
    // The half-timer's first save stores half the allowance.
    EXPECT_DOUBLE_EQ(master("LeaveAllowance", "E3"), 10.0);
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
}

void recordPages(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    educationPages(form, dialogs);
    EXPECT_TRUE(auditedOnceAnywhere("RI", "AName", QStringLiteral("Trinity College")));
    EXPECT_TRUE(auditedOnceAnywhere("RI", "AName", QStringLiteral("Cork Institute")));
}

void startingPay(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    pay(form, dialogs);
    // The global new record is one save for each employee.
    EXPECT_EQ(auditedTimes("RI", "NPay", QStringLiteral("26000")), 10) << auditLines().join(QLatin1Char('\n')).toStdString();
}

// The reporter as the office runs it over the leave year for holidays: the days each
// employee has taken are the days taken from the balance.
QString reporterCell(QTableWidget *grid, int row, const QString &header)
{
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->horizontalHeaderItem(c) && grid->horizontalHeaderItem(c)->text() == header)
            return grid->item(row, c) ? grid->item(row, c)->text() : QString();
    ADD_FAILURE() << grid->objectName().toStdString() << ": no column " << header.toStdString();
    return QString();
}

// The categories the reporter offers are the entries of the category list, which no set-up
// screen of a new site fills: the office adds its two categories there once.
void categoryList(ScriptedDialogService &dialogs)
{
    for (const char *category : {"Holiday", "Sick Leave"}) {
        dialogs.enqueue(DialogService::Yes);
        AddLookupEntry(QStringLiteral("Absence Category"), QLatin1String(category));
    }
    dialogs.clear();
}

void reporterAgrees(const std::vector<const char *> &staffNos)
{
    const ResultSet params = hr().select(QStringLiteral("select LeaveYearEndDate from Params"));
    const QDate end = params.value(0, QStringLiteral("LeaveYearEndDate")).toDateTime().date();
    absrep::ReadReporterSettings(absrep::Globals());
    TfrmMain reporter;
    reporter.show();
    QApplication::processEvents();
    ASSERT_NE(reporter.frmAbsAnl, nullptr);
    TfrmAbsAnl &w = *reporter.frmAbsAnl;
    testsupport::whenModal([](QWidget *d) { tickInReporter(d, {}); });
    w.cmdDatabases->click();
    testsupport::whenModal([](QWidget *d) { tickInReporter(d, {QStringLiteral("Holiday")}); });
    w.cmdAbsTypes->click();
    QStringList ticked;
    for (const absrep::TickItem &c : w.categories)
        if (c.ticked)
            ticked << c.text;
    ASSERT_EQ(ticked, QStringList{QStringLiteral("Holiday")});
    typeDate(w.dtpStart, end.addYears(-1).addDays(1));
    typeDate(w.dtpEnd, end);
    testsupport::whenModal([](QWidget *d) { qobject_cast<QDialog *>(d)->accept(); });
    w.cmdSettings->click();
    w.cmdRun->click();
    QString totalColumn;
    for (int c = 0; c < w.grdEmp->columnCount(); ++c)
        if (w.grdEmp->horizontalHeaderItem(c) && w.grdEmp->horizontalHeaderItem(c)->text().startsWith(QLatin1String("Total")))
            totalColumn = w.grdEmp->horizontalHeaderItem(c)->text();
    ASSERT_FALSE(totalColumn.isEmpty());
    for (const char *staffNo : staffNos) {
        SCOPED_TRACE(staffNo);
        int row = -1;
        for (int r = 0; r < w.grdEmp->rowCount(); ++r)
            if (reporterCell(w.grdEmp, r, QStringLiteral("Emp No")) == QLatin1String(staffNo))
                row = r;
        ASSERT_GE(row, 0);
        EXPECT_DOUBLE_EQ(reporterCell(w.grdEmp, row, totalColumn).toDouble(), bookedBalance(staffNo).taken) << "reporter";
    }
    reporter.close();
}

// The year-end review as the office looks at it before the roll: Next to check the databases,
// Next to the review, then Cancel. Each employee's row shows the balance, and the archive row
// the review keeps for the closing year holds it, its first writing audited once.
void reviewAgrees(TfrmMainForm &form, const std::vector<const char *> &staffNos)
{
    const QDate end = hr().scalar(QStringLiteral("select LeaveYearEndDate from Params")).toDateTime().date();
    bool shown = false;
    testsupport::whenModal([&](QWidget *w) {
        auto *wizard = qobject_cast<TfrmWizEOY *>(w);
        if (!wizard) {
            ADD_FAILURE() << w->objectName().toStdString();
            w->close();
            return;
        }
        shown = true;
        testsupport::click(wizard->cmdNext);
        testsupport::click(wizard->cmdNext);
        EXPECT_EQ(wizard->page(), TfrmWizEOY::pgNextDate);
        QTableWidget *grid = wizard->grdPeriod;
        for (const char *staffNo : staffNos) {
            SCOPED_TRACE(staffNo);
            const Balance b = bookedBalance(staffNo);
            int row = -1;
            for (int r = 0; r < grid->rowCount(); ++r)
                if (grid->item(r, 0) && grid->item(r, 0)->text() == QLatin1String(staffNo))
                    row = r;
            if (row < 0) {
                ADD_FAILURE() << "not in the review";
                continue;
            }
            EXPECT_DOUBLE_EQ(grid->item(row, 9)->text().toDouble(), b.taken) << "review";
            EXPECT_DOUBLE_EQ(grid->item(row, 10)->text().toDouble(), b.remaining) << "review";
        }
        testsupport::click(wizard->cmdCancel);
    });
    choose(form, "mnuEndofYearLeaveMaintenance");
    ASSERT_TRUE(shown) << "the year-end review";
    EXPECT_EQ(hr().scalar(QStringLiteral("select CurrentLeaveYear from Params")).toInt(), LeaveYear) << "Cancel rolls nothing";
    for (const char *staffNo : staffNos) {
        SCOPED_TRACE(staffNo);
        const Balance b = bookedBalance(staffNo);
        const ResultSet archived = emp().select(QStringLiteral("select AllowanceUsed, AllowanceRemaining from EmpEOY where StaffNo = :s and PeriodEnd = :e"),
                                                {{QStringLiteral("s"), QLatin1String(staffNo)}, {QStringLiteral("e"), QDateTime(end, QTime(0, 0))}});
        ASSERT_EQ(archived.rows.size(), 1);
        EXPECT_DOUBLE_EQ(archived.rows[0].value(0).toDouble(), b.taken) << "archive";
        EXPECT_DOUBLE_EQ(archived.rows[0].value(1).toDouble(), b.remaining) << "archive";
        EXPECT_TRUE(auditedOnce({Saved{"RI", "EmpEOY", "StaffNo", QLatin1String(staffNo)}}));
    }
}

// The balance of each employee on Employee Details, the planner, Holiday & Absence, the
// reporter and, while the closing leave year is the current one, the year-end review.
std::function<void(TfrmMainForm &)> agree(const std::vector<const char *> &staffNos, const QDate &plannerFrom)
{
    return [staffNos, plannerFrom](TfrmMainForm &form) {
        balancesAgree(form, staffNos, plannerFrom);
        if (!::testing::Test::HasFatalFailure())
            reporterAgrees(staffNos);
        if (!::testing::Test::HasFatalFailure() && plannerFrom.year() == LeaveYear)
            reviewAgrees(form, staffNos);
    };
}

// The part day, the sick leave and the two parts of the split are each one new absence in
// the audit file, with what was typed.
void partDayAudited()
{
    EXPECT_EQ(auditedTimes("RI", "ACategory", QStringLiteral("Holiday")), 1 + 5 + 1);
    EXPECT_EQ(auditedTimes("RI", "DaysLost", QStringLiteral("2.5")), 1) << auditLines().join(QLatin1Char('\n')).toStdString();
}

void sickLeaveAudited()
{
    EXPECT_EQ(auditedTimes("RI", "ACategory", QStringLiteral("Sick Leave")), 1 + 1) << "the default and the booking";
}

void splitAudited()
{
    EXPECT_EQ(auditedTimes("RI", "ACategory", QStringLiteral("Holiday")), 1 + 5 + 1 + 2);
    EXPECT_EQ(auditedTimes("RI", "MNotes", QStringLiteral("Family visit")), 2);
}

// With KESTRUM_WALK_SHOTS naming a folder, the README's pictures of the office's first month:
// the main window, Employee Details and a Holiday & Absence screen with its bookings.
void readmeShots(TfrmMainForm &form)
{
    if (qEnvironmentVariableIsEmpty("KESTRUM_WALK_SHOTS"))
        return;
    for (QMdiSubWindow *child : form.MDIArea()->subWindowList())
        child->close();
    QApplication::processEvents();
    shot(&form, "main-window");
    TfrmEmpAbs *absences = absenceScreen(form, "E1");
    ASSERT_NE(absences, nullptr);
    shot(absences, "holiday-absence");
    absences->parentWidget()->close();
    TfrmEmpDts *details = employeeDetails(form);
    ASSERT_NE(details, nullptr);
    shot(details, "employee-details");
}

void afterBookings()
{
    // Each booking saved once: its start date on its absence row.
    for (const auto &[staffNo, start] : {std::pair{"E1", day(6, 2)}, std::pair{"E1", day(9, 11)}, std::pair{"E1", day(3, 14)},
                                         std::pair{"E3", day(8, 4)}, std::pair{"E2", day(8, 11)}}) {
        SCOPED_TRACE(start.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Absence where StaffNo = :s and StartDate = :d"),
                               {{QStringLiteral("s"), QLatin1String(staffNo)}, {QStringLiteral("d"), QDateTime(start, QTime(0, 0))}})
                      .toInt(),
                  1);
    }
    EXPECT_EQ(auditedTimes("RI", "ACategory", QStringLiteral("Holiday")), 1 + 5) << "the default and five bookings";
}

// The staff number a row of a group grid shows.
QString rowStaff(QTableWidget *grid, int row)
{
    static const QRegularExpression staffNo(QStringLiteral("^(E[0-9]+|[0-9]{4})$"));
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->item(row, c) && staffNo.match(grid->item(row, c)->text()).hasMatch())
            return grid->item(row, c)->text();
    return QString();
}

// The employees the employee screens list now.
int listed()
{
    return dmEmpDts->qryEmpDts.recordCount();
}

// A group "Rota" of the four who book holidays, made with the New Group wizard of Maintain
// Groups (everyone, then the six others excluded); choosing it narrows the employee list to
// the four, and Show All brings everyone back.
void employeeGroup(TfrmMainForm &form)
{
    const QStringList members{QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("E4")};
    bool ran = false;
    whenModalIs<TfrmGrpMnt>([&](TfrmGrpMnt *screen) {
        ran = true;
        bool made = false;
        whenModalIs<TfrmGrpNew>([&](TfrmGrpNew *wizard) {
            made = true;
            wizard->cmdNext->click();
            wizard->rbAll->click();
            wizard->cmdNext->click();
            EXPECT_EQ(wizard->grdMembers->rowCount(), 10);
            wizard->cmdNext->click();
            QTest::keyClicks(wizard->txtName, QStringLiteral("Rota"));
            wizard->cmdNext->click();
        });
        screen->cmdNewGroup->click();
        EXPECT_TRUE(made);
        EXPECT_EQ(screen->cboGroup->currentText(), QStringLiteral("Rota"));
        for (int r = 0; r < screen->grdMembers->rowCount(); ++r)
            if (!members.contains(rowStaff(screen->grdMembers, r)))
                tickCell(screen->grdMembers, r, 0);
        screen->cmdExclude->click();
        QStringList kept;
        for (int r = 0; r < screen->grdMembers->rowCount(); ++r)
            kept << rowStaff(screen->grdMembers, r);
        kept.sort();
        EXPECT_EQ(kept, members);
        screen->cmdok->click();
    });
    choose(form, "mnuMaintainGroups");
    ASSERT_TRUE(ran);
    QStringList stored;
    for (const QVariantList &r : emp().select(QStringLiteral("select StaffNo from Groups where GroupName = 'Rota' order by StaffNo")).rows)
        stored << r.value(0).toString();
    EXPECT_EQ(stored, members);
    // The wizard's ten members saved and the six taken out again, each audited.
    EXPECT_EQ(auditedTimes("RI", "GroupName", QStringLiteral("Rota")), 1 + 10);
    EXPECT_EQ(auditedTimes("RD", "GroupName", QStringLiteral("Rota")), 6);
    whenModalIs<TfrmGrpSel>([](TfrmGrpSel *dialog) {
        for (int r = 0; r < dialog->grdGroups->rowCount(); ++r)
            if (dialog->grdGroups->item(r, 0)->text() == QLatin1String("Rota"))
                dialog->grdGroups->setCurrentCell(r, 0);
        dialog->cmdok->click();
    });
    choose(form, "mnuSelectGroup");
    EXPECT_EQ(listed(), 4);
    choose(form, "ShowAllEmployees1");
    EXPECT_EQ(listed(), 10);
}

// Training: the "Safety" course for riggers with its two subjects, payroll costs worked out;
// E4 is planned the course from seventy days ago and completes Ladders twenty days ago: 2 days
// at 28,600 / 260 = 110.00 a day, 220.00; Ropes, due ten days ago, stays planned.
void training(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    dialogs.enqueue(DialogService::Yes);
    dialogs.enqueue(DialogService::Yes);
    jobTitles(form);
    dialogs.clear();
    course(form, dialogs);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_TRUE(auditedOnceAnywhere("RI", "ASubject", QStringLiteral("Ladders")));
    trainingCostPreference(form);
    planPage(form, "E4");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_EQ(auditedTimes("RI", "ASubject", QStringLiteral("Ladders")), 1 + 1) << "the course's subject and E4's plan row";
    completeOne(form, "E4", 220.0, {QStringLiteral("Ropes ") + wallclock::today().addDays(-10).toString(Qt::ISODate)});
    // The completion: its history row, and the plan row it takes away.
    EXPECT_EQ(auditedTimes("RI", "NAddCost", QStringLiteral("25")), 1) << auditLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(auditedTimes("RD", "ASubject", QStringLiteral("Ladders")), 1);
}

// Time and attendance on: its items on the Company bar, the pay code and the Sales cost
// centre with its payroll week, the overtime scheme, the week template given to the fitter 1006,
// and her week clocked: two hours more on Monday, three on Tuesday.
void timeAndAttendance(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    itemsOnTheBar(form, dialogs, PayrollWeekItems);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    codesAndPayrollWeek(form);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_TRUE(auditedOnceAnywhere("RI", "ADESC", QStringLiteral("Fitter")));
    EXPECT_TRUE(auditedOnceAnywhere("RI", "ADESC", QStringLiteral("Sales")));
    overtimeScheme(form);
    EXPECT_TRUE(auditedOnceAnywhere("RI", "ASCHEME", QStringLiteral("Day Hours")));
    templateAndEmployee(form, dialogs, "1006");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_EQ(auditedSet("AOvertime", QStringLiteral("Day Hours")), 1) << auditLines().join(QLatin1Char('\n')).toStdString();
    // The break rules of Day Details, from the administrator screen (not part of the program):
    // a new event offers a break to carve out of it.
    IniFile(GlobalIniFileName()).writeBool(QStringLiteral("Dravolt"), QStringLiteral("IncludeBreak"), true);
    IniFile(GlobalIniFileName()).writeInteger(QStringLiteral("Dravolt"), QStringLiteral("BreakLength"), RulesBreakMinutes);
    current("1006");
    clockDay(form, attendanceWeek(), {{QTime(17, 30), QTime(19, 30), "Overtime"}});
    clockDay(form, attendanceWeek().addDays(1), {{QTime(17, 30), QTime(20, 30), "Overtime"}});
    EXPECT_EQ(weekFigures("1006"), (QStringList{QStringLiteral("Mon 600 480 0 120 0"), QStringLiteral("Tue 660 480 0 120 60"),
                                            QStringLiteral("Wed 480 480 0 0 0"), QStringLiteral("Thu 480 480 0 0 0"),
                                            QStringLiteral("Fri 480 480 0 0 0"), QStringLiteral("Sat 0 0 0 0 0"),
                                            QStringLiteral("Sun 0 0 0 0 0"), QStringLiteral("Week 2700 2400 0 240 60")}));
    // Each clocked day's new figures saved once.
    EXPECT_EQ(auditedSet("IActualHours", QStringLiteral("600")), 1) << auditLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(auditedSet("IActualHours", QStringLiteral("660")), 1);
}

// The payroll export: the week is signed off from the export itself, and the fitter's record
// carries the clocked week: 10, 11 and three times 8 hours, 40 basic, 4 in band 1 and 1 in
// band 2.
void payrollExport(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    QFile::remove(attendance::ExportFileName());
    dialogs.enqueue(DialogService::Yes);
    bool shown = false;
    testsupport::whenModal([&shown](QWidget *w) {
        auto *d = qobject_cast<TfrmPayrollWeek *>(w);
        ASSERT_NE(d, nullptr) << w->metaObject()->className();
        shown = true;
        EXPECT_EQ(d->dtpWeek->date(), attendanceWeek());
        d->chkSignedOff->click();
        d->cmdOK->click();
    });
    barItem(form, QStringLiteral("Payroll Export"));
    EXPECT_TRUE(shown);
    // The one box: the week was not signed off (answered Yes, sign it off here).
    EXPECT_EQ(dialogs.boxes().size(), 1) << boxesSaid(dialogs);
    dialogs.clear();
    // The sign-off is kept in the site's settings file, not in a database.
    EXPECT_TRUE(IsAreaSignedOff(QStringLiteral("Sales")));
    QFile file(attendance::ExportFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << attendance::ExportFileName().toStdString() << ": "
                                                << form.statusBar()->currentMessage().toStdString();
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.at(0).startsWith("02" "071225" "48" "03")) << lines.at(0).toStdString();
    EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [](const QByteArray &line) {
        return line.startsWith("14" "48" "03" "1006" "Mary" "100" "110" "080" "080" "080" "000" "0400" "040" "010");
    }))
        << lines.join('\n').toStdString();
}

// Job evaluation switched on in System Preferences; E1's Hay Evaluation page downloads a new
// evaluation workbook from the site's own template, the employees from row 5.
void hayWorkbook(TfrmMainForm &form, ScriptedDialogService &dialogs, const QStringList &opened)
{
    bool set = false;
    whenModalIs<TfrmPreferences>([&set](TfrmPreferences *w) {
        testsupport::showTab(w->pgcPreferences, w->tbsOther);
        if (!w->chkHay->isChecked())
            w->chkHay->click();
        set = true;
        w->cmdOK->click();
    });
    choose(form, "SystemPreferences1");
    ASSERT_TRUE(set);
    current("E1");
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
        d->cmdOK->click();
    });
    page->cmdDownload->click();
    ASSERT_TRUE(shown);
    dialogs.clear(); // the file the workbook is saved as
    EXPECT_TRUE(opened.contains(out));
    const office::WorkbookData written = office::readWorkbook(out);
    ASSERT_FALSE(written.sheets.isEmpty());
    const office::Sheet &sheet = written.sheets.at(written.activeSheet);
    QStringList staff;
    for (int row = 5; row < 20; ++row)
        if (const office::Cell *c = sheet.find(row, 1))
            staff << c->value.toString();
    staff.sort();
    QStringList expected;
    for (const Person &p : People)
        expected << QLatin1String(p.staffNo);
    expected.sort();
    EXPECT_EQ(staff, expected);
    page->parentWidget()->close();
}

// The absence reporter's run over the leave year for sick leave and its summary: E1's three
// days of November, one entry; E2 none.
void reporterRunAndSummary(ScriptedDialogService &dialogs)
{
    absrep::ReadReporterSettings(absrep::Globals());
    TfrmMain reporter;
    reporter.show();
    QApplication::processEvents();
    ASSERT_NE(reporter.frmAbsAnl, nullptr);
    TfrmAbsAnl &w = *reporter.frmAbsAnl;
    chooseEveryDatabaseAndSickLeave(w);
    typeDate(w.dtpStart, day(1, 1));
    typeDate(w.dtpEnd, day(12, 31));
    w.cmdRun->click();
    EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.boxes().value(0).text.toStdString();
    dialogs.clear();
    ASSERT_EQ(w.grdAbsReport->rowCount(), 1);
    EXPECT_EQ(reporterCell(w.grdAbsReport, 0, QStringLiteral("Emp No")), QStringLiteral("E1"));
    EXPECT_DOUBLE_EQ(reporterCell(w.grdAbsReport, 0, QStringLiteral("Days")).toDouble(), 3.0);
    w.cmdSum->click();
    EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.boxes().value(0).text.toStdString();
    dialogs.clear();
    ASSERT_GE(w.grdSumShow->rowCount(), 3);
    EXPECT_EQ(w.grdSumShow->item(1, 5)->text(), QStringLiteral("Days Lost"));
    walk::expectSummaryOfE1AndE2(w.grdSumShow);
    reporter.close();
}

// A second user, Ann, edits E5 in her copy of the program while this user looks at E5 on
// Employee Details. While her copy holds the employee, Edit here is refused and names her;
// she saves a new surname and lets go. This user's screen still shows the surname read before;
// Edit brings Ann's in before anything is typed, so nothing of hers is written over unseen.
void secondUser(TfrmMainForm &form, ScriptedDialogService &dialogs)
{
    current("E5");
    TfrmEmpDts *f = employeeDetails(form);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->edtSurname->text(), QStringLiteral("O'Brien"));
    const QString key = f->RecordLockKey();
    const QString annLock = EmployeeScreenLocks(QLatin1String(EmployeeDetailsFormName)).lockId;
    ASSERT_TRUE(LockEmployeeRecord(key, annLock, QStringLiteral("ANN")));
    testsupport::click(f->cmdEdit);
    EXPECT_EQ(dmEmpDts->qryEmpDts.state(), dsBrowse);
    ASSERT_EQ(dialogs.boxes().size(), 1) << "Edit refused";
    EXPECT_TRUE(dialogs.boxes().first().text.contains(QLatin1String("ANN"))) << dialogs.boxes().first().text.toStdString();
    dialogs.clear();
    // Ann's save, as her copy's update writes it, and her copy lets the employee go.
    emp().execute(QStringLiteral("update Master set Surname = 'Byrne-O''Brien' where StaffNo = 'E5' and Surname = 'O''Brien'"));
    // This user's copy lets go only of what it took: Ann's lock stands until her copy ends it.
    UnlockEmployeeRecord(key, annLock);
    ASSERT_EQ(emp().scalar(QStringLiteral("select count(*) from TLock where ALockUser = 'ANN'")).toInt(), 1);
    emp().execute(QStringLiteral("delete from TLock where ALockUser = 'ANN'"));

    // Edit reads the employee again as it takes the lock: the screen shows Ann's surname, and
    // this user's change is made over hers knowingly, saved and audited once.
    testsupport::click(f->cmdEdit);
    ASSERT_EQ(dmEmpDts->qryEmpDts.state(), dsEdit);
    EXPECT_EQ(f->edtSurname->text(), QStringLiteral("Byrne-O'Brien"));
    typeInto(f->edtSurname, QStringLiteral("O'Brian"), dialogs);
    testsupport::click(f->cmdSave);
    EXPECT_TRUE(dialogs.boxes().isEmpty()) << boxesSaid(dialogs);
    EXPECT_EQ(emp().scalar(QStringLiteral("select Surname from Master where StaffNo = 'E5'")).toString(), QStringLiteral("O'Brian"));
    EXPECT_TRUE(auditedOnceAnywhere("RM", "Surname", QStringLiteral("O'Brian")));
    EXPECT_EQ(dmEmpDts->qryEmpDts.state(), dsBrowse);
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0) << "each copy let go of its own lock";
}

TEST_P(FirstMonthRoad, AnHrOfficesFirstMonthOnANewSite)
{
    run([this](TfrmMainForm &form) {
        ScriptedDialogService &d = *dialogs;
        const std::vector<const char *> all = everyone();
        runSteps(form, {
                           {"first start", firstStart},
                           {"company set-up", companySetUp},
                           {"leave year and public holidays", leaveYearAndHolidays},
                           {"absence categories and holiday scheme", categoriesAndScheme},
                           {"ten employees", [&d](TfrmMainForm &f) { tenEmployees(f, d); }},
                           {"record pages", [&d](TfrmMainForm &f) { recordPages(f, d); }},
                           {"employee group", employeeGroup},
                           {"starting pay", [&d](TfrmMainForm &f) { startingPay(f, d); }},
                           {"carry-over", [&d](TfrmMainForm &f) {
                                carryOver(f, d);
                                EXPECT_EQ(auditedSet("ICarryForward", QStringLiteral("5")), 1);
                            }},
                           {"category list", [&d](TfrmMainForm &) { categoryList(d); }},
                           {"balances at the start", agree(all, day(6, 1))},
                           {"a week's holiday", [&d](TfrmMainForm &f) { weekHoliday(f, d); }},
                           {"balances after a week", agree(Booked, day(6, 1))},
                           {"weekend and public holiday", [&d](TfrmMainForm &f) { weekendAndPublicHoliday(f, d); }},
                           {"bookings stored and audited", [](TfrmMainForm &) { afterBookings(); }},
                           {"pictures for the README", readmeShots},
                           {"balances after the weekend", agree(Booked, day(9, 1))},
                           {"part day", [](TfrmMainForm &f) {
                                partDay(f);
                                partDayAudited();
                            }},
                           {"balances after the part day", agree(Booked, day(10, 1))},
                           {"sick leave", [&d](TfrmMainForm &f) {
                                sickLeave(f, d);
                                sickLeaveAudited();
                            }},
                           {"balances after sick leave", agree(Booked, day(11, 1))},
                           {"across the year end", [&d](TfrmMainForm &f) {
                                acrossTheYearEnd(f, d);
                                splitAudited();
                            }},
                           {"balances after the split", agree(Booked, day(12, 1))},
                           {"planner period", plannerPeriod},
                           {"time and attendance", [&d](TfrmMainForm &f) { timeAndAttendance(f, d); }},
                           {"payroll export", [&d](TfrmMainForm &f) { payrollExport(f, d); }},
                           {"pay formulas allowed", allowFormulas},
                           {"raise with a formula", [&d](TfrmMainForm &f) {
                                raiseWithFormula(f, d);
                                // The update is a new record for each employee; E1's formula a change of it.
                                EXPECT_EQ(auditedTimes("RI", "NPay", QStringLiteral("28600")), 10);
                                EXPECT_EQ(auditedSet("MonthlyPay", QStringLiteral("2200")), 1) << auditLines().join(QLatin1Char('\n')).toStdString();
                            }},
                           {"balances after the raise", agree(Booked, day(12, 1))},
                           {"training", [&d](TfrmMainForm &f) { training(f, d); }},
                           {"hay workbook", [this, &d](TfrmMainForm &f) { hayWorkbook(f, d, opened); }},
                           {"statistics return", [&d](TfrmMainForm &f) { statisticsReturn(f, d, QStringLiteral("O'Hara Engineering")); }},
                           {"reporter run and summary", [&d](TfrmMainForm &) { reporterRunAndSummary(d); }},
                           {"year end", [&d, all](TfrmMainForm &f) {
                                yearEnd(f, d, all);
                                // The roll's new figures of each employee saved once: E1 alone carries 3.5 days.
                                EXPECT_EQ(auditedSet("LeaveCF", QStringLiteral("3.5")), 1) << auditLines().join(QLatin1Char('\n')).toStdString();
                            }},
                           {"balances in the new year", agree(all, day(1, 1, LeaveYear + 1))},
                           {"a user-defined screen", carsScreen},
                       });
    });
    if (HasFatalFailure())
        return;
    // The next morning: the program started again shows the user-defined screen in its group.
    dialogs->clear(); // the close's question
    freeLastStart();
    run([this](TfrmMainForm &form) {
        ScriptedDialogService &d = *dialogs;
        runSteps(form, {
                           {"the user-defined screen from its item", [&d](TfrmMainForm &f) {
                                customScreenFromItsItem(f, d);
                                EXPECT_TRUE(auditedOnceAnywhere("RI", "AMake", QStringLiteral("Volvo")));
                            }},
                           {"balances at the next start", agree(Booked, day(1, 1, LeaveYear + 1))},
                           {"a second user at the same employee", [&d](TfrmMainForm &f) { secondUser(f, d); }},
                       });
    });
}

INSTANTIATE_TEST_SUITE_P(Drivers, FirstMonthRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
