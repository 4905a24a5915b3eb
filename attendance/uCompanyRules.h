#pragma once

#include "uEventCoding.h"

#include <QList>
#include <QString>
#include <QStringList>

class Database;
class TLogFile;

// The company work-time rules of an overtime scheme (tOverExp): eight checks on arrival,
// departure, time worked and breaks, each finding written as a "Company Work Time" exception
// row, and two override rules that give the work inside a time window another pay code.
// Plain functions over the day's events; times are minutes after midnight, 24:00 is 1440.
namespace attendance {

// The type text of the rules' exception rows.
QString CompanyWorkTimeExceptionType();

struct CompanyRule
{
    enum Kind {
        LateBy = 0,          // "If Late By"
        EarlyBy = 1,         // "If Early by"
        ArriveAfter = 2,     // "If Arrive After"
        LeaveBefore = 3,     // "If Leave Before"
        WorkBetween = 4,     // "Work at least X hour Between"
        BreakBetween = 5,    // "Must Take Break between"
        EventOverride = 6,   // "Event Override"
        LeaveEarly = 7,      // "If Leave Early"
        LeaveLate = 8,       // "if Leave late"
        PayCodeOverride = 9, // "Paycode override"
    };
    int kind = 0;            // IRULE; other values are ignored
    QString day;             // ADAY: a day name, "ALL" or "WORK DAYS"
    double length = 0;       // BLENGTH, minutes
    int time1 = 0, time2 = 0; // DTIME1, DTIME2 (hours and minutes)
    bool holiday = false;    // LHOLIDAY: holiday and absence events count
    QString payCode;         // APAYCODE: the code overridden work receives
    QString description;     // ADESC; rule 9: the code whose work is overridden
    int key = 0;             // IKEY; 0 for a rule not yet stored
};

// The rule kinds' names by IRULE, and the days a rule may name.
QStringList CompanyRuleKindNames();
QStringList CompanyRuleDays();
// Stores the scheme's rule (a new one, key 0, gets the next system number) through the change
// log on `db` and returns its key; deletes a stored one the same way.
int SaveCompanyRule(Database &db, TLogFile &log, const QString &scheme, const CompanyRule &rule);
void DeleteCompanyRule(Database &db, TLogFile &log, const QString &scheme, int key);

// One exception row to write.
struct CompanyException
{
    QString description; // at most 50 characters
    int start = 0, end = 0;
    double shouldStart = 0; // rules 4 and 5: hours inside the window as a plain number
    bool operator==(const CompanyException &) const = default;
};

// The scheme's rules (letter case ignored) that apply to a day: those of its day name and
// "ALL", and on a working day (template minutes not 0) also "WORK DAYS".
QList<CompanyRule> RulesForDay(const QList<CompanyRule> &rules, const QString &dayName, bool workingDay);
// The scheme's rules from tOverExp of `db` (letter case ignored).
QList<CompanyRule> ReadCompanyRules(Database &db, const QString &scheme);

// Applies the day's rules in order to the day's events (ordered by start): the checks give
// their exception rows, the overrides re-code and split the events (a split part carries its
// source's real-event date and a new key). An end of 24:00 counts as 1440 minutes throughout,
// so a day worked to midnight is not early. A second run changes nothing more. An override
// that fails drops its changes (step 2014, or 2020 for a pay-code override) and the next rule
// runs; a part that cannot be copied (step 2021) leaves its event whole and the walk goes on.
QList<CompanyException> ApplyOvertimeExceptions(const QList<CompanyRule> &rules, QList<TaEvent> &events, int templateStart,
                                                int templateEnd, const NewEventKey &newKey);

// A copy of `source` for start to end under a new key, with the minutes by the minutes rule
// and `payCode` when not empty; none when start equals end.
std::optional<TaEvent> CopyEventPart(const TaEvent &source, const QString &payCode, int start, int end, const NewEventKey &newKey);

} // namespace attendance
