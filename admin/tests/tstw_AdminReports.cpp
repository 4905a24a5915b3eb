/*
 * Drives the administration windows as a logged-in administrator does, from the main window's menu
 * down to the button that stores the work, and reads the result back from the ini files,
 * databases, workbooks and printed files. The fixture puts a main window over the site of a first
 * start and replaces the desktop's document openers with ones that only record paths. Choosing a
 * menu item does not return until its modal window has closed, so a test first queues the answers
 * to the dialogs and arranges what to do in the window, and then opens it. Tests that change a
 * setting or the user behind the menu's back make the main window again to see the effect. The
 * parameterised tests run once for each database kind; the last test needs no site and checks the
 * main window's command registrations alone.
 */
#include "Clock.h"
#include "ModalWindows.h"
#include "UnityId.h"
#include "forms/AdminScreens.h"
#include "forms/fAutoUp.h"
#include "forms/fCompare.h"
#include "forms/fEdtPref.h"
#include "forms/fHRAdv.h"
#include "forms/fLatePoints.h"
#include "forms/fLnkTbl.h"
#include "forms/fLogIn.h"
#include "forms/fMins.h"
#include "forms/fPoints.h"
#include "forms/fPostName.h"
#include "forms/fPreferences.h"
#include "forms/fEmpDts.h"
#include "forms/fSiteSwitches.h"
#include "uSiteSwitches.h"
#include "forms/fStartUpOptions.h"
#include "forms/fSystemNumbers.h"
#include "forms/fTurnover.h"
#include "forms/fUsrStat.h"
#include "forms/fWizInc.h"
#include "uIncrements.h"
#include "forms/uReportGrid.h"

#include "Automation.h"
#include "AutomationObject.h"
#include "Database.h"
#include "DBEdit.h"
#include "DbTestEnv.h"
#include "ExcelApplication.h"
#include "IniFile.h"
#include "Paths.h"
#include "DialogService.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "uUserAdmin.h"
#include "Halvric.h"
#include "dCensus.h"
#include "uFirstStart.h"
#include "uServerSite.h"
#include "uConnect.h"
#include "uDBBrowser.h"
#include "d_DBList.h"
#include "uLinkTable.h"
#include "FirstStartSite.h"
#include "Workbook.h"
#include "Common.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "forms/fMainForm.h"
#include "forms/fexcel.h"
#include "forms/uGridPrint.h"
#include "logfile.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uShared.h"
#include "UserInput.h"

#include <QApplication>
#include <cstdlib>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// Runs `act` on the first modal window of class T once it is shown (polled from the event
// loops that run meanwhile: the menu's, the modal window's), up to the step's hang limit.
template <class T>
void whenShown(std::function<void(T &)> act)
{
    // Has to be called before the step that opens the window, since that step does not return
    // while the window is modal. The function given should also close the window, or its event
    // loop runs on. T must be named at the call: it cannot be deduced from a lambda passed as a
    // std::function.
    testsupport::whenModalOf<T>(act);
}

// A cell that was never filled has no item, and reads here as an empty text. A check against an
// empty text therefore cannot tell a blank item from none; the checks that need the item itself
// use grid->item() directly.
QString cell(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

// A file-synchronisation component that records what it was asked.
class RecordingSync : public AutomationObject
{
public:
    // Holds references to the caller's list and flag, so both must outlive the component and
    // whatever factory makes it. The flag is read when the option runs, not when the component is
    // made, which lets a test turn the failure off between two clicks of OK.
    RecordingSync(QStringList &calls, const bool &failRun)
    {
        // One setter for each property, recorded as name and value, for example "DBType=Employee".
        // Each lambda takes its own copy of the name, because the loop variable has moved on by
        // the time a property is set.
        for (const char *name : {"IniFile", "Product", "DBName", "DBLocation", "DBType", "DBBackup", "SysBackup"})
            members().setter(QLatin1String(name), [&calls, n = QString::fromLatin1(name)](const QVariant &v) {
                calls << n + QLatin1Char('=') + v.toString();
            });
        members().method(QStringLiteral("OpenDatabase"), [&calls] { calls << QStringLiteral("OpenDatabase"); });
        // The call is recorded before the failure is thrown, so a failed run shows in the list as
        // well as one that went through.
        members().method(QStringLiteral("RunSyncOption"), [&calls, &failRun] {
            calls << QStringLiteral("RunSyncOption");
            if (failRun)
                throw AutomationError(QStringLiteral("the option failed"));
        });
        members().method(QStringLiteral("CloseDatabase"), [&calls] { calls << QStringLiteral("CloseDatabase"); });
    }
};

// The fixture for the window tests: a site with its first administrator logged in, a main window
// over it, and scripted dialogs. The hooks it sets (openers, print file, Excel factory) belong to
// the process and not to the fixture object, so each one set in SetUp is taken back in TearDown.
class AdminWindows : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        // A skip in the base class only returns from the base's SetUp. Without this check the
        // lines below would go on to build a main window over a site that was not made.
        if (IsSkipped())
            return;
        admin = CurrentUserName(); // the first start's administrator, logged in
        LanguageCode = QStringLiteral("EN");
        out = testenv::newDir(QStringLiteral("out")) + QLatin1Char('/');
        // Answers true, as if the desktop had opened the document, and keeps the path for the test
        // to check. The lambda holds this fixture, so it must not stay installed after the test.
        SetShellOpener([this](const QString &path) {
            opened << path;
            return true;
        });
        // Puts a factory for "Excel.Application" in place, so that exports write workbook files
        // the tests can read back. Its documents are opened through a second hook, which records
        // into the same list as the shell opener.
        office::RegisterExcelApplication();
        office::SetDocumentOpener([this](const QString &path) {
            opened << path;
            return true;
        });
        SetGridPrintFile(out + QStringLiteral("print.pdf"));
        // The commands are registered with the main window's class, not with one window, so a test
        // that replaces `form` needs no second registration.
        RegisterAdminScreens();
        form = std::make_unique<TfrmMainForm>();
        // Drops whatever boxes the set-up produced, so that the tests can count from none: a check
        // for one box means one box of the test's own.
        dialogs->clear();
    }

    // The window goes first, while the site and its databases are still there, and the base class,
    // which owns the site, comes last. In between the hooks are removed, as two of them point into
    // this object. GoogleTest calls TearDown after a skipped SetUp too, when `form` is still
    // empty; resetting it then does nothing.
    void TearDown() override
    {
        form.reset();
        SetGridPrintFile({});
        SetShellOpener(nullptr);
        office::SetDocumentOpener(nullptr);
        automation::unregisterFactory(QStringLiteral("Excel.Application"));
        FirstStartSiteTest::TearDown();
    }

    // The tests use three databases. This one holds the dictionary captions (LABEL), pay scales,
    // system numbers and employee links; central() holds the users and the security functions;
    // employee() holds the staff, their pay history, lateness and record locks.
    static Database &setup() { return RequireSystemDatabase(QStringLiteral("Vezoza-VU")); }
    static Database &central() { return RequireSystemDatabase(QStringLiteral("CentralGlobal")); }
    Database &employee() const { return *modules->employee().dbsEmp; }
    QString globalFolder() const { return site->folders().global; }
    static IniFile globalIni() { return IniFile(GlobalIniFileName()); }

    // A user of the product, added as the administrator adds one through user administration.
    void addUser(const QString &code, const QString &admin, const QString &security = QStringLiteral("ALL"))
    {
        // AddUser answers with the reason for a refusal, so an empty text means the user was
        // added. Only the exact text "TRUE" makes an administrator; any other spelling adds an
        // ordinary user. The assertion leaves this helper alone: the calling test goes on after a
        // failure.
        ASSERT_EQ(useradmin::AddUser(central(), code, admin == QLatin1String("TRUE"), {QString(), QString(), security}), QString());
    }
    void addEmployee(const QString &staffNo, const QVariantMap &more = {})
    {
        // The defaults derive from the staff number: "E1" becomes forenames "FE1" and surname
        // "SE1", which the lateness test expects in its report row. Values in `more` replace a
        // default only when the key is spelled the same, since map keys are case-sensitive;
        // "surname" would be a second key beside "Surname".
        QVariantMap row{{QStringLiteral("StaffNo"), staffNo}, {QStringLiteral("Forenames"), QStringLiteral("F") + staffNo},
                        {QStringLiteral("Surname"), QStringLiteral("S") + staffNo}};
        row.insert(more);
        testsupport::TestSite::insertRow(employee(), QStringLiteral("Master"), row);
    }
    // The row of a user code in a users grid's first column; -1 when none.
    static int userRowOf(const QTableWidget *grid, const QString &code)
    {
        // Takes the first match, ignoring case and passing over rows with no item in the first
        // column. Tests look a user up this way because the row depends on the grid's order; they
        // check for -1 before using the result as an index.
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0) && grid->item(r, 0)->text().compare(code, Qt::CaseInsensitive) == 0)
                return r;
        return -1;
    }
    // Returns only when the window that the item opens has closed, so whenShown and the queued
    // dialog answers must come before it. An unknown item name fails the assertion and leaves this
    // helper, not the test.
    void run(const char *item)
    {
        QAction *action = form->MenuItemByName(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        // Chosen from the menu bar with the mouse, as the logged-in administrator does.
        form->show();
        testsupport::chooseMenuItem(form->menuBar(), action);
    }
    static QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
    // Reads the first seven cells of a row of the active sheet. Rows and columns count from 1: row
    // 1 is the headings, row 2 the first line of data. A cell with no content gives an empty text,
    // so the list has seven entries whatever the sheet holds, and at(6) is the seventh column, the
    // one a grid calls column 6.
    QStringList sheetRow(const QString &file, int row)
    {
        const office::WorkbookData book = office::readWorkbook(file);
        const office::Sheet &sheet = book.sheets.value(book.activeSheet);
        QStringList cells;
        for (int c = 1; c <= 7; ++c) {
            const office::Cell *found = sheet.find(row, c);
            cells << (found ? found->value.toString() : QString());
        }
        return cells;
    }
    // Looks only for the signature at the start of the PDF that grid printing is directed to. The
    // file stays once written, so this tells that something was printed in the test, not which
    // grid or how often.
    bool printed() const
    {
        return testenv::readFile(out + QStringLiteral("print.pdf")).startsWith("%PDF");
    }

    // Replaced in the middle of a test when the menu has to be built for another user or for
    // settings written straight to the ini file. QAction pointers taken from the old window are
    // dead after that and must be fetched again.
    std::unique_ptr<TfrmMainForm> form;
    QString admin;
    QString out;
    // Paths in the order they were opened, from the shell opener and the Excel document opener
    // alike.
    QStringList opened;
};

