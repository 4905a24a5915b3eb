// The payroll export of one area's week: 1,000 and 5,000 employees, each with seven day rows,
// two clocked events, an arrears row and a special payment, read, built into the fixed-position
// records and written to the export file as the "Export" command does. Compared with the least
// the same reading can cost: the sqlite3 command-line tool writing the same rows as CSV (the
// rows and columns the export reads, each table read once by one statement, the employees' rows
// found by their staff numbers as the export finds them; bench/PayExportRows.h). Prints the
// ratio at each size and the growth from 1,000 to 5,000. Database: SQLite in a temporary folder.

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
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace { namespace KESTRUM_UNITY_ID {

// Both the setup in main and the two registrations take their sizes from here. Index 0 must stay
// the smaller size and index 1 the larger, because the growth line at the end divides the second
// by the first.
const int kSizes[] = {1000, 5000};
// 30 November 2026 is a Monday, so kWeek.addDays(d) falls on the weekday named by kDays[d]. A new
// date has to be a Monday too, or the day names and dates that fill() stores would disagree.
const QDate kWeek(2026, 11, 30);
const char *const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

QString g_root;
QString g_sqlite3;
QString g_weekLiteral; // the week's date as the driver stores it, as an SQL literal
// Mean wall-clock seconds per iteration. A size that was skipped or filtered out has no entry, and
// value() then gives 0, which the readers below take as "not measured".
QMap<int, double> g_cliSeconds, g_jobSeconds; // by size

// The staff numbers of a site of `employees` employees, every one in the area.
QStringList staffOf(int employees)
{
    QStringList staff;
    // Padded with zeros to four digits: 1 becomes "0001" and 5000 stays "5000". fill() stores
    // these strings and both benchmarks look employees up by them, so all three must go through
    // this function.
    for (int i = 1; i <= employees; ++i)
        staff << QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
    return staff;
}

// The site of `employees` employees.
QString folderOf(int employees)
{
    return QDir(g_root).filePath(QStringLiteral("site%1").arg(employees));
}

// Opens a new connection that the caller owns. The folder's database must have been created first,
// which main does before its own call.
std::unique_ptr<Database> connectFolder(const QString &folder)
{
    auto db = std::make_unique<Database>();
    db->setDriverName(QStringLiteral("STANDARD"));
    db->setParams({QStringLiteral("PATH=") + folder});
    db->open();
    return db;
}

// Midnight at the start of the day. The stored dates and g_weekLiteral both go through this, so
// the literal in the sqlite3 script is made from the same value as the rows it has to match.
QDateTime at(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// Writes 14 rows per employee, so 14,000 for the small site and 70,000 for the large one, all
// within one transaction instead of one for each insert.
void fill(Database &db, int employees)
{
    TransactionGuard guard(db);
    db.execute(QStringLiteral("insert into tArea (IAREA, ADESC) values (3, 'Sales')"));
    db.execute(QStringLiteral("insert into toverTme (ASCHEME, APAYOT1, APAYOT2, APAYOT3, APAYPREOT) values ('Std', 'OT1P', 'OT2P', 'OT3P', 'MORNP')"));
    // One counter serves all the tables with an IKey, so no key repeats even across tables. Each
    // employee uses 12: the first gets 1 to 12, the second 13 to 24.
    int key = 0;
    const QStringList staffNos = staffOf(employees);
    for (int i = 1; i <= employees; ++i) {
        const QString &staff = staffNos.at(i - 1);
        db.execute(QStringLiteral("insert into Master (StaffNo, KnownAs, Department, PostName, Address1) values (:s, 'ANN', 'Sales', 'Ann Lee', '1 High St')"),
                   {{QStringLiteral("s"), staff}});
        db.execute(QStringLiteral("insert into tweektpl (StaffNo, ATemplate, AOvertime) values (:s, 'Day Cycle', 'Std')"), {{QStringLiteral("s"), staff}});
        db.execute(QStringLiteral("insert into tempWork (DDate, IKey, StaffNo, NWeekHours, NOT1, IHoliday, NSickDays, NSickPayDed, IAdvanceWks) "
                                  "values (:w, :k, :s, 2400, 60, 0, 0, 0, 0)"),
                   {{QStringLiteral("s"), staff}, {QStringLiteral("w"), at(kWeek)}, {QStringLiteral("k"), ++key}});
        // Monday to Friday are planned at 480 minutes, which adds up to the 2400 in tempWork; the
        // weekend has zeros. The actual figure varies with the employee from 450 to 509, for
        // example 451 for the first and 450 for the sixtieth, so the rows are not all alike.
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

// Each iteration starts a fresh sqlite3 process, so process start and opening the database are
// part of the measured time.
void BM_Sqlite3CliToCsv(benchmark::State &state)
{
    // Returning here leaves g_cliSeconds without an entry for this size, so the ratios are left
    // out and the export is still timed.
    if (g_sqlite3.isEmpty()) {
        state.SkipWithError("the sqlite3 command-line tool is not installed");
        return;
    }
    // One database holds every table.
    const QString folder = folderOf(int(state.range(0)));
    const QString file = QDir(folder).filePath(QStringLiteral("kestrum.db"));
    const QString sql = payexportbench::SameRowsScript(g_weekLiteral, staffOf(int(state.range(0))), file, file);
    const QString csv = QDir(folder).filePath(QStringLiteral("join.csv"));
    qint64 bytes = 0;
    QElapsedTimer timer;
    timer.start();
    qint64 iterations = 0;
    const QByteArray script = sql.toUtf8(); // on its input: the staff lists are longer than an argument may be
    for (auto _ : state) {
        QProcess p;
        // The tool writes straight to the file, so the rows never pass through this process. The
        // file is truncated at each start, so its size is that of one run.
        p.setStandardOutputFile(csv);
        // With -bail the tool stops at the first SQL error and exits with a non-zero code, which
        // the check below relies on.
        p.start(g_sqlite3, {QStringLiteral("-bail"), QStringLiteral("-csv"), file});
        p.write(script);
        // Ends the tool's input once the queued script is written. Without it sqlite3 would keep
        // waiting for more statements, and the wait below, which has no time limit, would not
        // return.
        p.closeWriteChannel();
        p.waitForFinished(-1);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            state.SkipWithError(("sqlite3 failed: " + p.readAllStandardError().toStdString()).c_str());
            return;
        }
        bytes = QFileInfo(csv).size();
        ++iterations;
    }
    g_cliSeconds[int(state.range(0))] = double(timer.nsecsElapsed()) / 1e9 / double(std::max<qint64>(1, iterations));
    state.counters["csv_bytes"] = double(bytes);
}

// Times the three stages together: reading, building the lines and writing the file. The
// connection is opened once, before the timer starts.
void BM_PayrollExport(benchmark::State &state)
{
    const int size = int(state.range(0));
    auto db = connectFolder(folderOf(size));
    const QStringList staff = staffOf(size);
    const QString file = QDir(folderOf(size)).filePath(QStringLiteral("TextSC.txt"));
    int lines = 0;
    QElapsedTimer timer;
    timer.start();
    qint64 iterations = 0;
    for (auto _ : state) {
        // The same connection serves for all three databases, because main creates the tables of
        // all three aliases in one folder.
        const attendance::ExportInput in = attendance::LoadExport(*db, *db, *db, QStringLiteral("Sales"), kWeek, 12, kWeek.addDays(-7), staff, kWeek);
        const QStringList out = attendance::BuildExportLines(in);
        attendance::WriteExportFile(file, out);
        lines = int(out.size());
        ++iterations;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9 / double(std::max<qint64>(1, iterations));
    g_jobSeconds[size] = seconds;
    state.counters["lines"] = lines;
    // Needs the sqlite3 time for this size, so that benchmark has to run first.
    if (g_cliSeconds.value(size) > 0)
        state.counters["ratio_to_sqlite3_csv"] = seconds / g_cliSeconds.value(size);
}

// Real time is needed because the work happens in a child process, whose CPU time is not counted
// as this one's. Registration order is run order, so this line must stay above the export's.
BENCHMARK(BM_Sqlite3CliToCsv)->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_PayrollExport)->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    UseProgramTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Deleted with everything in it when main returns, so it has to outlive the benchmarks.
    QTemporaryDir folder;
    RegisterSiteSchemas();
    const struct
    {
        // The tables listed are exactly those fill() inserts into; a new insert there needs its
        // table added here under the right alias.
        const char *alias;
        QStringList tables;
    } parts[] = {{"Employee",
                  {QStringLiteral("Master"), QStringLiteral("tweektpl"), QStringLiteral("tempWork"), QStringLiteral("ttplWeek"),
                   QStringLiteral("TempHrs"), QStringLiteral("TEmpArr"), QStringLiteral("tempSP")}},
                 {"Vezoza-VU", {QStringLiteral("tArea")}},
                 {"Global-Prod", {QStringLiteral("toverTme")}}};
    using namespace KESTRUM_UNITY_ID;
    g_root = folder.path();
    // Builds each site before anything is timed, in a fixed order: create the database, connect,
    // create the tables, fill them.
    for (const int size : kSizes) {
        Database::createStandardDatabase(folderOf(size));
        auto db = connectFolder(folderOf(size));
        for (const auto &part : parts) {
            Schema some;
            for (const QString &table : part.tables)
                some.add(*Schema::instance().find(QString::fromLatin1(part.alias), table));
            createMissingTables(*db, QString::fromLatin1(part.alias), some);
        }
        fill(*db, size);
        // The conversion needs an open connection's dialect. Each pass gives the same literal, as
        // the week and driver do not change.
        g_weekLiteral = QStringLiteral("'%1'").arg(db->dialect().toDriver(at(kWeek)).toString());
    }
    // Empty when the tool is not on the path, which the sqlite3 benchmark checks for.
    g_sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    std::printf("Database: sqlite, one area of %d and of %d employees, 7 day rows, 2 events, 1 arrears row and 1 payment each\n", kSizes[0],
                kSizes[1]);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A size is reported only when both times exist, which also avoids dividing by zero after a
    // skipped or filtered run.
    for (const int size : kSizes) {
        if (g_cliSeconds.value(size) > 0 && g_jobSeconds.value(size) > 0)
            std::printf("Payroll export %5d employees: job %7.1f ms, sqlite3 -csv of the same rows %7.1f ms, ratio %5.2fx\n", size,
                        g_jobSeconds.value(size) * 1e3, g_cliSeconds.value(size) * 1e3, g_jobSeconds.value(size) / g_cliSeconds.value(size));
    }
    // The sizes differ by a factor of 5, so a job growth near x5.0 means time in proportion to
    // employees. For example, 20 ms growing to 110 ms prints x5.5, slightly worse than
    // proportional.
    const int small = kSizes[0], large = kSizes[1];
    if (g_jobSeconds.value(small) > 0 && g_jobSeconds.value(large) > 0 && g_cliSeconds.value(small) > 0 && g_cliSeconds.value(large) > 0)
        std::printf("Payroll export growth %d -> %d employees (x%d): job x%.1f, sqlite3 -csv x%.1f\n", small, large, large / small,
                    g_jobSeconds.value(large) / g_jobSeconds.value(small), g_cliSeconds.value(large) / g_cliSeconds.value(small));
    return 0;
}
