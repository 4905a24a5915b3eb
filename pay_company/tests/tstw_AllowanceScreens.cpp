/*
 * Drives the company and employee allowance and expense screens, plus the payment dialog, against
 * live test databases, repeating each test for the database kinds the test environment supplies.
 * The fixture builds a site, opens the data modules on it and stands up a small main window; a
 * test then types and clicks in the real controls. Results are checked in up to three places: the
 * query's record before it is posted, the rows stored in the database, and the message boxes the
 * scripted dialog service has recorded. Screens share the fixture's data modules and global
 * settings, so they have to be gone before those are torn down. The last fixture starts the real
 * main form instead and reaches the same screens through its menu.
 */
#include "uDBBrowser.h"
#include "Clock.h"
#include "UnityId.h"
#include "forms/fAddAll.h"
#include "forms/fBasePgc.h"
#include "forms/fCmpAllow.h"
#include "forms/fCmpExp.h"
#include "forms/fEmpAll.h"
#include "forms/fEmpExp.h"
#include "forms/uPayCompanyScreens.h"
#include "forms/fSiteSwitches.h"
#include "uAddAll.h"
#include "forms/zqSetStatesUi.h"

#include "Aliases.h"
#include "Common.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "IniFile.h"
#include "LayoutChecks.h"
#include "ModalWindows.h"
#include "Query.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "PayCompanyMainWindow.h"
#include "UserInput.h"
#include "d_DBList.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpTrk.h"
#include "d_GblHR.h"
#include "forms/Popuplist.h"
#include "forms/fCodeLst.h"
#include "forms/fMainForm.h"
#include "logfile.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// The main window as the screens find it: by name, with its rights component and status bar.
struct FakeMainWindow
{
    // The window member is already built when this body runs, so children can be attached to it.
    // The two labels belong to the status bar through their Qt parent and are not deleted here.
    FakeMainWindow()
    {
        window.setObjectName(QStringLiteral("frmMainForm"));
        rights = new TzqSetStatesUi(&window);
        rights->setObjectName(QStringLiteral("zqSetStates"));
        window.statusBar()->setObjectName(QStringLiteral("stbKestrum"));
        for (const char *name : {"pnlSubCount", "pnlMainCount"}) {
            auto *panel = new QLabel(window.statusBar());
            panel->setObjectName(QLatin1String(name));
            window.statusBar()->addPermanentWidget(panel);
        }
    }
    QMainWindow window;
    TzqSetStatesUi *rights;
};

// Pairs column names with values for insertRow. The map sorts by key, so columns do not keep the
// order they were written in, and a name given twice keeps its last value.
QVariantMap values(std::initializer_list<std::pair<const char *, QVariant>> list)
{
    QVariantMap map;
    for (const auto &[name, value] : list)
        map.insert(QLatin1String(name), value);
    return map;
}

// Leaving an edit, as the Tab key would.
void leave(QWidget *edit)
{
    // The event goes straight to the widget and is handled before this returns, so the edit need
    // not hold the real focus and the window need not be active.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(edit, &out);
}

