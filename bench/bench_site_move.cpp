// Moving an embedded employee database onto the Firebird server: 10,000 employees with their
// child rows (two absences and an address row each) copied table by table as the site move
// copies them (catalogue, values in their plain form, one transaction, every table checked
// afterwards), against a bare bulk copy of the same rows (a forward-only read and a prepared
// insert with positional values, one transaction, no check). The ratio is printed at the end.
//
// Needs the test server's variables (KESTRUM_TEST_FIREBIRD = host, as scripts/test.sh
// starts it); without them it says so and ends. KESTRUM_BENCH_EMPLOYEES sets the size.

#include "BenchEnv.h"
#include "Database.h"
#include "Schema.h"
#include "SiteSchemas.h"
#include "UnityId.h"
#include "uConnect.h"
#include "uServerSite.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sys/stat.h>

namespace { namespace KESTRUM_UNITY_ID {

QString g_source;      // the SQLite employee database's folder
QString g_serverFolder; // a folder the server may write
int g_databases = 0;
std::map<std::string, double> g_seconds;

int employeeCount()
{
    const int configured = qEnvironmentVariableIntValue("KESTRUM_BENCH_EMPLOYEES");
    return configured > 0 ? configured : 10000;
}

void fillSource(int count)
{
    Database::createStandardDatabase(g_source);
    Database db;
    db.setParams({QStringLiteral("PATH=") + g_source});
    db.open();
    createMissingTables(db, QStringLiteral("Employee"));
    TransactionGuard guard(db);
    for (int i = 1; i <= count; ++i) {
        const QString staff = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        db.execute(QStringLiteral("INSERT INTO Master (StaffNo, Surname, Forenames, Address1, Department, NPay, DOB, "
                                  "DateOfJoin, LeaveAllowance, LeaveRemaining) VALUES (:s, :n, :f, :a, :d, :p, :dob, :doj, 25, :r)"),
                   {{QStringLiteral("s"), staff}, {QStringLiteral("n"), QStringLiteral("O'Surname%1").arg(i)},
                    {QStringLiteral("f"), QStringLiteral("Forename%1").arg(i % 997)},
                    {QStringLiteral("a"), QStringLiteral("%1 High Street").arg(i % 300)},
                    {QStringLiteral("d"), QStringLiteral("Dept %1").arg(i % 12)}, {QStringLiteral("p"), 20000.0 + i % 30000},
                    {QStringLiteral("dob"), QDate(1960, 1, 1).addDays(i % 15000)},
                    {QStringLiteral("doj"), QDate(1990, 1, 1).addDays(i % 12000)}, {QStringLiteral("r"), (i % 25) + 0.5}});
        for (int k = 1; k <= 2; ++k)
            db.execute(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, StartDate, EndDate, ACategory, DaysLost) "
                                      "VALUES (:s, :k, :d, :d, 'Holiday', 1)"),
                       {{QStringLiteral("s"), staff}, {QStringLiteral("k"), k}, {QStringLiteral("d"), QDate(2026, 1, 5).addDays(i % 300 + k)}});
        db.execute(QStringLiteral("INSERT INTO masterA (StaffNo, Address1) VALUES (:s, :a)"),
                   {{QStringLiteral("s"), staff}, {QStringLiteral("a"), QStringLiteral("Flat %1").arg(i)}});
    }
    guard.commit();
}

QString newTarget()
{
    const QString location = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD") + QLatin1Char(':') + g_serverFolder
                             + QStringLiteral("/move%1.fdb").arg(++g_databases);
    Database::createFirebirdDatabase(location, QLatin1String(ServerDatabaseUser), QLatin1String(ServerDatabasePassword));
    Database::setFirebirdForcedWrites(location, QLatin1String(ServerDatabaseUser), QLatin1String(ServerDatabasePassword), false);
    return location;
}

std::unique_ptr<Database> connect(const QString &location)
{
    auto db = std::make_unique<Database>();
    db->setDriverName(QStringLiteral("INTRBASE"));
    db->setParams({QStringLiteral("Server Name=") + location, QStringLiteral("User Name=") + QLatin1String(ServerDatabaseUser),
                   QStringLiteral("PASSWORD=") + QLatin1String(ServerDatabasePassword)});
    db->open();
    return db;
}

