/*
 * Tests the employee record pages, each of which lists one table's rows for the current employee
 * and lets the user add, edit and delete them. A page is found by form name, built through its
 * registered screen number and worked through its buttons, and the result is read back from the
 * employee database. The fixture sets up what the pages lean on: global settings, the data
 * modules, a fake main window they find by name, and employees E1 and E2 with E1 current. A table
 * of sample rows drives the cycle common to the pages; the remaining tests cover the rules of
 * single pages, batch entry, rights, change e-mails and the real menu.
 */
#include "Clock.h"
#include "UnityId.h"
#include "forms/fEmpDtsA.h"
#include "forms/PickListButtons.h"
#include "forms/fEmpRecPages.h"
#include "forms/fMainForm.h"
#include "forms/zqSetStatesUi.h"

#include "Common.h"
#include "IniFile.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DataSource.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "LayoutChecks.h"
#include "ModalWindows.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "FirstStartSite.h"
#include "MainWindowRoute.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_EmpTrk.h"
#include "d_GblHR.h"
#include "logfile.h"
#include "uChangeEmail.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"
#include "UserInput.h"
#include "SecurityRights.h"
#include "uUserAdmin.h"
#include "DBNavigator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// The main window as the record pages find it: by name, with its rights component and status
// bar panels.
struct FakeMainWindow
{
    // The pages look these objects up by name, so the names are what matters here. Each child has
    // the window or its status bar as parent and is destroyed with it.
    FakeMainWindow()
    {
        window.setObjectName(QStringLiteral("frmMainForm"));
        auto *rights = new TzqSetStatesUi(&window);
        rights->setObjectName(QStringLiteral("zqSetStates"));
        window.statusBar()->setObjectName(QStringLiteral("stbKestrum"));
        for (const char *name : {"pnlSubCount", "pnlMainCount"}) {
            auto *panel = new QLabel(window.statusBar());
            panel->setObjectName(QString::fromLatin1(name));
            window.statusBar()->addPermanentWidget(panel);
        }
    }
    QMainWindow window;
};

// On a copy of the site the first start makes.
class RecordPages : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        // These settings are global and outlast a test, so they are set anew each time and before
        // any page is built. The rights test grants its rights to this same user, ANNE, and the
        // benefit test expects this currency.
        SaveCurrentUserName(QStringLiteral("ANNE"));
        LanguageCode = QStringLiteral("EN");
        DefaultCurrency = QStringLiteral("EUR");
        PickListsLocked = false;
        MainFormState = 1;
        global = &modules->global();
        // The one name is bound to both Surname and PostName, which is why later checks find
        // "Adams" and "Brown" as post names.
        for (const auto &[staff, name] : {std::pair{"E1", "Adams"}, std::pair{"E2", "Brown"}})
            emp().execute(QStringLiteral("INSERT INTO Master (StaffNo, Surname, PostName, JobTitle) VALUES (:s, :n, :n, :j)"),
                          {{QStringLiteral("s"), QLatin1String(staff)}, {QStringLiteral("n"), QLatin1String(name)},
                           {QStringLiteral("j"), QStringLiteral("Clerk")}});
        hst = std::make_unique<TdmEmpHst>();
        dts = std::make_unique<TdmEmpDts>();
        trk = std::make_unique<TdmEmpTrk>();
        // Leaves the list on E1, the employee to whom a row added on a page belongs unless batch
        // entry names another.
        dts->OpenEmployeeList(QString());
        main = std::make_unique<FakeMainWindow>();
        TfrmMainForm::ClearRegistrations();
        RegisterEmployeeRecordPages();
        // Drops any box shown during set-up, so that lastBox() only reports what the test itself
        // caused.
        dialogs->clear();
    }

    void TearDown() override
    {
        // Pages go before the data modules whose queries they show. Those already closed by
        // close() have become null here, and deleting null is harmless.
        for (const QPointer<QWidget> &w : std::as_const(windows))
            delete w.data();
        // Deferred deletes wait for an event loop, and none runs here. Sending them now destroys
        // those objects while the modules still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TfrmMainForm::ClearRegistrations();
        main.reset();
        trk.reset();
        dts.reset();
        hst.reset();
        FirstStartSiteTest::TearDown();
    }

    Database &emp() { return *modules->employee().dbsEmp; }
    int count(const QString &sql, const QVariantMap &params = {}) { return emp().scalar(sql, params).toInt(); }
    // Gives an empty text when no box has been shown, so one comparison can check both the wording
    // and the absence of a message.
    QString lastBox() const { return dialogs->boxes().isEmpty() ? QString() : dialogs->boxes().last().text; }

    // Opens a page as the main window would: through its registered command number.
    TfrmEmpRecPage &open(const QString &form)
    {
        const RecordPage *page = FindRecordPage(form);
        EXPECT_NE(page, nullptr);
        auto *screen = static_cast<TfrmEmpRecPage *>(TfrmMainForm::RegisteredScreen(page->screenTag).second());
        // Remembered at once, so that TearDown() deletes the page even when a failed assertion
        // leaves the test early.
        windows << screen;
        screen->show();
        QApplication::processEvents();
        return *screen;
    }
    void close(TfrmEmpRecPage &page)
    {
        // The caller's reference is dead after this call. The entry in the windows list turns null
        // by itself, so the page is not deleted twice.
        page.close();
        delete &page;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void set(TfrmEmpRecPage &page, const QVariantMap &values)
    {
        // Writes to the fields directly and not through the controls, so whatever depends on
        // typing or on leaving a control is not exercised this way.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            page.RecordQuery()->fieldByName(it.key()).setValue(it.value());
    }
    // Adds a row with values and saves it.
    static void addRow(TfrmEmpRecPage &page, const QVariantMap &values)
    {
        page.cmdAdd->click();
        // A failed assertion returns from this helper only and the test goes on, so callers still
        // have to check what was stored.
        ASSERT_EQ(page.RecordQuery()->state(), dsInsert);
        set(page, values);
        page.cmdSave->click();
    }

    void runPageCases(int first, int last);

    // Borrowed from the site's modules and not owned here, unlike the modules below, which
    // TearDown() releases one by one.
    TdmGlobal *global = nullptr;
    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dts;
    std::unique_ptr<TdmEmpTrk> trk;
    std::unique_ptr<FakeMainWindow> main;
    QList<QPointer<QWidget>> windows;
};

// With a valid date and an empty time, QDateTime takes midnight, which suits columns that hold
// only a date.
QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime()); }

// One row of each page: its table, a field that is edited afterwards and a sample row.
struct PageCase
{
    // The form name finds the page, and the table name goes straight into the SQL. The edited
    // field must take either the text "Changed" or the number 77. The sample row leaves out
    // StaffNo and IKey, which the page has to supply.
    const char *form;
    const char *table;
    const char *edited;
    QVariantMap row;
};

