// The holiday year end over a generated employee database of 10,000 employees: the archive of
// the closing figures (EmpEOY, through the change log, keys in one block) and the roll into
// the next leave year, against the plain SQL that writes the same archive rows (one
// INSERT ... SELECT) and the same leave columns (one UPDATE with the allowances given).
// Database: SQLite in a temporary folder.

#include "BenchEnv.h"
#include "Database.h"
#include "Schema.h"
#include "SiteSchemas.h"
#include "UnityId.h"
#include "logfile.h"
#include "uConnections.h"
#include "uWizEOY.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace { namespace KESTRUM_UNITY_ID {

constexpr int kEmployees = 10000;

QString g_employee;
QString g_logFile;

std::unique_ptr<Database> connectFolder(const QString &alias, const QString &folder)
{
    auto db = std::make_unique<Database>();
    db->setDatabaseName(alias);
    db->setDriverName(QStringLiteral("STANDARD"));
    db->setParams({QStringLiteral("PATH=") + folder});
    db->open();
    return db;
}

void reset(Database &db)
{
    TransactionGuard guard(db);
    db.execute(QStringLiteral("DELETE FROM EmpEOY"));
    db.execute(QStringLiteral("DELETE FROM EmpEOYRoll"));
    db.execute(QStringLiteral("UPDATE Master SET LeaveAllowance = 20, LeaveTaken = 12, LeaveCF = 3, LeaveRemaining = 11, nExtraDays = 0"));
    guard.commit();
}

void fill(Database &db)
{
    TransactionGuard guard(db);
    for (int i = 1; i <= kEmployees; ++i)
        db.execute(QStringLiteral("INSERT INTO Master (StaffNo, Forenames, Surname, Department, Division, ISchemeId) "
                                  "VALUES (:s, 'Ann', :n, 'Sales', 'North', 1)"),
                   {{QStringLiteral("s"), QStringLiteral("E%1").arg(i, 5, 10, QLatin1Char('0'))},
                    {QStringLiteral("n"), QStringLiteral("Surname %1").arg(i)}});
    guard.commit();
    reset(db);
}

class FlatAllowances : public YearEndAllowances
{
public:
    void open(Database &) override {}
    double allowance(const QVariantMap &, int, const QDate &, const QDate &) override { return 25; }
    void close() override {}
};

const YearEndPeriod kPeriod{QDate(2026, 1, 1), QDate(2026, 12, 31)};

void BM_ArchiveAndRoll(benchmark::State &state)
{
    auto db = connectFolder(QStringLiteral("Employee"), g_employee);
    TLogFile log;
    log.setLogFileName(g_logFile);
    FlatAllowances allowances;
    const YearEndSchemes schemes{{1, {QStringLiteral("Standard"), true, 5, false}}};
    for (auto _ : state) {
        state.PauseTiming();
        reset(*db);
        state.ResumeTiming();
        WriteYearEndArchive(*db, BuildYearEndReview(*db, schemes, kPeriod, true), kPeriod, log);
        RollHolidayYear(*db, schemes, QDate(2027, 1, 1), QDate(2027, 12, 31), log, allowances);
    }
}

void BM_PlainSql(benchmark::State &state)
{
    auto db = connectFolder(QStringLiteral("Employee"), g_employee);
    for (auto _ : state) {
        state.PauseTiming();
        reset(*db);
        state.ResumeTiming();
        TransactionGuard guard(*db);
        db->execute(QStringLiteral("INSERT INTO EmpEOY (STAFFNO, IKEY, AllowanceName, AllowanceKey, periodName, PeriodStart, PeriodEnd,"
                                   " Allowance, extradays, CarryForward, AllowanceUsed, Allowanceremaining)"
                                   " SELECT StaffNo, 1, 'Standard', ISchemeId, :name, :start, :end, LeaveAllowance, nExtraDays, LeaveCF,"
                                   " LeaveTaken, LeaveRemaining FROM Master"),
                    {{QStringLiteral("name"), kPeriod.name()},
                     {QStringLiteral("start"), QDateTime(kPeriod.start, QTime(0, 0))},
                     {QStringLiteral("end"), QDateTime(kPeriod.end, QTime(0, 0))}});
        db->execute(QStringLiteral("UPDATE Master SET LeaveAllowance = :a, LeaveTaken = 0,"
                                   " LeaveCF = CASE WHEN LeaveRemaining > 5 THEN 5 WHEN LeaveRemaining > 0 THEN LeaveRemaining ELSE 0 END,"
                                   " nExtraDays = 0,"
                                   " LeaveRemaining = :a + CASE WHEN LeaveRemaining > 5 THEN 5 WHEN LeaveRemaining > 0 THEN LeaveRemaining ELSE 0 END"),
                    {{QStringLiteral("a"), 25.0}});
        guard.commit();
    }
}

BENCHMARK(BM_ArchiveAndRoll)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PlainSql)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    UseProgramTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder;
    RegisterSiteSchemas();
    KESTRUM_UNITY_ID::g_employee = folder.filePath(QStringLiteral("employee"));
    KESTRUM_UNITY_ID::g_logFile = folder.filePath(QStringLiteral("audit.log"));
    const QString system = folder.filePath(QStringLiteral("system"));
    Database::createStandardDatabase(KESTRUM_UNITY_ID::g_employee);
    Database::createStandardDatabase(system);
    auto vezoza = KESTRUM_UNITY_ID::connectFolder(QStringLiteral("Vezoza-VU"), system);
    {
        Schema some;
        some.add(*Schema::instance().find(QStringLiteral("Vezoza-VU"), QStringLiteral("SYSNO")));
        createMissingTables(*vezoza, QStringLiteral("Vezoza-VU"), some);
        vezoza->execute(QStringLiteral("INSERT INTO SYSNO (iUnique, StaffNo) VALUES (0, 0)"));
        SetSystemDatabase(QStringLiteral("Vezoza-VU"), vezoza.get());
    }
    {
        auto db = KESTRUM_UNITY_ID::connectFolder(QStringLiteral("Employee"), KESTRUM_UNITY_ID::g_employee);
        Schema some;
        for (const char *table : {"Master", "EmpEOY", "EmpEOYRoll", "ExtraDays"})
            some.add(*Schema::instance().find(QStringLiteral("Employee"), QString::fromLatin1(table)));
        createMissingTables(*db, QStringLiteral("Employee"), some);
        KESTRUM_UNITY_ID::fill(*db);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetSystemDatabase(QStringLiteral("Vezoza-VU"), nullptr);
    return 0;
}