// The column titles of a screen's list.
QStringList gridTitles(TfrmBasePgc &f)
{
    // Reads the model rather than the view, so a column that the grid merely hid would still be
    // listed here.
    QStringList titles;
    QAbstractItemModel *model = f.grdBrowse->model();
    for (int c = 0; c < model->columnCount(); ++c)
        titles << model->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// Selects an entry as a user would. The match is exact and case-sensitive. A missing entry fails
// the test, but the assertion leaves this helper only, so the calling test carries on with its
// next statement.
void choose(QComboBox *box, const QString &text)
{
    const int at = box->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    box->setCurrentIndex(at);
    // Setting the index from code changes the selection without emitting activated, which Qt keeps
    // for a user's choice, so the signal is raised by hand for handlers that listen to it.
    emit box->activated(at);
}

// Gives each test a fresh site with one employee, E1, two currencies, EUR as the default currency
// and an empty record of message boxes. The test parameter picks the kind of database.
class AllowanceScreens : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override
    {
        // The name registered here is the one under which SetUp publishes the employee connection
        // and TearDown withdraws it, so the spellings have to agree.
        return {.systemDatabases = true, .registered = {{QStringLiteral("Employee"), {}}}};
    }

    void SetUp() override
    {
        // The base comes first because employee(), used below to find the connection target,
        // belongs to the site it builds.
        DriverSiteTest::SetUp();
        dm = std::make_unique<TdmGlobal>();
        empCom = std::make_unique<TdmEmpCom>();
        const dbtest::Target target = testsupport::TestSite::target(employee());
        // The driver and its parameters have to be in place before open(), which connects with
        // them.
        empCom->dbsEmp->setDriverName(target.driver);
        empCom->dbsEmp->params() = target.params;
        empCom->dbsEmp->open();
        // Hands out the plain pointer of a connection that empCom owns. TearDown withdraws it
        // before empCom is destroyed.
        SetSystemDatabase(QStringLiteral("Employee"), empCom->dbsEmp);
        SaveCurrentUserName(QStringLiteral("ANNE"));
        // These are globals that outlive a test, so they are set each time instead of relying on
        // what the previous test left. The language is chosen before the messages are reloaded.
        LanguageCode = QStringLiteral("EN");
        MainFormState = 1;
        DefaultCurrency = QStringLiteral("EUR");
        ReloadMessages();
        // Two currencies let the tests tell a copied value from a default: new records start with
        // EUR, while the allowance codes added below carry GBP.
        for (const auto &[code, name] : {std::pair{"EUR", "Euro"}, std::pair{"GBP", "Sterling"}})
            testsupport::TestSite::insertRow(hr(), QStringLiteral("TCurrncy"),
                                             values({{"ACurrency", QLatin1String(code)}, {"ADescription", QLatin1String(name)}}));
        emp().execute(QStringLiteral("insert into Master (StaffNo, Surname, Forenames, PostName) values ('E1', 'Byrne', 'Mary', 'Ms Byrne')"));
        dts = std::make_unique<TdmEmpDts>();
        // Opened after E1 has been inserted into Master, so the list finds that employee. New
        // grants take their StaffNo from it.
        dts->OpenEmployeeList(QString());
        trk = std::make_unique<TdmEmpTrk>();
        main = std::make_unique<FakeMainWindow>();
        // Tests compare the whole list of boxes, so anything shown during set-up must not be
        // counted.
        dialogs->clear();
    }

    void TearDown() override
    {
        // Screens go first, while the queries they work on still exist. A screen that has already
        // been deleted leaves a null QPointer, and deleting null does nothing.
        for (const QPointer<QWidget> &screen : std::as_const(screens))
            delete screen.data();
        // Objects released with deleteLater wait for an event loop that a test does not run.
        // Flushing them here makes them go while the data modules are still alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        trk.reset();
        dts.reset();
        // Without this the global registration would keep pointing at a connection that the next
        // line destroys.
        SetSystemDatabase(QStringLiteral("Employee"), nullptr);
        empCom.reset();
        dm.reset();
        DriverSiteTest::TearDown();
    }

    // Creates a screen, shows it and lets the pending events run, so that it is laid out before
    // the test touches it. The reference stays good until TearDown unless the screen deletes
    // itself. Codes that a screen should offer are added before this call.
    template <class Screen>
    Screen &open()
    {
        auto *screen = new Screen;
        // Recorded before it is shown, so TearDown still finds the screen when a failed assertion
        // ends the test early.
        screens << screen;
        screen->show();
        QApplication::processEvents();
        return *screen;
    }

    // Company codes are reached through hr() and the employee's own rows through emp(). Both look
    // into the data modules, so they work only between SetUp and TearDown.
    Database &hr() { return dm->dbsGlobalHR; }
    Database &emp() { return *empCom->dbsEmp; }

    // The fixed values differ on purpose from those a new grant starts with: taxable instead of
    // not, GBP instead of EUR. A test can therefore see whether choosing the code copied them.
    void addAllowanceCode(const QString &code, const QString &description, double rate)
    {
        testsupport::TestSite::insertRow(hr(), QStringLiteral("tcmpSP"),
                                         values({{"ASPCode", code}, {"ASPDesc", description}, {"NRate", rate}, {"LTaxable", QStringLiteral("True")},
                                                 {"LSupable", QStringLiteral("False")}, {"LPRSI", QStringLiteral("True")},
                                                 {"Arate", QStringLiteral("Weekly")}, {"Acurrency", QStringLiteral("GBP")}}));
    }
    // The code is approved and not waiting, the opposite of the claim stored in the employee
    // expense test, so choosing it has to turn both flags over.
    void addExpenseCode(const QString &code, const QString &description, double rate, const QString &approver)
    {
        testsupport::TestSite::insertRow(hr(), QStringLiteral("tcmpExp"),
                                         values({{"ASPCode", code}, {"ASPDesc", description}, {"NRate", rate}, {"LTaxable", QStringLiteral("False")},
                                                 {"LSupable", QStringLiteral("False")}, {"LPRSI", QStringLiteral("False")},
                                                 {"LApproved", QStringLiteral("True")}, {"Lwaiting", QStringLiteral("False")},
                                                 {"Acurrency", QStringLiteral("EUR")}, {"AApprovedBy", approver}}));
    }

    // The shared database list of the site, with the rows given.
    void listDatabases(const QList<std::pair<QString, QString>> &rows)
    {
        // The list is itself a file-based database in the folder the application looks in. Its
        // folder and missing tables are created first, since the rows below need them.
        const QString folder = TdmLocalDat::DbListFolder();
        Database::createStandardDatabase(folder);
        auto list = dbtest::connect({QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + folder}});
        createMissingTables(*list, aliases::DBList());
        for (const auto &[name, location] : rows)
            AddDatabaseToList(*list, {name, name, location}); // as the database browser adds an existing database
    }
    // An employee database in a folder, holding one allowance of the code.
    QString folderDatabase(const QString &code, bool withAllowances = true)
    {
        // Returns the path of a new folder database. Its single grant is consistent in itself,
        // rate 3 times 4 occurrences giving 12, which lets a test notice a recalculated amount.
        // Without allowances the tempSP table is missing, so an update of it there fails.
        const QString folder = testenv::newDir(QStringLiteral("empdb"));
        Database::createStandardDatabase(folder);
        auto db = dbtest::connect({QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + folder}});
        if (withAllowances) {
            testsupport::TestSite::createTables(*db, QStringLiteral("Employee"), {QStringLiteral("tempSP")});
            db->execute(QStringLiteral("insert into tempSP (StaffNo, IKey, ASPCode, ASPDesc, NRate, NOccurance, NAmount) "
                                       "values ('E1', 1, :c, 'Old', 3, 4, 12)"),
                        {{QStringLiteral("c"), code}});
        }
        return folder;
    }
    // Opens a connection of its own on each call, so the result is what the database holds and not
    // what a screen has in memory. The rows are unordered, which suits the single grant stored by
    // folderDatabase.
    static ResultSet folderRows(const QString &folder)
    {
        auto db = dbtest::connect({QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + folder}});
        return db->select(QStringLiteral("select ASPDesc, NRate, NOccurance, NAmount from tempSP"));
    }

    // Keeps the order in which the boxes were recorded, so a test can check a sequence of messages
    // by position.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &box : dialogs->boxes())
            texts << box.text;
        return texts;
    }
    QStringList auditLines()
    {
        const QString file = empCom->zqLogFile->LogFileName();
        // The file may not exist when nothing has been logged. An empty list then makes the test's
        // search fail in the ordinary way.
        return QFile::exists(file) ? ReadAuditFile(file) : QStringList();
    }

    std::unique_ptr<TdmGlobal> dm;
    std::unique_ptr<TdmEmpCom> empCom;
    std::unique_ptr<TdmEmpDts> dts;
    std::unique_ptr<TdmEmpTrk> trk;
    std::unique_ptr<FakeMainWindow> main;
    // Guarded pointers, which turn null by themselves if a screen is deleted before TearDown
    // reaches it.
    QList<QPointer<QWidget>> screens;
};

