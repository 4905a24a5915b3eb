#include "uLocks.h"

#include "Aliases.h"
#include "Common.h"
#include "Database.h"
#include "DialogService.h"
#include "Schema.h"
#include "UnityId.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QSysInfo>

namespace { namespace KESTRUM_UNITY_ID {

// ---------------------------------------------------------------------------------------
// The running copy

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The start time of a process in clock ticks since the machine started (field 22 of
// /proc/<pid>/stat, read after the command name, which may hold blanks and brackets);
// empty when there is no such process.
QString processStart(qint64 pid)
{
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return QString();
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // After the name come the fields from the third (state) on: the start time is the 22nd.
    return fields.size() > 19 ? QString::fromLatin1(fields.at(19)) : QString();
}

// This start of the machine (the kernel's boot id), so that a process number used again
// after a restart is not taken for the copy that had it before.
QString bootId()
{
    static const QString id = QString::fromLatin1(readFile(QStringLiteral("/proc/sys/kernel/random/boot_id")).trimmed().left(8));
    return id;
}

QString hostName()
{
    static const QString host = QSysInfo::machineHostName().left(60);
    return host;
}

struct CopyId
{
    QString host;
    qint64 pid = 0;
    QString boot;
    QString start;
};

// "<host>/<process id>/<boot id>/<process start>"; false when the text is not of that form.
bool parseCopyId(const QString &text, CopyId &id)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    id = {parts.at(0), parts.at(1).toLongLong(&ok), parts.at(2), parts.at(3)};
    return ok && id.pid > 0;
}

// ---------------------------------------------------------------------------------------
// Lock tables

// The gate rows that make taking a lock one step: one row per locked record key, in a table
// beside TLock, created on first use. Every taker of a lock on a record updates the
// record's gate row first, inside the transaction that tests and inserts, so takers of one
// record run one after another on every driver: SQLite's write transaction (BEGIN
// IMMEDIATE) already serialises them, and on Firebird the update waits for the other
// taker's transaction and then fails as an update conflict, after which the taker starts
// again and sees the other lock.
const QString kLockGateAlias = QStringLiteral("LockGate");

const Schema &lockGateSchema()
{
    static const Schema schema = [] {
        Schema s;
        s.parse(QStringLiteral("table TLockGate @LockGate\n"
                               "  ALockRecord  A 100 key\n"
                               "  ITaken       I\n"),
                QStringLiteral("uLocks"));
        return s;
    }();
    return schema;
}

// Brings a lock table of an older database up to date, once per database and run: the gate
// table, and the column that names the copy holding each lock. A copy that does the same
// at the same moment is no error.
void ensureLockTables(Database &db)
{
    static QSet<QString> ready;
    const QString key = db.kind() + QLatin1Char('|') + db.location();
    if (ready.contains(key) || db.inTransaction())
        return;
    try {
        createMissingTables(db, kLockGateAlias, lockGateSchema());
    } catch (const DbError &) {
        if (!db.tableExists(QStringLiteral("TLockGate")))
            throw;
    }
    if (!db.tableExists(QStringLiteral("TLock")))
        return; // the statements that need it report it
    if (!db.fieldExists(QStringLiteral("TLock"), QStringLiteral("ALockCopy")))
        db.addField(QStringLiteral("TLock"), QStringLiteral("ALockCopy"), QStringLiteral("varchar(100)"));
    ready.insert(key);
}

// ---------------------------------------------------------------------------------------
// Copies that run: each running copy marks itself alive in CentralGlobal every
// kCopyAliveSeconds; a copy whose mark is older than kCopyStaleSeconds has ended (ended
// without releasing, cut off, or its machine stopped), whatever machine it ran on.

const QString kCopyAliveAlias = QStringLiteral("CopyAlive");

const Schema &copyAliveSchema()
{
    static const Schema schema = [] {
        Schema s;
        s.parse(QStringLiteral("table TCopyAlive @CopyAlive\n"
                               "  ACopy   A 100 key\n"
                               "  AUser   A 60\n"
                               "  NAlive  N\n"),
                QStringLiteral("uLocks"));
        return s;
    }();
    return schema;
}

std::function<qint64()> &copyClock()
{
    static std::function<qint64()> clock = [] { return QDateTime::currentSecsSinceEpoch(); };
    return clock;
}

void ensureCopyAliveTable(Database &central)
{
    static QSet<QString> ready;
    const QString key = central.kind() + QLatin1Char('|') + central.location();
    if (ready.contains(key) || central.inTransaction())
        return;
    try {
        createMissingTables(central, kCopyAliveAlias, copyAliveSchema());
    } catch (const DbError &) {
        if (!central.tableExists(QStringLiteral("TCopyAlive")))
            throw;
    }
    ready.insert(key);
}

// The marks of the copies, by copy id (seconds since the epoch); empty when CentralGlobal is
// not open.
QHash<QString, qint64> copyMarks(Database *central, QHash<QString, QString> *users = nullptr)
{
    QHash<QString, qint64> marks;
    if (!central)
        return marks;
    ensureCopyAliveTable(*central);
    for (const QVariantList &row : central->select(QStringLiteral("select ACopy, AUser, NAlive from TCopyAlive")).rows) {
        const QString copy = row.at(0).toString().trimmed();
        marks.insert(copy, qint64(row.at(2).toDouble()));
        if (users)
            users->insert(copy, row.at(1).toString().trimmed());
    }
    return marks;
}

// Whether the copy a lock row names has ended: on this machine as RunningCopyGone sees it;
// elsewhere when its mark is stale (a copy that ends sets its mark to 0). A copy elsewhere
// without a mark (a program from before the marks) counts as running: an administrator clears
// its locks. `marks` as copyMarks read them.
bool copyEnded(const QString &copy, const QHash<QString, qint64> &marks)
{
    if (copy.trimmed().isEmpty())
        return false; // a row of an older program: only an administrator clears it
    if (copy == RunningCopyId())
        return false;
    CopyId id;
    if (parseCopyId(copy, id) && id.host == hostName())
        return RunningCopyGone(copy);
    const auto it = marks.constFind(copy.trimmed());
    return it != marks.constEnd() && copyClock()() - it.value() > kCopyStaleSeconds;
}

// The marks as a lock taker needs them: read from CentralGlobal once, and only when a row of
// a copy on another machine is to be judged (this copy's rows and those of copies on this
// machine are judged without them), so a refused lock costs no question to CentralGlobal.
class MarksWhenNeeded
{
public:
    bool ended(const QString &copy)
    {
        if (!m_read && needsMarks(copy)) {
            m_marks = copyMarks(SystemDatabase(aliases::CentralGlobal()));
            m_read = true;
        }
        return copyEnded(copy, m_marks);
    }

private:
    static bool needsMarks(const QString &copy)
    {
        if (copy.trimmed().isEmpty() || copy == RunningCopyId())
            return false;
        CopyId id;
        return !(parseCopyId(copy, id) && id.host == hostName());
    }
    QHash<QString, qint64> m_marks;
    bool m_read = false;
};

// ---------------------------------------------------------------------------------------
// Test, take, release

bool isRecordLocked(const QString &alias, const QString &record, const QString &lockId, QString &holder)
{
    try {
        Database &db = RequireSystemDatabase(alias);
        QString sql = QStringLiteral("Select * from TLock where ALockRecord = :record");
        QVariantMap params{{QStringLiteral("record"), record}};
        if (!lockId.isEmpty()) {
            sql += QStringLiteral(" AND ( (ALockID = :lockId) OR (ALockID = '-ALL-') )");
            params.insert(QStringLiteral("lockId"), lockId);
        }
        const ResultSet rows = db.select(sql, params);
        holder = rows.isEmpty() ? QString() : rows.value(0, QStringLiteral("ALockUser")).toString();
        return !rows.isEmpty();
    } catch (const DbError &e) {
        ShowNumberedError(640, e.message());
        return false;
    }
}

// The id a lock is tested against when it is taken: "-ALL-" conflicts with every lock of
// the record, a screen's id with its own and "-ALL-" (as the screens test before locking).
QString lockTestIdFor(const QString &lockId)
{
    return lockId == QLatin1String("-ALL-") ? QString() : lockId;
}

enum class LockTaken { Taken, Locked, Failed };

// Tests and takes a lock in one transaction on `db`, behind the record's gate row: the row
// stored has `lockId`; the rows that conflict are those of `testId` and "-ALL-" (any row of the
// record when `testId` is empty). A competing taker (a lock conflict, or the gate row created
// by another taker at the same moment) makes it start again, a bounded number of times.
LockTaken takeLockIn(Database &db, const QString &record, const QString &lockId, const QString &testId,
                     const QString &user, QString &holder)
{
    const QVariantMap key{{QStringLiteral("record"), record}};
    QString sql = QStringLiteral("Select ALockUser, ALockCopy from TLock where ALockRecord = :record");
    QVariantMap testParams = key;
    if (!testId.isEmpty()) {
        sql += QStringLiteral(" AND ( (ALockID = :lockId) OR (ALockID = '-ALL-') )");
        testParams.insert(QStringLiteral("lockId"), testId);
    }
    const QVariantMap row{{QStringLiteral("lockId"), lockId},
                          {QStringLiteral("record"), record},
                          {QStringLiteral("user"), user},
                          {QStringLiteral("copy"), RunningCopyId()}};
    constexpr int kAttempts = 200;
    for (int attempt = 1;; ++attempt) {
        bool atGate = true;
        bool joined = false;
        try {
            ensureLockTables(db);
            TransactionGuard guard(db, TransactionGuard::JoinOpen);
            joined = guard.joined();
            if (db.execute(QStringLiteral("UPDATE TLockGate SET ITaken = ITaken + 1 WHERE ALockRecord = :record"), key) == 0)
                db.execute(QStringLiteral("INSERT INTO TLockGate (ALockRecord, ITaken) VALUES (:record, 1)"), key);
            atGate = false;
            const ResultSet rows = db.select(sql, testParams);
            // Rows of copies that have ended are taken over: removed here, behind the gate.
            MarksWhenNeeded marks;
            int live = -1;
            for (int i = 0; i < rows.rows.size() && live < 0; ++i) {
                if (!marks.ended(rows.value(i, QStringLiteral("ALockCopy")).toString()))
                    live = i;
            }
            if (live >= 0) {
                holder = rows.value(live, QStringLiteral("ALockUser")).toString();
                guard.commit(); // nothing written but the gate
                return LockTaken::Locked;
            }
            for (const QVariantList &stale : rows.rows)
                db.execute(QStringLiteral("Delete from TLock where (ALockRecord = :record) and (ALockCopy = :copy)"),
                           {{QStringLiteral("record"), record}, {QStringLiteral("copy"), stale.at(1)}});
            db.execute(QStringLiteral("Insert into TLock (ALockID, ALockRecord, ALockUser, ALockCopy) "
                                      "VALUES (:lockId, :record, :user, :copy)"),
                       row);
            guard.commit();
            return LockTaken::Taken;
        } catch (const DbError &e) {
            // Inside a caller's transaction a failed step has spoilt that transaction: no retry.
            const bool again = (e.isLockConflict() || atGate) && !joined;
            if (!again || attempt >= kAttempts) {
                ShowNumberedError(641, e.message());
                return LockTaken::Failed;
            }
        }
    }
}

bool lockRecord(const QString &alias, const QString &record, const QString &lockId, const QString &user, QString *holder)
{
    QString found;
    LockTaken taken = LockTaken::Failed;
    try {
        taken = takeLockIn(RequireSystemDatabase(alias), record, lockId, lockTestIdFor(lockId), user, found);
    } catch (const DbError &e) {
        ShowNumberedError(641, e.message());
    }
    if (holder)
        *holder = taken == LockTaken::Locked ? found : QString();
    return taken == LockTaken::Taken;
}

bool unlockRecord(const QString &alias, const QString &record, const QString &lockId)
{
    try {
        // Only this copy's row of the current user: a lock that another user, or another
        // copy of the same user, holds on the same record and screen stays theirs.
        Database &db = RequireSystemDatabase(alias);
        ensureLockTables(db);
        db.execute(QStringLiteral("Delete from TLock where (ALockID = :lockId) and (ALockRecord = :record) "
                                  "and (ALockUser = :user) and (ALockCopy = :copy)"),
                   {{QStringLiteral("lockId"), lockId},
                    {QStringLiteral("record"), record},
                    {QStringLiteral("user"), CurrentUserName()},
                    {QStringLiteral("copy"), RunningCopyId()}});
        return true;
    } catch (const DbError &e) {
        ShowNumberedError(642, e.message());
        return false;
    }
}

// Deletes the current user's rows (narrowed by `condition`) that no running copy holds:
// this copy's, those of copies that have ended, and those written without a copy. Rows of
// the user's other copies that are still running stay. Raises DbError.
void releaseLeftoverRows(Database &db, const QString &condition)
{
    ensureLockTables(db);
    const QString user = CurrentUserName();
    const QString where = QStringLiteral("(ALockUser = :user)") + (condition.isEmpty() ? QString() : QStringLiteral(" and ") + condition);
    const ResultSet copies = db.select(QStringLiteral("Select distinct ALockCopy from TLock where ") + where,
                                       {{QStringLiteral("user"), user}});
    for (const QVariantList &r : copies.rows) {
        const QString copy = r.value(0).toString();
        if (copy.trimmed().isEmpty()) {
            db.execute(QStringLiteral("Delete from TLock where ") + where + QStringLiteral(" and ((ALockCopy is null) or (ALockCopy = ''))"),
                       {{QStringLiteral("user"), user}});
        } else if (copy == RunningCopyId() || RunningCopyGone(copy)) {
            db.execute(QStringLiteral("Delete from TLock where ") + where + QStringLiteral(" and (ALockCopy = :copy)"),
                       {{QStringLiteral("user"), user}, {QStringLiteral("copy"), copy}});
        }
    }
}

} } // namespace KESTRUM_UNITY_ID

