/*
 * Reads and writes absence schemes across two databases: hr() holds the definitions, criteria and
 * allowance bands, emp() the members' figures, their history and the absences. Most saves open a
 * cached dataset through logged(), change it in memory and write it with ApplyAndLog. To close a
 * period, the rows of SchemeMembers get their carry forward from ApplyCarryForwardRule, and
 * RunEndOfPeriod files them as history before it moves the scheme's dates. A rolling report is
 * worked out afresh by BuildRollingRows and can be kept with SaveRollingHistory.
 */
#include "uAbsSchemes.h"

#include "Aliases.h"
#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "UnityId.h"
#include "d_EmpTrk.h"
#include "logfile.h"
#include "uAbsScheme.h"
#include "uConnections.h"
#include "uDateText.h"
#include "uSchemeFigures.h"
#include "uSettings.h"
#include "uSysNo.h"

#include <QObject>
#include <QSet>
#include <algorithm>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// Tables read here through this connection include tCmpASch, tCmpAAll, tCmpAValues, Label and
// Lookup. It is asked for on each call and not kept in a static.
Database &hr()
{
    return RequireSystemDatabase(aliases::VezozaVU());
}

// Holds master, Absence, absSchemes and absSchemesH. A query cannot join these with the scheme
// definitions of hr(), so code that needs both reads them one after the other.
Database &emp()
{
    return RequireSystemDatabase(aliases::Employee());
}

// Flags are kept as text. " true " counts as set, while null, an empty text and "1" all count as
// not set.
bool isTrue(const QVariant &v)
{
    return v.toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

// Null gives an invalid QDate, which callers pass on as "no date". A value with a time loses it:
// 31 March 23:30 becomes 31 March.
QDate day(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

// Unlike day(), this keeps the time of day. A plain date becomes midnight, and null stays invalid.
QDateTime moment(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime(v.toDate(), QTime(0, 0));
}

// Tolerates a column the result does not have, because the report columns come from the ini file
// and may name anything. Such a column shows as blank and does not stop the report.
QString text(const ResultSet &rs, int row, const QString &column)
{
    return column.isEmpty() || rs.columnIndex(column) < 0 ? QString() : rs.value(row, column).toString().trimmed();
}

// A cached, logged dataset over one table for the writes of a save, owned by `owner`: a save
// inside a change-log unit keeps its datasets until the unit commits.
Query *logged(QObject *owner, Database &db, TLogFile &log, const QString &sql, const QVariantMap &params, const QString &table,
              const QStringList &keys)
{
    // The owner deletes the query, so callers must not delete it, and must not use the pointer
    // once the owner is gone.
    auto *q = new Query(&db, owner);
    q->setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q->paramByName(it.key()).setValue(it.value());
    q->setCachedUpdates(true);
    q->setUpdateTable(table, keys);
    // Attached before the dataset opens, so that no edit by a caller can come ahead of it.
    AttachChangeLog(*q, log);
    q->open();
    return q;
}

// The join drops an absSchemes row whose staff number is not in master. master.* is taken whole
// because the ini file chooses the two report columns, and BuildRollingRows also needs nwte and
// the employment dates.
const QString memberSql = QStringLiteral(
    "select master.*, absSchemes.nextra, absSchemes.ncf, absSchemes.nallowance, absSchemes.ntaken, absSchemes.nremaining "
    "from master, absSchemes where absSchemes.ischemeid = :id "
    "and  master.staffno = absSchemes.staffno "
    "order by master.staffno");

// Fills only the identity and the two chosen columns. Figures, dates and type are left to the
// caller, since they come from different tables in each report.
SchemeReportRow personOf(const ResultSet &rs, int row, const SchemeReportFields &fields)
{
    SchemeReportRow r;
    r.staffNo = text(rs, row, QStringLiteral("staffno"));
    r.forenames = text(rs, row, QStringLiteral("forenames"));
    r.surname = text(rs, row, QStringLiteral("surname"));
    r.field1 = text(rs, row, fields.field1);
    r.field2 = text(rs, row, fields.field2);
    return r;
}

} } // namespace KESTRUM_UNITY_ID

// --- Names and captions ---------------------------------------------------------------------

SchemeReportFields ReadSchemeReportFields()
{
    // The file is read on each call, so a changed setting shows in the next report. The two names
    // are columns of master, looked up later by personOf().
    const IniFile ini(GlobalIniFileName());
    SchemeReportFields f;
    f.field1 = ini.readString(QStringLiteral("AbsScheme"), QStringLiteral("field1"), QStringLiteral("Division"));
    f.field2 = ini.readString(QStringLiteral("AbsScheme"), QStringLiteral("field2"), QStringLiteral("Department"));
    return f;
}

// Both sides are put in upper case, so the spelling of table and field does not matter. Without a
// label the null result becomes an empty text.
QString TableFieldCaption(const QString &table, const QString &field)
{
    const QVariant caption = KESTRUM_UNITY_ID::hr().scalar(
        QStringLiteral("select Caption from label where upper(tablename) = upper(:t) and upper(fieldname) = upper(:f)"),
        {{QStringLiteral("t"), table}, {QStringLiteral("f"), field}});
    return caption.toString().trimmed();
}

QString FieldNumberCaption(int fieldNo)
{
    // The data dictionary of this system lies on Vezoza-VU.
    const QVariant caption = KESTRUM_UNITY_ID::hr().scalar(QStringLiteral("Select Caption from Label where AField = :f"),
                                                           {{QStringLiteral("f"), fieldNo}});
    return caption.toString().trimmed();
}

// The row values are taken by position, so the order of the select list and that of the entry's
// members must change together.
QList<AbsenceSchemeEntry> ListAbsenceSchemes()
{
    const ResultSet rs =
        KESTRUM_UNITY_ID::hr().select(QStringLiteral("select ischemeid, ascheme, lrolling from tCmpASch order by AScheme"));
    QList<AbsenceSchemeEntry> list;
    for (const QVariantList &row : rs.rows)
        list << AbsenceSchemeEntry{row.value(0).toInt(), row.value(1).toString(), KESTRUM_UNITY_ID::isTrue(row.value(2))};
    return list;
}

// --- Set-up -------------------------------------------------------------------------------------

QStringList CriteriaFieldNames()
{
    return {QStringLiteral("ACategory"), QStringLiteral("AReason"), QStringLiteral("aabstype")};
}

QList<int> CriteriaFieldNumbers()
{
    return {307, 308, 321};
}

// Finds the entries of every list whose type starts with the prefix, ignoring case. The query sets
// no order, and an entry found in several of those lists comes back once.
QStringList PickListEntries(const QString &typePrefix)
{
    // The prefix is a pattern of its own: its wildcards are taken literally.
    QString pattern = typePrefix;
    // The backslash is doubled first; done last, it would also double the ones just put before %
    // and _. A prefix "a_b%" becomes "a\_b\%", and only the % added below works as a wildcard.
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('%'), QStringLiteral("\\%")).replace(QLatin1Char('_'), QStringLiteral("\\_"));
    const ResultSet rs = KESTRUM_UNITY_ID::hr().select(
        QStringLiteral("Select distinct AEntry from Lookup where upper(AType) like upper(:p) escape '\\'"),
        {{QStringLiteral("p"), pattern + QLatin1Char('%')}});
    QStringList entries;
    for (const QVariantList &row : rs.rows)
        entries << row.value(0).toString();
    return entries;
}

