#include "uStartup.h"

#include "Aliases.h"
#include "Automation.h"
#include "Common.h"
#include "Database.h"
#include "DBNavigator.h"
#include "DialogService.h"
#include "Field.h"
#include "IniFile.h"
#include "Paths.h"
#include "Schema.h"
#include "SiteSchemas.h"
#include "UnityId.h"
#include "WaitCursor.h"
#include "d_DBList.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "dCensus.h"
#include "dHelp.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_EmpRec.h"
#include "d_EmpTrk.h"
#include "forms/fMainForm.h"
#include "forms/fSplash.h"
#include "forms/fUpdating.h"
#include "logfile.h"
#include "uConnections.h"
#include "uErrorText.h"
#include "uFirstStart.h"
#include "uConnect.h"
#include "uLocks.h"
#include "uMessages.h"
#include "uServerSite.h"
#include "uSettings.h"
#include "uSysUpgrade.h"
#include "uWebUpdate.h"

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <optional>
#include <thread>
#include <QFile>
#include <QStringDecoder>
#include <QFileInfo>
#include <QAction>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

bool LoggedIn = false;
QString AutoLoginUser;

namespace { namespace KESTRUM_UNITY_ID {

// The end of a checked start: once the main window has been drawn, says "ready" and the peak
// memory so far on the output (what an installation check or a timing of the installed program
// reads), then ends. KESTRUM_CHECK_START_IDLE_MS first leaves the window that long with nothing
// to do and says the peak memory again ("idle-peak-kib"), which shows whether an idle window grows.
// KESTRUM_CHECK_START_REOPEN=<n>: Employee Details goes to its last employee (the navigator's
// Last, which reads the whole employee list) and says the peak memory then
// ("reopen-first-peak-kib"); then it is closed, opened again through its menu item and sent to
// its last employee n times, with no idle time between (nothing waits for the event loop); then
// says the peak memory ("reopen-peak-kib") and the median and slowest close of the screen in
// milliseconds ("reopen-close-ms <median> <slowest>"): whether the lists of the screens closed
// are let go, and at what cost to the close.
void ReopenEmployeeDetails(QMainWindow &window, int times)
{
    auto *main = qobject_cast<TfrmMainForm *>(&window);
    auto *item = window.findChild<QAction *>(QStringLiteral("mnuEmployeeDetails"));
    if (!main || !item || !main->MDIArea()) {
        std::printf("reopen-failed no Employee Details menu item\n");
        return;
    }
    const auto screen = [main]() -> QMdiSubWindow * {
        for (QMdiSubWindow *sub : main->MDIArea()->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == QLatin1String("frmEmpDts"))
                return sub;
        return nullptr;
    };
    const auto toLast = [&screen]() {
        QMdiSubWindow *open = screen();
        auto *navigator = open ? open->widget()->findChild<DBNavigator *>() : nullptr;
        if (!navigator)
            return false;
        navigator->button(DBNavigator::nbLast)->click();
        return true;
    };
    if (!toLast()) {
        std::printf("reopen-failed Employee Details is not open\n");
        return;
    }
    std::printf("reopen-first-peak-kib %lld\n", PeakMemoryKib());
    std::vector<double> closes;
    for (int i = 0; i < times; ++i) {
        if (QMdiSubWindow *open = screen()) {
            QElapsedTimer timer;
            timer.start();
            open->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            closes.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        main->RunMenuItem(item);
        if (!toLast()) {
            std::printf("reopen-failed Employee Details did not open\n");
            return;
        }
    }
    std::sort(closes.begin(), closes.end());
    const double median = closes.empty() ? 0 : closes[closes.size() / 2];
    std::printf("reopen-peak-kib %lld\nreopen-close-ms %.2f %.2f\n", PeakMemoryKib(), median, closes.empty() ? 0 : closes.back());
}

void ReportCheckedStart(QMainWindow &window)
{
    // Drawn, not merely asked to be: the window's pending update is done now, as the event loop
    // would do it next.
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
    std::printf("ready\npeak-kib %lld\n", PeakMemoryKib());
    std::fflush(stdout);
    if (const int reopen = qEnvironmentVariableIntValue("KESTRUM_CHECK_START_REOPEN"); reopen > 0) {
        ReopenEmployeeDetails(window, reopen);
        std::fflush(stdout);
    }
    const int idleMs = qEnvironmentVariableIntValue("KESTRUM_CHECK_START_IDLE_MS");
    QTimer::singleShot(std::max(idleMs, 0), qApp, [idleMs] {
        if (idleMs > 0) {
            std::printf("idle-peak-kib %lld\n", PeakMemoryKib());
            std::fflush(stdout);
        }
        QCoreApplication::exit(0);
    });
}

const QString &startupProduct()
{
    static const QString product = QStringLiteral("Kestrum");
    return product;
}

const QString &iniFile()
{
    static const QString file = QStringLiteral("Reraru.Ini");
    return file;
}

// The database engine's network control folder: kept as the start read it; nothing here uses it.
QString &netDirectory()
{
    static QString folder;
    return folder;
}

// A numbered message; its English text when the table has no column for the language.
QString message(int number)
{
    try {
        return MessageText(number);
    } catch (const DbError &) {
        return EnglishMessageText(number);
    }
}

// What the start leaves to the main window's start completion: the start-up message form
// goes and the cursor comes back.
void completeMainWindow()
{
    delete frmUpdating;
    frmUpdating = nullptr;
    WaitCursor::restoreAll();
}

// Audit lines of saves whose audit file could not be written wait in the journal of the
// database saved to: the start writes those of the system databases (the employee
// database's are written when it is opened). What still cannot be written waits on.
void deliverAuditJournals()
{
    QSet<QString> delivered; // Vezoza-VU and Global-Prod may be one database
    for (const QString &alias : {aliases::VezozaVU(), aliases::GlobalProd(), aliases::CentralGlobal()}) {
        Database *db = SystemDatabase(alias);
        if (!db)
            continue;
        try {
            db->open();
            if (delivered.contains(db->location()))
                continue;
            delivered.insert(db->location());
            DeliverPendingAuditLines(*db);
        } catch (const DbError &e) {
            qWarning("Audit lines still wait in the journal of %s: %s", qPrintable(alias), qPrintable(e.message()));
        }
    }
}

// The program-wide data modules this start has created, in order: a start that fails frees
// them again, newest first, so that nothing half-started stays behind.
QList<QPointer<QObject>> &startupModules()
{
    static QList<QPointer<QObject>> modules;
    return modules;
}

template<typename Module>
Module *create()
{
    auto *module = new Module(qApp);
    startupModules().append(module);
    return module;
}

void freeModules()
{
    QList<QPointer<QObject>> &modules = startupModules();
    while (!modules.isEmpty()) {
        delete modules.takeLast().data();
    }
}

} } // namespace KESTRUM_UNITY_ID

bool IsEmbeddingArgument(const QStringList &arguments)
{
    return arguments.size() > 1 && arguments.at(1) == QLatin1String("-Embedding");
}

bool IsCheckStartArgument(const QStringList &arguments)
{
    return arguments.size() > 1 && arguments.at(1) == QLatin1String("--check-start");
}

StartupOutcome DecideOutcome(bool embedded, bool loggedIn, const std::function<bool()> &versionGate)
{
    if (!loggedIn)
        return StartupOutcome::NotLoggedIn;
    if (!versionGate())
        return StartupOutcome::Outdated;
    return embedded ? StartupOutcome::HiddenMainWindow : StartupOutcome::MainWindow;
}

ExitReleases ReleasesAfter(StartupOutcome outcome)
{
    switch (outcome) {
    case StartupOutcome::MainWindow:
    case StartupOutcome::HiddenMainWindow:
        return {true, true, true};
    case StartupOutcome::Outdated:
        return {false, true, true};
    case StartupOutcome::NotLoggedIn:
        return {false, false, false};
    }
    return {};
}

int ChoosePrivateFolder()
{
    const QString base = QStringLiteral("main/Privdir");
    int number = 100;
    while (QFileInfo::exists(paths::besideProgram(base + QString::number(number)))) {
        RemovePrivateFolder(base + QString::number(number));
        ++number;
    }
    SetPrivateDirectory(base + QString::number(number));
    PrivateDirName = base + QString::number(number);
    return number;
}

QString ReadLanguageCode()
{
    // A blank value counts as missing: no message column is named by an empty code.
    const QString code = IniFile(KESTRUM_UNITY_ID::iniFile()).readString(QStringLiteral("Program"), QStringLiteral("Language")).trimmed();
    return (code.isEmpty() ? QStringLiteral("en") : code).toUpper();
}

QString GetWelcomeText(int number)
{
    return IniFile(GlobalIniFileName())
        .readString(QStringLiteral("General"), QStringLiteral("Message") + QString::number(number), QStringLiteral("Welcome to Kestrum"));
}

bool GetAutoLoginOn()
{
    return IniFile(GlobalIniFileName()).readBool(QStringLiteral("Autologin"), QStringLiteral("On"), false);
}

bool LogInUser(bool autoLoginOn, const QString &windowsUser, const std::function<bool(const QString &)> &isProductUser,
               const std::function<bool()> &interactiveLogIn)
{
    bool loggedIn = false;
    if (autoLoginOn) {
        AutoLoginUser = windowsUser;
        loggedIn = isProductUser(AutoLoginUser);
        if (loggedIn)
            SaveCurrentUserName(AutoLoginUser);
    }
    if (!loggedIn)
        loggedIn = interactiveLogIn();
    return loggedIn;
}

bool InteractiveLogIn()
{
    WaitCursor busy;
    try {
        AutomationHandle login = automation::createOleObject(QStringLiteral("Halvric.lOGINObject"));
        login->setProperty(QStringLiteral("IniFile"), KESTRUM_UNITY_ID::iniFile());
        login->setProperty(QStringLiteral("Product"), KESTRUM_UNITY_ID::startupProduct());
        login->setProperty(QStringLiteral("UserFileName"), QStringLiteral("Users"));
        login->call(QStringLiteral("LoadLoginForm"));
        const int session = automation::toInt(login->property(QStringLiteral("SessionId")));
        if (session == 0)
            return false;
        CurrentLogin = session;
        return true;
    } catch (const std::exception &e) {
        dialogs::showInformation(KESTRUM_UNITY_ID::message(749) + MessageLineBreak() + ErrorText(e));
        return false;
    }
}

namespace { namespace KESTRUM_UNITY_ID {
// The user this run marked logged in after an automatic log-in; empty otherwise.
QString &automaticLogInUser()
{
    static QString user;
    return user;
}
} } // namespace KESTRUM_UNITY_ID

void MarkAutomaticLogIn(bool loggedIn)
{
    QString &marked = KESTRUM_UNITY_ID::automaticLogInUser();
    const QString user = loggedIn ? AutoLoginUser : marked;
    if (user.isEmpty() || (!loggedIn && marked.isEmpty()))
        return;
    try {
        if (Database *central = SystemDatabase(aliases::CentralGlobal())) {
            central->execute(QStringLiteral("update USERS set LLOGGEDIN = :state where upper(ASystem) = upper(:product) "
                                            "and upper(cUserCode) = upper(:user)"),
                             {{QStringLiteral("state"), loggedIn ? QStringLiteral("TRUE") : QStringLiteral("FALSE")},
                              {QStringLiteral("product"), KESTRUM_UNITY_ID::startupProduct()},
                              {QStringLiteral("user"), user}});
        }
        marked = loggedIn ? user : QString();
    } catch (const DbError &) {
        // The status is for the user status report only: the log-in stands without it.
    }
}

void ReleaseLogIn()
{
    MarkAutomaticLogIn(false);
    {
        WaitCursor busy;
        try {
            AutomationHandle release = automation::createOleObject(QStringLiteral("Halvric.FreeLoginObject"));
            release->setProperty(QStringLiteral("IniFile"), KESTRUM_UNITY_ID::iniFile());
            release->setProperty(QStringLiteral("Product"), KESTRUM_UNITY_ID::startupProduct());
            release->call(QStringLiteral("FreeLogin"));
        } catch (const std::exception &e) {
            dialogs::showInformation(KESTRUM_UNITY_ID::message(750) + MessageLineBreak() + ErrorText(e));
        }
    }
    ReleaseApplicationLock();
}

void RunExitReleases(const ExitReleases &releases)
{
    EndRunningCopyMarks();
    if (releases.userLocks)
        ReleaseUserLocks();
    if (releases.globalLocks)
        ReleaseGlobalUserLocks();
    if (releases.logIn)
        ReleaseLogIn();
}

QMainWindow *CreateMainWindow()
{
    auto *window = new TfrmMainForm;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &TfrmMainForm::startCompletion, window, [] { KESTRUM_UNITY_ID::completeMainWindow(); });
    return window;
}

