#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Database;
class IniFile;
class Query;
class TLogFile;

// The rules of the day details screen and its event dialog, and the recomputation of a work
// template's week row from its day events.
namespace attendance {

// The minutes of an event from its stored times (an end of 24:00 counts 1440).
int EventMinutes(const QDateTime &start, const QDateTime &end);
// The value stored for an end shown as `shown`: 00:00 is 24:00 (the whole value 1), any
// other end its time of day.
QDateTime StoredEventEnd(const QTime &shown);
// A time of day typed as a whole: "h", "hh", "h:mm" or "hh:mm" (":" or "." between hours and
// minutes), or "hmm" / "hhmm" as digits only; blanks around it ignored. "24:00" is the end of
// the day, shown as 00:00. Null when the text is no time of day.
QTime TypedTime(const QString &text);
// True when a time being typed is complete and can be read without waiting for the user to
// leave the box: "hh:mm" or four digits.
bool TypedTimeComplete(const QString &text);
// "Automatic Clock Out" in any case: the clocks' own event, not to be entered by hand.
bool IsAutomaticClockOut(const QString &event);

// An event with a break cut off its end (atEnd) or its start, in minutes after midnight.
struct CarvedEvent
{
    int start = 0, end = 0, minutes = 0; // the event as stored
    int breakStart = 0, breakEnd = 0;    // the break's period
};
CarvedEvent CarveBreak(int start, int end, int breakMinutes, bool atEnd);

// The proposed time of a new event: the first start (at the start) or last end (at the end)
// of the day's "hh:nn" texts; "9:00" for a day without events.
QString ProposedEventTime(const QStringList &starts, const QStringList &ends, bool atStart);

// The cost code and area (cost centre) items of an event.
struct EventAllocation
{
    QString costCode, area;
};
// What a new event is charged to before the user chooses: the cost code and area of the event
// it is added beside (the day's first for an event at the start, its last at the end), as its
// time is proposed from it; an area that event lacks, or a day without events, takes the
// employee's area (`employeeArea`, asked only then; empty in template mode).
EventAllocation ProposedAllocation(const QList<EventAllocation> &day, bool atStart, const std::function<QString()> &employeeArea);

// A code list of Reraru.Ini ([DravoltCostCode], [DravoltAreaCode]): "code   description" per
// key, cut to 30 characters, sorted.
QStringList CodeListFromSection(const IniFile &ini, const QString &section);
// Stores an entry "code   description" of the code list picker as key and value of the section.
void StoreNewCode(IniFile &ini, const QString &section, const QString &entry);

// Puts a template day's events dataset on the row of the full key; false when it is gone.
bool LocateTemplateEvent(Query &events, const QString &dayTemplate, const QString &day, const QDateTime &start, const QDateTime &end);

// The week date (DWeekDate) of the employee's day row of the date; invalid when none holds it.
QDate WeekHoldingDay(Database &employee, const QString &staffNo, const QDate &day);

// Recomputes the week row of `day` of a work template from the day's events. `continuation`
// is set when a night day continues into this one. `askNight` asks "Is this a night time
// template?" when a day starts at 00:00 or its stored end is 24:00; a night day takes its
// first-in/last-out span (gap of `gapMinutes`), continues into the next day's events up to
// the first gap of 180 minutes, and has the day before (start at 00:00) or after (end at
// 24:00) recomputed as a continuation. Each row that changes is written through the change log,
// its audit line naming `screen` and TTplWeek; a row that already holds its values is not
// written.
void RecomputeTemplateWeekRow(Database &prod, TLogFile &log, const QString &screen, const QString &templateName, const QString &day,
                              bool continuation, const std::function<bool()> &askNight, int gapMinutes = 240);

} // namespace attendance
