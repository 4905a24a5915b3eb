/*
 * Supports editing and deleting an appraisal held as one master row with several detail datasets.
 * Pending detail edits can be posted and the dates compared before saving, while deletion takes
 * the employee's record lock, removes the details and then the master in one change-log unit, and
 * releases the lock on every way out.
 */
#include "uAppraisal.h"

#include "DataSetTypes.h"
#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "d_EmpHst.h"
#include "logfile.h"
#include "uLocks.h"

namespace appraisal {

QList<DetailButtons> DetailButtonStates(bool appraisalEditing, const QList<int> &detailRows)
{
    QList<DetailButtons> states;
    // The first flag follows the editing state alone; the other two also need a row. While
    // editing, row counts 0 and 2 give {true, false, false} and {true, true, true}.
    for (const int rows : detailRows)
        states.append({appraisalEditing, appraisalEditing && rows > 0, appraisalEditing && rows > 0});
    return states;
}

bool NextDateBeforeAppraisal(const Query &appraisal)
{
    const Field &next = appraisal.fieldByName(QStringLiteral("NextAppraisalDate"));
    const Field &date = appraisal.fieldByName(QStringLiteral("AppraisalDate"));
    if (next.isNull() || date.isNull())
        return false;
    // Only the days are compared, so the same day at an earlier time does not count as before.
    return next.asDateTime().date() < date.asDateTime().date();
}

void PostPendingDetails(const QList<Query *> &details)
{
    for (Query *detail : details)
        if (detail->active() && (detail->state() == dsInsert || detail->state() == dsEdit))
            detail->post();
}

namespace {

// Releases the record lock taken for the deletion when it goes out of scope.
class RecordLock
{
public:
    RecordLock(const QString &record, const QString &lockId)
        : m_record(record)
        , m_lockId(lockId)
    {
    }
    // The constructor does not take the lock, so an object may be created only once
    // LockEmployeeRecord has succeeded.
    ~RecordLock() { UnlockEmployeeRecord(m_record, m_lockId); }
    RecordLock(const RecordLock &) = delete;
    RecordLock &operator=(const RecordLock &) = delete;

private:
    QString m_record, m_lockId;
};

void deleteAll(Query &q)
{
    q.first();
    // There is no call to next(), as the loop relies on each deletion bringing up the following
    // row.
    while (!q.isEmpty() && !q.eof())
        q.deleteRecord();
}

} // namespace

bool DeleteWithDetails(Database &employee, TLogFile &log, Query &master, const QList<Query *> &details, const QString &staffNo,
                       const QString &lockId, const QString &user, QString &holder)
{
    if (IsEmployeeRecordLocked(staffNo, lockId, holder))
        return false;
    if (!LockEmployeeRecord(staffNo, lockId, user, &holder))
        return false;
    // Declared outside the try block, so the lock is held until the unit has been committed or the
    // cancelled rows restored.
    RecordLock lock(staffNo, lockId);
    QList<Query *> all = details;
    all.append(&master);
    try {
        ChangeLogUnit unit(log, employee);
        for (Query *detail : details)
            deleteAll(*detail);
        // The details' deletions are applied before the master row is deleted, so no detail is
        // left pointing at a missing master.
        log.ApplyAndLog(employee, details);
        master.deleteRecord();
        log.ApplyAndLog(employee, all);
        unit.commit();
    } catch (...) {
        // Nothing was kept: the rows come back as they are stored.
        log.CancelAndClear(all);
        throw;
    }
    return true;
}

bool DeleteAppraisal(TdmEmpHst &history, TLogFile &log, const QString &staffNo, const QString &lockId, const QString &user,
                     QString &holder)
{
    // The three detail datasets must already be positioned on the appraisal to be deleted, since
    // every row they hold is removed.
    return DeleteWithDetails(*history.employeeDatabase(), log, history.qryEmpApr,
                             {&history.qryEmpAst, &history.qryEmpObj, &history.qryEmpTrg}, staffNo, lockId, user, holder);
}

} // namespace appraisal
