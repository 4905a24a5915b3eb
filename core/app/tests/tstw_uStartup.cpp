#include "Aliases.h"
#include "Automation.h"
#include "Common.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "FirstStartSite.h"
#include "IniFile.h"
#include "Paths.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "UnityId.h"
#include "forms/fUpdating.h"
#include "d_GblHR.h"
#include "uConnections.h"
#include "uFirstStart.h"
#include "uMainCommands.h"
#include "uMessages.h"
#include "uOutsideComponents.h"
#include "uSettings.h"
#include "uStartup.h"
#include "uConnect.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// Records the windows the start shows, and closes the main window once its start has
// completed (the start-up message form is gone), as a user would.
class StartupWatcher : public QObject
{
public:
    StartupWatcher()
    {
        qApp->installEventFilter(this);
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start();
    }
    ~StartupWatcher() override { qApp->removeEventFilter(this); }

    QStringList shown;         // objectNames of the windows shown, in order
    bool mainWindowSeen = false;
    bool mainWindowVisible = false;
    QStringList modulesWhileRunning;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()
            && !shown.contains(watched->objectName()))
            shown << watched->objectName();
        return false;
    }

private:
    void poll()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String("frmMainForm") || frmUpdating)
                continue;
            mainWindowSeen = true;
            mainWindowVisible = w->isVisible();
            for (QObject *child : qApp->children()) {
                if (child->objectName().startsWith(QLatin1String("dm")))
                    modulesWhileRunning << child->objectName();
            }
            m_poll.stop();
            w->close();
            return;
        }
    }

    QTimer m_poll;
};

const QStringList &moduleOrder()
{
    static const QStringList order = {QStringLiteral("dmGlobal"), QStringLiteral("dmCensus"), QStringLiteral("dmEmpCom"),
                                      QStringLiteral("dmEmpHst"), QStringLiteral("dmEmpDts"), QStringLiteral("dmEmpTrk"),
                                      QStringLiteral("dmLocalDat"), QStringLiteral("dmEmpRec")};
    return order;
}

} } // namespace KESTRUM_UNITY_ID

// Collects what Qt reports as warnings, criticals or worse while it lives.
class QtWarningRecorder
{
public:
    QtWarningRecorder()
    {
        s_messages = &messages;
        m_previous = qInstallMessageHandler(&QtWarningRecorder::record);
    }
    ~QtWarningRecorder()
    {
        qInstallMessageHandler(m_previous);
        s_messages = nullptr;
    }
    QtWarningRecorder(const QtWarningRecorder &) = delete;
    QtWarningRecorder &operator=(const QtWarningRecorder &) = delete;

    QStringList messages;

private:
    static void record(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && s_messages)
            s_messages->append(text);
    }
    static inline QStringList *s_messages = nullptr;
    QtMessageHandler m_previous = nullptr;
};

class StartupRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        paths::setProgramDir(testenv::newDir(QStringLiteral("program")));
        paths::setDataDir(testenv::newDir(QStringLiteral("data")));
        dialogs = &ScriptedDialogService::installNew();
        RegisterOutsideComponents();
    }
    void TearDown() override
    {
        // A start that reached its window leaves its data modules alive, as the program keeps
        // them until it ends: they go with the test, newest first, so that the next test of the
        // process makes its own (the first module of a kind made is the one the program uses).
        const QObjectList children = qApp->children();
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            if (KESTRUM_UNITY_ID::moduleOrder().contains((*it)->objectName()))
                delete *it;
        }
        paths::setProgramDir({});
        paths::setDataDir({});
    }

    ScriptedDialogService *dialogs = nullptr;
};

