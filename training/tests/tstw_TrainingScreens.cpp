/*
 * Drives the training and Hay evaluation screens through their own buttons and boxes, then checks
 * both the datasets behind them and the tables, once per database kind. Each fixture builds the
 * data modules and seed rows first, opens screens over them, and deletes the screens before the
 * modules they use. A click that opens a modal dialog does not return until the dialog closes, so
 * the steps inside it are handed to whenModal, or to a dialog hook, before the click. Message
 * boxes are answered from a queue and recorded, and the tests read them back. The manager and Hay
 * fixtures extend the plain training fixture, while a separate one runs on a site made by the
 * program's first start.
 */
#include "uDBBrowser.h"
#include "MainWindowStart.h"
#include "Clock.h"
#include "UnityId.h"
#include "DBGrid.h"
#include "forms/fCmpHay.h"
#include "forms/fCmpJobEval.h"
#include "forms/fCmpTCrs.h"
#include "forms/fEmpHEval.h"
#include "forms/fEmpHPref.h"
#include "forms/fHEDown.h"
#include "uHaySiteFiles.h"
#include "forms/fHEUp.h"
#include "uHayFiles.h"
#include "d_EmpTrk.h"
#include "forms/fPrint.h"
#include "forms/fexcel.h"
#include "forms/uGridPrint.h"
#include "forms/fCmpTJob.h"
#include "forms/fCmpTSub.h"
#include "forms/fEmpTCom.h"
#include "forms/fEmpTOv.h"
#include "forms/fEmpTCrs.h"
#include "forms/fEmpTPl.h"
#include "forms/List.h"
#include "forms/Popuplist.h"
#include "forms/fEmpTrn.h"
#include "forms/fEmpTrnMulti.h"
#include "forms/fSchTrn.h"
#include "forms/fSelRep.h"
#include "forms/fSelSingleDate.h"
#include "forms/fTrnMan.h"
#include "uTrnReports.h"
#include "forms/fViewTrn.h"
#include "forms/uTrainingScreens.h"
#include "forms/zqSetStatesUi.h"

#include "Common.h"
#include "GanttChart.h"
#include "forms/fSchDialogs.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "Database.h"
#include "Automation.h"
#include "DbTestEnv.h"
#include "ExcelApplication.h"
#include "TestEnv.h"
#include "Workbook.h"
#include "uShared.h"
#include "Field.h"
#include "IniFile.h"
#include "LayoutChecks.h"
#include "ModalWindows.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "TestSite.h"
#include "UserInput.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_GblHR.h"
#include "dHelp.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/fMainForm.h"
#include "logfile.h"
#include "uConnect.h"
#include "uConnections.h"
#include "uLocks.h"
#include "uMessages.h"
#include "uSettings.h"
#include "SecurityRights.h"
#include "FirstStartSite.h"
#include "uFirstStart.h"
#include "uPreferences.h"
#include "uUserAdmin.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QHeaderView>
#include <QTableWidget>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// Shows the main window and waits for its start to finish: its menu items follow the state the
// start finds (employees on file or not).
void showStarted(TfrmMainForm &form)
{
    // The result is expected, not asserted, so a start that does not finish is reported as a
    // failure and the calling test still goes on to its own checks.
    EXPECT_TRUE(testsupport::showStarted(form));
}

// A pick-list entry added as a user adds one: a value typed for the list, confirmed.
void addPickListEntry(ScriptedDialogService &dialogs, const QString &list, const QString &entry)
{
    // The answer has to be queued before the call, because the question is asked inside
    // AddLookupEntry. The clear() at the end drops the recorded question, so a test that later
    // counts boxes starts from none.
    dialogs.enqueue(DialogService::Yes);
    // A failed ASSERT returns from this helper alone: the calling test runs on, and the clear()
    // below is skipped.
    ASSERT_TRUE(AddLookupEntry(list, entry)) << entry.toStdString();
    dialogs.clear();
}


// The main window as the record screens find it: by name, with its rights component and
// status bar panels.
struct FakeMainWindow
{
    // The object names are the contract here: screens look the window, its rights component and
    // its panels up by these strings, so renaming one here breaks the lookup without a compile
    // error.
    FakeMainWindow()
    {
        window.setObjectName(QStringLiteral("frmMainForm"));
        rights = new TzqSetStatesUi(&window);
        rights->setObjectName(QStringLiteral("zqSetStates"));
        window.statusBar()->setObjectName(QStringLiteral("stbKestrum"));
        for (const char *name : {"pnlSubCount", "pnlMainCount"}) {
            // The labels are children of the status bar, and so of the window, which deletes them
            // with itself.
            auto *panel = new QLabel(window.statusBar());
            panel->setObjectName(QString::fromLatin1(name));
            window.statusBar()->addPermanentWidget(panel);
        }
    }
    QMainWindow window;
    // Owned by the window through its parent, so the pointer lives exactly as long as the window
    // member and must not be deleted here.
    TzqSetStatesUi *rights;
};

// Base fixture for the screens over a site with three employees: E1 Adams, E2 Brown and E3 Clark.
// GetParam() picks the database kind. The catalogue of courses lives in the global HR database,
// reached with hr(), and the employees' plans and history in the employee database, reached with
// emp().
class TrainingScreens : public testsupport::DriverSiteTest
{
protected:
    // The catalogue and pick lists are written and read through hr(), so the site is asked for
    // together with its system databases.
    testsupport::SiteOptions siteOptions() const override { return {.systemDatabases = true}; }

    void SetUp() override
    {
        // Runs first because the site and the dialogs object used further down come from the base
        // fixture.
        DriverSiteTest::SetUp();
        // The locks the tests plant belong to BOB, so the current user needs a different name for
        // them to count as another user's.
        SaveCurrentUserName(QStringLiteral("ANNE"));
        LanguageCode = QStringLiteral("EN");
        // New catalogue, plan and history rows are expected to start with this currency, while
        // courses seeded by addCourse carry GBP, so a test can tell a default from a copied value.
        DefaultCurrency = QStringLiteral("EUR");
        // These two flags are program-wide globals that outlive a test. They are set here as well
        // as at the end, so a test that stopped early cannot pass its state to the next one.
        PickListsLocked = false;
        OpenedFromTrainingManager = false;
        MainFormState = 1;
        ReloadMessages();
        global = std::make_unique<TdmGlobal>();
        empCom = std::make_unique<TdmEmpCom>();
        // A target is a driver name with its connection parameters. Both are copied into the
        // module's database before open(), since they describe the connection about to be made.
        const dbtest::Target target = dbtest::newTarget(GetParam());
        empCom->dbsEmp->setDriverName(target.driver);
        empCom->dbsEmp->params() = target.params;
        empCom->dbsEmp->open();
        // The employee database is registered under its name before the other data modules are
        // made below. TearDown registers nullptr under the same name before the module is freed,
        // so no pointer to a deleted database stays behind.
        SetSystemDatabase(QStringLiteral("Employee"), empCom->dbsEmp);
        testsupport::TestSite::createTables(*empCom->dbsEmp, QStringLiteral("Employee"));
        // Surnames and staff numbers run in the same order, which the tests use: E1 is the current
        // employee after the list opens, and E3 is the third row of a list sorted by surname.
        for (const auto &[staff, fore, sur] : {std::tuple{"E1", "Ann", "Adams"}, std::tuple{"E2", "Bob", "Brown"},
                                               std::tuple{"E3", "Cat", "Clark"}})
            addEmployee(QString::fromLatin1(staff), QString::fromLatin1(fore), QString::fromLatin1(sur));
        // The history and employee modules come after the tables and the three employees, so that
        // opening the employee list straight away finds rows to stand on.
        hst = std::make_unique<TdmEmpHst>();
        dts = std::make_unique<TdmEmpDts>();
        dts->OpenEmployeeList(QString());
        main = std::make_unique<FakeMainWindow>();
        // Forgets whatever the set-up itself asked or showed, so the box counts in a test cover
        // that test alone.
        dialogs->clear();
    }

    void TearDown() override
    {
        // Screens go first, while the datasets they show still exist. The pointers are QPointers,
        // so a screen that has already deleted itself reads as null, and deleting null does
        // nothing.
        for (const QPointer<QWidget> &w : std::as_const(windows))
            delete w.data();
        // Objects released with deleteLater() wait for a DeferredDelete event. No event loop runs
        // at this point, so the events are delivered by hand before the modules disappear.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // From here the modules go in the reverse order of their making: the window, the employee
        // and history modules, then the database they read, and the global module last.
        main.reset();
        dts.reset();
        hst.reset();
        SetSystemDatabase(QStringLiteral("Employee"), nullptr);
        empCom.reset();
        global.reset();
        OpenedFromTrainingManager = false;
        DriverSiteTest::TearDown();
    }

    // Valid between SetUp and TearDown only, since it dereferences the module that owns the
    // database.
    Database &emp() { return *empCom->dbsEmp; }
    Database &hr() { return global->dbsGlobalHR; }

    void addEmployee(const QString &staff, const QString &fore, const QString &sur)
    {
        // The surname parameter is named twice in the statement, so the one value fills both
        // Surname and PostName.
        emp().execute(QStringLiteral("INSERT INTO Master (StaffNo, Forenames, Surname, PostName) VALUES (:s, :f, :n, :n)"),
                      {{QStringLiteral("s"), staff}, {QStringLiteral("f"), fore}, {QStringLiteral("n"), sur}});
    }
    // Inserts one planned training row directly, behind the back of a dataset that is already
    // open. Tests therefore call it before opening a screen, or reopen or recompute afterwards.
    // The caller chooses the key and must keep it unique for the employee.
    void addPlan(const QString &staff, int key, const QString &course, const QString &subject, const QDate &due,
                 const QVariantMap &more = {})
    {
        QVariantMap row{{QStringLiteral("StaffNo"), staff},     {QStringLiteral("IKey"), key},
                        {QStringLiteral("ACourse"), course},    {QStringLiteral("ASubject"), subject},
                        {QStringLiteral("DCompleteBy"), due}};
        // QVariantMap::insert replaces the value of a key that is there already, so an entry in
        // "more" can also override one of the five base columns, provided its name is spelt the
        // same way.
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            row.insert(it.key(), it.value());
        testsupport::TestSite::insertRow(emp(), QStringLiteral("TEmpTpl"), row);
    }
    // A course with its subjects: name, completion period, cost, contribution, expiry.
    void addCourse(int id, const QString &course, const QList<std::tuple<QString, int, double, double, int>> &subjects)
    {
        testsupport::TestSite::insertRow(hr(), QStringLiteral("tCmpTCrs"), {{QStringLiteral("ICourseID"), id}, {QStringLiteral("ACourse"), course}});
        // Everything not in the tuple is fixed, and the tests count on it: the provider Acme, a
        // duration of 2 and TRUE for grant aided. The duration of 2 with daily pay of 50, for
        // example, gives the payroll cost of 100 the history page is checked for.
        for (const auto &[name, period, cost, contrib, expiry] : subjects)
            testsupport::TestSite::insertRow(hr(), QStringLiteral("tCmpTSub"),
                                             {{QStringLiteral("ICourseID"), id},          {QStringLiteral("ASubject"), name},
                                              {QStringLiteral("ICompletionPeriod"), period}, {QStringLiteral("BCost"), cost},
                                              {QStringLiteral("BEmpContrib"), contrib},    {QStringLiteral("IExpiryPeriod"), expiry},
                                              {QStringLiteral("AProvider"), QStringLiteral("Acme")},
                                              {QStringLiteral("ALocation"), QStringLiteral("Depot")},
                                              {QStringLiteral("ACurrency"), QStringLiteral("GBP")},
                                              {QStringLiteral("NDuration"), 2}, {QStringLiteral("LGrantAided"), QStringLiteral("TRUE")}});
    }
    // Reads the first value of the result as a number. A null or a text that is no number also
    // turns into 0, so an expected 0 proves less than an expected count above it.
    int count(const QString &sql, const QVariantMap &params = {}) { return emp().scalar(sql, params).toInt(); }
    int hrCount(const QString &sql) { return hr().scalar(sql).toInt(); }
    // Gives an empty text when no box was shown, which lets a test compare it with QString() to
    // state that nothing was reported.
    QString lastBox() const { return dialogs->boxes().isEmpty() ? QString() : dialogs->boxes().last().text; }

    // Makes a screen, shows it and lets its pending events run before handing it out. The
    // reference is good until the screen closes and deletes itself or TearDown runs, so a test
    // that closes its screen should hold a QPointer instead.
    template <class Screen>
    Screen &open()
    {
        auto *screen = new Screen;
        // Recorded before it is shown, so the fixture already owns the screen if showing it goes
        // wrong.
        windows << screen;
        screen->show();
        QApplication::processEvents();
        return *screen;
    }

    // Picks an item of a box as a user would.
    static void pick(QComboBox *box, const QString &text)
    {
        // findText gives -1 for a text the box does not offer. The ASSERT then leaves pick()
        // alone, and the calling test goes on after reporting the failure.
        const int at = box->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        // Setting the index from code changes the box but does not emit activated(), which Qt
        // keeps for a choice made by the user. The signal is emitted by hand so that handlers
        // connected to it run as well.
        box->setCurrentIndex(at);
        emit box->activated(at);
    }

    std::unique_ptr<TdmGlobal> global;
    std::unique_ptr<TdmEmpCom> empCom;
    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dts;
    std::unique_ptr<FakeMainWindow> main;
    // Each screen opened in a test, to be deleted in TearDown. An entry turns null by itself when
    // its widget is destroyed earlier.
    QList<QPointer<QWidget>> windows;
};

// ------------------------------------------------------------------------------------------
// The catalogue

TEST_P(TrainingScreens, ACourseIsSetUpWithItsSubjectsAndJobsAndSavedTogether)
{
    // The job chooser later in the test lists the titles of this pick list, so both must be on
    // file before the course is edited.
    for (const char *title : {"Rigger", "Welder"})
        addPickListEntry(*dialogs, QStringLiteral("JobTitle"), QString::fromLatin1(title));
    auto &f = open<TfrmCmpTCrs>();
    f.cmdAdd->click();
    // With a course being added but no subject in it yet, a subject can be added and there is none
    // to edit.
    EXPECT_TRUE(f.cmdAddSubject->isEnabled());
    EXPECT_FALSE(f.cmdEditSubject->isEnabled());

    // An empty name is refused; three subjects, the third first typed as a duplicate.
    for (const char *subject : {"", "Ladders", "Ropes", "ladders", "Boots"}) {
        // Registered before the click, because the click runs the dialog's own event loop and
        // returns only when the dialog is closed. The callback runs inside that loop.
        testsupport::whenModal([this, subject](QWidget *modal) {
            auto *d = qobject_cast<TfrmCmpTSub *>(modal);
            ASSERT_NE(d, nullptr);
            // A new subject row arrives with its defaults: the currency is the global
            // DefaultCurrency that SetUp set to EUR.
            EXPECT_EQ(global->qryCmpTSub.fieldByName(QStringLiteral("ACurrency")).asString(), QStringLiteral("EUR"));
            EXPECT_EQ(global->qryCmpTSub.fieldByName(QStringLiteral("LGrantAided")).asString(), QStringLiteral("FALSE"));
            d->edtSubject->enterText(QString::fromLatin1(subject));
            d->edtCompletion->enterText(QStringLiteral("30"));
            d->edtCost->enterText(QStringLiteral("150"));
            d->cmdok->click();
            // A refused entry leaves the dialog open, and the test would wait in the click for
            // ever, so it is cancelled here. Of the five names typed, the empty one and "ladders",
            // which equals "Ladders" apart from case, are refused, leaving three rows.
            if (d->isVisible())
                d->cmdCancel->click();
        });
        f.cmdAddSubject->click();
    }
    // Each subject's cost reads whole in the grid while the course is being set up.
    int cost = -1;
    // The column is found by its heading, so a change in the order of the grid's columns does not
    // matter. The starting value of -1 shows that no such heading exists.
    for (int c = 0; c < f.grdSubjects->model()->columnCount(); ++c)
        if (f.grdSubjects->model()->headerData(c, Qt::Horizontal).toString() == QLatin1String("Cost"))
            cost = c;
    ASSERT_GE(cost, 0);
    for (int r = 0; r < f.grdSubjects->model()->rowCount(); ++r) {
        const QString shown = f.grdSubjects->model()->index(r, cost).data().toString();
        EXPECT_EQ(shown, QStringLiteral("150.00"));
        // Strictly wider than the text: a column of exactly the text's width would leave no room
        // for the cell's margins.
        EXPECT_GT(f.grdSubjects->columnWidth(cost), f.grdSubjects->fontMetrics().horizontalAdvance(shown)) << r;
    }
    // Collects the texts of the boxes in a lambda that is called on the spot. The two refusals
    // happened in different rounds of the loop, so looking at the last box alone would miss the
    // first.
    const QStringList boxes = [this] {
        QStringList texts;
        for (const auto &b : dialogs->boxes())
            texts << b.text;
        return texts;
    }();
    // Both refusals, the empty name and the duplicate, must have shown their own message. The
    // check does not depend on the order of the boxes.
    EXPECT_TRUE(boxes.contains(MessageText(178)));
    EXPECT_TRUE(boxes.contains(MessageText(805)));
    EXPECT_EQ(global->qryCmpTSub.recordCount(), 3);
    EXPECT_TRUE(f.cmdEditSubject->isEnabled());

    // Selecting one of the two titles and pressing OK must add exactly one job row to the course,
    // which the record count after the click confirms.
    testsupport::whenModal([](QWidget *modal) {
        auto *d = qobject_cast<TfrmCmpTJobAll *>(modal);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->lstJobs->count(), 2);
        d->lstJobs->item(0)->setSelected(true);
        d->cmdok->click();
    });
    f.cmdAddJob->click();
    EXPECT_EQ(global->qryCmpTJob.recordCount(), 1);

    // An empty course name is refused, then the three datasets are saved together.
    dialogs->clear();
    // The first Save has no course name. It must report message 173 and leave the course open for
    // editing, since the name is typed next and the same button pressed again.
    f.cmdSave->click();
    EXPECT_EQ(lastBox(), MessageText(173));
    f.edtCourse->enterText(QStringLiteral("Safety"));
    f.cmdSave->click();
    EXPECT_EQ(hrCount(QStringLiteral("select count(*) from tCmpTCrs")), 1);
    // Filters on the 30 typed in the dialog, so it proves both that three subjects were stored and
    // that their completion period went with them.
    EXPECT_EQ(hrCount(QStringLiteral("select count(*) from tCmpTSub where ICompletionPeriod = 30")), 3);
    EXPECT_EQ(hrCount(QStringLiteral("select count(*) from tCmpTJob")), 1);
    // After a successful save the screen is back to browsing, where subjects can no longer be
    // added.
    EXPECT_FALSE(f.cmdAddSubject->isEnabled());
}

TEST_P(TrainingScreens, TypedListValuesAreOfferedForTheListOrRefusedWhenListsAreLocked)
{
    addPickListEntry(*dialogs, QStringLiteral("Provider"), QStringLiteral("Acme"));
    auto &f = open<TfrmCmpTCrs>();
    f.cmdAdd->click();
    // Both rounds run on the same unsaved course. The flag changes before each dialog opens, and
    // the dialog is cancelled each time, so the only lasting trace is what reached the pick list.
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "open");
        PickListsLocked = locked;
        dialogs->clear();
        testsupport::whenModal([this, locked](QWidget *modal) {
            auto *d = qobject_cast<TfrmCmpTSub *>(modal);
            d->edtProvider->enterText(QStringLiteral("Acme"));
            // The check is called directly instead of by leaving the box, which keeps the test
            // free of focus changes. A value already on the list must pass without a question.
            d->CheckListEntry(d->edtProvider, QStringLiteral("Provider"));
            EXPECT_TRUE(dialogs->boxes().isEmpty());
            // Queued for the question about a new value: refusing it first and accepting it on the
            // second call shows that the value is stored on Yes alone.
            dialogs->enqueue(DialogService::No);
            // Both values contain apostrophes on purpose, so they also test that a typed text
            // reaches the SQL as data and does not end the quoted string early.
            const QString typed = locked ? QStringLiteral("Zed's") : QStringLiteral("O'Brien's");
            d->edtProvider->enterText(typed);
            d->CheckListEntry(d->edtProvider, QStringLiteral("Provider"));
            ASSERT_EQ(dialogs->boxes().size(), 1);
            if (locked) {
                EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("\"") + typed + QStringLiteral("\" is not in the pick list. Please choose an entry from the list."));
                // With locked lists an unknown value is not offered for adding. The box is
                // emptied, so the value cannot be saved with the row.
                EXPECT_TRUE(d->edtProvider->text().isEmpty());
            } else {
                // Read before the second call, which asks the same question again and records
                // further boxes.
                EXPECT_EQ(dialogs->boxes().first().text, MessageText(658));
                dialogs->enqueue(DialogService::Yes);
                d->CheckListEntry(d->edtProvider, QStringLiteral("Provider"));
            }
            d->cmdCancel->click();
        });
        f.cmdAddSubject->click();
    }
    PickListsLocked = false;
    // A doubled apostrophe stands for one inside an SQL string, so this looks for O'Brien's. It
    // must be there once, although the value was checked twice.
    EXPECT_EQ(hrCount(QStringLiteral("select count(*) from LookUp where AEntry = 'O''Brien''s'")), 1);
    EXPECT_EQ(hrCount(QStringLiteral("select count(*) from LookUp where AEntry = 'Zed''s'")), 0);
    f.cmdCancel->click();
}

