// The program's start up to its main window on a site of 100,000 employees (SQLite), against
// a bare Qt program (startup_bare_window: a main window with menus and a status bar) that opens
// the same database file, reads the employee count and shows it. Each start is a new process,
// timed from its launch until it says it is ready: the program when its main window has
// completed its start and has been drawn (the employee database opened and upgraded, the
// employee count shown), the bare program when its window has been drawn. The two are started
// in turn, pair by pair; the ratio of the median starts is printed at the end beside the two
// medians; aim: within 2. Each start also says its peak memory at that point, and the ratio of
// the median peaks is printed the same way; aim: within 1.5. A few more starts then wait 5 s
// with nothing to do after their main window is ready; their peak memory then is printed beside
// the peak at the main window; aim: within 1.1 (nothing the program does while it waits grows
// with the site), and near the same at 1,000 and 100,000 employees. One more start then closes
// Employee Details and opens it again through its menu item 200 times (KESTRUM_BENCH_REOPEN) with
// no idle time between; its peak memory then is printed beside its peak after the first opening
// has read the screen's whole list (its Last), with the median and slowest close of the screen; aim: within 1.2 (the
// employee lists of the screens closed are let go, not held beside the new one).
//
// The program timed is the installed one, as a user runs it: the build of `scripts/run.sh`
// (scripts/build.sh --programs) installed with `cmake --install` (scripts/bench.sh does both,
// into build-bench/installed), started as `Kestrum --check-start`, which says "ready" and its
// peak memory once its main window is drawn and then ends. KESTRUM_BENCH_PROGRAM names another
// program to time the same way.
// Environment: a site in a temporary folder (KESTRUM_SITE_DIR, KESTRUM_WINDOWS_DIR), the
// offscreen platform when there is no display. KESTRUM_BENCH_EMPLOYEES sets the site's size;
// without it the benchmark runs at 1,000 and 10,000 employees (and 100,000 with
// KESTRUM_BENCH_LARGE=1), each size in a process of its own, and repeats each size's ratios at
// the end.
// KESTRUM_BENCH_KEEP_SITE=1 keeps the site's folder (named on the output), and on a server its
// databases' folder, for profiling a start: run startup_program --program-start with the
// folder's environment variables.
// KESTRUM_BENCH_DB=firebird runs both on a Firebird server site instead (the test server's
// variables: KESTRUM_TEST_FIREBIRD = host), the first start's server site copied for the run;
// the bare program then opens the employee database on the server through Qt's own driver.

#include "BenchEnv.h"
#include "Database.h"
#include "FirstStartSite.h"
#include "ServerFolder.h"
#include "Paths.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "uConnect.h"
#include "UnityId.h"
#include "uFirstStart.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace { namespace KESTRUM_UNITY_ID {

const char kReady[] = "ready";

constexpr int kStartTimeoutMs = 120000;

// --- The site ----------------------------------------------------------------------------------

int employeeCount()
{
    const int configured = qEnvironmentVariableIntValue("KESTRUM_BENCH_EMPLOYEES");
    return configured > 0 ? configured : 100000;
}