// --- Company allowances -------------------------------------------------------------------

TEST_P(AllowanceScreens, ABlankCodeIsRefusedKeepingWhatWasTypedAndANewCodeIsSavedWithoutAsking)
{
    auto &f = open<TfrmCmpAllow>();
    f.cmdAdd->click();
    // This is the query behind the screen, so its fields show the defaults of the new record
    // before anything is posted.
    Query &q = dm->qryCmpSP;
    EXPECT_EQ(q.fieldByName(QStringLiteral("LTaxable")).asString(), QStringLiteral("False"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("LPRSI")).asString(), QStringLiteral("False"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("ACurrency")).asString(), QStringLiteral("EUR"));
    EXPECT_EQ(f.cboFrequency->count(), 4);
    ASSERT_TRUE(f.edtDescription->enterText(QStringLiteral("Driver's allowance")));
    ASSERT_TRUE(f.edtRate->enterText(QStringLiteral("12.5")));
    choose(f.cboFrequency, QStringLiteral("Weekly"));
    f.cmdSave->click();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("Code cannot be blank"));
    EXPECT_EQ(dialogs->boxes().first().icon, DialogService::Information);
    // The refused save leaves the insert open with its typed values. The second half depends on
    // that: it enters only the missing code and saves the same record.
    EXPECT_EQ(q.state(), dsInsert);
    EXPECT_EQ(f.edtDescription->text(), QStringLiteral("Driver's allowance"));
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from tcmpSP")).toInt(), 0);

    // Forgets the refusal, so the check for no boxes below speaks of the second save alone.
    dialogs->clear();
    ASSERT_TRUE(f.edtCode->enterText(QStringLiteral("DRV")));
    f.cmdSave->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString(); // no 806 for a new code
    const ResultSet rows = hr().select(QStringLiteral("select ASPCode, ASPDesc, NRate, Arate, Acurrency from tcmpSP"));
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("ASPDesc")).toString(), QStringLiteral("Driver's allowance"));
    EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("NRate")).toDouble(), 12.5);
    EXPECT_EQ(rows.value(0, QStringLiteral("Arate")).toString(), QStringLiteral("Weekly"));
    EXPECT_TRUE(auditLines().join(QLatin1Char('\n')).contains(QStringLiteral("DRV")));
}

TEST_P(AllowanceScreens, AddThenCancelGivesTheWindowItsStateBack)
{
    // A known state is set before the screen opens. Add moves it to 8, and Cancel has to bring
    // back this 1 and not some fixed value.
    main->rights->SetCurrentState(1);
    auto &f = open<TfrmCmpAllow>();
    f.cmdAdd->click();
    EXPECT_EQ(main->rights->CurrentState(), 8) << "editing";
    f.cmdCancel->click();
    EXPECT_EQ(main->rights->CurrentState(), 1);
    EXPECT_EQ(hr().scalar(QStringLiteral("select count(*) from tcmpSP")).toInt(), 0);
}

TEST_P(AllowanceScreens, AnEditedCodeAsksAndReachesTheFolderDatabasesOfTheList)
{
    addAllowanceCode(QStringLiteral("DRV"), QStringLiteral("Driver"), 10);
    // The grant is stored under "drv" while the company code is "DRV". It is expected to be
    // updated all the same, so matching the codes has to ignore case.
    const QString alpha = folderDatabase(QStringLiteral("drv"));
    // This database has no tempSP table, so the update fails there. Standing between two others in
    // the list, it shows whether the run goes on after a failure.
    const QString broken = folderDatabase(QStringLiteral("DRV"), false);
    // The employee database the test is connected to, listed under its own location. Whether that
    // is a folder depends on the kind of database under test.
    const QString current = testsupport::TestSite::location(testsupport::TestSite::target(employee()));
    emp().execute(QStringLiteral("insert into tempSP (StaffNo, IKey, ASPCode, ASPDesc, NRate, NOccurance) values ('E1', 5, 'DRV', 'Old', 3, 2)"));
    listDatabases({{QStringLiteral("Alpha"), alpha}, {QStringLiteral("Broken"), broken}, {QStringLiteral("Current"), current}});

    auto &f = open<TfrmCmpAllow>();
    // No: the company row is saved and nothing else changes.
    f.cmdEdit->click();
    ASSERT_TRUE(f.edtRate->enterText(QStringLiteral("11")));
    // The click runs the whole save, question included, before it returns, so the answer has to be
    // waiting beforehand.
    dialogs->enqueue(DialogService::No);
    f.cmdSave->click();
    ASSERT_EQ(boxTexts(), QStringList{MessageText(806)});
    EXPECT_EQ(dialogs->boxes().first().icon, DialogService::Question);
    EXPECT_DOUBLE_EQ(hr().scalar(QStringLiteral("select NRate from tcmpSP")).toDouble(), 11);
    EXPECT_EQ(folderRows(alpha).value(0, QStringLiteral("ASPDesc")).toString(), QStringLiteral("Old"));

    // Yes: every folder database of the list; a failing one is named and the next follows.
    dialogs->clear();
    f.cmdEdit->click();
    ASSERT_TRUE(f.edtDescription->enterText(QStringLiteral("Driver's allowance")));
    ASSERT_TRUE(f.edtRate->enterText(QStringLiteral("12.5")));
    dialogs->enqueue(DialogService::Yes);
    f.cmdSave->click();
    const QStringList texts = boxTexts();
    // Three boxes in order: the question, the failure naming "Broken", and the summary of what was
    // updated.
    ASSERT_EQ(texts.size(), 3) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts.at(0), MessageText(806));
    EXPECT_TRUE(texts.at(1).contains(MessageText(807))) << texts.at(1).toStdString();
    EXPECT_TRUE(texts.at(1).contains(QStringLiteral("Broken"))) << texts.at(1).toStdString();
    // Only folder databases are updated. With sqlite the current employee database counts as one
    // and appears beside Alpha; on a server it is reported as passed over and keeps its old
    // description.
    const bool serverSite = site->kind() != QLatin1String("sqlite");
    const QString summary = texts.at(2);
    EXPECT_TRUE(summary.contains(serverSite ? QStringLiteral("updated in: Alpha.") : QStringLiteral("updated in: Alpha, Current.")))
        << summary.toStdString();
    EXPECT_EQ(summary.contains(QStringLiteral("Passed over")), serverSite) << summary.toStdString();
    const ResultSet rows = folderRows(alpha);
    EXPECT_EQ(rows.value(0, QStringLiteral("ASPDesc")).toString(), QStringLiteral("Driver's allowance"));
    EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("NRate")).toDouble(), 12.5);
    // Recalculating with the new rate would give 12.5 times 4, that is 50. The amount stays at the
    // 12 that was granted.
    EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("NAmount")).toDouble(), 12); // the grant's own figures stay
    EXPECT_EQ(emp().scalar(QStringLiteral("select ASPDesc from tempSP")).toString(),
              serverSite ? QStringLiteral("Old") : QStringLiteral("Driver's allowance"));
    EXPECT_EQ(hr().scalar(QStringLiteral("select ASPDesc from tcmpSP")).toString(), QStringLiteral("Driver's allowance"));
    // The failure in one listed database must not leave the company query in edit mode.
    EXPECT_EQ(dm->qryCmpSP.state(), dsBrowse);
}

