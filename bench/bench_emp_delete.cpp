// Deleting one employee from a database of 1,000 and then of 10,000: every table with a
// StaffNo column holds a row of that employee, deleted with one change-log line per row in
// one transaction, then the restrictions and the link row; against the same reads and writes
// bare: per table a SELECT of the employee's rows and a DELETE, in one transaction, then the
// same audit bytes as the delete writes appended to a file with one write. The ratio
// at each size and the growth from 1,000 to 10,000 are printed. Database: SQLite in a temporary
// folder, or Firebird with KESTRUM_BENCH_DB=firebird and the test server's variables
// (KESTRUM_TEST_FIREBIRD = host, KESTRUM_TEST_FIREBIRD_USER, KESTRUM_TEST_FIREBIRD_PASSWORD).

#include "BenchEnv.h"
#include "ColumnCatalog.h"
#include "Database.h"
#include "Schema.h"
#include "SiteSchemas.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uConnections.h"
#include "uEmpDelete.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sys/stat.h>

namespace { namespace KESTRUM_UNITY_ID {

// Must stay in ascending order: main only adds the employees missing up to the next size and never
// removes any.
constexpr int kSizes[] = {1000, 10000};
// Lies outside the S numbers createEmployees() hands out, so deleting this employee leaves the
// size of the database unchanged from round to round.
const QString kVictim = QStringLiteral("DEL01");

Database *g_db = nullptr;
TLogFile *g_log = nullptr;
// The audit entries one delete of the employee appends, and the file the bound appends them to.
QByteArray g_auditBytes;
// A file apart from the real audit file, so the bound's appends do not mix with what
// DeleteEmployee writes.
QString g_boundAudit;
// The tables with a StaffNo column and the insert of one row of the employee in each.
std::vector<std::pair<QString, std::pair<QString, QVariantMap>>> g_rows;

// Builds, once, an insert for each table with a StaffNo column that fills only StaffNo and the
// primary key columns. For a key of StaffNo and an integer IKey, the values are p0 = DEL01 and p1
// = 1. It reads the live catalogue, so the tables must exist before it is called.
void prepareRows(Database &db)
{
    const QDateTime day(QDate(2024, 3, 1), QTime(0, 0));
    for (const QString &table : db.tableNames()) {
        const QList<columncatalog::ColumnInfo> columns = columncatalog::columns(db, table);
        bool hasStaff = false;
        // Compared without regard to case, since Firebird stores unquoted names in capitals.
        for (const auto &c : columns)
            hasStaff = hasStaff || c.name.compare(QLatin1String("StaffNo"), Qt::CaseInsensitive) == 0;
        // A table name that is not a plain identifier is left out as well, on both the inserting
        // and the bare deleting side, as both work from g_rows.
        if (!hasStaff || !SqlDialect::isIdentifier(table))
            continue;
        const QStringList key = columncatalog::primaryKey(db, table);
        QStringList names, marks;
        QVariantMap values;
        for (const auto &c : columns) {
            const bool isKey = key.contains(c.name, Qt::CaseInsensitive);
            QVariant v;
            // StaffNo is tested first because it is often part of the key and must get the
            // employee's number, not a filler. Columns outside the key are skipped and take their
            // default or null.
            if (c.name.compare(QLatin1String("StaffNo"), Qt::CaseInsensitive) == 0)
                v = kVictim;
            else if (!isKey)
                continue;
            else if (c.type == ftInteger || c.type == ftLargeint || c.type == ftFloat || c.type == ftBCD)
                v = 1;
            else if (c.type == ftDate || c.type == ftDateTime || c.type == ftTime)
                v = db.dialect().toDriver(day);
            else
                v = QStringLiteral("K");
            // Numbered by the columns taken so far, before this one is added, so the marks run p0,
            // p1, p2 without gaps for skipped columns. The colon goes into the statement only; the
            // value map uses the bare name.
            const QString mark = QStringLiteral("p%1").arg(names.size());
            names << db.dialect().quoteIdentifier(c.name);
            marks << QLatin1Char(':') + mark;
            values.insert(mark, v);
        }
        g_rows.push_back({table,
                          {QStringLiteral("INSERT INTO ") + db.dialect().quoteIdentifier(table) + QStringLiteral(" (") + names.join(QLatin1Char(','))
                               + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                           values}});
    }
}

// The employee again, with a row in every table that takes one.
int restoreVictim()
{
    // Counts the inserts that succeeded, which main prints against the number of tables tried.
    int rows = 0;
    // One transaction for all tables. A refused insert is caught inside the loop, so it does not
    // keep the other rows from being committed.
    TransactionGuard guard(*g_db);
    for (const auto &[table, insert] : g_rows) {
        try {
            g_db->execute(insert.first, insert.second);
            ++rows;
        } catch (const DbError &) {
            // A table whose other required columns this generic row cannot fill.
        }
    }
    guard.commit();
    return rows;
}

// The bytes one delete appends to the audit file, taken from a delete run once.
QByteArray auditBytesOfOneDelete(const QString &auditFile)
{
    // main has already called this once, so a table with a primary key refuses the same row a
    // second time and the refusal is passed over. The employee is therefore present whether or not
    // a delete came in between.
    restoreVictim();
    // Taken just before the delete, so everything past this offset was written by it. If the file
    // does not exist yet the size is 0 and the whole file is read. This relies on the log having
    // reached the file when DeleteEmployee returns.
    const qint64 before = QFileInfo(auditFile).size();
    QString error;
    if (!DeleteEmployee(*g_db, *g_log, kVictim, &error))
        qFatal("The delete failed: %s", qPrintable(error));
    QFile file(auditFile);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(before))
        qFatal("Cannot read %s", qPrintable(auditFile));
    return file.readAll();
}

void BM_DeleteBare(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Each round deletes the rows for good, so they are put back and committed before the
        // clock starts again.
        restoreVictim();
        state.ResumeTiming();
        TransactionGuard guard(*g_db);
        for (const auto &entry : g_rows) {
            // The rows are read before they are deleted, as a change log needs their old values.
            // DoNotOptimize keeps the unused result from being dropped by the compiler.
            benchmark::DoNotOptimize(g_db->select(QStringLiteral("SELECT * FROM ") + g_db->dialect().quoteIdentifier(entry.first)
                                                      + QStringLiteral(" WHERE StaffNo = :s"),
                                                  {{QStringLiteral("s"), kVictim}}));
            g_db->execute(QStringLiteral("DELETE FROM ") + g_db->dialect().quoteIdentifier(entry.first) + QStringLiteral(" WHERE StaffNo = :s"),
                          {{QStringLiteral("s"), kVictim}});
        }
        // Committed before the audit append, so the bound pays for one commit and one file write,
        // as separate steps.
        guard.commit();
        QFile audit(g_boundAudit);
        // Unbuffered hands the bytes to the system directly instead of gathering them in Qt's
        // buffer. Opening and closing the file in each round is part of the measured time, and a
        // short write counts as a failure.
        if (!audit.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) || audit.write(g_auditBytes) != g_auditBytes.size()) {
            state.SkipWithError("Cannot append to the bound's audit file");
            // SkipWithError only marks the run as failed; the loop has to be left by hand.
            break;
        }
    }
}