// Employees as a site holds them: names, addresses, post, dates, pay and the absence class.
void fillEmployees(Database &db, int count)
{
    const QStringList departments{QStringLiteral("Finance"), QStringLiteral("Sales"), QStringLiteral("Production"),
                                  QStringLiteral("Warehouse"), QStringLiteral("Personnel"), QStringLiteral("Engineering")};
    TransactionGuard guard(db);
    for (int i = 1; i <= count; ++i) {
        const QString department = departments.at(i % departments.size());
        db.execute(QStringLiteral("INSERT INTO master (StaffNo, Surname, Forenames, KnownAs, Address1, Address2, "
                                  "Address3, HomeTel, EMail, AStatus, Division, Department, JobTitle, ALocation, "
                                  "NPay, DOB, DateOfJoin, NINumber, Gender, ABSClass) VALUES (:s, :n, :f, :k, :a1, :a2, "
                                  ":a3, :t, :e, 'Current', 'Main', :d, :j, 'Head Office', :p, :dob, :doj, :ni, :g, "
                                  "'Current')"),
                   {{QStringLiteral("s"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))},
                    {QStringLiteral("n"), QStringLiteral("Surname%1").arg(i)},
                    {QStringLiteral("f"), QStringLiteral("Forename%1").arg(i % 997)},
                    {QStringLiteral("k"), QStringLiteral("Known%1").arg(i % 997)},
                    {QStringLiteral("a1"), QStringLiteral("%1 High Street").arg(i % 300 + 1)},
                    {QStringLiteral("a2"), QStringLiteral("Town %1").arg(i % 50)},
                    {QStringLiteral("a3"), QStringLiteral("County %1").arg(i % 20)},
                    {QStringLiteral("t"), QStringLiteral("01-%1").arg(i, 7, 10, QLatin1Char('0'))},
                    {QStringLiteral("e"), QStringLiteral("employee%1@example.com").arg(i)},
                    {QStringLiteral("d"), department},
                    {QStringLiteral("j"), department + QStringLiteral(" officer")},
                    {QStringLiteral("p"), 20000.0 + i % 30000},
                    {QStringLiteral("dob"), QDate(1960, 1, 1).addDays(i % 15000)},
                    {QStringLiteral("doj"), QDate(1990, 1, 1).addDays(i % 12000)},
                    {QStringLiteral("ni"), QStringLiteral("AB%1C").arg(i, 6, 10, QLatin1Char('0'))},
                    {QStringLiteral("g"), i % 2 ? QStringLiteral("Male") : QStringLiteral("Female")}});
    }
    guard.commit();
}

// --- Starting a child --------------------------------------------------------------------------

QString g_bareProgram;
QStringList g_bareArguments; // the employee database as the bare program opens it
QTemporaryDir *g_folder = nullptr; // removed also when a start fails

// Starts a process and answers the milliseconds until it said "ready"; ends the run with
// the process's output when it fails.
// The peak memory each start said, by benchmark.
std::map<std::string, std::vector<double>> g_peaks;
// The median and the slowest close of Employee Details of each start that reopened it.
std::vector<double> g_closeMedians, g_closeSlowest;

double timeStart(const QString &program, const QStringList &arguments, const char *name)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    QByteArray output;
    double ms = -1;
    while (ms < 0 && timer.elapsed() < kStartTimeoutMs) {
        if (!process.waitForReadyRead(1000) && process.state() == QProcess::NotRunning)
            break;
        output += process.readAllStandardOutput();
        if (output.contains(kReady))
            ms = double(timer.nsecsElapsed()) / 1e6;
    }
    if (ms < 0)
        process.kill();
    // A start that reopens Employee Details runs on after "ready": a long site's reopenings take
    // minutes, so its end is waited for that much longer.
    const int reopenings = qEnvironmentVariableIntValue("KESTRUM_CHECK_START_REOPEN");
    process.waitForFinished(kStartTimeoutMs + reopenings * 10000);
    output += process.readAllStandardOutput();
    const QRegularExpressionMatch peak = QRegularExpression(QStringLiteral("^peak-kib (\\d+)"), QRegularExpression::MultilineOption)
                                             .match(QString::fromLatin1(output));
    if (name && peak.hasMatch())
        g_peaks[name].push_back(peak.captured(1).toDouble());
    const QRegularExpressionMatch idle = QRegularExpression(QStringLiteral("^idle-peak-kib (\\d+)"), QRegularExpression::MultilineOption)
                                             .match(QString::fromLatin1(output));
    if (name && idle.hasMatch())
        g_peaks[std::string(name) + "-idle"].push_back(idle.captured(1).toDouble());
    const QRegularExpressionMatch reopened = QRegularExpression(QStringLiteral("^reopen-peak-kib (\\d+)"), QRegularExpression::MultilineOption)
                                                 .match(QString::fromLatin1(output));
    if (name && reopened.hasMatch())
        g_peaks[std::string(name) + "-reopened"].push_back(reopened.captured(1).toDouble());
    // The peak once the first opening has read its whole list (its Last): at the main window the
    // list is still being read.
    const QRegularExpressionMatch firstOpened = QRegularExpression(QStringLiteral("^reopen-first-peak-kib (\\d+)"),
                                                                   QRegularExpression::MultilineOption)
                                                    .match(QString::fromLatin1(output));
    if (name && firstOpened.hasMatch())
        g_peaks[std::string(name) + "-first"].push_back(firstOpened.captured(1).toDouble());
    const QRegularExpressionMatch closes = QRegularExpression(QStringLiteral("^reopen-close-ms ([\\d.]+) ([\\d.]+)"), QRegularExpression::MultilineOption)
                                               .match(QString::fromLatin1(output));
    if (closes.hasMatch()) {
        g_closeMedians.push_back(closes.captured(1).toDouble());
        g_closeSlowest.push_back(closes.captured(2).toDouble());
    }
    if (output.contains("reopen-failed"))
        ms = -1;
    if (ms < 0 || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s %s did not start (exit code %d)\n%s%s\n", qPrintable(program),
                     qPrintable(arguments.join(QLatin1Char(' '))), process.exitCode(), output.constData(),
                     process.readAllStandardError().constData());
        if (g_folder)
            g_folder->remove();
        std::exit(1);
    }
    return ms;
}

