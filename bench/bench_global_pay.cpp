// The global pay update, kind 1 (a percentage with rounding), over generated employee
// databases of 1,000 and 10,000 employees with three pay records each, as the pay screen runs
// it: the newest records read in bound batches, the pay page's lock taken and released per
// employee, keys in one block, every pay row inserted and master row updated by prepared
// statements in one transaction with its audit lines. Compared with the same writes bare: the
// locks taken by one INSERT ... SELECT, the new pay rows by one INSERT ... SELECT, the master
// rows by one UPDATE, the locks released by one DELETE, in one transaction. Prints the ratio at
// each size and the growth from 1,000 to 10,000. Database: SQLite in a temporary folder.

#include "BenchEnv.h"
#include "Database.h"
#include "IniFile.h"
#include "Schema.h"
#include "SiteSchemas.h"
#include "UnityId.h"
#include "logfile.h"
#include "uConnections.h"
#include "uGlobPay.h"
#include "uSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace { namespace KESTRUM_UNITY_ID {

constexpr int kSizes[] = {1000, 10000};
constexpr int kRecordsEach = 3;

QString g_folder;
QString g_logFile;
QString g_system;
std::map<int, QStringList> g_staff;
std::map<int, double> g_sqlSeconds, g_jobSeconds;

QString employeeFolder(int size)
{
    return g_folder + QStringLiteral("/employee") + QString::number(size);
}
const QDateTime kRunDate(QDate(2026, 4, 1), QTime(9, 0));

std::unique_ptr<Database> connectFolder(const QString &alias, const QString &folder)
{
    auto db = std::make_unique<Database>();
    db->setDatabaseName(alias);
    db->setDriverName(QStringLiteral("STANDARD"));
    db->setParams({QStringLiteral("PATH=") + folder});
    db->open();
    return db;
}

// Back to the generated state: the run's records gone, the masters' pay as generated.
void reset(Database &db)
{
    TransactionGuard guard(db);
    db.execute(QStringLiteral("DELETE FROM PayHist WHERE FromDate = :d"), {{QStringLiteral("d"), kRunDate}});
    db.execute(QStringLiteral("UPDATE Master SET NPay = 1000, NAdjPay = 1000"));
    guard.commit();
}

void fill(Database &db, int size)
{
    TransactionGuard guard(db);
    int key = 1;
    for (int i = 1; i <= size; ++i) {
        const QString staffNo = QStringLiteral("E%1").arg(i, 5, 10, QLatin1Char('0'));
        g_staff[size] << staffNo;
        db.execute(QStringLiteral("INSERT INTO Master (StaffNo, Forenames, Surname) VALUES (:s, 'Ann', 'Byrne')"), {{QStringLiteral("s"), staffNo}});
        for (int r = 0; r < kRecordsEach; ++r)
            db.execute(QStringLiteral("INSERT INTO PayHist (StaffNo, IKey, NPay, PayBasis, PayPeriod, ContractualHours, FromDate, LActive,"
                                      " AllowOvertime) VALUES (:s, :k, :p, 'Salary', 'Monthly', 39, :d, 'True', 'No')"),
                       {{QStringLiteral("s"), staffNo}, {QStringLiteral("k"), key++}, {QStringLiteral("p"), 900.0 + 50 * r},
                        {QStringLiteral("d"), QDateTime(QDate(2023 + r, 1, 1), QTime(0, 0))}});
    }
    guard.commit();
    reset(db);
}

void BM_GlobalPayUpdate(benchmark::State &state)
{
    const int size = int(state.range(0));
    auto db = connectFolder(QStringLiteral("Employee"), employeeFolder(size));
    SetSystemDatabase(QStringLiteral("Employee"), db.get());
    auto setup = connectFolder(QStringLiteral("Vezoza-VU"), g_system);
    TLogFile log;
    log.setLogFileName(g_logFile);
    globpay::Options options;
    options.kind = globpay::PercentRounded;
    options.amount = 3.5;
    options.date = kRunDate;
    options.reason = QStringLiteral("Annual review");
    QElapsedTimer timer;
    qint64 elapsed = 0;
    qint64 iterations = 0;
    int updated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reset(*db);
        state.ResumeTiming();
        timer.start();
        const globpay::Outcome outcome = globpay::Run(*db, *setup, log, g_staff[size], options);
        updated = outcome.updated;
        if (!outcome.error.isEmpty() || !outcome.skipped.isEmpty()) {
            state.SkipWithError((outcome.error + outcome.skipped.value(0)).toStdString().c_str());
            break;
        }
        elapsed += timer.nsecsElapsed();
        ++iterations;
    }
    SetSystemDatabase(QStringLiteral("Employee"), nullptr);
    state.counters["employees"] = updated;
    g_jobSeconds[size] = double(elapsed) / 1e9 / double(std::max<qint64>(1, iterations));
}

