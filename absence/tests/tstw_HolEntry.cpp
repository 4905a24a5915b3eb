#include "UnityId.h"
#include <QTest>
#include <utility>
#include "uFirstStart.h"
#include "uBaseBas.h"
#include "uHolSettings.h"
#include "forms/fHolEntry.h"
#include "forms/fAbsDialogs.h"
#include "forms/uGridPrint.h"
#include "forms/fSchDialogs.h"
#include "forms/uAbsencePlanners.h"
#include "forms/fEmpAbs.h"
#include "forms/uAbsenceEntryScreens.h"
#include "forms/fNewAbsDay.h"
#include "ModalWindows.h"
#include "uHolEntry.h"
#include "uGroups.h"
#include "uRestrict.h"
#include "uUserAdmin.h"
#include "d_EmpHst.h"

#include "Common.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "ScriptedDialogService.h"
#include "TestSite.h"
#include "AbsenceTestSite.h"
#include "FirstStartSite.h"
#include "HolidaySetUp.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_GblHR.h"
#include "forms/fGroups.h"
#include "forms/fMainForm.h"
#include "forms/uSharedForms.h"
#include "forms/zqSetStatesUi.h"
#include "Field.h"
#include "Query.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uShared.h"
#include "SecurityRights.h"
#include "UserInput.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolTip>
#include <QHelpEvent>

#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

QDateTime at(const QDate &d, int hour = 0)
{
    return QDateTime(d, QTime(hour, 0));
}

// --- Rules without a database ---------------------------------------------------------------

TEST(HolEntryRules, MonthHeadingsUseRealMonthLengths)
{
    const auto march = holentry::MonthHeadings(QDate(2026, 3, 15), QDate(2026, 4, 30));
    ASSERT_EQ(march.size(), 2);
    EXPECT_EQ(march[0].span, 17);
    EXPECT_EQ(march[0].title, QStringLiteral("March"));
    EXPECT_EQ(march[1].column, 17);
    EXPECT_EQ(march[1].span, 30);
    const auto february = holentry::MonthHeadings(QDate(2028, 2, 1), QDate(2028, 3, 10));
    EXPECT_EQ(february[0].span, 29);
    EXPECT_EQ(february[1].span, 10); // cut at the period's end
}

TEST(HolEntryRules, PeriodDefaultsAndTheViewCorrection)
{
    const QDate today(2026, 6, 15);
    EXPECT_EQ(holentry::DefaultStart(QDate(2026, 1, 1), today), QDate(2026, 5, 16));
    EXPECT_EQ(holentry::DefaultStart(QDate(2026, 6, 1), today), QDate(2026, 6, 1));
    struct Case
    {
        QDate start, end, expected;
        bool changed;
    } cases[] = {
        {QDate(2026, 1, 1), QDate(2027, 2, 5), QDate(2027, 1, 1), true}, // 400 days: 365
        {QDate(2026, 3, 1), QDate(2026, 2, 1), QDate(2026, 3, 1), true},
        {QDate(2026, 3, 1), QDate(2026, 3, 31), QDate(2026, 3, 31), false},
    };
    for (Case c : cases) {
        QDate end = c.end;
        EXPECT_EQ(holentry::CorrectPeriod(c.start, end), c.changed);
        EXPECT_EQ(end, c.expected);
    }
}

TEST(HolEntryRules, ColoursAreWrittenInTheNotationTheyAreReadIn)
{
    EXPECT_EQ(holentry::ColourToName(QColor(0, 255, 0)), QStringLiteral("clLime"));
    EXPECT_EQ(holentry::ColourToName(QColor(0x12, 0x34, 0x56)), QStringLiteral("$00563412"));
    for (const QColor c : {QColor(0x12, 0x34, 0x56), QColor(Qt::red), QColor(200, 100, 50)})
        EXPECT_EQ(ColourFromName(holentry::ColourToName(c)), c);
}

TEST(HolEntryRules, DayBreakdownCountsInOrderOfFirstAppearance)
{
    const auto counts = holentry::DayBreakdown({QString(), QStringLiteral("Sick"), QStringLiteral("Holiday"), QString(), QStringLiteral("Sick")});
    ASSERT_EQ(counts.size(), 2);
    EXPECT_EQ(counts[0], qMakePair(QStringLiteral("Sick"), 2));
    EXPECT_EQ(counts[1], qMakePair(QStringLiteral("Holiday"), 1));
}

