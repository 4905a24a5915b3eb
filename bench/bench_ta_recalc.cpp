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
//   its basic, morning and band parts and writes every event, day row and week row the job
//   writes (and the parts it adds, with keys from the system numbers) by prepared statements
//   that check the old values of what they set, each with the line the job writes for it (the
//   whole row in its plain form, in the job's order), one transaction a day. Over many
//   days it runs on a few employees (KESTRUM_BENCH_SCREEN_DAYS employee-days, 20,000 unless
//   set), job and bound on the same ones: once on the first employees of the table and once
//   on the last, both printed (KESTRUM_BENCH_SCREEN_ONLY=1 times this alone);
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
// Each side's audit lines are counted and compared (all but the moment each was made): a job
// and its bound write the same lines, and it is printed whether they did. Between timings the
// rows the jobs write are put back as seeded, and a job and its bound draw their row keys from
// the same base. Database: SQLite.

#include "TaBenchSite.h"
#include "UnityId.h"
#include "uDayRecalc.h"
#include "uSysNo.h"
#include "uSettings.h"
#include "Clock.h"
#include "Params.h"
#include "SqlDialect.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <optional>

namespace { namespace KESTRUM_UNITY_ID {

using namespace tabench;

// A table's columns as a statement read them, their names in the change log, and which of
// them hold timestamps (stored as text, read back as dates as a dataset reads them).
struct Columns
{
    Columns(Database &db, const QString &t, const QSqlRecord &record)
        : table(t)
    {
        const QVariant stored(QStringLiteral("2000-01-01T00:00:00.000"));
        for (int i = 0; i < record.count(); ++i) {
            const QSqlField f = record.field(i);
            names << f.name();
            logNames << DeclaredColumnName(t, f.name());
            fields << f;
            timestamp << (db.fromDriver(f, stored).typeId() == QMetaType::QDateTime);
        }
        staff = find(QStringLiteral("StaffNo"));
        key = find(QStringLiteral("IKey"));
    }
    int find(const QString &name) const
    {
        for (int i = 0; i < names.size(); ++i) {
            if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
    int at(const QString &name) const
    {
        const int i = find(name);
        if (i < 0)
            throw DbError(table + QStringLiteral(" has no column ") + name);
        return i;
    }
    QList<int> at(const QStringList &list) const
    {
        QList<int> indexes;
        for (const QString &name : list)
            indexes << at(name);
        return indexes;
    }
    // A row's values as a dataset gives them, as its line writes them.
    QVariantList plain(Database &db, const QVariantList &raw) const
    {
        QVariantList values = raw;
        for (int i = 0; i < values.size(); ++i) {
            if (timestamp.at(i))
                values[i] = db.fromDriver(fields.at(i), raw.at(i));
        }
        return values;
    }
    QString table;
    QStringList names, logNames;
    QList<QSqlField> fields;
    QList<bool> timestamp;
    int staff = -1, key = -1;
};

// A row as read: its stored values (bound to check that they still hold) and their plain
// form (its line's).
struct Row
{
    QVariantList raw, plain;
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
                          QStringLiteral("IActualHours"), QStringLiteral("IHours"), QStringLiteral("NMorningOT"), QStringLiteral("NOT1"),
                          QStringLiteral("NOT2"), QStringLiteral("NOT3")};
const QStringList kWeekSet{QStringLiteral("IActualHours"), QStringLiteral("NWeekHours"), QStringLiteral("NMorningOT"), QStringLiteral("NOT1"),
                           QStringLiteral("NOT2"), QStringLiteral("NOT3")};

// A prepared select and the columns of its rows (known after its first run).
struct Reader
{
    QString table;
    QSqlQuery q;
    std::optional<Columns> columns;
};

// New row keys from the system numbers, a block of 64 reserved at a time as the job does.
struct Keys
{
    int next = 0, left = 0;
    int take()
    {
        if (left == 0) {
            next = NextSystemNumbers(QStringLiteral("iUnique"), 64);
            left = 64;
        }
        --left;
        return next++;
    }
};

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
    void prepare(Reader &r, const QString &table, const QString &sql)
    {
        r.table = table;
        prepare(r.q, sql);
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
    static QString insertSql(const Columns &c)
    {
        return QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(c.table, c.names.join(QStringLiteral(", ")), QStringList(c.names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    }
    QVariant driver(const QVariant &v) const { return m_db.dialect().toDriver(Param::driverValue(v)); }
    void run(QSqlQuery &q, bool oneRow)
    {
        if (!q.exec())
            throw m_db.errorFrom(q.lastError());
        if (oneRow && q.numRowsAffected() != 1)
            throw DbError::recordChanged();
    }
    // Sets the columns `set` of a row to their values in `now` where they still hold what was
    // read, with the row's line; the row then holds `now`.
    void update(QSqlQuery &q, const Columns &c, const QList<int> &set, Row &row, const QVariantList &now, const QString &owner)
    {
        for (const int i : set)
            q.addBindValue(driver(now.at(i)));
        q.addBindValue(driver(row.raw.at(c.staff)));
        q.addBindValue(driver(row.raw.at(c.key)));
        for (const int i : set)
            q.addBindValue(driver(row.raw.at(i)));
        run(q, true);
        m_log.LogRow(ltModified, m_user, m_database, owner, c.table, fullRow(c, row.plain, now), wallclock::now());
        for (const int i : set)
            row.raw[i] = now.at(i);
        row.plain = now;
    }
    void insert(QSqlQuery &q, const Columns &c, const QVariantList &row, const QString &owner)
    {
        for (const QVariant &v : row)
            q.addBindValue(driver(v));
        run(q, false);
        m_log.LogRow(ltInserted, m_user, m_database, owner, c.table, fullRow(c, {}, row), wallclock::now());
    }
    void remove(QSqlQuery &q, const Columns &c, const Row &row, const QString &owner)
    {
        q.addBindValue(driver(row.raw.at(c.staff)));
        q.addBindValue(driver(row.raw.at(c.key)));
        run(q, true);
        m_log.LogRow(ltDeleted, m_user, m_database, owner, c.table, fullRow(c, {}, row.plain), wallclock::now());
    }
    // The rows of a prepared select, bound to `values`.
    QList<Row> rows(Reader &r, const QVariantList &values)
    {
        for (const QVariant &v : values)
            r.q.addBindValue(driver(v));
        run(r.q, false);
        if (!r.columns)
            r.columns.emplace(m_db, r.table, r.q.record());
        QList<Row> list;
        const int n = int(r.columns->names.size());
        while (r.q.next()) {
            QVariantList raw;
            raw.reserve(n);
            for (int i = 0; i < n; ++i)
                raw << r.q.value(i);
            list.append({raw, r.columns->plain(m_db, raw)});
        }
        r.q.finish();
        return list;
    }
    // The rows of a result read at once.
    QList<Row> rows(const Columns &c, const ResultSet &set)
    {
        QList<Row> list;
        list.reserve(set.rows.size());
        for (const QVariantList &raw : set.rows)
            list.append({raw, c.plain(m_db, raw)});
        return list;
    }

    Database &m_db;
    TLogFile &m_log;
    QString m_user, m_database;
};

const auto minutesOf = [](const QVariant &v) { return attendance::WholeMinutes(v.toDateTime()); };
const auto timeOf = [](int m) { return QVariant(attendance::TimeValueOfMinutes(m)); };
const auto textOf = [](int m) { return QVariant(attendance::TimeText(attendance::TimeValueOfMinutes(m))); };
const QString kDayScreen = QStringLiteral("frmEmpDay");

// The columns a day's work reads and sets, looked up once.
struct DayColumns
{
    DayColumns(const Columns &e, const Columns &d, const Columns &w)
        : realDay(e.at(QStringLiteral("DRealEvent")))
        , clocked(e.at(QStringLiteral("DEvent")))
        , from(e.at(QStringLiteral("TEventTimeStart")))
        , to(e.at(QStringLiteral("TEventTimeEnd")))
        , fromText(e.at(QStringLiteral("AStart")))
        , toText(e.at(QStringLiteral("AEnd")))
        , minutes(e.at(QStringLiteral("IEventMins")))
        , code(e.at(QStringLiteral("APayCode")))
        , eventSet(e.at(kEventSet))
        , realDaySet{realDay}
        , daySet(d.at(kDaySet))
        , weekSet(w.at(kWeekSet))
        , dayDate(d.at(QStringLiteral("DDayOfWeek")))
        , dayWeek(d.at(QStringLiteral("DWeekDate")))
        , weekDate(w.at(QStringLiteral("DDate")))
    {
    }
    int realDay, clocked, from, to, fromText, toText, minutes, code;
    QList<int> eventSet, realDaySet, daySet, weekSet;
    int dayDate, dayWeek, weekDate;
};

// The writes of a day, prepared once.
struct DayStatements
{
    QSqlQuery setEvent, dateEvent, addEvent, setDay, setWeek;
    std::optional<DayColumns> at;
    void prepare(BareWriter &w, const Columns &e, const Columns &d, const Columns &wk)
    {
        w.prepare(setEvent, w.updateSql(e.table, kEventSet));
        w.prepare(dateEvent, w.updateSql(e.table, {QStringLiteral("DRealEvent")}));
        w.prepare(addEvent, BareWriter::insertSql(e));
        w.prepare(setDay, w.updateSql(d.table, kDaySet));
        w.prepare(setWeek, w.updateSql(wk.table, kWeekSet));
        at.emplace(e, d, wk);
    }
};

// The day's figures: paid, basic and morning minutes and the bands of the minutes after the day.
struct DayFigures
{
    int paid = 0, basic = 0, morning = 0, band1 = 0, band2 = 0, band3 = 0;
};

// The bench's overtime scheme counts by the day: the minutes before the template's 09:00 are
// morning overtime, those after its 17:00 the first hour's band, the next two hours' band,
// then the third band.
constexpr int kDayStart = 9 * 60, kDayEnd = 17 * 60, kBand1 = 60, kBand2 = 120;

// A day's work on its rows: each event dated and cut at the template's times as the job
// cuts it (the row keeps its first part, the parts after it are new rows copied from it:
// the morning part stays in the first event's row, the bands are cut from the end of the
// last), the undated events of the days after dated, the day row's figures. Writes, in the
// job's order, the events it changed (in clocking order), the parts (keys drawn as the job
// draws them: the morning's first, then the third, second and first band's) and the day row.
DayFigures workDay(BareWriter &w, DayStatements &s, const Columns &e, const Columns &d, QList<Row> &events, QList<Row *> later,
                   Row &dayRow, const QDate &day, Keys &keys)
{
    const DayColumns &c = *s.at;
    struct Piece
    {
        int from, to;
        QString code;
        int key = 0;
    };
    QList<QList<Piece>> pieces(events.size());
    DayFigures f;
    int first = -1, last = 0, lateFrom = 0;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const int from = minutesOf(events.at(i).plain.at(c.from)), to = minutesOf(events.at(i).plain.at(c.to));
        const int basicFrom = std::max(from, kDayStart), basicTo = std::min(to, kDayEnd);
        // The bench's clockings: every event reaches into the template's day, only the first
        // starts before it and only the last ends after it.
        if (basicTo <= basicFrom || (from < basicFrom && i > 0) || (to > basicTo && i + 1 < events.size()))
            throw DbError(QStringLiteral("The bound does not cut a clocking of %1 to %2").arg(from).arg(to));
        if (from < basicFrom)
            pieces[i].append({from, basicFrom, QStringLiteral("MOR")});
        pieces[i].append({basicFrom, basicTo, QStringLiteral("BAS")});
        f.paid += to - from;
        f.morning += basicFrom - from;
        if (to > basicTo)
            lateFrom = basicTo;
        if (first < 0)
            first = from;
        last = to;
    }
    const int late = lateFrom > 0 ? last - lateFrom : 0;
    f.band1 = std::min(late, kBand1);
    f.band2 = std::min(late - f.band1, kBand2);
    f.band3 = late - f.band1 - f.band2;
    f.basic = f.paid - f.morning - late;
    if (!events.isEmpty()) {
        if (f.band1 > 0)
            pieces.last().append({lateFrom, lateFrom + f.band1, QStringLiteral("OT1")});
        if (f.band2 > 0)
            pieces.last().append({lateFrom + f.band1, lateFrom + f.band1 + f.band2, QStringLiteral("OT2")});
        if (f.band3 > 0)
            pieces.last().append({last - f.band3, last, QStringLiteral("OT3")});
        if (pieces.first().first().code == QLatin1String("MOR"))
            pieces.first()[1].key = keys.take();
        for (int b = int(pieces.last().size()) - 1; b > 0; --b) {
            if (pieces.last().at(b).code.startsWith(QLatin1String("OT")))
                pieces.last()[b].key = keys.take();
        }
    }
    // The rows as read, which the parts are copied from.
    QList<QVariantList> sources;
    sources.reserve(events.size());
    for (const Row &r : std::as_const(events))
        sources << r.plain;
    const QVariant dated = at(day);
    const auto place = [&](QVariantList &row, const Piece &p) {
        row[c.realDay] = dated;
        row[c.from] = timeOf(p.from);
        row[c.to] = timeOf(p.to);
        row[c.fromText] = textOf(p.from);
        row[c.toText] = textOf(p.to);
        row[c.minutes] = p.to - p.from;
        row[c.code] = p.code;
    };
    for (qsizetype i = 0; i < events.size(); ++i) {
        Row &r = events[i];
        const Piece &p = pieces.at(i).first();
        // A row the day leaves as it was is not written (nor is it by the job).
        if (!r.plain.at(c.realDay).isNull() && r.plain.at(c.realDay).toDateTime().date() == day && minutesOf(r.plain.at(c.from)) == p.from
            && minutesOf(r.plain.at(c.to)) == p.to && r.plain.at(c.minutes).toInt() == p.to - p.from
            && r.plain.at(c.code).toString().trimmed() == p.code)
            continue;
        QVariantList now = r.plain;
        place(now, p);
        w.update(s.setEvent, e, c.eventSet, r, now, kDayScreen);
    }
    for (Row *r : later) {
        QVariantList now = r->plain;
        now[c.realDay] = at(r->plain.at(c.clocked).toDateTime().date());
        w.update(s.dateEvent, e, c.realDaySet, *r, now, kDayScreen);
    }
    for (qsizetype i = 0; i < events.size(); ++i) {
        for (qsizetype p = 1; p < pieces.at(i).size(); ++p) {
            QVariantList added = sources.at(i);
            added[e.key] = pieces.at(i).at(p).key;
            place(added, pieces.at(i).at(p));
            w.insert(s.addEvent, e, added, kDayScreen);
        }
    }
    QVariantList dayNow = dayRow.plain;
    const int start = std::max(first, 0);
    const QList<QVariant> figures{timeOf(start), timeOf(last), textOf(start), textOf(last), f.paid, f.basic,
                                  double(f.morning), double(f.band1), double(f.band2), double(f.band3)};
    for (int i = 0; i < figures.size(); ++i)
        dayNow[c.daySet.at(i)] = figures.at(i);
    w.update(s.setDay, d, c.daySet, dayRow, dayNow, kDayScreen);
    return f;
}

// Sets a week row's totals to the sums of its day rows' figures, as the job does.
void setWeekTotals(BareWriter &w, DayStatements &s, const Columns &wk, Row &week, const double sums[6])
{
    QVariantList now = week.plain;
    const QList<int> &set = s.at->weekSet;
    now[set.at(0)] = int(sums[0]);
    for (int i = 1; i < 6; ++i)
        now[set.at(i)] = sums[i];
    w.update(s.setWeek, wk, set, week, now, kDayScreen);
}

// The day screen's bound: for each employee and day, one transaction that reads the day's
// events, its day row and the week's row (a statement each) and the undated events of the
// days after (which the job dates), does the day's work, sums the week's day rows (a
// statement) and writes the week's totals.
void barePerDay(Site &site, const QStringList &staff, int dayCount, Keys &keys)
{
    BareWriter w(site);
    Reader events, undated, dayRow, weekRow;
    QSqlQuery weekSums;
    DayStatements s;
    w.prepare(events, QStringLiteral("TempHrs"), QStringLiteral("select * from TempHrs where StaffNo = ? and DEvent = ? order by TEventTimeStart"));
    // The job dates the undated events of the days after too, as its rules say, in the order
    // clocked. (By the index of the real-event date, the few found sorted: not every later
    // event is walked in the order of the clocking-date index.)
    w.prepare(undated, QStringLiteral("TempHrs"),
              QStringLiteral("select * from TempHrs where StaffNo = ? and DRealEvent is null and coalesce(DEvent, DEvent) > ? "
                             "order by coalesce(DEvent, DEvent), TEventTimeStart"));
    w.prepare(dayRow, QStringLiteral("ttplWeek"), QStringLiteral("select * from ttplWeek where StaffNo = ? and DDayOfWeek = ?"));
    w.prepare(weekRow, QStringLiteral("tempWork"), QStringLiteral("select * from tempWork where StaffNo = ? and DDate = ?"));
    w.prepare(weekSums, QStringLiteral("select sum(IActualHours), sum(IHours), sum(NMorningOT), sum(NOT1), sum(NOT2), sum(NOT3) "
                                       "from ttplWeek where StaffNo = ? and DWeekDate = ?"));
    for (const QString &s0 : staff) {
        for (int i = 0; i < dayCount; ++i) {
            const QDate day = kMonday.addDays(i);
            const QDate week = kMonday.addDays(7 * (i / 7));
            w.m_log.WriteLogged(w.m_db, [&] {
                QList<Row> own = w.rows(events, {s0, at(day)});
                QList<Row> dayRows = w.rows(dayRow, {s0, at(day)});
                QList<Row> weekRows = w.rows(weekRow, {s0, at(week)});
                if (!s.at)
                    s.prepare(w, *events.columns, *dayRow.columns, *weekRow.columns);
                if (dayRows.isEmpty())
                    return;
                QList<Row> ahead = w.rows(undated, {s0, at(day)});
                QList<Row *> later;
                for (Row &r : ahead)
                    later << &r;
                workDay(w, s, *events.columns, *dayRow.columns, own, later, dayRows.first(), day, keys);
                if (weekRows.isEmpty())
                    return;
                weekSums.addBindValue(w.driver(s0));
                weekSums.addBindValue(w.driver(at(week)));
                w.run(weekSums, false);
                double sums[6] = {};
                if (weekSums.next()) {
                    for (int c = 0; c < 6; ++c)
                        sums[c] = weekSums.value(c).toDouble();
                }
                weekSums.finish();
                setWeekTotals(w, s, *weekRow.columns, weekRows.first(), sums);
            });
        }
    }
}

// The run's bound: as the job, a block of employees and a week of days at a time, the rows of
// those days in one statement per table (events, the day rows and week rows of the week,
// exception rows), then each employee's days as above behind a savepoint of his own (his
// week's totals summed from the day rows held; on his first day the undated events of the
// days after the week read by a statement and dated too), all in one transaction.
void bareRun(Site &site, const QStringList &staff, int dayCount)
{
    BareWriter w(site);
    Database &db = w.m_db;
    const QDate end = kMonday.addDays(dayCount);
    w.m_log.WriteLogged(db, [&] {
        std::optional<Columns> e, d, wk;
        DayStatements s;
        QSqlQuery mark, release;
        w.prepare(mark, QStringLiteral("SAVEPOINT BOUND"));
        w.prepare(release, QStringLiteral("RELEASE SAVEPOINT BOUND"));
        Reader undated;
        w.prepare(undated, QStringLiteral("TempHrs"),
                  QStringLiteral("select * from TempHrs where StaffNo = ? and DRealEvent is null and coalesce(DEvent, DEvent) >= ? "
                                 "order by coalesce(DEvent, DEvent), TEventTimeStart"));
        Keys keys;
        constexpr qsizetype blockSize = 500;
        for (qsizetype b = 0; b < staff.size(); b += blockSize) {
            const QStringList block = staff.mid(b, blockSize);
            QStringList names;
            QVariantMap params;
            for (qsizetype i = 0; i < block.size(); ++i) {
                names << QStringLiteral(":s%1").arg(i);
                params.insert(QStringLiteral("s%1").arg(i), block.at(i));
            }
            const QString in = QStringLiteral("StaffNo in (") + names.join(QStringLiteral(", ")) + QStringLiteral(") and ");
            for (QDate from = kMonday; from < end; from = from.addDays(7)) {
                const QDate to = std::min(end, from.addDays(7));
                params.insert(QStringLiteral("f"), at(from));
                params.insert(QStringLiteral("t"), at(to));
                params.insert(QStringLiteral("w7"), at(from.addDays(7)));
                const ResultSet eventSet = db.select(QStringLiteral("select * from TempHrs where ") + in
                                                         + QStringLiteral("DEvent >= :f and DEvent < :t order by StaffNo, DEvent, TEventTimeStart"),
                                                     params);
                const ResultSet daySet =
                    db.select(QStringLiteral("select * from ttplWeek where ") + in + QStringLiteral("DWeekDate >= :f and DWeekDate < :w7"), params);
                const ResultSet weekSet =
                    db.select(QStringLiteral("select * from tempWork where ") + in + QStringLiteral("DDate >= :f and DDate < :w7"), params);
                db.select(QStringLiteral("select * from TempExc where ") + in + QStringLiteral("DEvent >= :f and DEvent < :t"), params);
                if (!e) {
                    e.emplace(db, QStringLiteral("TempHrs"), eventSet.record);
                    d.emplace(db, QStringLiteral("ttplWeek"), daySet.record);
                    wk.emplace(db, QStringLiteral("tempWork"), weekSet.record);
                    s.prepare(w, *e, *d, *wk);
                }
                const DayColumns &c = *s.at;
                // The rows by employee: the events by the day clocked, the day rows by their
                // day, the week rows by their date.
                struct Own
                {
                    QMap<QDate, QList<Row>> events;
                    QMap<QDate, Row> days;
                    QHash<QDate, Row> weeks;
                };
                QHash<QString, Own> rows;
                for (Row &r : w.rows(*e, eventSet))
                    rows[r.plain.at(e->staff).toString()].events[r.plain.at(c.clocked).toDateTime().date()] << std::move(r);
                for (Row &r : w.rows(*d, daySet))
                    rows[r.plain.at(d->staff).toString()].days.insert(r.plain.at(c.dayDate).toDateTime().date(), std::move(r));
                for (Row &r : w.rows(*wk, weekSet))
                    rows[r.plain.at(wk->staff).toString()].weeks.insert(r.plain.at(c.weekDate).toDateTime().date(), std::move(r));
                for (const QString &s0 : block) {
                    Own &o = rows[s0];
                    w.run(mark, false);
                    bool first = true;
                    for (QDate day = from; day < to; day = day.addDays(1)) {
                        const auto dayRow = o.days.find(day);
                        if (dayRow == o.days.end())
                            continue;
                        // The first day dates the undated events of the days after.
                        QList<Row> ahead;
                        QList<Row *> later;
                        if (first) {
                            first = false;
                            for (auto it = o.events.upperBound(day); it != o.events.end(); ++it) {
                                for (Row &r : *it) {
                                    if (r.plain.at(c.realDay).isNull())
                                        later << &r;
                                }
                            }
                            ahead = w.rows(undated, {s0, at(to)});
                            for (Row &r : ahead)
                                later << &r;
                        }
                        static QList<Row> noEvents;
                        const auto own = o.events.find(day);
                        workDay(w, s, *e, *d, own == o.events.end() ? noEvents : *own, later, *dayRow, day, keys);
                        const QDate week = dayRow->plain.at(c.dayWeek).toDateTime().date();
                        const auto weekRow = o.weeks.find(week);
                        if (weekRow == o.weeks.end())
                            continue;
                        double sums[6] = {};
                        for (auto it = o.days.lowerBound(week); it != o.days.end() && it.key() < week.addDays(7); ++it) {
                            for (int i = 0; i < 6; ++i)
                                sums[i] += it->plain.at(c.daySet.at(i + 4)).toDouble();
                        }
                        setWeekTotals(w, s, *wk, *weekRow, sums);
                    }
                    w.run(release, false);
                }
            }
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
    // The template's days by name (start, end, hours), read by a statement prepared once, each
    // time in the form a dataset gives them.
    struct TemplateDay
    {
        QVariant start, end;
        int hours = 0;
    };
    QHash<QString, TemplateDay> templ;
    QSqlQuery readDays(site.prod().connection());
    readDays.setForwardOnly(true);
    if (!readDays.prepare(QStringLiteral("select ADayOfWeek, TStart, TEnd, IHours from TTplWeek where upper(ATemplate) = upper(?)")))
        throw site.prod().errorFrom(readDays.lastError());
    const auto readTemplate = [&] {
        readDays.addBindValue(kTemplate);
        w.run(readDays, false);
        templ.clear();
        const QSqlRecord record = readDays.record();
        while (readDays.next()) {
            templ.insert(readDays.value(0).toString().toUpper(), {site.prod().fromDriver(record.field(1), readDays.value(1)),
                                                                   site.prod().fromDriver(record.field(2), readDays.value(2)),
                                                                   readDays.value(3).toInt()});
        }
        readDays.finish();
    };
    const QString owner = QStringLiteral("frmEdtPerson");
    struct Table
    {
        Table(const char *n, const char *w)
            : name(n)
            , weekColumn(w)
        {
        }
        const char *name, *weekColumn;
        Reader read;
        QSqlQuery remove, add;
    } tables[] = {{"ttplWeek", "DWeekDate"}, {"TempHrs", "DWeekDate"}, {"tempWork", "DDate"}};
    for (Table &t : tables) {
        w.prepare(t.read, QString::fromLatin1(t.name),
                  QStringLiteral("select * from %1 where StaffNo = ? and %2 = ?").arg(QLatin1String(t.name), QLatin1String(t.weekColumn)));
        w.prepare(t.remove, QStringLiteral("delete from %1 where StaffNo = ? and IKey = ?").arg(QLatin1String(t.name)));
    }
    const auto insertInto = [&](Table &t, const QVariantMap &values) {
        QVariantList row(t.read.columns->names.size());
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            row[t.read.columns->at(it.key())] = it.value();
        w.insert(t.add, *t.read.columns, row, owner);
    };
    int key = 0;
    // Each table's old rows read and deleted (each line gives the row's values in their plain
    // form, as a dataset reads them), then its new rows inserted, table by table as the job goes.
    const auto clear = [&](Table &t, const QString &s, const QDate &week) {
        const QList<Row> old = w.rows(t.read, {s, at(week)});
        if (t.add.lastQuery().isEmpty())
            w.prepare(t.add, BareWriter::insertSql(*t.read.columns));
        for (const Row &row : old)
            w.remove(t.remove, *t.read.columns, row, owner);
    };
    const auto rebuild = [&](const QString &s, const QDate &week) {
        Table &days = tables[0], &events = tables[1], &total = tables[2];
        const int weekKey = key++;
        double hours = 0;
        clear(days, s, week);
        for (int d = 0; d < 7; ++d) {
            const QDate day = week.addDays(d);
            const auto r = templ.constFind(attendance::LongDayName(day).toUpper());
            const QVariant start = r != templ.cend() ? r->start : QVariant(attendance::TimeValueOfMinutes(0));
            const QVariant end = r != templ.cend() ? r->end : QVariant(attendance::TimeValueOfMinutes(0));
            const int h = r != templ.cend() ? r->hours : 0;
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
        clear(events, s, week);
        clear(total, s, week);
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

// What a job wrote to the audit file: where its lines lie, their bytes and number, and a
// digest of the lines with the moment each was made left out, which tells whether two jobs
// wrote the same lines.
struct Audit
{
    qint64 from = 0, to = 0, lines = 0;
    QByteArray digest;
};
// Runs `job`, noting where its lines lie in the audit file.
void noted(Site &site, Audit &a, const std::function<void()> &job)
{
    const QString file = site.log().LogFileName();
    a.from = QFileInfo(file).size();
    job();
    a.to = QFileInfo(file).size();
}
// Reads the lines noted (outside the timing).
void digest(Site &site, Audit &a)
{
    const QString file = site.log().LogFileName();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(a.from))
        throw DbError(QStringLiteral("The audit file cannot be read: ") + file);
    // Each entry: its length in six characters, then the line scrambled byte by byte: its kind
    // ("RM,"), the moment ("dd/MM/yyyy,hh:mm:ss") and the rest from the comma after it.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    a.lines = 0;
    while (f.pos() < a.to) {
        const QByteArray head = f.read(6);
        const int n = head.trimmed().toInt();
        const QByteArray line = f.read(n);
        if (head.size() != 6 || n < 23 || line.size() != n)
            throw DbError(QStringLiteral("An entry of the audit file is cut short: ") + file);
        hash.addData(QByteArrayView(line).first(3));
        hash.addData(QByteArrayView(line).sliced(22));
        ++a.lines;
    }
    a.digest = hash.result();
}

void printAudit(Site &site, Audit &job, Audit &bound)
{
    digest(site, job);
    digest(site, bound);
    std::printf("  audit lines written: job %lld bytes (%lld lines), bound %lld bytes (%lld lines), %s\n", qlonglong(job.to - job.from),
                qlonglong(job.lines), qlonglong(bound.to - bound.from), qlonglong(bound.lines),
                job.digest == bound.digest ? "the same lines" : "NOT THE SAME LINES");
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
    // Before a job, its rows as seeded and a fresh base for its keys; before its bound, the
    // same rows and the same base: both draw the same keys and write the same lines.
    int keyBase = 0;
    const auto resetForJob = [&] {
        site.reset();
        keyBase = site.nextKeyBase();
        site.keysFrom(keyBase);
    };
    const auto resetForBound = [&] {
        site.reset();
        site.keysFrom(keyBase);
    };
    // The day screen's path keeps the keys left of its last block from one call to the next,
    // and so does its bound.
    Keys boundDayKeys;
    QList<Figures> figures;
    // KESTRUM_BENCH_REBUILD_ONLY=1 times the week rebuild alone; KESTRUM_BENCH_SCREEN_ONLY=1
    // the day screen's path alone (the large sites' measure).
    const bool rebuildOnly = qEnvironmentVariableIntValue("KESTRUM_BENCH_REBUILD_ONLY") == 1;
    const bool screenOnly = qEnvironmentVariableIntValue("KESTRUM_BENCH_SCREEN_ONLY") == 1;
    for (const int days : std::as_const(dayCounts)) {
        if (rebuildOnly)
            break;
        site.extendWeeks((days + 6) / 7);
        Figures f;
        f.days = days;
        // The day screen's path, one employee-day at a time, on as many employees as fit: the
        // first employees of the table and the last, since a statement that does not find the
        // employee by the key costs more the further down the table he sits.
        const int screenCount = std::clamp(screenDays / days, 1, int(staff.size()));
        Audit jobAudit, boundAudit;
        for (const bool last : {false, true}) {
            const QStringList few = last ? staff.mid(staff.size() - screenCount) : staff.mid(0, screenCount);
            int failed = 0;
            const double screen = bestMs(1, resetForJob, [&] {
                noted(site, jobAudit, [&] {
                    for (const QString &s : few) {
                        for (int d = 0; d < days; ++d)
                            failed += int(attendance::RunDayRecalculation(site.log(), site.employee(), s, kMonday.addDays(d)).failures.size());
                    }
                });
            });
            const double screenBound =
                bestMs(1, resetForBound, [&] { noted(site, boundAudit, [&] { barePerDay(site, few, days, boundDayKeys); }); });
            if (!last) {
                f.screen = screen;
                f.screenBound = screenBound;
                f.employeeDays = int(few.size()) * days;
            }
            if (failed)
                std::printf("  %d steps of the day screen's path failed\n", failed);
            std::printf("Day screen's path, %-5s %6d employees x %3d days: job %9.1f ms, bound %9.1f ms, ratio %5.2fx "
                        "(%.3f vs %.3f ms per employee-day)\n",
                        last ? "last" : "first", int(few.size()), days, screen, screenBound, screen / screenBound,
                        screen / (int(few.size()) * days), screenBound / (int(few.size()) * days));
            printAudit(site, jobAudit, boundAudit);
            std::fflush(stdout);
        }
        if (screenOnly) {
            figures << f;
            continue;
        }
        // The run over everyone at once.
        f.run = bestMs(1, resetForJob, [&] {
            noted(site, jobAudit, [&] {
                const attendance::DayRunOutcome outcome =
                    attendance::RecalcEmployeeDays(site.log(), site.employee(), staff, kMonday, kMonday.addDays(days - 1));
                if (outcome.days != employees * days || !outcome.failures.isEmpty())
                    std::printf("  the run recalculated %d days, %d steps failed%s%s\n", outcome.days, int(outcome.failures.size()),
                                outcome.failures.isEmpty() ? "" : ", the first: ",
                                outcome.failures.isEmpty() ? "" : qPrintable(outcome.failures.first().message));
            });
        });
        f.runBound = bestMs(1, resetForBound, [&] { noted(site, boundAudit, [&] { bareRun(site, staff, days); }); });
        std::printf("Run of all days,    %4d employees x %3d days: job %9.1f ms, bound %9.1f ms, ratio %5.2fx "
                    "(%.3f vs %.3f ms per employee-day)\n",
                    employees, days, f.run, f.runBound, f.run / f.runBound, f.run / (employees * days), f.runBound / (employees * days));
        printAudit(site, jobAudit, boundAudit);
        std::fflush(stdout);
        figures << f;
    }
    // The week rebuild over the weeks of the longest span (a year with KESTRUM_BENCH_DAYS=364),
    // on as many employees as fit in KESTRUM_BENCH_REBUILD_WEEKS employee-weeks (all of them
    // unless set), each beside its bound: as Edit Person's OK runs it, one week a call
    // (RebuildEmployeeWeek), and as one run of many weeks (RebuildEmployeeWeeks, its progress
    // told as a window would be).
    if (!screenOnly) {
        const int weeks = (dayCounts.isEmpty() ? 5 : *std::max_element(dayCounts.cbegin(), dayCounts.cend()) + 6) / 7;
        site.extendWeeks(weeks);
        const int cap = qEnvironmentVariableIsEmpty("KESTRUM_BENCH_REBUILD_WEEKS") ? employees * weeks
                                                                                   : qEnvironmentVariableIntValue("KESTRUM_BENCH_REBUILD_WEEKS");
        const QStringList few = staff.mid(0, std::clamp(cap / weeks, 1, int(staff.size())));
        const int employeeWeeks = int(few.size()) * weeks;
        const auto print = [&](const char *name, double job, double bound, Audit &jobAudit, Audit &boundAudit) {
            std::printf("%-34s %4d employees x %3d weeks: job %9.1f ms, bound %9.1f ms, ratio %5.2fx "
                        "(%.3f vs %.3f ms per employee-week)\n",
                        name, int(few.size()), weeks, job, bound, job / bound, job / employeeWeeks, bound / employeeWeeks);
            printAudit(site, jobAudit, boundAudit);
            std::fflush(stdout);
        };
        Audit jobAudit, boundAudit;
        // Edit Person's path: each week its own call, its own transaction and reads.
        double job = bestMs(1, resetForJob, [&] {
            noted(site, jobAudit, [&] {
                for (const QString &s : few) {
                    for (int i = 0; i < weeks; ++i)
                        attendance::RebuildEmployeeWeek(site.log(), site.employee(), {s, kTemplate, kMonday.addDays(7 * i), false});
                }
            });
        });
        double bound = bestMs(1, resetForBound, [&] { noted(site, boundAudit, [&] { bareWeekRebuild(site, few, weeks, true); }); });
        print("Week rebuild, Edit Person's path,", job, bound, jobAudit, boundAudit);
        job = bestMs(1, resetForJob, [&] {
            noted(site, jobAudit, [&] {
                QList<attendance::WeekRebuild> list;
                for (const QString &s : few) {
                    for (int i = 0; i < weeks; ++i)
                        list.append({s, kTemplate, kMonday.addDays(7 * i), false});
                }
                int told = 0;
                attendance::RebuildEmployeeWeeks(site.log(), site.employee(), list, [&told](int, int) { return ++told > 0; });
            });
        });
        bound = bestMs(1, resetForBound, [&] { noted(site, boundAudit, [&] { bareWeekRebuild(site, few, weeks, false); }); });
        print("Week rebuild, run,", job, bound, jobAudit, boundAudit);
        reset();
    }
    for (int i = 1; i < figures.size() && !screenOnly; ++i)
        std::printf("Growth %d -> %d days, per employee-day: day screen's path x%.2f (bound x%.2f), run x%.2f (bound x%.2f)\n",
                    figures[0].days, figures[i].days, (figures[i].screen / figures[i].employeeDays) / (figures[0].screen / figures[0].employeeDays),
                    (figures[i].screenBound / figures[i].employeeDays) / (figures[0].screenBound / figures[0].employeeDays),
                    (figures[i].run / figures[i].days) / (figures[0].run / figures[0].days),
                    (figures[i].runBound / figures[i].days) / (figures[0].runBound / figures[0].days));
    return 0;
}
