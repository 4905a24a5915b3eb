// The recalculation wizard's absence and master sections, as the wizard runs them: the day
// rows, costs and flags of every absence, then each employee's post name, age, leave
// figures with the calculation library's allowance, service days and employee register row
// (every register row out of date, so each is written). Against their lower bounds: the same
// reads in set queries, the same plain rules (the day-row builder, the library's allowance
// with the scheme facts read once, the service-days rule) and the writes as prepared
// statements in one transaction per database; once with the same audit lines built plainly and
// appended with one write after the commit (the same work bare: the same columns written, the
// day rows keyed from the system numbers), once without them (the rows alone). On the first
// start's site (embedded database) at 1,000 and 10,000 employees, 100,000 with
// KESTRUM_BENCH_LARGE=1; the ratios at each size, the audit bytes each side appends and the
// growth are printed. KESTRUM_BENCH_NO_KEY_INDEX=1 drops the register's
// index on the staff number without case, to see the wizard without it.

#include "HolidayBenchSite.h"
#include "Aliases.h"
#include "Clock.h"
#include "uConnections.h"
#include "SqlDialect.h"
#include "uHolSettings.h"
#include "uRecalc.h"
#include "uEmpDtsRules.h"
#include "uShared.h"
#include "uSysNo.h"
#include "uWizEOY.h"

#include <QCoreApplication>