// Takes the whole list name, not a prefix. This matters for "popCategory_", which as a prefix
// would also bring in the categories of every typed list, such as "popCategory_Absence".
QStringList PickListEntriesOf(const QString &listName)
{
    const ResultSet rs = KESTRUM_UNITY_ID::hr().select(QStringLiteral("Select distinct AEntry from Lookup where upper(AType) = upper(:list)"),
                                                       {{QStringLiteral("list"), listName}});
    QStringList entries;
    for (const QVariantList &row : rs.rows)
        entries << row.value(0).toString();
    return entries;
}

QString UntypedCategoryList()
{
    // The dependent list's name is the button's name, "_" and the type: here no type.
    return QStringLiteral("popCategory_");
}

// Appends to what is already in rows, so it can be called once for each list, and the entries of
// the first list stay on top.
void AddCriteriaEntries(QList<CriteriaRow> &rows, const QStringList &entries, const QList<CriteriaRow> &stored)
{
    for (const QString &entry : entries) {
        if (entry.trimmed().isEmpty())
            continue;
        // Drops an entry that an earlier list has already supplied with the same spelling.
        if (std::any_of(rows.cbegin(), rows.cend(), [&](const CriteriaRow &r) { return r.value == entry; }))
            continue;
        // The tick comes from the stored criteria, compared without regard to case. An entry that
        // is not stored, or is stored unticked, starts unticked.
        const bool selected = std::any_of(stored.cbegin(), stored.cend(), [&](const CriteriaRow &s) {
            return s.selected && s.value.compare(entry, Qt::CaseInsensitive) == 0;
        });
        rows << CriteriaRow{entry, selected};
    }
}

// Builds the grid from the pick lists and uses the stored criteria only for the ticks. A stored
// value that no list offers gets no row, so saving these rows with SaveSchemeCriteria deletes it.
// An unknown field name gives an empty list.
QList<CriteriaRow> CriteriaRowsFor(const QString &fieldName, const QList<CriteriaRow> &stored)
{
    QStringList prefixes;
    if (fieldName.compare(QLatin1String("ACategory"), Qt::CaseInsensitive) == 0)
        prefixes = {QStringLiteral("Absence Category"), QStringLiteral("popCategory_Absence")};
    else if (fieldName.compare(QLatin1String("AReason"), Qt::CaseInsensitive) == 0)
        prefixes = {QStringLiteral("Absence Reason")};
    else if (fieldName.compare(QLatin1String("aabstype"), Qt::CaseInsensitive) == 0)
        prefixes = {QStringLiteral("Absence type")};
    QList<CriteriaRow> rows;
    for (const QString &prefix : std::as_const(prefixes))
        AddCriteriaEntries(rows, PickListEntries(prefix), stored);
    // Categories booked without an absence type go to "Absence Category"; a list named after
    // the empty type may still hold some added before.
    if (fieldName.compare(QLatin1String("ACategory"), Qt::CaseInsensitive) == 0)
        AddCriteriaEntries(rows, PickListEntriesOf(UntypedCategoryList()), stored);
    return rows;
}

// Returns unticked values as well as ticked ones; a caller that wants just the counted values must
// look at the flag.
QList<CriteriaRow> StoredCriteria(int schemeId)
{
    const ResultSet rs = KESTRUM_UNITY_ID::hr().select(
        QStringLiteral("SELECT AValue, aAllow FROM tCmpAValues where ischemeid = :id order by AValue"), {{QStringLiteral("id"), schemeId}});
    QList<CriteriaRow> rows;
    for (const QVariantList &row : rs.rows)
        rows << CriteriaRow{row.value(0).toString(), KESTRUM_UNITY_ID::isTrue(row.value(1))};
    return rows;
}

// Compares without regard to case: with A and B stored, the rows b, C and D give 2. It reads the
// table as it is now, so call it before the save.
int NewCriteriaCount(int schemeId, const QList<CriteriaRow> &rows)
{
    const QList<CriteriaRow> stored = StoredCriteria(schemeId);
    return int(std::count_if(rows.cbegin(), rows.cend(), [&](const CriteriaRow &r) {
        return std::none_of(stored.cbegin(), stored.cend(),
                            [&](const CriteriaRow &s) { return s.value.compare(r.value, Qt::CaseInsensitive) == 0; });
    }));
}

// Brings the stored values in line with the rows in three steps: delete what is no longer listed,
// update what is, append the rest. An empty list of rows therefore removes all criteria of the
// scheme.
void SaveSchemeCriteria(TLogFile &log, int schemeId, const QList<CriteriaRow> &rows, int firstKey, QObject *keepUntilCommit)
{
    QObject local;
    // Without keepUntilCommit the dataset goes when this function returns. A caller with a
    // change-log unit open passes an object that lives until its commit.
    QObject *owner = keepUntilCommit ? keepUntilCommit : &local;
    Database &db = KESTRUM_UNITY_ID::hr();
    auto q = KESTRUM_UNITY_ID::logged(owner, db, log, QStringLiteral("SELECT * FROM tCmpAValues where ischemeid = :id order by AValue"),
                                      {{QStringLiteral("id"), schemeId}}, QStringLiteral("tCmpAValues"),
                                      {QStringLiteral("ISCHEMEID"), QStringLiteral("IKEY")});
    // The stored values the grid no longer lists go first.
    q->first();
    // The cursor is moved on only when a record is kept. After a deletion the loop relies on
    // standing on the record that followed; calling next() there as well would skip one.
    while (!q->eof()) {
        const QString value = q->fieldByName(QStringLiteral("AValue")).asString();
        if (std::none_of(rows.cbegin(), rows.cend(), [&](const CriteriaRow &r) { return r.value == value; }))
            q->deleteRecord();
        else
            q->next();
    }
    for (const CriteriaRow &row : rows) {
        // A value found keeps its key and its stored spelling, and just the flag is written. The
        // search also finds rows appended earlier in this loop.
        if (q->locate(QStringLiteral("AValue"), row.value, loCaseInsensitive)) {
            q->edit();
        } else {
            q->append();
            q->fieldByName(QStringLiteral("ISCHEMEID")).setAsInteger(schemeId);
            // A caller that has reserved a block of numbers passes its first: with 500, two new
            // values get 500 and 501. With 0 a number is drawn from the counter for each new
            // value.
            q->fieldByName(QStringLiteral("IKEY")).setAsInteger(firstKey > 0 ? firstKey++ : NextSystemNumber(QStringLiteral("iUnique")));
            q->fieldByName(QStringLiteral("AValue")).setAsString(row.value);
        }
        // Written as text, in the form that isTrue() reads back.
        q->fieldByName(QStringLiteral("AALLOW")).setAsString(row.selected ? QStringLiteral("True") : QStringLiteral("False"));
        q->post();
    }
    // Up to here the deletions, edits and new rows are only cached. This call writes them and
    // records them in the log.
    log.ApplyAndLog(db, {q});
}

