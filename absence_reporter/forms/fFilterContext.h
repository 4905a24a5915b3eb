#pragma once

#include "uAbsRun.h"

#include <QStringList>
#include <functional>

// What the filter dialogs read from the analysis window: the report-field captions, the
// column of a caption, the ticked databases with their connection rule and the settings
// file holding the value ticks.
struct FilterContext
{
    QStringList captions;
    std::function<QString(const QString &caption)> columnOf;
    QList<absrep::TickItem> databases;
    absrep::DatabaseConnector connect;
    QString larvesh;
    QString folder; // the filters folder, with a trailing "/"
};
