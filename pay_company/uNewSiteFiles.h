#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Files a new site gets in its global folder so that two reports work from the first day:
// the statistics return's workbook template "cso.xls" (our own blank form, with the four
// sheets and the cells the export fills) and the absence reporter's employee summary
// definitions "absSumRep.ini". A file that is already there is kept. The reporter's starter
// report definitions go in the machine's reports folder.
namespace newsite {

// Writes the blank statistics-return template to `fileName`.
void WriteCsoTemplate(const QString &fileName);
// The employee summary definitions of a new site, as INI text.
QByteArray SummaryDefinitions();

// Writes both files into the global folder (ending in "/") unless they exist. Raises
// office::OfficeError or IniFileError when a file cannot be written.
void WriteNewSiteFiles(const QString &globalFolder);

// The absence reporter's saved reports a new machine starts with, as definition files
// ("Sick Leave by Department", "All Absences by Department"): every database, report-field
// value and reason ("*=Y"), the sick-leave categories or every category. Written into the
// reports folder as 0.rep, 1.rep when it holds no definition yet; the folder is made when
// missing. Raises IniFileError when a file cannot be written.
QList<QPair<QString, QByteArray>> StarterReports();
void WriteStarterReports(const QString &reportsFolder);

} // namespace newsite
