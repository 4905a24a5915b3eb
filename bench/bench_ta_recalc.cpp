// The time-and-attendance day recalculation of one week for every employee, on a copy of the
// site the program's first start makes: a week template and an overtime scheme, employees
// added through the change log, each one's week rebuilt from the template by the program's
// week rebuild, and two clockings a day from Monday to Friday with overtime on most days.
// Timed at 1,000 and 10,000 employees against its lower bound: one transaction that reads
// the week's events, day rows and week rows in three statements, adds each day's paid
// minutes, and updates every event, day row and week row the job writes with prepared
// statements and their change-log lines. The day screen's path (each day its own run and
// commit) is timed at 1,000 on the first 100 employees, scaled to all. Between timings the
// rows the job writes are put back as seeded. Database: SQLite.

#include "TaBenchSite.h"
#include "UnityId.h"
#include "uDayRecalc.h"
#include "uSettings.h"

#include <QCoreApplication>
#include <QHash>
#include <QSqlQuery>

namespace { namespace KESTRUM_UNITY_ID {

using namespace tabench;

// The lower bound: the week's rows read in three statements; each day's paid minutes, first
// start and last end added up; every event, day row and week row the job writes updated by
// prepared statements that check the values read, with their change-log lines, in one
// transaction.
void bareWeek(Site &site, int dayCount)
{
    Database &db = site.employee();
    const QVariantMap week{{QStringLiteral("w"), at(kMonday)}, {QStringLiteral("w7"), at(kMonday.addDays(7))}};
    const QVariantMap span{{QStringLiteral("w"), at(kMonday)}, {QStringLiteral("w7"), at(kMonday.addDays(dayCount))}};
    TLogFile &log = site.log();
    log.WriteLogged(db, [&] {
        const ResultSet events = db.select(QStringLiteral("select StaffNo, IKey, DEvent, TEventTimeStart, TEventTimeEnd, IEventMins, LPaid, "
                                                          "APayCode, DRealEvent from TempHrs where DEvent >= :w and DEvent < :w7 "
                                                          "order by StaffNo, DEvent, TEventTimeStart"),
                                           span);
        const ResultSet days = db.select(QStringLiteral("select StaffNo, IKey, DDayOfWeek, IActualHours, IHours from ttplWeek "
                                                        "where DDayOfWeek >= :w and DDayOfWeek < :w7"),
                                         span);
        const ResultSet weeks = db.select(QStringLiteral("select StaffNo, IKey, IActualHours from tempWork where DDate >= :w and DDate < :w7"),
                                          week);
        const QString user = CurrentUserName(), database = GetCurrentDatabaseName();
        const QDateTime moment = QDateTime::currentDateTime();
        QSqlQuery setEvent(db.connection()), setDay(db.connection()), setWeek(db.connection());
        setEvent.prepare(QStringLiteral("update TempHrs set DRealEvent = ?, APayCode = ? where StaffNo = ? and IKey = ? and IEventMins = ?"));
        setDay.prepare(QStringLiteral("update ttplWeek set IActualHours = ?, IHours = ?, AStart = ?, AEnd = ? where StaffNo = ? and IKey = ?"));
        setWeek.prepare(QStringLiteral("update tempWork set IActualHours = ? where StaffNo = ? and IKey = ?"));
        QHash<QString, QVariant> weekKeys;
        for (int r = 0; r < weeks.rows.size(); ++r)
            weekKeys.insert(weeks.value(r, QStringLiteral("StaffNo")).toString(), weeks.value(r, QStringLiteral("IKey")));
        QHash<QString, int> weekPaid;
        QHash<QPair<QString, QDate>, QPair<int, QPair<int, int>>> dayPaid; // paid, first start, last end
        for (int r = 0; r < events.rows.size(); ++r) {
            const QString s = events.value(r, QStringLiteral("StaffNo")).toString();
            const QDate d = events.value(r, QStringLiteral("DEvent")).toDateTime().date();
            const int minutes = events.value(r, QStringLiteral("IEventMins")).toInt();
            auto &day = dayPaid[qMakePair(s, d)];
            if (day.first == 0)
                day.second.first = attendance::WholeMinutes(events.value(r, QStringLiteral("TEventTimeStart")).toDateTime());
            day.second.second = attendance::WholeMinutes(events.value(r, QStringLiteral("TEventTimeEnd")).toDateTime());
            day.first += minutes;
            weekPaid[s] += minutes;
            setEvent.addBindValue(at(d));
            setEvent.addBindValue(events.value(r, QStringLiteral("APayCode")));
            setEvent.addBindValue(s);
            setEvent.addBindValue(events.value(r, QStringLiteral("IKey")));
            setEvent.addBindValue(minutes);
            if (!setEvent.exec() || setEvent.numRowsAffected() != 1)
                throw DbError(QStringLiteral("event not updated"));
            log.LogRow(ltModified, user, database, QStringLiteral("bench"), QStringLiteral("TempHrs"),
                       {{QStringLiteral("StaffNo"), s, s}, {QStringLiteral("IKey"), events.value(r, QStringLiteral("IKey")), events.value(r, QStringLiteral("IKey"))},
                        {QStringLiteral("DRealEvent"), events.value(r, QStringLiteral("DRealEvent")), at(d)}},
                       moment);
        }
        for (int r = 0; r < days.rows.size(); ++r) {
            const QString s = days.value(r, QStringLiteral("StaffNo")).toString();
            const auto day = dayPaid.value(qMakePair(s, days.value(r, QStringLiteral("DDayOfWeek")).toDateTime().date()));
            // The job writes a day row for each day it recalculates, and its week row with it.
            setDay.addBindValue(day.first);
            setDay.addBindValue(std::min(day.first, 480));
            setDay.addBindValue(attendance::TimeText(attendance::TimeValueOfMinutes(day.second.first)));
            setDay.addBindValue(attendance::TimeText(attendance::TimeValueOfMinutes(day.second.second)));
            setDay.addBindValue(s);
            setDay.addBindValue(days.value(r, QStringLiteral("IKey")));
            if (!setDay.exec() || setDay.numRowsAffected() != 1)
                throw DbError(QStringLiteral("day not updated"));
            log.LogRow(ltModified, user, database, QStringLiteral("bench"), QStringLiteral("ttplWeek"),
                       {{QStringLiteral("StaffNo"), s, s}, {QStringLiteral("IActualHours"), days.value(r, QStringLiteral("IActualHours")), day.first}},
                       moment);
            const QVariant weekKey = weekKeys.value(s);
            setWeek.addBindValue(weekPaid.value(s));
            setWeek.addBindValue(s);
            setWeek.addBindValue(weekKey);
            setWeek.exec();
            log.LogRow(ltModified, user, database, QStringLiteral("bench"), QStringLiteral("tempWork"),
                       {{QStringLiteral("StaffNo"), s, s}, {QStringLiteral("IActualHours"), 0, weekPaid.value(s)}}, moment);
        }
    });
}

struct Figures
{
    int size = 0, days = 0;
    double job = 0, bound = 0;
};

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    using namespace KESTRUM_UNITY_ID;
    QCoreApplication app(argc, argv);
    Site site;
    std::printf("Database: sqlite, two clockings a day Monday to Friday; a week of days each (Monday alone from 10,000 employees)\n");
    std::fflush(stdout);
    QList<Figures> figures;
    // KESTRUM_BENCH_SIZES="200 2000" measures other sizes (a profile of a small run).
    QList<int> sizes{1000, 10000};
    if (const QString given = qEnvironmentVariable("KESTRUM_BENCH_SIZES"); !given.isEmpty()) {
        sizes.clear();
        for (const QString &n : given.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            sizes << n.toInt();
    }
    for (const int size : std::as_const(sizes)) {
        site.growTo(size);
        const QStringList staff = site.staff(size);
        // From 10,000 employees one day each, to keep the run within minutes.
        const int days = size >= 10000 ? 1 : 7;
        const auto reset = [&] { site.reset(); };
        Figures f;
        f.size = size;
        f.days = size * days;
        f.job = bestMs(size >= 10000 ? 1 : 2, reset, [&] {
            const attendance::DayRunOutcome outcome = attendance::RecalcEmployeeDays(site.log(), site.employee(), staff, kMonday, kMonday.addDays(days - 1));
            if (outcome.days != size * days || !outcome.failures.isEmpty())
                std::printf("the job recalculated %d days, %d steps failed%s%s\n", outcome.days, int(outcome.failures.size()),
                            outcome.failures.isEmpty() ? "" : ", the first: ",
                            outcome.failures.isEmpty() ? "" : qPrintable(outcome.failures.first().message));
        });
        f.bound = bestMs(size >= 10000 ? 1 : 2, reset, [&] { bareWeek(site, days); });
        std::printf("Day recalculation %6d employees: job %9.1f ms, lower bound %8.1f ms, ratio %5.2fx (%.3f ms per employee-day)\n", size,
                    f.job, f.bound, f.job / f.bound, f.job / (size * days));
        if (size == sizes.first()) {
            const QStringList few = site.staff(std::min(size, 100));
            const double screen = bestMs(1, reset, [&] {
                for (const QString &s : few) {
                    for (int d = 0; d < days; ++d)
                        attendance::RecalcEmployeeDay(site.log(), site.employee(), s, kMonday.addDays(d));
                }
            }) * (double(size) / few.size());
            std::printf("Day screen's path (each day its own run), scaled from %d employees: %9.1f ms, ratio %5.2fx (%.3f ms per employee-day)\n",
                        int(few.size()), screen, screen / f.bound, screen / (size * days));
        }
        std::fflush(stdout);
        figures << f;
    }
    for (int i = 1; i < figures.size(); ++i)
        std::printf("Growth %d -> %d employees (x%d employees, x%.1f employee-days): job x%.1f, lower bound x%.1f; "
                    "per employee-day: job x%.2f, lower bound x%.2f\n",
                    figures[0].size, figures[i].size, figures[i].size / figures[0].size, double(figures[i].days) / figures[0].days,
                    figures[i].job / figures[0].job, figures[i].bound / figures[0].bound,
                    (figures[i].job / figures[i].days) / (figures[0].job / figures[0].days),
                    (figures[i].bound / figures[i].days) / (figures[0].bound / figures[0].days));
    return 0;
}
