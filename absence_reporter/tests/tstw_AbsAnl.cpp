// The analysis window offscreen over a small STANDARD site: its lists filled from the
// database list and the data dictionary, the selection dialog, and a run to the tables.
#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "LayoutChecks.h"
#include "ModalWindows.h"
#include "Paths.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "FirstStartSite.h"
#include "ReporterSiteTest.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "uUserAdmin.h"
#include "UnityId.h"
#include "forms/fAbsAnl.h"
#include "forms/fChaGrid.h"
#include "forms/fRepMain.h"
#include "uReporter.h"
#include "uSettings.h"
#include "uShared.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDateEdit>
#include <QPushButton>
#include <QTabBar>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace absrep;

namespace { namespace KESTRUM_UNITY_ID {

// The STANDARD database of a folder, made as the site's set-up makes it, and opened.
std::unique_ptr<Database> folderDatabase(const QString &folder)
{
    // The database has to exist in the folder before it can be opened there. The caller owns the
    // open connection, which lasts as long as the returned pointer.
    Database::createStandardDatabase(folder);
    auto db = std::make_unique<Database>();
    db->setDriverName(QStringLiteral("STANDARD"));
    db->setParams({QStringLiteral("PATH=") + folder});
    db->open();
    return db;
}

// The analysis window over the site the main program's first start makes, which the reporter
// reads as it is: the site's data dictionary names the report fields. The fixture adds what users
// add: two absence categories through the pick list, and employees, an absence and a group in
// the site's first employee database.
class AbsAnlWindow : public ReporterSiteTest
{
protected:
    void SetUp() override
    {
        ReporterSiteTest::SetUp();
        // A skip in the base set-up only leaves that function, so it has to be asked for here
        // before the site's modules are used.
        if (IsSkipped())
            return;
        // The location comes from the ini file the first start wrote, so the tests compare with
        // the site's real folder and not with a path of their own.
        employees = IniFile(QStringLiteral("Reraru.Ini")).readString(QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("LOCATION"));
        ASSERT_FALSE(employees.isEmpty());
        for (const char *category : {"Sick", "Holiday"}) {
            // Adding an entry asks for confirmation, so the answer must be queued before the call.
            dialogs->enqueue(DialogService::Yes);
            ASSERT_TRUE(AddLookupEntry(QStringLiteral("Absence Category"), QLatin1String(category)));
        }

        Database &emp = *modules->employee().dbsEmp;
        // The doubled quote is SQL for O'Hara. The name also shows that a quote gets through the
        // report unchanged.
        emp.execute(QStringLiteral("INSERT INTO Master (StaffNo, Forenames, Surname, Department, Division, NWTE) VALUES "
                                   "('E1', 'Ann', 'O''Hara', 'Sales', 'North', 1)"));
        emp.execute(QStringLiteral("INSERT INTO Master (StaffNo, Forenames, Surname, Department, Division, NWTE) VALUES "
                                   "('E2', 'Bob', 'Smith', 'Admin', 'South', 1)"));
        // The one absence crosses a month end, so a run over the first quarter gives two report
        // rows, January and February, that add up to the stored 15 days.
        emp.execute(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, ACategory, AReason, StartDate, EndDate, DaysLost) "
                                   "VALUES ('E1', 1, 'Sick', 'Flu', :a, :b, 15)"),
                    {{QStringLiteral("a"), QDateTime(QDate(2024, 1, 20), QTime(0, 0))},
                     {QStringLiteral("b"), QDateTime(QDate(2024, 2, 10), QTime(0, 0))}});
        emp.execute(QStringLiteral("INSERT INTO Groups (GroupName, StaffNo) VALUES ('Night', 'E2')"));

