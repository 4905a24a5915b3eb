/*
 * Small rules for an absence scheme's figures: which column is counted, what remains, and the
 * dates the scheme covers. Only ReadSchemePeriod touches the database.
 */
#include "uSchemeFigures.h"

#include "Aliases.h"
#include "Database.h"
#include "UnityId.h"
#include "uConnections.h"

QString SchemeValueField(const QString &unit)
{
    return unit == QLatin1String("Days") ? QStringLiteral("Ndays") : QStringLiteral("NHours");
}

double SchemeRemaining(double allowance, double extra, double carriedForward, double taken)
{
    // For example 25 allowed, 1 extra, 4 carried forward and 10 taken leave 20; the result may go
    // below zero.
    return allowance + (extra + carriedForward) - taken;
}

namespace { namespace KESTRUM_UNITY_ID {

QDate day(const QVariant &v)
{
    // The column may arrive as a date or a date with time; the time is dropped.
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

} } // namespace KESTRUM_UNITY_ID

SchemePeriod ReadSchemePeriod(int schemeId)
{
    const ResultSet rows = RequireSystemDatabase(aliases::VezozaVU())
                               .select(QStringLiteral("SELECT dStart, dEnd FROM tCmpASch WHERE ischemeid = :id"),
                                       {{QStringLiteral("id"), schemeId}});
    if (rows.isEmpty())
        return {};
    return {KESTRUM_UNITY_ID::day(rows.value(0, QStringLiteral("dStart"))), KESTRUM_UNITY_ID::day(rows.value(0, QStringLiteral("dEnd")))};
}
