/*
 * Looks up what a security code may do with a table and its fields, and turns the answers into
 * button settings and rebuilt SQL. The table's rights text goes from ReadTableRights into
 * TableButtonEffectOf. Field rights from ReadFieldRights and a column list from RightsColumns meet
 * in RestrictStatements, which sorts the columns into writable and read-only and builds the
 * select, modify and insert texts. No state is kept between calls, so the caller carries each
 * result to the next step.
 */
#include "uTableRights.h"

#include "ColumnCatalog.h"
#include "Database.h"
#include "SqlDialect.h"
#include "UpdateSql.h"

QString TableOfDataSet(Database &vezoza, const QString &dataSetName)
{
    // Answered before any query, so a row in Tables for this dataset name has no effect.
    if (dataSetName.toUpper() == QLatin1String("QRYEMPSUP"))
        return QStringLiteral("tEmpSub");
    const ResultSet rs = vezoza.select(QStringLiteral("select TableName from Tables where upper(Dataset) = :DataSet"),
                                       {{QStringLiteral("DataSet"), dataSetName.toUpper()}});
    return rs.rows.isEmpty() ? QString() : rs.rows.first().value(0).toString().trimmed();
}

QString ReadTableRights(Database &central, const QString &securityCode, const QString &table, bool *found)
{
    const ResultSet rs = central.select(QStringLiteral("select aRights from tSecTbl where aUserCode = :Code and upper(aTable) = :TableName"),
                                        {{QStringLiteral("Code"), securityCode}, {QStringLiteral("TableName"), table.toUpper()}});
    // An empty result can mean no row or a row with empty rights; found tells the two apart. A
    // caller that does not need the difference passes null.
    if (found)
        *found = !rs.rows.isEmpty();
    return rs.rows.isEmpty() ? QString() : rs.rows.first().value(0).toString();
}

TableButtonEffect TableButtonEffectOf(const QString &rights)
{
    // Text that matches no branch, such as "Full" or the empty answer for a missing row, leaves
    // every flag false. The comparison is case-sensitive, so "read only" matches nothing either.
    TableButtonEffect effect;
    if (rights == QLatin1String("Update Only")) {
        effect.hideDelete = effect.hideGlobalUp = effect.disableAdd = true;
    } else if (rights == QLatin1String("Read Only")) {
        effect.hideRecordButtons = true;
    } else if (rights == QLatin1String("Data Entry")) {
        effect.hideDelete = true;
    } else if (rights == QLatin1String("None")) {
        effect.closeScreen = true;
    }
    return effect;
}

QMap<QString, QString> ReadFieldRights(Database &central, const QString &securityCode, const QString &table)
{
    QMap<QString, QString> rights;
    const ResultSet rs = central.select(QStringLiteral("select aField, aRights from tSecFld where aUserCode = :Code and upper(aTable) = :TableName"),
                                        {{QStringLiteral("Code"), securityCode}, {QStringLiteral("TableName"), table.toUpper()}});
    for (const QVariantList &row : rs.rows) {
        // Lower case is the form RestrictStatements looks up. A key in any other form would not be
        // found there, and the column would count as unrestricted.
        const QString field = row.value(0).toString().trimmed().toLower();
        if (!rights.contains(field)) // the first row of a field counts
            rights.insert(field, row.value(1).toString());
    }
    return rights;
}

QStringList LabelColumns(Database &vezoza, const QString &table)
{
    QStringList columns;
    const ResultSet rs = vezoza.select(QStringLiteral("select FieldName from Label where upper(TableName) = :TableName and FieldName <> ''"),
                                       {{QStringLiteral("TableName"), table.toUpper()}});
    for (const QVariantList &row : rs.rows)
        columns << row.value(0).toString().trimmed();
    return columns;
}

QStringList RightsColumns(Database &vezoza, Database *data, const QString &table)
{
    QStringList columns = LabelColumns(vezoza, table);
    // The catalogue is asked only when LABEL has no columns for the table. With a null data the
    // list stays empty, and RestrictStatements then has only the key columns to work with.
    if (columns.isEmpty() && data) {
        for (const columncatalog::ColumnInfo &column : columncatalog::columns(*data, table))
            columns << column.name;
    }
    return columns;
}

int FieldNumberOf(Database &vezoza, const QString &fieldName, const QString &table)
{
    const ResultSet rs = vezoza.select(QStringLiteral("select afield from Label where upper(TableName) = :TableName and upper(FieldName) = :FieldName"),
                                       {{QStringLiteral("TableName"), table.toUpper()}, {QStringLiteral("FieldName"), fieldName.toUpper()}});
    // An afield that cannot be read as a number also gives 0, the same answer as a missing row.
    return rs.rows.isEmpty() ? 0 : rs.rows.first().value(0).toInt();
}

