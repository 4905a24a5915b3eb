// The main window's start completion, its employee database commands, its outside
// components and its close, on a site as the first start leaves it.
#include "Clock.h"
#include "UnityId.h"
#include "forms/fMainForm.h"

#include "Automation.h"
#include "Common.h"
#include "DBSyncTransfer.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "Paths.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "d_DBList.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "forms/fEmpDts.h"
#include "forms/fEmpRecPages.h"
#include "d_EmpTrk.h"
#include "d_GblHR.h"
#include "forms/MainShell.h"
#include "forms/MerovelNav.h"
#include "forms/fDBBrowser.h"
#include "ModalWindows.h"
#include "forms/fUpdating.h"
#include "forms/zqSetStatesUi.h"
#include "uConnections.h"
#include "uDBBrowser.h"
#include "uFirstStart.h"
#include "uMainCommands.h"
#include "uMessages.h"
#include "uOutsideComponents.h"
#include "uSettings.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QDialog>
#include <QDialogButtonBox>
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QToolButton>
#include "DBEdit.h"
#include "DBNavigator.h"
#include "UserInput.h"
#include "ToolBarManagement.h"
#include "SecurityRights.h"
#include <QPlatformSurfaceEvent>
#include <QScreen>
#include <QGuiApplication>

#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// Each test runs on a newly made Windows directory and site, as user tester in English, with a
// scripted dialog service that records message boxes and answers questions from a queue. SetUp
// builds the site and the data modules but no window. A test first writes the rows, settings and
// screen registrations that the start must find, then calls started(), and reads the result from
// state(), children(), the status panels and dialogs. For a second start it resets form and calls
// started() again; the site and the modules stay as they are.
class MainStart : public ::testing::Test
{
protected:
    // The variable set here stays in the process after the test; the next SetUp overwrites it with
    // another new directory. The dialog service goes in before the site is set up, so a box shown
    // during the set-up is recorded too and blocks nothing.
    void SetUp() override
    {
        qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
        dialogs = &ScriptedDialogService::installNew();
        SetUpSite(testenv::newDir(QStringLiteral("site")));
        SaveCurrentUserName(QStringLiteral("tester"));
        LanguageCode = QStringLiteral("EN");
        // Registrations and the added group count are static, so they outlive a window and a test.
        // They are cleared here as well as in TearDown, so that a screen or command left by an
        // earlier test cannot answer in this one.
        TfrmMainForm::ClearRegistrations();
        TfrmMainForm::AddedGroupCount = 0;
        RegisterOutsideComponents();
        global = std::make_unique<TdmGlobal>();
        empCom = std::make_unique<TdmEmpCom>();
        localDat = std::make_unique<TdmLocalDat>();
        ReloadMessages();
    }
    // The window goes first, because its screens and commands work on the data modules. The start
    // form is deleted here for a test that ended before the start completion freed it; deleting
    // null does no harm. The database chooser and the main shell are reset because tests put
    // lambdas there that refer to their own local variables. The modules then go in the reverse
    // order of their making.
    void TearDown() override
    {
        form.reset();
        delete frmUpdating;
        frmUpdating = nullptr;
        TfrmMainForm::ClearRegistrations();
        SetDatabaseChooser({});
        ResetMainShell();
        localDat.reset();
        empCom.reset();
        global.reset();
    }

    // A new IniFile object is made on each call, so a check made after started() does not go
    // through an object opened before the program wrote its settings.
    static IniFile reraru() { return IniFile(QStringLiteral("Reraru.Ini")); }
    static IniFile globalIni() { return IniFile(GlobalIniFileName()); }
    // The connection of the program's own module, not a second one: connected() and param() on it
    // show what the window did to its database. It is valid only from SetUp to TearDown.
    Database &employee() { return *empCom->dbsEmp; }
    Database &central() { return *SystemDatabase(QStringLiteral("CentralGlobal")); }

    // The row goes straight into the table, so a running window does not hear of it: call this
    // before started() when the state or the count must include the employee. The location is read
    // at the time of the call, so after a change of database the row lands in the new one.
    void addEmployee(const QString &staffNo)
    {
        // The first start's employee database, whether or not the window has connected it.
        Database db;
        db.setDriverName(QStringLiteral("STANDARD"));
        db.setParams({QStringLiteral("PATH=") + ReadCurrentDatabaseLocation()});
        db.open();
        db.execute(QStringLiteral("insert into master (StaffNo, Surname) values (:s, 'Murphy')"), {{QStringLiteral("s"), staffNo}});
    }

