/*
 * Walks the year-end wizard from its welcome page to Finish and then through its exceptional
 * paths, using two employee databases and one HR database. The fixture sets the leave year to
 * 2025, and prepare() hands the form its database opener, allowances and database list. Each click
 * on cmdNext does one step's work and turns the page, so the order of clicks is the order of the
 * year end, and a test sets a step's inputs before the click. Results are read from the page, the
 * message boxes, the logs and the tables. The other tests cover a database that cannot be opened,
 * the menu's guard and a run that broke off.
 */
#include "FlatAllowances.h"
#include "MainWindowStart.h"
#include "AbsenceTestSite.h"
#include "Clock.h"
#include "UnityId.h"
#include "forms/fWizEOY.h"
#include "forms/fYearEndHol.h"
#include "forms/uWizEOYScreens.h"
#include "uHolSettings.h"

#include "Common.h"
#include "DBGrid.h"
#include "ModalWindows.h"
#include "Workbook.h"
#include "forms/fMainForm.h"
#include "logfile.h"
#include "uMessages.h"
#include "UserInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using absencetest::at;

using absencetest::FlatAllowances;

class WizEOY : public absencetest::AbsenceSite
{
protected:
    void SetUp() override
    {
        AbsenceSite::SetUp();
        if (IsSkipped())
            return;
        LanguageCode = QStringLiteral("EN");
        StoreLeaveYear(dm->qryParams, QDate(2025, 1, 1), QDate(2025, 12, 31));
        dm->qryParams.close();
        addScheme(1, QStringLiteral("Standard"));
        // At most 5 days carry forward: A's 7.5 are cut to 5, while E's 3 pass whole.
        testsupport::EditHolidayScheme(*dm, 1, {{QStringLiteral("LCarryOver"), QStringLiteral("True")}, {QStringLiteral("ICarryForward"), 5}});
        second = &newEmployeeDatabase(QStringLiteral("Two"));
        addEmployee(employee(), QStringLiteral("A"), 1, {{QStringLiteral("LeaveRemaining"), 7.5}});
        // No scheme 9 is added, so C is the employee without a scheme that the roll has to report.
        addEmployee(employee(), QStringLiteral("C"), 9, {{QStringLiteral("PostName"), QStringLiteral("Clerk")}});
        addEmployee(*second, QStringLiteral("E"), 1, {{QStringLiteral("LeaveRemaining"), 3}});
    }

    void prepare(TfrmWizEOY &form)
    {
        // The key comes from the list loaded below: "1" is the site's own employee database,
        // anything else the second. Each call makes a connection for the wizard, while the tests
        // read through their own.
        form.Open = [this](const QString &which) {
            return dbtest::connect(testsupport::TestSite::target(which == QLatin1String("1") ? employee() : *second));
        };
        // The form keeps a pointer, which is fine here because the fixture member outlives a form
        // local to the test.
        form.Allowances = &allowances;
        form.LoadDatabaseSelection({{QStringLiteral("One"), {}, QStringLiteral("1")}, {QStringLiteral("Two"), {}, QStringLiteral("2")}});
    }

    double value(Database &db, const QString &staffNo, const QString &column)
    {
        // A column name cannot be a bound parameter, so it is joined into the text, while the
        // staff number is bound.
        return db.scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM Master WHERE StaffNo = :s"), {{QStringLiteral("s"), staffNo}}).toDouble();
    }

    Database *second = nullptr;
    FlatAllowances allowances;
};

