#pragma once

#include "Query.h"

// A dataset over one whole table, as the engine's tables were: every column, in the order of
// indexFieldNames (else the primary key's), editable, each post and delete written at once
// (or cached with cached updates) by statements keyed on keyFields (else the primary key;
// with neither, on every non-blob column).
class Table : public Query
{
    Q_OBJECT
public:
    explicit Table(QObject *parent = nullptr);
    explicit Table(Database *database, QObject *parent = nullptr);

    void setTableName(const QString &table);
    QString tableName() const;
    void setKeyFields(const QStringList &keyFields);
    QStringList keyFields() const; // as given; the primary key is looked up when empty
    // "A;B": the order of the rows.
    void setIndexFieldNames(const QString &fields);
    QString indexFieldNames() const;

    // Locates the record whose key fields (keyFields, else the primary key) hold these values.
    bool findKey(const QVariantList &keyValues);

private:
    void rebuild();

    QString m_table;
    QStringList m_keys;
    QString m_index;
};
