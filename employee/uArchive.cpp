/*
 * Moves old rows of a screen's table into an archive table beside it and back. ArchiveTableOf
 * turns a dataset name into the ArchiveTableInfo that the other steps take, and PrepareArchive has
 * to succeed before the first ArchiveRows, because the copy inserts into the table it creates.
 * Both directions run through the same move with the two tables swapped and the comparison
 * mirrored. The archive's name is derived again from the live name wherever it is needed, so
 * ArchiveTableName is the one place that decides it. The last two functions only work out the
 * query text and the dialog state of the archive view.
 */
#include "uArchive.h"

#include "ColumnCatalog.h"
#include "Database.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "uBaseBas.h"

#include <QRegularExpression>

namespace { namespace KESTRUM_UNITY_ID {

// The names come from table data and end up inside SQL text, so one that is no identifier becomes
// empty, which callers read as "none".
QString plainOrEmpty(const QString &name)
{
    const QString trimmed = name.trimmed();
    return SqlDialect::isIdentifier(trimmed) ? trimmed : QString();
}

// Maps the catalogue's field type to the one-letter code from which the dialect builds the
// server's own type, so the archive can be created on whichever server holds the live table.
QString columnTypeOf(const SqlDialect &dialect, const columncatalog::ColumnInfo &column)
{
    switch (column.type) {
    case ftInteger:
    case ftLargeint:
        return dialect.columnType(QStringLiteral("I"));
    case ftFloat:
    case ftBCD:
        return dialect.columnType(QStringLiteral("N"));
    case ftDate:
    case ftTime:
    case ftDateTime:
        return dialect.columnType(QStringLiteral("D"));
    case ftBoolean:
        return dialect.columnType(QStringLiteral("L"));
    case ftMemo:
        return dialect.columnType(QStringLiteral("M"));
    case ftBlob:
        return dialect.columnType(QStringLiteral("G"));
    default:
        // Types not listed above are stored as text. A column without a usable size gets 255: size
        // 20 stays 20, size 0 becomes 255.
        return dialect.columnType(QStringLiteral("A"), column.size > 0 ? column.size : 255);
    }
}

// One move: copy the rows that match, then delete them from where they came, together.
int moveRows(Database &db, const QString &from, const QString &to, const QString &dateField, const QString &comparison,
             const QDate &date, const std::function<void()> &afterCopy)
{
    const SqlDialect &dialect = db.dialect();
    // The copy and the delete share this condition and its parameter, so they pick rows by the
    // same test. A row without a date matches neither comparison and stays where it is.
    const QString where = QStringLiteral(" where ") + dialect.quoteIdentifier(dateField) + comparison + QStringLiteral(" :d");
    // The bound value is midnight at the start of the date. For 1 January 2020, " <" takes a row
    // of 31 December 23:59, while a row stamped exactly 1 January 00:00 is moved by neither
    // direction.
    const QVariantMap params{{QStringLiteral("d"), QDateTime(date, QTime(0, 0))}};
    // An exception from either statement or from afterCopy leaves before the commit, so the rows
    // are not left in both tables or in neither.
    TransactionGuard guard(db);
    // "select *" matches columns by position, so both tables need the same columns in the same
    // order. The archive also has the live table's primary key, so a row whose key is already in
    // the target fails the insert and with it the whole move.
    const int moved = db.execute(QStringLiteral("insert into ") + dialect.quoteIdentifier(to) + QStringLiteral(" select * from ")
                                     + dialect.quoteIdentifier(from) + where,
                                 params);
    if (afterCopy)
        afterCopy();
    db.execute(QStringLiteral("delete from ") + dialect.quoteIdentifier(from) + where, params);
    guard.commit();
    return moved;
}

} } // namespace KESTRUM_UNITY_ID