QString RunningCopyId()
{
    static const QString id = KESTRUM_UNITY_ID::hostName() + QLatin1Char('/') + QString::number(QCoreApplication::applicationPid())
        + QLatin1Char('/') + KESTRUM_UNITY_ID::bootId() + QLatin1Char('/') + KESTRUM_UNITY_ID::processStart(QCoreApplication::applicationPid());
    return id;
}

bool RunningCopyGone(const QString &copyId)
{
    KESTRUM_UNITY_ID::CopyId id;
    if (!KESTRUM_UNITY_ID::parseCopyId(copyId, id))
        return true; // not a copy of this program
    if (id.host != KESTRUM_UNITY_ID::hostName())
        return false; // cannot be seen from here: kept
    if (id.boot != KESTRUM_UNITY_ID::bootId())
        return true; // the machine has started again since
    const QString start = KESTRUM_UNITY_ID::processStart(id.pid);
    // No such process, or another process under the same number.
    return start.isEmpty() || start != id.start;
}

bool IsEmployeeRecordLocked(const QString &record, const QString &lockId, QString &holder)
{
    return KESTRUM_UNITY_ID::isRecordLocked(aliases::Employee(), record, lockId, holder);
}

bool LockRecordIn(Database &db, const QString &record, const QString &lockId, const QString &testId, const QString &user,
                  QString *holder)
{
    QString found;
    const auto taken = KESTRUM_UNITY_ID::takeLockIn(db, record, lockId, testId, user, found);
    if (holder)
        *holder = taken == KESTRUM_UNITY_ID::LockTaken::Locked ? found : QString();
    return taken == KESTRUM_UNITY_ID::LockTaken::Taken;
}

