// The main window's start completion, its employee database commands, the commands it hands
// to outside components and its remaining commands. The rules live in uMainCommands.

#include "Aliases.h"
#include "Clock.h"
#include "UnityId.h"
#include "WaitCursor.h"
#include "fMainForm.h"

#include "Automation.h"
#include "Common.h"
#include "Database.h"
#include "DialogService.h"
#include "IniFile.h"
#include "MainShell.h"
#include "OrgChartSource.h"
#include "Paths.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "dHelp.h"
#include "fBaseBlk.h"
#include "fHelp.h"
#include "fUpdating.h"
#include "uConnections.h"
#include "uErrorText.h"
#include "uLocks.h"
#include "uMainCommands.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uWebUpdate.h"
#include "zqSetStatesUi.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrintDialog>
#include <QDialogButtonBox>
#include <QAbstractButton>
#include <QPrinter>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

namespace { namespace KESTRUM_UNITY_ID {

// The string is built once and shared by reference, so box captions, the window title and the
// product name handed to the automation components all come from this one place.
const QString &commandsProduct()
{
    static const QString product = QStringLiteral("Kestrum");
    return product;
}

// Holds the one provider for the program. It is returned by reference so that
// RegisterCurrentStaffNo can assign to it, and it stays empty until that has happened.
TfrmMainForm::StaffNoProvider &currentStaffNoProvider()
{
    static TfrmMainForm::StaffNoProvider provider;
    return provider;
}

// An empty provider is tested before it is called, so until one is registered the answer is an
// empty string and not a failed call.
QString currentStaffNo()
{
    return currentStaffNoProvider() ? currentStaffNoProvider()() : QString();
}

void box(const QString &text, DialogService::Icon icon = DialogService::Information)
{
    DialogService::instance().messageBox(commandsProduct(), text, icon, DialogService::Ok);
}

// Heading and text are looked up under the same number and joined with nothing between them, so
// any spacing has to come from the message texts themselves.
void numberedBox(int number)
{
    box(MessageHeading(number) + MessageText(number));
}

// How the help box names the main window.
QString helpCaption()
{
    return QStringLiteral("Kestrum");
}

// Called from both switchToNoDatabase and the end of the start. The pointer is cleared after the
// delete, so a second call deletes null, which does nothing, and the test of frmUpdating in
// timLoadTimer stays valid.
void freeUpdatingForm()
{
    delete frmUpdating;
    frmUpdating = nullptr;
}

// The screens the start opened still have their layouts pending, and every control shown has
// asked to be painted later (as Qt does on each show). Both are done before the start is
// complete, so that the window is then painted once, laid out, rather than painted and then
// painted whole again when those requests come. A layout that settles asks its parent's to
// settle next (a request posted to it, which a tab widget answers by painting itself whole),
// so the requests are delivered until a round delivers none.
void settleScreens()
{
    // A filter on the application object sees each event before its receiver does. That is how the
    // rounds below learn whether sendPostedEvents delivered anything, as the call itself returns
    // nothing.
    struct LayoutRequestCount : QObject
    {
        int delivered = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::LayoutRequest)
                ++delivered;
            // False lets the request go on to its widget. True would swallow it, and the layouts
            // being counted would never be carried out.
            return false;
        }
    } count;
    QCoreApplication::instance()->installEventFilter(&count);
    constexpr int kMostRounds = 32; // deeper than any window's nesting of layouts
    // If a round counts 3 requests, another follows; a round that counts 0 ends the loop. The
    // limit only matters when layouts keep asking each other without end, and then the start goes
    // on after 32 rounds.
    for (int round = 0; round < kMostRounds; ++round) {
        count.delivered = 0;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (count.delivered == 0)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&count);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

// The result can be null, and callers must test it before use, as the rights helpers and
// mnuNewAbsencesClick do.
Database *centralDatabase()
{
    return SystemDatabase(aliases::CentralGlobal());
}

} } // namespace KESTRUM_UNITY_ID

// The latest registration replaces the one before it. The provider is stored, not its answer, so
// CurrentStaffNo asks it afresh at each call.
void TfrmMainForm::RegisterCurrentStaffNo(const StaffNoProvider &provider)
{
    KESTRUM_UNITY_ID::currentStaffNoProvider() = provider;
}

QString TfrmMainForm::CurrentStaffNo()
{
    return KESTRUM_UNITY_ID::currentStaffNo();
}

// --- Start completion ------------------------------------------------------------------------------

void TfrmMainForm::Button1Click()
{
    // Adds one item with an empty string and a default command to each visible group and skips
    // hidden ones. Nothing here checks for an earlier item, so a second run would add another; the
    // start calls it once.
    for (int g = 0; g < m_nav->groupCount(); ++g) {
        if (!m_nav->isGroupVisible(g))
            continue;
        m_nav->groupList(g)->addNavigationItem(QString(), -1, 0, NavigationCommand());
    }
}