    // In ToolBar Management the user picks the bar, ticks the button visible and closes the
    // editor; the program asks for a restart.
    void showButtonOnBar(const QString &bar, const QString &button)
    {
        // An ASSERT_ inside the lambda leaves only the lambda, and the test would run on. The flag
        // stays false in that case, so the check after the editor has closed still reports that
        // the button was not made visible.
        bool ticked = false;
        apptest::inToolBarManagement(*form, [&](QWidget &editor) {
            auto *bars = editor.findChild<QListWidget *>(QStringLiteral("lstToolBars"));
            auto *buttons = editor.findChild<QTreeWidget *>(QStringLiteral("lstComponents"));
            auto *visible = editor.findChild<QPushButton *>(QStringLiteral("btnVisible"));
            ASSERT_TRUE(bars && buttons && visible);
            // Exactly one bar, and below exactly one button, must carry the name. With none,
            // first() would have nothing to return; with two, the click could go to the wrong row.
            const QList<QListWidgetItem *> found = bars->findItems(bar, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << bar.toStdString();
            testsupport::clickRow(bars, bars->model()->index(bars->row(found.first()), 0));
            const QList<QTreeWidgetItem *> rows = buttons->findItems(button, Qt::MatchExactly, 0);
            ASSERT_EQ(rows.size(), 1) << button.toStdString();
            // The row has to start unticked, or finding it ticked afterwards would not prove that
            // the click on the visible button did anything.
            EXPECT_EQ(rows.first()->checkState(0), Qt::Unchecked);
            testsupport::clickItem(buttons, rows.first());
            testsupport::click(visible);
            ticked = rows.first()->checkState(0) == Qt::Checked;
        });
        EXPECT_TRUE(ticked);
        EXPECT_EQ(dialogs->boxes().size(), 1);
        if (!dialogs->boxes().isEmpty()) {
            EXPECT_EQ(dialogs->boxes().last().text, QStringLiteral("Please restart for changes to take effect."));
        }
        // The restart message is removed from the record, so that the caller can count boxes from
        // zero.
        dialogs->clear();
    }

    // Shows the window and lets its start completion run.
    TfrmMainForm &started()
    {
        // The start form has to exist before the window is shown, because its disappearance is the
        // signal awaited below. Without it the wait would end at once, before the start completion
        // had run.
        frmUpdating = new TfrmUpdating;
        // The new window is built before the assignment destroys an old one, so a test that starts
        // twice calls form.reset() first; otherwise two main windows would exist for a moment.
        form = std::make_unique<TfrmMainForm>();
        form->show();
        // The completion frees the start-up message form; waited for by time, not by a count
        // of passes (a pass may come before the start's timer is due).
        EXPECT_TRUE(testsupport::waitUntil([] { return !frmUpdating; }));
        return *form;
    }

    // Needs a started window. The values met in these tests are 1 with employees in the list, 2
    // without an open database, 4 with an open database whose list is empty, and 8 while an
    // employee is being added. Right after the last employee is deleted the state is also 2, until
    // Employee Details is closed.
    int state() const { return form->Rights()->CurrentState(); }
    // The search goes through the whole window and gives null when no tool button has that name.
    QToolButton *tool(const QString &name) const { return form->findChild<QToolButton *>(name); }
    // Gives the object names of the screens in the MDI area. They are sorted, so a comparison does
    // not depend on the order in which the screens were opened or stacked.
    QStringList children() const
    {
        QStringList names;
        for (QMdiSubWindow *child : form->MDIArea()->subWindowList())
            names << child->widget()->objectName();
        names.sort();
        return names;
    }
    // Makes a factory for a bare widget that carries the screen's name. That is enough for
    // children() to show that the window opened the screen, without the data the real screen
    // needs. The name is captured by value because the factory is called long after this function
    // has returned.
    static TfrmMainForm::ScreenFactory screen(const QString &name)
    {
        return [name]() -> QWidget * {
            auto *w = new QWidget;
            w->setObjectName(name);
            return w;
        };
    }

    // Not owned by the fixture: the pointer comes from installNew and is not deleted here.
    ScriptedDialogService *dialogs = nullptr;
    std::unique_ptr<TdmGlobal> global;
    std::unique_ptr<TdmEmpCom> empCom;
    std::unique_ptr<TdmLocalDat> localDat;
    // Declared after the modules, so that it is destroyed before them even if TearDown did not get
    // as far as resetting it.
    std::unique_ptr<TfrmMainForm> form;
};

// Records what the window asks of an outside component.
class Recorder : public AutomationObject
{
public:
    // Properties and methods write to one list, so a test sees their order relative to each other.
    // Setting IniFile gives "IniFile=Reraru.Ini", a call without arguments gives "Execute()", and
    // a call with one gives "ShowTemplateList(E7)". Just the names passed in are registered. The
    // list is held by reference and must outlive the object; the answer is the same for each of
    // the methods.
    Recorder(QStringList &calls, const QStringList &properties, const QStringList &methods, QVariant answer = {})
    {
        // The name is copied into the lambda because the loop variable is gone by the time the
        // setter runs; only the list is taken by reference.
        for (const QString &property : properties)
            members().setter(property, [&calls, property](const QVariant &v) { calls << property + QLatin1Char('=') + v.toString(); });
        for (const QString &method : methods) {
            members().method(method, [&calls, method, answer](QVariantList &args) {
                QStringList shown;
                for (const QVariant &a : args)
                    shown << a.toString();
                calls << method + QLatin1Char('(') + shown.join(QLatin1Char(',')) + QLatin1Char(')');
                return answer;
            });
        }
    }
};

TEST_F(MainStart, AnEmptyDatabaseStartsInState4WithOpenDatabaseUsable)
{
    // The start opens the screen registered under 590 by itself. With a bare widget in its place,
    // the test can see the opening without the employee data module.
    TfrmMainForm::RegisterScreen(590, QStringLiteral("frmEmpDts"), screen(QStringLiteral("frmEmpDts")));
    started();
    EXPECT_EQ(frmUpdating, nullptr);
    EXPECT_EQ(state(), 4);
    EXPECT_EQ(ControlTag(tool(QStringLiteral("tbnOpenDB"))), 0);
    EXPECT_TRUE(tool(QStringLiteral("tbnOpenDB"))->isEnabled());
    // The start writes the label, a space and the count, so an empty list reads as message 586
    // followed by " 0". The text after Open Database has no such space.
    EXPECT_EQ(form->PanelText(QStringLiteral("pnlMainCount")), MessageText(586) + QStringLiteral(" 0"));
    EXPECT_EQ(form->PanelText(QStringLiteral("pnlGroup")), MessageText(569));
    EXPECT_EQ(form->PanelText(QStringLiteral("pnlDatabase")),
              MessageText(588) + QStringLiteral(" Default, User : tester"));
    EXPECT_EQ(children(), QStringList{QStringLiteral("frmEmpDts")});
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_F(MainStart, EmployeesPresentGiveState1AndReleaseStaleLocks)
{
    addEmployee(QStringLiteral("E1"));
    addEmployee(QStringLiteral("E2"));
    {
        Database db;
        db.setDriverName(QStringLiteral("STANDARD"));
        db.setParams({QStringLiteral("PATH=") + ReadCurrentDatabaseLocation()});
        db.open();
        // The lock carries the user name saved in SetUp, so it is one that this same user left
        // behind. It is written before the start, and the empty table afterwards shows that the
        // start removed it. Another user's lock is not covered here.
        db.execute(QStringLiteral("insert into TLock (ALockID, ALockRecord, ALockUser) values ('frmEmpBnk', 'E1', 'tester')"));
    }
    TfrmMainForm &w = started();
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(w.PanelText(QStringLiteral("pnlMainCount")), MessageText(586) + QStringLiteral(" 2"));
    EXPECT_EQ(employee().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

// While the window rebuilds the security catalogue, the start form says so; a start without
// the rebuild does not.
TEST_F(MainStart, TheCatalogueRebuildSaysSoOnTheStartForm)
{
    // An event filter on the application sees the progress form at the moment it is shown, while
    // the start form still exists; after the start its text could no longer be read. It returns
    // false, so the event still reaches its target.
    class Watcher : public QObject
    {
    public:
        QStringList said;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("frmProgress") && frmUpdating)
                said << frmUpdating->lblMessage->text();
            return false;
        }
    } watcher;
    qApp->installEventFilter(&watcher);
    // The switch makes the first start rebuild, and that start turns it off again. The second
    // start therefore adds nothing, and the list ends with exactly one text.
    globalIni().writeBool(QStringLiteral("Program"), QStringLiteral("CheckZelquor"), true);
    started();
    form.reset();
    started();
    qApp->removeEventFilter(&watcher);
    EXPECT_EQ(watcher.said, QStringList{QStringLiteral("Checking Zelquor")});
    // The default passed is true, so a missing entry would fail too: the start must have written
    // false.
    EXPECT_FALSE(globalIni().readBool(QStringLiteral("Program"), QStringLiteral("CheckZelquor"), true));
}

// The count and the "no employees" state follow the employee list as the user's group shows
// it, at start and after Open Database, and the list no longer follows the closed screens.
TEST_F(MainStart, CountAndEmptyStateFollowTheFilteredEmployeeList)
{
    // The base fixture does not make this module, whose query holds the employee list. It is local
    // to the test, so the window is destroyed inside the loop, before the module goes.
    TdmEmpDts employees;
    // Membership of a group is a row in Groups beside the one in master. With an empty group name
    // only the master row is written, which gives an employee outside the groups.
    const auto inGroup = [](const QString &location, const QString &group, const QStringList &staff) {
        Database db;
        db.setParams({QStringLiteral("PATH=") + location});
        for (const QString &staffNo : staff) {
            db.execute(QStringLiteral("insert into master (StaffNo, Surname) values (:s, 'Murphy')"), {{QStringLiteral("s"), staffNo}});
            if (!group.isEmpty())
                db.execute(QStringLiteral("insert into Groups (GroupName, StaffNo) values (:g, :s)"),
                           {{QStringLiteral("g"), group}, {QStringLiteral("s"), staffNo}});
        }
    };
    const QString first = ReadCurrentDatabaseLocation();
    // Both databases hold three employees, so an unfiltered count would read 3 in each. Sales has
    // one of them in the first database and two in the second, which makes the filtered counts 1
    // and 2 differ from each other and from the total.
    inGroup(first, QStringLiteral("Sales"), {QStringLiteral("E1")});
    inGroup(first, QString(), {QStringLiteral("E2"), QStringLiteral("E3")});
    const QString second = testenv::newDir(QStringLiteral("second"));
    CreateEmployeeDatabase(QStringLiteral("STANDARD"), second);
    AddDatabaseToList(*localDat->dbsDbList, {QStringLiteral("North"), QStringLiteral("North Ltd"), second});
    inGroup(second, QStringLiteral("Sales"), {QStringLiteral("N1"), QStringLiteral("N2")});
    inGroup(second, QString(), {QStringLiteral("N3")});
    SetDatabaseChooser([](const QList<DatabaseListEntry> &entries, bool, DatabaseListEntry &chosen) {
        for (const DatabaseListEntry &e : entries) {
            if (e.name == QLatin1String("North"))
                chosen = e;
        }
        return true;
    });

    // The start counts carry a leading space and the counts after Open Database do not, as the two
    // paths write the panel differently. Nobody is a group without members: the databases have
    // employees, yet the state is 4, as for an empty database.
    const struct
    {
        const char *group;
        int startState;
        const char *startCount;
        int openedState;
        const char *openedCount;
    } cases[] = {
        {"Sales", 1, " 1", 1, "2"},
        {"Nobody", 4, " 0", 4, "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.group);
        // The case before ended with North as the current database. The setting goes back to the
        // first one, and the list and the connection are closed, so that the next start opens the
        // first database itself.
        SetCurrentDatabase(QStringLiteral("Default"), first);
        employees.qryEmpDts.close();
        empCom->dbsEmp->close();
        // The group is a global that SetUp does not reset. It has to be set before the start,
        // which already counts by it, and is cleared after the loop for the tests that follow.
        CurrentGroup = QString::fromLatin1(c.group);
        started();
        EXPECT_EQ(state(), c.startState);
        EXPECT_EQ(form->PanelText(QStringLiteral("pnlMainCount")), MessageText(586) + QLatin1String(c.startCount));

        int scrolled = 0;
        // Plays the handler that an open screen hangs on the list. Open Database must have removed
        // it, which the empty function further down shows. It refers to a variable of this pass of
        // the loop, so it must not remain after it.
        employees.qryEmpDts.afterScroll = [&scrolled](Query &) { ++scrolled; };
        testsupport::chooseMenuItem(form->menuBar(), form->MenuItemByName(QStringLiteral("mnuOpenDatabase")));
        EXPECT_EQ(GetCurrentDatabaseName(), QStringLiteral("North"));
        EXPECT_EQ(state(), c.openedState);
        EXPECT_EQ(form->PanelText(QStringLiteral("pnlMainCount")), MessageText(586) + QLatin1String(c.openedCount));
        EXPECT_FALSE(employees.qryEmpDts.afterScroll);
        form.reset();
    }
    CurrentGroup.clear();
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_F(MainStart, NoDatabaseGivesState2AndOpensTheBrowser)
{
    // An empty name with this location is how the settings say that no database is chosen; Close
    // Database leaves the same pair behind.
    SetCurrentDatabase(QString(), QStringLiteral("<<NONE>>"));
    QStringList calls;
    // The recorder answers false, so Execute reports that nothing was chosen and the window stays
    // in state 2.
    automation::ScopedFactory browser(QStringLiteral("Quenmar.DBBrowser"), [&calls] {
        return std::make_shared<Recorder>(calls,
                                          QStringList{"AppName", "LocalDat", "GlobalDir", "AllowMaintenance", "IniFile", "DatabaseType"},
                                          QStringList{"Execute", "NewDB"}, false);
    });
    started();
    EXPECT_EQ(state(), 2);
    EXPECT_EQ(frmUpdating, nullptr);
    // Six properties and then one call make seven entries. The size is asserted because at() below
    // needs those positions. Entries 1 and 2, LocalDat and GlobalDir, are not compared. Seven
    // entries also mean that NewDB was not called.
    ASSERT_EQ(calls.size(), 7);
    EXPECT_EQ(calls.at(0), QStringLiteral("AppName=Kestrum"));
    EXPECT_EQ(calls.at(3), QStringLiteral("AllowMaintenance=true"));
    EXPECT_EQ(calls.at(4), QStringLiteral("IniFile=Reraru.Ini"));
    EXPECT_EQ(calls.at(5), QStringLiteral("DatabaseType=EMPLOYEE"));
    EXPECT_EQ(calls.at(6), QStringLiteral("Execute()"));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_F(MainStart, AMissingEmployeeDatabaseIsReportedByItsFileAndNeverMadeAgain)
{
    const QString location = ReadCurrentDatabaseLocation();
    const QString file = Database::standardDatabaseFile(location);
    // The file is removed before the start while the settings still name its folder. Opening must
    // not create an empty database there, which would look like a site that has lost its
    // employees; the last check looks for that.
    ASSERT_TRUE(QFile::remove(file));
    QStringList calls;
    automation::ScopedFactory browser(QStringLiteral("Quenmar.DBBrowser"), [&calls] {
        return std::make_shared<Recorder>(calls,
                                          QStringList{"AppName", "LocalDat", "GlobalDir", "AllowMaintenance", "IniFile", "DatabaseType"},
                                          QStringList{"Execute", "NewDB"}, false);
    });
    started();
    // No database: the open error names the file, and the user is offered the database list.
    EXPECT_EQ(state(), 2);
    EXPECT_TRUE(calls.contains(QStringLiteral("Execute()")));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes().first().text.contains(file)) << qPrintable(dialogs->boxes().first().text);
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(MainStart, AMissingBrowserIsReportedWithMessage590)
{
    SetCurrentDatabase(QString(), QStringLiteral("<<NONE>>"));
    // With the factory gone, the window cannot create the browser that it wants to open when there
    // is no database.
    automation::unregisterFactory(QStringLiteral("Quenmar.DBBrowser"));
    started();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    // Only the message and the line break after it are compared; the detail that follows is left
    // open.
    EXPECT_TRUE(dialogs->boxes().first().text.startsWith(MessageText(590) + MessageLineBreak()));
    EXPECT_EQ(state(), 2);
    // Puts the factory back for code that runs later in the process. SetUp registers the
    // components as well, so a test left early by an ASSERT_ does not harm the next one.
    RegisterOutsideComponents();
}

TEST_F(MainStart, UpdateWindowOpensOnlyForANewerSharedUpdate)
{
    int opened = 0;
    // The update window is opened through a registered command, so a counter under its name shows
    // the openings without a real window.
    TfrmMainForm::RegisterCommand(QStringLiteral("frmAutoUp"), [&opened](TfrmMainForm &) { ++opened; });
    reraru().writeString(QStringLiteral("WebLocation"), QStringLiteral("lastUpdate"), QStringLiteral("05/03/2024"));
    const QString wuapp = paths::join(GetGlobalSystemDirectory(), QStringLiteral("update/wuapp.inf"));
    started();
    EXPECT_EQ(opened, 0); // no shared file
    QDir().mkpath(QFileInfo(wuapp).path());
    const struct
    {
        const char *shared;
        int opens;
    } cases[] = {{"05/03/2024", 0}, {"04/03/2024", 0}, {"06/03/2024", 1}};
    // The shared file's date is compared with the one stored as the last update. The same date and
    // the one before it open nothing; the one after it opens the window once.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shared);
        IniFile(wuapp).writeString(QStringLiteral("Update"), QStringLiteral("Date"), QString::fromLatin1(c.shared));
        opened = 0;
        // The check is called directly, so that the window need not be started again for each
        // date. The counter is set to zero just before, so one case does not carry over into the
        // next.
        form->CheckWebUpdateReminder();
        EXPECT_EQ(opened, c.opens);
    }
}

TEST_F(MainStart, OverdueTrainingOpensItsScreenOnlyWhenAsked)
{
    addEmployee(QStringLiteral("E1"));
    {
        Database db;
        db.setDriverName(QStringLiteral("STANDARD"));
        db.setParams({QStringLiteral("PATH=") + ReadCurrentDatabaseLocation()});
        db.open();
        // The date is yesterday, counted from the clock, so the training is overdue on whatever
        // day the test runs.
        db.execute(QStringLiteral("insert into TEmpTpl (IKey, StaffNo, DCompleteBy) values (1, 'E1', :d)"),
                   {{QStringLiteral("d"), wallclock::today().addDays(-1).startOfDay()}});
    }
    TfrmMainForm::RegisterScreen(322, QStringLiteral("frmEmpTOv"), screen(QStringLiteral("frmEmpTOv")));
    started();
    // The first start runs without the setting, and the overdue row alone opens nothing. The
    // second start has the setting and opens the screen. Employee Details is not registered in
    // this test, so it does not appear in the list.
    EXPECT_TRUE(children().isEmpty());
    form.reset();
    reraru().writeBool(QStringLiteral("General"), QStringLiteral("ShowOverdueTraining"), true);
    started();
    EXPECT_EQ(children(), QStringList{QStringLiteral("frmEmpTOv")});
}

TEST_F(MainStart, OpenDatabaseSwitchesToTheChosenDatabase)
{
    TfrmMainForm::RegisterScreen(590, QStringLiteral("frmEmpDts"), screen(QStringLiteral("frmEmpDts")));
    addEmployee(QStringLiteral("E1")); // Bank Details is open to the user once the database has employees
    started();
    const QString second = testenv::newDir(QStringLiteral("second"));
    CreateEmployeeDatabase(QStringLiteral("STANDARD"), second);
    // The name contains an apostrophe, which would end a quoted SQL text too soon. The switch, the
    // saved name and the window title must carry it unchanged.
    AddDatabaseToList(*localDat->dbsDbList, {QStringLiteral("O'Brien Ltd"), QStringLiteral("Second company"), second});
    {
        Database db;
        db.setDriverName(QStringLiteral("STANDARD"));
        db.setParams({QStringLiteral("PATH=") + second});
        db.open();
        db.execute(QStringLiteral("insert into master (StaffNo) values ('S1')"));
    }
    QStringList offered;
    QString pick = QStringLiteral("O'Brien Ltd");
    // The chooser reads pick at the time of each call, so the test can change the user's answer
    // later without installing another one. A name chooses that entry; an empty pick returns
    // false, which is a cancelled choice.
    SetDatabaseChooser([&offered, &pick](const QList<DatabaseListEntry> &entries, bool, DatabaseListEntry &chosen) {
        for (const DatabaseListEntry &e : entries) {
            offered << e.name;
            if (e.name == pick)
                chosen = e;
        }
        return !pick.isEmpty();
    });
    TfrmMainForm::RegisterScreen(560, QStringLiteral("frmEmpBnk"), screen(QStringLiteral("frmEmpBnk")));
    const auto choose = [this](const char *item) {
        testsupport::chooseMenuItem(form->menuBar(), form->MenuItemByName(QLatin1String(item)));
    };
    // Bank Details is opened first so that the switch has a screen to close. Afterwards only
    // Employee Details is left.
    choose("mnuBankDetails");
    choose("mnuOpenDatabase");
    QApplication::processEvents();
    // This is checked after the first choice only, because the list grows with each further one.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Default"), QStringLiteral("O'Brien Ltd")}));
    EXPECT_EQ(GetCurrentDatabaseName(), QStringLiteral("O'Brien Ltd"));
    EXPECT_EQ(ReadCurrentDatabaseLocation(), second);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Kestrum - O'Brien Ltd Database"));
    EXPECT_EQ(state(), 1);
    // The second database has one employee, S1, and the count follows the label without a space,
    // unlike after a start.
    EXPECT_EQ(form->PanelText(QStringLiteral("pnlMainCount")), MessageText(586) + QStringLiteral("1"));
    EXPECT_EQ(children(), QStringList{QStringLiteral("frmEmpDts")});
    EXPECT_EQ(employee().param(QStringLiteral("PATH")), second);

    // Choosing the current database again, or cancelling, changes nothing.
    choose("mnuBankDetails");
    choose("mnuOpenDatabase");
    pick.clear();
    choose("mnuOpenDatabase");
    QApplication::processEvents();
    // Both screens are still open: choosing the current database again and cancelling do not run
    // the part of the switch that closes Bank Details.
    EXPECT_EQ(children(), (QStringList{QStringLiteral("frmEmpBnk"), QStringLiteral("frmEmpDts")}));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

// Open Database on a file that is no employee database (another program's, or one emptied to
// 0 bytes), or on an employee database that lost a table, refuses it with the failed-open box
// naming the database, its file and what is wrong, and writes nothing into it, the lock release
// that follows the switch included: its bytes stay, no -wal or -shm file appears.
TEST_F(MainStart, OpenDatabaseRefusesAFileOfAnotherProgramOrAnEmptiedOneAndWritesNothingIntoIt)
{
    started();
    // A row describes the file in one of three ways: table set means a file with just that table,
    // lost set means a real employee database with one table dropped, and both null means a file
    // of 0 bytes. In the texts for a lost table, %1 is replaced by the path of the file, known
    // only while the test runs.
    const struct
    {
        const char *name;
        const char *table; // made by another program, or none (emptied)
        const char *lost;  // an employee database's table dropped, in place of the above
        const char *said;
    } cases[] = {
        {"Other Program", "create table Orders (Id integer primary key, Item varchar(20))", nullptr,
         "Other Program: This is not an employee database"},
        {"Emptied", nullptr, nullptr, "Emptied: This is not an employee database"},
        {"Lost Absence", nullptr, "Absence", "The database Lost Absence (%1) lacks the table Absence"},
        {"Lost Pay", nullptr, "PayHist", "The database Lost Pay (%1) lacks the table PayHist"},
    };
    QString pick;
    SetDatabaseChooser([&pick](const QList<DatabaseListEntry> &entries, bool, DatabaseListEntry &chosen) {
        for (const DatabaseListEntry &e : entries) {
            if (e.name == pick)
                chosen = e;
        }
        return true;
    });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->clear();
        const QString folder = testenv::newDir(QStringLiteral("refused"));
        const QString file = Database::standardDatabaseFile(folder);
        QByteArray before;
        if (c.lost) {
            CreateEmployeeDatabase(QStringLiteral("STANDARD"), folder);
            {
                // The inner block ends this connection before the bytes are read. While it is
                // open, part of the change could still be in the -wal file, and the bytes compared
                // later would not be the final ones.
                Database made;
                made.setParams({QStringLiteral("PATH=") + folder});
                made.execute(QStringLiteral("DROP TABLE ") + QString::fromLatin1(c.lost));
            }
            ASSERT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
            before = testenv::readFile(file);
        } else {
            before = dbtest::writeOtherProgramFile(file, QString::fromLatin1(c.table ? c.table : ""));
        }
        pick = QString::fromLatin1(c.name);
        AddDatabaseToList(*localDat->dbsDbList, {pick, pick, folder});
        // Nothing is made beside the file while the box is shown either.
        QStringList madeWhileShown;
        // The folder is listed while the box is on the screen, because a file made by the opening
        // and removed again on closing would not be seen afterwards. The lambda refers to
        // variables of this pass, so it is taken out again before the pass ends.
        dialogs->whileShown = [&](const ScriptedDialogService::Box &) {
            madeWhileShown = QDir(folder).entryList(QDir::Files);
        };

        testsupport::chooseMenuItem(form->menuBar(), form->MenuItemByName(QStringLiteral("mnuOpenDatabase")));
        // The box may come after the menu command has returned, so the test waits for it before it
        // counts.
        ASSERT_TRUE(testsupport::waitUntil([this] { return !dialogs->boxes().isEmpty(); })) << "the opening said nothing";
        ASSERT_EQ(dialogs->boxes().size(), 1);
        const QString text = dialogs->boxes().at(0).text;
        EXPECT_TRUE(text.startsWith(MessageHeading(644) + MessageText(644)));
        const QString said = QString::fromLatin1(c.said);
        EXPECT_TRUE(text.contains(c.lost ? said.arg(file) : said)) << text.toStdString();
        // A refused database is not replaced by the one open before: the window ends without a
        // database, and the following case starts from there.
        EXPECT_EQ(state(), 2);
        EXPECT_FALSE(employee().connected());
        dialogs->whileShown = {};
        EXPECT_EQ(madeWhileShown, QStringList{QFileInfo(file).fileName()});
        EXPECT_EQ(testenv::readFile(file), before);
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-shm")));
    }
}

TEST_F(MainStart, TheTransferToolMovesAnEmployeeIntoTheChosenDatabase)
{
    started();
    // Added after the start, because the transfer works on the database files and not on the
    // window's list.
    addEmployee(QStringLiteral("E7"));
    const QString first = ReadCurrentDatabaseLocation();
    const QString second = testenv::newDir(QStringLiteral("north"));
    CreateEmployeeDatabase(QStringLiteral("STANDARD"), second);
    AddDatabaseToList(*localDat->dbsDbList, {QStringLiteral("North"), QStringLiteral("North Ltd"), second});
    // The tool makes its connections from what this function returns. The location alone is enough
    // for these databases, so the first argument is not used. It is a static setting and is taken
    // back at the end of the test.
    TDBSyncTransfer::SetParamsMaker([](const QString &, const QString &location) { return QStringList{QStringLiteral("PATH=") + location}; });
    QStringList offered;
    bool pick = true;
    QString choiceTitle;
    // The title is read inside the chooser because it is set only while a choice is running. The
    // list is emptied on each call, so it shows the latest offer. With pick set, the first entry
    // is taken, which is North, as the current database is left out.
    SetDatabaseChooser([&offered, &pick, &choiceTitle](const QList<DatabaseListEntry> &entries, bool, DatabaseListEntry &chosen) {
        choiceTitle = CurrentDatabaseChoiceText().title;
        offered.clear();
        for (const DatabaseListEntry &e : entries)
            offered << e.name;
        if (pick && !entries.isEmpty())
            chosen = entries.first();
        return pick;
    });
    // Reads the employees through a connection of its own, so the answer is what the file holds
    // and not what the tool or the window has in memory.
    const auto staffIn = [](const QString &location) {
        Database db;
        db.setDriverName(QStringLiteral("STANDARD"));
        db.setParams({QStringLiteral("PATH=") + location});
        db.open();
        QStringList staff;
        for (const QVariantList &row : db.select(QStringLiteral("select StaffNo from master order by StaffNo")).rows)
            staff << row.value(0).toString();
        return staff;
    };

    AutomationHandle tool = automation::createOleObject(QStringLiteral("Quenmar.TransferObject"));
    tool->setProperty(QStringLiteral("KeyField"), QStringLiteral("StaffNo"));
    tool->setProperty(QStringLiteral("DatabaseType"), QStringLiteral("Employee"));
    tool->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
    tool->setProperty(QStringLiteral("RefNumber"), QStringLiteral("E7"));
    // A cancelled choice moves nothing.
    pick = false;
    tool->call(QStringLiteral("LoadTransfer"));
    EXPECT_EQ(offered, QStringList{QStringLiteral("North")}) << "the current database is not offered";
    EXPECT_EQ(choiceTitle, QStringLiteral("Transfer Employee"));
    EXPECT_TRUE(CurrentDatabaseChoiceText().title.isEmpty()); // only while the choice runs
    EXPECT_EQ(tool->call(QStringLiteral("ItemCount")).toInt(), 0);
    // After the cancelled choice the employee is still in the first database and the tool counts
    // no item.
    EXPECT_EQ(staffIn(first), QStringList{QStringLiteral("E7")});

    pick = true;
    tool->call(QStringLiteral("LoadTransfer"));
    // The count is asserted before Items(0) is asked for, because without an item that position
    // does not exist. The employee must then be gone from the first database and present in the
    // second: a move, not a copy.
    ASSERT_EQ(tool->call(QStringLiteral("ItemCount")).toInt(), 1);
    EXPECT_EQ(tool->call(QStringLiteral("Items"), QVariantList{0}).toString(), QStringLiteral("E7"));
    EXPECT_EQ(tool->call(QStringLiteral("TransferredTo")).toString(), QStringLiteral("North"));
    EXPECT_TRUE(staffIn(first).isEmpty());
    EXPECT_EQ(staffIn(second), QStringList{QStringLiteral("E7")});

    // Archiving one that is already there is refused and moves nothing.
    addEmployee(QStringLiteral("E7"));
    // E7 is in the first database again, and the call names that same current database as the
    // target. It must throw before it changes a row. The count of 0 afterwards shows that the
    // failed call does not leave the item of the earlier transfer in the list.
    EXPECT_THROW(tool->call(QStringLiteral("ArchiveRecord"), QVariantList{QStringLiteral("E7"), GetCurrentDatabaseName(), GetGlobalSystemDirectory(),
                                                                         QStringLiteral("Reraru.Ini"), QStringLiteral("Employee"), QStringLiteral("StaffNO")}),
                 std::exception);
    EXPECT_EQ(staffIn(first), QStringList{QStringLiteral("E7")});
    EXPECT_EQ(tool->call(QStringLiteral("ItemCount")).toInt(), 0);

    dialogs->clear();
    tool->call(QStringLiteral("LoadAutoArc"));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes().first().text.contains(QStringLiteral("Nothing has been changed.")));
    TDBSyncTransfer::SetParamsMaker({});
}

TEST_F(MainStart, CloseDatabaseLeavesTheWindowWithoutOne)
{
    TfrmMainForm::RegisterScreen(590, QStringLiteral("frmEmpDts"), screen(QStringLiteral("frmEmpDts")));
    started();
    // The menu item is hidden: the user closes the database with its tool button.
    EXPECT_FALSE(form->MenuItemByName(QStringLiteral("mnuCloseDatabase"))->isVisible());
    // The tool button leads to the same result as starting without a database: state 2, an empty
    // name and the location that stands for none. The events processed next let the closed screen
    // disappear before children() is read.
    testsupport::click(tool(QStringLiteral("tbnCloseDB")));
    QApplication::processEvents();
    EXPECT_TRUE(children().isEmpty());
    EXPECT_EQ(state(), 2);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Kestrum"));
    EXPECT_EQ(ReadCurrentDatabaseLocation(), QStringLiteral("<<NONE>>"));
    EXPECT_EQ(GetCurrentDatabaseName(), QString());
    EXPECT_FALSE(employee().connected());
    // The name between the label and the comma is empty, but the space before it stays, so the
    // text reads " , User : tester".
    EXPECT_EQ(form->PanelText(QStringLiteral("pnlDatabase")), MessageText(588) + QStringLiteral(" , User : tester"));
}

TEST_F(MainStart, NewDatabaseOnAServerSiteOnlySaysSo)
{
    started();
    // Changed after the start, so the window opens as usual and only the command meets a server
    // site. The name of the driver is enough for the command to refuse.
    global->dbsGlobalHR.setDriverName(QStringLiteral("MSSQL"));
    testsupport::chooseMenuItem(form->menuBar(), form->MenuItemByName(QStringLiteral("mnuNewDatabase")));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes().first().text.startsWith(QStringLiteral("This function is not available in the Microsoft SQL Version")));
}

TEST_F(MainStart, NewDatabaseCreatesAndListsIt)
{
    started();
    const QString folder = testenv::newDir(QStringLiteral("newdb"));
    // The command asks while the menu item is still being handled, so the answers are queued
    // beforehand, in the order of its questions: name, description, folder.
    dialogs->enqueue(QStringLiteral("Branch"));
    dialogs->enqueue(QStringLiteral("Branch office"));
    dialogs->enqueue(folder);
    testsupport::chooseMenuItem(form->menuBar(), form->MenuItemByName(QStringLiteral("mnuNewDatabase")));
    // The database goes into a subfolder named after it, not into the chosen folder itself: the
    // name Branch gives the location Branch below the folder, with kestrum.db inside.
    EXPECT_EQ(localDat->dbsDbList->scalar(QStringLiteral("select Location from DBLIST where Name = 'Branch'")).toString(),
              QDir(folder).filePath(QStringLiteral("Branch")));
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Branch/kestrum.db"))));
    EXPECT_EQ(GetCurrentDatabaseName(), QStringLiteral("Default")); // not switched
}

TEST_F(MainStart, RestrictedUsersCannotPurgeOrImport)
{
    started();
    // The code is changed on the running window, and the row below ties CLERK to employee E1. That
    // one row is what makes the user restricted for these three commands.
    form->SecurityCode = QStringLiteral("CLERK");
    central().execute(QStringLiteral("insert into TsecRec (AUserCode, StaffNo) values ('CLERK', 'E1')"));
    for (const char *name : {"mnuPurge", "mnuImport", "mnuExport"}) {
        SCOPED_TRACE(name);
        dialogs->clear();
        // A refusal also returns true: the command was known and has been dealt with, and the box
        // tells the user the outcome.
        EXPECT_TRUE(form->RunOutsideCommand(QLatin1String(name)));
        ASSERT_EQ(dialogs->boxes().size(), 1);
        EXPECT_EQ(dialogs->boxes().first().text, MessageHeading(598) + MessageText(598));
    }
    // Switched off for the site: the stand-in component runs.
    globalIni().writeBool(QStringLiteral("ReportsSec"), QStringLiteral("TurnOff"), true);
    dialogs->clear();
    // The same user with the same row now gets through, because the site setting switches the
    // check off. The command reads the setting when it runs, so no restart is needed.
    form->RunOutsideCommand(QStringLiteral("mnuPurge"));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes().first().text.startsWith(QStringLiteral("The data purge tool is a separate component")));
    EXPECT_TRUE(dialogs->boxes().first().text.contains(QStringLiteral("remove old records")));
}

TEST_F(MainStart, ReportListIsToldWhetherGraphsAreAllowed)
{
    addEmployee(QStringLiteral("E1")); // the reports are usable once there are employees
    started();
    QStringList calls;
    automation::ScopedFactory reporter(QStringLiteral("Tessorin.TReporter"), [&calls] {
        return std::make_shared<Recorder>(calls, QStringList{"IniFile", "AppTitle", "AllowGraph", "UserCode"},
                                          QStringList{"wpShowReportList"});
    });
    // The report list is told about graphs according to the state of this menu item. Disabling the
    // item by hand is therefore enough to get AllowGraph=false.
    form->MenuItemByName(QStringLiteral("mnuCreateNewGraph"))->setEnabled(false);
    testsupport::click(form->findChild<QToolButton *>(QStringLiteral("tbnRepGph")));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("IniFile=Reraru.Ini"), QStringLiteral("AppTitle=Kestrum"), QStringLiteral("AllowGraph=false"),
                                  QStringLiteral("UserCode=tester"), QStringLiteral("wpShowReportList()")}));
}