TEST_P(TrainingScreens, JobEditsAndAllFollowTheButtonRulesAndCancelRestoresTheTitle)
{
    // The course and its two jobs are stored before the screen opens, so that the screen loads
    // them with its datasets.
    addCourse(1, QStringLiteral("Safety"), {{QStringLiteral("Ladders"), 0, 1, 0, 0}});
    for (const char *title : {"Rigger", "Welder"})
        testsupport::TestSite::insertRow(hr(), QStringLiteral("tCmpTJob"),
                                         {{QStringLiteral("ICourseID"), 1}, {QStringLiteral("AJobTitle"), QString::fromLatin1(title)}});
    auto &f = open<TfrmCmpTCrs>();
    f.cmdEdit->click();
    Query &jobs = global->qryCmpTJob;
    // Edit Job works on the dataset's current row, so the row to edit is made current first.
    ASSERT_TRUE(jobs.locate(QStringLiteral("AJobTitle"), QStringLiteral("Rigger")));
    // Cancel must neither drop the row nor leave a changed title behind, which the count and the
    // second locate check.
    testsupport::whenModal([](QWidget *modal) { qobject_cast<TfrmCmpTJob *>(modal)->cmdCancel->click(); });
    f.cmdEditJob->click();
    EXPECT_EQ(jobs.recordCount(), 2);
    EXPECT_TRUE(jobs.locate(QStringLiteral("AJobTitle"), QStringLiteral("Rigger")));
    // One dialog takes two tries. An empty title is refused with message 177 and leaves the dialog
    // open; then "WELDER" is accepted.
    testsupport::whenModal([this](QWidget *modal) {
        auto *d = qobject_cast<TfrmCmpTJob *>(modal);
        d->edtJobTitle->clear();
        d->cmdok->click();
        EXPECT_EQ(lastBox(), MessageText(177));
        d->edtJobTitle->setText(QStringLiteral("WELDER"));
        d->cmdok->click();
    });
    f.cmdEditJob->click();
    // Rigger renamed to WELDER equals the course's other job, Welder, apart from case. The two
    // must end as one row, so the count drops from 2 to 1.
    EXPECT_EQ(jobs.recordCount(), 1);

    // All Jobs leaves a row titled <<ALL>> as the course's job. Adding or editing single jobs
    // makes no sense beside it, so those buttons go off, and Delete stays on as the way back.
    f.cmdAllJobs->click();
    EXPECT_EQ(jobs.fieldByName(QStringLiteral("AJobTitle")).asString(), QStringLiteral("<<ALL>>"));
    EXPECT_FALSE(f.cmdAddJob->isEnabled());
    EXPECT_FALSE(f.cmdEditJob->isEnabled());
    EXPECT_FALSE(f.cmdAllJobs->isEnabled());
    EXPECT_TRUE(f.cmdDeleteJob->isEnabled());
    f.cmdSave->click();
    // The marker is stored as an ordinary job title, so code that reads tCmpTJob has to recognise
    // this exact text.
    EXPECT_EQ(hr().scalar(QStringLiteral("select AJobTitle from tCmpTJob")).toString(), QStringLiteral("<<ALL>>"));
}

TEST_P(TrainingScreens, ACourseDeleteIsRefusedUnderAnotherUsersLockAndOtherwiseTakesEverything)
{
    addCourse(1, QStringLiteral("Safety"), {{QStringLiteral("Ladders"), 0, 1, 0, 0}, {QStringLiteral("Ropes"), 0, 1, 0, 0}});
    testsupport::TestSite::insertRow(hr(), QStringLiteral("tCmpTJob"),
                                     {{QStringLiteral("ICourseID"), 1}, {QStringLiteral("AJobTitle"), QStringLiteral("Rigger")}});
    auto &f = open<TfrmCmpTCrs>();
    // A lock is a row holding the screen's name, the record's key as text and the user. Writing
    // one for BOB directly plays another user who has course 1 open.
    hr().execute(QStringLiteral("INSERT INTO TLock (ALockID, ALockRecord, ALockUser) VALUES ('frmCmpTCrs', '1', 'BOB')"));
    f.cmdDelete->click(); // Yes to 174
    // The message shown for a lock is built from the heading, the text and the holder's name after
    // a space, so the user can see whom to ask.
    EXPECT_EQ(lastBox(), MessageHeading(503) + MessageText(503) + QStringLiteral(" BOB"));
    // The refusal has to come before anything is removed, so both subjects are still there.
    EXPECT_EQ(hrCount(QStringLiteral("select count(*) from tCmpTSub")), 2);
    hr().execute(QStringLiteral("delete from TLock"));
    // With the lock gone, the same click deletes the course with its subjects and jobs. TLock must
    // be empty afterwards too: the lock taken for the delete itself may not stay behind.
    f.cmdDelete->click();
    EXPECT_EQ(hrCount(QStringLiteral("select count(*) from tCmpTCrs")), 0);
    EXPECT_EQ(hrCount(QStringLiteral("select count(*) from tCmpTSub")), 0);
    EXPECT_EQ(hrCount(QStringLiteral("select count(*) from tCmpTJob")), 0);
    EXPECT_EQ(hrCount(QStringLiteral("select count(*) from TLock")), 0);
}

// ------------------------------------------------------------------------------------------
// The plan page

TEST_P(TrainingScreens, ThePlanPageShowsOverdueRowsRedAndRefusesARowWithoutADate)
{
    // Taken once, so that the seeded dates and the expectations are based on the same day.
    const QDate today = wallclock::today();
    // The two rows sit on either side of the limit: a row due yesterday is overdue, and one due
    // today is not yet.
    addPlan(QStringLiteral("E1"), 1, QStringLiteral("Safety"), QStringLiteral("Ladders"), today.addDays(-1));
    addPlan(QStringLiteral("E1"), 2, QStringLiteral("Safety"), QStringLiteral("Ropes"), today);
    auto &f = open<TfrmEmpTPl>();
    Query &plan = hst->qryEmpTpl;
    ASSERT_EQ(plan.recordCount(), 2);
    plan.first();
    // The red colour hangs on a dynamic property of the date box, which has to be set again each
    // time the current row changes. Moving to the next row must clear it.
    EXPECT_TRUE(f.dtpCompleteBy->property("overdue").toBool());
    plan.next();
    EXPECT_FALSE(f.dtpCompleteBy->property("overdue").toBool());

    f.cmdAdd->click();
    EXPECT_EQ(plan.fieldByName(QStringLiteral("ACurrency")).asString(), QStringLiteral("EUR"));
    // A plan row needs its date. Save reports message 564 and the dataset stays in insert state,
    // so what the user has typed is not lost.
    f.cmdSave->click();
    EXPECT_EQ(lastBox(), MessageHeading(564) + MessageText(564));
    EXPECT_EQ(plan.state(), dsInsert);
    f.cmdCancel->click();
}

TEST_P(TrainingScreens, ASubjectPickFillsTheDefaultsOnlyWhileARowIsEdited)
{
    // The cost and contribution end in exactly one half to pin down the rounding. Half goes to the
    // even neighbour, so 99.5 becomes 100 while 98.5 becomes 98; ordinary rounding up would give
    // 99 for the second.
    addCourse(1, QStringLiteral("Safety"), {{QStringLiteral("Ladders"), 10, 99.5, 98.5, 365}});
    addPlan(QStringLiteral("E1"), 1, QStringLiteral("Safety"), QString(), QDate(2030, 1, 1));
    auto &f = open<TfrmEmpTPl>();
    Query &plan = hst->qryEmpTpl;
    // Browsing: a course chosen and a subject typed on the details page write nothing.
    testsupport::showTab(f.pgcDetails, f.tbsEdit);
    testsupport::chooseByKeys(f.cboCourse, QStringLiteral("Safety"));
    testsupport::focusIn(f.cboSubject);
    QTest::keyClicks(f.cboSubject, QStringLiteral("Ladders"));
    QTest::keyClick(f.cboSubject, Qt::Key_Return);
    testsupport::leave(f.cboSubject);
    // Checks both halves of the rule: no default was filled in, and the dataset was not switched
    // into edit state by the typing.
    EXPECT_TRUE(plan.fieldByName(QStringLiteral("BCost")).isNull());
    EXPECT_EQ(plan.state(), dsBrowse);

    // Now the row is in edit state, and the same choice of subject is allowed to copy the
    // catalogue's values into it.
    testsupport::click(f.cmdEdit);
    ASSERT_EQ(plan.state(), dsEdit);
    testsupport::chooseByKeys(f.cboSubject, QStringLiteral("Ladders"));
    EXPECT_DOUBLE_EQ(plan.fieldByName(QStringLiteral("BCost")).asFloat(), 100);
    EXPECT_DOUBLE_EQ(plan.fieldByName(QStringLiteral("BEmpContrib")).asFloat(), 98);
    EXPECT_EQ(plan.fieldByName(QStringLiteral("IExpiryPeriod")).asInteger(), 365);
    EXPECT_EQ(plan.fieldByName(QStringLiteral("AProvider")).asString(), QStringLiteral("Acme"));
    // The catalogue row was seeded with TRUE in capitals, and the plan row is expected to read
    // "True", so the flag is not compared as the same text on both sides.
    EXPECT_EQ(plan.fieldByName(QStringLiteral("LGrantAided")).asString(), QStringLiteral("True"));
    f.cmdSave->click();
    // Reads the table and not the dataset, to show that the rounded cost was really stored by
    // Save.
    EXPECT_DOUBLE_EQ(emp().scalar(QStringLiteral("select BCost from TEmpTpl")).toDouble(), 100);
    EXPECT_EQ(emp().scalar(QStringLiteral("select ASubject from TEmpTpl")).toString(), QStringLiteral("Ladders"));
}

TEST_P(TrainingScreens, APickListButtonOpensItsListOnce)
{
    addCourse(1, QStringLiteral("Safety"), {{QStringLiteral("Ladders"), 10, 99.5, 98.5, 365}});
    // A row with a course and no subject, so that both list buttons have something to offer: the
    // courses, and the subjects of Safety.
    addPlan(QStringLiteral("E1"), 1, QStringLiteral("Safety"), QString(), QDate(2030, 1, 1));
    auto &f = open<TfrmEmpTPl>();
    f.cmdEdit->click();
    // Every list shown is counted and closed at once, so a second opening cannot hang the test.
    struct ListCounter : QObject
    {
        int shown = 0;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // Looks for the moment a list window is shown. The filter returns false below, so the
            // event still reaches the window and the list opens as usual.
            if (event->type() == QEvent::Show)
                if (auto *list = qobject_cast<TfrmGenList *>(watched)) {
                    ++shown;
                    // The list is rejected through a zero timer and not at once, because its own
                    // event loop has not started while the show event is handled. The list is also
                    // the timer's context, so nothing fires if it is already gone.
                    QTimer::singleShot(0, list, &QDialog::reject);
                }
            return false;
        }
    } counter;
    // Installed on the application object, so it sees the events of each widget, including lists
    // made during the click.
    qApp->installEventFilter(&counter);
    for (TKOPopUpList *button : {f.popCourse, f.popSubject}) {
        // Counted afresh for each button; exactly one list may appear per click.
        counter.shown = 0;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(counter.shown, 1) << button->objectName().toStdString();
    }
    qApp->removeEventFilter(&counter);
    f.cmdCancel->click();
}

TEST_P(TrainingScreens, CoursesPlansACourseForAGroupInBatches)
{
    // The completion periods of 10, 20 and 0 days shift each subject's date from the one chosen in
    // the dialog, and the cost of 150.75 shows whether this route keeps the pence.
    addCourse(1, QStringLiteral("Safety"), {{QStringLiteral("Ladders"), 10, 150.75, 0, 0}, {QStringLiteral("Ropes"), 20, 5, 0, 0},
                                            {QStringLiteral("Boots"), 0, 1, 0, 0}});
    // Twenty-five members, so that with three subjects the course needs 75 new rows, enough to go
    // through more than a handful of inserts.
    for (int i = 1; i <= 25; ++i) {
        // Pads the number to two digits, giving G01 to G25, so the staff numbers have one length
        // and sort in order.
        const QString staff = QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0'));
        addEmployee(staff, QStringLiteral("F"), staff);
        testsupport::TestSite::insertRow(emp(), QStringLiteral("Groups"),
                                         {{QStringLiteral("GroupName"), QStringLiteral("Crew")}, {QStringLiteral("StaffNo"), staff}});
    }
    // The members are in Groups, but the group's name is stored in GrpNames as well, and the
    // dialog's group box has to offer "Crew" for pick() to find it.
    testsupport::TestSite::insertRow(emp(), QStringLiteral("GrpNames"), {{QStringLiteral("GroupName"), QStringLiteral("Crew")}});
    auto &f = open<TfrmEmpTPl>();
    // Every subject dropped: refused.
    testsupport::whenModal([this](QWidget *modal) {
        auto *d = qobject_cast<TfrmEmpTCrs *>(modal);
        ASSERT_NE(d, nullptr);
        pick(d->cboCourse, QStringLiteral("Safety"));
        EXPECT_EQ(d->lstSubjects->count(), 3);
        // Removes the three subjects through the list's own menu action, then presses OK. The
        // dialog must refuse with message 769 and stay open, so it is cancelled to let the click
        // return.
        d->lstSubjects->selectAll();
        d->mnuDelete->trigger();
        d->cmdok->click();
        EXPECT_EQ(lastBox(), MessageText(769));
        d->cmdCancel->click();
    });
    f.cmdCourses->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from TEmpTpl")), 0);

    testsupport::whenModal([](QWidget *modal) {
        auto *d = qobject_cast<TfrmEmpTCrs *>(modal);
        pick(d->cboCourse, QStringLiteral("Safety"));
        // The dates in the plan count from this day: Ropes with 20 days is due on 21 May 2024, and
        // Boots with 0 days on 1 May itself.
        d->dtpCompleteBy->setValue(QDate(2024, 5, 1));
        d->rbGroup->setChecked(true);
        pick(d->cboGroup, QStringLiteral("Crew"));
        d->cmdok->click();
    });
    f.cmdCourses->click();
    // 25 members times 3 subjects. Employees E1 to E3 are not in the group and get no row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TEmpTpl")), 75);
    // No scheduled date was entered, so the column must be null and not some default day.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TEmpTpl where DScheduled is not null")), 0);
    // The date is bound as a date with the time 00:00, matching how the column is stored, so the
    // equality holds on each database kind.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TEmpTpl where ASubject = 'Ropes' and DCompleteBy = :d"),
                    {{QStringLiteral("d"), QDateTime(QDate(2024, 5, 21), QTime(0, 0))}}),
              25);
    // Here the cost is copied as it stands, unlike a subject chosen on the plan page, where it is
    // rounded to a whole number.
    EXPECT_DOUBLE_EQ(emp().scalar(QStringLiteral("select max(BCost) from TEmpTpl")).toDouble(), 150.75);
    // The page must accept input again once the batch has finished.
    EXPECT_TRUE(f.isEnabled());
}

// Select Course takes the dates a user types into "Complete by" and "Scheduled", and the
// window fits a 1024 x 768 screen.
TEST_P(TrainingScreens, SelectCourseTakesTypedCompleteByAndScheduledDates)
{
    addCourse(1, QStringLiteral("Safety"), {{QStringLiteral("Boots"), 0, 1, 0, 0}});
    auto &f = open<TfrmEmpTPl>();
    // The checks sit in a callback that never runs if the dialog does not open. This flag turns
    // that case into a failure.
    bool shown = false;
    testsupport::whenModal([&shown](QWidget *modal) {
        auto *d = qobject_cast<TfrmEmpTCrs *>(modal);
        ASSERT_NE(d, nullptr);
        shown = true;
        EXPECT_LE(d->frameGeometry().width(), 1024);
        EXPECT_LE(d->frameGeometry().height(), 768);
        // A picture of the dialog is saved when this variable names a folder. Without it the test
        // writes no file.
        if (const char *shot = std::getenv("KESTRUM_SHOT"))
            d->grab().save(QString::fromLatin1(shot) + QStringLiteral("/select-course.png"));
        pick(d->cboCourse, QStringLiteral("Safety"));
        // Two ways of typing a date, both with the day first: a full one, and "1/9/26", which must
        // be read as 1 September 2026 and not as 9 January.
        for (const auto &[edit, typed] : {std::pair{d->dtpCompleteBy, "25/12/2026"}, std::pair{d->dtpScheduled, "1/9/26"}}) {
            // The click lands a third of the way in from the left, so the cursor goes into the
            // text of the box. Leaving with Tab makes the box take the typed text over as its
            // value.
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() / 3, edit->height() / 2));
            QTest::keyClicks(edit, QString::fromLatin1(typed));
            QTest::keyClick(edit, Qt::Key_Tab);
        }
        EXPECT_EQ(d->dtpCompleteBy->value(), QDate(2026, 12, 25));
        EXPECT_EQ(d->dtpScheduled->value(), QDate(2026, 9, 1));
        // For the current employee only, so one subject gives exactly one row. Boots has a period
        // of 0 days, which leaves the typed date unchanged.
        d->rbCurrent->setChecked(true);
        QTest::mouseClick(d->cmdok, Qt::LeftButton);
    });
    f.cmdCourses->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TEmpTpl where DCompleteBy = :c and DScheduled = :s"),
                    {{QStringLiteral("c"), QDateTime(QDate(2026, 12, 25), QTime(0, 0))},
                     {QStringLiteral("s"), QDateTime(QDate(2026, 9, 1), QTime(0, 0))}}),
              1)
        << lastBox().toStdString();
}

// The history page shows the stored "Completed" answer.
TEST_P(TrainingScreens, TheHistoryPageShowsTheStoredCompletedAnswer)
{
    // The key is used for the day of the month as well, so the two rows have different dates, 1
    // and 2 January 2024, and differ in their answer.
    for (const auto &[key, answer] : {std::pair{1, "Yes"}, std::pair{2, "No"}})
        testsupport::TestSite::insertRow(emp(), QStringLiteral("Training"),
                                         {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), key},
                                          {QStringLiteral("ACourse"), QStringLiteral("Safety")}, {QStringLiteral("ASubject"), QStringLiteral("Boots")},
                                          {QStringLiteral("DDate"), QDate(2024, 1, key)}, {QStringLiteral("COMPLETED"), QLatin1String(answer)}});
    auto &f = open<TfrmEmpTrn>();
    Query &history = hst->qryEmpTrn;
    ASSERT_EQ(history.recordCount(), 2);
    for (int row = 1; row <= 2; ++row) {
        // Record numbers start at 1. Moving the dataset must refresh the box, so the comparison is
        // repeated on each row.
        history.setRecNo(row);
        EXPECT_EQ(f.cboCompleted->currentText(), history.fieldByName(QStringLiteral("COMPLETED")).asString());
        // Guards the comparison above, which would also hold if both the box and the field were
        // empty.
        EXPECT_FALSE(f.cboCompleted->currentText().isEmpty());
    }
}

TEST_P(TrainingScreens, CompleteRefusesALockedEmployeeAndOtherwiseMovesTheRowWithItsPayrollCost)
{
    // Duration and cost are given so that the history row can be checked for what it copies and
    // what it calculates.
    addPlan(QStringLiteral("E1"), 1, QStringLiteral("Safety"), QStringLiteral("Ladders"), QDate(2030, 1, 1),
            {{QStringLiteral("BCost"), 150.75}, {QStringLiteral("NDuration"), 2}, {QStringLiteral("MNotes"), QStringLiteral("Bring boots")}});
    // Daily pay of 100.25 from 2020 on: with the plan row's duration of 2 the payroll cost comes
    // to 2 x 100.25 = 200.5.
    testsupport::TestSite::insertRow(emp(), QStringLiteral("PayHist"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), 1},
                                      {QStringLiteral("FromDate"), QDate(2020, 1, 1)}, {QStringLiteral("PayBasis"), QStringLiteral("Daily")},
                                      {QStringLiteral("NPay"), 100.25}});
    // The payroll cost is worked out only under this setting, so it is switched on before the page
    // is opened.
    globalIni().writeBool(QStringLiteral("General"), QStringLiteral("CalcTrainingCost"), true);
    auto &f = open<TfrmEmpTPl>();
    // The plan page locks by employee, not by plan row: the record key is the staff number.
    emp().execute(QStringLiteral("INSERT INTO TLock (ALockID, ALockRecord, ALockUser) VALUES ('frmEmpTPl', 'E1', 'BOB')"));
    // No callback is registered for a dialog here, because the lock has to be noticed before the
    // completion dialog opens.
    f.cmdComplete->click();
    EXPECT_EQ(lastBox(), MessageHeading(503) + MessageText(503) + QStringLiteral(" BOB"));
    emp().execute(QStringLiteral("delete from TLock"));

    testsupport::whenModal([this](QWidget *modal) {
        auto *d = qobject_cast<TfrmEmpTCom *>(modal);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->memNotes->toPlainText(), QStringLiteral("Bring boots"));
        // An empty date is refused with message 505 and the dialog stays open, so the next tries
        // run in the same dialog.
        d->dtpDate->setValue(QDate());
        d->cmdok->click();
        EXPECT_EQ(lastBox(), MessageText(505));
        d->dtpDate->setValue(QDate(2024, 1, 7));
        // A text that is no number is refused with its own message. Clearing the box afterwards is
        // enough, as the additional cost may be empty.
        d->edtAddCost->setText(QStringLiteral("ten"));
        d->cmdok->click();
        EXPECT_EQ(lastBox(), QStringLiteral("Additional cost is not a valid float"));
        d->edtAddCost->clear();
        // The first entry of the box, stored as "Yes" in the history row.
        d->cboCompleted->setCurrentIndex(0);
        d->cmdok->click();
    });
    f.cmdComplete->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from TEmpTpl")), 0);
    const ResultSet h = emp().select(QStringLiteral("select * from Training"));
    // Asserted, since the value() calls below need the row to exist.
    ASSERT_EQ(h.rows.size(), 1);
    EXPECT_DOUBLE_EQ(h.value(0, QStringLiteral("NCost")).toDouble(), 150.75);
    // The planned cost and the payroll cost stay in separate columns; neither is added to the
    // other.
    EXPECT_DOUBLE_EQ(h.value(0, QStringLiteral("NCalcCost")).toDouble(), 200.5);
    // SDay holds the day of the month of the completion date, here 7 for 7 January 2024.
    EXPECT_EQ(h.value(0, QStringLiteral("SDay")).toInt(), 7);
    EXPECT_EQ(h.value(0, QStringLiteral("Completed")).toString(), QStringLiteral("Yes"));
    // The completion took a lock of its own, and it must be gone once the row has moved.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TLock")), 0);
    // The open dataset must have been refreshed as well, not just the table.
    EXPECT_EQ(hst->qryEmpTpl.recordCount(), 0);
}

