// The holiday year end of one employee database, through its wizard as the user runs it: Next
// on the welcome page (the review and the archive of the closing figures, EmpEOY, through the
// change log, the review listed in the wizard's grid), Next on the review (the proposed next
// year end) and Next again (the leave year moved and every employee rolled into it with the
// calculation library's allowance, the wizard's label and bar showing the progress). Against
// its lower bound: the same reads (the employees, extra days and leave booked in the new year,
// the schemes, their bands, the grades and the leave year once), the library's own calculation
// of each allowance as a plain function, and the same writes bare (a prepared insert of each
// archive row, a prepared update of each employee's leave columns checked against the values
// read, the record of the roll and the move of the leave year, in one transaction each) with
// the same audit lines built by plain concatenation and appended with one write after each
// commit. On the first start's site (embedded database) at 1,000 and 10,000 employees,
// 100,000 with KESTRUM_BENCH_LARGE=1; the ratio at each size, the audit bytes each side
// appends and the growth are printed.

#include "HolidayBenchSite.h"
#include "Aliases.h"
#include "SqlDialect.h"
#include "uConnections.h"
#include "uHolCalc.h"
#include "uLeave.h"
#include "uSysNo.h"
#include "uWizEOY.h"
#include "forms/fWizEOY.h"

#include <QApplication>
#include <QPushButton>