QList<PageCase> pageCases()
{
    // The tests below run this list in slices by position, and the slices end at 20. An entry
    // added after the twentieth needs a slice of its own or it is never run.
    const QDateTime d = day(2024, 3, 1);
    return {
        {"frmEmpBnk", "Bank", "ANAME", {{"ANAME", "City Bank"}, {"SORTCODE", "90-00-17"}}},
        {"frmEmpEct", "Emergenc", "ANAME", {{"ANAME", "Jo Adams"}, {"IPRIORITY", 1}}},
        {"frmEmpBnf", "Benefit", "AType", {{"DFrom", d}, {"AType", "Health"}, {"NValue", 120.5}}},
        {"frmEmpAcc", "Accident", "TypeofAccident", {{"DateofAccident", d}, {"TypeofAccident", "Slip"}}},
        {"frmEmpEmp", "Employ", "JobTitle", {{"DFrom", d}, {"JobTitle", "Clerk"}, {"ACompany", "Acme"}}},
        {"frmEmpSkl", "Skills", "Skill", {{"Category", "IT"}, {"Skill", "SQL"}}},
        {"frmEmpPrv", "tEmpCar", "AEmpMake", {{"AEmpReg", "24-D-1"}, {"AEmpMake", "Ford"}}},
        {"frmEmpMed", "tEmpMed", "AResult", {{"DMedical", d}, {"AResult", "Fit"}}},
        {"frmEmpUnr", "tEmpUnr", "AUnionName", {{"AUnionName", "Clerks Union"}, {"DJoined", d}}},
        {"frmEmpNot", "Notes", "ATYPE", {{"DDATE", d}, {"ATYPE", "Phone"}}},
        {"frmEmpCer", "Career", "AEvent", {{"DDate", d}, {"AEvent", "Promotion"}}},
        {"frmEmpInd", "tEmpInd", "ADuration", {{"DDate", d}, {"ADuration", "2 days"}}},
        {"frmEmpCor", "CORRESP", "ALetter", {{"DDate", d}, {"ALetter", "Offer"}}},
        {"frmEmpDaG", "disc", "AEvent", {{"EventDate", d}, {"AEvent", "Warning"}}},
        {"frmEmpExt", "ExitInt", "AReason", {{"DDate", d}, {"AReason", "Moved"}}},
        {"frmEmpPro", "ProMem", "AMember", {{"AMember", "Institute"}, {"DJoined", d}}},
        {"frmEmpVac", "tEmpVac", "AType", {{"DDate", d}, {"AType", "Tetanus"}}},
        {"frmEmpSub", "tEmpSub", "MComments", {{"ASubStaffNo", "E2"}, {"MComments", "Team"}}},
        {"frmEmpCar", "PersCar", "Miles", {{"AReg", "C1"}, {"DDate", d}, {"Miles", 40}}},
        {"frmEmpFam", "Family", "AName", {{"AName", "Sam"}, {"Relationship", "Son"}}},
    };
}

// Add, save, reopen, edit and delete on the pages [first, last) of pageCases().
void RecordPages::runPageCases(int first, int last)
{
    const QList<PageCase> cases = pageCases();
    for (int i = first; i < last && i < cases.size(); ++i) {
        const PageCase &c = cases.at(i);
        SCOPED_TRACE(c.form);
        const QString table = QLatin1String(c.table);
        const QString edited = QLatin1String(c.edited);
        // Held as a pointer, since the page is closed and opened again half-way and the variable
        // then moves to the new one.
        TfrmEmpRecPage *page = &open(QLatin1String(c.form));
        EXPECT_EQ(page->windowTitle(), FindRecordPage(QLatin1String(c.form))->caption);
        addRow(*page, c.row);
        // The sample row names no employee, so finding it under E1 shows that the page filled in
        // the current one.
        ASSERT_EQ(count("SELECT COUNT(*) FROM " + table + " WHERE StaffNo = 'E1'"), 1) << lastBox().toStdString();
        const int key = emp().scalar("SELECT MAX(IKey) FROM " + table).toInt();
        EXPECT_GT(key, 0);
        close(*page);

        page = &open(QLatin1String(c.form));
        Query &q = *page->RecordQuery();
        ASSERT_EQ(q.recordCount(), 1);
        // Both sides are compared as text, because a column may hand its value back as another
        // type than the sample used, such as the number 40.
        for (auto it = c.row.cbegin(); it != c.row.cend(); ++it)
            EXPECT_EQ(q.fieldByName(it.key()).value().toString(), it.value().toString()) << it.key().toStdString();
        page->cmdEdit->click();
        ASSERT_EQ(q.state(), dsEdit);
        // Text and memo fields take a word and all others a number. Miles, for instance, goes from
        // 40 to 77.
        q.fieldByName(edited).setValue(q.fieldByName(edited).dataType() == ftString || q.fieldByName(edited).dataType() == ftMemo
                                           ? QVariant(QStringLiteral("Changed"))
                                           : QVariant(77));
        page->cmdSave->click();
        EXPECT_EQ(q.state(), dsBrowse);
        const QString stored = emp().scalar("SELECT " + edited + " FROM " + table + " WHERE StaffNo = 'E1'").toString();
        // Compared as a number, so 77 and 77.0 both pass. The word "Changed" converts to 0 and can
        // only pass by the first half.
        EXPECT_TRUE(stored == QLatin1String("Changed") || stored.toDouble() == 77) << stored.toStdString();

        // Delete asks for confirmation, so the Yes has to be waiting before the click. The count
        // below covers the whole table, because this row was the only one in it.
        dialogs->enqueue(ScriptedDialogService::Yes);
        page->cmdDelete->click();
        EXPECT_EQ(count("SELECT COUNT(*) FROM " + table), 0) << lastBox().toStdString();
        close(*page);
    }
}

// The pages in four groups, so that the groups run side by side.
TEST_P(RecordPages, PagesOneToFiveAddSaveReopenEditAndDeleteTheirRows)
{
    // Fails when a page is registered without a sample row, which would otherwise leave that page
    // untested.
    EXPECT_EQ(pageCases().size(), EmployeeRecordPages().size() - 1); // every page but the managers list
    runPageCases(0, 5);
}
// The upper bound is left out: 5 to 10 runs positions 5 to 9, the sixth to the tenth page.
TEST_P(RecordPages, PagesSixToTenAddSaveReopenEditAndDeleteTheirRows) { runPageCases(5, 10); }
TEST_P(RecordPages, PagesElevenToFifteenAddSaveReopenEditAndDeleteTheirRows) { runPageCases(10, 15); }
TEST_P(RecordPages, PagesSixteenToTwentyAddSaveReopenEditAndDeleteTheirRows) { runPageCases(15, 20); }

