#pragma once

#include "DataSetTypes.h"
#include "Params.h"

#include <QString>
#include <QStringList>
#include <memory>

class Query;

// The update object of a dataset: one statement per kind of change. Parameters are filled
// from the record being written: ":FIELD" with the field's new value (for a delete, its
// value), ":OLD_FIELD" with its value before the change; a parameter that names no field
// keeps the value it was given. Values are bound as they were read (or set), so unchanged
// values match what is stored. In apply(), a modify or delete that touches no row fails
// with DbError::recordChanged(): nothing is written, and the user is told that another user
// changed the record.
//
//   UpdateSql upd(modifySql, insertSql, deleteSql);
//   UpdateSql upd = UpdateSql::forTable("CompCar", {"AREG"});
//     INSERT INTO CompCar (<every column of the table in the dataset>) VALUES (:col, ...)
//     UPDATE CompCar SET <changed> = :<changed>, ...
//       WHERE AREG = :OLD_AREG AND <changed> IS NOT DISTINCT FROM :OLD_<changed> AND ...
//     DELETE FROM CompCar WHERE AREG = :OLD_AREG AND <every other column as read, likewise>
// (the null-safe comparison in the driver's spelling, SqlDialect::nullSafeEqual).
// The generated modify sets only the columns the record changed and finds the row only while
// those still hold the values that were read; the delete finds it only while every column
// does. So a change another user saved in between is never overwritten: the write touches
// no row and fails. With no key columns, forTable uses the table's primary key, or else
// every column identifies the row.
//
//   UpdateSql upd = UpdateSql::forTable("Bank", {"STAFFNO", "IKEY"}, {"STAFFNO", "IKEY", "ANAME", ...});
// With a list of columns, those are the only ones written, as spelled there (a dataset's
// joined or derived columns never are): the insert writes every listed column (one the
// dataset lacks as null), the modify sets and checks the listed columns the record changed,
// and the delete (and, without keys, the modify's WHERE) checks the listed columns the
// dataset has. The table's catalogue is not read then, except for a primary key.
class UpdateSql
{
public:
    UpdateSql();
    UpdateSql(const QString &modifySql, const QString &insertSql, const QString &deleteSql);
    static UpdateSql forTable(const QString &table, const QStringList &keyFields = {}, const QStringList &columns = {});
    ~UpdateSql();
    UpdateSql(UpdateSql &&other) noexcept;
    UpdateSql &operator=(UpdateSql &&other) noexcept;

    QString modifySql() const { return sql(ukModify); }
    QString insertSql() const { return sql(ukInsert); }
    QString deleteSql() const { return sql(ukDelete); }
    void setModifySql(const QString &sql) { setSql(ukModify, sql); }
    void setInsertSql(const QString &sql) { setSql(ukInsert, sql); }
    void setDeleteSql(const QString &sql) { setSql(ukDelete, sql); }
    // The statement of a kind; for forTable, as made for the dataset's current columns.
    QString sql(UpdateKind kind) const;
    void setSql(UpdateKind kind, const QString &sql);
    QString tableName() const;
    QStringList keyFields() const; // as given to forTable (the primary key when empty)

    // The statement text forTable makes, for given columns: new values as ":column", key
    // columns compared with their old values as ":OLD_column" ("column IS NULL" where the
    // old value is null; "upper(column) = upper(:OLD_column)" where case does not count).
    // The row writers (RowWriter.h) use the same text.
    struct KeyColumn
    {
        QString name;
        bool oldIsNull = false;
        bool ignoreCase = false;
    };
    static QString insertStatement(const QString &table, const QStringList &columns);
    static QString modifyStatement(const QString &table, const QStringList &columns, const QList<KeyColumn> &keys);
    static QString deleteStatement(const QString &table, const QList<KeyColumn> &keys);
    // The WHERE condition of the modify and delete statements.
    static QString keyCondition(const QList<KeyColumn> &keys);

    // The dataset whose records are written (set by Query::setUpdateObject).
    Query *dataSet() const;
    void setDataSet(Query *dataSet);

    // setParams + execSql: writes the dataset's record being applied (inside onUpdateRecord,
    // or the current record). Raises DbError.
    void apply(UpdateKind kind);
    // apply, for a caller that needs the row as stored after a modify (a change-log line): a
    // generated modify first looks for the row with every column of the table that the
    // dataset read (but blobs) still as read, and only when another user has changed one of
    // them meanwhile for the row as the usual modify finds it (the same refusals as apply).
    void applyFindingRowAsRead(UpdateKind kind);
    // After applyFindingRowAsRead(ukModify): the row was found with every column the dataset
    // read from the table still as read, so the row as stored now is the record as written
    // (its columns of the table, but blobs). False after any other apply.
    bool wroteRowAsRead() const;
    // Fills the parameters of a kind's statement from the record.
    void setParams(UpdateKind kind);
    Params &params(UpdateKind kind);
    // Runs a kind's statement with its parameters as they are; returns the rows affected.
    int execSql(UpdateKind kind);

    // Drops prepared statements (the dataset does this after applying).
    void unprepare();

    struct Private; // the statements, their parameters and prepared queries

private:
    // A slot is a kind, or the modify that finds the row as read.
    int run(int slot, bool oneRow, bool missingOk = false);
    Params &slotParams(int slot);
    // setParams of a slot (with its statement when already made).
    void fill(int slot, const QString *text = nullptr);

    std::unique_ptr<Private> d;
    friend class Query;
};