// Puts the window into its state without a database and then goes straight to choosing one. The
// progress form and the wait cursors are cleared first, because the open command may wait for the
// user. A registered mnuOpenDatabase is preferred to the window's own, the same precedence
// runOwnCommand gives it.
void TfrmMainForm::switchToNoDatabase()
{
    m_zqSetStates->SetCurrentState(StateNoDatabase);
    SetPanelText(QStringLiteral("pnlMainCount"), QString());
    SetPanelText(QStringLiteral("pnlGroup"), QString());
    m_zqSetStates->ApplyStates();
    KESTRUM_UNITY_ID::freeUpdatingForm();
    WaitCursor::restoreAll();
    // As if mnuOpenDatabase had been clicked, whatever the rights state allows.
    if (const auto open = RegisteredCommand(QStringLiteral("mnuOpenDatabase")))
        open(*this);
    else
        mnuOpenDatabaseClick();
}

// Completes the start when the load timer fires. Without an open employee database, or when
// opening the first screens or counting employees throws, it ends in switchToNoDatabase; otherwise
// it sets the state from the employee count, fills the status panels and checks for updates. Each
// of its return paths emits startCompletion, so whoever waits for that signal is released
// whichever way the start went.
void TfrmMainForm::timLoadTimer()
{
    // The window is drawn (see FormShow) once the screen below is open in it, before any box,
    // and at the latest when the start is complete.
    const auto drawWindow = [this] {
        // Updates are enabled only by the first call, so later calls, including the one made by
        // the scope guard, return here and do not paint the window again.
        if (updatesEnabled())
            return;
        KESTRUM_UNITY_ID::settleScreens();
        setUpdatesEnabled(true);
        // Whole: what was asked for while updates were off is not drawn by itself.
        repaint();
    };
    // Runs on every way out of the function. For a window without data modules it is the only
    // drawing, and it comes after startCompletion has been emitted.
    const auto drawnAtTheEnd = qScopeGuard(drawWindow);
    // A window without the program's data modules (a frame on its own) has no start to complete.
    if (!dmEmpCom) {
        emit startCompletion();
        return;
    }
    // 1-2
    Button1Click();
    // The timer is stopped before processEvents below, so that no further timeout can enter this
    // function again while the start is half done.
    m_timLoad->stop();
    // 3
    if (frmUpdating) {
        frmUpdating->showMessage(MessageText(817));
        frmUpdating->show();
    }
    // Gives the progress form a chance to appear with its message before the database work keeps
    // the event loop from turning.
    QCoreApplication::processEvents();
    WaitCursor busy;
    // 4
    const bool showOverdue = ReadShowOverdueTraining();
    // 5
    if (!dmEmpCom->dbsEmp || !dmEmpCom->dbsEmp->connected()) {
        // Cursor and window are put right first, because switchToNoDatabase goes on to the open
        // command. startCompletion is emitted only when that command has returned.
        busy.restore();
        drawWindow();
        switchToNoDatabase();
        emit startCompletion();
        return;
    }
    // 6
    int employees = 0;
    try {
        // The registered screen is a pair: the object name to look for and a function that makes
        // the widget. A child that already has that name is not opened a second time, and an
        // unregistered number has no function to call.
        const auto screen = RegisteredScreen(590);
        if (screen.second && !findChild<QWidget *>(screen.first))
            openMdiChild(screen.second());
        drawWindow();
        // The employees of the list as the user's group and restrictions show it.
        employees = CountEmployeeList(*dmEmpCom->dbsEmp, GetUserSecurityCode());
        // A count of 0 selects the empty-database state, 1 or more the normal one. Neither branch
        // applies it; the ApplyStates call below does so for both.
        if (employees < 1)
            switchToEmptyDatabase();
        else
            m_zqSetStates->SetCurrentState(StateEmployeesPresent);
        m_zqSetStates->ApplyStates();
        // The overdue training screen is made here, not through the screen commands: the
        // start is not a user's command and closes nothing.
        if (showOverdue && CountOverdueTraining(*dmEmpCom->dbsEmp, wallclock::today()) > 0) {
            const auto overdue = RegisteredScreen(322);
            if (overdue.second && !findChild<QWidget *>(overdue.first))
                openMdiChild(overdue.second());
        }
        // The reminders are optional and run only when registered. They are inside the try, so an
        // exception from them also ends the start without a database.
        if (const auto check = RegisteredCommand(QStringLiteral("CheckAnniversaryReminders")))
            check(*this);
    } catch (const std::exception &e) {
        // 7
        drawWindow();
        // All wait cursors go before the box, so the user does not have to answer it under a busy
        // pointer.
        busy.restore();
        WaitCursor::restoreAll();
        KESTRUM_UNITY_ID::box(MessageHeading(585) + MessageText(585) + MessageLineBreak() + ErrorText(e));
        switchToNoDatabase();
        emit startCompletion();
        return;
    }
    // 8-11
    SetPanelText(QStringLiteral("pnlMainCount"), MessageText(586) + QLatin1Char(' ') + QString::number(employees));
    SetPanelText(QStringLiteral("pnlGroup"), MessageText(569));
    // Releases the user's locks at the start, which also clears any that an earlier session left
    // behind.
    ReleaseUserLocks();
    ReleaseGlobalUserLocks();
    SetPanelText(QStringLiteral("pnlDatabase"), DatabasePanelText());
    // 12
    try {
        // From here on a failure is only reported. The employee state is already applied, so
        // neither this check nor the update check below can send the start back to the no-database
        // path.
        if (IsViewRestricted()) {
            if (auto *panel = statusBar()->findChild<QLabel *>(QStringLiteral("pnlMainCount"))) {
                panel->setProperty("GlyphIndex", 51);
                SetPanelText(QStringLiteral("pnlMainCount"), PanelText(QStringLiteral("pnlMainCount"))); // shown with its image
            }
        }
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::box(ErrorText(e), DialogService::Critical);
    }
    // 13
    try {
        // CheckWebUpdateReminder catches nothing itself; its exceptions are shown here.
        CheckWebUpdateReminder();
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::box(ErrorText(e), DialogService::Critical);
    }
    // 14
    busy.restore();
    WaitCursor::restoreAll();
    KESTRUM_UNITY_ID::freeUpdatingForm();
    // Settled a second time, because panel texts and screens that came after the first drawing may
    // have posted new layout requests.
    KESTRUM_UNITY_ID::settleScreens();
    emit startCompletion();
}