// A later date of a page: equal passes, one day earlier is refused with its message and the
// focus, empty passes.
TEST_P(RecordPages, LaterDatesMayNotBeEarlierThanTheirStart)
{
    const struct
    {
        const char *form;
        const char *start;
        const char *later;
        // A number other than 0 means that the box shows that numbered message under its heading,
        // and the text is ignored. With 0 the text itself is expected. An empty focus name means
        // that the focus is not checked.
        int message;
        const char *text;
        const char *focus;
    } cases[] = {
        {"frmEmpBnf", "DFrom", "DTo", 191, "", "dtpDTo"},
        {"frmEmpAcc", "DateofAccident", "AccidentBookUpdated", 0, "Date Updated may not be less than Date of Accident",
         "dtpAccidentBookUpdated"},
        {"frmEmpAcc", "DateofAccident", "HSEInformed", 0, "Date Informed may not be less than Date of Accident", "dtpHSEInformed"},
        {"frmEmpEmp", "DFrom", "DTo", 522, "", ""},
        {"frmEmpMed", "DMedical", "DNextMedical", 520, "", "dtpDNextMedical"},
        {"frmEmpNot", "DDATE", "FOLLOWUPDATE", 521, "", "dtpFOLLOWUPDATE"},
        {"frmEmpDaG", "EventDate", "ReleaseDate", 538, "", "dtpEventDate"},
        {"frmEmpDaG", "EventDate", "FollowUpDate", 539, "", "dtpEventDate"},
        {"frmEmpVac", "DDate", "DRenDate", 0, "Date cannot be after renewal date", ""},
    };
    const QDateTime start = day(2024, 5, 10);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.later);
        TfrmEmpRecPage &page = open(QLatin1String(c.form));
        Query &q = *page.RecordQuery();
        // The same form may come up twice, and its earlier rows remain. The first accident case
        // adds two rows, so the second starts from 2 and must end at 4.
        const int before = q.recordCount();
        page.cmdAdd->click();
        // Set after Add, so that it replaces any date the page fills in by itself, such as today
        // on a new benefit.
        q.fieldByName(QLatin1String(c.start)).setValue(start);
        // One day too early: the start is 10 May 2024 and the later date becomes 9 May.
        q.fieldByName(QLatin1String(c.later)).setValue(start.addDays(-1));
        dialogs->clear();
        page.cmdSave->click();
        EXPECT_EQ(q.state(), dsInsert);
        const QString expected = c.message ? MessageHeading(c.message) + MessageText(c.message) : QLatin1String(c.text);
        EXPECT_EQ(lastBox(), expected);
        // Without this check, a message number with no text behind it would match a page that said
        // nothing at all.
        EXPECT_FALSE(lastBox().isEmpty());
        if (*c.focus) {
            EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), QLatin1String(c.focus));
        }
        // Equal dates pass.
        q.fieldByName(QLatin1String(c.later)).setValue(start);
        // The refused save left the row open, so changing the one date is enough to let the same
        // row through.
        page.cmdSave->click();
        EXPECT_EQ(q.state(), dsBrowse);
        // An empty date passes.
        page.cmdAdd->click();
        q.fieldByName(QLatin1String(c.start)).setValue(start);
        q.fieldByName(QLatin1String(c.later)).clear();
        page.cmdSave->click();
        EXPECT_EQ(q.state(), dsBrowse);
        EXPECT_EQ(q.recordCount(), before + 2);
        close(page);
    }
}

// Both dates of an employment-history row take what the user types, with or without
// separators, wherever the click lands; the row is saved with exactly those dates.
TEST_P(RecordPages, TheEmploymentHistoryDatesTakeTheTypedDates)
{
    TfrmEmpRecPage &page = open(QStringLiteral("frmEmpEmp"));
    Query &q = *page.RecordQuery();
    page.cmdAdd->click();
    ASSERT_EQ(q.state(), dsInsert);
    q.fieldByName(QStringLiteral("JobTitle")).setValue(QStringLiteral("Clerk"));
    const struct
    {
        const char *control;
        // Where the click lands, as a share of the control's width: 0.8 of 100 pixels is 80.
        // Typing must begin a fresh date wherever that is.
        double at;
        const char *typed;
    } typing[] = {{"dtpDFrom", 0.8, "1/9/2020"}, {"dtpDTo", 0.2, "15122021"}, {"dtpDTo", 0.6, "15/12/21"}};
    // Dates are typed day first, so 1/9/2020 is 1 September. The end date is typed twice, first as
    // eight digits and then with a two-digit year, and both mean 15 December 2021. The second
    // typing has to replace the first and not add to it.
    for (const auto &t : typing) {
        SCOPED_TRACE(t.typed);
        auto *edit = page.findChild<DBDateEdit *>(QLatin1String(t.control));
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(int(edit->width() * t.at), edit->height() / 2));
        QTest::keyClicks(edit, QString::fromLatin1(t.typed));
        // Tab leaves the control the way a user would, which ends the entry before the next one
        // starts.
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    EXPECT_EQ(q.fieldByName(QStringLiteral("DFrom")).asDate(), QDate(2020, 9, 1));
    EXPECT_EQ(q.fieldByName(QStringLiteral("DTo")).asDate(), QDate(2021, 12, 15));
    page.cmdSave->click();
    EXPECT_EQ(q.state(), dsBrowse) << lastBox().toStdString();
    // Read from the table and not from the page's query, so that a time or a shifted day added
    // while saving would show.
    EXPECT_EQ(emp().scalar(QStringLiteral("select DTo from Employ where StaffNo = 'E1'")).toDateTime().date(), QDate(2021, 12, 15));
    EXPECT_EQ(emp().scalar(QStringLiteral("select DFrom from Employ where StaffNo = 'E1'")).toDateTime().date(), QDate(2020, 9, 1));
}

TEST_P(RecordPages, AContactSavedWithAPriorityMovesTheOthersDown)
{
    TfrmEmpRecPage &page = open(QStringLiteral("frmEmpEct"));
    // These rows are written after the page opened, so the page's own list does not know them. The
    // third belongs to "e1" in small letters and must still count as one of E1's contacts.
    for (int priority : {1, 2, 3})
        testsupport::TestSite::insertRow(emp(), QStringLiteral("Emergenc"),
                                         {{QStringLiteral("StaffNo"), priority == 3 ? QStringLiteral("e1") : QStringLiteral("E1")},
                                          {QStringLiteral("IKey"), 900 + priority},
                                          {QStringLiteral("AName"), QStringLiteral("C%1").arg(priority)},
                                          {QStringLiteral("IPriority"), priority}});
    testsupport::TestSite::insertRow(emp(), QStringLiteral("Emergenc"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("E2")}, {QStringLiteral("IKey"), 950},
                                      {QStringLiteral("AName"), QStringLiteral("Other")}, {QStringLiteral("IPriority"), 2}});
    // The new contact takes place 2, so C2 goes from 2 to 3 and C3 from 3 to 4. C1 is above it and
    // stays, and so does the contact of E2 who also holds 2.
    addRow(page, {{QStringLiteral("ANAME"), QStringLiteral("New")}, {QStringLiteral("IPRIORITY"), 2}});
    const ResultSet rows = emp().select(QStringLiteral("SELECT AName, IPriority FROM Emergenc ORDER BY IKey"));
    QStringList got;
    for (int i = 0; i < rows.rows.size(); ++i)
        got << rows.value(i, QStringLiteral("AName")).toString() + "=" + rows.value(i, QStringLiteral("IPriority")).toString();
    got.sort();
    EXPECT_EQ(got, (QStringList{"C1=1", "C2=3", "C3=4", "New=2", "Other=2"}));
    // The list shows the stored priorities.
    ASSERT_TRUE(page.RecordQuery()->locate(QStringLiteral("AName"), QStringLiteral("C2")));
    // C2 was not in the list when the page opened, so finding it with priority 3 shows that the
    // save read the list again.
    EXPECT_EQ(page.RecordQuery()->fieldByName(QStringLiteral("IPriority")).asInteger(), 3);

    // A priority no other contact holds moves nobody: editing a contact's telephone, or adding
    // one in a free place, leaves the others where they are.
    ASSERT_TRUE(page.RecordQuery()->locate(QStringLiteral("AName"), QStringLiteral("C1")));
    // C1 is saved with its own priority 1. The row being saved may not count as another holder of
    // that place, or the rest would move down.
    page.cmdEdit->click();
    set(page, {{QStringLiteral("DAYTELEPHONE"), QStringLiteral("555 0101")}});
    page.cmdSave->click();
    // Place 6 leaves 5 empty, and the gap stays: priorities are not closed up.
    addRow(page, {{QStringLiteral("ANAME"), QStringLiteral("Fifth")}, {QStringLiteral("IPRIORITY"), 6}});
    const ResultSet after = emp().select(QStringLiteral("SELECT AName, IPriority FROM Emergenc WHERE StaffNo <> 'E2'"));
    QStringList now;
    for (int i = 0; i < after.rows.size(); ++i)
        now << after.value(i, QStringLiteral("AName")).toString() + "=" + after.value(i, QStringLiteral("IPriority")).toString();
    now.sort();
    EXPECT_EQ(now, (QStringList{"C1=1", "C2=3", "C3=4", "Fifth=6", "New=2"}));
}