// --- Employee allowances -----------------------------------------------------------------

TEST_P(AllowanceScreens, AGrantTakesItsCodesValuesAndBadEntriesAreRefusedKeepingTheRest)
{
    addAllowanceCode(QStringLiteral("DRV"), QStringLiteral("Driver's allowance"), 12.5);
    addAllowanceCode(QStringLiteral("MEAL"), QStringLiteral("Meal"), 4);
    auto &f = open<TfrmEmpAll>();
    EXPECT_EQ(f.cboDescription->count(), 2);
    EXPECT_TRUE(f.cboCostCode->isHidden());
    EXPECT_TRUE(f.cboCostCenter->isHidden());
    // The list reads as the page does: its captions, without the key columns.
    const QStringList titles = gridTitles(f);
    // Only the first four titles are compared, so columns added after them do not break the test.
    EXPECT_EQ(titles.mid(0, 4), (QStringList{QStringLiteral("Special Payment Code"), QStringLiteral("Description"), QStringLiteral("Rate"),
                                             QStringLiteral("Taxable")}))
        << titles.join(QLatin1Char('|')).toStdString();
    for (const QString &title : titles)
        EXPECT_FALSE(title.contains(QStringLiteral("StaffNo"), Qt::CaseInsensitive) || title.compare(QStringLiteral("IKey"), Qt::CaseInsensitive) == 0);
    f.cmdAdd->click();
    // The query the screen edits, shared through the data module. Its fields can be read while the
    // record is still unposted.
    Query &q = trk->qryEmpSP;
    ASSERT_EQ(q.state(), dsInsert);
    EXPECT_EQ(q.fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E1"));
    // The comparison is exact: a new grant holds "FALSE" in capitals, while a new company code
    // holds "False".
    EXPECT_EQ(q.fieldByName(QStringLiteral("LTaxable")).asString(), QStringLiteral("FALSE"));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("NOccurance")).asFloat(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ACurrency")).asString(), QStringLiteral("EUR"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("DStart")).asDateTime().date(), wallclock::today());
    EXPECT_EQ(f.cboDescription->currentIndex(), -1);

    // Choosing a description during an insert fills the grant from the company code: DRV, Weekly
    // and taxable, with GBP replacing the default EUR.
    choose(f.cboDescription, QStringLiteral("Driver's allowance"));
    EXPECT_EQ(f.edtCode->text(), QStringLiteral("DRV"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("ARate")).asString(), QStringLiteral("Weekly"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("ACurrency")).asString(), QStringLiteral("GBP"));
    EXPECT_TRUE(f.chkTaxable->isChecked());

    const QDate start(2026, 5, 4);
    ASSERT_TRUE(f.dtpStart->enterDate(start));
    // Each row breaks one rule and keeps the others, so the message shows which check refused it.
    // A null date leaves the end open; the last row ends on 3 May 2026, one day before the start.
    // Zero and empty occurrences give the same message.
    const struct
    {
        const char *rate;
        const char *occurrences;
        QDate end;
        const char *message;
    } refused[] = {{"0", "4", QDate(), "Rate cannot be blank or zero"},
                   {"12.50", "0", QDate(), "NOccurance cannot be blank or zero"},
                   {"12.50", "", QDate(), "NOccurance cannot be blank or zero"},
                   {"12.50", "4", start.addDays(-1), "End Date must be greater than start date."}};
    for (const auto &r : refused) {
        SCOPED_TRACE(r.message);
        dialogs->clear();
        // All rounds work on the same open insert, so every round enters the three values again
        // and nothing carries over from the one before.
        ASSERT_TRUE(f.edtRate->enterText(QLatin1String(r.rate)));
        ASSERT_TRUE(f.edtOccurance->enterText(QLatin1String(r.occurrences)));
        ASSERT_TRUE(f.dtpEnd->enterDate(r.end));
        f.cmdSave->click();
        EXPECT_EQ(boxTexts(), QStringList{QLatin1String(r.message)});
        EXPECT_EQ(q.state(), dsInsert);
        EXPECT_EQ(f.cboDescription->currentText(), QStringLiteral("Driver's allowance"));
        EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from tempSP")).toInt(), 0);
    }
    dialogs->clear();
    // Ending on the start day is accepted; only an earlier end was refused above. The rate 12.50
    // and the 4 occurrences of the last round are still in the record.
    ASSERT_TRUE(f.dtpEnd->enterDate(start)); // ends the day it starts
    f.cmdSave->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    const ResultSet rows = emp().select(QStringLiteral("select StaffNo, ASPCode, ASPDesc, NRate, NOccurance, NAmount, ACurrency from tempSP"));
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("ASPCode")).toString(), QStringLiteral("DRV"));
    // The screen works out the amount itself: 12.50 times 4 is 50.
    EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("NAmount")).toDouble(), 50);
    EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("NOccurance")).toDouble(), 4);

    // Editing: another description is not copied into a grant that exists.
    f.cmdEdit->click();
    choose(f.cboDescription, QStringLiteral("Meal"));
    EXPECT_EQ(f.edtCode->text(), QStringLiteral("DRV"));
    f.cmdCancel->click();
}