// --- The planner over a site --------------------------------------------------------------------

class HolEntryTest : public absencetest::AbsenceScreenSite
{
protected:
    void SetUp() override
    {
        AbsenceScreenSite::SetUp();
        if (IsSkipped())
            return;
        IniFile(GlobalIniFileName()).writeDate(QStringLiteral("HolEntryFilter"), QStringLiteral("StartDate"), QDate(2026, 3, 1));
        IniFile(GlobalIniFileName()).writeDate(QStringLiteral("HolEntryFilter"), QStringLiteral("EndDate"), QDate(2026, 3, 31));
        IniFile(GetGlobalSystemDirectory() + QStringLiteral("holcolor.ini")).writeString(QStringLiteral("Category"), QStringLiteral("Sick"), QStringLiteral("clRed"));
    }

    void prepareSite() override
    {
        Database &hr = gbl->dbsGlobalHR;
        for (const char *c : {"Holiday", "Sick"})
            AddPickEntry(hr, QStringLiteral("Absence Category"), QLatin1String(c));
        const struct
        {
            const char *staff, *surname, *division;
        } people[] = {{"E1", "Archer", "ANN"}, {"E2", "Baker", "ann"}, {"E3", "Carter", "Anne"}};
        for (const auto &p : people)
            testsupport::TestSite::insertRow(emp(), QStringLiteral("Master"),
                                             {{QStringLiteral("StaffNo"), QLatin1String(p.staff)}, {QStringLiteral("Surname"), QLatin1String(p.surname)},
                                              {QStringLiteral("Forenames"), QStringLiteral("Pat")}, {QStringLiteral("Division"), QLatin1String(p.division)},
                                              {QStringLiteral("LeaveAllowance"), 20.0}, {QStringLiteral("LeaveTaken"), 4.0},
                                              {QStringLiteral("LeaveCF"), 1.0}, {QStringLiteral("LeaveRemaining"), 17.0}});
    }

    void closeScreens() override
    {
        TfrmHolEntry::AbsenceDialog() = nullptr;
        TfrmHolEntry::FilterDialog() = nullptr;
        TfrmHolEntry::RunDialog() = [](QDialog &d) { return d.exec(); };
        // The planners' registration also gives the absence screen its Schedule command; a
        // later test's absence screen would otherwise open the chart and wait for an answer.
        TfrmEmpAbs::ScheduleOpener() = nullptr;
        SetShellOpener(nullptr);
    }

    void addAbsence(const QString &staff, int key, const QString &category, const QDateTime &start, const QDateTime &end)
    {
        testsupport::TestSite::insertRow(emp(), QStringLiteral("Absence"),
                                         {{QStringLiteral("StaffNo"), staff}, {QStringLiteral("IKey"), key},
                                          {QStringLiteral("ACategory"), category}, {QStringLiteral("AAbsType"), QStringLiteral("Paid")},
                                          {QStringLiteral("AReason"), QStringLiteral("Rest")},
                                          {QStringLiteral("StartDate"), start}, {QStringLiteral("EndDate"), end},
                                          {QStringLiteral("DaysLost"), 2.0}});
    }
    int key(TfrmHolEntry &f, int row, int day) // day of March 2026
    {
        return f.model->data(f.model->index(row, day - 1), THolEntryModel::KeyRole).toInt();
    }
    QColor colour(TfrmHolEntry &f, int row, int day)
    {
        return f.model->data(f.model->index(row, day - 1), Qt::BackgroundRole).value<QColor>();
    }

    Database &central() { return RequireSystemDatabase(QStringLiteral("CentralGlobal")); }

};