TEST_P(RecordPages, ABenefitKeepsTheDatePartsOfItsStart)
{
    TfrmEmpRecPage &page = open(QStringLiteral("frmEmpBnf"));
    page.cmdAdd->click();
    // A new benefit starts today in the default currency.
    EXPECT_EQ(page.RecordQuery()->fieldByName(QStringLiteral("DFrom")).asDate(), wallclock::today());
    EXPECT_EQ(page.RecordQuery()->fieldByName(QStringLiteral("ACurrency")).asString(), QStringLiteral("EUR"));
    EXPECT_EQ(QApplication::focusWidget(), page.FieldControl(QStringLiteral("DFrom")));
    // The start is changed after Add has filled in today, so the stored parts have to come from
    // the new date and not from the first one.
    page.RecordQuery()->fieldByName(QStringLiteral("DFrom")).setValue(day(2024, 3, 1));
    page.cmdSave->click();
    const ResultSet r = emp().select(QStringLiteral("SELECT SDay, DayName, SMonth, SYear FROM Benefit"));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.value(0, QStringLiteral("SDay")).toInt(), 1);
    // 1 March 2024 was a Friday, day 5 when Monday is 1. The short name is taken from the system's
    // language, as the expected text depends on the machine.
    EXPECT_EQ(r.value(0, QStringLiteral("DayName")).toString(), QLocale::system().dayName(5, QLocale::ShortFormat));
    EXPECT_EQ(r.value(0, QStringLiteral("SMonth")).toInt(), 3);
    EXPECT_EQ(r.value(0, QStringLiteral("SYear")).toInt(), 2024);
}

TEST_P(RecordPages, CareerNeedsAnEventAndAnEmployeeIsNotHisOwnSubordinate)
{
    TfrmEmpRecPage &career = open(QStringLiteral("frmEmpCer"));
    career.cmdAdd->click();
    career.cmdSave->click();
    EXPECT_EQ(lastBox(), MessageHeading(540) + MessageText(540));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Career")), 0);
    // The refused row is still open, so it is cancelled before the page is closed.
    career.cmdCancel->click();
    close(career);

    TfrmEmpRecPage &sub = open(QStringLiteral("frmEmpSub"));
    sub.cmdAdd->click();
    sub.RecordQuery()->fieldByName(QStringLiteral("ASubStaffNo")).setAsString(QStringLiteral("E1"));
    sub.cmdSave->click();
    EXPECT_EQ(lastBox(), QStringLiteral("An employee cannot be assigned as his own subordinate"));
    EXPECT_EQ(sub.RecordQuery()->state(), dsInsert);
    // The check goes by exact spelling: "E1" is refused for employee E1, while "e1" is accepted
    // and stored as typed.
    sub.RecordQuery()->fieldByName(QStringLiteral("ASubStaffNo")).setAsString(QStringLiteral("e1"));
    sub.cmdSave->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tEmpSub WHERE ASubStaffNo = 'e1'")), 1);
    // The employee-list pick writes the chosen staff number.
    sub.cmdAdd->click();
    // The handler has to be in place before the click, since the click does not return until the
    // dialog is closed.
    testsupport::whenModal([](QWidget *w) {
        auto *list = w->findChild<QPushButton *>(QStringLiteral("cmdOK"));
        auto *search = w->findChild<QLineEdit *>(QStringLiteral("edtSearch"));
        search->setText(QStringLiteral("E2"));
        // Setting the text from code does not send textEdited, which Qt keeps for typing by the
        // user, so the signal is sent by hand to make the list search.
        emit search->textEdited(QStringLiteral("E2"));
        list->click();
    });
    static_cast<QToolButton *>(sub.PickButton(QStringLiteral("ASubStaffNo")))->click();
    EXPECT_EQ(sub.RecordQuery()->fieldByName(QStringLiteral("ASubStaffNo")).asString(), QStringLiteral("E2"));
    // Asks the window for its focus widget and not the application, so the check holds even when
    // the window is not the active one.
    EXPECT_EQ(sub.window()->focusWidget(), sub.FieldControl(QStringLiteral("MComments")));
}

// In batch entry a row belongs to the employee typed, not to the one the screen shows (E1).
TEST_P(RecordPages, BatchEntryChecksTheSubordinateAgainstTheEmployeeTyped)
{
    const struct
    {
        const char *typed;
        const char *subordinate;
        // The screen shows E1 throughout. A check against the employee shown would refuse E2 with
        // E1 and let E2 with E2 through, the reverse of what is expected in the first two cases.
        bool refused;
    } cases[] = {{"E2", "E2", true}, {"E2", "E1", false}, {"E1", "E2", false}, {"E1", "E1", true}};
    TfrmEmpRecPage &sub = open(QStringLiteral("frmEmpSub"));
    ASSERT_FALSE(sub.cmdBatchEntry->isHidden());
    testsupport::click(sub.cmdBatchEntry);
    ASSERT_TRUE(sub.BatchEntryMode);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + c.subordinate);
        dialogs->clear();
        // These names are the parameters of the count below, which looks for exactly this pair and
        // so is not misled by rows from earlier cases.
        const QVariantMap row{{QStringLiteral("s"), QLatin1String(c.typed)}, {QStringLiteral("b"), QLatin1String(c.subordinate)}};
        testsupport::typeAndLeave(sub.edtCurSel, QLatin1String(c.typed));
        testsupport::typeAndLeave(qobject_cast<QLineEdit *>(sub.FieldControl(QStringLiteral("ASubStaffNo"))), QLatin1String(c.subordinate));
        testsupport::click(sub.cmdSave);
        EXPECT_EQ(lastBox(), c.refused ? QStringLiteral("An employee cannot be assigned as his own subordinate") : QString());
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tEmpSub WHERE StaffNo = :s AND ASubStaffNo = :b"), row), c.refused ? 0 : 1);
        // True after either outcome: a refused row stays open, and a saved one is followed by a
        // new row for the next entry.
        EXPECT_EQ(sub.RecordQuery()->state(), dsInsert);
        if (c.refused) { // a fresh row for the next case
            testsupport::click(sub.cmdCancel);
            testsupport::click(sub.cmdBatchEntry);
        }
    }
    testsupport::click(sub.cmdCancel);
}

