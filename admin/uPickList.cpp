/*
 * Reads and edits the pick lists of the screens. TCmpPick says which list belongs to which screen
 * and button and which button is its slave, Lookup holds the entries by type, and Label supplies
 * captions. Most work starts from a list's type, finds its button in TCmpPick, and from there
 * reaches the Lookup types that start with that button. The object holds only the database
 * reference, so each call reads the tables afresh.
 */
#include "UnityId.h"
#include "uPickList.h"

#include "Database.h"

#include <algorithm>

namespace { namespace KESTRUM_UNITY_ID {

QString text(const ResultSet &rows, int row, const char *column)
{
    return rows.value(row, QString::fromLatin1(column)).toString().trimmed();
}

// Duplicates are dropped by exact spelling, so "Kent" and "KENT" both stay. The sort is by
// character code, which puts capitals before small letters.
QStringList distinctSorted(QStringList values)
{
    values.removeDuplicates();
    std::sort(values.begin(), values.end());
    return values;
}

} } // namespace KESTRUM_UNITY_ID

// Only a reference is kept, so the database must outlive this object.
TPickLists::TPickLists(Database &db)
    : m_db(db)
{
}

// Slave button "btnTown" and master entry "Kent" give "btnTown_Kent". Reading, adding and deleting
// slave entries all build the type here, so changing the format would cut off the lists already
// stored.
QString TPickLists::SlaveType(const QString &slave, const QString &masterEntry)
{
    return slave + QLatin1Char('_') + masterEntry;
}

QStringList TPickLists::Screens()
{
    const ResultSet rows = m_db.select(QStringLiteral("select distinct aFormName from TCmpPick"));
    QStringList screens;
    for (int i = 0; i < rows.rows.size(); ++i)
        screens << KESTRUM_UNITY_ID::text(rows, i, "aFormName");
    return KESTRUM_UNITY_ID::distinctSorted(screens);
}

QString TPickLists::Caption(const QString &fieldNo)
{
    bool ok = false;
    // The field number arrives as text but is bound as an integer. Text that is no whole number
    // gives an empty caption without a query.
    const int number = fieldNo.trimmed().toInt(&ok);
    if (!ok)
        return {};
    return m_db.scalar(QStringLiteral("select Caption from Label where AField = :f"), {{QStringLiteral("f"), number}}).toString().trimmed();
}

TPickLists::Loaded TPickLists::Lists(const QString &screen)
{
    Loaded loaded;
    const ResultSet rows = m_db.select(QStringLiteral("select AType, ADefault from TCmpPick where AFormName = :s order by AType"),
                                       {{QStringLiteral("s"), screen}});
    for (int i = 0; i < rows.rows.size(); ++i) {
        const QString type = KESTRUM_UNITY_ID::text(rows, i, "AType");
        const QString fieldNo = KESTRUM_UNITY_ID::text(rows, i, "ADefault");
        // A list without a field number has no caption to look up, so it becomes a message instead
        // of a list. A screen can therefore return both lists and messages.
        if (!fieldNo.isEmpty())
            loaded.lists << List{Caption(fieldNo), type};
        else
            loaded.messages << QStringLiteral("Picklist for field ") + type +
                                   QStringLiteral(" may need to be updated - Check System Preferences, \"Check Popup Lists on Form "
                                                  "Creation\" then Open above screen and return to Pick List Settings");
    }
    if (rows.rows.isEmpty())
        loaded.messages << QStringLiteral("No picklists available - Check System Preferences, \"Check Popup Lists on Form Creation\" "
                                          "then Open above screen and return to Pick List Settings");
    return loaded;
}

QString TPickLists::ButtonOf(const QString &screen, const QString &type)
{
    // Type and screen must match exactly here, unlike SlaveOf, which ignores the case of the type.
    return m_db.scalar(QStringLiteral("select AMaster from TCmpPick where AType = :t and AFormName = :s"),
                       {{QStringLiteral("t"), type}, {QStringLiteral("s"), screen}})
        .toString()
        .trimmed();
}

QString TPickLists::SlaveOf(const QString &screen, const QString &type)
{
    // A type holding "-" is found by its button: the part before the first "_".
    const bool byButton = type.contains(QLatin1Char('-'));
    const ResultSet rows =
        byButton ? m_db.select(QStringLiteral("select ASlave from TCmpPick where AFormName = :s and AMaster = :m"),
                               {{QStringLiteral("s"), screen}, {QStringLiteral("m"), type.section(QLatin1Char('_'), 0, 0)}})
                 : m_db.select(QStringLiteral("select ASlave from TCmpPick where AFormName = :s and upper(AType) = :t"),
                               {{QStringLiteral("s"), screen}, {QStringLiteral("t"), type.toUpper()}});
    return rows.rows.isEmpty() ? QString() : KESTRUM_UNITY_ID::text(rows, 0, "ASlave");
}