// Empties the two tables that hang on a scheme, its bands and its criteria. The tCmpASch row, the
// members' figures and the history are not touched, so the caller deals with those.
void DeleteSchemeChildren(TLogFile &log, int schemeId, QObject *keepUntilCommit)
{
    QObject local;
    QObject *owner = keepUntilCommit ? keepUntilCommit : &local;
    Database &db = KESTRUM_UNITY_ID::hr();
    const QStringList keys{QStringLiteral("ISCHEMEID"), QStringLiteral("IKEY")};
    auto bands = KESTRUM_UNITY_ID::logged(owner, db, log, QStringLiteral("SELECT * FROM tCmpAAll where ischemeid = :id"),
                                          {{QStringLiteral("id"), schemeId}}, QStringLiteral("tCmpAAll"), keys);
    auto values = KESTRUM_UNITY_ID::logged(owner, db, log, QStringLiteral("SELECT * FROM tCmpAValues where ischemeid = :id"),
                                           {{QStringLiteral("id"), schemeId}}, QStringLiteral("tCmpAValues"), keys);
    for (Query *q : {bands, values}) {
        q->first();
        // Tests for an empty dataset and not for its end, because each deletion shortens it until
        // nothing is left.
        while (!q->isEmpty())
            q->deleteRecord();
    }
    // Both datasets go in one call, so that bands and criteria are applied together.
    log.ApplyAndLog(db, {bands, values});
}

// Sorted by the start of service, so the bands come in the order in which an employee passes
// through them. The key read here is what SaveSchemeBand and DeleteSchemeBand use to find the band
// again.
QList<SchemeBand> ReadSchemeBands(int schemeId)
{
    const ResultSet rs = KESTRUM_UNITY_ID::hr().select(
        QStringLiteral("SELECT IKEY, IALLOWANCE, ISERVICEFROM, ISERVICETO FROM tCmpAAll where ischemeid = :id order by ISERVICEFROM"),
        {{QStringLiteral("id"), schemeId}});
    QList<SchemeBand> bands;
    for (const QVariantList &row : rs.rows)
        bands << SchemeBand{row.value(0).toInt(), row.value(1).toDouble(), row.value(2).toDouble(), row.value(3).toDouble()};
    return bands;
}

// A key of 0 means a new band, which gets its number here; other keys must exist in this scheme.
// Returns false, with nothing written, when the band has been removed in the meantime.
bool SaveSchemeBand(TLogFile &log, int schemeId, const SchemeBand &band)
{
    QObject holder;
    QObject *owner = &holder;
    Database &db = KESTRUM_UNITY_ID::hr();
    auto q = KESTRUM_UNITY_ID::logged(owner, db, log, QStringLiteral("SELECT * FROM tCmpAAll where ischemeid = :id order by ISERVICEFROM"),
                                      {{QStringLiteral("id"), schemeId}}, QStringLiteral("tCmpAAll"),
                                      {QStringLiteral("ISCHEMEID"), QStringLiteral("IKEY")});
    if (band.key == 0) {
        q->append();
        q->fieldByName(QStringLiteral("ISCHEMEID")).setAsInteger(schemeId);
        q->fieldByName(QStringLiteral("IKEY")).setAsInteger(NextSystemNumber(QStringLiteral("iUnique")));
    } else if (q->locate(QStringLiteral("IKEY"), band.key)) {
        q->edit();
    } else {
        return false;
    }
    // The figures are stored as given. Checking them, and the order of from and to, is the work of
    // CheckAllowanceInput on the typed texts before this call.
    q->fieldByName(QStringLiteral("IALLOWANCE")).setAsFloat(band.allowance);
    q->fieldByName(QStringLiteral("ISERVICEFROM")).setAsFloat(band.from);
    q->fieldByName(QStringLiteral("ISERVICETO")).setAsFloat(band.to);
    q->post();
    log.ApplyAndLog(db, {q});
    return true;
}

// The search is limited to the scheme's own bands. A key not found there ends the call quietly,
// with nothing written or logged.
void DeleteSchemeBand(TLogFile &log, int schemeId, int key)
{
    QObject holder;
    QObject *owner = &holder;
    Database &db = KESTRUM_UNITY_ID::hr();
    auto q = KESTRUM_UNITY_ID::logged(owner, db, log, QStringLiteral("SELECT * FROM tCmpAAll where ischemeid = :id"),
                                      {{QStringLiteral("id"), schemeId}}, QStringLiteral("tCmpAAll"),
                                      {QStringLiteral("ISCHEMEID"), QStringLiteral("IKEY")});
    if (!q->locate(QStringLiteral("IKEY"), key))
        return;
    q->deleteRecord();
    log.ApplyAndLog(db, {q});
}

// Checks the fields in the order allowance, from, to and stops at the first that fails. The index
// returned (0, 1 or 2) tells the caller which field the message is about. An empty field is no
// number and fails too.
AllowanceCheck CheckAllowanceInput(const QString &allowance, const QString &from, const QString &to)
{
    const QString values[] = {allowance, from, to};
    double numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = values[i].trimmed().toDouble(&ok);
        if (!ok)
            return {QStringLiteral("Please enter a valid number"), i};
    }
    // Equal years pass, so 2 to 2 is accepted, while 5 to 3 is refused with index 1, the from
    // field. The comparison comes after the loop because it needs both numbers converted.
    if (numbers[2] < numbers[1])
        return {QStringLiteral("The To year cannot be lesss than the from year."), 1};
    return {};
}

// --- The manager's figures ---------------------------------------------------------------------

QList<QPair<QString, int>> AssignedSchemes()
{
    // One pair for each assignment, so a person in two schemes appears twice. The sort by staffno
    // keeps the pairs of one person next to each other.
    const ResultSet rs = KESTRUM_UNITY_ID::emp().select(QStringLiteral("select staffno, ischemeid from absSchemes order by staffno,aName"));
    QList<QPair<QString, int>> list;
    for (const QVariantList &row : rs.rows)
        list << qMakePair(row.value(0).toString().trimmed(), row.value(1).toInt());
    return list;
}

// The work is done by the shared data module, which must exist by now. The test turns a missing
// one into a DbError that callers can report, in place of a call through a null pointer.
void RecalculateScheme(const QString &staffNo, int schemeId)
{
    if (!dmEmpTrk)
        throw DbError(QStringLiteral("The employee tracking data module is not open."));
    dmEmpTrk->RecalcSchemeAllowances(staffNo, schemeId);
}