TEST_F(StartupRun, FirstStartOpensTheMainWindowWithoutQuestions)
{
    KESTRUM_UNITY_ID::StartupWatcher watcher;
    QtWarningRecorder warnings;
    EXPECT_EQ(RunStartup({QStringLiteral("Kestrum")}), 0);
    // The start says nothing on the terminal: Qt has no warning for it.
    EXPECT_TRUE(warnings.messages.isEmpty()) << warnings.messages.join(QLatin1Char('\n')).toStdString();

    // The only question is the one closing the window asks.
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, CloseQuestionText());
    EXPECT_TRUE(watcher.mainWindowSeen);
    EXPECT_TRUE(watcher.mainWindowVisible);
    EXPECT_EQ(watcher.shown.mid(0, 2), (QStringList{QStringLiteral("frmUpdating"), QStringLiteral("frmSplash")}));
    EXPECT_TRUE(watcher.shown.contains(QStringLiteral("frmMainForm")));
    EXPECT_EQ(watcher.modulesWhileRunning, KESTRUM_UNITY_ID::moduleOrder());
    EXPECT_FALSE(EmbeddedStart);
    EXPECT_TRUE(LoggedIn);
    EXPECT_EQ(AutoLoginUser, GetWindowsUserName());
    EXPECT_EQ(CurrentUserName(), GetWindowsUserName()); // remembered for the next start
    EXPECT_EQ(CurrentLogin, 0);
    EXPECT_EQ(LanguageCode, QStringLiteral("EN"));
    EXPECT_EQ(PrivateDirName, QStringLiteral("main/Privdir100"));
    EXPECT_EQ(frmUpdating, nullptr);
    // Nothing is written into the program folder, which is read-only once installed.
    EXPECT_TRUE(QDir(paths::programDir()).isEmpty());
    EXPECT_TRUE(QFileInfo(paths::besideProgram(QStringLiteral("main"))).isDir());
}

// A start opens each database the main window needs once for each alias that names it
// (Vezoza-VU and Global-Prod name one file), and the employee database once more for the
// employee list, which reads its rows on a connection of its own, and once read-only as it
// lies, to check that it is an employee database before anything is made beside it; nothing
// else: the machine's
// local database and the database list connect at their first use. The first start on a
// fresh site also makes each database, through one connection of its own. A second start, on
// the site the first left current, changes no schema.
TEST_F(StartupRun, AStartOpensEachDatabaseOnceAndASecondStartChangesNoSchema)
{
    const auto locationOf = [](const QString &alias) {
        Database db;
        db.setDatabaseName(alias);
        return db.location();
    };
    const struct
    {
        QString alias;
        int connections;
    } databases[] = {{aliases::VezozaVU(), 2},      {aliases::CentralGlobal(), 1}, {aliases::TavrenLocaldat(), 0},
                     {aliases::TavrenDBlist(), 0}, {aliases::Employee(), 3}};

    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "second start" : "first start");
        const int setUp = second ? 0 : 1; // the connection that makes the database
        const int totalBefore = Database::connectionsOpened();
        const quint64 schemaChangesBefore = Database::schemaChangesMade();
        QHash<QString, int> before;
        if (second) {
            for (const auto &d : databases)
                before[d.alias] = Database::connectionsOpened(locationOf(d.alias));
        }
        {
            KESTRUM_UNITY_ID::StartupWatcher watcher;
            ASSERT_EQ(RunStartup({QStringLiteral("Kestrum")}), 0);
            ASSERT_TRUE(watcher.mainWindowSeen);
        }
        int expectedTotal = 0;
        for (const auto &d : databases) {
            expectedTotal += d.connections + setUp;
            EXPECT_EQ(Database::connectionsOpened(locationOf(d.alias)) - before.value(d.alias), d.connections + setUp)
                << qPrintable(d.alias);
        }
        EXPECT_EQ(Database::connectionsOpened() - totalBefore, expectedTotal);
        if (second) {
            EXPECT_EQ(Database::schemaChangesMade(), schemaChangesBefore);
        }
    }
}

// The user the automatic log-in accepted is "IN" on the user status report while the program
// runs, and "OUT" once it has ended.
TEST_F(StartupRun, AutomaticLogInShowsTheUserLoggedInWhileTheProgramRuns)
{
    const auto status = [] {
        Database *central = SystemDatabase(aliases::CentralGlobal());
        return central ? central->scalar(QStringLiteral("select LLOGGEDIN from USERS where upper(cUserCode) = upper(:u)"),
                                         {{QStringLiteral("u"), GetWindowsUserName()}})
                             .toString()
                       : QStringLiteral("no database");
    };
    QString whileRunning;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String("frmMainForm") || frmUpdating || !w->isVisible())
                continue;
            poll.stop();
            whileRunning = status();
            w->close();
            return;
        }
    });
    poll.start();
    EXPECT_EQ(RunStartup({QStringLiteral("Kestrum")}), 0);
    EXPECT_EQ(CurrentLogin, 0);
    EXPECT_EQ(whileRunning, QStringLiteral("TRUE"));
    Database central;
    central.setDatabaseName(QStringLiteral("CentralGlobal"));
    central.open();
    EXPECT_EQ(central.scalar(QStringLiteral("select LLOGGEDIN from USERS where upper(cUserCode) = upper(:u)"),
                             {{QStringLiteral("u"), GetWindowsUserName()}})
                  .toString(),
              QStringLiteral("FALSE"));
}

