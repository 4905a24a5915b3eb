#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Database;
class Query;
class TLogFile;

// One record screen's edit and save, below the widgets.
//
// Lock: Edit (and Delete, for its duration) takes the record's TLock row through the session;
// the session remembers the row it took and releases only that one, under the text it was
// taken with.
//
// Save: the screen's datasets and every follow-on write the screen hands in (rows of other
// tables, balances, copies, career rows) are applied through the change log in ONE
// transaction of the save's database (a ChangeLogUnit). Only when that has committed are the
// writes to other databases run, each in one transaction of its own, and then the actions
// that announce the change (notification e-mails). A failure before the commit rolls back
// everything, cancels the rows the follow-on steps made (they are made again by the next
// save), keeps the screen's own cached changes and the lock, and raises the error again.
//
// A screen plans a save with begin(), then addStep / addStepBeforeRows / discardOnFailure /
// afterCommit / onCommitted, then save(). The plan is dropped when save() ends, whatever
// happened, and by the next begin().
class RecordSession
{
public:
    // Where the lock rows live: the employee database, or Vezoza-VU (set-up records).
    enum class LockTable { Employee, Global };
    enum class Operation { Save, Delete };
    // Idle: nothing run since begin(); Committed: the last save reached the database; Failed:
    // it was rolled back.
    enum class State { Idle, Committed, Failed };
    enum class LockOutcome { Taken, Held, Failed };

    explicit RecordSession(LockTable table);
    // A lock still held goes with the session (the screen closed during an edit).
    ~RecordSession();
    RecordSession(const RecordSession &) = delete;
    RecordSession &operator=(const RecordSession &) = delete;

    // --- Lock -------------------------------------------------------------------------------
    // Tests the record for `testId` (a row of that id or "-ALL-"), then takes it under
    // `lockId` in one step. Held: another row holds it (holder named); Failed: the row could
    // not be written (holder empty). A lock this session already holds is released first.
    LockOutcome lock(const QString &record, const QString &testId, const QString &lockId, const QString &user,
                     QString &holder);
    bool holdsLock() const { return m_holdsLock; }
    QString lockedRecord() const { return m_lockedRecord; }
    QString lockedId() const { return m_lockedId; }
    // Removes the row this session took; nothing when it holds none.
    void releaseLock();

    // --- Planning a save ---------------------------------------------------------------------
    using Step = std::function<void()>;
    // Starts planning a save or delete: drops what an earlier plan left and sets the state Idle.
    void begin(Operation operation);
    Operation operation() const { return m_operation; }
    // A write on the save's database, run inside its transaction after (or before) the
    // screen's own rows; it writes through the change log (TLogFile::ApplyAndLog on that
    // database joins the transaction).
    void addStep(Step step);
    void addStepBeforeRows(Step step);
    // A dataset a step fills: its cached changes are cancelled when the save fails.
    void discardOnFailure(Query *dataSet);
    // A write to another database, run after the commit in one transaction of `database`
    // (named by its alias when it fails).
    void afterCommit(Database &database, std::function<void(Database &)> write);
    // A write to another database that makes its one transaction itself (a ChangeLogUnit of
    // its own), run after the commit.
    void afterCommit(const QString &databaseName, Step write);
    // Run once the save has committed and the other databases are written; dropped otherwise.
    void onCommitted(Step action);
    // The parent of objects that the steps create and that must live until the save ends
    // (datasets applied in the transaction are cleared at its commit).
    QObject *stepOwner();
    bool hasPlan() const;

    // --- Running it --------------------------------------------------------------------------
    // Applies the pending changes of `dataSets` and the planned steps in one transaction of
    // `database` (null: the connection of the first dataset with changes), as described
    // above. A dataset of another connection is written after the commit in a transaction of
    // its own (named in laterFailures when it fails); when only such rows are waiting and no
    // step is planned, their connection carries the save instead. All of it goes
    // through the change log (TLogFile::ApplyAndLog); refused with DbError
    // (nothing written) without one. Nothing pending and no step: nothing happens
    // (the state becomes Committed). Raises the error of a failed step or apply after the
    // rollback.
    void save(TLogFile *changeLog, Database *database, const QList<Query *> &dataSets);

    State state() const { return m_state; }
    bool committed() const { return m_state == State::Committed; }
    // The error of the last failed save; empty otherwise.
    QString lastError() const { return m_lastError; }
    // After a committed save: one line per other database that could not be written,
    // "<database>: <error>" (the save's own database is complete either way).
    QStringList laterFailures() const { return m_laterFailures; }
    // Warns of the later failures, when there are any: the record is saved, these are not.
    void reportLaterFailures() const;

private:
    struct Elsewhere
    {
        QString name;
        Database *database = nullptr; // null: the write makes its own transaction
        std::function<void(Database &)> write;
        Step ownWrite;
    };
    void clearPlan();
    void runAfterCommit();

    LockTable m_table;
    bool m_holdsLock = false;
    QString m_lockedRecord;
    QString m_lockedId;

    Operation m_operation = Operation::Save;
    State m_state = State::Idle;
    QString m_lastError;
    QStringList m_laterFailures;
    QList<Step> m_before;
    QList<Step> m_after;
    QList<Query *> m_discard;
    QList<Elsewhere> m_elsewhere;
    QList<Step> m_committed;
    std::unique_ptr<QObject> m_owner;
};
