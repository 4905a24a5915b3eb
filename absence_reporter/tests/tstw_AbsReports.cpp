// The analysis window's report definitions, named filters, additional fields, grid export
// and group chart, offscreen over the first start's site (either driver) with two employee databases.
#include "Automation.h"
#include "Clock.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "FirstStartSite.h"
#include "ReporterSiteTest.h"
#include "d_GblHR.h"
#include "uDBBrowser.h"
#include "uFirstStart.h"
#include "uServerSite.h"
#include "uShared.h"
#include "uSettings.h"
#include "ExcelApplication.h"
#include "IniFile.h"
#include "ModalWindows.h"
#include "Paths.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UserInput.h"
#include "UnityId.h"
#include "Workbook.h"
#include "uAbsExcel.h"
#include "forms/fAbsAnl.h"
#include "forms/fAddFilter.h"
#include "forms/fChaGrid.h"
#include "forms/fFilterSim.h"
#include "forms/fFilters.h"
#include "forms/fRepExcel.h"
#include "forms/fRepSettings.h"
#include "forms/fSelEmp.h"
#include "forms/fSelField.h"
#include "forms/fSelFilters.h"
#include "forms/fSelect.h"
#include "uReporter.h"

#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace absrep;

namespace { namespace KESTRUM_UNITY_ID {

// The employee database at a location the site's list names, connected as the reporter connects
// one (the site's driver: a folder on the embedded database, a server database on Firebird).
std::unique_ptr<Database> employeeDatabase(const QString &location)
{
    // The caller owns the returned connection, and it lasts as long as that pointer does. In SetUp
    // the two connections therefore stay open until SetUp ends, while the window under test opens
    // its own.
    auto db = std::make_unique<Database>();
    ConnectEmployeeDatabase(*db, location);
    return db;
}

// The analysis window over the site the main program's first start makes, whose data dictionary
// names the report fields, with what users add: the category through the pick list, a second
// employee database through the database browser's New Database, employees and absences.
class AbsReports : public ReporterSiteTest
{
protected:
    // The order matters. The base class makes the site first, then the lookup entry and the second
    // database are added through the site, then rows go in through separate connections, and last
    // come the settings that tick everything. No window exists yet, so each test may still change
    // data or ini files before it calls FormCreate.
    void SetUp() override
    {
        ReporterSiteTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be asked for
        // here. Going on would work on a site that was not made.
        if (IsSkipped())
            return;
        // Answers are queued before the call that asks for them, because the call does not come
        // back until its question has been answered. The tests below follow the same order.
        dialogs->enqueue(DialogService::Yes);
        ASSERT_TRUE(AddLookupEntry(QStringLiteral("Absence Category"), QStringLiteral("Self Certified")));

        // Index 0 is the database of the first start, at the location the ini file records, and
        // index 1 is the one added here. Tests that need more rows connect to employees[0]
        // themselves.
        employees << IniFile(QStringLiteral("Reraru.Ini")).readString(QStringLiteral("CURRENTEmployeeDATABASE"), QStringLiteral("LOCATION"));
        ASSERT_FALSE(employees[0].isEmpty());
        employees << newListedEmployeeDatabase(QStringLiteral("Second"));
        auto first = employeeDatabase(employees[0]);
        // The doubled quote is SQL escaping, so the stored surname is O'Brien. The filter test
        // relies on this one surname to carry a quote through value lists, filter files and
        // queries.
        first->execute(QStringLiteral("INSERT INTO Master (StaffNo, Forenames, Surname, Department, Division, NWTE, DateOfJoin) "
                                      "VALUES ('E1', 'Ann', 'O''Brien', 'Sales', 'North', 1, :j)"),
                       {{QStringLiteral("j"), QDateTime(QDate(2020, 1, 1), QTime(0, 0))}});
        first->execute(QStringLiteral("INSERT INTO Master (StaffNo, Forenames, Surname, Department, Division, NWTE, DateOfJoin) "
                                      "VALUES ('E2', 'Bob', 'Smith', 'Admin', 'South', 1, :j)"),
                       {{QStringLiteral("j"), QDateTime(QDate(2020, 1, 1), QTime(0, 0))}});
        // The digit of the staff number serves as the absence key: '1' - '0' gives 1 for E1 and 2
        // for E2. Both absences run from Monday 6 to Wednesday 8 November 2023, which matches the
        // 3 in DaysLost and puts them inside the November period most tests choose.
        for (const char *staff : {"E1", "E2"})
            first->execute(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, ACategory, AReason, StartDate, EndDate, DaysLost) "
                                          "VALUES (:s, :k, 'Self Certified', 'Flu', :a, :b, 3)"),
                           {{QStringLiteral("s"), QString::fromLatin1(staff)},
                            {QStringLiteral("k"), staff[1] - '0'},
                            {QStringLiteral("a"), QDateTime(QDate(2023, 11, 6), QTime(0, 0))},
                            {QStringLiteral("b"), QDateTime(QDate(2023, 11, 8), QTime(0, 0))}});
        // E3 gets an employee row but no absence. Lists of employees and surnames therefore show
        // three entries when both databases are read, while the November absence rows stay at two.
        auto second = employeeDatabase(employees[1]);
        second->execute(QStringLiteral("INSERT INTO Master (StaffNo, Forenames, Surname, Department, Division, NWTE, DateOfJoin) "
                                       "VALUES ('E3', 'Cy', 'Dunne', 'Sales', 'South', 1, :j)"),
                        {{QStringLiteral("j"), QDateTime(QDate(2020, 1, 1), QTime(0, 0))}});

        // Both databases and the one category are marked here so that a run started straight after
        // FormCreate has something to report on. A test that wants a refusal has to untick them
        // again.
        IniFile larvesh(LarveshIniFile());
        larvesh.writeString(QStringLiteral("Databases"), QLatin1String(FirstEmployeeDatabaseDescription), QStringLiteral("1"));
        larvesh.writeString(QStringLiteral("Databases"), QStringLiteral("Second"), QStringLiteral("1"));
        larvesh.writeString(QStringLiteral("AbsenceTypes"), QStringLiteral("Self Certified"), QStringLiteral("1"));
        IniFile(ReporterSettingsFile()).writeString(QStringLiteral("Settings"), QStringLiteral("OnlyAsDays"), QStringLiteral("1"));
        // The settings also live in memory, in Globals(), so the value just written to the file
        // has to be read in before a window is made from it.
        ReadReporterSettings(Globals());
        office::RegisterExcelApplication();
        // Documents are not opened in an outside program. The opener notes the path in shown and
        // reports success, which lets a test count the workbooks handed over.
        office::SetDocumentOpener([this](const QString &path) {
            shown << path;
            return true;
        });
        // Boxes and answers left from the set-up are dropped. The tests check that no box appeared
        // or read boxes by index from 0, so a leftover would shift every such check.
        dialogs->clear();
    }

