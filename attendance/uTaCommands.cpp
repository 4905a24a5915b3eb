/*
 * Carries out the employee settings edit, the payroll export and the pay sheet. The edit positions
 * one dataset on the employee's row, hands control to the caller's dialog, and then posts and logs
 * the row or cancels it. The two file commands take area and dates from the settings, load their
 * data through LoadExport and build the content before writing. Their refusal tests come before
 * the write, so a refused command leaves the target file alone.
 */
#include "uTaCommands.h"

#include "Clock.h"
#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "logfile.h"
#include "uPayExport.h"
#include "uSettings.h"

#include <QDate>

namespace { namespace KESTRUM_UNITY_ID {

// Leaves the settings closed however the command ends: a row still being edited is cancelled.
class ClosedAfterwards
{
public:
    explicit ClosedAfterwards(Query &q) : m_query(q) {}
    // Exceptions stop here because a destructor that lets one out ends the program, and this one
    // may run while another error is already on its way to the caller.
    ~ClosedAfterwards()
    {
        try {
            if (m_query.state() == dsEdit || m_query.state() == dsInsert)
                m_query.cancel();
            // After post() the row is no longer in an edit state, so when ApplyAndLog throws it is
            // this call, not cancel(), that discards the pending change.
            m_query.cancelUpdates();
            m_query.close();
        } catch (const std::exception &) {
            // closing a dataset whose statement failed has nothing more to undo
        }
    }
    ClosedAfterwards(const ClosedAfterwards &) = delete;
    ClosedAfterwards &operator=(const ClosedAfterwards &) = delete;

private:
    Query &m_query;
};

} } // namespace KESTRUM_UNITY_ID

namespace attendance {

QDateTime CurrentWeekDate()
{
    return IniFile(GlobalIniFileName())
        .readDateTime(QStringLiteral("Dravolt"), QStringLiteral("Current"), QDateTime(wallclock::today(), QTime(0, 0)));
}

QDateTime ExportWeekDate()
{
    return CurrentWeekDate();
}

bool AssignEmployeeTemplates(TdmEmpDts &dm, TLogFile &log, Database &employee, const QString &staffNo,
                             const std::function<bool()> &runDialog)
{
    if (staffNo.trimmed().isEmpty())
        return false;
    Query &settings = dm.qryCreWeek;
    // Created before open(), so a failure in any later step, opening included, still closes the
    // dataset.
    KESTRUM_UNITY_ID::ClosedAfterwards closed(settings);
    settings.close();
    settings.open();
    // A row that is found keeps its values; the defaults below go only into a new one.
    if (settings.locate(QStringLiteral("staffno"), staffNo, loCaseInsensitive)) {
        settings.edit();
    } else {
        settings.append();
        settings.fieldByName(QStringLiteral("staffno")).setAsString(staffNo);
        settings.fieldByName(QStringLiteral("atemplate")).setAsString(GetDefaultWorkTemplate());
        settings.fieldByName(QStringLiteral("LLASTWEEK")).setAsString(QStringLiteral("FALSE"));
        settings.fieldByName(QStringLiteral("LALLOW")).setAsString(QStringLiteral("FALSE"));
        settings.fieldByName(QStringLiteral("lClock")).setAsString(QStringLiteral("FALSE"));
        settings.fieldByName(QStringLiteral("aovertime")).setAsString(QStringLiteral("Day Hours"));
    }
    // A missing dialog function counts as a refusal. Cancelling also drops a row that was just
    // appended, so no defaults are saved.
    if (!runDialog || !runDialog()) {
        settings.cancel();
        return false;
    }
    // The dialog can reach the same dataset and may have posted the row itself; then only the
    // logging step remains.
    if (settings.state() == dsEdit || settings.state() == dsInsert)
        settings.post();
    log.ApplyAndLog(employee, {&settings});
    return true;
}

bool AssignEmployeeTemplates(const QString &staffNo, const std::function<bool()> &runDialog)
{
    // The pointers are tested before the call below dereferences them, so the caller gets a
    // DbError instead of a crash.
    if (!dmEmpDts || !dmEmpCom || !dmEmpCom->dbsEmp || !dmEmpCom->zqLogFile)
        throw DbError(QStringLiteral("No employee database is open"));
    return AssignEmployeeTemplates(*dmEmpDts, *dmEmpCom->zqLogFile, *dmEmpCom->dbsEmp, staffNo, runDialog);
}

ExportResult RunPayrollExport(Database &employee, Database &dictionary, Database &production, const QStringList &employeeList,
                              const QString &fileName, QStringList *warnings)
{
    const QString area = GetCurrentArea();
    if (!IsAreaSignedOff(area))
        return ExportResult::NotSignedOff;
    // The week number is looked up by database name, while the sign-off test and the area's
    // current week go by area.
    const int weekNo = GetAreaWeekNumber(GetCurrentDatabaseName());
    const ExportInput input = LoadExport(employee, dictionary, production, area, ExportWeekDate().date(), weekNo, GetDoubleWeekDate(),
                                         employeeList, GetAreaCurrentWeek(area));
    // The lines are built as an argument, so if building throws, WriteExportFile is never entered.
    WriteExportFile(fileName, BuildExportLines(input, warnings));
    return ExportResult::Written;
}

bool RunPaySheet(Database &employee, Database &dictionary, Database &production, const QString &fileName)
{
    const QString area = GetCurrentArea();
    // Passes 0 for the week number and an empty staff list, where the export passes real ones;
    // only the loaded employees are used afterwards.
    const ExportInput input = LoadExport(employee, dictionary, production, area, ExportWeekDate().date(), 0, GetDoubleWeekDate(), {},
                                         GetAreaCurrentWeek(area));
    if (input.employees.isEmpty())
        return false;
    WritePaySheet(fileName, BuildPaySheet(input.employees));
    return true;
}

} // namespace attendance
