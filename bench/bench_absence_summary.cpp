// The absence reporter's employee summary over the tables of a run: 3 employee databases of
// 10,000 employees with 20 absences each, summed into TOTAL, COUNT and LASTXTOTAL columns.
// Compared with the least the same figure can cost: one SQL aggregate per database (days by
// staff number over the period and categories) and an in-memory merge of the three.
// Database: SQLite in a temporary folder.

#include "BenchEnv.h"
#include "Database.h"
#include "Schema.h"
#include "SiteSchemas.h"
#include "UnityId.h"
#include "uAbsRun.h"
#include "uAbsSummary.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace { namespace KESTRUM_UNITY_ID {

constexpr int kDatabases = 3;
constexpr int kEmployees = 10000;
constexpr int kAbsencesEach = 20;
const QDate kStart(2023, 4, 1);
const QDate kEnd(2024, 3, 31);

QStringList g_locations;
absrep::ResultTables g_tables;
double g_sqlSeconds = 0;

std::unique_ptr<Database> connectFolder(const QString &folder)
{
    auto db = std::make_unique<Database>();
    db->setDriverName(QStringLiteral("STANDARD"));
    db->setParams({QStringLiteral("PATH=") + folder});
    db->open();
    return db;
}

void fill(Database &db, int base)
{
    static const char *const categories[] = {"Sick", "Holiday", "Sick", "Training", "Sick"};
    TransactionGuard guard(db);
    int key = 0;
    for (int i = 1; i <= kEmployees; ++i) {
        const QString staff = QStringLiteral("E%1").arg(base + i, 6, 10, QLatin1Char('0'));
        db.execute(QStringLiteral("INSERT INTO Master (StaffNo, Forenames, Surname, Department, NWTE) "
                                  "VALUES (:s, 'Ann', 'Lee', 'Sales', 1)"),
                   {{QStringLiteral("s"), staff}});
        for (int a = 0; a < kAbsencesEach; ++a) {
            const QDate start = kStart.addDays((i * 13 + a * 17) % 360);
            const int length = 1 + (i + a) % 5;
            db.execute(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, ACategory, AReason, StartDate, EndDate, DaysLost) "
                                      "VALUES (:s, :k, :c, 'Flu', :a, :b, :d)"),
                       {{QStringLiteral("s"), staff},
                        {QStringLiteral("k"), ++key},
                        {QStringLiteral("c"), QString::fromLatin1(categories[(i + a) % 5])},
                        {QStringLiteral("a"), QDateTime(start, QTime(0, 0))},
                        {QStringLiteral("b"), QDateTime(start.addDays(length - 1), QTime(0, 0))},
                        {QStringLiteral("d"), double(length)}});
        }
    }
    guard.commit();
}

// The named tables the summary reads: the absence rows and the employee rows of one run.
void runTables()
{
    absrep::RunSelection s;
    s.options.periodStart = kStart;
    s.options.periodEnd = kEnd;
    s.options.reportOnlyDays = true;
    s.field1Caption = QStringLiteral("Department");
    s.field1Column = QStringLiteral("Department");
    s.categories = {QStringLiteral("Sick"), QStringLiteral("Training")};
    for (const QString &location : g_locations)
        s.databases << absrep::TickItem{location, location, true};
    const absrep::ReportTables t =
        absrep::RunAbsenceReport(s, [](const QString &location) { return connectFolder(location); });
    absrep::ResultTable rows;
    rows.headers = {QStringLiteral("Emp No"), {}, {}, {}, QStringLiteral("Start Date"), QStringLiteral("End Date"), {},
                    QStringLiteral("Days"), {}, QStringLiteral("Month"), QStringLiteral("Category")};
    for (const absrep::AbsenceRow &r : t.absences)
        rows.rows << QVariantList{r.staffNo, r.forenames, r.surname, r.field1, r.start, r.end, r.amount, r.days, r.type,
                                  r.month, r.category};
    absrep::ResultTable employees;
    employees.headers = {QStringLiteral("Emp No"), {}, {}, {}, {}};
    for (const absrep::EmployeeTotal &e : t.employees)
        employees.rows << QVariantList{e.staffNo, e.forenames, e.surname, e.field1, e.field2};
    g_tables.insert(QStringLiteral("grdAbsReport"), rows);
    g_tables.insert(QStringLiteral("grdEmp"), employees);
}