// Compares the last update date with the shared one and does nothing unless the shared date is
// newer. Otherwise the registered update window is opened, or the user is told that the screen is
// not available.
void TfrmMainForm::CheckWebUpdateReminder()
{
    const QDate lastUpdate = ReadLastUpdateDate();
    const QDate shared = ReadSharedUpdateDate();
    if (!IsSharedUpdateNewer(lastUpdate, shared))
        return;
    WaitCursor busy;
    // The automatic-update window, opened on the "Global File" source without its Settings
    // page and running by itself.
    if (const auto window = RegisteredCommand(QStringLiteral("frmAutoUp")))
        window(*this);
    else
        ScreenNotAvailable(QStringLiteral("Automatic Update"));
}

// --- Employee database commands ---------------------------------------------------------------------

namespace { namespace KESTRUM_UNITY_ID {

// Makes the browser component with the settings that the New and Open commands share. Maintenance
// is offered only if function 40 is allowed for the current security code. Errors from the
// component are not caught here, so callers create it inside their own try.
AutomationHandle createDatabaseBrowser(TfrmMainForm &form)
{
    AutomationHandle browser = automation::createOleObject(QStringLiteral("Quenmar.DBBrowser"));
    browser->setProperty(QStringLiteral("AppName"), commandsProduct());
    browser->setProperty(QStringLiteral("LocalDat"), GetLocalDataDirectory());
    browser->setProperty(QStringLiteral("GlobalDir"), GetGlobalSystemDirectory());
    browser->setProperty(QStringLiteral("AllowMaintenance"), form.IsFunctionAllowed(form.SecurityCode, 40));
    browser->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
    browser->setProperty(QStringLiteral("DatabaseType"), QStringLiteral("EMPLOYEE"));
    return browser;
}

} } // namespace KESTRUM_UNITY_ID

void TfrmMainForm::mnuNewDatabaseClick()
{
    // With this driver the command ends in a message before any component is made. Without the
    // global data module the driver cannot be asked, and the command goes on.
    if (dmGlobal && dmGlobal->dbsGlobalHR.driverName() == QLatin1String("MSSQL")) {
        KESTRUM_UNITY_ID::box(QStringLiteral("This function is not available in the Microsoft SQL Version. Please contact your supervisor or IT "
                                   "department if you wish to create a new database"));
        return;
    }
    WaitCursor busy;
    try {
        AutomationHandle browser = KESTRUM_UNITY_ID::createDatabaseBrowser(*this);
        browser->call(QStringLiteral("NewDB"));
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::box(MessageText(589) + MessageLineBreak() + ErrorText(e));
    }
}

// Only selects the state; the caller must call ApplyStates afterwards, as each of the three
// callers does. The open button is enabled here by hand so that another database can still be
// chosen.
void TfrmMainForm::switchToEmptyDatabase()
{
    m_zqSetStates->SetCurrentState(StateEmptyDatabase);
    if (auto *open = findChild<QToolButton *>(QStringLiteral("tbnOpenDB"))) {
        open->setProperty("Tag", 0);
        open->setEnabled(true);
    }
}

