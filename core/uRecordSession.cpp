/*
 * Carries one record's edit from taking its lock to writing its changes. The planning calls only
 * queue functions and dataset pointers; save() runs them in a fixed order around a single commit
 * and drops them on the way out. Failures before that commit are thrown to the caller, while
 * failures of writes to other databases after it are collected as text for reportLaterFailures().
 * The lock is independent of the plan: neither begin() nor save() touches it, so a failed save can
 * be tried again under the same lock.
 */
#include "uRecordSession.h"

#include "DataSetTypes.h"
#include "Database.h"
#include "DialogService.h"
#include "Query.h"
#include "logfile.h"
#include "uBaseBas.h"
#include "uErrorText.h"
#include "uLocks.h"

#include <algorithm>

RecordSession::RecordSession(LockTable table)
    : m_table(table)
{
}

RecordSession::~RecordSession()
{
    releaseLock();
}

// ---------------------------------------------------------------------------------------
// Lock

RecordSession::LockOutcome RecordSession::lock(const QString &record, const QString &testId, const QString &lockId,
                                               const QString &user, QString &holder)
{
    releaseLock();
    holder.clear();
    const bool employee = m_table == LockTable::Employee;
    if (employee ? IsEmployeeRecordLocked(record, testId, holder) : IsGlobalRecordLocked(record, testId, holder))
        return LockOutcome::Held;
    // Taking the row tests again in the same step: another user may have taken it since.
    holder.clear();
    // Because holder was just cleared, an empty holder after a refusal means the row could not be
    // written, and a filled one that somebody else got there first.
    if (!(employee ? LockEmployeeRecord(record, lockId, user, &holder) : LockGlobalRecord(record, lockId, user, &holder)))
        return holder.isEmpty() ? LockOutcome::Failed : LockOutcome::Held;
    m_holdsLock = true;
    m_lockedRecord = record;
    m_lockedId = lockId;
    return LockOutcome::Taken;
}

void RecordSession::releaseLock()
{
    if (!m_holdsLock)
        return;
    // The flag and both texts are reset before the unlock call, which works from local copies, so
    // a second call finds nothing to release.
    m_holdsLock = false;
    const QString record = std::exchange(m_lockedRecord, QString());
    const QString id = std::exchange(m_lockedId, QString());
    if (m_table == LockTable::Employee)
        UnlockEmployeeRecord(record, id);
    else
        UnlockGlobalRecord(record, id);
}

// ---------------------------------------------------------------------------------------
// Planning

void RecordSession::begin(Operation operation)
{
    clearPlan();
    m_operation = operation;
    m_state = State::Idle;
    m_lastError.clear();
    m_laterFailures.clear();
}

void RecordSession::addStep(Step step)
{
    m_after.append(std::move(step));
}

void RecordSession::addStepBeforeRows(Step step)
{
    m_before.append(std::move(step));
}

void RecordSession::discardOnFailure(Query *dataSet)
{
    if (dataSet && !m_discard.contains(dataSet))
        m_discard.append(dataSet);
}

void RecordSession::afterCommit(Database &database, std::function<void(Database &)> write)
{
    // The stored pointer makes runAfterCommit() open the transaction itself; the other overload
    // stores null, which leaves that to the write. The database must outlive the save.
    m_elsewhere.append({database.databaseName(), &database, std::move(write), {}});
}

void RecordSession::afterCommit(const QString &databaseName, Step write)
{
    m_elsewhere.append({databaseName, nullptr, {}, std::move(write)});
}

void RecordSession::onCommitted(Step action)
{
    m_committed.append(std::move(action));
}

QObject *RecordSession::stepOwner()
{
    if (!m_owner)
        m_owner = std::make_unique<QObject>();
    return m_owner.get();
}

bool RecordSession::hasPlan() const
{
    // Datasets marked for discarding and the step owner do not count, as they write nothing by
    // themselves.
    return !m_before.isEmpty() || !m_after.isEmpty() || !m_elsewhere.isEmpty() || !m_committed.isEmpty();
}

void RecordSession::clearPlan()
{
    m_before.clear();
    m_after.clear();
    m_discard.clear();
    m_elsewhere.clear();
    m_committed.clear();
    // Goes last, since it deletes the objects parented to it: by now no queued step or discard
    // entry can still point at them.
    m_owner.reset();
}

// ---------------------------------------------------------------------------------------
// Running