bool UnlockRecordIn(Database &db, const QString &record, const QString &lockId, const QString &user)
{
    try {
        KESTRUM_UNITY_ID::ensureLockTables(db);
        db.execute(QStringLiteral("Delete from TLock where (ALockID = :lockId) and (ALockRecord = :record) "
                                  "and (ALockUser = :user) and (ALockCopy = :copy)"),
                   {{QStringLiteral("lockId"), lockId},
                    {QStringLiteral("record"), record},
                    {QStringLiteral("user"), user},
                    {QStringLiteral("copy"), RunningCopyId()}});
        return true;
    } catch (const DbError &e) {
        ShowNumberedError(642, e.message());
        return false;
    }
}

bool LockEmployeeRecord(const QString &record, const QString &lockId, const QString &user, QString *holder)
{
    return KESTRUM_UNITY_ID::lockRecord(aliases::Employee(), record, lockId, user, holder);
}

bool UnlockEmployeeRecord(const QString &record, const QString &lockId)
{
    return KESTRUM_UNITY_ID::unlockRecord(aliases::Employee(), record, lockId);
}

QSet<QString> LockEmployeeRecords(const QStringList &records, const QString &lockId, const QString &user, QHash<QString, QString> *holders,
                                  QString *failure)
{
    using namespace KESTRUM_UNITY_ID;
    QSet<QString> taken;
    if (records.isEmpty())
        return taken;
    try {
        Database &db = RequireSystemDatabase(aliases::Employee());
        ensureLockTables(db);
        TransactionGuard guard(db, TransactionGuard::JoinOpen);
        const auto exec = [&db](QSqlQuery &q, const QStringList &names, const QVariantMap &params) {
            db.bindValues(q, names, params);
            if (!q.exec())
                throw DbError(q.lastError().text());
            return q.numRowsAffected();
        };
        // Every record's gate first, as each single lock passes its gate before its test.
        QSqlQuery gateUpdate = db.newQuery();
        QSqlQuery gateInsert = db.newQuery();
        const QStringList updateNames = db.prepare(gateUpdate, QStringLiteral("UPDATE TLockGate SET ITaken = ITaken + 1 WHERE ALockRecord = :record"));
        const QStringList insertNames = db.prepare(gateInsert, QStringLiteral("INSERT INTO TLockGate (ALockRecord, ITaken) VALUES (:record, 1)"));
        for (const QString &record : records) {
            const QVariantMap key{{QStringLiteral("record"), record}};
            if (exec(gateUpdate, updateNames, key) == 0)
                exec(gateInsert, insertNames, key);
        }
        // The rows that may stand in the way, by record.
        const QString testId = lockTestIdFor(lockId);
        QString sql = QStringLiteral("Select ALockRecord, ALockUser, ALockCopy from TLock");
        QVariantMap testParams;
        if (!testId.isEmpty()) {
            sql += QStringLiteral(" where (ALockID = :lockId) OR (ALockID = '-ALL-')");
            testParams.insert(QStringLiteral("lockId"), testId);
        }
        QHash<QString, QList<QPair<QString, QString>>> held; // record -> (user, copy)
        for (const QVariantList &row : db.select(sql, testParams).rows)
            held[row.value(0).toString()].append({row.value(1).toString(), row.value(2).toString()});
        MarksWhenNeeded marks;
        QSqlQuery staleDelete = db.newQuery();
        QSqlQuery lockInsert = db.newQuery();
        const QStringList staleNames = db.prepare(staleDelete, QStringLiteral("Delete from TLock where (ALockRecord = :record) and (ALockCopy = :copy)"));
        const QStringList lockNames = db.prepare(lockInsert, QStringLiteral("Insert into TLock (ALockID, ALockRecord, ALockUser, ALockCopy) "
                                                                            "VALUES (:lockId, :record, :user, :copy)"));
        const QString copy = RunningCopyId();
        for (const QString &record : records) {
            const QList<QPair<QString, QString>> rows = held.value(record);
            int live = -1;
            for (int i = 0; i < rows.size() && live < 0; ++i) {
                if (!marks.ended(rows.at(i).second))
                    live = i;
            }
            if (live >= 0) {
                if (holders)
                    holders->insert(record, rows.at(live).first);
                continue;
            }
            // Rows of copies that have ended are taken over: removed here, behind the gate.
            for (const auto &stale : rows)
                exec(staleDelete, staleNames, {{QStringLiteral("record"), record}, {QStringLiteral("copy"), stale.second}});
            exec(lockInsert, lockNames,
                 {{QStringLiteral("lockId"), lockId}, {QStringLiteral("record"), record}, {QStringLiteral("user"), user}, {QStringLiteral("copy"), copy}});
            held[record] = {{user, copy}};
            taken.insert(record);
        }
        guard.commit();
    } catch (const DbError &e) {
        if (failure)
            *failure = e.message();
        else
            ShowNumberedError(641, e.message());
        if (holders)
            holders->clear();
        return {};
    }
    return taken;
}

