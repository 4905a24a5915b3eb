#pragma once

// The site of the holiday benchmarks: a copy of the site the program's first start makes
// (embedded databases), with the program's data modules and the calculation library's objects
// made in this process as the program loads them, holiday schemes with service bands and
// grades, and employees added in blocks through the change log (the register row of each
// too). Each benchmark grows it from 1,000 to 10,000 employees (100,000 with
// KESTRUM_BENCH_LARGE=1) and times its job and the job's lower bound side by side.

#include "BenchEnv.h"
#include "Automation.h"
#include "Database.h"
#include "FirstStartSite.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "koObjects.h"
#include "logfile.h"
#include "uBulkWrite.h"
#include "uHolCalc.h"
#include "uHolSettings.h"
#include "uLeave.h"
#include "uSettings.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace holidaybench {

// The sizes measured: 1,000 and 10,000 employees, and 100,000 when KESTRUM_BENCH_LARGE is set
// (that run takes minutes). KESTRUM_BENCH_SIZES ("10000,100000") names the sizes of one run
// instead, so that a long run can be split into shorter ones.
inline QList<int> Sizes(bool largeToo)
{
    QList<int> sizes{1000, 10000};
    if (largeToo && !qEnvironmentVariableIsEmpty("KESTRUM_BENCH_LARGE"))
        sizes << 100000;
    const QString chosen = qEnvironmentVariable("KESTRUM_BENCH_SIZES");
    if (!chosen.isEmpty()) {
        sizes.clear();
        for (const QString &size : chosen.split(QLatin1Char(','), Qt::SkipEmptyParts))
            sizes << size.trimmed().toInt();
    }
    return sizes;
}