TEST_F(StartupRun, AutomationStartShowsNoSplashAndKeepsTheMainWindowHidden)
{
    KESTRUM_UNITY_ID::StartupWatcher watcher;
    EXPECT_EQ(RunStartup({QStringLiteral("Kestrum"), QStringLiteral("-Embedding")}), 0);
    EXPECT_TRUE(EmbeddedStart);
    EXPECT_TRUE(watcher.mainWindowSeen);
    EXPECT_FALSE(watcher.mainWindowVisible);
    EXPECT_FALSE(watcher.shown.contains(QStringLiteral("frmSplash")));
    EXPECT_FALSE(watcher.shown.contains(QStringLiteral("frmMainForm")));
    EXPECT_EQ(watcher.modulesWhileRunning, KESTRUM_UNITY_ID::moduleOrder());
}

TEST_F(StartupRun, CancelledLogInEndsTheProgramWithoutReleasingAnything)
{
    EnsureSite();
    IniFile(GlobalIniFileName()).writeBool(QStringLiteral("Autologin"), QStringLiteral("On"), false);
    SaveCurrentUserName(QStringLiteral("jsmith"));
    Database central;
    central.setDatabaseName(QStringLiteral("CentralGlobal"));
    central.open();
    central.execute(QStringLiteral("insert into TLock values ('5', 'App_Kestrum', 'jsmith')"));

    // The user cancels the log-in dialog as soon as it shows.
    QStringList cancelled;
    QString offeredUser;
    QTimer cancel;
    cancel.setInterval(5);
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            cancelled << dialog->objectName();
            if (auto *user = dialog->findChild<QLineEdit *>(QStringLiteral("edtUserCode")))
                offeredUser = user->text();
            dialog->reject();
        }
    });
    cancel.start();
    KESTRUM_UNITY_ID::StartupWatcher watcher;
    EXPECT_EQ(RunStartup({QStringLiteral("Kestrum")}), ExitNotLoggedIn);

    EXPECT_EQ(cancelled, QStringList{QStringLiteral("frmLogin")});
    EXPECT_EQ(offeredUser, QStringLiteral("jsmith")); // the user who logged in last
    EXPECT_FALSE(LoggedIn);
    EXPECT_FALSE(watcher.mainWindowSeen);
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    EXPECT_EQ(central.scalar(QStringLiteral("select count(*) from TLock")).toInt(), 1);
    // The data modules were created all the same.
    QStringList modules;
    for (QObject *child : qApp->children()) {
        if (child->objectName().startsWith(QLatin1String("dm")))
            modules << child->objectName();
    }
    EXPECT_EQ(modules, KESTRUM_UNITY_ID::moduleOrder());
}

