// The global pay update, kind 1 (a percentage with rounding), over a generated employee
// database of 10,000 employees with three pay records each: the newest records read in bound
// batches, the pay page's lock taken and released per employee, keys in one block, every pay
// row inserted and master row updated by prepared statements in one transaction, and the
// change-log lines after the commit. Compared with one INSERT ... SELECT of the new pay rows
// and one UPDATE ... SELECT of the master rows in one transaction; the ratio is reported.
// Database: SQLite in a temporary folder.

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

namespace { namespace KESTRUM_UNITY_ID {

constexpr int kEmployees = 10000;
constexpr int kRecordsEach = 3;

QString g_employee;
QString g_logFile;
QString g_system;
QStringList g_staff;
double g_sqlSeconds = 0;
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

void fill(Database &db)
{
    TransactionGuard guard(db);
    int key = 1;
    for (int i = 1; i <= kEmployees; ++i) {
        const QString staffNo = QStringLiteral("E%1").arg(i, 5, 10, QLatin1Char('0'));
        g_staff << staffNo;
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
    auto db = connectFolder(QStringLiteral("Employee"), g_employee);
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
        const globpay::Outcome outcome = globpay::Run(*db, *setup, log, g_staff, options);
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
    if (g_sqlSeconds > 0)
        state.counters["ratio_to_plain_sql"] = double(elapsed) / 1e9 / double(std::max<qint64>(1, iterations)) / g_sqlSeconds;
}

void BM_PlainSql(benchmark::State &state)
{
    auto db = connectFolder(QStringLiteral("Employee"), g_employee);
    QElapsedTimer timer;
    qint64 elapsed = 0;
    qint64 iterations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reset(*db);
        state.ResumeTiming();
        timer.start();
        TransactionGuard guard(*db);
        db->execute(QStringLiteral("INSERT INTO PayHist (StaffNo, IKey, NPay, PayBasis, PayPeriod, ContractualHours, FromDate, LActive,"
                                   " AllowOvertime, AReason)"
                                   " SELECT p.StaffNo, p.IKey + 1000000, round(p.NPay * 1.035), p.PayBasis, p.PayPeriod, p.ContractualHours,"
                                   " :d, 'True', p.AllowOvertime, 'Annual review' FROM PayHist p"
                                   " WHERE p.FromDate = (SELECT max(q.FromDate) FROM PayHist q WHERE q.StaffNo = p.StaffNo)"),
                    {{QStringLiteral("d"), kRunDate}});
        db->execute(QStringLiteral("UPDATE Master SET NPay = (SELECT p.NPay FROM PayHist p WHERE p.StaffNo = Master.StaffNo AND p.FromDate = :d),"
                                   " NAdjPay = (SELECT p.NPay FROM PayHist p WHERE p.StaffNo = Master.StaffNo AND p.FromDate = :d)"),
                    {{QStringLiteral("d"), kRunDate}});
        guard.commit();
        elapsed += timer.nsecsElapsed();
        ++iterations;
    }
    g_sqlSeconds = double(elapsed) / 1e9 / double(std::max<qint64>(1, iterations));
}

BENCHMARK(BM_PlainSql)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_GlobalPayUpdate)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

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
    KESTRUM_UNITY_ID::g_employee = folder.filePath(QStringLiteral("employee"));
    KESTRUM_UNITY_ID::g_logFile = folder.filePath(QStringLiteral("audit.log"));
    const QString system = folder.filePath(QStringLiteral("system"));
    KESTRUM_UNITY_ID::g_system = system;
    Database::createStandardDatabase(KESTRUM_UNITY_ID::g_employee);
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
    {
        auto db = KESTRUM_UNITY_ID::connectFolder(QStringLiteral("Employee"), KESTRUM_UNITY_ID::g_employee);
        Schema some;
        for (const char *table : {"Master", "PayHist", "TLock"})
            some.add(*Schema::instance().find(QStringLiteral("Employee"), QString::fromLatin1(table)));
        createMissingTables(*db, QStringLiteral("Employee"), some);
        KESTRUM_UNITY_ID::fill(*db);
    }
    std::printf("Database: sqlite, %d employees x %d pay records\n", KESTRUM_UNITY_ID::kEmployees, KESTRUM_UNITY_ID::kRecordsEach);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetSystemDatabase(QStringLiteral("Vezoza-VU"), nullptr);
    return 0;
}