TEST_F(MainStart, OutsideMenuItemsHandTheirWorkToTheirComponents)
{
    addEmployee(QStringLiteral("E7")); // the letters and reports are usable once there are employees
    started();
    // "Edit Employee Schemes" is hidden until the user shows its button: on the Company bar,
    // in ToolBar Management; the program started again has the item in the Settings menu.
    dialogs->clear();
    // The choice of buttons takes effect at the next start, as the message in the editor says, so
    // the window is destroyed and started again before the item is looked up.
    showButtonOnBar(QStringLiteral("Company"), QStringLiteral("Employee Schemes"));
    form.reset();
    started();
    // Gives the commands a current employee without an open screen. ShowTemplateList receives the
    // number as its argument, so its log entry reads "ShowTemplateList(E7)".
    TfrmMainForm::RegisterCurrentStaffNo([] { return QStringLiteral("E7"); });
    // The destructor takes the function back also when an ASSERT_ leaves the test early.
    struct Unregister
    {
        ~Unregister() { TfrmMainForm::RegisterCurrentStaffNo({}); }
    } unregister;
    // Each row names the menu item, the component it must create, the properties and the method
    // that component offers, and the full log expected. The log fixes the order as well: the
    // properties first, then the method. An entry shows a name as the recorder registered it,
    // hence both IniFile and Inifile.
    const struct
    {
        const char *item;
        const char *progId;
        QStringList properties;
        const char *method;
        QStringList calls;
    } cases[] = {
        {"ChangePassword1", "Halvric.PasswordObject", {"IniFile", "Product"}, "LoadChangePassword",
         {"IniFile=Reraru.Ini", "Product=Kestrum", "LoadChangePassword()"}},
        {"mnuContactPelmora", "Halvric.ContactUsObject", {"Inifile"}, "LoadContactUsForm", {"Inifile=Reraru.Ini", "LoadContactUsForm()"}},
        {"mnuOther", "Brolleck.BrolleckObject", {"IniFile", "Product", "MasterTable", "DatabaseType", "RefNumber"}, "ShowTemplateList",
         {"IniFile=Reraru.Ini", "Product=Kestrum", "MasterTable=master", "DatabaseType=Employee", "RefNumber=StaffNo", "ShowTemplateList(E7)"}},
        {"NewLetter", "Brolleck.BrolleckObject", {"IniFile", "Product", "MasterTable", "DatabaseType", "RefNumber"}, "CreateNewTemplate",
         {"IniFile=Reraru.Ini", "Product=Kestrum", "MasterTable=master", "DatabaseType=Employee", "RefNumber=StaffNo", "CreateNewTemplate()"}},
        {"mnuCreateNewReport", "Tessorin.TRepWizard", {"IniFile", "AppTitle", "DatabaseType"}, "wpShowReportWizard",
         {"IniFile=Reraru.Ini", "AppTitle=Kestrum", "DatabaseType=Employee", "wpShowReportWizard()"}},
        {"mnuCreateNewGraph", "Tessorin.GraphWizard", {"IniFile", "AppName"}, "LoadChartWizard",
         {"IniFile=Reraru.Ini", "AppName=Kestrum", "LoadChartWizard()"}},
        {"mnuEdtScheme", "Dobrennic.Dobrennic", {"Addemployee"}, "view", {"Addemployee=false", "view()"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        QStringList calls;
        // The factory refers to the log and the row of this pass. It is declared after the log and
        // so goes out of scope before it.
        automation::ScopedFactory component(QLatin1String(c.progId), [&calls, &c] {
            return std::make_shared<Recorder>(calls, c.properties, QStringList{QLatin1String(c.method)});
        });
        QAction *item = form->MenuItemByName(QLatin1String(c.item));
        ASSERT_NE(item, nullptr);
        dialogs->clear();
        testsupport::chooseMenuItem(form->menuBar(), item);
        EXPECT_EQ(calls, c.calls);
        EXPECT_TRUE(dialogs->boxes().isEmpty());
    }
    // The restart must have moved the item into this menu and not just made it visible somewhere
    // else.
    EXPECT_TRUE(form->MenuByName(QStringLiteral("mnuCompany"))->actions().contains(form->MenuItemByName(QStringLiteral("mnuEdtScheme"))))
        << "the Company bar's item is in the Settings menu";
    // The button shown on the Company bar runs the same command.
    QStringList calls;
    automation::ScopedFactory wizard(QStringLiteral("Dobrennic.Dobrennic"), [&calls] {
        return std::make_shared<Recorder>(calls, QStringList{QStringLiteral("Addemployee")}, QStringList{QStringLiteral("view")});
    });
    TNavItemList *list = nullptr;
    int index = -1;
    // Finds the item by its number and returns the list that holds it and its row. Both are needed
    // to click it the way a user does.
    ASSERT_TRUE(form->FindNavigationItem(1150, list, index));
    TMerovelNav *nav = form->NavigationBar();
    const int group = nav->groupOfList(list->objectName());
    ASSERT_GE(group, 0);
    // The rows of a closed group cannot be clicked, so its button is pressed first and the open
    // group is checked before the row is used.
    QTest::mouseClick(nav->groupButton(group), Qt::LeftButton);
    ASSERT_EQ(nav->openGroupIndex(), group);
    testsupport::clickRow(list->view(), list->view()->model()->index(index, 0));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("Addemployee=false"), QStringLiteral("view()")}));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_F(MainStart, HomePageItemOpensTheSitesAddressInTheBrowser)
{
    started();
    QStringList opened;
    bool browserFound = true;
    // Takes the place of opening a real browser and decides, through browserFound, whether one was
    // there.
    mainShell().openUrl = [&opened, &browserFound](const QString &url) {
        opened << url;
        return browserFound;
    };
    QAction *item = form->MenuItemByName(QStringLiteral("W1"));
    ASSERT_NE(item, nullptr);
    testsupport::chooseMenuItem(form->menuBar(), item);
    // The address is changed between two choices in the same window. The second one uses it at
    // once, so the command reads the setting each time and falls back to the built-in address when
    // there is none.
    globalIni().writeString(QStringLiteral("WebLocation"), QStringLiteral("HomePage"), QStringLiteral("https://intranet.example/hr"));
    testsupport::chooseMenuItem(form->menuBar(), item);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://www.pelmora.com/"), QStringLiteral("https://intranet.example/hr")}));
    EXPECT_TRUE(dialogs->boxes().isEmpty());

    // No browser to open it: the user is told, with the address to open elsewhere.
    browserFound = false;
    testsupport::chooseMenuItem(form->menuBar(), item);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, HomePageNotOpenedText(QStringLiteral("https://intranet.example/hr")));
    EXPECT_TRUE(dialogs->boxes().first().text.contains(QStringLiteral("https://intranet.example/hr")));
}