        IniFile larvesh(LarveshIniFile());
        // The value "1" ticks a database or a category when the window opens. Holiday gets no key
        // and so stays unticked, and the key under Extra offers Maternity although the pick list
        // does not hold it.
        larvesh.writeString(QStringLiteral("Databases"), QLatin1String(FirstEmployeeDatabaseDescription), QStringLiteral("1"));
        larvesh.writeString(QStringLiteral("AbsenceTypes"), QStringLiteral("Sick"), QStringLiteral("1"));
        larvesh.writeString(QStringLiteral("Extra"), QStringLiteral("Maternity"), QString());
        // Days as stored, so the run shows the stored days.
        IniFile(ReporterSettingsFile()).writeString(QStringLiteral("Settings"), QStringLiteral("OnlyAsDays"), QStringLiteral("1"));
        // The settings are held in the shared Globals, so they have to be read again after the ini
        // file has changed.
        ReadReporterSettings(Globals());
        // Drops boxes left over from the set-up, so that a test can take any box it finds as its
        // own.
        dialogs->clear();
    }

    void TearDown() override
    {
        ReporterSiteTest::TearDown();
    }

    // The text captions of Master that the site's dictionary holds: the report fields.
    int masterTextCaptions()
    {
        return modules->global()
            .dbsGlobalHR.scalar(QStringLiteral("SELECT count(*) FROM LABEL WHERE upper(TableName) = 'MASTER' AND upper(AType) = 'A'"))
            .toInt();
    }

    // Location of the employee database, which must still be the same after the selection dialog
    // has been used.
    QString employees;
};

TEST_P(AbsAnlWindow, FillsTheSelectionListsAndRunsTheReport)
{
    TfrmAbsAnl w;
    // The test calls FormCreate itself, and only after the fixture has written the site's data and
    // ini files, because this call fills the lists from them.
    w.FormCreate();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
    ASSERT_EQ(w.databases.size(), 1);
    EXPECT_TRUE(w.databases[0].ticked);
    QStringList categories;
    for (const auto &c : w.categories)
        categories << c.text + (c.ticked ? QStringLiteral("=Y") : QStringLiteral("=N"));
    // The pick list's categories come first, in alphabetical order although Sick was added before
    // Holiday, and the extra category follows them.
    EXPECT_EQ(categories, (QStringList{QStringLiteral("Holiday=N"), QStringLiteral("Sick=Y"), QStringLiteral("Maternity=N")}));
    EXPECT_EQ(w.cboField->currentText(), QStringLiteral("Department"));
    EXPECT_GE(masterTextCaptions(), 2);
    // One more than the captions, for the empty entry that means no second field.
    EXPECT_EQ(w.cboField2->count(), 1 + masterTextCaptions());
    // The two employees are in different departments, Sales and Admin, and each department is
    // offered once.
    ASSERT_EQ(w.fieldValues.size(), 2);
    EXPECT_EQ(w.cmdFields->text(), QStringLiteral("Department(s)"));
    // The group Night and the one entry that is there even when no database is ticked.
    EXPECT_EQ(w.cboGroups->count(), 2);

    w.dtpStart->setDate(QDate(2024, 1, 1));
    w.dtpEnd->setDate(QDate(2024, 3, 31));
    // The run finishes within the click, so the tables can be read straight after it.
    w.cmdRun->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
    // One row for each month the absence touches: 12 days in January and 10 in February.
    ASSERT_EQ(w.grdAbsReport->rowCount(), 2);
    EXPECT_EQ(w.grdAbsReport->item(0, 2)->text(), QStringLiteral("O'Hara"));
    EXPECT_EQ(w.grdAbsReport->item(0, 9)->text(), QStringLiteral("Jan"));
    EXPECT_EQ(w.grdAbsReport->horizontalHeaderItem(6)->text(), QStringLiteral("Work Days"));
    ASSERT_EQ(w.grdEmp->rowCount(), 2); // E1 and the total row
    EXPECT_EQ(w.grdEmp->horizontalHeaderItem(17)->text(), QStringLiteral("Mar"));
    // The two month shares, 15 * 12 / 22 and 15 * 10 / 22, add up to the stored 15 again.
    EXPECT_EQ(w.grdEmp->item(0, 18)->text(), QStringLiteral("15.00"));
    EXPECT_EQ(w.grdEmp->item(1, 0)->text(), QStringLiteral("Total"));
    EXPECT_EQ(w.grdGroup->item(0, 0)->text(), QStringLiteral("Sales"));
    // Without report field 2 the pair table's page stays hidden.
    ASSERT_GE(w.pgcAnalysis->indexOf(w.grdCombine->parentWidget()), 0);
    // A hidden page keeps its index in the tab widget, so the check above tells a hidden page from
    // one that was never added.
    EXPECT_FALSE(w.pgcAnalysis->isTabVisible(w.pgcAnalysis->indexOf(w.grdCombine->parentWidget())));
    EXPECT_EQ(IniFile(LarveshIniFile()).readString(QStringLiteral("SLTSettings"), QStringLiteral("Field1")),
              QStringLiteral("Department"));
}