// Field rights on a record page: a field the user may not see goes with its caption and its
// pick list; a read-only one keeps its caption but loses its pick list.
TEST_P(RecordPages, FieldRightsTakeTheCaptionAndThePickListWithTheField)
{
    // All the rights are stored before the page is opened, because the page is expected to apply
    // them as it is built. The security code S1 is what ties the user to the rights granted below.
    Database &central = RequireSystemDatabase(QStringLiteral("CentralGlobal"));
    ASSERT_EQ(useradmin::AddUser(central, QStringLiteral("ANNE"), false), QString());
    testsupport::setSecurityCode(central, QStringLiteral("ANNE"), QStringLiteral("S1"));
    testsupport::grantTableRights(central, QStringLiteral("S1"), QStringLiteral("SKILLS"), QStringLiteral("Data Entry"));
    // The table right allows entry, and the two field rights narrow it: Category is hidden and
    // Skill can only be read. Competency gets no right of its own and so shows how an unrestricted
    // field looks.
    testsupport::grantFieldRights(central, QStringLiteral("S1"), QStringLiteral("Skills"), QStringLiteral("Category"), QStringLiteral("None"));
    testsupport::grantFieldRights(central, QStringLiteral("S1"), QStringLiteral("Skills"), QStringLiteral("Skill"), QStringLiteral("Read Only"));
    TfrmEmpRecPage &page = open(QStringLiteral("frmEmpSkl"));
    const auto caption = [&](const char *field) { return page.findChild<QLabel *>(QStringLiteral("lbl") + QLatin1String(field)); };
    ASSERT_NE(caption("Category"), nullptr);
    EXPECT_TRUE(page.FieldControl(QStringLiteral("Category"))->isHidden());
    EXPECT_TRUE(caption("Category")->isHidden());
    EXPECT_TRUE(page.PickButton(QStringLiteral("Category"))->isHidden());
    EXPECT_FALSE(page.FieldControl(QStringLiteral("Skill"))->isHidden());
    EXPECT_FALSE(caption("Skill")->isHidden());
    EXPECT_TRUE(page.PickButton(QStringLiteral("Skill"))->isHidden());
    EXPECT_FALSE(page.PickButton(QStringLiteral("Competency"))->isHidden());
    EXPECT_FALSE(caption("Competency")->isHidden());
}

// A record page's pick lists take part in dependent pick lists: the skills of the category
// typed, and the pick-list settings name the page's lists by their field's caption.
TEST_P(RecordPages, ASkillsListFollowsTheCategoryOfTheRow)
{
    // The switch and the link between the two lists are both stored before the page opens, so that
    // the page finds them when it sets up its pick lists.
    IniFile(GlobalIniFileName()).writeBool(QStringLiteral("General"), QStringLiteral("CheckFormPopups"), true);
    // The link is found by the page's caption and by the names of its two lists. The field number
    // ADEFAULT is left out here.
    testsupport::TestSite::insertRow(global->dbsGlobalHR, QStringLiteral("TCmpPick"),
                                     {{QStringLiteral("AFORMNAME"), QStringLiteral("Employee Skills")}, {QStringLiteral("AMASTER"), QStringLiteral("popCategory")},
                                      {QStringLiteral("ASLAVE"), QStringLiteral("popSkill")}});
    TfrmEmpRecPage &page = open(QStringLiteral("frmEmpSkl"));
    page.cmdAdd->click();
    testsupport::typeAndLeave(qobject_cast<QLineEdit *>(page.FieldControl(QStringLiteral("Category"))), QStringLiteral("IT"));
    // The table name is made of the slave list's name and the category typed, here popSkill and
    // IT.
    EXPECT_EQ(page.PickLists().dependentTable(QStringLiteral("popSkill")), QStringLiteral("popSkill_IT"));
    page.cmdCancel->click();
    // The maximum passes over empty values, so it returns the field number once a matching row
    // carries one. That number must lead to the Category field in the LABEL table.
    const QString fieldNo = global->dbsGlobalHR
                                .scalar(QStringLiteral("select max(ADEFAULT) from TCmpPick where AFORMNAME = 'Employee Skills' and AMASTER = 'popCategory'"))
                                .toString()
                                .trimmed();
    EXPECT_EQ(global->dbsGlobalHR.scalar(QStringLiteral("select FIELDNAME from LABEL where AFIELD = :f"), {{QStringLiteral("f"), fieldNo.toInt()}})
                  .toString()
                  .trimmed(),
              QStringLiteral("Category"));
}

TEST_P(RecordPages, CreateIbanFillsTheIbanAndAnInvalidOneIsSavedOnlyWhenConfirmed)
{
    TfrmEmpRecPage &page = open(QStringLiteral("frmEmpBnk"));
    page.cmdAdd->click();
    Query &bank = *page.RecordQuery();
    bank.fieldByName(QStringLiteral("SORTCODE")).setAsString(QStringLiteral("931152"));
    bank.fieldByName(QStringLiteral("ACCOUNTNUMBER")).setAsString(QStringLiteral("12345678"));
    page.findChild<QPushButton *>(QStringLiteral("cmdIBAN"))->click();
    // The IBAN holds both inputs: IE, check digits 29, the bank letters AIBK, then sort code
    // 931152 and account 12345678. Spaces are removed first, as the field may hold the number in
    // groups.
    EXPECT_EQ(bank.fieldByName(QStringLiteral("AIBAN")).asString().remove(QLatin1Char(' ')),
              QStringLiteral("IE29AIBK93115212345678"));
    EXPECT_EQ(bank.fieldByName(QStringLiteral("ABIC")).asString(), QStringLiteral("AIBKIE2DXXX"));

    // An unknown sort code is told and changes nothing.
    bank.fieldByName(QStringLiteral("SORTCODE")).setAsString(QStringLiteral("000000"));
    page.findChild<QPushButton *>(QStringLiteral("cmdIBAN"))->click();
    EXPECT_FALSE(lastBox().isEmpty());
    EXPECT_EQ(bank.fieldByName(QStringLiteral("ABIC")).asString(), QStringLiteral("AIBKIE2DXXX"));

    // The same number with check digits 00 in place of 29, which makes it invalid while its length
    // and bank letters stay right.
    bank.fieldByName(QStringLiteral("AIBAN")).setAsString(QStringLiteral("IE00AIBK93115212345678"));
    dialogs->enqueue(ScriptedDialogService::No);
    page.cmdSave->click();
    EXPECT_EQ(lastBox(), QStringLiteral("Invalid IBAN, do you wish to continue saving?"));
    // Answering No leaves the new row open for correction; nothing is thrown away.
    EXPECT_EQ(bank.state(), dsInsert);
}

