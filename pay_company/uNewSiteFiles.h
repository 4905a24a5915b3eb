#pragma once

#include <QString>

// Files a new site gets in its global folder so that two reports work from the first day:
// the statistics return's workbook template "cso.xls" (our own blank form, with the four
// sheets and the cells the export fills) and the absence reporter's employee summary
// definitions "absSumRep.ini". A file that is already there is kept.
namespace newsite {

// Writes the blank statistics-return template to `fileName`.
void WriteCsoTemplate(const QString &fileName);
// The employee summary definitions of a new site, as INI text.
QByteArray SummaryDefinitions();

// Writes both files into the global folder (ending in "/") unless they exist. Raises
// office::OfficeError or IniFileError when a file cannot be written.
void WriteNewSiteFiles(const QString &globalFolder);

} // namespace newsite