TEST_F(StartupRun, DatabaseOfANewerVersionStopsWithTheMessageAndTheWebCheck)
{
    EnsureSite();
    const QString user = GetWindowsUserName();
    Database global, central;
    global.setDatabaseName(QStringLiteral("Vezoza-VU"));
    global.open();
    central.setDatabaseName(QStringLiteral("CentralGlobal"));
    central.open();
    // A site a newer program has written to: no unit of this one writes a higher version.
    global.execute(QStringLiteral("delete from tversionNo"));
    global.execute(QStringLiteral("insert into tversionNo (icurrent) values (8600)"));
    const QVariantMap who{{QStringLiteral("user"), user}};
    global.execute(QStringLiteral("insert into TLock (ALockID, ALockRecord, ALockUser) values ('2', 'CMPCAR', :user)"), who);
    global.execute(QStringLiteral("insert into TLock (ALockID, ALockRecord, ALockUser) values ('3', 'App_Kestrum', :user)"), who);
    central.execute(QStringLiteral("insert into TLock values ('4', 'App_Kestrum', :user)"), who);
    // The maker's download location is an empty folder: the version file cannot be fetched.
    IniFile(GlobalIniFileName()).writeString(QStringLiteral("Update"), QStringLiteral("Server"),
                                             QStringLiteral("file://") + testenv::newDir(QStringLiteral("server")));

    KESTRUM_UNITY_ID::StartupWatcher watcher;
    EXPECT_EQ(RunStartup({QStringLiteral("Kestrum")}), ExitOutdated);

    EXPECT_FALSE(watcher.mainWindowSeen);
    ASSERT_GE(dialogs->boxes().size(), 2);
    EXPECT_EQ(dialogs->boxes().at(0).text, QStringLiteral("Your Version is outdated, please contact your technical support for help"));
    EXPECT_EQ(dialogs->boxes().at(0).caption, QStringLiteral("Kestrum"));
    EXPECT_EQ(dialogs->boxes().at(0).icon, DialogService::Information);
    EXPECT_EQ(global.scalar(QStringLiteral("select icurrent from tversionNo")).toInt(), 8600);
    // Only the set-up lock and the application lock go; there is no employee lock release.
    EXPECT_EQ(global.select(QStringLiteral("select ALockRecord from TLock")).rows,
              (QList<QVariantList>{{QStringLiteral("App_Kestrum")}}));
    // The automatic log-in took no application lock of its own: the row of an earlier log-in
    // (perhaps of another copy still running) stays, for the user's next log-in to replace.
    EXPECT_EQ(central.scalar(QStringLiteral("select count(*) from TLock")).toInt(), 1);
}

TEST_F(StartupRun, UnreadableDatabaseVersionEndsWithTheDatabasesError)
{
    EnsureSite();
    {
        Database global;
        global.setDatabaseName(QStringLiteral("Global-Prod"));
        global.open();
        global.execute(QStringLiteral("drop table tversionNo"));
        global.execute(QStringLiteral("create table tversionNo (something integer)"));
    }
    KESTRUM_UNITY_ID::StartupWatcher watcher;
    EXPECT_EQ(RunStartup({QStringLiteral("Kestrum")}), ExitStartFailed);
    EXPECT_FALSE(watcher.mainWindowSeen);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().at(0).icon, DialogService::Critical);
    EXPECT_TRUE(dialogs->boxes().at(0).text.contains(QLatin1String("icurrent"), Qt::CaseInsensitive))
        << dialogs->boxes().at(0).text.toStdString();
    EXPECT_EQ(frmUpdating, nullptr);
}

TEST_F(StartupRun, ASettingsLineBeyondTheLimitStopsTheStartNamingTheFile)
{
    EnsureSite();
    const QString global = IniFile(GlobalIniFileName()).fileName();
    {
        QFile file(global);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("[General]\nMessage881=" + QByteArray(IniFile::MaxLineBytes + 1, 'x') + "\n");
    }
    KESTRUM_UNITY_ID::StartupWatcher watcher;
    EXPECT_EQ(RunStartup({QStringLiteral("Kestrum")}), ExitStartFailed);
    EXPECT_FALSE(watcher.mainWindowSeen);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().at(0).icon, DialogService::Critical);
    EXPECT_TRUE(dialogs->boxes().at(0).text.contains(global)) << dialogs->boxes().at(0).text.toStdString();
    EXPECT_EQ(frmUpdating, nullptr);
}

