/*
 * Turns typed and stored times into minutes after midnight, proposes values for new events,
 * handles code lists and keeps a template's week row in step with its day events. The time helpers
 * share one convention: an end at midnight is 1440, not 0, so that end minus start stays positive.
 * RecomputeTemplateWeekRow is the one function here that writes to the database: it reads the
 * day's events, works out start, end and paid minutes, writes the row if it differs, and may then
 * call itself for one neighbouring day.
 */
#include "uDayEvents.h"

#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "logfile.h"
#include "uDayRecalc.h"
#include "uTaCodec.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace attendance {

namespace {

const QStringList dayOrder{QStringLiteral("MONDAY"),   QStringLiteral("TUESDAY"), QStringLiteral("WEDNESDAY"), QStringLiteral("THURSDAY"),
                           QStringLiteral("FRIDAY"),   QStringLiteral("SATURDAY"), QStringLiteral("SUNDAY")};

// Adding 7 keeps a step back from going negative: MONDAY with step -1 gives (0 - 1 + 7) % 7 = 6,
// SUNDAY. A name not in the list gives an empty string.
QString dayAfter(const QString &day, int step)
{
    const int i = int(dayOrder.indexOf(day.toUpper()));
    return i < 0 ? QString() : dayOrder.at((i + step + 7) % 7);
}

QList<TaEvent> templateDayEvents(Database &prod, const QString &templ, const QString &day)
{
    QList<TaEvent> events;
    // The order by start matters: the recomputation takes the first and last event as the day's
    // edges and measures the gaps between neighbours.
    const ResultSet rs = prod.select(QStringLiteral("select TSTART, TEND, IEVENTMINS, LPAID from TTplDay where upper(ADAYTEMPLATE) = :t "
                                                    "and upper(ADAYOFWEEK) = :d order by TSTART"),
                                     {{QStringLiteral("t"), templ.toUpper()}, {QStringLiteral("d"), day.toUpper()}});
    for (const QVariantList &r : rs.rows) {
        TaEvent e;
        e.start = WholeMinutes(r.value(0).toDateTime());
        e.end = WholeMinutes(r.value(1).toDateTime());
        e.minutes = r.value(2).toInt();
        e.paid = IsTrue(r.value(3).toString());
        events << e;
    }
    return events;
}

} // namespace

int EventMinutes(const QDateTime &start, const QDateTime &end)
{
    return WholeMinutes(end) - WholeMinutes(start);
}

QDateTime StoredEventEnd(const QTime &shown)
{
    const int m = shown.hour() * 60 + shown.minute();
    // With 0 stored instead, an event from 22:00 to midnight would count 0 - 1320 minutes; with
    // 1440 it counts 120.
    return TimeValueOfMinutes(m == 0 ? 24 * 60 : m);
}

QTime TypedTime(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 5)
        return {};
    QString hours, minutes;
    const qsizetype sep = t.indexOf(QRegularExpression(QStringLiteral("[:.]")));
    if (sep >= 0) {
        hours = t.left(sep);
        minutes = t.mid(sep + 1);
        if (hours.isEmpty() || hours.size() > 2 || minutes.size() != 2)
            return {};
    } else if (t.size() <= 2) {
        hours = t;
        minutes = QStringLiteral("00");
    } else {
        hours = t.left(t.size() - 2);
        minutes = t.right(2);
    }
    // toInt alone would also accept a sign, so "+9" has to be stopped here.
    const auto digits = [](const QString &s) { return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }); };
    if (!digits(hours) || !digits(minutes))
        return {};
    const int h = hours.toInt(), m = minutes.toInt();
    if (h == 24 && m == 0)
        return QTime(0, 0);
    return h < 24 && m < 60 ? QTime(h, m) : QTime();
}

bool TypedTimeComplete(const QString &text)
{
    // Tests the shape only: "99:99" matches too, and it is TypedTime that refuses it.
    static const QRegularExpression whole(QStringLiteral("^(\\d{2}[:.]\\d{2}|\\d{4})$"));
    return whole.match(text).hasMatch();
}

bool IsAutomaticClockOut(const QString &event)
{
    return event.trimmed().compare(QLatin1String("Automatic Clock Out"), Qt::CaseInsensitive) == 0;
}

// Event and break together always cover the original period. For 540 to 1020 with a break of 30,
// atEnd gives an event of 540 to 990 and a break of 990 to 1020; otherwise the break is 540 to 570
// and the event 570 to 1020. Both count 450 minutes. The break must not be longer than the event,
// or the minutes go negative.
CarvedEvent CarveBreak(int start, int end, int breakMinutes, bool atEnd)
{
    CarvedEvent c{start, end, end - start - breakMinutes, 0, 0};
    if (atEnd) {
        c.end = end - breakMinutes;
        c.breakStart = c.end;
        c.breakEnd = end;
    } else {
        c.start = start + breakMinutes;
        c.breakStart = start;
        c.breakEnd = c.start;
    }
    return c;
}

