#pragma once

#include "Clock.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class Database;
class Query;
class TLogFile;

// Career-event prompts and diary reminders raised by the saves and deletes of the employee
// record screens, from the set-up tables t_EvtCar and t_EvtDry of Vezoza-VU. No widgets: the
// screens ask the user and hand the answers back.

// A career-event trigger row (t_EvtCar with LTrigger TRUE).
struct CareerTrigger
{
    QString eventFieldDesc; // "<<On New Record>>", "<<On Delete Record>>" or the field's caption
    QString eventFieldName; // a field of the dataset, or "<<NA>>"
    QString dateField;      // the field proposing the date; empty: default date field or today
    QString description;    // the proposed event text
};

inline const QString &OnNewRecordMarker()
{
    static const QString text = QStringLiteral("<<On New Record>>");
    return text;
}
inline const QString &OnDeleteRecordMarker()
{
    static const QString text = QStringLiteral("<<On Delete Record>>");
    return text;
}
inline const QString &NoFieldMarker()
{
    static const QString text = QStringLiteral("<<NA>>");
    return text;
}

// The switched-on career-event triggers of a dataset, in stored order.
QList<CareerTrigger> CareerTriggers(Database &vezoza, const QString &dataSetName);
// Tables.DateField of the dataset (without case); empty when none.
QString DefaultDateField(Database &vezoza, const QString &dataSetName);

// One event to propose to the user.
struct CareerPrompt
{
    QString description;
    QDate date;
    bool withValues = false; // a field-level event: the values go with it
    QString newValue;
    QString oldValue;
};

// The value of a field on the employee's latest record dated before `date`, from the
// dataset's own query (its "order by" kept, the date bound); empty when there is none or the
// query fails.
QString PreviousFieldValue(Query &dataSet, const QString &fieldName, const QString &dateField, const QDate &date);

// The prompts a save of the dataset's current row raises, in order: record-level new-record
// events first; when one was raised and the dataset has a single trigger, nothing else; then
// the field-level events of a new row (against the employee's previous record) or of an
// edited row (old value against new, null as empty text). `previous` answers the previous
// value of a field (PreviousFieldValue in the program). The date comes from the trigger's
// date field, on a new row the default date field when it has none, else today.
using PreviousValue = std::function<QString(const QString &fieldName, const QString &dateField, const QDate &date)>;
QList<CareerPrompt> CareerPromptsForSave(Query &dataSet, const QList<CareerTrigger> &triggers, const QString &defaultDateField,
                                         const PreviousValue &previous, const QDate &today = wallclock::today());
// The trigger of the delete prompt: the first with "<<On Delete Record>>"; null when none.
const CareerTrigger *DeleteTrigger(const QList<CareerTrigger> &triggers);

// An event the user accepted, to be stored in Career.
struct CareerEvent
{
    QString staffNo;
    QDate date;
    QString event;
    bool withValues = false;
    QString newValue;
    QString oldValue;
};

// Inserts the events into the career dataset (qryEmpCer, opened for the employee when
// closed) and writes them through the change log in one step.
void StoreCareerEvents(Query &career, const QList<CareerEvent> &events, TLogFile *changeLog, Database *database);

// --- Diary reminders ----------------------------------------------------------------------

// A reminder to hand to the diary component.
struct DiaryReminder
{
    QString reminderDate; // the field's value as text
    QString details;
};

// The reminders a save raises: for each switched-on t_EvtDry row of the dataset whose date
// field exists, when the whole new date differs from the old one (none on a new row or a
// null or unreadable old value).
QList<DiaryReminder> DiaryRemindersForSave(Database &vezoza, Query &dataSet);

// Hands a reminder to the running diary component (or a new one), properties in the order
// the component expects, then LoadReminder. Errors of the component are raised.
void SendDiaryReminder(const DiaryReminder &reminder, const QString &staffNo, const QString &postName, const QString &currentUser);