TEST_F(StartupRun, AMissingOrDamagedDatabaseOfASetUpSiteStopsTheStartNamingItsFile)
{
    enum class Damage { RemoveFile, Garbage, RemoveSiteFolder, Empty };
    struct Case
    {
        const char *what;
        QString (*folder)(const SiteFolders &); // the database's folder
        Damage damage;
    };
    const Case cases[] = {
        {"central database removed", [](const SiteFolders &f) { return f.central; }, Damage::RemoveFile},
        {"global database damaged", [](const SiteFolders &f) { return f.global; }, Damage::Garbage},
        {"whole site folder gone", [](const SiteFolders &f) { return f.global; }, Damage::RemoveSiteFolder},
        {"local database removed", [](const SiteFolders &f) { return f.local; }, Damage::RemoveFile},
        {"database list removed", [](const SiteFolders &f) { return f.dblist; }, Damage::RemoveFile},
        // A file of 0 bytes opens as an empty database: it must not reach the main window.
        {"global database emptied", [](const SiteFolders &f) { return f.global; }, Damage::Empty},
        {"central database emptied", [](const SiteFolders &f) { return f.central; }, Damage::Empty},
    };
    for (const Case &c : cases) {
        // A machine and a site of its own for each case, set up by a first start.
        qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
        const QString siteDir = testenv::newDir(QStringLiteral("site"));
        qputenv("KESTRUM_SITE_DIR", siteDir.toUtf8());
        ASSERT_TRUE(EnsureSite()) << c.what;
        const SiteFolders f = SiteFolders::under(siteDir);
        const QString file = Database::standardDatabaseFile(c.folder(f));
        switch (c.damage) {
        case Damage::RemoveFile:
            ASSERT_TRUE(QFile::remove(file)) << c.what;
            break;
        case Damage::Garbage:
            testenv::writeFile(file, QByteArray(16384, '\x33'));
            break;
        case Damage::RemoveSiteFolder:
            ASSERT_TRUE(QDir(siteDir).removeRecursively()) << c.what;
            break;
        case Damage::Empty:
            testenv::writeFile(file, QByteArray());
            break;
        }
        dialogs = &ScriptedDialogService::installNew();

        KESTRUM_UNITY_ID::StartupWatcher watcher;
        EXPECT_EQ(RunStartup({QStringLiteral("Kestrum")}), ExitStartFailed) << c.what;
        EXPECT_FALSE(watcher.mainWindowSeen) << c.what;
        ASSERT_EQ(dialogs->boxes().size(), 1) << c.what;
        EXPECT_EQ(dialogs->boxes().at(0).icon, DialogService::Critical) << c.what;
        EXPECT_TRUE(dialogs->boxes().at(0).text.contains(file)) << c.what << ": " << dialogs->boxes().at(0).text.toStdString();
        // Nothing was made in place of what is missing, and nothing of the start stays behind.
        if (c.damage == Damage::RemoveFile) {
            EXPECT_FALSE(QFileInfo::exists(file)) << c.what;
        } else if (c.damage == Damage::RemoveSiteFolder) {
            EXPECT_FALSE(QFileInfo::exists(siteDir)) << c.what;
        }
        EXPECT_EQ(dmGlobal, nullptr) << c.what;
        EXPECT_EQ(frmUpdating, nullptr) << c.what;
        if (c.damage == Damage::Empty) {
            EXPECT_TRUE(dialogs->boxes().at(0).text.contains(QLatin1String("holds no tables"))) << c.what;
            Database emptied;
            emptied.setParams({QStringLiteral("PATH=") + c.folder(SiteFolders::under(siteDir))});
            EXPECT_TRUE(emptied.tableNames().isEmpty()) << c.what << ": no table was made in the emptied file";
        }
    }
}