QString ProposedEventTime(const QStringList &starts, const QStringList &ends, bool atStart)
{
    // Only the starts are tested, so the two lists must run in parallel: an end for each start.
    if (starts.isEmpty())
        return QStringLiteral("9:00");
    return atStart ? starts.first() : ends.last();
}

EventAllocation ProposedAllocation(const QList<EventAllocation> &day, bool atStart, const std::function<QString()> &employeeArea)
{
    EventAllocation proposed;
    if (!day.isEmpty())
        proposed = atStart ? day.first() : day.last();
    if (proposed.area.trimmed().isEmpty() && employeeArea)
        proposed.area = employeeArea();
    return proposed;
}

QStringList CodeListFromSection(const IniFile &ini, const QString &section)
{
    QStringList list;
    // The cut applies to the whole entry, code included: a code of 10 characters and the three
    // blanks leave 17 for the description.
    for (const QString &key : ini.readSection(section))
        list << (key + QStringLiteral("   ") + ini.readString(section, key)).left(30);
    list.sort();
    return list;
}

void StoreNewCode(IniFile &ini, const QString &section, const QString &entry)
{
    // The code ends at the first blank and the description begins three characters on, matching
    // the separator CodeListFromSection writes: "AB1   Works" gives AB1 and Works. An entry that
    // starts with a blank has no code and stores nothing.
    const qsizetype blank = entry.indexOf(QLatin1Char(' '));
    const QString code = blank < 0 ? entry : entry.left(blank);
    const QString description = blank < 0 ? QString() : entry.mid(blank + 3);
    if (!code.isEmpty())
        ini.writeString(section, code, description);
}

bool LocateTemplateEvent(Query &events, const QString &dayTemplate, const QString &day, const QDateTime &start, const QDateTime &end)
{
    const int s = WholeMinutes(start), e = WholeMinutes(end);
    // On a match the cursor stays on that row for the caller; on false it has run past the last
    // one.
    for (events.first(); !events.isEmpty() && !events.eof(); events.next()) {
        if (events.fieldByName(QStringLiteral("ADAYTEMPLATE")).asString().compare(dayTemplate, Qt::CaseInsensitive) == 0
            && events.fieldByName(QStringLiteral("ADAYOFWEEK")).asString().compare(day, Qt::CaseInsensitive) == 0
            && WholeMinutes(events.fieldByName(QStringLiteral("TSTART")).asDateTime()) == s
            && WholeMinutes(events.fieldByName(QStringLiteral("TEND")).asDateTime()) == e)
            return true;
    }
    return false;
}

QDate WeekHoldingDay(Database &employee, const QString &staffNo, const QDate &day)
{
    // The half-open range from midnight to midnight finds the day's row even if its date carries a
    // time of day.
    const QVariant week = employee.scalar(QStringLiteral("select DWeekDate from ttplWeek where StaffNo = :s and DDayOfWeek >= :d "
                                                         "and DDayOfWeek < :d1"),
                                          {{QStringLiteral("s"), staffNo},
                                           {QStringLiteral("d"), QDateTime(day, QTime(0, 0))},
                                           {QStringLiteral("d1"), QDateTime(day.addDays(1), QTime(0, 0))}});
    return week.isNull() ? QDate() : week.toDate();
}