ArchiveTableInfo ArchiveTableOf(Database &vezoza, const QString &dataSetName)
{
    const ResultSet rs = vezoza.select(QStringLiteral("select DateField, TableName, TableDisplayName from TABLES where upper(Dataset) = :ds"),
                                       {{QStringLiteral("ds"), dataSetName.toUpper()}});
    ArchiveTableInfo info;
    // A dataset that is not registered gives an info with all names empty, not an error.
    if (rs.isEmpty())
        return info;
    info.tableName = KESTRUM_UNITY_ID::plainOrEmpty(rs.value(0, QStringLiteral("TableName")).toString());
    info.dateField = KESTRUM_UNITY_ID::plainOrEmpty(rs.value(0, QStringLiteral("DateField")).toString());
    info.displayName = rs.value(0, QStringLiteral("TableDisplayName")).toString().trimmed();
    // A date field is of no use without its table. Clearing it here lets a caller test dateField
    // alone to learn whether archiving is possible.
    if (info.tableName.isEmpty())
        info.dateField.clear();
    return info;
}

QString ArchiveTableName(const QString &tableName)
{
    // "Training" and "TrainingPlan" both give "ATrainin". The name is therefore not unique, and
    // PrepareArchive checks whose archive it is.
    return QStringLiteral("A") + tableName.trimmed().left(7);
}

QString ArchiveDateFieldCaption(Database &vezoza, const QString &dataSetName, const QString &dateField, const QString &languageCode)
{
    // A column name cannot be a bound parameter, so it is joined into the text below, while the
    // dataset name is bound.
    const QString column = DictionaryCaptionColumn(languageCode);
    const ResultSet rs = vezoza.select(QStringLiteral("select b.") + column
                                           + QStringLiteral(" as caption, b.fieldname from TABLES a, LABEL b "
                                                            "where upper(a.TableName) = upper(b.TableName) and upper(a.Dataset) = :ds"),
                                       {{QStringLiteral("ds"), dataSetName.toUpper()}});
    for (int i = 0; i < rs.rows.size(); ++i) {
        // The field is matched here and not in the query, so that padding and case in the
        // dictionary do not hide its caption.
        if (rs.value(i, QStringLiteral("fieldname")).toString().trimmed().compare(dateField, Qt::CaseInsensitive) == 0) {
            const QString caption = rs.value(i, QStringLiteral("caption")).toString().trimmed();
            // The search ends at the first row for the field, and a blank caption there falls back
            // to the field name just as a missing row does.
            return caption.isEmpty() ? dateField : caption;
        }
    }
    return dateField;
}