// The grid paints each absence by date over its days, in its category's colour (lime when
// the category has none); a start at 17:00 is painted from its own day.
TEST_P(HolEntryTest, TheGridPaintsAbsencesByDate)
{
    addAbsence(QStringLiteral("E1"), 7, QStringLiteral("Sick"), at(QDate(2026, 3, 2), 17), at(QDate(2026, 3, 3)));
    addAbsence(QStringLiteral("E2"), 8, QStringLiteral("Unknown"), at(QDate(2026, 2, 20)), at(QDate(2026, 3, 1)));
    TfrmHolEntry f;
    ASSERT_EQ(f.model->employeeCount(), 3);
    EXPECT_EQ(f.model->columnCount(), 31);
    EXPECT_EQ(f.grdCategory->rowCount(), 3); // Holiday, Sick and the blank category
    EXPECT_EQ(key(f, 0, 2), 7);
    EXPECT_EQ(key(f, 0, 3), 7);
    EXPECT_EQ(key(f, 0, 4), 0);
    EXPECT_EQ(colour(f, 0, 2), QColor(Qt::red));
    EXPECT_EQ(colour(f, 1, 1), QColor(0, 255, 0));
    EXPECT_EQ(colour(f, 2, 7), QColor(192, 192, 192)); // an unbooked Saturday: grey, not a booking's green
    EXPECT_EQ(f.model->data(f.model->index(0, 1), THolEntryModel::HintRole).toString(), QStringLiteral("Paid\n\rSick"));
    EXPECT_EQ(f.model->data(f.model->index(3, 6), Qt::DisplayRole).toString(), QStringLiteral("Sat")); // footer
    EXPECT_EQ(f.lblTitle->text(), QStringLiteral("Holiday Entry"));
}

// The categories to drag are the site's own: those set up on the absence default settings as
// well as those of the pick list, each once whatever its case, then the blank category.
TEST_P(HolEntryTest, TheCategoriesAreThoseTheSiteSetUp)
{
    Database &hr = gbl->dbsGlobalHR;
    for (const char *c : {"Sick Leave", "holiday", "Maternity"})
        testsupport::AddAbsenceCategory(*gbl, QLatin1String(c));
    TfrmHolEntry f;
    QStringList offered;
    for (int r = 0; r < f.grdCategory->rowCount(); ++r)
        offered << f.grdCategory->item(r, 0)->text();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Holiday"), QStringLiteral("Maternity"), QStringLiteral("Sick"), QStringLiteral("Sick Leave"),
                                    QString()}));
    // A new site has no pick list yet: the settings alone fill the list.
    hr.execute(QStringLiteral("delete from LookUp"));
    EXPECT_EQ(holentry::AbsenceCategories(hr), (QStringList{QStringLiteral("holiday"), QStringLiteral("Maternity"), QStringLiteral("Sick Leave")}));
}

// A new site has no category of its own yet: the list holds the blank category alone, in
// white (the colour of a day without a booking), with a hint that says what it is for, shown when the mouse rests on it.
TEST_P(HolEntryTest, ANewSiteOffersTheBlankCategoryWithItsHint)
{
    Database &hr = gbl->dbsGlobalHR;
    hr.execute(QStringLiteral("delete from LookUp where upper(AType) = 'ABSENCE CATEGORY'")); // the fixture's own
    ASSERT_TRUE(holentry::AbsenceCategories(hr).isEmpty());
    TfrmHolEntry f;
    f.show();
    QApplication::processEvents();
    ASSERT_EQ(f.grdCategory->rowCount(), 1);
    const QTableWidgetItem *blank = f.grdCategory->item(0, 0);
    EXPECT_EQ(blank->text(), QString());
    EXPECT_EQ(blank->background().color(), QColor(Qt::white));
    const QRect cell = f.grdCategory->visualItemRect(blank);
    QHelpEvent hover(QEvent::ToolTip, cell.center(), f.grdCategory->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(f.grdCategory->viewport(), &hover);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("No category"))) << QToolTip::text().toStdString();
    QToolTip::hideText();
}

// The planner fits a 1024 by 768 screen: its row of buttons narrows to the captions.
TEST_P(HolEntryTest, FitsASmallScreen)
{
    TfrmHolEntry f;
    const QSize smallest = f.minimumSizeHint().expandedTo(f.minimumSize());
    EXPECT_LE(smallest.width(), 1000);
    EXPECT_LE(smallest.height(), 740);
    f.show();
    f.resize(smallest);
    QApplication::processEvents();
    // Every button of the row is inside the window.
    for (QPushButton *b : {f.cmdView, f.cmdHtml, f.cmdExit})
        EXPECT_LE(b->geometry().right(), f.width()) << b->objectName().toStdString();
}