TEST_F(MainStart, PrintSetupItemShowsThePrinterDialog)
{
    started();
    QStringList shown;
    // The dialog is modal, so the menu command does not return until it is closed. The timer keeps
    // running in the dialog's own event loop, records what it finds and closes it.
    QTimer cancel;
    cancel.setInterval(5);
    QStringList accepts;
    QObject::connect(&cancel, &QTimer::timeout, [&shown, &accepts] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            shown << dialog->objectName() << dialog->windowTitle();
            // It sets the printer up and prints nothing: its button says so.
            for (QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>()) {
                for (QAbstractButton *button : box->buttons()) {
                    if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                        accepts << button->text();
                }
            }
            dialog->reject();
        }
    });
    cancel.start();
    QAction *item = form->MenuItemByName(QStringLiteral("mnuPrintSetup"));
    ASSERT_NE(item, nullptr);
    testsupport::chooseMenuItem(form->menuBar(), item);
    cancel.stop();
    // One pair of texts means that the dialog appeared once: the first tick that found it also
    // closed it.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("PrnSetupDlg"), QStringLiteral("Print Setup")}));
    EXPECT_EQ(accepts, QStringList{QStringLiteral("OK")});
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_F(MainStart, DiaryIsShownWhenRunningAndStartedOtherwise)
{
    // This call must stay above the local list of the same name, which hides the fixture's method
    // for the rest of the test.
    started();
    // The diary program installed in the central program folder.
    const QString programs = testenv::newDir(QStringLiteral("programs"));
    IniFile(QStringLiteral("Zelquor.INI")).writeString(QStringLiteral("PROGRAM"), QStringLiteral("PATH"), programs);
    // An empty file is enough: the command only has to find the program, and starting it goes to
    // the function below.
    testenv::writeFile(paths::join(programs, QStringLiteral("DIARY.EXE")), QByteArray());
    QStringList started;
    bool running = false;
    // What starting the program returns: 42 passes without a box, while 2 further down gives the
    // failure box with that number and the program's path.
    int result = 42;
    // Answers whether a window with the diary's title was found and brought forward. While running
    // is true the command stops there, so the count of started programs stays at 1.
    mainShell().showWindowByTitle = [&running](const QString &title) { return title == QLatin1String("Ostravel") && running; };
    mainShell().startProgram = [&started, &result](const QString &program, const QStringList &) {
        started << program;
        return result;
    };
    testsupport::click(form->findChild<QToolButton *>(QStringLiteral("tbnDiary")));
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(started.first().endsWith(QStringLiteral("DIARY.EXE"), Qt::CaseInsensitive));
    running = true;
    testsupport::click(form->findChild<QToolButton *>(QStringLiteral("tbnDiary")));
    EXPECT_EQ(started.size(), 1);
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    running = false;
    result = 2;
    testsupport::click(form->findChild<QToolButton *>(QStringLiteral("tbnDiary")));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, ProgramStartFailureText(2, started.last()));
}

