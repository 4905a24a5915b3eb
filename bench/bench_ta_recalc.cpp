// The time-and-attendance day recalculation on a copy of the site the program's first start
// makes: a week template and an overtime scheme, employees added through the change log, each
// one's first week rebuilt from the template by the program's week rebuild and copied to the
// weeks after it, two clockings a day from Monday to Friday with overtime on most days.
// At 500 employees (KESTRUM_BENCH_EMPLOYEES) over 5 and 28 days (KESTRUM_BENCH_DAYS="5 28 364"
// for a year too), two jobs, each beside its bound:
// - the day screen's path: the recalculation Day Details runs when the user leaves a changed
//   day (RunDayRecalculation, what its progress window calls), one employee-day at a time,
//   each its own transaction; its bound is a bare per-day loop that reads the day's events,
//   day row and week row in a statement each, cuts each event at the template's times into
//   its basic and overtime parts and writes every event, day row and week row the job writes
//   (and the parts it adds) by prepared statements that check the old values of what they
//   set, each with the change-log line of its whole row, one transaction a day. Over many
//   days it runs on the first employees only (KESTRUM_BENCH_SCREEN_DAYS employee-days, 20,000
//   unless set), job and bound on the same ones;
// - the run over all employees and days at once (RecalcEmployeeDays), against the same work
//   done set-wise in one transaction: the rows read a statement per table, the writes as above,
//   an employee's days behind a savepoint;
// - the week rebuild over the weeks of the longest span for every employee (a year with
//   KESTRUM_BENCH_DAYS=364; KESTRUM_BENCH_REBUILD_WEEKS caps the employee-weeks), twice: as Edit
//   Person's OK runs it, one week a call (RebuildEmployeeWeek, each call its own transaction and
//   reads), against plain prepared statements that read the template and delete each week's old
//   rows and insert its week row and day rows made from it, each with its line, one transaction
//   a week; and in one run (RebuildEmployeeWeeks) against the same statements in one
//   transaction, the template read once. KESTRUM_BENCH_REBUILD_ONLY=1 times the rebuild alone.
// The audit bytes each side wrote are printed. Between timings the rows the jobs write are put
// back as seeded. Database: SQLite.

#include "TaBenchSite.h"
#include "UnityId.h"
#include "uDayRecalc.h"
#include "uSysNo.h"
#include "uSettings.h"
#include "Clock.h"
#include "Params.h"
#include "SqlDialect.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <optional>

