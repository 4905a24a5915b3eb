// Storing employee records through the change log: one employee's master row saved (edit,
// post, apply and log in one transaction) against a bare UPDATE and commit of the same row; and
// a global insert of one bank row for 1,000 and for 10,000 employees (each locked, written and
// logged, the locks given back) against the same work done bare: the same lock rows inserted
// and deleted, the same bank rows inserted, with prepared statements in one transaction, and
// the same audit lines appended to the audit file in one write. Ratios and the growth from
// 1,000 to 10,000 employees are printed at the end. Database: SQLite in a temporary folder, or
// Firebird with KESTRUM_BENCH_DB=firebird and the test server's variables.

#include "BenchEnv.h"
#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "Schema.h"
#include "SiteSchemas.h"
#include "UnityId.h"
#include "logfile.h"
#include "uConnections.h"
#include "uGlobalInsert.h"
#include "uLocks.h"
#include "uSettings.h"

#include <QSqlError>
#include <QSqlQuery>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sys/stat.h>

namespace { namespace KESTRUM_UNITY_ID {

// Also the upper limit for the benchmark arguments: the bare insert indexes g_staff up to count -
// 1, so an Arg above this number would read past the end of the list.
constexpr int kEmployees = 10000;
// Both pointers refer to local variables of main and own nothing. They are set before the
// benchmarks run and are valid only while main is running.
Database *g_db = nullptr;
TLogFile *g_log = nullptr;
// Filled by main in ascending order, so index i holds the staff number made from i and the first
// `count` entries are the same employees in both global inserts.
QStringList g_staff;
// Shared by both global insert benchmarks and not reset between runs. The bank rows stay in the
// table, so starting again at 1 would give an employee the same IKey twice.
int g_nextKey = 1;

void BM_SaveBare(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state) {
        TransactionGuard guard(*g_db);
        // The counter changes the surname in each iteration, so the row really receives a new
        // value. BM_SaveEmployee does the same on the same row, S00000, which main inserts.
        g_db->execute(QStringLiteral("update Master set Surname = :s where StaffNo = 'S00000'"), {{QStringLiteral("s"), QStringLiteral("Bare%1").arg(++n)}});
        guard.commit();
    }
}

void BM_SaveEmployee(benchmark::State &state)
{
    // The query is set up and opened before the loop, so reading the row is not timed. Update
    // table, key and change log are in place before the first edit.
    Query master(g_db);
    master.setSql(QStringLiteral("select * from Master where StaffNo = 'S00000'"));
    master.setCachedUpdates(true);
    master.setUpdateTable(QStringLiteral("Master"), {QStringLiteral("StaffNo")});
    AttachChangeLog(master, *g_log);
    master.open();
    int n = 0;
    for (auto _ : state) {
        master.edit();
        master.fieldByName(QStringLiteral("Surname")).setAsString(QStringLiteral("Saved%1").arg(++n));
        // With cached updates, post() leaves the change in the query; ApplyAndLog then writes it
        // to the database and logs it. It takes a list of queries, here just this one.
        master.post();
        g_log->ApplyAndLog(*g_db, {&master});
    }
}

// The bare work of a global insert for the first `count` employees: the lock rows inserted,
// the bank rows inserted, the lock rows deleted, in one transaction; then the lines appended.
void BM_GlobalInsertBare(benchmark::State &state)
{
    const int count = int(state.range(0));
    // These values are the same for all rows, so they are fetched once, outside the timed loop.
    const QString user = CurrentUserName(), copy = RunningCopyId(), database = g_db->databaseName();
    for (auto _ : state) {
        QStringList lines;
        lines.reserve(count);
        {
            // The inner block ends the transaction before the audit file is touched: the rows are
            // committed first and the lines appended afterwards.
            TransactionGuard guard(*g_db);
            // Prepared once per iteration and then executed `count` times each with new values.
            // The preparation is inside the timing, but is spread over all the employees.
            QSqlQuery lock = g_db->newQuery(), insert = g_db->newQuery(), unlock = g_db->newQuery();
            lock.prepare(QStringLiteral("insert into TLock (ALockID, ALockRecord, ALockUser, ALockCopy) values (?, ?, ?, ?)"));
            // Every column, as the bank dataset's insert binds them.
            insert.prepare(QStringLiteral("insert into Bank (StaffNo, IKey, AName, AAddress, AccountNumber, ABranch, SortCode, AType, LEMTS, "
                                          "AIBAN, ABIC) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            unlock.prepare(QStringLiteral("delete from TLock where ALockID = ? and ALockRecord = ? and ALockUser = ? and ALockCopy = ?"));
            // exec() reports failure only by returning false. Throwing turns that into a way out
            // of the block before commit(), so a half-done insert is not committed.
            const auto run = [](QSqlQuery &q) {
                if (!q.exec())
                    throw DbError(q.lastError().text());
            };
            // All locks are taken before the first bank row is written and given back after the
            // last one. The unlock loop must bind the same four values, since its delete matches
            // on all of them.
            for (int i = 0; i < count; ++i) {
                lock.bindValue(0, QStringLiteral("frmEmpBnk"));
                lock.bindValue(1, g_staff.at(i));
                lock.bindValue(2, user);
                lock.bindValue(3, copy);
                run(lock);
            }
            // One timestamp serves all lines of the iteration, so it is formatted once and not for
            // each employee.
            const QString moment = LogDateTimeText(QDateTime::currentDateTime());
            for (int i = 0; i < count; ++i) {
                const int key = g_nextKey++;
                insert.bindValue(0, g_staff.at(i));
                insert.bindValue(1, key);
                insert.bindValue(2, QStringLiteral("First Bank"));
                // Parameters 3 to 10 are the eight columns after AName. An empty QVariant binds
                // NULL, and the audit line below shows the same columns with nothing between their
                // commas.
                for (int c = 3; c < 11; ++c)
                    insert.bindValue(c, QVariant());
                run(insert);
                // The line alternates field name and value: for S00000 with key 1 it contains
                // "StaffNo,S00000,IKey,1,AName,First Bank,AAddress,,". The key has to be the one
                // just bound, so it is held in a variable.
                lines << QStringLiteral("RI,") + moment + QLatin1Char(',') + user + QLatin1Char(',') + database
                             + QStringLiteral(",,qryEmpBnk,StaffNo,") + g_staff.at(i) + QStringLiteral(",IKey,") + QString::number(key)
                             + QStringLiteral(",AName,First Bank,AAddress,,AccountNumber,,ABranch,,SortCode,,AType,,LEMTS,,AIBAN,,ABIC,");
            }
            for (int i = 0; i < count; ++i) {
                unlock.bindValue(0, QStringLiteral("frmEmpBnk"));
                unlock.bindValue(1, g_staff.at(i));
                unlock.bindValue(2, user);
                unlock.bindValue(3, copy);
                run(unlock);
            }
            guard.commit();
        }
        QByteArray entries;
        AppendAuditEntries(entries, lines);
        // Opening, writing and closing the file are timed in each iteration. Comparing the written
        // size also catches a write that stored only part of the entries.
        QFile file(g_log->LogFileName());
        if (!file.open(QIODevice::Append) || file.write(entries) != entries.size())
            state.SkipWithError("the audit file could not be written");
    }
    // Gives employees per second, which can be compared directly between the 1,000 and the 10,000
    // run.
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_GlobalInsert(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QStringList staff = g_staff.mid(0, count);
    Query bank(g_db);
    // The same name stands in the audit lines of the bare benchmark, and the lock ID set below is
    // also the one used there.
    bank.setObjectName(QStringLiteral("qryEmpBnk"));
    bank.setSql(QStringLiteral("select * from Bank where StaffNo = 'S00000'"));
    bank.setCachedUpdates(true);
    // Two key columns, because an employee can have several bank rows and StaffNo alone would not
    // single one out.
    bank.setUpdateTable(QStringLiteral("Bank"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
    // Gives each record created through the query a key from the shared counter, the same one that
    // newKeys draws its blocks from.
    bank.onNewRecord = [](Query &q) { q.fieldByName(QStringLiteral("IKey")).setAsInteger(g_nextKey++); };
    AttachChangeLog(bank, *g_log);
    bank.open();
    GlobalInsertEnv env;
    env.log = g_log;
    env.employeeDb = g_db;
    env.lockId = env.lockTestId = QStringLiteral("frmEmpBnk");
    env.user = CurrentUserName(); // the user whose locks this copy gives back
    env.report = [&state](const QString &text) { state.SkipWithError(qPrintable(text)); };
    // Reserves n consecutive keys and returns the first: with g_nextKey at 5 and n = 3 it returns
    // 5 and leaves 8, so the caller has 5, 6 and 7.
    env.newKeys = [](int n) { return std::exchange(g_nextKey, g_nextKey + n); };
    int steps = 0;
    env.progressStep = [&steps](int, const QString &) { ++steps; };
    env.cancelled = [] { return false; };
    int stored = 0;
    for (auto _ : state) {
        // A new record is begun in each iteration and serves as the pattern for all employees in
        // `staff`. It has to be filled in before StoreGlobalInsert is called.
        bank.append();
        bank.fieldByName(QStringLiteral("AName")).setAsString(QStringLiteral("First Bank"));
        stored += int(StoreGlobalInsert(bank, staff, env).stored.size());
    }
    // Checked after the loop, so it costs no measured time. One progress step fewer than employees
    // is expected per call: three iterations of 1,000 must give 3,000 stored and 2,997 steps.
    // Otherwise the result is marked as failed, since a time for less work would make the ratio
    // meaningless.
    if (stored != int(state.iterations()) * count || steps != int(state.iterations()) * (count - 1))
        state.SkipWithError("not every employee was stored");
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_SaveBare)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_SaveEmployee)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);
// A fixed number of iterations, because each one leaves its rows in Bank. Both versions thus add
// the same amount, 3 x 1,000 and then 3 x 10,000 rows, whatever the speed of the database.
BENCHMARK(BM_GlobalInsertBare)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GlobalInsert)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // The argument is part of the key, so the two sizes do not overwrite each other:
            // "BM_GlobalInsert/1000" and "BM_GlobalInsert/10000". A benchmark without an argument
            // is stored under its name alone.
            if (run.run_type == Run::RT_Iteration)
                times[run.run_name.function_name + (run.run_name.args.empty() ? std::string() : "/" + run.run_name.args)] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The save benchmarks are stored in microseconds and the global inserts in milliseconds, so
    // only times of the same pair may be divided.
    std::map<std::string, double> times;
};

// 90 ms measured against 30 ms bare prints 3.0. If either time is absent, for example through a
// filter, or the bare one is zero, nothing is printed.
void printRatio(const RatioReporter &r, const char *measured, const char *bare, const char *what)
{
    const auto m = r.times.find(measured), b = r.times.find(bare);
    if (m != r.times.end() && b != r.times.end() && b->second > 0)
        std::printf("Ratio (%s): %.1f\n", what, m->second / b->second);
}

// The work grows tenfold, so x10.0 means a constant cost per employee; a higher figure means that
// each employee costs more in the larger run.
void printGrowth(const RatioReporter &r, const char *small, const char *large, const char *what)
{
    const auto s = r.times.find(small), l = r.times.find(large);
    if (s != r.times.end() && l != r.times.end() && s->second > 0)
        std::printf("Growth 1k -> 10k (%s): x%.1f\n", what, l->second / s->second);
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
    const QString kind = qEnvironmentVariableIsEmpty("KESTRUM_BENCH_DB") ? QStringLiteral("sqlite") : qEnvironmentVariable("KESTRUM_BENCH_DB");
    RegisterSiteSchemas();
    // Declared after the folder and the application object, so it is destroyed before both of
    // them.
    Database db;
    db.setDatabaseName(QStringLiteral("Employee"));
    // Stays empty for SQLite; the end of main uses that to decide whether there is a server
    // database to drop.
    QString firebirdLocation, user, password;
    if (kind == QLatin1String("firebird")) {
        user = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_USER", QStringLiteral("quivren"));
        password = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_PASSWORD", QStringLiteral("pomtalk"));
        ::chmod(QFile::encodeName(folder.path()).constData(), 01777);
        // The server creates this file under its own user, hence the opened permissions. The
        // sticky bit in 01777 keeps other users from deleting files they do not own.
        firebirdLocation = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD") + QLatin1Char(':') + folder.filePath(QStringLiteral("emp.fdb"));
        Database::createFirebirdDatabase(firebirdLocation, user, password);
        db.setDriverName(QStringLiteral("INTRBASE"));
        db.params() = {QStringLiteral("Server Name=") + firebirdLocation, QStringLiteral("User Name=") + user, QStringLiteral("PASSWORD=") + password};
    } else {
        const QString path = folder.filePath(QStringLiteral("emp"));
        QDir().mkpath(path);
        Database::createStandardDatabase(path);
        db.setDriverName(QStringLiteral("STANDARD"));
        db.params() = {QStringLiteral("PATH=") + path};
    }
    db.open();
    createMissingTables(db, QStringLiteral("Employee"));
    // Registers the connection under its name for code that asks for it by name. It has to be
    // withdrawn before the database closes.
    SetSystemDatabase(QStringLiteral("Employee"), &db);
    {
        TransactionGuard guard(db);
        for (int i = 0; i < KESTRUM_UNITY_ID::kEmployees; ++i) {
            // Five digits with leading zeros: 0 gives S00000, the row used by both save
            // benchmarks, and 9999 gives S09999. The list is filled in the same loop, so it
            // matches the table row for row.
            const QString staff = QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'));
            db.execute(QStringLiteral("insert into Master (StaffNo, Surname) values (:s, 'Name')"), {{QStringLiteral("s"), staff}});
            KESTRUM_UNITY_ID::g_staff << staff;
        }
        guard.commit();
    }
    // The bare benchmark asks this object for its file name, so both versions append to the same
    // audit file in the temporary folder.
    TLogFile log;
    log.setLogFileName(folder.filePath(QStringLiteral("audit.log")));
    KESTRUM_UNITY_ID::g_db = &db;
    KESTRUM_UNITY_ID::g_log = &log;
    std::printf("Database: %s, %d employees\n", qPrintable(kind), KESTRUM_UNITY_ID::kEmployees);
    KESTRUM_UNITY_ID::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    // The names here must match the reporter's keys exactly, including the "/1000" part. A
    // mismatch gives no error, just a missing line in the output.
    KESTRUM_UNITY_ID::printRatio(reporter, "BM_SaveEmployee", "BM_SaveBare", "one employee saved through the change log / bare UPDATE and commit");
    KESTRUM_UNITY_ID::printRatio(reporter, "BM_GlobalInsert/1000", "BM_GlobalInsertBare/1000",
                                 "global insert of 1,000 employees, locked, written and logged / the same bare");
    KESTRUM_UNITY_ID::printRatio(reporter, "BM_GlobalInsert/10000", "BM_GlobalInsertBare/10000",
                                 "global insert of 10,000 employees, locked, written and logged / the same bare");
    KESTRUM_UNITY_ID::printGrowth(reporter, "BM_GlobalInsert/1000", "BM_GlobalInsert/10000", "global insert");
    KESTRUM_UNITY_ID::printGrowth(reporter, "BM_GlobalInsertBare/1000", "BM_GlobalInsertBare/10000", "bare");
    // Taken down in reverse order: first the registered pointer, then the connection, then the
    // server database, which should have no open connection when it is dropped.
    SetSystemDatabase(QStringLiteral("Employee"), nullptr);
    db.close();
    if (!firebirdLocation.isEmpty())
        Database::dropFirebirdDatabase(firebirdLocation, user, password);
    benchmark::Shutdown();
    return 0;
}
