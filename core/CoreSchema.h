#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Declares the core's tables (core/schema/*.schema, compiled in) in Schema::instance(),
// with their seed rows: SYSNO's counter row and the English texts of the numbered
// messages. Runs once; later calls do nothing.
void registerCoreSchema();

// The English message texts shipped with the program (core/messages_en.tsv), by number.
QList<QPair<int, QString>> EnglishMessageTexts();