bool UnlockEmployeeRecords(const QStringList &records, const QString &lockId)
{
    using namespace KESTRUM_UNITY_ID;
    if (records.isEmpty())
        return true;
    try {
        Database &db = RequireSystemDatabase(aliases::Employee());
        ensureLockTables(db);
        TransactionGuard guard(db, TransactionGuard::JoinOpen);
        QSqlQuery remove = db.newQuery();
        const QStringList names = db.prepare(remove, QStringLiteral("Delete from TLock where (ALockID = :lockId) and (ALockRecord = :record) "
                                                                    "and (ALockUser = :user) and (ALockCopy = :copy)"));
        QVariantMap params{{QStringLiteral("lockId"), lockId}, {QStringLiteral("user"), CurrentUserName()}, {QStringLiteral("copy"), RunningCopyId()}};
        for (const QString &record : records) {
            params.insert(QStringLiteral("record"), record);
            db.bindValues(remove, names, params);
            if (!remove.exec())
                throw DbError(remove.lastError().text());
        }
        guard.commit();
        return true;
    } catch (const DbError &e) {
        ShowNumberedError(642, e.message());
        return false;
    }
}

bool ReleaseUserLocks()
{
    if (GetCurrentDatabaseLocation() == QLatin1String("<<NONE>>"))
        return false;
    try {
        Database &employees = RequireSystemDatabase(aliases::Employee());
        // A file the opening refused (left unconnected) holds no lock of ours, and nothing may
        // be written into it.
        if (!employees.connected() && !employees.fileAccepted())
            return true;
        KESTRUM_UNITY_ID::releaseLeftoverRows(employees, QString());
        return true;
    } catch (const DbError &e) {
        ShowNumberedError(643, e.message());
        return false;
    }
}