// Corrects the state when Employee Details closes. It acts only when the state says there is no
// database although the connection is open, and only if the screen has not come back and the
// user's list is empty. In that case the window moves to the empty-database state, where another
// screen can be reached.
void TfrmMainForm::employeeDetailsClosed()
{
    // Deleting the last employee leaves state 2, in which nothing reaches Employee Details.
    if (m_zqSetStates->CurrentState() != StateNoDatabase || !dmEmpCom || !dmEmpCom->dbsEmp || !dmEmpCom->dbsEmp->connected())
        return;
    for (QMdiSubWindow *child : m_mdiArea->subWindowList()) {
        if (child->widget() && child->widget()->objectName() == QLatin1String("frmEmpDts"))
            return; // opened again since
    }
    try {
        if (CountEmployeeList(*dmEmpCom->dbsEmp, GetUserSecurityCode()) > 0)
            return;
    } catch (const std::exception &e) {
        // The state stays; the user learns why.
        KESTRUM_UNITY_ID::box(ErrorText(e));
        return;
    }
    switchToEmptyDatabase();
    m_zqSetStates->ApplyStates();
}

// Lets the user choose a database in the browser component and switches to it. The order matters:
// the locks are released while the old database is still connected, that database and its screens
// are closed, the choice is recorded, and only then is the new one opened. Cancelling the browser
// returns before anything has changed.
void TfrmMainForm::mnuOpenDatabaseClick()
{
    ChosenDatabase chosen;
    {
        // The inner block ends the wait cursor and lets go of the browser and its database object
        // before the switch begins.
        WaitCursor busy;
        try {
            AutomationHandle browser = KESTRUM_UNITY_ID::createDatabaseBrowser(*this);
            if (!automation::toBool(browser->call(QStringLiteral("Execute"))))
                return;
            AutomationHandle database = automation::toObject(browser->call(QStringLiteral("Database")));
            // Thrown so that a browser without a result takes the same path as a failing
            // component: one message, and no choice.
            if (!database)
                throw std::runtime_error("The browser gave no database.");
            chosen.name = automation::toString(database->property(QStringLiteral("Name")));
            chosen.location = automation::toString(database->property(QStringLiteral("Location")));
        } catch (const std::exception &e) {
            WaitCursor::restoreAll();
            KESTRUM_UNITY_ID::box(MessageText(590) + MessageLineBreak() + ErrorText(e));
            // Reading the location can fail after the name has been read. Clearing both keeps half
            // a choice from going further, and the empty name also stops Employee Details from
            // being reopened below.
            chosen = {};
        }
    }
    if (!ShouldSwitchDatabase(chosen, GetCurrentDatabaseName())) {
        // The current database chosen again with every screen closed (Employee Details closed on
        // a database without employees, say): its Employee Details comes back, as at the start.
        if (!chosen.name.isEmpty() && MDIArea()->subWindowList().isEmpty() && dmEmpCom && dmEmpCom->dbsEmp->connected()) {
            if (const auto screen = RegisteredScreen(590); screen.second)
                openMdiChild(screen.second());
        }
        return;
    }

    WaitCursor busy;
    // 6.1: the list is closed and takes the filter of the current group and of the user.
    RebuildEmployeeListFilter(GetUserSecurityCode());
    // 6.2-6.3: the user's lock rows in the database being left go with it.
    if (dmEmpCom && dmEmpCom->dbsEmp->connected()) {
        ReleaseUserLocks();
        ReleaseGlobalUserLocks();
    }
    if (dmEmpCom)
        dmEmpCom->dbsEmp->close();
    CloseAllChildren();
    setWindowTitle(KESTRUM_UNITY_ID::commandsProduct() + QStringLiteral(" - ") + chosen.name + QStringLiteral(" Database"));
    // OpenEmployeeDatabase takes no arguments, so the chosen name and location have to be recorded
    // before it is called.
    SetCurrentDatabase(chosen.name, chosen.location);
    if (dmEmpCom && dmEmpCom->OpenEmployeeDatabase()) {
        // The screen that followed the list's rows has closed with the others.
        DetachEmployeeListScroll();
        // Stays 0 if opening the screen or counting throws, and the panel below then shows 0
        // beside the no-database state.
        int employees = 0;
        try {
            const auto screen = RegisteredScreen(590);
            if (screen.second)
                openMdiChild(screen.second());
            employees = CountEmployeeList(*dmEmpCom->dbsEmp, GetUserSecurityCode());
            if (employees < 1)
                switchToEmptyDatabase();
            else
                m_zqSetStates->SetCurrentState(StateEmployeesPresent);
        } catch (const std::exception &) {
            // No message: the window stays without a usable database.
            m_zqSetStates->SetCurrentState(StateNoDatabase);
        }
        SetPanelText(QStringLiteral("pnlMainCount"), MessageText(586) + QString::number(employees));
        SetPanelText(QStringLiteral("pnlGroup"), MessageText(569));
        if (const auto check = RegisteredCommand(QStringLiteral("CheckAnniversaryReminders")))
            check(*this);
    } else {
        m_zqSetStates->SetCurrentState(StateNoDatabase);
        SetPanelText(QStringLiteral("pnlMainCount"), QString());
        SetPanelText(QStringLiteral("pnlGroup"), QString());
    }
    // One call applies whichever state was chosen above: employees present, empty, or no database
    // after a failed open or count.
    m_zqSetStates->ApplyStates();
    // The earlier release dealt with the database being left; this one runs after the switch, with
    // the new choice as the current database.
    ReleaseUserLocks();
    ReleaseGlobalUserLocks();
    SetPanelText(QStringLiteral("pnlDatabase"), DatabasePanelText());
}

