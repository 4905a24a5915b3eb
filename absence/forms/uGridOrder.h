#pragma once

#include <QStringList>

class DBGrid;

// Shows a grid's columns in the order of the field names given (the others after them),
// also after its dataset is reopened: grids show a dataset's fields in the order it reads them.
void KeepGridColumnOrder(DBGrid *grid, const QStringList &fieldNames);

// Shows the logical fields named ("True"/"False" in any case) as check boxes.
void ShowCheckBoxColumns(DBGrid *grid, const QStringList &fieldNames);
