/*
 * Moves the company leave year on by one and gives the employees their new leave figures.
 * RunYearEndRoll drives it: it takes a lock, moves the dates in Params or takes up a run left
 * unfinished, plans the figures of every chosen database, and only then writes them database by
 * database. The EOYRun row and the EmpEOYRoll row in each employee database record how far a run
 * came, so a broken-off run can go on without rolling a database twice. The review and the archive
 * work on the closing year's figures in Master, so they have to be made before the roll replaces
 * those figures.
 */
#include "uWizEOY.h"

#include "Aliases.h"
#include "Automation.h"
#include "Clock.h"
#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "Schema.h"
#include "UnityId.h"
#include "logfile.h"
#include "uEmpUpgrade.h"
#include "uErrorText.h"
#include "uLeave.h"
#include "uLocks.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uShared.h"
#include "uSysNo.h"
#include "uBulkWrite.h"
#include "Vasselin_TLB.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <stdexcept>
#include <vector>

namespace { namespace KESTRUM_UNITY_ID {

// Logical columns are compared as text: " true " counts as true, while null reads as an empty text
// and so counts as false, like any other word.
bool trueText(const QVariant &value)
{
    return value.toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

// Drops the time of day. Null, or a value that is no date, gives an invalid QDate, so callers test
// isValid() before they compare.
QDate dateOf(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    return value.toDateTime().date();
}

// For the calls by name only: a missing date is handed over as the number 0, where the early-bound
// setters get an invalid QDate.
QVariant dateOrZero(const QVariant &value)
{
    const QDate day = dateOf(value);
    return day.isValid() ? QVariant(day) : QVariant(0);
}

// The form in which staff numbers are compared: " ab12" and "AB12" become the same key. A hash
// filled through this must also be looked up through it, because a missed lookup gives 0 and no
// error.
QString key(const QString &text)
{
    return text.trimmed().toUpper();
}

// The extra leave days of every employee dated in start..end, in one query.
QHash<QString, double> extraDaysOf(Database &employeeDb, const QDate &start, const QDate &end)
{
    QHash<QString, double> extra;
    // The upper bound is the day after `end`, exclusive, so a row with a time on the last day
    // still counts: for an end of 31/12/2025 the bound is 01/01/2026 00:00.
    const ResultSet rows = employeeDb.select(
        QStringLiteral("SELECT staffno, sum(NEXTRA) FROM EXTRADAYS WHERE DEXTRA >= :fromDate AND DEXTRA < :dayAfter GROUP BY staffno"),
        {{QStringLiteral("fromDate"), QDateTime(start, QTime(0, 0))}, {QStringLiteral("dayAfter"), QDateTime(end.addDays(1), QTime(0, 0))}});
    for (const QVariantList &row : rows.rows)
        extra.insert(key(row.value(0).toString()), row.value(1).toDouble());
    return extra;
}

// Drives the calculation library through automation. The order is open, then allowance for each
// employee, then close. The four dates are properties of the one shared object, so both ways of
// calling set all four before each calculation; otherwise a date of the previous employee would be
// used for the next one.
class LibraryYearEndAllowances : public YearEndAllowances
{
public:
    void open(Database &employeeDb) override
    {
        // The library connects to the current employee database's location (the settings'
        // "CURRENTEmployeeDATABASE" section): the year end makes each database of the list
        // current while it is rolled. The connection's own name is only passed along.
        m_db = employeeDb.databaseName().isEmpty() ? aliases::Employee() : employeeDb.databaseName();
        m_abs = automation::createOrGetActiveObject(QStringLiteral("Vasselin.koAbsence"));
        // OpenDatabase is called without arguments, so the ini file, the product and the database
        // must be set on the object before it.
        m_abs->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
        m_abs->setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
        m_abs->setProperty(QStringLiteral("Database"), aliases::Employee());
        m_abs->call(QStringLiteral("OpenDatabase"));
        // Bound early when the object has the library's interface: the same members, without
        // their arguments passing through variants by name for every employee.
        m_early = automation::queryInterface<IkoAbsence>(m_abs);
    }

    double allowance(const QVariantMap &e, int schemeId, const QDate &start, const QDate &end) override
    {
        // A failed call reaches the caller, which keeps the employee's stored figure and
        // reports it: a failure must never read as an allowance of 0.
        if (!m_abs)
            throw std::runtime_error("The calculation library is not open");
        const QVariant effective = e.value(QStringLiteral("DSCHEFFDATE"));
        const QVariant join = e.value(QStringLiteral("DATEOFJOIN"));
        // m_early is empty when the object does not offer the interface; the calls by name further
        // down then do the same work with the same values.
        if (m_early) {
            // An employee without a scheme effective date is calculated from the joining date:
            // with no DSCHEFFDATE and a DATEOFJOIN of 01/03/2020, the scheme counts from
            // 01/03/2020.
            m_early->setSchEffDate(dateOf(dateOf(effective).isValid() ? effective : join));
            m_early->setJoinDate(dateOf(join));
            m_early->setLeaveDate(dateOf(e.value(QStringLiteral("DATEOFLEAVING"))));
            m_early->setContEndDate(dateOf(e.value(QStringLiteral("CONTRACTENDDATE"))));
            m_early->calcAllowance(e.value(QStringLiteral("STAFFNO")).toString().trimmed(), m_db, schemeId,
                                   e.value(QStringLiteral("AGRADE")).toString(), e.value(QStringLiteral("LEAVECF")).toDouble(),
                                   e.value(QStringLiteral("NWTE")).toDouble(), start, end);
            return m_early->allowance();
        }
        m_abs->setProperty(QStringLiteral("SchEffDate"), dateOrZero(dateOf(effective).isValid() ? effective : join));
        m_abs->setProperty(QStringLiteral("JoinDate"), dateOrZero(join));
        m_abs->setProperty(QStringLiteral("LeaveDate"), dateOrZero(e.value(QStringLiteral("DATEOFLEAVING"))));
        m_abs->setProperty(QStringLiteral("ContEndDate"), dateOrZero(e.value(QStringLiteral("CONTRACTENDDATE"))));
        m_abs->call(QStringLiteral("CalcAllowance"),
                    {e.value(QStringLiteral("STAFFNO")).toString().trimmed(), m_db, schemeId, e.value(QStringLiteral("AGRADE")).toString(),
                     e.value(QStringLiteral("LEAVECF")).toDouble(), e.value(QStringLiteral("NWTE")).toDouble(), start, end});
        bool ok = false;
        const double allowance = m_abs->property(QStringLiteral("Allowance")).toDouble(&ok);
        if (!ok)
            throw std::runtime_error("The calculation library gave no allowance");
        return allowance;
    }

    // Can be called twice: the handles are dropped even when CloseDatabase fails, so a second call
    // returns at once and a later allowance() throws until open() has run again.
    void close() override
    {
        if (!m_abs)
            return;
        try {
            m_abs->call(QStringLiteral("CloseDatabase"));
        } catch (const std::exception &) {
            // Closing a library object changes no figures.
        }
        m_early = {};
        m_abs = {};
    }

private:
    // The database name handed over with each calculation; open() fills it, so it is empty before
    // that.
    QString m_db;
    AutomationHandle m_abs;
    std::shared_ptr<IkoAbsence> m_early;
};

// A database made before the year end kept its records has the table created on first use.
void ensureTable(Database &db, const QString &alias, const QString &table)
{
    if (db.tableExists(table))
        return;
    // The table is made from its declaration in the shared schema, so a table that is not declared
    // there is an error and is not created.
    const TableDef *def = Schema::instance().find(alias, table);
    if (!def)
        throw DbError(QStringLiteral("Table %1 is not declared").arg(table));
    // A schema holding just this one table is passed on, so the creation is limited to it.
    Schema one;
    one.add(*def);
    createMissingTables(db, alias, one);
}

// While one database of the list is rolled it is the current employee database: the
// calculation library connects to the current database's location. The database current
// before is current again when the switch goes, also after a failure.
class CurrentDatabaseSwitch
{
public:
    // Remembers the current database at construction, so the object has to exist before the first
    // switch; made later, it would bring back the wrong one.
    CurrentDatabaseSwitch()
        : m_name(GetCurrentDatabaseName())
        , m_location(GetCurrentDatabaseLocation())
    {
    }
    ~CurrentDatabaseSwitch()
    {
        // Without a call of to() nothing was changed, so the settings are not written at all.
        if (!m_switched)
            return;
        try {
            SetCurrentDatabase(m_name, m_location);
        } catch (const std::exception &) {
            // A settings file that cannot be written now could not be written before either.
        }
    }
    CurrentDatabaseSwitch(const CurrentDatabaseSwitch &) = delete;
    CurrentDatabaseSwitch &operator=(const CurrentDatabaseSwitch &) = delete;

    void to(const YearEndDatabase &database)
    {
        // Set before the switch itself, so that a switch that throws half-way is still put back by
        // the destructor.
        m_switched = true;
        SetCurrentDatabase(database.name, database.location);
    }

private:
    QString m_name;
    QString m_location;
    bool m_switched = false;
};

// The line for an employee whose scheme id is null or unknown; a null id leaves the place between
// messages 261 and 158 empty.
QString errorLine(const QString &staffNo, const QString &postName, const QVariant &schemeId)
{
    return MessageText(260) + QLatin1Char(' ') + staffNo + QStringLiteral(" - ") + postName + QStringLiteral(" -  ") + QLatin1Char(' ')
        + MessageText(261) + QLatin1Char(' ') + schemeId.toString() + QLatin1Char(' ') + MessageText(158);
}

} } // namespace KESTRUM_UNITY_ID

// All four texts go in with one arg call, so a "%1" that happens to stand in a name or a reason is
// not replaced in its turn. `kept` is written in its short form, 25.5 as "25.5" and 20 as "20".
QString YearEndAllowanceFailure(const QString &staffNo, const QString &postName, double kept, const QString &reason)
{
    return QStringLiteral("%1 - %2: the allowance could not be calculated and stays %3 (%4)")
        .arg(staffNo, postName.trimmed(), QString::number(kept), reason);
}

// 31/03/2025 gives 31/03/2026, and 29/02/2024 gives 28/02/2025. An invalid date stays invalid, and
// SetNextLeaveYear refuses such an end.
QDate ProposedNextYearEnd(const QDate &oldEnd)
{
    if (!oldEnd.isValid())
        return {};
    // QDate::addYears moves 29 February to 28 February: the last day of February.
    return oldEnd.addYears(1);
}

// With a cap of 5, a remainder of 7.5 carries 5 and one of 3.5 carries 3.5; an overdrawn remainder
// of -2 carries 0, so a debt is not taken into the new year. A cap of 0 carries nothing. The
// review's preview and the roll both use this, which keeps the two in step.
double CarryForwardOf(bool carryOver, int cap, double remaining)
{
    if (!carryOver || remaining <= 0)
        return 0;
    return qMin(remaining, double(cap));
}

QString YearEndPeriodName(const QDate &start, const QDate &end)
{
    const QString format = QStringLiteral("dd/MM/yyyy");
    return QStringLiteral("Holidays Allowance for ") + start.toString(format) + QStringLiteral(" until ") + end.toString(format);
}

QString YearEndSelectionFileName()
{
    return QDir(GetGlobalSystemDirectory()).filePath(QStringLiteral("eoy.ini"));
}

// Joins the database list with the saved ticks. An entry with a blank name is left out, as the
// name is the key in the file, and a database the file does not mention yet counts as selected.
QList<YearEndDatabase> LoadDatabaseSelection(const QList<DatabaseListEntry> &list)
{
    const IniFile ini(YearEndSelectionFileName());
    QList<YearEndDatabase> databases;
    for (const DatabaseListEntry &entry : list) {
        if (entry.name.trimmed().isEmpty())
            continue;
        databases.append({entry.name, entry.location, ini.readBool(QStringLiteral("Database"), entry.name, true)});
    }
    return databases;
}

// Writes one key for each database, ticked or not: an omitted key would read as selected at the
// next load.
void SaveDatabaseSelection(const QList<YearEndDatabase> &databases)
{
    IniFile ini(YearEndSelectionFileName());
    for (const YearEndDatabase &database : databases)
        ini.writeBool(QStringLiteral("Database"), database.name, database.selected);
}

// A name that is not in the list counts as selected, the same default as in LoadDatabaseSelection.
// Case is ignored, and if a name occurs twice the last entry decides.
bool IsDatabaseSelected(const QList<YearEndDatabase> &databases, const QString &name)
{
    bool selected = true;
    for (const YearEndDatabase &database : databases) {
        if (database.name.compare(name, Qt::CaseInsensitive) == 0)
            selected = database.selected;
    }
    return selected;
}

// The schemes by their id. A null cap reads as 0, so such a scheme carries nothing forward even
// when its carry-over flag is set.
YearEndSchemes ReadYearEndSchemes(Database &vezoza)
{
    YearEndSchemes schemes;
    const ResultSet rows =
        vezoza.select(QStringLiteral("SELECT ISchemeID, AScheme, LCarryOver, ICarryForward, LVariableScheme FROM tCmpHSch"));
    for (const QVariantList &row : rows.rows)
        schemes.insert(row.value(0).toInt(), {row.value(1).toString(), KESTRUM_UNITY_ID::trueText(row.value(2)), row.value(3).toInt(),
                                              KESTRUM_UNITY_ID::trueText(row.value(4))});
    return schemes;
}

// The start is put together from three number columns and the end is a date column.
// SetNextLeaveYear overwrites all of them, so the closing period must be read before it runs.
YearEndPeriod ClosingLeavePeriod(Database &vezoza)
{
    const ResultSet params = vezoza.select(
        QStringLiteral("SELECT CurrentLeaveYear, LeaveYearStartMonth, LeaveYearStartDay, LeaveYearEndDate FROM Params"));
    if (params.isEmpty())
        throw std::runtime_error("The company leave year is not set up");
    const QVariantList &row = params.rows.first();
    return {QDate(row.value(0).toInt(), row.value(1).toInt(), row.value(2).toInt()), KESTRUM_UNITY_ID::dateOf(row.value(3))};
}

QList<YearEndReviewRow> BuildYearEndReview(Database &employeeDb, const YearEndSchemes &schemes, const YearEndPeriod &period,
                                           bool excludeLeavers)
{
    QList<YearEndReviewRow> review;
    const ResultSet master = employeeDb.select(
        QStringLiteral("SELECT StaffNo, Forenames, Surname, Division, Department, DateOfLeaving, ISchemeId, nExtraDays, LeaveCF,"
                       " LeaveAllowance, LeaveTaken, LeaveRemaining FROM Master ORDER BY StaffNo"));
    // Columns are found by name, once before the loop, so the order of the select list may change
    // without touching the code that reads the rows.
    const auto column = [&master](const char *name) { return master.columnIndex(QLatin1String(name)); };
    const int staffNo = column("StaffNo"), forenames = column("Forenames"), surname = column("Surname"), division = column("Division"),
              department = column("Department"), leaving = column("DateOfLeaving"), scheme = column("ISchemeId"),
              extra = column("nExtraDays"), cf = column("LeaveCF"), allowance = column("LeaveAllowance"), taken = column("LeaveTaken"),
              remaining = column("LeaveRemaining");
    for (const QVariantList &e : master.rows) {
        const QDate left = KESTRUM_UNITY_ID::dateOf(e.value(leaving));
        // Leaving on the last day of the year counts as having left: with an end of 31/12/2025, a
        // leaver of that day is dropped and one of 01/01/2026 stays. This narrows the review only;
        // the roll goes through every row of Master.
        if (excludeLeavers && left.isValid() && left < period.end.addDays(1))
            continue;
        YearEndReviewRow row;
        row.staffNo = e.value(staffNo).toString().trimmed();
        row.forenames = e.value(forenames).toString();
        row.surname = e.value(surname).toString();
        row.division = e.value(division).toString();
        row.department = e.value(department).toString();
        row.schemeId = e.value(scheme);
        row.extraDays = e.value(extra).toDouble();
        row.carriedForward = e.value(cf).toDouble();
        row.allowance = e.value(allowance).toDouble();
        row.taken = e.value(taken).toDouble();
        row.remaining = e.value(remaining).toDouble();
        // Null is tested first because toInt would turn it into 0 and could match a scheme with
        // that id. An employee with no known scheme keeps the row, with scheme name and carry
        // preview left empty.
        if (!row.schemeId.isNull()) {
            if (const auto found = schemes.constFind(row.schemeId.toInt()); found != schemes.constEnd()) {
                row.scheme = found->name;
                row.carryPreview = QString::number(CarryForwardOf(found->carryOver, found->cap, row.remaining));
            }
        }
        review.append(row);
    }
    return review;
}

// Stores the reviewed figures for the period. Archiving the same period again updates the rows
// that are there and inserts only the employees who have none.
void WriteYearEndArchive(Database &employeeDb, const QList<YearEndReviewRow> &rows, const YearEndPeriod &period, TLogFile &log)
{
    if (!employeeDb.tableExists(QStringLiteral("EmpEOY")))
        CreateEmpEOYTable(employeeDb);
    const QString name = period.name();
    // The select, the stored old values and the insert all follow keys, then columns. A column
    // added to the list needs its value at the same place in `values` below, or figures end up in
    // the wrong columns.
    const QStringList keys{QStringLiteral("STAFFNO"), QStringLiteral("IKEY")};
    const QStringList columns{QStringLiteral("ALLOWANCENAME"), QStringLiteral("ALLOWANCEKEY"), QStringLiteral("PERIODNAME"),
                              QStringLiteral("PERIODSTART"),   QStringLiteral("PERIODEND"),    QStringLiteral("EXTRADAYS"),
                              QStringLiteral("CARRYFORWARD"),  QStringLiteral("ALLOWANCE"),    QStringLiteral("ALLOWANCEUSED"),
                              QStringLiteral("ALLOWANCEREMAINING")};
    // The row each employee already has for this period, with the values it holds (the key,
    // then the columns).
    QHash<QString, QVariantList> existing;
    // Rows are matched by the period's name, whatever its case. A change to the wording of that
    // name would make a repeated archive insert second rows instead of updating the first ones.
    const ResultSet archived = employeeDb.select(QStringLiteral("SELECT %1 FROM EmpEOY WHERE upper(periodName) = :name")
                                                     .arg((keys + columns).join(QStringLiteral(", "))),
                                                 {{QStringLiteral("name"), name.toUpper()}});
    for (const QVariantList &row : archived.rows)
        existing.insert(KESTRUM_UNITY_ID::key(row.value(0).toString()), row);
    // Exactly as many numbers are drawn as rows will be inserted: with 50 employees of whom 48 are
    // archived, 2 are drawn, and nextKey counts through them below. With none missing the counter
    // is not touched.
    int missing = 0;
    for (const YearEndReviewRow &row : rows)
        missing += existing.contains(KESTRUM_UNITY_ID::key(row.staffNo)) ? 0 : 1;
    // The keys come before the transaction opens: the counter is another database's.
    int nextKey = missing > 0 ? NextSystemNumbers(QStringLiteral("iUnique"), missing) : 0;
    // Every row is written in one transaction; a row another user changed since it was read
    // is not found, and nothing is written.
    ChangeLogUnit unit(log, employeeDb);
    const QDateTime start(period.start, QTime(0, 0));
    const QDateTime end(period.end, QTime(0, 0));
    BulkWriter writer(employeeDb, log, QStringLiteral("frmWizEOY"), QStringLiteral("EmpEOY"), keys);
    for (const YearEndReviewRow &row : rows) {
        const QVariantList values{row.scheme,     row.schemeId,       name,          start,       end,
                                  row.extraDays,  row.carriedForward, row.allowance, row.taken,   row.remaining};
        // An update hands over the values as they were read, which is how a row changed in the
        // meantime is noticed; only an insert uses up a key.
        if (const auto found = existing.constFind(KESTRUM_UNITY_ID::key(row.staffNo)); found != existing.constEnd())
            writer.modify(columns, found.value(), values);
        else
            writer.insert(keys + columns, QVariantList{row.staffNo, nextKey++} + values);
    }
    unit.commit();
}

// The run to be taken up, or nothing when each recorded run is finished. With several open ones
// the latest year end wins. The table is created first if need be, so this call can write to the
// database.
std::optional<YearEndRun> UnfinishedYearEnd(Database &vezoza)
{
    KESTRUM_UNITY_ID::ensureTable(vezoza, QStringLiteral("Vezoza-VU"), QStringLiteral("EOYRun"));
    const ResultSet rows =
        vezoza.select(QStringLiteral("SELECT OldYearEnd, NewYearEnd FROM EOYRun WHERE Finished = 0 ORDER BY NewYearEnd DESC"));
    if (rows.isEmpty())
        return std::nullopt;
    return YearEndRun{KESTRUM_UNITY_ID::dateOf(rows.rows.first().value(0)), KESTRUM_UNITY_ID::dateOf(rows.rows.first().value(1))};
}

namespace { namespace KESTRUM_UNITY_ID {

// Sets the columns of `values` on the Params row that `where` selects, with its change-log
// line (naming databaseName, by default the current database), inside the open change-log
// unit of vezoza; the number of rows changed.
int UpdateParamsLogged(Database &vezoza, TLogFile &log, const QVariantMap &values, const QString &where, const QVariantMap &condition,
                       const QString &databaseName = {})
{
    // Logged before the update, because the update may change a column that `where` tests: once
    // LeaveYearEndDate is moved, the condition no longer finds the row.
    log.LogRowsUpdate(vezoza, QStringLiteral("frmWizEOY"), QStringLiteral("Params"), {}, values, where, condition, databaseName);
    QStringList sets;
    // Condition and new values share one map of bound names, so a name in `condition` must differ
    // from each column being set; otherwise the new value would replace it and the wrong row would
    // be looked for.
    QVariantMap bound = condition;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        sets << it.key() + QStringLiteral(" = :") + it.key();
        bound.insert(it.key(), it.value());
    }
    return vezoza.execute(QStringLiteral("UPDATE Params SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where, bound);
}

} } // namespace KESTRUM_UNITY_ID

// Moves Params to the year that starts the day after the old end. From 31/03/2025 to 31/03/2026
// the start becomes 01/04/2025 and CurrentLeaveYear 2025, the year of the start and not of the
// end. Returns both ends for the roll.
YearEndRun SetNextLeaveYear(Database &vezoza, const QDate &newEnd, TLogFile &log)
{
    ChangeLogUnit unit(log, vezoza);
    YearEndRun run;
    log.WriteLogged(vezoza, [&] {
        const ResultSet params = vezoza.select(QStringLiteral("SELECT LeaveYearEndDate FROM Params"));
        if (params.isEmpty())
            throw std::runtime_error("The company leave year is not set up");
        const QDate oldEnd = KESTRUM_UNITY_ID::dateOf(params.rows.first().value(0));
        // A new end on or before the old one is refused, since the new year would have no days; a
        // repeated call with the same end therefore also stops here.
        if (!newEnd.isValid() || !oldEnd.isValid() || newEnd <= oldEnd)
            throw std::runtime_error(
                QStringLiteral("The next leave year must end after %1").arg(oldEnd.toString(QStringLiteral("dd/MM/yyyy"))).toStdString());
        const QDate start = oldEnd.addDays(1);
        const QVariantMap values{{QStringLiteral("LeaveYearEndDate"), QDateTime(newEnd, QTime(0, 0))},
                                 {QStringLiteral("LeaveYearEndMonth"), newEnd.month()},
                                 {QStringLiteral("LeaveYearEndDay"), newEnd.day()},
                                 {QStringLiteral("CurrentLeaveYear"), start.year()},
                                 {QStringLiteral("LeaveYearStartMonth"), start.month()},
                                 {QStringLiteral("LeaveYearStartDay"), start.day()}};
        // The old end is part of the condition: a year end that another user ran meanwhile is
        // not moved again.
        const QString where = QStringLiteral("LeaveYearEndDate = :oldEnd");
        const QVariantMap condition{{QStringLiteral("oldEnd"), QDateTime(oldEnd, QTime(0, 0))}};
        // No row changed means that the end date read above is no longer the one stored. The throw
        // leaves the unit uncommitted.
        if (KESTRUM_UNITY_ID::UpdateParamsLogged(vezoza, log, values, where, condition) == 0)
            throw BulkJobChangedError();
        // Written in the same unit as the move of Params, so the moved leave year and the open run
        // that explains it appear together. Without this row, the next start would move the year a
        // second time.
        vezoza.execute(QStringLiteral("INSERT INTO EOYRun (NewYearEnd, OldYearEnd, Finished) VALUES (:newEnd, :oldEnd, 0)"),
                       {{QStringLiteral("newEnd"), QDateTime(newEnd, QTime(0, 0))}, {QStringLiteral("oldEnd"), QDateTime(oldEnd, QTime(0, 0))}});
        run = {oldEnd, newEnd};
    });
    unit.commit();
    return run;
}

YearEndCancelled::YearEndCancelled()
    : std::runtime_error("The year end was cancelled: the leave year and every employee were left as they were.")
{
}

// Handed out unopened: PlanHolidayYearRoll opens and closes it for each database, so one object
// serves a whole run.
std::unique_ptr<YearEndAllowances> LibraryAllowances()
{
    return std::make_unique<KESTRUM_UNITY_ID::LibraryYearEndAllowances>();
}

// Works out the new leave figures of every employee and changes no employee; the only thing it may
// write is the missing EmpEOYRoll table. `start` and `end` are the new leave year. In the plan,
// `old` and `values` run in parallel: entry i of both belongs to the same employee.
YearEndRollPlan PlanHolidayYearRoll(Database &employeeDb, const YearEndSchemes &schemes, const QDate &start, const QDate &end,
                                    YearEndAllowances &allowances, const YearEndCancel &cancelled, const YearEndEmployeeProgress &progress)
{
    YearEndRollPlan result;
    result.start = start;
    result.end = end;
    KESTRUM_UNITY_ID::ensureTable(employeeDb, QStringLiteral("Employee"), QStringLiteral("EmpEOYRoll"));
    const QDateTime yearEnd(end, QTime(0, 0));
    // A row for this year end means that the database has been rolled; planning again would work
    // out the carry-forward from figures that are already the new year's.
    if (employeeDb.scalar(QStringLiteral("SELECT count(*) FROM EmpEOYRoll WHERE LeaveYearEnd = :end"), {{QStringLiteral("end"), yearEnd}})
            .toInt()
        > 0) {
        result.alreadyRolled = true;
        return result;
    }
    const QHash<QString, double> extra = KESTRUM_UNITY_ID::extraDaysOf(employeeDb, start, end);
    // Leave already booked inside the new leave year (the rest of an absence cut at the old
    // year's end) counts as taken from the start, as the absence screen counts it.
    QHash<QString, double> takenInNewYear;
    // Only active annual leave that lies wholly inside the new year is summed; an absence reaching
    // over either end is not counted here.
    const ResultSet booked = employeeDb.select(
        QStringLiteral("SELECT StaffNo, sum(DaysLost) FROM Absence WHERE StartDate >= :fromDate AND EndDate < :dayAfter"
                       " AND upper(LActive) = 'TRUE' AND upper(IsAnnualLeave) = 'TRUE' GROUP BY StaffNo"),
        {{QStringLiteral("fromDate"), QDateTime(start, QTime(0, 0))}, {QStringLiteral("dayAfter"), QDateTime(end.addDays(1), QTime(0, 0))}});
    for (const QVariantList &row : booked.rows)
        takenInNewYear.insert(KESTRUM_UNITY_ID::key(row.value(0).toString().trimmed()), row.value(1).toDouble());
    const ResultSet master = employeeDb.select(
        QStringLiteral("SELECT StaffNo, ISchemeId, PostName, LManHol, LeaveAllowance, LeaveTaken, LeaveCF, nExtraDays, LeaveRemaining,"
                       " DSchEffDate, DateOfJoin, DateOfLeaving, ContractEndDate, AGrade, NWTE FROM Master ORDER BY StaffNo"));
    const auto column = [&master](const char *name) { return master.columnIndex(QLatin1String(name)); };
    const int staffNoAt = column("StaffNo"), schemeAt = column("ISchemeId"), postNameAt = column("PostName"), manualAt = column("LManHol");
    // The order matters twice: positions 0 and 4 are picked out below as allowance and remainder,
    // and WriteHolidayYearRoll writes the values under a list of its own that has to match this
    // one.
    const QStringList leave{QStringLiteral("LeaveAllowance"), QStringLiteral("LeaveTaken"), QStringLiteral("LeaveCF"),
                            QStringLiteral("nExtraDays"), QStringLiteral("LeaveRemaining")};
    QList<int> leaveAt;
    for (const QString &name : leave)
        leaveAt << master.columnIndex(name);
    const int allowanceAt = leaveAt.at(0), remainingAt = leaveAt.at(4);
    QList<QPair<QString, int>> libraryColumns;
    // The names are in capitals because allowance() looks them up that way and the map
    // distinguishes case. A column absent from the result is left out of the map and reads as
    // empty there.
    for (const char *name : {"STAFFNO", "DSCHEFFDATE", "DATEOFJOIN", "DATEOFLEAVING", "CONTRACTENDDATE", "AGRADE", "LEAVECF", "NWTE"})
        if (const int at = column(name); at >= 0)
            libraryColumns.append({QLatin1String(name), at});

    // The figures first (the library reads the database through its own connection); the
    // writes follow in one transaction.
    result.old.reserve(master.rows.size());
    result.values.reserve(master.rows.size());
    allowances.open(employeeDb);
    try {
        for (int n = 0; n < master.rows.size(); ++n) {
            // Asked before each employee, so a cancel waits for one calculation at most.
            if (cancelled && cancelled())
                throw YearEndCancelled();
            const QVariantList &e = master.rows.at(n);
            const QString staffNo = e.value(staffNoAt).toString().trimmed();
            if (progress)
                progress(staffNo, n + 1, int(master.rows.size()));
            const QVariant schemeId = e.value(schemeAt);
            // A null scheme goes straight to "not found", since toInt would make it 0 and look up
            // that id.
            const auto found = schemeId.isNull() ? schemes.constEnd() : schemes.constFind(schemeId.toInt());
            double carry = 0;
            double allowance = 0;
            // An employee without a known scheme is named in the errors but still rolled, with an
            // allowance and a carry-forward of 0.
            if (found == schemes.constEnd()) {
                result.errors << KESTRUM_UNITY_ID::errorLine(staffNo, e.value(postNameAt).toString(), schemeId);
            } else {
                // Taken from the closing year's remainder as it stands in Master, which the write
                // replaces later: a remainder of 8 with a cap of 5 carries 5.
                carry = CarryForwardOf(found->carryOver, found->cap, e.value(remainingAt).toDouble());
                // Both are needed to keep the allowance on file without asking the library: the
                // scheme must be variable and the employee's allowance marked as manual.
                if (found->variable && KESTRUM_UNITY_ID::trueText(e.value(manualAt))) {
                    allowance = e.value(allowanceAt).toDouble();
                } else {
                    QVariantMap employee;
                    for (const auto &[name, at] : std::as_const(libraryColumns))
                        employee.insert(name, e.value(at));
                    // Caught for each employee, so that one failed calculation does not stop the
                    // others.
                    try {
                        allowance = allowances.allowance(employee, found.key(), start, end);
                    } catch (const std::exception &error) {
                        // The employee keeps the allowance on file, and Error.Log says so.
                        allowance = e.value(allowanceAt).toDouble();
                        result.errors << YearEndAllowanceFailure(staffNo, e.value(postNameAt).toString(), allowance,
                                                                 ErrorText(error));
                    }
                }
            }
            // An employee without extra days or booked leave is not in these hashes, and value()
            // then gives 0.
            const double extraDays = extra.value(KESTRUM_UNITY_ID::key(staffNo));
            const double taken = takenInNewYear.value(KESTRUM_UNITY_ID::key(staffNo));
            // The staff number goes first and untrimmed, as it was read, followed by the five old
            // figures: the key, then the columns, as for the archive.
            QVariantList old{e.value(staffNoAt)};
            for (const int at : std::as_const(leaveAt))
                old << e.value(at);
            // In the order of `leave`.
            result.old.append(old);
            result.values.append({allowance, taken, carry, extraDays, LeaveRemainingOf(allowance, extraDays, taken, carry)});
        }
    } catch (...) {
        // Runs on a cancel too, so the library's connection is closed before the exception goes on
        // to the caller.
        allowances.close();
        throw;
    }
    allowances.close();
    return result;
}

// Writes a plan in one transaction and counts the employees rolled. The errors of the planning are
// passed on, except when the database turns out to be rolled already: then nothing is written and
// no errors are returned.
YearEndRollResult WriteHolidayYearRoll(Database &employeeDb, const YearEndRollPlan &plan, TLogFile &log)
{
    YearEndRollResult result;
    result.errors = plan.errors;
    if (plan.alreadyRolled) {
        result.alreadyRolled = true;
        result.errors.clear();
        return result;
    }
    const QDateTime yearEnd(plan.end, QTime(0, 0));
    const QStringList keys{QStringLiteral("StaffNo")};
    // Must name the same columns in the same order as the list in PlanHolidayYearRoll, as the
    // values are matched by position.
    const QStringList leave{QStringLiteral("LeaveAllowance"), QStringLiteral("LeaveTaken"), QStringLiteral("LeaveCF"),
                            QStringLiteral("nExtraDays"), QStringLiteral("LeaveRemaining")};
    // The employees and the record of the roll commit together, with their change-log lines.
    ChangeLogUnit unit(log, employeeDb);
    // Asked again inside the unit, because the database may have been rolled between planning and
    // writing. Returning here leaves the unit without a commit.
    if (employeeDb.scalar(QStringLiteral("SELECT count(*) FROM EmpEOYRoll WHERE LeaveYearEnd = :end"), {{QStringLiteral("end"), yearEnd}})
            .toInt()
        > 0) {
        result.alreadyRolled = true;
        result.errors.clear();
        return result;
    }
    BulkWriter writer(employeeDb, log, QStringLiteral("frmWizEOY"), QStringLiteral("Master"), keys);
    for (int i = 0; i < plan.old.size(); ++i) {
        writer.modify(leave, plan.old.at(i), plan.values.at(i));
        ++result.rolled;
    }
    // This is the row both counts look for: with it in place, a run that is taken up again passes
    // over this database.
    BulkWriter(employeeDb, log, QStringLiteral("frmWizEOY"), QStringLiteral("EmpEOYRoll"), {QStringLiteral("LeaveYearEnd")})
        .insert({QStringLiteral("LeaveYearEnd"), QStringLiteral("RolledOn")}, {yearEnd, wallclock::now()});
    unit.commit();
    return result;
}

// Plans and writes a single database in one go, without cancel or progress. It neither takes the
// lock nor moves Params, which the caller must have done, as the library calculates on the leave
// year stored there.
YearEndRollResult RollHolidayYear(Database &employeeDb, const YearEndSchemes &schemes, const QDate &start, const QDate &end,
                                  TLogFile &log, YearEndAllowances &allowances)
{
    return WriteHolidayYearRoll(employeeDb, PlanHolidayYearRoll(employeeDb, schemes, start, end, allowances), log);
}

// Runs the whole year end and returns the error lines of all databases. When an unfinished run
// exists, its dates are used and `newEnd` is ignored. Without `allowances` the calculation library
// is used; without `open` the listed databases are opened in the usual way.
QStringList RunYearEndRoll(Database &vezoza, const QList<YearEndDatabase> &databases, const QDate &newEnd, TLogFile &log,
                           const EmployeeDatabaseOpener &open, YearEndAllowances *allowances, const YearEndProgress &progress,
                           const YearEndFaultHook &fault)
{
    const auto cancelled = [&progress] { return progress.cancelled && progress.cancelled(); };
    // Asked before the lock is taken, so a cancel at this point has touched nothing.
    if (cancelled())
        throw YearEndCancelled();
    // One copy rolls at a time: a user who starts the year end while another's run is still
    // writing is refused, instead of taking up that run beside it (two copies writing the same
    // employees at once, which a server refuses to one of them half-way). A run broken off
    // leaves no lock behind; one of a copy that died is taken over.
    const QString user = CurrentUserName();
    // A row of this copy's own is left from a run of it that ended without its release.
    UnlockRecordIn(vezoza, QStringLiteral("YearEnd"), QStringLiteral("frmWizEOY"), user);
    QString holder;
    if (!LockRecordIn(vezoza, QStringLiteral("YearEnd"), QStringLiteral("frmWizEOY"), {}, user, &holder))
        throw DbError(holder.isEmpty() ? QStringLiteral("The year end could not be started: its lock could not be taken.")
                                       : QStringLiteral("Another user (%1) is running the year end. Wait until it has ended, "
                                                        "then look at the leave year before starting it again.")
                                             .arg(holder.trimmed()));
    // Set up only once the lock is held, so a copy that was refused does not release the other's
    // lock. It then covers every way out, exceptions included.
    const auto unlock = qScopeGuard([&] { UnlockRecordIn(vezoza, QStringLiteral("YearEnd"), QStringLiteral("frmWizEOY"), user); });
    YearEndRun run;
    // The Params row as this run found it, put back when the run is cancelled after moving it.
    std::optional<QVariantList> paramsBefore;
    const QString paramsColumns = QStringLiteral("LeaveYearEndDate, LeaveYearEndMonth, LeaveYearEndDay, CurrentLeaveYear, LeaveYearStartMonth,"
                                                 " LeaveYearStartDay");
    // For a run taken up, paramsBefore stays empty: a cancel then leaves Params moved and the run
    // open, and the next start can go on with it.
    if (const std::optional<YearEndRun> unfinished = UnfinishedYearEnd(vezoza)) {
        run = *unfinished;
    } else {
        // Has to be read before SetNextLeaveYear overwrites these columns. The column text is
        // shared with the move back, which pairs names and values by position.
        const ResultSet params = vezoza.select(QStringLiteral("SELECT ") + paramsColumns + QStringLiteral(" FROM Params"));
        if (!params.isEmpty())
            paramsBefore = params.rows.first();
        run = SetNextLeaveYear(vezoza, newEnd, log);
    }
    if (fault)
        fault(YearEndStep::ParamsMoved, {});
    const YearEndSchemes schemes = ReadYearEndSchemes(vezoza);
    // Declared outside the `if` because `allowances` points into it until the function ends.
    std::unique_ptr<YearEndAllowances> library;
    if (!allowances) {
        library = LibraryAllowances();
        allowances = library.get();
    }
    QStringList errors;
    // Keeps each opened database beside its plan, so the writing later uses the same connection.
    struct Planned
    {
        YearEndDatabase database;
        std::unique_ptr<Database> db;
        YearEndRollPlan plan;
    };
    std::vector<Planned> planned;
    // The database the move's line named, named again by the line of a move back.
    const QString movedIn = GetCurrentDatabaseName();
    // Each database is the current one while it is calculated and written.
    KESTRUM_UNITY_ID::CurrentDatabaseSwitch current;
    // Only a cancel is undone below. Any other failure reaches the caller with Params moved and
    // the run open, and the next start takes it up.
    try {
        // The library calculates on the new leave year, so Params is moved first; the figures
        // of every chosen database are calculated before any is written.
        int index = 0;
        // The index also counts databases that are not selected: if only the third of five is
        // chosen, the progress shows 3 of 5.
        for (const YearEndDatabase &database : databases) {
            ++index;
            if (!database.selected)
                continue;
            if (progress.database)
                progress.database(database.name, index, int(databases.size()));
            // Comes before planning, because the library opens whichever database is current at
            // that moment.
            current.to(database);
            std::unique_ptr<Database> db = open ? open(database.location) : OpenListedEmployeeDatabase(database.location);
            // The new year is taken from the run's own record: an old end of 31/12/2025 gives a
            // start of 01/01/2026, also when the run was begun earlier.
            YearEndRollPlan plan =
                PlanHolidayYearRoll(*db, schemes, run.oldEnd.addDays(1), run.newEnd, *allowances, progress.cancelled, progress.employee);
            planned.push_back({database, std::move(db), std::move(plan)});
        }
        // The last chance to cancel: once the writing starts, the question is not asked again.
        if (cancelled())
            throw YearEndCancelled();
    } catch (const YearEndCancelled &) {
        // Params goes back to the year this run found, unless another user moved it since.
        // The move back leaves its change-log line as the move did.
        if (paramsBefore) {
            ChangeLogUnit unit(log, vezoza);
            log.WriteLogged(vezoza, [&] {
                // Only a Params row still at this run's new end is put back. If it was moved on
                // meanwhile, the update finds no row and changes nothing, and no error is raised.
                const QString where = QStringLiteral("LeaveYearEndDate = :newEnd");
                const QVariantMap condition{{QStringLiteral("newEnd"), QDateTime(run.newEnd, QTime(0, 0))}};
                const QStringList names = paramsColumns.split(QStringLiteral(", "));
                QVariantMap values;
                for (int i = 0; i < names.size(); ++i)
                    values.insert(names.at(i).trimmed(), paramsBefore->value(i));
                KESTRUM_UNITY_ID::UpdateParamsLogged(vezoza, log, values, where, condition, movedIn);
                // Without this the next start would find an open run and roll the employees for a
                // year that was taken back.
                vezoza.execute(QStringLiteral("DELETE FROM EOYRun WHERE NewYearEnd = :newEnd AND Finished = 0"), condition);
            });
            unit.commit();
        }
        throw;
    }
    // Each database commits by itself. If the second one fails, the first stays rolled and the run
    // stays open; the next start skips the first by its EmpEOYRoll row and carries on with the
    // rest.
    for (Planned &p : planned) {
        current.to(p.database);
        errors += WriteHolidayYearRoll(*p.db, p.plan, log).errors;
        if (fault)
            fault(YearEndStep::DatabaseRolled, p.database.name);
    }
    // Comes after the last database, because a run marked as finished is no longer taken up and a
    // database still waiting would be left out.
    vezoza.execute(QStringLiteral("UPDATE EOYRun SET Finished = 1 WHERE NewYearEnd = :newEnd"),
                   {{QStringLiteral("newEnd"), QDateTime(run.newEnd, QTime(0, 0))}});
    if (fault)
        fault(YearEndStep::Finished, {});
    return errors;
}

QString YearEndErrorLogName()
{
    return QDir(GetLocalDataDirectory()).filePath(QStringLiteral("Error.Log"));
}

// One UTF-8 line for each entry, each ended by a line feed; an empty list gives empty content,
// which is still written.
void WriteYearEndErrorLog(const QStringList &lines)
{
    QByteArray content;
    for (const QString &line : lines)
        content += line.toUtf8() + '\n';
    try {
        WriteSiteFile(YearEndErrorLogName(), content);
    } catch (const DbError &e) {
        // Passed on as a std::runtime_error, so the caller can read the database layer's message
        // through what().
        throw std::runtime_error(e.message().toStdString());
    }
}
