// Datasets against bare Qt Sql on the same rows in the same run:
//  - reading: open a query of 100,000 rows (integer, text, money, timestamp, logical) and read
//    every field of every row as its type, against a forward-only QSqlQuery loop converting
//    the same columns to the same types;
//  - saving: 1,000 edited rows written through cached updates in one transaction, against
//    the same UPDATE statements run bare in one transaction.
// The ratios are printed at the end. Database: SQLite in a temporary folder, or Firebird with
// KESTRUM_BENCH_DB=firebird and the test server's variables (KESTRUM_TEST_FIREBIRD = host,
// KESTRUM_TEST_FIREBIRD_USER, KESTRUM_TEST_FIREBIRD_PASSWORD).

#include "BenchEnv.h"
#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "UpdateSql.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sys/stat.h>

namespace { namespace KESTRUM_UNITY_ID {

constexpr int kRows = 100000;
constexpr int kSaved = 1000;

std::unique_ptr<Database> g_db;
// The first row of the last save and the name it should hold, checked at the end.
std::pair<int, QString> g_lastSaved;

const QString kSelect = QStringLiteral("SELECT IKEY, ANAME, NAMOUNT, DDATE, LFLAG FROM BenchRows");

void check(bool ok, const QSqlQuery &q)
{
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

void createRows()
{
    g_db->execute(QStringLiteral("CREATE TABLE BenchRows (IKEY INTEGER NOT NULL PRIMARY KEY, ANAME VARCHAR(40), "
                                 "NAMOUNT NUMERIC(15,2), DDATE TIMESTAMP, LFLAG VARCHAR(5))"));
    TransactionGuard guard(*g_db);
    QSqlQuery q(g_db->connection());
    check(q.prepare(QStringLiteral("INSERT INTO BenchRows VALUES (?, ?, ?, ?, ?)")), q);
    const QDateTime start(QDate(2000, 1, 1), QTime(8, 0));
    const SqlDialect &dialect = g_db->dialect();
    for (int i = 1; i <= kRows; ++i) {
        q.bindValue(0, i);
        q.bindValue(1, QStringLiteral("Employee number %1").arg(i));
        q.bindValue(2, (i % 100000) / 100.0);
        q.bindValue(3, dialect.toDriver(start.addSecs(qint64(i) * 3617)));
        q.bindValue(4, i % 3 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        check(q.exec(), q);
    }
    guard.commit();
}

// --- Reading ---------------------------------------------------------------------------

// The bare loop converts the timestamp with the same parser as the datasets (Qt's own
// QDateTime::fromString is several times slower; BM_ReadBareQtDates shows it), so that the
// ratio measures what the dataset adds: the row buffer, the cursor and the fields.
template <bool QtDates>
void readBare(benchmark::State &state)
{
    for (auto _ : state) {
        QSqlQuery q(g_db->connection());
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        check(q.exec(kSelect), q);
        qint64 sum = 0;
        while (q.next()) {
            const int key = q.value(0).toInt();
            const QString name = q.value(1).toString();
            const double amount = q.value(2).toDouble();
            const QVariant date = q.value(3);
            QDateTime when;
            if (date.typeId() == QMetaType::QDateTime)
                when = date.toDateTime();
            else if (QtDates)
                when = QDateTime::fromString(date.toString(), Qt::ISODateWithMs);
            else
                when = fieldvalue::parseDateTime(date.toString());
            const bool flag = q.value(4).toString().startsWith(QLatin1Char('T'), Qt::CaseInsensitive);
            sum += key + name.size() + qint64(amount) + when.date().day() + flag;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ReadBare(benchmark::State &state)
{
    readBare<false>(state);
}

void BM_ReadBareQtDates(benchmark::State &state)
{
    readBare<true>(state);
}

void BM_ReadQuery(benchmark::State &state)
{
    Query q(g_db.get());
    q.setSql(kSelect);
    for (auto _ : state) {
        q.open();
        const Field &key = q.fieldByName(QStringLiteral("IKEY"));
        const Field &name = q.fieldByName(QStringLiteral("ANAME"));
        const Field &amount = q.fieldByName(QStringLiteral("NAMOUNT"));
        const Field &date = q.fieldByName(QStringLiteral("DDATE"));
        const Field &flag = q.fieldByName(QStringLiteral("LFLAG"));
        qint64 sum = 0;
        while (!q.eof()) {
            sum += key.asInteger() + name.asString().size() + qint64(amount.asFloat())
                + date.asDateTime().date().day() + flag.asBoolean();
            q.next();
        }
        q.close();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The same through fieldByName on every read, as much dataset code is written.
void BM_ReadQueryByName(benchmark::State &state)
{
    Query q(g_db.get());
    q.setSql(kSelect);
    for (auto _ : state) {
        q.open();
        qint64 sum = 0;
        while (!q.eof()) {
            sum += q.fieldByName(QStringLiteral("IKEY")).asInteger()
                + q.fieldByName(QStringLiteral("ANAME")).asString().size()
                + qint64(q.fieldByName(QStringLiteral("NAMOUNT")).asFloat())
                + q.fieldByName(QStringLiteral("DDATE")).asDateTime().date().day()
                + q.fieldByName(QStringLiteral("LFLAG")).asBoolean();
            q.next();
        }
        q.close();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// --- Saving ------------------------------------------------------------------------------

QString savedName(int key, int round)
{
    return QStringLiteral("Saved %1 round %2").arg(key).arg(round);
}

// Each round saves the next block of rows, so that neither variant meets the record versions
// of its own earlier rounds (Firebird keeps them until they are collected).
int blockStart(int round)
{
    return 1 + (round % (kRows / kSaved)) * kSaved;
}

// The bare save binds the values exactly as the driver returned them (no date conversions),
// the strictest comparison for the dataset, which also writes unchanged values back as read.
void BM_SaveBare(benchmark::State &state)
{
    int round = 0;
    const QString sql = QStringLiteral("UPDATE BenchRows SET IKEY = ?, ANAME = ?, NAMOUNT = ?, DDATE = ?, LFLAG = ? "
                                       "WHERE IKEY = ?");
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        // The edited rows as a screen would hold them.
        QList<QVariantList> rows;
        {
            QSqlQuery read(g_db->connection());
            read.setForwardOnly(true);
            read.setNumericalPrecisionPolicy(QSql::HighPrecision);
            check(read.exec(kSelect + QStringLiteral(" WHERE IKEY BETWEEN %1 AND %2 ORDER BY IKEY")
                                          .arg(blockStart(round))
                                          .arg(blockStart(round) + kSaved - 1)),
                  read);
            while (read.next())
                rows.append({read.value(0), read.value(1), read.value(2), read.value(3), read.value(4)});
        }
        state.ResumeTiming();
        TransactionGuard guard(*g_db);
        QSqlQuery q(g_db->connection());
        check(q.prepare(sql), q);
        for (const QVariantList &row : std::as_const(rows)) {
            q.bindValue(0, row.at(0));
            q.bindValue(1, savedName(row.at(0).toInt(), round));
            q.bindValue(2, row.at(2).toDouble() + 1.0);
            q.bindValue(3, row.at(3));
            q.bindValue(4, row.at(4));
            q.bindValue(5, row.at(0));
            check(q.exec(), q);
        }
        guard.commit();
        g_lastSaved = {blockStart(round), savedName(blockStart(round), round)};
    }
    state.SetItemsProcessed(state.iterations() * kSaved);
}

void BM_SaveCached(benchmark::State &state)
{
    int round = 50; // other blocks than the bare variant's first rounds
    Query q(g_db.get());
    q.setSql(kSelect + QStringLiteral(" WHERE IKEY BETWEEN :first AND :last ORDER BY IKEY"));
    q.setCachedUpdates(true);
    // The dataset's own write path against the bare statements: no change log at this layer,
    // and no audit line on either side.
    q.setUnaudited(QStringLiteral("benchmark table"));
    q.setUpdateTable(QStringLiteral("BenchRows"), {QStringLiteral("IKEY")});
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        q.close();
        q.paramByName(QStringLiteral("first")).setAsInteger(blockStart(round));
        q.paramByName(QStringLiteral("last")).setAsInteger(blockStart(round) + kSaved - 1);
        q.open();
        Field &name = q.fieldByName(QStringLiteral("ANAME"));
        Field &amount = q.fieldByName(QStringLiteral("NAMOUNT"));
        Field &key = q.fieldByName(QStringLiteral("IKEY"));
        while (!q.eof()) {
            q.edit();
            name.setAsString(savedName(key.asInteger(), round));
            amount.setAsFloat(amount.asFloat() + 1.0);
            q.post();
            q.next();
        }
        state.ResumeTiming();
        TransactionGuard guard(*g_db);
        q.applyUpdates();
        guard.commit();
        q.commitUpdates();
        g_lastSaved = {blockStart(round), savedName(blockStart(round), round)};
    }
    state.SetItemsProcessed(state.iterations() * kSaved);
}

BENCHMARK(BM_ReadBare)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ReadBareQtDates)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ReadQuery)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ReadQueryByName)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SaveBare)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SaveCached)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Prints the benchmarks as usual and keeps their times for the ratios.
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

void printRatio(const RatioReporter &r, const char *what, const char *measured, const char *bare)
{
    const auto m = r.times.find(measured);
    const auto b = r.times.find(bare);
    if (m == r.times.end() || b == r.times.end() || b->second <= 0)
        return;
    std::printf("%-58s %6.2f  (%s %.1f ms / %s %.1f ms)\n", what, m->second / b->second, measured, m->second, bare,
                b->second);
}

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    UseProgramTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QString kind = qEnvironmentVariableIsEmpty("KESTRUM_BENCH_DB") ? QStringLiteral("sqlite")
                                                                        : qEnvironmentVariable("KESTRUM_BENCH_DB");
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kestrum-bench-XXXXXX"));
    QString firebirdLocation, user, password;
    KESTRUM_UNITY_ID::g_db = std::make_unique<Database>();
    if (kind == QLatin1String("firebird")) {
        const QString host = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD");
        user = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_USER", QStringLiteral("quivren"));
        password = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_PASSWORD", QStringLiteral("pomtalk"));
        // The server runs as its own user and must create the file here.
        ::chmod(QFile::encodeName(folder.path()).constData(), 01777);
        firebirdLocation = host + QLatin1Char(':') + folder.filePath(QStringLiteral("bench.fdb"));
        Database::createFirebirdDatabase(firebirdLocation, user, password);
        KESTRUM_UNITY_ID::g_db->setDriverName(QStringLiteral("INTRBASE"));
        KESTRUM_UNITY_ID::g_db->setParams({QStringLiteral("Server Name=") + firebirdLocation, QStringLiteral("User Name=") + user,
                         QStringLiteral("PASSWORD=") + password});
    } else {
        KESTRUM_UNITY_ID::g_db->setDriverName(QStringLiteral("STANDARD"));
        Database::createStandardDatabase(folder.path());
        KESTRUM_UNITY_ID::g_db->setParams({QStringLiteral("PATH=") + folder.path()});
    }
    KESTRUM_UNITY_ID::g_db->open();
    std::printf("Database: %s, %d rows\n", qPrintable(kind), KESTRUM_UNITY_ID::kRows);
    KESTRUM_UNITY_ID::createRows();
    KESTRUM_UNITY_ID::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (!KESTRUM_UNITY_ID::g_lastSaved.second.isEmpty()) {
        const QString stored = KESTRUM_UNITY_ID::g_db->scalar(QStringLiteral("SELECT ANAME FROM BenchRows WHERE IKEY = :k"),
                                            {{QStringLiteral("k"), KESTRUM_UNITY_ID::g_lastSaved.first}})
                                   .toString();
        if (stored != KESTRUM_UNITY_ID::g_lastSaved.second) {
            std::fprintf(stderr, "The last save was not stored: %s instead of %s\n", qPrintable(stored),
                         qPrintable(KESTRUM_UNITY_ID::g_lastSaved.second));
            return 1;
        }
    }
    std::printf("\nRatios (dataset time / bare Qt Sql time; aim: at most 1.5)\n");
    KESTRUM_UNITY_ID::printRatio(reporter, "Read 100,000 rows, every field as its type (Field refs)", "BM_ReadQuery", "BM_ReadBare");
    KESTRUM_UNITY_ID::printRatio(reporter, "Read 100,000 rows, every field by fieldByName", "BM_ReadQueryByName", "BM_ReadBare");
    KESTRUM_UNITY_ID::printRatio(reporter, "Read 100,000 rows, against a bare loop using Qt's date parser", "BM_ReadQuery",
               "BM_ReadBareQtDates");
    KESTRUM_UNITY_ID::printRatio(reporter, "Save 1,000 edited rows in one transaction", "BM_SaveCached", "BM_SaveBare");
    KESTRUM_UNITY_ID::g_db.reset();
    if (!firebirdLocation.isEmpty())
        Database::dropFirebirdDatabase(firebirdLocation, user, password);
    benchmark::Shutdown();
    return 0;
}
