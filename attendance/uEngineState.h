#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <stdexcept>
#include <string>

class Database;
class Query;

// What the steps of the work-time engine share: the overtime scheme of the employee being
// recalculated, the switch by which the day details screen takes two steps over, and the one
// way a step records its failure.
namespace attendance {

// The overtime scheme name of the employee being recalculated; set at the start of each
// recalculation and overtime calculation. Empty at start.
extern QString CurrentOvertimeScheme;
// Set by the day details screen while it runs the overtime calculation and the company
// work-time rules itself: the day recalculation then skips both. False at start.
extern bool OvertimeDoneByScreen;

// The engine's step numbers, as its action items carry them.
namespace EngineStep {
constexpr int EventDating = 2002;         // stage 1 of the day recalculation: it ends
constexpr int DayStages = 2003;           // stages 2 to 6: the rest is skipped
constexpr int OvertimeCalculation = 2004; // the overtime calculation ends
constexpr int ClearDayOvertime = 2005;
constexpr int EventSplit = 2006;          // the split ends
constexpr int AdjustBasicEvents = 2007;   // the adjustment ends
constexpr int AdjustFirstBandEvents = 2008;
constexpr int ResetEventPayCodes = 2009;
constexpr int JoinEvents = 2010;          // the joining ends
constexpr int RemoveRoundingEvents = 2011;
constexpr int AssignEventPayCode = 2012;
constexpr int AssignDayOvertimePayCodes = 2013;
constexpr int EventOverrideRule = 2014;   // the rule's walk ends, the next rule runs
constexpr int PayCodeOverrideRule = 2020;
constexpr int CopyEventPart = 2021;       // the walk goes on
constexpr int SetOvertimeEvents = 2050;   // logged, the step goes on
constexpr int SetOvertimeEventsEnd = 2051; // the step ends
constexpr int GetOvertimeTemplate = 2061; // the scheme name is empty
} // namespace EngineStep

// One failed engine step.
struct EngineFailure
{
    int step = 0;
    QString message;    // the error's text followed by " at dd/mm/yyyy hh:nn"
    bool logged = false; // its action item was stored
};

// The action-item text of a failure: the error's text, " at " and the moment "dd/mm/yyyy hh:nn".
QString EngineErrorText(const QString &errorText, const QDateTime &at);

// Records a failed step: one action item (request flag "No", EngineErrorText of now, the
// step's number) through the global data module, and the failure in the current run's list,
// so that a run's failures do not look like success when the action item cannot be stored.
// Nothing is shown.
void RecordEngineError(int step, const QString &errorText);
// The failures recorded since the last call (the run's); the list starts empty again.
QList<EngineFailure> TakeEngineFailures();

// Runs one engine step: an error inside it is recorded under the step's number and the
// caller goes on. True when the step ran to its end.
template <class Step>
bool RunEngineStep(int step, Step &&run)
{
    try {
        run();
        return true;
    } catch (const std::exception &e) {
        RecordEngineError(step, QString::fromUtf8(e.what()));
        return false;
    }
}

// An error that ends the day recalculation under a stage's number (2002 or 2003).
class EngineStageError : public std::runtime_error
{
public:
    EngineStageError(int step, const std::string &what) : std::runtime_error(what), m_step(step) {}
    int step() const { return m_step; }

private:
    int m_step;
};

// The employee's overtime scheme name: AOVERTIME of the employee's TWeekTpl row, empty when
// there is none. An error is recorded as step 2061 and gives an empty name.
QString wfGetOTTemplate(Database &employee, const QString &staffNo);
// The same for the staff number of the employee data module's week row (qryEmpWork).
QString wfGetOTTemplate();

// The paid minutes of a day's events (the dataset's rows whose LPAID is true): IEVENTMINS plus
// IDAYNO of each. The dataset's position is kept.
int DayPaidMinutes(Query &events);

// Rebuilds the week row's totals (in edit or insert state) from the week's day rows:
// IACTUALHOURS and NWEEKHOURS always, the overtime bands NOT1, NOT2, NOT3 and NMORNINGOT unless
// skipOvertime. The day rows' position is kept.
void UpdateWeekTotals(Query &weekRow, Query &dayRows, bool skipOvertime);
// The same on the employee data module's week row and day rows (qryEmpWork, qryEmpWeek).
void UpdateWeekTotals(bool skipOvertime);

} // namespace attendance