// "1024 x 768" (and every larger size) chosen in User Preferences keeps the whole main window,
// its status bar included, on a screen of that size.
TEST_P(AdminWindows, AScreenSizeChosenInUserPreferencesKeepsTheMainWindowOnTheScreen)
{
    form->show();
    QApplication::processEvents();
    // Taken once, before a size is chosen, and used for both choices, so each result is measured
    // against the same screen.
    const QRect available = form->screen()->availableGeometry();
    for (const int choice : {1, 3}) {
        SCOPED_TRACE(choice);
        whenShown<TfrmEdtPref>([choice](TfrmEdtPref &w) {
            // Clicks six pixels from the left at half height, which is on the button itself. A
            // radio button can be laid out wider than its caption, and a click in the blank part
            // to the right has no effect. The check after it makes sure that the click took.
            QTest::mouseClick(w.rbResolution[choice], Qt::LeftButton, {}, QPoint(6, w.rbResolution[choice]->height() / 2));
            EXPECT_TRUE(w.rbResolution[choice]->isChecked());
            QTest::mouseClick(w.cmdOK, Qt::LeftButton);
        });
        dialogs->enqueue(DialogService::Yes); // close the screens for the new size
        run("Preferences1");
        QApplication::processEvents();
        // Top to bottom the window, status bar included, lies on the screen; across too, where
        // the screen is wider than the window's least width.
        const QRect frame = form->frameGeometry();
        // Saves a picture of each size when the environment variable names a folder; without it
        // nothing is written. No check depends on the picture.
        if (const char *shot = std::getenv("KESTRUM_SHOT"))
            form->grab().save(QStringLiteral("%1/main-window-%2.png").arg(QString::fromLatin1(shot)).arg(choice));
        // QRect's bottom and right are the last pixels inside, not one beyond: a screen 768 high
        // starting at 0 has bottom 767. That is why the comparisons allow equality, and why the
        // status bar's lowest point is taken at its height less one.
        EXPECT_GE(frame.top(), available.top());
        EXPECT_LE(frame.bottom(), available.bottom()) << frame.height() << " on " << available.height();
        const QPoint statusBottom = form->statusBar()->mapToGlobal(QPoint(0, form->statusBar()->height() - 1));
        EXPECT_LE(statusBottom.y(), available.bottom());
        // Frame width less window width is what the window borders add. With a least width of 1000
        // and borders of 8 the window needs 1008 pixels: on a screen 1024 wide the left and right
        // edges are checked, on one 800 wide they are not, as no size could fit.
        if (form->minimumWidth() + frame.width() - form->width() <= available.width()) {
            EXPECT_GE(frame.left(), available.left());
            EXPECT_LE(frame.right(), available.right());
        }
    }
}

// An administrator finds the customisation windows and "Site Switches" in the menu; ticking
// the holiday planner grid and the translation there writes the keys those functions read, and
// the planner's menu item shows at once. Another user sees none of these items.
TEST_P(AdminWindows, SiteSwitchesTurnThePlannerGridAndTranslationOnForAnAdministrator)
{
    // "Basic HR Cust Menu..." among them: the window that removes a menu entry for the site.
    const char *const adminItems[] = {"mnuSiteSwitches", "MnuItems", "mnuRemove", "menubsaCust"};
    for (const char *name : adminItems)
        EXPECT_TRUE(form->MenuItemByName(QLatin1String(name))->isVisible()) << name;
    QAction *planner = form->MenuItemByName(QStringLiteral("mnuNewAbsences"));
    EXPECT_FALSE(planner->isVisible());
    EXPECT_FALSE(GetTranslate());
    // Set from inside the window. If the window never appeared, none of the checks in the function
    // below would run, and without this flag the test could not tell that from success.
    bool shown = false;
    whenShown<TfrmSiteSwitches>([&shown](TfrmSiteSwitches &w) {
        shown = true;
        for (const char *name : {"chkNewAbsences", "chkTranslate"}) {
            auto *box = w.findChild<QCheckBox *>(QLatin1String(name));
            // An assertion in a lambda ends only the lambda. Here that means OK is not clicked,
            // and the test itself continues after run().
            ASSERT_NE(box, nullptr) << name;
            EXPECT_FALSE(box->isChecked());
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            EXPECT_TRUE(box->isChecked());
        }
        QTest::mouseClick(w.cmdOK, Qt::LeftButton);
    });
    run("mnuSiteSwitches");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(IniFile(GlobalIniFileName()).readBool(QStringLiteral("mnuNewAbsences"), QStringLiteral("on"), false));
    EXPECT_TRUE(GetTranslate());
    // The same action as before the window opened, in the same main window: the item has to follow
    // the switch without the main window being made again.
    EXPECT_TRUE(planner->isVisible());
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    // The switch's explanation names the menu the planner's item is in.
    QString menuTitle;
    // An action can sit in several widgets, so the cast picks out the menus. The ampersand that
    // marks the keyboard shortcut is taken out of the title, as the explanation is plain text.
    for (QObject *o : planner->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(o))
            menuTitle = menu->title().remove(QLatin1Char('&'));
    const auto switches = siteswitches::Registered();
    const auto entry = std::find_if(switches.begin(), switches.end(),
                                    [](const siteswitches::Switch &s) { return s.name == QLatin1String("NewAbsences"); });
    ASSERT_NE(entry, switches.end());
    EXPECT_TRUE(entry->explanation.contains(QStringLiteral("in the %1 menu").arg(menuTitle))) << menuTitle.toStdString();

    // Cancel keeps what the site has.
    whenShown<TfrmSiteSwitches>([](TfrmSiteSwitches &w) {
        // Only the tick is changed here, not the stored setting; the planner still showing after
        // Cancel proves that nothing was written or applied.
        w.findChild<QCheckBox *>(QStringLiteral("chkNewAbsences"))->setChecked(false);
        QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
    });
    run("mnuSiteSwitches");
    EXPECT_TRUE(planner->isVisible());

    // The administrator's rights taken away while the window is open (by another
    // administrator): the item still shows, and choosing it is refused.
    central().execute(QStringLiteral("update USERS set lAdministrator = 'FALSE' where upper(cUserCode) = :u"),
                      {{QStringLiteral("u"), admin.toUpper()}});
    dialogs->clear();
    run("mnuSiteSwitches");
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, MessageHeading(754) + MessageText(754));

    addUser(QStringLiteral("clerk"), QStringLiteral("FALSE"));
    SaveCurrentUserName(QStringLiteral("clerk"));
    // The window already open was made for the administrator, and keeps showing the items even
    // after the rights are gone, as the step above shows. A window made after the clerk has logged
    // in hides them.
    form = std::make_unique<TfrmMainForm>();
    for (const char *name : adminItems)
        EXPECT_FALSE(form->MenuItemByName(QLatin1String(name))->isVisible()) << name;
}

// Automatic log-in is not turned off while the administrator at the keyboard has no password
// (the next start's log-in window would shut them out): the window says how to set one and
// writes nothing; with the password set (User Maintenance), it is turned off.
TEST_P(AdminWindows, AutomaticLogInStaysOnUntilTheAdministratorHasAPassword)
{
    // Lowers the work of password hashing to the least allowed while this object lives, so setting
    // a password does not slow the test. It must stay in scope until the password has been set.
    halvric::ScopedPasswordHashCost cheapHashes{halvric::MinimumPasswordHashCost()};
    // The order matters. The first case must leave the site as it was, which the second relies on
    // when it expects the automatic log-in box still to be ticked. The password set in the second
    // case stays for the rest of the test.
    const struct
    {
        bool password;     // the administrator's password set first
        bool windowClosed; // OK closed the window
        bool autologin;    // as the site holds it afterwards
    } cases[] = {{false, false, true}, {true, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.password ? "with a password" : "without a password");
        if (c.password) {
            ASSERT_EQ(useradmin::SetPassword(central(), nullptr, admin, admin, QStringLiteral("Admin-pass-1"),
                                             QStringLiteral("Admin-pass-1")),
                      QString());
        }
        dialogs->clear();
        bool closed = false;
        whenShown<TfrmSiteSwitches>([&closed](TfrmSiteSwitches &w) {
            auto *autologin = w.findChild<QCheckBox *>(QStringLiteral("chkAutologin"));
            ASSERT_NE(autologin, nullptr);
            EXPECT_TRUE(autologin->isChecked());
            QTest::mouseClick(autologin, Qt::LeftButton, {}, QPoint(6, autologin->height() / 2));
            QTest::mouseClick(w.cmdOK, Qt::LeftButton);
            // Noted straight after OK, before Cancel can close the window as well. When OK is
            // refused, Cancel is needed, or the modal window would stay open and run() would not
            // return.
            closed = !w.isVisible();
            if (!closed)
                QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
        });
        run("mnuSiteSwitches");
        EXPECT_EQ(closed, c.windowClosed);
        // The default is true, so a setting that was never written counts as on. The first case
        // therefore passes with or without the key, while the second passes only if "off" was
        // really stored.
        EXPECT_EQ(globalIni().readBool(QStringLiteral("Autologin"), QStringLiteral("On"), true), c.autologin);
        if (c.password) {
            EXPECT_TRUE(dialogs->boxes().isEmpty());
            continue;
        }
        ASSERT_EQ(dialogs->boxes().size(), 1);
        const QString said = dialogs->boxes().first().text;
        for (const QString &part : {QStringLiteral("Automatic log-in stays on"), QStringLiteral("has no password"),
                                    QStringLiteral("File > User Maintenance"), QStringLiteral("\"Set Password\""),
                                    QStringLiteral("Kestrum --set-password %1").arg(admin)})
            EXPECT_TRUE(said.contains(part)) << said.toStdString();
    }
}