// A drop books through the absence dialog and the row is painted again from what is stored,
// every day of the booking keyed; a drop on the footer does nothing; a double-click edits
// and a deletion clears the cells.
TEST_P(HolEntryTest, DropBooksAndDoubleClickEditsThroughTheAbsenceDialog)
{
    QList<HolEntryAbsenceRequest> requests;
    TfrmHolEntry::AbsenceDialog() = [&](HolEntryAbsenceRequest &r) {
        requests.append(r);
        if (r.absenceKey == 0) {
            // Friday 6 to Monday 9 March.
            addAbsence(r.staffNo, 21, r.category, at(r.start), at(r.start.addDays(3)));
        } else {
            emp().execute(QStringLiteral("delete from Absence where IKey = :k"), {{QStringLiteral("k"), r.absenceKey}});
            r.deleted = true;
        }
        return 1;
    };
    TfrmHolEntry f;
    f.UserRights = QStringLiteral("READ");
    auto drop = [&f](const QModelIndex &cell) {
        QMimeData data;
        data.setData(QStringLiteral("application/x-kestrum-absence-category"), QByteArray("Sick"));
        return f.model->dropMimeData(&data, Qt::CopyAction, -1, -1, cell);
    };
    drop(f.model->index(f.model->footerRow(), 5));
    EXPECT_TRUE(requests.isEmpty());
    drop(f.model->index(1, 5));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].staffNo, QStringLiteral("E2"));
    EXPECT_EQ(requests[0].start, QDate(2026, 3, 6));
    EXPECT_EQ(requests[0].category, QStringLiteral("Sick"));
    EXPECT_EQ(requests[0].caption, QStringLiteral("E2 Pat Baker"));
    for (int day : {6, 7, 8, 9})
        EXPECT_EQ(key(f, 1, day), 21) << day;

    f.show();
    QApplication::processEvents();
    testsupport::doubleClickRow(f.grdEmp, f.model->index(1, 7));
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].absenceKey, 21);
    EXPECT_FALSE(requests[1].allowDelete);
    for (int day : {6, 7, 8, 9})
        EXPECT_EQ(key(f, 1, day), 0) << day;
}

// The filter keeps employees whose field equals the value ignoring case; a field that is no
// column of Master is refused; cancelling removes the filter. All is kept in Global.ini.
TEST_P(HolEntryTest, TheFilterMatchesWholeValuesAndIsKept)
{
    TfrmHolEntry f;
    int answer = 1;
    QString field = QStringLiteral("Division");
    TfrmHolEntry::FilterDialog() = [&](holentry::Settings &s) {
        s.field = field;
        s.value = QStringLiteral("ann");
        s.caption = QStringLiteral("Division");
        s.partial = true;
        return answer;
    };
    testsupport::click(f.cmdFilter);
    ASSERT_EQ(f.model->employeeCount(), 2);
    EXPECT_EQ(f.model->employee(0).staffNo, QStringLiteral("E1"));
    EXPECT_EQ(f.model->employee(1).staffNo, QStringLiteral("E2"));
    EXPECT_EQ(f.lblTitle->text(), QStringLiteral("Holiday Entry - Filter set to : where Division = \"ANN\""));
    EXPECT_EQ(IniFile(GlobalIniFileName()).readString(QStringLiteral("HolEntryFilter"), QStringLiteral("Value")), QStringLiteral("ann"));

    field = QStringLiteral("Division) = 'X' or (1");
    dialogs->clear();
    testsupport::click(f.cmdFilter);
    EXPECT_EQ(f.model->employeeCount(), 3);
    EXPECT_EQ(dialogs->boxes().size(), 1);

    answer = 2;
    testsupport::click(f.cmdFilter);
    EXPECT_TRUE(f.Filter.field.isEmpty());
    EXPECT_TRUE(f.Filter.partial);
    EXPECT_EQ(f.model->employeeCount(), 3);
    EXPECT_EQ(IniFile(GlobalIniFileName()).readString(QStringLiteral("HolEntryFilter"), QStringLiteral("Field")), QString());

    // Without the shared filter dialog the planner asks with its own.
    TfrmHolEntry::FilterDialog() = nullptr;
    TfrmHolEntry::RunDialog() = [](QDialog &d) {
        auto *field = d.findChild<QComboBox *>(QStringLiteral("cboField"));
        auto *value = d.findChild<QLineEdit *>(QStringLiteral("edtValue"));
        if (!field || !value)
            return 0;
        field->setCurrentIndex(field->findData(QStringLiteral("Division")));
        value->setText(QStringLiteral("anne"));
        return 1;
    };
    testsupport::click(f.cmdFilter);
    ASSERT_EQ(f.model->employeeCount(), 1);
    EXPECT_EQ(f.model->employee(0).staffNo, QStringLiteral("E3"));

    // "View" keeps the period within 365 days.
    f.dtpEnd->setDate(QDate(2027, 4, 5));
    testsupport::click(f.cmdView);
    EXPECT_EQ(f.dtpEnd->date(), QDate(2027, 3, 1));
    EXPECT_EQ(f.model->columnCount(), 366);
}

