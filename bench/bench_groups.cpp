// Creating a group of 1,000 and of 10,000 members as the new group wizard does (the name row
// through the history module, then the members with their audit lines), against two lower
// bounds: the same rows and the same audit lines written bare (a prepared INSERT loop in one
// transaction, each line built by plain concatenation, all appended to the audit file with one
// write after the commit, without the journal), and the rows alone by the same loop. The ratios
// at each size and the growth from 1,000 to 10,000 are printed at the end. Database: SQLite in a temporary folder, or Firebird with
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
#include "uSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <sys/stat.h>

namespace { namespace KESTRUM_UNITY_ID {

// The three timed functions share the state below: main fills g_staff once, each iteration takes
// the next g_round for a new group name, and BM_CreateGroup leaves its last name in g_lastWizard
// for the check after the run. RatioReporter keeps each time under a name such as
// "BM_CreateGroup/1000", from which main works out the ratios. Databases and data modules have to
// stand before the benchmarks run. kSizes steers only the report, so it has to match the Arg
// values of the registrations.
constexpr int kSizes[] = {1000, 10000};
QStringList g_staff;
// Shared by all three functions and not reset between runs: the library may call a function
// several times to settle its iteration count, and starting again would insert the same group
// names twice.
int g_round = 0;
QString g_lastWizard;

void BM_CreateGroup(benchmark::State &state)
{
    const QStringList staff = g_staff.mid(0, state.range(0));
    for (auto _ : state) {
        const QString name = QStringLiteral("Wizard %1").arg(++g_round);
        g_lastWizard = name;
        groups::CreateGroupName(*dmEmpHst, *dmEmpCom->zqLogFile, name);
        benchmark::DoNotOptimize(groups::AddMembers(*dmEmpHst, *dmEmpCom->zqLogFile, name, staff));
    }
    // Counts members, not groups, so the console's rate reads as members per second: 5 iterations
    // at 1,000 give 5,000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_InsertBare(benchmark::State &state)
{
    Database &db = *dmEmpCom->dbsEmp;
    const QStringList staff = g_staff.mid(0, state.range(0));
    for (auto _ : state) {
        const QString name = QStringLiteral("Bare %1").arg(++g_round);
        // Made inside the loop, so that opening the transaction, preparing both statements and
        // committing all count in the time.
        TransactionGuard guard(db);
        QSqlQuery names(db.connection());
        names.prepare(QStringLiteral("INSERT INTO GrpNames (GroupName, AType) VALUES (?, 'AType')"));
        names.bindValue(0, name);
        names.exec();
        QSqlQuery q(db.connection());
        q.prepare(QStringLiteral("INSERT INTO Groups (GroupName, StaffNo) VALUES (?, ?)"));
        for (const QString &member : staff) {
            q.bindValue(0, name);
            q.bindValue(1, member);
            q.exec();
        }
        guard.commit();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same rows with their audit lines, bare: each line built by concatenation, all appended
// with one write after the commit.
void BM_InsertBareWithLines(benchmark::State &state)
{
    Database &db = *dmEmpCom->dbsEmp;
    const QStringList staff = g_staff.mid(0, state.range(0));
    const QString head = QStringLiteral(",") + CurrentUserName() + QLatin1Char(',') + GetCurrentDatabaseName() + QStringLiteral(",dmEmpHst,");
    const bool server = db.driverName() == QLatin1String("INTRBASE");
    const QString tail = server ? QStringLiteral(",FORENAMES,,SURNAME,") : QStringLiteral(",Forenames,,Surname,");
    for (auto _ : state) {
        const QString name = QStringLiteral("Bare %1").arg(++g_round);
        // One moment serves the whole group, so the time is formatted once per group and not once
        // per member.
        const QString moment = LogDateTimeText(QDateTime::currentDateTime());
        QByteArray entries;
        TransactionGuard guard(db);
        QSqlQuery names(db.connection());
        names.prepare(QStringLiteral("INSERT INTO GrpNames (GroupName, AType) VALUES (?, 'AType')"));
        names.bindValue(0, name);
        names.exec();
        entries += AuditEntryBytes(QStringLiteral("RI,") + moment + head + QStringLiteral("qryGrpNames,GroupName,") + name + QStringLiteral(",AType,AType"));
        QSqlQuery q(db.connection());
        q.prepare(QStringLiteral("INSERT INTO Groups (GroupName, StaffNo) VALUES (?, ?)"));
        // The part that all member lines share is joined once per group. For group "Bare 7" and
        // member S00001 on SQLite, a line ends in "qryGroups,GroupName,Bare
        // 7,StaffNo,S00001,Forenames,,Surname,".
        const QString memberHead = QStringLiteral("RI,") + moment + head + QStringLiteral("qryGroups,GroupName,") + name + QStringLiteral(",StaffNo,");
        for (const QString &member : staff) {
            q.bindValue(0, name);
            q.bindValue(1, member);
            q.exec();
            entries += AuditEntryBytes(memberHead + member + tail);
        }
        guard.commit();
        QFile file(dmEmpCom->zqLogFile->LogFileName());
        // A short write counts as a failure too. SkipWithError only marks the run as failed, so
        // the loop is left by hand. On success the file object closes as the iteration ends, which
        // puts the flush inside the measured time.
        if (!file.open(QIODevice::Append) || file.write(entries) != entries.size()) {
            state.SkipWithError(file.errorString().toStdString().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Bounds and job side by side at each size.
BENCHMARK(BM_InsertBare)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_InsertBareWithLines)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_CreateGroup)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_InsertBare)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_InsertBareWithLines)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
// The last group made by BM_CreateGroup comes from this registration, and main expects it to hold
// 10,000 members; another size registered after it would break that check.
BENCHMARK(BM_CreateGroup)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Catches the figures on their way to the console: ReportRuns stores the time of each measured run
// by name, then hands all the runs to the base class, which prints them as usual.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // With repetitions the library also reports aggregates such as the mean, which are
            // left out here. Of several repetitions the last one stays in the map.
            if (run.run_type == Run::RT_Iteration)
                times[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Milliseconds per iteration, the unit set by the registrations.
    std::map<std::string, double> times;
};

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    using namespace KESTRUM_UNITY_ID;
    UseProgramTimeZone();
    // Declared ahead of the application and the databases, so it is destroyed after them and the
    // folder is removed last.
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
        // Server and file joined by a colon: a variable holding "localhost" gives "localhost:" and
        // then the full path of emp.fdb.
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
    // Padded to five digits: 1 gives S00001 and 10000 gives S10000.
    for (int i = 1; i <= 10000; ++i)
        g_staff << QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'));
    int status = 0;
    {
        // The inner block ends the life of hst before the databases are unregistered and empCom is
        // destroyed.
        auto hst = std::make_unique<TdmEmpHst>();
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        for (const int size : kSizes) {
            // The map answers 0 for a benchmark that did not run, for instance one left out by a
            // filter; the checks below keep such a 0 from becoming a divisor.
            const double measured = reporter.times["BM_CreateGroup/" + std::to_string(size)];
            const double lined = reporter.times["BM_InsertBareWithLines/" + std::to_string(size)];
            const double bare = reporter.times["BM_InsertBare/" + std::to_string(size)];
            if (lined > 0)
                std::printf("Create a group of %d members / bare INSERT loop with its audit lines: %.2f (%.1f ms / %.1f ms)\n", size, measured / lined,
                            measured, lined);
            if (bare > 0)
                std::printf("Create a group of %d members / bare INSERT loop, rows alone: %.2f (%.1f ms / %.1f ms)\n", size, measured / bare, measured, bare);
        }
        // Cost in proportion to the members shows as 10.0x, for example 30 ms and 300 ms. A higher
        // figure means that each member costs more in a larger group.
        const double job1 = reporter.times["BM_CreateGroup/1000"], job10 = reporter.times["BM_CreateGroup/10000"];
        const double lined1 = reporter.times["BM_InsertBareWithLines/1000"], lined10 = reporter.times["BM_InsertBareWithLines/10000"];
        const double bare1 = reporter.times["BM_InsertBare/1000"], bare10 = reporter.times["BM_InsertBare/10000"];
        if (job1 > 0 && bare1 > 0 && lined1 > 0)
            std::printf("Growth 1,000 -> 10,000: job %.1fx, bound with lines %.1fx, rows alone %.1fx\n", job10 / job1, lined10 / lined1, bare10 / bare1);
        // Read back after the timing, because a job that wrote too few rows would only look fast;
        // a wrong count turns into exit code 1.
        const int members = db.scalar(QStringLiteral("SELECT count(*) FROM Groups WHERE GroupName = :g"), {{QStringLiteral("g"), g_lastWizard}}).toInt();
        if (members != 10000) {
            std::fprintf(stderr, "The wizard's group holds %d members\n", members);
            status = 1;
        }
    }
    // Both registrations are cleared while the Database objects still exist; only then does empCom
    // go, and the reference db with it.
    SetSystemDatabase(QStringLiteral("Employee"), nullptr);
    SetSystemDatabase(QStringLiteral("Vezoza-VU"), nullptr);
    empCom.reset();
    benchmark::Shutdown();
    return status;
}