    void TearDown() override
    {
        // The registrations are taken back before the base class removes the site, so the next
        // test starts without them. GoogleTest calls TearDown after a skipped or failed SetUp too,
        // so these calls can run when the set-up stopped before registering anything.
        automation::unregisterFactory(QStringLiteral("Excel.Application"));
        automation::unregisterFactory(QStringLiteral("Quenmar.DBBrowser"));
        SetEmployeeDatabaseMaker({});
        ReporterSiteTest::TearDown();
    }

    // The reference points into the modules object and holds no connection of its own, so it must
    // not be kept beyond the fixture's site.
    Database &hr() const { return modules->global().dbsGlobalHR; }


    // Locations of the employee databases, in the order they were added: 0 is the first start's, 1
    // is "Second".
    QStringList employees;
    // Paths given to the document opener, in the order they arrived.
    QStringList shown;
};

// Acts on the first modal window of the type (windows that a dialog's set-up pumps
// messages under are passed over).
template <class T>
void whenModalOf(const std::function<void(T *)> &act)
{
    // The handler arms itself again when the window met is of another type, and leaves that window
    // open, so it suits windows that close by themselves. The action is captured by value because
    // the re-armed handler outlives this call. It runs once, on the first window that matches.
    testsupport::whenModal([act](QWidget *modal) {
        if (auto *dialog = qobject_cast<T *>(modal))
            act(dialog);
        else
            whenModalOf<T>(act);
    });
}

// A column without a header item gives an empty string instead of being left out, so an index in
// the list is still the column number in the table.
QStringList headersOf(const QTableWidget *g)
{
    QStringList h;
    for (int c = 0; c < g->columnCount(); ++c)
        h << (g->horizontalHeaderItem(c) ? g->horizontalHeaderItem(c)->text() : QString());
    return h;
}

// Follows report definitions through save, decline, delete, load and run. The steps build on each
// other: rows are counted from the site's own two definitions, and the file number freed by the
// deletion is checked at the very end.
TEST_P(AbsReports, SavedDefinitionsRunFromTheReportsPage)
{
    TfrmAbsAnl w;
    w.FormCreate();
    ASSERT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
    // A new site has two definitions of its own, listed first.
    ASSERT_EQ(w.grdReports->rowCount(), 2);
    EXPECT_EQ(w.grdReports->item(0, 0)->text(), QStringLiteral("Sick Leave by Department"));
    EXPECT_EQ(w.grdReports->item(1, 0)->text(), QStringLiteral("All Absences by Department"));
    // Offset of the first definition saved here. With it, row 2 is "One", row 3 is "Two" and row 4
    // is "Three".
    const int own = 2;
    // These two texts are stored in every definition saved below. They are the mark by which the
    // later loop recognises that a definition was really loaded.
    w.edtEvent1->setText(QStringLiteral("A"));
    w.edtEvent2->setText(QStringLiteral("B"));
    for (const char *name : {"One", "Two", "Three"}) {
        dialogs->enqueue(QString::fromLatin1(name));
        w.cmdSaveReport->click();
    }
    dialogs->enqueue(QVariant()); // declined: nothing saved
    w.cmdSaveReport->click();
    ASSERT_EQ(w.grdReports->rowCount(), own + 3);
    EXPECT_EQ(w.grdReports->item(own + 2, 0)->text(), QStringLiteral("Three"));
    EXPECT_TRUE(w.grdReports->item(own + 1, 1)->text().endsWith(QStringLiteral("reports/3.rep")));

    // Deleting asks first.
    w.grdReports->selectRow(own + 1);
    // With No the row count has to stay at five, with Yes it drops to four. The deleted row is
    // "Two", whose file is 3.rep, and that frees the number 3 for the last save.
    dialogs->enqueue(DialogService::No);
    w.cmdDeleteReport->click();
    EXPECT_EQ(w.grdReports->rowCount(), own + 3);
    dialogs->enqueue(DialogService::Yes);
    w.cmdDeleteReport->click();
    EXPECT_EQ(w.grdReports->rowCount(), own + 2);
    EXPECT_EQ(dialogs->boxes().last().text, QStringLiteral("Are you sure you wish to remove this file?"));
    EXPECT_EQ(dialogs->boxes().last().caption, QStringLiteral("Morvane"));

    // One choice of period on the reports page and the dates it must produce. choice is the row in
    // cboPeriod and yearRow the row in the year lists. Month and quarter count from 1 and are
    // lowered by one when they are used as list rows. Fields that a choice does not use still hold
    // valid values, since the loop sets every box.
    struct Case
    {
        int choice, yearRow, month, quarter;
        QDate start, end;
    };
    // The expected dates are built from the first year listed, so they do not depend on the day
    // the test runs. If row 0 shows 2024, row 1 must mean 2023, and the case {2, 1, 11, 1} expects
    // 1 to 30 November 2023.
    const int year = w.cboYear->itemText(0).toInt();
    // The case with choice 0 takes its dates from dtpRepStart and dtpRepEnd, and it has to stay
    // last. The row checks after the loop look at the tables its run leaves behind, and the
    // employees with absences in that November are known.
    const Case cases[] = {{1, 0, 1, 1, QDate(year, 1, 1), QDate(year, 12, 31)},
                          {2, 1, 11, 1, QDate(year - 1, 11, 1), QDate(year - 1, 11, 30)},
                          {3, 1, 1, 4, QDate(year - 1, 10, 1), QDate(year - 1, 12, 31)},
                          {0, 0, 1, 1, QDate(2023, 11, 1), QDate(2023, 11, 30)}};
    w.dtpRepStart->setDate(QDate(2023, 11, 1));
    w.dtpRepEnd->setDate(QDate(2023, 11, 30));
    for (const Case &c : cases) {
        // The text is emptied before each selection, so the "A" expected below can come from the
        // loaded definition alone and not from the round before.
        w.edtEvent1->clear();
        w.cboPeriod->setCurrentIndex(c.choice);
        w.cboYear->setCurrentIndex(c.yearRow);
        w.cboMonthYear->setCurrentIndex(c.yearRow);
        w.cboQuarterYear->setCurrentIndex(c.yearRow);
        w.cboMonth->setCurrentIndex(c.month - 1);
        w.cboQuarter->setCurrentIndex(c.quarter - 1);
        w.grdReports->selectRow(own); // One
        w.cmdSelectReport->click();
        EXPECT_EQ(w.dtpStart->date(), c.start) << c.choice;
        EXPECT_EQ(w.dtpEnd->date(), c.end) << c.choice;
        EXPECT_EQ(w.edtEvent1->text(), QStringLiteral("A")) << "the definition was loaded";
        EXPECT_EQ(w.edtEvent2->text(), QStringLiteral("B"));
        EXPECT_EQ(w.pgcMain->currentWidget(), w.tabAnalysis) << "and run";
    }
    // The fixed November: both absences of the first database.
    EXPECT_EQ(w.grdAbsReport->rowCount(), 2);
    // The rows come in staff number order here, E1 before E2.
    EXPECT_EQ(w.grdAbsReport->item(1, 0)->text(), QStringLiteral("E2"));
    // The next save takes the freed number.
    dialogs->enqueue(QStringLiteral("Four"));
    w.cmdSaveReport->click();
    EXPECT_TRUE(QFile::exists(ReportsFolder() + QStringLiteral("3.rep")));
}