// --- Company expenses ----------------------------------------------------------------------

TEST_P(AllowanceScreens, ExpenseCodesAreWrittenAndARenameFindsTheRowByItsOldCode)
{
    auto &f = open<TfrmCmpExp>();
    f.cmdAdd->click();
    Query &q = dm->qryCmpExp;
    for (const char *flag : {"LTaxable", "LSupable", "LPRSI", "LApproved", "Lwaiting"})
        EXPECT_EQ(q.fieldByName(QLatin1String(flag)).asString(), QStringLiteral("False")) << flag;
    EXPECT_EQ(q.fieldByName(QStringLiteral("ACurrency")).asString(), QStringLiteral("EUR"));
    ASSERT_TRUE(f.edtCode->enterText(QStringLiteral("MIL")));
    ASSERT_TRUE(f.edtDescription->enterText(QStringLiteral("Mileage")));
    ASSERT_TRUE(f.edtRate->enterText(QStringLiteral("0.45")));
    // The apostrophe would end a quoted SQL string early if the value were pasted into the
    // statement, so it has to arrive in the table intact.
    ASSERT_TRUE(f.edtApprovedBy->enterText(QStringLiteral("O'Neill")));
    f.cmdSave->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(hr().scalar(QStringLiteral("select AApprovedBy from tcmpExp where ASPCode = 'MIL'")).toString(), QStringLiteral("O'Neill"));
    EXPECT_TRUE(auditLines().join(QLatin1Char('\n')).contains(QStringLiteral("Mileage")));
    EXPECT_TRUE(q.active());
    EXPECT_EQ(f.popApprovedBy->Table, QStringLiteral("ExpApprovedby"));
    // The list shows the flags as check boxes, not as the stored words.
    const QAbstractItemModel *list = f.grdBrowse->model();
    ASSERT_EQ(list->rowCount(), 1);
    // Counts the cells that offer a check state. Five are expected, one for each flag tested
    // above: taxable, Supable, PRSI, approved and waiting.
    int boxes = 0;
    for (int c = 0; c < list->columnCount(); ++c) {
        const QString text = list->index(0, c).data().toString();
        EXPECT_FALSE(text == QLatin1String("True") || text == QLatin1String("False")) << c;
        boxes += list->index(0, c).data(Qt::CheckStateRole).isValid() ? 1 : 0;
    }
    EXPECT_EQ(boxes, 5);

    f.cmdEdit->click();
    // The code is what identifies the row, so the update has to search for MIL while writing MILE.
    // Finding one row afterwards shows that it was changed and not added a second time.
    ASSERT_TRUE(f.edtCode->enterText(QStringLiteral("MILE")));
    f.cmdSave->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    const ResultSet rows = hr().select(QStringLiteral("select ASPCode, ASPDesc from tcmpExp"));
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("ASPCode")).toString(), QStringLiteral("MILE"));
    EXPECT_EQ(rows.value(0, QStringLiteral("ASPDesc")).toString(), QStringLiteral("Mileage"));
}

// --- Employee expenses ---------------------------------------------------------------------

