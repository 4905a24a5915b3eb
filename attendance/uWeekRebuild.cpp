#include "uWeekRebuild.h"

#include "Aliases.h"
#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "IniReadScope.h"
#include "Query.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "uStaffKey.h"
#include "logfile.h"
#include "uConnections.h"
#include "uSettings.h"
#include "uSysNo.h"
#include "uTemplates.h"
#include "uTimeSheets.h"
#include "uHeldRows.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <memory>
#include <vector>

namespace { namespace KESTRUM_UNITY_ID {

QDateTime midnight(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

QString hhnn(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("00:00") : v.toDateTime().time().toString(QStringLiteral("hh:mm"));
}

bool equalNoCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} } // namespace KESTRUM_UNITY_ID

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;

using namespace attendance::held;

// A week's rows of one table, held apart from any dataset.
using HeldRows = std::vector<HeldRow>;

// What a rebuild reads besides the week's own rows, read once for a run of many weeks: the
// settings, the pay codes and areas, the templates' rows, each employee's master values; and
// the writer whose prepared statements serve every week of the run.
struct RebuildReads
{
    RebuildReads(TLogFile &log, Database &employeeDb)
        : employee(employeeDb)
        , prod(RequireSystemDatabase(aliases::GlobalProd()))
        , hr(RequireSystemDatabase(aliases::VezozaVU()))
        , calendar(TemplateDatabases{&employee, &hr, &prod})
        , writer(employeeDb, log, QStringLiteral("frmEdtPerson")) // the rebuild is the employee templates screen's
    {
        const IniFile ini(GlobalIniFileName());
        payColumn = CheckedColumn(employee, QStringLiteral("Master"),
                                  ini.readString(QStringLiteral("Dravolt"), QStringLiteral("paycode"), QStringLiteral("jobtitle")),
                                  QStringLiteral("[Dravolt] paycode"));
        areaColumn = CheckedColumn(employee, QStringLiteral("Master"),
                                   ini.readString(QStringLiteral("Dravolt"), QStringLiteral("Fieldname"), QStringLiteral("Department")),
                                   QStringLiteral("[Dravolt] Fieldname"));
        useScheme = ini.readBool(QStringLiteral("Dravolt"), QStringLiteral("UseOTSchemes"), true);
        area = GetCurrentArea();
        payCodes = hr.select(QStringLiteral("select APAYCODE, ADESC from tpaycode")).rows;
        areas = hr.select(QStringLiteral("select IAREA, ADESC from tArea")).rows;
    }

    // A week template's rows: its week row, day rows and day templates' planned events. Read
    // by the columns the rebuild takes (not "*"), so that the connection keeps the statements
    // prepared between calls outside a transaction too: one week a call reads them each time,
    // and sees what another user changed meanwhile.
    struct Template
    {
        ResultSet work, weekRows, planned;
    };
    const Template &templateRows(const QString &templ, bool plannedEvents)
    {
        const QString key = templ.toUpper() + (plannedEvents ? QStringLiteral("|P") : QStringLiteral("|"));
        auto it = templates.find(key);
        if (it != templates.end())
            return *it;
        Template t;
        const QVariantMap name{{QStringLiteral("t"), templ}};
        t.work = prod.select(QStringLiteral("select NSP1, NSP2 from TTplWork where upper(ATemplate) = upper(:t)"), name);
        t.weekRows = prod.select(QStringLiteral("select ADayOfWeek, TStart, TEnd, IHours from TTplWeek where upper(ATemplate) = upper(:t)"), name);
        if (plannedEvents)
            t.planned = prod.select(QStringLiteral("select ADayOfWeek, TStart, TEnd, IEventMins, AEvent, AEventClass, LPaid, LBreak, IPayCat, "
                                                   "ICode, APayCode, IArea from TTplDay where upper(ADayTemplate) = upper(:t)"),
                                    name);
        return *templates.insert(key, std::move(t));
    }

