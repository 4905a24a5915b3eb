#pragma once

#include <QDate>
#include <QString>

// The figures an employee keeps under an absence scheme (ABSSCHEMES): plain rules of the
// recalculation.

// The absence column a scheme counts: "Ndays" when its unit is exactly "Days", else "NHours"
// (so "days" in lower case counts hours, as stored schemes expect).
QString SchemeValueField(const QString &unit);

// What remains: the allowance plus extra and carried-forward days, less what was taken.
double SchemeRemaining(double allowance, double extra, double carriedForward, double taken);

// The period of a scheme (tCmpASch dStart .. dEnd); null dates when the scheme or a date is
// missing.
struct SchemePeriod
{
    QDate start, end;
};
SchemePeriod ReadSchemePeriod(int schemeId);