TEST_P(AbsAnlWindow, AnUntickedDatabaseIsNoLongerRemembered)
{
    TfrmAbsAnl w;
    w.FormCreate();
    // The click below does not return until the dialog closes, so what is to be done in the dialog
    // must be set up first. An ASSERT inside the lambda leaves only the lambda, not the test.
    testsupport::whenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmChaGrid *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Change Details"));
        dialog->setTicked(0, false);
        dialog->accept();
    });
    w.cmdDatabases->click();
    ASSERT_EQ(w.databases.size(), 1);
    EXPECT_FALSE(w.databases[0].ticked);
    EXPECT_EQ(w.databases[0].location, employees) << "the location survives the dialog";
    // Unticking removes the key altogether instead of writing another value under it.
    EXPECT_FALSE(IniFile(LarveshIniFile()).valueExists(QStringLiteral("Databases"), QStringLiteral("Default company")));
    // The field values and the groups are read from the ticked databases. With none ticked the
    // values are gone and the group list keeps its one fixed entry.
    EXPECT_TRUE(w.fieldValues.isEmpty());
    EXPECT_EQ(w.cboGroups->count(), 1);
}

TEST_P(AbsAnlWindow, TheSettingsPageFitsTheReportersWindowOnA1024By768Screen)
{
    TfrmMain main;
    main.show();
    // Showing a window only queues part of the layout work; the sizes are not final until the
    // events have been handled.
    QApplication::processEvents();
    ASSERT_LE(main.width(), 1024);
    // The height is taken with the frame, since the title bar uses up screen height too.
    ASSERT_LE(main.frameGeometry().height(), 768);
    auto *analysis = main.findChild<TfrmAbsAnl *>();
    ASSERT_NE(analysis, nullptr);
    analysis->pgcMain->setCurrentWidget(analysis->tabSettings);
    // Changing the page starts a new layout, which must be finished before controls are measured.
    QApplication::processEvents();
    // Comparing with an empty list makes a failure print the controls that cannot be used.
    EXPECT_EQ(testsupport::unusableControls(&main), QStringList());
    // The command that runs the report is on screen without scrolling.
    const QRect run(analysis->cmdRun->mapTo(&main, QPoint(0, 0)), analysis->cmdRun->size());
    EXPECT_TRUE(main.rect().contains(run)) << run.x() << "," << run.y();
    // Lying inside the window is not enough, because a parent may still cut the button off. The
    // visible region shrinks when that happens, so it must equal the whole button.
    EXPECT_EQ(analysis->cmdRun->visibleRegion().boundingRect(), analysis->cmdRun->rect());
}

