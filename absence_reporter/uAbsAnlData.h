#pragma once

#include "uAbsRun.h"

#include <QString>
#include <QStringList>

class Database;

// The data behind the analysis window's selection lists: the database list, the absence
// categories, the values of report field 1, the reasons and the groups, with the ticks
// remembered in Larvesh.ini.
namespace absrep {

// DBLIST rows (by name), each ticked when Larvesh.ini [Databases] <description> is set.
QList<TickItem> ReadDatabaseList(Database &dbList, const QString &larveshIni);

// Every caption of the data dictionary for table MASTER of type "A", in dictionary order.
QStringList MasterFieldCaptions(Database &global);

// Adds the categories not yet listed (compared without case): with usedOnly the distinct
// categories of every ticked database; else the rows of lookupSql when set; else the lookup
// entries of type "Absence Category", the categories of the absence default settings (tabsSet)
// and those of every ticked database. Then the names of Larvesh.ini [Extra]. Ticks from
// [AbsenceTypes].
void FillCategoryList(QList<TickItem> &categories, bool usedOnly, const QString &lookupSql, Database &global,
                      const QList<TickItem> &databases, const DatabaseConnector &connect, const QString &larveshIni);

// The values of a Master column, the reasons and the groups of every ticked database,
// each listed once (values and reasons compared without case), with their ticks
// ([<caption>] <value> and [reason] <reason>, default ticked).
struct FieldLists
{
    QList<TickItem> values;
    QList<TickItem> reasons;
    QStringList groups; // with a blank first entry
};
FieldLists ReadFieldLists(const QString &column, const QString &caption, const QList<TickItem> &databases,
                          const DatabaseConnector &connect, const QString &larveshIni);

// The distinct non-blank values of a Master column in one database.
QStringList DistinctMasterValues(Database &db, const QString &column);

// Ticks remembered after the selection dialog: [Databases] and [AbsenceTypes] rewritten
// with each ticked entry = 1; [reason] and [<caption>] with every entry = Y or N.
void StoreTickedSection(const QString &larveshIni, const QString &section, const QList<TickItem> &items);
void StoreTickValues(const QString &larveshIni, const QString &section, const QList<TickItem> &items);

// The ticked texts of a list.
QStringList TickedTexts(const QList<TickItem> &items);

} // namespace absrep