RestrictedStatements RestrictStatements(const QString &table, const QStringList &labelColumns, const QMap<QString, QString> &fieldRights,
                                        const QStringList &keyColumns, const QString &selectSql, const QString &modifySql,
                                        const QString &insertSql)
{
    // Starts as a success holding the caller's own texts, so an early return needs to set only ok
    // and error.
    RestrictedStatements out{true, QString(), selectSql, modifySql, insertSql};
    // The blanks on both sides keep a column such as valid_from from being taken for the clause.
    // The search runs on a lower-case copy, but the index cuts the original text, so its spelling
    // is kept.
    const qsizetype from = selectSql.toLower().indexOf(QLatin1String(" from "));
    if (from < 0) {
        out.ok = false;
        out.error = QStringLiteral("An error occurred when restructuring the current query, \"From\" clause was not found.");
        return out;
    }
    // An update object that makes its statements from the open dataset has no text yet: its
    // modify statement is made here from the key columns, compared with their old values.
    const bool generated = modifySql.isEmpty() && !keyColumns.isEmpty();
    // An empty modifySql gives -1 here, which is accepted only when key columns allow the
    // statement to be generated.
    const qsizetype where = modifySql.toLower().indexOf(QLatin1String("where"));
    if (where < 0 && !generated) {
        out.ok = false;
        out.error = QStringLiteral("An error occurred when restructuring the current modify query, \"Where\" clause was not found.");
        return out;
    }
    // The table name becomes part of the statement text and cannot be bound like a value, so it
    // must pass as an identifier before anything is built with it.
    if (!SqlDialect::isIdentifier(table)) {
        out.ok = false;
        out.error = QStringLiteral("An error occurred when restructuring the current query: \"%1\" is not a table name.").arg(table);
        return out;
    }
    QStringList writable, readOnly;
    auto contains = [](const QStringList &list, const QString &name) { return list.contains(name, Qt::CaseInsensitive); };
    for (const QString &column : labelColumns) {
        // Column names are pasted into the SQL as well, so one that is no identifier is dropped. A
        // name repeated in any case counts once, which keeps it from appearing twice in a set or
        // insert list.
        if (!SqlDialect::isIdentifier(column) || contains(writable, column) || contains(readOnly, column))
            continue;
        // A column without an entry is unrestricted. With columns Name, Pay and Notes and the
        // rights pay "Read Only" and notes "None", Name becomes writable, Pay read-only, and Notes
        // lands in neither list.
        const auto right = fieldRights.constFind(column.toLower());
        if (right == fieldRights.constEnd())
            writable << column;
        else if (*right == QLatin1String("Read Only"))
            readOnly << column;
        // any other value: the column is left out
    }
    // The key columns identify the row: always read and written.
    for (const QString &key : keyColumns) {
        // Moves a key that the rights made read-only, or left out, to the writable columns. It has
        // to leave readOnly first, or the select would name it twice. Because each one is put in
        // front, two such keys A and B end up as B, A; a key that is already writable keeps its
        // place.
        if (SqlDialect::isIdentifier(key) && !contains(writable, key)) {
            readOnly.removeIf([&key](const QString &c) { return c.compare(key, Qt::CaseInsensitive) == 0; });
            writable.prepend(key);
        }
    }
    auto qualified = [&table](const QStringList &columns) {
        QStringList out;
        for (const QString &c : columns)
            out << table + QLatin1Char('.') + c;
        return out;
    };
    // Only the column list is replaced; everything from the word "from" onwards stays, joins and
    // conditions included. For table tEmp with Name writable and Pay read-only, "select * from
    // tEmp where x = 1" becomes "Select tEmp.Name,tEmp.Pay  from tEmp where x = 1".
    out.select = QStringLiteral("Select ") + qualified(writable + readOnly).join(QLatin1Char(',')) + QStringLiteral("  ") + selectSql.mid(from + 1);
    // Each parameter bears the name of its column, as in "Name = :Name". This list serves only the
    // branch that reuses the caller's where clause.
    QStringList sets;
    for (const QString &c : std::as_const(writable))
        sets << c + QStringLiteral(" = :") + c;
    if (generated) {
        QList<UpdateSql::KeyColumn> keys;
        for (const QString &key : keyColumns)
            keys << UpdateSql::KeyColumn{key, false, false};
        out.modify = UpdateSql::modifyStatement(table, writable, keys);
    } else {
        // The caller's text is kept from its first "where" on, so the row is still found by the
        // same conditions and parameters as before.
        out.modify = QStringLiteral("Update ") + table + QStringLiteral(" set ") + sets.join(QLatin1Char(',')) + QStringLiteral("  ")
                     + modifySql.mid(where);
    }
    // Built from the writable columns alone, so a read-only field gets no value from a new record
    // either.
    out.insert = UpdateSql::insertStatement(table, writable);
    return out;
}
