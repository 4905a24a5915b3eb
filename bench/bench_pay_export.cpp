// The payroll export of one area's week: 5,000 employees, each with seven day rows, two clocked
// events, an arrears row and a special payment, read, built into the fixed-position records
// and written to the export file as the "Export" command does. Compared with the least the
// same reading can cost: the sqlite3 command-line tool writing the same rows as CSV (every
// table the export reads, read once over the week by one statement each).
// Database: SQLite in a temporary folder.

#include "BenchEnv.h"
#include "PayExportRows.h"
#include "Database.h"
#include "Schema.h"
#include "SiteSchemas.h"
#include "UnityId.h"
#include "uPayExport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace { namespace KESTRUM_UNITY_ID {

constexpr int kEmployees = 5000;
const QDate kWeek(2026, 11, 30);
const char *const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

QString g_folder;
QString g_sqlite3;
double g_cliSeconds = 0;

std::unique_ptr<Database> connectFolder(const QString &folder)
{
    auto db = std::make_unique<Database>();
    db->setDriverName(QStringLiteral("STANDARD"));
    db->setParams({QStringLiteral("PATH=") + folder});
    db->open();
    return db;
}

QDateTime at(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

void fill(Database &db)
{
    TransactionGuard guard(db);
    db.execute(QStringLiteral("insert into tArea (IAREA, ADESC) values (3, 'Sales')"));
    db.execute(QStringLiteral("insert into toverTme (ASCHEME, APAYOT1, APAYOT2, APAYOT3, APAYPREOT) values ('Std', 'OT1P', 'OT2P', 'OT3P', 'MORNP')"));
    int key = 0;
    for (int i = 1; i <= kEmployees; ++i) {
        const QString staff = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        db.execute(QStringLiteral("insert into Master (StaffNo, KnownAs, Department, PostName, Address1) values (:s, 'ANN', 'Sales', 'Ann Lee', '1 High St')"),
                   {{QStringLiteral("s"), staff}});
        db.execute(QStringLiteral("insert into tweektpl (StaffNo, ATemplate, AOvertime) values (:s, 'Day Cycle', 'Std')"), {{QStringLiteral("s"), staff}});
        db.execute(QStringLiteral("insert into tempWork (DDate, IKey, StaffNo, NWeekHours, NOT1, IHoliday, NSickDays, NSickPayDed, IAdvanceWks) "
                                  "values (:w, :k, :s, 2400, 60, 0, 0, 0, 0)"),
                   {{QStringLiteral("s"), staff}, {QStringLiteral("w"), at(kWeek)}, {QStringLiteral("k"), ++key}});
        for (int d = 0; d < 7; ++d)
            db.execute(QStringLiteral("insert into ttplWeek (StaffNo, IKey, ADesc, ADayOfWeek, DDayOfWeek, DWeekDate, IHours, IActualHours, "
                                      "NOT1, NOT2, NMorningOT) values (:s, :k, 'Sales', :n, :dd, :w, :h, :x, :o, 0, 0)"),
                       {{QStringLiteral("s"), staff}, {QStringLiteral("k"), ++key}, {QStringLiteral("n"), QString::fromLatin1(kDays[d])},
                        {QStringLiteral("dd"), at(kWeek.addDays(d))}, {QStringLiteral("w"), at(kWeek)},
                        {QStringLiteral("h"), d < 5 ? 480 : 0}, {QStringLiteral("x"), d < 5 ? 450 + i % 60 : 0}, {QStringLiteral("o"), d == 0 ? 30 : 0}});
        for (int e = 0; e < 2; ++e)
            db.execute(QStringLiteral("insert into TempHrs (StaffNo, IKey, ADayOfWeek, IArea, ICode, IEventMins, LPaid, DWeekDate) "
                                      "values (:s, :k, 'Monday', '03  Sales', :c, 240, 'True', :w)"),
                       {{QStringLiteral("s"), staff}, {QStringLiteral("k"), ++key}, {QStringLiteral("w"), at(kWeek)},
                        {QStringLiteral("c"), e == 0 ? QStringLiteral("12  Packing") : QStringLiteral("7  Loading")}});
        db.execute(QStringLiteral("insert into TEmpArr (StaffNo, IKey, ADayOfWeek, IArea, ICode, APayCode, IEventMins, LPaid, DWeekDate) "
                                  "values (:s, :k, 'Tuesday', '03  Sales', '7  Loading', 'OT1P', 30, 'True', :w)"),
                   {{QStringLiteral("s"), staff}, {QStringLiteral("k"), ++key}, {QStringLiteral("w"), at(kWeek)}});
        db.execute(QStringLiteral("insert into tempSP (StaffNo, IKey, NAmount, LTaxable, LSupable, LSpec, IArea, ICode, DStart) "
                                  "values (:s, :k, 12.5, 'TRUE', 'FALSE', 'TRUE', '03  Sales', '9  Bonus', :b)"),
                   {{QStringLiteral("s"), staff}, {QStringLiteral("k"), ++key}, {QStringLiteral("b"), at(kWeek.addDays(-10))}});
    }
    guard.commit();
}

void BM_Sqlite3CliToCsv(benchmark::State &state)
{
    if (g_sqlite3.isEmpty()) {
        state.SkipWithError("the sqlite3 command-line tool is not installed");
        return;
    }
    // The week's date as the driver stored it, read by the script itself (one week only); one
    // database holds every table.
    const QString file = QDir(g_folder).filePath(QStringLiteral("kestrum.db"));
    const QString sql = payexportbench::SameRowsScript(QStringLiteral("(select min(DWeekDate) from ttplWeek)"), file, file);
    const QString csv = QDir(g_folder).filePath(QStringLiteral("join.csv"));
    qint64 bytes = 0;
    QElapsedTimer timer;
    timer.start();
    qint64 iterations = 0;
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(csv);
        p.start(g_sqlite3, {QStringLiteral("-bail"), QStringLiteral("-csv"), file, sql});
        p.waitForFinished(-1);
        bytes = QFileInfo(csv).size();
        ++iterations;
    }
    g_cliSeconds = double(timer.nsecsElapsed()) / 1e9 / double(std::max<qint64>(1, iterations));
    state.counters["csv_bytes"] = double(bytes);
}

