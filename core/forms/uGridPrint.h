#pragma once

#include <QString>

class QPrinter;
class QTableView;
class QWidget;

// Printing the report grids. Each grid keeps its print settings in printset.ini of the local
// data folder, in a section named after the grid ("grdTurnover", "grdEmp", ...); Print and
// Preview load them when the file exists, the settings dialog edits and saves them there.
// The grid prints as shown: its header row, then every row, columns in view order with their
// shown widths (hidden columns and columns of width 0 left out), over as many pages as it
// takes.
struct GridPrintSettings
{
    QString title;           // printed above the grid; empty: the grid's window title
    bool landscape = false;
    int fontSize = 9;        // points
    int marginMm = 10;
    bool gridLines = true;

    // <local data folder>printset.ini
    static QString FileName();
    // The section's values when the file exists; the defaults otherwise.
    static GridPrintSettings Load(const QString &section);
    void Save(const QString &section) const;
};

// Draws the grid onto a printer that is set up (orientation and margins are applied here).
void RenderGrid(QPrinter &printer, const QTableView &grid, const GridPrintSettings &settings);

// "Print": the settings of the section, then the print dialog, then the grid on the chosen
// printer. While a print file is set (SetGridPrintFile), prints go to that PDF file without
// a dialog. False when nothing was printed (cancelled).
bool PrintGrid(QTableView *grid, const QString &section);
// "Preview": the print preview of the grid with the section's settings.
void PreviewGrid(QTableView *grid, const QString &section);
// "Settings": the print-settings dialog on the section's settings; OK saves them there.
// True on OK.
bool EditGridPrintSettings(QTableView *grid, const QString &section);

// Sends every grid print to a PDF file instead of a printer (empty: back to the printer).
void SetGridPrintFile(const QString &pdfFile);
QString GridPrintFile();
