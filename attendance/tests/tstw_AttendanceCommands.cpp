#include "UnityId.h"
#include "forms/uAttendanceScreens.h"

#include "AttendanceMenu.h"
#include "AttendanceSite.h"
#include "Common.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "LayoutChecks.h"
#include "ModalWindows.h"
#include "ScriptedDialogService.h"
#include "SecurityRights.h"
#include "uUserAdmin.h"
#include "forms/fCodes.h"
#include "forms/fPayrollWeek.h"
#include "forms/fMainForm.h"
#include "logfile.h"
#include "uPayExport.h"
#include "uTaCommands.h"
#include "uSettings.h"
#include "uShared.h"
#include "uMessages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// In place of "Edit Employee Templates": runs the test's step on the bound settings row
// instead of waiting for a user.
class StandInEdtPerson : public QDialog
{
public:
    explicit StandInEdtPerson(std::function<int()> step) : m_step(std::move(step)) {}
    // Returns the step's result as the dialog code at once, so the command goes straight on to its
    // save or cancel path; no event loop runs and nothing is shown.
    int exec() override { return m_step(); }

private:
    std::function<int()> m_step;
};

// googletest makes a new fixture object for each test, so the fields below start from their
// initial values every time. A test changes currentStaff before a command to choose the employee
// it acts on.
class AttendanceCommands : public attendancetest::AttendanceSiteTest
{
protected:
    // The order matters: the user is added and made current, and the registrations are cleared and
    // filled again, before the form exists, so the form starts with this test's user and screens.
    // An empty string from AddUser means success.
    void SetUp() override
    {
        AttendanceSiteTest::SetUp();
        // Ann, a user the administrator added who is not an administrator, runs the commands.
        ASSERT_EQ(useradmin::AddUser(central(), QStringLiteral("ann"), false), QString());
        SaveCurrentUserName(QStringLiteral("ann"));
        LanguageCode = QStringLiteral("EN");
        TfrmMainForm::ClearRegistrations();
        RegisterAttendanceScreens();
        attendancetest::turnTimeAndAttendanceOn();
        addEmployeesOnFile();
        // The callback reads currentStaff at the moment of the call, so a test may assign another
        // number after set-up and the next command uses it.
        TfrmMainForm::RegisterCurrentStaffNo([this] { return currentStaff; });
        form = std::make_unique<TfrmMainForm>();
        dialogs->clear();
        // Taken last: lines written by the set-up itself stay below this mark, and auditLines
        // returns only what came after.
        setUpAudit = allAuditLines().size();
    }
    void TearDown() override
    {
        // The form goes first, while its registrations and the site it works on still exist. The
        // staff callback captures this fixture, so it must be dropped before the fixture is
        // destroyed.
        form.reset();
        TfrmMainForm::RegisterCurrentStaffNo({});
        TfrmMainForm::ClearRegistrations();
        // Override cursors form a stack that belongs to the application, and each restore removes
        // one. The loop empties it so that a failed test cannot leave an hourglass to the next.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        AttendanceSiteTest::TearDown();
    }

    // Chooses a menu item of the window with the mouse.
    void run(const char *name) { attendancetest::chooseItem(*form, name); }

    // Runs "Assign Employee Templates" with the stand-in dialog doing `step`.
    void assign(const std::function<int(Query &settings)> &step)
    {
        // A named local, so that it is still alive while run executes the command. The step may
        // hold references to a test's locals, since it is called before run returns.
        ScopedEmployeeTemplateDialog dialog([this, step] {
            return new StandInEdtPerson([this, step] {
                // Sampled inside exec, because the cursor after the command says nothing about the
                // time of the dialog. The step receives the command's own query, so it can read
                // its state and change the pending row.
                cursorDuringDialog = QGuiApplication::overrideCursor() != nullptr;
                return step(emp->qryCreWeek);
            });
        });
        run("mnuEmpTemp");
    }

