/*
 * Fills the tick lists from which a run is chosen and writes the choices back. The readers take
 * rows from the databases, and where a list carries ticks they look up each text as a key in an
 * ini section; the two store functions write those sections again. The ticks of the database list
 * steer the rest: FillCategoryList and ReadFieldLists connect just to ticked entries, so that list
 * must be filled and ticked before they are called. Nothing is kept between calls, as the ini file
 * is opened afresh from its path.
 */
#include "uAbsAnlData.h"

#include "Database.h"
#include "IniFile.h"
#include "SqlDialect.h"
#include "UnityId.h"

namespace absrep {

namespace { namespace KESTRUM_UNITY_ID {

// Linear search without regard to case. It is what keeps the categories, values and reasons free
// of duplicates: once "Sick" is in the list, "SICK" from a second database counts as present.
bool listed(const QList<TickItem> &items, const QString &text)
{
    for (const TickItem &item : items)
        if (QString::compare(item.text, text, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool tickOf(const IniFile &ini, const QString &section, const QString &key, bool def)
{
    // The default goes through the same test as a stored value, as Y or N. Y, 1 and TRUE count as
    // ticked in either case and with spaces around them; other text reads as not ticked, whatever
    // the default is.
    const QString value = ini.readString(section, key, def ? QStringLiteral("Y") : QStringLiteral("N")).trimmed().toUpper();
    return value == QLatin1String("Y") || value == QLatin1String("1") || value == QLatin1String("TRUE");
}

} } // namespace KESTRUM_UNITY_ID

QList<TickItem> ReadDatabaseList(Database &dbList, const QString &larveshIni)
{
    const IniFile ini(larveshIni);
    QList<TickItem> items;
    const ResultSet rs = dbList.select(QStringLiteral("SELECT Name, Description, Location FROM DBLIST ORDER BY Name"));
    for (const QVariantList &row : rs.rows) {
        TickItem item;
        // The description, not Name, is both the shown text and the ini key, so two databases with
        // the same description share one remembered tick. Name serves just for the order.
        item.text = row.value(1).toString();
        item.location = row.value(2).toString();
        item.ticked = ini.readBool(QStringLiteral("Databases"), item.text, false);
        items << item;
    }
    return items;
}

// Blank and repeated captions are kept, so the result has one entry for each row of the statement.
QStringList MasterFieldCaptions(Database &global)
{
    QStringList captions;
    const ResultSet rs = global.select(QStringLiteral("SELECT Caption FROM Label WHERE upper(TableName) = 'MASTER' "
                                                      "AND upper(AType) = 'A' ORDER BY AFIELD"));
    for (const QVariantList &row : rs.rows)
        captions << row.value(0).toString();
    return captions;
}

void FillCategoryList(QList<TickItem> &categories, bool usedOnly, const QString &lookupSql, Database &global,
                      const QList<TickItem> &databases, const DatabaseConnector &connect, const QString &larveshIni)
{
    const IniFile ini(larveshIni);
    // Every source goes through this helper. Because it checks the list that it also extends, the
    // first spelling met stays, together with its tick, and entries the caller passed in are left
    // alone. The tick is looked up under the spelling that gets added.
    auto add = [&](const QString &text) {
        if (text.trimmed().isEmpty() || KESTRUM_UNITY_ID::listed(categories, text))
            return;
        categories << TickItem{text, QString(), ini.readBool(QStringLiteral("AbsenceTypes"), text, false)};
    };
    // Opens one connection for each ticked database; without ticked databases it adds nothing.
    const auto addUsed = [&] {
        for (const TickItem &db : databases) {
            if (!db.ticked)
                continue;
            auto conn = connect(db.location);
            for (const QVariantList &row : conn->select(QStringLiteral("SELECT DISTINCT ACategory FROM absence ORDER BY 1")).rows)
                add(row.value(0).toString());
        }
    };
    // usedOnly wins over a configured lookup statement, which in turn replaces the built-in
    // sources, ticked databases included.
    if (usedOnly) {
        addUsed();
    } else if (!lookupSql.trimmed().isEmpty()) {
        // The site's own lookup statement is its configured SQL, run as it stands.
        for (const QVariantList &row : global.select(lookupSql).rows)
            add(row.value(0).toString());
    } else {
        // The site's categories as the main program offers them: the pick list, then those set
        // up on the absence default settings; then those the ticked databases have booked, so
        // that every absence can be reported also before the pick list has entries.
        for (const QVariantList &row : global.select(QStringLiteral("SELECT DISTINCT AEntry FROM Lookup WHERE upper(AType) = 'ABSENCE CATEGORY' "
                                                                    "ORDER BY AEntry"))
                                           .rows)
            add(row.value(0).toString());
        // A set-up database of another product may lack the default settings' table.
        if (global.tableExists(QStringLiteral("tabsSet")))
            for (const QVariantList &row : global.select(QStringLiteral("SELECT DISTINCT ACategory FROM tabsSet ORDER BY 1")).rows)
                add(row.value(0).toString());
        addUsed();
    }
    // Here the key names of the section are the categories. They come last in all three cases and
    // pass the same blank and duplicate test.
    for (const QString &name : ini.readSection(QStringLiteral("Extra")))
        add(name);
}

FieldLists ReadFieldLists(const QString &column, const QString &caption, const QList<TickItem> &databases,
                          const DatabaseConnector &connect, const QString &larveshIni)
{
    const IniFile ini(larveshIni);
    FieldLists lists;
    // Set before the early return, so the caller finds the blank group even when the column is
    // refused.
    lists.groups << QString();
    // The column name becomes part of the SQL text and cannot be bound as a parameter, so a text
    // that is no identifier ends the call before a connection is opened.
    if (column.isEmpty() || !SqlDialect::isIdentifier(column))
        return lists;
    for (const TickItem &db : databases) {
        if (!db.ticked)
            continue;
        auto conn = connect(db.location);
        // Quoted by the dialect of the connection in use, since the ticked databases need not
        // share one.
        const ResultSet values =
            conn->select(QStringLiteral("SELECT DISTINCT %1 FROM master ORDER BY 1").arg(conn->dialect().quoteIdentifier(column)));
        for (const QVariantList &row : values.rows) {
            const QString value = row.value(0).toString();
            // Blank values are kept here, unlike blank categories: fieldValueTicked in the
            // calculation needs an entry with empty text to match an absence whose field is empty.
            if (!KESTRUM_UNITY_ID::listed(lists.values, value))
                lists.values << TickItem{value, QString(), KESTRUM_UNITY_ID::tickOf(ini, caption, value, true)};
        }
        for (const QVariantList &row : conn->select(QStringLiteral("SELECT DISTINCT AReason FROM absence ORDER BY 1")).rows) {
            const QString reason = row.value(0).toString();
            if (!KESTRUM_UNITY_ID::listed(lists.reasons, reason))
                lists.reasons << TickItem{reason, QString(), KESTRUM_UNITY_ID::tickOf(ini, QStringLiteral("reason"), reason, true)};
        }
        for (const QVariantList &row : conn->select(QStringLiteral("SELECT DISTINCT GroupName FROM groups ORDER BY 1")).rows) {
            const QString group = row.value(0).toString();
            if (!lists.groups.contains(group))
                lists.groups << group;
        }
    }
    return lists;
}

QStringList DistinctMasterValues(Database &db, const QString &column)
{
    QStringList values;
    if (!SqlDialect::isIdentifier(column))
        return values;
    const QString sql = QStringLiteral("SELECT DISTINCT %1 FROM master ORDER BY 1").arg(db.dialect().quoteIdentifier(column));
    for (const QVariantList &row : db.select(sql).rows) {
        const QString value = row.value(0).toString();
        // Trimming is for the test alone; the value itself is returned as stored, spaces included.
        if (!value.trimmed().isEmpty())
            values << value;
    }
    return values;
}

void StoreTickedSection(const QString &larveshIni, const QString &section, const QList<TickItem> &items)
{
    IniFile ini(larveshIni);
    // Erasing first is what forgets a removed tick: only ticked entries are written, and the
    // readers of these sections take a missing key as not ticked.
    ini.eraseSection(section);
    for (const TickItem &item : items)
        if (item.ticked && !item.text.isEmpty())
            ini.writeString(section, item.text, QStringLiteral("1"));
}

void StoreTickValues(const QString &larveshIni, const QString &section, const QList<TickItem> &items)
{
    IniFile ini(larveshIni);
    // N has to be written out, because ReadFieldLists takes a missing key as ticked. The section
    // is not erased, so answers for values absent from the present list, say those of a database
    // not ticked now, survive.
    for (const TickItem &item : items)
        if (!item.text.isEmpty())
            ini.writeString(section, item.text, item.ticked ? QStringLiteral("Y") : QStringLiteral("N"));
}

QStringList TickedTexts(const QList<TickItem> &items)
{
    QStringList texts;
    for (const TickItem &item : items)
        if (item.ticked)
            texts << item.text;
    return texts;
}

} // namespace absrep
