/*
 * Carries out the employee list's commands on the open query: sorting, remembering and finding the
 * user's own record, and giving an employee a new number. The functions take the list from the
 * caller and reopen it themselves where its statement or its data changed. The chosen sort order
 * and the user's own record outlast the session through stored settings. Renumbering depends on
 * its order of checks, lock, change and reload.
 */
#include "uListCommands.h"

#include "Database.h"
#include "Dbmanage.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "uBaseHR.h"
#include "uDateText.h"
#include "uLocks.h"
#include "uSettings.h"
#include "uShared.h"

QString SortedEmployeeSql(const QString &sql, const QString &fieldName)
{
    bool found = false;
    // With the field StaffNo, "select * from E order by Surname" keeps its part before the marker
    // and gets "order by StaffNo" on a new line. The field name becomes part of the statement,
    // since a column name cannot be bound, so it must come from the program's own items.
    const QString head = CutAtMarker(QStringLiteral("order by"), sql, found);
    if (found)
        return head + QLatin1Char('\n') + QStringLiteral("order by ") + fieldName;
    return sql + QLatin1Char('\n') + QStringLiteral("order by ") + fieldName;
}

QString SortFieldOfItem(const QString &itemName)
{
    // Cuts three characters without checking them, so the item name must really start with a
    // prefix of that length.
    return itemName.mid(3);
}

void SortEmployeeList(Query &list, const QString &fieldName)
{
    const bool wasOpen = list.active();
    if (wasOpen)
        list.close();
    list.setSql(SortedEmployeeSql(list.sql(), fieldName));
    if (wasOpen)
        list.open();
    // Comes after the reopening, so a field the database rejects there raises first and is not
    // remembered.
    IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("General"), QStringLiteral("Sort"), fieldName);
}

void SetMyRecord(Database &central, const QString &databaseName, const QString &staffNo, const QString &userName)
{
    central.execute(QStringLiteral("UPDATE Users SET aDatabase = :db, StaffNo = :staffNo WHERE UPPER(cUserCode) = UPPER(:userCode)"),
                    {{QStringLiteral("db"), databaseName}, {QStringLiteral("staffNo"), staffNo}, {QStringLiteral("userCode"), userName}});
    // The settings follow the statement: when it raises, they keep the earlier record.
    SetMyRecordDatabase(databaseName);
    SetMyRecordStaffNo(staffNo);
}

bool GotoMyRecord(Query &list, const QString &currentDatabaseName)
{
    if (currentDatabaseName != GetMyRecordDatabase())
        return false;
    list.locate(QStringLiteral("StaffNo"), GetMyRecordStaffNo(), LocateOptions(loCaseInsensitive));
    // True says that the database matched, not that the employee was found in the list.
    return true;
}

RenumberOutcome RenumberEmployee(Query &list, const QString &newStaffNo, const QString &userName)
{
    RenumberOutcome outcome;
    if (!IsStaffNoFree(newStaffNo)) {
        outcome.result = RenumberOutcome::NumberInUse;
        return outcome;
    }
    // Read before anything changes, because the lock, its release and the renumbering all need the
    // old number.
    const QString oldStaffNo = list.fieldByName(QStringLiteral("StaffNo")).asString();
    if (IsEmployeeRecordLocked(oldStaffNo, QString(), outcome.holder)) {
        outcome.result = RenumberOutcome::Locked;
        return outcome;
    }
    if (!LockEmployeeRecord(oldStaffNo, QString::fromLatin1(AllScreensLockId), userName)) {
        outcome.result = RenumberOutcome::LockRefused;
        return outcome;
    }
    // The lock goes whatever happens below.
    struct Unlock
    {
        QString staffNo;
        ~Unlock() { UnlockEmployeeRecord(staffNo, QString::fromLatin1(AllScreensLockId)); }
    } unlock{oldStaffNo};
    // Taken while the list still stands on the employee's old row; the column is optional in the
    // list's statement.
    const QString postName = list.findField(QStringLiteral("PostName")) ? list.fieldByName(QStringLiteral("PostName")).asString() : QString();
    if (!RenumberStaffNo(newStaffNo, oldStaffNo, &outcome.error)) {
        outcome.result = RenumberOutcome::Failed;
        return outcome;
    }
    RenumberHrLink(oldStaffNo, newStaffNo, postName);
    list.close();
    list.open();
    // Reopening loses the position, so the employee is looked up again under the new number.
    list.locate(QStringLiteral("StaffNo"), newStaffNo);
    outcome.result = RenumberOutcome::Done;
    return outcome;
}