// Works through the changes one at a time, and each removal is applied on its own, with no unit
// around them all. If one throws, the changes before it stay done and those after it are not
// started.
void ApplyAssignmentChanges(TLogFile &log, const QList<AssignmentChange> &changes, const std::function<void(const AssignmentChange &)> &step)
{
    QObject holder;
    QObject *owner = &holder;
    Database &db = KESTRUM_UNITY_ID::emp();
    for (const AssignmentChange &change : changes) {
        // Called before the work on a change, so a progress display names the one in hand. An
        // empty function is allowed.
        if (step)
            step(change);
        if (change.assigned) {
            // No row is added here for a new assignment; the whole of it is left to the
            // recalculation.
            RecalculateScheme(change.staffNo, change.schemeId);
            continue;
        }
        auto q = KESTRUM_UNITY_ID::logged(owner, db, log, QStringLiteral("select * from ABSSCHEMES where staffno = :s and ischemeid = :id"),
                                          {{QStringLiteral("s"), change.staffNo}, {QStringLiteral("id"), change.schemeId}},
                                          QStringLiteral("ABSSCHEMES"), {QStringLiteral("STAFFNO"), QStringLiteral("IKEY")});
        // Nothing stored means nothing to remove, and no empty set of changes is sent to the log.
        if (q->isEmpty())
            continue;
        while (!q->isEmpty())
            q->deleteRecord();
        log.ApplyAndLog(db, {q});
    }
}

// Gives the figures as last stored, without recalculating, and a null figure reads as 0. The unit
// is the caller's, because absSchemes is not asked for one. carryNext is left for
// ApplyCarryForwardRule to fill.
QList<SchemeReportRow> SchemeMembers(int schemeId, const SchemeReportFields &fields, const QString &unit)
{
    const ResultSet rs = KESTRUM_UNITY_ID::emp().select(KESTRUM_UNITY_ID::memberSql, {{QStringLiteral("id"), schemeId}});
    QList<SchemeReportRow> rows;
    for (int i = 0; i < rs.rows.size(); ++i) {
        SchemeReportRow r = KESTRUM_UNITY_ID::personOf(rs, i, fields);
        r.extra = rs.value(i, QStringLiteral("nextra")).toDouble();
        r.carried = rs.value(i, QStringLiteral("ncf")).toDouble();
        r.allowance = rs.value(i, QStringLiteral("nallowance")).toDouble();
        r.taken = rs.value(i, QStringLiteral("ntaken")).toDouble();
        r.remaining = rs.value(i, QStringLiteral("nremaining")).toDouble();
        r.type = unit;
        rows << r;
    }
    return rows;
}

// The names come in no set order, because the query has none.
QStringList HistoricalNames(int schemeId)
{
    const ResultSet rs = KESTRUM_UNITY_ID::emp().select(
        QStringLiteral("select distinct ahistname from absSchemesH where ischemeid = :id"), {{QStringLiteral("id"), schemeId}});
    QStringList names;
    for (const QVariantList &row : rs.rows)
        names << row.value(0).toString();
    return names;
}

// Selects by scheme and name, ignoring the case of the name. The figures are those filed when the
// period was closed or the rolling report was saved. People no longer in master drop out through
// the join.
QList<SchemeReportRow> HistoricalRows(int schemeId, const QString &name, const SchemeReportFields &fields)
{
    // The aliases hstart, hend and htype set the dates and type of the history apart from any
    // columns of the same name that master.* brings in.
    const ResultSet rs = KESTRUM_UNITY_ID::emp().select(
        QStringLiteral("select master.*, absSchemesH.nextra, absSchemesH.ncf, absSchemesH.nallowance, absSchemesH.ntaken, "
                       "absSchemesH.nremaining, absSchemesH.dstart as hstart, absSchemesH.dend as hend, absSchemesH.atype as htype "
                       "from master, absSchemesH where absSchemesH.ischemeid = :id and upper(ahistname) = upper(:name) "
                       "and  master.staffno = absSchemesh.staffno "
                       "order by master.staffno"),
        {{QStringLiteral("id"), schemeId}, {QStringLiteral("name"), name}});
    QList<SchemeReportRow> rows;
    for (int i = 0; i < rs.rows.size(); ++i) {
        SchemeReportRow r = KESTRUM_UNITY_ID::personOf(rs, i, fields);
        r.extra = rs.value(i, QStringLiteral("nextra")).toDouble();
        r.carried = rs.value(i, QStringLiteral("ncf")).toDouble();
        r.allowance = rs.value(i, QStringLiteral("nallowance")).toDouble();
        r.taken = rs.value(i, QStringLiteral("ntaken")).toDouble();
        r.remaining = rs.value(i, QStringLiteral("nremaining")).toDouble();
        r.start = KESTRUM_UNITY_ID::day(rs.value(i, QStringLiteral("hstart")));
        r.end = KESTRUM_UNITY_ID::day(rs.value(i, QStringLiteral("hend")));
        r.type = rs.value(i, QStringLiteral("htype")).toString().trimmed();
        rows << r;
    }
    return rows;
}

// Only the extra and carried amounts are written directly; the figures that depend on them are
// left to the recalculation.
void SetExtraAndCarryForward(TLogFile &log, const QString &staffNo, int schemeId, double extra, double carried)
{
    QObject holder;
    QObject *owner = &holder;
    Database &db = KESTRUM_UNITY_ID::emp();
    auto q = KESTRUM_UNITY_ID::logged(owner, db, log, QStringLiteral("select * from ABSSCHEMES where staffno = :s and ischemeid = :id"),
                                      {{QStringLiteral("s"), staffNo}, {QStringLiteral("id"), schemeId}}, QStringLiteral("ABSSCHEMES"),
                                      {QStringLiteral("STAFFNO"), QStringLiteral("IKEY")});
    if (!q->isEmpty()) {
        q->edit();
        q->fieldByName(QStringLiteral("NEXTRA")).setAsFloat(extra);
        q->fieldByName(QStringLiteral("NCF")).setAsFloat(carried);
        q->post();
        log.ApplyAndLog(db, {q});
    }
    // Comes after the save, so that it works from the new amounts. It also runs when the person
    // has no row for the scheme and nothing was saved.
    RecalculateScheme(staffNo, schemeId);
}

// An unknown id is reported by found being false, not by an exception, so callers must test it
// before using the rest.
SchemeDates ReadSchemeDates(int schemeId)
{
    const ResultSet rs = KESTRUM_UNITY_ID::hr().select(QStringLiteral("select * from tCmpASch where ischemeid = :id"),
                                                       {{QStringLiteral("id"), schemeId}});
    SchemeDates d;
    if (rs.isEmpty())
        return d;
    d.found = true;
    d.name = rs.value(0, QStringLiteral("ascheme")).toString();
    d.unit = rs.value(0, QStringLiteral("atype")).toString().trimmed();
    d.rolling = KESTRUM_UNITY_ID::isTrue(rs.value(0, QStringLiteral("lrolling")));
    d.carryOver = KESTRUM_UNITY_ID::isTrue(rs.value(0, QStringLiteral("lcarryover")));
    d.carryMax = rs.value(0, QStringLiteral("icarryforward")).toInt();
    d.length = rs.value(0, QStringLiteral("ilength")).toInt();
    d.periodUnit = rs.value(0, QStringLiteral("aperiod")).toString().trimmed();
    // Start and end keep their full date and time. RunEndOfPeriod writes these values to the
    // history and later looks for them there by equality, so cutting off the time could keep a
    // closed period from being recognised.
    d.start = KESTRUM_UNITY_ID::moment(rs.value(0, QStringLiteral("dstart")));
    d.end = KESTRUM_UNITY_ID::moment(rs.value(0, QStringLiteral("dend")));
    return d;
}