// Compares a stored setting before and after the click, which shows that the refusal comes before
// the settings are written. The page must not change either: the user stays where the categories
// can be ticked.
TEST_P(AbsReports, ARunWithoutACategoryIsRefusedAndStoresNothing)
{
    TfrmAbsAnl w;
    w.FormCreate();
    // The ticks are changed in the window's own list, without the dialog that normally edits it.
    for (auto &c : w.categories)
        c.ticked = false;
    const QString before = IniFile(LarveshIniFile()).readString(QStringLiteral("SLTSettings"), QStringLiteral("Field1"));
    w.cmdRun->click();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes()[0].text, QStringLiteral("Please select at least one absence type."));
    EXPECT_EQ(IniFile(LarveshIniFile()).readString(QStringLiteral("SLTSettings"), QStringLiteral("Field1")), before);
    EXPECT_FALSE(QFile::exists(ReporterSettingsFile().replace(QStringLiteral("settings.ini"), QStringLiteral("none"))));
    EXPECT_EQ(w.pgcMain->currentWidget(), w.tabSettings);
}

// Takes one named filter through its whole life: created with a quote in its value, applied in a
// run, edited, and deleted. Each part needs the file and the window state left by the part before.
// The dialogs are modal and nested, so the handler for an inner window is armed inside the handler
// of the outer one, just before the click that opens it.
TEST_P(AbsReports, NamedFilterWithAQuoteIsCreatedEditedChosenAndDeleted)
{
    TfrmAbsAnl w;
    w.FormCreate();
    w.dtpStart->setDate(QDate(2023, 11, 1));
    w.dtpEnd->setDate(QDate(2023, 11, 30));
    const QString folder = FilterFolder();
    // Select Filters > Create Filter > Add: Surname O'Brien; a save without a name is refused.
    testsupport::whenModal([&](QWidget *modal) {
        auto *sel = qobject_cast<TfrmSelFilters *>(modal);
        ASSERT_NE(sel, nullptr);
        EXPECT_EQ(sel->lblCaption->text(), QStringLiteral("Select Filters"));
        // This must be armed before cmdCreate is clicked. The click runs the inner window's own
        // event loop and returns after that window has closed, so code placed behind the click
        // would come too late to operate it.
        testsupport::whenModal([&](QWidget *modal2) {
            auto *filters = qobject_cast<TfrmFilters *>(modal2);
            ASSERT_NE(filters, nullptr);
            // The two saves that must fail leave one box each, first for having no condition and
            // then for having no name. Both leave the window open, so the third save can succeed.
            // The texts are compared in that order after the whole dialog has closed.
            filters->cmdSave->click(); // nothing yet
            testsupport::whenModal([&](QWidget *modal3) {
                auto *add = qobject_cast<TfrmAddFilter *>(modal3);
                ASSERT_NE(add, nullptr);
                testsupport::chooseByKeys(add->cboField, QStringLiteral("Surname"));
                ASSERT_EQ(add->grdValues->rowCount(), 3); // O'Brien, Smith and, from the second database, Dunne
                // The ticks are cleared first so that the starting state of the list does not
                // matter. After the loop exactly one value, O'Brien, is ticked.
                add->setAllTicked(false);
                for (int r = 0; r < 3; ++r)
                    if (add->grdValues->item(r, 1)->text() == QStringLiteral("O'Brien"))
                        add->setTicked(r, true);
                add->accept();
            });
            filters->cmdAdd->click();
            filters->cmdSave->click(); // no name
            filters->edtName->setText(QStringLiteral("Irish"));
            filters->cmdSave->click();
        });
        sel->cmdCreate->click();
        // Closing the filter window hands the new name back to the selection dialog. OK then
        // passes it on to the analysis window, where it is checked as well.
        EXPECT_EQ(sel->edtFilter->text(), QStringLiteral("Irish"));
        sel->cmdOK->click();
    });
    w.cmdFilters->click();
    QStringList texts;
    for (const auto &b : dialogs->boxes())
        texts << b.text;
    EXPECT_EQ(texts, (QStringList{QStringLiteral("You must select at least one filter."), QStringLiteral("Please enter a filter name")}));
    EXPECT_EQ(w.edtFilter->text(), QStringLiteral("Irish"));
    // Reads the file itself, not the window, to show what was saved. The value stands between
    // single quotes with its inner quote left single, followed by a space, so whoever reads the
    // list back must not end the value at the quote inside O'Brien.
    const QList<FilterCondition> stored = ReadFilter(FilterFile(folder, QStringLiteral("Irish")));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].valueList, QStringLiteral("'O'Brien' "));

    w.cmdRun->click();
    ASSERT_EQ(w.grdAbsReport->rowCount(), 1) << "the filter keeps O'Brien only";
    EXPECT_EQ(w.grdAbsReport->item(0, 2)->text(), QStringLiteral("O'Brien"));

    // Edit changes the selected row in place: the values ticked again are the stored ones.
    testsupport::whenModal([&](QWidget *modal) {
        auto *sel = qobject_cast<TfrmSelFilters *>(modal);
        ASSERT_NE(sel, nullptr);
        testsupport::whenModal([&](QWidget *chooser) {
            auto *select = qobject_cast<TfrmSelect *>(chooser);
            ASSERT_NE(select, nullptr);
            EXPECT_EQ(select->cboFilter->currentText(), QStringLiteral("Irish"));
            // The chooser is accepted before the next handler is armed, so the window that handler
            // meets is the filter window opened afterwards and not the chooser again.
            select->accept();
            testsupport::whenModal([&](QWidget *modal2) {
                auto *filters = qobject_cast<TfrmFilters *>(modal2);
                ASSERT_NE(filters, nullptr);
                // The name identifies the filter's file, and while editing it cannot be changed,
                // so the save below goes back to "Irish".
                EXPECT_TRUE(filters->edtName->isReadOnly());
                filters->grdFilter->selectRow(0);
                whenModalOf<TfrmAddFilter>([&](TfrmAddFilter *add) {
                    // The ticks are read before Dunne is added. Finding O'Brien alone shows that
                    // the stored list, with its inner quote, was taken apart correctly.
                    QStringList ticked = add->tickedValues();
                    EXPECT_EQ(ticked, QStringList{QStringLiteral("O'Brien")});
                    for (int r = 0; r < add->grdValues->rowCount(); ++r)
                        if (add->grdValues->item(r, 1)->text() == QStringLiteral("Dunne"))
                            add->setTicked(r, true);
                    add->accept();
                });
                filters->cmdEdit->click();
                EXPECT_EQ(filters->grdFilter->rowCount(), 1) << "edited in place";
                filters->cmdSave->click();
            });
        });
        sel->cmdEdit->click();
        sel->cmdOK->click();
    });
    w.cmdFilters->click();
    ASSERT_EQ(ReadFilter(FilterFile(folder, QStringLiteral("Irish"))).size(), 1);
    // The stored list is parsed back instead of compared as text. It holds the old value first and
    // then the added one, the order in which the two surnames are expected from the list.
    EXPECT_EQ(ParseValueList(ReadFilter(FilterFile(folder, QStringLiteral("Irish")))[0].valueList),
              (QStringList{QStringLiteral("O'Brien"), QStringLiteral("Dunne")}));

    // Choose an employee, then delete the filter.
    testsupport::whenModal([&](QWidget *modal) {
        auto *sel = qobject_cast<TfrmSelFilters *>(modal);
        ASSERT_NE(sel, nullptr);
        whenModalOf<TfrmSelEmp>([&](TfrmSelEmp *emp) {
            // Employees of both databases are offered, so there are three rows, and row 2 is E3
            // from the second one.
            ASSERT_EQ(emp->grdEmp->rowCount(), 3);
            emp->grdEmp->selectRow(2);
            emp->accept();
        });
        sel->cmdEmp->click();
        EXPECT_EQ(sel->edtEmp->text(), QStringLiteral("E3"));
        whenModalOf<TfrmSelect>([](TfrmSelect *chooser) { chooser->accept(); });
        sel->cmdDelete->click();
        sel->cmdOK->click();
    });
    w.cmdFilters->click();
    EXPECT_EQ(w.edtEmp->text(), QStringLiteral("E3"));
    // The chosen employee comes through with OK, while the name of the deleted filter must be gone
    // from the window. Otherwise the next run would refer to a filter that no longer exists.
    EXPECT_EQ(w.edtFilter->text(), QString());
    EXPECT_TRUE(ListFilters(folder).isEmpty());
}

