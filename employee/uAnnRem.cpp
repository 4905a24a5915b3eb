/*
 * Raises reminder rows in AnnRem for the days on which defined anniversaries of employees' dates
 * fall, and reads and changes both the definitions and those rows. At start-up
 * RunAnniversaryStartCheck reads the definitions, picks the first day to cover and hands both to
 * ScanAnniversaryReminders, which asks the date rules for the matching days and fills in the note
 * text. Writes are posted to a cached query and sent by ApplyAndLog, so a post without that call
 * does not reach the database. Staff numbers are trimmed before they are compared, because the
 * visible staff and the duplicate check match by exact text.
 */
#include "uAnnRem.h"

#include "Database.h"
#include "IniFile.h"
#include "Query.h"
#include "UnityId.h"
#include "logfile.h"
#include "uEmpLst.h"
#include "uSettings.h"
#include "uSysNo.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>

namespace { namespace KESTRUM_UNITY_ID {

// The scan stores this text, CountNewReminders looks for it and ReminderStatusChoices offers it,
// so the three must keep sharing one constant.
const QString kNew = QStringLiteral("New");

QString dmy(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// A dataset whose change-log lines name the data module and query that keep its rows, as the
// audit file names every other dataset: reminders in the history data module, definitions in
// the global one.
struct NamedQuery
{
    NamedQuery(const char *owner, const char *name)
    {
        holder.setObjectName(QLatin1String(owner));
        query.setObjectName(QLatin1String(name));
    }
    // Must stay declared before query, which is built with its address; members are destroyed in
    // reverse order, so the query also goes first.
    QObject holder;
    Query query{&holder};
};

// A dataset over AnnRem that writes its cached rows with one change-log line each.
void prepareAnnRem(Query &q, Database &employee, const QString &sql, const QVariantMap &params, TLogFile &log)
{
    q.setDatabase(&employee);
    q.setSql(sql);
    // The values are bound by name, so the SQL has to be set before this loop and each key in
    // params must match a parameter in it.
    for (auto it = params.begin(); it != params.end(); ++it)
        q.paramByName(it.key()).setValue(it.value());
    q.setCachedUpdates(true);
    q.setUpdateTable(QStringLiteral("AnnRem"), {QStringLiteral("STAFFNO"), QStringLiteral("IKEY")});
    AttachChangeLog(q, log);
    q.open();
}

} } // namespace KESTRUM_UNITY_ID

QDate AnniversaryInYear(const QDate &base, int year)
{
    if (!base.isValid())
        return {};
    // Only 29 February needs a substitute day: base 29/02/2020 gives 28/02/2023 but 29/02/2024.
    // Without this the QDate for 2023 would be invalid and that year would have no anniversary.
    if (base.month() == 2 && base.day() == 29 && !QDate::isLeapYear(year))
        return QDate(year, 2, 28);
    return QDate(year, base.month(), base.day());
}

QList<QDate> AnniversaryDaysInWindow(const QDate &base, const QDate &day, int days, const QString &type, int years)
{
    QList<QDate> hits;
    if (!base.isValid() || !day.isValid())
        return hits;
    const bool onceOff = type.trimmed().toUpper() == QStringLiteral("ONCE OFF");
    // Both ends count, so days = 0 still tests the first day, and a negative number is treated as
    // 0.
    for (int i = 0; i <= std::max(days, 0); ++i) {
        const QDate w = day.addDays(i);
        // The anniversary is worked out for the year of each tested day, so a window may cross New
        // Year. With base 03/01/2000, day 30/12/2023 and days 5, the hit is 03/01/2024 at i = 4.
        if (AnniversaryInYear(base, w.year()) != w)
            continue;
        // Any type text other than "ONCE OFF" recurs yearly. In the example above a once-off
        // definition fires only if years is 24, since 2024 - 2000 = 24.
        if (onceOff && w.year() - base.year() != years)
            continue;
        hits << w;
    }
    return hits;
}

int AnniversaryYears(const QDate &base, const QDate &event)
{
    if (!base.isValid() || !event.isValid())
        return 0;
    // Ordering the two dates first keeps the result from going negative when the event lies before
    // the base date.
    const QDate &from = std::min(base, event);
    const QDate &to = std::max(base, event);
    // The difference in years is one too many until the anniversary is reached: 10/06/2000 to
    // 09/06/2020 starts at 20 and becomes 19. From 29/02/2020 to 28/02/2021 it stays 1, because
    // the substitute day counts as the anniversary.
    int years = to.year() - from.year();
    // Not yet a whole year when the later date comes before the earlier's day in its year.
    if (AnniversaryInYear(from, to.year()) > to)
        --years;
    return years;
}

QString FillReminderNotes(const QString &notes, const QDate &base, const QDate &event, const QString &forenames,
                          const QString &surname)
{
    QString text = notes;
    const auto put = [&text](const char *variable, const QString &value) {
        // The variable is escaped so that it matches as literal text, and every occurrence in the
        // note is replaced, not just the first.
        text.replace(QRegularExpression(QRegularExpression::escape(QLatin1String(variable)),
                                        QRegularExpression::CaseInsensitiveOption),
                     value);
    };
    // "%AnnDATE%" before "%DATE%" would not matter (the "%" delimits), kept in the stored order.
    put("%Year%", QString::number(AnniversaryYears(base, event)));
    put("%DATE%", KESTRUM_UNITY_ID::dmy(event));
    put("%AnnDATE%", KESTRUM_UNITY_ID::dmy(base));
    // The name goes in last, so text in it that happens to look like one of the other variables is
    // left as it is.
    put("%Emp%", forenames + QLatin1Char(' ') + surname);
    return text;
}

QDate AnniversaryScanStart(const QDate &lastScan, const QDate &today)
{
    // With today 20/06, a last scan on 01/06 gives 06/06, while one on 18/06 gives 18/06. A last
    // scan later than today is returned unchanged, and the scan then has an empty range and
    // creates nothing.
    const QDate earliest = today.addDays(-14);
    if (!lastScan.isValid() || lastScan < earliest)
        return earliest;
    return lastScan;
}

QStringList ReminderStatusChoices(const QStringList &extra)
{
    QStringList list{KESTRUM_UNITY_ID::kNew, QStringLiteral("Waiting"), QStringLiteral("See Details"), QStringLiteral("Finished")};
    // Extra texts are compared exactly, so one that differs from a built-in status only in case is
    // added as its own choice; empty and repeated ones are dropped.
    for (const QString &s : extra)
        if (!s.isEmpty() && !list.contains(s))
            list << s;
    list.sort();
    return list;
}

QStringList ExtraReminderStatuses()
{
    QStringList list;
    const IniFile ini(QStringLiteral("Reraru.Ini"));
    // Reading stops at the first gap in the numbering, so keys 0, 1 and 3 yield two texts. An
    // empty value does not end the loop; ReminderStatusChoices drops it later.
    for (int i = 0; ini.valueExists(QStringLiteral("Annstatus"), QString::number(i)); ++i)
        list << ini.readString(QStringLiteral("Annstatus"), QString::number(i));
    return list;
}

QList<AnnDefinition> ReadAnnDefinitions(Database &vezoza)
{
    const ResultSet rs = vezoza.select(QStringLiteral("SELECT * FROM AnnReminders ORDER BY AName"));
    QList<AnnDefinition> list;
    for (int r = 0; r < rs.rows.size(); ++r) {
        AnnDefinition d;
        d.name = rs.value(r, QStringLiteral("ANAME")).toString();
        d.key = rs.value(r, QStringLiteral("IKEY")).toInt();
        // Trimmed because the scan compares this name with the column names of Master. The type is
        // kept as stored, since AnniversaryDaysInWindow trims it itself.
        d.dateField = rs.value(r, QStringLiteral("ADATEFIELD")).toString().trimmed();
        d.type = rs.value(r, QStringLiteral("ATYPE")).toString();
        d.days = rs.value(r, QStringLiteral("IDAYS")).toInt();
        d.years = rs.value(r, QStringLiteral("IYEARS")).toInt();
        d.notes = rs.value(r, QStringLiteral("MNOTES")).toString();
        list << d;
    }
    return list;
}

int ScanAnniversaryReminders(Database &employee, const QList<AnnDefinition> &definitions, const QDate &from,
                             const QDate &to, TLogFile &log, const ReminderScanProgress &progress)
{
    if (definitions.isEmpty() || !from.isValid() || to < from)
        return 0;
    const QStringList masterColumns = employee.columnNames(QStringLiteral("Master"));
    // Reminders already raised: definition key, staff number, event day.
    QSet<QString> existing;
    const ResultSet have = employee.select(QStringLiteral("SELECT StaffNo, IAnnKey, DEvent FROM AnnRem"));
    // The insert below and the lookup in the scan must build this key alike. The trimmed staff
    // number and the ISO day make stored rows and computed days comparable, for example
    // "7|1001|2024-06-20".
    const auto seenKey = [](int def, const QString &staffNo, const QDate &day) {
        return QString::number(def) + QLatin1Char('|') + staffNo.trimmed() + QLatin1Char('|') + day.toString(Qt::ISODate);
    };
    for (const QVariantList &row : have.rows)
        existing.insert(seenKey(row.value(1).toInt(), row.value(0).toString(), row.value(2).toDate()));

    KESTRUM_UNITY_ID::NamedQuery named("dmEmpHst", "qryEmpRem");
    Query &rows = named.query;
    // The condition 1 = 0 opens the dataset with no rows, so it holds just the reminders appended
    // here and its record count is the number created.
    KESTRUM_UNITY_ID::prepareAnnRem(rows, employee, QStringLiteral("SELECT * FROM AnnRem WHERE 1 = 0"), {}, log);
    // Days from the first to the last scan day; each definition adds its own lead time. From 06/06
    // to 20/06 is 14, and with 7 days ahead the window runs to 27/06.
    const int span = int(from.daysTo(to));
    // The progress runs over every employee for every definition.
    const int employees = progress ? employee.scalar(QStringLiteral("SELECT count(*) FROM Master")).toInt() : 0;
    const int count = employees * int(definitions.size());
    int position = 0;
    for (const AnnDefinition &def : definitions) {
        // Employees without the date, or a definition without its column, are passed over.
        const auto nextDefinition = qScopeGuard([&position, end = position + employees] { position = end; });
        // The comparison ignores case, and the catalogue's own spelling is what goes into the SQL.
        const auto column = std::find_if(masterColumns.begin(), masterColumns.end(), [&def](const QString &c) {
            return c.compare(def.dateField, Qt::CaseInsensitive) == 0;
        });
        if (def.dateField.isEmpty() || column == masterColumns.end())
            continue;
        // The column name comes from the catalogue of Master, never from free text.
        const ResultSet emps = employee.select(QStringLiteral("SELECT StaffNo, Forenames, Surname, %1 FROM Master WHERE %1 IS NOT NULL")
                                                   .arg(*column));
        for (const QVariantList &e : emps.rows) {
            const QString staffNo = e.value(0).toString().trimmed();
            if (progress)
                progress(def.name, staffNo, ++position, count);
            const QDate base = e.value(3).toDate();
            for (const QDate &w : AnniversaryDaysInWindow(base, from, span + def.days, def.type, def.years)) {
                const QString seen = seenKey(def.key, staffNo, w);
                if (existing.contains(seen))
                    continue;
                // Recorded at once, so a second match for the same definition key, employee and
                // day within this run is skipped as well, although the cached rows are not yet in
                // the database.
                existing.insert(seen);
                rows.append();
                rows.fieldByName(QStringLiteral("STAFFNO")).setAsString(staffNo);
                rows.fieldByName(QStringLiteral("IKEY")).setValue(NextSystemNumber(QStringLiteral("iUnique")));
                rows.fieldByName(QStringLiteral("IANNKEY")).setValue(def.key);
                rows.fieldByName(QStringLiteral("ANAME")).setAsString(def.name);
                // Only the first 20 characters of the type are kept in the reminder; the
                // definition retains the full text.
                rows.fieldByName(QStringLiteral("ATYPE")).setAsString(def.type.left(20));
                rows.fieldByName(QStringLiteral("ASTATUS")).setAsString(KESTRUM_UNITY_ID::kNew);
                rows.fieldByName(QStringLiteral("DEVENT")).setAsDate(w);
                rows.fieldByName(QStringLiteral("DORIG")).setAsDate(base);
                rows.fieldByName(QStringLiteral("MNOTES"))
                    .setAsString(FillReminderNotes(def.notes, base, w, e.value(1).toString().trimmed(), e.value(2).toString().trimmed()));
                rows.post();
            }
        }
    }
    const int created = rows.recordCount();
    // All definitions' rows are sent together after the loop, so an exception during the scan
    // leaves none of them applied.
    if (created > 0)
        log.ApplyAndLog(employee, {&rows});
    return created;
}

QSet<QString> StaffVisibleToUser(Database &employee)
{
    const SqlStatement statement = ApplyEmployeeFilter(QStringLiteral("select StaffNo from Master"));
    QSet<QString> staff;
    // The filter supplies both the SQL and its parameters, so they have to be passed on together.
    for (const QVariantList &row : employee.select(statement.sql, statement.params).rows)
        staff.insert(row.value(0).toString().trimmed());
    return staff;
}

QMap<int, int> CountNewReminders(Database &employee, const QSet<QString> &visible)
{
    // The join leaves out reminders whose staff number is no longer in Master. The status is
    // compared in upper case on both sides, so its stored case does not matter.
    const ResultSet rs = employee.select(QStringLiteral("SELECT AnnRem.IAnnKey, Master.StaffNo FROM AnnRem, Master "
                                                       "WHERE Master.StaffNo = AnnRem.StaffNo AND upper(AnnRem.AStatus) = :s"),
                                         {{QStringLiteral("s"), KESTRUM_UNITY_ID::kNew.toUpper()}});
    QMap<int, int> counts;
    // A definition without visible new reminders has no entry in the map, rather than an entry of
    // 0.
    for (const QVariantList &row : rs.rows)
        if (visible.contains(row.value(1).toString().trimmed()))
            ++counts[row.value(0).toInt()];
    return counts;
}

QList<ReminderDetail> ReadReminderDetails(Database &employee, int definitionKey, const QSet<QString> &visible)
{
    const ResultSet rs = employee.select(
        QStringLiteral("SELECT Master.StaffNo, Master.Forenames, Master.Surname, AnnRem.DEvent, AnnRem.AStatus, AnnRem.MNotes,"
                       " AnnRem.IKey FROM AnnRem, Master WHERE AnnRem.IAnnKey = :k AND Master.StaffNo = AnnRem.StaffNo"
                       " AND upper(AnnRem.AStatus) <> :f ORDER BY AnnRem.DEvent DESC"),
        {{QStringLiteral("k"), definitionKey}, {QStringLiteral("f"), QStringLiteral("FINISHED")}});
    QList<ReminderDetail> list;
    for (const QVariantList &row : rs.rows) {
        ReminderDetail d;
        d.staffNo = row.value(0).toString().trimmed();
        // Visibility is checked here and not in the SQL, on the trimmed number, as the entries of
        // the set are trimmed too.
        if (!visible.contains(d.staffNo))
            continue;
        d.forenames = row.value(1).toString().trimmed();
        d.surname = row.value(2).toString().trimmed();
        d.event = row.value(3).toDate();
        d.status = row.value(4).toString().trimmed();
        d.notes = row.value(5).toString();
        d.key = row.value(6).toInt();
        list << d;
    }
    return list;
}

void UpdateReminderRow(Database &employee, const QString &staffNo, int key, const QString &column, const QString &value,
                       TLogFile &log)
{
    KESTRUM_UNITY_ID::NamedQuery named("dmEmpHst", "qryEmpRem");
    Query &q = named.query;
    KESTRUM_UNITY_ID::prepareAnnRem(q, employee, QStringLiteral("SELECT * FROM AnnRem WHERE StaffNo = :s AND IKey = :k"),
                                    {{QStringLiteral("s"), staffNo}, {QStringLiteral("k"), key}}, log);
    // A reminder that no longer exists is passed over silently: nothing is written or logged, and
    // the caller is not told.
    if (q.isEmpty())
        return;
    q.edit();
    q.fieldByName(column).setAsString(value);
    q.post();
    log.ApplyAndLog(employee, {&q});
}

QList<QPair<QString, QString>> MasterDateFields(Database &vezoza)
{
    const ResultSet rs = vezoza.select(QStringLiteral("SELECT Caption, FieldName FROM LABEL WHERE upper(TableName) = :t AND upper(AType) = :d "
                                                     "ORDER BY Caption"),
                                       {{QStringLiteral("t"), QStringLiteral("MASTER")}, {QStringLiteral("d"), QStringLiteral("D")}});
    QList<QPair<QString, QString>> fields;
    // Fields are read by column name here, and both texts are trimmed so the field name can be
    // stored and later matched against Master.
    for (int i = 0; i < rs.rows.size(); ++i)
        fields.append({rs.value(i, QStringLiteral("Caption")).toString().trimmed(), rs.value(i, QStringLiteral("FieldName")).toString().trimmed()});
    return fields;
}

QString AnnDefinitionProblem(const AnnDefinition &definition)
{
    // The checks run in a fixed order and only the first gap is reported; text made of spaces
    // counts as missing. SaveAnnDefinition does not call this, so its caller has to.
    if (definition.name.trimmed().isEmpty())
        return QStringLiteral("Please enter a name");
    if (definition.type.trimmed().isEmpty())
        return QStringLiteral("Please enter a type");
    if (definition.dateField.trimmed().isEmpty())
        return QStringLiteral("Please Select a Date field");
    return QString();
}

int SaveAnnDefinition(Database &vezoza, const AnnDefinition &definition, const QString &dateCaption, TLogFile &log)
{
    KESTRUM_UNITY_ID::NamedQuery named("dmGlobal", "qryAnnRem");
    Query &q = named.query;
    q.setDatabase(&vezoza);
    q.setSql(QStringLiteral("SELECT * FROM AnnReminders WHERE IKey = :k"));
    q.paramByName(QStringLiteral("k")).setValue(definition.key);
    q.setCachedUpdates(true);
    q.setUpdateTable(QStringLiteral("AnnReminders"), {QStringLiteral("ANAME"), QStringLiteral("IKEY")});
    AttachChangeLog(q, log);
    q.open();
    int key = definition.key;
    // Key 0 gets a new number and a new row. A key with no stored row is also appended but keeps
    // its number, so reminders that refer to it still match. Otherwise the stored row is edited.
    if (key == 0 || q.isEmpty()) {
        if (key == 0)
            key = NextSystemNumber(QStringLiteral("iUnique"));
        q.append();
        q.fieldByName(QStringLiteral("IKEY")).setAsInteger(key);
    } else {
        q.edit();
    }
    q.fieldByName(QStringLiteral("ANAME")).setAsString(definition.name);
    q.fieldByName(QStringLiteral("ADATEFIELD")).setAsString(definition.dateField);
    q.fieldByName(QStringLiteral("ADATECAPTION")).setAsString(dateCaption);
    q.fieldByName(QStringLiteral("ATYPE")).setAsString(definition.type);
    q.fieldByName(QStringLiteral("IDAYS")).setAsInteger(definition.days);
    q.fieldByName(QStringLiteral("IYEARS")).setAsInteger(definition.years);
    q.fieldByName(QStringLiteral("MNOTES")).setAsString(definition.notes);
    q.post();
    log.ApplyAndLog(vezoza, {&q});
    return key;
}

void DeleteAnnDefinition(Database &vezoza, int key, TLogFile &log)
{
    KESTRUM_UNITY_ID::NamedQuery named("dmGlobal", "qryAnnRem");
    Query &q = named.query;
    q.setDatabase(&vezoza);
    q.setSql(QStringLiteral("SELECT * FROM AnnReminders WHERE IKey = :k"));
    q.paramByName(QStringLiteral("k")).setValue(key);
    q.setCachedUpdates(true);
    q.setUpdateTable(QStringLiteral("AnnReminders"), {QStringLiteral("ANAME"), QStringLiteral("IKEY")});
    AttachChangeLog(q, log);
    q.open();
    // An unknown key ends here without an error and without a log entry.
    if (q.isEmpty())
        return;
    // The row is loaded first and deleted through the dataset, not by a direct SQL statement, so
    // that the attached change log sees it.
    q.deleteRecord();
    log.ApplyAndLog(vezoza, {&q});
}

int RunAnniversaryStartCheck(Database &employee, Database &vezoza, TLogFile &log, const QString &location,
                             const QString &user, const std::function<QSet<QString>()> &visible, const QDate &today,
                             const ReminderScanProgress &progress)
{
    IniFile global(GlobalIniFileName());
    // The last day is kept per location, so checking one employee database does not mark another
    // as done.
    const QString key = QStringLiteral("Lastdate_") + location;
    const QDate last = global.readDate(QStringLiteral("CheckAnn"), key);
    // The scan runs once a day per location, whichever user starts first and whether or not that
    // user is to be told; later starts that day only count.
    if (last != today) {
        ScanAnniversaryReminders(employee, ReadAnnDefinitions(vezoza), AnniversaryScanStart(last, today), today, log, progress);
        // Stored after the scan, so a scan that throws is repeated at the next start. Covering the
        // same days again is harmless to existing rows, because the scan skips reminders already
        // raised.
        global.writeDate(QStringLiteral("CheckAnn"), key, today);
    }
    if (user.isEmpty() || !global.readBool(QStringLiteral("ANNREM"), user, false))
        return 0;
    int count = 0;
    // The staff list is asked for only past the check above, which spares users without the
    // setting that query.
    for (int n : CountNewReminders(employee, visible()))
        count += n;
    return count;
}