// The census and manager links, which the job module's settings switch on, are turned on in
// Site Switches: the census database the link reads is made with its tables, empty, in the
// global folder, or on a server site beside its databases on the server, by the site's own
// database user; the census code takes the place of Division.
TEST_P(AdminWindows, SiteSwitchesTurnTheCensusAndManagerLinksOnAndMakeTheCensusDatabase)
{
    RegisterEmployeeScreens(); // as the program registers them, the census switches with them
    SetEmployeeDatabaseMaker({FillEmployeeDatabase, ServerSiteDatabaseLocation}); // as the program's components do
    bool shown = false;
    whenShown<TfrmSiteSwitches>([&shown](TfrmSiteSwitches &w) {
        shown = true;
        auto *field = w.findChild<QLineEdit *>(QStringLiteral("edtManagerUpdateFrom"));
        ASSERT_NE(field, nullptr);
        // Key clicks are typed into the field as a user types them, so it is given the focus
        // first. The name typed here is the staff field expected under [Manager] Updatefrom
        // afterwards.
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("StaffNo"));
        for (const char *name : {"chkCensus", "chkManager"}) {
            auto *box = w.findChild<QCheckBox *>(QLatin1String(name));
            ASSERT_NE(box, nullptr) << name;
            EXPECT_FALSE(box->isChecked()) << name;
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        }
        QTest::mouseClick(w.cmdOK, Qt::LeftButton);
    });
    run("mnuSiteSwitches");
    ASSERT_TRUE(shown);
    // The text after << is evaluated only when the check fails, that is when there is at least one
    // box, so last() is not called on an empty list.
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().last().text.toStdString();
    const IniFile global = globalIni();
    EXPECT_TRUE(global.readBool(QStringLiteral("Census"), QStringLiteral("IsOn"), false));
    EXPECT_TRUE(global.readBool(QStringLiteral("Manager"), QStringLiteral("IsOn"), false));
    EXPECT_EQ(global.readString(QStringLiteral("Manager"), QStringLiteral("Updatefrom")), QStringLiteral("StaffNo"));
    EXPECT_EQ(global.readString(QStringLiteral("Census"), QStringLiteral("MainFieldname")), QStringLiteral("Division"));
    const QString location = global.readString(QStringLiteral("JobModule"), QStringLiteral("database"));
    // The test's parameter is the database kind. For Firebird the census database belongs on the
    // server and is opened with the INTRBASE driver; for the other kinds it is the folder
    // "census/" under the global folder, opened with STANDARD. The location read from Global.ini
    // must match before it is used to connect.
    const bool server = GetParam() == QLatin1String("firebird");
    EXPECT_EQ(location, server ? NewServerDatabaseLocation(QStringLiteral("census")) : globalFolder() + QStringLiteral("census/"));
    const QString driver = server ? QStringLiteral("INTRBASE") : QStringLiteral("STANDARD");
    Database census;
    census.setDriverName(driver);
    census.setParams(TdmCensus::CensusConnectionParams(driver, location));
    census.open();
    for (const char *table : {"TCHist", "TCStaff", "tcpost", "tccode"}) {
        EXPECT_TRUE(census.tableExists(QLatin1String(table))) << table;
        EXPECT_EQ(census.scalar(QStringLiteral("select count(*) from ") + QLatin1String(table)).toInt(), 0) << table;
    }
    if (server) { // the site's own database user's, as its other databases
        // Firebird pads names in its system tables with blanks, hence the trim, and stores
        // unquoted names in capitals, hence 'TCCODE' and the capitals of the expected user.
        EXPECT_EQ(census.scalar(QStringLiteral("select trim(rdb$owner_name) from rdb$relations where rdb$relation_name = 'TCCODE'"))
                      .toString(),
                  CurrentServerLogin().user.toUpper());
    }
    census.close();

    // Off and on again: the database and what it holds stay.
    {
        // A connection in a block of its own, so that the object is gone before the window
        // switches the census off and on. The row it inserts is the mark looked for at the end:
        // had the database been made afresh, the row would be lost.
        Database again;
        again.setDriverName(driver);
        again.setParams(TdmCensus::CensusConnectionParams(driver, location));
        again.open();
        again.execute(QStringLiteral("insert into tccode (ajobcode, AJOBNAME) values ('NURSE', 'Staff Nurse')"));
    }
    // Each pass expects the opposite of the state it sets: the first finds the box ticked and
    // clears it, the second finds it clear and ticks it. This also proves that the first pass was
    // stored.
    for (const bool on : {false, true}) {
        whenShown<TfrmSiteSwitches>([on](TfrmSiteSwitches &w) {
            auto *box = w.findChild<QCheckBox *>(QStringLiteral("chkCensus"));
            EXPECT_EQ(box->isChecked(), !on);
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            QTest::mouseClick(w.cmdOK, Qt::LeftButton);
        });
        run("mnuSiteSwitches");
    }
    census.open();
    EXPECT_EQ(census.scalar(QStringLiteral("select AJOBNAME from tccode where ajobcode = 'NURSE'")).toString(), QStringLiteral("Staff Nurse"));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

// System Preferences turns the changes report and job evaluation on and off: Global.ini
// [Changes] On and [Hay] On, and the main window's items follow at once, usable.
TEST_P(AdminWindows, SystemPreferencesSwitchTheChangesReportAndJobEvaluation)
{
    addEmployee(QStringLiteral("E1")); // the employee's evaluation is usable once there are employees
    const char *const items[] = {"mnuChanges", "mnuHayPoints", "mnuHayJobEval", "MnuHEval", "mnuHayPref"};
    for (const char *name : items)
        EXPECT_FALSE(form->MenuItemByName(QLatin1String(name))->isVisible()) << name;
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        bool shown = false;
        whenShown<TfrmPreferences>([on, &shown](TfrmPreferences &w) {
            shown = true;
            // The boxes must open showing the state left before: off at first, and on in the
            // second pass, which makes that pass a check of reading as well as of writing.
            EXPECT_EQ(w.chkChanges->isChecked(), !on);
            EXPECT_EQ(w.chkHay->isChecked(), !on);
            w.chkChanges->setChecked(on);
            w.chkHay->setChecked(on);
            w.cmdOK->click();
        });
        run("SystemPreferences1");
        EXPECT_TRUE(shown);
        // The default given is the opposite of the value wanted, so a key that is absent fails the
        // check. With `on` true the default is false, and only a stored "on" gives true.
        EXPECT_EQ(globalIni().readBool(QStringLiteral("Changes"), QStringLiteral("On"), !on), on);
        EXPECT_EQ(globalIni().readBool(QStringLiteral("Hay"), QStringLiteral("On"), !on), on);
        for (const char *name : items) {
            QAction *item = form->MenuItemByName(QLatin1String(name));
            EXPECT_EQ(item->isVisible(), on) << name;
            if (on) {
                EXPECT_TRUE(item->isEnabled()) << name;
            }
        }
    }
    // Counted after the second pass, when both functions are off again: the four security
    // functions, 8100 to 8103 with both ends included, stay in the table.
    EXPECT_EQ(central().scalar(QStringLiteral("select count(*) from TSecFns where IID between 8100 and 8103")).toInt(), 4);
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
}

// Runs the comparison again and again over one employee. Each run leaves a numbered file in the
// Changes folder, 0.csv from the first and 2.csv from the third, and a run is compared with an
// earlier one. The payroll file gets only the changes that trans.csv has a code for.
TEST_P(AdminWindows, ThreeChangesRunsFromTheMenu)
{
    addEmployee(QStringLiteral("E1"), {{QStringLiteral("NPay"), 100.0}, {QStringLiteral("JobTitle"), QStringLiteral("Clerk")}});
    globalIni().writeString(QStringLiteral("Changes"), QStringLiteral("On"), QStringLiteral("1"));
    // The switch was written to the ini file directly and not through System Preferences, so a new
    // main window is made to pick it up.
    form = std::make_unique<TfrmMainForm>();
    EXPECT_TRUE(form->MenuItemByName(QStringLiteral("mnuChanges"))->isVisible());
    QDir().mkpath(globalFolder() + QStringLiteral("Changes"));
    testenv::writeFile(globalFolder() + QStringLiteral("Changes/trans.csv"),
                       "Type,Field,Code\r\nNew Employee,,NEW\r\nField Updated,Pay,PAY\r\nField Deleted,Job Title,JOB\r\n");
    // One visit to the window: run the comparison, do the checks while the grids are filled, then
    // close, which lets run() return. The checks may click the export buttons, whose file names
    // must be queued beforehand.
    const auto runOnce = [this](const std::function<void(TfrmCompare &)> &check) {
        whenShown<TfrmCompare>([check](TfrmCompare &w) {
            w.cmdRun->click();
            check(w);
            w.close();
        });
        run("mnuChanges");
    };
    // 1: everyone is new; the payroll file gets the translated lines.
    dialogs->enqueue(out + QStringLiteral("changes.xlsx"));
    // Answers are used in the order they were queued: the workbook's name for the Excel button,
    // then this one for the payroll button. It has no extension, and the file is expected as
    // payroll.txt.
    dialogs->enqueue(out + QStringLiteral("payroll"));
    runOnce([](TfrmCompare &w) {
        EXPECT_EQ(w.grdTrans->rowCount(), 3);
        // One new employee gives 20 lines of changes, but the payroll file only two, because just
        // two kinds of line match trans.csv: "New Employee" gives NEW, and the updated Pay of 100
        // gives PAY100. The new job title gives nothing, as the table has a code for Job Title
        // only when it is deleted.
        ASSERT_EQ(w.grdChanges->rowCount(), 20);
        EXPECT_EQ(cell(w.grdChanges, 0, 6), QStringLiteral("New Employee"));
        EXPECT_EQ(w.pgcCompare->currentWidget(), w.tbsChanges);
        w.cmdExcel->click();
        w.cmdPayroll->click();
    });
    EXPECT_TRUE(QFile::exists(globalFolder() + QStringLiteral("Changes/0.csv")));
    EXPECT_EQ(sheetRow(out + QStringLiteral("changes.xlsx"), 1).first(), QStringLiteral("Emp No"));
    EXPECT_EQ(sheetRow(out + QStringLiteral("changes.xlsx"), 2).at(6), QStringLiteral("New Employee"));
    EXPECT_EQ(testenv::readFile(out + QStringLiteral("payroll.txt")), QByteArray("296E1\tNEW\r\n296E1\tPAY100\r\n"));
    EXPECT_TRUE(opened.contains(out + QStringLiteral("payroll.txt")));

    // 2: a cleared job title and a new pay.
    employee().execute(QStringLiteral("update master set JobTitle = null, NPay = 120"));
    dialogs->enqueue(out + QStringLiteral("payroll2.txt"));
    runOnce([](TfrmCompare &w) {
        ASSERT_EQ(w.grdChanges->rowCount(), 2);
        w.cmdPayroll->click();
    });
    // The cleared job title now matches "Field Deleted", and its code JOB is followed by DELE in
    // place of a value. The pay matches "Field Updated" again and carries the new amount, 120.
    EXPECT_EQ(testenv::readFile(out + QStringLiteral("payroll2.txt")), QByteArray("296E1\tJOBDELE\r\n296E1\tPAY120\r\n"));

    // 3: compared with a run chosen from the list. Runs of one minute share an entry, which
    // names the latest of them, and a new minute's entry comes last: the list's last entry is
    // the third run, whatever minutes the runs fell in, and nothing has changed since.
    runOnce([](TfrmCompare &) {});
    EXPECT_TRUE(QFile::exists(globalFolder() + QStringLiteral("Changes/2.csv")));
    whenShown<TfrmCompare>([](TfrmCompare &w) {
        ASSERT_GE(w.cboList->count(), 1);
        w.rbSelected->setChecked(true);
        w.cboList->setCurrentIndex(w.cboList->count() - 1);
        w.cmdRun->click();
        EXPECT_EQ(w.grdChanges->rowCount(), 0);
        w.close();
    });
    run("mnuChanges");
    // Up to here the only boxes are requests for a file name; a message or a question in any of
    // the runs would fail this.
    for (const auto &box : dialogs->boxes())
        EXPECT_EQ(box.kind, QStringLiteral("save")) << box.text.toStdString();

    // 4: nothing changed: the change file is not asked for nor written, and the user is told.
    dialogs->clear();
    // No file name is queued for this run. The one box must be the message, which shows that the
    // test for changes comes before the question where to save.
    runOnce([](TfrmCompare &w) {
        ASSERT_EQ(w.grdChanges->rowCount(), 0);
        w.cmdPayroll->click();
    });
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_NE(dialogs->boxes().first().kind, QStringLiteral("save"));
    EXPECT_TRUE(dialogs->boxes().first().text.contains(QStringLiteral("No file was written")));
}

