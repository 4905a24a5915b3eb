#pragma once

#include "uOvertime.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Overtime event coding: after the overtime calculation, a day's (or week's) events carry
// the same split in their pay codes. Plain functions over a list of events; the caller reads
// the events, runs the steps and writes the result back in one transaction.
namespace attendance {

// One TempHrs row as the coding steps see it. Times are minutes after midnight of the
// event's date; an end of 24:00 is 1440.
struct TaEvent
{
    int key = 0;            // IKEY
    QDate realDate;         // DREALEVENT: the day the event counts for
    QDate eventDate;        // DEVENT
    int start = 0;          // TEVENTTIMESTART
    int end = 0;            // TEVENTTIMEEND
    int minutes = 0;        // IEVENTMINS
    int adjustment = 0;     // IDAYNO
    bool paid = true;       // LPAID
    bool breakFlag = false; // LBREAK
    bool holiday = false;   // LHOLIDAY
    QString payCode, costCode, jobCode, area, event, eventClass;
    int sourceKey = 0;      // a split part: the key of the row it was split from

    // IEVENTMINS + IDAYNO.
    int paidMinutes() const { return minutes + adjustment; }
};

// Gives split parts their new keys (NextSystemNumber in the program).
using NewEventKey = std::function<int()>;

// Whether an event is coded with one of the scheme's overtime pay codes: exact text, and an
// empty band code matches nothing.
bool IsOvertimeCode(const OvertimeScheme &scheme, const QString &payCode);
// A paid event whose pay code is none of the scheme's overtime codes.
bool IsBasicEvent(const OvertimeScheme &scheme, const TaEvent &event);
// A paid event coded with the first band's pay code (not empty).
bool IsFirstBandEvent(const OvertimeScheme &scheme, const TaEvent &event);

// Rounding events ("Rounding"): a paid one goes, an unpaid one becomes an ordinary paid event;
// every other event's adjustment is cleared.
void RemoveRoundingEvents(QList<TaEvent> &events);
// Every event gets `basicCode` and no adjustment, except on the dates `excluded`.
void ResetEventPayCodes(QList<TaEvent> &events, const QString &basicCode, const QList<QDate> &excluded = {});
// Gives `minutes` of the paid events not coded with one of `usedCodes` (case ignored) the pay
// code `code`, from the first event on (fromStart) or from the last one back; an event that
// the count ends inside is split at that point, the part beyond keeping its code (and the
// source's real-event date) under a new key. An error (no new key) is recorded as step 2012
// and leaves the events as they were.
void AssignPayCodeMinutes(QList<TaEvent> &events, const QString &code, const QStringList &usedCodes, bool fromStart,
                          int minutes, const NewEventKey &newKey);
// The bands' minutes to the scheme's codes over the paid events (in order): the third band
// takes the last paid minutes, the second those before, the first those before; morning
// overtime the first paid minutes. Events on the dates `excluded` keep their codes. A band
// whose assignment fails (step 2012) leaves its events as they were; the others go on.
void SetOvertimeEvents(QList<TaEvent> &events, const OvertimeScheme &scheme, double band3, double band2, double band1,
                       double morning, const NewEventKey &newKey, const QList<QDate> &excluded = {});
// Joins each event that starts where the one before ends and is alike in pay code (when
// byPayCode), cost code, job code, area, paid, break, holiday, event and class: the first
// takes the second's end and minutes. Nothing when noCombine ([WorkServ] NoCombine).
void CombineEvents(QList<TaEvent> &events, bool byPayCode, bool noCombine);
// Adjusts the basic events' IDAYNO so that their paid minutes make `target`: missing minutes
// go to the first basic event, surplus minutes come off them in order, each losing at most
// its own minutes.
void AdjustBasicEvents(QList<TaEvent> &events, const OvertimeScheme &scheme, int target);
// The same over the first-band events, with the day's NOT1 as target.
void AdjustOT1Events(QList<TaEvent> &events, const OvertimeScheme &scheme, int target);
// The basic events' minutes.
int BasicEventMinutes(const QList<TaEvent> &events, const OvertimeScheme &scheme);

// The employee's basic pay code: the pay code whose description is the employee's value
// (`fieldValue`, cut to 20 characters, trimmed, case ignored), else the default pay code,
// else empty. `payCodes` holds (APAYCODE, ADESC, LDEFAULT) rows.
struct PayCodeRow
{
    QString code, description;
    bool isDefault = false;
};
QString EmployeeBasicPayCode(const QString &fieldValue, const QList<PayCodeRow> &payCodes);

// The overtime update of one day from its events' pay codes: paid minutes (with IDAYNO)
// coded with a band's code count for that band, the rest as basic. Without a scheme row, or
// with the scheme switched off (LOVERRIDE "FALSE"), the day is left alone (none).
std::optional<OvertimeSplit> AssignOvertimePayCodes(const std::optional<OvertimeScheme> &scheme, const QList<TaEvent> &events);

} // namespace attendance