TEST_P(WizEOY, ANewUserRunsTheWholeYearEnd)
{
    TfrmWizEOY form;
    prepare(form);
    form.show();
    EXPECT_EQ(form.page(), TfrmWizEOY::pgWelcome);
    EXPECT_FALSE(form.cmdExcel->isVisible());
    form.cmdNext->click(); // verify
    EXPECT_EQ(form.page(), TfrmWizEOY::pgVerify);
    ASSERT_TRUE(form.cmdNext->isEnabled()) << boxTexts().join(QLatin1Char('|')).toStdString();
    // Verifying writes one EmpEOY row per employee: A and C in the first database, E in the
    // second.
    EXPECT_EQ(employee().scalar(QStringLiteral("SELECT count(*) FROM EmpEOY")).toInt(), 2);
    EXPECT_EQ(second->scalar(QStringLiteral("SELECT count(*) FROM EmpEOY")).toInt(), 1);
    form.cmdNext->click(); // review
    EXPECT_EQ(form.page(), TfrmWizEOY::pgNextDate);
    EXPECT_TRUE(form.cmdExcel->isVisible());
    EXPECT_EQ(form.edtNextYearEnd->date(), QDate(2026, 12, 31));
    ASSERT_EQ(form.grdPeriod->rowCount(), 3);
    // A's carry-over after the limit of 5, from 7.5 days left.
    EXPECT_EQ(form.grdPeriod->item(0, 11)->text(), QStringLiteral("5"));
    // Every column of the review reads whole at the wizard's opening size, within 1024x768.
    EXPECT_LE(form.width(), 1024);
    // Lets the pending layout run first, otherwise the column and viewport widths would be
    // measured too early.
    QApplication::processEvents();
    int used = 0;
    for (int c = 0; c < form.grdPeriod->columnCount(); ++c)
        used += form.grdPeriod->columnWidth(c);
    EXPECT_LE(used, form.grdPeriod->viewport()->width());
    const QString workbook = QDir(globalFolder()).filePath(QStringLiteral("review.xlsx"));
    form.ExportReview(workbook);
    EXPECT_EQ(office::readWorkbook(workbook).sheets.value(0).cells.value({2, 1}).value.toString(), QStringLiteral("A"));

    // Queued before the click because the question is asked, and needs its answer, while the click
    // is still running.
    dialogs->enqueue(int(DialogService::No)); // not now: the list of employees without a scheme
    form.cmdNext->click(); // roll
    EXPECT_EQ(form.page(), TfrmWizEOY::pgProcess);
    EXPECT_TRUE(form.cmdNext->isEnabled()) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(value(employee(), QStringLiteral("A"), QStringLiteral("LeaveCF")), 5);
    // The allowance is a flat 25: A has 25 plus 5 carried, E has 25 plus 3.
    EXPECT_EQ(value(employee(), QStringLiteral("A"), QStringLiteral("LeaveRemaining")), 30);
    EXPECT_EQ(value(*second, QStringLiteral("E"), QStringLiteral("LeaveRemaining")), 28);
    EXPECT_TRUE(boxTexts().join(QLatin1Char('|')).contains(MessageText(214)));
    // The move of the leave year left one line for the Params row, from the closed year to
    // the new one (the text after the line's date and time).
    const QStringList params = ReadAuditFile(log().LogFileName()).filter(QStringLiteral(",Params,"));
    ASSERT_EQ(params.size(), 1) << params.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(params[0].section(QLatin1Char(','), 0, 0), QStringLiteral("RM"));
    // Fields 1 and 2 are the date and time and vary, so the rest is compared in one piece from
    // field 3.
    EXPECT_EQ(params[0].section(QLatin1Char(','), 3),
              QStringLiteral("ANNE,Default,frmWizEOY,Params,CurrentLeaveYear,2025,2026,LeaveYearEndDate,31/12/2025,31/12/2026,"
                             "LeaveYearEndDay,31,31,LeaveYearEndMonth,12,12,LeaveYearStartDay,1,1,LeaveYearStartMonth,1,1"));
    QFile log(YearEndErrorLogName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("C - Clerk")));

    // Added only now, dated in the new leave year, so that the later step has one annual exception
    // to move from 2026 to 2027.
    testsupport::AddHolidayException(*dm, {{QStringLiteral("ADESCRIPTION"), QStringLiteral("New Year")}, {QStringLiteral("DDATEFROM"), at(2026, 1, 1)},
                                           {QStringLiteral("LROLLANNUALLY"), QStringLiteral("True")}});
    form.fraHolidays->cbxRemind->setChecked(false);
    form.cmdNext->click(); // diary
    EXPECT_EQ(form.page(), TfrmWizEOY::pgDiary);
    form.cmdNext->click(); // roll the exceptions
    EXPECT_EQ(form.page(), TfrmWizEOY::pgHolidayException);
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT DDATEFROM FROM tCmpHExp")).toDateTime().date(), QDate(2027, 1, 1));
    // Ticked before Next, as that click writes the public holidays: one exception gives one
    // absence for each employee with a scheme.
    form.fraHolidays->cbxPublicHolidays->setChecked(true);
    form.cmdNext->click(); // public holidays
    EXPECT_EQ(form.page(), TfrmWizEOY::pgFinish);
    EXPECT_EQ(form.cmdNext->text(), QStringLiteral("Finish"));
    EXPECT_EQ(employee().scalar(QStringLiteral("SELECT count(*) FROM Absence")).toInt(), 1); // A only: C has no scheme
    EXPECT_EQ(second->scalar(QStringLiteral("SELECT count(*) FROM Absence")).toInt(), 1);
    form.cmdNext->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_P(WizEOY, AnUnreadableDatabaseKeepsNextDisabled)
{
    TfrmWizEOY form;
    prepare(form);
    // Replaces the opener from prepare(). The return type is spelled out because a body that only
    // throws would otherwise be deduced as void.
    form.Open = [](const QString &) -> std::unique_ptr<Database> { throw DbError(QStringLiteral("cannot open")); };
    form.cmdNext->click();
    EXPECT_FALSE(form.cmdNext->isEnabled());
    EXPECT_TRUE(form.cmdCancel->isEnabled());
    EXPECT_TRUE(boxTexts().join(QLatin1Char('|')).contains(MessageText(159)));
    form.cmdCancel->click();
    // Nothing missing: Error.Log is still written, empty.
    QFile log(YearEndErrorLogName());
    // Opening read-only fails for a missing file, so this proves the log exists before its size is
    // checked.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.size(), 0);
}