// Ticks two extra fields, runs the report with them, then saves the rows to a file and loads them
// again. The loaded rows must bring the extra columns along and be enough to rebuild the employee
// table.
TEST_P(AbsReports, AdditionalFieldsAddColumnsToTheAbsenceRows)
{
    TfrmAbsAnl w;
    w.FormCreate();
    w.dtpStart->setDate(QDate(2023, 11, 1));
    w.dtpEnd->setDate(QDate(2023, 11, 30));
    // The fields offered are the text fields the site's dictionary captions on Master.
    const int offered = hr().scalar(QStringLiteral("SELECT count(*) FROM LABEL WHERE upper(TableName) = 'MASTER' AND upper(AType) = 'A'")).toInt();
    // Starts at a value no table can have, so the comparison with offered fails if the field
    // dialog never appeared.
    int listed = -1;
    QStringList ticked; // the captions ticked, in the order listed
    testsupport::whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmSelField *>(modal);
        if (!dialog) {
            // Another window in place of the field dialog is closed at once. If it stayed open,
            // the click that opened it would not return and the test would hang.
            modal->close();
            return;
        }
        listed = dialog->grdFields->rowCount();
        for (int r = 0; r < dialog->grdFields->rowCount(); ++r) {
            // In this table column 2 holds the database column and column 1 the caption. The match
            // is made on the column without regard to case, while the captions are kept for
            // comparison with the report headers.
            const QString column = dialog->grdFields->item(r, 2)->text();
            if (column.compare(QLatin1String("Surname"), Qt::CaseInsensitive) == 0
                || column.compare(QLatin1String("Division"), Qt::CaseInsensitive) == 0) {
                dialog->setTicked(r, true);
                ticked << dialog->grdFields->item(r, 1)->text();
            }
        }
        testsupport::click(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
    });
    w.cmdAddFields->click();
    EXPECT_EQ(listed, offered);
    EXPECT_GT(offered, 2);
    ASSERT_EQ(ticked.size(), 2);
    // Reads the file the dialog's OK wrote, so the choice is known to be stored and not just held
    // by the window.
    EXPECT_EQ(TickedAdditionalFields(ReadAdditionalFields(AdditionalFieldsFile())).size(), 2);
    w.cmdRun->click();
    const QStringList headers = headersOf(w.grdAbsReport);
    // The absence rows have 17 columns of their own, 0 to 16. The two added fields follow as 17
    // and 18, which gives 19.
    ASSERT_EQ(headers.size(), 19);
    // The columns follow the order the dictionary lists the fields in: Division before Surname.
    EXPECT_EQ(headers.mid(17), ticked);
    EXPECT_EQ(headers.mid(17), (QStringList{QStringLiteral("Division"), QStringLiteral("Surname")}));
    // Row 0 is the absence of E1, so the added cells show that employee's division and surname.
    EXPECT_EQ(w.grdAbsReport->item(0, 17)->text(), QStringLiteral("North"));
    EXPECT_EQ(w.grdAbsReport->item(0, 18)->text(), QStringLiteral("O'Brien"));

    // Saved as a table and loaded back: the tables are rebuilt from the rows.
    const QString file = testenv::newDir(QStringLiteral("csv")) + QStringLiteral("/rows.csv");
    dialogs->enqueue(file);
    w.cmdSaveCsv->click();
    // The employee table is emptied between saving and loading, so the figures checked below have
    // to come from the loaded file and not from the earlier run.
    w.grdEmp->clear();
    dialogs->enqueue(file);
    w.cmdLoadCsv->click();
    EXPECT_EQ(w.grdAbsReport->rowCount(), 2);
    EXPECT_EQ(headersOf(w.grdAbsReport).mid(17), (QStringList{QStringLiteral("Division"), QStringLiteral("Surname")}));
    ASSERT_GE(w.grdEmp->rowCount(), 3); // E1, E2 (E3 without absences) and the total
    // E1's one absence of 3 days, shown with two decimals.
    EXPECT_EQ(w.grdEmp->item(0, 18)->text(), QStringLiteral("3.00"));
}