// Takes the window back to having no database. Locks are released while the connection is still
// open, and the screens close before the list and the database they read from. The current
// database is reset before DatabasePanelText is asked, so the panel shows the new situation.
void TfrmMainForm::mnuCloseDatabaseClick()
{
    WaitCursor busy;
    setWindowTitle(KESTRUM_UNITY_ID::commandsProduct());
    ReleaseUserLocks();
    ReleaseGlobalUserLocks();
    CloseAllChildren();
    SetCurrentDatabase(QString(), QStringLiteral("<<NONE>>"));
    SetPanelText(QStringLiteral("pnlMainCount"), QString());
    SetPanelText(QStringLiteral("pnlGroup"), QString());
    SetPanelText(QStringLiteral("pnlDatabase"), DatabasePanelText());
    CloseEmployeeList();
    if (dmEmpCom)
        dmEmpCom->dbsEmp->close();
    m_zqSetStates->SetCurrentState(StateNoDatabase);
    m_zqSetStates->ApplyStates();
}

// --- Rights helpers -----------------------------------------------------------------------------------

bool TfrmMainForm::IsViewRestricted()
{
    // Without a central database the view counts as unrestricted. The leading :: is needed because
    // this member hides the free function of the same name.
    Database *central = KESTRUM_UNITY_ID::centralDatabase();
    return central && ::IsViewRestricted(*central, SecurityCode);
}

bool TfrmMainForm::IsFunctionAllowed(const QString &securityCode, int function)
{
    // Without a central database the answer is true and the rights are not read. With one, the
    // free function decides for the given code and function number.
    Database *central = KESTRUM_UNITY_ID::centralDatabase();
    return !central || ::IsFunctionAllowed(*central, securityCode, function);
}

// --- Outside components ---------------------------------------------------------------------------------

bool TfrmMainForm::RunOutsideCommand(const QString &componentName)
{
    // The result says whether the name belongs to an outside component, not whether it ran: a
    // refusal or a failed rights check has been shown to the user and still returns true. Only a
    // name that OutsideCallFor does not know gives false, which lets runOwnCommand report it as
    // not handled.
    OutsideCallContext context;
    context.currentStaffNo = KESTRUM_UNITY_ID::currentStaffNo();
    // If the menu item does not exist, the context keeps its default for graphs.
    if (QAction *graph = MenuItemByName(QStringLiteral("mnuCreateNewGraph")))
        context.graphAllowed = graph->isEnabled();
    OutsideCall call;
    if (!OutsideCallFor(componentName, context, call))
        return false;
    try {
        if (call.restricted && IsViewRestricted()) {
            KESTRUM_UNITY_ID::numberedBox(598);
            return true;
        }
        if (call.administratorOnly && !IsAdministrator()) {
            KESTRUM_UNITY_ID::numberedBox(754);
            return true;
        }
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::box(ErrorText(e), DialogService::Critical);
        return true;
    }
    {
        // The block ends the wait cursor as soon as the call returns, before the export
        // component's clean-up below.
        WaitCursor busy;
        RunOutsideCall(call);
    }
    // After this component, waiting events are handled, every remaining wait cursor is removed,
    // and events are handled once more so the window catches up.
    if (call.progId == QLatin1String("Kallidor.KallidorExportObject")) {
        QCoreApplication::processEvents();
        WaitCursor::restoreAll();
        QCoreApplication::processEvents();
    }
    return true;
}

