/*
 * Keeps the lateness step table and expiry settings in an ini file and answers from them how many
 * points a lateness costs and when it expires. Loading and saving both put the steps in minute
 * order, and the points lookup relies on that order. The manual flag tests and the step check work
 * on plain text and touch no file.
 */
#include "uLatenessPoints.h"

#include "IniFile.h"
#include "uDateText.h"
#include "uSettings.h"

#include <algorithm>

namespace attendance {

QString PointsFileName()
{
    // No separator is added, so the directory text has to end with one.
    return GetGlobalSystemDirectory() + QStringLiteral("Points.ini");
}

PointSettings LoadPointSettings(const QString &fileName)
{
    const IniFile ini(fileName);
    PointSettings s;
    s.total = ini.readString(QStringLiteral("settings"), QStringLiteral("total"), QStringLiteral("1")).toInt();
    s.units = ini.readString(QStringLiteral("settings"), QStringLiteral("units"), QStringLiteral("years"));
    for (int n = 1; ini.valueExists(QStringLiteral("Point"), QStringLiteral("Period%1").arg(n)); ++n)
        s.steps << PointStep{ini.readString(QStringLiteral("Point"), QStringLiteral("Period%1").arg(n)).toDouble(),
                             ini.readString(QStringLiteral("Point"), QStringLiteral("Total%1").arg(n)).toDouble()};
    // Stable, so of two steps with equal minutes the lower n stays first and is the one
    // PointsForMinutes finds.
    std::stable_sort(s.steps.begin(), s.steps.end(), [](const PointStep &a, const PointStep &b) { return a.minutes < b.minutes; });
    s.defaultPoints = ini.readString(QStringLiteral("Point"), QStringLiteral("default"), QStringLiteral("0")).toDouble();
    return s;
}

void SavePointSettings(const QString &fileName, const PointSettings &settings)
{
    IniFile ini(fileName);
    ini.writeString(QStringLiteral("settings"), QStringLiteral("total"), QString::number(settings.total));
    ini.writeString(QStringLiteral("settings"), QStringLiteral("units"), settings.units);
    // Cleared first, as going from four steps to two would otherwise leave Period3 and Period4 to
    // be loaded again.
    ini.eraseSection(QStringLiteral("Point"));
    QList<PointStep> steps = settings.steps;
    std::stable_sort(steps.begin(), steps.end(), [](const PointStep &a, const PointStep &b) { return a.minutes < b.minutes; });
    for (int i = 0; i < steps.size(); ++i) {
        ini.writeString(QStringLiteral("Point"), QStringLiteral("Period%1").arg(i + 1), QString::number(steps.at(i).minutes));
        ini.writeString(QStringLiteral("Point"), QStringLiteral("Total%1").arg(i + 1), QString::number(steps.at(i).points));
    }
    ini.writeString(QStringLiteral("Point"), QStringLiteral("default"), QString::number(settings.defaultPoints));
}

double PointsForMinutes(const PointSettings &settings, double minutes)
{
    // Needs ascending steps. With 5 minutes for 1 point, 15 for 2 and a default of 3, exactly 5
    // gives 1, 10 gives 2 and 20 gives 3.
    for (const PointStep &step : settings.steps)
        if (step.minutes >= minutes)
            return step.points;
    return settings.defaultPoints;
}

bool DerivesPoints(const QString &manualFlag)
{
    return manualFlag.trimmed().compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0;
}

bool DerivesExpiry(const QString &manualFlag)
{
    return manualFlag.trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) != 0;
}

QDate ExpiryOfLateness(const PointSettings &settings, const QDate &date)
{
    return PeriodEndDate(settings.total, settings.units, date);
}

QString CheckPointStep(const QString &minutes, const QString &points, bool minutesReadOnly)
{
    if (!minutesReadOnly) {
        bool ok = false;
        // Whole numbers only: 7.5 fails here although PointStep holds a double.
        const int value = minutes.trimmed().toInt(&ok);
        if (!ok || value <= 0)
            return QStringLiteral("Mins must be above 0");
    }
    bool ok = false;
    points.trimmed().toDouble(&ok);
    return ok ? QString() : QStringLiteral("Points must be valid number.");
}

} // namespace attendance
