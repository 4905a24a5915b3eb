#include "uLocks.h"

#include "Aliases.h"
#include "Database.h"
#include "DialogService.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"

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

bool lockRecord(const QString &alias, const QString &record, const QString &lockId, const QString &user)
{
    try {
        // The row is written without a column list: the column order of TLock is the contract.
        RequireSystemDatabase(alias).execute(QStringLiteral("Insert into TLock VALUES (:lockId, :record, :user)"),
                                             {{QStringLiteral("lockId"), lockId},
                                              {QStringLiteral("record"), record},
                                              {QStringLiteral("user"), user}});
        return true;
    } catch (const DbError &e) {
        ShowNumberedError(641, e.message());
        return false;
    }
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

bool LockEmployeeRecord(const QString &record, const QString &lockId, const QString &user)
{
    return lockRecord(aliases::Employee(), record, lockId, user);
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

bool LockGlobalRecord(const QString &record, const QString &lockId, const QString &user)
{
    return lockRecord(aliases::VezozaVU(), record, lockId, user);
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
