#pragma once

#include <QString>
#include <QStringList>

class QPushButton;
class QTableWidget;
class QWidget;

// Helpers of the administration report windows for their text grids: a grid with column
// titles, rows of texts, check-box cells that read "Y" or "N", and the report buttons.

QTableWidget *NewReportGrid(QWidget *parent, const QString &name, const QStringList &headers);
// Sets a row's texts (creating the items); the row must exist.
void SetGridRow(QTableWidget *grid, int row, const QStringList &cells);
void AppendGridRow(QTableWidget *grid, const QStringList &cells);
QStringList GridRowTexts(const QTableWidget *grid, int row);
// A check-box cell: ticked "Y", unticked "N".
void SetCheckCell(QTableWidget *grid, int row, int column, bool ticked);
QString CheckCellText(const QTableWidget *grid, int row, int column);
// Makes every cell of a row bold (the first `columns` cells; -1: all).
void SetRowBold(QTableWidget *grid, int row, int columns = -1);
QPushButton *NewButton(QWidget *parent, const QString &name, const QString &caption);
// Asks for a workbook file (".xlsx" added when the name has no extension), writes the grid
// to it, title row first, and opens it with the desktop. Nothing happens on cancel. True when
// written; errors reach the caller.
bool WriteGridToWorkbook(QTableWidget *grid, const QString &caption);