// Two employees of class A work in Sales and one of class B in Stores; A2 leaves on 1 April 2010.
// With class B unticked, the report from 15 March to 10 May covers only the two in Sales, one of
// whom leaves in the middle month. The same visit then tries the print settings, preview, printing
// and export.
TEST_P(AdminWindows, TurnoverGroupedByAFieldWithClassesPrintsAndExports)
{
    // The department's caption as the site's dictionary has it, and the caption of a
    // personal-details field this employee database lacks (when the dictionary has one).
    const QString department = FieldCaption(QStringLiteral("Department"), QStringLiteral("Master"));
    ASSERT_FALSE(department.isEmpty());
    // Names are compared in capitals, since the dictionary and the database may spell a column
    // differently.
    QStringList columns;
    for (const QString &c : employee().columnNames(QStringLiteral("Master")))
        columns << c.toUpper();
    QStringList fieldless;
    // Collects the captions whose field this employee table has no column for; the window must not
    // offer them for grouping. If the dictionary has no such field, the list is empty and the loop
    // over it checks nothing.
    const ResultSet labels = setup().select(QStringLiteral("select FIELDNAME, CAPTION from LABEL where upper(TABLENAME) = 'MASTER' and upper(ATYPE) = 'A'"));
    for (int i = 0; i < labels.rows.size(); ++i)
        if (!columns.contains(labels.value(i, QStringLiteral("FIELDNAME")).toString().trimmed().toUpper()))
            fieldless << labels.value(i, QStringLiteral("CAPTION")).toString();
    addEmployee(QStringLiteral("A1"), {{QStringLiteral("DateOfJoin"), day(2005, 1, 1)}, {QStringLiteral("Department"), QStringLiteral("Sales")},
                                       {QStringLiteral("ABSClass"), QStringLiteral("A")}});
    addEmployee(QStringLiteral("A2"), {{QStringLiteral("DateOfJoin"), day(2005, 1, 1)}, {QStringLiteral("DateOfLeaving"), day(2010, 4, 1)},
                                       {QStringLiteral("Department"), QStringLiteral("Sales")}, {QStringLiteral("ABSClass"), QStringLiteral("A")}});
    addEmployee(QStringLiteral("B1"), {{QStringLiteral("DateOfJoin"), day(2005, 1, 1)}, {QStringLiteral("Department"), QStringLiteral("Stores")},
                                       {QStringLiteral("ABSClass"), QStringLiteral("B")}});
    whenShown<TfrmTurnOver>([this, department, fieldless](TfrmTurnOver &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Turnover Report"));
        EXPECT_EQ(w.cboGroupBY1->itemText(0), QString()); // the empty entry, then the fields that exist
        for (const QString &caption : fieldless)
            EXPECT_EQ(w.cboGroupBY1->findText(caption), -1) << caption.toStdString();
        EXPECT_FALSE(w.chkCurrentClass->isVisibleTo(&w));
        ASSERT_EQ(w.grdClass->rowCount(), 2);
        const int grouped = w.cboGroupBY1->findText(department);
        // Entry 0 is the empty one, so a real field must be found above it. findText gives -1 for
        // a caption that is not there, which this check catches as well.
        ASSERT_GT(grouped, 0);
        w.cboGroupBY1->setCurrentIndex(grouped);
        EXPECT_TRUE(w.chkCurrentClass->isVisibleTo(&w));
        w.grdClass->item(1, 1)->setCheckState(Qt::Unchecked); // class B out
        w.dtpStart->setDate(QDate(2010, 3, 15));
        w.dtpEnd->setDate(QDate(2010, 5, 10));
        w.cmdRun->click();
        EXPECT_EQ(w.ClassRestriction(), QStringLiteral("\"A\""));
        // The five rows are March, April and May, the "Sales Total" in row 3 and the bold overall
        // total in row 4. Part months count as months. Row 1 is April: A2 is the one leaver out of
        // the two class A employees, which gives 50%.
        ASSERT_EQ(w.grdTurnover->rowCount(), 5);
        EXPECT_EQ(cell(w.grdTurnover, 1, 3), QStringLiteral("1"));
        EXPECT_EQ(cell(w.grdTurnover, 1, 5), QStringLiteral("50%"));
        EXPECT_EQ(cell(w.grdTurnover, 3, 6), QStringLiteral("Sales Total"));
        EXPECT_TRUE(w.grdTurnover->item(4, 0)->font().bold());
        EXPECT_EQ(w.grdTurnover->horizontalHeaderItem(6)->text(), department);
        ASSERT_EQ(w.grdEmp->rowCount(), 1);
        EXPECT_EQ(cell(w.grdEmp, 0, 0), QStringLiteral("A2"));

        // Windows opened from within this one are arranged in the same way, just before the click
        // that opens them. The settings and the preview are both plain QDialogs, so the object
        // name is checked to be sure that the right one was reached.
        whenShown<QDialog>([](QDialog &settings) {
            EXPECT_EQ(settings.objectName(), QStringLiteral("dlgGridPrintSettings"));
            settings.findChild<QComboBox *>(QStringLiteral("cboOrientation"))->setCurrentIndex(1);
            settings.accept();
        });
        w.cmdSettings->click();
        whenShown<QDialog>([](QDialog &preview) { preview.reject(); });
        w.cmdPreviewL->click();
        w.cmdPrint->click();
        EXPECT_TRUE(printed());
        whenShown<TfrmExcel>([this](TfrmExcel &excel) {
            excel.edtFile->setText(out + QStringLiteral("turnover.xlsx"));
            excel.cmdwrite->click();
        });
        w.cmdSaveToExcel->click();
        w.cmdExit2->click();
    });
    run("mnuTurnover");
    EXPECT_EQ(sheetRow(out + QStringLiteral("turnover.xlsx"), 2).at(6), QStringLiteral("Sales"));
    // Print settings are kept for each grid by name: index 1 of the orientation made the turnover
    // grid landscape, and the grid of leavers keeps its own setting.
    EXPECT_TRUE(GridPrintSettings::Load(QStringLiteral("grdTurnover")).landscape);
    EXPECT_FALSE(GridPrintSettings::Load(QStringLiteral("grdEmp")).landscape);
    EXPECT_EQ(IniFile(QDir(paths::windowsDir()).filePath(QStringLiteral("dravolt.ini"))).readString(QStringLiteral("frmTurnOver"), QStringLiteral("filename")),
              out + QStringLiteral("turnover.xlsx"));
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
}

// Three months and no grouping give rows 0 to 2 and the total in row 3. Bold text is wider than
// plain, so if the columns were fitted before the total row was made bold, its figures could be
// cut off. The widths are noted and the grid fitted once more; equal widths show that the fitting
// was done last.
TEST_P(AdminWindows, TurnoverColumnsHoldTheBoldTotalRow)
{
    addEmployee(QStringLiteral("A1"), {{QStringLiteral("DateOfJoin"), day(2005, 1, 1)}});
    whenShown<TfrmTurnOver>([](TfrmTurnOver &w) {
        w.dtpStart->setDate(QDate(2025, 10, 1));
        w.dtpEnd->setDate(QDate(2025, 12, 31));
        w.cmdRun->click();
        const int last = w.grdTurnover->rowCount() - 1;
        ASSERT_EQ(last, 3);
        QList<int> widths;
        for (int c = 0; c < 6; ++c) {
            const QTableWidgetItem *item = w.grdTurnover->item(last, c);
            ASSERT_TRUE(item && item->font().bold()) << c;
            widths << w.grdTurnover->columnWidth(c);
        }
        // Sized to the contents as shown: sizing again changes nothing.
        w.grdTurnover->resizeColumnsToContents();
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(w.grdTurnover->columnWidth(c), widths.at(c)) << c;
        w.cmdExit2->click();
    });
    run("mnuTurnover");
}

// Three employees stand at point 5 of one scale, due three days ago, in five days and in sixty. A
// range of ten days either side of today lists the first two. Both get the history entry for point
// 6, but only the one whose date has come gets the new pay at once.
TEST_P(AdminWindows, IncrementsOverARange)
{
    // In this scale a stay of 12 months at point 5 leads to point 6, which pays 300. The 12 is
    // where the expected next date, one year after the due date, comes from.
    testsupport::TestSite::insertRow(setup(), QStringLiteral("PayScale"),
                                     {{QStringLiteral("GRADE"), QStringLiteral("G1")}, {QStringLiteral("Month5"), 12}, {QStringLiteral("Point6"), 300.0}});
    const QDate today = wallclock::today();
    for (const auto &[staff, due] : {std::pair{"E1", today.addDays(-3)}, std::pair{"E2", today.addDays(5)}, std::pair{"E3", today.addDays(60)}}) {
        addEmployee(QString::fromLatin1(staff), {{QStringLiteral("AGrade"), QStringLiteral("G1")}, {QStringLiteral("PointOnScale"), QStringLiteral("Point 5")},
                                                 {QStringLiteral("NPay"), 280.0}, {QStringLiteral("DIncrementDate"), QDateTime(due, QTime(0, 0))}});
        // The pay history each employee starts with. Its key, 90000, sets it apart from the entry
        // that the increment adds, which the last check finds by excluding this key.
        testsupport::TestSite::insertRow(employee(), QStringLiteral("PayHist"),
                                         {{QStringLiteral("StaffNo"), QString::fromLatin1(staff)}, {QStringLiteral("IKey"), 90000},
                                          {QStringLiteral("NPay"), 280.0}, {QStringLiteral("PayBasis"), QStringLiteral("Hourly")}});
    }
    whenShown<TfrmWizInc>([today](TfrmWizInc &w) {
        EXPECT_FALSE(w.pgcInc->isTabVisible(1));
        w.dtpFrom->setDate(today.addDays(-10));
        w.dtpTo->setDate(today.addDays(10));
        w.cmdStart->click();
        ASSERT_EQ(w.grdEmp->rowCount(), 2);
        // Columns 4 and 5 show the point the employee is on and the one to come; column 7 shows
        // the date of the increment after this one.
        EXPECT_EQ(cell(w.grdEmp, 0, 4), QStringLiteral("5"));
        EXPECT_EQ(cell(w.grdEmp, 0, 5), QStringLiteral("6"));
        EXPECT_EQ(cell(w.grdEmp, 1, 7), today.addDays(5).addYears(1).toString(QStringLiteral("dd/MM/yyyy")));
        w.cmdProceed->click();
    });
    run("MnuInc1");
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes()[0].text, QStringLiteral("Updated Pay Records"));
    const ResultSet master = employee().select(QStringLiteral("select StaffNo, NPay, PointOnScale from master order by StaffNo"));
    EXPECT_DOUBLE_EQ(master.rows[0][1].toDouble(), 300.0);
    EXPECT_DOUBLE_EQ(master.rows[1][1].toDouble(), 280.0); // due in five days: the pay waits
    EXPECT_EQ(employee().scalar(QStringLiteral("select count(*) from PayHist where APoint = 'Point 6'")).toInt(), 2);
    // The overtime rate follows the new pay: one and a half times 300 is 450. The old pay of 280
    // would give 420.
    EXPECT_DOUBLE_EQ(employee().scalar(QStringLiteral("select TimeHalf from PayHist where StaffNo = 'E1' and IKey <> 90000")).toDouble(), 450.0);
}

