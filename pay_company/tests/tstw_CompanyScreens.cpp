/*
 * Tests the company set-up screens for information, logo, cars, documents, currencies and pay
 * periods against several database kinds. The main fixture builds the data modules and a small
 * main window, then opens real screens and works them by clicks and keys. Results are read from
 * the stored rows, the recorded dialogs, the audit log and the window's rights state. Answers to
 * dialogs are queued before the click that asks for them. Screens must go before the window and
 * modules they use. Two more fixtures run screens inside the real main window and on a site made
 * by the program's first start.
 */
#include "uCmpInf.h"
#include "UnityId.h"
#include "forms/fBasePgc.h"
#include "forms/fCmpAtt.h"
#include "forms/fCmpCar.h"
#include "forms/uGridPrint.h"
#include "forms/fCmpCur.h"
#include "forms/fCmpImg.h"
#include "forms/fCmpInf.h"
#include "forms/fCmpPPD.h"
#include "forms/uPayCompanyScreens.h"
#include "forms/zqSetStatesUi.h"

#include "Common.h"
#include "Clock.h"
#include "DBCheckBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "forms/Superlab.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "FirstStartSite.h"
#include "Field.h"
#include "IniFile.h"
#include "LayoutChecks.h"
#include "Query.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "PayCompanyMainWindow.h"
#include "UserInput.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "forms/fMainForm.h"
#include "logfile.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uShared.h"
#include "uCompanyLogo.h"

#include <QFileInfo>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QAbstractItemModel>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// The main window as the company screens see it: its rights component and status bar panel.
struct FakeMainWindow
{
    // The screens are handed no pointer to this window, yet they change its rights state and its
    // count panel, so these object names must stay as they are.
    FakeMainWindow()
    {
        window.setObjectName(QStringLiteral("frmMainForm"));
        rights = new TzqSetStatesUi(&window);
        rights->setObjectName(QStringLiteral("zqSetStates"));
        window.statusBar()->setObjectName(QStringLiteral("stbKestrum"));
        auto *panel = new QLabel(window.statusBar());
        panel->setObjectName(QStringLiteral("pnlSubCount"));
        window.statusBar()->addPermanentWidget(panel);
    }
    QMainWindow window;
    // Owned by the window through its parent, so it is not deleted here.
    TzqSetStatesUi *rights;
};

// Holds what a screen needs around it: the site's databases, both data modules, the program's
// global settings and a main window. It also keeps track of the screens a test opens, so that they
// can be removed first.
class CompanyScreens : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override
    {
        return {.systemDatabases = true, .registered = {{QStringLiteral("Employee"), {}}}};
    }

    void SetUp() override
    {
        DriverSiteTest::SetUp();
        // Ends with a separator; the tests append file names such as LOGO.BMP to it directly.
        global = GetGlobalSystemDirectory();
        dm = std::make_unique<TdmGlobal>();
        empCom = std::make_unique<TdmEmpCom>();
        // The employee-common module registers a connection of its own; keep the test's.
        SetSystemDatabase(QStringLiteral("Employee"), &employee());
        SaveCurrentUserName(QStringLiteral("ANNE"));
        LanguageCode = QStringLiteral("EN");
        // Saving or cancelling an edit returns the window to the state it had before, so most
        // tests here expect 1 afterwards.
        MainFormState = 1;
        // A new car takes its currency from this global, which is why the car test expects EUR.
        // Closing the currency screen can change it.
        DefaultCurrency = QStringLiteral("EUR");
        main = std::make_unique<FakeMainWindow>();
        // Records the path instead of starting a program. It holds a pointer to this fixture, so
        // TearDown takes it out again.
        SetShellOpener([this](const QString &path) {
            opened << path;
            return true;
        });
        dialogs->clear();
    }

    void TearDown() override
    {
        // Screens go before the window and the modules they are bound to. A pointer is already
        // null if its screen deleted itself on closing, and deleting null does nothing.
        for (const QPointer<QWidget> &screen : std::as_const(screens))
            delete screen.data();
        SetShellOpener(nullptr);
        main.reset();
        empCom.reset();
        dm.reset();
        DriverSiteTest::TearDown();
    }

    // Creates a screen without a parent, shows it and runs the pending events, so the work it does
    // on showing is finished before the test touches it. The fixture keeps the ownership; the
    // caller only gets a reference.
    template <class Screen>
    Screen &open()
    {
        auto *screen = new Screen;
        screens << screen;
        screen->show();
        QApplication::processEvents();
        return *screen;
    }

    Database &hr() { return dm->dbsGlobalHR; }

    // Before the first entry there is no file, and that counts as an empty log, so two readings
    // can always be compared.
    QStringList auditLines()
    {
        const QString file = empCom->zqLogFile->LogFileName();
        return QFile::exists(file) ? ReadAuditFile(file) : QStringList();
    }

    // A sibling product installed in a folder of its own (a STANDARD database there).
    QString installSibling(const QString &iniFile)
    {
        const QString folder = testenv::newDir(QStringLiteral("sibling")) + QLatin1Char('/');
        // This entry tells the program where the other product lives, so it has to be written
        // before a screen saves.
        IniFile(iniFile).writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), folder);
        Database::createStandardDatabase(folder);
        auto db = dbtest::connect({QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + folder}});
        // The new database gets its tables here, so that a screen has something to save into. The
        // folder is returned with its separator for direct use in file names.
        createMissingTables(*db, QStringLiteral("Vezoza-VU"));
        return folder;
    }

    // Only boxes of the kind "message" count, so a recorded prompt of another kind does not upset
    // the tests that expect an empty list.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &box : dialogs->boxes()) {
            if (box.kind == QLatin1String("message"))
                texts << box.text;
        }
        return texts;
    }

    QString global;
    std::unique_ptr<TdmGlobal> dm;
    std::unique_ptr<TdmEmpCom> empCom;
    std::unique_ptr<FakeMainWindow> main;
    QStringList opened;
    QList<QPointer<QWidget>> screens;
};