TEST_P(AllowanceScreens, AChosenDescriptionResetsTheClaimsApprovalAndTheTotalFollowsRateAndAmount)
{
    addExpenseCode(QStringLiteral("MIL"), QStringLiteral("Mileage"), 0.45, QStringLiteral("Mary Byrne"));
    addExpenseCode(QStringLiteral("PRK"), QStringLiteral("Parking"), 5, QStringLiteral("Tom"));
    // The claim starts as 5 times 2, giving 10, unapproved and waiting. Everything the chosen code
    // should replace therefore has a different value beforehand.
    testsupport::TestSite::insertRow(emp(), QStringLiteral("tempExp"),
                                     values({{"Staffno", QStringLiteral("E1")}, {"Ikey", 7}, {"ASPCode", QStringLiteral("PRK")},
                                             {"ASPDesc", QStringLiteral("Parking")}, {"NRate", 5.0}, {"NAmount", 2.0}, {"NTotalCost", 10.0},
                                             {"LApproved", QStringLiteral("False")}, {"Lwaiting", QStringLiteral("True")},
                                             {"AApprovedBy", QStringLiteral("Tom")}}));
    auto &f = open<TfrmEmpExp>();
    EXPECT_EQ(f.cboDescription->count(), 2);
    EXPECT_EQ(f.pgcExpense->tabText(0), QStringLiteral("Details"));
    EXPECT_EQ(f.pgcExpense->tabText(1), QStringLiteral("Tax"));
    f.cmdEdit->click();
    Query &q = trk->qryEmpExp;
    ASSERT_EQ(q.state(), dsEdit);
    // Unlike the allowance screen, this one copies the chosen code's values into an existing
    // record too, approval and approver included.
    choose(f.cboDescription, QStringLiteral("Mileage"));
    EXPECT_EQ(f.edtCode->text(), QStringLiteral("MIL"));
    EXPECT_TRUE(f.chkApproved->isChecked());
    EXPECT_FALSE(f.chkWaiting->isChecked());
    EXPECT_EQ(f.edtApprovedBy->text(), QStringLiteral("Mary Byrne"));

    ASSERT_TRUE(f.edtAmount->enterText(QStringLiteral("120")));
    // The new total is checked after the edit loses focus: 0.45 times 120 is 54.
    leave(f.edtAmount);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("NTotalCost")).asFloat(), 54);
    // An emptied rate keeps the total.
    ASSERT_TRUE(f.edtRate->enterText(QString()));
    // An empty rate must not be taken as zero, which would wipe out the total.
    leave(f.edtRate);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("NTotalCost")).asFloat(), 54);
    // The rate is put back without leaving the edit, so the save has to store 0.45 and a total of
    // 54 together.
    ASSERT_TRUE(f.edtRate->enterText(QStringLiteral("0.45")));
    f.cmdSave->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    const ResultSet rows = emp().select(QStringLiteral("select ASPCode, NTotalCost, LApproved, AApprovedBy from tempExp"));
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("ASPCode")).toString(), QStringLiteral("MIL"));
    EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("NTotalCost")).toDouble(), 54);
    EXPECT_EQ(rows.value(0, QStringLiteral("AApprovedBy")).toString(), QStringLiteral("Mary Byrne"));

    // A new claim: today, the default currency, nothing chosen.
    f.cmdAdd->click();
    EXPECT_EQ(q.fieldByName(QStringLiteral("Dexp")).asDateTime().date(), wallclock::today());
    EXPECT_EQ(q.fieldByName(QStringLiteral("ACurrency")).asString(), QStringLiteral("EUR"));
    EXPECT_EQ(f.cboDescription->currentIndex(), -1);
    f.cmdCancel->click();
}

// --- The payment template dialog, opened as the work-template page opens it ----------------

TEST_P(AllowanceScreens, AddNewAllowanceOffersTheUnlinkedCodesAndLinksTheChosenOne)
{
    addAllowanceCode(QStringLiteral("DRV"), QStringLiteral("Driver"), 10);
    addAllowanceCode(QStringLiteral("MEAL"), QStringLiteral("Meal"), 4);
    addAllowanceCode(QStringLiteral("SHIFT"), QStringLiteral("Shift"), 8);
    // SHIFT is already linked to this template, so of the three codes only DRV and MEAL are left
    // to offer.
    dm->dbsGlobalProd.execute(QStringLiteral("insert into t_tplLnk (ATEMPNAME, ASPCODE) values ('Nights', 'SHIFT')"));
    bool stayed = false;
    // Registered before the call that opens the dialog, because AddNewAllowance does not return
    // until the dialog has closed.
    testsupport::whenModal([&](QWidget *modal) {
        auto *d = qobject_cast<TfrmAddAll *>(modal);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Add/Edit a Standard Payment"));
        EXPECT_EQ(d->cboAllowance->currentText(), QStringLiteral("DRV -- Driver"));
        EXPECT_EQ(d->cboAllowance->count(), 2);
        EXPECT_EQ(d->lblOccurances->text(), QStringLiteral("Occurances"));
        EXPECT_FALSE(d->cmdOK->isEnabled());
        EXPECT_TRUE(d->edtReason->isHidden());
        EXPECT_TRUE(d->cboCostCode->isHidden());
        EXPECT_EQ(testsupport::unusableControls(d), QStringList());
        // "FreeForm" trades the allowance for a reason and an amount, and back.
        d->chkFreeForm->click();
        EXPECT_TRUE(d->cboAllowance->isHidden());
        EXPECT_FALSE(d->edtReason->isHidden());
        EXPECT_EQ(d->lblOccurances->text(), QStringLiteral("Amount"));
        d->chkFreeForm->click();
        EXPECT_FALSE(d->cboAllowance->isHidden());
        EXPECT_TRUE(d->edtAmount->isHidden());
        choose(d->cboAllowance, QStringLiteral("MEAL -- Meal"));
        // Any text enables OK, even letters. The number itself is checked when OK is pressed, and
        // a bad one keeps the dialog open.
        QTest::keyClicks(d->edtOccurances, QStringLiteral("abc"));
        EXPECT_TRUE(d->cmdOK->isEnabled());
        d->cmdOK->click();
        // Kept for after the dialog has closed, since its visibility can be read only here. The
        // flag starts false, so the later check also fails if this callback never got this far.
        stayed = d->isVisible();
        d->edtOccurances->clear();
        QTest::keyClicks(d->edtOccurances, QStringLiteral("2"));
        d->cmdOK->click();
    });
    EXPECT_EQ(AddNewAllowance(QStringLiteral("Nights")), QStringLiteral("MEAL"));
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    // The call itself writes the link, besides returning the chosen code to its caller.
    EXPECT_EQ(dm->dbsGlobalProd.scalar(QStringLiteral("select count(*) from t_tplLnk where ATEMPNAME = 'Nights' and ASPCODE = 'MEAL'")).toInt(), 1);
    EXPECT_TRUE(auditLines().join(QLatin1Char('\n')).contains(QStringLiteral("MEAL")));

    // Cancel links nothing; with every code linked the dialog ends at once with Cancel.
    testsupport::whenModal([](QWidget *modal) { qobject_cast<TfrmAddAll *>(modal)->cmdCancel->click(); });
    EXPECT_EQ(AddNewAllowance(QStringLiteral("Nights")), QString());
    dm->dbsGlobalProd.execute(QStringLiteral("insert into t_tplLnk (ATEMPNAME, ASPCODE) values ('Nights', 'DRV')"));
    // No modal handler is registered this time: with SHIFT, MEAL and DRV all linked, the dialog
    // has nothing to offer and ends without waiting for anyone.
    EXPECT_EQ(AddNewAllowance(QStringLiteral("Nights")), QString());
    // The three links are SHIFT and DRV, inserted by the test, and MEAL, made by the dialog.
    // Neither of the last two calls added one.
    EXPECT_EQ(dm->dbsGlobalProd.scalar(QStringLiteral("select count(*) from t_tplLnk where ATEMPNAME = 'Nights'")).toInt(), 3);
}