void BM_DeleteEmployee(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        restoreVictim();
        state.ResumeTiming();
        // Only the delete is timed here; DeleteEmployee is given the database and the log and does
        // its own transaction work.
        QString error;
        if (!DeleteEmployee(*g_db, *g_log, kVictim, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
}

// The bound and the job are registered side by side and run in this order for each size, so both
// meet the same number of employees.
BENCHMARK(BM_DeleteBare)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_DeleteEmployee)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // Only measured iterations are kept, not the mean or median rows of repeated runs.
            // With repetitions, the last one overwrites those before it.
            if (run.run_type == Run::RT_Iteration)
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        // The base class prints the console table; without this call the run would show only the
        // ratio lines.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

// Adds the employees from up to but not including to, each with one Master, one Bank and one Notes
// row. main calls it with 0 and 1000, then with 1000 and 10000, so no number is made twice.
void createEmployees(Database &db, int from, int to)
{
    TransactionGuard guard(db);
    for (int i = from; i < to; ++i) {
        const QString staff = QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'));
        db.execute(QStringLiteral("INSERT INTO Master (StaffNo, Surname) VALUES (:s, :n)"), {{QStringLiteral("s"), staff}, {QStringLiteral("n"), staff}});
        // Keys start at 10, clear of the 1 that prepareRows() gives integer key columns, so these
        // rows cannot take the deleted employee's key even where IKey alone is the key.
        db.execute(QStringLiteral("INSERT INTO Bank (StaffNo, IKey, AName) VALUES (:s, :k, 'Bank')"),
                   {{QStringLiteral("s"), staff}, {QStringLiteral("k"), i + 10}});
        db.execute(QStringLiteral("INSERT INTO Notes (StaffNo, IKey, AType) VALUES (:s, :k, 'Call')"),
                   {{QStringLiteral("s"), staff}, {QStringLiteral("k"), i + 10}});
    }
    guard.commit();
}

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    UseProgramTimeZone();
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kestrum-bench-XXXXXX"));
    qputenv("KESTRUM_WINDOWS_DIR", QFile::encodeName(folder.filePath(QStringLiteral("win"))));
    QDir().mkpath(folder.filePath(QStringLiteral("win")));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QString kind = qEnvironmentVariableIsEmpty("KESTRUM_BENCH_DB") ? QStringLiteral("sqlite")
                                                                        : qEnvironmentVariable("KESTRUM_BENCH_DB");
    RegisterSiteSchemas();
    auto empCom = std::make_unique<TdmEmpCom>();
    Database &db = *empCom->dbsEmp;
    // Declared outside the branch because the end of main needs them to drop the Firebird
    // database; the location stays empty for SQLite.
    QString firebirdLocation, user, password;
    if (kind == QLatin1String("firebird")) {
        const QString host = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD");
        user = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_USER", QStringLiteral("quivren"));
        password = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_PASSWORD", QStringLiteral("pomtalk"));
        ::chmod(QFile::encodeName(folder.path()).constData(), 01777);
        // The path is opened by the Firebird server, not by this program, so the folder must be
        // reachable for the server process.
        firebirdLocation = host + QLatin1Char(':') + folder.filePath(QStringLiteral("emp.fdb"));
        Database::createFirebirdDatabase(firebirdLocation, user, password);
        db.setDriverName(QStringLiteral("INTRBASE"));
        db.params() = {QStringLiteral("Server Name=") + firebirdLocation, QStringLiteral("User Name=") + user,
                       QStringLiteral("PASSWORD=") + password};
    } else {
        const QString path = folder.filePath(QStringLiteral("emp"));
        QDir().mkpath(path);
        Database::createStandardDatabase(path);
        db.setDriverName(QStringLiteral("STANDARD"));
        db.params() = {QStringLiteral("PATH=") + path};
    }
    db.open();
    SetSystemDatabase(QStringLiteral("Employee"), &db);
    // The restrictions and link rows live in the system databases, in one file here.
    Database system;
    const QString systemPath = folder.filePath(QStringLiteral("system"));
    QDir().mkpath(systemPath);
    Database::createStandardDatabase(systemPath);
    system.setDriverName(QStringLiteral("STANDARD"));
    system.params() = {QStringLiteral("PATH=") + systemPath};
    system.open();
    const QStringList systemAliases{QStringLiteral("Vezoza-VU"), QStringLiteral("Global-Prod"), QStringLiteral("CentralGlobal")};
    // All three aliases point to the same Database object, so the tables of each schema are
    // created in one file.
    for (const QString &alias : systemAliases) {
        createMissingTables(system, alias);
        SetSystemDatabase(alias, &system);
    }
    createMissingTables(db, QStringLiteral("Employee"));
    // Must come before the first delete, so that the audit lines go to the temporary folder and
    // auditBytesOfOneDelete() reads the right file.
    empCom->zqLogFile->setLogFileName(folder.filePath(QStringLiteral("audit.kol")));
    KESTRUM_UNITY_ID::g_db = &db;
    KESTRUM_UNITY_ID::g_log = empCom->zqLogFile;
    // Runs after the employee tables are created, and before restoreVictim(), which has nothing to
    // insert until g_rows is filled.
    KESTRUM_UNITY_ID::prepareRows(db);
    const int tables = KESTRUM_UNITY_ID::restoreVictim();
    // Measured on the still empty site; the same bytes serve as the bound's audit for both sizes.
    KESTRUM_UNITY_ID::g_auditBytes = KESTRUM_UNITY_ID::auditBytesOfOneDelete(empCom->zqLogFile->LogFileName());
    KESTRUM_UNITY_ID::g_boundAudit = folder.filePath(QStringLiteral("bound.kol"));
    std::printf("Database: %s, the deleted one with a row in %d of %d tables with StaffNo, %lld audit bytes a delete\n",
                qPrintable(kind), tables, int(KESTRUM_UNITY_ID::g_rows.size()), qlonglong(KESTRUM_UNITY_ID::g_auditBytes.size()));
    std::map<int, std::pair<double, double>> measured; // size -> (job, bound)
    int made = 0;
    for (const int size : KESTRUM_UNITY_ID::kSizes) {
        // Only the difference is added: 1,000 employees in the first pass and 9,000 in the second.
        KESTRUM_UNITY_ID::createEmployees(db, made, size);
        made = size;
        std::printf("\n%d employees\n", size);
        // A new reporter for each size, so a time from the smaller database cannot stand in for
        // one that is missing at the larger.
        KESTRUM_UNITY_ID::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const auto job = reporter.times.find("BM_DeleteEmployee");
        const auto bare = reporter.times.find("BM_DeleteBare");
        // A command-line filter may leave out either benchmark; then there is no ratio for this
        // size, and the growth line below is left out too.
        if (job != reporter.times.end() && bare != reporter.times.end() && bare->second > 0) {
            measured[size] = {job->second, bare->second};
            std::printf("Ratio at %d (employee delete with its audit / bare reads and DELETE statements in one transaction and one"
                        " append of the same audit bytes): %.1f"
                        "  (%.2f ms / %.2f ms)\n",
                        size, job->second / bare->second, job->second, bare->second);
        }
    }
    // Growth is the time at 10,000 divided by the time at 1,000: 2 ms and then 3 ms prints 1.5x. A
    // job that grows much more than its bound does work that depends on the number of employees.
    if (measured.count(1000) && measured.count(10000))
        std::printf("Growth 1,000 -> 10,000: job %.1fx, bound %.1fx\n", measured[10000].first / measured[1000].first,
                    measured[10000].second / measured[1000].second);

    // The registered pointers are cleared first, then the data module with its connection is
    // released, and only after that is the Firebird database dropped, since an open connection
    // would stand in the way.
    SetSystemDatabase(QStringLiteral("Employee"), nullptr);
    for (const QString &alias : systemAliases)
        SetSystemDatabase(alias, nullptr);
    empCom.reset();
    if (!firebirdLocation.isEmpty())
        Database::dropFirebirdDatabase(firebirdLocation, user, password);
    benchmark::Shutdown();
    return 0;
}