// On the site the program's first start makes, with the program's data modules over it.
class TrainingScreensOnANewSite : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        // A skip in the base SetUp returns from that function alone. Without this check the lines
        // below would use a site that was never made.
        if (IsSkipped())
            return;
        SaveCurrentUserName(GetWindowsUserName());
        LanguageCode = QStringLiteral("EN");
        MainFormState = 1;
        OpenedFromTrainingManager = false;
        // The base fixture already holds the global and employee modules, so just the history and
        // employee-list modules are made here.
        hst = std::make_unique<TdmEmpHst>();
        dts = std::make_unique<TdmEmpDts>();
        dts->OpenEmployeeList(QString());
        main = std::make_unique<FakeMainWindow>();
        dialogs->clear();
    }
    // Also runs after a skipped set-up. The window list is empty then, and resetting a null
    // pointer does nothing.
    void TearDown() override
    {
        for (const QPointer<QWidget> &w : std::as_const(windows))
            delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        dts.reset();
        hst.reset();
        FirstStartSiteTest::TearDown();
    }
    // Works as open() of the other fixture does: the screen is recorded for deletion before it is
    // shown.
    template <class Screen>
    Screen &open()
    {
        auto *screen = new Screen;
        windows << screen;
        screen->show();
        QApplication::processEvents();
        return *screen;
    }
    // Employees on file, as Employee Details adds them: the window's employee items are usable
    // once there are employees.
    void addEmployeesOnFile()
    {
        for (const auto &[staff, sur] : {std::pair{"E1", "Adams"}, std::pair{"E2", "Brown"}, std::pair{"E3", "Clark"}})
            testsupport::TestSite::insertRow(*modules->employee().dbsEmp, QStringLiteral("Master"),
                                             {{QStringLiteral("StaffNo"), QString::fromLatin1(staff)},
                                              {QStringLiteral("Surname"), QString::fromLatin1(sur)}});
        // The rows were inserted past the open dataset, so the list is opened again to see them.
        dts->OpenEmployeeList(QString());
    }
    QString lastBox() const { return dialogs->boxes().isEmpty() ? QString() : dialogs->boxes().last().text; }
    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dts;
    std::unique_ptr<FakeMainWindow> main;
    QList<QPointer<QWidget>> windows;
};

// The administrator adds a clerk, whose security code reads training plans only.
TEST_P(TrainingScreensOnANewSite, AReadOnlyUserSeesNeitherCoursesNorComplete)
{
    Database &central = modules->global().dbsCentralGlobal;
    // AddUser returns the text of an error, so an empty text means the user was added.
    ASSERT_EQ(useradmin::AddUser(central, QStringLiteral("ANNE"), false), QString());
    // The order matters: the user must exist before a code is given to her, and the rights belong
    // to the code, not to the user.
    testsupport::setSecurityCode(central, QStringLiteral("ANNE"), QStringLiteral("CLERKS"));
    testsupport::grantTableRights(central, QStringLiteral("CLERKS"), QStringLiteral("TEMPTPL"), QStringLiteral("Read Only"));
    // Changed before the screen is opened, as the screen works out its buttons from the rights of
    // the current user.
    SaveCurrentUserName(QStringLiteral("ANNE"));
    auto &f = open<TfrmEmpTPl>();
    // Uses isHidden(), which tells whether the button itself was hidden. isVisible() would also be
    // false for a button on a page that is not in front.
    EXPECT_TRUE(f.cmdAdd->isHidden());
    EXPECT_TRUE(f.cmdCourses->isHidden());
    EXPECT_TRUE(f.cmdComplete->isHidden());
    EXPECT_FALSE(f.cmdCompAll->isHidden());
}

// Complete Multiple Training Records: OK while the date or Completed is empty, however the user
// left it so, says which must be filled and completes nothing, and the dialog stays open to fill
// it in.
TEST_P(TrainingScreensOnANewSite, CompletingSeveralAsksForAnEmptyDateOrCompletedAndWritesNothing)
{
    addEmployeesOnFile();
    Database &emp = *modules->employee().dbsEmp;
    // The dialog offers courses and subjects from the catalogue, so Safety and Ladders are added
    // there as well as to the two plan rows.
    testsupport::TestSite::insertRow(modules->global().dbsGlobalHR, QStringLiteral("tCmpTCrs"),
                                     {{QStringLiteral("ICourseID"), 1}, {QStringLiteral("ACourse"), QStringLiteral("Safety")}});
    testsupport::TestSite::insertRow(modules->global().dbsGlobalHR, QStringLiteral("tCmpTSub"),
                                     {{QStringLiteral("ICourseID"), 1}, {QStringLiteral("ASubject"), QStringLiteral("Ladders")}});
    for (const auto &[staff, key] : {std::pair{"E1", 1}, std::pair{"E2", 2}})
        testsupport::TestSite::insertRow(emp, QStringLiteral("TEmpTpl"),
                                         {{QStringLiteral("StaffNo"), QString::fromLatin1(staff)}, {QStringLiteral("IKey"), key},
                                          {QStringLiteral("ACourse"), QStringLiteral("Safety")},
                                          {QStringLiteral("ASubject"), QStringLiteral("Ladders")},
                                          {QStringLiteral("DCompleteBy"), QDate(2030, 1, 1)}});
    // The two messages are written out in full, so the test also fixes which of the two boxes is
    // named.
    const QString dateMissing = QStringLiteral("Date Completed must be input - please do so now");
    const QString completedMissing = QStringLiteral("Completed (Yes/No) must be input - please do so now");
    // Starts at the end of the text and sends 12 backspaces, more than the 10 characters of a date
    // such as 01/01/2030, so the box ends up empty whatever it held.
    const auto eraseDate = [](TfrmEmpTrnMulti *d) {
        testsupport::focusIn(d->dtpDate);
        QTest::keyClick(d->dtpDate, Qt::Key_End);
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(d->dtpDate, Qt::Key_Backspace);
    };
    // Each case says how the box came to be empty, whether Enter or a click confirms, and which
    // message must follow. The actions are std::function objects because some of them capture the
    // helper above.
    const struct
    {
        const char *name;
        std::function<void(TfrmEmpTrnMulti *)> act;
        bool pressEnter; // else a click on OK
        QString message;
    } ways[] = {
        {"Completed never chosen", [](TfrmEmpTrnMulti *) {}, false, completedMissing},
        {"Completed's list opened and closed", [](TfrmEmpTrnMulti *d) {
             // Alt+Down opens the list and Escape closes it without a choice. The wait in between
             // makes sure the list is really open, or Escape would go to the dialog and close that
             // instead.
             testsupport::focusIn(d->cboCompleted);
             QTest::keyClick(d->cboCompleted, Qt::Key_Down, Qt::AltModifier);
             EXPECT_TRUE(testsupport::waitUntil([d] { return d->cboCompleted->view()->isVisible(); }));
             QTest::keyClick(d->cboCompleted->view(), Qt::Key_Escape);
         }, true, completedMissing},
        {"date emptied with Delete", [](TfrmEmpTrnMulti *d) {
             // Completed is answered first in the date cases, so the date is the only thing
             // missing and the message cannot come from the other box.
             testsupport::chooseByKeys(d->cboCompleted, QStringLiteral("Yes"));
             testsupport::focusIn(d->dtpDate);
             d->dtpDate->selectAll();
             QTest::keyClick(d->dtpDate, Qt::Key_Delete);
         }, false, dateMissing},
        {"date erased with Backspace, OK clicked", [&](TfrmEmpTrnMulti *d) {
             testsupport::chooseByKeys(d->cboCompleted, QStringLiteral("Yes"));
             eraseDate(d);
         }, false, dateMissing},
        {"date erased with Backspace, Enter", [&](TfrmEmpTrnMulti *d) {
             testsupport::chooseByKeys(d->cboCompleted, QStringLiteral("Yes"));
             eraseDate(d);
         }, true, dateMissing},
    };
    auto &f = open<TfrmEmpTPl>();
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        dialogs->clear();
        bool stayedOpen = false;
        testsupport::whenModal([&](QWidget *modal) {
            auto *d = qobject_cast<TfrmEmpTrnMulti *>(modal);
            ASSERT_NE(d, nullptr);
            testsupport::chooseByKeys(d->cboCourse, QStringLiteral("Safety"));
            // One row per employee with the course planned: E1 and E2.
            ASSERT_EQ(d->Model->rowCount(), 2);
            way.act(d);
            // Enter is sent to the widget that has the focus, as a real key press would be, so the
            // box being edited sees it before the dialog's default button does.
            if (way.pressEnter)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            else
                testsupport::click(d->cmdok);
            // Recorded before Cancel closes the dialog. OK must still be enabled, so the user can
            // fill in the box and try again.
            stayedOpen = d->isVisible() && d->cmdok->isEnabled();
            testsupport::click(d->cmdCancel);
        });
        testsupport::click(f.cmdCompAll);
        // Exactly one box: the same complaint must not appear twice, for instance once for leaving
        // the box and once for OK.
        ASSERT_EQ(dialogs->boxes().size(), 1) << lastBox().toStdString();
        EXPECT_EQ(lastBox(), way.message);
        EXPECT_TRUE(stayedOpen);
        // Neither half of the move may have happened: no history row was written, and both plan
        // rows are still there.
        EXPECT_EQ(emp.scalar(QStringLiteral("select count(*) from Training")).toInt(), 0);
        EXPECT_EQ(emp.scalar(QStringLiteral("select count(*) from TEmpTpl")).toInt(), 2);
    }
}

// The Training Subject, Add Job list and Job dialogs of Company Training Courses: their Help
// button, and F1 in one of their boxes, open the courses' help page.
TEST_P(TrainingScreensOnANewSite, TheSubjectAndJobDialogsOpenTheirHelpPage)
{
    QStringList opened;
    // Replaces the function that opens a help document. It notes the file name and reports
    // success, so no viewer starts. It refers to a local list, and is therefore taken out again
    // before the test ends.
    SetHelpDocumentOpener([&opened](const QString &path) {
        opened << QFileInfo(path).fileName();
        return true;
    });
    auto &f = open<TfrmCmpTCrs>();
    testsupport::click(f.cmdAdd);
    // Asks for help twice, by the button and by F1 in a box, then cancels the dialog.
    // std::exchange hands back the names gathered so far and empties the list, so each dialog is
    // judged on its own two openings.
    const auto askHelp = [&opened](TfrmBasDialog *d, QPushButton *help, QWidget *box) {
        EXPECT_TRUE(help->isVisible());
        testsupport::click(help);
        testsupport::focusIn(box);
        QTest::keyClick(box, Qt::Key_F1);
        testsupport::click(d->cmdCancel);
        return std::exchange(opened, {});
    };
    // Filled inside the callbacks and compared after the dialogs have closed. If a dialog never
    // opened, its list would stay empty and the comparison would fail.
    QStringList subject, job;
    testsupport::whenModal([&](QWidget *modal) {
        auto *d = qobject_cast<TfrmCmpTSub *>(modal);
        ASSERT_NE(d, nullptr) << modal->objectName().toStdString() << " " << modal->metaObject()->className();
        subject = askHelp(d, d->cmdHelp, d->edtUserdef1);
    });
    testsupport::click(f.cmdAddSubject);
    // A job of the course (Add Job: the job titles to choose), then Edit Job: the Job dialog.
    addPickListEntry(*dialogs, QStringLiteral("JobTitle"), QStringLiteral("Rigger"));
    QStringList jobList;
    testsupport::whenModal([&](QWidget *modal) {
        auto *d = qobject_cast<TfrmCmpTJobAll *>(modal);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->lstJobs->count(), 1);
        EXPECT_TRUE(d->cmdHelp->isVisible());
        testsupport::click(d->cmdHelp);
        // A row is selected before F1 is pressed; the check further down makes sure that asking
        // for help did not undo the selection, which OK needs in order to add the job.
        testsupport::clickRow(d->lstJobs, d->lstJobs->model()->index(0, 0));
        QTest::keyClick(d->lstJobs, Qt::Key_F1);
        jobList = std::exchange(opened, {});
        ASSERT_TRUE(d->lstJobs->item(0)->isSelected());
        testsupport::click(d->cmdok);
    });
    testsupport::click(f.cmdAddJob);
    // Comes after the job has been added, because Edit Job needs a row to edit.
    testsupport::whenModal([&](QWidget *modal) {
        auto *d = qobject_cast<TfrmCmpTJob *>(modal);
        ASSERT_NE(d, nullptr) << modal->objectName().toStdString();
        job = askHelp(d, d->cmdHelp, d->edtJobTitle);
    });
    testsupport::click(f.cmdEditJob);
    SetHelpDocumentOpener({});
    // Two identical names, one for the button and one for F1.
    const QStringList page{QStringLiteral("training-courses.htm"), QStringLiteral("training-courses.htm")};
    EXPECT_EQ(subject, page);
    EXPECT_EQ(jobList, page);
    EXPECT_EQ(job, page);
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    testsupport::click(f.cmdCancel);
}

// The main window's route: its menu items, chosen with the mouse on a site with employees on
// file.
TEST_P(TrainingScreensOnANewSite, TheMainWindowOpensTheTrainingScreensAndTheyFitItsFirstSize)
{
    // The fixture's small window bears the name frmMainForm. It is removed before the real window
    // is made, so a lookup by that name cannot find the wrong one.
    main.reset();
    // Registrations are kept by the class and not by one window. They are cleared before and
    // after, so each test works with exactly the screens it registers.
    TfrmMainForm::ClearRegistrations();
    RegisterTrainingScreens();
    // Done before the window starts, since the start decides from the employees on file which menu
    // items can be used.
    addEmployeesOnFile();
    TfrmMainForm form;
    showStarted(form);
    // Each menu item is found by its tag, and the object name says which screen must come up.
    const struct { int tag; const char *name; } screens[] = {{321, "frmCmpTCrs"}, {781, "frmEmpTPl"}, {780, "frmEmpTrn"}, {322, "frmEmpTOv"}};
    for (const auto &s : screens) {
        SCOPED_TRACE(s.name);
        testsupport::chooseMenuItemTagged(form.menuBar(), s.tag);
        QApplication::processEvents();
        const QList<QMdiSubWindow *> frames = form.MDIArea()->subWindowList();
        // Just the screen opened in this round may be there. That depends on the closing and
        // deferred deletion at the end of the round before.
        ASSERT_EQ(frames.size(), 1);
        ASSERT_EQ(frames.first()->widget()->objectName(), QLatin1String(s.name));
        // The helper returns the controls it finds unusable, so comparing with an empty list names
        // them in the failure message.
        EXPECT_EQ(testsupport::unusableControls(&form), QStringList());
        // Checked where the screen has such a scroll area; a screen without one is passed over.
        if (auto *client = frames.first()->widget()->findChild<QScrollArea *>(QStringLiteral("sbxClientArea"))) {
            EXPECT_FALSE(client->horizontalScrollBar()->isVisible()); // no field only sideways
        }
        frames.first()->close();
        // Closing a frame leaves its deletion to a posted event. It is delivered here, so the next
        // round starts with no frame.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TfrmMainForm::ClearRegistrations();
}

TEST_P(TrainingScreensOnANewSite, TheMainWindowOpensBothHayPagesWhenHayIsOn)
{
    main.reset();
    // Job evaluation ticked in System Preferences, saved through the screen's unit.
    SystemPreferences preferences = LoadSystemPreferences();
    // The preferences are loaded, changed in one place and saved, so the others keep their values.
    // This happens before the window is made, as its menu depends on them.
    preferences.jobEvaluation = true;
    SaveSystemPreferences(preferences);
    TfrmMainForm::ClearRegistrations();
    RegisterTrainingScreens();
    addEmployeesOnFile();
    // Declared before the window and therefore destroyed after it, so the Hay screens never
    // outlive the datasets of this module.
    const auto tracking = std::make_unique<TdmEmpTrk>(); // made by the program's start, with the others
    TfrmMainForm form;
    showStarted(form);
    // "Hay Points" opens the points screen and "Hay Job Evaluations" the job evaluations.
    for (const auto &[item, name] : {std::pair{"mnuHayPoints", "frmCmpHay"}, std::pair{"mnuHayJobEval", "frmCmpJobEval"},
                                     std::pair{"MnuHEval", "frmEmpHEval"}, std::pair{"mnuHayPref", "frmEmpHPref"}}) {
        SCOPED_TRACE(name);
        // These items are chosen by name and not by tag, each one opening the screen paired with
        // it.
        testsupport::chooseMenuItem(form.menuBar(), form.MenuItemByName(QString::fromLatin1(item)));
        QApplication::processEvents();
        const QList<QMdiSubWindow *> frames = form.MDIArea()->subWindowList();
        ASSERT_EQ(frames.size(), 1);
        ASSERT_EQ(frames.first()->widget()->objectName(), QLatin1String(name));
        EXPECT_EQ(testsupport::unusableControls(&form), QStringList());
        if (auto *client = frames.first()->widget()->findChild<QScrollArea *>(QStringLiteral("sbxClientArea"))) {
            EXPECT_FALSE(client->horizontalScrollBar()->isVisible()); // no field only sideways
        }
        // A caption reads as written: its "&" is not taken for a shortcut's mark.
        const auto shown = [&frames](const char *label) {
            // Turns a label's raw text into what the user sees. A doubled "&&" is set aside as a
            // control character, single ones are removed as shortcut marks, and the first is then
            // put back as "&". So "Focus && Execute" gives "Focus & Execute", while a single "&"
            // would vanish and fail the check.
            const auto *l = frames.first()->widget()->findChild<QLabel *>(QLatin1String(label));
            QString text = l ? l->text() : QString();
            return text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QLatin1Char('\x01'), QLatin1Char('&'));
        };
        if (QLatin1String(name) == QLatin1String("frmEmpHEval")) {
            EXPECT_EQ(shown("lblFocus"), QStringLiteral("Focus & Execute"));
            EXPECT_EQ(shown("lblImpact"), QStringLiteral("Impact & Energise"));
        }
        // The screen's name is appended to this variable directly, so its value has to end with a
        // path separator to name a folder.
        if (const char *shot = std::getenv("HAY_SHOT")) {
            form.resize(1024, 768);
            QApplication::processEvents();
            form.grab().save(QString::fromLatin1(shot) + QLatin1String(name) + QStringLiteral(".png"));
        }
        frames.first()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TfrmMainForm::ClearRegistrations();
}

TEST_P(TrainingScreens, OpenedFromTheTrainingManagerSaveAndCancelGoBackToIt)
{
    addPlan(QStringLiteral("E1"), 1, QStringLiteral("Safety"), QStringLiteral("Ladders"), QDate(2030, 1, 1));
    // A bare window with the manager's object name is enough, since the page looks for the manager
    // by name to bring it back.
    QWidget manager;
    manager.setObjectName(QStringLiteral("frmTrnMan"));
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "Save" : "Cancel");
        // Set anew in each round: going back to the manager clears the flag, as the cell command
        // test checks.
        OpenedFromTrainingManager = true;
        manager.hide();
        // Held as a QPointer, because Save or Cancel closes the page and it may be deleted before
        // the checks.
        QPointer<TfrmEmpTPl> f = &open<TfrmEmpTPl>();
        f->cmdEdit->click();
        (save ? f->cmdSave : f->cmdCancel)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Either outcome counts as closed: the page is gone, or it is still there but no longer
        // shown.
        EXPECT_TRUE(f.isNull() || !f->isVisible());
        EXPECT_TRUE(manager.isVisible());
    }
}