    // The employee's master values naming the pay code and the area: the row of the staff
    // number as given by its key, else (no such row) the one that matches it in any case.
    std::pair<QString, QString> masterValues(const QString &staff)
    {
        auto it = masters.find(staff);
        if (it != masters.end())
            return *it;
        std::pair<QString, QString> values;
        if (!payColumn.isEmpty() || !areaColumn.isEmpty()) {
            // The columns are the catalogue's own names (checked), quoted for the statement.
            const SqlDialect &dialect = employee.dialect();
            const QString columns = dialect.quoteIdentifier(payColumn.isEmpty() ? areaColumn : payColumn) + QStringLiteral(", ")
                + dialect.quoteIdentifier(areaColumn.isEmpty() ? payColumn : areaColumn);
            const QVariantMap s{{QStringLiteral("s"), staff}};
            const ResultSet master = staffkey::Select(employee, QStringLiteral("select %1 from Master where {staff}").arg(columns), s);
            if (!master.isEmpty()) {
                if (!payColumn.isEmpty())
                    values.first = master.rows.at(0).value(0).toString();
                if (!areaColumn.isEmpty())
                    values.second = master.rows.at(0).value(1).toString();
            }
        }
        return *masters.insert(staff, values);
    }

    // A week's rows of a table as `select *` gives them, by a statement the connection keeps.
    HeldRows read(Layout &l, const QString &table, const QStringList &keys, const QString &sql, const QVariantMap &params)
    {
        QString positional;
        std::unique_ptr<QSqlQuery> statement = employee.execKept(sql, params, positional);
        QSqlQuery &q = *statement;
        if (!l.ready())
            HeldWriter::describe(employee, l, table, keys, q.record());
        const int n = l.size();
        HeldRows rows;
        while (q.next()) {
            HeldRow &r = rows.emplace_back();
            r.old.reserve(n);
            r.oldPlain.reserve(n);
            for (int i = 0; i < n; ++i) {
                r.old << q.value(i);
                r.oldPlain << l.plain(r.old.at(i), i);
            }
            r.now = r.old;
            r.nowPlain = r.oldPlain;
        }
        if (q.lastError().isValid())
            throw employee.errorFrom(q.lastError());
        employee.keepPrepared(positional, std::move(statement));
        return rows;
    }