// Before the first run the user finds every result page headed with its columns, for the
// report fields and the period chosen.
TEST_P(AbsAnlWindow, EveryResultTableShowsItsColumnsBeforeTheFirstRun)
{
    TfrmMain main;
    main.show();
    QApplication::processEvents();
    auto *w = main.findChild<TfrmAbsAnl *>();
    ASSERT_NE(w, nullptr);
    // A real click on the tab takes the same way as the user, including what the window does when
    // the page changes.
    QTest::mouseClick(w->pgcMain->tabBar(), Qt::LeftButton, {},
                      w->pgcMain->tabBar()->tabRect(w->pgcMain->indexOf(w->tabAnalysis)).center());
    const QString f1 = w->cboField->currentText();
    ASSERT_FALSE(f1.isEmpty());
    // The test sets no period, so the expected last month follows the end date the window opened
    // with.
    const QString lastMonth = ShortMonthName(w->dtpEnd->date().month());
    // Each case names a table, its full number of columns and one header to look up. Hidden
    // columns are part of the count, so it is the same with or without a second field or pay.
    const struct
    {
        QTableWidget *grid;
        int columns, column;
        QString header;
    } cases[] = {{w->grdAbsReport, 17, 3, f1},
                 {w->grdAbsReport, 17, 0, QStringLiteral("Emp No")},
                 {w->grdEmp, 24, 17, lastMonth},
                 {w->grdEmp, 24, 18, QStringLiteral("Total Sick Days Taken to Date")},
                 {w->grdGroup, 22, 0, f1},
                 {w->grdEmpPer, 19, 18, QStringLiteral("% Lost")},
                 {w->grdGroupPer, 15, 1, QStringLiteral("Before")},
                 {w->grdThreshold, 21, 20, QStringLiteral("% Lost")},
                 {w->grdCert, 2, 1, QStringLiteral("Total")},
                 {w->grdSLT, 22, 0, QStringLiteral("Staff No")},
                 {w->grdSumGroup, 2, 0, f1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.grid->objectName().toStdString());
        EXPECT_EQ(c.grid->columnCount(), c.columns);
        // A column without a header has no item, so the pointer is checked before its text is
        // read.
        QTableWidgetItem *header = c.grid->horizontalHeaderItem(c.column);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->text(), c.header);
    }
    // The cost columns wait for Show Pay, the second field's for a second field.
    EXPECT_EQ(w->grdEmp->isColumnHidden(4), w->cboField2->currentText().isEmpty());
    EXPECT_EQ(w->grdEmp->isColumnHidden(23), !w->cbxPay->isChecked());
    // The pair pages only with a second report field; the period heading the certified table is whole.
    for (QTableWidget *pairs : {w->grdCombine, w->grdCombinePer})
        EXPECT_EQ(w->pgcAnalysis->isTabVisible(w->pgcAnalysis->indexOf(pairs->parentWidget())), !w->cboField2->currentText().isEmpty());
    // Every header is shown whole.
    for (QTableWidget *grid : {w->grdCert, w->grdSLT, w->grdEmp}) {
        // The width is measured in the header's own font, which may differ from the font of the
        // cells.
        const QFontMetrics metrics(grid->horizontalHeader()->font());
        for (int c = 0; c < grid->columnCount(); ++c)
            EXPECT_GE(grid->columnWidth(c), metrics.horizontalAdvance(grid->horizontalHeaderItem(c)->text()))
                << grid->objectName().toStdString() << " " << c;
    }
}

