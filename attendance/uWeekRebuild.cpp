#include "uWeekRebuild.h"

#include "Aliases.h"
#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uConnections.h"
#include "uSettings.h"
#include "uSysNo.h"
#include "uTemplates.h"
#include "uTimeSheets.h"

#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <memory>
#include <vector>

namespace { namespace KESTRUM_UNITY_ID {

QDateTime midnight(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// A cached query over one table whose changes are written through the change log.
// Its audit lines name the screen `owner` and the table.
std::unique_ptr<Query> cachedRows(Database &db, TLogFile &log, QObject &owner, const QString &sql, const QString &table,
                                  const QStringList &keys, const QVariantMap &params)
{
    auto q = std::make_unique<Query>(&db, &owner);
    q->setObjectName(table);
    q->setSql(sql);
    q->setCachedUpdates(true);
    q->setUpdateTable(table, keys);
    AttachChangeLog(*q, log);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q->paramByName(it.key()).setValue(it.value());
    q->open();
    return q;
}

void deleteAll(Query &q)
{
    while (!q.isEmpty())
        q.deleteRecord();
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

// What a rebuild reads besides the week's own rows, read once for a run of many weeks: the
// settings, the pay codes and areas, the template rules, and the datasets of the weeks built,
// which the run's one transaction applies and keeps until it commits.
struct RebuildReads
{
    RebuildReads(Database &employeeDb)
        : employee(employeeDb)
        , prod(RequireSystemDatabase(aliases::GlobalProd()))
        , hr(RequireSystemDatabase(aliases::VezozaVU()))
        , calendar(TemplateDatabases{&employee, &hr, &prod})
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
        screen.setObjectName(QStringLiteral("frmEdtPerson")); // the rebuild is the employee templates screen's
    }

    Database &employee;
    Database &prod;
    Database &hr;
    TemplateCalendar calendar;
    QString payColumn, areaColumn, area;
    bool useScheme = true;
    QList<QVariantList> payCodes, areas;
    QObject screen;
    std::vector<std::unique_ptr<Query>> applied;
};

// Builds the employee's week in four datasets (day rows, events, week row, allowances) with
// their changes cached, and returns them in the order they are applied.
QList<Query *> buildWeek(TLogFile &log, RebuildReads &reads, const WeekRebuild &week)
{
    Database &employee = reads.employee;
    Database &prod = reads.prod;
    const QString staff = week.staffNo;
    const QDate w = week.weekDate;
    const QString &payColumn = reads.payColumn;
    const QString &areaColumn = reads.areaColumn;
    const QString &area = reads.area;

    // What the templates and codes say, read before anything is written.
    const ResultSet master = employee.select(QStringLiteral("select * from Master where upper(StaffNo) = upper(:s)"),
                                             {{QStringLiteral("s"), staff}});
    const QString payValue = payColumn.isEmpty() || master.isEmpty() ? QString() : master.value(0, payColumn).toString();
    const QString areaValue = areaColumn.isEmpty() || master.isEmpty() ? QString() : master.value(0, areaColumn).toString();
    QString payCode;
    bool payFound = false;
    for (const QVariantList &row : std::as_const(reads.payCodes)) {
        if (equalNoCase(row.value(1).toString(), payValue.trimmed())) {
            payCode = row.value(0).toString();
            payFound = true;
            break;
        }
    }
    QString areaCode;
    bool areaFound = false;
    for (const QVariantList &row : std::as_const(reads.areas)) {
        if (equalNoCase(row.value(1).toString(), areaValue.trimmed())) {
            areaCode = row.value(0).toString() + QStringLiteral("   ") + areaValue;
            areaFound = true;
            break;
        }
    }
    // The settings name a cycle: the template wizard names its cycle apart from its weeks
    // ("Day" of "Day Week 1", "Day Week 2"), so the week is the cycle's week in force on the
    // week date. A name of no cycle is the week template itself (a cycle that the work
    // template page made is named after its one week, and gives that week).
    const QString templ = reads.calendar.WeekTemplateOfSetting(week.templ, w);
    const ResultSet work = prod.select(QStringLiteral("select * from TTplWork where upper(ATemplate) = upper(:t)"),
                                       {{QStringLiteral("t"), templ}});
    const ResultSet weekRows = prod.select(QStringLiteral("select * from TTplWeek where upper(ATemplate) = upper(:t)"),
                                           {{QStringLiteral("t"), templ}});
    // The day templates' planned events of the whole week in one read, by day (in the order read).
    const ResultSet planned = week.plannedEvents
        ? prod.select(QStringLiteral("select * from TTplDay where upper(ADayTemplate) = upper(:t)"), {{QStringLiteral("t"), templ}})
        : ResultSet();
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
    QObject &screen = reads.screen;
    auto workRows = cachedRows(employee, log, screen, QStringLiteral("select * from tempWork where StaffNo = :s and DDate >= :w and DDate < :w1"),
                               QStringLiteral("tempWork"), {QStringLiteral("DDATE"), QStringLiteral("IKEY"), QStringLiteral("STAFFNO")}, span);
    auto dayRows = cachedRows(employee, log, screen, QStringLiteral("select * from ttplWeek where StaffNo = :s and DWeekDate >= :w and DWeekDate < :w1"),
                              QStringLiteral("ttplWeek"), {QStringLiteral("STAFFNO"), QStringLiteral("IKEY")}, span);
    auto events = cachedRows(employee, log, screen, QStringLiteral("select * from TempHrs where StaffNo = :s and DWeekDate >= :w and DWeekDate < :w1"),
                             QStringLiteral("TempHrs"), {QStringLiteral("STAFFNO"), QStringLiteral("IKEY")}, span);
    auto payments = cachedRows(employee, log, screen, QStringLiteral("select * from tempSP where upper(StaffNo) = upper(:s) and DStart >= :w and DStart < :w1"),
                               QStringLiteral("tempSP"), {QStringLiteral("STAFFNO"), QStringLiteral("IKEY")}, span);
    deleteAll(*workRows);
    deleteAll(*dayRows);
    if (week.plannedEvents)
        deleteAll(*events);

    workRows->append();
    Query &total = *workRows;
    total.fieldByName(QStringLiteral("StaffNo")).setAsString(staff);
    total.fieldByName(QStringLiteral("IKey")).setAsInteger(newKey());
    total.fieldByName(QStringLiteral("ATemplate")).setAsString(templ);
    total.fieldByName(QStringLiteral("DDate")).setValue(midnight(w));
    // Whether the week's overtime comes from the scheme, as a new week row takes it.
    total.fieldByName(QStringLiteral("LUseScheme"))
        .setAsString(reads.useScheme ? QStringLiteral("True") : QStringLiteral("False"));
    total.fieldByName(QStringLiteral("NSP1")).setValue(work.isEmpty() ? QVariant() : work.value(0, QStringLiteral("NSP1")));
    total.fieldByName(QStringLiteral("NSP2")).setValue(work.isEmpty() ? QVariant() : work.value(0, QStringLiteral("NSP2")));
    for (const char *c : {"NOT1", "NOT2", "NOT3", "NMorningOT", "NWeekHours"})
        total.fieldByName(QString::fromLatin1(c)).setAsFloat(0);
    double weekHours = 0;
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
        Query &day = *dayRows;
        day.append();
        day.fieldByName(QStringLiteral("StaffNo")).setAsString(staff);
        day.fieldByName(QStringLiteral("IKey")).setAsInteger(newKey());
        day.fieldByName(QStringLiteral("ATemplate")).setAsString(templ);
        day.fieldByName(QStringLiteral("DWeekDate")).setValue(midnight(w));
        day.fieldByName(QStringLiteral("DDayOfWeek")).setValue(midnight(d));
        day.fieldByName(QStringLiteral("ADayOfWeek")).setAsString(n);
        day.fieldByName(QStringLiteral("TStart")).setValue(start);
        day.fieldByName(QStringLiteral("TEnd")).setValue(end);
        day.fieldByName(QStringLiteral("AStart")).setAsString(hhnn(start));
        day.fieldByName(QStringLiteral("AEnd")).setAsString(hhnn(end));
        day.fieldByName(QStringLiteral("IHours")).setAsInteger(hours);
        day.fieldByName(QStringLiteral("IActualHours")).setAsInteger(hours);
        for (const char *c : {"NOT1", "NOT2", "NOT3", "NMorningOT"})
            day.fieldByName(QString::fromLatin1(c)).setAsFloat(0);
        day.fieldByName(QStringLiteral("IHoliday")).setAsInteger(0);
        day.fieldByName(QStringLiteral("ADesc")).setAsString(area);
        day.post();
        weekHours += hours;

        if (!week.plannedEvents)
            continue;
        for (const int r : plannedOf.value(n.toUpper())) {
            Query &e = *events;
            e.append();
            e.fieldByName(QStringLiteral("StaffNo")).setAsString(staff);
            e.fieldByName(QStringLiteral("IKey")).setAsInteger(newKey());
            e.fieldByName(QStringLiteral("ADayTemplate")).setAsString(templ);
            e.fieldByName(QStringLiteral("DWeekDate")).setValue(midnight(w));
            e.fieldByName(QStringLiteral("DEvent")).setValue(midnight(d));
            e.fieldByName(QStringLiteral("ADayOfWeek")).setAsString(n);
            e.fieldByName(QStringLiteral("IDayNo")).setAsInteger(0);
            e.fieldByName(QStringLiteral("TEventTimeStart")).setValue(planned.value(r, QStringLiteral("TStart")));
            e.fieldByName(QStringLiteral("TEventTimeEnd")).setValue(planned.value(r, QStringLiteral("TEnd")));
            e.fieldByName(QStringLiteral("AStart")).setAsString(hhnn(planned.value(r, QStringLiteral("TStart"))));
            e.fieldByName(QStringLiteral("AEnd")).setAsString(hhnn(planned.value(r, QStringLiteral("TEnd"))));
            for (const char *c : {"IEventMins", "AEvent", "AEventClass", "LPaid", "LBreak", "IPayCat", "ICode"})
                e.fieldByName(QString::fromLatin1(c)).setValue(planned.value(r, QString::fromLatin1(c)));
            e.fieldByName(QStringLiteral("LHoliday")).setAsString(QStringLiteral("False"));
            e.fieldByName(QStringLiteral("APayCode")).setValue(payFound ? QVariant(payCode) : planned.value(r, QStringLiteral("APayCode")));
            e.fieldByName(QStringLiteral("IArea")).setValue(areaFound ? QVariant(areaCode) : planned.value(r, QStringLiteral("IArea")));
            e.post();
        }
    }
    total.fieldByName(QStringLiteral("NWeekHours")).setAsFloat(weekHours);
    total.fieldByName(QStringLiteral("IActualHours")).setAsInteger(int(weekHours));
    total.post();

    if (week.copyAllowances) {
        const ResultSet last = employee.select(
            QStringLiteral("select * from tempSP where upper(StaffNo) = upper(:s) and DStart >= :p and DStart < :p1 and DEnd >= :p"),
            {{QStringLiteral("s"), staff}, {QStringLiteral("p"), midnight(w.addDays(-7))}, {QStringLiteral("p1"), midnight(w.addDays(-6))}});
        for (int r = 0; r < last.rows.size(); ++r) {
            const QString code = last.value(r, QStringLiteral("ASPCode")).toString();
            // A payment the week already has is not copied a second time.
            if (payments->locate(QStringLiteral("ASPCode"), code))
                continue;
            Query &p = *payments;
            p.append();
            p.fieldByName(QStringLiteral("StaffNo")).setAsString(staff);
            p.fieldByName(QStringLiteral("IKey")).setAsInteger(NextSystemNumber(QStringLiteral("iunique")));
            p.fieldByName(QStringLiteral("DStart")).setValue(midnight(w));
            p.fieldByName(QStringLiteral("DEnd")).setValue(midnight(w));
            for (const char *c : {"ASPCode", "ASPDesc", "NRate", "NOccurance", "NAmount", "LTaxable", "LSupable", "LPRSI", "ARate", "ACurrency"})
                p.fieldByName(QString::fromLatin1(c)).setValue(last.value(r, QString::fromLatin1(c)));
            p.post();
        }
    }

    const QList<Query *> sets{dayRows.get(), events.get(), workRows.get(), payments.get()};
    for (auto *q : {&dayRows, &events, &workRows, &payments})
        reads.applied.push_back(std::move(*q));
    return sets;
}

} } // namespace KESTRUM_UNITY_ID

namespace attendance {

using namespace KESTRUM_UNITY_ID;

void RebuildEmployeeWeek(TLogFile &log, Database &employee, const WeekRebuild &week)
{
    RebuildReads reads(employee);
    const QList<Query *> sets = buildWeek(log, reads, week);
    ChangeLogUnit unit(log, employee);
    log.ApplyAndLog(employee, sets);
    unit.commit();
}

bool RebuildEmployeeWeeks(TLogFile &log, Database &employee, const QList<WeekRebuild> &weeks, const WeekRebuildProgress &progress)
{
    // The datasets of every week ask the catalogue for their columns: answered from one reading.
    const Database::CatalogueScope catalogue(employee);
    RebuildReads reads(employee);
    const ChangeLogBulkScope bulk; // the user and database read once for the lines
    ChangeLogUnit unit(log, employee);
    QElapsedTimer shown;
    shown.start();
    const int total = int(weeks.size());
    for (int i = 0; i < total; ++i) {
        log.ApplyAndLog(employee, buildWeek(log, reads, weeks.at(i)));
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