// --- Company information ----------------------------------------------------------------

TEST_P(CompanyScreens, CompanyInformationCreatesTheFirstRowAndSavesIntoTheSibling)
{
    const QString dravolt = installSibling(QStringLiteral("Dravolt.ini"));
    auto &f = open<TfrmCmpInf>();
    // Nothing was inserted by the test: opening the screen on an empty table created this row, and
    // the audit log shows it too.
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT AName FROM CompInfo")).toString(), QStringLiteral("Pelmora Limited"));
    EXPECT_TRUE(auditLines().join(QLatin1Char('\n')).contains(QStringLiteral("Pelmora Limited")));
    EXPECT_TRUE(f.cmdEdit->isEnabled());
    // The company has a single row that can only be edited, so there is no Add or Delete, not even
    // after a save.
    EXPECT_TRUE(f.cmdAdd->isHidden());
    EXPECT_TRUE(f.cmdDelete->isHidden());

    f.cmdEdit->click();
    // State 8 is the window's state while a record is being edited.
    EXPECT_EQ(main->rights->CurrentState(), 8);
    // The name already holds text and is selected so that typing replaces it.
    f.edtName->selectAll();
    QTest::keyClicks(f.edtName, QStringLiteral("O'Hara Engineering"));
    QTest::keyClicks(f.edtHours, QStringLiteral("39"));
    f.cmdSave->click();
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(main->rights->CurrentState(), 1);
    EXPECT_TRUE(f.cmdAdd->isHidden());
    // The save must change the row made on opening, not add a second one.
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT COUNT(*) FROM CompInfo")).toInt(), 1);
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT AName FROM CompInfo")).toString(), QStringLiteral("O'Hara Engineering"));
    // Read over a connection opened after the save, so the check sees what actually reached the
    // other product's database.
    auto sibling = dbtest::connect({QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + dravolt}});
    EXPECT_EQ(sibling->scalar(QStringLiteral("SELECT AName FROM CompInfo")).toString(), QStringLiteral("O'Hara Engineering"));
    EXPECT_DOUBLE_EQ(sibling->scalar(QStringLiteral("SELECT HoursPerWeek FROM CompInfo")).toDouble(), 39);
}

TEST_P(CompanyScreens, CompanyInformationCancelKeepsTheStoredRow)
{
    // The company's name as the company set-up screen saved it earlier.
    SaveCompanyDetails(dm->qryCmpInf, hr(), *empCom->zqLogFile, {{QStringLiteral("AName"), QStringLiteral("Kept Ltd")}});
    // Taken before the screen opens. As the row already exists, the comparison at the end covers
    // the opening as well as the cancelled edit.
    const QStringList audited = auditLines();
    auto &f = open<TfrmCmpInf>();
    f.cmdEdit->click();
    QTest::keyClicks(f.edtName, QStringLiteral(" changed"));
    f.cmdCancel->click();
    EXPECT_EQ(main->rights->CurrentState(), 1);
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT AName FROM CompInfo")).toString(), QStringLiteral("Kept Ltd"));
    EXPECT_EQ(auditLines(), audited); // nothing logged by the cancelled edit
}

// Runs with two different starting states, so a screen that simply went back to 1 would fail on
// the first pass.
TEST_P(CompanyScreens, CompanyInformationGivesBackTheStateTheWindowHad)
{
    // A site without employees (state 4) keeps its employee commands off after a save.
    for (const int kept : {4, 1}) {
        SCOPED_TRACE(kept);
        MainFormState = kept;
        // The global and the rights component are given the same state before the screen opens, as
        // they would be in a running program.
        main->rights->SetCurrentState(kept);
        auto &f = open<TfrmCmpInf>();
        f.cmdEdit->click();
        EXPECT_EQ(main->rights->CurrentState(), 8);
        // One typed character gives the save a real change to store.
        QTest::keyClicks(f.edtFax, QStringLiteral("1"));
        f.cmdSave->click();
        EXPECT_EQ(main->rights->CurrentState(), kept);
        f.cmdEdit->click();
        f.cmdCancel->click();
        EXPECT_EQ(main->rights->CurrentState(), kept);
        f.close();
    }
}

// --- Company logo -------------------------------------------------------------------------

