// The absence reporter's run over a generated employee database: 5,000 employees with
// 30,000 absences spread over two years, read in one query and cut into month rows, then
// every table summed. Also the calculations alone on the same absences, so the share of
// the database read shows. Database: SQLite in a temporary folder.

#include "BenchEnv.h"
#include "Database.h"
#include "Schema.h"
#include "SiteSchemas.h"
#include "UnityId.h"
#include "uAbsRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace { namespace KESTRUM_UNITY_ID {

constexpr int kEmployees = 5000;
constexpr int kAbsences = 30000;

QString g_location;

std::unique_ptr<Database> connectFolder(const QString &folder)
{
    auto db = std::make_unique<Database>();
    db->setDatabaseName(QStringLiteral("EmpAbsAnl"));
    db->setDriverName(QStringLiteral("STANDARD"));
    db->setParams({QStringLiteral("PATH=") + folder});
    db->open();
    return db;
}

void fill(Database &db)
{
    static const char *const departments[] = {"Sales", "Admin", "Stores", "Finance", "Production", "Transport"};
    static const char *const categories[] = {"Sick", "Holiday", "Sick", "Training", "Sick"};
    TransactionGuard guard(db);
    for (int i = 1; i <= kEmployees; ++i)
        db.execute(QStringLiteral("INSERT INTO Master (StaffNo, Forenames, Surname, Department, Division, NWTE, ContractualHours) "
                                  "VALUES (:s, 'Ann', :n, :d, 'North', 1, 37.5)"),
                   {{QStringLiteral("s"), QStringLiteral("E%1").arg(i, 5, 10, QLatin1Char('0'))},
                    {QStringLiteral("n"), QStringLiteral("Surname %1").arg(i)},
                    {QStringLiteral("d"), QString::fromLatin1(departments[i % 6])}});
    const QDate first(2023, 1, 1);
    for (int k = 1; k <= kAbsences; ++k) {
        const QDate start = first.addDays((k * 37) % 720);
        const int length = 1 + (k * 7) % 20;
        db.execute(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, ACategory, AReason, StartDate, EndDate, DaysLost) "
                                  "VALUES (:s, :k, :c, 'Flu', :a, :b, :d)"),
                   {{QStringLiteral("s"), QStringLiteral("E%1").arg(1 + k % kEmployees, 5, 10, QLatin1Char('0'))},
                    {QStringLiteral("k"), k},
                    {QStringLiteral("c"), QString::fromLatin1(categories[k % 5])},
                    {QStringLiteral("a"), QDateTime(start, QTime(0, 0))},
                    {QStringLiteral("b"), QDateTime(start.addDays(length - 1), QTime(0, 0))},
                    {QStringLiteral("d"), double(length)}});
    }
    guard.commit();
}

absrep::RunSelection selection()
{
    absrep::RunSelection s;
    s.options.periodStart = QDate(2023, 4, 1);
    s.options.periodEnd = QDate(2024, 3, 31);
    s.options.reportOnlyDays = true;
    s.field1Caption = QStringLiteral("Department");
    s.field1Column = QStringLiteral("Department");
    s.field2Caption = QStringLiteral("Division");
    s.field2Column = QStringLiteral("Division");
    s.categories = {QStringLiteral("Sick"), QStringLiteral("Training")};
    s.databases = {{QStringLiteral("Bench"), g_location, true}};
    return s;
}

void BM_AbsenceRun(benchmark::State &state)
{
    const absrep::RunSelection s = selection();
    const absrep::DatabaseConnector connect = [](const QString &location) { return connectFolder(location); };
    qsizetype rows = 0;
    for (auto _ : state) {
        const absrep::ReportTables t = absrep::RunAbsenceReport(s, connect);
        rows = t.absences.size();
        benchmark::DoNotOptimize(t.employeeTotal.total);
    }
    state.counters["absence_rows"] = double(rows);
}

void BM_CalculationsOnly(benchmark::State &state)
{
    const absrep::RunSelection s = selection();
    auto db = connectFolder(g_location);
    const absrep::BuiltQuery q = absrep::BuildAbsenceQuery(s, true);
    const ResultSet rs = db->select(q.sql, q.params);
    QList<absrep::AbsenceInput> inputs;
    for (const QVariantList &r : rs.rows) {
        absrep::AbsenceInput a;
        a.staffNo = r.value(rs.columnIndex(QStringLiteral("StaffNo"))).toString();
        a.field1 = r.value(rs.columnIndex(QStringLiteral("Field1Value"))).toString();
        a.field2 = r.value(rs.columnIndex(QStringLiteral("Field2Value"))).toString();
        a.start = r.value(rs.columnIndex(QStringLiteral("StartDate"))).toDateTime().date();
        a.end = r.value(rs.columnIndex(QStringLiteral("EndDate"))).toDateTime().date();
        a.amount = r.value(rs.columnIndex(QStringLiteral("AmountValue"))).toDouble();
        a.wte = 1;
        inputs << a;
    }
    for (auto _ : state) {
        QList<absrep::AbsenceRow> rows;
        for (const absrep::AbsenceInput &a : inputs)
            absrep::AddAbsenceToReport(a, s.options, rows);
        const absrep::ReportTables t = absrep::BuildReportTables(std::move(rows), s.options, true);
        benchmark::DoNotOptimize(t.employeeTotal.total);
    }
    state.counters["absences"] = double(inputs.size());
}

BENCHMARK(BM_AbsenceRun)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CalculationsOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    UseProgramTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder;
    KESTRUM_UNITY_ID::g_location = folder.filePath(QStringLiteral("employee"));
    Database::createStandardDatabase(KESTRUM_UNITY_ID::g_location);
    RegisterSiteSchemas();
    {
        auto db = KESTRUM_UNITY_ID::connectFolder(KESTRUM_UNITY_ID::g_location);
        Schema some;
        for (const char *table : {"Master", "Absence", "Groups"})
            some.add(*Schema::instance().find(QStringLiteral("Employee"), QString::fromLatin1(table)));
        createMissingTables(*db, QStringLiteral("Employee"), some);
        KESTRUM_UNITY_ID::fill(*db);
    }
    std::printf("Database: sqlite, %d employees, %d absences\n", KESTRUM_UNITY_ID::kEmployees, KESTRUM_UNITY_ID::kAbsences);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
