/*
 * Moves training from subject defaults to plan rows and from plan rows to history. PlanCourse
 * appends a plan row per subject and employee, and CompletePlannedCourse later turns such a row
 * into a history row and deletes it. Both post into the datasets first and then store through
 * TLogFile::ApplyAndLog, so a posted row is not yet a stored one. ApplySubjectDefaults maps a
 * subject's columns to either kind of row, whose column names differ. The remaining functions work
 * out dates and costs or look up courses and their subjects.
 */
#include "uTraining.h"

#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "logfile.h"
#include "uHolLibCalls.h"
#include "uMessages.h"

#include <QLocale>
#include <cmath>

namespace { namespace KESTRUM_UNITY_ID {

// Copies a value into a column of `row` when the row has that column.
void copyIf(Query &row, const char *target, const QVariant &value)
{
    if (Field *f = row.findField(QString::fromLatin1(target)))
        f->setValue(value);
}

// A missing column gives an invalid value instead of an error, so callers can pass the result
// straight to copyIf or whole.
QVariant valueOf(const Query &q, const char *name)
{
    const Field *f = q.findField(QString::fromLatin1(name));
    return f ? f->value() : QVariant();
}

// A number column copied as a whole number (a half to the even); null stays null.
QVariant whole(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return value;
    return QVariant(qlonglong(WholeAmount(value.toDouble())));
}

// Only cost and contribution go through this choice; durations are made whole whatever the caller
// asks for.
QVariant amount(const QVariant &value, AmountCopy copy)
{
    return copy == AmountCopy::Whole ? whole(value) : value;
}

// Drops every cached change of the datasets (those a failed apply left pending too).
void dropChanges(TLogFile &log, const QList<Query *> &dataSets)
{
    // Rows still being edited are cancelled first, so that the check for pending updates below
    // sees only posted changes.
    for (Query *q : dataSets) {
        if (q->active() && q->state() != dsBrowse)
            q->cancel();
    }
    QList<Query *> pending;
    for (Query *q : dataSets) {
        if (q->active() && q->updatesPending())
            pending << q;
    }
    log.CancelAndClear(pending);
}

} } // namespace KESTRUM_UNITY_ID

// The period is a number of days: 10/06/2024 with 365 gives 10/06/2025. A missing, non-numeric,
// zero or negative period gives an invalid date, which callers take to mean that there is no
// expiry.
QDate TrainingExpiryDate(const QDate &date, const QVariant &period)
{
    if (!date.isValid() || period.isNull() || !period.isValid())
        return {};
    bool ok = false;
    const int days = period.toInt(&ok);
    if (!ok || days <= 0)
        return {};
    return date.addDays(days);
}

TrainingDateParts TrainingDatePartsOf(const QDate &date)
{
    TrainingDateParts parts;
    if (!date.isValid())
        return parts;
    parts.day = date.day();
    parts.month = date.month();
    parts.year = date.year();
    // The short day name follows the system's locale, so the stored text depends on the machine
    // that writes it.
    parts.dayName = QLocale::system().dayName(date.dayOfWeek(), QLocale::ShortFormat);
    return parts;
}

// Reads DDATE from the row itself, so the date must be set before the call. Without a valid date
// the parts are not touched.
void SetTrainingDateParts(Query &history)
{
    try {
        const QDate date = history.fieldByName(QStringLiteral("DDATE")).asDate();
        if (!date.isValid())
            return;
        const TrainingDateParts parts = TrainingDatePartsOf(date);
        history.fieldByName(QStringLiteral("SDAY")).setAsInteger(parts.day);
        history.fieldByName(QStringLiteral("SMONTH")).setAsInteger(parts.month);
        history.fieldByName(QStringLiteral("SYEAR")).setAsInteger(parts.year);
        history.fieldByName(QStringLiteral("DAYNAME")).setAsString(parts.dayName);
    } catch (const std::exception &) {
        // The date parts are a convenience for reports: a failure leaves them as they were.
    }
}

// 2.5 gives 2, 3.5 gives 4 and 2.6 gives 3.
double WholeAmount(double amount)
{
    // The default rounding mode rounds halves to the even unit.
    return std::nearbyint(amount);
}