bool IsGlobalRecordLocked(const QString &record, const QString &lockId, QString &holder)
{
    return KESTRUM_UNITY_ID::isRecordLocked(aliases::VezozaVU(), record, lockId, holder);
}

bool LockGlobalRecord(const QString &record, const QString &lockId, const QString &user, QString *holder)
{
    return KESTRUM_UNITY_ID::lockRecord(aliases::VezozaVU(), record, lockId, user, holder);
}

bool UnlockGlobalRecord(const QString &record, const QString &lockId)
{
    return KESTRUM_UNITY_ID::unlockRecord(aliases::VezozaVU(), record, lockId);
}

bool ReleaseGlobalUserLocks()
{
    try {
        // "_" is the single-character wildcard: application locks ("App_...") stay. An empty
        // key may be stored as empty text or as null.
        KESTRUM_UNITY_ID::releaseLeftoverRows(RequireSystemDatabase(aliases::VezozaVU()),
                            QStringLiteral("((ALockRecord not like 'App_%') or (ALockRecord is null))"));
        return true;
    } catch (const DbError &e) {
        ShowNumberedError(780, e.message());
        return false;
    }
}

void ReleaseApplicationLock()
{
    // This copy's row only: a later log-in of the same user (another copy) has taken the
    // application lock over with its own id. Without a log-in of its own (automatic log-in)
    // this copy holds none.
    if (CurrentLogin == 0)
        return;
    try {
        RequireSystemDatabase(aliases::CentralGlobal())
            .execute(QStringLiteral("delete from TLock where (ALockUser = :user) and (ALockRecord = 'App_Kestrum') and (ALockID = :id)"),
                     {{QStringLiteral("user"), CurrentUserName()}, {QStringLiteral("id"), QString::number(CurrentLogin)}});
    } catch (const DbError &e) {
        dialogs::showInformation(e.message(), dialogs::productCaption());
    }
}