// Lists the absences of one person that overlap the period and are counted by the scheme. Throws
// when the scheme is gone, as without its settings there is no telling which absences count or in
// which unit.
QList<SchemeAbsence> SchemeAbsences(const QString &staffNo, int schemeId, const QDate &start, const QDate &end)
{
    const std::optional<AbsenceSchemeSettings> scheme = ReadAbsenceScheme(schemeId);
    if (!scheme)
        throw DbError(QStringLiteral("Unable to locate scheme"));
    Database &db = KESTRUM_UNITY_ID::emp();
    const QStringList counted = SchemeCountedValues(schemeId);
    const QStringList columns = db.columnNames(QStringLiteral("Absence"));
    // A column name cannot be bound as a parameter, so the configured name is exchanged for the
    // matching column of Absence, in the table's own spelling. If none matches, this throws before
    // any statement is built.
    const auto column = [&](const QString &name) {
        for (const QString &c : columns)
            if (c.compare(name, Qt::CaseInsensitive) == 0)
                return c;
        throw DbError(QStringLiteral("Absence has no column %1").arg(name));
    };
    // The counted column is looked up only when the scheme has counted values. With none, the
    // field name stays empty and a missing setting does not throw.
    SqlStatement statement =
        AbsenceOverlapSql(staffNo, counted.isEmpty() ? QString() : column(scheme->countedField), counted, start, end);
    statement.sql += QStringLiteral(" order by startdate");
    const QString valueField = SchemeValueField(scheme->unit);
    const ResultSet rs = db.select(statement.sql, statement.params);
    QList<SchemeAbsence> list;
    for (int i = 0; i < rs.rows.size(); ++i) {
        SchemeAbsence a;
        a.start = KESTRUM_UNITY_ID::day(rs.value(i, QStringLiteral("StartDate")));
        a.end = KESTRUM_UNITY_ID::day(rs.value(i, QStringLiteral("EndDate")));
        a.type = rs.value(i, QStringLiteral("aabstype")).toString();
        a.category = rs.value(i, QStringLiteral("ACategory")).toString();
        a.reason = rs.value(i, QStringLiteral("AReason")).toString();
        a.amount = rs.value(i, valueField).toDouble();
        // amount is the figure of the whole absence, and used is the share that falls to the
        // period. An absence that runs past either end therefore shows both.
        a.used = ProrateToPeriod(start, end, a.start, a.end, a.amount);
        list << a;
    }
    return list;
}

// --- End of period -------------------------------------------------------------------------------

double CarryForwardFor(bool carryOver, int maximum, double remaining)
{
    // With a maximum of 5, a remainder of 8 carries 5, one of 3 carries 3, and one of -2 carries
    // 0. Overdrawn days are thus not taken into the next period.
    if (!carryOver || remaining < 0)
        return 0;
    return maximum < remaining ? maximum : remaining;
}

// Sets carryNext in the caller's rows and returns copies of those that are overdrawn, so that the
// caller can show them. Without carry over the list is empty, even if some remainders are
// negative.
QList<SchemeReportRow> ApplyCarryForwardRule(QList<SchemeReportRow> &rows, bool carryOver, int maximum)
{
    QList<SchemeReportRow> negatives;
    for (SchemeReportRow &r : rows) {
        r.carryNext = CarryForwardFor(carryOver, maximum, r.remaining);
        if (carryOver && r.remaining < 0)
            negatives << r;
    }
    return negatives;
}

// Keeps the number of days, not the calendar dates. 1 January to 31 December 2023 is followed by 1
// January to 30 December 2024, because 2024 has one day more.
PeriodDates ProposeNextPeriod(const QDate &start, const QDate &end)
{
    return {end.addDays(1), end.addDays(1 + start.daysTo(end))};
}

// A scheme "Sick" for the year 2023 gives "Sick 01/23 to 12/23". The days are left out, so two
// periods within the same months get the same name.
QString HistoricalPeriodName(const QString &scheme, const QDate &start, const QDate &end)
{
    return scheme + QLatin1Char(' ') + start.toString(QStringLiteral("MM/yy")) + QStringLiteral(" to ")
           + end.toString(QStringLiteral("MM/yy"));
}

// Both dates are stored as midnight, and no other column is changed. A missing scheme throws,
// which RunEndOfPeriod turns into its DatesFailed outcome.
void WriteSchemeDates(TLogFile &log, int schemeId, const QDate &start, const QDate &end)
{
    QObject holder;
    QObject *owner = &holder;
    Database &db = KESTRUM_UNITY_ID::hr();
    auto q = KESTRUM_UNITY_ID::logged(owner, db, log, QStringLiteral("select * from tCmpASch where ischemeid = :id"),
                                      {{QStringLiteral("id"), schemeId}}, QStringLiteral("tCmpASch"),
                                      {QStringLiteral("ISCHEMEID"), QStringLiteral("ASCHEME")});
    if (q->isEmpty())
        throw DbError(QStringLiteral("Unable to locate scheme"));
    q->edit();
    q->fieldByName(QStringLiteral("dstart")).setAsDateTime(QDateTime(start, QTime(0, 0)));
    q->fieldByName(QStringLiteral("dend")).setAsDateTime(QDateTime(end, QTime(0, 0)));
    q->post();
    log.ApplyAndLog(db, {q});
}