// The grid lists the employees of the employee list: an employee hidden from the user's
// security code is not shown, the group chosen in the main window narrows the grid as it
// narrows the list, the planner's own filter applies within them, and a day of every
// employee shown can be booked.
TEST_P(HolEntryTest, TheGridListsTheEmployeesOfTheEmployeeList)
{
    Database &central = RequireSystemDatabase(QStringLiteral("CentralGlobal"));
    ASSERT_EQ(useradmin::AddUser(central, QStringLiteral("ANN"), false), QString());
    testsupport::setSecurityCode(central, QStringLiteral("ANN"), QStringLiteral("LIM"));
    SaveCurrentUserName(QStringLiteral("ann"));
    RestrictEmployee(central, QStringLiteral("E3"), {QStringLiteral("LIM")});
    TdmEmpHst history;
    groups::CreateGroupName(history, *empCom->zqLogFile, QStringLiteral("North"));
    groups::AddMembers(history, *empCom->zqLogFile, QStringLiteral("North"), {QStringLiteral("E2"), QStringLiteral("E3")});
    groups::CreateGroupName(history, *empCom->zqLogFile, QStringLiteral("South"));
    groups::AddMembers(history, *empCom->zqLogFile, QStringLiteral("South"), {QStringLiteral("E1"), QStringLiteral("E2")});
    const auto listed = [](TfrmHolEntry &f) {
        QStringList staff;
        for (int r = 0; r < f.model->employeeCount(); ++r)
            staff << f.model->employee(r).staffNo;
        return staff;
    };
    const struct
    {
        const char *group; // chosen in the main window; empty: all employees
        const char *filterValue; // the planner's filter on Division; empty: none
        QStringList expected;
    } cases[] = {
        {"", "", {QStringLiteral("E1"), QStringLiteral("E2")}},
        {"North", "", {QStringLiteral("E2")}},
        {"South", "", {QStringLiteral("E1"), QStringLiteral("E2")}},
        {"South", "ann", {QStringLiteral("E1"), QStringLiteral("E2")}},
        {"", "anne", {}},
        {"North", "ann", {QStringLiteral("E2")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.group) + " / " + c.filterValue);
        groups::ApplyEmployeeGroup(*dts, QLatin1String(c.group), GetUserSecurityCode());
        IniFile ini(GlobalIniFileName());
        ini.writeString(QStringLiteral("HolEntryFilter"), QStringLiteral("Field"), *c.filterValue ? QStringLiteral("Division") : QString());
        ini.writeString(QStringLiteral("HolEntryFilter"), QStringLiteral("Value"), QLatin1String(c.filterValue));
        TfrmHolEntry f;
        EXPECT_EQ(listed(f), c.expected);
        // Every employee shown is one the absence dialog can book.
        QStringList booked;
        TfrmHolEntry::AbsenceDialog() = [&booked](HolEntryAbsenceRequest &request) {
            // The planner has put the employee list on the employee, as the dialog needs.
            if (dmEmpDts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString() == request.staffNo)
                booked << request.staffNo;
            return 2;
        };
        for (int r = 0; r < f.model->employeeCount(); ++r) {
            QMimeData data;
            data.setData(QStringLiteral("application/x-kestrum-absence-category"), QByteArray("Sick"));
            f.model->dropMimeData(&data, Qt::CopyAction, -1, -1, f.model->index(r, 3));
        }
        EXPECT_EQ(booked, c.expected);
    }
    groups::ApplyEmployeeGroup(*dts, QString(), GetUserSecurityCode());
}