// Select Course reached by keys past other courses (Down from the top, or the name typed, which
// shows "Sailing" on the way): the subjects and the plan are the chosen course's alone.
TEST_P(TrainingScreens, SelectCourseByKeysPlansOnlyTheCourseFinallyChosen)
{
    // The three courses have different periods and subjects, so a subject or a date left over from
    // a course passed on the way would show in the result.
    addCourse(1, QStringLiteral("First Aid"), {{QStringLiteral("Bandages"), 5, 1, 0, 0}});
    addCourse(2, QStringLiteral("Sailing"), {{QStringLiteral("Knots"), 7, 1, 0, 0}});
    addCourse(3, QStringLiteral("Safety"), {{QStringLiteral("Ladders"), 10, 1, 0, 0}, {QStringLiteral("Ropes"), 20, 1, 0, 0}});
    // Two ways of reaching the same course. Typing "Saf" must settle on Safety although Sailing
    // shares its first two letters.
    const struct
    {
        const char *name;
        std::function<void(QComboBox *)> keys;
    } ways[] = {
        {"Down", [](QComboBox *box) { testsupport::chooseByKeys(box, QStringLiteral("Safety")); }},
        {"typed", [](QComboBox *box) {
             testsupport::focusIn(box);
             QTest::keyClicks(box, QStringLiteral("Saf"));
         }},
    };
    auto &f = open<TfrmEmpTPl>();
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        // Removes the rows of the round before, so each way is checked against exactly its own two
        // rows.
        emp().execute(QStringLiteral("delete from TEmpTpl"));
        bool shown = false;
        testsupport::whenModal([&](QWidget *modal) {
            auto *d = qobject_cast<TfrmEmpTCrs *>(modal);
            ASSERT_NE(d, nullptr);
            shown = true;
            way.keys(d->cboCourse);
            EXPECT_EQ(d->cboCourse->currentText(), QStringLiteral("Safety"));
            // The list was refilled for each course passed. It must hold the subjects of the last
            // one, not a collection of them.
            EXPECT_EQ(d->SubjectCaptions(), (QStringList{QStringLiteral("Ladders"), QStringLiteral("Ropes")}));
            d->dtpCompleteBy->setValue(QDate(2024, 5, 1));
            // The radio button takes a click on its circle or caption, at its left.
            QTest::mouseClick(d->rbCurrent, Qt::LeftButton, {}, QPoint(6, d->rbCurrent->height() / 2));
            ASSERT_TRUE(d->rbCurrent->isChecked());
            testsupport::click(d->cmdok);
        });
        testsupport::click(f.cmdCourses);
        EXPECT_TRUE(shown);
        QStringList rows;
        // Sorted by subject, so the comparison does not depend on insertion order, and cut to the
        // date, since the column can come back with a time.
        for (const QVariantList &r : emp().select(QStringLiteral("select ACourse, ASubject, DCompleteBy from TEmpTpl order by ASubject")).rows)
            rows << QStringLiteral("%1 %2 %3").arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toDateTime().date().toString(Qt::ISODate));
        // Counted from 1 May 2024: 10 days give 11 May for Ladders, and 20 days give 21 May for
        // Ropes.
        EXPECT_EQ(rows, (QStringList{QStringLiteral("Safety Ladders 2024-05-11"), QStringLiteral("Safety Ropes 2024-05-21")}));
    }
}

TEST_P(TrainingScreens, SeveralEmployeesCompleteACourseAtOnce)
{
    addCourse(1, QStringLiteral("Safety"), {{QStringLiteral("Ladders"), 0, 1, 0, 0}});
    int key = 0;
    // Builds five Safety rows: Ladders for three employees, and Ropes for E1 and E3. E2 is left
    // without Ropes to produce a missing cell in the dialog's grid.
    for (const char *staff : {"E1", "E2", "E3"}) {
        addPlan(QString::fromLatin1(staff), ++key, QStringLiteral("Safety"), QStringLiteral("Ladders"), QDate(2030, 1, 1),
                {{QStringLiteral("MNotes"), QStringLiteral("Bring boots")}});
        if (qstrcmp(staff, "E2") != 0)
            addPlan(QString::fromLatin1(staff), ++key, QStringLiteral("Safety"), QStringLiteral("Ropes"), QDate(2030, 1, 1));
    }
    // A course listed before Safety, which the keys pass over.
    addCourse(2, QStringLiteral("First Aid"), {{QStringLiteral("Bandages"), 0, 1, 0, 0}});
    // Makes six plan rows in all. This one belongs to another course and must survive the
    // completion.
    addPlan(QStringLiteral("E1"), ++key, QStringLiteral("First Aid"), QStringLiteral("Bandages"), QDate(2030, 1, 1));
    auto &f = open<TfrmEmpTPl>();
    testsupport::whenModal([this](QWidget *modal) {
        auto *d = qobject_cast<TfrmEmpTrnMulti *>(modal);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->lblUnit->text(), QStringLiteral("days"));
        testsupport::chooseByKeys(d->cboCourse, QStringLiteral("Safety"));
        ASSERT_EQ(d->Model->rowCount(), 3);
        ASSERT_EQ(d->Model->columnCount(), 7);
        // Row 1 is E2 and column 5 is Ropes. As E2 has no such plan row, the cell is red, explains
        // itself in a tooltip and cannot be ticked.
        const QModelIndex missing = d->Model->index(1, 5); // E2, Ropes
        EXPECT_EQ(d->Model->data(missing, Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
        EXPECT_EQ(d->Model->data(missing, Qt::ToolTipRole).toString(),
                  QStringLiteral("Subject Ropes does not exist the for this Employee"));
        EXPECT_FALSE(d->Model->flags(missing) & Qt::ItemIsUserCheckable);
        EXPECT_TRUE(d->grdCourse->isColumnHidden(4));
        // The subject chosen in the box is the one the Select and Deselect commands act on. Its
        // heading turns bold to show which that is.
        testsupport::chooseByKeys(d->cboSubject, QStringLiteral("Ropes"));
        EXPECT_TRUE(d->Model->headerData(5, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        d->cmdDeselect->click(); // Ropes stays planned
        // The dialog checks its boxes in a fixed order: date, then Completed, then the additional
        // cost. Each refusal leaves it open, so the three are tried one after the other.
        d->dtpDate->setValue(QDate());
        d->cmdok->click();
        EXPECT_EQ(lastBox(), QStringLiteral("Date Completed must be input - please do so now"));
        d->dtpDate->setValue(QDate(2024, 3, 1));
        d->cmdok->click();
        EXPECT_EQ(lastBox(), QStringLiteral("Completed (Yes/No) must be input - please do so now"));
        d->cboCompleted->setCurrentIndex(0);
        d->edtAddCost->setText(QStringLiteral("x1"));
        d->cmdok->click();
        EXPECT_EQ(lastBox(), QStringLiteral("Additional cost is not a valid float"));
        d->edtAddCost->setText(QStringLiteral("5"));
        d->memNotes->setPlainText(QStringLiteral("Done"));
        d->cmdok->click();
    });
    f.cmdCompAll->click();
    // The typed note is added straight after the plan row's own note with nothing between them:
    // "Bring boots" and "Done" become "Bring bootsDone".
    EXPECT_EQ(count(QStringLiteral("select count(*) from Training where ASubject = 'Ladders' and MNotes = 'Bring bootsDone'")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Training")), 3);
    // Of the six plan rows the three for Ladders have moved. Two for Ropes and the one for First
    // Aid are left.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TEmpTpl")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TEmpTpl where ASubject = 'Ropes'")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TEmpTpl where ASubject = 'Bandages'")), 1);
    // The page's own dataset shows E1 alone, who keeps Ropes and Bandages.
    EXPECT_EQ(hst->qryEmpTpl.recordCount(), 2);
}

// ------------------------------------------------------------------------------------------
// The history page

TEST_P(TrainingScreens, TheHistoryPageChecksTheExpiryAndFillsTheSubjectDefaultsAndPayrollCost)
{
    // The cost ends in one half to fix the rounding: 150.5 goes to the even neighbour, 150. The
    // 365 days are the source of the expiry date below.
    addCourse(1, QStringLiteral("Safety"), {{QStringLiteral("Ladders"), 0, 150.5, 10, 365}});
    testsupport::TestSite::insertRow(emp(), QStringLiteral("PayHist"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), 1},
                                      {QStringLiteral("FromDate"), QDate(2020, 1, 1)}, {QStringLiteral("PayBasis"), QStringLiteral("Daily")},
                                      {QStringLiteral("NPay"), 50}});
    globalIni().writeBool(QStringLiteral("General"), QStringLiteral("CalcTrainingCost"), true);
    auto &f = open<TfrmEmpTrn>();
    Query &history = hst->qryEmpTrn;
    f.cmdAdd->click();
    // A new history row starts with today's date, which is why an explicit date is entered before
    // the subject is picked.
    EXPECT_EQ(history.fieldByName(QStringLiteral("DDate")).asDate(), wallclock::today());
    EXPECT_EQ(history.fieldByName(QStringLiteral("ACurrency")).asString(), QStringLiteral("EUR"));
    f.dtpDate->enterDate(QDate(2023, 3, 1));
    pick(f.cboCourse, QStringLiteral("Safety"));
    pick(f.cboSubject, QStringLiteral("Ladders"));
    // 1 March 2023 plus 365 days is 29 February 2024, because the span runs into a leap year.
    // Adding a calendar year would give 1 March.
    EXPECT_EQ(history.fieldByName(QStringLiteral("ExpiryDate")).asDate(), QDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(history.fieldByName(QStringLiteral("NCost")).asFloat(), 150);
    EXPECT_EQ(history.fieldByName(QStringLiteral("Provider")).asString(), QStringLiteral("Acme"));

    const struct
    {
        QDate date, expiry;
        // An expiry one day before the training date is refused; one on the same day is allowed.
        bool refused;
    } cases[] = {{QDate(2024, 5, 10), QDate(2024, 5, 9), true}, {QDate(2024, 5, 10), QDate(2024, 5, 10), false}};
    for (const auto &c : cases) {
        dialogs->clear();
        f.dtpDate->enterDate(c.date);
        f.dtpExpiry->enterDate(c.expiry);
        // Save is pressed here for the refused case alone. The accepted dates stay in the row, and
        // the Save after the loop stores them.
        if (c.refused) {
            f.cmdSave->click();
            EXPECT_EQ(lastBox(), MessageHeading(504) + MessageText(504));
            // The refused row stays in insert state, so the dates can be put right in place.
            EXPECT_EQ(history.state(), dsInsert);
        }
    }
    f.cmdSave->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << lastBox().toStdString();
    const ResultSet h = emp().select(QStringLiteral("select * from Training"));
    ASSERT_EQ(h.rows.size(), 1);
    // The duration of 2 was never typed: it came from the catalogue with the subject.
    EXPECT_DOUBLE_EQ(h.value(0, QStringLiteral("NCalcCost")).toDouble(), 100); // 2 days of 50
    EXPECT_EQ(h.value(0, QStringLiteral("SDay")).toInt(), 10);
    EXPECT_EQ(h.value(0, QStringLiteral("ExpiryDate")).toDate(), QDate(2024, 5, 10));

    // An empty expiry date is accepted.
    f.cmdEdit->click();
    // An invalid QDate stands for an empty box. It must be stored as null and must not be caught
    // by the comparison with the training date.
    f.dtpExpiry->enterDate(QDate());
    f.cmdSave->click();
    EXPECT_TRUE(emp().scalar(QStringLiteral("select ExpiryDate from Training")).isNull());
}

// Subjects passed over by keys on the way to the chosen one leave no expiry date of their own:
// the expiry date is the chosen subject's, and a date the user typed stays.
TEST_P(TrainingScreens, TheHistoryPagesExpiryIsTheChosenSubjectsWhenTheListIsWalkedByKeys)
{
    // One subject with a year's validity, one without an expiry and one with 30 days, so each step
    // leaves a different result if a date of a passed subject is kept.
    addCourse(1, QStringLiteral("Safety"),
              {{QStringLiteral("Ladders"), 0, 1, 0, 365}, {QStringLiteral("Ropes"), 0, 1, 0, 0}, {QStringLiteral("Scaffolds"), 0, 1, 0, 30}});
    auto &f = open<TfrmEmpTrn>();
    Query &history = hst->qryEmpTrn;
    f.cmdAdd->click();
    f.dtpDate->enterDate(QDate(2023, 3, 1));
    pick(f.cboCourse, QStringLiteral("Safety"));
    // Reads the field afresh at each call, as the value changes with each choice.
    const auto expiry = [&history] { return history.fieldByName(QStringLiteral("ExpiryDate")).asDate(); };
    testsupport::chooseByKeys(f.cboSubject, QStringLiteral("Ropes")); // past Ladders
    EXPECT_EQ(f.cboSubject->currentText(), QStringLiteral("Ropes"));
    // Passing Ladders on the way fills in 29 February 2024. Ropes has no expiry period, so that
    // filled date must be taken out again.
    EXPECT_FALSE(expiry().isValid()) << expiry().toString(Qt::ISODate).toStdString();
    testsupport::chooseByKeys(f.cboSubject, QStringLiteral("Scaffolds"));
    // 1 March 2023 plus 30 days.
    EXPECT_EQ(expiry(), QDate(2023, 3, 31));
    // From here the date is the user's own. Choosing Ladders, which would give 29 February 2024,
    // must not replace it.
    f.dtpExpiry->enterDate(QDate(2025, 1, 1));
    testsupport::chooseByKeys(f.cboSubject, QStringLiteral("Ladders"));
    EXPECT_EQ(expiry(), QDate(2025, 1, 1));
    f.cmdSave->click();
    EXPECT_EQ(emp().scalar(QStringLiteral("select ExpiryDate from Training")).toDate(), QDate(2025, 1, 1));

    // Another row: the first subject's date filled and then walked past on a later row too.
    f.cmdAdd->click();
    f.dtpDate->enterDate(QDate(2023, 3, 1));
    pick(f.cboCourse, QStringLiteral("Safety"));
    testsupport::chooseByKeys(f.cboSubject, QStringLiteral("Scaffolds"));
    // What the page remembers about a date it filled in itself must not be carried over from the
    // saved row: the second row gets its date from Scaffolds again.
    EXPECT_EQ(expiry(), QDate(2023, 3, 31));
}

// ------------------------------------------------------------------------------------------
// Overdue training

TEST_P(TrainingScreens, OverdueTrainingListsRowsDueBeforeTodayAndReschedulesThem)
{
    const QDate today = wallclock::today();
    // E1's row is due today and so is not overdue, while E2 is one day late and E3 ten, which
    // leaves two rows in the list.
    addPlan(QStringLiteral("E1"), 1, QStringLiteral("Safety"), QStringLiteral("Ladders"), today);
    addPlan(QStringLiteral("E2"), 2, QStringLiteral("Safety"), QStringLiteral("Ladders"), today.addDays(-1));
    addPlan(QStringLiteral("E3"), 3, QStringLiteral("Safety"), QStringLiteral("Fire"), today.addDays(-10));
    auto &f = open<TfrmEmpTOv>();
    Query &overdue = hst->qryEmpTOv;
    ASSERT_EQ(overdue.recordCount(), 2);
    // The list opens on E3, the row that has been overdue longest, and the commands below act on
    // it.
    EXPECT_EQ(overdue.fieldByName(QStringLiteral("STAFFNO")).asString(), QStringLiteral("E3"));
    EXPECT_TRUE(f.cmdAdd->isHidden());
    EXPECT_TRUE(f.cmdEdit->isHidden());
    EXPECT_TRUE(f.cmdComplete->isEnabled());
    // Asks the table directly, so that a date changed in the dataset alone would not pass.
    const auto dueOf = [this](const char *staff) {
        return emp().scalar(QStringLiteral("select DCompleteBy from TEmpTpl where StaffNo = :s"), {{QStringLiteral("s"), QString::fromLatin1(staff)}}).toDate();
    };

    // Cancel keeps the date.
    testsupport::whenModal([today](QWidget *modal) {
        auto *d = qobject_cast<TfrmEmpTRes *>(modal);
        ASSERT_NE(d, nullptr);
        d->dtpCompleteBy->enterDate(today.addDays(7));
        d->cmdCancel->click();
    });
    f.cmdReschedule->click();
    EXPECT_EQ(dueOf("E3"), today.addDays(-10));
    // Cancel must also end the edit; a dataset left in edit state would block the next command.
    EXPECT_EQ(overdue.state(), dsBrowse);

    // No date is refused; another past date keeps the row listed.
    testsupport::whenModal([this, today](QWidget *modal) {
        auto *d = qobject_cast<TfrmEmpTRes *>(modal);
        d->dtpCompleteBy->enterDate(QDate());
        // An empty date is refused with message 502 and the dialog stays open for the next try.
        d->cmdok->click();
        EXPECT_EQ(lastBox(), MessageText(502));
        d->dtpCompleteBy->enterDate(today.addDays(-3));
        d->cmdok->click();
    });
    f.cmdReschedule->click();
    EXPECT_EQ(dueOf("E3"), today.addDays(-3));
    // Three days ago is still before today, so the row is saved and remains in the list.
    EXPECT_EQ(overdue.recordCount(), 2);

    // Moved to next week, the row leaves the list.
    ASSERT_TRUE(overdue.locate(QStringLiteral("StaffNo"), QStringLiteral("E2")));
    testsupport::whenModal([today](QWidget *modal) {
        auto *d = qobject_cast<TfrmEmpTRes *>(modal);
        d->dtpCompleteBy->enterDate(today.addDays(7));
        d->cmdok->click();
    });
    f.cmdReschedule->click();
    EXPECT_EQ(dueOf("E2"), today.addDays(7));
    // The list is read again after the save, and a row due next week no longer belongs in it.
    ASSERT_EQ(overdue.recordCount(), 1);
    EXPECT_EQ(overdue.fieldByName(QStringLiteral("STAFFNO")).asString(), QStringLiteral("E3"));
}

TEST_P(TrainingScreens, OverdueCompletionWaitsForThePlanPagesLockAndKeepsTheGrantAidedFlag)
{
    // The flag and the expiry period are set on the plan row itself, as no catalogue course exists
    // in this test from which they could come.
    addPlan(QStringLiteral("E2"), 2, QStringLiteral("Safety"), QStringLiteral("Ladders"), wallclock::today().addDays(-1),
            {{QStringLiteral("LGrantAided"), QStringLiteral("TRUE")}, {QStringLiteral("IExpiryPeriod"), 365}});
    auto &f = open<TfrmEmpTOv>();
    // The lock is taken under the plan page's name, not this screen's. Both screens complete the
    // same rows, so they have to share one lock for an employee.
    ASSERT_TRUE(LockEmployeeRecord(QStringLiteral("E2"), QStringLiteral("frmEmpTPl"), QStringLiteral("BOB")));
    f.cmdComplete->click();
    EXPECT_EQ(lastBox(), MessageHeading(503) + MessageText(503) + QStringLiteral(" BOB"));
    // The refusal leaves the plan row where it was.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TEmpTpl")), 1);
    emp().execute(QStringLiteral("DELETE FROM TLock")); // BOB is done

    testsupport::whenModal([](QWidget *modal) {
        auto *d = qobject_cast<TfrmEmpTCom *>(modal);
        ASSERT_NE(d, nullptr);
        d->dtpDate->setValue(QDate(2024, 1, 1));
        d->cboCompleted->setCurrentIndex(1);
        d->cmdok->click();
    });
    f.cmdComplete->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from TEmpTpl")), 0) << lastBox().toStdString();
    const ResultSet h = emp().select(QStringLiteral("select * from Training"));
    ASSERT_EQ(h.rows.size(), 1);
    EXPECT_EQ(h.value(0, QStringLiteral("Completed")).toString(), TranslateMessage(QStringLiteral("Yes")));
    EXPECT_EQ(h.value(0, QStringLiteral("LGrantAided")).toString(), QStringLiteral("TRUE"));
    // 1 January 2024 plus 365 days ends on 31 December, as 2024 has 366 days.
    EXPECT_EQ(h.value(0, QStringLiteral("ExpiryDate")).toDate(), QDate(2024, 12, 31));
    // Neither pay history nor the CalcTrainingCost setting is seeded here, so the payroll cost
    // must stay null and not become 0.
    EXPECT_TRUE(h.value(0, QStringLiteral("NCalcCost")).isNull());
    EXPECT_EQ(hst->qryEmpTOv.recordCount(), 0);
    // The lock was released.
    QString holder;
    // Asked under the plan page's name again, the name the completion has to lock and release.
    EXPECT_FALSE(IsEmployeeRecordLocked(QStringLiteral("E2"), QStringLiteral("frmEmpTPl"), holder));
}

// ------------------------------------------------------------------------------------------
// The Training Manager

// Safety (Fire, Ladders, Lifting) is required of riggers: E1 and E2. E1 has Ladders planned
// (key 7, a year's expiry) and Lifting done until tomorrow (key 9).
class TrainingManagerScreens : public TrainingScreens
{
protected:
    // Fills in the data described above the class. It must run before openManager(), because the
    // manager works out its statuses when it opens.
    void seed()
    {
        addCourse(1, QStringLiteral("Safety"),
                  {{QStringLiteral("Ladders"), 30, 0, 0, 365}, {QStringLiteral("Lifting"), 30, 0, 0, 365}, {QStringLiteral("Fire"), 30, 0, 0, 0}});
        // A course becomes mandatory for an employee through the job title: this row ties Safety
        // to riggers, and the update below makes riggers of everyone but E3.
        testsupport::TestSite::insertRow(hr(), QStringLiteral("tCmpTJob"),
                                         {{QStringLiteral("ICourseID"), 1}, {QStringLiteral("AJobTitle"), QStringLiteral("Rigger")}});
        emp().execute(QStringLiteral("UPDATE Master SET JobTitle = :j WHERE StaffNo <> :s"),
                      {{QStringLiteral("j"), QStringLiteral("Rigger")}, {QStringLiteral("s"), QStringLiteral("E3")}});
        // The duration of 2.5 is there to show how a completion carries a fraction over into the
        // history.
        addPlan(QStringLiteral("E1"), 7, QStringLiteral("Safety"), QStringLiteral("Ladders"), QDate(2024, 6, 1),
                {{QStringLiteral("IExpiryPeriod"), 365}, {QStringLiteral("NDuration"), 2.5}, {QStringLiteral("MNotes"), QStringLiteral("Bring boots")}});
        // Expires one day after the day of the run, so the cell counts as complete whenever the
        // test is run.
        testsupport::TestSite::insertRow(emp(), QStringLiteral("Training"),
                                         {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), 9},
                                          {QStringLiteral("ACourse"), QStringLiteral("Safety")}, {QStringLiteral("ASubject"), QStringLiteral("Lifting")},
                                          {QStringLiteral("DDate"), QDate(2024, 1, 1)}, {QStringLiteral("ExpiryDate"), wallclock::today().addDays(1)}});
    }
    // Shows the main window on the site's employee database and runs its "Training Manager".
    TfrmTrnMan *openManager()
    {
        // Gives up the small window with the same object name before the real main window is made.
        main.reset();
        TfrmMainForm::ClearRegistrations();
        RegisterTrainingScreens();
        form = std::make_unique<TfrmMainForm>();
        // The start-up steps (which choose a database of their own) are not part of these
        // tests: the site's employee database is opened again as the user's choice would.
        const QString driver = emp().driverName();
        // Copies, not references: the main window may close or re-point this database, and these
        // values bring it back.
        const QStringList params = emp().params();
        form->show();
        // Stops the timer that would run the start-up steps before any event loop gets the chance
        // to fire it.
        form->findChild<QTimer *>(QStringLiteral("timLoad"))->stop();
        // Reopened only if showing the window closed it. An open connection is left alone.
        if (!emp().connected()) {
            emp().setDriverName(driver);
            emp().params() = params;
            emp().open();
        }
        dts->OpenEmployeeList(QString());
        QApplication::processEvents();
        testsupport::chooseMenuItem(form->menuBar(), form->findChild<QAction *>(QStringLiteral("MnuTrainMan")));
        QApplication::processEvents();
        // Returns null when no manager window appeared, which each test asserts before using the
        // pointer.
        return shownManager();
    }
    TfrmTrnMan *shownManager()
    {
        // Both the name and the visibility are tested: after a second opening, an older window of
        // that name may still exist without being shown.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmTrnMan") && w->isVisible()) {
                // The manager is a top-level window without an owner here, so it is added to the
                // list for deletion. Should the same window be added twice, the second entry is
                // already null when its turn comes.
                windows << w;
                return qobject_cast<TfrmTrnMan *>(w);
            }
        return nullptr;
    }
    void TearDown() override
    {
        // The manager windows go before the main window, and the main window before the data
        // modules the base class frees. The list is emptied, so the base class has nothing left to
        // delete there.
        for (const QPointer<QWidget> &w : std::as_const(windows))
            delete w.data();
        windows.clear();
        form.reset();
        TfrmMainForm::ClearRegistrations();
        TrainingScreens::TearDown();
    }
    std::unique_ptr<TfrmMainForm> form;
};

// The Training Manager fits a 1024 x 768 screen on every page: its Exit button and close box
// stay on it.
TEST_P(TrainingManagerScreens, TheWindowFitsA1024By768Screen)
{
    seed();
    TfrmTrnMan *man = openManager();
    ASSERT_NE(man, nullptr) << lastBox().toStdString();
    for (int page = 0; page < man->pcMain->count(); ++page) {
        man->pcMain->setCurrentIndex(page);
        QApplication::processEvents();
        // The limits of 1000 and 700 are tighter than the screen's 1024 and 768. The minimum size
        // is checked on each page, because a window can never be made smaller than that.
        EXPECT_LE(man->minimumSizeHint().width(), 1000) << man->pcMain->tabText(page).toStdString() << " page "
                                                        << man->pcMain->widget(page)->minimumSizeHint().width() << " tabs "
                                                        << man->pcMain->minimumSizeHint().width();
        EXPECT_LE(man->minimumSizeHint().height(), 700) << man->pcMain->tabText(page).toStdString();
    }
    const QRect available = man->screen()->availableGeometry();
    // The frame includes the title bar with its close box, which has to lie on the usable part of
    // the screen.
    EXPECT_TRUE(available.contains(man->frameGeometry()));
    if (const char *shot = std::getenv("KESTRUM_SHOT"))
        man->grab().save(QString::fromLatin1(shot) + QStringLiteral("/training-manager.png"));
    // Looks at the top right corner of the Exit button in screen coordinates, the part that would
    // be cut off first.
    EXPECT_TRUE(available.contains(man->cmdExit->mapToGlobal(QPoint(man->cmdExit->width() - 1, 0))));
}

// Every grid of the Training Manager shows its headings whole before a report fills it, and
// none of them shows the record key a report row carries.
TEST_P(TrainingManagerScreens, EveryGridHeadingReadsWholeAndNoRecordKeyShows)
{
    seed();
    TfrmTrnMan *man = openManager();
    ASSERT_NE(man, nullptr) << lastBox().toStdString();
    const QList<QTableWidget *> grids = man->findChildren<QTableWidget *>();
    ASSERT_FALSE(grids.isEmpty());
    for (QTableWidget *grid : grids) {
        // A grid with its heading row turned off has no headings to cut.
        if (grid->horizontalHeader()->isHidden())
            continue;
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (grid->isColumnHidden(c))
                continue;
            const QString heading = grid->horizontalHeaderItem(c) ? grid->horizontalHeaderItem(c)->text() : QString();
            SCOPED_TRACE(grid->objectName().toStdString() + " " + heading.toStdString());
            // The record key column may exist, but it must be hidden. The name is compared without
            // regard to case.
            EXPECT_NE(heading.compare(QStringLiteral("Ikey"), Qt::CaseInsensitive), 0);
            // The size hint is the width the heading asks for, including its margins, so a
            // narrower column would cut the text.
            EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c));
        }
    }
}