// The list in the window is a picture of the moment it was made. Here another user applies E1's
// increment after that, and Proceed must notice it: E1 is left alone and counted, E2 goes ahead. A
// second increment for E1 would show as a third history entry and a point beyond 6.
TEST_P(AdminWindows, IncrementsAnotherUserAppliedAfterTheListWasMadeAreLeftAloneAndCounted)
{
    testsupport::TestSite::insertRow(setup(), QStringLiteral("PayScale"),
                                     {{QStringLiteral("GRADE"), QStringLiteral("G1")}, {QStringLiteral("Month5"), 12}, {QStringLiteral("Point6"), 300.0}});
    const QDate today = wallclock::today();
    for (const char *staff : {"E1", "E2"}) {
        addEmployee(QString::fromLatin1(staff), {{QStringLiteral("AGrade"), QStringLiteral("G1")}, {QStringLiteral("PointOnScale"), QStringLiteral("Point 5")},
                                                 {QStringLiteral("NPay"), 280.0}, {QStringLiteral("DIncrementDate"), QDateTime(today.addDays(-3), QTime(0, 0))}});
        testsupport::TestSite::insertRow(employee(), QStringLiteral("PayHist"),
                                         {{QStringLiteral("StaffNo"), QString::fromLatin1(staff)}, {QStringLiteral("IKey"), 90000},
                                          {QStringLiteral("NPay"), 280.0}, {QStringLiteral("PayBasis"), QStringLiteral("Hourly")}});
    }
    whenShown<TfrmWizInc>([this, today](TfrmWizInc &w) {
        w.dtpFrom->setDate(today.addDays(-10));
        w.dtpTo->setDate(today.addDays(10));
        w.cmdStart->click();
        ASSERT_EQ(w.grdEmp->rowCount(), 2);
        // Another user's Increment Manager gets to E1 first.
        TLogFile other;
        // The other user writes to a log of their own in a separate folder, apart from the log of
        // the user at the window.
        other.setLogFileName(testenv::newDir(QStringLiteral("audit-bob")) + QStringLiteral("/20260101.kol"));
        const QList<increments::DueRow> due = increments::ListIncrementsDue(employee(), setup(), today.addDays(-10), today.addDays(10));
        ASSERT_EQ(due.size(), 2);
        const QString me = CurrentUserName();
        // The current user is switched for this one call, as the setting is shared by the whole
        // process. It is put back before the outcome is asserted, so that a failure there does not
        // leave the window working as BOB.
        SaveCurrentUserName(QStringLiteral("BOB"));
        const increments::Outcome outcome = increments::ApplyIncrement(employee(), setup(), other, due[0], QStringLiteral("BOB"), today).outcome;
        SaveCurrentUserName(me);
        ASSERT_EQ(outcome, increments::Outcome::Applied);
        w.cmdProceed->click();
    });
    run("MnuInc1");
    ASSERT_TRUE(testsupport::waitUntil([this] { return !dialogs->boxes().isEmpty(); })) << "the increments said nothing";
    ASSERT_EQ(dialogs->boxes().size(), 1) << dialogs->boxes().last().text.toStdString();
    EXPECT_TRUE(dialogs->boxes()[0].text.startsWith(QStringLiteral("Updated Pay Records\n\n1 of the listed employees were left alone")))
        << dialogs->boxes()[0].text.toStdString();
    // One increment each: E1's by the other user, E2's by this one.
    for (const char *staff : {"E1", "E2"}) {
        // Two entries each: the one inserted above and one from a single increment.
        EXPECT_EQ(employee().scalar(QStringLiteral("select count(*) from PayHist where StaffNo = :s"), {{QStringLiteral("s"), QString::fromLatin1(staff)}}).toInt(), 2)
            << staff;
        EXPECT_EQ(employee().scalar(QStringLiteral("select PointOnScale from master where StaffNo = :s"), {{QStringLiteral("s"), QString::fromLatin1(staff)}}).toString(),
                  QStringLiteral("Point 6"))
            << staff;
    }
}

// The only increment falls in June 2026 and the range asked for is January. The window must say so
// with the dates of the range, leave the grid empty and keep Proceed disabled; Cancel is then the
// way out.
TEST_P(AdminWindows, IncrementsWithNoneDueSaySoAndOfferNoUpdate)
{
    testsupport::TestSite::insertRow(setup(), QStringLiteral("PayScale"),
                                     {{QStringLiteral("GRADE"), QStringLiteral("G1")}, {QStringLiteral("Month5"), 12}, {QStringLiteral("Point6"), 300.0}});
    addEmployee(QStringLiteral("E1"), {{QStringLiteral("AGrade"), QStringLiteral("G1")}, {QStringLiteral("PointOnScale"), QStringLiteral("Point 5")},
                                       {QStringLiteral("DIncrementDate"), QDateTime(QDate(2026, 6, 1), QTime(0, 0))}});
    whenShown<TfrmWizInc>([](TfrmWizInc &w) {
        w.dtpFrom->setDate(QDate(2026, 1, 1));
        w.dtpTo->setDate(QDate(2026, 1, 31));
        w.cmdStart->click();
        EXPECT_EQ(w.grdEmp->rowCount(), 0);
        EXPECT_FALSE(w.cmdProceed->isEnabled());
        w.cmdCancel->click();
    });
    run("MnuInc1");
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes()[0].text, QStringLiteral("No employee on a pay scale has an increment due from 01/01/2026 to 31/01/2026."));
}

// Follows one lateness of 30 minutes from the report, through printing and export, to a change in
// the points table. The points stored with it start at 1 and must be worked out again once the
// settings are saved.
TEST_P(AdminWindows, LatenessReportRunsPrintsAndRecalculates)
{
    // The table starts with one step, up to 10 minutes for 2 points, and 5 points for anything
    // longer. It shows as two rows, the second headed "Greater than 10". With the step of 40
    // minutes for 4 points added, 30 minutes lies above 10 and within 40, so it earns 4.
    IniFile points(globalFolder() + QStringLiteral("Points.ini"));
    points.writeString(QStringLiteral("Point"), QStringLiteral("Period1"), QStringLiteral("10"));
    points.writeString(QStringLiteral("Point"), QStringLiteral("Total1"), QStringLiteral("2"));
    points.writeString(QStringLiteral("Point"), QStringLiteral("default"), QStringLiteral("5"));
    addEmployee(QStringLiteral("E1"), {{QStringLiteral("Division"), QStringLiteral("North")}});
    const QDate today = wallclock::today();
    testsupport::TestSite::insertRow(employee(), QStringLiteral("tEmpLat"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), 1},
                                      {QStringLiteral("DDate"), QDateTime(today.addDays(-2), QTime(0, 0))}, {QStringLiteral("NMinutes"), 30.0},
                                      {QStringLiteral("NPoints"), 1.0}, {QStringLiteral("DExpiry"), QDateTime(today.addDays(5), QTime(0, 0))}});
    // The second report field is a column the site added to the employee table itself, which
    // the dictionary has no caption for: its column keeps the designed heading.
    employee().execute(QStringLiteral("alter table Master add ShiftTeam varchar(20)"));
    globalIni().writeString(QStringLiteral("AbsScheme"), QStringLiteral("field2"), QStringLiteral("ShiftTeam"));
    const QString division = FieldCaption(QStringLiteral("Division"), QStringLiteral("master"));
    ASSERT_FALSE(division.isEmpty());
    ASSERT_TRUE(FieldCaption(QStringLiteral("ShiftTeam"), QStringLiteral("master")).isEmpty());
    whenShown<TfrmLatePoints>([this, division](TfrmLatePoints &w) {
        EXPECT_EQ(w.grdSummany->horizontalHeaderItem(3)->text(), division);
        EXPECT_EQ(w.grdSummany->horizontalHeaderItem(4)->text(), QStringLiteral("Field2"));
        w.cmdRun->click();
        ASSERT_EQ(w.grdSummany->rowCount(), 1);
        // The fifth text is empty because E1 has no value in the ShiftTeam column that the test
        // added to the table.
        EXPECT_EQ(GridRowTexts(w.grdSummany, 0), (QStringList{QStringLiteral("E1"), QStringLiteral("FE1"), QStringLiteral("SE1"), QStringLiteral("North"),
                                           QString(), QStringLiteral("1"), QStringLiteral("1")}));
        w.cmdPrint->click();
        EXPECT_TRUE(printed());
        dialogs->enqueue(out + QStringLiteral("late.xlsx"));
        w.cmdExcel->click();
        // The settings: a step is added on "Late Points", which refuses minutes that are no
        // number and stays open until they are typed again; a step typed over in the grid
        // with no number is refused on OK and nothing is saved until it is put right.
        whenShown<TfrmPoints>([this](TfrmPoints &points) {
            ASSERT_EQ(points.grdPoints->rowCount(), 2);
            EXPECT_EQ(points.grdPoints->item(1, 0)->text(), QStringLiteral("Greater than 10"));
            // The third window deep: arranged inside the settings window, before its Add button is
            // clicked. Each level must be closed by its own function for the one above it to go
            // on.
            whenShown<TfrmMins>([this](TfrmMins &mins) {
                testsupport::typeAndLeave(mins.edtMins, QStringLiteral("soon"));
                testsupport::click(mins.cmdOK);
                EXPECT_TRUE(mins.isVisible());
                EXPECT_EQ(dialogs->boxes().last().text, QStringLiteral("Mins must be above 0"));
                EXPECT_EQ(mins.edtMins->text(), QStringLiteral("1"));
                testsupport::typeAndLeave(mins.edtMins, QStringLiteral("40"));
                testsupport::typeAndLeave(mins.edtPoints, QStringLiteral("4"));
                testsupport::click(mins.cmdOK);
            });
            testsupport::click(points.cmdAdd);
            ASSERT_EQ(points.grdPoints->rowCount(), 3);
            // The new step goes in by its minutes, before the row for everything longer, whose
            // heading moves from 10 to 40 with it.
            EXPECT_EQ(GridRowTexts(points.grdPoints, 1), (QStringList{QStringLiteral("40"), QStringLiteral("4")}));
            EXPECT_EQ(points.grdPoints->item(2, 0)->text(), QStringLiteral("Greater than 40"));
            points.grdPoints->item(1, 0)->setText(QStringLiteral("soon"));
            // Earlier steps have left boxes in the list, so the count is taken first and the
            // refusal must add exactly one.
            const int boxes = dialogs->boxes().size();
            points.cmdOK->click();
            EXPECT_TRUE(points.isVisible());
            ASSERT_EQ(dialogs->boxes().size(), boxes + 1);
            EXPECT_EQ(dialogs->boxes().last().text, QStringLiteral("Mins must be above 0"));
            points.grdPoints->item(1, 0)->setText(QStringLiteral("40"));
            points.cmdOK->click();
        });
        w.cmdHelp->click();
        w.cmdGlobal->click();
        w.cmdExit->click();
    });
    run("MnuLatePoints");
    EXPECT_EQ(sheetRow(out + QStringLiteral("late.xlsx"), 2).first(), QStringLiteral("E1"));
    EXPECT_EQ(IniFile(globalFolder() + QStringLiteral("Points.ini")).readString(QStringLiteral("Point"), QStringLiteral("Period2")), QStringLiteral("40"));
    EXPECT_DOUBLE_EQ(employee().scalar(QStringLiteral("select NPoints from tEmpLat")).toDouble(), 4.0); // 30 minutes: the 40-minute step
}

