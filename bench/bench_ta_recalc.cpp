// The time-and-attendance day recalculation of one week for every employee, on a copy of the
// site the program's first start makes: a week template and an overtime scheme, employees
// added through the change log, each one's week rebuilt from the template by the program's
// week rebuild, and two clockings a day from Monday to Friday with overtime on most days.
// Timed at 1,000 and 10,000 employees against its lower bound: one transaction that reads
// the events, day rows, week rows and exception rows in a statement each, dates each event and
// cuts it at the template's times into its basic and overtime parts, and writes every event,
// day row and week row the job writes (and the parts it adds) by prepared statements that
// check the old values of what they set, each with the change-log line of its whole row, an
// employee's days behind a savepoint. The audit bytes each side wrote are printed. The day
// screen's path (each day its own run and commit) is timed at 1,000 on the first 100
// employees, scaled to all. Between timings the rows the job writes are put back as seeded.
// Database: SQLite.

#include "TaBenchSite.h"
#include "UnityId.h"
#include "uDayRecalc.h"
#include "uSettings.h"
#include "Clock.h"
#include "Params.h"
#include "SqlDialect.h"

#include <QCoreApplication>
#include <QHash>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace { namespace KESTRUM_UNITY_ID {

using namespace tabench;

// A table's columns as a statement read them, and their names in the change log.
struct Columns
{
    Columns(const QString &t, const ResultSet &rows)
        : table(t)
    {
        for (int i = 0; i < rows.record.count(); ++i) {
            names << rows.record.fieldName(i);
            logNames << DeclaredColumnName(t, rows.record.fieldName(i));
        }
    }
    int at(const QString &name) const
    {
        for (int i = 0; i < names.size(); ++i) {
            if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        throw DbError(table + QStringLiteral(" has no column ") + name);
    }
    QString table;
    QStringList names, logNames;
};

// One row's change-log line: every column, with its old value for a modify.
QList<TLogFile::LoggedColumn> fullRow(const Columns &c, const QVariantList &old, const QVariantList &now)
{
    QList<TLogFile::LoggedColumn> line;
    line.reserve(c.names.size());
    for (int i = 0; i < c.names.size(); ++i)
        line.append({c.logNames.at(i), old.value(i), now.value(i)});
    return line;
}

// The lower bound: the rows the job reads, in one statement per table for everyone (events,
// day rows, week rows and exception rows); each event dated, cut at the template's 09:00 and
// 17:00 into its basic and overtime parts, the parts after the first added as copies of their
// row; every event, day row and week row the job writes updated by prepared statements that
// check the old values of the columns they set, the new parts inserted, each with the
// change-log line of its whole row, an employee's days behind a savepoint of their own, in
// one transaction.
void bareWeek(Site &site, int dayCount)
{
    Database &db = site.employee();
    const SqlDialect &dialect = db.dialect();
    const auto driver = [&dialect](const QVariant &v) { return dialect.toDriver(Param::driverValue(v)); };
    const QVariantMap span{{QStringLiteral("w"), at(kMonday)}, {QStringLiteral("w7"), at(kMonday.addDays(dayCount))}};
    const QVariantMap week{{QStringLiteral("w"), at(kMonday)}, {QStringLiteral("w7"), at(kMonday.addDays(1))}};
    TLogFile &log = site.log();
    log.WriteLogged(db, [&] {
        // The events of the days, and those of the days after that are not dated yet: the
        // job dates them too.
        const ResultSet events = db.select(QStringLiteral("select * from TempHrs where DEvent >= :w and (DEvent < :w7 or DRealEvent is null) "
                                                          "order by StaffNo, DEvent, TEventTimeStart"),
                                           span);
        const ResultSet days = db.select(QStringLiteral("select * from ttplWeek where DDayOfWeek >= :w and DDayOfWeek < :w7 "
                                                        "order by StaffNo, DDayOfWeek"),
                                         span);
        const ResultSet weeks = db.select(QStringLiteral("select * from tempWork where DDate >= :w and DDate < :w7 order by StaffNo"), week);
        db.select(QStringLiteral("select * from TempExc where DEvent >= :w and DEvent < :w7"), span);
        const Columns e(QStringLiteral("TempHrs"), events), d(QStringLiteral("ttplWeek"), days), w(QStringLiteral("tempWork"), weeks);
        const QString user = CurrentUserName(), database = GetCurrentDatabaseName();
        const auto prepare = [&db](QSqlQuery &q, const QString &sql) {
            if (!q.prepare(sql))
                throw db.errorFrom(q.lastError());
        };
        const auto checked = [&dialect](const QStringList &columns) {
            QStringList where;
            for (const QString &c : columns)
                where << dialect.nullSafeEqual(c, QStringLiteral("?"));
            return where.join(QStringLiteral(" and "));
        };
        const QStringList eventSet{QStringLiteral("DRealEvent"), QStringLiteral("TEventTimeStart"), QStringLiteral("TEventTimeEnd"),
                                   QStringLiteral("AStart"), QStringLiteral("AEnd"), QStringLiteral("IEventMins"), QStringLiteral("APayCode")};
        const QStringList daySet{QStringLiteral("TStart"), QStringLiteral("TEnd"), QStringLiteral("AStart"), QStringLiteral("AEnd"),
                                 QStringLiteral("IActualHours"), QStringLiteral("IHours"), QStringLiteral("NMorningOT"), QStringLiteral("NOT1")};
        const QStringList weekSet{QStringLiteral("IActualHours"), QStringLiteral("NWeekHours"), QStringLiteral("NMorningOT"), QStringLiteral("NOT1")};
        const auto setsOf = [](const QStringList &columns) { return columns.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ?"); };
        QSqlQuery setEvent(db.connection()), addEvent(db.connection()), setDay(db.connection()), setWeek(db.connection()),
            mark(db.connection()), release(db.connection());
        prepare(setEvent, QStringLiteral("update TempHrs set %1 where StaffNo = ? and IKey = ? and %2").arg(setsOf(eventSet), checked(eventSet)));
        prepare(addEvent, QStringLiteral("insert into TempHrs (%1) values (%2)")
                              .arg(e.names.join(QStringLiteral(", ")), QStringList(e.names.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
        prepare(setDay, QStringLiteral("update ttplWeek set %1 where StaffNo = ? and IKey = ? and %2").arg(setsOf(daySet), checked(daySet)));
        prepare(setWeek, QStringLiteral("update tempWork set %1 where StaffNo = ? and IKey = ? and %2").arg(setsOf(weekSet), checked(weekSet)));
        const QStringList dateSet{QStringLiteral("DRealEvent")};
        QSqlQuery dateEvent(db.connection());
        prepare(dateEvent, QStringLiteral("update TempHrs set %1 where StaffNo = ? and IKey = ? and %2").arg(setsOf(dateSet), checked(dateSet)));
        prepare(mark, QStringLiteral("SAVEPOINT BOUND"));
        prepare(release, QStringLiteral("RELEASE SAVEPOINT BOUND"));
        const auto run = [&db](QSqlQuery &q, bool oneRow) {
            if (!q.exec())
                throw db.errorFrom(q.lastError());
            if (oneRow && q.numRowsAffected() != 1)
                throw DbError::recordChanged();
        };
        // Sets the columns `set` of a row to `now`, where they still hold `old`, with its line.
        const auto update = [&](QSqlQuery &q, const Columns &c, const QStringList &set, const QVariantList &old, const QVariantList &now) {
            for (const QString &n : set)
                q.addBindValue(driver(now.at(c.at(n))));
            q.addBindValue(driver(old.at(c.at(QStringLiteral("StaffNo")))));
            q.addBindValue(driver(old.at(c.at(QStringLiteral("IKey")))));
            for (const QString &n : set)
                q.addBindValue(driver(old.at(c.at(n))));
            run(q, true);
            log.LogRow(ltModified, user, database, QString(), QString(), fullRow(c, old, now), wallclock::now());
        };
        int key = 2000000000;
        const int staffColumn = e.at(QStringLiteral("StaffNo")), dayColumn = d.at(QStringLiteral("DDayOfWeek"));
        QHash<QString, QList<int>> eventsOf, daysOf;
        QHash<QString, int> weekOf;
        for (int r = 0; r < events.rows.size(); ++r)
            eventsOf[events.rows.at(r).at(staffColumn).toString()] << r;
        for (int r = 0; r < days.rows.size(); ++r)
            daysOf[days.rows.at(r).at(d.at(QStringLiteral("StaffNo"))).toString()] << r;
        for (int r = 0; r < weeks.rows.size(); ++r)
            weekOf.insert(weeks.rows.at(r).at(w.at(QStringLiteral("StaffNo"))).toString(), r);
        const auto minutes = [](const QVariant &v) { return attendance::WholeMinutes(v.toDateTime()); };
        const auto time = [](int m) { return QVariant(attendance::TimeValueOfMinutes(m)); };
        const auto text = [](int m) { return QVariant(attendance::TimeText(attendance::TimeValueOfMinutes(m))); };
        for (auto staff = daysOf.cbegin(); staff != daysOf.cend(); ++staff) {
            run(mark, false);
            const QList<int> own = eventsOf.value(staff.key());
            QVariantList weekRow = weeks.rows.value(weekOf.value(staff.key(), -1));
            int weekPaid = 0, weekBasic = 0, weekMorning = 0, weekOver = 0;
            for (const int dr : staff.value()) {
                const QVariantList dayOld = days.rows.at(dr);
                const QDate day = dayOld.at(dayColumn).toDateTime().date();
                int paid = 0, morning = 0, over = 0, first = -1, last = 0;
                for (const int er : own) {
                    const QVariantList old = events.rows.at(er);
                    if (old.at(e.at(QStringLiteral("DEvent"))).toDateTime().date() != day)
                        continue;
                    // The event's basic part stays in its row; its morning and late parts are
                    // copies of it.
                    const int from = minutes(old.at(e.at(QStringLiteral("TEventTimeStart"))));
                    const int to = minutes(old.at(e.at(QStringLiteral("TEventTimeEnd"))));
                    const int basicFrom = std::max(from, 9 * 60), basicTo = std::min(to, 17 * 60);
                    QVariantList now = old;
                    now[e.at(QStringLiteral("DRealEvent"))] = at(day);
                    now[e.at(QStringLiteral("TEventTimeStart"))] = time(basicFrom);
                    now[e.at(QStringLiteral("TEventTimeEnd"))] = time(basicTo);
                    now[e.at(QStringLiteral("AStart"))] = text(basicFrom);
                    now[e.at(QStringLiteral("AEnd"))] = text(basicTo);
                    now[e.at(QStringLiteral("IEventMins"))] = basicTo - basicFrom;
                    now[e.at(QStringLiteral("APayCode"))] = QStringLiteral("BAS");
                    update(setEvent, e, eventSet, old, now);
                    const auto part = [&](int partFrom, int partTo, const QString &code) {
                        QVariantList added = now;
                        added[e.at(QStringLiteral("IKey"))] = ++key;
                        added[e.at(QStringLiteral("TEventTimeStart"))] = time(partFrom);
                        added[e.at(QStringLiteral("TEventTimeEnd"))] = time(partTo);
                        added[e.at(QStringLiteral("AStart"))] = text(partFrom);
                        added[e.at(QStringLiteral("AEnd"))] = text(partTo);
                        added[e.at(QStringLiteral("IEventMins"))] = partTo - partFrom;
                        added[e.at(QStringLiteral("APayCode"))] = code;
                        for (const QVariant &v : std::as_const(added))
                            addEvent.addBindValue(driver(v));
                        run(addEvent, false);
                        log.LogRow(ltInserted, user, database, QString(), QString(), fullRow(e, {}, added), wallclock::now());
                    };
                    if (from < basicFrom)
                        part(from, basicFrom, QStringLiteral("MOR"));
                    if (to > basicTo)
                        part(basicTo, to, QStringLiteral("OT1"));
                    paid += to - from;
                    morning += basicFrom - from;
                    over += to - basicTo;
                    if (first < 0)
                        first = from;
                    last = to;
                }
                QVariantList dayNow = dayOld;
                dayNow[d.at(QStringLiteral("TStart"))] = time(std::max(first, 0));
                dayNow[d.at(QStringLiteral("TEnd"))] = time(last);
                dayNow[d.at(QStringLiteral("AStart"))] = text(std::max(first, 0));
                dayNow[d.at(QStringLiteral("AEnd"))] = text(last);
                dayNow[d.at(QStringLiteral("IActualHours"))] = paid;
                dayNow[d.at(QStringLiteral("IHours"))] = paid - morning - over;
                dayNow[d.at(QStringLiteral("NMorningOT"))] = double(morning);
                dayNow[d.at(QStringLiteral("NOT1"))] = double(over);
                update(setDay, d, daySet, dayOld, dayNow);
                weekPaid += paid;
                weekBasic += paid - morning - over;
                weekMorning += morning;
                weekOver += over;
                // The job writes the week's totals with each of its days.
                if (!weekRow.isEmpty()) {
                    QVariantList weekNow = weekRow;
                    weekNow[w.at(QStringLiteral("IActualHours"))] = weekPaid;
                    weekNow[w.at(QStringLiteral("NWeekHours"))] = double(weekBasic);
                    weekNow[w.at(QStringLiteral("NMorningOT"))] = double(weekMorning);
                    weekNow[w.at(QStringLiteral("NOT1"))] = double(weekOver);
                    update(setWeek, w, weekSet, weekRow, weekNow);
                    weekRow = weekNow;
                }
            }
            const QDate after = kMonday.addDays(dayCount);
            for (const int er : own) {
                const QVariantList old = events.rows.at(er);
                const QDate clocked = old.at(e.at(QStringLiteral("DEvent"))).toDateTime().date();
                if (clocked < after || !old.at(e.at(QStringLiteral("DRealEvent"))).isNull())
                    continue;
                QVariantList now = old;
                now[e.at(QStringLiteral("DRealEvent"))] = at(clocked);
                update(dateEvent, e, dateSet, old, now);
            }
            run(release, false);
        }
    });
}

// The bytes the audit file grew by while `job` ran.
qint64 auditBytes(Site &site, const std::function<void()> &job)
{
    const QString file = site.log().LogFileName();
    const qint64 before = QFileInfo(file).size();
    job();
    return QFileInfo(file).size() - before;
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
        qint64 jobBytes = 0, boundBytes = 0;
        f.job = bestMs(size >= 10000 ? 1 : 2, reset, [&] {
            jobBytes = auditBytes(site, [&] {
            const attendance::DayRunOutcome outcome = attendance::RecalcEmployeeDays(site.log(), site.employee(), staff, kMonday, kMonday.addDays(days - 1));
            if (outcome.days != size * days || !outcome.failures.isEmpty())
                std::printf("the job recalculated %d days, %d steps failed%s%s\n", outcome.days, int(outcome.failures.size()),
                            outcome.failures.isEmpty() ? "" : ", the first: ",
                            outcome.failures.isEmpty() ? "" : qPrintable(outcome.failures.first().message));
            });
        });
        f.bound = bestMs(size >= 10000 ? 1 : 2, reset, [&] { boundBytes = auditBytes(site, [&] { bareWeek(site, days); }); });
        std::printf("Day recalculation %6d employees: job %9.1f ms, lower bound %8.1f ms, ratio %5.2fx (%.3f ms per employee-day)\n", size,
                    f.job, f.bound, f.job / f.bound, f.job / (size * days));
        std::printf("  audit lines written: job %lld bytes, lower bound %lld bytes\n", qlonglong(jobBytes), qlonglong(boundBytes));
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