TEST_P(TrainingManagerScreens, StatusesShowInTheLegendsColoursAndTheGridsExportAndPrint)
{
    seed();
    TfrmTrnMan *man = openManager();
    ASSERT_NE(man, nullptr) << lastBox().toStdString();
    EXPECT_TRUE(man->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(man->pcMain->currentIndex(), 0);

    // E1 and E2 are riggers; E3 has no mandatory course and no status row.
    QTableWidget *g = man->grdSubjects;
    // The status grid holds one row for each employee with a mandatory course, while the employee
    // grid lists all three employees.
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(man->grdEmp->rowCount(), 3);
    EXPECT_EQ(man->grdEmp->columnCount(), 6);
    // The subject columns begin at 6 and run by name, not in the order the subjects were stored.
    const QStringList subjects{g->item(0, 6)->text(), g->item(0, 7)->text(), g->item(0, 8)->text()};
    EXPECT_EQ(subjects, QStringList({QStringLiteral("Fire"), QStringLiteral("Ladders"), QStringLiteral("Lifting")}));
    // One colour for each status of E1: Fire has no record, Ladders is planned, and Lifting is
    // complete until tomorrow.
    EXPECT_EQ(g->item(0, 6)->background().color(), QColor(255, 113, 113));
    EXPECT_EQ(g->item(0, 7)->background().color(), QColor(0, 255, 255));
    EXPECT_EQ(g->item(0, 8)->background().color(), QColor(0, 255, 0));
    // One of three subjects is complete, 33 percent as a whole number. The planned subject does
    // not count as progress.
    EXPECT_EQ(g->item(0, 5)->text(), QStringLiteral("33"));
    EXPECT_EQ(g->item(1, 5)->text(), QStringLiteral("0"));
    EXPECT_EQ(man->grdEmp->item(0, 4)->text(), QStringLiteral("Safety"));
    EXPECT_EQ(man->grdEmp->item(0, 5)->text(), QStringLiteral("33"));
    EXPECT_EQ(man->grdCourses->item(0, 1)->text(), QStringLiteral("3"));
    EXPECT_EQ(man->grdJobs->item(0, 2)->text(), QStringLiteral("Safety"));
    EXPECT_EQ(testsupport::unusableControls(man), QStringList());

    // A legend colour is kept as colour text and the cells follow at once; statuses stay.
    man->SetLegendColour(QStringLiteral("shpPlanning"), QColor(1, 2, 3));
    // The stored text lists the bytes as blue, green, red, the reverse of QColor's order, so red
    // 1, green 2, blue 3 becomes $00030201.
    EXPECT_EQ(IniFile(QStringLiteral("Reraru.Ini")).readString(QStringLiteral("TrainingManager"), QStringLiteral("shpPlanning")),
              QStringLiteral("$00030201"));
    EXPECT_EQ(g->item(0, 7)->background().color(), QColor(1, 2, 3));
    // Changing a colour repaints the cells but must not touch the statuses behind them.
    EXPECT_EQ(man->model.rows.at(0).cells.at(1).status, TrnStatus::Planned);

    // Change Filter does nothing while the Employee Details screen is closed.
    man->cmdFilter->click();
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_TRUE(man->windowFlags() & Qt::WindowStaysOnTopHint);

    // Show Progress reads what changed since.
    emp().execute(QStringLiteral("DELETE FROM TEmpTpl"));
    // The plan row was removed directly in the table, so the grid changes only once Show Progress
    // reads the data again. Ladders then has no record, and the percentage stays at 33 because
    // planning never counted.
    man->cmdShow->click();
    EXPECT_FALSE(man->pbRec->isVisible());
    EXPECT_EQ(g->item(0, 7)->background().color(), QColor(255, 113, 113));
    EXPECT_EQ(g->item(0, 5)->text(), QStringLiteral("33"));

    // The mandatory reports read the statuses.
    man->cboReports->setCurrentIndex(5); // "Missing & Expired Training Report"
    man->cmdBuildRep->click();
    // Five cells have no valid record by now: Fire and Ladders for E1, and the three subjects of
    // E2. Column 6, the expiry date, is hidden in this report.
    EXPECT_EQ(man->grdListCourse->rowCount(), 5);
    EXPECT_TRUE(man->grdListCourse->isColumnHidden(6));
    // Restricting the report to chosen subjects while none is ticked leaves no rows.
    man->cbxSubjectNo->setChecked(true);
    man->cmdBuildRep->click();
    EXPECT_EQ(man->grdListCourse->rowCount(), 0);
    const QList<QListWidgetItem *> lifting = man->grdSubjectNo->findItems(QStringLiteral("Lifting"), Qt::MatchExactly);
    ASSERT_EQ(lifting.size(), 1);
    lifting.first()->setCheckState(Qt::Checked);
    man->cboReports->setCurrentIndex(1); // "Complete Training Report"
    man->cmdBuildRep->click();
    // Lifting is the one completed subject, held by E1. This report does show the expiry column.
    ASSERT_EQ(man->grdListCourse->rowCount(), 1);
    EXPECT_EQ(man->grdListCourse->item(0, 0)->text(), QStringLiteral("E1"));
    EXPECT_EQ(man->grdListCourse->item(0, 6)->text(), wallclock::today().addDays(1).toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_FALSE(man->grdListCourse->isColumnHidden(6));

    // The expired subjects report asks for a subject when its restriction is ticked.
    man->cbxSubject->setChecked(true);
    // Unlike the mandatory reports, this one asks for a subject when none is ticked.
    man->cmdBuild->click();
    EXPECT_EQ(lastBox(), QStringLiteral("Please select at least one subject"));
    // The list offers the subjects found in the history, which here is Lifting alone.
    ASSERT_EQ(man->grdSelected->count(), 1);
    man->grdSelected->item(0)->setCheckState(Qt::Checked);
    // A limit three days ahead takes in a record that expires tomorrow, so the report also warns
    // of what is about to run out.
    man->dtpExpired->setValue(wallclock::today().addDays(3));
    man->cmdBuild->click();
    ASSERT_EQ(man->grdExpired->rowCount(), 1);
    EXPECT_EQ(man->grdExpired->item(0, 5)->text(), QStringLiteral("Lifting"));

    // The general report over the history, limited from the start of last year (the history
    // is older); saved as a definition and loaded back over changed choices.
    man->cmdReport->click();
    EXPECT_EQ(man->grdRep->rowCount(), 0);
    man->cbxStart->setChecked(false);
    man->cmdReport->click();
    ASSERT_EQ(man->grdRep->rowCount(), 1);
    // The last fixed column carries the key of the history row, 9 as seeded.
    EXPECT_EQ(man->grdRep->item(0, 6)->text(), QStringLiteral("9"));
    man->cboType->setCurrentIndex(1);
    man->cboDate->setCurrentIndex(1);
    // The text is queued as the answer to the input box that asks for the report's name.
    dialogs->enqueue(QStringLiteral("Planned by schedule"));
    man->cmdSaveRep->click();
    ASSERT_FALSE(dialogs->boxes().isEmpty());
    EXPECT_EQ(dialogs->boxes().last().kind, QStringLiteral("input"));
    EXPECT_EQ(dialogs->boxes().last().caption, QStringLiteral("Report Name"));
    EXPECT_EQ(dialogs->boxes().last().text, QStringLiteral("Please select a name"));
    // Definitions are files numbered from 1 in the global folder. The name the user gave is kept
    // apart from the file name.
    EXPECT_TRUE(QFileInfo::exists(GetGlobalSystemDirectory() + QStringLiteral("/reports/training/1.txt")));
    // The choices are altered first, so that loading the definition has something to restore.
    man->cboType->setCurrentIndex(0);
    man->cbxStart->setChecked(true);
    testsupport::whenModal([](QWidget *modal) {
        auto *d = qobject_cast<TfrmSelRep *>(modal);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->grdReports->rowCount(), 1);
        EXPECT_EQ(d->grdReports->item(0, 0)->text(), QStringLiteral("Planned by schedule"));
        d->cmdok->click();
    });
    man->cmdLoadRep->click();
    // Type, date field and the cleared start limit all come back as they were when the report was
    // saved.
    EXPECT_EQ(man->cboType->currentIndex(), 1);
    EXPECT_EQ(man->cboDate->currentText(), QStringLiteral("Date Scheduled"));
    EXPECT_FALSE(man->cbxStart->isChecked());

    // Excel writes the active page's grid with its titles.
    man->pcMain->setCurrentIndex(0);
    office::RegisterExcelApplication();
    // Takes the place of the function that opens a file in its program, so the export does not
    // start one.
    SetShellOpener([](const QString &) { return true; });
    const QString folder = testenv::newDir(QStringLiteral("trnman"));
    // The answer to the question for a file name. It must be queued before the button is pressed.
    dialogs->enqueue(folder + QStringLiteral("/status.xls"));
    man->cmdExcel->click();
    const office::WorkbookData book = office::readWorkbook(folder + QStringLiteral("/status.xls"));
    const office::Sheet sheet = book.sheets.value(book.activeSheet);
    // Rows and columns of a sheet count from 1: the headings are in row 1 and the first employee
    // in row 2.
    ASSERT_NE(sheet.find(1, 1), nullptr);
    EXPECT_EQ(sheet.find(1, 1)->value.toString(), QStringLiteral("Employee Number"));
    EXPECT_EQ(sheet.find(2, 1)->value.toString(), QStringLiteral("E1"));

    // Printing the course summary into a PDF file.
    man->pcMain->setCurrentIndex(5);
    // Prints into a file instead of on a device, by the same route as a real printout.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder + QStringLiteral("/courses.pdf"));
    man->PrintActiveGrid(printer);
    EXPECT_GT(QFileInfo(folder + QStringLiteral("/courses.pdf")).size(), 500);
    // The report is printed as text, not as a picture of the grid.
    EXPECT_TRUE(testenv::readFile(folder + QStringLiteral("/courses.pdf")).contains("/Font"));

    // A second opening replaces the first window and reads the stored legend colour.
    const QPointer<TfrmTrnMan> first = man;
    testsupport::chooseMenuItem(form->menuBar(), form->findChild<QAction *>(QStringLiteral("MnuTrainMan")));
    QApplication::processEvents();
    // Opening the manager again must destroy the earlier window, not hide it. The QPointer turning
    // null proves that.
    EXPECT_TRUE(first.isNull());
    TfrmTrnMan *again = shownManager();
    ASSERT_NE(again, nullptr);
    // The colour was chosen in the first window, so the second can only know it from the settings
    // file.
    EXPECT_EQ(again->StatusColour(TrnStatus::Planned), QColor(1, 2, 3));
    again->cmdExit->click();
    EXPECT_FALSE(again->isVisible());
}

TEST_P(TrainingManagerScreens, CellCommandsCompleteAndHandOverToThePlanPageAndBack)
{
    seed();
    TfrmTrnMan *man = openManager();
    ASSERT_NE(man, nullptr);
    QTableWidget *g = man->grdSubjects;
    // Gives the captions of the command buttons that can be seen, in a fixed order, so the set of
    // commands for a cell can be compared in one step.
    const auto shown = [man] {
        QStringList names;
        for (QPushButton *b : {man->cmdComplete, man->cmdView, man->cmdHist, man->cmdPlan, man->cmdEditHist})
            if (b->isVisible())
                names << b->text();
        return names;
    };
    g->setCurrentCell(0, 7); // E1 Ladders: planned
    EXPECT_EQ(shown(), QStringList({QStringLiteral("Complete"), QStringLiteral("View Details")}));
    // Column 1 holds employee data and not a subject, so no command applies.
    g->setCurrentCell(0, 1);
    EXPECT_EQ(shown(), QStringList());
    g->setCurrentCell(0, 6); // E1 Fire: no record
    EXPECT_EQ(shown(), QStringList({QStringLiteral("History"), QStringLiteral("Planner")}));

    // View Details on the planned cell shows the plan row; Exit changes nothing.
    g->setCurrentCell(0, 7);
    testsupport::whenModal([](QWidget *modal) {
        auto *d = qobject_cast<TfrmViewTPl *>(modal);
        ASSERT_NE(d, nullptr);
        // The labels of the details window are named after the fields they show, which is how they
        // are found here.
        EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("lblMNotes"))->text(), QStringLiteral("Bring boots"));
        EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("lblIExpiryPeriod"))->text(), QStringLiteral("365 days"));
        d->cmdCancel->click();
    });
    man->cmdView->click();
    // Looking at the details must leave the plan row in place.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TEmpTpl")), 1);

    // Complete on the planned cell: the dialog comes preset with the plan row's notes.
    testsupport::whenModal([](QWidget *modal) {
        auto *d = qobject_cast<TfrmEmpTCom *>(modal);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->memNotes->toPlainText(), QStringLiteral("Bring boots"));
        d->dtpDate->setValue(QDate(2024, 1, 1));
        d->cmdok->click();
    });
    man->cmdComplete->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from TEmpTpl")), 0);
    const ResultSet h = emp().select(QStringLiteral("select ExpiryDate, NDuration from Training where ASubject = :s"),
                                     {{QStringLiteral("s"), QStringLiteral("Ladders")}});
    ASSERT_EQ(h.rows.size(), 1);
    // The plan row's 365 days are added to the completion date: 1 January 2024 leads to 31
    // December 2024.
    EXPECT_EQ(h.value(0, QStringLiteral("ExpiryDate")).toDate(), QDate(2024, 12, 31));
    // The planned duration of 2.5 arrives in the history as 2.
    EXPECT_EQ(h.value(0, QStringLiteral("NDuration")).toInt(), 2);
    // Recomputed: the new history row expired at the end of 2024.
    EXPECT_EQ(man->model.rows.at(0).cells.at(1).status, TrnStatus::Expired);
    g->setCurrentCell(0, 7);
    // An expired cell offers four of the five commands, more than a planned cell or one without a
    // record.
    EXPECT_EQ(shown().size(), 4);

    // Planner on E1's Fire: the plan page opens on a new row for the cell; Cancel brings the
    // manager back, recomputed.
    g->setCurrentCell(0, 6);
    man->cmdPlan->click();
    QApplication::processEvents();
    // The manager steps aside while the page is used, and the flag tells the page where to return
    // to.
    EXPECT_FALSE(man->isVisible());
    EXPECT_TRUE(OpenedFromTrainingManager);
    Query &plan = hst->qryEmpTpl;
    // The new row must already be in insert state with course, subject and employee taken from the
    // cell.
    ASSERT_EQ(plan.state(), dsInsert);
    EXPECT_EQ(plan.fieldByName(QStringLiteral("ACOURSE")).asString(), QStringLiteral("Safety"));
    EXPECT_EQ(plan.fieldByName(QStringLiteral("ASUBJECT")).asString(), QStringLiteral("Fire"));
    EXPECT_EQ(plan.fieldByName(QStringLiteral("STAFFNO")).asString(), QStringLiteral("E1"));
    // Written directly while the page is open. Cancel discards the page's own new row, so if Fire
    // shows as planned afterwards, the manager has read the data again on its return.
    addPlan(QStringLiteral("E1"), 40, QStringLiteral("Safety"), QStringLiteral("Fire"), QDate(2030, 1, 1));
    QWidget *page = nullptr;
    for (QMdiSubWindow *frame : form->MDIArea()->subWindowList())
        if (frame->widget()->objectName() == QLatin1String("frmEmpTPl"))
            page = frame->widget();
    ASSERT_NE(page, nullptr);
    // The cast rests on the object name checked in the loop above.
    testsupport::click(static_cast<TfrmEmpTPl *>(page)->cmdCancel);
    QApplication::processEvents();
    EXPECT_TRUE(man->isVisible());
    EXPECT_FALSE(OpenedFromTrainingManager);
    EXPECT_EQ(man->model.rows.at(0).cells.at(0).status, TrnStatus::Planned);

    // Quick Planner on the ticked rows of the missing report (E2's three subjects).
    man->cboReports->setCurrentIndex(2);
    man->cmdBuildRep->click();
    QTableWidget *r = man->grdListCourse;
    // E2 has no record of the three subjects. E1 no longer appears: Fire is planned, Ladders
    // expired and Lifting complete.
    ASSERT_EQ(r->rowCount(), 3);
    // Column 7 carries the tick boxes that choose the rows for the quick commands.
    r->item(0, 7)->setCheckState(Qt::Checked);
    r->item(1, 7)->setCheckState(Qt::Checked);
    // Arranges the answer for one date dialog. It has to be called again before each command that
    // asks for a date.
    const auto pickDate = [](const QDate &date) {
        testsupport::whenModal([date](QWidget *modal) {
            auto *d = qobject_cast<TfrmSelSingleDate *>(modal);
            ASSERT_NE(d, nullptr);
            d->dtpdate->setValue(date);
            d->cmdok->click();
        });
    };
    for (int round = 0; round < 2; ++round) { // the second finds nothing ticked
        pickDate(QDate(2024, 6, 10));
        man->cmdPlanner->click();
    }
    // The two planned rows leave the report, and the second round must not plan anything again.
    ASSERT_EQ(r->rowCount(), 1);
    EXPECT_EQ(r->item(0, 5)->text(), QStringLiteral("Lifting"));
    const ResultSet planned = emp().select(QStringLiteral("select ASubject, DCompleteBy, DScheduled from TEmpTpl where StaffNo = :s order by ASubject"),
                                           {{QStringLiteral("s"), QStringLiteral("E2")}});
    ASSERT_EQ(planned.rows.size(), 2);
    EXPECT_EQ(planned.value(0, QStringLiteral("ASubject")).toString(), QStringLiteral("Fire"));
    // The catalogue's period of 30 days is added to the chosen date: 10 June leads to 10 July
    // 2024, while the chosen day itself becomes the scheduled date.
    EXPECT_EQ(planned.value(0, QStringLiteral("DCompleteBy")).toDate(), QDate(2024, 7, 10));
    EXPECT_EQ(planned.value(0, QStringLiteral("DScheduled")).toDateTime().time(), QTime(0, 0));
    EXPECT_EQ(man->model.rows.at(1).cells.at(0).status, TrnStatus::Planned);

    // Quick History copies the subject's provider and sets the expiry from the date.
    r->item(0, 7)->setCheckState(Qt::Checked);
    pickDate(QDate(2024, 6, 10));
    man->AdvSmoothButton3->click();
    EXPECT_EQ(r->rowCount(), 0);
    const ResultSet done = emp().select(QStringLiteral("select * from Training where StaffNo = :s"), {{QStringLiteral("s"), QStringLiteral("E2")}});
    ASSERT_EQ(done.rows.size(), 1);
    EXPECT_EQ(done.value(0, QStringLiteral("Provider")).toString(), QStringLiteral("Acme"));
    // 365 days from 10 June 2024 end on 10 June 2025, as no 29 February lies between them.
    EXPECT_EQ(done.value(0, QStringLiteral("ExpiryDate")).toDate(), QDate(2025, 6, 10));
    // The duration comes from the catalogue's subject, because E2 never had a plan row for
    // Lifting.
    EXPECT_EQ(done.value(0, QStringLiteral("NDuration")).toInt(), 2);
    EXPECT_EQ(man->model.rows.at(1).cells.at(2).status, TrnStatus::Expired);
}

