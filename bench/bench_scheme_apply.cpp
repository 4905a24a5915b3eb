// Applying a holiday scheme to every employee of a generated employee database of 10,000
// employees (one library object, batches through the change log) against the plain SQL that
// writes the same columns (one UPDATE with the allowance given). Database: SQLite in a
// temporary folder.

#include "BenchEnv.h"
#include "Database.h"
#include "Schema.h"
#include "SiteSchemas.h"
#include "UnityId.h"
#include "logfile.h"
#include "uConnections.h"
#include "uSchWiz.h"
#include "uWizEOY.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace { namespace KESTRUM_UNITY_ID {

constexpr int kEmployees = 10000;

QString g_employee;
QString g_logFile;
QStringList g_staff;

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
    db.execute(QStringLiteral("UPDATE Master SET ISchemeId = 1, LeaveAllowance = 20, LeaveRemaining = 11"));
}

class FlatAllowances : public YearEndAllowances
{
public:
    void open(Database &) override {}
    double allowance(const QVariantMap &, int, const QDate &, const QDate &) override { return 25; }
    void close() override {}
};

Database *g_vezoza = nullptr;

void BM_ApplyScheme(benchmark::State &state)
{
    auto db = connectFolder(QStringLiteral("Employee"), g_employee);
    TLogFile log;
    log.setLogFileName(g_logFile);
    FlatAllowances allowances;
    for (auto _ : state) {
        state.PauseTiming();
        reset(*db);
        state.ResumeTiming();
        ApplyHolidayScheme(*db, *g_vezoza, 2, g_staff, QDate(2026, 1, 1), QDate(2026, 12, 31), log, allowances);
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
        db->execute(QStringLiteral("UPDATE Master SET ISchemeId = 2, LeaveAllowance = :a, LeaveRemaining = LeaveCF + :a + nExtraDays - LeaveTaken"),
                    {{QStringLiteral("a"), 25.0}});
        guard.commit();
    }
}

BENCHMARK(BM_ApplyScheme)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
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
        some.add(*Schema::instance().find(QStringLiteral("Vezoza-VU"), QStringLiteral("tCmpHSch")));
        createMissingTables(*vezoza, QStringLiteral("Vezoza-VU"), some);
        vezoza->execute(QStringLiteral("INSERT INTO tCmpHSch (ISchemeID, AScheme) VALUES (2, 'Senior')"));
        KESTRUM_UNITY_ID::g_vezoza = vezoza.get();
    }
    {
        auto db = KESTRUM_UNITY_ID::connectFolder(QStringLiteral("Employee"), KESTRUM_UNITY_ID::g_employee);
        Schema some;
        some.add(*Schema::instance().find(QStringLiteral("Employee"), QStringLiteral("Master")));
        createMissingTables(*db, QStringLiteral("Employee"), some);
        TransactionGuard guard(*db);
        for (int i = 1; i <= KESTRUM_UNITY_ID::kEmployees; ++i) {
            const QString staff = QStringLiteral("E%1").arg(i, 5, 10, QLatin1Char('0'));
            KESTRUM_UNITY_ID::g_staff << staff;
            db->execute(QStringLiteral("INSERT INTO Master (StaffNo, Surname, ISchemeId, LeaveCF, nExtraDays, LeaveTaken) "
                                       "VALUES (:s, 'Surname', 1, 3, 1, 4)"),
                        {{QStringLiteral("s"), staff}});
        }
        guard.commit();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