// Another user (another connection) saves a change to an account while this user edits its
// name: the same column refuses the save in words, nothing is overwritten and the edit stays;
// another column is kept beside this user's name.
TEST_P(RecordPages, AnotherUsersChangeOfTheSameAccountColumnRefusesTheSaveAndOfAnotherIsKept)
{
    TfrmEmpRecPage &page = open(QStringLiteral("frmEmpBnk"));
    Query &bank = *page.RecordQuery();
    auto *name = qobject_cast<QLineEdit *>(page.FieldControl(QStringLiteral("ANAME")));
    ASSERT_NE(name, nullptr);
    const struct
    {
        const char *account;
        const char *meanwhile; // on the account's row
        bool refused;
        QString stored; // ANAME|SORTCODE afterwards
    } cases[] = {
        {"A", "update Bank set AName = 'Theirs' where IKey = :k", true, QStringLiteral("Theirs|")},
        {"B", "update Bank set SortCode = '90-00-17' where IKey = :k", false, QStringLiteral("Mine|90-00-17")},
    };
    // Both accounts are made through the page first, each with a name and no sort code. That is
    // why the refused case ends in an empty second half, "Theirs|".
    for (const auto &c : cases) {
        testsupport::click(page.cmdAdd);
        testsupport::typeAndLeave(name, QLatin1String(c.account));
        testsupport::click(page.cmdSave);
        ASSERT_EQ(bank.state(), dsBrowse) << lastBox().toStdString();
    }
    // A separate connection, so that its change reaches the table independently of the page's own
    // work.
    const std::unique_ptr<Database> other = emp().openReader();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.account);
        dialogs->clear();
        ASSERT_TRUE(bank.locate(QStringLiteral("ANAME"), QLatin1String(c.account)));
        // The key is read before the edit and identifies the row from then on, since its name is
        // about to change.
        const QVariantMap key{{QStringLiteral("k"), bank.fieldByName(QStringLiteral("IKEY")).value()}};
        testsupport::click(page.cmdEdit);
        testsupport::typeAndLeave(name, QStringLiteral("Mine"));
        // This has to fall between Edit and Save. Made before the edit began, it could be taken
        // for part of the row the user opened, and there would be nothing to refuse.
        other->execute(QLatin1String(c.meanwhile), key);
        testsupport::click(page.cmdSave);
        const ResultSet row = emp().select(QStringLiteral("select AName, SortCode from Bank where IKey = :k"), key);
        ASSERT_EQ(row.rows.size(), 1);
        // Account A keeps "Theirs", because both users changed the name. Account B ends as
        // "Mine|90-00-17", since the changes touched different columns and both survive.
        EXPECT_EQ(row.rows.first().value(0).toString() + QLatin1Char('|') + row.rows.first().value(1).toString(), c.stored);
        if (c.refused) {
            EXPECT_TRUE(lastBox().contains(QStringLiteral("changed or deleted by another user since you opened it"))) << lastBox().toStdString();
            EXPECT_EQ(bank.state(), dsEdit);
            EXPECT_EQ(name->text(), QStringLiteral("Mine"));
            // The refused edit is dropped so that the next case can move to another row.
            testsupport::click(page.cmdCancel);
        } else {
            EXPECT_TRUE(dialogs->boxes().isEmpty()) << lastBox().toStdString();
            EXPECT_EQ(bank.state(), dsBrowse);
        }
    }
}

// Each account saved as the pay path, new or edited, leaves it the only one in the database.
TEST_P(RecordPages, TheAccountSavedAsThePayPathIsTheOnlyOne)
{
    TfrmEmpRecPage &page = open(QStringLiteral("frmEmpBnk"));
    Query &bank = *page.RecordQuery();
    // The field holds the words True and False, while its control is a button that can be checked;
    // the test works the control and compares the words.
    auto *payPath = qobject_cast<QAbstractButton *>(page.FieldControl(QStringLiteral("LEMTS")));
    ASSERT_NE(payPath, nullptr);
    auto payPaths = [this] {
        QStringList out;
        const ResultSet rows = emp().select(QStringLiteral("SELECT ANAME, LEMTS FROM Bank WHERE StaffNo = 'E1' ORDER BY ANAME"));
        for (int i = 0; i < rows.rows.size(); ++i)
            out << rows.value(i, QStringLiteral("ANAME")).toString() + "=" + rows.value(i, QStringLiteral("LEMTS")).toString();
        return out;
    };
    const struct
    {
        const char *name; // a new account, or null: tick the pay path of account "A" again
        bool ticked;
        QStringList stored;
    } steps[] = {
        {"A", true, {"A=True"}},
        {"B", true, {"A=False", "B=True"}},
        {"C", false, {"A=False", "B=True", "C=False"}},
        {nullptr, true, {"A=True", "B=False", "C=False"}},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name ? s.name : "A again");
        dialogs->clear();
        if (s.name) {
            testsupport::click(page.cmdAdd);
            testsupport::typeAndLeave(qobject_cast<QLineEdit *>(page.FieldControl(QStringLiteral("ANAME"))), QLatin1String(s.name));
            // Carries correct check digits, so the question about an invalid IBAN does not come up
            // and the only boxes seen would be unexpected ones.
            testsupport::typeAndLeave(qobject_cast<QLineEdit *>(page.FieldControl(QStringLiteral("AIBAN"))),
                                      QStringLiteral("IE29AIBK93115212345678"));
        } else {
            ASSERT_TRUE(bank.locate(QStringLiteral("ANAME"), QStringLiteral("A")));
            testsupport::click(page.cmdEdit);
        }
        // Space switches the box over, so it is pressed only when the present state differs from
        // the one wanted.
        if (payPath->isChecked() != s.ticked) {
            testsupport::focusIn(payPath);
            QTest::keyClick(payPath, Qt::Key_Space);
        }
        // The row itself must hold the new value before Save, which separates a fault in the
        // control from one in clearing the other accounts.
        ASSERT_EQ(bank.fieldByName(QStringLiteral("LEMTS")).asString(), s.ticked ? QStringLiteral("True") : QStringLiteral("False"));
        testsupport::click(page.cmdSave);
        EXPECT_EQ(bank.state(), dsBrowse) << lastBox().toStdString();
        EXPECT_EQ(payPaths(), s.stored);
    }
}