TEST_P(TrainingManagerScreens, TheSubjectStatusReportAndTheExtraFieldsOfTheReports)
{
    seed();
    // The reports offer the fields of the data dictionary a new site has.
    SeedSiteDictionary(hr());
    // Looks a caption up in the dictionary. The stored names are turned to capitals in the query,
    // so the arguments must be given in capitals as well.
    const auto caption = [this](const char *table, const char *field) {
        return hr()
            .scalar(QStringLiteral("select Caption from LABEL where upper(TableName) = :t and upper(FieldName) = :f"),
                    {{QStringLiteral("t"), QString::fromLatin1(table)}, {QStringLiteral("f"), QString::fromLatin1(field)}})
            .toString()
            .trimmed();
    };
    // The captions are read from the dictionary instead of being written here, so the test does
    // not depend on their wording.
    const QString surname = caption("MASTER", "SURNAME"), expiry = caption("TRAINING", "EXPIRYDATE");
    ASSERT_FALSE(surname.isEmpty());
    ASSERT_FALSE(expiry.isEmpty());
    // Returns null unless exactly one entry has the text. A caption offered twice therefore fails
    // just like a missing one.
    const auto item = [](QListWidget *list, const QString &text) -> QListWidgetItem * {
        const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
        return found.size() == 1 ? found.first() : nullptr;
    };
    TfrmTrnMan *man = openManager();
    ASSERT_NE(man, nullptr) << lastBox().toStdString();

    // The mandatory report adds the ticked employee fields after "Update" and keeps the ticks.
    const QList<TrnExtraField> employeeFields = ReportExtraFields(hr(), emp(), QStringLiteral("MASTER"));
    ASSERT_EQ(man->grdMandFields->count(), employeeFields.size());
    ASSERT_NE(item(man->grdMandFields, surname), nullptr) << surname.toStdString();
    item(man->grdMandFields, surname)->setCheckState(Qt::Checked);
    man->cboReports->setCurrentIndex(2); // "Missing Training Report"
    man->cmdBuildRep->click();
    // Eight columns of the report itself and one for the ticked field, which is added at the end.
    ASSERT_EQ(man->grdListCourse->columnCount(), 9);
    EXPECT_EQ(man->grdListCourse->horizontalHeaderItem(8)->text(), surname);
    ASSERT_GT(man->grdListCourse->rowCount(), 0);
    // The extra column repeats the surname the report already shows in column 2, which gives a
    // value to check it against.
    EXPECT_EQ(man->grdListCourse->item(0, 8)->text(), man->grdListCourse->item(0, 2)->text());
    // The tick is stored when the report is built, without a separate save.
    EXPECT_TRUE(MandatoryExtraFieldTicked(ReportDefinitionFolder(GetGlobalSystemDirectory()), surname));

    // The history report: the dictionary's date fields of the history and the extra columns
    // of the history and the employee record.
    man->pcMain->setCurrentIndex(4);
    const QList<TrnExtraField> historyFields = ReportExtraFields(hr(), emp(), QStringLiteral("Training"));
    EXPECT_EQ(man->cboDate->count(), ReportDateChoices(historyFields, GeneralReportType::History).size());
    EXPECT_GT(man->cboDate->count(), 2);
    EXPECT_NE(man->cboDate->findText(expiry), -1);
    EXPECT_EQ(man->grdFields->count(), historyFields.size());
    // The history offers its own fields as well as those of the employee record, so the list must
    // be the longer one.
    EXPECT_GT(man->grdFields->count(), employeeFields.size());
    EXPECT_FALSE(man->cboFilter->isVisible());
    man->cbxStart->setChecked(false);
    man->cbxEnd->setChecked(false);
    ASSERT_NE(item(man->grdFields, expiry), nullptr) << expiry.toStdString();
    item(man->grdFields, expiry)->setCheckState(Qt::Checked);
    man->cmdReport->click();
    ASSERT_EQ(man->grdRep->rowCount(), 1);
    // Seven fixed columns plus the ticked expiry date.
    ASSERT_EQ(man->grdRep->columnCount(), 8);
    EXPECT_EQ(man->grdRep->horizontalHeaderItem(7)->text(), expiry);
    EXPECT_EQ(man->grdRep->item(0, 7)->text(), wallclock::today().addDays(1).toString(QStringLiteral("dd/MM/yyyy")));

    // The subject status report: subjects must be ticked; the filter narrows the rows.
    man->cboType->setCurrentIndex(2);
    // The subject status report has a filter of its own but no extra fields and no choice of date,
    // so those controls are hidden or switched off with the type.
    EXPECT_TRUE(man->cboFilter->isVisible());
    EXPECT_FALSE(man->grdFields->isVisible());
    EXPECT_FALSE(man->cbxRepSub->isVisible());
    EXPECT_FALSE(man->cboDate->isEnabled());
    EXPECT_FALSE(man->cbxStart->isChecked());
    man->cmdReport->click();
    EXPECT_EQ(lastBox(), QStringLiteral("Please select at least one subject"));
    ASSERT_EQ(man->grdRepSubject->count(), 1); // Lifting, the only subject of the history
    man->grdRepSubject->item(0)->setCheckState(Qt::Checked);
    man->cmdReport->click();
    // One row for each employee and ticked subject, so the two without any record of Lifting are
    // listed too.
    ASSERT_EQ(man->grdRep->rowCount(), 3);
    ASSERT_EQ(man->grdRep->columnCount(), 11);
    EXPECT_TRUE(man->grdRep->isColumnHidden(4));
    EXPECT_EQ(man->grdRep->horizontalHeaderItem(7)->text(), QStringLiteral("Status"));
    EXPECT_EQ(man->grdRep->item(0, 7)->text(), QStringLiteral("Complete"));
    // The completion date of the seeded history row, written with the day first.
    EXPECT_EQ(man->grdRep->item(0, 9)->text(), QStringLiteral("01/01/2024"));
    EXPECT_EQ(man->grdRep->item(1, 7)->text(), QStringLiteral("No Record"));
    man->cboFilter->setCurrentIndex(2); // "Incomplete Only"
    man->cmdReport->click();
    // E2 and E3 have no record. The next choice of the filter shows the other part, E1 alone, and
    // the two parts together make up the three rows.
    EXPECT_EQ(man->grdRep->rowCount(), 2);
    man->cboFilter->setCurrentIndex(1);
    man->cmdReport->click();
    ASSERT_EQ(man->grdRep->rowCount(), 1);

    // Saved with its filter and loaded back over a changed type.
    dialogs->enqueue(QStringLiteral("Status of lifting"));
    man->cmdSaveRep->click();
    // Type and filter are both changed before loading, so that each is seen to come back.
    man->cboType->setCurrentIndex(0);
    man->cboFilter->setCurrentIndex(0);
    testsupport::whenModal([](QWidget *modal) { qobject_cast<TfrmSelRep *>(modal)->cmdok->click(); });
    man->cmdLoadRep->click();
    EXPECT_EQ(man->cboType->currentIndex(), 2);
    EXPECT_EQ(man->cboFilter->currentIndex(), 1);

    // A new window reads the mandatory report's stored tick.
    testsupport::chooseMenuItem(form->menuBar(), form->findChild<QAction *>(QStringLiteral("MnuTrainMan")));
    QApplication::processEvents();
    TfrmTrnMan *again = shownManager();
    ASSERT_NE(again, nullptr);
    ASSERT_NE(item(again->grdMandFields, surname), nullptr);
    // The tick was made in the window that has just been replaced, so it can only have come from
    // the stored settings.
    EXPECT_EQ(item(again->grdMandFields, surname)->checkState(), Qt::Checked);
}

TEST_P(TrainingScreens, ThePlanPagesScheduleShowsTheChartInBothModesWithFilters)
{
    // The chart opens on the current year, so the seeded dates are placed in that year whenever
    // the test runs.
    const int year = wallclock::today().year();
    addPlan(QStringLiteral("E1"), 1, QStringLiteral("Safety"), QStringLiteral("Ladders"), QDate(year, 12, 1),
            {{QStringLiteral("DScheduled"), QDate(year, 6, 10)}, {QStringLiteral("NDuration"), 3}});
    // Planned without a scheduled date, so it has a row in the plan but nothing to draw in the
    // chart.
    addPlan(QStringLiteral("E1"), 2, QStringLiteral("Safety"), QStringLiteral("Ropes"), QDate(year, 12, 1));
    addPlan(QStringLiteral("E2"), 3, QStringLiteral("First Aid"), QStringLiteral("Burns"), QDate(year, 12, 1),
            {{QStringLiteral("DScheduled"), QDate(year, 7, 1)}, {QStringLiteral("NDuration"), 1}});
    addPlan(QStringLiteral("E9"), 4, QStringLiteral("Driving"), QStringLiteral("Vans"), QDate(year, 12, 1),
            {{QStringLiteral("DScheduled"), QDate(year, 7, 1)}}); // no employee of the list
    auto &page = open<TfrmEmpTPl>();
    const QString folder = testenv::newDir(QStringLiteral("chart"));
    bool shown = false;
    // The hook that runs the schedule's dialogs is shared by the whole program. It is kept here
    // and put back after the click, because the replacement refers to local variables of this
    // test.
    const auto saved = TfrmSchTrn::RunDialog();
    // The chart's own dialogs are answered by `answer`, which the chart's steps set.
    std::function<int(QDialog &)> answer = [](QDialog &) { return 0; };
    TfrmSchTrn::RunDialog() = [&](QDialog &dialog) {
        // The same hook serves the chart and the dialogs the chart opens. Whatever is not the
        // chart goes to the answer set for the current step.
        auto *chart = qobject_cast<TfrmSchTrn *>(&dialog);
        if (!chart)
            return answer(dialog);
        shown = true;
        // The chart is shown without an event loop of its own, so the steps below run straight
        // through and the hook's return value takes the place of the dialog's result.
        chart->show();
        QApplication::processEvents();
        GanttChart *g = chart->schTraining;
        // The current employee's scheduled row: 10/06 + 3 days.
        EXPECT_EQ(g->rowCount(), 3);
        EXPECT_EQ(g->barCount(), 1);
        // The lambda returns a number, so the ASSERT macros, which return nothing, cannot be used.
        // Leaving by hand keeps the calls below from asking for a bar that is not there.
        if (g->barCount() < 1 || g->barTypeCount() < 1)
            return 0;
        EXPECT_EQ(g->bar(0).start, QDate(year, 6, 10));
        // The end is the start plus the duration: 10 June and 3 days give 13 June.
        EXPECT_EQ(g->bar(0).end, QDate(year, 6, 13));
        EXPECT_EQ(g->bar(0).caption, QStringLiteral("Ladders"));
        EXPECT_EQ(g->barType(0).fill, QColor(Qt::red));
        EXPECT_EQ(g->firstShown(), QDate(year, 1, 1));
        // The range reaches the first day of the next year, so it covers the whole current year.
        EXPECT_EQ(g->lastShown(), QDate(year + 1, 1, 1));
        EXPECT_TRUE(chart->tbnView->isEnabled());
        EXPECT_FALSE(chart->tbnFilterEmployees->isEnabled());
        // All employees: E9's row has no chart row and is left out; First Aid gets a
        // category of its own, coloured by its first row.
        chart->tbnGroup->trigger();
        // The bars are E1's Ladders and E2's Burns. The row without a scheduled date and the one
        // of the unknown employee E9 are missing.
        EXPECT_EQ(g->barCount(), 2);
        EXPECT_FALSE(chart->tbnView->isEnabled());
        EXPECT_TRUE(chart->tbnFilterEmployees->isEnabled());
        EXPECT_EQ(g->barTypeCount(), 2);
        if (g->barTypeCount() < 2)
            return 0;
        EXPECT_EQ(g->barType(1).caption, QStringLiteral("First Aid"));
        EXPECT_EQ(g->barType(1).fill, QColor(0, 128, 0));
        // Categories: nothing ticked, no bars; First Aid alone, its bar.
        answer = [](QDialog &d) {
            auto *c = qobject_cast<TfrmSchCflt *>(&d);
            EXPECT_NE(c, nullptr);
            c->SelectAll(false);
            // A result of 1 is QDialog::Accepted; 0 would leave the filter as it was.
            return 1;
        };
        chart->tbnFilterCategories->trigger();
        EXPECT_EQ(g->barCount(), 0);
        answer = [](QDialog &d) {
            // Ticks one category by its caption. The others are still off from the step before, so
            // First Aid alone remains.
            auto *c = qobject_cast<TfrmSchCflt *>(&d);
            for (int i = 0; i < c->cklCategories->count(); ++i)
                if (c->cklCategories->item(i)->text() == QLatin1String("First Aid"))
                    c->cklCategories->item(i)->setCheckState(Qt::Checked);
            return 1;
        };
        chart->tbnFilterCategories->trigger();
        EXPECT_EQ(g->barCount(), 1);
        if (g->barCount() < 1)
            return 0;
        EXPECT_EQ(g->bar(0).key1, QStringLiteral("E2"));
        // Back to the current employee, then the monthly view.
        chart->tbnGroup->trigger();
        // The category filter is kept when the mode changes. E1 has no First Aid row, so no bar is
        // left.
        EXPECT_EQ(g->barCount(), 0); // E1's course is not selected
        chart->tbnView->trigger();
        EXPECT_EQ(g->displayMode(), GanttChart::BarPerLine);
        chart->dtpEnd->setDate(QDate(year, 9, 30));
        chart->cmdApply->click();
        // Apply takes the typed end date over as it is, without a day added.
        EXPECT_EQ(g->lastShown(), QDate(year, 9, 30));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder + QStringLiteral("/chart.pdf"));
        g->print(printer);
        // Pure blue, so the order of the bytes can be told from the stored number: blue goes into
        // the highest byte, which gives 0xFF0000.
        g->setChartBackColor(QColor(0, 0, 255));
        chart->tbnClose->trigger();
        return chart->result();
    };
    page.cmdSched->click();
    // Restored straight after the click, before the expectations, so that no later dialog can
    // reach the local variables.
    TfrmSchTrn::RunDialog() = saved;
    EXPECT_TRUE(shown);
    EXPECT_GT(QFileInfo(folder + QStringLiteral("/chart.pdf")).size(), 500);
    // Months of days at a readable size take more than one page, each with its text.
    const QByteArray chartPdf = testenv::readFile(folder + QStringLiteral("/chart.pdf"));
    EXPECT_GT(chartPdf.count(QByteArrayView("/Contents")), 1); // one a page
    EXPECT_TRUE(chartPdf.contains("/Font"));
    // The colours reach Reraru.Ini as integers when the chart closes.
    EXPECT_EQ(IniFile(QStringLiteral("Reraru.Ini")).readInteger(QStringLiteral("Tplanner"), QStringLiteral("ChartBackColour")), 0xFF0000);
}

// ------------------------------------------------------------------------------------------
// Hay job evaluation

class HayScreens : public TrainingScreens
{
protected:
    // Adds to the training fixture a small Hay catalogue, a job evaluation, one evaluation of E1
    // and a list of databases in which one entry cannot be reached.
    void SetUp() override
    {
        TrainingScreens::SetUp();
        // Two known scores with different categories and grades but the same ranges: 300 is A and
        // G3, 100 is B and G1.
        for (const auto &[point, cat, grade] : {std::tuple{300.0, "A", "G3"}, std::tuple{100.0, "B", "G1"}})
            testsupport::TestSite::insertRow(hr(), QStringLiteral("haypoint"),
                                             {{QStringLiteral("bHayPoint"), point}, {QStringLiteral("aHayCat"), QString::fromLatin1(cat)},
                                              {QStringLiteral("aHayGrade"), QString::fromLatin1(grade)}, {QStringLiteral("bHayMin"), 250},
                                              {QStringLiteral("bHayMax"), 350}, {QStringLiteral("bIncomeMin"), 30000},
                                              {QStringLiteral("bIncomeMax"), 40000}});
        testsupport::TestSite::insertRow(hr(), QStringLiteral("hayJobEval"),
                                         {{QStringLiteral("aHayRole"), QStringLiteral("Clerk")}, {QStringLiteral("aHayDivision"), QStringLiteral("Sales")},
                                          {QStringLiteral("bHayPoint"), 300}, {QStringLiteral("aHayCat"), QStringLiteral("A")}});
        // The list: this test's employee database, a second one and one that cannot be reached.
        const dbtest::Target target = dbtest::newTarget(GetParam());
        // The entries of the list carry a name and a location but no driver, so the driver is
        // written to the settings file.
        IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("Database"), QStringLiteral("Type"), target.driver);
        second = dbtest::connect(target, QStringLiteral("Employee"));
        // The second database gets the one table a category change is written to, and no others.
        testsupport::TestSite::createTables(*second, QStringLiteral("Employee"), {QStringLiteral("HayEval")});
        // The list itself is kept in SQLite, whatever kind of database the test runs on.
        list = dbtest::newDatabase(QStringLiteral("sqlite"));
        testsupport::TestSite::createTables(*list, QStringLiteral("DBList"));
        const QString here = testsupport::TestSite::location(testsupport::TestSite::target(emp()));
        // The unreachable entry stands between the two good ones, so stopping at the first failure
        // would show in the second database.
        for (const auto &[name, location] : {std::pair{QStringLiteral("Here"), here}, std::pair{QStringLiteral("Gone"), QStringLiteral("/no/such/db/")},
                                             std::pair{QStringLiteral("Second"), testsupport::TestSite::location(target)}})
            AddDatabaseToList(*list, {name, QString(), location}); // as the database browser adds an existing database
        // The same evaluation goes into both databases, so that one query can check each of them.
        for (Database *db : {&emp(), second.get()})
            testsupport::TestSite::insertRow(*db, QStringLiteral("HayEval"),
                                             {{QStringLiteral("STAFFNO"), QStringLiteral("E1")}, {QStringLiteral("IKEY"), 90001},
                                              {QStringLiteral("bHayPoint"), 300}, {QStringLiteral("aHayCat"), QStringLiteral("A")}});
        // The hook returns a plain pointer and the fixture keeps ownership. As it captures this
        // object, TearDown must replace it before the fixture goes.
        TfrmCmpHay::DatabaseList = [this] { return list.get(); };
        SetGridPrintFile(QString());
        trk = std::make_unique<TdmEmpTrk>();
    }
    void TearDown() override
    {
        // The hooks belong to the classes and would outlive the fixture, so they are put back to
        // their ordinary behaviour first.
        TfrmCmpHay::DatabaseList = [] { return static_cast<Database *>(nullptr); };
        SetGridPrintFile(QString());
        TfrmPrint::RunExport = [](TfrmExcel &d) { return d.exec(); };
        for (const QPointer<QWidget> &w : std::as_const(windows))
            delete w.data();
        // Emptied so that the base class does not go over the same entries. The screens are gone
        // before the module whose datasets they show.
        windows.clear();
        trk.reset();
        TrainingScreens::TearDown();
    }
    std::unique_ptr<Database> second;
    std::unique_ptr<Database> list;
    std::unique_ptr<TdmEmpTrk> trk;
};

