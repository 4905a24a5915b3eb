/*
 * Recalculates derived columns of the employee tables, section by section, for the employees,
 * group and dates chosen. RunRecalculation takes the sections in their fixed order, and each
 * follows one path: sectionFilter builds the condition, one query reads the rows, changesOf keeps
 * those whose computed values differ, and writeChanges stores them in one transaction through the
 * change log. Databases, options, callbacks and library objects are shared through RecalcContext.
 * A cancel travels up as an exception, so the section under way is left uncommitted while sections
 * already finished stay stored.
 */
#include "uRecalc.h"

#include "Aliases.h"
#include "Automation.h"
#include "AutomationObject.h"
#include "ColumnCatalog.h"
#include "Database.h"
#include "Field.h"
#include "d_EmpDts.h"
#include "IniFile.h"
#include "SqlDialect.h"
#include "logfile.h"
#include "uBulkWrite.h"
#include "uConnections.h"
#include "uEmpDtsRules.h"
#include "uErrorText.h"
#include "uHolLibCalls.h"
#include "uLeave.h"
#include "uSettings.h"
#include "uShared.h"
#include "uSysNo.h"
#include "uEmpAbs.h"
#include "uTemplates.h"
#include "uWizEOY.h"
#include "Vasselin_TLB.h"

#include <QHash>
#include <QLocale>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <cmath>