TEST_P(AllowanceScreens, TheDialogNamesATemplateAndTakesANonStandardPayment)
{
    {
        // With neither StandardPayment nor NonStandardPayment set, the dialog asks for a template
        // name and hides the allowance controls, even though an allowance has been added.
        TfrmAddAll name;
        name.cboAllowance->addItem(QStringLiteral("DRV -- Driver"));
        testsupport::whenModal([&](QWidget *modal) {
            auto *d = qobject_cast<TfrmAddAll *>(modal);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Add a New Template"));
            EXPECT_EQ(d->lblPrompt->text(), MessageText(100004));
            EXPECT_TRUE(d->cmdOK->isEnabled());
            EXPECT_TRUE(d->chkNoRemind->isHidden());
            EXPECT_TRUE(d->chkFreeForm->isHidden());
            EXPECT_TRUE(d->cboAllowance->isHidden());
            d->cmdOK->click();
            // OK is enabled with an empty name, but pressing it shows message 100003 and keeps the
            // dialog open. The second press, with a name typed, accepts it without a further box.
            EXPECT_TRUE(d->isVisible());
            QTest::keyClicks(d->edtName, QStringLiteral("Late shift"));
            d->cmdOK->click();
        });
        EXPECT_EQ(name.exec(), QDialog::Accepted);
        EXPECT_EQ(boxTexts(), QStringList{MessageText(100003)});
        EXPECT_EQ(name.edtName->text(), QStringLiteral("Late shift"));
    }
    dialogs->clear();
    // Written before the next dialog is created, so that dialog finds the setting and hides its
    // PRSIable box while Taxable stays visible.
    globalIni().writeBool(QStringLiteral("General"), QStringLiteral("HidePRSIable"), true);
    TfrmAddAll payment;
    // The kind of payment is set before exec(), as the title, labels and visible controls follow
    // from it.
    payment.NonStandardPayment = true;
    payment.cboAllowance->addItem(QStringLiteral("DRV -- Driver"));
    testsupport::whenModal([&](QWidget *modal) {
        auto *d = qobject_cast<TfrmAddAll *>(modal);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Add/Edit a Non-Standard Payment"));
        EXPECT_EQ(d->lblOccurances->text(), QStringLiteral("Amount"));
        EXPECT_TRUE(d->chkPRSIable->isHidden());
        EXPECT_FALSE(d->chkTaxable->isHidden());
        EXPECT_TRUE(d->cboAllowance->isHidden());
        QTest::keyClicks(d->edtAmount, QStringLiteral("150"));
        d->cmdOK->click(); // no reason yet: the dialog stays, silently
        EXPECT_TRUE(d->isVisible());
        QTest::keyClicks(d->edtReason, QStringLiteral("Call-out"));
        d->chkTaxable->setChecked(true);
        d->cmdOK->click();
    });
    EXPECT_EQ(payment.exec(), QDialog::Accepted);
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(payment.edtReason->text(), QStringLiteral("Call-out"));
    EXPECT_EQ(payment.edtAmount->text(), QStringLiteral("150"));
    EXPECT_TRUE(payment.chkTaxable->isChecked());
}

