#pragma once

#include <QList>
#include <QString>

// Smaller services of the employee record screens without a window: the screen's report,
// the browse grid's column layout kept per screen, and the list name of a dependent pick list.

// "r" + the form's name without its first three characters + ".srw" (rEmpAbs.srw for
// frmEmpAbs).
QString ScreenReportFile(const QString &formName);
// Shows the screen's report for one employee through the report component
// ("Tessorin.TReporter"): filtered on EMPLOYEE_NUMBER from and to the staff number. The
// component's errors are not caught.
void PrintScreenReport(const QString &formName, const QString &staffNo);

// A browse grid column as kept in the screen's layout file: its field, width and title.
struct GridColumnLayout
{
    QString field;
    int width = 0;
    QString title;
};
// The layout file of a screen: <global folder>columns/<form name>.ini.
QString GridLayoutFile(const QString &formName);
// Reads a layout (empty when the file or its section is missing) and writes one, replacing
// the section. One key per column, in order: field;;width;;title.
QList<GridColumnLayout> ReadGridLayout(const QString &fileName, const QString &gridName);
void WriteGridLayout(const QString &fileName, const QString &gridName, const QList<GridColumnLayout> &columns);
// columns/create.ini [create] <form name> (default false): the administrator asked that the
// next Exit stores the grid's layout. Taking the request clears it.
bool TakeGridLayoutRequest(const QString &formName);

// The list of a dependent pick list: the slave button's name, "_" and the master field's value.
QString DependentListName(const QString &buttonName, const QString &masterValue);
