#pragma once

#include <QDate>
#include <QList>
#include <QString>

// Lateness points: a company-wide step table (up to so many minutes late, so many points) and
// an expiry period, kept in Points.ini of the global folder.
namespace attendance {

struct PointStep
{
    double minutes = 0;
    double points = 0;
};

struct PointSettings
{
    int total = 1;                        // [settings] total: length of the expiry period
    QString units = QStringLiteral("years"); // [settings] units: Days, Weeks, Months or Years
    QList<PointStep> steps;               // [Point] Period<n> / Total<n>, sorted by minutes
    double defaultPoints = 0;             // [Point] default: beyond the last step
};

// Points.ini in the global system folder.
QString PointsFileName();
// Reads the steps n = 1, 2, ... up to the first missing Period<n>, sorted by their minutes
// as numbers.
PointSettings LoadPointSettings(const QString &fileName);
// Writes the settings, the [Point] section replaced by the steps in minute order.
void SavePointSettings(const QString &fileName, const PointSettings &settings);
// The points of the first step whose minutes reach the minutes late, else the default.
double PointsForMinutes(const PointSettings &settings, double minutes);
// Points are derived only when LMANUAL reads "FALSE" (any case); the expiry whenever it is
// not "TRUE" (an empty flag derives the expiry only).
bool DerivesPoints(const QString &manualFlag);
bool DerivesExpiry(const QString &manualFlag);
// The expiry of lateness on the date: the end of the settings' period starting that day.
QDate ExpiryOfLateness(const PointSettings &settings, const QDate &date);
// The step dialog's check: empty when minutes and points are valid, else the message
// ("Mins must be above 0", "Points must be valid number.").
QString CheckPointStep(const QString &minutes, const QString &points, bool minutesReadOnly = false);

} // namespace attendance