// An administrator frees the locks a user's copy left behind from the user status window,
// after a question; another user's locks stay.
TEST_P(AdminWindows, ClearLocksFreesTheSelectedUsersLocksAfterAQuestion)
{
    addUser(QStringLiteral("ANN"), QStringLiteral("FALSE"), QStringLiteral("CLERKS"));
    addUser(QStringLiteral("BOB"), QStringLiteral("FALSE"), QStringLiteral("CLERKS"));
    // Gives each lock a record number of its own: 1 and 2 for ANN, 3 for BOB.
    int record = 0;
    for (const char *user : {"ANN", "ANN", "BOB"})
        employee().execute(QStringLiteral("insert into TLock (ALockID, ALockRecord, ALockUser) values ('-ALL-', :r, :u)"),
                           {{QStringLiteral("r"), QString::number(++record)}, {QStringLiteral("u"), QString::fromLatin1(user)}});
    dialogs->enqueue(int(DialogService::No));
    dialogs->enqueue(int(DialogService::Yes));
    whenShown<TfrmUsrStat>([](TfrmUsrStat &w) {
        const int ann = userRowOf(w.grdUsers, QStringLiteral("ANN"));
        ASSERT_GE(ann, 0);
        // A table's mouse events arrive at its viewport, and visualItemRect is in the viewport's
        // coordinates, so the click goes there and not to the grid itself.
        QTest::mouseClick(w.grdUsers->viewport(), Qt::LeftButton, {}, w.grdUsers->visualItemRect(w.grdUsers->item(ann, 0)).center());
        w.cmdClearLocks->click(); // answered No: nothing cleared
        w.cmdClearLocks->click(); // answered Yes
        w.cmdClose->click();
    });
    run("mnuUSR");
    EXPECT_EQ(employee().scalar(QStringLiteral("select count(*) from TLock where ALockUser = 'ANN'")).toInt(), 0);
    EXPECT_EQ(employee().scalar(QStringLiteral("select count(*) from TLock where ALockUser = 'BOB'")).toInt(), 1);
    // The three boxes are the question answered No, the question answered Yes and the result. Had
    // No cleared anything, the result could not speak of two locks.
    ASSERT_EQ(dialogs->boxes().size(), 3);
    EXPECT_TRUE(dialogs->boxes()[0].text.contains(QLatin1String("Clear every record lock of ANN?")));
    EXPECT_EQ(dialogs->boxes()[2].text, QStringLiteral("2 lock(s) of ANN cleared."));
}

// Each window reads the users when it opens. BOB is changed in the database after that, so the
// window holds an outdated tick for him when it saves. Only the row switched here, ANN's, may be
// written; saving each row as shown would undo the other administrator's change.
TEST_P(AdminWindows, UserWindowsKeepAnotherAdministratorsChanges)
{
    addUser(QStringLiteral("ANN"), QStringLiteral("FALSE"), QStringLiteral("CLERKS"));
    addUser(QStringLiteral("BOB"), QStringLiteral("FALSE"), QStringLiteral("CLERKS"));
    const auto allowed = [](const char *code) {
        return central().scalar(QStringLiteral("select LALLOWLOGIN from USERS where cUserCode = :u"), {{QStringLiteral("u"), QString::fromLatin1(code)}}).toString();
    };
    // Another administrator changes BOB while each window is open; this user switches ANN only.
    const auto anotherAdministrator = [](const char *bob) {
        central().execute(QStringLiteral("update USERS set LALLOWLOGIN = :v where cUserCode = 'BOB'"), {{QStringLiteral("v"), QString::fromLatin1(bob)}});
    };
    whenShown<TfrmUsrStat>([&](TfrmUsrStat &w) {
        const int ann = userRowOf(w.grdUsers, QStringLiteral("ANN"));
        ASSERT_GE(ann, 0);
        anotherAdministrator("False");
        // The permission to log in is column 5 in this window and column 4 in the log-in window
        // below. ANN starts allowed, so one press of the space bar takes it away.
        testsupport::clickRow(w.grdUsers, w.grdUsers->model()->index(ann, 5));
        QTest::keyClick(w.grdUsers, Qt::Key_Space);
        w.cmdClose->click();
    });
    run("mnuUSR");
    EXPECT_EQ(allowed("ANN"), QStringLiteral("False"));
    EXPECT_EQ(allowed("BOB"), QStringLiteral("False"));

    whenShown<TfrmLogIn>([&](TfrmLogIn &w) {
        const int ann = userRowOf(w.grdUsers, QStringLiteral("ANN"));
        ASSERT_GE(ann, 0);
        anotherAdministrator("True");
        w.grdUsers->item(ann, 4)->setCheckState(Qt::Checked);
        w.cmdUpdate->click();
        // The window now shows BOB as the other administrator left him.
        EXPECT_EQ(w.grdUsers->item(userRowOf(w.grdUsers, QStringLiteral("BOB")), 4)->checkState(), Qt::Checked);
        w.cmdExit->click();
    });
    run("mnuLogin");
    EXPECT_EQ(allowed("ANN"), QStringLiteral("True"));
    EXPECT_EQ(allowed("BOB"), QStringLiteral("True"));
}

// Takes an administrator's permission to log in away in both windows, by the keyboard and by
// setting the tick directly. The status window must not store it; the log-in window puts the tick
// back, says why and still saves the other user's change.
TEST_P(AdminWindows, UserWindowsKeepAdministratorsAllowed)
{
    addUser(QStringLiteral("ANN"), QStringLiteral("FALSE"), QStringLiteral("CLERKS"));
    addUser(QStringLiteral("BOB"), QStringLiteral("FALSE"), QStringLiteral("CLERKS"));
    // BOB's row as an older version stored it: Close writes it too, unchanged in meaning.
    central().execute(QStringLiteral("update USERS set LALLOWLOGIN = 'TRUE' where cUserCode = 'BOB'"));
    whenShown<TfrmUsrStat>([this](TfrmUsrStat &w) {
        ASSERT_EQ(w.grdUsers->rowCount(), 3); // and the first start's administrator
        const int ann = userRowOf(w.grdUsers, QStringLiteral("ANN")), self = userRowOf(w.grdUsers, admin);
        ASSERT_GE(ann, 0);
        ASSERT_GE(self, 0);
        // The user switches ANN's box from the keyboard; the administrator's does not switch.
        for (const int row : {ann, self}) {
            testsupport::clickRow(w.grdUsers, w.grdUsers->model()->index(row, 5));
            QTest::keyClick(w.grdUsers, Qt::Key_Space);
        }
        EXPECT_EQ(w.grdUsers->item(ann, 5)->checkState(), Qt::Unchecked);
        EXPECT_EQ(w.grdUsers->item(self, 5)->checkState(), Qt::Checked);
        // Sets the tick from code, past the guard that the key press has just met, so that Close
        // itself is tested on a row that shows an administrator as not allowed.
        w.grdUsers->item(self, 5)->setCheckState(Qt::Unchecked); // as an older window let it show
        w.close();                                               // refused: only Close leaves
        EXPECT_TRUE(w.isVisible());
        w.cmdClose->click();
    });
    run("mnuUSR");
    const auto allowed = [](const QString &code) {
        return central().scalar(QStringLiteral("select LALLOWLOGIN from USERS where upper(cUserCode) = :u"), {{QStringLiteral("u"), code.toUpper()}}).toString();
    };
    EXPECT_EQ(allowed(QStringLiteral("ANN")), QStringLiteral("False"));
    // BOB was set to 'TRUE' above and is read back as "True": the row was written again in the
    // window's own spelling, with the same meaning. The administrator's value is compared in
    // capitals, because only its meaning matters here.
    EXPECT_EQ(allowed(QStringLiteral("BOB")), QStringLiteral("True"));
    EXPECT_EQ(allowed(admin).toUpper(), QStringLiteral("TRUE"));

    whenShown<TfrmLogIn>([this](TfrmLogIn &w) {
        ASSERT_EQ(w.grdUsers->rowCount(), 3);
        const int ann = userRowOf(w.grdUsers, QStringLiteral("ANN")), self = userRowOf(w.grdUsers, admin);
        ASSERT_GE(ann, 0);
        ASSERT_GE(self, 0);
        w.grdUsers->item(ann, 4)->setCheckState(Qt::Checked);    // ANN allowed again
        w.grdUsers->item(self, 4)->setCheckState(Qt::Unchecked); // the administrator
        w.cmdUpdate->click();
        EXPECT_EQ(w.grdUsers->item(self, 4)->checkState(), Qt::Checked);
        w.cmdExit->click();
    });
    run("mnuLogin");
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes()[0].text, QStringLiteral("Cannot prevent administrators from logging in."));
    // The refusal concerns the administrator's row alone: ANN's tick, set in the same update, was
    // saved.
    EXPECT_EQ(central().scalar(QStringLiteral("select LALLOWLOGIN from USERS where cUserCode = 'ANN'")).toString(), QStringLiteral("True"));

    // Not an administrator: message 754 instead of the window.
    central().execute(QStringLiteral("update USERS set lAdministrator = 'FALSE' where upper(cUserCode) = :u"), {{QStringLiteral("u"), admin.toUpper()}});
    dialogs->clear();
    run("mnuLogin");
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes()[0].text.endsWith(MessageText(754)));
}

// The folder of documents appears as a tree with the extension left off: "Guide.PDF" is listed as
// "Guide". OK opens the selected document and leaves the window open, so a second entry can be
// tried. The empty folder opens nothing and brings message 204 instead.
TEST_P(AdminWindows, AdvisorDocumentsOpenWithTheDesktop)
{
    const QString root = globalFolder() + QStringLiteral("ADVISORS/");
    QDir().mkpath(root + QStringLiteral("Empty"));
    testenv::writeFile(root + QStringLiteral("Guide.PDF"), "%PDF");
    whenShown<TfrmHRAdv>([](TfrmHRAdv &w) {
        ASSERT_EQ(w.tvwList->topLevelItemCount(), 2);
        EXPECT_FALSE(w.lblEmpty->isVisible());
        EXPECT_EQ(w.cmdOK->text(), QStringLiteral("OK"));
        w.tvwList->setCurrentItem(w.tvwList->topLevelItem(1));
        EXPECT_EQ(w.tvwList->currentItem()->text(0), QStringLiteral("Guide"));
        w.cmdOK->click();
        w.tvwList->setCurrentItem(w.tvwList->topLevelItem(0));
        w.cmdOK->click();
        w.cmdCancel->click();
    });
    // This window is opened from its tool button and not from the menu, so the main window has to
    // be shown first for the click to reach the button.
    QToolButton *legal = form->findChild<QToolButton *>(QStringLiteral("tbnLegal"));
    ASSERT_NE(legal, nullptr);
    form->show();
    testsupport::click(legal);
    EXPECT_EQ(opened, QStringList{root + QStringLiteral("Guide.PDF")});
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes()[0].text.endsWith(MessageText(204)));
}