void CheckProgramSettingsFile()
{
    const IniFile ini(KESTRUM_UNITY_ID::iniFile());
    const QString path = ini.fileName();
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw IniFileError(QStringLiteral("The settings file %1 cannot be read: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    const auto damaged = [&path](const QString &what) {
        return IniFileError(QStringLiteral("The settings file %1 is damaged: %2. Kestrum does not set the site up again "
                                           "over it. Restore the file from a backup; or, to set this machine up as a "
                                           "new site, remove the file and start Kestrum again.")
                                .arg(path, what));
    };
    // Read as the settings reader reads it: UTF-16 by its mark or its zero bytes, else UTF-8.
    QString text;
    const bool le = bytes.startsWith("\xFF\xFE") || (bytes.size() >= 2 && bytes.at(0) != 0 && bytes.at(1) == 0);
    const bool be = bytes.startsWith("\xFE\xFF") || (bytes.size() >= 2 && bytes.at(0) == 0 && bytes.at(1) != 0);
    if ((le || be) && bytes.size() % 2 == 0) {
        QStringDecoder utf16(le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        text = utf16.decode(bytes);
        if (utf16.hasError())
            throw damaged(QStringLiteral("it holds bytes of no text"));
    } else {
        text = QString::fromUtf8(bytes);
    }
    int number = 0;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        ++number;
        QString line = raw.trimmed();
        if (line.startsWith(QChar(0xFEFF)))
            line = line.mid(1).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('[')))
            continue;
        const bool control = std::any_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x20 && c != u'\t'; });
        if (control || !line.contains(QLatin1Char('=')))
            throw damaged(QStringLiteral("line %1 is no setting").arg(number));
    }
    if (ini.sectionExists(QStringLiteral("PROGRAM"))
        && ini.readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory")).trimmed().isEmpty())
        throw damaged(QStringLiteral("its [PROGRAM] section does not name the site's folder (GlobalSystemDirectory)"));
}

