/*
 * Works out which career events and diary reminders a save should offer, and stores or sends those
 * that are accepted. Rows of t_EvtCar and t_EvtDry say which datasets and fields matter. The
 * prompts and reminders have to be worked out while the row still holds its old values and its
 * insert state, so before the save is written. Storing goes through the career dataset and the
 * change log, while a reminder goes to a separate diary program.
 */
#include "uCareerEvents.h"

#include "Automation.h"
#include "Database.h"
#include "Field.h"
#include "Params.h"
#include "Query.h"
#include "SqlDialect.h"
#include "uBaseBas.h"

#include <QDateTime>
#include <QRegularExpression>

namespace { namespace KESTRUM_UNITY_ID {

bool inserting(const Query &q)
{
    return q.state() == dsInsert;
}

// The date a field of the row holds; invalid when the name is empty, the field is missing or
// its value is no date.
QDate fieldDate(Query &q, const QString &fieldName)
{
    if (fieldName.trimmed().isEmpty())
        return {};
    const Field *f = q.findField(fieldName);
    if (!f || f->isNull())
        return {};
    const QVariant v = f->value();
    // The value is tried as a date, then as a date with time, then as day-first text: "05/03/2021"
    // is 5 March.
    QDate d = v.toDate();
    if (!d.isValid())
        d = v.toDateTime().date();
    if (!d.isValid())
        d = QDate::fromString(v.toString(), QStringLiteral("dd/MM/yyyy"));
    return d;
}

QDate dateOrToday(Query &q, const QString &fieldName, const QDate &today)
{
    const QDate d = fieldDate(q, fieldName);
    // An event needs some date, so a row without a usable one is dated today.
    return d.isValid() ? d : today;
}

QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

} } // namespace KESTRUM_UNITY_ID

QList<CareerTrigger> CareerTriggers(Database &vezoza, const QString &dataSetName)
{
    // The dataset name has to match ADataset exactly as passed, unlike in DefaultDateField, which
    // compares in upper case.
    QList<CareerTrigger> triggers;
    const ResultSet rs = vezoza.select(
        QStringLiteral("SELECT AEventFieldDesc, AEventFieldName, ADateField, ADescription FROM t_EvtCar "
                       "WHERE upper(LTrigger) = 'TRUE' AND ADataset = :ds"),
        {{QStringLiteral("ds"), dataSetName}});
    for (const QVariantList &r : rs.rows)
        triggers << CareerTrigger{r.value(0).toString(), r.value(1).toString(), r.value(2).toString().trimmed(), r.value(3).toString()};
    return triggers;
}

QString DefaultDateField(Database &vezoza, const QString &dataSetName)
{
    const ResultSet rs = vezoza.select(QStringLiteral("SELECT DateField FROM Tables WHERE upper(DataSet) = :ds"),
                                       {{QStringLiteral("ds"), dataSetName.toUpper()}});
    return rs.rows.isEmpty() ? QString() : rs.rows.first().value(0).toString().trimmed();
}

// Runs the dataset's own query again, limited to rows before the given date, and reads the field
// from the first row. The dataset's own sort order therefore decides which earlier row counts as
// the previous one.
QString PreviousFieldValue(Query &dataSet, const QString &fieldName, const QString &dateField, const QDate &date)
{
    // A failing look-up counts as no previous value: the save goes on.
    try {
        Database *db = dataSet.database();
        // The date field name becomes part of the SQL text, so anything but an identifier is
        // refused, as is a missing date.
        if (!db || !SqlDialect::isIdentifier(dateField) || !date.isValid())
            return {};
        const QString sql = dataSet.sql();
        // The extra condition has to stand before the sort: "... where StaffNo = :EmpNo order by
        // DDate" is cut at "order by" and the date test is put between the parts. As it is joined
        // with "and", the dataset's SQL must already have a where clause.
        const qsizetype orderAt = sql.indexOf(QRegularExpression(QStringLiteral("order\\s+by"), QRegularExpression::CaseInsensitiveOption));
        const QString head = orderAt < 0 ? sql : sql.left(orderAt);
        const QString tail = orderAt < 0 ? QString() : sql.mid(orderAt);
        // A query of its own leaves the screen's dataset on its row and in its edit.
        Query previous(db);
        previous.setSql(head + QStringLiteral(" and ") + db->dialect().quoteIdentifier(dateField) + QStringLiteral(" < :kPreviousDate ")
                        + tail);
        // The row's own employee: in batch entry not the one the screen shows.
        const Field *staff = dataSet.findField(QStringLiteral("StaffNo"));
        previous.paramByName(QStringLiteral("EmpNo"))
            .setValue(staff && !staff->asString().isEmpty() ? QVariant(staff->asString()) : dataSet.paramByName(QStringLiteral("EmpNo")).value());
        previous.paramByName(QStringLiteral("kPreviousDate")).setValue(QDateTime(date, QTime(0, 0)));
        previous.open();
        if (previous.isEmpty())
            return {};
        const Field *f = previous.findField(fieldName);
        return f ? f->asString() : QString();
    } catch (const std::exception &) {
        return {};
    }
}