// After a run the user goes from page to page of the analysis by their tabs: every page shown
// keeps its tab on the bar, or within reach of the bar's scroll buttons.
TEST_P(AbsAnlWindow, EveryAnalysisPageKeepsItsTabWithinReach)
{
    TfrmMain main;
    main.show();
    QApplication::processEvents();
    auto *w = main.findChild<TfrmAbsAnl *>();
    ASSERT_NE(w, nullptr);
    w->dtpStart->setDate(QDate(2024, 1, 1));
    w->dtpEnd->setDate(QDate(2024, 3, 31));
    // The run comes first, so the tabs are judged with the tables filled.
    w->cmdRun->click();
    QApplication::processEvents();
    QTabBar *bar = w->pgcAnalysis->tabBar();
    // Tab positions are relative to the bar and move as it scrolls. A tab wholly off the left has
    // a right edge below 0, and one off the right starts beyond the bar's width. A tab that shows
    // in part counts as reachable, one with an empty rectangle does not.
    const auto reachable = [bar](int index) {
        // On the bar, or off it on a side whose scroll button is enabled.
        const QRect tab = bar->tabRect(index);
        // The scroll buttons are child tool buttons of the bar, told apart by their arrow
        // direction.
        QList<QToolButton *> arrows = bar->findChildren<QToolButton *>();
        const auto arrowEnabled = [&](Qt::ArrowType type) {
            // The bar keeps its scroll buttons, hidden, when every tab fits, so a button counts
            // only if it is both visible and enabled.
            for (QToolButton *b : arrows)
                if (b->arrowType() == type && b->isVisible() && b->isEnabled())
                    return true;
            return false;
        };
        if (tab.right() < 0)
            return arrowEnabled(Qt::LeftArrow);
        if (tab.left() > bar->width())
            return arrowEnabled(Qt::RightArrow);
        return !tab.isEmpty();
    };
    // Choosing a page can scroll the bar and push other tabs off it, so all visible tabs are
    // checked again after each choice.
    for (int clicked = 0; clicked < w->pgcAnalysis->count(); ++clicked) {
        if (!w->pgcAnalysis->isTabVisible(clicked))
            continue;
        w->pgcAnalysis->setCurrentIndex(clicked);
        // The bar scrolls to the new tab while events are handled; reading the positions earlier
        // would give the old ones.
        QApplication::processEvents();
        for (int i = 0; i < w->pgcAnalysis->count(); ++i)
            if (w->pgcAnalysis->isTabVisible(i)) {
                EXPECT_TRUE(reachable(i)) << w->pgcAnalysis->tabText(i).toStdString() << " after "
                                          << w->pgcAnalysis->tabText(clicked).toStdString() << ": " << bar->tabRect(i).x()
                                          << "," << bar->tabRect(i).width() << " of " << bar->width();
            }
    }
}

// The analysis window on a new site as the office leaves it before it keeps the "Absence
// Category" pick list: categories set up on the absence default settings or only booked, and
// no database ticked yet in the reporter.
class AbsAnlOnANewSite : public ReporterSiteTest
{
protected:
    // Nothing is ticked here and no category is added, which sets this site apart from the one in
    // AbsAnlWindow. Its single employee has no absences until a test books them.
    void SetUp() override
    {
        ReporterSiteTest::SetUp();
        if (IsSkipped())
            return;
        IniFile(ReporterSettingsFile()).writeString(QStringLiteral("Settings"), QStringLiteral("OnlyAsDays"), QStringLiteral("1"));
        ReadReporterSettings(Globals());
        Database &emp = *modules->employee().dbsEmp;
        emp.execute(QStringLiteral("INSERT INTO Master (StaffNo, Forenames, Surname, Department, NWTE) VALUES "
                                   "('E1', 'Ann', 'Hara', 'Sales', 1)"));
    }
    void TearDown() override
    {
        ReporterSiteTest::TearDown();
    }
    // Books three stored days for E1, 8 to 10 January 2024. The key sets the absences of one
    // employee apart, so bookings made together need different keys.
    void book(const QString &category, int key)
    {
        modules->employee().dbsEmp->execute(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, ACategory, AReason, StartDate, EndDate, DaysLost) "
                                                           "VALUES ('E1', :k, :c, 'Flu', :a, :b, 3)"),
                                            {{QStringLiteral("k"), key},
                                             {QStringLiteral("c"), category},
                                             {QStringLiteral("a"), QDateTime(QDate(2024, 1, 8), QTime(0, 0))},
                                             {QStringLiteral("b"), QDateTime(QDate(2024, 1, 10), QTime(0, 0))}});
    }
    // The texts in list order, without the ticks, so that a test can compare order and spelling
    // alone.
    static QStringList texts(const QList<TickItem> &items)
    {
        QStringList out;
        for (const TickItem &item : items)
            out << item.text;
        return out;
    }
};