void CheckSystemDatabasesHoldTables(Database &globalHR, Database &globalProd, Database &centralGlobal)
{
    const QPair<Database *, QString> checked[] = {
        {&globalHR, aliases::VezozaVU()}, {&globalProd, aliases::GlobalProd()}, {&centralGlobal, aliases::CentralGlobal()}};
    for (const auto &[db, alias] : checked) {
        const QStringList present = db->tableNames();
        if (present.isEmpty())
            throw DbError(QStringLiteral("The database %1 (%2) holds no tables: its file is empty or was replaced. Kestrum "
                                         "cannot work with it. Restore the file from the last backup, or ask the "
                                         "administrator.")
                              .arg(db->databaseName(), db->describedLocation()));
        // Made when missing by the upgrade that follows, or by the work that first needs it.
        QStringList madeLater = UpgradeMadeTables(alias);
        madeLater << QStringLiteral("EOYRUN"); // the year end's run record
        const QStringList missing = MissingDeclaredTables(present, alias, madeLater);
        if (!missing.isEmpty())
            throw LostTablesError(*db, db->databaseName(), missing);
    }
}

int StartupExitCodeFor(StartupOutcome outcome)
{
    switch (outcome) {
    case StartupOutcome::MainWindow:
    case StartupOutcome::HiddenMainWindow:
        return ExitNormally;
    case StartupOutcome::Outdated:
        return ExitOutdated;
    case StartupOutcome::NotLoggedIn:
        return ExitNotLoggedIn;
    }
    return ExitStartFailed;
}

