// The holiday planner grid with 500 employees over 366 days and 5,000 absences: building it
// from the database, painting a full 1024x768 viewport and scrolling page by page through
// every row, the painting and scrolling each against a bare QTableView over a model that
// returns the same cells (texts and colours from plain vectors). The ratios are printed at
// the end. Database: SQLite in a temporary folder.

#include "BenchEnv.h"
#include "Database.h"
#include "Schema.h"
#include "SiteSchemas.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "forms/fHolEntry.h"
#include "uConnections.h"
#include "uHolEntry.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace { namespace KESTRUM_UNITY_ID {

// Main fills the database once, builds one planner model from it and copies that model's cells
// into BareModel, so both views draw the same content. The views are reached through g_planner and
// g_bare, which main sets after laying both out alike and before the benchmarks start. The paint
// and scroll functions are templates over those pointers, so the same code times either view,
// while BM_Build reads the database again through g_db. RatioReporter keeps the times by name for
// the ratios at the end.
constexpr int kEmployees = 500;
constexpr int kAbsences = 5000;
const QDate kStart(2026, 1, 1);
const QDate kEnd(2027, 1, 1); // 366 days

Database *g_db = nullptr;

// Ends the program on a failed statement, as timings over incomplete data would mean nothing. The
// query comes by reference, so its error is read after the call that produced the flag.
void check(bool ok, const QSqlQuery &q)
{
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

void createData(Database &db)
{
    TransactionGuard guard(db);
    QSqlQuery m(db.connection());
    check(m.prepare(QStringLiteral("INSERT INTO master (StaffNo, Surname, Forenames) VALUES (?, ?, 'Pat')")), m);
    for (int i = 0; i < kEmployees; ++i) {
        m.bindValue(0, QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0')));
        m.bindValue(1, QStringLiteral("Name%1").arg(i));
        check(m.exec(), m);
    }
    QSqlQuery a(db.connection());
    check(a.prepare(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, ACategory, AAbsType, StartDate, EndDate) VALUES (?, ?, ?, 'Paid', ?, ?)")), a);
    const QStringList categories{QStringLiteral("Holiday"), QStringLiteral("Sick"), QStringLiteral("Training"), QStringLiteral("Other")};
    for (int k = 0; k < kAbsences; ++k) {
        // Spreads the starts over offsets 0 to 359: k = 1 gives 7 February, and k = 10 gives 370 %
        // 360 = 10, 11 January. The latest start is 26 December and the longest absence five days,
        // so all of them lie inside the period.
        const QDate start = kStart.addDays((k * 37) % 360);
        // Each employee gets 5,000 / 500 = 10 absences. From one to the next k grows by 500, which
        // moves the start by 18,500 % 360 = 140 days; the ten starts are therefore at least 20
        // days apart and an employee's absences do not overlap.
        a.bindValue(0, QStringLiteral("S%1").arg(k % kEmployees, 4, 10, QLatin1Char('0')));
        a.bindValue(1, k + 1);
        a.bindValue(2, categories[k % categories.size()]);
        a.bindValue(3, db.dialect().toDriver(QDateTime(start, QTime(0, 0))));
        // The end day is included: k % 5 = 0 makes an absence of one day, k = 7 one of three.
        a.bindValue(4, db.dialect().toDriver(QDateTime(start.addDays(k % 5), QTime(0, 0))));
        check(a.exec(), a);
    }
    guard.commit();
}

// What the planner's build does: the employees, the period, the absences painted.
void buildFromDatabase(THolEntryModel &model)
{
    const holentry::Statement e = holentry::EmployeesStatement(*g_db, QString(), QString());
    QList<THolEntryModel::Employee> employees;
    for (const QVariantList &r : g_db->select(e.sql, e.values).rows)
        employees.append({r.value(0).toString(), QStringLiteral("Pat"), QString()});
    model.setEmployees(employees);
    model.setPeriod(kStart, kEnd);
    const holentry::Statement p = holentry::PaintStatement(kStart, kEnd);
    const ResultSet rs = g_db->select(p.sql, p.values);
    // Columns are looked up by name once, ahead of the row loop, so the order in the statement
    // does not matter.
    const int staff = rs.columnIndex(QStringLiteral("StaffNo")), key = rs.columnIndex(QStringLiteral("IKey")),
              type = rs.columnIndex(QStringLiteral("AAbsType")), category = rs.columnIndex(QStringLiteral("ACategory")),
              start = rs.columnIndex(QStringLiteral("StartDate")), end = rs.columnIndex(QStringLiteral("EndDate"));
    QList<THolEntryModel::Absence> absences;
    for (const QVariantList &r : rs.rows)
        absences.append({r.value(staff).toString(), r.value(key).toInt(), r.value(type).toString(), r.value(category).toString(),
                         r.value(start).toDateTime().date(), r.value(end).toDateTime().date()});
    model.paint(absences);
}

// The same cells from plain vectors.
class BareModel : public QAbstractTableModel
{
public:
    // Copies the cells row by row, so cell (r, c) lies at r * columns + c, which data() relies on:
    // with 366 columns, row 2, column 5 is entry 737. It is a snapshot, so later changes to the
    // planner's model do not reach it.
    explicit BareModel(const THolEntryModel &from)
    {
        rows = from.rowCount();
        columns = from.columnCount();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const QModelIndex i = from.index(r, c);
                texts.append(from.data(i, Qt::DisplayRole).toString());
                colours.append(from.data(i, Qt::BackgroundRole));
            }
        for (int c = 0; c < columns; ++c)
            heads.append(from.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        for (int r = 0; r < rows; ++r)
            names.append(from.headerData(r, Qt::Vertical, Qt::DisplayRole).toString());
    }
    int rowCount(const QModelIndex & = {}) const override { return rows; }
    int columnCount(const QModelIndex & = {}) const override { return columns; }
    // Roles other than text and background get an empty value, which leaves the view to its
    // defaults.
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (role == Qt::DisplayRole)
            return texts[i.row() * columns + i.column()];
        if (role == Qt::BackgroundRole)
            return colours[i.row() * columns + i.column()];
        return {};
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return o == Qt::Horizontal ? heads[s] : names[s];
    }
    int rows = 0, columns = 0;
    QStringList texts, heads, names;
    QList<QVariant> colours;
};

// The templates take the address of these pointers, which is fixed at compile time, and follow it
// only when they run; main can therefore fill them in later.
QTableView *g_planner = nullptr;
QTableView *g_bare = nullptr;

// Both views need the same geometry for a fair ratio. Beside a row header of at least 200 pixels,
// the 1,024 pixels leave room for at most 32 whole columns of 25.
void setUpView(QTableView &view)
{
    view.resize(1024, 768);
    view.horizontalHeader()->setDefaultSectionSize(25);
    view.verticalHeader()->setDefaultSectionSize(22);
    view.verticalHeader()->setMinimumWidth(200);
    view.show();
    // Lets the pending layout finish before any timing, since the scroll bar's range and page step
    // depend on it.
    QApplication::processEvents();
}

// Draws at once into the image without waiting for paint events; the painter ends with the
// function, so the whole drawing is timed.
void paint(QTableView &view, QImage &image)
{
    QPainter p(&image);
    view.render(&p);
}

void BM_Build(benchmark::State &state)
{
    for (auto _ : state) {
        THolEntryModel model;
        buildFromDatabase(model);
        benchmark::DoNotOptimize(model.rowCount());
    }
}

template <QTableView **View>
void BM_Paint(benchmark::State &state)
{
    QImage image(1024, 768, QImage::Format_RGB32);
    for (auto _ : state)
        paint(**View, image);
}

// One iteration is a full pass from the top. With a page step of 30 and a maximum of 470, v runs
// 0, 30 and so on to 450, then 480, which is shown as 470; that last page is painted before the
// loop ends, 17 paintings in all.
template <QTableView **View>
void BM_Scroll(benchmark::State &state)
{
    QImage image(1024, 768, QImage::Format_RGB32);
    QScrollBar *bar = (*View)->verticalScrollBar();
    for (auto _ : state) {
        for (int v = 0;; v += bar->pageStep()) {
            bar->setValue(std::min(v, bar->maximum()));
            paint(**View, image);
            if (v >= bar->maximum())
                break;
        }
    }
}

BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
// Name replaces the name the library would form from the template argument; main looks the time up
// under exactly this text.
BENCHMARK_TEMPLATE(BM_Paint, &g_bare)->Name("BM_PaintBare")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK_TEMPLATE(BM_Paint, &g_planner)->Name("BM_PaintPlanner")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK_TEMPLATE(BM_Scroll, &g_bare)->Name("BM_ScrollBare")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK_TEMPLATE(BM_Scroll, &g_planner)->Name("BM_ScrollPlanner")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    using namespace KESTRUM_UNITY_ID;
    UseProgramTimeZone();
    // Has to be set before QApplication is made, which picks the platform then; a choice already
    // in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kestrum-bench-XXXXXX"));
    qputenv("KESTRUM_WINDOWS_DIR", QFile::encodeName(folder.filePath(QStringLiteral("win"))));
    QDir().mkpath(folder.filePath(QStringLiteral("win")));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RegisterSiteSchemas();
    Database db;
    const QString path = folder.filePath(QStringLiteral("emp"));
    QDir().mkpath(path);
    Database::createStandardDatabase(path);
    db.setDriverName(QStringLiteral("STANDARD"));
    db.params() = {QStringLiteral("PATH=") + path};
    db.open();
    createMissingTables(db, QStringLiteral("Employee"));
    createData(db);
    g_db = &db;
    std::printf("Database: sqlite, %d employees, %d days, %d absences\n", kEmployees, int(kStart.daysTo(kEnd)) + 1, kAbsences);

    THolEntryModel model;
    buildFromDatabase(model);
    BareModel bare(model);
    QTableView planner;
    // Set before setUpView, which gives the column width to whichever header the view holds at
    // that moment.
    planner.setHorizontalHeader(new THolEntryHeader(&planner));
    planner.setModel(&model);
    setUpView(planner);
    QTableView bareView;
    bareView.setModel(&bare);
    setUpView(bareView);
    g_planner = &planner;
    g_bare = &bareView;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *what : {"Paint", "Scroll"}) {
        // Looked up with find, so a benchmark left out by a filter skips its ratio line.
        const auto p = reporter.times.find(std::string("BM_") + what + "Planner");
        const auto b = reporter.times.find(std::string("BM_") + what + "Bare");
        if (p != reporter.times.end() && b != reporter.times.end() && b->second > 0)
            std::printf("Ratio %s (planner / bare QTableView): %.2f  (%.2f ms / %.2f ms)\n", what, p->second / b->second, p->second,
                        b->second);
    }
    g_db = nullptr;
    benchmark::Shutdown();
    return 0;
}