// The popup counts an employee's absences that overlap the period; the day breakdown lists
// the day's categories.
TEST_P(HolEntryTest, ThePopupCountsOverlappingAbsences)
{
    addAbsence(QStringLiteral("E1"), 1, QStringLiteral("Holiday"), at(QDate(2026, 12, 25)), at(QDate(2027, 1, 5)));
    addAbsence(QStringLiteral("E1"), 2, QStringLiteral("Holiday"), at(QDate(2026, 11, 25)), at(QDate(2027, 1, 5)));
    addAbsence(QStringLiteral("E1"), 3, QStringLiteral("Sick"), at(QDate(2026, 10, 1)), at(QDate(2026, 10, 2)));
    const auto summary = holentry::SummaryForPeriod(emp(), QStringLiteral("E1"), QDate(2026, 12, 1), QDate(2026, 12, 31));
    ASSERT_EQ(summary.size(), 1);
    EXPECT_EQ(summary[0].count, 2);
    EXPECT_DOUBLE_EQ(summary[0].duration, 4.0);
    EXPECT_EQ(holentry::BreakdownForPeriod(emp(), QStringLiteral("E1"), QDate(2026, 12, 1), QDate(2026, 12, 31)).size(), 2);

    IniFile(GlobalIniFileName()).writeDate(QStringLiteral("HolEntryFilter"), QStringLiteral("StartDate"), QDate(2026, 12, 1));
    IniFile(GlobalIniFileName()).writeDate(QStringLiteral("HolEntryFilter"), QStringLiteral("EndDate"), QDate(2026, 12, 31));
    RegisterAbsenceEntryScreens(); // the program's "Set Dates" dialog
    TfrmHolEntry f;
    int shown = 0;
    TfrmHolEntry::RunDialog() = [&](QDialog &d) {
        auto *popup = qobject_cast<TfrmHolAllow *>(&d);
        if (!popup)
            return 0;
        ++shown;
        if (popup->Mode == QLatin1String("Employee")) {
            EXPECT_EQ(popup->grdCategory->rowCount(), 1);
            EXPECT_EQ(popup->grdBreakdown->rowCount(), 2);
            EXPECT_EQ(popup->lblAllowance->text(), QStringLiteral("20.00 Days"));
            // The program's own period dialog, its dates typed as a user types them.
            testsupport::whenModal([](QWidget *w) {
                auto *dates = qobject_cast<TfrmSelectdates *>(w);
                ASSERT_NE(dates, nullptr);
                for (auto [edit, text] : {std::pair{dates->dtpStartdate, "01/10/2026"}, std::pair{dates->dtpEnddate, "31/10/2026"}}) {
                    testsupport::focusIn(edit);
                    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(edit, QString::fromLatin1(text));
                }
                testsupport::click(dates->cmdOK);
            });
            testsupport::click(popup->cmdSetDates);
            EXPECT_EQ(popup->grdBreakdown->rowCount(), 1);
            EXPECT_EQ(popup->grdBreakdown->item(0, 0)->text(), QStringLiteral("Sick"));
        } else {
            EXPECT_EQ(popup->grdDayAnalysis->rowCount(), 1);
            EXPECT_EQ(popup->grdDayAnalysis->item(0, 1)->text(), QStringLiteral("1"));
            EXPECT_FALSE(popup->pgcPages->isTabVisible(0));
        }
        return 1;
    };
    f.show();
    QApplication::processEvents();
    testsupport::clickSection(f.grdEmp->verticalHeader(), 0);
    testsupport::clickSection(f.grdEmp->horizontalHeader(), 25); // 26 December: one employee on holiday
    EXPECT_EQ(shown, 2);
}

// Colours are written to holcolor.ini and repaint the grid; printing and the HTML export work
// and the legend lies beside the HTML file.
TEST_P(HolEntryTest, ColoursPrintAndHtmlWithItsLegend)
{
    addAbsence(QStringLiteral("E1"), 7, QStringLiteral("Holiday"), at(QDate(2026, 3, 2)), at(QDate(2026, 3, 3)));
    TfrmHolEntry f;
    TfrmHolEntry::RunDialog() = [](QDialog &d) {
        auto *colours = qobject_cast<TfrmAssignColours *>(&d);
        if (!colours)
            return 0;
        colours->grdItems->setCurrentCell(0, 0);
        colours->chooseColour(QColor(0x12, 0x34, 0x56));
        EXPECT_EQ(colours->shpColour->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
        return 1;
    };
    testsupport::click(f.cmdColours);
    EXPECT_EQ(IniFile(GetGlobalSystemDirectory() + QStringLiteral("holcolor.ini")).readString(QStringLiteral("Category"), QStringLiteral("Holiday")),
              QStringLiteral("$00563412"));
    EXPECT_EQ(colour(f, 0, 2), QColor(0x12, 0x34, 0x56));
    testsupport::click(f.cmdWeekend);
    EXPECT_EQ(colour(f, 1, 7), QColor(0x12, 0x34, 0x56)); // Saturday 7 March

    QTemporaryDir dir;
    QStringList opened;
    SetShellOpener([&opened](const QString &p) {
        opened << p;
        return true;
    });
    ASSERT_TRUE(f.SaveToHtml(dir.filePath(QStringLiteral("plan.march.html"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("plan_Legend.htm"))));
    EXPECT_EQ(opened.size(), 2);
    QFile html(dir.filePath(QStringLiteral("plan.march.html")));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("colspan=\"31\">March")));
    EXPECT_TRUE(text.contains(QStringLiteral("#123456")));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("plan.pdf")));
    f.PrintTo(printer);
    QFile pdf(printer.outputFileName());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(4) == "%PDF");

    // Print through the shared print settings of the planner's section: portrait when set so.
    GridPrintSettings portrait;
    portrait.landscape = false;
    portrait.Save(TfrmHolEntry::PrintSection());
    SetGridPrintFile(dir.filePath(QStringLiteral("printed.pdf")));
    testsupport::click(f.cmdPrint);
    SetGridPrintFile(QString());
    QFile printed(dir.filePath(QStringLiteral("printed.pdf")));
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const QByteArray bytes = printed.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // A portrait A4 or Letter page is taller than wide in its media box.
    const QRegularExpressionMatch box = QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"))
                                            .match(QString::fromLatin1(bytes));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_LT(box.captured(1).toDouble(), box.captured(2).toDouble());
}