TEST_P(CompanyScreens, LogoJpegIsWrittenAsBitmapsAndCancelWritesNothing)
{
    const QString brannic = installSibling(QStringLiteral("Brannic.ini"));
    // The stored picture is 4 by 3 and the chosen one 8 by 6, so the size alone tells which of
    // them is showing.
    QImage stored(4, 3, QImage::Format_RGB32);
    stored.fill(Qt::red);
    ASSERT_TRUE(stored.save(global + QStringLiteral("LOGO.BMP"), "BMP"));
    // The raw bytes are kept because a picture that was merely written again could look the same
    // and still differ as a file.
    const QByteArray before = testenv::readFile(global + QStringLiteral("LOGO.BMP"));
    const QString jpeg = testenv::newDir(QStringLiteral("pics")) + QStringLiteral("/new.jpg");
    QImage chosen(8, 6, QImage::Format_RGB32);
    chosen.fill(Qt::blue);
    ASSERT_TRUE(chosen.save(jpeg, "JPEG"));

    auto &f = open<TfrmCmpImg>();
    EXPECT_EQ(f.imgLogo->pixmap().size(), QSize(4, 3));
    EXPECT_TRUE(f.cmdSave->isHidden());
    // The path answers the file dialog that the Edit button opens.
    dialogs->enqueue(jpeg);
    f.cmdEdit->click();
    EXPECT_EQ(f.imgLogo->pixmap().size(), QSize(8, 6));
    EXPECT_FALSE(f.cmdSave->isHidden());
    // Cancelling brings back the stored picture on screen, and the file must still match byte for
    // byte.
    f.cmdCancel->click();
    EXPECT_EQ(f.imgLogo->pixmap().size(), QSize(4, 3));
    EXPECT_EQ(testenv::readFile(global + QStringLiteral("LOGO.BMP")), before);

    dialogs->enqueue(jpeg);
    f.cmdEdit->click();
    f.cmdSave->click();
    EXPECT_TRUE(f.cmdSave->isHidden());
    EXPECT_FALSE(f.cmdEdit->isHidden());
    // One save writes the logo to the site's folder and to the other product's. The bytes "BM"
    // open every Windows bitmap, so they show that the JPEG was converted and not just renamed.
    for (const QString &folder : {global, brannic}) {
        const QByteArray written = testenv::readFile(folder + QStringLiteral("LOGO.BMP"));
        EXPECT_TRUE(written.startsWith("BM")) << folder.toStdString();
        EXPECT_EQ(QImage::fromData(written).size(), QSize(8, 6));
    }

    // A bitmap is copied as it is.
    const QString bitmap = testenv::newDir(QStringLiteral("pics")) + QStringLiteral("/own.bmp");
    // The bytes of the old 4 by 3 logo serve as a new bitmap to choose. Finding exactly the same
    // bytes afterwards shows that it was not encoded again.
    testenv::writeFile(bitmap, before);
    dialogs->enqueue(bitmap);
    f.cmdEdit->click();
    f.cmdSave->click();
    EXPECT_EQ(testenv::readFile(brannic + QStringLiteral("LOGO.BMP")), before);
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();

    // A database file the program has open is refused, and saving then writes nothing.
    const QString live = testsupport::TestSite::openSqliteFile();
    // With the sqlite driver an open file has to be found, so the early return below cannot
    // quietly skip this part for it.
    ASSERT_FALSE(live.isEmpty() && GetParam() == QLatin1String("sqlite")); // the site's own files are open
    if (live.isEmpty())
        return; // no database file of the site is open in this process
    f.close();
    auto &again = open<TfrmCmpImg>();
    // Choosing the open database file gives one box with the same text as the error object itself
    // makes for that path.
    dialogs->enqueue(live);
    again.cmdEdit->click();
    EXPECT_EQ(boxTexts(), QStringList{DbError::openDatabaseFile(live).message()});
    again.cmdSave->click();
    // The site's logo was last replaced by the copied bitmap, which holds the same bytes as
    // before, so this comparison shows that the refused file was not written over it.
    EXPECT_EQ(testenv::readFile(global + QStringLiteral("LOGO.BMP")), before);
}

// Three starting points are tried: no file, the default logo and a file that cannot be read as a
// picture. Only the last one is reported in a box.
TEST_P(CompanyScreens, LogoScreenShowsTheDefaultNoneOrTheError)
{
    struct Case
    {
        const char *name;
        int logo; // 0: none, 1: the default of a new site, 2: a file that is no picture
        QSize shown;
        bool reported;
    };
    for (const Case &c : {Case{"no logo", 0, QSize(), false}, Case{"default logo", 1, QSize(160, 64), false},
                          Case{"unreadable logo", 2, QSize(), true}}) {
        SCOPED_TRACE(c.name);
        dialogs->clear();
        // Every case starts without a logo, since the default is not written where a file already
        // exists.
        QFile::remove(global + QStringLiteral("LOGO.BMP"));
        if (c.logo == 1) {
            ASSERT_TRUE(WriteDefaultCompanyLogo(global));
        }
        if (c.logo == 2)
            testenv::writeFile(global + QStringLiteral("LOGO.BMP"), "not a picture");
        auto &f = open<TfrmCmpImg>();
        // A null pixmap has size 0 by 0 while an empty QSize is -1 by -1, so the first is turned
        // into the second before comparing.
        EXPECT_EQ(f.imgLogo->pixmap().isNull() ? QSize() : f.imgLogo->pixmap().size(), c.shown);
        EXPECT_EQ(boxTexts().size(), c.reported ? 1 : 0) << boxTexts().join(QLatin1Char('|')).toStdString();
        f.close();
    }
    // The default is written once and never over the site's own logo.
    EXPECT_FALSE(WriteDefaultCompanyLogo(global));
    // The text left by the last case is still there: even a file that is no picture counts as the
    // site's own.
    EXPECT_EQ(testenv::readFile(global + QStringLiteral("LOGO.BMP")), QByteArray("not a picture"));
}

