// The holiday year end of one employee database, as the wizard runs it: the review and the
// archive of the closing figures (EmpEOY, through the change log) and the roll into the next
// leave year with the calculation library's allowance for each employee. Against its lower
// bound: the same reads (the employees, extra days and leave booked in the new year, the
// schemes, their bands, the grades and the leave year once), the library's own calculation
// of each allowance as a plain function, and the same writes bare (a prepared insert of
// each archive row and a prepared update of each employee's leave columns, checked against
// the values read, in one transaction). On the first start's site (embedded database) at
// 1,000 and 10,000 employees, 100,000 with KESTRUM_BENCH_LARGE=1; the ratio at each size and
// the growth are printed.

#include "HolidayBenchSite.h"
#include "SqlDialect.h"
#include "uHolCalc.h"
#include "uLeave.h"
#include "uSysNo.h"
#include "uWizEOY.h"

#include <QCoreApplication>

namespace {

const QDate kStart(2026, 1, 1), kEnd(2026, 12, 31), kNextStart(2027, 1, 1), kNextEnd(2027, 12, 31);

void reset(Database &db)
{
    TransactionGuard guard(db);
    db.execute(QStringLiteral("DELETE FROM EmpEOY"));
    db.execute(QStringLiteral("DELETE FROM EmpEOYRoll"));
    db.execute(QStringLiteral("UPDATE Master SET LeaveAllowance = 20, LeaveTaken = 3, LeaveCF = 2, nExtraDays = 0,"
                              " LeaveRemaining = CAST(substr(StaffNo, 2) AS INTEGER) % 13 - 2"));
    guard.commit();
}

void runJob(holidaybench::Site &site)
{
    const YearEndSchemes schemes = ReadYearEndSchemes(site.hr());
    const YearEndPeriod period{kStart, kEnd};
    WriteYearEndArchive(site.employee(), BuildYearEndReview(site.employee(), schemes, period, true), period, site.log());
    const std::unique_ptr<YearEndAllowances> library = LibraryAllowances();
    RollHolidayYear(site.employee(), schemes, kNextStart, kNextEnd, site.log(), *library);
}

void runBound(holidaybench::Site &site)
{
    Database &db = site.employee();
    Database &hr = site.hr();
    const holidaybench::BareAllowances facts(hr);
    // The employees and their figures in the new year.
    QHash<QString, double> extra, taken;
    for (const QVariantList &x : db.select(QStringLiteral("SELECT staffno, sum(NEXTRA) FROM EXTRADAYS WHERE DEXTRA >= :f AND DEXTRA < :t GROUP BY staffno"),
                                           {{QStringLiteral("f"), QDateTime(kNextStart, QTime(0, 0))}, {QStringLiteral("t"), QDateTime(kNextEnd.addDays(1), QTime(0, 0))}})
                                 .rows)
        extra.insert(x.value(0).toString().trimmed().toUpper(), x.value(1).toDouble());
    for (const QVariantList &x : db.select(QStringLiteral("SELECT StaffNo, sum(DaysLost) FROM Absence WHERE StartDate >= :f AND EndDate < :t"
                                                          " AND upper(LActive) = 'TRUE' AND upper(IsAnnualLeave) = 'TRUE' GROUP BY StaffNo"),
                                           {{QStringLiteral("f"), QDateTime(kNextStart, QTime(0, 0))}, {QStringLiteral("t"), QDateTime(kNextEnd.addDays(1), QTime(0, 0))}})
                                 .rows)
        taken.insert(x.value(0).toString().trimmed().toUpper(), x.value(1).toDouble());
    const ResultSet master = db.select(QStringLiteral("SELECT StaffNo, ISchemeId, LManHol, LeaveAllowance, LeaveTaken, LeaveCF, nExtraDays, LeaveRemaining,"
                                                      " DSchEffDate, DateOfJoin, DateOfLeaving, ContractEndDate, AGrade, NWTE FROM Master ORDER BY StaffNo"));
    const int first = NextSystemNumbers(QStringLiteral("iUnique"), int(master.rows.size()));
    const SqlDialect &d = db.dialect();
    QStringList checks;
    for (const char *c : {"LeaveAllowance", "LeaveTaken", "LeaveCF", "nExtraDays", "LeaveRemaining"})
        checks << d.nullSafeEqual(QLatin1String(c), QStringLiteral(":o") + QLatin1String(c));
    QList<QVariantMap> archive, roll;
    archive.reserve(master.rows.size());
    roll.reserve(master.rows.size());
    const QString name = YearEndPeriodName(kStart, kEnd);
    int key = first;
    for (const QVariantList &e : master.rows) {
        const QString staffNo = e.value(0).toString().trimmed();
        const int scheme = e.value(1).toInt();
        archive.append({{QStringLiteral("s"), e.value(0)}, {QStringLiteral("k"), key++}, {QStringLiteral("an"), facts.schemes.value(scheme).name},
                        {QStringLiteral("ak"), scheme}, {QStringLiteral("pn"), name}, {QStringLiteral("ps"), QDateTime(kStart, QTime(0, 0))},
                        {QStringLiteral("pe"), QDateTime(kEnd, QTime(0, 0))}, {QStringLiteral("x"), e.value(6)}, {QStringLiteral("cf"), e.value(5)},
                        {QStringLiteral("a"), e.value(3)}, {QStringLiteral("u"), e.value(4)}, {QStringLiteral("r"), e.value(7)}});
        double allowance = 0, carry = 0;
        if (facts.schemes.contains(scheme)) {
            carry = CarryForwardOf(facts.carryOver.value(scheme), facts.cap.value(scheme), e.value(7).toDouble());
            if (facts.variable.value(scheme) && e.value(2).toString().trimmed().toUpper() == QLatin1String("TRUE"))
                allowance = e.value(3).toDouble();
            else
                allowance = facts.allowance(scheme, staffNo, e.value(12).toString(), e.value(13).toDouble(), kNextEnd, e.value(8), e.value(9),
                                            e.value(10), e.value(11));
        }
        const double x = extra.value(staffNo.toUpper()), t = taken.value(staffNo.toUpper());
        roll.append({{QStringLiteral("s"), e.value(0)}, {QStringLiteral("a"), allowance}, {QStringLiteral("t"), t}, {QStringLiteral("c"), carry},
                     {QStringLiteral("x"), x}, {QStringLiteral("r"), LeaveRemainingOf(allowance, x, t, carry)},
                     {QStringLiteral("oLeaveAllowance"), e.value(3)}, {QStringLiteral("oLeaveTaken"), e.value(4)}, {QStringLiteral("oLeaveCF"), e.value(5)},
                     {QStringLiteral("onExtraDays"), e.value(6)}, {QStringLiteral("oLeaveRemaining"), e.value(7)}});
    }
    TransactionGuard guard(db);
    db.executeEach(QStringLiteral("INSERT INTO EmpEOY (STAFFNO, IKEY, AllowanceName, AllowanceKey, periodName, PeriodStart, PeriodEnd, extradays,"
                                  " CarryForward, Allowance, AllowanceUsed, Allowanceremaining) VALUES (:s, :k, :an, :ak, :pn, :ps, :pe, :x, :cf, :a, :u, :r)"),
                   archive);
    db.executeEach(QStringLiteral("UPDATE Master SET LeaveAllowance = :a, LeaveTaken = :t, LeaveCF = :c, nExtraDays = :x, LeaveRemaining = :r"
                                  " WHERE StaffNo = :s AND ")
                       + checks.join(QStringLiteral(" AND ")),
                   roll);
    db.execute(QStringLiteral("INSERT INTO EmpEOYRoll (LeaveYearEnd, RolledOn) VALUES (:e, :n)"),
               {{QStringLiteral("e"), QDateTime(kNextEnd, QTime(0, 0))}, {QStringLiteral("n"), QDateTime::currentDateTime()}});
    guard.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    holidaybench::Site site;
    holidaybench::Report report{"holiday year end", {}, {}, {}};
    // The tables the first run would create.
    runJob(site);
    for (const int size : holidaybench::Sizes(true)) {
        site.growTo(size);
        const int runs = size >= 100000 ? 1 : 3;
        const auto clean = [&site] { reset(site.employee()); };
        const double job = holidaybench::BestMs(runs, clean, [&site] { runJob(site); });
        const double bound = holidaybench::BestMs(runs, clean, [&site] { runBound(site); });
        report.add(size, job, bound);
    }
    report.growth();
    return 0;
}