// In batch entry a pay path saved for the employee typed clears that employee's other pay path
// and no one else's.
TEST_P(RecordPages, ABatchEntryPayPathClearsOnlyTheTypedEmployeesOtherPayPath)
{
    // Both employees start with a marked account. The screen shows E1 while the entry is for E2,
    // so clearing by the employee shown would wrongly change row 801.
    for (const auto &[staff, key] : {std::pair{"E1", 801}, std::pair{"E2", 802}})
        testsupport::TestSite::insertRow(emp(), QStringLiteral("Bank"),
                                         {{QStringLiteral("StaffNo"), QLatin1String(staff)}, {QStringLiteral("IKey"), key},
                                          {QStringLiteral("ANAME"), QStringLiteral("Old")}, {QStringLiteral("LEMTS"), QStringLiteral("True")}});
    TfrmEmpRecPage &page = open(QStringLiteral("frmEmpBnk"));
    testsupport::click(page.cmdBatchEntry);
    ASSERT_TRUE(page.BatchEntryMode);
    testsupport::typeAndLeave(page.edtCurSel, QStringLiteral("E2"));
    testsupport::typeAndLeave(qobject_cast<QLineEdit *>(page.FieldControl(QStringLiteral("ANAME"))), QStringLiteral("New"));
    testsupport::typeAndLeave(qobject_cast<QLineEdit *>(page.FieldControl(QStringLiteral("AIBAN"))), QStringLiteral("IE29AIBK93115212345678"));
    auto *payPath = qobject_cast<QAbstractButton *>(page.FieldControl(QStringLiteral("LEMTS")));
    testsupport::focusIn(payPath);
    QTest::keyClick(payPath, Qt::Key_Space);
    testsupport::click(page.cmdSave);
    EXPECT_TRUE(lastBox().isEmpty()) << lastBox().toStdString();
    const ResultSet rows = emp().select(QStringLiteral("SELECT StaffNo, ANAME, LEMTS FROM Bank ORDER BY StaffNo, ANAME"));
    QStringList got;
    for (int i = 0; i < rows.rows.size(); ++i)
        got << rows.value(i, QStringLiteral("StaffNo")).toString() + "/" + rows.value(i, QStringLiteral("ANAME")).toString() + "="
                   + rows.value(i, QStringLiteral("LEMTS")).toString();
    // Rows come ordered by employee and then by name, so E2's new account precedes the old one
    // that lost its mark.
    EXPECT_EQ(got, (QStringList{"E1/Old=True", "E2/New=True", "E2/Old=False"}));
    // The cleared row has its line in the audit file, after the new row's.
    const QStringList audit = ReadAuditFile(modules->employee().zqLogFile->LogFileName());
    // At least two lines are needed, one for the new row and one for the row that was cleared. The
    // last must be about key 802, E2's old account.
    ASSERT_GE(audit.size(), 2);
    EXPECT_TRUE(audit.last().startsWith(QStringLiteral("RM"))) << audit.last().toStdString();
    EXPECT_TRUE(audit.last().contains(QStringLiteral("802"))) << audit.last().toStdString();
    testsupport::click(page.cmdCancel);
}

TEST_P(RecordPages, ManagersAreListedOnly)
{
    // The same table is read from the other side: E2 has E1 as subordinate, so E1's page lists E2,
    // by the post name Brown.
    testsupport::TestSite::insertRow(emp(), QStringLiteral("tEmpSub"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("E2")}, {QStringLiteral("IKey"), 5},
                                      {QStringLiteral("ASubStaffNo"), QStringLiteral("E1")}});
    TfrmEmpRecPage &page = open(QStringLiteral("frmEmpSup"));
    ASSERT_EQ(page.RecordQuery()->recordCount(), 1);
    EXPECT_EQ(page.RecordQuery()->fieldByName(QStringLiteral("PostName")).asString(), QStringLiteral("Brown"));
    EXPECT_FALSE(page.cmdAdd->isVisible());
    EXPECT_FALSE(page.cmdEdit->isVisible());
    EXPECT_FALSE(page.cmdDelete->isVisible());
}

