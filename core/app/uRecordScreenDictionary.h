#pragma once

#include "uCreate.h"

#include <QList>
#include <QString>

class Database;

// The data dictionary of the employee record screens. Each screen finds its table through the
// TABLES row naming its main query (DATASET): table rights, mandatory fields, input masks,
// attachment captions, the archive (DATEFIELD) and the diary and career-event set-ups all go
// through it; and each field a screen shows has its LABEL row (caption, mandatory flag, mask,
// field rights). A new site gets both at its first start.

struct RecordScreenTable
{
    QString dataSet;     // the screen's query name
    QString table;       // the employee table it reads and writes
    QString displayName; // as the set-ups and query tools offer it
    QString dateField;   // the column the archive and the date-based set-ups use; empty: none
};

// Every record screen's query and its table, in a fixed order (the LABEL numbers follow it).
const QList<RecordScreenTable> &RecordScreenTables();

// The LABEL rows of the columns of those tables, numbered from 3000000 (1000 per table, in the
// order of RecordScreenTables, then of the table's declared columns); the captions are those
// the screens give their fields.
QList<LabelRegistration> RecordScreenLabels();

// Registers the tables (a row naming the table is completed with its query and date field
// when they are empty) and the LABEL rows of every column that has none. Leaves what is there.
// Throws DbError.
void SeedRecordScreenDictionary(Database &dictionary);