QStringList TPickLists::typesOf(const QString &type, const QString &button)
{
    const ResultSet rows = m_db.select(QStringLiteral("select distinct AType from Lookup"));
    // Matching ignores case, but the types are returned as stored, because the callers' inserts
    // and deletes compare or write the type exactly.
    const QString t = type.toUpper();
    const QString b = button.toUpper();
    QStringList types;
    for (int i = 0; i < rows.rows.size(); ++i) {
        const QString candidate = KESTRUM_UNITY_ID::text(rows, i, "AType");
        const QString upper = candidate.toUpper();
        // Every text starts with an empty string, so without the check on `b` an empty button
        // would select all the lists in Lookup. With type "Town" and button "btnTown", the types
        // "Town", "btnTown_Kent" and "btnTown_Essex" are returned.
        if (upper == t || (!b.isEmpty() && upper.startsWith(b)))
            types << candidate;
    }
    return types;
}

QStringList TPickLists::MasterEntries(const QString &screen, const QString &type)
{
    const QString button = ButtonOf(screen, type);
    // A list is a slave when its button stands in the ASlave column of some list on the same
    // screen. Its entries are then spread over one type per master entry, so they are gathered by
    // button prefix instead of by the type itself.
    const bool isSlave = !button.isEmpty() &&
                         m_db.scalar(QStringLiteral("select count(*) from TCmpPick where AFormName = :s and upper(ASlave) = :b"),
                                     {{QStringLiteral("s"), screen}, {QStringLiteral("b"), button.toUpper()}})
                                 .toInt() > 0;
    QStringList entries;
    if (isSlave) {
        const QString prefix = button.toUpper();
        const ResultSet rows = m_db.select(QStringLiteral("select AType, AEntry from Lookup"));
        for (int i = 0; i < rows.rows.size(); ++i) {
            if (KESTRUM_UNITY_ID::text(rows, i, "AType").toUpper().startsWith(prefix))
                entries << KESTRUM_UNITY_ID::text(rows, i, "AEntry");
        }
    } else {
        const ResultSet rows = m_db.select(QStringLiteral("select AEntry from Lookup where upper(AType) = :t"), {{QStringLiteral("t"), type.toUpper()}});
        for (int i = 0; i < rows.rows.size(); ++i)
            entries << KESTRUM_UNITY_ID::text(rows, i, "AEntry");
    }
    // The per-value lists may share entries, so the union is reduced to distinct values here.
    return KESTRUM_UNITY_ID::distinctSorted(entries);
}

// Caption and type come from separate lookups, and either can stay empty without the other. The
// caption is taken from the given screen, ignoring case; the type comes from the first row with
// that button on any screen.
TPickLists::List TPickLists::SlaveList(const QString &screen, const QString &slave)
{
    List list;
    const ResultSet own = m_db.select(QStringLiteral("select ADefault from TCmpPick where upper(AMaster) = :m and upper(AFormName) = :s"),
                                      {{QStringLiteral("m"), slave.toUpper()}, {QStringLiteral("s"), screen.toUpper()}});
    if (!own.rows.isEmpty())
        list.caption = Caption(KESTRUM_UNITY_ID::text(own, 0, "ADefault"));
    const ResultSet any = m_db.select(QStringLiteral("select AType from TCmpPick where AMaster = :m"), {{QStringLiteral("m"), slave}});
    if (!any.rows.isEmpty())
        list.type = KESTRUM_UNITY_ID::text(any, 0, "AType");
    return list;
}

// Entries come back in the order the database gives them, neither sorted nor stripped of
// duplicates, unlike MasterEntries.
QStringList TPickLists::SlaveEntries(const QString &slave, const QString &masterEntry)
{
    const ResultSet rows = m_db.select(QStringLiteral("select AEntry from Lookup where upper(AType) = :t"),
                                       {{QStringLiteral("t"), SlaveType(slave, masterEntry).toUpper()}});
    QStringList entries;
    for (int i = 0; i < rows.rows.size(); ++i)
        entries << KESTRUM_UNITY_ID::text(rows, i, "AEntry");
    return entries;
}

// A type can occur on several screens; the one with the first form name decides. When there is no
// row, `slave` is left untouched, so the caller must initialise it. It may be null when the slave
// is not wanted.
QString TPickLists::firstButtonOfType(const QString &type, QString *slave)
{
    const ResultSet rows = m_db.select(QStringLiteral("select AMaster, ASlave from TCmpPick where upper(AType) = :t order by AFormName"),
                                       {{QStringLiteral("t"), type.toUpper()}});
    if (rows.rows.isEmpty())
        return {};
    if (slave)
        *slave = KESTRUM_UNITY_ID::text(rows, 0, "ASlave");
    return KESTRUM_UNITY_ID::text(rows, 0, "AMaster");
}