void TfrmMainForm::tbnOrgChartClick()
{
    // The setting selects the component: 1 runs the list, 2 the chart. Any other value, including
    // the default 0 when the entry is absent, does nothing.
    const int kind = IniFile(GlobalIniFileName()).readInteger(QStringLiteral("Orgchart"), QStringLiteral("Orgchart"), 0);
    try {
        if (kind == 1) {
            WaitCursor busy;
            AutomationHandle list = automation::createOleObject(QStringLiteral("Sarnov.SarnovListObject"));
            list->call(QStringLiteral("wpShowOrgList"));
        } else if (kind == 2) {
            // The Manager screen, when open, gives the manager of its current row and lets go of
            // its query while the component reads the database.
            OrgChartSource *manager = nullptr;
            for (QMdiSubWindow *child : m_mdiArea->subWindowList()) {
                if (child->widget() && child->widget()->objectName() == QLatin1String("frmEmpSup"))
                    manager = dynamic_cast<OrgChartSource *>(child->widget());
            }
            // Created before the Manager screen lets go of its query. If creation throws, the
            // screen has not been touched and needs no restoring.
            AutomationHandle chart = automation::createOleObject(QStringLiteral("Orvandel.Organization"));
            QString staffNo;
            if (manager) {
                // The staff number is read while the query is still open and kept in a local,
                // because RestoreAfterChart needs it to find the row again. Without a Manager
                // screen the component gets no StaffNo.
                staffNo = manager->ChartStaffNo();
                chart->setProperty(QStringLiteral("StaffNo"), staffNo);
                manager->ReleaseForChart();
            }
            // The Manager screen shows its query again however the component ends.
            const auto restore = qScopeGuard([&] {
                if (manager)
                    manager->RestoreAfterChart(staffNo);
            });
            chart->setProperty(QStringLiteral("Inifile"), QStringLiteral("Reraru.Ini"));
            chart->setProperty(QStringLiteral("Product"), KESTRUM_UNITY_ID::commandsProduct());
            chart->setProperty(QStringLiteral("DBType"), QStringLiteral("Employee"));
            chart->call(QStringLiteral("OpenDatabase"));
            chart->call(QStringLiteral("RunVisio"));
            chart->call(QStringLiteral("CloseDatabase"));
        }
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::box(MessageHeading(621) + MessageText(621) + MessageLineBreak() + ErrorText(e));
    }
}

void TfrmMainForm::tbnDiaryClick()
{
    // Brings up the diary if its window is already open, and otherwise looks for the program and
    // starts it. A missing program and a failed start each give their own message.
    WaitCursor busy;
    if (mainShell().showWindowByTitle(QStringLiteral("Ostravel")))
        return;
    const QString folder = GetCentralProgramDirectory();
    // The diary program's file, in whatever case it was installed.
    QString path = paths::resolveCaseInsensitive(paths::join(folder, QStringLiteral("DIARY.EXE")));
    if (!QFileInfo::exists(path)) {
        // The second name is tried only if the first is not there, and it replaces the path only
        // if it exists.
        const QString plain = paths::resolveCaseInsensitive(paths::join(folder, QStringLiteral("diary")));
        if (QFileInfo::exists(plain))
            path = plain;
    }
    if (!QFileInfo::exists(path)) {
        KESTRUM_UNITY_ID::box(DiaryNotInstalledText());
        return;
    }
    const int result = mainShell().startProgram(path, {});
    // Follows the Windows convention that start results below 32 are error codes: 2 (file not
    // found) gives the message, 33 does not.
    if (result < 32)
        KESTRUM_UNITY_ID::box(ProgramStartFailureText(result, path));
}

// Unlike the diary, this program is optional: if its file is absent, or the start fails, the
// command ends without a message.
void TfrmMainForm::mnuAbsrepClick()
{
    const QString path = QDir(paths::programDir()).filePath(QStringLiteral("absences"));
    if (!QFileInfo::exists(path))
        return;
    mainShell().startProgram(path, {});
}

// --- Remaining commands ----------------------------------------------------------------------------------

namespace { namespace KESTRUM_UNITY_ID {

// The program's printer settings, kept for the run and freed with the application.
class ProgramPrinter : public QObject
{
public:
    // The printer's holder is a child of the application, which deletes it at the end of the run.
    // QPointer turns null at that moment, so the static never points to a freed object, and a call
    // with no holder makes a new one.
    static QPrinter &instance()
    {
        static QPointer<ProgramPrinter> holder;
        if (!holder)
            holder = new ProgramPrinter(QCoreApplication::instance());
        return holder->m_printer;
    }

private:
    using QObject::QObject;
    QPrinter m_printer;
};

} } // namespace KESTRUM_UNITY_ID

