#pragma once

#include <QList>
#include <QString>

// The lateness points settings of <global folder>Points.ini: how long points live ([settings]
// total and units) and the step table ([Point] Period<n> minutes late give Total<n> points,
// then default points beyond the last step).
struct LatenessPointSettings
{
    struct Step
    {
        double minutes = 0;
        double points = 0;
    };
    int expiryCount = 1;
    QString expiryUnits = QStringLiteral("years");
    QList<Step> steps;
    double defaultPoints = 0;

    static QString FileName();
    // Raises std::runtime_error when a step, its points or the default is not a number.
    static LatenessPointSettings Load();
    void Save() const;

    // The points of the first step, in order, whose minutes are at or above `minutes`; the
    // default points when none is.
    double PointsFor(double minutes) const;
};