void SetCopyClock(std::function<qint64()> clock)
{
    KESTRUM_UNITY_ID::copyClock() = clock ? std::move(clock) : [] { return QDateTime::currentSecsSinceEpoch(); };
}

void MarkRunningCopyAlive()
{
    Database *central = SystemDatabase(aliases::CentralGlobal());
    if (!central)
        return;
    try {
        KESTRUM_UNITY_ID::ensureCopyAliveTable(*central);
        const QVariantMap values{{QStringLiteral("copy"), RunningCopyId()},
                                 {QStringLiteral("user"), CurrentUserName()},
                                 {QStringLiteral("alive"), double(KESTRUM_UNITY_ID::copyClock()())}};
        if (central->execute(QStringLiteral("update TCopyAlive set NAlive = :alive, AUser = :user where ACopy = :copy"), values) == 0)
            central->execute(QStringLiteral("insert into TCopyAlive (ACopy, AUser, NAlive) values (:copy, :user, :alive)"), values);
    } catch (const DbError &) {
        // The next mark tries again; until the mark is stale others take the copy for running.
    }
}

void StartRunningCopyMarks()
{
    MarkRunningCopyAlive();
    // Marks of copies that ended long ago go; a lock such a copy still held is then cleared
    // by an administrator.
    if (Database *central = SystemDatabase(aliases::CentralGlobal())) {
        try {
            central->execute(QStringLiteral("delete from TCopyAlive where NAlive < :before"),
                             {{QStringLiteral("before"), double(KESTRUM_UNITY_ID::copyClock()() - kCopyMarkKeptSeconds)}});
        } catch (const DbError &) {
            // Tried again at the next start.
        }
    }
    static QPointer<QTimer> timer;
    if (timer || !QCoreApplication::instance())
        return;
    timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(kCopyAliveSeconds * 1000);
    QObject::connect(timer, &QTimer::timeout, [] { MarkRunningCopyAlive(); });
    timer->start();
}