    Database &central() { return global->dbsCentralGlobal; }

    QStringList allAuditLines()
    {
        // A log file that does not exist counts as no lines.
        const QString file = common->zqLogFile->LogFileName();
        return QFile::exists(file) ? ReadAuditFile(file) : QStringList();
    }
    // The change log's lines since the site's templates and settings were set up.
    QStringList auditLines() { return allAuditLines().mid(setUpAudit); }

    ResultSet settingsOf(const QString &staffNo)
    {
        // Reads the table itself and not the command's query, so the tests see what was stored.
        // Both sides are in upper case, which finds E001 for e001.
        return employeeDb().select(QStringLiteral("select * from tweektpl where upper(StaffNo) = :s"),
                                   {{QStringLiteral("s"), staffNo.toUpper()}});
    }

    QWidget *addScreen(const QString &name)
    {
        auto *screen = new QWidget;
        screen->setObjectName(name);
        QMdiSubWindow *frame = form->MDIArea()->addSubWindow(screen);
        // Closing then deletes the frame, so a closed screen drops out of subWindowList and
        // openScreens no longer names it.
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->show();
        return screen;
    }

    QStringList openScreens() const
    {
        QStringList names;
        for (QMdiSubWindow *frame : form->MDIArea()->subWindowList())
            names << frame->widget()->objectName();
        // Sorted, so the expected lists do not depend on the order in which the windows were
        // opened.
        names.sort();
        return names;
    }

    qsizetype setUpAudit = 0;
    // In lower case while the row on file has E001, which is what the first test relies on.
    QString currentStaff = QStringLiteral("e001");
    bool cursorDuringDialog = true;
    std::unique_ptr<TfrmMainForm> form;
};

TEST_P(AttendanceCommands, AssignEditsTheEmployeesRowFoundWithoutCase)
{
    QString seenStaff, seenTemplate;
    DataSetState seenState = dsInactive;
    assign([&](Query &settings) {
        seenStaff = settings.fieldByName(QStringLiteral("StaffNo")).asString();
        seenTemplate = settings.fieldByName(QStringLiteral("ATemplate")).asString();
        seenState = settings.state();
        // The query is already in edit state here, so the step can set the field directly;
        // returning Accepted is what makes the command save it.
        settings.fieldByName(QStringLiteral("AOvertime")).setAsString(QStringLiteral("Night Scheme"));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(seenStaff, QStringLiteral("E001"));
    EXPECT_EQ(seenTemplate, QStringLiteral("Day Cycle"));
    EXPECT_EQ(seenState, dsEdit);
    EXPECT_FALSE(cursorDuringDialog);
    const ResultSet rows = settingsOf(QStringLiteral("E001"));
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("AOvertime")).toString(), QStringLiteral("Night Scheme"));
    EXPECT_EQ(auditLines().size(), 1);
    EXPECT_FALSE(emp->qryCreWeek.active());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_P(AttendanceCommands, AssignInsertsAMissingRowWithTheDefaults)
{
    currentStaff = QStringLiteral("E002");
    DataSetState seenState = dsInactive;
    assign([&](Query &settings) {
        seenState = settings.state();
        return int(QDialog::Accepted);
    });
    // E002 has no row, so the command starts an insert. The step fills in no field, and the values
    // read back below are therefore the command's own defaults.
    EXPECT_EQ(seenState, dsInsert);
    const ResultSet rows = settingsOf(QStringLiteral("E002"));
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("StaffNo")).toString(), QStringLiteral("E002"));
    EXPECT_EQ(rows.value(0, QStringLiteral("ATemplate")).toString(), QStringLiteral("37.5 hour week"));
    EXPECT_EQ(rows.value(0, QStringLiteral("LLastWeek")).toString(), QStringLiteral("FALSE"));
    EXPECT_EQ(rows.value(0, QStringLiteral("LAllow")).toString(), QStringLiteral("FALSE"));
    EXPECT_EQ(rows.value(0, QStringLiteral("LClock")).toString(), QStringLiteral("FALSE"));
    EXPECT_EQ(rows.value(0, QStringLiteral("AOvertime")).toString(), QStringLiteral("Day Hours"));
    const QStringList lines = auditLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("RI,"))) << lines.first().toStdString();

    // The site's default work template comes from Global.ini.
    currentStaff = QStringLiteral("E003");
    // A third employee is needed, because E002 now has a row and would be opened for edit with its
    // stored template instead of being given defaults.
    globalIni().writeString(QStringLiteral("Dravolt"), QStringLiteral("template"), QStringLiteral("Two Week"));
    assign([](Query &) { return int(QDialog::Accepted); });
    EXPECT_EQ(settingsOf(QStringLiteral("E003")).value(0, QStringLiteral("ATemplate")).toString(), QStringLiteral("Two Week"));
}

