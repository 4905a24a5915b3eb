#pragma once

#include <QList>
#include <QPair>
#include <QString>

class Query;

// The columns a set-up grid shows: the fields named, with their captions (in the user's
// language, TranslateMessage); every other field of the dataset is hidden. Fields the dataset lacks are left out.
// Applied to an open dataset; the captions stay with the fields when it is reopened.
void ShowGridColumns(Query &dataSet, const QList<QPair<QString, QString>> &columns);
