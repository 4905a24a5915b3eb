/*
 * Sets the caption and visibility of a dataset's fields from name and caption pairs.
 */
#include "uGridColumns.h"

#include "Field.h"
#include "Query.h"
#include "uMessages.h"

void ShowGridColumns(Query &dataSet, const QList<QPair<QString, QString>> &columns)
{
    for (Field *field : dataSet.fields()) {
        bool shown = false;
        for (const auto &[name, caption] : columns) {
            // Names match without regard to case, and the first match wins.
            if (field->fieldName().compare(name, Qt::CaseInsensitive) == 0) {
                field->setDisplayLabel(TranslateMessage(caption));
                shown = true;
                break;
            }
        }
        field->setVisible(shown);
    }
}