// --- Company cars ----------------------------------------------------------------------------

TEST_P(CompanyScreens, CarsRefuseAMissingRegistrationAndSaveLockAndReport)
{
    // The employee and the use of the car are in the employee database, while the car itself is
    // added later in the other one. The two belong together only through the registration 05-D-1.
    employee().execute(QStringLiteral("INSERT INTO Master (StaffNo, Forenames, Surname) VALUES ('7', 'Ann', 'Byrne')"));
    employee().execute(QStringLiteral("INSERT INTO PersCar (StaffNo, IKey, AReg, DDate, Miles, AType) "
                                     "VALUES ('7', 1, '05-D-1', :d, 4500, 'Business')"),
                      {{QStringLiteral("d"), QDateTime(QDate(2024, 2, 3), QTime(0, 0))}});
    auto &f = open<TfrmCmpCar>();
    // No car settings have been written here, so these are the default captions. The test of the
    // car settings shows the other wording.
    EXPECT_EQ(f.lblTotal->text(), QStringLiteral("Total Km"));
    EXPECT_EQ(f.lblLog->text(), QStringLiteral("Log of Kilometers Driven"));
    EXPECT_NE(f.pgcDetails->indexOf(f.tbsReport), -1);

    // The currency is filled in as soon as adding starts, before anything is saved.
    f.cmdAdd->click();
    EXPECT_EQ(dm->qryCmpCar.fieldByName(QStringLiteral("ACURRENCY")).asString(), QStringLiteral("EUR"));
    // Without a registration the save stops with one box, stores nothing and leaves the record
    // open, so the typing below continues the same new car.
    f.cmdSave->click();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, MessageText(152));
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT COUNT(*) FROM CompCar")).toInt(), 0);
    EXPECT_FALSE(f.cmdSave->isHidden()) << "still adding";

    QTest::keyClicks(f.edtReg, QStringLiteral("05-D-1"));
    QTest::keyClicks(f.edtMake, QStringLiteral("Ford"));
    QTest::keyClicks(f.edtContracted, QStringLiteral("12000"));
    f.cmdSave->click();
    // The box from the refused save is still in the list, so a count of 1 means that this save
    // raised none.
    EXPECT_EQ(dialogs->boxes().size(), 1) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT AMAKE FROM CompCar WHERE AREG = '05-D-1'")).toString(), QStringLiteral("Ford"));
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT ACURRENCY FROM CompCar")).toString(), QStringLiteral("EUR"));
    EXPECT_TRUE(auditLines().join(QLatin1Char('\n')).contains(QStringLiteral("05-D-1")));
    EXPECT_EQ(main->rights->CurrentState(), 1);

    // The mileage of the current car.
    dm->qryCmpCar.first();
    // Moving to the car brings up its use by employees: one record, and a distance total of 4500.
    EXPECT_EQ(dm->qryEmpPrv.recordCount(), 1);
    EXPECT_EQ(dm->qryEmpPrv.field(4).displayLabel(), QStringLiteral("Km"));
    EXPECT_DOUBLE_EQ(dm->qryCmpSTM.field(0).asFloat(), 4500);

    f.pgcDetails->setCurrentWidget(f.tbsReport);
    QTableWidget *grid = f.grdRep;
    // The report has 2 heading rows, 25 rows for the car and 5 more from row 27 on that show its
    // use. The positions below are written as sums to keep these parts apart.
    ASSERT_EQ(grid->rowCount(), 2 + 25 + 5);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Company Car Reports"));
    EXPECT_EQ(grid->item(3, 1)->text(), QStringLiteral("05-D-1"));
    EXPECT_EQ(grid->item(2 + 21, 0)->text(), QStringLiteral("Total Km"));
    // 12000 contracted less the 4500 driven leaves 7500, in the row after the total.
    EXPECT_EQ(grid->item(2 + 22, 1)->text(), QStringLiteral("7500"));
    EXPECT_EQ(grid->item(2 + 12, 1)->text(), QString()) << "no lease date";
    EXPECT_EQ(grid->item(2 + 25, 2)->text(), QStringLiteral("Byrne, Ann"));
    // Dates are shown with the day first: 3 February 2024 becomes 03/02/2024.
    EXPECT_EQ(grid->item(2 + 26, 2)->text(), QStringLiteral("03/02/2024"));
    // The report prints through the shared grid print service.
    const QString pdf = testenv::newDir(QStringLiteral("carprint")) + QStringLiteral("/cars.pdf");
    // Sends the print to a file for this one click. The setting is global, so it is taken back
    // straight afterwards.
    SetGridPrintFile(pdf);
    f.cmdRepPrint->click();
    SetGridPrintFile(QString());
    // A missing file also has size 0, so this proves that the file exists and has content.
    EXPECT_GT(QFileInfo(pdf).size(), 0);

    // Deleting asks first.
    f.pgcDetails->setCurrentWidget(f.tbsEdit);
    dialogs->clear();
    // The question comes up during the click, so the Yes has to be waiting before it.
    dialogs->enqueue(DialogService::Yes);
    f.cmdDelete->click();
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT COUNT(*) FROM CompCar")).toInt(), 0);
}