std::unique_ptr<Database> source()
{
    auto db = std::make_unique<Database>();
    db->setParams({QStringLiteral("PATH=") + g_source});
    db->open();
    return db;
}

const QStringList &copiedTables()
{
    static const QStringList tables{QStringLiteral("Master"), QStringLiteral("Absence"), QStringLiteral("masterA")};
    return tables;
}

void BM_SiteMoveCopy(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto target = connect(newTarget());
        createMissingTables(*target, QStringLiteral("Employee"));
        auto from = source();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const QList<CopiedTable> copied = CopyDatabaseTables(*from, *target, QStringLiteral("bench"));
        g_seconds["move"] += timer.nsecsElapsed() / 1e9;
        for (const CopiedTable &c : copied) {
            if (!c.matches())
                state.SkipWithError("a table does not match");
        }
    }
}

void BM_BareBulkCopy(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto target = connect(newTarget());
        createMissingTables(*target, QStringLiteral("Employee"));
        auto from = source();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        target->startTransaction();
        for (const QString &table : copiedTables()) {
            QSqlQuery read(from->connection());
            read.setForwardOnly(true);
            read.exec(QStringLiteral("SELECT * FROM ") + table);
            const QSqlRecord record = read.record();
            QStringList names, marks;
            for (int i = 0; i < record.count(); ++i) {
                names << record.fieldName(i);
                marks << QStringLiteral("?");
            }
            QSqlQuery insert(target->connection());
            insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
            while (read.next()) {
                for (int i = 0; i < record.count(); ++i)
                    insert.bindValue(i, read.value(i));
                if (!insert.exec())
                    state.SkipWithError(insert.lastError().text().toUtf8().constData());
            }
        }
        target->commit();
        g_seconds["bare"] += timer.nsecsElapsed() / 1e9;
    }
}

BENCHMARK(BM_SiteMoveCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_BareBulkCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    UseProgramTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("KESTRUM_TEST_FIREBIRD")) {
        std::printf("bench_site_move: no Firebird server (KESTRUM_TEST_FIREBIRD); nothing measured\n");
        return 0;
    }
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kestrum-bench-move-XXXXXX"));
    ::chmod(QFile::encodeName(folder.path()).constData(), 01777);
    KESTRUM_UNITY_ID::g_source = folder.filePath(QStringLiteral("source"));
    KESTRUM_UNITY_ID::g_serverFolder = folder.filePath(QStringLiteral("server"));
    QDir().mkpath(KESTRUM_UNITY_ID::g_serverFolder);
    ::chmod(QFile::encodeName(KESTRUM_UNITY_ID::g_serverFolder).constData(), 01777);
    RegisterSiteSchemas();
    const int employees = KESTRUM_UNITY_ID::employeeCount();
    KESTRUM_UNITY_ID::fillSource(employees);
    std::printf("Employees: %d, with two absences and an address row each\n", employees);

    benchmark::RunSpecifiedBenchmarks();

    // Every table of the employee database is copied by the move (most are empty); the bare
    // copy takes the three that hold rows.
    const double move = KESTRUM_UNITY_ID::g_seconds["move"], bare = KESTRUM_UNITY_ID::g_seconds["bare"];
    if (move > 0 && bare > 0)
        std::printf("\nSite move copy (with its check) / bare bulk copy: %.2f  (%.1f s / %.1f s)\n", move / bare, move, bare);
    for (int i = 1; i <= KESTRUM_UNITY_ID::g_databases; ++i) {
        try {
            Database::dropFirebirdDatabase(qEnvironmentVariable("KESTRUM_TEST_FIREBIRD") + QLatin1Char(':')
                                               + KESTRUM_UNITY_ID::g_serverFolder + QStringLiteral("/move%1.fdb").arg(i),
                                           QLatin1String(ServerDatabaseUser), QLatin1String(ServerDatabasePassword));
        } catch (const DbError &) {
            // Removed with the folder.
        }
    }
    benchmark::Shutdown();
    return 0;
}
