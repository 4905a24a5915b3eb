/*
 * Turns a handful of answers about a working pattern into stored shift templates. The answers
 * become a grid of editable day rows, the rows become breaks, and rows and breaks together become
 * staged events in which nothing crosses midnight. Data is handed on by value or reference with no
 * shared state, so the order of calls matters: CheckWizardDays has to pass before
 * BuildWizardBreaks and BuildWizardStaging, which use parsed times without testing for -1.
 * WriteWizard comes last and needs the staging built from the same answers, because it indexes the
 * template names by week number.
 */
#include "uTemplateWizard.h"

#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "logfile.h"
#include "uBreaks.h"
#include "uSettings.h"
#include "uSysNo.h"
#include "uTaCodec.h"

#include <cmath>
#include <memory>

namespace attendance {

namespace {

// The " Week 1" suffix uses seven characters, so a cycle of up to nine weeks leaves 33 for the
// entered name.
constexpr int wizNameColumn = 40; // ATEMPLATE, ACYCLETEMPLATE

// Wraps into one day before formatting, so sums and differences can be passed as they are: 1440
// gives "00:00" and -60 gives "23:00".
QString wizTime(int minutes)
{
    minutes = ((minutes % 1440) + 1440) % 1440;
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Minutes of an "hh:mm" text; -1 when it is not a time of day.
int wizMinutes(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 2)
        return -1;
    bool okH = false, okM = false;
    const int h = parts.at(0).toInt(&okH), m = parts.at(1).toInt(&okM);
    // Hours stop at 23, so "24:00" is refused and a shift ending at midnight is entered as
    // "00:00".
    if (!okH || !okM || h < 0 || h > 23 || m < 0 || m > 59)
        return -1;
    return h * 60 + m;
}

// Returns -1 for an unknown name; BuildWizardBreaks then leaves the day flags as they are.
int wizDayIndex(const QString &day) // Sunday 0 .. Saturday 6
{
    static const char *names[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
    for (int i = 0; i < 7; ++i)
        if (day.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString wizDayName(int index)
{
    static const char *names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    // The double modulo lets callers pass index + 1 without a check: 7, the day after Saturday,
    // gives Sunday.
    return QString::fromLatin1(names[((index % 7) + 7) % 7]);
}

// An end before the start is taken to lie on the next day: 23:45 to 00:15 is 15 + 1440 - 1425 =
// 30. Equal times give 0, not a full day.
int wizLength(int start, int end)
{
    return end < start ? end + 1440 - start : end - start;
}

// A dataset of the wizard's screen writing one table; its audit lines name the screen (its
// owner) and the dataset.
std::unique_ptr<Query> wizTable(QObject &screen, const char *dataSet, Database &db, TLogFile &log, const QString &name,
                                const QStringList &keys)
{
    auto q = std::make_unique<Query>(&db, &screen);
    q->setObjectName(QLatin1String(dataSet));
    // The condition is false for every row, so the dataset opens with its fields but no records
    // and serves for appending.
    q->setSql(QStringLiteral("select * from ") + name + QStringLiteral(" where 1 = 0"));
    // Posted rows stay in memory until ApplyAndLog, which lets WriteWizard send the tables
    // together.
    q->setCachedUpdates(true);
    q->setUpdateTable(name, keys);
    AttachChangeLog(*q, log);
    q->open();
    return q;
}

} // namespace

QString WizardStartDay()
{
    return IniFile(GlobalIniFileName()).readString(QStringLiteral("Dravolt"), QStringLiteral("Dayofweek"), QStringLiteral("Monday"));
}

QDate DefaultWizardStart(const QDate &today, const QString &startDay)
{
    QDate date = today;
    // On a Wednesday with a Monday start this steps back twice. A start day that matches no day
    // name ends six days back, and CheckWizardStart then refuses that date.
    for (int step = 0; step < 6 && LongDayName(date).compare(startDay, Qt::CaseInsensitive) != 0; ++step)
        date = date.addDays(-1);
    return date;
}

QStringList WizardTemplateNames(const QString &name, int weeks)
{
    // Fewer than one week gives an empty list, while CheckWizardStart and WriteWizard take the
    // last name, so weeks must be at least 1.
    QStringList names;
    for (int w = 1; w <= weeks; ++w)
        names << name + QStringLiteral(" Week ") + QString::number(w);
    return names;
}

QString CheckWizardStart(Database &prod, const WizardAnswers &a, const QString &startDay)
{
    // The checks run in order and the first failure is returned, so the database is asked after
    // the cheap tests have passed.
    const QString day = LongDayName(a.startDate);
    if (day.compare(startDay, Qt::CaseInsensitive) != 0)
        return day + QStringLiteral(" does not match system setting of ") + startDay
               + QStringLiteral(" for the start day of templates.\n\r Please change the start date");
    if (a.name.trimmed().isEmpty())
        return QStringLiteral(" Please enter a name");
    // The last name carries the highest week number and is therefore the longest; if it fits, the
    // others do too.
    const QStringList names = WizardTemplateNames(a.name, a.weeks);
    if (names.last().size() > wizNameColumn)
        return QStringLiteral("The name is too long: \"%1\" must have at most %2 characters.").arg(names.last()).arg(wizNameColumn);
    for (const QString &n : names)
        if (prod.scalar(QStringLiteral("select count(*) from TTplWork where upper(ATEMPLATE) = :n"), {{QStringLiteral("n"), n.toUpper()}})
                .toInt()
            > 0)
            return QStringLiteral("The name you have choosen is already in use. Please change it. ");
    return {};
}

// The seven dates from startDate are reused for every week, as they only supply day names. With
// the default answers a worked day runs 09:00 to 17:30 with lunch from 13:00 to 13:30.
QList<WizardDayRow> BuildWizardDays(const WizardAnswers &a)
{
    QList<WizardDayRow> rows;
    for (int w = 1; w <= a.weeks; ++w) {
        for (int k = 0; k < 7; ++k) {
            const QDate date = a.startDate.addDays(k);
            WizardDayRow row;
            row.day = LongDayName(date);
            row.week = w;
            row.start = row.end = wizTime(0);
            for (int b = 0; b < 3; ++b)
                row.breakStart[b] = row.breakEnd[b] = wizTime(0);
            // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0, which is how the
            // days array is laid out.
            if (a.days[date.dayOfWeek() % 7]) {
                row.start = wizTime(a.startMinutes);
                // Lunch is added on top of the working time: 540 + 480 + 30 = 1050, which is
                // 17:30. A sum past midnight wraps and is later read as a night shift.
                row.end = wizTime(a.startMinutes + a.workMinutes + a.lunchMinutes);
                row.breakStart[1] = wizTime(a.startMinutes + a.workMinutes / 2);
                row.breakEnd[1] = wizTime(a.startMinutes + a.workMinutes / 2 + a.lunchMinutes);
            }
            rows << row;
        }
    }
    return rows;
}

QStringList CheckWizardDays(QList<WizardDayRow> &rows)
{
    QStringList messages;
    // Writes into the caller's row, so the later build steps read the normalised cell and not an
    // empty text.
    const auto blank = [](QString &cell) {
        if (cell.trimmed().isEmpty() || cell.trimmed() == QLatin1String(":"))
            cell = QStringLiteral("00:00");
    };
    for (WizardDayRow &row : rows) {
        blank(row.start);
        blank(row.end);
        for (int b = 0; b < 3; ++b) {
            blank(row.breakStart[b]);
            blank(row.breakEnd[b]);
        }
        const int start = wizMinutes(row.start);
        int end = wizMinutes(row.end);
        bool failed = false;
        if (start < 0) {
            messages << QStringLiteral("Invalid start time on ") + row.day;
            failed = true;
        }
        if (end < 0) {
            messages << QStringLiteral("Invalid End time on ") + row.day;
            failed = true;
        }
        // Without both day times there is nothing to compare the breaks with, so the row's breaks
        // are left unchecked.
        if (failed)
            continue;
        // A night shift is put on one continuous scale: 22:00 to 06:00 becomes 1320 to 1800, and
        // an end of 00:00 becomes 1440.
        const bool night = end < start;
        if (night)
            end += 1440;
        for (int b = 0; b < 3; ++b) {
            // A pair of 00:00 cells means the break is not used. An unreadable cell parses as -1
            // and so still reaches the checks below.
            if (wizMinutes(row.breakStart[b]) == 0 && wizMinutes(row.breakEnd[b]) == 0)
                continue;
            int bs = wizMinutes(row.breakStart[b]), be = wizMinutes(row.breakEnd[b]);
            // The bad time is replaced by 0 so that the comparisons can go on; one bad cell can
            // therefore produce further messages about order.
            if (bs < 0) {
                messages << QStringLiteral("Invalid Break start time on ") + row.day;
                bs = 0;
            }
            if (be < 0) {
                messages << QStringLiteral("Invalid Break end time on ") + row.day;
                be = 0;
            }
            // Break times earlier than the shift's start belong to the next morning: in a shift
            // from 22:00, a break at 02:00 moves from 120 to 1560 and passes.
            if (night) {
                if (bs < start)
                    bs += 1440;
                if (be < start)
                    be += 1440;
            }
            if (bs > end)
                messages << QStringLiteral("Break Start time is after Day End time on ") + row.day;
            if (be > end)
                messages << QStringLiteral("Break End time is after Day End time on ") + row.day;
            if (bs < start)
                messages << QStringLiteral("Break Start time is before day start time on ") + row.day;
            if (be < start)
                messages << QStringLiteral("Break End time is before day start time on ") + row.day;
            if (be < bs)
                messages << QStringLiteral("Break End time is before Break start time on ") + row.day;
        }
    }
    return messages;
}

QList<WizardBreak> BuildWizardBreaks(const QList<WizardDayRow> &rows, bool grouping)
{
    QList<WizardBreak> breaks;
    for (const WizardDayRow &row : rows) {
        const int start = wizMinutes(row.start);
        const int day = wizDayIndex(row.day);
        for (int b = 0; b < 3; ++b) {
            const int bs = wizMinutes(row.breakStart[b]), be = wizMinutes(row.breakEnd[b]);
            // Skips unused breaks, yet keeps one such as 00:00 to 00:30, where only the start is
            // zero.
            if (bs <= 0 && be <= 0)
                continue;
            WizardBreak *into = nullptr;
            // Equal breaks are merged within a week but not across weeks, since a week has its own
            // template. The merged entry keeps the weekday of its first row and collects the
            // others in its day flags.
            if (grouping)
                for (WizardBreak &existing : breaks)
                    if (existing.start == bs && existing.end == be && existing.week == row.week)
                        into = &existing;
            if (!into) {
                WizardBreak added;
                added.weekday = row.day;
                added.week = row.week;
                added.start = bs;
                added.end = be;
                added.length = wizLength(bs, be);
                added.paidMinutes = added.length;
                // A break that starts earlier on the clock than the shift falls after midnight:
                // 02:00 in a shift from 22:00 sets this flag, and staging then files it under the
                // following day.
                added.nextDay = bs < start;
                breaks << added;
                into = &breaks.last();
            }
            if (day >= 0)
                into->days[day] = true;
        }
    }
    return breaks;
}

WizardStaging BuildWizardStaging(const WizardAnswers &a, const QList<WizardDayRow> &rows, const QList<WizardBreak> &breaks)
{
    WizardStaging s;
    s.templates = WizardTemplateNames(a.name, a.weeks);
    // Weeks count from 1 and the list from 0; a week outside the list falls back to the first
    // template.
    const auto templateOf = [&s](int week) { return s.templates.value(week - 1, s.templates.value(0)); };
    const auto add = [&s](const QString &templ, const QString &day, int start, int end, bool isBreak, bool paid, const QString &source) {
        // Zero to zero is an empty piece, which the splitting below produces whenever something
        // ends exactly at midnight. An end of 0 with a later start means the end of the day and is
        // stored as 1440.
        if (start == 0 && end == 0)
            return;
        WizardEvent e;
        e.templ = templ;
        e.day = day;
        e.start = start;
        e.end = end == 0 ? 1440 : end;
        e.minutes = wizLength(start, end == 0 ? 1440 : end);
        e.isBreak = isBreak;
        e.paid = paid;
        e.sourceDay = source;
        s.events << e;
    };
    for (int r = 0; r < rows.size(); ++r) {
        const WizardDayRow &row = rows.at(r);
        const QString templ = templateOf(row.week);
        const int start = wizMinutes(row.start), end = wizMinutes(row.end);
        // The sequence is the position in the grid and not the weekday: in a cycle starting on
        // Monday, Monday is 1 and Sunday 7. Minutes are filled in once the events exist.
        s.weekRows << WizardWeekRow{templ, row.day.toUpper(), start, end, 0, (r % 7) + 1};
        if (start == 0 && end == 0)
            continue;
        // The last row of the grid has no successor, so it wraps to the first day of its own week.
        // Hours after midnight thus stay in the template of the week in which the shift began.
        const QString nextDay = r + 1 < rows.size() ? rows.at(r + 1).day : rows.at(std::max<int>(0, int(rows.size()) - 7)).day;
        // Walks through the shift from break to break, with current as the end of the last piece.
        // A shift from 09:00 to 17:30 with lunch at 13:00 to 13:30 gives 540 to 780 and 810 to
        // 1050, 480 minutes in all.
        int current = start;
        QString day = row.day;
        for (int b = 0; b < 3; ++b) {
            const int bs = wizMinutes(row.breakStart[b]), be = wizMinutes(row.breakEnd[b]);
            if (bs == 0 && be == 0)
                continue;
            if (bs >= current) {
                add(templ, day, current, bs, false, true, row.day);
            } else {
                // A break earlier than current lies past midnight, so the work before it is cut in
                // two. For 22:00 to 06:00 with a break at 02:00 this gives 1320 to 1440 and, on
                // the next day, 0 to 120.
                add(templ, day, current, 1440, false, true, row.day);
                day = nextDay;
                add(templ, day, 0, bs, false, true, row.day);
            }
            // The break itself crosses midnight, as 23:45 to 00:15 does, so work resumes on the
            // next day.
            if (be < bs)
                day = nextDay;
            current = be;
        }
        if (end >= current) {
            add(templ, day, current, end, false, true, row.day);
        } else {
            add(templ, day, current, 1440, false, true, row.day);
            add(templ, nextDay, 0, end, false, true, row.day);
        }
    }
    // Fills the gaps the work events left for the breaks, once for each ticked day. A break over
    // midnight is split like work, its second part going to the following day.
    for (const WizardBreak &b : breaks) {
        for (int d = 0; d < 7; ++d) {
            if (!b.days[d])
                continue;
            const QString weekday = wizDayName(d), following = wizDayName(d + 1);
            if (b.end >= b.start) {
                add(templateOf(b.week), b.nextDay ? following : weekday, b.start, b.end, true, b.paid, weekday);
            } else {
                add(templateOf(b.week), weekday, b.start, 1440, true, b.paid, weekday);
                add(templateOf(b.week), following, 0, b.end, true, b.paid, weekday);
            }
        }
    }
    // Adds up paid work and paid breaks by the day the shift began, so the hours after midnight
    // count for the evening before. The case is ignored because week rows hold upper-case day
    // names and events do not.
    for (WizardWeekRow &w : s.weekRows)
        for (const WizardEvent &e : s.events)
            if (e.paid && e.templ == w.templ && e.sourceDay.compare(w.day, Qt::CaseInsensitive) == 0)
                w.minutes += e.minutes;
    return s;
}

QString WriteWizard(Database &prod, TLogFile &log, const WizardAnswers &a, const WizardStaging &s, const QList<WizardBreak> &breaks,
                    bool override, const QString &breakFile, const QString &screenName)
{
    // Declared before the datasets that hold its address, so it is destroyed after them.
    QObject screen;
    screen.setObjectName(screenName);
    const auto work = wizTable(screen, "qryCmpWork", prod, log, QStringLiteral("TTplWork"), {QStringLiteral("ATEMPLATE")});
    const auto week = wizTable(screen, "qryCmpWeek", prod, log, QStringLiteral("TTplWeek"),
                               {QStringLiteral("AWEEKTEMPLATE"), QStringLiteral("ADAYOFWEEK")});
    const auto days = wizTable(screen, "qryCmpDay", prod, log, QStringLiteral("TTplDay"),
                               {QStringLiteral("ADAYTEMPLATE"), QStringLiteral("ADAYOFWEEK"), QStringLiteral("TSTART"), QStringLiteral("TEND")});
    const auto stretched = wizTable(screen, "qryBreak", prod, log, QStringLiteral("Breaks"),
                                    {QStringLiteral("ANAME"), QStringLiteral("ATEMPLATE"), QStringLiteral("IKEY")});
    const auto cycle = wizTable(screen, "qryCycle", prod, log, QStringLiteral("TtplCyc"), {QStringLiteral("ACYCLETEMPLATE")});
    const auto cycleWeeks = wizTable(screen, "qrycycWeek", prod, log, QStringLiteral("TTplCycW"),
                                     {QStringLiteral("ACYCLETEMPLATE"), QStringLiteral("IWEEKNO"), QStringLiteral("AWEEKTEMPLATE")});
    const auto set = [](Query &q, const char *field, const QVariant &value) { q.fieldByName(QString::fromLatin1(field)).setValue(value); };
    const auto time = [](int minutes) { return TimeValueOfMinutes(minutes); };
    for (const QString &t : s.templates) {
        work->append();
        set(*work, "ATEMPLATE", t);
        work->post();
    }
    for (const WizardWeekRow &w : s.weekRows) {
        week->append();
        set(*week, "AWEEKTEMPLATE", w.templ);
        set(*week, "ATEMPLATE", w.templ);
        set(*week, "ADAYOFWEEK", w.day);
        set(*week, "TSTART", time(w.start));
        set(*week, "TEND", time(w.end));
        set(*week, "ASTART", wizTime(w.start));
        set(*week, "AEND", wizTime(w.end));
        set(*week, "IHOURS", w.minutes);
        set(*week, "IDAYSEQ", w.sequence);
        week->post();
    }
    const auto flag = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    // No event crosses midnight and a day's end is 1440, so the plain difference gives the right
    // minutes; the text column shows such an end as "00:00".
    for (const WizardEvent &e : s.events) {
        days->append();
        set(*days, "ADAYTEMPLATE", e.templ);
        set(*days, "ADAYOFWEEK", e.day.toUpper());
        set(*days, "LPAID", flag(e.paid));
        set(*days, "LBREAK", flag(e.isBreak));
        set(*days, "LHOLIDAY", flag(false));
        set(*days, "TSTART", time(e.start));
        set(*days, "TEND", time(e.end));
        set(*days, "ASTART", wizTime(e.start));
        set(*days, "AEND", wizTime(e.end));
        set(*days, "IEVENTMINS", e.end - e.start);
        days->post();
    }
    QList<AutoBreakRule> automatic;
    // The type decides where a break goes: one type is not written as a rule, "System inserted"
    // goes to the rules file, and the rest become rows in Breaks.
    for (int r = 0; r < breaks.size(); ++r) {
        const WizardBreak &b = breaks.at(r);
        const QString templ = s.templates.value(b.week - 1, s.templates.value(0));
        if (b.type == QLatin1String("Basic unchanged by system"))
            continue;
        for (int d = 0; d < 7; ++d) {
            if (!b.days[d])
                continue;
            if (b.type == QLatin1String("System inserted")) {
                AutoBreakRule rule;
                rule.templateName = templ;
                rule.day = wizDayName(d);
                rule.start = wizTime(b.start);
                rule.end = wizTime(b.end);
                rule.paid = flag(b.paid);
                // The window is an hour wide on either side and wraps at midnight: a break
                // starting at 00:30 may begin from 23:30.
                rule.maxEndTime = wizTime(b.end + 60);
                rule.minStartTime = wizTime(b.start - 60);
                automatic << rule;
                continue;
            }
            // The position in the list tells two breaks of one day apart in the name. The limits
            // lie 90 minutes outside the break and wrap, so a start of 00:30 gives 23:00 and an
            // end of 23:30 gives 01:00.
            stretched->append();
            set(*stretched, "ANAME", (templ + QLatin1Char(' ') + wizDayName(d) + QLatin1Char(' ') + QString::number(r + 1)).left(50));
            set(*stretched, "ATEMPLATE", templ);
            set(*stretched, "MINSTART", time(((b.start - 90) % 1440 + 1440) % 1440));
            set(*stretched, "MAXSTART", time((b.end + 90) % 1440));
            set(*stretched, "MINEND", time(((b.start - 90) % 1440 + 1440) % 1440));
            set(*stretched, "MAXEND", time((b.end + 90) % 1440));
            set(*stretched, "IPAID", b.paidMinutes);
            set(*stretched, "IDEDUCT", b.length - b.paidMinutes);
            set(*stretched, "LSTRETCH", b.type == QLatin1String("Partial paid/unpaid") ? QStringLiteral("False") : QStringLiteral("Both"));
            set(*stretched, "IKEY", NextSystemNumber(QStringLiteral("iUnique")));
            stretched->post();
        }
    }
    const QString last = s.templates.last();
    const auto taken = [&prod](const QString &n) {
        return prod.scalar(QStringLiteral("select count(*) from TtplCyc where ACYCLETEMPLATE = :n"), {{QStringLiteral("n"), n}}).toInt() > 0;
    };
    // Tries the shortened name first, then the last week's name with a rising number, such as
    // "Nights Week 2 1", until no cycle uses it.
    QString name = a.name.left(17);
    for (int n = 1; taken(name); ++n)
        name = last + QLatin1Char(' ') + QString::number(n);
    // Start date and length are what CycleWeekNumber later uses to find the running week, so IDAYS
    // has to cover whole weeks: two weeks give 14.
    cycle->append();
    set(*cycle, "ACYCLETEMPLATE", name);
    set(*cycle, "ADESC", QStringLiteral("Cycle Template for ") + last);
    set(*cycle, "DCYCLESTART", QDateTime(a.startDate, QTime(0, 0)));
    set(*cycle, "IDAYS", 7 * a.weeks);
    set(*cycle, "LOVERRIDE", flag(override));
    set(*cycle, "LPREV", flag(override));
    // Six hours before the shift starts, wrapped at midnight: 09:00 gives 03:00 and 05:00 gives
    // 23:00.
    if (override)
        set(*cycle, "DOVERRIDE", time(((a.startMinutes - 360) % 1440 + 1440) % 1440));
    cycle->post();
    for (int w = 1; w <= a.weeks; ++w) {
        cycleWeeks->append();
        set(*cycleWeeks, "ACYCLETEMPLATE", name);
        set(*cycleWeeks, "AWEEKTEMPLATE", s.templates.at(w - 1));
        set(*cycleWeeks, "IWEEKNO", w);
        cycleWeeks->post();
    }
    const QList<Query *> all{work.get(), week.get(), days.get(), stretched.get(), cycle.get(), cycleWeeks.get()};
    // On an exception the unit is destroyed before the handler runs; the handler then drops the
    // pending rows and passes the error on to the caller.
    try {
        ChangeLogUnit unit(log, prod);
        log.ApplyAndLog(prod, all);
        unit.commit();
    } catch (...) {
        log.CancelAndClear(all);
        throw;
    }
    // The file is not part of the transaction, so it is written after the commit; a failed
    // database write leaves no rules for templates that do not exist.
    if (!automatic.isEmpty()) {
        const bool enforce = true;
        AppendAutoBreaks(breakFile, automatic, &enforce);
    }
    return name;
}

} // namespace attendance
