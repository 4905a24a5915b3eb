#include "uGlobalInsert.h"

#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "logfile.h"
#include "uErrorText.h"
#include "uLocks.h"
#include "uMessages.h"

#include <QVariantList>

namespace { namespace KESTRUM_UNITY_ID {

QString skippedText(const QString &staffNo, const QString &holder)
{
    return MessageHeading(19) + MessageText(19) + QLatin1Char(' ') + staffNo + MessageText(20) + QLatin1Char(' ') + holder;
}

// Tests and takes the lock of one employee; reports and answers false when another holds it.
bool lockEmployee(const QString &staffNo, const GlobalInsertEnv &env)
{
    QString holder;
    if (IsEmployeeRecordLocked(staffNo, env.lockTestId, holder)
        || !LockEmployeeRecord(staffNo, env.lockId, env.user, &holder)) {
        if (env.report)
            env.report(skippedText(staffNo, holder));
        return false;
    }
    return true;
}

// Applies the dataset's waiting row through the change log; reports a refusal (the row is
// dropped from the cache by the failed apply).
bool applyOne(Query &dataSet, const QString &staffNo, const GlobalInsertEnv &env)
{
    try {
        env.log->ApplyAndLog(*env.employeeDb, {&dataSet});
        return true;
    } catch (const std::exception &error) {
        if (dataSet.state() == dsInsert || dataSet.state() == dsEdit)
            dataSet.cancel();
        if (dataSet.updatesPending())
            dataSet.cancelUpdates();
        if (env.report)
            env.report(MessageText(182) + QLatin1Char(' ') + staffNo + QStringLiteral(". ") + MessageText(183) + QLatin1Char(' ')
                       + ErrorText(error));
        return false;
    }
}

} } // namespace KESTRUM_UNITY_ID

using namespace KESTRUM_UNITY_ID;

GlobalInsertResult StoreGlobalInsert(Query &dataSet, const QStringList &staffNos, const GlobalInsertEnv &env)
{
    GlobalInsertResult result;
    if (staffNos.isEmpty() || !env.log || !env.employeeDb)
        return result;
    const QString first = staffNos.first();
    Field &staff = dataSet.fieldByName(QStringLiteral("StaffNo"));
    if (dataSet.state() == dsInsert || dataSet.state() == dsEdit) {
        staff.setAsString(first);
        dataSet.post();
    }
    // The values entered, in field order.
    QVariantList values;
    values.reserve(dataSet.fieldCount());
    for (int i = 0; i < dataSet.fieldCount(); ++i)
        values << dataSet.field(i).value();

    if (lockEmployee(first, env)) {
        if (applyOne(dataSet, first, env))
            result.stored << first;
        else
            result.failed << first;
        UnlockEmployeeRecord(first, env.lockId);
    } else {
        dataSet.cancelUpdates(); // the first employee's row is not stored
        result.skipped << first;
    }
    if (staffNos.size() < 2)
        return result;

    if (env.progressStart)
        env.progressStart(int(staffNos.size()) - 1);
    for (int i = 1; i < staffNos.size(); ++i) {
        const QString &staffNo = staffNos.at(i);
        if (env.progressStep)
            env.progressStep(i, staffNo);
        if (!lockEmployee(staffNo, env)) {
            result.skipped << staffNo;
            continue;
        }
        bool stored = false;
        try {
            dataSet.append();
            for (int f = 0; f < dataSet.fieldCount(); ++f) {
                Field &field = dataSet.field(f);
                const QString name = field.fieldName().toUpper();
                if (name == QLatin1String("IKEY") || field.isCalculated())
                    continue;
                field.setValue(name == QLatin1String("STAFFNO") ? QVariant(staffNo) : values.at(f));
            }
            dataSet.post();
            stored = applyOne(dataSet, staffNo, env);
        } catch (const std::exception &error) {
            if (dataSet.state() == dsInsert)
                dataSet.cancel();
            if (env.report)
                env.report(MessageText(182) + QLatin1Char(' ') + staffNo + QStringLiteral(". ") + MessageText(183) + QLatin1Char(' ')
                           + ErrorText(error));
        }
        (stored ? result.stored : result.failed) << staffNo;
        UnlockEmployeeRecord(staffNo, env.lockId);
    }
    return result;
}

QString StaffPostName(Database &db, const QString &staffNo)
{
    const ResultSet rs = db.select(QStringLiteral("select PostName from Master where StaffNo = :StaffNo"), {{QStringLiteral("StaffNo"), staffNo}});
    return rs.rows.isEmpty() ? QString() : rs.rows.first().value(0).toString();
}

QString BatchEntryStaffNo(const QString &typed, const QString &currentStaffNo, const std::function<bool(const QString &)> &listed)
{
    if (!currentStaffNo.isEmpty() && typed.compare(currentStaffNo, Qt::CaseInsensitive) == 0)
        return currentStaffNo;
    return listed && listed(typed) ? typed : QString();
}
