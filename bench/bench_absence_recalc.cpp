// The recalculation wizard's absence and master sections, as the wizard runs them: the day
// rows, costs and flags of every absence, then each employee's post name, age, leave
// figures with the calculation library's allowance, service days and employee register row
// (every register row out of date, so each is written). Against their lower bounds: the same
// reads in set queries, the same plain rules (the day-row builder, the library's allowance
// with the scheme facts read once, the service-days rule) and the writes as prepared
// statements in one transaction per database. On the first start's site (embedded
// database) at 1,000 and 10,000 employees, 100,000 with KESTRUM_BENCH_LARGE=1; the ratio at
// each size and the growth are printed. KESTRUM_BENCH_NO_KEY_INDEX=1 drops the register's
// index on the staff number without case, to see the wizard without it.

#include "HolidayBenchSite.h"
#include "SqlDialect.h"
#include "uHolSettings.h"
#include "uRecalc.h"
#include "uEmpDtsRules.h"
#include "uShared.h"
#include "uWizEOY.h"

#include <QCoreApplication>

namespace {

const QDate kStart(2026, 1, 1), kEnd(2026, 12, 31), kToday(2026, 12, 20);

void resetAbsences(holidaybench::Site &site)
{
    TransactionGuard guard(site.employee());
    site.employee().execute(QStringLiteral("DELETE FROM tAbsDate"));
    site.employee().execute(QStringLiteral("UPDATE Absence SET SDay = NULL, SMonth = NULL, SYear = NULL, DayName = NULL, TotalCost = NULL"));
    guard.commit();
}

void resetMaster(holidaybench::Site &site)
{
    site.employee().execute(QStringLiteral("UPDATE Master SET PostName = NULL, SAge = NULL, LeaveAllowance = 20, LeaveTaken = 3,"
                                           " LeaveRemaining = NULL, NServiceDays = NULL"));
    site.hr().execute(QStringLiteral("UPDATE t_HRLnk SET AName = 'Out of date'"));
}

RecalcContext context(holidaybench::Site &site)
{
    RecalcContext c{site.employee(), site.hr(), site.log()};
    c.absencePartDay = true;
    c.today = kToday;
    c.leaveYearStart = kStart;
    c.leaveYearEnd = kEnd;
    return c;
}

void runAbsences(holidaybench::Site &site)
{
    RecalcContext c = context(site);
    RecalcAbsences(c);
}

void runMaster(holidaybench::Site &site)
{
    RecalcLibraryObjects objects = LibraryRecalcObjects();
    RecalcContext c = context(site);
    c.library = objects.library;
    RecalcMasterDetails(c);
}

void boundAbsences(holidaybench::Site &site)
{
    Database &db = site.employee();
    QHash<int, RecalcScheme> schemes;
    for (const QVariantList &s : site.hr().select(QStringLiteral("SELECT ISchemeID, AType, lIncludeWeekends, LIncludeExceptions FROM tCmpHSch")).rows)
        schemes.insert(s.value(0).toInt(), {s.value(2).toString().toUpper().startsWith(QLatin1Char('T')),
                                            s.value(3).toString().toUpper().startsWith(QLatin1Char('T')), s.value(1).toString().trimmed()});
    QHash<QString, QPair<int, double>> employees;
    for (const QVariantList &e : db.select(QStringLiteral("SELECT StaffNo, ISchemeId, ContractualHours FROM Master")).rows)
        employees.insert(e.value(0).toString().trimmed(), {e.value(1).toInt(), e.value(2).toDouble()});
    const ResultSet absences = db.select(QStringLiteral("SELECT StaffNo, IKey, StartDate, EndDate, DaysLost, NCost, AdditionalCost, XOnCost, NPayDed"
                                                        " FROM Absence ORDER BY StaffNo, IKey"));
    QList<QVariantMap> updates, days;
    int dayKey = 0;
    for (const QVariantList &a : absences.rows) {
        const QString staffNo = a.value(0).toString().trimmed();
        const QDate start = a.value(2).toDateTime().date(), end = a.value(3).toDateTime().date();
        updates.append({{QStringLiteral("s"), a.value(0)}, {QStringLiteral("k"), a.value(1)}, {QStringLiteral("d"), start.day()},
                        {QStringLiteral("m"), start.month()}, {QStringLiteral("y"), start.year()}, {QStringLiteral("n"), RecalcDayName(start)},
                        {QStringLiteral("c"), vasselin::CalcTotalCost(a.value(5).toDouble(), a.value(6).toDouble(), a.value(7).toDouble(),
                                                                      a.value(8).toDouble())}});
        const auto employee = employees.value(staffNo);
        for (const vasselin::DayRow &r : RebuildAbsenceDays(schemes.value(employee.first), employee.second, true, {}, start, end, a.value(4).toString()))
            days.append({{QStringLiteral("s"), a.value(0)}, {QStringLiteral("a"), a.value(1)}, {QStringLiteral("k"), ++dayKey},
                         {QStringLiteral("d"), QDateTime(r.date, QTime(0, 0))}, {QStringLiteral("n"), r.duration}});
    }
    TransactionGuard guard(db);
    db.executeEach(QStringLiteral("UPDATE Absence SET SDay = :d, SMonth = :m, SYear = :y, DayName = :n, TotalCost = :c"
                                  " WHERE StaffNo = :s AND IKey = :k AND SDay IS NULL AND TotalCost IS NULL"),
                   updates);
    db.executeEach(QStringLiteral("INSERT INTO tAbsDate (Staffno, IAbsNo, Ikey, DDate, NDuration) VALUES (:s, :a, :k, :d, :n)"), days);
    guard.commit();
}

void boundMaster(holidaybench::Site &site)
{
    Database &db = site.employee();
    const holidaybench::BareAllowances facts(site.hr());
    QHash<QString, double> taken, deduct;
    for (const QVariantList &t : db.select(QStringLiteral("SELECT StaffNo, sum(DaysLost) FROM Absence WHERE StartDate >= :f AND EndDate < :t"
                                                          " AND upper(LActive) = 'TRUE' AND upper(IsAnnualLeave) = 'TRUE' GROUP BY StaffNo"),
                                           {{QStringLiteral("f"), QDateTime(kStart, QTime(0, 0))}, {QStringLiteral("t"), QDateTime(kEnd.addDays(1), QTime(0, 0))}})
                                 .rows)
        taken.insert(t.value(0).toString().trimmed(), t.value(1).toDouble());
    for (const QVariantList &t : db.select(QStringLiteral("SELECT StaffNo, sum(DaysLost) FROM Absence WHERE upper(LActive) = 'TRUE'"
                                                          " AND upper(LService) = 'TRUE' GROUP BY StaffNo"))
                                 .rows)
        deduct.insert(t.value(0).toString().trimmed(), t.value(1).toDouble());
    const ResultSet master = db.select(QStringLiteral("SELECT StaffNo, ATitle, Forenames, Surname, DOB, ISchemeId, DSchEffDate, DateOfJoin, DateOfLeaving,"
                                                      " ContractEndDate, NWTE, AGrade, LeaveCF, nExtraDays, LManHol, LeaveAllowance, Gender FROM Master"));
    const QDateTime now = QDateTime(kToday, QTime(12, 0));
    QList<QVariantMap> writes, links;
    for (const QVariantList &e : master.rows) {
        const QString staffNo = e.value(0).toString().trimmed();
        const QString postName = StandardPostName(e.value(1).toString(), e.value(2).toString(), e.value(3).toString());
        const QDate dob = e.value(4).toDateTime().date();
        double allowance = e.value(15).toDouble();
        if (!e.value(14).toString().toUpper().startsWith(QLatin1Char('T')))
            allowance = facts.allowance(e.value(5).toInt(), staffNo, e.value(11).toString(), e.value(10).toDouble(), kEnd, e.value(6), e.value(7),
                                        e.value(8), e.value(9));
        const double t = taken.value(staffNo);
        writes.append({{QStringLiteral("s"), e.value(0)}, {QStringLiteral("p"), postName}, {QStringLiteral("g"), AgeInYears(dob, kToday)},
                       {QStringLiteral("e"), e.value(6).isNull() ? e.value(7) : e.value(6)}, {QStringLiteral("a"), allowance},
                       {QStringLiteral("t"), t}, {QStringLiteral("r"), LeaveRemainingOf(allowance, e.value(13).toDouble(), t, e.value(12).toDouble())},
                       {QStringLiteral("v"), vasselin::ServiceDaysFrom(e.value(7).toDateTime(), e.value(8).toDateTime(), now, deduct.value(staffNo))}});
        links.append({{QStringLiteral("s"), staffNo}, {QStringLiteral("n"), postName}, {QStringLiteral("f"), e.value(2)}, {QStringLiteral("l"), e.value(3)},
                      {QStringLiteral("x"), e.value(16)}, {QStringLiteral("b"), QDateTime(dob, QTime(0, 0))}});
    }
    TransactionGuard links_(site.hr());
    site.hr().executeEach(QStringLiteral("UPDATE t_HRLnk SET AName = :n, aForeNames = :f, aSurname = :l, AGender = :x, DDOB = :b WHERE STAFFNO = :s"),
                          links);
    links_.commit();
    TransactionGuard guard(db);
    db.executeEach(QStringLiteral("UPDATE Master SET PostName = :p, SAge = :g, DSchEffDate = :e, LeaveAllowance = :a, LeaveTaken = :t,"
                                  " LeaveRemaining = :r, NServiceDays = :v WHERE StaffNo = :s AND PostName IS NULL AND NServiceDays IS NULL"),
                   writes);
    guard.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    holidaybench::Site site;
    if (!qEnvironmentVariableIsEmpty("KESTRUM_BENCH_NO_KEY_INDEX"))
        site.hr().execute(QStringLiteral("DROP INDEX idx_hrlnk_staffno_upper"));
    holidaybench::Report absences{"recalculation: absences", {}, {}, {}};
    holidaybench::Report master{"recalculation: master", {}, {}, {}};
    for (const int size : holidaybench::Sizes(true)) {
        site.growTo(size);
        const int runs = size >= 100000 ? 1 : 3;
        const auto cleanAbsences = [&site] { resetAbsences(site); };
        const auto cleanMaster = [&site] { resetMaster(site); };
        absences.add(size, holidaybench::BestMs(runs, cleanAbsences, [&site] { runAbsences(site); }),
                     holidaybench::BestMs(runs, cleanAbsences, [&site] { boundAbsences(site); }));
        master.add(size, holidaybench::BestMs(runs, cleanMaster, [&site] { runMaster(site); }),
                   holidaybench::BestMs(runs, cleanMaster, [&site] { boundMaster(site); }));
    }
    absences.growth();
    master.growth();
    return 0;
}