TEST_F(MainStart, DiaryNotInstalledSaysSoInPlainWords)
{
    started(); // the new site has no diary program
    QStringList started;
    mainShell().startProgram = [&started](const QString &program, const QStringList &) {
        started << program;
        return 2;
    };
    testsupport::click(form->findChild<QToolButton *>(QStringLiteral("tbnDiary")));
    // The program is looked for before it is started. That way the user gets a plain message and
    // not the failure text with a number that a failed start gives.
    EXPECT_TRUE(started.isEmpty());
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("The diary is a separate program that is not installed on this computer."));
    EXPECT_EQ(dialogs->boxes().first().icon, DialogService::Information);
}

TEST_F(MainStart, SettingsSubmenusTheCompanyBarEmptiedAreHidden)
{
    started();
    QMenu *settings = form->MenuByName(QStringLiteral("mnuCompany"));
    ASSERT_NE(settings, nullptr);
    // The Company bar's training items head the Settings menu; their own submenu is left empty.
    EXPECT_TRUE(settings->actions().contains(form->MenuItemByName(QStringLiteral("TrainingCourses1"))));
    // A submenu is hidden through the action that stands for it in the menu above, so that action
    // is what has to be asked.
    EXPECT_FALSE(form->MenuByName(QStringLiteral("CompanyTraining1"))->menuAction()->isVisible());
    // A submenu that keeps an item stays.
    EXPECT_TRUE(form->MenuByName(QStringLiteral("CompanyPay1"))->menuAction()->isVisible());
}