// Compares the row with the triggers in two passes, first for the record as a whole and then field
// by field, so record prompts come first in the result. The dataset is only read.
QList<CareerPrompt> CareerPromptsForSave(Query &dataSet, const QList<CareerTrigger> &triggers, const QString &defaultDateField,
                                         const PreviousValue &previous, const QDate &today)
{
    using namespace KESTRUM_UNITY_ID;
    QList<CareerPrompt> prompts;
    if (triggers.isEmpty())
        return prompts;
    const bool isNew = inserting(dataSet);
    // The dataset's default date field stands in only for a new row. An edited row whose trigger
    // names no date field is dated today.
    const auto dateFieldOf = [&](const CareerTrigger &t) { return t.dateField.isEmpty() && isNew ? defaultDateField : t.dateField; };

    // Record-level events of a new row.
    for (const CareerTrigger &t : triggers) {
        if (isNew && t.eventFieldDesc == OnNewRecordMarker() && t.eventFieldName == NoFieldMarker()) {
            prompts << CareerPrompt{t.description, dateOrToday(dataSet, dateFieldOf(t), today), false, {}, {}};
            if (triggers.size() == 1)
                return prompts;
        }
    }
    // Field-level events.
    for (const CareerTrigger &t : triggers) {
        const QString &name = t.eventFieldName;
        // Triggers for the whole record, and those naming a field this dataset does not have,
        // cannot be compared and are passed over.
        if (name.isEmpty() || name == NoFieldMarker() || !dataSet.findField(name))
            continue;
        const Field &f = *dataSet.findField(name);
        const bool newRecordRow = t.eventFieldDesc == OnNewRecordMarker();
        QString oldValue, newValue;
        // A new row has no old value of its own, so it is compared with the employee's previous
        // row. Without one the old value is empty, and any text entered gives a prompt.
        if (isNew && newRecordRow) {
            const QString dateField = dateFieldOf(t);
            oldValue = previous ? previous(name, dateField, fieldDate(dataSet, dateField)) : QString();
            newValue = f.asString();
        } else if (!isNew && !newRecordRow && t.eventFieldDesc != OnDeleteRecordMarker()) {
            oldValue = textOf(f.oldValue());
            newValue = f.isNull() ? QString() : f.asString();
        } else {
            continue;
        }
        // Saving a field with the same text gives no prompt: "5" over "5" is silent, "6" over "5"
        // asks.
        if (oldValue != newValue)
            prompts << CareerPrompt{t.description, dateOrToday(dataSet, dateFieldOf(t), today), true, newValue, oldValue};
    }
    return prompts;
}

const CareerTrigger *DeleteTrigger(const QList<CareerTrigger> &triggers)
{
    // The result points into the caller's list, so it is valid only while that list exists
    // unchanged.
    for (const CareerTrigger &t : triggers) {
        if (t.eventFieldDesc == OnDeleteRecordMarker())
            return &t;
    }
    return nullptr;
}