// Writes every table that has an Excel button to a workbook of its own, checks the cell formats
// and the remembered dialog settings, and then prints the chart. One run at the start fills the
// tables for all of it.
TEST_P(AbsReports, TablesGoToWorkbooksAndTheChartPrints)
{
    TfrmAbsAnl w;
    w.FormCreate();
    w.dtpStart->setDate(QDate(2023, 11, 1));
    w.dtpEnd->setDate(QDate(2023, 11, 30));
    w.cmdRun->click();
    ASSERT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
    const QString dir = testenv::newDir(QStringLiteral("books"));
    int n = 0;
    // The map leads from a table to its button. The counter gives each table its own file, t1.xls,
    // t2.xls and so on, so an existing file proves that this very button wrote it.
    for (auto it = w.excelButtons.cbegin(); it != w.excelButtons.cend(); ++it) {
        const QString file = dir + QStringLiteral("/t%1.xls").arg(++n);
        testsupport::whenModal([&](QWidget *modal) {
            auto *excel = qobject_cast<absrep::TfrmExcel *>(modal);
            ASSERT_NE(excel, nullptr);
            excel->edtFile->setText(file);
            excel->cbxHeader->setChecked(true);
            excel->cmdwrite->click();
        });
        it.value()->click();
        ASSERT_TRUE(QFile::exists(file)) << it.key()->objectName().toStdString();
        if (it.key()->columnCount() == 0)
            continue; // a report not generated: the workbook is made all the same
        const office::WorkbookData book = office::readWorkbook(file);
        // Cells are addressed from 1, so (1, 1) is the first header cell. "@" is Excel's format
        // for text.
        const office::Cell *first = book.sheets.at(book.activeSheet).find(1, 1);
        ASSERT_NE(first, nullptr) << it.key()->objectName().toStdString();
        EXPECT_EQ(first->format.numberFormat, QStringLiteral("@"));
    }
    // Each workbook written in the loop was handed to the opener once, including those of tables
    // without columns.
    EXPECT_EQ(shown.size(), n);
    const ExcelSettings kept = ReadExcelSettings(LarveshIniFile(), QStringLiteral("frmAbsAnl"));
    EXPECT_TRUE(kept.header);
    // The settings hold what the last dialog was left with, so the file name is that of the last
    // table in the loop.
    EXPECT_EQ(kept.fileName, dir + QStringLiteral("/t%1.xls").arg(n));

    // The employee table without report field 2: its column 4 is left out and "Before"
    // moves into column E; numbers get two decimals.
    const QString file = dir + QStringLiteral("/emp.xls");
    testsupport::whenModal([&](QWidget *modal) {
        auto *excel = qobject_cast<absrep::TfrmExcel *>(modal);
        // The header box is not touched here. Row 1 is still expected to be the header row, as the
        // setting kept from the loop says it should be.
        excel->edtFile->setText(file);
        excel->cmdwrite->click();
    });
    w.excelButtons.value(w.grdEmp)->click();
    const office::Sheet sheet = office::readWorkbook(file).sheets.first();
    ASSERT_NE(sheet.find(1, 5), nullptr);
    EXPECT_EQ(sheet.find(1, 5)->format.numberFormat, QStringLiteral("@")) << "the header row";
    ASSERT_NE(sheet.find(2, 5), nullptr);
    EXPECT_EQ(sheet.find(2, 5)->format.numberFormat, QStringLiteral("0.00"));
    // Sheet row 2 is the first data row, because row 1 holds the headers, and column 3 has the
    // surname of E1.
    EXPECT_EQ(sheet.find(2, 3)->value.toString(), QStringLiteral("O'Brien"));

    // Cancel stores nothing.
    testsupport::whenModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    w.excelButtons.value(w.grdGroup)->click();
    EXPECT_EQ(ReadExcelSettings(LarveshIniFile(), QStringLiteral("frmAbsAnl")).fileName, file);

    // The chart: one bar per group, printed to a PDF.
    w.cmdShowChart->click();
    // The chart must have been built by cmdShowChart before it can be printed.
    ASSERT_NE(w.chtGroup->chart(), nullptr);
    const QString pdf = dir + QStringLiteral("/chart.pdf");
    QPrinter printer(QPrinter::HighResolution);
    // Format and file name are set before PrintChart, since the output is fixed once painting on
    // the printer begins.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // The window gets a definite size, so the layout of the chart does not depend on the default
    // of the offscreen platform.
    w.resize(1000, 700);
    w.PrintChart(printer);
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

// The window starts as the site's settings say: the analysis field of Larvesh.ini feeds the
// sick-leave tracking, pay is shown and on, the management pages wait for their reports, and
// with recalculation allowed the working days are those of the default period. Save to CSV
// writes the absence-rows table as it is shown.
TEST_P(AbsReports, TheWindowStartsAsTheSettingsSayAndSavesTheRowsShown)
{
    IniFile(LarveshIniFile()).writeString(QStringLiteral("EBISettings"), QStringLiteral("AnlField"), QStringLiteral("Division"));
    // Makes FormCreate compute the working days. For a default period of 1 January to 31 December
    // 2023, the count from 2 January to 31 December is 363 days, and 363 * 5 / 7 in whole numbers
    // gives 259.
    IniFile(ReporterSettingsFile()).writeBool(QStringLiteral("Settings"), QStringLiteral("CalcWD"), true);
    TfrmAbsAnl w;
    w.FormCreate();
    ASSERT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
    EXPECT_TRUE(w.cbxPay->isChecked());
    for (QWidget *page : {w.tabManagement, w.tabGrouping})
        EXPECT_FALSE(w.pgcAnalysis->isTabVisible(w.pgcAnalysis->indexOf(page))) << page->objectName().toStdString();
    // The days between the default period's first and last day, five in seven (never the
    // stored default 261: a year has at most 364 such days).
    EXPECT_EQ(w.spWork->value(), int(w.dtpStart->date().addDays(1).daysTo(w.dtpEnd->date()) * 5 / 7));
    EXPECT_EQ(w.cboAnlField->currentText(), QStringLiteral("Division"));

    // Uses the analysis field as it came from the settings, without touching the box, so "North"
    // in column 2 shows that Division reached the report.
    w.btnGenerate->click();
    ASSERT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
    ASSERT_GE(w.grdSLT->rowCount(), 1);
    EXPECT_EQ(w.grdSLT->item(0, 0)->text(), QStringLiteral("E1"));
    EXPECT_EQ(w.grdSLT->item(0, 2)->text(), QStringLiteral("North"));

    // The absence-rows table now shows the tracking's detail; that is what is saved.
    const QString file = testenv::newDir(QStringLiteral("csv")) + QStringLiteral("/shown.csv");
    dialogs->enqueue(file);
    w.cmdSaveCsv->click();
    // Empty parts are skipped so that a line break at the end of the file does not count as a
    // line. What remains is one header line and one line per row of the table.
    const QStringList lines = QString::fromUtf8(testenv::readFile(file)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), w.grdAbsReport->rowCount() + 1);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("Staff No,Staff Name,Division"))) << lines.at(0).toStdString();

    // Another analysis field chosen: header and values follow it in the same run.
    w.cboAnlField->setFocus();
    // findText gives -1 for an unknown caption, which would leave the box without a choice. The
    // check on the next line catches that before a report is made with it.
    w.cboAnlField->setCurrentIndex(w.cboAnlField->findText(QStringLiteral("Department")));
    ASSERT_EQ(w.cboAnlField->currentText(), QStringLiteral("Department"));
    dialogs->clear();
    w.btnGenerate->click();
    ASSERT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
    EXPECT_EQ(w.grdAbsReport->horizontalHeaderItem(2)->text(), QStringLiteral("Department"));
    ASSERT_GE(w.grdSLT->rowCount(), 1);
    // Still the same employee E1, now with the department in place of the division.
    EXPECT_EQ(w.grdSLT->item(0, 2)->text(), QStringLiteral("Sales"));
}

