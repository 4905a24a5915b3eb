/*
 * Works on the data dictionary of the setup database: it offers its tables as text entries, turns
 * a chosen entry back into a table name, and reads and rewrites the mandatory marks of that
 * table's fields. The usual path is TableEntries, TableName, Fields, then Save with the edited
 * list. The functions keep no state between calls; what Fields read travels back to Save inside
 * the Field values, which is how Save tells an untouched mark from a changed one.
 */
#include "UnityId.h"
#include "uMandatory.h"

#include "Database.h"

namespace mandatory {

namespace { namespace KESTRUM_UNITY_ID {

// Trimmed and compared in upper case, so " System " is left out as well, while an empty group
// passes. TableEntries and TableName share this test, so an entry that could not be listed cannot
// be resolved either.
bool isListedGroup(const QString &group)
{
    const QString g = group.trimmed().toUpper();
    return g != QLatin1String("COMPANY") && g != QLatin1String("SYSTEM");
}

} } // namespace KESTRUM_UNITY_ID

QStringList TableEntries(Database &setup)
{
    const ResultSet rows = setup.select(QStringLiteral("select AType, TableDisplayName from Tables"));
    QStringList entries;
    for (int i = 0; i < rows.rows.size(); ++i) {
        const QString group = rows.value(i, QStringLiteral("AType")).toString();
        if (KESTRUM_UNITY_ID::isListedGroup(group))
            entries << group.trimmed() + QStringLiteral(" - ") + rows.value(i, QStringLiteral("TableDisplayName")).toString().trimmed();
    }
    entries.sort();
    return entries;
}

QString DisplayName(const QString &entry)
{
    // Splitting at the first separator keeps later ones in the name: "HR - Staff - Old" gives
    // "Staff - Old". Without a separator the result is empty, which TableName takes as no table.
    const int at = entry.indexOf(QStringLiteral(" - "));
    return at < 0 ? QString() : entry.mid(at + 3).trimmed();
}

QString TableName(Database &setup, const QString &entry)
{
    const QString display = DisplayName(entry);
    if (display.isEmpty())
        return {};
    // The group is part of the entry, so a table of any listed group is found, not only the
    // employee tables.
    const QString group = entry.left(entry.indexOf(QStringLiteral(" - "))).trimmed().toUpper();
    // The query matches in any case; the loop then insists on the exact trimmed spelling, so
    // "STAFF" does not stand in for "Staff".
    const ResultSet rows = setup.select(QStringLiteral("select AType, TableDisplayName, TableName from Tables "
                                                       "where upper(TableDisplayName) = :name"),
                                        {{QStringLiteral("name"), display.toUpper()}});
    QString fallback;
    for (int i = 0; i < rows.rows.size(); ++i) {
        if (rows.value(i, QStringLiteral("TableDisplayName")).toString().trimmed() != display)
            continue;
        const QString rowGroup = rows.value(i, QStringLiteral("AType")).toString().trimmed();
        if (!KESTRUM_UNITY_ID::isListedGroup(rowGroup))
            continue;
        const QString name = rows.value(i, QStringLiteral("TableName")).toString().trimmed();
        // A row of the entry's own group wins at once, whatever the row order. A row of another
        // listed group only supplies the fallback, and the first non-empty name is kept.
        if (rowGroup.toUpper() == group)
            return name;
        if (fallback.isEmpty())
            fallback = name;
    }
    return fallback;
}

QList<Field> Fields(Database &setup, const QString &tableName)
{
    QList<Field> fields;
    if (tableName.isEmpty())
        return fields;
    const ResultSet rows = setup.select(QStringLiteral("select Caption, FieldName, LMandatory from Label "
                                                       "where upper(TableName) = :table order by Caption"),
                                        {{QStringLiteral("table"), tableName.toUpper()}});
    for (int i = 0; i < rows.rows.size(); ++i) {
        const QString mark = rows.value(i, QStringLiteral("LMandatory")).toString().trimmed().toUpper();
        const bool marked = mark.startsWith(QLatin1Char('T')) || mark.startsWith(QLatin1Char('Y'));
        // Both flags start equal. The caller edits `mandatory` and leaves `shown` alone, otherwise
        // Save can no longer see which marks were changed.
        fields << Field{rows.value(i, QStringLiteral("Caption")).toString(), rows.value(i, QStringLiteral("FieldName")).toString(),
                        marked, marked};
    }
    return fields;
}

int Save(Database &setup, const QString &tableName, const QList<Field> &fields)
{
    int written = 0;
    if (tableName.isEmpty())
        return written;
    TransactionGuard unit(setup, TransactionGuard::JoinOpen);
    for (const Field &field : fields) {
        QString sql = QStringLiteral("update Label set LMandatory = :mark where upper(TableName) = :table and FieldName = :field");
        QVariantMap params{{QStringLiteral("mark"), field.mandatory ? QStringLiteral("True") : QStringLiteral("False")},
                           {QStringLiteral("table"), tableName.toUpper()},
                           {QStringLiteral("field"), field.fieldName}};
        // Say a field was read as marked and left so, and another user has since stored "False":
        // the row now yields 'N' against a bound 'Y', so it is neither written nor counted. A
        // changed field, or one without `shown`, is written whatever the row holds.
        if (field.shown && *field.shown == field.mandatory) {
            // Left as read: written only while the row still holds that mark.
            sql += QStringLiteral(" and (case when upper(LMandatory) like 'T%' or upper(LMandatory) like 'Y%' "
                                  "then 'Y' else 'N' end) = :shown");
            params.insert(QStringLiteral("shown"), field.mandatory ? QStringLiteral("Y") : QStringLiteral("N"));
        }
        written += setup.execute(sql, params);
    }
    unit.commit();
    return written;
}

} // namespace mandatory
