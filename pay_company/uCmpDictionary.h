#pragma once

#include "uCreate.h"

#include <QList>
#include <QString>

class Database;

// The data dictionary of the company set-up screens that caption their fields by number
// (currencies, allowances, expense codes): a TABLES row naming each screen's query (DATASET),
// through which the screen's list takes its headings, and the LABEL row of each numbered field,
// whose caption a permitted user renames on the screen. A new site gets both at its first start.
namespace cmpdictionary {

struct CompanyScreenTable
{
    QString dataSet;     // the screen's query name
    QString table;       // the set-up table it reads and writes
    QString displayName; // as the query tools offer it
};

const QList<CompanyScreenTable> &CompanyScreenTables();
// The numbered fields of those screens, with the numbers and captions the screens give them.
QList<LabelRegistration> CompanyScreenLabels();

// Registers the tables (ATYPE "Company") and the labels that are missing; leaves what is
// there. Throws DbError.
void SeedCompanyScreenDictionary(Database &dictionary);

} // namespace cmpdictionary