absrep::SummaryDefinitions definitions()
{
    absrep::SummaryDefinitions d;
    auto add = [&d](absrep::SummaryType type, const QString &title) {
        absrep::SummaryDefinition def;
        def.number = int(d.definitions.size());
        def.title = title;
        def.type = type;
        def.grid = QStringLiteral("grdAbsReport");
        def.empnoCol = 0;
        def.column = 7;
        def.dateFrom = 4;
        def.dateTo = 5;
        def.restrictDate = 90;
        def.restrictCol = 10;
        def.restrictList = QStringLiteral("%SICK%");
        d.definitions << def;
    };
    add(absrep::SummaryType::Total, QStringLiteral("Sick days"));
    add(absrep::SummaryType::Count, QStringLiteral("Sick spells"));
    add(absrep::SummaryType::LastXTotal, QStringLiteral("Last 90 days"));
    return d;
}

// One aggregate per database, merged by staff number.
QHash<QString, double> sqlAggregate(const QList<std::shared_ptr<Database>> &databases)
{
    QHash<QString, double> merged;
    for (const auto &db : databases) {
        const ResultSet rs = db->select(
            QStringLiteral("SELECT StaffNo, SUM(DaysLost) FROM Absence WHERE EndDate >= :s AND StartDate < :e "
                           "AND UPPER(ACategory) IN ('SICK') GROUP BY StaffNo"),
            {{QStringLiteral("s"), QDateTime(kStart, QTime(0, 0))}, {QStringLiteral("e"), QDateTime(kEnd.addDays(1), QTime(0, 0))}});
        for (const QVariantList &r : rs.rows)
            merged[r.value(0).toString()] += r.value(1).toDouble();
    }
    return merged;
}

void BM_SqlAggregatePerDatabase(benchmark::State &state)
{
    QList<std::shared_ptr<Database>> databases;
    for (const QString &location : g_locations)
        databases << std::shared_ptr<Database>(connectFolder(location));
    qsizetype employees = 0;
    QElapsedTimer timer;
    timer.start();
    qint64 iterations = 0;
    for (auto _ : state) {
        const QHash<QString, double> merged = sqlAggregate(databases);
        employees = merged.size();
        ++iterations;
    }
    g_sqlSeconds = double(timer.nsecsElapsed()) / 1e9 / double(std::max<qint64>(1, iterations));
    state.counters["employees"] = double(employees);
}

void BM_SummaryFromTables(benchmark::State &state)
{
    const absrep::SummaryDefinitions d = definitions();
    const absrep::SummaryContext context{&g_tables, kStart, kEnd, false, 250};
    QElapsedTimer timer;
    timer.start();
    qint64 iterations = 0;
    int rows = 0;
    for (auto _ : state) {
        absrep::ResultTable summary;
        absrep::BuildSummary(summary, d, context, QStringLiteral("Department"), QString(), {});
        rows = summary.rowCount();
        ++iterations;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9 / double(std::max<qint64>(1, iterations));
    state.counters["summary_rows"] = rows;
    state.counters["source_rows"] = double(g_tables.value(QStringLiteral("grdAbsReport")).rowCount());
    if (g_sqlSeconds > 0)
        state.counters["ratio_to_sql_aggregate"] = seconds / g_sqlSeconds;
}

BENCHMARK(BM_SqlAggregatePerDatabase)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SummaryFromTables)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    UseProgramTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder;
    RegisterSiteSchemas();
    Schema some;
    for (const char *table : {"Master", "Absence", "Groups"})
        some.add(*Schema::instance().find(QStringLiteral("Employee"), QString::fromLatin1(table)));
    for (int n = 0; n < KESTRUM_UNITY_ID::kDatabases; ++n) {
        const QString location = folder.filePath(QStringLiteral("employee%1").arg(n));
        Database::createStandardDatabase(location);
        auto db = KESTRUM_UNITY_ID::connectFolder(location);
        createMissingTables(*db, QStringLiteral("Employee"), some);
        KESTRUM_UNITY_ID::fill(*db, n * KESTRUM_UNITY_ID::kEmployees);
        KESTRUM_UNITY_ID::g_locations << location;
    }
    KESTRUM_UNITY_ID::runTables();
    std::printf("Database: sqlite, %d databases x %d employees x %d absences\n", KESTRUM_UNITY_ID::kDatabases,
                KESTRUM_UNITY_ID::kEmployees, KESTRUM_UNITY_ID::kAbsencesEach);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
