// The work-time engine over a year of clock punches against a bare loop over the same punches:
// 500 employees x 365 days, two stretches a working day (morning and afternoon, the in and
// out times varying from day to day), a day overtime scheme with rounding and one company
// rule (late by more than 10 minutes). The engine dates
// nothing here (the punches are already sorted by day): every working day goes through the
// day recalculation's rules (day row, overtime split, event re-coding, pay-code bands); the
// bare loop takes first in, last out, paid minutes and the bands straight from the punches.
// Both then write their day rows with one bulk insert into SQLite in a temporary folder. The
// ratio is printed at the end.

#include "BenchEnv.h"
#include "Database.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "uDayRecalc.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;

constexpr int kEmployees = 500;
constexpr int kDays = 365;
const QDate kFirstDay(2026, 1, 1);

std::unique_ptr<Database> g_db;

struct Punches
{
    QDate day;
    int employee;
    QList<TaEvent> events;
};
std::vector<Punches> g_punches;

// A small deterministic generator, so that every run sees the same year.
quint32 g_seed = 12345;
int jitter(int range)
{
    g_seed = g_seed * 1103515245u + 12345u;
    return int((g_seed >> 16) % quint32(range));
}

void makePunches()
{
    int key = 0;
    for (int e = 0; e < kEmployees; ++e) {
        for (int d = 0; d < kDays; ++d) {
            const QDate day = kFirstDay.addDays(d);
            if (day.dayOfWeek() > 5)
                continue;
            Punches p{day, e, {}};
            const int in = 7 * 60 + 30 + jitter(45), lunchOut = 12 * 60 + jitter(15), lunchIn = lunchOut + 30,
                      out = 16 * 60 + jitter(150);
            for (const auto &[from, to] : {std::pair{in, lunchOut}, std::pair{lunchIn, out}}) {
                TaEvent ev;
                ev.key = ++key;
                ev.eventDate = ev.realDate = day;
                ev.start = from;
                ev.end = to;
                ev.minutes = to - from;
                ev.payCode = QStringLiteral("BAS");
                p.events << ev;
            }
            g_punches.push_back(std::move(p));
        }
    }
}

OvertimeScheme scheme()
{
    OvertimeScheme s;
    s.day = true;
    s.band1Hours = 2;
    s.band2Hours = 4;
    s.round = true;
    s.overtimeRule = {15, 0, QStringLiteral("UP")};
    s.normalRule = {15, 0, QStringLiteral("Down")};
    s.morningRule = {15, 0, QStringLiteral("UP")};
    s.payBand1 = QStringLiteral("OT1");
    s.payBand2 = QStringLiteral("OT2");
    s.payBand3 = QStringLiteral("OT3");
    s.payMorning = QStringLiteral("MOR");
    return s;
}

struct Row
{
    int employee;
    QDate day;
    int start, end, actual, basic, morning, band1, band2, band3;
};

void insertRows(const std::vector<Row> &rows)
{
    g_db->execute(QStringLiteral("DELETE FROM BenchDays"));
    TransactionGuard guard(*g_db);
    QSqlQuery q(g_db->connection());
    q.prepare(QStringLiteral("INSERT INTO BenchDays VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const SqlDialect &dialect = g_db->dialect();
    for (const Row &r : rows) {
        q.bindValue(0, r.employee);
        q.bindValue(1, dialect.toDriver(QDateTime(r.day, QTime(0, 0))));
        const int values[] = {r.start, r.end, r.actual, r.basic, r.morning, r.band1, r.band2, r.band3};
        for (int i = 0; i < 8; ++i)
            q.bindValue(2 + i, values[i]);
        if (!q.exec()) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            std::exit(1);
        }
    }
    guard.commit();
}

void BM_RecalcEngine(benchmark::State &state)
{
    DayInput in;
    in.scheme = scheme();
    in.templateStart = 8 * 60;
    in.templateEnd = 16 * 60;
    in.expected = 480;
    in.basicPayCode = QStringLiteral("BAS");
    CompanyRule late; // one company rule: later than 10 minutes after the template's start
    late.kind = CompanyRule::LateBy;
    late.day = QStringLiteral("ALL");
    late.length = 10;
    late.description = QStringLiteral("Late");
    in.companyRules = {late};
    int key = 10000000;
    const NewEventKey newKey = [&key] { return ++key; };
    for (auto _ : state) {
        std::vector<Row> rows;
        rows.reserve(g_punches.size());
        for (const Punches &p : g_punches) {
            in.day = p.day;
            const DayResult r = RecalcDay(in, p.events, newKey);
            rows.push_back({p.employee, p.day, r.row.start, r.row.end, r.row.actual, int(r.row.hours), int(r.row.morning),
                            int(r.row.band1), int(r.row.band2), int(r.row.band3)});
        }
        insertRows(rows);
    }
    state.SetItemsProcessed(state.iterations() * qint64(g_punches.size()));
}

void BM_RecalcBare(benchmark::State &state)
{
    for (auto _ : state) {
        std::vector<Row> rows;
        rows.reserve(g_punches.size());
        for (const Punches &p : g_punches) {
            const int first = p.events.front().start, last = p.events.back().end;
            int paid = 0;
            for (const TaEvent &e : p.events)
                paid += e.minutes;
            const int morning = std::max(0, 8 * 60 - first), late = std::max(0, last - 16 * 60);
            const int band1 = std::min(late, 120), band2 = std::min(late - band1, 240), band3 = late - band1 - band2;
            rows.push_back({p.employee, p.day, first, last, paid, paid - morning - late, morning, band1, band2, band3});
        }
        insertRows(rows);
    }
    state.SetItemsProcessed(state.iterations() * qint64(g_punches.size()));
}

BENCHMARK(BM_RecalcBare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RecalcEngine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    UseProgramTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kestrum-bench-XXXXXX"));
    KESTRUM_UNITY_ID::g_db = std::make_unique<Database>();
    KESTRUM_UNITY_ID::g_db->setDriverName(QStringLiteral("STANDARD"));
    Database::createStandardDatabase(folder.path());
    KESTRUM_UNITY_ID::g_db->setParams({QStringLiteral("PATH=") + folder.path()});
    KESTRUM_UNITY_ID::g_db->open();
    KESTRUM_UNITY_ID::g_db->execute(QStringLiteral("CREATE TABLE BenchDays (IEMP INTEGER, DDAY TIMESTAMP, ISTART INTEGER, IEND INTEGER, "
                                                   "IACTUAL INTEGER, IHOURS INTEGER, IMORNING INTEGER, IOT1 INTEGER, IOT2 INTEGER, IOT3 INTEGER)"));
    KESTRUM_UNITY_ID::makePunches();
    std::printf("%d employees x %d days: %zu working days\n", KESTRUM_UNITY_ID::kEmployees, KESTRUM_UNITY_ID::kDays,
                KESTRUM_UNITY_ID::g_punches.size());
    KESTRUM_UNITY_ID::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double engine = 0, bare = 0;
    for (const auto &[name, time] : reporter.times) {
        if (name.rfind("BM_RecalcEngine", 0) == 0)
            engine = time;
        else if (name.rfind("BM_RecalcBare", 0) == 0)
            bare = time;
    }
    if (engine > 0 && bare > 0)
        std::printf("Engine / bare loop: %.2f (%.0f ms / %.0f ms)\n", engine / bare, engine, bare);
    std::fflush(stdout);
    KESTRUM_UNITY_ID::g_db.reset();
    benchmark::Shutdown();
    return 0;
}
