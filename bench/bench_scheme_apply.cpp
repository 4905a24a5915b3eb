// Applying a holiday scheme to every employee, as the scheme wizard does: the calculation
// library's allowance for each and the writes in batches through the change log. Against its
// lower bound: the same read of the employees, the scheme facts read once and the library's
// own calculation as a plain function, and a prepared update of each employee (checked
// against the values read) in one transaction; once with the same audit lines built plainly
// and appended with one write after the commit (the same work bare), once without them (the
// rows alone). On the first start's site (embedded database) at 1,000 and 10,000 employees;
// the ratios at each size, the audit bytes each side appends and the growth are printed.

#include "HolidayBenchSite.h"
#include "SqlDialect.h"
#include "uSchWiz.h"
#include "uWizEOY.h"

#include <QCoreApplication>

namespace {

const QDate kStart(2026, 1, 1), kEnd(2026, 12, 31);
constexpr int kScheme = 101;

void reset(Database &db)
{
    db.execute(QStringLiteral("UPDATE Master SET ISchemeId = 102, LeaveAllowance = 20"));
}

QStringList everyone(Database &db)
{
    QStringList staff;
    for (const QVariantList &row : db.select(QStringLiteral("SELECT StaffNo FROM Master ORDER BY StaffNo")).rows)
        staff << row.value(0).toString();
    return staff;
}

void runJob(holidaybench::Site &site)
{
    const std::unique_ptr<YearEndAllowances> library = LibraryAllowances();
    ApplyHolidayScheme(site.employee(), site.hr(), kScheme, everyone(site.employee()), kStart, kEnd, site.log(), *library);
}

void runBound(holidaybench::Site &site, bool audited)
{
    Database &db = site.employee();
    const holidaybench::BareAllowances facts(site.hr());
    const QStringList staff = everyone(db);
    const ResultSet master = db.select(QStringLiteral("SELECT StaffNo, ISchemeId, LeaveAllowance, LeaveRemaining, DSchEffDate, DateOfJoin, DateOfLeaving,"
                                                      " ContractEndDate, NWTE, LeaveCF, AGrade, nExtraDays, LeaveTaken FROM Master"));
    QHash<QString, int> byStaffNo;
    for (int i = 0; i < master.rows.size(); ++i)
        byStaffNo.insert(master.rows.at(i).value(0).toString().trimmed(), i);
    const SqlDialect &d = db.dialect();
    QList<QVariantMap> writes;
    writes.reserve(staff.size());
    holidaybench::PlainAuditLines audit;
    const QString head = audited ? holidaybench::PlainAuditLines::head("RM", QStringLiteral("frmSchWiz"), QStringLiteral("Master")) : QString();
    for (const QString &s : staff) {
        const QVariantList &e = master.rows.at(byStaffNo.value(s.trimmed()));
        const double allowance = facts.allowance(kScheme, s, e.value(10).toString(), e.value(8).toDouble(), kEnd, e.value(4), e.value(5),
                                                 e.value(6), e.value(7));
        const double remaining = e.value(9).toDouble() + allowance + e.value(11).toDouble() - e.value(12).toDouble();
        writes.append({{QStringLiteral("s"), e.value(0)}, {QStringLiteral("i"), kScheme}, {QStringLiteral("a"), allowance},
                       {QStringLiteral("r"), remaining}, {QStringLiteral("oi"), e.value(1)}, {QStringLiteral("oa"), e.value(2)},
                       {QStringLiteral("or"), e.value(3)}});
        if (audited) {
            QString line = head;
            holidaybench::PlainAuditLines::modified(line, QStringLiteral("StaffNo"), e.value(0), e.value(0));
            holidaybench::PlainAuditLines::modified(line, QStringLiteral("ISchemeId"), e.value(1), kScheme);
            holidaybench::PlainAuditLines::modified(line, QStringLiteral("LeaveAllowance"), e.value(2), allowance);
            holidaybench::PlainAuditLines::modified(line, QStringLiteral("LeaveRemaining"), e.value(3), remaining);
            audit.lines << line;
        }
    }
    TransactionGuard guard(db);
    db.executeEach(QStringLiteral("UPDATE Master SET ISchemeId = :i, LeaveAllowance = :a, LeaveRemaining = :r WHERE StaffNo = :s AND ")
                       + QStringList{d.nullSafeEqual(QStringLiteral("ISchemeId"), QStringLiteral(":oi")),
                                     d.nullSafeEqual(QStringLiteral("LeaveAllowance"), QStringLiteral(":oa")),
                                     d.nullSafeEqual(QStringLiteral("LeaveRemaining"), QStringLiteral(":or"))}
                             .join(QStringLiteral(" AND ")),
                   writes);
    guard.commit();
    if (audited)
        audit.append(site.log().LogFileName());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    holidaybench::Site site;
    holidaybench::BareReport report{"apply holiday scheme", {}, {}, {}, {}};
    const QString audit = site.log().LogFileName();
    for (const int size : holidaybench::Sizes(false)) {
        site.growTo(size);
        const auto clean = [&site] { reset(site.employee()); };
        qint64 jobBytes = 0, bareBytes = 0;
        const double job = holidaybench::BestMs(3, clean, [&] { jobBytes = holidaybench::AppendedBytes(audit, [&site] { runJob(site); }); });
        const double bare =
            holidaybench::BestMs(3, clean, [&] { bareBytes = holidaybench::AppendedBytes(audit, [&site] { runBound(site, true); }); });
        const double rows = holidaybench::BestMs(3, clean, [&site] { runBound(site, false); });
        report.add(size, job, bare, rows, jobBytes, bareBytes);
    }
    report.growth();
    return 0;
}
