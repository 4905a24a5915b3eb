// Moving through the employee list on the Employee Details screen, each move running the
// screen's after-scroll work (its data controls showing the row, derived dates, telephone box,
// pay figures with the active pay row, service days), against its lower bound: a bare
// forward-only Qt Sql loop that does the same reads and derivations without the screen and its
// data sets and fills as many plain edits as the screen has data controls on the list (each
// with its column of the row) plus the derived boxes (the row's columns as their types, the age,
// service and time-in-scheme texts, the pay figures with the active pay row read for an employee
// paid by period, the telephone and service-day texts). The attachment list is read only while
// its tab is shown, on neither side. The ratio is printed beside the lower bound at the end, with
// the time of one move. KESTRUM_BENCH_EMPLOYEES sets the number of
// employees; without it the benchmark runs at 1,000 and 10,000 employees (and 100,000 with
// KESTRUM_BENCH_LARGE=1), each size in a process of its own, and repeats each size's ratio at
// the end. Database: SQLite in a
// temporary folder, or Firebird with KESTRUM_BENCH_DB=firebird and the test server's
// variables (KESTRUM_TEST_FIREBIRD = host, KESTRUM_TEST_FIREBIRD_USER,
// KESTRUM_TEST_FIREBIRD_PASSWORD).

#include "BenchEnv.h"
#include "DBDataLink.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "Schema.h"
#include "SiteSchemas.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "forms/fEmpDts.h"
#include "uConnections.h"
#include "uDateText.h"
#include "uEmpDtsCalc.h"
#include "uMessages.h"
#include "Clock.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sys/stat.h>

