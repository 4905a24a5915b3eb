/*
 * Orders the allowance list and saves or abandons one employee's manual allowance. Saving
 * recomputes the derived leave figures from the row as edited before it is posted and logged.
 */
#include "uHolAll.h"

#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "uLeave.h"

int CompareAllowanceTexts(const QString &left, const QString &right, int direction)
{
    const int order = QString::compare(left, right, Qt::CaseSensitive);
    if (order > 0)
        return direction;
    if (order < 0)
        return -direction;
    return 0;
}

void SaveManualAllowance(Query &master, Database &employeeDb, TLogFile &log)
{
    // Read before the row is touched, so a failing query leaves both derived figures as they were.
    const double extra = ExtraDaysInLeaveYear(employeeDb, master.fieldByName(QStringLiteral("StaffNo")).asString(),
                                              LeaveYearStartDate(), LeaveYearEndDate());
    master.edit();
    master.fieldByName(QStringLiteral("nExtraDays")).setAsFloat(extra);
    master.fieldByName(QStringLiteral("LeaveRemaining"))
        .setAsFloat(LeaveRemainingOf(master.fieldByName(QStringLiteral("LeaveAllowance")).asFloat(), extra,
                                     master.fieldByName(QStringLiteral("LeaveTaken")).asFloat(),
                                     master.fieldByName(QStringLiteral("LeaveCF")).asFloat()));
    master.post();
    // The post must come first, as the log applies the row's posted change.
    log.ApplyAndLog(employeeDb, {&master}, TLogFile::KeepFailedChanges);
}

void CancelManualAllowance(Query &master)
{
    // Only one branch runs per call: an open edit is cancelled, and a posted change is reverted
    // only when no edit is open.
    if (master.state() == dsEdit || master.state() == dsInsert)
        master.cancel();
    else if (master.active() && master.updateStatus() != usUnmodified)
        master.revertRecord();
}