// Values already in the row are overwritten, except a history row's expiry date, which is filled
// only while it is null. A plan row keeps the expiry period itself, because the date can be worked
// out only once the course has been completed.
void ApplySubjectDefaults(Query &row, TrainingRowKind kind, const Query &subject, AmountCopy amounts)
{
    using namespace KESTRUM_UNITY_ID;
    const bool plan = kind == TrainingRowKind::Plan;
    copyIf(row, plan ? "APROVIDER" : "PROVIDER", valueOf(subject, "APROVIDER"));
    copyIf(row, "ALOCATION", valueOf(subject, "ALOCATION"));
    if (plan) {
        copyIf(row, "IEXPIRYPERIOD", valueOf(subject, "IEXPIRYPERIOD"));
    } else if (Field *expiry = row.findField(QStringLiteral("EXPIRYDATE")); expiry && expiry->isNull()) {
        // The expiry counts from the row's own DDATE, so a history row needs its date before the
        // defaults are applied.
        const Field *date = row.findField(QStringLiteral("DDATE"));
        const QDate expires = TrainingExpiryDate(date ? date->asDate() : QDate(), valueOf(subject, "IEXPIRYPERIOD"));
        if (expires.isValid())
            expiry->setAsDate(expires);
    }
    copyIf(row, "ACURRENCY", valueOf(subject, "ACURRENCY"));
    copyIf(row, plan ? "BCOST" : "NCOST", amount(valueOf(subject, "BCOST"), amounts));
    copyIf(row, "NDURATION", whole(valueOf(subject, "NDURATION")));
    copyIf(row, plan ? "BEMPCONTRIB" : "NEMPCONTRIB", amount(valueOf(subject, "BEMPCONTRIB"), amounts));
}

// The caller keeps the returned date and passes it back as filledExpiry at the next pick, which
// tells a date filled in here from one entered otherwise. With DDATE 10/06/2024, a subject of 365
// days fills 10/06/2025; picking one of 30 days next clears that and fills 10/07/2024. An expiry
// that differs from filledExpiry stays.
QDate ApplyPickedHistorySubject(Query &row, const Query &subject, AmountCopy amounts, const QDate &filledExpiry)
{
    Field *expiry = row.findField(QStringLiteral("EXPIRYDATE"));
    if (expiry && filledExpiry.isValid() && !expiry->isNull() && expiry->asDate() == filledExpiry)
        expiry->clear();
    const bool empty = expiry && expiry->isNull();
    ApplySubjectDefaults(row, TrainingRowKind::History, subject, amounts);
    // Returns a date only when this call filled the field. `empty` is true only if the field
    // exists, so the pointer is valid here.
    return empty && !expiry->isNull() ? expiry->asDate() : QDate();
}

// The returned function holds a reference to the database, which must outlive it.
TrainingCostFunction PayrollCost(Database &employeeDb)
{
    return [&employeeDb](const QString &staffNo, const QDate &date, const QString &duration, const QString &unit) {
        return double(CostOfDuration(employeeDb, staffNo, date, duration, unit));
    };
}

bool IsValidAdditionalCost(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    bool ok = false;
    t.toDouble(&ok);
    return ok;
}