namespace {

const QDate kStart(2026, 1, 1), kEnd(2026, 12, 31), kToday(2026, 12, 20);

// The system number counter as it stood before the first run: each run takes its day-row keys
// from the same number, so the job's and the bound's lines carry keys of the same length.
QVariant g_firstKey;

void resetAbsences(holidaybench::Site &site)
{
    Database &system = RequireSystemDatabase(aliases::VezozaVU());
    if (g_firstKey.isNull())
        g_firstKey = system.scalar(QStringLiteral("SELECT iUnique FROM SYSNO"));
    system.execute(QStringLiteral("UPDATE SYSNO SET iUnique = :n"), {{QStringLiteral("n"), g_firstKey}});
    TransactionGuard guard(site.employee());
    site.employee().execute(QStringLiteral("DELETE FROM tAbsDate"));
    site.employee().execute(QStringLiteral("UPDATE Absence SET SDay = NULL, SMonth = NULL, SYear = NULL, DayName = NULL, TotalCost = NULL"));
    guard.commit();
}

void resetMaster(holidaybench::Site &site)
{
    // Every column the section writes back as the site made it, so that each side finds the
    // same stored values (the grade as the site gave it; the section sets it from the pay).
    site.employee().execute(QStringLiteral("UPDATE Master SET PostName = NULL, SAge = NULL, DSchEffDate = NULL, LeaveAllowance = 20, LeaveTaken = 3,"
                                           " LeaveRemaining = NULL, NServiceDays = NULL,"
                                           " AGrade = CASE WHEN CAST(substr(StaffNo, 2) AS INTEGER) % 2 = 1 THEN 'G1' ELSE 'G2' END"));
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

bool trueText(const QVariant &value)
{
    return value.toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

// With `audited`: every column the wizard writes, the day rows keyed from the system numbers,
// and the audit lines.
void boundAbsences(holidaybench::Site &site, bool audited)
{
    Database &db = site.employee();
    QHash<int, RecalcScheme> schemes;
    for (const QVariantList &s : site.hr().select(QStringLiteral("SELECT ISchemeID, AType, lIncludeWeekends, LIncludeExceptions FROM tCmpHSch")).rows)
        schemes.insert(s.value(0).toInt(), {s.value(2).toString().toUpper().startsWith(QLatin1Char('T')),
                                            s.value(3).toString().toUpper().startsWith(QLatin1Char('T')), s.value(1).toString().trimmed()});
    QHash<QString, QPair<int, double>> employees;
    for (const QVariantList &e : db.select(QStringLiteral("SELECT StaffNo, ISchemeId, ContractualHours FROM Master")).rows)
        employees.insert(e.value(0).toString().trimmed(), {e.value(1).toInt(), e.value(2).toDouble()});
    const ResultSet absences = db.select(QStringLiteral("SELECT StaffNo, IKey, StartDate, EndDate, DaysLost, NCost, AdditionalCost, XOnCost, NPayDed,"
                                                        " SDay, SMonth, SYear, DayName, TotalCost, IsAnnualLeave, LService, LActive"
                                                        " FROM Absence ORDER BY StaffNo, IKey"));
    const QStringList columns{QStringLiteral("SDay"),          QStringLiteral("SMonth"),  QStringLiteral("SYear"),
                              QStringLiteral("DayName"),       QStringLiteral("TotalCost"), QStringLiteral("IsAnnualLeave"),
                              QStringLiteral("LService"),      QStringLiteral("LActive")};
    const QStringList dayColumns{QStringLiteral("Staffno"), QStringLiteral("IAbsNo"), QStringLiteral("Ikey"), QStringLiteral("DDate"),
                                 QStringLiteral("NDuration")};
    QList<QVariantMap> updates, days;
    QList<QList<vasselin::DayRow>> rebuilt;
    int dayRows = 0;
    for (const QVariantList &a : absences.rows) {
        const QString staffNo = a.value(0).toString().trimmed();
        const auto employee = employees.value(staffNo);
        rebuilt.append(RebuildAbsenceDays(schemes.value(employee.first), employee.second, true, {}, a.value(2).toDateTime().date(),
                                          a.value(3).toDateTime().date(), a.value(4).toString()));
        dayRows += int(rebuilt.last().size());
    }
    int dayKey = audited && dayRows > 0 ? NextSystemNumbers(QStringLiteral("iUnique"), dayRows) : 1;
    holidaybench::PlainAuditLines audit;
    const QString absenceHead = audited ? holidaybench::PlainAuditLines::head("RM", QStringLiteral("frmRecalc"), QStringLiteral("Absence")) : QString();
    const QString dayHead = audited ? holidaybench::PlainAuditLines::head("RI", QStringLiteral("frmRecalc"), QStringLiteral("tAbsDate")) : QString();
    for (int i = 0; i < absences.rows.size(); ++i) {
        const QVariantList &a = absences.rows.at(i);
        const QString staffNo = a.value(0).toString().trimmed();
        const QDate start = a.value(2).toDateTime().date(), end = a.value(3).toDateTime().date();
        const QVariant annual = trueText(a.value(14)) ? a.value(14) : QVariant(QStringLiteral("False"));
        const QVariant service = trueText(a.value(15)) ? a.value(15) : QVariant(QStringLiteral("False"));
        const QVariant active = trueText(a.value(16)) || !end.isValid() || end > kToday ? a.value(16) : QVariant(QStringLiteral("True"));
        const QVariant values[] = {start.day(), start.month(), start.year(), RecalcDayName(start),
                                   vasselin::CalcTotalCost(a.value(5).toDouble(), a.value(6).toDouble(), a.value(7).toDouble(), a.value(8).toDouble()),
                                   annual, service, active};
        updates.append({{QStringLiteral("s"), a.value(0)}, {QStringLiteral("k"), a.value(1)}, {QStringLiteral("d"), values[0]},
                        {QStringLiteral("m"), values[1]}, {QStringLiteral("y"), values[2]}, {QStringLiteral("n"), values[3]},
                        {QStringLiteral("c"), values[4]}, {QStringLiteral("a"), values[5]}, {QStringLiteral("v"), values[6]},
                        {QStringLiteral("t"), values[7]}});
        if (audited) {
            QString line = absenceHead;
            holidaybench::PlainAuditLines::modified(line, QStringLiteral("StaffNo"), a.value(0), a.value(0));
            holidaybench::PlainAuditLines::modified(line, QStringLiteral("IKey"), a.value(1), a.value(1));
            for (int c = 0; c < columns.size(); ++c)
                holidaybench::PlainAuditLines::modified(line, columns.at(c), a.value(9 + c), values[c]);
            audit.lines << line;
        }
        for (const vasselin::DayRow &r : rebuilt.at(i)) {
            const QVariant row[] = {staffNo, a.value(1), dayKey++, r.date.startOfDay(), r.duration};
            days.append({{QStringLiteral("s"), row[0]}, {QStringLiteral("a"), row[1]}, {QStringLiteral("k"), row[2]},
                         {QStringLiteral("d"), row[3]}, {QStringLiteral("n"), row[4]}});
            if (audited) {
                QString line = dayHead;
                for (int c = 0; c < dayColumns.size(); ++c)
                    holidaybench::PlainAuditLines::inserted(line, dayColumns.at(c), row[c]);
                audit.lines << line;
            }
        }
    }
    TransactionGuard guard(db);
    db.executeEach(audited ? QStringLiteral("UPDATE Absence SET SDay = :d, SMonth = :m, SYear = :y, DayName = :n, TotalCost = :c, IsAnnualLeave = :a,"
                                            " LService = :v, LActive = :t WHERE StaffNo = :s AND IKey = :k AND SDay IS NULL AND TotalCost IS NULL")
                           : QStringLiteral("UPDATE Absence SET SDay = :d, SMonth = :m, SYear = :y, DayName = :n, TotalCost = :c"
                                            " WHERE StaffNo = :s AND IKey = :k AND SDay IS NULL AND TotalCost IS NULL"),
                   updates);
    db.executeEach(QStringLiteral("INSERT INTO tAbsDate (Staffno, IAbsNo, Ikey, DDate, NDuration) VALUES (:s, :a, :k, :d, :n)"), days);
    guard.commit();
    if (audited)
        audit.append(site.log().LogFileName());
}

// With `audited`: the wizard's reads of the pay records and extra days too, every column it
// writes (the pay columns from the latest active pay record), and the audit lines.
void boundMaster(holidaybench::Site &site, bool audited)
{
    Database &db = site.employee();
    const holidaybench::BareAllowances facts(site.hr());
    QHash<QString, double> taken, deduct, extra;
    for (const QVariantList &t : db.select(QStringLiteral("SELECT StaffNo, sum(DaysLost) FROM Absence WHERE StartDate >= :f AND EndDate < :t"
                                                          " AND upper(LActive) = 'TRUE' AND upper(IsAnnualLeave) = 'TRUE' GROUP BY StaffNo"),
                                           {{QStringLiteral("f"), QDateTime(kStart, QTime(0, 0))}, {QStringLiteral("t"), QDateTime(kEnd.addDays(1), QTime(0, 0))}})
                                 .rows)
        taken.insert(t.value(0).toString().trimmed(), t.value(1).toDouble());
    for (const QVariantList &t : db.select(QStringLiteral("SELECT StaffNo, sum(DaysLost) FROM Absence WHERE upper(LActive) = 'TRUE'"
                                                          " AND upper(LService) = 'TRUE' GROUP BY StaffNo"))
                                 .rows)
        deduct.insert(t.value(0).toString().trimmed(), t.value(1).toDouble());
    QHash<QString, QVariantList> pay;
    if (audited) {
        for (const QVariantList &p : db.select(QStringLiteral("SELECT StaffNo, PayBasis, PayPeriod, NPay, ContractualHours, AllowOvertime, AGrade, Pension,"
                                                              " ACurrency, APoint FROM PayHist WHERE upper(LActive) = 'TRUE'"
                                                              " ORDER BY StaffNo, FromDate DESC, IKey DESC"))
                                       .rows)
            if (!pay.contains(p.value(0).toString().trimmed()))
                pay.insert(p.value(0).toString().trimmed(), p.mid(1));
        for (const QVariantList &x : db.select(QStringLiteral("SELECT staffno, sum(NEXTRA) FROM EXTRADAYS WHERE DEXTRA >= :f AND DEXTRA < :t GROUP BY staffno"),
                                               {{QStringLiteral("f"), QDateTime(kStart, QTime(0, 0))},
                                                {QStringLiteral("t"), QDateTime(kEnd.addDays(1), QTime(0, 0))}})
                                     .rows)
            extra.insert(x.value(0).toString().trimmed(), x.value(1).toDouble());
    }
    // The columns the wizard writes, read for their old values after the inputs.
    const QStringList columns{QStringLiteral("PostName"),  QStringLiteral("SAge"),         QStringLiteral("DSchEffDate"),
                              QStringLiteral("LeaveAllowance"), QStringLiteral("NExtraDays"), QStringLiteral("LeaveTaken"),
                              QStringLiteral("LeaveRemaining"), QStringLiteral("NServiceDays"), QStringLiteral("PayBasis"),
                              QStringLiteral("PayPeriod"), QStringLiteral("NPay"),         QStringLiteral("ContractualHours"),
                              QStringLiteral("AllowOvertime"), QStringLiteral("AGrade"),   QStringLiteral("Spare4"),
                              QStringLiteral("ACurrency"), QStringLiteral("PointOnScale")};
    constexpr int kOld = 17;
    const ResultSet master = db.select(QStringLiteral("SELECT StaffNo, ATitle, Forenames, Surname, DOB, ISchemeId, DSchEffDate, DateOfJoin, DateOfLeaving,"
                                                      " ContractEndDate, NWTE, AGrade, LeaveCF, nExtraDays, LManHol, LeaveAllowance, Gender")
                                       + (audited ? QStringLiteral(", ") + columns.join(QStringLiteral(", ")) : QString()) + QStringLiteral(" FROM Master"));
    // The service days as the library counts them (to this moment) when audited.
    const QDateTime now = audited ? wallclock::now() : QDateTime(kToday, QTime(12, 0));
    QList<QVariantMap> writes, links;
    holidaybench::PlainAuditLines audit;
    const QString head = audited ? holidaybench::PlainAuditLines::head("RM", QStringLiteral("frmRecalc"), QStringLiteral("Master")) : QString();
    for (const QVariantList &e : master.rows) {
        const QString staffNo = e.value(0).toString().trimmed();
        const QString postName = StandardPostName(e.value(1).toString(), e.value(2).toString(), e.value(3).toString());
        const QDate dob = e.value(4).toDateTime().date();
        const QVariantList p = pay.value(staffNo, QVariantList(9));
        double allowance = e.value(15).toDouble();
        const bool manual = trueText(e.value(14));
        if (!manual)
            allowance = facts.allowance(e.value(5).toInt(), staffNo, audited ? p.value(5).toString() : e.value(11).toString(), e.value(10).toDouble(), kEnd,
                                        e.value(6), e.value(7), e.value(8), e.value(9));
        const double t = taken.value(staffNo);
        const double x = audited ? extra.value(staffNo) : e.value(13).toDouble();
        // The scheme's effective date falls back to the join date only where the allowance is
        // worked out; a typed allowance leaves it as stored.
        const QVariant effective = !manual && e.value(6).isNull() ? e.value(7) : e.value(6);
        const double remaining = LeaveRemainingOf(allowance, x, t, e.value(12).toDouble());
        const double service = vasselin::ServiceDaysFrom(e.value(7).toDateTime(), e.value(8).toDateTime(), now, deduct.value(staffNo));
        QVariantMap write{{QStringLiteral("s"), e.value(0)}, {QStringLiteral("p"), postName}, {QStringLiteral("g"), AgeInYears(dob, kToday)},
                          {QStringLiteral("e"), effective}, {QStringLiteral("a"), allowance}, {QStringLiteral("t"), t},
                          {QStringLiteral("r"), remaining}, {QStringLiteral("v"), service}};
        if (audited) {
            const QVariant values[] = {postName, dob.isValid() ? AgeInYears(dob, kToday) : 0, effective, allowance, x, t, remaining, service};
            write.insert(QStringLiteral("x"), x);
            for (int c = 0; c < 9; ++c)
                write.insert(QStringLiteral("p%1").arg(c), p.value(c));
            QString line = head;
            holidaybench::PlainAuditLines::modified(line, QStringLiteral("StaffNo"), e.value(0), e.value(0));
            for (int c = 0; c < 8; ++c)
                holidaybench::PlainAuditLines::modified(line, columns.at(c), e.value(kOld + c), values[c]);
            for (int c = 0; c < 9; ++c)
                holidaybench::PlainAuditLines::modified(line, columns.at(8 + c), e.value(kOld + 8 + c), p.value(c));
            audit.lines << line;
        }
        writes.append(write);
        links.append({{QStringLiteral("s"), staffNo}, {QStringLiteral("n"), postName}, {QStringLiteral("f"), e.value(2)}, {QStringLiteral("l"), e.value(3)},
                      {QStringLiteral("x"), e.value(16)}, {QStringLiteral("b"), QDateTime(dob, QTime(0, 0))}});
    }
    TransactionGuard links_(site.hr());
    site.hr().executeEach(QStringLiteral("UPDATE t_HRLnk SET AName = :n, aForeNames = :f, aSurname = :l, AGender = :x, DDOB = :b WHERE STAFFNO = :s"),
                          links);
    links_.commit();
    TransactionGuard guard(db);
    db.executeEach(audited ? QStringLiteral("UPDATE Master SET PostName = :p, SAge = :g, DSchEffDate = :e, LeaveAllowance = :a, NExtraDays = :x,"
                                            " LeaveTaken = :t, LeaveRemaining = :r, NServiceDays = :v, PayBasis = :p0, PayPeriod = :p1, NPay = :p2,"
                                            " ContractualHours = :p3, AllowOvertime = :p4, AGrade = :p5, Spare4 = :p6, ACurrency = :p7, PointOnScale = :p8"
                                            " WHERE StaffNo = :s AND PostName IS NULL AND NServiceDays IS NULL")
                           : QStringLiteral("UPDATE Master SET PostName = :p, SAge = :g, DSchEffDate = :e, LeaveAllowance = :a, LeaveTaken = :t,"
                                            " LeaveRemaining = :r, NServiceDays = :v WHERE StaffNo = :s AND PostName IS NULL AND NServiceDays IS NULL"),
                   writes);
    guard.commit();
    if (audited)
        audit.append(site.log().LogFileName());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The clock stands still, so that the service days (counted to this moment, fractions
    // kept) are the same figures on every side.
    const wallclock::ScopedClock clock(QDateTime(kToday, QTime(12, 34, 56)));
    holidaybench::Site site;
    if (!qEnvironmentVariableIsEmpty("KESTRUM_BENCH_NO_KEY_INDEX"))
        site.hr().execute(QStringLiteral("DROP INDEX idx_hrlnk_staffno_upper"));
    holidaybench::BareReport absences{"recalculation: absences", {}, {}, {}, {}};
    holidaybench::BareReport master{"recalculation: master", {}, {}, {}, {}};
    const QString audit = site.log().LogFileName();
    for (const int size : holidaybench::Sizes(true)) {
        site.growTo(size);
        // The best of five at the smaller sizes, where a run is short enough for a busy machine
        // to spoil; two at 100,000.
        const int runs = size >= 100000 ? 2 : 5;
        const auto cleanAbsences = [&site] { resetAbsences(site); };
        const auto cleanMaster = [&site] { resetMaster(site); };
        qint64 jobBytes = 0, bareBytes = 0;
        const QList<double> absTimes = holidaybench::BestMsInTurns(
            runs, cleanAbsences,
            {[&] { jobBytes = holidaybench::AppendedBytes(audit, [&site] { runAbsences(site); }); },
             [&] { bareBytes = holidaybench::AppendedBytes(audit, [&site] { boundAbsences(site, true); }); },
             [&site] { boundAbsences(site, false); }});
        absences.add(size, absTimes.at(0), absTimes.at(1), absTimes.at(2), jobBytes, bareBytes);
        const QList<double> mst = holidaybench::BestMsInTurns(
            runs, cleanMaster,
            {[&] { jobBytes = holidaybench::AppendedBytes(audit, [&site] { runMaster(site); }); },
             [&] { bareBytes = holidaybench::AppendedBytes(audit, [&site] { boundMaster(site, true); }); },
             [&site] { boundMaster(site, false); }});
        const double masterJob = mst.at(0), masterBare = mst.at(1), masterRows = mst.at(2);
        master.add(size, masterJob, masterBare, masterRows, jobBytes, bareBytes);
    }
    absences.growth();
    master.growth();
    return 0;
}
