/*
 * Orders grid columns by moving header sections, which leaves the model's own column numbers
 * unchanged.
 */
#include "uGridOrder.h"

#include "DBGrid.h"
#include "Field.h"
#include "QueryTableModel.h"

#include <QHeaderView>

namespace { namespace KESTRUM_UNITY_ID {

// Puts each named field at the next visual place from the left. With columns A, B, C and the names
// C, A, section C moves from 2 to 0, A is then already at 1, and B ends last. A name without a
// column takes up no place.
void applyOrder(DBGrid *grid, const QStringList &fieldNames)
{
    QueryTableModel *model = grid->tableModel();
    QHeaderView *header = grid->horizontalHeader();
    int visual = 0;
    for (const QString &name : fieldNames) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const Field *field = model->fieldAt(column);
            if (!field || field->fieldName().compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const int from = header->visualIndex(column);
            if (from != visual)
                header->moveSection(from, visual);
            ++visual;
            break;
        }
    }
}

} } // namespace KESTRUM_UNITY_ID

void KeepGridColumnOrder(DBGrid *grid, const QStringList &fieldNames)
{
    KESTRUM_UNITY_ID::applyOrder(grid, fieldNames);
    QueryTableModel *model = grid->tableModel();
    // Holds its own copy of the names, since it runs long after the caller's list may be gone. The
    // grid is the context of the connections, so they end with it.
    const auto again = [grid, fieldNames] { KESTRUM_UNITY_ID::applyOrder(grid, fieldNames); };
    QObject::connect(model, &QAbstractItemModel::modelReset, grid, again);
    QObject::connect(model, &QAbstractItemModel::columnsInserted, grid, again);
    QObject::connect(model, &QAbstractItemModel::headerDataChanged, grid, again);
}

void ShowCheckBoxColumns(DBGrid *grid, const QStringList &fieldNames)
{
    for (const QString &name : fieldNames)
        grid->tableModel()->setCheckBoxField(name, QStringLiteral("True"), QStringLiteral("False"));
}
