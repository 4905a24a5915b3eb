/*
 * Looks after the holiday schemes: name and default checks, clearing up after a deleted scheme,
 * finding the databases whose staff use a scheme, and recalculating its members' leave. The
 * functions work on the database, list and log passed in and keep no results between calls. For
 * the in-use check, ListedDatabases supplies the entries and FindSchemeUse opens each one and
 * counts its staff. RecalculateSchemeMembers moves the caller's employee list from member to
 * member, and SchemeSaveSummaryText puts its counts into words. DeleteBandsOfDeletedScheme has to
 * follow the delete of the scheme's row, because it does nothing while that row exists.
 */
#include "uHolSch.h"

#include "Aliases.h"
#include "Automation.h"
#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "UnityId.h"
#include "d_DBList.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uConnect.h"
#include "uErrorText.h"
#include "uLeave.h"
#include "uMessages.h"
#include "uSqlPass.h"

#include <QDateTime>
#include <exception>

namespace { namespace KESTRUM_UNITY_ID {

// Flags are compared as text: a null value reads as empty and counts as false, as does "1", while
// " true " counts as true.
bool isTrueText(const QVariant &value)
{
    return value.toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

// A missing date is passed on as the number 0, not as an empty variant; a present one loses its
// time of day.
QVariant dateOrZero(const Field &field)
{
    return field.isNull() ? QVariant(0) : QVariant(field.asDateTime().date());
}

// The employee list's after-scroll handler is off while the loop moves it.
struct ScrollHandlerOff
{
    // The handler is copied to saved before the body clears it, so the destructor can put it back
    // however the scope is left, an exception included. The query is held by reference and must
    // outlive this object.
    explicit ScrollHandlerOff(Query &q)
        : list(q)
        , saved(q.afterScroll)
    {
        list.afterScroll = nullptr;
        list.disableControls();
    }
    ~ScrollHandlerOff()
    {
        list.afterScroll = saved;
        list.enableControls();
    }
    Query &list;
    DataSetNotifyEvent saved;
};

constexpr int kApplyEvery = 50;

} } // namespace KESTRUM_UNITY_ID

const QString &ReservedSchemeName()
{
    static const QString name = QStringLiteral("Merovel 2.2 Settings");
    return name;
}

bool IsReservedScheme(const QString &name)
{
    // An exact match: case and surrounding spaces count here, unlike in the check for a taken
    // name.
    return name == ReservedSchemeName();
}

// The given name is trimmed and upper-cased, the stored one upper-cased, so " Standard " finds
// "STANDARD". No id is left out of the search: a stored scheme's own name counts as taken, so ask
// only for a new or changed name.
bool HolidaySchemeNameTaken(Database &vezoza, const QString &name)
{
    return !vezoza.select(QStringLiteral("SELECT ISchemeId FROM tCmpHSch WHERE upper(AScheme) = :name"),
                          {{QStringLiteral("name"), name.trimmed().toUpper()}})
                .isEmpty();
}

// The given scheme's own mark is not set here; the caller has to store it. An id that no scheme
// has would leave no default among the others.
void ClearOtherDefaultSchemes(Database &vezoza, int schemeId)
{
    vezoza.execute(QStringLiteral("update tCmpHSch set LDefaultScheme = 'FALSE' WHERE ISchemeId <> :scheme"),
                   {{QStringLiteral("scheme"), schemeId}});
}

void RemoveOrphanRules(Database &vezoza)
{
    TransactionGuard transaction(vezoza, TransactionGuard::JoinOpen);
    // Rules go first: the second statement finds bands by their missing rule, so the bands of
    // rules deleted here are caught in the same run. In the reverse order they would stay behind
    // until the next one.
    vezoza.execute(QStringLiteral("delete from TCmpHRu where ISchemeId not in (select ISchemeId from tCmpHSch)"));
    vezoza.execute(QStringLiteral("delete from tCmpHRes where IRulId not in (select IRulId from TCmpHRu)"));
    transaction.commit();
}

void DeleteBandsOfDeletedScheme(Database &vezoza, TLogFile &log, int schemeId)
{
    if (vezoza.scalar(QStringLiteral("SELECT COUNT(*) FROM tCmpHSch WHERE ISchemeId = :id"), {{QStringLiteral("id"), schemeId}}).toInt() > 0)
        return;
    Query bands(&vezoza);
    bands.setSql(QStringLiteral("SELECT * FROM tCmpHall WHERE IKey = :scheme"));
    bands.paramByName(QStringLiteral("scheme")).setValue(schemeId);
    // The deletes are held back in the query until ApplyAndLog writes them with their log entries;
    // IAllowId and IKey identify the row to delete.
    bands.setCachedUpdates(true);
    bands.setUpdateTable(QStringLiteral("tCmpHall"), {QStringLiteral("IAllowId"), QStringLiteral("IKey")});
    AttachChangeLog(bands, log);
    bands.open();
    // Each delete takes the current row out of the set, so the loop ends when none is left; a
    // scheme without bands skips it.
    while (!bands.isEmpty())
        bands.deleteRecord();
    log.ApplyAndLog(vezoza, {&bands});
}

bool ChangeAllowanceColumnOnce(Database &vezoza, IniFile &globalIni, const QString &globalDatabaseFile)
{
    // The file name is part of the key, so each global database gets its own mark: for "Main.db"
    // the key is "Main.dbupdate".
    const QString key = globalDatabaseFile + QStringLiteral("update");
    if (globalIni.readBool(QStringLiteral("cmphsch"), key, false))
        return false;
    // Only a DbError is swallowed. Any other exception leaves before the key is written, so the
    // change is tried again on the next call.
    try {
        vezoza.widenColumn(QStringLiteral("tcmpHall"), QStringLiteral("IALLOWANCE"), QStringLiteral("N"));
    } catch (const DbError &) {
        // A column that cannot be changed (already of the type, or in use) stays as it is.
    }
    globalIni.writeBool(QStringLiteral("cmphsch"), key, true);
    return true;
}

bool VariableSettingsTabVisible(const QString &variableScheme, bool showVarSettingsTab)
{
    return showVarSettingsTab && KESTRUM_UNITY_ID::isTrueText(variableScheme);
}

// The third caption puts no space before the unit and adds the closing bracket itself, so message
// 784 has to bring whatever comes before the unit.
SchemeUnitCaptions UnitCaptionsFor(const QString &unit)
{
    return {MessageText(661) + QLatin1Char(' ') + unit,
            MessageText(771) + QLatin1Char(' ') + unit + QLatin1Char(' ') + MessageText(772),
            MessageText(784) + unit + QLatin1Char(')')};
}

QList<DatabaseListEntry> ListedDatabases()
{
    if (dmLocalDat && dmLocalDat->dbsDbList)
        return ReadDatabaseList(*dmLocalDat->dbsDbList);
    // The connection lives only for this call; the entries are returned as a list of their own.
    Database list;
    list.setDriverName(QStringLiteral("STANDARD"));
    list.setParams({QStringLiteral("PATH=") + TdmLocalDat::DbListFolder()});
    list.setLoginPrompt(false);
    list.open();
    return ReadDatabaseList(list);
}

// A login is passed on for MSSQL only; other drivers get an empty user and password. A failed open
// is not handled here: FindSchemeUse catches it and records the database as unreadable.
std::unique_ptr<Database> OpenListedEmployeeDatabase(const QString &location)
{
    auto db = std::make_unique<Database>();
    const QString type = GetDatabaseDriverType();
    const bool mssql = type == QLatin1String("MSSQL");
    db->setDriverName(type);
    db->setParams(TdmEmpCom::EmployeeConnectionParams(type, location, mssql ? GetSqlUser() : QString(),
                                                      mssql ? GetSqlPassword() : QString()));
    db->setLoginPrompt(false);
    db->open();
    return db;
}

// Each entry has its own try block, so one failing database does not hide the use of the scheme in
// the next. With A using it, B unreadable and C using it, usedIn is C and unreadable is B; either
// one alone makes deletable() false.
SchemeUse FindSchemeUse(const QList<DatabaseListEntry> &databases, int schemeId, const EmployeeDatabaseOpener &open)
{
    SchemeUse use;
    for (const DatabaseListEntry &entry : databases) {
        try {
            std::unique_ptr<Database> db = open ? open(entry.location) : OpenListedEmployeeDatabase(entry.location);
            const int staff = db->scalar(QStringLiteral("Select Count(StaffNo) from Master where ISchemeID = :scheme"),
                                         {{QStringLiteral("scheme"), schemeId}})
                                  .toInt();
            if (staff > 0)
                use.usedIn = entry.name;
        } catch (const std::exception &) {
            // A database that cannot be read may still use the scheme: the delete is refused.
            if (use.unreadable.isEmpty())
                use.unreadable = entry.name;
        }
    }
    return use;
}

// The members are read up front, so moving and posting the list cannot change who is visited.
// begin and end are called only when there are members, and a step follows each member handled,
// passed over or not. Errors inside the loop end up in the summary instead of reaching the caller.
SchemeRecalcSummary RecalculateSchemeMembers(Database &employeeDb, Query &employeeList, TLogFile &log, int schemeId,
                                             const QDate &leaveYearStart, const QDate &leaveYearEnd,
                                             const SchemeRecalcProgress &progress)
{
    SchemeRecalcSummary summary;
    const ResultSet members = employeeDb.select(QStringLiteral("SELECT StaffNo FROM Master WHERE ISchemeId = :scheme ORDER BY StaffNo"),
                                                {{QStringLiteral("scheme"), schemeId}});
    summary.members = int(members.rows.size());
    if (members.isEmpty())
        return summary;
    if (progress.begin)
        progress.begin(summary.members);
    {
        // The inner block ends before progress.end is called, so the scroll handler and the
        // controls are back by then.
        KESTRUM_UNITY_ID::ScrollHandlerOff off(employeeList);
        // The list returns to the employee the user was on: the screens show its current row.
        const QString current = employeeList.active() && !employeeList.isEmpty()
            ? employeeList.fieldByName(QStringLiteral("StaffNo")).asString()
            : QString();
        // Declared outside the try block so that CloseDatabase can be called after a failure too;
        // it stays empty when creating the object failed.
        AutomationHandle abs;
        try {
            const bool variable = IsVariableScheme(schemeId);
            abs = automation::createOrGetActiveObject(QStringLiteral("Vasselin.koAbsence"));
            abs->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
            abs->setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
            abs->setProperty(QStringLiteral("Database"), aliases::Employee());
            abs->call(QStringLiteral("OpenDatabase"));
            int done = 0;
            for (const QVariantList &member : members.rows) {
                const QString staffNo = member.value(0).toString().trimmed();
                if (!employeeList.locate(QStringLiteral("StaffNo"), staffNo)) {
                    ++summary.notInList;
                } else {
                    const Field &join = employeeList.fieldByName(QStringLiteral("DateOfJoin"));
                    const Field &effective = employeeList.fieldByName(QStringLiteral("DSchEffDate"));
                    // The library gets the join date in place of a missing scheme date, the same
                    // value that is stored in the row below; with both missing it gets 0.
                    abs->setProperty(QStringLiteral("SchEffDate"), KESTRUM_UNITY_ID::dateOrZero(effective.isNull() ? join : effective));
                    abs->setProperty(QStringLiteral("JoinDate"), KESTRUM_UNITY_ID::dateOrZero(join));
                    abs->setProperty(QStringLiteral("LeaveDate"),
                                     KESTRUM_UNITY_ID::dateOrZero(employeeList.fieldByName(QStringLiteral("DateofLeaving"))));
                    abs->setProperty(QStringLiteral("ContEndDate"),
                                     KESTRUM_UNITY_ID::dateOrZero(employeeList.fieldByName(QStringLiteral("ContractEndDate"))));
                    employeeList.edit();
                    if (effective.isNull() && !join.isNull())
                        employeeList.fieldByName(QStringLiteral("DSchEffDate")).setValue(join.value());
                    const bool manual = KESTRUM_UNITY_ID::isTrueText(employeeList.fieldByName(QStringLiteral("LManHol")).value());
                    // A manual allowance is kept only on a variable scheme; on any other scheme it
                    // is recalculated. The remaining leave is worked out again in both cases.
                    if (!(manual && variable)) {
                        abs->call(QStringLiteral("CalcAllowance"),
                                  {staffNo, employeeDb.databaseName(), schemeId,
                                   employeeList.fieldByName(QStringLiteral("AGrade")).asString(),
                                   employeeList.fieldByName(QStringLiteral("LeaveCF")).asFloat(),
                                   employeeList.fieldByName(QStringLiteral("NWTE")).asFloat(), leaveYearStart, leaveYearEnd});
                        employeeList.fieldByName(QStringLiteral("LeaveAllowance"))
                            .setAsFloat(abs->property(QStringLiteral("Allowance")).toDouble());
                    }
                    // Reads the field at the moment of the call, so LeaveAllowance is the figure
                    // just set above. With 3 carried over, 25 allowed, 2 extra and 10 taken, the
                    // remaining leave is 3 + (25 + 2 - 10) = 20.
                    const auto number = [&](const char *name) { return employeeList.fieldByName(QLatin1String(name)).asFloat(); };
                    employeeList.fieldByName(QStringLiteral("LeaveRemaining"))
                        .setAsFloat(number("LeaveCF") + (number("LeaveAllowance") + number("nExtraDays") - number("LeaveTaken")));
                    employeeList.post();
                    ++summary.recalculated;
                }
                if (progress.step)
                    progress.step();
                // done counts passed-over members too. With 120 members the rows are applied after
                // the 50th and the 100th, and the last 20 by the apply after the loop.
                if (++done % KESTRUM_UNITY_ID::kApplyEvery == 0)
                    log.ApplyAndLog(employeeDb, {&employeeList});
            }
        } catch (const std::exception &error) {
            summary.error = ErrorText(error);
            // A half-filled row is dropped, so the apply below writes only rows that were posted
            // complete.
            if (employeeList.state() == dsEdit || employeeList.state() == dsInsert)
                employeeList.cancel();
        }
        if (abs) {
            try {
                abs->call(QStringLiteral("CloseDatabase"));
            } catch (const std::exception &) {
                // Closing a library object that failed changes nothing here.
            }
        }
        // Runs after an error too, so members finished since the last apply are not lost. The
        // first error is kept, as it is the cause.
        try {
            log.ApplyAndLog(employeeDb, {&employeeList});
        } catch (const std::exception &error) {
            if (summary.error.isEmpty())
                summary.error = ErrorText(error);
        }
        if (!current.isEmpty() && employeeList.active())
            employeeList.locate(QStringLiteral("StaffNo"), current);
    }
    if (progress.end)
        progress.end();
    return summary;
}

// The passed-over line is added in both cases. If the loop stopped after 70 of 120 members, the
// text gives both numbers, and notInList covers only the members reached by then.
QString SchemeSaveSummaryText(const SchemeRecalcSummary &summary)
{
    const QString lineBreak = MessageLineBreak();
    QString text = MessageText(165) + lineBreak + lineBreak;
    if (summary.error.isEmpty()) {
        text += MessageText(166) + lineBreak + MessageText(167);
    } else {
        // The calculation stopped (its cause was shown first): say what it did, never that
        // every allowance was recalculated.
        text += QStringLiteral("The leave allowances could not all be recalculated: %1 of the scheme's %2 employee(s) were "
                               "recalculated before the calculation stopped; the others keep their figures. Save the scheme "
                               "again once the cause is mended.")
                    .arg(summary.recalculated)
                    .arg(summary.members);
    }
    if (summary.notInList > 0) {
        text += lineBreak + lineBreak
              + QStringLiteral("%1 employee(s) of the scheme are not in the current employee list and were not recalculated.")
                    .arg(summary.notInList);
    }
    return text;
}

// A missing row and a blank name both give empty text, so the result does not tell whether the
// scheme exists.
QString HolidaySchemeName(Database &vezoza, int schemeId)
{
    return vezoza.scalar(QStringLiteral("select AScheme from tCmpHSch where ISchemeId = :id"), {{QStringLiteral("id"), schemeId}})
        .toString();
}