// `plan` must stand on the row to complete. An error while the history row is being filled cancels
// that row and is raised again, with the plan row untouched. An error while applying is reported
// instead, and the result is false.
bool CompletePlannedCourse(Query &plan, Query &history, const CompletionValues &values, TLogFile &log,
                           Database &employeeDb, bool calcCost, const TrainingCostFunction &cost,
                           const std::function<void(const QString &error)> &onFailure)
{
    using namespace KESTRUM_UNITY_ID;
    history.append();
    try {
        const QString staffNo = plan.fieldByName(QStringLiteral("STAFFNO")).asString();
        history.fieldByName(QStringLiteral("STAFFNO")).setAsString(staffNo);
        history.fieldByName(QStringLiteral("DDATE")).setAsDate(values.date);
        copyIf(history, "ACOURSE", valueOf(plan, "ACOURSE"));
        copyIf(history, "ASUBJECT", valueOf(plan, "ASUBJECT"));
        copyIf(history, "ALOCATION", valueOf(plan, "ALOCATION"));
        copyIf(history, "PROVIDER", valueOf(plan, "APROVIDER"));
        copyIf(history, "NCOST", valueOf(plan, "BCOST"));
        copyIf(history, "NEMPCONTRIB", valueOf(plan, "BEMPCONTRIB"));
        // The expiry runs from the day of completion, not from the day the course was scheduled.
        const QDate expires = TrainingExpiryDate(values.date, valueOf(plan, "IEXPIRYPERIOD"));
        if (expires.isValid())
            copyIf(history, "EXPIRYDATE", expires);
        history.fieldByName(QStringLiteral("ACURRENCY")).setValue(valueOf(plan, "ACURRENCY"));
        copyIf(history, "NDURATION", whole(valueOf(plan, "NDURATION")));
        copyIf(history, "COMPLETED", values.completed);
        copyIf(history, "ASSESSMENT", values.assessment);
        copyIf(history, "NADDCOST", values.additionalCost.trimmed().isEmpty() ? QStringLiteral("0") : values.additionalCost.trimmed());
        copyIf(history, "MNOTES", values.notes);
        copyIf(history, "LGRANTAIDED", valueOf(plan, "LGRANTAIDED").toString());
        history.fieldByName(QStringLiteral("ACOURSETYPE")).setAsString(values.courseType);
        SetTrainingDateParts(history);
        // NDURATION has been made whole by now, so a planned 2.5 is costed as 2. The cost is
        // written with two decimals and a point, for example "12.50".
        if (calcCost) {
            if (Field *calc = history.findField(QStringLiteral("NCALCCOST"))) {
                const Field *duration = history.findField(QStringLiteral("NDURATION"));
                // The plan row's employee, from the completion date.
                const double c = cost(staffNo, values.date, duration ? duration->asString() : QString(), values.durationUnit);
                calc->setAsString(QString::number(c, 'f', 2));
            } else {
                dialogs::showInformation(QStringLiteral("The Calculated Cost Field is not available. Contact Pelmora Support"));
            }
        }
        history.post();
    } catch (...) {
        history.cancel();
        throw;
    }
    // The plan row goes only after the history row has been posted, so a row that could not be
    // filled never costs the plan its entry.
    plan.deleteRecord();
    try {
        // The new history row and the plan deletion are handed over in one call, since together
        // they make up one completion.
        log.ApplyAndLog(employeeDb, {&history, &plan});
    } catch (const std::exception &error) {
        // Without this the failed insert and deletion would stay cached and go out with the next
        // apply.
        dropChanges(log, {&history, &plan});
        if (onFailure)
            onFailure(QString::fromUtf8(error.what()));
        else
            dialogs::showInformation(MessageText(814));
        return false;
    }
    return true;
}

bool CompletePlanRowByKey(int iKey, Query &history, const CompletionValues &values, TLogFile &log, Database &employeeDb,
                          bool calcCost, const TrainingCostFunction &cost, const QString &screen)
{
    // The audit line's owner is the dataset's parent: the screen that completes the row.
    QObject owner;
    owner.setObjectName(screen);
    // `plan` is declared after its parent and so is destroyed first. The other way round, the
    // parent would delete a child that lives on the stack.
    Query plan(&employeeDb, &owner);
    plan.setObjectName(QStringLiteral("qryEmpTpl"));
    plan.setSql(QStringLiteral("Select * from temptpl where ikey = :ikey"));
    plan.paramByName(QStringLiteral("ikey")).setValue(iKey);
    plan.setCachedUpdates(true);
    plan.setUpdateTable(QStringLiteral("TEmpTpl"), {QStringLiteral("STAFFNO"), QStringLiteral("IKEY")});
    AttachChangeLog(plan, log);
    plan.open();
    // No row with this key: nothing is written, and the false result is the same as for a failed
    // apply.
    if (plan.isEmpty())
        return false;
    CompletionValues rowValues = values;
    // The plan's own notes come first and the given notes follow directly, so a separator has to
    // be part of values.notes.
    rowValues.notes = plan.fieldByName(QStringLiteral("MNOTES")).asString() + values.notes;
    // The course type comes from the plan row and replaces the caller's; without that column it is
    // emptied.
    if (const Field *type = plan.findField(QStringLiteral("ACOURSETYPE")))
        rowValues.courseType = type->asString();
    else
        rowValues.courseType.clear();
    return CompletePlannedCourse(plan, history, rowValues, log, employeeDb, calcCost, cost);
}

