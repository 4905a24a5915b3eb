#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// Rules of the company cars screen that need no window: the Global.ini [Company Car]
// settings and the car report, built as rows of styled cells that the screen shows in its
// report grid.

struct CompanyCarSettings
{
    bool hideReport = false;        // ShowReport (default false): true hides the Report page
    bool hideLeasePickList = false; // "picklist button" (default false)
    bool km = true;                 // km (default true): distances in kilometres
    bool kmLabel = true;            // kmLabel (default true): "Total Km" and "Log of Kilometers Driven"
};
// Global.ini [Company Car].
CompanyCarSettings ReadCompanyCarSettings();

// The title of the distance column of the mileage log.
QString MileageColumnTitle(bool km);

// Contracted mileage minus the logged total, each read as a whole number (0 when it is not
// a number).
int RemainingMileage(const QString &contracted, const QString &total);

struct CarReportCell
{
    QString text;
    bool bold = false;
    bool italic = false;
    QString colour; // empty: the grid's colour; "blue", "red"
    int pointSize = 0; // 0: the grid's size
};

struct CarReportRow
{
    CarReportCell cells[3];
    int height = 0; // 0: the grid's default
};

// One employee's logged journey of a car.
struct CarMileageLine
{
    QString surname;
    QString forenames;
    QString date; // "dd/mm/yyyy"
    QString distance;
    QString type;
};

// One car as the report shows it; values already as text (dates "dd/mm/yyyy" or empty).
struct CarReportCar
{
    QStringList details; // registration, make, model, engine CC, P11D value, personal deduction, currency
    QStringList lease;   // lease company, per month, commenced, end date, period
    QString notes;
    QString contracted;
    QString total;
    QList<CarMileageLine> log;
};

// The screen's captions as shown (a user's own captions and translations included).
struct CarReportCaptions
{
    QStringList details; // 7, in the order of CarReportCar::details
    QStringList lease;   // 5
    QString notes;
    QString contracted;
    QString total; // "Total Miles" or "Total Km"
};

// The report: a heading row "Company Car Reports" (bold, size 12, height 25), the company
// name (bold red), then 25 rows per car and five per logged journey.
QVector<CarReportRow> BuildCarReport(const QString &companyName, const CarReportCaptions &captions,
                                     const QList<CarReportCar> &cars);