namespace { namespace KESTRUM_UNITY_ID {

using namespace tabench;

// A table's columns as a statement read them, and their names in the change log.
struct Columns
{
    Columns(const QString &t, const QSqlRecord &record)
        : table(t)
    {
        for (int i = 0; i < record.count(); ++i) {
            names << record.fieldName(i);
            logNames << DeclaredColumnName(t, record.fieldName(i));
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

const QStringList kEventSet{QStringLiteral("DRealEvent"), QStringLiteral("TEventTimeStart"), QStringLiteral("TEventTimeEnd"),
                            QStringLiteral("AStart"), QStringLiteral("AEnd"), QStringLiteral("IEventMins"), QStringLiteral("APayCode")};
const QStringList kDaySet{QStringLiteral("TStart"), QStringLiteral("TEnd"), QStringLiteral("AStart"), QStringLiteral("AEnd"),
                          QStringLiteral("IActualHours"), QStringLiteral("IHours"), QStringLiteral("NMorningOT"), QStringLiteral("NOT1")};
const QStringList kWeekSet{QStringLiteral("IActualHours"), QStringLiteral("NWeekHours"), QStringLiteral("NMorningOT"), QStringLiteral("NOT1")};

// The bound's statements and writes, prepared once and run for every row.
class BareWriter
{
public:
    BareWriter(Site &site)
        : m_db(site.employee())
        , m_log(site.log())
        , m_user(CurrentUserName())
        , m_database(GetCurrentDatabaseName())
    {
    }

    void prepare(QSqlQuery &q, const QString &sql)
    {
        q = QSqlQuery(m_db.connection());
        // Read forward only, as any plain loop reads: a scrollable result caches its rows.
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw m_db.errorFrom(q.lastError());
    }
    QString checked(const QStringList &columns) const
    {
        QStringList where;
        for (const QString &c : columns)
            where << m_db.dialect().nullSafeEqual(c, QStringLiteral("?"));
        return where.join(QStringLiteral(" and "));
    }
    static QString setsOf(const QStringList &columns) { return columns.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ?"); }
    QString updateSql(const QString &table, const QStringList &set) const
    {
        return QStringLiteral("update %1 set %2 where StaffNo = ? and IKey = ? and %3").arg(table, setsOf(set), checked(set));
    }
    QVariant driver(const QVariant &v) const { return m_db.dialect().toDriver(Param::driverValue(v)); }
    void run(QSqlQuery &q, bool oneRow)
    {
        if (!q.exec())
            throw m_db.errorFrom(q.lastError());
        if (oneRow && q.numRowsAffected() != 1)
            throw DbError::recordChanged();
    }
    // Sets the columns `set` of a row to `now`, where they still hold `old`, with its line.
    void update(QSqlQuery &q, const Columns &c, const QStringList &set, const QVariantList &old, const QVariantList &now)
    {
        for (const QString &n : set)
            q.addBindValue(driver(now.at(c.at(n))));
        q.addBindValue(driver(old.at(c.at(QStringLiteral("StaffNo")))));
        q.addBindValue(driver(old.at(c.at(QStringLiteral("IKey")))));
        for (const QString &n : set)
            q.addBindValue(driver(old.at(c.at(n))));
        run(q, true);
        m_log.LogRow(ltModified, m_user, m_database, QStringLiteral("frmEmpDay"), c.table, fullRow(c, old, now), wallclock::now());
    }
    void insert(QSqlQuery &q, const Columns &c, const QVariantList &row)
    {
        for (const QVariant &v : row)
            q.addBindValue(driver(v));
        run(q, false);
        m_log.LogRow(ltInserted, m_user, m_database, QStringLiteral("frmEmpDay"), c.table, fullRow(c, {}, row), wallclock::now());
    }
    // The rows of a prepared select, bound to `values`.
    QList<QVariantList> rows(QSqlQuery &q, const QVariantList &values, std::optional<QSqlRecord> *record = nullptr)
    {
        for (const QVariant &v : values)
            q.addBindValue(driver(v));
        run(q, false);
        if (record && !*record)
            *record = q.record();
        QList<QVariantList> list;
        const int n = q.record().count();
        while (q.next()) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row << q.value(i);
            list << row;
        }
        q.finish();
        return list;
    }

    Database &m_db;
    TLogFile &m_log;
    QString m_user, m_database;
};

const auto minutesOf = [](const QVariant &v) { return attendance::WholeMinutes(v.toDateTime()); };
const auto timeOf = [](int m) { return QVariant(attendance::TimeValueOfMinutes(m)); };
const auto textOf = [](int m) { return QVariant(attendance::TimeText(attendance::TimeValueOfMinutes(m))); };

// A day's work on its held rows: each event dated and cut at the template's 09:00 and 17:00
// into its basic part (kept in its row) and its morning and late parts (copies of it), the
// day row's totals. Writes through `w`; `addPart` inserts a part. Answers the day's paid,
// basic, morning and late minutes.
struct DayFigures
{
    int paid = 0, basic = 0, morning = 0, over = 0;
};
DayFigures workDay(BareWriter &w, QSqlQuery &setEvent, QSqlQuery &addEvent, QSqlQuery &setDay, const Columns &e, const Columns &d,
                   const QList<QVariantList> &events, const QVariantList &dayOld, const QDate &day, int &key)
{
    DayFigures f;
    int first = -1, last = 0;
    for (const QVariantList &old : events) {
        const int from = minutesOf(old.at(e.at(QStringLiteral("TEventTimeStart"))));
        const int to = minutesOf(old.at(e.at(QStringLiteral("TEventTimeEnd"))));
        const int basicFrom = std::max(from, 9 * 60), basicTo = std::min(to, 17 * 60);
        QVariantList now = old;
        now[e.at(QStringLiteral("DRealEvent"))] = at(day);
        now[e.at(QStringLiteral("TEventTimeStart"))] = timeOf(basicFrom);
        now[e.at(QStringLiteral("TEventTimeEnd"))] = timeOf(basicTo);
        now[e.at(QStringLiteral("AStart"))] = textOf(basicFrom);
        now[e.at(QStringLiteral("AEnd"))] = textOf(basicTo);
        now[e.at(QStringLiteral("IEventMins"))] = basicTo - basicFrom;
        now[e.at(QStringLiteral("APayCode"))] = QStringLiteral("BAS");
        // A row the day leaves as it was is not written (nor is it by the job).
        const auto same = [&](const char *column) {
            return old.at(e.at(QLatin1String(column))).toString().trimmed() == now.at(e.at(QLatin1String(column))).toString().trimmed();
        };
        const QVariant realDay = old.at(e.at(QStringLiteral("DRealEvent")));
        if (!(same("AStart") && same("AEnd") && same("APayCode") && old.at(e.at(QStringLiteral("IEventMins"))).toInt() == basicTo - basicFrom
              && !realDay.isNull() && realDay.toDateTime().date() == day))
            w.update(setEvent, e, kEventSet, old, now);
        const auto part = [&](int partFrom, int partTo, const QString &code) {
            QVariantList added = now;
            added[e.at(QStringLiteral("IKey"))] = ++key;
            added[e.at(QStringLiteral("TEventTimeStart"))] = timeOf(partFrom);
            added[e.at(QStringLiteral("TEventTimeEnd"))] = timeOf(partTo);
            added[e.at(QStringLiteral("AStart"))] = textOf(partFrom);
            added[e.at(QStringLiteral("AEnd"))] = textOf(partTo);
            added[e.at(QStringLiteral("IEventMins"))] = partTo - partFrom;
            added[e.at(QStringLiteral("APayCode"))] = code;
            w.insert(addEvent, e, added);
        };
        if (from < basicFrom)
            part(from, basicFrom, QStringLiteral("MOR"));
        if (to > basicTo)
            part(basicTo, to, QStringLiteral("OT1"));
        f.paid += to - from;
        f.morning += basicFrom - from;
        f.over += to - basicTo;
        if (first < 0)
            first = from;
        last = to;
    }
    f.basic = f.paid - f.morning - f.over;
    QVariantList dayNow = dayOld;
    dayNow[d.at(QStringLiteral("TStart"))] = timeOf(std::max(first, 0));
    dayNow[d.at(QStringLiteral("TEnd"))] = timeOf(last);
    dayNow[d.at(QStringLiteral("AStart"))] = textOf(std::max(first, 0));
    dayNow[d.at(QStringLiteral("AEnd"))] = textOf(last);
    dayNow[d.at(QStringLiteral("IActualHours"))] = f.paid;
    dayNow[d.at(QStringLiteral("IHours"))] = f.basic;
    dayNow[d.at(QStringLiteral("NMorningOT"))] = double(f.morning);
    dayNow[d.at(QStringLiteral("NOT1"))] = double(f.over);
    w.update(setDay, d, kDaySet, dayOld, dayNow);
    return f;
}

// The day screen's bound: for each employee and day, one transaction that reads the day's
// events, its day row and the week's row (a statement each), does the day's work, sums the
// week's day rows (a statement) and writes the week's totals.
void barePerDay(Site &site, const QStringList &staff, int dayCount)
{
    BareWriter w(site);
    QSqlQuery events, undated, dateEvent, dayRow, weekRow, weekSums, setEvent, addEvent, setDay, setWeek;
    w.prepare(events, QStringLiteral("select * from TempHrs where StaffNo = ? and DEvent = ? order by TEventTimeStart"));
    // The job dates the undated events of the days after too, as its rules say.
    // (By the index of the real-event date: not every later event is walked.)
    w.prepare(undated, QStringLiteral("select * from TempHrs where StaffNo = ? and DRealEvent is null and coalesce(DEvent, DEvent) > ?"));
    w.prepare(dayRow, QStringLiteral("select * from ttplWeek where StaffNo = ? and DDayOfWeek = ?"));
    w.prepare(weekRow, QStringLiteral("select * from tempWork where StaffNo = ? and DDate = ?"));
    w.prepare(weekSums, QStringLiteral("select sum(IActualHours), sum(IHours), sum(NMorningOT), sum(NOT1) from ttplWeek "
                                       "where StaffNo = ? and DWeekDate = ?"));
    std::optional<QSqlRecord> eventRecord, dayRecord, weekRecord;
    std::optional<Columns> e, d, wk;
    int key = 2000000000;
    for (const QString &s : staff) {
        for (int i = 0; i < dayCount; ++i) {
            const QDate day = kMonday.addDays(i);
            const QDate week = kMonday.addDays(7 * (i / 7));
            w.m_log.WriteLogged(w.m_db, [&] {
                const QList<QVariantList> own = w.rows(events, {s, at(day)}, &eventRecord);
                const QList<QVariantList> dayRows = w.rows(dayRow, {s, at(day)}, &dayRecord);
                const QList<QVariantList> weekRows = w.rows(weekRow, {s, at(week)}, &weekRecord);
                if (!e) {
                    e.emplace(QStringLiteral("TempHrs"), *eventRecord);
                    d.emplace(QStringLiteral("ttplWeek"), *dayRecord);
                    wk.emplace(QStringLiteral("tempWork"), *weekRecord);
                    w.prepare(setEvent, w.updateSql(QStringLiteral("TempHrs"), kEventSet));
                    w.prepare(dateEvent, w.updateSql(QStringLiteral("TempHrs"), {QStringLiteral("DRealEvent")}));
                    w.prepare(addEvent, QStringLiteral("insert into TempHrs (%1) values (%2)")
                                            .arg(e->names.join(QStringLiteral(", ")),
                                                 QStringList(e->names.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
                    w.prepare(setDay, w.updateSql(QStringLiteral("ttplWeek"), kDaySet));
                    w.prepare(setWeek, w.updateSql(QStringLiteral("tempWork"), kWeekSet));
                }
                if (dayRows.isEmpty())
                    return;
                workDay(w, setEvent, addEvent, setDay, *e, *d, own, dayRows.first(), day, key);
                for (const QVariantList &old : w.rows(undated, {s, at(day)})) {
                    QVariantList now = old;
                    now[e->at(QStringLiteral("DRealEvent"))] = old.at(e->at(QStringLiteral("DEvent")));
                    w.update(dateEvent, *e, {QStringLiteral("DRealEvent")}, old, now);
                }
                if (weekRows.isEmpty())
                    return;
                const QVariantList sums = w.rows(weekSums, {s, at(week)}).value(0);
                QVariantList weekNow = weekRows.first();
                weekNow[wk->at(QStringLiteral("IActualHours"))] = sums.value(0).toInt();
                weekNow[wk->at(QStringLiteral("NWeekHours"))] = sums.value(1).toDouble();
                weekNow[wk->at(QStringLiteral("NMorningOT"))] = sums.value(2).toDouble();
                weekNow[wk->at(QStringLiteral("NOT1"))] = sums.value(3).toDouble();
                w.update(setWeek, *wk, kWeekSet, weekRows.first(), weekNow);
            });
        }
    }
}

// The run's bound: the rows of the days in one statement per table for everyone (events, day
// rows, week rows and exception rows), each day's work as above, the week's totals kept with
// each of its days, an employee's days behind a savepoint of their own, in one transaction.
void bareRun(Site &site, int dayCount)
{
    BareWriter w(site);
    Database &db = w.m_db;
    const QVariantMap span{{QStringLiteral("w"), at(kMonday)}, {QStringLiteral("w7"), at(kMonday.addDays(dayCount))}};
    const QVariantMap weeks{{QStringLiteral("w"), at(kMonday)}, {QStringLiteral("w7"), at(kMonday.addDays(7 * ((dayCount + 6) / 7)))}};
    w.m_log.WriteLogged(db, [&] {
        const ResultSet events = db.select(QStringLiteral("select * from TempHrs where DEvent >= :w and DEvent < :w7 "
                                                          "order by StaffNo, DEvent, TEventTimeStart"),
                                           span);
        const ResultSet days = db.select(QStringLiteral("select * from ttplWeek where DDayOfWeek >= :w and DDayOfWeek < :w7 "
                                                        "order by StaffNo, DDayOfWeek"),
                                         span);
        const ResultSet weekRows = db.select(QStringLiteral("select * from tempWork where DDate >= :w and DDate < :w7 order by StaffNo, DDate"), weeks);
        db.select(QStringLiteral("select * from TempExc where DEvent >= :w and DEvent < :w7"), span);
        const Columns e(QStringLiteral("TempHrs"), events.record), d(QStringLiteral("ttplWeek"), days.record),
            wk(QStringLiteral("tempWork"), weekRows.record);
        QSqlQuery setEvent, addEvent, setDay, setWeek, mark, release;
        w.prepare(setEvent, w.updateSql(QStringLiteral("TempHrs"), kEventSet));
        w.prepare(addEvent, QStringLiteral("insert into TempHrs (%1) values (%2)")
                                .arg(e.names.join(QStringLiteral(", ")), QStringList(e.names.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
        w.prepare(setDay, w.updateSql(QStringLiteral("ttplWeek"), kDaySet));
        w.prepare(setWeek, w.updateSql(QStringLiteral("tempWork"), kWeekSet));
        w.prepare(mark, QStringLiteral("SAVEPOINT BOUND"));
        w.prepare(release, QStringLiteral("RELEASE SAVEPOINT BOUND"));
        // The rows by employee, and the events and week rows by their date.
        const int eventStaff = e.at(QStringLiteral("StaffNo")), eventDay = e.at(QStringLiteral("DEvent"));
        QHash<QString, QHash<QDate, QList<QVariantList>>> eventsOf;
        for (const QVariantList &r : events.rows)
            eventsOf[r.at(eventStaff).toString()][r.at(eventDay).toDateTime().date()] << r;
        QHash<QString, QList<int>> daysOf;
        for (int r = 0; r < days.rows.size(); ++r)
            daysOf[days.rows.at(r).at(d.at(QStringLiteral("StaffNo"))).toString()] << r;
        QHash<QString, QHash<QDate, QVariantList>> weekOf;
        for (const QVariantList &r : weekRows.rows)
            weekOf[r.at(wk.at(QStringLiteral("StaffNo"))).toString()].insert(r.at(wk.at(QStringLiteral("DDate"))).toDateTime().date(), r);
        const int dayColumn = d.at(QStringLiteral("DDayOfWeek"));
        int key = 2000000000;
        QSqlQuery dateEvent;
        w.prepare(dateEvent, w.updateSql(QStringLiteral("TempHrs"), {QStringLiteral("DRealEvent")}));
        const int realDay = e.at(QStringLiteral("DRealEvent"));
        for (auto staff = daysOf.cbegin(); staff != daysOf.cend(); ++staff) {
            w.run(mark, false);
            QHash<QDate, QList<QVariantList>> own = eventsOf.value(staff.key());
            // The job's first day dates the undated events of the days after, as its rules say.
            for (auto it = own.begin(); it != own.end(); ++it) {
                if (it.key() == kMonday)
                    continue;
                for (QVariantList &old : *it) {
                    if (!old.at(realDay).isNull())
                        continue;
                    QVariantList now = old;
                    now[realDay] = old.at(eventDay);
                    w.update(dateEvent, e, {QStringLiteral("DRealEvent")}, old, now);
                    old = now;
                }
            }
            QHash<QDate, QVariantList> &ownWeeks = weekOf[staff.key()];
            QHash<QDate, DayFigures> weekTotals;
            for (const int dr : staff.value()) {
                const QVariantList dayOld = days.rows.at(dr);
                const QDate day = dayOld.at(dayColumn).toDateTime().date();
                const DayFigures f = workDay(w, setEvent, addEvent, setDay, e, d, own.value(day), dayOld, day, key);
                // The job writes the week's totals with each of its days.
                const QDate weekDate = kMonday.addDays(7 * (kMonday.daysTo(day) / 7));
                DayFigures &t = weekTotals[weekDate];
                t.paid += f.paid;
                t.basic += f.basic;
                t.morning += f.morning;
                t.over += f.over;
                const auto weekRow = ownWeeks.find(weekDate);
                if (weekRow == ownWeeks.end())
                    continue;
                QVariantList weekNow = *weekRow;
                weekNow[wk.at(QStringLiteral("IActualHours"))] = t.paid;
                weekNow[wk.at(QStringLiteral("NWeekHours"))] = double(t.basic);
                weekNow[wk.at(QStringLiteral("NMorningOT"))] = double(t.morning);
                weekNow[wk.at(QStringLiteral("NOT1"))] = double(t.over);
                w.update(setWeek, wk, kWeekSet, *weekRow, weekNow);
                *weekRow = weekNow;
            }
            w.run(release, false);
        }
    });
}

// The week rebuild's bound: for each employee and week, the week's old rows (week row, day rows,
// events) read by a statement each and deleted by key, each with its change-log line, and the
// new week row and its seven day rows made from the template inserted, each with its line.
// As the run: the template read once, the keys reserved in one block, everything in one
// transaction. As the screen's one week a call (`perWeek`): each week its own transaction,
// with its own read of the template and its own block of keys (the statements stay prepared).
void bareWeekRebuild(Site &site, const QStringList &staff, int weeks, bool perWeek)
{
    BareWriter w(site);
    Database &db = w.m_db;
    ResultSet templ;
    QHash<QString, int> templRow;
    const auto readTemplate = [&] {
        templ = site.prod().select(QStringLiteral("select * from TTplWeek where upper(ATemplate) = upper(:t)"), {{QStringLiteral("t"), kTemplate}});
        templRow.clear();
        for (int r = 0; r < templ.rows.size(); ++r)
            templRow.insert(templ.value(r, QStringLiteral("ADayOfWeek")).toString().toUpper(), r);
    };
    const QString owner = QStringLiteral("frmEdtPerson");
    struct Table
    {
        const char *name, *weekColumn;
        QSqlQuery read, remove;
        std::optional<Columns> columns;
        QSqlQuery add;
    } tables[] = {{"ttplWeek", "DWeekDate", {}, {}, {}, {}}, {"TempHrs", "DWeekDate", {}, {}, {}, {}}, {"tempWork", "DDate", {}, {}, {}, {}}};
    for (Table &t : tables) {
        w.prepare(t.read, QStringLiteral("select * from %1 where StaffNo = ? and %2 = ?").arg(QLatin1String(t.name), QLatin1String(t.weekColumn)));
        w.prepare(t.remove, QStringLiteral("delete from %1 where StaffNo = ? and IKey = ?").arg(QLatin1String(t.name)));
    }
    const auto insertInto = [&](Table &t, const QVariantMap &values) {
        QVariantList row(t.columns->names.size());
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            row[t.columns->at(it.key())] = it.value();
        for (const QVariant &v : std::as_const(row))
            t.add.addBindValue(w.driver(v));
        w.run(t.add, false);
        w.m_log.LogRow(ltInserted, w.m_user, w.m_database, owner, t.columns->table, fullRow(*t.columns, {}, row), wallclock::now());
    };
    int key = 0;
    const auto rebuild = [&](const QString &s, const QDate &week) {
        for (Table &t : tables) {
            std::optional<QSqlRecord> record;
            const QList<QVariantList> old = w.rows(t.read, {s, at(week)}, &record);
            if (!t.columns) {
                t.columns.emplace(QString::fromLatin1(t.name), *record);
                w.prepare(t.add, QStringLiteral("insert into %1 (%2) values (%3)")
                                     .arg(QLatin1String(t.name), t.columns->names.join(QStringLiteral(", ")),
                                          QStringList(t.columns->names.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
            }
            for (const QVariantList &row : old) {
                t.remove.addBindValue(w.driver(row.at(t.columns->at(QStringLiteral("StaffNo")))));
                t.remove.addBindValue(w.driver(row.at(t.columns->at(QStringLiteral("IKey")))));
                w.run(t.remove, true);
                // The line gives the row's values in their plain form, as a dataset reads them.
                QVariantList plain = row;
                for (int c = 0; c < plain.size(); ++c)
                    plain[c] = db.fromDriver(record->field(c), row.at(c));
                w.m_log.LogRow(ltDeleted, w.m_user, w.m_database, owner, t.columns->table, fullRow(*t.columns, {}, plain), wallclock::now());
            }
        }
        Table &days = tables[0], &total = tables[2];
        const int weekKey = key++;
        double hours = 0;
        for (int d = 0; d < 7; ++d) {
            const QDate day = week.addDays(d);
            const int r = templRow.value(attendance::LongDayName(day).toUpper(), -1);
            const QVariant start = r >= 0 ? templ.value(r, QStringLiteral("TStart")) : QVariant(attendance::TimeValueOfMinutes(0));
            const QVariant end = r >= 0 ? templ.value(r, QStringLiteral("TEnd")) : QVariant(attendance::TimeValueOfMinutes(0));
            const int h = r >= 0 ? templ.value(r, QStringLiteral("IHours")).toInt() : 0;
            hours += h;
            insertInto(days, {{QStringLiteral("StaffNo"), s}, {QStringLiteral("IKey"), key++}, {QStringLiteral("ATemplate"), kTemplate},
                              {QStringLiteral("DWeekDate"), at(week)}, {QStringLiteral("DDayOfWeek"), at(day)},
                              {QStringLiteral("ADayOfWeek"), attendance::LongDayName(day).toUpper()}, {QStringLiteral("TStart"), start},
                              {QStringLiteral("TEnd"), end}, {QStringLiteral("AStart"), start.toDateTime().time().toString(QStringLiteral("hh:mm"))},
                              {QStringLiteral("AEnd"), end.toDateTime().time().toString(QStringLiteral("hh:mm"))},
                              {QStringLiteral("IHours"), h}, {QStringLiteral("IActualHours"), h}, {QStringLiteral("NOT1"), 0.0},
                              {QStringLiteral("NOT2"), 0.0}, {QStringLiteral("NOT3"), 0.0}, {QStringLiteral("NMorningOT"), 0.0},
                              {QStringLiteral("IHoliday"), 0}});
        }
        insertInto(total, {{QStringLiteral("StaffNo"), s}, {QStringLiteral("IKey"), weekKey}, {QStringLiteral("ATemplate"), kTemplate},
                           {QStringLiteral("DDate"), at(week)}, {QStringLiteral("LUseScheme"), QStringLiteral("True")},
                           {QStringLiteral("NOT1"), 0.0}, {QStringLiteral("NOT2"), 0.0}, {QStringLiteral("NOT3"), 0.0},
                           {QStringLiteral("NMorningOT"), 0.0}, {QStringLiteral("NWeekHours"), hours},
                           {QStringLiteral("IActualHours"), int(hours)}});
    };
    if (perWeek) {
        for (const QString &s : staff) {
            for (int i = 0; i < weeks; ++i) {
                w.m_log.WriteLogged(db, [&] {
                    readTemplate();
                    key = NextSystemNumbers(QStringLiteral("iunique"), 8);
                    rebuild(s, kMonday.addDays(7 * i));
                });
            }
        }
        return;
    }
    readTemplate();
    w.m_log.WriteLogged(db, [&] {
        key = NextSystemNumbers(QStringLiteral("iunique"), int(staff.size()) * weeks * 8);
        for (const QString &s : staff) {
            for (int i = 0; i < weeks; ++i)
                rebuild(s, kMonday.addDays(7 * i));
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
    int days = 0, employeeDays = 0;
    double screen = 0, screenBound = 0, run = 0, runBound = 0;
};

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    using namespace KESTRUM_UNITY_ID;
    QCoreApplication app(argc, argv);
    const int employees = qEnvironmentVariableIsEmpty("KESTRUM_BENCH_EMPLOYEES") ? 500 : qEnvironmentVariableIntValue("KESTRUM_BENCH_EMPLOYEES");
    QList<int> dayCounts{5, 28};
    if (const QString given = qEnvironmentVariable("KESTRUM_BENCH_DAYS"); !given.isEmpty()) {
        dayCounts.clear();
        for (const QString &n : given.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            dayCounts << n.toInt();
    }
    const int screenDays = qEnvironmentVariableIsEmpty("KESTRUM_BENCH_SCREEN_DAYS") ? 20000 : qEnvironmentVariableIntValue("KESTRUM_BENCH_SCREEN_DAYS");
    Site site;
    std::printf("Database: sqlite, %d employees, two clockings a day Monday to Friday\n", employees);
    std::fflush(stdout);
    site.growTo(employees);
    const QStringList staff = site.staff(employees);
    const auto reset = [&] { site.reset(); };
    QList<Figures> figures;
    // KESTRUM_BENCH_REBUILD_ONLY=1 times the week rebuild alone.
    const bool rebuildOnly = qEnvironmentVariableIntValue("KESTRUM_BENCH_REBUILD_ONLY") == 1;
    for (const int days : std::as_const(dayCounts)) {
        if (rebuildOnly)
            break;
        site.extendWeeks((days + 6) / 7);
        Figures f;
        f.days = days;
        // The day screen's path, one employee-day at a time, on as many employees as fit.
        const QStringList few = staff.mid(0, std::clamp(screenDays / days, 1, int(staff.size())));
        qint64 jobBytes = 0, boundBytes = 0;
        int failed = 0;
        f.screen = bestMs(1, reset, [&] {
            jobBytes = auditBytes(site, [&] {
                for (const QString &s : few) {
                    for (int d = 0; d < days; ++d)
                        failed += int(attendance::RunDayRecalculation(site.log(), site.employee(), s, kMonday.addDays(d)).failures.size());
                }
            });
        });
        f.screenBound = bestMs(1, reset, [&] { boundBytes = auditBytes(site, [&] { barePerDay(site, few, days); }); });
        f.employeeDays = int(few.size()) * days;
        if (failed)
            std::printf("  %d steps of the day screen's path failed\n", failed);
        std::printf("Day screen's path, %4d employees x %3d days: job %9.1f ms, bound %9.1f ms, ratio %5.2fx "
                    "(%.3f vs %.3f ms per employee-day)\n",
                    int(few.size()), days, f.screen, f.screenBound, f.screen / f.screenBound, f.screen / f.employeeDays,
                    f.screenBound / f.employeeDays);
        std::printf("  audit lines written: job %lld bytes, bound %lld bytes\n", qlonglong(jobBytes), qlonglong(boundBytes));
        std::fflush(stdout);
        // The run over everyone at once.
        f.run = bestMs(1, reset, [&] {
            jobBytes = auditBytes(site, [&] {
                const attendance::DayRunOutcome outcome =
                    attendance::RecalcEmployeeDays(site.log(), site.employee(), staff, kMonday, kMonday.addDays(days - 1));
                if (outcome.days != employees * days || !outcome.failures.isEmpty())
                    std::printf("  the run recalculated %d days, %d steps failed%s%s\n", outcome.days, int(outcome.failures.size()),
                                outcome.failures.isEmpty() ? "" : ", the first: ",
                                outcome.failures.isEmpty() ? "" : qPrintable(outcome.failures.first().message));
            });
        });
        f.runBound = bestMs(1, reset, [&] { boundBytes = auditBytes(site, [&] { bareRun(site, days); }); });
        std::printf("Run of all days,    %4d employees x %3d days: job %9.1f ms, bound %9.1f ms, ratio %5.2fx "
                    "(%.3f vs %.3f ms per employee-day)\n",
                    employees, days, f.run, f.runBound, f.run / f.runBound, f.run / (employees * days), f.runBound / (employees * days));
        std::printf("  audit lines written: job %lld bytes, bound %lld bytes\n", qlonglong(jobBytes), qlonglong(boundBytes));
        std::fflush(stdout);
        figures << f;
    }
    // The week rebuild over the weeks of the longest span (a year with KESTRUM_BENCH_DAYS=364),
    // on as many employees as fit in KESTRUM_BENCH_REBUILD_WEEKS employee-weeks (all of them
    // unless set), each beside its bound: as Edit Person's OK runs it, one week a call
    // (RebuildEmployeeWeek), and as one run of many weeks (RebuildEmployeeWeeks, its progress
    // told as a window would be).
    {
        const int weeks = (dayCounts.isEmpty() ? 5 : *std::max_element(dayCounts.cbegin(), dayCounts.cend()) + 6) / 7;
        site.extendWeeks(weeks);
        const int cap = qEnvironmentVariableIsEmpty("KESTRUM_BENCH_REBUILD_WEEKS") ? employees * weeks
                                                                                   : qEnvironmentVariableIntValue("KESTRUM_BENCH_REBUILD_WEEKS");
        const QStringList few = staff.mid(0, std::clamp(cap / weeks, 1, int(staff.size())));
        const int employeeWeeks = int(few.size()) * weeks;
        const auto print = [&](const char *name, double job, double bound, qint64 jobBytes, qint64 boundBytes) {
            std::printf("%-34s %4d employees x %3d weeks: job %9.1f ms, bound %9.1f ms, ratio %5.2fx "
                        "(%.3f vs %.3f ms per employee-week)\n",
                        name, int(few.size()), weeks, job, bound, job / bound, job / employeeWeeks, bound / employeeWeeks);
            // The same lines on both sides; keys drawn later may run to more digits.
            std::printf("  audit lines written: job %lld bytes, bound %lld bytes (%+.2f%%)\n", qlonglong(jobBytes), qlonglong(boundBytes),
                        boundBytes ? 100.0 * double(jobBytes - boundBytes) / double(boundBytes) : 0.0);
            std::fflush(stdout);
        };
        qint64 jobBytes = 0, boundBytes = 0;
        // Edit Person's path: each week its own call, its own transaction and reads.
        double job = bestMs(1, reset, [&] {
            jobBytes = auditBytes(site, [&] {
                for (const QString &s : few) {
                    for (int i = 0; i < weeks; ++i)
                        attendance::RebuildEmployeeWeek(site.log(), site.employee(), {s, kTemplate, kMonday.addDays(7 * i), false});
                }
            });
        });
        double bound = bestMs(1, reset, [&] { boundBytes = auditBytes(site, [&] { bareWeekRebuild(site, few, weeks, true); }); });
        print("Week rebuild, Edit Person's path,", job, bound, jobBytes, boundBytes);
        job = bestMs(1, reset, [&] {
            jobBytes = auditBytes(site, [&] {
                QList<attendance::WeekRebuild> list;
                for (const QString &s : few) {
                    for (int i = 0; i < weeks; ++i)
                        list.append({s, kTemplate, kMonday.addDays(7 * i), false});
                }
                int told = 0;
                attendance::RebuildEmployeeWeeks(site.log(), site.employee(), list, [&told](int, int) { return ++told > 0; });
            });
        });
        bound = bestMs(1, reset, [&] { boundBytes = auditBytes(site, [&] { bareWeekRebuild(site, few, weeks, false); }); });
        print("Week rebuild, run,", job, bound, jobBytes, boundBytes);
        reset();
    }
    for (int i = 1; i < figures.size(); ++i)
        std::printf("Growth %d -> %d days, per employee-day: day screen's path x%.2f (bound x%.2f), run x%.2f (bound x%.2f)\n",
                    figures[0].days, figures[i].days, (figures[i].screen / figures[i].employeeDays) / (figures[0].screen / figures[0].employeeDays),
                    (figures[i].screenBound / figures[i].employeeDays) / (figures[0].screenBound / figures[0].employeeDays),
                    (figures[i].run / figures[i].days) / (figures[0].run / figures[0].days),
                    (figures[i].runBound / figures[i].days) / (figures[0].runBound / figures[0].days));
    return 0;
}