TEST_P(AttendanceCommands, CancelWritesNothing)
{
    // E001 covers the abandoned edit and E002 the abandoned insert: the first must keep its old
    // value, the second must gain no row.
    for (const char *staff : {"E001", "E002"}) {
        currentStaff = QString::fromLatin1(staff);
        assign([](Query &settings) {
            settings.fieldByName(QStringLiteral("AOvertime")).setAsString(QStringLiteral("Changed"));
            return int(QDialog::Rejected);
        });
        EXPECT_FALSE(emp->qryCreWeek.active());
    }
    EXPECT_EQ(settingsOf(QStringLiteral("E001")).value(0, QStringLiteral("AOvertime")).toString(), QStringLiteral("Day Hours"));
    EXPECT_TRUE(settingsOf(QStringLiteral("E002")).isEmpty());
    EXPECT_TRUE(auditLines().isEmpty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_P(AttendanceCommands, AnErrorIsShownAndStillClosesTheSettingsAndTheHourglass)
{
    // Another user removes the row while the dialog is up: the save is refused, never applied
    // to nothing.
    assign([this](Query &settings) {
        settings.fieldByName(QStringLiteral("AOvertime")).setAsString(QStringLiteral("Mine"));
        // Deleted straight through the database, after the command has loaded the row and before
        // it saves. The save then finds no row to update and must end in an error box, without
        // inserting the row again.
        employeeDb().execute(QStringLiteral("delete from tweektpl where StaffNo = 'E001'"));
        return int(QDialog::Accepted);
    });
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().caption, QStringLiteral("Kestrum"));
    EXPECT_FALSE(dialogs->boxes().first().text.isEmpty());
    EXPECT_FALSE(emp->qryCreWeek.active());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(settingsOf(QStringLiteral("E001")).isEmpty());
    EXPECT_TRUE(auditLines().isEmpty());
    // The next run starts afresh.
    dialogs->clear();
    // With the row gone this run takes the insert path, so one row afterwards shows that the
    // failed run left nothing behind that blocks the next.
    assign([](Query &) { return int(QDialog::Accepted); });
    EXPECT_EQ(settingsOf(QStringLiteral("E001")).rows.size(), 1);
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_P(AttendanceCommands, WithoutItsDialogAssignIsNotAvailable)
{
    // With an empty factory there is no dialog to create; the command must stop at its message and
    // leave the stored row alone.
    ScopedEmployeeTemplateDialog none({});
    run("mnuEmpTemp");
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("\"Assign Employee Templates\" is not available in this version of Kestrum."));
    EXPECT_TRUE(settingsOf(QStringLiteral("E001")).rows.size() == 1);
}

TEST_P(AttendanceCommands, CreateDefaultWeekClosesEveryScreenButEmployeeDetails)
{
    for (const char *name : {"frmEmpDts", "frmCmpWork", "frmPayCodes"})
        addScreen(QString::fromLatin1(name));
    run("mnuDefWeek");
    EXPECT_EQ(openScreens(), QStringList{QStringLiteral("frmEmpDts")});
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_P(AttendanceCommands, TemplateScreensOpenAsRecordScreens)
{
    int created = 0;
    // The factory counts its calls, so the test can tell a newly built screen from an open one
    // that is reused. The object name set on the widget is what openScreens reports.
    TfrmMainForm::RegisterScreen(7044, QStringLiteral("frmCmpWork"), [&created] {
        ++created;
        auto *screen = new QWidget;
        screen->setObjectName(QStringLiteral("frmCmpWork"));
        return screen;
    });
    addScreen(QStringLiteral("frmEmpDts"));
    addScreen(QStringLiteral("frmCostCode"));
    run("mnuWork");
    EXPECT_EQ(created, 1);
    // Opening the template screen closes frmCostCode, while frmEmpDts stays beside it.
    EXPECT_EQ(openScreens(), (QStringList{QStringLiteral("frmCmpWork"), QStringLiteral("frmEmpDts")}));
    run("mnuWork"); // the open screen stays
    EXPECT_EQ(created, 1);
    EXPECT_EQ(openScreens(), (QStringList{QStringLiteral("frmCmpWork"), QStringLiteral("frmEmpDts")}));
    // The administrator denies Week Templates to Ann's security code: when she starts the
    // program again the item shows greyed, so she cannot choose it and nothing opens.
    testsupport::setSecurityCode(central(), QStringLiteral("ann"), QStringLiteral("CLERK"));
    testsupport::denyFunction(central(), QStringLiteral("CLERK"), 7044);
    // The item's state is checked on a newly built form, so the old one goes first. Deferred
    // deletes are delivered by hand, as no event loop is running here to do it before the new form
    // is created.
    form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form = std::make_unique<TfrmMainForm>();
    attendancetest::showStarted(*form);
    QAction *denied = form->MenuItemByName(QStringLiteral("mnuWork"));
    ASSERT_NE(denied, nullptr);
    EXPECT_TRUE(denied->isVisible());
    EXPECT_FALSE(denied->isEnabled()) << "a denied item takes no click";
    EXPECT_TRUE(form->MenuItemByName(QStringLiteral("mnuOvertime"))->isEnabled()) << "only the denied item is greyed";
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(openScreens().isEmpty());
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

// The set-up screens of the time-and-attendance menu open within the main window at its first
// size: every control of each reachable, none beyond the window's right edge, none only by
// scrolling sideways.
TEST_P(AttendanceCommands, TheSetUpScreensFitTheMainWindowAtItsFirstSize)
{
    // The form must be on screen and its events handled before the widths and the visibility of
    // its children mean anything.
    form->show();
    QApplication::processEvents();
    for (const char *item : {"mnuWork", "mnuOvertime", "mnuPayCode", "mnuCostCodes", "mnuAreaCode"}) {
        SCOPED_TRACE(item);
        run(item);
        QApplication::processEvents();
        QMdiSubWindow *frame = form->MDIArea()->activeSubWindow();
        ASSERT_NE(frame, nullptr);
        EXPECT_LE(frame->widget()->minimumSizeHint().width(), form->MDIArea()->viewport()->width());
        EXPECT_EQ(testsupport::unusableControls(form->MDIArea()), QStringList());
        // Nor does the user scroll sideways to reach a field.
        if (auto *client = frame->widget()->findChild<QScrollArea *>(QStringLiteral("sbxClientArea"))) {
            EXPECT_FALSE(client->horizontalScrollBar()->isVisible());
        }
        // The screen is closed and its deferred delete delivered, so the next item starts with an
        // empty area and activeSubWindow is that item's own screen.
        form->CloseAllChildren();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_P(AttendanceCommands, CommandsWithoutScreensSayNotAvailableWithoutTheHourglass)
{
    const struct
    {
        const char *name, *caption;
    } commands[] = {{"mnuAdmin", "Trevask Administrator Screen"},
                    {"mnuAreaD", "Area Progress Screen"},
                    {"mnuEmpSta", "Employee Status Report"},
                    {"mnulateAbs", "Lates and Absences"},
                    {"mnuAddeng", "Add/Edit Supervisor"}};
    for (const auto &c : commands) {
        SCOPED_TRACE(c.name);
        // Cleared in each round, so the single box checked below belongs to this command.
        dialogs->clear();
        QGuiApplication::setOverrideCursor(Qt::WaitCursor); // left on by an earlier command
        run(c.name);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        ASSERT_EQ(dialogs->boxes().size(), 1);
        EXPECT_EQ(dialogs->boxes().first().text,
                  QStringLiteral("\"%1\" is not available in this version of Kestrum.").arg(QString::fromLatin1(c.caption)));
    }
}

TEST_P(AttendanceCommands, ExportWritesTheSignedOffAreaAndSaysWhenItIsNot)
{
    // This local hides the inherited global that central() uses; in this test the name means the
    // settings file.
    IniFile global(GlobalIniFileName());
    SetCurrentArea(QStringLiteral("Sales"));
    QFile::remove(attendance::ExportFileName()); // the system drive is the process's, shared by both drivers' runs
    global.writeString(QStringLiteral("Dravolt"), QStringLiteral("DoubleWeek"), QStringLiteral("30/11/2026"));
    // Current gives the week to export; the time sheet row inserted below carries the same date
    // and so falls in it.
    global.writeDateTime(QStringLiteral("Dravolt"), QStringLiteral("Current"), at(monday, 0));
    employeeDb().execute(QStringLiteral("insert into Master (StaffNo, KnownAs, Department) values ('0001', 'ANN', 'Sales')"));
    employeeDb().execute(QStringLiteral("insert into ttplWeek (StaffNo, IKey, ADesc, ADayOfWeek, DWeekDate, IHours, IActualHours) "
                                        "values ('0001', 1, 'Sales', 'Monday', :w, 480, 480)"),
                         {{QStringLiteral("w"), at(monday, 0)}});
    run("cmdExport");
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes().first().text.contains(QStringLiteral("not signed off")));
    EXPECT_FALSE(QFile::exists(attendance::ExportFileName()));

    // The data stays the same between the two runs, so the sign-off flag alone turns the refusal
    // into an export.
    global.writeBool(QStringLiteral("AreaSignedOff"), QStringLiteral("Sales"), true);
    dialogs->clear();
    run("cmdExport");
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    QFile file(attendance::ExportFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3); // header, one employee, the end of the last line
    EXPECT_TRUE(lines.at(1).startsWith("1400  0001 ANN080"));

    // A known-as name that would shift the record: refused in a box, the file kept.
    employeeDb().execute(QStringLiteral("update Master set KnownAs = 'ANNIE' where StaffNo = '0001'"));
    run("cmdExport");
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes().first().text.contains(QStringLiteral("0001 (ANNIE)")));
    // Closed and opened again, because the earlier readAll left the position at the end and the
    // command has run since.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("1400  0001 ANN080"));
}

TEST_P(AttendanceCommands, PaySheetIsWrittenAndOpened)
{
    SetCurrentArea(QStringLiteral("Sales"));
    IniFile(GlobalIniFileName()).writeDateTime(QStringLiteral("Dravolt"), QStringLiteral("Current"), at(monday, 0));
    employeeDb().execute(QStringLiteral("insert into Master (StaffNo, KnownAs, PostName) values ('0001', 'ANN', 'Ann Smith')"));
    // The area is 'sales' here and Sales in the settings, so the row must be found without regard
    // to case. The two hour columns differ on the page: 450 actual minutes give 7.5, where 480
    // would give 8.
    employeeDb().execute(QStringLiteral("insert into ttplWeek (StaffNo, IKey, ADesc, ADayOfWeek, DWeekDate, IHours, IActualHours) "
                                        "values ('0001', 1, 'sales', 'Monday', :w, 480, 450)"),
                         {{QStringLiteral("w"), at(monday, 0)}});
    QStringList opened;
    // Takes the place of the shell, so no program is started and the path handed over is recorded.
    // It refers to a local list, so it is removed right after the run, before a failed assertion
    // can leave the test.
    SetShellOpener([&opened](const QString &path) {
        opened << path;
        return true;
    });
    run("mnuPaySheets");
    SetShellOpener({});
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    ASSERT_EQ(opened, QStringList{attendance::PaySheetFileName()});
    QFile file(opened.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray page = file.readAll();
    // The name on the sheet is PostName, not the shorter KnownAs that the export uses.
    EXPECT_TRUE(page.contains("<TD rowSpan=2 width=246>Ann Smith<BR><BR><BR></TD>\r\n"));
    EXPECT_TRUE(page.contains("<TD width=18>7.5</TD>"));
}

// The payroll week on a new site: an administrator is offered it when the export finds the
// week not signed off, chooses the area and week, signs the week off, and the export goes on
// and says where its file went. Another user is told who signs it off.
TEST_P(AttendanceCommands, AnAdministratorSignsTheWeekOffFromTheExportAndIsToldWhereTheFileWent)
{
    QFile::remove(attendance::ExportFileName());
    // Area number 3 is where the 03 in the export header checked below comes from.
    hr().execute(QStringLiteral("insert into tArea (IAREA, ADESC) values (3, 'Sales')"));
    employeeDb().execute(QStringLiteral("insert into Master (StaffNo, KnownAs, Department) values ('0001', 'ANN', 'Sales')"));
    employeeDb().execute(QStringLiteral("insert into ttplWeek (StaffNo, IKey, ADesc, ADayOfWeek, DWeekDate, IHours, IActualHours) "
                                        "values ('0001', 1, 'Sales', 'Monday', :w, 480, 480)"),
                         {{QStringLiteral("w"), at(monday, 0)}});
    run("cmdExport");
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("No payroll area is chosen, so no week is signed off. Nothing was exported. "
                                                            "An administrator sets the area and signs its week off."));
    EXPECT_FALSE(QFile::exists(attendance::ExportFileName()));

    ASSERT_EQ(useradmin::SetAdministrator(central(), QStringLiteral("ann"), true), QString());
    dialogs->clear();
    // Answers the box that offers the payroll week. Both this answer and the callback below must
    // be in place before the command runs, because run does not return until the dialog has
    // closed.
    dialogs->enqueue(int(DialogService::Yes));
    bool shown = false;
    testsupport::whenModal([&shown, this](QWidget *w) {
        auto *d = qobject_cast<TfrmPayrollWeek *>(w);
        // An ASSERT inside a lambda leaves only the lambda. The flag is therefore set after it and
        // checked in the test body, where a dialog that never opened is noticed too.
        ASSERT_NE(d, nullptr);
        shown = true;
        EXPECT_TRUE(d->lblFiles->text().contains(attendance::ExportFileName()));
        ASSERT_EQ(d->cboArea->findText(QStringLiteral("Sales")), 0);
        d->cboArea->setFocus();
        d->cboArea->setCurrentIndex(0);
        d->dtpWeek->setDate(monday); // picked on its calendar
        d->spnWeekNo->setFocus();
        // Selecting the text first makes the typed 50 replace the number shown; otherwise the
        // digits would be added to it.
        d->spnWeekNo->selectAll();
        QTest::keyClicks(d->spnWeekNo, QStringLiteral("50"));
        d->dtpDoubleWeek->setDate(monday);
        QTest::mouseClick(d->chkSignedOff, Qt::LeftButton);
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
    });
    run("cmdExport");
    EXPECT_TRUE(shown);
    // The one box is the offer itself. Success adds no second box but a status bar message,
    // checked at the end.
    ASSERT_EQ(dialogs->boxes().size(), 1) << dialogs->boxes().last().text.toStdString();
    EXPECT_TRUE(dialogs->boxes().first().text.contains(QStringLiteral("Set the area and its week")));
    EXPECT_EQ(GetCurrentArea(), QStringLiteral("Sales"));
    EXPECT_TRUE(IsAreaSignedOff(QStringLiteral("Sales")));
    EXPECT_EQ(attendance::CurrentWeekDate().date(), monday);
    QFile file(attendance::ExportFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0).mid(8, 4), "5003") << lines.at(0).toStdString(); // week 50 of cost centre 03
    EXPECT_EQ(form->statusBar()->currentMessage(),
              QStringLiteral("Payroll export of area \"Sales\" written to %1 (a text file).").arg(attendance::ExportFileName()));
}

// A week without time sheets has no pay sheet: it says so and writes no page; the Cost
// Centres screen offers an administrator the payroll week.
TEST_P(AttendanceCommands, AnEmptyWeekWritesNoPaySheetAndCostCentresOfferThePayrollWeek)
{
    // Another test writes this same file, so it is removed first; a leftover would fail the later
    // check that none exists.
    QFile::remove(attendance::PaySheetFileName());
    IniFile(GlobalIniFileName()).writeDateTime(QStringLiteral("Dravolt"), QStringLiteral("Current"), at(monday, 0));
    employeeDb().execute(QStringLiteral("insert into Master (StaffNo, KnownAs, PostName) values ('0001', 'ANN', 'Ann Smith')"));
    // A site that has chosen no payroll area yet is told so rather than shown an empty name.
    SetCurrentArea(QString());
    run("mnuPaySheets");
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text,
              QStringLiteral("There is no pay sheet to print: no payroll area is chosen and there is no time sheet in the week of %1. "
                             "Nothing was written.")
                  .arg(monday.toString(QStringLiteral("dd/MM/yyyy"))));
    dialogs->clear();
    SetCurrentArea(QStringLiteral("Sales"));
    QStringList opened;
    SetShellOpener([&opened](const QString &path) {
        opened << path;
        return true;
    });
    run("mnuPaySheets");
    SetShellOpener({});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFile::exists(attendance::PaySheetFileName()));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text,
              QStringLiteral("There is no pay sheet to print: area \"Sales\" has no time sheet in the week of %1. Nothing was written.")
                  .arg(monday.toString(QStringLiteral("dd/MM/yyyy"))));

    ASSERT_EQ(useradmin::SetAdministrator(central(), QStringLiteral("ann"), true), QString());
    dialogs->clear();
    TfrmAreaCodes centres;
    centres.show();
    bool shown = false;
    testsupport::whenModal([&shown](QWidget *w) {
        auto *d = qobject_cast<TfrmPayrollWeek *>(w);
        ASSERT_NE(d, nullptr);
        shown = true;
        EXPECT_EQ(d->cboArea->currentText(), QStringLiteral("Sales"));
        // The dialog starts from the stored settings: 7 December 2026 is the Monday written to
        // Current above, and the area is the one set before the second run.
        EXPECT_EQ(d->dtpWeek->date(), QDate(2026, 12, 7));
        EXPECT_FALSE(d->chkSignedOff->isChecked());
        QTest::mouseClick(d->chkSignedOff, Qt::LeftButton);
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
    });
    QTest::mouseClick(centres.cmdPayrollWeek, Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(IsAreaSignedOff(QStringLiteral("Sales")));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

// Gives the TEST_P cases their parameters: each database kind gets its own named run of the whole
// set. The runs can share files outside the site, so tests that check for such a file remove it
// first.
INSTANTIATE_TEST_SUITE_P(Drivers, AttendanceCommands, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