TEST_P(AllowanceScreens, WithCostingAStandardPaymentNeedsACostCentreAndCodeFromTheRememberedLists)
{
    globalIni().writeBool(QStringLiteral("Dravolt"), QStringLiteral("StdPayCosting"), true);
    // Stored with A2 ahead of A1, yet the dialog lists A1 first, so the order comes from the code
    // and not from the order of writing.
    testsupport::TestSite::reraru().writeString(QStringLiteral("DravoltAreaCode"), QStringLiteral("A2"), QStringLiteral("Yard"));
    testsupport::TestSite::reraru().writeString(QStringLiteral("DravoltAreaCode"), QStringLiteral("A1"), QStringLiteral("Office"));
    testsupport::TestSite::insertRow(hr(), QStringLiteral("tCostCode"),
                                     values({{"ACostCode", QStringLiteral("100")}, {"ADesc", QStringLiteral("Main Office")}}));
    // Shown without exec(), so the test keeps control between clicks and can look at the dialog
    // after each refusal.
    TfrmAddAll d;
    d.StandardPayment = true;
    d.cboAllowance->addItem(QStringLiteral("DRV -- Driver"));
    d.cboAllowance->setCurrentIndex(0);
    d.show();
    QApplication::processEvents();
    EXPECT_FALSE(d.cboCostCode->isHidden());
    EXPECT_FALSE(d.chkTaxable->isHidden());
    EXPECT_EQ(d.cboCostCentre->count(), 2);
    EXPECT_EQ(d.cboCostCentre->itemText(0), QStringLiteral("A1   Office"));
    EXPECT_EQ(d.cboCostCentre->currentIndex(), -1);
    QTest::keyClicks(d.edtOccurances, QStringLiteral("3"));
    d.cmdOK->click();
    // The cost centre is asked for first and the cost code only once a centre is chosen, with one
    // message for each press of OK.
    EXPECT_EQ(boxTexts(), QStringList{MessageText(100019)});
    EXPECT_TRUE(d.isVisible());
    dialogs->clear();
    choose(d.cboCostCentre, QStringLiteral("A1   Office"));
    d.cmdOK->click();
    EXPECT_EQ(boxTexts(), QStringList{MessageText(100020)});
    // Still zero, the value a dialog has before it is accepted, so the refused presses have not
    // finished it.
    EXPECT_EQ(d.result(), 0);

    // "Add to List" picks a cost code, remembers it and selects it.
    dialogs->clear();
    // The code list opens modally inside the click on "Add to List", so its handler has to be
    // ready before that click.
    testsupport::whenModal([](QWidget *modal) {
        auto *list = qobject_cast<TfrmCodeLst *>(modal);
        ASSERT_NE(list, nullptr);
        QTest::keyClicks(list->edtSearch, QStringLiteral("100"));
        QTest::mouseClick(list->OKBtn, Qt::LeftButton);
    });
    d.cmdAddCostCode->click();
    EXPECT_EQ(d.cboCostCode->currentText(), QStringLiteral("100   Main Office"));
    // The description is kept under its code in the same settings store that the cost centres were
    // read from, so the code is remembered beyond this dialog.
    EXPECT_EQ(testsupport::TestSite::reraru().readString(QStringLiteral("DravoltCostCode"), QStringLiteral("100")), QStringLiteral("Main Office"));
    d.cmdOK->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

// The pay switches of Site Switches, ticked as the administrator ticks them: the payment
// dialog then asks cost codes of both kinds of payment and offers no "PRSIable".
TEST_P(AllowanceScreens, SiteSwitchesTurnOnCostCodesOnPaymentsAndThePayChecks)
{
    // Called before the switches window is built, which is then searched by name for the four
    // check boxes.
    RegisterPayCompanyScreens();
    {
        TfrmSiteSwitches w;
        w.show();
        auto *scroll = w.findChild<QScrollArea *>(QStringLiteral("scrSwitches"));
        ASSERT_NE(scroll, nullptr);
        for (const char *name : {"chkNonStdPayCosting", "chkStdPayCosting", "chkHidePRSIable", "chkCheckConHours"}) {
            auto *box = w.findChild<QCheckBox *>(QLatin1String(name));
            ASSERT_NE(box, nullptr) << name;
            EXPECT_FALSE(box->isChecked()) << name; // off on a new site
            scroll->ensureWidgetVisible(box);
            // Clicks near the left edge, on the tick box itself. The middle of a wide check box
            // can lie beyond its label, where a click has no effect. The box is scrolled into view
            // first.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            EXPECT_TRUE(box->isChecked()) << name;
        }
        // OK stores the switches. The window then goes out of scope, so the checks below read the
        // saved settings and not its controls.
        QTest::mouseClick(w.cmdOK, Qt::LeftButton);
    }
    const PaymentDialogSettings read = ReadPaymentDialogSettings();
    EXPECT_TRUE(read.nonStdPayCosting);
    EXPECT_TRUE(read.stdPayCosting);
    EXPECT_TRUE(read.hidePRSIable);
    // The fallback passed here is false, so a true result can come only from a stored value.
    EXPECT_TRUE(globalIni().readBool(QStringLiteral("payhist"), QStringLiteral("CheckConHours"), false));
    TfrmAddAll payment;
    payment.NonStandardPayment = true;
    payment.show();
    QApplication::processEvents();
    EXPECT_FALSE(payment.cboCostCentre->isHidden());
    EXPECT_FALSE(payment.cboCostCode->isHidden());
    EXPECT_TRUE(payment.chkPRSIable->isHidden());
}

// TEST_P bodies run only through an instantiation. This one repeats them for each database kind
// and puts the kind into the test name.
INSTANTIATE_TEST_SUITE_P(Drivers, AllowanceScreens, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

// --- Reached from the main window ------------------------------------------------------------

// The main window of a new site with an employee on file: the company's allowance and expense
// codes and the employee's allowances and expenses, chosen from its menu bar.
class AllowanceScreensInTheMainWindow : public paycompanytest::MainWindowSite
{
};

TEST_P(AllowanceScreensInTheMainWindow, TheMainWindowOpensTheFourScreensUsableAtItsFirstSize)
{
    // The employee is put on file before the window starts, so the two employee screens have
    // someone to show.
    addEmployeeOnFile(QStringLiteral("E1"), QStringLiteral("Byrne"));
    TfrmMainForm &form = startWindow();
    // Each tag identifies both the registered screen and its menu item, so the number and the name
    // have to stay paired with the registration.
    const struct
    {
        int tag;
        const char *name;
    } screens[] = {{1100, "frmCmpAllow"}, {1110, "frmCmpExp"}, {1120, "frmEmpAll"}, {1130, "frmEmpExp"}};
    for (const auto &s : screens) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(TfrmMainForm::RegisteredScreen(s.tag).first, QLatin1String(s.name));
        testsupport::chooseMenuItemTagged(form.menuBar(), s.tag);
        QApplication::processEvents();
        QMdiSubWindow *frame = paycompanytest::shownScreen(form, s.name);
        ASSERT_NE(frame, nullptr);
        // Checks the whole main form while the screen is open at the window's initial size, so a
        // control that does not fit shows up under the screen's name in the trace.
        EXPECT_EQ(testsupport::unusableControls(&form), QStringList());
        frame->close();
        // Closing may only schedule the deletion. Flushing it here lets the next round start
        // without the previous screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, AllowanceScreensInTheMainWindow, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