// Works through every employee for one subject before going to the next. An error while filling a
// row or applying a batch ends the run and is raised, whereas a failure of the final apply is only
// reported and flagged in the result.
PlanRunResult PlanCourse(Query &plan, Query &subjects, const CoursePlan &request, TLogFile &log, Database &employeeDb,
                         const std::function<void(const QString &staffNo)> &step, const std::function<void()> &batchApplied)
{
    using namespace KESTRUM_UNITY_ID;
    PlanRunResult result;
    for (const QString &caption : request.subjects) {
        // A subject that is not in the dataset is skipped without a message, and adds nothing to
        // the row count.
        if (!subjects.locate(QStringLiteral("ASubject"), caption, loCaseInsensitive))
            continue;
        for (int p = 0; p < request.staffNos.size(); ++p) {
            const QString &staffNo = request.staffNos.at(p);
            if (step)
                step(staffNo);
            plan.append();
            try {
                plan.fieldByName(QStringLiteral("STAFFNO")).setAsString(staffNo);
                // Starts again from the requested date for each row, then adds the subject's own
                // completion period: 01/03/2024 with 30 days gives 31/03/2024.
                QDate due = request.completeBy;
                if (const Field *period = subjects.findField(QStringLiteral("ICOMPLETIONPERIOD")); period && !period->isNull())
                    due = due.addDays(period->asInteger());
                plan.fieldByName(QStringLiteral("DCOMPLETEBY")).setAsDate(due);
                // Without a scheduled date the column is not set here; the planner chart's query
                // leaves out rows where it is null.
                if (request.scheduled.isValid())
                    plan.fieldByName(QStringLiteral("DSCHEDULED")).setAsDate(request.scheduled);
                plan.fieldByName(QStringLiteral("ACOURSE")).setAsString(request.course);
                copyIf(plan, "ASUBJECT", valueOf(subjects, "ASUBJECT"));
                ApplySubjectDefaults(plan, TrainingRowKind::Plan, subjects, AmountCopy::Exact);
                plan.post();
            } catch (...) {
                // The error may come when the row is no longer being edited, and then there is
                // nothing to cancel.
                if (plan.state() != dsBrowse)
                    plan.cancel();
                throw;
            }
            ++result.rows;
            // Applies after the rows at p = 1, 21, 41 and so on, which is two rows first and
            // twenty at a time after that. The count restarts with each subject, so rows left over
            // from one subject go out with the next batch or the final apply.
            if (p % 20 == 1) {
                log.ApplyAndLog(employeeDb, {&plan});
                if (batchApplied)
                    batchApplied();
            }
        }
    }
    // Stores what the batches left over; with a single employee per subject, no batch is reached
    // and everything is stored here.
    try {
        log.ApplyAndLog(employeeDb, {&plan});
    } catch (const std::exception &) {
        result.lastApplyFailed = true;
        dialogs::showInformation(MessageHeading(508) + MessageText(508));
    }
    return result;
}

QStringList TrainingCourseNames(Database &vezoza)
{
    QStringList names;
    for (const QVariantList &row : vezoza.select(QStringLiteral("SELECT ACourse FROM tCmpTCrs order by aCourse")).rows)
        names << row.value(0).toString();
    return names;
}

// Returns 0 when no course has this name, and the first row's id when several do.
int TrainingCourseId(Database &vezoza, const QString &course)
{
    const ResultSet rs = vezoza.select(QStringLiteral("SELECT ICourseID FROM tCmpTCrs where ACourse = :course"),
                                       {{QStringLiteral("course"), course}});
    return rs.isEmpty() ? 0 : rs.rows.first().value(0).toInt();
}

void OpenCourseSubjects(Query &subjects, Database &vezoza, int courseId)
{
    // The dataset is closed before its database and SQL are replaced, so it can be reused when
    // another course is chosen.
    subjects.close();
    subjects.setDatabase(&vezoza);
    subjects.setSql(QStringLiteral("SELECT * FROM tCmpTSub where iCourseID = :tiCourse order by aSubject"));
    subjects.paramByName(QStringLiteral("tiCourse")).setAsInteger(courseId);
    subjects.open();
}
