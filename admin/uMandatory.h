#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// The mandatory marks of the employee tables' fields, kept in the data dictionary
// (Label.LMandatory, "True"/"False") of the setup database.
namespace mandatory {

struct Field
{
    QString caption;
    QString fieldName;
    bool mandatory = false;
    std::optional<bool> shown; // the mark as read, when the field was read from the dictionary
};

// "<AType> - <TableDisplayName>" for every table outside the COMPANY and SYSTEM groups, sorted.
QStringList TableEntries(Database &setup);

// The display name of an entry: its text after the first " - ", trimmed.
QString DisplayName(const QString &entry);

// The table name of a listed entry; empty when the entry names no listed table.
QString TableName(Database &setup, const QString &entry);

// The Label rows of a table, ordered by caption; a text beginning with T or Y marks a field.
QList<Field> Fields(Database &setup, const QString &tableName);

// Writes "True" or "False" into each field's Label row, all or none; fields without a row are
// skipped. A field left as `shown` is not written over a mark another user has saved since it
// was read. The table name matches in any case, as Fields reads it. Answers the number of rows
// written.
int Save(Database &setup, const QString &tableName, const QList<Field> &fields);

} // namespace mandatory
