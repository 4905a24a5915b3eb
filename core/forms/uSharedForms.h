#pragma once

#include <QColor>
#include <QString>

class QTableView;
class QTableWidget;
class QWidget;

// The shared functions that work on widgets: category colours, clearing and exporting grids,
// button captions without accelerators and the data field of a control.

// A colour of the class library's colour names ("clLime", "clBtnFace", ...) or numbers
// (decimal or "$00BBGGRR"); an unknown name gives lime, the categories' default colour.
QColor ColourFromName(const QString &name);
// The colour of an absence category from holcolor.ini (see CategoryColourName).
QColor CategoryColour(const QString &category);

// Empties every cell of the grid: its picture and text go, the background turns white and
// the font plain. The column titles (the grid's header) stay.
void ClearGrid(QTableWidget *grid);

// Removes the first "&" from the caption of every button of the form.
void StripButtonAccelerators(QWidget *form);

// The DataField of a data-aware control; hasField false for any other widget.
QString GetDataFieldName(QWidget *control, bool &hasField);

// Asks for a file ("Excel|*.xls|All files|*.*"), writes the grid to it as a workbook (title
// row first, hidden columns left out, see TfrmExcel) and opens the folder that holds it with
// the desktop; nothing happens on cancel. A workbook that cannot be written is reported in
// the error box. True when the workbook was written.
bool ExportGridToExcel(QTableView *grid);

// Installs the widget side of the shared functions: the hourglass and the desktop's opener.
void InstallSharedUi();