TEST_P(RecordPages, CarUseNeedsARegistrationAndFollowsTheChosenCar)
{
    // Cars are kept in the global database and not with the employee's rows. Two are made so that
    // choosing the second proves the choice counts.
    for (const char *reg : {"C1", "C2"})
        testsupport::TestSite::insertRow(global->dbsGlobalHR, QStringLiteral("CompCar"),
                                         {{QStringLiteral("AREG"), QLatin1String(reg)}, {QStringLiteral("AMAKE"), QStringLiteral("Make") + reg}});
    auto &page = static_cast<TfrmEmpCar &>(open(QStringLiteral("frmEmpCar")));
    Query &car = global->qryCmpCar;
    page.cmdAdd->click();
    page.cmdSave->click();
    // Here the box shows the message text alone, without the heading that other numbered messages
    // carry.
    EXPECT_EQ(lastBox(), MessageText(541));
    // The list's OK writes the registration and shows the car.
    testsupport::whenModal([](QWidget *w) {
        auto *list = qobject_cast<TfrmCarList *>(w);
        ASSERT_NE(list, nullptr);
        // Moves the query behind the list instead of clicking a row; OK then takes whichever car
        // is current.
        dmGlobal->qryCarLst.locate(QStringLiteral("AReg"), QStringLiteral("C2"));
        list->cmdOK->click();
    });
    page.cmdSelectVehicle->click();
    EXPECT_EQ(page.RecordQuery()->fieldByName(QStringLiteral("AReg")).asString(), QStringLiteral("C2"));
    ASSERT_TRUE(car.active());
    EXPECT_EQ(car.fieldByName(QStringLiteral("AMake")).asString(), QStringLiteral("MakeC2"));
    // The list's query is closed again once the choice has been made, while the chosen car's query
    // stays open.
    EXPECT_FALSE(global->qryCarLst.active());
    page.cmdSave->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PersCar WHERE AReg = 'C2'")), 1);
    // Cancel clears the car shown; the row keeps its registration.
    page.cmdEdit->click();
    testsupport::whenModal([](QWidget *w) { static_cast<TfrmCarList *>(w)->cmdCancel->click(); });
    page.cmdSelectVehicle->click();
    // An inactive car query is how the page shows no car. The registration is checked separately,
    // because cancelling the list must not touch the row.
    EXPECT_FALSE(car.active());
    EXPECT_EQ(page.RecordQuery()->fieldByName(QStringLiteral("AReg")).asString(), QStringLiteral("C2"));
    page.cmdCancel->click();
    // Moving to another employee shows the car of that employee's first use row: none; back
    // on E1, its use row's car.
    testsupport::click(page.navEmpDetails->button(::DBNavigator::nbNext));
    ASSERT_EQ(dts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E2"));
    // E2 has no car use, so nothing may be left over from E1's car.
    EXPECT_FALSE(car.active());
    testsupport::click(page.navEmpDetails->button(::DBNavigator::nbPrior));
    ASSERT_EQ(dts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E1"));
    EXPECT_TRUE(car.active());
}

// Change e-mails are queued only for saves and deletes that were committed.
TEST_P(RecordPages, ChangeEmailsFollowOnlyCommittedSavesAndDeletes)
{
    const QString emails = GetCentralGlobalDirectory() + QStringLiteral("Emails/");
    ASSERT_TRUE(QDir().mkpath(emails));
    // Each event has its own pair of files, named after the page's query and the event. The
    // spelling of the event, with "delete" in small letters, matters where file names are
    // case-sensitive. The files are closed at the end of each round, which puts their content on
    // disk before the page needs it.
    for (const char *event : {"Insert", "Edit", "delete"}) {
        QFile ini(emails + QStringLiteral("qryEmpBnk.") + QLatin1String(event) + QStringLiteral(".ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[email]\nsubject=") + event + "\n0=hr@example.org\n");
        QFile txt(emails + QStringLiteral("qryEmpBnk.") + QLatin1String(event) + QStringLiteral(".txt"));
        ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
        // The body asks for the value now, the value before the change and a field of the
        // employee. The subject is simply the event, so each mail tells what caused it.
        txt.write("%ANAME% was %ANAME.oldvalue% for %master.PostName%");
    }
    Database &central = RequireSystemDatabase(QStringLiteral("CentralGlobal"));
    auto subjects = [&central] {
        QStringList out;
        // The table may not exist until a first mail is queued, and that counts as no mails.
        if (!central.tableExists(QStringLiteral("EmailDetails")))
            return out;
        const ResultSet rows = central.select(QStringLiteral("SELECT asubject, aBody FROM EmailDetails ORDER BY ikey"));
        for (int i = 0; i < rows.rows.size(); ++i)
            out << rows.value(i, QStringLiteral("asubject")).toString() + ": " + rows.value(i, QStringLiteral("aBody")).toString().trimmed();
        return out;
    };
    TfrmEmpRecPage &page = open(QStringLiteral("frmEmpBnk"));
    addRow(page, {{QStringLiteral("ANAME"), QStringLiteral("City")}});
    // A new row has no earlier value, so that placeholder stays in the text as it was written.
    EXPECT_EQ(subjects(), QStringList{QStringLiteral("Insert: City was %ANAME.oldvalue% for Adams")});

    // A save that the database refuses (a name another row holds, under a unique index) mails
    // nothing.
    emp().execute(QStringLiteral("CREATE UNIQUE INDEX ux_bank_name ON Bank (ANAME)"));
    // The row goes to E2, so it does not appear on E1's page, yet the unique index covers the
    // whole table and still refuses the name.
    emp().execute(QStringLiteral("INSERT INTO Bank (StaffNo, IKey, ANAME) VALUES ('E2', 9999, 'Taken')"));
    page.cmdEdit->click();
    page.RecordQuery()->fieldByName(QStringLiteral("ANAME")).setAsString(QStringLiteral("Taken"));
    page.cmdSave->click();
    EXPECT_EQ(page.RecordQuery()->state(), dsEdit);
    // Still only the mail from the insert. The edit stays open, which lets the next lines correct
    // the name and save the same row.
    EXPECT_EQ(subjects().size(), 1);
    page.RecordQuery()->fieldByName(QStringLiteral("ANAME")).setAsString(QStringLiteral("Mine"));
    page.cmdSave->click();
    ASSERT_EQ(subjects().size(), 2);
    // The old value is "City", the last one stored, and not "Taken", which never got into the
    // table.
    EXPECT_EQ(subjects().at(1), QStringLiteral("Edit: Mine was City for Adams"));

    // A delete answered No mails nothing; answered Yes, once.
    dialogs->enqueue(ScriptedDialogService::No);
    page.cmdDelete->click();
    EXPECT_EQ(subjects().size(), 2);
    dialogs->enqueue(ScriptedDialogService::Yes);
    page.cmdDelete->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Bank WHERE StaffNo = 'E1'")), 0);
    ASSERT_EQ(subjects().size(), 3);
    EXPECT_TRUE(subjects().at(2).startsWith(QStringLiteral("delete: Mine")));
}

TEST_P(RecordPages, TheAuxiliaryPageOffersAddOnlyWithoutARow)
{
    // This page is of another class and has its own number, so it does not go through open(); it
    // is added to the windows list by hand to be deleted in TearDown().
    auto *page = static_cast<TfrmEmpDtsA *>(TfrmMainForm::RegisteredScreen(1111).second());
    windows << page;
    page->show();
    QApplication::processEvents();
    EXPECT_EQ(page->windowTitle(), QStringLiteral("Employee Details"));
    EXPECT_EQ(page->pgcAux->currentWidget(), page->tbsTax);
    // The list tab is hidden, both here and after the save. Add is offered only while the employee
    // has no row.
    EXPECT_FALSE(page->pgcDetails->isTabVisible(page->pgcDetails->indexOf(page->tbsBrowse)));
    EXPECT_TRUE(page->cmdAdd->isVisible());
    page->cmdAdd->click();
    // Enter goes down the address lines to the post code.
    page->pgcAux->setCurrentWidget(page->tbsAddress);
    page->edtAddress[4]->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(page->edtAddress[4], &enter);
    EXPECT_EQ(page->window()->focusWidget(), page->edtAddress[5]);
    page->findChild<DBCheckBox *>(QStringLiteral("chkPRSISubClass2"))->enterChecked(true);
    page->cmdSave->click();
    const ResultSet row = emp().select(QStringLiteral("SELECT LPRSISubClass2, LDirector FROM masterA WHERE StaffNo = 'E1'"));
    ASSERT_EQ(row.rows.size(), 1);
    EXPECT_EQ(row.value(0, QStringLiteral("LPRSISubClass2")).toString(), QStringLiteral("True"));
    // The box that was not touched may be stored as False or left empty; the check only rules out
    // True.
    EXPECT_NE(row.value(0, QStringLiteral("LDirector")).toString(), QStringLiteral("True"));
    EXPECT_FALSE(page->cmdAdd->isVisible());
    EXPECT_FALSE(page->pgcDetails->isTabVisible(page->pgcDetails->indexOf(page->tbsBrowse)));
    // Another employee without a row: Add again; back to the first: none.
    testsupport::click(page->navEmpDetails->button(::DBNavigator::nbNext));
    ASSERT_EQ(dts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E2"));
    EXPECT_TRUE(page->cmdAdd->isVisible());
    testsupport::click(page->navEmpDetails->button(::DBNavigator::nbPrior));
    ASSERT_EQ(dts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E1"));
    EXPECT_FALSE(page->cmdAdd->isVisible());
}

TEST_P(RecordPages, TheMainWindowOpensEveryPageFromItsMenuItem)
{
    // The fake window goes first, so that the pages can find only the real one by name.
    main.reset();
    TfrmMainForm form;
    employeetest::showStarted(form);
    for (const RecordPage &p : EmployeeRecordPages()) {
        SCOPED_TRACE(p.formName.toStdString());
        // The page's item of the Employee menu, as the user chooses it.
        employeetest::chooseTagged(form, p.screenTag);
        const QList<QMdiSubWindow *> frames = form.MDIArea()->subWindowList();
        ASSERT_FALSE(frames.isEmpty());
        QWidget *shown = nullptr;
        // The page is searched for by its name, since choosing a menu item may not be the only
        // thing that opens a window.
        for (QMdiSubWindow *f : frames)
            if (f->widget()->objectName() == p.formName)
                shown = f->widget();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->windowTitle(), p.caption);
        // The whole main window is checked with the page inside it, so a control cut off by the
        // frame shows up as well.
        EXPECT_EQ(testsupport::unusableControls(&form), QStringList());
        for (QMdiSubWindow *f : frames)
            f->close();
        // Closed frames may only be marked for deletion. Sending those events now keeps them out
        // of the sub-window list when the next page is looked up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, RecordPages, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