// In the program the planner books through the absence detail entry: a drop opens it for the
// employee and day of the cell, with the dragged category.
TEST_P(HolEntryTest, ADropOpensTheAbsenceDetailEntryOfTheProgram)
{
    const auto saved = TfrmHolEntry::AbsenceDialog();
    RegisterAbsenceEntryScreens();
    TfrmHolEntry f;
    QString shownFor;
    testsupport::whenModal([&](QWidget *window) {
        if (auto *entry = qobject_cast<TfrmNewAbsDay *>(window)) {
            shownFor = entry->EmployeeNo;
            entry->cmdCancel->click();
        } else {
            window->close();
        }
    });
    QMimeData data;
    data.setData(QStringLiteral("application/x-kestrum-absence-category"), QByteArray("Sick"));
    f.model->dropMimeData(&data, Qt::CopyAction, -1, -1, f.model->index(1, 5));
    TfrmHolEntry::AbsenceDialog() = saved;
    EXPECT_EQ(shownFor, QStringLiteral("E2"));
    EXPECT_EQ(emp().scalar(QStringLiteral("SELECT COUNT(*) FROM Absence WHERE StaffNo = 'E2'")).toInt(), 0);
}

// The main window's "New Absence Entry" opens the planner with the user's rights on Absence
// and returns the employee list to its employee afterwards.
TEST_P(HolEntryTest, TheMainWindowOpensThePlanner)
{
    testsupport::grantTableRights(central(), QStringLiteral("CLERK"), QStringLiteral("Absence"), QStringLiteral("Full"));
    TfrmMainForm::ClearRegistrations();
    RegisterAbsencePlanners();
    IniFile(GlobalIniFileName()).writeBool(QStringLiteral("mnuNewAbsences"), QStringLiteral("on"), true); // the site shows the item
    auto window = std::make_unique<TfrmMainForm>();
    window->Rights()->LoadStates();
    SetMainFormState(1);
    window->SecurityCode = QStringLiteral("CLERK");
    dts->qryEmpDts.locate(QStringLiteral("StaffNo"), QStringLiteral("E2"));
    QString rights;
    int employees = 0;
    TfrmHolEntry::RunDialog() = [&](QDialog &d) {
        if (auto *planner = qobject_cast<TfrmHolEntry *>(&d)) {
            rights = planner->UserRights;
            employees = planner->model->employeeCount();
            QMimeData data; // a category dropped on E1's row moves the list to E1
            data.setData(QStringLiteral("application/x-kestrum-absence-category"), QByteArray("Sick"));
            planner->model->dropMimeData(&data, Qt::CopyAction, -1, -1, planner->model->index(0, 3));
        }
        return 1;
    };
    QAction *item = window->MenuItemByName(QStringLiteral("mnuNewAbsences"));
    ASSERT_TRUE(item->isVisible() && item->isEnabled());
    item->trigger();
    EXPECT_EQ(rights, QStringLiteral("Full"));
    EXPECT_EQ(employees, 3);
    EXPECT_EQ(dts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E2"));
    window.reset();
    TfrmMainForm::ClearRegistrations();
}

// In the program the planner's "Filter" is the shared field filter: the chosen caption and
// value narrow the grid and become the program's filter; Cancel drops the filter again.
TEST_P(HolEntryTest, TheProgramsFilterIsTheSharedFieldFilter)
{
    TfrmMainForm::ClearRegistrations();
    RegisterAbsencePlanners();
    EmployeeFilterField.clear();
    EmployeeFilterValue.clear();
    EmployeeFilterCaption.clear();
    TfrmHolEntry f;
    ASSERT_EQ(f.model->employeeCount(), 3);
    QStringList offered;
    testsupport::whenModal([&offered](QWidget *w) {
        auto *filter = qobject_cast<TfrmFilter *>(w);
        if (!filter) { // another dialog: closed, so that the test fails instead of waiting
            if (auto *other = qobject_cast<QDialog *>(w))
                other->reject();
            return;
        }
        testsupport::chooseByKeys(filter->cboField, QStringLiteral("Division"));
        for (int i = 0; i < filter->cboValue->count(); ++i)
            offered << filter->cboValue->itemText(i);
        filter->cboValue->setEditText(QStringLiteral("ann"));
        filter->cmdok->click();
    });
    testsupport::click(f.cmdFilter);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("ANN"), QStringLiteral("ANNE")}));
    ASSERT_EQ(f.model->employeeCount(), 2);
    EXPECT_EQ(f.lblTitle->text(), QStringLiteral("Holiday Entry - Filter set to : where Division = \"ANN\""));
    EXPECT_EQ(EmployeeFilterField, QStringLiteral("Division"));
    EXPECT_EQ(IniFile(GlobalIniFileName()).readString(QStringLiteral("HolEntryFilter"), QStringLiteral("Value")), QStringLiteral("ann"));

    testsupport::whenModal([](QWidget *w) {
        if (auto *filter = qobject_cast<TfrmFilter *>(w))
            filter->cmdCancel->click();
        else if (auto *other = qobject_cast<QDialog *>(w))
            other->reject();
    });
    testsupport::click(f.cmdFilter);
    EXPECT_EQ(f.model->employeeCount(), 3);
    EXPECT_TRUE(EmployeeFilterField.isEmpty());
    EXPECT_EQ(IniFile(GlobalIniFileName()).readString(QStringLiteral("HolEntryFilter"), QStringLiteral("Field")), QString());
    TfrmMainForm::ClearRegistrations();
}

