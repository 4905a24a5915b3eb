// The SEPA tool's bulk work against bare Qt Sql on the same rows in the same run: converting
// 10,000 bank rows to IBAN and BIC and committing them (one bound UPDATE per row in one
// transaction), against the same UPDATE statements with precomputed values run bare in one
// transaction. The ratio is printed at the end. Database: SQLite in a temporary folder, or
// Firebird with KESTRUM_BENCH_DB=firebird and the test server's variables.

#include "BenchEnv.h"
#include "Database.h"
#include "UnityId.h"
#include "logfile.h"
#include "uSepa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sys/stat.h>

namespace { namespace KESTRUM_UNITY_ID {

// Also the item count behind both benchmarks' rates. The label of the printed ratio holds the
// number as text, so the two change together.
constexpr int kRows = 10000;
std::unique_ptr<Database> g_db;
std::unique_ptr<TLogFile> g_log; // the commit leaves an audit line per row
// Row 0 holds the captions and rows 1 to kRows the bank rows. Both benchmarks convert from this
// one list, so they write the same values.
QList<QStringList> g_convert;

void createRows()
{
    g_db->execute(QStringLiteral("CREATE TABLE Bank (StaffNo VARCHAR(20) NOT NULL, IKey INTEGER NOT NULL, SortCode VARCHAR(20), "
                                 "AccountNumber VARCHAR(40), AIBAN VARCHAR(50), ABIC VARCHAR(50), PRIMARY KEY (StaffNo, IKey))"));
    TransactionGuard guard(*g_db);
    QSqlQuery q(g_db->connection());
    // The sort code is a literal, so only three values are bound. AIBAN and ABIC start null, and
    // the updates fill them.
    q.prepare(QStringLiteral("INSERT INTO Bank (StaffNo, IKey, SortCode, AccountNumber) VALUES (?, ?, '93-11-52', ?)"));
    g_convert = {sepa::convertCaptions()};
    for (int i = 1; i <= kRows; ++i) {
        const QString staff = QStringLiteral("E%1").arg(i);
        // Gives eight digits for every row: 10000001 for the first, 10010000 for the last.
        const QString account = QStringLiteral("%1").arg(10000000 + i);
        q.bindValue(0, staff);
        q.bindValue(1, i);
        q.bindValue(2, account);
        if (!q.exec()) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            std::exit(1);
        }
        // The cells follow the order of the convert captions. The last is IKey as text, which with
        // the staff number finds the row again at the update.
        g_convert.append({QStringLiteral("Y"), staff, QStringLiteral("Ann"), QStringLiteral("Able"), QStringLiteral("93-11-52"), account,
                          QString::number(i)});
    }
    guard.commit();
}

void BM_ConvertAndCommit(benchmark::State &state)
{
    // Built before the loop, so its construction is not part of the measured time.
    const SortCodeDirectory directory;
    for (auto _ : state) {
        const QList<QStringList> result = sepa::convertRows(g_convert, directory);
        benchmark::DoNotOptimize(sepa::commitRows(*g_db, *g_log, result));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_UpdateBare(benchmark::State &state)
{
    // The values the conversion gives, computed outside the measurement.
    const QList<QStringList> result = sepa::convertRows(g_convert, SortCodeDirectory());
    // Each iteration opens its own transaction and prepares the statement again, so both costs are
    // in the bare time, spread over 10,000 rows.
    for (auto _ : state) {
        TransactionGuard guard(*g_db);
        QSqlQuery q(g_db->connection());
        q.prepare(QStringLiteral("UPDATE Bank SET AIBAN = ?, ABIC = ? WHERE StaffNo = ? AND IKey = ?"));
        // Starts at 1 because row 0 is the captions.
        for (int i = 1; i < result.size(); ++i) {
            const QStringList &row = result.at(i);
            q.bindValue(0, row.at(sepa::rsIban));
            q.bindValue(1, row.at(sepa::rsBic));
            q.bindValue(2, row.at(sepa::rsEmpNum));
            q.bindValue(3, row.at(sepa::rsKey).toInt());
            q.exec();
        }
        guard.commit();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Real time is measured because waits for the disk or a database server would not show as this
// process's CPU time.
BENCHMARK(BM_UpdateBare)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ConvertAndCommit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Prints the usual console table and keeps each benchmark's time, from which main works out the
// ratio after the run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // Skips the aggregates (mean, median) that repetitions add. The plain function name is
            // the key because the full run name also carries suffixes for the minimum time and
            // real time. The time is per iteration in the benchmark's own unit, here milliseconds.
            if (run.run_type == Run::RT_Iteration)
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    using namespace KESTRUM_UNITY_ID;
    UseProgramTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bool firebird = qEnvironmentVariable("KESTRUM_BENCH_DB") == QLatin1String("firebird");
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kestrum-bench-XXXXXX"));
    g_db = std::make_unique<Database>();
    g_log = std::make_unique<TLogFile>();
    g_log->setLogFileName(folder.filePath(QStringLiteral("audit.kol")));
    if (firebird) {
        const QString user = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_USER", QStringLiteral("quivren"));
        const QString password = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_PASSWORD", QStringLiteral("pomtalk"));
        ::chmod(QFile::encodeName(folder.path()).constData(), 01777);
        // Host, colon, path, such as localhost:/tmp/kestrum-bench-abc/bench.fdb. The server opens
        // that path itself, so it must see this same folder.
        const QString location = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD") + QLatin1Char(':') + folder.filePath(QStringLiteral("bench.fdb"));
        Database::createFirebirdDatabase(location, user, password);
        g_db->setDriverName(QStringLiteral("INTRBASE"));
        g_db->setParams({QStringLiteral("Server Name=") + location, QStringLiteral("User Name=") + user, QStringLiteral("PASSWORD=") + password});
    } else {
        g_db->setDriverName(QStringLiteral("STANDARD"));
        Database::createStandardDatabase(folder.path());
        g_db->setParams({QStringLiteral("PATH=") + folder.path()});
    }
    g_db->open();
    createRows();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double measured = reporter.times["BM_ConvertAndCommit"], bare = reporter.times["BM_UpdateBare"];
    // A benchmark left out by a filter has no entry in the map and reads as 0, so this also
    // prevents a division by zero.
    if (bare > 0)
        std::printf("\nConvert and commit 10,000 bank rows / bare UPDATE statements: %.2f (%.1f ms / %.1f ms)\n", measured / bare,
                    measured, bare);
    // Samples the first row only, and a bad value makes the run end with exit code 1.
    const QString stored = g_db->scalar(QStringLiteral("SELECT AIBAN FROM Bank WHERE IKey = 1")).toString();
    if (!IsValidIban(stored)) {
        std::fprintf(stderr, "The commit stored no valid IBAN: %s\n", qPrintable(stored));
        return 1;
    }
    // Released by hand because globals would otherwise outlive main's locals: the log and database
    // go while the application object and the temporary folder still exist.
    g_log.reset();
    g_db.reset();
    return 0;
}