void TfrmMainForm::mnuPrintSetupClick()
{
    // The dialog works on the shared printer, so what the user accepts here stays in force for
    // later use of that printer in the same run. That is why the result of exec is not needed.
    QPrintDialog dialog(&KESTRUM_UNITY_ID::ProgramPrinter::instance(), this);
    dialog.setObjectName(QStringLiteral("PrnSetupDlg"));
    // The dialog chooses the printer and its settings; it prints nothing, so its button is OK.
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    // The button is found by its role, not by its label, which can differ with platform and
    // language. If the dialog has no Qt button box, the loop changes nothing.
    for (QDialogButtonBox *box : dialog.findChildren<QDialogButtonBox *>()) {
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                button->setText(QStringLiteral("OK"));
        }
    }
    dialog.exec();
}

// HelpContext is a dynamic property; if it was not set, toInt gives 0.
void TfrmMainForm::tbnHelpClick()
{
    ShowFormHelp(property("HelpContext").toInt(), objectName(), KESTRUM_UNITY_ID::helpCaption());
}

// Handles only the help key and leaves all others to QMainWindow. Help goes to the active screen
// if the focus is not on a control inside it, and otherwise to the program's own help, provided
// its menu item is enabled. The key is accepted first, so it goes no further even when no help is
// shown.
void TfrmMainForm::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::HelpContents)) {
        event->accept();
        // A screen just opened from the menu holds the focus on its frame until one of its
        // controls takes it: F1 there is the screen's, and asks for its page.
        QMdiSubWindow *active = m_mdiArea->activeSubWindow();
        const QWidget *focus = QApplication::focusWidget();
        // No focus, or focus on the main window, the screen's frame, the MDI area or its viewport,
        // all mean that no control of the screen has taken it yet.
        if (active && active->widget() && (!focus || focus == this || focus == active || focus == m_mdiArea || focus == m_mdiArea->viewport())) {
            // Screens built on TfrmBaseBlank answer for themselves; for any other widget the
            // window looks up the help.
            if (auto *screen = qobject_cast<TfrmBaseBlank *>(active->widget()))
                screen->RequestHelp();
            else
                ShowHelpFor(active->widget());
            return;
        }
        if (QAction *help = MenuItemByName(QStringLiteral("ProductHelp1")); help && help->isEnabled())
            tbnHelpClick();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TfrmMainForm::W1Click()
{
    // The address comes from the global settings file; the one written here is used only when that
    // entry is absent.
    const QString address = IniFile(GlobalIniFileName())
                                .readString(QStringLiteral("WebLocation"), QStringLiteral("HomePage"), QStringLiteral("https://www.pelmora.com/"));
    if (!mainShell().openUrl(address))
        KESTRUM_UNITY_ID::box(HomePageNotOpenedText(address));
}

void TfrmMainForm::mnuAutoUpdateClick()
{
    RunWebVersionCheck();
    WaitCursor::restoreAll();
}

// Entry is refused only when the central database is there, rights for the Absence table were
// read, and those rights refuse it. The order of the tests matters, as ReadTableRights fills the
// text that the last test judges. In the other cases the registered screen is opened.
void TfrmMainForm::mnuNewAbsencesClick()
{
    WaitCursor busy;
    QString rights;
    Database *central = KESTRUM_UNITY_ID::centralDatabase();
    if (central && ReadTableRights(*central, SecurityCode, QStringLiteral("Absence"), rights) && TableRightsRefuseEntry(rights)) {
        WaitCursor::restoreAll();
        KESTRUM_UNITY_ID::box(QStringLiteral("You do not have sufficient Security Rights to view this screen"));
        return;
    }
    if (const auto entry = RegisteredCommand(QStringLiteral("mnuNewAbsences")))
        entry(*this);
    else
        ScreenNotAvailable(QStringLiteral("Holiday Entry"));
}

void TfrmMainForm::closeChildrenExcept(const QStringList &names)
{
    // The list is taken once before the loop, since closing a window changes the MDI area's own
    // list. It is walked from the back, so the windows created last close first. A sub-window
    // without a widget is closed too.
    const QList<QMdiSubWindow *> children = m_mdiArea->subWindowList();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QWidget *child = (*it)->widget();
        if (!child || !names.contains(child->objectName()))
            (*it)->close();
    }
}

void TfrmMainForm::MnuTrainManClick()
{
    closeChildrenExcept({QStringLiteral("frmTrnMan"), QStringLiteral("frmEmpDts")});
    // Lets the windows just closed finish their pending events before the next screen opens.
    QCoreApplication::processEvents();
    runDialogCommand(QStringLiteral("MnuTrainMan"), QStringLiteral("Training Manager"));
}

// Does nothing if the resolution is unchanged. Otherwise the user is asked, and any answer but Yes
// leaves the window and its screens as they are. The screens are closed before the new size is
// applied.
void TfrmMainForm::AfterUserPreferences(bool resolutionChanged)
{
    if (!resolutionChanged)
        return;
    const QString text =
        MessageText(609) + QLatin1Char(' ') + MessageText(610) + QLatin1Char(' ') + MessageText(611);
    if (DialogService::instance().messageBox(KESTRUM_UNITY_ID::commandsProduct(), text, DialogService::Question, DialogService::Yes | DialogService::No)
        != DialogService::Yes)
        return;
    CloseAllChildren();
    ApplyWindowResolution();
}