namespace { namespace KESTRUM_UNITY_ID {

int employeeCount()
{
    const int configured = qEnvironmentVariableIntValue("KESTRUM_BENCH_EMPLOYEES");
    return configured > 0 ? configured : 10000;
}
const int kEmployees = employeeCount();

TfrmEmpDts *g_screen = nullptr;

// The columns the after-scroll work reads.
const QString kSelect = QStringLiteral(
    "SELECT StaffNo, PostName, DOB, DateOfJoin, DateOfLeaving, DatePensionJoin, Spare3, NPay, PayBasis, ContractualHours, "
    "PayPeriod, NServiceDays, HomeTel, WorkTel, MobileTel, FaxTel, PagerNo, EMail, AURL FROM master ORDER BY Surname, Forenames");

void check(bool ok, const QSqlQuery &q)
{
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

void createEmployees(Database &db)
{
    TransactionGuard guard(db);
    QSqlQuery q(db.connection());
    check(q.prepare(QStringLiteral("INSERT INTO master (StaffNo, Surname, Forenames, PostName, DOB, DateOfJoin, DatePensionJoin, Spare3, "
                                   "NPay, PayBasis, ContractualHours, PayPeriod, NServiceDays, HomeTel, WorkTel, EMail) "
                                   "VALUES (?, ?, 'Pat', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
          q);
    QSqlQuery pay(db.connection());
    check(pay.prepare(QStringLiteral("INSERT INTO Payhist (StaffNo, IKey, LActive, MonthlyPay, FromDate) VALUES (?, ?, 'TRUE', ?, ?)")), pay);
    const SqlDialect &dialect = db.dialect();
    const QDateTime base(QDate(1990, 1, 1), QTime(0, 0));
    for (int i = 0; i < kEmployees; ++i) {
        const QString staff = QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'));
        const bool salaried = i % 2 == 0;
        const QVariantList values{staff,
                                  QStringLiteral("Name%1").arg(i, 5, 10, QLatin1Char('0')),
                                  QStringLiteral("Mx P Name%1").arg(i),
                                  dialect.toDriver(base.addDays(-9000 - i)),
                                  dialect.toDriver(base.addDays(i)),
                                  dialect.toDriver(base.addDays(i + 30)),
                                  i % 7 == 0 ? 1.5 : 0.0,
                                  salaried ? 30000.0 + i : 400.0,
                                  salaried ? QStringLiteral("Salary") : QStringLiteral("Shift"),
                                  37.5,
                                  salaried ? QStringLiteral("Monthly") : QString(),
                                  double(1000 + i),
                                  QStringLiteral("01 234 %1").arg(i),
                                  QStringLiteral("01 999 %1").arg(i),
                                  QStringLiteral("p%1@example.org").arg(i)};
        for (int v = 0; v < values.size(); ++v)
            q.bindValue(v, values.at(v));
        check(q.exec(), q);
        if (salaried) {
            pay.bindValue(0, staff);
            pay.bindValue(1, i + 1);
            pay.bindValue(2, 2500.0 + i);
            pay.bindValue(3, dialect.toDriver(base.addDays(i)));
            check(pay.exec(), pay);
        }
    }
    guard.commit();
}

// --- Moving through the list -------------------------------------------------------------

// The columns the screen's data controls show from the list, one per control.
QStringList linkedColumns()
{
    QStringList columns;
    for (const DBDataLink *link : g_screen->findChildren<DBDataLink *>()) {
        if (link->dataSource() == &dmEmpDts->dsEmpDts && !link->dataField().isEmpty())
            columns << link->dataField();
    }
    return columns;
}

void BM_ScrollBare(benchmark::State &state)
{
    QSqlDatabase connection = dmEmpCom->dbsEmp->connection();
    const QDate today = wallclock::today();
    // As many plain edits as the screen has data controls, plus its derived boxes (age, service,
    // time in scheme, service days, pay per period, telephone, heading line), in a shown window.
    const QStringList columns = linkedColumns();
    constexpr int kDerived = 7;
    QWidget window;
    auto *grid = new QGridLayout(&window);
    QList<QLineEdit *> edits;
    for (int i = 0; i < columns.size() + kDerived; ++i) {
        edits << new QLineEdit;
        grid->addWidget(edits.last(), i / 4, i % 4);
    }
    window.show();
    QApplication::processEvents();
    QString select = kSelect;
    select.replace(QStringLiteral(" FROM master"), QStringLiteral(", ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM master"));
    const int firstLinked = 19;
    for (auto _ : state) {
        QSqlQuery q(connection);
        q.setForwardOnly(true);
        check(q.exec(select), q);
        // The active pay row, read per employee as the screen does.
        QSqlQuery pay(connection);
        pay.setForwardOnly(true);
        check(pay.prepare(QStringLiteral("select MonthlyPay from Payhist where StaffNo = ? and upper(LActive) = 'TRUE' "
                                         "order by FromDate desc, IKey desc")),
              pay);
        qint64 sum = 0;
        while (q.next()) {
            // The data controls.
            for (int c = 0; c < columns.size(); ++c)
                edits.at(c)->setText(q.value(firstLinked + c).toString());
            const QString staffNo = q.value(0).toString();
            const QString postName = q.value(1).toString();
            const QDate dob = fieldvalue::parseDateTime(q.value(2).toString()).date();
            const QDate joined = fieldvalue::parseDateTime(q.value(3).toString()).date();
            const QDate left = fieldvalue::parseDateTime(q.value(4).toString()).date();
            const QDate pensionJoin = fieldvalue::parseDateTime(q.value(5).toString()).date();
            QLineEdit *const *derived = edits.constData() + columns.size();
            // The derived dates.
            derived[0]->setText(DateDifferenceText(dob, today));
            derived[1]->setText(LengthOfServiceText(joined, left, today));
            derived[2]->setText(TimeInSchemeText(pensionJoin, left, q.value(6).toString(), today));
            // The pay figures, with the active pay row when the pay has a period.
            const PayFigureTexts figures = PayFigures(q.value(8).toString(), q.value(7).toDouble(), q.value(9).toDouble(),
                                                      q.value(10).toString(), [&] {
                                                          pay.bindValue(0, staffNo);
                                                          check(pay.exec(), pay);
                                                          const double monthly = pay.next() ? pay.value(0).toDouble() : 0.0;
                                                          pay.finish();
                                                          return monthly;
                                                      });
            derived[3]->setText(figures.payCalc);
            sum += figures.perWeekLabel.size();
            // The telephone box (its first slot), the heading line and the service days.
            sum += MessageText(PhoneSlot(0).message).size();
            derived[4]->setText(q.value(12).toString());
            for (int c : {13, 14, 15, 16, 17, 18})
                sum += q.value(c).toString().size();
            derived[5]->setText(staffNo + QStringLiteral(" - ") + postName);
            derived[6]->setText(q.value(11).toString() + QStringLiteral(" Days"));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEmployees);
}

void BM_ScrollScreen(benchmark::State &state)
{
    Query &list = dmEmpDts->qryEmpDts;
    qint64 shown = 0;
    for (auto _ : state) {
        list.close();
        list.open(); // the after-scroll work runs for the first employee
        while (!list.eof()) {
            list.next(); // and for every other
            shown += g_screen->edtService->text().size();
        }
    }
    benchmark::DoNotOptimize(shown);
    state.SetItemsProcessed(state.iterations() * kEmployees);
}

// A move past the rows read halfway down the list after the list's cursor was let go (as after
// a pause of the user): the statement runs again past the rows read.
void BM_MovePastRowsReadAfterPause(benchmark::State &state)
{
    Query &list = dmEmpDts->qryEmpDts;
    const int hold = list.cursorHoldTime();
    list.setCursorHoldTime(0);
    for (auto _ : state) {
        state.PauseTiming();
        list.close();
        list.open();
        list.setRecNo(kEmployees / 2);
        list.setRecNo(list.fetchedRecordCount());
        QTimer wake; // ends a wait with nothing to do
        wake.start(1);
        while (list.cursorOpen())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.ResumeTiming();
        list.next();
    }
    list.setCursorHoldTime(hold);
}

// Adding an employee on the list as opened (the Add button): the new record, with the screen's
// new-record work, and then cancelled. The rows the list then holds are counted.
void BM_AddEmployee(benchmark::State &state)
{
    Query &list = dmEmpDts->qryEmpDts;
    for (auto _ : state) {
        state.PauseTiming();
        list.close();
        list.open();
        state.ResumeTiming();
        list.append();
        state.PauseTiming();
        state.counters["rows_read"] = list.fetchedRecordCount();
        list.cancel();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_MovePastRowsReadAfterPause)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_AddEmployee)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ScrollBare)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ScrollScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
                cpuTimes[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, double> cpuTimes; // the processor time, which a busy machine moves less
};

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    UseProgramTimeZone();
    if (qEnvironmentVariableIsEmpty("KESTRUM_BENCH_EMPLOYEES"))
        return RunEachBenchSize(argc, argv, {QStringLiteral("Moving through"), QStringLiteral("Moving past"), QStringLiteral("Adding")});
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kestrum-bench-XXXXXX"));
    // Settings files of the run's own, away from the user's.
    qputenv("KESTRUM_WINDOWS_DIR", QFile::encodeName(folder.filePath(QStringLiteral("win"))));
    QDir().mkpath(folder.filePath(QStringLiteral("win")));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QString kind = qEnvironmentVariableIsEmpty("KESTRUM_BENCH_DB") ? QStringLiteral("sqlite")
                                                                        : qEnvironmentVariable("KESTRUM_BENCH_DB");
    RegisterSiteSchemas();
    auto empCom = std::make_unique<TdmEmpCom>();
    Database &db = *empCom->dbsEmp;
    QString firebirdLocation, user, password;
    if (kind == QLatin1String("firebird")) {
        const QString host = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD");
        user = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_USER", QStringLiteral("quivren"));
        password = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_PASSWORD", QStringLiteral("pomtalk"));
        ::chmod(QFile::encodeName(folder.path()).constData(), 01777);
        firebirdLocation = host + QLatin1Char(':') + folder.filePath(QStringLiteral("emp.fdb"));
        Database::createFirebirdDatabase(firebirdLocation, user, password);
        db.setDriverName(QStringLiteral("INTRBASE"));
        db.params() = {QStringLiteral("Server Name=") + firebirdLocation, QStringLiteral("User Name=") + user,
                       QStringLiteral("PASSWORD=") + password};
    } else {
        const QString path = folder.filePath(QStringLiteral("emp"));
        QDir().mkpath(path);
        Database::createStandardDatabase(path);
        db.setDriverName(QStringLiteral("STANDARD"));
        db.params() = {QStringLiteral("PATH=") + path};
    }
    db.open();
    SetSystemDatabase(QStringLiteral("Employee"), &db);
    // The system databases the screen reads (rights, hidden staff, schemes, messages), in one file.
    Database system;
    const QString systemPath = folder.filePath(QStringLiteral("system"));
    QDir().mkpath(systemPath);
    Database::createStandardDatabase(systemPath);
    system.setDriverName(QStringLiteral("STANDARD"));
    system.params() = {QStringLiteral("PATH=") + systemPath};
    system.open();
    const QStringList systemAliases{QStringLiteral("Vezoza-VU"), QStringLiteral("Global-Prod"), QStringLiteral("CentralGlobal")};
    for (const QString &alias : systemAliases) {
        createMissingTables(system, alias);
        SetSystemDatabase(alias, &system);
    }
    createMissingTables(db, QStringLiteral("Employee"));
    KESTRUM_UNITY_ID::createEmployees(db);
    std::printf("Database: %s, %d employees\n", qPrintable(kind), KESTRUM_UNITY_ID::kEmployees);

    int status = 0;
    {
        auto hst = std::make_unique<TdmEmpHst>();
        auto dts = std::make_unique<TdmEmpDts>();
        dts->OpenEmployeeList(QString());
        auto *screen = new TfrmEmpDts;
        screen->show();
        QApplication::processEvents();
        KESTRUM_UNITY_ID::g_screen = screen;
        KESTRUM_UNITY_ID::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // The screen followed the list to its last employee.
        if (!screen->edtPostName->text().startsWith(QStringLiteral("S%1").arg(KESTRUM_UNITY_ID::kEmployees - 1, 5, 10, QLatin1Char('0')))) {
            std::fprintf(stderr, "The screen did not follow the list: %s\n", qPrintable(screen->edtPostName->text()));
            status = 1;
        }
        const auto measured = reporter.times.find("BM_ScrollScreen");
        const auto bare = reporter.times.find("BM_ScrollBare");
        if (measured != reporter.times.end() && bare != reporter.times.end() && bare->second > 0)
            std::printf("\nMoving through %d employees: screen %.1f ms (%.3f ms a move), lower bound (bare reads, derivations and %lld edits) %.1f ms "
                        "(%.3f ms a move), ratio %.2f\n",
                        KESTRUM_UNITY_ID::kEmployees, measured->second, measured->second / KESTRUM_UNITY_ID::kEmployees,
                        qlonglong(KESTRUM_UNITY_ID::linkedColumns().size() + 7), bare->second,
                        bare->second / KESTRUM_UNITY_ID::kEmployees, measured->second / bare->second);
        const auto resumed = reporter.times.find("BM_MovePastRowsReadAfterPause");
        if (resumed != reporter.times.end())
            std::printf("Moving past the rows read halfway down %d employees after a pause (the statement run again): %.1f ms\n",
                        KESTRUM_UNITY_ID::kEmployees, resumed->second);
        const auto added = reporter.times.find("BM_AddEmployee");
        if (added != reporter.times.end())
            std::printf("Adding an employee to the list of %d employees: %.1f ms\n", KESTRUM_UNITY_ID::kEmployees, added->second);
        const double measuredCpu = reporter.cpuTimes["BM_ScrollScreen"];
        const double bareCpu = reporter.cpuTimes["BM_ScrollBare"];
        if (bareCpu > 0)
            std::printf("Moving through %d employees, processor time: screen %.3f ms a move, lower bound %.3f ms a move, ratio %.2f\n",
                        KESTRUM_UNITY_ID::kEmployees, measuredCpu / KESTRUM_UNITY_ID::kEmployees, bareCpu / KESTRUM_UNITY_ID::kEmployees,
                        measuredCpu / bareCpu);
        screen->close(); // frees itself
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KESTRUM_UNITY_ID::g_screen = nullptr;
    }
    SetSystemDatabase(QStringLiteral("Employee"), nullptr);
    for (const QString &alias : systemAliases)
        SetSystemDatabase(alias, nullptr);
    empCom.reset();
    if (!firebirdLocation.isEmpty())
        Database::dropFirebirdDatabase(firebirdLocation, user, password);
    benchmark::Shutdown();
    return status;
}
