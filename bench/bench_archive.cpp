// Two moves of the employee screens against the bare statements in the same run:
//  - archiving 100,000 dated rows of a record table into its archive table (one transaction
//    for the copy and the delete), against a bare INSERT..SELECT and DELETE in one
//    transaction; each round moves the rows back untimed;
//  - renumbering one employee of a 10,000-employee database (checks, lock, every table with a
//    StaffNo column, audit line, employee register, list re-opened), against the bare UPDATE
//    statements of those tables in one transaction.
// The ratios are printed at the end. Database: SQLite in a temporary folder, or Firebird with
// KESTRUM_BENCH_DB=firebird and the test server's variables.

#include "BenchEnv.h"
#include "Database.h"
#include "Query.h"
#include "Schema.h"
#include "SiteSchemas.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "uArchive.h"
#include "uConnections.h"
#include "uListCommands.h"
#include "uSettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sys/stat.h>

namespace { namespace KESTRUM_UNITY_ID {

// The number of rows fill() puts into BenchNotes. An archive round moves all of them, which is why
// both archive benchmarks report iterations times kRows as items.
constexpr int kRows = 100000;
constexpr int kEmployees = 10000;
Database *g_db = nullptr;
// A cut-off later than any date fill() writes: its last one is 2000-01-01 plus 8,999 days, in
// August 2024. With an earlier cut-off only part of the rows would move and the item count would
// no longer hold.
const QDate kAfterAll(2100, 1, 1);
// Names the date column and the table for ArchiveRows. No archive table is named here, yet
// moveBack() and the bare statements use ABenchNo, so the table main creates has to be the one
// ArchiveRows fills.
const ArchiveTableInfo kInfo{QStringLiteral("DDate"), QStringLiteral("BenchNotes"), QStringLiteral("Notes")};
// Shared by both renumbering benchmarks and never reset. The library calls a benchmark function
// several times with growing iteration counts, and a local counter would hand out R1 again.
int g_round = 0;

// Undoes an archive round so that the next one starts with a full BenchNotes and an empty
// ABenchNo. The copy needs no WHERE because ABenchNo holds only rows of that round; SELECT *
// relies on both tables having the same column order.
void moveBack()
{
    TransactionGuard guard(*g_db);
    g_db->execute(QStringLiteral("INSERT INTO BenchNotes SELECT * FROM ABenchNo"));
    g_db->execute(QStringLiteral("DELETE FROM ABenchNo"));
    guard.commit();
}

void BM_ArchiveBare(benchmark::State &state)
{
    for (auto _ : state) {
        TransactionGuard guard(*g_db);
        QSqlQuery copy(g_db->connection());
        copy.prepare(QStringLiteral("INSERT INTO ABenchNo SELECT * FROM BenchNotes WHERE DDate < ?"));
        // DDate is a TIMESTAMP, so the cut-off is bound as midnight of the day rather than as a
        // bare date.
        copy.bindValue(0, QDateTime(kAfterAll, QTime(0, 0)));
        copy.exec();
        QSqlQuery remove(g_db->connection());
        remove.prepare(QStringLiteral("DELETE FROM BenchNotes WHERE DDate < ?"));
        remove.bindValue(0, QDateTime(kAfterAll, QTime(0, 0)));
        remove.exec();
        guard.commit();
        // The commit above is still timed, as it belongs to the move; only the way back is left
        // out.
        state.PauseTiming();
        moveBack();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ArchiveRows(benchmark::State &state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(ArchiveRows(*g_db, kInfo, kAfterAll));
        state.PauseTiming();
        moveBack();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Pads to five digits: 1 gives S00001 and 10000 gives S10000. fill() and the renumbering
// benchmarks must share this form, or the employees to renumber would not be found.
QString staff(int i)
{
    return QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'));
}

// Asks the open database instead of using a fixed list, so BenchNotes is included: it has a
// StaffNo column and ten rows for each employee.
QStringList staffTables()
{
    QStringList tables;
    for (const QString &table : g_db->connection().tables(QSql::Tables))
        if (g_db->fieldExists(table, QStringLiteral("StaffNo")))
            tables << table;
    return tables;
}

void BM_RenumberBare(benchmark::State &state)
{
    // Collected before the loop, so the catalogue lookups stay outside the measured time.
    const QStringList tables = staffTables();
    for (auto _ : state) {
        // The old number is worked out before g_round goes up: at 0 the pair is S00001 and R1, at
        // 1 it is S00002 and R2. The remainder brings the employees round again after 10,000
        // rounds.
        const QString from = staff(1 + g_round % kEmployees), to = QStringLiteral("R%1").arg(++g_round);
        TransactionGuard guard(*g_db);
        for (const QString &table : tables) {
            QSqlQuery q(g_db->connection());
            // A table name cannot be a bound parameter, so it is put into the text and the
            // statement is prepared anew for each table.
            q.prepare(QStringLiteral("UPDATE %1 SET StaffNo = ? WHERE StaffNo = ?").arg(table));
            q.bindValue(0, to);
            q.bindValue(1, from);
            q.exec();
        }
        guard.commit();
        state.PauseTiming();
        // Gives the Master row its old number again, so that a later round that comes to this
        // employee finds it under the S number.
        g_db->execute(QStringLiteral("UPDATE Master SET StaffNo = :f WHERE StaffNo = :t"), {{QStringLiteral("f"), from}, {QStringLiteral("t"), to}});
        state.ResumeTiming();
    }
}

void BM_RenumberEmployee(benchmark::State &state)
{
    Query list(g_db);
    list.setSql(QStringLiteral("SELECT StaffNo, PostName FROM Master ORDER BY StaffNo"));
    list.open();
    for (auto _ : state) {
        state.PauseTiming();
        const QString from = staff(1 + g_round % kEmployees), to = QStringLiteral("R%1").arg(++g_round);
        // RenumberEmployee is given only the list and the new number, so the row the list stands
        // on decides who is renumbered. The search itself is not part of the measured job.
        list.locate(QStringLiteral("StaffNo"), from);
        state.ResumeTiming();
        const RenumberOutcome outcome = RenumberEmployee(list, to, QStringLiteral("bench"));
        state.PauseTiming();
        // A failed renumbering may stop early and look fast, so the run ends instead of printing a
        // ratio from it.
        if (outcome.result != RenumberOutcome::Done) {
            std::fprintf(stderr, "Renumbering failed: %s\n", qPrintable(outcome.error));
            std::exit(1);
        }
        g_db->execute(QStringLiteral("UPDATE Master SET StaffNo = :f WHERE StaffNo = :t"), {{QStringLiteral("f"), from}, {QStringLiteral("t"), to}});
        state.ResumeTiming();
    }
}

// Wall-clock time is used because a database server's work does not show in this process's
// processor time. The library raises the iteration count until about two seconds are measured.
BENCHMARK(BM_ArchiveBare)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ArchiveRows)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RenumberBare)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RenumberEmployee)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Prints the usual console table and keeps each benchmark's time for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // Leaves out aggregate rows such as mean and median, which appear with repetitions.
            // The key is the bare function name, without the suffixes the library adds for minimum
            // time and real time, so printRatio can look it up by the name in the source.
            if (run.run_type == Run::RT_Iteration)
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

void printRatio(RatioReporter &r, const char *what, const char *measured, const char *bare)
{
    // Looking up a name that did not run, for example one filtered out on the command line, yields
    // 0; the test then prints nothing and avoids a division by zero.
    if (r.times[bare] > 0)
        std::printf("%-60s %6.2f  (%.1f ms / %.1f ms)\n", what, r.times[measured] / r.times[bare], r.times[measured], r.times[bare]);
}

void fill(Database &db)
{
    db.execute(QStringLiteral("CREATE TABLE BenchNotes (StaffNo VARCHAR(20) NOT NULL, IKey INTEGER NOT NULL, ANote VARCHAR(60), "
                              "DDate TIMESTAMP, PRIMARY KEY (StaffNo, IKey))"));
    // One transaction for all 110,000 inserts; a commit for each row would make the preparation
    // very slow.
    TransactionGuard guard(db);
    QSqlQuery notes(db.connection());
    notes.prepare(QStringLiteral("INSERT INTO BenchNotes VALUES (?, ?, ?, ?)"));
    const QDateTime start(QDate(2000, 1, 1), QTime(0, 0));
    for (int i = 1; i <= kRows; ++i) {
        // Spreads the notes evenly: i = 1 goes to S00002, i = 9999 to S10000 and i = 10000 to
        // S00001, ten notes each. IKey is i itself, so the primary key never repeats.
        notes.bindValue(0, staff(1 + i % kEmployees));
        notes.bindValue(1, i);
        notes.bindValue(2, QStringLiteral("Note %1").arg(i));
        notes.bindValue(3, start.addDays(i % 9000));
        notes.exec();
    }
    QSqlQuery master(db.connection());
    master.prepare(QStringLiteral("INSERT INTO Master (StaffNo, Surname, PostName) VALUES (?, ?, ?)"));
    for (int i = 1; i <= kEmployees; ++i) {
        master.bindValue(0, staff(i));
        master.bindValue(1, QStringLiteral("Surname %1").arg(i));
        master.bindValue(2, QStringLiteral("Name %1").arg(i));
        master.exec();
    }
    guard.commit();
}

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    using namespace KESTRUM_UNITY_ID;
    UseProgramTimeZone();
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kestrum-bench-XXXXXX"));
    // Set before the application and the data module exist, so that whatever reads it at start-up
    // already sees the temporary folder.
    qputenv("KESTRUM_WINDOWS_DIR", QFile::encodeName(folder.filePath(QStringLiteral("win"))));
    QDir().mkpath(folder.filePath(QStringLiteral("win")));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RegisterSiteSchemas();
    auto empCom = std::make_unique<TdmEmpCom>();
    Database &db = *empCom->dbsEmp;
    if (qEnvironmentVariable("KESTRUM_BENCH_DB") == QLatin1String("firebird")) {
        const QString user = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_USER", QStringLiteral("quivren"));
        const QString password = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_PASSWORD", QStringLiteral("pomtalk"));
        ::chmod(QFile::encodeName(folder.path()).constData(), 01777);
        // Firebird's host:path form. The server opens the path itself, so the temporary folder
        // must be one the server process can reach.
        const QString location = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD") + QLatin1Char(':') + folder.filePath(QStringLiteral("emp.fdb"));
        Database::createFirebirdDatabase(location, user, password);
        db.setDriverName(QStringLiteral("INTRBASE"));
        db.params() = {QStringLiteral("Server Name=") + location, QStringLiteral("User Name=") + user, QStringLiteral("PASSWORD=") + password};
    } else {
        const QString path = folder.filePath(QStringLiteral("emp"));
        QDir().mkpath(path);
        Database::createStandardDatabase(path);
        db.setDriverName(QStringLiteral("STANDARD"));
        db.params() = {QStringLiteral("PATH=") + path};
    }
    db.open();
    g_db = &db;
    createMissingTables(db, QStringLiteral("Employee"));
    SetSystemDatabase(QStringLiteral("Employee"), &db);
    Database system;
    const QString systemPath = folder.filePath(QStringLiteral("system"));
    QDir().mkpath(systemPath);
    Database::createStandardDatabase(systemPath);
    system.setDriverName(QStringLiteral("STANDARD"));
    system.params() = {QStringLiteral("PATH=") + systemPath};
    system.open();
    createMissingTables(system, QStringLiteral("Vezoza-VU"));
    SetSystemDatabase(QStringLiteral("Vezoza-VU"), &system);
    fill(db);
    // Has to follow fill(), which creates BenchNotes.
    CreateArchiveTable(db, QStringLiteral("BenchNotes"), QStringLiteral("ABenchNo"));
    {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        std::printf("\nRatios (measured / bare statements)\n");
        printRatio(reporter, "Archive 100,000 rows", "BM_ArchiveRows", "BM_ArchiveBare");
        printRatio(reporter, "Renumber one employee of 10,000", "BM_RenumberEmployee", "BM_RenumberBare");
    }
    // The registrations hold plain pointers, so they are cleared before empCom, which owns the
    // employee database, and the local system database go away.
    SetSystemDatabase(QStringLiteral("Employee"), nullptr);
    SetSystemDatabase(QStringLiteral("Vezoza-VU"), nullptr);
    empCom.reset();
    benchmark::Shutdown();
    return 0;
}