TEST_F(MainStart, AbsenceReporterStartsTheProgramBesideKestrum)
{
    const QString program = testenv::newDir(QStringLiteral("program"));
    // The file has to lie in the program folder before the start; the item is expected to be
    // visible from then on.
    testenv::writeFile(program + QStringLiteral("/absences"), QByteArray());
    paths::setProgramDir(program);
    // The program folder is a setting of the whole process, so it is put back also when an ASSERT_
    // ends the test early.
    struct ProgramDirBack
    {
        ~ProgramDirBack() { paths::setProgramDir({}); }
    } programDirBack;
    started();
    dialogs->clear();
    QStringList calls;
    mainShell().startProgram = [&calls](const QString &path, const QStringList &arguments) {
        calls << path + QLatin1Char('|') + arguments.join(QLatin1Char(' '));
        return 42;
    };
    QAction *item = form->MenuItemByName(QStringLiteral("mnuAbsrep"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isVisible());
    // The reporter reports on employees: usable once there are some. The office's first
    // employee, and the program started again finds it.
    EXPECT_FALSE(item->isEnabled());
    addEmployee(QStringLiteral("E1"));
    // The running window does not notice the new row; only a new start finds the employee and
    // enables the item.
    form.reset();
    started();
    dialogs->clear();
    // The old pointer belonged to the window just destroyed, so the item is looked up again in the
    // new one.
    item = form->MenuItemByName(QStringLiteral("mnuAbsrep"));
    ASSERT_NE(item, nullptr);
    testsupport::chooseMenuItem(form->menuBar(), item);
    // The program beside Kestrum, without arguments; nothing is shown.
    EXPECT_EQ(calls, QStringList{QDir(program).filePath(QStringLiteral("absences")) + QLatin1Char('|')});
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_F(MainStart, ClosingAsksAndNoKeepsTheDatabaseOpen)
{
    started();
    // The answer is queued before close(), which asks its question and waits for the answer inside
    // the call.
    dialogs->enqueue(DialogService::No);
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(employee().connected());
    EXPECT_EQ(dialogs->boxes().last().text, MessageText(622) + QStringLiteral(" Kestrum?"));
    dialogs->enqueue(DialogService::Yes);
    form->close();
    // Closing hides the window but does not delete it, since the fixture still owns it. It can
    // therefore be asked whether it is visible.
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(employee().connected());
}

TEST_F(MainStart, AdministratorOnlyCommandsRefuseOtherUsers)
{
    started();
    // The name changes after the start, so the refusal shows that the command looks at the current
    // user when it runs and not at the one who started the program.
    SaveCurrentUserName(QStringLiteral("clerk"));
    EXPECT_TRUE(form->RunOutsideCommand(QStringLiteral("mnuUserMaintenance")));
    ASSERT_FALSE(dialogs->boxes().isEmpty());
    EXPECT_EQ(dialogs->boxes().last().text, MessageHeading(754) + MessageText(754));
}

TEST_F(MainStart, NewAbsenceEntryChecksTheTableRightsFirst)
{
    addEmployee(QStringLiteral("E1")); // the menu item is usable once there are employees
    // The site shows the item: its switch in Global.ini, as Site Switches writes it.
    globalIni().writeBool(QStringLiteral("mnuNewAbsences"), QStringLiteral("on"), true);
    started();
    // The rights below are granted to this code and looked up under it. The window opened with the
    // usual rights, so the menu item itself stays usable and the check on the table decides.
    form->SecurityCode = QStringLiteral("CLERK");
    int opened = 0;
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuNewAbsences"), [&opened](TfrmMainForm &) { ++opened; });
    const struct
    {
        const char *rights;
        bool opens;
    } cases[] = {{nullptr, true}, {"Full", true}, {"Read Only", false}, {"NONE", false}, {"update only", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rights ? c.rights : "no row");
        // Removes what the case before granted, so that exactly one row, or none, applies.
        central().execute(QStringLiteral("delete from tSecTbl"));
        if (c.rights)
            testsupport::grantTableRights(central(), QStringLiteral("CLERK"), QStringLiteral("Absence"), QLatin1String(c.rights));
        // The user chooses View > New Absence Entry (its command registered).
        opened = 0;
        dialogs->clear();
        QAction *item = form->MenuItemByName(QStringLiteral("mnuNewAbsences"));
        ASSERT_NE(item, nullptr);
        testsupport::chooseMenuItem(form->menuBar(), item);
        EXPECT_EQ(opened, c.opens ? 1 : 0);
        EXPECT_EQ(dialogs->boxes().size(), c.opens ? 0 : 1);
        if (!c.opens && !dialogs->boxes().isEmpty()) {
            EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("You do not have sufficient Security Rights to view this screen"));
        }
    }
}

// The first start sizes the window to the screen it runs on, and the window opens at that
// size every start; a size the user chose later is kept.
TEST_F(MainStart, TheFirstStartSizesTheWindowToItsScreen)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Read before the window exists, so these values come from setting up the site and not from
    // the window.
    EXPECT_EQ(reraru().readInteger(QStringLiteral("Resolution"), QStringLiteral("Width"), 0), available.width());
    EXPECT_EQ(reraru().readInteger(QStringLiteral("Resolution"), QStringLiteral("Height"), 0), available.height());
    started();
    QApplication::processEvents();
    // As large as the screen leaves room for (the window's frame, known only once shown, aside).
    EXPECT_LE(form->width(), available.width());
    EXPECT_GE(form->width(), available.width() - 16);
    EXPECT_GE(form->height(), available.height() - 60);

    IniFile settings = reraru();
    // 640 stands for a width that the user chose later. Writing the first-start size again must
    // leave an existing entry alone.
    settings.writeInteger(QStringLiteral("Resolution"), QStringLiteral("Width"), 640);
    WriteFirstStartWindowSize(settings);
    EXPECT_EQ(reraru().readInteger(QStringLiteral("Resolution"), QStringLiteral("Width"), 0), 640);
    // A default QSize is invalid, with -1 for width and height, so the built-in 800 by 600 is
    // used.
    EXPECT_EQ(FirstStartWindowSize(QSize()), QSize(800, 600)); // no screen known
}

TEST_F(MainStart, ChangedResolutionClosesScreensOnlyWhenTheUserAgrees)
{
    TfrmMainForm::RegisterScreen(590, QStringLiteral("frmEmpDts"), screen(QStringLiteral("frmEmpDts")));
    started();
    // False means that the resolution was not changed, and no question is asked. With true the
    // user decides: No keeps the one open screen, Yes closes it.
    form->AfterUserPreferences(false);
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    dialogs->enqueue(DialogService::No);
    form->AfterUserPreferences(true);
    EXPECT_EQ(children().size(), 1);
    EXPECT_EQ(dialogs->boxes().last().text,
              MessageText(609) + QLatin1Char(' ') + MessageText(610) + QLatin1Char(' ') + MessageText(611));
    dialogs->enqueue(DialogService::Yes);
    form->AfterUserPreferences(true);
    QApplication::processEvents();
    EXPECT_TRUE(children().isEmpty());
}

TEST_F(MainStart, TheDatabaseBrowserWindowChoosesTheSelectedRow)
{
    const QList<DatabaseListEntry> entries = {{QStringLiteral("Default"), QStringLiteral("Default company"), QStringLiteral("/a")},
                                              {QStringLiteral("Branch"), QStringLiteral("Branch office"), QStringLiteral("/b")}};
    TfrmDBBrowser dialog(entries);
    DatabaseListEntry chosen;
    // Chosen returns true only with a selected row, and the window selects the first one by
    // itself. Rows count from 0, so selecting row 1 gives Branch with its own location.
    ASSERT_TRUE(dialog.Chosen(chosen));
    EXPECT_EQ(chosen.name, QStringLiteral("Default")); // the current database is selected
    dialog.Grid()->selectRow(1);
    ASSERT_TRUE(dialog.Chosen(chosen));
    EXPECT_EQ(chosen.location, QStringLiteral("/b"));
    EXPECT_EQ(dialog.Grid()->rowCount(), 2);
}