    Database &employee;
    Database &prod;
    Database &hr;
    TemplateCalendar calendar;
    QString payColumn, areaColumn, area;
    bool useScheme = true;
    QList<QVariantList> payCodes, areas;
    QHash<QString, Template> templates;
    QHash<QString, std::pair<QString, QString>> masters;
    HeldWriter writer;
    Layout work, days, events, payments;
};

// A new row of a table, every column empty.
HeldRow newRow(const Layout &l)
{
    HeldRow r;
    r.old = QList<QVariant>(l.size());
    r.now = r.old;
    r.oldPlain = r.old;
    r.nowPlain = r.old;
    r.inserted = true;
    return r;
}

// Sets a column as the dataset field's setter does.
void set(const Layout &l, HeldRow &r, const QString &column, const QVariant &value)
{
    setAt(l, r, l.at(column), value);
}

// Writes a table's part of the week as its dataset's save does: the old rows removed in the
// order read, then the new ones added in the order made.
void writeTable(HeldWriter &writer, Layout &l, HeldRows &removed, HeldRows &added)
{
    for (HeldRow &r : removed)
        writer.write(l, r, ukDelete);
    for (HeldRow &r : added)
        writer.write(l, r, ukInsert);
}

// Rebuilds the employee's week: the old rows removed and the new ones written, with their lines
// kept in the log's buffer for the caller's commit.
void buildWeek(RebuildReads &reads, const WeekRebuild &week)
{
    Database &employee = reads.employee;
    const QString staff = week.staffNo;
    const QDate w = week.weekDate;
    const QString &area = reads.area;

    // What the templates and codes say, read before anything is written.
    const auto [payValue, areaValue] = reads.masterValues(staff);
    QString payCode;
    bool payFound = false;
    for (const QVariantList &row : std::as_const(reads.payCodes)) {
        if (equalNoCase(row.value(1).toString(), payValue.trimmed())) {
            payCode = row.value(0).toString();
            payFound = true;
            break;
        }
    }
    const std::optional<QString> areaItem = AreaItemOf(reads.areas, areaValue);
    const bool areaFound = areaItem.has_value();
    const QString areaCode = areaItem.value_or(QString());
    // The settings name a cycle: the template wizard names its cycle apart from its weeks
    // ("Day" of "Day Week 1", "Day Week 2"), so the week is the cycle's week in force on the
    // week date. A name of no cycle is the week template itself (a cycle that the work
    // template page made is named after its one week, and gives that week).
    const QString templ = reads.calendar.WeekTemplateOfSetting(week.templ, w);
    const RebuildReads::Template &rows = reads.templateRows(templ, week.plannedEvents);
    // A name no template holds would give a week of empty days: nothing is written, and the
    // user is told which template is missing.
    if (rows.work.isEmpty() && rows.weekRows.isEmpty() && rows.planned.isEmpty()) {
        if (templ.trimmed().compare(week.templ.trimmed(), Qt::CaseInsensitive) == 0)
            throw DbError(QStringLiteral("There is no template \"%1\": the week of %2 was not changed.")
                              .arg(week.templ.trimmed(), w.toString(QStringLiteral("dd/MM/yyyy"))));
        throw DbError(QStringLiteral("There is no week template \"%1\", the week of cycle \"%2\" in force on %3: the week was "
                                     "not changed.")
                          .arg(templ, week.templ.trimmed(), w.toString(QStringLiteral("dd/MM/yyyy"))));
    }
    const ResultSet &work = rows.work;
    const ResultSet &weekRows = rows.weekRows;
    // The day templates' planned events of the whole week in one read, by day (in the order read).
    const ResultSet &planned = rows.planned;
    const char *names[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
    QHash<QString, QList<int>> plannedOf; // rows of `planned` by day name in upper case
    int plannedCount = 0;                 // those of the week's days
    for (int r = 0; r < planned.rows.size(); ++r) {
        const QString day = planned.value(r, QStringLiteral("ADayOfWeek")).toString().trimmed().toUpper();
        plannedOf[day] << r;
        if (std::any_of(std::begin(names), std::end(names), [&day](const char *n) { return day == QLatin1String(n); }))
            ++plannedCount;
    }
    // The keys of the new week, days and events, reserved at once in the order they are given.
    int keysLeft = 1 + 7 + plannedCount;
    int nextKey = NextSystemNumbers(QStringLiteral("iunique"), keysLeft);
    const auto newKey = [&nextKey, &keysLeft] {
        if (keysLeft-- <= 0)
            return NextSystemNumber(QStringLiteral("iunique"));
        return nextKey++;
    };

    const QVariantMap span{{QStringLiteral("s"), staff}, {QStringLiteral("w"), midnight(w)}, {QStringLiteral("w1"), midnight(w.addDays(1))}};
    Layout &wl = reads.work, &dl = reads.days, &el = reads.events, &pl = reads.payments;
    HeldRows oldWork = reads.read(wl, QStringLiteral("tempWork"), {QStringLiteral("DDATE"), QStringLiteral("IKEY"), QStringLiteral("STAFFNO")},
                                  QStringLiteral("select * from tempWork where StaffNo = :s and DDate >= :w and DDate < :w1"), span);
    HeldRows oldDays = reads.read(dl, QStringLiteral("ttplWeek"), {QStringLiteral("STAFFNO"), QStringLiteral("IKEY")},
                                  QStringLiteral("select * from ttplWeek where StaffNo = :s and DWeekDate >= :w and DWeekDate < :w1"), span);
    // The events are read when they are replaced; the allowances when last week's are copied.
    HeldRows oldEvents = week.plannedEvents
        ? reads.read(el, QStringLiteral("TempHrs"), {QStringLiteral("STAFFNO"), QStringLiteral("IKEY")},
                     QStringLiteral("select * from TempHrs where StaffNo = :s and DWeekDate >= :w and DWeekDate < :w1"), span)
        : HeldRows();
    HeldRows payments;
    if (week.copyAllowances) {
        const QString sql = QStringLiteral("select * from tempSP where {staff} and DStart >= :w and DStart < :w1");
        const QStringList keys{QStringLiteral("STAFFNO"), QStringLiteral("IKEY")};
        payments = reads.read(pl, QStringLiteral("tempSP"), keys, staffkey::Statement(sql, false), span);
        if (payments.empty())
            payments = reads.read(pl, QStringLiteral("tempSP"), keys, staffkey::Statement(sql, true), span);
    }

    HeldRows newWork{newRow(wl)}, newDays, newEvents;
    HeldRow &total = newWork.front();
    set(wl, total, QStringLiteral("StaffNo"), staff);
    set(wl, total, QStringLiteral("IKey"), newKey());
    set(wl, total, QStringLiteral("ATemplate"), templ);
    set(wl, total, QStringLiteral("DDate"), midnight(w));
    // Whether the week's overtime comes from the scheme, as a new week row takes it.
    set(wl, total, QStringLiteral("LUseScheme"), reads.useScheme ? QStringLiteral("True") : QStringLiteral("False"));
    set(wl, total, QStringLiteral("NSP1"), work.isEmpty() ? QVariant() : work.value(0, QStringLiteral("NSP1")));
    set(wl, total, QStringLiteral("NSP2"), work.isEmpty() ? QVariant() : work.value(0, QStringLiteral("NSP2")));
    for (const char *c : {"NOT1", "NOT2", "NOT3", "NMorningOT"})
        set(wl, total, QString::fromLatin1(c), 0.0);
    double weekHours = 0;
    newDays.reserve(7);
    for (int i = 0; i < 7; ++i) {
        const QDate d = w.addDays(i);
        const QString n = QString::fromLatin1(names[d.dayOfWeek() - 1]);
        int found = -1;
        for (int r = 0; r < weekRows.rows.size() && found < 0; ++r) {
            if (equalNoCase(weekRows.value(r, QStringLiteral("ADayOfWeek")).toString(), n))
                found = r;
        }
        const QVariant start = found >= 0 ? weekRows.value(found, QStringLiteral("TStart")) : QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        const QVariant end = found >= 0 ? weekRows.value(found, QStringLiteral("TEnd")) : QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        const int hours = found >= 0 ? weekRows.value(found, QStringLiteral("IHours")).toInt() : 0;
        HeldRow &day = newDays.emplace_back(newRow(dl));
        set(dl, day, QStringLiteral("StaffNo"), staff);
        set(dl, day, QStringLiteral("IKey"), newKey());
        set(dl, day, QStringLiteral("ATemplate"), templ);
        set(dl, day, QStringLiteral("DWeekDate"), midnight(w));
        set(dl, day, QStringLiteral("DDayOfWeek"), midnight(d));
        set(dl, day, QStringLiteral("ADayOfWeek"), n);
        set(dl, day, QStringLiteral("TStart"), start);
        set(dl, day, QStringLiteral("TEnd"), end);
        set(dl, day, QStringLiteral("AStart"), hhnn(start));
        set(dl, day, QStringLiteral("AEnd"), hhnn(end));
        set(dl, day, QStringLiteral("IHours"), hours);
        set(dl, day, QStringLiteral("IActualHours"), hours);
        for (const char *c : {"NOT1", "NOT2", "NOT3", "NMorningOT"})
            set(dl, day, QString::fromLatin1(c), 0.0);
        set(dl, day, QStringLiteral("IHoliday"), 0);
        set(dl, day, QStringLiteral("ADesc"), area);
        weekHours += hours;

        if (!week.plannedEvents)
            continue;
        for (const int r : plannedOf.value(n.toUpper())) {
            HeldRow &e = newEvents.emplace_back(newRow(el));
            set(el, e, QStringLiteral("StaffNo"), staff);
            set(el, e, QStringLiteral("IKey"), newKey());
            set(el, e, QStringLiteral("ADayTemplate"), templ);
            set(el, e, QStringLiteral("DWeekDate"), midnight(w));
            set(el, e, QStringLiteral("DEvent"), midnight(d));
            set(el, e, QStringLiteral("ADayOfWeek"), n);
            set(el, e, QStringLiteral("IDayNo"), 0);
            set(el, e, QStringLiteral("TEventTimeStart"), planned.value(r, QStringLiteral("TStart")));
            set(el, e, QStringLiteral("TEventTimeEnd"), planned.value(r, QStringLiteral("TEnd")));
            set(el, e, QStringLiteral("AStart"), hhnn(planned.value(r, QStringLiteral("TStart"))));
            set(el, e, QStringLiteral("AEnd"), hhnn(planned.value(r, QStringLiteral("TEnd"))));
            for (const char *c : {"IEventMins", "AEvent", "AEventClass", "LPaid", "LBreak", "IPayCat", "ICode"})
                set(el, e, QString::fromLatin1(c), planned.value(r, QString::fromLatin1(c)));
            set(el, e, QStringLiteral("LHoliday"), QStringLiteral("False"));
            set(el, e, QStringLiteral("APayCode"), payFound ? QVariant(payCode) : planned.value(r, QStringLiteral("APayCode")));
            set(el, e, QStringLiteral("IArea"), areaFound ? QVariant(areaCode) : planned.value(r, QStringLiteral("IArea")));
        }
    }
    set(wl, total, QStringLiteral("NWeekHours"), weekHours);
    set(wl, total, QStringLiteral("IActualHours"), int(weekHours));

    HeldRows newPayments;
    if (week.copyAllowances) {
        const ResultSet last = staffkey::Select(
            employee, QStringLiteral("select * from tempSP where {staff} and DStart >= :p and DStart < :p1 and DEnd >= :p"),
            {{QStringLiteral("s"), staff}, {QStringLiteral("p"), midnight(w.addDays(-7))}, {QStringLiteral("p1"), midnight(w.addDays(-6))}});
        const int codeAt = pl.ready() ? pl.at(QStringLiteral("ASPCode")) : -1;
        // A payment the week already has (or is given here) is not copied a second time.
        const auto has = [&pl, codeAt](const HeldRows &list, const QString &code) {
            return std::any_of(list.cbegin(), list.cend(), [&](const HeldRow &r) {
                const QVariant &v = r.nowPlain.at(codeAt);
                return !v.isNull() && fieldvalue::toText(v, pl.types.at(codeAt)) == code;
            });
        };
        newPayments.reserve(last.rows.size());
        for (int r = 0; r < last.rows.size(); ++r) {
            const QString code = last.value(r, QStringLiteral("ASPCode")).toString();
            if (has(payments, code) || has(newPayments, code))
                continue;
            HeldRow &p = newPayments.emplace_back(newRow(pl));
            set(pl, p, QStringLiteral("StaffNo"), staff);
            set(pl, p, QStringLiteral("IKey"), NextSystemNumber(QStringLiteral("iunique")));
            set(pl, p, QStringLiteral("DStart"), midnight(w));
            set(pl, p, QStringLiteral("DEnd"), midnight(w));
            for (const char *c : {"ASPCode", "ASPDesc", "NRate", "NOccurance", "NAmount", "LTaxable", "LSupable", "LPRSI", "ARate", "ACurrency"})
                set(pl, p, QString::fromLatin1(c), last.value(r, QString::fromLatin1(c)));
        }
    }

    // Written in the order the screen's datasets are saved: day rows, events, week row, allowances.
    HeldWriter &writer = reads.writer;
    HeldRows none;
    writeTable(writer, dl, oldDays, newDays);
    writeTable(writer, el, oldEvents, newEvents);
    writeTable(writer, wl, oldWork, newWork);
    writeTable(writer, pl, none, newPayments);
    writer.keepLines();
}

} } // namespace KESTRUM_UNITY_ID

