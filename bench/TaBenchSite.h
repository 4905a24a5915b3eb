#pragma once

// The site of the time-and-attendance benchmarks: a copy of the site the program's first start
// makes, with the program's data modules, a week template ("Bench week", 09:00-17:00 Monday
// to Friday) and an overtime scheme; employees added through the change log, each one's week
// rebuilt from the template by the program's week rebuild, and two clockings a day from
// Monday to Friday with overtime on most days. The rows the day recalculation writes are kept
// as seeded, to be put back before each timing. Database: SQLite.

#include "BenchEnv.h"
#include "Database.h"
#include "FirstStartSite.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "logfile.h"
#include "uBulkWrite.h"
#include "uTaCodec.h"
#include "uWeekRebuild.h"

#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace tabench {


inline const QDate kMonday(2026, 12, 7);
inline const QString kTemplate = QStringLiteral("Bench week");
inline const QStringList kWritten{QStringLiteral("TempHrs"), QStringLiteral("ttplWeek"), QStringLiteral("tempWork"), QStringLiteral("TempExc")};

inline QDateTime at(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

inline double bestMs(int runs, const std::function<void()> &reset, const std::function<void()> &job)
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
        addTemplate();
        // New row keys of nine digits from the start: the lines of the job and of its bound,
        // each drawing its own keys, are then as long as each other.
        hr().execute(QStringLiteral("update SYSNO set iUnique = 100000000 where iUnique < 100000000"));
    }

    Database &employee() { return *modules->employee().dbsEmp; }
    Database &hr() { return modules->global().dbsGlobalHR; }
    Database &prod() { return modules->global().dbsGlobalProd; }
    TLogFile &log() { return *modules->employee().zqLogFile; }
    // Whole numbers of four digits (as the payroll export needs up to 9,999), then five.
    static QString staffNo(int i) { return QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')); }
    QStringList staff(int count) const
    {
        QStringList list;
        for (int i = 1; i <= count; ++i)
            list << staffNo(i);
        return list;
    }

    void growTo(int count)
    {
        const int from = m_employees + 1;
        {
            ChangeLogUnit unit(log(), employee());
            BulkWriter master(employee(), log(), QStringLiteral("bench"), QStringLiteral("Master"), {QStringLiteral("StaffNo")});
            BulkWriter settings(employee(), log(), QStringLiteral("bench"), QStringLiteral("tweektpl"), {QStringLiteral("StaffNo")});
            for (int i = from; i <= count; ++i) {
                master.insert({QStringLiteral("StaffNo"), QStringLiteral("Surname"), QStringLiteral("KnownAs"), QStringLiteral("Department"),
                               QStringLiteral("JobTitle")},
                              {staffNo(i), QStringLiteral("Surname %1").arg(i), QStringLiteral("ANN"), QStringLiteral("Sales"), QStringLiteral("Fitter")});
                settings.insert({QStringLiteral("StaffNo"), QStringLiteral("ATemplate"), QStringLiteral("AOvertime"), QStringLiteral("LLastWeek"),
                                 QStringLiteral("LAllow"), QStringLiteral("LClock")},
                                {staffNo(i), kTemplate, QStringLiteral("Bench Hours"), QStringLiteral("FALSE"), QStringLiteral("FALSE"),
                                 QStringLiteral("FALSE")});
            }
            unit.commit();
        }
        // Their first weeks in one run (the same rows as one week a call), so that a large site
        // is made in reasonable time.
        QList<attendance::WeekRebuild> weeks;
        for (int i = from; i <= count; ++i)
            weeks.append({staffNo(i), kTemplate, kMonday, false});
        attendance::RebuildEmployeeWeeks(log(), employee(), weeks);
        {
            // The planned events of the rebuilt weeks give way to the clock's.
            ChangeLogUnit unit(log(), employee());
            employee().execute(QStringLiteral("delete from TempHrs where IKey < 900000000"));
            employee().execute(QStringLiteral("update tempWork set LUseScheme = 'TRUE'"));
            BulkWriter events(employee(), log(), QStringLiteral("bench"), QStringLiteral("TempHrs"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
            const QStringList columns{QStringLiteral("StaffNo"),   QStringLiteral("IKey"),       QStringLiteral("DEvent"),
                                      QStringLiteral("TEventTimeStart"), QStringLiteral("TEventTimeEnd"), QStringLiteral("AStart"),
                                      QStringLiteral("AEnd"),      QStringLiteral("IEventMins"), QStringLiteral("IDayNo"),
                                      QStringLiteral("LPaid"),     QStringLiteral("LHoliday"),   QStringLiteral("LBreak"),
                                      QStringLiteral("APayCode"),  QStringLiteral("DWeekDate"),  QStringLiteral("IArea"),
                                      QStringLiteral("ICode")};
            for (int i = from; i <= count; ++i) {
                for (int d = 0; d < 5; ++d) {
                    const int early = (i + d) % 4 == 0 ? 60 : 0;  // morning overtime
                    const int late = ((i * 7 + d) % 5) * 30;       // 0 to 2 hours after the day
                    const int spans[2][2] = {{9 * 60 - early, 12 * 60}, {12 * 60 + 30, 17 * 60 + late}};
                    for (const auto &span : spans) {
                        events.insert(columns, {staffNo(i), ++m_key, at(kMonday.addDays(d)), attendance::TimeValueOfMinutes(span[0]),
                                                attendance::TimeValueOfMinutes(span[1]),
                                                attendance::TimeText(attendance::TimeValueOfMinutes(span[0])),
                                                attendance::TimeText(attendance::TimeValueOfMinutes(span[1])), span[1] - span[0], 0,
                                                QStringLiteral("TRUE"), QStringLiteral("FALSE"), QStringLiteral("FALSE"), QStringLiteral("BAS"),
                                                at(kMonday), QStringLiteral("03  Sales"), QStringLiteral("12  Packing")});
                    }
                }
            }
            unit.commit();
        }
        m_employees = count;
        // The rows the job writes, as seeded, to put back before each timing.
        for (const QString &t : kWritten) {
            employee().execute(QStringLiteral("drop table if exists Seed") + t);
            employee().execute(QStringLiteral("create table Seed%1 as select * from %1").arg(t));
        }
    }

    // Copies the first week's rows (the week row, its day rows and the clockings) to the
    // weeks after it up to `weeks` weeks in all, each copy with new keys and its own dates, and
    // keeps the rows the job writes as seeded again.
    void extendWeeks(int weeks)
    {
        if (weeks <= m_weeks)
            return;
        reset(); // the rows as seeded, not as the last timing left them
        {
            ChangeLogUnit unit(log(), employee());
            const struct
            {
                const char *table, *weekColumn;
                QStringList keys;
            } tables[] = {{"tempWork", "DDate", {QStringLiteral("DDate"), QStringLiteral("IKey"), QStringLiteral("StaffNo")}},
                          {"ttplWeek", "DWeekDate", {QStringLiteral("StaffNo"), QStringLiteral("IKey")}},
                          {"TempHrs", "DWeekDate", {QStringLiteral("StaffNo"), QStringLiteral("IKey")}}};
            for (const auto &t : tables) {
                const QString table = QString::fromLatin1(t.table);
                const ResultSet rows = employee().select(QStringLiteral("select * from %1 where %2 = :w").arg(table, QLatin1String(t.weekColumn)),
                                                         {{QStringLiteral("w"), at(kMonday)}});
                QStringList columns;
                QList<int> dates;
                int key = -1;
                for (int i = 0; i < rows.record.count(); ++i) {
                    columns << rows.record.fieldName(i);
                    const QString name = columns.last().toUpper();
                    if (name == QLatin1String("IKEY"))
                        key = i;
                    else if (name == QLatin1String("DDATE") || name == QLatin1String("DWEEKDATE") || name == QLatin1String("DDAYOFWEEK")
                             || name == QLatin1String("DEVENT"))
                        dates << i;
                }
                BulkWriter writer(employee(), log(), QStringLiteral("bench"), table, t.keys);
                for (int w = m_weeks; w < weeks; ++w) {
                    for (const QVariantList &row : rows.rows) {
                        QVariantList copy = row;
                        for (const int i : std::as_const(dates)) {
                            if (!copy.at(i).isNull())
                                copy[i] = QDateTime(copy.at(i).toDateTime().date().addDays(7 * w), QTime(0, 0));
                        }
                        copy[key] = ++m_key;
                        writer.insert(columns, copy);
                    }
                }
            }
            unit.commit();
        }
        m_weeks = weeks;
        for (const QString &t : kWritten) {
            employee().execute(QStringLiteral("drop table if exists Seed") + t);
            employee().execute(QStringLiteral("create table Seed%1 as select * from %1").arg(t));
        }
    }

    // A base for new row keys past every key drawn so far, and the next keys drawn from it:
    // a job and its bound, each started at the same base, draw the same keys.
    int nextKeyBase() { return int((hr().scalar(QStringLiteral("select iUnique from SYSNO")).toLongLong() / 1000000 + 1) * 1000000); }
    void keysFrom(int base) { hr().execute(QStringLiteral("update SYSNO set iUnique = :b"), {{QStringLiteral("b"), base - 1}}); }

    void reset()
    {
        TransactionGuard guard(employee());
        for (const QString &t : kWritten) {
            employee().execute(QStringLiteral("delete from ") + t);
            employee().execute(QStringLiteral("insert into %1 select * from Seed%1").arg(t));
        }
        guard.commit();
    }

private:
    void addTemplate()
    {
        const char *days[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
        prod().execute(QStringLiteral("insert into TTplWork (ATemplate) values (:t)"), {{QStringLiteral("t"), kTemplate}});
        for (int d = 0; d < 7; ++d) {
            const bool work = d < 5;
            const int s = work ? 9 * 60 : 0, e = work ? 17 * 60 : 0;
            prod().execute(QStringLiteral("insert into TTplWeek (AWeekTemplate, ADayOfWeek, IDaySeq, ATemplate, TStart, TEnd, AStart, AEnd, IHours) "
                                          "values (:w, :d, :n, :w, :ts, :te, :as, :ae, :h)"),
                           {{QStringLiteral("w"), kTemplate},
                            {QStringLiteral("d"), QString::fromLatin1(days[d])},
                            {QStringLiteral("n"), d + 1},
                            {QStringLiteral("ts"), attendance::TimeValueOfMinutes(s)},
                            {QStringLiteral("te"), attendance::TimeValueOfMinutes(e)},
                            {QStringLiteral("as"), attendance::TimeText(attendance::TimeValueOfMinutes(s))},
                            {QStringLiteral("ae"), attendance::TimeText(attendance::TimeValueOfMinutes(e))},
                            {QStringLiteral("h"), work ? 480 : 0}});
        }
        hr().execute(QStringLiteral("insert into tpaycode (APAYCODE, ADESC, LDEFAULT) values ('BAS', 'Fitter', 'False')"));
        prod().execute(QStringLiteral("insert into toverTme (ASCHEME, LDAY, LTARGET, BOT1HOURS, BOT2HOURS, APAYOT1, APAYOT2, APAYOT3, "
                                      "APAYPREOT) values ('Bench Hours', 'TRUE', 'FALSE', 1, 2, 'OT1', 'OT2', 'OT3', 'MOR')"));
    }

    std::unique_ptr<testsupport::FirstStartSite> site;
    std::unique_ptr<testsupport::ProgramDataModules> modules;
    int m_employees = 0;
    int m_weeks = 1;
    int m_key = 900000000;
};

} // namespace tabench