TEST_P(AbsAnlOnANewSite, OffersTheSitesCategoriesAndReportsABookedOne)
{
    // Each case lists where the categories come from and what is offered before and after the
    // database is ticked. In the first, Jury Service is known only from a booking, so it appears
    // once that database is read. In the second, "SICK" and "sick" fall together with the pick
    // list's "Sick", whose spelling stays.
    struct Case
    {
        const char *name;
        QStringList pickList;
        QStringList defaults; // set up on Absence Default Settings
        QStringList booked;
        QStringList atOpening;
        QStringList afterTickingTheDatabase;
    };
    const Case cases[] = {
        {"no pick list", {}, {QStringLiteral("Holiday")}, {QStringLiteral("Jury Service")}, {QStringLiteral("Holiday")},
         {QStringLiteral("Holiday"), QStringLiteral("Jury Service")}},
        {"each once", {QStringLiteral("Sick")}, {QStringLiteral("SICK"), QStringLiteral("Holiday")}, {QStringLiteral("sick")},
         {QStringLiteral("Sick"), QStringLiteral("Holiday")}, {QStringLiteral("Sick"), QStringLiteral("Holiday")}},
    };
    Database &hr = modules->global().dbsGlobalHR;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one site, so pick list, default settings, bookings and ticks of the case
        // before must go first. If the database tick stayed, the next window would open with the
        // booked categories already in its list.
        hr.execute(QStringLiteral("DELETE FROM Lookup WHERE upper(AType) = 'ABSENCE CATEGORY'"));
        hr.execute(QStringLiteral("DELETE FROM tabsSet"));
        modules->employee().dbsEmp->execute(QStringLiteral("DELETE FROM Absence"));
        IniFile(LarveshIniFile()).eraseSection(QStringLiteral("Databases"));
        IniFile(LarveshIniFile()).eraseSection(QStringLiteral("AbsenceTypes"));
        for (const QString &entry : c.pickList) {
            dialogs->enqueue(DialogService::Yes);
            ASSERT_TRUE(AddLookupEntry(QStringLiteral("Absence Category"), entry));
        }
        for (const QString &category : c.defaults)
            testsupport::TestSite::insertRow(hr, QStringLiteral("tabsSet"), {{QStringLiteral("ACategory"), category}});
        // The keys start at 1 and rise with each booking, so no two absences of E1 share one.
        for (int i = 0; i < c.booked.size(); ++i)
            book(c.booked.at(i), i + 1);
        dialogs->clear();

        // The window is made anew for each case and after its data, because FormCreate reads the
        // lists.
        TfrmAbsAnl w;
        w.FormCreate();
        EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
        EXPECT_EQ(texts(w.categories), c.atOpening);
        ASSERT_EQ(w.databases.size(), 1);
        EXPECT_FALSE(w.databases[0].ticked);

        testsupport::whenModal([](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmChaGrid *>(modal);
            ASSERT_NE(dialog, nullptr);
            // Row 0 is the only database of the site, as checked above.
            dialog->setTicked(0, true);
            dialog->accept();
        });
        // Closing the dialog with the database ticked reads the categories again, now with the
        // booked ones.
        w.cmdDatabases->click();
        EXPECT_EQ(texts(w.categories), c.afterTickingTheDatabase);

        // Every category ticked, the booked absence is reported.
        testsupport::whenModal([](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmChaGrid *>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->setAllTicked(true);
            dialog->accept();
        });
        // Opens the category dialog, which the steps set up just above tick and accept. Without
        // them the click would wait for a user.
        w.cmdAbsTypes->click();
        w.dtpStart->setDate(QDate(2024, 1, 1));
        w.dtpEnd->setDate(QDate(2024, 3, 31));
        w.cmdRun->click();
        EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
        ASSERT_EQ(w.grdEmp->rowCount(), 2); // E1 and the total row
        EXPECT_EQ(w.grdEmp->item(1, 0)->text(), QStringLiteral("Total"));
        // Each booking holds three days, so one booking gives "3.00". A category offered but left
        // out of the run would show up here as a smaller total.
        EXPECT_EQ(w.grdEmp->item(0, 18)->text(), QString::number(3.0 * c.booked.size(), 'f', 2));
    }
}

