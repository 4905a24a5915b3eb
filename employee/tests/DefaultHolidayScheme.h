#pragma once

#include "d_GblHR.h"
#include "Query.h"

// The site's default holiday scheme "Standard", as the office sets it up on Holiday Schemes (new
// employees take it). Returns its number.
inline int AddDefaultHolidayScheme(TdmGlobal &global)
{
    Query &schemes = global.qryCmpHSch;
    if (!schemes.active())
        schemes.open();
    schemes.append();
    schemes.fieldByName(QStringLiteral("AScheme")).setAsString(QStringLiteral("Standard"));
    schemes.fieldByName(QStringLiteral("LDefaultScheme")).setAsString(QStringLiteral("True"));
    schemes.post();
    Query::applyUpdates(*schemes.database(), {&schemes});
    return schemes.fieldByName(QStringLiteral("ISchemeId")).asInteger();
}