namespace { namespace KESTRUM_UNITY_ID {

// Flags are kept as text. Null, empty text and anything other than TRUE count as false.
bool trueText(const QVariant &value)
{
    return value.toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

// Columns arrive as a date or as a date with a time, and both are reduced to the day so that
// comparisons do not depend on the time. Null gives an invalid date.
QDate asDate(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate();
    return value.toDateTime().date();
}

// Goes by the type the value was delivered in: a text of digits is not a number here.
bool isNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Whether a value as read equals the value to write (numbers within rounding, text trimmed).
bool sameValue(const QVariant &read, const QVariant &written)
{
    // A null equals only another null, so filling an empty column or clearing a filled one counts
    // as a change.
    const bool readNull = read.isNull() || !read.isValid();
    const bool writtenNull = written.isNull() || !written.isValid();
    if (readNull || writtenNull)
        return readNull == writtenNull;
    // One number is enough for a numeric comparison, because a driver may deliver a decimal column
    // as text: the text 12.50 equals the number 12.5. The tolerance absorbs what is left of
    // rounding in the last places.
    if (isNumber(read) || isNumber(written))
        return std::abs(read.toDouble() - written.toDouble()) < 1e-6;
    // Decided by the type to be written and compared by day, so a stored time of day alone does
    // not make a row count as changed.
    if (written.metaType().id() == QMetaType::QDate || written.metaType().id() == QMetaType::QDateTime)
        return asDate(read) == asDate(written);
    return read.toString().trimmed() == written.toString().trimmed();
}

struct Filter
{
    // Either empty or complete with its leading WHERE. Clause and values travel together because
    // RecalcAbsences puts the same clause inside a second statement, which then needs the same
    // parameters.
    QString where;
    QVariantMap params;
};

// The rows of a section: with a date range (unless all records are asked for) the first date
// column on or after the from date and the last on or before the to date; with a group, the
// group's members; and only the employees the user may see.
Filter sectionFilter(const RecalcOptions &o, const QString &fromColumn, const QString &toColumn, bool alwaysDates = false)
{
    QStringList conditions;
    Filter f;
    if ((!o.allRecords || alwaysDates) && !fromColumn.isEmpty()) {
        if (o.from.isValid()) {
            conditions << fromColumn + QStringLiteral(" >= :recalcFrom");
            f.params.insert(QStringLiteral("recalcFrom"), o.from);
        }
        if (o.to.isValid()) {
            // The limit is the day after, exclusive, so that a row carrying a time on the last day
            // still belongs: a range to 31 March asks for dates before 1 April.
            conditions << toColumn + QStringLiteral(" < :recalcDayAfter");
            f.params.insert(QStringLiteral("recalcDayAfter"), o.to.addDays(1));
        }
    }
    if (!o.group.isEmpty()) {
        conditions << QStringLiteral("StaffNo IN (SELECT StaffNo FROM Groups WHERE GroupName = :recalcGroup)");
        f.params.insert(QStringLiteral("recalcGroup"), o.group);
    }
    // Only the employees the user may see.
    if (!o.visibleStaff.isEmpty()) {
        // The text goes into the statement as it is and its values follow as parameters. An empty
        // visibleStaff adds no condition at all, which is why RestrictToVisibleStaff has to have
        // succeeded before a run that must be limited.
        conditions << QStringLiteral("StaffNo IN (") + o.visibleStaff + QLatin1Char(')');
        f.params.insert(o.visibleValues);
    }
    if (!conditions.isEmpty())
        f.where = QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return f;
}

// One row to rewrite: the key's values, the written columns' values as read, the new values.
struct Change
{
    // The key values come first, then the written columns in the order of the column list.
    // changesOf fills the list that way and writeChanges hands it on unchanged.
    QVariantList old;
    QVariantList values;
};

// Thrown rather than returned, so that the loops and open transactions on the way end by
// themselves. RunRecalculation catches it.
void askCancel(const RecalcContext &c)
{
    if (c.cancelled && c.cancelled())
        throw RecalcCancelled();
}

// Writes the changes in one transaction through the change log, in batches between which a
// cancel is asked and a test may break the run off; `extra` runs after each batch's rows (day
// rows), `beforeCommit` after the last ask, just before the commit; `release` frees what
// `extra` made before the transaction ends, committed or not.
int writeChanges(RecalcContext &c, RecalcSection section, const QString &table, const QStringList &keys, const QStringList &columns,
                 const QList<Change> &changes, const std::function<void(int first, int last)> &extra = {},
                 const std::function<void()> &beforeCommit = {}, const std::function<void()> &release = {})
{
    askCancel(c);
    // With nothing changed there is still work when beforeCommit is given: the register may need
    // rows although no Master row differs.
    if (changes.isEmpty() && !beforeCommit)
        return 0;
    const int size = qMax(1, c.batchSize);
    int written = 0;
    ChangeLogUnit unit(c.log, c.employeeDb);
    // Declared after the unit and therefore destroyed before it: on an exception, what `extra`
    // made is freed while the transaction is still open. On success the guard is dismissed and
    // `release` is called by hand, again ahead of the commit.
    auto released = qScopeGuard([&release] {
        if (release)
            release();
    });
    {
        // The inner block ends the writer before the last cancel question, beforeCommit and the
        // commit.
        BulkWriter writer(c.employeeDb, c.log, QStringLiteral("frmRecalc"), table, keys);
        // With a batch size of 500, 1200 changes are written as rows 0 to 499, 500 to 999 and 1000
        // to 1199. A cancel is asked for before the second and third batch; the question on entry
        // covers the first. All batches share the one transaction, so a cancel in between stores
        // none of them.
        for (int first = 0; first < changes.size(); first += size) {
            const int last = qMin(int(changes.size()), first + size);
            if (first > 0)
                askCancel(c);
            for (int i = first; i < last; ++i)
                writer.modify(columns, changes.at(i).old, changes.at(i).values);
            if (extra)
                extra(first, last);
            written += last - first;
            if (c.fault)
                c.fault(section, written);
        }
    }
    // The last chance to cancel. beforeCommit may write to another database, which a rollback of
    // this unit would not undo.
    askCancel(c);
    if (beforeCommit)
        beforeCommit();
    released.dismiss();
    if (release)
        release();
    unit.commit();
    return written;
}

// The common pattern: read keys, written columns and inputs in one query; compute each row;
// keep the rows that change.
using RowRule = std::function<QVariantList(const ResultSet &rows, int row)>;

QList<Change> changesOf(RecalcContext &c, const ResultSet &rows, const QStringList &keys, const QStringList &columns, const RowRule &rule,
                        QList<int> *changedRows = nullptr)
{
    // Positions are looked up once for all rows. A column the result lacks gets a negative
    // position and then reads as an invalid value, which sameValue treats like null.
    QList<int> keyAt, columnAt;
    for (const QString &k : keys)
        keyAt << rows.columnIndex(k);
    for (const QString &col : columns)
        columnAt << rows.columnIndex(col);
    const int staffNoAt = rows.columnIndex(QStringLiteral("StaffNo"));
    // About two hundred progress steps a section, every row of a small one.
    const int step = qMax(1, int(rows.rows.size()) / 200);
    QList<Change> changes;
    for (int r = 0; r < rows.rows.size(); ++r) {
        askCancel(c);
        const QVariantList &row = rows.rows.at(r);
        const QVariantList values = rule(rows, r);
        // A rule may return one value more than there are columns to force a rewrite.
        // RecalcAbsences does so when an absence itself is unchanged but its day rows are not.
        bool differs = values.size() > columnAt.size();
        for (int i = 0; i < columnAt.size() && !differs; ++i)
            differs = !sameValue(row.value(columnAt.at(i)), values.value(i));
        // Of 5000 rows every 25th is reported, of 150 every one. The last row is always reported,
        // so the display reaches the end whatever the step.
        if (c.progress && (r % step == 0 || r + 1 == rows.rows.size()))
            c.progress(row.value(staffNoAt).toString().trimmed(), r + 1, int(rows.rows.size()));
        if (!differs)
            continue;
        Change change;
        for (int i : keyAt)
            change.old << row.value(i);
        for (int i : columnAt)
            change.old << row.value(i);
        change.values = values;
        changes << change;
        // Runs parallel to the changes: entry i is the row of the result that change i came from.
        if (changedRows)
            *changedRows << r;
    }
    return changes;
}

int rewrite(RecalcContext &c, RecalcSection section, const QString &table, const QStringList &keys, const QStringList &columns,
            const Filter &filter, const RowRule &rule)
{
    // Reads all columns because the rule fetches its inputs by name. Rows whose computed values
    // equal the stored ones are not written, so a repeated run over unchanged data logs nothing.
    const ResultSet rows = c.employeeDb.select(QStringLiteral("SELECT * FROM ") + table + filter.where, filter.params);
    return writeChanges(c, section, table, keys, columns, changesOf(c, rows, keys, columns, rule));
}

QVariant cell(const ResultSet &rows, int row, const QString &column)
{
    return rows.value(row, column);
}

// The columns of a result by name, each looked up once for all its rows; a column the
// result lacks reads as null.
class Columns
{
public:
    // Only a reference is kept, so the result has to outlive this object.
    explicit Columns(const ResultSet &rows)
        : m_rows(rows)
    {
    }
    int at(const QString &name)
    {
        const auto found = m_index.constFind(name);
        if (found != m_index.constEnd())
            return found.value();
        // A column that does not exist is remembered with its negative position too, so it is also
        // searched for only once.
        return m_index.insert(name, m_rows.columnIndex(name)).value();
    }
    QVariant value(int row, const QString &name)
    {
        const int i = at(name);
        return i < 0 ? QVariant() : m_rows.rows.at(row).value(i);
    }

private:
    const ResultSet &m_rows;
    QHash<QString, int> m_index;
};

// A row of the employee register (t_HRLnk) to write.
struct RegisterRow
{
    QString staffNo;
    QString postName;
    // Post name, forenames, surname, gender, date of birth as ISO text, and database.
    // RecalcMasterDetails compares the whole list with the stored row, and writeRegisterRows takes
    // entries 1 to 3 from it, so the order has to stay the same in both.
    QStringList link;
    QDate dob;
};

// Writes the register rows in one transaction of the system database: each row is found by
// its staff number in any letter case, as the register's own writer finds it, and updated,
// or inserted where none matched; both statements are prepared once for the run.
void writeRegisterRows(Database &vezoza, const QList<RegisterRow> &rows, const QString &databaseName)
{
    if (rows.isEmpty())
        return;
    TransactionGuard guard(vezoza, TransactionGuard::JoinOpen);
    QSqlQuery update = vezoza.newQuery();
    const QStringList updateNames = vezoza.prepare(update, QStringLiteral("UPDATE t_HRLnk SET AName = :n, aDatabase = :d, aForeNames = :f,"
                                                                          " aSurname = :l, AGender = :g, DDOB = :b WHERE upper(STAFFNO) = upper(:s)"));
    std::unique_ptr<QSqlQuery> insert;
    QStringList insertNames;
    for (const RegisterRow &r : rows) {
        // One set of values serves both statements, as their parameters bear the same names. A
        // date of birth that is not known is bound as a null of type date, so that the driver
        // still knows what kind of column it fills.
        const QVariantMap values{{QStringLiteral("s"), r.staffNo},
                                 {QStringLiteral("n"), r.postName},
                                 {QStringLiteral("d"), databaseName},
                                 {QStringLiteral("f"), r.link.at(1)},
                                 {QStringLiteral("l"), r.link.at(2)},
                                 {QStringLiteral("g"), r.link.at(3)},
                                 {QStringLiteral("b"), r.dob.isNull() ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(r.dob)}};
        // Releases the previous execution before the statement is bound again for the next row.
        update.finish();
        vezoza.bindValues(update, updateNames, values);
        if (!update.exec())
            throw vezoza.errorFrom(update.lastError());
        // An update that hit a row settles it. If the same staff number is stored in several
        // letter cases, all those rows have been updated.
        if (update.numRowsAffected() > 0)
            continue;
        // Prepared at the first row that needs it; a run in which every employee is already
        // registered does without.
        if (!insert) {
            insert = std::make_unique<QSqlQuery>(vezoza.newQuery());
            insertNames = vezoza.prepare(*insert, QStringLiteral("INSERT INTO t_HRLnk (STAFFNO, AName, aDatabase, aForeNames, aSurname, AGender, DDOB)"
                                                                 " VALUES (:s, :n, :d, :f, :l, :g, :b)"));
        }
        vezoza.bindValues(*insert, insertNames, values);
        if (!insert->exec())
            throw vezoza.errorFrom(insert->lastError());
    }
    update.finish();
    guard.commit();
}

double number(const ResultSet &rows, int row, const QString &column)
{
    return rows.value(row, column).toDouble();
}

const QStringList dayColumns{QStringLiteral("SDay"), QStringLiteral("SMonth"), QStringLiteral("SYear"), QStringLiteral("DayName")};

// The order is that of dayColumns: 1 April 2025 gives 1, 4, 2025 and the short name of Tuesday. An
// invalid date gives four nulls, so a row that lost its date has its day columns cleared.
QVariantList dayValues(const QDate &d)
{
    if (!d.isValid())
        return {QVariant(), QVariant(), QVariant(), QVariant()};
    return {d.day(), d.month(), d.year(), RecalcDayName(d)};
}

// Text made only of blanks counts as empty. A value that is kept is returned as read, so the row
// does not count as changed.
QVariant emptyOr(const QVariant &value, const QVariant &fallback)
{
    return value.isNull() || value.toString().trimmed().isEmpty() ? fallback : value;
}

// 0 when the company has no figure; callers use this as the fallback for an employee's own hours.
double companyWeeklyHours(Database &vezoza)
{
    const QVariant hours = vezoza.scalar(QStringLiteral("SELECT HoursPerWeek FROM compinfo"));
    return hours.isNull() ? 0.0 : hours.toDouble();
}

const QStringList rowKeys{QStringLiteral("StaffNo"), QStringLiteral("IKey")};

// Activates the rows of a table whose date is on or before today and whose LActive is not
// true (the master section's rule, used by the absence and pay sections too).
int activateStarted(RecalcContext &c, RecalcSection section, const QString &table, const QString &dateColumn, const Filter &scope)
{
    // The condition continues the scope's clause with AND, or starts one. Comparing with tomorrow
    // takes in rows dated today at any time of day, and the test of LActive leaves out those
    // already true in any letter case.
    QString where = scope.where.isEmpty() ? QStringLiteral(" WHERE ") : scope.where + QStringLiteral(" AND ");
    where += dateColumn + QStringLiteral(" < :recalcTomorrow AND (LActive IS NULL OR upper(LActive) <> :recalcTrue)");
    Filter f{where, scope.params};
    f.params.insert(QStringLiteral("recalcTomorrow"), c.today.addDays(1));
    f.params.insert(QStringLiteral("recalcTrue"), QStringLiteral("TRUE"));
    // The filter has already picked the rows, so the rule needs no look at them and returns True.
    return rewrite(c, section, table, rowKeys, {QStringLiteral("LActive")}, f,
                   [](const ResultSet &, int) { return QVariantList{QStringLiteral("True")}; });
}

} } // namespace KESTRUM_UNITY_ID

using namespace KESTRUM_UNITY_ID;

RecalcCancelled::RecalcCancelled()
    : std::runtime_error("The recalculation was cancelled.")
{
}

QString RecalcSectionCaption(RecalcSection section)
{
    // Indexed by the value of the section, so a new section needs its caption here and its message
    // number below at the same position.
    static const char *const captions[] = {"Holiday & Absence",  "Accident History", "Employment Details",
                                           "Pay History",        "Employee Benefits", "Training Planner",
                                           "Exit Interview",     "Time Sheets",       "Master Details"};
    return QLatin1String(captions[int(section)]);
}

int RecalcSectionMessage(RecalcSection section)
{
    static const int messages[] = {254, 248, 251, 253, 249, 250, 252, 255, 256};
    return messages[int(section)];
}

QString RecalcDayName(const QDate &date)
{
    // The name follows the system's locale: an English system gives Tue for 1 April 2025.
    return QLocale::system().dayName(date.dayOfWeek(), QLocale::ShortFormat);
}

PartDayFlags GetPartDayFlags(bool absencePartDay, const QString &daysLostText)
{
    PartDayFlags flags;
    bool ok = false;
    const double value = daysLostText.trimmed().toDouble(&ok);
    // With part days allowed, 2.5 sets the flag and 3 does not. The text is read by the C locale,
    // and one that is not a number leaves the flags at their defaults.
    if (absencePartDay && ok && value != std::floor(value))
        flags.partDay = true; // the part day is the last day
    return flags;
}

bool IsRecalcWorkingDay(bool includeWeekends, bool includeExceptions, const QList<QDate> &exceptions, const QDate &date)
{
    // Only the settings for weekends and exceptions are filled in; the remaining rules keep their
    // defaults, so no template hours and no part day come into it.
    vasselin::DayRowRules rules;
    rules.includeWeekends = includeWeekends;
    rules.includeExceptions = includeExceptions;
    rules.exceptionDates = exceptions;
    return vasselin::IsAbsenceWorkingDay(rules, date);
}

QList<vasselin::DayRow> RebuildAbsenceDays(const RecalcScheme &scheme, double weeklyHours, bool absencePartDay,
                                           const QList<QDate> &exceptions, const QDate &start, const QDate &end,
                                           const QString &daysLostText, const std::optional<QHash<QDate, double>> &templateHours)
{
    // An absence without both dates has no days. RecalcAbsences then removes whatever day rows are
    // stored for it.
    if (!start.isValid() || !end.isValid())
        return {};
    vasselin::DayRowRules rules;
    rules.templateHours = templateHours;
    rules.includeWeekends = scheme.includeWeekends;
    rules.includeExceptions = scheme.includeExceptions;
    // The exception dates are handed over only for a scheme that does not include exceptions;
    // under one that does, the list stays empty.
    if (!scheme.includeExceptions)
        rules.exceptionDates = exceptions;
    const PartDayFlags flags = GetPartDayFlags(absencePartDay, daysLostText);
    rules.partDay = flags.partDay;
    rules.firstDayIsPart = flags.firstDayIsPart;
    rules.hoursMode = scheme.type.compare(QLatin1String("HOURS"), Qt::CaseInsensitive) == 0;
    // Only an hours scheme needs this figure: 42 weekly hours give 6 a day over seven days, or 8.4
    // over five. A days scheme leaves it at 0.
    rules.hoursPerDay = rules.hoursMode ? weeklyHours / (scheme.includeWeekends ? 7.0 : 5.0) : 0.0;
    return vasselin::AbsenceDayRows(rules, start, end, daysLostText);
}

double RecalcWeekTotal(const QList<double> &days)
{
    double total = 0;
    // The fraction of each day is cut off before adding, not after: 7.75 and 7.5 give 14.
    for (double d : days)
        total += std::trunc(d);
    return total;
}

// --- Sections ---------------------------------------------------------------------------------

int RecalcAbsences(RecalcContext &c)
{
    // Everything is read and compared before the first write. The absences come first, then all
    // that their days depend on, each in one query for the whole section. changesOf works out
    // every absence with its day rows, and only then does writeChanges open the transaction in
    // which both are stored. A cancel during the long comparison has therefore touched nothing.
    const Filter filter = sectionFilter(c.options, QStringLiteral("StartDate"), QStringLiteral("EndDate"));
    // Only the columns the section reads and writes: an absence row has some forty more.
    const QStringList columns{QStringLiteral("SDay"),          QStringLiteral("SMonth"),  QStringLiteral("SYear"),
                              QStringLiteral("DayName"),       QStringLiteral("TotalCost"), QStringLiteral("IsAnnualLeave"),
                              QStringLiteral("LService"),      QStringLiteral("LActive")};
    const QStringList inputs{QStringLiteral("StartDate"), QStringLiteral("EndDate"), QStringLiteral("DaysLost"), QStringLiteral("NCost"),
                             QStringLiteral("AdditionalCost"), QStringLiteral("XOnCost"), QStringLiteral("NPayDed")};
    const ResultSet rows = c.employeeDb.select(QStringLiteral("SELECT ") + (rowKeys + inputs + columns).join(QStringLiteral(", "))
                                                   + QStringLiteral(" FROM Absence") + filter.where + QStringLiteral(" ORDER BY StaffNo, IKey"),
                                               filter.params);
    const auto at = [&rows](const char *name) { return rows.columnIndex(QLatin1String(name)); };
    const int cStaff = at("StaffNo"), cKey = at("IKey"), cStart = at("StartDate"), cEnd = at("EndDate"), cDaysLost = at("DaysLost"),
              cCost = at("NCost"), cAdditional = at("AdditionalCost"), cOnCost = at("XOnCost"), cPayDed = at("NPayDed"),
              cAnnual = at("IsAnnualLeave"), cService = at("LService"), cActive = at("LActive");
    // What the day rows depend on, read once: the employees' schemes and hours, the schemes,
    // the company's hours and holiday exceptions, and the day rows there are.
    // With the location rule, an exception with a location applies only to the employees there
    // (the master column the rule names).
    QString locationColumn;
    // The column name comes from a rule and becomes part of the statement's text, so it is used
    // only when it is a plain identifier and Master has such a column. Otherwise the location
    // below reads as empty.
    const QString field = c.exceptionRule.masterField.trimmed();
    if (c.exceptionRule.useLocation && SqlDialect::isIdentifier(field) && c.employeeDb.fieldExists(QStringLiteral("Master"), field))
        locationColumn = QStringLiteral(", ") + c.employeeDb.dialect().quoteIdentifier(field);
    QList<HolidayException> allExceptions;
    for (const QVariantList &x : c.vezoza.select(QStringLiteral("SELECT DDateFrom, aLocation FROM tCmpHExp")).rows)
        allExceptions.append({asDate(x.value(0)), x.value(1).toString()});
    // The exception dates that apply at each location, worked out once per location.
    QList<QList<QDate>> exceptionLists;
    QHash<QString, int> exceptionListAt;
    // Returns a position in exceptionLists rather than a list, so that employees at one location
    // share a single list. Locations are compared trimmed and in upper case; an empty one has its
    // own entry.
    const auto exceptionsAt = [&](const QString &rawLocation) {
        const QString location = rawLocation.trimmed().toUpper();
        auto found = exceptionListAt.constFind(location);
        if (found != exceptionListAt.constEnd())
            return found.value();
        QList<QDate> dates;
        for (const HolidayException &e : std::as_const(allExceptions))
            if (ExceptionApplies(e, c.exceptionRule, location))
                dates << e.day;
        exceptionLists << dates;
        return exceptionListAt.insert(location, int(exceptionLists.size()) - 1).value();
    };
    struct Employee
    {
        int scheme = 0;
        double hours = 0;
        int exceptions = 0; // in exceptionLists
    };
    QHash<QString, Employee> employees;
    // The staff number is trimmed here and wherever it is looked up, as a fixed-length column pads
    // it with blanks. Without a location column the fourth value does not exist and reads as
    // empty.
    for (const QVariantList &e :
         c.employeeDb.select(QStringLiteral("SELECT StaffNo, ISchemeId, ContractualHours") + locationColumn + QStringLiteral(" FROM Master")).rows)
        employees.insert(e.value(0).toString().trimmed(), {e.value(1).toInt(), e.value(2).toDouble(), exceptionsAt(e.value(3).toString())});
    const Employee unknown{0, 0, exceptionsAt(QString())}; // an absence without its employee
    QHash<int, RecalcScheme> schemes;
    for (const QVariantList &s :
         c.vezoza.select(QStringLiteral("SELECT ISchemeID, AType, lIncludeWeekends, LIncludeExceptions FROM tCmpHSch")).rows)
        schemes.insert(s.value(0).toInt(), {trueText(s.value(2)), trueText(s.value(3)), s.value(1).toString().trimmed()});
    const double companyHours = companyWeeklyHours(c.vezoza);
    // The day rows of the absences read (keyed by staff number too, so others are passed over),
    // as they stand and as read, for their deletes.
    using DayKey = std::pair<QString, int>;
    QHash<DayKey, QList<vasselin::DayRow>> existing;
    QHash<DayKey, QList<QVariantList>> existingRows;
    {
        // The absences are chosen by a subquery with the same clause, so the parameters of the
        // filter can be used again.
        Filter days = filter;
        days.where = QStringLiteral(" WHERE IAbsNo IN (SELECT IKey FROM Absence") + filter.where + QStringLiteral(")");
        for (const QVariantList &d : c.employeeDb.select(QStringLiteral("SELECT Staffno, IAbsNo, Ikey, DDate, NDuration FROM tAbsDate") + days.where
                                                             + QStringLiteral(" ORDER BY DDate"),
                                                         days.params)
                                         .rows) {
            const DayKey key{d.value(0).toString().trimmed(), d.value(1).toInt()};
            // Two views of one row: the date and duration to compare, and the raw cells that the
            // delete needs as old values. The query's order by date matters, because the
            // comparison below goes position by position.
            existing[key].append({asDate(d.value(3)), d.value(4).toDouble()});
            existingRows[key].append(d);
        }
    }
    // The employees who work a week template (a settings row or day rows of their own): their
    // absences' days are those the template expects hours on, as the absence screen makes them.
    // Their template days are read once for the span of the absences read.
    QSet<QString> templated;
    for (const char *sql : {"SELECT DISTINCT StaffNo FROM tweektpl", "SELECT DISTINCT StaffNo FROM ttplWeek"})
        for (const QVariantList &t : c.employeeDb.select(QLatin1String(sql)).rows)
            templated.insert(t.value(0).toString().trimmed().toUpper());
    std::optional<attendance::TemplateCalendar> calendar;
    if (!templated.isEmpty()) {
        QStringList staff;
        QDate first, last;
        for (const QVariantList &row : rows.rows) {
            const QString staffNo = row.value(cStaff).toString().trimmed();
            const QDate start = asDate(row.value(cStart)), end = asDate(row.value(cEnd));
            if (!templated.contains(staffNo.toUpper()) || !start.isValid() || !end.isValid() || end < start)
                continue;
            // The absences are ordered by staff number, so comparing with the last entry is enough
            // to list each employee once.
            if (staff.isEmpty() || staff.last() != staffNo)
                staff << staffNo;
            // One span covers all employees: absences of 1 to 5 March and 10 to 12 June load the
            // templates from 1 March to 12 June.
            first = first.isValid() ? std::min(first, start) : start;
            last = last.isValid() ? std::max(last, end) : end;
        }
        if (!staff.isEmpty()) {
            // Created only when an employee with a template has an absence with usable dates;
            // without one no template is loaded.
            calendar.emplace(attendance::TemplateDatabases{&c.employeeDb, &c.vezoza, SystemDatabase(aliases::GlobalProd())});
            calendar->Preload(staff, first, last);
        }
    }
    // No value tells RebuildAbsenceDays that the employee works no template, so that the holiday
    // scheme alone decides the days.
    const auto templateHours = [&](const QString &staffNo, const QDate &start, const QDate &end) -> std::optional<QHash<QDate, double>> {
        if (!calendar || !templated.contains(staffNo.toUpper()))
            return std::nullopt;
        return AbsenceTemplateHours(*calendar, staffNo, start, end);
    };
    // The day names of the week in the system's locale, looked up once for every row.
    std::array<QString, 7> dayNames;
    for (int d = 0; d < 7; ++d)
        dayNames[size_t(d)] = RecalcDayName(QDate(2024, 1, 1).addDays(d)); // a Monday

    // The absences whose day rows differ from the rebuilt ones, with those rows.
    QHash<int, QList<vasselin::DayRow>> newDays; // by row of `rows`
    QList<int> changedRows;
    const QVariant falseText(QStringLiteral("False")), trueValue(QStringLiteral("True"));
    QList<Change> changes = changesOf(
        c, rows, rowKeys, columns,
        [&](const ResultSet &, int r) {
            const QVariantList &row = rows.rows.at(r);
            const QDate start = asDate(row.value(cStart));
            const QDate end = asDate(row.value(cEnd));
            // The values are appended in the order of `columns`: four for the day, the total cost,
            // the two flags and the active flag. A column added to one list has to be added at the
            // same place in the other.
            QVariantList values;
            values.reserve(columns.size() + 1);
            if (start.isValid())
                values << start.day() << start.month() << start.year() << dayNames[size_t(start.dayOfWeek() - 1)];
            else
                values << QVariant() << QVariant() << QVariant() << QVariant();
            values << vasselin::CalcTotalCost(row.value(cCost).toDouble(), row.value(cAdditional).toDouble(), row.value(cOnCost).toDouble(),
                                              row.value(cPayDed).toDouble());
            // A flag that reads as true keeps its own spelling, so a stored TRUE is not rewritten
            // as True. Anything else, null included, becomes False.
            for (const int flag : {cAnnual, cService}) {
                const QVariant v = row.value(flag);
                values << (trueText(v) ? v : falseText);
            }
            // Only an absence that has ended becomes active; a future booking keeps its flag.
            const QVariant active = row.value(cActive);
            // An end of today counts as ended; an end of tomorrow leaves the flag as read, and so
            // does an absence without an end.
            values << (trueText(active) || !end.isValid() || end > c.today ? active : trueValue);

            const QString staffNo = row.value(cStaff).toString().trimmed();
            const Employee employee = employees.value(staffNo, unknown);
            const RecalcScheme scheme = schemes.value(employee.scheme);
            // Hours of 0 or none fall back to the company's. An absence whose employee is not in
            // Master has 0 hours and scheme 0, and so takes the company's hours too.
            const double weekly = employee.hours > 0 ? employee.hours : companyHours;
            const QList<vasselin::DayRow> days = RebuildAbsenceDays(scheme, weekly, c.absencePartDay, exceptionLists.at(employee.exceptions), start,
                                                                    end, row.value(cDaysLost).toString(), templateHours(staffNo, start, end));
            const QList<vasselin::DayRow> have = existing.isEmpty() ? QList<vasselin::DayRow>()
                                                                    : existing.value(DayKey{staffNo, row.value(cKey).toInt()});
            // The counts have to agree first, which keeps the loop within both lists. After that
            // the first difference in date or duration ends it.
            bool same = days.size() == have.size();
            for (int i = 0; same && i < days.size(); ++i)
                same = days.at(i).date == have.at(i).date && std::abs(days.at(i).duration - have.at(i).duration) < 1e-6;
            if (!same) {
                newDays.insert(r, days);
                // Makes the row count as changed, so its day rows are rewritten with it.
                values << QStringLiteral("days");
            }
            return values;
        },
        &changedRows);
    // Rows changed only in their day rows are rewritten with their own values.
    for (int i = 0; i < changes.size(); ++i) {
        // The marker has done its work in changesOf and is taken off, so that the writer gets
        // exactly one value per column.
        if (changes[i].values.size() > columns.size())
            changes[i].values.removeLast();
    }
    const QStringList dayRowValues{QStringLiteral("DDate"), QStringLiteral("NDuration")};
    const QStringList dayRowColumns{QStringLiteral("Staffno"), QStringLiteral("IAbsNo"), QStringLiteral("Ikey"), QStringLiteral("DDate"),
                                    QStringLiteral("NDuration")};
    // The keys of every new day row in one take, and one writer of day rows for the section.
    int dayRows = 0;
    // Counts the keys to reserve. A change whose day rows are the same has no entry in newDays and
    // adds nothing.
    for (int i = 0; i < changes.size(); ++i)
        dayRows += int(newDays.value(changedRows.at(i)).size());
    std::unique_ptr<BulkWriter> days;
    int key = 0;
    return writeChanges(c, RecalcSection::Absences, QStringLiteral("Absence"), rowKeys, columns, changes, [&](int first, int last) {
        // Made in the first batch, when writeChanges has already opened its transaction, and
        // destroyed through the release function before that transaction ends.
        if (!days) {
            days = std::make_unique<BulkWriter>(c.employeeDb, c.log, QStringLiteral("frmRecalc"), QStringLiteral("tAbsDate"),
                                                QStringList{QStringLiteral("Staffno"), QStringLiteral("IAbsNo"), QStringLiteral("Ikey")});
            // One call reserves the whole block of keys: if it returns 500 for three rows, they
            // get 500, 501 and 502. When rows are only removed, no number is taken and the 0 is
            // not used.
            key = dayRows > 0 ? NextSystemNumbers(QStringLiteral("iUnique"), dayRows) : 0;
        }
        for (int i = first; i < last; ++i) {
            const int r = changedRows.at(i);
            const auto rebuilt = newDays.constFind(r);
            // Only the absence itself changed; its stored day rows stay as they are.
            if (rebuilt == newDays.constEnd())
                continue;
            const QString staffNo = rows.rows.at(r).value(cStaff).toString().trimmed();
            const int absence = rows.rows.at(r).value(cKey).toInt();
            // The rows read go, each with its change-log line.
            for (const QVariantList &old : existingRows.value(DayKey{staffNo, absence}))
                days->remove(dayRowValues, old);
            // Stored rows are replaced as a set instead of being matched one by one, so the new
            // ones get new keys even where a date was there before. The date is written as the
            // start of its day.
            for (const vasselin::DayRow &d : rebuilt.value())
                days->insert(dayRowColumns, {staffNo, absence, key++, d.date.startOfDay(), d.duration});
        }
    }, {}, [&] { days.reset(); });
}

int RecalcAccidents(RecalcContext &c)
{
    // One date column serves as both ends of the range. The rule derives the four day columns from
    // it.
    return rewrite(c, RecalcSection::Accidents, QStringLiteral("Accident"), rowKeys, dayColumns,
                   sectionFilter(c.options, QStringLiteral("DateOfAccident"), QStringLiteral("DateOfAccident")),
                   [](const ResultSet &rs, int r) { return dayValues(asDate(cell(rs, r, QStringLiteral("DateOfAccident")))); });
}

int RecalcBenefits(RecalcContext &c)
{
    return rewrite(c, RecalcSection::Benefits, QStringLiteral("Benefit"), rowKeys, dayColumns,
                   sectionFilter(c.options, QStringLiteral("DFrom"), QStringLiteral("DFrom")),
                   [](const ResultSet &rs, int r) { return dayValues(asDate(cell(rs, r, QStringLiteral("DFrom")))); });
}

int RecalcExitInterviews(RecalcContext &c)
{
    return rewrite(c, RecalcSection::ExitInterviews, QStringLiteral("ExitInt"), {QStringLiteral("StaffNo"), QStringLiteral("Ikey")},
                   {QStringLiteral("SYear")}, sectionFilter(c.options, QStringLiteral("DDate"), QStringLiteral("DDate")),
                   [](const ResultSet &rs, int r) {
                       const QDate d = asDate(cell(rs, r, QStringLiteral("DDate")));
                       // Without an interview date the year is cleared to null instead of being
                       // left from an earlier date.
                       return QVariantList{d.isValid() ? QVariant(d.year()) : QVariant()};
                   });
}

int RecalcEmployment(RecalcContext &c)
{
    // Only an empty currency is filled with the default. A row that has one returns it as read and
    // is not written.
    const QString currency = c.defaultCurrency;
    return rewrite(c, RecalcSection::Employment, QStringLiteral("Employ"), rowKeys, {QStringLiteral("ACurrency")},
                   sectionFilter(c.options, QStringLiteral("DFrom"), QStringLiteral("DTo")), [currency](const ResultSet &rs, int r) {
                       return QVariantList{emptyOr(cell(rs, r, QStringLiteral("ACurrency")), currency)};
                   });
}

int RecalcTrainingPlans(RecalcContext &c)
{
    const QString currency = c.defaultCurrency;
    // This section has no date range, even when the user gave one. Group and visible employees
    // still restrict the rows, because sectionFilter applies them independently of the dates.
    RecalcOptions groupOnly = c.options;
    groupOnly.allRecords = true;
    return rewrite(c, RecalcSection::TrainingPlans, QStringLiteral("TEmpTpl"), rowKeys, {QStringLiteral("ACurrency")},
                   sectionFilter(groupOnly, {}, {}), [currency](const ResultSet &rs, int r) {
                       return QVariantList{emptyOr(cell(rs, r, QStringLiteral("ACurrency")), currency)};
                   });
}

int RecalcTimeSheets(RecalcContext &c)
{
    // The last argument of the filter keeps the date range in force here even when all records
    // were asked for. The key has three parts: time sheet, employee and line.
    return rewrite(c, RecalcSection::TimeSheets, QStringLiteral("TmeSheet"),
                   {QStringLiteral("ITimesNo"), QStringLiteral("StaffNo"), QStringLiteral("IKey")}, {QStringLiteral("WeekTotal")},
                   sectionFilter(c.options, QStringLiteral("WeekendDate"), QStringLiteral("WeekendDate"), true), [](const ResultSet &rs, int r) {
                       QList<double> days;
                       for (const char *d : {"NMonday", "NTuesday", "NWednesday", "NThursday", "NFriday", "NSaturday", "NSunday"})
                           days << number(rs, r, QLatin1String(d));
                       return QVariantList{RecalcWeekTotal(days)};
                   });
}

int RecalcPayHistory(RecalcContext &c)
{
    const Filter filter = sectionFilter(c.options, QStringLiteral("FromDate"), QStringLiteral("FromDate"));
    // Activation comes first with a transaction of its own, and the figures are then read afresh.
    // A cancel or error in the second part leaves the activation stored. A row changed in both
    // parts counts twice in the result.
    int written = activateStarted(c, RecalcSection::PayHistory, QStringLiteral("PayHist"), QStringLiteral("FromDate"), filter);
    const QString currency = c.defaultCurrency;
    const double companyHours = companyWeeklyHours(c.vezoza);
    const QStringList columns = dayColumns
        + QStringList{QStringLiteral("ACurrency"),  QStringLiteral("ContractualHours"), QStringLiteral("MonthlyPay"),
                      QStringLiteral("HourlyRate"), QStringLiteral("TimeHalf"),         QStringLiteral("DoubleTime")};
    // The figures are worked out to their columns' decimals, as a server stores them: compared
    // with what was read, a figure stored before is then unchanged, so a second run (another
    // user's among them) finds nothing left to write, and a run that read before another
    // user's wrote finds the rows changed and is refused.
    QHash<QString, int> scales;
    for (const columncatalog::ColumnInfo &column : columncatalog::columns(c.employeeDb, QStringLiteral("PayHist")))
        if (column.type == ftBCD)
            scales.insert(column.name.toUpper(), column.scale);
    // The names are passed in upper case, as the scales are keyed. At two decimals 12.3456 becomes
    // 12.35; a column that is not a decimal type has no scale here and keeps the value unrounded.
    const auto stored = [&scales](const char *column, double value) {
        const auto scale = scales.constFind(QLatin1String(column));
        return scale == scales.constEnd() ? value : fieldvalue::roundTo(value, *scale);
    };
    written += rewrite(c, RecalcSection::PayHistory, QStringLiteral("PayHist"), rowKeys, columns, filter, [&](const ResultSet &rs, int r) {
        QVariantList values = dayValues(asDate(cell(rs, r, QStringLiteral("FromDate"))));
        values << emptyOr(cell(rs, r, QStringLiteral("ACurrency")), currency);
        const QVariant hoursRead = cell(rs, r, QStringLiteral("ContractualHours"));
        // Only a null takes the company's hours. A stored 0 stays 0, unlike in RecalcAbsences,
        // where it falls back as well.
        const double hours = hoursRead.isNull() ? companyHours : hoursRead.toDouble();
        values << stored("CONTRACTUALHOURS", hours);
        const QString basis = cell(rs, r, QStringLiteral("PayBasis")).toString();
        const QString period = cell(rs, r, QStringLiteral("PayPeriod")).toString();
        const double pay = number(rs, r, QStringLiteral("NPay"));
        const double hourly = HourlyRateFromPay(basis, period, pay, hours);
        // The overtime rates come from the unrounded hourly rate, and each is rounded only for
        // storing. At two decimals an hourly rate of 10.336 gives a double time of 20.67; starting
        // from the stored 10.34 would give 20.68.
        values << stored("MONTHLYPAY", double(PayPerPeriod(basis, period, pay, hours))) << stored("HOURLYRATE", hourly)
               << stored("TIMEHALF", hourly * 1.5) << stored("DOUBLETIME", hourly * 2);
        return values;
    });
    return written;
}

int RecalcMasterDetails(RecalcContext &c, QStringList *employeeErrors)
{
    // Master rows have no date of their own to select by, so the chosen range is set aside. Group
    // and visible employees still apply.
    RecalcOptions everyDate = c.options;
    everyDate.allRecords = true;
    const Filter group = sectionFilter(everyDate, {}, {});
    // Every absence that has ended is active.
    activateStarted(c, RecalcSection::MasterDetails, QStringLiteral("Absence"), QStringLiteral("EndDate"), group);

    // The columns the section reads, and those the post-name rule names, rather than every
    // column of Master (a site's Master has hundreds); a column Master lacks is left out, as
    // reading every column would leave it.
    const PostNameRule postRule = ReadPostNameRule(IniFile(GetGlobalSystemDirectory() + QStringLiteral("inifiles/postname.ini")));
    QStringList wanted{QStringLiteral("StaffNo"),       QStringLiteral("ATitle"),      QStringLiteral("Forenames"),     QStringLiteral("Surname"),
                       QStringLiteral("Gender"),        QStringLiteral("DOB"),         QStringLiteral("DateOfJoin"),    QStringLiteral("DSchEffDate"),
                       QStringLiteral("LManHol"),       QStringLiteral("ISchemeId"),   QStringLiteral("LeaveAllowance"), QStringLiteral("LeaveCF"),
                       QStringLiteral("NServiceDays"),  QStringLiteral("LeaveRemaining"), QStringLiteral("PostName"),   QStringLiteral("DateOfLeaving"),
                       QStringLiteral("ContractEndDate"), QStringLiteral("NWTE"),      QStringLiteral("AGrade"),        QStringLiteral("SAge"),
                       QStringLiteral("NExtraDays"),    QStringLiteral("LeaveTaken"),  QStringLiteral("PayBasis"),      QStringLiteral("PayPeriod"),
                       QStringLiteral("NPay"),          QStringLiteral("ContractualHours"), QStringLiteral("AllowOvertime"), QStringLiteral("Spare4"),
                       QStringLiteral("ACurrency"),     QStringLiteral("PointOnScale")};
    if (postRule.on)
        for (const PostNamePart &part : postRule.parts)
            wanted << part.fieldName.trimmed();
    QStringList selected;
    {
        QSet<QString> present;
        for (const QString &name : c.employeeDb.columnNames(QStringLiteral("Master")))
            present.insert(name.toUpper());
        QSet<QString> seen;
        for (const QString &name : std::as_const(wanted)) {
            const QString upper = name.toUpper();
            // The names from the post-name rule come from a settings file and become part of the
            // statement, so each has to be a plain identifier and a column of Master. `seen` keeps
            // a name that the rule shares with the fixed list from being selected twice.
            if (SqlDialect::isIdentifier(name) && present.contains(upper) && !seen.contains(upper)) {
                seen.insert(upper);
                selected << c.employeeDb.dialect().quoteIdentifier(name);
            }
        }
    }
    const ResultSet rows = c.employeeDb.select(QStringLiteral("SELECT ") + selected.join(QStringLiteral(", ")) + QStringLiteral(" FROM Master")
                                                   + group.where + QStringLiteral(" ORDER BY StaffNo"),
                                               group.params);
    // The latest active pay record of each employee, the annual leave taken and the extra
    // days of the leave year, each read in one query.
    QHash<QString, QVariantList> pay;
    const ResultSet payRows = c.employeeDb.select(
        QStringLiteral("SELECT StaffNo, PayBasis, PayPeriod, NPay, ContractualHours, AllowOvertime, AGrade, Pension, ACurrency, APoint"
                       " FROM PayHist WHERE upper(LActive) = :t ORDER BY StaffNo, FromDate DESC, IKey DESC"),
        {{QStringLiteral("t"), QStringLiteral("TRUE")}});
    for (const QVariantList &p : payRows.rows) {
        const QString staffNo = p.value(0).toString().trimmed();
        // Each employee's records arrive latest first, so the first one is kept. Without its staff
        // number it has nine values that line up with payColumns: Pension goes to Spare4 and
        // APoint to PointOnScale. A change to this select needs the same change there.
        if (!pay.contains(staffNo))
            pay.insert(staffNo, p.mid(1));
    }
    QHash<QString, double> taken, extra;
    // Only active absences count, which is why the activation above has to run first. An absence
    // counts only when it lies wholly within the leave year; one that reaches over either end is
    // left out.
    for (const QVariantList &t : c.employeeDb
                                     .select(QStringLiteral("SELECT StaffNo, sum(DaysLost) FROM Absence WHERE StartDate >= :fromDate AND EndDate < :dayAfter"
                                                            " AND upper(LActive) = :t AND upper(IsAnnualLeave) = :t GROUP BY StaffNo"),
                                             {{QStringLiteral("fromDate"), c.leaveYearStart},
                                              {QStringLiteral("dayAfter"), c.leaveYearEnd.addDays(1)},
                                              {QStringLiteral("t"), QStringLiteral("TRUE")}})
                                     .rows)
        taken.insert(t.value(0).toString().trimmed(), t.value(1).toDouble());
    for (const QVariantList &x : c.employeeDb
                                     .select(QStringLiteral("SELECT staffno, sum(NEXTRA) FROM EXTRADAYS WHERE DEXTRA >= :fromDate AND DEXTRA < :dayAfter"
                                                            " GROUP BY staffno"),
                                             {{QStringLiteral("fromDate"), c.leaveYearStart}, {QStringLiteral("dayAfter"), c.leaveYearEnd.addDays(1)}})
                                     .rows)
        extra.insert(x.value(0).toString().trimmed(), x.value(1).toDouble());
    QHash<int, bool> variable;
    for (const QVariantList &s : c.vezoza.select(QStringLiteral("SELECT ISchemeID, LVariableScheme FROM tCmpHSch")).rows)
        variable.insert(s.value(0).toInt(), trueText(s.value(1)));
    // The link rows of the employees, read once.
    const QString database = GetCurrentDatabaseName().trimmed();
    QHash<QString, QStringList> links;
    for (const QVariantList &l :
         c.vezoza.select(QStringLiteral("SELECT STAFFNO, AName, aForeNames, aSurname, AGender, DDOB, aDatabase FROM t_HRLnk")).rows)
        links.insert(l.value(0).toString().trimmed().toUpper(),
                     {l.value(1).toString().trimmed(), l.value(2).toString().trimmed(), l.value(3).toString().trimmed(),
                      l.value(4).toString().trimmed(), asDate(l.value(5)).toString(Qt::ISODate), l.value(6).toString().trimmed()});

    const QStringList payColumns{QStringLiteral("PayBasis"), QStringLiteral("PayPeriod"), QStringLiteral("NPay"),
                                 QStringLiteral("ContractualHours"), QStringLiteral("AllowOvertime"), QStringLiteral("AGrade"),
                                 QStringLiteral("Spare4"), QStringLiteral("ACurrency"), QStringLiteral("PointOnScale")};
    const QStringList columns = QStringList{QStringLiteral("PostName"), QStringLiteral("SAge"), QStringLiteral("DSchEffDate"),
                                            QStringLiteral("LeaveAllowance"), QStringLiteral("NExtraDays"), QStringLiteral("LeaveTaken"),
                                            QStringLiteral("LeaveRemaining"), QStringLiteral("NServiceDays")}
        + payColumns;
    const char *const libraryColumns[] = {"STAFFNO", "ISCHEMEID", "LEAVEALLOWANCE", "LEAVEREMAINING", "POSTNAME", "DSCHEFFDATE", "DATEOFJOIN",
                                          "DATEOFLEAVING", "CONTRACTENDDATE", "NWTE", "LEAVECF", "AGRADE"};
    QList<RegisterRow> registerRows;
    Columns at(rows);
    if (c.library.allowances)
        c.library.allowances->open(c.employeeDb);
    QList<Change> changes;
    // The allowance object was opened for the whole loop and has to be closed on every way out. A
    // cancel is an exception too, so it passes through the handler below.
    try {
        changes = changesOf(c, rows, {QStringLiteral("StaffNo")}, columns, [&](const ResultSet &rs, int r) {
            const QString staffNo = at.value(r, QStringLiteral("StaffNo")).toString().trimmed();
            const auto column = [&](const QString &name) -> std::optional<QString> {
                const int i = at.at(name);
                // A column Master does not have gives no value, which the post-name rule can tell
                // apart from an empty text.
                if (i < 0)
                    return std::nullopt;
                return rs.rows.at(r).value(i).toString();
            };
            const QString postName = postRule.on ? ConfiguredPostName(postRule, column)
                                                 : StandardPostName(column(QStringLiteral("ATitle")).value_or(QString()),
                                                                    column(QStringLiteral("Forenames")).value_or(QString()),
                                                                    column(QStringLiteral("Surname")).value_or(QString()));
            const QDate dob = asDate(at.value(r, QStringLiteral("DOB")));
            const QStringList link{postName.trimmed(), column(QStringLiteral("Forenames")).value_or(QString()).trimmed(),
                                   column(QStringLiteral("Surname")).value_or(QString()).trimmed(),
                                   column(QStringLiteral("Gender")).value_or(QString()).trimmed(), dob.toString(Qt::ISODate), database};
            // The link row is written only where it differs, after the figures.
            if (links.value(staffNo.toUpper()) != link)
                registerRows.append({staffNo, postName, link, dob});
            // An employee without an active pay record gets nine nulls, and these clear the pay
            // columns of Master.
            const QVariantList p = pay.value(staffNo, QVariantList(9));
            const QVariant join = at.value(r, QStringLiteral("DateOfJoin"));
            QVariant effective = at.value(r, QStringLiteral("DSchEffDate"));
            double allowance = at.value(r, QStringLiteral("LeaveAllowance")).toDouble();
            const int scheme = at.value(r, QStringLiteral("ISchemeId")).toInt();
            // For an employee whose holiday is managed by hand, both the effective date and the
            // allowance stay as stored.
            if (!trueText(at.value(r, QStringLiteral("LManHol")))) {
                if (effective.isNull())
                    effective = join;
                // The library is asked only for an employee with a scheme and a joining date;
                // otherwise the stored allowance is kept.
                if (scheme > 0 && !join.isNull() && c.library.allowances) {
                    QVariantMap employee;
                    for (const char *name : libraryColumns)
                        employee.insert(QLatin1String(name), at.value(r, QLatin1String(name)));
                    // These two replace what was read from Master: the grade comes from the
                    // current pay record and the effective date is the one just settled. Neither
                    // is in Master yet, because the rows are written after the loop. Without a pay
                    // record the grade is null.
                    employee.insert(QStringLiteral("AGRADE"), pay.contains(staffNo) ? p.value(5) : QVariant());
                    employee.insert(QStringLiteral("DSCHEFFDATE"), effective);
                    try {
                        allowance = c.library.allowances->allowance(employee, scheme, c.leaveYearStart, c.leaveYearEnd);
                    } catch (const std::exception &e) {
                        // The stored allowance stays; the run reports the employee.
                        if (employeeErrors)
                            *employeeErrors << RecalcAllowanceFailure(staffNo, allowance, ErrorText(e));
                    }
                }
            }
            // The stored figure is the fallback: it stays when there is no library or when the
            // library fails for this employee. In the latter case the employee is reported and the
            // loop goes on.
            QVariant service = at.value(r, QStringLiteral("NServiceDays"));
            if (c.library.serviceDays) {
                try {
                    service = c.library.serviceDays(staffNo); // as the library gives it, fractions kept
                } catch (const std::exception &e) {
                    if (employeeErrors)
                        *employeeErrors << staffNo + QStringLiteral(": ") + ErrorText(e);
                }
            }
            const double extraDays = extra.value(staffNo);
            const double leaveTaken = taken.value(staffNo);
            // The order is that of `columns`, with the pay values appended last. The age is 0
            // without a valid date of birth. The leave remaining uses the allowance and sums of
            // this run, not the stored ones; employees without extra days or leave taken have 0
            // for them.
            QVariantList values{postName,
                                dob.isValid() ? AgeInYears(dob, c.today) : 0,
                                effective,
                                allowance,
                                extraDays,
                                leaveTaken,
                                LeaveRemainingOf(allowance, extraDays, leaveTaken, at.value(r, QStringLiteral("LeaveCF")).toDouble()),
                                service};
            values << p;
            return values;
        });
    } catch (...) {
        if (c.library.allowances)
            c.library.allowances->close();
        throw;
    }
    if (c.library.allowances)
        c.library.allowances->close();
    // The register rows of the system database after the run's last cancel point, and before
    // the master rows are committed.
    return writeChanges(c, RecalcSection::MasterDetails, QStringLiteral("Master"), {QStringLiteral("StaffNo")}, columns, changes, {}, [&] {
        // Runs even when no Master row changed. If writing the register fails, the exception
        // leaves writeChanges before its commit and no Master row of this run is stored.
        KESTRUM_UNITY_ID::writeRegisterRows(RequireSystemDatabase(aliases::VezozaVU()), registerRows, GetCurrentDatabaseName());
    });
}

QString RecalcAllowanceFailure(const QString &staffNo, double kept, const QString &reason)
{
    return QStringLiteral("%1: the leave allowance could not be calculated and stays %2 (%3)").arg(staffNo, QString::number(kept), reason);
}

RecalcLibraryObjects LibraryRecalcObjects()
{
    RecalcLibraryObjects objects;
    objects.allowances = LibraryAllowances();
    // A plain pointer to what `allowances` owns: the returned object has to stay alive as long as
    // its `library` part is in use.
    objects.library.allowances = objects.allowances.get();
    // Made at the first employee, once the absence object has opened the library's modules;
    // bound early when it has the library's interface.
    struct Service
    {
        AutomationHandle object;
        std::shared_ptr<IkoService> early;
    };
    // Copies of the function share this state through the pointer, so the automation object is
    // created once however often the function is copied.
    auto service = std::make_shared<Service>();
    objects.library.serviceDays = [service](const QString &staffNo) {
        if (!service->object) {
            service->object = automation::createOrGetActiveObject(QStringLiteral("Vasselin.koService"));
            service->object->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
            service->object->setProperty(QStringLiteral("Database"), aliases::Employee());
            service->early = automation::queryInterface<IkoService>(service->object);
        }
        // The staff number has to be set before the service days are read, as the object works on
        // the employee set last. Without the early interface the same two steps go through
        // properties by name.
        if (service->early) {
            service->early->setStaffNo(staffNo);
            return service->early->serviceDays();
        }
        service->object->setProperty(QStringLiteral("StaffNo"), staffNo);
        bool ok = false;
        const double days = service->object->property(QStringLiteral("ServiceDays")).toDouble(&ok);
        // A property may come back as something other than a number. The error is caught in
        // RecalcMasterDetails, where it concerns this one employee and not the section.
        if (!ok)
            throw std::runtime_error("The calculation library gave no number of service days.");
        return days;
    };
    return objects;
}

RecalcRunResult RunRecalculation(RecalcContext &c, const QList<RecalcSection> &sections)
{
    RecalcRunResult result;
    QList<RecalcSection> ordered = sections;
    // The order is that of the enumeration, whatever the order of choice. Master Details, the last
    // of the captions, thus follows the absence and pay sections, whose rows it sums up and
    // copies.
    std::sort(ordered.begin(), ordered.end());
    for (RecalcSection s : ordered) {
        if (c.sectionStarted)
            c.sectionStarted(s);
        try {
            askCancel(c);
            switch (s) {
            case RecalcSection::Absences: RecalcAbsences(c); break;
            case RecalcSection::Accidents: RecalcAccidents(c); break;
            case RecalcSection::Employment: RecalcEmployment(c); break;
            case RecalcSection::PayHistory: RecalcPayHistory(c); break;
            case RecalcSection::Benefits: RecalcBenefits(c); break;
            case RecalcSection::TrainingPlans: RecalcTrainingPlans(c); break;
            case RecalcSection::ExitInterviews: RecalcExitInterviews(c); break;
            case RecalcSection::TimeSheets: RecalcTimeSheets(c); break;
            case RecalcSection::MasterDetails: RecalcMasterDetails(c, &result.employeeErrors); break;
            }
            // Reached only when the section ended without an exception, so a section is listed as
            // done, as failed or as the cancelled one.
            result.done << s;
        } catch (const RecalcCancelled &) {
            // A cancel ends the whole run, whereas any other error ends just its section. This
            // handler has to come before the one for std::exception, from which RecalcCancelled
            // derives; otherwise a cancel would be recorded as a failure and the next section
            // would start.
            result.cancelledIn = s;
            break;
        } catch (const DbError &e) {
            result.failed.append({s, e.message()});
        } catch (const std::exception &e) {
            result.failed.append({s, QString::fromUtf8(e.what())});
        }
    }
    return result;
}

void MarkServiceDaysSyncRun(const QString &globalIniFile, const QDate &today)
{
    IniFile ini(globalIniFile);
    const QString section = QStringLiteral("FileSyncOptions");
    // The number of options bounds the search: with 3, the entries Option1Calls to Option3Calls
    // are read. Without the entry it is 0 and nothing is written.
    const int options = ini.readInteger(section, QStringLiteral("Options"), 0);
    for (int i = 1; i <= options; ++i) {
        const QString option = QStringLiteral("Option") + QString::number(i);
        // The search does not stop at the first match, so every option that makes this call gets
        // its own LastRun date.
        if (ini.readString(section, option + QStringLiteral("Calls")).trimmed().compare(QLatin1String("SRVDYSUPD"), Qt::CaseInsensitive) == 0)
            ini.writeDate(section, option + QStringLiteral("LastRun"), today);
    }
}

bool RestrictToVisibleStaff(TdmEmpDts &dm, const QString &userCode, RecalcOptions &options)
{
    const EmployeeFilter visible = dm.BuildEmployeeFilter(QStringLiteral("select StaffNo from Master"), userCode);
    // On failure the options are left untouched. The caller must not start the run then, since an
    // empty visibleStaff would leave all employees in.
    if (!visible.ok)
        return false;
    // sectionFilter places this text inside StaffNo IN (...), so it has to select the staff number
    // alone. The values belong to the parameters named in the text and have to be passed on with
    // it.
    options.visibleStaff = visible.sql;
    options.visibleValues = visible.values;
    return true;
}
