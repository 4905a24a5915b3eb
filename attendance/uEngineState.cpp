/*
 * Records failed engine steps, looks up an employee's overtime scheme and totals minutes and hours
 * from dataset rows. RecordEngineError tries to store an action item and adds the failure to one
 * list shared by the whole process; TakeEngineFailures hands that list over and empties it, so it
 * has to be called between runs to keep their failures apart. The scheme lookups turn an error
 * into a recorded failure and an empty name, while the totals let errors reach the caller. The
 * overloads that take no dataset or database work on the global employee data module.
 */
#include "uEngineState.h"

#include "Clock.h"
#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "d_EmpDts.h"
#include "d_GblHR.h"
#include "uTaCodec.h"

#include <utility>

namespace { namespace KESTRUM_UNITY_ID {

QList<attendance::EngineFailure> &failures()
{
    static QList<attendance::EngineFailure> list;
    return list;
}

double number(const Query &q, const char *name)
{
    return q.fieldByName(QString::fromLatin1(name)).asFloat();
}

} } // namespace KESTRUM_UNITY_ID

namespace attendance {

QString CurrentOvertimeScheme;
bool OvertimeDoneByScreen = false;

QString EngineErrorText(const QString &errorText, const QDateTime &at)
{
    return errorText + QStringLiteral(" at ") + at.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

void RecordEngineError(int step, const QString &errorText)
{
    EngineFailure failure;
    failure.step = step;
    failure.message = EngineErrorText(errorText, wallclock::now());
    // Without a global data module the && stops early and logged is false, yet the failure is
    // still appended below.
    failure.logged = dmGlobal && dmGlobal->LogActionItem(QStringLiteral("No"), failure.message, step);
    KESTRUM_UNITY_ID::failures().append(failure);
}

QList<EngineFailure> TakeEngineFailures()
{
    return std::exchange(KESTRUM_UNITY_ID::failures(), {});
}

QString wfGetOTTemplate(Database &employee, const QString &staffNo)
{
    try {
        Query scheme(&employee);
        scheme.setSql(QStringLiteral("Select AOvertime from TWeekTpl where StaffNo = :staffno"));
        scheme.paramByName(QStringLiteral("staffno")).setValue(staffNo);
        scheme.open();
        // An empty result can mean no row, a blank AOvertime or a recorded error; only the failure
        // list tells the last one apart.
        return scheme.isEmpty() ? QString() : scheme.fieldByName(QStringLiteral("AOvertime")).asString();
    } catch (const std::exception &e) {
        RecordEngineError(EngineStep::GetOvertimeTemplate, QString::fromUtf8(e.what()));
        return QString();
    }
}

QString wfGetOTTemplate()
{
    if (!dmEmpDts || !dmEmpDts->qryEmpWork.database()) {
        RecordEngineError(EngineStep::GetOvertimeTemplate, QStringLiteral("No employee database"));
        return QString();
    }
    QString staffNo;
    try {
        staffNo = dmEmpDts->qryEmpWork.fieldByName(QStringLiteral("staffno")).asString();
    } catch (const std::exception &e) {
        RecordEngineError(EngineStep::GetOvertimeTemplate, QString::fromUtf8(e.what()));
        return QString();
    }
    // Outside the try above because this overload catches and records its own errors.
    return wfGetOTTemplate(*dmEmpDts->qryEmpWork.database(), staffNo);
}

int DayPaidMinutes(Query &events)
{
    int paid = 0;
    const int position = events.recNo();
    for (events.first(); !events.eof(); events.next()) {
        if (IsTrue(events.fieldByName(QStringLiteral("LPAID")).asString()))
            paid += PaidMinutes(events.fieldByName(QStringLiteral("IEVENTMINS")).asInteger(),
                                events.fieldByName(QStringLiteral("IDAYNO")).asInteger());
    }
    // The walk moved the cursor, so the caller's row is restored, unless there was no positive
    // position to go back to.
    if (position > 0)
        events.setRecNo(position);
    return paid;
}

void UpdateWeekTotals(Query &weekRow, Query &dayRows, bool skipOvertime)
{
    static const char *const bands[] = {"NOT1", "NOT2", "NOT3", "NMORNINGOT"};
    double actual = 0.0, basic = 0.0;
    double overtime[4] = {};
    const int position = dayRows.recNo();
    for (dayRows.first(); !dayRows.eof(); dayRows.next()) {
        if (!skipOvertime) {
            for (int i = 0; i < 4; ++i)
                overtime[i] += KESTRUM_UNITY_ID::number(dayRows, bands[i]);
        }
        actual += KESTRUM_UNITY_ID::number(dayRows, "IACTUALHOURS");
        basic += KESTRUM_UNITY_ID::number(dayRows, "IHOURS");
    }
    if (position > 0)
        dayRows.setRecNo(position);
    // Summed as double and cut to a whole number only here, so the days' fractions add up first:
    // 450.5 and 450.5 give 901, not 900.
    weekRow.fieldByName(QStringLiteral("IACTUALHOURS")).setAsInteger(int(actual));
    weekRow.fieldByName(QStringLiteral("NWEEKHOURS")).setAsFloat(basic);
    if (!skipOvertime) {
        for (int i = 0; i < 4; ++i)
            weekRow.fieldByName(QString::fromLatin1(bands[i])).setAsFloat(overtime[i]);
    }
}

void UpdateWeekTotals(bool skipOvertime)
{
    if (!dmEmpDts)
        throw DbError(QStringLiteral("The employee data module is not created"));
    UpdateWeekTotals(dmEmpDts->qryEmpWork, dmEmpDts->qryEmpWeek, skipOvertime);
}

} // namespace attendance
