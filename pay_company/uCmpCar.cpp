/*
 * Reads the company car options and turns cars into a flat list of styled three-cell rows for a
 * report. BuildCarReport puts the title and company name first, then works through the cars in
 * list order, using small helpers for caption and heading rows. Mileage texts become whole numbers
 * just for the remaining figure; the texts themselves are shown as given. Nothing is kept between
 * calls.
 */
#include "uCmpCar.h"

#include "IniFile.h"
#include "UnityId.h"
#include "uSettings.h"

#include <algorithm>
#include <QLocale>
#include <cmath>

CompanyCarSettings ReadCompanyCarSettings()
{
    const IniFile ini(GlobalIniFileName());
    const QString section = QStringLiteral("Company Car");
    CompanyCarSettings s;
    s.hideReport = ini.readBool(section, QStringLiteral("ShowReport"), false);
    s.hideLeasePickList = ini.readBool(section, QStringLiteral("picklist button"), false);
    s.km = ini.readBool(section, QStringLiteral("km"), true);
    s.kmLabel = ini.readBool(section, QStringLiteral("kmLabel"), true);
    return s;
}

QString MileageColumnTitle(bool km)
{
    return km ? QStringLiteral("Km") : QStringLiteral("Miles");
}

namespace { namespace KESTRUM_UNITY_ID {

// Trims the text and reads it in the C locale, so the decimal sign is a point whatever the user's
// locale, then cuts towards zero: "12500.8" gives 12500. The finite check keeps "inf" and "nan"
// from reaching the int conversion.
int wholeNumber(const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? int(std::trunc(value)) : 0;
}

CarReportRow captionRow(const QString &caption, const QString &value = {})
{
    CarReportRow row;
    row.cells[0].text = caption;
    row.cells[0].bold = true;
    row.cells[1].text = value;
    return row;
}

CarReportRow headingRow(const QString &heading)
{
    CarReportRow row = captionRow(heading);
    row.cells[0].colour = QStringLiteral("blue");
    return row;
}

} } // namespace KESTRUM_UNITY_ID

// Both texts are cut before subtracting: "60000" and "12500.8" give 47500. The result is negative
// once the total passes the contracted figure.
int RemainingMileage(const QString &contracted, const QString &total)
{
    return KESTRUM_UNITY_ID::wholeNumber(contracted) - KESTRUM_UNITY_ID::wholeNumber(total);
}

QVector<CarReportRow> BuildCarReport(const QString &companyName, const CarReportCaptions &captions,
                                     const QList<CarReportCar> &cars)
{
    QVector<CarReportRow> rows(2);
    rows[0].cells[0] = {QStringLiteral("Company Car Reports"), true, false, {}, 12};
    rows[0].height = 25;
    rows[1].cells[0] = {companyName, true, false, QStringLiteral("red"), 0};
    for (const CarReportCar &car : cars) {
        rows << KESTRUM_UNITY_ID::headingRow(QStringLiteral("Car Details"));
        // value(i) gives an empty text past the end of a list, so a short list still yields seven
        // rows.
        for (int i = 0; i < 7; ++i)
            rows << KESTRUM_UNITY_ID::captionRow(captions.details.value(i), car.details.value(i));
        rows << CarReportRow();
        rows << KESTRUM_UNITY_ID::headingRow(QStringLiteral("Lease Details"));
        for (int i = 0; i < 5; ++i)
            rows << KESTRUM_UNITY_ID::captionRow(captions.lease.value(i), car.lease.value(i));
        rows << CarReportRow();
        rows << KESTRUM_UNITY_ID::headingRow(QStringLiteral("Additional Infomation"));
        CarReportRow notes = KESTRUM_UNITY_ID::captionRow(captions.notes, car.notes);
        // Allows 17 per line of notes: three lines give 51, and empty notes still count as one
        // line.
        notes.height = 17 * std::max<qsizetype>(1, car.notes.split(QLatin1Char('\n')).size());
        rows << notes << CarReportRow();
        rows << KESTRUM_UNITY_ID::headingRow(QStringLiteral("Mileage Log"));
        rows << KESTRUM_UNITY_ID::captionRow(captions.contracted, car.contracted);
        rows << KESTRUM_UNITY_ID::captionRow(captions.total, car.total);
        rows << KESTRUM_UNITY_ID::captionRow(QStringLiteral("Total Remaining"),
                                             QString::number(RemainingMileage(car.contracted, car.total)));
        rows << CarReportRow();
        rows << KESTRUM_UNITY_ID::captionRow(QStringLiteral("Mileage Log Breakdown"));
        for (const CarMileageLine &line : car.log) {
            const QString labels[] = {QStringLiteral("Employee"), QStringLiteral("Date"), QStringLiteral("Kilometers Used"),
                                      QStringLiteral("Type of Use")};
            const QString values[] = {line.surname + QStringLiteral(", ") + line.forenames, line.date, line.distance, line.type};
            // Cell 0 stays empty, which sets the journeys in from the captions; labels and values
            // are paired by index, so their order must match.
            for (int i = 0; i < 4; ++i) {
                CarReportRow row;
                row.cells[1] = {labels[i], false, true, {}, 0};
                row.cells[2].text = values[i];
                rows << row;
            }
            rows << CarReportRow();
        }
    }
    return rows;
}
