// Creating a group of 10,000 members as the new group wizard does (the name row, then the
// members through the history module's dataset, applied with the change log after every
// 100th row), against the same rows written by bare INSERT statements in one transaction.
// The ratio is printed at the end. Database: SQLite in a temporary folder, or Firebird with
// KESTRUM_BENCH_DB=firebird and the test server's variables.

#include "BenchEnv.h"
#include "Database.h"
#include "Schema.h"
#include "SiteSchemas.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "d_EmpHst.h"
#include "logfile.h"
#include "uConnections.h"
#include "uGroups.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sys/stat.h>

namespace { namespace KESTRUM_UNITY_ID {

constexpr int kMembers = 10000;
QStringList g_staff;
int g_round = 0;
QString g_lastWizard;

void BM_CreateGroup(benchmark::State &state)
{
    for (auto _ : state) {
        const QString name = QStringLiteral("Wizard %1").arg(++g_round);
        g_lastWizard = name;
        groups::CreateGroupName(*dmEmpHst, *dmEmpCom->zqLogFile, name);
        benchmark::DoNotOptimize(groups::AddMembers(*dmEmpHst, *dmEmpCom->zqLogFile, name, g_staff));
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}

void BM_InsertBare(benchmark::State &state)
{
    Database &db = *dmEmpCom->dbsEmp;
    for (auto _ : state) {
        const QString name = QStringLiteral("Bare %1").arg(++g_round);
        TransactionGuard guard(db);
        QSqlQuery names(db.connection());
        names.prepare(QStringLiteral("INSERT INTO GrpNames (GroupName, AType) VALUES (?, 'AType')"));
        names.bindValue(0, name);
        names.exec();
        QSqlQuery q(db.connection());
        q.prepare(QStringLiteral("INSERT INTO Groups (GroupName, StaffNo) VALUES (?, ?)"));
        for (const QString &staff : std::as_const(g_staff)) {
            q.bindValue(0, name);
            q.bindValue(1, staff);
            q.exec();
        }
        guard.commit();
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}

BENCHMARK(BM_InsertBare)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CreateGroup)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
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
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kestrum-bench-XXXXXX"));
    // Settings files and the audit file of the run's own, away from the user's.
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
    for (int i = 1; i <= kMembers; ++i)
        g_staff << QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'));
    int status = 0;
    {
        auto hst = std::make_unique<TdmEmpHst>();
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double measured = reporter.times["BM_CreateGroup"], bare = reporter.times["BM_InsertBare"];
        if (bare > 0)
            std::printf("\nCreate a group of 10,000 members / bare INSERT statements: %.2f (%.1f ms / %.1f ms)\n", measured / bare,
                        measured, bare);
        const int members = db.scalar(QStringLiteral("SELECT count(*) FROM Groups WHERE GroupName = :g"), {{QStringLiteral("g"), g_lastWizard}}).toInt();
        if (members != kMembers) {
            std::fprintf(stderr, "The wizard's group holds %d members\n", members);
            status = 1;
        }
    }
    SetSystemDatabase(QStringLiteral("Employee"), nullptr);
    SetSystemDatabase(QStringLiteral("Vezoza-VU"), nullptr);
    empCom.reset();
    benchmark::Shutdown();
    return status;
}