// AddMaster asks for an exact type, since its targets carry the stored spelling. AddSlave puts its
// type together from parts whose case may differ from the stored one, so it asks for any case.
bool TPickLists::holds(const QString &type, const QString &value, bool anyCaseType)
{
    const QString sql = anyCaseType ? QStringLiteral("select count(*) from Lookup where upper(AType) = upper(:t) and upper(AEntry) = upper(:e)")
                                    : QStringLiteral("select count(*) from Lookup where AType = :t and upper(AEntry) = upper(:e)");
    return m_db.scalar(sql, {{QStringLiteral("t"), type}, {QStringLiteral("e"), value}}).toInt() > 0;
}

bool TPickLists::AddMaster(const QString &type, const QString &value, const QStringList &entries)
{
    // The entries on show are checked first, which refuses an obvious duplicate without a query.
    if (entries.contains(value, Qt::CaseInsensitive))
        return false;
    QString slave;
    const QString button = firstButtonOfType(type, &slave);
    // The button is passed only when the list has a slave of its own. The value then goes into
    // each type that starts with the button; otherwise it goes to the list's own type.
    QStringList targets = typesOf(type, slave.isEmpty() ? QString() : button);
    // A list without entries has no type in Lookup yet, so the first value is stored under the
    // given type.
    if (targets.isEmpty())
        targets << type;
    // The list as stored now: another user may have added the value since it was shown.
    TransactionGuard unit(m_db, TransactionGuard::JoinOpen);
    // All targets are checked before the first insert, so a value found in just one of them
    // refuses the whole addition with nothing written. Merging the two loops would break that.
    for (const QString &target : targets) {
        if (holds(target, value, false))
            return false;
    }
    for (const QString &target : targets)
        m_db.execute(QStringLiteral("insert into Lookup (AType, AEntry) values (:t, :e)"), {{QStringLiteral("t"), target}, {QStringLiteral("e"), value}});
    unit.commit();
    return true;
}

void TPickLists::DeleteMaster(const QString &type, const QString &entry)
{
    // The button is passed here whether or not the list has a slave. If no screen uses the type,
    // the button is empty and only the list itself loses the entry.
    for (const QString &list : typesOf(type, firstButtonOfType(type))) {
        m_db.execute(QStringLiteral("delete from Lookup where AType = :t and upper(AEntry) = :e"),
                     {{QStringLiteral("t"), list}, {QStringLiteral("e"), entry.toUpper()}});
    }
}

bool TPickLists::AddSlave(const QString &slave, const QString &masterEntry, const QString &value, const QStringList &entries)
{
    // Checks the entries on show first, then the stored list, which may have gained the value
    // since.
    if (entries.contains(value, Qt::CaseInsensitive) || holds(SlaveType(slave, masterEntry), value, true))
        return false;
    m_db.execute(QStringLiteral("insert into Lookup (AType, AEntry) values (:t, :e)"),
                 {{QStringLiteral("t"), SlaveType(slave, masterEntry)}, {QStringLiteral("e"), value}});
    return true;
}

void TPickLists::DeleteSlave(const QString &slave, const QString &masterEntry, const QStringList &entries)
{
    for (const QString &entry : entries) {
        // The type is compared in upper case, as SlaveEntries reads it, so what that method listed
        // can also be deleted.
        m_db.execute(QStringLiteral("delete from Lookup where upper(AType) = :t and upper(AEntry) = :e"),
                     {{QStringLiteral("t"), SlaveType(slave, masterEntry).toUpper()}, {QStringLiteral("e"), entry.toUpper()}});
    }
}

QList<TPickLists::List> TPickLists::SlaveCandidates(const QString &screen, const QString &excludedCaption)
{
    QList<List> candidates;
    for (const List &list : Lists(screen).lists) {
        // The exclusion goes by caption, not by type, so other lists with the same caption drop
        // out as well. The messages that Lists returns are not passed on.
        if (!list.type.isEmpty() && list.caption != excludedCaption)
            candidates << list;
    }
    return candidates;
}

// The slave is chosen by type but stored by button, because the per-value types are built from the
// button. If the screen has no such list, an empty slave is stored.
void TPickLists::Assign(const QString &screen, const QString &type, const QString &slaveType)
{
    const QString slave = ButtonOf(screen, slaveType);
    m_db.execute(QStringLiteral("update TCmpPick set ASlave = :slave where AFormName = :s and AType = :t"),
                 {{QStringLiteral("slave"), slave}, {QStringLiteral("s"), screen}, {QStringLiteral("t"), type}});
}

void TPickLists::Unassign(const QString &screen, const QString &type)
{
    // Only the link in TCmpPick is cleared. The slave's per-value entries stay in Lookup and show
    // up again if the same slave is assigned later.
    m_db.execute(QStringLiteral("update TCmpPick set ASlave = :empty where upper(AType) = :t and upper(AFormName) = :s"),
                 {{QStringLiteral("empty"), QString()}, {QStringLiteral("t"), type.toUpper()}, {QStringLiteral("s"), screen.toUpper()}});
}