// The window says what the choice is for: opening a database, or the database an employee
// moves into.
TEST_F(MainStart, TheDatabaseBrowserWindowSaysWhatItChoosesFor)
{
    InstallDatabaseBrowserUi();
    const QList<DatabaseListEntry> entries = {{QStringLiteral("North"), QStringLiteral("North Ltd"), QStringLiteral("/n")}};
    const struct
    {
        DatabaseChoiceText text;
        const char *title, *prompt;
    } cases[] = {
        {{}, "Open Database", "Choose the employee database to open:"},
        {{QStringLiteral("Transfer Employee"), QStringLiteral("Choose the employee database to move the employee into:")},
         "Transfer Employee", "Choose the employee database to move the employee into:"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        QString title, prompt;
        // Arranged before the choice starts, because ChooseDatabase waits in the modal window. The
        // texts are copied while that window exists, and the rejection makes the function return
        // false.
        testsupport::whenModal([&](QWidget *w) {
            auto *browser = qobject_cast<TfrmDBBrowser *>(w);
            ASSERT_NE(browser, nullptr);
            title = browser->windowTitle();
            prompt = browser->findChild<QLabel *>(QStringLiteral("lblPrompt"))->text();
            browser->reject();
        });
        DatabaseListEntry chosen;
        EXPECT_FALSE(ChooseDatabase(entries, false, chosen, c.text));
        EXPECT_EQ(title, QLatin1String(c.title));
        EXPECT_EQ(prompt, QLatin1String(c.prompt));
    }
    SetDatabaseChooser({});
}

// The Employee Details screen as the program registers it, over the program's data modules.
class MainStartDetails : public MainStart
{
protected:
    // The base comes first: it makes the site and the connections these modules work on, and it
    // clears the registrations. Registering the employee screens before it would lose them again.
    void SetUp() override
    {
        MainStart::SetUp();
        hst = std::make_unique<TdmEmpHst>();
        dts = std::make_unique<TdmEmpDts>();
        RegisterEmployeeScreens();
    }
    // The screens use these two modules, so the window goes before them, and they in turn go
    // before the base releases the connections. The base resets the window once more, which then
    // does nothing.
    void TearDown() override
    {
        form.reset();
        dts.reset();
        hst.reset();
        MainStart::TearDown();
    }
    // Adds S0000 and up, with surnames numbered the same way. The numbers are padded to four
    // digits, so sorting them as text gives the counting order: with 1000 employees the last is
    // S0999. One transaction covers the inserts, which saves a commit for each row.
    void addEmployees(int count)
    {
        Database db;
        db.setDriverName(QStringLiteral("STANDARD"));
        db.setParams({QStringLiteral("PATH=") + ReadCurrentDatabaseLocation()});
        db.open();
        TransactionGuard guard(db);
        for (int i = 0; i < count; ++i)
            db.execute(QStringLiteral("insert into master (StaffNo, Surname) values (:s, :n)"),
                       {{QStringLiteral("s"), QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'))},
                        {QStringLiteral("n"), QStringLiteral("Name%1").arg(i, 4, 10, QLatin1Char('0'))}});
        guard.commit();
    }
    // Gives null while Employee Details is not open, so callers check it before use.
    TfrmEmpDts *details() const { return form->findChild<TfrmEmpDts *>(QStringLiteral("frmEmpDts")); }

    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dts;
};

// The organisation chart's tool button is usable once the site has an employee; the site's
// setting chooses the chart, and from the Managers screen it starts at the manager shown.
TEST_F(MainStartDetails, OrganisationChartFollowsTheSiteSetting)
{
    // This module belongs to the test and is destroyed at the end of its body, before TearDown.
    // That is why the test resets the window itself in its last line.
    auto trk = std::make_unique<TdmEmpTrk>();
    started();
    ASSERT_EQ(state(), 4);
    ASSERT_NE(tool(QStringLiteral("tbnOrgChart")), nullptr);
    EXPECT_FALSE(tool(QStringLiteral("tbnOrgChart"))->isEnabled()); // no employee yet
    form.reset();
    // The next start, with two employees on file: S0000, the manager of S0001.
    addEmployees(2);
    started();
    ASSERT_EQ(state(), 1);
    QToolButton *chartButton = tool(QStringLiteral("tbnOrgChart"));
    ASSERT_TRUE(chartButton->isEnabled());

    QStringList calls;
    automation::ScopedFactory list(QStringLiteral("Sarnov.SarnovListObject"), [&calls] {
        return std::make_shared<Recorder>(calls, QStringList{}, QStringList{"wpShowOrgList"});
    });
    automation::ScopedFactory chart(QStringLiteral("Orvandel.Organization"), [&calls] {
        return std::make_shared<Recorder>(calls, QStringList{"StaffNo", "Inifile", "Product", "DBType"},
                                          QStringList{"OpenDatabase", "RunVisio", "CloseDatabase"});
    });
    testsupport::click(chartButton); // no setting: nothing
    EXPECT_TRUE(calls.isEmpty());
    // The setting chooses the component: nothing without it, the list with 1, the chart with 2. It
    // is read at the click, so the same window shows all three.
    globalIni().writeInteger(QStringLiteral("Orgchart"), QStringLiteral("Orgchart"), 1);
    testsupport::click(chartButton);
    EXPECT_EQ(calls, QStringList{QStringLiteral("wpShowOrgList()")});
    calls.clear();

    // S0001 added on the Subordinates page of S0000, the current employee.
    globalIni().writeInteger(QStringLiteral("Orgchart"), QStringLiteral("Orgchart"), 2);
    testsupport::chooseMenuItemTagged(form->menuBar(), 861);
    QApplication::processEvents();
    auto *subordinates = form->findChild<TfrmEmpRecPage *>(QStringLiteral("frmEmpSub"));
    ASSERT_NE(subordinates, nullptr);
    // Leaving the field depends on the keyboard focus, which needs an active window.
    QApplication::setActiveWindow(subordinates->window());
    testsupport::click(subordinates->cmdAdd);
    testsupport::typeAndLeave(qobject_cast<QLineEdit *>(subordinates->FieldControl(QStringLiteral("ASubStaffNo"))), QStringLiteral("S0001"));
    testsupport::click(subordinates->cmdSave);
    // The link must be stored before the chart is tried. S0001 would otherwise have no manager on
    // file, and the later checks would fail for the wrong reason.
    ASSERT_EQ(employee().scalar(QStringLiteral("select count(*) from tEmpSub where StaffNo = 'S0000' and ASubStaffNo = 'S0001'")).toInt(), 1)
        << (dialogs->boxes().isEmpty() ? std::string() : dialogs->boxes().last().text.toStdString());
    subordinates->parentWidget()->close();
    QApplication::processEvents();
    // The Managers screen moved on to S0001: the chart starts at S0000.
    testsupport::chooseMenuItemTagged(form->menuBar(), 860);
    QApplication::processEvents();
    auto *managers = form->findChild<TfrmEmpRecPage *>(QStringLiteral("frmEmpSup"));
    ASSERT_NE(managers, nullptr);
    // Moves from S0000 to S0001, whose manager was just saved, so the screen has exactly one
    // record. The chart must then get S0000, the manager in that record, and not S0001, the
    // employee selected.
    testsupport::click(managers->navEmpDetails->button(DBNavigator::nbNext));
    ASSERT_EQ(managers->RecordQuery()->recordCount(), 1);
    testsupport::click(chartButton);
    EXPECT_EQ(calls, (QStringList{"StaffNo=S0000", "Inifile=Reraru.Ini", "Product=Kestrum", "DBType=Employee", "OpenDatabase()", "RunVisio()",
                                  "CloseDatabase()"}));
    // The Managers screen shows S0000 again.
    ASSERT_TRUE(managers->RecordQuery()->active());
    EXPECT_EQ(managers->RecordQuery()->fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("S0000"));
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().first().text.toStdString();
    form.reset();
}

TEST_F(MainStartDetails, TheStartOpensEmployeeDetailsOnTheEmployeeList)
{
    addEmployees(1000);
    started();
    EXPECT_EQ(children(), QStringList{QStringLiteral("frmEmpDts")});
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    EXPECT_EQ(state(), 1);
    ASSERT_TRUE(dmEmpDts->qryEmpDts.active());
    EXPECT_EQ(dmEmpDts->qryEmpDts.recordCount(), 1000);
    // The count and the commands that pass the current employee see the list the screen shows.
    EXPECT_EQ(CountEmployeeList(employee(), QString()), 1000);
    EXPECT_EQ(form->PanelText(QStringLiteral("pnlMainCount")), MessageText(586) + QStringLiteral(" 1000"));
    TfrmEmpDts *screen = details();
    ASSERT_NE(screen, nullptr);
    screen->DBNavigator->button(::DBNavigator::nbLast)->click();
    // Moving in the screen's navigator moves the shared query of the module too, so commands that
    // take the current employee from it follow the screen.
    EXPECT_EQ(dmEmpDts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("S0999"));
    EXPECT_TRUE(screen->edtPostName->text().startsWith(QStringLiteral("S0999")));

    // The menu and the navigation bar keep the one screen.
    testsupport::chooseMenuItem(form->menuBar(), form->MenuItemByName(QStringLiteral("mnuEmployeeDetails")));
    TNavItemList *list = nullptr;
    int index = -1;
    ASSERT_TRUE(form->FindNavigationItem(590, list, index));
    list->clickItem(index);
    QApplication::processEvents();
    // The same pointer as before shows that neither the menu nor the navigation bar made a second
    // screen or replaced the first.
    EXPECT_EQ(details(), screen);
    EXPECT_EQ(children(), QStringList{QStringLiteral("frmEmpDts")});
    // Closed by the user, the menu opens it again.
    screen->close();
    QApplication::processEvents();
    EXPECT_TRUE(children().isEmpty());
    testsupport::chooseMenuItem(form->menuBar(), form->MenuItemByName(QStringLiteral("mnuEmployeeDetails")));
    QApplication::processEvents();
    EXPECT_EQ(children(), QStringList{QStringLiteral("frmEmpDts")});
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_F(MainStartDetails, AFreshSiteOpensEmployeeDetailsEmptyReadyForAdd)
{
    started();
    EXPECT_EQ(state(), 4);
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    TfrmEmpDts *screen = details();
    ASSERT_NE(screen, nullptr);
    // The screen must be usable although there is no employee to show, because adding the first
    // one starts here.
    EXPECT_TRUE(screen->isEnabled());
    EXPECT_TRUE(screen->cmdAdd->isEnabled());
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

// On an empty site, cancelling the first employee or closing Employee Details leaves the site as
// the start made it: the set-up items stay usable and the menu opens Employee Details again.
TEST_F(MainStartDetails, AnEmptySiteStaysUsableAfterCancelAndAfterClosingDetails)
{
    started();
    ASSERT_EQ(state(), 4);
    QAction *company = form->MenuItemByName(QStringLiteral("mnuCompanyInformation"));
    QAction *detailsItem = form->MenuItemByName(QStringLiteral("mnuEmployeeDetails"));
    ASSERT_NE(company, nullptr);
    ASSERT_NE(detailsItem, nullptr);
    EXPECT_TRUE(company->isEnabled());
    TfrmEmpDts *screen = details();
    ASSERT_NE(screen, nullptr);
    // The duplicate search finds nobody: a new person.
    screen->RunDuplicateSearch = [] { return TfrmEmpDts::DuplicateSearchResult{}; };
    // Add runs the duplicate search first. With an empty result it goes on to the new employee,
    // which state 8 shows; Cancel must then lead back to 4, the state of an empty site.
    QTest::mouseClick(screen->cmdAdd, Qt::LeftButton);
    EXPECT_EQ(state(), 8);
    QTest::mouseClick(screen->cmdCancel, Qt::LeftButton);
    EXPECT_EQ(state(), 4);
    EXPECT_TRUE(company->isEnabled());
    EXPECT_TRUE(detailsItem->isEnabled());

    screen->close();
    QApplication::processEvents();
    EXPECT_TRUE(children().isEmpty());
    EXPECT_TRUE(company->isEnabled());
    ASSERT_TRUE(detailsItem->isEnabled());
    testsupport::chooseMenuItem(form->menuBar(), detailsItem);
    QApplication::processEvents();
    EXPECT_EQ(children(), QStringList{QStringLiteral("frmEmpDts")});
    ASSERT_NE(details(), nullptr);
    EXPECT_TRUE(details()->cmdAdd->isEnabled());
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().first().text.toStdString();
}

// The last employee deleted and Employee Details closed: the menu item and the navigation item
// still open it, ready for the first employee, and so does choosing the database again.
TEST_F(MainStartDetails, AfterTheLastEmployeeIsDeletedEmployeeDetailsOpensAgainForTheFirst)
{
    addEmployees(1);
    started();
    ASSERT_EQ(state(), 1);
    TfrmEmpDts *screen = details();
    ASSERT_NE(screen, nullptr);
    dialogs->enqueue(QStringLiteral("Delete")); // the word typed to confirm
    dialogs->enqueue(ScriptedDialogService::Yes);
    QTest::mouseClick(screen->cmdDelete, Qt::LeftButton);
    ASSERT_EQ(employee().scalar(QStringLiteral("select count(*) from master")).toInt(), 0);
    // State 2 holds only while the screen is still open after the deletion. Closing it gives 4,
    // which the lambda below checks before each reopening.
    EXPECT_EQ(state(), 2);
    dialogs->clear();

    QAction *menu = form->MenuItemByName(QStringLiteral("mnuEmployeeDetails"));
    TNavItemList *list = nullptr;
    int index = -1;
    ASSERT_TRUE(form->FindNavigationItem(590, list, index));
    QString opened;
    // Closes the screen, checks that the ways back are usable, opens it in the given way and
    // checks that Add is ready. An ASSERT_ in here ends only the lambda, and the trace names the
    // way that failed.
    const auto reopened = [&](const char *how, const std::function<void()> &open) {
        SCOPED_TRACE(how);
        details()->close();
        QApplication::processEvents();
        // Processing events alone does not carry out a deferred deletion requested at this level.
        // Without this line details() could still find the closed screen and not the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(children().isEmpty());
        EXPECT_EQ(state(), 4);
        EXPECT_TRUE(menu->isEnabled());
        // The images come in pairs, the even index for the usable item and the odd one for the
        // greyed one.
        EXPECT_EQ(list->navigationItemImageIndex(index) % 2, 0) << "the navigation item is greyed";
        open();
        QApplication::processEvents();
        EXPECT_EQ(children(), QStringList{QStringLiteral("frmEmpDts")});
        ASSERT_NE(details(), nullptr);
        EXPECT_TRUE(details()->cmdAdd->isEnabled());
        EXPECT_EQ(state(), 4);
        EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().first().text.toStdString();
    };
    reopened("menu", [&] { testsupport::chooseMenuItem(form->menuBar(), menu); });
    reopened("navigation item", [&] {
        QListWidget *view = list->view();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(view->item(index)).center());
    });
    // Open Database, the current database chosen again in the browser.
    SetDatabaseChooser([](const QList<DatabaseListEntry> &entries, bool, DatabaseListEntry &chosen) {
        // value(0) gives an empty entry when the list is empty, where first() would not be
        // allowed.
        chosen = entries.value(0);
        return true;
    });
    reopened("Open Database", [&] { testsupport::chooseMenuItem(form->menuBar(), form->MenuItemByName(QStringLiteral("mnuOpenDatabase"))); });

    // The first employee added on the reopened screen.
    details()->RunDuplicateSearch = [] { return TfrmEmpDts::DuplicateSearchResult{}; };
    QTest::mouseClick(details()->cmdAdd, Qt::LeftButton);
    EXPECT_EQ(state(), 8);
}

// Employee Details opens maximised in the MDI area without ever having a native window of its
// own: made as a window of its own, its window would only be destroyed again on adoption.
TEST_F(MainStartDetails, EmployeeDetailsOpensMaximisedWithoutANativeWindowOfItsOwn)
{
    // Counts the native windows made under the name Qt gives to the window of the widget
    // frmEmpDts. The filter is installed before the start, because a window made and destroyed
    // during the start leaves no trace afterwards.
    struct SurfaceCount : QObject
    {
        int made = 0;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::PlatformSurface && watched->objectName() == QLatin1String("frmEmpDtsWindow")
                && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated)
                ++made;
            return false;
        }
    } surfaces;
    qApp->installEventFilter(&surfaces);
    addEmployees(2);
    started();
    qApp->removeEventFilter(&surfaces);
    ASSERT_EQ(children(), QStringList{QStringLiteral("frmEmpDts")});
    EXPECT_EQ(surfaces.made, 0);
    // internalWinId only looks; winId would create the native window that must not exist.
    EXPECT_FALSE(details()->internalWinId());
    EXPECT_TRUE(details()->isMaximized());
    EXPECT_TRUE(form->MDIArea()->subWindowList().first()->isMaximized());
}

// With Employee Details open maximised in a 1024 x 768 window, the mouse chooses from every
// menu of the bar: the title opens the menu, the item under the pointer lights up and the click
// runs it (a submenu's item through its submenu).
TEST_F(MainStartDetails, TheMouseChoosesFromTheMenusOverMaximisedEmployeeDetails)
{
    addEmployees(2);
    started();
    ASSERT_EQ(children(), QStringList{QStringLiteral("frmEmpDts")});
    form->resize(1024, 768);
    QApplication::processEvents();
    ASSERT_TRUE(form->MDIArea()->subWindowList().first()->isMaximized());
    QMenuBar *bar = form->menuBar();

    struct Case
    {
        const char *menu;
        QStringList path; // the submenus, then the item
    };
    const Case cases[] = {
        {"mnuEdit", {"mnuSort", "mnuSurname"}},                  // View
        {"mnuView", {"mnuRenumberEmployee"}},                    // Tools (its question answered No)
        {"mnuEmployee", {"mnuPersonnel", "mnuEmployeeDetails"}}, // Staff
    };
    // Takes the path one step at a time. For View, the click on the title opens the menu, mnuSort
    // lights up and is clicked to open its submenu, and mnuSurname lights up there. The loop
    // leaves menu at the last open menu and item at the entry to choose, which the click below
    // then runs.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.menu);
        QMenu *menu = form->MenuByName(QLatin1String(c.menu));
        ASSERT_NE(menu, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(menu->isVisible());
        ASSERT_EQ(QApplication::activePopupWidget(), menu);
        QAction *item = nullptr;
        for (const QString &name : c.path) {
            item = form->MenuItemByName(name);
            ASSERT_NE(item, nullptr) << name.toStdString();
            ASSERT_TRUE(item->isEnabled()) << name.toStdString();
            // The position counts from the corner of the menu that holds the item, so it must be
            // taken before menu moves on to the submenu.
            const QPoint at = menu->actionGeometry(item).center();
            QTest::mouseMove(menu, at);
            EXPECT_EQ(menu->activeAction(), item) << name.toStdString() << " is not lit under the pointer";
            if (item->menu()) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, at);
                menu = item->menu();
                ASSERT_TRUE(menu->isVisible()) << name.toStdString();
            }
        }
        QSignalSpy chosen(item, &QAction::triggered);
        // Queued before the click, because renumbering asks its question while the click is being
        // handled and would otherwise have no answer.
        dialogs->enqueue(ScriptedDialogService::No);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        QApplication::processEvents();
        EXPECT_EQ(chosen.count(), 1);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        dialogs->clear();
    }
    // The sorting chosen in the first case is still in force after the other two menus, and
    // choosing Employee Details again did not open a second screen.
    EXPECT_EQ(form->CurrentSortItem(), QStringLiteral("mnuSurname"));
    EXPECT_EQ(children(), QStringList{QStringLiteral("frmEmpDts")});
}

} } // namespace KESTRUM_UNITY_ID