TEST_P(HayScreens, APointIsAddedOnceAndACategoryChangeReachesEveryReachableDatabase)
{
    auto &f = open<TfrmCmpHay>();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Hay Points & Categories"));
    EXPECT_FALSE(f.cmdDelete->isVisible());
    EXPECT_TRUE(f.cmdPrint->isVisible());
    // A score identifies its point, so it can be typed for a new one only. Editing an existing
    // point leaves the box read-only.
    EXPECT_TRUE(f.edtPoint->isReadOnly());

    // A duplicate score is refused and nothing is pushed.
    f.cmdAdd->click();
    EXPECT_FALSE(f.edtPoint->isReadOnly());
    f.edtPoint->enterText(QStringLiteral("300"));
    f.edtCategory->enterText(QStringLiteral("Z"));
    dialogs->clear();
    f.cmdSave->click();
    EXPECT_EQ(lastBox(), QStringLiteral("Hay point already exists"));
    // The refusal comes before the new category is pushed anywhere, which the count of jobs with
    // category Z confirms. The row stays open, so another score can be typed.
    EXPECT_EQ(global->qryCmpHay.state(), dsInsert);
    EXPECT_EQ(hrCount(QStringLiteral("select count(*) from hayJobEval where aHayCat = 'Z'")), 0);
    f.edtPoint->enterText(QStringLiteral("500"));
    dialogs->clear();
    f.cmdSave->click();
    EXPECT_EQ(hrCount(QStringLiteral("select count(*) from haypoint")), 3);
    EXPECT_TRUE(f.edtPoint->isReadOnly());
    // A database that cannot be reached does not undo the save. It is named in one message, and
    // the reachable ones are not mentioned.
    ASSERT_EQ(dialogs->boxes().size(), 1); // the unreachable database is named
    EXPECT_TRUE(lastBox().contains(QStringLiteral("Gone")));
    EXPECT_FALSE(lastBox().contains(QStringLiteral("Second")));

    // A category change of point 300, with a quote, reaches the job and both evaluations.
    ASSERT_TRUE(global->qryCmpHay.locate(QStringLiteral("BHAYPOINT"), 300.0));
    f.cmdEdit->click();
    EXPECT_TRUE(f.edtPoint->isReadOnly());
    // The apostrophe shows that the category reaches each database as data and does not break the
    // statement.
    f.edtCategory->enterText(QStringLiteral("O'K"));
    // An emptied limit has to be passed on as null, so that the job evaluation does not keep the
    // former 350.
    f.edtBandMax->enterText(QString());
    dialogs->clear();
    f.cmdSave->click();
    EXPECT_EQ(hr().scalar(QStringLiteral("select aHayCat from hayJobEval where aHayRole = 'Clerk'")).toString(), QStringLiteral("O'K"));
    EXPECT_TRUE(hr().scalar(QStringLiteral("select bHayMax from hayJobEval where aHayRole = 'Clerk'")).isNull());
    // Checks the employee database in use and the second one, which lies behind the unreachable
    // entry in the list.
    for (Database *db : {&emp(), second.get()})
        EXPECT_EQ(db->scalar(QStringLiteral("select aHayCat from HayEval where IKEY = 90001")).toString(), QStringLiteral("O'K"));
    EXPECT_TRUE(lastBox().contains(QStringLiteral("Gone")));
}

TEST_P(HayScreens, AJobEvaluationTakesItsPointsValuesOnlyForAKnownScore)
{
    auto &f = open<TfrmCmpJobEval>();
    EXPECT_EQ(f.cboPoint->count(), 2);
    // The expected first entry is read by a query without an order, so the box has to follow the
    // table as it comes.
    EXPECT_EQ(f.cboPoint->itemText(0), hr().scalar(QStringLiteral("select bHayPoint from haypoint")).toString()); // no sort of its own
    EXPECT_FALSE(f.cmdFilter->isVisible());
    f.cmdAdd->click();
    f.edtRole->enterText(QStringLiteral("Rep"));
    f.edtDivision->enterText(QStringLiteral("Sales"));
    // The score typed over the whole text of the box, as a user does.
    testsupport::focusIn(f.cboPoint);
    // Selects the whole text with Ctrl+A and types over it key by key, so the box passes through
    // each beginning of the number.
    const auto typeScore = [&f](const QString &score) {
        QTest::keyClick(f.cboPoint->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f.cboPoint->lineEdit(), score);
    };
    typeScore(QStringLiteral("999"));
    // An unknown score may be typed, but it brings no category with it.
    EXPECT_TRUE(global->qryHayJob.fieldByName(QStringLiteral("AHAYCAT")).isNull());
    // Typed key by key, each of these passes through the known score 100 (or its completion)
    // and ends on no known score: none keeps 100's values.
    for (const char *unknown : {"12x", "1000", "150"}) {
        typeScore(QString::fromLatin1(unknown));
        EXPECT_EQ(f.cboPoint->currentText(), QString::fromLatin1(unknown));
        // Typing 1000, for instance, passes through 100 and fills in its values for a moment. The
        // next key must clear them again.
        EXPECT_TRUE(global->qryHayJob.fieldByName(QStringLiteral("AHAYCAT")).isNull()) << unknown;
        EXPECT_TRUE(global->qryHayJob.fieldByName(QStringLiteral("BINCOMEMAX")).isNull()) << unknown;
    }
    typeScore(QStringLiteral("100"));
    EXPECT_EQ(f.cboPoint->currentText(), QStringLiteral("100"));
    // Leaving the box completes the entry; the values of the known score must then be in the row.
    testsupport::leave(f.cboPoint);
    EXPECT_EQ(global->qryHayJob.fieldByName(QStringLiteral("AHAYCAT")).asString(), QStringLiteral("B"));
    EXPECT_EQ(global->qryHayJob.fieldByName(QStringLiteral("AHAYGRADE")).asString(), QStringLiteral("G1"));
    // The upper income limit of point 100 as seeded. Grade, category and limits arrive together.
    EXPECT_DOUBLE_EQ(global->qryHayJob.fieldByName(QStringLiteral("BINCOMEMAX")).asFloat(), 40000);
    f.cmdSave->click();
    EXPECT_EQ(lastBox(), QString());
    EXPECT_EQ(hr().scalar(QStringLiteral("select aHayGrade from hayJobEval where aHayRole = 'Rep'")).toString(), QStringLiteral("G1"));
}

TEST_P(HayScreens, BothReportsPrintThroughThePrintDialogAndShareItsSettings)
{
    const QString pdf = testenv::newDir(QStringLiteral("hayprint")) + QStringLiteral("/grid.pdf");
    // Sends the grid's printout to this file, so the test needs no printer.
    SetGridPrintFile(pdf);
    GridPrintSettings settings;
    settings.landscape = true;
    // Stored under the name of the print dialog's grid. Both screens use that same dialog, so one
    // saved setting must hold for both.
    settings.Save(QStringLiteral("grdRep"));
    auto &points = open<TfrmCmpHay>();
    auto &jobs = open<TfrmCmpJobEval>();
    // Without a global system file the export settings are the bare "GlobalPrint.ini", which
    // lies beside Reraru.Ini; a server site's global system file names its database, so its
    // settings lie in the global folder.
    IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), QString());
    const bool serverSite = GetDatabaseDriverType().compare(QLatin1String("STANDARD"), Qt::CaseInsensitive) != 0;
    const QString exportFile = TfrmPrint::ExportSettingsFile();
    const QString exportPath = serverSite ? GetGlobalSystemDirectory() + QStringLiteral("GlobalPrint.ini")
                                          : site->windowsFolder() + QStringLiteral("GlobalPrint.ini");
    EXPECT_EQ(exportFile, serverSite ? exportPath : QStringLiteral("GlobalPrint.ini"));
    int exports = 0;
    TfrmPrint::RunExport = [&exports](TfrmExcel &d) {
        d.edtFile->setText(QStringLiteral("/tmp/hay.xlsx"));
        // The first call, from the points screen, is cancelled and the second, from the job
        // evaluations, accepted. The order of the pages in the loop below therefore matters.
        return ++exports == 1 ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
    for (TfrmBaseCompany *page : {static_cast<TfrmBaseCompany *>(&points), static_cast<TfrmBaseCompany *>(&jobs)}) {
        // Removed in each round, so that the file found afterwards must have been printed by the
        // current page.
        QFile::remove(pdf);
        QStringList cells;
        testsupport::whenModal([&](QWidget *modal) {
            auto *d = qobject_cast<TfrmPrint *>(modal);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Print Screen"));
            EXPECT_EQ(d->GrdRep->objectName(), QStringLiteral("grdRep"));
            EXPECT_EQ(GridPrintSettings::Load(d->GrdRep->objectName()).landscape, true);
            // An empty cell adds an empty text, which keeps each row at its own position in the
            // list.
            for (int r = 0; r < d->GrdRep->rowCount(); ++r)
                cells << (d->GrdRep->item(r, 0) ? d->GrdRep->item(r, 0)->text() : QString());
            // The title spans several columns, so it is not cut to the width of the first.
            EXPECT_GE(d->GrdRep->columnSpan(0, 0), 3);
            if (const char *shot = std::getenv("HAY_SHOT"))
                d->grab().save(QString::fromLatin1(shot) + page->objectName() + QStringLiteral("-print.png"));
            // Printing and exporting both leave the dialog open; Exit ends it and lets the click
            // return.
            d->cmdPrint->click();
            d->cmdExcel->click();
            d->cmdExit->click();
        });
        page->cmdPrint->click();
        EXPECT_TRUE(QFileInfo(pdf).size() > 0);
        if (page == &points) {
            EXPECT_TRUE(cells.contains(QStringLiteral("Hay Grade Ranges")));
            QStringList grades;
            for (const QVariantList &row : hr().select(QStringLiteral("select aHayGrade from haypoint")).rows)
                grades << row.at(0).toString();
            // The grades start after five leading rows of titles and headings and follow the order
            // of the table.
            EXPECT_EQ(cells.mid(5), grades);
            // the cancelled export wrote nothing
            EXPECT_FALSE(QFileInfo::exists(exportFile) && IniFile(exportFile).readString(QStringLiteral("frmPrint"), QStringLiteral("filename")).size());
        } else {
            EXPECT_TRUE(cells.contains(QStringLiteral("Job Evaluations")));
            EXPECT_TRUE(cells.contains(QStringLiteral("Clerk")));
            // The accepted export stores its file name for the next time.
            EXPECT_EQ(IniFile(exportFile).readString(QStringLiteral("frmPrint"), QStringLiteral("filename")), QStringLiteral("/tmp/hay.xlsx"));
            EXPECT_TRUE(QFileInfo::exists(exportPath));
        }
    }
}

TEST_P(HayScreens, AnEvaluationsRoleFillsItsDivisionPointAndValuesAndKeepsAStoredDivision)
{
    // The role has a division and a score but no category or grade, so the grade expected below
    // has to come from the point of score 100.
    testsupport::TestSite::insertRow(hr(), QStringLiteral("hayJobEval"),
                                     {{QStringLiteral("aHayRole"), QStringLiteral("Chief")}, {QStringLiteral("aHayDivision"), QStringLiteral("Board")},
                                      {QStringLiteral("bHayPoint"), 100}});
    auto &f = open<TfrmEmpHPref>();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Hay/Performance"));
    EXPECT_EQ(f.cboRole->count(), 2);
    Query &q = trk->qryEmpHEval;
    ASSERT_EQ(q.recordCount(), 1);
    f.cmdAdd->click();
    ASSERT_EQ(q.state(), dsInsert);
    // The key is given when the row is inserted, not at the save.
    EXPECT_GT(q.fieldByName(QStringLiteral("IKEY")).asInteger(), 0);
    // Choosing the role sets its division and its score, and the score in turn brings the grade
    // G1.
    pick(f.cboRole, QStringLiteral("Chief"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("AHAYDIVISION")).asString(), QStringLiteral("Board"));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("BHAYPOINT")).asFloat(), 100);
    EXPECT_EQ(q.fieldByName(QStringLiteral("AHAYGRADE")).asString(), QStringLiteral("G1"));
    EXPECT_FALSE(f.cmdDownload->isEnabled()); // the transfers wait while editing
    dialogs->clear();
    f.cmdSave->click();
    EXPECT_EQ(lastBox(), QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from HayEval where aHayDivision = 'Board' and aHayGrade = 'G1'")), 1);

    // A division the role no longer has: no selection, the stored value stays.
    emp().execute(QStringLiteral("update HayEval set aHayRole = 'Clerk', aHayDivision = 'Gone' where IKEY = 90001"));
    // The row was changed directly in the table, so the dataset is closed and opened again to see
    // it.
    q.close();
    q.open();
    ASSERT_TRUE(q.locate(QStringLiteral("IKEY"), 90001));
    f.cmdEdit->click();
    // "Gone" is not a division of the role Clerk, so the box shows no choice. Opening the row for
    // editing must not overwrite the stored text with that empty choice.
    EXPECT_EQ(f.cboDivision->currentIndex(), -1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("AHAYDIVISION")).asString(), QStringLiteral("Gone"));
    f.cmdCancel->click();
}

// ------------------------------------------------------------------------------------------
// Hay evaluation workbooks

class HayWorkbooks : public HayScreens
{
protected:
    // Adds workbooks to the Hay fixture: the settings, translation and template files in the
    // global folder, evaluations for the year 2024, and an employee with an apostrophe in the
    // staff number.
    void SetUp() override
    {
        HayScreens::SetUp();
        // Makes the workbook automation available under the name Excel.Application. TearDown
        // unregisters it again.
        office::RegisterExcelApplication();
        // Notes which document would be opened for the user, without starting a program.
        office::SetDocumentOpener([this](const QString &path) {
            shown << path;
            return true;
        });
        folder = testenv::newDir(QStringLiteral("hayfiles"));
        addEmployee(QStringLiteral("E'4"), QStringLiteral("Dan"), QStringLiteral("O'Brien"));
        dts->OpenEmployeeList(QString());
        // The period 2024: E1's evaluation 90001, E2's and E'4's; E3 has none.
        emp().execute(QStringLiteral("update HayEval set dFrom = :f, dTo = :t, aRating = '5' where IKEY = 90001"),
                      {{QStringLiteral("f"), from}, {QStringLiteral("t"), to}});
        // E1 is given the rating 5 and the other two 3, so the translated texts differ between
        // rows. E3 is left without an evaluation on purpose.
        for (const auto &[staff, key, rating] : {std::tuple{"E2", 90002, "3"}, std::tuple{"E'4", 90004, "3"}})
            testsupport::TestSite::insertRow(emp(), QStringLiteral("HayEval"),
                                             {{QStringLiteral("STAFFNO"), QString::fromLatin1(staff)}, {QStringLiteral("IKEY"), key},
                                              {QStringLiteral("dFrom"), from}, {QStringLiteral("dTo"), to},
                                              {QStringLiteral("aRating"), QString::fromLatin1(rating)}});
        const QString global = GetGlobalSystemDirectory();
        IniFile loc(global + QStringLiteral("HayLoc.ini"));
        // The download names its first cell with the letter B and row 3. The upload section below
        // gives the column as the number 2, so both mean B3.
        loc.writeString(QStringLiteral("eval"), QStringLiteral("Col"), QStringLiteral("B"));
        loc.writeString(QStringLiteral("eval"), QStringLiteral("Row"), QStringLiteral("3"));
        loc.writeString(QStringLiteral("EvalUp"), QStringLiteral("Col"), QStringLiteral("2"));
        loc.writeString(QStringLiteral("EvalUp"), QStringLiteral("Row"), QStringLiteral("3"));
        // Staff number, surname, rating, a cell query with a quoted staff number, one with a
        // date placeholder that has no date, potential, and a column HayEval does not have.
        WriteCsvFile(global + QStringLiteral("GrdSet.csv"),
                     {{QStringLiteral("StaffNo"), QStringLiteral("Surname"), QStringLiteral("aRating"),
                       QStringLiteral("select count(*) from HayEval where StaffNo = %staffno%"),
                       QStringLiteral("select count(*) from HayEval where dFrom = %2S%"), QStringLiteral("aPotential"), QStringLiteral("Bogus")},
                      {QStringLiteral("MASTER"), QStringLiteral("master"), QStringLiteral("IMPORT"), QStringLiteral("SQL"), QStringLiteral("SQL"),
                       QStringLiteral("import"), QStringLiteral("IMPORT")},
                      {QStringLiteral("Staff No"), QStringLiteral("Surname"), QStringLiteral("Rating, total"), QStringLiteral("60"), QString(),
                       QStringLiteral("Potential"), QStringLiteral("Bogus")}});
        // Two texts for stored "5": the later one is written.
        WriteCsvFile(global + QStringLiteral("HayTrans.csv"),
                     {{QStringLiteral("Excellent"), QStringLiteral("5")}, {QStringLiteral("Top"), QStringLiteral("5")},
                      {QStringLiteral("good"), QStringLiteral("3")}});
        // The template holds a single cell of its own, which lets a test see that the downloaded
        // file is a copy of it.
        office::WorkbookData book;
        office::Sheet sheet;
        sheet.name = QStringLiteral("Evaluations");
        sheet.at(1, 1).value = QStringLiteral("Hay evaluations");
        book.sheets << sheet;
        office::writeWorkbook(book, global + QStringLiteral("HayempEval.xls"));
    }
    void TearDown() override
    {
        office::SetDocumentOpener({});
        automation::unregisterFactory(QStringLiteral("Excel.Application"));
        HayScreens::TearDown();
    }
    static QString text(const office::Sheet &sheet, int row, int column)
    {
        // find() returns null for a cell never written, and that reads as an empty text here.
        const office::Cell *c = sheet.find(row, column);
        return c ? c->value.toString() : QString();
    }
    int periodCount(const QString &where = QString())
    {
        // The extra condition is joined on as it stands, so it has to begin with " and".
        return count(QStringLiteral("select count(*) from HayEval where dFrom = :f and dTo = :t") + where,
                     {{QStringLiteral("f"), from}, {QStringLiteral("t"), to}});
    }
    // A filled-in workbook: rows of cells from B3, each a text or (after "=") a formula.
    QString filledWorkbook(const QList<QStringList> &rows)
    {
        // Writes the rows from B3, where the upload begins to read. An empty text leaves its cell
        // unwritten, and a formula is stored without its equals sign. The file name is fixed, so a
        // second call in one test replaces the first file.
        office::WorkbookData book;
        office::Sheet sheet;
        sheet.name = QStringLiteral("Filled");
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows.at(r).size(); ++c) {
                const QString &t = rows.at(r).at(c);
                if (t.startsWith(QLatin1Char('=')))
                    sheet.at(3 + r, 2 + c).formula = t.mid(1);
                else if (!t.isEmpty())
                    sheet.at(3 + r, 2 + c).value = t;
            }
        }
        book.sheets << sheet;
        const QString path = folder + QStringLiteral("/filled.xlsx");
        office::writeWorkbook(book, path);
        return path;
    }

    // The period shared by the seeded evaluations and the queries. Both ends are matched exactly.
    const QDate from{2024, 1, 1};
    const QDate to{2024, 12, 31};
    QString folder;
    QStringList shown;
};