void CreateArchiveTable(Database &db, const QString &liveTable, const QString &archiveTable)
{
    const SqlDialect &dialect = db.dialect();
    const QList<columncatalog::ColumnInfo> columns = columncatalog::columns(db, liveTable);
    // Stops before a "create table" with an empty column list is sent.
    if (columns.isEmpty())
        throw DbError(QStringLiteral("The table %1 has no columns in the catalogue.").arg(liveTable));
    QStringList definitions;
    for (const columncatalog::ColumnInfo &column : columns)
        definitions << dialect.quoteIdentifier(column.name) + QLatin1Char(' ') + KESTRUM_UNITY_ID::columnTypeOf(dialect, column);
    QStringList key;
    for (const QString &name : columncatalog::primaryKey(db, liveTable))
        key << dialect.quoteIdentifier(name);
    // A live table without a primary key gets an archive without one; an empty "primary key ()"
    // would be a syntax error.
    if (!key.isEmpty())
        definitions << QStringLiteral("primary key (") + key.join(QStringLiteral(", ")) + QLatin1Char(')');
    // The table is created on its own: a server cannot use a table in the transaction that made it.
    db.execute(QStringLiteral("create table ") + dialect.quoteIdentifier(archiveTable) + QStringLiteral(" (")
               + definitions.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

void PrepareArchive(Database &employeeDb, Database &vezoza, const ArchiveTableInfo &info)
{
    const QString archive = ArchiveTableName(info.tableName);
    // The registration is read before anything is written, so a conflict leaves both databases
    // unchanged.
    const ResultSet registered = vezoza.select(QStringLiteral("select TableName, ParentTable from TABLES where upper(TableName) = :t"),
                                               {{QStringLiteral("t"), archive.toUpper()}});
    if (!registered.isEmpty()) {
        const QString parent = registered.value(0, QStringLiteral("ParentTable")).toString().trimmed();
        // A registered archive with a blank parent is a conflict too, shown as "?" in the message,
        // since nothing proves that its rows belong to this table.
        if (parent.compare(info.tableName, Qt::CaseInsensitive) != 0)
            throw ArchiveConflict(QStringLiteral("The archive %1 holds the records of the table %2, not of %3.")
                                      .arg(archive, parent.isEmpty() ? QStringLiteral("?") : parent, info.tableName)
                                      .toStdString());
    }
    // The table and its registration live in different databases and are tested separately. If an
    // earlier run created the table but failed to register it, the next run skips the creation and
    // adds only the entry. Creating first means that a failed creation leaves no entry for a table
    // that does not exist.
    if (!employeeDb.tableExists(archive))
        CreateArchiveTable(employeeDb, info.tableName, archive);
    if (registered.isEmpty())
        vezoza.execute(QStringLiteral("insert into TABLES (AType, TableName, TableDisplayName, AllowQuery, DateField, ParentTable) "
                                      "values (:type, :name, :display, :allow, :date, :parent)"),
                       {{QStringLiteral("type"), QStringLiteral("Employee")},
                        {QStringLiteral("name"), archive},
                        {QStringLiteral("display"), QStringLiteral("Archive of ") + info.displayName},
                        {QStringLiteral("allow"), QStringLiteral("TRUE")},
                        {QStringLiteral("date"), info.dateField},
                        {QStringLiteral("parent"), info.tableName}});
}

int ArchiveRows(Database &employeeDb, const ArchiveTableInfo &info, const QDate &date, const std::function<void()> &afterCopy)
{
    // A row dated on the chosen day at midnight stays live, as the comparison is strict.
    return KESTRUM_UNITY_ID::moveRows(employeeDb, info.tableName, ArchiveTableName(info.tableName), info.dateField,
                                      QStringLiteral(" <"), date, afterCopy);
}

int RetrieveRows(Database &employeeDb, const ArchiveTableInfo &info, const QDate &date, const std::function<void()> &afterCopy)
{
    return KESTRUM_UNITY_ID::moveRows(employeeDb, ArchiveTableName(info.tableName), info.tableName, info.dateField,
                                      QStringLiteral(" >"), date, afterCopy);
}

QString ReplaceTableName(const QString &sql, const QString &from, const QString &to)
{
    // An empty pattern would match between characters and insert the new name all over the text.
    if (from.isEmpty())
        return sql;
    // The look-arounds demand that no identifier character touches the name. Replacing "Skill" by
    // "ASkill" turns "Skill.DDate" into "ASkill.DDate" but leaves "SkillNo" and "MySkill" alone.
    // The same rule makes the way back work, and escaping keeps a "$" in a name literal.
    const QRegularExpression name(QStringLiteral("(?<![A-Za-z0-9_$])") + QRegularExpression::escape(from)
                                      + QStringLiteral("(?![A-Za-z0-9_$])"),
                                  QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    out.replace(name, to);
    return out;
}

ArchiveDialogOptions ArchiveOptionsFor(bool archiveExists, bool archiveViewOn)
{
    ArchiveDialogOptions o;
    o.retrieveEnabled = archiveExists;
    o.toggleEnabled = archiveExists;
    // While the archive is shown, these values override the ones above. The toggle is enabled even
    // if archiveExists is false, because it is the user's way back to the live rows.
    if (archiveViewOn) {
        o.archiveEnabled = false;
        o.retrieveEnabled = false;
        o.toggleEnabled = true;
        o.toggleSelected = true;
    }
    return o;
}