// The employee database is connected while the main window is built: when it is missing or
// is no employee database (another program's file, or one emptied to 0 bytes), or lost a table,
// the window's own opening says so once, and the window goes on without a database; nothing is
// made or written in it: its bytes stay, no -wal or -shm file appears, while the box is shown
// and through the window's end. (The end of
// the program may say again that its record locks there could not be removed.)
TEST_F(StartupRun, AMissingOrForeignEmployeeDatabaseIsReportedOnceAndTheWindowGoesOnWithoutIt)
{
    enum class Damage { RemoveFile, Foreign, Emptied, LostTable };
    const struct
    {
        const char *what;
        Damage damage;
        const char *said; // what the box says in place of the file, if anything
    } cases[] = {{"employee database removed", Damage::RemoveFile, ""},
                 {"another program's database", Damage::Foreign, "not an employee database"},
                 {"employee database emptied", Damage::Emptied, "not an employee database"},
                 {"employee database lost a table", Damage::LostTable, "The database Default ("}};
    for (const auto &c : cases) {
        qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
        qputenv("KESTRUM_SITE_DIR", testenv::newDir(QStringLiteral("site")).toUtf8());
        ASSERT_TRUE(EnsureSite()) << c.what;
        const QString file = Database::standardDatabaseFile(ReadCurrentDatabaseLocation());
        QByteArray foreignBytes;
        if (c.damage == Damage::RemoveFile) {
            ASSERT_TRUE(QFile::remove(file)) << c.what;
        } else if (c.damage == Damage::LostTable) {
            {
                Database employeeDb;
                employeeDb.setParams({QStringLiteral("PATH=") + ReadCurrentDatabaseLocation()});
                employeeDb.execute(QStringLiteral("DROP TABLE Absence"));
            }
            ASSERT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal"))) << c.what;
            foreignBytes = testenv::readFile(file);
        } else // another program's file (SQLite's own defaults, a rollback journal), or emptied
            foreignBytes = dbtest::writeOtherProgramFile(
                file, c.damage == Damage::Foreign ? QStringLiteral("create table Orders (Id integer primary key, Item varchar(20))") : QString());
        dialogs = &ScriptedDialogService::installNew();
        // What lies beside the file while the box naming it is shown: the file alone.
        QStringList besideWhileShown;
        dialogs->whileShown = [&](const ScriptedDialogService::Box &box) {
            if (box.text.contains(file) || (*c.said && box.text.contains(QLatin1String(c.said))))
                besideWhileShown = QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files);
        };
        const int openedBefore = Database::connectionsOpened(file);
        {
            KESTRUM_UNITY_ID::StartupWatcher watcher;
            EXPECT_EQ(RunStartup({QStringLiteral("Kestrum")}), 0) << c.what;
            EXPECT_TRUE(watcher.mainWindowSeen) << c.what;
        }
        QStringList said, naming;
        for (const auto &box : dialogs->boxes()) {
            said << box.text;
            const bool names = box.text.contains(file) || (*c.said && box.text.contains(QLatin1String(c.said)));
            if (names && !box.text.startsWith(MessageHeading(643) + MessageText(643)))
                naming << box.text;
        }
        ASSERT_EQ(naming.size(), 1) << c.what << ": " << said.join(QLatin1String(" | ")).toStdString();
        EXPECT_TRUE(naming.first().contains(QLatin1String(c.said))) << c.what << ": " << naming.first().toStdString();
        if (c.damage == Damage::RemoveFile) {
            EXPECT_FALSE(QFileInfo::exists(file)) << c.what;
            EXPECT_EQ(Database::connectionsOpened(file), openedBefore) << c.what;
        } else {
            if (c.damage == Damage::LostTable) {
                EXPECT_TRUE(naming.first().contains(QLatin1String("lacks the table Absence"))) << naming.first().toStdString();
                EXPECT_TRUE(naming.first().contains(QLatin1String("Restore the database"))) << naming.first().toStdString();
            }
            EXPECT_EQ(besideWhileShown, QStringList{QFileInfo(file).fileName()}) << c.what;
            EXPECT_EQ(testenv::readFile(file), foreignBytes) << c.what;
            EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal"))) << c.what;
            EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-shm"))) << c.what;
        }
    }
}

TEST_F(StartupRun, ADamagedProgramSettingsFileStopsTheStartInsteadOfSettingUpANewSite)
{
    struct Case
    {
        const char *what;
        QByteArray content;
    };
    QByteArray random(2048, '\0');
    quint32 state = 99;
    for (char &byte : random) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    const Case cases[] = {
        {"random bytes", random},
        {"a line of no setting", "[PROGRAM]\nGlobalSystemDirectory=/srv/site/\nthis is not a setting\n"},
        {"the site's folder lost", "[PROGRAM]\nLanguage=EN\n"},
    };
    for (const Case &c : cases) {
        qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
        const QString siteDir = testenv::newDir(QStringLiteral("site"));
        qputenv("KESTRUM_SITE_DIR", siteDir.toUtf8());
        const QString settings = IniFile(QStringLiteral("Reraru.Ini")).fileName();
        testenv::writeFile(settings, c.content);
        dialogs = &ScriptedDialogService::installNew();

        KESTRUM_UNITY_ID::StartupWatcher watcher;
        EXPECT_EQ(RunStartup({QStringLiteral("Kestrum")}), ExitStartFailed) << c.what;
        EXPECT_FALSE(watcher.mainWindowSeen) << c.what;
        ASSERT_EQ(dialogs->boxes().size(), 1) << c.what;
        EXPECT_TRUE(dialogs->boxes().at(0).text.contains(settings)) << c.what << ": " << dialogs->boxes().at(0).text.toStdString();
        EXPECT_TRUE(dialogs->boxes().at(0).text.contains(QLatin1String("is damaged"))) << c.what;
        // No new site was set up, and the file is left as it was for whoever restores it.
        EXPECT_TRUE(QDir(siteDir).isEmpty()) << c.what;
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.content) << c.what;
    }
}