// The best of `runs` timings of `job` in milliseconds, each after `reset` (not timed).
inline double BestMs(int runs, const std::function<void()> &reset, const std::function<void()> &job)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        reset();
        const auto start = std::chrono::steady_clock::now();
        job();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The best of `runs` timings of each of `jobs` in milliseconds, taken in turns (each after
// `reset`, not timed), so that a spell of a busy machine slows all of them alike rather than
// every timing of one.
inline QList<double> BestMsInTurns(int runs, const std::function<void()> &reset, const QList<std::function<void()>> &jobs)
{
    QList<double> best(jobs.size(), 1e300);
    for (int i = 0; i < runs; ++i) {
        for (qsizetype j = 0; j < jobs.size(); ++j) {
            reset();
            const auto start = std::chrono::steady_clock::now();
            jobs.at(j)();
            best[j] = std::min(best.at(j), std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    return best;
}

// One line per size and, at the end, the growth of each from the first size.
struct Report
{
    const char *job;
    QList<int> sizes;
    QList<double> jobMs;
    QList<double> boundMs;

    void add(int size, double job, double bound)
    {
        sizes << size;
        jobMs << job;
        boundMs << bound;
        std::printf("%-26s %7d employees: job %10.1f ms, lower bound %10.1f ms, ratio %5.2fx\n", this->job, size, job, bound, job / bound);
        std::fflush(stdout);
    }

    void growth() const
    {
        for (int i = 1; i < sizes.size(); ++i)
            std::printf("%-26s growth %d -> %d employees (x%d): job x%.1f, lower bound x%.1f\n", job, sizes.first(), sizes.at(i),
                        sizes.at(i) / sizes.first(), jobMs.at(i) / jobMs.first(), boundMs.at(i) / boundMs.first());
        std::fflush(stdout);
    }
};

// The job against two lower bounds: the same work bare (the same reads and writes by prepared
// statements, the same audit lines built plainly and appended with one write) and the rows
// alone (no audit lines). Prints both ratios and the audit bytes each side appended.
struct BareReport
{
    const char *job;
    QList<int> sizes;
    QList<double> jobMs, bareMs, rowsMs;

    void add(int size, double job, double bare, double rows, qint64 jobBytes, qint64 bareBytes)
    {
        sizes << size;
        jobMs << job;
        bareMs << bare;
        rowsMs << rows;
        std::printf("%-26s %7d employees: job %10.1f ms, same work bare %10.1f ms, ratio %5.2fx (audit bytes %lld / %lld%s)\n", this->job,
                    size, job, bare, job / bare, static_cast<long long>(jobBytes), static_cast<long long>(bareBytes),
                    jobBytes == bareBytes ? ", equal" : ", differ");
        std::printf("%-26s %7d employees: job %10.1f ms, rows alone     %10.1f ms, ratio %5.2fx\n", this->job, size, job, rows, job / rows);
        std::fflush(stdout);
    }

    void growth() const
    {
        for (int i = 1; i < sizes.size(); ++i)
            std::printf("%-26s growth %d -> %d employees (x%d): job x%.1f, same work bare x%.1f, rows alone x%.1f\n", job, sizes.first(),
                        sizes.at(i), sizes.at(i) / sizes.first(), jobMs.at(i) / jobMs.first(), bareMs.at(i) / bareMs.first(),
                        rowsMs.at(i) / rowsMs.first());
        std::fflush(stdout);
    }
};

// The bytes `work` appends to the audit file.
inline qint64 AppendedBytes(const QString &fileName, const std::function<void()> &work)
{
    const qint64 before = QFileInfo(fileName).size();
    work();
    return QFileInfo(fileName).size() - before;
}

// A bound's audit lines, built by plain concatenation (the head of a table's lines made once)
// and appended to the audit file with one write.
class PlainAuditLines
{
public:
    // The head of the lines of one kind ("RI", "RM", "RD") on one table, as the change log
    // names the user, the database and the moment.
    static QString head(const char *kind, const QString &owner, const QString &table)
    {
        return QLatin1String(kind) + QLatin1Char(',') + LogDateTimeText(QDateTime::currentDateTime()) + QLatin1Char(',') + CurrentUserName()
               + QLatin1Char(',') + GetCurrentDatabaseName() + QLatin1Char(',') + owner + QLatin1Char(',') + table;
    }
    // One column of a modified row: its name, its value as read and its new value.
    static void modified(QString &line, const QString &name, const QVariant &old, const QVariant &value)
    {
        line += QLatin1Char(',') + name + QLatin1Char(',') + QuoteLogValue(LogValueText(old)) + QLatin1Char(',')
                + QuoteLogValue(LogValueText(value));
    }
    // One column of an inserted row.
    static void inserted(QString &line, const QString &name, const QVariant &value)
    {
        line += QLatin1Char(',') + name + QLatin1Char(',') + QuoteLogValue(LogValueText(value));
    }

    QStringList lines;

    void append(const QString &fileName) const
    {
        QByteArray entries;
        AppendAuditEntries(entries, lines);
        QFile file(fileName);
        if (!file.open(QIODevice::Append) || file.write(entries) != entries.size())
            throw DbError(file.errorString());
    }
};

// The lower bounds' allowance: the calculation library's own function over the schemes, their
// bands, the grades and the leave year, each read once in one query.
class BareAllowances
{
public:
    explicit BareAllowances(Database &hr)
    {
        for (const QVariantList &s : hr.select(QStringLiteral("SELECT ISchemeId, AScheme, IMonthlyType, iMonthConsidered, lIncludeWeekends,"
                                                              " lAllPerMthServed, IAllPerMthServed, lRounding, iRoundingType, lUseGrades,"
                                                              " LCarryOver, ICarryForward, LVariableScheme FROM tCmpHSch"))
                                         .rows) {
            const auto flag = [&s](int i) { return s.value(i).toString().trimmed().toUpper().startsWith(QLatin1Char('T')); };
            vasselin::HolidayScheme h;
            h.id = s.value(0).toInt();
            h.name = s.value(1).toString();
            h.monthlyType = s.value(2).toInt();
            h.monthConsidered = s.value(3).toInt();
            h.includeWeekends = flag(4);
            h.allowancePerMonthServed = flag(5);
            h.daysPerMonthServed = s.value(6).toDouble();
            h.rounding = flag(7);
            h.roundingType = s.value(8).toInt();
            h.useGrades = flag(9);
            schemes.insert(h.id, h);
            carryOver.insert(h.id, flag(10));
            cap.insert(h.id, s.value(11).toInt());
            variable.insert(h.id, flag(12));
        }
        for (const QVariantList &b : hr.select(QStringLiteral("SELECT iKey, iAllowance, iServiceFrom, iServiceTo FROM tCmpHall")).rows)
            bands[b.value(0).toInt()].append({b.value(1).toDouble(), b.value(2).toInt(), b.value(3).toInt()});
        for (const QVariantList &g : hr.select(QStringLiteral("SELECT Grade, Leave FROM payscale")).rows)
            grades.insert(g.value(0).toString(), g.value(1).toInt());
        year = {LeaveYearStartDate(hr), LeaveYearEndDate(hr)};
    }

    static QDate dateOf(const QVariant &v) { return v.isNull() ? QDate() : v.toDateTime().date(); }

    double allowance(int scheme, const QString &staffNo, const QString &grade, double wte, const QDate &leaveYearEnd, const QVariant &effective,
                     const QVariant &join, const QVariant &leaving, const QVariant &contractEnd) const
    {
        vasselin::AllowanceInput in;
        in.staffNo = staffNo;
        if (schemes.contains(scheme))
            in.scheme = schemes.value(scheme);
        in.bands = bands.value(scheme);
        if (in.scheme && in.scheme->useGrades && grades.contains(grade))
            in.gradeLeave = grades.value(grade);
        in.wte = wte;
        in.leaveYearEnd = leaveYearEnd;
        in.leaveYear = year;
        in.schemeEffectiveDate = dateOf(effective).isValid() ? dateOf(effective) : dateOf(join);
        in.joinDate = dateOf(join);
        in.leaveDate = dateOf(leaving);
        in.contractEndDate = dateOf(contractEnd);
        return vasselin::CalcLeaveAllowance(in).allowance;
    }

    QHash<int, vasselin::HolidayScheme> schemes;
    QHash<int, bool> carryOver, variable;
    QHash<int, int> cap;
    QHash<int, QList<vasselin::ServiceBand>> bands;
    QHash<QString, int> grades;
    vasselin::LeaveYear year;
};

class Site
{
public:
    Site()
    {
        UseProgramTimeZone();
        testenv::prepare();
        ScriptedDialogService::installNew();
        site = std::make_unique<testsupport::FirstStartSite>(QStringLiteral("sqlite"));
        modules = std::make_unique<testsupport::ProgramDataModules>();
        absenceObject = std::make_unique<automation::ScopedFactory>(QStringLiteral("Vasselin.koAbsence"),
                                                                    [] { return std::make_shared<vasselin::TkoAbsence>(); });
        serviceObject = std::make_unique<automation::ScopedFactory>(QStringLiteral("Vasselin.koService"),
                                                                    [] { return std::make_shared<vasselin::TkoService>(); });
        StoreLeaveYear(modules->global().qryParams, QDate(2026, 1, 1), QDate(2026, 12, 31));
        modules->global().qryParams.close();
        addSchemes();
    }

    Database &employee() { return *modules->employee().dbsEmp; }
    Database &hr() { return modules->global().dbsGlobalHR; }
    TdmGlobal &global() { return modules->global(); }
    TLogFile &log() { return *modules->employee().zqLogFile; }
    int employees() const { return m_employees; }

    static QString staffNo(int i) { return QStringLiteral("E%1").arg(i, 6, 10, QLatin1Char('0')); }

    // Adds employees up to `count`: every third on each of the schemes 101 (bands), 102
    // (grades) and 103 (variable, every ninth with a manual allowance); joiners over 20
    // years, part-timers, leavers in the year; one absence of annual leave each.
    void growTo(int count)
    {
        const int from = m_employees + 1;
        if (count < from)
            return;
        {
            ChangeLogUnit unit(log(), employee());
            BulkWriter master(employee(), log(), QStringLiteral("bench"), QStringLiteral("Master"), {QStringLiteral("StaffNo")});
            BulkWriter absence(employee(), log(), QStringLiteral("bench"), QStringLiteral("Absence"),
                               {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
            const QStringList columns{QStringLiteral("StaffNo"),      QStringLiteral("ATitle"),        QStringLiteral("Forenames"),
                                      QStringLiteral("Surname"),      QStringLiteral("Gender"),        QStringLiteral("DOB"),
                                      QStringLiteral("ISchemeId"),    QStringLiteral("DateOfJoin"),    QStringLiteral("DateOfLeaving"),
                                      QStringLiteral("NWTE"),         QStringLiteral("AGrade"),        QStringLiteral("LManHol"),
                                      QStringLiteral("LeaveAllowance"), QStringLiteral("LeaveCF"),     QStringLiteral("LeaveTaken"),
                                      QStringLiteral("nExtraDays"),   QStringLiteral("LeaveRemaining"), QStringLiteral("Department")};
            const QStringList absenceColumns{QStringLiteral("StaffNo"),   QStringLiteral("IKey"),      QStringLiteral("StartDate"),
                                             QStringLiteral("EndDate"),   QStringLiteral("DaysLost"),  QStringLiteral("NCost"),
                                             QStringLiteral("NPayDed"),   QStringLiteral("IsAnnualLeave"), QStringLiteral("LActive")};
            for (int i = from; i <= count; ++i) {
                const int scheme = 101 + i % 3;
                const QDate joined = QDate(2006, 1, 1).addDays((i * 37) % 7300);
                const QVariant left = i % 50 == 0 ? QVariant(QDateTime(QDate(2026, 9, 30), QTime(0, 0))) : QVariant();
                const double remaining = (i % 13) - 2;
                master.insert(columns, {staffNo(i), QStringLiteral("Mr"), QStringLiteral("Ann"), QStringLiteral("Surname %1").arg(i),
                                        QStringLiteral("F"), QDateTime(QDate(1970, 1, 1).addDays(i % 12000), QTime(0, 0)), scheme,
                                        QDateTime(joined, QTime(0, 0)), left, i % 4 == 0 ? 0.5 : 1.0,
                                        i % 2 ? QStringLiteral("G1") : QStringLiteral("G2"),
                                        i % 9 == 0 ? QStringLiteral("True") : QStringLiteral("False"), 20.0, 2.0, 3.0, 0.0, remaining,
                                        QStringLiteral("Sales")});
                const QDate start = QDate(2026, 2, 2).addDays(7 * (i % 40));
                absence.insert(absenceColumns, {staffNo(i), 1, QDateTime(start, QTime(0, 0)), QDateTime(start.addDays(2), QTime(0, 0)),
                                                QStringLiteral("2.5"), 100.0, 5.0, QStringLiteral("TRUE"), QStringLiteral("TRUE")});
            }
            unit.commit();
        }
        {
            ChangeLogUnit unit(log(), hr());
            BulkWriter link(hr(), log(), QStringLiteral("bench"), QStringLiteral("t_HRLnk"), {QStringLiteral("STAFFNO")});
            const QStringList columns{QStringLiteral("STAFFNO"), QStringLiteral("AName"), QStringLiteral("aDatabase"),
                                      QStringLiteral("aForeNames"), QStringLiteral("aSurname")};
            for (int i = from; i <= count; ++i)
                link.insert(columns, {staffNo(i), QStringLiteral("Ann Surname %1").arg(i), QStringLiteral("Employee"), QStringLiteral("Ann"),
                                      QStringLiteral("Surname %1").arg(i)});
            unit.commit();
        }
        m_employees = count;
    }

private:
    void addSchemes()
    {
        ChangeLogUnit unit(log(), hr());
        BulkWriter schemes(hr(), log(), QStringLiteral("bench"), QStringLiteral("tCmpHSch"), {QStringLiteral("ISchemeId")});
        const QStringList columns{QStringLiteral("ISchemeId"),    QStringLiteral("AScheme"),         QStringLiteral("AType"),
                                  QStringLiteral("ICarryForward"), QStringLiteral("LCarryOver"),     QStringLiteral("LUseGrades"),
                                  QStringLiteral("LAllPerMthServed"), QStringLiteral("LRounding"),   QStringLiteral("IMonthlyType"),
                                  QStringLiteral("IRoundingType"), QStringLiteral("LDefaultScheme"), QStringLiteral("LVariableScheme"),
                                  QStringLiteral("lIncludeWeekends"), QStringLiteral("LIncludeExceptions")};
        schemes.insert(columns, {101, QStringLiteral("Bench bands"), QStringLiteral("Days"), 5, QStringLiteral("True"), QStringLiteral("False"),
                                 QStringLiteral("True"), QStringLiteral("False"), 0, 0, QStringLiteral("False"), QStringLiteral("False"),
                                 QStringLiteral("False"), QStringLiteral("False")});
        schemes.insert(columns, {102, QStringLiteral("Bench grades"), QStringLiteral("Days"), 3, QStringLiteral("True"), QStringLiteral("True"),
                                 QStringLiteral("True"), QStringLiteral("False"), 0, 0, QStringLiteral("False"), QStringLiteral("False"),
                                 QStringLiteral("False"), QStringLiteral("False")});
        schemes.insert(columns, {103, QStringLiteral("Bench variable"), QStringLiteral("Days"), 0, QStringLiteral("False"), QStringLiteral("False"),
                                 QStringLiteral("True"), QStringLiteral("True"), 0, 1, QStringLiteral("False"), QStringLiteral("True"),
                                 QStringLiteral("False"), QStringLiteral("False")});
        BulkWriter bands(hr(), log(), QStringLiteral("bench"), QStringLiteral("tCmpHall"), {QStringLiteral("IAllowId")});
        const QStringList bandColumns{QStringLiteral("IAllowId"), QStringLiteral("IKey"), QStringLiteral("IAllowance"), QStringLiteral("IServiceFrom"),
                                      QStringLiteral("IServiceTo")};
        int id = 9100;
        for (const auto &[scheme, allowance, from, to] : {std::tuple{101, 20, 0, 3}, std::tuple{101, 23, 4, 9}, std::tuple{101, 25, 10, 99},
                                                           std::tuple{103, 18, 0, 99}})
            bands.insert(bandColumns, {++id, scheme, allowance, from, to});
        BulkWriter grades(hr(), log(), QStringLiteral("bench"), QStringLiteral("PayScale"), {QStringLiteral("GRADE")});
        for (const auto &[grade, leave] : {std::pair{"G1", 30}, std::pair{"G2", 22}})
            grades.insert({QStringLiteral("GRADE"), QStringLiteral("LEAVE")}, {QLatin1String(grade), leave});
        unit.commit();
    }

    std::unique_ptr<testsupport::FirstStartSite> site;
    std::unique_ptr<testsupport::ProgramDataModules> modules;
    std::unique_ptr<automation::ScopedFactory> absenceObject;
    std::unique_ptr<automation::ScopedFactory> serviceObject;
    int m_employees = 0;
};

} // namespace holidaybench