namespace {

const QDate kStart(2026, 1, 1), kEnd(2026, 12, 31), kNextStart(2027, 1, 1), kNextEnd(2027, 12, 31);
QVariant g_firstKey; // the system numbers' counter before the first timed run

void reset(holidaybench::Site &site)
{
    // The archive's keys from the same counter each run, so that every side writes keys of the
    // same width.
    Database &system = RequireSystemDatabase(aliases::VezozaVU());
    if (g_firstKey.isNull())
        g_firstKey = system.scalar(QStringLiteral("SELECT iUnique FROM SYSNO"));
    system.execute(QStringLiteral("UPDATE SYSNO SET iUnique = :n"), {{QStringLiteral("n"), g_firstKey}});
    Database &db = site.employee();
    TransactionGuard guard(db);
    db.execute(QStringLiteral("DELETE FROM EmpEOY"));
    db.execute(QStringLiteral("DELETE FROM EmpEOYRoll"));
    db.execute(QStringLiteral("UPDATE Master SET LeaveAllowance = 20, LeaveTaken = 3, LeaveCF = 2, nExtraDays = 0,"
                              " LeaveRemaining = CAST(substr(StaffNo, 2) AS INTEGER) % 13 - 2"));
    guard.commit();
    // The leave year back where the run found it.
    site.hr().execute(QStringLiteral("DELETE FROM EOYRun"));
    StoreLeaveYear(site.global().qryParams, kStart, kEnd);
    site.global().qryParams.close();
}

// The wizard's Next button, clicked as the user clicks it, on each page up to the roll.
void runJob()
{
    TfrmWizEOY wizard;
    wizard.show();
    for (const TfrmWizEOY::Page page : {TfrmWizEOY::pgWelcome, TfrmWizEOY::pgVerify, TfrmWizEOY::pgNextDate}) {
        if (wizard.page() != page || !wizard.cmdNext->isEnabled())
            throw std::runtime_error("The year end wizard stopped before the roll");
        wizard.cmdNext->click();
    }
    if (wizard.page() != TfrmWizEOY::pgProcess || !wizard.cmdNext->isEnabled())
        throw std::runtime_error("The year end wizard did not roll the leave year");
}

void appendLines(const holidaybench::PlainAuditLines &audit, TLogFile &log)
{
    audit.append(log.LogFileName());
}

void runBound(holidaybench::Site &site)
{
    Database &db = site.employee();
    Database &hr = site.hr();
    using Lines = holidaybench::PlainAuditLines;
    // The leave year moved, with its line.
    {
        Lines audit;
        TransactionGuard guard(hr);
        const QVariant oldEnd = hr.scalar(QStringLiteral("SELECT LeaveYearEndDate FROM Params"));
        // The columns in the order the wizard's line names them.
        const QVariantList was = hr.select(QStringLiteral("SELECT CurrentLeaveYear, LeaveYearEndDate, LeaveYearEndDay, LeaveYearEndMonth,"
                                                          " LeaveYearStartDay, LeaveYearStartMonth FROM Params"))
                                     .rows.first();
        const QVariantList now{kNextStart.year(), QDateTime(kNextEnd, QTime(0, 0)), kNextEnd.day(), kNextEnd.month(), kNextStart.day(),
                               kNextStart.month()};
        hr.execute(QStringLiteral("UPDATE Params SET CurrentLeaveYear = :y, LeaveYearEndDate = :e, LeaveYearEndDay = :d, LeaveYearEndMonth = :m,"
                                  " LeaveYearStartDay = :sd, LeaveYearStartMonth = :sm WHERE LeaveYearEndDate = :o"),
                   {{QStringLiteral("y"), now.at(0)}, {QStringLiteral("e"), now.at(1)}, {QStringLiteral("d"), now.at(2)},
                    {QStringLiteral("m"), now.at(3)}, {QStringLiteral("sd"), now.at(4)}, {QStringLiteral("sm"), now.at(5)},
                    {QStringLiteral("o"), oldEnd}});
        hr.execute(QStringLiteral("INSERT INTO EOYRun (NewYearEnd, OldYearEnd, Finished) VALUES (:n, :o, 0)"),
                   {{QStringLiteral("n"), QDateTime(kNextEnd, QTime(0, 0))}, {QStringLiteral("o"), oldEnd}});
        QString line = Lines::head("RM", QStringLiteral("frmWizEOY"), QStringLiteral("Params"));
        const char *names[] = {"CurrentLeaveYear", "LeaveYearEndDate", "LeaveYearEndDay", "LeaveYearEndMonth", "LeaveYearStartDay",
                               "LeaveYearStartMonth"};
        for (int c = 0; c < 6; ++c)
            Lines::modified(line, QLatin1String(names[c]), was.at(c), now.at(c));
        audit.lines << line;
        guard.commit();
        appendLines(audit, site.log());
    }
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
    // The archive: every employee but those who left before the year's end.
    QList<int> archived;
    for (int r = 0; r < master.rows.size(); ++r) {
        const QVariant left = master.rows.at(r).value(10);
        if (left.isNull() || left.toDateTime().date() > kEnd)
            archived << r;
    }
    int key = NextSystemNumbers(QStringLiteral("iUnique"), int(archived.size()));
    const SqlDialect &d = db.dialect();
    QStringList checks;
    for (const char *c : {"LeaveAllowance", "LeaveTaken", "LeaveCF", "nExtraDays", "LeaveRemaining"})
        checks << d.nullSafeEqual(QLatin1String(c), QStringLiteral(":o") + QLatin1String(c));
    const QString name = YearEndPeriodName(kStart, kEnd);
    {
        Lines audit;
        audit.lines.reserve(archived.size());
        const QString head = Lines::head("RI", QStringLiteral("frmWizEOY"), QStringLiteral("EmpEOY"));
        QList<QVariantMap> rows;
        rows.reserve(archived.size());
        const char *columns[] = {"STAFFNO", "IKEY", "ALLOWANCENAME", "ALLOWANCEKEY", "PERIODNAME", "PERIODSTART", "PERIODEND", "EXTRADAYS",
                                 "CARRYFORWARD", "ALLOWANCE", "ALLOWANCEUSED", "ALLOWANCEREMAINING"};
        for (const int r : std::as_const(archived)) {
            const QVariantList &e = master.rows.at(r);
            const int scheme = e.value(1).toInt();
            const QVariantList values{e.value(0).toString().trimmed(), key++, facts.schemes.value(scheme).name, e.value(1),
                                      name, QDateTime(kStart, QTime(0, 0)), QDateTime(kEnd, QTime(0, 0)), e.value(6).toDouble(),
                                      e.value(5).toDouble(), e.value(3).toDouble(), e.value(4).toDouble(), e.value(7).toDouble()};
            QString line = head;
            QVariantMap bound;
            for (int c = 0; c < values.size(); ++c) {
                Lines::inserted(line, QLatin1String(columns[c]), values.at(c));
                bound.insert(QStringLiteral("p%1").arg(c), values.at(c));
            }
            rows.append(bound);
            audit.lines << line;
        }
        TransactionGuard guard(db);
        db.executeEach(QStringLiteral("INSERT INTO EmpEOY (STAFFNO, IKEY, AllowanceName, AllowanceKey, periodName, PeriodStart, PeriodEnd, extradays,"
                                      " CarryForward, Allowance, AllowanceUsed, Allowanceremaining) VALUES (:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, :p10, :p11)"),
                       rows);
        guard.commit();
        appendLines(audit, site.log());
    }
    Lines audit;
    audit.lines.reserve(master.rows.size() + 1);
    const QString head = Lines::head("RM", QStringLiteral("frmWizEOY"), QStringLiteral("Master"));
    QList<QVariantMap> roll;
    roll.reserve(master.rows.size());
    for (const QVariantList &e : master.rows) {
        const QString staffNo = e.value(0).toString().trimmed();
        const int scheme = e.value(1).toInt();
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
        const double remaining = LeaveRemainingOf(allowance, x, t, carry);
        roll.append({{QStringLiteral("s"), e.value(0)}, {QStringLiteral("a"), allowance}, {QStringLiteral("t"), t}, {QStringLiteral("c"), carry},
                     {QStringLiteral("x"), x}, {QStringLiteral("r"), remaining},
                     {QStringLiteral("oLeaveAllowance"), e.value(3)}, {QStringLiteral("oLeaveTaken"), e.value(4)}, {QStringLiteral("oLeaveCF"), e.value(5)},
                     {QStringLiteral("onExtraDays"), e.value(6)}, {QStringLiteral("oLeaveRemaining"), e.value(7)}});
        QString line = head;
        Lines::modified(line, QStringLiteral("StaffNo"), e.value(0), e.value(0));
        Lines::modified(line, QStringLiteral("LeaveAllowance"), e.value(3), allowance);
        Lines::modified(line, QStringLiteral("LeaveTaken"), e.value(4), t);
        Lines::modified(line, QStringLiteral("LeaveCF"), e.value(5), carry);
        Lines::modified(line, QStringLiteral("nExtraDays"), e.value(6), x);
        Lines::modified(line, QStringLiteral("LeaveRemaining"), e.value(7), remaining);
        audit.lines << line;
    }
    const QDateTime rolledOn = QDateTime::currentDateTime();
    QString line = Lines::head("RI", QStringLiteral("frmWizEOY"), QStringLiteral("EmpEOYRoll"));
    Lines::inserted(line, QStringLiteral("LeaveYearEnd"), QDateTime(kNextEnd, QTime(0, 0)));
    Lines::inserted(line, QStringLiteral("RolledOn"), rolledOn);
    audit.lines << line;
    TransactionGuard guard(db);
    db.executeEach(QStringLiteral("UPDATE Master SET LeaveAllowance = :a, LeaveTaken = :t, LeaveCF = :c, nExtraDays = :x, LeaveRemaining = :r"
                                  " WHERE StaffNo = :s AND ")
                       + checks.join(QStringLiteral(" AND ")),
                   roll);
    db.execute(QStringLiteral("INSERT INTO EmpEOYRoll (LeaveYearEnd, RolledOn) VALUES (:e, :n)"),
               {{QStringLiteral("e"), QDateTime(kNextEnd, QTime(0, 0))}, {QStringLiteral("n"), rolledOn}});
    guard.commit();
    appendLines(audit, site.log());
    hr.execute(QStringLiteral("UPDATE EOYRun SET Finished = 1 WHERE NewYearEnd = :n"), {{QStringLiteral("n"), QDateTime(kNextEnd, QTime(0, 0))}});
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    holidaybench::Site site;
    holidaybench::Report report{"holiday year end", {}, {}, {}};
    // The tables the first run would create.
    runJob();
    const QString logFile = site.log().LogFileName();
    for (const int size : holidaybench::Sizes(true)) {
        site.growTo(size);
        const int runs = size >= 100000 ? 1 : 3;
        qint64 jobBytes = 0, boundBytes = 0;
        const auto clean = [&site] { reset(site); };
        const QList<double> best = holidaybench::BestMsInTurns(
            runs, clean,
            {[&] { jobBytes = holidaybench::AppendedBytes(logFile, runJob); },
             [&] { boundBytes = holidaybench::AppendedBytes(logFile, [&site] { runBound(site); }); }});
        report.add(size, best.at(0), best.at(1));
        std::printf("%-26s %7d employees: audit bytes %lld / %lld\n", report.job, size, static_cast<long long>(jobBytes),
                    static_cast<long long>(boundBytes));
    }
    report.growth();
    return 0;
}