// The start on each driver, over a copy of the site the first start makes.
class StartupOnDriver : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        if (GetParam() == QLatin1String("firebird") && qEnvironmentVariableIsEmpty("KESTRUM_TEST_FIREBIRD"))
            GTEST_SKIP();
        paths::setProgramDir(testenv::newDir(QStringLiteral("program")));
        RegisterOutsideComponents();
    }
    void TearDown() override
    {
        paths::setProgramDir({});
        paths::setDataDir({});
    }
};

// A system database that lost a table (dropped with a database tool, or an older file put
// back) stops the start with a box naming the database and the table, before the log-in or
// the main window; a table that the start's upgrade makes is made again instead.
TEST_P(StartupOnDriver, ASystemDatabaseThatLostATableStopsTheStartNamingIt)
{
    struct Case
    {
        const char *alias;
        const char *table;
        bool starts;
    };
    const Case cases[] = {
        {"Vezoza-VU", "haypoint", true}, // the upgrade makes it
        {"Vezoza-VU", "PayScale", false},
        {"CentralGlobal", "USERS", false}, // last: made again, it would hold no user
    };
    // One site for the cases: each table dropped is made again before the next case.
    testsupport::FirstStartSite site(GetParam());
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.alias) + "." + c.table);
        QString location;
        {
            Database global, prod, central;
            ConnectSystemDatabases(global, prod, central);
            Database &db = QLatin1String(c.alias) == aliases::CentralGlobal() ? central : global;
            location = db.describedLocation();
            global.close();
            prod.close();
            db.open();
            db.execute(QStringLiteral("DROP TABLE ") + QLatin1String(c.table));
            ASSERT_FALSE(db.tableExists(QLatin1String(c.table)));
        }
        auto *dialogs = &ScriptedDialogService::installNew();
        KESTRUM_UNITY_ID::StartupWatcher watcher;
        if (c.starts) {
            EXPECT_EQ(RunStartup({QStringLiteral("Kestrum")}), 0);
            EXPECT_TRUE(watcher.mainWindowSeen);
            for (const auto &box : dialogs->boxes()) // only the question of closing the window
                EXPECT_EQ(box.text, QStringLiteral("Do you want to close Kestrum?"));
            Database global, prod, central;
            ConnectSystemDatabases(global, prod, central);
            EXPECT_TRUE(global.tableExists(QLatin1String(c.table)));
            continue;
        }
        EXPECT_EQ(RunStartup({QStringLiteral("Kestrum")}), ExitStartFailed);
        EXPECT_FALSE(watcher.mainWindowSeen);
        ASSERT_EQ(dialogs->boxes().size(), 1);
        const QString text = dialogs->boxes().at(0).text;
        EXPECT_EQ(dialogs->boxes().at(0).icon, DialogService::Critical);
        for (const QString &named : {QString::fromLatin1(c.alias), location, QStringLiteral("lacks the table ") + QLatin1String(c.table),
                                     QStringLiteral("Restore the database from the last backup")})
            EXPECT_TRUE(text.contains(named)) << named.toStdString() << " not in: " << text.toStdString();
        EXPECT_EQ(dmGlobal, nullptr);
        EXPECT_EQ(frmUpdating, nullptr);
        // Nothing was made in its place.
        Database global, prod, central;
        ConnectSystemDatabases(global, prod, central);
        Database &db = QLatin1String(c.alias) == aliases::CentralGlobal() ? central : global;
        EXPECT_FALSE(db.tableExists(QLatin1String(c.table)));
        createMissingTables(db, QLatin1String(c.alias));
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, StartupOnDriver, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