// A site that turns pay off: not ticked, and not offered by Adjust Settings.
TEST_P(AbsReports, PayTurnedOffIsNeitherTickedNorOffered)
{
    IniFile(ReporterSettingsFile()).writeBool(QStringLiteral("settings"), QStringLiteral("payvisible"), false);
    TfrmAbsAnl w;
    w.FormCreate();
    // FormCreate has to take the setting from the file, as this test does not read the settings
    // into Globals() again.
    EXPECT_FALSE(w.cbxPay->isChecked());
    // Starts as true so that the last check fails if the dialog never opened. Finding cbxWTE in
    // the same dialog shows that the search by name works and that cbxPay alone is left out.
    bool offered = true;
    testsupport::whenModal([&offered](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmSettings *>(modal);
        ASSERT_NE(dialog, nullptr);
        offered = dialog->findChild<QCheckBox *>(QStringLiteral("cbxPay")) != nullptr;
        EXPECT_NE(dialog->findChild<QCheckBox *>(QStringLiteral("cbxWTE")), nullptr);
        dialog->reject();
    });
    w.cmdSettings->click();
    EXPECT_FALSE(offered);
}

// Without reporter settings (a new site) the days are reported as days from the first run,
// and a staff number with leading zeros reaches the workbook as typed.
TEST_P(AbsReports, ANewSiteReportsDaysAsDaysAndWorkbooksKeepStaffNumbers)
{
    // Adds a third absence, from Monday 13 to Friday 17 November 2023, which makes 5 days. The row
    // goes in before the window is made, and its staff number consists of digits only, so a
    // conversion to a number would show as lost zeros.
    auto first = employeeDatabase(employees[0]);
    first->execute(QStringLiteral("INSERT INTO Master (StaffNo, Forenames, Surname, Department, Division, NWTE, DateOfJoin) "
                                  "VALUES ('001', 'Di', 'Nolan', 'Sales', 'North', 1, :j)"),
                   {{QStringLiteral("j"), QDateTime(QDate(2020, 1, 1), QTime(0, 0))}});
    first->execute(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, ACategory, AReason, StartDate, EndDate, DaysLost) "
                                  "VALUES ('001', 7, 'Self Certified', 'Flu', :a, :b, 5)"),
                   {{QStringLiteral("a"), QDateTime(QDate(2023, 11, 13), QTime(0, 0))},
                    {QStringLiteral("b"), QDateTime(QDate(2023, 11, 17), QTime(0, 0))}});
    // Both places that hold OnlyAsDays must be cleared: the file SetUp wrote and the values
    // already read into Globals(). With either one left, the window would not start like one on a
    // new site.
    ASSERT_TRUE(QFile::remove(ReporterSettingsFile()));
    Globals() = ReporterGlobals();
    ReadReporterSettings(Globals());
    TfrmAbsAnl w;
    w.FormCreate();
    w.dtpStart->setDate(QDate(2023, 11, 1));
    w.dtpEnd->setDate(QDate(2023, 11, 30));
    w.cmdRun->click();
    ASSERT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
    EXPECT_EQ(w.grdAbsReport->horizontalHeaderItem(6)->text(), QStringLiteral("Work Days"));
    // The row is looked up by staff number, so the test does not depend on where "001" is sorted.
    // The value -1 stays if it is missing, and the check after the loop stops before any cell is
    // read with it.
    int row = -1;
    for (int r = 0; r < w.grdAbsReport->rowCount(); ++r) {
        EXPECT_EQ(w.grdAbsReport->item(r, 8)->text(), QStringLiteral("Days")) << r;
        if (w.grdAbsReport->item(r, 0)->text() == QLatin1String("001"))
            row = r;
    }
    ASSERT_GE(row, 0);
    EXPECT_DOUBLE_EQ(w.grdAbsReport->item(row, 7)->text().toDouble(), 5);

    const QString file = testenv::newDir(QStringLiteral("books")) + QStringLiteral("/rows.xls");
    testsupport::whenModal([&](QWidget *modal) {
        auto *excel = qobject_cast<absrep::TfrmExcel *>(modal);
        ASSERT_NE(excel, nullptr);
        excel->edtFile->setText(file);
        excel->cbxHeader->setChecked(true);
        excel->cmdwrite->click();
    });
    w.excelButtons.value(w.grdAbsReport)->click();
    const office::Sheet sheet = office::readWorkbook(file).sheets.first();
    // Table rows count from 0, sheet rows from 1, and row 1 of the sheet is the header. Table row
    // 0 is therefore sheet row 2, hence row + 2.
    ASSERT_NE(sheet.find(row + 2, 1), nullptr);
    EXPECT_EQ(sheet.find(row + 2, 1)->value, QVariant(QStringLiteral("001")));
    // Every written header has a caption.
    for (int c = 1; sheet.find(1, c) || sheet.find(2, c); ++c)
        EXPECT_FALSE(sheet.find(1, c) == nullptr || sheet.find(1, c)->value.toString().isEmpty()) << "column " << c;
}