void StoreCareerEvents(Query &career, const QList<CareerEvent> &events, TLogFile *changeLog, Database *database)
{
    if (events.isEmpty())
        return;
    // A closed dataset is opened for the first event's employee, while each appended row carries
    // the staff number of its own event.
    if (!career.active()) {
        career.paramByName(QStringLiteral("EmpNo")).setAsString(events.first().staffNo);
        career.open();
    }
    try {
        for (const CareerEvent &e : events) {
            career.append();
            career.fieldByName(QStringLiteral("StaffNo")).setAsString(e.staffNo);
            career.fieldByName(QStringLiteral("DDate")).setValue(QDateTime(e.date, QTime(0, 0)));
            career.fieldByName(QStringLiteral("AEvent")).setAsString(e.event);
            // Record-level events have no values to show, so both columns stay as the append left
            // them.
            if (e.withValues) {
                career.fieldByName(QStringLiteral("NewValue")).setAsString(e.newValue);
                career.fieldByName(QStringLiteral("OldValue")).setAsString(e.oldValue);
            }
            career.post();
        }
        // The rows are written together after the loop, so an error in a later event stops the
        // earlier ones from being written as well.
        SavePendingDataSets(changeLog, database, {&career});
    } catch (...) {
        // The unfinished row is cancelled first, then the posted but unwritten ones. Otherwise
        // they would stay pending and go out with the next save. The error is passed on to the
        // caller.
        if (career.state() == dsInsert)
            career.cancel();
        if (career.updatesPending())
            career.cancelUpdates();
        throw;
    }
}

QList<DiaryReminder> DiaryRemindersForSave(Database &vezoza, Query &dataSet)
{
    using namespace KESTRUM_UNITY_ID;
    QList<DiaryReminder> reminders;
    const ResultSet rs = vezoza.select(
        QStringLiteral("SELECT AFieldName, ADetails FROM t_EvtDry WHERE upper(LTrigger) = 'TRUE' AND ADataset = :ds"),
        {{QStringLiteral("ds"), dataSet.objectName()}});
    for (const QVariantList &r : rs.rows) {
        const Field *f = dataSet.findField(r.value(0).toString());
        if (!f)
            continue;
        // Whole dates are compared, so a change of exactly a century still counts.
        QDate oldDate;
        // A new row keeps the invalid old date, so a date entered in it counts as a change.
        if (!inserting(dataSet) && !f->oldValue().isNull()) {
            const QVariant old = f->oldValue();
            oldDate = old.toDate().isValid() ? old.toDate() : old.toDateTime().date();
        }
        const QDate newDate = fieldDate(dataSet, f->fieldName());
        // Two missing dates are equal, so a field left empty gives no reminder.
        if (oldDate == newDate)
            continue;
        // A date that was cleared still gives a reminder, with an empty date text.
        reminders << DiaryReminder{f->isNull() ? QString() : f->asString(), r.value(1).toString()};
    }
    return reminders;
}

void SendDiaryReminder(const DiaryReminder &reminder, const QString &staffNo, const QString &postName, const QString &currentUser)
{
    AutomationHandle diary = automation::createOrGetActiveObject(QStringLiteral("Jastrell.JastrellObject"));
    diary->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
    diary->setProperty(QStringLiteral("ReminderDate"), reminder.reminderDate);
    diary->setProperty(QStringLiteral("ReminderType"), 3);
    diary->setProperty(QStringLiteral("Description"), reminder.details);
    diary->setProperty(QStringLiteral("Contact"), staffNo + QStringLiteral(" - ") + postName);
    diary->setProperty(QStringLiteral("CurrentUser"), currentUser);
    diary->setProperty(QStringLiteral("ReminderKey"), QString());
    diary->setProperty(QStringLiteral("KeyField"), QStringLiteral("StaffNo"));
    diary->setProperty(QStringLiteral("DatabaseType"), QStringLiteral("Employee"));
    diary->setProperty(QStringLiteral("ContactsSQL"), QStringLiteral("Select StaffNo master.\"Employee No\", PostName Name from Master"));
    // The call takes no arguments, so everything the diary needs must be set as properties before
    // it.
    diary->call(QStringLiteral("LoadReminder"));
}
