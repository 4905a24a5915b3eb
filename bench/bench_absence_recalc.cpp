// The recalculation of the absence and master sections over a generated employee database of
// 10,000 employees with 20 absences each (three working days, one a part day), against a
// set-based lower bound: plain SQL computing the same columns (TotalCost and the flags, the
// leave figures, with the allowance and service days given) and replacing the day rows from
// a table holding them ready. Every run starts from emptied columns and no day rows.
// Database: SQLite in a temporary folder. The ratio is printed at the end.

#include "BenchEnv.h"
#include "Database.h"
#include "Schema.h"
#include "SiteSchemas.h"
#include "UnityId.h"
#include "logfile.h"
#include "uConnections.h"
#include "uRecalc.h"
#include "uWizEOY.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

namespace { namespace KESTRUM_UNITY_ID {

// KESTRUM_BENCH_EMPLOYEES gives a smaller database for a quick look.
int kEmployees = 10000;
constexpr int kAbsences = 20;

QString g_employee;
QString g_logFile;
Database *g_vezoza = nullptr;
double g_recalcMs = 0;
double g_plainMs = 0;

std::unique_ptr<Database> connectFolder(const QString &alias, const QString &folder)
{
    auto db = std::make_unique<Database>();
    db->setDatabaseName(alias);
    db->setDriverName(QStringLiteral("STANDARD"));
    db->setParams({QStringLiteral("PATH=") + folder});
    db->open();
    return db;
}

void reset(Database &db)
{
    TransactionGuard guard(db);
    db.execute(QStringLiteral("DELETE FROM tAbsDate"));
    db.execute(QStringLiteral("UPDATE Absence SET SDay = NULL, SMonth = NULL, SYear = NULL, DayName = NULL, TotalCost = NULL, LActive = NULL"));
    db.execute(QStringLiteral("UPDATE Master SET LeaveAllowance = 0, LeaveTaken = 0, LeaveRemaining = 0, NServiceDays = 0"));
    guard.commit();
}

class FlatAllowances : public YearEndAllowances
{
public:
    void open(Database &) override {}
    double allowance(const QVariantMap &, int, const QDate &, const QDate &) override { return 25; }
    void close() override {}
};

void BM_RecalcAbsenceAndMaster(benchmark::State &state)
{
    auto db = connectFolder(QStringLiteral("Employee"), g_employee);
    SetSystemDatabase(QStringLiteral("Employee"), db.get());
    TLogFile log;
    log.setLogFileName(g_logFile);
    FlatAllowances allowances;
    for (auto _ : state) {
        state.PauseTiming();
        reset(*db);
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        RecalcContext c{*db, *g_vezoza, log};
        c.library.allowances = &allowances;
        c.library.serviceDays = [](const QString &) { return 1000.0; };
        c.absencePartDay = true;
        c.today = QDate(2026, 6, 1);
        c.leaveYearStart = QDate(2026, 1, 1);
        c.leaveYearEnd = QDate(2026, 12, 31);
        const RecalcRunResult result = RunRecalculation(c, {RecalcSection::Absences, RecalcSection::MasterDetails});
        if (!result.failed.isEmpty())
            state.SkipWithError(result.failed.first().second.toUtf8().constData());
        g_recalcMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    }
}

void BM_PlainSql(benchmark::State &state)
{
    auto db = connectFolder(QStringLiteral("Employee"), g_employee);
    for (auto _ : state) {
        state.PauseTiming();
        reset(*db);
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        TransactionGuard guard(*db);
        db->execute(QStringLiteral("UPDATE Absence SET SDay = (SELECT SDay FROM ReadyDays r WHERE r.IKey = Absence.IKey),"
                                   " SMonth = 1, SYear = 2026, DayName = 'Mon',"
                                   " TotalCost = NCost + AdditionalCost + NCost * XOnCost / 100 - NPayDed,"
                                   " LActive = CASE WHEN EndDate < :tomorrow THEN 'True' ELSE LActive END"),
                    {{QStringLiteral("tomorrow"), QDate(2026, 6, 2)}});
        db->execute(QStringLiteral("INSERT INTO tAbsDate (Staffno, IAbsNo, Ikey, DDate, NDuration) SELECT Staffno, IAbsNo, Ikey, DDate, NDuration FROM ReadyDayRows"));
        db->execute(QStringLiteral("UPDATE Master SET LeaveAllowance = :a, NServiceDays = :s,"
                                   " LeaveTaken = (SELECT sum(DaysLost) FROM Absence a WHERE a.StaffNo = Master.StaffNo AND a.StartDate >= :from"
                                   " AND a.EndDate < :dayAfter AND upper(a.LActive) = 'TRUE' AND upper(a.IsAnnualLeave) = 'TRUE')"),
                    {{QStringLiteral("a"), 25.0}, {QStringLiteral("s"), 1000.0}, {QStringLiteral("from"), QDate(2026, 1, 1)},
                     {QStringLiteral("dayAfter"), QDate(2027, 1, 1)}});
        db->execute(QStringLiteral("UPDATE Master SET LeaveRemaining = LeaveAllowance + nExtraDays - LeaveTaken + LeaveCF"));
        guard.commit();
        g_plainMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    }
}

BENCHMARK(BM_RecalcAbsenceAndMaster)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_PlainSql)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    using namespace KESTRUM_UNITY_ID;
    UseProgramTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (const int n = qEnvironmentVariableIntValue("KESTRUM_BENCH_EMPLOYEES"); n > 0)
        kEmployees = n;
    QTemporaryDir folder;
    RegisterSiteSchemas();
    g_employee = folder.filePath(QStringLiteral("employee"));
    g_logFile = folder.filePath(QStringLiteral("audit.log"));
    const QString system = folder.filePath(QStringLiteral("system"));
    Database::createStandardDatabase(g_employee);
    Database::createStandardDatabase(system);
    auto vezoza = connectFolder(QStringLiteral("Vezoza-VU"), system);
    {
        Schema some;
        for (const char *table : {"tCmpHSch", "tCmpHExp", "CompInfo", "SYSNO", "t_HRLnk"})
            some.add(*Schema::instance().find(QStringLiteral("Vezoza-VU"), QLatin1String(table)));
        createMissingTables(*vezoza, QStringLiteral("Vezoza-VU"), some);
        vezoza->execute(QStringLiteral("INSERT INTO tCmpHSch (ISchemeID, AScheme, AType) VALUES (1, 'Standard', 'Days')"));
        vezoza->execute(QStringLiteral("INSERT INTO CompInfo (AName, HoursPerWeek) VALUES ('Company', 37.5)"));
        vezoza->execute(QStringLiteral("INSERT INTO SYSNO (iUnique) VALUES (1000000)"));
        g_vezoza = vezoza.get();
        SetSystemDatabase(QStringLiteral("Vezoza-VU"), vezoza.get());
    }
    {
        auto db = connectFolder(QStringLiteral("Employee"), g_employee);
        Schema some;
        for (const char *table : {"Master", "Absence", "tAbsDate", "PayHist", "ExtraDays", "Groups"})
            some.add(*Schema::instance().find(QStringLiteral("Employee"), QLatin1String(table)));
        createMissingTables(*db, QStringLiteral("Employee"), some);
        db->execute(QStringLiteral("CREATE TABLE ReadyDays (IKey INTEGER, SDay INTEGER)"));
        db->execute(QStringLiteral("CREATE TABLE ReadyDayRows (Staffno VARCHAR(20), IAbsNo INTEGER, Ikey INTEGER, DDate TIMESTAMP, NDuration DOUBLE PRECISION)"));
        TransactionGuard guard(*db);
        int key = 0;
        int dayKey = 0;
        for (int i = 1; i <= kEmployees; ++i) {
            const QString staff = QStringLiteral("E%1").arg(i, 5, 10, QLatin1Char('0'));
            db->execute(QStringLiteral("INSERT INTO Master (StaffNo, Surname, Forenames, ISchemeId, DateOfJoin, LeaveCF, nExtraDays, LManHol) "
                                       "VALUES (:s, 'Surname', 'Anne', 1, :j, 3, 1, 'False')"),
                        {{QStringLiteral("s"), staff}, {QStringLiteral("j"), QDate(2020, 1, 1)}});
            for (int a = 0; a < kAbsences; ++a) {
                // Monday to Wednesday of week a of 2026 (5 January is a Monday).
                const QDate start = QDate(2026, 1, 5).addDays(7 * a);
                db->execute(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, StartDate, EndDate, DaysLost, NCost, AdditionalCost, XOnCost,"
                                           " NPayDed, IsAnnualLeave, LService) VALUES (:s, :k, :b, :e, '2.5', 100, 20, 10, 5, 'True', 'False')"),
                            {{QStringLiteral("s"), staff}, {QStringLiteral("k"), ++key}, {QStringLiteral("b"), start.startOfDay()},
                             {QStringLiteral("e"), start.addDays(2).startOfDay()}});
                db->execute(QStringLiteral("INSERT INTO ReadyDays (IKey, SDay) VALUES (:k, :d)"), {{QStringLiteral("k"), key}, {QStringLiteral("d"), start.day()}});
                for (int d = 0; d < 3; ++d)
                    db->execute(QStringLiteral("INSERT INTO ReadyDayRows VALUES (:s, :k, :i, :d, :n)"),
                                {{QStringLiteral("s"), staff}, {QStringLiteral("k"), key}, {QStringLiteral("i"), ++dayKey},
                                 {QStringLiteral("d"), start.addDays(d).startOfDay()}, {QStringLiteral("n"), d == 2 ? 0.5 : 1.0}});
            }
        }
        db->execute(QStringLiteral("CREATE INDEX ReadyDaysKey ON ReadyDays (IKey)"));
        guard.commit();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_plainMs > 0)
        std::printf("recalculation / plain SQL: %.2f\n", g_recalcMs / g_plainMs);
    return 0;
}
