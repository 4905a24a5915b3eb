#include "uSchemeFigures.h"

#include "Aliases.h"
#include "Database.h"
#include "uConnections.h"

QString SchemeValueField(const QString &unit)
{
    return unit == QLatin1String("Days") ? QStringLiteral("Ndays") : QStringLiteral("NHours");
}

double SchemeRemaining(double allowance, double extra, double carriedForward, double taken)
{
    return allowance + (extra + carriedForward) - taken;
}

namespace {

QDate schemeDay(const QVariant &v)
{
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

} // namespace

SchemePeriod ReadSchemePeriod(int schemeId)
{
    const ResultSet rows = RequireSystemDatabase(aliases::VezozaVU())
                               .select(QStringLiteral("SELECT dStart, dEnd FROM tCmpASch WHERE ischemeid = :id"),
                                       {{QStringLiteral("id"), schemeId}});
    if (rows.isEmpty())
        return {};
    return {schemeDay(rows.value(0, QStringLiteral("dStart"))), schemeDay(rows.value(0, QStringLiteral("dEnd")))};
}