// Opens the settings, database and simple filter dialogs in turn. It checks that values go in and
// come back on accept, that a cancelled dialog changes nothing, and that a setting decides which
// filter dialog the button opens.
TEST_P(AbsReports, TheFrameDialogsCloseAndExchangeTheirValues)
{
    TfrmAbsAnl w;
    w.FormCreate();
    // Set on the window before the dialog opens, so finding the same date there shows the way in.
    // The values changed before accept show the way back.
    w.dtpPIT->setDate(QDate(2024, 2, 1));
    testsupport::whenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmSettings *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QDateEdit *>(QStringLiteral("dtpPIT"))->date(), QDate(2024, 2, 1));
        EXPECT_EQ(dialog->findChild<QSpinBox *>(QStringLiteral("spFeb"))->value(), 20);
        // The options under the captions the dialog is known by, its misspellings included.
        const struct
        {
            const char *name, *caption;
        } options[] = {{"cbxShowAll", "Show Employees who have no absences"},
                       {"cbxOnlyAsDays", "Report to Show Only Days"},
                       {"cbxUsedAbsTypes", "Show only used Absence types "},
                       {"cbxcALCwd", "Allow recalcuation of Working Days/Hours"},
                       {"cbx7to5", "Convert from 7 day to 5 day"},
                       {"cbxExecOnReport", "Summary  based on Report Fields"}};
        for (const auto &o : options) {
            const auto *box = dialog->findChild<QCheckBox *>(QLatin1String(o.name));
            ASSERT_NE(box, nullptr) << o.name;
            // The texts are compared exactly, so the space at the end of one caption and the
            // double space in another are part of what is expected.
            EXPECT_EQ(box->text(), QLatin1String(o.caption)) << o.name;
        }
        // The note is one label whose text runs over three lines, so all label texts are collected
        // and the whole text is looked for among them.
        QStringList notes;
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            notes << label->text();
        EXPECT_TRUE(notes.contains(QStringLiteral("Used the hours columns for the report\nIf type is Days, figure used is Hours Column "
                                                  "times\nContacted hours Figure")))
            << notes.join(QLatin1Char('|')).toStdString();
        dialog->findChild<QSpinBox *>(QStringLiteral("spFeb"))->setValue(19);
        dialog->findChild<QLineEdit *>(QStringLiteral("edtEvent1"))->setText(QStringLiteral("Dept"));
        dialog->findChild<QCheckBox *>(QStringLiteral("cbxWTE"))->setChecked(true);
        dialog->accept();
    });
    w.cmdSettings->click();
    // February is entry 1 because the months count from 0. It held 20 when the dialog opened and
    // takes the 19 entered there.
    EXPECT_EQ(w.spMonths[1]->value(), 19);
    EXPECT_EQ(w.edtEvent1->text(), QStringLiteral("Dept"));
    EXPECT_TRUE(w.cbxWTE->isChecked());
    // "X" is Cancel; Deselect All unticks every row.
    testsupport::whenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmChaGrid *>(modal);
        ASSERT_NE(dialog, nullptr);
        // The ticks are cleared in the dialog, which is then left through its close button, so the
        // window's own list must still have its first database ticked.
        dialog->setAllTicked(false);
        dialog->cmdClose->click();
    });
    w.cmdDatabases->click();
    EXPECT_TRUE(w.databases[0].ticked);
    // With settings.ini [Filter] New the Filters button opens the simple filter dialog.
    IniFile(ReporterSettingsFile()).writeBool(QStringLiteral("Filter"), QStringLiteral("New"), true);
    // Becomes true only if the dialog of the expected type is met and its second operator box has
    // four entries. Had the other filter dialog opened, it would not match the type.
    bool simple = false;
    whenModalOf<TfrmFilterSim>([&](TfrmFilterSim *dialog) {
        simple = dialog->cboOp2->count() == 4;
        dialog->cmdClose->click();
    });
    w.cmdFilters->click();
    EXPECT_TRUE(simple);
}

