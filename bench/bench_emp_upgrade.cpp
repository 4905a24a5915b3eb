// Opening an up-to-date employee database of 10,000 employees with the schema upgrade (the
// connected steps, the clock-table upgrade and the general part, which then only test the
// catalogue and run their few unguarded statements) against opening it without the upgrade.
// The ratio and the upgrade's own time (aim: under a second) are printed at the end.
// Database: SQLite in a temporary folder, or Firebird with KESTRUM_BENCH_DB=firebird and the
// test server's variables (KESTRUM_TEST_FIREBIRD = host, KESTRUM_TEST_FIREBIRD_USER,
// KESTRUM_TEST_FIREBIRD_PASSWORD).

#include "BenchEnv.h"
#include "Database.h"
#include "IniFile.h"
#include "Schema.h"
#include "SiteSchemas.h"
#include "UnityId.h"
#include "uCreate.h"
#include "uEmpUpgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sys/stat.h>

namespace { namespace KESTRUM_UNITY_ID {

// fillEmployees numbers its rows from 1 up to and including this value, and main prints it next to
// the database kind.
constexpr int kEmployees = 10000;

// What is needed to build a connection from nothing. The opening benchmarks make a new Database
// from it in each iteration, so the target is kept here and not an open connection.
struct BenchTarget
{
    QString driver;
    QStringList params;
};

BenchTarget g_employeeTarget;
// Opened once in main and held open through all iterations, so connecting to the dictionary is not
// part of the measured time. It is a global, so main has to reset it itself before the database
// files go.
std::unique_ptr<Database> g_dictionary;

// Returns the database already open and owned by the caller. The name, driver and parameters have
// to be set before open(), which takes no arguments of its own.
std::unique_ptr<Database> connectTo(const BenchTarget &target, const QString &alias)
{
    auto db = std::make_unique<Database>();
    db->setDatabaseName(alias);
    db->setDriverName(target.driver);
    db->setParams(target.params);
    db->open();
    return db;
}

void fillEmployees(Database &db)
{
    // One transaction around all the inserts, so the rows are not committed one by one. An insert
    // that throws leaves the function before commit() is reached.
    TransactionGuard guard(db);
    for (int i = 1; i <= kEmployees; ++i) {
        // The number is padded with zeros to six digits: i = 42 gives StaffNo "000042" and
        // "Surname 42". Staff numbers therefore stay distinct and sort as text in numeric order.
        db.execute(QStringLiteral("INSERT INTO master (StaffNo, Surname, Forenames, ABSClass) VALUES (:s, :n, :f, :c)"),
                   {{QStringLiteral("s"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))},
                    {QStringLiteral("n"), QStringLiteral("Surname %1").arg(i)},
                    {QStringLiteral("f"), QStringLiteral("Forename")},
                    {QStringLiteral("c"), QStringLiteral("Current")}});
    }
    guard.commit();
}

// Connecting and reading the employee count: what opening the database does besides the upgrade.
void openDatabase(Database &db)
{
    // Both benchmarks go through this function, so its cost cancels out when main subtracts one
    // time from the other. DoNotOptimize keeps the count in use although nobody reads it.
    db.open();
    benchmark::DoNotOptimize(db.scalar(QStringLiteral("SELECT count(*) FROM master")));
}

// The baseline. The Database is created and destroyed inside the loop, so each iteration pays for
// a new connection and for closing it.
void BM_OpenWithoutUpgrade(benchmark::State &state)
{
    for (auto _ : state) {
        auto employee = std::make_unique<Database>();
        employee->setDatabaseName(QStringLiteral("Employee"));
        employee->setDriverName(g_employeeTarget.driver);
        employee->setParams(g_employeeTarget.params);
        openDatabase(*employee);
    }
}

// Has to repeat the baseline's steps exactly up to openDatabase, because main takes the difference
// of the two times as the cost of the upgrade calls. Anything else added here would be counted as
// upgrade time.
void BM_OpenWithUpgrade(benchmark::State &state)
{
    for (auto _ : state) {
        auto employee = std::make_unique<Database>();
        employee->setDatabaseName(QStringLiteral("Employee"));
        employee->setDriverName(g_employeeTarget.driver);
        employee->setParams(g_employeeTarget.params);
        openDatabase(*employee);
        RunAbsenceTypeUpgrade(*employee, *g_dictionary);
        RunClockTableUpgrade(*employee, *g_dictionary);
        RunTrainingPayrollCostStep(*employee, *g_dictionary);
        RunEmployeeSchemaUpgrade(*employee, *g_dictionary, g_dictionary.get());
    }
}

// Wall-clock time is used because waiting for a database server does not show in this process's
// CPU time. The function names are also the keys main looks up, so renaming one means changing the
// lookup too.
BENCHMARK(BM_OpenWithoutUpgrade)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_OpenWithUpgrade)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Prints the benchmarks as usual and keeps their times for the ratio.
class UpgradeRatioReporter : public benchmark::ConsoleReporter
{
public:
    // Aggregate rows such as mean and median are passed over; with repetitions the last plain run
    // overwrites the earlier ones. The key is the bare function name, without the suffixes for
    // minimum time and real time that the console shows.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration)
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Time per iteration in the unit the benchmark was registered with, here milliseconds. A
    // benchmark that was filtered out has no entry.
    std::map<std::string, double> times;
};

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    UseProgramTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // An empty variable counts as unset. The later comparison is exact: "firebird" selects the
    // server, any other value the SQLite branch.
    const QString kind = qEnvironmentVariableIsEmpty("KESTRUM_BENCH_DB") ? QStringLiteral("sqlite")
                                                                        : qEnvironmentVariable("KESTRUM_BENCH_DB");
    // The folder is deleted when main returns, so connections to files in it have to be closed
    // before that.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kestrum-bench-XXXXXX"));
    // Settings files of this run only: the upgrade reads and writes Global.ini flags.
    QDir(folder.path()).mkpath(QStringLiteral("win"));
    QDir(folder.path()).mkpath(QStringLiteral("global"));
    // Set before the first IniFile is created below, so that the settings are looked for in this
    // run's folder.
    qputenv("KESTRUM_WINDOWS_DIR", QFile::encodeName(folder.filePath(QStringLiteral("win"))));
    IniFile(QStringLiteral("Reraru.Ini"))
        .writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), folder.filePath(QStringLiteral("global")));

    // Collects each server database as it is created, so that the end of main can drop them. It
    // stays empty for SQLite, and the drop loop then does nothing.
    QStringList firebirdLocations;
    QString user, password;
    KESTRUM_UNITY_ID::BenchTarget dictionaryTarget;
    if (kind == QLatin1String("firebird")) {
        const QString host = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD");
        user = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_USER", QStringLiteral("quivren"));
        password = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_PASSWORD", QStringLiteral("pomtalk"));
        // The server runs as its own user and must create the files here.
        ::chmod(QFile::encodeName(folder.path()).constData(), 01777);
        // Creates the database, notes it for dropping and returns how to connect to it. With host
        // "dbhost" the location becomes "dbhost:" followed by the full path of the file in this
        // folder, so the server must see the same file system as this program.
        auto target = [&](const QString &file) {
            const QString location = host + QLatin1Char(':') + folder.filePath(file);
            Database::createFirebirdDatabase(location, user, password);
            firebirdLocations << location;
            return KESTRUM_UNITY_ID::BenchTarget{QStringLiteral("INTRBASE"),
                               {QStringLiteral("Server Name=") + location, QStringLiteral("User Name=") + user,
                                QStringLiteral("PASSWORD=") + password}};
        };
        KESTRUM_UNITY_ID::g_employeeTarget = target(QStringLiteral("employee.fdb"));
        dictionaryTarget = target(QStringLiteral("system.fdb"));
    } else {
        Database::createStandardDatabase(folder.filePath(QStringLiteral("employee")));
        Database::createStandardDatabase(folder.filePath(QStringLiteral("system")));
        KESTRUM_UNITY_ID::g_employeeTarget = {QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + folder.filePath(QStringLiteral("employee"))}};
        dictionaryTarget = {QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + folder.filePath(QStringLiteral("system"))}};
    }

    // An up-to-date site: every table, 10,000 employees, the dictionary seeded, and the
    // one-shot steps already done by a first opening.
    RegisterSiteSchemas();
    {
        // This connection lives only to the end of the block, so the timed openings do not find it
        // still open. The dictionary connection is stored in the global and survives.
        auto employee = KESTRUM_UNITY_ID::connectTo(KESTRUM_UNITY_ID::g_employeeTarget, QStringLiteral("Employee"));
        KESTRUM_UNITY_ID::g_dictionary = KESTRUM_UNITY_ID::connectTo(dictionaryTarget, QStringLiteral("Vezoza-VU"));
        // The tables have to exist before the employees and the dictionary rows are written. The
        // dictionary database receives the tables of two schemas, under the names Vezoza-VU and
        // Global-Prod.
        createMissingTables(*employee, QStringLiteral("Employee"));
        createMissingTables(*KESTRUM_UNITY_ID::g_dictionary, QStringLiteral("Vezoza-VU"));
        createMissingTables(*KESTRUM_UNITY_ID::g_dictionary, QStringLiteral("Global-Prod"));
        KESTRUM_UNITY_ID::fillEmployees(*employee);
        SeedDataDictionary(*KESTRUM_UNITY_ID::g_dictionary);
        // The same four calls in the same order as in BM_OpenWithUpgrade. A step added there
        // belongs here as well, otherwise the first timed iteration would include its one-time
        // work.
        RunAbsenceTypeUpgrade(*employee, *KESTRUM_UNITY_ID::g_dictionary);
        RunClockTableUpgrade(*employee, *KESTRUM_UNITY_ID::g_dictionary);
        RunTrainingPayrollCostStep(*employee, *KESTRUM_UNITY_ID::g_dictionary);
        RunEmployeeSchemaUpgrade(*employee, *KESTRUM_UNITY_ID::g_dictionary, KESTRUM_UNITY_ID::g_dictionary.get());
    }
    std::printf("Database: %s, %d employees\n", qPrintable(kind), KESTRUM_UNITY_ID::kEmployees);

    KESTRUM_UNITY_ID::UpgradeRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Looked up with find, since a filter on the command line may have left a benchmark out. In
    // that case no ratio is printed and the exit status stays 0.
    const auto with = reporter.times.find("BM_OpenWithUpgrade");
    const auto without = reporter.times.find("BM_OpenWithoutUpgrade");
    int status = 0;
    if (with != reporter.times.end() && without != reporter.times.end() && without->second > 0) {
        // With 46.0 ms and 6.0 ms the upgrade itself is 40.0 ms and the ratio 7.7. Timing noise
        // can make a very small difference come out negative.
        const double upgradeMs = with->second - without->second;
        std::printf("\nOpening with the upgrade / without: %.1f  (%.1f ms / %.1f ms)\n", with->second / without->second,
                    with->second, without->second);
        std::printf("The upgrade itself: %.1f ms (aim: under 1000 ms)\n", upgradeMs);
        // The exit status depends on the whole opening, not on the difference: 1005 ms with and 10
        // ms without the upgrade gives 995 ms for the upgrade, but still status 1.
        if (with->second >= 1000.0) {
            std::fprintf(stderr, "Opening with the upgrade took a second or more\n");
            status = 1;
        }
    }
    // The dictionary connection is closed first, because its database is about to be dropped or
    // its file deleted with the folder.
    KESTRUM_UNITY_ID::g_dictionary.reset();
    for (const QString &location : firebirdLocations)
        Database::dropFirebirdDatabase(location, user, password);
    benchmark::Shutdown();
    return status;
}