// No folder of documents is made in this test. The window still opens, but shows the explanation
// with the folder's path in the platform's own separators, and OK is disabled as there is nothing
// to open. No box may appear besides.
TEST_P(AdminWindows, WithoutAdvisorDocumentsTheWindowSaysWhereTheyGo)
{
    const QString folder = globalFolder() + QStringLiteral("advisors");
    whenShown<TfrmHRAdv>([folder](TfrmHRAdv &w) {
        EXPECT_EQ(w.tvwList->topLevelItemCount(), 0);
        EXPECT_TRUE(w.lblEmpty->isVisible());
        EXPECT_TRUE(w.lblEmpty->text().startsWith(QStringLiteral("No HR advisor documents are kept on this site yet.")));
        EXPECT_TRUE(w.lblEmpty->text().contains(QDir::toNativeSeparators(folder)));
        EXPECT_FALSE(w.cmdOK->isEnabled());
        w.cmdCancel->click();
    });
    QToolButton *legal = form->findChild<QToolButton *>(QStringLiteral("tbnLegal"));
    ASSERT_NE(legal, nullptr);
    form->show();
    testsupport::click(legal);
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

// Builds a name from the forenames, marked "First" and followed by a full stop and a blank, and
// the surname. Two clicks of Add make three rows, and the middle one is left without a field. It
// is not saved: the surname in the third row becomes field2, so the numbers in the file have no
// gap, and the window opens next time with two rows.
TEST_P(AdminWindows, PostNameBuilderWritesItsRows)
{
    const QString forenames = FieldCaption(QStringLiteral("Forenames"), QStringLiteral("Master"));
    const QString surname = FieldCaption(QStringLiteral("Surname"), QStringLiteral("Master"));
    ASSERT_FALSE(forenames.isEmpty());
    ASSERT_FALSE(surname.isEmpty());
    whenShown<TfrmPostName>([forenames, surname](TfrmPostName &w) {
        ASSERT_EQ(w.grdPostname->rowCount(), 1);
        w.SetFieldCaption(0, forenames);
        w.grdPostname->item(0, 2)->setText(QStringLiteral(". "));
        w.grdPostname->item(0, 3)->setCheckState(Qt::Checked);
        w.cmdAdd->click();
        w.cmdAdd->click();
        w.SetFieldCaption(2, surname);
        w.cbxUse->setChecked(true);
        w.cmdok->click();
    });
    run("mnuPostname");
    const IniFile ini(globalFolder() + QStringLiteral("inifiles/postname.ini"));
    EXPECT_EQ(ini.readString(QStringLiteral("use"), QStringLiteral("On")), QStringLiteral("1"));
    EXPECT_EQ(ini.readString(QStringLiteral("field1"), QStringLiteral("fieldname")), QStringLiteral("Forenames"));
    EXPECT_EQ(ini.readString(QStringLiteral("field1"), QStringLiteral("First")), QStringLiteral("Y"));
    EXPECT_EQ(ini.readString(QStringLiteral("field2"), QStringLiteral("fieldname")), QStringLiteral("Surname"));
    EXPECT_EQ(ini.readString(QStringLiteral("field2"), QStringLiteral("First")), QStringLiteral("N"));
    whenShown<TfrmPostName>([surname](TfrmPostName &w) {
        ASSERT_EQ(w.grdPostname->rowCount(), 2);
        EXPECT_EQ(w.FieldCaptionAt(1), surname);
        w.cmdCancel->click();
    });
    run("mnuPostname");
}

// The section speaks of three options, but option 2 has no caption and so gets no check box. Its
// stored "RunOption2=1" must come through each save unchanged, as the user could not see it. The
// component may be made only when "Run Now" is ticked, and must be closed down even when its run
// fails.
TEST_P(AdminWindows, FileSyncOptionsSaveAndRunNow)
{
    IniFile global = globalIni();
    global.writeString(QStringLiteral("FileSyncOptions"), QStringLiteral("Options"), QStringLiteral("3"));
    global.writeString(QStringLiteral("FileSyncOptions"), QStringLiteral("Option1"), QStringLiteral("Service days"));
    global.writeString(QStringLiteral("FileSyncOptions"), QStringLiteral("RunOption2"), QStringLiteral("1"));
    global.writeString(QStringLiteral("FileSyncOptions"), QStringLiteral("Option3"), QStringLiteral("Ages"));
    // Declared before the factory below, which holds references to them, so they are destroyed
    // after it.
    QStringList calls;
    bool failRun = true;
    int made = 0;
    automation::ScopedFactory sync(QStringLiteral("Vontrel.Vontrel"), [&] {
        ++made;
        return AutomationHandle(std::make_shared<RecordingSync>(calls, failRun));
    });
    // Ticks left by Cancel, then saved by OK without "Run Now": the section as it was, then the
    // ticks; the component is not made either time.
    const QString before = QString::fromUtf8(testenv::readFile(GlobalIniFileName()));
    // Both buttons are tried with the same ticks through a pointer to the member. Cancel comes
    // first, because its check compares the whole ini file with its contents before any change;
    // after OK that no longer holds.
    for (QPushButton *TfrmStartUpOptions::*button : {&TfrmStartUpOptions::cmdCancel, &TfrmStartUpOptions::cmdOK}) {
        whenShown<TfrmStartUpOptions>([button](TfrmStartUpOptions &w) {
            QCheckBox *third = w.pnlStartUp->findChild<QCheckBox *>(QStringLiteral("chkOption3"));
            ASSERT_NE(third, nullptr);
            // On the box itself: the option's check box is wider than its caption.
            QTest::mouseClick(third, Qt::LeftButton, {}, QPoint(6, third->height() / 2));
            testsupport::click(w.chkRunAtStart);
            testsupport::click(w.*button);
        });
        run("mnuStartUpOptions");
        if (button == &TfrmStartUpOptions::cmdCancel) {
            EXPECT_EQ(QString::fromUtf8(testenv::readFile(GlobalIniFileName())), before);
        }
    }
    EXPECT_EQ(made, 0);
    EXPECT_EQ(globalIni().readString(QStringLiteral("FileSyncOptions"), QStringLiteral("RunOption3")), QStringLiteral("1"));
    EXPECT_EQ(globalIni().readString(QStringLiteral("FileSyncOptions"), QStringLiteral("RunAtStart")), QStringLiteral("1"));
    EXPECT_EQ(globalIni().readString(QStringLiteral("FileSyncOptions"), QStringLiteral("RunOption2")), QStringLiteral("1"));
    whenShown<TfrmStartUpOptions>([&](TfrmStartUpOptions &w) {
        auto *first = w.pnlStartUp->findChild<QCheckBox *>(QStringLiteral("chkOption1"));
        auto *third = w.pnlStartUp->findChild<QCheckBox *>(QStringLiteral("chkOption3"));
        ASSERT_TRUE(first && third);
        EXPECT_EQ(w.pnlStartUp->findChild<QCheckBox *>(QStringLiteral("chkOption2")), nullptr);
        // The height follows the option's number, 25 pixels each: option 1 stands at 25 and option
        // 3 at 3 x 25 = 75. The place of option 2 stays empty.
        EXPECT_EQ(first->y(), 25);
        EXPECT_EQ(third->y(), 75);
        first->setChecked(true);
        w.chkRunNow->setChecked(true);
        w.cmdOK->click(); // the component fails: saved, closed down, the dialog stays
        EXPECT_TRUE(w.isVisible());
        // The component reads this flag when the option runs, so the second OK succeeds in the
        // same open window and lets it close. The two CloseDatabase calls counted below are the
        // failed run's and the good one's.
        failRun = false;
        w.cmdOK->click();
    });
    run("mnuStartUpOptions");
    EXPECT_EQ(calls.filter(QStringLiteral("CloseDatabase")).size(), 2);
    EXPECT_TRUE(calls.contains(QStringLiteral("DBType=Employee")));
    const IniFile after = globalIni();
    EXPECT_EQ(after.readString(QStringLiteral("FileSyncOptions"), QStringLiteral("RunOption1")), QStringLiteral("1"));
    EXPECT_EQ(after.readString(QStringLiteral("FileSyncOptions"), QStringLiteral("RunOption2")), QStringLiteral("1"));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes()[0].text.contains(QStringLiteral("the option failed")));
}

// Brings the table of employee links into line with the listed databases. DB1 holds E1 and E2, db2
// holds E2 and E3, one listed database cannot be opened and one is a reports database. The four
// links inserted first cover an unlisted database, a difference in case, an employee who has gone,
// and a database that cannot be read.
TEST_P(AdminWindows, LinkTableOverTwoDatabasesAndOneMissing)
{
    // Two employee databases made with the database browser's New Database; a listed
    // database whose file has gone and a reports database, added to the list as the list's
    // own unit adds an existing database.
    const QString oneAt = newListedEmployeeDatabase(QStringLiteral("DB1"));
    const QString twoAt = newListedEmployeeDatabase(QStringLiteral("db2"));
    ASSERT_FALSE(oneAt.isEmpty());
    ASSERT_FALSE(twoAt.isEmpty());
    // The local data module the program's start makes, over the site's database list.
    auto localDat = std::make_unique<TdmLocalDat>();
    Database &list = *localDat->dbsDbList;
    // The place named here does not exist, so opening it fails. The reports entry below points at
    // db2's own files, but is of another kind; no link may name it, although E2 and E3 could be
    // found there.
    AddDatabaseToList(list, {QStringLiteral("Gone"), QString(), oneAt + QStringLiteral("missing"), QStringLiteral("EMPLOYEE")});
    AddDatabaseToList(list, {QStringLiteral("Reports"), QString(), twoAt, QStringLiteral("report")});
    // E2 is in both databases. DB1's link is made first and then replaced by db2's, which the
    // notes report as a move. The apostrophe in the names would break a statement that pasted the
    // value between quotes.
    for (const auto &[at, staff] : {std::pair{oneAt, "E1"}, std::pair{oneAt, "E2"}, std::pair{twoAt, "E2"}, std::pair{twoAt, "E3"}}) {
        Database db;
        ASSERT_TRUE(linktable::ConnectLinkDatabase(db, at));
        testsupport::TestSite::insertRow(db, QStringLiteral("Master"), {{QStringLiteral("StaffNo"), QString::fromLatin1(staff)},
                                                                        {QStringLiteral("Surname"), QStringLiteral("O'Brien")},
                                                                        {QStringLiteral("PostName"), QStringLiteral("Mr O'Brien")}});
    }
    const auto link = [&](const char *staff, const char *database) {
        testsupport::TestSite::insertRow(setup(), QStringLiteral("t_HRLnk"), {{QStringLiteral("STAFFNO"), QString::fromLatin1(staff)},
                                                                              {QStringLiteral("aDatabase"), QString::fromLatin1(database)}});
    };
    link("E9", "OldDb"); // not listed: removed
    link("e1", "db1");   // differs in case only: kept and refreshed
    link("E5", "DB1");   // gone from DB1: removed
    link("E7", "Gone");  // its database cannot be opened: kept
    Database &prod = RequireSystemDatabase(QStringLiteral("Global-Prod"));
    for (const char *staff : {"e1", "E9"}) { // the link keeps "e1" as stored; access rows match exactly
        testsupport::TestSite::insertRow(prod, QStringLiteral("CONTROLLER_EMP_INFO"), {{QStringLiteral("STAFFNO"), QString::fromLatin1(staff)}});
        testsupport::TestSite::insertRow(prod, QStringLiteral("fingerPrint"), {{QStringLiteral("staffno"), QString::fromLatin1(staff)}});
    }
    dialogs->enqueue(DialogService::Ok); // the box of the database that cannot be opened
    dialogs->enqueue(out + QStringLiteral("notes"));
    QString notes;
    whenShown<TfrmLnkTbl>([&notes](TfrmLnkTbl &w) {
        QStringList texts;
        for (const QLabel *label : w.pgDefault->findChildren<QLabel *>())
            texts << label->text();
        EXPECT_TRUE(texts.join(QLatin1Char('\n')).contains(QStringLiteral("If you wish further explanation"))) << texts.join(QLatin1Char('\n')).toStdString();
        w.cbxRemove->setChecked(true);
        w.cmdStart->click();
        EXPECT_EQ(w.nbkLink->currentWidget(), w.pgNotes);
        notes = w.memNotes->toPlainText();
        w.cmdSave->click();
        w.cmdCancelNotes->click();
    });
    run("mnuLink");
    const ResultSet links = setup().select(QStringLiteral("select STAFFNO, aDatabase, AName from t_HRLnk order by STAFFNO"));
    QStringList rows;
    for (const QVariantList &r : links.rows)
        rows << r.value(0).toString() + QLatin1Char('/') + r.value(1).toString();
    // Capitals sort before small letters, so "e1" comes last. Its staff number stays as stored,
    // while its database takes the list's spelling, DB1. E2 and E3 are new, E7 is kept because its
    // database could not be asked, and E9 and E5 are gone, the two deletions counted below.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("E2/db2"), QStringLiteral("E3/db2"), QStringLiteral("E7/Gone"), QStringLiteral("e1/DB1")}));
    EXPECT_EQ(links.value(0, QStringLiteral("AName")).toString(), QStringLiteral("Mr O'Brien"));
    EXPECT_TRUE(notes.contains(QStringLiteral("E2 - Mr O'Brien was moved from DB1 to db2"))) << notes.toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("Unable to open Database Gone Location:")));
    EXPECT_EQ(notes.count(QStringLiteral("Entry Deleted")), 2);
    EXPECT_TRUE(notes.contains(QStringLiteral("Entry from Controller table deleted E9")));
    EXPECT_TRUE(notes.contains(QStringLiteral("Entry from fingerprint table deleted E9")));
    // With the removal ticked, E9's access rows go with its link. The row left in each table is
    // that of "e1", whose link was kept.
    EXPECT_EQ(prod.scalar(QStringLiteral("select count(*) from fingerPrint")).toInt(), 1);
    EXPECT_EQ(prod.scalar(QStringLiteral("select count(*) from CONTROLLER_EMP_INFO")).toInt(), 1);
    EXPECT_TRUE(testenv::readFile(out + QStringLiteral("notes.txt")).contains("Entry Deleted\r\n"));
    // Counts only messages with text 644, leaving out the request for the file name of the notes.
    // One database cannot be opened, so one is expected.
    int openErrors = 0;
    for (const auto &box : dialogs->boxes())
        openErrors += box.kind == QLatin1String("message") && box.text.contains(MessageText(644)) ? 1 : 0;
    EXPECT_EQ(openErrors, 1);
}