// The installed program the benchmark times.
QString programPath()
{
    const QString configured = qEnvironmentVariable("KESTRUM_BENCH_PROGRAM");
    return configured.isEmpty() ? QStringLiteral(KESTRUM_INSTALLED_PROGRAM) : configured;
}

double startProgram(const char *name = nullptr)
{
    return timeStart(programPath(), {QStringLiteral("--check-start")}, name);
}

// Every start's time by benchmark: the ratio is taken of the medians, which a start delayed
// by other work on the machine moves less than the means.
std::map<std::string, std::vector<double>> g_starts;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The program and the bare program are started in turn, each pair in the other order from the
// last, so that a machine that slows down or speeds up during the run weighs on both alike (a
// virtual machine's speed drifts by a quarter within a minute). The time reported is the
// program's; both medians are printed at the end.
void BM_ProgramStartBesideBareWindow(benchmark::State &state)
{
    const auto startBare = [] { g_starts["bare"].push_back(timeStart(g_bareProgram, g_bareArguments, "bare")); };
    bool programFirst = true;
    for (auto _ : state) {
        if (!programFirst)
            startBare();
        const double program = startProgram("program");
        g_starts["program"].push_back(program);
        if (programFirst)
            startBare();
        programFirst = !programFirst;
        state.SetIterationTime(program / 1000.0);
    }
}

// The start, then 5 s with nothing to do; timed to the main window as BM_ProgramStart.
constexpr int kIdleMs = 5000;

void BM_ProgramStartThenIdle(benchmark::State &state)
{
    qputenv("KESTRUM_CHECK_START_IDLE_MS", QByteArray::number(kIdleMs));
    for (auto _ : state)
        state.SetIterationTime(startProgram("idle") / 1000.0);
    qunsetenv("KESTRUM_CHECK_START_IDLE_MS");
}

// The start, then Employee Details closed and opened again through its menu item kReopen times
// with no idle time between; the peak memory after that beside the peak after the first opening
// (its whole list read), and the screen's close times. Timed to the main window.
int reopenCount()
{
    const int configured = qEnvironmentVariableIntValue("KESTRUM_BENCH_REOPEN");
    return configured > 0 ? configured : 200;
}
const int kReopen = reopenCount();
void BM_ProgramStartThenReopen(benchmark::State &state)
{
    qputenv("KESTRUM_CHECK_START_REOPEN", QByteArray::number(kReopen));
    for (auto _ : state)
        state.SetIterationTime(startProgram("reopen") / 1000.0);
    qunsetenv("KESTRUM_CHECK_START_REOPEN");
}