void BM_PayrollExport(benchmark::State &state)
{
    auto db = connectFolder(g_folder);
    QStringList staff;
    for (int i = 1; i <= kEmployees; ++i)
        staff << QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
    const QString file = QDir(g_folder).filePath(QStringLiteral("TextSC.txt"));
    int lines = 0;
    QElapsedTimer timer;
    timer.start();
    qint64 iterations = 0;
    for (auto _ : state) {
        const attendance::ExportInput in = attendance::LoadExport(*db, *db, *db, QStringLiteral("Sales"), kWeek, 12, kWeek.addDays(-7), staff, kWeek);
        const QStringList out = attendance::BuildExportLines(in);
        attendance::WriteExportFile(file, out);
        lines = int(out.size());
        ++iterations;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9 / double(std::max<qint64>(1, iterations));
    state.counters["lines"] = lines;
    if (g_cliSeconds > 0)
        state.counters["ratio_to_sqlite3_csv"] = seconds / g_cliSeconds;
}

BENCHMARK(BM_Sqlite3CliToCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_PayrollExport)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    UseProgramTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder;
    RegisterSiteSchemas();
    const struct
    {
        const char *alias;
        QStringList tables;
    } parts[] = {{"Employee",
                  {QStringLiteral("Master"), QStringLiteral("tweektpl"), QStringLiteral("tempWork"), QStringLiteral("ttplWeek"),
                   QStringLiteral("TempHrs"), QStringLiteral("TEmpArr"), QStringLiteral("tempSP")}},
                 {"Vezoza-VU", {QStringLiteral("tArea")}},
                 {"Global-Prod", {QStringLiteral("toverTme")}}};
    KESTRUM_UNITY_ID::g_folder = folder.filePath(QStringLiteral("site"));
    Database::createStandardDatabase(KESTRUM_UNITY_ID::g_folder);
    {
        auto db = KESTRUM_UNITY_ID::connectFolder(KESTRUM_UNITY_ID::g_folder);
        for (const auto &part : parts) {
            Schema some;
            for (const QString &table : part.tables)
                some.add(*Schema::instance().find(QString::fromLatin1(part.alias), table));
            createMissingTables(*db, QString::fromLatin1(part.alias), some);
        }
        KESTRUM_UNITY_ID::fill(*db);
    }
    KESTRUM_UNITY_ID::g_sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    std::printf("Database: sqlite, one area of %d employees, 7 day rows, 2 events, 1 arrears row and 1 payment each\n",
                KESTRUM_UNITY_ID::kEmployees);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
