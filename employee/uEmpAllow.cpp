/*
 * Builds the text rows of the allowance grids and stores the two figures a user can set on a
 * scheme row. The employee's rows are read from the employee database through employeeRows, the
 * scheme definitions from tCmpASch through another Database object, and the two are matched here
 * by scheme id. Reading functions return plain lists of strings whose cell order is what the grids
 * rely on. StoreSchemeExtras is the one that writes: it edits through the module's query, applies
 * through the change log and then has the module recalculate.
 */
#include "uEmpAllow.h"

#include "Aliases.h"
#include "Database.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "d_EmpTrk.h"
#include "logfile.h"
#include "uAbsScheme.h"
#include "uConnections.h"
#include "uDateText.h"
#include "uSchemeFigures.h"
#include "uStaffKey.h"

#include <QSet>

namespace { namespace KESTRUM_UNITY_ID {

// Takes a date or a date with time; when neither yields a valid day the cell stays empty.
QString dmy(const QVariant &value)
{
    const QDate d = value.toDate().isValid() ? value.toDate() : value.toDateTime().date();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString num(const QVariant &value)
{
    return QString::number(value.toDouble());
}

// Accepts the usual spellings of a stored logical value in any letter case; everything else, null
// included, counts as false.
bool isTrue(const QVariant &value)
{
    const QString text = value.toString().trimmed().toUpper();
    return text == QLatin1String("1") || text == QLatin1String("T") || text == QLatin1String("TRUE")
           || text == QLatin1String("Y");
}

// The order must stay allowance, carried forward, extra, used, remaining, since the cells are
// appended to the row by position.
QStringList storedFigures(const ResultSet &rows, int i)
{
    QStringList out;
    for (const char *c : {"nALLOWANCE", "NCF", "NEXTRA", "NTAKEN", "NREMAINING"})
        out << num(rows.value(i, QLatin1String(c)));
    return out;
}

// The employee's rows: by the key, in any case only when the key finds none.
ResultSet employeeRows(const QString &sql, const QString &staffNo)
{
    // The SQL has to contain the marker {staff}, which staffkey turns into the condition on the
    // parameter s.
    return staffkey::Select(RequireSystemDatabase(aliases::Employee()), sql, {{QStringLiteral("s"), staffNo}});
}

} } // namespace KESTRUM_UNITY_ID

namespace K = KESTRUM_UNITY_ID;

QList<QStringList> ReadAllowanceHistory(const QString &staffNo)
{
    const ResultSet rows = K::employeeRows(QStringLiteral("select * from EMPEOY where {staff} order by PERIODEND desc"), staffNo);
    QList<QStringList> out;
    for (int i = 0; i < rows.rows.size(); ++i) {
        auto v = [&](const char *c) { return rows.value(i, QLatin1String(c)); };
        out << QStringList{v("ALLOWANCENAME").toString(), K::dmy(v("PERIODSTART")), K::dmy(v("PERIODEND")),
                           K::num(v("ALLOWANCE")),        K::num(v("CARRYFORWARD")), K::num(v("EXTRADAYS")),
                           K::num(v("ALLOWANCEUSED")),    K::num(v("ALLOWANCEREMAINING"))};
    }
    return out;
}

QList<QStringList> ReadEmployeeSchemes(const AllowanceEmployee &employee, const QDate &today)
{
    const ResultSet rows = K::employeeRows(QStringLiteral("select * from ABSSCHEMES where {staff} order by ANAME"), employee.staffNo);
    Database &global = RequireSystemDatabase(aliases::VezozaVU());
    QList<QStringList> out;
    for (int i = 0; i < rows.rows.size(); ++i) {
        const int schemeId = rows.value(i, QStringLiteral("ischemeid")).toInt();
        // The definition comes through another Database object than the employee's rows, so the
        // match is made row by row here instead of in a join.
        const ResultSet scheme = global.select(QStringLiteral("select * from tCmpASch where iSchemeId = :id"),
                                               {{QStringLiteral("id"), schemeId}});
        // Each row ends with ten cells: the name here, eight from whichever branch runs (two
        // dates, five figures, the type) and the scheme id at the end. A branch that added more or
        // fewer would shift the id out of its column.
        QStringList row{rows.value(i, QStringLiteral("ANAME")).toString()};
        if (scheme.isEmpty()) {
            // The scheme was deleted: its stored figures, and no period.
            row << QString() << QString() << K::storedFigures(rows, i) << QStringLiteral("Unknown");
        } else if (K::isTrue(scheme.value(0, QStringLiteral("Lrolling")))) {
            // The unit decides, through SchemeValueField, which column of the absences is summed.
            const QString unit = scheme.value(0, QStringLiteral("atype")).toString();
            const QDate start = PeriodStartDate(scheme.value(0, QStringLiteral("ilength")).toInt(),
                                                scheme.value(0, QStringLiteral("aperiod")).toString(), today);
            // Allowance and use are both taken over start to today, so that their difference means
            // something: an allowance of 10 with 3.5 used shows 6.5 remaining.
            const double allowance = CalcAbsenceSchemeAllowance(employee.staffNo, schemeId, employee.wte, start, today,
                                                                employee.serviceStart, employee.joinDate,
                                                                employee.leavingDate, employee.contractEndDate);
            const double used = SumAbsenceInPeriod(employee.staffNo, aliases::Employee(),
                                                   scheme.value(0, QStringLiteral("afield")).toString(),
                                                   SchemeValueField(unit), schemeId, start, today);
            row << start.toString(QStringLiteral("dd/MM/yyyy")) << today.toString(QStringLiteral("dd/MM/yyyy"))
                << QString::number(allowance) << QStringLiteral("0") << QStringLiteral("0") << QString::number(used)
                << QString::number(allowance - used) << QStringLiteral("Rolling");
        } else {
            row << K::dmy(scheme.value(0, QStringLiteral("dSTART"))) << K::dmy(scheme.value(0, QStringLiteral("dEnd")))
                << K::storedFigures(rows, i) << QStringLiteral("Fixed");
        }
        row << QString::number(schemeId);
        out << row;
    }
    return out;
}

QList<QStringList> SchemeAbsences(const QString &staffNo, int schemeId, bool rolling, const QDate &start,
                                  const QDate &end)
{
    const ResultSet scheme = RequireSystemDatabase(aliases::VezozaVU())
                                 .select(QStringLiteral("select * from tCmpASch where iSchemeId = :id"),
                                         {{QStringLiteral("id"), schemeId}});
    if (scheme.isEmpty())
        return {};
    const QString valueField = SchemeValueField(scheme.value(0, QStringLiteral("atype")).toString());
    auto day = [](const QVariant &v) { return v.toDate().isValid() ? v.toDate() : v.toDateTime().date(); };
    // For a fixed scheme the dates passed in choose which absences are listed, but the share is
    // worked out against the scheme's own period. For a rolling scheme the same two dates serve
    // both purposes.
    const QDate periodStart = rolling ? start : day(scheme.value(0, QStringLiteral("dStart")));
    const QDate periodEnd = rolling ? end : day(scheme.value(0, QStringLiteral("dEnd")));
    const SqlStatement statement =
        AbsenceOverlapSql(staffNo, scheme.value(0, QStringLiteral("afield")).toString(), schemeId, start, end);
    const ResultSet rows = RequireSystemDatabase(aliases::Employee())
                               .select(statement.sql + QStringLiteral("\norder by startdate"), statement.params);
    QList<QStringList> out;
    for (int i = 0; i < rows.rows.size(); ++i) {
        // This is the amount of the whole absence, even when it runs over the edge of the period;
        // the last cell gives the part that falls inside.
        const double amount = rows.value(i, valueField).toDouble();
        const QDate from = day(rows.value(i, QStringLiteral("startdate")));
        const QDate to = day(rows.value(i, QStringLiteral("Enddate")));
        out << QStringList{K::dmy(from),
                           K::dmy(to),
                           rows.value(i, QStringLiteral("aabstype")).toString(),
                           rows.value(i, QStringLiteral("ACategory")).toString(),
                           rows.value(i, QStringLiteral("AReason")).toString(),
                           QString::number(amount),
                           QString::number(ProrateToPeriod(periodStart, periodEnd, from, to, amount))};
    }
    return out;
}

SchemeChoice UnassignedSchemes(const QString &staffNo)
{
    const ResultSet mine = K::employeeRows(QStringLiteral("select ischemeid from ABSSCHEMES where {staff}"), staffNo);
    // Collecting the ids first means the full list is read once, and a scheme stored twice for the
    // employee does no harm.
    QSet<int> taken;
    for (int i = 0; i < mine.rows.size(); ++i)
        taken.insert(mine.value(i, QStringLiteral("ischemeid")).toInt());
    const ResultSet all = RequireSystemDatabase(aliases::VezozaVU())
                              .select(QStringLiteral("select iSchemeId, AScheme from tCmpASch order by AScheme"));
    SchemeChoice out;
    for (int i = 0; i < all.rows.size(); ++i) {
        const int id = all.value(i, QStringLiteral("iSchemeId")).toInt();
        if (taken.contains(id))
            continue;
        // Names and ids are added together, so the same index in both lists refers to the same
        // scheme.
        out.names << all.value(i, QStringLiteral("AScheme")).toString();
        out.ids << QString::number(id);
    }
    return out;
}

bool StoreSchemeExtras(TdmEmpTrk &module, const QString &staffNo, int schemeId, double extra, double carriedForward)
{
    Query &q = module.qryEmpASch;
    // The query belongs to the module and may still be open for another employee; it is reopened
    // to read this one's rows afresh.
    q.close();
    q.paramByName(QStringLiteral("EmpNo")).setAsString(staffNo);
    q.open();
    // Nothing has been edited yet at this point, so an employee who is not on the scheme leaves no
    // trace.
    if (!q.locate(QStringLiteral("staffno;ischemeid"), QVariantList{staffNo, schemeId})) {
        q.close();
        return false;
    }
    try {
        q.edit();
        q.fieldByName(QStringLiteral("NEXTRA")).setAsFloat(extra);
        q.fieldByName(QStringLiteral("NCF")).setAsFloat(carriedForward);
        q.post();
        // Tested before anything is applied, so the change cannot reach the database without its
        // log line.
        if (!dmEmpCom || !dmEmpCom->zqLogFile)
            throw DbError(QStringLiteral("qryEmpASch: the change log is not available"));
        dmEmpCom->zqLogFile->ApplyAndLog(*q.database(), {&q});
    } catch (...) {
        // The failure may come before or after the post: cancel drops an open edit, cancelUpdates
        // a posted row that was not applied. Left in place, either would linger in the module's
        // query and could go out with a later apply.
        q.cancel();
        q.cancelUpdates();
        q.close();
        throw;
    }
    q.close();
    // Runs after the new figures are applied and outside the try block, so an error here reaches
    // the caller with the extra days and carry forward already stored.
    module.RecalcSchemeAllowances(staffNo, schemeId);
    return true;
}