namespace { namespace KESTRUM_UNITY_ID {

int run(const QStringList &arguments)
{
    // A start again in the same process (the tests' walks) replaces the data modules of the one
    // before, so that the module pointers name this start's connections.
    freeModules();
    // A damaged settings file would read as a machine without a site: it stops the start
    // (naming the file) instead of setting a new site up in its place.
    CheckProgramSettingsFile();
    try {
        EnsureSite();
    } catch (const std::exception &e) {
        dialogs::showError(QStringLiteral("The site could not be set up:") + MessageLineBreak() + ErrorText(e));
        return ExitStartFailed;
    }
    // An embedded site's databases must lie on this machine's own disk.
    try {
        CheckEmbeddedSiteIsLocal();
    } catch (const ServerSiteError &e) {
        dialogs::showError(e.message());
        return ExitStartFailed;
    }
    // The site's system databases are there and readable, or the start ends here naming
    // the one that is not (nothing but the set-up above makes databases).
    // Both checks read the same connections, which the global data module then takes over
    // instead of opening its own; what it does not take is closed once it exists. They are
    // connected and checked on a thread of their own while this one goes on to the start-up
    // message (reading a database's schema is most of a connection's cost), and handed back
    // before the global data module takes them.
    struct CheckedSystemDatabases
    {
        Database globalHR, globalProd, centralGlobal;
    };
    auto checked = std::make_unique<CheckedSystemDatabases>();
    RegisterSiteSchemas();
    std::exception_ptr checkFailed;
    // Joined where its connections are taken, or on the way out should a step before raise.
    std::jthread checking([&checked, &checkFailed, window = QThread::currentThread()] {
        try {
            ConnectSystemDatabases(checked->globalHR, checked->globalProd, checked->centralGlobal);
            VerifySystemDatabases(checked->globalHR, checked->globalProd, checked->centralGlobal);
            CheckSystemDatabasesHoldTables(checked->globalHR, checked->globalProd, checked->centralGlobal);
        } catch (...) {
            checkFailed = std::current_exception();
        }
        for (Database *db : {&checked->globalHR, &checked->globalProd, &checked->centralGlobal})
            db->moveConnectionToThread(window);
    });

    // 1-3: the kind of start, the engine's folders.
    EmbeddedStart = IsEmbeddingArgument(arguments);
    netDirectory() = GetNetDirectory();
    PrivateDirName = QStringLiteral("main/Privdir");
    QCoreApplication::processEvents();

    // 4-6: the private folder. Table passwords and the short date format mean nothing to the
    // databases here (dates are always "dd/mm/yyyy" in this program). Every error of the block
    // is ignored and the start goes on. Nothing before the log-in uses the folder, and its lock
    // file is written through to the disk: it is chosen beside the next steps, and ready before
    // the log-in names the user it is kept for.
    std::jthread privateFolder([] {
        try {
            ChoosePrivateFolder();
        } catch (...) {
            // Ignored without a message: the start goes on without a private folder.
        }
    });

    // 7-8
    LanguageCode = ReadLanguageCode();
    frmUpdating = new TfrmUpdating;
    frmUpdating->showMessage(GetWelcomeText(881));

    checking.join();
    if (checkFailed)
        std::rethrow_exception(checkFailed);

    // What is set up on the site itself comes after its databases are known to be there.
    try {
        // A site set up before one of our libraries existed, or a program that has moved,
        // still finds the libraries beside it.
        RegisterProgramLibraries();
    } catch (const std::exception &e) {
        qWarning("Could not register the program's libraries: %s", e.what());
    }
    try {
        // A site set up by an earlier version gets the help pages and kHelp.ini entries it
        // lacks; its own stay as they are.
        InstallSiteHelp(GetGlobalSystemDirectory());
    } catch (const std::exception &e) {
        qWarning("Could not bring the site's help up to date: %s", e.what());
    }

    // 9-10: the global data module connects and upgrades the system databases.
    {
        const auto withdraw = qScopeGuard([] { TdmGlobal::OfferCheckedConnections({}); });
        TdmGlobal::OfferCheckedConnections({&checked->globalHR, &checked->globalProd, &checked->centralGlobal});
        create<TdmGlobal>();
    }
    checked.reset();
    create<TdmCensus>();
    deliverAuditJournals();
    frmUpdating->showMessage(message(882), message(816));

    // 11-12
    if (!EmbeddedStart) {
        frmSplash = new TfrmSplash;
        frmSplash->show();
        QCoreApplication::processEvents();
    }
    frmUpdating->showMessage(message(883));

    privateFolder.join();

    // 13: the log-in.
    bool automatic = false;
    LoggedIn = LogInUser(
        GetAutoLoginOn(), GetWindowsUserName(),
        [&automatic](const QString &user) {
            try {
                automatic = dmGlobal->IsProductUser(user);
            } catch (const DbError &) {
                automatic = false; // no automatic log-in without the user table: the dialog decides
            }
            return automatic;
        },
        InteractiveLogIn);
    if (automatic)
        MarkAutomaticLogIn(true);

    // 14-15: the remaining data modules, whether or not the log-in succeeded.
    QCoreApplication::setApplicationName(startupProduct());
    create<TdmEmpCom>();
    create<TdmEmpHst>();
    create<TdmEmpDts>();
    // The main window's commands that pass the current employee take it from the employee list.
    TfrmMainForm::RegisterCurrentStaffNo([] {
        if (!dmEmpDts || !dmEmpDts->qryEmpDts.active() || dmEmpDts->qryEmpDts.isEmpty())
            return QString();
        return dmEmpDts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString();
    });
    create<TdmEmpTrk>();
    create<TdmLocalDat>();
    create<TdmEmpRec>();

    // 16: the outcome. The hourglass stays on into the main window's first load, which takes
    // it off when the employee list is ready.
    std::optional<WaitCursor> busy;
    if (!EmbeddedStart) {
        if (LoggedIn)
            busy.emplace();
        delete frmSplash;
        frmSplash = nullptr;
    }
    StartupOutcome outcome = StartupOutcome::NotLoggedIn;
    try {
        outcome = DecideOutcome(EmbeddedStart, LoggedIn, [] { return dmGlobal->CheckDatabaseVersion(ProgramVersionNumber); });
    } catch (const DbError &e) {
        // The stored version cannot be read: say why and end as after an outdated stop.
        busy.reset();
        WaitCursor::restoreAll();
        dialogs::showError(e.message());
        RunExitReleases(ReleasesAfter(StartupOutcome::Outdated));
        delete frmUpdating;
        frmUpdating = nullptr;
        return ExitStartFailed;
    }

    int exitCode = StartupExitCodeFor(outcome);
    switch (outcome) {
    case StartupOutcome::MainWindow:
    case StartupOutcome::HiddenMainWindow: {
        // While the window is open the copy marks itself alive, so that others take its
        // locks over only once it has ended.
        StartRunningCopyMarks();
        // The employee database connects beside the window's construction; the window's first
        // opening of it (as it is shown) takes that connection over.
        std::optional<EmployeeConnectionAhead> employeeAhead(std::in_place);
        QPointer<QMainWindow> window = CreateMainWindow();
        QObject::connect(window, &QObject::destroyed, qApp, &QCoreApplication::quit);
        // A check of the start ends the loop once the start is complete; the window then goes
        // without its close question.
        if (auto *main = qobject_cast<TfrmMainForm *>(window.data()); main && IsCheckStartArgument(arguments))
            QObject::connect(main, &TfrmMainForm::startCompletion, qApp, [main] {
                // The program's icon is compiled in: a window without it means a broken build.
                if (main->windowIcon().isNull()) {
                    qCritical("The main window has no icon");
                    QCoreApplication::exit(1);
                    return;
                }
                ReportCheckedStart(*main);
            }, Qt::QueuedConnection);
        if (outcome == StartupOutcome::MainWindow)
            window->show();
        else
            // Automation start: the window stays hidden and never completes a start, so the
            // start-up message form goes now.
            completeMainWindow();
        employeeAhead.reset();
        if (QApplication::exec() != 0)
            exitCode = ExitStartFailed;
        delete window;
        break;
    }
    case StartupOutcome::Outdated:
        busy.reset();
        WaitCursor::restoreAll();
        dialogs::showInformation(QStringLiteral("Your Version is outdated, please contact your technical support for help"));
        RunWebVersionCheck(); // ends the program itself when it starts an installer
        break;
    case StartupOutcome::NotLoggedIn:
        break;
    }
    RunExitReleases(ReleasesAfter(outcome));
    delete frmUpdating;
    frmUpdating = nullptr;
    return exitCode;
}

} } // namespace KESTRUM_UNITY_ID

int RunStartup(const QStringList &arguments)
{
    try {
        return KESTRUM_UNITY_ID::run(arguments);
    } catch (const std::exception &e) {
        // What no step handled (a settings file that cannot be read, a database that cannot
        // be opened) ends the start; the error names the file and the cause.
        WaitCursor::restoreAll();
        delete frmSplash;
        frmSplash = nullptr;
        delete frmUpdating;
        frmUpdating = nullptr;
        dialogs::showError(QStringLiteral("Kestrum cannot start:\n") + ErrorText(e));
        KESTRUM_UNITY_ID::freeModules();
        return ExitStartFailed;
    }
}

long long PeakMemoryKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}