TEST_P(HayWorkbooks, AnEvaluationWorkbookIsDownloadedFromItsTemplateAndUploadedBack)
{
    auto &page = open<TfrmEmpHEval>();
    const QString out = folder + QStringLiteral("/round.xls");
    // Any file will do: it has to exist so that the question about replacing it is asked.
    QFile::copy(GetGlobalSystemDirectory() + QStringLiteral("GrdSet.csv"), out); // an old file of that name
    dialogs->clear();
    // Answers are used in the order they are queued: first the file name, then the answer to the
    // question whether to replace it.
    dialogs->enqueue(out);
    dialogs->enqueue(int(DialogService::Yes)); // replace it
    bool ran = false;
    testsupport::whenModal([&](QWidget *modal) {
        auto *d = qobject_cast<TfrmHEDown *>(modal);
        ASSERT_NE(d, nullptr);
        ran = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Hay Evaluation Download"));
        EXPECT_TRUE(d->chkTranslate->isChecked());
        EXPECT_TRUE(d->rbYes->isChecked());
        EXPECT_EQ(d->grpEmployees->isVisible(), false);
        // The lists offer the periods found in the stored evaluations, so 2024 is the one to
        // choose.
        EXPECT_EQ(d->cboStart->currentText(), QStringLiteral("01/01/2024"));
        EXPECT_EQ(d->cboEnd->currentText(), QStringLiteral("31/12/2024"));
        EXPECT_EQ(d->cmdOK->isEnabled(), true);
        if (const char *shot = std::getenv("HAY_SHOT"))
            d->grab().save(QString::fromLatin1(shot) + QStringLiteral("hedown.png"));
        // With No the workbook is filled from the evaluations of the period and not with empty
        // rows for new ones.
        d->rbNo->setChecked(true);
        d->cmdOK->click();
        EXPECT_EQ(d->result(), int(QDialog::Accepted));
    });
    page.cmdDownload->click();
    ASSERT_TRUE(ran);
    EXPECT_EQ(lastBox(), QStringLiteral("%1 already exists. Replace it with a new copy of the template?").arg(out));
    // The finished workbook is handed over to be opened once, under the name the user chose.
    EXPECT_EQ(shown, QStringList{out}); // left open in the spreadsheet
    const office::WorkbookData written = office::readWorkbook(out);
    const office::Sheet &sheet = written.sheets.at(written.activeSheet);
    EXPECT_EQ(text(sheet, 1, 1), QStringLiteral("Hay evaluations")); // the template's own cell
    // From B3: the employees of the list (by surname) with an evaluation in the period.
    const QList<QStringList> expected{{QStringLiteral("E1"), QStringLiteral("Adams"), QStringLiteral("Top"), QStringLiteral("1")},
                                      {QStringLiteral("E2"), QStringLiteral("Brown"), QStringLiteral("good"), QStringLiteral("1")},
                                      {QStringLiteral("E'4"), QStringLiteral("O'Brien"), QStringLiteral("good"), QStringLiteral("1")}};
    for (int r = 0; r < expected.size(); ++r) {
        // The fourth column is the count from the cell query. E'4 gives 1 as well, so the staff
        // number was quoted correctly inside that query.
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(text(sheet, 3 + r, 2 + c), expected.at(r).at(c)) << r << "," << c;
        // A query that fails leaves its cell empty and does not stop the download.
        EXPECT_EQ(text(sheet, 3 + r, 6), QString()); // the query with "%2S%" left in failed
    }
    EXPECT_EQ(text(sheet, 6, 2), QString()); // E3 has no evaluation
    // The download walks through the employee list and has to bring it back to the employee it
    // stood on.
    EXPECT_EQ(dts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E1"));

    // The workbook comes back filled in: a formula, a new evaluation, a stranger and a gap.
    const QString filled = filledWorkbook({{QStringLiteral("E1"), QStringLiteral("Adams"), QStringLiteral("Excellent"), {}, {}, QStringLiteral("High")},
                                           {QStringLiteral("E9"), QStringLiteral("Nobody"), QStringLiteral("good")},
                                           {QStringLiteral("E2"), QStringLiteral("Brown"), QStringLiteral("=D4&\"!\"")},
                                           {QStringLiteral("E3"), QStringLiteral("Clark"), QStringLiteral("good"), {}, {}, {}, QStringLiteral("x")},
                                           {},
                                           {QStringLiteral("E'4"), QStringLiteral("O'Brien"), QStringLiteral("good")}});
    dialogs->clear();
    dialogs->enqueue(filled);
    ran = false;
    testsupport::whenModal([&](QWidget *modal) {
        auto *d = qobject_cast<TfrmHEUp *>(modal);
        ASSERT_NE(d, nullptr);
        ran = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Hay evaluation Import"));
        EXPECT_FALSE(d->cmdUpload->isVisible());
        // The seven columns of the settings file, with the row's type in front of them.
        ASSERT_EQ(d->grdPreview->columnCount(), 8);
        EXPECT_EQ(d->grdPreview->horizontalHeaderItem(0)->text(), QStringLiteral("Type"));
        EXPECT_EQ(d->grdPreview->horizontalHeaderItem(3)->text(), QStringLiteral("Rating, total"));
        // The third line of the settings file is a heading, but the number 60 given for a query
        // column sets its width. The others have 100.
        EXPECT_EQ(d->grdPreview->columnWidth(4), 60);
        EXPECT_EQ(d->grdPreview->columnWidth(3), 100);
        d->dtpStart->setDate(from);
        d->dtpEnd->setDate(to);
        d->cmdGetData->click();
        EXPECT_TRUE(d->cmdUpload->isVisible());
        const QList<QStringList> rows = d->PreviewRows();
        // E9 is no employee and is dropped, and reading stops at the empty row, so E'4 below it is
        // not taken in. E1, E2 and E3 remain.
        ASSERT_EQ(rows.size(), 3);
        // The rating "Excellent" is translated back to the stored 5, although the download writes
        // "Top" for the same value: both texts are accepted on the way in.
        EXPECT_EQ(rows.at(0).mid(0, 4), (QStringList{QStringLiteral("Update"), QStringLiteral("E1"), QStringLiteral("Adams"), QStringLiteral("5")}));
        // E2 is in row 5 of the workbook, so the formula's D4 is the cell one row above in the
        // same column, written as R[-1]C.
        EXPECT_EQ(rows.at(1).mid(0, 4), (QStringList{QStringLiteral("Update"), QStringLiteral("E2"), QStringLiteral("Brown"), QStringLiteral("=R[-1]C&\"!\"")}));
        EXPECT_EQ(rows.at(2).mid(0, 2), (QStringList{QStringLiteral("New"), QStringLiteral("E3")}));
        // Yellow for MASTER, white for a HayEval column, red for the others.
        EXPECT_EQ(d->grdPreview->item(0, 1)->background().color(), QColor(Qt::yellow));
        EXPECT_EQ(d->grdPreview->item(0, 3)->background().color(), QColor(Qt::white));
        EXPECT_EQ(d->grdPreview->item(0, 4)->background().color(), QColor(Qt::red));
        EXPECT_EQ(d->grdPreview->item(0, 7)->background().color(), QColor(Qt::red));
        if (const char *shot = std::getenv("HAY_SHOT"))
            d->grab().save(QString::fromLatin1(shot) + QStringLiteral("heup.png"));
        // Meanwhile E2's evaluation goes: its "Update" row is inserted.
        emp().execute(QStringLiteral("delete from HayEval where IKEY = 90002"));
        // E2's row was marked as an update from the earlier read. The upload has to look again and
        // insert it, as there is nothing left to update.
        d->cmdUpload->click();
        EXPECT_EQ(d->result(), int(QDialog::Accepted));
    });
    page.cmdUpload->click();
    ASSERT_TRUE(ran);
    EXPECT_EQ(lastBox(), QString());
    EXPECT_EQ(emp().scalar(QStringLiteral("select aRating from HayEval where IKEY = 90001")).toString(), QStringLiteral("5"));
    EXPECT_EQ(emp().scalar(QStringLiteral("select aPotential from HayEval where IKEY = 90001")).toString(), QStringLiteral("High"));
    EXPECT_EQ(periodCount(QStringLiteral(" and StaffNo = 'E2' and aRating = '=R[-1]C&\"!\"'")), 1);
    // E3 had no evaluation, and "good" is stored as its translated value 3.
    EXPECT_EQ(periodCount(QStringLiteral(" and StaffNo = 'E3' and aRating = '3'")), 1);
    EXPECT_EQ(periodCount(QStringLiteral(" and StaffNo = 'E9'")), 0);
    EXPECT_EQ(periodCount(), 4); // E1, E2, E3 and the untouched E'4 (after the gap)
    EXPECT_GT(count(QStringLiteral("select IKEY from HayEval where StaffNo = 'E3'")), 0);
    // The list is back on its employee, and the page shows that employee's evaluations.
    EXPECT_EQ(dts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E1"));
    // The upload moves the page's dataset from employee to employee; its parameter must be back on
    // E1 at the end.
    EXPECT_EQ(trk->qryEmpHEval.paramByName(QStringLiteral("EmpNo")).asString(), QStringLiteral("E1"));
}

TEST_P(HayWorkbooks, NewEvaluationsTakeOnlyMasterColumnsAndTheCurrentEmployeeAtMostOneRow)
{
    const QList<HaySetting> settings = HaySettingsColumns(ReadCsvFile(GetGlobalSystemDirectory() + QStringLiteral("GrdSet.csv")));
    Query &list = dts->qryEmpDts;
    ASSERT_TRUE(list.locate(QStringLiteral("StaffNo"), QStringLiteral("E2")));
    // Counts how often the list's scroll handler runs. Other datasets follow that handler, so
    // filling the rows must not set it off for each employee.
    int scrolled = 0;
    list.afterScroll = [&scrolled](Query &) { ++scrolled; };
    const QList<QStringList> fresh = FillFromMaster(list, settings);
    ASSERT_EQ(fresh.size(), list.recordCount());
    // The list is sorted by surname, which puts E3 at index 2. The two MASTER columns are filled,
    // and the five others stay empty.
    EXPECT_EQ(fresh.at(2), (QStringList{QStringLiteral("E3"), QStringLiteral("Clark"), {}, {}, {}, {}, {}}));
    EXPECT_EQ(list.fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E2")); // the list stays where it was
    EXPECT_EQ(scrolled, 0);
    // The display and the handler that were put aside during the walk must both be back in place.
    EXPECT_FALSE(list.controlsDisabled());
    ASSERT_TRUE(list.afterScroll);

    HayFillOptions options;
    options.employees = HayEmployees::Current;
    // Lower case on purpose: the staff number is matched without regard to case. The group name
    // further down is tested the same way, BOARD against Board.
    options.startStaffNo = QStringLiteral("e2");
    EXPECT_EQ(FillFromEvaluations(list, emp(), settings, from, to, options).size(), 1);
    options.startStaffNo = QStringLiteral("E3"); // no evaluation in the period
    // An employee without an evaluation in the period gives no row at all, not an empty one.
    EXPECT_EQ(FillFromEvaluations(list, emp(), settings, from, to, options).size(), 0);
    testsupport::TestSite::insertRow(emp(), QStringLiteral("Groups"), {{QStringLiteral("GroupName"), QStringLiteral("Board")}, {QStringLiteral("StaffNo"), QStringLiteral("E'4")}});
    options.employees = HayEmployees::Group;
    options.group = QStringLiteral("BOARD");
    const QList<QStringList> board = FillFromEvaluations(list, emp(), settings, from, to, options);
    ASSERT_EQ(board.size(), 1);
    // Just the member of the group is returned, and the apostrophe in the staff number does no
    // harm.
    EXPECT_EQ(board.first().first(), QStringLiteral("E'4"));
}

TEST_P(HayWorkbooks, AFailingRowAndAnotherUsersChangeStopTheUploadWithEarlierRowsStored)
{
    QList<HaySetting> settings = HaySettingsColumns(ReadCsvFile(GetGlobalSystemDirectory() + QStringLiteral("GrdSet.csv")));
    // Turns the sixth column into a numeric one, so that a text in it can make a row fail.
    settings[5].name = QStringLiteral("bHayPoint"); // a number column
    const auto row = [](const char *type, const char *staff, const char *point) {
        // A row is its type followed by the settings' columns in order. The last value here
        // belongs to the sixth setting, and the empty ones between are not used.
        return QStringList{QString::fromLatin1(type), QString::fromLatin1(staff), {}, {}, {}, {}, QString::fromLatin1(point)};
    };
    Query &evaluations = trk->qryEmpHEval;
    TLogFile &log = *empCom->zqLogFile;
    // A text that is no number: the row before it is stored, the error reaches the caller.
    EXPECT_THROW(StoreHayRows(evaluations, log, emp(), settings, {row("New", "E3", "100"), row("New", "E2", "lots")}, from, to), DbError);
    // Rows are stored one by one and not as a unit: E3 came before the failing row and stays.
    EXPECT_EQ(periodCount(QStringLiteral(" and StaffNo = 'E3' and bHayPoint = 100")), 1);
    // The one found is E2's seeded evaluation; the failing row has left nothing beside it.
    EXPECT_EQ(periodCount(QStringLiteral(" and StaffNo = 'E2'")), 1);
    // The failed insert must have been cancelled, or the dataset could not be used further.
    EXPECT_NE(evaluations.state(), dsInsert);

    // Another user changes E1's evaluation between the read and the write: refused, kept.
    const auto post = evaluations.beforePost;
    std::unique_ptr<Database> other = dbtest::connect(testsupport::TestSite::target(emp()), QStringLiteral("Employee"));
    // Puts the other user's change into the narrow gap just before the row is written, through a
    // connection of its own, and then runs the handler that was there before.
    evaluations.beforePost = [&](Query &q) {
        other->execute(QStringLiteral("update HayEval set aRating = 'theirs' where IKEY = 90001"));
        post(q);
    };
    EXPECT_THROW(StoreHayRows(evaluations, log, emp(), settings, {row("Update", "E1", "300")}, from, to), DbError);
    // The replacement refers to local variables, so the original handler goes back as soon as it
    // is no longer needed.
    evaluations.beforePost = post;
    EXPECT_EQ(emp().scalar(QStringLiteral("select aRating from HayEval where IKEY = 90001")).toString(), QStringLiteral("theirs"));
    // The conflict must not be solved by inserting a second evaluation for E1.
    EXPECT_EQ(periodCount(QStringLiteral(" and StaffNo = 'E1'")), 1);

    // Through the dialog: the error is shown, the dialog stays open, the first row is stored.
    WriteCsvFile(GetGlobalSystemDirectory() + QStringLiteral("GrdSet.csv"),
                 {{QStringLiteral("StaffNo"), QStringLiteral("bHayPoint")}, {QStringLiteral("MASTER"), QStringLiteral("IMPORT")}});
    const QString filled = filledWorkbook({{QStringLiteral("E1"), QStringLiteral("100")}, {QStringLiteral("E2"), QStringLiteral("lots")}});
    TfrmHEUp up(HayVariant::EvaluationUpload);
    up.show();
    QApplication::processEvents();
    up.dtpStart->setDate(from);
    up.dtpEnd->setDate(to);
    dialogs->clear();
    dialogs->enqueue(filled);
    up.cmdGetData->click();
    // The text "lots" is accepted into the preview. It fails only when the row is written.
    ASSERT_EQ(up.PreviewRows().size(), 2);
    up.cmdUpload->click();
    EXPECT_TRUE(lastBox().contains(QStringLiteral("lots"))) << lastBox().toStdString();
    EXPECT_TRUE(up.isVisible());
    EXPECT_FALSE(up.pbUpload->isVisible());
    // The score of 100 brought its category B along, replacing the A of the seeded evaluation, so
    // the first row was stored in full.
    EXPECT_EQ(emp().scalar(QStringLiteral("select aHayCat from HayEval where IKEY = 90001")).toString(), QStringLiteral("B"));
    up.reject();
}

TEST_P(HayWorkbooks, MissingFilesAreNamedAndAMissingTemplateStopsTheDownload)
{
    // Removed before the dialog is made, because the files are looked for when it is shown.
    QFile::remove(GetGlobalSystemDirectory() + QStringLiteral("HayempEval.xls"));
    QFile::remove(GetGlobalSystemDirectory() + QStringLiteral("GrdSet.csv"));
    dialogs->clear();
    TfrmHEDown down(HayVariant::EvaluationDownload);
    down.show();
    QApplication::processEvents();
    // One message for each missing file, the template first and then the settings.
    ASSERT_EQ(dialogs->boxes().size(), 2);
    EXPECT_EQ(dialogs->boxes().at(0).text, QStringLiteral("Ehay employee evaluation template file is missing. Export will not run correctly."));
    EXPECT_EQ(dialogs->boxes().at(0).caption, QStringLiteral("Kestrum"));
    EXPECT_EQ(dialogs->boxes().at(1).text, QStringLiteral("Export settings file is missing. Export will not run correctly."));
    // Without its files the download can be looked at but not started.
    EXPECT_FALSE(down.cmdOK->isEnabled());
    down.reject();
    dialogs->clear();
    TfrmHEUp up(HayVariant::PayUpload);
    up.show();
    QApplication::processEvents();
    EXPECT_EQ(up.windowTitle(), QStringLiteral("Hay Pay Upload"));
    EXPECT_EQ(lastBox(), QStringLiteral("Export settings file is missing. Export will not run correctly."));
    // With no settings read there are no columns to preview, and the type column is left alone.
    EXPECT_EQ(up.grdPreview->columnCount(), 1);
    up.reject();

    // The round table download starts on its Dates page, with Yes disabled.
    TfrmHEDown round(HayVariant::RoundTableDownload);
    round.show();
    QApplication::processEvents();
    EXPECT_EQ(round.windowTitle(), QStringLiteral("Hay Round Table Download"));
    EXPECT_EQ(round.pgcMain->currentWidget()->objectName(), QStringLiteral("tbsDates"));
    // This variant always works from existing evaluations, so the choice of new ones is off and No
    // is set.
    EXPECT_FALSE(round.rbYes->isEnabled());
    EXPECT_TRUE(round.rbNo->isChecked());
    EXPECT_EQ(round.DateLists.at(0)->count(), 1);
    round.DateLists.at(0)->setCurrentIndex(0);
    // Choosing a start date brings the end date of the same period with it.
    EXPECT_EQ(round.DateLists.at(1)->currentText(), QStringLiteral("31/12/2024"));
    if (const char *shot = std::getenv("HAY_SHOT"))
        round.grab().save(QString::fromLatin1(shot) + QStringLiteral("hedown-rt.png"));
    round.reject();
    TfrmHEDown emps(HayVariant::EmployeeDownload);
    emps.show();
    QApplication::processEvents();
    EXPECT_TRUE(emps.rbCurrent->isChecked());
    // The list of groups can be used only after Group has been chosen.
    EXPECT_FALSE(emps.cboGroup->isEnabled());
    if (const char *shot = std::getenv("HAY_SHOT"))
        emps.grab().save(QString::fromLatin1(shot) + QStringLiteral("hedown-emp.png"));
    emps.reject();
}

// Each fixture class is a test suite of its own and needs its own line, or its parameterised tests
// would not run. A derived fixture does not repeat the tests of its base. KindName puts the
// database kind into the test's name.
INSTANTIATE_TEST_SUITE_P(Drivers, TrainingScreens, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
INSTANTIATE_TEST_SUITE_P(Drivers, TrainingScreensOnANewSite, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
INSTANTIATE_TEST_SUITE_P(Drivers, TrainingManagerScreens, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
INSTANTIATE_TEST_SUITE_P(Drivers, HayScreens, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
// A new site's own Hay files: the first start writes them where the dialogs look; a new
// evaluation downloads into a copy of its template under the template's headings, the
// uploads find their settings, and files the site changed are kept.
TEST_P(HayWorkbooks, ANewSitesOwnFilesGiveADownloadAndAreKept)
{
    const QString global = GetGlobalSystemDirectory();
    // The order matters too, as the list is compared with the one the function returns.
    const QStringList files{QStringLiteral("GrdSet.csv"),     QStringLiteral("GrdEmp.csv"),      QStringLiteral("GrdRT.csv"),
                            QStringLiteral("GrdPay.csv"),     QStringLiteral("HayTrans.csv"),    QStringLiteral("HayEmpTrans.csv"),
                            QStringLiteral("HayRT.csv"),      QStringLiteral("HayPayTrans.csv"), QStringLiteral("HayempEval.xls"),
                            QStringLiteral("HayEmpExport.xls"), QStringLiteral("HayRT.xls"),     QStringLiteral("HayLoc.ini")};
    // The fixture has already written some of these files. Removing each of them makes the first
    // call below write the full set.
    for (const QString &f : files)
        QFile::remove(global + f);
    // The function returns the names of the files it wrote. The second call finds them in place
    // and writes none, which is how files the site has changed are kept.
    EXPECT_EQ(WriteHaySiteFiles(global), files); // as the first start does
    EXPECT_EQ(WriteHaySiteFiles(global), QStringList());

    auto &page = open<TfrmEmpHEval>();
    // A name not used before, so no question about replacing a file is asked and one queued answer
    // is enough.
    const QString out = folder + QStringLiteral("/new.xls");
    dialogs->clear();
    dialogs->enqueue(out);
    bool ran = false;
    testsupport::whenModal([&](QWidget *modal) {
        auto *d = qobject_cast<TfrmHEDown *>(modal);
        ASSERT_NE(d, nullptr);
        ran = true;
        EXPECT_TRUE(d->cmdOK->isEnabled());
        // Yes is the starting choice, and OK is pressed without changing it, so the rows come from
        // the employee list and not from the stored evaluations.
        EXPECT_TRUE(d->rbYes->isChecked()); // a new evaluation
        d->cmdOK->click();
    });
    page.cmdDownload->click();
    ASSERT_TRUE(ran);
    EXPECT_EQ(lastBox(), QString());
    EXPECT_EQ(shown, QStringList{out});
    const office::WorkbookData written = office::readWorkbook(out);
    const office::Sheet &sheet = written.sheets.at(written.activeSheet);
    EXPECT_EQ(text(sheet, 1, 1), QStringLiteral("Hay Employee Evaluation"));
    // The site's own template has its headings in row 4, and its location file places the data
    // from A5, not from B3 as in the fixture's files.
    EXPECT_EQ(text(sheet, 4, 1), QStringLiteral("Staff No"));
    EXPECT_EQ(text(sheet, 4, 5), QStringLiteral("Total Results Rating"));
    // From A5 one row per employee of the list, the master columns filled.
    EXPECT_EQ(text(sheet, 5, 1), QStringLiteral("E1"));
    EXPECT_EQ(text(sheet, 5, 2), QStringLiteral("Adams"));
    // A new evaluation has no rating yet, so the column is empty although E1 has a stored one.
    EXPECT_EQ(text(sheet, 5, 5), QString());

    // Each upload reads its settings: the pay upload's columns under their headings.
    dialogs->clear();
    TfrmHEUp up(HayVariant::PayUpload);
    up.show();
    QApplication::processEvents();
    EXPECT_EQ(lastBox(), QString());
    // The type column and the columns of the pay settings. The fixture itself writes no such file,
    // so they can only come from the files written above.
    ASSERT_EQ(up.grdPreview->columnCount(), 9);
    EXPECT_EQ(up.grdPreview->horizontalHeaderItem(3)->text(), QStringLiteral("Total Fixed"));
    up.reject();
}

// The suite instantiated last, next to its final test; the parameters are the same database kinds
// as for the others.
INSTANTIATE_TEST_SUITE_P(Drivers, HayWorkbooks, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