// The caption is used only to name the screen in the message shown when no command is registered.
void TfrmMainForm::runDialogCommand(const QString &name, const QString &caption)
{
    if (const auto command = RegisteredCommand(name))
        command(*this);
    else
        ScreenNotAvailable(caption);
}

// Runs the commands that need a check or a clearing of screens first. True means the name was
// dealt with here, even if the user was refused; false means it is not one of these names. The
// menu item may be null, and the caption is then empty.
bool TfrmMainForm::runGuardedCommand(const QString &name, QAction *menuItem)
{
    const QString caption = menuItem ? menuItem->text() : QString();
    // Guarded dialogs: the guard runs before the dialog's registered command.
    if (name == QLatin1String("mnuLink") || name == QLatin1String("mnuLogin")) {
        if (!IsAdministrator())
            KESTRUM_UNITY_ID::numberedBox(754);
        else
            runDialogCommand(name, caption);
        return true;
    }
    if (name == QLatin1String("mnuEmpAbsSch") || name == QLatin1String("MnuLatePoints") || name == QLatin1String("MnuInc1")) {
        // Every screen except Employee Details is closed before the dialog opens.
        closeChildrenExcept({QStringLiteral("frmEmpDts")});
        runDialogCommand(name, caption);
        return true;
    }
    if (name == QLatin1String("MnuTrainMan")) {
        MnuTrainManClick();
        return true;
    }
    if (name == QLatin1String("mnuNewAbsences")) {
        mnuNewAbsencesClick();
        return true;
    }
    return false;
}

// Decides who runs a command. Guarded names come first, because their guard must run even when a
// command is registered: mnuLogin, for instance, checks for an administrator and then calls the
// registered command itself. After that a registered name returns false, which leaves it to the
// caller. The window's own commands follow, and outside components come last, so false can also
// mean that nobody here knows the name.
bool TfrmMainForm::runOwnCommand(const QString &name, QAction *menuItem)
{
    if (runGuardedCommand(name, menuItem))
        return true;
    // A registered command replaces the window's own.
    if (RegisteredCommand(name))
        return false;
    if (name == QLatin1String("mnuNewDatabase") || name == QLatin1String("tbnNewDB"))
        mnuNewDatabaseClick();
    else if (name == QLatin1String("mnuOpenDatabase") || name == QLatin1String("tbnOpenDB"))
        mnuOpenDatabaseClick();
    else if (name == QLatin1String("mnuCloseDatabase") || name == QLatin1String("tbnCloseDB"))
        mnuCloseDatabaseClick();
    else if (name == QLatin1String("tbnOrgChart") || name == QLatin1String("mnuOrganisationChart"))
        tbnOrgChartClick();
    else if (name == QLatin1String("tbnDiary"))
        tbnDiaryClick();
    else if (name == QLatin1String("mnuAbsrep"))
        mnuAbsrepClick();
    else if (name == QLatin1String("mnuToolBarManagement"))
        mnuToolBarManagementClick();
    else if (name == QLatin1String("mnuPrintSetup"))
        mnuPrintSetupClick();
    else if (name == QLatin1String("ProductHelp1") || name == QLatin1String("ToolButton4"))
        tbnHelpClick();
    else if (name == QLatin1String("W1"))
        W1Click();
    else if (name == QLatin1String("mnuAutoUpdate"))
        mnuAutoUpdateClick();
    else if (!RunOutsideCommand(name))
        return false;
    return true;
}

// --- Window close ------------------------------------------------------------------------------------------

bool TfrmMainForm::FormCloseQuery()
{
    // If the question cannot be shown, the error is reported and the answer is yes, so that a
    // failure here cannot keep the window from closing.
    try {
        return DialogService::instance().messageBox(KESTRUM_UNITY_ID::commandsProduct(), CloseQuestionText(), DialogService::Question,
                                                    DialogService::Yes | DialogService::No)
               == DialogService::Yes;
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::box(ErrorText(e));
        return true;
    }
}

// Runs only after the user has agreed to close. Both tests are needed, since the window can exist
// without its data module.
void TfrmMainForm::FormClose()
{
    if (dmEmpCom && dmEmpCom->dbsEmp)
        dmEmpCom->dbsEmp->close();
}

void TfrmMainForm::closeEvent(QCloseEvent *event)
{
    // The question comes before anything is closed, so a No leaves the employee database open and
    // the window as it was.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    QMainWindow::closeEvent(event);
}
