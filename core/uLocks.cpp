#include "uLocks.h"

#include "Aliases.h"
#include "Database.h"
#include "Schema.h"
#include "DialogService.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QSet>

namespace {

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

// Creates the gate table where it is missing, once per database and run; a copy that creates
// it at the same moment is no error.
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
    ready.insert(key);
}

// The id a lock is tested against when it is taken: "-ALL-" conflicts with every lock of
// the record, a screen's id with its own and "-ALL-" (as the screens test before locking).
QString lockTestIdFor(const QString &lockId)
{
    return lockId == QLatin1String("-ALL-") ? QString() : lockId;
}

enum class LockTaken { Taken, Locked, Failed };

// Tests and takes a lock in one transaction, behind the record's gate row. A competing taker
// (a lock conflict, or the gate row created by another taker at the same moment) makes it
// start again, a bounded number of times.
LockTaken takeLock(const QString &alias, const QString &record, const QString &lockId, const QString &user,
                   QString &holder)
{
    const QVariantMap key{{QStringLiteral("record"), record}};
    const QString testId = lockTestIdFor(lockId);
    QString sql = QStringLiteral("Select ALockUser from TLock where ALockRecord = :record");
    QVariantMap testParams = key;
    if (!testId.isEmpty()) {
        sql += QStringLiteral(" AND ( (ALockID = :lockId) OR (ALockID = '-ALL-') )");
        testParams.insert(QStringLiteral("lockId"), testId);
    }
    constexpr int kAttempts = 200;
    for (int attempt = 1;; ++attempt) {
        bool atGate = true;
        bool joined = false;
        try {
            Database &db = RequireSystemDatabase(alias);
            ensureLockTables(db);
            TransactionGuard guard(db, TransactionGuard::JoinOpen);
            joined = guard.joined();
            if (db.execute(QStringLiteral("UPDATE TLockGate SET ITaken = ITaken + 1 WHERE ALockRecord = :record"), key) == 0)
                db.execute(QStringLiteral("INSERT INTO TLockGate (ALockRecord, ITaken) VALUES (:record, 1)"), key);
            atGate = false;
            const ResultSet rows = db.select(sql, testParams);
            if (!rows.isEmpty()) {
                holder = rows.value(0, QStringLiteral("ALockUser")).toString();
                guard.commit(); // nothing written but the gate
                return LockTaken::Locked;
            }
            db.execute(QStringLiteral("Insert into TLock (ALockID, ALockRecord, ALockUser) VALUES (:lockId, :record, :user)"),
                       {{QStringLiteral("lockId"), lockId}, {QStringLiteral("record"), record}, {QStringLiteral("user"), user}});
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
    const LockTaken taken = takeLock(alias, record, lockId, user, found);
    if (holder)
        *holder = taken == LockTaken::Locked ? found : QString();
    return taken == LockTaken::Taken;
}

bool unlockRecord(const QString &alias, const QString &record, const QString &lockId)
{
    try {
        // Only the current user's row: a lock that another user holds on the same record
        // and screen stays theirs.
        RequireSystemDatabase(alias).execute(
            QStringLiteral("Delete from TLock where (ALockID = :lockId) and (ALockRecord = :record) and (ALockUser = :user)"),
            {{QStringLiteral("lockId"), lockId}, {QStringLiteral("record"), record}, {QStringLiteral("user"), CurrentUserName()}});
        return true;
    } catch (const DbError &e) {
        ShowNumberedError(642, e.message());
        return false;
    }
}

} // namespace

bool IsEmployeeRecordLocked(const QString &record, const QString &lockId, QString &holder)
{
    return isRecordLocked(aliases::Employee(), record, lockId, holder);
}

bool LockEmployeeRecord(const QString &record, const QString &lockId, const QString &user, QString *holder)
{
    return lockRecord(aliases::Employee(), record, lockId, user, holder);
}

bool UnlockEmployeeRecord(const QString &record, const QString &lockId)
{
    return unlockRecord(aliases::Employee(), record, lockId);
}

bool ReleaseUserLocks()
{
    if (GetCurrentDatabaseLocation() == QLatin1String("<<NONE>>"))
        return false;
    try {
        RequireSystemDatabase(aliases::Employee())
            .execute(QStringLiteral("Delete from TLock where (ALockUser = :user)"), {{QStringLiteral("user"), CurrentUserName()}});
        return true;
    } catch (const DbError &e) {
        ShowNumberedError(643, e.message());
        return false;
    }
}

bool IsGlobalRecordLocked(const QString &record, const QString &lockId, QString &holder)
{
    return isRecordLocked(aliases::VezozaVU(), record, lockId, holder);
}

bool LockGlobalRecord(const QString &record, const QString &lockId, const QString &user, QString *holder)
{
    return lockRecord(aliases::VezozaVU(), record, lockId, user, holder);
}

bool UnlockGlobalRecord(const QString &record, const QString &lockId)
{
    return unlockRecord(aliases::VezozaVU(), record, lockId);
}

bool ReleaseGlobalUserLocks()
{
    try {
        Database &db = RequireSystemDatabase(aliases::VezozaVU());
        const QVariantMap user{{QStringLiteral("user"), CurrentUserName()}};
        // "_" is the single-character wildcard: application locks ("App_...") stay.
        db.execute(QStringLiteral("Delete from TLock where (ALockUser = :user) and (ALockRecord not like 'App_%')"), user);
        // An empty key may be stored as empty text or as null.
        db.execute(QStringLiteral("Delete from TLock where (ALockUser = :user) and ((ALockRecord = '') or (ALockRecord is null))"),
                   user);
        return true;
    } catch (const DbError &e) {
        ShowNumberedError(780, e.message());
        return false;
    }
}

void ReleaseApplicationLock()
{
    try {
        RequireSystemDatabase(aliases::CentralGlobal())
            .execute(QStringLiteral("delete from TLock where (ALockUser = :user) and (ALockRecord = 'App_Kestrum')"),
                     {{QStringLiteral("user"), CurrentUserName()}});
    } catch (const DbError &e) {
        dialogs::showInformation(e.message(), dialogs::productCaption());
    }
}