// The two reports a new site starts with, chosen on the Reports page before the user has ticked
// anything: each ticks the site's database and reports the absences booked there.
TEST_P(AbsAnlOnANewSite, TheStarterReportsReportTheBookedAbsences)
{
    // The report is its row in the list of reports, and the category is the one booked for it.
    // Nothing ticks that category beforehand, so the report itself has to include it.
    struct Case
    {
        int report;
        QString category;
    };
    const Case cases[] = {{0, QStringLiteral("Sick")}, {1, QStringLiteral("Jury Service")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.report);
        // Leaves one booking at a time. Both passes use key 1, and an absence left from the first
        // pass could be counted in the second.
        modules->employee().dbsEmp->execute(QStringLiteral("DELETE FROM Absence"));
        book(c.category, 1);
        TfrmAbsAnl w;
        w.FormCreate();
        ASSERT_EQ(w.grdReports->rowCount(), 2);
        // The dates are set after the period choice, so the quarter given here is the one that
        // stands.
        w.cboPeriod->setCurrentIndex(0);
        w.dtpRepStart->setDate(QDate(2024, 1, 1));
        w.dtpRepEnd->setDate(QDate(2024, 3, 31));
        w.grdReports->selectRow(c.report);
        // This one click has to tick the database, choose the categories and run, as the filled
        // table below shows.
        w.cmdSelectReport->click();
        EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
        ASSERT_EQ(w.grdEmp->rowCount(), 2); // E1 and the total row
        EXPECT_EQ(w.grdEmp->item(0, 18)->text(), QStringLiteral("3.00"));
        dialogs->clear();
    }
}

// A site whose data dictionary names no field of Master (an empty LABEL table).
class AbsAnlWithoutDictionary : public testsupport::SiteTest
{
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        global = site->globalFolder();
        // The trailing slash is added here because the location is used as a folder name that file
        // names can follow.
        employees = testenv::newDir(QStringLiteral("emp")) + QLatin1Char('/');
        paths::setProgramDir(testenv::newDir(QStringLiteral("bin")));
        paths::setDataDir(testenv::newDir(QStringLiteral("data")));
        testsupport::TestSite::reraru().writeString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("STANDARD"));
        // Globals outlives a single test, so it is reset to keep settings from an earlier test out
        // of this one.
        Globals() = ReporterGlobals();

        auto dict = folderDatabase(global);
        // LABEL is created but gets no rows. The table can be read, yet it names no report field,
        // which is the state under test.
        testsupport::TestSite::createTables(*dict, QStringLiteral("Vezoza-VU"), {QStringLiteral("LABEL"), QStringLiteral("LookUp")});
        dict->execute(QStringLiteral("INSERT INTO LookUp (AType, AEntry) VALUES ('Absence Category', 'Sick')"));
        dict->execute(QStringLiteral("INSERT INTO LookUp (AType, AEntry) VALUES ('Absence Category', 'Holiday')"));

        auto list = folderDatabase(global + QStringLiteral("dblist/"));
        testsupport::TestSite::createTables(*list, QStringLiteral("DBList"), {QStringLiteral("DBLIST")});
        // The location is bound as a parameter and must be the same folder in which the employee
        // database is made below.
        list->execute(QStringLiteral("INSERT INTO DBLIST (Name, Description, Location) VALUES ('Default', 'Default company', :l)"),
                      {{QStringLiteral("l"), employees}});

        auto emp = folderDatabase(employees);
        testsupport::TestSite::createTables(*emp, QStringLiteral("Employee"),
                                            {QStringLiteral("Master"), QStringLiteral("Absence"), QStringLiteral("Groups"),
                                             QStringLiteral("PayHist")});
        emp->execute(QStringLiteral("INSERT INTO Master (StaffNo, Forenames, Surname, Department, Division, NWTE) VALUES "
                                    "('E1', 'Ann', 'O''Hara', 'Sales', 'North', 1)"));
        emp->execute(QStringLiteral("INSERT INTO Master (StaffNo, Forenames, Surname, Department, Division, NWTE) VALUES "
                                    "('E2', 'Bob', 'Smith', 'Admin', 'South', 1)"));
        emp->execute(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, ACategory, AReason, StartDate, EndDate, DaysLost) "
                                    "VALUES ('E1', 1, 'Sick', 'Flu', :a, :b, 15)"),
                     {{QStringLiteral("a"), QDateTime(QDate(2024, 1, 20), QTime(0, 0))},
                      {QStringLiteral("b"), QDateTime(QDate(2024, 2, 10), QTime(0, 0))}});
        emp->execute(QStringLiteral("INSERT INTO Groups (GroupName, StaffNo) VALUES ('Night', 'E2')"));

        IniFile larvesh(LarveshIniFile());
        // Database and category are ticked as in AbsAnlWindow, so that the report field is the one
        // choice missing.
        larvesh.writeString(QStringLiteral("Databases"), QStringLiteral("Default company"), QStringLiteral("1"));
        larvesh.writeString(QStringLiteral("AbsenceTypes"), QStringLiteral("Sick"), QStringLiteral("1"));
        larvesh.writeString(QStringLiteral("Extra"), QStringLiteral("Maternity"), QString());
        // Days as stored, so the run shows the stored days.
        IniFile(ReporterSettingsFile()).writeString(QStringLiteral("Settings"), QStringLiteral("OnlyAsDays"), QStringLiteral("1"));
        ReadReporterSettings(Globals());
    }

    void TearDown() override
    {
        // The folders are set for the whole process. An empty name takes them back, so that later
        // tests do not use the folders of this site.
        paths::setProgramDir(QString());
        paths::setDataDir(QString());
        SiteTest::TearDown();
    }

    QString global;
    QString employees;
};