TEST_P(WizEOY, TheMainWindowGuardsTheYearEndButOpensABrokenOffRun)
{
    // Registrations are static and shared between tests. They are cleared here and again at the
    // end, so only the year-end wizard is registered in between.
    TfrmMainForm::ClearRegistrations();
    RegisterYearEndWizard();
    // The leave year still runs.
    StoreLeaveYear(dm->qryParams, wallclock::today().addDays(-10), wallclock::today().addYears(1).addDays(-11));
    dm->qryParams.close();
    openEmployeeList();
    TfrmMainForm form;
    EXPECT_TRUE(testsupport::showStarted(form)) << boxTexts().join(QLatin1Char('|')).toStdString();
    // Drops the boxes from the window's start, so that message 594 can only come from the menu
    // choice.
    dialogs->clear();
    QString opened;
    // Set up before the menu is used, because a modal window blocks that call until it is closed.
    // An empty name afterwards means that nothing opened.
    testsupport::whenModal([&opened](QWidget *w) {
        opened = w->objectName();
        qobject_cast<QDialog *>(w)->reject();
    });
    testsupport::chooseMenuItemTagged(form.menuBar(), 330);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(boxTexts().join(QLatin1Char('|')).contains(MessageText(594)));

    // A run that moved the leave year and then broke off.
    hr().execute(QStringLiteral("INSERT INTO EOYRun (NewYearEnd, OldYearEnd, Finished) VALUES (:n, :o, 0)"),
                 {{QStringLiteral("n"), QDateTime(wallclock::today().addYears(1), QTime(0, 0))},
                  {QStringLiteral("o"), QDateTime(wallclock::today().addDays(-1), QTime(0, 0))}});
    testsupport::whenModal([&opened](QWidget *w) {
        opened = w->objectName();
        qobject_cast<QDialog *>(w)->reject();
    });
    // The stored leave year is still running, so the unfinished EOYRun row alone makes the
    // difference from the first attempt.
    testsupport::chooseMenuItemTagged(form.menuBar(), 330);
    EXPECT_EQ(opened, QStringLiteral("frmWizEOY"));
    TfrmMainForm::ClearRegistrations();
}

TEST_P(WizEOY, ABrokenOffRunIsFinishedFromTheWelcome)
{
    // The roll broke off after the first database: Params moved, the second not rolled.
    RunYearEndRoll(hr(), {{QStringLiteral("One"), QStringLiteral("1"), true}}, QDate(2026, 12, 31), log(),
                   [this](const QString &) { return dbtest::connect(testsupport::TestSite::target(employee())); }, &allowances);
    // A roll over one database completes normally, so the flag is put back to make the run count
    // as broken off.
    hr().execute(QStringLiteral("UPDATE EOYRun SET Finished = 0"));
    // A marker: rolling the first database again would overwrite the 4.
    employee().execute(QStringLiteral("UPDATE Master SET LeaveTaken = 4 WHERE StaffNo = 'A'"));
    TfrmWizEOY form;
    prepare(form);
    EXPECT_TRUE(form.lblWelcome->text().contains(QStringLiteral("31/12/2026")));
    dialogs->enqueue(int(DialogService::No));
    // A single Next goes from the welcome straight to the roll, without the verify and review
    // pages.
    form.cmdNext->click();
    EXPECT_EQ(form.page(), TfrmWizEOY::pgProcess);
    EXPECT_EQ(value(employee(), QStringLiteral("A"), QStringLiteral("LeaveTaken")), 4); // not rolled twice
    EXPECT_EQ(value(*second, QStringLiteral("E"), QStringLiteral("LeaveCF")), 3);
    // The leave year moved once, with the first part of the run. Moving it again while finishing
    // would give 2027.
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT CurrentLeaveYear FROM Params")).toInt(), 2026);
    EXPECT_FALSE(UnfinishedYearEnd(hr()).has_value());
}

INSTANTIATE_TEST_SUITE_P(Drivers, WizEOY, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
