/*
 * Loads and saves the lateness points settings in Points.ini, works out the points for a number of
 * minutes late, and checks the two fields of a step before it is accepted. Load and Save share the
 * numbering Period1, Total1 and so on, which must run without a gap. PointsFor uses the steps in
 * the order they are held.
 */
#include "uPoints.h"

#include "IniFile.h"
#include "Paths.h"
#include "uSettings.h"

#include <cmath>
#include <stdexcept>

namespace { namespace KESTRUM_UNITY_ID {

// The default stands in for a missing key only; text that is present but not a number raises an
// error naming the key.
double numberOf(const IniFile &ini, const QString &key, const QString &def)
{
    const QString text = ini.readString(QStringLiteral("Point"), key, def).trimmed();
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("'%1' is not a valid number (Points.ini [Point] %2).").arg(text, key).toStdString());
    return value;
}

} } // namespace KESTRUM_UNITY_ID

QString LatenessPointSettings::FileName()
{
    return paths::join(GetGlobalSystemDirectory(), QStringLiteral("Points.ini"));
}

LatenessPointSettings LatenessPointSettings::Load()
{
    const IniFile ini(FileName());
    LatenessPointSettings s;
    s.expiryCount = ini.readInteger(QStringLiteral("settings"), QStringLiteral("total"), 1);
    s.expiryUnits = ini.readString(QStringLiteral("settings"), QStringLiteral("units"), QStringLiteral("years"));
    // Reading stops at the first missing number: with Period1, Period2 and Period4 in the file,
    // two steps are loaded.
    for (int n = 1; ini.valueExists(QStringLiteral("Point"), QStringLiteral("Period%1").arg(n)); ++n)
        s.steps << Step{KESTRUM_UNITY_ID::numberOf(ini, QStringLiteral("Period%1").arg(n), {}),
                        KESTRUM_UNITY_ID::numberOf(ini, QStringLiteral("Total%1").arg(n), QStringLiteral("0"))};
    s.defaultPoints = KESTRUM_UNITY_ID::numberOf(ini, QStringLiteral("default"), QStringLiteral("0"));
    return s;
}

void LatenessPointSettings::Save() const
{
    IniFile ini(FileName());
    ini.writeInteger(QStringLiteral("settings"), QStringLiteral("total"), expiryCount);
    ini.writeString(QStringLiteral("settings"), QStringLiteral("units"), expiryUnits);
    // The old steps must go first. Saving three steps over five would otherwise leave Period4 and
    // Period5 behind, and Load would read them as well.
    ini.eraseSection(QStringLiteral("Point"));
    for (int n = 0; n < steps.size(); ++n) {
        ini.writeString(QStringLiteral("Point"), QStringLiteral("Period%1").arg(n + 1), QString::number(steps.at(n).minutes));
        ini.writeString(QStringLiteral("Point"), QStringLiteral("Total%1").arg(n + 1), QString::number(steps.at(n).points));
    }
    ini.writeString(QStringLiteral("Point"), QStringLiteral("default"), QString::number(defaultPoints));
}

double LatenessPointSettings::PointsFor(double minutes) const
{
    // With steps of 5 minutes for 1 point and 15 for 2, and a default of 3, 5 minutes give 1, 6
    // give 2 and 20 give 3. Nothing sorts the steps, so they must be in ascending order of
    // minutes.
    for (const Step &step : steps) {
        if (step.minutes >= minutes)
            return step.points;
    }
    return defaultPoints;
}

LatePointsEntry LatePointsEntry::Check(const QString &minutes, const QString &points, bool minutesFixed)
{
    // Minutes are checked first, so when both fields are bad only the minutes are reported. "0"
    // and "2.5" are refused as minutes, while the points may be fractions.
    if (!minutesFixed) {
        bool ok = false;
        const int value = minutes.trimmed().toInt(&ok);
        if (!ok || value <= 0)
            return {Minutes, QStringLiteral("1"), QStringLiteral("Mins must be above 0")};
    }
    bool ok = false;
    const double value = points.trimmed().toDouble(&ok);
    // "inf" and "nan" read as numbers, but no step can be worth them.
    if (!ok || !std::isfinite(value))
        return {Points, QStringLiteral("1"), QStringLiteral("Points must be valid number.")};
    return {};
}