// The control file in the shared folder is dated 15/03/2026 and this machine's last update
// 01/01/2026, so the start check finds something newer, opens the update window and copies the
// file by itself. Afterwards the machine's date is the control file's, and a second check has
// nothing to do.
TEST_P(AdminWindows, StartCheckUpdatesAScratchProgramFolderFromTheSharedFolder)
{
    const QString program = testenv::newDir(QStringLiteral("program")) + QLatin1Char('/');
    paths::setProgramDir(program);
    // The machine's program folder, as the first start records the folder the program runs from.
    testsupport::TestSite::reraru().writeString(QStringLiteral("PROGRAM"), QStringLiteral("PATH"), program);
    const QString shared = globalFolder() + QStringLiteral("update/");
    QDir().mkpath(shared);
    testenv::writeFile(shared + QStringLiteral("app.bin"), QByteArray(20560, 'x'));
    IniFile control(shared + QStringLiteral("wuapp.inf"));
    control.writeString(QStringLiteral("Update"), QStringLiteral("Date"), QStringLiteral("15/03/2026"));
    control.writeString(QStringLiteral("file1"), QStringLiteral("URL"), shared + QStringLiteral("app.bin"));
    // The mark in braces stands for the program's folder: the copy is expected there as app.bin.
    control.writeString(QStringLiteral("file1"), QStringLiteral("localfile"), QStringLiteral("{Kestrum}app.bin"));
    testsupport::TestSite::reraru().writeString(QStringLiteral("WebLocation"), QStringLiteral("lastUpdate"), QStringLiteral("01/01/2026"));
    bool shown = false;
    whenShown<TfrmAutoUp>([&shown](TfrmAutoUp &w) {
        shown = true;
        EXPECT_TRUE(w.AutoRun);
        // In an automatic run the settings page is kept out of sight. The function only looks: it
        // does not click or close, as the window ends by itself.
        EXPECT_FALSE(w.pgcUpdate->isTabVisible(w.pgcUpdate->indexOf(w.tbsSettings)));
    });
    form->CheckWebUpdateReminder(); // runs by itself after half a second and closes
    // The program folder is set for the whole process, so it is put back as soon as the update has
    // run.
    paths::setProgramDir({});
    EXPECT_TRUE(shown);
    EXPECT_EQ(testenv::readFile(program + QStringLiteral("app.bin")).size(), 20560);
    EXPECT_EQ(testsupport::TestSite::reraru().readString(QStringLiteral("WebLocation"), QStringLiteral("lastUpdate")), QStringLiteral("15/03/2026"));
    // The shared folder is itself the source here, so its control file must still point at the
    // same place and not have been rewritten by the run.
    EXPECT_EQ(IniFile(shared + QStringLiteral("wuapp.inf")).readString(QStringLiteral("file1"), QStringLiteral("URL")), shared + QStringLiteral("app.bin"));
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();

    // Dates now equal: the start check opens nothing.
    shown = false;
    form->CheckWebUpdateReminder();
    EXPECT_FALSE(shown);
}

// Updates two files from another folder and passes both on to the shared folder. The first cannot
// be copied there, which is reported in one box, but both still count as handled and the second
// arrives in both places.
TEST_P(AdminWindows, AFailedCopyToTheSharedFolderIsReportedAndTheRunGoesOn)
{
    const QString program = testenv::newDir(QStringLiteral("program")) + QLatin1Char('/');
    const QString source = testenv::newDir(QStringLiteral("source")) + QLatin1Char('/');
    paths::setProgramDir(program);
    testsupport::TestSite::reraru().writeString(QStringLiteral("PROGRAM"), QStringLiteral("PATH"), program);
    testenv::writeFile(source + QStringLiteral("a.bin"), "a");
    testenv::writeFile(source + QStringLiteral("b.bin"), "b");
    IniFile control(source + QStringLiteral("wuapp.inf"));
    control.writeString(QStringLiteral("Update"), QStringLiteral("Date"), QStringLiteral("15/03/2026"));
    control.writeString(QStringLiteral("file1"), QStringLiteral("URL"), source + QStringLiteral("a.bin"));
    control.writeString(QStringLiteral("file2"), QStringLiteral("URL"), source + QStringLiteral("b.bin"));
    QDir().mkpath(globalFolder() + QStringLiteral("update/a.bin")); // a folder in the way of the copy
    // Made and shown directly, not through the menu. show() does not block, so the test can click
    // and check in turn without whenShown.
    TfrmAutoUp w;
    w.edtGlobal->setText(source + QStringLiteral("wuapp.inf"));
    w.cbxUpdate->setChecked(true);
    w.show();
    testsupport::click(w.cmdAdd); // "Update"
    paths::setProgramDir({});
    EXPECT_EQ(testenv::readFile(program + QStringLiteral("b.bin")), QByteArray("b"));
    EXPECT_EQ(testenv::readFile(globalFolder() + QStringLiteral("update/b.bin")), QByteArray("b"));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes()[0].text.startsWith(QStringLiteral("a.bin could not be copied"))) << dialogs->boxes()[0].text.toStdString();
    EXPECT_EQ(w.pbfiles->value(), 2);

    // Nothing newer: said so.
    dialogs->clear();
    // The first run, failed copy included, took over the control file's date, so the same file no
    // longer counts as newer.
    testsupport::click(w.cmdAdd); // "Update"
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes()[0].text, QStringLiteral("No New Updates Found"));
}

// Opens three windows in turn, each with a store of its own: the workstation's ini file, the
// site's Global.ini and the SYSNO table. Only the system numbers ask for confirmation, so the
// single box at the end is theirs.
TEST_P(AdminWindows, PreferenceWindowsOpenFromTheMenuAndKeepWhatOkStores)
{
    // User Preferences: this workstation's switch in Reraru.Ini.
    whenShown<TfrmEdtPref>([](TfrmEdtPref &w) {
        w.chkTrainingOverdue->setChecked(true);
        testsupport::click(w.cmdOK);
    });
    run("Preferences1");
    EXPECT_EQ(IniFile(QStringLiteral("Reraru.Ini")).readString(QStringLiteral("General"), QStringLiteral("ShowOverdueTraining")),
              QStringLiteral("1"));
    // System Preferences: the site's switches in Global.ini.
    whenShown<TfrmPreferences>([](TfrmPreferences &w) {
        w.edtPrefix->setText(QStringLiteral("EMP"));
        testsupport::click(w.cmdOK);
    });
    run("SystemPreferences1");
    EXPECT_EQ(IniFile(GlobalIniFileName()).readString(QStringLiteral("StaffNo"), QStringLiteral("Prefix")),
              QStringLiteral("EMP"));
    // System Numbers: the typed number, after Yes to message 211.
    dialogs->enqueue(DialogService::Yes);
    whenShown<TfrmSystemNumbers>([](TfrmSystemNumbers &w) {
        w.edtStaffSysNumber->setText(QStringLiteral("1500"));
        testsupport::click(w.cmdOK);
    });
    run("SystemNumbers1");
    EXPECT_EQ(setup().scalar(QStringLiteral("select StaffNo from SYSNO")).toInt(), 1500);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes()[0].text, MessageText(211));
}

// Runs each test of the fixture once for each database kind and puts the kind in the test's name.
// The census test reads the same value to decide where its database should be.
INSTANTIATE_TEST_SUITE_P(Drivers, AdminWindows, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID

namespace { namespace KESTRUM_UNITY_ID {

// A second start in the same process clears the main window's registrations and makes them
// again: the administration commands come back with them.
TEST(AdminRegistrations, ComeBackAfterTheRegistrationsAreCleared)
{
    // The registrations belong to the class and outlive any one window, so earlier tests in the
    // process may have left theirs. Clearing them first gives a known start, and clearing them at
    // the end leaves none behind. The middle steps show that clearing really removes a command and
    // that registering again is not skipped as already done.
    TfrmMainForm::ClearRegistrations();
    RegisterAdminScreens();
    EXPECT_TRUE(TfrmMainForm::RegisteredCommand(QStringLiteral("SystemNumbers1")));
    TfrmMainForm::ClearRegistrations();
    EXPECT_FALSE(TfrmMainForm::RegisteredCommand(QStringLiteral("SystemNumbers1")));
    RegisterAdminScreens();
    for (const char *name : {"SystemNumbers1", "Preferences1", "SystemPreferences1", "mnuUSR", "mnuTurnover", "mnuHRAdivsors"})
        EXPECT_TRUE(TfrmMainForm::RegisteredCommand(QLatin1String(name))) << name;
    TfrmMainForm::ClearRegistrations();
}

} } // namespace KESTRUM_UNITY_ID