// Covers the reports that work from single absence days: sick-leave tracking, trends by weekday
// and emerging business issues. The dates follow the clock, as the tracking reports on the month
// before the current one. The dictionary is damaged in the last step because reports after it
// could no longer use the Division field.
TEST_P(AbsReports, DayRowReportsFillTheirPages)
{
    // Two days of E1 in the month before this one, on consecutive days.
    const QDate today = wallclock::today();
    // One day before the first of this month is the last day of the month before, whatever its
    // length. On 15 March 2024 this gives 29 February 2024, and the absence then covers 3 and 4
    // February. Those days exist in every month and never cross into the next.
    const QDate reportDate = QDate(today.year(), today.month(), 1).addDays(-1);
    const QDate first = QDate(reportDate.year(), reportDate.month(), 3);
    auto db = employeeDatabase(employees[0]);
    db->execute(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, ACategory, AReason, StartDate, EndDate, DaysLost) "
                               "VALUES ('E1', 9, 'Self Certified', 'Flu', :a, :b, 2)"),
                {{QStringLiteral("a"), QDateTime(first, QTime(0, 0))}, {QStringLiteral("b"), QDateTime(first.addDays(1), QTime(0, 0))}});
    // One row per day of the absence. IAbsNo 9 points to the absence key inserted above, Ikey
    // numbers the days 1 and 2, and the durations add up to its DaysLost of 2.
    for (int d = 0; d < 2; ++d)
        db->execute(QStringLiteral("INSERT INTO TAbsDate (Staffno, IAbsNo, Ikey, DDate, NDuration) VALUES ('E1', 9, :k, :d, 1)"),
                    {{QStringLiteral("k"), d + 1}, {QStringLiteral("d"), QDateTime(first.addDays(d), QTime(0, 0))}});
    TfrmAbsAnl w;
    w.FormCreate();
    ASSERT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();

    // An allowance that is not a whole number is refused and nothing is stored.
    w.edtAllow0to6->setText(QStringLiteral("1.5"));
    w.btnGenerate->click();
    // The input is checked before anything is written, so the refused run must not leave an
    // Allow0to6 entry behind.
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes()[0].text, QStringLiteral("The allowances must be whole numbers of days."));
    EXPECT_FALSE(IniFile(LarveshIniFile()).valueExists(QStringLiteral("SLTSettings"), QStringLiteral("Allow0to6")));
    dialogs->clear();
    w.edtAllow0to6->setText(QStringLiteral("0"));
    w.edtAllow60Plus->setText(QStringLiteral("3")); // E1: 3 days in 2023 and 2 now; E2: the 3 days of 2023
    w.btnGenerate->click();
    ASSERT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
    EXPECT_EQ(IniFile(LarveshIniFile()).readString(QStringLiteral("SLTSettings"), QStringLiteral("Allow60Plus")), QStringLiteral("3"));
    ASSERT_EQ(w.grdSLT->rowCount(), 3);
    EXPECT_EQ(w.grdSLT->item(0, 0)->text(), QStringLiteral("E1"));
    // The month columns start at 8 for January and end at 19 for December, hence 7 plus the month
    // number. The 2 is the pair of day rows inserted above.
    EXPECT_EQ(w.grdSLT->item(0, 7 + reportDate.month())->text(), QStringLiteral("2"));
    // E1's 5 days in all exceed the allowance of 3, which marks the row and colours it. The row
    // below stays within its allowance and is reported as OK.
    EXPECT_EQ(w.grdSLT->item(0, 21)->text(), QStringLiteral("Problem"));
    EXPECT_EQ(w.grdSLT->item(0, 0)->background().color(), QColor(255, 166, 166));
    EXPECT_EQ(w.grdSLT->item(1, 21)->text(), QStringLiteral("OK"));
    // The two consecutive day rows appear as one line of detail that starts on the first day and
    // ends on the second.
    EXPECT_EQ(w.grdAbsReport->item(0, 3)->text(), first.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(w.grdAbsReport->item(0, 4)->text(), first.addDays(1).toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(w.edtDateOfReport->text(), reportDate.toString(QStringLiteral("dd/MM/yyyy")));

    // The trends by employee over a period holding that month.
    w.dtpStart->setDate(QDate(reportDate.year(), reportDate.month(), 1));
    w.dtpEnd->setDate(today);
    w.btnGenAbsByDay->click();
    // One row for E1 and one for the totals. Employees without day rows in the period are not
    // listed.
    ASSERT_EQ(w.grdAbsByDay->rowCount(), 2);
    EXPECT_EQ(w.grdAbsByDay->item(0, 0)->text(), QStringLiteral("E1"));
    EXPECT_EQ(w.grdAbsByDay->item(1, 1)->text(), QStringLiteral("Totals"));
    // Which weekday columns hold the two days changes with the month in which the test runs, so
    // all seven, 3 to 9, are added up. The sum is 2 on any date.
    double total = 0;
    for (int c = 3; c < 10; ++c)
        total += w.grdAbsByDay->item(1, c)->text().toDouble();
    EXPECT_DOUBLE_EQ(total, 2);

    // Emerging business issues: without a ticked category the report is refused; with one
    // it says "Report Ready".
    for (auto &c : w.categories)
        c.ticked = false;
    // The boxes are not cleared between the three runs of this report, so they are counted on: 1
    // after the refusal, 2 after the success, 3 after the failure.
    w.btnGenerateEBI->click();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes()[0].text, QStringLiteral("Please select at least one absence type."));
    for (auto &c : w.categories)
        c.ticked = true;
    // Marks every row of the selection table, so the run does not depend on which rows are chosen
    // at the start.
    for (int r = 0; r < w.grdEBIWkSel->rowCount(); ++r)
        w.grdEBIWkSel->item(r, 0)->setText(QStringLiteral("Y"));
    w.btnGenerateEBI->click();
    ASSERT_EQ(dialogs->boxes().size(), 2);
    EXPECT_EQ(dialogs->boxes()[1].text, QStringLiteral("Report Ready"));

    // A failing report shows its error, not "Report Ready", and the window is usable again.
    // A damaged dictionary: the Division caption names a column Master does not have.
    hr().execute(QStringLiteral("UPDATE LABEL SET FIELDNAME = 'NoSuchColumn' WHERE upper(TableName) = 'MASTER' AND FIELDNAME = 'Division'"));
    w.cboAnlField->setCurrentText(QStringLiteral("Division"));
    w.btnGenerateEBI->click();
    ASSERT_EQ(dialogs->boxes().size(), 3);
    // The wording of the error is left open because the test runs on both drivers. It is enough
    // that a box appeared and that it does not report success.
    EXPECT_NE(dialogs->boxes()[2].text, QStringLiteral("Report Ready"));
    // An exception during the report must not leave the window disabled, or the user could not go
    // on after the message.
    EXPECT_TRUE(w.isEnabled());
}

// Runs every test above once for each database kind in the list, with the kind's name added to the
// test name so that a failure shows which driver it belongs to.
INSTANTIATE_TEST_SUITE_P(Drivers, AbsReports, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