// Works in two stages, since the data lies in two databases: first the history and the members'
// figures, then the new dates of the scheme. The outcome tells which stage failed. If only the
// dates failed, the run can be repeated without filing or carrying anything twice. The rows must
// already hold their carryNext.
EndOfPeriodResult RunEndOfPeriod(TLogFile &log, int schemeId, const QList<SchemeReportRow> &rows, const QString &historicalName,
                                 const QDate &nextStart, const QDate &nextEnd, const QDateTime &now,
                                 const std::function<void(const SchemeReportRow &)> &step)
{
    EndOfPeriodResult result;
    QObject holder;
    QObject *owner = &holder;
    // Read before anything is changed, because the history must show the period being closed and
    // not the next one.
    const SchemeDates scheme = ReadSchemeDates(schemeId);
    if (!scheme.found)
        return result;
    Database &db = KESTRUM_UNITY_ID::emp();
    const QVariantMap period{{QStringLiteral("id"), schemeId}, {QStringLiteral("s"), scheme.start}, {QStringLiteral("e"), scheme.end}};
    try {
        // A period saved already (a run whose dates could not be moved) is not saved or carried again.
        result.alreadyClosed =
            db.scalar(QStringLiteral("select count(*) from absSchemesH where ischemeid = :id and dstart = :s and dend = :e"), period).toInt() > 0;
        if (!result.alreadyClosed) {
            // The keys are drawn before the transaction, on the counter's own connection.
            int key = NextSystemNumbers(QStringLiteral("iUnique"), int(rows.size()));
            // Joins the history rows and the reset of the members' figures into one unit, ended by
            // commit(). The datasets belong to holder, which is declared outside the try block and
            // so outlives the unit.
            ChangeLogUnit unit(log, db);
            // The condition 1 = 0 opens the table with no rows, as this dataset is only used for
            // adding.
            auto history = KESTRUM_UNITY_ID::logged(owner, db, log, QStringLiteral("select * from absSchemesH where ischemeid = :id and 1 = 0"),
                                                    {{QStringLiteral("id"), schemeId}}, QStringLiteral("absSchemesH"),
                                                    {QStringLiteral("STAFFNO"), QStringLiteral("IKEY"), QStringLiteral("ISCHEMEID")});
            // Loaded once for the whole scheme; each person is then found in memory inside the
            // loop.
            auto current = KESTRUM_UNITY_ID::logged(owner, db, log, QStringLiteral("select * from ABSSCHEMES where ischemeid = :id"),
                                                    {{QStringLiteral("id"), schemeId}}, QStringLiteral("ABSSCHEMES"),
                                                    {QStringLiteral("STAFFNO"), QStringLiteral("IKEY")});
            // The run date is stored without its time.
            const QDateTime today(now.date(), QTime(0, 0));
            for (const SchemeReportRow &r : rows) {
                if (step)
                    step(r);
                history->append();
                // Fills the new history record by column name. IKEY takes the next number of the
                // block drawn above, one for each row: a block starting at 700 gives three rows
                // 700, 701 and 702.
                const auto set = [&](const char *f, const QVariant &v) { history->fieldByName(QLatin1String(f)).setValue(v); };
                set("STAFFNO", r.staffNo);
                set("IKEY", key++);
                set("ISCHEMEID", schemeId);
                set("ASCHEMENAME", scheme.name);
                set("ATYPE", scheme.unit);
                set("AHISTNAME", historicalName);
                set("NEXTRA", r.extra);
                set("NCF", r.carried);
                set("NALLOWANCE", r.allowance);
                set("NTAKEN", r.taken);
                set("NREMAINING", r.remaining);
                set("NCFNEXT", r.carryNext);
                set("DSTART", scheme.start);
                set("DEND", scheme.end);
                set("DRUNON", today);
                history->post();
                // Someone whose assignment was removed since the rows were read still gets a
                // history record but has no current row to reset.
                if (current->locate(QStringLiteral("staffno"), r.staffNo)) {
                    current->edit();
                    // Starts the new period: the extra amount applied to the old one only, and
                    // what was carried out of it becomes the amount carried in. A carryNext of 5
                    // is filed as NCFNEXT 5 and stands as NCF 5 in the current row.
                    current->fieldByName(QStringLiteral("NEXTRA")).setAsFloat(0);
                    current->fieldByName(QStringLiteral("NCF")).setAsFloat(r.carryNext);
                    current->post();
                }
            }
            // Both datasets are applied before the commit, so a person's amounts are not reset
            // without the period being filed.
            log.ApplyAndLog(db, {history, current});
            unit.commit();
        }
    } catch (const DbError &e) {
        // Returns before the dates are moved. The scheme then still shows the old period, and a
        // further run starts from it.
        result.outcome = EndOfPeriodResult::MembersFailed;
        result.error = e.message();
        return result;
    }
    try {
        // Stands outside the unit above, which belongs to the other database. It comes last,
        // because moving the dates first would lose the period that the history is matched by.
        WriteSchemeDates(log, schemeId, nextStart, nextEnd);
    } catch (const DbError &e) {
        // The members are already saved here. With the scheme's dates unchanged, the next run
        // finds their history records, sets alreadyClosed and goes straight to the dates.
        result.outcome = EndOfPeriodResult::DatesFailed;
        result.error = e.message();
        return result;
    }
    result.outcome = EndOfPeriodResult::Done;
    return result;
}

// --- Rolling report ------------------------------------------------------------------------------

RollingReport BuildRollingRows(const QString &schemeName, const QDate &end, const SchemeReportFields &fields,
                               const std::function<void(const SchemeReportRow &)> &step)
{
    // The report is returned with found false when the name is empty or has no scheme; callers
    // must check this before using the dates and rows.
    RollingReport report;
    report.scheme = schemeName;
    // A result that is not a number becomes 0 here, and the read that follows decides whether such
    // a scheme exists.
    report.schemeId = SchemeIdByName(schemeName).toInt();
    const SchemeDates scheme = ReadSchemeDates(report.schemeId);
    if (schemeName.isEmpty() || !scheme.found)
        return report;
    report.found = true;
    report.end = end;
    // Counted back from the chosen end by the scheme's length and unit. The start and end dates
    // stored with the scheme play no part in a rolling report.
    report.start = PeriodStartDate(scheme.length, scheme.periodUnit, end);
    // Only the exact text "Days" is taken as days. Everything else, an empty unit included, is
    // reported in hours, and the column to add up follows from the same choice.
    report.unit = scheme.unit == QLatin1String("Days") ? QStringLiteral("Days") : QStringLiteral("Hours");
    const QString valueField = report.unit == QLatin1String("Days") ? QStringLiteral("Ndays") : QStringLiteral("NHours");
    const std::optional<AbsenceSchemeSettings> settings = ReadAbsenceScheme(report.schemeId);
    const QString counted = settings ? settings->countedField : QString();
    // The ini file may name the column of master to pass as the leave date; with none named,
    // DateOfJoin is used.
    QString leaveField = IniFile(GlobalIniFileName()).readString(QStringLiteral("General"), QStringLiteral("LeaveDateField"));
    if (leaveField.isEmpty())
        leaveField = QStringLiteral("DateOfJoin");
    const ResultSet rs = KESTRUM_UNITY_ID::emp().select(KESTRUM_UNITY_ID::memberSql, {{QStringLiteral("id"), report.schemeId}});
    // A column that master does not have gives an invalid date, the same as an empty one, so a
    // wrong name in the ini file does not stop the report.
    const auto date = [&](int i, const QString &c) {
        return rs.columnIndex(c) < 0 ? QDate() : KESTRUM_UNITY_ID::day(rs.value(i, c));
    };
    for (int i = 0; i < rs.rows.size(); ++i) {
        SchemeReportRow r = KESTRUM_UNITY_ID::personOf(rs, i, fields);
        if (step)
            step(r);
        // Worked out for the rolling period. The nallowance that the query also brings is not
        // used, because it belongs to the stored figures of the scheme.
        r.allowance = CalcAbsenceSchemeAllowance(r.staffNo, report.schemeId, rs.value(i, QStringLiteral("nwte")).toDouble(), report.start,
                                                 end, date(i, leaveField), date(i, QStringLiteral("DateOfJoin")),
                                                 date(i, QStringLiteral("DateOfLeaving")), date(i, QStringLiteral("ContractEndDate")));
        r.taken = SumAbsenceInPeriod(r.staffNo, aliases::Employee(), counted, valueField, report.schemeId, report.start, end);
        // The remainder of the figures as shown (two decimals).
        r.remaining = QString::number(r.allowance, 'f', 2).toDouble() - QString::number(r.taken, 'f', 2).toDouble();
        // Every row carries the period and unit of the report. The extra, carried and carryNext
        // figures are not filled here, and SaveRollingHistory does not store them.
        r.start = report.start;
        r.end = end;
        r.type = report.unit;
        report.rows << r;
    }
    return report;
}

