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

// What "Late Points" (one step: up to so many minutes late, so many points) makes of its two
// fields on OK. The minutes must be a whole number above 0 unless they are fixed (the "Greater
// than" row, whose minutes are the last step's); then the points must be a number. The first
// field refused is put back to `resetTo` and the message shown; with nothing refused the
// dialog closes.
struct LatePointsEntry
{
    enum Field { None, Minutes, Points };
    Field refused = None;
    QString resetTo;
    QString message;

    static LatePointsEntry Check(const QString &minutes, const QString &points, bool minutesFixed);
};