void RecordSession::save(TLogFile *changeLog, Database *database, const QList<Query *> &dataSets)
{
    // The plan and what its steps made are dropped when the save ends, whatever happens.
    struct PlanEnd
    {
        // Declared outside the try block so that its destructor runs after the catch block, which
        // still needs the discard list.
        RecordSession &session;
        ~PlanEnd() { session.clearPlan(); }
    } planEnd{*this};
    m_lastError.clear();
    m_laterFailures.clear();
    const QList<Query *> pending = PendingDataSets(dataSets);
    const bool steps = !m_before.isEmpty() || !m_after.isEmpty();
    QList<Query *> elsewhere; // rows of another connection: written after the commit
    try {
        // A plan holding only after-commit writes or actions passes here too: they run without a
        // change log or a main transaction.
        if (pending.isEmpty() && !steps) {
            m_state = State::Committed;
            runAfterCommit();
            return;
        }
        if (!changeLog)
            throw DbError(QStringLiteral("The changes cannot be saved: the change log is not open, so the save could "
                                         "not be audited. Nothing was written."));
        Database *target = database ? database : (pending.isEmpty() ? nullptr : pending.first()->database());
        // Captures target by reference, so the split below follows the reassignment that may come
        // next. A dataset without a database counts as belonging to the target.
        const auto onTarget = [&target](const Query *q) { return !q->database() || q->database() == target; };
        // Only rows of another connection and nothing else to write: their connection carries it.
        if (!steps && !pending.isEmpty() && std::none_of(pending.cbegin(), pending.cend(), onTarget))
            target = pending.first()->database();
        if (!target)
            throw DbError(QStringLiteral("The changes cannot be saved: no database is open for them. Nothing was written."));
        QList<Query *> rows;
        for (Query *q : pending) {
            if (onTarget(q))
                rows << q;
            else
                elsewhere << q;
        }
        // Everything goes through the change log: the rows, and the steps' writes joining it.
        ChangeLogUnit unit(*changeLog, *target);
        // Steps queued with addStepBeforeRows() come first, then the screen's rows, then the
        // addStep() ones, which can therefore build on rows already applied.
        for (const Step &step : std::as_const(m_before))
            step();
        if (!rows.isEmpty())
            changeLog->ApplyAndLog(*target, rows, TLogFile::KeepFailedChanges);
        for (const Step &step : std::as_const(m_after))
            step();
        unit.commit();
    } catch (const std::exception &error) {
        // Rolled back (the unit ended without its commit): the screen's own rows keep their
        // cached changes for the next save; the rows the steps made are made again then.
        m_state = State::Failed;
        // A stop by the user leaves lastError() empty although the state is Failed and the
        // exception is still raised.
        if (!dynamic_cast<const AbortError *>(&error))
            m_lastError = ErrorText(error);
        for (Query *q : std::as_const(m_discard)) {
            if (!q->active())
                continue;
            // The open edit is cancelled first, then the changes already posted to the cache.
            if (q->state() == dsEdit || q->state() == dsInsert)
                q->cancel();
            if (q->cachedUpdates() && q->updatesPending())
                q->cancelUpdates();
        }
        throw;
    }
    // Set before the remaining writes, whose failures no longer alter the outcome of the save.
    m_state = State::Committed;
    for (Query *q : std::as_const(elsewhere)) {
        try {
            // One call per dataset keeps a failure on one from stopping the next. The database
            // cannot be null here, because datasets without one were sorted into rows.
            changeLog->ApplyAndLog(*q->database(), {q}, TLogFile::KeepFailedChanges);
        } catch (const AbortError &) {
            // Stopped by the user: the rows stay waiting in the dataset.
        } catch (const std::exception &error) {
            m_laterFailures << q->database()->databaseName() + QStringLiteral(": ") + ErrorText(error);
        }
    }
    runAfterCommit();
}

void RecordSession::runAfterCommit()
{
    for (const Elsewhere &write : std::as_const(m_elsewhere)) {
        try {
            if (write.database) {
                TransactionGuard guard(*write.database);
                write.write(*write.database);
                // Reached only when the write returned normally; an exception skips the commit and
                // lands in the handlers below.
                guard.commit();
            } else {
                write.ownWrite();
            }
        } catch (const AbortError &) {
            // Stopped by the user in a box of its own: nothing of it to report.
        } catch (const std::exception &error) {
            m_laterFailures << write.name + QStringLiteral(": ") + ErrorText(error);
        }
    }
    // Failed writes above do not hold these back, since they were only noted in the list.
    for (const Step &action : std::as_const(m_committed))
        action();
}

void RecordSession::reportLaterFailures() const
{
    // The list is left as it is; the next begin() or save() empties it.
    if (!m_laterFailures.isEmpty())
        dialogs::showWarning(QStringLiteral("The record is saved, but these databases could not be written:\n")
                             + m_laterFailures.join(QLatin1Char('\n')));
}