// The Tools item runs the planner's command itself: rights that bar data entry on Absence
// are refused there with the box, and any other rights (or none) open the planner.
TEST_P(HolEntryTest, TheToolsItemRefusesRightsThatBarEntry)
{
    TfrmMainForm::ClearRegistrations();
    RegisterAbsencePlanners();
    IniFile(GlobalIniFileName()).writeBool(QStringLiteral("mnuNewAbsences"), QStringLiteral("on"), true); // the site shows the item
    auto window = std::make_unique<TfrmMainForm>();
    window->Rights()->LoadStates();
    SetMainFormState(1);
    window->SecurityCode = QStringLiteral("CLERK");
    QAction *item = window->MenuItemByName(QStringLiteral("mnuNewAbsences"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isVisible());
    ASSERT_TRUE(item->isEnabled());
    const struct
    {
        const char *rights; // nullptr: no row for the table
        bool opens;
    } cases[] = {{"Read Only", false}, {"none", false}, {"UPDATE ONLY", false}, {"Full", true}, {nullptr, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rights ? c.rights : "no row");
        central().execute(QStringLiteral("delete from tSecTbl"));
        if (c.rights)
            testsupport::grantTableRights(central(), QStringLiteral("CLERK"), QStringLiteral("Absence"),
                                          QLatin1String(c.rights));
        bool opened = false;
        TfrmHolEntry::RunDialog() = [&opened](QDialog &d) {
            opened = opened || qobject_cast<TfrmHolEntry *>(&d) != nullptr;
            return 2;
        };
        dialogs->clear();
        window->show();
        testsupport::chooseMenuItem(window->menuBar(), item);
        EXPECT_EQ(opened, c.opens);
        if (c.opens) {
            EXPECT_TRUE(dialogs->boxes().isEmpty());
        } else {
            ASSERT_EQ(dialogs->boxes().size(), 1);
            EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("You do not have sufficient Security Rights to view this screen"));
        }
    }
    window.reset();
    TfrmMainForm::ClearRegistrations();
}

INSTANTIATE_TEST_SUITE_P(Drivers, HolEntryTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

}} // namespace
