#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class Database;
class QMainWindow;

// The program block of Kestrum: everything from the start of the process until the main
// window's message loop ends, and the releases after it.

// Program-wide variables of the start.
extern bool LoggedIn;         // the result of the log-in
extern QString AutoLoginUser; // the user name tried by the automatic log-in

// What follows the log-in and the database version gate.
enum class StartupOutcome {
    MainWindow,       // normal start: the main window is shown and the message loop runs
    HiddenMainWindow, // automation start: the main window is created hidden, the loop runs
    Outdated,         // the databases were written by a newer program: message, web check, end
    NotLoggedIn,      // the program ends; nothing is released
};

// The releases at the end of the program for an outcome.
struct ExitReleases
{
    bool userLocks = false;   // ReleaseUserLocks: the user's rows of TLock in the employee database
    bool globalLocks = false; // ReleaseGlobalUserLocks: the user's rows in Vezoza-VU but application locks
    bool logIn = false;       // ReleaseLogIn: the log-in component and the application lock row

    bool operator==(const ExitReleases &) const = default;
};

// Whether the first argument after the program's name is exactly "-Embedding" (with the dash,
// case-sensitive): the automation start.
bool IsEmbeddingArgument(const QStringList &arguments);

// Whether the first argument after the program's name is "--check-start": the start runs as
// usual (a new machine gets its site) and the program ends as soon as the main window has
// completed it, with the start's exit code. It checks an installation without a user.
bool IsCheckStartArgument(const QStringList &arguments);

// The peak resident memory of this process so far (the kernel's VmHWM), in KiB; 0 when unknown.
long long PeakMemoryKib();

// The outcome for the kind of start and the log-in; the version gate is asked only after a
// successful log-in.
StartupOutcome DecideOutcome(bool embedded, bool loggedIn, const std::function<bool()> &versionGate);
ExitReleases ReleasesAfter(StartupOutcome outcome);

// The engine's private folder: from N = 100 upwards, every existing folder main/Privdir<N>
// beside the program (paths::besideProgram) is removed (a folder another running copy uses
// survives), and the first number without a folder is set up by SetPrivateDirectory. Sets
// PrivateDirName to "main/Privdir<N>" and returns N.
int ChoosePrivateFolder();

// Reraru.Ini [Program] Language, "en" when missing or blank, in upper case.
QString ReadLanguageCode();
// Global.ini [General] "Message<N>", default "Welcome to Kestrum".
QString GetWelcomeText(int number);
// Global.ini [Autologin] On.
bool GetAutoLoginOn();

// The log-in: with automatic log-in on, the Windows user name is accepted when it is a user
// of the product (and remembered through SaveCurrentUserName); otherwise the interactive
// log-in decides. Sets AutoLoginUser.
bool LogInUser(bool autoLoginOn, const QString &windowsUser, const std::function<bool(const QString &)> &isProductUser,
               const std::function<bool()> &interactiveLogIn);

// The user of an automatic log-in is shown logged in (USERS.LLOGGEDIN) while the program runs,
// as the log-in component does for its own sessions: marked in once the start accepts the
// user, out again when the log-in is released. Does nothing without an automatic log-in.
void MarkAutomaticLogIn(bool loggedIn);

// The log-in through the component "Halvric.lOGINObject": true when its SessionId is not 0,
// which is then kept in CurrentLogin. A failure of the component shows message 749 with the
// error and answers false.
bool InteractiveLogIn();
// Ends the log-in through "Halvric.FreeLoginObject" (a failure shows message 750 with the
// error), then deletes the user's application lock row.
void ReleaseLogIn();
// The releases of an outcome, in their order.
void RunExitReleases(const ExitReleases &releases);

// The main window of the program (TfrmMainForm, freed when it closes). Its first show connects
// the current employee database; its start completion frees the start-up message form.
QMainWindow *CreateMainWindow();

// The process's exit codes: only a start that reached the main window and ended when it
// closed succeeds.
enum StartupExitCode {
    ExitNormally = 0,     // the main window ran and was closed
    ExitStartFailed = 1,  // the site, a database or a settings file stopped the start (a box said why)
    ExitNotLoggedIn = 2,  // the log-in failed or was cancelled
    ExitOutdated = 3,     // the databases were written by a newer program
};
int StartupExitCodeFor(StartupOutcome outcome);

// Runs the whole start, the message loop and the releases; returns the process's exit code.
// Needs a QApplication. Sets up a new site first when the machine has none. Any error that
// no step handles ends the start with a box naming the file and the cause.
int RunStartup(const QStringList &arguments);

// A program settings file (Reraru.Ini in the Windows folder) that exists but is damaged:
// bytes of no settings file, lines that are neither a section, a setting nor a comment, or a
// [PROGRAM] section that no longer names the site's folder. Throws IniFileError naming the
// file and what to do; a missing file (a new machine) or one without [PROGRAM] (written by
// another program before this one was set up) passes, and the first start sets the site up.
void CheckProgramSettingsFile();

// Each system database holds the tables its schema declares, before anything of the start
// reads a table of it: one that holds none (a file emptied to 0 bytes, or replaced by an empty
// database), or lacks a declared table, throws DbError naming the database, its file and the
// tables missing, and how to restore it. Tables that an upgrade step or their first use
// creates are not asked for. Takes the three connections open (ConnectSystemDatabases) and
// the site's schemas registered (RegisterSiteSchemas).
void CheckSystemDatabasesHoldTables(Database &globalHR, Database &globalProd, Database &centralGlobal);