// Looks across all schemes and ignores case, so a name used by one scheme counts as taken for the
// others as well.
bool HistoricalNameInUse(const QString &name)
{
    return KESTRUM_UNITY_ID::emp()
               .scalar(QStringLiteral("select count(*) from absschemesH where upper(ahistname) = upper(:n)"), {{QStringLiteral("n"), name}})
               .toInt()
           > 0;
}

// Files the report as it was built, without calculating again, and returns the number of rows
// saved. Members' current figures and the scheme's dates stay as they are, unlike in
// RunEndOfPeriod.
int SaveRollingHistory(TLogFile &log, const RollingReport &report, const QString &name, const QDate &today)
{
    QObject holder;
    QObject *owner = &holder;
    // Leaves before any number is drawn, so an empty report or a blank name uses up none.
    if (report.rows.isEmpty() || name.trimmed().isEmpty())
        return 0;
    Database &db = KESTRUM_UNITY_ID::emp();
    // One block for all rows, drawn before the unit opens, in the same order as in RunEndOfPeriod.
    int key = NextSystemNumbers(QStringLiteral("iUnique"), int(report.rows.size()));
    ChangeLogUnit unit(log, db);
    auto history = KESTRUM_UNITY_ID::logged(owner, db, log, QStringLiteral("select * from absSchemesH where ischemeid = :id and 1 = 0"),
                                            {{QStringLiteral("id"), report.schemeId}}, QStringLiteral("absSchemesH"),
                                            {QStringLiteral("STAFFNO"), QStringLiteral("IKEY"), QStringLiteral("ISCHEMEID")});
    for (const SchemeReportRow &r : report.rows) {
        history->append();
        // Allowance and taken are stored with two decimals because the remainder was formed from
        // the figures so rounded. 10.456 and 3.333 are stored as 10.46 and 3.33, which agrees with
        // a remainder of 7.13.
        const auto set = [&](const char *f, const QVariant &v) { history->fieldByName(QLatin1String(f)).setValue(v); };
        set("STAFFNO", r.staffNo);
        set("IKEY", key++);
        set("ATYPE", r.type);
        set("ISCHEMEID", report.schemeId);
        set("ASCHEMENAME", report.scheme);
        set("AHISTNAME", name);
        set("NALLOWANCE", QString::number(r.allowance, 'f', 2).toDouble());
        set("NTAKEN", QString::number(r.taken, 'f', 2).toDouble());
        set("NREMAINING", r.remaining);
        set("DSTART", QDateTime(report.start, QTime(0, 0)));
        set("DEND", QDateTime(report.end, QTime(0, 0)));
        set("DRUNON", QDateTime(today, QTime(0, 0)));
        history->post();
    }
    log.ApplyAndLog(db, {history});
    unit.commit();
    return int(report.rows.size());
}

// Removes the named period for the listed people only, one record for each staff number found;
// numbers without a record are passed over. The current figures are not changed back.
void RemoveHistoricalPeriod(TLogFile &log, int schemeId, const QString &name, const QStringList &staffNos)
{
    QObject holder;
    QObject *owner = &holder;
    Database &db = KESTRUM_UNITY_ID::emp();
    auto q = KESTRUM_UNITY_ID::logged(owner, db, log,
                                      QStringLiteral("select * from absSchemesH where ischemeid = :id and upper(ahistname) = upper(:n)"),
                                      {{QStringLiteral("id"), schemeId}, {QStringLiteral("n"), name}}, QStringLiteral("absSchemesH"),
                                      {QStringLiteral("STAFFNO"), QStringLiteral("IKEY"), QStringLiteral("ISCHEMEID")});
    for (const QString &staffNo : staffNos)
        if (q->locate(QStringLiteral("staffno"), staffNo))
            q->deleteRecord();
    log.ApplyAndLog(db, {q});
}

// Explains one person's allowance line by line. It passes the same arguments as BuildRollingRows,
// so the lines describe the figure shown in the rolling report.
CalculationTrace SchemeCalculationTrace(const QString &staffNo, const QString &schemeName, const QDate &end)
{
    CalculationTrace trace;
    const int schemeId = SchemeIdByName(schemeName).toInt();
    // Written before the scheme is checked, so even a failed trace shows which name was asked for
    // and which id it led to.
    trace.lines << QStringLiteral("Absence Scheme:") + schemeName << QStringLiteral("Absence Scheme ID:") + QString::number(schemeId);
    const SchemeDates scheme = ReadSchemeDates(schemeId);
    if (schemeName.isEmpty() || !scheme.found)
        return trace;
    trace.found = true;
    const ResultSet rs = KESTRUM_UNITY_ID::emp().select(QStringLiteral("select * from master where staffno = :s"),
                                                        {{QStringLiteral("s"), staffNo}});
    // The scheme exists but the person does not: found stays true, and employee is left as it was.
    if (rs.isEmpty())
        return trace;
    QString leaveField = IniFile(GlobalIniFileName()).readString(QStringLiteral("General"), QStringLiteral("LeaveDateField"));
    if (leaveField.isEmpty())
        leaveField = QStringLiteral("DateOfJoin");
    const auto date = [&](const QString &c) { return rs.columnIndex(c) < 0 ? QDate() : KESTRUM_UNITY_ID::day(rs.value(0, c)); };
    const QDate start = PeriodStartDate(scheme.length, scheme.periodUnit, end);
    // The returned allowance is not needed here; the call is made for the lines it adds to the
    // trace.
    CalcAbsenceSchemeAllowance(staffNo, schemeId, rs.value(0, QStringLiteral("nwte")).toDouble(), start, end, date(leaveField),
                               date(QStringLiteral("DateOfJoin")), date(QStringLiteral("DateOfLeaving")),
                               date(QStringLiteral("ContractEndDate")), &trace.lines);
    trace.employee = staffNo + QStringLiteral(" - ") + rs.value(0, QStringLiteral("forenames")).toString().trimmed() + QLatin1Char(' ')
                     + rs.value(0, QStringLiteral("surname")).toString().trimmed();
    return trace;
}

// --- E-mail and matrix ---------------------------------------------------------------------------

QString PadRight(const QString &text, int width)
{
    // Text that is too long is left whole and not cut, so it pushes the rest of its line to the
    // right. "abc" with a width of 5 gets two blanks.
    return text.size() >= width ? text : text + QString(width - text.size(), QLatin1Char(' '));
}

// The first five cells are 20 wide and the rest 10, which suits a matrix row: five texts about the
// person, then the figures. Five texts and three figures give 130 characters before the line end.
QString EmailLine(const QStringList &cells)
{
    QString line;
    for (int i = 0; i < cells.size(); ++i)
        line += PadRight(cells.at(i), i < 5 ? 20 : 10);
    return line + QStringLiteral("\n\r");
}