void BM_PlainSql(benchmark::State &state)
{
    const int size = int(state.range(0));
    auto db = connectFolder(QStringLiteral("Employee"), employeeFolder(size));
    QElapsedTimer timer;
    qint64 elapsed = 0;
    qint64 iterations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reset(*db);
        state.ResumeTiming();
        timer.start();
        TransactionGuard guard(*db);
        db->execute(QStringLiteral("INSERT INTO TLock (ALockID, ALockRecord, ALockUser, ALockCopy)"
                                   " SELECT 'frmEmpPay', StaffNo, 'ANNE', 'bench' FROM Master"));
        db->execute(QStringLiteral("INSERT INTO PayHist (StaffNo, IKey, NPay, PayBasis, PayPeriod, ContractualHours, FromDate, LActive,"
                                   " AllowOvertime, AReason)"
                                   " SELECT p.StaffNo, p.IKey + 1000000, round(p.NPay * 1.035), p.PayBasis, p.PayPeriod, p.ContractualHours,"
                                   " :d, 'True', p.AllowOvertime, 'Annual review' FROM PayHist p"
                                   " WHERE p.FromDate = (SELECT max(q.FromDate) FROM PayHist q WHERE q.StaffNo = p.StaffNo)"),
                    {{QStringLiteral("d"), kRunDate}});
        db->execute(QStringLiteral("UPDATE Master SET NPay = (SELECT p.NPay FROM PayHist p WHERE p.StaffNo = Master.StaffNo AND p.FromDate = :d),"
                                   " NAdjPay = (SELECT p.NPay FROM PayHist p WHERE p.StaffNo = Master.StaffNo AND p.FromDate = :d)"),
                    {{QStringLiteral("d"), kRunDate}});
        db->execute(QStringLiteral("DELETE FROM TLock WHERE ALockID = 'frmEmpPay'"));
        guard.commit();
        elapsed += timer.nsecsElapsed();
        ++iterations;
    }
    g_sqlSeconds[size] = double(elapsed) / 1e9 / double(std::max<qint64>(1, iterations));
}

// Bound and job side by side at each size.
BENCHMARK(BM_PlainSql)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_GlobalPayUpdate)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_PlainSql)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_GlobalPayUpdate)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    UseProgramTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder;
    qputenv("KESTRUM_WINDOWS_DIR", folder.filePath(QStringLiteral("windows")).toUtf8());
    QDir().mkpath(folder.filePath(QStringLiteral("windows")));
    RegisterSiteSchemas();
    SaveCurrentUserName(QStringLiteral("ANNE"));
    KESTRUM_UNITY_ID::g_folder = folder.path();
    KESTRUM_UNITY_ID::g_logFile = folder.filePath(QStringLiteral("audit.log"));
    const QString system = folder.filePath(QStringLiteral("system"));
    KESTRUM_UNITY_ID::g_system = system;
    Database::createStandardDatabase(system);
    auto vezoza = KESTRUM_UNITY_ID::connectFolder(QStringLiteral("Vezoza-VU"), system);
    {
        Schema some;
        some.add(*Schema::instance().find(QStringLiteral("Vezoza-VU"), QStringLiteral("SYSNO")));
        createMissingTables(*vezoza, QStringLiteral("Vezoza-VU"), some);
        if (vezoza->scalar(QStringLiteral("SELECT count(*) FROM SYSNO")).toInt() == 0)
            vezoza->execute(QStringLiteral("INSERT INTO SYSNO (iUnique, StaffNo) VALUES (0, 0)"));
        vezoza->execute(QStringLiteral("UPDATE SYSNO SET iUnique = 100000"));
        SetSystemDatabase(QStringLiteral("Vezoza-VU"), vezoza.get());
    }
    for (const int size : KESTRUM_UNITY_ID::kSizes) {
        Database::createStandardDatabase(KESTRUM_UNITY_ID::employeeFolder(size));
        auto db = KESTRUM_UNITY_ID::connectFolder(QStringLiteral("Employee"), KESTRUM_UNITY_ID::employeeFolder(size));
        Schema some;
        for (const char *table : {"Master", "PayHist", "TLock"})
            some.add(*Schema::instance().find(QStringLiteral("Employee"), QString::fromLatin1(table)));
        createMissingTables(*db, QStringLiteral("Employee"), some);
        KESTRUM_UNITY_ID::fill(*db, size);
    }
    std::printf("Database: sqlite, 1,000 and 10,000 employees x %d pay records\n", KESTRUM_UNITY_ID::kRecordsEach);
    benchmark::RunSpecifiedBenchmarks();
    using KESTRUM_UNITY_ID::g_jobSeconds, KESTRUM_UNITY_ID::g_sqlSeconds;
    for (const int size : KESTRUM_UNITY_ID::kSizes) {
        if (g_sqlSeconds[size] > 0)
            std::printf("Global pay update / bare statements at %d: %.1f (%.1f ms / %.1f ms)\n", size, g_jobSeconds[size] / g_sqlSeconds[size],
                        g_jobSeconds[size] * 1e3, g_sqlSeconds[size] * 1e3);
    }
    if (g_jobSeconds[1000] > 0 && g_sqlSeconds[1000] > 0)
        std::printf("Growth 1,000 -> 10,000: job %.1fx, bound %.1fx\n", g_jobSeconds[10000] / g_jobSeconds[1000],
                    g_sqlSeconds[10000] / g_sqlSeconds[1000]);
    benchmark::Shutdown();
    SetSystemDatabase(QStringLiteral("Vezoza-VU"), nullptr);
    return 0;
}