// A date not given yet opens its calendar on this month (not on the day that stands for
// "empty", in 1752, where a click leaves the date empty); the day clicked is the date.
TEST_P(CompanyScreens, AnEmptyDateOpensItsCalendarOnThisMonth)
{
    // Fixes today as 10 March 2026 for the length of this test, so the month expected below does
    // not depend on when it runs.
    wallclock::ScopedClock clock(QDate(2026, 3, 10));
    auto &f = open<TfrmCmpCar>();
    f.cmdAdd->click();
    DBDateEdit *lease = f.dtpLeaseCommenced;
    // The rest makes sense only for a date that is really empty, so the test stops here otherwise.
    ASSERT_TRUE(lease->value().isNull());
    QCalendarWidget *calendar = testsupport::openCalendar(lease);
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->yearShown(), 2026);
    EXPECT_EQ(calendar->monthShown(), 3);
    testsupport::clickCalendarDay(calendar, QDate(2026, 3, 15));
    EXPECT_EQ(lease->value(), QDate(2026, 3, 15));
    // The clicked day must reach the record's field at once, without a save and not just show on
    // screen.
    EXPECT_EQ(dm->qryCmpCar.fieldByName(QStringLiteral("LEASECOMMENCED")).asDate(), QDate(2026, 3, 15));
}

// The settings are read when the screen opens, so they are written first. Here ShowReport at 1
// takes the report page away, and the two km settings at 0 change the captions and the column
// title to miles.
TEST_P(CompanyScreens, CarSettingsHideTheReportAndTitleInMiles)
{
    IniFile ini(GlobalIniFileName());
    ini.writeString(QStringLiteral("Company Car"), QStringLiteral("ShowReport"), QStringLiteral("1"));
    ini.writeString(QStringLiteral("Company Car"), QStringLiteral("km"), QStringLiteral("0"));
    ini.writeString(QStringLiteral("Company Car"), QStringLiteral("kmLabel"), QStringLiteral("0"));
    hr().execute(QStringLiteral("INSERT INTO CompCar (AREG) VALUES ('X1')"));
    auto &f = open<TfrmCmpCar>();
    // An index of -1 means that the page is not among the tabs.
    EXPECT_EQ(f.pgcDetails->indexOf(f.tbsReport), -1);
    EXPECT_EQ(f.lblTotal->text(), QStringLiteral("Total Miles"));
    EXPECT_EQ(f.lblLog->text(), QStringLiteral("Mileage Log"));
    EXPECT_EQ(dm->qryEmpPrv.field(4).displayLabel(), QStringLiteral("Miles"));
}

// --- Company attached documents ----------------------------------------------------------------

TEST_P(CompanyScreens, DocumentsTakeAKeyAFileAndOpenIt)
{
    const QString document = testenv::newDir(QStringLiteral("docs")) + QStringLiteral("/plan.pdf");
    testenv::writeFile(document, "%PDF");
    auto &f = open<TfrmCmpAtt>();
    f.cmdAdd->click();
    // The key is given when adding starts, not on saving, so it can be read here and used below to
    // find the stored row.
    const int key = dm->qryCmpAtt.fieldByName(QStringLiteral("IKey")).asInteger();
    EXPECT_GT(key, 0);
    // The queued path answers the Browse button's file dialog and ends up in the file name field.
    dialogs->enqueue(document);
    f.cmdBrowse->click();
    EXPECT_EQ(f.edtFileName->text(), document);
    QTest::keyClicks(f.edtComment, QStringLiteral("Site plan"));
    f.cmdSave->click();
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT FileName FROM t_cmpatt WHERE IKey = :k"), {{QStringLiteral("k"), key}}).toString(), document);
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT AComment FROM t_cmpatt")).toString(), QStringLiteral("Site plan"));

    f.cmdOpen->click();
    EXPECT_EQ(opened, QStringList{document});
    dialogs->clear();
    // The row is changed behind the open query, so the query is closed and opened again to make
    // the screen see the new name.
    hr().execute(QStringLiteral("UPDATE t_cmpatt SET FileName = 'gone.pdf'"));
    dm->qryCmpAtt.close();
    dm->qryCmpAtt.open();
    testsupport::click(f.cmdOpen);
    // The count is still 1: a file that does not exist is not handed to the opener, and message 29
    // appears instead.
    EXPECT_EQ(opened.size(), 1);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, MessageHeading(29) + MessageText(29));
}

// --- Currencies and pay periods ------------------------------------------------------------------