void EndRunningCopyMarks()
{
    Database *central = SystemDatabase(aliases::CentralGlobal());
    if (!central)
        return;
    try {
        KESTRUM_UNITY_ID::ensureCopyAliveTable(*central);
        // Kept, as ended, so that a lock this copy failed to release is taken over at once.
        central->execute(QStringLiteral("update TCopyAlive set NAlive = 0 where ACopy = :copy"), {{QStringLiteral("copy"), RunningCopyId()}});
    } catch (const DbError &) {
        // The mark goes stale by itself.
    }
}

QSet<QString> RunningUsers(Database &central)
{
    QHash<QString, QString> users;
    const QHash<QString, qint64> marks = KESTRUM_UNITY_ID::copyMarks(&central, &users);
    QSet<QString> running;
    // A fresh mark, of a copy whose process still runs where this machine can see it.
    for (auto it = marks.constBegin(); it != marks.constEnd(); ++it) {
        const bool fresh = KESTRUM_UNITY_ID::copyClock()() - it.value() <= kCopyStaleSeconds;
        if (fresh && (it.key() == RunningCopyId() || !KESTRUM_UNITY_ID::copyEnded(it.key(), marks)))
            running.insert(users.value(it.key()).toUpper());
    }
    return running;
}

QSet<QString> MarkedUsers(Database &central)
{
    QHash<QString, QString> users;
    KESTRUM_UNITY_ID::copyMarks(&central, &users);
    QSet<QString> marked;
    for (const QString &user : std::as_const(users))
        marked.insert(user.toUpper());
    return marked;
}

int ClearUserLocks(const QString &user)
{
    int cleared = 0;
    for (const QString &alias : {aliases::Employee(), aliases::VezozaVU(), aliases::CentralGlobal()}) {
        Database *db = SystemDatabase(alias);
        if (!db || !db->tableExists(QStringLiteral("TLock")))
            continue;
        cleared += db->execute(QStringLiteral("delete from TLock where upper(ALockUser) = upper(:user)"),
                               {{QStringLiteral("user"), user.trimmed()}});
    }
    return cleared;
}