void RecomputeTemplateWeekRow(Database &prod, TLogFile &log, const QString &screen, const QString &templateName, const QString &day,
                              bool continuation, const std::function<bool()> &askNight, int gapMinutes)
{
    const QList<TaEvent> events = templateDayEvents(prod, templateName, day);
    // The audit line names the screen and the table (the dataset's owner and name).
    QObject owner;
    owner.setObjectName(screen);
    Query week(&prod, &owner);
    week.setObjectName(QStringLiteral("TTplWeek"));
    week.setSql(QStringLiteral("select * from TTplWeek where upper(AWEEKTEMPLATE) = :t and upper(ADAYOFWEEK) = :d"));
    week.setCachedUpdates(true);
    week.setUpdateTable(QStringLiteral("TTplWeek"), {QStringLiteral("AWEEKTEMPLATE"), QStringLiteral("ADAYOFWEEK")});
    AttachChangeLog(week, log);
    week.paramByName(QStringLiteral("t")).setValue(templateName.toUpper());
    week.paramByName(QStringLiteral("d")).setValue(day.toUpper());
    week.open();
    // Without a week row nothing is written, and no neighbouring day is recomputed either.
    if (week.isEmpty())
        return;
    int start = events.isEmpty() ? 0 : events.first().start;
    int spanEnd = 0;
    bool night = false, previousToo = false, nextToo = false;
    if (!events.isEmpty()) {
        const auto takeSpan = [&] {
            // The span runs from the start after the long gap to the end before it. Events 0 to
            // 360 and 1320 to 1440 with a gap of 240 give start 1320 and end 360: a night from
            // 22:00 to 06:00.
            const ClockSpan span = DayClockSpan(events, gapMinutes);
            start = span.start;
            spanEnd = span.end;
            night = true;
        };
        const int storedEnd = WholeMinutes(week.fieldByName(QStringLiteral("TEND")).asDateTime());
        // A continuation asks nothing and sets neither neighbour flag, which is what ends the
        // recursion after one step.
        if (continuation) {
            takeSpan();
        } else if (start == 0) {
            // A start at 00:00 is tested before the stored end, so a day with both has only the
            // day before recomputed. Without an askNight function the answer counts as no.
            if (askNight && askNight()) {
                takeSpan();
                previousToo = true;
            }
        } else if (storedEnd == 24 * 60) {
            if (askNight && askNight()) {
                takeSpan();
                nextToo = true;
            }
        }
    }
    int hours = 0;
    int end = 0;
    if (!(spanEnd == 0 && start == 0)) {
        // On a night day, events before the span's start are left out, as they are the tail of the
        // previous night. In the example above only 1320 to 1440 counts here, 120 minutes.
        for (const TaEvent &e : events)
            if (e.paid && (!night || e.start >= start))
                hours += e.minutes;
        end = spanEnd != 0 ? spanEnd : (events.isEmpty() ? 0 : events.last().end);
        if (night) {
            int previousEnd = 0;
            // Adds the part of the night after midnight. Because previousEnd starts at 0, a first
            // event at 03:00 or later already ends the walk. Unpaid events add no minutes but
            // still bridge a gap. With a paid event 0 to 360 next day, 120 becomes 480 and the end
            // becomes 360, a time on the following day and so below the start.
            for (const TaEvent &e : templateDayEvents(prod, templateName, dayAfter(day, 1))) {
                if (e.start - previousEnd >= 180)
                    break;
                if (e.paid) {
                    hours += e.minutes;
                    end = e.end;
                }
                previousEnd = e.end;
            }
        }
    } else {
        start = 0;
    }
    // A row that already holds these values is left alone: nothing written, no audit line.
    const auto minutesOf = [&week](const char *field) { return WholeMinutes(week.fieldByName(QLatin1String(field)).asDateTime()); };
    // The null tests make sure that a row never filled in is written even when the results are all
    // zero.
    const bool unchanged = !week.fieldByName(QStringLiteral("TSTART")).isNull() && !week.fieldByName(QStringLiteral("TEND")).isNull()
                           && minutesOf("TSTART") == start && minutesOf("TEND") == end
                           && week.fieldByName(QStringLiteral("ASTART")).asString() == TimeText(TimeValueOfMinutes(start))
                           && week.fieldByName(QStringLiteral("AEND")).asString() == TimeText(TimeValueOfMinutes(end))
                           && !week.fieldByName(QStringLiteral("IHOURS")).isNull()
                           && week.fieldByName(QStringLiteral("IHOURS")).asInteger() == hours;
    if (!unchanged) {
        week.edit();
        week.fieldByName(QStringLiteral("TSTART")).setAsDateTime(TimeValueOfMinutes(start));
        week.fieldByName(QStringLiteral("TEND")).setAsDateTime(TimeValueOfMinutes(end));
        week.fieldByName(QStringLiteral("ASTART")).setAsString(TimeText(TimeValueOfMinutes(start)));
        week.fieldByName(QStringLiteral("AEND")).setAsString(TimeText(TimeValueOfMinutes(end)));
        week.fieldByName(QStringLiteral("IHOURS")).setAsInteger(hours);
        week.post();
        // The post above only reaches the query's cached updates; ApplyAndLog sends them on. If it
        // throws, the commit is not reached.
        ChangeLogUnit unit(log, prod);
        log.ApplyAndLog(prod, {&week});
        unit.commit();
    }
    // This row is already committed here, so a failure in the neighbouring day does not undo it.
    if (previousToo)
        RecomputeTemplateWeekRow(prod, log, screen, templateName, dayAfter(day, -1), true, askNight, gapMinutes);
    if (nextToo)
        RecomputeTemplateWeekRow(prod, log, screen, templateName, dayAfter(day, 1), true, askNight, gapMinutes);
}

} // namespace attendance