TEST_P(CompanyScreens, MarkingASecondCurrencyDefaultLeavesOneAndCloseSetsTheProgramsDefault)
{
    hr().execute(QStringLiteral("INSERT INTO TCurrncy (ACurrency, ADescription, LDefault) VALUES ('EUR', 'Euro', 'True')"));
    hr().execute(QStringLiteral("INSERT INTO TCurrncy (ACurrency, ADescription, LDefault) VALUES ('GBP', 'Sterling', 'False')"));
    auto &f = open<TfrmCmpCur>();
    // The Edit button works on the record the query stands on, so the test moves to a currency by
    // its code first.
    dm->qryCmpCur.locate(QStringLiteral("ACurrency"), QStringLiteral("EUR"));
    f.cmdEdit->click();
    EXPECT_FALSE(f.chkDefault->isEnabled()) << "the default is not unmarked";
    f.cmdCancel->click();
    // The lock on the box lasts only while the default currency is being edited.
    EXPECT_TRUE(f.chkDefault->isEnabled());

    dm->qryCmpCur.locate(QStringLiteral("ACurrency"), QStringLiteral("GBP"));
    f.cmdEdit->click();
    f.chkDefault->click();
    f.cmdSave->click();
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    // One row left with TRUE shows that saving GBP as the default also took the mark from EUR.
    // Upper case is used so that the spelling of the stored word does not matter.
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT COUNT(*) FROM TCurrncy WHERE upper(LDefault) = 'TRUE'")).toInt(), 1);
    EXPECT_EQ(hr().scalar(QStringLiteral("SELECT ACurrency FROM TCurrncy WHERE upper(LDefault) = 'TRUE'")).toString(), QStringLiteral("GBP"));
    // The list shows Euro and Default as check boxes, not as the stored words.
    const QAbstractItemModel *list = f.grdBrowse->model();
    // Goes through every cell of the list, since the stored words must not show in any column.
    for (int r = 0; r < list->rowCount(); ++r)
        for (int c = 0; c < list->columnCount(); ++c) {
            const QString text = list->index(r, c).data().toString();
            EXPECT_FALSE(text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                << r << "," << c;
        }
    f.close();
    QApplication::processEvents();
    // The global was EUR from the set-up. It follows the new default once the screen has closed
    // and its pending events have run.
    EXPECT_EQ(DefaultCurrency, QStringLiteral("GBP"));
}

TEST_P(CompanyScreens, PayPeriodsShowTheStoredTextAndOkWritesTheBoxes)
{
    // Only the weekly figure is in the file, so the 17 expected in the third box is a built-in
    // value.
    testenv::writeFile(global + QStringLiteral("PAYPER.INI"), "[PayPeriods]\nWeekly=51\n");
    {
        TfrmCmpPPD dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Company Pay Periods"));
        EXPECT_EQ(dialog.Boxes.at(0)->currentText(), QStringLiteral("51"));
        EXPECT_EQ(dialog.Boxes.at(0)->count(), 2);
        EXPECT_EQ(dialog.Boxes.at(2)->currentText(), QStringLiteral("17"));
        // A choice that is then cancelled must not reach the file. The check after this block
        // looks for the entry once the dialog is gone.
        dialog.Boxes.at(1)->setCurrentIndex(1);
        dialog.cmdCancel->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_FALSE(IniFile(global + QStringLiteral("PAYPER.INI")).valueExists(QStringLiteral("PayPeriods"), QStringLiteral("2Weekly")));
    TfrmCmpPPD dialog;
    // The second entry of this box is 27, the value read back for "2Weekly".
    dialog.Boxes.at(1)->setCurrentIndex(1);
    dialog.cmdOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const IniFile ini(global + QStringLiteral("PAYPER.INI"));
    // The weekly figure survives, and the monthly one is now in the file although it was not there
    // before and its box was not touched: OK writes more than the changed boxes.
    EXPECT_EQ(ini.readString(QStringLiteral("PayPeriods"), QStringLiteral("Weekly")), QStringLiteral("51"));
    EXPECT_EQ(ini.readString(QStringLiteral("PayPeriods"), QStringLiteral("2Weekly")), QStringLiteral("27"));
    EXPECT_EQ(ini.readString(QStringLiteral("PayPeriods"), QStringLiteral("Monthly")), QStringLiteral("12"));
}

// The browse grid's column titles and the status bar's record count of a company screen.
template <class Screen>
QStringList gridTitles(Screen &f)
{
    QStringList titles;
    // Titles come from the model in its own column order, so a column that is merely hidden in the
    // view would be listed too.
    QAbstractItemModel *model = f.grdBrowse->model();
    for (int c = 0; c < model->columnCount(); ++c)
        titles << model->headerData(c, Qt::Horizontal).toString();
    return titles;
}

TEST_P(CompanyScreens, ListsTakeTheScreensCaptionsAndTheCountFollowsSaves)
{
    // The panel belongs to the main window, not to the screen, so it can be read before, during
    // and after a screen is open.
    QLabel *count = main->window.statusBar()->findChild<QLabel *>(QStringLiteral("pnlSubCount"));
    ASSERT_NE(count, nullptr);
    {
        auto &f = open<TfrmCmpCar>();
        EXPECT_EQ(gridTitles(f), (QStringList{QStringLiteral("Registration Number"), QStringLiteral("Make"), QStringLiteral("Model"),
                                              QStringLiteral("Engine CC"), QStringLiteral("P11D Value"),
                                              QStringLiteral("Personal Mthly Deduction"), QStringLiteral("Currency"),
                                              QStringLiteral("Lease Company"), QStringLiteral("Lease per Month"),
                                              QStringLiteral("Date Lease Commenced"), QStringLiteral("Lease End Date"),
                                              QStringLiteral("Period of Lease"), QStringLiteral("Contracted Lease Mileage")}))
            << gridTitles(f).join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(count->text().endsWith(QStringLiteral(" : 0"))) << count->text().toStdString();
        // While a car is being added the query already counts it, so the panel must show one less:
        // with the second car open the query has 2 records and the panel still says 1.
        for (const char *reg : {"05-D-1", "06-C-2"}) {
            f.cmdAdd->click();
            EXPECT_TRUE(count->text().endsWith(QStringLiteral(" : ") + QString::number(dm->qryCmpCar.recordCount() - 1)))
                << "a car being added is not counted yet";
            QTest::keyClicks(f.edtReg, QLatin1String(reg));
            f.cmdSave->click();
        }
        EXPECT_TRUE(count->text().endsWith(QStringLiteral("Company Cars : 2"))) << count->text().toStdString();
        dialogs->enqueue(DialogService::Yes);
        f.cmdDelete->click();
        EXPECT_TRUE(count->text().endsWith(QStringLiteral(" : 1"))) << count->text().toStdString();
        f.close();
        QApplication::processEvents();
        // Closing the screen empties the panel, so a count does not stay behind for a screen that
        // is gone.
        EXPECT_TRUE(count->text().isEmpty()) << count->text().toStdString();
    }
    {
        auto &f = open<TfrmCmpCur>();
        EXPECT_EQ(gridTitles(f), (QStringList{QStringLiteral("Currency"), QStringLiteral("Description"), QStringLiteral("Rate"),
                                              QStringLiteral("Euro"), QStringLiteral("Default")}))
            << gridTitles(f).join(QLatin1Char('|')).toStdString();
        f.close();
    }
    {
        auto &f = open<TfrmCmpAtt>();
        EXPECT_EQ(gridTitles(f), (QStringList{QStringLiteral("File Name"), QStringLiteral("File Type"), QStringLiteral("Comment")}))
            << gridTitles(f).join(QLatin1Char('|')).toStdString();
        f.close();
    }
}

// The main window of a new site, its company settings chosen from its menu bar.
class CompanyScreensInTheMainWindow : public paycompanytest::MainWindowSite
{
};

TEST_P(CompanyScreensInTheMainWindow, EveryScreenIsUsableInTheMainWindowAtItsFirstSize)
{
    TfrmMainForm &form = startWindow();
    // The first start sizes the window to the screen it found (the test's screen is 800 x 800,
    // the title bar allowed for): no wider than a 1024 x 768 screen, and its inside no taller.
    ASSERT_LE(form.frameGeometry().width(), 1024);
    ASSERT_LE(form.height(), 768);
    const struct
    {
        int tag;
        const char *name;
    } screens[] = {{340, "frmCmpInf"}, {350, "frmCmpImg"}, {320, "frmCmpCar"}, {310, "frmCmpAtt"}, {371, "frmCmpCur"}};
    // Each screen is opened by its menu tag, checked and closed again before the next one.
    for (const auto &s : screens) {
        SCOPED_TRACE(s.name);
        testsupport::chooseMenuItemTagged(form.menuBar(), s.tag);
        QApplication::processEvents();
        const QList<QMdiSubWindow *> frames = form.MDIArea()->subWindowList();
        // Exactly one frame may be open; a second would mean that the previous screen was not
        // removed.
        ASSERT_EQ(frames.size(), 1);
        ASSERT_EQ(frames.first()->widget()->objectName(), QLatin1String(s.name));
        EXPECT_EQ(testsupport::unusableControls(&form), QStringList());
        // A screen's list shows whole, with its own scroll bars, however tall its details are.
        if (auto *paged = dynamic_cast<TfrmBasePgc *>(frames.first()->widget())) {
            paged->pgcDetails->setCurrentWidget(paged->tbsBrowse);
            for (int pass = 0; pass < 3; ++pass) // the layouts settle from the page to the scroll area
                QApplication::processEvents();
            // The visible part is smaller than the list itself when a surrounding scroll area cuts
            // it off, so equal rectangles mean that it shows whole.
            EXPECT_EQ(paged->grdBrowse->visibleRegion().boundingRect(), paged->grdBrowse->rect());
        }
        frames.first()->close();
        // Running the ordinary events does not carry out deferred deletions at this level, so they
        // are sent on their own to have the closed frame really gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, CompanyScreensInTheMainWindow, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

// On the site the program's first start makes: the currency list takes its headings from the
// data dictionary, and a caption the user renames on the screen (a double click on the field's
// caption) heads the list from then on.
class CompanyScreensOnANewSite : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        // After a skip in the base class there is no site, so the rest of the set-up is left out.
        if (IsSkipped())
            return;
        SaveCurrentUserName(GetWindowsUserName());
        LanguageCode = QStringLiteral("EN");
        MainFormState = 1;
        main = std::make_unique<FakeMainWindow>();
        dialogs->clear();
    }
    void TearDown() override
    {
        main.reset();
        FirstStartSiteTest::TearDown();
    }
    std::unique_ptr<FakeMainWindow> main;
};

// The caption is renamed on one screen object, which is then destroyed. A second one has to show
// it, so the new name must have been stored and not just kept in a label.
TEST_P(CompanyScreensOnANewSite, ACaptionRenamedOnTheCurrencyScreenHeadsItsList)
{
    {
        TfrmCmpCur f;
        f.show();
        QApplication::processEvents();
        EXPECT_EQ(gridTitles(f).value(0), QStringLiteral("Currency"));
        auto *caption = f.findChild<TSuperLabel *>(QStringLiteral("lblCurrency"));
        ASSERT_NE(caption, nullptr);
        // The label is on the edit page, and a mouse click needs it visible.
        testsupport::showTab(f.pgcDetails, f.tbsEdit);
        // The new caption answers the prompt that the double click opens.
        dialogs->enqueue(QStringLiteral("Currency Code"));
        QTest::mouseDClick(caption, Qt::LeftButton);
        EXPECT_EQ(caption->text(), QStringLiteral("Currency Code"));
    }
    TfrmCmpCur f;
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(gridTitles(f).value(0), QStringLiteral("Currency Code"));
}

// Text the rate cannot take, typed on the currency screen opened in the main window's screen
// area: the tool bar's Cancel throws it away without a box; Save refuses it with one box and
// keeps the record editing.
TEST_P(CompanyScreensOnANewSite, CancelThrowsAwayARateThatIsNoNumberAndSaveRefusesItOnce)
{
    // The area belongs to the window and the screen to its frame, so deleting the main window at
    // the end removes them all.
    auto *area = new QMdiArea;
    main->window.setCentralWidget(area);
    main->window.resize(1024, 768);
    auto *f = new TfrmCmpCur;
    area->addSubWindow(f)->showMaximized();
    main->window.show();
    // Moving the focus between fields works only in an active window, and this test depends on it.
    QApplication::setActiveWindow(&main->window);
    QApplication::processEvents();
    // A valid currency with the rate 1.5 is stored first, so the failed edits have something to
    // leave unchanged.
    testsupport::click(f->cmdAdd);
    testsupport::typeAndLeave(f->edtCurrency, QStringLiteral("EUR"));
    testsupport::typeAndLeave(f->edtRate, QStringLiteral("1.5"));
    testsupport::click(f->cmdSave);
    // Takes boxes of every kind, so a question would be noticed as well as a message.
    const auto texts = [&] {
        QStringList all;
        for (const auto &box : dialogs->boxes())
            all << box.text;
        return all;
    };
    ASSERT_TRUE(texts().isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
    Database &hr = *dmGlobal->qryCmpCur.database();
    const auto storedRate = [&] { return hr.scalar(QStringLiteral("SELECT NRate FROM TCurrncy WHERE ACurrency = 'EUR'")).toDouble(); };
    ASSERT_DOUBLE_EQ(storedRate(), 1.5);
    // The text is kept as the screen shows it, so the later comparison does not depend on how the
    // rate is formatted.
    const QString shown = f->edtRate->text();

    // Opens the record for editing and leaves the cursor in the rate with the bad text still
    // there, so the next button click has to deal with it. Boxes are cleared last, so only that
    // click's boxes count.
    const auto typeAbc = [&] {
        testsupport::click(f->cmdEdit);
        testsupport::focusIn(f->edtRate);
        f->edtRate->selectAll();
        QTest::keyClicks(f->edtRate, QStringLiteral("abc"));
        dialogs->clear();
    };
    typeAbc();
    QTest::mouseClick(f->cmdCancel, Qt::LeftButton);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
    // The record is no longer being edited and the field shows the old rate again.
    EXPECT_EQ(dmGlobal->qryCmpCur.state(), dsBrowse);
    EXPECT_EQ(f->edtRate->text(), shown);

    typeAbc();
    QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    // The set-up screens' own save failure box (message 4) says why.
    ASSERT_EQ(texts().size(), 1) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts().first().endsWith(QStringLiteral("'abc' is not a valid floating point value"))) << texts().first().toStdString();
    // After the refusal the record is still open and the bad text is still in the field, so the
    // user can correct it.
    EXPECT_EQ(dmGlobal->qryCmpCur.state(), dsEdit);
    EXPECT_EQ(f->edtRate->text(), QStringLiteral("abc"));
    // Cancel is tried once more, now after a refused save, and must again be silent and bring back
    // the old rate.
    dialogs->clear();
    QTest::mouseClick(f->cmdCancel, Qt::LeftButton);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f->edtRate->text(), shown);
    EXPECT_DOUBLE_EQ(storedRate(), 1.5);
}

// Checks the table that links menu tags to screens, without starting the main window. The table is
// shared by the whole program, so it is emptied before the test fills it and again at the end.
TEST_P(CompanyScreens, TheMainWindowOpensTheScreensByTag)
{
    TfrmMainForm::ClearRegistrations();
    RegisterPayCompanyScreens();
    // Tag 360 is registered without an object name, but like the others it must have a function
    // that opens something.
    const struct { int tag; const char *name; } screens[] = {
        {340, "frmCmpInf"}, {350, "frmCmpImg"}, {320, "frmCmpCar"}, {310, "frmCmpAtt"}, {371, "frmCmpCur"}, {360, ""}};
    for (const auto &s : screens) {
        const auto registered = TfrmMainForm::RegisteredScreen(s.tag);
        EXPECT_EQ(registered.first, QString::fromLatin1(s.name)) << s.tag;
        ASSERT_TRUE(bool(registered.second)) << s.tag;
    }
    // The registered function returns a new widget without an owner here, so the pointer takes it
    // and deletes it before the test ends.
    std::unique_ptr<QWidget> screen(TfrmMainForm::RegisteredScreen(320).second());
    EXPECT_EQ(screen->objectName(), QStringLiteral("frmCmpCar"));
    screen.reset();
    TfrmMainForm::ClearRegistrations();
}

// The tests of both fixtures run once for each database kind through these two lines.
INSTANTIATE_TEST_SUITE_P(Drivers, CompanyScreens, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
INSTANTIATE_TEST_SUITE_P(Drivers, CompanyScreensOnANewSite, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