namespace attendance {

using namespace KESTRUM_UNITY_ID;

std::optional<QString> AreaItemOf(const QList<QVariantList> &areas, const QString &masterValue)
{
    for (const QVariantList &row : areas) {
        if (equalNoCase(row.value(1).toString(), masterValue.trimmed()))
            return row.value(0).toString() + QStringLiteral("   ") + masterValue;
    }
    return std::nullopt;
}

QString EmployeeAreaItem(TLogFile &log, Database &employee, const QString &staffNo)
{
    try {
        RebuildReads reads(log, employee);
        return AreaItemOf(reads.areas, reads.masterValues(staffNo).second).value_or(QString());
    } catch (const DbError &) {
        return {}; // a master column the settings name wrongly: the rebuild itself says so
    }
}

void RebuildEmployeeWeek(TLogFile &log, Database &employee, const WeekRebuild &week)
{
    const IniReadScope settings; // the settings files looked at once for the call
    RebuildReads reads(log, employee);
    ChangeLogUnit unit(log, employee);
    buildWeek(reads, week);
    unit.commit();
}

bool RebuildEmployeeWeeks(TLogFile &log, Database &employee, const QList<WeekRebuild> &weeks, const WeekRebuildProgress &progress)
{
    const Database::CatalogueScope catalogue(employee);
    const IniReadScope settings; // the settings files looked at once for the run
    RebuildReads reads(log, employee);
    const ChangeLogBulkScope bulk; // the user and database read once for the lines
    ChangeLogUnit unit(log, employee);
    QElapsedTimer shown;
    shown.start();
    const int total = int(weeks.size());
    for (int i = 0; i < total; ++i) {
        buildWeek(reads, weeks.at(i));
        // Told a few times a second, and at the end.
        if (progress && (i + 1 == total || shown.elapsed() >= 200)) {
            shown.restart();
            if (!progress(i + 1, total))
                return false; // the unit rolls everything back
        }
    }
    unit.commit();
    return true;
}

QStringList WeekTemplateNames(Database &prod)
{
    QStringList templates;
    for (const QVariantList &row : prod.select(QStringLiteral("select ACycleTemplate from TtplCyc union all "
                                                              "select ATemplate from TTplWork")).rows) {
        const QString name = row.value(0).toString();
        if (!name.isEmpty() && !templates.contains(name, Qt::CaseInsensitive))
            templates << name;
    }
    std::sort(templates.begin(), templates.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return templates;
}

bool EmployeeHasWeek(Database &employee, const QString &staffNo, const QDate &weekDate)
{
    return employee
               .scalar(QStringLiteral("select count(*) from ttplWeek where StaffNo = :s and DWeekDate >= :w and DWeekDate < :w1"),
                       {{QStringLiteral("s"), staffNo}, {QStringLiteral("w"), midnight(weekDate)}, {QStringLiteral("w1"), midnight(weekDate.addDays(1))}})
               .toInt()
        > 0;
}

void RebuildEmployeeWeek(const WeekRebuild &week)
{
    if (!dmEmpCom || !dmEmpCom->dbsEmp || !dmEmpCom->zqLogFile)
        throw DbError(QStringLiteral("No employee database is open"));
    RebuildEmployeeWeek(*dmEmpCom->zqLogFile, *dmEmpCom->dbsEmp, week);
}

} // namespace attendance