// A shorter layout that picks cells 4, 1 and 2, in that order, and then 5 to 8. With no text too
// long, it is 100 characters wide before the line end.
QString EmailLineAlternative(const QStringList &cells)
{
    // A cell beyond the end counts as empty and is padded, so the columns stay in line when a row
    // is short.
    const auto cell = [&](int i) { return i < cells.size() ? cells.at(i) : QString(); };
    QString line = PadRight(cell(4), 20) + PadRight(cell(1), 20) + PadRight(cell(2), 20);
    for (int i = 5; i <= 8; ++i)
        line += PadRight(cell(i), 10);
    return line + QStringLiteral("\n\r");
}

// Adds one scheme's three figures to a table with one row for each person. column is the place of
// the first figure; it has to be 5 or more, since cells 0 to 4 hold the person. Successive schemes
// go to 5, 8, 11 and so on.
void MergeIntoMatrix(QList<QStringList> &matrix, int column, const QList<SchemeReportRow> &rows)
{
    for (const SchemeReportRow &r : rows) {
        // People are matched by staff number, so someone in several schemes stays on one row.
        auto found = std::find_if(matrix.begin(), matrix.end(), [&](const QStringList &m) { return !m.isEmpty() && m.first() == r.staffNo; });
        if (found == matrix.end()) {
            matrix << QStringList{r.staffNo, r.forenames, r.surname, r.field1, r.field2};
            // Adding a row can move the list's storage, so the iterator is taken afresh and not
            // kept from the search.
            found = matrix.end() - 1;
        }
        // Fills the gap for someone who first turns up in a later scheme. Added at column 8, the
        // row gets blanks in 5 to 7 and then its own figures.
        while (found->size() < column + 3)
            *found << QString();
        (*found)[column] = QString::number(r.allowance, 'f', 2);
        (*found)[column + 1] = QString::number(r.taken, 'f', 2);
        (*found)[column + 2] = QString::number(r.remaining, 'f', 2);
    }
    // People who are not in this scheme get blanks as well, so that all rows reach the same width
    // before the next call.
    for (QStringList &m : matrix)
        while (m.size() < column + 3)
            m << QString();
}

// --- Update past absences ------------------------------------------------------------------------

double HoursPerDay(bool useWte, double wte, double contractualHours, double hoursPerWeek, bool includeWeekends)
{
    // Contractual hours are scaled up to full time: 20 hours at a wte of 0.5 count as 40 a week,
    // which is 8 a day over five days. A wte of zero or less is treated as 1, which avoids
    // dividing by it.
    const double w = useWte && wte > 0 ? wte : 1;
    // The company's weekly hours stand in when the person has none of their own, and are not
    // scaled by the wte.
    const double weekly = contractualHours > 0 ? contractualHours / w : hoursPerWeek;
    double perDay = weekly / (includeWeekends ? 7 : 5);
    // With no weekly hours at all, a day counts as one hour, because UpdatePastAbsences divides by
    // this result.
    if (perDay <= 0)
        perDay = 1;
    // Cuts to two decimals and does not round: 37 hours over seven days are 5.2857 and give 5.28.
    return TruncToInt(perDay * 100) / 100.0;
}

// Runs in two passes: the first fills in missing absence types, the second works out hours and
// days, which depend on the type. An error in the first pass ends the run, while one in the second
// is handed to failed and the run goes on. The statements are executed directly, without the
// change log.
void UpdatePastAbsences(bool useWte, const std::function<void(const QString &, const QString &)> &progress,
                        const std::function<void(const QString &, const QString &)> &failed)
{
    Database &db = KESTRUM_UNITY_ID::emp();
    const ResultSet schemes = KESTRUM_UNITY_ID::hr().select(QStringLiteral("Select ischemeid, ascheme, atype, LINCLUDEWEEKENDS FROM TCMPHSCH"));
    for (const QVariantList &s : schemes.rows) {
        if (progress)
            progress(QStringLiteral("Update Types"), s.value(1).toString());
        // Touches only absences with no type yet, so types already set are kept and a second run
        // finds only what is still open.
        db.execute(QStringLiteral("update absence set atype = :t\n"
                                  "where atype is null and staffno in (select staffno from master where ischemeid = :id)"),
                   {{QStringLiteral("t"), s.value(2)}, {QStringLiteral("id"), s.value(0)}});
    }
    // Read once, since it is the same for every employee.
    const double hoursPerWeek = KESTRUM_UNITY_ID::hr().scalar(QStringLiteral("select HoursPerWeek from compinfo")).toDouble();
    const ResultSet employees = db.select(QStringLiteral("Select * from master"));
    for (int i = 0; i < employees.rows.size(); ++i) {
        const QString staffNo = employees.value(i, QStringLiteral("staffno")).toString();
        if (progress)
            progress(QStringLiteral("Update Employees"), employees.value(i, QStringLiteral("forenames")).toString().trimmed()
                                                             + QLatin1Char(' ') + employees.value(i, QStringLiteral("surname")).toString().trimmed());
        // An employee whose holiday scheme is gone is computed without weekends.
        bool weekends = false;
        // A null scheme would read as 0 here, so the loop below also tests for null before it
        // compares the ids.
        const int schemeId = employees.value(i, QStringLiteral("ischemeid")).toInt();
        for (const QVariantList &s : schemes.rows)
            if (!employees.value(i, QStringLiteral("ischemeid")).isNull() && s.value(0).toInt() == schemeId)
                weekends = KESTRUM_UNITY_ID::isTrue(s.value(3));
        const double h = HoursPerDay(useWte, employees.value(i, QStringLiteral("nwte")).toDouble(),
                                     employees.value(i, QStringLiteral("ContractualHours")).toDouble(), hoursPerWeek, weekends);
        // The type says which unit dayslost is in; that column is copied and the other converted.
        // With 8 hours a day, 16 of type HOURS become 2 days, and 2 of type DAYS become 16 hours.
        // Absences of any other type are left alone.
        const struct
        {
            const char *set;
            const char *unit;
            bool withH;
        } statements[] = {{"update absence set nhours = dayslost", "HOURS", false},
                          {"update absence set ndays = dayslost / :h", "HOURS", true},
                          {"update absence set ndays = dayslost", "DAYS", false},
                          {"update absence set nhours = dayslost * :h", "DAYS", true}};
        for (const auto &st : statements) {
            const QString sql = QLatin1String(st.set) + QStringLiteral("\nwhere upper(atype) = :unit and staffno  = :s");
            QVariantMap params{{QStringLiteral("unit"), QString::fromLatin1(st.unit)}, {QStringLiteral("s"), staffNo}};
            // Bound only for the statements that contain :h, the two that convert.
            if (st.withH)
                params.insert(QStringLiteral("h"), h);
            // Each statement has its own try, so a failure costs just that one update. The message
            // and the SQL go to the caller, and the remaining statements and employees still get
            // their turn.
            try {
                db.execute(sql, params);
            } catch (const DbError &e) {
                if (failed)
                    failed(e.message(), sql);
            }
        }
    }
}