TEST_F(AbsAnlWithoutDictionary, AsksForAReportField)
{
    TfrmAbsAnl w;
    w.FormCreate();
    w.cmdRun->click();
    // Exactly one box: the run stops at the first missing choice and does not go on to complain
    // about others. The count must hold before the box is read by index.
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes()[0].text, QStringLiteral("Please select a Report Field"));
    EXPECT_EQ(dialogs->boxes()[0].caption, QStringLiteral("Morvane"));
}

// File > Security: the site's own administrator (the user the main program's first start makes
// an administrator) reaches the security component; a user the administrator adds as an
// ordinary user is refused.
class ReporterSecurity : public ReporterSiteTest
{
};

TEST_P(ReporterSecurity, TheSitesAdministratorIsNotRefused)
{
    Database &central = modules->global().dbsCentralGlobal;
    // AddUser returns an empty text when it succeeds and a message otherwise. The last argument
    // makes BOB an ordinary user.
    ASSERT_EQ(useradmin::AddUser(central, QStringLiteral("BOB"), false), QString());
    const QString refusal = QStringLiteral("Administrator is required for this Option!");
    // Both kinds of user go through the same steps, so a difference in the result can come only
    // from their rights.
    for (const auto &[user, refused] : {std::pair{GetWindowsUserName(), false}, std::pair{QStringLiteral("BOB"), true}}) {
        SCOPED_TRACE(user.toStdString());
        SaveCurrentUserName(user);
        // Clears the user code kept from the pass before, which would otherwise still stand beside
        // the new user name.
        Globals().currentUserCode.clear();
        dialogs->clear();
        TfrmMain main;
        // The action can be triggered without showing the window.
        main.findChild<QAction *>(QStringLiteral("mnuSecurity"))->trigger();
        ASSERT_FALSE(dialogs->boxes().isEmpty());
        // The administrator gets a box too, but a different one. The test therefore compares
        // whether the text is the refusal with whether one is expected, and leaves open what the
        // other box says.
        EXPECT_EQ(dialogs->boxes().first().text == refusal, refused) << dialogs->boxes().first().text.toStdString();
    }
}

// Runs each of these suites once for every database kind the test environment lists.
// AbsAnlWithoutDictionary is not among them, as it takes no parameter and always uses STANDARD.
INSTANTIATE_TEST_SUITE_P(Drivers, AbsAnlWindow, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
INSTANTIATE_TEST_SUITE_P(Drivers, AbsAnlOnANewSite, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
INSTANTIATE_TEST_SUITE_P(Drivers, ReporterSecurity, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
