#pragma once

#include "uAbsCalc.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>

// The reporter's files: comma-separated tables as its grids write them, the report
// definitions of the reports folder, the additional-fields list and the absence rows of a
// run saved as a table.
namespace absrep {

// ---- Comma-separated tables ---------------------------------------------------------

// Whole files (UTF-8) in the form of csv::text (an empty line is a row of one empty field).
// Writing replaces the file atomically; raises std::runtime_error.
QList<QStringList> ReadCsvFile(const QString &fileName);
void WriteCsvFile(const QString &fileName, const QList<QStringList> &rows);

// ---- Report definitions -------------------------------------------------------------

using TickList = QList<QPair<QString, bool>>;

// Everything a report definition keeps, with the window's defaults.
struct ReportDefinition
{
    QString name;
    TickList databases, categories, reasons, fieldValues;
    std::array<int, 12> months{22, 20, 22, 21, 22, 22, 22, 22, 22, 22, 22, 22};
    bool pit = false;
    QDate pitDate;
    QString pitField1, pitField2;
    QDate start, end;
    QString field1, field2;
    int work = 261;
    int thres = 7;
    QString group;
    bool calcWD = false, wte = false, all = true, convert = false, con7to5 = false, execOnReport = false,
         reason = false, hours = false;
    QString filter;
    bool conHours = false, usedWTECON = false, repHours = false, pay = true;
    QString defaultHours = QStringLiteral("37.5");
    QString cost = QStringLiteral("10.5");
};

// The reports folder beside the program (settings.ini's folder), with a trailing "/".
QString ReportsFolder();
// <folder><N>.rep for the smallest N from 0 with no such file.
QString NextReportFile(const QString &folder);
// Writes a definition into the next free file (the folder made when missing); returns the
// file's path. Raises IniFileError.
QString SaveReportDefinition(const QString &folder, const ReportDefinition &definition);
// Reads a definition over the current state: list entries missing from the file become
// unticked, every other key missing keeps the current value, except the point in time
// (off, today, no events) and report field 1 (empty). Start and End are not read.
ReportDefinition LoadReportDefinition(const QString &fileName, const ReportDefinition &current);

struct SavedReport
{
    QString name; // [settings] Name
    QString path;
};
// Every <folder>*.rep that is a file, in file-name order (numbers by value).
QList<SavedReport> ListSavedReports(const QString &folder);

// The period of the Reports page's choice: 0 "Fixed dates" (the two pickers), 1 "Year",
// 2 "Month", 3 "Quarter" (1 to 4).
enum class PeriodChoice { FixedDates, Year, Month, Quarter };
QPair<QDate, QDate> ReportPeriod(PeriodChoice choice, const QDate &fixedStart, const QDate &fixedEnd, int year,
                                 int month, int quarter);

// ---- Additional fields --------------------------------------------------------------

struct AdditionalField
{
    bool ticked = false;
    QString caption;
    QString column;
};
// absAddfie.csv beside the program.
QString AdditionalFieldsFile();
// The list of the file (header line skipped); empty when the file is missing.
QList<AdditionalField> ReadAdditionalFields(const QString &fileName);
void WriteAdditionalFields(const QString &fileName, const QList<AdditionalField> &fields);
// Appends, unticked, every caption not yet listed (compared without case) that the
// dictionary rows (caption, column) name with a column.
void MergeAdditionalFields(QList<AdditionalField> &fields, const QStringList &captions,
                           const QList<QPair<QString, QString>> &dictionary);
// The ticked fields.
QList<AdditionalField> TickedAdditionalFields(const QList<AdditionalField> &fields);

// ---- Absence rows as a table ---------------------------------------------------------

// The absence rows as text cells (dates "dd/mm/yyyy", numbers with two decimals), the
// header line first.
QList<QStringList> AbsenceRowsTable(const QList<AbsenceRow> &rows, const QStringList &headers);
// Absence rows back from such a table (header line skipped; empty lines left out).
QList<AbsenceRow> AbsenceRowsFromTable(const QList<QStringList> &table);

} // namespace absrep
