/*
 * Reports the lateness points in force on a date and recalculates stored ones after the settings
 * have changed. The report is a single grouped query; the recalculation walks the employees and
 * rewrites their records one at a time through the change log.
 */
#include "uLatePoints.h"

#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "logfile.h"
#include "uDateText.h"
#include "uPoints.h"
#include "uSettings.h"

namespace latepoints {

QStringList ReportFields()
{
    const IniFile global(GlobalIniFileName());
    return {global.readString(QStringLiteral("AbsScheme"), QStringLiteral("field1"), QStringLiteral("Division")),
            global.readString(QStringLiteral("AbsScheme"), QStringLiteral("field2"), QStringLiteral("Department"))};
}

QList<SummaryRow> Summary(Database &employee, const QDate &date)
{
    // A record counts from the day after it happened through its expiry day. For 10 June, one
    // dated 9 June and expiring on the 10th is included, while one dated the 10th is not.
    const ResultSet rows = employee.select(QStringLiteral("select staffno, count(staffno), sum(npoints) from templat "
                                                          "where dexpiry >= :d and dDate < :d group by staffno"),
                                           {{QStringLiteral("d"), date}});
    QList<SummaryRow> list;
    for (const QVariantList &row : rows.rows)
        list << SummaryRow{row.value(0).toString(), row.value(1).toInt(), row.value(2).toDouble()};
    return list;
}

int UpdatePastLateness(Database &employee, TLogFile &log, const LatenessPointSettings &settings, const InList &inList,
                       const Progress &progress)
{
    const ResultSet staff = employee.select(QStringLiteral("select staffno from master"));
    int stored = 0;
    for (const QVariantList &person : staff.rows) {
        const QString staffNo = person.value(0).toString();
        if (inList && !inList(staffNo))
            continue;
        // Stopping here falls between two employees; records already stored remain and are in the
        // returned count.
        if (progress && !progress(staffNo))
            break;
        // The audit names the change by the lateness records of the employee history.
        QObject history;
        // `history` is declared before the query that receives it, so it outlives the query.
        history.setObjectName(QStringLiteral("dmEmpHst"));
        Query late(&employee, &history);
        late.setObjectName(QStringLiteral("qryEmpLat"));
        late.setSql(QStringLiteral("SELECT * FROM tEmpLat WHERE StaffNo = :EMPNO ORDER By DDate Desc"));
        late.paramByName(QStringLiteral("EMPNO")).setValue(staffNo);
        late.setCachedUpdates(true);
        late.setUpdateTable(QStringLiteral("tEmpLat"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
        AttachChangeLog(late, log);
        late.open();
        for (late.first(); !late.eof(); late.next()) {
            late.edit();
            // Counted from the record's own date, not from today, so a second run with the same
            // settings gives the same expiry.
            late.fieldByName(QStringLiteral("DEXPIRY"))
                .setAsDate(PeriodEndDate(settings.expiryCount, settings.expiryUnits, late.fieldByName(QStringLiteral("dDate")).asDate()));
            if (!settings.steps.isEmpty())
                late.fieldByName(QStringLiteral("Npoints"))
                    .setAsFloat(settings.PointsFor(late.fieldByName(QStringLiteral("nMinutes")).asFloat()));
            late.post();
            // Applied inside the loop, so an error at a later record leaves the earlier ones
            // stored.
            log.ApplyAndLog(employee, {&late});
            ++stored;
        }
    }
    return stored;
}

} // namespace latepoints