BENCHMARK(BM_ProgramStartBesideBareWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);
BENCHMARK(BM_ProgramStartThenIdle)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ProgramStartThenReopen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    UseProgramTimeZone();
    if (qEnvironmentVariableIsEmpty("KESTRUM_BENCH_EMPLOYEES"))
        return RunEachBenchSize(argc, argv, {QStringLiteral("Start to the main window"), QStringLiteral("Peak memory")});

    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    KESTRUM_UNITY_ID::g_bareProgram = QStringLiteral(KESTRUM_BARE_WINDOW_PROGRAM);

    if (!QFileInfo(KESTRUM_UNITY_ID::programPath()).isExecutable()) {
        std::fprintf(stderr, "%s is not there: run the benchmark through scripts/bench.sh, which builds and installs the "
                             "program as scripts/run.sh builds it, or name one with KESTRUM_BENCH_PROGRAM\n",
                     qPrintable(KESTRUM_UNITY_ID::programPath()));
        return 2;
    }
    std::printf("Program timed: %s\n", qPrintable(KESTRUM_UNITY_ID::programPath()));
    // A site of this run only, set up as the first start does; the children inherit it.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kestrum-bench-XXXXXX"));
    KESTRUM_UNITY_ID::g_folder = &folder;
    if (qEnvironmentVariableIntValue("KESTRUM_BENCH_KEEP_SITE") == 1) {
        folder.setAutoRemove(false);
        std::printf("Site kept in %s\n", qPrintable(folder.path()));
    }
    for (const char *sub : {"win", "site", "home", "run"})
        QDir(folder.path()).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(folder.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                      | QFileDevice::ExeOwner);
    qputenv("KESTRUM_WINDOWS_DIR", QFile::encodeName(folder.filePath(QStringLiteral("win"))));
    qputenv("KESTRUM_SITE_DIR", QFile::encodeName(folder.filePath(QStringLiteral("site"))));
    qputenv("KESTRUM_SYSTEM_DRIVE", QFile::encodeName(folder.filePath(QStringLiteral("home"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.filePath(QStringLiteral("run"))));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    const int employees = KESTRUM_UNITY_ID::employeeCount();
    const bool firebird = qEnvironmentVariable("KESTRUM_BENCH_DB") == QLatin1String("firebird");
    std::unique_ptr<testsupport::ServerFolder> server;
    if (firebird) {
        if (qEnvironmentVariableIsEmpty("KESTRUM_TEST_FIREBIRD")) {
            std::fprintf(stderr, "KESTRUM_BENCH_DB=firebird needs the test server's variables (scripts/firebird-test-server.sh)\n");
            return 2;
        }
        // The first start's server site; the program's data folder is where the children find it.
        server = std::make_unique<testsupport::ServerFolder>(QStringLiteral("benchstart"));
        const QString xdg = folder.filePath(QStringLiteral("xdg"));
        testsupport::MachineFolders machine{folder.filePath(QStringLiteral("win")), folder.filePath(QStringLiteral("site")),
                                            xdg + QStringLiteral("/kestrum"), server->path()};
        QDir().mkpath(machine.data);
        qputenv("XDG_DATA_HOME", QFile::encodeName(xdg));
        paths::setDataDir(machine.data);
        testsupport::copyFirstStartSite(QStringLiteral("firebird"), machine);
    } else {
        EnsureSite();
    }
    if (firebird) {
        // The employee database as the program's data modules open it.
        TdmGlobal global;
        TdmEmpCom employeeModule;
        employeeModule.OpenEmployeeDatabase();
        Database &db = *employeeModule.dbsEmp;
        KESTRUM_UNITY_ID::fillEmployees(db, employees);
        QString location;
        for (const QString &param : db.params()) {
            if (param.startsWith(QLatin1String("Server Name="), Qt::CaseInsensitive))
                location = param.mid(12);
        }
        KESTRUM_UNITY_ID::g_bareArguments = {QStringLiteral("--firebird"), location, QLatin1String(ServerDatabaseUser),
                                             QLatin1String(ServerDatabasePassword)};
    } else {
        const SiteFolders site = SiteFolders::under(folder.filePath(QStringLiteral("site")));
        Database db;
        db.setDriverName(QStringLiteral("STANDARD"));
        db.setParams({QStringLiteral("PATH=") + site.employee});
        db.open();
        KESTRUM_UNITY_ID::fillEmployees(db, employees);
        KESTRUM_UNITY_ID::g_bareArguments = {QDir(site.employee).filePath(QStringLiteral("kestrum.db"))};
    }
    // The first start after the set-up does the one-shot steps; it is not measured.
    const double first = KESTRUM_UNITY_ID::startProgram();
    std::printf("Database: %s, %d employees; first start %.0f ms\n", firebird ? "firebird" : "sqlite", employees, first);

    benchmark::RunSpecifiedBenchmarks();

    const double program = KESTRUM_UNITY_ID::median(KESTRUM_UNITY_ID::g_starts["program"]);
    const double bare = KESTRUM_UNITY_ID::median(KESTRUM_UNITY_ID::g_starts["bare"]);
    if (program > 0 && bare > 0) {
        std::printf("\nStart to the main window / bare Qt window on the same database (medians), %d employees: %.2f  "
                    "(%.0f ms / %.0f ms; aim: at most 2)\n",
                    employees, program / bare, program, bare);
    }
    const double programPeak = KESTRUM_UNITY_ID::median(KESTRUM_UNITY_ID::g_peaks["program"]);
    const double barePeak = KESTRUM_UNITY_ID::median(KESTRUM_UNITY_ID::g_peaks["bare"]);
    if (programPeak > 0 && barePeak > 0) {
        std::printf("Peak memory at the main window / bare Qt window (medians), %d employees: %.2f  (%.1f MiB / %.1f MiB; aim: at most 1.5)\n",
                    employees, programPeak / barePeak, programPeak / 1024, barePeak / 1024);
    }
    const double readyPeak = KESTRUM_UNITY_ID::median(KESTRUM_UNITY_ID::g_peaks["idle"]);
    const double idlePeak = KESTRUM_UNITY_ID::median(KESTRUM_UNITY_ID::g_peaks["idle-idle"]);
    if (readyPeak > 0 && idlePeak > 0) {
        std::printf("Peak memory after %d s of idle from the start / at the main window (medians), %d employees: %.2f  "
                    "(%.1f MiB / %.1f MiB; aim: at most 1.1)\n",
                    KESTRUM_UNITY_ID::kIdleMs / 1000, employees, idlePeak / readyPeak, idlePeak / 1024, readyPeak / 1024);
    }
    const double openedPeak = KESTRUM_UNITY_ID::median(KESTRUM_UNITY_ID::g_peaks["reopen-first"]);
    const double reopenedPeak = KESTRUM_UNITY_ID::median(KESTRUM_UNITY_ID::g_peaks["reopen-reopened"]);
    if (openedPeak > 0 && reopenedPeak > 0) {
        std::printf("Peak memory after reopening Employee Details %d times with no pause / after its first opening, %d employees: "
                    "%.2f  (%.1f MiB / %.1f MiB; aim: at most 1.2); its close: median %.1f ms, slowest %.1f ms\n",
                    KESTRUM_UNITY_ID::kReopen, employees, reopenedPeak / openedPeak, reopenedPeak / 1024, openedPeak / 1024,
                    KESTRUM_UNITY_ID::median(KESTRUM_UNITY_ID::g_closeMedians), KESTRUM_UNITY_ID::median(KESTRUM_UNITY_ID::g_closeSlowest));
    }
    benchmark::Shutdown();
    // A kept site keeps its server databases too, for profiling a start on them.
    if (server && qEnvironmentVariableIntValue("KESTRUM_BENCH_KEEP_SITE") == 1)
        std::printf("Server databases kept in %s\n", qPrintable(server.release()->path()));
    return 0;
}
